#pragma once
// A GIF87a writer for 8-bit pictures with a global colour table of 256
// entries and one image, coded by variable-length LZW: codes 0-255 the bytes,
// 256 clear, 257 end, new strings from 258, 9 to 12 bits, a clear code as
// soon as code 4095 is taken. The string table is hashed, so each input byte
// costs constant time.

#include "base/persist/xerror.h"

#include <cstdint>
#include <vector>

class GifWriter
{
public:
    // Writes to an open file handle, which the writer does not close.
    explicit GifWriter(int handle);
    // Ends an image still open and writes the trailer.
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Signature, logical screen and the colour table (256 red, green, blue
    // triples).
    void WriteHeader(uint16_t width, uint16_t height, const uint8_t* colors);
    // Image descriptor, code size and the first clear code.
    void BeginImage(uint16_t width, uint16_t height);
    void Encode(const uint8_t* bytes, uint32_t count);
    // The last string, the end code and the block terminator.
    void EndImage();
    // The trailer byte; writes what is buffered.
    void Finish();

    // 0, or 10 after a failed write (37 when memory ran out).
    XERROR GetError() const { return m_error; }

private:
    void putCode(uint32_t code);
    void flushBlock(uint8_t length);
    void clearTable();
    void put(const void* data, uint32_t count);
    void flush();

    int m_handle;
    XERROR m_error = XERR_NONE;
    bool m_inImage = false;
    bool m_finished = false;
    // The string table: key (prefix << 8 | byte) + 1, 0 for a free entry.
    static constexpr uint32_t kTableSize = 16384; // at most 3838 strings: short probes
    std::vector<uint32_t> m_keys;
    std::vector<uint16_t> m_codes;
    uint32_t m_nextCode = 258;
    uint32_t m_width = 9;
    int32_t m_current = -1; // the code of the current string, -1 for none
    uint8_t m_block[256] = {};
    uint32_t m_position = 1; // the byte being filled
    uint32_t m_bit = 0;      // bits waiting in the accumulator
    uint32_t m_accumulator = 0;
    std::vector<uint8_t> m_out;
};
