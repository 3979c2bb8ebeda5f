#pragma once
// The audit-trail file of one evaluation: an append-only binary file with
// one entry per recorded event (evaluation started, a change with its
// reason, evaluation finished, conversion), tied to the stored evaluation
// by a link stamp and a SHA-256 digest. The evaluation's audit-trail data
// works on a working copy (this class) and copies it beside the evaluation
// file when it is saved.
//
// The format, field by field and little-endian on every host; offsets are
// absolute; texts are the 8-bit bytes of the string, without terminator.
//
//   header (40 bytes, version 12 as written)
//     0  u16  byte-order mark "II" (not checked on reading)
//     2  u16  version
//     4  24   title "VEXA Audit Trail", a NUL, then 7 zero bytes (the
//             title is not checked on reading)
//    28  u32  link stamp: creation date yyyymmdd OR time hhmmsscc
//    32  u32  offset of the first entry (40)
//    36  u32  offset of the end entry, where the next entry goes
//   Files of version 10 or lower have no link stamp: a 36-byte header with
//   the offsets at 28 and 32, read with link stamp 0.
//
//   entry: fields of u16 tag, u16 length, then the data, written in this
//   order (the reader takes them in any order after the first):
//     1/4 next-entry offset (the byte after the end field), 1/4 entry
//     number (1, 2, ...), 9/2 flags, 2 user name, 8 user id, 3/4 date,
//     4/4 time, 7/4 time zone (TimeZone packing), 5 reason, 6 one per
//     change text, 0/0 end of the entry. Fields of other tags are skipped.
//     This system adds fields older readers skip: 10 the signer's login
//     of a signed entry (in the end entry of earlier trails the sealer),
//     11 an earlier version's seal, and in a signed entry (a save, an
//     autosave copy, the closing entry) 12 the fingerprint of the
//     registration key that certified the signer, 13 the evaluation's
//     identity, 14 the entries before it that no valid signature covers,
//     16 in the save of a copy (Save Evaluation As) the identity of the
//     evaluation it copies, 17 the content digest of the evaluation file
//     the save wrote (GlpDocData: what its signature binds the trail to),
//     and last, right before the end field, 15 the chain signature: the
//     signer's RSA signature (hex) of the SHA-256 of the file's bytes from
//     the first entry up to that field's tag, so of every signature before.
//   The entry at the end-entry offset is the end entry: the number of the
//   last real entry, its next-entry offset pointing past itself.
//
// The trail digest is SHA-256, unkeyed, fed per entry whose flag bit 0 is
// clear with: the entry's tag (two bytes, 0xFF 0xFF after reading), the
// user name, the user id, date, time and zone (u32 each), the reason, and
// per change its data id (0xFF 0xFF) and its text. No lengths and no
// separators are fed. Outside the digest lie:
//   - the header (title, version, offsets and the link stamp, which the
//     evaluation checks on its own);
//   - each entry's flags field (tag, length and value) but bit 0 of the
//     value;
//   - fields of tags the reader skips; a known field whose tag is changed
//     into an unknown one reads as absent, that is as its default (an empty
//     reason, date and time 0, ...), which the digest cannot tell from the
//     stored value where that value is the default;
//   - the end entry;
//   - the entries whose flag bit 0 is set (the closing entry appended
//     after the evaluation was saved);
//   - the framing: field tags and lengths, next-entry offsets and entry
//     numbers, which Open checks instead (below).
// Moving bytes from one text into its neighbour while changing both
// lengths also digests alike. The signed evaluation that holds the digest
// protects the trail; a keyed or length-prefixed digest would be a new
// format version and is not written.
//
// Open walks the whole trail once and keeps the offsets of its entries, so
// that GoToEntry and the readers of the window and the print seek instead
// of walking from the first entry. The walk checks what the writer
// guarantees: every entry ends where its next-entry offset points, the
// numbers run 1, 2, ... from the first entry to the end entry's, every
// end field has length 0. A trail that fails is damaged (9), so that a
// changed offset cannot hide entries from the window while the digest
// still matches. One state is not damage: Append writes its entry and the
// new end entry, then the header; cut in between, the header still points
// where the entry now begins. When that entry has the next number and is
// followed by a complete end entry of the same number that ends the file,
// Open finishes the append (the header names the new end entry).
//
// Reading an entry starts from a default entry (number -1, flags 0), so an
// entry read without a flags field never takes the flags of the entry read
// before it.
//
// Appending to a file of version 10 or lower would put the 40-byte header
// over the first field of its first entry: before the first append such a
// working copy is rewritten as version 12 (40-byte header, a new link
// stamp, every entry's fields byte for byte, only the next-entry offsets
// moved with the entries), so its digest stays the same.

#include "base/audit_trail_info.h"
#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AuditTrailExportInfo;
class AuditTrailPrintInfo;
class AuditTrailReading;
class MessageDigest;
class MessageSigner;
class MessageVerifier;
class XPrintList;

namespace SV {
class OutputDevice;
}

// The file header.
struct AuditTrailHeader
{
    static constexpr uint16_t MARK = 0x4949; // "II"
    static constexpr uint16_t VERSION = 12;
    // The newest version without a link stamp (36-byte header).
    static constexpr uint16_t VERSION_NO_STAMP = 10;
    static constexpr uint32_t SIZE = 40;
    static constexpr uint32_t SIZE_NO_STAMP = 36;
    static constexpr uint32_t TITLE_SIZE = 24;

    uint16_t mark = MARK;
    uint16_t version = VERSION;
    char title[TITLE_SIZE] = "VEXA Audit Trail"; // the rest are zero bytes
    uint32_t linkStamp = 0;
    uint32_t firstEntry = SIZE;
    uint32_t endEntry = SIZE;

    bool HasLinkStamp() const { return version > VERSION_NO_STAMP; }
    uint32_t Size() const { return HasLinkStamp() ? SIZE : SIZE_NO_STAMP; }
};

// One entry of a trail: the information of one command or event with the
// bookkeeping fields of the file.
class AuditTrailEntry : public AuditTrailInfo
{
public:
    // Bit 0 of the flags: the entry stays out of the trail digest.
    static constexpr uint16_t FLAG_NO_DIGEST = 0x0001;

    // Field tags of an entry.
    enum Tag : uint16_t
    {
        TAG_END = 0,
        TAG_NUMBER = 1, // first the next-entry offset, then the entry number
        TAG_USERNAME = 2,
        TAG_DATE = 3,
        TAG_TIME = 4,
        TAG_REASON = 5,
        TAG_CHANGE = 6,
        TAG_ZONE = 7,
        TAG_USERID = 8,
        TAG_FLAGS = 9,
        // Fields this system adds, which readers of the format skip: the
        // user whose key signed the save an entry records, and, in the end
        // entry, the user who sealed the trail and the seal.
        TAG_SIGNER = 10,
        TAG_SEAL = 11,
        // A signed entry (a save, an autosave copy, the closing entry): the
        // fingerprint of the registration key that certified the signer,
        // the evaluation's identity, the entries before it that no valid
        // signature covers ("1-3,7"), and last, right before the end
        // field, the signer's signature (hex) of the SHA-256 of the
        // trail's bytes from the first entry up to this field's tag.
        TAG_CERTIFIER = 12,
        TAG_IDENTITY = 13,
        TAG_UNVERIFIED = 14,
        TAG_CHAIN = 15,
        // A signed entry of a save: the identity of the evaluation a copy
        // was made of, and the content digest of the evaluation file saved.
        TAG_ORIGIN = 16,
        TAG_CONTENT = 17
    };
    // How an entry was found when its trail was opened (not stored): no
    // digest or seal covers it, or it is dated before the entry before it.
    enum : uint8_t
    {
        MARK_UNVERIFIED = 0x01,
        MARK_OUT_OF_ORDER = 0x02
    };

    // Tag 0xFFFF, the current operator and now, not yet written.
    AuditTrailEntry();
    explicit AuditTrailEntry(const AuditTrailInfo& info, uint16_t flags = 0);
    AuditTrailEntry(const AuditTrailEntry&) = default;
    AuditTrailEntry& operator=(const AuditTrailEntry&) = default;

    // One entry at the current file position: Read leaves the position
    // right after the end field (0, 9 a failed read or a wrong length, 17
    // no tag-1 field first); Write writes the fields in order and takes
    // the position after them as the next-entry offset (0 or 10).
    XERROR Read(int handle);
    XERROR Write(int handle);

    int32_t GetNextEntry() const { return m_nextEntry; }
    void SetNextEntry(int32_t offset) { m_nextEntry = offset; }
    int32_t GetEntryNumber() const { return m_number; }
    void SetEntryNumber(int32_t number) { m_number = number; }
    uint16_t GetEntryFlags() const { return m_flags; }
    void SetEntryFlags(uint16_t flags) { m_flags = flags; }
    bool IsInDigest() const { return (m_flags & FLAG_NO_DIGEST) == 0; }
    // Set by the print when an entry goes across a page break; not stored.
    bool IsContinued() const { return m_continued; }
    void SetContinued(bool continued) { m_continued = continued; }
    // The login of the user whose key signed the save this entry records
    // (empty for other entries; "*" for the installation's key).
    const SV::String& GetSigner() const { return m_signer; }
    void SetSigner(const SV::String& signer) { m_signer = signer; }
    // The seal of the end entry: the signature of every entry before it.
    const SV::String& GetSeal() const { return m_seal; }
    void SetSeal(const SV::String& seal) { m_seal = seal; }
    // The fields of a signed entry (see the tags); the offset of the
    // chain signature's field as read (0: none).
    const SV::String& GetCertifier() const { return m_certifier; }
    const SV::String& GetIdentity() const { return m_identity; }
    const SV::String& GetUnverifiedText() const { return m_unverified; }
    const SV::String& GetOrigin() const { return m_origin; }
    const SV::String& GetContentDigest() const { return m_content; }
    const SV::String& GetChainSignature() const { return m_chain; }
    bool IsSigned() const { return !m_chain.IsEmpty(); }
    uint32_t GetChainOffset() const { return m_chainAt; }
    void SetSignatureFields(const SV::String& certifier, const SV::String& identity,
                            const SV::String& unverified, const SV::String& origin = SV::String(),
                            const SV::String& content = SV::String())
    {
        m_certifier = certifier;
        m_identity = identity;
        m_unverified = unverified;
        m_origin = origin;
        m_content = content;
    }
    void SetChainSignature(const SV::String& signature, uint32_t at)
    {
        m_chain = signature;
        m_chainAt = at;
    }
    uint8_t GetMarks() const { return m_marks; }
    void SetMarks(uint8_t marks) { m_marks = marks; }
    // The marks as the entry's header line shows them: " (unverified)",
    // " (out of time order)", both or nothing.
    SV::String GetMarkText() const;
    // The moment of the entry in hundredths of a second since 1970 UTC
    // (the zone's offset taken off).
    int64_t GetUtcMoment() const;

    // Feeds what the trail digest covers of this entry (see above), or
    // appends those bytes.
    void FeedDigest(MessageDigest& digest) const;
    void AppendDigestBytes(std::vector<uint8_t>& bytes) const;
    // The entry's bytes as Write writes them, the next-entry offset
    // being start plus the size.
    std::vector<uint8_t> Serialize(uint32_t start) const;

    // The entry as text (audit_trail_text.cpp): the number, a tab, the user
    // (name and login), a tab, the time, then "\n\tChange: " with the change
    // texts joined by "\n\t\t", "\n\tReason: " and the reason, every line
    // end CR LF. Not limited to the length of a String.
    std::string GetEntryText() const;
    // Draws the entry with its top left at the origin, within the width of
    // the size: the number right-aligned to four digit widths, the time at
    // five and the user at 45 (" continued " after it on a continued
    // entry), below them the changes and, a quarter line lower, the reason,
    // each word-wrapped from five digit widths on; a change of several
    // lines shows its first line as a label and the others in a column
    // beside it. The height used.
    short DrawEntry(SV::OutputDevice& device, const SV::T_POINT<short>& origin,
                    const SV::T_SIZE<short>& size) const;
    // One change text as DrawEntry draws it for an entry whose top left is
    // the origin, at the row of the origin; the height it takes. Only
    // measured when draw is false.
    static short DrawChange(SV::OutputDevice& device, const SV::T_POINT<short>& origin,
                            const SV::T_SIZE<short>& size, const SV::String& change,
                            const SV::T_SIZE<short>& charSize, bool draw = true);

    // Equal next-entry offsets and numbers: how readers find the end entry.
    bool operator==(const AuditTrailEntry& o) const
    {
        return m_nextEntry == o.m_nextEntry && m_number == o.m_number;
    }
    bool operator!=(const AuditTrailEntry& o) const { return !(*this == o); }

private:
    friend class AuditTrailReading;

    int32_t m_nextEntry = -1;
    int32_t m_number = -1;
    uint16_t m_flags = 0;
    bool m_continued = false;
    uint8_t m_marks = 0;
    SV::String m_signer;
    SV::String m_seal;
    SV::String m_certifier;
    SV::String m_identity;
    SV::String m_unverified;
    SV::String m_origin;
    SV::String m_content;
    SV::String m_chain;
    uint32_t m_chainAt = 0;
};

// What a signed entry signs with: the signer's login ("*" the
// installation's key), the fingerprint of the registration key that
// certified it (empty where none does), the evaluation's identity, the
// entries before it no valid signature covers, the identity of the
// evaluation a copy was made of, the content digest of the evaluation
// file saved (both empty where they do not apply), and the key.
struct TrailSignature
{
    SV::String signer;
    SV::String certifier;
    SV::String identity;
    SV::String unverified;
    SV::String origin;
    SV::String content;
    const MessageSigner* key = nullptr;
};

// The trail file an evaluation works on. Every operation returns an XERROR
// (0 no error); the file stays open for reading and writing without
// sharing from Create or Open until it is closed.
class AuditTrailFile
{
public:
    AuditTrailFile();
    // Closes the handle and leaves the file in place.
    ~AuditTrailFile();
    AuditTrailFile(const AuditTrailFile&) = delete;
    AuditTrailFile& operator=(const AuditTrailFile&) = delete;

    // A new trail, replacing the file: header, the first entry (number 1)
    // and the end entry (number 1). 7 when it cannot be created, 10 a
    // failed write.
    XERROR Create(const SV::String& name, const AuditTrailInfo& first);
    // Opens the file name: header, first and end entry, the index of the
    // entries (see above) and the digest. 7 when it cannot be opened, 9 a
    // damaged trail, 17 a first or end entry without its tag-1 field.
    XERROR Open();
    XERROR Close();
    // Closes the file and deletes it: 0, 16 not found, 14 access denied or 1.
    XERROR Delete();
    // Copies the working file to target and opens it again: the copy's
    // error, else the reopening's.
    XERROR CopyTo(const SV::String& target);
    // Copies source over the working file, which becomes its owner's
    // read-write file whatever the source's rights, and opens it: the
    // copy's error, else the reopening's (a damaged source gives 9).
    XERROR CopyFrom(const SV::String& source);
    // Opens the trail file name itself (not a working copy): Open's error.
    XERROR OpenFile(const SV::String& name);
    // Appends an entry after the last one; it becomes the current entry.
    // The digest kept from Open is not updated. The signer, when given,
    // is stored in the entry (the login whose key signs the save the entry
    // records). 10 a failed write.
    XERROR Append(const AuditTrailInfo& info, uint16_t flags = 0,
                  const SV::String& signer = SV::String());
    // Appends a signed entry: the signature's fields with it, the chain
    // signature over every byte of the trail before it. 10 a failed write,
    // 1 no signature.
    XERROR AppendSigned(const AuditTrailInfo& info, uint16_t flags,
                        const TrailSignature& signature);
    // Whether the chain signature of entry n (a signed entry) verifies
    // over the trail's bytes before it.
    bool ChainVerifies(long number, const MessageVerifier& verifier);
    // A new link stamp, never the one the trail holds (nothing for version
    // 10 or lower): 9 the seek, 10 the write failed.
    XERROR Restamp();
    // Makes the trail one of the current version, as it is before it is
    // saved beside an evaluation: a trail of version 10 or lower is
    // rewritten (as before its first append), one of version 11, whose
    // header is the same, is marked version 12. The digest stays.
    XERROR MakeCurrentVersion();
    // Makes entry number n the current entry (n one past the last entry
    // gives the end entry); 3 when it is the current one already, 0
    // without moving for n below 1, 9 past the end. The file position is
    // then the entry's next-entry offset.
    XERROR GoToEntry(long number);
    // The trail digest (64 lower-case hexadecimal digits), or an empty
    // text when the trail cannot be read to its end entry.
    SV::String ComputeDigest();
    // Hands every entry from the first to the last, in one read of the
    // file, to visit (the entry's number is its own); the walk's error (9
    // a damaged trail). The current entry stays as it is.
    XERROR ForEachEntry(const std::function<void(const AuditTrailEntry&)>& visit);
    // The digest of the entries 1 ... count as they are stored: SHA-256 of
    // the file's bytes from the first entry to the end of entry `count`,
    // every field, length and offset included (64 lower-case hexadecimal
    // digits); empty when count is not 1 ... the number of entries or the
    // bytes cannot be read. Unlike the trail digest it covers every entry,
    // whatever its flags.
    SV::String ComputeEntriesDigest(int32_t count);
    // Seals the trail: the end entry is written again with the sealer and
    // the signature of the digest of all entries. Appending takes the seal
    // away. 10 a failed write, 1 no signature.
    XERROR Seal(const SV::String& sealer, const MessageSigner& signer);
    // The sealer (empty without a seal) and whether the seal signs the
    // entries as they stand.
    const SV::String& GetSealer() const { return m_endEntry.GetSigner(); }
    bool SealVerifies(const MessageVerifier& verifier);
    // The marks of entry n (1 ... count), found when the trail was opened
    // (out of time order) or given by its evaluation (unverified).
    uint8_t GetEntryMarks(long number) const;
    void AddEntryMarks(long number, uint8_t marks);
    // The flags field of entry n (1 ... count) as it is stored, 0 outside.
    uint16_t GetEntryFlagsOf(long number) const;

    const SV::String& GetDigest() const { return m_digest; }
    const SV::String& GetFileName() const { return m_fileName; }
    XERROR GetLastError() const { return m_lastError; }
    bool IsOpen() const { return m_handle >= 0; }
    int GetHandle() const { return m_handle; }
    const AuditTrailHeader& GetHeader() const { return m_header; }
    uint16_t GetVersion() const { return m_header.version; }
    uint32_t GetLinkStamp() const { return m_header.linkStamp; }
    const AuditTrailEntry& GetFirstEntry() const { return m_firstEntry; }
    const AuditTrailEntry& GetEndEntry() const { return m_endEntry; }
    const AuditTrailEntry& GetCurrentEntry() const { return m_currentEntry; }
    // The number of real entries (the end entry's number), and the offset
    // of entry number n (1 ... count) as the index holds it, -1 outside.
    int32_t GetEntryCount() const { return int32_t(m_offsets.size()); }
    int32_t GetEntryOffset(long number) const;

    // The link stamp of now: date yyyymmdd OR time hhmmsscc.
    static uint32_t NewLinkStamp();
    // Of a trail file that does not open: how many entries from the first
    // on are whole (numbered 1, 2, ... and ending where they point), and
    // whether it was cut (its header names an end entry at or past the
    // file's end).
    static int32_t CountWholeEntries(const SV::String& name, bool* cut);

    // --- Shown and as text (audit_trail_text.cpp) ----------------------------
    // Draws the entries from the current one downwards until the device's
    // height is filled, a line apart; the number of entries shown whole
    // (at least 1 when there is a current entry).
    long DrawEntries(SV::OutputDevice& device);
    // Draws the text at the origin, broken into lines at single blanks where
    // the next word would pass the width (a word too long for it stands on
    // a line of its own); the height used. The width limits the x
    // coordinate reached, not the distance from the origin. Only measured
    // when draw is false, with the lines broken in the same places.
    static short DrawWrapped(SV::OutputDevice& device, const SV::T_POINT<short>& origin,
                             const SV::T_SIZE<short>& size, const SV::String& text,
                             const SV::T_SIZE<short>& charSize, bool draw = true);
    // The trail as text: the title, ": " and the heading of the export
    // settings, then each entry after an empty line; line ends CR LF, no
    // line end at the end. Every entry is read from the file; not limited
    // to the length of a String.
    std::string GetTrailText(const AuditTrailExportInfo& info);

    // --- Printed (audit_trail_print.cpp) -------------------------------------
    // The print items of every entry, in the print font of the settings
    // (the device's font meanwhile). False when the trail cannot be read
    // to its end entry: the read error is shown with the trail's name and
    // the print stops, rather than print a trail that lacks entries.
    bool PrintEntries(XPrintList& list, const AuditTrailPrintInfo& info);
    // The items of one entry from the free area of the list on, split
    // where the rest of a page is too short: every part repeats the
    // header line, the parts after the first are marked continued, the
    // reason comes with the last part. Less than three lines left on a
    // page begin the entry on the next one. Always true.
    bool AddEntryItems(XPrintList& list, const AuditTrailEntry& entry,
                       const AuditTrailPrintInfo& info);

private:
    bool WriteHeader();
    bool ReadHeader();
    // One entry read at the offset (the file position is then not known).
    XERROR ReadEntryAt(uint32_t offset, AuditTrailEntry& entry);
    // The defaults entries are read from, taken when the file is created or
    // opened.
    const AuditTrailReading& Reading();
    // Walks from the first entry to the end entry with the checks above,
    // filling the index and the digest when given.
    // Each entry read is handed to visit, when given.
    XERROR Walk(std::vector<uint32_t>* index, SV::String* digest,
                const std::function<void(const AuditTrailEntry&)>& visit = {});
    XERROR ConvertToCurrentVersion();
    // Writes the entry (its number, flags and fields set) after the last
    // one, with the end entry behind it and then the header.
    XERROR WriteAppended(std::vector<uint8_t> bytes, uint16_t flags);
    // Feeds the file's bytes from..to (to not included) to the digest.
    bool FeedRange(MessageDigest& digest, uint32_t from, uint32_t to);
    // An append cut between its entry and its header: the header still
    // names the old end entry's place, where a complete entry of the next
    // number now stands, followed by a complete end entry of that number
    // that ends the file. The header is set to that end entry (in memory,
    // and on disk where it can be written); false when the file is not in
    // that state.
    bool FinishCutAppend();

    SV::String m_fileName;
    int m_handle = -1;
    SV::String m_digest;
    XERROR m_lastError = XERR_NONE;
    AuditTrailHeader m_header;
    AuditTrailEntry m_firstEntry;
    AuditTrailEntry m_endEntry;
    AuditTrailEntry m_currentEntry;
    AuditTrailEntry m_workEntry;
    // Offsets of the real entries, entry number n at [n - 1], and their
    // marks.
    std::vector<uint32_t> m_offsets;
    std::vector<uint8_t> m_marks;
    std::vector<uint16_t> m_entryFlags;
    std::unique_ptr<AuditTrailReading> m_reading;
};
