// Ini files: groups and keys without case, order and comments kept, written
// through with an atomic replace, several objects on one file.
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using SV::Config;
using SV::String;

namespace {

class ValuesConfigFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_dir = m_folder.Path();
        m_path = m_dir + "/settings.ini";
    }

    std::string Read() const
    {
        std::ifstream f(m_path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    int FilesInDir() const { return SV::Dir(SV::DirEntry(String(m_dir))).Count(); }

    VexaTest::TempFolder m_folder{"svcfg"};
    std::string m_dir;
    std::string m_path;
};

} // namespace

TEST_F(ValuesConfigFile, MissingFileReadsEmptyAndIsCreatedOnFirstWrite)
{
    Config cfg{String(m_dir + "/sub/new.ini")};
    cfg.SetGroup("Printer");
    EXPECT_EQ(cfg.ReadKey("MaxBitmapSize", "25"), "25");
    EXPECT_EQ(cfg.GetKeyCount(), 0);
    EXPECT_FALSE(SV::DirEntry(String(m_dir + "/sub/new.ini")).Exists())
        << "reading creates nothing";
    EXPECT_TRUE(cfg.WriteKey("MaxBitmapSize", "30"));
    std::ifstream f(m_dir + "/sub/new.ini");
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "[Printer]\nMaxBitmapSize=30\n");
}

// Names match without case (the fixed Windows-1252 table); a changed key keeps
// its place, its first spelling, and every other line of the file.
TEST_F(ValuesConfigFile, RoundTripWithMixedCaseKeepsOrderAndComments)
{
    Write("; settings\r\n"
          "top=1\r\n"
          "[Printer \xC4]\r\n"
          "# corrections\r\n"
          "VerticalCorrection = 5\r\n"
          "HorizontalCorrection=7\r\n"
          "\r\n"
          "[Other]\r\n"
          "x=y=z\r\n");
    Config cfg{String(m_path)};
    cfg.SetGroup("printer \xE4");
    EXPECT_EQ(cfg.ReadKey("verticalcorrection"), "5") << "blanks around = are not part of it";
    EXPECT_EQ(cfg.ReadKey("HORIZONTALCORRECTION", "0"), "7");
    ASSERT_EQ(cfg.GetKeyCount(), 2);
    EXPECT_EQ(cfg.GetKeyName(0), "VerticalCorrection");
    EXPECT_EQ(cfg.ReadKey(uint16_t(1)), "7");
    EXPECT_EQ(cfg.GetGroupCount(), 2);
    EXPECT_EQ(cfg.GetGroupName(0), "Printer \xC4");

    EXPECT_TRUE(cfg.WriteKey("VERTICALCORRECTION", "-3"));
    EXPECT_TRUE(cfg.WriteKey("MaxBitmapSize", "40"));
    cfg.SetGroup("");
    EXPECT_EQ(cfg.ReadKey("TOP"), "1") << "keys before the first group";
    cfg.SetGroup("OTHER");
    EXPECT_EQ(cfg.ReadKey("x"), "y=z") << "the value runs from the first =";
    cfg.SetGroup("MRU");
    EXPECT_TRUE(cfg.WriteKey("MRU.0", "/data/gel.vdx"));

    EXPECT_EQ(Read(), "; settings\n"
                      "top=1\n"
                      "[Printer \xC4]\n"
                      "# corrections\n"
                      "VerticalCorrection=-3\n"
                      "HorizontalCorrection=7\n"
                      "MaxBitmapSize=40\n"
                      "\n"
                      "[Other]\n"
                      "x=y=z\n"
                      "\n"
                      "[MRU]\n"
                      "MRU.0=/data/gel.vdx\n");

    EXPECT_TRUE(cfg.DeleteKey("mru.0"));
    EXPECT_TRUE(cfg.DeleteGroup("other"));
    Config again{String(m_path)};
    again.SetGroup("Other");
    EXPECT_EQ(again.ReadKey("x", "gone"), "gone");
    again.SetGroup("MRU");
    EXPECT_EQ(again.GetKeyCount(), 0);
}

TEST_F(ValuesConfigFile, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    Config a{String(m_path)};
    Config b{String(m_path)};
    a.SetGroup("G");
    b.SetGroup("g");
    EXPECT_EQ(b.ReadKey("k", "none"), "none");
    ASSERT_TRUE(a.WriteKey("k", "1"));
    EXPECT_EQ(b.ReadKey("K", "none"), "1") << "b must see a's write";
    ASSERT_TRUE(b.WriteKey("other", "2"));
    ASSERT_TRUE(a.WriteKey("k", "3"));
    EXPECT_EQ(b.ReadKey("other"), "2") << "a's write must not drop b's key";
    EXPECT_EQ(b.ReadKey("k"), "3");
    EXPECT_EQ(Read(), "[G]\nk=3\nother=2\n");
}

// The file is replaced as a whole: a reader holding the old file keeps it
// complete, no temporary file stays behind, and the rights stay.
TEST_F(ValuesConfigFile, WriteReplacesTheFileAtomically)
{
    Write("[G]\nk=old\n");
    chmod(m_path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(m_path.c_str(), &before), 0);
    std::ifstream held(m_path);
    Config cfg{String(m_path)};
    cfg.SetGroup("G");
    ASSERT_TRUE(cfg.WriteKey("k", "new"));
    struct stat after;
    ASSERT_EQ(stat(m_path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file is renamed into place";
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    std::string old((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "[G]\nk=old\n");
    EXPECT_EQ(FilesInDir(), 1) << "no temporary file is left";

    EXPECT_TRUE(cfg.WriteKey("v", "a\nb=c"));
    EXPECT_EQ(cfg.ReadKey("v"), "a b=c") << "a value is one line";
    EXPECT_FALSE(cfg.WriteKey("bad=key", "1"));
    EXPECT_FALSE(cfg.WriteKey("", "1"));
}

// A file that cannot be written is reported, and the value is not kept as if
// it had been stored.
TEST_F(ValuesConfigFile, UnwritableFileReportsFailure)
{
    Write("not a folder");
    Config cfg{String(m_path + "/x.ini")};
    cfg.SetGroup("G");
    EXPECT_FALSE(cfg.WriteKey("k", "1"));
    EXPECT_EQ(cfg.ReadKey("k", "d"), "d");
}

TEST(ValuesConfig, DefaultFileLivesInTheSettingsFolder)
{
    Config cfg;
    String folder = SV::System::FindFolder(SV::System::FOLDER_APPDATA);
    EXPECT_EQ(cfg.GetPathName().Copy(0, folder.Len()), folder);
    EXPECT_EQ(SV::DirEntry(cfg.GetPathName()).GetExtension(), "ini");
}

// Regression: 70,000 groups were counted as 4,464.
TEST_F(ValuesConfigFile, GroupAndKeyCountsStopAtTheLargestCount)
{
    // More groups or keys than a count holds give the largest count, never a
    // wrapped one.
    const struct
    {
        int items;
        uint16_t groups, keys;
    } cases[] = {{65534, 65535, 65534}, {70000, 65535, 65535}};
    for (const auto& c : cases) {
        // The items, and one group more that holds as many keys.
        std::string groups, keys = "[Keys]\n";
        for (int i = 0; i < c.items; ++i) {
            groups += "[G" + std::to_string(i) + "]\n";
            keys += "K" + std::to_string(i) + "=1\n";
        }
        Write(groups + keys);
        Config cfg{String(m_path)};
        EXPECT_EQ(cfg.GetGroupCount(), c.groups) << c.items;
        cfg.SetGroup("Keys");
        EXPECT_EQ(cfg.GetKeyCount(), c.keys) << c.items;
    }
}

TEST_F(ValuesConfigFile, GroupNamesEndAtTheLastBracketOfTheirLine)
{
    // A group name may hold '.', blanks and brackets: "[a] b [c].Spots]"
    // names "a] b [c].Spots", written and read back as such.
    {
        Config cfg{String(m_path)};
        cfg.SetGroup("20240131 140509 17 (M]1, [x]).Spots");
        EXPECT_TRUE(cfg.WriteKey("Count", "2"));
    }
    EXPECT_EQ(Read(), "[20240131 140509 17 (M]1, [x]).Spots]\nCount=2\n");
    Config cfg{String(m_path)};
    ASSERT_EQ(cfg.GetGroupCount(), 1);
    EXPECT_EQ(cfg.GetGroupName(0), "20240131 140509 17 (M]1, [x]).Spots");
    cfg.SetGroup("20240131 140509 17 (M]1, [x]).spots");
    EXPECT_EQ(cfg.ReadKey("count"), "2") << "still without case";
}

TEST_F(ValuesConfigFile, RegressionGroupAndKeyNamesHaveOneFormWrittenAndRead)
{
    // "Publishing Layout " (a name with a trailing blank) was written as
    // such and read back trimmed, so it was never found again: every save
    // by a new settings object added another copy of the group (8 after 9
    // saves). A name is trimmed, and its line breaks read as blanks, both
    // when it is written and when it is looked for.
    struct Case
    {
        const char* written;
        const char* found; // the same group under another spelling
        const char* header;
    } cases[] = {
        {"Publishing Layout ", "publishing layout", "[Publishing Layout]"},
        {" \tLane Control", "Lane Control  ", "[Lane Control]"},
        {"Two\nLines", "two lines", "[Two Lines]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::remove(m_path.c_str());
        for (int save = 1; save <= 9; ++save) {
            Config cfg{String(m_path)};
            cfg.SetGroup(c.written);
            EXPECT_TRUE(cfg.WriteKey(" Mode ", String(std::to_string(save).c_str())));
        }
        EXPECT_EQ(Read(), std::string(c.header) + "\nMode=9\n") << "one group, one key";
        Config cfg{String(m_path)};
        EXPECT_EQ(cfg.GetGroupCount(), 1);
        cfg.SetGroup(c.found);
        EXPECT_EQ(cfg.ReadKey("Mode"), "9");
        EXPECT_EQ(cfg.ReadKey("mode\t"), "9") << "a key name as trimmed as it is written";
        cfg.SetGroup(c.written);
        EXPECT_EQ(cfg.ReadKey(" Mode"), "9");
        EXPECT_TRUE(cfg.DeleteKey("Mode "));
        EXPECT_EQ(cfg.GetKeyCount(), 0);
        EXPECT_TRUE(cfg.DeleteGroup(c.found));
        EXPECT_EQ(cfg.GetGroupCount(), 0);
    }
}

TEST_F(ValuesConfigFile, RegressionValuesReadBackAsWrittenWithTheirEndBlanks)
{
    // "FeatureInfoColumns" "13 67 " was stored "13 67": a value keeps its
    // blanks at either end, read back by this object and by a new one on the
    // same file. Blanks at its end stand in the file as they are; a value
    // that begins with a blank is written between quotes, which reading
    // takes off; any other value, quotes and all, stands as it is.
    struct Case
    {
        const char* value;
        const char* line; // as it stands in the file
    } cases[] = {
        {"13 67 ", "FeatureInfoColumns=13 67 "},
        {" 12", "FeatureInfoColumns=\" 12\""},
        {"\t", "FeatureInfoColumns=\"\t\""},
        {"   ", "FeatureInfoColumns=\"   \""},
        {"67 12 13", "FeatureInfoColumns=67 12 13"},
        {"", "FeatureInfoColumns="},
        {"\"quoted\"", "FeatureInfoColumns=\"quoted\""},
        {"\" quoted \"", "FeatureInfoColumns=\"\" quoted \"\""},
        {"\"", "FeatureInfoColumns=\""},
        {"\"\"", "FeatureInfoColumns=\"\""},
        {"a \"b\" ", "FeatureInfoColumns=a \"b\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.value)));
        std::remove(m_path.c_str());
        {
            Config cfg{String(m_path)};
            cfg.SetGroup("Feature Info");
            ASSERT_TRUE(cfg.WriteKey("FeatureInfoColumns", c.value));
            EXPECT_EQ(cfg.ReadKey("FeatureInfoColumns").StdString(), c.value);
            EXPECT_TRUE(cfg.WriteKey("Other", "1")) << "another write keeps the value";
        }
        EXPECT_EQ(Read(), std::string("[Feature Info]\n") + c.line + "\nOther=1\n");
        Config again{String(m_path)};
        again.SetGroup("Feature Info");
        EXPECT_EQ(again.ReadKey("FeatureInfoColumns").StdString(), c.value);
        EXPECT_EQ(again.ReadKey(uint16_t(0)).StdString(), c.value) << "by its index too";
    }
    // Line breaks, which would end the line, are stored as blanks.
    Config cfg{String(m_path)};
    cfg.SetGroup("Feature Info");
    ASSERT_TRUE(cfg.WriteKey("Text", "a\nb \r\n"));
    Config again{String(m_path)};
    again.SetGroup("Feature Info");
    EXPECT_EQ(again.ReadKey("Text").StdString(), "a b   ");

    // Written by hand: the blanks after "=" are not part of the value, and
    // quotes come off only where they keep a leading blank.
    Write("[Hand]\nplain =  a b\nquoted = \"a b\"\nkept = \" a b \"\nCRLF=x \r\n");
    Config hand{String(m_path)};
    hand.SetGroup("Hand");
    EXPECT_EQ(hand.ReadKey("plain").StdString(), "a b");
    EXPECT_EQ(hand.ReadKey("quoted").StdString(), "\"a b\"");
    EXPECT_EQ(hand.ReadKey("kept").StdString(), " a b ");
    EXPECT_EQ(hand.ReadKey("CRLF").StdString(), "x ") << "a line end of CR LF is no part of it";
}
