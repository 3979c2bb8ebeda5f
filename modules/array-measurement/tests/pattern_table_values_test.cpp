// Numbers in the pattern tables ("arr-spot.tbl", "arr-field.tbl") that no
// description can hold: each is refused with the reader's error, and the
// message names the table and the line of the number. Sound numbers at the
// ends of their ranges read.
#include "modules/array-measurement/array_module.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {
namespace VEXA_UNITY_ID {

SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// A sound first description, then one whose line 12 of the file is the
// item, followed by the given size line.
std::string Table(const char* block, const std::string& item, const char* size)
{
    return std::string(block) + "\n{\nIDENTIFIER=1;\nNAME=\"First\";\nROWS=8;\nCOLUMNS=12;\n}\n" +
           block + "\n{\nIDENTIFIER=2;\nNAME=\"Second\";\n" + item + "\n" + size + "\n}\n";
}

// The table of the block read: its error and the descriptions read.
std::pair<XERROR, int> ReadTableOf(const std::string& block)
{
    if (block == "SPOTTING") {
        SpottingMatrixInfoList list;
        const XERROR e = ReadSpottingPatterns(list);
        return {e, list.GetCount()};
    }
    FieldMatrixInfoList list;
    const XERROR e = ReadFieldPatterns(list);
    return {e, list.GetCount()};
}

// Regression: ROWS of -1, 0, 32768, 2^31, 2^62, nan, x or nothing read as a
// pattern of 0 rows, and a spot radius of -1, nan or 1e308 was kept, each
// with error 0.
TEST(PatternTableValues, NumbersNoDescriptionHoldsAreRefusedAtTheirLine)
{
    VexaTest::TempFolder dir("pattern-values");
    InitArrayConfigTables(S(dir.Path()));
    struct Case
    {
        const char* item;
        bool sound;
    };
    const Case common[] = {
        {"ROWS=-1;", false},
        {"ROWS=0;", false},
        {"ROWS=32768;", false},
        {"ROWS=2147483648;", false},
        {"ROWS=4611686018427387904;", false},
        {"ROWS=nan;", false},
        {"ROWS=x;", false},
        {"ROWS=;", false},
        {"COLUMNS=65537;", false},
        {"XRESOLUTION=-0.1;", false},
        {"YRESOLUTION=nan;", false},
        {"ROWS=1;", true},
        {"ROWS=300;", true},
        {"XRESOLUTION=0;", true},
    };
    const Case spotting[] = {
        {"SPOTRADIUS=-1;", false},       {"SPOTRADIUS=nan;", false},
        {"SPOTRADIUS=1e308;", false},    {"SPOTRADIUS=16383.5;", false},
        {"MAXRADIUS=-0.5;", false},      {"SHAPEWIDTH=inf;", false},
        {"LOCALBKGWIDTH=1e308;", false}, {"LOCALRINGWIDTH=nan;", false},
        {"SPOTRADIUS=0;", true},         {"SPOTRADIUS=16383;", true},
        {"LOCALINFLATEWIDTH=-1;", true},
    };
    auto check = [&](const std::string& block, const Case& c) {
        SCOPED_TRACE(block + " " + c.item);
        const std::string path = dir / (block == "SPOTTING" ? "arr-spot.tbl" : "arr-field.tbl");
        // Rows and columns of their own only where the item is no size.
        const std::string item = c.item;
        const bool size = item.rfind("ROWS", 0) == 0 || item.rfind("COLUMNS", 0) == 0;
        ASSERT_TRUE(VexaTest::WriteFile(
            path, Table(block.c_str(), item, size ? "LABELCODE=4865;" : "ROWS=2;COLUMNS=3;")));
        const auto [error, count] = ReadTableOf(block);
        if (c.sound) {
            EXPECT_EQ(error, XERR_NONE);
            EXPECT_EQ(count, 2);
            EXPECT_EQ(TablePlace(S(path)).StdString(), path) << "no line without an error";
            return;
        }
        EXPECT_EQ(error, XERR_BADDATA);
        EXPECT_EQ(TablePlace(S(path)).StdString(), path + ", line 12");
    };
    for (const char* block : {"FIELDMATRIXINFO", "SPOTTING"})
        for (const Case& c : common)
            check(block, c);
    for (const Case& c : spotting)
        check("SPOTTING", c);
    ResetArrayConfigTables();
}

TEST(PatternTableValues, ARadiusThatIsNotSetIsLeftOutWhenWritten)
{
    // A common description of spots of several sizes holds the radius -1
    // (not set); stored, it reads back with the default radius instead of
    // making the table unreadable.
    VexaTest::TempFolder dir("pattern-values");
    InitArrayConfigTables(S(dir.Path()));
    auto info = std::make_shared<SpottingMatrixInfo>(2, 3);
    info->SetName(S("Common"));
    info->SetSpotRadius(-1);
    info->SetMaxRadius(-1);
    SpottingMatrixInfoList list;
    list.AddEntry(info);
    ASSERT_EQ(WriteSpottingPatterns(list), XERR_NONE);
    SpottingMatrixInfoList back;
    ASSERT_EQ(ReadSpottingPatterns(back), XERR_NONE);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back[0]->GetSpotRadius(), SpottingMatrixInfo::DEFAULT_RADIUS);
    EXPECT_EQ(back[0]->GetRows(), 2);
    ResetArrayConfigTables();
}

} // namespace VEXA_UNITY_ID
} // namespace
