// The window of the quantity calibration.
#include "modules/1d-evaluation/quant_cali_window.h"

#include "base/geometry/interpolation.h"
#include "calcurves/calibration.h"
#include "calibration/cali_doc.h"
#include "calibration/cali_graph_data.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "gui/x_mouse.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_doc_window.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/splitter.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window_record_scope.h"

#include <memory>

namespace {

constexpr unsigned short QwkMouseBase = 1907;
constexpr unsigned short QwkMouseMark = 1901;
// Height kept free for the strip above the splitter and thus the smallest split position. The
// strip itself is sized by ChannelToolBox::HEIGHT, so the two values belong together.
constexpr short QwkStripTop = 25;
// With less than this many pixels left below the split the table is hidden.
constexpr short QwkTableGap = 24;

// Sends a message to all documents in the name of the given sender; without an application it is
// dropped.
void QwAnnounce(short sender, int message, XParam value, XData* data)
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(sender, message, value, data);
}

// The corners are inclusive: a window of 300 by 200 gives 0, 0 to 299, 199. An empty window gives
// the default rectangle instead of corners at -1.
SV::T_RECTANGLE<short> QwDragRect(int w, int h)
{
    if (w <= 0 || h <= 0) return SV::T_RECTANGLE<short>();
    return SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1));
}

} // namespace

// ----------------------------------------------------------- ChannelSelectList

ChannelSelectList::ChannelSelectList(SV::Window* parent) : SV::MultiListBox(parent, SV::WB_BORDER)
{
    SetSizePixel(SV::T_SIZE<short>(160, 120));
    // The list stays hidden until MoreClickHdl shows it.
    Hide();
}

// ------------------------------------------------------------- ChannelToolBox

ChannelToolBox::ChannelToolBox(D1CaliDocWin* window)
    : SV::Window(window, SV::ResId(RID)), m_window(window),
      m_list(std::make_unique<ChannelSelectList>(window))
{
    {
        // The scope lasts just for the creation of the three tool boxes, which are read by their
        // resource ids 1 to 3.
        SV::WindowRecordScope scope(window, this, SV::ResId(RID));
        m_select = std::make_unique<XToolBox>(this, SV::ResId(1));
        m_step = std::make_unique<XToolBox>(this, SV::ResId(2));
        m_view = std::make_unique<XToolBox>(this, SV::ResId(3));
    }
    // The handlers belong to the document window, not to the strip: the strip only lays out the
    // controls, while the window knows the calibrations.
    m_select->ChangeClickHdl(LINK(window, D1CaliDocWin, MoreClickHdl));
    m_step->ChangeSelectHdl(LINK(window, D1CaliDocWin, StepSelectHdl));
    m_view->ChangeSelectHdl(LINK(window, D1CaliDocWin, ViewSelectHdl));
    m_list->ChangeSelectHdl(LINK(window, D1CaliDocWin, ListSelectHdl));
    m_list->ChangeDoubleClickHdl(LINK(window, D1CaliDocWin, ListSelectDblClkHdl));
    // One grey image has one channel: nothing to choose.
    const XData* data = window->GetXData();
    m_tools = !(data && data->GetMasterId() == D1XID_IMAGE);
    // The boxes are sized even when they stay hidden.
    for (XToolBox* box : {m_select.get(), m_step.get(), m_view.get()}) {
        box->SetSizePixel(box->CalcWindowSizePixel());
        if (m_tools)
            box->Show();
        else
            box->Hide();
    }
}

ChannelToolBox::~ChannelToolBox() = default;

// Draws a raised panel: face colour inside, light lines at the top and left, shadow lines at the
// bottom and right. The first pen and the brush replaced here are kept and put back at the end.
void ChannelToolBox::Paint(const SV::T_RECTANGLE<short>&)
{
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short r = short(size.Width() - 1), b = short(size.Height() - 1);
    const SV::Pen pen = ChangePen(SV::Pen(SV::Color(SV::COL_3DFACE)));
    const SV::Brush brush = ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
    DrawRect(SV::T_RECTANGLE<short>(0, 0, r, b));
    (void)ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(r, 0));
    DrawLine(SV::T_POINT<short>(0, 0), SV::T_POINT<short>(0, b));
    (void)ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
    DrawLine(SV::T_POINT<short>(r, 0), SV::T_POINT<short>(r, b));
    DrawLine(SV::T_POINT<short>(0, b), SV::T_POINT<short>(r, b));
    (void)ChangePen(pen);
    (void)ChangeFillInBrush(brush);
}

// The list is a child of the document window, not of the strip, so it does not travel with the
// strip. Resize and Move both call this to keep it in place.
void ChannelToolBox::PlaceChannelList()
{
    PlaceToolBoxList(*this, *m_window, *m_list);
}

void ChannelToolBox::Resize()
{
    SV::Window::Resize();
    PlaceChannelList();
}

void ChannelToolBox::Move()
{
    SV::Window::Move();
    PlaceChannelList();
}

// ----------------------------------------------------------------- CaliGraphWin

CaliGraphWin::CaliGraphWin(D1CaliDocWin* window, CaliGraphData* data, XMouse* mouse)
    : GraphMouseWindow(window, data, mouse), m_window(window)
{
    // With a null brush the shapes drawn in this window are not filled.
    ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
}

CaliGraphWin::~CaliGraphWin() = default;

void CaliGraphWin::Paint(const SV::T_RECTANGLE<short>& rect)
{
    // The graph is painted first, since the overlays have to lie on top of it.
    GraphDrawWindow::Paint(rect);
    if (m_window) m_window->PaintOverlays();
}

// Accepts a drag only in the master window and only if it offers the calibration format, which is
// identified by its registered name.
bool CaliGraphWin::QueryDrop(const SV::DropEvent& event)
{
    const uint32_t format = SV::Exchange::RegisterFormatName(SV::String(CaliDoc::FORMAT_NAME));
    return m_window && m_window->IsMaster() && event.HasFormat(format);
}

bool CaliGraphWin::Drop(const SV::DropEvent& event)
{
    return m_window && m_window->Drop(event);
}

// ------------------------------------------------------------------ D1CaliDocWin

D1CaliDocWin::D1CaliDocWin(D1CaliDoc* doc, XData& data, const SV::String& title)
    : GraphTableDocWindow(doc, data, title, false)
{
    {
        D1ResourceScope scope(doc);
        m_strip = std::make_unique<ChannelToolBox>(this);
    }
    // Null when the evaluation holds no calibration data of this id. The table and graph are then
    // created without data, and the methods below test m_cali before using it. The lookup has to
    // precede both windows.
    m_cali = dynamic_cast<CaliDocData*>(data.GetDocData(D1CaliDoc::XID));
    auto* table = new TableMouseWindow(this, m_cali ? &m_cali->GetTablePart() : nullptr, nullptr);
    auto* graph = new CaliGraphWin(this, m_cali, &GetMouse());
    SetWindows(graph, table);
    ChangeSecondMouse(XMouseAction(SV::Link(), LINK(this, GraphTableDocWindow, GraphRightDown),
                                   LINK(this, D1CaliDocWin, DefaultPointerHdl)));
    // Cut, copy and paste use the general calibration handlers; delete, select, unselect and
    // activate use those of this document. Copying the content is left to the window.
    if (doc)
        ChangeEdit(
            XEditAction(LINK(doc, CaliDoc, EditCut), LINK(doc, CaliDoc, EditCopy),
                        LINK(doc, CaliDoc, EditPaste), LINK(doc, D1CaliDoc, EditDelete),
                        LINK(doc, D1CaliDoc, EditSelect), LINK(doc, D1CaliDoc, EditUnselect)),
            LINK(this, GraphTableDocWindow, EditCopyContent), LINK(doc, D1CaliDoc, EditActivate));
    if (XApp* app = XApp::Get()) {
        app->SetBoxHdl(&m_strip->GetSelectBox());
        app->SetBoxHdl(&m_strip->GetStepBox());
        app->SetBoxHdl(&m_strip->GetViewBox());
        XAppWin* main = app->GetAppWin();
        // If the base mouse item is checked when the window opens, the application is switched to
        // the marking mouse.
        if (XToolBox* mouse = main ? main->GetMouseBox() : nullptr)
            if (mouse->IsItemChecked(QwkMouseBase)) app->ChangeMouse(QwkMouseMark);
    }
    if (m_cali) m_cali->InitReportHeader();
    InvalidateDocWin();
    // Needs the strip and m_cali, both set above, to check the tools and fill the channel list.
    UpdateControl();
}

D1CaliDocWin::~D1CaliDocWin()
{
    // The strip and its list are children of this window, so they are destroyed here, ahead of the
    // remaining members and the base classes.
    m_strip.reset();
}

int32_t D1CaliDocWin::DefaultPointerHdl(XMouse* mouse)
{
    if (mouse) (void)mouse->ChangePointer(SV::Pointer());
    return 1;
}

// Stacks graph, strip, splitter and table from top to bottom. Example: height 600 and split
// position 500 give y = 300, so the graph takes 275 pixels, the strip starts at 275, the splitter
// at 299 and the table at 301 with a height of 299.
void D1CaliDocWin::Resize()
{
    XDocWin::Resize();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const int w = size.Width(), h = size.Height();
    int y = LinearInt(0, 1000, 0, h, GetSplitPos());
    if (y < QwkStripTop) y = QwkStripTop;
    // Tested after the lower limit so that it wins in a low window. At height 600 a split of 580
    // exceeds 576, y becomes 600 and the strip sits at the bottom edge without a table.
    if (y > h - QwkTableGap) y = h;
    if (SV::Window* graph = GetGraphWindow()) {
        // At the smallest split the strip fills the space above it, leaving no height for the
        // graph.
        if (y > QwkStripTop) {
            graph->SetPosSizePixel(SV::T_POINT<short>(0, 0),
                                   SV::T_SIZE<short>(short(w), short(y - QwkStripTop)));
            graph->Show();
        } else {
            graph->Hide();
        }
    }
    if (m_strip) {
        m_strip->SetPosSizePixel(SV::T_POINT<short>(0, short(y - QwkStripTop)),
                                 SV::T_SIZE<short>(short(w), ChannelToolBox::HEIGHT));
        m_strip->Show();
    }
    if (SV::Window* table = GetTableWindow()) {
        if (y < h) {
            // The splitter covers the rows y - 1 and y, so the table begins one below.
            table->SetPosSizePixel(SV::T_POINT<short>(0, short(y + 1)),
                                   SV::T_SIZE<short>(short(w), short(h - y - 1)));
            table->Show();
        } else {
            table->Hide();
        }
    }
    if (SV::Splitter* splitter = GetSplitter()) {
        splitter->SetPosPixel(SV::T_POINT<short>(0, short(y - 1)));
        splitter->SetSizePixel(SV::T_SIZE<short>(short(w), 2));
        splitter->SetDragRectPixel(QwDragRect(w, h));
        splitter->Show();
    }
}

// A window that is not the master opens over the full width in the lower two thirds. The height is
// taken as h - h / 3 so that rounding loses no pixel: 800 gives top 266 and height 534.
SV::String D1CaliDocWin::DefaultPosWindowString()
{
    if (IsMaster()) return SV::String();
    SV::T_SIZE<short> size(0, 0);
    if (XApp* app = XApp::Get())
        if (XAppWin* main = app->GetAppWin()) size = main->GetMaxChildSize();
    const int w = size.Width(), h = size.Height();
    const XWindowPos position(0, int16_t(h / 3), int16_t(w), int16_t(h - h / 3), true, false, false,
                              0);
    return position.GetString();
}

// Does not read the dropped data itself; it announces message 101 for the evaluation and reports
// the drop as accepted.
bool D1CaliDocWin::Drop(const SV::DropEvent& event)
{
    if (!IsMaster() || event.GetItemCount() < 1 || !m_cali) return false;
    QwAnnounce(D1CaliDoc::XID, 101, 0, GetXData());
    return true;
}

void D1CaliDocWin::UpdateDocWin()
{
    GraphTableDocWindow::UpdateDocWin();
    UpdateControl();
}

// Brings the strip in line with the calibration data: the coordinate mode checks at most one view
// tool, and the list is refilled from the channels' selection.
void D1CaliDocWin::UpdateControl()
{
    if (!m_cali || !m_strip) return;
    XToolBox& view = m_strip->GetViewBox();
    const short mode = m_cali->GetCoordMode();
    view.CheckItem(D1CALI_TOOL_MULTIPLE, mode == 1);
    view.CheckItem(D1CALI_TOOL_TILE, mode == 2);
    view.CheckItem(D1CALI_TOOL_3D, mode == 3);
    XToolBox& step = m_strip->GetStepBox();
    // Stepping needs exactly one selected channel. With three channels and index 2 selected,
    // "next" is disabled because 2 < 2 is false.
    const bool single = m_cali->GetSelectedCalibrationsCount() == 1;
    const int first = m_cali->GetFirstSelected();
    step.EnableItem(D1CALI_TOOL_PREVIOUS, single && first > 0);
    step.EnableItem(D1CALI_TOOL_NEXT, single && first < m_cali->GetCount() - 1);
    FillLaneList();
}

// Entries are added in channel order because ListSelectHdl takes position i for channel i; sorting
// the list would break that. The labels count from 1.
void D1CaliDocWin::FillLaneList()
{
    if (!m_strip || !m_cali) return;
    ChannelSelectList& list = m_strip->GetList();
    list.Clear();
    for (int i = 0; i < m_cali->GetCount(); ++i) {
        const uint16_t at = list.InsertEntry(SV::String("Channel ") + SV::String(long(i + 1)));
        if (m_cali->GetCalibration(i)->IsSelected()) list.SelectEntryPos(at, true);
    }
}

// Carries the list's selection over to the calibrations and counts the flags that really changed,
// so a click without effect sends no message.
int32_t D1CaliDocWin::ListSelectHdl(SV::MultiListBox* box)
{
    if (!m_cali || !box) return 0;
    int changes = 0;
    for (int i = 0; i < m_cali->GetCount(); ++i) {
        const bool want = box->IsEntryPosSelected(uint16_t(i));
        const auto c = m_cali->GetCalibration(i);
        if (c->IsSelected() == want) continue;
        c->Select(want);
        ++changes;
    }
    if (changes > 0) {
        QwAnnounce(D1CaliDoc::XID, 1014, 1, GetXData());
        // Moving the selection from one channel to another changes two flags and closes the list.
        // Adding or removing a single channel changes one and leaves it open for further choices.
        if (changes > 1) {
            box->Hide();
            m_strip->GetList().SetShownList(false);
        }
    }
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    // Refills the list from the calibrations, so it must follow the loop above; run earlier, it
    // would overwrite the user's choice.
    UpdateControl();
    return 1;
}

int32_t D1CaliDocWin::ListSelectDblClkHdl(SV::MultiListBox* box)
{
    if (box) box->Hide();
    // Hiding the list and clearing its flag go together: MoreClickHdl decides by the flag whether
    // to open or close.
    if (m_strip) m_strip->GetList().SetShownList(false);
    return 1;
}

// Toggles the channel list. Before it is shown it is filled and placed again, as the selection and
// the strip's position may have changed while it was hidden.
int32_t D1CaliDocWin::MoreClickHdl(SV::ToolBox*)
{
    if (!m_strip) return 0;
    ChannelSelectList& list = m_strip->GetList();
    if (list.IsShownList()) {
        list.Hide();
        list.SetShownList(false);
        return 1;
    }
    FillLaneList();
    m_strip->PlaceChannelList();
    list.Show();
    // Above the graph and the table (the window library's topmost list).
    list.ToTop();
    list.SetShownList(true);
    return 1;
}

// Moves the selection by one channel. Example: with three channels and index 1 selected, "next"
// deselects 1 and selects 2; from index 2 there is no target, so 2 is selected again and no
// message is sent.
void D1CaliDocWin::Step(unsigned short id)
{
    if (!m_cali || m_cali->GetCount() < 1) return;
    int first = m_cali->GetFirstSelected();
    // With no channel selected, stepping starts from the first.
    if (first < 0) first = 0;
    m_cali->GetCalibration(first)->Select(false);
    int marked = -1;
    if (id == D1CALI_TOOL_NEXT && first + 1 < m_cali->GetCount()) marked = first + 1;
    if (id == D1CALI_TOOL_PREVIOUS && first > 0) marked = first - 1;
    if (marked >= 0) {
        m_cali->GetCalibration(marked)->Select(true);
        QwAnnounce(D1CaliDoc::XID, 1014, 1, nullptr);
    } else {
        // Nothing to step to: the channel stays shown.
        m_cali->GetCalibration(first)->Select(true);
    }
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    UpdateControl();
}

int32_t D1CaliDocWin::StepSelectHdl(SV::ToolBox* box)
{
    if (box) Step(box->GetCurItemId());
    return 1;
}

void D1CaliDocWin::View(unsigned short id)
{
    if (id != D1CALI_TOOL_MULTIPLE && id != D1CALI_TOOL_TILE && id != D1CALI_TOOL_3D) return;
    const unsigned short command = id == D1CALI_TOOL_MULTIPLE ? 3103
                                   : id == D1CALI_TOOL_TILE   ? 3104
                                                              : 3105;
    // The command is owned here and runs at most once. It may be null, in which case the mode
    // stays as it is.
    std::unique_ptr<XCommand> made(m_cali ? m_cali->CreateGraphCommand(command) : nullptr);
    if (made) (void)made->Do();
    if (SV::Window* graph = GetGraphWindow()) graph->Invalidate();
    // The check marks are set from the coordinate mode itself, so they show the mode in force
    // rather than the tool that was clicked.
    UpdateControl();
    // The value tells whether a command was created (2) or not (0); the result of Do is not part
    // of it.
    QwAnnounce(D1XID_PROFILE, 5, made ? 2 : 0, GetXData());
}

int32_t D1CaliDocWin::ViewSelectHdl(SV::ToolBox* box)
{
    if (box) View(box->GetCurItemId());
    return 1;
}
