/*
 * Turns an angle into display text and stores its own settings as one text, both driven by the
 * format bits and the precision.
 */
#include "base/geometry/angle_formatter.h"

#include "base/geometry/format_util.h"
#include "base/string_util.h"

SV::String AngleFormatter::GetFormattedValueString(const XAngle& a) const
{
    double x = a.Phase2();
    // In degrees, three quarters of a turn reads 270 with FMT_FULL and -90 without it; exactly PI
    // stays positive.
    if (!(m_format & FMT_FULL) && x > XAngle::PI) x -= XAngle::TWO_PI;
    if (m_format & FMT_DEGREE) x *= 57.29577951308232;
    return FormatUtil::FloatToString(x, m_precision, true);
}

SV::String AngleFormatter::GetUnitString() const
{
    if (!(m_format & FMT_UNIT)) return SV::String('\xB0');
    if (m_format & FMT_RADIAN) return "rad";
    return SV::String();
}

XAngle AngleFormatter::GetAngle(const SV::String&) const
{
    return XAngle();
}

SV::String AngleFormatter::GetParam() const
{
    return Name() + StringUtil::StringPrintf(" %d %d", int(m_precision), int(m_format));
}

void AngleFormatter::SetParam(const SV::String& text)
{
    // A text under another name leaves both settings unchanged.
    if (text.GetToken(0, ' ') != Name()) return;
    const SV::String rest = StringUtil::StringGetRest(text, ' ');
    m_precision = rest.GetToken(0, ' ').ToShort();
    m_format = static_cast<FMT>(static_cast<uint16_t>(rest.GetToken(1, ' ').ToShort()));
}
