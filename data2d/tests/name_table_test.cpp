// Region name tables: work tables and their keys, the name-table file read
// and written by Python's configparser (Windows-1252, no interpolation)
// with the slot cases of dropping, moving, removing and rebinding tables,
// titles that would share a group, and the master table's file.
#include "base/persist/tests/persist_test_util.h"
#include "data2d/names/work_name_table.h"
#include "image/tests/image_test_util.h"
#include "platform/win/crt_rand.h"
#include "testing/read_only.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Entry = NameTable::Entry;
const char* kGroup = "VEXA Nametable file";

SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

std::vector<std::string> Names(const WorkNameTable& t)
{
    std::vector<std::string> out;
    for (const Entry& e : t.GetEntries())
        out.push_back(e.GetName().StdString() + "=" + e.GetId().StdString());
    return out;
}

// Python's configparser writes and reads the file the tests and the code
// share; sections keep their case, options too.
const char* kConfigScript = R"(
import sys, configparser
def parser():
    p = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',))
    p.optionxform = str
    return p
path = sys.argv[1]
if sys.argv[2] == 'write':
    p = parser()
    spec = sys.argv[3]
    for block in spec.split('|'):
        section, *pairs = block.split(';')
        p[section] = {}
        for kv in pairs:
            k, v = kv.split('=', 1)
            p[section][k] = v
    with open(path, 'w', encoding='cp1252') as f:
        p.write(f, space_around_delimiters=False)
else:
    p = parser()
    p.read(path, encoding='cp1252')
    for s in p.sections():
        print('[' + s + ']' + ';'.join(k + '=' + p[s][k] for k in p[s]))
)";

class NameTableFile : public ::testing::Test
{
protected:
    // Sections as "name;key=value;..." blocks joined by '|'.
    void PythonWrites(const std::string& spec)
    {
        const std::string out =
            imagetest::Python(m_dir, kConfigScript, m_path + " write '" + spec + "'");
        ASSERT_EQ(out, "") << out;
    }
    // Each section on one line as Python reads it.
    std::string PythonReads() { return imagetest::Python(m_dir, kConfigScript, m_path + " read"); }
    WorkTableFile File() { return WorkTableFile(S(m_path), SV::String(kGroup)); }

    TempDir m_dir;
    std::string m_path = m_dir / "d2-name.tbl";
};

TEST(WorkNameTable, KeysNameListsAndSelection)
{
    WorkNameTable t;
    t.SetTitle("Spots");
    EXPECT_EQ(t.MakeKey(), "Spots");
    t.SetMasterDescriptor("D");
    EXPECT_EQ(t.MakeKey(), "D.Spots");

    // Two lines around an empty one: two entries, index 2 selects nothing;
    // the names come back joined by one line end.
    t.SetNameListFromString("Liver\r\n\r\nKidney");
    EXPECT_EQ(Names(t), (std::vector<std::string>{"Liver=", "Kidney="}));
    EXPECT_EQ(t.GetSelectIndex(), 2u);
    EXPECT_EQ(t.GetSelectedEntry().GetName(), "");
    EXPECT_EQ(t.GetNameListAsString(), "Liver\nKidney");
    EXPECT_EQ(t.GetMasterDescriptor(), "") << "SetNameListFromString clears the table";
    t.Select(1);
    EXPECT_EQ(t.GetSelectedEntry().GetName(), "Kidney");
    t.SetNameListFromString("");
    EXPECT_EQ(t.GetSelectIndex(), 0xFFFFu);
    EXPECT_EQ(t.GetNameListAsString(), "");
    t.Clear();
    EXPECT_EQ(t.GetSelectIndex(), 0xFFFFFFFFu);
}

TEST_F(NameTableFile, TablesWrittenByPythonAreReadWithTheirGroups)
{
    // Group names hold '.', blanks and brackets, a descriptor text ']'; the
    // free table "Spots" and two bound to D, one titled like the free one.
    const std::string d = "20240131 140509 17 (M]1, [x])";
    PythonWrites(std::string(kGroup) + ";tableCount=3;t001=Spots;t002=Spots;m002=" + d +
                 ";t003=Organs [2].b;m003=" + d + "|Spots;Count=1;n001=Free;i001=|" + d +
                 ".Spots;Count=2;n001=Liver;i001=L1;n002=Bone;i002=|" + d +
                 ".Organs [2].b;Count=1;n001=Heart;i001=H9");
    WorkTableFile file = File();
    std::vector<SV::String> titles;
    file.GetAllTitles(titles, S(d));
    EXPECT_EQ(titles, (std::vector<SV::String>{"Spots", "Organs [2].b"}));
    file.GetAllTitles(titles, SV::String());
    EXPECT_EQ(titles, (std::vector<SV::String>{"Spots"})) << "the free tables";
    WorkNameTable t;
    file.ReadTable("Spots", S(d), t);
    EXPECT_EQ(Names(t), (std::vector<std::string>{"Liver=L1", "Bone="}));
    EXPECT_EQ(t.GetSelectIndex(), 0u);
    file.ReadTable("Organs [2].b", S(d), t);
    EXPECT_EQ(Names(t), (std::vector<std::string>{"Heart=H9"}));
    // Both texts empty: the first stored table.
    file.ReadTable(SV::String(), SV::String(), t);
    EXPECT_EQ(t.GetTitle(), "Spots");
    EXPECT_EQ(t.GetMasterDescriptor(), "");
    EXPECT_EQ(Names(t), (std::vector<std::string>{"Free="}));
    // A table not stored: empty, with the given title and master.
    file.ReadTable("Absent", "Q", t);
    EXPECT_TRUE(t.GetEntries().empty());
    EXPECT_EQ(t.GetTitle(), "Absent");
    EXPECT_EQ(t.GetMasterDescriptor(), "Q");
    EXPECT_TRUE(file.HasTable("Spots", S(d)));
    EXPECT_FALSE(file.HasTable("spots", S(d))) << "titles compare with case";
}

TEST_F(NameTableFile, WritingDropsEmptySlotsMovesLaterOnesAndRewritesInPlace)
{
    // Three tables, the second with an empty title: writing a new one drops
    // that slot, moves the third to slot 2 and stores the new one as slot 3.
    PythonWrites(
        std::string(kGroup) +
        ";tableCount=3;t001=A;t002=;m002=X;t003=C;m003=X|A;Count=0|X.;Count=0|X.C;Count=0");
    WorkTableFile file = File();
    WorkNameTable n;
    n.SetTitle("New");
    n.SetMasterDescriptor("X");
    n.GetEntries().push_back(Entry("Liver", "L1"));
    ASSERT_TRUE(file.WriteTable(n));
    EXPECT_EQ(PythonReads(), std::string("[") + kGroup +
                                 "]tableCount=3;t001=A;t002=C;m002=X;t003=New;m003=X\n"
                                 "[A]Count=0\n[X.C]Count=0\n[X.New]Count=1;n001=Liver;i001=L1\n");

    // The same title and master again: its entries rewritten in place, the
    // count kept.
    n.GetEntries().clear();
    n.GetEntries().push_back(Entry("Bone", ""));
    ASSERT_TRUE(file.WriteTable(n));
    const std::string after = PythonReads();
    EXPECT_NE(after.find("tableCount=3;"), std::string::npos) << after;
    EXPECT_NE(after.find("[X.New]Count=1;n001=Bone;i001=\n"), std::string::npos) << after;

    // Removing the first of three leaves the second and third as 1 and 2.
    file.RemoveTable("A", SV::String());
    EXPECT_EQ(PythonReads(), std::string("[") + kGroup +
                                 "]tableCount=2;t001=C;m001=X;t002=New;m002=X\n"
                                 "[X.C]Count=0\n[X.New]Count=1;n001=Bone;i001=\n");
    file.RemoveTable("Absent", SV::String());
    EXPECT_NE(PythonReads().find("tableCount=2;"), std::string::npos) << "nothing to remove";
}

TEST_F(NameTableFile, TitlesThatWouldShareAGroupAreRefused)
{
    // The ini layer compares group names without case: "SPOTS" would write
    // into the group of "Spots", and a table titled like the list group
    // into the list itself. Neither is written; another master's "SPOTS" is.
    WorkTableFile file = File();
    WorkNameTable t;
    t.SetTitle("Spots");
    t.GetEntries().push_back(Entry("Liver", ""));
    ASSERT_TRUE(file.WriteTable(t));
    const std::string before = PythonReads();
    t.SetTitle("SPOTS");
    EXPECT_TRUE(file.KeyCollides("SPOTS", SV::String()));
    EXPECT_FALSE(file.WriteTable(t));
    t.SetTitle("vexa nametable FILE");
    EXPECT_FALSE(file.WriteTable(t));
    EXPECT_EQ(PythonReads(), before) << "nothing written";
    t.SetTitle("Spots");
    EXPECT_TRUE(file.WriteTable(t)) << "the stored table itself is no collision";
    t.SetTitle("SPOTS");
    t.SetMasterDescriptor("D");
    EXPECT_TRUE(file.WriteTable(t));
    EXPECT_TRUE(file.HasTable("SPOTS", "D"));
}

TEST_F(NameTableFile, RebindingMovesStaleTablesToTheEndWithTheMastersIds)
{
    // A table bound to an old master is made coherent with the current one
    // (its ids, empty ones for names it lacks), stored under its descriptor
    // and moved to the end; free tables and current ones stay.
    MasterNameTable master;
    master.SetName("Organs");
    master.push_back(Entry("Liver", "L7"));
    master.push_back(Entry("Heart", "H2"));
    const std::string d = master.GetDescriptorAsString().StdString();
    PythonWrites(
        std::string(kGroup) + ";tableCount=3;t001=Old;m001=OLD;t002=Free;t003=Cur;m003=" + d +
        "|OLD.Old;Count=2;n001=Liver;i001=X;n002=Bone;i002=B|Free;Count=1;n001=" + "Liver;i001=|" +
        d + ".Cur;Count=1;n001=Heart;i001=H2");
    WorkTableFile file = File();
    file.UpdateMasterNameTable(master);
    EXPECT_EQ(PythonReads(), std::string("[") + kGroup + "]tableCount=3;t001=Free;t002=Cur;m002=" +
                                 d + ";t003=Old;m003=" + d + "\n[Free]Count=1;n001=Liver;i001=\n[" +
                                 d + ".Cur]Count=1;n001=Heart;i001=H2\n[" + d +
                                 ".Old]Count=2;n001=Liver;i001=L7;n002=Bone;i002=\n");
    // Coherent already: nothing changes.
    WorkNameTable cur;
    file.ReadTable("Cur", S(d), cur);
    EXPECT_FALSE(master.MakeCoherentNameTable(cur));
    EXPECT_EQ(Names(cur), (std::vector<std::string>{"Heart=H2"}));
}

TEST_F(NameTableFile, RegressionRebindingAReadOnlyFileStopsAndSaysSo)
{
    // A stale table that cannot be removed stayed in its slot, and the walk
    // looked at that slot for ever: on a file that cannot be written the
    // rebinding ends at once with false and the file is as it was.
    MasterNameTable master;
    master.SetName("Organs");
    master.push_back(Entry("Liver", "L7"));
    PythonWrites(std::string(kGroup) +
                 ";tableCount=2;t001=Old;m001=OLD;t002=Free|OLD.Old;Count=1;n001=Liver;i001=X|"
                 "Free;Count=1;n001=Bone;i001=");
    const std::string before = PythonReads();
    WorkTableFile file = File();
    EXPECT_EQ(VexaTest::RunWithoutWriteAccess(m_dir.Path(), 20,
                                              [&] { return file.UpdateMasterNameTable(master); }),
              0)
        << "false at once (-1: still walking after 20 s)";
    EXPECT_EQ(PythonReads(), before);
    EXPECT_TRUE(file.UpdateMasterNameTable(master)) << "a writable file is rebound";
    EXPECT_TRUE(file.HasTable("Old", master.GetDescriptorAsString()));
}

TEST_F(NameTableFile, DamagedCountsAndMissingFilesReadAsEmpty)
{
    // A missing file has no tables; a count far beyond its keys stops at
    // them; a count that is no number is 0.
    WorkTableFile file = File();
    std::vector<SV::String> titles{"x"};
    file.GetAllTitles(titles, SV::String());
    EXPECT_TRUE(titles.empty());
    PythonWrites(std::string(kGroup) + ";tableCount=2000000000;t001=A|A;Count=99999999;n001=Z");
    file.GetAllTitles(titles, SV::String());
    EXPECT_EQ(titles.size(), 2u) << "at most one slot per key of the list group";
    WorkNameTable t;
    file.ReadTable("A", SV::String(), t);
    EXPECT_LE(t.GetEntries().size(), 2u);
    PythonWrites(std::string(kGroup) + ";tableCount=many;t001=A");
    file.GetAllTitles(titles, SV::String());
    EXPECT_TRUE(titles.empty());
}

TEST(MasterNameTable, FileRoundTripLookUpsAndDescriptor)
{
    // Written and read back: descriptor and entries in order; a missing or
    // damaged file gives the loader's error and no entries.
    TempDir dir;
    Win::SRand(5);
    MasterNameTable m;
    EXPECT_GE(m.GetUniqueStamp().GetRandom(), 0);
    EXPECT_LE(m.GetUniqueStamp().GetRandom(), 10000);
    m.SetName("Organs");
    m.SetId("ORG-1");
    m.push_back(Entry("Liver", "L7"));
    m.push_back(Entry("Liver", "L8"));
    m.push_back(Entry("Heart", ""));
    const SV::String path = S(dir / "master.mnt");
    ASSERT_EQ(m.Write(path), 0);
    MasterNameTable r;
    r.push_back(Entry("stale", "s"));
    ASSERT_EQ(r.Read(path), 0);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.GetName(), "Organs");
    EXPECT_EQ(r.GetId(), "ORG-1");
    EXPECT_TRUE(r.GetUniqueStamp() == m.GetUniqueStamp());
    EXPECT_EQ(r.GetDescriptorAsString(), m.GetDescriptorAsString());
    EXPECT_NE(r.GetDescriptorAsString().Search("(Organs, ORG-1)"), SV::STRING_NOTFOUND);
    EXPECT_EQ(r.GetEntryWithName("Liver").GetId(), "L7") << "the first of that name";
    EXPECT_EQ(r.GetEntryWithId("L8").GetName(), "Liver");
    EXPECT_EQ(&r.GetEntryWithName("Kidney"), &NameTable::_emptyEntry);
    EXPECT_TRUE(r.HasEntry(Entry("Heart", "")));
    EXPECT_FALSE(r.HasEntryWithName("liver"));

    EXPECT_NE(r.Read(S(dir / "absent.mnt")), 0);
    EXPECT_TRUE(r.empty());
    const std::string bytes = ReadBytes(dir / "master.mnt");
    WriteBytes(dir / "cut.mnt", bytes.substr(0, bytes.size() / 2));
    EXPECT_NE(r.Read(S(dir / "cut.mnt")), 0);

    // The process's one table of region names.
    EXPECT_EQ(&RegionMasterNameTable::Instance(), &RegionMasterNameTable::Instance());
}

} // namespace VEXA_UNITY_ID
} // namespace
