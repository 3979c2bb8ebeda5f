// Band editing of the 1D profile document: the edited band on the image
// (hit tests, new bands, dragging its edges or the whole band, pointers,
// XOR drawing) and the selection of bands in the profile graph by click
// and rubber-band rectangle. The graph's side of the edited band is in
// peak_editing.cpp; both end in PeakEnter.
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
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>

namespace {

// The pointer over something that can be edited (style 2).
const SV::Pointer& BandEditPointer()
{
    return XPointer::GetPointer(XPOINTER_CROSS);
}

// The reference position of a raw point on the profile, in drag units.
bool BandReference(const ImgProfile& profile, const SV::T_POINT<int32_t>& raw, double& x)
{
    // On false the caller must not use x. The position is scaled by the resolution, or by 1 when
    // the profile has none above 0, so that it is in the same units as the start and end of the
    // drag band.
    if (!profile.PtToReference(DPoint(raw.X(), raw.Y()), x)) return false;
    x *= profile.GetResolution() > 0 ? profile.GetResolution() : 1.0;
    return true;
}

// A rubber-band extent: x_up - x_down + 1 forwards, - 1 backwards.
int RubberExtent(int down, int up)
{
    const int d = up - down;
    return d >= 0 ? d + 1 : d - 1;
}

} // namespace

// ------------------------------------------------------------ helpers

XData* LaneDoc::CurrentEvaluation() const
{
    // Null while no lane data is current; the image helpers below pass that on as a missing window
    // or output.
    return m_currentData ? m_currentData->GetXData() : nullptr;
}

// Null also when the current window is of another type.
LaneDocWindow* LaneDoc::CurrentLaneWindow() const
{
    return dynamic_cast<LaneDocWindow*>(m_currentWindow);
}

XDocWin* LaneDoc::ImageWindow() const
{
    // Only master ids 10 and 16 give an image window, the same two types that PaintOverlays
    // accepts.
    XData* data = CurrentEvaluation();
    if (!data) return nullptr;
    const short master = data->GetMasterId();
    if (master != 10 && master != 16) return nullptr;
    return data->GetDocWindow(master);
}

XOutput* LaneDoc::ImageOutput() const
{
    OverlayOutputView* view = d1image::MasterView(CurrentEvaluation());
    return view ? &view->GetOutput() : nullptr;
}

// Turns a reach of 5 device pixels into raw pixels, so that hitting an edge feels the same at each
// zoom. The sign is dropped because only the size counts, and the minimum of 1 keeps a strongly
// enlarged image from ending up with no tolerance at all. Without an output it is 5 by 5 raw
// pixels.
SV::T_SIZE<int32_t> LaneDoc::ImageTolerance() const
{
    XOutput* output = ImageOutput();
    if (!output) return SV::T_SIZE<int32_t>(5, 5);
    SV::T_SIZE<int32_t> size = output->toRaw(SV::T_SIZE<short>(5, 5));
    return SV::T_SIZE<int32_t>(std::max<int32_t>(1, std::abs(size.Width())),
                               std::max<int32_t>(1, std::abs(size.Height())));
}

// Switches mouse and key handlers of graph and image together, because the one edited band can be
// changed from either. Empty actions take the handlers off again. A window that does not exist is
// passed over.
void LaneDoc::InstallBandOverlays(bool on)
{
    if (XDocWin* graph = m_currentWindow) {
        if (on) {
            graph->ChangeOverlayMouse(XMouseAction(LINK(this, LaneDoc, DragPeakLeft),
                                                   LINK(this, LaneDoc, DragPeakRight),
                                                   LINK(this, LaneDoc, DragPeakMove)));
            graph->ChangeOverlayKey(XKeyAction(LINK(this, LaneDoc, PeakKeyCmd),
                                               LINK(this, LaneDoc, PeakKeyMove), SV::Link()));
        } else {
            graph->ChangeOverlayMouse(XMouseAction());
            graph->ChangeOverlayKey(XKeyAction());
        }
    }
    if (XDocWin* image = ImageWindow()) {
        if (on) {
            image->ChangeOverlayMouse(XMouseAction(LINK(this, LaneDoc, DragBandLeft),
                                                   LINK(this, LaneDoc, DragBandRight),
                                                   LINK(this, LaneDoc, DragBandMove)));
            image->ChangeOverlayKey(XKeyAction(LINK(this, LaneDoc, BandKeyCmd),
                                               LINK(this, LaneDoc, BandKeyMove), SV::Link()));
        } else {
            image->ChangeOverlayMouse(XMouseAction());
            image->ChangeOverlayKey(XKeyAction());
        }
    }
}

// ------------------------------------------------------------ the graph

int32_t LaneDoc::GraphMove(XMouse* mouse)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(SV::Pointer());
    return 1;
}

// Tries the most specific action first: a double click activates a baseline (only in background
// mode 1) or a band, and a press with a modifier key changes the selection of the band below it.
// Whatever none of these takes starts a rubber-band rectangle.
int32_t LaneDoc::GraphLDown(XMouse* mouse)
{
    if (!mouse || !m_currentLanes || !m_currentData) return 0;
    SV::Window* graph = GetGraphWindow();
    if (!graph) return 0;
    if (mouse->GetClicks() >= 2) {
        if (m_currentData->GetBkgMode() == 1 && ActivateBase(mouse, false)) return 1;
        if (ActivatePeak(mouse)) return 1;
    }
    if (mouse->GetModifier() != 0) {
        const int changed = m_currentLanes->SelectPeakAt(mouse->GetPoint(), mouse->GetModifier());
        // When the modified click changes nothing, control falls through to the rectangle, so a
        // selection with a modifier can also start on empty ground.
        if (changed != 0) {
            DrawDragPeak();
            graph->Invalidate();
            if (XApp* app = XApp::Get())
                (void)app->MsgToAll(XID, D1MSG_BAND_SELECTION, 1, CurrentEvaluation());
            return 1;
        }
    }
    return SelectDown(graph, mouse);
}

// Starts the rectangle with both corners on the press point. SelectDrag and SelectEnd rely on
// m_selectLast being the corner drawn last.
int32_t LaneDoc::SelectDown(SV::Window* window, XMouse* mouse)
{
    if (!window || !mouse) return 0;
    m_selectWindow = window;
    m_selectDown = mouse->GetPoint();
    m_selectLast = m_selectDown;
    mouse->LinkDraging(window, LINK(this, LaneDoc, SelectDrag), LINK(this, LaneDoc, SelectUp),
                       LINK(this, LaneDoc, SelectEnd));
    // The mouse is held within the window; the last pixel is at size - 1.
    const SV::T_SIZE<short> size = window->GetOutputSizePixel();
    const SV::T_RECTANGLE<short> area(0, 0, short(size.Width() - 1), short(size.Height() - 1));
    mouse->Capture(&area);
    (void)window->ChangeRasterOp(SV::ROP_XOR);
    (void)window->ChangeFillInBrush(SV::Brush(SV::Color(), SV::BRUSH_NULL));
    // Drawn now because SelectDrag begins by erasing: in XOR mode a second drawing of the same
    // rectangle removes the first. Without this first one, that erasing would leave a mark behind.
    window->DrawRect(SV::T_RECTANGLE<short>(m_selectDown, m_selectDown));
    return 1;
}

// Erases the old rectangle before m_selectLast moves on, then draws the new one. Swapping these
// steps would leave the old outlines on the graph.
int32_t LaneDoc::SelectDrag(XMouse* mouse)
{
    if (!mouse || !m_selectWindow) return 0;
    m_selectWindow->SetPointer(SV::Pointer());
    m_selectWindow->DrawRect(SV::T_RECTANGLE<short>(m_selectDown, m_selectLast));
    m_selectLast = mouse->GetPoint();
    m_selectWindow->DrawRect(SV::T_RECTANGLE<short>(m_selectDown, m_selectLast));
    return 1;
}

// Removes the last rectangle while the window still draws in XOR mode, and only then goes back to
// normal drawing.
int32_t LaneDoc::SelectEnd(XMouse* mouse)
{
    if (m_selectWindow) {
        m_selectWindow->DrawRect(SV::T_RECTANGLE<short>(m_selectDown, m_selectLast));
        (void)m_selectWindow->ChangeRasterOp(SV::ROP_OVERPAINT);
    }
    if (mouse) mouse->UnlinkDraging();
    return 1;
}

// Ends the rubber band before selecting, so that the outline is gone when the graph is repainted.
// A rectangle of enough extent selects the bands in it; a short plain click selects the band at
// the release point.
int32_t LaneDoc::SelectUp(XMouse* mouse)
{
    if (!mouse) return 0;
    (void)SelectEnd(mouse);
    if (!m_currentLanes) return 1;
    const SV::T_POINT<short> up = mouse->GetPoint();
    const int w = RubberExtent(m_selectDown.X(), up.X());
    const int h = RubberExtent(m_selectDown.Y(), up.Y());
    bool changed = false;
    if (w >= 4 || h >= 4) {
        SV::T_RECTANGLE<short> rect(m_selectDown, up);
        // Puts the corners in order, as one axis may have run backwards while the other was long
        // enough.
        rect.Justify();
        changed = m_currentLanes->SelectPeaksIn(rect) != 0;
    } else if (mouse->GetModifier() == 0) {
        // Only for a click without modifier: GraphLDown has already tried a modified one at the
        // press.
        changed = m_currentLanes->SelectPeakAt(up, 0) != 0;
        if (changed) DrawDragPeak();
    }
    if (changed) {
        if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(XID, D1MSG_BAND_SELECTION, 1, CurrentEvaluation());
    }
    return 1;
}

// ------------------------------------------------------------ the image

int32_t LaneDoc::ActivateBand(XMouse* mouse)
{
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    // Drawn before and after the change, to take the previous edited band off the display and show
    // the one now active.
    DrawDragPeak();
    const bool hit =
        m_currentData->ActivateBandAt(output->toRaw(mouse->GetPoint()), ImageTolerance());
    DrawDragPeak();
    if (!hit) return 0;
    InstallBandOverlays(true);
    return 1;
}

int32_t LaneDoc::BandLeft(XMouse* mouse)
{
    // Comes before ImageOutput, which depends on the current data, so that the press works on the
    // evaluation that is active.
    if (XApp* app = XApp::Get())
        if (app->GetActiveData()) ActivateData(app->GetActiveData());
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    if (mouse->GetClicks() >= 2) return ActivateBand(mouse);
    const SV::T_POINT<int32_t> raw = output->toRaw(mouse->GetPoint());
    // A press on the edited band belongs to its overlay handler (the mode
    // handler comes first and would start a new band instead).
    if (m_currentData->GetDragPeak().IsValid() && m_currentData->GetDragPeak().GetLaneIndex() >= 0 &&
        m_currentData->GetBandDragParam(raw, ImageTolerance()).part != 0)
        return 0;
    LaneList& list = m_currentData->GetLanes();
    const MultipleIndex hit =
        list.CheckRegion(m_currentData->GetImageChannel(), raw, ImageTolerance());
    const LaneList::LanePtr lane = list.GetLaneAt(hit.lane);
    if (!lane) return 0;
    // Takes the old edited band off the display while its position is still known; after the next
    // line it would be lost.
    DrawDragPeak();
    m_currentData->ChangeDragPeak(LaneDocData::EmptyDragPeak(), true);
    if (!lane->IsSelected(hit.channel)) {
        // The sign of the result tells what changed: below 0 the lane selection, above 0 the band
        // selection, 0 nothing. The message and the repaint follow from it.
        const int r = list.BandExtentSelect(hit, mouse->GetModifier());
        if (XApp* app = XApp::Get()) {
            if (r < 0) (void)app->MsgToAll(XID, D1MSG_LANE_SELECTION, 1, CurrentEvaluation());
            if (r > 0) (void)app->MsgToAll(XID, D1MSG_BAND_SELECTION, 1, CurrentEvaluation());
        }
        if (r != 0) {
            if (m_currentWindow) m_currentWindow->UpdateDocWin();
            if (m_masterWindow) m_masterWindow->Invalidate();
        }
    }
    // A hit without a channel is measured along channel 0, as in BandMoveDrag. When the point has
    // no position on the profile, the press still counts as handled, but no band is started.
    const ImgProfile* profile = lane->GetImgProfile(hit.channel >= 0 ? hit.channel : 0).get();
    double r = 0;
    if (!profile || !BandReference(*profile, raw, r)) return 1;
    // The new band starts with both ends at the press point and with no band index, which makes
    // EditPeakCommand add it instead of changing an existing one. Mode 5 marks it as just begun
    // until the first move.
    DragPeak drag(r, r, MultipleIndex(hit.lane, hit.channel, PEAK_NONE), 5);
    drag.SetFlags(0);
    m_currentData->ChangeDragPeak(drag, true);
    DrawDragPeak();
    return BandBeginDrag(mouse);
}

int32_t LaneDoc::BandMove(XMouse* mouse)
{
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    // Shows the editing pointer over a lane; elsewhere 0 leaves the move to others.
    const MultipleIndex hit = m_currentData->GetLanes().CheckRegion(
        m_currentData->GetImageChannel(), output->toRaw(mouse->GetPoint()), ImageTolerance());
    if (hit.lane < 0) return 0;
    if (SV::Window* w = mouse->GetWindow()) w->SetPointer(BandEditPointer());
    return 1;
}

int32_t LaneDoc::BandRight(XMouse*)
{
    // A right click confirms the edited band, like the Return key. Without a valid band it returns
    // 0, unlike DragBandRight, which takes the click in any case.
    if (XApp* app = XApp::Get())
        if (app->GetActiveData()) ActivateData(app->GetActiveData());
    if (!m_currentData || !m_currentData->GetDragPeak().IsValid()) return 0;
    return PeakEnter(true);
}

// Handles presses while a band is being edited. The part hit becomes the drag mode: 1 moves the
// start, 2 the end and 4 the whole band. A single press beside the band is still taken, but starts
// no drag.
int32_t LaneDoc::DragBandLeft(XMouse* mouse)
{
    if (XApp* app = XApp::Get())
        if (app->GetActiveData()) ActivateData(app->GetActiveData());
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    if (mouse->GetClicks() >= 2) return ActivateBand(mouse);
    const BandDragParam p =
        m_currentData->GetBandDragParam(output->toRaw(mouse->GetPoint()), ImageTolerance());
    if (p.part == 1 || p.part == 2 || p.part == 4) {
        DragPeak drag = m_currentData->GetDragPeak();
        drag.SetDragMode(p.part);
        m_currentData->ChangeDragPeak(drag, false);
        (void)BandBeginDrag(mouse);
    }
    return 1;
}

// Chooses the pointer from the direction in which the band moves on the screen, which depends on
// both the lane's direction and the rotation of the image.
int32_t LaneDoc::DragBandMove(XMouse* mouse)
{
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    const BandDragParam p =
        m_currentData->GetBandDragParam(output->toRaw(mouse->GetPoint()), ImageTolerance());
    const LaneList::LanePtr lane = m_currentData->GetLanes().GetLaneAt(p.lane);
    if (!lane || (p.part != 1 && p.part != 2 && p.part != 4)) return 0;
    const bool vertical = lane->GetLaneRegion().IsVertical(false);
    const bool horizontal = lane->GetLaneRegion().IsHorizontal(false);
    // Bit 0 of the rotation value is dropped and each remaining step counts 45 degrees: 2 and 3
    // both give 90, and 6 gives 270. At 90 and 270 the axes change places, so a vertical lane gets
    // the pointers of a horizontal one.
    const int angle = (output->GetRotOp() & ~1) * 45;
    const bool turned = angle == 90 || angle == 270;
    // Stays the cross for a lane that is neither vertical nor horizontal.
    XPOINTER kind = XPOINTER_CROSS;
    if (p.part == 4) {
        if ((vertical && turned) || (horizontal && !turned))
            kind = XPOINTER_H_SIZE;
        else if ((horizontal && turned) || (vertical && !turned))
            kind = XPOINTER_V_SIZE;
    } else {
        if ((vertical && turned) || (horizontal && !turned))
            kind = XPOINTER_H_SPLIT;
        else if ((horizontal && turned) || (vertical && !turned))
            kind = XPOINTER_V_SPLIT;
    }
    if (SV::Window* w = mouse->GetWindow()) w->SetPointer(XPointer::GetPointer(kind));
    return 1;
}

int32_t LaneDoc::DragBandRight(XMouse*)
{
    if (XApp* app = XApp::Get())
        if (app->GetActiveData()) ActivateData(app->GetActiveData());
    if (!ImageOutput() || !m_currentData) return 0;
    if (m_currentData->GetDragPeak().IsValid()) (void)PeakEnter(true);
    return 1;
}

// Swaps the resting display of the band for the XOR lines used while dragging. The drag mode must
// be set in the stored band before this is called, since it is read here.
int32_t LaneDoc::BandBeginDrag(XMouse* mouse)
{
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    const DragPeak& drag = m_currentData->GetDragPeak();
    const LaneList::LanePtr lane = m_currentData->GetLanes().GetLaneAt(drag.GetLaneIndex());
    if (!lane) return 0;
    DrawDragPeak();
    (void)output->SetXORMode(true);
    if (SV::Window* graph = GetGraphWindow()) {
        (void)graph->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
        (void)graph->ChangeRasterOp(SV::ROP_XOR);
    }
    SV::Window* window = mouse->GetWindow();
    // A new band in mode 5 gets BandOkDrag as third handler, which does nothing, so its drag is
    // finished through BandUpDrag. The choice is made once here; the later change from mode 5 to 2
    // does not affect it.
    mouse->LinkDraging(window, LINK(this, LaneDoc, BandMoveDrag), LINK(this, LaneDoc, BandUpDrag),
                       drag.GetDragMode() == 5 ? LINK(this, LaneDoc, BandOkDrag)
                                               : LINK(this, LaneDoc, BandEndDrag));
    // Holds the mouse within the lane's bounding rectangle in device coordinates.
    const SV::T_RECTANGLE<short> limit = output->toDevice(lane->GetLaneRegion().UnionRect());
    mouse->Capture(&limit);
    BandDrawDrag();
    return 1;
}

// Works on a copy of the band, so that the stored one can still be erased at its old position. A
// point without a position on the profile leaves band and display as they are.
int32_t LaneDoc::BandMoveDrag(XMouse* mouse)
{
    XOutput* output = ImageOutput();
    if (!mouse || !output || !m_currentData) return 0;
    DragPeak drag = m_currentData->GetDragPeak();
    const LaneList::LanePtr lane = m_currentData->GetLanes().GetLaneAt(drag.GetLaneIndex());
    const ImgProfile* profile =
        lane ? lane->GetImgProfile(drag.GetChannelIndex() >= 0 ? drag.GetChannelIndex() : 0).get()
             : nullptr;
    double x = 0;
    if (!profile || !BandReference(*profile, output->toRaw(mouse->GetPoint()), x)) return 1;
    switch (drag.GetDragMode()) {
    case 1:
        drag.SetStart(x);
        break;
    // The first move of a new band turns mode 5 into 2. From then on the start stays at the press
    // point and the end follows the mouse.
    case 5:
        drag.SetDragMode(2);
        [[fallthrough]];
    case 2:
        drag.SetEnd(x);
        break;
    case 4: {
        // Both ends shift by the distance since the previous mouse point, so the width is kept:
        // from 340 to 352.5 each moves by 12.5.
        double previous = 0;
        if (!BandReference(*profile, output->toRaw(mouse->OldPoint().Point()), previous)) return 1;
        drag.MoveStart(x - previous);
        drag.MoveEnd(x - previous);
        break;
    }
    default:
        return 1;
    }
    // BandDrawDrag draws the stored band, so this call erases the old lines and the one after
    // ChangeDragPeak draws the new ones.
    BandDrawDrag();
    m_currentData->ChangeDragPeak(drag, true);
    BandDrawDrag();
    return 1;
}

int32_t LaneDoc::BandUpDrag(XMouse* mouse)
{
    return BandEndDrag(mouse);
}

int32_t LaneDoc::BandOkDrag(XMouse*)
{
    return 1;
}

// The drag lines must be removed while graph and image are still in XOR mode, hence the first
// call. Then the resting display returns and both go back to normal drawing.
int32_t LaneDoc::BandEndDrag(XMouse* mouse)
{
    BandDrawDrag();
    if (mouse) mouse->UnlinkDraging();
    DrawDragPeak();
    if (SV::Window* graph = GetGraphWindow()) (void)graph->ChangeRasterOp(SV::ROP_OVERPAINT);
    if (XOutput* output = ImageOutput()) (void)output->SetXORMode(false);
    // The editing handlers stay on only while there is a valid band to edit.
    InstallBandOverlays(m_currentData && m_currentData->GetDragPeak().IsValid());
    return 1;
}

// Return applies the band and Escape gives it up, both through PeakEnter. Only the low 12 bits of
// the key code are compared. Other keys are taken without effect.
int32_t LaneDoc::BandKeyCmd(XKey* key)
{
    const uint16_t code = key ? uint16_t(key->GetKeyCode().GetCode() & 0x0FFF) : 0;
    if (code == SV::KEY_RETURN) return PeakEnter(true);
    if (code == SV::KEY_ESCAPE) return PeakEnter(false);
    return 1;
}

int32_t LaneDoc::BandKeyMove(XKey*)
{
    return 1;
}

// Draws the stored band in XOR mode, so calling it twice without a change in between leaves no
// trace. Every change of the band during a drag therefore needs one call before and one after.
void LaneDoc::BandDrawDrag()
{
    if (!m_currentData) return;
    const DragPeak& drag = m_currentData->GetDragPeak();
    if (SV::Window* graph = GetGraphWindow(); graph && drag.IsValid()) {
        // The ends can be in either order, since the mouse may pull one past the other.
        const double low = std::min(drag.GetStart(), drag.GetEnd());
        const double high = std::max(drag.GetStart(), drag.GetEnd());
        // Keeps the raster operation and pen set here from outliving this call.
        graph->Push();
        (void)graph->ChangeRasterOp(SV::ROP_XOR);
        (void)graph->ChangePen(XPen::GetPen(XPEN_DARKCYAN_4));
        (void)m_currentData->DrawVerticalLine(graph, int32_t(low), drag.GetLaneIndex());
        // The end belongs to the band, so its line is drawn one position further: a band from 100
        // to 120 gets lines at 100 and 121. Even a band with start and end both at 100 shows two
        // lines, at 100 and 101, which do not cancel each other out.
        if (low != high + 1.0)
            (void)m_currentData->DrawVerticalLine(graph, int32_t(high + 1.0), drag.GetLaneIndex());
        graph->Pop();
    }
    if (XOutput* output = ImageOutput()) m_currentData->DrawDragBand(*output);
}

// Draws the edited band again when an image is painted. It takes the band from the evaluation
// handed in, not from the current one, so each image shows its own.
void LaneDoc::PaintOverlays(short type, XOutput& output, XData& data)
{
    if (type != 10 && type != 16) return;
    if (LaneDocData* lanes = GetLaneDocData(&data)) lanes->DrawDragBand(output);
}
