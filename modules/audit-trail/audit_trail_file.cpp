/*
 * Keeps an audit trail in one binary file: a header, numbered entries, and an end entry that
 * repeats the last number. An entry is a run of tag, length and data fields, the first of which
 * holds the offset of the next entry. Serialize builds these bytes, and AuditTrailReading parses
 * them back through BufferedSource. Create or Open must succeed first, since they fill the offset
 * index from which entries are appended, sealed and found. Walk checks offsets and numbers along
 * the way. ForEachEntry and the digest methods put the shared handle back behind the current
 * entry.
 */
#include "modules/audit-trail/audit_trail_file.h"

#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "base/time_stamp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Other openers are denied reading and writing while the handle is open, so the methods that copy
// or delete the file by name close it first.
constexpr unsigned short TRAIL_ACCESS = XFILE_READ | XFILE_WRITE | XFILE_DENYREAD | XFILE_DENYWRITE;

uint16_t Get16(const uint8_t* p)
{
    // Low byte first, whatever the machine's own order: the bytes 34 12 (hex) give 0x1234.
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, uint16_t(x));
    Put16(v, uint16_t(x >> 16));
}

void Set32(uint8_t* p, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(x >> (8 * i));
}

// The 40 bytes of a header of version 11 or higher.
std::vector<uint8_t> HeaderBytes(const AuditTrailHeader& h)
{
    // Two 16-bit values, 24 title bytes and three 32-bit values make the 40 bytes. The link stamp
    // therefore lies at offset 28, where Restamp writes it alone.
    std::vector<uint8_t> v;
    v.reserve(AuditTrailHeader::SIZE);
    Put16(v, h.mark);
    Put16(v, h.version);
    v.insert(v.end(), h.title, h.title + AuditTrailHeader::TITLE_SIZE);
    Put32(v, h.linkStamp);
    Put32(v, h.firstEntry);
    Put32(v, h.endEntry);
    return v;
}

// A field of 8 bytes: 2 for the tag, 2 for the length, 4 for the value. Serialize counts on this
// size when it works out where the entry ends.
void PutField(std::vector<uint8_t>& v, uint16_t tag, uint32_t value)
{
    Put16(v, tag);
    Put16(v, 4);
    Put32(v, value);
}

void PutText(std::vector<uint8_t>& v, uint16_t tag, const SV::String& text)
{
    Put16(v, tag);
    Put16(v, text.Len());
    v.insert(v.end(), text.View().begin(), text.View().end());
}

// Reads the handle in blocks from a start offset onward (a few system
// calls per block instead of two per field): blocks of 64 KiB for the walks
// over a whole trail, of 4 KiB for one entry.
class BufferedSource
{
public:
    static constexpr size_t WALK_BLOCK = 64 * 1024;
    static constexpr size_t ENTRY_BLOCK = 4 * 1024;

    // Nothing is read until data is asked for. A start above INT32_MAX leaves IsOK false, since
    // the handle is placed with signed 32-bit offsets.
    BufferedSource(int handle, uint32_t start, size_t block = WALK_BLOCK)
        : m_handle(handle), m_block(block), m_pos(start), m_bufStart(start)
    {
        m_ok = SeekOK(handle, int32_t(start)) && start <= uint32_t(INT32_MAX);
        m_handlePos = start;
    }
    bool IsOK() const { return m_ok; }
    int64_t Tell() const { return m_pos; }

    // Crosses into further blocks as needed: with 6 bytes left in the buffer, a request for 10
    // takes 6, loads the next block and takes 4. On false, part of the output may be filled and
    // the position may have moved.
    bool Get(void* p, uint32_t n)
    {
        auto* out = static_cast<uint8_t*>(p);
        while (n > 0) {
            if (!Have()) return false;
            const size_t at = size_t(m_pos - m_bufStart);
            const size_t take = std::min<size_t>(n, m_length - at);
            std::memcpy(out, m_buf.get() + at, take);
            out += take;
            n -= uint32_t(take);
            m_pos += int64_t(take);
        }
        return true;
    }
    bool GetText(SV::String& text, uint16_t n)
    {
        // Handled before Have, so that an empty text at the very end of the file is not a failed
        // read.
        if (n == 0) {
            text = SV::String();
            return true;
        }
        // The whole text lies in the buffer, so the string is made straight from it without the
        // detour through m_text.
        if (Have() && m_pos - m_bufStart + n <= int64_t(m_length)) {
            const size_t at = size_t(m_pos - m_bufStart);
            text = SV::String(std::string_view(reinterpret_cast<const char*>(m_buf.get()) + at, n));
            m_pos += n;
            return true;
        }
        m_text.resize(n);
        if (!Get(m_text.data(), n)) return false;
        text = SV::String(std::string_view(m_text));
        return true;
    }
    // Past the end of the file the next Get fails.
    bool Skip(uint32_t n)
    {
        m_pos += n;
        return true;
    }

private:
    // Whether the byte at the position is in the buffer (reading a block
    // when it is not).
    bool Have()
    {
        if (m_pos >= m_bufStart && m_pos < m_bufStart + int64_t(m_length)) return true;
        // Blocks that follow one another need no seek. This holds only as long as nothing else
        // moves the handle during the reading.
        if (m_handlePos != m_pos) {
            if (m_pos > INT32_MAX || !SeekOK(m_handle, int32_t(m_pos))) return false;
            m_handlePos = m_pos;
        }
        if (!m_buf && m_block == ENTRY_BLOCK) {
            m_capacity = m_block;
            m_buf.reset(new uint8_t[m_capacity]);
        } else if (!m_buf) {
            // A block, or the rest of a smaller file.
            const uint32_t size = sizeOfFile(m_handle);
            m_capacity = size == XFILE_IOERROR || size <= m_pos
                             ? m_block
                             : std::min<size_t>(m_block, size_t(size - m_pos));
            m_buf.reset(new uint8_t[m_capacity]);
        }
        // Emptied first, so that after a failed read the buffer counts as holding nothing.
        m_length = 0;
        const uint32_t got = readFile(m_handle, m_buf.get(), uint32_t(m_capacity));
        if (got == XFILE_IOERROR || got == 0) return false;
        m_length = got;
        m_bufStart = m_pos;
        m_handlePos = m_pos + got;
        return true;
    }

    int m_handle;
    size_t m_block;
    // File offset of the next byte to hand out; 64 bits wide, so that Skip can pass the 32-bit
    // range without wrapping.
    int64_t m_pos;
    int64_t m_bufStart;
    // Where the file handle itself stands, which is ahead of m_pos while bytes are still buffered.
    int64_t m_handlePos = 0;
    bool m_ok = false;
    std::unique_ptr<uint8_t[]> m_buf;
    size_t m_capacity = 0;
    size_t m_length = 0;
    std::string m_text;
};

} // namespace

// The defaults an entry is read from (AuditTrailInfo::Clear, number -1,
// flags 0, date and time 0, the local zone marked as not known), taken once
// for a walk over many entries.
class AuditTrailReading
{
public:
    // The zone of an entry without a zone field: TimeZone of the code 64,
    // which is the local zone marked as not known, taken from the cleared
    // information's stamp of now.
    static constexpr int UNKNOWN_ZONE_CODE = 64;

    AuditTrailReading() : m_unknownZone(0)
    {
        m_cleared.Clear();
        if (TimeZone::FindCode(UNKNOWN_ZONE_CODE)) {
            m_unknownZone = TimeZone(TimeZone::CIVILIAN_CODE(UNKNOWN_ZONE_CODE));
        } else {
            m_unknownZone = m_cleared.GetTimeStamp().GetZone();
            m_unknownZone.SetUncertain(true);
        }
    }

    // Parses one entry from the source's position through its end field. After the leading offset
    // field the others may come in any order; a repeated one replaces the earlier value, except
    // changes, which are added one by one. After an error the entry is only partly filled. Whether
    // offset and number fit their place is left to the caller.
    template <class Source> XERROR Read(Source& in, AuditTrailEntry& e) const
    {
        // A walk reuses one entry object, so every field is reset: one that is absent from this
        // entry must not keep the value of the entry before.
        static_cast<AuditTrailInfo&>(e) = m_cleared;
        e.m_number = -1;
        e.m_flags = 0;
        e.m_marks = 0;
        e.m_signer = SV::String();
        e.m_seal = SV::String();
        e.m_certifier = SV::String();
        e.m_identity = SV::String();
        e.m_unverified = SV::String();
        e.m_origin = SV::String();
        e.m_content = SV::String();
        e.m_chain = SV::String();
        e.m_chainAt = 0;
        uint8_t head[4];
        if (!in.Get(head, 4)) return XERR_READ;
        // The same tag serves twice: the first such field is the offset of the next entry, a later
        // one is the entry's number.
        if (Get16(head) != AuditTrailEntry::TAG_NUMBER) return XERR_BADDATA;
        if (Get16(head + 2) != 4) return XERR_READ;
        uint8_t value[4];
        if (!in.Get(value, 4)) return XERR_READ;
        e.m_nextEntry = int32_t(Get32(value));
        if (!in.Get(head, 4)) return XERR_READ;
        // Date, time and zone arrive as separate fields, so they are gathered here and joined
        // after the loop. A missing zone field leaves the unknown zone.
        int32_t date = 0, time = 0, zone = m_unknownZone.GetTimeZone();
        for (uint16_t tag = Get16(head); tag != AuditTrailEntry::TAG_END; tag = Get16(head)) {
            const uint16_t length = Get16(head + 2);
            switch (tag) {
            case AuditTrailEntry::TAG_NUMBER:
            case AuditTrailEntry::TAG_DATE:
            case AuditTrailEntry::TAG_TIME:
            case AuditTrailEntry::TAG_ZONE: {
                if (length != 4 || !in.Get(value, 4)) return XERR_READ;
                const int32_t v = int32_t(Get32(value));
                if (tag == AuditTrailEntry::TAG_NUMBER)
                    e.m_number = v;
                else if (tag == AuditTrailEntry::TAG_DATE)
                    date = v;
                else if (tag == AuditTrailEntry::TAG_TIME)
                    time = v;
                else
                    zone = v;
                break;
            }
            case AuditTrailEntry::TAG_FLAGS:
                if (length != 2 || !in.Get(value, 2)) return XERR_READ;
                e.m_flags = Get16(value);
                break;
            case AuditTrailEntry::TAG_USERNAME:
            case AuditTrailEntry::TAG_USERID:
            case AuditTrailEntry::TAG_REASON:
            case AuditTrailEntry::TAG_CHANGE:
            case AuditTrailEntry::TAG_SIGNER:
            case AuditTrailEntry::TAG_SEAL:
            case AuditTrailEntry::TAG_CERTIFIER:
            case AuditTrailEntry::TAG_IDENTITY:
            case AuditTrailEntry::TAG_UNVERIFIED:
            case AuditTrailEntry::TAG_ORIGIN:
            case AuditTrailEntry::TAG_CONTENT:
            case AuditTrailEntry::TAG_CHAIN: {
                // Tag and length are already read, so the field starts 4 bytes back. For the chain
                // signature this offset is where the signed bytes end.
                const int64_t field = in.Tell() - 4;
                SV::String text;
                if (!in.GetText(text, length)) return XERR_READ;
                if (tag == AuditTrailEntry::TAG_USERNAME)
                    e.SetUserName(text);
                else if (tag == AuditTrailEntry::TAG_USERID)
                    e.SetUserId(text);
                else if (tag == AuditTrailEntry::TAG_REASON)
                    e.SetReason(text);
                else if (tag == AuditTrailEntry::TAG_SIGNER)
                    e.m_signer = text;
                else if (tag == AuditTrailEntry::TAG_SEAL)
                    e.m_seal = text;
                else if (tag == AuditTrailEntry::TAG_CERTIFIER)
                    e.m_certifier = text;
                else if (tag == AuditTrailEntry::TAG_IDENTITY)
                    e.m_identity = text;
                else if (tag == AuditTrailEntry::TAG_UNVERIFIED)
                    e.m_unverified = text;
                else if (tag == AuditTrailEntry::TAG_ORIGIN)
                    e.m_origin = text;
                else if (tag == AuditTrailEntry::TAG_CONTENT)
                    e.m_content = text;
                else if (tag == AuditTrailEntry::TAG_CHAIN) {
                    e.m_chain = text;
                    e.m_chainAt = uint32_t(field);
                } else
                    e.AddChange(AuditTrailInfo::ntag, text, true);
                break;
            }
            default:
                // An unknown tag is passed over by its length, so a trail with further fields can
                // still be read.
                if (!in.Skip(length)) return XERR_READ;
                break;
            }
            if (!in.Get(head, 4)) return XERR_READ;
        }
        // The end field carries no data.
        if (Get16(head + 2) != 0) return XERR_READ;
        e.SetTimeStamp(TimeStamp(SV::Date(date), SV::Time(time), TimeZone(zone)));
        return XERR_NONE;
    }

private:
    AuditTrailInfo m_cleared;
    TimeZone m_unknownZone;
};

AuditTrailEntry::AuditTrailEntry() : AuditTrailInfo(ntag) {}

AuditTrailEntry::AuditTrailEntry(const AuditTrailInfo& info, uint16_t flags)
    : AuditTrailInfo(info), m_flags(flags)
{
}

SV::String AuditTrailEntry::GetMarkText() const
{
    // Each phrase begins with a space so that the result can follow other text directly; without
    // marks it is empty.
    SV::String text;
    if (m_marks & MARK_UNVERIFIED) text += " (unverified)";
    if (m_marks & MARK_OUT_OF_ORDER) text += " (out of time order)";
    return text;
}

// Turns the local date and time into hundredths of a second since 1970-01-01 UTC, so that entries
// from different zones can be compared. Earlier dates give negative values.
int64_t AuditTrailEntry::GetUtcMoment() const
{
    const TimeStamp& stamp = GetTimeStamp();
    const int32_t date = stamp.GetDate(), time = stamp.GetTime();
    // Days since 1970-01-01 of the civil date (proleptic Gregorian).
    int32_t y = date / 10000;
    const int32_t m = date / 100 % 100, d = date % 100;
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. For 1970-01-01 this gives y 1969, era 4, yoe 369 and doy 306, and the
    // days are 584388 + 134685 + 92 - 3 + 306 - 719468 = 0.
    y -= m <= 2;
    const int32_t era = (y >= 0 ? y : y - 399) / 400;
    const int32_t yoe = y - era * 400;
    const int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t days = int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    // The time is read as HHMMSShh: 13050275 is 13:05:02.75, which gives 4680000 + 30000 + 200 +
    // 75 = 4710275 hundredths.
    const int64_t hundredths = int64_t(time / 1000000) * 360000 +
                               int64_t(time / 10000 % 100) * 6000 +
                               int64_t(time / 100 % 100) * 100 + time % 100;
    // The bias is taken in minutes of 6000 hundredths, counted ahead of UTC: 10:00 with a bias of
    // 60 becomes 09:00.
    return days * 8640000 + hundredths - int64_t(stamp.GetZone().GetLocalBias()) * 6000;
}

XERROR AuditTrailEntry::Read(int handle)
{
    const int64_t start = seekFile64(handle, 0, 1);
    if (start < 0 || start > INT32_MAX) return XERR_READ;
    // The source reads ahead in blocks, so the handle has to be set back to the entry's end
    // afterwards.
    BufferedSource in(handle, uint32_t(start), BufferedSource::ENTRY_BLOCK);
    if (!in.IsOK()) return XERR_READ;
    const XERROR r = AuditTrailReading().Read(in, *this);
    // The next entry begins right after the end field.
    if (r == XERR_NONE && !SeekOK(handle, int32_t(in.Tell()))) return XERR_READ;
    return r;
}

// Lays the entry out for the file offset start. The bytes fit only there, because the first field
// holds start plus the entry's size: an entry with empty texts and no changes takes 62 bytes, so
// at offset 40 it names 102 as the next. m_nextEntry is not touched; the callers set it.
std::vector<uint8_t> AuditTrailEntry::Serialize(uint32_t start) const
{
    std::vector<uint8_t> v;
    // The size is needed before the first field can be written and must match what follows
    // exactly, since Walk rejects an entry that does not end where its first field says. A field
    // added below must be counted here too.
    size_t size = 8 + 8 + 6 + 4 + GetUserName().Len() + 4 + GetUserId().Len() + 3 * 8 + 4 +
                  GetReason().Len() + 4;
    for (const TrailChange& c : *this)
        size += 4 + c.text.Len();
    for (const SV::String* t : {&m_signer, &m_certifier, &m_identity, &m_unverified, &m_origin,
                                &m_content, &m_seal, &m_chain})
        if (!t->IsEmpty()) size += 4 + t->Len();
    v.reserve(size);
    PutField(v, TAG_NUMBER, start + uint32_t(size));
    PutField(v, TAG_NUMBER, uint32_t(m_number));
    Put16(v, TAG_FLAGS);
    Put16(v, 2);
    Put16(v, m_flags);
    PutText(v, TAG_USERNAME, GetUserName());
    PutText(v, TAG_USERID, GetUserId());
    const TimeStamp& stamp = GetTimeStamp();
    PutField(v, TAG_DATE, uint32_t(stamp.GetDate()));
    PutField(v, TAG_TIME, uint32_t(stamp.GetTime()));
    PutField(v, TAG_ZONE, uint32_t(stamp.GetTimeZone()));
    PutText(v, TAG_REASON, GetReason());
    for (const TrailChange& c : *this)
        PutText(v, TAG_CHANGE, c.text);
    if (!m_signer.IsEmpty()) PutText(v, TAG_SIGNER, m_signer);
    if (!m_certifier.IsEmpty()) PutText(v, TAG_CERTIFIER, m_certifier);
    if (!m_identity.IsEmpty()) PutText(v, TAG_IDENTITY, m_identity);
    if (!m_unverified.IsEmpty()) PutText(v, TAG_UNVERIFIED, m_unverified);
    if (!m_origin.IsEmpty()) PutText(v, TAG_ORIGIN, m_origin);
    if (!m_content.IsEmpty()) PutText(v, TAG_CONTENT, m_content);
    if (!m_seal.IsEmpty()) PutText(v, TAG_SEAL, m_seal);
    // Last: what the chain signature signs ends at its tag.
    if (!m_chain.IsEmpty()) PutText(v, TAG_CHAIN, m_chain);
    Put16(v, TAG_END);
    Put16(v, 0);
    return v;
}

XERROR AuditTrailEntry::Write(int handle)
{
    const int64_t start = seekFile64(handle, 0, 1);
    if (start < 0 || start > INT32_MAX) return XERR_WRITE;
    const std::vector<uint8_t> bytes = Serialize(uint32_t(start));
    if (!WriteOK(handle, bytes.data(), uint32_t(bytes.size()))) return XERR_WRITE;
    // Set only once the bytes are written, so a failed write leaves the entry as it was.
    m_nextEntry = int32_t(start + int64_t(bytes.size()));
    return XERR_NONE;
}

// Appends the content that the trail's digest covers. Number, flags, marks and the signature
// fields stay out, so they can differ without changing the digest.
void AuditTrailEntry::AppendDigestBytes(std::vector<uint8_t>& bytes) const
{
    size_t size = 2 + GetUserName().Len() + GetUserId().Len() + 12 + GetReason().Len();
    for (const TrailChange& c : *this)
        size += 2 + c.text.Len();
    const size_t start = bytes.size();
    // Grown before the pointer is taken, as growing later could move the buffer. The size above
    // must therefore count each byte put below.
    bytes.resize(start + size);
    uint8_t* p = bytes.data() + start;
    const auto put16 = [&p](uint16_t x) {
        *p++ = uint8_t(x);
        *p++ = uint8_t(x >> 8);
    };
    const auto put32 = [&p](uint32_t x) {
        Set32(p, x);
        p += 4;
    };
    const auto text = [&p](const SV::String& t) {
        if (t.IsEmpty()) return;
        std::memcpy(p, t.GetStr(), t.Len());
        p += t.Len();
    };
    put16(GetTag());
    text(GetUserName());
    text(GetUserId());
    const TimeStamp& stamp = GetTimeStamp();
    put32(uint32_t(stamp.GetDate()));
    put32(uint32_t(stamp.GetTime()));
    put32(uint32_t(stamp.GetTimeZone()));
    text(GetReason());
    for (const TrailChange& c : *this) {
        put16(c.tag);
        text(c.text);
    }
}

void AuditTrailEntry::FeedDigest(MessageDigest& digest) const
{
    std::vector<uint8_t> bytes;
    AppendDigestBytes(bytes);
    digest.Update(bytes.data(), uint32_t(bytes.size()));
}

AuditTrailFile::AuditTrailFile()
{
    m_workEntry.SetEntryNumber(-1);
}

AuditTrailFile::~AuditTrailFile()
{
    (void)Close();
}

uint32_t AuditTrailFile::NewLinkStamp()
{
    const TimeStamp now;
    // Date and time are merged bit by bit, so different moments can give the same value; Restamp
    // compares with the old stamp for that reason.
    return uint32_t(now.GetDate()) | uint32_t(now.GetTime());
}

// Numbers start at 1. The end entry is not in the index, so the position after the last entry
// gives -1 like other numbers outside the trail.
int32_t AuditTrailFile::GetEntryOffset(long number) const
{
    if (number < 1 || number > long(m_offsets.size())) return -1;
    return int32_t(m_offsets[size_t(number - 1)]);
}

bool AuditTrailFile::WriteHeader()
{
    const std::vector<uint8_t> v = HeaderBytes(m_header);
    return SeekOK(m_handle, 0) && WriteOK(m_handle, v.data(), uint32_t(v.size()));
}

bool AuditTrailFile::ReadHeader()
{
    uint8_t b[AuditTrailHeader::SIZE];
    // The first 28 bytes are common to both layouts. Then comes the link stamp, if the version has
    // one, and the two offsets: 40 bytes with the stamp, 36 without.
    if (!SeekOK(m_handle, 0) || !ReadOK(m_handle, b, 28)) return false;
    m_header.mark = Get16(b);
    m_header.version = Get16(b + 2);
    std::memcpy(m_header.title, b + 4, AuditTrailHeader::TITLE_SIZE);
    uint32_t at = 28;
    if (m_header.HasLinkStamp()) {
        if (!ReadOK(m_handle, b + at, 4)) return false;
        m_header.linkStamp = Get32(b + at);
        at += 4;
    } else {
        m_header.linkStamp = 0;
    }
    if (!ReadOK(m_handle, b + at, 8)) return false;
    m_header.firstEntry = Get32(b + at);
    m_header.endEntry = Get32(b + at + 4);
    return true;
}

// The visitor gets the shared work entry, which the next one overwrites, so it must copy what it
// wants to keep. It must not move the file handle or append either, because the walk depends on
// both.
XERROR AuditTrailFile::ForEachEntry(const std::function<void(const AuditTrailEntry&)>& visit)
{
    if (m_handle < 0) return XERR_READ;
    const XERROR e = Walk(nullptr, nullptr, visit);
    (void)SeekOK(m_handle, m_currentEntry.GetNextEntry());
    return e;
}

// Counts, from the start, the entries that parse, end where they say and carry the next number. It
// works on an object and a read-only handle of its own, so it can be used on a trail that Open
// refuses. A file that cannot be opened or whose header cannot be read gives 0.
int32_t AuditTrailFile::CountWholeEntries(const SV::String& name, bool* cut)
{
    if (cut) *cut = false;
    AuditTrailFile file;
    file.m_fileName = name;
    file.m_handle = openFile(name, XFILE_READ);
    if (file.m_handle < 0 || !file.ReadHeader()) return 0;
    const uint32_t size = sizeOfFile(file.m_handle);
    if (size == XFILE_IOERROR) return 0;
    // The header names an end entry at or past the end of the file, so that entry is not there.
    if (cut) *cut = file.m_header.endEntry >= size;
    BufferedSource in(file.m_handle, file.m_header.firstEntry);
    if (!in.IsOK()) return 0;
    AuditTrailEntry e;
    int32_t whole = 0;
    // The end entry is not counted, as it repeats the last number: after three entries the loop
    // expects 4 and meets 3.
    while (in.Tell() < int64_t(size) && file.Reading().Read(in, e) == XERR_NONE &&
           uint32_t(e.GetNextEntry()) == in.Tell() && e.GetEntryNumber() == whole + 1 &&
           in.Tell() <= int64_t(file.m_header.endEntry))
        ++whole;
    return whole;
}

const AuditTrailReading& AuditTrailFile::Reading()
{
    // Made at first use and then kept; Create and Open drop it, so that the defaults are taken
    // anew for each trail.
    if (!m_reading) m_reading = std::make_unique<AuditTrailReading>();
    return *m_reading;
}

// Leaves the handle wherever the block read ended and the entry's marks at 0; callers that need
// either must set them again.
XERROR AuditTrailFile::ReadEntryAt(uint32_t offset, AuditTrailEntry& entry)
{
    BufferedSource in(m_handle, offset, BufferedSource::ENTRY_BLOCK);
    if (!in.IsOK()) return XERR_READ;
    return Reading().Read(in, entry);
}

// Each entry must end exactly where it says the next begins, and the numbers must run 1, 2, 3 and
// so on. index, digestText and visit are optional. On an error index may be partly filled and
// visit already called for earlier entries, so callers must discard what they gathered.
XERROR AuditTrailFile::Walk(std::vector<uint32_t>* index, SV::String* digestText,
                            const std::function<void(const AuditTrailEntry&)>& visit)
{
    const uint32_t end = m_header.endEntry;
    BufferedSource in(m_handle, m_header.firstEntry);
    if (!in.IsOK()) return XERR_READ;
    std::unique_ptr<MessageDigest> digest;
    if (digestText) {
        digest.reset(MessageDigest::CreateSHA256());
        if (!digest) return XERR_MEMORY;
    }
    const AuditTrailReading& reading = Reading();
    std::vector<uint8_t> feed;
    AuditTrailEntry& e = m_workEntry;
    // After the loop this is one more than the number of entries: with two entries it is 3, and
    // the end entry must carry 2.
    int32_t number = 1;
    for (uint32_t at = m_header.firstEntry; at != end; at = uint32_t(e.GetNextEntry()), ++number) {
        // Without this check an entry that runs past the header's end offset would make the loop
        // miss its stop value.
        if (at > end) return XERR_READ;
        if (reading.Read(in, e) != XERR_NONE) return XERR_READ;
        if (uint32_t(e.GetNextEntry()) != in.Tell() || e.GetEntryNumber() != number)
            return XERR_READ;
        if (index) index->push_back(at);
        // Marks are not stored in the file and reading set them to 0, so they come from the list
        // kept in memory. During Open that list is still empty.
        e.SetMarks(GetEntryMarks(number));
        if (visit) visit(e);
        // The digest's bytes go to the digest in blocks, not field by field.
        if (digest && e.IsInDigest()) {
            e.AppendDigestBytes(feed);
            if (feed.size() >= BufferedSource::WALK_BLOCK) {
                digest->Update(feed.data(), uint32_t(feed.size()));
                feed.clear();
            }
        }
    }
    if (digest && !feed.empty()) digest->Update(feed.data(), uint32_t(feed.size()));
    // At least one entry before the end entry, which ends where it points
    // and repeats the last number.
    if (number == 1 || reading.Read(in, e) != XERR_NONE ||
        uint32_t(e.GetNextEntry()) != in.Tell() || e.GetEntryNumber() != number - 1)
        return XERR_READ;
    if (digest) {
        *digestText = digest->GetDigest();
        if (digestText->IsEmpty()) return XERR_MEMORY;
    }
    return XERR_NONE;
}

// Starts a trail with the given entry as number 1 and an end entry that is also numbered 1. If a
// step fails the offset index stays empty, by which Append and Seal know that there is no trail to
// work on.
XERROR AuditTrailFile::Create(const SV::String& name, const AuditTrailInfo& first)
{
    (void)Close();
    m_lastError = XERR_NONE;
    m_fileName = name;
    m_digest = SV::String();
    m_offsets.clear();
    m_marks.clear();
    m_entryFlags.clear();
    m_reading.reset();
    m_handle = createFile(name, TRAIL_ACCESS, SV::String(), SV::String());
    if (m_handle < 0) return m_lastError = XERR_OPEN;
    m_header = AuditTrailHeader();
    m_header.linkStamp = NewLinkStamp();
    // This first header puts the handle at offset 40, where the entries go; the second WriteHeader
    // below stores their offsets once they are written.
    if (!WriteHeader()) return m_lastError = XERR_WRITE;

    m_header.firstEntry = AuditTrailHeader::SIZE;
    m_firstEntry = AuditTrailEntry(first, 0);
    m_firstEntry.SetEntryNumber(1);
    std::vector<uint8_t> bytes = m_firstEntry.Serialize(m_header.firstEntry);
    m_firstEntry.SetNextEntry(int32_t(m_header.firstEntry + bytes.size()));
    m_header.endEntry = uint32_t(m_firstEntry.GetNextEntry());
    m_endEntry = AuditTrailEntry(AuditTrailInfo(), 0);
    m_endEntry.SetEntryNumber(1);
    const std::vector<uint8_t> end = m_endEntry.Serialize(m_header.endEntry);
    m_endEntry.SetNextEntry(int32_t(m_header.endEntry + end.size()));
    bytes.insert(bytes.end(), end.begin(), end.end());
    if (!WriteOK(m_handle, bytes.data(), uint32_t(bytes.size())) || !WriteHeader())
        return m_lastError = XERR_WRITE;
    m_offsets.push_back(m_header.firstEntry);
    m_marks.push_back(0);
    m_entryFlags.push_back(m_firstEntry.GetEntryFlags());
    m_currentEntry = m_firstEntry;
    return m_lastError = XERR_NONE;
}

// Checks the whole trail. Index, marks, flags and digest are gathered in locals and reach the
// members only when everything fits, so after a failure the members stay empty.
XERROR AuditTrailFile::Open()
{
    (void)Close();
    m_digest = SV::String();
    m_offsets.clear();
    m_marks.clear();
    m_entryFlags.clear();
    m_reading.reset();
    m_handle = openFile(m_fileName, TRAIL_ACCESS);
    if (m_handle < 0) return m_lastError = XERR_OPEN;
    if (!ReadHeader()) return m_lastError = XERR_READ;
    XERROR r = ReadEntryAt(m_header.firstEntry, m_firstEntry);
    // After an append that was cut before its header was written, this offset holds the appended
    // entry instead of an end entry. It still reads well here; the walk then finds that its number
    // does not fit.
    if (r == XERR_NONE) r = ReadEntryAt(m_header.endEntry, m_endEntry);
    if (r != XERR_NONE) return m_lastError = r;
    std::vector<uint32_t> offsets;
    SV::String digest;
    // An entry dated before the entry before it is marked, so that an
    // entry put in among others shows as such.
    std::vector<uint8_t> marks;
    std::vector<uint16_t> flags;
    int64_t previous = 0;
    const auto order = [&](const AuditTrailEntry& e) {
        flags.push_back(e.GetEntryFlags());
        // Compared with the entry just before, not with the latest so far: of 10:00, 9:00 and 9:30
        // only the second is marked.
        const int64_t moment = e.GetUtcMoment();
        marks.push_back(!marks.empty() && moment < previous ? AuditTrailEntry::MARK_OUT_OF_ORDER
                                                            : 0);
        previous = moment;
    };
    r = Walk(&offsets, &digest, order);
    if (r != XERR_NONE && FinishCutAppend()) {
        // The failed walk may have filled these lists already, and the second walk appends to them
        // from entry 1 again.
        offsets.clear();
        marks.clear();
        flags.clear();
        r = ReadEntryAt(m_header.endEntry, m_endEntry);
        if (r == XERR_NONE) r = Walk(&offsets, &digest, order);
    }
    if (r != XERR_NONE) return m_lastError = r;
    m_offsets = std::move(offsets);
    m_marks = std::move(marks);
    m_entryFlags = std::move(flags);
    // Describes the trail as it was opened; appending does not change it.
    m_digest = digest;
    m_currentEntry = m_firstEntry;
    if (!SeekOK(m_handle, m_currentEntry.GetNextEntry())) return m_lastError = XERR_READ;
    return m_lastError = XERR_NONE;
}

// Returns true only for a file in exactly the state of an append that lacks its header update; in
// other cases the header is left as it is.
bool AuditTrailFile::FinishCutAppend()
{
    // The entries up to the header's end-entry offset, as the writer left
    // them, then the appended entry with the next number, then an end
    // entry of that number that ends the file.
    const uint32_t at = m_header.endEntry;
    BufferedSource in(m_handle, m_header.firstEntry);
    if (!in.IsOK()) return false;
    const AuditTrailReading& reading = Reading();
    AuditTrailEntry e;
    int32_t number = 1;
    for (uint32_t pos = m_header.firstEntry; pos != at;
         pos = uint32_t(e.GetNextEntry()), ++number) {
        if (pos > at || reading.Read(in, e) != XERR_NONE ||
            uint32_t(e.GetNextEntry()) != in.Tell() || e.GetEntryNumber() != number)
            return false;
    }
    if (number == 1) return false;
    // number is now the next free one. An intact end entry would carry the number before it and is
    // refused here. With one entry at 40 and the header naming 102, the entry at 102 must be
    // number 2, and so must the end entry behind it.
    if (reading.Read(in, e) != XERR_NONE || uint32_t(e.GetNextEntry()) != in.Tell() ||
        e.GetEntryNumber() != number)
        return false;
    const uint32_t end = uint32_t(e.GetNextEntry());
    if (reading.Read(in, e) != XERR_NONE || uint32_t(e.GetNextEntry()) != in.Tell() ||
        e.GetEntryNumber() != number || sizeOfFile(m_handle) != uint32_t(e.GetNextEntry()))
        return false;
    // The append is finished as it would have been; the file itself is
    // mended where it can be written.
    m_header.endEntry = end;
    (void)WriteHeader();
    return true;
}

// Without an open handle this returns the last error unchanged. The handle is dropped even when
// closing fails, so it is not closed twice. The index stays until Open, Create or Delete clears
// it.
XERROR AuditTrailFile::Close()
{
    if (m_handle >= 0) {
        m_lastError = closeFile(m_handle);
        m_handle = -1;
    }
    return m_lastError;
}

XERROR AuditTrailFile::Delete()
{
    (void)Close();
    m_offsets.clear();
    m_marks.clear();
    m_entryFlags.clear();
    return killFile(m_fileName);
}

XERROR AuditTrailFile::CopyTo(const SV::String& target)
{
    (void)Close();
    const XERROR copied = copyFile(m_fileName, target);
    // Opened again even when the copy failed, which makes the first entry the current one; the
    // copy's error takes precedence in the result.
    const XERROR opened = Open();
    return copied != XERR_NONE ? copied : opened;
}

XERROR AuditTrailFile::OpenFile(const SV::String& name)
{
    (void)Close();
    m_fileName = name;
    return Open();
}

XERROR AuditTrailFile::CopyFrom(const SV::String& source)
{
    (void)Close();
    XERROR copied = copyFile(source, m_fileName);
    // The copy of a read-only trail must be writable, and it is a private
    // working file.
    if (copied == XERR_NONE) copied = setFileAttributes(m_fileName, XFILE_ATTR_ARCHIVE);
    const XERROR opened = Open();
    return copied != XERR_NONE ? copied : opened;
}

XERROR AuditTrailFile::ConvertToCurrentVersion()
{
    // The entries with their fields as they stand, each moved by the
    // difference of the header sizes, into a file beside the working copy
    // that then replaces it; a failure leaves the working copy as it was.
    const SV::String temp = tempFileName(m_fileName);
    if (temp.IsEmpty()) return XERR_WRITE;
    const int out = createFile(temp, XFILE_READ | XFILE_WRITE, SV::String(), SV::String());
    if (out < 0) {
        (void)killFile(temp);
        return XERR_WRITE;
    }
    // How far the entries move: from a header of 36 bytes to one of 40 it is 4, so an entry at 36
    // that names 98 goes to 40 and names 102.
    const int64_t shift = int64_t(AuditTrailHeader::SIZE) - int64_t(m_header.firstEntry);
    AuditTrailHeader header;
    header.linkStamp = NewLinkStamp();
    header.firstEntry = AuditTrailHeader::SIZE;
    header.endEntry = uint32_t(int64_t(m_header.endEntry) + shift);
    // The bounds of the records to copy: the start of each entry, then the start and the end of
    // the end entry. Record k runs from starts[k] to starts[k + 1].
    std::vector<uint32_t> starts = m_offsets;
    starts.push_back(m_header.endEntry);
    starts.push_back(uint32_t(m_endEntry.GetNextEntry()));
    const std::vector<uint8_t> head = HeaderBytes(header);
    bool ok = WriteOK(out, head.data(), uint32_t(head.size()));
    std::vector<uint8_t> bytes;
    for (size_t k = 0; ok && k + 1 < starts.size(); ++k) {
        bytes.resize(starts[k + 1] - starts[k]);
        ok = SeekOK(m_handle, int32_t(starts[k])) &&
             ReadOK(m_handle, bytes.data(), uint32_t(bytes.size()));
        if (ok) {
            // The next-entry offset lies 4 bytes into the record, behind its tag and length. It is
            // the one file offset stored in an entry, so the other bytes are copied unchanged.
            Set32(bytes.data() + 4, uint32_t(int64_t(Get32(bytes.data() + 4)) + shift));
            ok = WriteOK(out, bytes.data(), uint32_t(bytes.size()));
        }
    }
    // closeFile stands first so that the file is closed even after a failed write; with ok in
    // front it would be left open.
    ok = closeFile(out) == XERR_NONE && ok;
    // CopyFrom overwrites the working file and opens it again, so header, index and current entry
    // are then those of the reopened trail.
    XERROR r = ok ? CopyFrom(temp) : XERR_WRITE;
    (void)killFile(temp);
    if (r == XERR_NONE && m_header.version <= AuditTrailHeader::VERSION_NO_STAMP) r = XERR_WRITE;
    return r;
}

XERROR AuditTrailFile::Append(const AuditTrailInfo& info, uint16_t flags, const SV::String& signer)
{
    // Only a trail created or opened without error has its index.
    if (m_offsets.empty()) return m_lastError = XERR_READ;
    if (!m_header.HasLinkStamp()) {
        const XERROR r = ConvertToCurrentVersion();
        if (r != XERR_NONE) return m_lastError = r;
    }
    // Filled after the conversion, because reopening the trail walks it through m_workEntry.
    m_workEntry = AuditTrailEntry(info, flags);
    // The end entry repeats the last number: with 3 there, the new entry becomes 4.
    m_workEntry.SetEntryNumber(m_endEntry.GetEntryNumber() + 1);
    m_workEntry.SetSigner(signer);
    return WriteAppended(m_workEntry.Serialize(m_header.endEntry), flags);
}

// Adds an entry whose chain signature covers the bytes from the first entry up to its own chain
// field, so a later change to an earlier entry breaks this signature too. The header lies outside
// that range, so Restamp does not affect it. A key and a signer are required.
XERROR AuditTrailFile::AppendSigned(const AuditTrailInfo& info, uint16_t flags,
                                    const TrailSignature& signature)
{
    if (m_offsets.empty()) return m_lastError = XERR_READ;
    if (!signature.key || signature.signer.IsEmpty()) return m_lastError = XERR_FAILED;
    if (!m_header.HasLinkStamp()) {
        const XERROR r = ConvertToCurrentVersion();
        if (r != XERR_NONE) return m_lastError = r;
    }
    // Taken after the conversion, which moves the end entry.
    const uint32_t at = m_header.endEntry;
    m_workEntry = AuditTrailEntry(info, flags);
    m_workEntry.SetEntryNumber(m_endEntry.GetEntryNumber() + 1);
    m_workEntry.SetSigner(signature.signer);
    m_workEntry.SetSignatureFields(signature.certifier, signature.identity, signature.unverified,
                                   signature.origin, signature.content);
    // A signature's length is the key's: the entry is laid out with one of
    // that length, the bytes before its field signed, then put in.
    const uint16_t length =
        signature.key
            ->Sign(SV::String("0000000000000000000000000000000000000000000000000000000000000000"))
            .Len();
    if (length == 0) return m_lastError = XERR_FAILED;
    // Filler of the final length makes Serialize write the field, so that the next-entry offset,
    // which is itself among the signed bytes, comes out right.
    m_workEntry.SetChainSignature(SV::String().Fill(length, '0'), 0);
    std::vector<uint8_t> bytes = m_workEntry.Serialize(at);
    // Counted back from the end: 4 bytes of end field, the signature, then 4 bytes of tag and
    // length. With 600 bytes and a signature of 256 the field starts at 336 and the signature at
    // 340.
    const size_t field = bytes.size() - 4 - length - 4;
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    // The entries in the file and then the new entry's bytes before the field form one run, the
    // same that ChainVerifies later reads in one piece.
    if (!digest || !FeedRange(*digest, m_header.firstEntry, at)) return m_lastError = XERR_READ;
    digest->Update(bytes.data(), uint32_t(field));
    const SV::String chain = signature.key->Sign(digest->GetDigest());
    // Another length would not fit the offsets already laid out and signed.
    if (chain.Len() != length) return m_lastError = XERR_FAILED;
    std::memcpy(bytes.data() + field + 4, chain.GetStr(), length);
    m_workEntry.SetChainSignature(chain, at + uint32_t(field));
    return WriteAppended(std::move(bytes), flags);
}

// Expects the new entry in m_workEntry and, in bytes, its form for the end entry's offset. Entry
// and new end entry are written over the old end entry; the index and m_endEntry change only once
// the header is written.
XERROR AuditTrailFile::WriteAppended(std::vector<uint8_t> bytes, uint16_t flags)
{
    const uint32_t at = m_header.endEntry;
    const uint32_t end = at + uint32_t(bytes.size());
    AuditTrailEntry endEntry = m_endEntry;
    endEntry.SetEntryNumber(m_workEntry.GetEntryNumber());
    endEntry.SetEntryFlags(0);
    // A seal covers the entries before it, not the new one.
    endEntry.SetSigner(SV::String());
    endEntry.SetSeal(SV::String());
    const std::vector<uint8_t> endBytes = endEntry.Serialize(end);
    bytes.insert(bytes.end(), endBytes.begin(), endBytes.end());
    // The entry and its end entry first, then the header that names the
    // new end entry: an append cut between the two is finished by the next
    // Open (FinishCutAppend); one whose header cannot be written puts the
    // old end entry back, so that the entry of an abandoned command never
    // appears later.
    if (!SeekOK(m_handle, int32_t(at)) || !WriteOK(m_handle, bytes.data(), uint32_t(bytes.size())))
        return m_lastError = XERR_WRITE;
    m_workEntry.SetNextEntry(int32_t(end));
    endEntry.SetNextEntry(int32_t(end + endBytes.size()));
    const uint32_t oldEnd = m_header.endEntry;
    m_header.endEntry = end;
    if (!WriteHeader()) {
        // The member goes back together with the file; m_endEntry is still the old end entry here
        // and can be written out again.
        m_header.endEntry = oldEnd;
        const std::vector<uint8_t> old = m_endEntry.Serialize(oldEnd);
        (void)(SeekOK(m_handle, int32_t(oldEnd)) &&
               WriteOK(m_handle, old.data(), uint32_t(old.size())));
        return m_lastError = XERR_WRITE;
    }
    m_endEntry = endEntry;
    m_offsets.push_back(at);
    // Whether the entry is out of time order is judged only when the trail is next opened.
    m_marks.push_back(0);
    m_entryFlags.push_back(flags);
    m_currentEntry = m_workEntry;
    return m_lastError = XERR_NONE;
}

// Digests the raw bytes from the first entry to the chain field of this entry and checks the
// stored signature against the result. A number outside the trail, or an entry that is unreadable
// or unsigned, gives false.
bool AuditTrailFile::ChainVerifies(long number, const MessageVerifier& verifier)
{
    const int32_t at = GetEntryOffset(number);
    AuditTrailEntry e;
    bool ok = at >= 0 && ReadEntryAt(uint32_t(at), e) == XERR_NONE && e.IsSigned() &&
              e.GetChainOffset() > m_header.firstEntry;
    std::unique_ptr<MessageDigest> digest(ok ? MessageDigest::CreateSHA256() : nullptr);
    ok = ok && digest && FeedRange(*digest, m_header.firstEntry, e.GetChainOffset()) &&
         verifier.Verify(digest->GetDigest(), e.GetChainSignature());
    (void)SeekOK(m_handle, m_currentEntry.GetNextEntry());
    return ok;
}

// Feeds the raw bytes from the first offset up to, but not including, the second; an empty range
// feeds nothing and succeeds. The handle stays where the range ends, so callers put it back.
bool AuditTrailFile::FeedRange(MessageDigest& digest, uint32_t from, uint32_t to)
{
    if (m_handle < 0 || to < from || !SeekOK(m_handle, int32_t(from))) return false;
    std::vector<uint8_t> block(BufferedSource::WALK_BLOCK);
    for (uint32_t at = from; at < to;) {
        const uint32_t n = std::min<uint32_t>(to - at, uint32_t(block.size()));
        if (!ReadOK(m_handle, block.data(), n)) return false;
        digest.Update(block.data(), n);
        at += n;
    }
    return true;
}

// Rewrites just the 4 stamp bytes, leaving the entries and their signatures alone. A header
// without a link stamp is left as it is, which counts as success.
XERROR AuditTrailFile::Restamp()
{
    if (!m_header.HasLinkStamp()) return XERR_NONE;
    // Two saves within one hundredth of a second (or whose date and time
    // combine alike) still get stamps of their own.
    uint32_t stamp = NewLinkStamp();
    if (stamp == m_header.linkStamp) ++stamp;
    m_header.linkStamp = stamp;
    if (!SeekOK(m_handle, 28)) return XERR_READ;
    uint8_t b[4];
    Set32(b, m_header.linkStamp);
    return WriteOK(m_handle, b, 4) ? XERR_NONE : XERR_WRITE;
}

// Without a link stamp the header layout differs and the entries must be moved; with one, a new
// version number in the header is enough.
XERROR AuditTrailFile::MakeCurrentVersion()
{
    if (m_header.version >= AuditTrailHeader::VERSION) return XERR_NONE;
    if (m_offsets.empty()) return m_lastError = XERR_READ;
    if (!m_header.HasLinkStamp()) return m_lastError = ConvertToCurrentVersion();
    const uint16_t old = m_header.version;
    m_header.version = AuditTrailHeader::VERSION;
    if (!WriteHeader()) {
        // Put back so that a later call tries again instead of taking the trail for a current one.
        m_header.version = old;
        return m_lastError = XERR_WRITE;
    }
    return m_lastError = XERR_NONE;
}

// Loads an entry as the current one and leaves the handle behind it. The number the current entry
// already has gives XERR_NOTPROCESSED and moves nothing. A number below 1 only puts the handle
// before the first entry.
XERROR AuditTrailFile::GoToEntry(long number)
{
    if (number == m_currentEntry.GetEntryNumber()) return XERR_NOTPROCESSED;
    if (number < 1) {
        const bool placed = m_header.firstEntry <= uint32_t(INT32_MAX) &&
                            SeekOK(m_handle, int32_t(m_header.firstEntry));
        return m_lastError = placed ? XERR_NONE : XERR_READ;
    }
    // Entry n from the index; one past the last is the end entry, beyond
    // it there are no entries.
    const long count = long(m_offsets.size());
    // With three entries, 3 takes m_offsets[2] and 4 the end entry; 5 loads the end entry as well
    // but ends in XERR_READ.
    const uint32_t at = number <= count ? m_offsets[size_t(number - 1)] : m_header.endEntry;
    XERROR r = ReadEntryAt(at, m_currentEntry);
    m_currentEntry.SetMarks(GetEntryMarks(number));
    if (r == XERR_NONE && !SeekOK(m_handle, m_currentEntry.GetNextEntry())) r = XERR_READ;
    if (r == XERR_NONE && number > count + 1) r = XERR_READ;
    return m_lastError = r;
}

uint8_t AuditTrailFile::GetEntryMarks(long number) const
{
    return number >= 1 && number <= long(m_marks.size()) ? m_marks[size_t(number - 1)] : 0;
}

// 0 stands both for an entry without flags and for a number outside the trail.
uint16_t AuditTrailFile::GetEntryFlagsOf(long number) const
{
    return number >= 1 && number <= long(m_entryFlags.size()) ? m_entryFlags[size_t(number - 1)]
                                                              : 0;
}

// Marks live in memory only: Serialize does not write them, and Open sets them afresh. The current
// entry is a copy, so it is updated as well.
void AuditTrailFile::AddEntryMarks(long number, uint8_t marks)
{
    if (number >= 1 && number <= long(m_marks.size())) m_marks[size_t(number - 1)] |= marks;
    if (number == m_currentEntry.GetEntryNumber()) m_currentEntry.SetMarks(GetEntryMarks(number));
}

// Covers the raw bytes of the first count entries, numbers and flags included, unlike
// ComputeDigest. A count outside the trail or a failed read gives an empty text.
SV::String AuditTrailFile::ComputeEntriesDigest(int32_t count)
{
    if (m_handle < 0 || count < 1 || count > GetEntryCount()) return SV::String();
    const uint32_t from = m_header.firstEntry;
    // The index counts from 0, so m_offsets[count] is where the entry after the last wanted one
    // starts: for 2 of 5 entries, the start of the third.
    const uint32_t to = count < GetEntryCount() ? m_offsets[size_t(count)] : m_header.endEntry;
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    const bool ok = digest && FeedRange(*digest, from, to);
    (void)SeekOK(m_handle, m_currentEntry.GetNextEntry());
    return ok ? digest->GetDigest() : SV::String();
}

// Signs the raw bytes of all entries and keeps the signature in the end entry, with the sealer as
// its signer. The end entry is rewritten at its own offset, so the header stays right although the
// entry's length changes. The next append writes an end entry without the seal.
XERROR AuditTrailFile::Seal(const SV::String& sealer, const MessageSigner& signer)
{
    if (m_offsets.empty()) return m_lastError = XERR_READ;
    const SV::String digest = ComputeEntriesDigest(GetEntryCount());
    const SV::String seal = digest.IsEmpty() ? SV::String() : signer.Sign(digest);
    if (seal.IsEmpty()) return m_lastError = XERR_FAILED;
    AuditTrailEntry end = m_endEntry;
    end.SetSigner(sealer);
    end.SetSeal(seal);
    const std::vector<uint8_t> bytes = end.Serialize(m_header.endEntry);
    if (!SeekOK(m_handle, int32_t(m_header.endEntry)) ||
        !WriteOK(m_handle, bytes.data(), uint32_t(bytes.size())))
        return m_lastError = XERR_WRITE;
    end.SetNextEntry(int32_t(m_header.endEntry + bytes.size()));
    m_endEntry = end;
    (void)SeekOK(m_handle, m_currentEntry.GetNextEntry());
    return m_lastError = XERR_NONE;
}

// Checks the seal against the entries as they now stand in the file; a trail without a seal gives
// false.
bool AuditTrailFile::SealVerifies(const MessageVerifier& verifier)
{
    if (m_endEntry.GetSeal().IsEmpty()) return false;
    const SV::String digest = ComputeEntriesDigest(GetEntryCount());
    return !digest.IsEmpty() && verifier.Verify(digest, m_endEntry.GetSeal());
}

// Built from the parsed fields of the entries that count for the digest, not from raw bytes. The
// walk checks the structure too, so a damaged trail gives an empty text.
SV::String AuditTrailFile::ComputeDigest()
{
    SV::String digest;
    if (m_handle < 0 || Walk(nullptr, &digest) != XERR_NONE) digest = SV::String();
    (void)SeekOK(m_handle, m_currentEntry.GetNextEntry());
    return digest;
}
