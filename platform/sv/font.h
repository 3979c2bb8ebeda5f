#pragma once
// SV::Font: a font description as a value. Sizes are in the units of the
// device the font is used on (width 0 means the font's natural width);
// orientations are in tenths of a degree. Every Change... returns the
// previous value. Enumeration values are stored in files as bytes.

#include "platform/sv/color.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {

enum FontFamily : uint8_t
{
    FAMILY_DONTKNOW = 0,
    FAMILY_DECORATIVE = 1,
    FAMILY_MODERN = 2,
    FAMILY_ROMAN = 3,
    FAMILY_SCRIPT = 4,
    FAMILY_SWISS = 5,
    FAMILY_SYSTEM = 6
};

enum FontPitch : uint8_t
{
    PITCH_DONTKNOW = 0,
    PITCH_FIXED = 1,
    PITCH_VARIABLE = 2
};

// Which line of the text the position names.
enum FontAlign : uint8_t
{
    ALIGN_TOP = 0,
    ALIGN_BASELINE = 1,
    ALIGN_BOTTOM = 2
};

enum FontWeight : uint8_t
{
    WEIGHT_DONTKNOW = 0,
    WEIGHT_LIGHT = 1,
    WEIGHT_NORMAL = 2,
    WEIGHT_BOLD = 3
};

enum FontUnderline : uint8_t
{
    UNDERLINE_NONE = 0,
    UNDERLINE_SINGLE = 1,
    UNDERLINE_DOUBLE = 2,
    UNDERLINE_DOTTED = 3
};

enum FontStrikeout : uint8_t
{
    STRIKEOUT_NONE = 0,
    STRIKEOUT_SINGLE = 1,
    STRIKEOUT_DOUBLE = 2
};

class Font
{
public:
    // No name, size 0 x 0, every kind "don't know" or none, black text on a
    // white fill, not transparent, character set 1.
    Font() = default;
    Font(const String& name, const T_SIZE<short>& size) : m_name(name), m_size(size) {}
    Font(FontFamily family, const T_SIZE<short>& size) : m_size(size), m_family(family) {}

    const String& GetName() const { return m_name; }
    const T_SIZE<short>& GetSize() const { return m_size; }
    short GetLineOrientation() const { return m_lineOrientation; }
    short GetCharOrientation() const { return m_charOrientation; }
    FontFamily GetFamily() const { return m_family; }
    FontPitch GetPitch() const { return m_pitch; }
    FontAlign GetAlign() const { return m_align; }
    FontWeight GetWeight() const { return m_weight; }
    FontUnderline GetUnderline() const { return m_underline; }
    FontStrikeout GetStrikeout() const { return m_strikeout; }
    bool IsItalic() const { return m_italic; }
    bool IsTransparent() const { return m_transparent; }
    const Color& GetColor() const { return m_color; }
    const Color& GetFillColor() const { return m_fillColor; }
    CharSet GetCharSet() const { return m_charSet; }

    String ChangeName(const String& name) { return Swap(m_name, name); }
    T_SIZE<short> ChangeSize(const T_SIZE<short>& size) { return Swap(m_size, size); }
    short ChangeLineOrientation(short o) { return Swap(m_lineOrientation, o); }
    short ChangeCharOrientation(short o) { return Swap(m_charOrientation, o); }
    FontFamily ChangeFamily(FontFamily f) { return Swap(m_family, f); }
    FontPitch ChangePitch(FontPitch p) { return Swap(m_pitch, p); }
    FontAlign ChangeAlign(FontAlign a) { return Swap(m_align, a); }
    FontWeight ChangeWeight(FontWeight w) { return Swap(m_weight, w); }
    FontUnderline ChangeUnderline(FontUnderline u) { return Swap(m_underline, u); }
    FontStrikeout ChangeStrikeout(FontStrikeout s) { return Swap(m_strikeout, s); }
    bool ChangeItalic(bool on) { return Swap(m_italic, on); }
    bool ChangeTransparent(bool on) { return Swap(m_transparent, on); }
    Color ChangeColor(const Color& c) { return Swap(m_color, c); }
    Color ChangeFillColor(const Color& c) { return Swap(m_fillColor, c); }
    CharSet ChangeCharSet(CharSet c) { return Swap(m_charSet, c); }

    // Every field equal (names byte for byte).
    friend bool operator==(const Font& a, const Font& b);
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }

private:
    template <class T> static T Swap(T& field, const T& value)
    {
        T old = field;
        field = value;
        return old;
    }

    String m_name;
    T_SIZE<short> m_size;
    short m_lineOrientation = 0;
    short m_charOrientation = 0;
    FontFamily m_family = FAMILY_DONTKNOW;
    FontPitch m_pitch = PITCH_DONTKNOW;
    FontAlign m_align = ALIGN_TOP;
    FontWeight m_weight = WEIGHT_DONTKNOW;
    FontUnderline m_underline = UNDERLINE_NONE;
    FontStrikeout m_strikeout = STRIKEOUT_NONE;
    bool m_italic = false;
    bool m_transparent = false;
    Color m_color = Color(COL_BLACK);
    Color m_fillColor = Color(COL_WHITE);
    CharSet m_charSet = CHARSET_ANSI;
};

} // namespace SV
