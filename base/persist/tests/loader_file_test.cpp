// Whole loader files: opening and its refusals, saving through a temporary
// file with a backup, rolling back failed saves, and keep-alive copies.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ByteBuilder LoaderPrefix()
{
    return ByteBuilder();
}

struct Value : XLoadData
{
    int32_t v = 0;
    bool fail = false; // the owner fails the save through SetError
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, &v);
        if (fail) l->GetLoader()->SetError(XERR_OPERATION, "value");
    }
};

int32_t ReadValue(const std::string& path)
{
    Value value;
    XLoader loader(path.c_str(), XLOAD_LOAD);
    EXPECT_EQ(loader.Read(&value), XERR_NONE) << path;
    return value.v;
}

XERROR SaveValue(const std::string& path, int32_t v, unsigned flags, bool fail = false)
{
    Value value;
    value.v = v;
    value.fail = fail;
    XLoader loader(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, flags);
    (void)loader.Write(&value);
    return XERROR(loader.Close());
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(LoaderFile, OpenRefusesWhatItCannotRead)
{
    // Errors of opening for reading: missing file, short header, wrong mark,
    // newer version.
    struct Case
    {
        const char* what;
        std::string bytes; // empty: no file
        XERROR expected;
    };
    const Case cases[] = {
        {"missing", "", XERR_OPEN},
        {"header cut", "II\x0b\0\x0c", XERR_READ},
        {"wrong mark", ByteBuilder().Raw("IM").U16(11).U32(12).U32(0).End().Bytes(),
         XERR_BADFORMAT},
        {"version 13", ByteBuilder().Header(13).End().Bytes(), XERR_NEWERVERSION},
        {"version 13 big-endian", ByteBuilder(true).Header(13).End().Bytes(), XERR_NEWERVERSION},
        // Regression: an "MM" mark over little-endian values read as version
        // 2816 and was reported as a newer file.
        {"MM mark over little-endian values",
         ByteBuilder().Raw("MM").U16(11).U32(12).U32(0).End().Bytes(), XERR_BADFORMAT},
        // A TIFF image (version 42, BigTIFF 43) is not an evaluation at all,
        // never a newer one.
        {"TIFF image", ByteBuilder().Header(42).End().Bytes(), XERR_BADFORMAT},
        {"big-endian TIFF image", ByteBuilder(true).Header(42).End().Bytes(), XERR_BADFORMAT},
        {"BigTIFF image", ByteBuilder().Header(43).End().Bytes(), XERR_BADFORMAT},
        {"version 12", ByteBuilder().Header(12).End().Bytes(), XERR_NONE},
        {"big-endian", ByteBuilder(true).Header(11).End().Bytes(), XERR_NONE},
        // Regression: a first-entry offset of 0xFFFFFFFF passed the seek (its
        // failure value -1 equals the offset) and reading began at 12.
        {"first entry 0xFFFFFFFF",
         ByteBuilder().Raw("II").U16(11).U32(0xFFFFFFFFu).U32(0).End().Bytes(), XERR_READ},
        {"first entry 0x80000000",
         ByteBuilder().Raw("II").U16(11).U32(0x80000000u).U32(0).End().Bytes(), XERR_READ},
        {"first entry past the end", ByteBuilder().Raw("II").U16(11).U32(1000).U32(0).End().Bytes(),
         XERR_READ},
        {"first entry inside the header",
         ByteBuilder().Raw("II").U16(11).U32(4).U32(0).End().Bytes(), XERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.bytes.empty()) WriteBytes(dir / "f", c.bytes);
        XLoader loader((dir / "f").c_str(), XLOAD_LOAD);
        EXPECT_EQ(loader.GetLastError(), c.expected);
        EXPECT_EQ(loader.IsOK(), c.expected == XERR_NONE ? 1 : 0);
    }
}

TEST(LoaderFile, VersionElevenHasNoSignature)
{
    TempDir dir;
    WriteBytes(dir / "f", ByteBuilder().Header(11, 12, 24).End().Bytes());
    XLoader loader((dir / "f").c_str(), XLOAD_LOAD);
    EXPECT_TRUE(loader.IsOK());
    EXPECT_FALSE(loader.HasSignature());
}

TEST(LoaderFile, BackupKeepsThePreviousFile)
{
    // Saving with flag 1 over an existing file leaves the new data under the
    // name and the previous file under the backup name; an older backup is
    // replaced; no temporary file stays behind.
    struct Case
    {
        const char* name;
        const char* backup;
    };
    const Case cases[] = {{"a.vdx", "a.vd~"}, {"a.x", "a.x~"}, {"a", "a.~"}, {"b.tmpl", "b.tm~"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir / c.name;
        ASSERT_EQ(SaveValue(path, 1, XLOADER_BACKUP), XERR_NONE);
        EXPECT_EQ(Sorted(dir.Files()), std::vector<std::string>{c.name}) << "no backup yet";
        ASSERT_EQ(SaveValue(path, 2, XLOADER_BACKUP), XERR_NONE);
        ASSERT_EQ(SaveValue(path, 3, XLOADER_BACKUP), XERR_NONE);
        EXPECT_EQ(ReadValue(path), 3);
        EXPECT_EQ(ReadValue(dir / c.backup), 2);
        EXPECT_EQ(Sorted(dir.Files()), Sorted({c.name, c.backup}));
    }
}

TEST(LoaderFile, TemporaryFileReplacesTargetWithoutBackup)
{
    TempDir dir;
    std::string path = dir / "t.set";
    ASSERT_EQ(SaveValue(path, 1, XLOADER_TEMPFILE), XERR_NONE);
    ASSERT_EQ(SaveValue(path, 2, XLOADER_TEMPFILE), XERR_NONE);
    EXPECT_EQ(ReadValue(path), 2);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"t.set"});
}

TEST(LoaderFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    // An error during the save rolls back: the target keeps its old data and
    // the temporary file is deleted.
    for (unsigned flags : {unsigned(XLOADER_BACKUP), unsigned(XLOADER_TEMPFILE)}) {
        SCOPED_TRACE(flags);
        TempDir dir;
        std::string path = dir / "e.vdx";
        ASSERT_EQ(SaveValue(path, 1, 0), XERR_NONE);
        std::string before = ReadBytes(path);
        EXPECT_EQ(SaveValue(path, 2, flags, true), XERR_OPERATION);
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"e.vdx"});
    }
}

TEST(LoaderFile, BackupThatCannotBeMadeFailsTheSave)
{
    // When the old file cannot become the backup (here a folder holds the
    // backup's name), Close reports 14, the loader is not OK, the old file
    // stays and the temporary file is removed.
    TempDir dir;
    std::string path = dir / "e.vdx";
    ASSERT_EQ(SaveValue(path, 1, 0), XERR_NONE);
    std::filesystem::create_directory(dir / "e.vd~");
    WriteBytes(dir / "e.vd~/keep", "x");
    Value value;
    value.v = 2;
    XLoader loader(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    (void)loader.Write(&value);
    EXPECT_EQ(loader.Close(), XERR_ACCESS);
    EXPECT_FALSE(loader.IsOK());
    EXPECT_EQ(ReadValue(path), 1);
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"e.vdx", "e.vd~"}));
}

TEST(LoaderFile, OpenFileIsLockedAgainstWriters)
{
    // While a file is read, a writer that denies sharing may not open it.
    TempDir dir;
    std::string path = dir / "l.vdx";
    ASSERT_EQ(SaveValue(path, 1, 0), XERR_NONE);
    XLoader reader(path.c_str(), XLOAD_LOAD);
    ASSERT_TRUE(reader.IsOK());
    XLoader writer(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(writer.GetLastError(), XERR_OPEN)
        << "a writer that denies sharing cannot open a file being read";
}

namespace {

// An object that writes tag 2 itself and keeps tag 1 of the nested list
// under tag 5 from the old file.
struct Keeper : XLoadData
{
    struct Part : XLoadData
    {
        int32_t mine = 0;
        void Registrate(XLoadList* l, short mode, void*) override
        {
            if (mode == XLOAD_SAVE) l->AddKeepAlive(1);
            l->Registrate(2, &mine);
        }
    } part;
    void Registrate(XLoadList* l, short, void*) override { l->Registrate(5, &part); }
};

std::string OldFileWithPart(bool big)
{
    ByteBuilder b(big);
    b.Header();
    b.Entry(3, 4, ByteBuilder(big).U16(9));
    b.Open(5, 13)
        .Entry(1, 6, ByteBuilder(big).F64(2.5))
        .Entry(2, 5, ByteBuilder(big).U32(8))
        .End()
        .Close();
    b.End();
    return b.Bytes();
}

} // namespace

TEST(LoaderFile, KeptEntryIsCopiedFromTheOldFile)
{
    // The kept entry is the first entry of a nested list; it arrives under
    // its own type, byte for byte, in either byte order.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        TempDir dir;
        WriteBytes(dir / "old", OldFileWithPart(big));
        Keeper k;
        k.part.mine = 4;
        {
            XLoader w((dir / "new").c_str(), XLOAD_SAVE);
            EXPECT_FALSE(w.CanKeepAlive());
            ASSERT_EQ(w.SetOldFile((dir / "old").c_str()), XERR_NONE);
            EXPECT_TRUE(w.CanKeepAlive());
            EXPECT_EQ(w.Write(&k), XERR_NONE);
            EXPECT_EQ(w.Close(), XERR_NONE);
        }
        ByteBuilder expected(big);
        expected.Header()
            .Open(5, 13)
            .Entry(1, 6, ByteBuilder(big).F64(2.5))
            .Entry(2, 5, ByteBuilder(big).U32(4))
            .End()
            .Close()
            .End();
        EXPECT_EQ(ReadBytes(dir / "new"), expected.Bytes());
    }
}

TEST(LoaderFile, KeptEntryWithoutOldFileStaysEmpty)
{
    TempDir dir;
    Keeper k;
    {
        XLoader w((dir / "new").c_str(), XLOAD_SAVE);
        EXPECT_EQ(w.SetOldFile((dir / "missing").c_str()), XERR_NONE);
        EXPECT_EQ(w.Write(&k), XERR_NONE);
    }
    ByteBuilder expected;
    expected.Header()
        .Open(5, 13)
        .Entry(1, 17, LoaderPrefix())
        .Entry(2, 5, LoaderPrefix().U32(0))
        .End()
        .Close()
        .End();
    EXPECT_EQ(ReadBytes(dir / "new"), expected.Bytes());
}

TEST(LoaderFile, KeptEntryMissingInOldFileFailsTheSave)
{
    // An old file without the kept entry (or a damaged one) cannot give it:
    // the save fails with 10 instead of silently losing the data.
    TempDir dir;
    WriteBytes(dir / "old",
               ByteBuilder().Header().Entry(3, 4, LoaderPrefix().U16(1)).End().Bytes());
    Keeper k;
    XLoader w((dir / "new").c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, XLOADER_TEMPFILE);
    ASSERT_EQ(w.SetOldFile((dir / "old").c_str()), XERR_NONE);
    EXPECT_EQ(w.Write(&k), XERR_WRITE);
    EXPECT_EQ(w.Close(), XERR_WRITE);
    EXPECT_FALSE(Exists(dir / "new"));
}

// Regression: a killed save left its temporary file (a complete copy of the
// evaluation, readable by others) beside the file for good.
TEST(LoaderFile, KilledSaveLeavesOldOrNewFileAndAPrivateTemporaryFileThatTheNextSaveRemoves)
{
    // A save with backup, killed at each write, fsync, link, rename and
    // unlink in turn: the name holds the old or the new file, the backup an
    // earlier one, a temporary file left behind is private (or has the
    // file's own rights when the kill came just before its rename), and the
    // next save in the folder leaves no temporary file.
    TempDir dir;
    const std::string path = dir / "plate.vdx";
    int n = 1;
    for (;; ++n) {
        ASSERT_LT(n, 200);
        std::filesystem::remove(dir / "plate.vd~");
        std::filesystem::remove(path);
        ASSERT_EQ(SaveValue(path, 1, XLOADER_BACKUP), XERR_NONE);
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        const int r = Win::KillPoint::RunKilledAt(n, [&] {
            if (SaveValue(path, 2, XLOADER_BACKUP) != XERR_NONE) _exit(3);
        });
        ASSERT_GE(r, 0) << n;
        const int32_t now = ReadValue(path);
        EXPECT_TRUE(now == 1 || now == 2) << "kill point " << n;
        if (std::filesystem::exists(dir / "plate.vd~")) {
            EXPECT_EQ(ReadValue(dir / "plate.vd~"), 1) << "kill point " << n;
        }
        for (const std::string& name : dir.Files()) {
            if (!Win::IsTempFileName(name)) continue;
            struct stat st;
            ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
            const unsigned mode = st.st_mode & 0777;
            EXPECT_TRUE(mode == 0600 || mode == 0640) << name << " at kill point " << n;
        }
        ASSERT_EQ(SaveValue(path, 3, XLOADER_BACKUP), XERR_NONE);
        EXPECT_EQ(ReadValue(path), 3);
        for (const std::string& name : dir.Files())
            EXPECT_FALSE(Win::IsTempFileName(name))
                << name << " stays after kill point " << n << " and the next save";
        if (r == 0) break;
    }
    EXPECT_GE(n, 4) << "the save passes several kill points";
}
