// The link of an evaluation and its trail: the save in one transaction
// (the staged trail, tag 2 written, put in place once the evaluation
// landed) and the open (the trail beside the evaluation taken up as the
// working trail and checked, glp_doc_trust.cpp).
#include "modules/audit-trail/glp_doc_data.h"

#include "base/persist/loader.h"
#include "base/time_util.h"
#include "framework/files/signing_keys.h"
#include "modules/audit-trail/glp_doc_local.h"
#include "modules/audit-trail/glp_versions.h"
#include "modules/audit-trail/trail_chain.h"
#include "platform/win/file.h"
#include "platform/win/file_ops.h"

#include "base/persist/message_digest.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace GlpDocLocal;

namespace {

// The room of tag 2: the link stamp, the trail digest, the entries digest
// and their count, each written as it will be (the digests as 64 zeros).
bool WriteLinkItems(XLoader& loader, uint32_t stamp, const SV::String& digest,
                    const SV::String& entries, int32_t count)
{
    const int32_t value = int32_t(stamp);
    return loader.WriteLongItem(&value, 1) && loader.WriteStringItem(&digest) &&
           loader.WriteStringItem(&entries) && loader.WriteLongItem(&count, 1);
}

// The content digest of the evaluation file a loader writes (before it is
// signed: its bytes up to where it stands, the end of the top-level list)
// or reads (up to its newest signature block): SHA-256 of the bytes from
// the first entry on, those from `from` to `to` (tag 2's payload) left out.
// Empty when the bytes cannot be read, or a file read has no signature.
SV::String ContentDigest(XLoader& loader, uint32_t from, uint32_t to)
{
    const int32_t back = loader.Tell();
    const uint32_t first = loader.GetHeader().first;
    const uint32_t end =
        loader.GetAccess() == XLOAD_SAVE ? uint32_t(back) : loader.GetHeader().signature;
    if (back < 0 || end == 0 || from < first || to < from || to > end) return SV::String();
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return SV::String();
    std::vector<unsigned char> buffer(64 * 1024);
    bool ok = true;
    for (const auto& [at, stop] : {std::pair<uint32_t, uint32_t>{first, from}, {to, end}}) {
        if (loader.Seek(int32_t(at)) != int32_t(at)) ok = false;
        for (uint32_t left = stop - at; ok && left > 0;) {
            const uint32_t n = std::min(left, uint32_t(buffer.size()));
            if (loader.Read(buffer.data(), n) != n) ok = false;
            digest->Update(buffer.data(), n);
            left -= n;
        }
    }
    (void)loader.Seek(back);
    return ok ? digest->GetDigest() : SV::String();
}

} // namespace

void GlpDocData::ReadLink(XLoader* loader, void*)
{
    Unlock();
    XData* data = Data();
    const SV::String file = Absolute(loader->GetFilename());
    const SV::String trail = TrailPathOf(file);
    // The payload of tag 2, which the content digest leaves out.
    const uint32_t linkAt = uint32_t(loader->Tell());
    const uint32_t linkEnd = linkAt + loader->Available();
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
    if (e != XERR_NONE) {
        // The refusal says what is wrong with the trail where it can.
        const SV::String why = DescribeRefusal(e, trail, link);
        loader->SetError(why.IsEmpty() ? e : XERR_INTEGRITY,
                         why.IsEmpty() ? trail : trail + "\n" + why);
        return;
    }
    // The signature entry names the key the save was signed with: the
    // evaluation must have verified with that very key.
    const SV::String signedBy = data ? data->GetSignedBy() : SV::String();
    m_signerText = SV::String();
    m_recoveredText = SV::String();
    AuditTrailEntry save;
    if (link.hasEntries) {
        const XERROR moved = m_trail.GoToEntry(link.count);
        save = m_trail.GetCurrentEntry();
        (void)m_trail.GoToEntry(1);
        if (moved != XERR_NONE && moved != XERR_NOTPROCESSED) {
            loader->SetError(XERR_READ, stored);
            return;
        }
        if (!signedBy.IsEmpty() && !(save.GetSigner() == signedBy)) {
            loader->SetError(XERR_SIGNATURE, file);
            return;
        }
        m_signerText = SignerTextOf(save);
        // A signed copy the recovery takes up says so in the trail.
        if (recovered && !signedBy.IsEmpty() && save.IsSigned())
            m_recoveredText = "Recovered from the autosave copy of " +
                              TimeUtil::ConvertToLongDateISO8601TimeString(save.GetTimeStamp());
    } else if (signedBy == SV::String(SigningKeys::INSTALLATION)) {
        m_signerText = SV::String("the installation's key");
    }
    // Every signed entry with its signer's key; what no valid signature
    // covers stays unverified.
    m_readOnly = SV::String();
    m_identity = SV::String();
    const TrailChainCheck chain =
        CheckTrailChain(m_trail, link.hasEntries ? link.count : m_trail.GetEntryCount());
    if (chain.error != XERR_NONE) {
        loader->SetError(chain.error,
                         chain.problem.IsEmpty() ? stored : stored + "\n" + chain.problem);
        return;
    }
    // The trail is the one of this evaluation, and of the content it has.
    if (const SV::String other = OtherEvaluationText(chain); !other.IsEmpty()) {
        loader->SetError(XERR_INTEGRITY, stored + "\n" + other);
        return;
    }
    m_unbound = false;
    if (link.hasEntries && save.IsSigned()) {
        if (save.GetContentDigest().IsEmpty()) {
            m_unbound = true;
        } else if (!(ContentDigest(*loader, linkAt, linkEnd) == save.GetContentDigest())) {
            loader->SetError(XERR_INTEGRITY, file + "\n" + OtherContentText(save, link.count));
            return;
        }
    }
    m_identity = chain.identity;
    m_signedSaves = chain.chained;
    m_older.reset();
    m_warned = false;
    m_bookProblem = SV::String();
    if (chain.chained) {
        m_unverified = chain.unverified;
        // Where users sign with keys of their own (and no registration
        // says whose they are), the account's key is told as such.
        m_installationOnly = !SigningKeys::GetRegistry() && SigningKeys::GetUserSigner() &&
                             signedBy == SV::String(SigningKeys::INSTALLATION);
    } else if (SigningKeys::GetRegistry()) {
        // Saved before each save was signed on its own: whoever signed it
        // last could have rewritten any of it.
        m_unverified.clear();
        for (int32_t n = 1; n <= m_trail.GetEntryCount(); ++n)
            m_unverified.push_back(n);
        m_installationOnly = false;
    } else {
        FindUnverified(link, signedBy);
    }
    m_readOnly = ReadOnlyReason(chain, signedBy);
    e = m_trail.Restamp();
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
        m_evaluationPath = saved ? origin.fullName : SV::String();
    } else {
        m_trailPath = trail;
        m_storedPath = stored;
        m_evaluationPath = file;
    }
    (void)Lock(0);
}

void GlpDocData::IdentityOfSave(const SV::String& file, SV::String& identity,
                                SV::String& origin) const
{
    origin = SV::String();
    identity = m_identity;
    XData* data = Data();
    const bool autosave =
        data && !data->GetTempName().IsEmpty() && Absolute(data->GetTempName()) == Absolute(file);
    // Saved under another name, the evaluation becomes a copy of the one it
    // was: the evaluation that stays behind keeps its identity.
    if (!identity.IsEmpty() && !autosave && !UnboundSaves() && !m_trailPath.IsEmpty() &&
        !(TrailPathOf(file) == m_trailPath)) {
        origin = identity;
        identity = SV::String();
    }
    if (identity.IsEmpty()) identity = NewIdentity();
}

void GlpDocData::WriteLink(XLoader* loader, void*)
{
    const bool autosave = loader->HasFlag(XLOADER_AUTOSAVE);
    if (!autosave) Unlock();
    m_pending.reset();
    const SV::String file = Absolute(loader->GetFilename());
    const SV::String trail = TrailPathOf(file);
    const SV::String staged = StagedPathOf(trail);
    // The evaluation's identity as the registration of the save took it
    // (tag 4 is written before tag 2).
    const SV::String identity = m_savingIdentity, origin = m_savingOrigin;
    // Every trail saved is of the current version, so that the evaluation
    // holds its stamp and its digest; every save has a stamp of its own.
    XERROR e = m_trail.MakeCurrentVersion();
    if (e == XERR_NONE) e = m_trail.Restamp();
    if (e == XERR_NONE) e = m_trail.CopyTo(staged);
    ApplyMarks();
    auto save = std::make_unique<PendingSave>();
    save->file = file;
    save->trail = trail;
    save->staged = staged;
    save->autosave = autosave;
    save->identity = identity;
    save->origin = origin;
    if (e == XERR_NONE && EarlierLink()) {
        // As this system wrote it before the entries digest: the stamp and
        // the digest of the trail as it is, no signed entry.
        AuditTrailFile copy;
        e = copy.OpenFile(staged);
        Link& link = save->link;
        link.hasStamp = link.hasDigest = true;
        link.stamp = copy.GetLinkStamp();
        link.digest = copy.ComputeDigest();
        (void)copy.Close();
        const int32_t stamp = int32_t(link.stamp);
        if (e == XERR_NONE && (link.digest.IsEmpty() || !loader->WriteLongItem(&stamp, 1) ||
                               !loader->WriteStringItem(&link.digest)))
            e = XERR_WRITE;
        save->linked = true;
    } else if (e == XERR_NONE) {
        // The link names the save's signed entry, which names the content:
        // its room now, filled once the content is written.
        const SV::String zeros = SV::String().Fill(64, '0');
        save->linkAt = uint32_t(loader->Tell());
        if (!WriteLinkItems(*loader, m_trail.GetLinkStamp(), zeros, zeros, 0)) e = XERR_WRITE;
        save->linkEnd = uint32_t(loader->Tell());
    }
    if (e != XERR_NONE) {
        loader->SetError(e, trail);
        (void)killFile(staged);
        if (!autosave) (void)Lock(0);
        return;
    }
    m_pending = std::move(save);
}

XERROR GlpDocData::ContentWritten(XLoader& loader)
{
    if (!m_pending || m_pending->linked) return XERR_NONE;
    PendingSave& save = *m_pending;
    XData* data = Data();
    SV::String signer = data ? data->GetSigningBy() : SV::String();
    const SV::String content =
        UnboundSaves() ? SV::String("-") : ContentDigest(loader, save.linkAt, save.linkEnd);
    XERROR e = content.IsEmpty() ? XERR_WRITE : XERR_NONE;
    // The staged trail gets the save's signed entry (the working trail only
    // once the save landed), then its digests are taken.
    AuditTrailFile copy;
    if (e == XERR_NONE) e = copy.OpenFile(save.staged);
    // A save signs its entry; an autosave copy signs one of its own when
    // the copy is signed (its trail only: the evaluation's is not touched).
    if (e == XERR_NONE && (!save.autosave || !signer.IsEmpty())) {
        if (signer.IsEmpty()) signer = SigningKeys::INSTALLATION;
        std::shared_ptr<const MessageSigner> own;
        TrailSignature signature = SessionSignature(signer, save.identity, own);
        if (!UnboundSaves()) {
            signature.origin = save.origin;
            signature.content = content;
        }
        const AuditTrailInfo info =
            SignatureInfo(signature.signer, save.autosave,
                          save.origin.IsEmpty() ? SV::String() : m_evaluationPath);
        e = signature.key ? copy.AppendSigned(info, 0, signature) : XERR_SIGNATURE;
        if (e == XERR_NONE && !Win::FlushFileBuffers(copy.GetHandle())) e = XERR_WRITE;
    }
    Link link;
    if (e == XERR_NONE) {
        link.hasStamp = link.hasDigest = link.hasEntries = true;
        link.stamp = copy.GetLinkStamp();
        link.digest = copy.ComputeDigest();
        link.count = copy.GetEntryCount();
        link.entriesDigest = copy.ComputeEntriesDigest(link.count);
        if (link.digest.IsEmpty() || link.entriesDigest.IsEmpty()) e = XERR_WRITE;
    }
    (void)copy.Close();
    // Into the room of tag 2, byte for byte as long as it was.
    if (e == XERR_NONE) {
        const int32_t back = loader.Tell();
        if (loader.Seek(int32_t(save.linkAt)) != int32_t(save.linkAt) ||
            !WriteLinkItems(loader, link.stamp, link.digest, link.entriesDigest, link.count) ||
            loader.Tell() != int32_t(save.linkEnd) || loader.Seek(back) != back)
            e = XERR_WRITE;
    }
    if (e != XERR_NONE) {
        loader.SetError(e, save.trail);
        (void)killFile(save.staged);
        if (!save.autosave) (void)Lock(0);
        m_pending.reset();
        return e;
    }
    save.link = link;
    save.linked = true;
    return XERR_NONE;
}

void GlpDocData::FileWritten(const SV::String& file, XERROR result)
{
    if (!m_pending || !(Absolute(file) == m_pending->file)) return;
    const PendingSave save = *m_pending;
    m_pending.reset();
    // A writer that never told the part the content was written wrote no
    // link: nothing of it is put in place.
    if (result == XERR_NONE && !save.linked) result = XERR_WRITE;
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
    m_evaluationPath = save.file;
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

SV::String GlpDocData::NewIdentity()
{
    std::random_device random;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return SV::String(text);
}
