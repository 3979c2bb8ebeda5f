// The national and font forms of FormatUtil: numbers through the national
#include "base/geometry/rounding.h"
// settings, and the font text of the configuration files.

#include "base/geometry/format_util.h"

#include "base/string_util.h"
#include "platform/sv/application.h"
#include "platform/sv/font.h"
#include "platform/sv/international.h"

#include <cmath>
#include <cstdio>
#include <string>

using GeometryRounding::RoundHalfAway;

namespace FormatUtil {

namespace {

bool FitsInt32(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2147483647.0;
}

// printf into a text of whatever length the conversion needs.
SV::String Format(const char* format, int precision, double v)
{
    // The first call only measures. The buffer gets one character more for the terminating zero,
    // which resize then cuts off again. A conversion error yields an empty text.
    const int n = std::snprintf(nullptr, 0, format, precision, v);
    if (n <= 0) return SV::String();
    std::string buffer(size_t(n) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), format, precision, v);
    buffer.resize(size_t(n));
    return SV::String(std::string_view(buffer));
}

// Takes the text by value and changes that copy. One replacement is enough, as a printed number
// has at most one point; text without a point passes unchanged.
SV::String ReplaceFirstPoint(SV::String text, char sep)
{
    if (sep != '.') {
        const uint16_t at = text.Search('.');
        if (at != SV::STRING_NOTFOUND) text.SetChar(at, sep);
    }
    return text;
}

} // namespace

// Rounds to a whole number at the last wanted digit and lets the national settings format that
// integer. For significant digits, v is first rounded and the number of decimals derived from its
// exponent: 12.345 with precision 3 gives e = 1, s = 0.1, q = 123.45, so v becomes 12.3 with n =
// 1.
SV::String FloatToString(double v, int precision, bool fixedDecimals)
{
    const SV::International& intl = SV::Application::GetAppInternational();
    int n = precision;
    if (!fixedDecimals) {
        // 0 has no logarithm: it is taken with the exponent 0.
        const double e = v == 0.0 ? 0.0 : std::trunc(std::log10(std::fabs(v)));
        const double s = std::pow(10.0, e - precision + 1);
        const double q = v / s;
        // s is the place value of the last kept digit. A quotient too large for 32 bits leaves v
        // as it is.
        if (FitsInt32(q)) v = RoundHalfAway(q) * s;
        n = precision - static_cast<int>(e) - 1;
        // Digits before the point may use up the precision: 1234.5 with precision 3 is rounded to
        // 1230 and has n = -1, so no decimals are shown.
        if (n < 0) n = 0;
    }
    if (n < 0) n = 0;
    if (n > 340) n = 340;
    // From 309 decimals on the power overflows to infinity, so scaled is infinite or NaN and the C
    // form below is taken.
    const double scaled = v * std::pow(10.0, n);
    // GetNum receives the number without its point plus the count of decimals: 12.34 with n = 2 is
    // passed as 1234 and 2.
    if (FitsInt32(scaled)) return intl.GetNum(RoundHalfAway(scaled), static_cast<uint16_t>(n));
    // Beyond 32 bits (or not finite): the C form with the national decimal separator.
    return ReplaceFirstPoint(Format("%.*f", n, v), intl.GetNumDecimalSep());
}

SV::String FloatToString(double v, unsigned short precision, bool fixedDecimals,
                         const SV::International& intl)
{
    // More decimals than a double carries only pad the text; the bound keeps
    // it well inside a 16-bit text length.
    const int p = precision > 340 ? 340 : precision;
    // The width 1 never pads, since a number has at least one character. In the "lg" form C treats
    // a precision of 0 as 1.
    return ReplaceFirstPoint(Format(fixedDecimals ? "%1.*lf" : "%1.*lg", p, v),
                             intl.GetNumDecimalSep());
}

double StringToFloat(const SV::String& text, const SV::International& intl, bool* ok)
{
    // Only the first 99 characters are considered, and the caller's text stays unchanged.
    SV::String t = text.Copy(0, 99);
    const char sep = intl.GetNumDecimalSep();
    if (sep != '.') {
        const uint16_t at = t.Search(sep);
        if (at != SV::STRING_NOTFOUND) t.SetChar(at, '.');
    }
    double v = 0.0;
    // sscanf skips leading white space and stops at the first character that does not fit, so
    // "12abc" reads as 12 with success. Empty text returns EOF and counts as not read.
    const bool read = std::sscanf(t.GetStr(), "%lg", &v) == 1;
    if (ok) *ok = read;
    return read ? v : 0.0;
}

SV::String FontToString(const SV::Font& f)
{
    SV::String name = f.GetName().IsEmpty() ? SV::String("Arial") : f.GetName();
    // The name must stay a single token, or the numbers after it would shift. StringToFont passes
    // it through SpacedString with the same argument 1; change both together.
    name = StringUtil::UnSpacedString(name, 1);
    // Bit 0 is italic and bit 1 transparent, so a font with both writes 3. StringToFont tests the
    // same bits in token 11.
    const int flags = (f.IsItalic() ? 1 : 0) + (f.IsTransparent() ? 2 : 0);
    return name + StringUtil::StringPrintf(" %d %d %d %d %d %d %d %d %d %d %d ",
                                           int(f.GetSize().Width()), int(f.GetSize().Height()),
                                           int(f.GetLineOrientation()), int(f.GetCharOrientation()),
                                           int(f.GetFamily()), int(f.GetPitch()), int(f.GetAlign()),
                                           int(f.GetWeight()), int(f.GetUnderline()),
                                           int(f.GetStrikeout()), flags);
}

SV::Font StringToFont(const SV::String& text)
{
    SV::Font f;
    // Token 0 is the name; tokens 1 to 11 follow the order of the arguments in FontToString, which
    // both functions must share.
    auto tok = [&](uint16_t i) { return text.GetToken(i, ' ').ToShort(); };
    f.ChangeName(StringUtil::SpacedString(text.GetToken(0, ' '), 1));
    f.ChangeSize(SV::T_SIZE<short>(tok(1), tok(2)));
    f.ChangeLineOrientation(tok(3));
    f.ChangeCharOrientation(tok(4));
    f.ChangeFamily(static_cast<SV::FontFamily>(tok(5)));
    f.ChangePitch(static_cast<SV::FontPitch>(tok(6)));
    f.ChangeAlign(static_cast<SV::FontAlign>(tok(7)));
    f.ChangeWeight(static_cast<SV::FontWeight>(tok(8)));
    f.ChangeUnderline(static_cast<SV::FontUnderline>(tok(9)));
    f.ChangeStrikeout(static_cast<SV::FontStrikeout>(tok(10)));
    const short flags = tok(11);
    f.ChangeItalic((flags & 1) != 0);
    f.ChangeTransparent((flags & 2) != 0);
    return f;
}

} // namespace FormatUtil
