// The run-length document: its parts of every evaluation, settings, panels,
// messages and commands, the edit menu and the clipboard hand-over.
#include "modules/run-length/runlen_doc.h"

#include "calcurves/calibration.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane_list.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/graph_table_print_panels.h"
#include "gui/x_key.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_commands.h"
#include "modules/run-length/runlen_dialogs.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/run-length/runlen_import.h"
#include "modules/run-length/runlen_report_interface.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"

#include <cstring>
#include <random>

namespace {

// Puts the run-length columns into an export parameter. The change is made on a table parameter
// built from the caller's object and then assigned back, so without the assignment the caller
// would not get the column list. It reports success in every case.
bool InitRunlenExportParameter(Parameter& parameter)
{
    TableConfiguredExportParameter exported(parameter);
    MakeRunlenColumns(exported.GetColumnList(), 0);
    parameter = exported;
    return true;
}

// The clipboard token: a number of this process, then the serial the named
// evaluation's run-length part carries.
constexpr size_t TOKEN_SIZE = 16;

// The number is drawn once, on the first call, and kept for the life of the process. Two draws of
// the random device fill the upper and the lower 32 bits. EvaluationOfToken compares it with the
// first half of a token, so an entry left by another run of the program does not match.
uint64_t Session()
{
    static const uint64_t session = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device()) ^ 1u;
    }();
    return session;
}

// Counts from 1, because the increment comes before the return. 0 therefore stays free to mean
// "never copied", which CopyToClipboard and EvaluationOfToken both rely on.
uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

} // namespace

RunlenDoc::RunlenDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : GraphTableDoc(library, moduleFile, name, 0)
{
    SetFlags(FLAG_CLEARED, false);
    m_current = nullptr;
}

RunlenDoc::~RunlenDoc() = default;

// Announces the two part ids that NewDocData can build. An id added here needs a branch there too,
// since NewDocData answers null for anything else.
void RunlenDoc::InitDocDataXIds()
{
    AddUniqueXID(RunlenIds::DOCUMENT);
    AddUniqueXID(RunlenIds::IMPORT);
}

// Builds the part for an id. The run-length part is also initialised from this document's settings
// before it is handed out, while the import part is only constructed.
XDocData* RunlenDoc::NewDocData(short xid, XData* data)
{
    if (xid == RunlenIds::DOCUMENT) {
        auto* d = new RunlenDocData(this, xid, data);
        d->initData(this, 0x105);
        return d;
    }
    if (xid == RunlenIds::IMPORT) return new RunlenImportDocData(xid, data);
    return nullptr;
}

// Attaches the part to the evaluation's own lanes. An evaluation without a run-length part is left
// alone.
void RunlenDoc::InitData(XData& data, INITDATA_ACCESS)
{
    if (RunlenDocData* d = RunlenAccess::GetDocData(&data))
        d->SetLanes(RunlenAccess::GetLaneData(&data), 0);
}

// The base class sets the menu up first and its result is dropped. The select handler is changed
// afterwards, so that a handler set by the base class does not replace TableMenuSelectHdl.
bool RunlenDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    (void)GraphTableDoc::InitBackMenu(id, menu);
    // The table's own items go on to the table; "Change Profile Names..."
    // is the document's.
    if (id == GraphTableDocWindow::MENU_TABLE && menu)
        menu->ChangeSelectHdl(LINK(this, RunlenDoc, TableMenuSelectHdl));
    return true;
}

// The settings are read into the part first and InitData runs after that, because it builds the
// columns, rows and graph from what the part then holds. The print settings are read only for
// access -1.
void RunlenDoc::LoadConfig(XData& data, short access)
{
    if (access == -1) GetPrintInfo().ReadConfig(this, SV::String("Doc"));
    if (RunlenDocData* d = RunlenAccess::GetDocData(&data)) {
        d->initData(this, access == CONFIG_PRINT ? 8 : 0x104);
        d->InitData(data, INITDATA_ACCESS(6));
    }
}

// Writes the settings that RunlenDocData::initData reads back. The draw flags, the two font sizes
// and the direction use the same key names there, so a key renamed on one side only would fall
// back to its default on the next load. For printing only the base class saves.
void RunlenDoc::SaveConfig(const XData& data, short access)
{
    GraphTableDoc::SaveConfig(data, access);
    if (access == CONFIG_PRINT) return;
    RunlenDocData* d = RunlenAccess::GetDocData(&data);
    if (!d) return;
    const Calibration& cali = d->GetCali();
    WriteKey(SV::String("Unit"), cali.GetStdUnit());
    WriteKey(SV::String("Digits"), cali.GetStdDigits());
    // A flag is stored as 1 or 0. The reading side takes any value other than 0 as set.
    const auto flag = [&](const char* key, uint32_t bit) {
        WriteKey(SV::String(key), short(cali.HasAllFlags(bit) ? 1 : 0));
    };
    flag("DrawOnImage", RUNLEN_DRAW_ON_IMAGE);
    flag("DrawOnLanes", RUNLEN_DRAW_ON_LANES);
    flag("DrawGrid", RUNLEN_DRAW_GRID);
    WriteKey(SV::String("ImageFontSize"), d->GetFontHeight(0));
    WriteKey(SV::String("LaneFontSize"), d->GetFontHeight(1));
    WriteKey(SV::String("Direction"), d->GetApply());
}

DlgPanelWindow* RunlenDoc::CreatePanelWindow(SV::Window* parent, short context, unsigned short id)
{
    // The scope lives until the return, so the module's resources are current while the panel is
    // built, also when the base class builds it. The two overlay panels share resource 1100 and
    // differ only in the mode: 0 for the image, 1 for the lane profiles.
    RunlenResourceScope scope(this);
    if ((context == RunlenIds::GREY_IMAGE || context == RunlenIds::MULTI_IMAGE) && id == 1100)
        return new RunlengthOverlaySetup(parent, MakeResId(1100), 0);
    if (context == RunlenIds::PROFILE && id == 1100)
        return new RunlengthOverlaySetup(parent, MakeResId(1100), 1);
    if (context == 50 && id == 1000)
        return new GraphTablePrintSetup(XID, parent, MakeResId(1000), false);
    if (context == 50 && id == 1020)
        return new GraphTablePrintSetup(XID, parent, MakeResId(1020), true);
    if (context == 50 && id == 1010)
        return new GraphTableReducedPrintSetup(XID, parent, MakeResId(1010));
    return GraphTableDoc::CreatePanelWindow(parent, context, id);
}

// Only access 0 and 3 concern the import part. It is created here when the evaluation has none,
// because registering needs an existing object whose fields the list can refer to.
void RunlenDoc::RegistrateData(XLoadList* list, XData* data, short access)
{
    XAppExtension::RegistrateData(list, data, access);
    if (!data || (access != 0 && access != 3)) return;
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(data);
    if (!import) {
        import = new RunlenImportDocData(RunlenIds::IMPORT, data);
        data->AddDocData(import);
    }
    import->Registrate(list, access, nullptr);
}

// The standard file is checked before the base class creates the document. The clipboard format is
// registered afterwards, and as long as its id is 0 both CopyToClipboard and PasteFromClipboard
// refuse to work.
void RunlenDoc::CreateXDocument()
{
    if (XApp* app = XApp::Get()) (void)app->CheckConfigFile(SV::String(STANDARD_FILE));
    GraphTableDoc::CreateXDocument();
    m_format = SV::Exchange::RegisterFormatName(SV::String(FORMAT_NAME));
    SetClipboardFormat(m_format);
    DefaultParameter::InitParameter(DefaultParameter::AutoExportName(), XID, [](Parameter& p) {
        return InitRunlenExportParameter(p) ? 1 : 0;
    });
}

XDocWin* RunlenDoc::NewWindow(XData& data)
{
    return new RunlenDocWindow(this, data);
}

// The current part is changed before the base class runs, so anything it calls already sees the
// new evaluation. The pointer is null when no part is found, which is why the edit handlers test
// it.
void RunlenDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    m_current = RunlenAccess::GetDocData(data);
    GraphTableDoc::ActivateXDoc(window, data);
}

// ------------------------------------------------------------ calibration

XERROR RunlenDoc::Recalibrate(RunlenDocData& data, XData* evaluation, bool bands)
{
    // The bands get new values only after a successful calibration, since they are computed from
    // it. Renormalize runs in both cases, and the caller still receives the error of the
    // calibration after it has been shown.
    const XERROR e = data.Calibrate(0);
    if (e != XERR_NONE)
        ShowCalibrationError(e, evaluation);
    else if (bands)
        (void)data.CalibratePeaks(0);
    (void)data.Renormalize(data.GetApply(), true);
    return e;
}

// Being static, this looks the document up through the application. When there is none, the name
// constant stands in for the document's name in the message. Standards that run different ways
// have a dialog of their own; the other errors go through the general message.
void RunlenDoc::ShowCalibrationError(XERROR error, XData* evaluation)
{
    XApp* app = XApp::Get();
    auto* doc = app ? dynamic_cast<RunlenDoc*>(app->XDocAtXId(XID)) : nullptr;
    if (error == RUNLEN_ERR_DIRECTION) {
        // The scope has to come before the dialog, whose constructor needs the module's resources.
        // Locals are destroyed in reverse order, so the dialog is gone before the previous
        // resources return.
        RunlenResourceScope scope(doc);
        ErrStdOrientation dialog(RunlenAccess::AppWindow());
        if (evaluation) evaluation->InitDialog(dialog, 2);
        (void)dialog.Execute();
        return;
    }
    XErrorMessage(error, doc ? doc->GetName().GetStr() : NAME);
}

// Without a single standard no command is made and the answer is false. Otherwise the answer is
// the command's own result, which the menu handler and ReceiveCommand turn into 1 or 0.
bool RunlenDoc::DeleteStandards(XData* data)
{
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!d || d->PeakCount(RunlenIds::BAND_STD, false, false) <= 0) return false;
    DeleteRStdCommand command(*data, d);
    return command.Do();
}

// ------------------------------------------------------------ messages

XParam RunlenDoc::ReceiveMessage(short sender, int kind, XParam param, XData* data)
{
    using namespace RunlenIds;
    // Each message concerns one evaluation. Its run-length part, lanes and import part may each be
    // missing, so the branches below test what they use.
    if (!data) return 0;
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    LaneData* lanes = RunlenAccess::GetLaneData(data);
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(data);
    // Read once, before the message is handled. While the calibration comes from another
    // evaluation, several lane messages go to the import part instead of starting a calibration
    // from this evaluation's own bands.
    const bool imported = d && d->GetCali().HasAllFlags(CALI_IMPORTED);
    const auto repaint = [&] { data->InvalidateWindow(DOCUMENT); };
    // Passes the message on unchanged. Without an import part it counts as handled and gives 1.
    const auto handOver = [&]() -> XParam {
        return import ? import->ReceiveMessage(sender, kind, param, data) : 1;
    };
    const auto recalibrate = [&] {
        if (d) (void)Recalibrate(*d, data, true);
    };
    // The lanes changed: recalibrated when the bands did (0x10), else only
    // the table's selection follows.
    const auto lanesChanged = [&] {
        // The part is not tested here, because both uses stand behind the null test of the PROFILE
        // branch. A param of 0x11 contains 0x10 and so recalibrates; a param of 0x01 only moves
        // the table's selection.
        d->MarkChanged();
        d->LaneInit();
        if (param & 0x10) {
            recalibrate();
            repaint();
        } else {
            d->SelectStandardRows(-1);
        }
    };
    // A changed image brings a new pixel length and raw size, which affect units and drawing. The
    // calibration itself is not repeated.
    const auto pixelLength = [&] {
        if (!d) return;
        d->TakeImage(*data);
        repaint();
    };
    switch (sender) {
    case APP:
        if (kind == 1003) pixelLength();
        return 0;
    case GREY_IMAGE:
    case MULTI_IMAGE:
        if (kind == 2) pixelLength();
        return 1;
    case EVENTS:
        // These two kinds matter to the import part alone. Without one the answer is 0, unlike the
        // 1 that handOver would give.
        if (kind == 2004 || kind == 2006) return import ? handOver() : 0;
        // Here param carries the pointer to the source evaluation. The import part is made on
        // demand, so a first import works on an evaluation that never had one.
        if (kind == MSG_IMPORT) {
            if (!import) {
                import = new RunlenImportDocData(IMPORT, data);
                data->AddDocData(import);
            }
            import->import(reinterpret_cast<XData*>(param));
            return 1;
        }
        // ClearCalibration takes the imported flag away before it informs the import part. If this
        // message arrives again after that, the flag is no longer found and nothing more happens.
        if (kind == MSG_DROP_IMPORT && imported) d->ClearCalibration();
        return 1;
    case PROFILE:
        if (!d) return 1;
        switch (kind) {
        case 1000:
            // The part is marked and takes over the lanes even with an import, and only the
            // calibration is left to the import part. For kind 1001 the import part gets the
            // message before anything is touched here.
            d->MarkChanged();
            d->LaneInit();
            if (imported) return handOver();
            recalibrate();
            return 1;
        case 1001:
            if (imported) return handOver();
            lanesChanged();
            return 1;
        case 1019:
            if ((param & 1) && !imported) lanesChanged();
            return 1;
        case 1002:
        case 1015:
        case 1016:
            // Only the low 16 bits decide. With a param of 0x20001 they are 1 and the window is
            // just redrawn; any other low word marks the part, takes the lanes over again and
            // recalibrates.
            if ((param & 0xFFFF) != 1) {
                d->MarkChanged();
                d->LaneInit();
                recalibrate();
            }
            repaint();
            return 1;
        case 1003:
            // The standards have not changed, so the existing calibration is kept and only the
            // values of the bands are computed again.
            if (imported) return handOver();
            (void)d->CalibratePeaks(0);
            return 1;
        case 1004:
            if (param & 0x10) {
                d->MarkChanged();
                recalibrate();
            }
            repaint();
            return 1;
        case 1005:
            // A param of 4 leads to a full calibration, with an import as well. Any other value
            // goes to the import part, or without an import only gives the bands new values.
            if (param == 4) {
                d->MarkChanged();
                recalibrate();
                repaint();
                return 1;
            }
            if (imported) return handOver();
            (void)d->CalibratePeaks(0);
            return 1;
        case 1006:
            d->MarkChanged();
            if (imported) return handOver();
            return 1;
        case 1012:
            // The lane selection is copied to the records before the table's selection is set, so
            // that the rows follow the new state and not the one before it.
            if (lanes) d->SyncLaneSelection(*lanes);
            d->SelectStandardRows(-1);
            return 1;
        case 1013:
            d->SelectStandardRows(-1);
            return 1;
        default:
            return 0;
        }
    case DOCUMENT:
        if (!d) return 1;
        switch (kind) {
        case MSG_UNIT_CHANGED:
            // A new unit changes the columns and the drawing, but needs no calibration.
            d->MarkChanged();
            d->UpdateReportColumns(0);
            repaint();
            return 1;
        case MSG_METHOD_CHANGED:
        case MSG_STDS_CHANGED:
            // A change of method also changes the columns. After that it shares the path of
            // changed standards, which rebuilds the list of standards, and then falls into the
            // recalibration that a changed equation needs as well.
            if (kind == MSG_METHOD_CHANGED) d->UpdateReportColumns(0);
            d->InitStdInfoList();
            [[fallthrough]];
        case MSG_EQUATION_CHANGED:
        case 1005:
            d->MarkChanged();
            recalibrate();
            // The rows are filled after the calibration so that they show its results, and sorted
            // last because new values can change their order.
            if (ReportInterface* iface = d->GetReportInterface())
                (void)iface->InitRows(d->GetRowList());
            d->Resort();
            repaint();
            return 1;
        case MSG_LANE_SELECTION:
        case MSG_BAND_SELECTION:
            d->SelectStandardRows(-1);
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

XParam RunlenDoc::ReceiveCommand(int command, XParam param, XData* data)
{
    switch (command) {
    case CMD_DELETE_STDS:
        return DeleteStandards(data) ? 1 : 0;
    // The param holds two arguments: the low 16 bits go to Normalize as a number and the high 16
    // bits as a yes or no. 0x10002 gives 2 and true. A failed calibration ends the command with 0
    // and, unlike in Recalibrate, shows no message.
    case CMD_NORMALIZE: {
        RunlenDocData* d = RunlenAccess::GetDocData(data);
        if (!d) return 0;
        d->LaneInit();
        if (d->Calibrate(0) != XERR_NONE) return 0;
        return d->Normalize(short(param & 0xFFFF), ((param >> 16) & 0xFFFF) != 0) == XERR_NONE ? 1
                                                                                               : 0;
    }
    // The param is the set of flags a selected band must carry; 0 takes every selected band.
    case CMD_ENTER_STDS:
        return EnterStandards(data, int32_t(param)) ? 1 : 0;
    case CMD_COPY:
        return CopyToClipboard(data) ? 1 : 0;
    case CMD_PASTE:
        return PasteFromClipboard(data) ? 1 : 0;
    default:
        return 0;
    }
}

// The base class has the first say, and only an id it does not handle is looked at here. The
// profile names belong to the lane document, so the command is sent there for the active
// evaluation, and it counts as handled whatever the answer is.
int32_t RunlenDoc::Command(int id)
{
    if (GraphTableDoc::Command(id)) return 1;
    if (id == MENU_PROFILE_NAMES) {
        XApp* app = XApp::Get();
        (void)RunlenAccess::CmdToXId(RunlenIds::PROFILE, 1010, 0,
                                     app ? app->GetActiveData() : nullptr);
        return 1;
    }
    return 0;
}

// This handler receives every selection of the table menu since InitBackMenu put it in place. All
// items but the profile names must therefore be passed on to the table part, or they would do
// nothing.
int32_t RunlenDoc::TableMenuSelectHdl(SV::Menu* menu)
{
    if (!menu) return 0;
    if (menu->GetCurItemId() == MENU_PROFILE_NAMES) return Command(MENU_PROFILE_NAMES);
    XData* data = GetXData();
    GraphTableDocData* d = data ? GetGraphTableData(*data) : nullptr;
    return d ? d->GetTablePart().BackTableSelectHdl(menu) : 0;
}

// ------------------------------------------------------------ clipboard

std::vector<uint8_t> RunlenDoc::ClipboardToken(const RunlenDocData& data)
{
    // Bytes 0 to 7 hold the process number and bytes 8 to 15 the serial, both in the machine's own
    // byte order. That is enough, as only the same process accepts the token. A part that was
    // never copied gives a token with serial 0, which EvaluationOfToken rejects.
    std::vector<uint8_t> token(TOKEN_SIZE);
    const uint64_t session = Session(), serial = data.GetClipboardSerial();
    std::memcpy(token.data(), &session, 8);
    std::memcpy(token.data() + 8, &serial, 8);
    return token;
}

// Finds the evaluation by searching the open ones for the serial, so the clipboard never has to
// hold a pointer and a closed evaluation is simply not found. Serial 0 must be refused before the
// search, since it would match the first part that was never copied.
XData* RunlenDoc::EvaluationOfToken(const std::vector<uint8_t>& token)
{
    if (token.size() != TOKEN_SIZE) return nullptr;
    uint64_t session = 0, serial = 0;
    std::memcpy(&session, token.data(), 8);
    std::memcpy(&serial, token.data() + 8, 8);
    XApp* app = XApp::Get();
    if (!app || session != Session() || serial == 0) return nullptr;
    for (XData* data : app->GetXDataList()) {
        const RunlenDocData* d = RunlenAccess::GetDocData(data);
        if (d && d->GetClipboardSerial() == serial) return data;
    }
    return nullptr;
}

// Puts only the token on the clipboard, not the calibration, so a later paste takes the source as
// it is at that moment. The serial is given at the first copy and then kept, which lets tokens
// from earlier copies still find the evaluation.
bool RunlenDoc::CopyToClipboard(XData* data)
{
    RunlenDocData* d = RunlenAccess::GetDocData(data);
    if (!d || !m_format) return false;
    if (d->GetClipboardSerial() == 0) d->SetClipboardSerial(NextSerial());
    (void)SV::Clipboard::Clear();
    const std::vector<uint8_t> token = ClipboardToken(*d);
    return SV::Clipboard::CopyData(token.data(), uint32_t(token.size()), m_format);
}

bool RunlenDoc::PasteFromClipboard(XData* data)
{
    if (!data || !m_format) return false;
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(data);
    if (!import) {
        import = new RunlenImportDocData(RunlenIds::IMPORT, data);
        data->AddDocData(import);
    }
    if (!SV::Clipboard::HasFormat(m_format)) return false;
    XData* source = EvaluationOfToken(SV::Clipboard::PasteData(m_format));
    // The source is null when its evaluation has been closed or the token is foreign, and an
    // evaluation is not pasted into itself. After the import the change of method is announced to
    // all, which is the message that makes this document renew columns, standards and rows.
    if (!source || source == data) return false;
    import->GetImport().importcomplete(data, source);
    (void)RunlenAccess::MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_METHOD_CHANGED, 0, data);
    return true;
}

// ------------------------------------------------------------ edit menu

int32_t RunlenDoc::EditDelete(XEdit*)
{
    XApp* app = XApp::Get();
    return DeleteStandards(app ? app->GetActiveData() : nullptr) ? 1 : 0;
}

// The sign of the count chooses the message: above 0 the band selection changed, below 0 the lane
// selection. With 0 nothing is announced. The count itself is returned.
int32_t RunlenDoc::EditSelect(XEdit*)
{
    if (!m_current) return 0;
    const int r = m_current->PeakSelectAll(RunlenIds::BAND_STD, true);
    XData* data = m_current->GetXData();
    if (r > 0) (void)MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_BAND_SELECTION, 1, data);
    if (r < 0) (void)MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_LANE_SELECTION, 1, data);
    return r;
}

int32_t RunlenDoc::EditUnselect(XEdit*)
{
    if (!m_current) return 1;
    // The message goes out only when something was really unselected, but the command counts as
    // handled either way.
    if (m_current->PeakUnselectAll(RunlenIds::BAND_STD, true) != 0)
        (void)MsgToAll(RunlenIds::DOCUMENT, RunlenIds::MSG_BAND_SELECTION, 1,
                       m_current->GetXData());
    return 1;
}

// Sets the state of the edit items from the current part. Cut, copy and paste are switched off in
// every case, before the part is looked at.
int32_t RunlenDoc::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    for (unsigned short id : {ITEM_PASTE, ITEM_CUT, ITEM_COPY})
        menu->EnableItem(id, false);
    if (!m_current) {
        for (unsigned short id : {ITEM_COPY_CONTENT, ITEM_DELETE, ITEM_SELECT})
            menu->EnableItem(id, false);
        return 1;
    }
    // One selected map is enough to offer copying the content.
    bool maps = false;
    for (int i = 0; i < m_current->GetCoordCount(); ++i)
        maps = maps || m_current->GetMap(i).IsSelected();
    const bool stds = m_current->PeakCount(RunlenIds::BAND_STD, false, false) > 0;
    menu->EnableItem(ITEM_COPY_CONTENT, maps);
    menu->EnableItem(ITEM_DELETE, stds);
    // Selecting is offered while the restricted count of standards differs from the full one. With
    // 3 against 5 the item is on; with 5 against 5, or 0 against 0, there is nothing left to
    // select and it is off.
    menu->EnableItem(ITEM_SELECT, m_current->PeakCount(RunlenIds::BAND_STD, true, true) !=
                                      m_current->PeakCount(RunlenIds::BAND_STD, false, false));
    menu->EnableItem(ITEM_UNSELECT, stds);
    return 1;
}

// ------------------------------------------------------------ window

RunlenDocWindow::RunlenDocWindow(RunlenDoc* document, XData& data)
    : GraphTableDocWindow(document, data, true)
{
    // Delete, select and unselect are linked to the document, and so is the update of the menu,
    // while copying the content stays with the window.
    ChangeEdit(
        XEditAction(SV::Link(), SV::Link(), SV::Link(), LINK(document, RunlenDoc, EditDelete),
                    LINK(document, RunlenDoc, EditSelect), LINK(document, RunlenDoc, EditUnselect)),
        LINK(this, GraphTableDocWindow, EditCopyContent), LINK(document, RunlenDoc, EditActivate));
    SetXId(RunlenDoc::XID);
}

RunlenDocWindow::~RunlenDocWindow() = default;
