#pragma once
// Windows-1252: the 8-bit character set of all texts in memory. Case
// conversion uses one fixed table, independent of the process locale, so
// upper-cased labels and keys are the same on every machine. Conversion to and
// from UTF-8 happens only where a text meets the operating system or Qt.

#include <cstddef>
#include <string>
#include <string_view>

namespace Win {

// Upper case of one Windows-1252 character: a-z, 0xE0-0xFE except 0xF7 (the
// division sign), 0x9A->0x8A, 0x9C->0x8C, 0x9E->0x8E, 0xFF->0x9F. 0xDF
// (sharp s) and 0xB5 (micro sign) have no single-byte upper case and stay.
unsigned char ToUpper1252(unsigned char c);

// Lower case of one Windows-1252 character, the inverse of ToUpper1252.
unsigned char ToLower1252(unsigned char c);

// Converts a zero-terminated text to upper case in place and returns it.
// A null pointer is returned unchanged.
char* CharUpperA(char* text);
// Converts the first length characters of a buffer in place; returns length.
size_t CharUpperBuffA(char* text, size_t length);

// Converts a zero-terminated text to lower case in place and returns it.
char* CharLowerA(char* text);
size_t CharLowerBuffA(char* text, size_t length);

// Unicode code point of one Windows-1252 byte. 0x80-0x9F are the typographic
// characters of the code page (0x80 is the euro sign), not Latin-1 controls.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same value, so that any byte sequence
// survives a round trip through UTF-8 unchanged.
char32_t CodePoint1252(unsigned char c);

// Windows-1252 byte of a code point, or -1 when it has no form there.
int ByteFromCodePoint1252(char32_t cp);

// Windows-1252 text to UTF-8; an escape (below) becomes its character.
std::string ToUtf8(std::string_view text1252);

// UTF-8 text to Windows-1252. A character with no Windows-1252 form (Polish
// "ł", Cyrillic, Greek, CJK: ordinary in a lab's folder names) becomes an
// escape: the undefined byte 0x81, its code point in one to six upper-case
// hex digits and the undefined byte 0x8D ("ł" is "\x81" "142\x8D"). U+0081
// itself is written so where the text after it would read as an escape. So every UTF-8 text comes
// back unchanged through ToUtf8, and the escapes are stored and compared as
// any other bytes. Each malformed sequence (stray continuation byte,
// overlong form, surrogate, truncated sequence) becomes one '?'.
std::string FromUtf8(std::string_view utf8);

} // namespace Win
