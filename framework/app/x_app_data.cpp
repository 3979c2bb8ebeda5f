// The application's open evaluations: activation, initialisation, loading
// with signature check, autosave, and the document window positions that a
// control keeps.

#include "framework/app/x_app.h"

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/study.h"
#include "framework/data/x_ctl_data.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_control.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/extension/x_document.h"
#include "framework/files/signing_keys.h"
#include "framework/window/x_doc_win.h"
#include "framework/x_ids.h"
#include "platform/sv/application.h"
#include "platform/sv/config.h"
#include "platform/sv/menu.h"
#include "platform/sv/sysdepen.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

// The main menu bar's item that carries the active document's popup.
constexpr uint16_t MENU_DOCUMENT = 3000;
// Positions count from zero, so the item goes in as the fourth entry of the bar.
constexpr uint16_t MENU_DOCUMENT_POS = 3;
// Message the autosave timer posts to the main window.

void RemoveDocumentMenu(SV::MenuBar* bar)
{
    if (!bar) return;
    uint16_t pos = bar->GetItemPos(MENU_DOCUMENT);
    if (pos == SV::MENU_ITEM_NOTFOUND) return;
    // The popup comes from the document and is only lent to the bar, so it is detached before the
    // item that carries it is removed.
    bar->ChangePopupMenu(MENU_DOCUMENT, nullptr);
    bar->RemoveItem(pos);
}

template <class F> void ForEachDocument(const XAppExtList* list, F&& f)
{
    if (!list) return;
    for (XAppExtension* e : *list)
        if (auto* document = dynamic_cast<XDocument*>(e)) f(document);
}

// Null entries and extensions whose XId is -1 are passed over, so f can use the pointer and its
// XId unchecked. The loop runs on the list itself, so f must not add or remove entries.
template <class F> void ForEach(const XAppExtList* list, F&& f)
{
    if (!list) return;
    for (XAppExtension* e : *list)
        if (e && e->XId() != -1) f(e);
}

// A smaller zOrder comes first, so orders 2, 0, 1 become 0, 1, 2. The sort is stable: entries with
// the same zOrder keep the order they had.
void SortByOrder(std::vector<XWindowPos>& positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [](const XWindowPos& a, const XWindowPos& b) { return a.zOrder < b.zOrder; });
}

} // namespace

bool XApp::ConnectAutoSaveTimer()
{
    // This binds the handler without starting the timer. AutoSaveData starts it again at the end
    // of each pass.
    m_autoSaveTimer.SetTimeoutHdl(SV::Link::Make<&XApp::AutoSaveTimerHdl>(this));
    return true;
}

void XApp::AddXData(XData* data)
{
    // The list holds plain pointers and takes no ownership. RemoveXData erases the first match, so
    // an evaluation has to be added just once.
    if (data) m_dataList.push_back(data);
}

// Takes the evaluation out of the list without deleting it; a pointer that is not in the list
// leaves the list unchanged. The loading mark is dropped as well, otherwise GetOpenXDataList would
// compare against a dead address and could hide a later evaluation allocated at the same place.
void XApp::RemoveXData(XData* data)
{
    auto it = std::find(m_dataList.begin(), m_dataList.end(), data);
    if (it != m_dataList.end()) m_dataList.erase(it);
    if (data == m_loadingData) m_loadingData = nullptr;
}

// Returns a snapshot without the evaluation that is still being loaded. As it is a copy, the
// caller may close evaluations while walking through it.
std::vector<XData*> XApp::GetOpenXDataList() const
{
    std::vector<XData*> open;
    for (XData* data : m_dataList)
        if (data != m_loadingData) open.push_back(data);
    return open;
}

// Makes the application forget an evaluation that is going away. The active pointer must go too,
// because ShowDocData and the message calls fall back on it when they get no data. The extensions
// are not told here: MsgDeleteToAll tells them first and then ends in this method.
void XApp::ReceiveDeleteMessage(XData* data)
{
    if (data == m_activeData) m_activeData = nullptr;
    RemoveXData(data);
}

XData* XApp::NewDoc(short xid, void* a, void* b)
{
    XDocument* document = XDocAtXId(xid);
    if (!document) return nullptr;
    XData* data = document->NewDoc(a, b);
    // A first visible window turns the initial menu bar into the main one, so the menus are
    // checked after the document has done its work.
    if (data) CheckAppMenu();
    return data;
}

// Without data the active evaluation is meant. The result is false when there is neither, or when
// no document has this XId.
bool XApp::ShowDocData(short xid, XData* data)
{
    if (!data) data = m_activeData;
    if (!data) return false;
    XDocument* document = XDocAtXId(xid);
    if (!document) return false;
    // A window that exists is brought up again, so a repeated call does not create a second one
    // for the same document and evaluation.
    if (data->HasWindow(xid)) return data->ShowWindow(xid);
    return document->NewDoc(data, nullptr, nullptr);
}

// Works in two passes: first it collects the documents whose window was open, then it shows them,
// so no window is created while the document list is being walked. The state of the document with
// XId 12, for example, is looked up as part 712.
void XApp::ReopenDocWindows(XData* data)
{
    // A document's window part carries the document's XId plus this.
    constexpr short kWindowPartOffset = 700;
    if (!data || !m_documents) return;
    std::vector<short> reopen;
    ForEach(m_documents, [&](XAppExtension* e) {
        const short xid = e->XId();
        if (data->HasWindow(xid)) return;
        const auto* state =
            dynamic_cast<const XDocWinData*>(data->GetDocData(short(xid + kWindowPartOffset)));
        // A missing part, or one of another type, gives a null state, and that document stays
        // closed.
        if (state && state->IsSaved() && state->IsOpen()) reopen.push_back(xid);
    });
    for (short xid : reopen)
        (void)ShowDocData(xid, data);
}

void XApp::HideAllDocWin()
{
    // The loop runs over a copy, so a change to m_dataList during the calls cannot invalidate the
    // iteration. The other loops here that call into evaluations mostly do the same.
    for (XData* data : std::vector<XData*>(m_dataList))
        data->HideAll();
}

void XApp::ShowAllDocWin()
{
    for (XData* data : std::vector<XData*>(m_dataList))
        data->ShowAll();
}

void XApp::RestoreAllDocWin(unsigned short mode)
{
    for (XData* data : std::vector<XData*>(m_dataList))
        data->RestoreAll(mode);
}

// Hands fn the part with this XId from each evaluation that has one; the others are skipped. The
// user value is passed through unchanged.
void XApp::EnumXDocData(short xid, void (*fn)(XDocData*, int32_t), int32_t user)
{
    if (!fn) return;
    for (XData* data : std::vector<XData*>(m_dataList))
        if (XDocData* part = data->GetDocData(xid)) fn(part, user);
}

void XApp::EnumXDocWin(short xid, void (*fn)(XDocWin*, int32_t), int32_t user)
{
    if (!fn) return;
    for (XData* data : std::vector<XData*>(m_dataList))
        if (XDocWin* window = data->GetDocWindow(xid)) fn(window, user);
}

// Finds the part by comparing addresses and does not dereference it, so a caller may ask about a
// pointer whose object could be gone already.
bool XApp::XDocDataIsValid(const XDocData* part) const
{
    if (!part) return false;
    for (const XData* data : m_dataList) {
        const auto& parts = data->GetDocDataList();
        if (std::find(parts.begin(), parts.end(), part) != parts.end()) return true;
    }
    return false;
}

// The same test by address for windows: the pointer is valid as long as some listed evaluation
// still names it.
bool XApp::XDocWinIsValid(const XDocWin* window) const
{
    if (!window) return false;
    for (const XData* data : m_dataList) {
        const auto& windows = data->GetWindowList();
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) return true;
    }
    return false;
}

// Needs an active document as well as an active evaluation, and is also null when that document
// has no window on that evaluation.
XDocWin* XApp::GetActiveDocWin() const
{
    XDocument* document = ActiveXDoc();
    if (!document || !m_activeData) return nullptr;
    return m_activeData->GetDocWindow(document->XId());
}

XDocument* XApp::ActivateXDoc(XDocument* document, XData* data)
{
    // Done first, so that ActiveXDoc already answers with the new document while the extensions
    // react to the calls below.
    if (m_documents) m_documents->SetActive(document);
    SV::MenuBar* bar = m_mainMenu;
    if (document) {
        // ActivateData reaches the extensions of all three lists, so it runs only when the
        // evaluation really changes.
        if (data != m_activeData) ActivateData(data);
        if (XControl* control = ActiveXCtl()) control->ActivateDocWin(document->GetActiveDocWin());
        if (bar) {
            if (SV::PopupMenu* popup = document->GetPopupMenu()) {
                // One item serves all documents: it is inserted for the first document with a
                // popup and renamed for the next. The popup is attached afterwards, when the item
                // is sure to exist.
                if (bar->GetItemPos(MENU_DOCUMENT) == SV::MENU_ITEM_NOTFOUND)
                    bar->InsertItem(MENU_DOCUMENT, document->GetName(), 0, MENU_DOCUMENT_POS);
                else
                    bar->SetItemText(MENU_DOCUMENT, document->GetName());
                bar->ChangePopupMenu(MENU_DOCUMENT, popup);
            } else {
                RemoveDocumentMenu(bar);
            }
        }
    } else {
        // With other windows still visible, the evaluation stays active although no document is.
        // It is given up when the last visible window has gone.
        if (GetVisibleWindowCount() == 0) {
            ActivateData(nullptr);
            if (XControl* control = ActiveXCtl()) control->ActivateDocWin(nullptr);
        }
        RemoveDocumentMenu(bar);
    }
    return document;
}

// The member is set before the broadcast, so an extension that asks the application back during
// its ActivateData gets the new evaluation. Null is passed on as well and means that none is
// active. The mouse box is only enabled here; SetInitMenu disables it.
void XApp::ActivateData(XData* data)
{
    m_activeData = data;
    if (data && m_mouseToolBox) m_mouseToolBox->Enable();
    ForEach(m_documents, [data](XAppExtension* e) { e->ActivateData(data); });
    ForEach(controls_, [data](XAppExtension* e) { e->ActivateData(data); });
    ForEach(m_extensions, [data](XAppExtension* e) { e->ActivateData(data); });
}

void XApp::InitData(XData& data, INITDATA_ACCESS access)
{
    // A reset or a new command first lets the master document set up the evaluation under the
    // original access code. From then on the code is INITDATA_NEW, so the remaining extensions
    // need not know these two cases.
    if (access == INITDATA_RESET || access == INITDATA_NEWCOMMAND) {
        data.SetNewData();
        if (XDocument* master = XDocAtXId(data.GetMasterId())) master->InitData(data, access);
        (void)data.UnlockDataFile();
        data.SetDataName(data.GetFullName());
        access = INITDATA_NEW;
    }
    // The study and the missing parts come first, because the extensions' InitData calls below are
    // to find their parts in place.
    data.ApplyStudy(GetActiveStudy());
    (void)CreateMissingDocData(data);
    // Data read from a file stay what the file holds while the extensions
    // set themselves up on them (units, tables, calibrations): nothing the
    // user did changed them yet.
    const bool fromFile = access == INITDATA_LOADED || int(access) == 6;
    const XData::FileState read = data.GetFileState();
    ForEach(controls_, [&](XAppExtension* e) { e->InitData(data, access); });
    ForEach(m_documents, [&](XAppExtension* e) { e->InitData(data, access); });
    ForEach(m_extensions, [&](XAppExtension* e) { e->InitData(data, access); });
    data.InitData(access);
    if (fromFile) data.RestoreFileState(read);
}

// Reads the file into data and returns the first error. The lock is released for the reading and
// taken again on the success and failure paths alike. The full name is set on success alone, so
// after a failure the evaluation keeps the name it had.
XERROR XApp::LoadXData(XData* data, const SV::String& file)
{
    if (!data) return XERR_FAILED;
    SV::String status("Evaluation ");
    status += file;
    SetStatusText(status);
    m_loadErrorFile = SV::String();
    (void)data->UnlockDataFile();
    XERROR access = accessFile(file, XFILE_READ);
    // A file that was not found passes this test; the result of the loader's Read then decides.
    if (access != XERR_NONE && access != XERR_NOTFOUND) {
        (void)data->LockDataFile(0);
        status += " access denied";
        SetStatusText(status);
        return access;
    }
    XERROR result = XERR_NONE;
    {
        XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_SIGNABLE);
        // The last signature is checked over the file as it lies on disk
        // before the content is read. Without a key to check it against, a
        // signature proves nothing: the file then counts as signed but not
        // verified.
        const bool isSigned = reader.HasSignature();
        SV::String signer;
        // A signer is looked up for signed files alone, and the name is passed on only when the
        // check succeeded.
        const bool verified = isSigned && SigningKeys().VerifySigner(reader, &signer);
        // The parts see who signed while they are read.
        data->SetSignedBy(verified ? signer : SV::String());
        {
            const XData::ReadingScope reading(*data);
            result = reader.Read(data);
        }
        // A part that failed the read on a file of its own named it.
        if (result != XERR_NONE && !reader.GetErrorName().IsEmpty() &&
            !reader.GetErrorName().Equals(file))
            m_loadErrorFile = reader.GetErrorName();
        // Both marks are set even when the read failed, so the caller can still tell how the file
        // stood.
        data->SetIsSigned(isSigned);
        data->SetIsVerified(verified);
        // A read error takes precedence over the signature error. A signed file that read well but
        // could not be verified ends as XERR_SIGNATURE, although its content is already in data.
        if (isSigned && !verified && result == XERR_NONE) result = XERR_SIGNATURE;
        reader.Close();
    }
    (void)data->LockDataFile(0);
    if (result != XERR_NONE) {
        status += " load failed";
        SetStatusText(status);
        return result;
    }
    data->SetFullName(file);
    status += " loaded";
    SetStatusText(status);
    const Study* study = GetActiveStudy();
    data->ApplyStudy(study);
    StudyInfoList& info = data->GetStudyInfo();
    // A file without study information gives no warning. With a different load tag the user is
    // warned, and the active entry takes over the tag of the running study.
    if (study && info.size() > 0 && info.GetCurrentLoadTag() != study->GetLoadTag()) {
        ShowXWarningMessage(XWARN_OTHERAPP, file.GetStr(), nullptr);
        if (StudyInfo* active = info.GetActiveStudy()) active->SetLoadTag(study->GetLoadTag());
    }
    // Applied a second time because the load tag of the active study information may just have
    // changed.
    data->ApplyStudy(study);
    // Set after both ApplyStudy calls, so that the evaluation ends up with the change time kept in
    // the file.
    data->SetLastChanged(data->GetSavedLastChanged());
    ChangeObserverLinks(XObserverCommand(data, nullptr, XObserverCommand::LOADED));
    return XERR_NONE;
}

int32_t XApp::AutoSaveTimerHdl(SV::Timer*)
{
    // Only a message: the pass runs from the message loop, never inside
    // whatever the timer interrupted.
    if (m_appWin) SV::Sysdepen::PostMessage(SV::Sysdepen::GethWnd(m_appWin), WM_AUTOSAVE, 0, 0);
    return 0;
}

void XApp::AutoSaveData()
{
    SV::String status("Autosave ");
    // A disabled main window counts as busy, as it is while a modal dialog is open.
    if (IsInProgress() || (m_appWin && !m_appWin->IsEnabled())) {
        status += "skipped";
    } else {
        SV::Application::Wait(true);
        SetStatusText(status);
        bool ok = true;
        for (XData* data : std::vector<XData*>(m_dataList))
            if (SaveTempData(data) != 0) {
                // The first failure ends the pass; the evaluations behind it wait for the next
                // one.
                ok = false;
                break;
            }
        status += ok ? "succeeds" : "failed";
        SV::Application::Wait(false);
    }
    SetStatusText(status);
    // Started again after a skipped or failed pass too, so that another attempt follows. Since the
    // restart comes after the work, a slow pass is not overtaken by the next. A timeout below the
    // minimum leaves the timer stopped.
    if (m_autoSaveOn && m_autoSaveTimer.GetTimeout() >= m_autoSaveMinimum) m_autoSaveTimer.Start();
}

// Writes the recovery copy. No data or no change since the last copy counts as success. A failure
// is returned as 1, while the detailed code goes to FileWritten.
XERROR XApp::SaveTempData(XData* data)
{
    if (!data || !data->HasChangedSinceTemp()) return XERR_NONE;
    if (data->GetTempName().IsEmpty()) return XERROR(1);
    // Remembered so that the same kind of lock can be taken again after the write.
    const unsigned short access = data->GetFileAccess();
    (void)data->UnlockDataFile();
    // The copy is replaced whole: held again once the new one is in place.
    data->ReleaseTempCopy();
    XERROR result = XERR_NONE;
    // Signed as a save is (under GxP with the session user's key), so that
    // the recovery takes up an untouched copy and refuses a changed one; a
    // copy without a key at hand is kept unsigned.
    const SigningKeys::SaveKey key = SigningKeys::ForSave(data->WantsUserSignature());
    // The signer set on the evaluation is replaced for this write alone and put back below,
    // whether the write succeeds or not.
    const SV::String signingBy = data->GetSigningBy();
    data->SetSigningBy(key.signer ? key.login : SV::String());
    {
        // Through a working file beside the copy: a failed write leaves the
        // previous copy as it was.
        XLoader writer(data->GetTempName(), XLOAD_SAVE, nullptr, nullptr, nullptr,
                       XLOADER_AUTOSAVE | XLOADER_TEMPFILE | XLOADER_SIGNABLE);
        // Blocks of other studies come from the evaluation's own file; an
        // evaluation kept in its image file has no such file.
        if (!data->IsNewData() && !data->GetFullName().Equals(data->GetRawDataName()))
            writer.SetOldFile(data->GetFullName());
        result = writer.Write(data);
        // Each step runs only if the ones before it succeeded, so the first error is the one kept.
        // Signing comes after the content, which has to be complete by then.
        if (result == XERR_NONE) result = data->ContentWritten(writer);
        if (result == XERR_NONE && key.signer) result = XERROR(writer.Sign(key.name, *key.signer));
        // An error from a step after Write is not known to the writer, so it is handed over before
        // Close.
        if (result != XERR_NONE && writer.IsOK()) writer.SetError(result, data->GetTempName());
        int closed = writer.Close();
        if (result == XERR_NONE && closed != 0) result = XERROR(closed);
    }
    data->FileWritten(data->GetTempName(), result);
    data->SetSigningBy(signingBy);
    (void)data->LockDataFile(access);
    // Runs after a failure as well, so that the copy does not stay released.
    data->HoldTempCopy();
    if (result != XERR_NONE) return XERROR(1);
    // The first copy takes the mode of a new file: it is the user's data,
    // kept to the user alone as the folder is.
    ::chmod(data->GetTempName().GetStr(), S_IRUSR | S_IWUSR);
    // Reached on success alone: after a failure the change mark remains and the next pass tries
    // again.
    data->ClearChangedSinceTemp();
    return XERR_NONE;
}

// Updates the entries already in positions; a document without an entry does not get one. The
// final sort changes the order, so an index into positions does not survive this call.
void XApp::GetDocWinPos(XData* data, std::vector<XWindowPos>& positions)
{
    if (!data) return;
    ForEach(m_documents, [&](XAppExtension* e) {
        const short xid = e->XId();
        auto it = findWindowPos(xid, positions);
        if (it == positions.end()) return;
        if (XDocWin* window = data->GetDocWindow(xid)) {
            SV::T_POINT<short> pos = window->GetPosPixel();
            SV::T_SIZE<short> size = window->GetSizePixel();
            // Relative to the MDI area, as the place is applied again.
            *it =
                XWindowPos(pos.X(), pos.Y(), size.Width(), size.Height(), window->IsVisible(),
                           window->IsMinimized(), window->IsMaximized(), window->GetZOrder(), xid);
        } else {
            *it = XWindowPos();
            // The reset entry gets its XId back, because findWindowPos looks entries up by it on
            // the next call.
            it->xid = xid;
        }
    });
    SortByOrder(positions);
}

// Expects positions sorted top window first, as SortByOrder leaves them. At most as many entries
// are used as there are documents with an XId: with 5 documents and 8 entries, the first 5.
void XApp::SetDocWinPos(XData* data, std::vector<XWindowPos>& positions)
{
    if (!data || !m_documents) return;
    size_t count = 0;
    ForEach(m_documents, [&](XAppExtension*) { ++count; });
    count = std::min(count, positions.size());
    for (size_t i = 0; i < count; ++i) {
        const XWindowPos& entry = positions[i];
        XDocument* document = XDocAtXId(entry.xid);
        // A maximized window covers the others, so it is shown alone and the second loop is not
        // reached.
        if (entry.maximized && entry.visible && document) {
            document->ShowDocData(data, entry);
            return;
        }
        // Windows go back to their normal state first, so that the places set in the second loop
        // meet windows that are neither minimized nor maximized.
        if (entry.visible)
            if (XDocWin* window = data->GetDocWindow(entry.xid))
                if (window->IsMinimized() || window->IsMaximized()) window->Restore();
    }
    // The entries are sorted top window first; each shown window comes to
    // the top, so they are shown bottom first to keep their stacking.
    for (size_t i = count; i-- > 0;) {
        // The index is lowered before the body uses it: a count of 3 gives entries 2, 1, 0, and a
        // count of 0 does not enter the loop although the index is unsigned.
        const XWindowPos& entry = positions[i];
        if (!entry.visible) continue;
        if (XDocument* document = XDocAtXId(entry.xid)) document->ShowDocData(data, entry);
    }
}

// Keeps the positions twice: in the control's part of the evaluation and in the preferences, in a
// group named after the control with one key per document name. A control without such a part
// saves nothing.
void XApp::SaveDocWinPos(XControl* control, XData* data)
{
    if (!control || !data) return;
    auto* ctlData = dynamic_cast<XCtlData*>(data->GetDocData(control->XId()));
    if (!ctlData) return;
    GetDocWinPos(data, ctlData->GetWindowPosField());
    if (m_preferences) {
        // The preferences have one current group for all users, so the previous one is noted and
        // set again afterwards.
        SV::String group = m_preferences->GetGroup();
        m_preferences->SetGroup(control->GetName());
        ForEach(m_documents, [&](XAppExtension* e) {
            m_preferences->WriteKey(e->GetName(), ctlData->GetPosString(e->XId()));
        });
        m_preferences->SetGroup(group);
    }
    SV::String status = control->GetName();
    status += " window positions save in ";
    status += GetPreferencesName();
    SetStatusText(status);
}

void XApp::RestoreDocWinPos(XControl* control, XData* data, bool onlyAutomatic)
{
    if (!control || !data) return;
    auto* ctlData = dynamic_cast<XCtlData*>(data->GetDocData(control->XId()));
    if (!ctlData) return;
    // The flag matters for the automatic call alone; when onlyAutomatic is false, the positions
    // are restored without asking for it.
    if (onlyAutomatic && !control->HasAllFlags(0x2)) return;
    if (m_preferences) {
        SV::String group = m_preferences->GetGroup();
        m_preferences->SetGroup(control->GetName());
        ForEach(m_documents, [&](XAppExtension* e) {
            ctlData->SetPosString(e->XId(), m_preferences->ReadKey(e->GetName(), SV::String()));
        });
        m_preferences->SetGroup(group);
    }
    // The strings read from the preferences can bring other stacking orders, and SetDocWinPos
    // relies on sorted entries.
    SortByOrder(ctlData->GetWindowPosField());
    SetDocWinPos(data, ctlData->GetWindowPosField());
    SV::String status = control->GetName();
    status += " window positions restored from ";
    status += GetPreferencesName();
    SetStatusText(status);
}

void XApp::SaveDocWinPos()
{
    // Saving walks the list itself, so SaveWindowPos must not add or remove evaluations.
    // RestoreDocWinPos below walks a copy.
    for (XData* data : m_dataList)
        data->SaveWindowPos();
}

void XApp::RestoreDocWinPos()
{
    for (XData* data : std::vector<XData*>(m_dataList))
        data->RestoreWindowPos();
}
