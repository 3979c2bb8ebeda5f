/*
 * Carries out, undoes and redoes the layout changes of a result table, and copies its text to the
 * clipboard. The layout commands share one shape: DoAction checks its target and keeps whatever
 * undo needs, and a private helper does the work that do, undo and redo have in common. Several
 * helpers exchange the stored state with the live one, so running the same helper again takes the
 * change back. The factory at the end turns a menu or drag id into a command with its undo text;
 * commands for a drag must be given their positions or width before DoAction accepts them.
 */
#include "graphtable/documents/table_commands.h"

#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/documents/column_settings_dialogs.h"
#include "graphtable/documents/dlg_select_columns.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_data.h"
#include "graphtable/documents/table_draw_window.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/pointer.h"

#include <algorithm>
#include <memory>

namespace {

// Gives the plain word column for a null column, so the factory can build its undo texts without
// one.
SV::String HeaderOf(const XColumn* column)
{
    return column ? column->GetHeader() : SV::String("column");
}

// A column counts as shown only when it is visible and not disabled. Both bits are masked and
// compared with the visible one alone, so visible together with disabled gives false.
bool ShownFlags(const XColumn& column)
{
    return (column.GetFlags() & (XColumn::COL_VISIBLE | XColumn::COL_DISABLED)) ==
           XColumn::COL_VISIBLE;
}

} // namespace

// ---- ReportCommand ----

bool ReportCommand::Undo()
{
    return true;
}

bool ReportCommand::Redo()
{
    return true;
}

// Does nothing once the table is gone or while it has no window, so the helpers can call it after
// a change without checking either.
void ReportCommand::InvalidateTable() const
{
    if (TableData* table = GetTable(); table && table->GetTableWindow())
        table->GetTableWindow()->Invalidate();
}

// ---- ColumnsOrderCommand ----

void ColumnsOrderCommand::Move()
{
    // Takes the column at m_source out and puts it in at m_target. With A B C D, source 1 and
    // target 3 give A C D B; the swap at the end leaves source 3 and target 1, and the next run
    // restores A B C D.
    ReportColumns& columns = GetTable()->GetColumns();
    const int n = columns.GetCount();
    // Undo and Redo check only the table, so the positions are tested here against the present
    // number of columns.
    if (m_source < 0 || m_target < 0 || m_source >= n || m_target >= n) return;
    auto first = columns.begin();
    // Rotating by one place keeps the other columns in order. Moving right, the element after the
    // source becomes the first of the range; moving left, the source itself does.
    if (m_source < m_target)
        std::rotate(first + m_source, first + m_source + 1, first + m_target + 1);
    else
        std::rotate(first + m_target, first + m_source, first + m_source + 1);
    // The index stored in each column must follow the new order. Empty entries take no number, so
    // the indexes have no gaps.
    short index = 0;
    for (const auto& c : columns)
        if (c) c->SetIndex(index++);
    std::swap(m_source, m_target);
    InvalidateTable();
}

bool ColumnsOrderCommand::DoAction()
{
    TableData* table = GetTable();
    // Minus one marks a position not yet set, as in a command fresh from the factory. Dropping a
    // column on its own place also ends here.
    if (!table || m_source == -1 || m_target == -1 || m_source == m_target) return false;
    const int n = table->GetColumns().GetCount();
    if (m_source >= n || m_target >= n) return false;
    Move();
    return true;
}

bool ColumnsOrderCommand::Undo()
{
    if (!GetTable()) return false;
    Move();
    return true;
}

bool ColumnsOrderCommand::Redo()
{
    if (!GetTable()) return false;
    Move();
    return true;
}

// ---- ColumnWidthCommand ----

void ColumnWidthCommand::Swap(XColumn& column)
{
    // Exchanges the column's full width with m_width: for a column 12 wide and m_width 20, the
    // column becomes 20 and m_width holds 12 for the way back.
    const short old = column.GetFullWidth();
    column.SetFullWidth(m_width);
    // The sub columns share the width by whole-number division, so 20 over 3 gives 6 each. The
    // test avoids a division by zero.
    if (column.GetSubCount() != 0) column.SetSubWidth(m_width / column.GetSubCount());
    m_width = old;
    InvalidateTable();
}

bool ColumnWidthCommand::DoAction()
{
    XColumn* column = GetColumn();
    // The factory passes width 0, which is refused here until SetWidth has supplied a positive
    // one.
    if (!column || m_width <= 0) return false;
    // The undo text is made again because SetColumn may have replaced the column since the factory
    // named the command.
    if (!m_documentName.IsEmpty())
        EnableUndo(SV::String("Change width of ") + HeaderOf(column) + " in " + m_documentName,
                   true, true);
    // Must be read before the flag is set below; Undo uses it to decide whether to clear the flag
    // again.
    m_wasUserWidth = column->HasAllFlags(XColumn::COL_FIXED_WIDTH);
    column->AddFlags(XColumn::COL_FIXED_WIDTH);
    Swap(*column);
    return true;
}

bool ColumnWidthCommand::Undo()
{
    XColumn* column = GetColumn();
    if (!column) return false;
    Swap(*column);
    if (!m_wasUserWidth) column->ClearFlags(XColumn::COL_FIXED_WIDTH);
    return true;
}

bool ColumnWidthCommand::Redo()
{
    XColumn* column = GetColumn();
    if (!column) return false;
    // Undo may have cleared the flag, so it is set again together with the width.
    column->AddFlags(XColumn::COL_FIXED_WIDTH);
    Swap(*column);
    return true;
}

// ---- ReportHeaderHeightCommand ----

void ReportHeaderHeightCommand::Apply(TableData& table, short lines)
{
    // The window is resized and the column widths are worked out again before the redraw is asked
    // for. Without a window only the number of lines is stored.
    table.SetHeaderHeight(lines);
    if (TableDrawWindow* window = table.GetTableWindow()) {
        window->Resize();
        table.RecalcColumnsWidth(window, true);
        window->Invalidate();
    }
}

bool ReportHeaderHeightCommand::DoAction()
{
    TableData* table = GetTable();
    if (!table || table->GetHeaderHeight() == m_height) return false;
    // Saved before Apply overwrites it. This command keeps both heights, so Undo and Redo each
    // apply a fixed value instead of swapping.
    m_previous = table->GetHeaderHeight();
    Apply(*table, m_height);
    return true;
}

bool ReportHeaderHeightCommand::Undo()
{
    TableData* table = GetTable();
    if (!table) return false;
    Apply(*table, m_previous);
    return true;
}

bool ReportHeaderHeightCommand::Redo()
{
    TableData* table = GetTable();
    if (!table) return false;
    Apply(*table, m_height);
    return true;
}

// ---- ColumnsSelectionCommand ----

void ColumnsSelectionCommand::Swap(TableData& table)
{
    // The current selection is read before the new one replaces it. Afterwards m_selection holds
    // the former selection, ready for the opposite step.
    ReportColumns& columns = table.GetColumns();
    const std::vector<unsigned short> current = GetColumnSelection(columns);
    ApplyColumnSelection(table.GetReportInterface(), columns, m_selection);
    m_selection = current;
    InvalidateTable();
}

bool ColumnsSelectionCommand::DoAction()
{
    TableData* table = GetTable();
    if (!table) return false;
    // Serves as the dialog's starting point and then as the measure of whether the choice differs.
    m_selection = GetColumnSelection(table->GetColumns());
    XApp* app = XApp::Get();
    std::unique_ptr<DlgSelectColumns> dialog(
        DlgSelectColumns::Create(app ? app->GetAppWindow() : nullptr, true));
    dialog->SetColumns(table->GetColumns(), m_selection);
    if (dialog->Execute() == 0) return false;
    const std::vector<unsigned short> chosen = dialog->GetSelection();
    if (chosen == m_selection) return false;
    // Swap applies what it finds in m_selection and leaves the former selection there for Undo.
    m_selection = chosen;
    Swap(*table);
    return true;
}

bool ColumnsSelectionCommand::Undo()
{
    TableData* table = GetTable();
    if (!table) return false;
    Swap(*table);
    return true;
}

bool ColumnsSelectionCommand::Redo()
{
    // Swap is its own inverse, so the same call serves both directions.
    return Undo();
}

// ---- SelectReportColumnCommand ----

bool SelectReportColumnCommand::Apply(bool select)
{
    XColumn* column = GetColumn();
    if (!column) return false;
    column->SetForExport(select);
    InvalidateTable();
    return true;
}

bool SelectReportColumnCommand::DoAction()
{
    const XColumn* column = GetColumn();
    // Refusing a mark that is already in place lets Undo simply apply the opposite value: the
    // state before must have been !m_select.
    if (!column || column->IsForExport() == m_select) return false;
    return Apply(m_select);
}

bool SelectReportColumnCommand::Undo()
{
    return Apply(!m_select);
}

bool SelectReportColumnCommand::Redo()
{
    return Apply(m_select);
}

// ---- ShowReportColumnCommand ----

bool ShowReportColumnCommand::Apply(bool show)
{
    XColumn* column = GetColumn();
    if (!column) return false;
    column->SetVisible(show);
    InvalidateTable();
    return true;
}

bool ShowReportColumnCommand::DoAction()
{
    const XColumn* column = GetColumn();
    // Visible and disabled are judged together, so hiding a disabled column is refused as no
    // change.
    if (!column || ShownFlags(*column) == m_show) return false;
    return Apply(m_show);
}

bool ShowReportColumnCommand::Undo()
{
    return Apply(!m_show);
}

bool ShowReportColumnCommand::Redo()
{
    return Apply(m_show);
}

// ---- SortReportColumnCommand ----

void SortReportColumnCommand::Sort(TableData& table, unsigned short id, short sub, short direction)
{
    // Only a sort that the table reports as done marks the column and redraws. The column is
    // optional, since the sort itself goes by id and still works after the column has gone.
    if (table.SortBy(id, sub, direction)) {
        if (XColumn* column = GetColumn()) column->AddFlags(XColumn::COL_USER_CHANGED);
        InvalidateTable();
    }
}

bool SortReportColumnCommand::DoAction()
{
    TableData* table = GetTable();
    const XColumn* column = GetColumn();
    if (!table || !column || !column->IsSortable()) return false;
    // The ids are kept so that Redo can sort again without the column. The sub id is the one
    // RightDown stored in the column when the header was clicked.
    m_newId = column->Id();
    m_newSub = column->GetSubId();
    if (table->GetSortColumnId() == m_newId && table->GetSortColSubId() == m_newSub &&
        table->GetSortDirection() == m_direction)
        return false;
    // The old sort must be read before Sort replaces it.
    m_oldId = table->GetSortColumnId();
    m_oldSub = table->GetSortColSubId();
    m_oldDirection = table->GetSortDirection();
    Sort(*table, m_newId, m_newSub, m_direction);
    return true;
}

bool SortReportColumnCommand::Undo()
{
    TableData* table = GetTable();
    if (!table) return false;
    // An old id that names no column counts as unsorted; this also covers a former sort column
    // that has been removed since.
    if (!table->GetColumns().ColumnById(m_oldId)) {
        // The table was not sorted before: its rows go back to the order
        // the report gives them, not merely the sort mark.
        table->SortBy(m_oldId, m_oldSub, m_oldDirection);
        table->InitReport();
        if (XColumn* column = GetColumn()) column->AddFlags(XColumn::COL_USER_CHANGED);
        InvalidateTable();
        return true;
    }
    Sort(*table, m_oldId, m_oldSub, m_oldDirection);
    return true;
}

bool SortReportColumnCommand::Redo()
{
    TableData* table = GetTable();
    if (!table) return false;
    Sort(*table, m_newId, m_newSub, m_direction);
    return true;
}

// ---- ColumnPropertiesCommand ----

void ColumnPropertiesCommand::Swap(XColumn& column)
{
    // Exchanges the column's settings with the stored ones. The copy must be taken before Paste
    // overwrites the column. The pointer is replaced, not the object behind it, so a clone of this
    // command sharing that object is not disturbed.
    std::shared_ptr<XColumn> copy(column.Clone());
    column.Paste(*m_saved);
    m_saved = copy;
    TableData* table = GetTable();
    if (ReportInterface* iface = table ? table->GetReportInterface() : nullptr)
        iface->NotifyColumnChanged(column);
    InvalidateTable();
}

bool ColumnPropertiesCommand::DoAction()
{
    XColumn* column = GetColumn();
    if (!column) return false;
    TableData* table = GetTable();
    SV::Window* parent = table ? table->GetTableWindow() : nullptr;
    std::unique_ptr<DlgColumnSettings> dialog(DlgColumnSettings::Create(parent, *column));
    dialog->SetFromColumn(*column);
    if (dialog->Execute() == 0) return false;
    // The dialog's values go into a clone, so the live column stays untouched until Swap pastes
    // them in. After that m_saved holds the earlier settings.
    m_saved = std::shared_ptr<XColumn>(column->Clone());
    dialog->SetToColumn(*m_saved);
    Swap(*column);
    return true;
}

bool ColumnPropertiesCommand::Undo()
{
    XColumn* column = GetColumn();
    if (!column) return false;
    if (m_saved) Swap(*column);
    return true;
}

bool ColumnPropertiesCommand::Redo()
{
    return Undo();
}

// ---- CopyTableContentCommand ----

CopyTableContentCommand* CopyTableContentCommand::Create(XData& data, XDocument* document)
{
    if (!document) return nullptr;
    // The cast gives null both for a null part and for a part that is no table, so one test covers
    // both.
    auto* table = dynamic_cast<TableData*>(data.GetDocData(document->XId()));
    if (!table) return nullptr;
    return new CopyTableContentCommand(data, document, table, document->GetName(), true);
}

CopyTableContentCommand::CopyTableContentCommand(XData& data, XAppExtension* document,
                                                 TableData* table, const SV::String& guiName,
                                                 bool clear)
    : XCommand(data), m_table(table), m_document(document), m_clear(clear)
{
    EnableUndo(guiName, false, false);
}

// Builds the text with plain line feeds and converts them all at the end. Once the table is gone,
// only the properties are returned.
SV::String CopyTableContentCommand::GetReportText(const TableVisibleExportParameter& parameter,
                                                  bool& incomplete) const
{
    incomplete = false;
    std::string text;
    const AsciiExportParameter ascii = parameter.GetAsciiExportParameter();
    if (parameter.GetWithProperties() && m_document) {
        if (const XDocData* part = GetData().GetDocData(m_document->XId())) {
            PropertyList list;
            part->AddProperties(list, XData::PROP_CALIBRATION);
            for (const Property& p : list) {
                std::vector<ReportExportParameter::Cell> cells{{p.GetName(), false},
                                                               {p.GetValue(), true}};
                text += parameter.JoinCells(cells).StdString();
                text += '\n';
            }
            if (list.GetCount() > 0) text += '\n';
        }
    }
    const TableData* table = m_table.Get();
    if (!table) return SV::String(std::string_view(text));
    const bool allRows = parameter.GetAllRows();
    // Without a qualifying row the header is left out too, so an empty selection yields no lone
    // header line.
    const bool rowsQualify = allRows ? table->GetRowCount() > 0 : table->GetRowSelCount() > 0;
    if (rowsQualify) {
        if (parameter.GetWithTableHeader()) {
            text += parameter.GetTableHeaderText(*table).StdString();
            text += '\n';
        }
        for (int32_t r = 0; r < table->GetRowCount(); ++r) {
            if (!allRows && !table->IsRowSelected(r)) continue;
            const SV::String row = parameter.GetTableRowIndexText(r, *table);
            // The clipboard takes one text of at most 65,535 characters,
            // line ends included.
            const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
            // Each line feed grows to two characters at the end, so lines counts those present
            // plus the one this row adds. With 65,500 characters, 99 line feeds and a row of 20,
            // the sum is 65,500 + 20 + 1 + 100 = 65,621, and the row is left out whole.
            if (text.size() + row.Len() + 1 + lines > SV::STRING_MAXLEN) {
                incomplete = true;
                break;
            }
            text += row.StdString();
            text += '\n';
        }
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    SV::String result{std::string_view(text)};
    result.ConvertLineEnd(SV::LINEEND_CRLF);
    return result;
}

bool CopyTableContentCommand::DoAction()
{
    // Clearing comes before the text is built, so an empty text leaves the clipboard empty instead
    // of keeping its earlier content.
    if (m_clear) SV::Clipboard::Clear();
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Copying data to clipboard"));
    SV::Window* main = SV::Application::GetAppWindow();
    SV::Pointer previous;
    if (main) previous = main->SetPointer(SV::Pointer(SV::POINTER_WAIT));

    // An export mark on a hidden column does not count. The second argument below is true only
    // when no visible column is marked.
    bool marked = false;
    if (const TableData* table = m_table.Get())
        for (const auto& c : table->GetColumns())
            if (c && c->IsVisible() && c->IsForExport()) marked = true;
    const TableVisibleExportParameter parameter(false, !marked);
    bool incomplete = false;
    const SV::String text = GetReportText(parameter, incomplete);
    if (!text.IsEmpty()) SV::Clipboard::CopyString(text);
    // The shortened text is already on the clipboard here; the message only reports the cut.
    if (incomplete) ShowXWarningMessage(XWARNING(7), GetGUIName().GetStr(), "");

    if (main) main->SetPointer(previous);
    if (app) app->SetStatusText(SV::String());
    return true;
}

// ---- The factory ----

XCommand* CreateReportTableCommand(unsigned short id, XData& data, const SV::String& doc, XDocData*,
                                   TableData* table, XColumn* column)
{
    // The caller owns the returned command and has to delete it.
    if (!table) return nullptr;
    const SV::String in = SV::String(" in ") + doc;
    ReportCommand* command = nullptr;
    SV::String name;
    switch (id) {
    case TableData::ID_SETTINGS:
        command = new ColumnPropertiesCommand(data, table, column);
        name = SV::String("Settings of ") +
               (column ? column->GetHeader() + in : SV::String("in ") + doc);
        break;
    case TableData::ID_SORT_UP:
    case TableData::ID_SORT_DOWN:
        command =
            new SortReportColumnCommand(data, table, column, id == TableData::ID_SORT_UP ? 1 : -1);
        name = SV::String("Sort ") + doc;
        break;
    case TableData::ID_HIDE:
        command = new ShowReportColumnCommand(data, table, column, false);
        name = SV::String("Hide ") + HeaderOf(column) + in;
        break;
    case TableData::ID_SELECT_COLUMNS:
        command = new ColumnsSelectionCommand(data, table);
        name = SV::String("Columns selection of ") + doc;
        break;
    case TableData::ID_HEADER_ONE:
    case TableData::ID_HEADER_TWO:
        command =
            new ReportHeaderHeightCommand(data, table, id == TableData::ID_HEADER_ONE ? 1 : 2);
        name = SV::String("Change header height of ") + doc;
        break;
    case TableData::ID_EXPORT_MARK:
    case TableData::ID_EXPORT_UNMARK:
        command =
            new SelectReportColumnCommand(data, table, column, id == TableData::ID_EXPORT_MARK);
        name = SV::String("Highlight ") + HeaderOf(column) + in;
        break;
    case TableData::ID_COLUMNS_ORDER:
        command = new ColumnsOrderCommand(data, table);
        name = SV::String("Columns order of ") + doc;
        break;
    case TableData::ID_COLUMN_WIDTH:
        command = new ColumnWidthCommand(data, table, column, 0);
        name = SV::String("Change width of ") + HeaderOf(column) + in;
        break;
    default:
        return nullptr;
    }
    // ColumnWidthCommand needs the document name to remake its undo text when it runs.
    command->SetDocumentName(doc);
    command->EnableUndo(name, true, true);
    return command;
}
