#include "platform/win/charset.h"

#include <array>

namespace Win {

namespace {

// The bytes that start and end the escape of a character without a
// Windows-1252 form: two of the five the code page leaves undefined, so that
// no separator of a path list, key or value meets them.
constexpr unsigned char kEscape = 0x81;
constexpr unsigned char kEscapeEnd = 0x8D;

// Code points of 0x80-0x9F; the undefined bytes keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CaseTables
{
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    constexpr CaseTables()
    {
        for (int i = 0; i < 256; ++i) {
            upper[i] = static_cast<unsigned char>(i);
            lower[i] = static_cast<unsigned char>(i);
        }
        auto pair = [this](int lo, int up) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'a'; c <= 'z'; ++c)
            pair(c, c - 0x20);
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) pair(c, c - 0x20);
        pair(0x9A, 0x8A);
        pair(0x9C, 0x8C);
        pair(0x9E, 0x8E);
        pair(0xFF, 0x9F);
    }
};

constexpr CaseTables kCase;

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One to six upper-case hex digits at text[at] with a valid code point;
// their number (0 when there are none or the value is no character).
size_t ReadHex(std::string_view text, size_t at, char32_t& cp)
{
    char32_t v = 0;
    size_t i = at;
    for (; i < text.size() && i < at + 6; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        v = v * 16 + char32_t(d);
    }
    if (i == at || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return i - at;
}

// The character that an escape at text[at] stands for, and the escape's
// length; 0 when no escape of a code point starts there.
size_t ReadEscape(std::string_view text, size_t at, char32_t& cp)
{
    if (at >= text.size() || static_cast<unsigned char>(text[at]) != kEscape) return 0;
    const size_t digits = ReadHex(text, at + 1, cp);
    const size_t end = at + 1 + digits;
    if (digits == 0 || end >= text.size() || static_cast<unsigned char>(text[end]) != kEscapeEnd)
        return 0;
    return digits + 2;
}

void AppendEscape(std::string& out, char32_t cp)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kDigits[cp % 16];
        cp /= 16;
    } while (cp);
    out += static_cast<char>(kEscape);
    while (n > 0)
        out += digits[--n];
    out += static_cast<char>(kEscapeEnd);
}

// Whether the UTF-8 text at i holds what, after an escape byte, would read
// as an escape: hex digits of a character and the end byte's character.
bool LooksLikeEscapeTail(std::string_view utf8, size_t i)
{
    char32_t cp = 0;
    const size_t digits = ReadHex(utf8, i, cp);
    return digits > 0 && utf8.substr(i + digits, 2) == "\xC2\x8D";
}

} // namespace

unsigned char ToUpper1252(unsigned char c)
{
    return kCase.upper[c];
}

unsigned char ToLower1252(unsigned char c)
{
    return kCase.lower[c];
}

size_t CharUpperBuffA(char* text, size_t length)
{
    if (!text) return 0;
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(kCase.upper[static_cast<unsigned char>(text[i])]);
    return length;
}

size_t CharLowerBuffA(char* text, size_t length)
{
    if (!text) return 0;
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(kCase.lower[static_cast<unsigned char>(text[i])]);
    return length;
}

char* CharUpperA(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            *p = static_cast<char>(kCase.upper[static_cast<unsigned char>(*p)]);
    return text;
}

char* CharLowerA(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            *p = static_cast<char>(kCase.lower[static_cast<unsigned char>(*p)]);
    return text;
}

char32_t CodePoint1252(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

int ByteFromCodePoint1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::string ToUtf8(std::string_view text1252)
{
    std::string out;
    out.reserve(text1252.size() + text1252.size() / 4);
    for (size_t i = 0; i < text1252.size(); ++i) {
        const char ch = text1252[i];
        const auto c = static_cast<unsigned char>(ch);
        char32_t escaped = 0;
        if (c < 0x80) {
            out += ch;
        } else if (const size_t n = ReadEscape(text1252, i, escaped)) {
            AppendUtf8(out, escaped);
            i += n - 1;
        } else {
            AppendUtf8(out, CodePoint1252(c));
        }
    }
    return out;
}

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // Stray continuation byte or invalid lead byte.
            out += '?';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        // A broken sequence is one '?'; decoding resumes at the byte that broke it.
        i = j;
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += '?';
            continue;
        }
        const int b = ByteFromCodePoint1252(cp);
        // Characters without a Windows-1252 form keep their code point in an
        // escape, and so does the escape byte's own character where the text
        // after it would read as an escape: UTF-8 comes back unchanged.
        if (b < 0 || (b == kEscape && LooksLikeEscapeTail(utf8, j)))
            AppendEscape(out, cp);
        else
            out += static_cast<char>(b);
    }
    return out;
}

} // namespace Win
