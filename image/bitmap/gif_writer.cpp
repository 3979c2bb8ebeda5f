/*
 * Turns rows of palette indices into a GIF byte stream. Encode grows the longest string already in
 * the hash table and hands its code to putCode, which packs the bits into m_block. Full blocks
 * pass through put into m_out, and flush writes that buffer to the handle. The calls must come in
 * the order WriteHeader, BeginImage, Encode (as often as needed), EndImage, Finish; the destructor
 * makes up the last two if they are missing.
 */
#include "image/bitmap/gif_writer.h"

#include "base/persist/file_io.h"

#include <cstring>

GifWriter::GifWriter(int handle) : m_handle(handle), m_keys(kTableSize, 0), m_codes(kTableSize, 0)
{
    m_out.reserve(1 << 16);
}

GifWriter::~GifWriter()
{
    // The image must be closed before the trailer, since both append to the same stream.
    if (m_inImage) EndImage();
    if (!m_finished) Finish();
}

void GifWriter::put(const void* data, uint32_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_out.insert(m_out.end(), p, p + count);
    if (m_out.size() >= (1u << 16)) flush();
}

void GifWriter::flush()
{
    if (m_out.empty()) return;
    // After a failed write nothing more goes to the handle, but the buffer is still emptied below,
    // so it does not keep growing.
    if (m_error == XERR_NONE && !WriteOK(m_handle, m_out.data(), uint32_t(m_out.size())))
        m_error = XERR_WRITE;
    m_out.clear();
}

void GifWriter::WriteHeader(uint16_t width, uint16_t height, const uint8_t* colors)
{
    // 16-bit sizes go low byte first: a width of 300 becomes 0x2C, 0x01.
    const uint8_t screen[13] = {'G',
                                'I',
                                'F',
                                '8',
                                '7',
                                'a',
                                uint8_t(width),
                                uint8_t(width >> 8),
                                uint8_t(height),
                                uint8_t(height >> 8),
                                0xF7,
                                0,
                                0};
    put(screen, sizeof screen);
    put(colors, 768);
}

void GifWriter::clearTable()
{
    // Clearing the keys is enough, because a code is read only where its key is not 0.
    std::memset(m_keys.data(), 0, m_keys.size() * sizeof(uint32_t));
    m_nextCode = 258;
    m_width = 9;
}

void GifWriter::BeginImage(uint16_t width, uint16_t height)
{
    const uint8_t descriptor[11] = {0x2C,
                                    0,
                                    0,
                                    0,
                                    0,
                                    uint8_t(width),
                                    uint8_t(width >> 8),
                                    uint8_t(height),
                                    uint8_t(height >> 8),
                                    0,
                                    8};
    put(descriptor, sizeof descriptor);
    std::memset(m_block, 0, sizeof m_block);
    // Byte 0 is kept for the length, which flushBlock fills in.
    m_position = 1;
    m_bit = 0;
    m_accumulator = 0;
    m_current = -1;
    clearTable();
    m_inImage = true;
    putCode(256);
}

void GifWriter::flushBlock(uint8_t length)
{
    m_block[0] = length;
    put(m_block, uint32_t(length) + 1);
    std::memset(m_block, 0, sizeof m_block);
    m_position = 1;
}

void GifWriter::putCode(uint32_t code)
{
    // Least significant bit first; whole bytes go into the block, the bits
    // of the byte being filled wait in the accumulator.
    m_accumulator |= code << m_bit;
    // At most 7 waiting bits plus a 12-bit code, 19 in all, fit the 32-bit accumulator.
    m_bit += m_width;
    while (m_bit >= 8) {
        m_block[m_position++] = uint8_t(m_accumulator);
        m_accumulator >>= 8;
        m_bit -= 8;
        // A block goes out as soon as its 254th data byte is complete.
        if (m_position == 255) flushBlock(254);
    }
}

void GifWriter::Encode(const uint8_t* bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (m_current < 0) {
            m_current = c;
            continue;
        }
        const uint32_t key = (uint32_t(m_current) << 8) | c;
        uint32_t slot = ((key ^ (key >> 13)) * 2654435761u) >> 18; // 14 bits
        while (m_keys[slot] != 0 && m_keys[slot] != key + 1)
            slot = (slot + 1) & (kTableSize - 1);
        if (m_keys[slot] != 0) {
            m_current = m_codes[slot];
            continue;
        }
        putCode(uint32_t(m_current));
        // The 1 added keeps key 0 (code 0, byte 0) apart from a free entry.
        m_keys[slot] = key + 1;
        m_codes[slot] = uint16_t(m_nextCode);
        ++m_nextCode;
        m_current = c;
        // Code 512 has just been assigned when m_nextCode is 513, and it is the first that needs
        // 10 bits.
        if (m_nextCode == 513 || m_nextCode == 1025 || m_nextCode == 2049) ++m_width;
        if (m_nextCode == 4096) {
            putCode(256); // at 12 bits
            // m_current survives the clearing: it is a single byte here, so its code is valid in
            // the new table.
            clearTable();
        }
    }
}

void GifWriter::EndImage()
{
    if (!m_inImage) return;
    // Without input bytes there is no pending string, and the end code follows the clear code
    // directly.
    if (m_current >= 0) putCode(uint32_t(m_current));
    putCode(257);
    // The last block ends with the byte being filled, used or not.
    m_block[m_position] = uint8_t(m_accumulator);
    m_accumulator = 0;
    m_bit = 0;
    flushBlock(uint8_t(m_position));
    const uint8_t terminator = 0;
    put(&terminator, 1);
    m_inImage = false;
}

void GifWriter::Finish()
{
    if (m_finished) return;
    const uint8_t trailer = 0x3B;
    put(&trailer, 1);
    flush();
    m_finished = true;
}
