/*
 * Builds the finder, background and option panels of a lane control and couples them to the
 * evaluation's data. Constructors create the controls between opening and ending a resource
 * record, and activating data ends in UpdatePanel, which copies the stored settings into the
 * controls. In the panels with edit handlers the way back runs from a handler through a command
 * object on the data to another UpdatePanel, so the controls show what was really stored. A flag
 * set during an update makes those handlers ignore changes that the update itself causes. The two
 * options panels have no handlers and only answer getters, while the band read-out edits a column
 * list owned by its creator.
 */
#include "modules/lane-control/lane_option_panels.h"

#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/panels/panel_util.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "graphtable/documents/region_info_line.h"
#include "gui/numeric_ctl.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/lane-control/bkg_method_command.h"
#include "modules/lane-control/lane_controls.h"
#include "modules/lane-control/lane_panel_util.h"
#include "modules/lane-control/lane_setting_commands.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"

#include <cmath>

namespace {

using LanePanelUtil::kOverlapModes;
using LanePanelUtil::OverlapEntry;
using PanelUtil::AddTools;
using PanelUtil::CheckMouseMode;
using PanelUtil::SetBoxEnabled;
using PanelUtil::SetEnabled;

// The evaluation's band finder when it is one of the TLC kind.
std::shared_ptr<PeakSearchInfo_QRV> QrvPeakFinder(const XData* data)
{
    // The cast gives an empty pointer for a missing finder and for one of another kind alike, so
    // callers need only one test and treat both as "no finder".
    return std::dynamic_pointer_cast<PeakSearchInfo_QRV>(LaneAccess::GetPeakFinder(data));
}

// Empty unless the lane finder is of this kind; PnlLaneOptions then disables its controls and
// reports no flags.
std::shared_ptr<LaneSearchInfo_QRV> QrvLaneFinder(const XData* data)
{
    return std::dynamic_pointer_cast<LaneSearchInfo_QRV>(LaneAccess::GetLaneFinder(data));
}

} // namespace

// ------------------------------------------------------------ PnlBkgQRV

PnlBkgQRV::SubBkgRegions::SubBkgRegions(PnlBkgQRV* panel, LaneControl& control,
                                        const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    controls.OpenRecord(panel, resId);
    (void)controls.Add<SV::FixedText>(1);
    tools = AddTools(controls, control, 1);
    controls.EndRecord();
}

PnlBkgQRV::SubBkgRegions::~SubBkgRegions() = default;

PnlBkgQRV::SubBkgBase::SubBkgBase(PnlBkgQRV* panel, LaneControl& control, const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    controls.OpenRecord(panel, resId);
    edit = AddTools(controls, control, 1);
    remove = AddTools(controls, control, 2);
    search = AddTools(controls, control, 3);
    // The three texts are not kept in members; the one with id 4 is looked up again below to give
    // it its unit.
    for (uint16_t id : {2, 3, 4})
        (void)controls.Add<SV::FixedText>(id);
    level = controls.Add<NumericField2>(1);
    width = controls.Add<NumericField2>(2);
    controls.EndRecord();
    if (SV::FixedText* unit = controls.Find<SV::FixedText>(4)) unit->SetText(SV::String("pixel"));
    level->SetMin(0);
    level->SetMax(10);
    width->SetMin(0);
    width->SetMax(320);
    // FieldHdl belongs to the panel and reads both fields through m_base, which is assigned only
    // after this constructor has returned. Nothing in here may therefore depend on the handler
    // working.
    level->ChangeModifyHdl(LINK(panel, PnlBkgQRV, FieldHdl));
    width->ChangeModifyHdl(LINK(panel, PnlBkgQRV, FieldHdl));
}

PnlBkgQRV::SubBkgBase::~SubBkgBase() = default;

PnlBkgQRV::PnlBkgQRV(LaneControl& control) : CtlPanelWindow(control.GetWindow(), SV::ResId(RID))
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    m_title = Controls().Add<SV::FixedText>(1);
    m_method = Controls().Add<SV::ListBox>(1);
    // Sub-window 2, a fixed background level, is not offered here.
    m_regions =
        std::make_unique<SubBkgRegions>(this, control, SV::ResId(1, Controls().GetManager()));
    // Both sub-windows are built before the record ends, because their resource ids are formed
    // with the manager of the record that is still open.
    m_base = std::make_unique<SubBkgBase>(this, control, SV::ResId(3, Controls().GetManager()));
    Controls().EndRecord();
    m_method->ChangeSelectHdl(LINK(this, PnlBkgQRV, MethodHdl));
    // This is only the state before the first update. UpdatePanel then chooses by method, and
    // without an evaluation it shows the regions instead.
    m_regions->Hide();
    m_base->Show();
}

PnlBkgQRV::~PnlBkgQRV()
{
    // The sub-windows' controls go before the panel's own.
    m_base.reset();
    m_regions.reset();
}

// UpdatePanel takes the data from GetData() and not from an argument, so the base class has to
// receive it first. The method list and the region tools are enabled or disabled only here;
// UpdatePanel leaves that state alone.
void PnlBkgQRV::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    SetEnabled(m_method, data != nullptr);
    SetBoxEnabled(m_regions->tools, data != nullptr);
    UpdatePanel();
}

void PnlBkgQRV::UpdatePanel()
{
    // Setting list entries and field values below may call the handlers. While this flag is set
    // they return 0 at once, so showing a value cannot run a command. Every path has to reach the
    // reset at the end, or later edits would be ignored.
    m_updating = true;
    XData* data = GetData();
    const LaneDocData* profile = LaneAccess::GetLaneDocData(data);
    const LaneData* lanes = LaneAccess::GetLaneData(data);
    // Without an evaluation the panel acts as if method 2 were set and shows the region tools.
    const short method = profile ? profile->GetBkgMode() : 2;
    // Methods count from 1 and list entries from 0, so method 2 selects entry 1. Any other method
    // leaves the list as it is and hides both sub-windows below.
    if (method >= 1 && method <= 2) m_method->SelectEntryPos(uint16_t(method - 1));
    if (method == 1) {
        // The old sub-window is hidden before the new one is shown, so the two are not visible
        // together even for a moment.
        m_regions->Hide();
        m_base->Show();
    } else if (method == 2) {
        m_base->Hide();
        m_regions->Show();
    } else {
        m_base->Hide();
        m_regions->Hide();
    }
    CheckMouseMode(m_regions->tools, LaneIds::MOUSE_NEW_BKG_REGION);
    // The baseline tools and values, as in the 1D baseline panel.
    SubBkgBase& base = *m_base;
    CheckMouseMode(base.edit, LaneIds::MOUSE_EDIT_BASE);
    auto finder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    if (finder && lanes) {
        const LaneList& list = lanes->GetLanes();
        // Editing needs exactly one selected profile, since a baseline is shaped for one profile
        // at a time; removing needs a selected baseline and searching at least one selected lane.
        SetBoxEnabled(base.edit, list.GetSelectedProfilesCount() == 1);
        SetBoxEnabled(base.remove, list.BaseSelCount() > 0);
        SetBoxEnabled(base.search, list.GetSelectedLanesCount() > 0);
        base.level->SetValue(finder->GetSearchLevel());
        // The finder's width can have a fraction but the field holds whole pixels, so 12.6 is
        // shown as 13.
        base.width->SetValue(int32_t(std::lround(finder->GetSmoothWidthPixel())));
    } else {
        for (XToolBox* box : {base.edit, base.remove, base.search})
            SetBoxEnabled(box, false);
    }
    // The two values belong to the finder, so unlike the tools above they do not depend on there
    // being lanes.
    SetEnabled(base.level, finder != nullptr);
    SetEnabled(base.width, finder != nullptr);
    if (XApp* app = XApp::Get()) {
        // At most one of the two mouse tools is enabled, the one whose sub-window is visible. With
        // no evaluation, or a method other than 1 and 2, both are off.
        app->EnableMouseItem(LaneIds::MOUSE_EDIT_BASE, profile && method == 1);
        app->EnableMouseItem(LaneIds::MOUSE_NEW_BKG_REGION, profile && method == 2);
    }
    m_updating = false;
}

int32_t PnlBkgQRV::MethodHdl(SV::ListBox* list)
{
    XData* data = GetData();
    const uint16_t entry = list->GetSelectEntryPos();
    // Entries 0 and 1 stand for methods 1 and 2, and any higher position is refused before a
    // command is built.
    if (m_updating || !data || entry > 1) return 0;
    ChangeBkgMethodCommand command(*data, int32_t(entry) + 1);
    (void)command.Do();
    // The command's result is not looked at. Reading the data again puts the list and the visible
    // sub-window in line with the stored method, whether or not it changed.
    UpdatePanel();
    return 1;
}

// Serves both fields: a change in either one sends level and width together, so the command always
// gets a complete pair. The cast to short loses nothing, as the level field is limited to 0 to 10.
int32_t PnlBkgQRV::FieldHdl(void*)
{
    XData* data = GetData();
    auto finder = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(data));
    if (m_updating || !data || !finder) return 0;
    // The level field holds the finder's level itself, not a step index.
    ChangeBaseSearchParamCommand command(*data, finder, short(m_base->level->GetValue()),
                                         m_base->width->GetValue());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// ------------------------------------------------------------ PnlPeakQRV

PnlPeakQRV::PnlPeakQRV(LaneControl& control) : CtlPanelWindow(control.GetWindow(), SV::ResId(RID))
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    m_title = Controls().Add<SV::FixedText>(1);
    m_tools = AddTools(Controls(), control, 1);
    m_texts[0] = Controls().Add<SV::FixedText>(2);
    m_sensitivity = Controls().Add<NumericField2>(2);
    m_texts[1] = Controls().Add<SV::FixedText>(4);
    m_width = Controls().Add<NumericField2>(3);
    m_texts[2] = Controls().Add<SV::FixedText>(5);
    m_position = Controls().Add<SV::ListBox>(4);
    m_overlap = Controls().Add<SV::MenuButton>(1);
    Controls().EndRecord();
    m_menu = std::make_unique<SV::PopupMenu>(SV::ResId(MENU_OVERLAP, Controls().GetManager()));
    // The button only gets a raw pointer; m_menu owns the menu, and the destructor has to take it
    // back from the button.
    m_overlap->SetPopupMenu(m_menu.get());
    m_overlap->ChangeSelectHdl(LINK(this, PnlPeakQRV, OverlapHdl));
    m_sensitivity->SetMin(0);
    m_sensitivity->SetMax(10);
    m_width->SetMin(0);
    m_width->SetMax(32);
    m_sensitivity->ChangeModifyHdl(LINK(this, PnlPeakQRV, FieldHdl));
    m_width->ChangeModifyHdl(LINK(this, PnlPeakQRV, FieldHdl));
    m_position->ChangeSelectHdl(LINK(this, PnlPeakQRV, PositionHdl));
}

PnlPeakQRV::~PnlPeakQRV()
{
    // The controls belong to the base class and outlive m_menu, which is destroyed right after
    // this body. Without this call the button would be left pointing at a deleted menu.
    if (m_overlap) m_overlap->SetPopupMenu(nullptr);
}

void PnlPeakQRV::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    UpdatePanel();
}

void PnlPeakQRV::UpdatePanel()
{
    m_updating = true;
    XData* data = GetData();
    const LaneData* lanes = LaneAccess::GetLaneData(data);
    const std::shared_ptr<PeakSearchInfo_QRV> finder = QrvPeakFinder(data);
    const bool on = finder != nullptr;
    for (SV::Window* w :
         {static_cast<SV::Window*>(m_position), static_cast<SV::Window*>(m_sensitivity),
          static_cast<SV::Window*>(m_width), static_cast<SV::Window*>(m_overlap)})
        SetEnabled(w, on);
    for (SV::FixedText* text : m_texts)
        SetEnabled(text, on);
    SetBoxEnabled(m_tools, on);
    CheckMouseMode(m_tools, LaneIds::MOUSE_NEW_PEAK);
    CheckMouseMode(m_tools, LaneIds::MOUSE_SEARCH_PEAK);
    if (finder) {
        // The fraction is cut off, not rounded: 3.9 is shown as 3.
        m_sensitivity->SetValue(int32_t(std::trunc(finder->GetFactorForDeletingMinima())));
        // The field shows twice the stored width. Adding 0.75 before cutting rounds up from a
        // fraction of 0.25: 1.5 gives 3.75 and shows 3, while 1.7 gives 4.15 and shows 4.
        m_width->SetValue(int32_t(std::trunc(2 * finder->GetFwhmForSmoothing() + 0.75)));
        if (m_menu) {
            const int32_t mode = finder->GetManualMode();
            // Exactly one item is ticked, because every mode other than 2 and 3 counts as the
            // first case, not just 0. ChooseOverlap holds the opposite mapping and has to change
            // along with this one.
            m_menu->CheckItem(4503, mode != 2 && mode != 3);
            m_menu->CheckItem(4502, mode == 2);
            m_menu->CheckItem(4504, mode == 3);
        }
    }
    // These single items refine the state of the whole tool box set above. Without a finder or
    // lanes they are left as they were, and the box as a whole is disabled if the finder is
    // missing.
    if (finder && lanes) {
        const LaneList& list = lanes->GetLanes();
        const bool selected = list.GetSelectedLanesCount() > 0;
        m_tools->EnableItem(LaneControl::CMD_DELETE_PEAKS, list.GetPeakCount(0, false, false) > 0);
        m_tools->EnableItem(LaneControl::CMD_SEARCH_PEAKS, selected);
        m_tools->EnableItem(LaneIds::MOUSE_SEARCH_PEAK, selected);
    }
    // Only peak mode 1 selects entry 1; any other mode, or no lanes at all, selects entry 0.
    m_position->SelectEntryPos(lanes && lanes->GetLanes().GetPeakMode() == 1 ? 1 : 0);
    // The position is a setting of the lane list and not of the finder. This must follow the loop
    // above, which enables the list as soon as there is a finder.
    if (!lanes) SetEnabled(m_position, false);
    m_updating = false;
}

int32_t PnlPeakQRV::FieldHdl(void*)
{
    XData* data = GetData();
    const std::shared_ptr<PeakSearchInfo_QRV> finder = QrvPeakFinder(data);
    if (m_updating || !data || !finder) return 0;
    // The width is passed on as the field shows it, which is about twice the finder's own value;
    // it is not halved here.
    ChangeTLCPeakSearchParamCommand command(*data, finder, double(m_sensitivity->GetValue()),
                                            m_width->GetValue());
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// Needs the lanes but not the band finder, as the position mode is kept by the lane list. Entry 1
// is passed on as true.
int32_t PnlPeakQRV::PositionHdl(SV::ListBox* list)
{
    XData* data = GetData();
    LaneData* lanes = LaneAccess::GetLaneData(data);
    const uint16_t entry = list->GetSelectEntryPos();
    if (m_updating || !data || !lanes || entry > 1) return 0;
    ChangePeakPositionCommand command(*data, lanes, entry == 1);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

int32_t PnlPeakQRV::OverlapHdl(SV::MenuButton* button)
{
    // The work is in ChooseOverlap, which takes the plain item id and so can also be called
    // without a button.
    return button ? ChooseOverlap(button->GetCurItemId()) : 0;
}

int32_t PnlPeakQRV::ChooseOverlap(uint16_t item)
{
    XData* data = GetData();
    const std::shared_ptr<PeakSearchInfo_QRV> finder = QrvPeakFinder(data);
    if (m_updating || !data || !finder) return 0;
    int32_t mode;
    // The item ids do not follow the order of the modes: 4502 means 2, 4503 means 0 and 4504 means
    // 3. An unknown id ends here without a command, so the finder stays unchanged.
    switch (item) {
    case 4503:
        mode = 0;
        break;
    case 4502:
        mode = 2;
        break;
    case 4504:
        mode = 3;
        break;
    default:
        return 0;
    }
    ChangeManualPeakSearchModeCommand command(*data, finder, mode);
    (void)command.Do();
    UpdatePanel();
    return 1;
}

// ------------------------------------------------------------ PnlLaneOptions

PnlLaneOptions::PnlLaneOptions(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID))
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    (void)Controls().Add<SV::FixedText>(1);
    m_integration = Controls().Add<SV::ListBox>(1);
    m_show = Controls().Add<SV::FixedText>(2);
    m_after = Controls().Add<SV::CheckBox>(1);
    m_dragging = Controls().Add<SV::CheckBox>(2);
    Controls().EndRecord();
}

PnlLaneOptions::~PnlLaneOptions() = default;

void PnlLaneOptions::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    UpdatePanel();
}

void PnlLaneOptions::UpdatePanel()
{
    XData* data = GetData();
    const LaneData* lanes = LaneAccess::GetLaneData(data);
    const std::shared_ptr<LaneSearchInfo_QRV> finder = QrvLaneFinder(data);
    // Modes 5 to 7 map to entries 0 to 2, so 7 selects entry 2. A mode outside that range, or a
    // missing lane list, falls back to entry 0.
    const int mode = lanes ? lanes->GetLanes().GetWorkMode() : 5;
    m_integration->SelectEntryPos(uint16_t(mode >= 5 && mode <= 7 ? mode - 5 : 0));
    // With no finder the flags are 0, so both boxes are cleared as well as disabled.
    const int32_t flags = finder ? finder->GetMode() : 0;
    m_after->Check((flags & LANEFLAG_SHOW_PROFILE) != 0);
    m_dragging->Check((flags & LANEFLAG_SHOW_DRAG) != 0);
    for (SV::Window* w : {static_cast<SV::Window*>(m_integration), static_cast<SV::Window*>(m_show),
                          static_cast<SV::Window*>(m_after), static_cast<SV::Window*>(m_dragging)})
        SetEnabled(w, finder != nullptr);
}

// The reverse of the mapping in UpdatePanel: entry 2 gives 7. A stored mode outside 5 to 7 was
// shown as entry 0 and therefore reads back as 5.
short PnlLaneOptions::GetIntegrationMode() const
{
    return short(m_integration->GetSelectEntryPos() + 5);
}

int32_t PnlLaneOptions::GetLaneFlags() const
{
    const std::shared_ptr<LaneSearchInfo_QRV> finder = QrvLaneFinder(GetData());
    if (!finder) return 0;
    // Only the two bits that the check boxes stand for are replaced; all the finder's other flags
    // pass through unchanged. The finder itself is not written to.
    int32_t flags = finder->GetMode() & ~(LANEFLAG_SHOW_PROFILE | LANEFLAG_SHOW_DRAG);
    if (m_after->IsChecked()) flags |= LANEFLAG_SHOW_PROFILE;
    if (m_dragging->IsChecked()) flags |= LANEFLAG_SHOW_DRAG;
    return flags;
}

// ------------------------------------------------------------ PnlPeakOptions

PnlPeakOptions::PnlPeakOptions(LaneControl& control)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID))
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    (void)Controls().Add<SV::FixedText>(1);
    m_overlap = Controls().Add<SV::ListBox>(1);
    Controls().EndRecord();
}

PnlPeakOptions::~PnlPeakOptions() = default;

void PnlPeakOptions::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    UpdatePanel();
}

void PnlPeakOptions::UpdatePanel()
{
    const std::shared_ptr<PeakSearchInfo_QRV> finder = QrvPeakFinder(GetData());
    // OverlapEntry turns the mode into a list position and GetBandMode goes back through
    // kOverlapModes, so the two must agree on the order. Entry 2 is the fallback in both
    // directions.
    m_overlap->SelectEntryPos(finder ? OverlapEntry(finder->GetManualMode()) : 2);
    SetEnabled(m_overlap, finder != nullptr);
}

int32_t PnlPeakOptions::GetBandMode() const
{
    const uint16_t entry = m_overlap->GetSelectEntryPos();
    // The bound check keeps the table access within its first three elements; any position above 2
    // is treated like entry 2.
    return entry <= 2 ? kOverlapModes[entry] : kOverlapModes[2];
}

// ------------------------------------------------------------ PnlPeakInfo

PnlPeakInfo::PnlPeakInfo(LaneControl& control, std::vector<uint16_t>& columns)
    : CtlPanelWindow(control.GetWindow(), SV::ResId(RID)), m_columns(columns)
{
    Controls().OpenRecord(control.GetWindow(), SV::ResId(RID));
    m_title = Controls().Add<SV::FixedText>(1);
    m_configure = Controls().Add<SV::PushButton>(1);
    // Each line: the name text n0, the value n2 and the unit n1.
    for (int i = 0; i < LINES; ++i) {
        const uint16_t base = uint16_t(10 * (i + 1));
        m_lines[size_t(i)] = std::make_unique<RegionInfoLine>(
            this, base, uint16_t(base + 2), uint16_t(base + 1), nullptr, -1, nullptr);
    }
    Controls().EndRecord();
    m_configure->ChangeClickHdl(LINK(this, PnlPeakInfo, ConfigureHdl));
}

PnlPeakInfo::~PnlPeakInfo()
{
    for (auto& line : m_lines)
        line.reset();
}

void PnlPeakInfo::ActivateData(XData* data)
{
    CtlPanelWindow::ActivateData(data);
    SetEnabled(m_configure, data != nullptr);
    UpdatePanel();
}

int32_t PnlPeakInfo::SelectedRow() const
{
    const LaneData* lanes = LaneAccess::GetLaneData(GetData());
    if (!lanes) return -1;
    const LaneList& list = lanes->GetLanes();
    // With no lane or several lanes selected there is no single band to report on.
    if (list.GetSelectedLanesCount() != 1) return -1;
    int32_t row = -1;
    for (long i = 0; i < list.GetCount(); ++i) {
        const LaneList::LanePtr& lane = list.GetLaneAt(LaneIndex(i));
        if (!lane || !lane->IsSelected(-1)) continue;
        // The last profile with exactly one selected band wins.
        for (int channel = 0; channel < lane->GetChannelCount(); ++channel) {
            const Lane::ProfilePtr& profile = lane->GetImgProfile(channel);
            if (!profile || profile->GetPeakList().GetSelCount() != 1) continue;
            const PeakIndex band = profile->GetPeakList().GetFirstSelectedIndex();
            if (band >= 0) row = PeakRowData(LaneIndex(i), short(channel), band);
        }
        // Only one lane is selected, so the search ends with it even if none of its profiles gave
        // a band and the row is still -1.
        break;
    }
    return row;
}

void PnlPeakInfo::UpdatePanel()
{
    LaneDocData* profile = LaneAccess::GetLaneDocData(GetData());
    size_t shown = 0;
    if (profile) {
        const int32_t row = SelectedRow();
        const ReportColumns& columns = profile->GetColumns();
        for (uint16_t id : m_columns) {
            // Columns beyond the last line are not shown but stay in the list.
            if (shown >= m_lines.size()) break;
            const XColumn* column = columns.ColumnById(id);
            // An id that the report does not know is passed over without using up a line, so the
            // following columns move up and leave no gap.
            if (!column) continue;
            // The row may be -1 here; the column is still set on its line, only without a band
            // behind it.
            m_lines[shown++]->Set(column, row, profile->GetReportInterface());
        }
    }
    // Clears the lines left over from an earlier, longer list, and all of them when there is no
    // evaluation.
    for (; shown < m_lines.size(); ++shown)
        m_lines[shown]->Set(nullptr, -1, nullptr);
}

bool PnlPeakInfo::ApplySelection(const std::vector<uint16_t>& selection)
{
    // The order counts too: the same columns in another sequence are a change.
    if (selection == m_columns) return false;
    // m_columns is a reference, so this writes straight into the vector given to the constructor,
    // which has to outlive the panel.
    m_columns = selection;
    UpdatePanel();
    return true;
}

int32_t PnlPeakInfo::ConfigureHdl(SV::PushButton*)
{
    LaneDocData* profile = LaneAccess::GetLaneDocData(GetData());
    if (!profile) return 0;
    std::unique_ptr<DlgSelectColumns> dialog(
        DlgSelectColumns::Create(SV::Application::GetAppWindow(), true));
    if (!dialog) return 0;
    dialog->SetColumns(profile->GetColumns(),
                       std::vector<unsigned short>(m_columns.begin(), m_columns.end()));
    // Any result other than 1 leaves the columns as they were. The handler returns 1 in both
    // cases, as the click itself was dealt with.
    if (dialog->Execute() == 1) {
        const std::vector<unsigned short> chosen = dialog->GetSelection();
        (void)ApplySelection(std::vector<uint16_t>(chosen.begin(), chosen.end()));
    }
    return 1;
}
