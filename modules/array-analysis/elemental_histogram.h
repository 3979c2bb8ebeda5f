#pragma once
// The elemental histograms ("Filter Elemental Histogram", "Slide Elemental
// Histogram", "Compare Elemental Histogram"; extension and data part 75):
// how the values of the schematic display (data part 72) are distributed
// over the spots of the evaluated array, in 100 classes between the
// statistic's minimum and maximum, each bar in the colour the schematic
// gives its value, with the schematic's colour limits as vertical lines.
// Pressing the pipette over the graph reads out a value and its class
// count; dragging across the graph with the left button selects the spots
// whose values lie in the dragged range, in the evaluation's array and so
// in every view of it.
//
// Decisions kept in this file:
// - Bounds that are not finite (log10 of a minimum at or below 0 with the
//   log operations 3 and 4, whose statistics are already logarithms for
//   products and for ratios with "MaxRatio" at or below 1) give the empty
//   histogram: range 0 to 0, one class, nothing counted.
// - The filter variant treats a statistic without range like the others:
//   a maximum below the minimum (no statistic yet: "Min" 1e100) gives the
//   empty histogram; all values equal (maximum = minimum) give the classes
//   over the value widened by 0.1 on both sides, so that the single bar is
//   drawn.
// - Every variant builds its histogram in InitData when the evaluation has
//   the schematic display, so that an evaluation opened from its file shows
//   its histogram before the schematic announces a change.
// - The compare document hands its channels over in the messages 1001 to
//   1004 as it does to the schematic display (an ArrayChannel pointer as
//   the message value); the histogram copies the channel's array, or an
//   empty one for a null channel.
// - Classes with a count of 0 draw no bar.

#include "array/grid/grid_array.h"
#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitor.h"
#include "array/quantify/elemental_histogram.h"
#include "base/geometry/x_map.h"
#include "framework/data/x_command.h"
#include "graphtable/documents/graph_doc.h"

#include <cstdint>
#include <memory>

class ElementalData;
class GetElementalColor;
class GetElementalValue;
class GridHistogramDocData;
class SelectHistogramMouseCommand;
class XEdit;

class GridHistogramDoc : public GraphDoc
{
public:
    static constexpr short XID = 75;
    static constexpr unsigned short RESOURCE_INDEX = 4;
    static constexpr const char* FILTER_NAME = "Filter Elemental Histogram";
    static constexpr const char* SLIDE_NAME = "Slide Elemental Histogram";
    static constexpr const char* COMPARE_NAME = "Compare Elemental Histogram";
    enum : int
    {
        MSG_SELECTION = 1,
        MSG_CHANGED = 8,
        CMD_COMPARE_MASTER = 1001,
        CMD_COMPARE_CLIENT = 1002,
        CMD_COMPARE_MASTER_QUIET = 1003,
        CMD_COMPARE_CLIENT_QUIET = 1004,
    };

    GridHistogramDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~GridHistogramDoc() override;

    // The evaluation's histogram part, or null.
    static GridHistogramDocData* GetHistogramData(const XData* data);

    // With the part: access 0 sets the export flag and reads the graph
    // settings again; every access builds the histogram from the
    // evaluation's schematic display (part 72), when it has one.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    XDocWin* NewWindow(XData& data) override;
    // 71 the compare document's data and channels, 72 a change of the
    // schematic's values or colours (flags 0x60); always 0.
    XParam ReceiveMessage(short sender, int message, XParam flags, XData* data) override;
    short XId() const override { return XID; }

protected:
    // The new part with its axes ("Count") and the graph settings.
    XDocData* Configure(GridHistogramDocData* part);
};

class FilterHistogramDoc : public GridHistogramDoc
{
public:
    using GridHistogramDoc::GridHistogramDoc;
    XDocData* NewDocData(short xid, XData* data) override;
};

class SlideHistogramDoc : public GridHistogramDoc
{
public:
    using GridHistogramDoc::GridHistogramDoc;
    XDocData* NewDocData(short xid, XData* data) override;
};

class CompareHistogramDoc : public GridHistogramDoc
{
public:
    using GridHistogramDoc::GridHistogramDoc;
    XDocData* NewDocData(short xid, XData* data) override;
};

class GridHistogramDocData : public GraphDocData
{
public:
    static constexpr int32_t CLASSES = 100;
    // The lines beyond the graph's right edge that the view leaves free.
    static constexpr short RIGHT_MARGIN = 10;

    GridHistogramDocData(GridHistogramDoc* document, XData* data);
    ~GridHistogramDocData() override;

    // Selects the spots with a value in [low, high] and deselects the rest.
    virtual void SelectRange(double low, double high) = 0;
    // Rebuilds the histogram from the elemental data (null: only the axes).
    virtual void InitHistogram(const ElementalData* elemental) = 0;

    const ElementalHistogram& GetHistogram() const { return m_histogram; }
    const HistogramInfo& GetHistogramInfo() const { return m_histogram.GetHistogramInfo(); }
    GridArray& GetArray() { return m_array; }
    GridArray& GetCompareArray() { return m_compare; }
    const ElementalData* GetElementalData() const { return m_elemental; }
    const std::shared_ptr<GetElementalColor>& GetColorGetter() const { return m_color; }

    // The read-out of a view column: "%.3lf   %ld counts" with the value
    // and its class count, empty where no class lies.
    SV::String PositionText(short x) const;
    // The class under a data value as the read-out finds it, -1 for none.
    int32_t PositionClass(double v) const;

    // ---- GraphData ----
    const DRectangle& GetLogBound() const override;
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double factor) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;
    // ---- XDocData ----
    bool HasData() const override { return GetHistogramInfo().IsValid(); }
    void* GetData() override { return static_cast<GraphData*>(this); }

    // Edit menu of the window: "Copy Content" with data, 1203 to 1208 off.
    int32_t EditActivate(SV::Menu* menu);

protected:
    // The array of the evaluation (part 70) copied, or emptied without it.
    void CopyEvaluationArray();
    // The histogram emptied: range 0 to 0, one class.
    void InitEmpty();
    // Init over [low, high] (log10 of both with a log operation); false,
    // and the histogram empty, when that range is empty or not finite.
    bool InitRange(double low, double high, bool log);
    // The y axis "Counts" and the map flags of the bars.
    void FinishAxes();
    // The selection told: the array's table takes it over, the other views
    // hear of it.
    void AnnounceSelection(int32_t included);
    // The colour limits and the bars on the map; print pens when given.
    void DrawHistogram(SV::OutputDevice* device, const XMap& map, const SV::Pen* linePen,
                       const SV::Pen* barPen);

    GridArray m_array;
    GridArray m_compare;
    ElementalHistogram m_histogram;
    const ElementalData* m_elemental = nullptr;
    std::shared_ptr<GetElementalColor> m_color;
    mutable DRectangle m_logBound;
};

class FilterHistogramDocData : public GridHistogramDocData
{
public:
    using GridHistogramDocData::GridHistogramDocData;
    void SelectRange(double low, double high) override;
    void InitHistogram(const ElementalData* elemental) override;
};

class SlideHistogramDocData : public GridHistogramDocData
{
public:
    using GridHistogramDocData::GridHistogramDocData;
    void SelectRange(double low, double high) override;
    void InitHistogram(const ElementalData* elemental) override;
};

class CompareHistogramDocData : public GridHistogramDocData
{
public:
    using GridHistogramDocData::GridHistogramDocData;
    void SelectRange(double low, double high) override;
    void InitHistogram(const ElementalData* elemental) override;
};

class GridHistogramDocWindow : public GraphDocWindow
{
public:
    GridHistogramDocWindow(GridHistogramDoc* document, XData& data);
    ~GridHistogramDocWindow() override;

    // The range drag on the left button, the context menu on the right,
    // the arrow over the window.
    void InstallMouse();
    GridHistogramDocData* GetHistogramData() const { return m_histogram; }

    // The range drag as the mouse handlers run it (tests call them too):
    // started at a point of the graph window, moved, ended (the selection)
    // or cancelled (only erased).
    void StartRange(const SV::T_POINT<short>& point);
    void MoveRange(const SV::T_POINT<short>& point);
    void EndRange(const SV::T_POINT<short>& point);
    void CancelRange();
    bool IsDragging() const { return m_drag != nullptr; }

private:
    int32_t RangeDown(XMouse* mouse);
    int32_t RangeDrag(XMouse* mouse);
    int32_t RangeUp(XMouse* mouse);
    int32_t RangeCancel(XMouse* mouse);
    int32_t PointerMove(XMouse* mouse);

    GridHistogramDocData* m_histogram;
    std::unique_ptr<SelectHistogramMouseCommand> m_drag;
};

// The state of one range drag: the window's device, the graph's map, and
// the start and last columns, each marked by an inverted line across the
// view. It is never run through Do.
class SelectHistogramMouseCommand : public XCommand
{
public:
    SelectHistogramMouseCommand(XData& data, SV::OutputDevice* device, const XMap& map,
                                short start);
    ~SelectHistogramMouseCommand() override;
    XCommand* clone() const override { return nullptr; }
    bool DoAction() override { return false; }

    // The line at the last column erased, one at x drawn.
    void MoveTo(short x);
    // Both lines erased, the device's raster operation restored.
    void Finish();
    short GetStart() const { return m_start; }
    short GetLast() const { return m_last; }
    const XMap& GetMap() const { return m_map; }

private:
    void Line(short x) const;

    SV::OutputDevice* m_device;
    XMap m_map;
    short m_start;
    short m_last;
    uint16_t m_rasterOp = 0;
    bool m_finished = false;
};

// The histogram walks: a spot adds its value unless it is excluded or its
// getter gives none (filter: only code 0 counts; slide and compare: codes
// 1 and 2 do not count).
class CalcFilterHistogramInfo : public ConstGridVisitor
{
public:
    CalcFilterHistogramInfo(ElementalHistogram& histogram,
                            std::shared_ptr<GetElementalValue> value, const GridDotFilter& filter);
    int32_t VisitDot(const GridDot& dot) override;

protected:
    ElementalHistogram& m_histogram;
    std::shared_ptr<GetElementalValue> m_value;
    GridDotFilter m_filter;
};

// The spot with its compare spot.
class CalcSlideHistogramInfo : public CalcFilterHistogramInfo
{
public:
    using CalcFilterHistogramInfo::CalcFilterHistogramInfo;
    int32_t VisitDot(const GridDot& dot) override;
};

// The spot with its partner in the compare array; a pair is excluded when
// either spot is.
class CalcCompareHistogramInfo : public OrientedCompanionVisitor
{
public:
    CalcCompareHistogramInfo(ElementalHistogram& histogram,
                             std::shared_ptr<GetElementalValue> value, const GridDotFilter& filter);
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

private:
    ElementalHistogram& m_histogram;
    std::shared_ptr<GetElementalValue> m_value;
    GridDotFilter m_filter;
};

// An excluded spot is deselected; any other is selected exactly when its
// getter gives a value (code 0) with low <= value <= high. The walk counts
// the spots that were not excluded.
class SelectArrayElementalVisitor : public GridVisitor
{
public:
    SelectArrayElementalVisitor(double low, double high, std::shared_ptr<GetElementalValue> value,
                                const GridDotFilter& filter);
    int32_t VisitDot(GridDot& dot) override;

private:
    double m_low;
    double m_high;
    std::shared_ptr<GetElementalValue> m_value;
    GridDotFilter m_filter;
};

// The same over the pairs; only the spot of the first array changes.
class SelectCompareElementalVisitor : public OrientedCompanionVisitor
{
public:
    SelectCompareElementalVisitor(double low, double high,
                                  std::shared_ptr<GetElementalValue> value,
                                  const GridDotFilter& filter);
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

private:
    double m_low;
    double m_high;
    std::shared_ptr<GetElementalValue> m_value;
    GridDotFilter m_filter;
};
