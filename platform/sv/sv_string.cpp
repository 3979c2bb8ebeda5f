/*
 * Implements an 8-bit string over std::string whose size stays at or below STRING_MAXLEN.
 * Operations that could pass the limit either clip the finished text with Clip or work out the
 * room left before writing; others are bounded by their 16-bit arguments. The limit is what lets
 * sizes and positions be cast to uint16_t. Numbers become text through NumberText and come back
 * through ParseInteger and ClampTo. Case mapping and UTF-8 are left to the Win functions, and Qt
 * text travels as UTF-8.
 */
#include "platform/sv/sv_string.h"

#include "platform/win/charset.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>

namespace SV {

namespace {

std::string_view Clip(std::string_view s)
{
    return s.size() > STRING_MAXLEN ? s.substr(0, STRING_MAXLEN) : s;
}

// The format must match T as it is passed to snprintf, which is why the constructors widen short
// values and narrow long ones first. 32 bytes hold any 32-bit decimal with its sign; a failed
// conversion gives an empty text.
template <class T> std::string NumberText(T n, const char* format)
{
    char buf[32];
    int len = std::snprintf(buf, sizeof buf, format, n);
    return std::string(buf, len > 0 ? static_cast<size_t>(len) : 0);
}

// Leading blanks, optional sign, decimal digits; garbage gives 0. The value
// saturates at +-2^63 so that any clamp below sees it as out of range.
int64_t ParseInteger(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                            s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The guard leaves room for one more digit without overflow. The substitute value is
        // itself above the guard's limit, so further digits keep it there, and negating it cannot
        // overflow.
        if (value < (INT64_MAX - 9) / 10)
            value = value * 10 + (s[i] - '0');
        else
            value = INT64_MAX / 2; // far beyond every 32-bit range
    }
    return negative ? -value : value;
}

// The comparison runs in 64 bits before the cast, so nothing wraps: 40000 becomes 32767 as a
// short, and -5 becomes 0 as an unsigned type.
template <class T> T ClampTo(int64_t v)
{
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

} // namespace

// The null test must come first, because a string_view cannot be built from a null pointer.
String::String(const char* text) : m_text(text ? Clip(text) : std::string_view()) {}

// Copies exactly length bytes without looking for a terminator, so text must have that many
// readable. The 16-bit length already keeps the limit.
String::String(const char* text, uint16_t length)
{
    if (text) m_text.assign(text, length);
}

String::String(std::string_view text) : m_text(Clip(text)) {}

// Makes a one-character text, not a number: '5' gives "5", while the int 53 gives "53".
String::String(char c) : m_text(1, c) {}

String::String(short n) : m_text(NumberText(static_cast<int>(n), "%d")) {}
String::String(unsigned short n) : m_text(NumberText(static_cast<unsigned>(n), "%u")) {}
String::String(int n) : m_text(NumberText(n, "%d")) {}
String::String(unsigned int n) : m_text(NumberText(n, "%u")) {}
// The narrowing gives the same text whether long has 32 or 64 bits; a 64-bit 4294967297 gives "1".
String::String(long n) : m_text(NumberText(static_cast<int>(static_cast<int32_t>(n)), "%d")) {}
String::String(unsigned long n)
    : m_text(NumberText(static_cast<unsigned>(static_cast<uint32_t>(n)), "%u"))
{
}

String& String::operator=(const char* text)
{
    m_text.assign(text ? Clip(text) : std::string_view());
    return *this;
}

String& String::operator=(char c)
{
    m_text.assign(1, c);
    return *this;
}

char String::GetChar(uint16_t index) const
{
    return index < m_text.size() ? m_text[index] : '\0';
}

void String::SetChar(uint16_t index, char c)
{
    if (index < m_text.size()) m_text[index] = c;
}

String& String::Append(std::string_view s)
{
    // This cannot wrap because the text never exceeds the limit. With 65530 characters present the
    // room is 5, so appending 10 takes the first 5.
    size_t room = STRING_MAXLEN - m_text.size();
    m_text.append(s.substr(0, std::min(room, s.size())));
    return *this;
}

String& String::Insert(const String& s, uint16_t index)
{
    size_t pos = std::min<size_t>(index, m_text.size());
    // Room is measured for the whole text, so a full string shortens s and never pushes out the
    // characters behind pos.
    size_t room = STRING_MAXLEN - m_text.size();
    m_text.insert(pos, s.m_text, 0, std::min(room, s.m_text.size()));
    return *this;
}

String& String::Insert(char c, uint16_t index)
{
    if (m_text.size() < STRING_MAXLEN) m_text.insert(std::min<size_t>(index, m_text.size()), 1, c);
    return *this;
}

String& String::Erase(uint16_t index, uint16_t count)
{
    // std::string::erase throws for an index past the end, hence the test. A count reaching too
    // far just stops at the end.
    if (index < m_text.size()) m_text.erase(index, count);
    return *this;
}

String String::Copy(uint16_t index, uint16_t count) const
{
    if (index >= m_text.size()) return String();
    return String(std::string_view(m_text).substr(index, count));
}

String String::Cut(uint16_t index, uint16_t count)
{
    // The copy has to be taken before Erase removes the characters.
    String part = Copy(index, count);
    Erase(index, count);
    return part;
}

String& String::Replace(const String& s, uint16_t index)
{
    size_t pos = std::min<size_t>(index, m_text.size());
    size_t n = std::min(s.m_text.size(), STRING_MAXLEN - pos);
    // Growing first lets the replace below overwrite exactly n characters. "abcd" with "XYZ" at 3
    // is resized to 6 and becomes "abcXYZ". As n was cut to STRING_MAXLEN - pos, the limit holds.
    if (pos + n > m_text.size()) m_text.resize(pos + n);
    m_text.replace(pos, n, s.m_text, 0, n);
    return *this;
}

String& String::Fill(uint16_t count, char c)
{
    m_text.assign(count, c);
    return *this;
}

String& String::Expand(uint16_t count, char c)
{
    if (m_text.size() < count) m_text.append(count - m_text.size(), c);
    return *this;
}

String& String::EraseLeadingChars(char c)
{
    size_t i = m_text.find_first_not_of(c);
    // Finding no other character means the text consists of c alone or is empty, so everything
    // goes.
    m_text.erase(0, i == std::string::npos ? m_text.size() : i);
    return *this;
}

String& String::EraseTrailingChars(char c)
{
    size_t i = m_text.find_last_not_of(c);
    m_text.erase(i == std::string::npos ? 0 : i + 1);
    return *this;
}

String& String::EraseLeadingAndTrailingChars(char c)
{
    EraseTrailingChars(c);
    return EraseLeadingChars(c);
}

String& String::EraseAllChars(char c)
{
    m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
    return *this;
}

String& String::ToUpper()
{
    Win::CharUpperBuffA(m_text.data(), m_text.size());
    return *this;
}

String& String::ToLower()
{
    Win::CharLowerBuffA(m_text.data(), m_text.size());
    return *this;
}

String String::Upper() const
{
    String s(*this);
    return s.ToUpper();
}

String String::Lower() const
{
    String s(*this);
    return s.ToLower();
}

uint16_t String::Search(const String& s, uint16_t from) const
{
    // std::string::find would report an empty search text as found at from, so that case is ruled
    // out here. A real match starts at 65534 at the latest and cannot be mistaken for
    // STRING_NOTFOUND.
    if (s.m_text.empty() || from >= m_text.size()) return STRING_NOTFOUND;
    size_t i = m_text.find(s.m_text, from);
    return i == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(i);
}

uint16_t String::Search(const char* s, uint16_t from) const
{
    // This search text ends at its first NUL; the String overload also matches embedded NULs.
    if (!s || !*s || from >= m_text.size()) return STRING_NOTFOUND;
    size_t i = m_text.find(s, from);
    return i == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(i);
}

uint16_t String::Search(char c, uint16_t from) const
{
    if (from >= m_text.size()) return STRING_NOTFOUND;
    size_t i = m_text.find(c, from);
    return i == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(i);
}

uint16_t String::SearchAndReplace(const String& search, const String& replacement, uint16_t from)
{
    uint16_t pos = Search(search, from);
    if (pos == STRING_NOTFOUND) return pos;
    m_text.replace(pos, search.m_text.size(), replacement.m_text);
    // When the replacement makes the text too long, characters are lost from the end of the whole
    // text, unlike Insert, which shortens what is inserted.
    if (m_text.size() > STRING_MAXLEN) m_text.resize(STRING_MAXLEN);
    return pos;
}

// Builds the result in a separate buffer while searching the unchanged text, so replacements are
// not scanned again. Replacing "aa" by "a" in "aaa" matches at 0, continues at 2 and gives "aa"
// with a count of 1.
uint16_t String::SearchAndReplaceAll(const String& search, const String& replacement)
{
    if (search.m_text.empty()) return 0;
    std::string out;
    uint16_t count = 0;
    size_t start = 0;
    for (;;) {
        size_t i = m_text.find(search.m_text, start);
        if (i == std::string::npos) break;
        out.append(m_text, start, i - start);
        out.append(replacement.m_text);
        start = i + search.m_text.size();
        if (count < UINT16_MAX) ++count;
    }
    // Without a match the text stays untouched and out is dropped.
    if (count == 0) return 0;
    out.append(m_text, start, std::string::npos);
    // out may have grown far past the limit; only here is it cut.
    m_text.assign(Clip(out));
    return count;
}

uint16_t String::SearchAndReplaceAll(char c, char replacement)
{
    uint16_t count = 0;
    for (char& ch : m_text)
        if (ch == c) {
            ch = replacement;
            ++count;
        }
    return count;
}

uint16_t String::GetCharCount(char c) const
{
    return static_cast<uint16_t>(std::count(m_text.begin(), m_text.end(), c));
}

uint16_t String::GetTokenCount(char sep) const
{
    if (m_text.empty()) return 0;
    // Length is at most 65535, so the count (separators + 1) fits 16 bits
    // except for a text made of 65535 separators; keep it at the maximum then.
    size_t n = static_cast<size_t>(std::count(m_text.begin(), m_text.end(), sep)) + 1;
    return static_cast<uint16_t>(std::min<size_t>(n, UINT16_MAX));
}

// Skips token separators from the start on every call, so a loop over all tokens rescans the text
// each time. In "a;;b" token 1 starts at 2, where the next separator also lies, and is empty;
// token 2 is "b".
String String::GetToken(uint16_t token, char sep) const
{
    size_t start = 0;
    for (uint16_t t = 0; t < token; ++t) {
        size_t i = m_text.find(sep, start);
        if (i == std::string::npos) return String();
        start = i + 1;
    }
    if (start >= m_text.size()) return String();
    size_t end = m_text.find(sep, start);
    return String(std::string_view(m_text).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
}

// Cuts both texts to length before comparing, so "abc" and "abd" are equal for length 2. Bytes
// compare as unsigned, and a text that is a prefix of the other is less.
StringCompare String::Compare(const String& s, uint16_t length) const
{
    size_t n1 = std::min<size_t>(m_text.size(), length);
    size_t n2 = std::min<size_t>(s.m_text.size(), length);
    int r =
        std::string_view(m_text).substr(0, n1).compare(std::string_view(s.m_text).substr(0, n2));
    return r < 0 ? COMPARE_LESS : r > 0 ? COMPARE_GREATER : COMPARE_EQUAL;
}

StringCompare String::ICompare(const String& s, uint16_t length) const
{
    size_t n1 = std::min<size_t>(m_text.size(), length);
    size_t n2 = std::min<size_t>(s.m_text.size(), length);
    size_t n = std::min(n1, n2);
    for (size_t i = 0; i < n; ++i) {
        // The unsigned casts make bytes from 0x80 up sort after ASCII even where char is signed.
        unsigned char a = Win::ToUpper1252(static_cast<unsigned char>(m_text[i]));
        unsigned char b = Win::ToUpper1252(static_cast<unsigned char>(s.m_text[i]));
        if (a != b) return a < b ? COMPARE_LESS : COMPARE_GREATER;
    }
    // The common part is equal, so the shorter text comes first.
    return n1 < n2 ? COMPARE_LESS : n1 > n2 ? COMPARE_GREATER : COMPARE_EQUAL;
}

uint16_t String::Match(const String& s) const
{
    size_t n = std::min(m_text.size(), s.m_text.size());
    for (size_t i = 0; i < n; ++i)
        if (m_text[i] != s.m_text[i]) return static_cast<uint16_t>(i);
    // If one text is a prefix of the other, they differ at the shorter length: "abc" and "abcd"
    // give 3. Unequal sizes keep n below 65535, so it cannot collide with STRING_MATCH.
    return m_text.size() == s.m_text.size() ? STRING_MATCH : static_cast<uint16_t>(n);
}

short String::ToShort() const
{
    return ClampTo<short>(ParseInteger(m_text));
}
unsigned short String::ToUShort() const
{
    return ClampTo<unsigned short>(ParseInteger(m_text));
}
int32_t String::ToLong() const
{
    return ClampTo<int32_t>(ParseInteger(m_text));
}
uint32_t String::ToULong() const
{
    // A negative number gives 0, not a wrapped value: "-1" becomes 0, and "5000000000" becomes
    // 4294967295.
    return ClampTo<uint32_t>(ParseInteger(m_text));
}

// A sign or blank makes this false although the conversions accept both. The range is not checked,
// so a numeric text may still be clamped.
bool String::IsNumeric() const
{
    return !m_text.empty() &&
           std::all_of(m_text.begin(), m_text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

String& String::Convert(CharSet, CharSet)
{
    // Every set in use is Windows-1252: the bytes stay.
    return *this;
}

char String::Convert(char c, CharSet, CharSet)
{
    return c;
}

String& String::ConvertLineEnd(LineEnd lineEnd)
{
    const char* end = lineEnd == LINEEND_CR ? "\r" : lineEnd == LINEEND_LF ? "\n" : "\r\n";
    std::string out;
    out.reserve(m_text.size());
    for (size_t i = 0; i < m_text.size(); ++i) {
        char c = m_text[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair so that it counts as one line end; "\r\n\n" has two.
            if (i + 1 < m_text.size() && m_text[i + 1] == '\n') ++i;
            out += end;
        } else if (c == '\n') {
            out += end;
        } else {
            out += c;
        }
    }
    // Turning single characters into CR LF can lengthen the text beyond the limit.
    m_text.assign(Clip(out));
    return *this;
}

std::string String::ToUtf8() const
{
    return Win::ToUtf8(m_text);
}

String String::FromUtf8(std::string_view utf8)
{
    // Clipping follows the conversion, so the limit counts converted bytes, not UTF-8 bytes.
    return String(Win::FromUtf8(utf8));
}

QString String::ToQString() const
{
    return QString::fromUtf8(ToUtf8());
}

String String::FromQString(const QString& text)
{
    // Going through FromUtf8 gives Qt text the same character mapping and limit as other UTF-8
    // input.
    return FromUtf8(text.toUtf8().toStdString());
}

// Appends to a copy of the left operand, so a sum that is too long loses the end of the right one.
// The overloads below work alike.
String operator+(const String& a, const String& b)
{
    String s(a);
    return s += b;
}

String operator+(const String& a, const char* b)
{
    String s(a);
    return s += b;
}

String operator+(const char* a, const String& b)
{
    // A null a counts as an empty text through the constructor.
    String s(a);
    return s += b;
}

String operator+(const String& a, char b)
{
    String s(a);
    return s += b;
}

String operator+(char a, const String& b)
{
    String s(a);
    return s += b;
}

} // namespace SV
