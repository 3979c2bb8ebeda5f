#pragma once
// The fixed table of length and angle units with their factors per
// millimetre, and the pixel size of an image in millimetres (XLength, stored
// as ResUnit), through which every measurement in pixels is shown in the
// user's unit.

#include "base/persist/load_data.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class DPoint;
class DSize;
class XLength;

namespace SV {
class NumericField;
}

// Unit types.
enum : short
{
    XUNIT_NONE = 0,
    XUNIT_PIXEL = 1,
    XUNIT_INCH = 2,
    XUNIT_MM = 3,
    XUNIT_CM = 4,
    XUNIT_UM = 5,
    XUNIT_NM = 6,
    XUNIT_ANGSTROM = 7,
    XUNIT_DEGREE = 8,
    XUNIT_RADIAN = 9,
    XUNIT_M = 10,
    XUNIT_COUNT = 11
};

// The marker of an impossible conversion.
constexpr double XUNIT_IMPOSSIBLE = 1e100;

class XUnit
{
public:
    static SV::String GetUnitString(short type, bool squared = false);
    // The type whose name equals the text (with regard to case, "[...]"
    // removed); 0 when none does.
    static short GetUnitType(const SV::String& text);
    static bool IsDistanceUnit(short type);

    static double GetFactor(short type);
    // factor * pixel size; 1.0 for pixels or a zero product.
    static double GetFactor(short type, double pixelSize);

    // Types 0 and 1 leave values unchanged. A conversion that would divide by
    // a zero factor gives XUNIT_IMPOSSIBLE.
    static double ToUnit(short type, double millimetres);
    static double ToMillimeter(short type, double value);
    static double ToUnit(short type, double pixels, double pixelSize);
    static double ToPixel(short type, double value, double pixelSize);
    static double Resolution(short type, double pixelSize);
    static double FromUnitToUnit(short from, short to, double value, double pixelSize);
    static double FromUnitToUnit(short from, short to, const char* value, double pixelSize);

    static double Distance(short type, const DPoint& d, double pixelWidth, double pixelHeight);
    static int GetDecimalDigits(short type);
    // Decimals needed to show one pixel of the given size in the unit.
    static int GetDecimalDigits(short type, double pixelSize);
    // The decimals a table shows lengths with, f units a pixel: enough that
    // one pixel's length shows (0 for pixels or no factor, at most 9).
    static int PixelDecimals(double f);
    static SV::String GetValueAsFormattedString(short type, double value, int width,
                                                unsigned short flags);
};

class XLength
{
public:
    XLength(short type = XUNIT_PIXEL, double width = 1.0, double height = 1.0)
        : m_type(type), m_width(width), m_height(height)
    {
    }
    XLength(const XLength&) = default;
    XLength& operator=(const XLength&) = default;

    void SetUnit(short type, double width, double height)
    {
        m_type = type;
        m_width = width;
        m_height = height;
    }
    void SetResolution(double width, double height)
    {
        m_width = width;
        m_height = height;
    }
    void SetPixelSize(const DSize& size);
    void SetXRes(double width) { m_width = width; }
    DSize GetPixelSize() const;
    short GetUnit() const { return m_type; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }

    double XToUnit(double pixels) const;
    double YToUnit(double pixels) const;
    double XToPixel(double value) const;
    double YToPixel(double value) const;
    double GetXFactor() const;
    double GetYFactor() const;
    double PtToUnit(const DPoint& p) const;
    int GetDecimalDigits() const;
    SV::String GetUnitString(bool squared = false) const;

    bool operator==(const XLength& o) const
    {
        return m_type == o.m_type && m_width == o.m_width && m_height == o.m_height;
    }
    bool operator!=(const XLength& o) const { return !(*this == o); }

protected:
    short m_type;
    double m_width;
    double m_height;
};

class ResUnit : public XLoadData, public XLength
{
public:
    ResUnit(short type = XUNIT_PIXEL, double width = 0.0, double height = 0.0)
        : XLength(type, width, height)
    {
    }
    ResUnit(const XLength& length) : XLength(length) {}
    ResUnit(const ResUnit&) = default;
    ResUnit& operator=(const ResUnit&) = default;
    ~ResUnit() override;

    // Tag 1 the unit type, 2 the pixel width, 3 the pixel height.
    void Registrate(XLoadList* list, short mode, void* user) override;
    double GetAreaFactor() const;
};

// A numeric field showing a pixel length in the unit of an XLength: the value
// is set only when it differs, so the field's modified state is kept.
void SetPixelValue(SV::NumericField& field, double pixels, const XLength& length);
double GetPixelValue(const SV::NumericField& field, const XLength& length);
