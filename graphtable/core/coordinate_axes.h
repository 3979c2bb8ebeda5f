#pragma once
// The coordinate system of every x/y graph: axis titles and units, linear
// or logarithmic scales, the shown data range rounded to scale steps, the
// zoom state, and one data-to-device map per data set when several data
// sets are shown side by side (multiple, tile and 3D modes). MapInit lays
// everything out for a device before each paint or print; Draw draws axes,
// tics, labels and grid; Check tells which part of the graph a point hits.
// The data curves are drawn by the owner.

#include "base/geometry/d_rectangle.h"
#include "base/geometry/x_map.h"
#include "framework/data/x_tracked.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class XLoadList;

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV

// What a hit test found: a code and the map it lies in.
enum COORD_DRAG : short
{
    COORD_DRAG_NONE = 0,
    COORD_DRAG_LEFT = 1,   // in the tic band of the left y axis
    COORD_DRAG_TOP = 2,    // in the tic band of the top x axis
    COORD_DRAG_RIGHT = 3,  // in the tic band of the right y axis
    COORD_DRAG_BOTTOM = 4, // in the tic band of the bottom x axis
    COORD_DRAG_3D = 5,     // on the 3D perspective point
    COORD_DRAG_INSIDE = 6, // inside a plot area
};

struct CoordDragParam
{
    short code = COORD_DRAG_NONE;
    // A data set, npos, top_index (the bottom map) or bottom_index (the top map).
    short index = -1;

    CoordDragParam() = default;
    CoordDragParam(short c, short i) : code(c), index(i) {}
    bool operator==(const CoordDragParam& o) const { return code == o.code && index == o.index; }
    bool operator!=(const CoordDragParam& o) const { return !(*this == o); }
};

// Trackable: undo commands check that the graph they change still lives.
class CoordinateAxes : public XTrackable
{
public:
    using Rect = SV::T_RECTANGLE<short>;
    using Point = SV::T_POINT<short>;
    using Size = SV::T_SIZE<short>;

    static constexpr int npos = -1;
    // top_index names the bottom map (GetBottom), bottom_index the top map.
    static constexpr int top_index = -2;
    static constexpr int bottom_index = -3;
    static constexpr double COORDAXES_MINDELTA = 1e-12;

    // Axis flags: x in the low 16 bits, y the same bit 16 places higher.
    enum : int32_t
    {
        X_LINEAR = 0x1,
        X_LOG = 0x2,
        X_AXIS_BOTTOM = 0x4,
        X_AXIS_TOP = 0x8,
        X_TICS_BOTTOM = 0x10,
        X_TICS_TOP = 0x20,
        X_ARROW_BOTTOM = 0x40,
        X_ARROW_TOP = 0x80,
        X_LABELS_BOTTOM = 0x100,
        X_LABELS_TOP = 0x200,
        X_OWNER = 0x400,
        X_GRID = 0x800,
        X_GRID_MAJOR = 0x1000,
        X_TITLE = 0x2000,
        X_UNUSED = 0x4000,
        X_FIXED = 0x8000,
        Y_LINEAR = 0x10000,
        Y_LOG = 0x20000,
        Y_AXIS_LEFT = 0x40000,
        Y_AXIS_RIGHT = 0x80000,
        Y_TICS_LEFT = 0x100000,
        Y_TICS_RIGHT = 0x200000,
        Y_ARROW_LEFT = 0x400000,
        Y_ARROW_RIGHT = 0x800000,
        Y_LABELS_LEFT = 0x1000000,
        Y_LABELS_RIGHT = 0x2000000,
        Y_OWNER = 0x4000000,
        Y_GRID = 0x8000000,
        Y_GRID_MAJOR = 0x10000000,
        Y_TITLE = 0x20000000,
        Y_TEXT_SPACE = 0x40000000,
        Y_FIXED = int32_t(0x80000000u),
        DEFAULT_FLAGS = 0x25552555,
    };

    // Map flags of the main map and the data sets' maps.
    enum : int32_t
    {
        MAP_HIDDEN_LINE = 0x10,
        MAP_DRAW_MODE_1 = 0x20,
        MAP_DRAW_MODE_0 = 0x40,
        MAP_DRAW_MODE_2 = 0x80,
        MAP_DRAW_MASK = 0x1F0,
        MAP_TILE_ZOOMED_Y = 0x80000,
    };

    // Coordinate modes.
    enum : short
    {
        MODE_MULTIPLE = 1,
        MODE_TILE = 2,
        MODE_3D = 3,
    };

    // Tags of the binary tagged format.
    enum : int
    {
        TAG_X_LABEL = 1,
        TAG_Y_LABEL = 2,
        TAG_X_UNIT = 3,
        TAG_Y_UNIT = 4,
        TAG_FLAGS = 5,
        TAG_MODE = 6,
        TAG_DEFAULT_X1 = 8,
        TAG_DEFAULT_Y1 = 9,
        TAG_DEFAULT_X2 = 10,
        TAG_DEFAULT_Y2 = 11,
        TAG_MAP_FLAGS = 12,
        TAG_X_FACTOR = 13,
        TAG_Y_FACTOR = 14,
    };

    CoordinateAxes();
    // The owner bits 0x04000400 of the word are cleared.
    explicit CoordinateAxes(long flags);
    CoordinateAxes(const CoordinateAxes& other);
    CoordinateAxes& operator=(const CoordinateAxes& other);
    virtual ~CoordinateAxes();

    // Labels, units, factors, flags, mode, default rectangle and main map.
    void ImportData(const CoordinateAxes& other);

    // Axis texts; each clears that axis's owner bit.
    void SetXAxis(const SV::String& label, const SV::String& unit, short digits, double factor);
    void SetYAxis(const SV::String& label, const SV::String& unit, short digits, double factor);
    virtual void SetXUnit(const SV::String& unit, short digits, double factor);
    virtual void SetYUnit(const SV::String& unit, short digits, double factor);
    // The title as drawn: "label [unit]", or whichever of the two is set.
    SV::String GetXLabel() const;
    SV::String GetYLabel() const;
    const SV::String& GetXName() const { return m_xLabel; }
    const SV::String& GetYName() const { return m_yLabel; }
    const SV::String& GetXUnit() const { return m_xUnit; }
    const SV::String& GetYUnit() const { return m_yUnit; }
    short GetXDigits() const { return m_xDigits; }
    short GetYDigits() const { return m_yDigits; }
    double GetXUnitFactor() const { return m_xFactor; }
    double GetYUnitFactor() const { return m_yFactor; }

    double XUnitToData(double v) const { return v * m_xFactor; }
    double YUnitToData(double v) const { return v * m_yFactor; }
    // Rounding 0 none, 1 down and 2 up to the axis's scale step.
    double XDataToUnit(double v, int rounding) const;
    double YDataToUnit(double v, int rounding) const;

    // Axis flags.
    void AddFlags(long bits) { m_flags |= int32_t(bits); }
    void ClearFlags(long bits) { m_flags &= ~int32_t(bits); }
    void SetFlags(long bits, bool on) { on ? AddFlags(bits) : ClearFlags(bits); }
    void SetAllFlags(long flags) { m_flags = int32_t(flags); }
    int32_t GetAllFlags() const { return m_flags; }
    bool HasAllFlags(long bits) const { return (m_flags & int32_t(bits)) == int32_t(bits); }

    // Flags of the main map.
    void AddMapFlags(long bits) { m_main.AddFlags(int32_t(bits)); }
    void ClearMapFlags(long bits) { m_main.ClearFlags(int32_t(bits)); }
    void SetMapFlags(long mask, long value)
    {
        m_main.SetFlagsInPattern(int32_t(mask), int32_t(value));
    }
    int32_t GetMapFlags() const { return m_main.GetAllFlags(); }
    bool HasMapFlags(long bits) const { return m_main.HasAllFlags(int32_t(bits)); }

    // Unzooms, then stores the mode.
    void SetCoordMode(short mode);
    short GetCoordMode() const { return m_mode; }
    // 0, 1 or 2; other values change nothing.
    void SetDrawMode(short mode);
    short GetDrawMode() const;

    // The 3D perspective point in per mille of the plot area.
    void Set3DPoint(const Point& p);
    Point Get3DPoint() const;
    void Set3DPointRel(const Point& p) { m_3d = p; }
    Point Get3DPointRel() const { return m_3d; }
    void Set3DView(const Size& s) { m_3d = Point(s.Width(), s.Height()); }
    Size Get3DView() const { return Size(m_3d.X(), m_3d.Y()); }

    // Data sets: one map each, its selected flag says whether it is shown.
    void CoordInit(const std::vector<bool>& shown);
    int GetCoordCount() const { return int(m_coords.size()); }
    std::vector<XMap>& GetCoordList() { return m_coords; }
    const std::vector<XMap>& GetCoordList() const { return m_coords; }
    XMap& GetMap(int i) { return m_coords[size_t(i)]; }
    const XMap& GetMap(int i) const { return m_coords[size_t(i)]; }
    const DRectangle& DataRect(int i) const { return m_coords[size_t(i)].DataRect(); }
    const Rect& ViewRect(int i) const { return m_coords[size_t(i)].ViewRect(); }
    int GetSelCount() const;
    const XMap* FirstSelectedItem() const;
    int FirstSelectedIndex() const;
    int SelectAll();
    int UnselectAll();

    XMap& GetMap() { return m_main; }
    const XMap& GetMap() const { return m_main; }
    const DRectangle& DataRect() const { return m_main.DataRect(); }
    // The plot area.
    const Rect& ViewRect() const { return m_main.ViewRect(); }
    const XMap& GetBottom() const { return m_bottom; }
    const XMap& GetTop() const { return m_top; }
    const Rect& GetMargins() const { return m_margins; }

    // A fixed range per axis where its extent is positive (x) or negative
    // (y); equal limits make the axis automatic. Unzooms.
    void SetDefaultRect(double x1, double y1, double x2, double y2);
    const DRectangle& GetDefaultRect() const { return m_default; }
    void SetDataRect(const DRectangle& rect);
    virtual const DRectangle& GetDataBound() const { return m_dataBound; }
    virtual const DRectangle& GetLogBound() const { return m_logBound; }

    // The scale step of a range of unit values.
    static double CalcScaleDelta(double low, double high, double minimum);
    double GetXScaleDelta() const { return m_xScaleDelta; }
    double GetYScaleDelta() const { return m_yScaleDelta; }
    double GetXMinDelta() const { return m_xMinDelta; }
    double GetYMinDelta() const { return m_yMinDelta; }
    short GetCharWidth() const { return m_charWidth; }
    short GetCharHeight() const { return m_charHeight; }

    // Fits the range to scale steps, reserves the margins and lays out the
    // plot areas. An empty view rectangle means the device's output area.
    void MapInit(SV::OutputDevice* device, const DRectangle& data, const Rect& view,
                 double xMinDelta, double yMinDelta);
    // One data set's map in rect.
    void MapInit(int i, const Rect& rect);

    // Zoom with device coordinates (a left of b; a below b).
    void ScaleX(int a, int b, const CoordDragParam& param);
    void ScaleY(int a, int b, const CoordDragParam& param);
    // Zoom with data values.
    void ScaleX(double x1, double x2);
    void ScaleY(double y2, double y1);
    void ScaleX(int i, double x1, double x2);
    void ScaleY(int i, double y2, double y1);
    bool UnscaleX(int i);
    bool UnscaleY(int i);
    void Unscale();
    bool IsZoomed() const;

    // Labels, units, factors, flags, mode, default rectangle and map flags.
    void RegistrateCoordinate(XLoadList* list, short access, void* user);

    // Hit test of a device point.
    CoordDragParam Check(const Point& p, bool withTics) const;
    // The whole coordinate system for the current mode; pens[0] axes and
    // tics, pens[1] the grid.
    void Draw(SV::OutputDevice* device, const SV::Pen* pens);
    // Grid, axes and tics of one map.
    void Draw(SV::OutputDevice* device, const XMap& map, const SV::Pen* pens, bool threeD);
    void DrawAxes(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                  const Point* offset3D);
    void DrawXTics(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen);
    void DrawYTics(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen);
    // A data set's name at its tile or plane (only with several shown).
    void DrawLabel(SV::OutputDevice* device, const XMap& map, const SV::String& text);
    // A vertical marker at data x in every shown map (index < 0) or in one;
    // returns the upper end of the last line drawn, (0, 0) without one.
    Point DrawVerticalLine(SV::OutputDevice* device, int32_t x, int index);
    void DrawVerticalLine(SV::OutputDevice* device, int32_t x, const char* text);

    // Grid positions (device pixels) of a map, as its tics lie.
    int GetXTics(std::vector<short>& out, const XMap& map) const;
    int GetYTics(std::vector<short>& out, const XMap& map) const;

protected:
    CoordDragParam CheckMulti(const Point& p, bool withTics) const;
    CoordDragParam CheckTile(const Point& p, bool withTics) const;
    CoordDragParam Check3D(const Point& p, bool withTics) const;
    short CheckTics(const Point& p, const Rect& upper, const Rect& lower,
                    bool rightFromUpper) const;
    short Check3DPoint(const Point& p) const;
    void DrawGrid(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                  const Point* offset3D);
    void DrawTile(SV::OutputDevice* device, const SV::Pen* pens);
    void Draw3D(SV::OutputDevice* device, const SV::Pen* pens);

private:
    struct Tic
    {
        double value;        // data value
        double label;        // unit value or decade exponent
        int kind;            // 0 major or decade, 5 the half, 1 other minor
        bool log;            // the label is a decade exponent
        long long major = 0; // majors: the count of major steps from 0 (decades: the exponent)
    };
    // Which majors carry labels: every stride-th (by its count from 0) so
    // that neighbouring labels keep apart; 1 when all fit.
    static long long LabelStride(SV::OutputDevice& device, const std::vector<Tic>& tics,
                                 const XMap& map, bool xAxis, int gap);
    // The tics of one axis in the order drawn; with grid only the positions
    // the grid uses.
    void XTicList(const XMap& map, std::vector<Tic>& tics, bool grid) const;
    void YTicList(const XMap& map, std::vector<Tic>& tics, bool grid) const;
    int GetXGap(const XMap& map, int decade) const;
    int GetYGap(const XMap& map, int decade) const;
    int CheckXDelta(const XMap& map, double& step) const;
    int CheckYDelta(const XMap& map, double& step) const;
    static int32_t AxesFlags3D(int i);
    // Scale steps from a map's range, without rounding.
    void InitDelta(const XMap& map);
    int LabelWidth(double low, double high, double step) const;
    void LayoutMultiple();
    void LayoutTile();
    void Layout3D();
    void Beep() const;

    int32_t m_flags;
    SV::String m_xLabel;
    SV::String m_yLabel;
    SV::String m_xUnit;
    SV::String m_yUnit;
    double m_xFactor = 1.0;
    double m_yFactor = 1.0;
    short m_mode = MODE_MULTIPLE;
    Point m_3d = Point(250, 500);
    Rect m_margins = Rect(0, 0, Rect::EMPTY, Rect::EMPTY);
    XMap m_top;
    XMap m_main;
    XMap m_bottom;
    std::vector<XMap> m_coords;
    DRectangle m_default;
    DRectangle m_dataBound = DRectangle(-1e100, 1e100, 1e100, -1e100);
    DRectangle m_logBound = DRectangle(1e-10, 1e100, 1e100, 1e-10);
    short m_charWidth = 0;
    short m_charHeight = 0;
    short m_xDigits = 0;
    short m_yDigits = 0;
    double m_xMinDelta = 0.0;
    double m_yMinDelta = 0.0;
    double m_xScaleDelta = 0.0;
    double m_yScaleDelta = 0.0;
};
