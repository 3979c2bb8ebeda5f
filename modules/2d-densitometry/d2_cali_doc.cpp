/*
 * Binds a calibration to the region table of the same evaluation and keeps the two in agreement.
 * InitData links them in both directions, recalibrates the table and then names the axes from the
 * image's units; afterwards ReceiveMessage passes changes of unit, type or curve to the table and
 * selection changes to the calibration's rows. The back menu, the window's delete action and
 * ReceiveCommand all end in DeleteSelectedStds. The window's other edit actions choose between
 * regions and table rows by whether the calibration is imported.
 */
#include "modules/2d-densitometry/d2_cali_doc.h"

#include "base/x_unit.h"
#include "calcurves/calibration.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "graphtable/documents/report_export_parameter.h"
#include "gui/x_key.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_image.h"
#include "modules/2d-densitometry/region_std_commands.h"
#include "modules/2d-densitometry/region_texts.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"

namespace {

RegionDocData* CaliRegionTableOf(const XData* data)
{
    // No evaluation, no such document data and data of another type all give null, so callers need
    // a single test.
    return data ? dynamic_cast<RegionDocData*>(data->GetDocData(XID_REGION_TABLE)) : nullptr;
}

// The initialisation flags of a new calibration: axes named, columns,
// settings.
constexpr int kNewDataFlags = 0x110D;
// The flags of a calibration set up for an image opened without file.
constexpr int kImageDataFlags = 12;

} // namespace

D2CaliDoc::D2CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : CaliDoc(library, moduleFile, name, 1)
{
    // The region calibration puts nothing into the framework's calibration
    // submenu.
    SetFlags(FLAG_MODULE, false);
}

D2CaliDoc::~D2CaliDoc() = default;

D2CaliDocData* D2CaliDoc::GetD2CaliData(const XData* data)
{
    return data ? dynamic_cast<D2CaliDocData*>(data->GetDocData(XID)) : nullptr;
}

XDocData* D2CaliDoc::NewDocData(short xid, XData* data)
{
    // Null for a foreign id. Without an evaluation the calibration gets one channel.
    if (xid != XID) return nullptr;
    auto* cali = new D2CaliDocData(this, xid, data, data ? data->GetChannelCount() : 1);
    // kNewDataFlags contains bit 0x1000, on which D2CaliDocData::initData gives the axes their
    // first names; InitMethodFromImage can replace them once an image is there.
    static_cast<CaliDocData*>(cali)->initData(this, kNewDataFlags);
    return cali;
}

void D2CaliDoc::InitMethodFromImage(XData& data)
{
    D2CaliDocData* cali = GetD2CaliData(&data);
    const RegionImage image = RegionImageOf(&data);
    if (!cali || !image.IsValid()) return;
    const std::shared_ptr<GrayScaleImageRawData> raw = image.grey->GetImageRawData();
    if (!raw) return;
    cali->MethodInit(raw->GetActivityUnit(),
                     XUnit::GetUnitString(image.view->GetViewResolution().GetUnit(), true));
}

void D2CaliDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    CaliDoc::InitData(data, access);
    D2CaliDocData* cali = GetD2CaliData(&data);
    RegionDocData* table = CaliRegionTableOf(&data);
    // The table carries the access kind while it is bound and recalibrated, and the last line of
    // this method sets it back to idle. An early return in between would leave the table in its
    // initialising state.
    if (table) table->SetInitDataState(access);
    if (cali) {
        if (table) {
            // Both links are made before the axes are named, because MethodInit takes the axis
            // names from the table when it has one.
            cali->SetRegionTable(table);
            // The table takes the calibration's unit and type and is
            // calibrated with the standards it holds now.
            table->SetCalibration(cali);
            table->SetCalibrationUnit(cali->GetXUnit(), cali->GetRegCaliType());
            table->Recalibrate(true);
        }
        // Comes after the recalibration: MethodInit decides on the "-Bkg" suffix by a calibration
        // flag that UpdateStds sets from the current standards.
        InitMethodFromImage(data);
        switch (int(access)) {
        case 0:
            // kImageDataFlags is 12 and lacks bit 0x1000, so D2CaliDocData::initData does not put
            // its default names over the axes just named from the image.
            static_cast<CaliDocData*>(cali)->initData(this, kImageDataFlags);
            cali->ClearDirty();
            break;
        // For accesses 0, 1 and 6 the set-up above must not count as a change of the calibration,
        // so the dirty mark it may have left is removed. Other accesses keep the mark.
        case 1:
        case 6:
            cali->ClearDirty();
            break;
        default:
            break;
        }
    }
    if (table) table->SetInitDataState(INITDATA_IDLE);
}

void D2CaliDoc::LoadConfig(XData& data, short mode)
{
    // The image's units come first, so that what the base class loads from the configuration is
    // applied on top of them.
    InitMethodFromImage(data);
    CaliDoc::LoadConfig(data, mode);
}

void D2CaliDoc::CreateXDocument()
{
    CaliDoc::CreateXDocument();
    DefaultParameter::InitParameter(DefaultParameter::AutoExportName(), XID, [](Parameter& p) {
        TableConfiguredExportParameter parameter(p);
        // The columns are edited in a local copy, and only the assignment below hands them back;
        // returning 0 here leaves the stored parameter as it was.
        if (!parameter.HasData()) return 0;
        D2CalibrationReportInterface::InitRegionStdColumns(parameter.GetColumnList(),
                                                           CurrentStudyId());
        p = parameter;
        return 1;
    });
}

XDocWin* D2CaliDoc::NewWindow(XData& data)
{
    return new D2CaliDocWindow(this, data);
}

bool D2CaliDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    const bool handled = CaliDoc::InitBackMenu(id, menu);
    // The base class has filled the menu by now. Its select handler is replaced so that the delete
    // item reaches this document; BackMenuSelectHdl forwards the remaining items to the table.
    if (id == MENU_TABLE && menu) menu->ChangeSelectHdl(LINK(this, D2CaliDoc, BackMenuSelectHdl));
    return handled;
}

int32_t D2CaliDoc::BackMenuSelectHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    XData* data = GetXData();
    // Deleting works on the regions behind the rows and is therefore taken out of the table's own
    // handling. It counts as handled even if nothing was selected.
    if (menu->GetCurItemId() == ITEM_DELETE_STDS) {
        if (data) (void)DeleteSelectedStds(*data);
        return 1;
    }
    // Every other item is the table's own.
    if (CaliDocData* cali = data ? GetCaliDocData(*data) : nullptr)
        return static_cast<TableData&>(cali->GetTablePart()).BackTableSelectHdl(menu);
    return 0;
}

bool D2CaliDoc::DeleteSelectedStds(XData& data)
{
    RegionDocData* table = CaliRegionTableOf(&data);
    D2CaliDocData* cali = GetD2CaliData(&data);
    XApp* app = XApp::Get();
    if (!table || !cali || !app || !app->GetXDocList()) return false;
    // This method is static, so the document is looked up by its id to give the command its name.
    XAppExtension* doc = app->GetXDocList()->XExtAtXId(XID);
    if (!doc) return false;
    DeleteSelectedStdsCommand command(data, table, cali, doc->GetName());
    return command.Do();
}

XParam D2CaliDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    // Only these three of the document's own messages go to the base class, and they do so before
    // the region table is told to recalibrate below.
    if (from == XID && (msg == 101 || msg == 104 || msg == 105))
        (void)CaliDoc::ReceiveMessage(from, msg, param, data);
    D2CaliDocData* cali = GetD2CaliData(data);
    RegionDocData* table = CaliRegionTableOf(data);
    auto repaint = [data] {
        if (data) data->InvalidateWindow(XID);
    };
    switch (from) {
    case 0:
        if (msg == 1003) repaint();
        return 0;
    case XID_REGION_TABLE:
        if (msg == 1) {
            // Bit 0x2000 is what the report's NotifySelectionChanged passes to the table's Update:
            // the selection then came from the calibration table itself and need not be copied
            // back to its rows. SelectRegion uses 0x8000, which does not have the bit.
            if (cali && !(param & 0x2000)) cali->UpdateSelection();
            return 1;
        }
        if (msg == 3) {
            repaint();
            return 1;
        }
        return 0;
    case XID:
        switch (msg) {
        case 1:
            if (cali && cali->IsImportedCalibration()) repaint();
            return 1;
        case 2:
            if (cali) {
                cali->SetDirty();
                cali->InitReportHeader();
            }
            return 1;
        case 100:
            repaint();
            return 1;
        case 101:
            if (cali) {
                if (param) {
                    // The standards are the regions' again (the calibration is
                    // shared, so clearing its mark stores it).
                    if (const std::shared_ptr<Calibration> first = cali->GetCalibration(0))
                        first->ClearFlags(CALI_FLAG_IMPORTED);
                }
                // The table works with the unit and type last handed to it, so both are passed on
                // before the recalibration; otherwise it could go on with those of the previous
                // method.
                if (table) {
                    table->SetCalibrationUnit(cali->GetXUnit(), cali->GetRegCaliType());
                    table->Update(REGCHG_RECALIBRATE);
                }
            }
            return 1;
        // Recalibrates like 101 but leaves the table's unit and type and the imported mark alone,
        // and marks the calibration as changed.
        case 104:
            if (cali) {
                cali->SetDirty();
                if (table) table->Update(REGCHG_RECALIBRATE);
            }
            return 1;
        case 105:
            if (data) InitMethodFromImage(*data);
            repaint();
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

XParam D2CaliDoc::ReceiveCommand(int cmd, XParam, XData* data)
{
    // A known command returns 1 whether or not anything was deleted.
    if (cmd != CMD_DELETE_STDS) return 0;
    if (data) (void)DeleteSelectedStds(*data);
    return 1;
}

// --- window ------------------------------------------------------------------

D2CaliDocWindow::D2CaliDocWindow(D2CaliDoc* doc, XData& data)
    : GraphTableDocWindow(doc, data, true), m_doc(doc)
{
    // Cut, copy and paste stay with the document, while delete, select and unselect go through
    // this window because their target may be regions instead of table rows.
    ChangeEdit(XEditAction(LINK(doc, CaliDoc, EditCut), LINK(doc, CaliDoc, EditCopy),
                           LINK(doc, CaliDoc, EditPaste), LINK(this, D2CaliDocWindow, EditDelete),
                           LINK(this, D2CaliDocWindow, EditSelect),
                           LINK(this, D2CaliDocWindow, EditUnselect)),
               LINK(this, GraphTableDocWindow, EditCopyContent),
               LINK(this, D2CaliDocWindow, EditActivate));
    if (D2CaliDocData* cali = D2CaliDoc::GetD2CaliData(&data)) cali->InitReportHeader();
}

D2CaliDocWindow::~D2CaliDocWindow() = default;

int32_t D2CaliDocWindow::EditDelete(XEdit*)
{
    if (XData* data = GetXData()) (void)D2CaliDoc::DeleteSelectedStds(*data);
    return 1;
}

int32_t D2CaliDocWindow::EditSelect(XEdit* edit)
{
    D2CaliDocData* cali = D2CaliDoc::GetD2CaliData(GetXData());
    if (!cali) return 1;
    // The points of an imported calibration have no regions behind them, so the document selects
    // table rows. Otherwise index -1 below addresses all standard regions.
    if (cali->IsImportedCalibration()) return m_doc->EditSelect(edit);
    cali->SelectRegion(-1, true);
    return 1;
}

int32_t D2CaliDocWindow::EditUnselect(XEdit* edit)
{
    D2CaliDocData* cali = D2CaliDoc::GetD2CaliData(GetXData());
    if (!cali) return 1;
    if (cali->IsImportedCalibration()) return m_doc->EditUnselect(edit);
    cali->SelectRegion(-1, false);
    return 1;
}

int32_t D2CaliDocWindow::EditActivate(SV::Menu* menu)
{
    (void)m_doc->EditActivate(menu);
    if (!menu) return 1;
    D2CaliDocData* cali = D2CaliDoc::GetD2CaliData(GetXData());
    const uint32_t format = m_doc->GetCalibrationFormat();
    // The document's handler has already set its states; from here on they are overridden. Pasting
    // needs a calibration, a non-zero format and matching clipboard content.
    menu->EnableItem(CaliDoc::ITEM_PASTE, cali && format && SV::Clipboard::HasFormat(format));
    if (!cali) return 1;
    RegionTableHost* table = cali->GetRegionTable();
    if (table && !cali->IsImportedCalibration()) {
        const RegionList& list = table->GetRegionList();
        const int32_t selected = list.StdSelCount();
        menu->EnableItem(CaliDoc::ITEM_DELETE, selected > 0);
        // With 2 of 5 standards selected, delete, select and unselect are all enabled. With 5 of 5
        // selecting is disabled, and with no standards at all 0 equals 0 disables it too.
        menu->EnableItem(CaliDoc::ITEM_SELECT_7, selected != list.StdCount());
        menu->EnableItem(CaliDoc::ITEM_SELECT_8, selected > 0);
    } else {
        // An imported calibration, or one without a region table, is counted by its table rows.
        // Copy is set here as well, while the branch above leaves it as the document's handler set
        // it.
        const int32_t selected = cali->GetRowSelCount();
        menu->EnableItem(CaliDoc::ITEM_COPY, selected > 0);
        menu->EnableItem(CaliDoc::ITEM_DELETE, selected > 0);
        menu->EnableItem(CaliDoc::ITEM_SELECT_8, selected > 0);
        menu->EnableItem(CaliDoc::ITEM_SELECT_7, selected != cali->GetRowCount());
    }
    return 1;
}
