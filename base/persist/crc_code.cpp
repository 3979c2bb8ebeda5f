/*
 * Keeps a 32-bit checksum of a text buffer as eight hex digits inside that same buffer, behind a
 * CRC marker. Because the digits are part of the summed bytes, stamping and proving both set them
 * to '0' before they calculate.
 */
#include "base/persist/crc_code.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kFieldWidth = 8;

// Position of the code characters of the first valid field, or -1. A field
// starts at the beginning of a line and needs an "=" between marker and code.
int64_t FindField(const char* buffer, uint32_t length)
{
    // Marker, "=" and eight digits take 12 characters. The test also keeps the unsigned length -
    // 12 below from wrapping around.
    if (!buffer || length <= 12) return -1;
    uint32_t p = 0;
    while (p < length - 12) {
        bool lineStart = p == 0 || buffer[p - 1] == '\n' || buffer[p - 1] == '\r';
        if (!lineStart || std::memcmp(buffer + p, "CRC", 3) != 0) {
            ++p;
            continue;
        }
        uint32_t q = p + 3;
        bool equals = false;
        while (q < length && (buffer[q] == ' ' || buffer[q] == '=')) {
            equals |= buffer[q] == '=';
            ++q;
        }
        // For "CRC = 00000180" q is 6. On failure the character at q can be skipped, since it
        // follows a marker, blank or "=" and so cannot begin a line.
        if (equals && q + kFieldWidth <= length) return q;
        // Go on behind the first character that is neither blank nor "=".
        p = q + 1;
    }
    return -1;
}

uint32_t ParseCode(const char* field)
{
    // The field has no terminator of its own, so strtoul needs this copy to stop after eight
    // digits.
    char text[kFieldWidth + 1];
    std::memcpy(text, field, kFieldWidth);
    text[kFieldWidth] = '\0';
    return uint32_t(std::strtoul(text, nullptr, 16));
}

void WriteCode(char* field, uint32_t code)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Fills from the right, lowest four bits last: 0x180 becomes "00000180".
    for (int i = kFieldWidth - 1; i >= 0; --i) {
        field[i] = kDigits[code & 0x0F];
        code >>= 4;
    }
}

} // namespace

uint32_t CalcCrcCode(const unsigned char* data, uint32_t length)
{
    uint32_t code = 0;
    if (!data) return code;
    for (uint32_t i = 0; i < length; ++i) {
        // Bytes are sign extended, so 0x80 enters as 0xFFFFFF80. The rotation makes the order
        // count: "A" gives 0x82, "AB" gives 0x180.
        code ^= uint32_t(int32_t(static_cast<signed char>(data[i])));
        code = (code << 1) | (code >> 31);
    }
    return code;
}

int StampCrcCode(char* buffer, uint32_t length)
{
    int64_t field = FindField(buffer, length);
    // Without a field the buffer stays unchanged.
    if (field < 0) return 0;
    std::memset(buffer + field, '0', kFieldWidth);
    uint32_t code = CalcCrcCode(reinterpret_cast<const unsigned char*>(buffer), length);
    WriteCode(buffer + field, code);
    return 1;
}

uint32_t ReadCrcCode(const char* buffer, uint32_t length)
{
    int64_t field = FindField(buffer, length);
    // A result of 0 means either no field or a stored code of zero.
    return field < 0 ? 0 : ParseCode(buffer + field);
}

int ProofCrcCode(char* buffer, uint32_t length)
{
    if (!buffer || length < 3) return 0;
    for (uint32_t p = 0; p + 3 <= length; ++p) {
        if (std::memcmp(buffer + p, "CRC", 3) != 0) continue;
        uint32_t q = p + 3;
        while (q < length && (buffer[q] == ' ' || buffer[q] == '='))
            ++q;
        if (q + kFieldWidth > length) return 0;
        // The stored code must be read before the next line overwrites it. The buffer is left with
        // zeros in the field.
        uint32_t stored = ParseCode(buffer + q);
        std::memset(buffer + q, '0', kFieldWidth);
        uint32_t code = CalcCrcCode(reinterpret_cast<const unsigned char*>(buffer), length);
        return code == stored ? 1 : 0;
    }
    return 0;
}
