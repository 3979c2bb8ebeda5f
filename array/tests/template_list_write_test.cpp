// The template list written back into its table file: the "ArrayTemplates"
// block replaced, every other byte of the file kept, the stored templates
// still readable, and damaged or unwritable tables left as they were.
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "array/tests/array_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

GridTemplateList::Entry Entry(const char* name, const char* id, const char* file)
{
    auto e = std::make_shared<GridTemplate>();
    e->SetName(SV::String(name));
    e->SetIdentifier(SV::String(id));
    e->SetFile(SV::String(file));
    return e;
}

XERROR ReadNames(const std::string& path, GridTemplateList& list)
{
    list = GridTemplateList();
    return ReadText(path, [&](TLoadList* l, int a) { list.RegistrateNameList(l, a, nullptr); });
}

// A stored template record and values around the list, in the table's own
// hand-written form (mixed-case labels, blanks, CR LF in one place).
const std::string kRecord = "T1\n{\n  Name=\"Filter {2x2}\";\n  SpottingInfo\n  {\n"
                            "  Identifier=1;\n  Rows=3;\n  Columns=4;\n  }\n}\n";
const std::string kValue = "Version = \"a;b\";\r\n";
const std::string kList = "ArrayTemplates\n{\nTemplate\n{\nName=\"Old\";\nIdentifier=\"T1\";\n"
                          "File=\"\";\n}\n}";

TEST(GridTemplateListWrite, TheListBlockIsReplacedAndEveryOtherByteKept)
{
    // Wherever the list stands, or when the file has none, the bytes before
    // and after it stay; a second list block (which a reader adds to the
    // first) goes.
    struct Case
    {
        const char* what;
        std::string before;
        std::string after;
        std::string extra; // a second list block between after and its tail
    };
    const Case cases[] = {
        {"list first", "", "\n" + kRecord + kValue, ""},
        {"list in the middle", kRecord + "\n", "\r\n\n" + kValue, ""},
        {"list last, no line end", kRecord + kValue, "", ""},
        {"two lists", kValue, "\n" + kRecord, kList},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "arr-grid.tbl";
        Put(path, c.before + kList + c.after + c.extra);
        GridTemplateList list;
        ASSERT_EQ(ReadNames(path, list), XERR_NONE) << c.what;
        list.InsertEntry(Entry("Imported \"one\"", "", "/cfg/one.vtf"), 0);
        list.InsertEntry(Entry("Last", "", "/cfg/last.vtf"), 99);
        ASSERT_EQ(list.WriteNameList(SV::String(path.c_str())), XERR_NONE) << c.what;

        const std::string text = Bytes(path);
        EXPECT_EQ(text.compare(0, c.before.size(), c.before), 0) << c.what << "\n" << text;
        ASSERT_GE(text.size(), c.after.size());
        EXPECT_EQ(text.substr(text.size() - c.after.size()), c.after) << c.what << "\n" << text;
        EXPECT_EQ(text.find("ArrayTemplates"), std::string::npos) << text;
        EXPECT_EQ(text.find("ARRAYTEMPLATES"), text.rfind("ARRAYTEMPLATES"))
            << "one list block: " << text;

        GridTemplateList back;
        GridTemplateData record;
        ASSERT_EQ(ReadText(path,
                           [&](TLoadList* l, int a) {
                               back.RegistrateNameList(l, a, nullptr);
                               record.RegistrateTemplate(l, a, "T1");
                           }),
                  XERR_NONE)
            << c.what;
        ASSERT_EQ(back.GetCount(), c.extra.empty() ? 3 : 4) << c.what << "\n" << text;
        EXPECT_EQ(back.GetEntry(0)->GetName().StdString(), "Imported 'one'")
            << "the format keeps no double quote in a text: " << c.what;
        EXPECT_EQ(back.GetEntry(0)->GetFile().StdString(), "/cfg/one.vtf");
        EXPECT_EQ(back.GetEntry(1)->GetIdentifier().StdString(), "T1");
        EXPECT_EQ(back.GetEntry(back.GetCount() - 1)->GetName().StdString(), "Last");
        EXPECT_EQ(record.GetArrayName().StdString(), "Filter {2x2}") << "the record reads";
        EXPECT_EQ(record.GetSpottingMatrixInfoList().GetCount(), 1);
        // Nothing left behind in the table's folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.what;
    }
}

TEST(GridTemplateListWrite, AFileWithoutAListGetsItAtTheStartAndAMissingOneIsMade)
{
    TempDir dir;
    const std::string path = dir / "arr-grid.tbl";
    Put(path, kRecord);
    GridTemplateList list;
    list.AddEntry(Entry("A", "", "/a.vtf"));
    ASSERT_EQ(list.WriteNameList(SV::String(path.c_str())), XERR_NONE);
    const std::string text = Bytes(path);
    ASSERT_GE(text.size(), kRecord.size());
    EXPECT_EQ(text.substr(text.size() - kRecord.size()), kRecord);
    GridTemplateList back;
    ASSERT_EQ(ReadNames(path, back), XERR_NONE);
    ASSERT_EQ(back.GetCount(), 1);

    const std::string fresh = dir / "new.tbl";
    ASSERT_EQ(list.WriteNameList(SV::String(fresh.c_str())), XERR_NONE);
    ASSERT_EQ(ReadNames(fresh, back), XERR_NONE);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetEntry(0)->GetFile().StdString(), "/a.vtf");
}

TEST(GridTemplateListWrite, ADamagedOrUnwritableTableIsLeftAsItWas)
{
    // A block or a text that the end of the file cuts: the list cannot be
    // placed without guessing, so nothing is written.
    TempDir dir;
    for (const std::string& damaged : {kList + "\n" + "T1\n{\nName=\"x\";\n",
                                       kList + "\nVersion=\"open;\n", std::string("T1\n{\n")}) {
        const std::string path = dir / "arr-grid.tbl";
        Put(path, damaged);
        GridTemplateList list;
        list.AddEntry(Entry("A", "", "/a.vtf"));
        EXPECT_EQ(list.WriteNameList(SV::String(path.c_str())), XERR_BADDATA) << damaged;
        EXPECT_EQ(Bytes(path), damaged);
    }
    GridTemplateList list;
    const std::string missingFolder = dir / "no-such-folder/arr-grid.tbl";
    EXPECT_NE(list.WriteNameList(SV::String(missingFolder.c_str())), XERR_NONE);
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(GridTemplateList, InsertAndRemoveByPosition)
{
    GridTemplateList list;
    list.InsertEntry(Entry("b", "", ""), 0);
    list.InsertEntry(Entry("a", "", ""), 0);
    list.InsertEntry(Entry("c", "", ""), -1);
    list.InsertEntry(Entry("d", "", ""), 3);
    list.InsertEntry(nullptr, 0);
    ASSERT_EQ(list.GetCount(), 4);
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i)
        names += list.GetEntry(i)->GetName().StdString();
    EXPECT_EQ(names, "abcd");
    EXPECT_FALSE(list.RemoveEntry(4));
    EXPECT_FALSE(list.RemoveEntry(-1));
    EXPECT_TRUE(list.RemoveEntry(1));
    EXPECT_EQ(list.GetEntry(1)->GetName().StdString(), "c");
}

} // namespace VEXA_UNITY_ID
} // namespace
