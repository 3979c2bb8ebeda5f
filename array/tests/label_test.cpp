// Label texts of the numeration schemes: the examples of every scheme as one
// table, letter labels against Python's bijective base 26, precisions, the
// edge labels and the pattern labels.
#include "array/grid/grid_label_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/array_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;

struct Cell
{
    short r, c;
    bool withPrefix, withMarks;
};

SpottingMatrixInfo Described(short rows, short cols, uint16_t code, const char* prefix = "")
{
    SpottingMatrixInfo info(rows, cols);
    info.SetNumeration(NumerationInfo(code, prefix));
    return info;
}

// A 2 x 2 pattern of the given entries.
PatternInfo Pattern(const std::vector<PatternEntry>& entries)
{
    PatternInfo p;
    p.Size(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        p.data()[i] = entries[i];
    return p;
}

TEST(Labels, ExamplesOfEveryScheme)
{
    // Cell labels of the matrix, sequential and pattern schemes.
    const PatternInfo marks = Pattern({{PatternEntry::TYPE_LETTERED, 12, 1},
                                       {PatternEntry::TYPE_CONTROL, 3, -1},
                                       {PatternEntry::TYPE_LETTERED, 7, 0},
                                       {0, 7, -1}});
    const PatternInfo seven = Pattern({{PatternEntry::TYPE_LETTERED, 7, 0},
                                       {0, 7, -1},
                                       {PatternEntry::TYPE_CONTROL, 3, -1},
                                       {PatternEntry::TYPE_GUIDE, -1, -1}});
    const struct
    {
        short rows, cols;
        uint16_t code;
        const char* prefix;
        Cell cell;
        const char* label;
        const PatternInfo* pattern;
    } cases[] = {
        {8, 12, 0x1301, "", {0, 0, true, true}, "A1", nullptr},
        {8, 12, 0x1301, "", {1, 11, true, true}, "B12", nullptr},
        {8, 12, 0x1301, "", {7, 0, true, true}, "H1", nullptr},
        {8, 12, 0x1311, "", {7, 0, true, true}, "A1", nullptr},   // counted from the bottom
        {8, 12, 0x1371, "", {1, 11, true, true}, "B12", nullptr}, // transposed: only the serial
        {12, 150, 0x4401, "", {0, 0, true, true}, "01001", nullptr},
        {12, 150, 0x4401, "", {11, 149, true, true}, "12150", nullptr},
        {8, 12, 0x1302, "", {0, 0, true, true}, "1A", nullptr},
        {3, 3, 0x1101, "R;C", {0, 0, true, true}, "R1C1", nullptr},
        {3, 3, 0x1101, "R;C", {0, 0, false, true}, "1C1", nullptr},
        {26, 26, 0x2201, "R;C", {25, 0, true, true}, "za", nullptr},
        {10, 10, 0x0403, "", {0, 0, true, true}, "001", nullptr},
        {10, 10, 0x0403, "", {9, 9, true, true}, "100", nullptr},
        {10, 10, 0x0303, "", {1, 1, true, true}, "L", nullptr},
        {10, 10, 0x0303, "", {2, 6, true, true}, "AA", nullptr},
        {10, 10, 0x0203, "S", {0, 3, true, true}, "Sd", nullptr},
        {10, 10, 0x0003, "S", {2, 6, false, true}, "27", nullptr},
        {30, 30, 0x1301, "", {27, 0, true, true}, "AB1", nullptr},
        {2, 2, 0x0004, "", {0, 0, true, true}, "12b", &marks},
        {2, 2, 0x0004, "", {0, 1, true, true}, "c3", &marks},
        {2, 2, 0x0004, "", {0, 0, true, false}, "12", &marks},
        {2, 2, 0x0004, "", {0, 1, true, false}, "", &marks},
        {2, 2, 0x0104, "P", {0, 0, true, true}, "P7a", &seven},
        {8, 12, 0x0009, "", {0, 0, true, true}, "", nullptr}, // no labelling scheme
    };
    for (const auto& t : cases) {
        SpottingMatrixInfo info(t.rows, t.cols);
        if (t.pattern) info.SetRepeatPattern(*t.pattern);
        info.SetNumeration(NumerationInfo(t.code, t.prefix));
        EXPECT_EQ(info.GetLabelText(t.cell.r, t.cell.c, t.cell.withPrefix, t.cell.withMarks),
                  t.label)
            << std::hex << t.code << std::dec << " cell " << t.cell.r << "," << t.cell.c;
    }

    const SpottingMatrixInfo plate = Described(8, 12, 0x1301);
    EXPECT_EQ(plate.GetRowLabelText(7, 0, false), "H");
    EXPECT_EQ(plate.GetColLabelText(0, 11, false), "12");
    EXPECT_EQ(plate.GetLeftLabelText(1), " B ");
    EXPECT_EQ(plate.GetTopLabelText(2), " 3 ");
    const SpottingMatrixInfo turned = Described(8, 12, 0x1371);
    EXPECT_EQ(turned.GetRowLabelText(7, 3, false), "H") << "the rows keep their letters";
    EXPECT_EQ(turned.GetBottomLabelText(3), " 4 ");
}

TEST(Labels, PatternLabels)
{
    // Pattern schemes label a cell by its entry, at its matrix coordinates
    // whatever the orientation; marks and letters only when asked; the
    // split labels of option 0x100; zero padding of option 0x200.
    const PatternInfo a = Pattern({{PatternEntry::TYPE_LETTERED, 12, 1},
                                   {PatternEntry::TYPE_CONTROL, 3, -1},
                                   {0, 4, -1},
                                   {PatternEntry::TYPE_EMPTY, -1, -1}});
    const PatternInfo b = Pattern({{PatternEntry::TYPE_LETTERED, 7, 0},
                                   {0, 7, -1},
                                   {PatternEntry::TYPE_CONTROL, 3, -1},
                                   {PatternEntry::TYPE_GUIDE, -1, -1}});
    const struct
    {
        const PatternInfo* pattern;
        const char* prefix;
        uint16_t code;
        Cell cell;
        const char* label;
        const char* pre;
        const char* post;
    } cases[] = {
        {&a, "", 0x0004, {0, 0, true, true}, "12b", "", "12b"},
        {&a, "", 0x0004, {0, 0, true, false}, "12", "", "12"},
        {&a, "", 0x0004, {0, 1, true, true}, "c3", "", "c3"},
        {&a, "", 0x0004, {0, 1, true, false}, "", "", ""},
        {&a, "", 0x0004, {1, 1, true, true}, "e", "", "e"},
        {&a, "", 0x0204, {1, 0, true, true}, "04", "", "04"},
        {&a, "", 0x0404, {0, 0, true, true}, "12", "", "12"},
        {&a, "", 0x0005, {0, 0, true, true}, "12b", "", "12b"},
        {&a, "", 0x0024, {0, 1, true, true}, "c3", "", "c3"}, // turned: still the matrix cell
        {&a, "", 0x0074, {1, 0, true, true}, "4", "", "4"},
        {&b, "P", 0x0104, {0, 0, true, true}, "P7a", "P7", "a"},
        {&b, "P", 0x0104, {0, 1, true, true}, "P7", "P7", ""},
        {&b, "P", 0x0104, {0, 0, false, true}, "7a", "7", "a"},
        {&b, "P", 0x0104, {1, 0, true, true}, "Pc3", "", "c3"},
        {&b, "P", 0x0104, {1, 1, true, false}, "P", "", ""},
        {&b, "P", 0x0504, {0, 0, true, true}, "P7", "P7", ""}, // no letters
    };
    for (const auto& t : cases) {
        SpottingMatrixInfo info(2, 2);
        info.SetRepeatPattern(*t.pattern);
        info.SetLabelPattern(*t.pattern);
        info.SetNumeration(NumerationInfo(t.code, t.prefix));
        const Cell& c = t.cell;
        EXPECT_EQ(info.GetLabelText(c.r, c.c, c.withPrefix, c.withMarks), t.label)
            << std::hex << t.code << " " << t.label;
        EXPECT_EQ(info.GetPreLabelText(c.r, c.c, c.withPrefix), t.pre) << std::hex << t.code;
        EXPECT_EQ(info.GetPostLabelText(c.r, c.c, c.withMarks), t.post) << std::hex << t.code;
    }
}

TEST(Labels, LettersAreBijectiveBase26AsPython)
{
    // Every letter label from 0 to 20,000 equals Python's bijective base
    // 26: one- and two-letter labels up to 675 as the letter code, and no
    // label repeated beyond. The sequential scheme labels a row with them.
    const auto rows = Rows(RunScript("letters.py", "20000"));
    ASSERT_EQ(rows.size(), 20001u) << "python3 must be installed";
    const SpottingMatrixInfo row = Described(1, 20001, 0x0303);
    for (int n = 0; n <= 20000; ++n) {
        ASSERT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(n, 'A', 'Z').StdString(), rows[n][0]) << n;
        if (n % 97 == 0) {
            ASSERT_EQ(row.GetLabelText(0, short(n), true, true).StdString(), rows[n][0]) << n;
        }
    }
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(675, 'A', 'Z'), "YZ");
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(676, 'A', 'Z'), "ZA");
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(701, 'A', 'Z'), "ZZ");
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(702, 'A', 'Z'), "AAA");
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(51, 'a', 'z'), "az");
    EXPECT_EQ(GridMatrixInfo::LabelInfo::BuildLabel(-1, 'A', 'Z'), "");
}

TEST(Labels, Precisions)
{
    // The number of digits of the largest value.
    GridMatrixInfo::LabelInfo info;
    const struct
    {
        int32_t n;
        short digits;
    } cases[] = {{9, 1}, {10, 2}, {0, 0}, {-5, 0}, {99999, 5}, {100000, 6}};
    for (const auto& c : cases) {
        info.SetMaxRows(c.n);
        EXPECT_EQ(info.GetRowPrecision(), c.digits) << c.n;
    }
    info.SetMaxSeq(150);
    EXPECT_EQ(info.GetColPrecision(), 3);
    EXPECT_EQ(info.GetColLabel(4, true), "005");
}

TEST(Labels, NumbersAsPrintf)
{
    // The numbers of labels are formed without printf; they read as its
    // "%.*d" (or "%d" without a precision) in 32 bytes.
    for (int32_t n :
         {0, 1, 7, 9, 10, 99, 100, 12345, 32767, 65536, 2147483647, -1, -42, -2147483647 - 1}) {
        for (int precision : {-3, 0, 1, 2, 3, 5, 9, 10, 11, 30, 31, 32, 40}) {
            char buf[32];
            if (precision > 0)
                std::snprintf(buf, sizeof buf, "%.*d", precision, n);
            else
                std::snprintf(buf, sizeof buf, "%d", n);
            EXPECT_EQ(GridMatrixInfo::LabelInfo::Number(n, precision).StdString(), buf)
                << n << " at " << precision;
        }
    }
}

TEST(Labels, CellLengthsAsTheFormedTexts)
{
    // The length of every cell's own label part and the longest of them,
    // worked out without the texts, equal those of the formed texts: seeded
    // codes of every scheme, sign, orientation and option, prefixes (one
    // long enough that joining meets the text limit), and patterns of every
    // entry type with numbers and letters of every kind.
    Random random(2024);
    const SV::String longPrefix(std::string(40000, 'p').c_str());
    const char* const prefixes[] = {"", "R;C", "spot", "a;", ";b", "x;yy;z"};
    auto seededPattern = [&](int32_t cells) {
        PatternInfo p;
        p.Size(cells);
        const uint16_t types[] = {0, PatternEntry::TYPE_EMPTY, PatternEntry::TYPE_GUIDE,
                                  PatternEntry::TYPE_LETTERED, PatternEntry::TYPE_CONTROL};
        for (int32_t i = 0; i < cells; ++i) {
            const int32_t numbers[] = {random.Below(30) - 5, random.Below(100000),
                                       int32_t(random.Next()), -int32_t(random.Below(1000))};
            p.data()[i] = PatternEntry(types[random.Below(5)], numbers[random.Below(4)],
                                       int16_t(random.Below(40) - 5));
        }
        return p;
    };
    for (int round = 0; round < 400; ++round) {
        const short rows = short(1 + random.Below(round % 10 == 0 ? 120 : 30));
        const short cols = short(1 + random.Below(round % 10 == 1 ? 120 : 30));
        // Scheme 1 to 5 (and now and then one of none), with random signs,
        // orientation and options.
        const uint16_t scheme = uint16_t(round % 23 == 0 ? 0 : 1 + random.Below(5));
        const uint16_t code = uint16_t((random.Next() & 0xFFF0u) | scheme);
        const SV::String prefix =
            round % 37 == 0 ? longPrefix + ";" + longPrefix : SV::String(prefixes[random.Below(6)]);
        SpottingMatrixInfo info(rows, cols);
        info.SetRepeatPattern(seededPattern(int32_t(rows) * cols));
        info.SetLabelPattern(seededPattern(int32_t(rows) * cols));
        info.SetNumeration(NumerationInfo(code, prefix));
        int32_t longest = 0;
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c) {
                const SV::String text =
                    info.GetPreLabelText(r, c, true) + info.GetPostLabelText(r, c, true);
                ASSERT_EQ(info.GetCellLabelLength(r, c), int32_t(text.Len()))
                    << "code " << std::hex << code << std::dec << " cell " << r << "," << c
                    << " of " << rows << " x " << cols << ": " << text.GetStr();
                longest = std::max(longest, int32_t(text.Len()));
            }
        ASSERT_EQ(info.GetMaxCellLabelLength(), longest)
            << "code " << std::hex << code << std::dec << " " << rows << " x " << cols;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
