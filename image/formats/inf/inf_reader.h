#pragma once
// Line sources and sinks of the INF header: the text file itself, or the
// 256-byte records of a Mac companion file.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class InfReader
{
public:
    virtual ~InfReader();
    // Size of the whole source in bytes.
    virtual uint32_t GetSize() = 0;
    // The whole source from its start (size bytes); true on success.
    virtual bool ReadAll(char* buffer, uint32_t size) = 0;
    // The next line into the buffer; false (and an empty buffer) when none
    // is left.
    virtual bool ReadLine(char* buffer, int capacity) = 0;
};

// A text file through its open handle.
class InfFileReader : public InfReader
{
public:
    explicit InfFileReader(int handle) : m_handle(handle) {}
    uint32_t GetSize() override;
    // Reads from the start and puts the position back.
    bool ReadAll(char* buffer, uint32_t size) override;
    bool ReadLine(char* buffer, int capacity) override;

private:
    int m_handle;
};

// The records of a Mac companion file: the first record starts five bytes
// before the first "IMAGE_FILE" (the length byte of a type word such as
// "BAS_IMAGE_FILE"); each is one length byte and its text in 256 bytes.
class InfResReader : public InfReader
{
public:
    explicit InfResReader(const SV::String& file);
    ~InfResReader() override;
    // Nothing: the size fallback of the extended headers finds nothing.
    uint32_t GetSize() override { return 0; }
    bool ReadAll(char*, uint32_t) override { return true; }
    bool ReadLine(char* buffer, int capacity) override;

private:
    std::vector<unsigned char> m_data;
    // Start of the current record, or -1 when there is none.
    int64_t m_record = -1;
};

class InfWriter
{
public:
    virtual ~InfWriter();
    virtual bool WriteLine(const SV::String& text) = 0;
};

// Each line with one LF; true when every byte was written.
class InfFileWriter : public InfWriter
{
public:
    explicit InfFileWriter(int handle) : m_handle(handle) {}
    bool WriteLine(const SV::String& text) override;

private:
    int m_handle;
};
