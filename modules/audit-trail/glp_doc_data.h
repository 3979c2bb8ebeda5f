#pragma once
// The audit-trail module's part of one evaluation (data id 51): the
// evaluation's copy of the GxP settings, the working copy of its audit
// trail, and the link between the evaluation file and the trail file
// beside it. Saving copies the trail beside the evaluation and writes the
// trail's link stamp and digest into it; opening copies the trail beside
// the evaluation into a working file and checks both against what the
// evaluation holds. The part also keeps the trail beside the evaluation
// open while the evaluation is open, lists the trail's properties and, on
// closing, finishes the evaluation in the trail when its settings say so.
// Its code lies in four files: its life (glp_doc_data.cpp), the link of a
// save and an open (glp_doc_link.cpp), what it writes into the trail
// (glp_doc_recording.cpp), and what the record trusts at opening and what
// it tells (glp_doc_trust.cpp).
//
// The trail beside an evaluation is the evaluation's path with the
// extension "vlf" for a "vdx" file (without regard to case), "vl~" for any
// other; the previous trail of a "vdx" file is kept as "vl~". Working
// trails are "trail*.vl~" in the user's temporary folder.
//
// A save is one transaction, committed when the evaluation lands:
//   1. while the loader writes the evaluation, the part copies its working
//      trail to the staged trail, the trail path with the extension "vl+"
//      (written beside it, flushed, renamed into place), and writes the
//      evaluation's identity (tag 4) and the room of the trail link (tag 2);
//   2. the loader writes the rest; then (XDocData::ContentWritten) the part
//      takes the content digest of the file as written, appends the save's
//      signed entry, which names it, to the staged trail and writes the
//      trail's link stamp and digests into the room of tag 2;
//   3. the loader signs and replaces the evaluation file;
//   4. once the loader has closed, the framework tells the part the file
//      and the result (XDocData::FileWritten): after a success the previous
//      trail of a "vdx" file becomes its "vl~" (linked to that name, which
//      replaces the older one at once) and the staged trail is renamed over
//      the trail path; after a failure the staged trail is deleted.
// A save broken off anywhere leaves a pair that opens: before the
// evaluation lands the old pair stands; after it, the evaluation holds the
// stamp and digest of the staged trail, and an open that finds the trail
// beside it not matching but the staged one matching finishes the commit
// (in a folder it may not change, it reads the staged trail).
//
// What tag 2 holds decides what is checked, not the trail's own version: a
// stamp there must equal the trail's link stamp (17), a digest the trail's
// digest (25). Every trail saved is of the current version, so every
// evaluation saved holds both.
//
// The content digest (field 17 of a save's signed entry) is the SHA-256 of
// the evaluation file's bytes from the first entry of its top-level list
// up to its signature block, the payload of tag 2 left out (which holds
// the digests of the trail, and so of the entry that names it): the
// signature of a save binds the trail to the content it saved, so that
// content and trail change only together. An evaluation whose content is
// not the one its last save names is refused and the save named; one
// whose last save names no content (saved before saves named it) opens
// with a note saying so.
//
// The evaluation's identity (tag 4, 32 hexadecimal digits) is made at its
// first save and kept by every later one; every signed entry names it.
// The trail beside an evaluation must name the identity the evaluation
// holds, else it is the trail of another evaluation and refused. A save
// under another name (Save Evaluation As) makes a copy: the copy gets an
// identity of its own, and its save's signed entry names the identity it
// was copied from (field 16) and says "Saved as a copy of the evaluation
// <file>".
//
// Every save gets a new link stamp, and the trail's digest leaves out
// the entries whose flag bit 0 is set; so tag 2 holds, after the two, the
// entries digest (AuditTrailFile::ComputeEntriesDigest: every byte of the
// entries 1 ... count) and that count. The entry `count` is the signed
// entry each save appends to the staged trail ("Evaluation saved and
// signed by <full name> (<login>)", or "... with the installation's key"),
// which names the key the evaluation's signature was made with (field 10):
// it must be the key the evaluation verified with, else the evaluation is
// refused (23). Entries after `count` are only the closing entries written
// into the stored trail after the save, each with flag bit 0, the last of
// them signed (an earlier version's: sealed, AuditTrailFile::Seal); else
// the trail is refused (25). Every signed entry's chain signature is
// checked on open (CheckTrailChain): one that no longer verifies, or an
// entry covered by a user's signature that is not that user's, refuses
// the trail and names the save; what no valid signature covers, and what
// a signed entry lists as not vouched for, is marked unverified and listed
// so in the next save. Where the user database certifies the users (the
// session's registry), the evaluation opens read only when its saves name
// another registration key, or, under GxP, when a certified user did not
// sign its last save; an evaluation saved before each save was signed has
// all its entries unverified. Without a registry, an evaluation written
// before the entries digest opens with its entries outside the trail
// digest marked unverified, and while a user's own key signs every entry
// that only the installation's key covers is marked so.
//
// The versions this installation saved or opened are kept in the version
// book beside the study's settings file (GlpVersionBook), keyed by the
// evaluation's identity (and found by its first entry where the trail
// names none): a version opened must extend the one known, that is hold
// every entry of it byte for byte. One that does not is a rollback: it
// opens with a warning naming the dates of both and the saves it lacks
// (and that it lacks its saves' signatures, where the known one had
// them), and stays read only until the user confirms to work with it (with
// a reason, which the trail records). Opening it does not change the book.
// Where a registry is, a book that is missing, changed, not confirmed by
// an administrator or written by an earlier version (without seal and key)
// leaves the evaluations read only until an administrator confirms it
// anew; without a registry an earlier version's book is taken up at once.
//
// This system writes a digest into tag 2 only of files it signs and of
// autosave copies: an evaluation holding a digest without a signature is
// refused (23), except the autosave copy that the recovery opens from the
// user's own temporary folder. An unsigned evaluation of the current study
// version (written by an older system, or from before signing) opens, but
// every change and every save of it is refused with a message naming the
// file; conversion is offered only to an evaluation of an older study
// version.
//
// The autosave writes the copy's trail beside the copy in the same way and
// changes neither the trail path nor the lock. A recovered copy reads its
// own trail; its trail path is that of the evaluation it copies.

#include "base/persist/xerror.h"
#include "framework/data/x_doc_data.h"
#include "modules/audit-trail/audit_trail_file.h"
#include "modules/audit-trail/audit_trail_print_info.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class GlpInfo;
class MessageSigner;
struct GlpVersion;
struct TrailChainCheck;
class XLoader;

class GlpDocData : public SV::LinkHdl, public XDocData
{
public:
    static constexpr short XID = 51;
    // The items of the part's block of the evaluation file.
    enum : int
    {
        TAG_SETTINGS = 1,
        TAG_LINK = 2,    // the trail's link stamp (long), its digest (string), the
                         // entries digest (string) and the count it covers (long)
        TAG_PRINT = 3,   // the protocol print settings
        TAG_IDENTITY = 4 // the evaluation's identity (string)
    };
    // The framework message (from XID) after the trail's state changed: the
    // evaluation was finished, or converted (MSG_REDRAW).
    static constexpr int MSG_TRAIL_CHANGED = 8;
    // The reason bits of FinishEvaluation: the bits 0x0070 must all be set
    // in the settings, the bits 0x0700 name the way.
    enum : uint16_t
    {
        FINISH_BY_SAVING = 0x0110,
        FINISH_BY_CLOSING = 0x0220,
        FINISH_BY_STOP = 0x0440
    };

    // With a clone of the document's settings (none without), and a working
    // trail whose first entry is the start entry without the image lines.
    GlpDocData(XAppExtension* extension, short xid, XData* data, const GlpInfo* settings);
    // Releases the lock and deletes the working trail.
    ~GlpDocData() override;

    // --- XDocData -----------------------------------------------------------
    // Settings (tag 1) and the trail link (tag 2, evaluations only); saving
    // a "vdx" file first finishes the evaluation when the settings say so.
    void Registrate(XLoadList* list, short access, void* user) override;
    // Closing: finishes the evaluation in the trail beside it when closing
    // finishes it, deletes the trail of the autosave copy, goes.
    void Destroy() override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    bool TrailChanges(AuditTrailInfo& info, SV::Window* parent) override;
    // The save's signed entry with the content digest, and tag 2 filled in.
    XERROR ContentWritten(XLoader& loader) override;
    void FileWritten(const SV::String& file, XERROR result) override;
    // An evaluation under GxP rules is signed with the user's own key.
    bool WantsUserSignature() const override;
    // The evaluation's settings.
    void* GetData() override { return m_settings.get(); }
    bool HasData() const override { return true; }
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override;

    // --- The trail ---------------------------------------------------------
    // Holds the trail beside the evaluation open with the access word (0:
    // the kept one; nothing when that is 0 too); the access check's error,
    // 7 when it cannot be opened.
    XERROR Lock(unsigned short access);
    void Unlock();
    // The trail of a new evaluation: the current user, the study's start
    // text, the master-name-table text, the image's digest lines.
    void StartTrail();
    // Finishes the evaluation in the trail in the way the reason names,
    // when its settings allow that way; the append's error.
    // With a signature the entry is a signed one (the closing entry).
    XERROR FinishEvaluation(uint16_t reason, const TrailSignature* signature = nullptr);
    // The conversion of an evaluation of another study version, and the
    // refusal of an unsigned one; true abandons the command.
    bool CheckConversion(AuditTrailInfo& info, SV::Window* parent);
    // Appends the information as an entry; true on success (an error is
    // shown).
    bool AppendChanges(const AuditTrailInfo& info);
    // The reason prompt: true at once without changes to confirm, else
    // the user's reason (true) or a cancel (false).
    bool AskReason(AuditTrailInfo& info, SV::Window* parent);

    GlpInfo* GetSettings() const { return m_settings.get(); }
    // The settings of the trail's protocol print.
    AuditTrailPrintInfo& GetPrintInfo() { return m_printInfo; }
    const AuditTrailPrintInfo& GetPrintInfo() const { return m_printInfo; }
    void SetSettings(GlpInfo* settings);
    AuditTrailFile& GetTrail() { return m_trail; }
    const AuditTrailFile& GetTrail() const { return m_trail; }
    const SV::String& GetTrailPath() const { return m_trailPath; }
    bool IsLocked() const { return m_lockHandle >= 0; }
    // Who signed the evaluation as it was opened or last saved: "<full
    // name> (<login>)", "the installation's key", or empty (not signed).
    const SV::String& GetSignerText() const { return m_signerText; }
    // Whether the evaluation is an older version than one known here and
    // not yet confirmed.
    bool IsOlderVersion() const { return m_older != nullptr; }
    // The evaluation's identity as opened or last saved (empty before its
    // first save).
    const SV::String& GetIdentity() const { return m_identity; }

    // The trail beside an evaluation file, the staged trail of a save and
    // the kept previous trail, by the naming rule above.
    static SV::String TrailPathOf(const SV::String& evaluation);
    static SV::String StagedPathOf(const SV::String& trailPath);
    static SV::String BackupPathOf(const SV::String& trailPath);
    // Whether the evaluation file is a "vdx" file.
    static bool IsDataFile(const SV::String& evaluation);
    // For tests: saves write tag 2 as this system wrote it before the
    // entries digest (stamp and trail digest only, no signature entry), or
    // their signed entries as it wrote them before they named the content
    // and the identity of the evaluation.
    static void SetEarlierLinkForTests(bool on);
    static void SetUnboundSavesForTests(bool on);

private:
    // The loader links of tag 2.
    void ReadLink(XLoader* loader, void* user);
    void WriteLink(XLoader* loader, void* user);
    // The working trail becomes the trail at `path` when that one matches
    // what tag 2 holds; the error otherwise (16 missing, 17, 25, ...).
    struct Link
    {
        bool hasStamp = false;
        uint32_t stamp = 0;
        bool hasDigest = false;
        SV::String digest;
        bool hasEntries = false;
        SV::String entriesDigest;
        int32_t count = 0;
    };
    XERROR Adopt(const SV::String& path, const Link& link);
    // What is wrong with the trail at `path` that Adopt refused with
    // `error`: the save that no longer verifies, a trail cut back, ...;
    // empty when nothing more can be said.
    SV::String DescribeRefusal(XERROR error, const SV::String& path, const Link& link);
    // Why the trail beside the evaluation is not its own (another
    // evaluation's, or one without signed saves where the evaluation holds
    // an identity), and why the content is not what the save `count`
    // saved; empty where it is.
    SV::String OtherEvaluationText(const TrailChainCheck& chain) const;
    SV::String OtherContentText(const AuditTrailEntry& save, int32_t count) const;
    // The identity a save to `file` gives the evaluation (a new one for the
    // first save and for a copy) and, for a copy, the one it copies.
    void IdentityOfSave(const SV::String& file, SV::String& identity, SV::String& origin) const;
    // Marks the entries of m_unverified in the working trail (after it was
    // opened again).
    void ApplyMarks();
    // The entries only the installation's key covers, or none covers, as
    // the open finds them.
    void FindUnverified(const Link& link, const SV::String& signedBy);
    // The version of the working trail as the link names it.
    bool CurrentVersion(const Link& link, GlpVersion& out);
    void RecordVersion(const SV::String& file, const Link& link);
    // The book's key of the evaluation: its identity, or for one saved
    // before identities its path's.
    SV::String BookKey(const SV::String& file) const;
    // The version as opened (m_link) against the book: an older one is
    // marked, any other recorded.
    void CompareWithBook(const SV::String& file);
    // Of the signed entries the book keeps of a version, the index of the
    // last one the working trail holds with its signature (-1: none), and
    // the saves after it as a message names them ("It lacks the save of
    // <date> (entry <n>) signed by <name> (<login>)."; empty for none).
    int32_t HeldSaves(const GlpVersion& known);
    SV::String MissingSavesText(const GlpVersion& known, int32_t held);
    // A book that cannot vouch for the evaluation: at opening the warning
    // (an administrator is asked to confirm the book), later the refusal;
    // true abandons the command.
    bool CheckBook(AuditTrailInfo& info, SV::Window* parent);
    // The older version's warning at opening, its confirmation later; true
    // abandons the command.
    bool CheckOlderVersion(AuditTrailInfo& info, SV::Window* parent);
    // The signer text of the entry (its user and login, or the
    // installation's key).
    static SV::String SignerTextOf(const AuditTrailEntry& entry);
    SV::String VersionBookFile() const;
    // The signature entry of a save (or autosave copy) signed with the key
    // of that login.
    // A copy's entry also names the evaluation file it was copied from.
    AuditTrailInfo SignatureInfo(const SV::String& signer, bool autosave = false,
                                 const SV::String& copyOf = SV::String()) const;
    // What a signed entry of this session signs with: the key of the
    // signer login when it is the logged-in user's, else the
    // installation's (the key a save signs with, held by `holder`); the
    // entries not vouched for.
    TrailSignature SessionSignature(const SV::String& signer, const SV::String& identity,
                                    std::shared_ptr<const MessageSigner>& holder) const;
    // A new identity of an evaluation: 128 random bits as hex.
    static SV::String NewIdentity();
    // Why the evaluation as opened is read only (empty: it is not).
    SV::String ReadOnlyReason(const TrailChainCheck& chain, const SV::String& signedBy) const;
    // The read-only warning at opening, its refusal later; true abandons.
    bool CheckReadOnly(AuditTrailInfo& info, SV::Window* parent);
    // An information of the current user, as the application keeps it.
    AuditTrailInfo UserInfo() const;
    // The first entry of a new trail; with the image's digest lines.
    AuditTrailInfo StartInfo(bool withImage) const;
    void RefreshWindow();
    // The evaluation of the part, or null.
    XData* Data() const { return GetXData(); }

    std::unique_ptr<GlpInfo> m_settings;
    AuditTrailPrintInfo m_printInfo;
    AuditTrailFile m_trail;
    SV::String m_trailPath;
    // The trail file as it lies beside the evaluation, held open while the
    // evaluation is open: the trail path, or the staged trail read from a
    // folder that could not be changed.
    SV::String m_storedPath;
    int m_lockHandle = -1;
    unsigned short m_lockMode = 0;

    // The save in progress between the write of tag 2 and FileWritten.
    struct PendingSave
    {
        SV::String file;   // the evaluation file being written
        SV::String trail;  // the trail beside it
        SV::String staged; // its staged trail
        bool autosave = false;
        Link link; // what tag 2 holds
        SV::String identity;
        SV::String origin; // for a copy, the identity it copies
        // The room of tag 2's payload in the file, filled once the content
        // is written (linked).
        uint32_t linkAt = 0, linkEnd = 0;
        bool linked = false;
    };
    std::unique_ptr<PendingSave> m_pending;
    // The link the evaluation holds (as read or last written).
    Link m_link;
    std::vector<int32_t> m_unverified;
    // The evaluation's identity (empty before its first save), the one
    // its file holds (tag 4, as read) and the one being saved; the
    // evaluation file as opened or last saved; and why it is read only as
    // opened.
    SV::String m_identity;
    SV::String m_fileIdentity;
    SV::String m_savingIdentity;
    SV::String m_savingOrigin;
    SV::String m_evaluationPath;
    SV::String m_readOnly;
    SV::String m_bookProblem;
    // The entry a recovered autosave copy gets when it is opened.
    SV::String m_recoveredText;
    SV::String m_signerText;
    bool m_installationOnly = false;
    struct Older
    {
        SV::String openedDate;
        SV::String knownDate;
        SV::String missing; // the saves it lacks, as the warning names them
    };
    std::unique_ptr<Older> m_older;
    bool m_warned = false;
    // The last save names no content (saved before saves named it); the
    // trail holds signed saves.
    bool m_unbound = false;
    bool m_signedSaves = false;
};
