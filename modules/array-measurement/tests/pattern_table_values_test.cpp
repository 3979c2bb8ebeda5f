// Numbers in the pattern tables ("arr-spot.tbl", "arr-field.tbl") that no
// description can hold: each is refused with the reader's error, and the
// message names the table and the line of the number. Sound numbers at the
// ends of their ranges read.
#include "modules/array-measurement/array_module.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// A sound first description, then one whose line 12 of the file is the
// item, followed by the given size lines and, in a spotting table, the
// radii the item does not give.
std::string Table(const char* block, const std::string& item, const char* size)
{
    const bool spotting = std::string(block) == "SPOTTING";
    const auto gives = [&item](const char* a, const char* b) {
        return item.rfind(a, 0) == 0 || item.rfind(b, 0) == 0;
    };
    std::string radii;
    if (spotting && !gives("SPOTRADIUS", "SHAPEWIDTH")) radii += "SPOTRADIUS=4.5;\n";
    if (spotting && !gives("MAXRADIUS", "SHAPEHEIGHT")) radii += "MAXRADIUS=4.5;\n";
    return std::string(block) + "\n{\nIDENTIFIER=1;\nNAME=\"First\";\nROWS=8;\nCOLUMNS=12;" +
           (spotting ? "SPOTRADIUS=4.5;MAXRADIUS=4.5;" : "") + "\n}\n" + block +
           "\n{\nIDENTIFIER=2;\nNAME=\"Second\";\n" + item + "\n" + size + "\n" + radii + "}\n";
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
        const char* size = item.rfind("ROWS", 0) == 0      ? "COLUMNS=3;"
                           : item.rfind("COLUMNS", 0) == 0 ? "ROWS=2;"
                                                           : "ROWS=2;COLUMNS=3;";
        ASSERT_TRUE(VexaTest::WriteFile(path, Table(block.c_str(), item, size)));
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

TEST(PatternTableValues, ARadiusThatIsNotSetIsWrittenAsTheDefault)
{
    // A common description of spots of several sizes holds the radius -1
    // (not set); stored, it reads back with the default radius instead of
    // making the table unreadable (and its record keeps both radius lines).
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

// Regression: the pattern tables written before this version left out the
// radius lines of a pattern whose radius was not set; such a record was
// refused (error 17) and with it the whole table. The table as that writer
// wrote it reads whole, the radii left out not set, the others as stored.
TEST(PatternTableValues, ATableOfTheEarlierWriterReads)
{
    VexaTest::TempFolder dir("pattern-earlier");
    InitArrayConfigTables(S(dir.Path()));
    SpottingMatrixInfoList list;
    for (const char* name : {"Sized", "Common"}) {
        auto info = std::make_shared<SpottingMatrixInfo>(2, 3);
        info->SetName(S(name));
        list.AddEntry(info);
    }
    list[0]->SetSpotRadius(7);
    list[0]->SetMaxRadius(9.5);
    list[1]->SetSpotRadius(-1);
    list[1]->SetMaxRadius(-1);
    ASSERT_EQ(WriteSpottingPatterns(list), XERR_NONE);
    // The earlier writer: a radius outside 0 to 16383 had no line.
    const std::string path = dir / "arr-spot.tbl";
    std::ifstream in(path);
    std::string text, line;
    int record = 0, dropped = 0;
    while (std::getline(in, line)) {
        if (line == "SPOTTING") ++record;
        if (record == 2 &&
            (line.rfind("SPOTRADIUS=", 0) == 0 || line.rfind("MAXRADIUS=", 0) == 0)) {
            ++dropped;
            continue;
        }
        text += line + "\n";
    }
    in.close();
    ASSERT_EQ(dropped, 2);
    ASSERT_TRUE(VexaTest::WriteFile(path, text));
    SpottingMatrixInfoList back;
    ASSERT_EQ(ReadSpottingPatterns(back), XERR_NONE);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back[0]->GetSpotRadius(), 7);
    EXPECT_EQ(back[0]->GetMaxRadius(), 9.5);
    EXPECT_EQ(back[1]->GetName(), "Common");
    EXPECT_EQ(back[1]->GetSpotRadius(), -1) << "not set";
    EXPECT_EQ(back[1]->GetMaxRadius(), -1) << "not set";
    EXPECT_EQ(back[1]->GetRows(), 2);
    EXPECT_EQ(back[1]->GetCols(), 3);
    ResetArrayConfigTables();
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Regression: a table whose record lost its "SPOTTING" line read as one
// pattern fewer with error 0. A record without the lines that make it (its
// label, "ROWS" and "COLUMNS") is refused, at the line where it ends or,
// without its label, at its brace. A spotting pattern without a radius line
// reads that radius as not set (writers before this version left out a
// radius not set).
TEST(PatternTableValues, ARecordWithoutTheLinesThatMakeItIsRefused)
{
    VexaTest::TempFolder dir("pattern-lines");
    InitArrayConfigTables(S(dir.Path()));
    struct Case
    {
        const char* table;
        const char* dropped; // the first line of the second record that begins so
        XERROR error;
    };
    const Case cases[] = {
        {"arr-spot.tbl", nullptr, XERR_NONE},
        {"arr-spot.tbl", "SPOTTING", XERR_BADFORMAT},
        {"arr-spot.tbl", "SPOTRADIUS=", XERR_NONE},
        {"arr-spot.tbl", "MAXRADIUS=", XERR_NONE},
        {"arr-spot.tbl", "ROWS=", XERR_BADDATA},
        {"arr-spot.tbl", "COLUMNS=", XERR_BADDATA},
        {"arr-spot.tbl", "NAME=", XERR_NONE},
        {"arr-spot.tbl", "LOCALRINGWIDTH=", XERR_NONE},
        {"arr-field.tbl", nullptr, XERR_NONE},
        {"arr-field.tbl", "FIELDMATRIXINFO", XERR_BADFORMAT},
        {"arr-field.tbl", "ROWS=", XERR_BADDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " without " + (c.dropped ? c.dropped : "nothing"));
        std::ifstream in(VexaTest::SourceDir() + "/array/tests/data/" + c.table);
        const std::string whole((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<std::string> lines = Lines(whole);
        const std::string label =
            c.table == std::string("arr-spot.tbl") ? "SPOTTING" : "FIELDMATRIXINFO";
        // The second record: from its label line to its closing brace.
        size_t begin = 0, seen = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == label && ++seen == 2) begin = i;
        ASSERT_GT(begin, 0u);
        int wrongLine = 0;
        std::string text;
        bool done = !c.dropped;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!done && i >= begin && lines[i].rfind(c.dropped, 0) == 0) {
                done = true;
                continue;
            }
            text += lines[i] + "\n";
        }
        ASSERT_TRUE(done) << "the record has the line";
        const std::string path = dir / c.table;
        ASSERT_TRUE(VexaTest::WriteFile(path, text));
        const auto [error, count] = ReadTableOf(label == "SPOTTING" ? "SPOTTING" : "FIELD");
        EXPECT_EQ(error, c.error);
        if (c.error == XERR_NONE) {
            EXPECT_EQ(size_t(count), seen) << "every record read";
            continue;
        }
        // The place named: the brace of a record without its label, else
        // the record's closing brace.
        const std::vector<std::string> read = Lines(text);
        size_t at = begin;
        if (c.error == XERR_BADFORMAT) {
            while (at < read.size() && read[at] != "{")
                ++at;
        } else {
            int depth = 0;
            for (at = begin + 1; at < read.size(); ++at) {
                if (read[at] == "{") ++depth;
                if (read[at] == "}" && --depth == 0) break;
            }
        }
        wrongLine = int(at) + 1;
        EXPECT_EQ(TablePlace(S(path)).StdString(), path + ", line " + std::to_string(wrongLine));
    }
    ResetArrayConfigTables();
}

} // namespace VEXA_UNITY_ID
} // namespace
