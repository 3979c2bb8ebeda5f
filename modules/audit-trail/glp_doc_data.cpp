/*
 * Keeps one evaluation's audit trail in step with the evaluation file from construction to
 * closing. Construction makes a working trail in the temporary folder, and entries go into that
 * copy, not straight into the stored file. The loader calls Registrate to read or write the
 * settings, identity and trail link, then InitData starts a new trail or takes the lock on the
 * stored one. Destroy releases that lock, may add a closing entry and copies the trail back over
 * the stored file. The settings flags steer this: they decide whether closing finishes the
 * evaluation, and once it is finished, no second closing entry is written.
 */
#include "modules/audit-trail/glp_doc_data.h"

#include "base/persist/loader.h"
#include "data2d/names/name_table.h"
#include "framework/app/x_app.h"
#include "framework/files/signing_keys.h"
#include "framework/x_ids.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "modules/audit-trail/glp_doc_local.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/glp_info.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/path.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

using namespace GlpDocLocal;

namespace GlpDocLocal {

SV::String StudyName()
{
    XApp* app = XApp::Get();
    return app ? app->GetStudyName() : SV::String();
}

SV::Window* ParentOf(SV::Window* window)
{
    return window ? window : SV::Application::GetAppWindow();
}

// The path made absolute against the current folder.
SV::String Absolute(const SV::String& path)
{
    if (path.IsEmpty() || SV::DirEntry(path).IsAbs()) return path;
    std::error_code error;
    // The error overload does not throw; when no absolute form can be made, the path goes back as
    // it came.
    const std::filesystem::path full =
        std::filesystem::absolute(Win::SystemPath(path.GetStr()), error);
    return error ? path : SV::String(Win::FromSystemPath(full.string()));
}

SV::String WithExtension(const SV::String& path, const char* extension)
{
    SV::DirEntry entry(path);
    entry.ChangeExtension(SV::String(extension));
    return entry.GetFull();
}

// Whether the file lies in the user's own temporary folder (where the
// autosave writes its copies).
bool InTempFolder(const SV::String& file)
{
    const SV::String temp = SV::System::GetTempFolder();
    if (temp.IsEmpty() || file.IsEmpty()) return false;
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::path(Win::SystemPath(file.GetStr())).parent_path();
    // Equivalent compares the folders themselves, not their spelling, so a short name or another
    // case still matches. A folder that does not exist sets the error and counts as not temporary.
    return std::filesystem::equivalent(folder, Win::SystemPath(temp.GetStr()), error) && !error;
}

// The image file access of the evaluation's image, held for the caller.
SmartLoadableFromLibrary<ImageFileAccess> ImageAccessOf(XData* data)
{
    // The cast below is unchecked and relies on the data under IMAGE_DOC_XID being a
    // GrayScaleImage. Without an image the caller gets an empty holder.
    if (!data || !data->HasDocData(IMAGE_DOC_XID))
        return SmartLoadableFromLibrary<ImageFileAccess>();
    auto* image = static_cast<GrayScaleImage*>(data->GetData(IMAGE_DOC_XID));
    return image ? image->GetFileAccess() : SmartLoadableFromLibrary<ImageFileAccess>();
}

// Deletes working trails left behind in the folder, but only when no other session uses it. The
// lock file decides that: the exclusive open works only while nobody holds it, and the shared open
// afterwards marks this session as present. Returns whether this session was alone; hold receives
// the shared handle, or -1 when there is none.
bool TakeUpWorkingTrails(const SV::String& folder, int* hold)
{
    if (hold) *hold = -1;
    if (folder.IsEmpty()) return false;
    SV::DirEntry entry(folder);
    entry += SV::DirEntry(SV::String(WORKING_TRAILS_LOCK));
    const SV::String lock = entry.GetFull();
    // Denying both reading and writing makes this open fail as soon as another session holds its
    // shared handle, and then nothing is deleted.
    const int alone =
        openFile(lock, XFILE_READ | XFILE_WRITE | XFILE_CREATE | XFILE_DENYREAD | XFILE_DENYWRITE);
    if (alone >= 0) {
        std::error_code error;
        for (const auto& file :
             std::filesystem::directory_iterator(Win::SystemPath(folder.GetStr()), error)) {
            std::string name = file.path().filename().string();
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // The prefix and the extension take 9 characters, so at least one more must stand
            // between them: "trail1.vl~" (10) is deleted, "trail.vl~" (9) stays. The name was put
            // in lower case above, so case does not matter.
            if (name.size() > 9 && name.rfind("trail", 0) == 0 &&
                name.compare(name.size() - 4, 4, ".vl~") == 0)
                (void)killFile(SV::String(Win::FromSystemPath(file.path().string())));
        }
        (void)closeFile(alone);
    }
    // This handle is left open on purpose: while it exists, another session's exclusive open fails
    // and the working trails here are kept. A caller passing null for hold cannot close it.
    const int shared = openFile(lock, XFILE_READ | XFILE_DENYWRITE);
    if (hold) *hold = shared;
    return alone >= 0;
}

// A new name for a working trail in the user's temporary folder.
SV::String NewWorkingName()
{
    // Held for the rest of the session (never closed: a module loaded
    // again must not find itself alone).
    static bool held = false;
    // The clean-up must come before the first name is made, else it could delete this session's
    // own working trail.
    if (!held) (void)TakeUpWorkingTrails(SV::System::GetTempFolder(), nullptr);
    held = true;
    return SV::DirEntry(SV::String("trail*.vl~")).TempName().GetFull();
}

SV::String MasterTableText()
{
    return SV::String("Master Name Table '") +
           RegionMasterNameTable::Instance().GetDescriptorAsString() + "' is applied";
}

bool& EarlierLink()
{
    static bool on = false;
    return on;
}

bool& UnboundSaves()
{
    static bool on = false;
    return on;
}

} // namespace GlpDocLocal

void GlpDocData::SetEarlierLinkForTests(bool on)
{
    EarlierLink() = on;
}

void GlpDocData::SetUnboundSavesForTests(bool on)
{
    UnboundSaves() = on;
}

// --- names ------------------------------------------------------------------

bool GlpDocData::IsDataFile(const SV::String& evaluation)
{
    return SV::DirEntry(evaluation).GetExtension().IEquals(SV::String("vdx"));
}

SV::String GlpDocData::TrailPathOf(const SV::String& evaluation)
{
    return WithExtension(evaluation, IsDataFile(evaluation) ? "vlf" : "vl~");
}

SV::String GlpDocData::StagedPathOf(const SV::String& trailPath)
{
    return WithExtension(trailPath, "vl+");
}

// For a "vdx" evaluation, "a.vlf" gives "a.vl~". For any other evaluation the trail path already
// ends in "vl~" and comes back unchanged, so there is no separate backup name.
SV::String GlpDocData::BackupPathOf(const SV::String& trailPath)
{
    return WithExtension(trailPath, "vl~");
}

// --- construction -------------------------------------------------------------

GlpDocData::GlpDocData(XAppExtension* extension, short xid, XData* data, const GlpInfo* settings)
    : XDocData(extension, xid, data), m_settings(settings ? settings->Clone() : nullptr)
{
    (void)m_trail.Create(NewWorkingName(), StartInfo(false));
    m_printInfo.ReadConfig(extension, SV::String());
}

GlpDocData::~GlpDocData()
{
    // Only the working trail is deleted below; the trail beside the evaluation is merely let go.
    Unlock();
    (void)m_trail.Delete();
}

// Takes ownership and deletes the previous settings, so pointers obtained earlier from GetSettings
// or GetData become invalid. Null leaves the evaluation without settings, which the methods here
// check for.
void GlpDocData::SetSettings(GlpInfo* settings)
{
    m_settings.reset(settings);
}

AuditTrailInfo GlpDocData::UserInfo() const
{
    AuditTrailInfo info(GENERAL_ID);
    if (XApp* app = XApp::Get()) {
        info.SetUserName(app->GetUserInfo().fullName);
        info.SetUserId(app->GetUserInfo().userName);
    }
    return info;
}

void GlpDocData::RefreshWindow()
{
    if (XData* data = Data())
        if (auto* window = dynamic_cast<GlpDocWindow*>(data->GetDocWindow(XID))) window->Refresh();
}

// --- storage ------------------------------------------------------------------

void GlpDocData::Registrate(XLoadList* list, short access, void*)
{
    // Finishing runs before the settings are registered, so that a change it makes to them goes
    // into the same save. Files other than "vdx", such as autosave copies, do not finish the
    // evaluation.
    if (access == XLOAD_SAVE && IsDataFile(list->GetFilename()))
        (void)FinishEvaluation(FINISH_BY_SAVING);
    if (m_settings) list->Registrate(TAG_SETTINGS, static_cast<XLoadData*>(m_settings.get()));
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&m_printInfo));
    // The identity before the link, so that the link's reader knows it.
    if (access == XLOAD_LOAD) {
        // Cleared first, so that a file without tag 4 leaves the identity empty instead of keeping
        // one from an earlier load.
        m_fileIdentity = SV::String();
        list->Registrate(TAG_IDENTITY, &m_fileIdentity);
        list->Registrate(TAG_LINK, XLoadList::LoaderLink(this, &GlpDocData::ReadLink));
    } else if (access == XLOAD_SAVE) {
        // Both results go into members because the list is handed the address of the identity,
        // which must outlive this call.
        IdentityOfSave(Absolute(list->GetFilename()), m_savingIdentity, m_savingOrigin);
        if (!EarlierLink() && !UnboundSaves()) list->Registrate(TAG_IDENTITY, &m_savingIdentity);
        list->Registrate(TAG_LINK, XLoadList::LoaderLink(this, &GlpDocData::WriteLink));
    }
}

// --- the lock -----------------------------------------------------------------

XERROR GlpDocData::Lock(unsigned short access)
{
    // The old handle goes first, so at most one is held and it cannot block the new open.
    Unlock();
    // Unlock keeps m_lockMode, so Lock(0) takes the lock again with the last access word given.
    // The word is stored before the file is opened, so Lock(0) can also retry after a failure.
    if (access == 0) access = m_lockMode;
    if (access == 0) return XERR_NONE;
    m_lockMode = access;
    // An evaluation opened for reading holds nothing (as its own file).
    if (access == XFILE_READ || m_storedPath.IsEmpty()) return XERR_NONE;
    if (XERROR e = accessFile(m_storedPath, access)) return e;
    const int handle = openFile(m_storedPath, access);
    if (handle < 0) return XERR_OPEN;
    m_lockHandle = handle;
    return XERR_NONE;
}

void GlpDocData::Unlock()
{
    if (m_lockHandle >= 0) (void)closeFile(m_lockHandle);
    m_lockHandle = -1;
}

// --- the evaluation's life ----------------------------------------------------

void GlpDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // The study version is set for every kind of access, before the branches below return.
    if (m_settings) m_settings->SetStudyVersion(data.GetStudyVersion());
    if (access == INITDATA_NEW) {
        StartTrail();
        return;
    }
    if (access != INITDATA_LOADED) return;
    (void)Lock(data.GetFileAccess());
    // Closing the image finished the evaluation in its trail when it was
    // last closed; the evaluation file was not written then.
    if (m_settings && !m_settings->HasFlag(GlpInfo::FINISHED) &&
        m_settings->HasFlag(GlpInfo::FINISH_BY_CLOSE)) {
        // Only the settings in memory change here. With FINISHED set, the condition in Destroy no
        // longer holds, so closing again adds no second closing entry.
        m_settings->SetFlag(GlpInfo::IN_PROCESS, false);
        m_settings->SetFlag(GlpInfo::FINISHED | GlpInfo::FINISHED_BY_CLOSE, true);
    }
}

// Writes the closing entry for an unfinished evaluation that closing finishes, provided it was
// saved and has a stored trail. Each step runs only while e is XERR_NONE, and the stored trail is
// overwritten last, so an error in an earlier step leaves it as it was.
void GlpDocData::Destroy()
{
    if (XData* data = Data()) {
        if (m_settings && !m_settings->HasFlag(GlpInfo::FINISHED) &&
            m_settings->HasFlag(GlpInfo::FINISH_BY_CLOSE) && !data->IsNewData() &&
            !m_storedPath.IsEmpty()) {
            // The trail beside the evaluation gets the closing entry, out of
            // the digest the stored evaluation holds; what the working trail
            // holds beyond it was never saved. The lock is released first:
            // it would keep this very copy out.
            Unlock();
            // This replaces the content of the working trail, so entries made since the last save
            // are dropped here.
            XERROR e = m_trail.CopyFrom(m_storedPath);
            // Signed by the closing user's key: nobody else can add or
            // change an entry behind the saved ones.
            const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
            // The user's key is chosen only when one is available and GxP support is applied;
            // otherwise the installation's key signs.
            const SV::String signer =
                user && WantsUserSignature() ? user->login : SV::String(SigningKeys::INSTALLATION);
            // Holds the signing key for the signature, so it must stay in scope until the closing
            // entry is written.
            std::shared_ptr<const MessageSigner> own;
            const TrailSignature signature = SessionSignature(signer, m_identity, own);
            if (e == XERR_NONE && !signature.key) e = XERR_SIGNATURE;
            if (e == XERR_NONE && EarlierLink()) {
                // As earlier versions closed it: the trail sealed.
                e = FinishEvaluation(FINISH_BY_CLOSING);
                if (e == XERR_NONE) e = m_trail.Seal(signature.signer, *signature.key);
            } else if (e == XERR_NONE) {
                e = FinishEvaluation(FINISH_BY_CLOSING, &signature);
            }
            if (e == XERR_NONE) e = m_trail.CopyTo(m_storedPath);
            if (e != XERR_NONE) XErrorMessage(e, m_storedPath.GetStr());
            // The version book is updated only after the stored trail was written; it then knows
            // the closing entry too.
            if (e == XERR_NONE) RecordVersion(Absolute(data->GetFullName()), m_link);
        }
        // The trail an autosave wrote beside the evaluation's copy.
        if (!data->GetTempName().IsEmpty()) (void)killFile(TrailPathOf(data->GetTempName()));
    }
    // The base class comes last, because the steps above still need the evaluation's data.
    XDocData::Destroy();
}

bool GlpDocData::WantsUserSignature() const
{
    // Destroy asks this as well when it picks the key for the closing entry. Without settings the
    // answer is no.
    return m_settings && m_settings->HasFlag(GlpInfo::GLP_APPLIED);
}

// --- properties ---------------------------------------------------------------

void GlpDocData::AddProperties(PropertyList& list, XData::PROPERTY kind) const
{
    const XData* data = Data();
    if (!data) return;
    if (kind == XData::PROP_AUDITTRAIL) {
        list.AddProperty(SV::String("Audit trail file"),
                         data->IsNewData() ? SV::String("not saved") : m_trailPath);
        const bool finished = m_settings && m_settings->HasFlag(GlpInfo::FINISHED);
        list.AddProperty(
            SV::String("Evaluation status"),
            SV::String(finished ? "Evaluation is finished." : "Evaluation is in process."));
        if (!m_signerText.IsEmpty()) list.AddProperty(SV::String("Signed by"), m_signerText);
        if (m_older)
            list.AddProperty(SV::String("Older version"),
                             m_older->openedDate + " (latest " + m_older->knownDate + ")");
        if (m_settings) list.AddComment(m_settings->GetSettingsText());
    } else if (kind == XData::PROP_PRINT) {
        // The printed record says whether the evaluation's own signature
        // holds and whose it is, apart from the image's signature above it.
        const SV::String state(data->GetSignatureState());
        list.AddSeparator();
        list.AddProperty(SV::String("Evaluation signature"), state);
        // The state is compared by its text, so rewording "verified" or "violated" where it is
        // produced would silently drop the signer from the print.
        const bool signedAsPrinted =
            state == SV::String("verified") || state == SV::String("violated");
        if (signedAsPrinted && !m_signerText.IsEmpty())
            list.AddProperty(SV::String("Signed by"), m_signerText);
    } else if (kind == XData::PROP_EXPORT) {
        const StudyInfo* entry = data->GetStudyInfo().GetActiveStudy();
        // All bits of 0x2007 must be set in the active study's entry; with 0x2003, for example,
        // the name table is left out.
        if (entry && entry->HasAllFlags(0x2007))
            list.AddProperty(SV::String("Master nametable"),
                             RegionMasterNameTable::Instance().GetDescriptorAsString());
    }
}
