/*
 * Panels for setting the search area, detecting colonies, editing them and labelling segments. The
 * handlers that change settings read their controls, fill a command held on the stack and run it
 * at once; UpdatePanel works the other way and copies the stored state of the colony part into the
 * controls. Where writing a field could call back into its own handler, m_updating marks the
 * refresh and the handler returns at once. A base constructor opens the resource record, the
 * derived constructor adds its controls from it and ends it. Tool boxes and controls on tab pages
 * report to the owning panel, not to the page.
 */
#include "modules/colonies/colony_panels.h"

#include "base/string_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "gui/gdi_util.h"
#include "gui/numeric_ctl.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/colonies/colony_commands.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/segment_commands.h"
#include "overlay/text/font_dialog.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/tool_box.h"

#include <cmath>
#include <memory>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// A resolution factor of the display unit; a zero or unusable one (a
// resolution read from a damaged file) counts as 1, so that nothing divides
// by it.
double Factor(short unit, double pixelSize)
{
    // Infinite, NaN and negative factors are replaced as well. With 1 in both directions an area
    // shows as the stored number: 50 stays 50.
    const double f = XUnit::GetFactor(unit, pixelSize);
    return std::isfinite(f) && f > 0 ? f : 1.0;
}

void SetEnabled(SV::Window* w, bool on)
{
    if (w) w->Enable(on);
}

// The panel's page windows fill the tab control below its tabs.
void PlacePage(SV::Window& page, const SV::TabControl& tabs)
{
    // Page and tab control are both children of the panel, so the tab position can be used as it
    // is. A margin of 2 stays on every side: tabs at (10, 20), sized 200 x 100 with a bar of 18,
    // put the page at (12, 40), sized 196 x 78.
    const short bar = tabs.GetTabBarHeight();
    const SPoint at = tabs.GetPosPixel();
    const SSize size = tabs.GetSizePixel();
    page.SetPosSizePixel(SPoint(short(at.X() + 2), short(at.Y() + bar + 2)),
                         SSize(short(size.Width() - 4), short(size.Height() - bar - 4)));
}

// The field holds a whole number in units of its last decimal, so the decimals must be set before
// the value is scaled by them: 1.25 with 2 digits is stored as 125. Negative digits count as 0.
void SetField(NumericField2* field, int digits, double value)
{
    if (!field) return;
    field->SetDecimalDigits(uint16_t(std::max(0, digits)));
    field->SetValue(DoubleToLong(value, field->GetDecimalDigits()));
}

// The reverse of SetField: 125 in a field with 2 decimals reads as 1.25. A null field reads as 0.
double FieldValue(const NumericField2* field)
{
    return field ? LongToDouble(field->GetValue(), field->GetDecimalDigits()) : 0.0;
}

} // namespace

// --------------------------------------------------------------- ColonyPanel

ColonyPanel::ColonyPanel(SV::Window* parent, const SV::ResId& resId) : CtlPanelWindow(parent, resId)
{
    // The record stays open after this constructor; the derived one takes its controls from it and
    // has to finish with EndRecord.
    Controls().OpenRecord(parent, resId);
}

ColonyPanel::~ColonyPanel() = default;

// Null without data, and also when the data has no colony part; the handlers test for it before
// they use the result.
ColonyDocData* ColonyPanel::GetColonies() const
{
    XData* data = GetData();
    return data ? dynamic_cast<ColonyDocData*>(data->GetDocData(ColonyDocData::XID)) : nullptr;
}

GrayScaleImage* ColonyPanel::GetImage() const
{
    XData* data = GetData();
    return data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(ColonyDocData::IMAGE_XID))
                : nullptr;
}

// The box belongs to the given controls, which may be those of a page, while its selections go to
// the panel. It is marked right away, because a mouse mode may already be active when the panel
// opens.
XToolBox* ColonyPanel::MakeToolBox(PanelControls& controls, uint16_t id, ColonyPanel* panel)
{
    XToolBox* box = controls.Add<XToolBox>(id);
    box->ChangeSelectHdl(LINK(panel, ColonyPanel, ToolSelectHdl));
    if (XApp* app = XApp::Get()) app->SetBoxHdl(box);
    CheckMouseMode(box);
    return box;
}

// Item ids serve as mouse modes: an item with id 2023 switches to drawing an ellipse. The marks
// are then taken from the mode the application reports, not from the item pressed, so they stay
// right if the mode did not change.
int32_t ColonyPanel::ToolSelectHdl(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return 0;
    const uint16_t id = box->GetCurItemId();
    if (id == 0) return 0;
    app->ChangeMouse(id);
    CheckMouseMode(box);
    return 1;
}

// Marks the item whose id is the current mode and unmarks the others; items with id 0 stand for no
// mode and are passed over. Just the given box is brought up to date; a panel's other boxes follow
// with its next UpdatePanel.
void ColonyPanel::CheckMouseMode(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return;
    const unsigned short mode = app->GetMouseMode();
    for (uint16_t i = 0; i < box->GetItemCount(); ++i) {
        const uint16_t id = box->GetItemId(i);
        if (id != 0) box->CheckItem(id, id == mode);
    }
}

void ColonyPanel::EnableBox(SV::ToolBox* box, bool on)
{
    // The cast is needed to reach the Enable and Disable of XToolBox itself; a null box or one of
    // another class is left as it is.
    auto* x = dynamic_cast<XToolBox*>(box);
    if (!x) return;
    if (on)
        x->Enable();
    else
        x->Disable();
}

SV::TabControl* ColonyPanel::MakeTabs(uint16_t first, const char* firstText, uint16_t second,
                                      const char* secondText)
{
    // The tab control is made directly and then given the settings of control record 1, if there
    // is one. Its first page becomes current before the caller attaches a page handler, so the
    // caller has to show the matching window itself.
    SV::TabControl* tabs = Controls().Make<SV::TabControl>(this);
    if (const SV::ResEntry* e = SV::Control::ImplFindRecord(
            this, SV::ResId(1, SV::RSC_CONTROL, Controls().GetManager()), SV::RSC_CONTROL))
        SV::Control::ImplApplyRecord(*tabs, *e);
    tabs->InsertItem(first, SV::String(firstText));
    tabs->InsertItem(second, SV::String(secondText));
    tabs->SetCurPageId(first);
    tabs->Show();
    return tabs;
}

ColonyPanelPage::ColonyPanelPage(SV::Window* parent, const SV::ResId& resId)
    : SV::Window(parent, resId)
{
    // As with the panel, the record is left open for the derived page, which adds its controls and
    // ends it.
    m_controls.OpenRecord(parent, resId);
}

ColonyPanelPage::~ColonyPanelPage() = default;

// ----------------------------------------------------- SearchAreaCreatePanel

SearchAreaCreatePanel::SearchAreaCreatePanel(SV::Window* parent, const SV::ResId& resId)
    : ColonyPanel(parent, resId)
{
    (void)Controls().Add<SV::FixedText>(1);
    m_tools = MakeToolBox(Controls(), 1, this);
    Controls().EndRecord();
}

SearchAreaCreatePanel::~SearchAreaCreatePanel() = default;

void SearchAreaCreatePanel::UpdatePanel()
{
    // Without a colony part the box is disabled too. The marks are refreshed even then.
    const ColonyDocData* colonies = GetColonies();
    // One search area: a new one only after the old one is gone.
    EnableBox(m_tools, colonies && !colonies->GetSearchArea().GetAreaOverlay());
    CheckMouseMode(m_tools);
}

// ------------------------------------------------------ ColonyDetectionPanel

ColonyDetectionPanel::SimpleWindow::SimpleWindow(ColonyDetectionPanel* panel,
                                                 const SV::ResId& resId)
    : ColonyPanelPage(panel, resId)
{
    // Ids count separately for each kind of control: tool box 1 and fixed text 1 are different
    // records.
    example = ColonyPanel::MakeToolBox(m_controls, 1, panel);
    bkgText = m_controls.Add<SV::FixedText>(1);
    bkg = ColonyPanel::MakeToolBox(m_controls, 2, panel);
    m_controls.EndRecord();
}

ColonyDetectionPanel::AdvancedWindow::AdvancedWindow(ColonyDetectionPanel* panel,
                                                     const SV::ResId& resId)
    : ColonyPanelPage(panel, resId)
{
    // The index is the resource id, so element 0 is not filled here; EnableAll walks the whole
    // array and relies on SetEnabled passing over null.
    for (uint16_t i = 1; i <= 8; ++i)
        texts[i] = m_controls.Add<SV::FixedText>(i);
    level = m_controls.Add<NumericField2>(1);
    intensity = m_controls.Add<NumericField2>(2);
    minSize = m_controls.Add<NumericField2>(3);
    maxSize = m_controls.Add<NumericField2>(4);
    circularity = m_controls.Add<NumericField2>(5);
    m_controls.EndRecord();
    // A limit counts in units of the field's last decimal.
    struct Limits
    {
        NumericField2* field;
        int32_t min, max;
        int digits; // -1: as the resource sets it
        int32_t spin;
    };
    // With 3 decimals the smallest size runs from 0.001 to 1000, the largest from 0 to 1000000,
    // and the circularity from 0.001 to 1 in steps of 0.005. UpdatePanel later sets the decimals
    // of both sizes to suit the resolution.
    const Limits limits[] = {{level, 1, 20, -1, 1},
                             {intensity, 0, 65035, -1, 1},
                             {minSize, 1, 1000000, 3, 1},
                             {maxSize, 0, 1000000000, 3, 5},
                             {circularity, 1, 1000, 3, 5}};
    for (const Limits& l : limits) {
        if (l.digits >= 0) l.field->SetDecimalDigits(uint16_t(l.digits));
        l.field->SetMin(l.min);
        l.field->SetMax(l.max);
        l.field->SetFirst(l.min);
        l.field->SetLast(l.max);
        l.field->SetSpinSize(l.spin);
        // The five fields share one handler, which reads all of them again whichever was changed.
        l.field->ChangeModifyHdl(LINK(panel, ColonyDetectionPanel, FieldHdl));
    }
}

ColonyDetectionPanel::ColonyDetectionPanel(SV::Window* parent, const SV::ResId& resId)
    : ColonyPanel(parent, resId)
{
    (void)Controls().Add<SV::FixedText>(1);
    // The ids run against the order of the tabs: "Simple" comes first but is page 2. The page
    // resources below and the test in PageHdl use the same ids.
    m_tabs = MakeTabs(2, "Simple", 1, "Advanced");
    m_simple = std::make_unique<SimpleWindow>(this, SV::ResId(2, Controls().GetManager()));
    m_advanced = std::make_unique<AdvancedWindow>(this, SV::ResId(1, Controls().GetManager()));
    m_detect = Controls().Add<SV::PushButton>(1);
    m_reset = Controls().Add<SV::PushButton>(2);
    Controls().EndRecord();
    PlacePage(*m_simple, *m_tabs);
    PlacePage(*m_advanced, *m_tabs);
    m_simple->Show();
    m_advanced->Hide();
    m_tabs->ChangeActivatePageHdl(LINK(this, ColonyDetectionPanel, PageHdl));
    m_detect->ChangeClickHdl(LINK(this, ColonyDetectionPanel, DetectHdl));
    m_reset->ChangeClickHdl(LINK(this, ColonyDetectionPanel, ResetHdl));
}

ColonyDetectionPanel::~ColonyDetectionPanel()
{
    // The pages' controls go before the panel's own.
    m_advanced.reset();
    m_simple.reset();
}

int32_t ColonyDetectionPanel::PageHdl(SV::TabControl* tabs)
{
    if (!tabs) return 0;
    // Both pages fill the same rectangle, so one is hidden before the other is shown. An id other
    // than 2 selects the advanced page.
    const bool simple = tabs->GetCurPageId() == 2;
    if (simple) {
        m_advanced->Hide();
        m_simple->Show();
    } else {
        m_simple->Hide();
        m_advanced->Show();
    }
    return 1;
}

int32_t ColonyDetectionPanel::DetectHdl(SV::PushButton*)
{
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    if (!data || !colonies) return 0;
    // The command gets the address of the stored settings, not values read from the fields;
    // FieldHdl has already stored each edit.
    DetectColoniesCommand command(*data, &colonies->GetSearchParam());
    // The panel is refreshed here only when the command reports failure.
    if (!command.Do()) UpdatePanel();
    return 1;
}

int32_t ColonyDetectionPanel::ResetHdl(SV::PushButton*)
{
    XData* data = GetData();
    if (!data) return 0;
    ResetSearchParamCommand command(*data);
    (void)command.Do();
    // Refreshed whether or not the command succeeded, so the fields show the settings that now
    // hold.
    UpdatePanel();
    return 1;
}

int32_t ColonyDetectionPanel::FieldHdl(void*)
{
    // UpdatePanel fills the fields one after another. If a SetValue called this handler, the
    // fields not yet filled would be stored as new settings.
    if (m_updating) return 0;
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    GrayScaleImage* image = GetImage();
    if (!data || !colonies || !image) return 0;
    const ResUnit resolution = image->GetViewResolution();
    const short unit = resolution.GetUnit();
    // Area of one pixel in display units. With 0.1 per pixel both ways it is 0.01, so a typed 2.5
    // is stored as 250 pixels; UpdatePanel multiplies by the same factors to show 2.5 again.
    const double area = Factor(unit, resolution.GetHeight()) * Factor(unit, resolution.GetWidth());
    // Starting from a copy keeps the settings that have no field on this page.
    CCSearchParam settings(colonies->GetSearchParam());
    const AdvancedWindow& a = *m_advanced;
    settings.SetSensitivity(a.level->GetValue());
    settings.SetMinActivity(FieldValue(a.intensity));
    settings.SetMinArea(FieldValue(a.minSize) / area);
    settings.SetMaxArea(FieldValue(a.maxSize) / area);
    settings.SetCircularity(FieldValue(a.circularity));
    ChangeColonySearchParamCommand command(*data, settings);
    (void)command.Do();
    // Shows the stored values again, which may differ from the typed ones if the command did not
    // take them.
    UpdatePanel();
    return 1;
}

// The tabs are switched along with the controls, so the page cannot be changed while the panel is
// off.
void ColonyDetectionPanel::EnableAll(bool on)
{
    EnableBox(m_simple->example, on);
    EnableBox(m_simple->bkg, on);
    SetEnabled(m_simple->bkgText, on);
    SetEnabled(m_advanced.get(), on);
    for (SV::FixedText* t : m_advanced->texts)
        SetEnabled(t, on);
    for (NumericField2* f : {m_advanced->level, m_advanced->intensity, m_advanced->minSize,
                             m_advanced->maxSize, m_advanced->circularity})
        SetEnabled(f, on);
    SetEnabled(m_tabs, on);
    SetEnabled(m_detect, on);
    SetEnabled(m_reset, on);
}

void ColonyDetectionPanel::UpdatePanel()
{
    // Must be false again on every way out; if it stayed true, FieldHdl would ignore all later
    // input.
    m_updating = true;
    ColonyDocData* colonies = GetColonies();
    GrayScaleImage* image = GetImage();
    AdvancedWindow& a = *m_advanced;
    CheckMouseMode(m_simple->example);
    CheckMouseMode(m_simple->bkg);
    // Detection needs a search area. The fields keep their last values while disabled, since this
    // path leaves before writing them.
    if (!colonies || !image || !colonies->GetSearchArea().GetAreaOverlay()) {
        EnableAll(false);
        m_updating = false;
        return;
    }
    const ResUnit resolution = image->GetViewResolution();
    const short unit = resolution.GetUnit();
    const double fx = Factor(unit, resolution.GetWidth()),
                 fy = Factor(unit, resolution.GetHeight());
    const auto raw = image->GetImageRawData();
    // Without raw data the intensity shows no decimals and, below, an empty unit.
    const int intensityDigits = raw ? raw->GetActivityDigits(0) : 0;
    // Both sizes get the same number of decimals, chosen from the mean of pixel width and height,
    // so pixels that are not square still give one format.
    const int sizeDigits =
        XUnit::GetDecimalDigits(unit, (resolution.GetWidth() + resolution.GetHeight()) * 0.5);
    const SV::String areaUnit = resolution.GetUnitString(true);
    a.texts[3]->SetText(raw ? raw->GetActivityUnit() : SV::String());
    a.texts[5]->SetText(areaUnit);
    a.texts[7]->SetText(areaUnit);
    const CCSearchParam& p = colonies->GetSearchParam();
    a.level->SetValue(p.GetSensitivity());
    SetField(a.intensity, intensityDigits, p.GetMinActivity());
    SetField(a.minSize, sizeDigits, p.GetMinArea() * fx * fy);
    SetField(a.maxSize, sizeDigits, p.GetMaxArea() * fx * fy);
    // The circularity has no unit and keeps the decimals it already has, 3 from the constructor.
    SetField(a.circularity, a.circularity->GetDecimalDigits(), p.GetCircularity());
    EnableAll(true);
    m_updating = false;
}

// ----------------------------------------------------------- ColonyEditPanel

ColonyEditPanel::ColonyEditPanel(SV::Window* parent, const SV::ResId& resId)
    : ColonyPanel(parent, resId)
{
    (void)Controls().Add<SV::FixedText>(1);
    m_colonyTools = MakeToolBox(Controls(), 1, this);
    m_gapText = Controls().Add<SV::FixedText>(2);
    m_gap = Controls().Add<NumericField2>(1);
    m_disjoinTools = MakeToolBox(Controls(), 2, this);
    Controls().EndRecord();
    m_gap->SetDecimalDigits(0);
    m_gap->SetMin(0);
    // The gap is a whole number from 0 to 10, which is why UpdatePanel can read its text back as
    // an integer.
    m_gap->SetMax(10);
    m_gap->SetFirst(0);
    m_gap->SetLast(10);
    m_gap->SetSpinSize(1);
    m_gap->ChangeModifyHdl(LINK(this, ColonyEditPanel, GapHdl));
}

ColonyEditPanel::~ColonyEditPanel() = default;

int32_t ColonyEditPanel::GapHdl(void*)
{
    // The SetValue in UpdatePanel must not come back here as an edit by the user.
    if (m_updating) return 0;
    XData* data = GetData();
    if (!data) return 0;
    CCEditColonyParam settings;
    settings.SetGapWidth(m_gap->GetValue());
    ChangeEditParamCommand command(*data, settings);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

void ColonyEditPanel::UpdatePanel()
{
    m_updating = true;
    ColonyDocData* colonies = GetColonies();
    // Becomes true at the first region, in whichever segment, that is not an example colony. A
    // search area holding just the example leaves the editing controls off.
    bool colony = false;
    if (colonies)
        for (const Segment& s : colonies->GetSearchArea().GetSegments()) {
            for (const OverlayPtr& o : s.GetColonies())
                if (auto* r = dynamic_cast<const RegionOverlay*>(o.get());
                    r && !r->HasSomeFlags(COLONY_FLAG_EXAMPLE)) {
                    colony = true;
                    break;
                }
            if (colony) break;
        }
    // A colony can only have been found through a colony part, so the pointer is not null here.
    // The gap is stored as text: "3" gives 3, and text that does not begin with a number gives 0.
    if (colony)
        m_gap->SetValue(
            int32_t(std::strtol(colonies->GetEditParam().GetGapWidthText().GetStr(), nullptr, 10)));
    EnableBox(m_colonyTools, colony);
    EnableBox(m_disjoinTools, colony);
    SetEnabled(m_gapText, colony);
    SetEnabled(m_gap, colony);
    CheckMouseMode(m_colonyTools);
    CheckMouseMode(m_disjoinTools);
    m_updating = false;
}

// ------------------------------------------------------ SegmentLabelingPanel

SegmentLabelingPanel::LabelWindow::LabelWindow(SegmentLabelingPanel* panel, const SV::ResId& resId)
    : ColonyPanelPage(panel, resId)
{
    moveLabel = m_controls.Add<SV::PushButton>(1);
    font = m_controls.Add<SV::PushButton>(2);
    // The position in the array is the label mode that ModeHdl sets, one less than the resource
    // id.
    for (uint16_t i = 0; i < 3; ++i)
        modes[i] = m_controls.Add<SV::RadioButton>(uint16_t(i + 1));
    m_controls.EndRecord();
    moveLabel->ChangeClickHdl(LINK(panel, SegmentLabelingPanel, MoveLabelHdl));
    font->ChangeClickHdl(LINK(panel, SegmentLabelingPanel, FontHdl));
    for (SV::RadioButton* b : modes)
        b->ChangeClickHdl(LINK(panel, SegmentLabelingPanel, ModeHdl));
}

SegmentLabelingPanel::NameWindow::NameWindow(SegmentLabelingPanel* panel, const SV::ResId& resId)
    : ColonyPanelPage(panel, resId)
{
    name = m_controls.Add<SV::Edit>(1);
    set = m_controls.Add<SV::PushButton>(1);
    m_controls.EndRecord();
    // Typing a name changes nothing by itself; the text is read when this button is pressed.
    set->ChangeClickHdl(LINK(panel, SegmentLabelingPanel, SetNameHdl));
}

SegmentLabelingPanel::SegmentLabelingPanel(SV::Window* parent, const SV::ResId& resId)
    : ColonyPanel(parent, resId)
{
    m_tabs = MakeTabs(1, "Label", 2, "Name");
    m_label = std::make_unique<LabelWindow>(this, SV::ResId(1, Controls().GetManager()));
    m_name = std::make_unique<NameWindow>(this, SV::ResId(2, Controls().GetManager()));
    Controls().EndRecord();
    PlacePage(*m_label, *m_tabs);
    PlacePage(*m_name, *m_tabs);
    m_label->Show();
    m_name->Hide();
    m_tabs->ChangeActivatePageHdl(LINK(this, SegmentLabelingPanel, PageHdl));
}

SegmentLabelingPanel::~SegmentLabelingPanel()
{
    // The pages and their controls go while the panel's own controls, held by the base class,
    // still exist.
    m_name.reset();
    m_label.reset();
}

int32_t SegmentLabelingPanel::PageHdl(SV::TabControl* tabs)
{
    if (!tabs) return 0;
    const bool label = tabs->GetCurPageId() == 1;
    if (label) {
        m_name->Hide();
        m_label->Show();
    } else {
        m_label->Hide();
        m_name->Show();
    }
    return 1;
}

void SegmentLabelingPanel::ActivateData(XData* data)
{
    // Stored first, so that the test for a colony part already looks at the new data.
    m_data = data;
    const bool on = GetColonies() != nullptr;
    // Calls the window's own Enable by its qualified name, passing by any override in the panel
    // classes.
    SV::Window::Enable(on);
    SetEnabled(m_tabs, on);
    SetEnabled(m_label.get(), on);
    SetEnabled(m_name.get(), on);
    SetEnabled(m_label->moveLabel, on);
    SetEnabled(m_label->font, on);
    for (SV::RadioButton* b : m_label->modes)
        SetEnabled(b, on);
    SetEnabled(m_name->name, on);
    SetEnabled(m_name->set, on);
    // Has to come last: everything was switched on above, and this turns the move button off again
    // where the selection or the label mode does not allow it.
    UpdatePanel();
}

void SegmentLabelingPanel::UpdatePanel()
{
    ColonyDocData* colonies = GetColonies();
    if (!colonies) return;
    const int16_t mode = colonies->GetLabelMode();
    // Moving a label takes exactly one selected segment and a label mode other than 0.
    SetEnabled(m_label->moveLabel,
               colonies->GetSearchArea().GetSegments().SelCount() == 1 && mode != 0);
    // Modes above 2 share the third button: mode 3 leaves the first two unchecked and checks the
    // last.
    for (int16_t i = 0; i < 3; ++i)
        m_label->modes[i]->Check(i == mode || (i == 2 && mode > 2));
}

int32_t SegmentLabelingPanel::ModeHdl(SV::RadioButton* button)
{
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    if (!data || !colonies) return 0;
    // The button is found by its address and its index is the new mode. The refresh matters
    // because changing to or from mode 0 also switches the move button.
    for (int16_t i = 0; i < 3; ++i)
        if (m_label->modes[i] == button) {
            SetSegmentLabelModeCommand command(*data, *colonies, i);
            if (command.Do()) UpdatePanel();
            return 1;
        }
    return 0;
}

int32_t SegmentLabelingPanel::MoveLabelHdl(SV::PushButton*)
{
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    // The selection is counted again, as it may have changed since the last UpdatePanel set the
    // button.
    if (!data || !colonies || colonies->GetSearchArea().GetSegments().SelCount() != 1) return 0;
    return MoveSegmentLabelDragger::Start(*data) ? 1 : 0;
}

int32_t SegmentLabelingPanel::FontHdl(SV::PushButton*)
{
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    if (!data || !colonies) return 0;
    XApp* app = XApp::Get();
    std::unique_ptr<XFontDialog> dialog(XFontDialog::Create(app ? app->GetAppWin() : nullptr));
    if (!dialog) return 0;
    GdiUtil::PlaceWindowAtMousePos(*dialog);
    // The dialog starts with the font of the current label format.
    dialog->ChangeFont(colonies->GetLabelFormat().GetFont(), GetImage() != nullptr);
    // Cancelling still counts as handled, but no command is run and the font stays.
    if (!dialog->Execute()) return 1;
    SegmentLabelFontCommand command(*data, *colonies, dialog->GetFont());
    (void)command.Do();
    return 1;
}

int32_t SegmentLabelingPanel::SetNameHdl(SV::PushButton*)
{
    XData* data = GetData();
    ColonyDocData* colonies = GetColonies();
    if (!data || !colonies) return 0;
    // The text goes to the command as it stands, an empty one included.
    SetName2SelectedSegmentsCommand command(*data, *colonies, m_name->name->GetText());
    (void)command.Do();
    return 1;
}
