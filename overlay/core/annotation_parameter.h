#pragma once
// Named, typed settings of annotations and overlay matrices: the style of a
// text ("TextAnnotationParameter"), of an arrow ("ArrowAnnotationParameter"),
// of a region outline ("RegionAnnotationParameter"), and the layout of a
// matrix of overlays ("OverlayMatrix"). Each is a parameter collection whose
// data are shared copy-on-write.

#include "base/param/parameter_collection.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

// Text style word: bits 0-3 the alignment; further bits go to text drawing.
enum : int32_t
{
    TEXTSTYLE_LEFT = 0x1,
    TEXTSTYLE_CENTER = 0x2,
    TEXTSTYLE_RIGHT = 0x4,
    TEXTSTYLE_ALIGN_MASK = 0xF,
    TEXTSTYLE_TRANSPARENT = 0x1000,
    TEXTSTYLE_KEEP_ALIGN = 0x20000,
    TEXTSTYLE_MEASURE_ONLY = 0x40000,
};

class TextParameter : public ParameterCollection
{
public:
    // "Font" (Arial, transparent), "FontSize" 10.0, "Angle" 0, "Style" 4097.
    explicit TextParameter(short id = -1);
    TextParameter(const TextParameter&) = default;
    TextParameter(TextParameter&&) noexcept = default;
    TextParameter(const Parameter& other) : ParameterCollection(other) {}
    TextParameter& operator=(const TextParameter&) = default;
    TextParameter& operator=(TextParameter&&) noexcept = default;

    SV::Font GetFont() const;
    void SetFont(const SV::Font& font);
    // Points.
    double GetFontSize() const;
    void SetFontSize(const double& size);
    // Tenths of a degree.
    short GetAngle() const;
    void SetAngle(const short& angle);
    int32_t GetStyle() const;
    void SetStyle(const int32_t& style);
    void AddStyle(int32_t bits) { SetStyle(GetStyle() | bits); }
    void ClearStyle(int32_t bits) { SetStyle(GetStyle() & ~bits); }
    bool HasStyle(int32_t bits) const { return (GetStyle() & bits) == bits; }

    // The font, its height (tenths of a point) as the size, its line
    // orientation as the angle, and the given style.
    void SetFromRegionLabel(const SV::Font& font, int32_t style);

    // Fonts equal, angles and styles equal, sizes within 1e-16.
    bool operator==(const TextParameter& other) const;
    bool operator!=(const TextParameter& other) const { return !(*this == other); }
};

class ArrowParameter : public ParameterCollection
{
public:
    // "Tips" 1, "TipSize" 10, "LineWidthInteger" 1, "LineWidthHundrets" 0, "Color" blue.
    explicit ArrowParameter(short id = -1);
    ArrowParameter(const ArrowParameter&) = default;
    ArrowParameter(ArrowParameter&&) noexcept = default;
    ArrowParameter(const Parameter& other) : ParameterCollection(other) {}
    ArrowParameter& operator=(const ArrowParameter&) = default;
    ArrowParameter& operator=(ArrowParameter&&) noexcept = default;

    short GetTips() const;
    void SetTips(const short& tips);
    void AddTips(short bits) { SetTips(short(GetTips() | bits)); }
    void ClearTips(short bits) { SetTips(short(GetTips() & ~bits)); }
    bool HasTips(short bits) const { return (GetTips() & bits) == bits; }
    short GetTipSize() const;
    void SetTipSize(const short& size);
    short GetLineWidthInteger() const;
    void SetLineWidthInteger(const short& value);
    short GetLineWidthHundrets() const;
    void SetLineWidthHundrets(const short& value);
    // Integer part + hundredths · 0.01.
    double GetLineWidth() const;
    // floor(w + 0.5) and floor((w - integer part) · 100 + 0.5): 2.7 is 3 and -30.
    void SetLineWidth(double width);
    SV::Color GetColor() const;
    void SetColor(const SV::Color& color);
};

class DrawParameter : public ParameterCollection
{
public:
    // "LineWidth" 1, "Color" blue.
    explicit DrawParameter(short id = -1);
    DrawParameter(const DrawParameter&) = default;
    DrawParameter(DrawParameter&&) noexcept = default;
    DrawParameter(const Parameter& other) : ParameterCollection(other) {}
    DrawParameter& operator=(const DrawParameter&) = default;
    DrawParameter& operator=(DrawParameter&&) noexcept = default;

    // The outline width in whole pixels.
    short GetLineWidth() const;
    void SetLineWidth(const short& width);
    SV::Color GetColor() const;
    void SetColor(const SV::Color& color);
};

class OverlayMatrixParameter : public ParameterCollection
{
public:
    enum : short
    {
        NUMBER_BY_ROWS = 0x1,
        NUMBER_BY_COLUMNS = 0x2,
        NUMBER_ALTERNATING = 0x10,
        GROUP_NONE = 0,
        GROUP_BY_ROWS = 1,
        GROUP_BY_COLUMNS = 2,
    };

    OverlayMatrixParameter();
    OverlayMatrixParameter(const OverlayMatrixParameter&) = default;
    OverlayMatrixParameter(OverlayMatrixParameter&&) noexcept = default;
    OverlayMatrixParameter(const Parameter& other) : ParameterCollection(other) {}
    OverlayMatrixParameter& operator=(const OverlayMatrixParameter&) = default;
    OverlayMatrixParameter& operator=(OverlayMatrixParameter&&) noexcept = default;

    short GetRows() const;
    void SetRows(const short& rows);
    short GetColumns() const;
    void SetColumns(const short& columns);
    double GetXDistance() const;
    void SetXDistance(const double& distance);
    double GetYDistance() const;
    void SetYDistance(const double& distance);
    short GetNumbering() const;
    void SetNumbering(const short& numbering);
    short GetGrouping() const;
    void SetGrouping(const short& grouping);
    SV::String GetUnitString() const;
    void SetUnitString(const SV::String& unit);
    short GetUnitDigits() const;
    void SetUnitDigits(const short& digits);
    short GetOptions() const;
    void SetOptions(const short& options);

    void AddNumbering(short bits) { SetNumbering(short(GetNumbering() | bits)); }
    void ClearNumbering(short bits) { SetNumbering(short(GetNumbering() & ~bits)); }
    void AddGrouping(short bits) { SetGrouping(short(GetGrouping() | bits)); }
    void ClearGrouping(short bits) { SetGrouping(short(GetGrouping() & ~bits)); }
    bool HasAllGroupingFlags(short bits) const { return (GetGrouping() & bits) == bits; }
    bool DoNumberByRows() const { return (GetNumbering() & NUMBER_BY_ROWS) != 0; }
    bool DoNumberByColumns() const { return (GetNumbering() & NUMBER_BY_COLUMNS) != 0; }
    bool DoAlternating() const { return (GetNumbering() & NUMBER_ALTERNATING) != 0; }
    bool DoGrouping() const { return GetGrouping() != GROUP_NONE; }
    bool DoGroupByRows() const { return GetGrouping() == GROUP_BY_ROWS; }
    bool DoGroupByColumns() const { return GetGrouping() == GROUP_BY_COLUMNS; }

    // For an image turned by a quarter turn (bit 0x2 of the rotation code):
    // rows and columns, their distances, numbering and grouping exchange.
    void ApplyRotOp(short rotOp);
    // Distances divided by the factor, negated where the sign is negative.
    void ApplyScale(const SV::T_POINT<int32_t>& signs, double factor);
};
