/*
 * Connects an evaluation's region table with the framework: makes the data parts, binds them to
 * the image, supplies the window, panels and export, and answers messages from other modules.
 * CreateMissingDocData fills gaps in an evaluation, InitData then binds the image, and later
 * changes arrive through ReceiveMessage. The message branches look the table up in the evaluation
 * they are given and mostly pass change bits to RegionDocData::Update, which decides the order of
 * recalculation. The regions and their state belong to the evaluation's parts, so code here must
 * cope with an evaluation that has no region table.
 */
#include "modules/2d-densitometry/region_doc.h"

#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/default_parameter.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/table_doc_window.h"
#include "graphtable/documents/table_print_panels.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/legend_overlay_list.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_config.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_doc_window.h"
#include "modules/2d-densitometry/region_list_dialogs.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "modules/2d-densitometry/region_menu_commands.h"
#include "modules/2d-densitometry/region_menus.h"
#include "modules/2d-densitometry/region_report_export.h"
#include "modules/2d-densitometry/region_report_export_panels.h"
#include "modules/2d-densitometry/region_texts.h"
#include "platform/sv/msgbox.h"

#include <memory>

namespace {

// The id of the table window's part.
constexpr short kWindowDataId = XID_REGION_TABLE + TableDocWinData::XID_OFFSET;

// Asked afresh on each call, as the study can differ between calls. InitDocDataXIds and
// CreateMissingDocData must use the same test, or the normalised table's id would be claimed
// without the part being made.
bool MultiLabeling()
{
    return CurrentStudyId() == STUDY_MULTI_LABELING;
}

} // namespace

RegionDoc::RegionDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : TableDoc(library, moduleFile, name, 0)
{
    RegionMenuCommands::RegisterRegionCommands();
    // The region commands' dialogs come from this module's resources.
    RegionDialogResources::SetResources(GetResManager());
}

RegionDoc::~RegionDoc()
{
    // Takes back the resource manager that the constructor handed over, so that region dialogs are
    // not left with the resources of a document that is gone.
    RegionDialogResources::SetResources(nullptr);
}

short RegionDoc::XId() const
{
    return XID_REGION_TABLE;
}

// Gives null for a null evaluation, for a missing part and for a part of another class alike, so
// callers need one test for all three cases.
RegionDocData* RegionDoc::GetRegionDocData(const XData* data)
{
    return data ? dynamic_cast<RegionDocData*>(data->GetDocData(XID_REGION_TABLE)) : nullptr;
}

NormalizerDocData* RegionDoc::GetNormalizerDocData(const XData* data)
{
    return data ? dynamic_cast<NormalizerDocData*>(data->GetDocData(XID_NORMALIZER)) : nullptr;
}

void RegionDoc::InitDocDataXIds()
{
    // The table window's part is made by NewDocData as well, but its id is not claimed here.
    AddUniqueXID(XID_REGION_TABLE);
    if (MultiLabeling()) AddUniqueXID(XID_NORMALIZER);
}

// Makes a part without adding it to the evaluation; the caller does that with AddDocData. An id
// this document does not serve gives null.
XDocData* RegionDoc::NewDocData(short xid, XData* data)
{
    switch (xid) {
    case kWindowDataId:
        return new TableDocWinData(this, xid, data);
    case XID_NORMALIZER:
        return new NormalizerDocData(this, xid, data);
    case XID_REGION_TABLE:
        return new RegionDocData(this, xid, data);
    default:
        return nullptr;
    }
}

// Adds the parts the evaluation lacks and leaves those it has, so it can run on a new evaluation
// as well as on one that brought some parts along.
int RegionDoc::CreateMissingDocData(XData& data)
{
    if (MultiLabeling() && !data.HasDocData(XID_NORMALIZER))
        data.AddDocData(NewDocData(XID_NORMALIZER, &data), false);
    for (short xid : {short(XID_REGION_TABLE), kWindowDataId})
        if (!data.HasDocData(xid))
            if (XDocData* part = NewDocData(xid, &data)) data.AddDocData(part, false);
    // The part's presence decides here, not the study: a normalised table that the evaluation
    // already has is set up even if the current study would not have made one. The IsInited test
    // keeps a second call from setting up the columns again.
    if (NormalizerDocData* normalizer = GetNormalizerDocData(&data))
        if (!normalizer->IsInited(1)) {
            normalizer->InitTable(this, 5);
            normalizer->SetInited(5);
        }
    if (RegionDocData* table = GetRegionDocData(&data))
        if (!table->IsInited(1)) {
            table->InitTable(this, 5);
            table->SetInited(5);
        }
    return 0;
}

void RegionDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    // The first evaluation set up is the document's active one.
    if (!GetXData()) ActivateData(&data);
    RegionDocData* table = GetRegionDocData(&data);
    // Without a region table neither the calibration axis nor the normalised table is set up, even
    // if the image is there.
    if (!table) return;
    // The access kind stands on the table only while the image is bound. No return lies between
    // here and the reset to INITDATA_IDLE at the end, so it cannot stay set.
    table->SetInitDataState(access);
    if (const RegionImage image = RegionImageOf(&data); image.IsValid()) {
        table->ImageInit(image, access);
        // The region calibration's y axis in the image's activity unit.
        if (D2CaliDocData* cali =
                dynamic_cast<D2CaliDocData*>(data.GetDocData(XID_REGION_CALIBRATION)))
            if (const auto raw = image.grey->GetImageRawData()) {
                const SV::String unit = raw->GetActivityUnit();
                cali->SetYUnit(unit, 0, 1.0);
                cali->SetYAxis(SV::String(), unit, 0, 1.0);
            }
        // The normalised table is bound after the region table, which has its units and page total
        // from the same image by then.
        if (NormalizerDocData* normalizer = GetNormalizerDocData(&data))
            normalizer->ImageInit(image, access);
    }
    table->SetInitDataState(INITDATA_IDLE);
}

bool RegionDoc::ExportDoc(const XData& constData, const SV::String& file, const SV::String& filter)
{
    // The comparison ignores case. A filter that does not match goes to the table's own exports,
    // which do not need the region table looked up below.
    if (!filter.IEquals(SV::String(FILTER_DATA)))
        return TableDoc::ExportDoc(constData, file, filter);
    RegionDocData* table = GetRegionDocData(&constData);
    if (!table) return false;
    // The export runs on the evaluation without changing it.
    XData& data = const_cast<XData&>(constData);
    AutoExportRegionReportCommand command(data, this, table, &table->GetTableExportParameter(),
                                          file, GetName());
    command.EnableUndo(GetName(), false, true);
    return command.Do();
}

bool RegionDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    if (id != RID_MENU_TABLE || !menu) return false;
    // The menu is filled for the document's active evaluation, since the call brings none along.
    // False leaves the menu untouched.
    RegionDocData* table = GetRegionDocData(GetXData());
    if (!table) return false;
    table->InitBackMenu(menu);
    return true;
}

void RegionDoc::LoadConfig(XData& data, short xid)
{
    ParameterReadConfig reader(this, SV::String());
    // These settings belong to the document, not to one evaluation, so they are read before the
    // table is looked up and also when there is none.
    if (xid == -1) {
        GetPrintInfo().ReadConfig(this, SV::String("Doc"));
        RegionMatrixParameter().Accept(reader);
    }
    RegionDocData* table = GetRegionDocData(&data);
    if (!table) return;
    table->GetPrintInfo().ReadConfig(this, SV::String());
    if (xid != CONFIG_PRINT) table->ReadConfig(this);
    // Runs after the keys are read, so that it works with the new settings. The idle access skips
    // the steps meant for loaded evaluations, such as clearing the selection or leaving out
    // regions beyond the image.
    if (xid != -1) table->InitData(data, INITDATA_IDLE);
    // REGCHG_RECALIBRATE also ends the normalised state inside Update, so reading settings returns
    // the table to values that are not normalised.
    table->Update(REGCHG_INVALIDATE | REGCHG_RECALIBRATE);
}

void RegionDoc::SaveConfig(const XData& data, short xid)
{
    // The table document writes the table's own keys too (except for the
    // publishing layout's print settings); the matrix settings stay.
    TableDoc::SaveConfig(data, xid);
}

XDocWin* RegionDoc::NewWindow(XData& data)
{
    auto* window = new RegionDocWindow(this, data);
    window->Init(&data);
    return window;
}

void RegionDoc::ChangeObserverLinks(const XObserverCommand& command)
{
    XData* data = command.GetXData();
    if (!data) return;
    // An evaluation without these parts is passed over. The same two ids are senders in
    // ReceiveMessage, where their message 8 updates the table; kinds of command not named below
    // leave the links as they are.
    for (short xid : {short(XID_TRANSFORM_DATA), short(XID_CRYSTAL_DATA)}) {
        XDocData* part = data->GetDocData(xid);
        if (!part) continue;
        switch (command.GetKind()) {
        case XObserverCommand::LOADED:
        case XObserverCommand::RESET:
            part->AttachObserver(this);
            break;
        case XObserverCommand::CLOSING:
            part->DetachObserver(this);
            break;
        default:
            break;
        }
    }
}

DlgPanelWindow* RegionDoc::CreatePanelWindow(SV::Window* parent, short configuration,
                                             unsigned short panel)
{
    // A panel id has its meaning only together with the configuration: 1000 is the print set-up
    // under configuration 50, while 1000 under another configuration goes on to the table document
    // at the end.
    if (configuration == CONFIG_PRINT_PREVIEW && panel == PANEL_PRINT_SETUP)
        return new TablePrintSetup(XId(), parent, MakeResId(PANEL_PRINT_SETUP), false, true);
    if (configuration == CONFIG_PRINT_PREVIEW && panel == PANEL_PRINT_REDUCED)
        return new TableReducedPrintSetup(XId(), parent, MakeResId(PANEL_PRINT_REDUCED), true);
    if (configuration == -1 && panel == PANEL_EXPORT_SETUP)
        return RegionReportAutoExportSetup::Create(parent, XId());
    if (configuration == -1 && panel == PANEL_EXPORT_VIEW)
        return RegionReportAutoExportView::Create(parent, XId());
    return TableDoc::CreatePanelWindow(parent, configuration, panel);
}

void RegionDoc::CreateXDocument()
{
    // The check comes before the base class sets itself up, so whatever that reads from the
    // configuration files is read after the check.
    if (XApp* app = XApp::Get()) CheckRegionConfigFiles(app->GetConfigPath(), CurrentStudyId());
    TableDoc::CreateXDocument();
    const SV::String set(DefaultParameter::AutoExportName());
    DefaultParameter::SetParameterInSet(set,
                                        RegionReportConfiguredExportParameter(GetName(), XId()));
    // Works on a table parameter built from the given one and writes it back at the end, so the
    // return with 0 leaves the original unchanged. The study's default columns are filled in only
    // if the column list is empty; a list with entries is kept.
    DefaultParameter::InitParameter(set, XId(), [](Parameter& parameter) {
        TableConfiguredExportParameter table(parameter);
        if (!table.HasData()) return 0;
        if (table.GetColumnList().GetCount() == 0)
            RegionListReportInterface::CreateRegionColumns(table.GetColumnList(), CurrentStudyId());
        parameter = table;
        return 1;
    });
}

// ------------------------------------------------------------- messages

XParam RegionDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    // A result of 0 mostly means that the message is not one for this document. Most branches test
    // the table for themselves, so a known message can be answered with 1 although the evaluation
    // has no region table and nothing was done.
    if (!data) return 0;
    RegionDocData* table = GetRegionDocData(data);
    switch (from) {
    case XID_IMAGE:
    case XID_MULTI_IMAGE:
        switch (msg) {
        case 2:
            // The image's resolution has changed: the distance and area units are taken over anew
            // and the normalised state ends. SetDistanceUnit runs an Update of its own.
            if (table)
                if (OverlayOutputView* image = table->GetRegionImage().view) {
                    const ResUnit& resolution = image->GetViewResolution();
                    table->SetDistanceUnit(resolution.GetUnit(), resolution.GetWidth());
                    table->SetNormalized(false);
                    table->Invalidate(false);
                    // Only in the area mode is the calibration worked out again for the new
                    // resolution; in the other modes the new units and the redraw are enough.
                    if (table->GetRegionList().GetCalibrationMode() == REGCALI_AREA)
                        table->Recalibrate(true);
                }
            return 1;
        case 11:
            // The parameter is the address of a rectangle that belongs to the sender. The bounds
            // of the regions go in first, then those of the annotation overlays are united with
            // it; empty list entries are skipped.
            if (table && param) {
                auto& rect = *reinterpret_cast<SV::T_RECTANGLE<int32_t>*>(param);
                table->GetRegionList().GetOverlayBounds(rect, true);
                for (const OverlayPtr& o : table->GetAnnotationOverlays())
                    if (o) rect.Union(o->GetBounds(true));
            }
            return 1;
        case 1002:
            // New pixel values: the unit is set first, because RecalcAllRegions ends in an Update
            // that already shows the table. Holding the shared pointer keeps the raw data alive
            // during the integration.
            if (table)
                if (const auto raw = table->GetImageData()) {
                    table->SetActivityUnit(raw->GetActivityUnit());
                    table->RecalcAllRegions(*raw);
                    table->SetNormalized(false);
                }
            return 1;
        case 1003:
            // The answer goes through the address in the parameter. Without a region table the
            // sender's variable keeps the value it had, so the sender must set it beforehand.
            if (table && param) *reinterpret_cast<bool*>(param) = table->HasData();
            return 1;
        default:
            return 0;
        }
    case 15:
        // Message 2020 ends the normalised state only if the table can no longer be normalised;
        // the other two end it in each case.
        if (table && (msg == 1002 || msg == 2006 || (msg == 2020 && !table->CanNormalize()))) {
            table->SetNormalized(false);
            table->Invalidate(false);
        }
        return 1;
    case XID_REGION_TABLE:
        // RegionDocData::Update itself sends message 3 under this id. The answer must therefore
        // not call Update, which could send the message again without end; resetting the flag and
        // redrawing is enough.
        if (msg != 3) return 0;
        if (table) {
            table->SetNormalized(false);
            table->Invalidate(false);
        }
        return 1;
    case XID_REGION_CALIBRATION:
        // Update sends 105 after renaming the headers and 2 before a recalibration. Its message
        // 100, sent after a recalibration, falls through to the 0 below.
        if (msg == 2 || msg == 105) {
            // The calibration's unit and type, once a region calibration is bound.
            if (table) table->Invalidate(false);
            return 1;
        }
        if (msg == 200) {
            if (table) table->Update(REGCHG_LABELS);
            return 1;
        }
        return 0;
    case XID_GLP:
        if (msg != 1000) return 0;
        // The command's result is dropped: the sender gets 1 whether or not the conversion went
        // through.
        if (table) (void)DoAndDelete(RegionMenuCommands::Create(REGCMD_CONVERT_GLP, *data, *table));
        return 1;
    case XID_TRANSFORM_DATA:
        if (table && msg == 8) {
            table->Update(REGCHG_TRANSFORM_CMD);
            table->Invalidate(false);
        }
        return 1;
    case XID_CRYSTAL_DATA:
        if (table && msg == 8) {
            table->Update(REGCHG_REPORT | REGCHG_TRANSFORM | REGCHG_NUMBERS);
            table->Invalidate(false);
        }
        return 0;
    case XID_TLC2D_CONTROL:
        if (!table) return 1;
        // Message 100 recalibrates in whatever study is current, 2001 only in the TLC study. There
        // the page total can come from the plate region, so it is measured again before the
        // recalibration.
        if (msg == 100) {
            table->Update(REGCHG_RECALIBRATE);
        } else if (msg == 2001 && CurrentStudyId() == STUDY_TLC2D) {
            if (const auto raw = table->GetImageData())
                table->SetPageTotal(raw.get(), INITDATA_IDLE);
            table->Update(REGCHG_RECALIBRATE);
        }
        return 1;
    case XID_NAME_TABLES:
        if (msg != 8) return 0;
        // The name table file concerns the document rather than one table, so this runs without a
        // region table too.
        UpdateNameTableFile();
        return 1;
    default:
        return 0;
    }
}

XParam RegionDoc::ReceiveCommand(int cmd, XParam, XData* data)
{
    if (cmd != CMD_REGION_MATRIX || !data) return 0;
    RegionDocData* table = GetRegionDocData(data);
    if (!table) return 0;
    // The result is 1 only if the command could be made and was carried out. A refused or failed
    // command gives the same 0 as an unknown command id.
    std::unique_ptr<XCommand> command(RegionMenuCommands::Create(MID_MATRIX, *data, *table));
    return command ? XParam(command->Do() ? 1 : 0) : 0;
}

int32_t RegionDoc::Command(int cmd)
{
    // The base class goes first; only a code it answers with 0 reaches the message box. The final
    // 1 reports the code as handled, so it is not passed on after the user has been told.
    if (const int32_t handled = TableDoc::Command(cmd)) return handled;
    SV::String text("Sorry, not implemented yet\n (function code ");
    text += SV::String(cmd);
    text += " ) in ";
    text += GetName();
    text.ConvertLineEnd();
    SV::MessBox(GetActiveDocWin(), SV::WB_OK, XVersion::SoftwareTitleWithVersion(), text).Execute();
    return 1;
}
