/*
 * Edits texts in place or builds new ones, converts between decimal numbers and scaled integers,
 * and reports failed shell starts. The token functions walk a text by GetTokenCount and GetToken
 * and join the pieces again themselves, which is where separators are added or dropped. Both
 * padding functions end in StringPrintf and so share its length limit, and both cutting functions
 * are one two-pass routine with a flag for the side. LaunchURL passes the shell's result on
 * unchecked, and ShowShellError decides from a table whether a message appears. Nothing is
 * remembered between calls.
 */
#include "base/string_util.h"

#include "platform/sv/dir_entry.h"
#include "platform/win/charset.h"
#include "platform/win/shell.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

namespace StringUtil {

SV::String StringPrintf(const char* format, ...)
{
    constexpr size_t kBufferSize = 16384;
    if (!format) return SV::String();
    std::string buffer(kBufferSize, '\0');
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.data(), kBufferSize, format, args);
    va_end(args);
    if (n < 0) return SV::String();
    // vsnprintf returns the length the full text would have had, not what it wrote, so the value
    // is capped before use: a result of 20000 characters gives 16383. The resize also drops the
    // terminating zero and the unused rest of the buffer.
    buffer.resize(std::min<size_t>(size_t(n), kBufferSize - 1));
    return SV::String(std::string_view(buffer));
}

SV::String CreateString(double value)
{
    return StringPrintf("%12g", value);
}

void StringReplaceChar(SV::String& s, char replacement, char searched)
{
    s.SearchAndReplaceAll(searched, replacement);
}

SV::String UnSpacedString(const SV::String& s, char c)
{
    SV::String r(s);
    r.SearchAndReplaceAll(' ', c);
    return r;
}

SV::String SpacedString(const SV::String& s, char c)
{
    SV::String r(s);
    r.SearchAndReplaceAll(c, ' ');
    return r;
}

// Tests the character set only, not the order, so "1-e." passes as well; a capital E is refused.
bool StringIsNumber(const SV::String& s)
{
    static const std::string_view kAllowed = " .1234567890+-e";
    for (char c : s.View())
        if (kAllowed.find(c) == std::string_view::npos) return false;
    return true;
}

char RightFromLeftParenthese(char c)
{
    switch (c) {
    case '(':
        return ')';
    case ')':
        return '(';
    case '<':
        return '>';
    case '>':
        return '<';
    case '[':
        return ']';
    case ']':
        return '[';
    case '{':
        return '}';
    case '}':
        return '{';
    default:
        return c;
    }
}

void StringParenthesesAdd(SV::String& s, char open)
{
    SV::String r(open);
    r += s;
    r += RightFromLeftParenthese(open);
    s = r;
}

// The two ends are tested independently, so "(a" and "a)" both become "a". The second emptiness
// test is needed because the first erase may have used up a text such as "(", and Len() - 1 would
// then have no valid position.
void StringParenthesesDelete(SV::String& s, char open)
{
    if (!s.IsEmpty() && s.GetChar(0) == open) s.Erase(0, 1);
    if (!s.IsEmpty() && s.GetChar(s.Len() - 1) == RightFromLeftParenthese(open))
        s.Erase(s.Len() - 1, 1);
}

SV::String StringGetRest(const SV::String& s, char sep)
{
    uint16_t pos = s.Search(sep);
    if (pos == SV::STRING_NOTFOUND) return SV::String();
    return s.Copy(pos + 1);
}

SV::String StringBlowUp(const SV::String& s, int width, int right)
{
    if (width <= int(s.Len())) return s;
    // The width is written into a second format first: width 8 gives "%8s" when right-aligned and
    // "%-8s" otherwise. The early return above guarantees a positive width here, so no stray minus
    // sign can get into the format.
    SV::String format = StringPrintf(right ? "%%%ds" : "%%-%ds", width);
    return StringPrintf(format.GetStr(), s.GetStr());
}

// Keeps decimal points in one column. With widths 4 and 3, "12.5" becomes "  12.5  ", and "12"
// becomes "  12" followed by four blanks, the first standing in for the point. Parts longer than
// their width are not cut, and anything after a second point is dropped.
SV::String StringBlowUpNumber(const SV::String& s, int intWidth, int fracWidth)
{
    SV::String r = StringBlowUp(s.GetToken(0, '.'), intWidth, 1);
    r += s.Search('.') != SV::STRING_NOTFOUND ? '.' : ' ';
    r += StringBlowUp(s.GetToken(1, '.'), fracWidth, 0);
    return r;
}

uint16_t CountLeadingChars(const SV::String& s, char c)
{
    uint16_t n = 0;
    while (n < s.Len() && s.GetChar(n) == c)
        ++n;
    return n;
}

uint16_t CountEndingChars(const SV::String& s, char c)
{
    uint16_t n = 0;
    // The length test has to come first: it ends the loop before the index would drop below 0 when
    // the whole text consists of c.
    while (n < s.Len() && s.GetChar(s.Len() - 1 - n) == c)
        ++n;
    return n;
}

namespace {

// The first pass finds the smallest run of c over all tokens, the second removes that many from
// each. Cutting ending '0' from "1.500;2.250" finds runs of 2 and 1, so one is removed and
// "1.50;2.25" results. An empty token has a run of 0 and therefore prevents any cutting.
SV::String CutChars(const SV::String& s, char c, char sep, bool ending)
{
    uint16_t tokens = s.GetTokenCount(sep);
    // The length of the whole text is a safe start for the minimum, since no token can hold a
    // longer run.
    uint16_t n = s.Len();
    for (uint16_t i = 0; i < tokens; ++i) {
        SV::String t = s.GetToken(i, sep);
        n = std::min(n, ending ? CountEndingChars(t, c) : CountLeadingChars(t, c));
    }
    SV::String r;
    for (uint16_t i = 0; i < tokens; ++i) {
        SV::String t = s.GetToken(i, sep);
        if (ending)
            t.Erase(t.Len() - std::min(n, t.Len()), n);
        else
            t.Erase(0, n);
        r += t;
        r += sep;
    }
    // The loop puts a separator after the last token too; it is taken off here.
    r.EraseTrailingChars(sep);
    return r;
}

} // namespace

SV::String CutEndingChars(const SV::String& s, char c, char sep)
{
    return CutChars(s, c, sep, true);
}

SV::String CutLeadingChars(const SV::String& s, char c, char sep)
{
    return CutChars(s, c, sep, false);
}

void Combine(std::vector<SV::String>& out, const std::vector<SV::String>& a,
             const std::vector<SV::String>& b, const SV::String& sep)
{
    size_t n = std::max(a.size(), b.size());
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        SV::String r = i < a.size() ? a[i] : SV::String();
        // The separator is added even where one side has run out: {"x", "y"} and {"1"} with "="
        // give "x=1" and "y=".
        r += sep;
        if (i < b.size()) r += b[i];
        out.push_back(r);
    }
}

SV::String StringEraseDoubleSeparators(const SV::String& s, char sep)
{
    SV::String r;
    uint16_t tokens = s.GetTokenCount(sep);
    for (uint16_t i = 0; i < tokens; ++i) {
        SV::String t = s.GetToken(i, sep);
        if (t.IsEmpty()) continue;
        // A separator is written only between two kept tokens, so leading and trailing ones vanish
        // too: ";a;;b;" becomes "a;b".
        if (!r.IsEmpty()) r += sep;
        r += t;
    }
    return r;
}

XERROR ReadFileLines(const SV::String& path, std::vector<SV::String>& lines)
{
    FILE* f = std::fopen(path.ToUtf8().c_str(), "r");
    if (!f) return XERR_OPEN;
    char buffer[1000];
    // A line longer than the buffer holds continues in the next element, so only an element ending
    // in a line feed completes a line.
    while (std::fgets(buffer, sizeof buffer, f))
        lines.emplace_back(buffer);
    std::fclose(f);
    return XERR_NONE;
}

SV::String DeleteLineEnd(const SV::String& s)
{
    SV::String r(s);
    // Converting first turns a CR LF pair into one character, which the single erase below can
    // then remove. Of several final line feeds, all but one stay.
    r.ConvertLineEnd(SV::LINEEND_LF);
    if (!r.IsEmpty() && r.GetChar(r.Len() - 1) == '\n') r.Erase(r.Len() - 1, 1);
    return r;
}

void DeleteLineEnd(std::vector<SV::String>& lines)
{
    for (SV::String& line : lines)
        line = DeleteLineEnd(line);
}

void EraseLeadingChars(std::vector<SV::String>& lines, char c)
{
    for (SV::String& line : lines)
        line.EraseLeadingChars(c);
}

void EraseTrailingChars(std::vector<SV::String>& lines, char c)
{
    for (SV::String& line : lines)
        line.EraseTrailingChars(c);
}

void SplitToStringList(std::vector<SV::String>& out, const SV::String& s, char sep)
{
    uint16_t tokens = s.GetTokenCount(sep);
    for (uint16_t i = 0; i < tokens; ++i)
        out.push_back(s.GetToken(i, sep));
}

} // namespace StringUtil

char* XAnsiUpper(char* text)
{
    return Win::CharUpperA(text);
}

void XAnsiUpper(SV::String& text)
{
    // Over the whole length, so that a text holding a zero byte keeps its tail.
    std::string copy(text.View());
    Win::CharUpperBuffA(copy.data(), copy.size());
    text = SV::String(std::string_view(copy));
}

int32_t DoubleToLong(double x, int decimals)
{
    double v = std::round(x * std::pow(10.0, decimals));
    // NaN fails both comparisons below and would reach the cast, where converting it is undefined;
    // the two limits keep out-of-range values from the cast for the same reason.
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

double LongToDouble(int32_t n, int decimals)
{
    return n / std::pow(10.0, decimals);
}

// Small values get more decimals: 0.5 has a logarithm of about -0.3, truncated to 0, giving 5,
// while 0.005 has about -2.3, truncated to -2, giving 8. Zero, negative values and values from 10
// up skip the logarithm and get the minimum.
int PrecisionToKomma(double x, int minimum)
{
    if (x > 1e-10 && x < 10) {
        int e = int(std::trunc(std::log10(x)));
        int d = e < 0 ? 6 - e : 5 - e;
        return std::max(d, minimum);
    }
    return minimum;
}

namespace {

struct ShellMessage
{
    intptr_t code;
    const char* text;
    // Adds a second line to the message, ahead of the file name.
    bool cannotStart;
};

// ShellExecute reports success by values above 32, which no entry has, so success shows nothing; a
// failure code not listed here is silent as well.
const ShellMessage kShellMessages[] = {
    {2, "Error, specified file was not found\n", false},
    {3, "Error, specified path was not found\n", false},
    {5, "Error, the operating system denied access to the specified file\n", false},
    {8, "Eror, there was not enough memory to complete the operation.\n", true},
    {11, "Error, the .EXE file is invalid (non-Win32 .EXE or error in .EXE image).\n", true},
    {26, "Error, a sharing violation occurred.\n", true},
    {27, "Error, the filename association is incomplete or invalid.\n", true},
    {28, "Error, the DDE transaction could not be completed because the request timed out.\n",
     true},
    {29, "Error, the DDE transaction failed.\n", true},
    {30,
     "Error, the DDE transaction could not be completed because other DDE transactions were "
     "being processed.\n",
     true},
    {31, "Error, there is no application associated with the given filename extension\n", false},
    {32, "Error, the specified dynamic-link library was not found.\n", true},
};

} // namespace

void LaunchURL(const SV::String& target, bool, SV::Window*)
{
    ShowShellError(Win::ShellExecuteA(nullptr, "open", target.GetStr(), "", "", 9), target);
}

void ShowShellError(intptr_t code, const SV::String& target)
{
    for (const ShellMessage& m : kShellMessages) {
        if (m.code != code) continue;
        SV::String text(m.text);
        if (m.cannotStart) text += "Cannot start application for file\n";
        text += target;
        // Done once all pieces are joined, so that the line feeds of the table texts and of the
        // added line are converted together.
        text.ConvertLineEnd();
        ShowErrorMessage(text.GetStr());
        return;
    }
}

SV::String XGetPath(const SV::String& path)
{
    SV::DirEntry entry(path);
    entry.ChangeName(SV::String("*.") + entry.GetExtension('.'));
    return entry.GetFull();
}

SV::String XSetPath(const SV::String& path, const SV::String& name)
{
    SV::DirEntry entry(path);
    // The extension has to be read before ChangeName replaces the name it belongs to: "a.vdx" with
    // the name "b" gives "b.vdx".
    SV::String extension = entry.GetExtension('.');
    entry.ChangeName(name);
    entry.ChangeExtension(extension, '.');
    return entry.GetFull();
}
