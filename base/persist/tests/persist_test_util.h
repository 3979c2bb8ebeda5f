#pragma once
// Helpers of the storage tests: a fresh folder per test, whole-file reads and
// writes, and a builder that writes files of the binary tagged format by hand
// in either byte order, so that fixtures do not depend on the code under test.

#include "testing/temp_folder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A fresh folder per test (testing/temp_folder.h).
class TempDir : public VexaTest::TempFolder
{
public:
    TempDir() : VexaTest::TempFolder("persist-test") {}
};

inline void WriteBytes(const std::string& path, const std::string& data)
{
    VexaTest::WriteFile(path, data);
}

inline std::string ReadBytes(const std::string& path)
{
    return VexaTest::ReadFile(path);
}

inline bool Exists(const std::string& path)
{
    return VexaTest::Exists(path);
}

// Bytes in one byte order, written value by value.
class ByteBuilder
{
public:
    explicit ByteBuilder(bool bigEndian = false) : big_(bigEndian) {}

    ByteBuilder& U8(unsigned v)
    {
        bytes_.push_back(char(v & 0xFF));
        return *this;
    }
    ByteBuilder& U16(unsigned v) { return Int(v, 2); }
    ByteBuilder& U32(uint32_t v) { return Int(v, 4); }
    ByteBuilder& F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Int(bits, 8);
    }
    // A text payload: 16-bit length, then the bytes.
    ByteBuilder& Text(const std::string& s)
    {
        U16(unsigned(s.size()));
        bytes_ += s;
        return *this;
    }
    ByteBuilder& Raw(const std::string& s)
    {
        bytes_ += s;
        return *this;
    }
    // One entry: 12-byte header (size and next computed from the payload's
    // length and the entry's offset within the file) and the payload.
    ByteBuilder& Entry(unsigned tag, unsigned type, const ByteBuilder& payload)
    {
        uint32_t offset = uint32_t(bytes_.size());
        uint32_t size = 12 + uint32_t(payload.bytes_.size());
        U16(tag).U16(type).U32(size).U32(offset + size);
        bytes_ += payload.bytes_;
        return *this;
    }
    // An entry whose payload follows (nested lists): Close patches its size
    // and next field.
    ByteBuilder& Open(unsigned tag, unsigned type)
    {
        open_.push_back(uint32_t(bytes_.size()));
        return U16(tag).U16(type).U32(0).U32(0);
    }
    ByteBuilder& Close()
    {
        uint32_t offset = open_.back();
        open_.pop_back();
        uint32_t size = uint32_t(bytes_.size()) - offset;
        Patch(offset + 4, size);
        Patch(offset + 8, offset + size);
        return *this;
    }
    // Overwrites a 32-bit value at an offset.
    void Patch(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            int shift = big_ ? (3 - i) * 8 : i * 8;
            bytes_[at + i] = char((v >> shift) & 0xFF);
        }
    }
    // The end entry: tag 0, type 1, size 0, next after its 12 bytes.
    ByteBuilder& End()
    {
        uint32_t offset = uint32_t(bytes_.size());
        return U16(0).U16(1).U32(0).U32(offset + 12);
    }
    // The 12-byte file header.
    ByteBuilder& Header(unsigned version = 11, uint32_t first = 12, uint32_t signature = 0)
    {
        bytes_ += big_ ? "MM" : "II";
        return U16(version).U32(first).U32(signature);
    }

    bool BigEndian() const { return big_; }
    const std::string& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    ByteBuilder& Int(uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            int shift = big_ ? (width - 1 - i) * 8 : i * 8;
            bytes_.push_back(char((v >> shift) & 0xFF));
        }
        return *this;
    }

    bool big_;
    std::string bytes_;
    std::vector<uint32_t> open_;
};
