/*
 * Connects four panels with the grid's spots and the analysis table's filter. A click handler
 * fetches the table from the current data and runs a command; the command changes spot marks or
 * the exclusion, then calls the table's Update. Messages from the documents arrive in
 * ReceiveMessage, which refreshes the panels from the data, so the panels hold no copy of the
 * state they show. Undo works in two ways: the exclusion command keeps the old and new filter,
 * while the three marking commands share a base class that exchanges the grid's contents with a
 * snapshot.
 */
#include "modules/array-analysis/analysis_table_control.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/quantify/array_feature.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/analysis_table_doc.h"
#include "modules/array-analysis/dlg_alternatives.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

namespace {

constexpr short kCompareXId = 71;
constexpr int kMsgSelection = 1;
constexpr int kMsgChanged = 8;
constexpr int kCmdApplyChanges = 1004;
// Sent with kCmdApplyChanges to part 70 after RestoreSnapshot has replaced the grid's contents.
constexpr XParam kSnapshotChanges = 0x9410;

// Null without data. The cast is unchecked, so part 70 must hold a GridData.
GridData* GridOf(const XData* data)
{
    return data ? static_cast<GridData*>(data->GetData(ArrayAnalysis::XID_RESULT_TABLE)) : nullptr;
}

// Calls the change on every selected spot; counts the spots it changed.
class MarkSelectedDots : public GridVisitor
{
public:
    explicit MarkSelectedDots(bool (*change)(GridDot&)) : m_change(change) {}
    // Selection is tested first, so the change is not called for an unselected spot. A change that
    // returns false counts 0, and MarkSelection takes a total of 0 to mean that nothing happened.
    int32_t VisitDot(GridDot& dot) override { return dot.IsSelected() && m_change(dot) ? 1 : 0; }

private:
    bool (*m_change)(GridDot&);
};

} // namespace

// ---- the control

AnalysisTableControl::AnalysisTableControl(const DynamicLibrary& library, const char* moduleFile,
                                           const char* name)
    : XControl(library, moduleFile, name, TITLE_INDEX)
{
}

AnalysisTableControl::~AnalysisTableControl() = default;

AnalysisTableDocData* AnalysisTableControl::GetTable(const XData* data)
{
    return AnalysisTableDoc::GetAnalysisData(data);
}

void AnalysisTableControl::CreateControl()
{
    // The panels read their resource records while they are constructed, so the control's resource
    // manager must stay current until the last panel is built. The previous one is put back at the
    // end; a return added in between would have to do the same.
    SV::ResMgr* previous = SetResManager();
    AddSeparator(nullptr);
    // Must stay the first panel appended: ReceiveMessage refreshes panel 0 when only the selection
    // has changed, and the buttons of this panel are the ones that depend on it.
    auto* manual = new PanelAnalysisTableManual(this);
    AppendCtlPanel(manual);
    AddSeparator(manual);
    auto* exclude = new PanelAnalysisTableExcludeDots(this);
    AppendCtlPanel(exclude);
    AddSeparator(exclude);
    auto* filter = new PanelAnalysisTableAlternatives(this);
    AppendCtlPanel(filter);
    AddSeparator(filter);
    AppendCtlPanel(new PanelAnalysisTableView(this));
    SV::Resource::SetResManager(previous);
}

void AnalysisTableControl::ActivateControl(XDocWin* window, bool activate)
{
    XControl::ActivateControl(window, activate);
    // Runs on deactivation as well as activation, and after the base class, so that the pick state
    // set here is the last one applied.
    ArrayAnalysis::FixBackgroundRegions(window);
}

void AnalysisTableControl::CtlLoadConfig(XData& data)
{
    // Loading and saving name the same pair of ids, 71 and XID, so the two calls have to change
    // together.
    if (XApp* app = GetApp()) app->LoadConfig(kCompareXId, data, XID);
    XControl::CtlLoadConfig(data);
    ActivateData(&data);
}

void AnalysisTableControl::CtlSaveConfig(const XData& data)
{
    if (XApp* app = GetApp()) app->SaveConfig(kCompareXId, data, XID);
    XControl::CtlSaveConfig(data);
}

// Returns 1 for a message it accepts and 0 for the rest. The result table and the analysis table
// refresh every panel on messages 1 and 8. The other known senders affect only the manual panel,
// and only through the selection: message 1 from 76 updates panel 0, while message 8 from 76
// returns 0.
XParam AnalysisTableControl::ReceiveMessage(short sender, int msg, XParam, XData*)
{
    const bool selection = msg == kMsgSelection;
    switch (sender) {
    case ArrayAnalysis::XID_RESULT_TABLE:
    case ArrayAnalysis::XID_ANALYSIS_TABLE:
        if (!selection && msg != kMsgChanged) return 0;
        UpdatePanels();
        return 1;
    case ArrayAnalysis::XID_ELEMENTAL:
        if (selection) {
            GetPanelList().UpdatePanel(0);
            return 1;
        }
        // A change in the elemental document is acknowledged, but no panel is refreshed for it.
        return msg == kMsgChanged ? 1 : 0;
    case 73:
    case 74:
    case 76:
    case 79:
        if (!selection) return 0;
        GetPanelList().UpdatePanel(0);
        return 1;
    default:
        return 0;
    }
}

// ---- panels

AnalysisControlPanel::AnalysisControlPanel(AnalysisTableControl* control, unsigned short resource)
    : CtlPanelWindow(control->GetWindow(), SV::ResId(resource)), m_control(control)
{
    // Leaves the record open. Each derived constructor adds its controls from it and must then
    // call EndRecord.
    Controls().OpenRecord(control->GetWindow(), SV::ResId(resource));
}

AnalysisControlPanel::~AnalysisControlPanel() = default;

PanelAnalysisTableManual::PanelAnalysisTableManual(AnalysisTableControl* control)
    : AnalysisControlPanel(control, RID)
{
    // Ids are counted separately for each kind of control, so text 1 and button 1 can stand side
    // by side.
    m_title = Controls().Add<SV::FixedText>(1);
    m_insert = Controls().Add<SV::PushButton>(1);
    m_remove = Controls().Add<SV::PushButton>(2);
    m_clear = Controls().Add<SV::PushButton>(3);
    Controls().EndRecord();
    m_insert->ChangeClickHdl(LINK(this, PanelAnalysisTableManual, InsertHdl));
    m_remove->ChangeClickHdl(LINK(this, PanelAnalysisTableManual, RemoveHdl));
    m_clear->ChangeClickHdl(LINK(this, PanelAnalysisTableManual, ClearHdl));
}

SV::PushButton& PanelAnalysisTableManual::GetButton(int id) const
{
    // Any id other than 1 or 2 gives the clear button.
    return id == 1 ? *m_insert : id == 2 ? *m_remove : *m_clear;
}

void PanelAnalysisTableManual::UpdatePanel()
{
    const GridData* grid = GridOf(GetData());
    if (!grid) {
        for (SV::PushButton* b : {m_insert, m_remove, m_clear})
            b->Enable(false);
        return;
    }
    CountManualAnalysisResultDots count;
    (void)grid->Accept(count);
    // A button is enabled only if its command would change at least one spot. With 5 spots
    // selected and all 5 inserted, Insert is off (5 > 5 fails), while Remove (5 > 0) and Clear (5
    // + 0 > 0) are on. With nothing selected all three are off. These tests mirror the ones in the
    // DoAction methods and must change with them.
    m_insert->Enable(count.selected > count.selectedInserted);
    m_remove->Enable(count.selected > count.selectedRemoved);
    m_clear->Enable(count.selectedInserted + count.selectedRemoved > 0);
}

int32_t PanelAnalysisTableManual::InsertHdl(SV::PushButton*)
{
    if (AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData()))
        (void)InsertSelectionIntoAnalysisTableCommand(*GetData(), table).Do();
    return 1;
}

int32_t PanelAnalysisTableManual::RemoveHdl(SV::PushButton*)
{
    if (AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData()))
        (void)RemoveSelectionFromAnalysisTableCommand(*GetData(), table).Do();
    return 1;
}

int32_t PanelAnalysisTableManual::ClearHdl(SV::PushButton*)
{
    if (AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData()))
        (void)ClearSelectionFromAnalysisTableCommand(*GetData(), table).Do();
    return 1;
}

PanelAnalysisTableExcludeDots::PanelAnalysisTableExcludeDots(AnalysisTableControl* control)
    : PanelExcludeDots(control->GetWindow(), SV::String("Exclude from Analysis Table"))
{
    ConnectHdl(LINK(this, PanelAnalysisTableExcludeDots, CheckHdl));
}

void PanelAnalysisTableExcludeDots::UpdatePanel()
{
    const AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData());
    if (!table) {
        DisableAll();
        return;
    }
    ShowFilter(table->GetFilter().GetExclusion(), GridOf(GetData()));
}

// Serves all the boxes and ignores which one was clicked: the complete filter is read from the
// panel each time, and DoAction drops it if it equals the one in force.
int32_t PanelAnalysisTableExcludeDots::CheckHdl(SV::CheckBox*)
{
    XData* data = GetData();
    AnalysisTableDocData* table = AnalysisTableControl::GetTable(data);
    if (!table) return 0;
    GridDotFilter filter(0, 0);
    ReadFilter(filter);
    ChangeAnalysisTableFilterCommand(*data, table, filter).Do();
    return 1;
}

PanelAnalysisTableAlternatives::PanelAnalysisTableAlternatives(AnalysisTableControl* control)
    : AnalysisControlPanel(control, RID)
{
    m_title = Controls().Add<SV::FixedText>(1);
    m_edit = Controls().Add<SV::PushButton>(1);
    m_text = Controls().Add<SV::MultiLineEdit>(1);
    Controls().EndRecord();
    // The text is generated by UpdatePanel, so typing into it would have no effect on the filter;
    // changes go through the edit button.
    m_text->SetReadOnly(true);
    m_edit->ChangeClickHdl(LINK(this, PanelAnalysisTableAlternatives, EditHdl));
}

// For the alternatives (A and B) or C the lines are "    A", "and", "    B", "or", "C". An
// alternative that is a single condition instead of a collection is written without the indent,
// and null alternatives are skipped.
SV::String PanelAnalysisTableAlternatives::FilterText(const AnalysisTableDocData& table)
{
    SV::String text;
    const OrDotConditionCollection& alternatives = table.GetFilter().GetAlternatives();
    for (int32_t i = 0; i < alternatives.GetCount(); ++i) {
        const DotCondition* item = alternatives.GetItem(i).get();
        if (!item) continue;
        if (!text.IsEmpty()) text += "\nor\n";
        const auto* clauses = dynamic_cast<const DotConditionCollection*>(item);
        if (!clauses) {
            text += item->GetText(table);
            continue;
        }
        for (int32_t k = 0; k < clauses->GetCount(); ++k) {
            if (k > 0) text += "\nand\n";
            if (const DotCondition* clause = clauses->GetItem(k).get())
                text += SV::String("    ") + clause->GetText(table);
        }
    }
    // Done once at the end, so that the code above can join with a plain "\n" whatever line end
    // the platform uses.
    text.ConvertLineEnd();
    return text;
}

void PanelAnalysisTableAlternatives::UpdatePanel()
{
    const AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData());
    m_text->SetText(table ? FilterText(*table) : SV::String());
    m_edit->Enable(table != nullptr);
}

int32_t PanelAnalysisTableAlternatives::EditHdl(SV::PushButton*)
{
    if (AnalysisTableDocData* table = AnalysisTableControl::GetTable(GetData()))
        (void)ChangeAnalysisAlternativesCommand(*GetData(), table).Do();
    return 1;
}

PanelAnalysisTableView::PanelAnalysisTableView(AnalysisTableControl* control)
    : AnalysisControlPanel(control, RID)
{
    m_view = Controls().Add<SV::PushButton>(1);
    Controls().EndRecord();
    m_view->ChangeClickHdl(LINK(this, PanelAnalysisTableView, ViewHdl));
}

int32_t PanelAnalysisTableView::ViewHdl(SV::PushButton*)
{
    // Opening the table changes no data, so this handler needs no command and no undo.
    if (XApp* app = XApp::Get())
        (void)app->ShowDocData(ArrayAnalysis::XID_ANALYSIS_TABLE, GetData());
    return 1;
}

// ---- counting

int32_t CountManualAnalysisResultDots::VisitDot(const GridDot& dot)
{
    ++all;
    // Both flags add as 0 or 1, so a spot without a manual mark raises only all, and selected if
    // it is selected.
    const bool in = dot.IsManualInAnalysisResult(), out = dot.IsManualNotInAnalysisResult();
    inserted += in;
    removed += out;
    if (dot.IsSelected()) {
        ++selected;
        selectedInserted += in;
        selectedRemoved += out;
    }
    return 1;
}

// ---- the filter command

ChangeAnalysisTableFilterCommand::ChangeAnalysisTableFilterCommand(XData& data,
                                                                   AnalysisTableDocData* table,
                                                                   const GridDotFilter& filter)
    : XCommand(data), m_new(filter), m_table(table)
{
    EnableUndo(SV::String("Change analysis table dot filtering"), true, true);
}

ChangeAnalysisTableFilterCommand::~ChangeAnalysisTableFilterCommand() = default;

XCommand* ChangeAnalysisTableFilterCommand::clone() const
{
    // The copy carries m_old and m_new by value but shares the table, which the command does not
    // own: the table must outlive the command and its copies.
    return new ChangeAnalysisTableFilterCommand(*this);
}

void ChangeAnalysisTableFilterCommand::Apply(const GridDotFilter& filter)
{
    // The exclusion has to be in place before Update, since the rows are rebuilt from the filter.
    // Do, undo and redo all pass through here, so none of them can leave the rows behind the
    // filter.
    m_table->GetFilter().SetExclusion(filter);
    m_table->Update(AnalysisTableDocData::UPDATE_FILTER);
}

bool ChangeAnalysisTableFilterCommand::DoAction()
{
    if (!m_table) return false;
    // Taken when the command runs, not when it is built, so that undo returns to the filter that
    // was really replaced. If spot types and quality both match the new filter, the command
    // reports false and the table is not rebuilt.
    m_old = m_table->GetFilter().GetExclusion();
    if (m_old.GetExcludeDotTypes() == m_new.GetExcludeDotTypes() &&
        m_old.GetExcludeDotQuality() == m_new.GetExcludeDotQuality())
        return false;
    Apply(m_new);
    return true;
}

bool ChangeAnalysisTableFilterCommand::Undo()
{
    if (!m_table) return false;
    Apply(m_old);
    return true;
}

bool ChangeAnalysisTableFilterCommand::Redo()
{
    if (!m_table) return false;
    Apply(m_new);
    return true;
}

// ---- the commands on the selected spots

AnalysisArrayModifyCommand::AnalysisArrayModifyCommand(XData& data, AnalysisTableDocData* table)
    : XCommand(data), m_table(table)
{
}

AnalysisArrayModifyCommand::~AnalysisArrayModifyCommand() = default;

GridData* AnalysisArrayModifyCommand::GetGrid() const
{
    // Looked up on each call instead of being stored, so undo and redo work on the grid the data
    // holds at that moment.
    return GridOf(&GetData());
}

void AnalysisArrayModifyCommand::TakeSnapshot()
{
    GridData* grid = GetGrid();
    m_snapshot = grid ? grid->GetField().GetEntry() : nullptr;
    // Up to here m_snapshot points at the live root, and marking spots would change it as well.
    // The clone separates the two; its last argument asks for every spotting matrix to be copied.
    if (m_snapshot) m_snapshot = m_snapshot->Clone(nullptr, nullptr, true);
}

void AnalysisArrayModifyCommand::RestoreSnapshot()
{
    GridData* grid = GetGrid();
    if (!grid || !m_snapshot) return;
    const std::shared_ptr<GridRefEntry>& root = grid->GetField().GetEntry();
    if (!root) return;
    SV::Application::Wait(true);
    // The present state is cloned before anything is overwritten, because it becomes the snapshot
    // for the opposite step.
    std::shared_ptr<GridRefEntry> kept = root->Clone(nullptr, nullptr, true);
    // The features are cleared while the root still holds the present entries; after the
    // assignment the visitor would walk the restored ones. The assignment replaces the contents of
    // the root and not the pointer, so whoever shares the root entry sees the restored grid.
    ClearArrayFeatureVisitor clear(false);
    (void)root->Accept(clear);
    *root = *m_snapshot;
    // Both initialisations need the restored entries, and the message to part 70 follows them so
    // that it reports a grid that is already set up.
    grid->InitGrid(15, 0, nullptr, nullptr);
    grid->InitQualityRating();
    GridEntry::Point corners[4];
    (void)root->GetSelBound(1, corners, true, true);
    (void)GetData().CmdToXId(ArrayAnalysis::XID_RESULT_TABLE, kCmdApplyChanges, kSnapshotChanges);
    // With the grid changed from A to B, the snapshot is A. Undo puts A into the grid and keeps B;
    // redo puts B back and keeps A.
    if (kept) m_snapshot = kept;
    SV::Application::Wait(false);
}

bool AnalysisArrayModifyCommand::Undo()
{
    RestoreSnapshot();
    // The rows depend on the spots' manual marks, so they are rebuilt only after the grid has been
    // restored.
    if (m_table) m_table->Update(AnalysisTableDocData::UPDATE_FILTER);
    return true;
}

bool AnalysisArrayModifyCommand::Redo()
{
    // Restoring exchanges grid and snapshot, so the same step serves in both directions.
    return Undo();
}

bool AnalysisArrayModifyCommand::MarkSelection(bool (*change)(GridDot& dot))
{
    GridData* grid = GetGrid();
    if (!grid || !m_table) return false;
    // Must precede the visitor, which changes the spots in place. If no spot changes, the snapshot
    // is dropped again and the rows stay as they are.
    TakeSnapshot();
    MarkSelectedDots mark(change);
    if (grid->Accept(mark) == 0) {
        m_snapshot.reset();
        return false;
    }
    m_table->Update(AnalysisTableDocData::UPDATE_FILTER);
    return true;
}

InsertSelectionIntoAnalysisTableCommand::InsertSelectionIntoAnalysisTableCommand(
    XData& data, AnalysisTableDocData* table)
    : AnalysisArrayModifyCommand(data, table)
{
    EnableUndo(SV::String("Insert selection into analysis table"), true, true);
}

XCommand* InsertSelectionIntoAnalysisTableCommand::clone() const
{
    // Each concrete command needs its own clone, or the copy would lose its type. The copy shares
    // the snapshot through the shared pointer, so the grid is not duplicated again.
    return new InsertSelectionIntoAnalysisTableCommand(*this);
}

bool InsertSelectionIntoAnalysisTableCommand::DoAction()
{
    // MarkSelection takes a plain function pointer, so the lambda must not capture anything.
    return MarkSelection([](GridDot& dot) {
        // Spots that already carry the mark do not count as changed: of 3 selected spots with 1
        // inserted, 2 are marked. If all 3 were inserted, the command would return false.
        if (dot.IsManualInAnalysisResult()) return false;
        dot.SetManualInAnalysisResult(true);
        return true;
    });
}

RemoveSelectionFromAnalysisTableCommand::RemoveSelectionFromAnalysisTableCommand(
    XData& data, AnalysisTableDocData* table)
    : AnalysisArrayModifyCommand(data, table)
{
    EnableUndo(SV::String("Remove selection from analysis table"), true, true);
}

XCommand* RemoveSelectionFromAnalysisTableCommand::clone() const
{
    return new RemoveSelectionFromAnalysisTableCommand(*this);
}

bool RemoveSelectionFromAnalysisTableCommand::DoAction()
{
    return MarkSelection([](GridDot& dot) {
        if (dot.IsManualNotInAnalysisResult()) return false;
        dot.SetManualNotInAnalysisResult(true);
        return true;
    });
}

ClearSelectionFromAnalysisTableCommand::ClearSelectionFromAnalysisTableCommand(
    XData& data, AnalysisTableDocData* table)
    : AnalysisArrayModifyCommand(data, table)
{
    EnableUndo(SV::String("Remove analysis attribute from selected dots"), true, true);
}

XCommand* ClearSelectionFromAnalysisTableCommand::clone() const
{
    return new ClearSelectionFromAnalysisTableCommand(*this);
}

bool ClearSelectionFromAnalysisTableCommand::DoAction()
{
    return MarkSelection([](GridDot& dot) {
        // Either mark is enough for the spot to count; a selection without manual marks leaves
        // nothing to clear, and the command returns false.
        if (!dot.IsManualInAnalysisResult() && !dot.IsManualNotInAnalysisResult()) return false;
        dot.ClearManualAnalysisResult();
        return true;
    });
}
