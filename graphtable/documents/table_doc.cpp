/*
 * Ties a result table to its document type and to each data set. TableDoc covers what belongs to
 * the document: export, menus, configuration, panels and page collection. TableDocData is the
 * table of one XData, found again through the document's XId. Print settings and export parameters
 * exist twice, once per document and once per table, and the document's print settings are kept
 * under the "Doc" prefix. Changes to rows go through the report interface first, then the sort,
 * then the window.
 */
#include "graphtable/documents/table_doc.h"

#include "base/param/parameter_set.h"
#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/excel_export.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_doc_window.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/menu.h"

#include <memory>

// ---- TableDoc ----

TableDoc::TableDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                   unsigned short versionWord)
    : XDocument(library, moduleFile, name, versionWord)
{
}

TableDoc::~TableDoc() = default;

// Null when the data holds no entry under this id or one of another type, so callers test the
// result. The table comes back writable even from const data.
TableDocData* TableDoc::GetTableData(const XData& data) const
{
    return dynamic_cast<TableDocData*>(data.GetDocData(XId()));
}

void TableDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    if (kind != PATH_EXPORT) return;
    dialog.AddFilter(SV::String(FILTER_TEXT), SV::String("*.txt"), SV::String("TEXT"));
    dialog.AddFilter(SV::String(FILTER_EXCEL), SV::String("*.xls"), SV::String());
    // A remembered export path brings its own filter back. Without one the dialog starts on the
    // text filter, so that pattern and filter agree.
    const SV::String path = GetCurrentPath(PATH_EXPORT);
    if (!path.IsEmpty()) {
        dialog.SetPath(path);
        dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
    } else {
        dialog.SetPath(SV::String("*.txt"));
        dialog.SetCurFilter(SV::String(FILTER_TEXT));
    }
}

// False means no table, an unknown filter (which is also reported to the user) or a command that
// failed.
bool TableDoc::ExportDoc(const XData& constData, const SV::String& file, const SV::String& filter)
{
    TableDocData* table = GetTableData(constData);
    if (!table) return false;
    // The export commands run on the evaluation without changing it.
    XData& data = const_cast<XData&>(constData);
    XApp* app = XApp::Get();
    XDocWin* active = app ? app->GetActiveDocWin() : nullptr;
    // The filter picks the command and also whose parameters it uses: text and Excel take the
    // document's m_exportParameter, FILTER_DATA takes the table's own. AddFilter does not offer
    // FILTER_DATA, so it has to come from another caller.
    std::unique_ptr<XCommand> command;
    if (filter.IEquals(SV::String(FILTER_TEXT)))
        command = std::make_unique<PromptConfigExportTableCommand>(
            data, this, active, table, &m_exportParameter, file, GetName());
    else if (filter.IEquals(SV::String(FILTER_DATA)))
        command = std::make_unique<AutoExportTableCommand>(
            data, this, table, &table->GetTableExportParameter(), file, GetName());
    else if (filter.IEquals(SV::String(FILTER_EXCEL)))
        command = std::make_unique<ExcelExportTableCommand>(data, active, table, m_exportParameter,
                                                            file, GetName());
    else {
        OpenSaveXDataInterface::ShowUnknownExportFormat(GetName(), filter);
        return false;
    }
    return command->Do();
}

void TableDoc::ChangeMouse(unsigned short, XDocWin*) {}

bool TableDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    // The handler is a member of TableData, so the link needs the table as that base. Without data
    // or a table the menu keeps its current handler, and the result is true all the same.
    if (id == MENU_TABLE && menu)
        if (XData* data = GetXData())
            if (TableDocData* table = GetTableData(*data))
                menu->ChangeSelectHdl(
                    LINK(static_cast<TableData*>(table), TableData, BackTableSelectHdl));
    return true;
}

// Configuration -1 also reloads the document-wide settings; other values touch just the table.
// CONFIG_PRINT passes 5 (4 + 1), which sets up the columns again before the settings are read,
// while 4 keeps the columns as they are.
void TableDoc::LoadConfig(XData& data, short configuration)
{
    ParameterReadConfig reader(this, SV::String());
    if (configuration == -1) {
        m_printInfo.ReadConfig(this, SV::String("Doc"));
        m_exportParameter.Accept(reader);
    }
    if (TableDocData* table = GetTableData(data))
        table->initData(this, configuration == CONFIG_PRINT ? 5 : 4);
}

// Configuration -1 writes the document settings, the table's print settings and its column layout.
// CONFIG_PRINT stops after the table's print settings, and any other value writes the column
// layout alone.
void TableDoc::SaveConfig(const XData& data, short configuration)
{
    ParameterWriteConfig writer(this, SV::String());
    if (configuration == -1) {
        m_printInfo.WriteConfig(this, SV::String("Doc"));
        m_exportParameter.Accept(writer);
    }
    TableDocData* table = GetTableData(data);
    if (!table) return;
    if (configuration == CONFIG_PRINT) {
        table->GetPrintInfo().WriteConfig(this, SV::String());
        return;
    }
    if (configuration == -1) table->GetPrintInfo().WriteConfig(this, SV::String());
    table->WriteConfig(this);
}

DlgPanelWindow* TableDoc::CreatePanelWindow(SV::Window* parent, short configuration,
                                            unsigned short panel)
{
    if (configuration != -1) return nullptr;
    if (panel == TableAutoExportSetup::RID_PANEL)
        return TableAutoExportSetup::Create(parent, XId());
    if (panel == TableAutoExportView::RID_PANEL) return TableAutoExportView::Create(parent, XId());
    return nullptr;
}

void TableDoc::CreateXDocument()
{
    m_printInfo.ReadConfig(this, SV::String("Doc"));
    // The collection still has its first name, "TableExport", which the
    // reader puts in front of every member's key.
    ParameterReadConfig reader(this, SV::String());
    m_exportParameter.Accept(reader);
    m_exportParameter.SetId(XId());
    m_exportParameter.SetName(GetName() + " Export");
    // Registered under XId(), the id by which DestroyXDocument removes it again.
    DefaultParameter::SetParameterInSet(DefaultParameter::AutoExportName(),
                                        TableConfiguredExportParameter(GetName(), XId(), 7));
}

void TableDoc::DestroyXDocument()
{
    DefaultParameter::RemoveParameter(XId());
}

void TableDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    // Cleared first, so that activating no window, or one of another type, leaves no pointer to
    // the previous table window.
    m_activeTableWindow = nullptr;
    if (window && data)
        if (auto* table = dynamic_cast<TableDocWindow*>(window))
            m_activeTableWindow = table->GetTableWindow();
    XDocument::ActivateXDoc(window, data);
}

bool TableDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    TableDocData* table = GetTableData(data);
    // A missing or empty table adds no pages but still returns true, as does a document with
    // printing switched off below.
    if (!table || !table->HasData()) return true;
    TablePrintInfo info;
    // Print and preview use the document's settings, the other kinds the table's own. Either way
    // info is a copy, so the changes below do not reach the stored settings.
    if (kind == COLLECT_PRINT || kind == COLLECT_PREVIEW) {
        info = m_printInfo;
        if (!info.GetPrint()) return true;
    } else {
        info = table->GetPrintInfo();
        SV::Font font = info.GetFont();
        // Orientations below 10 become 0: 9 is reset, 10 stays.
        if (font.GetLineOrientation() < 10) font.ChangeLineOrientation(0);
        info.SetFont(font);
    }
    info.SetAllowOversize(false);
    info.SetTitle(GetName());
    return table->CollectTablePages(list, info);
}

int32_t TableDoc::Command(int cmd)
{
    // The base class goes first, and any nonzero result ends the handling here.
    if (const int32_t handled = XDocument::Command(cmd)) return handled;
    if (cmd != CMD_COPY_CONTENT) return 0;
    XApp* app = XApp::Get();
    XDocWin* window = app ? app->GetActiveDocWin() : nullptr;
    // Returns 1 even with nothing to copy, so the copy command counts as handled.
    if (!window || !window->GetXData()) return 1;
    std::unique_ptr<CopyTableContentCommand> command(
        CopyTableContentCommand::Create(*window->GetXData(), this));
    if (command) command->Do();
    return 1;
}

XDocWin* TableDoc::NewDocWin(XData* data)
{
    XDocWin* window = XDocument::NewDocWin(data);
    // The saved window state lies in the same data under the document's id plus 700, so id 20
    // looks up 720. A state that was never saved leaves the new window with its defaults.
    if (window && data)
        if (auto* state = dynamic_cast<TableDocWinData*>(data->GetDocData(short(XId() + 700))))
            if (state->IsSaved()) window->SetFromDocWinData(state);
    return window;
}

// ---- TableDocData ----

TableDocData::TableDocData(TableDoc* document, short xid, XData* data)
    : TableData(), XDocData(document, xid, data), m_document(document),
      m_exportParameter(document ? document->GetName() : SV::String(),
                        document ? document->XId() : xid, 7)
{
}

TableDocData::~TableDocData() = default;

void TableDocData::RegistrateReportLink(XLoadList* list, short access, void* user)
{
    // Target of the link that Registrate files under TAG_REPORT.
    RegistrateReport(list, access, user);
}

void TableDocData::Registrate(XLoadList* list, short access, void*)
{
    list->Registrate(TAG_REPORT,
                     XLoadList::RegisterLink(this, &TableDocData::RegistrateReportLink));
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&m_printInfo));
    m_exportParameter.Registrate(TAG_EXPORT, list, access);
}

void TableDocData::ImportData(const XData& other)
{
    auto* source = dynamic_cast<TableDocData*>(other.GetDocData(XId()));
    // Without a table of the same id in the other data, everything here stays unchanged.
    if (!source) return;
    // Called by its qualified name because the ImportData of this class takes an XData. The window
    // pointer and drag state are not copied by the lines here.
    XReport::ImportData(*source);
    m_printInfo = source->m_printInfo;
    m_exportParameter = source->m_exportParameter;
}

void TableDocData::GetParameter(ParameterSet& set) const
{
    if (!set.IsSetCategory(SV::String(DefaultParameter::AutoExportName()))) return;
    // The header names and units of the current columns go into a copy, so the stored parameter is
    // not altered by a query.
    TableConfiguredExportParameter copy = m_exportParameter;
    SetColumnHeaderNamesUndUnit(copy.GetColumnList(), GetColumns());
    set.SetParameter(copy);
}

void TableDocData::SetParameter(const ParameterSet& set)
{
    if (!set.IsSetCategory(SV::String(DefaultParameter::AutoExportName()))) return;
    // Looked up by the parameter's own name; a set without data for it changes nothing.
    const ParameterCollection member = set.GetParameter(m_exportParameter.GetName());
    if (!member.HasData()) return;
    TableConfiguredExportParameter taken(member);
    // A stored set may hold the members alone: the columns stay this
    // table's.
    if (taken.GetColumnList().GetCount() == 0)
        taken.GetColumnList().Copy(m_exportParameter.GetColumnList(), true);
    m_exportParameter = taken;
    // Set after the assignment, so that the assignment cannot replace it.
    m_exportParameter.SetUniqueDescriptor(set.GetUniqueDescriptor());
}

XCommand* TableDocData::CreateTableCommand(unsigned short id)
{
    XData* data = GetXData();
    // No data means no command. Otherwise the command acts on the active column and belongs to the
    // caller.
    if (!data) return nullptr;
    return CreateReportTableCommand(id, *data, m_document ? m_document->GetName() : SV::String(),
                                    this, this, GetColumns().GetActive());
}

void TableDocData::Invalidate(bool update)
{
    // Rows are set up before Resort, so the sort order applies to the new ones. Without an
    // interface the existing rows are still sorted, and without a window nothing is repainted.
    if (ReportInterface* iface = GetReportInterface()) iface->InitRows(GetRowList());
    Resort();
    if (TableDrawWindow* window = GetTableWindow()) {
        window->Invalidate();
        if (update) window->Update();
    }
}

// The flags are bits: 1 sets up columns, 2 rows, 4 reads the column settings, and 1 or 4 reads the
// print settings. So 5 does everything but the rows, and 2 touches nothing else. Bits 1 and 2 need
// a report interface for their setup.
void TableDocData::initData(TableDoc* document, int flags)
{
    ReportInterface* iface = GetReportInterface();
    if ((flags & 1) && iface) {
        iface->InitColumns(GetColumns());
        // The export parameter has its own column list, which must be set up along with the
        // report's or the two would differ.
        iface->InitColumns(m_exportParameter.GetColumnList());
    }
    if ((flags & 2) && iface) {
        iface->InitRows(GetRowList());
        Resort();
    }
    if (flags & 5) m_printInfo.ReadConfig(document, SV::String());
    // Comes last because the settings are stored per column alias and need the columns in place.
    if (flags & 4) ReadConfig(document);
}
