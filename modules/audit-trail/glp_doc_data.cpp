#include "modules/audit-trail/glp_doc_data.h"

#include "base/geometry/format_util.h"
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/time_util.h"
#include "base/version.h"
#include "data2d/names/name_table.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/extension/x_app_extension.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "framework/x_ids.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_reasons.h"
#include "modules/audit-trail/glp_trail_filter.h"
#include "modules/audit-trail/glp_versions.h"
#include "modules/audit-trail/trail_chain.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/resource.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"
#include "platform/win/path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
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

bool& EarlierLink()
{
    static bool on = false;
    return on;
}

} // namespace

void GlpDocData::SetEarlierLinkForTests(bool on)
{
    EarlierLink() = on;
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

XERROR GlpDocData::Adopt(const SV::String& path, const Link& link)
{
    if (XERROR e = m_trail.CopyFrom(path)) return e;
    if (link.hasStamp && link.stamp != m_trail.GetLinkStamp()) return XERR_BADDATA;
    if (link.hasDigest && !(link.digest == m_trail.GetDigest())) return XERR_INTEGRITY;
    if (!link.hasEntries) return XERR_NONE;
    // Every entry the save covered, byte for byte.
    const int32_t count = link.count, total = m_trail.GetEntryCount();
    if (count < 1 || count > total || !(m_trail.ComputeEntriesDigest(count) == link.entriesDigest))
        return XERR_INTEGRITY;
    if (count == total) return XERR_NONE;
    // Behind them only the closing entries, each out of the trail digest:
    // the last of them signed (the chain check verifies it), or, as
    // earlier versions wrote them, all in the name of the user whose key
    // sealed them.
    if (const XERROR moved = m_trail.GoToEntry(total);
        moved == XERR_NONE || moved == XERR_NOTPROCESSED) {
        const bool signedLast = m_trail.GetCurrentEntry().IsSigned();
        (void)m_trail.GoToEntry(1);
        if (signedLast) {
            for (int32_t n = count + 1; n <= total; ++n)
                if (!(m_trail.GetEntryFlagsOf(n) & AuditTrailEntry::FLAG_NO_DIGEST))
                    return XERR_INTEGRITY;
            return XERR_NONE;
        }
    }
    const SV::String sealer = m_trail.GetSealer();
    if (sealer.IsEmpty()) return XERR_INTEGRITY;
    const bool installation = sealer == SV::String(SigningKeys::INSTALLATION);
    XERROR e = XERR_NONE;
    for (int32_t n = count + 1; e == XERR_NONE && n <= total; ++n) {
        if (!(m_trail.GetEntryFlagsOf(n) & AuditTrailEntry::FLAG_NO_DIGEST)) e = XERR_INTEGRITY;
        if (e == XERR_NONE && !installation) {
            const XERROR moved = m_trail.GoToEntry(n);
            if ((moved != XERR_NONE && moved != XERR_NOTPROCESSED) ||
                !(m_trail.GetCurrentEntry().GetUserId() == sealer))
                e = XERR_INTEGRITY;
        }
    }
    (void)m_trail.GoToEntry(1);
    if (e != XERR_NONE) return e;
    const std::unique_ptr<MessageVerifier> verifier = SigningKeys().CreateVerifierOf(sealer);
    if (!verifier || !m_trail.SealVerifies(*verifier)) return XERR_INTEGRITY;
    return XERR_NONE;
}

void GlpDocData::FindUnverified(const Link& link, const SV::String& signedBy)
{
    m_unverified.clear();
    m_installationOnly = false;
    const int32_t total = m_trail.GetEntryCount();
    // Written before the entries digest: what the trail digest leaves out
    // nothing covers.
    if (!link.hasEntries)
        for (int32_t n = 1; n <= total; ++n)
            if (m_trail.GetEntryFlagsOf(n) & AuditTrailEntry::FLAG_NO_DIGEST)
                m_unverified.push_back(n);
    // While users sign with keys of their own, the installation's key (of
    // the account, not of a program user) verifies nobody.
    if (SigningKeys::GetUserSigner()) {
        const SV::String installation(SigningKeys::INSTALLATION);
        const int32_t covered = link.hasEntries ? link.count : total;
        if (signedBy == installation) {
            m_installationOnly = true;
            for (int32_t n = 1; n <= covered; ++n)
                m_unverified.push_back(n);
        }
        if (covered < total && m_trail.GetSealer() == installation) {
            m_installationOnly = true;
            for (int32_t n = covered + 1; n <= total; ++n)
                m_unverified.push_back(n);
        }
    }
    std::sort(m_unverified.begin(), m_unverified.end());
    m_unverified.erase(std::unique(m_unverified.begin(), m_unverified.end()), m_unverified.end());
}

void GlpDocData::ApplyMarks()
{
    for (const int32_t n : m_unverified)
        m_trail.AddEntryMarks(n, AuditTrailEntry::MARK_UNVERIFIED);
}

SV::String GlpDocData::SignerTextOf(const AuditTrailEntry& entry)
{
    const SV::String& signer = entry.GetSigner();
    if (signer.IsEmpty()) return SV::String();
    if (signer == SV::String(SigningKeys::INSTALLATION))
        return SV::String("the installation's key");
    if (!(entry.GetUserId() == signer)) return signer;
    return entry.GetUserName() + " (" + signer + ")";
}

SV::String GlpDocData::VersionBookFile() const
{
    auto* doc = dynamic_cast<GlpDoc*>(GetExtension());
    return doc ? doc->GetSettingsPath() : SV::String();
}

bool GlpDocData::CurrentVersion(const Link& link, GlpVersion& out)
{
    const int32_t total = m_trail.GetEntryCount();
    if (total < 1) return false;
    // The last entry the evaluation covers: its count, or the last entry
    // in the trail digest of one without the entries digest.
    int32_t covered = link.hasEntries ? link.count : total;
    if (!link.hasEntries)
        while (covered > 1 && (m_trail.GetEntryFlagsOf(covered) & AuditTrailEntry::FLAG_NO_DIGEST))
            --covered;
    const XERROR moved = m_trail.GoToEntry(covered);
    if (moved != XERR_NONE && moved != XERR_NOTPROCESSED) return false;
    const AuditTrailEntry entry = m_trail.GetCurrentEntry();
    (void)m_trail.GoToEntry(1);
    out.stamp = link.stamp;
    out.digest = link.hasEntries ? link.entriesDigest : link.digest;
    out.count = covered;
    out.moment = entry.GetUtcMoment();
    out.entries = total;
    out.date = TimeUtil::ConvertToLongDateISO8601TimeString(entry.GetTimeStamp());
    return true;
}

void GlpDocData::RecordVersion(const SV::String& file, const Link& link)
{
    const GlpVersionBook book(VersionBookFile());
    GlpVersion version;
    if (book.IsValid() && CurrentVersion(link, version)) (void)book.Record(BookKey(file), version);
}

SV::String GlpDocData::BookKey(const SV::String& file) const
{
    return m_identity.IsEmpty() ? GlpVersionBook::KeyOf(file) : m_identity;
}

void GlpDocData::CompareWithBook(const SV::String& file)
{
    const GlpVersionBook book(VersionBookFile());
    GlpVersion opened, known;
    if (!book.IsValid() || !CurrentVersion(m_link, opened)) return;
    const SV::String key = BookKey(file);
    const bool found = book.Find(key, known);
    if (found && opened.IsOlderThan(known))
        m_older.reset(new Older{opened.date, known.date});
    else if (!found || opened.Supersedes(known))
        (void)book.Record(key, opened);
}

bool GlpDocData::CheckBook(AuditTrailInfo& info, SV::Window* parent)
{
    XData* data = Data();
    if (m_bookProblem.IsEmpty() || !data) return false;
    SV::Window* window = ParentOf(parent);
    const SV::String until = "\n\nUntil an administrator confirms the book, the GxP evaluations "
                             "it tells from their older versions open for reading only.";
    const bool opening = info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED;
    SV::String login;
    const MessageSigner* registrar = SigningKeys::GetRegistrarSigner(&login);
    if (opening && registrar &&
        SV::QueryBox(window, SV::WB_YES_NO,
                     m_bookProblem + until + "\n\nConfirm the book as it is now?")
                .Execute() == SV::RET_YES) {
        const GlpVersionBook book(VersionBookFile());
        if (book.Start(registrar, login)) {
            m_bookProblem = SV::String();
            CompareWithBook(Absolute(data->GetFullName()));
            return false;
        }
        XErrorMessage(XERR_WRITE, book.GetFile().GetStr());
    }
    const SV::String text = m_bookProblem + until + "\n\nThe evaluation\n" + data->GetFullName() +
                            "\nis open for reading only: it can be neither changed nor saved.";
    if (opening) {
        SV::WarningBox(window, SV::WB_OK, text).Execute();
        return false;
    }
    SV::ErrorBox(window, SV::WB_OK, text).Execute();
    return true;
}

void GlpDocData::ReadLink(XLoader* loader, void*)
{
    Unlock();
    XData* data = Data();
    const SV::String file = Absolute(loader->GetFilename());
    const SV::String trail = TrailPathOf(file);
    // What the evaluation holds decides what is checked: a stamp, then a
    // digest, then the entries digest with its count.
    Link link;
    int32_t stamp = 0;
    link.hasStamp = loader->Available() >= 4;
    if (link.hasStamp && !loader->ReadLongItem(&stamp, 1)) {
        loader->SetError(XERR_READ, trail);
        return;
    }
    link.stamp = uint32_t(stamp);
    link.hasDigest = loader->Available() > 0;
    if (link.hasDigest && !loader->ReadStringItem(&link.digest)) {
        loader->SetError(XERR_READ, trail);
        return;
    }
    link.hasEntries = loader->Available() > 0;
    if (link.hasEntries &&
        (!loader->ReadStringItem(&link.entriesDigest) || !loader->ReadLongItem(&link.count, 1))) {
        loader->SetError(XERR_READ, trail);
        return;
    }
    // A digest is written only into signed files and autosave copies.
    const bool recovered = data && data->GetCopyOrigin().present && InTempFolder(file);
    if (link.hasDigest && !loader->HasSignature() && !recovered) {
        loader->SetError(XERR_SIGNATURE, file);
        return;
    }
    SV::String stored = trail;
    XERROR e = Adopt(trail, link);
    if (e != XERR_NONE) {
        // A save broken off after the evaluation landed: its staged trail
        // is the one that belongs, and is put in place now.
        const SV::String staged = StagedPathOf(trail);
        if (Adopt(staged, link) == XERR_NONE) {
            const SV::String backup = BackupPathOf(trail);
            const bool committed = Win::ReplaceFileA(trail.GetStr(), staged.GetStr(),
                                                     IsDataFile(file) ? backup.GetStr() : nullptr,
                                                     0, nullptr, nullptr);
            stored = committed ? trail : staged;
            e = XERR_NONE;
        }
    }
    // The signature entry names the key the save was signed with: the
    // evaluation must have verified with that very key.
    const SV::String signedBy = data ? data->GetSignedBy() : SV::String();
    m_signerText = SV::String();
    m_recoveredText = SV::String();
    if (e == XERR_NONE && link.hasEntries) {
        const XERROR moved = m_trail.GoToEntry(link.count);
        const AuditTrailEntry signature = m_trail.GetCurrentEntry();
        (void)m_trail.GoToEntry(1);
        if (moved != XERR_NONE && moved != XERR_NOTPROCESSED) {
            loader->SetError(XERR_READ, stored);
            return;
        }
        if (!signedBy.IsEmpty() && !(signature.GetSigner() == signedBy)) {
            loader->SetError(XERR_SIGNATURE, file);
            return;
        }
        m_signerText = SignerTextOf(signature);
        // A signed copy the recovery takes up says so in the trail.
        if (recovered && !signedBy.IsEmpty() && signature.IsSigned())
            m_recoveredText =
                "Recovered from the autosave copy of " +
                TimeUtil::ConvertToLongDateISO8601TimeString(signature.GetTimeStamp());
    } else if (signedBy == SV::String(SigningKeys::INSTALLATION)) {
        m_signerText = SV::String("the installation's key");
    }
    // Every signed entry with its signer's key; what no valid signature
    // covers stays unverified.
    m_readOnly = SV::String();
    m_identity = SV::String();
    TrailChainCheck chain;
    if (e == XERR_NONE) {
        chain = CheckTrailChain(m_trail, link.hasEntries ? link.count : m_trail.GetEntryCount());
        if (chain.error != XERR_NONE) {
            loader->SetError(chain.error,
                             chain.problem.IsEmpty() ? stored : stored + "\n" + chain.problem);
            return;
        }
        m_identity = chain.identity;
    }
    m_older.reset();
    m_warned = false;
    m_bookProblem = SV::String();
    if (e == XERR_NONE) {
        if (chain.chained) {
            m_unverified = chain.unverified;
            // Where users sign with keys of their own (and no registration
            // says whose they are), the account's key is told as such.
            m_installationOnly = !SigningKeys::GetRegistry() && SigningKeys::GetUserSigner() &&
                                 signedBy == SV::String(SigningKeys::INSTALLATION);
        } else if (SigningKeys::GetRegistry()) {
            // Saved before each save was signed on its own: whoever signed
            // it last could have rewritten any of it.
            m_unverified.clear();
            for (int32_t n = 1; n <= m_trail.GetEntryCount(); ++n)
                m_unverified.push_back(n);
            m_installationOnly = false;
        } else {
            FindUnverified(link, signedBy);
        }
        m_readOnly = ReadOnlyReason(chain, signedBy);
    }
    if (e == XERR_NONE) e = m_trail.Restamp();
    if (e != XERR_NONE) {
        loader->SetError(e, trail);
        return;
    }
    ApplyMarks();
    m_link = link;
    // The version as opened, against the one this installation knows; a
    // book that cannot vouch for it leaves the evaluation read only until
    // an administrator confirms it.
    if (!recovered) {
        const GlpVersionBook book(VersionBookFile());
        const GlpVersionBook::State state = book.IsValid() ? book.Check() : GlpVersionBook::BOOK_OK;
        if (state != GlpVersionBook::BOOK_OK && SigningKeys::GetRegistry())
            m_bookProblem = "The version book\n" + book.GetFile() + "\n" +
                            GlpVersionBook::StateText(state) + ".";
        else
            CompareWithBook(file);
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
    // The evaluation's identity, made at its first save and kept after.
    const SV::String identity = m_identity.IsEmpty() ? NewIdentity() : m_identity;
    // Every trail saved is of the current version, so that the evaluation
    // holds its stamp and its digest; every save has a stamp of its own.
    XERROR e = m_trail.MakeCurrentVersion();
    if (e == XERR_NONE) e = m_trail.Restamp();
    if (e == XERR_NONE) e = m_trail.CopyTo(staged);
    ApplyMarks();
    Link link;
    if (e == XERR_NONE) {
        // The staged trail gets the save's signature entry (the working
        // trail only once the save landed), then its digests are taken.
        AuditTrailFile copy;
        e = copy.OpenFile(staged);
        const bool earlier = EarlierLink();
        XData* data = Data();
        SV::String signer = data ? data->GetSigningBy() : SV::String();
        // A save signs its entry; an autosave copy signs one of its own when
        // the copy is signed (its trail only: the evaluation's is not
        // touched).
        if (e == XERR_NONE && !earlier && (!autosave || !signer.IsEmpty())) {
            if (signer.IsEmpty()) signer = SigningKeys::INSTALLATION;
            std::shared_ptr<const MessageSigner> own;
            const TrailSignature signature = SessionSignature(signer, identity, own);
            const AuditTrailInfo info = SignatureInfo(signature.signer, autosave);
            e = signature.key ? copy.AppendSigned(info, 0, signature) : XERR_SIGNATURE;
            if (e == XERR_NONE && !Win::FlushFileBuffers(copy.GetHandle())) e = XERR_WRITE;
        }
        if (e == XERR_NONE) {
            link.hasStamp = link.hasDigest = true;
            link.hasEntries = !earlier;
            link.stamp = copy.GetLinkStamp();
            link.digest = copy.ComputeDigest();
            link.count = copy.GetEntryCount();
            link.entriesDigest = copy.ComputeEntriesDigest(link.count);
            if (link.digest.IsEmpty() || link.entriesDigest.IsEmpty()) e = XERR_WRITE;
        }
        (void)copy.Close();
    }
    if (e == XERR_NONE) {
        const int32_t stamp = int32_t(link.stamp);
        if (!loader->WriteLongItem(&stamp, 1) || !loader->WriteStringItem(&link.digest) ||
            (link.hasEntries && (!loader->WriteStringItem(&link.entriesDigest) ||
                                 !loader->WriteLongItem(&link.count, 1))))
            e = XERR_WRITE;
    }
    if (e != XERR_NONE) {
        loader->SetError(e, trail);
        (void)killFile(staged);
        if (!autosave) (void)Lock(0);
        return;
    }
    m_pending.reset(new PendingSave{file, trail, staged, autosave, link, identity});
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
    // The working trail goes on from the trail as it was saved, with the
    // save's signature entry.
    if (XERROR e = m_trail.CopyFrom(m_storedPath)) XErrorMessage(e, m_storedPath.GetStr());
    ApplyMarks();
    m_link = save.link;
    if (!EarlierLink()) m_identity = save.identity;
    m_older.reset();
    const XERROR moved = m_trail.GoToEntry(m_link.count);
    if (moved == XERR_NONE || moved == XERR_NOTPROCESSED)
        m_signerText = SignerTextOf(m_trail.GetCurrentEntry());
    (void)m_trail.GoToEntry(1);
    RecordVersion(save.file, m_link);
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
            // Signed by the closing user's key: nobody else can add or
            // change an entry behind the saved ones.
            const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
            const SV::String signer =
                user && WantsUserSignature() ? user->login : SV::String(SigningKeys::INSTALLATION);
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
            if (e == XERR_NONE) RecordVersion(Absolute(data->GetFullName()), m_link);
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

AuditTrailInfo GlpDocData::SignatureInfo(const SV::String& signer, bool autosave) const
{
    AuditTrailInfo info = UserInfo();
    const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
    const SV::String what(autosave ? "Autosave copy signed" : "Evaluation saved and signed");
    if (user && signer == user->login)
        info.AddChange(GENERAL_ID, what + " by " + user->fullName + " (" + user->login + ")", true);
    else
        info.AddChange(GENERAL_ID, what + " with the installation's key", true);
    return info;
}

TrailSignature GlpDocData::SessionSignature(const SV::String& signer, const SV::String& identity,
                                            std::shared_ptr<const MessageSigner>& holder) const
{
    const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner();
    const bool own = user && signer == user->login;
    SigningKeys::SaveKey key = SigningKeys::ForSave(own);
    holder = std::move(key.signer);
    TrailSignature signature;
    signature.signer = key.login;
    signature.certifier = own ? user->fingerprint : SV::String();
    signature.identity = identity;
    signature.unverified = EntryRangesText(m_unverified);
    signature.key = holder.get();
    return signature;
}

SV::String GlpDocData::NewIdentity()
{
    std::random_device random;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return SV::String(text);
}

SV::String GlpDocData::ReadOnlyReason(const TrailChainCheck& chain,
                                      const SV::String& signedBy) const
{
    if (signedBy.IsEmpty()) return SV::String();
    if (chain.foreign)
        return "is signed by users of another user registration: its saves name another "
               "administrator's key than the one that certifies the users here";
    const SigningKeys::Registry* registry = SigningKeys::GetRegistry();
    if (!registry || !m_settings || !m_settings->HasFlag(GlpInfo::GLP_APPLIED)) return SV::String();
    // Under GxP only the save of a user the registration certifies is
    // worked on: nothing signed after it could vouch for what it lacks.
    const bool certified = chain.chained ? chain.lastCertified
                                         : !(signedBy == SV::String(SigningKeys::INSTALLATION)) &&
                                               registry->Lookup(signedBy).certified;
    if (!certified) return "is not signed by a user whom the user registration certifies";
    return SV::String();
}

bool GlpDocData::CheckReadOnly(AuditTrailInfo& info, SV::Window* parent)
{
    XData* data = Data();
    if (m_readOnly.IsEmpty() || !data) return false;
    const SV::String text =
        "The evaluation\n" + data->GetFullName() + "\n" + m_readOnly +
        ".\n\nIt is open for reading only: it can be neither changed nor saved.";
    if (info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED) {
        SV::WarningBox(ParentOf(parent), SV::WB_OK, text).Execute();
        return false;
    }
    SV::ErrorBox(ParentOf(parent), SV::WB_OK, text).Execute();
    return true;
}

bool GlpDocData::WantsUserSignature() const
{
    return m_settings && m_settings->HasFlag(GlpInfo::GLP_APPLIED);
}

bool GlpDocData::CheckOlderVersion(AuditTrailInfo& info, SV::Window* parent)
{
    XData* data = Data();
    if (!data) return false;
    SV::Window* window = ParentOf(parent);
    const bool opening = info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED;
    if (opening) {
        if (!m_signerText.IsEmpty())
            if (XApp* app = XApp::Get())
                app->SetStatusText("Evaluation " + data->GetFullName() + " signed by " +
                                   m_signerText);
        if (m_installationOnly)
            SV::WarningBox(window, SV::WB_OK,
                           "The evaluation\n" + data->GetFullName() +
                               "\nis signed with the installation's key, not with the key of a "
                               "user.\n\nIts entries that only this key covers are shown as "
                               "unverified.")
                .Execute();
    }
    if (!m_older) return false;
    if (opening || !m_warned) {
        m_warned = true;
        SV::WarningBox(window, SV::WB_OK,
                       "The evaluation\n" + data->GetFullName() +
                           "\nis an older version than the one last saved or opened "
                           "here.\n\nThis version: " +
                           m_older->openedDate + "\nLatest version: " + m_older->knownDate +
                           "\n\nIt is open for reading only until you confirm that you "
                           "work with this older version.")
            .Execute();
        if (opening) return false;
    }
    if (SV::QueryBox(window, SV::WB_YES_NO,
                     "The evaluation\n" + data->GetFullName() + "\nis an older version (" +
                         m_older->openedDate + ") than the one last saved or opened here (" +
                         m_older->knownDate + ").\n\nWork with this older version?")
            .Execute() != SV::RET_YES)
        return true;
    AuditTrailInfo taken = UserInfo();
    taken.AddChange(GENERAL_ID,
                    "Older version of " + m_older->openedDate +
                        " taken up in place of the version of " + m_older->knownDate,
                    true);
    // Taking it up is a change like any: its reason is asked.
    if (!AskReason(taken, parent) || !AppendChanges(taken)) return true;
    m_older.reset();
    RefreshWindow();
    return false;
}

XERROR GlpDocData::FinishEvaluation(uint16_t reason, const TrailSignature* signature)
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
    const uint16_t flags = (reason & 0x0200) ? AuditTrailEntry::FLAG_NO_DIGEST : 0;
    const XERROR e =
        signature ? m_trail.AppendSigned(info, flags, *signature) : m_trail.Append(info, flags);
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
    if (info.GetTag() == XAppTrailInfo::TRAIL_EVALUATION_OPENED && !m_recoveredText.IsEmpty()) {
        AuditTrailInfo recovered = UserInfo();
        recovered.AddChange(GENERAL_ID, m_recoveredText, true);
        m_recoveredText = SV::String();
        if (AppendChanges(recovered)) RefreshWindow();
    }
    if (CheckConversion(info, parent)) return true;
    if (CheckReadOnly(info, parent)) return true;
    if (CheckBook(info, parent)) return true;
    if (CheckOlderVersion(info, parent)) return true;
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
                               "\nis not signed: changes made to it outside the program cannot "
                               "be detected.\n\nIt is open for reading only: it can be neither "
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
        const bool signedAsPrinted =
            state == SV::String("verified") || state == SV::String("violated");
        if (signedAsPrinted && !m_signerText.IsEmpty())
            list.AddProperty(SV::String("Signed by"), m_signerText);
    } else if (kind == XData::PROP_EXPORT) {
        const StudyInfo* entry = data->GetStudyInfo().GetActiveStudy();
        if (entry && entry->HasAllFlags(0x2007))
            list.AddProperty(SV::String("Master nametable"),
                             RegionMasterNameTable::Instance().GetDescriptorAsString());
    }
}
