// The lane controls' mouse handlers: new lanes drawn from the press point,
// lane searches in a dragged rectangle, lane widths searched in a
// rectangle or measured with a distance, and single bands searched where
// the user clicks. Each editor started here gets a dragger that turns the
// editor's events into commands and deletes itself when the editor ends.

#include "modules/lane-control/lane_mouse.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/search/lane_search_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_pointer.h"
#include "lanefind/params/qrv_search_info.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/lane-control/lane_commands.h"
#include "modules/lane-control/lane_control_base.h"
#include "modules/lane-control/lane_controls.h"
#include "modules/lane-control/lane_panels.h"
#include "modules/lane-control/single_band_search.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

#include <cmath>
#include <memory>

namespace {

// The common start of the handlers that begin an editor: the evaluation
// with its master image, lane data and lane finder.
struct MouseStart
{
    XData* data = nullptr;
    OverlayOutputView* view = nullptr;
    LaneData* lanes = nullptr;
    // Shared, so that a dragger can keep the finder for as long as its editor runs; the other
    // three members are plain pointers that own nothing.
    std::shared_ptr<LaneSearchInfo> finder;
};

bool Start(XData* data, XMouse* mouse, MouseStart& start)
{
    // The second press of a double click is refused, so it cannot start another editor on top of
    // the first.
    if (!mouse || mouse->GetClicks() >= 2 || !data) return false;
    start.data = data;
    start.view = d1image::MasterView(data);
    start.lanes = LaneAccess::GetLaneData(data);
    // The struct may be partly filled when this fails, so callers must leave at once on false and
    // not use its members.
    if (!start.view || !start.lanes) return false;
    start.finder = start.lanes->GetLaneSearchInfo();
    return start.finder != nullptr;
}

// The document window the mouse works in: the pane under the pointer may
// be a child of it; without one the evaluation's master window.
XDocWin* WindowOf(XMouse* mouse, XData* data)
{
    // Climbs from the window under the pointer to the first ancestor that is a document window.
    // Without a mouse the loop does not run and the master window is used, or null without data.
    for (SV::Window* w = mouse ? mouse->GetWindow() : nullptr; w; w = w->GetParent())
        if (auto* window = dynamic_cast<XDocWin*>(w)) return window;
    return data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
}

// The follow-up searches of new lanes the finder asks for, each its own step.
void RunFollowUpSearches(XData& data, int32_t flags)
{
    // The base search runs before the peak search. A factory may return null, and that step is
    // then skipped without stopping the other.
    if (flags & LANEFLAG_BASE_SEARCH)
        if (std::unique_ptr<BaseSearchCommand> base{CreateBaseSearchCommand(data)})
            (void)base->Do();
    if (flags & LANEFLAG_PEAK_SEARCH)
        if (std::unique_ptr<PeakSearchCommand> peaks{PeakSearchCommand::Create(data)})
            (void)peaks->Do();
}

// Starts the creation editor of a new lane overlay. The editor sends what
// happens while it runs (every drag, its start on the window, a cancel)
// only to its start link, and hands its end link to the command that
// creates the overlay, which keeps it for undo and redo. So the dragger
// is the start link, and the end link is the overlay manager's client of
// lane overlays, the 1D data, which takes the finished overlay as a new
// lane: the dragger is gone once the editor has ended, the 1D data lives
// as long as the evaluation. Both hear the editor's end.
bool EditNewLane(const std::shared_ptr<XOverlayData>& overlay, OverlayOutputView& view,
                 NewLaneDragger& dragger, XMouse* mouse, XDocWin* window)
{
    // Without a receiver for the finished overlay no editor is started. On false the dragger has
    // not been taken over and the caller must delete it; on true it deletes itself at the editor's
    // end.
    const EventLink accept = view.GetOverlayManager().GetEventHandler(overlay.get());
    if (!accept.IsSet()) return false;
    return XOverlayData::Edit2(overlay, view.GetOutput(), dragger.Link(), accept, mouse,
                               OVREDIT_CREATE_DRAG, window) != nullptr;
}

void SetPointer(XMouse* mouse, XPOINTER kind)
{
    if (mouse && mouse->GetWindow()) mouse->GetWindow()->SetPointer(XPointer::GetPointer(kind));
}

} // namespace

// ------------------------------------------------------------ draggers

NewLaneDragger::NewLaneDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder,
                               LanePanelInterface* panel)
    : m_data(&data), m_finder(std::move(finder)), m_panel(panel)
{
}

NewLaneDragger::~NewLaneDragger() = default;

// Runs through the life of one editor: drags update the profile, a cancel is only noted, and the
// end triggers the follow-up searches and then the deletion. Returns 1 for events it handles and 0
// for others.
int32_t NewLaneDragger::EventHandler(OverlayEvent* event)
{
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        // The drag profile needs a panel, a single grey image and a LineLaneOverlayData. If one is
        // absent the event still counts as handled, and the drag goes on without a profile.
        if (m_panel && event->GetOverlay())
            if (GrayScaleImage* grey = d1image::GreyImage(m_data))
                if (auto* lane = dynamic_cast<LineLaneOverlayData*>(event->GetOverlay().get()))
                    m_panel->ShowDragProfile(*grey, lane->GetLineLaneRegion());
        return 1;
    case OVREVT_EDITOR_END:
        // The mode is read now and not when the drag began, so a setting changed in between
        // counts. The searches must come before the deletion, as they use the members.
        if (!m_cancelled && m_finder) RunFollowUpSearches(*m_data, m_finder->GetMode());
        delete this;
        return 1;
    case OVREVT_EDITOR_CANCEL:
        // The dragger must not be deleted here: the editor's end still has to reach it, and finds
        // this flag set so that no searches run for a lane that was given up.
        m_cancelled = true;
        return 1;
    case OVREVT_CHANGE_BEGIN:
        if (XApp* app = m_data->GetApp())
            (void)app->MsgToActiveXCtl(LaneIds::PROFILE, 1017, 0, m_data);
        return 1;
    default:
        return 0;
    }
}

LaneSearchDragger::LaneSearchDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder)
    : m_data(&data), m_finder(std::move(finder))
{
}

LaneSearchDragger::~LaneSearchDragger() = default;

SV::T_RECTANGLE<int32_t> LaneSearchDragger::SelectionRect(const XOverlayData* overlay)
{
    const auto* area = dynamic_cast<const SelectArea*>(overlay);
    // A null overlay also ends here, because the cast of a null pointer gives null.
    if (!area) return SV::T_RECTANGLE<int32_t>();
    const SV::T_POINT<int32_t> p = area->GetSelPoint();
    const SV::T_SIZE<int32_t> s = area->GetSelSize();
    return SV::T_RECTANGLE<int32_t>(p, s);
}

bool LaneSearchDragger::WideEnough(const SV::T_RECTANGLE<int32_t>& rect, double half)
{
    // Equal edges count as 0 and not as 1 pixel, so a selection without extent is narrower than
    // any positive half width. Edges 10 and 19 give 10 in either order, because the difference is
    // taken without its sign.
    const auto extent = [](int32_t a, int32_t b) { return a == b ? 0 : std::abs(b - a) + 1; };
    const int32_t width = rect.IsEmpty() ? 0 : extent(rect.Left(), rect.Right());
    const int32_t height = rect.IsEmpty() ? 0 : extent(rect.Top(), rect.Bottom());
    // With an extent of 10 by 30, a half width of 10 passes and 10.5 fails. A half width of 0 lets
    // even an empty rectangle through.
    return !(half > width || half > height);
}

int32_t LaneSearchDragger::EventHandler(OverlayEvent* event)
{
    switch (event->GetType()) {
    case OVREVT_EDITOR_END:
        delete this;
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT: {
        const SV::T_RECTANGLE<int32_t> rect = SelectionRect(event->GetOverlay().get());
        // Too small a selection, such as a plain click, is reported as unhandled and starts no
        // search. The dragger stays alive until the editor ends.
        if (!m_finder || !WideEnough(rect, m_finder->GetHalfLaneWidthPixel())) return 0;
        std::unique_ptr<SearchLaneCommand> search{CreateSearchLaneCommand(*m_data, rect)};
        if (search) (void)search->Do();
        return 1;
    }
    default:
        return 0;
    }
}

LaneWidthSearchDragger::LaneWidthSearchDragger(XData& data,
                                               std::shared_ptr<LaneSearchInfo_QRV> finder,
                                               LanePanelInterface* panel)
    : m_data(&data), m_finder(std::move(finder)), m_panel(panel)
{
}

LaneWidthSearchDragger::~LaneWidthSearchDragger() = default;

// Measures once the user has finished a selection, and then either passes the width on or explains
// the failure. The dragger is not deleted by this, only by the editor's end.
int32_t LaneWidthSearchDragger::EventHandler(OverlayEvent* event)
{
    switch (event->GetType()) {
    case OVREVT_EDITOR_END:
        delete this;
        return 1;
    case OVREVT_SELECT_IN_RECT:
    case OVREVT_SELECT_AT_POINT: {
        XApp* app = m_data->GetApp();
        if (app) app->SetStatusText(SV::String("Determining width of lane..."));
        GrayScaleImage* grey = d1image::GreyImage(m_data);
        if (!grey || !m_finder) return 1;
        const SV::T_RECTANGLE<int32_t> rect =
            LaneSearchDragger::SelectionRect(event->GetOverlay().get());
        // A result of 0 or less means that no width was found and leads to the message below.
        const long half = m_finder->SearchLaneWidth(*grey, rect);
        if (half > 0) {
            // The width travels as the address of this local variable, so it has to be a double
            // and is valid only while this block runs.
            double value = double(half);
            if (app)
                (void)app->CmdToXId(LaneIds::PROFILE, 1014, reinterpret_cast<XParam>(&value),
                                    m_data);
            if (app) app->SetStatusText(SV::String());
            if (m_panel) m_panel->UpdatePanel();
        } else {
            const SV::String text("Width of lane could not be determined.");
            // The short text goes to the status line, the full list of reasons into the box.
            // Without an application object the box still appears.
            if (app) app->SetStatusText(text);
            SV::String message = text + "\n This may have the following reasons:" +
                                 "\n  - The run direction is not set properly." +
                                 "\n  - The band you've chosen is too faint to be detected by "
                                 "the algorithm." +
                                 "\n  - The edges of the selection you've chosen are lying on a "
                                 "band on a second lane.";
            message.ConvertLineEnd();
            SV::MessBox box(SV::Application::GetAppWindow(), 16, SV::String("VEXA"), message);
            (void)box.Execute();
        }
        return 1;
    }
    default:
        return 0;
    }
}

LaneWidthDragger::LaneWidthDragger(XData& data, std::shared_ptr<LaneSearchInfo> finder,
                                   LanePanelInterface* panel)
    : m_data(&data), m_finder(std::move(finder)), m_panel(panel)
{
}

LaneWidthDragger::~LaneWidthDragger() = default;

double LaneWidthDragger::HalfWidth(double distance)
{
    // Written as a negated comparison so that NaN is caught too; infinity is caught by the second
    // test.
    if (!(distance > 0) || !std::isfinite(distance)) return 0.0;
    // Rounds the distance to whole pixels and takes the half width on either side of a centre
    // pixel: 9.6 becomes 10 and gives 4.5. NewLaneRegion goes the other way with 2 * b + 1, which
    // makes 10 of 4.5 again.
    return (std::floor(distance + 0.5) - 1) / 2;
}

// The half width is worked out anew from the event's overlay. Drags only display it, an accept
// stores it, and the editor's end passes the stored value on, since the final event need not carry
// a distance overlay.
int32_t LaneWidthDragger::EventHandler(OverlayEvent* event)
{
    const auto* distance = dynamic_cast<const DistanceOverlay*>(event->GetOverlay().get());
    double half = distance ? HalfWidth(distance->GetDistance()) : 0.0;
    switch (event->GetType()) {
    case OVREVT_OVERLAY:
        if (m_panel) m_panel->ShowHalfWidth(half);
        return 1;
    case OVREVT_ACCEPT:
        // Set when the editor has ended: the editor first keeps the
        // measurement as a created overlay, which is no step of the user's.
        m_accepted = half;
        return 1;
    case OVREVT_EDITOR_END: {
        UndoBuffer& undo = m_data->GetUndoBuffer();
        // The member starts at -1, so a negative value means that nothing was accepted. A half
        // width of 0 does count as accepted.
        if (m_accepted >= 0) {
            // Only a creation command is taken off, so an unrelated step of the user's stays in
            // the buffer. This must happen before the width is sent, because a step added by that
            // call would become the current one.
            if (dynamic_cast<CreateOverlayCommand*>(undo.GetCurrentCommand()))
                undo.RemoveCurrentCommand();
            double width = m_accepted;
            if (XApp* app = m_data->GetApp())
                (void)app->CmdToXId(LaneIds::PROFILE, 1014, reinterpret_cast<XParam>(&width),
                                    m_data);
        }
        // Also done after a cancel, because the drag has put provisional half widths on the panel.
        if (m_panel) m_panel->UpdatePanel();
        delete this;
        return 0;
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------------ handlers

LineLaneRegion LaneControlBase::NewLaneRegion(const LaneSearchInfo& finder, XData& data,
                                              const XOutput& output,
                                              const SV::T_POINT<int32_t>& press,
                                              const SV::T_POINT<int32_t>& current, bool& ok)
{
    // Only a direction the switch does not know clears this; the region returned then is a default
    // one and must not be used.
    ok = true;
    const double b = finder.GetHalfLaneWidthPixel();
    // The full lane width of 2 * b + 1 pixels is converted in both directions, because the output
    // may scale them differently. A half width of 4.5 gives 10 by 10 raw pixels, or 20 by 20 on
    // the device at double size.
    const SV::T_SIZE<short> device =
        output.toDevice(SV::T_SIZE<int32_t>(int32_t(2 * b + 1), int32_t(2 * b + 1)));
    const double w = device.Width(), h = device.Height();
    int32_t mode = finder.GetMode() & LANEFLAG_NEW_DIRECTION_MASK;
    // Horizontal and vertical at once is no direction: arbitrary.
    if (mode == (LANEFLAG_NEW_HORIZONTAL | LANEFLAG_NEW_VERTICAL)) mode = LANEFLAG_NEW_ARBITRARY;
    const SV::T_POINT<short> p = output.toDevice(press);
    SV::T_POINT<short> c = output.toDevice(current);
    double half = 0;
    short type = LANE_POLYGON;
    DPoint direction;
    switch (mode) {
    case LANEFLAG_NEW_ARBITRARY:
        // The mean of (w - 1) / 2 and (h - 1) / 2, as the lane may run at any angle. For w = 21
        // and h = 11 these are 10 and 5, and the result is 7.5.
        half = (w + h - 2) / 4;
        break;
    case LANEFLAG_NEW_HORIZONTAL:
        // A horizontal lane extends to its sides vertically, so its half width comes from the
        // height; a vertical lane uses the width.
        half = (h - 1) / 2;
        type = LANE_HORIZONTAL;
        break;
    case LANEFLAG_NEW_VERTICAL:
        half = (w - 1) / 2;
        type = LANE_VERTICAL;
        break;
    case LANEFLAG_NEW_RUN_DIRECTION: {
        double run[2];
        (void)LaneAccess::AskRunDirection(data, run);
        direction = DPoint(run[0], run[1]);
        DPoint onLine(c.X(), c.Y());
        // The current point is moved onto the line through the press point along the run
        // direction, so the drag sets the length of the lane but not its slope.
        onLine.ProjectToLine(DPoint(p.X(), p.Y()), direction);
        // Cuts off the fraction towards zero: 10.7 becomes 10 and -10.7 becomes -10.
        c = SV::T_POINT<short>(short(std::trunc(onLine.X())), short(std::trunc(onLine.Y())));
        half = (w - 1) / 2;
        break;
    }
    default:
        ok = false;
        return LineLaneRegion();
    }
    // The region in raw coordinates: the device half width as a raw length.
    const DSize rawHalf = output.toRaw(DSize(half, half));
    // The side is chosen as in the switch: height for horizontal lanes, width for the rest. The
    // absolute value keeps the half width positive where an axis is mirrored.
    LineLaneRegion region(output.toRaw(p), output.toRaw(c),
                          mode == LANEFLAG_NEW_HORIZONTAL ? std::fabs(rawHalf.Height())
                                                          : std::fabs(rawHalf.Width()),
                          0, type);
    // Only lanes along the run direction carry a direction of their own; for the others the two
    // end points settle it.
    if (mode == LANEFLAG_NEW_RUN_DIRECTION) {
        region.SetFlags(region.GetFlags() | 0x20);
        region.SetDirection(direction);
    }
    return region;
}

int32_t LaneControlBase::NewLaneDown(XMouse* mouse)
{
    MouseStart start;
    if (!Start(GetXData(), mouse, start)) return 0;
    XOutput& output = start.view->GetOutput();
    // The point where the button went down counts here, not where the pointer is now, so a lane
    // begins exactly at the press.
    const SV::T_POINT<int32_t> press = output.toRaw(mouse->StartPoint().Point());
    // Without an image RawImageRect is empty, so no lane can be started.
    if (!RawImageRect(start.data).IsInside(press)) return 0;
    bool ok = false;
    const LineLaneRegion region = NewLaneRegion(*start.finder, *start.data, output, press,
                                                output.toRaw(mouse->GetPoint()), ok);
    // Left before the dragger is made, so nothing has to be freed here.
    if (!ok) return 0;
    auto* dragger = new NewLaneDragger(*start.data, start.finder, m_lanePanel);
    auto overlay = std::make_shared<LineLaneOverlayData>(region, nullptr, "");
    if (!EditNewLane(overlay, *start.view, *dragger, mouse, WindowOf(mouse, start.data))) {
        // No editor runs, so no end event will delete the dragger; it has to be done here.
        delete dragger;
        return 0;
    }
    return 1;
}

int32_t LaneControlBase::NewLaneMove(XMouse* mouse)
{
    SetPointer(mouse, XPOINTER_CROSS);
    return 1;
}

int32_t LaneControlBase::SearchLaneDown(XMouse* mouse)
{
    MouseStart start;
    if (!Start(GetXData(), mouse, start)) return 0;
    auto area = std::make_shared<SelectArea>(start.view->GetOutput().toRaw(mouse->GetPoint()), 0);
    auto* dragger = new LaneSearchDragger(*start.data, start.finder);
    // Unlike a new lane, the selection area is not to become part of the data, so the dragger is
    // the only receiver given and no accept link is needed.
    if (!XOverlayData::Edit(area, start.view->GetOutput(), dragger->Link(), mouse,
                            OVREDIT_CREATE_DRAG, WindowOf(mouse, start.data))) {
        delete dragger;
        return 0;
    }
    return 1;
}

int32_t LaneControlBase::SearchLaneMove(XMouse* mouse)
{
    const unsigned short mode = mouse ? mouse->GetId() : 0;
    // Modes 2019 and 2020 get the pointer for several lanes; the others, and a missing mouse, fall
    // to the single one.
    SetPointer(mouse, mode == 2019 || mode == 2020 ? XPOINTER_MULTLANE : XPOINTER_AUTOLANE);
    return 1;
}

int32_t LaneControlBase::SearchLaneWidthDown(XMouse* mouse)
{
    MouseStart start;
    if (!Start(GetXData(), mouse, start)) return 0;
    // Only the QRV finder is used to measure a width from the image. With another finder the press
    // is not handled and no editor starts.
    auto qrv = std::dynamic_pointer_cast<LaneSearchInfo_QRV>(start.finder);
    if (!qrv) return 0;
    auto area = std::make_shared<SelectArea>(start.view->GetOutput().toRaw(mouse->GetPoint()), 0);
    auto* dragger = new LaneWidthSearchDragger(*start.data, qrv, m_lanePanel);
    if (!XOverlayData::Edit(area, start.view->GetOutput(), dragger->Link(), mouse,
                            OVREDIT_CREATE_DRAG, WindowOf(mouse, start.data))) {
        delete dragger;
        return 0;
    }
    return 1;
}

int32_t LaneControlBase::SearchLaneWidthMove(XMouse* mouse)
{
    SetPointer(mouse, XPOINTER_SRLNWDTH);
    return 1;
}

int32_t LaneControlBase::ManualLaneWidthDown(XMouse* mouse)
{
    MouseStart start;
    if (!Start(GetXData(), mouse, start)) return 0;
    auto distance = std::make_shared<DistanceOverlay>(OVRKIND_DISTANCE);
    distance->SetUnit(start.lanes->GetLengthUnit().unit);
    // Made at the origin: the editor moves a new overlay to the press
    // point itself (placed there already, its start landed at twice it).
    distance->SetEdge(0, SV::T_POINT<int32_t>(0, 0));
    distance->SetEdge(1, SV::T_POINT<int32_t>(0, 0));
    auto* dragger = new LaneWidthDragger(*start.data, start.finder, m_lanePanel);
    if (!XOverlayData::Edit(distance, start.view->GetOutput(), dragger->Link(), mouse,
                            OVREDIT_CREATE_DRAG, WindowOf(mouse, start.data))) {
        delete dragger;
        return 0;
    }
    return 1;
}

int32_t LaneControlBase::SearchPeakOnImageWinDown(XMouse* mouse)
{
    XData* data = mouse ? static_cast<XData*>(mouse->GetData()) : nullptr;
    // The data attached to the mouse event takes precedence, and the control's own data is the
    // fallback.
    if (!data) data = GetXData();
    if (data) {
        PeakSearchAtImagePositionCommand command(*data, mouse->GetPoint());
        (void)command.Do();
    }
    return 1;
}

int32_t LaneControlBase::SearchPeakOnImageWinMove(XMouse* mouse)
{
    XData* data = GetXData();
    OverlayOutputView* view = d1image::MasterView(data);
    LaneData* lanes = LaneAccess::GetLaneData(data);
    if (!mouse || !view || !lanes) return 0;
    const SV::T_POINT<int32_t> raw = view->GetOutput().toRaw(mouse->GetPoint());
    // Off a lane the pointer is left alone and the move is reported as unhandled, so the cross
    // shows only where a click can hit a lane.
    if (!lanes->LaneOver(SV::T_POINT<short>(short(raw.X()), short(raw.Y())))) return 0;
    SetPointer(mouse, XPOINTER_CROSS);
    return 1;
}

int32_t LaneControlBase::SearchPeakOnLaneWinDown(XMouse* mouse)
{
    XData* data = GetXData();
    if (!data || !mouse) return 1;
    // The factory may return null, in which case nothing is done; the press counts as handled all
    // the same.
    std::unique_ptr<PeakSearchAtProfilePositionCommand> command{
        CreatePeakSearchAtProfilePositionCommand(*data, *mouse)};
    if (command) (void)command->Do();
    return 1;
}

int32_t LaneControlBase::SearchPeakOnLaneWinMove(XMouse* mouse)
{
    SetPointer(mouse, XPOINTER_CROSS);
    return 1;
}

SV::T_RECTANGLE<int32_t> LaneControlBase::RawImageRect(const XData* data)
{
    // A single grey image comes first. If there is none, or it has no raw data, the common
    // parameters of a multiple image are asked, and without either the rectangle is empty.
    if (GrayScaleImage* grey = d1image::GreyImage(data))
        if (const auto raw = grey->GetImageRawData()) return raw->GetDataRect();
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data))
        return multi->GetCommonParameter().GetDataRect();
    return SV::T_RECTANGLE<int32_t>();
}

// ------------------------------------------------------------ crystallography

int32_t LaneControl::RingLaneDown(XMouse* mouse)
{
    MouseStart start;
    if (!Start(GetXData(), mouse, start)) return 0;
    XOutput& output = start.view->GetOutput();
    // Here a is the press point and b the current pointer position, both in raw coordinates like
    // the ring built from them. Only the press has to lie inside the image.
    DPoint a(output.toRaw(mouse->StartPoint().Point()));
    const DPoint b(output.toRaw(mouse->GetPoint()));
    if (!RawImageRect(start.data).IsInside(SV::T_POINT<int32_t>(int32_t(a.X()), int32_t(a.Y()))))
        return 0;
    DEllipse ellipse;
    // The local ellipse is handed over by address and shapes the ring afterwards. Without an
    // application object it keeps its default state.
    if (XApp* app = start.data->GetApp())
        (void)app->CmdToAny(4006, reinterpret_cast<XParam>(&ellipse), start.data);
    DRingSegment ring(ellipse, 0.8);
    const DPoint centre = ring.GetCenter();
    // Keeps the outer start at least as far from the centre as the inner end. With the centre at
    // (0, 0), a at (3, 4) and b at (6, 8), the distances are 5 and 10, so a moves to b; with the
    // points exchanged both stay.
    if (std::hypot(b.X() - centre.X(), b.Y() - centre.Y()) >
        std::hypot(a.X() - centre.X(), a.Y() - centre.Y()))
        a = b;
    ring.SetOuterSegStart(a);
    ring.SetInnerSegEnd(b);
    std::shared_ptr<EllipseLaneOverlayData> overlay;
    if (mouse->GetId() == LaneIds::MOUSE_NEW_RADIAL)
        overlay = std::make_shared<EllipseLaneOverlayData>(RadialLaneRegion(ring), nullptr);
    else
        overlay = std::make_shared<EllipseLaneOverlayData>(AngleLaneRegion(ring), nullptr);
    // The same dragger as for straight lanes, so the follow-up searches run for rings too, and a
    // cancel suppresses them in the same way.
    auto* dragger = new NewLaneDragger(*start.data, start.finder, GetLanePanel());
    if (!EditNewLane(overlay, *start.view, *dragger, mouse, nullptr)) {
        delete dragger;
        return 0;
    }
    return 1;
}
