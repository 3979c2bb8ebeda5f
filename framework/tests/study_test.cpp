/*
 * Checks how studies are identified and how their stored data is put right on loading. The first
 * tests build a module and a resource manager with no usable file behind them and read what they
 * answer. The study tests set names and flags by hand, then through a settings file written with
 * XLoader. The list tests add entries out of order to examine sorting, fallback searches and the
 * active entry, and end by passing a whole list through a file.
 */
#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "framework/extension/x_module.h"
#include "framework/extension/x_res_mgr.h"
#include "platform/sv/res_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// The load tag is the unique id cast to short, so an id above 32767 would give a negative tag.
Study* MakeStudy(uint16_t uniqueId, uint16_t familyId, const char* name)
{
    auto* s = new Study();
    s->SetUniqueId(uniqueId);
    s->SetFamilyId(familyId);
    s->SetLoadTag(short(uniqueId));
    s->SetName(SV::String(name));
    return s;
}

std::string TempDir()
{
    const char* home = std::getenv("HOME");
    return home ? home : "/tmp";
}

TEST(XModule, VersionsAndDescriptorForm)
{
    XModule ext(DynamicLibrary(), "/nowhere/x.so", "Some Control");
    // The major number sits in the upper 16 bits and the minor in the lower 16, so 0x10005 reads
    // as 1 and 5.
    EXPECT_EQ(ext.GetVersion(), 0x10005);
    EXPECT_EQ(ext.GetMajorVersion(), 1);
    EXPECT_EQ(ext.GetMinorVersion(), 5);
    EXPECT_EQ(ext.GetIdentifier(), "Some Control");
    EXPECT_EQ(ext.GetCodeDLL(), "");
    XModule desc(SV::String("Histogram"), SV::String("vximg510.dll"));
    EXPECT_EQ(desc.GetVersion(), 0);
    EXPECT_EQ(desc.GetCodeDLL(), "vximg510.dll");
    EXPECT_FALSE(desc.GetLibrary().IsValid());
}

// Without a manager nothing is available and the current manager stays.
TEST(XResMgr, WithoutManager)
{
    XResMgr none;
    EXPECT_FALSE(none.IsResAvailable(273, 1));
    EXPECT_FALSE(none.IsResAvailable(362, 0xFFFF));
    SV::ResMgr* before = SV::Resource::GetResManager();
    EXPECT_EQ(none.SetResManager(), before);
    EXPECT_EQ(SV::Resource::GetResManager(), before);
    XResMgr missing("/nowhere/none.res", 100);
    EXPECT_EQ(missing.GetResManager(), nullptr);
    EXPECT_FALSE(missing.ChangeResManager("/nowhere/other.res"));
    // The base of 100 is added although no file was opened: 100 + 5 = 105.
    EXPECT_EQ(missing.MakeResId(5).GetId(), 105);
}

// The GxP suffix follows the bits 0x7, once, and names match without it.
TEST(Study, GlpModeAndNameMatching)
{
    Study s;
    s.SetName(SV::String("1D Evaluation+"));
    // 0x3 holds two of the three bits of 0x7, so adding 0x4 completes the set and brings the
    // suffix.
    s.SetFlags(0x3);
    EXPECT_TRUE(s.SetGlpMode(0x4, true));
    EXPECT_EQ(s.GetName(), "1D Evaluation+ (GxP)");
    EXPECT_TRUE(s.SetGlpMode(0x4, true));
    EXPECT_EQ(s.GetName(), "1D Evaluation+ (GxP)");
    EXPECT_TRUE(s.MatchName(SV::String("1d evaluation+")));
    EXPECT_TRUE(s.IsGlp());
    EXPECT_FALSE(s.SetGlpMode(0x4, false));
    EXPECT_EQ(s.GetName(), "1D Evaluation+");
    // Case and the suffix are ignored in the argument too, but the rest must match whole,
    // including the plus sign.
    EXPECT_TRUE(s.MatchName(SV::String("1D EVALUATION+ (GxP)")));
    EXPECT_FALSE(s.MatchName(SV::String("1D Evaluation")));
}

// A missing settings file leaves only 0x1; a file with bits 0x2 gives the
// suffix once 0x4 is set, and the study's bits 0xFF0 stay its own.
TEST(Study, InitGlpFromSettingsFile)
{
    std::string dir = TempDir();
    Study s;
    s.SetName(SV::String("Whole Body"));
    // Just the file name of this path survives; InitGlp replaces the folder with the one it is
    // given.
    s.SetGlpFile(SV::String("C:\\old\\wba.glp"));
    s.SetFlags(0x40E);
    EXPECT_FALSE(s.InitGlp(SV::String(dir.c_str())));
    // 0x40E is 0x400 plus 0xE. The failed read swaps the low four bits for 0x1 and leaves 0x400,
    // giving 0x401.
    EXPECT_EQ(s.GetFlags(), 0x401);
    EXPECT_EQ(s.GetGlpFile(), (dir + "/wba.glp").c_str());
    EXPECT_EQ(s.GetName(), "Whole Body");

    unsigned short value = 0x0F06; // 0xF00 must not reach the flags
    {
        XLoader w((dir + "/wba.glp").c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, 1);
        (void)w.Write(
            XLoadList::RegisterLink([&](XLoadList* l, short, void*) { l->Registrate(1, &value); }),
            nullptr);
        ASSERT_EQ(w.Close(), 0);
    }
    EXPECT_TRUE(s.InitGlp(SV::String(dir.c_str())));
    // The file's 0x0F06 adds 0x6 to the 0x401 already there. Had its 0xF00 passed through, the
    // result would be 0xF07.
    EXPECT_EQ(s.GetFlags(), 0x407);
    EXPECT_EQ(s.GetName(), "Whole Body (GxP)");
}

TEST(StudyList, SortingActiveAndSearches)
{
    StudyList list;
    list.AddEntry(MakeStudy(3010, 3000, "1D Evaluation+"));
    list.AddEntry(MakeStudy(1000, 1000, "Annotation"));
    list.AddEntry(MakeStudy(2100, 3000, "1D Densitometry"));
    Study* s3000 = MakeStudy(3000, 3000, "1D Evaluation");
    s3000->SetMenuId(42);
    list.AddEntry(s3000);
    std::vector<uint16_t> ids;
    for (const Study* s : list)
        ids.push_back(s->GetUniqueId());
    EXPECT_EQ(ids, (std::vector<uint16_t>{1000, 2100, 3000, 3010}));
    // No entry has the unique id 9999, so the family decides: of 2100, 3000 and 3010 the search
    // returns the highest. The next check finds 2100 by unique id although no entry belongs to
    // family 1.
    EXPECT_EQ(list.SearchByStudyId(9999, 3000)->GetUniqueId(), 3010);
    EXPECT_EQ(list.SearchByStudyId(2100, 1), list.SearchByName(SV::String("1d densitometry")));
    EXPECT_EQ(list.SearchByStudyId(9999, 7), nullptr);
    EXPECT_EQ(list.SearchByMenuId(42), s3000);
    list.SetActiveStudy(s3000);
    EXPECT_EQ(list.GetActiveStudy(), s3000);
    Study stranger;
    // A study outside the list cannot become active; trying it clears the earlier choice instead
    // of keeping s3000.
    list.SetActiveStudy(&stranger);
    EXPECT_EQ(list.GetActiveStudy(), nullptr);
}

// Entries of old files get unique ids from family and name, and load tags
// from the family.
TEST(StudyInfo, CompletingOldEntries)
{
    // The name decides within a family: 3000 leads to 2100, 2200 or 2500, while 1D Evaluation gets
    // the family number itself. Lower-case names are recognised as well.
    struct Case
    {
        uint16_t family;
        const char* name;
        uint16_t uniqueId;
    } cases[] = {
        {3000, "1D Densitometry", 2100},    {3000, "migration distance", 2200},
        {3000, "2D Multi Labelling", 2500}, {3000, "1D Evaluation", 3000},
        {4000, "array light", 4010},        {4000, "Array", 4000},
        {5100, "2D Multi Labeling", 5500},  {5100, "2D Densitometry", 5100},
        {6100, "Crystallography", 6100},
    };
    for (const Case& c : cases) {
        StudyInfo e;
        e.SetFamilyId(c.family);
        e.SetName(SV::String(c.name));
        e.Complete();
        EXPECT_EQ(e.GetUniqueId(), c.uniqueId) << c.name;
        EXPECT_EQ(e.GetLoadTag(), short(c.family)) << c.name;
    }
}

TEST(StudyInfoList, ActiveCurrentAndCoherence)
{
    StudyInfoList list;
    EXPECT_FALSE(list.HasLegalCurrentLoad());
    auto* a = new StudyInfo();
    a->SetFamilyId(3000);
    a->SetName(SV::String("1D Densitometry"));
    auto* b = new StudyInfo();
    b->SetFamilyId(3000);
    b->SetName(SV::String("1D Evaluation"));
    list.AddEntry(b);
    list.AddEntry(a);
    // 0xFFFF and -1 match neither entry, which leaves family 3000 to find one. Both belong to it,
    // but a sorts first with 2100 against 3000 although it was added last, and the current ids are
    // then filled in from it.
    list.SetCurrentStudy(0xFFFF, 3000, -1);
    list.MakeCurrentCoherent();
    EXPECT_EQ(list.GetActiveStudy(), a) << "first entry of the family after sorting";
    EXPECT_EQ(list.GetCurrentUniqueId(), 2100);
    EXPECT_EQ(list.GetCurrentLoadTag(), 3000);
    EXPECT_TRUE(list.HasLegalCurrentLoad());
    // The unique id 3000 now names b exactly, so the family's first entry no longer wins.
    list.SetCurrentStudy(3000, 3000, 3000);
    list.MakeCurrentCoherent();
    EXPECT_EQ(list.GetActiveStudy(), b);
    StudyInfo stranger;
    list.SetActiveStudy(&stranger);
    EXPECT_EQ(list.GetActiveStudy(), nullptr);
    EXPECT_EQ(list.GetCurrentUniqueId(), 3000) << "current ids stay";
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.GetCurrentUniqueId(), 3000);
}

// The study info block round-trips through a file, every entry when the
// writer keeps entries alive, and a missing unique id is completed on read.
TEST(StudyInfoList, BlockRoundTrip)
{
    std::string path = TempDir() + "/info.bin";
    StudyInfoList out;
    auto* e = new StudyInfo();
    // No unique id is set here, so it has to be completed: family 4000 with this name gives 4010.
    e->SetName(SV::String("Array Light"));
    e->SetFamilyId(4000);
    e->SetVersionLong(0x30003);
    e->SetFlags(0x7);
    e->SetDescription(SV::String("macroarrays"));
    out.AddEntry(e);
    out.SetCurrentStudy(0xFFFF, 4000, -1);
    {
        XLoader w(path.c_str(), XLOAD_SAVE, nullptr, nullptr, nullptr, 1);
        (void)w.Write(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                          // The reader below must register the same id, 12, to find this block.
                          l->Registrate(12,
                                        XLoadList::RegisterLink(&out, &StudyInfoList::Registrate));
                      }),
                      nullptr);
        ASSERT_EQ(w.Close(), 0);
    }
    StudyInfoList in;
    in.AddEntry(new StudyInfo()); // emptied by the read
    XLoader r(path.c_str(), XLOAD_LOAD);
    ASSERT_EQ(r.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                         l->Registrate(12,
                                       XLoadList::RegisterLink(&in, &StudyInfoList::Registrate));
                     }),
                     nullptr),
              XERR_NONE);
    ASSERT_EQ(in.size(), 1u);
    const StudyInfo* got = *in.begin();
    EXPECT_EQ(got->GetName(), "Array Light");
    EXPECT_EQ(got->GetUniqueId(), 4010);
    EXPECT_EQ(got->GetLoadTag(), 4000);
    EXPECT_EQ(got->GetVersionLong(), 0x30003);
    EXPECT_EQ(got->GetDescription(), "macroarrays");
    EXPECT_EQ(got->GetTimeStamp().GetDate(), e->GetTimeStamp().GetDate());
    // The writer named just the family 4000 as current, yet the read makes its entry active and
    // 4010 the current id.
    EXPECT_EQ(in.GetActiveStudy(), got);
    EXPECT_TRUE(in.IsGlp());
    EXPECT_EQ(in.GetCurrentUniqueId(), 4010);
}

} // namespace VEXA_UNITY_ID
} // namespace
