#pragma once
// The two scatter plots of a slide: the spot plot ("Slide Result
// Comparison", XId 73), one point per spot at its normalized (or
// log-normalized) value in the x and the y channel, and the probe plot
// ("Slide Probe Comparison", XId 79), one point per probe at the probe
// means. A rubber band selects spots or probes in the array, and both show
// the markers of the array's first selected spot.
//
// Decisions kept in this file:
// - A spot without a compare spot is not plotted (on a slide every spot is
//   its own compare spot), so that the plotted and the paired lists stay
//   of one length.
// - A rubber band is one pass over the plotted points; a replicate's point
//   is tested only for spots of probes with more than one spot, so the
//   pass stays linear in the spots for a fixed number of replicates.

#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitor.h"
#include "modules/array-analysis/scatter_plot_doc.h"

#include <memory>
#include <vector>

class ArrayFeatureList;
class XEdit;

namespace SV {
class Menu;
} // namespace SV

// Sorts the spots of a grid into the plotted ones with their paired spots
// and the excluded ones.
class ArrangeDotCorrelationVisitor : public GridVisitor
{
public:
    ArrangeDotCorrelationVisitor(const GridDotFilter& filter, std::vector<GridDot*>& plotted,
                                 std::vector<GridDot*>& paired, std::vector<GridDot*>& excluded)
        : m_filter(filter), m_plotted(plotted), m_paired(paired), m_excluded(excluded)
    {
    }
    int32_t VisitDot(GridDot& dot) override;

private:
    GridDotFilter m_filter;
    std::vector<GridDot*>& m_plotted;
    std::vector<GridDot*>& m_paired;
    std::vector<GridDot*>& m_excluded;
};

// The pairs of a spot's x value and its companion's y value, for the spots
// the filter keeps.
class CalcDotCorrelationStatisticVisitor : public OrientedCompanionVisitor
{
public:
    CalcDotCorrelationStatisticVisitor(CorrelationStatisticInfo& statistic,
                                       std::shared_ptr<GetElementalValue> xGetter,
                                       std::shared_ptr<GetElementalValue> yGetter,
                                       const GridDotFilter& filter)
        : m_statistic(statistic), m_xGetter(std::move(xGetter)), m_yGetter(std::move(yGetter)),
          m_filter(filter)
    {
    }
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;

protected:
    CorrelationStatisticInfo& m_statistic;
    std::shared_ptr<GetElementalValue> m_xGetter;
    std::shared_ptr<GetElementalValue> m_yGetter;
    GridDotFilter m_filter;
};

// The same for spots that belong to probes (each probe's means once per
// spot of the probe).
class CalcFeatureCorrelationStatisticVisitor : public CalcDotCorrelationStatisticVisitor
{
public:
    using CalcDotCorrelationStatisticVisitor::CalcDotCorrelationStatisticVisitor;
    int32_t VisitDot(GridDot& dot, GridDot* companion) override;
};

class SlideDotCorrelationDocData : public CorrelationDocData
{
public:
    SlideDotCorrelationDocData(GraphDoc* document, XData* data);
    ~SlideDotCorrelationDocData() override;

    void InitAxes(ElementalData* elemental) override;
    void Arrange() override;
    void SelectInRect(const CoordinateAxes::Rect& rect, uint16_t modifiers) override;
    void DrawPlot(SV::OutputDevice* device, XMap& map) override;
    void VisitPoints(const XMap& map, const PointSink& sink) const override;
    bool HasData() const override;

    // The lists, each ended by a null entry; empty when they could not be
    // made.
    const std::vector<GridDot*>& GetPlottedDots() const { return m_plotted; }
    const std::vector<GridDot*>& GetPairedDots() const { return m_paired; }
    const std::vector<GridDot*>& GetExcludedDots() const { return m_excluded; }

protected:
    void RebuildMarkers(const XMap& map) override;

private:
    std::vector<GridDot*> m_plotted;
    std::vector<GridDot*> m_paired;
    std::vector<GridDot*> m_excluded;
};

class SlideFeatureCorrelationDocData : public CorrelationDocData
{
public:
    SlideFeatureCorrelationDocData(GraphDoc* document, XData* data);
    ~SlideFeatureCorrelationDocData() override;

    void InitAxes(ElementalData* elemental) override;
    void Arrange() override;
    void SelectInRect(const CoordinateAxes::Rect& rect, uint16_t modifiers) override;
    void DrawPlot(SV::OutputDevice* device, XMap& map) override;
    void VisitPoints(const XMap& map, const PointSink& sink) const override;
    bool HasData() const override { return m_features != nullptr; }

    const std::shared_ptr<ArrayFeatureList>& GetFeatureList() const { return m_features; }

protected:
    void RebuildMarkers(const XMap& map) override;

private:
    std::shared_ptr<ArrayFeatureList> m_features;
};

// What both documents do alike; Data is the document's data, Window its
// window.
class SlideCorrelationDoc : public GraphDoc
{
public:
    SlideCorrelationDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                        short xid, unsigned short resourceIndex);
    ~SlideCorrelationDoc() override;

    void InitData(XData& data, INITDATA_ACCESS access) override;
    short XId() const override { return m_xid; }

    // The evaluation's plot data of this document, or null.
    CorrelationDocData* GetCorrelationData(const XData* data) const;

protected:
    // The plot made anew from the settings of the elemental display.
    void Reinit(XData& data, bool axes, bool arrange);

private:
    short m_xid;
};

class SlideDotCorrelationDoc : public SlideCorrelationDoc
{
public:
    static constexpr short XID = 73;
    static constexpr unsigned short RESOURCE_INDEX = 9;
    static constexpr const char* NAME = "Slide Result Comparison";

    SlideDotCorrelationDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~SlideDotCorrelationDoc() override;

    static SlideDotCorrelationDocData* GetPlotData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
};

class SlideFeatureCorrelationDoc : public SlideCorrelationDoc
{
public:
    static constexpr short XID = 79;
    static constexpr unsigned short RESOURCE_INDEX = 10;
    static constexpr const char* NAME = "Slide Probe Comparison";

    SlideFeatureCorrelationDoc(const DynamicLibrary& library, const char* moduleFile,
                               const char* name);
    ~SlideFeatureCorrelationDoc() override;

    static SlideFeatureCorrelationDocData* GetPlotData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    XDocWin* NewWindow(XData& data) override;
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override;
};

// The window of either plot with its edit actions (select and unselect
// every spot, copy the graph).
class SlideCorrelationDocWindow : public CorrelationDocWindow
{
public:
    SlideCorrelationDocWindow(SlideCorrelationDoc* document, XData& data);
    ~SlideCorrelationDocWindow() override;

    CorrelationDocData* GetPlotData() const { return m_plot; }

    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);

private:
    void SelectEveryDot(bool on);

    CorrelationDocData* m_plot;
    short m_xid;
};

class SlideDotCorrelationDocWindow : public SlideCorrelationDocWindow
{
public:
    SlideDotCorrelationDocWindow(SlideDotCorrelationDoc* document, XData& data)
        : SlideCorrelationDocWindow(document, data)
    {
    }
};

class SlideFeatureCorrelationDocWindow : public SlideCorrelationDocWindow
{
public:
    SlideFeatureCorrelationDocWindow(SlideFeatureCorrelationDoc* document, XData& data)
        : SlideCorrelationDocWindow(document, data)
    {
    }
};
