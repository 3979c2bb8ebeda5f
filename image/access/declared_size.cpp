/*
 * Tests the numbers in an image header for plausibility and words the refusal. Check runs the
 * file-size test and, only if that passes, the pixel-proportion test. An empty string means
 * accepted; other texts can go to ShowRefusal. Grouped formats the pixel and byte counts in the
 * texts.
 */
#include "image/access/declared_size.h"

#include "image/access/image_format_info.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace DeclaredSize {

SV::String Grouped(uint64_t n)
{
    // Appended digit by digit: inserting the commas into the digits made
    // GCC's -O3 -Wrestrict report an overlap that cannot happen.
    const std::string digits = std::to_string(n);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: 2147483647 gets
        // one before i = 1, 4 and 7. Without i > 0, 123 would become ,123.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return SV::String(grouped.c_str());
}

namespace {

SV::String Declares(const ImageFormatInfo& f)
{
    // "\xD7" is the multiplication sign of the 8-bit texts.
    return "The file declares " + Grouped(uint64_t(std::max<int64_t>(f.GetWidth(), 0))) + " \xD7 " +
           Grouped(uint64_t(std::max<int64_t>(f.GetHeight(), 0))) + " pixels";
}

} // namespace

SV::String CheckFileSize(const ImageFormatInfo& f, uint64_t fileBytes, uint64_t maxRatio)
{
    // Tested before the casts below, which would turn a negative size into a huge one.
    if (f.GetWidth() <= 0 || f.GetHeight() <= 0 || f.GetBitsPerPixel() <= 0)
        return Declares(f) + ".";
    // 31 + 31 + 3 bits at most: no overflow.
    const uint64_t pixels =
        uint64_t(f.GetWidth()) * uint64_t(f.GetHeight()) * uint64_t(f.GetBitsPerPixel());
    // pixels counts bits, so this rounds up to whole bytes.
    const uint64_t bytes = (pixels + 7) / 8;
    const uint64_t ratio = maxRatio < 1 ? 1 : maxRatio;
    // Rounds up without adding ratio - 1, which could overflow for a large maxRatio: 1001 bytes at
    // ratio 100 need a file of at least 11.
    if (fileBytes >= bytes / ratio + (bytes % ratio != 0)) return SV::String();
    return Declares(f) + " but holds " + Grouped(fileBytes) + " bytes.";
}

SV::String CheckPixelProportion(const ImageFormatInfo& f)
{
    const double x = f.GetXResolution(), y = f.GetYResolution();
    // Unknown (0) sizes are shown square; so are sizes that are no numbers,
    // which GetPixelProportion takes for square.
    if (!(x > 0) || !(y > 0)) return SV::String();
    const double p = f.GetPixelProportion();
    // A NaN fails both comparisons and falls through to the refusal.
    if (p <= kMaxPixelProportion && p >= 1 / kMaxPixelProportion) return SV::String();
    char text[200];
    const bool wide = p > 1;
    const double times = wide ? p : 1 / p;
    // p = 0 makes times infinite, and the text then gives the two sizes instead.
    if (std::isfinite(times))
        std::snprintf(text, sizeof text, "The file declares pixels %lg times as %s (at most %lg).",
                      times, wide ? "wide as high" : "high as wide", kMaxPixelProportion);
    else
        std::snprintf(text, sizeof text,
                      "The file declares pixels %lg wide and %lg high (at most %lg times as %s).",
                      x, y, kMaxPixelProportion, wide ? "wide as high" : "high as wide");
    return SV::String(text);
}

SV::String Check(const ImageFormatInfo& f, uint64_t fileBytes, uint64_t maxRatio)
{
    const SV::String size = CheckFileSize(f, fileBytes, maxRatio);
    return size.IsEmpty() ? CheckPixelProportion(f) : size;
}

void ShowRefusal(const SV::String& title, const SV::String& text)
{
    SV::MessBox box(SV::Application::GetAppWindow(), SV::WB_OK, title, text);
    box.Execute();
}

} // namespace DeclaredSize
