/*
 * Tests the set files with real files in a temporary folder, checking which files appear, what
 * List reports and what a read brings back. MakeSet gives each saved set a quality number, which
 * shows after a read whether the right file was opened. Two names have to be kept apart
 * throughout: the file's set name, which is passed to Write and comes back as the descriptor's
 * data name, and the name stored inside the descriptor.
 */
#include "base/param/parameter_set_file.h"

#include "base/param/typed_parameter.h"
#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Export : public ParameterCollection
{
public:
    // One slot with quality 50 under the collection id 30, which the tests use for their look-ups.
    Export() : ParameterCollection("Export", 30, 1)
    {
        setParameterAtIndex(0, LongParameter("Quality", 1, 50));
    }
    Export(const Parameter& p) : ParameterCollection(p) {}
    int32_t Quality() const { return getLongParameterValue(0, -1); }
    void SetQuality(int32_t q) { setLongParameterValue(0, q); }
};

// The name given here goes into the descriptor only; the file's name is decided by the call to
// Write.
ParameterSet MakeSet(const char* descriptorName, int32_t quality)
{
    ParameterSet set("Export", 1);
    Export e;
    e.SetQuality(quality);
    set.SetParameterForId(30, e);
    UniqueDescriptorParameter d = set.GetUniqueDescriptor();
    d.SetDescriptorName(descriptorName);
    set.SetUniqueDescriptor(d);
    return set;
}

TEST(ParameterSetFile, WriteListReadRemove)
{
    TempDir dir;
    const ParameterSetFile files(dir.Path().c_str(), "Export");
    EXPECT_EQ(files.GetFileName("abc"), (dir / "abc.Export.set").c_str());
    ASSERT_EQ(files.Write("abc", MakeSet("Saved ABC", 80)), 0);
    ASSERT_EQ(files.Write("def", MakeSet("Saved DEF", 90)), 0);
    ASSERT_EQ(ParameterSetFile(dir.Path().c_str(), "Print").Write("other", MakeSet("P", 1)), 0);
    // The name fits the category's pattern, but the content cannot be read as a set. Of the four
    // files in the folder, List therefore reports two.
    WriteBytes(dir / "foreign.Export.set", "not a set file");

    ParameterDescriptorList list;
    files.List(list);
    ASSERT_EQ(list.GetParameterCount(), 2) << "other categories and foreign files are left out";
    const UniqueDescriptorParameter abc = list.GetDescriptorParameter("Saved ABC");
    ASSERT_TRUE(abc.HasData());
    EXPECT_EQ(abc.GetName(), "abc") << "the data name is the file's set name";

    ParameterSet loaded = MakeSet("", 1);
    EXPECT_EQ(files.Read("def", loaded), 0);
    EXPECT_EQ(Export(loaded.GetParameterForId(30)).Quality(), 90);
    EXPECT_EQ(loaded.GetUniqueDescriptor().GetDescriptorName(), "Saved DEF");

    // Remove builds the file name from the data name "abc", not from "Saved ABC", so it needs a
    // descriptor as List returns it.
    EXPECT_EQ(files.Remove(abc), 0);
    EXPECT_FALSE(Exists(dir / "abc.Export.set"));
    EXPECT_TRUE(Exists(dir / "def.Export.set"));
    EXPECT_EQ(files.Remove(abc), XERR_NOTFOUND);
    EXPECT_NE(files.Read("abc", loaded), 0);
}

TEST(ParameterSetFile, NamesNeverLeaveTheFolder)
{
    // The sets go one level below the temporary folder, so a name that climbed out with ".." would
    // leave a file where the count below sees it.
    TempDir dir;
    const std::string folder = dir / "sets";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const ParameterSetFile files(folder.c_str(), "Export");
    // Separators turn into '_' and the bare ".." and "" get one in front: "../escape" becomes
    // ".._escape", ".." becomes "_.." and "" becomes "_". The six results differ, so no file
    // overwrites another and List finds 6.
    for (const char* name : {"../escape", "/abs/path", "..", "a\\b", "sub/../x", ""}) {
        const SV::String file = files.GetFileName(name);
        EXPECT_EQ(std::filesystem::path(file.GetStr()).parent_path().string(), folder) << name;
        EXPECT_EQ(files.Write(name, MakeSet(name, 1)), 0) << name;
    }
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator(), [](auto&) { return true; }),
              1)
        << "nothing was written beside the folder";
    ParameterDescriptorList list;
    files.List(list);
    EXPECT_EQ(list.GetParameterCount(), 6);
}

TEST(ParameterSetFile, RegressionNamesWithDotsAreSetsOfTheirOwn)
{
    // "v1.2" and "v1.3" both went to v1.Export.set, the second replacing
    // the first, and listed as one set "v1": a name keeps its dots.
    TempDir dir;
    const ParameterSetFile files(dir.Path().c_str(), "Export");
    // List cuts ".Export.set", 11 characters, off the end. "trailing..Export.set" has 20, which
    // leaves the 9 of "trailing." with its dot.
    const char* names[] = {"v1.2", "v1.3", "v1", "a.b.c", "trailing."};
    int32_t quality = 10;
    for (const char* name : names)
        ASSERT_EQ(files.Write(name, MakeSet(name, ++quality)), 0) << name;
    EXPECT_EQ(files.GetFileName("v1.2"), (dir / "v1.2.Export.set").c_str());
    ParameterDescriptorList list;
    files.List(list);
    ASSERT_EQ(list.GetParameterCount(), 5);
    // Counting starts again at 10 and follows the names array, so each set is expected to hold the
    // number it was written with, 11 to 15, in whatever order the folder lists them.
    quality = 10;
    for (const char* name : names) {
        const UniqueDescriptorParameter d = list.GetDescriptorParameter(name);
        ASSERT_TRUE(d.HasData()) << name;
        EXPECT_EQ(d.GetName(), name) << "the data name is the whole set name";
        ParameterSet loaded = MakeSet("", 1);
        EXPECT_EQ(files.Read(d.GetName(), loaded), 0) << name;
        EXPECT_EQ(Export(loaded.GetParameterForId(30)).Quality(), ++quality) << name;
    }
    EXPECT_EQ(files.Remove(list.GetDescriptorParameter("v1.2")), 0);
    EXPECT_FALSE(Exists(dir / "v1.2.Export.set"));
    EXPECT_TRUE(Exists(dir / "v1.3.Export.set"));
    EXPECT_TRUE(Exists(dir / "v1.Export.set"));
}

TEST(ParameterSetFile, UnusableNameReportsAnError)
{
    TempDir dir;
    const ParameterSetFile files(dir.Path().c_str(), "Export");
    ParameterSet set = MakeSet("x", 5);
    // The control character is no separator, so SafeName leaves it in. Read has to return an error
    // and leave the quality of 5 as it was.
    const std::string bad = std::string("bad") + char(1) + "name";
    EXPECT_EQ(files.Read(bad.c_str(), set), XERR_NOTFOUND);
    EXPECT_EQ(Export(set.GetParameterForId(30)).Quality(), 5) << "the set is not touched";
}

} // namespace
