#pragma once
// SV::String: an 8-bit text in Windows-1252 with a 16-bit length. Every
// length and position is an unsigned 16-bit number; a text never grows beyond
// STRING_MAXLEN characters (appending beyond it keeps the first
// STRING_MAXLEN). Positions past the end are clamped, never an error.

#include <cstdint>
#include <string>
#include <string_view>

class QString;

namespace SV {

// "To the end" as a length, "not found" as a position.
constexpr uint16_t STRING_LEN = 0xFFFF;
constexpr uint16_t STRING_NOTFOUND = 0xFFFF;
// Match: the texts are equal.
constexpr uint16_t STRING_MATCH = 0xFFFF;
// The longest text a String holds.
constexpr uint16_t STRING_MAXLEN = 0xFFFF;

enum StringCompare
{
    COMPARE_LESS = -1,
    COMPARE_EQUAL = 0,
    COMPARE_GREATER = 1
};

// Character sets. The in-memory set (CHARSET_SYSTEM, 9) and the file set
// (CHARSET_ANSI, 1) are both Windows-1252 here; every other set is treated
// as Windows-1252 as well, so Convert never changes bytes.
enum CharSet
{
    CHARSET_DONTKNOW = 0,
    CHARSET_ANSI = 1,
    CHARSET_MAC = 2,
    CHARSET_IBMPC_437 = 3,
    CHARSET_IBMPC_850 = 4,
    CHARSET_IBMPC_860 = 5,
    CHARSET_IBMPC_861 = 6,
    CHARSET_IBMPC_863 = 7,
    CHARSET_IBMPC_865 = 8,
    CHARSET_SYSTEM = 9,
    CHARSET_SYMBOL = 10
};

enum LineEnd
{
    LINEEND_CR = 0,
    LINEEND_LF = 1,
    LINEEND_CRLF = 2
};

// The line end of this platform.
constexpr LineEnd GetSystemLineEnd()
{
    return LINEEND_LF;
}

class String
{
public:
    String() = default;
    String(const char* text);                  // null gives an empty text
    String(const char* text, uint16_t length); // at most length bytes, NULs kept
    String(std::string_view text);
    explicit String(char c);
    // Decimal text of a number.
    explicit String(short n);
    explicit String(unsigned short n);
    explicit String(int n);
    explicit String(unsigned int n);
    explicit String(long n);          // the value's low 32 bits, signed
    explicit String(unsigned long n); // the value's low 32 bits, unsigned

    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const char* text);
    String& operator=(char c);

    uint16_t Len() const { return static_cast<uint16_t>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    // Zero-terminated; valid until the text changes.
    const char* GetStr() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& StdString() const { return m_text; }
    std::string_view View() const { return m_text; }

    // A position at or past the end reads as 0 and writes nothing.
    char GetChar(uint16_t index) const;
    void SetChar(uint16_t index, char c);
    char operator[](uint16_t index) const { return GetChar(index); }

    String& operator+=(const String& s) { return Append(s.m_text); }
    String& operator+=(const char* s)
    {
        return Append(s ? std::string_view(s) : std::string_view());
    }
    String& operator+=(char c) { return Append(std::string_view(&c, 1)); }
    String& Append(std::string_view s);

    // Inserts at index (clamped to the end); text beyond STRING_MAXLEN is dropped.
    String& Insert(const String& s, uint16_t index = STRING_LEN);
    String& Insert(char c, uint16_t index = STRING_LEN);
    // Removes count characters from index.
    String& Erase(uint16_t index = 0, uint16_t count = STRING_LEN);
    // Copy of count characters from index.
    String Copy(uint16_t index = 0, uint16_t count = STRING_LEN) const;
    // Removes count characters from index and returns them.
    String Cut(uint16_t index = 0, uint16_t count = STRING_LEN);
    // Overwrites from index with s, growing the text where s runs past its end.
    String& Replace(const String& s, uint16_t index);
    // count copies of c.
    String& Fill(uint16_t count, char c = ' ');
    // Appends c until the text has count characters.
    String& Expand(uint16_t count, char c = ' ');

    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseLeadingAndTrailingChars(char c = ' ');
    String& EraseAllChars(char c = ' ');

    // Case by the fixed Windows-1252 table; in place.
    String& ToUpper();
    String& ToLower();
    String Upper() const;
    String Lower() const;

    // Position of the first occurrence at or after from; STRING_NOTFOUND when
    // there is none. An empty search text is not found.
    uint16_t Search(const String& s, uint16_t from = 0) const;
    uint16_t Search(const char* s, uint16_t from = 0) const;
    uint16_t Search(char c, uint16_t from = 0) const;
    // Replaces the first occurrence at or after from; returns its position or
    // STRING_NOTFOUND.
    uint16_t SearchAndReplace(const String& search, const String& replacement, uint16_t from = 0);
    // Replaces every occurrence, left to right, never inside a replacement.
    // Returns the number of replacements.
    uint16_t SearchAndReplaceAll(const String& search, const String& replacement);
    // Every c becomes replacement; returns the number of changes.
    uint16_t SearchAndReplaceAll(char c, char replacement);
    // Number of occurrences of c.
    uint16_t GetCharCount(char c) const;

    // Tokens between separators: every separator ends a token, so two
    // separators in a row give an empty token and a trailing separator gives a
    // final empty token. An empty text has no token; a text without separator
    // has one. A token that does not exist is empty.
    uint16_t GetTokenCount(char sep = ';') const;
    String GetToken(uint16_t token, char sep = ';') const;

    // Byte-wise comparison of at most length characters.
    StringCompare Compare(const String& s, uint16_t length = STRING_LEN) const;
    // The same without regard to case (the fixed Windows-1252 table).
    StringCompare ICompare(const String& s, uint16_t length = STRING_LEN) const;
    bool Equals(const String& s) const { return m_text == s.m_text; }
    bool IEquals(const String& s) const { return ICompare(s) == COMPARE_EQUAL; }
    // STRING_MATCH when the texts are equal, else the first position where
    // they differ.
    uint16_t Match(const String& s) const;

    // Number conversions: leading blanks, an optional sign, then decimal digits
    // up to the first other character. A text without digits (garbage) gives
    // 0; a value out of range is clamped to the type's range.
    short ToShort() const;
    unsigned short ToUShort() const;
    int32_t ToLong() const;
    uint32_t ToULong() const;
    bool IsNumeric() const; // non-empty, digits only

    // Character-set conversion; sets 1 and 9 are both Windows-1252, so the
    // bytes stay as they are.
    String& Convert(CharSet from, CharSet to = CHARSET_SYSTEM);
    static char Convert(char c, CharSet from, CharSet to = CHARSET_SYSTEM);

    // Every line end (CR LF, lone CR or lone LF) becomes the given one.
    String& ConvertLineEnd(LineEnd lineEnd = GetSystemLineEnd());

    // Edges to the operating system and to Qt. Characters without a
    // Windows-1252 form become '?'.
    std::string ToUtf8() const;
    static String FromUtf8(std::string_view utf8);
    QString ToQString() const;
    static String FromQString(const QString& text);

    friend String operator+(const String& a, const String& b);
    friend String operator+(const String& a, const char* b);
    friend String operator+(const char* a, const String& b);
    friend String operator+(const String& a, char b);
    friend String operator+(char a, const String& b);

    friend bool operator==(const String& a, const String& b) { return a.m_text == b.m_text; }
    friend bool operator==(const String& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator==(const char* a, const String& b) { return b == a; }
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }
    friend bool operator!=(const String& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const String& b) { return !(b == a); }
    // Byte order (unsigned), for sorted containers.
    friend bool operator<(const String& a, const String& b) { return a.m_text < b.m_text; }
    friend bool operator>(const String& a, const String& b) { return b.m_text < a.m_text; }
    friend bool operator<=(const String& a, const String& b) { return !(b.m_text < a.m_text); }
    friend bool operator>=(const String& a, const String& b) { return !(a.m_text < b.m_text); }

private:
    std::string m_text;
};

} // namespace SV
