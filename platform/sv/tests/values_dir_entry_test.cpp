// Directory entries: name parts, joining, Windows-made paths, temporary names
// in the target's folder, listing by pattern without case.
#include "platform/sv/dir_entry.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using SV::DirEntry;
using SV::String;

namespace {

// A fresh folder under the test's temporary folder, removed afterwards.
class TempDir : public VexaTest::TempFolder
{
public:
    // The base class makes the folder, so each test that declares a TempDir works in one of its
    // own.
    TempDir() : VexaTest::TempFolder("svdir") {}
    // The stream is a temporary that closes at the end of the statement, so the one-byte file is
    // complete when Touch returns.
    void Touch(const std::string& name) const { std::ofstream(Path() + "/" + name) << "x"; }
};

} // namespace

// The base ends at the first dot of the name but the extension starts after the last one, so
// "abc.Export.set" splits into "abc" and "set" and the middle part belongs to neither. Backslashes
// become slashes, the double one that starts a share path becomes a single slash, and a slash at
// the end is dropped. A bare name has "." as its folder.
TEST(ValuesDirEntry, NameBaseExtensionAndPath)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"/data/gel.vdx", "/data", "gel.vdx", "gel", "vdx"},
        {"/data/abc.Export.set", "/data", "abc.Export.set", "abc", "set"},
        {"C:\\s\\abc.vdx", "C:/s", "abc.vdx", "abc", "vdx"},
        {"\\\\server\\share\\x", "/server/share", "x", "x", ""},
        {"gel.vdx", ".", "gel.vdx", "gel", "vdx"},
        {"/gel", "/", "gel", "gel", ""},
        {"dir/sub/", "dir", "sub", "sub", ""},
    };
    for (const Case& c : cases) {
        DirEntry e(c.path);
        EXPECT_TRUE(e.IsValid()) << c.path;
        EXPECT_EQ(e.GetPath().GetFull(), c.folder) << c.path;
        EXPECT_EQ(e.GetName(), c.name) << c.path;
        EXPECT_EQ(e.GetBase(), c.base) << c.path;
        EXPECT_EQ(e.GetExtension(), c.ext) << c.path;
    }
    // The entry made from a drive path can be given back in the DOS style; the host style, used
    // when no style is given, has slashes.
    EXPECT_EQ(DirEntry("C:\\s\\abc.vdx").GetFull(SV::FSYS_STYLE_DOS), "C:\\s\\abc.vdx");
    EXPECT_EQ(DirEntry::GetAccessDelimiter(), '/');
    EXPECT_EQ(DirEntry("a/b").GetFull(SV::FSYS_STYLE_HOST, true), "a/b/");
}

// The set-file names: folder += name, extension changed to "category.set";
// the base of such a file gives the name back; a pattern's base can be
// replaced.
TEST(ValuesDirEntry, JoiningAndChangingParts)
{
    // "abc" has no extension yet, so ChangeExtension appends one. The new extension may hold a dot
    // itself, and GetBase still finds "abc" because it stops at the first dot.
    DirEntry e("C:\\s");
    e += DirEntry("abc");
    e.ChangeExtension("Export.set");
    EXPECT_EQ(e.GetFull(), "C:/s/abc.Export.set");
    EXPECT_EQ(e.GetBase(), "abc");

    DirEntry pattern("/sets");
    pattern += DirEntry("*.*");
    // Only the part after the dot of "*.*" is replaced. ChangeBase then swaps the "*" before the
    // first dot, so both parts of "Export.set" survive.
    pattern.ChangeExtension("Export.set");
    EXPECT_EQ(pattern.GetFull(), "/sets/*.Export.set");
    pattern.ChangeBase("abc");
    EXPECT_EQ(pattern.GetFull(), "/sets/abc.Export.set");

    DirEntry f("/d/old.vdx");
    f.ChangeName("new");
    f.ChangeExtension("vdx");
    EXPECT_EQ(f.GetFull(), "/d/new.vdx");
    // An empty extension takes the dot away too, leaving "new" and not "new.".
    f.ChangeExtension("");
    EXPECT_EQ(f.GetFull(), "/d/new");

    DirEntry abs("/a/b");
    abs += DirEntry("/c");
    EXPECT_EQ(abs.GetFull(), "/c") << "an absolute entry replaces";
    DirEntry rel("/a");
    rel += DirEntry("C:\\x\\y");
    EXPECT_EQ(rel.GetFull(), "C:/x/y") << "a drive path is absolute on its own";

    EXPECT_EQ(DirEntry("/x/y.vdx").GetFlag(), SV::FSYS_FLAG_NORMAL);
    EXPECT_NE(DirEntry("").GetFlag(), SV::FSYS_FLAG_NORMAL);
    // The hex escape ends before the "n", which is no hex digit, so the name holds the single
    // character 1 between "bad" and "name".
    EXPECT_NE(DirEntry("bad\x01name").GetError(), 0u) << "a control character is unusable";
    EXPECT_NE(DirEntry(String(std::string(300, 'a'))).GetError(), 0u);
}

// The third argument of GetFull is the largest length of the text. This path has 43 characters and
// its file name 10: with room for 24 the folders give way and the name stays whole, while with
// room for 6 even the name is cut, to exactly that length.
TEST(ValuesDirEntry, FullNameWithMaximumLength)
{
    DirEntry e("/home/user/experiments/2024/gels/run-17.vdx");
    String full = e.GetFull();
    EXPECT_EQ(e.GetFull(SV::FSYS_STYLE_HOST, false, full.Len()), full);
    String cut = e.GetFull(SV::FSYS_STYLE_HOST, false, 24);
    EXPECT_LE(cut.Len(), 24);
    EXPECT_EQ(cut.Copy(cut.Len() - 10), "run-17.vdx") << "the file name stays readable";
    EXPECT_EQ(e.GetFull(SV::FSYS_STYLE_HOST, false, 6).Len(), 6);
}

// Regression: a name longer than the room lost its beginning, so the
// recent-file list showed "ot-blot-16bit-min-is-white.tif" and the Window
// menu "late16-res.tif". A cut name begins with the name's own beginning
// and ends with its end, for names beginning with any character.
TEST(ValuesDirEntry, CutNameKeepsItsBeginningAndEnd)
{
    // The name has 31 characters for a room of 30. Three go to the dots and the other 27 are split
    // into 13 from the beginning and 14 from the end. In the next case 14 leaves 11, split into 5
    // and 6.
    EXPECT_EQ(DirEntry("/data/dot-blot-16bit-min-is-white.tif")
                  .GetFull(SV::FSYS_STYLE_HOST, false, 30)
                  .StdString(),
              "dot-blot-16bi...n-is-white.tif");
    EXPECT_EQ(DirEntry("/data/plate16-res.tif").GetFull(SV::FSYS_STYLE_HOST, false, 14).StdString(),
              "plate...es.tif");
    // The whole path has 21 characters and does not fit, but the name alone has exactly 15, so
    // only the folder is left out.
    EXPECT_EQ(DirEntry("/data/plate16-res.tif").GetFull(SV::FSYS_STYLE_HOST, false, 15).StdString(),
              "plate16-res.tif")
        << "a name that fits stays whole";
    std::string firsts = "~&_-.0123456789";
    for (char c = 'a'; c <= 'z'; ++c)
        firsts += {c, static_cast<char>(c - 'a' + 'A')};
    for (char first : firsts) {
        // With "d" this is the name from the first case; whatever the first character, it is 31
        // long, so the largest room, one less, still forces a cut.
        const std::string name = first + std::string("ot-blot-16bit-min-is-white.tif");
        for (uint16_t room : {uint16_t(1), uint16_t(3), uint16_t(4), uint16_t(9), uint16_t(20),
                              uint16_t(name.size() - 1)}) {
            const std::string cut = DirEntry(String(("/data/" + name).c_str()))
                                        .GetFull(SV::FSYS_STYLE_HOST, false, room)
                                        .StdString();
            SCOPED_TRACE(name + " in " + std::to_string(room) + ": " + cut);
            EXPECT_LE(cut.size(), room);
            // Stops here on an empty text, for which size() - 3 below would wrap round and make
            // substr throw.
            ASSERT_FALSE(cut.empty());
            EXPECT_EQ(cut[0], first) << "the name's first character stays";
            // Smaller rooms are held only to the length and the first character. At 9, six
            // characters remain beside the dots, and the last three are just "tif".
            if (room >= 9) {
                EXPECT_EQ(cut.substr(cut.size() - 3), "tif") << "and its extension";
                EXPECT_NE(cut.find("..."), std::string::npos) << "the cut is shown";
            }
        }
    }
}

// A temporary name lies in the target's own folder (so the final rename is
// atomic), is new, and is reserved at once.
TEST(ValuesDirEntry, TempNameInTheSameFolder)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    DirEntry target(String(dir.Path() + "/result.vdx"));
    // TempName is asked of the folder, not of the target, and returns an entry inside it. Since
    // the first call leaves a file behind, the second must come up with another name.
    DirEntry t1 = target.GetPath().TempName();
    DirEntry t2 = target.GetPath().TempName();
    ASSERT_TRUE(t1.IsValid());
    EXPECT_EQ(t1.GetPath(), target.GetPath());
    EXPECT_TRUE(t1.Exists()) << "the name is reserved by an empty file";
    EXPECT_NE(t1, t2);
    struct stat st;
    ASSERT_EQ(stat(t1.GetSystemPath().c_str(), &st), 0);
    // The mask 077 picks the group and other permission bits, all of which must be off.
    EXPECT_EQ(st.st_mode & 077, 0u) << "temporary files are the user's alone";

    // For a pattern the new file lies beside it and takes over its extension, so the caller can
    // choose the kind of file.
    DirEntry p(String(dir.Path() + "/*.qrl"));
    DirEntry t3 = p.TempName();
    EXPECT_EQ(t3.GetExtension(), "qrl");
    EXPECT_EQ(t3.GetPath(), p.GetPath());

    DirEntry bare("*.qrl");
    DirEntry t4 = bare.TempName();
    ASSERT_TRUE(t4.IsValid());
    EXPECT_EQ(t4.GetPath().GetFull(), SV::System::GetTempFolder())
        << "a pattern without folder goes to the user's temporary folder";
    ASSERT_EQ(stat(t4.GetPath().GetSystemPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // TempName does not create a missing folder; the failure shows as an error on the entry it
    // returns.
    EXPECT_NE(DirEntry(String(dir.Path() + "/missing/x")).TempName().GetError(), 0u);
}

TEST(ValuesDirEntry, CreateDirListAndKill)
{
    TempDir dir;
    // Neither Kolvane nor App exists yet, so one call has to make two levels. Kolvane is also the
    // fourth entry in the count of the whole folder below, next to the three touched files.
    DirEntry deep(String(dir.Path() + "/Kolvane/App"));
    EXPECT_TRUE(deep.CreateDir()) << "missing parents are created";
    EXPECT_TRUE(deep.IsDir());
    EXPECT_TRUE(deep.CreateDir()) << "an existing folder is fine";

    dir.Touch("a.Export.set");
    dir.Touch("B.EXPORT.SET");
    dir.Touch("c.Other.set");
    DirEntry pattern(String(dir.Path()));
    pattern += DirEntry("*.export.set");
    SV::Dir list(pattern, 4095);
    ASSERT_EQ(list.Count(), 2) << "patterns match without case";
    // Capitals come first, as in byte order; an order without case would put "a.Export.set" before
    // "B.EXPORT.SET".
    EXPECT_EQ(list[0].GetName(), "B.EXPORT.SET");
    EXPECT_EQ(list[1].GetName(), "a.Export.set");
    EXPECT_EQ(list[1].GetPath().GetFull(), String(dir.Path()));
    EXPECT_EQ(list[5].GetFull(), ".") << "past the end";

    SV::Dir all(DirEntry(String(dir.Path())));
    EXPECT_EQ(all.Count(), 4) << "a folder lists all its entries";
    SV::Dir files(DirEntry(String(dir.Path())), SV::FSYS_KIND_FILE);
    EXPECT_EQ(files.Count(), 3);

    // Kill removes the file on disk, while the list keeps its entry, so list[1] can still be asked
    // whether it exists. Only a new Dir sees the change and counts one match.
    EXPECT_TRUE(list[1].Kill());
    EXPECT_FALSE(list[1].Exists());
    EXPECT_EQ(SV::Dir(pattern).Count(), 1);
    EXPECT_EQ(SV::Dir(DirEntry(String(dir.Path() + "/none/*.*"))).Count(), 0);
}

TEST(ValuesDirEntry, KnownFolders)
{
    // The variable is tested first because getenv gives null when it is not set; the folder is
    // then expected to be empty.
    EXPECT_EQ(SV::System::FindFolder(SV::System::FOLDER_APPDATA),
              String(std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : ""));
    EXPECT_FALSE(SV::System::FindFolder(SV::System::FOLDER_DOCUMENTS).IsEmpty());
    // An unknown folder number gives an empty text.
    EXPECT_TRUE(SV::System::FindFolder(99).IsEmpty());
}
