#include "modules/audit-trail/glp_doc_data.h"

#include "base/geometry/format_util.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/version.h"
#include "data2d/names/name_table.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/extension/x_app_extension.h"
#include "framework/files/x_file_commands.h"
#include "framework/x_ids.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_reasons.h"
#include "modules/audit-trail/glp_trail_filter.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/resource.h"
#include "platform/win/file_ops.h"
#include "platform/win/path.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr uint16_t GENERAL_ID = 0xFFFF;
// The data id of the conversion entry's texts.
constexpr uint16_t CONVERSION_ID = 103;
// The access word of an open evaluation's lock: read and write, nobody
// else writes.
constexpr unsigned short LOCK_ACCESS = XFILE_READ | XFILE_WRITE | XFILE_DENYWRITE;
const char TRAIL_FILE_TEXT[] = "VEXA data trail file";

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
    return std::filesystem::equivalent(folder, Win::SystemPath(temp.GetStr()), error) && !error;
}

// The image file access of the evaluation's image, held for the caller.
SmartLoadableFromLibrary<ImageFileAccess> ImageAccessOf(XData* data)
{
    if (!data || !data->HasDocData(IMAGE_DOC_XID))
        return SmartLoadableFromLibrary<ImageFileAccess>();
    auto* image = static_cast<GrayScaleImage*>(data->GetData(IMAGE_DOC_XID));
    return image ? image->GetFileAccess() : SmartLoadableFromLibrary<ImageFileAccess>();
}

// A new name for a working trail in the user's temporary folder.
SV::String NewWorkingName()
{
    return SV::DirEntry(SV::String("trail*.vl~")).TempName().GetFull();
}

SV::String MasterTableText()
{
    return SV::String("Master Name Table '") +
           RegionMasterNameTable::Instance().GetDescriptorAsString() + "' is applied";
}

} // namespace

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
    Unlock();
    (void)m_trail.Delete();
}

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
    if (access == XLOAD_SAVE && IsDataFile(list->GetFilename()))
        (void)FinishEvaluation(FINISH_BY_SAVING);
    if (m_settings) list->Registrate(TAG_SETTINGS, static_cast<XLoadData*>(m_settings.get()));
    list->Registrate(TAG_PRINT, static_cast<XLoadData*>(&m_printInfo));
    if (access == XLOAD_LOAD)
        list->Registrate(TAG_LINK, XLoadList::LoaderLink(this, &GlpDocData::ReadLink));
    else if (access == XLOAD_SAVE)
        list->Registrate(TAG_LINK, XLoadList::LoaderLink(this, &GlpDocData::WriteLink));
}

XERROR GlpDocData::Adopt(const SV::String& path, bool hasStamp, uint32_t stamp, bool hasDigest,
                         const SV::String& digest)
{
    if (XERROR e = m_trail.CopyFrom(path)) return e;
    if (hasStamp && stamp != m_trail.GetLinkStamp()) return XERR_BADDATA;
    if (hasDigest && !(digest == m_trail.GetDigest())) return XERR_INTEGRITY;
    return XERR_NONE;
}

void GlpDocData::ReadLink(XLoader* loader, void*)
{
    Unlock();
    XData* data = Data();
    const SV::String file = Absolute(loader->GetFilename());
    const SV::String trail = TrailPathOf(file);
    // What the evaluation holds decides what is checked: a stamp, then a
    // digest.
    int32_t stamp = 0;
    SV::String digest;
    const bool hasStamp = loader->Available() >= 4;
    if (hasStamp && !loader->ReadLongItem(&stamp, 1)) {
        loader->SetError(XERR_READ, trail);
        return;
    }
    const bool hasDigest = loader->Available() > 0;
    if (hasDigest && !loader->ReadStringItem(&digest)) {
        loader->SetError(XERR_READ, trail);
        return;
    }
    // A digest is written only into signed files and autosave copies.
    const bool recovered = data && data->GetCopyOrigin().present && InTempFolder(file);
    if (hasDigest && !loader->HasSignature() && !recovered) {
        loader->SetError(XERR_SIGNATURE, file);
        return;
    }
    SV::String stored = trail;
    XERROR e = Adopt(trail, hasStamp, uint32_t(stamp), hasDigest, digest);
    if (e != XERR_NONE) {
        // A save broken off after the evaluation landed: its staged trail
        // is the one that belongs, and is put in place now.
        const SV::String staged = StagedPathOf(trail);
        if (Adopt(staged, hasStamp, uint32_t(stamp), hasDigest, digest) == XERR_NONE) {
            const SV::String backup = BackupPathOf(trail);
            const bool committed = Win::ReplaceFileA(trail.GetStr(), staged.GetStr(),
                                                     IsDataFile(file) ? backup.GetStr() : nullptr,
                                                     0, nullptr, nullptr);
            stored = committed ? trail : staged;
            e = XERR_NONE;
        }
    }
    if (e == XERR_NONE) e = m_trail.Restamp();
    if (e != XERR_NONE) {
        loader->SetError(e, trail);
        return;
    }
    if (recovered) {
        // The copy stands in for its evaluation, whose trail lies beside
        // the evaluation file (none for one never saved).
        const XData::CopyOrigin& origin = data->GetCopyOrigin();
        const bool saved = !origin.fullName.IsEmpty() && !(origin.flags & XData::FLAG_NEW);
        m_trailPath = saved ? TrailPathOf(origin.fullName) : SV::String();
        m_storedPath = m_trailPath;
    } else {
        m_trailPath = trail;
        m_storedPath = stored;
    }
    (void)Lock(0);
}

void GlpDocData::WriteLink(XLoader* loader, void*)
{
    const bool autosave = loader->HasFlag(XLOADER_AUTOSAVE);
    if (!autosave) Unlock();
    m_pending.reset();
    const SV::String file = Absolute(loader->GetFilename());
    const SV::String trail = TrailPathOf(file);
    const SV::String staged = StagedPathOf(trail);
    // Every trail saved is of the current version, so that the evaluation
    // holds its stamp and its digest.
    XERROR e = m_trail.MakeCurrentVersion();
    if (e == XERR_NONE) e = m_trail.CopyTo(staged);
    if (e == XERR_NONE) {
        const int32_t stamp = int32_t(m_trail.GetLinkStamp());
        const SV::String digest = m_trail.GetDigest();
        if (!loader->WriteLongItem(&stamp, 1) || !loader->WriteStringItem(&digest)) e = XERR_WRITE;
    }
    if (e != XERR_NONE) {
        loader->SetError(e, trail);
        (void)killFile(staged);
        if (!autosave) (void)Lock(0);
        return;
    }
    m_pending.reset(new PendingSave{file, trail, staged, autosave});
}

void GlpDocData::FileWritten(const SV::String& file, XERROR result)
{
    if (!m_pending || !(Absolute(file) == m_pending->file)) return;
    const PendingSave save = *m_pending;
    m_pending.reset();
    if (result != XERR_NONE) {
        (void)killFile(save.staged);
        if (!save.autosave) (void)Lock(0);
        return;
    }
    // The evaluation holds the staged trail's stamp and digest: the staged
    // trail takes the trail's name, the previous trail of a "vdx" file that
    // of its backup.
    const SV::String backup = BackupPathOf(save.trail);
    const bool keepPrevious = !save.autosave && IsDataFile(save.file);
    const bool committed =
        Win::ReplaceFileA(save.trail.GetStr(), save.staged.GetStr(),
                          keepPrevious ? backup.GetStr() : nullptr, 0, nullptr, nullptr);
    if (save.autosave) return;
    if (!committed) XErrorMessage(XERR_ACCESS, save.trail.GetStr());
    m_trailPath = save.trail;
    m_storedPath = committed ? save.trail : save.staged;
    // The autosave copy holds nothing the saved file lacks; its trail goes
    // with it.
    if (XData* data = Data())
        if (!data->GetTempName().IsEmpty()) (void)killFile(TrailPathOf(data->GetTempName()));
    (void)Lock(m_lockMode != 0 ? m_lockMode : LOCK_ACCESS);
}

// --- the lock -----------------------------------------------------------------

XERROR GlpDocData::Lock(unsigned short access)
{
    Unlock();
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
        m_settings->SetFlag(GlpInfo::IN_PROCESS, false);
        m_settings->SetFlag(GlpInfo::FINISHED | GlpInfo::FINISHED_BY_CLOSE, true);
    }
}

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
            XERROR e = m_trail.CopyFrom(m_storedPath);
            if (e == XERR_NONE) e = FinishEvaluation(FINISH_BY_CLOSING);
            if (e == XERR_NONE) e = m_trail.CopyTo(m_storedPath);
            if (e != XERR_NONE) XErrorMessage(e, m_storedPath.GetStr());
        }
        // The trail an autosave wrote beside the evaluation's copy.
        if (!data->GetTempName().IsEmpty()) (void)killFile(TrailPathOf(data->GetTempName()));
    }
    XDocData::Destroy();
}

void GlpDocData::StartTrail()
{
    Unlock();
    (void)m_trail.Delete();
    (void)m_trail.Create(NewWorkingName(), StartInfo(true));
}

AuditTrailInfo GlpDocData::StartInfo(bool withImage) const
{
    AuditTrailInfo first = UserInfo();
    first.AddChange(GENERAL_ID, StudyName() + " evaluation started", true);
    if (m_settings && m_settings->HasFlag(GlpInfo::MASTER_NAME_TABLE))
        first.AddChange(GENERAL_ID, MasterTableText(), true);
    const SmartLoadableFromLibrary<ImageFileAccess> access =
        withImage ? ImageAccessOf(Data()) : SmartLoadableFromLibrary<ImageFileAccess>();
    if (!access) return first;
    const SV::String digest = FormatUtil::FormatDigest(Data()->GetRawDataDigest(), false);
    // "Verified" needs a digest the format declares and the file's own to
    // compare it with.
    if (access->HasFormatImageDigest() && access->HasImageFileDigest() &&
        access->HasVerifiedImageDigest())
        first.AddChange(GENERAL_ID,
                        "21 CFR Part 11 compliance: verified measurement digest " + digest, true);
    else if (access->HasImageFileDigest())
        first.AddChange(GENERAL_ID,
                        "21 CFR Part 11 compliance: generated measurement digest " + digest, true);
    else
        first.AddChange(GENERAL_ID,
                        SV::String("21 CFR Part 11 violation: measurement digest not available"),
                        true);
    const SV::String& comment = access->GetComment();
    const uint16_t at = comment.Search("processed image");
    if (at != SV::STRING_NOTFOUND)
        first.AddChange(GENERAL_ID, "21 CRF Part 11 remark:\n" + comment.Copy(at), true);
    return first;
}

XERROR GlpDocData::FinishEvaluation(uint16_t reason)
{
    if (!m_settings || m_settings->HasFlag(GlpInfo::FINISHED)) return XERR_NONE;
    if (!m_settings->HasFlag(uint16_t(reason & 0x0070))) return XERR_NONE;
    AuditTrailInfo info = UserInfo();
    SV::String text = StudyName() + " evaluation finished by ";
    if (reason & 0x0200)
        text += "closing the image";
    else if (reason & 0x0100)
        text += "saving the evaluation";
    else if (reason & 0x0400)
        text += "explicit stop";
    info.AddChange(GENERAL_ID, text, true);
    const XERROR e = m_trail.Append(info, (reason & 0x0200) ? AuditTrailEntry::FLAG_NO_DIGEST : 0);
    if (e != XERR_NONE) return e;
    m_settings->SetFlag(GlpInfo::IN_PROCESS, false);
    m_settings->SetFlag(uint16_t(GlpInfo::FINISHED | (reason & 0x0700)), true);
    RefreshWindow();
    if (XApp* app = XApp::Get()) app->MsgToAll(XID, MSG_TRAIL_CHANGED, 0, Data());
    SetDirty();
    return XERR_NONE;
}

// --- recording ----------------------------------------------------------------

bool GlpDocData::TrailChanges(AuditTrailInfo& info, SV::Window* parent)
{
    if (CheckConversion(info, parent)) return true;
    // A command that changed nothing (a dialog confirmed as it was) leaves
    // no entry of who and when without a what.
    if (info.GetChangeList().empty()) return false;
    if (m_settings && m_settings->CheckTrail(info)) {
        info.RemoveDuplicateChanges();
        if (!AskReason(info, parent)) return true;
    } else {
        if (info.HasWarning() &&
            SV::QueryBox(ParentOf(parent), SV::WB_YES_NO, info.GetWarning()).Execute() !=
                SV::RET_YES)
            return true;
        // A region that took its name from the master name table is
        // recorded whatever the settings say, without a reason.
        if (!info.QueryTrail(GLPDATA_MASTER_NAME, true)) return false;
    }
    if (!AppendChanges(info)) return true;
    RefreshWindow();
    return false;
}

bool GlpDocData::AppendChanges(const AuditTrailInfo& info)
{
    const XERROR e = m_trail.Append(info, 0);
    if (e != XERR_NONE) ShowXErrorMessage(e, TRAIL_FILE_TEXT);
    SetDirty();
    return e == XERR_NONE;
}

bool GlpDocData::AskReason(AuditTrailInfo& info, SV::Window* parent)
{
    if (!info.HasChangesToConfirm()) return true;
    XAppExtension* extension = GetExtension();
    SV::ResMgr* previous = extension ? extension->SetResManager() : nullptr;
    bool confirmed = false;
    {
        DlgAuditTrail dialog(ParentOf(parent), info,
                             m_settings ? m_settings->GetReasonTexts() : std::vector<SV::String>());
        if (dialog.Execute() == SV::RET_OK) {
            info.SetReason(dialog.GetReason());
            confirmed = true;
        }
    }
    if (extension) SV::Resource::SetResManager(previous);
    return confirmed;
}

bool GlpDocData::CheckConversion(AuditTrailInfo& info, SV::Window* parent)
{
    XData* data = Data();
    XApp* app = XApp::Get();
    if (!data) return false;
    const int32_t stored = data->GetStudyVersion();
    const int32_t current = app ? app->GetStudyVersion() : stored;
    if (stored == current && (data->IsSigned() || data->IsNewData())) return false;
    SV::Window* window = ParentOf(parent);
    const SV::String recorded = data->GetSoftwareTitleWithVersion();
    if (stored > current) {
        SV::ErrorBox(window, SV::WB_OK,
                     StudyName() + " evaluation generated by\n" + recorded +
                         "\ncannot be opened with this version.")
            .Execute();
        return true;
    }
    const bool opening = info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED;
    if (stored == current) {
        // Unsigned at the current version: its signature was stripped or it
        // was never signed. Signing it anew would make a record nobody can
        // tell from a good one: it is read only.
        if (opening) {
            SV::WarningBox(window, SV::WB_OK,
                           "The evaluation\n" + data->GetFullName() +
                               "\nis not signed.\n\nIt is open for reading only: it can be neither "
                               "changed nor saved.")
                .Execute();
            return false;
        }
        SV::ErrorBox(window, SV::WB_OK,
                     "The evaluation\n" + data->GetFullName() +
                         "\nis not signed and open for reading only.\n\nIt can be neither "
                         "changed nor saved.")
            .Execute();
        return true;
    }
    const SV::String question = "The evaluation \n" + data->GetFullName() + "\n is generated by " +
                                recorded +
                                ".\n\nTo apply and save any changes the data have to be converted "
                                "to the current version." +
                                "\nConvert the data now?";
    if (SV::QueryBox(window, SV::WB_YES_NO, question).Execute() != SV::RET_YES) return !opening;

    const GlpInfo* document = nullptr;
    if (auto* doc = dynamic_cast<GlpDoc*>(GetExtension())) document = doc->GetSettings();
    const bool documentTable = document && document->HasFlag(GlpInfo::MASTER_NAME_TABLE);
    const bool beforeVersion3 = (uint32_t(stored) >> 16) < 3;
    AuditTrailInfo copy = info;
    copy.GetChangeList().clear();
    copy.AddChange(CONVERSION_ID,
                   StudyName() + " evaluation is converted from " + recorded + " to " +
                       XVersion::SoftwareTitleWithVersion(),
                   true);
    if (beforeVersion3 && documentTable) copy.AddChange(CONVERSION_ID, MasterTableText(), true);
    const XERROR e = m_trail.Append(copy, 0);
    if (e != XERR_NONE) ShowXErrorMessage(e, TRAIL_FILE_TEXT);
    SetDirty();
    if (e != XERR_NONE) return true;

    RefreshWindow();
    if (beforeVersion3 && m_settings && document) {
        m_settings->SetFlag(GlpInfo::MASTER_NAME_TABLE, documentTable);
        m_settings->SetItem(GLP_C2, document->GetItem(GLP_C2));
    }
    if (StudyInfo* entry = data->GetStudyInfo().GetActiveStudy()) {
        if (beforeVersion3 && documentTable) entry->AddFlags(GlpInfo::MASTER_NAME_TABLE);
        entry->SetTimeStamp(data->GetLastChanged());
        entry->SetVersionLong(current);
        data->GetStudyInfo().SetCurrentStudy(entry);
    }
    if (m_settings) m_settings->SetStudyVersion(current);
    data->SetIsSigned(true);
    data->SetDirty();
    if (app) app->MsgToAll(XID, MSG_REDRAW, 0, data);
    return false;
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
        if (m_settings) list.AddComment(m_settings->GetSettingsText());
    } else if (kind == XData::PROP_EXPORT) {
        const StudyInfo* entry = data->GetStudyInfo().GetActiveStudy();
        if (entry && entry->HasAllFlags(0x2007))
            list.AddProperty(SV::String("Master nametable"),
                             RegionMasterNameTable::Instance().GetDescriptorAsString());
    }
}
