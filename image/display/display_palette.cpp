/*
 * Turns a palette type word into a table of 256 colours. BuildPaletteOfType first fills the ramp
 * that the low byte selects, taking the two-part and spectrum ramps from the helpers, then lets
 * the high bits overwrite entries at both ends, and last adds the standard colours when exporting.
 * Later steps build on what earlier ones left in the table, so their order matters.
 * InvertLightness stands apart and works on a single colour.
 */
#include "image/display/display_palette.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t kFull = 65535;

SV::Color X8(int red, int green, int blue)
{
    return SV::Color(uint16_t(red * 256), uint16_t(green * 256), uint16_t(blue * 256));
}

// The spectrum of kind 2 for segment length s (8 s entries).
std::vector<SV::Color> Spectrum(int s)
{
    std::vector<SV::Color> out;
    out.reserve(size_t(8 * s));
    // The six runs take s, 2s, s, s, 2s and s entries, so s = 32 fills 256 and s = 30 fills 240.
    // Dividing by s - 1 or 2s - 1 lets a run reach its end value, and s must be above 1.
    for (int k = 0; k < s; ++k)
        out.push_back(X8(0, 0, 128 * k / (s - 1) + 127));
    for (int k = 0; k < 2 * s; ++k)
        out.emplace_back(uint16_t(0), uint16_t(255 * k / (2 * s - 1) * 256), kFull);
    for (int k = s - 1; k >= 0; --k)
        out.emplace_back(uint16_t(0), kFull, uint16_t(255 * k / (s - 1) * 256));
    for (int k = 0; k < s; ++k)
        out.emplace_back(uint16_t(255 * k / (s - 1) * 256), kFull, uint16_t(0));
    for (int k = 2 * s - 1; k >= 0; --k)
        out.emplace_back(kFull, uint16_t(255 * k / (2 * s - 1) * 256), uint16_t(0));
    for (int k = s - 1; k >= 0; --k)
        out.push_back(X8(128 * k / (s - 1) + 127, 0, 0));
    return out;
}

// Kind 19: blue to red, then red to yellow.
std::vector<SV::Color> BlueRedYellow(int n)
{
    std::vector<SV::Color> out;
    out.reserve(size_t(n));
    const int h = n / 2;
    for (int k = 0; k < h; ++k)
        out.push_back(X8(512 * k / n, 0, 512 * (h - 1 - k) / n));
    // With n = 256 the first half lowers blue from 254 to 0 and raises red to 254; this half holds
    // red at 252 * 256 and raises green to 254.
    for (int k = 0; k < n - h; ++k)
        out.emplace_back(uint16_t(64512), uint16_t(512 * k / n * 256), uint16_t(0));
    return out;
}

} // namespace

SV::Color InvertLightness(const SV::Color& color)
{
    const unsigned r = color.GetRed(), g = color.GetGreen(), b = color.GetBlue();
    const unsigned hi = std::max(r, std::max(g, b));
    const unsigned lo = std::min(r, std::min(g, b));
    // For components up to 65280 the differences between them are kept and a second call restores
    // the colour: grey 4096 becomes 61184, then 4096 again.
    const unsigned shift = 65280u - (hi + lo);
    return SV::Color(uint16_t(r + shift), uint16_t(g + shift), uint16_t(b + shift));
}

SV::Palette BuildPaletteOfType(short type, const SV::Color& overflow, const SV::Color& underflow)
{
    using namespace DisplayPalette;
    const int kind = type & 0xFF;
    const bool exporting = (type & EXPORT) != 0;
    const int n = exporting ? 240 : 256;
    SV::Palette pal(256);
    // Spreads n entries over the 8-bit range: with n = 240 the last one, k = 239, gives 254; with
    // n = 256 the result is k itself.
    auto x = [n](int k) { return 256 * k / n; };
    unsigned flags = uint16_t(type);

    switch (kind) {
    case 0:
    case 1:
        for (int k = 0; k < n; ++k)
            pal.ChangeColor(uint16_t(kind == 1 ? k : n - 1 - k), X8(x(k), x(k), x(k)));
        break;
    case 2:
    case 3: {
        const std::vector<SV::Color> s = Spectrum(exporting ? 30 : 32);
        for (int k = 0; k < n; ++k)
            pal.ChangeColor(uint16_t(kind == 2 ? k : n - 1 - k), s[size_t(k)]);
        flags |= uint16_t(kind == 2 ? FIRST_WHITE : LAST_WHITE);
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
        const int c = (kind - 5) % 3;
        const bool toBlack = kind <= 7;
        for (int k = 0; k < n; ++k) {
            const int v = x(k);
            pal.ChangeColor(uint16_t(toBlack ? n - 1 - k : k),
                            X8(c == 0 ? v : 0, c == 1 ? v : 0, c == 2 ? v : 0));
        }
        break;
    }
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
        const int c = (kind - 11) % 3;
        const bool toWhite = kind <= 13;
        for (int k = 0; k < n; ++k) {
            // k = 0 gives white; with n = 256 the last k leaves 255 of 65535 in the two fading
            // components.
            const uint16_t o = uint16_t(kFull - x(k) * 256);
            pal.ChangeColor(uint16_t(toWhite ? n - 1 - k : k),
                            SV::Color(c == 0 ? kFull : o, c == 1 ? kFull : o, c == 2 ? kFull : o));
        }
        break;
    }
    case 19:
    case 20: {
        const std::vector<SV::Color> s = BlueRedYellow(n);
        for (int k = 0; k < n; ++k)
            pal.ChangeColor(uint16_t(kind == 19 ? k : n - 1 - k), s[size_t(k)]);
        flags |= uint16_t(kind == 19 ? FIRST_WHITE : LAST_WHITE);
        break;
    }
    default:
        return SV::Palette();
    }

    const SV::Color white(SV::COL_WHITE), black(SV::COL_BLACK);
    if (flags & unsigned(FIRST_WHITE | FIRST_BLACK)) {
        const SV::Color& c = (flags & unsigned(FIRST_WHITE)) ? white : black;
        pal.ChangeColor(0, c);
        pal.ChangeColor(1, c);
    }
    if (flags & unsigned(LAST_WHITE | LAST_BLACK)) {
        const SV::Color& c = (flags & unsigned(LAST_WHITE)) ? white : black;
        pal.ChangeColor(uint16_t(n - 2), c);
        pal.ChangeColor(uint16_t(n - 1), c);
    }
    // Runs after the white and black ends, because the last colour moves one entry inwards before
    // the overflow colour replaces it. With the two lines swapped, both entries would show
    // overflow.
    if (flags & unsigned(SHOW_OVER)) {
        pal.ChangeColor(uint16_t(n - 2), pal.GetColor(uint16_t(n - 1)));
        pal.ChangeColor(uint16_t(n - 1), overflow);
    }
    if (flags & unsigned(SHOW_UNDER)) {
        pal.ChangeColor(1, pal.GetColor(0));
        pal.ChangeColor(0, underflow);
    }
    if (exporting)
        for (int k = 0; k < 16; ++k)
            pal.ChangeColor(uint16_t(240 + k), SV::Color(SV::ColorName(k)));
    return pal;
}
