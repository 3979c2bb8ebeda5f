/*
 * Connects the controls of three display panels to the commands that change how an evaluation's
 * grey image is shown. A user's action arrives through a linked handler, which looks the
 * evaluation up again with LiveData, builds a command from the control's state and passes it to
 * DoAndDelete. In the other direction, UpdatePanel reads the image's display settings back into
 * the transfer window or the palette controls. While the palette controls are being filled, a flag
 * keeps their handlers from issuing commands.
 */
#include "image/output/display/gray_display_panels.h"

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "image/display/display_commands.h"
#include "image/display/gray_scale_data.h"
#include "image/display/gray_scale_image.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <iterator>
#include <vector>

using SPoint = SV::T_POINT<short>;
using namespace GrayDisplayPanels;

namespace {

// The names of the palette list with their kinds, in list order.
struct PaletteName
{
    const char* name;
    short kind;
};
// Kind 2, which KindOfIndex gives for indexes 19 and 20, has no entry here, so such a palette
// leaves the list without a selection.
const PaletteName kPalettes[] = {{"Gray Scale", 0},
                                 {"Rainbow Colors", 1},
                                 {"Red Scale", 3},
                                 {"Green Scale", 4},
                                 {"Blue Scale", 5}};

} // namespace

// The panel's pointer may outlive its evaluation, so its address is only compared with the
// application's list and not followed. Callers must handle null.
XData* GrayDisplayPanels::LiveData(const CtlPanelWindow& panel)
{
    XData* data = panel.GetData();
    XApp* app = XApp::Get();
    if (!data || !app) return nullptr;
    const std::vector<XData*>& list = app->GetXDataList();
    return std::find(list.begin(), list.end(), data) != list.end() ? data : nullptr;
}

// ---------------------------------------------------------------- transfer panel

PanelSingleGrayScaleTransfer::PanelSingleGrayScaleTransfer(SV::Window* parent,
                                                           const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    m_transfer = Controls().Make<GrayScaleTransferWindow>(
        this, SV::ResId(RID_TRANSFER_WINDOW, resId.GetManager()));
    // Centres the window across the panel: a panel 300 wide and a window 200 wide give x = 50.
    const short x = short((GetOutputSizePixel().Width() - m_transfer->GetSizePixel().Width()) / 2);
    m_transfer->SetPosPixel(SPoint(x, 20));
    m_transfer->Show();
    m_transfer->ChangeModifyHdl(LINK(this, PanelSingleGrayScaleTransfer, ModifyHdl));
}

PanelSingleGrayScaleTransfer::~PanelSingleGrayScaleTransfer() = default;

const GrayScaleData* PanelSingleGrayScaleTransfer::GrayDataOf(XData& data) const
{
    return DisplayCommand::ImageOf(data);
}

void PanelSingleGrayScaleTransfer::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
}

void PanelSingleGrayScaleTransfer::UpdatePanel()
{
    XData* data = LiveData(*this);
    // Null is passed on when the evaluation is gone, so the window is not left with the old image.
    m_transfer->SetGrayScaleData(data ? GrayDataOf(*data) : nullptr);
}

void PanelSingleGrayScaleTransfer::AddItems(CtlMenuWindow* menuWindow)
{
    m_transfer->AddItems(menuWindow, GetPosPixel());
}

void PanelSingleGrayScaleTransfer::RemoveItems(CtlMenuWindow* menuWindow)
{
    m_transfer->RemoveItems(menuWindow);
}

void PanelSingleGrayScaleTransfer::RunAction(int code, const ImageDisplayData& settings)
{
    XData* data = LiveData(*this);
    if (!data) return;
    // The range, curve and gamma codes each create a command from the settings; the histogram code
    // opens a document instead and ignores them. Unknown codes do nothing.
    switch (code) {
    case GrayScaleTransferWindow::CMD_RANGE:
        DoAndDelete(new DisplayRangeCommand(*data, settings));
        break;
    case GrayScaleTransferWindow::CMD_AUTO_RANGE:
        DoAndDelete(new DisplayAutoRangeCommand(*data, settings));
        break;
    case GrayScaleTransferWindow::CMD_FULL_RANGE:
        DoAndDelete(new DisplayFullRangeCommand(*data, settings));
        break;
    case GrayScaleTransferWindow::CMD_CURVE:
        DoAndDelete(new DisplayTransferCurveCommand(*data, settings));
        break;
    case GrayScaleTransferWindow::CMD_GAMMA:
        DoAndDelete(new DisplayGammaCommand(*data, settings));
        break;
    case GrayScaleTransferWindow::CMD_SHOW_HISTOGRAM:
        if (XApp* app = XApp::Get()) app->ShowDocData(HISTOGRAM_XID, data);
        break;
    default:
        break;
    }
}

int32_t PanelSingleGrayScaleTransfer::ModifyHdl(ImageDisplayData* settings)
{
    if (!settings) return 0;
    // The settings come with the call but the kind of action does not, so it is asked of the
    // window here.
    RunAction(m_transfer->GetCmdId(), *settings);
    return 1;
}

// ---------------------------------------------------------------- palette panel

PanelGrayScalePalette::PanelGrayScalePalette(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    PanelControls& c = Controls();
    c.OpenRecord(parent, resId);
    // The numbers count separately for each control class, so label, list and first box all have
    // 1. They belong to the record opened above.
    m_label = c.Add<SV::FixedText>(1);
    m_list = c.Add<SV::ListBox>(1);
    m_over = c.Add<SV::CheckBox>(1);
    m_under = c.Add<SV::CheckBox>(2);
    m_inverted = c.Add<SV::CheckBox>(3);
    c.EndRecord();
    // UpdatePanel selects by position in kPalettes, so the entries must go into an emptied list in
    // that order.
    m_list->Clear();
    for (const PaletteName& p : kPalettes)
        m_list->InsertEntry(SV::String(p.name));
    m_list->ChangeSelectHdl(LINK(this, PanelGrayScalePalette, SelectHdl));
    for (SV::CheckBox* box : {m_over, m_under, m_inverted})
        box->ChangeClickHdl(LINK(this, PanelGrayScalePalette, ClickHdl));
}

PanelGrayScalePalette::~PanelGrayScalePalette() = default;

const GrayScaleData* PanelGrayScalePalette::GrayDataOf(XData& data) const
{
    return DisplayCommand::ImageOf(data);
}

short PanelGrayScalePalette::KindOfName(const SV::String& name)
{
    for (const PaletteName& p : kPalettes)
        if (name.IEquals(SV::String(p.name))) return p.kind;
    return -1;
}

// Several display indexes share a kind. From 5 to 16 the kinds 3, 4 and 5 repeat in turn, so 5, 8,
// 11 and 14 all give 3. Others, such as 4 or 17, give -1, which matches no list entry.
short PanelGrayScalePalette::KindOfIndex(short index)
{
    switch (index) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 3:
        return 1;
    case 19:
    case 20:
        return 2;
    case 5:
    case 8:
    case 11:
    case 14:
        return 3;
    case 6:
    case 9:
    case 12:
    case 15:
        return 4;
    case 7:
    case 10:
    case 13:
    case 16:
        return 5;
    default:
        return -1;
    }
}

void PanelGrayScalePalette::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(data && data->HasDocData(IMAGE_XID));
    // Takes the evaluation from the panel through LiveData, not from the argument.
    UpdatePanel();
}

void PanelGrayScalePalette::UpdatePanel()
{
    XData* data = LiveData(*this);
    const GrayScaleData* image = data ? GrayDataOf(*data) : nullptr;
    const ImageDisplayData settings = image ? image->GetDisplayData() : ImageDisplayData();
    // Handlers called while the controls are being set return early; otherwise showing the
    // settings could issue commands that change them.
    m_filling = true;
    // Cleared first, because a kind without a list entry selects nothing below and the former
    // selection would stay.
    m_list->SetNoSelection();
    const short kind = KindOfIndex(settings.GetPaletteIndex());
    for (uint16_t i = 0; i < uint16_t(std::size(kPalettes)); ++i)
        if (kPalettes[i].kind == kind) m_list->SelectEntryPos(i);
    m_inverted->Check(settings.IsPaletteInverted());
    m_over->Check(settings.GetShowOverExposed());
    m_under->Check(settings.GetShowUnderExposed());
    m_filling = false;
}

int32_t PanelGrayScalePalette::SelectHdl(SV::ListBox*)
{
    XData* data = LiveData(*this);
    if (m_filling || !data) return 1;
    // Without a selection the kind is -1, and the command still runs, so that inversion can change
    // on its own.
    const short kind =
        m_list->GetSelectEntryCount() ? KindOfName(m_list->GetSelectEntry()) : short(-1);
    DoAndDelete(new DisplayPaletteCommand(*data, kind, m_inverted->IsChecked()));
    return 1;
}

int32_t PanelGrayScalePalette::ClickHdl(SV::CheckBox* box)
{
    XData* data = LiveData(*this);
    if (m_filling || !data || !box) return 1;
    // Inversion travels in the same command as the palette kind, so this box takes the list's
    // path.
    if (box == m_inverted) return SelectHdl(m_list);
    if (box == m_over)
        DoAndDelete(new DisplayOverexposedCommand(*data, box->IsChecked()));
    else if (box == m_under)
        DoAndDelete(new DisplayUnderexposedCommand(*data, box->IsChecked()));
    return 1;
}

// ---------------------------------------------------------------- orientation panel

PanelOrientation::PanelOrientation(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    PanelControls& c = Controls();
    c.OpenRecord(parent, resId);
    m_label = c.Add<SV::FixedText>(1);
    m_box = c.Add<XToolBox>(1);
    c.EndRecord();
    m_box->ChangeSelectHdl(LINK(this, PanelOrientation, SelectHdl));
}

PanelOrientation::~PanelOrientation() = default;

void PanelOrientation::ActivateData(XData* data)
{
    // Any evaluation enables the tool box; unlike in the palette panel, an image part is not asked
    // for.
    CtlPanelWindow::ActivateData(data);
    if (data)
        m_box->Enable();
    else
        m_box->Disable();
}

void PanelOrientation::SelectItem(unsigned short item)
{
    XData* data = LiveData(*this);
    if (!data || item < 1 || item > 5) return;
    // Items 1 to 4 are passed on as their own operation numbers, while item 5 becomes operation 0.
    RunOrientation(*data, item == 5 ? 0 : int32_t(item));
}

int32_t PanelOrientation::SelectHdl(SV::ToolBox* box)
{
    if (box) SelectItem(box->GetCurItemId());
    return 1;
}

void PanelSingleImageOrientation::RunOrientation(XData& data, int32_t operation)
{
    DoAndDelete(new SingleImageOrientationCommand(data, operation));
}
