#pragma once
// Text helpers for the text forms of values (formatting, tokens, padding,
// brackets), the decimal rules of numeric fields and a few platform helpers.
// Tokens follow SV::String's tokenizer: every separator ends a token, so two
// separators in a row give an empty token. The vector functions append to
// their output without clearing it.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

namespace SV {
class Window;
}

namespace StringUtil {

// printf formatting into a 16384-byte buffer; longer results are cut to
// 16383 characters.
SV::String StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%12g".
SV::String CreateString(double value);
// Every searched character of s becomes replacement.
void StringReplaceChar(SV::String& s, char replacement, char searched);
// Blanks become c / c becomes a blank.
SV::String UnSpacedString(const SV::String& s, char c);
SV::String SpacedString(const SV::String& s, char c);
// Every character is one of " .1234567890+-e" (true for an empty text).
bool StringIsNumber(const SV::String& s);
// s becomes open + s + partner of open.
void StringParenthesesAdd(SV::String& s, char open);
// Removes a leading open and then a trailing partner of open.
void StringParenthesesDelete(SV::String& s, char open);
// '(' <-> ')', '<' <-> '>', '[' <-> ']', '{' <-> '}'; any other unchanged.
char RightFromLeftParenthese(char c);
// The text after token 0 and its separator; empty without separator.
SV::String StringGetRest(const SV::String& s, char sep);
// s padded with blanks to width, right-aligned when right is not 0.
SV::String StringBlowUp(const SV::String& s, int width, int right);
// Integer part right-aligned to intWidth, '.' (or a blank), fraction left-aligned.
SV::String StringBlowUpNumber(const SV::String& s, int intWidth, int fracWidth);
uint16_t CountLeadingChars(const SV::String& s, char c);
uint16_t CountEndingChars(const SV::String& s, char c);
// Removes from every token the trailing (leading) c characters all tokens share.
SV::String CutEndingChars(const SV::String& s, char c, char sep);
SV::String CutLeadingChars(const SV::String& s, char c, char sep);
// Appends a[i] + sep + b[i] for every index of the longer vector.
void Combine(std::vector<SV::String>& out, const std::vector<SV::String>& a,
             const std::vector<SV::String>& b, const SV::String& sep);
// The non-empty tokens joined by single separators.
SV::String StringEraseDoubleSeparators(const SV::String& s, char sep);
// Appends the lines of a text file (pieces of at most 999 characters, line
// feeds kept); 7 when the file cannot be opened, else 0.
XERROR ReadFileLines(const SV::String& path, std::vector<SV::String>& lines);
// Line ends made single line feeds, one final line feed removed.
SV::String DeleteLineEnd(const SV::String& s);
void DeleteLineEnd(std::vector<SV::String>& lines);
void EraseLeadingChars(std::vector<SV::String>& lines, char c);
void EraseTrailingChars(std::vector<SV::String>& lines, char c);
// Appends every token of s, empty ones included.
void SplitToStringList(std::vector<SV::String>& out, const SV::String& s, char sep);

} // namespace StringUtil

// Upper case in place by the fixed Windows-1252 table.
char* XAnsiUpper(char* text);
void XAnsiUpper(SV::String& text);

// Opens a file, document or URL with the desktop's default application;
// failures are shown in an error box.
void LaunchURL(const SV::String& target, bool unused = false, SV::Window* parent = nullptr);
// The message LaunchURL shows for a shell start's error code (none for
// success).
void ShowShellError(intptr_t code, const SV::String& target);

// The pattern of all files with the path's extension in its folder ("*.ext").
SV::String XGetPath(const SV::String& path);
// The path with its file name replaced by name, the old extension kept.
SV::String XSetPath(const SV::String& path, const SV::String& name);

// x * 10^decimals rounded to the nearest integer, halves away from zero;
// clamped to the 32-bit range (NaN gives 0).
int32_t DoubleToLong(double x, int decimals);
// n / 10^decimals.
double LongToDouble(int32_t n, int decimals);
// Number of decimals to show for x, at least minimum.
int PrecisionToKomma(double x, int minimum);
