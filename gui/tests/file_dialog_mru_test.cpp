// Recently-used lists through their ini keys and menus, the text shortener,
// and the multi-file dialog driven from a test (open several, save new,
// save over an existing file).

#include "gui/mru_list.h"
#include "gui/string_shortener.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/config.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks recently-used lists, the string shortener and the multi-file dialog through what they
// store, show and return. The list tests write ini files in a folder below HOME, or /tmp without
// it, and read them back through a new Config and a new list, as a restart would; each removes its
// ini file first, so that an earlier run leaves nothing behind. Menu tests fill a menu from a list
// and look at its items. The dialog tests register their answers before Execute, because the
// answers act on the dialog while Execute is running.
std::string TempFolder()
{
    const char* home = std::getenv("HOME");
    std::string dir = std::string(home ? home : "/tmp") + "/mru_test";
    SV::DirEntry(SV::String(dir.c_str())).CreateDir();
    return dir;
}

// Returns the whole file with its white space, or an empty string if it can't be opened, so a
// missing file shows up as a failed search for a key.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MostRecentUsedList, SurvivesRestartThroughIniKeys)
{
    const std::string ini = TempFolder() + "/restart.ini";
    std::remove(ini.c_str());
    {
        // The block ends the life of the first list and its Config, so that what follows can rely
        // on the file alone.
        SV::Config cfg(SV::String(ini.c_str()));
        MostRecentUsedList list("Recent", &cfg);
        for (const char* f : {"/data/a.tif", "/data/b.tif", "/data/c.tif"})
            list.FileWasUsed(f);
        list.FileWasUsed("/data/a.tif"); // used again: to the front, no double
    }
    const std::string text = ReadFile(ini);
    // Key 0 holds the newest name: a, b, c and then a again give the order a, c, b. The two other
    // keys store the defaults, as the test sets neither.
    EXPECT_NE(text.find("MRU.0=/data/a.tif"), std::string::npos) << text;
    EXPECT_NE(text.find("MRU.maxcount=10"), std::string::npos) << text;
    EXPECT_NE(text.find("MRU.nochars=30"), std::string::npos) << text;

    SV::Config cfg(SV::String(ini.c_str()));
    MostRecentUsedList list("Recent", &cfg);
    list.ReadConfig();
    ASSERT_EQ(list.GetCount(), 3);
    // The second argument is the menu id of the first entry, so id 101 with base 100 means entry
    // 1. Ids on either side of the three entries, 99 and 103, give an empty name.
    EXPECT_EQ(list.GetFullName(100, 100).StdString(), "/data/a.tif");
    EXPECT_EQ(list.GetFullName(101, 100).StdString(), "/data/c.tif");
    EXPECT_EQ(list.GetFullName(102, 100).StdString(), "/data/b.tif");
    EXPECT_TRUE(list.GetFullName(103, 100).IsEmpty());
    EXPECT_TRUE(list.GetFullName(99, 100).IsEmpty());

    // Clearing blanks the stored names, so that none comes back at the next start.
    list.Clear();
    // A new Config reads the file afresh, which shows that Clear reached the file and not just the
    // list in memory.
    SV::Config again(SV::String(ini.c_str()));
    MostRecentUsedList reread("Recent", &again);
    reread.ReadConfig();
    EXPECT_EQ(reread.GetCount(), 0);
    // A shorter list written later leaves no stale higher key either.
    reread.FileWasUsed("/data/z.tif");
    SV::Config third(SV::String(ini.c_str()));
    MostRecentUsedList last("Recent", &third);
    last.ReadConfig();
    ASSERT_EQ(last.GetCount(), 1);
    EXPECT_EQ(last.GetFullName(0, 0).StdString(), "/data/z.tif");
}

TEST(MostRecentUsedList, FullListDropsOldestAndSameFirstFileWritesNothing)
{
    const std::string ini = TempFolder() + "/full.ini";
    std::remove(ini.c_str());
    SV::Config cfg(SV::String(ini.c_str()));
    MostRecentUsedList list("Recent", &cfg);
    // Eleven names for ten places: /f0 drops out, /f10 used last comes first and /f1 is left at
    // index 9.
    for (int i = 0; i < 11; ++i)
        list.FileWasUsed(SV::String(("/f" + std::to_string(i)).c_str()));
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetFullName(0, 0).StdString(), "/f10");
    EXPECT_EQ(list.GetFullName(9, 0).StdString(), "/f1");

    // The flag is reset and the file removed by hand, so that either of them coming back can only
    // be the work of the next call. That call uses /f10, which is already first, so the order does
    // not change.
    list.SetFlag(MostRecentUsedList::MRU_CHANGED, false);
    std::remove(ini.c_str());
    list.FileWasUsed("/f10");
    EXPECT_FALSE(list.GetFlags() & MostRecentUsedList::MRU_CHANGED);
    EXPECT_FALSE(SV::DirEntry(SV::String(ini.c_str())).Exists()) << "nothing written";
}

TEST(MostRecentUsedList, LongNameShownShortenedKeepsFullName)
{
    const std::string ini = TempFolder() + "/long.ini";
    std::remove(ini.c_str());
    SV::Config cfg(SV::String(ini.c_str()));
    MostRecentUsedList list("Recent", &cfg);
    const char* full = "/a/very/long/folder/name/for/images/of/today/sample.tif";
    list.FileWasUsed(full);
    // The path has 55 characters and the default limit is 30, so the shown entry must be cut, yet
    // it still has to name the file. The full path stays available by id and is what goes into the
    // ini file.
    EXPECT_LE(list.GetEntry(0).Len(), 30);
    EXPECT_NE(list.GetEntry(0).StdString().find("sample.tif"), std::string::npos);
    EXPECT_EQ(list.GetFullName(5, 5).StdString(), full);
    EXPECT_NE(ReadFile(ini).find(std::string("MRU.0=") + full), std::string::npos);
}

TEST(MostRecentUsedList, MenuNumbersEntriesAndKeepsLastItemBelow)
{
    SV::TestSupport::EnsureApplication();
    // Without a key and a Config the list lives in memory only. 90 is the id of the exit item,
    // which SetToMenu has to keep below the entries.
    MostRecentUsedList list(nullptr, nullptr, 90);
    list.SetMaxCount(12);
    // Counting down makes /n1 the last one used and so the first entry; /n5, for example, gets id
    // 204.
    for (int i = 12; i >= 1; --i)
        list.FileWasUsed(SV::String(("/n" + std::to_string(i)).c_str()));
    SV::Menu menu;
    menu.InsertItem(1, "~Open");
    menu.InsertItem(90, "E~xit");
    list.SetToMenu(menu, 200, false);
    // The mnemonic mark stands before the last digit of the number. Numbers below ten start with a
    // blank, which gives them the same length as 10 to 12.
    const std::vector<std::string> expected = {" ~1 /n1", " ~2 /n2",  " ~3 /n3",  " ~4 /n4",
                                               " ~5 /n5", " ~6 /n6",  " ~7 /n7",  " ~8 /n8",
                                               " ~9 /n9", "1~0 /n10", "1~1 /n11", "1~2 /n12"};
    for (uint16_t i = 0; i < 12; ++i)
        EXPECT_EQ(menu.GetItemText(static_cast<uint16_t>(200 + i)).StdString(), expected[i]);
    // Expected order: Open, separator, the twelve entries, separator, exit. The count is kept to
    // compare with the menu after it is filled again.
    const uint16_t n = menu.GetItemCount();
    EXPECT_EQ(menu.GetItemId(static_cast<uint16_t>(n - 1)), 90) << "exit stays last";
    EXPECT_EQ(menu.GetItemType(static_cast<uint16_t>(n - 2)), SV::MENUITEM_SEPARATOR);
    EXPECT_EQ(menu.GetItemId(0), 1);
    EXPECT_EQ(menu.GetItemType(1), SV::MENUITEM_SEPARATOR);

    // Shown again after a change: the old entries are replaced, not added to.
    list.FileWasUsed("/n5");
    list.SetToMenu(menu, 200, false);
    EXPECT_EQ(menu.GetItemCount(), n);
    EXPECT_EQ(menu.GetItemText(200).StdString(), " ~1 /n5");
    // A cleared list leaves no stale entries in the menu.
    list.Clear();
    list.SetToMenu(menu, 200, false);
    EXPECT_EQ(menu.GetItemPos(200), SV::MENU_ITEM_NOTFOUND);
    // Open, one separator and exit remain; the second separator has to go together with the
    // entries, or exit would not be at position 2.
    EXPECT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItemId(2), 90);
}

class TestShortener : public StringShortener
{
public:
    using StringShortener::StringShortener;
    // Cuts the full text to its first characters. The result is also stored with SetShortened,
    // since later lookups work on the stored text and not on the return value.
    SV::String shorten(int index, int length) override
    {
        SV::String s = GetFull(index).Copy(0, static_cast<uint16_t>(length));
        SetShortened(index, s);
        return s;
    }
};

TEST(StringShortener, FindsEntriesExactlyOrWithoutCase)
{
    TestShortener exact(1), nocase(StringShortener::CASE_INSENSITIVE);
    for (StringShortener* s :
         {static_cast<StringShortener*>(&exact), static_cast<StringShortener*>(&nocase)}) {
        EXPECT_EQ(s->AddAndShorten("Alpha.TIF", 3).StdString(), "Alp");
        // A new cut to one character would give "A". Getting "Alp" and a count of 1 shows that the
        // existing entry was found and reused.
        EXPECT_EQ(s->AddUniqueAndShorten("Alpha.TIF", 1).StdString(), "Alp") << "stored text kept";
        EXPECT_EQ(s->GetEntryCount(), 1);
        s->AddEntry("beta", "b");
    }
    // -1 means not found. Only the shortener without case takes "alpha.tif" for "Alpha.TIF", which
    // is entry 0.
    EXPECT_EQ(exact.FindIndexForFull("alpha.tif"), -1);
    EXPECT_EQ(nocase.FindIndexForFull("alpha.tif"), 0);
    EXPECT_EQ(nocase.FindFullForShortened("B").StdString(), "beta");
    EXPECT_TRUE(exact.FindFullForShortened("B").IsEmpty());
    EXPECT_TRUE(exact.GetFull(7).IsEmpty());
}

// The filter list: removal of consecutive filters of one name and the
// current index.
TEST(MultiFileDialog, RemoveFilterTable)
{
    // Each row gives the filters, the index chosen before the removal, the name to remove, the
    // filters left and the name of the filter current afterwards, empty if none is left. With A,
    // B, C and index 2, removing A has to move the index to 1 so that C stays current.
    struct Case
    {
        std::vector<const char*> filters;
        unsigned short current;
        const char* remove;
        std::vector<const char*> left;
        const char* currentAfter;
    } cases[] = {
        {{"A", "B", "B", "C"}, 0, "B", {"A", "C"}, "A"}, {{"B", "B", "B"}, 0, "B", {}, ""},
        {{"A", "B", "C"}, 1, "B", {"A", "C"}, "A"}, // current removed: one back
        {{"A", "B", "C"}, 2, "A", {"B", "C"}, "C"}, // before current: same filter stays
        {{"A", "B", "C"}, 0, "A", {"B", "C"}, "B"}, // current removed at 0
        {{"A", "B"}, 1, "X", {"A", "B"}, "B"},
    };
    for (const Case& c : cases) {
        MultiFileDialog dlg(nullptr, MultiFileDialog::STYLE_OPEN);
        for (const char* f : c.filters)
            dlg.AddFilter(f, "*.x", "");
        dlg.SetFilterIndex(c.current);
        dlg.RemoveFilter(c.remove);
        // Stops here on a wrong count, as the loop below selects filters by the index of the
        // expected ones.
        ASSERT_EQ(dlg.GetFilterCount(), c.left.size()) << c.remove;
        for (size_t i = 0; i < c.left.size(); ++i) {
            dlg.SetFilterIndex(static_cast<unsigned short>(i));
            EXPECT_EQ(dlg.GetCurFilter().StdString(), c.left[i]);
        }
        // The loop above has moved the current index while reading the names, so the index after a
        // removal is checked on a second dialog built the same way.
        MultiFileDialog again(nullptr, MultiFileDialog::STYLE_OPEN);
        for (const char* f : c.filters)
            again.AddFilter(f, "*.x", "");
        again.SetFilterIndex(c.current);
        again.RemoveFilter(c.remove);
        EXPECT_EQ(again.GetCurFilter().StdString(), c.currentAfter)
            << c.remove << " at " << c.current;
    }
}

TEST(MultiFileDialog, FileListAndErrorTexts)
{
    MultiFileDialog dlg(nullptr, 0);
    dlg.SetPath("/data/start");
    EXPECT_EQ(dlg.GetFile(0).StdString(), "/data/start") << "no choice: the path";
    // Folder and name are joined with a slash. From now on index 0 gives this file and no longer
    // the path, while an index past the list gives an empty string.
    dlg.AddFile("/data", "x.tif");
    EXPECT_EQ(dlg.GetFileCount(), 1);
    EXPECT_EQ(dlg.GetFile(0).StdString(), "/data/x.tif");
    EXPECT_TRUE(dlg.GetFile(1).IsEmpty());
    MultiFileDialog copy(dlg);
    dlg.SetPath("/other");
    EXPECT_EQ(copy.GetFile(0).StdString(), "/data/x.tif") << "the copy owns its files";

    EXPECT_STREQ(MultiFileDialog::ErrorText(0x3003), "filename buffer too small");
    EXPECT_STREQ(MultiFileDialog::ErrorText(0x000A), "Out of memory");
    // A code without a text of its own still gives a usable string.
    EXPECT_STREQ(MultiFileDialog::ErrorText(0x1234), "unknown error");
}

struct DialogRun : ::testing::Test
{
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        dir = TempFolder() + "/dlg";
        SV::DirEntry(SV::String(dir.c_str())).CreateDir();
        // The files must exist before a dialog runs: the .tif files are there to be opened, and
        // old.vdx makes a save ask about overwriting.
        for (const char* f : {"a.tif", "b.tif", "c.tif", "old.vdx"})
            std::ofstream(dir + "/" + f) << "x";
        // A new.vdx left in the folder would bring up the overwrite question in the test that
        // expects none.
        std::remove((dir + "/new.vdx").c_str());
        // Keeps the text of a dialog for which no answer was registered; the tests print it when
        // Execute fails.
        answers.OnUnanswered([this](const std::string& s) { unanswered = s; });
    }
    std::string dir;
    SV::DialogTestHook::Answers answers;
    std::string unanswered;
};

TEST_F(DialogRun, OpenChoosesThreeFiles)
{
    MultiFileDialog dlg(nullptr, MultiFileDialog::STYLE_OPEN);
    dlg.AddFilter("Data", "*.vdx", "");
    dlg.AddFilter("TIFF", "*.tif", "");
    dlg.SetCurFilter("TIFF");
    dlg.SetPath(SV::String((dir + "/a.tif").c_str()));
    answers.OnFileDialog([](SV::FileDialog& d) {
        // Several names go into the one name field, each in quotes and separated by blanks.
        d.SelectFile("\"a.tif\" \"b.tif\" \"c.tif\"");
        EXPECT_TRUE(d.Accept());
    });
    ASSERT_EQ(dlg.Execute(), 1) << unanswered;
    ASSERT_EQ(dlg.GetFileCount(), 3);
    EXPECT_EQ(dlg.GetFile(0).StdString(), dir + "/a.tif");
    EXPECT_EQ(dlg.GetFile(2).StdString(), dir + "/c.tif");
    // The path was set to a file, but after a choice of several files it is the folder alone; the
    // names are in the file list.
    EXPECT_EQ(dlg.GetPath().StdString(), dir);
    EXPECT_EQ(dlg.GetCurFilter().StdString(), "TIFF");
}

TEST_F(DialogRun, CancelLeavesThePath)
{
    MultiFileDialog dlg(nullptr, MultiFileDialog::STYLE_OPEN);
    dlg.SetPath(SV::String((dir + "/a.tif").c_str()));
    answers.OnFileDialog([](SV::FileDialog& d) { d.Cancel(); });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(dlg.GetFileCount(), 0);
    // Cancelling leaves the file list empty, so GetFile(0) falls back to the path set before.
    EXPECT_EQ(dlg.GetFile(0).StdString(), dir + "/a.tif");
}

TEST_F(DialogRun, SaveTakesNewNameAndAsksBeforeOverwriting)
{
    // Without STYLE_OPEN the dialog saves.
    MultiFileDialog dlg(nullptr, 0);
    dlg.SetPath(SV::String((dir + "/x").c_str()));
    int asked = 0;
    // Answers Yes and counts, so an unexpected question shows up as a wrong count below.
    answers.OnMessage([&](const SV::MessageInfo&) {
        ++asked;
        return SV::RET_YES;
    });
    answers.OnFileDialog([](SV::FileDialog& d) {
        d.SelectFile("new.vdx");
        EXPECT_TRUE(d.Accept());
    });
    ASSERT_EQ(dlg.Execute(), 1) << unanswered;
    EXPECT_EQ(dlg.GetFile(0).StdString(), dir + "/new.vdx");
    EXPECT_EQ(asked, 0) << "a new file is not asked about";

    // An existing file: No keeps the dialog open, Yes takes it.
    std::string question;
    // Both answers share this variable by reference. The first Accept meets No and fails with the
    // dialog still open; the file answer then switches to Yes, and the second Accept goes through.
    short reply = SV::RET_NO;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        question = m.aText.StdString();
        return reply;
    });
    answers.OnFileDialog([&](SV::FileDialog& d) {
        d.SelectFile("old.vdx");
        EXPECT_FALSE(d.Accept());
        reply = SV::RET_YES;
        EXPECT_TRUE(d.Accept());
    });
    ASSERT_EQ(dlg.Execute(), 1) << unanswered;
    EXPECT_NE(question.find("old.vdx already exists"), std::string::npos) << question;
    EXPECT_EQ(dlg.GetFile(0).StdString(), dir + "/old.vdx");
}

} // namespace

// Regression: "dot-blot-16bit-min-is-white.tif" was listed as
// "ot-blot-16bit-min-is-white.tif" (a name longer than the list's 30
// characters lost its beginning), and a "~" in a name was taken as a
// mnemonic mark. Each entry shows as its number and the name's own
// beginning, for names beginning with any letter and with "~" or "&".
TEST(MostRecentUsedList, EntriesShowTheirNamesFromTheFirstCharacter)
{
    SV::TestSupport::EnsureApplication();
    // 28 first characters with three remainders each make 84 names. The longest remainder has 30
    // characters, so with its first one the name alone is just over the limit of 30; the two
    // others fit even with the folder.
    std::string firsts = "~&";
    for (char c = 'a'; c <= 'z'; ++c)
        firsts += c;
    for (char first : firsts) {
        for (const std::string& rest : {std::string("ot-blot-16bit-min-is-white.tif"),
                                        std::string("~plate.tif"), std::string("late16-res.tif")}) {
            const std::string name = first + rest;
            SCOPED_TRACE(name);
            MostRecentUsedList list(nullptr, nullptr, 90);
            list.FileWasUsed(SV::String(("/data/" + name).c_str()));
            SV::Menu menu;
            menu.InsertItem(90, "E~xit");
            list.SetToMenu(menu, 200, true);
            // Removes the mnemonic mark, so " ~1 " reads " 1 ". A "~" that belongs to the name has
            // to survive this step.
            const std::string shown = SV::Control::ImplPlainText(menu.GetItemText(200)).StdString();
            ASSERT_GT(shown.size(), 4u) << shown;
            EXPECT_EQ(shown.substr(0, 3), " 1 ") << shown;
            const std::string entry = shown.substr(3);
            // A shortened entry may have lost its folder, so the file name starts after the last
            // slash or, without one, at the beginning.
            const size_t slash = entry.rfind('/');
            const std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
            EXPECT_LE(entry.size(), 30u);
            EXPECT_EQ(file[0], first) << shown;
            EXPECT_EQ(entry.substr(entry.size() - 4), ".tif") << shown;
            // "/data/" takes 6 characters: a name of 15 makes 21 and must be shown whole, while
            // one of 31 makes 37 and is shortened.
            if (name.size() + 6 <= 30) {
                EXPECT_EQ(entry, "/data/" + name) << "a path that fits";
            }
            // Shortening and marks affect the shown text only; the id still leads to the path
            // exactly as it was used.
            EXPECT_EQ(list.GetFullName(200, 200).StdString(), "/data/" + name);
        }
    }
}
