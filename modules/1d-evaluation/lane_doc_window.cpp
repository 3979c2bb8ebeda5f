/*
 * Builds the document window of lane profiles and carries out its tool commands. Resize derives
 * the place of graph, strip, splitter and table from one split position, while the strip's list
 * floats over the panes. Clicks arrive through links at the document window, which changes the
 * lane data, tells the document and the application, and brings the strip back in line through
 * UpdateControl. The document window and the graph pane hold the same LaneDocData pointer, which
 * may be null. A selection change is framed by messages to the document: 1 before it, 2 once it is
 * done, 3 on leaving without a completed change.
 */
#include "modules/1d-evaluation/lane_doc_window.h"

#include "base/geometry/interpolation.h"
#include "base/x_unit.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_command.h"
#include "graphtable/documents/table_draw_window.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "modules/1d-evaluation/lane_commands.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/splitter.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cstdio>

namespace {

// The strip's height of 26 plus one: the strip starts this far above the split line, and the graph
// pane ends there.
constexpr short kStripGap = 27;
constexpr unsigned short kMouseBase = 1907;
constexpr unsigned short kMouseMark = 1901;

// The corners are inclusive, so an area of 400 by 300 gives right 399 and bottom 299. A width or
// height of zero or less gives the default rectangle instead of negative corners.
SV::T_RECTANGLE<short> DragRect(int w, int h)
{
    if (w <= 0 || h <= 0) return SV::T_RECTANGLE<short>();
    return SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1));
}

} // namespace

// ------------------------------------------------------------ LaneSelectList

LaneSelectList::LaneSelectList(SV::Window* parent) : SV::MultiListBox(parent, SV::WB_BORDER)
{
    // PlaceToolBoxList reads this height to decide whether the list opens above or below the
    // strip.
    SetSizePixel(SV::T_SIZE<short>(220, 160));
    Hide();
}

// --------------------------------------------------------------- LaneToolBox

LaneToolBox::LaneToolBox(LaneDocWindow* window)
    : SV::Window(window, SV::ResId(RID)), m_window(window),
      m_list(std::make_unique<LaneSelectList>(window))
{
    {
        // The controls are created while the record scope is open. Number 1 serves both the first
        // tool box and the text, so a number is unique only among controls of one kind. The list
        // stays outside: it is a child of the document window, so that it can lie over the panes
        // instead of being confined to the strip.
        SV::WindowRecordScope scope(window, this, SV::ResId(RID));
        m_select = std::make_unique<XToolBox>(this, SV::ResId(1));
        m_main = std::make_unique<XToolBox>(this, SV::ResId(2));
        m_text = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    }
    // The handlers belong to the document window, not to the strip, as they need the lane data and
    // the document.
    m_select->ChangeSelectHdl(LINK(window, LaneDocWindow, MoreClickHdl));
    m_list->ChangeSelectHdl(LINK(window, LaneDocWindow, ListSelectHdl));
    m_list->ChangeDoubleClickHdl(LINK(window, LaneDocWindow, ListSelectDblClkHdl));
    m_main->ChangeSelectHdl(LINK(window, LaneDocWindow, ToolSelectHdl));
    FitMainBox();
    m_text->Show();
    const short h = m_select->GetSizePixel().Height();
    // Centred in the strip: a box 20 pixels high goes to y 3.
    m_select->SetPosPixel(SV::T_POINT<short>(2, short((HEIGHT - h) / 2)));
    m_select->Show();
    m_main->Show();
}

LaneToolBox::~LaneToolBox() = default;

void LaneToolBox::FitMainBox()
{
    // As wide as its items; no higher than the strip, which is as high as
    // its items' buttons.
    const SV::T_POINT<short> main = m_main->GetPosPixel();
    const SV::T_SIZE<short> items = m_main->CalcWindowSizePixel();
    // With the box at y 3 the height is capped at 23, so that it ends at the strip's lower edge.
    const SV::T_SIZE<short> wanted(items.Width(),
                                   std::min<short>(items.Height(), short(HEIGHT - main.Y())));
    // The text's place follows from the main box's position and width, so an unchanged size needs
    // no new layout. UpdateControl calls this on each refresh, where that is the usual case.
    if (wanted == m_main->GetSizePixel()) return;
    m_main->SetSizePixel(wanted);
    m_text->SetPosPixel(
        SV::T_POINT<short>(short(main.X() + m_main->GetSizePixel().Width() + 4), 6));
}

void PlaceToolBoxList(SV::Window& box, SV::Window& owner, SV::Window& list)
{
    // The conversion goes through screen coordinates because the strip and the list count from
    // different origins.
    const SV::T_POINT<short> p =
        owner.ScreenToOutputPixel(box.OutputToScreenPixel(SV::T_POINT<short>(0, 1)));
    const short height = list.GetSizePixel().Height();
    // For a list 160 high, p.Y() 274 gives y 114, above the strip. With p.Y() 100 there is too
    // little room, so a strip 26 high puts the list at y 126, below it.
    const short y =
        p.Y() < height ? short(p.Y() + box.GetSizePixel().Height()) : short(p.Y() - height);
    list.SetPosPixel(SV::T_POINT<short>(p.X(), y));
}

void LaneToolBox::PlaceList()
{
    PlaceToolBoxList(*this, *m_window, *m_list);
}

// The list is not a child of the strip and does not travel with it, so each resize or move of the
// strip places it again, even while it is hidden.
void LaneToolBox::Resize()
{
    SV::Window::Resize();
    PlaceList();
}

void LaneToolBox::Move()
{
    SV::Window::Move();
    PlaceList();
}

// ----------------------------------------------------------- LaneGraphWindow

LaneGraphWindow::LaneGraphWindow(LaneDocWindow* owner, LaneDocData* data, XMouse* mouse)
    : GraphMouseWindow(owner, data, mouse), m_owner(owner), m_data(data)
{
    ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
}

LaneGraphWindow::~LaneGraphWindow() = default;

void LaneGraphWindow::Paint(const SV::T_RECTANGLE<short>& rect)
{
    GraphDrawWindow::Paint(rect);
    // The overlays come after the graph so that they lie on top of it, and before the XOR drawing,
    // which has to be last: a second XOR restores the pixels only if nothing was painted over them
    // in between.
    if (m_owner) m_owner->PaintOverlays();
    // The edited band and baseline stay drawn (in XOR) while they are
    // edited, so that the editors' next XOR drawing erases them.
    if (m_data) {
        m_data->DrawDragPeak(this);
        m_data->DrawDragBase(this, true, true);
    }
}

void LaneGraphWindow::MouseMove(const SV::MouseEvent& event)
{
    // During a drag the event goes to the document window's mouse alone. The base handling is
    // skipped, so that one movement is not acted on twice.
    if (m_owner && m_owner->GetMouse().IsDragging()) {
        (void)m_owner->GetMouse().Move(this, event, m_data);
        return;
    }
    GraphMouseWindow::MouseMove(event);
}

// ------------------------------------------------------------- LaneDocWindow

LaneDocWindow::LaneDocWindow(LaneDoc* doc, XData& data, const SV::String& title)
    : GraphTableDocWindow(doc, data, title, false), m_doc(doc)
{
    {
        // The scope covers just the construction of the strip, which reads its controls from
        // resources.
        D1ResourceScope scope(doc);
        m_toolBox = std::make_unique<LaneToolBox>(this);
    }
    // This may be null: the table pane then gets no data, and UpdateControl returns at once.
    m_lanes = LaneDoc::GetLaneDocData(&data);
    auto* table = new TableMouseWindow(this, m_lanes ? &m_lanes->GetTablePart() : nullptr, nullptr);
    auto* graph = new LaneGraphWindow(this, m_lanes, &GetMouse());
    SetWindows(graph, table);
    // The right press goes through this window, which selects a band first; the other two go
    // straight to the document.
    ChangeSecondMouse(XMouseAction(LINK(doc, LaneDoc, GraphLDown),
                                   LINK(this, LaneDocWindow, GraphRightDown),
                                   LINK(doc, LaneDoc, GraphMove)));
    ChangeEdit(XEditAction(LINK(doc, LaneDoc, EditCut), LINK(doc, LaneDoc, EditCopy),
                           LINK(doc, LaneDoc, EditPaste), LINK(doc, LaneDoc, EditDelete),
                           LINK(doc, LaneDoc, EditSelect), LINK(doc, LaneDoc, EditUnselect)),
               LINK(static_cast<GraphTableDocWindow*>(this), GraphTableDocWindow, EditCopyContent),
               LINK(doc, LaneDoc, EditActivate));
    ChangeKey(XKeyAction(LINK(doc, LaneDoc, KeyCmd),
                         LINK(static_cast<TableDrawWindow*>(table), TableDrawWindow, TableKeyMove),
                         SV::Link()));
    graph->EnableDrop(true);
    EnableDrop(true);
    if (XApp* app = XApp::Get()) {
        app->SetBoxHdl(&m_toolBox->GetSelectBox());
        app->SetBoxHdl(&m_toolBox->GetMainBox());
        XAppWin* main = app->GetAppWin();
        // Opening the window switches the mouse to kMouseMark only if kMouseBase is the checked
        // item. Any other choice is kept, and without a main window or mouse box nothing changes.
        if (XToolBox* mouse = main ? main->GetMouseBox() : nullptr)
            if (mouse->IsItemChecked(kMouseBase)) app->ChangeMouse(kMouseMark);
    }
    // Needs both m_lanes and m_toolBox, so it can only run after they are set.
    UpdateControl();
    GraphTableDocWindow::InvalidateDocWin();
}

LaneDocWindow::~LaneDocWindow()
{
    // The dragged baseline is kept in the lane data, not in the window, so it would otherwise
    // remain after the window has gone.
    if (m_lanes) m_lanes->GetDragBase().Clear();
    m_lanes = nullptr;
    // The strip and its list are child windows and are destroyed here while their parent still
    // exists.
    m_toolBox.reset();
}

void LaneDocWindow::Resize()
{
    XDocWin::Resize();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const int w = size.Width(), h = size.Height();
    SV::Splitter* splitter = GetSplitter();
    if (splitter) {
        splitter->SetSizePixel(SV::T_SIZE<short>(short(w), 2));
        splitter->SetDragRectPixel(DragRect(w, h));
    }
    // The split position counts in thousandths of the height. With h 600 and position 500, s is
    // 300: the graph takes rows 0 to 272, the strip 273 to 298, the splitter 299 and 300, and the
    // table 301 to 599.
    int s = LinearInt(0, 1000, 0, h, GetSplitPos());
    // Keeps room for the strip at the top. At exactly 27 no height is left for the graph, so it is
    // hidden below.
    if (s < kStripGap) s = kStripGap;
    // With fewer than 26 rows left under the split, the table is hidden and s becomes h. This
    // check comes last and so wins in a low window: with h 40 the minimum of 27 is above 14, and s
    // becomes 40.
    if (s > h - 26) s = h;
    if (SV::Window* graph = GetGraphWindow()) {
        if (s <= kStripGap) {
            graph->Hide();
        } else {
            graph->SetPosSizePixel(SV::T_POINT<short>(0, 0),
                                   SV::T_SIZE<short>(short(w), short(s - kStripGap)));
            graph->Show();
        }
    }
    if (m_toolBox) {
        m_toolBox->SetPosSizePixel(SV::T_POINT<short>(0, short(s - kStripGap)),
                                   SV::T_SIZE<short>(short(w), LaneToolBox::HEIGHT));
        m_toolBox->Show();
    }
    if (SV::Window* table = GetTableWindow()) {
        if (s < h) {
            table->SetPosSizePixel(SV::T_POINT<short>(0, short(s + 1)),
                                   SV::T_SIZE<short>(short(w), short(h - s - 1)));
            table->Show();
        } else {
            table->Hide();
        }
    }
    if (splitter) {
        splitter->SetPosPixel(SV::T_POINT<short>(0, short(s - 1)));
        splitter->SetSizePixel(SV::T_SIZE<short>(short(w), 2));
        splitter->SetDragRectPixel(DragRect(w, h));
        splitter->Show();
    }
}

SV::String LaneDocWindow::DefaultPosWindowString()
{
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    const int w = size.Width(), h = size.Height();
    // The height is what h / 3 leaves over, so rounding loses no row: h 100 gives top 33 and
    // height 67. Without a main window the sizes are 0.
    const XWindowPos position(0, int16_t(h / 3), int16_t(w), int16_t(h - h / 3), true, false, false,
                              0);
    return position.GetString();
}

void LaneDocWindow::UpdateDocWin()
{
    GraphTableDocWindow::UpdateDocWin();
    UpdateControl();
}

void LaneDocWindow::PaintOverlays()
{
    if (!GetXDoc()) return;
    XData* data = GetXData();
    XApp* app = XApp::Get();
    SV::Window* graph = GetGraphWindow();
    if (!app || !data || !graph) return;
    XOutput output(graph);
    app->PaintOverlays(XId(), output, *data);
}

int32_t LaneDocWindow::GraphRightDown(XMouse* mouse)
{
    if (m_lanes && mouse) {
        (void)m_lanes->GetLanes().SelectPeakAt(mouse->GetPoint(), SELECT_RIGHT);
        if (SV::Window* graph = GetGraphWindow()) {
            // Update paints at once, so the newly selected band is on screen before the base
            // handler goes on.
            graph->Invalidate();
            graph->Update();
        }
    }
    return GraphTableDocWindow::GraphRightDown(mouse);
}

// ------------------------------------------------------------- tool strip

void LaneDocWindow::UpdateControl()
{
    if (!m_lanes || !m_toolBox) return;
    XToolBox& box = m_toolBox->GetMainBox();
    const LaneList& lanes = m_lanes->GetLanes();
    const short mode = m_lanes->GetCoordMode();
    // A mode outside 1 to 3 leaves all three items unchecked.
    box.CheckItem(D1TOOL_MULTIPLE, mode == 1);
    box.CheckItem(D1TOOL_TILE, mode == 2);
    box.CheckItem(D1TOOL_3D, mode == 3);

    const LaneIndex first = lanes.GetFirstSelected();
    const bool single = lanes.GetSelectedLanesCount() == 1;
    // Stepping needs exactly one selected lane with a neighbour. Among 5 lanes, index 0 disables
    // Previous and index 4 disables Next; two selected lanes disable both.
    box.EnableItem(D1TOOL_PREVIOUS, single && first > 0);
    box.EnableItem(D1TOOL_NEXT, single && first < lanes.GetCount() - 1);
    // The list is rebuilt on each refresh, so that its marks follow selections made elsewhere, as
    // by StepProfile.
    FillLaneList();
    // The columns as wide as their headers and values need.
    m_lanes->FitTableColumns(true);

    const short base = lanes.GetBaseViewMode();
    box.CheckItem(D1TOOL_HIDE_BASE, base == 0);
    box.CheckItem(D1TOOL_SUBTRACT_BASE, base == 2);
    // Values other than 0 and 2 all count as shown, so exactly one of the three items is checked.
    box.CheckItem(D1TOOL_SHOW_BASE, base != 0 && base != 2);
    const bool aligned = lanes.GetLaneViewMode() == 4;
    box.CheckItem(D1TOOL_ALIGN, aligned);
    // The baseline display can't be switched in the aligned view, nor while BaseSelCount is 0.
    const bool bases = !aligned && lanes.BaseSelCount() != 0;
    for (unsigned short id : {D1TOOL_SHOW_BASE, D1TOOL_HIDE_BASE, D1TOOL_SUBTRACT_BASE})
        box.EnableItem(id, bases);

    const D1LengthUnit& unit = m_lanes->GetLengthUnit();
    char text[160];
    // The precision is passed as an argument, so the number of decimals follows the unit and pixel
    // size. A text too long for the buffer is cut off.
    std::snprintf(text, sizeof text, "%.*lf %s", XUnit::GetDecimalDigits(unit.unit, unit.pixelSize),
                  XUnit::ToUnit(unit.unit, lanes.GetSmoothWidth(), unit.pixelSize),
                  XUnit::GetUnitString(unit.unit).GetStr());
    // The main box as wide as its items once they are laid out as shown,
    // the field behind it as wide as the text it shows, whatever unit and
    // value.
    m_toolBox->FitMainBox();
    SV::FixedText& field = m_toolBox->GetTextField();
    const SV::String shown = SV::String("smoothed by ") + SV::String(text);
    field.SetText(shown);
    const SV::T_SIZE<short> size = field.GetSizePixel();
    const int wanted = field.GetTextWidth(shown) + 8;
    // The field only grows: a shorter text leaves its width as it is. The cap keeps the width
    // within a short.
    if (wanted > size.Width())
        field.SetSizePixel(SV::T_SIZE<short>(short(std::min(wanted, 0x7FFF)), size.Height()));
}

// Makes one entry per lane and channel, with the channels of a lane next to each other. Empty
// names drop their separators too: lane 3 with channel Red and name Probe reads "3, Red: Probe",
// and just "3" without both names.
void LaneDocWindow::FillLaneList()
{
    if (!m_toolBox || !m_lanes) return;
    LaneSelectList& list = m_toolBox->GetList();
    list.Clear();
    const LaneList& lanes = m_lanes->GetLanes();
    for (const LaneList::LanePtr& lane : lanes) {
        if (!lane) continue;
        for (int c = 0; c < lanes.GetChannelCount(); ++c) {
            SV::String entry(long(lane->GetNumber()));
            const SV::String channel = lanes.GetChannelInfo(c).name;
            if (!channel.IsEmpty()) entry += SV::String(", ") + channel;
            if (!lane->GetName().IsEmpty()) entry += SV::String(": ") + lane->GetName();
            const uint16_t at = list.InsertEntry(entry);
            if (lane->IsSelected(c)) list.SelectEntryPos(at, true);
        }
    }
}

// Speaks to this window's own document directly, whereas MsgToAll goes through the application.
// Without a document nothing is sent.
void LaneDocWindow::SendDocMessage(long value)
{
    if (m_doc)
        (void)m_doc->ReceiveMessage(LaneDoc::XID, D1MSG_LANE_SELECT, XParam(value), GetXData());
}

int32_t LaneDocWindow::ListSelectHdl(SV::MultiListBox* box)
{
    if (!m_lanes || !box) return 0;
    // Sent before any lane is touched, since only the loop shows whether something changes.
    // Message 2 or 3 then follows.
    SendDocMessage(1);
    LaneList& lanes = m_lanes->GetLanes();
    const int channels = lanes.GetChannelCount();
    int changes = 0;
    for (LaneIndex i = 0; i < lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = lanes.GetLaneAt(i);
        if (!lane) continue;
        for (int c = 0; c < channels; ++c) {
            // With 2 channels, channel 1 of the lane at index 3 is read from position 7. A change
            // to the entry order in FillLaneList has to be matched here.
            const bool want = box->IsEntryPosSelected(uint16_t(c + channels * i));
            if (want == lane->IsSelected(c)) continue;
            lane->SetSelected(c, want);
            ++changes;
        }
    }
    if (changes > 0) {
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(LaneDoc::XID, D1MSG_LANE_SELECTION, 1, GetXData());
        SendDocMessage(2);
        // A single changed entry leaves the list open for further choices, while several at once
        // close it. The shown flag has to be cleared with it, because MoreClickHdl goes by that
        // flag.
        if (changes > 1) {
            box->Hide();
            m_toolBox->GetList().SetShownList(false);
        }
    } else {
        SendDocMessage(3);
    }
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    return 1;
}

// Only closes the list; taking over the selection is left to ListSelectHdl.
int32_t LaneDocWindow::ListSelectDblClkHdl(SV::MultiListBox* box)
{
    if (box) box->Hide();
    if (m_toolBox) m_toolBox->GetList().SetShownList(false);
    return 1;
}

int32_t LaneDocWindow::MoreClickHdl(SV::ToolBox*)
{
    if (!m_toolBox) return 0;
    LaneSelectList& list = m_toolBox->GetList();
    if (list.IsShownList()) {
        list.Hide();
        list.SetShownList(false);
        return 1;
    }
    // Filled and placed before it is shown, so that it opens with the present selection and at the
    // strip's present position.
    FillLaneList();
    m_toolBox->PlaceList();
    list.SetShownList(true);
    list.Show();
    // Held above the other windows: the list is a child of this window and
    // raised over its panes.
    list.ToTop();
    return 1;
}

int32_t LaneDocWindow::ToolSelectHdl(SV::ToolBox* box)
{
    if (box) RunTool(box->GetCurItemId());
    return 1;
}

// Display mode, alignment and baseline items prepare a command that runs after the switch.
// Smoothing and stepping finish within their own case, and an id not handled here does nothing.
void LaneDocWindow::RunTool(unsigned short id)
{
    if (!m_lanes) return;
    XData* data = GetXData();
    std::unique_ptr<XCommand> command;
    XParam value = 0;
    switch (id) {
    case D1TOOL_MULTIPLE:
    case D1TOOL_TILE:
    case D1TOOL_3D:
        command.reset(m_lanes->CreateGraphCommand(id == D1TOOL_MULTIPLE ? 3103
                                                  : id == D1TOOL_TILE   ? 3104
                                                                        : 3105));
        value = 2;
        break;
    case D1TOOL_ALIGN:
        // Works as a toggle: view mode 4 goes back to 0, and any other mode goes to 4.
        if (data)
            command = std::make_unique<ChangeViewModeCommand>(
                *data, m_lanes, m_lanes->GetLanes().GetLaneViewMode() == 4 ? 0 : 4, true);
        value = 5;
        break;
    case D1TOOL_SHOW_BASE:
    case D1TOOL_HIDE_BASE:
    case D1TOOL_SUBTRACT_BASE:
        if (data)
            command = std::make_unique<ChangeBaseModeCommand>(*data, m_lanes,
                                                              id == D1TOOL_SHOW_BASE   ? 1
                                                              : id == D1TOOL_HIDE_BASE ? 0
                                                                                       : 2);
        break;
    case D1TOOL_SMOOTH:
        // The document's command 1019: the smoothing width asked for.
        if (data) {
            PromptLaneSmoothWidthCommand smooth(*data, m_lanes, m_doc);
            (void)smooth.Do();
        }
        return;
    case D1TOOL_NEXT:
        StepProfile(true);
        return;
    case D1TOOL_PREVIOUS:
        StepProfile(false);
        return;
    default:
        return;
    }
    // With a command, Do is the last step here. The lines below run only when none was made, and
    // then send 2 for a display mode, 5 for the alignment or 0 for a baseline item.
    if (command) {
        (void)command->Do();
        return;
    }
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    UpdateControl();
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(LaneDoc::XID, 5, value, data);
}

// Relies on UpdateControl enabling the two items for a single selected lane only: just the first
// selected lane is deselected here.
void LaneDocWindow::StepProfile(bool next)
{
    if (!m_lanes) return;
    LaneList& lanes = m_lanes->GetLanes();
    const LaneIndex first = lanes.GetFirstSelected();
    SendDocMessage(1);
    if (const LaneList::LanePtr& lane = lanes.GetLaneAt(first)) lane->SetSelected(-1, false);
    const LaneIndex to = LaneIndex(next ? first + 1 : first - 1);
    const LaneList::LanePtr& target = lanes.GetLaneAt(to);
    if (to < 0 || to >= lanes.GetCount() || !target) {
        SendDocMessage(3);
        return;
    }
    target->SetSelected(-1, true);
    if (XApp* app = XApp::Get())
        (void)app->MsgToAll(LaneDoc::XID, D1MSG_LANE_SELECTION, 1, GetXData());
    SendDocMessage(2);
    // Coordinates and report are set up again for the new lane. Invalidate only marks the panes,
    // so they are painted later, from the renewed data.
    m_lanes->CoordInit();
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    (void)m_lanes->InitReport();
    if (SV::Window* table = GetTableWindow()) table->Invalidate();
    // The new lane may be the first or the last one, so Previous and Next have to be worked out
    // again.
    UpdateControl();
}
