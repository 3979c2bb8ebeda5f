/*
 * Resolves a colour kind and its channels to the 8-bit colour to show, and gives bounds-checked
 * access to a list of colours. A named kind is looked up in one fixed table, so its channels play
 * no part in what is shown or compared until the kind becomes COL_RGB. The Change methods swap one
 * field and hand back the old value, so a caller can restore it.
 */
#include "platform/sv/color.h"

namespace SV {

namespace {
// The basic colours, then the user interface's colours of a classic
// light-grey desktop.
constexpr RGB8 kNamed[29] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
    {128, 0, 128},   {128, 128, 0},   {128, 128, 128}, {192, 192, 192}, {0, 0, 255},
    {0, 255, 0},     {0, 255, 255},   {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
    {255, 255, 255}, {192, 192, 192}, // 16 menu bar
    {0, 0, 0},                        // 17 menu bar text
    {192, 192, 192},                  // 18 popup menu
    {0, 0, 0},                        // 19 popup menu text
    {0, 0, 0},                        // 20 window text
    {192, 192, 192},                  // 21 display background
    {0, 0, 128},                      // 22 highlight
    {255, 255, 255},                  // 23 highlight text
    {255, 255, 255},                  // 24 window background
    {192, 192, 192},                  // 25 3D face
    {255, 255, 255},                  // 26 3D light edge
    {128, 128, 128},                  // 27 3D shadow edge
    {0, 0, 0},                        // 28 3D text
};
} // namespace

Color::Color(ColorName name) : m_kind(name)
{
    // COL_RGB has no table entry, so its channels stay 0.
    if (name != COL_RGB) {
        RGB8 c = GetNamedRGB(name);
        m_red = uint16_t(c.red << 8);
        m_green = uint16_t(c.green << 8);
        m_blue = uint16_t(c.blue << 8);
    }
}

Color::~Color() = default;

uint16_t Color::ChangeColorName(uint16_t kind)
{
    // The channels are left alone: a COL_RED colour switched to COL_RGB still has red 255 << 8 =
    // 65280 and goes on showing red.
    uint16_t old = m_kind;
    m_kind = kind;
    return old;
}

uint16_t Color::ChangeRed(uint16_t red)
{
    uint16_t old = m_red;
    m_red = red;
    return old;
}

uint16_t Color::ChangeGreen(uint16_t green)
{
    uint16_t old = m_green;
    m_green = green;
    return old;
}

uint16_t Color::ChangeBlue(uint16_t blue)
{
    uint16_t old = m_blue;
    m_blue = blue;
    return old;
}

RGB8 Color::GetNamedRGB(uint16_t kind)
{
    return kind < 29 ? kNamed[kind] : RGB8{};
}

RGB8 Color::GetRGB() const
{
    if (m_kind == COL_RGB)
        return RGB8{uint8_t(m_red >> 8), uint8_t(m_green >> 8), uint8_t(m_blue >> 8)};
    return GetNamedRGB(m_kind);
}

bool operator==(const Color& a, const Color& b)
{
    // Kinds are compared before colours, so COL_GRAY and COL_MENUBAR differ although both show
    // 192, 192, 192.
    if (a.m_kind != b.m_kind) return false;
    return a.m_kind != COL_RGB ||
           (a.m_red == b.m_red && a.m_green == b.m_green && a.m_blue == b.m_blue);
}

Color Palette::GetColor(uint16_t index) const
{
    return index < m_colors.size() ? m_colors[index] : Color();
}

Color Palette::ChangeColor(uint16_t index, const Color& color)
{
    // The black returned here looks the same as a replaced black entry, so the result doesn't tell
    // whether the index was valid.
    if (index >= m_colors.size()) return Color();
    Color old = m_colors[index];
    m_colors[index] = color;
    return old;
}

} // namespace SV
