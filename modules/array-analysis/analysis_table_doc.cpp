/*
 * Connects the analysis table to the program: it creates the data part and the window, turns other
 * parts' messages into update bits, stores the row filter with the evaluation and the settings,
 * and exports the table. Messages and selection handlers lead to AnalysisTableDocData::Update,
 * which collects bits in one pending word, has the report interface rebuild rows or columns, and
 * broadcasts last. The selection lives in the spots; the rows carry a copy that SyncRowSelection
 * renews. The report reads the filter of the data part while it builds rows, so a changed filter
 * shows after a row rebuild.
 */
#include "modules/array-analysis/analysis_table_doc.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/documents/export_file.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/table_print_panels.h"
#include "gui/x_key.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/analysis_table_rows.h"
#include "platform/sv/application.h"
#include "platform/sv/menu.h"

#include <memory>
#include <new>

namespace {

using namespace ArrayAnalysis;

// The window's data part has an id of its own, derived from the table's, so that NewDocData can
// tell the two apart.
constexpr short kAnalysisWindowXId = AnalysisTableDoc::XID + TableDocWinData::XID_OFFSET;

constexpr int kAnalysisCmdRefresh = 1001;
constexpr int kAnalysisCmdCalculate = 1006;
constexpr int kAnalysisMsgSelection = 1;
constexpr int kAnalysisMsgImage = 2;
// Used in both directions: received from the result table and the compare document, and sent by
// Update after a rebuild of the rows.
constexpr int kAnalysisMsgChanged = 8;

constexpr unsigned short kAnalysisMenuCut = 1203;
constexpr unsigned short kAnalysisMenuCopy = 1204;
constexpr unsigned short kAnalysisMenuPaste = 1205;
constexpr unsigned short kAnalysisMenuDelete = 1206;
constexpr unsigned short kAnalysisMenuSelectAll = 1207;
constexpr unsigned short kAnalysisMenuUnselect = 1208;
constexpr unsigned short kAnalysisMenuCopyContent = 1209;

constexpr uint16_t kAnalysisExcludedOn = 0x8000;

const char kAnalysisKeyTypes[] = "ExcludeDotTypes";
const char kAnalysisKeyQuality[] = "ExcludeDotQuality";

// Broadcasts under the table's id with no flags. Without an application object nothing is sent.
void AnnounceAnalysis(XData* data, int message)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(AnalysisTableDoc::XID, message, 0, data);
}

} // namespace

// ---- document

AnalysisTableDoc::AnalysisTableDoc(const DynamicLibrary& library, const char* moduleFile,
                                   const char* name)
    : TableDoc(library, moduleFile, name, RESOURCE_INDEX)
{
    SetFlags(FLAG_EXPORTS_RESULTS, true);
    AddUniqueXID(XID);
    AddUniqueXID(kAnalysisWindowXId);
}

AnalysisTableDoc::~AnalysisTableDoc() = default;

// Null data or a part of another class gives null, so callers test one pointer. The part comes
// back non-const even from const data; SaveConfig relies on that to call WriteConfig.
AnalysisTableDocData* AnalysisTableDoc::GetAnalysisData(const XData* data)
{
    return data ? dynamic_cast<AnalysisTableDocData*>(data->GetDocData(XID)) : nullptr;
}

void AnalysisTableDoc::CreateXDocument()
{
    TableDoc::CreateXDocument();
    // The automatic export lists the default columns of the table's kind.
    DefaultParameter::InitParameter(
        SV::String(DefaultParameter::AutoExportName()), XID, [](Parameter& parameter) {
            TableConfiguredExportParameter exportParameter(parameter);
            if (!exportParameter.HasData()) return 0;
            ReportColumns& columns = exportParameter.GetColumnList();
            // Emptied first, so that the defaults of the kind replace the stored columns instead
            // of following them.
            columns.Resize(0);
            short index = 1;
            switch (GetVariant()) {
            case Variant::Compare:
                GridDotReportInterface::InitCompareColumns(columns, index);
                break;
            case Variant::Slide:
                GridDotReportInterface::InitSlideColumns(columns, index);
                break;
            default:
                GridDotReportInterface::InitArrayColumns(columns, index);
                break;
            }
            // The changes were made in the export parameter built from the given one, so they have
            // to be assigned back.
            parameter = exportParameter;
            return 1;
        });
}

// Gives a new part for the document's two ids and null for any other. The variant is read at this
// moment and picks the subclass, whose constructor installs the matching report interface, so a
// part keeps its kind for life.
XDocData* AnalysisTableDoc::NewDocData(short xid, XData* data)
{
    if (xid == kAnalysisWindowXId) return new TableDocWinData(this, xid, data);
    if (xid != XID) return nullptr;
    switch (GetVariant()) {
    case Variant::Compare:
        return new CompareAnalysisTableDocData(this, xid, data);
    case Variant::Slide:
        return new SlideAnalysisTableDocData(this, xid, data);
    default:
        return new ArrayAnalysisTableDocData(this, xid, data);
    }
}

// An existing part is left alone. Otherwise the base has to succeed first, because InitTable works
// on the part made there; a nonzero result of the base is passed on and the table is not built.
int AnalysisTableDoc::CreateMissingDocData(XData& data)
{
    if (data.HasDocData(XID)) return 0;
    const int result = TableDoc::CreateMissingDocData(data);
    if (result != 0) return result;
    if (AnalysisTableDocData* table = GetAnalysisData(&data)) table->InitTable(this, 5);
    return 0;
}

void AnalysisTableDoc::InitData(XData& data, INITDATA_ACCESS)
{
    // A document that already has current data keeps it when further data is initialised.
    if (!GetXData()) ActivateData(&data);
    // This step renews the column units alone. Columns and rows are built by the InitData of the
    // data part.
    AnalysisTableDocData* table = GetAnalysisData(&data);
    if (AnalysisTableReportInterface* report = table ? table->GetAnalysisReport() : nullptr)
        report->InitColumnsUnit(table->GetColumns());
}

XDocWin* AnalysisTableDoc::NewWindow(XData& data)
{
    auto* window = new AnalysisTableDocWindow(this, data);
    window->Init(&data);
    return window;
}

bool AnalysisTableDoc::ExportDoc(const XData& constData, const SV::String& file,
                                 const SV::String& filter)
{
    // The export reads the evaluation; only the array's missing values are
    // calculated for it.
    XData& data = const_cast<XData&>(constData);
    // The text export does not reach the base: its command asks for the settings, has the values
    // calculated and writes the file itself.
    if (filter.IEquals(SV::String(FILTER_TEXT))) {
        AnalysisTableDocData* table = GetAnalysisData(&data);
        if (!table) return false;
        XApp* app = XApp::Get();
        ExportAnalysisTableCommand command(data, this, app ? app->GetActiveDocWin() : nullptr,
                                           table, &GetExportParameter(), file, GetName());
        return command.Do();
    }
    // The text command sends this same request on its own, after the prompt; the Excel path has to
    // send it before the base reads the cells.
    if (filter.IEquals(SV::String(FILTER_EXCEL)))
        data.CmdToXId(XID_RESULT_TABLE, kAnalysisCmdCalculate, 0);
    return TableDoc::ExportDoc(data, file, filter);
}

// Translates a message into update bits. The result 1 means that the message was recognised, 0
// that it was ignored; a recognised message gives 1 even when the data has no analysis table,
// since update then does nothing.
XParam AnalysisTableDoc::ReceiveMessage(short sender, int message, XParam flags, XData* data)
{
    AnalysisTableDocData* table = GetAnalysisData(data);
    auto update = [&](int bits) {
        if (table) table->Update(bits);
    };
    switch (sender) {
    case XID_GREY_IMAGE:
        if (message != kAnalysisMsgImage) return 0;
        // An image message asks for new column units, not for new rows.
        if (AnalysisTableReportInterface* report = table ? table->GetAnalysisReport() : nullptr)
            report->InitColumnsUnit(table->GetColumns());
        return 1;
    case XID_RESULT_TABLE:
        if (message == kAnalysisMsgSelection) {
            // A selection message with neither of the two low bits is accepted but leaves the rows
            // as they are.
            if (flags & 0x3) update(AnalysisTableDocData::UPDATE_ROW_SELECT);
            return 1;
        }
        if (message == kAnalysisMsgChanged) {
            // Done before the flags are looked at, because the cached keys are copies of spot
            // indexes and must not outlive a change, even one whose flags match no branch below.
            if (table && table->GetAnalysisReport())
                table->GetAnalysisReport()->InvalidateSortKeys();
            // The first match wins. Flags 0x30 contain 0x20, which belongs to 0x10060, so they
            // rebuild the rows and never reach the branch for 0x10.
            if (flags & 0x10060)
                update(AnalysisTableDocData::UPDATE_ROWS);
            else if (flags & 0x10)
                update(AnalysisTableDocData::UPDATE_ROWS | AnalysisTableDocData::UPDATE_REPAINT |
                       AnalysisTableDocData::UPDATE_COLUMNS);
            else if (flags & 0x20000)
                update(AnalysisTableDocData::UPDATE_COLUMNS);
            else if (flags & 0x40000)
                update(AnalysisTableDocData::UPDATE_REPAINT);
            return 1;
        }
        return 0;
    case XID_COMPARE:
        // Rows and columns both depend on the comparison: the filter is tested with the compare
        // spot as well, and the columns take their channels and ratio limits from the elemental
        // parameters.
        if (message == kAnalysisMsgChanged || (message >= 1001 && message <= 1004)) {
            update(AnalysisTableDocData::UPDATE_ROWS | AnalysisTableDocData::UPDATE_COLUMNS);
            return 1;
        }
        return 0;
    case XID_ELEMENTAL:
    case XID_SLIDE_DOT_SCATTER:
    case 74:
    case XID_REPLICATES:
    case XID_PROBE_TABLE:
    case XID_SLIDE_PROBE_SCATTER:
        if (message != kAnalysisMsgSelection) return 0;
        update(AnalysisTableDocData::UPDATE_ROW_SELECT);
        return 1;
    default:
        return 0;
    }
}

bool AnalysisTableDoc::InitBackMenu(unsigned short, SV::Menu* menu)
{
    AnalysisTableDocData* table = GetAnalysisData(GetXData());
    // The cast also gives null when there is no current column, so that case counts as "not a link
    // column".
    if (!table || !menu || !dynamic_cast<URLColumn*>(table->GetCurrentColumn())) return false;
    menu->ChangeSelectHdl(LINK(this, AnalysisTableDoc, BackMenuSelectHdl));
    return true;
}

void AnalysisTableDoc::LoadConfig(XData& data, short xid)
{
    AnalysisTableDocData* table = GetAnalysisData(&data);
    // The base reads the data's settings through the data, filter keys
    // included; with -1 the filter stays as it is.
    const GridDotFilter kept = table ? table->GetFilter().GetExclusion() : GridDotFilter();
    TableDoc::LoadConfig(data, xid);
    if (!table) return;
    // The filter keys are read after the base has run, so the values of this document's own
    // settings are the ones that remain.
    if (xid != -1)
        table->ReadConfig(this);
    else
        table->GetFilter().SetExclusion(kept);
    table->Update(AnalysisTableDocData::UPDATE_REPAINT);
}

void AnalysisTableDoc::SaveConfig(const XData& data, short xid)
{
    TableDoc::SaveConfig(data, xid);
    if (xid == CONFIG_PRINT_ONLY) return;
    if (AnalysisTableDocData* table = GetAnalysisData(&data)) table->WriteConfig(this);
}

DlgPanelWindow* AnalysisTableDoc::CreatePanelWindow(SV::Window* parent, short kind,
                                                    unsigned short panel)
{
    // MakeResId adds the document's resource index: 1005 and 1015.
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_SETUP)
        return new TablePrintSetup2(XID, parent, MakeResId(PANEL_PRINT_SETUP));
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_REDUCED)
        return new TableReducedPrintSetup2(XID, parent, MakeResId(PANEL_PRINT_REDUCED));
    return TableDoc::CreatePanelWindow(parent, kind, panel);
}

// ---- data part

AnalysisTableDocData::AnalysisTableDocData(TableDoc* document, short xid, XData* data)
    : TableDocData(document, xid, data), m_work(std::make_unique<GridArray>())
{
}

AnalysisTableDocData::~AnalysisTableDocData() = default;

// Null without a report interface or with one of another class; the callers test for it.
AnalysisTableReportInterface* AnalysisTableDocData::GetAnalysisReport() const
{
    return dynamic_cast<AnalysisTableReportInterface*>(GetReportInterface());
}

// Works through the pending bits in a fixed order: rows and sorting, columns, repaint, row
// selection, then the broadcasts. The broadcasts come after the word is cleared and the guard is
// lowered, because a receiver may call Update again and that call has to run a pass of its own.
void AnalysisTableDocData::Update(int flags)
{
    m_pending |= flags;
    // Flags that arrive while the pass runs are carried out by it.
    if (m_updating) return;
    m_updating = true;
    AnalysisTableReportInterface* report = GetAnalysisReport();
    // Dropped before Resort, so that the sort below cannot use indexes cached before the change.
    if (report) report->InvalidateSortKeys();
    if (m_pending & (UPDATE_FILTER | UPDATE_ROWS)) {
        // The filter and row bits must still be pending here: InitRows empties an existing list
        // only when it finds one of them.
        if (report) report->InitRows(GetRowList());
        Resort();
        // After the rebuild, UPDATE_ROWS (0x4) alone has become 0x420, repaint and announce. A
        // row-selection bit that was pending with it is dropped, so SyncRowSelection does not run
        // in this pass.
        m_pending &= ~(UPDATE_FILTER | UPDATE_ROWS | UPDATE_ROW_SELECT);
        m_pending |= UPDATE_REPAINT | UPDATE_ANNOUNCE;
        SetDirty();
    }
    // Building the columns can call Update for a repaint. As the guard is up, that call just sets
    // the bit, and the test below finds it.
    if ((m_pending & UPDATE_COLUMNS) && report) report->InitColumns(GetColumns());
    TableDrawWindow* window = GetTableWindow();
    if ((m_pending & UPDATE_REPAINT) && window) window->Invalidate();
    if ((m_pending & UPDATE_ROW_SELECT) && window) SyncRowSelection();
    // Both answers are taken before the word is cleared, since the broadcasts run only afterwards.
    const bool announce = (m_pending & (UPDATE_FILTER | UPDATE_ANNOUNCE)) != 0;
    const bool selection = (m_pending & UPDATE_SELECTION) != 0;
    m_pending = 0;
    m_updating = false;
    XData* data = GetXData();
    if (announce) AnnounceAnalysis(data, kAnalysisMsgChanged);
    if (selection) {
        // The result table gets its refresh command before the others hear of the new selection.
        if (data) data->CmdToXId(XID_RESULT_TABLE, kAnalysisCmdRefresh, 0);
        AnnounceAnalysis(data, kAnalysisMsgSelection);
    }
}

// Copies the selection from the spots to the rows, then scrolls and repaints. A row whose spot
// cannot be found counts as not selected.
void AnalysisTableDocData::SyncRowSelection()
{
    AnalysisTableReportInterface* report = GetAnalysisReport();
    if (!report) return;
    ReportRows& rows = GetRowList();
    int32_t firstSelected = -1;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        const GridDot* dot = report->GetRowDot(rows[i].GetData());
        const bool selected = dot && dot->IsSelected();
        if (selected && firstSelected < 0) firstSelected = i;
        if (rows[i].IsSelected() != selected) rows.Select(i, selected);
    }
    // The grid's first selected spot is preferred as the scroll target, since sorting may put
    // another one on top. If the filter left that spot out, its position is -1 and the topmost
    // selected row is used. With no selection the target is -1.
    int32_t target = firstSelected;
    if (m_grid)
        if (const GridDot* first = m_grid->GetFirstSelectedDot()) {
            const int32_t row = report->GetRowPosition(report->GetDotRowData(*first));
            if (row >= 0) target = row;
        }
    if (TableDrawWindow* window = GetTableWindow()) {
        window->ScrollTo(target, false);
        window->Invalidate();
    }
}

void AnalysisTableDocData::RegistrateReportItems(XLoadList* list, short access, void* user)
{
    RegistrateReport(list, access, user);
}

// The tags are the item numbers in the evaluation file, so renumbering one would keep stored
// evaluations from finding their item. The base's Registrate is not called, which keeps the tags
// of a plain table out.
void AnalysisTableDocData::Registrate(XLoadList* list, short access, void* user)
{
    if (!list) return;
    list->Registrate(TAG_FILTER, static_cast<XLoadData*>(&m_filter), user);
    list->Registrate(TAG_REPORT,
                     XLoadList::RegisterLink(this, &AnalysisTableDocData::RegistrateReportItems));
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&GetPrintInfo()));
    GetTableExportParameter().Registrate(TAG_EXPORT, list, access);
}

void AnalysisTableDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // The cast is unchecked: it holds only as long as the part behind this id hands out a
    // GridData.
    m_grid = static_cast<GridData*>(data.GetData(XID_RESULT_TABLE));
    // The grid's own excluded flags replace the table's exclusion only in these two access modes
    // and only with the high bit set: 0x8005 is taken over, 0x0005 leaves the filter as it is.
    if ((access == INITDATA_LOADED || int(access) == 6) && m_grid) {
        const uint16_t excluded = m_grid->GetReportParameter().GetExcludedFlags();
        if (excluded & kAnalysisExcludedOn) {
            m_filter.SetExclusion(GridDotFilter(int(excluded)));
        }
    }
    // In this mode the grid and the filter are renewed, while columns and rows stay.
    if (int(access) == 6) return;
    if (ReportInterface* report = GetReportInterface()) {
        // Columns come before rows, because InitRows fits the text columns to the spots it lists.
        report->InitColumns(GetColumns());
        // The grid may be another one now: the rows are made anew.
        GetRowList().Clear();
        report->InitRows(GetRowList());
        Resort();
    }
}

// Takes the exclusion and the alternatives from the other evaluation's table. If that one has no
// analysis table, the filter here stays unchanged after the base's import.
void AnalysisTableDocData::ImportData(const XData& other)
{
    TableDocData::ImportData(other);
    const AnalysisTableDocData* source = AnalysisTableDoc::GetAnalysisData(&other);
    if (!source) return;
    m_filter.SetExclusion(source->m_filter.GetExclusion());
    m_filter.ShareAlternatives(source->m_filter.GetAlternativesShared());
}

void AnalysisTableDocData::ReadConfig(XAppExtension* extension)
{
    TableDocData::ReadConfig(extension);
    if (!extension) return;
    // A missing key reads as 0. The masks below keep bits that do not belong to the types or the
    // quality from entering the filter.
    const int32_t types = extension->ReadKey(SV::String(kAnalysisKeyTypes), int32_t(0));
    const int32_t quality = extension->ReadKey(SV::String(kAnalysisKeyQuality), int32_t(0));
    m_filter.SetExclusion(GridDotFilter(uint16_t(types & GridDotFilter::TYPES),
                                        short(quality & GridDotFilter::QUALITY)));
}

// Writes the two keys that ReadConfig reads. Both sides use the same constants, so the names
// cannot drift apart.
void AnalysisTableDocData::WriteConfig(XAppExtension* extension)
{
    TableDocData::WriteConfig(extension);
    if (!extension) return;
    extension->WriteKey(SV::String(kAnalysisKeyTypes), int32_t(m_filter.GetExcludeDotTypes()));
    extension->WriteKey(SV::String(kAnalysisKeyQuality), int32_t(m_filter.GetExcludeDotQuality()));
}

// Changes the spots rather than the rows. Update then copies the state back to the rows, refreshes
// the result table and tells the others. Only spots that have a row are touched, so spots the
// filter left out keep their selection.
void AnalysisTableDocData::SelectAllRows(bool on)
{
    AnalysisTableReportInterface* report = GetAnalysisReport();
    if (!report) return;
    for (int32_t i = 0; i < GetRowCount(); ++i)
        if (GridDot* dot = report->GetRowDot(GetRowDataAtIndex(i))) dot->Select(on);
    Update(UPDATE_SELECTION | UPDATE_ROW_SELECT);
}

int32_t AnalysisTableDocData::EditSelect(XEdit*)
{
    SelectAllRows(true);
    return 1;
}

int32_t AnalysisTableDocData::EditUnselect(XEdit*)
{
    SelectAllRows(false);
    return 1;
}

int32_t AnalysisTableDocData::EditCopyContent(XEdit*)
{
    XData* data = GetXData();
    std::unique_ptr<CopyTableContentCommand> command(
        data ? CopyTableContentCommand::Create(*data, GetTableDoc()) : nullptr);
    // Nothing is copied when there is no data or no command could be created; the handler returns
    // 1 all the same.
    if (command) (void)command->Do();
    return 1;
}

int32_t AnalysisTableDocData::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    // The first four entries are off whatever is selected. With 3 of 10 rows selected the other
    // three are on; with 10 of 10, "select all" goes off, and in an empty table 0 < 0 turns it off
    // too.
    const int32_t selected = GetRowSelCount();
    for (const unsigned short id :
         {kAnalysisMenuCut, kAnalysisMenuCopy, kAnalysisMenuPaste, kAnalysisMenuDelete})
        menu->EnableItem(id, false);
    menu->EnableItem(kAnalysisMenuCopyContent, selected > 0);
    menu->EnableItem(kAnalysisMenuUnselect, selected > 0);
    menu->EnableItem(kAnalysisMenuSelectAll, selected < GetRowCount());
    return 1;
}

ArrayAnalysisTableDocData::ArrayAnalysisTableDocData(TableDoc* document, short xid, XData* data)
    : AnalysisTableDocData(document, xid, data)
{
    // Set in the constructor, so that GetAnalysisReport finds a report as soon as the part exists.
    // The report refers back to this table and must not be used after it is gone.
    SetReportInterface(std::make_shared<ArrayAnalysisReportInterface>(*this));
}

SlideAnalysisTableDocData::SlideAnalysisTableDocData(TableDoc* document, short xid, XData* data)
    : AnalysisTableDocData(document, xid, data)
{
    SetReportInterface(std::make_shared<SlideAnalysisReportInterface>(*this));
}

CompareAnalysisTableDocData::CompareAnalysisTableDocData(TableDoc* document, short xid, XData* data)
    : AnalysisTableDocData(document, xid, data)
{
    SetReportInterface(std::make_shared<CompareAnalysisReportInterface>(*this));
}

// ---- window

AnalysisTableDocWindow::AnalysisTableDocWindow(AnalysisTableDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_table(AnalysisTableDoc::GetAnalysisData(&data))
{
    // Without an analysis table no handlers are set, as they are bound to the data part and not to
    // the window.
    if (!m_table) return;
    ChangeEdit(XEditAction(SV::Link(), SV::Link(), SV::Link(), SV::Link(),
                           LINK(m_table, AnalysisTableDocData, EditSelect),
                           LINK(m_table, AnalysisTableDocData, EditUnselect)),
               LINK(m_table, AnalysisTableDocData, EditCopyContent),
               LINK(m_table, AnalysisTableDocData, EditActivate));
    // The text columns measured on the window's own font.
    if (const AnalysisTableReportInterface* report = m_table->GetAnalysisReport())
        report->FitColumns();
    // The rows show the spots' selection, the first selected in view.
    m_table->Update(AnalysisTableDocData::UPDATE_ROW_SELECT);
}

AnalysisTableDocWindow::~AnalysisTableDocWindow() = default;

// ---- export

ExportAnalysisTableCommand::ExportAnalysisTableCommand(XData& data, XDocument* document,
                                                       SV::Window* parent, TableData* table,
                                                       TableVisibleExportParameter* parameter,
                                                       const SV::String& file,
                                                       const SV::String& guiName)
    : PromptConfigExportTableCommand(data, document, parent, table, parameter, file, guiName)
{
}

// Makes an object of this same class, so that a copied command keeps this DoAction and not the
// base's.
XCommand* ExportAnalysisTableCommand::clone() const
{
    return new ExportAnalysisTableCommand(*this);
}

bool ExportAnalysisTableCommand::DoAction()
{
    // Asked before any file is made, so a cancelled prompt leaves nothing behind.
    if (!PromptExportSettings()) return false;
    // Written beside the target and put in its place only when complete.
    ExportFile file(GetFileName());
    if (!file.IsValid()) {
        XErrorMessage(XERROR(7), GetFileName().GetStr());
        return false;
    }
    // Sent once the temporary file is open, so a target that cannot be made costs no calculation,
    // and before the writing, which reads the calculated values.
    GetData().CmdToXId(XID_RESULT_TABLE, kAnalysisCmdCalculate, 0);
    // No return may stand between here and Wait(false), or the wait state would stay on; failures
    // are therefore kept in the variable.
    SV::Application::Wait(true);
    bool written = WriteExport(file.GetTemporary());
    if (written && !file.Commit()) {
        XErrorMessage(XERROR(10), GetFileName().GetStr());
        written = false;
    }
    SV::Application::Wait(false);
    return written;
}
