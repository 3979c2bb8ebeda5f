// Peak editing of the 1D profile document: a band is created by dragging
// across a profile in the graph, changed by dragging its edges or the whole
// band, moved with the arrow keys, duplicated, and committed as one
// EditPeakCommand or dropped.
#include "base/geometry/x_map.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "modules/1d-evaluation/band_edit_commands.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "platform/sv/output_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>

// Remembers the evaluation whose undo buffer was opened, so that EndDragGesture closes that same
// buffer even if the current evaluation has changed meanwhile. A call while a gesture is open does
// nothing, so gestures never nest.
void LaneDoc::BeginDragGesture()
{
    XData* data = CurrentEvaluation();
    if (!data || m_gestureData) return;
    data->GetUndoBuffer().BeginGesture();
    m_gestureData = data;
}

void LaneDoc::EndDragGesture()
{
    if (!m_gestureData) return;
    m_gestureData->GetUndoBuffer().EndGesture();
    m_gestureData = nullptr;
}

// Picks the map that converts between view and data positions for the edited band. A drag peak
// without a lane uses the common map. The result can be null, so callers test it before
// converting.
const XMap* LaneDoc::EditedBandMap() const
{
    if (!m_currentData) return nullptr;
    const DragPeak& drag = m_currentData->GetDragPeak();
    if (drag.GetLaneIndex() < 0) return &m_currentData->GetMap();
    const int channel = drag.GetChannelIndex() >= 0 ? drag.GetChannelIndex() : 0;
    const int a = m_currentData->GetCoordIndexByProfileInfo(drag.GetLaneIndex(), channel);
    if (a >= 0) return m_currentData->GetCoordMap(a);
    // The lane has no coordinate system of its own here; the common map stands in only in
    // coordinate mode 1 or with a single selection.
    if (m_currentData->GetCoordMode() == 1 || m_currentData->GetSelCount() == 1)
        return &m_currentData->GetMap();
    return nullptr;
}

// Callers draw once before changing the drag peak and once after. Under the XOR mode set by
// PeakBeginDrag, the first draw takes the old band off and the second shows the new one, so an
// unpaired call leaves traces.
void LaneDoc::DrawDragPeak()
{
    if (!m_currentData) return;
    m_currentData->DrawDragPeak(GetGraphWindow());
    XData* data = CurrentEvaluation();
    if (data && data->GetMasterId() == 10)
        if (XOutput* output = ImageOutput()) m_currentData->DrawDragBand(*output);
}

// Stores what the pointer hit in the drag peak, then decides: a hit on a part returns 0, a miss
// with a valid drag peak returns 1, and a miss otherwise starts a new band if the point lies
// inside the coordinate's view rectangle.
int32_t LaneDoc::PeakLeft(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    if (mouse->GetClicks() >= 2) return 0;
    const BandDragParam p = m_currentData->CheckDragPeak(mouse->GetPoint());
    DragPeak drag = m_currentData->GetDragPeak();
    drag.SetMultipleIndex(MultipleIndex(p.lane, short(p.channel), p.band));
    drag.SetDragMode(p.part);
    m_currentData->ChangeDragPeak(drag, false);
    if (p.part != 0) return 0;
    if (drag.IsValid()) return 1;
    int a = m_currentData->GetCoordIndexByProfileInfo(p.lane, p.channel);
    // Without a matching coordinate the lane index itself serves as the coordinate index.
    if (a < 0) a = p.lane;
    const XMap* map = m_currentData->GetCoordMap(a);
    if (!map || !map->ViewRect().IsInside(mouse->GetPoint())) return 0;
    const double x = map->ToDataX(mouse->GetPoint().X());
    // The new band has no width yet and mode 5, which PeakMoveDrag turns into 2 at the first
    // movement. A press at 120 gives 120 to 120; moving to 150 makes it 120 to 150.
    DragPeak fresh(x, x, MultipleIndex(p.lane, short(p.channel), PEAK_NONE), 5);
    XApp* app = XApp::Get();
    fresh.SetFlags(app && app->GetMouseMode() == MOUSE_BACKGROUND_BAND ? PEAK_FLAG_BKG : 0);
    m_currentData->ChangeDragPeak(fresh, false);
    return PeakBeginDrag(mouse);
}

int32_t LaneDoc::PeakMove(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    if (m_currentData->CheckDragPeak(mouse->GetPoint()).part != 0) return 0;
    if (SV::Window* w = mouse->GetWindow()) w->SetPointer(XPointer::GetPointer(XPOINTER_CROSS));
    return 1;
}

int32_t LaneDoc::PeakRight(XMouse*)
{
    return 0;
}

int32_t LaneDoc::ActivatePeak(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    DrawDragPeak();
    const bool hit = m_currentData->ActivatePeakAt(mouse->GetPoint());
    DrawDragPeak();
    if (!hit) return 0;
    InstallBandOverlays(true);
    return 1;
}

int32_t LaneDoc::StartPeakEditor()
{
    if (!m_currentData) return 0;
    DrawDragPeak();
    const bool ok = m_currentData->ActivateSelectedPeak();
    // Drawn again even when activation failed, since the first draw has to be matched either way.
    DrawDragPeak();
    if (!ok) return 0;
    InstallBandOverlays(true);
    return 1;
}

int32_t LaneDoc::DuplicatePeak()
{
    if (!m_currentData) return 0;
    DrawDragPeak();
    const bool ok = m_currentData->DuplicatePeak();
    DrawDragPeak();
    if (!ok) return 0;
    InstallBandOverlays(true);
    return 1;
}

int32_t LaneDoc::DragPeakLeft(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    if (mouse->GetClicks() >= 2 && m_currentLanes) return 0;
    const BandDragParam p = m_currentData->CheckDragPeak(mouse->GetPoint());
    DragPeak drag = m_currentData->GetDragPeak();
    drag.SetMultipleIndex(MultipleIndex(p.lane, short(p.channel), p.band));
    drag.SetDragMode(p.part);
    // PeakMoveDrag moves only the end, so the grabbed start has to become the end. For a band from
    // 100 to 140 this gives 140 to 100; dragging to 90 gives 140 to 90, which PeakUpDrag puts back
    // in order as 90 to 140.
    if (p.part == 1) drag.SwapStartEnd();
    m_currentData->ChangeDragPeak(drag, false);
    if (p.part == 1 || p.part == 2 || p.part == 4) return PeakBeginDrag(mouse);
    return p.part == 0 ? 1 : 0;
}

int32_t LaneDoc::DragPeakMove(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    const short part = m_currentData->CheckDragPeak(mouse->GetPoint()).part;
    XPOINTER kind;
    if (part == 1 || part == 2)
        kind = XPOINTER_H_SPLIT;
    else if (part == 4)
        kind = XPOINTER_H_SIZE;
    else
        return 0;
    if (SV::Window* w = mouse->GetWindow()) w->SetPointer(XPointer::GetPointer(kind));
    return 1;
}

// Commits a valid band as the Return key does; whether the commit succeeded does not affect the
// result.
int32_t LaneDoc::DragPeakRight(XMouse*)
{
    if (!m_currentData) return 0;
    if (m_currentData->GetDragPeak().IsValid()) (void)PeakEnter(true);
    return 1;
}

int32_t LaneDoc::PeakBeginDrag(XMouse* mouse)
{
    SV::Window* graph = GetGraphWindow();
    if (!mouse || !graph || !m_currentData || !m_currentLanes ||
        m_currentLanes->GetSelectedLanesCount() == 0)
        return 0;
    const DragPeak& current = m_currentData->GetDragPeak();
    // A new band in mode 5 has not been drawn yet, so only an existing one is drawn here, before
    // the XOR mode is set.
    if (current.GetDragMode() != 5) DrawDragPeak();
    if (XOutput* output = ImageOutput()) (void)output->SetXORMode(true);
    (void)graph->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
    (void)graph->ChangeRasterOp(SV::ROP_XOR);
    // The last handler depends on the mode at the press: PeakOkDrag leaves a new band's drag
    // running, while PeakEndDrag tears the drag down.
    mouse->LinkDraging(mouse->GetWindow() ? mouse->GetWindow() : graph,
                       LINK(this, LaneDoc, PeakMoveDrag), LINK(this, LaneDoc, PeakUpDrag),
                       current.GetDragMode() == 5 ? LINK(this, LaneDoc, PeakOkDrag)
                                                  : LINK(this, LaneDoc, PeakEndDrag));
    m_peakDown = mouse->GetPoint();
    DragPeak drag = current;
    drag.InitDrag();
    m_currentData->ChangeDragPeak(drag, false);
    if (const XMap* map = EditedBandMap()) {
        SV::T_RECTANGLE<short> limit = map->ViewRect();
        // Moving the whole band narrows the pointer's range by the grab offset, so that neither
        // edge leaves the data. With data 0 to 1000, a band from 200 to 300 and a press at 220,
        // the pointer may go from 20 to 920, which puts the band at 0 to 100 or 900 to 1000.
        if (drag.GetDragMode() == 4) {
            const double down = map->ToDataX(m_peakDown.X());
            limit.Left() = map->ToViewX(map->DataLeft() + down - drag.GetStart());
            limit.Right() = map->ToViewX(map->DataRight() + down - drag.GetEnd());
            limit.Justify();
        }
        mouse->Capture(&limit);
    }
    BeginDragGesture();
    // Puts the band up in XOR mode, so that the first draw in PeakMoveDrag can take it off.
    DrawDragPeak();
    return 1;
}

int32_t LaneDoc::PeakMoveDrag(XMouse* mouse)
{
    if (!mouse || !m_currentData) return 0;
    DragPeak drag = m_currentData->GetDragPeak();
    const XMap* map = EditedBandMap();
    switch (drag.GetDragMode()) {
    case 4:
        DrawDragPeak();
        if (map) {
            // The distance is measured from the press, as m_peakDown stays fixed during the drag:
            // a press at 220 with the pointer at 250 gives 30, however many moves came between.
            const double d = map->ToDataX(mouse->GetPoint().X()) - map->ToDataX(m_peakDown.X());
            drag.DragBy(d, d);
        }
        break;
    case 5:
        drag.SetDragMode(2);
        [[fallthrough]];
    case 1:
    case 2:
        DrawDragPeak();
        if (map) drag.SetEnd(map->ToDataX(mouse->GetPoint().X()));
        break;
    default:
        // Leaves before any draw, so the pairing of draws is kept.
        return 0;
    }
    m_currentData->ChangeDragPeak(drag, true);
    DrawDragPeak();
    return 1;
}

int32_t LaneDoc::PeakUpDrag(XMouse* mouse)
{
    if (m_currentData) {
        DragPeak drag = m_currentData->GetDragPeak();
        // Ordering has to come before the width test: a band dragged leftwards as 140 to 90 would
        // otherwise have width -50 and be dropped.
        if (drag.GetStart() > drag.GetEnd()) drag.SwapStartEnd();
        // A click without movement leaves a band of no width, which is taken off the screen and
        // discarded instead of kept for editing.
        if (drag.GetEnd() - drag.GetStart() < 1e-6) {
            DrawDragPeak();
            m_currentData->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
        } else {
            m_currentData->ChangeDragPeak(drag, true);
        }
    }
    return PeakEndDrag(mouse);
}

int32_t LaneDoc::PeakOkDrag(XMouse*)
{
    return 1;
}

int32_t LaneDoc::PeakEndDrag(XMouse* mouse)
{
    // Order matters: this draw removes the band while XOR is still on, and the one after the modes
    // are restored shows it normally.
    DrawDragPeak();
    if (SV::Window* graph = GetGraphWindow()) (void)graph->ChangeRasterOp(SV::ROP_OVERPAINT);
    if (XOutput* output = ImageOutput()) (void)output->SetXORMode(false);
    if (mouse) mouse->UnlinkDraging();
    DrawDragPeak();
    EndDragGesture();
    InstallBandOverlays(m_currentData && m_currentData->GetDragPeak().IsValid());
    return 1;
}

int32_t LaneDoc::PeakKeyCmd(XKey* key)
{
    // Only the low twelve bits are compared, so higher bits do not keep Return or Escape from
    // matching. A null key gives 0 and matches neither.
    const uint16_t code = key ? uint16_t(key->GetKeyCode().GetCode() & 0x0FFF) : 0;
    if (code == SV::KEY_RETURN) return PeakEnter(true);
    if (code == SV::KEY_ESCAPE) return PeakEnter(false);
    return 1;
}

int32_t LaneDoc::PeakKeyMove(XKey* key)
{
    if (!key || !m_currentData || !m_currentData->GetDragPeak().IsValid()) return 0;
    DragPeak drag = m_currentData->GetDragPeak();
    const XMap* map = m_currentData->GetCoordMap(drag.GetLaneIndex());
    if (!map) return 1;
    double s = 0;
    switch (key->GetKeyCode().GetCode() & 0x0FFF) {
    case SV::KEY_LEFT:
        // One view pixel in whole data units, but at least one unit: -2.7 gives -2, and -0.3 gives
        // 0, which becomes -1.
        s = std::min(-1.0, std::trunc(map->ToDataCX(-1)));
        break;
    case SV::KEY_RIGHT:
        s = std::max(1.0, std::trunc(map->ToDataCX(1)));
        break;
    case SV::KEY_HOME:
        // Steps are whole numbers, so the fraction of the start is kept: from 12.4 the step is -12
        // and the band starts at 0.4.
        s = std::trunc(-drag.GetStart());
        break;
    case SV::KEY_END:
        s = std::trunc(map->DataRight() - drag.GetEnd());
        break;
    default:
        break;
    }
    // Shortens a step that would pass the data's edge. With data from 0, a start at 3.4 and a step
    // of -5, the step becomes -3. A shortened step of 0 changes nothing and draws nothing.
    if (map->DataLeft() > drag.GetStart() + s) s = std::trunc(map->DataLeft() - drag.GetStart());
    if (drag.GetEnd() + s > map->DataRight()) s = std::trunc(map->DataRight() - drag.GetEnd());
    if (s != 0) {
        DrawDragPeak();
        drag.MoveStart(s);
        drag.MoveEnd(s);
        m_currentData->SetDragPeak(drag);
        DrawDragPeak();
    }
    return 1;
}

// Ends the editing, with or without storing the band. If there is no evaluation or the command
// fails, it returns early with the band and the handlers still in place, so editing can go on.
int32_t LaneDoc::PeakEnter(bool commit)
{
    if (!m_currentData) return 0;
    if (commit) {
        XData* data = CurrentEvaluation();
        if (!data) return 1;
        EditPeakCommand command(*data, m_currentData, m_currentData->GetDragPeak(),
                                GetManualPeakAddMode());
        if (!command.Do()) return 1;
    }
    // Has to run while the drag peak still holds the band, because it is replaced by the empty one
    // at the end.
    DrawDragPeak();
    if (LaneDocWindow* window = CurrentLaneWindow()) {
        window->ChangeOverlayMouse(XMouseAction());
        window->ChangeOverlayKey(XKeyAction());
        if (SV::Window* graph = window->GetGraphWindow()) graph->Update();
    }
    if (XDocWin* image = ImageWindow()) {
        image->ChangeOverlayMouse(XMouseAction());
        image->ChangeOverlayKey(XKeyAction());
    }
    m_currentData->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
    return 1;
}

// Sets up the window for band editing in two layers: the first mouse handlers start new bands, and
// the overlay handlers for changing, moving and committing a band are installed only while the
// drag peak is valid.
void LaneDoc::SetPeakMouse(XDocWin* window)
{
    if (!window) return;
    window->ChangeFirstMouse(XMouseAction(LINK(this, LaneDoc, PeakLeft),
                                          LINK(this, LaneDoc, PeakRight),
                                          LINK(this, LaneDoc, PeakMove)));
    LaneDocData* data = GetLaneDocData(window->GetXData());
    if (!data || !data->GetDragPeak().IsValid()) {
        window->ClearOverlayHandler();
    } else {
        window->ChangeOverlayMouse(XMouseAction(LINK(this, LaneDoc, DragPeakLeft),
                                                LINK(this, LaneDoc, DragPeakRight),
                                                LINK(this, LaneDoc, DragPeakMove)));
        window->ChangeOverlayKey(XKeyAction(LINK(this, LaneDoc, PeakKeyCmd),
                                            LINK(this, LaneDoc, PeakKeyMove), SV::Link()));
    }
    if (data) {
        // The baseline drag is cleared and the bands are unselected, while a valid drag peak
        // stays.
        data->GetDragBase().Clear();
        (void)data->GetLanes().PeakUnselectAll(0, true);
        data->GetLanes().AddFlags(0x1000);
    }
    SetBaseDrag(false);
}

// Drops an edit without committing it. Both drag shapes are drawn before their data is emptied,
// since the draws need the old positions.
void LaneDoc::ClearDragState(LaneDocWindow* window, LaneDocData* data)
{
    if (!window || !data) return;
    SV::Window* graph = window->GetGraphWindow();
    data->DrawDragPeak(graph);
    data->DrawDragBase(graph, true, true);
    data->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
    data->GetDragBase().Clear();
    window->ClearOverlayHandler();
    window->ChangeOverlayEdit(XEditAction(), SV::Link());
    SetBaseDrag(false);
}
