#pragma once
// What the scatter plots of a slide share: two channels of one evaluation
// against each other, a point per spot (or probe) at the value of the x
// channel and the value of the y channel. CorrelationDocData holds the
// axes, the data range, the guide lines of the ratio settings, the point
// markers and the markers of the first selected spot and its replicates;
// CorrelationDocWindow adds a bar with the channel and the kind of value
// plotted (both scatter-plot settings of the schematic display) and the
// rubber band that selects the points inside it.
//
// Decisions kept in this file:
// - The markers of the first selected spot and the rubber band are drawn
//   with the XOR raster operation on the window's backing image: drawing
//   them twice erases them. A marker's pen is the inverse of its colour,
//   so that it shows that colour over the white plot.
// - The guide lines of the log-normalized scale are log2 lines: y = x +
//   log2 M for a ratio M, log2 of a value below 1e-10 taken as -1e100.
// - On the linear scale the middle ratio line of the "Method" 1 colouring
//   is y = x times the mapping's mean as a ratio (its data mean): the
//   mapping keeps its statistic mean as a logarithm, which as a factor
//   would put the line on the x axis.
// - A log axis with no positive value (the statistic's smallest positive
//   value is missing) starts at 1e-10, as it does for the value 0.
// - Values beyond the plotted range are pinned beyond the plot area before
//   they become 16-bit view coordinates, so that no line wraps around.

#include "array/display/elemental_color.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_filter.h"
#include "array/grid/ratio_cut_off.h"
#include "base/geometry/statistic_info.h"
#include "graphtable/documents/graph_doc.h"
#include "platform/sv/color.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ElementalData;
class ElementalDocData;
class GridData;
class GridDot;
class XMap;

namespace SV {
class FixedText;
class ListBox;
} // namespace SV

// The markers of the grid's first selected spot and of the other spots of
// its probe: two lines each, from the left edge of the plot to the point
// and from the point down to the bottom edge.
class SelectedDotMarkers
{
public:
    struct Marker
    {
        short x0 = 0;
        short x = 0;
        short y = 0;
        short y0 = 0;
        SV::Color color;
    };

    void Set(std::shared_ptr<GetElementalValue> xGetter, std::shared_ptr<GetElementalValue> yGetter,
             std::shared_ptr<GetElementalColor> colorGetter);
    void SetExclusion(const GridDotFilter& filter) { m_exclusion = filter; }
    const GridDotFilter& GetExclusion() const { return m_exclusion; }

    // The first selected spot and, when its probe has two spots or more,
    // every spot of the probe; lines that two markers share are given to
    // one of them only.
    void Rebuild(const XMap& map, const GridData* grid);
    // The first selected spot alone.
    void RebuildSingle(const XMap& map, const GridData* grid);
    void Clear() { m_markers.clear(); }
    // In the XOR raster operation: a second drawing erases the first.
    void Draw(SV::OutputDevice* device) const;

    const std::vector<Marker>& GetMarkers() const { return m_markers; }

private:
    void Add(const XMap& map, const GridDot& dot);

    std::vector<Marker> m_markers;
    GridDotFilter m_exclusion;
    std::shared_ptr<GetElementalValue> m_xGetter;
    std::shared_ptr<GetElementalValue> m_yGetter;
    std::shared_ptr<GetElementalColor> m_colorGetter;
};

class CorrelationDocData : public GraphDocData
{
public:
    // Graph flags: the axis shows log-normalized values (then the graph
    // settings do not make it logarithmic).
    enum : uint16_t
    {
        SCALE_X_LOG_NORMALIZED = FLAG_NO_X_LOG,
        SCALE_Y_LOG_NORMALIZED = FLAG_NO_Y_LOG,
    };
    // States of a point and the colour indexes they are drawn in.
    enum : short
    {
        POINT_PLAIN = 0,
        POINT_ABOVE_CUT_OFF = 1,
        POINT_BAD = 2,
        POINT_SELECTED = 3,
    };
    // Modifier bit of SelectInRect: toggle the points inside, leave the
    // others.
    static constexpr uint16_t SELECT_TOGGLE = 0x2000;
    // Select-mode bit of the grid: a replicate's point inside the band
    // selects the spot.
    static constexpr uint16_t SELECT_MODE_REPLICATES = 0x2;

    // A point as it is plotted: the spot (a probe's first spot), its x and
    // y value and its state.
    using PointSink = std::function<void(const GridDot& dot, double x, double y, short state)>;

    CorrelationDocData(GraphDoc* document, short xid, XData* data);
    ~CorrelationDocData() override;

    // Labels, scale flags and axis mappings from the settings of the
    // elemental data; the cut-offs reset.
    virtual void InitAxes(ElementalData* elemental);
    // The points follow the grid.
    virtual void Arrange() = 0;
    // The points inside a rectangle of view pixels selected (or toggled).
    virtual void SelectInRect(const CoordinateAxes::Rect& rect, uint16_t modifiers) = 0;
    // The guide lines; the kinds draw their points after them.
    virtual void DrawPlot(SV::OutputDevice* device, XMap& map);
    // Every point inside the map's data range, in drawing order.
    virtual void VisitPoints(const XMap& map, const PointSink& sink) const = 0;

    const DRectangle& GetLogBound() const override;
    void DrawInit(SV::OutputDevice* device, CoordinateAxes* axes) override;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double fontScale) override;

    void* GetData() override { return this; }
    void InitData(XData& data, INITDATA_ACCESS access) override;

    // The filled square of a point: top-left at the view point, 2h + 1
    // pixels wide, in the colour of the state.
    void DrawPlotPoint(SV::OutputDevice* device, const Point& point, short state) const;
    // The half size h from the height of "A" on the device.
    void SetMarkerHalfSize(SV::OutputDevice* device);
    short GetMarkerHalfSize() const { return m_halfSize; }
    // 3 selected, 1 both values above their cut-offs, 2 bad quality in
    // either channel, else 0.
    short PointState(const GridDot& dot, const GridDot& yDot) const;
    static uint16_t StateColor(short state);

    ElementalData* GetElementalData() const { return m_elemental; }
    GridData* GetGrid() const { return m_grid; }
    const CorrelationStatisticInfo& GetStatistic() const { return m_statistic; }
    const std::shared_ptr<GetElementalValue>& GetXGetter() const { return m_xGetter; }
    const std::shared_ptr<GetElementalValue>& GetYGetter() const { return m_yGetter; }
    const RatioCutOff& GetXCutOff() const { return m_xCutOff; }
    const RatioCutOff& GetYCutOff() const { return m_yCutOff; }
    const SelectedDotMarkers& GetMarkers() const { return m_markers; }

    // The first spot's x value and the second spot's y value; false unless
    // both getters answer a value.
    bool Values(const GridDot& dot, const GridDot& yDot, double& x, double& y) const;
    // Both values as they are plotted: 0 where a getter writes nothing.
    void PlotValues(const GridDot& dot, const GridDot& yDot, double& x, double& y) const;
    // The evaluation's elemental display, or null.
    ElementalData* FindElementalData() const;
    GridData* FindGrid() const;

protected:
    // The markers given the getters and rebuilt from the grid (after the
    // points are drawn on screen).
    virtual void RebuildMarkers(const XMap& map) = 0;
    void ResetPlotSettings();
    // The guide lines of the ratio settings (see the file's decisions).
    void DrawGuideLines(SV::OutputDevice* device, const XMap& map) const;
    // The selection changed: the array and every extension told, the
    // markers rebuilt and drawn on the graph window.
    void AnnounceSelection(short sender);

    ElementalData* m_elemental = nullptr;
    GridData* m_grid = nullptr;
    CorrelationStatisticInfo m_statistic;
    RatioCutOff m_xCutOff;
    RatioCutOff m_yCutOff;
    std::shared_ptr<GetElementalValue> m_xGetter;
    std::shared_ptr<GetElementalValue> m_yGetter;
    std::shared_ptr<GetElementalQuality> m_xQuality;
    std::shared_ptr<GetElementalQuality> m_yQuality;
    SelectedDotMarkers m_markers;
    short m_halfSize = 1;

private:
    mutable DRectangle m_logBoundOwn;
};

class CorrelationDocWindow : public GraphDocWindow
{
public:
    // The bar over the plot: the y channel and the kind of value.
    class PlotControlBar : public SV::Window
    {
    public:
        static constexpr unsigned short RID = 256;
        PlotControlBar(SV::Window* parent, XDocument* document);
        ~PlotControlBar() override;

        SV::ListBox& GetChannelList() const { return *m_channels; }
        SV::ListBox& GetDataList() const { return *m_data; }

    private:
        std::unique_ptr<SV::FixedText> m_channelText;
        std::unique_ptr<SV::ListBox> m_channels;
        std::unique_ptr<SV::FixedText> m_dataText;
        std::unique_ptr<SV::ListBox> m_data;
    };

    CorrelationDocWindow(GraphDoc* document, XData& data);
    ~CorrelationDocWindow() override;

    void Resize() override;
    void InvalidateDocWin() override;

    PlotControlBar* GetControlBar() const { return m_bar.get(); }
    // The bar filled anew: channel names, kinds of value, the settings.
    void FillControlBar();

    // The rubber band of the second mouse layer.
    int32_t BandDown(XMouse* mouse);
    int32_t BandMove(XMouse* mouse);
    int32_t BandUp(XMouse* mouse);
    int32_t BandCancel(XMouse* mouse);
    int32_t StandardPointer(XMouse* mouse);

    int32_t ChannelSelectHdl(SV::ListBox* list);
    int32_t DataSelectHdl(SV::ListBox* list);

protected:
    CorrelationDocData* GetCorrelationData() const;

private:
    void DrawBand() const;
    void EndBand(XMouse* mouse);
    void ChangeScatterSetting(int item, short value);

    std::unique_ptr<PlotControlBar> m_bar;
    bool m_banding = false;
    SV::T_POINT<short> m_bandStart;
    SV::T_POINT<short> m_bandEnd;
    CoordinateAxes::Rect m_bandLimit;
};
