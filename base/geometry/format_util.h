#pragma once
// Text forms of points, rectangles, numbers, fonts, bytes and digests as the
// system shows and stores them.

#include "base/geometry/d_rectangle.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

namespace SV {
class Font;
class International;
} // namespace SV

namespace FormatUtil {

// "%.12g %.12g" of x and y.
SV::String DPointToString(const DPoint& p);
// x and y from tokens 0 and 1 (single blanks separate; missing or empty tokens read 0).
DPoint StringToDPoint(const SV::String& text);
// Left, top, right and bottom as "%.12g", one blank between.
SV::String DRectangleToString(const DRectangle& r);
DRectangle StringToDRectangle(const SV::String& text);

// "%d %d " (trailing blank).
SV::String LPairToString(const SV::T_PAIR<int32_t>& p);
SV::T_POINT<int32_t> StringToLPoint(const SV::String& text);
SV::T_SIZE<int32_t> StringToLSize(const SV::String& text);
// Top, left, bottom, right, each followed by one blank.
SV::String LRectangleToString(const SV::T_RECTANGLE<int32_t>& r);
SV::T_RECTANGLE<int32_t> StringToLRectangle(const SV::String& text);
// The two values separated by one blank, no trailing blank.
SV::String PairToString(const SV::T_PAIR<short>& p);
SV::T_POINT<short> StringToPoint(const SV::String& text);
SV::T_SIZE<short> StringToSize(const SV::String& text);

// National form through the application's settings. With fixedDecimals,
// precision is the number of decimals; otherwise the count of significant digits.
SV::String FloatToString(double v, int precision, bool fixedDecimals);
// "%1.*lf" or "%1.*lg", the first '.' replaced by intl's decimal separator.
SV::String FloatToString(double v, unsigned short precision, bool fixedDecimals,
                         const SV::International& intl);
// Reads one number after turning intl's decimal separator into '.'; 0 and
// *ok false when no number was read.
double StringToFloat(const SV::String& text, const SV::International& intl, bool* ok);
// "%.*lG" with 10 significant digits.
SV::String MakeDoubleString(double v);
// v in a field of width (flags bit 0) or width + decimals + 1, at most 190.
SV::String FormattedValue(int decimals, double v, int width, unsigned short flags);

// Twelve blank-terminated tokens of the configuration files' font text.
SV::String FontToString(const SV::Font& f);
SV::Font StringToFont(const SV::String& text);

// "%02X" of the byte as unsigned.
SV::String ByteToString(char b);
SV::String BytesToString(const char* data, int n);
// Groups of 8 characters, each followed by a blank, every fourth by a line feed
// instead when lineBreaks is set.
SV::String FormatDigest(const SV::String& digest, bool lineBreaks);

} // namespace FormatUtil
