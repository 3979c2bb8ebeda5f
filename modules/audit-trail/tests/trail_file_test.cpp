// The audit-trail file: its bytes as an independent Python reader of the
// format reads them and the digest it computes, every byte flip of a small
// trail judged alike by both readers, the checks of the entries' framing,
// the walk by number, the working copies and the conversion of old trails.
#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "framework/tests/files_test_util.h"
#include "modules/audit-trail/audit_trail_file.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "platform/win/kill_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;

// An information with every field set to something the reader would not
// give an entry without that field.
AuditTrailInfo Info(const std::string& user, const std::string& reason,
                    const std::vector<std::string>& changes, int32_t date = 20240315,
                    int32_t time = 13450712)
{
    AuditTrailInfo info(7);
    info.SetUserName(S(user));
    // The id is the first three characters and "-id": "Ann Lee" gives "Ann-id", "Bo Berg" gives
    // "Bo -id" with the space kept, and "Cy" gives "Cy-id" since substr stops at the end of a
    // short name. The dump test spells these ids out.
    info.SetUserId(S(user.substr(0, 3) + "-id"));
    // Dates are written as yyyymmdd and times as hhmmss and hundredths, so the default 13450712 is
    // 13:45:07.12. Entries made without a date of their own all bear the same moment.
    info.SetTimeStamp(TimeStamp(SV::Date(date), SV::Time(time), TimeZone(TimeZone::CODE_CET)));
    info.SetReason(S(reason));
    for (const std::string& c : changes)
        info.AddChange(1000, S(c), true);
    return info;
}

std::string Bytes(const std::string& path)
{
    // Reads by plain path, also while a trail object has the file open, so a test can look at what
    // is on the disk between two calls on the trail.
    return VexaTest::ReadFile(path);
}

// Reads a 32-bit number stored low byte first: the bytes 28 00 00 00 (hex) give 40. The index is
// not checked, so the caller must know that four bytes follow `at`.
uint32_t At32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    // From the highest byte down, each one shifting the earlier ones up. The cast to uint8_t
    // matters where char is signed: a byte of 0x80 or more would otherwise set all the bits above
    // it.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// Fixture of the tests here. googletest builds a new one for each test, so m_reader starts without
// a file name every time and is shared only by the digest calls within one test.
class TrailFile : public TrailTest
{
protected:
    // A trail of the first entry and the given further ones.
    std::string Make(const std::string& name, const std::vector<AuditTrailInfo>& more,
                     uint16_t lastFlags = 0, const std::string& firstReason = "")
    {
        const std::string path = dir / name;
        AuditTrailFile trail;
        // Entry 1 always comes from Create and gets no flags from here; the entries of `more`
        // follow as numbers 2 and up.
        EXPECT_EQ(trail.Create(S(path), Info("Ann Lee", firstReason, {"Study evaluation started"})),
                  XERR_NONE);
        // Only the last entry of `more` gets lastFlags. With an empty `more` the flags are not
        // used at all.
        for (size_t i = 0; i < more.size(); ++i)
            EXPECT_EQ(trail.Append(more[i], i + 1 == more.size() ? lastFlags : 0), XERR_NONE);
        return path;
    }
    // Our digest of a file, read as the working copy of one trail object
    // (its bytes written under the working name, then opened), or
    // "damaged".
    std::string OurDigest(const std::string& file) { return OurDigestOf(Bytes(file)); }
    // Puts the bytes under the reader's working name and lets Open judge them. The failure result
    // is the word "damaged", the same one the Python side gives, so that the two results can be
    // compared as plain strings.
    std::string OurDigestOf(const std::string& bytes)
    {
        const std::string work = dir / "reader.vl~";
        // Create is called once, to give the reader its file name; the trail it writes is replaced
        // by the caller's bytes below. Later calls find the name set and reuse the file.
        if (m_reader.GetFileName().IsEmpty()) {
            EXPECT_EQ(m_reader.Create(S(work), AuditTrailInfo()), XERR_NONE);
        }
        (void)m_reader.Close();
        // Bytes of the same size are written over the old ones in place: a
        // file truncated and written again is flushed to the disk at once.
        struct stat st;
        // The old file is opened without truncation only if it has exactly the new size, so no old
        // bytes can remain behind the new ones. A missing file, another size or a failed open
        // gives -1 and takes the WriteFile way.
        const int fd = stat(work.c_str(), &st) == 0 && size_t(st.st_size) == bytes.size()
                           ? open(work.c_str(), O_WRONLY)
                           : -1;
        if (fd >= 0) {
            EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
            close(fd);
        } else {
            EXPECT_TRUE(VexaTest::WriteFile(work, bytes));
        }
        // Open reads the header and the entries and forms the kept digest. The line after it
        // computes the digest again from the open file, so a kept value that differs from the
        // bytes shows up in whichever test comes through here.
        if (m_reader.Open() != XERR_NONE) return "damaged";
        EXPECT_EQ(m_reader.ComputeDigest(), m_reader.GetDigest());
        return m_reader.GetDigest().StdString();
    }

private:
    // Kept between calls so that the flip test, which asks for nine digests per byte of its trail,
    // goes on using one object and one working file.
    AuditTrailFile m_reader;
};

// The tags and lengths of the fields of the entry at `at`, read by hand.
std::vector<std::pair<int, int>> FieldsAt(const std::string& b, size_t at)
{
    std::vector<std::pair<int, int>> fields;
    for (;;) {
        // A field is a 2-byte tag and a 2-byte length, both low byte first, followed by its data.
        const int tag = uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
        const int length = uint8_t(b[at + 2]) | uint8_t(b[at + 3]) << 8;
        fields.emplace_back(tag, length);
        // Steps over the head and the data: a number field at 48 with length 4 ends at 56, where
        // the next head starts.
        at += 4 + size_t(length);
        // The field is stored before this test, so the closing field of tag 0 is part of the
        // result. The size test ends the walk on bytes without such a field.
        if (tag == 0 || at >= b.size()) return fields;
    }
}

using Fields = std::vector<std::pair<int, int>>;

// Follows one trail from Create through Append and checks it three ways: by fixed offsets in the
// bytes, by the object's own getters and by the lines the Python reader prints.
TEST_F(TrailFile, ANewTrailIsTheHeaderTheFirstEntryAndAnEndEntryOfNumberOne)
{
    const std::string path = dir / "a.vl~";
    AuditTrailFile trail;
    ASSERT_EQ(trail.Create(S(path), Info("Ann Lee", "", {"2D Densitometry evaluation started"})),
              XERR_NONE);
    std::string b = Bytes(path);
    ASSERT_GE(b.size(), 40u);
    // The version is 12 (0x0c) in two bytes, low byte first. The length given to std::string keeps
    // the zero byte, at which a plain literal would end.
    EXPECT_EQ(b.substr(0, 4), std::string("II\x0c\0", 4));
    EXPECT_EQ(b.substr(4, 24), std::string("VEXA Audit Trail\0\0\0\0\0\0\0\0", 24))
        << "the title, its NUL and 7 zero bytes";
    // The header keeps the link stamp at offset 28, the offset of the first entry at 32 and that
    // of the end entry at 36. With the title ending at 28 this makes 40 bytes, where entry 1
    // starts.
    EXPECT_EQ(At32(b, 28), trail.GetLinkStamp());
    EXPECT_EQ(At32(b, 32), 40u);
    // With one entry in the trail, the position after it is where the end entry stands, so the
    // header's offset and the entry's own link must be equal.
    EXPECT_EQ(At32(b, 36), uint32_t(trail.GetFirstEntry().GetNextEntry()));
    EXPECT_EQ(trail.GetFirstEntry().GetEntryNumber(), 1);
    EXPECT_EQ(trail.GetEndEntry().GetEntryNumber(), 1);
    EXPECT_EQ(uint32_t(trail.GetEndEntry().GetNextEntry()), b.size()) << "the end entry is last";

    ASSERT_EQ(trail.Append(Info("Bo Berg", "typo", {"Lane 1 name 'a' changed to 'b'"})), XERR_NONE);
    // Append makes the new entry the current one. The end entry takes over its number rather than
    // the number after it, so both read 2.
    EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), 2);
    EXPECT_EQ(trail.GetEndEntry().GetEntryNumber(), 2);
    ASSERT_EQ(trail.Close(), XERR_NONE);

    std::string error;
    std::vector<std::string> args{"dump"};
    for (const std::string& d : TrailDefaults())
        args.push_back(d);
    args.push_back(path);
    const std::vector<std::string> dump = RunPython("trail_reader.py", args, &error);
    // One line for the header, two for the entries and one for the end entry. The size is asserted
    // before the lines are indexed.
    ASSERT_EQ(dump.size(), 4u) << error;
    const TimeZone cet(TimeZone::CODE_CET);
    // The zone goes through uint32_t because the expected text has it as an unsigned number.
    const std::string zone = std::to_string(uint32_t(cet.GetTimeZone()));
    EXPECT_EQ(dump[0], "header 12 " + std::to_string(trail.GetLinkStamp()) + " 40 " +
                           std::to_string(At32(Bytes(path), 36)) + " VEXA Audit Trail");
    EXPECT_EQ(dump[1].substr(0, 8), "entry 1 ");
    EXPECT_NE(dump[1].find(" 0 Ann Lee|Ann-id|20240315 13450712 " + zone +
                           "||2D Densitometry evaluation started"),
              std::string::npos)
        << dump[1];
    EXPECT_NE(dump[2].find(" 0 Bo Berg|Bo -id|20240315 13450712 " + zone +
                           "|typo|Lane 1 name 'a' changed to 'b'"),
              std::string::npos)
        << dump[2];
    EXPECT_EQ(dump[3].substr(0, 8), "entry 2 ") << "the end entry repeats the last number";

    // The writer's order; the empty reason is a field of length 0.
    const Fields first = FieldsAt(Bytes(path), 40);
    // Two fields of tag 1 open an entry: the first holds the offset of the next entry, the second
    // the entry's number. Tag 9 is the flags, 2 the user name (7 bytes for "Ann Lee"), 8 the user
    // id (6 for "Ann-id"), 5 the reason and 6 the changes; tag 0 closes the entry. Many offsets in
    // the later tests rest on this order.
    EXPECT_EQ(first, (Fields{{1, 4},
                             {1, 4},
                             {9, 2},
                             {2, 7},
                             {8, 6},
                             {3, 4},
                             {4, 4},
                             {7, 4},
                             {5, 0},
                             {6, 34},
                             {0, 0}}));
}

TEST_F(TrailFile, ThePythonReaderComputesTheSameDigest)
{
    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back("Band " + std::to_string(i) + " volume changed");
    // Each case has its own edge: the first entry alone, a long list of changes, an entry with
    // neither reason nor changes, a last entry outside the digest, and texts with bytes above
    // 0x7f, where signed characters or a text conversion would make the readers differ.
    struct Case
    {
        const char* name;
        std::vector<AuditTrailInfo> more;
        uint16_t lastFlags;
    } cases[] = {
        {"one.vl~", {}, 0},
        {"fifty.vl~", {Info("Bo Berg", "recount", fifty)}, 0},
        {"empty.vl~", {Info("Bo Berg", "", {})}, 0},
        {"bit0.vl~", {Info("Bo Berg", "why", {"a"}), Info("Cy", "", {"closed"})}, 1},
        {"texts.vl~", {Info("J\xf6rg M\xfcller", "\xb5m \xe9t\xe9", {"\x80\xff", ""})}, 0},
    };
    std::vector<std::string> files;
    std::vector<std::string> ours;
    for (const Case& c : cases) {
        files.push_back(Make(c.name, c.more, c.lastFlags));
        ours.push_back(OurDigest(files.back()));
        // A digest is 64 characters long, so this also rules out the 7-character "damaged", on
        // which both readers could otherwise agree.
        EXPECT_EQ(ours.back().size(), 64u) << c.name;
    }
    std::string error;
    // All the files go to one Python call, which answers with one digest per file in the order
    // given; that is why the results are compared by index.
    const std::vector<std::string> python = PythonDigests(files, &error);
    ASSERT_EQ(python.size(), files.size()) << error;
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ours[i], python[i]) << cases[i].name;

    // The entry of an empty reason and no changes: a reason field of length
    // 0 and no field of tag 6.
    AuditTrailFile trail;
    (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
    // Index 2 is "empty.vl~", so the order of the cases above matters here. The copy has the same
    // version and layout as its source, so an offset taken from the copy can be used on the bytes
    // of the source.
    ASSERT_EQ(trail.CopyFrom(S(files[2])), XERR_NONE);
    EXPECT_EQ(
        FieldsAt(Bytes(files[2]), size_t(trail.GetEntryOffset(2))),
        (Fields{{1, 4}, {1, 4}, {9, 2}, {2, 7}, {8, 6}, {3, 4}, {4, 4}, {7, 4}, {5, 0}, {0, 0}}));
}

TEST_F(TrailFile, ADigestIsUnchangedByRestampAndByEntriesOutsideIt)
{
    const std::string path = Make("t.vl~", {Info("Bo Berg", "why", {"a"})});
    AuditTrailFile trail;
    (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
    ASSERT_EQ(trail.CopyFrom(S(path)), XERR_NONE);
    // GetDigest gives the value kept since the trail was opened, while ComputeDigest works it out
    // from the entries as they are now. The steps below use the two to tell a changed trail from a
    // kept value.
    const SV::String digest = trail.GetDigest();
    const uint32_t stamp = trail.GetLinkStamp();
    ASSERT_EQ(trail.Restamp(), XERR_NONE);
    EXPECT_EQ(trail.ComputeDigest(), digest) << "the header is outside the digest";
    ASSERT_EQ(trail.Append(Info("Cy", "", {"closed by closing the image"}),
                           AuditTrailEntry::FLAG_NO_DIGEST),
              XERR_NONE);
    EXPECT_EQ(trail.ComputeDigest(), digest);
    EXPECT_EQ(trail.GetDigest(), digest) << "Append leaves the kept digest";
    // An entry without the flag counts even though one outside the digest stands before it: the
    // flag takes out its own entry, not what follows.
    ASSERT_EQ(trail.Append(Info("Cy", "", {"changed"})), XERR_NONE);
    EXPECT_NE(trail.ComputeDigest(), digest);
    ASSERT_EQ(trail.Close(), XERR_NONE);
    const std::string b = Bytes(dir / "w.vl~");
    EXPECT_EQ(At32(b, 28), trail.GetLinkStamp()) << "the new stamp is stored";
    EXPECT_TRUE(trail.GetLinkStamp() != stamp || stamp != 0);

    // Opening again renews the kept digest. Before this it was still the value from CopyFrom,
    // which lacks the entry "changed" that the Python reader finds in the file.
    ASSERT_EQ(trail.Open(), XERR_NONE);
    std::string error;
    const std::vector<std::string> python = PythonDigests({dir / "w.vl~"}, &error);
    ASSERT_EQ(python.size(), 1u) << error;
    EXPECT_EQ(trail.GetDigest().StdString(), python[0]);
}

// Files written by the Python writer: unknown fields, fields in another
// order, and a trail of version 10.
TEST_F(TrailFile, TrailsWrittenByPythonReadAndDigestAlike)
{
    // The second entry has a field of the unknown tag 12 and the third has flag bit 0 set, so
    // skipping and leaving out are both tried on bytes our writer did not make.
    const std::string entries = R"([
        {"user": "Ann Lee", "id": "alee", "date": 20230101, "time": 8000000, "zone": 34209852,
         "reason": "", "changes": ["Study evaluation started", "second line"]},
        {"user": "Bo Berg", "id": "bberg", "date": 20230102, "time": 9000000, "zone": 34209852,
         "reason": "typo", "changes": ["Lane 2 changed"], "extra": [[12, "abcdef"]]},
        {"user": "Cy", "id": "cy", "date": 20230103, "time": 10000000, "zone": 34209852,
         "reason": "r", "changes": [], "flags": 1}
    ])";
    std::string error;
    const std::map<std::string, std::vector<std::string>> writes = {
        {"std.vl~", {"write", "12", "standard", dir / "std.vl~"}},
        {"rev.vl~", {"write", "12", "reordered", dir / "rev.vl~"}},
        {"old.vl~", {"write", "10", "standard", dir / "old.vl~"}}};
    // The results of the runs are not looked at here; whether "std.vl~" came into being decides
    // below if the test goes on or is skipped with the error text.
    for (const auto& [name, args] : writes)
        (void)RunPython("trail_reader.py", args, &error, entries);
    if (!VexaTest::Exists(dir / "std.vl~")) GTEST_SKIP() << error;

    const std::vector<std::string> files{dir / "std.vl~", dir / "rev.vl~", dir / "old.vl~"};
    const std::vector<std::string> python = PythonDigests(files, &error);
    ASSERT_EQ(python.size(), 3u) << error;
    EXPECT_EQ(python[0], python[1]) << "the order of the fields does not matter";
    // Each file is read through OurDigest, version 10 included, so the old layout is digested as
    // it stands, before any conversion.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(OurDigest(files[i]), python[i]) << files[i];

    AuditTrailFile trail;
    (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
    ASSERT_EQ(trail.CopyFrom(S(dir / "rev.vl~")), XERR_NONE);
    ASSERT_EQ(trail.GoToEntry(2), XERR_NONE);
    const AuditTrailEntry& e = trail.GetCurrentEntry();
    EXPECT_EQ(e.GetUserName(), "Bo Berg");
    EXPECT_EQ(e.GetReason(), "typo");
    ASSERT_EQ(e.Changes().size(), 1u) << "the unknown tag-12 field is skipped";
    EXPECT_EQ(e.GetChange(0).text, "Lane 2 changed");
    // The tag given to a change or to an information is not among the stored fields. What is read
    // from a file therefore has ntag, and the changes read as confirmed.
    EXPECT_EQ(e.GetChange(0).tag, AuditTrailInfo::ntag);
    EXPECT_TRUE(e.GetChange(0).confirm);
    EXPECT_EQ(e.GetTag(), AuditTrailInfo::ntag);
    EXPECT_EQ(e.GetTimeStamp().GetTimeZone(), 34209852);
    EXPECT_EQ(trail.GetEndEntry().GetEntryNumber(), 3);

    // Version 10: no link stamp, a 36-byte header; appending rewrites the
    // working copy as version 12 with the entries' fields as they were.
    ASSERT_EQ(trail.CopyFrom(S(dir / "old.vl~")), XERR_NONE);
    // CopyFrom leaves the version as it is; only the first Append converts the copy. The first
    // entry is at 36 because the 4 bytes of the link stamp are absent from the header.
    EXPECT_EQ(trail.GetVersion(), 10);
    EXPECT_EQ(trail.GetLinkStamp(), 0u);
    EXPECT_EQ(trail.GetHeader().firstEntry, 36u);
    EXPECT_EQ(trail.Restamp(), XERR_NONE) << "nothing to restamp";
    const SV::String digest = trail.GetDigest();
    const std::string before = Bytes(dir / "old.vl~");
    ASSERT_EQ(trail.Append(Info("Dee", "later", {"Region 4 deleted"})), XERR_NONE);
    EXPECT_EQ(trail.GetVersion(), 12);
    EXPECT_NE(trail.GetLinkStamp(), 0u);
    EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), 4);
    ASSERT_EQ(trail.Close(), XERR_NONE);
    const std::string after = Bytes(dir / "w.vl~");
    EXPECT_EQ(after.substr(0, 4), std::string("II\x0c\0", 4));
    EXPECT_EQ(At32(after, 32), 40u);
    // Every old entry moved by 4 bytes: its next-entry offset by 4, every
    // other byte as it was.
    uint32_t at = 36;
    // `at` walks the old file and the new place is always at + 4. The link value is 4 bytes into
    // an entry, hence at + 4 + 4 in the new file. The fields after the link start 8 bytes in: for
    // an old entry from 36 to 100, the 56 bytes from 44 must be found again from 48, and the link
    // 100 must have become 104.
    for (int n = 1; n <= 3; ++n) {
        const uint32_t next = At32(before, at + 4);
        EXPECT_EQ(At32(after, at + 4 + 4), next + 4) << n;
        EXPECT_EQ(after.substr(at + 4 + 8, next - at - 8), before.substr(at + 8, next - at - 8))
            << "entry " << n << " keeps its fields byte for byte";
        at = next;
    }
    ASSERT_EQ(trail.Open(), XERR_NONE);
    const std::vector<std::string> again = PythonDigests({dir / "w.vl~"}, &error);
    ASSERT_EQ(again.size(), 1u) << error;
    EXPECT_NE(again[0], "damaged");
    EXPECT_EQ(trail.GetDigest().StdString(), again[0]);
    EXPECT_NE(trail.GetDigest(), digest) << "the new entry is in the digest";
    // Without the new entry the old entries digest as before.
    AuditTrailFile old;
    (void)old.Create(S(dir / "w2.vl~"), AuditTrailInfo());
    ASSERT_EQ(old.CopyFrom(S(dir / "old.vl~")), XERR_NONE);
    // The conversion needs an Append to set it off. Flagging that entry as outside the digest
    // leaves the moved old entries as the only thing that could change the result.
    ASSERT_EQ(old.Append(Info("Dee", "", {"x"}), AuditTrailEntry::FLAG_NO_DIGEST), XERR_NONE);
    EXPECT_EQ(old.ComputeDigest(), digest) << "the conversion keeps the digest";
}

// Every single-bit flip and every whole-byte flip of a small trail: our
// reader and the Python model agree (the same digest, or both find the
// trail damaged), and a flip that leaves the digest unchanged lies in a
// range the class header lists as outside the digest. No field of the
// trail holds the value it would read as when absent, so that a field
// made unknown shows in the digest too.
TEST_F(TrailFile, EveryFlipIsJudgedAlikeAndUnchangedDigestsLieOutside)
{
    const std::string path = Make("small.vl~",
                                  {Info("Bo Berg", "why", {"Lane 1 changed", "Band 2 added"}),
                                   Info("Cy Dahl", "done", {"closed"}, 20240316, 9000000)},
                                  AuditTrailEntry::FLAG_NO_DIGEST, "opened");
    const std::string original = Bytes(path);
    AuditTrailFile trail;
    (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
    ASSERT_EQ(trail.CopyFrom(S(path)), XERR_NONE);
    const std::string digest = trail.GetDigest().StdString();
    // The ranges outside the digest: the header; the flags field of every
    // entry but bit 0 of its value; the entries with flag bit 0 and the end
    // entry.
    std::vector<std::pair<size_t, size_t>> outside{{0, 40}};
    std::vector<size_t> flagBits;
    // GetEntryCount does not include the end entry, so n runs over the three real entries. The end
    // entry gets its own range after the loop.
    for (int n = 1; n <= trail.GetEntryCount(); ++n) {
        const size_t start = size_t(trail.GetEntryOffset(n));
        // The link of the entry, read from the original bytes, is also the end of its range; the
        // ranges are half open.
        const size_t next = At32(original, start + 4);
        // The two tag-1 fields take 8 bytes each, so the flags field starts 16 bytes in: 4 bytes
        // of head and 2 of value. For entry 1 at 40 that is 56 to 61, with the value from 60.
        outside.push_back({start + 16, start + 22}); // flags: tag, length, value
        // Kept as a bit number over the whole file: for entry 1 it is 60 * 8 = 480, and dividing
        // by 8 gives byte 60 back.
        flagBits.push_back((start + 20) * 8);
        if (n == trail.GetEntryCount()) outside.push_back({start, next}); // flag bit 0 set
    }
    outside.push_back({trail.GetHeader().endEntry, original.size()});
    // Bit 0 of the flags is tested before the ranges, since it takes its entry into or out of the
    // digest though the field around it is listed. For entry 1, byte 60 with mask 1 or 255 is not
    // listed, with mask 2 it is.
    const auto listed = [&](size_t byte, int mask) {
        for (size_t bit : flagBits)
            if (byte == bit / 8 && (mask & 1)) return false;
        for (const auto& [from, to] : outside)
            if (byte >= from && byte < to) return true;
        return false;
    };

    std::string error;
    std::vector<std::string> args{"flips"};
    for (const std::string& d : TrailDefaults())
        args.push_back(d);
    args.push_back(path);
    const std::vector<std::string> python = RunPython("trail_reader.py", args, &error);
    const int masks[] = {1, 2, 4, 8, 16, 32, 64, 128, 255};
    // Python answers with one line for each byte and mask. Both sides must go through the bytes
    // outside and the nine masks inside, in the order of `masks`, because k only counts along.
    ASSERT_EQ(python.size(), original.size() * 9) << error;
    int unchanged = 0, damaged = 0;
    size_t k = 0;
    for (size_t i = 0; i < original.size(); ++i)
        for (int mask : masks) {
            std::string b = original;
            b[i] = char(uint8_t(b[i]) ^ mask);
            const std::string ours = OurDigestOf(b);
            ASSERT_EQ(ours, python[k++]) << "byte " << i << " mask " << mask;
            if (ours == "damaged") ++damaged;
            // The check goes one way only. A flip inside a listed range may still make the trail
            // damaged, as one in the header's offsets can, and that is no contradiction.
            if (ours == digest) {
                ++unchanged;
                EXPECT_TRUE(listed(i, mask)) << "byte " << i << " mask " << mask
                                             << " leaves the digest unchanged outside the "
                                                "listed ranges";
            }
        }
    // Without these two, a run in which no flip kept the digest or none did damage would pass
    // without having tested that side.
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(damaged, 0);
}

// A changed next-entry offset would hide entries from the window while the
// digest still matched: opening checks the framing the writer guarantees.
TEST_F(TrailFile, OpeningRefusesATrailWhoseFramingWasChanged)
{
    const std::string path =
        Make("t.vl~", {Info("Bo", "r", {"a"}), Info("Cy", "s", {"b"}), Info("Di", "t", {"c"})});
    const std::string good = Bytes(path);
    AuditTrailFile probe;
    (void)probe.Create(S(dir / "w.vl~"), AuditTrailInfo());
    ASSERT_EQ(probe.CopyFrom(S(path)), XERR_NONE);
    // Offsets from an undamaged copy, which has the same layout as the source, tell the cases
    // below where to write. Entry 4 is the last one before the end entry.
    const size_t e2 = size_t(probe.GetEntryOffset(2)), e3 = size_t(probe.GetEntryOffset(3));
    const size_t e4 = size_t(probe.GetEntryOffset(4));
    (void)probe.Close();
    // The counterpart of At32: stores a number low byte first, in place, without changing the size
    // of the bytes.
    const auto put32 = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char(v >> (8 * i));
    };
    // The changes aim at known places: 4 bytes into an entry is its link, 12 its number and 10 the
    // length of its number field; 32 and 36 in the header are the first and the end entry. The
    // last 4 bytes before e3 are the closing field of entry 2, so e3 - 2 is the low byte of its
    // length.
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> change;
        // XERR_BADDATA is expected only when the very first entry does not begin with tag 1. The
        // same change in entry 2 is met while walking the entries and gives XERR_READ.
        XERROR expected;
    } cases[] = {
        {"entry 2 points past entry 3", [&](std::string& b) { put32(b, e2 + 4, uint32_t(e4)); },
         XERR_READ},
        {"entry 3 numbered 2", [&](std::string& b) { put32(b, e3 + 12, 2); }, XERR_READ},
        {"the end entry numbered 3", [&](std::string& b) { put32(b, At32(good, 36) + 12, 3); },
         XERR_READ},
        {"the header's end entry at entry 3", [&](std::string& b) { put32(b, 36, uint32_t(e3)); },
         XERR_READ},
        {"the first entry at the end entry", [&](std::string& b) { put32(b, 32, At32(good, 36)); },
         XERR_READ},
        {"an end field of length 2", [&](std::string& b) { b[e3 - 2] = 2; }, XERR_READ},
        {"entry 2 begins with tag 2", [&](std::string& b) { b[e2] = 2; }, XERR_READ},
        {"the first entry begins with tag 2", [&](std::string& b) { b[40] = 2; }, XERR_BADDATA},
        {"the first entry's number field of length 2", [&](std::string& b) { b[40 + 10] = 2; },
         XERR_READ},
        {"a cut trail", [&](std::string& b) { b.resize(b.size() - 3); }, XERR_READ},
        {"a cut header", [&](std::string& b) { b.resize(30); }, XERR_READ},
    };
    for (const Case& c : cases) {
        // Each case starts from the good bytes, so one change at a time is judged.
        std::string b = good;
        c.change(b);
        ASSERT_TRUE(VexaTest::WriteFile(dir / "bad.vl~", b));
        AuditTrailFile trail;
        (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
        EXPECT_EQ(trail.CopyFrom(S(dir / "bad.vl~")), c.expected) << c.what;
        EXPECT_TRUE(trail.GetDigest().IsEmpty()) << c.what << ": no digest of a damaged trail";
        EXPECT_EQ(trail.Append(Info("Ed", "", {"x"})), XERR_READ)
            << c.what << ": nothing is appended to it";
    }
}

// An append killed at any of its steps leaves a working copy that opens
// with the old entries or with the new one, as both readers find; one
// whose header cannot be written leaves the old trail, so that the entry
// of the abandoned command never shows later.
TEST_F(TrailFile, AnAppendKilledOrFailedAtAnyStepLeavesTheOldOrTheNewTrail)
{
    const std::string path =
        Make("t.vl~", {Info("Bo Berg", "why", {"Lane 1 changed"}), Info("Cy", "", {"b"})});
    const std::string good = Bytes(path);
    const std::string work = dir / "work.vl~";
    // The trail object whose working file `work` is, holding the trail.
    AuditTrailFile owner;
    // Create gives the owner its file name and nothing more of use: the content is replaced by the
    // good trail before each round, which is also why the owner is closed first.
    ASSERT_EQ(owner.Create(S(work), AuditTrailInfo()), XERR_NONE);
    (void)owner.Close();
    // Looks at the trail through a copy of its own, so that neither the check nor its Open touches
    // the working file under test.
    const auto reader = [&](AuditTrailFile& r) {
        (void)r.Create(S(dir / "reader.vl~"), AuditTrailInfo());
        return r.CopyFrom(S(work));
    };
    std::string oldDigest, newDigest;
    int killed = 0;
    // The step grows by one until the append gets through, which ends the loop; 20 is only an
    // upper bound.
    for (int n = 1; n < 20; ++n) {
        ASSERT_TRUE(VexaTest::WriteFile(work, good));
        // The kill point is set to 0 while the trail is opened and to n only afterwards, so that n
        // counts steps of the append and not those of Open.
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            Win::KillPoint::Arm(0);
            if (owner.Open() != XERR_NONE) _exit(3);
            Win::KillPoint::Arm(n);
            (void)owner.Append(Info("Di", "late", {"Region 4 deleted"}));
        });
        ASSERT_GE(r, 0) << "step " << n;
        AuditTrailFile trail;
        ASSERT_EQ(reader(trail), XERR_NONE) << "step " << n;
        const int32_t count = trail.GetEntryCount();
        EXPECT_TRUE(count == 3 || count == 4) << "step " << n << ": " << count << " entries";
        std::string error;
        const std::vector<std::string> python = PythonDigests({work}, &error);
        ASSERT_EQ(python.size(), 1u) << error;
        EXPECT_EQ(python[0], trail.GetDigest().StdString()) << "step " << n;
        // Three entries mean the old trail, four the new one. The first digest seen for each is
        // kept and later rounds must match it, so no step may leave a third state that happens to
        // have a valid count.
        std::string& seen = count == 3 ? oldDigest : newDigest;
        if (seen.empty()) seen = trail.GetDigest().StdString();
        EXPECT_EQ(trail.GetDigest().StdString(), seen) << "step " << n;
        if (r == 0) {
            EXPECT_EQ(count, 4) << "the append finished";
            break;
        }
        ++killed;
    }
    EXPECT_GE(killed, 2) << "the entry and the header are written apart";
    EXPECT_FALSE(oldDigest.empty());
    EXPECT_NE(newDigest, oldDigest);

    // A header that cannot be written: the append fails and the old trail
    // stands on the disk.
    ASSERT_TRUE(VexaTest::WriteFile(work, good));
    ASSERT_EQ(owner.Open(), XERR_NONE);
    // The second step is the writing of the header, after the entry itself. The failure is taken
    // back right after the append, so that closing and the reads below run normally.
    Win::KillPoint::ArmFailure(2);
    EXPECT_EQ(owner.Append(Info("Di", "late", {"Region 4 deleted"})), XERR_WRITE);
    Win::KillPoint::ArmFailure(0);
    (void)owner.Close();
    // Only the length of the old trail is compared, since bytes of the abandoned entry may still
    // lie behind it. They are not part of the trail: the end entry and the header are the old
    // ones, and the count below is 3.
    EXPECT_EQ(Bytes(work).substr(0, good.size()), good) << "the old end entry is back";
    AuditTrailFile trail;
    ASSERT_EQ(reader(trail), XERR_NONE);
    EXPECT_EQ(trail.GetEntryCount(), 3);
}

TEST_F(TrailFile, EntriesReadAndWriteAtTheFilePosition)
{
    const std::string path = dir / "e.bin";
    // Builds one field by hand: tag and length low byte first, then the data. With it the test can
    // write lengths and orders that the trail's own writer would not produce.
    const auto field = [](uint16_t tag, const std::string& data) {
        std::string f(4, '\0');
        f[0] = char(tag);
        f[1] = char(tag >> 8);
        f[2] = char(data.size());
        f[3] = char(data.size() >> 8);
        return f + data;
    };
    const std::string next = std::string("\x00\x00\x00\x00", 4);
    // Only a wrong first tag gives XERR_BADDATA; wrong lengths and missing bytes give XERR_READ.
    // The text said to be 9 bytes long has just 7 behind its head, "Ann" and the "tail" added
    // below.
    struct Case
    {
        const char* what;
        std::string bytes;
        XERROR expected;
    } cases[] = {
        {"a number of length 2",
         field(1, next) + field(1, std::string("\x01\x00", 2)) + field(0, ""), XERR_READ},
        {"tag 2 first", field(2, "Ann") + field(0, ""), XERR_BADDATA},
        {"a first field of length 2", field(1, "ab") + field(0, ""), XERR_READ},
        {"a date of length 3", field(1, next) + field(3, "abc") + field(0, ""), XERR_READ},
        {"flags of length 4", field(1, next) + field(9, next) + field(0, ""), XERR_READ},
        {"no end field", field(1, next) + field(2, "Ann"), XERR_READ},
        {"a text past the end",
         field(1, next) + std::string("\x02\x00\x09\x00"
                                      "Ann",
                                      7),
         XERR_READ},
        {"an unknown field", field(1, next) + field(12, "xyz") + field(2, "Ann") + field(0, ""),
         XERR_NONE},
    };
    for (const Case& c : cases) {
        // The tail shows that reading stops at the closing field. Where that field is missing,
        // "tail" stands in the place of a head and its last two letters would be a length of
        // 0x6c69, or 27753, far past the end of the file.
        ASSERT_TRUE(VexaTest::WriteFile(path, c.bytes + "tail"));
        const int h = openFile(S(path), XFILE_READ);
        ASSERT_GE(h, 0);
        AuditTrailEntry e;
        EXPECT_EQ(e.Read(h), c.expected) << c.what;
        if (c.expected == XERR_NONE) {
            EXPECT_EQ(e.GetUserName(), "Ann") << c.what;
            EXPECT_EQ(e.GetUserId(), "top") << "no user id field: the current operator's";
            EXPECT_EQ(e.GetTimeStamp().GetDate(), 0);
            EXPECT_EQ(e.GetTimeStamp().GetTimeZone(),
                      TimeZone(TimeZone::CIVILIAN_CODE(64)).GetTimeZone());
            EXPECT_EQ(e.GetEntryFlags(), 0);
            // The entry has a single field of tag 1, which is taken as the link. Without a second
            // one the number stays at -1.
            EXPECT_EQ(e.GetEntryNumber(), -1);
            EXPECT_EQ(tellFile(h), int32_t(c.bytes.size())) << "right after the end field";
        }
        (void)closeFile(h);
    }

    // Write takes the position after the entry as its next-entry offset.
    const int h = createFile(S(path), XFILE_READ | XFILE_WRITE, SV::String(), SV::String());
    ASSERT_GE(h, 0);
    // Three bytes in front make the entry start at 3, so a link counted from the start of the
    // entry instead of the file would not equal the file position.
    ASSERT_TRUE(WriteOK(h, "pad", 3));
    // Flags 6 sets bits 1 and 2 and leaves bit 0 clear, so the check below shows that flag bits
    // without a meaning for the digest are stored and read back too.
    AuditTrailEntry e(Info("Ann", "r", {"a", "b"}), 6);
    e.SetEntryNumber(9);
    ASSERT_EQ(e.Write(h), XERR_NONE);
    EXPECT_EQ(e.GetNextEntry(), tellFile(h));
    ASSERT_TRUE(SeekOK(h, 3));
    AuditTrailEntry back;
    ASSERT_EQ(back.Read(h), XERR_NONE);
    EXPECT_EQ(back, e);
    EXPECT_EQ(back.GetEntryFlags(), 6);
    EXPECT_EQ(back.GetReason(), "r");
    EXPECT_EQ(back.GetChanges(), "a\nb");
    EXPECT_EQ(back.GetTimeStamp(), e.GetTimeStamp());
    (void)closeFile(h);
}

TEST_F(TrailFile, GoToEntrySeeksByNumber)
{
    // Entries 2 to 12 have their number in the text of their change, so a seek that gets the
    // number right but reads another entry's fields is noticed.
    std::vector<AuditTrailInfo> more;
    for (int i = 2; i <= 12; ++i)
        more.push_back(Info("U" + std::to_string(i), "", {"change " + std::to_string(i)}));
    const std::string path = Make("g.vl~", more);
    AuditTrailFile trail;
    (void)trail.Create(S(dir / "w.vl~"), AuditTrailInfo());
    ASSERT_EQ(trail.CopyFrom(S(path)), XERR_NONE);
    EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), 1);
    EXPECT_EQ(trail.GoToEntry(1), XERR_NOTPROCESSED) << "already the current entry";
    // The order goes forward, to the last entry, far back and forward again, so the seek cannot
    // rely on the wanted entry lying ahead of the current one.
    for (long n : {7L, 12L, 2L, 5L}) {
        ASSERT_EQ(trail.GoToEntry(n), XERR_NONE) << n;
        EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), n);
        EXPECT_EQ(trail.GetCurrentEntry().GetChanges().StdString(), "change " + std::to_string(n));
        EXPECT_EQ(tellFile(trail.GetHandle()), trail.GetCurrentEntry().GetNextEntry())
            << "positioned at the next entry";
        // After entry 12 there is no entry 13 to ask for, so the header's end entry is the
        // expected position.
        EXPECT_EQ(tellFile(trail.GetHandle()),
                  n < 12 ? trail.GetEntryOffset(n + 1) : int32_t(trail.GetHeader().endEntry));
    }
    // The current entry stays, yet the file is placed at offset 40, the start of entry 1, so a
    // following read begins with the first entry.
    ASSERT_EQ(trail.GoToEntry(0), XERR_NONE);
    EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), 5) << "below 1 moves nothing";
    EXPECT_EQ(tellFile(trail.GetHandle()), 40);
    ASSERT_EQ(trail.GoToEntry(13), XERR_NONE) << "one past the last is the end entry";
    EXPECT_EQ(trail.GetCurrentEntry(), trail.GetEndEntry());
    EXPECT_EQ(trail.GoToEntry(14), XERR_READ);
    EXPECT_EQ(trail.GetLastError(), XERR_READ);
}

TEST_F(TrailFile, WorkingCopiesAreTheOwnersAndHeldWithoutSharing)
{
    const std::string path = Make("beside.vlf", {Info("Bo", "r", {"a"})});
    // The source is made read-only to show that its mode is not passed on: the copy must still
    // take the append further down.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    AuditTrailFile trail;
    const std::string work = dir / "trail1.vl~";
    ASSERT_EQ(trail.Create(S(work), AuditTrailInfo()), XERR_NONE);
    EXPECT_EQ(openFile(S(work), XFILE_READ), -1) << "no second opener while it is open";
    ASSERT_EQ(trail.CopyFrom(S(path)), XERR_NONE) << "a read-only trail is copied";
    struct stat st;
    ASSERT_EQ(stat(work.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the working copy is its owner's read-write file";
    EXPECT_EQ(trail.GetEndEntry().GetEntryNumber(), 2);
    ASSERT_EQ(trail.Append(Info("Cy", "s", {"b"})), XERR_NONE);

    const std::string saved = dir / "saved.vlf";
    ASSERT_EQ(trail.CopyTo(S(saved)), XERR_NONE);
    EXPECT_TRUE(trail.IsOpen()) << "open again after the copy";
    EXPECT_EQ(trail.GetDigest().StdString(), OurDigest(saved));
    EXPECT_EQ(Bytes(saved), Bytes(work));

    // A missing source costs nothing: the trail stays open with its three entries, the first, Bo's
    // and Cy's.
    EXPECT_EQ(trail.CopyFrom(S(dir / "missing.vlf")), XERR_NOTFOUND);
    EXPECT_TRUE(trail.IsOpen()) << "the working copy stays";
    EXPECT_EQ(trail.GetEndEntry().GetEntryNumber(), 3);
    EXPECT_EQ(trail.CopyTo(S(dir / "no/such/folder.vlf")), XERR_NOTFOUND);

    ASSERT_EQ(trail.Delete(), XERR_NONE);
    EXPECT_FALSE(VexaTest::Exists(work));
    // Once the file is gone the results differ by call: a second Delete finds nothing, while Open
    // and a Create in a missing folder both report XERR_OPEN.
    EXPECT_EQ(trail.Delete(), XERR_NOTFOUND);
    EXPECT_EQ(trail.Open(), XERR_OPEN);
    EXPECT_EQ(trail.Create(S(dir / "no/such/t.vl~"), AuditTrailInfo()), XERR_OPEN);
    EXPECT_EQ(trail.GetLastError(), XERR_OPEN);
}

TEST_F(TrailFile, AnEntryDatedBeforeTheOneBeforeItIsMarkedOutOfTimeOrder)
{
    // The moment counts in UTC: a later local time in a zone further east
    // can be earlier. Marked entries say so in their text.
    struct Case
    {
        const char* what;
        int32_t date, time;
        // The entry before is at 13:45:07.12 CET, which is 12:45:07.12 UTC. 14:00 EET is 12:00 UTC
        // and so earlier, though its clock time is later; 13:00 UTC is later, though its clock
        // time is earlier. An equal moment is not marked.
        TimeZone zone;
        bool marked;
    } cases[] = {
        {"later", 20240315, 13460000, TimeZone(TimeZone::CODE_CET), false},
        {"the same moment", 20240315, 13450712, TimeZone(TimeZone::CODE_CET), false},
        {"a hundredth earlier", 20240315, 13450711, TimeZone(TimeZone::CODE_CET), true},
        {"the day before", 20240314, 23000000, TimeZone(TimeZone::CODE_CET), true},
        {"later local time, earlier in UTC", 20240315, 14000000, TimeZone(TimeZone::CODE_EET),
         true},
        {"earlier local time, later in UTC", 20240315, 13000000, TimeZone(TimeZone::CODE_UTC),
         false},
        {"a year later", 20250101, 0, TimeZone(TimeZone::CODE_CET), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuditTrailInfo later = Info("Bea Kim", "", {"Second"});
        // Info gives the default moment, which the case's own then replaces. Entries 1 and 2 keep
        // the default, so entry 2 is never marked and only entry 3 depends on the case.
        later.SetTimeStamp(TimeStamp(SV::Date(c.date), SV::Time(c.time), c.zone));
        const std::string path = Make("order.vl~", {Info("Bea Kim", "", {"First"}), later});
        AuditTrailFile trail;
        ASSERT_EQ(trail.OpenFile(S(path)), XERR_NONE);
        EXPECT_EQ(trail.GetEntryMarks(2), 0);
        EXPECT_EQ(trail.GetEntryMarks(3) == AuditTrailEntry::MARK_OUT_OF_ORDER, c.marked);
        ASSERT_EQ(trail.GoToEntry(3), XERR_NONE);
        // The text is searched with its line break, so the mark has to stand at the end of a line.
        EXPECT_EQ(trail.GetCurrentEntry().GetEntryText().find(" (out of time order)\r\n") !=
                      std::string::npos,
                  c.marked)
            << trail.GetCurrentEntry().GetEntryText();
        (void)trail.Delete();
    }
}

TEST_F(TrailFile, TheEntriesDigestCoversEveryByteOfTheEntriesAsThePythonReaderTakesThem)
{
    // Unlike the trail digest it covers the entries outside that digest and
    // every field; the seal signs it for all entries and goes with the next
    // append.
    const std::string path =
        Make("entries.vl~", {Info("Bea Kim", "why", {"Second"})}, AuditTrailEntry::FLAG_NO_DIGEST);
    AuditTrailFile trail;
    ASSERT_EQ(trail.OpenFile(S(path)), XERR_NONE);
    // The argument is how many entries are covered, counted from the first. Neither 0 nor 3, one
    // more than the trail has, gives a digest.
    for (int count : {1, 2})
        EXPECT_EQ(trail.ComputeEntriesDigest(count).StdString(),
                  PythonEntriesDigest(trail.GetFileName().StdString(), count));
    EXPECT_TRUE(trail.ComputeEntriesDigest(0).IsEmpty());
    EXPECT_TRUE(trail.ComputeEntriesDigest(3).IsEmpty());
    const std::string two = trail.ComputeEntriesDigest(2).StdString();
    // The flags of entry 2 changed: the trail digest stays, the entries
    // digest does not.
    const SV::String digest = trail.GetDigest();
    std::string bytes = Bytes(trail.GetFileName().StdString());
    // The flags field as stored: tag 9, length 2, value 1. Entry 1 has the value 0 there, so the
    // first match is the field of entry 2, and its value starts 4 bytes in.
    const size_t flags = bytes.find(std::string("\x09\x00\x02\x00\x01\x00", 6));
    ASSERT_NE(flags, std::string::npos);
    bytes[flags + 4] = 0;
    VexaTest::WriteFile(dir / "edited.vl~", bytes);
    AuditTrailFile edited;
    ASSERT_EQ(edited.OpenFile(S(dir / "edited.vl~")), XERR_NONE);
    EXPECT_NE(edited.GetDigest(), digest) << "entry 2 is now in the trail digest";
    EXPECT_NE(edited.ComputeEntriesDigest(2).StdString(), two);
    // Entry 1 was not touched, so the digest over it alone must be equal in both files; the change
    // is confined to counts that reach entry 2.
    EXPECT_EQ(edited.ComputeEntriesDigest(1), trail.ComputeEntriesDigest(1));
    (void)edited.Delete();

    // Sealed, the end entry carries sealer and seal, which outside
    // readers skip; an append takes the seal away.
    const std::unique_ptr<MessageSigner> signer =
        VexaCrypto::CreateSigner(filestest::TestKeys(0).privateHex.GetStr());
    const std::unique_ptr<MessageVerifier> verifier =
        VexaCrypto::CreateVerifier(filestest::TestKeys(0).publicHex.GetStr());
    // Made from the second key pair, so the seal has to fail for a key other than the signer's and
    // not merely be present.
    const std::unique_ptr<MessageVerifier> other =
        VexaCrypto::CreateVerifier(filestest::TestKeys(1).publicHex.GetStr());
    ASSERT_EQ(trail.Seal(S("bea"), *signer), XERR_NONE);
    EXPECT_TRUE(trail.SealVerifies(*verifier));
    EXPECT_FALSE(trail.SealVerifies(*other));
    // The seal is stored in the end entry, which the trail digest leaves out, so the Python reader
    // must still arrive at the digest from before sealing.
    EXPECT_EQ(PythonDigests({trail.GetFileName().StdString()}, nullptr)[0], digest.StdString());
    const std::vector<std::string> signers = PythonSigners(trail.GetFileName().StdString());
    ASSERT_EQ(signers.size(), 3u);
    EXPECT_EQ(signers[1], "2 1 -");
    EXPECT_EQ(signers[2].rfind("end bea ", 0), 0u) << signers[2];
    // Opened again so that sealer and seal come from the file and not from what Seal left in the
    // object.
    ASSERT_EQ(trail.Open(), XERR_NONE);
    EXPECT_EQ(trail.GetSealer().StdString(), "bea");
    EXPECT_TRUE(trail.SealVerifies(*verifier)) << "read back";
    ASSERT_EQ(trail.Append(Info("Bea Kim", "", {"Third"})), XERR_NONE);
    EXPECT_TRUE(trail.GetSealer().IsEmpty());
    EXPECT_FALSE(trail.SealVerifies(*verifier));
    (void)trail.Delete();
}

TEST_F(TrailFile, EveryRestampGivesAStampOfItsOwn)
{
    AuditTrailFile trail;
    ASSERT_EQ(trail.Create(S(dir / "stamps.vl~"), Info("Ann Lee", "", {"Start"})), XERR_NONE);
    std::vector<uint32_t> stamps{trail.GetLinkStamp()};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(trail.Restamp(), XERR_NONE);
        // Each stamp is compared with the one just before it, and the last one with the header's
        // bytes at offset 28.
        EXPECT_NE(trail.GetLinkStamp(), stamps.back());
        stamps.push_back(trail.GetLinkStamp());
    }
    EXPECT_EQ(At32(Bytes(dir / "stamps.vl~"), 28), stamps.back());
    (void)trail.Delete();
}

TEST_F(TrailFile, ANewFileObjectIsEmpty)
{
    AuditTrailFile trail;
    EXPECT_TRUE(trail.GetFileName().IsEmpty());
    EXPECT_TRUE(trail.GetDigest().IsEmpty());
    EXPECT_FALSE(trail.IsOpen());
    EXPECT_EQ(trail.GetLastError(), XERR_NONE);
    EXPECT_EQ(trail.GetVersion(), 12);
    EXPECT_EQ(trail.GetCurrentEntry().GetTag(), AuditTrailInfo::ntag);
    EXPECT_EQ(trail.GetCurrentEntry().GetEntryNumber(), -1);
    EXPECT_EQ(trail.GetCurrentEntry().GetNextEntry(), -1);
    EXPECT_TRUE(trail.ComputeDigest().IsEmpty());
    // Without a file there is no trail to add to, and the append is refused with XERR_READ, as it
    // is after a failed open.
    EXPECT_EQ(trail.Append(AuditTrailInfo()), XERR_READ);
    AuditTrailEntry e(Info("Ann", "r", {"a"}), 1);
    EXPECT_FALSE(e.IsInDigest());
    EXPECT_EQ(e.GetEntryNumber(), -1);
    EXPECT_FALSE(e.IsContinued());
    AuditTrailEntry copy = e;
    copy.SetContinued(true);
    // Being continued does not count when entries are compared: the copy differs from `e` in that
    // alone and is still equal.
    EXPECT_EQ(copy, e);
    EXPECT_EQ(copy.GetUserName(), "Ann");
}

} // namespace VEXA_UNITY_ID
} // namespace
