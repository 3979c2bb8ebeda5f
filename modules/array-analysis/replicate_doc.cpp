/*
 * Graphs how replicate spots of an array agree, either as each spot's deviation from its probe's
 * mean or median or as one spot of a pair against the other. The document creates the data part,
 * gives it the grid and turns messages of other views into repaints. The data part keeps a
 * snapshot of the grid, runs a visitor over it and takes the axis ranges from the resulting
 * statistics. The window adds a rubber band for selecting spots, and the view is switched by an
 * undoable command. SetArray must come before SetElementalData, because statistics and captions
 * read the snapshot.
 */
#include "modules/array-analysis/replicate_doc.h"

#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/x_mouse.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/replicate_drawing.h"
#include "platform/sv/menu.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/window.h"

#include <cmath>
#include <new>

namespace {

constexpr int kReplicateMsgSelection = 1;
constexpr int kReplicateMsgChanged = 8;
// Sent to the result table after a selection made in this graph, see ShowSelectionChange.
constexpr int kReplicateCmdSelection = 1001;
// The log-ratio operations and the log normalised kind: their deviations
// are differences, not relative ones.
constexpr short kReplicateLogRatio10 = 260;
constexpr short kReplicateLogRatio2 = 516;
// Compared with the elemental kind, whereas the values around it are compared with the operation.
constexpr short kReplicateLogNormalized = 12;
constexpr short kReplicateRatio = 4;

void BroadcastReplicates(XData* data, int message)
{
    if (XApp* app = XApp::Get())
        (void)app->MsgToAll(DuplicateCorrelationDoc::XID, message, 0, data);
}

} // namespace

// ------------------------------------------------------------- document

DuplicateCorrelationDoc::DuplicateCorrelationDoc(const DynamicLibrary& library,
                                                 const char* moduleFile, const char* name)
    : GraphDoc(library, moduleFile, name, RESOURCE_INDEX)
{
    AddUniqueXID(XID);
}

DuplicateCorrelationDoc::~DuplicateCorrelationDoc() = default;

// Null for null data, for a missing part and for a part of another type, so callers have to test
// it.
DuplicateCorrelationDocData* DuplicateCorrelationDoc::GetReplicateData(const XData* data)
{
    return data ? dynamic_cast<DuplicateCorrelationDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* DuplicateCorrelationDoc::NewDocData(short xid, XData* data)
{
    if (xid != XID) return nullptr;
    // When memory runs out this gives null instead of throwing, hence the test before the settings
    // are read.
    auto* part = new (std::nothrow) DuplicateCorrelationDocData(this, data);
    if (part) ReadConfig(part, -1);
    return part;
}

// Only the snapshot is renewed here. The statistics are computed in SetElementalData and do not
// follow by themselves.
void DuplicateCorrelationDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    DuplicateCorrelationDocData* part = GetReplicateData(&data);
    if (!part) return;
    if (const auto* grid =
            static_cast<const GridData*>(data.GetData(ArrayAnalysis::XID_RESULT_TABLE)))
        part->SetArray(*grid);
    // The graph's own settings (not the print settings).
    if (int(access) == 0) ReadConfig(part, 0);
}

void DuplicateCorrelationDoc::ChangeMouse(unsigned short mode, XDocWin* window)
{
    auto* replicates = dynamic_cast<DuplicateCorrelationDocWindow*>(window);
    if (!replicates || window->XId() != XID) return;
    // The base goes first so that the actions InstallMouse sets are the ones left in place.
    GraphDoc::ChangeMouse(mode, window);
    replicates->InstallMouse();
}

bool DuplicateCorrelationDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    if (id != GraphData::MENU_GRAPH || !menu) return GraphDoc::InitBackMenu(id, menu);
    DuplicateCorrelationDocData* part = GetReplicateData(GetXData());
    if (!part) return true;
    // The base installs the graph's handler: this document's comes after it.
    GraphDoc::InitBackMenu(id, menu);
    menu->ChangeSelectHdl(LINK(part, DuplicateCorrelationDocData, BackMenuSelectHdl));
    // Both marks are set from the current mode each time, so they also follow a mode changed by
    // undo or redo.
    menu->CheckItem(ID_PAIR_DUPLICATES,
                    part->GetViewMode() == DuplicateCorrelationDocData::VIEW_PAIR_DUPLICATES);
    menu->CheckItem(ID_REPETITION,
                    part->GetViewMode() == DuplicateCorrelationDocData::VIEW_REPETITION);
    return true;
}

XDocWin* DuplicateCorrelationDoc::NewWindow(XData& data)
{
    return new DuplicateCorrelationDocWindow(this, data);
}

XParam DuplicateCorrelationDoc::ReceiveMessage(short sender, int message, XParam flags, XData* data)
{
    // Null data gives no part, so the uses of data below are reached only with a real evaluation.
    DuplicateCorrelationDocData* part = GetReplicateData(data);
    if (!part) return 0;
    bool repaint = false;
    switch (sender) {
    case ArrayAnalysis::XID_RESULT_TABLE:
        // A selection message repaints whatever its flags are, a change message only with bit
        // 0x10000 set.
        repaint = message == kReplicateMsgSelection ||
                  (message == kReplicateMsgChanged && (flags & 0x10000));
        break;
    case ArrayAnalysis::XID_ELEMENTAL:
        // Either bit of the mask is enough: flags of 0x20 or 0x40 rebuild, 0x10 does not and
        // causes no repaint either. The snapshot is replaced first because SetElementalData
        // computes from it. Missing elemental data arrives there as null and empties the
        // statistics.
        if (message == kReplicateMsgChanged && (flags & 0x60)) {
            if (const auto* grid =
                    static_cast<const GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE)))
                part->SetArray(*grid);
            part->SetElementalData(
                static_cast<const ElementalData*>(data->GetData(ArrayAnalysis::XID_ELEMENTAL)));
            repaint = true;
        } else {
            repaint = message == kReplicateMsgSelection;
        }
        break;
    case ArrayAnalysis::XID_SLIDE_DOT_SCATTER:
    case 74:
    case ArrayAnalysis::XID_ANALYSIS_TABLE:
    case ArrayAnalysis::XID_PROBE_TABLE:
    case ArrayAnalysis::XID_SLIDE_PROBE_SCATTER:
        repaint = message == kReplicateMsgSelection;
        break;
    default:
        break;
    }
    if (repaint) data->InvalidateWindow(XID);
    return 0;
}

// ------------------------------------------------------------- data

DuplicateCorrelationDocData::DuplicateCorrelationDocData(DuplicateCorrelationDoc* document,
                                                         XData* data)
    : GraphDocData(document, DuplicateCorrelationDoc::XID, data)
{
    // The first view is the repetition view (also for the settings read
    // after this).
    UseLinearAxes();
}

// The repetition view's axes: linear, the log check boxes hidden.
void DuplicateCorrelationDocData::UseLinearAxes()
{
    // GetDataRect reads map flags 0x1 and 0x10000 as logarithmic x and y. They are cleared
    // together with the axis flags so that range and axes agree.
    ClearMapFlags(0x10001);
    ClearFlags(X_LOG | Y_LOG);
    AddFlags(X_LINEAR | Y_LINEAR);
    SetGraphFlags(uint16_t(GetGraphFlags() | FLAG_NO_X_LOG | FLAG_NO_Y_LOG));
}

DuplicateCorrelationDocData::~DuplicateCorrelationDocData() = default;

// The live grid, looked up on each call; it can be null while the snapshot still holds an array.
GridData* DuplicateCorrelationDocData::GetEvaluationArray() const
{
    XData* data = GetXData();
    return data ? static_cast<GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE)) : nullptr;
}

QualityParameter::RepetitionParameter DuplicateCorrelationDocData::GetRepetitionParameter() const
{
    // The live grid's parameters take precedence; the snapshot's serve only when the evaluation
    // has no grid.
    if (const GridData* grid = GetEvaluationArray())
        return grid->GetQualityParameter().GetRepetitionParameter();
    return m_snapshot.GetQualityParameter().GetRepetitionParameter();
}

// Nothing is recomputed here: until SetElementalData runs, the statistics describe the former
// array. The test skips copying the snapshot onto itself.
void DuplicateCorrelationDocData::SetArray(const GridArray& array)
{
    if (&array != &m_snapshot) m_snapshot = array;
}

void DuplicateCorrelationDocData::SetViewMode(short mode)
{
    // Set before SetElementalData below, since the captions depend on the mode.
    m_viewMode = mode;
    // The pair view only gets its log check boxes back; the scaling itself stays as it was.
    if (mode == VIEW_REPETITION)
        UseLinearAxes();
    else
        SetGraphFlags(uint16_t(GetGraphFlags() & ~(FLAG_NO_X_LOG | FLAG_NO_Y_LOG)));
    // Passing the elemental data again rebuilds getters, statistics and captions for the new mode.
    // No repaint is asked for here; the command's Apply does that.
    XData* data = GetXData();
    SetElementalData(
        data ? static_cast<const ElementalData*>(data->GetData(ArrayAnalysis::XID_ELEMENTAL))
             : nullptr);
}

void DuplicateCorrelationDocData::SetElementalData(const ElementalData* elemental)
{
    // Without elemental data the getters and statistics are emptied, while the snapshot and the
    // axis captions stay.
    if (!elemental) {
        m_value.reset();
        m_base.reset();
        m_probeValue.reset();
        m_quality.reset();
        m_deviation.Reset();
        m_probe.Reset();
        m_pairs.Reset();
        m_relative = false;
        return;
    }
    m_value = elemental->BuildGetElementalValue(0);
    const GridData* grid = GetEvaluationArray();
    // Mean mode 1 selects the probe's median; other modes, or no live grid, select the mean.
    // SetCaptions applies the same test, so change both together or the axis title will not match
    // the values.
    const bool median = grid && GetRepetitionParameter().GetMeanMode() == 1;
    m_probeValue = elemental->BuildGetElementalValue(median ? GetElementalValue::FEATURE_MEDIAN
                                                            : GetElementalValue::FEATURE_MEAN);
    m_base = std::make_shared<GetElementalValue>();
    m_quality = elemental->BuildGetElementalQuality();
    const short operation = elemental->GetOperation();
    const short kind = elemental->GetElementalParameter().GetElemental();
    // Must be known before the next two calls: the visitor chooses its formula by it, and
    // SetCaptions the y axis title.
    m_relative = !(operation == kReplicateLogRatio10 || operation == kReplicateLogRatio2 ||
                   kind == kReplicateLogNormalized);
    CalcStatistics();
    SetCaptions(*elemental);
}

void DuplicateCorrelationDocData::CalcStatistics()
{
    // Reset comes before the early return, so missing probes or getters leave empty statistics
    // instead of the former ones.
    m_deviation.Reset();
    m_probe.Reset();
    m_pairs.Reset();
    // Without probes nothing is counted.
    if (!m_snapshot.GetFeatureList() || !m_value || !m_probeValue) return;
    // The visitor holds references to the three members, so the results are in place as soon as
    // Accept returns.
    CalcDuplicateCorrelation visitor(m_pairs, m_probe, m_deviation, m_value,
                                     std::make_shared<FeatureValueCache>(m_probeValue), m_relative);
    m_snapshot.Accept(visitor);
}

void DuplicateCorrelationDocData::SetCaptions(const ElementalData& elemental)
{
    const short kind = elemental.GetElementalParameter().GetElemental();
    const SV::String kindName = GetElementalValue::GetElementalString(kind);
    const SV::String unit = m_snapshot.GetElementalUnitString(GridDot::Elemental(kind));
    // In the pair view both axes show the same kind and unit, and only (a) and (b) tell the spots
    // apart.
    if (m_viewMode != VIEW_REPETITION) {
        SetXAxis(kindName + SV::String(" (a) duplicates"), unit, 0, 1.0);
        SetYAxis(kindName + SV::String(" (b) duplicates"), unit, 0, 1.0);
        return;
    }
    const GridData* grid = GetEvaluationArray();
    const SV::String probeText(grid && GetRepetitionParameter().GetMeanMode() == 1 ? "Probe Median"
                                                                                   : "Probe Mean");
    const short channel = elemental.GetElementalParameter().GetChannel();
    SV::String name;
    // The range test guards GetChannelInfo. A channel outside the snapshot gets a name counted
    // from one, so channel 2 of a two-channel array becomes "Ch 3".
    if (channel >= 0 && channel < m_snapshot.GetChannels())
        name = m_snapshot.GetChannelInfo(channel).GetName();
    else
        name = SV::String("Ch ") + SV::String(std::to_string(channel + 1).c_str());
    const short operation = elemental.GetOperation();
    // An operation not named in this chain leaves the x axis caption as it was.
    if (operation == 0)
        SetXAxis(name + SV::String(" ") + kindName + SV::String(" ") + probeText, unit, 0, 1.0);
    else if (operation == kReplicateRatio)
        SetXAxis(name + SV::String(" Ratio of Normalized ") + probeText, SV::String(), 0, 1.0);
    else if (operation == kReplicateLogRatio10 || operation == kReplicateLogRatio2)
        SetXAxis(name + SV::String(" Log Ratio ") + probeText, SV::String(), 0, 1.0);
    SetYAxis(SV::String(m_relative ? "Rel. Difference" : "Difference"), SV::String(), 0, 1.0);
}

// Gives a lower bound that a logarithm can take. 0.03 stays 0.03, while zero, a negative value or
// 1e100 and above becomes 1e-10.
double DuplicateCorrelationDocData::LogLow(double minAbove)
{
    return minAbove > 0 && minAbove < 1e100 ? minAbove : 1e-10;
}

DRectangle DuplicateCorrelationDocData::GetDataRect(const CoordinateAxes*)
{
    DRectangle r(0, 0, 0, 0);
    // Without level 3, the one EditActivate counts as spots, the empty rectangle is returned
    // without the widening below.
    if (!m_snapshot.HasLevel(3, true)) return r;
    const bool logX = HasMapFlags(0x1);
    const bool logY = HasMapFlags(0x10000);
    if (m_viewMode == VIEW_REPETITION && m_deviation.Count() > 0) {
        // The corners go left, top, right, bottom with y growing upwards, so the top takes the
        // maximum and the bottom the minimum. On a logarithmic axis the lower end passes through
        // LogLow, because the plain minimum may be zero or negative.
        r = DRectangle(logX ? LogLow(m_probe.GetMinAboveNull()) : m_probe.GetMin(),
                       m_deviation.GetMax(), m_probe.GetMax(),
                       logY ? LogLow(m_deviation.GetMinAboveNull()) : m_deviation.GetMin());
    } else if (m_viewMode == VIEW_PAIR_DUPLICATES && m_pairs.Count() > 0) {
        r = DRectangle(logX ? LogLow(m_pairs.GetXMinAbove()) : m_pairs.GetXMin(), m_pairs.GetYMax(),
                       m_pairs.GetXMax(),
                       logY ? LogLow(m_pairs.GetYMinAbove()) : m_pairs.GetYMin());
    }
    // An axis needs some extent. If all values are 5 the range becomes 5 to 5.1, and with empty
    // statistics both axes run from 0 to 0.1.
    if (r.Right() == r.Left()) r.Right() += 0.1;
    if (r.Top() == r.Bottom()) r.Top() += 0.1;
    return r;
}

// The reference is to a member that each call overwrites, so copy the value if it must last. Only
// the left and bottom bounds are replaced; the others remain the base's.
const DRectangle& DuplicateCorrelationDocData::GetLogBound() const
{
    m_logBound = CoordinateAxes::GetLogBound();
    if (!m_snapshot.HasLevel(3, true)) return m_logBound;
    if (m_viewMode == VIEW_REPETITION) {
        m_logBound.Left() = LogLow(m_probe.GetMinAboveNull());
        m_logBound.Bottom() = LogLow(m_deviation.GetMinAboveNull());
    } else {
        m_logBound.Left() = LogLow(m_pairs.GetXMinAbove());
        m_logBound.Bottom() = LogLow(m_pairs.GetYMinAbove());
    }
    return m_logBound;
}

void DuplicateCorrelationDocData::DrawGraph(SV::OutputDevice* device, const Rect& rect)
{
    if (!device) return;
    // The base draws first so that the spots from DrawView lie on top.
    GraphDocData::DrawGraph(device, rect);
    // The current spot is marked on the screen only.
    DrawView(device, GetMap(), device->GetOutDevType() == SV::OUTDEV_WINDOW);
}

void DuplicateCorrelationDocData::PrintGraph(SV::OutputDevice* device, const Rect& rect,
                                             GraphPrintData* data, double factor)
{
    if (!device || !data) return;
    GraphDocData::PrintGraph(device, rect, data, factor);
    // The print data brings its own map; the screen's map would place the spots for the window.
    DrawView(device, data->GetMap(), false);
}

SV::String DuplicateCorrelationDocData::PipetteDraw(SV::OutputDevice*, const SV::T_POINT<short>&,
                                                    long)
{
    return SV::String();
}

// Returns 1 if a command was run and 0 if there is no menu, no evaluation or no command for the
// item.
int32_t DuplicateCorrelationDocData::BackMenuSelectHdl(SV::Menu* menu)
{
    XData* data = GetXData();
    if (!menu || !data) return 0;
    const unsigned short id = menu->GetCurItemId();
    std::unique_ptr<XCommand> command;
    // Choosing the mode already shown still creates a command, but its DoAction declines.
    if (id == DuplicateCorrelationDoc::ID_PAIR_DUPLICATES)
        command =
            std::make_unique<ChangeDuplicateViewModeCommand>(*data, this, VIEW_PAIR_DUPLICATES);
    else if (id == DuplicateCorrelationDoc::ID_REPETITION)
        command = std::make_unique<ChangeDuplicateViewModeCommand>(*data, this, VIEW_REPETITION);
    else
        command.reset(CreateGraphCommand(id));
    if (!command) return 0;
    command->Do();
    return 1;
}

int32_t DuplicateCorrelationDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    menu->EnableItem(1209, HasData());
    for (uint16_t id : {1203, 1204, 1205, 1206})
        menu->EnableItem(id, false);
    // The spots are the evaluation's (the snapshot shares them); a spot
    // selected on its own (the rubber band, the other views) leaves the
    // counts the fields keep behind, so the selected spots are counted.
    const int32_t spots = m_snapshot.TotalCount(3);
    const int32_t selected = m_snapshot.CountDotsWithProperty(&GridDot::IsSelected);
    // With 3 of 10 spots selected both items are enabled, with 10 of 10 only the second, and
    // without spots neither.
    menu->EnableItem(1207, selected < spots);
    menu->EnableItem(1208, selected > 0);
    return 1;
}

// The array's table takes the change first, so that the repaint marks its
// new current spot (none after Unselect), not the one before.
void DuplicateCorrelationDocData::ShowSelectionChange()
{
    XData* data = GetXData();
    if (data) (void)data->CmdToXId(ArrayAnalysis::XID_RESULT_TABLE, kReplicateCmdSelection, 0);
    // Update repaints at once instead of waiting for the next paint event, so this graph is
    // current before the other views are told.
    if (SV::Window* window = GetGraphWindow()) {
        window->Invalidate();
        window->Update();
    }
    if (data) BroadcastReplicates(data, kReplicateMsgSelection);
}

int32_t DuplicateCorrelationDocData::EditSelectAll(XEdit*)
{
    // Selecting on the snapshot reaches the evaluation's spots too because they are shared; the
    // result table then only has to be notified.
    m_snapshot.SelectAll();
    ShowSelectionChange();
    return 1;
}

int32_t DuplicateCorrelationDocData::EditUnselect(XEdit*)
{
    m_snapshot.UnselectAll();
    ShowSelectionChange();
    return 1;
}

// ------------------------------------------------------------- window

DuplicateCorrelationDocWindow::DuplicateCorrelationDocWindow(DuplicateCorrelationDoc* document,
                                                             XData& data)
    : GraphDocWindow(document, data, true),
      m_replicates(DuplicateCorrelationDoc::GetReplicateData(&data))
{
    // The handlers are bound to the data part, so without one the edit actions are left alone.
    if (m_replicates)
        ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                               LINK(m_replicates, DuplicateCorrelationDocData, EditSelectAll),
                               LINK(m_replicates, DuplicateCorrelationDocData, EditUnselect)),
                   LINK(this, GraphDocWindow, EditCopyContent),
                   LINK(m_replicates, DuplicateCorrelationDocData, EditActivate));
    InstallMouse();
}

DuplicateCorrelationDocWindow::~DuplicateCorrelationDocWindow()
{
    // A window that closes during a drag takes its rubber band off the screen first.
    if (m_rubber) CancelRubber();
}

// Runs from the constructor and again from the document's ChangeMouse, so it must remain
// repeatable.
void DuplicateCorrelationDocWindow::InstallMouse()
{
    ChangeSecondMouse(XMouseAction(LINK(this, DuplicateCorrelationDocWindow, RubberDown),
                                   LINK(this, DuplicateCorrelationDocWindow, GraphRightDown),
                                   LINK(this, DuplicateCorrelationDocWindow, PointerMove)));
}

int32_t DuplicateCorrelationDocWindow::PointerMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer());
    return 1;
}

// Orders the corners so that a drag may go in any direction: a press at (50, 40) and a pointer at
// (20, 60) give (20, 40) to (50, 60).
SV::T_RECTANGLE<short> DuplicateCorrelationDocWindow::RubberRect() const
{
    return SV::T_RECTANGLE<short>(
        std::min(m_press.X(), m_last.X()), std::min(m_press.Y(), m_last.Y()),
        std::max(m_press.X(), m_last.X()), std::max(m_press.Y(), m_last.Y()));
}

// Inverted with a transparent fill: drawn twice it is gone. The device's
// state is its own again between two moves, so that a paint in between
// draws the graph as always.
void DuplicateCorrelationDocWindow::DrawRubber()
{
    SV::Window* window = GetGraphWindow();
    if (!window) return;
    const uint16_t rop = window->ChangeRasterOp(SV::ROP_INVERT);
    const SV::Brush brush = window->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    window->DrawRect(RubberRect());
    window->ChangeFillInBrush(brush);
    window->ChangeRasterOp(rop);
}

void DuplicateCorrelationDocWindow::StartRubber(const SV::T_POINT<short>& point)
{
    SV::Window* window = GetGraphWindow();
    // A second press during a drag is ignored. Restarting would move the corners while the old
    // band is still on the screen, and it could no longer be erased.
    if (!window || !m_replicates || m_rubber) return;
    m_rubber = true;
    m_press = m_last = point;
    // Even the single point is drawn, because the first MoveRubber begins by erasing.
    DrawRubber();
}

void DuplicateCorrelationDocWindow::MoveRubber(const SV::T_POINT<short>& point)
{
    if (!m_rubber) return;
    // Erases the band at its old corner, so this must happen before m_last changes.
    DrawRubber();
    m_last = point;
    DrawRubber();
}

void DuplicateCorrelationDocWindow::CancelRubber()
{
    if (!m_rubber) return;
    // Erases while the corners still match what is drawn. They keep their values afterwards, and
    // EndRubber builds its rectangle from them.
    DrawRubber();
    m_rubber = false;
}

void DuplicateCorrelationDocWindow::EndRubber(const SV::T_POINT<short>& point, uint16_t modifier)
{
    if (!m_rubber) return;
    // Takes in the release point, which may differ from the last drag position. The band is then
    // erased before the selection can cause a repaint.
    MoveRubber(point);
    CancelRubber();
    SV::T_RECTANGLE<short> rect = RubberRect();
    // Five pixels on each side let a plain click select as well: a click at (100, 80) covers (95,
    // 75) to (105, 85).
    rect = SV::T_RECTANGLE<short>(short(rect.Left() - 5), short(rect.Top() - 5),
                                  short(rect.Right() + 5), short(rect.Bottom() + 5));
    // Only the modifier bits in 0x7000 are passed on.
    if (m_replicates) m_replicates->SelectInRectangle(rect, uint16_t(modifier & 0x7000));
}

int32_t DuplicateCorrelationDocWindow::RubberDown(XMouse* mouse)
{
    SV::Window* window = GetGraphWindow();
    if (!mouse || !window || !m_replicates || mouse->GetWindow() != window) return 0;
    StartRubber(mouse->GetPoint());
    // StartRubber returns nothing, so the flag tells whether the band began. The drag handlers are
    // linked only in that case.
    if (!m_rubber) return 0;
    mouse->LinkDraging(window, LINK(this, DuplicateCorrelationDocWindow, RubberDrag),
                       LINK(this, DuplicateCorrelationDocWindow, RubberUp),
                       LINK(this, DuplicateCorrelationDocWindow, RubberCancel));
    const SV::T_RECTANGLE<short> area(SV::T_POINT<short>(0, 0), window->GetOutputSizePixel());
    mouse->Capture(&area);
    return 1;
}

int32_t DuplicateCorrelationDocWindow::RubberDrag(XMouse* mouse)
{
    if (mouse) MoveRubber(mouse->GetPoint());
    return 1;
}

int32_t DuplicateCorrelationDocWindow::RubberUp(XMouse* mouse)
{
    if (mouse) {
        // Capture and drag links are given up before EndRubber, so that the selection work does
        // not run with the mouse still held.
        mouse->Release();
        mouse->UnlinkDraging();
        EndRubber(mouse->GetPoint(), mouse->GetModifier());
    }
    return 1;
}

int32_t DuplicateCorrelationDocWindow::RubberCancel(XMouse* mouse)
{
    if (mouse) {
        mouse->Release();
        mouse->UnlinkDraging();
    }
    // Outside the test on purpose of a null mouse: the band is erased in that case too, and
    // nothing is selected.
    CancelRubber();
    return 1;
}

// ------------------------------------------------------------- command

ChangeDuplicateViewModeCommand::ChangeDuplicateViewModeCommand(XData& data,
                                                               DuplicateCorrelationDocData* part,
                                                               short mode)
    : XCommand(data), m_part(part), m_newMode(mode)
{
    EnableUndo(SV::String("Change View of Duplicate Correlation"), true, true);
}

ChangeDuplicateViewModeCommand::~ChangeDuplicateViewModeCommand() = default;

// Shared by do, undo and redo. The part is asked for each time because it may be gone by then, in
// which case false is returned and nothing changes.
bool ChangeDuplicateViewModeCommand::Apply(short mode)
{
    DuplicateCorrelationDocData* part = m_part.Get();
    if (!part) return false;
    part->SetViewMode(mode);
    GetData().InvalidateWindow(DuplicateCorrelationDoc::XID);
    return true;
}

bool ChangeDuplicateViewModeCommand::DoAction()
{
    DuplicateCorrelationDocData* part = m_part.Get();
    if (!part) return false;
    // Undo goes back to this mode, so it is recorded before the switch. An unchanged mode returns
    // false without touching the view.
    m_oldMode = part->GetViewMode();
    if (m_oldMode == m_newMode) return false;
    return Apply(m_newMode);
}

bool ChangeDuplicateViewModeCommand::Undo()
{
    return Apply(m_oldMode);
}

bool ChangeDuplicateViewModeCommand::Redo()
{
    // The recorded old mode is left alone, so undo and redo can alternate freely.
    return Apply(m_newMode);
}

// ------------------------------------------------------------- statistics

CalcDuplicateCorrelation::CalcDuplicateCorrelation(CorrelationStatisticInfo& pairs,
                                                   SimpleStatisticInfo& probe,
                                                   SimpleStatisticInfo& deviation,
                                                   std::shared_ptr<GetElementalValue> value,
                                                   std::shared_ptr<GetElementalValue> probeValue,
                                                   bool relative)
    : m_pairs(pairs), m_probe(probe), m_deviation(deviation), m_value(std::move(value)),
      m_probeValue(std::move(probeValue)), m_relative(relative)
{
}

// Adds one spot to the statistics. Returns 1 if both the spot and its probe have a value,
// otherwise 0 with nothing added.
int32_t CalcDuplicateCorrelation::VisitDot(const GridDot& dot)
{
    if (!m_value || !m_probeValue) return 0;
    const GridDot* compare = dot.GetCompareDot();
    double a = 0, b = 0;
    if (!Replicates::HasValue(m_value->GetValue(a, &dot, compare))) return 0;
    if (!Replicates::HasValue(m_probeValue->GetValue(b, &dot, compare))) return 0;
    m_probe.AddDataValue(b);
    // For a spot of 120 and a probe value of 100 the relative deviation is 0.2 and the plain
    // difference 20. A probe value within 1e-10 of zero, or beyond 1e100 in size, gives no
    // relative deviation, which avoids dividing by almost nothing. Its probe value has been
    // counted all the same, so the two counts can differ.
    if (!m_relative)
        m_deviation.AddDataValue(a - b);
    else if (b > -1e100 && b < 1e100 && std::fabs(b) > 1e-10)
        m_deviation.AddDataValue((a - b) / b);
    bool first = false;
    const GridDot* second = Replicates::PairPartner(dot, first);
    // Both spots of a pair are visited, but only the first adds the point, so each pair counts
    // once with the first spot on x.
    if (second && first) {
        double a2 = 0;
        // The partner is measured against its own compare spot. If it has no value the pair is
        // dropped, while this spot's deviation stays counted.
        if (Replicates::HasValue(m_value->GetValue(a2, second, second->GetCompareDot())))
            m_pairs.AddDataValue(a, a2);
    }
    return 1;
}
