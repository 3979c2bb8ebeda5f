/*
 * Lets the user edit the row filter of an analysis table as a list of alternatives, each a list of
 * clauses that compare a number column with a threshold. The command clones the live filter twice,
 * hands one clone to the dialog and keeps the other for undo; the live filter changes only in
 * Apply. The dialog edits its clone in place: each handler changes the items and the current
 * index, then a refresh method rebuilds the list boxes from them. Setup has to come before
 * Execute, since without a collection the handlers do nothing. One clause dialog serves every add
 * and modify, prepared anew before each run.
 */
#include "modules/array-analysis/dlg_alternatives.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_report.h"
#include "modules/array-analysis/analysis_table_doc.h"
#include "platform/sv/application.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These texts are both the list lines and what GetResult compares with. Prepare picks by position
// instead, 0 for "<=" and 1 for ">=", so its insertion order has to stay in step with them.
constexpr const char* kBelow = "<=";
constexpr const char* kAbove = ">=";

// The decimals of a column's field: its precision, within what an integer
// field holds.
uint16_t FieldDigits(const XColumn* column)
{
    // 10^9 still fits a 32-bit integer and 10^10 does not, hence the limit of 9. A precision of 12
    // gives 9, a negative one gives 0, and so does a missing column.
    return column ? uint16_t(std::clamp(column->GetPrecision(), 0, 9)) : uint16_t(0);
}

// Field units per 1.0: with 2 digits the factor is 100, so 1.25 is held as 125. FieldValue
// multiplies by it and GetResult divides by it.
double Scale(uint16_t digits)
{
    return std::pow(10.0, digits);
}

// A threshold as the field's integer, pinned to the field's range (a NaN
// shows 0).
int32_t FieldValue(double threshold, uint16_t digits, const SV::NumericField& field)
{
    // Halves round away from zero: 0.125 with 2 digits is 12.5, becomes 13, and reads back as
    // 0.13.
    const double scaled = std::round(threshold * Scale(digits));
    // Only NaN differs from itself. It has to leave here, because clamp does not bound it and
    // converting it to an integer is undefined; infinities are pinned by the clamp.
    if (!(scaled == scaled)) return 0;
    const double low = double(field.GetMin()), high = double(field.GetMax());
    return int32_t(std::clamp(scaled, low, high));
}

// Prepare and FindColumn share this test, so a line that was offered is also looked for among the
// same columns.
bool IsNumberColumn(const XColumn& column)
{
    return column.GetCellType() == 2 && column.GetSubCount() >= 1;
}

// "number: text" of a list line.
SV::String Line(uint16_t index, const SV::String& text)
{
    return SV::String(int(index) + 1) + SV::String(": ") + text;
}

} // namespace

// ---- the clause dialog

DlgAlternatives::DlgCellValueClause::DlgCellValueClause(SV::Window* parent, const XReport& table)
    : SV::ModalDialog(parent, SV::ResId(RID_CLAUSE)), m_table(table)
{
    // Resource ids count separately for each kind of control, which is why 1 stands for a list
    // box, the field and both buttons.
    m_columns = std::make_unique<SV::ListBox>(this, SV::ResId(1));
    m_operators = std::make_unique<SV::ListBox>(this, SV::ResId(2));
    m_value = std::make_unique<SV::NumericField>(this, SV::ResId(1));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    // Closes the dialog's resource, so every control that is read from it has to be constructed
    // above.
    FreeResource();
    m_columns->ChangeSelectHdl(LINK(this, DlgCellValueClause, ColumnSelectHdl));
}

DlgAlternatives::DlgCellValueClause::~DlgCellValueClause() = default;

// Fills both lists anew and shows the given clause, or the defaults for a new one. It has to run
// before each Execute, since the controls otherwise keep the choices of the last run.
void DlgAlternatives::DlgCellValueClause::Prepare(const DotCondition* condition)
{
    m_columns->Clear();
    for (const std::shared_ptr<XColumn>& column : m_table.GetColumns()) {
        if (!column || !IsNumberColumn(*column)) continue;
        // GetColumnText reads the sub-column set in the column itself, and these columns belong to
        // the table. The loop therefore steps the sub id through 0 to count - 1, giving one line
        // each, and puts the old one back afterwards.
        const short current = column->GetSubId();
        for (short sub = 0; sub < column->GetSubCount(); ++sub) {
            column->SetSubId(sub);
            m_columns->InsertEntry(DotCellValueCondition::GetColumnText(m_table, *column));
        }
        column->SetSubId(current);
    }
    m_operators->Clear();
    m_operators->InsertEntry(SV::String(kBelow));
    m_operators->InsertEntry(SV::String(kAbove));

    // A null condition and a condition of another kind both give null here and start the dialog as
    // for a new clause.
    const auto* clause = dynamic_cast<const DotCellValueCondition*>(condition);
    if (clause) {
        const XColumn& column = clause->GetColumn();
        // The text depends on the current sub id, so the clause's own has to be set before the
        // line is looked up.
        column.SetSubId(clause->GetSubId());
        m_columns->SelectEntry(DotCellValueCondition::GetColumnText(m_table, column));
        m_operators->SelectEntryPos(clause->GetKind() == DotCondition::KIND_ABOVE ? 1 : 0);
        const uint16_t digits = FieldDigits(&column);
        // The digits come before the value, because the value counts units of the last decimal:
        // 1.25 is 125 with two digits but 13 with one.
        m_value->SetDecimalDigits(digits);
        m_value->SetValue(FieldValue(clause->GetThreshold(), digits, *m_value));
        return;
    }
    if (m_columns->GetEntryCount() > 0) m_columns->SelectEntryPos(0);
    m_operators->SelectEntryPos(0);
    // FindColumn needs a place for the sub id; only the column's precision matters here.
    short sub = 0;
    UseColumnDigits(FindColumn(m_columns->GetSelectEntry(), sub));
}

// The value restarts at 0 because the same integer means another number under other digits: 125 is
// 1.25 with two and 12.5 with one.
void DlgAlternatives::DlgCellValueClause::UseColumnDigits(const XColumn* column)
{
    m_value->SetDecimalDigits(FieldDigits(column));
    m_value->SetValue(0);
}

int32_t DlgAlternatives::DlgCellValueClause::ColumnSelectHdl(SV::ListBox*)
{
    short sub = 0;
    UseColumnDigits(FindColumn(m_columns->GetSelectEntry(), sub));
    return 1;
}

// Maps a list line back to its column by rebuilding the texts Prepare inserted; where two texts
// are equal, the first in table order wins. subId is written only on a match, and null means that
// nothing is selected or nothing matches.
const XColumn* DlgAlternatives::DlgCellValueClause::FindColumn(const SV::String& line,
                                                               short& subId) const
{
    if (m_columns->GetSelectEntryCount() == 0) return nullptr;
    for (const std::shared_ptr<XColumn>& column : m_table.GetColumns()) {
        if (!column || !IsNumberColumn(*column)) continue;
        const short current = column->GetSubId();
        short match = -1;
        for (short sub = 0; sub < column->GetSubCount() && match < 0; ++sub) {
            column->SetSubId(sub);
            if (DotCellValueCondition::GetColumnText(m_table, *column) == line) match = sub;
        }
        // Restored before the match is returned too, so the search leaves the table's column as it
        // was.
        column->SetSubId(current);
        if (match >= 0) {
            subId = match;
            return column.get();
        }
    }
    return nullptr;
}

// Builds the clause from the controls after the dialog has closed. The answer is null without a
// matching column, which RunClauseDialog's callers treat like a cancel.
DotConditionPtr DlgAlternatives::DlgCellValueClause::GetResult() const
{
    short sub = 0;
    const XColumn* found = FindColumn(m_columns->GetSelectEntry(), sub);
    if (!found) return nullptr;
    // A copy, so that setting the sub id for the clause does not touch the table's column.
    XColumn column(*found);
    column.SetSubId(sub);
    // Undoes the scaling of FieldValue: 125 with two digits gives 1.25.
    const double threshold = double(m_value->GetValue()) / Scale(FieldDigits(found));
    if (m_operators->GetSelectEntry() == SV::String(kAbove))
        return std::make_shared<DotCellValueAboveCondition>(column, threshold);
    return std::make_shared<DotCellValueBelowCondition>(column, threshold);
}

// ---- the alternatives dialog

DlgAlternatives::DlgAlternatives(SV::Window* parent, const XReport& table)
    : SV::ModalDialog(parent, SV::ResId(RID)), m_table(table)
{
    // The push buttons' resource ids 1 to 5 are the same numbers GetButton takes.
    m_alternativeText = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_alternatives = std::make_unique<SV::ListBox>(this, SV::ResId(1));
    m_addAlternative = std::make_unique<SV::PushButton>(this, SV::ResId(1));
    m_deleteAlternative = std::make_unique<SV::PushButton>(this, SV::ResId(2));
    m_clauseText = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_clauses = std::make_unique<SV::ListBox>(this, SV::ResId(2));
    m_addClause = std::make_unique<SV::PushButton>(this, SV::ResId(3));
    m_modifyClause = std::make_unique<SV::PushButton>(this, SV::ResId(4));
    m_deleteClause = std::make_unique<SV::PushButton>(this, SV::ResId(5));
    m_ok = std::make_unique<SV::OKButton>(this, SV::ResId(1));
    m_cancel = std::make_unique<SV::CancelButton>(this, SV::ResId(1));
    FreeResource();
    // Made here rather than at first use, because it loads a resource too, and Create puts the
    // previous resource manager back as soon as this constructor is done.
    m_clauseDialog = std::make_unique<DlgCellValueClause>(this, table);
    m_alternatives->ChangeSelectHdl(LINK(this, DlgAlternatives, AlternativeSelectHdl));
    m_clauses->ChangeSelectHdl(LINK(this, DlgAlternatives, ClauseSelectHdl));
    m_addAlternative->ChangeClickHdl(LINK(this, DlgAlternatives, AddAlternativeHdl));
    m_deleteAlternative->ChangeClickHdl(LINK(this, DlgAlternatives, DeleteAlternativeHdl));
    m_addClause->ChangeClickHdl(LINK(this, DlgAlternatives, AddClauseHdl));
    m_modifyClause->ChangeClickHdl(LINK(this, DlgAlternatives, ModifyClauseHdl));
    m_deleteClause->ChangeClickHdl(LINK(this, DlgAlternatives, DeleteClauseHdl));
    m_ok->ChangeClickHdl(LINK(this, DlgAlternatives, OkHdl));
}

DlgAlternatives::~DlgAlternatives()
{
    // The clause dialog has this window as its parent, so it goes first, while the parent and its
    // controls still exist.
    m_clauseDialog.reset();
}

// Answers null when the application, the control, its resource manager or the dialog's resource is
// missing; callers have to test for it.
std::unique_ptr<DlgAlternatives> DlgAlternatives::Create(SV::Window* parent, const XReport& table)
{
    XApp* app = XApp::Get();
    XControl* control = app ? app->XCtlAtXId(CONTROL_XID) : nullptr;
    if (!control || !control->GetResManager()) return nullptr;
    // From here to the restore below, resources are looked up in the control's manager. The
    // previous one is put back whether or not a dialog was made.
    SV::ResMgr* previous = control->SetResManager();
    std::unique_ptr<DlgAlternatives> dialog;
    if (control->GetResManager()->IsAvailable(SV::RSC_MODALDIALOG, RID))
        dialog = std::make_unique<DlgAlternatives>(parent, table);
    SV::Resource::SetResManager(previous);
    return dialog;
}

// Any id other than 1 to 4 answers the button that deletes a clause.
SV::PushButton& DlgAlternatives::GetButton(int id) const
{
    switch (id) {
    case 1:
        return *m_addAlternative;
    case 2:
        return *m_deleteAlternative;
    case 3:
        return *m_addClause;
    case 4:
        return *m_modifyClause;
    default:
        return *m_deleteClause;
    }
}

// The collection is shared, not copied, and is edited while the dialog is open. Cancelling does
// not roll it back, so the caller passes a clone.
void DlgAlternatives::Setup(const std::shared_ptr<DotConditionCollection>& collection)
{
    m_collection = collection;
    RefreshAlternatives();
}

// Null when no alternative is selected or when the selected item is not a collection; the clause
// handlers then do nothing.
DotConditionCollection* DlgAlternatives::CurrentCollection() const
{
    return dynamic_cast<DotConditionCollection*>(m_current.get());
}

// Rebuilds the upper list from the collection and pins the index to it. With three alternatives,
// deleting index 2 leaves a count of 2 and selects index 1, while deleting index 0 keeps 0, now
// the former second one.
void DlgAlternatives::RefreshAlternatives()
{
    m_alternatives->Clear();
    const int32_t count = m_collection ? m_collection->GetCount() : 0;
    if (count == 0)
        m_alternative = NONE;
    else if (m_alternative >= count)
        m_alternative = uint16_t(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const DotConditionPtr& item = m_collection->GetItem(i);
        m_alternatives->InsertEntry(
            Line(uint16_t(i), item ? item->GetText(m_table) : SV::String()));
    }
    const bool selected = m_alternative < count;
    // Taken again from the collection before RefreshClauses, which shows the clauses of m_current.
    m_current = selected ? m_collection->GetItem(m_alternative) : nullptr;
    if (selected) m_alternatives->SelectEntryPos(m_alternative);
    m_deleteAlternative->Enable(selected);
    RefreshClauses();
}

void DlgAlternatives::RefreshClauses()
{
    m_clauses->Clear();
    DotConditionCollection* clauses = CurrentCollection();
    // Without a collection there is nothing to add to, so all three clause buttons go off; an
    // empty collection below still allows adding.
    if (!clauses) {
        m_modifyClause->Enable(false);
        m_deleteClause->Enable(false);
        m_addClause->Enable(false);
        return;
    }
    const int32_t count = clauses->GetCount();
    // NONE for an empty list makes the next AddClauseHdl wrap to index 0. An index past the end
    // moves to the last clause.
    if (count == 0)
        m_clause = NONE;
    else if (m_clause >= count)
        m_clause = uint16_t(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const DotConditionPtr& item = clauses->GetItem(i);
        m_clauses->InsertEntry(Line(uint16_t(i), item ? item->GetText(m_table) : SV::String()));
    }
    const bool selected = m_clause < count;
    if (selected) m_clauses->SelectEntryPos(m_clause);
    m_modifyClause->Enable(selected);
    m_deleteClause->Enable(selected);
    m_addClause->Enable(true);
}

int32_t DlgAlternatives::AlternativeSelectHdl(SV::ListBox* list)
{
    if (!list || !m_collection) return 0;
    m_alternative = list->GetSelectEntryCount() ? list->GetSelectEntryPos() : NONE;
    // NONE lies past the count, so a cleared selection ends with a null m_current.
    m_current =
        m_alternative < m_collection->GetCount() ? m_collection->GetItem(m_alternative) : nullptr;
    // The old index belonged to another alternative. RefreshClauses turns the 0 into NONE if the
    // new one has no clauses.
    m_clause = 0;
    m_deleteAlternative->Enable(m_current != nullptr);
    RefreshClauses();
    return 1;
}

int32_t DlgAlternatives::ClauseSelectHdl(SV::ListBox* list)
{
    DotConditionCollection* clauses = CurrentCollection();
    if (!list || !clauses) return 0;
    // Only the index and the two buttons change here; the lines stay, so no refresh is needed.
    m_clause = list->GetSelectEntryCount() ? list->GetSelectEntryPos() : NONE;
    const bool valid = m_clause < clauses->GetCount();
    m_modifyClause->Enable(valid);
    m_deleteClause->Enable(valid);
    return 1;
}

int32_t DlgAlternatives::AddAlternativeHdl(SV::PushButton*)
{
    if (!m_collection) return 0;
    DotConditionCollection::Items& items = m_collection->GetItems();
    // Starts without clauses; if none is added, OkHdl drops it again.
    m_current = std::make_shared<AndDotConditionCollection>();
    // After the selection (0xFFFF + 1 is the first place of an empty list).
    const size_t at = std::min(size_t(uint16_t(m_alternative + 1)), items.size());
    items.insert(items.begin() + std::ptrdiff_t(at), m_current);
    // The refresh selects by this index, so the new alternative becomes the current one and
    // clauses can be added at once.
    m_alternative = uint16_t(at);
    RefreshAlternatives();
    return 1;
}

// Shows the number as the list does, counted from 1: index 2 gives "3:" before the item's text. No
// is the default button, so a hasty Enter deletes nothing.
bool DlgAlternatives::Confirm(const char* what, uint16_t index, const DotCondition& item)
{
    const SV::String text =
        SV::String(what) + SV::String(int(index) + 1) + SV::String(":") + item.GetText(m_table);
    SV::QueryBox box(this, SV::WB_YES_NO | SV::WB_DEF_NO, text);
    return box.Execute() == SV::RET_YES;
}

int32_t DlgAlternatives::DeleteAlternativeHdl(SV::PushButton*)
{
    if (!m_collection || m_alternative >= m_collection->GetCount()) return 0;
    const DotConditionPtr item = m_collection->GetItem(m_alternative);
    // A declined question still answers 1, the command being handled; 0 is kept for calls without
    // a valid selection.
    if (!item || !Confirm("Delete alternative\n", m_alternative, *item)) return 1;
    DotConditionCollection::Items& items = m_collection->GetItems();
    items.erase(items.begin() + m_alternative);
    RefreshAlternatives();
    return 1;
}

// Null stands for a cancelled dialog as well as for one without a usable column; either way the
// callers leave the clauses unchanged.
DotConditionPtr DlgAlternatives::RunClauseDialog(const DotCondition* condition)
{
    m_clauseDialog->Prepare(condition);
    if (m_clauseDialog->Execute() != 1) return nullptr;
    return m_clauseDialog->GetResult();
}

int32_t DlgAlternatives::AddClauseHdl(SV::PushButton*)
{
    DotConditionCollection* clauses = CurrentCollection();
    if (!clauses) return 0;
    const DotConditionPtr clause = RunClauseDialog(nullptr);
    if (!clause) return 1;
    DotConditionCollection::Items& items = clauses->GetItems();
    // The new clause goes after the selected one: index 0 of two clauses gives place 1. NONE wraps
    // to 0 in 16 bits, the first place; min keeps the place within the list.
    m_clause = uint16_t(m_clause + 1);
    const size_t at = std::min(size_t(m_clause), items.size());
    items.insert(items.begin() + std::ptrdiff_t(at), clause);
    m_clause = uint16_t(at);
    RefreshClauses();
    return 1;
}

int32_t DlgAlternatives::ModifyClauseHdl(SV::PushButton*)
{
    DotConditionCollection* clauses = CurrentCollection();
    if (!clauses || m_clause >= clauses->GetCount()) return 0;
    const DotConditionPtr clause = RunClauseDialog(clauses->GetItem(m_clause).get());
    if (!clause) return 1;
    // The slot receives a new clause object; the old object is not edited. Count and index stay
    // the same, so the refresh selects the changed clause.
    clauses->GetItems()[m_clause] = clause;
    RefreshClauses();
    return 1;
}

int32_t DlgAlternatives::DeleteClauseHdl(SV::PushButton*)
{
    DotConditionCollection* clauses = CurrentCollection();
    if (!clauses || m_clause >= clauses->GetCount()) return 0;
    const DotConditionPtr item = clauses->GetItem(m_clause);
    if (!item || !Confirm("Delete clause\n", m_clause, *item)) return 1;
    DotConditionCollection::Items& items = clauses->GetItems();
    items.erase(items.begin() + m_clause);
    // The index is kept, so the clause that followed the deleted one is selected, or the last one
    // if there was none.
    RefreshClauses();
    return 1;
}

// Drops alternatives without clauses, and items that are no collections, before the dialog closes,
// so the command applies a list already cleaned of them. The others keep their order.
int32_t DlgAlternatives::OkHdl(SV::OKButton*)
{
    if (m_collection) {
        DotConditionCollection::Items& items = m_collection->GetItems();
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const DotConditionPtr& item) {
                                       const auto* clauses =
                                           dynamic_cast<const DotConditionCollection*>(item.get());
                                       return !clauses || clauses->IsEmpty();
                                   }),
                    items.end());
    }
    // The 1 is what RunDialog compares Execute's answer with; any other answer counts as
    // cancelled.
    EndDialog(1);
    return 1;
}

// ---- the command

ChangeAnalysisAlternativesCommand::ChangeAnalysisAlternativesCommand(XData& data,
                                                                     AnalysisTableDocData* table)
    : XCommand(data), m_table(table)
{
    EnableUndo(SV::String("Change analysis table alternatives"), true, true);
}

ChangeAnalysisAlternativesCommand::~ChangeAnalysisAlternativesCommand() = default;

XCommand* ChangeAnalysisAlternativesCommand::clone() const
{
    return new ChangeAnalysisAlternativesCommand(*this);
}

// Returns true only after OK. In every other case DoAction ends before Apply, and the live filter
// stays as it was.
bool ChangeAnalysisAlternativesCommand::RunDialog()
{
    if (!m_table) return false;
    std::unique_ptr<DlgAlternatives> dialog =
        DlgAlternatives::Create(SV::Application::GetAppWindow(), *m_table);
    if (!dialog) return false;
    const OrDotConditionCollection& live = m_table->GetFilter().GetAlternatives();
    // Two separate clones: the dialog edits m_new, while m_old keeps the state from before for
    // Undo.
    m_old = std::dynamic_pointer_cast<DotConditionCollection>(live.Clone());
    m_new = std::dynamic_pointer_cast<DotConditionCollection>(live.Clone());
    if (!m_old || !m_new) return false;
    dialog->Setup(m_new);
    return dialog->Execute() == 1;
}

// The one place that writes the live filter, shared by DoAction, Undo and Redo. The items are set
// first, then the table is told that its filter changed.
void ChangeAnalysisAlternativesCommand::Apply(const DotConditionCollection& from)
{
    m_table->GetFilter().GetAlternatives().SetItems(from.GetItems());
    m_table->Update(AnalysisTableDocData::UPDATE_FILTER);
}

bool ChangeAnalysisAlternativesCommand::DoAction()
{
    if (!RunDialog()) return false;
    Apply(*m_new);
    return true;
}

// Puts back the alternatives cloned before the dialog ran; no dialog is shown.
bool ChangeAnalysisAlternativesCommand::Undo()
{
    if (!m_table || !m_old) return false;
    Apply(*m_old);
    return true;
}

// Applies the edited clone again without asking, so the result is that of the first run.
bool ChangeAnalysisAlternativesCommand::Redo()
{
    if (!m_table || !m_new) return false;
    Apply(*m_new);
    return true;
}
