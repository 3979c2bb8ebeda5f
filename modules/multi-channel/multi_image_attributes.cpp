/*
 * Lets the user view and change a multi-channel evaluation's attributes and description through
 * modal dialogs, with undo. Each command builds and fills its dialog while the document's
 * resources are active, runs it, and then keeps both the old and the new state so that undo and
 * redo can set either again. The attributes dialog fills one row per channel from the image and
 * writes changes into parameter copies, which the command applies. The information dialogs collect
 * properties into panels, measure them and lay the window out around them. The dialog for a single
 * channel is also registered as a handler for other dialogs to call.
 */
#include "modules/multi-channel/multi_image_attributes.h"

#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "gui/gdi_util.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_info.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tab_control.h"

#include <algorithm>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

namespace {

using mchanlocal::AppWindow;
using mchanlocal::kMultiXId;

// Flags of the format information.
constexpr short kFixedInterpretation = 1;
constexpr short kBothDirections = 2;
constexpr short kOpticalDensity = 4;
// Page ids of the file information: the evaluation, then the channels.
constexpr uint16_t kPageEvaluation = 1;
// Channel i has page 10 + i, so channel 2 is page 12. Page 0 belongs to no panel and stands for
// nothing shown.
constexpr uint16_t kPageChannel = 10;

// The multi-channel document's resources while a dialog of it is built;
// false when there is no such document.
class DocResources
{
public:
    // Looks the document up and makes its resource manager current, remembering the one it
    // replaces. Control constructors load from the current manager, so a dialog has to be
    // constructed while this object lives.
    DocResources()
    {
        XApp* app = XApp::Get();
        m_document = app ? app->XDocAtXId(kMultiXId) : nullptr;
        if (m_document) m_previous = m_document->SetResManager();
    }
    ~DocResources()
    {
        // Puts the former manager back on every way out of the scope, early returns included, but
        // only if it was replaced.
        if (m_document) SV::Resource::SetResManager(m_previous);
    }
    // A copy would restore the former manager a second time, possibly after another one had been
    // set.
    DocResources(const DocResources&) = delete;
    DocResources& operator=(const DocResources&) = delete;
    explicit operator bool() const { return m_document != nullptr; }

private:
    XDocument* m_document = nullptr;
    SV::ResMgr* m_previous = nullptr;
};

MultiGrayScaleImageDocData* PartOf(XData& data)
{
    return MultiGrayScaleImageDoc::GetMultiDocData(&data);
}

// A channel without file access reports no flags, which FillInterpretations treats as a format
// without restrictions or extras and answers with the values 0 and 2.
short FormatFlags(const MultiGrayScaleImage& image, uint32_t channel)
{
    const SmartLoadableFromLibrary<ImageFileAccess> access = image.GetChannelFileAccess(channel);
    return access ? access->GetFormatInfo().GetFlags() : short(0);
}

// The interpretation entries a channel's image format allows.
void FillInterpretations(SV::ListBox& list, short flags)
{
    list.Clear();
    // The flags combine. With 6, both directions and density, the list holds 0, 1, 2, 3 and 5;
    // with 5, fixed and density, it holds only 4, because a fixed format never gets the density
    // entry.
    const bool fixed = flags & kFixedInterpretation, both = flags & kBothDirections,
               density = flags & kOpticalDensity;
    std::vector<short> values;
    // Fixed together with both directions is a case of its own with two literal entries, and it
    // must be tested before the single flags.
    if (fixed && both) {
        list.InsertEntry(SV::String("Flurescence"));
        list.InsertEntry(SV::String("Densitometer"));
        return;
    }
    if (fixed)
        values = {4};
    else if (both)
        values = {0, 1, 2, 3};
    else
        values = {0, 2};
    if (!fixed && density) values.push_back(5);
    for (short v : values)
        list.InsertEntry(SV::String(DlgMultiChannel::InterpretationName(v)));
}

} // namespace

// ---------------------------------------------------------------- attributes command

MultiImageAttributesCommand::MultiImageAttributesCommand(XData& data) : XCommand(data)
{
    EnableUndo(SV::String("Change Image Attributes"), true, true);
}

MultiImageAttributesCommand::~MultiImageAttributesCommand() = default;

bool MultiImageAttributesCommand::DoAction()
{
    MultiGrayScaleImageDocData* image = PartOf(GetData());
    if (!image) return false;
    // Declared outside the block so that the dialog outlives the resource switch: it is built and
    // filled with the document's resources, then runs with the former manager back in place.
    std::unique_ptr<DlgMultiChannelAttributes> dialog;
    {
        DocResources resources;
        if (!resources) return false;
        dialog = std::make_unique<DlgMultiChannelAttributes>(AppWindow(), GetData());
        dialog->Fill(*image);
    }
    GetData().InitDialog(*dialog, 2);
    if (dialog->Execute() == 0) return false;
    // The old state is taken after Fill, which has already brought the parameters in line with the
    // grey data. Read therefore compares against those values, and Undo returns to them.
    m_oldChannels = image->GetChannelParameterCollection();
    m_oldCommon = image->GetCommonParameter();
    m_newChannels = m_oldChannels;
    m_newCommon = m_oldCommon;
    // If nothing differs from the old state, the command ends like a cancelled one and applies
    // nothing.
    if (!dialog->Read(m_newChannels, m_newCommon)) return false;
    Apply(m_newChannels, m_newCommon);
    return true;
}

// DoAction, Undo and Redo all come through here, so each of them sets a complete state and sends
// the same notifications. The part is looked up anew each time instead of being kept between
// calls.
void MultiImageAttributesCommand::Apply(
    const MultiGrayScaleImage::ChannelParameterCollection& channels,
    const MultiGrayScaleImage::CommonParameter& common)
{
    MultiGrayScaleImageDocData* image = PartOf(GetData());
    if (!image) return;
    image->SetImageInterpretation(channels);
    // The loop stops at the smaller count, so a stored collection that no longer matches the
    // image's channels is never read past its end.
    for (uint32_t i = 0; i < image->GetChannelCount() && i < channels.GetCount(); ++i)
        image->SetChannelParameter(i, channels[i]);
    image->SetCommonParameter(common);
    if (XApp* app = XApp::Get()) {
        // The messages go out once all parameters are set, so a receiver that reads the image
        // finds the new values. The first one carries the distance unit.
        app->MsgToAll(kMultiXId, 2, common.GetDistanceUnit().GetUnit(), &GetData());
        app->MsgToAll(kMultiXId, 5, -1, &GetData());
    }
    MultiDisplay::UpdateWindow(GetData(), MultiGrayScaleImageDocWin::UPDATE_REPAINT, -1);
}

bool MultiImageAttributesCommand::Undo()
{
    Apply(m_oldChannels, m_oldCommon);
    return true;
}

bool MultiImageAttributesCommand::Redo()
{
    Apply(m_newChannels, m_newCommon);
    return true;
}

// ---------------------------------------------------------------- information command

FileInformationCommand::FileInformationCommand(XData& data) : XCommand(data)
{
    EnableUndo(SV::String("Change Evaluation Description"), true, true);
}

FileInformationCommand::~FileInformationCommand() = default;

bool FileInformationCommand::DoAction()
{
    MultiGrayScaleImageDocData* image = PartOf(GetData());
    if (!image) return false;
    std::unique_ptr<DlgFileInformation> dialog;
    {
        DocResources resources;
        if (!resources) return false;
        dialog = std::make_unique<DlgFileInformation>(AppWindow(), image->GetChannelCount());
        dialog->Fill(GetData(), *image);
    }
    GetData().InitDialog(*dialog, 2);
    if (dialog->Execute() == 0) return false;
    // The old text is read before ChangeDescription replaces it; Undo depends on this order.
    m_oldDescription = GetData().GetDescription();
    m_newDescription = dialog->GetDescription();
    // Closing with OK but without an edit is treated like Cancel.
    if (m_newDescription == m_oldDescription) return false;
    GetData().ChangeDescription(m_newDescription);
    return true;
}

bool FileInformationCommand::Undo()
{
    GetData().ChangeDescription(m_oldDescription);
    return true;
}

bool FileInformationCommand::Redo()
{
    GetData().ChangeDescription(m_newDescription);
    return true;
}

// ---------------------------------------------------------------- attributes dialog

DlgMultiChannelAttributes::DlgMultiChannelAttributes(SV::Window* parent, XData& data)
    : DlgMultiChannel(parent, SV::ResId(RID)), m_data(&data)
{
    // The ids are told apart by control class: 1 names a text, a button and the list alike, while
    // the three texts need different ones. The document's resource manager must be current here.
    m_heading = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_dataSet = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    m_unitLabel = std::make_unique<SV::FixedText>(this, SV::ResId(4));
    m_units = std::make_unique<SV::ListBox>(this, SV::ResId(1));
    m_info = std::make_unique<SV::PushButton>(this, SV::ResId(1));
    m_info->ChangeClickHdl(LINK(this, DlgMultiChannelAttributes, InfoHdl));
}

DlgMultiChannelAttributes::~DlgMultiChannelAttributes() = default;

void DlgMultiChannelAttributes::Fill(MultiGrayScaleImage& image)
{
    const MultiGrayScaleImage::CommonParameter& common = image.GetCommonParameter();
    const SV::String& name = common.GetDataSetFileName();
    // An image that was not loaded as one data set has no file name and shows this word instead.
    m_dataSet->SetText(name.IsEmpty() ? SV::String("composed") : name);

    m_units->Clear();
    const ResUnit& unit = common.GetDistanceUnit();
    // Lengths need a positive pixel width and height; without them the pixel is the only unit
    // offered. The loop relies on the unit types from pixel to nanometre having consecutive
    // values.
    const short last = unit.GetWidth() > 0 && unit.GetHeight() > 0 ? XUNIT_NM : XUNIT_PIXEL;
    for (short type = XUNIT_PIXEL; type <= last; ++type)
        m_units->InsertEntry(XUnit::GetUnitString(type));
    // The entry is found by its text, so it must come from the same function as the inserted ones.
    m_units->SelectEntry(XUnit::GetUnitString(unit.GetUnit()));

    // Runs parallel to the rows: each channel adds one entry, even if it has no file, so that
    // InfoHdl can use the row's index directly.
    m_files.clear();
    const uint32_t n = image.GetChannelCount();
    for (uint32_t i = 0; i < n; ++i) {
        MultiGrayScaleImage::ChannelParameter copy = image.GetChannelParameter(i);
        ChannelWindow* row = AddRow();
        row->SetChannelNumber(long(i));
        row->Check().Hide();
        row->SetName(copy.GetDescription());
        row->SetColor(copy.GetColor());
        // The list has to be filled before SetInterpretation below can choose an entry from it.
        FillInterpretations(row->Interpretations(), FormatFlags(image, i));
        const MultiGrayScaleImage::Channel* ch = image.GetChannel(i);
        // What the grey data say takes precedence; the stored parameter serves only when the
        // channel is missing.
        const short interpretation =
            ch ? ch->GetDataInterpretation() : copy.GetImageDataInterpret();
        // The parameters carry what the grey data hold, also on Cancel.
        copy.SetImageDataInterpret(interpretation);
        image.SetChannelParameter(i, copy);
        row->SetInterpretation(interpretation);
        m_files.push_back(image.GetChannelFileAccess(i));
        row->Show();
    }
    // The buttons stay below the rows.
    if (!m_rows.empty()) {
        const ChannelWindow& lastRow = *m_rows.back();
        const short bottom = short(lastRow.GetPosPixel().Y() + lastRow.GetSizePixel().Height());
        // The buttons move down only when the rows reach them. If the last row ends at 200 and the
        // information button stands at 180, the shift is 30 and the button lands at 210; at 250 it
        // stays, as the shift is never negative. The window grows by the same amount.
        const short shift = short(std::max(0, bottom + 10 - m_info->GetPosPixel().Y()));
        for (SV::Window* w :
             {static_cast<SV::Window*>(m_info.get()), static_cast<SV::Window*>(m_ok.get()),
              static_cast<SV::Window*>(m_cancel.get())})
            w->SetPosPixel(SPoint(w->GetPosPixel().X(), short(w->GetPosPixel().Y() + shift)));
        const SSize size = GetOutputSizePixel();
        SetOutputSizePixel(SSize(size.Width(), short(size.Height() + shift)));
        SelectRow(m_rows.front().get());
    }
}

// Works on the caller's copies and touches a value only if it differs, so the result tells whether
// there is anything to apply. The image itself is not changed here.
bool DlgMultiChannelAttributes::Read(MultiGrayScaleImage::ChannelParameterCollection& channels,
                                     MultiGrayScaleImage::CommonParameter& common) const
{
    bool changed = false;
    // The type is recovered from the displayed text. A result of zero or below is ignored, and the
    // unit stays as it was.
    const short type = XUnit::GetUnitType(m_units->GetSelectEntry());
    if (type > 0 && type != common.GetDistanceUnit().GetUnit()) {
        common.SetDistanceUnitType(type);
        changed = true;
    }
    // Rows and parameters belong together by index, and the shorter of the two ends the loop.
    for (size_t i = 0; i < m_rows.size() && i < channels.GetCount(); ++i) {
        MultiGrayScaleImage::ChannelParameter& p = channels[i];
        const ChannelWindow& row = *m_rows[i];
        const SV::Color colour = row.GetColor();
        if (colour != p.GetColor()) {
            p.SetColor(colour);
            changed = true;
        }
        const short interpretation = row.GetInterpretation();
        if (interpretation != p.GetImageDataInterpret()) {
            p.SetImageDataInterpret(interpretation);
            changed = true;
        }
        // Excitation and emission are not shown here and stay as they are.
    }
    return changed;
}

// Steps in only when a row's interpretation was changed; a new colour or unit passes without a
// question. Returning 0 refuses the OK, 1 accepts it.
long DlgMultiChannelAttributes::OK()
{
    bool interpretationChanged = false;
    for (const auto& row : m_rows)
        interpretationChanged = interpretationChanged || row->IsChanged();
    if (!interpretationChanged) return 1;
    XApp* app = XApp::Get();
    short depends = 0;
    // Asks whether anything depends on the present interpretation. The receivers answer through
    // the pointer to the local variable, so the message must be handled before the call returns.
    if (app) app->MsgToAll(kMultiXId, 1003, XParam(&depends), m_data);
    if (depends != 0) {
        DlgAttrWarn warn(this, DlgMultiChannelAttributes::WARN_RID);
        if (warn.Execute() == 0) return 0;
    }
    // Announces the change after the user has agreed, but before the command applies it: the image
    // still holds the old interpretation at this moment.
    if (app) app->MsgToAll(kMultiXId, 1002, 0, m_data);
    return 1;
}

int32_t DlgMultiChannelAttributes::InfoHdl(SV::PushButton*)
{
    // The sign is tested before the conversion, as -1 would turn into a huge index. The last test
    // covers channels without a file.
    if (m_current < 0 || size_t(m_current) >= m_files.size() || !m_files[size_t(m_current)])
        return 1;
    DlgChannelInformation::Show(this, *m_files[size_t(m_current)],
                                SV::String("Channel Information"));
    return 1;
}

// ---------------------------------------------------------------- file information

DlgFileInformation::DlgFileInformation(SV::Window* parent, uint32_t channels)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    m_tabs = std::make_unique<SV::TabControl>(this);
    m_evaluation = std::make_unique<DataInfoPanel>(this, SV::ResId(1));
    m_exposure = std::make_unique<DataInfoPanel>(this, SV::ResId(2));
    m_exposure->Hide();
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    // The number of channel panels is settled here, and Fill later goes by it. All of them are
    // built from the same resource and differ only in their properties.
    for (uint32_t i = 0; i < channels; ++i)
        m_channels.push_back(std::make_unique<ImageInfoPanel>(this, SV::ResId(2)));
    m_tabs->ChangeActivatePageHdl(LINK(this, DlgFileInformation, ActivatePageHdl));
}

DlgFileInformation::~DlgFileInformation() = default;

// Translates a page id into its panel: page 11 is the panel of channel 1. The lower bound is
// tested first, so the subtraction cannot go below zero.
InfoPanel* DlgFileInformation::PanelOfPage(uint16_t page) const
{
    if (page == kPageEvaluation) return m_evaluation.get();
    if (page >= kPageChannel && size_t(page - kPageChannel) < m_channels.size())
        return m_channels[size_t(page - kPageChannel)].get();
    return nullptr;
}

void DlgFileInformation::Fill(const XData& data, const MultiGrayScaleImage& image)
{
    m_tabs->Clear();
    m_pages.clear();
    short width = 0, height = 0, nameWidth = 0, valueWidth = 0;
    // Measures a panel from a starting area 400 pixels wide, 0 to 399 inclusive, and gives it a
    // tab only if the measurement succeeds. The largest size and column widths are gathered over
    // all accepted panels, so every page can share one layout and the window keeps its size when
    // the tab changes.
    auto take = [&](InfoPanel& panel, uint16_t page, const SV::String& tab, bool keepLabel) {
        SRect area(0, 0, 399, 0);
        if (!panel.CalcArea(area, keepLabel)) {
            panel.Hide();
            return false;
        }
        m_tabs->InsertItem(page, tab);
        m_pages.push_back(page);
        width = std::max<short>(width, short(area.GetWidth()));
        height = std::max<short>(height, short(area.Bottom() - area.Top() + 1));
        nameWidth = std::max<short>(nameWidth, short(panel.GetNameWidth()));
        valueWidth = std::max<short>(valueWidth, short(panel.GetValueWidth()));
        return true;
    };
    for (size_t i = 0; i < m_channels.size(); ++i) {
        ImageInfoPanel& panel = *m_channels[i];
        // The properties must be in the panel before it is measured.
        image.AddChannelProperties(uint32_t(i), panel.GetPropertyList(),
                                   ImageFileAccess::PROPERTY_SUMMARY);
        take(panel, uint16_t(kPageChannel + i), SV::String("Channel ") + SV::String(int(i + 1)),
             false);
    }
    // Makes the comment editable, since GetDescription takes the new description from this field.
    if (m_evaluation->GetCommentEdit()) m_evaluation->GetCommentEdit()->SetReadOnly(false);
    data.AddProperties(m_evaluation->GetPropertyList(), XData::PROP_SUMMARY);
    const bool evaluation = take(*m_evaluation, kPageEvaluation, m_evaluation->GetText(), true);
    // The evaluation's tab is inserted after the channels' but is the one opened first. If it was
    // left out, the first channel page opens; 0 means there is no page at all.
    const uint16_t first = evaluation ? kPageEvaluation : m_pages.empty() ? 0 : m_pages.front();

    std::vector<InfoPanel*> panels;
    for (uint16_t id : m_pages)
        panels.push_back(PanelOfPage(id));
    // Layout has to wait until every panel has been measured, because the maximum sizes are final
    // only now.
    LayoutInfoPages(*this, *m_tabs, panels, *m_ok, width, height, nameWidth, valueWidth);
    // Resets the shown page so that ShowPage finds no earlier panel to hide.
    m_shown = 0;
    if (first != 0) ShowPage(first);
    m_tabs->Show();
}

std::vector<SV::String> DlgFileInformation::GetTabTexts() const
{
    std::vector<SV::String> texts;
    for (uint16_t page : m_pages)
        texts.push_back(m_tabs->GetPageText(page));
    return texts;
}

// The panels lie over the same area, so the previous one is hidden before the new one appears, and
// m_shown remembers which one that is.
void DlgFileInformation::ShowPage(uint16_t page)
{
    if (InfoPanel* previous = PanelOfPage(m_shown)) previous->Hide();
    InfoPanel* panel = PanelOfPage(page);
    if (!panel) return;
    // When the user clicks a tab it is already current; only a call from code, such as the one in
    // Fill, has to move it.
    if (m_tabs->GetCurPageId() != page) m_tabs->SetCurPageId(page);
    panel->Show();
    m_shown = page;
}

int32_t DlgFileInformation::ActivatePageHdl(SV::TabControl* tabs)
{
    if (tabs) ShowPage(tabs->GetCurPageId());
    return 1;
}

// The command reads this after the dialog has closed but while the object still exists. Without a
// comment field the result is empty.
SV::String DlgFileInformation::GetDescription() const
{
    const SV::MultiLineEdit* edit = m_evaluation->GetCommentEdit();
    return edit ? edit->GetText() : SV::String();
}

// ---------------------------------------------------------------- channel information

DlgChannelInformation::DlgChannelInformation(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    m_panel = std::make_unique<ChannelInfoPanel>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
}

DlgChannelInformation::~DlgChannelInformation() = default;

void DlgChannelInformation::Fill(const ImageFileAccess& access)
{
    access.AddProperties(m_panel->GetPropertyList(), ImageFileAccess::PROPERTY_SUMMARY);
    SRect area(10, 10, 409, 10);
    // If the measurement fails, the controls and the window keep the layout from the resource.
    if (!m_panel->CalcArea(area, false)) return;
    const SSize size(short(area.GetWidth()), short(area.Bottom() - area.Top() + 1));
    m_panel->SetWidthPixel(size, short(m_panel->GetNameWidth()), short(m_panel->GetValueWidth()));
    m_panel->SetPosPixel(SPoint(10, 10));
    const SSize button = m_ok->GetSizePixel();
    // Centres the button under the panel. For a panel of 400 by 200 and a button 80 wide, x is 10
    // + 160 = 170 and y is 10 + 200 + 24 = 234.
    m_ok->SetPosPixel(
        SPoint(short(10 + (size.Width() - button.Width()) / 2), short(10 + size.Height() + 24)));
    // The width adds a margin of 10 on both sides. The height adds the top margin of 10 and the
    // gap of 24, so the window ends at the button's lower edge.
    SetOutputSizePixel(
        SSize(short(size.Width() + 20), short(size.Height() + 34 + button.Height())));
}

void DlgChannelInformation::Show(SV::Window* parent, const ImageFileAccess& access,
                                 const SV::String& title)
{
    std::unique_ptr<DlgChannelInformation> dialog;
    {
        DocResources resources;
        if (!resources) return;
        dialog = std::make_unique<DlgChannelInformation>(parent);
    }
    // An empty title leaves the one from the resource in place.
    if (!title.IsEmpty()) dialog->SetText(title);
    // Filling sets the window's size, so it has to come before centring.
    dialog->Fill(access);
    GdiUtil::CenterOnParent(*dialog);
    dialog->Execute();
}

namespace {

// The data-set dialogs show a channel's file through this dialog.
[[maybe_unused]] const bool kInformationInstalled = [] {
    // Runs during static initialisation, which puts the handler in place before any dialog can
    // open. SetInformationHandler must therefore not depend on objects that other source files
    // construct at start-up.
    DlgMultiChannel::SetInformationHandler(
        [](SV::Window* parent, const ImageFileAccess& access, const SV::String& title) {
            DlgChannelInformation::Show(parent, access, title);
        });
    // The value has no meaning; it only gives the constant an initialiser that runs the
    // registration.
    return true;
}();

} // namespace
