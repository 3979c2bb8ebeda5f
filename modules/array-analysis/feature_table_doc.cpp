/*
 * Runs the probe table: its document, its data per evaluation, its window and its text export. The
 * document chooses one of three data classes, which differ in the report interface they install to
 * fill rows and columns. Messages from other extensions are translated into change bits and handed
 * to UpdateChanges, which rebuilds, repaints or scrolls and then announces the result. Selecting
 * from the edit menu takes the same path, after the probes themselves have been changed. InitData
 * has to fetch the array data before the current spot can be followed.
 */
#include "modules/array-analysis/feature_table_doc.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/table_print_panels.h"
#include "gui/x_key.h"
#include "modules/array-analysis/feature_table_columns.h"
#include "modules/array-analysis/feature_table_report.h"
#include "platform/sv/application.h"
#include "platform/sv/menu.h"

#include <memory>
#include <new>

namespace {

// Extension ids this document addresses.
constexpr short kArrayXId = 70;
// A document under this id being present is what selects the compare variant.
constexpr short kCompareXId = 71;
constexpr short kImageXId = 10;
constexpr unsigned short kSlideStudy = 4200;
constexpr short kWindowXId = FeatureTableDoc::XID + TableDocWinData::XID_OFFSET;

// Commands to the array data and messages of this table.
constexpr int kCmdSelectionChanged = 1001;
constexpr int kCmdCalculateAll = 1006;
// The same two numbers serve for messages received from other extensions and for those this table
// sends out.
constexpr int kMsgSelection = 1;
constexpr int kMsgChanged = 8;

// Edit menu ids.
constexpr unsigned short kMenuCut = 1203;
constexpr unsigned short kMenuCopy = 1204;
constexpr unsigned short kMenuPaste = 1205;
constexpr unsigned short kMenuDelete = 1206;
constexpr unsigned short kMenuSelectAll = 1207;
constexpr unsigned short kMenuUnselect = 1208;
constexpr unsigned short kMenuCopyContent = 1209;

// With this access value InitData only fetches the array data and leaves the table unbuilt.
constexpr int kInitWithoutTable = 6;

// Sends to all extensions under this document's id; without an application it does nothing.
void Broadcast(XData* data, int message)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(FeatureTableDoc::XID, message, 0, data);
}

} // namespace

// ---- document

FeatureTableDoc::FeatureTableDoc(const DynamicLibrary& library, const char* moduleFile,
                                 const char* name)
    : TableDoc(library, moduleFile, name, RESOURCE_INDEX)
{
    SetFlags(FLAG_EXPORTS_RESULTS, true);
    // The two ids registered here are the ones NewDocData makes data for: the table itself and its
    // window data.
    AddUniqueXID(XID);
    AddUniqueXID(kWindowXId);
}

FeatureTableDoc::~FeatureTableDoc() = default;

XAppExtension* CreateFeatureTableDoc(const DynamicLibrary& library, const char* moduleFile,
                                     const char* name)
{
    // If the memory for the document cannot be had, the result is null instead of an exception.
    return new (std::nothrow) FeatureTableDoc(library, moduleFile, name);
}

// The order decides: a compare document wins even when the study is a slide study, and everything
// else, including no application, is the filter table.
FeatureTableDoc::Variant FeatureTableDoc::CurrentVariant()
{
    XApp* app = XApp::Get();
    if (app && app->XDocAtXId(kCompareXId)) return Variant::COMPARE;
    if (app && app->GetUniqueStudyId() == kSlideStudy) return Variant::SLIDE;
    return Variant::FILTER;
}

// Null for a null evaluation, for one without table data and for data of another class, so callers
// need a single test.
FeatureTableDocData* FeatureTableDoc::GetFeatureData(const XData* data)
{
    return data ? dynamic_cast<FeatureTableDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* FeatureTableDoc::NewDocData(short xid, XData* data)
{
    if (xid == kWindowXId) return new TableDocWinData(this, xid, data);
    if (xid != XID) return nullptr;
    // The variant is read once, when the data is made; a later change of study or documents does
    // not alter the class of existing data.
    switch (CurrentVariant()) {
    case Variant::COMPARE:
        return new CompareFeatureTableDocData(this, xid, data);
    case Variant::SLIDE:
        return new SlideFeatureTableDocData(this, xid, data);
    default:
        return new ArrayFeatureTableDocData(this, xid, data);
    }
}

int FeatureTableDoc::CreateMissingDocData(XData& data)
{
    // Existing table data is left alone, so InitTable runs only on data that was just made and
    // cannot reset a table in use.
    if (data.HasDocData(XID)) return 0;
    const int result = TableDoc::CreateMissingDocData(data);
    if (FeatureTableDocData* table = GetFeatureData(&data)) table->InitTable(this, 5);
    return result;
}

void FeatureTableDoc::InitData(XData& data, INITDATA_ACCESS)
{
    // The first evaluation to arrive becomes the active one if there is none yet.
    if (!GetXData()) ActivateData(&data);
    FeatureTableDocData* table = GetFeatureData(&data);
    if (FeatureTableReportInterface* report = table ? table->GetFeatureReport() : nullptr)
        report->UpdateColumnUnits(table->GetColumns());
}

bool FeatureTableDoc::ImportDoc(XData&, const SV::String&, const SV::String&)
{
    return false;
}

bool FeatureTableDoc::ExportDoc(const XData& constData, const SV::String& file,
                                const SV::String& filter)
{
    // The export runs on the evaluation without changing its results.
    XData& data = const_cast<XData&>(constData);
    // The text export goes through this module's own command, which asks for settings and then has
    // the spots calculated. The filter name is compared without regard to case.
    if (filter.IEquals(SV::String(FILTER_TEXT))) {
        FeatureTableDocData* table = GetFeatureData(&data);
        if (!table) return false;
        XApp* app = XApp::Get();
        ExportFeatureTableCommand command(data, this, app ? app->GetActiveDocWin() : nullptr, table,
                                          &GetExportParameter(), file, GetName());
        return command.Do();
    }
    // For Excel the base class writes the file, so the calculation has to be requested here
    // beforehand.
    if (filter.IEquals(SV::String(FILTER_EXCEL))) data.CmdToXId(kArrayXId, kCmdCalculateAll, 0);
    return TableDoc::ExportDoc(data, file, filter);
}

bool FeatureTableDoc::InitBackMenu(unsigned short, SV::Menu* menu)
{
    FeatureTableDocData* table = GetFeatureData(GetXData());
    // The menu is offered just for a link column; with no current column the cast gives null and
    // the answer is false.
    if (!table || !menu || !dynamic_cast<URLColumn*>(table->GetCurrentColumn())) return false;
    menu->ChangeSelectHdl(LINK(this, FeatureTableDoc, BackMenuSelectHdl));
    return true;
}

void FeatureTableDoc::LoadConfig(XData& data, short xid)
{
    TableDoc::LoadConfig(data, xid);
    FeatureTableDocData* table = GetFeatureData(&data);
    if (!table) return;
    // With xid -1 the table's own configuration is not read, but the repaint below still takes
    // place.
    if (xid != -1) table->ReadConfig(this);
    table->UpdateChanges(FeatureTableDocData::CHG_REPAINT);
}

void FeatureTableDoc::SaveConfig(const XData& data, short xid)
{
    // The table document writes the table's own settings too, except for
    // the print settings (150).
    TableDoc::SaveConfig(data, xid);
}

DlgPanelWindow* FeatureTableDoc::CreatePanelWindow(SV::Window* parent, short kind,
                                                   unsigned short panel)
{
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_SETUP)
        return new TablePrintSetup2(XID, parent, MakeResId(PANEL_PRINT_SETUP));
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_REDUCED)
        return new TableReducedPrintSetup2(XID, parent, MakeResId(PANEL_PRINT_REDUCED));
    return TableDoc::CreatePanelWindow(parent, kind, panel);
}

void FeatureTableDoc::CreateXDocument()
{
    // The base class sets up the document first; the export defaults are filled in after that.
    TableDoc::CreateXDocument();
    // The automatic export lists the default columns of the compare or the
    // filter table.
    DefaultParameter::InitParameter(SV::String(DefaultParameter::AutoExportName()), XID,
                                    [](Parameter& parameter) {
                                        TableConfiguredExportParameter exportParameter(parameter);
                                        // Returning 0 leaves the parameter untouched; 1 goes with
                                        // a changed one.
                                        if (!exportParameter.HasData()) return 0;
                                        ReportColumns& columns = exportParameter.GetColumnList();
                                        // Emptied first because the Add functions append;
                                        // otherwise the defaults would follow the columns already
                                        // there.
                                        columns.Resize(0);
                                        if (CurrentVariant() == Variant::COMPARE)
                                            FeatureTableColumns::AddCompareColumns(columns);
                                        else
                                            FeatureTableColumns::AddFilterColumns(columns);
                                        // The columns were changed in a separate object, so they
                                        // have to be assigned back.
                                        parameter = exportParameter;
                                        return 1;
                                    });
}

XDocWin* FeatureTableDoc::NewWindow(XData& data)
{
    auto* window = new FeatureTableDocWindow(this, data);
    window->Init(&data);
    return window;
}

// Returns 1 for a message this table knows and 0 for others. The answer does not depend on the
// table existing: a known message for an evaluation without table data is still answered with 1,
// and the update helper drops it.
XParam FeatureTableDoc::ReceiveMessage(short sender, int message, XParam flags, XData* data)
{
    if (!data) return 0;
    FeatureTableDocData* table = GetFeatureData(data);
    auto update = [&](uint32_t bits) {
        if (table) table->UpdateChanges(bits);
    };
    switch (sender) {
    case kImageXId:
        if (message != 2) return 0;
        // The image's change can alter the units in the column heads, so these are renewed without
        // rebuilding rows.
        if (FeatureTableReportInterface* report = table ? table->GetFeatureReport() : nullptr)
            report->UpdateColumnUnits(table->GetColumns());
        return 1;
    case kArrayXId:
        if (message == kMsgSelection) {
            if (flags & 0x3) update(FeatureTableDocData::CHG_CURRENT);
            return 1;
        }
        if (message == kMsgChanged) {
            // The first match wins. Flags 0x50 contain 0x40 from the mask 0x10060, so only the
            // rows are rebuilt, although 0x10 is set too; 0x10 alone rebuilds rows and columns. A
            // row rebuild brings its own repaint.
            if (flags & 0x10060)
                update(FeatureTableDocData::CHG_ROWS);
            else if (flags & 0x10)
                update(FeatureTableDocData::CHG_ROWS | FeatureTableDocData::CHG_REPAINT |
                       FeatureTableDocData::CHG_COLUMNS);
            else if (flags & 0x20000)
                update(FeatureTableDocData::CHG_COLUMNS);
            else if (flags & 0x40000)
                update(FeatureTableDocData::CHG_REPAINT);
            return 1;
        }
        return 0;
    case kCompareXId:
        if (message == kMsgChanged) {
            // Bit 0x1 calls for new rows and columns; any other change of the comparison just
            // repaints.
            update((flags & 0x1) ? FeatureTableDocData::CHG_ROWS | FeatureTableDocData::CHG_COLUMNS
                                 : FeatureTableDocData::CHG_REPAINT);
            return 1;
        }
        if (message >= 1001 && message <= 1004) {
            update(FeatureTableDocData::CHG_ROWS | FeatureTableDocData::CHG_COLUMNS);
            return 1;
        }
        return 0;
    // A selection made in one of these extensions only moves the table to the current spot.
    case 72:
    case 73:
    case 74:
    case 76:
    case 77:
    case 79:
        if (message != kMsgSelection) return 0;
        update(FeatureTableDocData::CHG_CURRENT);
        return 1;
    default:
        return 0;
    }
}

// ---- data part

FeatureTableDocData::FeatureTableDocData(TableDoc* document, short xid, XData* data)
    : TableDocData(document, xid, data), m_own(std::make_unique<GridArray>())
{
}

FeatureTableDocData::~FeatureTableDocData() = default;

const GridArray& FeatureTableDocData::GetOwnArray() const
{
    return *m_own;
}

FeatureTableReportInterface* FeatureTableDocData::GetFeatureReport() const
{
    return dynamic_cast<FeatureTableReportInterface*>(GetReportInterface());
}

void FeatureTableDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // The cast is unchecked and relies on id 70 holding GridData. The pointer is stored for every
    // access value, and UpdateChanges tests it for null.
    m_array = static_cast<GridData*>(data.GetData(kArrayXId));
    if (int(access) == kInitWithoutTable) return;
    if (ReportInterface* report = GetReportInterface()) {
        // Columns, then rows, then sorting: Resort orders the rows that InitRows has just put into
        // the list.
        report->InitColumns(GetColumns());
        report->InitRows(GetRowList());
        Resort();
    }
}

void FeatureTableDocData::UpdateChanges(uint32_t bits)
{
    m_changes |= bits;
    // Bits that arrive while the changes are applied are applied with them.
    if (m_updating) return;
    m_updating = true;
    FeatureTableReportInterface* report = GetFeatureReport();
    // Rows are handled first because their rebuild sets further bits that the later steps read.
    if (m_changes & CHG_ROWS) {
        if (report) report->InitRows(GetRowList());
        Resort();
        // New rows make a pending scroll or announcement pointless: ROWS with CURRENT becomes
        // ROWS_BUILT with REPAINT, so the table is redrawn without scrolling, and ROWS_BUILT still
        // causes the announcement.
        m_changes &= ~(CHG_ROWS | CHG_CURRENT | CHG_ANNOUNCE);
        m_changes |= CHG_ROWS_BUILT | CHG_REPAINT;
        SetDirty();
    }
    if (m_changes & CHG_COLUMNS) {
        m_changes &= ~CHG_COLUMNS;
        if (report) report->InitColumns(GetColumns());
    }
    TableDrawWindow* window = GetTableWindow();
    if ((m_changes & CHG_REPAINT) && window) window->Invalidate();
    if ((m_changes & CHG_CURRENT) && window) {
        // The rows show the probes' selection: it follows their spots.
        if (m_array && m_array->GetFeatureList()) {
            const ArrayFeatureList& list = *m_array->GetFeatureList();
            // Entries of the probe list may be null and are skipped.
            for (int32_t i = 0; i < list.GetCount(); ++i)
                if (ArrayFeature* probe = list.GetFeature(i).get()) probe->UpdateSelect();
        }
        const GridDot* current = m_array ? m_array->GetFirstSelectedDot() : nullptr;
        // Row data 0 stands for no row: without a report, a selected spot or a matching probe, row
        // becomes -1 and the table stays where it is, but is still redrawn.
        const int32_t rowData =
            report && current ? report->GetFeatureRowData(current->GetFeature().get()) : 0;
        const int32_t row = rowData ? GetRowIndexAtData(rowData) : -1;
        if (row >= 0) window->ScrollTo(row, false);
        window->Invalidate();
    }
    // What has to be sent is noted before the bits are cleared. m_updating is also reset before
    // sending, so a message that leads back here starts an update of its own instead of returning
    // early.
    const bool announce = (m_changes & (CHG_ROWS_BUILT | CHG_ANNOUNCE)) != 0;
    const bool selection = (m_changes & CHG_SELECTION) != 0;
    m_changes = 0;
    m_updating = false;
    XData* data = GetXData();
    if (announce) Broadcast(data, kMsgChanged);
    if (selection) {
        // The array data is told first, then the other extensions, so that they hear of the
        // selection after the array has received the command.
        if (data) data->CmdToXId(kArrayXId, kCmdSelectionChanged, 0);
        Broadcast(data, kMsgSelection);
    }
}

void FeatureTableDocData::SelectAllProbes(bool on)
{
    FeatureTableReportInterface* report = GetFeatureReport();
    if (!report) return;
    // Goes through the table's rows, not the array's probe list, so probes without a row keep
    // their selection. A row without a probe is skipped.
    for (int32_t i = 0; i < GetRowCount(); ++i)
        if (ArrayFeature* probe = report->GetRowFeature(GetRowDataAtIndex(i))) probe->Select(on);
    // A single update after the loop, so the spots are told once and not for every row.
    UpdateChanges(CHG_SELECTION | CHG_CURRENT);
}

int32_t FeatureTableDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    const int32_t selected = GetRowSelCount();
    for (const unsigned short id : {kMenuCut, kMenuCopy, kMenuPaste, kMenuDelete})
        menu->EnableItem(id, false);
    // With 3 of 10 rows selected all three entries are enabled; with 10 of 10 Select All is off;
    // an empty table disables all three, as 0 < 0 is false.
    menu->EnableItem(kMenuCopyContent, selected > 0);
    menu->EnableItem(kMenuSelectAll, selected < GetRowCount());
    menu->EnableItem(kMenuUnselect, selected > 0);
    return 1;
}

int32_t FeatureTableDocData::EditCopyContent(XEdit*)
{
    XData* data = GetXData();
    // The command is owned here and deleted on return. It may be null, without an evaluation or
    // when Create gives none, and then nothing is copied.
    std::unique_ptr<CopyTableContentCommand> command(
        data ? CopyTableContentCommand::Create(*data, GetTableDoc()) : nullptr);
    if (command) (void)command->Do();
    return 1;
}

int32_t FeatureTableDocData::EditSelectAll(XEdit*)
{
    SelectAllProbes(true);
    return 1;
}

int32_t FeatureTableDocData::EditUnselect(XEdit*)
{
    SelectAllProbes(false);
    return 1;
}

ArrayFeatureTableDocData::ArrayFeatureTableDocData(TableDoc* document, short xid, XData* data)
    : FeatureTableDocData(document, xid, data)
{
    // The three data classes differ only in the interface set here; it is given the data object it
    // reports on.
    SetReportInterface(std::make_shared<ArrayFeatureReportInterface>(*this));
}

SlideFeatureTableDocData::SlideFeatureTableDocData(TableDoc* document, short xid, XData* data)
    : FeatureTableDocData(document, xid, data)
{
    SetReportInterface(std::make_shared<SlideFeatureReportInterface>(*this));
}

CompareFeatureTableDocData::CompareFeatureTableDocData(TableDoc* document, short xid, XData* data)
    : FeatureTableDocData(document, xid, data)
{
    SetReportInterface(std::make_shared<CompareFeatureReportInterface>(*this));
}

// ---- window

FeatureTableDocWindow::FeatureTableDocWindow(TableDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_features(FeatureTableDoc::GetFeatureData(&data))
{
    // Without table data the window keeps the edit actions of its base class.
    if (!m_features) return;
    // The first four actions stay empty, matching the cut, copy, paste and delete entries that
    // EditActivate always disables. The remaining links point at the data, not at the window.
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                           LINK(m_features, FeatureTableDocData, EditSelectAll),
                           LINK(m_features, FeatureTableDocData, EditUnselect)),
               LINK(m_features, FeatureTableDocData, EditCopyContent),
               LINK(m_features, FeatureTableDocData, EditActivate));
    // Opens at the first selected row; a negative index means no selection, and the view is not
    // moved.
    const int32_t first = m_features->GetFirstSelectedRowIndex();
    if (first >= 0)
        if (TableDrawWindow* table = GetTableWindow()) table->ScrollTo(first, false);
}

FeatureTableDocWindow::~FeatureTableDocWindow() = default;

// ---- export

ExportFeatureTableCommand::ExportFeatureTableCommand(XData& data, XDocument* document,
                                                     SV::Window* parent, TableData* table,
                                                     TableVisibleExportParameter* parameter,
                                                     const SV::String& file,
                                                     const SV::String& guiName)
    : PromptConfigExportTableCommand(data, document, parent, table, parameter, file, guiName)
{
}

// Returns a new object of the same class, so a copy keeps this DoAction.
XCommand* ExportFeatureTableCommand::clone() const
{
    return new ExportFeatureTableCommand(*this);
}

bool ExportFeatureTableCommand::DoAction()
{
    // Asked before the calculation, so a cancelled dialog costs no time and ends the command with
    // false.
    if (!PromptExportSettings()) return false;
    // Every dot calculated before its values are written.
    GetData().CmdToXId(kArrayXId, kCmdCalculateAll, 0);
    SV::Application::Wait(true);
    // Named explicitly to run the plain configured export: the settings have already been asked
    // for above.
    const bool written = ConfiguredExportTableCommand::DoAction();
    SV::Application::Wait(false);
    return written;
}
