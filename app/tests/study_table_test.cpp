/*
 * Fills a fresh StudyList through FillStudyList in each test and checks the result against literal
 * values, so a changed row of the table shows up here as a failed comparison. One test takes the
 * order and the row numbers, one the fields of selected studies, one the modules attached to them.
 * Studies are found by study id and family id, and modules by name within a study. The tests share
 * no state and need no toolkit or application object, so they can run in whatever order the test
 * runner picks.
 */
#include "app/study_table.h"
#include "framework/data/study.h"
#include "framework/extension/x_module.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Keeps the order of the list, so one comparison with a literal vector checks length, names and
// sequence together.
std::vector<SV::String> Names(const Study::ModuleList& list)
{
    std::vector<SV::String> names;
    for (const XModule* m : list)
        names.push_back(m->GetIdentifier());
    return names;
}

// The list holds the 23 studies sorted by study id, each keeping the running
// number of its table row.
TEST(StudyTable, ListIsSortedByIdWithTableOrdinals)
{
    StudyList list;
    FillStudyList(list);
    const uint16_t expected[] = {1000, 1500, 2100, 2110, 2200, 2210, 2300, 2500,
                                 3000, 3010, 4000, 4010, 4200, 5100, 5110, 5200,
                                 5210, 5300, 5400, 5500, 6000, 6100, 6110};
    // Has to stop the test on a mismatch: the loop below steps through expected with i++ and would
    // read past its end if the list were longer.
    ASSERT_EQ(list.size(), std::size(expected));
    size_t i = 0;
    for (const Study* s : list)
        EXPECT_EQ(s->GetUniqueId(), expected[i++]);
    // The ordinal is independent of the sorted position. Study 2100 stands third in the list but
    // has ordinal 19, and 2500 stands eighth but has ordinal 23, the last row of the table.
    EXPECT_EQ(list.SearchByStudyId(1000, 1000)->GetOrdinal(), 1);
    EXPECT_EQ(list.SearchByStudyId(2100, 3000)->GetOrdinal(), 19);
    EXPECT_EQ(list.SearchByStudyId(2500, 3000)->GetOrdinal(), 23);
    // Filling the list selects no study; that takes a separate step.
    EXPECT_EQ(list.GetActiveStudy(), nullptr);
    EXPECT_EQ(kDefaultStudyId, 1000);
}

// Fields of a few rows, as the table gives them.
TEST(StudyTable, RowsCarryTheirFields)
{
    StudyList list;
    FillStudyList(list);
    struct Case
    {
        uint16_t id;
        uint16_t family;
        // The tag can't be worked out from the ids. It equals the family for 4010 (4000) and 5210
        // (5200), but the study's own id for 5110 and 2210.
        short tag;
        const char* name;
        const char* menu;
        int32_t version;
        // Flags combine bits: 2210 has 0x401, which is 0x400 | 0x1. Among these rows bit 0x1 is
        // set in the three that name a .glp file.
        uint16_t flags;
        const char* master;
        const char* glp;
    } cases[] = {
        {1000, 1000, 1000, "Annotation", "~Annotation", 0x10000, 0x400, "", ""},
        // Regression: annotations of multi-channel images could not be undone.
        {1500, 1500, 1500, "Multi-Labelling Display", "~Multi-Labelling Display", 0x40000, 0x400,
         "Multi Channel Control", ""},
        {4010, 4000, 4000, "Zeviv Ozir", "A~rray Easy", 0x30003, 0x400,
         "Filter Measurement Control", ""},
        {5110, 5100, 5110, "2D Densitometry+", "~2D Densitometry+", 0x30000, 0x1,
         "2D Region Control", "2d-densitometry.glp"},
        {5210, 5200, 5200, "Whole Body Autoradiography Professional",
         "~Whole Body Autoradiography Professional", 0x40000, 0x1, "NI Region Control", "wba.glp"},
        {2210, 2200, 2210, "1D Runlength Determination+", "~1D Runlength Determination+", 0x10000,
         0x401, "1D Lane Control", "1d-runlength.glp"},
        // The measurement studies offer Undo and Redo of their measurements.
        {6000, 6000, 6000, "Material Science", "~Material Science", 0x30000, 0x400,
         "NI Region Control", ""},
        {6110, 6110, 6110, "dev. Crystallography", "dev. ~Crystallography", 0x10000, 0x400,
         "NI Region Control", ""},
    };
    for (const Case& c : cases) {
        const Study* s = list.SearchByStudyId(c.id, c.family);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->GetUniqueId(), c.id);
        EXPECT_EQ(s->GetFamilyId(), c.family) << c.id;
        EXPECT_EQ(s->GetLoadTag(), c.tag) << c.id;
        EXPECT_EQ(s->GetName(), c.name) << c.id;
        EXPECT_EQ(s->GetMenuText(), c.menu) << c.id;
        EXPECT_EQ(s->GetVersionLong(), c.version) << c.id;
        EXPECT_EQ(s->GetFlags(), c.flags) << c.id;
        EXPECT_EQ(s->GetMasterCtl(), c.master) << c.id;
        EXPECT_EQ(s->GetGlpFile(), c.glp) << c.id;
    }
    EXPECT_EQ(list.SearchByStudyId(5200, 5200)->GetDescription(), "");
}

// Module lists: full lengths, the two Histogram files, the only study with
// extensions, manuals as menu text and PDF file.
TEST(StudyTable, ModuleListsAndFiles)
{
    StudyList list;
    FillStudyList(list);
    const Study* s4200 = list.SearchByStudyId(4200, 4200);
    EXPECT_EQ(s4200->GetDocList().size(), 15u);
    // Written in lower case here and as "Histogram" below, where 4200 is looked up again: the
    // search by name ignores case.
    EXPECT_EQ(s4200->SearchDocByName("histogram")->GetCodeDLL(), "vxim_510.dll");
    EXPECT_EQ(list.SearchByStudyId(1000, 1000)->SearchDocByName("Histogram")->GetCodeDLL(),
              "vximg510.dll");
    // The lookups pass family 0 although 5210, for one, belongs to family 5200, so the id alone
    // has to be enough to find a study.
    for (uint16_t id : {1500, 4200, 5500, 2500, 1000, 3000, 5210}) {
        const Study* s = list.SearchByStudyId(id, 0);
        // Which Histogram file a study needs depends on its image document, so the expected name
        // is derived from the study's own list.
        bool multi = s->SearchDocByName("Multiple Grayscale Image") != nullptr;
        EXPECT_EQ(s->SearchDocByName("Histogram")->GetCodeDLL(),
                  multi ? "vxim_510.dll" : "vximg510.dll")
            << id;
    }
    // Compares two truth values, so it fails both when 6110 has no extension and when another
    // study has one.
    for (const Study* s : list)
        EXPECT_EQ(s->GetExtList().empty(), s->GetUniqueId() != 6110) << s->GetUniqueId();
    const Study* s6110 = list.SearchByStudyId(6110, 6110);
    EXPECT_EQ(Names(s6110->GetExtList()),
              (std::vector<SV::String>{"Coord Trafo Ext", "Crystallo Ext"}));
    EXPECT_EQ(s6110->SearchExtByName("Crystallo Ext")->GetCodeDLL(), "vxcry510.dll");

    const Study* s1500 = list.SearchByStudyId(1500, 1500);
    EXPECT_EQ(Names(s1500->GetCtlList()),
              (std::vector<SV::String>{"Multiple Grayscale Display Control",
                                       "Publishing Layout Control", "Separator"}));
    EXPECT_EQ(s1500->GetCtlList().back()->GetCodeDLL(), "");
    EXPECT_EQ(s1500->GetDocList().front()->GetIdentifier(), "Preview");
    EXPECT_EQ(s1500->GetDocList().front()->GetCodeDLL(), "");
    EXPECT_EQ(s1500->GetManualList()[0]->GetIdentifier(), "Vexa ~Basic");
    // Manuals are stored as XModule entries too, so the PDF name comes back from GetCodeDLL.
    EXPECT_EQ(s1500->GetManualList()[0]->GetCodeDLL(), "Vexa Image Analyzer Basic.pdf");
    EXPECT_EQ(list.SearchByStudyId(5500, 5100)->GetManualList().back()->GetCodeDLL(),
              "Performing 1D-Multilabeling.pdf");
    EXPECT_EQ(list.SearchByStudyId(2300, 2300)->SearchCtlByName("1D TLC Control")->GetCodeDLL(),
              "vxd1t510.dll");
}

} // namespace VEXA_UNITY_ID
} // namespace
