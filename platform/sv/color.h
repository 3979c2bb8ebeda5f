#pragma once
// SV::Color: a colour kind and three 16-bit channels. Kinds 0-15 are the
// basic colours, 16-28 the colours of the user interface, COL_RGB (29) a
// colour given by its channels. A channel holds the 8-bit value times 256.
// Kind and channels are kept exactly as given; the colour that a named kind
// stands for is GetRGB's business.

#include <cstdint>
#include <vector>

namespace SV {

enum ColorName : uint16_t
{
    COL_BLACK = 0,
    COL_DARKBLUE = 1,
    COL_DARKGREEN = 2,
    COL_DARKCYAN = 3,
    COL_DARKRED = 4,
    COL_DARKMAGENTA = 5,
    COL_BROWN = 6,
    COL_DARKGRAY = 7,
    COL_GRAY = 8,
    COL_BLUE = 9,
    COL_GREEN = 10,
    COL_CYAN = 11,
    COL_RED = 12,
    COL_MAGENTA = 13,
    COL_YELLOW = 14,
    COL_WHITE = 15,
    COL_MENUBAR = 16,
    COL_MENUBARTEXT = 17,
    COL_POPUPMENU = 18,
    COL_POPUPMENUTEXT = 19,
    COL_WINDOWTEXT = 20,
    COL_DISPLAYBACKGROUND = 21,
    COL_HIGHLIGHT = 22,
    COL_HIGHLIGHTTEXT = 23,
    COL_WINDOWBACKGROUND = 24,
    COL_3DFACE = 25,
    COL_3DLIGHT = 26,
    COL_3DSHADOW = 27,
    COL_3DTEXT = 28,
    COL_RGB = 29
};

// An 8-bit colour.
struct RGB8
{
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const RGB8& a, const RGB8& b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

class Color
{
public:
    // Black (kind 0).
    Color() = default;
    // A named kind; the channels hold the colour it stands for.
    Color(ColorName name);
    // A colour of kind 29 from 16-bit channels.
    Color(uint16_t red, uint16_t green, uint16_t blue)
        : m_kind(COL_RGB), m_red(red), m_green(green), m_blue(blue)
    {
    }
    virtual ~Color();
    Color(const Color&) = default;
    Color& operator=(const Color&) = default;

    // A colour of kind 29 from 8-bit values (channel = value * 256).
    static Color FromRGB8(uint8_t red, uint8_t green, uint8_t blue)
    {
        return Color(uint16_t(red << 8), uint16_t(green << 8), uint16_t(blue << 8));
    }

    uint16_t GetColorName() const { return m_kind; }
    uint16_t GetRed() const { return m_red; }
    uint16_t GetGreen() const { return m_green; }
    uint16_t GetBlue() const { return m_blue; }

    // Each returns the previous value and changes only its own field.
    uint16_t ChangeColorName(uint16_t kind);
    uint16_t ChangeRed(uint16_t red);
    uint16_t ChangeGreen(uint16_t green);
    uint16_t ChangeBlue(uint16_t blue);

    bool IsRGB() const { return m_kind == COL_RGB; }
    // The 8-bit colour shown: the channels' high bytes for kind 29, else the
    // fixed colour of the named kind (kinds above 29 show black).
    RGB8 GetRGB() const;
    // The fixed colour of a named kind.
    static RGB8 GetNamedRGB(uint16_t kind);

    // Same kind, and for kind 29 the same channels.
    friend bool operator==(const Color& a, const Color& b);
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

private:
    uint16_t m_kind = COL_BLACK;
    uint16_t m_red = 0;
    uint16_t m_green = 0;
    uint16_t m_blue = 0;
};

// An indexed list of colours.
class Palette
{
public:
    Palette() = default;
    explicit Palette(uint16_t count) : m_colors(count) {}

    uint16_t GetEntryCount() const { return static_cast<uint16_t>(m_colors.size()); }
    // Black for an index past the end.
    Color GetColor(uint16_t index) const;
    // Returns the previous colour; an index past the end changes nothing.
    Color ChangeColor(uint16_t index, const Color& color);
    // Grows with black entries or shrinks.
    void ChangeEntryCount(uint16_t count) { m_colors.resize(count); }

    friend bool operator==(const Palette& a, const Palette& b) { return a.m_colors == b.m_colors; }
    friend bool operator!=(const Palette& a, const Palette& b) { return !(a == b); }

private:
    std::vector<Color> m_colors;
};

} // namespace SV
