/*
 * Runs two undoable commands on a grey image evaluation: one changes the data interpretation and
 * length unit, the other shows information pages and edits the description. Each command builds
 * its dialog while the document's resources are current, fills it, executes it and, after OK,
 * applies the input to the evaluation. The values before and after are kept for Undo and Redo,
 * which take the same setting functions as the first run. A dialog must be filled before it is
 * executed, because OK and the apply step compare the input with what filling stored. Two further
 * functions word hints for images with dark signals.
 */
#include "image/output/info/image_attributes.h"

#include "base/audit_trail_info.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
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

// The audit trail's data id of the image attributes.
constexpr uint16_t kTrailTag = 200;

// Flags of the format information.
constexpr short kFixedInterpretation = 1;
// Without this flag the inverted direction is not offered: a fixed format lists only "Image
// specific", another format only "Emission", "Quantum levels" and, with its own flag,
// "Extinction".
constexpr short kBothDirections = 2;
constexpr short kOpticalDensity = 4;

// The index is the interpretation value, 0 to 5. GetSelectedInterpretation turns these same texts
// back into values, so a changed text must change there too; an unmatched one counts as no change.
const char* const kNames[] = {"Emission",       "Transmission",
                              "Quantum levels", "Inverted quantum levels",
                              "Image specific", "Extinction"};
// Shown in place of kNames[0] and kNames[1] for fixed formats. The spelling has to match the table
// in GetSelectedInterpretation exactly.
const char* const kFixedNames[] = {"Flurescence", "Densitometer"};
// Runs parallel to kNames. DlgAttributes copies as many entries as m_descriptions holds, so this
// array may not be shorter than that one.
const char* const kDescriptions[] = {
    "White signal on dark background",
    "Dark signal on white background",
    "Use image quantum levels",
    "Use inverted image quantum levels",
    "Fixed interpretation, defined by image format",
    "Dark signal on white background, optical density calculation",
};

// Gives null as the dialog parent when there is no application object.
SV::Window* MainWindow()
{
    XApp* app = XApp::Get();
    return app ? static_cast<SV::Window*>(app->GetAppWin()) : nullptr;
}

// The image document's resources while a dialog of it is built.
class DocResources
{
public:
    // Switches to the document's resource manager and keeps the one that was current. m_set is
    // separate because the previous manager may itself be null and must still be put back.
    explicit DocResources(XDocument* document)
        : m_previous(document ? document->SetResManager() : nullptr), m_set(document != nullptr)
    {
    }
    // Puts the previous manager back at the end of the scope, also when building the dialog
    // throws. Without a document nothing was switched, so nothing is restored.
    ~DocResources()
    {
        if (m_set) SV::Resource::SetResManager(m_previous);
    }
    // A copy would restore the manager a second time, possibly after another switch.
    DocResources(const DocResources&) = delete;
    DocResources& operator=(const DocResources&) = delete;

private:
    SV::ResMgr* m_previous;
    bool m_set;
};

// An image without file access counts as a format with no flags: not fixed, one direction, no
// optical density.
short FormatFlags(const GrayScaleData& image)
{
    const auto& access = image.GetFileAccess();
    return access ? access->GetFormatInfo().GetFlags() : short(0);
}

// The image document's extension in every image study.
constexpr short kImageXId = 10;

// The grey image of the evaluation's image document part.
GrayScaleImage* ImageOf(const XData& data)
{
    // Null when the evaluation has no such part or the part is no grey image; the callers test for
    // it.
    return dynamic_cast<GrayScaleImage*>(data.GetDocData(kImageXId));
}

} // namespace

// An empty string means there is nothing to advise: no raw data, a format without an inverted
// direction, or a background that is not bright.
SV::String DarkSignalHint(const GrayScaleImage& image)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw) return SV::String();
    const short flags = FormatFlags(image);
    if (!(flags & kBothDirections)) return SV::String();
    // The median in the brightest third of the range: the background.
    const double median = raw->GetHistogram().MedianActivityPosition(raw->GetActivityLookUp());
    // The limit itself gives no hint: a median at 0.70 of the range does, one at 0.60 does not.
    if (median <= 2.0 / 3.0) return SV::String();
    // Names the mode as the attributes list shows it for this format: "Densitometer" when fixed,
    // otherwise "Inverted quantum levels". Any other wording would send the user to an entry that
    // is not there.
    const char* inverted = (flags & kFixedInterpretation) ? kFixedNames[1] : kNames[3];
    return SV::String("Most of this image is bright: dark bands or spots on it measure below "
                      "their background and give negative Intensity-Bkg values.\n\nTo measure "
                      "dark signals, choose '") +
           inverted + "' under Options > Image Attributes.";
}

// Unlike DarkSignalHint this gives a text in every case; only the advice depends on the format.
// Where no inverted mode can be chosen, it points to hand-drawn regions instead.
SV::String DarkSpotContourHint(const GrayScaleData& image)
{
    const SV::String why("The clicked spot is darker than its surroundings: an auto contour "
                         "encloses what is at least as bright as the clicked pixel, so around a "
                         "dark spot it follows the background.\n\n");
    const short flags = FormatFlags(image);
    if (!(flags & kBothDirections))
        return why + "To outline dark spots on this image, draw them as ellipse or polygon "
                     "regions.";
    const char* inverted = (flags & kFixedInterpretation) ? kFixedNames[1] : kNames[3];
    return why + "To outline dark spots, choose '" + inverted +
           "' under Options > Image Attributes: auto contours then follow the dark spots.";
}

namespace {

// A new interpretation is announced (message 1002) and changes the evaluation.
void SetInterpretation(XData& data, GrayScaleImage& image, short interpretation)
{
    // An unchanged value neither sends a message nor marks the evaluation as changed. Undo and
    // Redo rely on this, since they pass both attributes even when only one differs.
    if (interpretation == image.GetDataInterpretation()) return;
    image.SetDataInterpretation(interpretation);
    // Sent after the image has taken the new value, so a receiver that reads the image finds the
    // new interpretation.
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, 1002, interpretation, &data);
    data.SetDirty();
}

// A new length unit goes into the display settings, is announced (message
// 2) and changes the evaluation.
void SetUnit(XData& data, GrayScaleImage& image, short unit)
{
    if (unit == image.GetDisplayData().GetDistanceUnit()) return;
    // The display data is changed in a copy and set as a whole, so the other display settings stay
    // as they are.
    ImageDisplayData copy = image.GetDisplayData();
    copy.SetDistanceUnit(unit);
    image.SetDisplayData(copy);
    data.SetDirty();
    data.InvalidateWindow(kImageXId);
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, 2, unit, &data);
}

} // namespace

// ---------------------------------------------------------------- attributes command

ImageAttributesCommand::ImageAttributesCommand(XData& data, XAppExtension* extension)
    : XCommand(data), m_document(dynamic_cast<XDocument*>(extension))
{
    EnableUndo(SV::String("Change Image Attributes"), true, true);
}

ImageAttributesCommand::~ImageAttributesCommand() = default;

// The result is true only if the interpretation or the unit really differs afterwards. A missing
// image or document, Cancel, and OK without a change all give false.
bool ImageAttributesCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image || !m_document) return false;
    // Read before the dialog is applied, because Apply writes straight into the image and the
    // values for Undo would be lost.
    m_oldInterpretation = image->GetDataInterpretation();
    m_oldUnit = image->GetDisplayData().GetDistanceUnit();
    std::unique_ptr<DlgAttributes> dialog;
    {
        // The switch lasts only while the dialog is built and has ended before Execute. Whatever
        // the dialog needs from the document's resources must therefore be created in its
        // constructor.
        DocResources resources(m_document);
        dialog = std::make_unique<DlgAttributes>(MainWindow());
    }
    GetData().InitDialog(*dialog, 2);
    dialog->Fill(GetData());
    if (dialog->Execute() == 0) return false;
    dialog->Apply(GetData());
    // Read back from the image, not from the dialog, so Redo repeats what was actually set.
    m_newInterpretation = image->GetDataInterpretation();
    m_newUnit = image->GetDisplayData().GetDistanceUnit();
    return m_newInterpretation != m_oldInterpretation || m_newUnit != m_oldUnit;
}

// Shared by Undo and Redo. The image is looked up anew each time instead of being kept as a
// pointer between the calls.
void ImageAttributesCommand::Apply(short interpretation, short unit)
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return;
    SetInterpretation(GetData(), *image, interpretation);
    SetUnit(GetData(), *image, unit);
}

bool ImageAttributesCommand::Undo()
{
    Apply(m_oldInterpretation, m_oldUnit);
    return true;
}

bool ImageAttributesCommand::Redo()
{
    Apply(m_newInterpretation, m_newUnit);
    return true;
}

// ---------------------------------------------------------------- information command

FileInfoCommand::FileInfoCommand(XData& data, XAppExtension* extension)
    : XCommand(data), m_document(dynamic_cast<XDocument*>(extension))
{
    EnableUndo(SV::String("Change Evaluation Description"), true, true);
}

FileInfoCommand::~FileInfoCommand() = default;

bool FileInfoCommand::DoAction()
{
    if (!m_document) return false;
    std::unique_ptr<DlgInformation> dialog;
    {
        DocResources resources(m_document);
        dialog = std::make_unique<DlgInformation>(MainWindow());
    }
    dialog->Fill(GetData());
    GetData().InitDialog(*dialog, 2);
    if (dialog->Execute() == 0) return false;
    // Reading the old text after Execute is early enough, since the dialog itself writes nothing;
    // ApplyDescription on the next line makes the change.
    m_oldDescription = GetData().GetDescription();
    dialog->ApplyDescription(GetData());
    m_newDescription = GetData().GetDescription();
    return !(m_oldDescription == m_newDescription);
}

bool FileInfoCommand::Undo()
{
    GetData().ChangeDescription(m_oldDescription);
    return true;
}

bool FileInfoCommand::Redo()
{
    GetData().ChangeDescription(m_newDescription);
    return true;
}

// ---------------------------------------------------------------- attributes dialog

DlgAttributes::DlgAttributes(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID))
{
    // The ids count separately for each kind of control, so group box 1 and list box 1 are
    // different controls: 1 belongs to the interpretation, 2 to the unit.
    m_interpretationGroup = std::make_unique<SV::GroupBox>(this, SV::ResId(1));
    m_interpretations = std::make_unique<SV::ListBox>(this, SV::ResId(1));
    m_description = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_unitGroup = std::make_unique<SV::GroupBox>(this, SV::ResId(2));
    m_units = std::make_unique<SV::ListBox>(this, SV::ResId(2));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    for (size_t i = 0; i < m_descriptions.size(); ++i)
        m_descriptions[i] = SV::String(kDescriptions[i]);
    m_interpretations->ChangeSelectHdl(LINK(this, DlgAttributes, SelectHdl));
    // Built now, while the document's resources are current.
    m_warn = std::make_unique<DlgAttrWarn>(this);
}

DlgAttributes::~DlgAttributes() = default;

// Gives the text the list uses for a value. Values outside 0 to 5, such as the -1 stored when
// there is no image, give an empty string and never reach the name table.
SV::String DlgAttributes::InterpretationName(short interpretation) const
{
    if (m_fixed && (interpretation == 0 || interpretation == 1))
        return SV::String(kFixedNames[interpretation]);
    if (interpretation < 0 || interpretation > 5) return SV::String();
    return SV::String(kNames[interpretation]);
}

// Stores the current interpretation and unit name as the baseline that OK compares with, then
// builds both lists from the format flags and the display data.
void DlgAttributes::Fill(XData& data)
{
    // Kept without ownership and used again in OK, so the evaluation has to outlive the execution
    // of the dialog.
    m_data = &data;
    GrayScaleImage* image = ImageOf(data);
    m_interpretation = image ? image->GetDataInterpretation() : short(-1);
    const short flags = image ? FormatFlags(*image) : short(0);
    m_fixed = (flags & kFixedInterpretation) != 0;
    m_interpretations->Clear();
    if (m_fixed && (flags & kBothDirections)) {
        m_interpretations->InsertEntry(SV::String(kFixedNames[0]));
        m_interpretations->InsertEntry(SV::String(kFixedNames[1]));
        m_interpretations->SelectEntryPos(m_interpretation == 1 ? 1 : 0);
    } else if (m_fixed) {
        m_interpretations->InsertEntry(SV::String(kNames[4]));
        m_interpretations->SelectEntryPos(0);
    } else {
        // List positions are not interpretation values, which is why selections go by text. With
        // only kOpticalDensity set, positions 0, 1 and 2 hold "Emission", "Quantum levels" and
        // "Extinction", that is values 0, 2 and 5.
        m_interpretations->InsertEntry(SV::String(kNames[0]));
        if (flags & kBothDirections) {
            m_interpretations->InsertEntry(SV::String(kNames[1]));
            m_interpretations->InsertEntry(SV::String(kNames[2]));
            m_interpretations->InsertEntry(SV::String(kNames[3]));
        } else {
            m_interpretations->InsertEntry(SV::String(kNames[2]));
        }
        if (flags & kOpticalDensity) m_interpretations->InsertEntry(SV::String(kNames[5]));
        // If the current interpretation is not offered, for example 3 without kBothDirections,
        // nothing stays selected. GetSelectedInterpretation then returns the current value, so OK
        // changes nothing.
        m_interpretations->SetNoSelection();
        const SV::String current = InterpretationName(m_interpretation);
        const uint16_t pos = current.IsEmpty() ? SV::LISTBOX_ENTRY_NOTFOUND
                                               : m_interpretations->GetEntryPos(current);
        if (pos != SV::LISTBOX_ENTRY_NOTFOUND) m_interpretations->SelectEntryPos(pos);
    }
    // Reset before the swap below; otherwise a second Fill with palette 0 would swap the texts
    // back.
    for (size_t i = 0; i < m_descriptions.size(); ++i)
        m_descriptions[i] = SV::String(kDescriptions[i]);
    // With palette 0 low levels show white: the directions read the other
    // way round.
    if (image && image->GetDisplayData().GetPaletteIndex() == 0)
        std::swap(m_descriptions[0], m_descriptions[1]);
    ShowDescription();

    m_units->Clear();
    const bool known = image && image->GetDisplayData().IsUnitKnown();
    // Physical units need a known scale; without one the list holds pixels only. The loop relies
    // on the unit types being consecutive numbers.
    for (short type = XUNIT_PIXEL; type <= (known ? XUNIT_ANGSTROM : XUNIT_PIXEL); ++type)
        m_units->InsertEntry(XUnit::GetUnitString(type));
    const short unit = image ? image->GetDisplayData().GetDistanceUnit() : short(XUNIT_PIXEL);
    // Kept even if the list lacks this unit: OK and Apply fall back to it when nothing is
    // selected.
    m_unitName = XUnit::GetUnitString(unit);
    const uint16_t pos = m_units->GetEntryPos(m_unitName);
    if (pos != SV::LISTBOX_ENTRY_NOTFOUND) m_units->SelectEntryPos(pos);
}

// Finds the value by the selected text. No selection or an unknown text gives the interpretation
// stored by Fill, which the callers treat as unchanged.
short DlgAttributes::GetSelectedInterpretation() const
{
    if (m_interpretations->GetSelectEntryCount() == 0) return m_interpretation;
    const SV::String name = m_interpretations->GetSelectEntry();
    struct Named
    {
        const char* name;
        short value;
    };
    // The fixed names share values with the ordinary ones: "Flurescence" is 0 like "Emission",
    // "Densitometer" is 1 like "Transmission".
    static const Named kValues[] = {{"Emission", 0},       {"Flurescence", 0},
                                    {"Transmission", 1},   {"Densitometer", 1},
                                    {"Quantum levels", 2}, {"Inverted quantum levels", 3},
                                    {"Extinction", 5},     {"Image specific", 4}};
    for (const Named& n : kValues)
        if (name == SV::String(n.name)) return n.value;
    return m_interpretation;
}

void DlgAttributes::ShowDescription()
{
    const short value = GetSelectedInterpretation();
    // A value outside the six descriptions, such as -1 without an image, clears the text.
    m_description->SetText(value >= 0 && value < 6 ? m_descriptions[size_t(value)] : SV::String());
}

int32_t DlgAttributes::SelectHdl(SV::ListBox*)
{
    ShowDescription();
    return 1;
}

// A result of 0 keeps the dialog open, 1 accepts it. The image is not touched here; the command
// calls Apply after Execute.
long DlgAttributes::OK()
{
    if (!m_data) return 1;
    const short selected = GetSelectedInterpretation();
    const SV::String unitName =
        m_units->GetSelectEntryCount() ? m_units->GetSelectEntry() : m_unitName;
    // Stays 0 unless a receiver of message 1003 writes to it through the address passed. Only a
    // changed interpretation sends that message, so a new unit alone brings no warning.
    int16_t affected = 0;
    auto askDependants = [&] {
        if (XApp* app = XApp::Get())
            app->MsgToAll(kImageXId, 1003, reinterpret_cast<XParam>(&affected), m_data);
    };
    // Under GLP the changes go into the audit trail and the warning travels with it, so the
    // separate warning box is not shown. Both differences can land in the same trail.
    if (m_data->IsGlp()) {
        AuditTrailInfo trail(kTrailTag);
        if (selected != m_interpretation) {
            askDependants();
            trail.AddChange(kTrailTag,
                            SV::String("Data interpretation '") +
                                InterpretationName(m_interpretation) + "' changed to '" +
                                InterpretationName(selected) + "'",
                            true);
        }
        if (!(unitName == m_unitName))
            trail.AddChange(
                kTrailTag,
                SV::String("Length unit '") + m_unitName + "' changed to '" + unitName + "'", true);
        if (affected) trail.SetWarning(SV::String(DlgAttrWarn::TEXT));
        // True: the user declined to give a reason; the dialog stays open.
        return m_data->TrailChanges(trail, this) ? 0 : 1;
    }
    if (selected != m_interpretation) askDependants();
    // The box appears only if results are affected. Its Cancel returns to the attributes dialog
    // with the selection still in place.
    if (affected && m_warn->Execute() == 0) return 0;
    return 1;
}

// Reads the selection with the same fallbacks as OK, so what was checked there is what gets set.
// Unchanged values are dropped by the two setters.
void DlgAttributes::Apply(XData& data) const
{
    GrayScaleImage* image = ImageOf(data);
    if (!image) return;
    SetInterpretation(data, *image, GetSelectedInterpretation());
    const SV::String unitName =
        m_units->GetSelectEntryCount() ? m_units->GetSelectEntry() : m_unitName;
    SetUnit(data, *image, XUnit::GetUnitType(unitName));
}

// ---------------------------------------------------------------- information dialog

DlgInformation::DlgInformation(SV::Window* parent) : SV::ModalDialog(parent, SV::ResId(RID))
{
    // A page number serves both as the resource id and, less one, as the index into m_panels.
    for (uint16_t page = PAGE_EVALUATION; page <= PAGE_CFR; ++page)
        m_panels[page - 1] = std::make_unique<ImageInfoPanel>(this, SV::ResId(page));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_tabs = std::make_unique<SV::TabControl>(this);
    m_tabs->ChangeActivatePageHdl(LINK(this, DlgInformation, ActivatePageHdl));
}

DlgInformation::~DlgInformation() = default;

// Null for numbers outside the pages. ShowPage depends on this for 0, which stands for "no page
// shown yet".
ImageInfoPanel* DlgInformation::GetPanel(uint16_t page) const
{
    return page >= PAGE_EVALUATION && page <= PAGE_CFR ? m_panels[page - 1].get() : nullptr;
}

// Fills and measures the panels, gives a tab to each one that has something to show, then lays
// them all out to the largest size found and opens the first page.
void DlgInformation::Fill(const XData& data)
{
    struct Step
    {
        uint16_t page;
        XData::PROPERTY kind;
        bool keepLabel;
    };
    // The order here is the order in which the tabs are inserted, independent of the page numbers.
    const Step steps[] = {{PAGE_IMAGE, XData::PROP_IMAGE, false},
                          {PAGE_EXPOSURE, XData::PROP_EXPOSURE, true},
                          {PAGE_EVALUATION, XData::PROP_SUMMARY, true},
                          {PAGE_AUDIT_TRAIL, XData::PROP_AUDITTRAIL, true},
                          {PAGE_CFR, XData::PROP_SIGNATURE, false}};
    m_tabs->Clear();
    m_firstPage = 0;
    short width = 0, height = 0, nameWidth = 0, valueWidth = 0;
    std::vector<uint16_t> shown;
    for (const Step& s : steps) {
        ImageInfoPanel* panel = GetPanel(s.page);
        if (s.page == PAGE_AUDIT_TRAIL) panel->SetCommentCaption(SV::String("Settings:"));
        // The description is edited on the Evaluation page.
        if (s.page == PAGE_EVALUATION && panel->GetCommentEdit())
            panel->GetCommentEdit()->SetReadOnly(false);
        data.AddProperties(panel->GetPropertyList(), s.kind);
        SRect area(0, 0, 399, 0);
        // A panel for which this gives false is hidden and skipped: it gets no tab, does not
        // affect the common size and cannot become the first page.
        if (!panel->CalcArea(area, s.keepLabel)) {
            panel->Hide();
            continue;
        }
        m_tabs->InsertItem(s.page, panel->GetText());
        shown.push_back(s.page);
        width = std::max<short>(width, short(area.GetWidth()));
        // Top and bottom both count: rows 0 to 249 are 250 high.
        height = std::max<short>(height, short(area.Bottom() - area.Top() + 1));
        nameWidth = std::max<short>(nameWidth, short(panel->GetNameWidth()));
        valueWidth = std::max<short>(valueWidth, short(panel->GetValueWidth()));
        // The Evaluation page is opened first if it is shown, although other tabs stand before it.
        // Otherwise the first shown page is taken, and with none the number stays 0 and no page
        // opens.
        if (s.page == PAGE_EVALUATION) m_firstPage = s.page;
    }
    if (m_firstPage == 0 && !shown.empty()) m_firstPage = shown.front();

    // The page area as wide as the widest page and 10 pixels higher than
    // the highest; the OK button below.
    std::vector<InfoPanel*> panels;
    for (uint16_t id : shown)
        panels.push_back(GetPanel(id));
    LayoutInfoPages(*this, *m_tabs, panels, *m_ok, width, height, nameWidth, valueWidth);
    // Both are reset before ShowPage, which sets them again; resetting m_evaluationShown later
    // would lose an Evaluation page opened here, and edits on it would be ignored.
    m_shownPage = 0;
    m_evaluationShown = false;
    if (m_firstPage != 0) {
        m_tabs->SetCurPageId(m_firstPage);
        ShowPage(m_firstPage);
    }
    m_tabs->Show();
    // The baseline comes from the edit, not from the evaluation, so ApplyDescription compares two
    // texts that went through the same control.
    const ImageInfoPanel* evaluation = GetPanel(PAGE_EVALUATION);
    m_shownDescription = evaluation && evaluation->GetCommentEdit()
                             ? evaluation->GetCommentEdit()->GetText()
                             : SV::String();
}

// Hides the previous panel before showing the new one, as all panels share the same area.
// m_evaluationShown is set here and not cleared when the user moves to another tab.
void DlgInformation::ShowPage(uint16_t page)
{
    if (ImageInfoPanel* previous = GetPanel(m_shownPage)) previous->Hide();
    ImageInfoPanel* panel = GetPanel(page);
    if (!panel) return;
    // Needed when a page is opened from code; after a click the tab control is already on this
    // page.
    if (m_tabs->GetCurPageId() != page) m_tabs->SetCurPageId(page);
    panel->Show();
    m_shownPage = page;
    if (page == PAGE_EVALUATION) m_evaluationShown = true;
}

int32_t DlgInformation::ActivatePageHdl(SV::TabControl* tabs)
{
    if (tabs) ShowPage(tabs->GetCurPageId());
    return 1;
}

void DlgInformation::ApplyDescription(XData& data) const
{
    // The page was shown at some time: what the user edited there counts,
    // also when another tab is selected at OK.
    if (!m_evaluationShown) return;
    const ImageInfoPanel* panel = GetPanel(PAGE_EVALUATION);
    if (!panel || !panel->GetCommentEdit()) return;
    // The edit shows the description without its trailing line ends: an
    // untouched edit leaves the description as it is.
    const SV::String text = panel->GetCommentEdit()->GetText();
    // An emptied edit differs from a non-empty baseline and clears the description. Text that was
    // typed and then removed again counts as untouched.
    if (!(text == m_shownDescription)) data.ChangeDescription(text);
}
