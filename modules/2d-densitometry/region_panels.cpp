/*
 * Side panels for the regions of the current evaluation: they show the state of the region list
 * and turn clicks into commands on it. ActivateData takes the new data, sets what is enabled and
 * ends in UpdatePanel, which reads the list again. Click handlers look up data and regions afresh,
 * do nothing if either they need is null, then build a command and run it; their return value
 * tells whether the click was taken up, not whether the command succeeded. Constructors fill in
 * the controls while the resource record opened by the base class is open, and close it with
 * EndRecord.
 */
#include "modules/2d-densitometry/region_panels.h"

#include "data2d/list/region_list.h"
#include "data2d/names/work_name_table.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "graphtable/core/x_report.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "graphtable/documents/region_info_line.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_commands.h"
#include "modules/2d-densitometry/region_control.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_group_commands.h"
#include "modules/2d-densitometry/region_image.h"
#include "modules/2d-densitometry/region_integration_commands.h"
#include "modules/2d-densitometry/region_label_commands.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_name_commands.h"
#include "modules/2d-densitometry/region_type_commands.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/tool_box.h"

#include <memory>

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

namespace {

// Null is allowed, so a caller can pass controls without testing them first.
void SetEnabled(SV::Window* w, bool on)
{
    if (w) w->Enable(on);
}

// The calls go to XToolBox's own Enable and Disable, hence the cast; a null box or one of another
// class is left as it is.
void EnableBox(SV::ToolBox* box, bool on)
{
    auto* x = dynamic_cast<XToolBox*>(box);
    if (!x) return;
    if (on)
        x->Enable();
    else
        x->Disable();
}

// The parent for the dialogs that the commands and ConfigureHdl open; null while there is no
// application.
SV::Window* AppWindow()
{
    XApp* app = XApp::Get();
    return app ? app->GetAppWin() : nullptr;
}

// Runs a command made by the panel and destroys it; false for none.
bool Run(std::unique_ptr<XCommand> command)
{
    // An empty pointer gives false just as a failed command does, so callers need one test for
    // both.
    return command && command->Do();
}

} // namespace

// ----------------------------------------------------------------- RegionPanel

RegionPanel::RegionPanel(SV::Window* parent, RegionControlBase& control, uint16_t resource)
    : CtlPanelWindow(parent, SV::ResId(resource)), m_control(control)
{
    // The record stays open when this constructor returns: the derived constructor adds its
    // controls from it and must then call EndRecord.
    Controls().OpenRecord(parent, SV::ResId(resource));
}

RegionPanel::~RegionPanel() = default;

// Looked up from the current data at each call and not stored, so no pointer to the regions of
// earlier data is kept. Null is a normal result that callers have to test for.
RegionDocData* RegionPanel::GetRegions() const
{
    return RegionControlBase::RegionData(GetData());
}

// The controls are a parameter because a tab page such as LabelWindow has its own set, apart from
// the panel's.
XToolBox* RegionPanel::MakeToolBox(PanelControls& controls, uint16_t id, const SV::Link& select)
{
    XToolBox* box = controls.Add<XToolBox>(id);
    // Registered as the control's tool box (help texts in the status bar),
    // the choices taken by the panel.
    m_control.SetToolBoxHdl(box);
    box->ChangeSelectHdl(select);
    return box;
}

// Item ids double as mouse mode numbers. With mode 5 current, item 5 is checked and items 4 and 6
// are unchecked, so at most the current tool looks pressed.
void RegionPanel::CheckMouseMode(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return;
    const unsigned short mode = app->GetMouseMode();
    for (uint16_t i = 0; i < box->GetItemCount(); ++i) {
        const uint16_t id = box->GetItemId(i);
        // Id 0 is no tool; without the test such an item would be checked whenever the mode is 0.
        if (id != 0) box->CheckItem(id, id == mode);
    }
}

// ------------------------------------------------------------- PnlRegionCreate

PnlRegionCreate::PnlRegionCreate(SV::Window* parent, RegionControlBase& control)
    : RegionPanel(parent, control, RID)
{
    // The number 1 is used three times because ids are told apart by the kind of control, here a
    // text, a tool box and a button.
    m_title = Controls().Add<SV::FixedText>(1);
    m_tools = MakeToolBox(Controls(), 1, LINK(this, PnlRegionCreate, ToolHdl));
    m_matrix = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_matrix->ChangeClickHdl(LINK(this, PnlRegionCreate, MatrixHdl));
}

PnlRegionCreate::~PnlRegionCreate() = default;

void PnlRegionCreate::ActivateData(XData* data)
{
    m_data = data;
    EnableBox(m_tools, data != nullptr);
    // Provisional: UpdatePanel below sets the button again from the selection, so data without a
    // selected region leaves it disabled.
    SetEnabled(m_matrix, data != nullptr);
    Enable(data != nullptr);
    UpdatePanel();
}

void PnlRegionCreate::UpdatePanel()
{
    CheckMouseMode(m_tools);
    const RegionDocData* regions = GetRegions();
    // The selection count changes without new data, so the button depends on UpdatePanel being
    // called after a selection change. MatrixHdl tests the count again before it acts.
    SetEnabled(m_matrix, regions && regions->GetRegionList().SelCount() > 0);
}

void PnlRegionCreate::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    // The matrix button is not offered to the menu; RemoveItems has to name the same two items as
    // here.
    menu->AddPanelItem(this, m_title);
    menu->AddPanelItem(this, m_tools);
}

void PnlRegionCreate::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    menu->RemoveItem(m_title);
    menu->RemoveItem(m_tools);
}

int32_t PnlRegionCreate::ToolHdl(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app) return 0;
    const uint16_t id = box->GetCurItemId();
    if (id == 0) return 0;
    app->ChangeMouse(id);
    // The mode is read back from the application, so a tool is shown as active only if the change
    // was really made.
    CheckMouseMode(box);
    return 1;
}

int32_t PnlRegionCreate::MatrixHdl(SV::PushButton*)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    XApp* app = XApp::Get();
    // The matrix needs a region table document, a valid image and at least one selected region.
    // Past these tests the click counts as handled, even if Create gives no command or the command
    // fails.
    if (!data || !regions || !app || !app->XDocAtXId(XID_REGION_TABLE)) return 0;
    if (!RegionImageOf(data).IsValid() || regions->GetRegionList().SelCount() <= 0) return 0;
    (void)Run(std::unique_ptr<XCommand>(PromptRegionMatrixCommand::Create(*data, regions)));
    return 1;
}

// -------------------------------------------------------- PnlRegionIntegration

PnlRegionIntegration::PnlRegionIntegration(SV::Window* parent, RegionControlBase& control)
    : RegionPanel(parent, control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_background = Controls().Add<SV::TriStateBox>(1);
    m_localBkg = Controls().Add<SV::TriStateBox>(2);
    m_localChange = Controls().Add<SV::PushButton>(2);
    m_limits = Controls().Add<SV::CheckBox>(3);
    m_limitsChange = Controls().Add<SV::PushButton>(3);
    Controls().EndRecord();
    // Two states until some but not all selected regions have the property.
    m_background->EnableTriState(false);
    m_localBkg->EnableTriState(false);
    // One handler serves all five controls; ItemHdl finds out which one was clicked by comparing
    // addresses.
    const SV::Link item = LINK(this, PnlRegionIntegration, ItemHdl);
    m_background->ChangeClickHdl(item);
    m_localBkg->ChangeClickHdl(item);
    m_limits->ChangeClickHdl(item);
    m_localChange->ChangeClickHdl(item);
    m_limitsChange->ChangeClickHdl(item);
}

PnlRegionIntegration::~PnlRegionIntegration() = default;

bool PnlRegionIntegration::IsThreeState(const SV::TriStateBox* box) const
{
    return box && box->IsTriStateEnabled();
}

// The title is left out and stays as it is.
void PnlRegionIntegration::EnableAll(bool on)
{
    for (SV::Window* w : std::initializer_list<SV::Window*>{m_background, m_localBkg, m_limits,
                                                            m_localChange, m_limitsChange})
        SetEnabled(w, on);
}

void PnlRegionIntegration::ActivateData(XData* data)
{
    m_data = data;
    Enable(data != nullptr);
    // With data there is no EnableAll(true), because UpdatePanel decides for each control whether
    // the selection permits it.
    if (!data) EnableAll(false);
    UpdatePanel();
}

void PnlRegionIntegration::UpdatePanel()
{
    // Without region data this keeps its initial values, which the code relies on to mean no
    // selected regions; the three blocks below then take their disabled branches.
    RegionListInfo info;
    if (const RegionDocData* regions = GetRegions())
        (void)regions->GetRegionList().GetListInfo(info, false);
    const uint16_t selected = info.regions;
    // Background regions.
    if (selected > 0 && info.canSetBkg == selected) {
        // Reached only if each selected region can be a background region; one that cannot
        // disables the box. With three selected, a count of 0 shows unchecked, 3 shows checked,
        // and 1 or 2 shows the third state, which is enabled for that case alone.
        m_background->Enable(true);
        if (info.bkg == 0) {
            m_background->EnableTriState(false);
            m_background->SetState(SV::STATE_NOCHECK);
        } else if (info.bkg == selected) {
            m_background->EnableTriState(false);
            m_background->SetState(SV::STATE_CHECK);
        } else {
            m_background->EnableTriState(true);
            m_background->SetState(SV::STATE_DONTKNOW);
        }
    } else {
        m_background->EnableTriState(false);
        m_background->SetState(SV::STATE_NOCHECK);
        m_background->Enable(false);
    }
    // Local backgrounds.
    if (selected > 0 && info.canSetLocalBkg == selected) {
        // Mixed means more than none and fewer than all: of four selected regions, 1 to 3 with a
        // local background give the third state, 0 an empty box and 4 a checked one. The change
        // button is enabled together with the box.
        const bool some = info.localBkg > 0 && info.localBkg < selected;
        m_localBkg->Enable(true);
        m_localBkg->EnableTriState(some);
        m_localBkg->SetState(some                 ? SV::STATE_DONTKNOW
                             : info.localBkg == 0 ? SV::STATE_NOCHECK
                                                  : SV::STATE_CHECK);
        m_localChange->Enable(true);
    } else {
        m_localBkg->EnableTriState(false);
        m_localBkg->SetState(SV::STATE_NOCHECK);
        m_localBkg->Enable(false);
        m_localChange->Enable(false);
    }
    // Integration limits: one region only.
    if (selected == 1 && info.canSetLimits == 1) {
        // Exactly one region is selected here, so the count of regions with limits can stand for a
        // plain yes or no.
        m_limits->Check(info.limits == 1);
        m_limits->Enable(true);
        m_limitsChange->Enable(true);
    } else {
        m_limits->Check(false);
        m_limits->Enable(false);
        m_limitsChange->Enable(false);
    }
}

void PnlRegionIntegration::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    // The two change buttons stay out of the menu. RemoveItems walks the same four controls, and
    // the two lists must be kept alike.
    for (SV::Window* w :
         std::initializer_list<SV::Window*>{m_title, m_background, m_limits, m_localBkg})
        menu->AddPanelItem(this, w);
}

void PnlRegionIntegration::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* w :
         std::initializer_list<SV::Window*>{m_title, m_background, m_limits, m_localBkg})
        menu->RemoveItem(w);
}

int32_t PnlRegionIntegration::ItemHdl(void* item)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return 0;
    // The handler gets a bare address, so the box is cast to its CheckBox base before the
    // comparison: a pointer to a base class may differ from one to the whole object, and the wrong
    // one would never match.
    if (item == static_cast<void*>(static_cast<SV::CheckBox*>(m_background))) {
        // Only a full check sets the property. The third state, which the box can have while the
        // selection is mixed, counts as not set.
        const bool set = m_background->GetState() == SV::STATE_CHECK;
        SetBackgroundRegionsCommand command(*data, regions, set);
        // On success the box keeps what the user clicked and goes back to two states; on failure
        // UpdatePanel restores the state found in the region list.
        if (command.Do())
            m_background->EnableTriState(false);
        else
            UpdatePanel();
        return 1;
    }
    // The branches only make the command, and Run below executes and destroys it. An empty result
    // from one of the Create functions makes Run return false, which leads to a refresh and not to
    // a crash.
    std::unique_ptr<XCommand> command;
    if (item == static_cast<void*>(static_cast<SV::CheckBox*>(m_localBkg)))
        command = std::make_unique<SetLocalBackgroundCommand>(
            *data, regions, m_localBkg->GetState() == SV::STATE_CHECK);
    else if (item == static_cast<void*>(m_localChange))
        command = std::make_unique<EditLocalBackgroundCommand>(*data, regions);
    else if (item == static_cast<void*>(m_limits))
        command.reset(SetIntegrationLimitsCommand::Create(*data, regions, m_limits->IsChecked()));
    else if (item == static_cast<void*>(m_limitsChange))
        command.reset(EditIntegrationLimitsCommand::Create(*data, regions));
    else
        return 0;
    // The boxes show the real state again when nothing changed.
    if (!Run(std::move(command))) UpdatePanel();
    return 1;
}

// ------------------------------------------------------------- PnlRegionReport

PnlRegionReport::PnlRegionReport(SV::Window* parent, RegionControlBase& control)
    : RegionPanel(parent, control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_tools = MakeToolBox(Controls(), 1, LINK(this, PnlRegionReport, ToolHdl));
    Controls().EndRecord();
    XApp* app = XApp::Get();
    // Normalising belongs to the multi-labeling study alone, so its tool is taken out of the box
    // elsewhere, and also when there is no application to ask.
    if (!app || app->GetUniqueStudyId() != STUDY_MULTI_LABELING) {
        const uint16_t pos = m_tools->GetItemPos(TOOL_NORMALIZE);
        // RemoveItem works by position, not by id, so the position has to be looked up and checked
        // first.
        if (pos != SV::TOOLBOX_ITEM_NOTFOUND) m_tools->RemoveItem(pos);
    }
}

PnlRegionReport::~PnlRegionReport() = default;

void PnlRegionReport::ActivateData(XData* data)
{
    m_data = data;
    Enable(data != nullptr);
    EnableBox(m_tools, data != nullptr);
    UpdatePanel();
}

void PnlRegionReport::UpdatePanel()
{
    XApp* app = XApp::Get();
    // The same condition under which the constructor removes the tool: there is no item left to
    // enable then.
    if (!app || app->GetUniqueStudyId() != STUDY_MULTI_LABELING) return;
    const RegionDocData* regions = GetRegions();
    // Data that is already normalised disables the tool, so normalising is not offered twice.
    m_tools->EnableItem(TOOL_NORMALIZE,
                        regions && regions->CanNormalize() && !regions->IsNormalized());
}

void PnlRegionReport::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    menu->AddPanelItem(this, m_title);
    menu->AddPanelItem(this, m_tools);
}

void PnlRegionReport::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    menu->RemoveItem(m_title);
    menu->RemoveItem(m_tools);
}

// Maps a tool to its command. Most cases only fill the pointer and leave the running to the end of
// the function; false means no data, an unknown tool or a command that was not carried out.
bool PnlRegionReport::RunTool(uint16_t id)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return false;
    std::unique_ptr<XCommand> command;
    switch (id) {
    case TOOL_GROUP:
        command = std::make_unique<GroupRegionsCommand>(*data, regions);
        break;
    case TOOL_UNGROUP:
        command = std::make_unique<UngroupRegionsCommand>(*data, regions);
        break;
    case TOOL_RENUMBER_GROUPS:
        command = std::make_unique<RenumberGroupsCommand>(*data, regions);
        break;
    case TOOL_GROUP_BY_NAME:
        command = std::make_unique<GroupRegionsByNameCommand>(*data, regions);
        break;
    case TOOL_CONFIGURE:
        command = std::make_unique<ReportHeaderNamesCommand>(*data, regions);
        break;
    case TOOL_NORMALIZE:
        command = std::make_unique<MultiLabelingNormalisationCommand>(*data, *regions);
        break;
    case TOOL_SHOW_REPORT:
        // No command is run here: the application shows the report document, and its answer is the
        // result.
        if (XApp* app = XApp::Get()) return app->ShowDocData(XID_REGION_TABLE, data);
        return false;
    default:
        return false;
    }
    return Run(std::move(command));
}

int32_t PnlRegionReport::ToolHdl(SV::ToolBox* box)
{
    if (!box) return 0;
    (void)RunTool(box->GetCurItemId());
    return 1;
}

// ------------------------------------------------------- PnlRegionLabelAndName

PnlRegionLabelAndName::LabelWindow::LabelWindow(PnlRegionLabelAndName* panel,
                                                const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    // The page opens its own record, so its ids are separate from those of the panel and of the
    // other page.
    controls.OpenRecord(panel, resId);
    moveLabel = controls.Add<SV::PushButton>(1);
    font = controls.Add<SV::PushButton>(2);
    // The resource ids are one higher than the label modes: modes[0] is button 1 and modes[3] is
    // button 4. The index is what LabelHdl passes on as the mode, so the order must not change.
    for (uint16_t i = 0; i < 4; ++i)
        modes[i] = controls.Add<SV::RadioButton>(uint16_t(i + 1));
    configure = controls.Add<SV::PushButton>(3);
    showLegend = controls.Add<SV::CheckBox>(6);
    renumber = panel->MakeToolBox(controls, 1, LINK(panel, PnlRegionLabelAndName, RenumberHdl));
    controls.EndRecord();
    // The panel's constructor reads this text back as the title of the page's tab.
    SetText(SV::String("Label"));
    const SV::Link item = LINK(panel, PnlRegionLabelAndName, LabelHdl);
    for (SV::PushButton* b : {moveLabel, font, configure})
        b->ChangeClickHdl(item);
    for (SV::RadioButton* r : modes)
        r->ChangeClickHdl(item);
    showLegend->ChangeClickHdl(item);
}

PnlRegionLabelAndName::LabelWindow::~LabelWindow() = default;

PnlRegionLabelAndName::NameWindow::NameWindow(PnlRegionLabelAndName* panel, const SV::ResId& resId)
    : SV::Window(panel, resId)
{
    controls.OpenRecord(panel, resId);
    name = controls.Add<SV::Edit>(1);
    set = controls.Add<SV::PushButton>(1);
    names = controls.Add<SV::ListBox>(1);
    applyAtCreation = controls.Add<SV::CheckBox>(1);
    controls.EndRecord();
    SetText(SV::String("Name"));
    set->ChangeClickHdl(LINK(panel, PnlRegionLabelAndName, SetNameHdl));
    names->ChangeSelectHdl(LINK(panel, PnlRegionLabelAndName, NameSelectHdl));
    names->ChangeDoubleClickHdl(LINK(panel, PnlRegionLabelAndName, NameDoubleClickHdl));
}

PnlRegionLabelAndName::NameWindow::~NameWindow() = default;

PnlRegionLabelAndName::PnlRegionLabelAndName(SV::Window* parent, RegionControlBase& control)
    : RegionPanel(parent, control, RID)
{
    m_tabs = Controls().Make<SV::TabControl>(this);
    // The tab control is made without a resource id, so its record is looked up and applied by
    // hand. If there is none, the control is still used, but without the record's settings.
    if (const SV::ResEntry* e = SV::Control::ImplFindRecord(
            this, SV::ResId(1, SV::RSC_CONTROL, Controls().GetManager()), SV::RSC_CONTROL))
        SV::Control::ImplApplyRecord(*m_tabs, *e);
    // The pages take their resource ids from the panel's manager, so they are made before
    // EndRecord. They also have to exist before the tabs are inserted, whose titles are their
    // texts.
    m_label = std::make_unique<LabelWindow>(this, SV::ResId(1, Controls().GetManager()));
    m_name = std::make_unique<NameWindow>(this, SV::ResId(2, Controls().GetManager()));
    m_selectList = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_tabs->InsertItem(1, m_label->GetText());
    m_tabs->InsertItem(2, m_name->GetText());
    m_tabs->SetCurPageId(1);
    m_tabs->Show();
    m_tabs->ChangeActivatePageHdl(LINK(this, PnlRegionLabelAndName, PageHdl));
    m_selectList->ChangeClickHdl(LINK(this, PnlRegionLabelAndName, SelectNameListHdl));
    m_name->Hide();
    // Places and shows the label page to match tab 1; tab ids count from 1, while ShowPage counts
    // from 0.
    ShowPage(0);
}

PnlRegionLabelAndName::~PnlRegionLabelAndName()
{
    // The pages' controls go before the panel's own.
    m_name.reset();
    m_label.reset();
}

// Page 1 is the name page, and any other number gives the label page. The other page is hidden
// first, as both use the same area.
void PnlRegionLabelAndName::ShowPage(int page)
{
    SV::Window& shown = page == 1 ? static_cast<SV::Window&>(*m_name) : *m_label;
    SV::Window& hidden = page == 1 ? static_cast<SV::Window&>(*m_label) : *m_name;
    hidden.Hide();
    const short bar = m_tabs->GetTabBarHeight();
    const SPoint at = m_tabs->GetPosPixel();
    const SSize size = m_tabs->GetSizePixel();
    // Leaves two pixels free on each side below the tab bar. For a control at (0, 0) of 200 by 150
    // with a bar of 20, the page lies at (2, 22) and measures 196 by 126.
    shown.SetPosSizePixel(SPoint(short(at.X() + 2), short(at.Y() + bar + 2)),
                          SSize(short(size.Width() - 4), short(size.Height() - bar - 4)));
    shown.Show();
}

bool PnlRegionLabelAndName::IsNamePageShown() const
{
    return m_name->IsVisible();
}

int32_t PnlRegionLabelAndName::PageHdl(SV::TabControl* tabs)
{
    if (!tabs) return 0;
    ShowPage(tabs->GetCurPageId() == 2 ? 1 : 0);
    return 1;
}

void PnlRegionLabelAndName::EnableAll(bool on)
{
    SetEnabled(m_tabs, on);
    SetEnabled(m_selectList, on);
    SetEnabled(m_label.get(), on);
    SetEnabled(m_name.get(), on);
}

void PnlRegionLabelAndName::ActivateData(XData* data)
{
    m_data = data;
    Enable(data != nullptr);
    // Data without regions enables the panel window itself but not the tabs, the pages or the list
    // button.
    const bool regions = GetRegions() != nullptr;
    EnableAll(regions);
    if (regions)
        FillNamePage();
    else
        m_name->names->Clear();
    UpdatePanel();
}

void PnlRegionLabelAndName::UpdatePanel()
{
    // Set while the controls are being filled, so that LabelHdl and NameSelectHdl ignore calls
    // caused by the refresh. Otherwise selecting a row here could give its name to the selected
    // regions.
    m_updating = true;
    UpdateLabelPage();
    UpdateNameSelection();
    m_updating = false;
}

void PnlRegionLabelAndName::UpdateLabelPage()
{
    LabelWindow& page = *m_label;
    const RegionDocData* regions = GetRegions();
    if (!regions) {
        for (SV::Window* w :
             std::initializer_list<SV::Window*>{page.moveLabel, page.configure, page.showLegend})
            SetEnabled(w, false);
        EnableBox(page.renumber, false);
        return;
    }
    const RegionList& list = regions->GetRegionList();
    const RegionLabelFormat& format = list.GetRegionLabelFormat();
    // A label can be moved only for a single region, and only if the format prints one at all.
    page.moveLabel->Enable(format.HasLabel() && list.SelCount() == 1);
    // The flag works the other way round: when 0x80 is set the box is unchecked. LabelHdl inverts
    // it again on writing, so both places must change together.
    page.showLegend->Check(!format.HasLabelFlags(0x80));
    const int16_t mode = list.GetRegionLabelMode();
    // A mode outside 0 to 3 leaves the four buttons unchecked.
    for (int i = 0; i < 4; ++i)
        page.modes[i]->Check(i == mode);
    // Configuring applies to mode 3 alone, while the legend can be switched in each mode but 0.
    page.configure->Enable(mode == 3);
    page.showLegend->Enable(mode != 0);
    EnableBox(page.renumber, true);
    page.renumber->EnableItem(RegionMouse::RENUMBER, list.GetRegionCount() > 0);
    CheckMouseMode(page.renumber);
}

// Rows are inserted in table order, because a row's position is used as the table index by
// NameSelectHdl and UpdateNameSelection; a list in another order would pick the wrong name.
// Entries that have an identifier get the mark.
void PnlRegionLabelAndName::FillNamePage()
{
    NameWindow& page = *m_name;
    page.names->Clear();
    if (RegionDocData* regions = GetRegions())
        for (const NameTable::Entry& entry : regions->GetWorkNameTable().GetEntries()) {
            if (entry.GetId().IsEmpty())
                page.names->InsertEntry(entry.GetName());
            else
                page.names->InsertEntry(entry.GetName(), page.mark);
        }
    UpdateNameSelection();
}

void PnlRegionLabelAndName::UpdateNameSelection()
{
    NameWindow& page = *m_name;
    RegionDocData* regions = GetRegions();
    if (!regions) {
        page.name->SetText(SV::String());
        return;
    }
    const WorkNameTable& table = regions->GetWorkNameTable();
    page.name->SetText(table.GetSelectedEntry().GetName());
    const uint32_t index = table.GetSelectIndex();
    // The table's selection can lie one past the last name, as after editing the table; the list
    // selection is then left alone.
    if (index < page.names->GetEntryCount()) page.names->SelectEntryPos(uint16_t(index));
}

int32_t PnlRegionLabelAndName::LabelHdl(void* item)
{
    if (m_updating) return 0;
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return 0;
    LabelWindow& page = *m_label;
    RegionList& list = regions->GetRegionList();
    if (item == static_cast<void*>(page.showLegend)) {
        // The legend flag is written straight to the list without a command, so the change has to
        // be announced with Update here.
        list.SetRegionLabelFlags(0x80, !page.showLegend->IsChecked());
        regions->Update(REGCHG_LABELS);
        return 1;
    }
    for (int16_t mode = 0; mode < 4; ++mode) {
        if (item != static_cast<void*>(page.modes[mode])) continue;
        SetRegionLabelModeCommand command(*data, regions, mode);
        if (command.Do()) UpdatePanel();
        // Mode 3 with a free format that holds no label would have nothing to show, so the
        // configuration dialog follows at once. The test does not depend on the mode command's
        // result, and the page is refreshed even if the dialog changed nothing.
        if (mode == 3 && !list.GetFreeRegionLabelFormat().HasLabel()) {
            ConfigureRegionLabelCommand configure(*data, regions, AppWindow());
            (void)configure.Do();
            UpdatePanel();
        }
        return 1;
    }
    if (item == static_cast<void*>(page.moveLabel)) {
        // Tested again although the button is enabled for one region only, since the selection may
        // have changed since the last refresh.
        if (list.SelCount() == 1) {
            MoveLabelCommand command(*data, regions);
            (void)command.Do();
        }
        return 1;
    }
    if (item == static_cast<void*>(page.font)) {
        PromptRegionLabelFontCommand command(*data, regions, AppWindow());
        (void)command.Do();
        return 1;
    }
    if (item == static_cast<void*>(page.configure)) {
        ConfigureRegionLabelCommand command(*data, regions, AppWindow());
        (void)command.Do();
        UpdatePanel();
        return 1;
    }
    return 0;
}

int32_t PnlRegionLabelAndName::RenumberHdl(SV::ToolBox* box)
{
    XApp* app = XApp::Get();
    if (!box || !app || box->GetCurItemId() != RegionMouse::RENUMBER) return 0;
    app->ChangeMouse(RegionMouse::RENUMBER);
    return 1;
}

// Passes on the text of the edit field as typed, so the name need not be in the work name table,
// and the table's selection stays where it is.
int32_t PnlRegionLabelAndName::SetNameHdl(SV::PushButton*)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return 0;
    SetNameToSelectedRegionsCommand command(*data, regions, m_name->name->GetText(), AppWindow());
    (void)command.Do();
    return 1;
}

int32_t PnlRegionLabelAndName::NameSelectHdl(SV::ListBox* listBox)
{
    if (m_updating || !listBox) return 0;
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return 0;
    const uint16_t pos = listBox->GetSelectEntryPos();
    WorkNameTable& table = regions->GetWorkNameTable();
    // Guards the table against a position it does not have, such as one from a list filled before
    // the table got shorter.
    if (pos >= table.GetEntries().size()) return 0;
    // The selection is kept in the table, so picking a row names the selected regions and also
    // sets the name that NameNewRegion uses next.
    table.Select(pos);
    const SV::String name = table.GetSelectedEntry().GetName();
    m_name->name->SetText(name);
    SetNameToSelectedRegionsCommand command(*data, regions, name, AppWindow());
    (void)command.Do();
    return 1;
}

// Picking a row is already dealt with by NameSelectHdl, so the double click is merely reported as
// handled.
int32_t PnlRegionLabelAndName::NameDoubleClickHdl(SV::ListBox*)
{
    return 1;
}

int32_t PnlRegionLabelAndName::SelectNameListHdl(SV::PushButton*)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!data || !regions) return 0;
    EditNameTableCommand command(*data, regions, AppWindow());
    // A plain UpdatePanel would not do: only ActivateData refills the list with the names of the
    // newly chosen table.
    if (command.Do()) ActivateData(data);
    return 1;
}

// Gives a newly created region the table's selected name and moves the selection on, so that
// regions drawn one after another get the names in order. It acts only while the name page is
// visible and its box is checked.
void PnlRegionLabelAndName::NameNewRegion(RegionOverlay* region)
{
    XData* data = GetData();
    RegionDocData* regions = GetRegions();
    if (!region || !data || !regions || !IsNamePageShown() || !m_name->applyAtCreation->IsChecked())
        return;
    WorkNameTable& table = regions->GetWorkNameTable();
    const size_t count = table.GetEntries().size();
    if (count == 0) return;
    // A table just typed in the name-table editor has its selection on the
    // line after the last name: the names then start from the first.
    if (table.GetSelectIndex() >= count) table.Select(0);
    SetRegionNameCommand command(*data, regions, table.GetSelectedEntry().GetName(), region,
                                 AppWindow());
    // After a failure the selection stays, so the next region is offered the same name and none is
    // skipped.
    if (!command.Do()) return;
    const uint32_t next = table.GetSelectIndex() + 1;
    // Wraps round at the end: with three names the selection goes 0, 1, 2 and then 0 again.
    table.Select(next >= count ? 0 : next);
    UpdatePanel();
}

// --------------------------------------------------------------- PnlRegionInfo

PnlRegionInfo::PnlRegionInfo(SV::Window* parent, RegionControlBase& control,
                             std::vector<uint16_t>& columns)
    : RegionPanel(parent, control, RID), m_columns(columns)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_configure = Controls().Add<SV::PushButton>(1);
    // The rows' texts: name, value, unit.
    static const uint16_t ids[4][3] = {{10, 12, 11}, {20, 22, 21}, {30, 32, 31}, {40, 42, 41}};
    // Each row has its own ten of ids: the third line uses 30 for the name, 32 for the value and
    // 31 for the unit.
    for (int i = 0; i < 4; ++i)
        m_lines[i] = std::make_unique<RegionInfoLine>(this, ids[i][0], ids[i][1], ids[i][2],
                                                      nullptr, 0, nullptr);
    Controls().EndRecord();
    m_configure->ChangeClickHdl(LINK(this, PnlRegionInfo, ConfigureHdl));
}

PnlRegionInfo::~PnlRegionInfo()
{
    for (auto& line : m_lines)
        line.reset();
}

void PnlRegionInfo::ActivateData(XData* data)
{
    m_data = data;
    Enable(data != nullptr);
    SetEnabled(m_configure, data != nullptr);
    UpdatePanel();
}

void PnlRegionInfo::UpdatePanel()
{
    // Counts the lines filled in this pass and serves as the index of the next one, so it has to
    // start from 0 each time.
    m_shown = 0;
    RegionDocData* regions = GetRegions();
    if (!regions) {
        // No evaluation (the last one closed): no values of one that is
        // gone, and no columns of its report.
        for (const auto& line : m_lines)
            line->Set(nullptr, -1, nullptr);
        return;
    }
    const RegionList& list = regions->GetRegionList();
    // The one selected region, else none.
    const RegionData* region = nullptr;
    // With several regions selected there is no single value to show, so the search is skipped.
    // Otherwise it stops at the first selected region, which is the only one.
    if (list.SelCount() == 1)
        for (size_t i = 0; i < list.size() && !region; ++i)
            if (const RegionOverlay* r = list.GetRegionAt(i); r && r->IsSelected()) region = r;
    const ReportColumns& columns = regions->GetColumns();
    for (uint16_t id : m_columns) {
        if (m_shown >= 4) break;
        const XColumn* column = columns.ColumnById(id);
        if (!column) continue;
        // An id of -1 stands for no region: the line still gets its column, but no region to take
        // a value from.
        m_lines[m_shown++]->Set(column, region ? region->GetId() : -1,
                                regions->GetReportInterface());
    }
}

// The comparison includes the order, so the same columns in another order count as a change. An
// unchanged choice returns false and saves the refresh.
bool PnlRegionInfo::ApplySelection(const std::vector<uint16_t>& selection)
{
    if (selection == m_columns) return false;
    m_columns = selection;
    UpdatePanel();
    return true;
}

int32_t PnlRegionInfo::ConfigureHdl(SV::PushButton*)
{
    RegionDocData* regions = GetRegions();
    if (!regions) return 0;
    std::unique_ptr<DlgSelectColumns> dialog(DlgSelectColumns::Create(AppWindow(), true));
    if (!dialog) return 0;
    const std::vector<unsigned short> shown(m_columns.begin(), m_columns.end());
    dialog->SetColumns(regions->GetColumns(), shown);
    // Only the result 1 takes over the choice; any other way of closing the dialog keeps the
    // columns. The click counts as handled in both cases.
    if (dialog->Execute() == 1) {
        const std::vector<unsigned short> chosen = dialog->GetSelection();
        (void)ApplySelection(std::vector<uint16_t>(chosen.begin(), chosen.end()));
    }
    return 1;
}
