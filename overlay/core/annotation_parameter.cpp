/*
 * Gives four parameter collections their default contents and typed accessors over numbered slots.
 * Each constructor builds its data through NewData and fills the slots; after that a getter and
 * its setter meet only through the slot index, so a changed index has to change in the constructor
 * and both accessors. A few methods combine slots: a label font is spread over the text settings,
 * a line width is split into whole and hundredths, and the matrix layout follows a rotation or a
 * scale.
 */
#include "overlay/core/annotation_parameter.h"

#include "base/param/typed_parameter.h"

#include <cmath>
#include <memory>

namespace {

SV::Color Blue()
{
    return SV::Color(0, 0, 65535);
}

SV::Font DefaultTextFont()
{
    SV::Font font;
    font.ChangeName(SV::String("Arial"));
    font.ChangeTransparent(true);
    return font;
}

// n must cover the highest index that the calling constructor sets; each caller passes one more
// than its last index, for example 4 for indices 0 to 3.
std::shared_ptr<ParameterCollection::CollectionData> NewData(const char* name, short id, int n)
{
    return std::make_shared<ParameterCollection::CollectionData>(SV::String(name), id, n);
}

} // namespace

// ------------------------------------------------------------- TextParameter

TextParameter::TextParameter(short id)
    : ParameterCollection(NewData("TextAnnotationParameter", id, 4))
{
    // The number after each name is not the slot index that the accessors use: here the indices
    // run 0 to 3 and these numbers 1, 2, 3, 5.
    setParameterAtIndex(0, FontParameter(SV::String("Font"), 1, DefaultTextFont()));
    setParameterAtIndex(1, DoubleParameter(SV::String("FontSize"), 2, 10.0));
    setParameterAtIndex(2, ShortParameter(SV::String("Angle"), 3, 0));
    // 4097 is 0x1001, that is TEXTSTYLE_TRANSPARENT | TEXTSTYLE_LEFT; GetStyle passes the same
    // number, so change both together.
    setParameterAtIndex(3, LongParameter(SV::String("Style"), 5, 4097));
}

SV::Font TextParameter::GetFont() const
{
    return getFontParameterValue(0, SV::Font());
}

void TextParameter::SetFont(const SV::Font& font)
{
    setFontParameterValue(0, font);
}

double TextParameter::GetFontSize() const
{
    return getDoubleParameterValue(1, 10.0);
}

void TextParameter::SetFontSize(const double& size)
{
    setDoubleParameterValue(1, size);
}

short TextParameter::GetAngle() const
{
    return getShortParameterValue(2, 0);
}

void TextParameter::SetAngle(const short& angle)
{
    setShortParameterValue(2, angle);
}

int32_t TextParameter::GetStyle() const
{
    return getLongParameterValue(3, 4097);
}

void TextParameter::SetStyle(const int32_t& style)
{
    setLongParameterValue(3, style);
}

// The whole font goes into slot 0, and its height and orientation also into slots of their own. A
// later SetFontSize or SetAngle writes only its own slot and leaves the stored font as it was.
void TextParameter::SetFromRegionLabel(const SV::Font& font, int32_t style)
{
    SetFont(font);
    // The divisor 10.0 keeps the fraction: a height of 125 becomes 12.5 points.
    SetFontSize(font.GetSize().Height() / 10.0);
    SetAngle(font.GetLineOrientation());
    SetStyle(style);
}

bool TextParameter::operator==(const TextParameter& other) const
{
    // Doubles near 10 are about 1.8e-15 apart, so at such sizes the 1e-16 limit accepts only
    // identical values; 10.0 and 10.0000001 count as different.
    return GetFont() == other.GetFont() && GetAngle() == other.GetAngle() &&
           GetStyle() == other.GetStyle() && std::fabs(GetFontSize() - other.GetFontSize()) < 1e-16;
}

// ------------------------------------------------------------ ArrowParameter

ArrowParameter::ArrowParameter(short id)
    : ParameterCollection(NewData("ArrowAnnotationParameter", id, 5))
{
    setParameterAtIndex(0, ShortParameter(SV::String("Tips"), 2, 1));
    setParameterAtIndex(1, ShortParameter(SV::String("TipSize"), 1, 10));
    setParameterAtIndex(2, ShortParameter(SV::String("LineWidthInteger"), 3, 1));
    setParameterAtIndex(3, ShortParameter(SV::String("LineWidthHundrets"), 4, 0));
    setParameterAtIndex(4, ColorParameter(SV::String("Color"), 5, Blue()));
}

short ArrowParameter::GetTips() const
{
    return getShortParameterValue(0, 1);
}

void ArrowParameter::SetTips(const short& tips)
{
    setShortParameterValue(0, tips);
}

short ArrowParameter::GetTipSize() const
{
    return getShortParameterValue(1, 10);
}

void ArrowParameter::SetTipSize(const short& size)
{
    setShortParameterValue(1, size);
}

short ArrowParameter::GetLineWidthInteger() const
{
    return getShortParameterValue(2, 1);
}

void ArrowParameter::SetLineWidthInteger(const short& value)
{
    setShortParameterValue(2, value);
}

short ArrowParameter::GetLineWidthHundrets() const
{
    return getShortParameterValue(3, 0);
}

void ArrowParameter::SetLineWidthHundrets(const short& value)
{
    setShortParameterValue(3, value);
}

double ArrowParameter::GetLineWidth() const
{
    return GetLineWidthInteger() + GetLineWidthHundrets() * 0.01;
}

// Rounds to the nearest whole number first and stores the signed rest, so the hundredths stay
// between -50 and 50. A width of 1.25 gives 1 and 25; 0.5 gives 1 and -50, which GetLineWidth adds
// up to 0.5 again. The whole part must fit a short.
void ArrowParameter::SetLineWidth(double width)
{
    const double whole = std::floor(width + 0.5);
    SetLineWidthInteger(short(whole));
    SetLineWidthHundrets(short(std::floor((width - whole) * 100 + 0.5)));
}

SV::Color ArrowParameter::GetColor() const
{
    return getColorParameterValue(4, Blue());
}

void ArrowParameter::SetColor(const SV::Color& color)
{
    setColorParameterValue(4, color);
}

// ------------------------------------------------------------- DrawParameter

DrawParameter::DrawParameter(short id)
    : ParameterCollection(NewData("RegionAnnotationParameter", id, 2))
{
    setParameterAtIndex(0, ShortParameter(SV::String("LineWidth"), 1, 1));
    setParameterAtIndex(1, ColorParameter(SV::String("Color"), 2, Blue()));
}

short DrawParameter::GetLineWidth() const
{
    return getShortParameterValue(0, 1);
}

void DrawParameter::SetLineWidth(const short& width)
{
    setShortParameterValue(0, width);
}

SV::Color DrawParameter::GetColor() const
{
    return getColorParameterValue(1, Blue());
}

void DrawParameter::SetColor(const SV::Color& color)
{
    setColorParameterValue(1, color);
}

// ---------------------------------------------------- OverlayMatrixParameter

OverlayMatrixParameter::OverlayMatrixParameter()
    : ParameterCollection(NewData("OverlayMatrix", -1, 9))
{
    setParameterAtIndex(0, ShortParameter(SV::String("Rows"), 1, 1));
    setParameterAtIndex(1, ShortParameter(SV::String("Columns"), 2, 1));
    setParameterAtIndex(2, DoubleParameter(SV::String("XDistance"), 3, 10.0));
    setParameterAtIndex(3, DoubleParameter(SV::String("YDistance"), 4, 10.0));
    setParameterAtIndex(4, ShortParameter(SV::String("Numbering"), 5, 1));
    setParameterAtIndex(5, ShortParameter(SV::String("Grouping"), 6, 0));
    setParameterAtIndex(6, StringParameter(SV::String("UnitString"), 7, SV::String("pixel")));
    setParameterAtIndex(7, ShortParameter(SV::String("UnitDigits"), 8, 0));
    setParameterAtIndex(8, ShortParameter(SV::String("Options"), 9, 0));
}

short OverlayMatrixParameter::GetRows() const
{
    return getShortParameterValue(0, 1);
}
void OverlayMatrixParameter::SetRows(const short& rows)
{
    setShortParameterValue(0, rows);
}
short OverlayMatrixParameter::GetColumns() const
{
    return getShortParameterValue(1, 1);
}
void OverlayMatrixParameter::SetColumns(const short& columns)
{
    setShortParameterValue(1, columns);
}
double OverlayMatrixParameter::GetXDistance() const
{
    return getDoubleParameterValue(2, 10.0);
}
void OverlayMatrixParameter::SetXDistance(const double& distance)
{
    setDoubleParameterValue(2, distance);
}
double OverlayMatrixParameter::GetYDistance() const
{
    return getDoubleParameterValue(3, 10.0);
}
void OverlayMatrixParameter::SetYDistance(const double& distance)
{
    setDoubleParameterValue(3, distance);
}
short OverlayMatrixParameter::GetNumbering() const
{
    return getShortParameterValue(4, 1);
}
void OverlayMatrixParameter::SetNumbering(const short& numbering)
{
    setShortParameterValue(4, numbering);
}
short OverlayMatrixParameter::GetGrouping() const
{
    return getShortParameterValue(5, 0);
}
void OverlayMatrixParameter::SetGrouping(const short& grouping)
{
    setShortParameterValue(5, grouping);
}
SV::String OverlayMatrixParameter::GetUnitString() const
{
    return getStringParameterValue(6, SV::String());
}
void OverlayMatrixParameter::SetUnitString(const SV::String& unit)
{
    setStringParameterValue(6, unit);
}
short OverlayMatrixParameter::GetUnitDigits() const
{
    return getShortParameterValue(7, 0);
}
void OverlayMatrixParameter::SetUnitDigits(const short& digits)
{
    setShortParameterValue(7, digits);
}
short OverlayMatrixParameter::GetOptions() const
{
    return getShortParameterValue(8, 0);
}
void OverlayMatrixParameter::SetOptions(const short& options)
{
    setShortParameterValue(8, options);
}

// Codes 2, 3, 6 and 7 have bit 0x2 and act, while 0, 1, 4 and 5 return at once. A second call with
// such a code restores the distances, the counts and the numbering.
void OverlayMatrixParameter::ApplyRotOp(short rotOp)
{
    if (!(rotOp & 0x2)) return;
    // Both values are read before either is written; otherwise the second setter would copy back
    // the value just stored.
    const double x = GetXDistance(), y = GetYDistance();
    SetXDistance(y);
    SetYDistance(x);
    const short rows = GetRows(), columns = GetColumns();
    SetRows(columns);
    SetColumns(rows);
    short numbering = GetNumbering();
    // The two direction bits are remembered, cleared and set crosswise, and the other bits pass
    // through: 0x11 (by rows, alternating) becomes 0x12.
    const bool byRows = numbering & NUMBER_BY_ROWS, byColumns = numbering & NUMBER_BY_COLUMNS;
    numbering &= ~(NUMBER_BY_ROWS | NUMBER_BY_COLUMNS);
    if (byRows) numbering |= NUMBER_BY_COLUMNS;
    if (byColumns) numbering |= NUMBER_BY_ROWS;
    SetNumbering(numbering);
    short grouping = GetGrouping();
    // Grouping is compared as a whole value, not bit by bit as numbering is: 1 becomes 2, 2
    // becomes 1, and 0 stays 0.
    const bool wasRows = grouping == GROUP_BY_ROWS, wasColumns = grouping == GROUP_BY_COLUMNS;
    grouping &= ~0x3;
    if (wasRows) grouping |= 0x2;
    if (wasColumns) grouping |= 0x1;
    SetGrouping(grouping);
}

// The factor must not be zero, as it divides both distances. A sign counts only when negative, so
// 0 leaves the direction alone: distances 10 and 10 with signs (1, -1) and factor 2 become 5 and
// -5.
void OverlayMatrixParameter::ApplyScale(const SV::T_POINT<int32_t>& signs, double factor)
{
    double x = GetXDistance() / factor, y = GetYDistance() / factor;
    if (signs.X() < 0) x = -x;
    if (signs.Y() < 0) y = -y;
    SetXDistance(x);
    SetYDistance(y);
}
