#pragma once
// The "Array Replicates" document (extension and data part 76): how well
// the replicate spots of an evaluated array agree, as a graph with two
// views of the same evaluation. The repetition view (the first) has one
// point per spot: its probe's mean or median against the spot's deviation
// from it; the pair view one point per duplicate pair (a probe of exactly
// two spots), the first spot's value against the second's, with their
// orthogonal regression. The values are those the schematic display (part
// 72) shows: its value kind, operation and channel. The view is switched
// from the graph's context menu as an undoable command; the drawing,
// the rubber-band selection and the markers are replicate_drawing.h's.
//
// Decisions kept in this file:
// - Statistics and markers pair every spot with its compare spot the same
//   way, through its spotting matrix (GridSpottingMatrix::GetCompareDot):
//   none on a filter, the spot itself on a slide, the compare array's spot
//   in a comparison. So the data range fits the drawn points in every
//   variant.
// - A getter answer of 0 (a value) or 3 (a ratio limited by the cut-off
//   rule, a value all the same) counts as a value; 1 and 2 (no value) skip
//   the spot.
// - The probe values are asked once per probe and walk (a cache of the
//   probe getter's answers per probe), not once per spot: the same numbers
//   without the square of the probe size in every statistic and paint.
// - The view mode is neither stored nor kept in the settings: every new
//   document data starts in the repetition view.
// - Select All is enabled while fewer spots are selected than the snapshot
//   has, never while the snapshot's root is marked empty; the selected
//   spots are counted, since the fields' selection counts do not follow a
//   spot selected on its own.
// - Select All and Unselect tell the array's table before they repaint:
//   the table keeps the current spot, and a repaint before it knew would
//   mark the spot current before (after Unselect, a spot not selected).

#include "array/grid/grid_array.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "base/geometry/statistic_info.h"
#include "framework/data/x_command.h"
#include "framework/data/x_tracked.h"
#include "graphtable/documents/graph_doc.h"

#include <cstdint>
#include <memory>

class ElementalData;
class GetElementalQuality;
class GetElementalValue;
class GridData;
class XEdit;
class XMap;

class DuplicateCorrelationDocData;

class DuplicateCorrelationDoc : public GraphDoc
{
public:
    static constexpr short XID = 76;
    static constexpr unsigned short RESOURCE_INDEX = 2;
    static constexpr const char* NAME = "Array Replicates";
    // Entries of the graph's context menu.
    enum : unsigned short
    {
        ID_PAIR_DUPLICATES = 3151,
        ID_REPETITION = 3152,
    };

    DuplicateCorrelationDoc(const DynamicLibrary& library, const char* moduleFile,
                            const char* name);
    ~DuplicateCorrelationDoc() override;

    // The evaluation's replicate data, or null.
    static DuplicateCorrelationDocData* GetReplicateData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    // With the part and an array: the snapshot; access 0 reads the graph
    // settings again.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    // Only for a window of this document; the rubber band stays the
    // window's mouse.
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    XDocWin* NewWindow(XData& data) override;
    // Repaints the evaluation's window; 72's data change (0x60) first
    // takes a new snapshot and recomputes. Always 0.
    XParam ReceiveMessage(short sender, int message, XParam flags, XData* data) override;
    short XId() const override { return XID; }
};

class DuplicateCorrelationDocData : public GraphDocData
{
public:
    enum : short
    {
        VIEW_PAIR_DUPLICATES = 0,
        VIEW_REPETITION = 1,
    };

    DuplicateCorrelationDocData(DuplicateCorrelationDoc* document, XData* data);
    ~DuplicateCorrelationDocData() override;

    short GetViewMode() const { return m_viewMode; }
    // Stores the mode, fixes the axes for it (the repetition view has
    // linear axes only) and recomputes with the evaluation's elemental data.
    void SetViewMode(short mode);
    // The getters from the elemental settings, the statistics over the
    // snapshot and the axis captions; null empties everything.
    void SetElementalData(const ElementalData* elemental);
    // Copies the array into the snapshot (nothing for the snapshot itself).
    void SetArray(const GridArray& array);
    // Rubber-band selection in view coordinates with the modifier bits
    // (0x2000 Ctrl toggles), drawn on the graph's window.
    void SelectInRectangle(const SV::T_RECTANGLE<short>& rect, uint16_t modifier);

    const GridArray& GetSnapshot() const { return m_snapshot; }
    GridArray& GetSnapshot() { return m_snapshot; }
    const SimpleStatisticInfo& GetDeviationStatistic() const { return m_deviation; }
    const SimpleStatisticInfo& GetProbeStatistic() const { return m_probe; }
    const CorrelationStatisticInfo& GetPairStatistic() const { return m_pairs; }
    bool IsRelative() const { return m_relative; }
    // The getters built from the elemental settings (empty without them).
    const std::shared_ptr<GetElementalValue>& GetValueGetter() const { return m_value; }
    const std::shared_ptr<GetElementalValue>& GetBaseGetter() const { return m_base; }
    const std::shared_ptr<GetElementalValue>& GetProbeGetter() const { return m_probeValue; }
    const std::shared_ptr<GetElementalQuality>& GetQualityGetter() const { return m_quality; }
    // The evaluation's array (part 70), null without one.
    GridData* GetEvaluationArray() const;
    QualityParameter::RepetitionParameter GetRepetitionParameter() const;

    // ---- GraphData ----
    const DRectangle& GetLogBound() const override;
    DRectangle GetDataRect(const CoordinateAxes* axes) override;
    void DrawGraph(SV::OutputDevice* device, const Rect& rect) override;
    void PrintGraph(SV::OutputDevice* device, const Rect& rect, GraphPrintData* data,
                    double factor) override;
    SV::String PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                           long code) override;
    // ---- XDocData ----
    bool HasData() const override { return m_probe.Count() > 0; }
    // The graph.
    void* GetData() override { return static_cast<GraphData*>(this); }

    // The view's markers and lines on a map (replicate_drawing.cpp); with
    // highlight the current spot's marks too.
    void DrawView(SV::OutputDevice* device, const XMap& map, bool highlight);
    // The current spot's inverted marks; drawn twice they are gone.
    void DrawHighlight(SV::OutputDevice* device, const XMap& map);

    // The select handler of the context menu.
    int32_t BackMenuSelectHdl(SV::Menu* menu);
    // Edit menu of the window.
    int32_t EditActivate(SV::Menu* menu);
    int32_t EditSelectAll(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);

private:
    // After Select All or Unselect: the array's table told, the graph
    // repainted, the other views told.
    void ShowSelectionChange();
    void UseLinearAxes();
    void CalcStatistics();
    void SetCaptions(const ElementalData& elemental);
    void DrawDuplicates(SV::OutputDevice* device, const XMap& map, bool highlight);
    void DrawRepetition(SV::OutputDevice* device, const XMap& map, bool highlight);
    // The lower bound of a series on a log axis: its smallest positive
    // value, 1e-10 without one.
    static double LogLow(double minAbove);

    short m_viewMode = VIEW_REPETITION;
    GridArray m_snapshot;
    SimpleStatisticInfo m_deviation;
    SimpleStatisticInfo m_probe;
    CorrelationStatisticInfo m_pairs;
    bool m_relative = false;
    std::shared_ptr<GetElementalValue> m_value;
    std::shared_ptr<GetElementalValue> m_base;
    std::shared_ptr<GetElementalValue> m_probeValue;
    std::shared_ptr<GetElementalQuality> m_quality;
    mutable DRectangle m_logBound;
};

class DuplicateCorrelationDocWindow : public GraphDocWindow
{
public:
    DuplicateCorrelationDocWindow(DuplicateCorrelationDoc* document, XData& data);
    ~DuplicateCorrelationDocWindow() override;

    // The rubber band on the left button, the context menu on the right,
    // the arrow over the window.
    void InstallMouse();
    DuplicateCorrelationDocData* GetReplicateData() const { return m_replicates; }

    // The rubber band as the mouse handlers run it (tests call them too):
    // started at a point of the graph window, moved, ended with the
    // modifier bits (the selection) or cancelled (only erased).
    void StartRubber(const SV::T_POINT<short>& point);
    void MoveRubber(const SV::T_POINT<short>& point);
    void EndRubber(const SV::T_POINT<short>& point, uint16_t modifier);
    void CancelRubber();

private:
    int32_t RubberDown(XMouse* mouse);
    int32_t RubberDrag(XMouse* mouse);
    int32_t RubberUp(XMouse* mouse);
    int32_t RubberCancel(XMouse* mouse);
    int32_t PointerMove(XMouse* mouse);
    SV::T_RECTANGLE<short> RubberRect() const;
    void DrawRubber();

    DuplicateCorrelationDocData* m_replicates;
    bool m_rubber = false;
    SV::T_POINT<short> m_press;
    SV::T_POINT<short> m_last;
};

class ChangeDuplicateViewModeCommand : public XCommand
{
public:
    ChangeDuplicateViewModeCommand(XData& data, DuplicateCorrelationDocData* part, short mode);
    ChangeDuplicateViewModeCommand(const ChangeDuplicateViewModeCommand& other) = default;
    ~ChangeDuplicateViewModeCommand() override;

    XCommand* clone() const override { return new ChangeDuplicateViewModeCommand(*this); }
    // False, nothing changed, when the view is already shown.
    bool DoAction() override;
    bool Undo() override;
    bool Redo() override;
    bool IsTargetAlive() const override { return m_part.Get() != nullptr; }

private:
    bool Apply(short mode);

    XWeakRef<DuplicateCorrelationDocData> m_part;
    short m_newMode;
    short m_oldMode = 0;
};

// The statistics of both views over the snapshot: per spot its value a
// and its probe's value b (probe statistic b, deviation statistic a - b or
// (a - b) / b), per duplicate pair the two values.
class CalcDuplicateCorrelation : public ConstGridVisitor
{
public:
    CalcDuplicateCorrelation(CorrelationStatisticInfo& pairs, SimpleStatisticInfo& probe,
                             SimpleStatisticInfo& deviation,
                             std::shared_ptr<GetElementalValue> value,
                             std::shared_ptr<GetElementalValue> probeValue, bool relative);
    int32_t VisitDot(const GridDot& dot) override;

private:
    CorrelationStatisticInfo& m_pairs;
    SimpleStatisticInfo& m_probe;
    SimpleStatisticInfo& m_deviation;
    std::shared_ptr<GetElementalValue> m_value;
    std::shared_ptr<GetElementalValue> m_probeValue;
    bool m_relative;
};
