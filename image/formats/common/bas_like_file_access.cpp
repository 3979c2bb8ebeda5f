/*
 * Common ground for formats that keep their data in the manner of BAS files: header texts, format
 * matching, scanner names, number parsing and the conversion of levels to activity. The header
 * texts are stored here and one of them is shown among the file properties. fillLevelTable needs
 * sensitivity, latitude, resolution and sample depth to be set beforehand. The remaining helpers
 * work on their arguments alone, apart from the format matching, which compares with this object's
 * own description.
 */
#include "image/formats/common/bas_like_file_access.h"

#include "image/display/activity_look_up.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double kLn10 = 2.302585092994046;

double Pow10(double x)
{
    // Uses 10^x = e^(x * ln 10).
    return std::exp(x * kLn10);
}

} // namespace

BASLikeFileAccess::~BASLikeFileAccess() = default;

SV::String BASLikeFileAccess::GetHeaderText(uint16_t index) const
{
    // An index out of range reads as an empty text, and SetHeaderText ignores it.
    return index < kHeaderTexts ? m_headerTexts[index] : SV::String();
}

void BASLikeFileAccess::SetHeaderText(uint16_t index, const SV::String& text)
{
    if (index < kHeaderTexts) m_headerTexts[index] = text;
}

void BASLikeFileAccess::clearHeaderTexts()
{
    for (SV::String& s : m_headerTexts)
        s = SV::String();
}

bool BASLikeFileAccess::IsCompatibleFormat(const ImageFormatDescription& description) const
{
    const SV::String& name = description.GetName();
    return name.Equals(GetFormatDescription().GetName()) || name.Equals("MORA/QRLUX Format");
}

bool BASLikeFileAccess::IsConvertableFormat(const ImageFormatDescription& description) const
{
    const SV::String& name = description.GetName();
    if (name.Equals(GetFormatDescription().GetName()) || name.Equals("Fuji INF+IMG") ||
        name.Equals("MORA/QRLUX Format"))
        return true;
    // Beyond the three names above, a format qualifies only if it has no look-up table.
    return !description.HasLUT();
}

// Puts one hyphen between the leading letters and the rest, replacing the separators found there:
// "BAS1800" and "BAS 1800" both give "Fuji BAS-1800". Letters alone get no hyphen.
SV::String BASLikeFileAccess::MakeFujiName(const SV::String& text)
{
    std::string out = "Fuji ";
    const std::string& t = text.StdString();
    size_t i = 0;
    // The cast matters: isalpha is undefined for negative char values.
    while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
        out += t[i++];
    if (i < t.size()) {
        out += '-';
        while (i < t.size() && !std::isalnum(static_cast<unsigned char>(t[i])))
            ++i;
        out.append(t, i, std::string::npos);
    }
    return SV::String(std::string_view(out));
}

// "Fuji BAS-1800" gives "BAS1800", or "BAS-1800" with keepPunctuation. White space is dropped
// either way, also from names without the prefix.
SV::String BASLikeFileAccess::StripFujiName(const SV::String& name, bool keepPunctuation)
{
    std::string t = name.StdString();
    if (t.size() >= 4 && SV::String(std::string_view(t).substr(0, 4)).IEquals("Fuji"))
        t.erase(0, 4);
    std::string out;
    for (char c : t) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (keepPunctuation ? !std::isspace(u) : std::isalnum(u) != 0) out += c;
    }
    return SV::String(std::string_view(out));
}

// Text after the number is ignored, so "12abc" gives 12; null or no number gives 0. Values beyond
// 32 bits are held at the nearest limit.
int32_t BASLikeFileAccess::LeadingInt(const char* text)
{
    if (!text) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

double BASLikeFileAccess::LeadingReal(const char* text)
{
    if (!text) return 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Infinity, NaN and numbers too large for a double count as 0.
    if (end == text || !std::isfinite(v)) return 0;
    return v;
}

bool BASLikeFileAccess::fillLevelTable(SmartActivityLookUp& table, Levels kind) const
{
    const ImageFormatInfo& f = GetFormatInfo();
    const int bits = f.GetBitsPerSample();
    // For other sample depths the table keeps the size it came with.
    if (bits >= 1 && bits <= 16) table.Resize(int32_t(1) << bits);
    const int32_t n = table.GetCount();
    if (n < 1) return false;
    const double g = double(n);
    const double s = m_sensitivity, l = m_latitude;
    if (!(s > 0)) {
        // No sensitivity read: no values to give.
        for (int32_t q = 0; q < n; ++q)
            table.data()[q] = 0;
        return true;
    }
    const double area = f.GetXResolution() * f.GetYResolution();
    double* e = table.data();
    // Level 0 means no activity, whereas the exponential formula would give a small positive
    // value.
    e[0] = 0;
    // Here the square root of the value rises linearly with the level. At the top level r is 1 +
    // h, so the curve ends at the value the exponential formula with factor 10000 gives there.
    if (kind == Levels::SquareRoot) {
        const double a = (10000.0 / s) * area / Pow10(l / 2);
        const double h = Pow10((l / 2) * (1 - 1 / g)) - 1;
        for (int32_t q = 1; q < n; ++q) {
            const double r = 1 + q * h / (g - 1);
            e[q] = a * r * r;
        }
    } else {
        const double factor = (kind == Levels::Psl ? 400000.0 : 10000.0) / s * area;
        // The middle level gives the factor itself. With latitude 4 and 256 levels, level 192 has
        // the exponent 3 - 2 = 1, ten times the factor.
        for (int32_t q = 1; q < n; ++q)
            e[q] = factor * Pow10(l * q / g - l / 2);
    }
    return true;
}

bool BASLikeFileAccess::IsTimeZoneTrusted(const SV::String& program, const SV::String& version)
{
    // Only the last word counts: "Version 3.14" gives 3 and 14.
    auto numbers = [&version](int& major, int& minor) {
        const std::string v = version.StdString();
        const size_t blank = v.rfind(' ');
        const std::string last = blank == std::string::npos ? v : v.substr(blank + 1);
        const SV::String part{std::string_view(last)};
        major = LeadingInt(part.GetToken(0, '.'));
        minor = LeadingInt(part.GetToken(1, '.'));
    };
    int major = 0, minor = 0;
    if (program.IEquals("Vexa")) {
        numbers(major, minor);
        // The minor number is compared as an integer, so 3.2 is below 3.13 and gives false; 3.20
        // to 3.24 are left out as well.
        return major > 3 || (major == 3 && ((minor >= 13 && minor <= 19) || minor >= 25));
    }
    if (program.IEquals("Quillet")) {
        numbers(major, minor);
        return major > 2;
    }
    return !program.IsEmpty() && !version.IsEmpty();
}

short BASLikeFileAccess::RotOpFromRotation(int rotation, bool flipped)
{
    // Rounds degrees to quarter turns: 45 is half a quarter, and the added 360 keeps small
    // negative angles positive. 90 gives 495 / 90 = 5, then 1, and the result 2, or 3 if flipped;
    // -90 gives 6.
    const int64_t quarter = (int64_t(rotation) + 405) / 90;
    int64_t m = quarter % 4;
    // The remainder takes the sign of quarter; this brings it into 0 to 3, so the result stays
    // within 0 to 7.
    if (m < 0) m += 4;
    return short(2 * m + (flipped ? 1 : 0));
}

void BASLikeFileAccess::addFileProperties(PropertyList& list, PROPERTY kind) const
{
    if (kind != PROPERTY_IMAGE && kind != PROPERTY_SUMMARY) return;
    const ImageFileInfo& info = GetFileInfo();
    auto add = [&list](const SV::String& name, const SV::String& value, unsigned short type = 0) {
        list.AddProperty(name, value, type, PropertyList::ADD_APPEND);
    };
    // Both names are required; if either is missing the image is listed as not saved.
    if (!info.GetParameterFileName().IsEmpty() && !info.GetImageFileName().IsEmpty()) {
        add("Parameter file", GetDisplayParameterName(), 7);
        add("Image data file", GetDisplayImageName(), 7);
    } else {
        add("Image file", "not saved");
    }
    if (!m_headerTexts[1].IsEmpty()) add("Original file", m_headerTexts[1]);
    if (kind == PROPERTY_SUMMARY) Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
}
