/*
 * Turns points, rectangles, numbers and bytes into text and reads the geometric texts back. The
 * point and rectangle writers print through the Printf helper; their readers split the text at
 * blanks and convert token by token, so a writer and its reader must agree on the order of the
 * fields. The integer readers drop leading blanks first, while the double readers take the text as
 * it stands. FormattedValue, BytesToString and FormatDigest build their output themselves. No
 * state is kept between calls.
 */
#include "base/geometry/format_util.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace FormatUtil {

namespace {

// printf into a text; every form written here is short.
SV::String Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
SV::String Printf(const char* format, ...)
{
    // vsnprintf cuts longer output at 255 characters. The longest use, four "%.12g" numbers of at
    // most 19 characters with three blanks, needs 79.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return SV::String(buffer);
}

double TokenDouble(const SV::String& text, uint16_t i)
{
    return std::atof(text.GetToken(i, ' ').GetStr());
}

SV::String WithoutLeadingBlanks(const SV::String& text)
{
    // Works on a copy. With single blanks as separators, a leading one would make token 0 empty
    // and move each value up by one token.
    SV::String t = text;
    t.EraseLeadingChars(' ');
    return t;
}

} // namespace

SV::String DPointToString(const DPoint& p)
{
    return Printf("%.12g %.12g", p.X(), p.Y());
}

DPoint StringToDPoint(const SV::String& text)
{
    return DPoint(TokenDouble(text, 0), TokenDouble(text, 1));
}

SV::String DRectangleToString(const DRectangle& r)
{
    return Printf("%.12g %.12g %.12g %.12g", r.Left(), r.Top(), r.Right(), r.Bottom());
}

DRectangle StringToDRectangle(const SV::String& text)
{
    return DRectangle(TokenDouble(text, 0), TokenDouble(text, 1), TokenDouble(text, 2),
                      TokenDouble(text, 3));
}

SV::String LPairToString(const SV::T_PAIR<int32_t>& p)
{
    return Printf("%d %d ", p.A(), p.B());
}

SV::T_POINT<int32_t> StringToLPoint(const SV::String& text)
{
    const SV::String t = WithoutLeadingBlanks(text);
    return SV::T_POINT<int32_t>(t.GetToken(0, ' ').ToLong(), t.GetToken(1, ' ').ToLong());
}

SV::T_SIZE<int32_t> StringToLSize(const SV::String& text)
{
    const SV::String t = WithoutLeadingBlanks(text);
    return SV::T_SIZE<int32_t>(t.GetToken(0, ' ').ToLong(), t.GetToken(1, ' ').ToLong());
}

SV::String LRectangleToString(const SV::T_RECTANGLE<int32_t>& r)
{
    return Printf("%d %d %d %d ", r.Top(), r.Left(), r.Bottom(), r.Right());
}

SV::T_RECTANGLE<int32_t> StringToLRectangle(const SV::String& text)
{
    const SV::String t = WithoutLeadingBlanks(text);
    // The text holds top, left, bottom, right, but the constructor takes left, top, right, bottom:
    // "1 2 3 4" gives left 2, top 1, right 4, bottom 3.
    const int32_t top = t.GetToken(0, ' ').ToLong();
    const int32_t left = t.GetToken(1, ' ').ToLong();
    const int32_t bottom = t.GetToken(2, ' ').ToLong();
    const int32_t right = t.GetToken(3, ' ').ToLong();
    return SV::T_RECTANGLE<int32_t>(left, top, right, bottom);
}

SV::String PairToString(const SV::T_PAIR<short>& p)
{
    return Printf("%d %d", int(p.A()), int(p.B()));
}

SV::T_POINT<short> StringToPoint(const SV::String& text)
{
    const SV::String t = WithoutLeadingBlanks(text);
    return SV::T_POINT<short>(t.GetToken(0, ' ').ToShort(), t.GetToken(1, ' ').ToShort());
}

SV::T_SIZE<short> StringToSize(const SV::String& text)
{
    const SV::String t = WithoutLeadingBlanks(text);
    return SV::T_SIZE<short>(t.GetToken(0, ' ').ToShort(), t.GetToken(1, ' ').ToShort());
}

SV::String MakeDoubleString(double v)
{
    // %G switches to an exponent once ten digits do not suffice: 1234567890 stays plain,
    // 12345678901 becomes 1.23456789E+10.
    return Printf("%.*lG", 10, v);
}

SV::String FormattedValue(int decimals, double v, int width, unsigned short flags)
{
    // Without bit 0, width counts only the places before the point: width 5 with 2 decimals gives
    // a field of 8. A negative result reaches printf as the '-' flag and aligns the text left.
    int w = (flags & 1) ? width : width + decimals + 1;
    if (w > 190) w = 190;
    // Decimals beyond what a double carries only pad with zeros; the bound keeps
    // the text within the 16-bit length of SV::String.
    if (decimals > 180) decimals = 180;
    if (decimals < 0) decimals = 0;
    char format[32];
    // The format itself is printed first: w 8 and 2 decimals yield "%8.2lf".
    std::snprintf(format, sizeof format, "%%%d.%dlf", w, decimals);
    // Large enough for the largest double: 309 digits, sign, point and 180 decimals make 491
    // characters.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, v);
    return SV::String(buffer);
}

SV::String ByteToString(char b)
{
    // Without the step through unsigned char, a negative char would be sign-extended and print as
    // eight digits instead of two.
    return Printf("%02X", static_cast<unsigned>(static_cast<unsigned char>(b)));
}

SV::String BytesToString(const char* data, int n)
{
    SV::String s;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // High half first: 0xA7 appends 'A', then '7'.
        s += digits[c >> 4];
        s += digits[c & 0xF];
    }
    return s;
}

SV::String FormatDigest(const SV::String& digest, bool lineBreaks)
{
    SV::String out;
    const uint16_t len = digest.Len();
    int group = 0;
    for (uint16_t i = 0; i < len; i += 8) {
        out += digest.Copy(i, 8);
        ++group;
        // The last group gets its separator too. With lineBreaks, 40 characters give five groups,
        // the fourth ending in a line feed and the fifth in a blank.
        out += (lineBreaks && group % 4 == 0) ? '\n' : ' ';
    }
    return out;
}

} // namespace FormatUtil
