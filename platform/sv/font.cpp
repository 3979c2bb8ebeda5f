/*
 * Compares two font descriptions field by field; operator!= in the header is built on this result.
 */
#include "platform/sv/font.h"

namespace SV {

bool operator==(const Font& a, const Font& b)
{
    // A field added to Font must be added here too, or fonts that differ only in it compare equal.
    return a.m_name == b.m_name && a.m_size == b.m_size &&
           a.m_lineOrientation == b.m_lineOrientation &&
           a.m_charOrientation == b.m_charOrientation && a.m_family == b.m_family &&
           a.m_pitch == b.m_pitch && a.m_align == b.m_align && a.m_weight == b.m_weight &&
           a.m_underline == b.m_underline && a.m_strikeout == b.m_strikeout &&
           a.m_italic == b.m_italic && a.m_transparent == b.m_transparent &&
           a.m_color == b.m_color && a.m_fillColor == b.m_fillColor && a.m_charSet == b.m_charSet;
}

} // namespace SV
