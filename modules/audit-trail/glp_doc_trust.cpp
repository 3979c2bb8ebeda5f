// What the GxP record of an evaluation trusts when it is opened, and what
// it tells. In the order the open checks (GlpDocData::ReadLink):
//   1. the trail beside the evaluation holds what tag 2 names: its link
//      stamp, its digest, the entries digest of the entries the save
//      covered, and behind them only signed (or sealed) closing entries
//      (Adopt); else it is refused, and the save that no longer verifies,
//      or the entry it was cut after, is named (DescribeRefusal);
//   2. the last save's entry names the key the evaluation verified with;
//   3. every signed entry verifies with a key its signer held, of the user
//      the registration certifies, and covers only that user's entries
//      (CheckTrailChain, trail_chain.cpp);
//   4. the trail names the evaluation's identity (OtherEvaluationText) and
//      its last save names the content the evaluation has
//      (OtherContentText);
//   5. what no valid signature covers is unverified (FindUnverified), and
//      why it is read only (ReadOnlyReason);
//   6. the version extends the one the version book knows
//      (CompareWithBook), and the book itself can vouch for it
//      (CheckBook).
#include "modules/audit-trail/glp_doc_data.h"

#include "base/time_stamp.h"
#include "base/time_util.h"
#include "base/time_zone.h"
#include "framework/app/x_app.h"
#include "framework/files/signing_keys.h"
#include "framework/files/x_file_commands.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_local.h"
#include "modules/audit-trail/glp_info.h"
#include "modules/audit-trail/glp_versions.h"
#include "modules/audit-trail/trail_chain.h"
#include "platform/sv/date_time.h"
#include "platform/sv/msgbox.h"

#include <algorithm>

using namespace GlpDocLocal;

namespace {

// "The save of ..." as it goes inside a sentence.
SV::String Lowered(const SV::String& text)
{
    return text.IsEmpty() || text[0] != 'T' ? text : "t" + text.Copy(1);
}

} // namespace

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
    return entry.GetSigner().IsEmpty() ? SV::String() : SignerNameOf(entry);
}

SV::String GlpDocData::DescribeRefusal(XERROR error, const SV::String& path, const Link& link)
{
    if (error == XERR_READ) {
        // A trail that does not read to its end: cut back, or damaged.
        bool cut = false;
        const int32_t whole = AuditTrailFile::CountWholeEntries(path, &cut);
        if (!cut)
            return "It is damaged: " +
                   (whole > 0 ? "the entries after entry " + SV::String(int(whole))
                              : SV::String("its entries")) +
                   " cannot be read.";
        SV::String text = "It has been cut back to its first " + SV::String(int(whole)) +
                          (whole == 1 ? " entry" : " entries");
        if (link.hasEntries && link.count > whole)
            text +=
                ", of the " + SV::String(int(link.count)) + " the evaluation's last save covers";
        text += ": the later entries are missing.";
        // The saves the version book knows after them.
        GlpVersion known;
        if (!m_fileIdentity.IsEmpty() &&
            GlpVersionBook(VersionBookFile()).Find(m_fileIdentity, known)) {
            int32_t held = -1;
            while (held + 1 < int32_t(known.saves.size()) &&
                   known.saves[size_t(held + 1)].number <= whole)
                ++held;
            const SV::String missing = MissingSavesText(known, held);
            if (!missing.IsEmpty()) text += " " + missing;
        }
        return text;
    }
    if (error != XERR_INTEGRITY) return SV::String();
    // Changed since it was saved: the save that no longer verifies.
    if (m_trail.CopyFrom(path) != XERR_NONE) return SV::String();
    const TrailChainCheck chain = CheckTrailChain(m_trail, m_trail.GetEntryCount());
    if (chain.error != XERR_NONE) return chain.problem;
    const int32_t total = m_trail.GetEntryCount();
    if (link.hasEntries && link.count > total)
        return "It holds " + SV::String(int(total)) + " entries, fewer than the " +
               SV::String(int(link.count)) +
               " the evaluation's last save covers: it has been cut back.";
    return SV::String("It has been changed since the evaluation was saved.");
}

SV::String GlpDocData::OtherEvaluationText(const TrailChainCheck& chain) const
{
    if (m_fileIdentity.IsEmpty() || chain.identity == m_fileIdentity) return SV::String();
    if (!chain.chained || chain.identity.IsEmpty())
        return SV::String("Its saves are not signed, while the evaluation was saved with each save "
                          "signed: it is not the evaluation's trail.");
    AuditTrailFile& trail = const_cast<AuditTrailFile&>(m_trail);
    const XERROR moved = trail.GoToEntry(chain.lastSigned);
    const AuditTrailEntry last = trail.GetCurrentEntry();
    (void)trail.GoToEntry(1);
    if (moved != XERR_NONE && moved != XERR_NOTPROCESSED)
        return SV::String("It is the trail of another evaluation.");
    return "It is the trail of another evaluation: " + SaveText(last, chain.lastSigned) +
           " names another evaluation than the one it lies beside.";
}

SV::String GlpDocData::OtherContentText(const AuditTrailEntry& save, int32_t count) const
{
    return "Its content is not the one " + Lowered(SaveText(save, count)) +
           " saved: the evaluation and its trail do not belong together.";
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
    out = GlpVersion();
    const XERROR walked = m_trail.ForEachEntry([&](const AuditTrailEntry& e) {
        const int32_t n = e.GetEntryNumber();
        if (e.IsSigned())
            out.saves.push_back(
                {n, e.GetUtcMoment(), GlpVersion::MarkOf(e.GetChainSignature()), e.GetSigner()});
        if (n == covered) {
            out.moment = e.GetUtcMoment();
            out.date = TimeUtil::ConvertToLongDateISO8601TimeString(e.GetTimeStamp());
        }
    });
    if (walked != XERR_NONE) return false;
    if (out.saves.size() > GlpVersion::SAVES_KEPT)
        out.saves.erase(out.saves.begin(), out.saves.end() - GlpVersion::SAVES_KEPT);
    out.stamp = link.stamp;
    out.digest = link.hasEntries ? link.entriesDigest : link.digest;
    out.count = covered;
    out.entries = total;
    out.tail = m_trail.ComputeEntriesDigest(total);
    out.first = m_trail.ComputeEntriesDigest(1);
    if (auto* doc = dynamic_cast<GlpDoc*>(GetExtension())) out.study = doc->GetStudyId();
    return !out.tail.IsEmpty() && !out.first.IsEmpty();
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

namespace {

// The moment (hundredths of a second since 1970 UTC) as a time stamp in
// UTC.
TimeStamp UtcStampOf(int64_t moment)
{
    int64_t days = moment / 8640000, rest = moment % 8640000;
    if (rest < 0) {
        rest += 8640000;
        --days;
    }
    return TimeStamp(SV::Date(1, 1, 1970) + int32_t(days), SV::Time::FromHundredths(rest),
                     TimeZone(TimeZone::CODE_UTC));
}

// The user of a login as the registration names them, else the login.
SV::String UserNameOf(const SV::String& login)
{
    if (login == SV::String(SigningKeys::INSTALLATION)) return SV::String("the installation's key");
    if (const SigningKeys::Registry* registry = SigningKeys::GetRegistry()) {
        const SigningKeys::CertifiedUser user = registry->Lookup(login);
        if (user.certified && !user.fullName.IsEmpty()) return user.fullName + " (" + login + ")";
    }
    if (const SigningKeys::UserSigner* user = SigningKeys::GetUserSigner())
        if (user->login == login && !user->fullName.IsEmpty())
            return user->fullName + " (" + login + ")";
    return login;
}

} // namespace

int32_t GlpDocData::HeldSaves(const GlpVersion& known)
{
    // The saves are held in order: the last one held with its signature.
    int32_t held = -1;
    for (size_t i = 0; i < known.saves.size(); ++i) {
        const GlpVersion::Save& save = known.saves[i];
        if (save.number > m_trail.GetEntryCount()) break;
        const XERROR moved = m_trail.GoToEntry(save.number);
        const AuditTrailEntry& e = m_trail.GetCurrentEntry();
        if ((moved != XERR_NONE && moved != XERR_NOTPROCESSED) || !e.IsSigned() ||
            !(GlpVersion::MarkOf(e.GetChainSignature()) == save.mark))
            break;
        held = int32_t(i);
    }
    (void)m_trail.GoToEntry(1);
    return held;
}

SV::String GlpDocData::MissingSavesText(const GlpVersion& known, int32_t held)
{
    SV::String list;
    size_t missing = 0;
    for (size_t i = size_t(held + 1); i < known.saves.size(); ++i) {
        const GlpVersion::Save& save = known.saves[i];
        list += SV::String(missing++ ? ", of " : "of ") +
                TimeUtil::ConvertToLongDateISO8601TimeString(UtcStampOf(save.moment)) + " (entry " +
                SV::String(int(save.number)) + ")" +
                (save.signer == SV::String(SigningKeys::INSTALLATION) ? " signed with "
                                                                      : " signed by ") +
                UserNameOf(save.signer);
    }
    if (missing == 0) return SV::String();
    return SV::String(missing == 1 ? "It lacks the save " : "It lacks the saves ") + list + ".";
}

void GlpDocData::CompareWithBook(const SV::String& file)
{
    const GlpVersionBook book(VersionBookFile());
    GlpVersion opened, known;
    if (!book.IsValid() || !CurrentVersion(m_link, opened)) return;
    // An earlier version's book, where no registration asks an
    // administrator to confirm it: taken up, sealed anew.
    if (!SigningKeys::GetRegistry() && book.Check() == GlpVersionBook::BOOK_OLDER)
        (void)book.Start(nullptr, SV::String());
    SV::String key = BookKey(file);
    bool found = false, unsigned_ = false;
    // A trail without signed saves may be one whose signatures were taken
    // away: the book knows the evaluation by its first entry.
    if (m_identity.IsEmpty() && !m_signedSaves && book.FindByFirst(opened.first, known, key)) {
        found = unsigned_ = true;
        m_identity = key;
    }
    if (!found) found = book.Find(key, known);
    if (!found) {
        (void)book.Record(key, opened);
        return;
    }
    // The version opened must hold every entry of the one known, byte for
    // byte (for a line of an earlier book: the entries its save covered).
    const int32_t total = m_trail.GetEntryCount();
    bool extends = false;
    if (known.HasTail())
        extends =
            total >= known.entries &&
            (total == known.entries ? opened.tail : m_trail.ComputeEntriesDigest(known.entries)) ==
                known.tail;
    else
        extends = (total >= known.count && total >= known.entries &&
                   m_trail.ComputeEntriesDigest(known.count) == known.digest) ||
                  (!m_link.hasEntries && opened.digest == known.digest &&
                   opened.count == known.count && total >= known.entries);
    if (extends && !unsigned_) {
        // Newer (or the line of an earlier book): the book follows it.
        if (total > known.entries || !known.HasTail()) (void)book.Record(key, opened);
        return;
    }
    SV::String missing = MissingSavesText(known, HeldSaves(known));
    if (unsigned_)
        missing += SV::String(missing.IsEmpty() ? "" : " ") +
                   "Its saves are not signed, while those of the version known here are.";
    m_older.reset(new Older{opened.date, known.date, missing});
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
        if (m_unbound)
            SV::WarningBox(window, SV::WB_OK,
                           "The evaluation\n" + data->GetFullName() +
                               "\nwas saved by an earlier version of the program: its last save "
                               "does not name the content it saved, so that the content of "
                               "another save put under its trail cannot be told.\n\nIts next "
                               "save names it.")
                .Execute();
    }
    if (!m_older) return false;
    if (opening || !m_warned) {
        m_warned = true;
        SV::WarningBox(
            window, SV::WB_OK,
            "The evaluation\n" + data->GetFullName() +
                "\nis an older version than the one last saved or opened here.\n\nThis version: " +
                m_older->openedDate + "\nLatest version: " + m_older->knownDate +
                (m_older->missing.IsEmpty() ? SV::String() : "\n\n" + m_older->missing) +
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
