// File primitives, byte swapping, error texts and text check codes.
#include "base/persist/crc_code.h"
#include "base/persist/file_io.h"
#include "base/persist/tests/persist_test_util.h"
#include "platform/sv/date_time.h"
#include "platform/sv/sv_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <unistd.h>

namespace {
// Goes through a string_view that carries the length, so the helpers' std::string paths need no
// c_str() at the call sites.
SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}
} // namespace

TEST(FileIo, AccessFileCodes)
{
    TempDir dir;
    std::string path = dir / "f";
    EXPECT_EQ(accessFile(S(path), 1), XERR_NOTFOUND);
    WriteBytes(path, "abc");
    EXPECT_EQ(accessFile(S(path), 3), XERR_NONE);
    // The handle stays open across the next probe, which asks only for read access and is still
    // turned away. The holder is this same process, so the sharing rule does not depend on who
    // holds the file.
    int held = openFile(S(path), 0x0303);
    ASSERT_GE(held, 0);
    EXPECT_EQ(accessFile(S(path), 1), XERR_INUSE) << "held without sharing";
    // Must come before the permission step, which is meant to test the file's mode and not the
    // sharing conflict.
    EXPECT_EQ(closeFile(held), XERR_NONE);
    // The superuser is not bound by the permission bits, so mode 0444 would not refuse write
    // access and the check would fail for root.
    if (geteuid() != 0) {
        chmod(path.c_str(), 0444);
        EXPECT_EQ(accessFile(S(path), 3), XERR_ACCESS);
    }
}

TEST(FileIo, OpenCreateTruncatesAndHandlesMove)
{
    TempDir dir;
    std::string path = dir / "f";
    WriteBytes(path, "abcdef");
    // The 0x0008 bit added to read and write access 3 empties an existing file: the six bytes
    // written above are gone and the size is 0. The 4 GiB test uses the same mode to create a
    // file.
    int h = openFile(S(path), 0x0008 | 3);
    ASSERT_GE(h, 0);
    EXPECT_EQ(sizeOfFile(h), 0u);
    EXPECT_TRUE(WriteOK(h, "hello", 5));
    EXPECT_TRUE(endOfFile(h));
    EXPECT_TRUE(SeekOK(h, 1));
    EXPECT_FALSE(SeekOK(h, -1)) << "the failed seek's -1 is no position";
    EXPECT_EQ(tellFile(h), 1) << "a refused seek leaves the position";
    EXPECT_FALSE(endOfFile(h));
    EXPECT_EQ(tellFile(h), 1) << "endOfFile goes back where it was";
    // Zero-filled and larger than the four bytes read below, so the std::string made from it finds
    // a terminator right after "ello".
    char buf[8] = {};
    EXPECT_EQ(hreadFile(h, buf, 4), 4u);
    EXPECT_EQ(std::string(buf), "ello");
    // The write left five bytes and the read from position 1 took the last four, so the position
    // is 5. A read there returns the error value, not a count of 0, which callers looping on the
    // count must allow for.
    EXPECT_EQ(hreadFile(h, buf, 1), XFILE_IOERROR) << "nothing more to read";
    (void)closeFile(h);
    EXPECT_EQ(openFile(S(dir / "missing"), 1), -1);
    EXPECT_NE(GetFileDateTime(S(path)).GetDate(), 0);
    EXPECT_EQ(GetFileDateTime(S(dir / "missing")).GetDate(), 0);
}

TEST(FileIo, NameOperations)
{
    TempDir dir;
    std::string a = dir / "a", b = dir / "b";
    WriteBytes(a, "1");
    EXPECT_EQ(renameFile(S(a), S(b)), XERR_NONE);
    WriteBytes(a, "2");
    EXPECT_EQ(renameFile(S(a), S(b)), XERR_FAILED) << "a move never replaces";
    // Unlike the rename, a copy replaces its target: b changes from "1" to "2". The refused rename
    // must have left a in place, or there would be nothing to copy.
    EXPECT_EQ(copyFile(S(a), S(b)), XERR_NONE);
    EXPECT_EQ(ReadBytes(b), "2");
    EXPECT_EQ(killFile(S(dir / "none")), XERR_NOTFOUND);
    SV::String temp = tempFileName(S(dir / "x.vdx"));
    // The call creates the file and does not just invent a name, so the caller has to delete it,
    // as killFile does below.
    EXPECT_TRUE(Exists(temp.GetStr()));
    EXPECT_EQ(std::string(temp.GetStr()).rfind(dir.Path() + "/.~vx", 0), 0u)
        << "a temporary file beside the target, of the program's own scheme";
    struct stat st;
    ASSERT_EQ(stat(temp.GetStr(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "nobody else may read it";
    EXPECT_EQ(killFile(temp), XERR_NONE);
    EXPECT_EQ(createDirectory(S(dir / "sub")), XERR_NONE);
    EXPECT_EQ(createDirectory(S(dir / "sub")), XERR_FAILED);
    // Removed here so that clearDirectory meets plain files only: a and b are both still present
    // and must both go.
    std::filesystem::remove(dir / "sub");
    EXPECT_EQ(clearDirectory(S(dir.Path() + "/")), XERR_NONE);
    EXPECT_TRUE(dir.Files().empty());
}

// A copy of a read-only file made writable gives its owner alone the
// rights; the codes are those of the other name operations.
TEST(FileIo, SetFileAttributes)
{
    TempDir dir;
    const std::string path = dir / "trail.vl~";
    WriteBytes(path, "1");
    chmod(path.c_str(), 0444);
    struct stat st;
    EXPECT_EQ(setFileAttributes(S(path), XFILE_ATTR_ARCHIVE), XERR_NONE);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 07777 also covers the set-id and sticky bits, so the comparison proves that none of
    // them is set. From 0444, group and others lose their read right as well.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(setFileAttributes(S(path), XFILE_ATTR_READONLY), XERR_NONE);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
    EXPECT_EQ(setFileAttributes(S(dir / "none"), XFILE_ATTR_ARCHIVE), XERR_NOTFOUND);
    EXPECT_EQ(setFileAttributes(S(dir.Path()), XFILE_ATTR_ARCHIVE), XERR_ACCESS);
}

TEST(FileIo, GetFileLine)
{
    struct Case
    {
        std::string bytes;
        // The size counts the terminator: with 3, "abcdef" gives "ab" and leaves the position at
        // 2; with 1 there is room for the terminator only, so nothing is consumed.
        int size;
        const char* line;
        // The code tells how the line ended: 2 for CR LF, 1 for LF, 0 for CR alone, and 0xFFFF for
        // no line end, be it the end of the file or a full buffer. After a lone CR the next
        // character is not consumed, so "ab\rcd" stops at 3.
        unsigned short code;
        int32_t position;
    };
    const Case cases[] = {
        {"ab\r\ncd", 10, "ab", 2, 4},   {"ab\rcd", 10, "ab", 0, 3},  {"ab\n", 10, "ab", 1, 3},
        {"abcdef", 3, "ab", 0xFFFF, 2}, {"cd", 10, "cd", 0xFFFF, 2}, {"ab", 1, "", 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TempDir dir;
        WriteBytes(dir / "f", c.bytes);
        int h = openFile(S(dir / "f"), 1);
        // Filled with x so that a line stored without its terminator shows up in the string
        // comparison.
        char buf[16] = "xxxxxxxxxxxxxxx";
        EXPECT_EQ(GetFileLine(h, buf, c.size), c.code);
        EXPECT_STREQ(buf, c.line);
        EXPECT_EQ(tellFile(h), c.position);
        (void)closeFile(h);
    }
}

TEST(FileIo, WholeLinesOfAnyLength)
{
    // The whole-line reader gives every line whole, with GetFileLine's end
    // codes, also where a line end falls on the border of its read pieces,
    // and stops a line without end at the given length.
    const std::string piece(4095, 'x');
    struct Case
    {
        std::string bytes;
        // Counts the text without its line end: with 5, "abcde\n" still fits and its LF is
        // consumed (position 6), while "abcdefg\n" stops after five characters with its own code.
        size_t limit;
        std::string line;
        unsigned short code;
        int64_t position;
    };
    // With 255 characters before CR LF, the CR is the last byte of the first 256-byte piece and
    // the LF the first of the next, so the reader must look into the next piece to choose code 2
    // over 0. A CR that ends the file also gives 2, not 0.
    const Case cases[] = {
        {"ab\r\ncd", XFILE_MAX_LINE, "ab", 2, 4},
        {"ab\rcd", XFILE_MAX_LINE, "ab", 0, 3},
        {"ab\n", XFILE_MAX_LINE, "ab", 1, 3},
        {"ab\r", XFILE_MAX_LINE, "ab", 2, 3},
        {"cd", XFILE_MAX_LINE, "cd", 0xFFFF, 2},
        {"", XFILE_MAX_LINE, "", 0xFFFF, 0},
        {"\n", XFILE_MAX_LINE, "", 1, 1},
        {piece + "\r\ny", XFILE_MAX_LINE, piece, 2, 4097},
        {piece + "x\r\ny", XFILE_MAX_LINE, piece + "x", 2, 4098},
        {piece + "x\ry", XFILE_MAX_LINE, piece + "x", 0, 4097},
        {piece + "xy\n", XFILE_MAX_LINE, piece + "xy", 1, 4098},
        // The first pieces are short (256 bytes, then 512): ends on their
        // borders too.
        {std::string(255, 'x') + "\r\ny", XFILE_MAX_LINE, std::string(255, 'x'), 2, 257},
        {std::string(256, 'x') + "\ny", XFILE_MAX_LINE, std::string(256, 'x'), 1, 257},
        {std::string(767, 'x') + "\r\ny", XFILE_MAX_LINE, std::string(767, 'x'), 2, 769},
        {std::string(767, 'x') + "\r", XFILE_MAX_LINE, std::string(767, 'x'), 2, 768},
        {"abcdefg\n", 5, "abcde", XFILE_LINE_TOO_LONG, 5},
        {"abcde\n", 5, "abcde", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size() > 20 ? std::to_string(c.bytes.size()) + " bytes" : c.bytes);
        TempDir dir;
        WriteBytes(dir / "f", c.bytes);
        const int h = openFile(S(dir / "f"), 1);
        // Old content that must be replaced and not appended to, even when the file is empty.
        std::string line = "left over";
        EXPECT_EQ(GetFileLine(h, line, c.limit), c.code);
        EXPECT_EQ(line, c.line);
        // A move by 0 from the current position (origin 1) changes nothing and returns the
        // position.
        EXPECT_EQ(seekFile64(h, 0, 1), c.position);
        (void)closeFile(h);
    }

    // A line of 10,000 values between two short ones reads back whole.
    std::string values;
    // Joined by tabs, the values make one line of over 80,000 characters, far beyond the piece
    // borders tried above.
    for (int i = 0; i < 10000; ++i)
        values += (i ? "\t" : "") + std::to_string(i * 7.25);
    TempDir dir;
    WriteBytes(dir / "long", "first\r\n" + values + "\r\nlast");
    const int h = openFile(S(dir / "long"), 1);
    std::vector<std::string> lines;
    std::string line;
    unsigned short code = 0;
    while ((code = GetFileLine(h, line)) != 0xFFFF)
        lines.push_back(line);
    // "last" has no line end, so it arrives together with 0xFFFF, which ends the loop before it is
    // stored. A loop that drops the text on 0xFFFF would lose such a line.
    lines.push_back(line);
    (void)closeFile(h);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], values) << "the long line whole";
    EXPECT_EQ(lines[2], "last");
}

TEST(FileIo, BufferedLinesAsTheWholeLineReader)
{
    // Seeded files of short and long lines with every kind of line end,
    // read line by line through GetFileLine and through the buffered reader
    // with buffers from one byte up and with line limits: the same lines,
    // results and positions, line ends across the buffers' borders too.
    std::mt19937 rng(106);
    // The C++ standard fixes the output of mt19937 for a given seed, so a failing round can be
    // repeated. Adding or reordering rng() calls changes the files of later rounds.
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const int lines = int(rng() % 30);
        for (int n = 0; n < lines; ++n) {
            const size_t length = rng() % 4 == 0 ? rng() % 600 : rng() % 12;
            for (size_t i = 0; i < length; ++i)
                bytes += char('a' + rng() % 26);
            // The empty end joins a line to the next or leaves the last one open; "\r\r\n" must
            // read as a line ended by CR and then an empty one ended by CR LF.
            static const char* const ends[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r", ""};
            bytes += ends[rng() % 6];
        }
        TempDir dir;
        WriteBytes(dir / "f", bytes);
        // Every third round takes a limit from 5 to 204, below the longest lines of 599, so that
        // cut lines are compared as well.
        const size_t limit = round % 3 == 0 ? size_t(5 + rng() % 200) : XFILE_MAX_LINE;
        const int plain = openFile(S(dir / "f"), 1);
        struct Line
        {
            std::string text;
            unsigned short code;
            int64_t position;
        };
        std::vector<Line> expected;
        // The guard ends the loop should the reader never report 0xFFFF. The final result is
        // stored before the break, so expected holds at least one entry.
        for (int guard = 0; guard < 100000; ++guard) {
            Line l;
            l.code = GetFileLine(plain, l.text, limit);
            l.position = seekFile64(plain, 0, 1);
            expected.push_back(l);
            if (l.code == 0xFFFF) break;
        }
        (void)closeFile(plain);
        for (const size_t buffer :
             {size_t(1), size_t(2), size_t(3), size_t(7), size_t(256), size_t(1) << 16}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", buffer " << buffer);
            const int h = openFile(S(dir / "f"), 1);
            FileLineReader reader(h, buffer);
            for (const Line& l : expected) {
                std::string text = "left over";
                // An assertion, because after one differing result the two readers are out of step
                // and further comparisons would mean nothing.
                ASSERT_EQ(reader.Next(text, limit), l.code);
                EXPECT_EQ(text, l.text);
                EXPECT_EQ(reader.Position(), l.position);
            }
            // Given back, the handle stands where the plain reader left it.
            std::string text;
            // With a second result the first line did not end the file, so a large buffer may have
            // read past it. Release must then move the handle back to the end of that line; a
            // separate handle keeps this apart from the reader above.
            if (expected.size() > 1) {
                const int again = openFile(S(dir / "f"), 1);
                FileLineReader part(again, buffer);
                (void)part.Next(text, limit);
                EXPECT_TRUE(part.Release());
                EXPECT_EQ(seekFile64(again, 0, 1), expected[0].position);
                (void)closeFile(again);
            }
            (void)closeFile(h);
        }
    }
    std::string line = "left over";
    FileLineReader none(-1);
    EXPECT_EQ(none.Next(line), 0xFFFF);
    EXPECT_EQ(line, "");
    EXPECT_EQ(none.Position(), -1);
    EXPECT_FALSE(none.Release());
}

TEST(FileIo, OpenModeAndSwap)
{
    EXPECT_EQ(openMode("r+"), 3);
    EXPECT_EQ(openMode("rb"), 1);
    // 15 is the 7 of "a" plus 8, the bit that empties the file in the open test.
    EXPECT_EQ(openMode("wb"), 15);
    EXPECT_EQ(openMode("a"), 7);
    EXPECT_EQ(openMode("x"), 0xFFFF);
    uint32_t v = 0x44332211;
    SwapBytes(v);
    EXPECT_EQ(v, 0x11223344u);
    unsigned short w[2] = {0x0102, 0x0304};
    // The second argument counts elements, not bytes: both shorts are swapped, each within itself.
    SwapBytes(w, 2);
    EXPECT_EQ(w[1], 0x0403);
    double d = 1.0, e;
    SwapBytes(d);
    unsigned char bytes[8];
    std::memcpy(bytes, &d, 8);
    // 1.0 is 0x3FF0000000000000 in IEEE format, so on a little-endian machine the swapped value
    // starts with 3F F0 in memory.
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0xF0);
    SwapBytes(d);
    e = 1.0;
    EXPECT_EQ(d, e);
}

TEST(ErrorTexts, Messages)
{
    EXPECT_EQ(GetXErrorMessage(XERR_NOTFOUND, nullptr), "Cannot find (NULL)");
    EXPECT_EQ(GetXErrorMessage(XERROR(1), "x"), "x: Unknown error number 1");
    EXPECT_EQ(GetXErrorMessage(XERR_NONE, "x"), "");
    EXPECT_EQ(GetXErrorMessage(XERR_INUSE, "f"),
              "Access denied for file f\nThe file is currently used by this or another "
              "application.");
    EXPECT_EQ(GetXErrorMessage(XERR_INTEGRITY, "f"),
              "Error opening file\nf\n\nData integrity is violated. Evaluation is corrupted.");
    EXPECT_EQ(GetXErrorMessage(XERR_MEMORY, "f"), "f:\nOut of memory");
    EXPECT_EQ(GetXErrorMessage(XERR_DISKFULL, "f"), "Out of disk space");
    SV::String plain = GetXWarningMessage(XWARN_DATAIGNORED, "e", nullptr);
    EXPECT_EQ(plain, "Some data in evaluation e\nare ignored during the loading process and get "
                     "lost when this file is saved again.");
    EXPECT_EQ(GetXWarningMessage(XWARN_DATAIGNORED, "e", "1219"),
              plain + "\nLacking data IDs:1219");
    // An unknown warning number gives no text, whereas an unknown error number gets a fallback
    // message.
    EXPECT_EQ(GetXWarningMessage(XWARNING(10), "e", nullptr), "");
}

TEST(CrcCode, StampReadAndProof)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    // Both sums here can be reproduced by xoring in a byte as a signed number and rotating left by
    // one bit: 0x61 gives 0xC2, then 0xA0 gives 0x140, then 0x123 gives 0x246. 0xFF counts as -1
    // and so gives all ones.
    EXPECT_EQ(CalcCrcCode(abc, 3), 0x246u);
    const unsigned char ff[] = {0xFF};
    EXPECT_EQ(CalcCrcCode(ff, 1), 0xFFFFFFFFu);

    std::string text = "[Header]\nName=x\nCRC = XXXXXXXX\nValue=1\n";
    EXPECT_EQ(StampCrcCode(text.data(), uint32_t(text.size())), 1);
    uint32_t code = ReadCrcCode(text.data(), uint32_t(text.size()));
    std::string zeroed = text;
    // The code cannot cover its own digits, so it is computed with the field as eight zeros; the
    // offset 6 skips "CRC = ".
    zeroed.replace(zeroed.find("CRC = ") + 6, 8, "00000000");
    EXPECT_EQ(code, CalcCrcCode(reinterpret_cast<const unsigned char*>(zeroed.data()),
                                uint32_t(zeroed.size())));
    char hex[9];
    snprintf(hex, sizeof hex, "%08X", code);
    EXPECT_NE(text.find(std::string("CRC = ") + hex), std::string::npos);
    std::string copy = text;
    // Runs on a copy because the proof overwrites the field in the buffer; text keeps its stamp
    // for the damaged copy below.
    EXPECT_EQ(ProofCrcCode(copy.data(), uint32_t(copy.size())), 1);
    EXPECT_EQ(copy, zeroed) << "the buffer keeps the zeros";
    copy = text;
    // Index 10 is the "a" of "Name", so a single flipped bit outside the field must make the proof
    // fail.
    copy[10] ^= 1;
    EXPECT_EQ(ProofCrcCode(copy.data(), uint32_t(copy.size())), 0);

    // Not at a line start, or without "=": not stamped; the proof still finds it.
    std::string indented = "Name=x\n CRC = 00000000\nValue=1\n";
    EXPECT_EQ(StampCrcCode(indented.data(), uint32_t(indented.size())), 0);
    EXPECT_EQ(ReadCrcCode(indented.data(), uint32_t(indented.size())), 0u);
    std::string noEquals = "Name=x\nCRC 00000000\nValue=1\n";
    EXPECT_EQ(StampCrcCode(noEquals.data(), uint32_t(noEquals.size())), 0);
    std::string cut = "Name=x\nCRC = 0000";
    EXPECT_EQ(ProofCrcCode(cut.data(), uint32_t(cut.size())), 0) << "a field cut by the end";
}

TEST(FileIo, SeeksAndSizesPast4GiB)
{
    // Positions and sizes beyond 32 bits are kept whole by the 64-bit calls
    // (a sparse file, so no disk space is used).
    TempDir dir;
    std::string path = dir / "big";
    int h = openFile(S(path), 0x0008 | 3);
    ASSERT_GE(h, 0);
    // 4294968296; cut to 32 bits it would be 1000, so a narrowed position or size shows at once.
    const int64_t far = (int64_t(1) << 32) + 1000;
    ASSERT_TRUE(SeekOK64(h, far)) << "seek past 4 GiB";
    EXPECT_EQ(seekFile64(h, 0, 1), far) << "position reported in full";
    ASSERT_TRUE(WriteOK(h, "xy", 2));
    EXPECT_EQ(sizeOfFile64(h), uint64_t(far) + 2) << "size reported in full";
    ASSERT_TRUE(SeekOK64(h, far + 1));
    char c = 0;
    ASSERT_EQ(readFile(h, &c, 1), 1u);
    EXPECT_EQ(c, 'y') << "read from the far position";
    EXPECT_FALSE(SeekOK64(h, -5)) << "a negative position is refused";
    EXPECT_EQ(seekFile64(h, 0, 1), far + 2) << "a refused seek leaves the position";
    EXPECT_EQ(seekFile64(h, -2, 2), far) << "relative to the end";
    (void)closeFile(h);
    EXPECT_EQ(sizeOfFile64(-1), XFILE_IOERROR64);
}
