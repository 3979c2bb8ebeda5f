/*
 * Sets up the colony table as a table document: it creates the colony part and the window of an
 * evaluation, answers requests for print panels and turns messages into table repaints. Handlers
 * look the part up anew through GetColonyData, which gives null when the evaluation is missing or
 * holds no such part. Messages from the image refresh the column units before the repaint.
 */
#include "modules/colonies/colony_doc.h"

#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_print_panels.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/colony_report_interface.h"
#include "platform/sv/res_mgr.h"

ColonyDoc::ColonyDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TableDoc(library, moduleFile, name, 0)
{
    AddUniqueXID(XID);
    // Both ids are claimed because NewDocData makes a part for each: the colony part under XID,
    // the window data under XID plus the offset.
    AddUniqueXID(short(XID + TableDocWinData::XID_OFFSET));
}

ColonyDoc::~ColonyDoc() = default;

ColonyDocData* ColonyDoc::GetColonyData(const XData* data)
{
    return data ? dynamic_cast<ColonyDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* ColonyDoc::NewDocData(short xid, XData* data)
{
    if (xid == XID) {
        auto* colonies = new ColonyDocData(this, xid, data);
        colonies->InitTable(5);
        // A new table lists by number.
        (void)colonies->SortBy(ColonyReportInterface::COL_NUMBER, 0, 1);
        return colonies;
    }
    if (xid == XID + TableDocWinData::XID_OFFSET) return new TableDocWinData(this, xid, data);
    return nullptr;
}

bool ColonyDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    (void)TableDoc::InitBackMenu(id, menu);
    // The table document's answer is dropped, so the result is true whatever it returned.
    return true;
}

void ColonyDoc::LoadConfig(XData& data, short mode)
{
    if (mode != -1)
        if (ColonyDocData* colonies = GetColonyData(&data))
            colonies->InitData(data, INITDATA_ACCESS(5));
    TableDoc::LoadConfig(data, mode);
}

DlgPanelWindow* ColonyDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short panel)
{
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_SETUP)
        return new TablePrintSetup(XID, parent, MakeResId(PANEL_PRINT_SETUP), true, true);
    if (kind == PANEL_PRINT && panel == PANEL_PRINT_REDUCED)
        return new TableReducedPrintSetup(XID, parent, MakeResId(PANEL_PRINT_REDUCED), true);
    return TableDoc::CreatePanelWindow(parent, kind, panel);
}

void ColonyDoc::CreateXDocument()
{
    TableDoc::CreateXDocument();
    // The automatic export lists the table's nine columns by default.
    DefaultParameter::InitParameter(
        SV::String(DefaultParameter::AutoExportName()), XID, [](Parameter& parameter) {
            // Without data the parameter stays untouched and 0 is returned; otherwise a typed
            // parameter made from it gets the columns and is assigned back.
            if (!parameter.HasData()) return 0;
            TableConfiguredExportParameter exportParameter(parameter);
            ColonyReportInterface::BuildColumns(exportParameter.GetColumnList());
            parameter = exportParameter;
            return 1;
        });
}

XDocWin* ColonyDoc::NewWindow(XData& data)
{
    auto* window = new ColonyDocWindow(this, data);
    window->Init(&data);
    return window;
}

// Returns 1 for a message this document knows and 0 for others or without data; a missing colony
// part does not change the answer, only the work done.
XParam ColonyDoc::ReceiveMessage(short sender, int message, XParam, XData* data)
{
    if (!data) return 0;
    ColonyDocData* colonies = GetColonyData(data);
    if (sender == ColonyDocData::IMAGE_XID) {
        int mode = 0;
        if (message == 2)
            mode = ColonyReportInterface::UNITS_LENGTH;
        else if (message == 1002)
            mode = ColonyReportInterface::UNITS_ACTIVITY;
        else if (message == 11 || message == 1003)
            return 1;
        else
            return 0;
        if (colonies) {
            colonies->GetColonyReport()->SetColumnUnits(colonies->GetColumns(), mode);
            colonies->Invalidate(false);
        }
        return 1;
    }
    if (sender == XID) {
        if (colonies) colonies->Invalidate(false);
        return 1;
    }
    if (sender == 151 && message == 8) return 1;
    return 0;
}

// The part is looked up once here and is not owned; it may be null, and a part created later is
// not picked up.
ColonyDocWindow::ColonyDocWindow(TableDoc* document, XData& data)
    : TableDocWindow(document, data, true), m_colonies(ColonyDoc::GetColonyData(&data))
{
}

ColonyDocWindow::~ColonyDocWindow() = default;

void ColonyDocWindow::Paint(const SV::T_RECTANGLE<short>& rect)
{
    TableDocWindow::Paint(rect);
    if (TableMouseWindow* table = GetTableWindow()) table->Invalidate();
}
