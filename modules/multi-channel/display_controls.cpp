#include "modules/multi-channel/display_controls.h"

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "image/display/display_commands.h"
#include "image/display/gray_scale_image.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/window_record_scope.h"

#include <memory>

using SPoint = SV::T_POINT<short>;

namespace {

using mchanlocal::Child;
using mchanlocal::kHistogramXId;

constexpr short kControlImageXId = 10;

// The names of the palette list with their kinds, in list order.
struct PaletteName
{
    const char* name;
    short kind;
};
const PaletteName kPalettes[] = {{"Gray Scale", 0},
                                 {"Rainbow Colors", 1},
                                 {"Red Scale", 3},
                                 {"Green Scale", 4},
                                 {"Blue Scale", 5}};

} // namespace

// ---------------------------------------------------------------- control

SingleGrayScaleDisplayControl::SingleGrayScaleDisplayControl(const DynamicLibrary& library,
                                                             const char* moduleFile,
                                                             const char* name)
    : XControl(library, moduleFile, name, 0)
{
    // The display control leaves the mouse modes to the documents.
    SetFlags(FLAG_MOUSE, false);
}

SingleGrayScaleDisplayControl::~SingleGrayScaleDisplayControl() = default;

void SingleGrayScaleDisplayControl::LoadConfig(XData&, short)
{
    GetPanelList().ActivateAll(GetXData());
}

void SingleGrayScaleDisplayControl::CreateControl()
{
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    CtlPanelWindow* panels[] = {
        new PanelSingleGrayScaleTransfer(GetWindow(), MakeResId(RID_PANEL_TRANSFER)),
        new PanelGrayScalePalette(GetWindow(), MakeResId(RID_PANEL_PALETTE)),
        new PanelSingleImageOrientation(GetWindow(), MakeResId(RID_PANEL_ORIENTATION)),
    };
    for (CtlPanelWindow* panel : panels) {
        AppendCtlPanel(panel);
        AddSeparator(panel);
    }
    SV::Resource::SetResManager(previous);
}

void SingleGrayScaleDisplayControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(kControlImageXId, data, XID);
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void SingleGrayScaleDisplayControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kControlImageXId, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam SingleGrayScaleDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == kControlImageXId || sender == kHistogramXId) && msg == 5) {
        GetPanelList().UpdateAll();
        return 1;
    }
    // The image reads from a newly saved file: its histogram is another
    // object now, so the panels take the image afresh.
    if (sender == kControlImageXId && msg == 1005) {
        GetPanelList().ActivateAll(GetXData());
        return 1;
    }
    if (sender == 0 && msg == 3) {
        if (data) data->InvalidateWindow(kControlImageXId);
        return 1;
    }
    if (sender == 0 && msg == 1000) {
        GetPanelList().UpdatePanel(0);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- transfer panel

PanelSingleGrayScaleTransfer::PanelSingleGrayScaleTransfer(SV::Window* parent,
                                                           const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    m_transfer = std::make_unique<GrayScaleTransferWindow>(
        this, Child(resId, SingleGrayScaleDisplayControl::RID_TRANSFER_WINDOW));
    const short x = short((GetOutputSizePixel().Width() - m_transfer->GetSizePixel().Width()) / 2);
    m_transfer->SetPosPixel(SPoint(x, 20));
    m_transfer->Show();
    m_transfer->ChangeModifyHdl(LINK(this, PanelSingleGrayScaleTransfer, ModifyHdl));
}

PanelSingleGrayScaleTransfer::~PanelSingleGrayScaleTransfer() = default;

void PanelSingleGrayScaleTransfer::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
}

void PanelSingleGrayScaleTransfer::UpdatePanel()
{
    XData* data = GetData();
    m_transfer->SetGrayScaleData(data ? DisplayCommand::ImageOf(*data) : nullptr);
}

void PanelSingleGrayScaleTransfer::AddItems(CtlMenuWindow* menuWindow)
{
    m_transfer->AddItems(menuWindow, GetPosPixel());
}

void PanelSingleGrayScaleTransfer::RemoveItems(CtlMenuWindow* menuWindow)
{
    m_transfer->RemoveItems(menuWindow);
}

int32_t PanelSingleGrayScaleTransfer::ModifyHdl(ImageDisplayData* settings)
{
    XData* data = GetData();
    if (!data || !settings) return 0;
    switch (m_transfer->GetCmdId()) {
    case GrayScaleTransferWindow::CMD_RANGE:
        DoAndDelete(new DisplayRangeCommand(*data, *settings));
        break;
    case GrayScaleTransferWindow::CMD_AUTO_RANGE:
        DoAndDelete(new DisplayAutoRangeCommand(*data, *settings));
        break;
    case GrayScaleTransferWindow::CMD_FULL_RANGE:
        DoAndDelete(new DisplayFullRangeCommand(*data, *settings));
        break;
    case GrayScaleTransferWindow::CMD_CURVE:
        DoAndDelete(new DisplayTransferCurveCommand(*data, *settings));
        break;
    case GrayScaleTransferWindow::CMD_GAMMA:
        DoAndDelete(new DisplayGammaCommand(*data, *settings));
        break;
    case GrayScaleTransferWindow::CMD_SHOW_HISTOGRAM:
        if (XApp* app = XApp::Get()) app->ShowDocData(kHistogramXId, data);
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------- palette panel

PanelGrayScalePalette::PanelGrayScalePalette(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_list = std::make_unique<SV::ListBox>(this, Child(resId, 1));
        m_over = std::make_unique<SV::CheckBox>(this, Child(resId, 1));
        m_under = std::make_unique<SV::CheckBox>(this, Child(resId, 2));
        m_inverted = std::make_unique<SV::CheckBox>(this, Child(resId, 3));
    }
    m_list->Clear();
    for (const PaletteName& p : kPalettes)
        m_list->InsertEntry(SV::String(p.name));
    m_list->ChangeSelectHdl(LINK(this, PanelGrayScalePalette, SelectHdl));
    for (SV::CheckBox* box : {m_over.get(), m_under.get(), m_inverted.get()})
        box->ChangeClickHdl(LINK(this, PanelGrayScalePalette, ClickHdl));
}

PanelGrayScalePalette::~PanelGrayScalePalette() = default;

short PanelGrayScalePalette::KindOfName(const SV::String& name)
{
    for (const PaletteName& p : kPalettes)
        if (name.IEquals(SV::String(p.name))) return p.kind;
    return -1;
}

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
    Enable(data && data->HasDocData(kControlImageXId));
    UpdatePanel();
}

void PanelGrayScalePalette::UpdatePanel()
{
    XData* data = GetData();
    GrayScaleImage* image = data ? DisplayCommand::ImageOf(*data) : nullptr;
    const ImageDisplayData settings = image ? image->GetDisplayData() : ImageDisplayData();
    m_filling = true;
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
    XData* data = GetData();
    if (m_filling || !data) return 1;
    const short kind =
        m_list->GetSelectEntryCount() ? KindOfName(m_list->GetSelectEntry()) : short(-1);
    DoAndDelete(new DisplayPaletteCommand(*data, kind, m_inverted->IsChecked()));
    return 1;
}

int32_t PanelGrayScalePalette::ClickHdl(SV::CheckBox* box)
{
    XData* data = GetData();
    if (m_filling || !data || !box) return 1;
    if (box == m_inverted.get()) return SelectHdl(m_list.get());
    if (box == m_over.get())
        DoAndDelete(new DisplayOverexposedCommand(*data, box->IsChecked()));
    else if (box == m_under.get())
        DoAndDelete(new DisplayUnderexposedCommand(*data, box->IsChecked()));
    return 1;
}

// ---------------------------------------------------------------- orientation panel

PanelOrientation::PanelOrientation(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_box = std::make_unique<XToolBox>(this, Child(resId, 1));
    }
    m_box->ChangeSelectHdl(LINK(this, PanelOrientation, SelectHdl));
}

PanelOrientation::~PanelOrientation() = default;

void PanelOrientation::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    if (data)
        m_box->Enable();
    else
        m_box->Disable();
}

void PanelOrientation::SelectItem(unsigned short item)
{
    XData* data = GetData();
    if (!data || item < 1 || item > 5) return;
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
