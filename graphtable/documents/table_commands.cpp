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

SV::String HeaderOf(const XColumn* column)
{
    return column ? column->GetHeader() : SV::String("column");
}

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

void ReportCommand::InvalidateTable() const
{
    if (m_table && m_table->GetTableWindow()) m_table->GetTableWindow()->Invalidate();
}

// ---- ColumnsOrderCommand ----

void ColumnsOrderCommand::Move()
{
    ReportColumns& columns = m_table->GetColumns();
    const int n = columns.GetCount();
    if (m_source < 0 || m_target < 0 || m_source >= n || m_target >= n) return;
    auto first = columns.begin();
    if (m_source < m_target)
        std::rotate(first + m_source, first + m_source + 1, first + m_target + 1);
    else
        std::rotate(first + m_target, first + m_source, first + m_source + 1);
    short index = 0;
    for (const auto& c : columns)
        if (c) c->SetIndex(index++);
    std::swap(m_source, m_target);
    InvalidateTable();
}

bool ColumnsOrderCommand::DoAction()
{
    if (!m_table || m_source == -1 || m_target == -1 || m_source == m_target) return false;
    const int n = m_table->GetColumns().GetCount();
    if (m_source >= n || m_target >= n) return false;
    Move();
    return true;
}

bool ColumnsOrderCommand::Undo()
{
    Move();
    return true;
}

bool ColumnsOrderCommand::Redo()
{
    Move();
    return true;
}

// ---- ColumnWidthCommand ----

void ColumnWidthCommand::Swap()
{
    const short old = m_column->GetFullWidth();
    m_column->SetFullWidth(m_width);
    if (m_column->GetSubCount() != 0) m_column->SetSubWidth(m_width / m_column->GetSubCount());
    m_width = old;
    InvalidateTable();
}

bool ColumnWidthCommand::DoAction()
{
    if (!m_column || m_width <= 0) return false;
    if (!m_documentName.IsEmpty())
        EnableUndo(SV::String("Change width of ") + HeaderOf(m_column) + " in " + m_documentName,
                   true, true);
    m_wasUserWidth = m_column->HasAllFlags(XColumn::COL_FIXED_WIDTH);
    m_column->AddFlags(XColumn::COL_FIXED_WIDTH);
    Swap();
    return true;
}

bool ColumnWidthCommand::Undo()
{
    if (!m_column) return false;
    Swap();
    if (!m_wasUserWidth) m_column->ClearFlags(XColumn::COL_FIXED_WIDTH);
    return true;
}

bool ColumnWidthCommand::Redo()
{
    if (!m_column) return false;
    m_column->AddFlags(XColumn::COL_FIXED_WIDTH);
    Swap();
    return true;
}

// ---- ReportHeaderHeightCommand ----

void ReportHeaderHeightCommand::Apply(short lines)
{
    m_table->SetHeaderHeight(lines);
    if (TableDrawWindow* window = m_table->GetTableWindow()) {
        window->Resize();
        m_table->RecalcColumnsWidth(window, true);
        window->Invalidate();
    }
}

bool ReportHeaderHeightCommand::DoAction()
{
    if (!m_table || m_table->GetHeaderHeight() == m_height) return false;
    m_previous = m_table->GetHeaderHeight();
    Apply(m_height);
    return true;
}

bool ReportHeaderHeightCommand::Undo()
{
    if (m_table) Apply(m_previous);
    return true;
}

bool ReportHeaderHeightCommand::Redo()
{
    if (m_table) Apply(m_height);
    return true;
}

// ---- ColumnsSelectionCommand ----

void ColumnsSelectionCommand::Swap()
{
    ReportColumns& columns = m_table->GetColumns();
    const std::vector<unsigned short> current = GetColumnSelection(columns);
    ApplyColumnSelection(m_table->GetReportInterface(), columns, m_selection);
    m_selection = current;
    InvalidateTable();
}

bool ColumnsSelectionCommand::DoAction()
{
    if (!m_table) return false;
    m_selection = GetColumnSelection(m_table->GetColumns());
    XApp* app = XApp::Get();
    std::unique_ptr<DlgSelectColumns> dialog(
        DlgSelectColumns::Create(app ? app->GetAppWindow() : nullptr, true));
    dialog->SetColumns(m_table->GetColumns(), m_selection);
    if (dialog->Execute() == 0) return false;
    const std::vector<unsigned short> chosen = dialog->GetSelection();
    if (chosen == m_selection) return false;
    m_selection = chosen;
    Swap();
    return true;
}

bool ColumnsSelectionCommand::Undo()
{
    if (m_table) Swap();
    return true;
}

bool ColumnsSelectionCommand::Redo()
{
    if (m_table) Swap();
    return true;
}

// ---- SelectReportColumnCommand ----

void SelectReportColumnCommand::Apply(bool select)
{
    m_column->SetForExport(select);
    InvalidateTable();
}

bool SelectReportColumnCommand::DoAction()
{
    if (!m_column || m_column->IsForExport() == m_select) return false;
    Apply(m_select);
    return true;
}

bool SelectReportColumnCommand::Undo()
{
    if (m_column) Apply(!m_select);
    return true;
}

bool SelectReportColumnCommand::Redo()
{
    if (m_column) Apply(m_select);
    return true;
}

// ---- ShowReportColumnCommand ----

void ShowReportColumnCommand::Apply(bool show)
{
    m_column->SetVisible(show);
    InvalidateTable();
}

bool ShowReportColumnCommand::DoAction()
{
    if (!m_column || ShownFlags(*m_column) == m_show) return false;
    Apply(m_show);
    return true;
}

bool ShowReportColumnCommand::Undo()
{
    if (m_column) Apply(!m_show);
    return true;
}

bool ShowReportColumnCommand::Redo()
{
    if (m_column) Apply(m_show);
    return true;
}

// ---- SortReportColumnCommand ----

void SortReportColumnCommand::Sort(unsigned short id, short sub, short direction)
{
    if (m_table->SortBy(id, sub, direction)) {
        if (m_column) m_column->AddFlags(XColumn::COL_USER_CHANGED);
        InvalidateTable();
    }
}

bool SortReportColumnCommand::DoAction()
{
    if (!m_table || !m_column || !m_column->IsSortable()) return false;
    m_newId = m_column->Id();
    m_newSub = m_column->GetSubId();
    if (m_table->GetSortColumnId() == m_newId && m_table->GetSortColSubId() == m_newSub &&
        m_table->GetSortDirection() == m_direction)
        return false;
    m_oldId = m_table->GetSortColumnId();
    m_oldSub = m_table->GetSortColSubId();
    m_oldDirection = m_table->GetSortDirection();
    Sort(m_newId, m_newSub, m_direction);
    return true;
}

bool SortReportColumnCommand::Undo()
{
    if (!m_table) return true;
    if (!m_table->GetColumns().ColumnById(m_oldId)) {
        // The table was not sorted before: its rows go back to the order
        // the report gives them, not merely the sort mark.
        m_table->SortBy(m_oldId, m_oldSub, m_oldDirection);
        m_table->InitReport();
        if (m_column) m_column->AddFlags(XColumn::COL_USER_CHANGED);
        InvalidateTable();
        return true;
    }
    Sort(m_oldId, m_oldSub, m_oldDirection);
    return true;
}

bool SortReportColumnCommand::Redo()
{
    if (m_table) Sort(m_newId, m_newSub, m_direction);
    return true;
}

// ---- ColumnPropertiesCommand ----

void ColumnPropertiesCommand::Swap()
{
    std::shared_ptr<XColumn> copy(m_column->Clone());
    m_column->Paste(*m_saved);
    m_saved = copy;
    if (ReportInterface* iface = m_table ? m_table->GetReportInterface() : nullptr)
        iface->NotifyColumnChanged(*m_column);
    InvalidateTable();
}

bool ColumnPropertiesCommand::DoAction()
{
    if (!m_column) return false;
    SV::Window* parent = m_table ? m_table->GetTableWindow() : nullptr;
    std::unique_ptr<DlgColumnSettings> dialog(DlgColumnSettings::Create(parent, *m_column));
    dialog->SetFromColumn(*m_column);
    if (dialog->Execute() == 0) return false;
    m_saved = std::shared_ptr<XColumn>(m_column->Clone());
    dialog->SetToColumn(*m_saved);
    Swap();
    return true;
}

bool ColumnPropertiesCommand::Undo()
{
    if (m_column && m_saved) Swap();
    return true;
}

bool ColumnPropertiesCommand::Redo()
{
    if (m_column && m_saved) Swap();
    return true;
}

// ---- CopyTableContentCommand ----

CopyTableContentCommand* CopyTableContentCommand::Create(XData& data, XDocument* document)
{
    if (!document) return nullptr;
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
    if (!m_table) return SV::String(std::string_view(text));
    const bool allRows = parameter.GetAllRows();
    const bool rowsQualify = allRows ? m_table->GetRowCount() > 0 : m_table->GetRowSelCount() > 0;
    if (rowsQualify) {
        if (parameter.GetWithTableHeader()) {
            text += parameter.GetTableHeaderText(*m_table).StdString();
            text += '\n';
        }
        for (int32_t r = 0; r < m_table->GetRowCount(); ++r) {
            if (!allRows && !m_table->IsRowSelected(r)) continue;
            const SV::String row = parameter.GetTableRowIndexText(r, *m_table);
            // The clipboard takes one text of at most 65,535 characters,
            // line ends included.
            const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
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
    if (m_clear) SV::Clipboard::Clear();
    XApp* app = XApp::Get();
    if (app) app->SetStatusText(SV::String("Copying data to clipboard"));
    SV::Window* main = SV::Application::GetAppWindow();
    SV::Pointer previous;
    if (main) previous = main->SetPointer(SV::Pointer(SV::POINTER_WAIT));

    bool marked = false;
    if (m_table)
        for (const auto& c : m_table->GetColumns())
            if (c && c->IsVisible() && c->IsForExport()) marked = true;
    const TableVisibleExportParameter parameter(false, !marked);
    bool incomplete = false;
    const SV::String text = GetReportText(parameter, incomplete);
    if (!text.IsEmpty()) SV::Clipboard::CopyString(text);
    if (incomplete) ShowXWarningMessage(XWARNING(7), GetGUIName().GetStr(), "");

    if (main) main->SetPointer(previous);
    if (app) app->SetStatusText(SV::String());
    return true;
}

// ---- The factory ----

XCommand* CreateReportTableCommand(unsigned short id, XData& data, const SV::String& doc, XDocData*,
                                   TableData* table, XColumn* column)
{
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
    command->SetDocumentName(doc);
    command->EnableUndo(name, true, true);
    return command;
}
