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

#include <random>

using namespace GlpDocLocal;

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

SV::String GlpDocData::NewIdentity()
{
    std::random_device random;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return SV::String(text);
}
