#include "modules/colour-picture/colour_picture_controls.h"

#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/display/display_commands.h"
#include "image/display/gray_scale_image.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/edge_frame_overlay.h"
#include "modules/colour-picture/picture_commands.h"
#include "modules/colour-picture/picture_local.h"
#include "modules/colour-picture/picture_registration.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

namespace {

using rgblocal::kDocXId;

constexpr short kHistogramXId = 11;
constexpr int32_t kMixtureRange = 256;

SV::ResId Child(const SV::ResId& parent, uint16_t id)
{
    return SV::ResId(id, parent.GetManager());
}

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

// A horizontal slider of 0 to 256 placed where the panel's record puts its
// placeholder (the control library has no slider record of its own).
std::unique_ptr<SV::ScrollBar> MakeSlider(SV::Window* panel, const SV::T_POINT<short>& at,
                                          const SSize& size)
{
    auto slider = std::make_unique<SV::ScrollBar>(panel, SV::WB_HORZ | SV::WB_DRAG);
    slider->SetRange(SV::T_RANGE<int32_t>(0, kMixtureRange));
    slider->SetLineSize(1);
    slider->SetPageSize(16);
    slider->SetVisibleSize(0);
    slider->SetPosSizePixel(at, size);
    slider->Show();
    return slider;
}

void EnableAll(std::initializer_list<SV::Window*> windows, bool on)
{
    for (SV::Window* w : windows)
        if (w) w->Enable(on);
}

} // namespace

// ---------------------------------------------------------------- helpers

namespace ColourPictureControls {

XData* LiveData(const CtlPanelWindow& panel)
{
    XData* data = panel.GetData();
    XApp* app = XApp::Get();
    if (!data || !app) return nullptr;
    const std::vector<XData*>& list = app->GetXDataList();
    return std::find(list.begin(), list.end(), data) != list.end() ? data : nullptr;
}

DualImageDocData* DocDataOf(XData* data)
{
    return DualImageDoc::GetDualImageDocData(data);
}

bool IsFrameEdited(XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(kDocXId) : nullptr;
    XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor && editor->Id() == uint16_t(OVRTYPE_EDGE_FRAME);
}

short PaletteKindOfName(const SV::String& name)
{
    for (const PaletteName& p : kPalettes)
        if (name.IEquals(SV::String(p.name))) return p.kind;
    return -1;
}

short PaletteKindOfIndex(short index)
{
    switch (index) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 3:
        return 1;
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
    case 19:
    case 20:
        return 2;
    default:
        return -1;
    }
}

int32_t PercentOfMixture(short mixture)
{
    const double v = double(mixture) * 100.0 / 256.0;
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

short MixtureOfPercent(int32_t percent)
{
    const double m = std::floor(double(percent) * 256.0 / 100.0 + 0.5);
    return short(std::clamp(m, 0.0, double(kMixtureRange)));
}

SV::String BrokenFileName(const SV::String& name, const SV::OutputDevice& device, int width)
{
    // Stored names may come from Windows ("\") or from here ("/").
    return GdiUtil::InsertLineBreaks(GdiUtil::InsertLineBreaks(name, '\\', device, width), '/',
                                     device, width);
}

} // namespace ColourPictureControls

using namespace ColourPictureControls;

// ---------------------------------------------------------------- the two controls

namespace {

// What both controls share: the panels made in order, each followed by a
// separator; the configuration of the document on the control's behalf.
// A panel record: the panels' ids are the same for both controls (the
// control's offset only shifts its name, pictures and tool box).
SV::ResId PanelId(const XControl& control, unsigned short id)
{
    return SV::ResId(id, control.GetResManager());
}

template <class Make> void CreatePanels(XControl& control, Make make)
{
    SV::ResMgr* previous = control.SetResManager();
    control.AddSeparator(nullptr);
    for (CtlPanelWindow* panel : make())
        if (panel) {
            control.AppendCtlPanel(panel);
            control.AddSeparator(panel);
        }
    SV::Resource::SetResManager(previous);
}

} // namespace

SingleColorDisplayControl::SingleColorDisplayControl(const DynamicLibrary& library,
                                                     const char* moduleFile, const char* name)
    : XControl(library, moduleFile, name, 0)
{
    // The documents keep the mouse modes.
    SetFlags(FLAG_MOUSE, false);
}

SingleColorDisplayControl::~SingleColorDisplayControl() = default;

void SingleColorDisplayControl::LoadConfig(XData&, short)
{
    GetPanelList().ActivateAll(GetXData());
}

void SingleColorDisplayControl::CreateControl()
{
    CreatePanels(*this, [this] {
        return std::vector<CtlPanelWindow*>{
            new PanelSingleGrayScaleTransfer(GetWindow(), PanelId(*this, RID_PANEL_TRANSFER)),
            new PanelGrayScalePalette(GetWindow(), PanelId(*this, RID_PANEL_PALETTE)),
            new PanelOrientation(GetWindow(), PanelId(*this, RID_PANEL_ORIENTATION)),
            new PanelOverlaid(GetWindow(), PanelId(*this, RID_PANEL_OVERLAID)),
        };
    });
}

void SingleColorDisplayControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(kDocXId, data, XID);
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void SingleColorDisplayControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kDocXId, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam SingleColorDisplayControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == kDocXId || sender == kHistogramXId) && msg == 5) {
        GetPanelList().UpdatePanel(0);
        GetPanelList().UpdatePanel(1);
        return 1;
    }
    if (sender == 0 && msg == 3) {
        if (data) data->InvalidateWindow(kDocXId);
        return 1;
    }
    if (sender == 0 && msg == 1000) {
        GetPanelList().UpdatePanel(0);
        return 1;
    }
    return 0;
}

PictureControl::PictureControl(const DynamicLibrary& library, const char* moduleFile,
                               const char* name)
    : XControl(library, moduleFile, name, 1)
{
    SetFlags(FLAG_MOUSE, false);
}

PictureControl::~PictureControl() = default;

void PictureControl::LoadConfig(XData&, short)
{
    GetPanelList().ActivateAll(GetXData());
}

void PictureControl::CreateControl()
{
    CreatePanels(*this, [this] {
        return std::vector<CtlPanelWindow*>{
            new PanelPictureFile(GetWindow(), PanelId(*this, RID_PANEL_FILE)),
            new PanelPictureMapping(GetWindow(), PanelId(*this, RID_PANEL_MAPPING)),
            new PanelPictureDisplay(GetWindow(), PanelId(*this, RID_PANEL_DISPLAY)),
        };
    });
}

void PictureControl::CtlLoadConfig(XData& data)
{
    if (XApp* app = GetApp()) app->LoadConfig(kDocXId, data, XID);
    ActivateData(&data);
    XControl::CtlLoadConfig(data);
}

void PictureControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kDocXId, data, XID);
    XControl::CtlSaveConfig(data);
}

XParam PictureControl::ReceiveMessage(short sender, int msg, XParam, XData* data)
{
    if (!IsAcquired()) return 0;
    if ((sender == kDocXId || sender == kHistogramXId) && msg == 5) {
        GetPanelList().UpdateAll();
        return 1;
    }
    if (sender == 0 && msg == 3) {
        if (data) data->InvalidateWindow(kDocXId);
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
        this, Child(resId, SingleColorDisplayControl::RID_TRANSFER_WINDOW));
    const short x = short((GetOutputSizePixel().Width() - m_transfer->GetSizePixel().Width()) / 2);
    m_transfer->SetPosPixel(SPoint(x, 20));
    m_transfer->Show();
    m_transfer->ChangeModifyHdl(LINK(this, PanelSingleGrayScaleTransfer, ModifyHdl));
}

PanelSingleGrayScaleTransfer::~PanelSingleGrayScaleTransfer() = default;

void PanelSingleGrayScaleTransfer::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    UpdatePanel();
}

void PanelSingleGrayScaleTransfer::UpdatePanel()
{
    DualImageDocData* part = DocDataOf(LiveData(*this));
    m_transfer->SetGrayScaleData(part);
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
        if (XApp* app = XApp::Get()) app->ShowDocData(kHistogramXId, data);
        break;
    default:
        break;
    }
}

int32_t PanelSingleGrayScaleTransfer::ModifyHdl(ImageDisplayData* settings)
{
    if (!settings) return 0;
    RunAction(m_transfer->GetCmdId(), *settings);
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

void PanelGrayScalePalette::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(data && data->HasDocData(kDocXId));
    UpdatePanel();
}

void PanelGrayScalePalette::UpdatePanel()
{
    DualImageDocData* part = DocDataOf(LiveData(*this));
    const ImageDisplayData settings = part ? part->GetDisplayData() : ImageDisplayData();
    m_filling = true;
    m_list->SetNoSelection();
    const short kind = PaletteKindOfIndex(settings.GetPaletteIndex());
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
    const short kind =
        m_list->GetSelectEntryCount() ? PaletteKindOfName(m_list->GetSelectEntry()) : short(-1);
    DoAndDelete(new DisplayPaletteCommand(*data, kind, m_inverted->IsChecked()));
    return 1;
}

int32_t PanelGrayScalePalette::ClickHdl(SV::CheckBox* box)
{
    XData* data = LiveData(*this);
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
    XData* data = LiveData(*this);
    if (!data || item < 1 || item > 5) return;
    DoAndDelete(new SingleImageOrientationCommand(*data, item == 5 ? 0 : int32_t(item)));
}

int32_t PanelOrientation::SelectHdl(SV::ToolBox* box)
{
    if (box) SelectItem(box->GetCurItemId());
    return 1;
}

// ---------------------------------------------------------------- mixture panel

PanelOverlaid::PanelOverlaid(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_edit = std::make_unique<SV::PushButton>(this, Child(resId, 1));
        m_mixtureText = std::make_unique<SV::FixedText>(this, Child(resId, 2));
    }
    const SPoint below(
        m_mixtureText->GetPosPixel().X(),
        short(m_mixtureText->GetPosPixel().Y() + m_mixtureText->GetSizePixel().Height() + 2));
    m_slider = MakeSlider(
        this, below,
        SSize(m_mixtureText->GetSizePixel().Width(), SV::ScrollBar::GetDefaultThickness()));
    m_edit->ChangeClickHdl(LINK(this, PanelOverlaid, EditHdl));
    m_slider->SetScrollHdl(LINK(this, PanelOverlaid, SliderHdl));
}

PanelOverlaid::~PanelOverlaid() = default;

void PanelOverlaid::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(true);
    m_edit->Enable(data != nullptr);
    UpdatePanel();
}

void PanelOverlaid::UpdatePanel()
{
    DualImageDocData* part = DocDataOf(LiveData(*this));
    m_slider->SetThumbPos(part ? part->GetDualViewParameter().GetMixture() : 128);
    m_slider->Enable(part != nullptr);
}

int32_t PanelOverlaid::EditHdl(SV::PushButton*)
{
    if (XData* data = LiveData(*this)) PictureRegistration::EditPictureTransformation(data, false);
    return 1;
}

int32_t PanelOverlaid::SliderHdl(SV::ScrollBar* slider)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!data || !part || !slider) return 1;
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, short(slider->GetThumbPos())));
    return 1;
}

// ---------------------------------------------------------------- picture file panel

PanelPictureFile::PanelPictureFile(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_open = std::make_unique<SV::PushButton>(this, Child(resId, 1));
        m_name = std::make_unique<SV::FixedText>(this, Child(resId, 2));
        m_remove = std::make_unique<SV::PushButton>(this, Child(resId, 2));
    }
    m_open->ChangeClickHdl(LINK(this, PanelPictureFile, OpenHdl));
    m_remove->ChangeClickHdl(LINK(this, PanelPictureFile, RemoveHdl));
    m_openHelp = m_open->GetHelpText();
}

PanelPictureFile::~PanelPictureFile() = default;

void PanelPictureFile::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(true);
    UpdatePanel();
}

void PanelPictureFile::UpdatePanel()
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!part) {
        m_name->SetText(SV::String());
        m_open->Disable();
        m_remove->Disable();
        return;
    }
    const ColorImageData& picture = part->GetColorImageData();
    // The access of a picture read into memory may have closed its file.
    const bool shown = picture.GetFileAccess() && part->HasColorData();
    m_name->SetText(shown ? BrokenFileName(picture.GetFileAccess()->GetFileName(), *m_name,
                                           m_name->GetOutputSizePixel().Width())
                          : SV::String());
    const bool edited = IsFrameEdited(data);
    m_open->Enable(!edited);
    m_remove->Enable(shown && !edited);
    // While the picture's adjustment is edited the buttons wait for its
    // end, and their tips say so.
    const SV::String waiting("The picture's adjustment is being edited: Return ends it.");
    m_open->SetHelpText(edited ? waiting : m_openHelp);
    m_remove->SetHelpText(edited && shown ? waiting : SV::String());
}

int32_t PanelPictureFile::OpenHdl(SV::PushButton*)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (data && part) DoAndDelete(new BrowseColorImageCommand(*data, *part));
    return 1;
}

int32_t PanelPictureFile::RemoveHdl(SV::PushButton*)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!data || !part) return 1;
    part->SetColorImageData(ColorImageData());
    if (XApp* app = XApp::Get()) app->MsgToAll(kDocXId, 5, 0, data);
    return 1;
}

// ---------------------------------------------------------------- picture adjustment panel

PanelPictureMapping::PanelPictureMapping(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_edit = std::make_unique<SV::PushButton>(this, Child(resId, 1));
        m_box = std::make_unique<XToolBox>(this, Child(resId, 1));
    }
    m_edit->ChangeClickHdl(LINK(this, PanelPictureMapping, EditHdl));
    m_box->ChangeSelectHdl(LINK(this, PanelPictureMapping, SelectHdl));
}

PanelPictureMapping::~PanelPictureMapping() = default;

void PanelPictureMapping::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(true);
    UpdatePanel();
}

void PanelPictureMapping::UpdatePanel()
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    const bool picture = part && part->HasColorData();
    const bool edited = picture && IsFrameEdited(data);
    m_edit->Enable(picture && !edited);
    if (edited)
        m_box->Enable();
    else
        m_box->Disable();
}

void PanelPictureMapping::SelectItem(unsigned short item)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!data || !part || item < 1 || item > 4) return;
    // Horizontal flip, vertical flip, counterclockwise, clockwise.
    static constexpr int kKinds[4] = {0, 1, 3, 2};
    DoAndDelete(new SetOrientationCommand(*data, *part, kKinds[item - 1]));
}

int32_t PanelPictureMapping::SelectHdl(SV::ToolBox* box)
{
    if (box) SelectItem(box->GetCurItemId());
    return 1;
}

int32_t PanelPictureMapping::EditHdl(SV::PushButton*)
{
    if (XData* data = LiveData(*this)) PictureRegistration::EditPictureTransformation(data, false);
    return 1;
}

// ---------------------------------------------------------------- picture display panel

PanelPictureDisplay::PanelPictureDisplay(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    {
        SV::WindowRecordScope scope(parent, this, resId);
        m_label = std::make_unique<SV::FixedText>(this, Child(resId, 1));
        m_box = std::make_unique<XToolBox>(this, Child(resId, 1));
        m_mixtureText = std::make_unique<SV::FixedText>(this, Child(resId, 2));
        m_percent = std::make_unique<SV::NumericField>(this, Child(resId, 1));
        m_percentText = std::make_unique<SV::FixedText>(this, Child(resId, 3));
    }
    m_percent->SetMin(0);
    m_percent->SetMax(100);
    m_percent->SetDecimalDigits(0);
    const SPoint below(
        m_mixtureText->GetPosPixel().X(),
        short(m_percent->GetPosPixel().Y() + m_percent->GetSizePixel().Height() + 4));
    m_slider = MakeSlider(this, below,
                          SSize(short(GetOutputSizePixel().Width() - 2 * below.X()),
                                SV::ScrollBar::GetDefaultThickness()));
    m_box->ChangeSelectHdl(LINK(this, PanelPictureDisplay, SelectHdl));
    m_slider->SetScrollHdl(LINK(this, PanelPictureDisplay, SliderHdl));
    m_percent->ChangeModifyHdl(LINK(this, PanelPictureDisplay, PercentHdl));
}

PanelPictureDisplay::~PanelPictureDisplay() = default;

void PanelPictureDisplay::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(true);
    UpdatePanel();
}

void PanelPictureDisplay::UpdatePanel()
{
    DualImageDocData* part = DocDataOf(LiveData(*this));
    m_filling = true;
    const short mode = part ? part->GetDualViewParameter().GetViewMode() : short(0);
    if (part) {
        m_box->Enable();
        for (unsigned short item = 1; item <= 3; ++item)
            m_box->CheckItem(item, item == mode + 1);
    } else {
        m_box->Disable();
    }
    const bool mixed = part && mode == 0;
    const short mixture = mixed ? part->GetDualViewParameter().GetMixture() : short(128);
    m_slider->SetThumbPos(mixture);
    m_percent->SetValue(mixed ? PercentOfMixture(mixture) : 50);
    EnableAll({m_mixtureText.get(), m_percent.get(), m_percentText.get(), m_slider.get()}, mixed);
    m_filling = false;
}

void PanelPictureDisplay::SelectItem(unsigned short item)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!data || !part) return;
    const short mode = item >= 1 && item <= 3 ? short(item - 1) : short(0);
    DoAndDelete(new DisplayModeCommand(*data, *part, mode));
}

int32_t PanelPictureDisplay::SelectHdl(SV::ToolBox* box)
{
    if (box) SelectItem(box->GetCurItemId());
    return 1;
}

int32_t PanelPictureDisplay::SliderHdl(SV::ScrollBar* slider)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (m_filling || !data || !part || !slider) return 1;
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, short(slider->GetThumbPos())));
    return 1;
}

int32_t PanelPictureDisplay::PercentHdl(SV::NumericField* field)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (m_filling || !data || !part || !field) return 1;
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, MixtureOfPercent(field->GetValue())));
    return 1;
}
