// The band table's export on save writes the bands the evaluation holds:
// also for an evaluation that was opened and saved again without its
// profile window ever shown (its table had no rows until a window built
// them), read back by Python's csv.
#include "graphtable/documents/report_export_parameter.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "modules/testing/module_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

class ExportOnSave : public d1test::ScreenTest
{
};

TEST_F(ExportOnSave, WritesTheBandsOfAnEvaluationWhoseWindowWasNeverShown)
{
    Open();
    DrawThree();
    int bands = 0;
    for (LaneIndex i = 0; i < 3; ++i)
        for (int at : {20, 90}) {
            (void)AddBand(i, at, at + 30);
            ++bands;
        }
    const std::string file = dir / "gel.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);

    // Opened as the program opens it, no window shown, saved again.
    XData* read = NewData(tiff);
    ASSERT_EQ(moduletest::Read(*read, *study, file), XERR_NONE);
    app.InitData(*read, INITDATA_LOADED);
    LaneDocData* again = Lanes(read);
    ASSERT_EQ(again->GetLanes().GetCount(), 3);
    TableConfiguredExportParameter p(again->GetTableExportParameter());
    p.SetAutoExportSetting(TableConfiguredExportParameter::EXPORT_AUTOMATIC);
    p.SetWithParameter(false);
    p.SetWithProperties(false);
    again->SetTableExportParameter(p);
    const std::string saved = dir / "again.vdx";
    ASSERT_TRUE(doc->ExportDoc(*read, d1test::S(saved), SV::String("VEXA Data Format")));

    std::string exported;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().extension() == ".txt") exported = entry.path().string();
    ASSERT_FALSE(exported.empty()) << "the export beside the evaluation";
    const VexaTest::ProgramResult r = d1test::Python(
        dir,
        "import csv, sys\n"
        "rows = [r for r in csv.reader(open(sys.argv[1], newline='', encoding='cp1252'),\n"
        "                              delimiter='\\t') if r]\n"
        "print(len(rows))\n",
        {exported});
    ASSERT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(std::stoi(r.output), bands + 1) << "the header line and one row per band";
}

} // namespace VEXA_UNITY_ID
} // namespace
