#pragma once
// The simple check code of text buffers, stamped into the text itself behind
// the marker "CRC" at a line start: "CRC", blanks and "=" characters (at
// least one "="), then eight characters that hold the code as upper-case
// hexadecimal. The code covers the whole buffer with those eight characters
// set to "0".

#include <cstdint>

// Check code of bytes: each byte, sign-extended to 32 bits, is xor-ed into the
// code, which is then rotated left by one bit.
uint32_t CalcCrcCode(const unsigned char* data, uint32_t length);

// Stamps the first valid code field; 1 when one was found, else 0.
int StampCrcCode(char* buffer, uint32_t length);

// The code stamped in the first valid field, 0 when there is none.
uint32_t ReadCrcCode(const char* buffer, uint32_t length);

// 1 when the code behind the first "CRC" anywhere in the buffer matches the
// buffer. The eight code characters are left as "0" characters in the buffer.
int ProofCrcCode(char* buffer, uint32_t length);
