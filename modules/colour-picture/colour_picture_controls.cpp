/*
 * Builds the panels of two image display controls and ties their buttons, sliders and fields to
 * the dual image part of the active document. Input takes one path: a handler fetches the live
 * data and its dual image part, gives up if either it needs is missing, and then mostly runs a
 * command. The way back is UpdatePanel, which reads the part and sets the state of the widgets;
 * ActivateData calls it after the base class has taken the data. The panels share the mixture, a
 * number from 0 to 256 that one of them also shows as a percentage, and the question whether the
 * edge frame is being edited.
 */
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

// The mixture's upper end, equal to 100 percent; the middle, 128, is 50 percent. The end value
// itself is allowed, so there are 257 settings.
constexpr int32_t kMixtureRange = 256;

// A horizontal slider of 0 to 256 placed where the panel's record puts its
// placeholder (the control library has no slider record of its own).
std::unique_ptr<SV::ScrollBar> MakeSlider(SV::Window* panel, const SV::T_POINT<short>& at,
                                          const SSize& size)
{
    // The caller gets ownership and passes it on to Controls().Adopt, which returns the pointer
    // that the panel keeps.
    auto slider = std::make_unique<SV::ScrollBar>(panel, SV::WB_HORZ | SV::WB_DRAG);
    slider->SetRange(SV::T_RANGE<int32_t>(0, kMixtureRange));
    // An arrow step moves the mixture by 1, about 0.4 percent, and a page step by 16, which is
    // 6.25 percent.
    slider->SetLineSize(1);
    slider->SetPageSize(16);
    slider->SetVisibleSize(0);
    slider->SetPosSizePixel(at, size);
    slider->Show();
    return slider;
}

// Null entries are skipped, so a widget that does not exist needs no check at the call.
void EnableAll(std::initializer_list<SV::Window*> windows, bool on)
{
    for (SV::Window* w : windows)
        if (w) w->Enable(on);
}

} // namespace

// ---------------------------------------------------------------- helpers

namespace ColourPictureControls {

// The one place where the panels ask for their data. The result can be null, so the handlers test
// it before use.
XData* LiveData(const CtlPanelWindow& panel)
{
    return GrayDisplayPanels::LiveData(panel);
}

// Callers pass the result of LiveData on without testing it, so null has to be accepted here. A
// null result means there is no dual image to work on.
DualImageDocData* DocDataOf(XData* data)
{
    return DualImageDoc::GetDualImageDocData(data);
}

// True only when the document window's current editor is the one for the edge frame. Missing data,
// a missing window or no editor all give false, so callers may ask at any time.
bool IsFrameEdited(XData* data)
{
    XDocWin* window = data ? data->GetDocWindow(kDocXId) : nullptr;
    XEditor* editor = window ? window->GetXEditor() : nullptr;
    return editor && editor->Id() == uint16_t(OVRTYPE_EDGE_FRAME);
}

short PaletteKindOfName(const SV::String& name)
{
    return PanelGrayScalePalette::KindOfName(name);
}

short PaletteKindOfIndex(short index)
{
    return PanelGrayScalePalette::KindOfIndex(index);
}

int32_t PercentOfMixture(short mixture)
{
    // Rounds to the nearest percent with halves away from zero: 128 gives 50, 32 gives 12.5 and so
    // 13, and -32 gives -13. Negative values are mirrored first, because floor alone would round
    // their halves towards zero.
    const double v = double(mixture) * 100.0 / 256.0;
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

short MixtureOfPercent(int32_t percent)
{
    // Rounds to the nearest step: 33 percent is 84.48 and gives 84. Clamping comes before the
    // conversion to short, so 150 percent gives 256 and a huge value cannot overflow. Every whole
    // percent from 0 to 100 survives the way there and back, but not every mixture does: 1 shows
    // as 0 percent.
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

// A panel record: the panels' ids are the same for both controls (the
// control's offset only shifts its name, pictures and tool box).
SV::ResId PanelId(const XControl& control, unsigned short id)
{
    return SV::ResId(id, control.GetResManager());
}

} // namespace

SingleColorDisplayControl::SingleColorDisplayControl(const DynamicLibrary& library,
                                                     const char* moduleFile, const char* name)
    : ImageDisplayControl(library, moduleFile, name)
{
}

SingleColorDisplayControl::~SingleColorDisplayControl() = default;

std::vector<CtlPanelWindow*> SingleColorDisplayControl::MakePanels()
{
    // The order matters: ShowDisplayChange addresses the transfer panel as 0 and the palette panel
    // as 1. Put a new panel behind these two or adapt the indices there.
    return {
        new PanelColourTransfer(GetWindow(), PanelId(*this, RID_PANEL_TRANSFER)),
        new PanelColourPalette(GetWindow(), PanelId(*this, RID_PANEL_PALETTE)),
        new PanelSingleImageOrientation(GetWindow(), PanelId(*this, RID_PANEL_ORIENTATION)),
        new PanelOverlaid(GetWindow(), PanelId(*this, RID_PANEL_OVERLAID)),
    };
}

// Only the transfer and palette panels are refreshed; the orientation and overlaid panels are left
// as they are.
void SingleColorDisplayControl::ShowDisplayChange()
{
    GetPanelList().UpdatePanel(0);
    GetPanelList().UpdatePanel(1);
}

PictureControl::PictureControl(const DynamicLibrary& library, const char* moduleFile,
                               const char* name)
    : ImageDisplayControl(library, moduleFile, name, kDocXId, 1)
{
}

PictureControl::~PictureControl() = default;

std::vector<CtlPanelWindow*> PictureControl::MakePanels()
{
    return {
        new PanelPictureFile(GetWindow(), PanelId(*this, RID_PANEL_FILE)),
        new PanelPictureMapping(GetWindow(), PanelId(*this, RID_PANEL_MAPPING)),
        new PanelPictureDisplay(GetWindow(), PanelId(*this, RID_PANEL_DISPLAY)),
    };
}

// ---------------------------------------------------------------- display panels

const GrayScaleData* PanelColourTransfer::GrayDataOf(XData& data) const
{
    // The part is returned as its gray scale base class. A null pointer stays null in that
    // conversion, so a document without a dual image gives null here.
    return DocDataOf(&data);
}

const GrayScaleData* PanelColourPalette::GrayDataOf(XData& data) const
{
    return DocDataOf(&data);
}

// ---------------------------------------------------------------- mixture panel

PanelOverlaid::PanelOverlaid(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    // The widgets are read from the panel's record between OpenRecord and EndRecord. Their ids
    // count separately for each kind, which is why a text and a button can both be 1.
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_edit = Controls().Add<SV::PushButton>(1);
    m_mixtureText = Controls().Add<SV::FixedText>(2);
    Controls().EndRecord();
    // The slider's place comes from the mixture text, 2 pixels under it and equally wide, so it
    // can only be made once the text has its position from the record.
    const SPoint below(
        m_mixtureText->GetPosPixel().X(),
        short(m_mixtureText->GetPosPixel().Y() + m_mixtureText->GetSizePixel().Height() + 2));
    m_slider = Controls().Adopt(MakeSlider(
        this, below,
        SSize(m_mixtureText->GetSizePixel().Width(), SV::ScrollBar::GetDefaultThickness())));
    m_edit->ChangeClickHdl(LINK(this, PanelOverlaid, EditHdl));
    m_slider->SetScrollHdl(LINK(this, PanelOverlaid, SliderHdl));
}

PanelOverlaid::~PanelOverlaid() = default;

void PanelOverlaid::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    Enable(true);
    // The edit button needs only a document, while the slider needs a dual image part. The button
    // is set here and not in UpdatePanel, so its state changes only when data is activated.
    m_edit->Enable(data != nullptr);
    UpdatePanel();
}

void PanelOverlaid::UpdatePanel()
{
    DualImageDocData* part = DocDataOf(LiveData(*this));
    // Without a dual image the slider rests in the middle at 128 and is disabled.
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
    // The thumb stays within 0 to 256, so the conversion to short loses nothing. Every scroll
    // event makes its own command.
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, short(slider->GetThumbPos())));
    return 1;
}

// ---------------------------------------------------------------- picture file panel

PanelPictureFile::PanelPictureFile(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_open = Controls().Add<SV::PushButton>(1);
    m_name = Controls().Add<SV::FixedText>(2);
    m_remove = Controls().Add<SV::PushButton>(2);
    Controls().EndRecord();
    m_open->ChangeClickHdl(LINK(this, PanelPictureFile, OpenHdl));
    m_remove->ChangeClickHdl(LINK(this, PanelPictureFile, RemoveHdl));
    // Keeps the tip that came with the record, because UpdatePanel replaces it while the
    // adjustment is edited and needs it to restore the button afterwards.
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
    // The line breaks are measured with the text field's own width at this moment, so the name is
    // broken anew on each update.
    m_name->SetText(shown ? BrokenFileName(picture.GetFileAccess()->GetFileName(), *m_name,
                                           m_name->GetOutputSizePixel().Width())
                          : SV::String());
    // Neither opening nor removing is offered while the frame is edited, since both would change
    // the picture under the editor. Removing also needs a picture that is shown.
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
    // An empty ColorImageData takes the picture's place, and only then are the others told, so
    // that they find the new state. Without an application object the message is left out but the
    // picture is still removed.
    part->SetColorImageData(ColorImageData());
    if (XApp* app = XApp::Get()) app->MsgToAll(kDocXId, 5, 0, data);
    return 1;
}

// ---------------------------------------------------------------- picture adjustment panel

PanelPictureMapping::PanelPictureMapping(SV::Window* parent, const SV::ResId& resId)
    : CtlPanelWindow(parent, resId)
{
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_edit = Controls().Add<SV::PushButton>(1);
    m_box = Controls().Add<XToolBox>(1);
    Controls().EndRecord();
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
    // The button and the tool box take turns: with a picture, the button is enabled until editing
    // starts and the tool box only while it lasts. Without colour data both are disabled, whatever
    // the editor is.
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
    // The id is checked before it serves as an index below, so a selection outside 1 to 4 does
    // nothing.
    if (!data || !part || item < 1 || item > 4) return;
    // Horizontal flip, vertical flip, counterclockwise, clockwise.
    static constexpr int kKinds[4] = {0, 1, 3, 2};
    // Ids start at 1 and the table at 0. The last two kinds are swapped against the tool box
    // order: item 3 gives kind 3 and item 4 gives kind 2.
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
    Controls().OpenRecord(parent, resId);
    m_label = Controls().Add<SV::FixedText>(1);
    m_box = Controls().Add<XToolBox>(1);
    m_mixtureText = Controls().Add<SV::FixedText>(2);
    m_percent = Controls().Add<SV::NumericField>(1);
    m_percentText = Controls().Add<SV::FixedText>(3);
    Controls().EndRecord();
    // The field holds whole percents, while the slider below it has the finer 257 steps of the
    // mixture.
    m_percent->SetMin(0);
    m_percent->SetMax(100);
    m_percent->SetDecimalDigits(0);
    const SPoint below(
        m_mixtureText->GetPosPixel().X(),
        short(m_percent->GetPosPixel().Y() + m_percent->GetSizePixel().Height() + 4));
    // The left margin is repeated on the right: in a panel 200 wide with the text at 10, the
    // slider is 180 wide.
    m_slider =
        Controls().Adopt(MakeSlider(this, below,
                                    SSize(short(GetOutputSizePixel().Width() - 2 * below.X()),
                                          SV::ScrollBar::GetDefaultThickness())));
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
    // Holds back SliderHdl and PercentHdl while the widgets are filled. Otherwise, a handler
    // called by SetValue could write a rounded value back: mixture 101 shows as 39 percent, which
    // converts to 100. Any return added further down must clear the flag first.
    m_filling = true;
    const short mode = part ? part->GetDualViewParameter().GetViewMode() : short(0);
    if (part) {
        m_box->Enable();
        // Exactly one item is checked for modes 0 to 2, as the items are numbered one higher: mode
        // 1 checks item 2.
        for (unsigned short item = 1; item <= 3; ++item)
            m_box->CheckItem(item, item == mode + 1);
    } else {
        m_box->Disable();
    }
    // The mixture counts only in mode 0. In the other modes the slider and the field show the
    // neutral middle, 128 and 50, and are disabled; the stored mixture is not changed by this.
    const bool mixed = part && mode == 0;
    const short mixture = mixed ? part->GetDualViewParameter().GetMixture() : short(128);
    m_slider->SetThumbPos(mixture);
    m_percent->SetValue(mixed ? PercentOfMixture(mixture) : 50);
    EnableAll({m_mixtureText, m_percent, m_percentText, m_slider}, mixed);
    m_filling = false;
}

void PanelPictureDisplay::SelectItem(unsigned short item)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (!data || !part) return;
    // An id outside 1 to 3 falls back to mode 0, unlike the adjustment panel, which ignores ids it
    // does not know.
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
    // Stops here during UpdatePanel, when the thumb moves because of the data and not because of
    // the user.
    if (m_filling || !data || !part || !slider) return 1;
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, short(slider->GetThumbPos())));
    return 1;
}

int32_t PanelPictureDisplay::PercentHdl(SV::NumericField* field)
{
    XData* data = LiveData(*this);
    DualImageDocData* part = DocDataOf(data);
    if (m_filling || !data || !part || !field) return 1;
    // Takes the same command as the slider, after conversion: 75 percent becomes mixture 192, and
    // UpdatePanel turns 192 back into 75.
    DoAndDelete(new OverlaidBalanceCommand(*data, *part, MixtureOfPercent(field->GetValue())));
    return 1;
}
