/*
 * Shows the display settings of a multi-channel image in side panels and turns user input into
 * undoable commands. Panels fill their lists and rows in ActivateData and re-read values in
 * UpdatePanel; click handlers look up the image again, check it and hand a command to DoAndDelete.
 * The control switches between the display and positioning panels, depending on whether the
 * evaluation's window runs a ChannelPositionEditor. Channel positions are the exception to direct
 * commands: they are changed in that editor, which the positioning panel finally ends with true or
 * false.
 */
#include "modules/multi-channel/multi_display_control.h"

#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "gui/color_ctl.h"
#include "gui/numeric_ctl.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/multi-channel/channel_position_editor.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_local.h"
#include "overlay/core/overlay_event.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/window_record_scope.h"

#include <cmath>
#include <memory>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

using mchanlocal::Child;
using mchanlocal::kHistogramXId;
using mchanlocal::kMultiXId;

constexpr unsigned short kRidTransferWindow = 300;

// Null-tolerant form of MultiDisplay::ImageOf, which takes a reference. The panels call it with
// GetData(), so they need just one null check, on the image.
MultiGrayScaleImage* ImageOf(XData* data)
{
    return data ? MultiDisplay::ImageOf(*data) : nullptr;
}

// Called after a channel is picked or a position typed in the positioning panel, to put the mouse
// into select mode. Does nothing without an application object.
void SelectMode()
{
    if (XApp* app = XApp::Get()) app->ChangeMouse(ID_MOUSE_SELECT);
}

} // namespace

// ---------------------------------------------------------------- control

MultiGrayScaleDisplayControl::MultiGrayScaleDisplayControl(const DynamicLibrary& library,
                                                           const char* moduleFile, const char* name)
    : ImageDisplayControl(library, moduleFile, name, kMultiXId)
{
}

// Defaulted here rather than in the class, because the header only declares PanelMultiAdjustment
// ahead of the control, and the unique_ptr in m_adjust needs the complete type to delete it.
MultiGrayScaleDisplayControl::~MultiGrayScaleDisplayControl() = default;

// Gives null at each missing step: no data, no open multi-channel window, an editor of another
// kind, or a positioning editor that has already ended. The last check makes the panels treat an
// ended editor as gone even while the window still returns it.
ChannelPositionEditor* MultiGrayScaleDisplayControl::EditorOf(XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(kMultiXId) : nullptr;
    auto* editor = window ? dynamic_cast<ChannelPositionEditor*>(window->GetXEditor()) : nullptr;
    return editor && !editor->IsEnded() ? editor : nullptr;
}

// The base activation comes first because ShowPositioning looks up the editor through GetXData().
void MultiGrayScaleDisplayControl::ActivateData(XData* data)
{
    XControl::ActivateData(data);
    ShowPositioning();
}

// Both panels get the same anchor, since only one of them is to be seen at a time. The positioning
// panel is owned by m_adjust and starts hidden; the display panel goes into the panel list, where
// ShowPositioning addresses it as panel 0.
void MultiGrayScaleDisplayControl::AddLeadingPanels()
{
    // The display panel and, in its place while positioning, the
    // positioning panel stand just below the top separator.
    short anchorY = 2;
    // Two pixels below the last menu item: an item at y 30 with height 4 gives 36. Without a menu
    // window or items the anchor stays at 2.
    if (CtlMenuWindow* menu = GetMenuWindow())
        if (!menu->GetItems().empty())
            anchorY = short(menu->GetItems().back().y + menu->GetItems().back().height + 2);
    const SPoint anchor(0, anchorY);
    m_adjust = std::make_unique<PanelMultiAdjustment>(GetWindow(), MakeResId(RID_PANEL_ADJUSTMENT));
    m_adjust->SetPosPixel(anchor);
    m_adjust->Hide();
    auto* display = new PanelMultiDisplay(GetWindow(), MakeResId(RID_PANEL_DISPLAY));
    AddCtlPanelAtPos(display, anchor);
    AddSeparator(display);
}

// The order matters: after the display panel at index 0, orientation is panel 1 and transfer panel
// 2, the index ShowTurnedImage uses. A panel inserted before them shifts these numbers.
std::vector<CtlPanelWindow*> MultiGrayScaleDisplayControl::MakePanels()
{
    return {
        new PanelMultiImageOrientation(
            GetWindow(), MakeResId(SingleGrayScaleDisplayControl::RID_PANEL_ORIENTATION)),
        new PanelMultiGrayScaleTransfer(GetWindow(), MakeResId(RID_PANEL_TRANSFER)),
    };
}

// The positioning panel was created with GetWindow() as its parent and belongs to m_adjust, so it
// is deleted before the base class takes the control down.
void MultiGrayScaleDisplayControl::DestroyControl()
{
    m_adjust.reset();
    XControl::DestroyControl();
}

// Can be called repeatedly, since it derives the visible panel from the editor's present state and
// keeps no flag of its own. Without a menu window it returns at once.
void MultiGrayScaleDisplayControl::ShowPositioning()
{
    if (!GetMenuWindow()) return;
    ChannelPositionEditor* editor = EditorOf(GetXData());
    if (editor && m_adjust) {
        GetPanelList().HidePanel(0);
        m_adjust->Show();
        // Activated on each call, not just when the panel appears, so the channel list and the
        // field limits are refilled from the image as it is now.
        m_adjust->ActivateData(GetXData());
    } else {
        if (m_adjust) {
            m_adjust->Hide();
            // Activating with null empties the channel list and lets go of the evaluation while
            // the panel is hidden.
            m_adjust->ActivateData(nullptr);
        }
        GetPanelList().ShowPanel(0);
    }
}

bool MultiGrayScaleDisplayControl::ShowTurnedImage()
{
    GetPanelList().UpdatePanel(2);
    return true;
}

// Messages from the two known senders are answered by number, and an unlisted number from them
// changes nothing. Message 5 also calls ShowPositioning, so the two panels are swapped there;
// message 8 activates the panels anew, which rebuilds the channel rows and lists rather than just
// refreshing their values.
XParam MultiGrayScaleDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (sender == 0) return ReceiveAppMessage(msg, data);
    if (sender == kHistogramXId || sender == kMultiXId) {
        switch (msg) {
        case 3:
            if (m_adjust) m_adjust->UpdatePanel();
            return 1;
        case 5:
            GetPanelList().UpdateAll();
            ShowPositioning();
            return 1;
        case 8:
            GetPanelList().ActivateAll(GetXData());
            return 1;
        default:
            return 0;
        }
    }
    GetPanelList().UpdatePanel(0);
    return 0;
}

// ---------------------------------------------------------------- display panel

PanelMultiDisplay::PanelMultiDisplay(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    // The controls are created between OpenRecord and EndRecord. Their numbers count per control
    // type, which is why label, button and tool box can all be 1.
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_move = Controls().Add<SV::PushButton>(1);
    m_box = Controls().Add<XToolBox>(1);
    Controls().EndRecord();
    m_box->ChangeSelectHdl(LINK(this, PanelMultiDisplay, SelectHdl));
    m_move->ChangeClickHdl(LINK(this, PanelMultiDisplay, MoveHdl));
}

// Defaulted here because the header only forward-declares ColoredCheckControl and SV::CheckBox,
// which the unique_ptrs in the rows must be able to delete.
PanelMultiDisplay::~PanelMultiDisplay() = default;

// Builds one row per channel. Row index and channel index are the same number, and the click
// handlers rely on that when they pass the row on as the channel.
void PanelMultiDisplay::ActivateData(XData* data)
{
    // Done before the image is checked, so that rows of the previous evaluation disappear even
    // when the new one has no image.
    m_rows.clear();
    MultiGrayScaleImage* image = ImageOf(data);
    if (image && image->GetChannelCount() > 0) {
        const short x = m_box->GetPosPixel().X();
        short y = short(m_box->GetPosPixel().Y() + m_box->GetSizePixel().Height() + 5);
        // Rows are 20 pixels apart, starting 5 below the tool box. With the box at y 10 and height
        // 25, three channels stand at 40, 60 and 80, and y ends at 100, the height the panel
        // needs.
        for (uint32_t i = 0; i < image->GetChannelCount(); ++i, y = short(y + 20)) {
            const MultiGrayScaleImage::ChannelParameter& p = image->GetChannelParameter(i);
            Row row;
            row.visible = std::make_unique<ColoredCheckControl>(this, 0);
            row.visible->SetPosSizePixel(SPoint(x, y), SSize(60, 20));
            row.visible->ChangeColor(p.GetPenColor());
            row.visible->SetText(p.GetDescription());
            row.visible->ChangeState(p.IsVisible() ? 1 : 0);
            // Attached after the state is set, so filling in the row cannot start a command
            // through this handler.
            row.visible->ChangeClickHdl(LINK(this, PanelMultiDisplay, VisibleHdl));
            row.visible->Show();
            // Not shown here: UpdatePanel shows or hides this box according to the view mode.
            row.inverted = std::make_unique<SV::CheckBox>(this);
            row.inverted->SetPosSizePixel(SPoint(short(x + 65), y), SSize(60, 20));
            row.inverted->SetText(SV::String("Inverted"));
            row.inverted->Check(p.IsInvertedDisplay());
            row.inverted->ChangeClickHdl(LINK(this, PanelMultiDisplay, InvertedHdl));
            m_rows.push_back(std::move(row));
        }
        // The panel only grows here; with fewer channels later it keeps its height.
        if (GetSizePixel().Height() < y) SetSizePixel(SSize(GetSizePixel().Width(), y));
    }
    CtlPanelWindow::ActivateData(data);
}

void PanelMultiDisplay::UpdatePanel()
{
    XData* data = GetData();
    MultiGrayScaleImage* image = ImageOf(data);
    if (!image) return;
    const MultiGrayScaleImage::CommonParameter& common = image->GetCommonParameter();
    const short mode = common.GetViewMode();
    // Item 3 stands for view mode 0, while items 1 and 2 carry the number of their mode.
    // SelectItem uses the same mapping in the other direction.
    m_box->CheckItem(1, mode == 1);
    m_box->CheckItem(2, mode == 2);
    m_box->CheckItem(3, mode == 0);
    m_box->CheckItem(4, common.IsInvertedDisplay());
    m_box->CheckItem(5, common.IsGrayscaleDisplay());
    // Grey display can be chosen only in the view modes other than 0, the same modes in which the
    // rows offer their own inversion.
    m_box->EnableItem(5, mode != 0);
    // Bounded by both counts, because rows are built only in ActivateData and the image may have
    // gained or lost channels since. With 3 rows and 2 channels, the third row is left as it was.
    for (size_t i = 0; i < m_rows.size() && i < image->GetChannelCount(); ++i) {
        const MultiGrayScaleImage::ChannelParameter& p = image->GetChannelParameter(uint32_t(i));
        Row& row = m_rows[i];
        row.visible->ChangeColor(p.GetPenColor());
        row.visible->SetText(p.GetDescription());
        row.visible->ChangeState(p.IsVisible() ? 1 : 0);
        row.visible->Invalidate();
        if (mode != 0) {
            row.inverted->SetText(SV::String("Inverted"));
            row.inverted->Check(p.IsInvertedDisplay());
            row.inverted->Show();
        } else {
            row.inverted->Hide();
        }
    }
    // No positioning while overlays are selected.
    if (auto* part = dynamic_cast<MultiGrayScaleImageDocData*>(image)) {
        // The overlays are asked through an event, and any non-zero answer blocks the move button.
        // If the image is not a MultiGrayScaleImageDocData, the button keeps its state.
        OverlayEvent ask(OVREVT_COUNT_SELECTED, 0);
        const int32_t selected = part->GetOverlayManager().CallAll(&ask, false);
        if (selected != 0)
            m_move->Disable();
        else
            m_move->Enable();
    }
}

void PanelMultiDisplay::SelectItem(unsigned short item)
{
    XData* data = GetData();
    MultiGrayScaleImage* image = ImageOf(data);
    if (!image) return;
    const bool tiled = image->GetCommonParameter().GetViewMode() != 0;
    switch (item) {
    case 1:
    case 2:
        DoAndDelete(new MultipleImageViewModeCommand(*data, short(item)));
        break;
    case 3:
        for (Row& row : m_rows)
            row.inverted->Hide();
        DoAndDelete(new MultipleImageViewModeCommand(*data, 0));
        break;
    case 4:
        if (tiled)
            for (Row& row : m_rows)
                row.inverted->Check(!row.inverted->IsChecked());
        // The new value is the opposite of the item's check mark, which UpdatePanel takes from the
        // image. Item 5 works the same way, so both depend on the tool box being up to date.
        DoAndDelete(new InvertedDisplayCommand(*data, !m_box->IsItemChecked(4)));
        break;
    case 5:
        DoAndDelete(new GrayScaleDisplayCommand(*data, !m_box->IsItemChecked(5)));
        break;
    default:
        break;
    }
}

// By the time this runs the control already has its new state, so state 1 is passed on as "make
// visible". A row beyond m_rows is ignored.
void PanelMultiDisplay::ClickVisible(size_t row)
{
    XData* data = GetData();
    MultiGrayScaleImage* image = ImageOf(data);
    if (!image || row >= m_rows.size()) return;
    DoAndDelete(
        new ShowChannelCommand(*data, image, uint32_t(row), m_rows[row].visible->GetState() == 1));
}

void PanelMultiDisplay::ClickInverted(size_t row)
{
    XData* data = GetData();
    if (!ImageOf(data) || row >= m_rows.size()) return;
    DoAndDelete(new InvertedSingleChannelDisplayCommand(*data, uint32_t(row),
                                                        m_rows[row].inverted->IsChecked()));
}

void PanelMultiDisplay::MoveChannel()
{
    XData* data = GetData();
    MultiGrayScaleImage* image = ImageOf(data);
    if (!image) return;
    const uint32_t current = image->GetCommonParameter().GetCurrentChannel();
    // The editor takes a signed channel, with -1 for none. The positioning panel then shows "--"
    // in its fields until a channel is picked from its list.
    const int32_t channel =
        current == MultiGrayScaleImage::CommonParameter::NO_CHANNEL ? -1 : int32_t(current);
    auto* editor = new ChannelPositionEditor(data, image, channel);
    // Deleted here only if it fails to start. A started editor must stay alive, as EditorOf finds
    // it through the window.
    if (!editor->Start()) delete editor;
}

int32_t PanelMultiDisplay::SelectHdl(SV::ToolBox* box)
{
    if (box) SelectItem(box->GetCurItemId());
    return 1;
}

// One handler serves all rows; the row is found by comparing the control's address, and an unknown
// control does nothing.
int32_t PanelMultiDisplay::VisibleHdl(ColoredCheckControl* control)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].visible.get() == control) ClickVisible(i);
    return 1;
}

int32_t PanelMultiDisplay::InvertedHdl(SV::CheckBox* box)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].inverted.get() == box) ClickInverted(i);
    return 1;
}

int32_t PanelMultiDisplay::MoveHdl(SV::PushButton*)
{
    MoveChannel();
    return 1;
}

// ---------------------------------------------------------------- orientation panel

void PanelMultiImageOrientation::RunOrientation(XData& data, int32_t operation)
{
    // Replaces the operation of the inherited orientation panel with the command for multi-channel
    // images.
    DoAndDelete(new MultipleImageOrientationCommand(data, operation));
}

// ---------------------------------------------------------------- transfer panel

PanelMultiGrayScaleTransfer::PanelMultiGrayScaleTransfer(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    Controls().OpenRecord(parent, resId);
    m_list = Controls().Add<SV::ListBox>(1);
    Controls().EndRecord();
    // Made after the record is closed, from its own resource id, and then placed directly under
    // the channel list at the same left edge.
    m_transfer = Controls().Make<GrayScaleTransferWindow>(this, Child(resId, kRidTransferWindow));
    m_transfer->SetPosPixel(
        SPoint(m_list->GetPosPixel().X(),
               short(m_list->GetPosPixel().Y() + m_list->GetSizePixel().Height())));
    m_transfer->Show();
    m_transfer->ChangeModifyHdl(LINK(this, PanelMultiGrayScaleTransfer, ModifyHdl));
    m_list->ChangeSelectHdl(LINK(this, PanelMultiGrayScaleTransfer, ListHdl));
}

PanelMultiGrayScaleTransfer::~PanelMultiGrayScaleTransfer() = default;

// Fills the channel list. Without channels it holds the single entry "Channel" as a placeholder
// and is disabled.
void PanelMultiGrayScaleTransfer::ActivateData(XData* data)
{
    m_list->Clear();
    MultiGrayScaleImage* image = ImageOf(data);
    if (image && image->GetChannelCount() > 0) {
        for (uint32_t i = 0; i < image->GetChannelCount(); ++i)
            m_list->InsertEntry(image->GetChannelParameter(i).GetDescription());
        m_list->Enable();
    } else {
        m_list->InsertEntry(SV::String("Channel"));
        m_list->Disable();
    }
    CtlPanelWindow::ActivateData(data);
    // Repeated after the base activation, so that a list without channels ends up disabled
    // whatever that call does to the controls.
    if (!image || image->GetChannelCount() == 0) m_list->Disable();
}

void PanelMultiGrayScaleTransfer::UpdatePanel()
{
    MultiGrayScaleImage* image = ImageOf(GetData());
    if (image) {
        const uint32_t current = image->GetCommonParameter().GetCurrentChannel();
        // No current channel, a value that is negative as a signed number, or one past the last
        // channel all fall back to channel 0. With 3 channels, current 5 shows channel 0; the
        // image's current channel itself is not changed.
        const bool none = current == MultiGrayScaleImage::CommonParameter::NO_CHANNEL ||
                          int32_t(current) < 0 || current >= image->GetChannelCount();
        const uint32_t shown = none ? 0 : current;
        m_list->SelectEntryPos(uint16_t(shown));
        // An image without channels has no channel 0 either, so the transfer window then gets
        // null.
        m_transfer->SetGrayScaleData(image->GetChannelCount() > 0 ? image->GetChannel(shown)
                                                                  : nullptr);
    } else {
        m_transfer->SetGrayScaleData(nullptr);
    }
    m_transfer->Show();
    m_transfer->UpdatePanel();
}

void PanelMultiGrayScaleTransfer::AddItems(CtlMenuWindow* menuWindow)
{
    m_transfer->AddItems(menuWindow, GetPosPixel());
}

void PanelMultiGrayScaleTransfer::RemoveItems(CtlMenuWindow* menuWindow)
{
    m_transfer->RemoveItems(menuWindow);
}

// Writes the choice straight into the image's common parameters instead of using a command, so
// picking a channel adds no undo step. The parameters are copied, changed and set back as a whole.
// With 3 channels, positions 0 to 2 are accepted.
void PanelMultiGrayScaleTransfer::SelectChannel(uint16_t position)
{
    MultiGrayScaleImage* image = ImageOf(GetData());
    if (!image || position >= image->GetChannelCount()) return;
    MultiGrayScaleImage::CommonParameter common = image->GetCommonParameter();
    common.SetCurrentChannel(position);
    image->SetCommonParameter(common);
    UpdatePanel();
}

int32_t PanelMultiGrayScaleTransfer::ListHdl(SV::ListBox* list)
{
    if (list) SelectChannel(list->GetSelectEntryPos());
    return 1;
}

// Called for each action of the transfer window; the command id tells them apart. Showing the
// histogram opens another window and changes no settings, so it returns before a command is made.
// Any other action applies the settings to the channel selected in the list.
int32_t PanelMultiGrayScaleTransfer::ModifyHdl(ImageDisplayData* settings)
{
    XData* data = GetData();
    if (!data || !settings) return 0;
    if (m_transfer->GetCmdId() == GrayScaleTransferWindow::CMD_SHOW_HISTOGRAM) {
        if (XApp* app = XApp::Get()) app->ShowDocData(kHistogramXId, data);
        return 1;
    }
    const uint16_t selected = m_list->GetSelectEntryPos();
    if (selected == SV::LISTBOX_ENTRY_NOTFOUND || !ImageOf(data)) return 1;
    DoAndDelete(new MultiDisplayCommand(*data, *settings, selected));
    return 1;
}

// ---------------------------------------------------------------- positioning panel

PanelMultiAdjustment::PanelMultiAdjustment(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_list = Controls().Add<SV::ListBox>(1);
    m_xLabel = Controls().Add<SV::FixedText>(2);
    m_x = Controls().Add<NumericCtl>(1);
    m_xUnit = Controls().Add<SV::FixedText>(3);
    m_yLabel = Controls().Add<SV::FixedText>(4);
    m_y = Controls().Add<NumericCtl>(2);
    m_yUnit = Controls().Add<SV::FixedText>(5);
    m_automatic = Controls().Add<SV::PushButton>(3);
    m_reset = Controls().Add<SV::PushButton>(4);
    m_ok = Controls().Add<SV::PushButton>(1);
    m_cancel = Controls().Add<SV::PushButton>(2);
    Controls().EndRecord();
    // The fields and the list are given handlers that also check m_filling, because ActivateData
    // and UpdatePanel write to these controls themselves.
    m_list->ChangeSelectHdl(LINK(this, PanelMultiAdjustment, ListHdl));
    m_x->ChangeModifyHdl(LINK(this, PanelMultiAdjustment, FieldHdl));
    m_y->ChangeModifyHdl(LINK(this, PanelMultiAdjustment, FieldHdl));
    for (SV::PushButton* b : {m_automatic, m_reset, m_ok, m_cancel})
        b->ChangeClickHdl(LINK(this, PanelMultiAdjustment, ButtonHdl));
}

PanelMultiAdjustment::~PanelMultiAdjustment() = default;

// Looked up anew for each use and never stored, so the panel holds no pointer to an editor that
// has ended.
ChannelPositionEditor* PanelMultiAdjustment::Editor() const
{
    return MultiGrayScaleDisplayControl::EditorOf(GetData());
}

// Prepares the fields for the image's distance unit: decimals, spin step and limits. The values
// themselves are set in UpdatePanel. Without an image the list stays empty and the old limits
// remain.
void PanelMultiAdjustment::ActivateData(XData* data)
{
    m_filling = true;
    m_list->Clear();
    if (MultiGrayScaleImage* image = ImageOf(data)) {
        const MultiGrayScaleImage::CommonParameter& common = image->GetCommonParameter();
        const ResUnit& unit = common.GetDistanceUnit();
        const short type = unit.GetUnit();
        const double sx = unit.GetWidth(), sy = unit.GetHeight();
        // X and Y may have different pixel sizes, but both fields share the decimals and the step
        // worked out from the mean of the two.
        const int digits = XUnit::GetDecimalDigits(type, (sx + sy) / 2);
        const double step = (XUnit::GetFactor(type, sx) + XUnit::GetFactor(type, sy)) / 2;
        const LRect r = common.GetDataRect();
        const int32_t w = r.IsEmpty() ? 0 : r.GetWidth(), h = r.IsEmpty() ? 0 : r.GetHeight();
        for (NumericCtl* field : {m_x, m_y}) {
            field->SetDecimalDigits(uint16_t(std::max(0, digits)));
            // The spin size is a whole number counted in the last decimal shown: a step of 0.25
            // with 2 decimals gives 25. It is at least 1, so that a very small step still moves
            // the value.
            field->SetSpinSize(std::max<int32_t>(
                1, int32_t(std::lround(step * std::pow(10.0, std::max(0, digits))))));
        }
        const SV::String name = XUnit::GetUnitString(type, false);
        m_xUnit->SetText(name);
        m_yUnit->SetText(name);
        // The limits reach one image width or height beyond each edge: with left edge 0 and width
        // 512 the lower limit is -512 pixels, converted to the unit. An empty rectangle adds
        // nothing to its edges.
        m_x->SetDoubleMin(XUnit::ToUnit(type, double(r.Left() - w), sx));
        m_x->SetDoubleMax(XUnit::ToUnit(type, double(r.Right() + w), sx));
        m_y->SetDoubleMin(XUnit::ToUnit(type, double(r.Top() - h), sy));
        m_y->SetDoubleMax(XUnit::ToUnit(type, double(r.Bottom() + h), sy));
        for (uint32_t i = 0; i < image->GetChannelCount(); ++i)
            m_list->InsertEntry(image->GetChannelParameter(i).GetDescription());
    }
    m_filling = false;
    CtlPanelWindow::ActivateData(data);
}

// Reads the channel and its offset from the editor, not from the image, so the fields follow the
// position being worked on. Without an editor or image the whole panel is disabled.
void PanelMultiAdjustment::UpdatePanel()
{
    m_filling = true;
    ChannelPositionEditor* editor = Editor();
    MultiGrayScaleImage* image = ImageOf(GetData());
    if (editor && image) {
        const int32_t channel = editor->GetChannel();
        if (channel >= 0) m_list->SelectEntryPos(uint16_t(channel));
        // A channel must be within the editor's working parameters: with 3 of them, 2 is shown and
        // 3 or -1 gives "--" and disabled fields.
        if (channel < 0 || uint32_t(channel) >= editor->GetWorkingParameters().GetCount()) {
            for (NumericCtl* field : {m_x, m_y}) {
                field->SetText(SV::String("--"));
                field->Disable();
            }
        } else {
            const ResUnit& unit = image->GetCommonParameter().GetDistanceUnit();
            const LPoint o = editor->GetWorkingParameters()[uint32_t(channel)].GetDataOffset();
            // The fields show the negated offset: a data offset of (-3, 5) pixels appears as 3 and
            // -5, converted to the unit. PositionChanged negates again on the way back.
            m_x->SetDoubleValue(XUnit::ToUnit(unit.GetUnit(), double(-o.X()), unit.GetWidth()));
            m_y->SetDoubleValue(XUnit::ToUnit(unit.GetUnit(), double(-o.Y()), unit.GetHeight()));
            m_x->Enable();
            m_y->Enable();
        }
        Enable();
    } else {
        for (NumericCtl* field : {m_x, m_y})
            field->SetText(SV::String("--"));
        Disable();
    }
    m_filling = false;
}

void PanelMultiAdjustment::SelectChannel(uint16_t position)
{
    ChannelPositionEditor* editor = Editor();
    if (!editor) return;
    // Set before the refresh, because UpdatePanel takes the channel from the editor.
    editor->SetChannel(int32_t(position));
    UpdatePanel();
    SelectMode();
}

// Carries typed values to the editor. It does nothing while m_filling is set; otherwise writing X
// in UpdatePanel could send the old Y back as if the user had entered it.
void PanelMultiAdjustment::PositionChanged()
{
    ChannelPositionEditor* editor = Editor();
    MultiGrayScaleImage* image = ImageOf(GetData());
    if (!editor || !image || m_filling) return;
    const int32_t channel = editor->GetChannel();
    if (channel < 0 || uint32_t(channel) >= editor->GetWorkingParameters().GetCount()) return;
    const ResUnit& unit = image->GetCommonParameter().GetDistanceUnit();
    // A copy, so everything but the offset is passed back to the editor unchanged.
    MultiGrayScaleImage::ChannelParameter p = editor->GetWorkingParameters()[uint32_t(channel)];
    const double px = XUnit::ToPixel(unit.GetUnit(), m_x->GetDoubleValue(), unit.GetWidth());
    const double py = XUnit::ToPixel(unit.GetUnit(), m_y->GetDoubleValue(), unit.GetHeight());
    // Rounded to whole pixels, halves away from zero, before the sign is turned: 2.6 pixels become
    // 3 and are stored as offset -3.
    p.SetDataOffset(LPoint(-int32_t(std::lround(px)), -int32_t(std::lround(py))));
    editor->ChangeChannel(channel, p);
    SelectMode();
}

void PanelMultiAdjustment::PressButton(uint16_t id)
{
    ChannelPositionEditor* editor = Editor();
    if (!editor) return;
    switch (id) {
    case 3:
        editor->AutoAdjust();
        // The editor has moved the channels itself, so the fields must be read again; the same
        // holds after the reset.
        UpdatePanel();
        break;
    case 4:
        editor->ResetPositions();
        UpdatePanel();
        break;
    case 1:
        // Ends positioning with the result kept, while button 2 passes false. The editor is not
        // used again after either call.
        editor->End(true);
        break;
    case 2:
        editor->End(false);
        break;
    default:
        break;
    }
}

// Ignores selections made while the panel fills the list itself; those must not change the
// editor's channel.
int32_t PanelMultiAdjustment::ListHdl(SV::ListBox* list)
{
    if (list && !m_filling) SelectChannel(list->GetSelectEntryPos());
    return 1;
}

int32_t PanelMultiAdjustment::FieldHdl(NumericCtl*)
{
    PositionChanged();
    return 1;
}

// Translates the button to the id PressButton expects, the same number under which the constructor
// added it. An unknown button does nothing.
int32_t PanelMultiAdjustment::ButtonHdl(SV::PushButton* button)
{
    if (button == m_ok)
        PressButton(1);
    else if (button == m_cancel)
        PressButton(2);
    else if (button == m_automatic)
        PressButton(3);
    else if (button == m_reset)
        PressButton(4);
    return 1;
}
