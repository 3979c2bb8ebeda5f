// The calibration document, its window and its small dialogs.
#include "calibration/cali_doc.h"

#include "base/persist/text_loader.h"
#include "calibration/cali_template.h"
#include "calibration/calibration_report_interface.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/parameter_config.h"
#include "graphtable/documents/graph_table_print_panels.h"
#include "gui/numeric_ctl.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/button.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// A file of its own in the temporary folder, removed with the object.
struct TempFile
{
    TempFile()
    {
        // The trailing XXXXXX is what mkstemp replaces, in place, with a unique suffix, so it
        // needs a writable buffer and not a constant. The call also creates the file, which
        // reserves the name at once.
        std::string pattern = (std::filesystem::temp_directory_path() / "vexacalXXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            // Only the name is needed, since the users of this struct open the file again by path.
            // When mkstemp fails, path stays empty; callers test for that, and the destructor then
            // removes nothing.
            close(fd);
            path = pattern;
        }
    }
    ~TempFile()
    {
        if (!path.empty()) std::remove(path.c_str());
    }
    std::string path;
};

} // namespace

CaliDoc::CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name,
                 unsigned short resourceBase)
    : GraphTableDoc(library, moduleFile, name, resourceBase)
{
    SetFlags(FLAG_MODULE, true);
}

CaliDoc::~CaliDoc() = default;

CaliDocData* CaliDoc::GetCaliDocData(const XData& data) const
{
    // Null when the evaluation holds no data for this module or holds data of another type, so
    // callers have to test the result.
    return dynamic_cast<CaliDocData*>(data.GetDocData(XId()));
}

// The two members are plain pointers kept since the last activation, and the evaluation may have
// gone since then. The pointer is therefore looked up in the application's list before it is
// dereferenced. The last comparison also rejects an evaluation whose calibration data has been
// replaced in the meantime.
CaliDocData* CaliDoc::GetActiveData() const
{
    if (!m_activeData || !m_activeEvaluation) return nullptr;
    if (XApp* app = XApp::Get()) {
        const auto& list = app->GetXDataList();
        if (std::find(list.begin(), list.end(), m_activeEvaluation) == list.end()) return nullptr;
    }
    return GetCaliDocData(*m_activeEvaluation) == m_activeData ? m_activeData : nullptr;
}

void CaliDoc::CreateXDocument()
{
    GraphTableDoc::CreateXDocument();
    m_calibrationFormat = SV::Exchange::RegisterFormatName(SV::String(FORMAT_NAME));
    SetClipboardFormat(m_calibrationFormat);
    // The column list is filled in an export parameter built from p, and the assignment at the end
    // carries the result back into p.
    DefaultParameter::InitParameter(DefaultParameter::AutoExportName(), XId(), [](Parameter& p) {
        TableConfiguredExportParameter parameter(p);
        CalibrationReportInterface::InitCalibrationColumns(parameter.GetColumnList());
        p = parameter;
        return 1;
    });
}

void CaliDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    GraphTableDoc::InitData(data, access);
    if (CaliDocData* d = GetCaliDocData(data))
        if (ReportInterface* iface = d->GetReportInterface()) iface->InitColumns(d->GetColumns());
}

void CaliDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    GraphTableDoc::AddFilter(dialog, kind, nullptr);
    if (kind == PATH_IMPORT || kind == PATH_EXPORT)
        dialog.AddFilter(SV::String(FILTER_CALIBRATION), SV::String("*.cal"),
                         SV::String(FILE_TYPE));
}

bool CaliDoc::HasFileFormat(const SV::String&, const SV::String& filter) const
{
    // Only the filter name decides, regardless of case; the file itself is not looked at. Whether
    // its content is usable shows when ImportDoc reads it.
    return filter.IEquals(SV::String(FILTER_CALIBRATION));
}

bool CaliDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    CaliDocData* d = GetCaliDocData(data);
    if (!d) return false;
    if (!filter.IEquals(SV::String(FILTER_CALIBRATION)))
        return GraphTableDoc::ExportDoc(data, file, filter);
    CaliTemplate content(*d);
    // Beside the file and renamed into place: an export cut short leaves
    // the file that stood there whole.
    return TLoader::WriteWhole(file.GetStr(), &content, FILE_TYPE) == XERR_NONE;
}

bool CaliDoc::ImportDoc(XData& data, const SV::String& file, const SV::String& filter)
{
    CaliDocData* d = GetCaliDocData(data);
    if (!d || !filter.IEquals(SV::String(FILTER_CALIBRATION))) return false;
    // The file is read before the change is asked for, so that the audit
    // trail records only imports that took place.
    CaliTemplate content;
    {
        TLoader reader(file.GetStr(), TLOADER_READ);
        // A file that reads without error but holds no calibration counts as a failure too, so it
        // cannot empty the document.
        if (reader.Read(&content) != XERR_NONE || content.GetCalibrations().empty()) return false;
    }
    // A true result from QueryChange means the change is refused. It is asked before the first
    // modification, so a refusal leaves the old calibrations as they were.
    if (d->QueryChange(CaliDocData::CHANGE_FILE_IMPORT, file, 0)) return false;
    // Clearing first makes the import a replacement, not an addition. The report's columns and
    // rows are then rebuilt from the new calibrations, and the other modules are told last, when
    // the document is complete again.
    d->ClearCalibration();
    content.PasteTo(*d);
    if (ReportInterface* iface = d->GetReportInterface()) {
        iface->InitColumns(d->GetColumns());
        iface->InitRows(d->GetRowList());
    }
    d->CoordInit();
    d->SetDirty();
    MsgToAll(XId(), MSG_STDS_CLEARED, 0, &data);
    return true;
}

void CaliDoc::LoadConfig(XData& data, short mode)
{
    if (mode == -1) GetPrintInfo().ReadConfig(this, SV::String("Doc"));
    // The mask selects what initData loads: 0x8 for the print mode, 0x104 for an ordinary load.
    // Mode -1 takes both, as 0x104 | 0x8 = 0x10C, and it is also the only mode that reads the
    // print settings above.
    if (CaliDocData* d = GetCaliDocData(data))
        d->initData(this, mode == CONFIG_PRINT ? 0x8 : mode == -1 ? 0x10C : 0x104);
    data.InvalidateWindow(XId());
}

void CaliDoc::SaveConfig(const XData& data, short mode)
{
    GraphTableDoc::SaveConfig(data, mode);
    // The print mode ends here, after the base class has saved its part; the equation and standard
    // parameters are written for the other modes only.
    if (mode == CONFIG_PRINT) return;
    CaliDocData* d = GetCaliDocData(data);
    if (!d) return;
    ParameterWriteConfig writer(this, SV::String());
    for (const auto& c : d->GetCalibrations()) {
        c->GetEquationParam().Accept(writer);
        c->GetStdParam().Accept(writer);
    }
}

DlgPanelWindow* CaliDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    // Ids 1000 and 1020 share one class and differ in the last argument, while 1010 has the
    // reduced setup. Any other id of this kind falls through to the base class.
    if (kind == 50) {
        if (id == 1000) return new GraphTablePrintSetup(XId(), parent, MakeResId(1000), false);
        if (id == 1020) return new GraphTablePrintSetup(XId(), parent, MakeResId(1020), true);
        if (id == 1010) return new GraphTableReducedPrintSetup(XId(), parent, MakeResId(1010));
    }
    return GraphTableDoc::CreatePanelWindow(parent, kind, id);
}

void CaliDoc::ActivateXDoc(XDocWin* window, XData* data)
{
    // Both members are set before the base class runs, so code reached from there already gets the
    // new document from GetActiveData. Null data resets both, and GetActiveData then returns null.
    m_activeEvaluation = data;
    m_activeData = data ? GetCaliDocData(*data) : nullptr;
    GraphTableDoc::ActivateXDoc(window, data);
    if (m_activeData) m_activeData->InitReportHeader();
}

XParam CaliDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    if (from == XId() && data && (msg == 101 || msg == 104 || msg == 105))
        if (CaliDocData* d = GetCaliDocData(*data)) {
            // The standard selection stays locked only while the rows are rebuilt. Sorting,
            // coordinates and header follow because they work on the new rows, and the base class
            // receives the message after all of this.
            d->LockStdSelection();
            if (ReportInterface* iface = d->GetReportInterface()) iface->InitRows(d->GetRowList());
            d->ReleaseStdSelection();
            d->Resort();
            d->CoordInit();
            d->InitReportHeader();
            data->InvalidateWindow(XId());
        }
    return GraphTableDoc::ReceiveMessage(from, msg, param, data);
}

// The result refers to a member that the next call overwrites. The buffer copies shared pointers,
// not calibrations, so a later change to a calibration of the document shows here as well.
const std::vector<std::shared_ptr<Calibration>>& CaliDoc::CopyData()
{
    if (CaliDocData* d = GetActiveData())
        m_copyBuffer = d->GetCalibrations();
    else
        m_copyBuffer.clear();
    return m_copyBuffer;
}

// --- Clipboard -----------------------------------------------------------------

std::vector<uint8_t> CaliDoc::EncodeCalibrations(const CaliGraphData& data)
{
    // The loader works on files, so the bytes take a detour through a temporary one. An empty
    // result stands for failure at any step. Being declared first, the file is removed last, after
    // the stream reading it has closed.
    TempFile file;
    if (file.path.empty()) return {};
    CaliTemplate content(data);
    {
        // The inner block ends the writer's life before the file is read back, so the bytes are
        // not collected while it is still open for writing.
        TLoader writer(file.path.c_str(), TLOADER_WRITE, FILE_TYPE);
        if (writer.Write(&content) != XERR_NONE) return {};
    }
    std::ifstream in(file.path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

bool CaliDoc::DecodeCalibrations(const std::vector<uint8_t>& payload,
                                 std::vector<std::shared_ptr<Calibration>>& calibrations)
{
    // Cleared up front, so that after any failure the caller holds an empty list and no leftovers.
    calibrations.clear();
    if (payload.empty()) return false;
    TempFile file;
    if (file.path.empty()) return false;
    {
        // The stream is closed, and with that flushed, at the end of this block; the reader below
        // would otherwise risk finding an incomplete file.
        std::ofstream out(file.path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
        if (!out) return false;
    }
    CaliTemplate content;
    TLoader reader(file.path.c_str(), TLOADER_READ);
    if (reader.Read(&content) != XERR_NONE || content.GetCalibrations().empty()) return false;
    // The shared pointers keep the calibrations alive once content is destroyed on return.
    calibrations = content.GetCalibrations();
    return true;
}

bool CaliDoc::CopyToClipboard(const CaliGraphData& data) const
{
    const std::vector<uint8_t> payload = EncodeCalibrations(data);
    // Without a payload or a registered format the function leaves before it touches the
    // clipboard, whose present content then stays.
    if (payload.empty() || !m_calibrationFormat) return false;
    return SV::Clipboard::CopyData(payload.data(), uint32_t(payload.size()), m_calibrationFormat);
}

// --- Edit handlers ---------------------------------------------------------------

int32_t CaliDoc::EditCut(XEdit*)
{
    return 0;
}

int32_t CaliDoc::EditCopy(XEdit*)
{
    return 1;
}

int32_t CaliDoc::EditDelete(XEdit*)
{
    return 1;
}

int32_t CaliDoc::EditPaste(XEdit*)
{
    CaliDocData* d = GetActiveData();
    if (!d) return 0;
    std::vector<std::shared_ptr<Calibration>> calibrations;
    // Decoding comes before the change query, so unusable clipboard data neither raises the
    // question nor clears the document. The return value does not tell success: it is 0 only
    // without an active document, and 1 also after a refused or failed paste.
    if (!m_calibrationFormat ||
        !DecodeCalibrations(SV::Clipboard::PasteData(m_calibrationFormat), calibrations))
        return 1;
    if (d->QueryChange(CaliDocData::CHANGE_CLIPBOARD_IMPORT, SV::String(), 0)) return 1;
    d->ClearCalibration();
    d->PasteData(&calibrations, 2);
    if (ReportInterface* iface = d->GetReportInterface()) {
        iface->InitColumns(d->GetColumns());
        iface->InitRows(d->GetRowList());
    }
    d->CoordInit();
    d->SetDirty();
    MsgToAll(XId(), MSG_STDS_CLEARED, 0, d->GetXData());
    return 1;
}

int32_t CaliDoc::EditSelect(XEdit*)
{
    if (CaliDocData* d = GetActiveData()) {
        // The rows are selected before the lock is taken; the lock then spans the broadcast, so
        // receivers react while the standard selection is held.
        d->SelectAllRows();
        d->LockStdSelection();
        MsgToAll(XId(), 1, 0, d->GetXData());
        d->ReleaseStdSelection();
    }
    return 1;
}

int32_t CaliDoc::EditUnselect(XEdit*)
{
    if (CaliDocData* d = GetActiveData()) {
        d->UnselectAllRows();
        MsgToAll(XId(), 1, 0, d->GetXData());
    }
    return 1;
}

int32_t CaliDoc::EditActivate(SV::Menu* menu)
{
    if (!menu) return 1;
    CaliDocData* d = GetActiveData();
    // The first calibration alone decides: without one, or with one that has no standards, there
    // is nothing to select or copy.
    const auto first = d ? d->GetCalibration(0) : nullptr;
    const bool stds = first && first->GetStdCount() > 0;
    menu->EnableItem(ITEM_SELECT, stds);
    menu->EnableItem(ITEM_COPY, stds);
    // Asks just for the presence of the format. The content is decoded when the paste is carried
    // out and can still be rejected there.
    menu->EnableItem(ITEM_PASTE,
                     d && m_calibrationFormat && SV::Clipboard::HasFormat(m_calibrationFormat));
    for (unsigned short id : {ITEM_CUT, ITEM_DELETE, ITEM_SELECT_7, ITEM_SELECT_8})
        menu->EnableItem(id, false);
    return 1;
}

// --- Window ------------------------------------------------------------------------

CaliDocWindow::CaliDocWindow(CaliDoc* doc, XData& data) : GraphTableDocWindow(doc, data, true)
{
    ChangeEdit(XEditAction(LINK(doc, CaliDoc, EditCut), LINK(doc, CaliDoc, EditCopy),
                           LINK(doc, CaliDoc, EditPaste), LINK(doc, CaliDoc, EditDelete),
                           LINK(doc, CaliDoc, EditSelect), LINK(doc, CaliDoc, EditUnselect)),
               LINK(this, GraphTableDocWindow, EditCopyContent), LINK(doc, CaliDoc, EditActivate));
    // The table window exists now: the column widths follow the headers.
    if (CaliDocData* d = doc ? doc->GetCaliDocData(data) : nullptr) d->InitReportHeader();
}

CaliDocWindow::~CaliDocWindow() = default;

// --- Dialogs -------------------------------------------------------------------------

DlgWarnStds::DlgWarnStds(SV::Window* parent, const SV::String& title)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    SetText(title);
}

DlgWarnStds::~DlgWarnStds() = default;

DlgDeleteStds::DlgDeleteStds(SV::Window* parent, const SV::String& title)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    SetText(title);
}

DlgDeleteStds::~DlgDeleteStds() = default;

DlgEnterStds::DlgEnterStds(SV::Window* parent, const SV::String& title)
    : SV::ModalDialog(parent, SV::ResId(RID))
{
    m_text34 = std::make_unique<SV::FixedText>(this, SV::ResId(34));
    m_text35 = std::make_unique<SV::FixedText>(this, SV::ResId(35));
    m_text36 = std::make_unique<SV::FixedText>(this, SV::ResId(36));
    // Shares the number 36 with the fixed text above, but is a control of a different type.
    m_value = std::make_unique<FloatField>(this, SV::ResId(36));
    m_value->ChangeDigits(2, true);
    m_unit = std::make_unique<SV::ComboBox>(this, SV::ResId(33));
    m_clear = std::make_unique<SV::PushButton>(this, SV::ResId(3));
    m_clear->ChangeClickHdl(LINK(this, DlgEnterStds, ClearHdl));
    SetText(title);
}

DlgEnterStds::~DlgEnterStds() = default;

void DlgEnterStds::SetStd(int index, const char*)
{
    m_text34->SetText(SV::String("Change standard value of "));
    // The index counts from zero and the text from one: index 0 reads "1. standard". The name
    // argument is not used.
    m_text35->SetText(SV::String(std::to_string(index + 1).c_str()) + ". standard");
}

void DlgEnterStds::SetTexts(const SV::String& first, const SV::String& second)
{
    // Writes to the same two lines as SetStd, so the later of the two calls determines what is
    // shown.
    m_text34->SetText(first);
    m_text35->SetText(second);
}

void DlgEnterStds::SetValue(double value, const SV::String& unit)
{
    m_value->SetValue(value);
    m_unit->SetText(unit);
}

double DlgEnterStds::GetValue() const
{
    return m_value->GetValue();
}

SV::String DlgEnterStds::GetValueString() const
{
    // The text as it stands in the field, where GetValue gives the number.
    return m_value->GetText();
}

SV::String DlgEnterStds::GetUnit() const
{
    return m_unit->GetText();
}

int32_t DlgEnterStds::ClearHdl(SV::PushButton*)
{
    // A return code of its own lets the caller tell clearing from the dialog's other endings; the
    // value field is left as it is.
    EndDialog(RET_CLEAR);
    return 1;
}
