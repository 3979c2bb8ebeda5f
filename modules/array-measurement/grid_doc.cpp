/*
 * Acts as the hub for an array result table: it creates the table data that suits the array
 * variant and routes menus, import, export, settings, overlays and window messages to it. Nearly
 * every operation first looks up the evaluation's table data and does little or nothing when there
 * is none. Imports and exports are chosen by filter name and run as command objects. Messages from
 * other windows end mostly as change masks passed to the table. Name-table settings and the
 * template path belong to the document and are carried between sessions through its configuration.
 */
#include "modules/array-measurement/grid_doc.h"

#include "array/grid/grid_data.h"
#include "array/quantify/array_channel.h"
#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/files/x_file_commands.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_draw_window.h"
#include "gui/x_file_dialog.h"
#include "gui/x_key.h"
#include "gui/x_printer.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_export_commands.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/gal_import.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/grid_overlay_setup.h"
#include "modules/array-measurement/grid_results_report.h"
#include "modules/array-measurement/name_table_import.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/international.h"
#include "platform/sv/menu.h"

#include <memory>

namespace {

constexpr uint32_t FLAG_NO_80000 = 0x80000;
constexpr uint32_t FLAG_NO_200 = 0x200;
constexpr uint32_t FLAG_IMPORT_MENU = 0x40000;
constexpr uint32_t FLAG_EXPORT_COMMAND = 0x400000;
constexpr uint32_t FLAG_TABLE_COMMAND = 0x800000;

// The compare image is left out on purpose: overlays are painted and printed only for these two
// windows, and CreatePanelWindow gives the compare image a setup panel of its own.
bool ImageWindow(short window)
{
    return window == XID_ARRAY_IMAGE || window == XID_ARRAY_MULTI_IMAGE;
}

// The item id of a framework import or export command, 0 for another one.
unsigned short CommandItemId(const XCommand* command)
{
    // The two command classes keep the id in different places, so each is tried in turn. A null
    // command fails both casts and also gives 0.
    if (const auto* import = dynamic_cast<const ImportDocDataCommand*>(command))
        return import->GetMenuId();
    if (const auto* simple = dynamic_cast<const XSimpleCommand0200Ex*>(command))
        return static_cast<unsigned short>(simple->GetParam());
    return 0;
}

} // namespace

// The name-table settings object exists from construction on, which is why loading, saving and
// importing use it without a check.
GridDoc::GridDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TableDoc(library, moduleFile, name, 0), m_nameTableInfo(std::make_unique<ImportNameTableInfo>())
{
    SetFlags(FLAG_NO_80000 | FLAG_NO_200, false);
    SetFlags(FLAG_IMPORT_MENU | FLAG_EXPORT_COMMAND | FLAG_TABLE_COMMAND, true);
}

GridDoc::~GridDoc() = default;

// The base result is dropped and the range is fixed at two ids, so this relies on TableDoc using
// no id beyond first. With first = 100, id 101 is appended here and 102 is returned as the next
// free one.
unsigned short GridDoc::InitMenuIds(unsigned short first)
{
    (void)TableDoc::InitMenuIds(first);
    m_menuIds.push_back(static_cast<unsigned short>(first + 1));
    return static_cast<unsigned short>(first + 2);
}

void GridDoc::InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position)
{
    // Other menu kinds go directly to XDocument, so a TableDoc version of this method would not
    // run for them.
    if (type != APPMENU_IMPORT) {
        XDocument::InsertMenuItems(menu, type, position);
        return;
    }
    if (!menu) return;
    // Both items are inserted at the same index, so for an index inside the menu the name table,
    // inserted second, ends up above the spotter template. The compare variant gets the name table
    // only.
    if (!IsCompareVariant())
        menu->InsertItem(GetNthMenuId(1), SV::String("~Spotter Template..."), 0, position);
    menu->InsertItem(GetNthMenuId(0), SV::String("~Name Table..."), 0, position);
}

SV::String GridDoc::GetGUINameFor(XCommand* command, bool undo)
{
    // Import commands are told apart by menu id alone: whatever is not the second id is called a
    // name table. The undo flag matters only for the commands passed on to TableDoc.
    if (const auto* import = dynamic_cast<const ImportDocDataCommand*>(command))
        return SV::String(import->GetMenuId() == GetNthMenuId(1) ? "Spotter Template"
                                                                 : "Name Table");
    return TableDoc::GetGUINameFor(command, undo);
}

XDocData* GridDoc::NewDocData(short xid, XData* data)
{
    // The document answers for two ids, its own and the one shifted by XID_OFFSET for the table
    // window's data. Any other id gives null.
    if (xid == XId() + TableDocWinData::XID_OFFSET) return new TableDocWinData(this, xid, data);
    if (xid != XId()) return nullptr;
    GridDocData* part = nullptr;
    // A new array variant needs a case here, because part starts as null and is used unchecked
    // after the switch.
    switch (GetArrayVariant()) {
    case ArrayVariant::COMPARE:
        part = new CompareResultsDocData(this, xid, data);
        break;
    case ArrayVariant::SLIDE:
        part = new SlideResultsDocData(this, xid, data);
        break;
    case ArrayVariant::FILTER:
        part = new ArrayResultsDocData(this, xid, data);
        break;
    }
    part->InitTable(this, 5);
    return part;
}

void GridDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const
{
    if (kind == PATH_IMPORT) {
        // An id of 0 means no command or one of another class. The tests below exclude it
        // explicitly, so such a call gets the name-table filter.
        const unsigned short item = CommandItemId(command);
        if (item && item == GetNthMenuId(1))
            dialog.AddFilter(SV::String(FILTER_GENEPIX), SV::String("*.gal"), SV::String("TEXT"));
        else if (item && item == GetNthMenuId(2))
            dialog.AddFilter(SV::String(FILTER_TEMPLATE), SV::String(".vtf"), SV::String("VATF"));
        else
            dialog.AddFilter(SV::String(FILTER_NAME_TABLE), SV::String("*.txt;*.csv"),
                             SV::String("TEXT"));
        return;
    }
    if (kind != PATH_EXPORT) return;
    dialog.AddFilter(SV::String(FILTER_TEXT), SV::String("*.txt"), SV::String("TEXT"));
    dialog.AddFilter(SV::String(FILTER_EXCEL), SV::String("*.xls"), SV::String());
    const SV::String path = GetCurrentPath(PATH_EXPORT);
    if (!path.IsEmpty() && command) {
        // The same folder with the evaluation file's base name.
        SV::DirEntry entry(path);
        const SV::String base = SV::DirEntry(command->GetData().GetFullName()).GetBase();
        // An evaluation without a base name leaves the last export path as it was.
        if (!base.IsEmpty()) {
            entry.ChangeBase(base);
        }
        dialog.SetPath(entry.GetFull());
        // Without a command there is no evaluation to name the file after, so the last path is
        // offered unchanged.
        dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
    } else if (!path.IsEmpty()) {
        dialog.SetPath(path);
        dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
    }
}

// The table is looked up before the filter is examined, so even the formats left to TableDoc fail
// without one. The command lives only for this call, and its result is the method's result.
bool GridDoc::ExportDoc(const XData& constData, const SV::String& file, const SV::String& filter)
{
    GridDocData* table = GetGridDocData(&constData);
    if (!table) return false;
    // The commands take a mutable evaluation although the interface passes a const one.
    XData& data = const_cast<XData&>(constData);
    XApp* app = XApp::Get();
    XDocWin* active = app ? app->GetActiveDocWin() : nullptr;
    std::unique_ptr<XCommand> command;
    if (filter.IEquals(SV::String(FILTER_TEXT)))
        command = std::make_unique<ExportArrayTableCommand>(data, this, active, table,
                                                            &GetExportParameter(), file, GetName());
    else if (filter.IEquals(SV::String(FILTER_DATA)))
        command = std::make_unique<AutoExportArrayTableCommand>(
            data, this, table, &table->GetTableExportParameter(), file, GetName());
    else if (filter.IEquals(SV::String(FILTER_EXCEL)))
        command = std::make_unique<ExcelExportArrayTableCommand>(
            data, active, table, GetExportParameter(), file, GetName());
    else
        return TableDoc::ExportDoc(constData, file, filter);
    return command->Do();
}

// True means that the import command succeeded or, for a template, that the file was read and
// handed to the editor. Unlike ExportDoc, an unknown filter is refused here and not passed to
// TableDoc.
bool GridDoc::ImportDoc(XData& data, const SV::String& file, const SV::String& filter)
{
    GridDocData* table = GetGridDocData(&data);
    if (filter.IEquals(SV::String(FILTER_TEMPLATE))) {
        // The outline is placed on the master window's image output.
        auto* master = dynamic_cast<OutputView*>(data.GetDocData(data.GetMasterId()));
        XDocWin* window = data.GetDocWindow(data.GetMasterId());
        // Everything the placement needs is checked before the wait state is set and the file is
        // read, so a refusal here has nothing to undo.
        if (!table || !master || !window || !master->GetOutput().GetOutputDevice()) return false;
        SV::Application::Wait(true);
        // The path is remembered before reading, so it is kept even if the file turns out to be
        // unreadable. DestroyXDocument writes it to the configuration.
        m_templatePath = GetCurrentPath(PATH_IMPORT);
        GridData grid;
        const XERROR error = ReadTemplateFile(grid, file);
        if (error != XERR_NONE) {
            // The wait state has to be ended on each way out after it was set; here that happens
            // before the message is shown.
            SV::Application::Wait(false);
            XErrorMessage(error, file.GetStr());
            return false;
        }
        grid.InitTemplate(TemplateNameOfFile(file));
        // The editor works on its own copy: the grid read goes with this
        // scope.
        (void)grid.EditTemplate(master->GetOutput(), table->GetOverlayHandler(), window);
        SV::Application::Wait(false);
        return true;
    }
    if (filter.IEquals(SV::String(FILTER_GENEPIX))) {
        // The list's template is placed by the user; the framework is told
        // that nothing was imported into the evaluation yet.
        if (table) ImportGenePixArrayListCommand(data, file).Do();
        return false;
    }
    if (filter.IEquals(SV::String(FILTER_NAME_TABLE))) {
        if (!table) return false;
        // The command gets a plain pointer to the document's settings, the same object that
        // LoadConfig fills and SaveConfig writes.
        return ImportNameTableCommand(data, table, file, m_nameTableInfo.get()).Do();
    }
    return false;
}

bool GridDoc::InitBackMenu(unsigned short, SV::Menu*)
{
    return false;
}

void GridDoc::LoadConfig(XData& data, short xid)
{
    TableDoc::LoadConfig(data, xid);
    // An xid of -1 reloads the document-wide name-table settings and skips the table's own; any
    // other xid does the reverse. The table is told of a change in both cases.
    if (xid == -1) m_nameTableInfo->LoadConfig(*this);
    GridDocData* table = GetGridDocData(&data);
    if (!table) return;
    if (xid != -1) table->ReadConfig(this);
    table->UpdateChanges(0xC00);
}

void GridDoc::SaveConfig(const XData& data, short xid)
{
    TableDoc::SaveConfig(data, xid);
    // For the print configuration only the TableDoc part is saved. Every other xid, -1 included,
    // also writes the table's settings.
    if (xid == CONFIG_PRINT) return;
    if (xid == -1) m_nameTableInfo->SaveConfig(*this);
    if (GridDocData* table = GetGridDocData(&data)) table->WriteConfig(this);
}

XERROR GridDoc::GetConfig(XData*, std::vector<SV::String>&, std::vector<SV::String>&, short)
{
    // Neither list is filled; callers get only the error code.
    return XERROR(3);
}

// Reports success whatever TableDoc returns.
bool GridDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    (void)TableDoc::CollectPages(list, data, kind);
    return true;
}

void GridDoc::PaintOverlays(short window, XOutput& output, XData& data)
{
    if (!ImageWindow(window)) return;
    GridDocData* table = GetGridDocData(&data);
    if (!table) return;
    const XDocWin* master = data.GetDocWindow(data.GetMasterId());
    const XEditor* editor = master ? master->GetXEditor() : nullptr;
    // The table is given the id of the editor running in the master window, with 0 standing for no
    // editor or no window. Printing passes no such id.
    table->PaintOverlays(output, editor ? editor->Id() : 0);
}

void GridDoc::PrintOverlays(short window, XPrinter& printer, XData& data)
{
    if (!ImageWindow(window)) return;
    if (GridDocData* table = GetGridDocData(&data)) table->PrintOverlays(printer);
}

DlgPanelWindow* GridDoc::CreatePanelWindow(SV::Window* parent, short window, unsigned short panel)
{
    if (ImageWindow(window) && panel == PANEL_OVERLAY)
        return new GridImageOverlaySetup(parent, MakeResId(PANEL_OVERLAY));
    if (window == XID_ARRAY_COMPARE_IMAGE && panel == PANEL_OVERLAY)
        return new ArrayImageOverlaySetup(parent, MakeResId(PANEL_OVERLAY));
    // Null is returned directly for these two panels, so TableDoc is not asked to build them.
    if (window == 50 && (panel == PANEL_PRINT_SETUP || panel == PANEL_PRINT_REDUCED))
        return nullptr;
    return TableDoc::CreatePanelWindow(parent, window, panel);
}

// Runs from a captureless callback registered in CreateXDocument, so it must stay static and
// cannot use a document's state. False leaves the parameter untouched.
bool GridDoc::InitAutoExportColumns(Parameter& parameter)
{
    TableConfiguredExportParameter table(parameter);
    if (!table.HasData()) return false;
    short index = 1;
    switch (GetArrayVariant()) {
    case ArrayVariant::COMPARE:
        GridDotReportInterface::InitCompareColumns(table.GetColumnList(), index);
        break;
    case ArrayVariant::SLIDE:
        GridDotReportInterface::InitSlideColumns(table.GetColumnList(), index);
        break;
    case ArrayVariant::FILTER:
        GridDotReportInterface::InitArrayColumns(table.GetColumnList(), index);
        break;
    }
    // The columns were filled in the local wrapper; this assignment hands them back to the caller.
    parameter = table;
    return true;
}

void GridDoc::CreateXDocument()
{
    if (XApp* app = XApp::Get()) InitArrayConfigTables(app->GetConfigPath());
    TableDoc::CreateXDocument();
    // The callback translates the bool result into the 1 or 0 that the registration expects.
    DefaultParameter::InitParameter(
        SV::String(DefaultParameter::AutoExportName()), XId(),
        [](Parameter& parameter) { return GridDoc::InitAutoExportColumns(parameter) ? 1 : 0; });
    m_nameTableInfo->LoadConfig(*this);
    m_templatePath = ReadKey(SV::String("TemplatePath"), SV::String());
}

void GridDoc::DestroyXDocument()
{
    (void)SaveArrayUrlLinks();
    // Counterpart of the ReadKey in CreateXDocument: both must use the same key, or the template
    // path is lost between sessions.
    WriteKey(SV::String("TemplatePath"), m_templatePath);
    TableDoc::DestroyXDocument();
}

XDocWin* GridDoc::NewWindow(XData& data)
{
    auto* window = new GridDocWindow(this, data);
    // Init runs after construction has finished, so virtual calls made from it reach the overrides
    // of GridDocWindow.
    window->Init(&data);
    return window;
}

// Returns 1 for a message that is known for its sender, even if there is no table to act on, and 0
// otherwise. Numbers have meaning only together with the sender: 1002 is handled differently for
// sender 0, the image windows and the compare window. The type behind param also depends on that
// pair, so a sender must pass exactly what the case casts to.
XParam GridDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    GridDocData* table = GetGridDocData(data);
    const bool image =
        from == XID_ARRAY_IMAGE || from == XID_ARRAY_MULTI_IMAGE || from == XID_ARRAY_COMPARE_IMAGE;
    if (from == 0 && msg == 1002) {
        if (data) data->InvalidateWindow(XID_ARRAY_IMAGE);
        return 1;
    }
    if (image) {
        switch (msg) {
        case 2:
            if (table) table->InitHeaderUnits();
            return 1;
        case 11:
            // Here param is the address of a rectangle that the table fills in; without a table
            // the caller's rectangle stays unchanged.
            if (table && param)
                table->GetOverlayRawBound(*reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(param));
            return 1;
        case 1002:
            if (table) {
                table->InitHeaderUnits();
                // The calculated dot values are cleared before the change is announced, so that
                // whatever reacts to it does not find the old results.
                table->GetArrayData().ClearDotValues(&GridDot::ClearCalculated, true);
                table->UpdateChanges(0x10);
            }
            return 1;
        case 1003:
            // The caller's flag is only ever set, never cleared, so it has to be initialised to 0
            // before the message is sent.
            if (table && param && table->GetArrayData().GetEntryCount(3, 0) > 0)
                *reinterpret_cast<char*>(param) = 1;
            return 1;
        default:
            return 0;
        }
    }
    if (from == XID_ARRAY_COMPARE) {
        switch (msg) {
        case 8:
            // Only the lowest bit of param counts: 3 gives the mask 0x204000, 2 gives 0x200.
            if (table) table->UpdateChanges((param & 1) ? 0x204000 : 0x200);
            return 1;
        case 1001:
        case 1003:
        case 1002:
        case 1004: {
            // The compare document hands over its master or client channel.
            auto* channel = reinterpret_cast<ArrayChannel*>(param);
            if (table) {
                // Odd message numbers carry the master channel and even ones the client. A null
                // channel is passed on as it is.
                if (msg == 1001 || msg == 1003)
                    table->SetCompareMaster(channel);
                else
                    table->SetCompareClient(channel);
            }
            if (data) data->InvalidateWindow(XId());
            return 1;
        }
        default:
            return 0;
        }
    }
    if (from == XID_ARRAY_ELEMENTAL) {
        if (msg == 1) {
            if (table) table->UpdateChanges(0x102108);
            return 1;
        }
        if (msg == 8) {
            if (table) table->UpdateChanges(0xA04000);
            return 1;
        }
        return 0;
    }
    // Senders 74 and 75 are not in this group, and message 1 from them returns 0. The mask equals
    // the one used for message 1 of the elemental window.
    if ((from == 73 || (from >= 76 && from <= 79)) && msg == 1) {
        if (table) table->UpdateChanges(0x102108);
        return 1;
    }
    return 0;
}

// ------------------------------------------------------------ window

GridDocWindow::GridDocWindow(GridDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_array(::GetGridDocData(&data))
{
    // Without table data the window keeps the edit actions set up by TableDocWindow.
    if (!m_array) return;
    // The links hold the table's address, so the table data must outlive their use by this window.
    // The first four actions are left empty; selecting, unselecting, copying and activating go to
    // the table.
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                           LINK(m_array, GridDocData, EditSelect),
                           LINK(m_array, GridDocData, EditUnselect)),
               LINK(m_array, GridDocData, EditCopyContent),
               LINK(m_array, GridDocData, EditActivate));
    // The text columns measured on the window's own font.
    if (const GridResultsReportInterface* iface = m_array->GetResultsInterface())
        iface->FitColumns();
    // The window opens at the table's existing selection instead of at the top.
    const int32_t first = m_array->GetFirstSelectedRowIndex();
    if (TableMouseWindow* table = GetTableWindow()) table->ScrollTo(first, true);
}

GridDocWindow::~GridDocWindow() = default;
