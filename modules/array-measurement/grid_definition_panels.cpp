/*
 * Connects the grid definition controls to the array editor of the evaluation's master window.
 * PanelDefinition runs the commands that switch the edit level, change labels or import names,
 * while two edit panels show the description held by the current editor, one for fields and one
 * for spots. An editor change copies its description into a sub-panel's controls; a user's change
 * goes back through Changed to the owner's ChangeHdl, which calls Build and hands the outcome to
 * the editor. The flag m_updating parts the two directions, so that values written by the code are
 * not sent back as edits. Lengths are kept in pixels and shown in the image's unit, so
 * ActivateData has to supply the image's resolution before the length fields mean anything.
 */
#include "modules/array-measurement/grid_definition_panels.h"

#include "array/display/grid_editors.h"
#include "framework/app/x_app.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_control.h"
#include "framework/files/x_file_commands.h"
#include "framework/panels/panel_util.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "gui/numeric_ctl.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_edit_mode_commands.h"
#include "modules/array-measurement/array_labelling.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/spot_patterns.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The windows put in the menu belong to the panels' own controls, so the menu must not own them.
// AddItems and RemoveItems may then run repeatedly on the same windows.
constexpr unsigned short PANEL_ITEM_FLAGS =
    CtlMenuWindow::ITEM_NOT_OWNED | CtlMenuWindow::ITEM_Y_RELATIVE;

// The editor of the evaluation's master window, or null.
XEditor* MasterEditor(const XData* data)
{
    const XDocWin* window = data ? data->GetDocWindow(data->GetMasterId()) : nullptr;
    return window ? window->GetXEditor() : nullptr;
}

// The evaluation's master image, or null.
const OutputView* ImageOf(const XData* data)
{
    // The cast also gives null when the master data is of another kind than an image view, so
    // callers need one null test for both cases.
    return data ? dynamic_cast<const OutputView*>(data->GetDocData(data->GetMasterId())) : nullptr;
}

// The frame or lattice editor (whose descriptions are field
// descriptions), or null.
GridEntryEditor* FieldEditorOf(XEditor* editor)
{
    if (auto* frame = dynamic_cast<GridFrameEditor*>(editor)) return frame;
    return dynamic_cast<GridLatticeEditor*>(editor);
}

// The static_cast rests on FieldEditorOf, which lets through just the two editors whose data are
// field descriptions. An editor type added there must hold a FieldMatrixInfo too, or this cast
// becomes undefined behaviour.
const FieldMatrixInfo* FieldInfoOf(XEditor* editor)
{
    GridEntryEditor* grid = FieldEditorOf(editor);
    return grid ? static_cast<const FieldMatrixInfo*>(grid->GetData()) : nullptr;
}

// Spot descriptions have their own type, so the editor's class is tested before its data are cast.
// Another editor gives null, which SetMatrixInfo takes as nothing to show.
const SpottingMatrixInfo* SpottingInfoOf(XEditor* editor)
{
    auto* grid = dynamic_cast<GridSpottingEditor*>(editor);
    return grid ? static_cast<const SpottingMatrixInfo*>(grid->GetData()) : nullptr;
}

// The item takes its y position from the panel, not from the window, so that all windows of a
// panel share one row. A null menu or window is skipped.
void AddItem(CtlMenuWindow* menu, const CtlPanelWindow& panel, SV::Window* window)
{
    if (menu && window)
        menu->AddItem(window, SV::T_POINT<short>(0, panel.GetPosPixel().Y()),
                      SV::T_SIZE<short>(0, 0), PANEL_ITEM_FLAGS);
}

} // namespace

// ------------------------------------------------------------- PanelDefinition

PanelDefinition::PanelDefinition(XControl& control, uint16_t resource, const EventLink& link)
    : ArrCtlPanelWindow(control, resource), m_link(link)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_tools = PanelUtil::AddTools(Controls(), control, 1);
    Controls().EndRecord();
    m_tools->ChangeSelectHdl(LINK(this, PanelDefinition, ToolHdl));
}

PanelDefinition::~PanelDefinition() = default;

// The three level items work as a radio group. Every call sets or clears all three, so the item of
// the previous level needs no reset of its own; callers pass 0 when there is no editor.
void PanelDefinition::CheckLevels(uint16_t editorId)
{
    m_tools->CheckItem(TOOL_FIELDS, editorId == GRID_EDITOR_FRAME);
    m_tools->CheckItem(TOOL_BLOCKS, editorId == GRID_EDITOR_LATTICE);
    m_tools->CheckItem(TOOL_SPOTS, editorId == GRID_EDITOR_SPOTTING);
}

void PanelDefinition::EditorChanged(XEditor* editor)
{
    CheckLevels(editor ? editor->Id() : 0);
}

// Enables the tools from the state of the table, starting from all off so that a missing table
// disables them. The item for the frame level is not touched, which leaves it as the way in when
// nothing is selected.
void PanelDefinition::UpdatePanel()
{
    const XEditor* editor = MasterEditor(GetData());
    CheckLevels(editor ? editor->Id() : 0);
    const GridDocData* table = GetTable();
    bool blocks = false, spots = false, labels = false;
    if (table) {
        const GridData& grid = table->GetArrayData();
        const short level = table->GetEditLevel();
        // With edit level 1 and two fields selected, both blocks and spots are offered. With level
        // 2 and a selection there, just spots is offered; with level 1 and no selection, neither.
        const bool fields = level == 1 && grid.SelCount(1) > 0;
        blocks = fields;
        spots = fields || (level == 2 && grid.SelCount(2) > 0);
        // Labels and the name table need level 3 in the grid, whatever the edit level or the
        // selection is.
        labels = grid.HasLevel(3, true);
    }
    m_tools->EnableItem(TOOL_BLOCKS, blocks);
    m_tools->EnableItem(TOOL_SPOTS, spots);
    m_tools->EnableItem(TOOL_LABEL, labels);
    m_tools->EnableItem(TOOL_NAMETABLE, labels);
}

void PanelDefinition::AddItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    for (SV::Window* window :
         {static_cast<SV::Window*>(m_title), static_cast<SV::Window*>(m_tools)})
        menu->AddItem(window, SV::T_POINT<short>(0, GetPosPixel().Y()), SV::T_SIZE<short>(0, 0),
                      PANEL_ITEM_FLAGS);
}

void PanelDefinition::RemoveItems(CtlMenuWindow* menu)
{
    if (!menu) return;
    menu->RemoveItem(m_title);
    menu->RemoveItem(m_tools);
}

// The switch only prepares a command; it is run in one place at the end. An item without a case,
// or one whose command could not be made, leaves the pointer null and the click has no effect.
int32_t PanelDefinition::ToolHdl(SV::ToolBox* box)
{
    XData* data = GetData();
    if (!data || !box) return 1;
    std::unique_ptr<XCommand> command;
    switch (box->GetCurItemId()) {
    case TOOL_FIELDS:
        command = std::make_unique<EditArrayFrameLevelCommand>(*data, m_link);
        break;
    case TOOL_BLOCKS:
        command = std::make_unique<EditArrayFieldLevelCommand>(*data, m_link);
        break;
    case TOOL_SPOTS:
        command = std::make_unique<EditArraySpottingLevelCommand>(*data, m_link);
        break;
    case TOOL_LABEL:
        command = ChangeLabelingCommand::Make(*data);
        break;
    case TOOL_NAMETABLE: {
        XApp* app = XApp::Get();
        // The import command needs the results document. Without the application or that document
        // no command is made.
        if (XDocument* doc = app ? app->XDocAtXId(XID_ARRAY_RESULTS) : nullptr)
            command = std::make_unique<ImportDocDataCommand>(*data, doc, IMPORT_NAMETABLE);
        break;
    }
    default:
        break;
    }
    // The panel is refreshed after a command that reports success, because the new level or labels
    // can change which tools apply. A failed command leaves the buttons as they were.
    if (command && command->Do()) UpdatePanel();
    return 1;
}

// ----------------------------------------------------------------- sub-panels

GridSubPanel::GridSubPanel(SV::Window* parent, XControl& control, uint16_t resource,
                           const SV::Link& change, const SV::Link& tool)
    : MenuCtlSubWindow(parent, SV::ResId(resource, control.GetResManager())), m_change(change)
{
    // The control record stays open at the end of this constructor. The derived constructors add
    // their own controls to it and then call EndRecord.
    m_controls.OpenRecord(parent, SV::ResId(resource, control.GetResManager()));
    m_list = m_controls.Add<SV::ListBox>(1);
    m_tools = PanelUtil::AddTools(m_controls, control, 1);
    // The fields' captions ("Rows", "Columns") carry the fields' ids.
    (void)m_controls.Add<SV::FixedText>(FIELD_ROWS);
    m_rows = m_controls.Add<NumericField2>(FIELD_ROWS);
    (void)m_controls.Add<SV::FixedText>(FIELD_COLS);
    m_cols = m_controls.Add<NumericField2>(FIELD_COLS);
    m_tools->ChangeSelectHdl(tool);
    // Counts start at 1, since a matrix needs at least one row and one column. The upper ends are
    // set by the derived constructors.
    for (NumericField2* field : {m_rows, m_cols}) {
        field->SetMin(1);
        field->SetFirst(1);
        field->SetValue(1);
        field->ChangeModifyHdl(LINK(this, GridSubPanel, FieldHdl));
    }
}

GridSubPanel::~GridSubPanel() = default;

// Switches the panel window and then its controls one by one, so that the fields themselves change
// state along with the panel around them.
void GridSubPanel::EnableSub(bool on)
{
    Enable(on);
    for (size_t i = 0; i < m_controls.GetCount(); ++i)
        if (SV::Window* window = m_controls.GetControl(i)) window->Enable(on);
}

// Handles edits of the numeric fields. While m_updating is set the values come from an editor or a
// pattern, and passing them on would send a half-filled description to the editor.
int32_t GridSubPanel::FieldHdl(void*)
{
    if (!m_updating) Changed();
    return 1;
}

int32_t GridSubPanel::LabelHdl(LabelCtl*)
{
    if (!m_updating) Changed();
    return 1;
}

// Has to be called by the derived constructor before EndRecord, as the label control is made from
// the open record. SetMatrixInfo and Build use m_label without a null test.
void GridSubPanel::AddLabelCtl(uint16_t id, bool replicateItems)
{
    m_label = m_controls.Make<LabelCtl>(this, SV::ResId(id, m_controls.GetManager()),
                                        replicateItems);
    m_label->SetChangeHdl(LINK(this, GridSubPanel, LabelHdl));
}

void GridSubPanel::Changed()
{
    m_change.Call(this);
}

// Takes over the image's resolution for all later conversions and returns its size in pixels as
// displayed. With swapped axes, data 1000 wide and 400 high give width 400 and height 1000.
// Without an image it returns false and leaves m_length and both outputs as they were.
bool GridSubPanel::TakeImage(const OutputView* image, int32_t& width, int32_t& height)
{
    if (!image) return false;
    const XLength& resolution = image->GetViewResolution();
    m_length = resolution;
    const XOutput& output = image->GetOutput();
    const SV::T_RECTANGLE<int32_t>& rect = output.GetFullDataRect();
    width = rect.GetWidth();
    height = rect.GetHeight();
    if (output.IsSwapped()) std::swap(width, height);
    return true;
}

// Rebuilds the list and keeps the user's choice by name, because a pattern's position can differ
// in the new list. Entry 0 stands for no pattern, so the first pattern is at position 1. A null
// pattern still gets a blank entry, which keeps positions in step with PositionOf. If the chosen
// pattern is gone, nothing is selected again.
template <class List> void GridSubPanel::FillList(const List& patterns)
{
    const uint16_t chosen = m_list->GetSelectEntryPos();
    const SV::String name =
        chosen == SV::LISTBOX_ENTRY_NOTFOUND ? SV::String() : m_list->GetEntry(chosen);
    m_list->Clear();
    m_list->InsertEntry(SV::String(NO_PATTERN));
    for (const auto& pattern : patterns)
        m_list->InsertEntry(pattern ? pattern->GetName() : SV::String());
    // Entry 0 is handled apart because PositionOf uses 0 for a name it did not find.
    if (chosen == 0) {
        m_list->SelectEntryPos(0);
    } else if (chosen != SV::LISTBOX_ENTRY_NOTFOUND) {
        if (const uint16_t at = PositionOf(patterns, name)) m_list->SelectEntryPos(at);
    }
}

// Finds the list position of a pattern by name, counting as FillList inserts. For the patterns A,
// null and B, the name B gives 3. An empty or unknown name gives 0, and of equal names the first
// wins. The counter is an int so that it can be compared with the not-found mark before it is
// narrowed to 16 bits.
template <class List>
uint16_t GridSubPanel::PositionOf(const List& patterns, const SV::String& name) const
{
    if (name.Len() == 0) return 0;
    int position = 1;
    for (const auto& pattern : patterns) {
        if (position >= SV::LISTBOX_ENTRY_NOTFOUND) break;
        if (pattern && pattern->GetName() == name) return uint16_t(position);
        ++position;
    }
    return 0;
}

// Gives an empty string both for no selection and for entry 0, so callers treat the two alike, as
// no pattern.
SV::String GridSubPanel::ChosenName() const
{
    const uint16_t chosen = m_list->GetSelectEntryPos();
    if (chosen == SV::LISTBOX_ENTRY_NOTFOUND || chosen == 0) return SV::String();
    return m_list->GetEntry(chosen);
}

void GridSubPanel::SetUnitField(NumericField2* field, SV::FixedText* unit, double maxPixels,
                                double minPixels)
{
    const double mean = (m_length.GetWidth() + m_length.GetHeight()) / 2;
    // The digits follow from the mean pixel size, so one setting serves both directions. A
    // negative count is raised to 0, because the cast below would turn -1 into 65535.
    const int digits = std::max(0, XUnit::GetDecimalDigits(m_length.GetUnit(), mean));
    if (unit) unit->SetText(XUnit::GetUnitString(m_length.GetUnit()));
    const int32_t keep = field->GetValue();
    const double pixels = GetPixelValue(*field, m_length);
    field->SetDecimalDigits(uint16_t(digits));
    // The upper end is kept from falling below the lower one. An image width of 0 would ask for a
    // largest spacing of -1 pixel, and the range then becomes 0 to 0.
    GdiUtil::SetDoubleRange(*field, m_length.XToUnit(minPixels),
                            m_length.XToUnit(std::max(minPixels, maxPixels)));
    if (field->GetValue() != keep) SetPixelValue(*field, pixels, m_length);
}

SubPanelFields::SubPanelFields(SV::Window* parent, XControl& control,
                               const FieldMatrixInfoList& patterns, const SV::Link& change,
                               const SV::Link& tool)
    : GridSubPanel(parent, control, RID, change, tool), m_patterns(patterns)
{
    (void)m_controls.Add<SV::FixedText>(FIELD_SIZE);
    m_xSpacing = m_controls.Add<NumericField2>(FIELD_SIZE);
    m_xUnit = m_controls.Add<SV::FixedText>(UNIT_SIZE);
    (void)m_controls.Add<SV::FixedText>(FIELD_Y_SPACING);
    m_ySpacing = m_controls.Add<NumericField2>(FIELD_Y_SPACING);
    m_yUnit = m_controls.Add<SV::FixedText>(UNIT_Y_SPACING);
    AddLabelCtl(LABEL_FIELDS, false);
    m_controls.EndRecord();
    for (NumericField2* field : {m_rows, m_cols}) {
        field->SetMax(MAX_COUNT);
        field->SetLast(MAX_COUNT);
    }
    // Zero is a permitted spacing, and SetMatrixInfo shows it for a spacing marked as derived in
    // the description.
    for (NumericField2* field : {m_xSpacing, m_ySpacing}) {
        field->SetMin(0);
        field->SetFirst(0);
        field->ChangeModifyHdl(LINK(this, GridSubPanel, FieldHdl));
    }
    m_list->ChangeSelectHdl(LINK(this, SubPanelFields, ListHdl));
    FillList(m_patterns);
    // The panel stays disabled until SetMatrixInfo receives a description.
    EnableSub(false);
}

SubPanelFields::~SubPanelFields() = default;

// Fits the spacing fields to the image and refills the pattern list under m_updating, so that none
// of it reaches the editor. TakeImage must come first, since SetUnitField converts with the
// resolution it stores. Without an image the units stay and the list is still refilled.
void SubPanelFields::ActivateData(const OutputView* image)
{
    m_updating = true;
    int32_t width = 0, height = 0;
    if (TakeImage(image, width, height)) {
        // A spacing can reach one pixel less than the image's extent: an image 1000 pixels wide
        // allows 0 to 999 pixels, converted to its unit.
        SetUnitField(m_xSpacing, m_xUnit, width - 1, 0);
        SetUnitField(m_ySpacing, m_yUnit, height - 1, 0);
    }
    FillList(m_patterns);
    m_updating = false;
}

void SubPanelFields::SetMatrixInfo(const FieldMatrixInfo* info)
{
    m_updating = true;
    if (!info) {
        m_list->SetNoSelection();
        EnableSub(false);
        m_updating = false;
        return;
    }
    // The panel keeps its own copy, which Build later uses as a starting point for properties that
    // have no control here.
    m_info = std::make_shared<FieldMatrixInfo>(*info);
    // A known name selects its entry. A description with a repeat pattern that is not in the list
    // selects nothing, since entry 0 would wrongly say that it has none.
    if (const uint16_t at = PositionOf(m_patterns, m_info->GetName()))
        m_list->SelectEntryPos(at);
    else if (m_info->HasRepeatPattern())
        m_list->SetNoSelection();
    else
        m_list->SelectEntryPos(0);
    m_rows->SetValue(m_info->GetRows());
    m_cols->SetValue(m_info->GetCols());
    // Rows follow one another downwards, so row spacing belongs to the y field and column spacing
    // to the x field. A spacing whose derived bit is set is shown as 0 instead of its computed
    // value.
    const uint32_t mask = m_info->GetDifferenceMask();
    SetPixelValue(*m_ySpacing,
                  (mask & GridMatrixInfo::DIFF_DERIVED_1) ? 0.0 : m_info->GetRowSpacing(),
                  m_length);
    SetPixelValue(*m_xSpacing,
                  (mask & GridMatrixInfo::DIFF_DERIVED_2) ? 0.0 : m_info->GetColSpacing(),
                  m_length);
    m_label->SetNumeration(m_info->GetNumeration(), m_info->HasLabelPattern());
    EnableSub(true);
    m_updating = false;
}

// Makes a new description from the controls and leaves m_info unchanged. If the counts still
// match, it starts from a copy of m_info and so keeps what the controls do not show. If a 4 by 12
// description is changed to 10 columns, it starts from a plain 4 by 10 one instead, as details of
// the old matrix need not fit.
std::shared_ptr<FieldMatrixInfo> SubPanelFields::Build() const
{
    const short rows = short(m_rows->GetValue());
    const short cols = short(m_cols->GetValue());
    std::shared_ptr<FieldMatrixInfo> info;
    if (m_info && m_info->GetRows() == rows && m_info->GetCols() == cols)
        info = std::make_shared<FieldMatrixInfo>(*m_info);
    else
        info = std::make_shared<FieldMatrixInfo>(rows, cols);
    // Clears the bits that a copy brings along. SetMatrixInfo reads a set derived bit as a spacing
    // to be shown as 0.
    info->SetDifferenceMask(0);
    info->SetResolution(m_length.GetUnit(), m_length.GetWidth(), m_length.GetHeight());
    info->SetRowSpacing(GetPixelValue(*m_ySpacing, m_length), -1);
    info->SetColSpacing(GetPixelValue(*m_xSpacing, m_length), -1);
    info->SetNumeration(m_label->GetNumeration());
    (void)info->InitInfo();
    return info;
}

// Loads the chosen pattern into the fields and then reports one change. SetMatrixInfo holds
// m_updating while it writes, so the editor gets the complete pattern once instead of a series of
// partial ones. Choosing entry 0 keeps the field values and reports them as they are.
int32_t SubPanelFields::ListHdl(SV::ListBox*)
{
    if (m_updating) return 1;
    const SV::String name = ChosenName();
    if (name.Len() > 0) {
        const FieldMatrixInfoList::Entry pattern = m_patterns.FieldInfoByName(name);
        if (!pattern) return 1;
        SetMatrixInfo(pattern.get());
    }
    Changed();
    return 1;
}

SubPanelSpotting::SubPanelSpotting(SV::Window* parent, XControl& control,
                                   const SpottingMatrixInfoList& patterns, const SV::Link& change,
                                   const SV::Link& tool)
    : GridSubPanel(parent, control, RID, change, tool), m_patterns(patterns)
{
    (void)m_controls.Add<SV::FixedText>(FIELD_SIZE);
    m_diameter = m_controls.Add<NumericField2>(FIELD_SIZE);
    m_unit = m_controls.Add<SV::FixedText>(UNIT_SIZE);
    AddLabelCtl(LABEL_SPOTTING, true);
    m_controls.EndRecord();
    for (NumericField2* field : {m_rows, m_cols}) {
        field->SetMax(MAX_COUNT);
        field->SetLast(MAX_COUNT);
        // Replaces the handler set by the base constructor: a new count must also give up the
        // chosen pattern, which FieldHdl does not do.
        field->ChangeModifyHdl(LINK(this, SubPanelSpotting, CountHdl));
    }
    m_diameter->SetMin(1);
    m_diameter->SetFirst(1);
    m_diameter->ChangeModifyHdl(LINK(this, GridSubPanel, FieldHdl));
    m_list->ChangeSelectHdl(LINK(this, SubPanelSpotting, ListHdl));
    FillList(m_patterns);
    EnableSub(false);
}

SubPanelSpotting::~SubPanelSpotting() = default;

void SubPanelSpotting::ActivateData(const OutputView* image)
{
    m_updating = true;
    int32_t width = 0, height = 0;
    // A spot may be as large as the longer side of the image and not smaller than one pixel. For
    // 1000 by 400 pixels the range is 1 to 1000.
    if (TakeImage(image, width, height))
        SetUnitField(m_diameter, m_unit, std::max(width, height), 1);
    FillList(m_patterns);
    m_updating = false;
}

// The diameter argument tells whether the diameter field follows the description. It is true for
// an editor's data and false for a pattern picked from the list, where the diameter already
// entered is kept.
void SubPanelSpotting::SetMatrixInfo(const SpottingMatrixInfo* info, bool diameter)
{
    m_updating = true;
    if (!info) {
        m_list->SetNoSelection();
        EnableSub(false);
        m_updating = false;
        return;
    }
    m_info = std::make_shared<SpottingMatrixInfo>(*info);
    if (const uint16_t at = PositionOf(m_patterns, m_info->GetName()))
        m_list->SelectEntryPos(at);
    else if (m_info->HasRepeatPattern())
        m_list->SetNoSelection();
    else
        m_list->SelectEntryPos(0);
    m_rows->SetValue(m_info->GetRows());
    m_cols->SetValue(m_info->GetCols());
    if (diameter) SetPixelValue(*m_diameter, m_info->GetSpotDiameter(), m_length);
    m_label->SetNumeration(m_info->GetNumeration(), false);
    EnableSub(true);
    m_updating = false;
}

// Looks for a base in a fixed order: the pattern chosen in the list, then m_info if its counts
// match, then a plain matrix. A chosen pattern wins without a look at the count fields, which
// works because CountHdl deselects it on a count edit. Typing 10 rows over a 12 by 12 pattern thus
// leads to a plain 10 by 12 matrix.
std::shared_ptr<SpottingMatrixInfo> SubPanelSpotting::Build() const
{
    const short rows = short(m_rows->GetValue());
    const short cols = short(m_cols->GetValue());
    std::shared_ptr<SpottingMatrixInfo> info;
    const SV::String name = ChosenName();
    if (const SpottingMatrixInfoList::Entry pattern =
            name.Len() > 0 ? m_patterns.SpottingByName(name) : nullptr)
        info = std::make_shared<SpottingMatrixInfo>(*pattern);
    else if (m_info && m_info->GetRows() == rows && m_info->GetCols() == cols)
        info = std::make_shared<SpottingMatrixInfo>(*m_info);
    else
        info = std::make_shared<SpottingMatrixInfo>(rows, cols);
    info->SetDifferenceMask(0);
    info->SetResolution(m_length.GetUnit(), m_length.GetWidth(), m_length.GetHeight());
    // The converted value can fall below one pixel, so 0.6 becomes 1. The same value goes in for
    // both directions, and it replaces the diameter of the pattern or copy.
    const double pixels = std::max(1.0, GetPixelValue(*m_diameter, m_length));
    info->SetDiameter(pixels, pixels);
    info->SetNumeration(m_label->GetNumeration());
    (void)info->InitInfo();
    return info;
}

// Entry 0 has to be selected before Changed is called. Changed leads to Build, which would
// otherwise still find the pattern's name and ignore the new count.
int32_t SubPanelSpotting::CountHdl(void*)
{
    if (m_updating) return 1;
    m_list->SelectEntryPos(0);
    Changed();
    return 1;
}

int32_t SubPanelSpotting::ListHdl(SV::ListBox*)
{
    if (m_updating) return 1;
    const SV::String name = ChosenName();
    if (name.Len() > 0) {
        const SpottingMatrixInfoList::Entry pattern = m_patterns.SpottingByName(name);
        if (!pattern) return 1;
        SetMatrixInfo(pattern.get(), false);
    }
    Changed();
    return 1;
}

// --------------------------------------------------------------- edit panels

void PanelEditGrid::EditorChanged(XEditor* editor)
{
    // The panel shows itself just for editors that the derived class accepts. The base class gets
    // the editor before the controls are filled from it.
    if (editor && Takes(*editor)) {
        Show();
        PanelEdit::EditorChanged(editor);
        ShowEditor(editor);
        return;
    }
    // A hidden panel lets go of its editor too: the editor may be gone.
    ForgetEditor();
    // A panel already hidden has nothing to clear, so repeated changes between other editors stop
    // here.
    if (!IsVisible()) return;
    ShowEditor(nullptr);
    Hide();
}

// Runs for a null image as well; the sub-panels then keep their units and refill their lists.
void PanelEditGrid::ActivateData(XData* data)
{
    PanelEdit::ActivateData(data);
    AdaptTo(ImageOf(data));
}

// After a pattern has been selected, the order matters: the patterns are read again, ActivateData
// refills the list from them, and EditorChanged then shows the editor's description against the
// new list. If the selection command returns false, nothing is touched.
int32_t PanelEditGrid::PatternToolHdl(SV::ToolBox*)
{
    XData* data = GetData();
    if (!data || !SelectPattern(*data)) return 1;
    ReadPatterns();
    ActivateData(data);
    EditorChanged(GetEditor());
    return 1;
}

PanelEditFields::PanelEditFields(XControl& control) : PanelEditGrid(control)
{
    // The patterns are read before the sub-panel is made, because its constructor already fills
    // the list from them.
    ReadPatterns();
    m_sub = Controls().Make<SubPanelFields>(this, control, m_patterns,
                                            LINK(this, PanelEditFields, ChangeHdl),
                                            LINK(this, PanelEditGrid, PatternToolHdl));
    Controls().EndRecord();
    m_sub->SetPosPixel(SV::T_POINT<short>(2, 2));
    m_sub->Show();
    PlaceButtonsBelow(*m_sub);
}

PanelEditFields::~PanelEditFields() = default;

// This panel leaves out the base class's menu items too, whereas PanelEditSpotting adds three
// fields and then calls the base.
void PanelEditFields::AddItems(CtlMenuWindow*) {}
void PanelEditFields::RemoveItems(CtlMenuWindow*) {}

// Must accept the same editors as FieldEditorOf, or the panel would appear for an editor whose
// data it cannot show.
bool PanelEditFields::Takes(const XEditor& editor) const
{
    return editor.Id() == GRID_EDITOR_FRAME || editor.Id() == GRID_EDITOR_LATTICE;
}

void PanelEditFields::ShowEditor(XEditor* editor)
{
    m_sub->SetMatrixInfo(editor ? FieldInfoOf(editor) : nullptr);
}

void PanelEditFields::AdaptTo(const OutputView* image)
{
    m_sub->ActivateData(image);
}

bool PanelEditFields::SelectPattern(XData& data)
{
    return SelectFieldPatternCommand(data).Do();
}

// Reads into a local list, so a read that fails part way leaves an empty list and not a partial
// one. The list box then offers just the entry for no pattern.
void PanelEditFields::ReadPatterns()
{
    FieldMatrixInfoList patterns;
    if (ReadFieldPatterns(patterns) != XERR_NONE) patterns = FieldMatrixInfoList();
    m_patterns = patterns;
}

// The editor is looked up at each change instead of being stored here, and without a fitting one
// the change is dropped. The description is held by info until SetData has returned.
int32_t PanelEditFields::ChangeHdl(SubPanelFields* sub)
{
    GridEntryEditor* editor = FieldEditorOf(GetEditor());
    if (!editor || !sub) return 0;
    const std::shared_ptr<FieldMatrixInfo> info = sub->Build();
    (void)editor->SetData(info.get());
    return 1;
}

PanelEditSpotting::PanelEditSpotting(XControl& control) : PanelEditGrid(control)
{
    ReadPatterns();
    m_sub = Controls().Make<SubPanelSpotting>(this, control, m_patterns,
                                              LINK(this, PanelEditSpotting, ChangeHdl),
                                              LINK(this, PanelEditGrid, PatternToolHdl));
    Controls().EndRecord();
    m_sub->SetPosPixel(SV::T_POINT<short>(2, 2));
    m_sub->Show();
    PlaceButtonsBelow(*m_sub);
}

PanelEditSpotting::~PanelEditSpotting() = default;

void PanelEditSpotting::AddItems(CtlMenuWindow* menu)
{
    for (SV::Window* window : {static_cast<SV::Window*>(m_sub->GetRowsField()),
                               static_cast<SV::Window*>(m_sub->GetColsField()),
                               static_cast<SV::Window*>(m_sub->GetDiameterField())})
        AddItem(menu, *this, window);
    PanelEdit::AddItems(menu);
}

void PanelEditSpotting::RemoveItems(CtlMenuWindow* menu)
{
    if (menu)
        for (SV::Window* window : {static_cast<SV::Window*>(m_sub->GetRowsField()),
                                   static_cast<SV::Window*>(m_sub->GetColsField()),
                                   static_cast<SV::Window*>(m_sub->GetDiameterField())})
            menu->RemoveItem(window);
    PanelEdit::RemoveItems(menu);
}

bool PanelEditSpotting::Takes(const XEditor& editor) const
{
    return editor.Id() == GRID_EDITOR_SPOTTING;
}

void PanelEditSpotting::ShowEditor(XEditor* editor)
{
    if (!editor) {
        m_sub->SetMatrixInfo(nullptr, false);
        // SetMatrixInfo returns early on null without touching m_info, hence this separate call.
        m_sub->DropMatrixInfo();
        return;
    }
    m_sub->SetMatrixInfo(SpottingInfoOf(editor), true);
}

void PanelEditSpotting::AdaptTo(const OutputView* image)
{
    m_sub->ActivateData(image);
}

bool PanelEditSpotting::SelectPattern(XData& data)
{
    return SelectSpottingPatternCommand(data).Do();
}

// Follows the same rule as the field patterns: a failed read counts as having none.
void PanelEditSpotting::ReadPatterns()
{
    SpottingMatrixInfoList patterns;
    if (ReadSpottingPatterns(patterns) != XERR_NONE) patterns = SpottingMatrixInfoList();
    m_patterns = patterns;
}

int32_t PanelEditSpotting::ChangeHdl(SubPanelSpotting* sub)
{
    auto* editor = dynamic_cast<GridSpottingEditor*>(GetEditor());
    if (!editor || !sub) return 0;
    const std::shared_ptr<SpottingMatrixInfo> info = sub->Build();
    (void)editor->SetData(info.get());
    return 1;
}
