// The column sets of the array, compare and slide result tables: counts,
// indexes, ids, titles, kinds, visibility, units, aliases and the
// sub-columns of the slide set.
#include "array/display/grid_report_interface.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Holds the column sets to literal tables and the fitted column widths to a brute-force search.
// Each table row gives one column's id, title, cell type and visibility; blocks shared between
// sets are joined in display order and Check walks them beside the real columns. The set tests
// then go on to change the same column object through the unit, link title or channel calls, so
// their later expectations depend on the order of those calls. The last test fills a grid with
// seeded texts and compares each fitted column with a clone given the widest text found by a plain
// scan.
struct Expected
{
    unsigned short id;
    const char* title;
    short type;
    bool shown;
};

// Compares by position, so a swapped pair of columns fails even when both exist. The parameter
// first is the counter value the set was started with: with 5, entry 0 must have index 5 and entry
// 3 index 8.
void Check(const ReportColumns& columns, const std::vector<Expected>& expected, short first)
{
    // Stops before expected is indexed past its end. The assertion returns from Check alone; the
    // calling test carries on.
    ASSERT_EQ(columns.GetCount(), int(expected.size()));
    for (int i = 0; i < columns.GetCount(); ++i) {
        const XColumn& c = *columns.GetEntry(i);
        const Expected& e = expected[size_t(i)];
        EXPECT_EQ(c.Id(), e.id) << i;
        EXPECT_EQ(c.GetName().StdString(), e.title) << i;
        EXPECT_EQ(c.GetCellType(), e.type) << e.title;
        EXPECT_EQ(c.IsVisible(), e.shown) << e.title;
        EXPECT_EQ(c.GetIndex(), first + i) << e.title;
    }
}

// Twelve leading columns common to all three sets. The slide test patches a copy by position
// (entries 2, 3, 4 and 7), so inserting or moving a row here means adjusting those subscripts too.
const std::vector<Expected> kHead = {{1, "Index", 1, true},          {2, "Label", 0, true},
                                     {25, "Label 1", 0, false},      {26, "Label 2", 0, false},
                                     {27, "Label 3", 0, false},      {23, "Row Index", 1, false},
                                     {24, "Column Index", 1, false}, {3, "Type", 0, true},
                                     {12, "Name", 0, true},          {13, "ID", 0, true},
                                     {35, "<unused>", 0, false},     {36, "<unused>", 0, false}};

// Twelve hidden trailing columns, again in all three sets. The slide test replaces the titles one
// for one in this order.
const std::vector<Expected> kGridIndex = {
    {29, "Row 1", 1, false},       {30, "Column 1", 1, false},
    {31, "Row 2", 1, false},       {32, "Column 2", 1, false},
    {33, "Row 3", 1, false},       {34, "Column 3", 1, false},
    {42, "Row Label 1", 0, false}, {43, "Column Label 1", 0, false},
    {44, "Row Label 2", 0, false}, {45, "Column Label 2", 0, false},
    {46, "Row Label 3", 0, false}, {47, "Column Label 3", 0, false}};

// Copies the blocks one after another; the order of the arguments is the column order Check
// demands.
std::vector<Expected> Join(std::initializer_list<std::vector<Expected>> parts)
{
    std::vector<Expected> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Part of the array and slide sets but not of the compare set.
const std::vector<Expected> kPositions = {
    {20, "x Position", 1, false}, {21, "y Position", 1, false}, {22, "Diameter", 1, false}};

TEST(ReportColumns, ArraySet)
{
    ReportColumns columns;
    short counter = 0;
    GridDotReportInterface::InitArrayColumns(columns, counter);
    // 12 head, 3 position, 22 value and 12 grid columns; the counter started at 0, so it ends at
    // the column count.
    EXPECT_EQ(counter, 49);
    const std::vector<Expected> values = {{7, "Area", 2, true},
                                          {4, "Integral", 2, true},
                                          {6, "Bkg", 2, true},
                                          {8, "Integral-Bkg", 2, true},
                                          {5, "Integral/Area", 2, false},
                                          {9, "Integral/Area-Bkg", 2, false},
                                          {54, "Mean", 2, true},
                                          {56, "Mean-Bkg", 2, true},
                                          {51, "Median", 2, true},
                                          {52, "Median-Bkg", 2, true},
                                          {50, "Homogeneity", 2, true},
                                          {53, "Saturated", 2, true},
                                          {15, "Average", 2, true},
                                          {41, "Average", 2, true},
                                          {17, "Deviation", 2, true},
                                          {19, "Deviation", 2, true},
                                          {39, "Quality", 0, true},
                                          {38, "Reference", 2, true},
                                          {11, "Normalized", 2, false},
                                          {61, "Normalized", 2, true},
                                          {62, "Bkg Normalized", 2, false},
                                          {63, "Log Normalized", 2, false}};
    Check(columns, Join({kHead, kPositions, values, kGridIndex}), 0);
    EXPECT_EQ(columns.ColumnById(1)->GetFullWidth(), 8);
    EXPECT_EQ(columns.ColumnById(1)->GetFlags(), 0x12 | XColumn::COL_VISIBLE);
    EXPECT_EQ(columns.ColumnById(7)->GetUnit().StdString(), "[pixel]");
    // Columns 15 and 41 share the title "Average", so the alias and the unit are what identify
    // this one.
    EXPECT_EQ(columns.ColumnById(41)->GetAlias().StdString(), "%Average-Bkg");
    EXPECT_EQ(columns.ColumnById(41)->GetUnit().StdString(), "[%]");
    EXPECT_EQ(columns.ColumnById(4)->GetAliasId(), 4);
    EXPECT_EQ(columns.ColumnById(61)->GetPrecision(), 4);
    // The cast gives null for a plain XColumn, so this proves the column's class and not just its
    // presence.
    EXPECT_NE(dynamic_cast<const URLColumn*>(columns.ColumnById(35)), nullptr);
    EXPECT_EQ(columns.ColumnById(12)->GetAlias().StdString(), "UrlLink1");
    // Column 12 has an alias text but no alias id, unlike column 4 above, whose alias id equals
    // its own id.
    EXPECT_EQ(columns.ColumnById(12)->GetAliasId(), -1);

    // Units: 5 and 9 per area; the plain unit without an area unit.
    GridReportInterface::InitArrayColumnsUnit(columns, SV::String("cts"), SV::String("mm²"), 0.04);
    EXPECT_EQ(columns.ColumnById(8)->GetUnit().StdString(), "[cts]");
    EXPECT_EQ(columns.ColumnById(5)->GetUnit().StdString(), "[cts/mm²]");
    // The factor is the reciprocal of the last argument: 1 / 0.04 = 25.
    EXPECT_DOUBLE_EQ(columns.ColumnById(9)->GetFactor(), 25);
    EXPECT_EQ(columns.ColumnById(61)->GetUnit().StdString(), "");
    // A second call on the same columns must replace the earlier units. With an empty area unit
    // the slash disappears too, while the factor still follows the area: 1 / 0.5 = 2.
    GridReportInterface::InitArrayColumnsUnit(columns, SV::String("OD"), SV::String(), 0.5);
    EXPECT_EQ(columns.ColumnById(9)->GetUnit().StdString(), "[OD]");
    EXPECT_DOUBLE_EQ(columns.ColumnById(9)->GetFactor(), 2);

    // Link titles from the grid's links; none without grid data.
    GridReportInterface::InitUrlColumnsHeader(columns, nullptr);
    EXPECT_EQ(columns.ColumnById(12)->GetName().StdString(), "Name");
    EXPECT_EQ(columns.ColumnById(35)->GetName().StdString(), "<unused>");
    GridData data;
    // This is a local copy, so the new name reaches the grid through SetUrlLink. Link 2 supplies
    // the title of column 13, link 1 that of column 12.
    UrlLink link = data.GetUrlLink(2);
    link.SetName(SV::String("Gene"));
    data.SetUrlLink(2, link);
    GridReportInterface::InitUrlColumnsHeader(columns, &data);
    EXPECT_EQ(columns.ColumnById(13)->GetName().StdString(), "Gene");
    // Link 1 was left alone, so its title is compared with whatever name the grid itself holds.
    EXPECT_EQ(columns.ColumnById(12)->GetName().StdString(),
              data.GetUrlLink(1).GetName().StdString());
}

TEST(ReportColumns, CompareSet)
{
    ReportColumns columns;
    short counter = 5;
    GridDotReportInterface::InitCompareColumns(columns, counter);
    // The counter continues from the caller's value: 12 head, 7 value and 12 grid columns after 5
    // give 36.
    EXPECT_EQ(counter, 5 + 31);
    const std::vector<Expected> values = {
        {39, "Quality", 0, true},        {61, "Normalized", 2, true},
        {62, "Bkg Normalized", 2, true}, {63, "Log Normalized", 2, true},
        {57, "Ratio", 2, true},          {59, "Log Ratio", 2, true},
        {0x7000, "Expression", 2, true}};
    Check(columns, Join({kHead, values, kGridIndex}), 5);
    EXPECT_EQ(columns.ColumnById(57)->GetPrecision(), 2);
}

TEST(ReportColumns, SlideSet)
{
    ReportColumns columns;
    short counter = 0;
    GridDotReportInterface::InitSlideColumns(columns, counter);
    // 12 head, 3 position, 23 value and 12 grid columns.
    EXPECT_EQ(counter, 50);
    // Works on a copy because kHead serves the other tests as well. Entries 2 to 4 are ids 25 to
    // 27, which get real titles here but stay hidden; entry 7 is id 3, hidden in this set.
    std::vector<Expected> head = kHead;
    head[2].title = "Field";
    head[3].title = "Block";
    head[4].title = "Spot";
    head[7].shown = false;
    const std::vector<Expected> values = {{7, "Area", 2, true},
                                          {4, "Integral", 2, true},
                                          {54, "Mean", 2, true},
                                          {51, "Median", 2, true},
                                          {55, "Bkg", 2, true},
                                          {8, "Integral-Bkg", 2, true},
                                          {56, "Mean-Bkg", 2, true},
                                          {52, "Median-Bkg", 2, true},
                                          {74, "Integral SD", 2, true},
                                          {75, "Bkg SD", 2, true},
                                          {53, "Saturated", 1, true},
                                          {50, "Homogeneity", 2, true},
                                          {64, "Probe Median", 2, true},
                                          {65, "Difference", 2, true},
                                          {66, "Rel. Difference", 2, true},
                                          {39, "Quality", 0, true},
                                          {60, "Reference", 2, true},
                                          {61, "Normalized", 2, true},
                                          {62, "Bkg Normalized", 2, true},
                                          {63, "Log Normalized", 2, true},
                                          {57, "Ratio", 2, true},
                                          {59, "Log Ratio", 2, true},
                                          {58, "Expression", 2, true}};
    std::vector<Expected> grid = kGridIndex;
    // Must keep twelve entries in the order of kGridIndex, since the loop below pairs them by
    // position.
    const char* const titles[] = {"Field Row",          "Field Column",       "Block Row",
                                  "Block Column",       "Spot Row",           "Spot Column",
                                  "Field Row Label",    "Field Column Label", "Block Row Label",
                                  "Block Column Label", "Spot Row Label",     "Spot Column Label"};
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i].title = titles[i];
    Check(columns, Join({head, kPositions, values, grid}), 0);
    // Masked so that the column's other flag bits may change without failing the test.
    EXPECT_EQ(columns.ColumnById(53)->GetFlags() & 0x10, 0x10);

    GridReportInterface::InitSlideColumnsUnit(columns, SV::String("cts"));
    EXPECT_EQ(columns.ColumnById(60)->GetUnit().StdString(), "[cts]");
    // The area keeps its own unit; the signal unit passed in must not overwrite it.
    EXPECT_EQ(columns.ColumnById(7)->GetUnit().StdString(), "[pixel]");

    // Both values have to be read before the channel count is set, as they are the baseline for
    // the checks after it.
    const short area = columns.ColumnById(7)->GetSubCount();
    const int sub = columns.ColumnById(4)->GetSubWidth();
    EXPECT_EQ(sub, 14);
    GridReportInterface::InitSlideColumnsChannelCount(columns, 3);
    EXPECT_EQ(columns.ColumnById(7)->GetSubCount(), area);
    EXPECT_EQ(columns.ColumnById(4)->GetSubCount(), 3);
    // The full width grows with the channels: 3 sub-columns of 14 give 42. Area and label are not
    // split by channel and keep their earlier sub-count.
    EXPECT_EQ(columns.ColumnById(4)->GetFullWidth(), 3 * sub);
    EXPECT_EQ(columns.ColumnById(58)->GetSubCount(), 3);
    EXPECT_EQ(columns.ColumnById(2)->GetSubCount(), area);
}

// Runs eight rounds of new random texts over one grid. The expected value is found the slow way,
// by forming every dot's text, so any shortcut inside FitSpotColumns has to arrive at the same
// string.
TEST(ReportColumns, SpotTextColumnsFitTheirWidestTextAsEveryTextFormed)
{
    // The label, type, name, identifier and link columns get the first of
    // their longest texts (or the header, where no text is longer) as when
    // every spot's text is formed and compared: seeded texts, empty ones,
    // marked spots and labels with and without a prefix.
    auto grid = gridtest::OneLevel<GridData>(gridtest::Fields(2, 3), [](short r, short c) {
        // The dimensions depend on the field's position, so fields differ in size and their labels
        // vary.
        auto info = gridtest::Spotting(short(3 + r), short(4 + c));
        if (c == 1) info->SetNumeration(NumerationInfo(0x1301, "spot"));
        return info;
    });
    std::vector<GridDot*> dots = gridtest::Dots(*grid);
    ASSERT_GT(dots.size(), 30u);
    std::mt19937 random(106);
    auto text = [&](uint32_t most) {
        // The length runs from 0 to most inclusive; text(0) is always empty.
        std::string t(random() % (most + 1), 'x');
        for (char& ch : t)
            ch = char('a' + random() % 26);
        return SV::String(t);
    };
    for (int round = 0; round < 8; ++round) {
        for (GridDot* dot : dots) {
            // About two names in three are empty, so the scan has to cope with gaps as well as
            // with texts of up to 12 letters.
            dot->SetName(random() % 3 ? SV::String() : text(12));
            // The limit grows with the round: in round 0 every identifier is empty and the header
            // must win, while round 7 allows up to 7 letters.
            dot->SetIdentifier(text(round));
            dot->SetLink3(random() % 5 ? SV::String() : text(20));
            dot->SetLink4(text(2));
            // Background and reference marks are drawn independently, so a dot may carry both, one
            // or neither.
            dot->SetBkg(random() % 7 == 0);
            dot->SetRef(random() % 9 == 0);
        }
        // A new column set each round, so no width fitted to earlier texts can carry over.
        ReportColumns fitted;
        short index = 1;
        GridDotReportInterface::InitArrayColumns(fitted, index);
        GridDotReportInterface::FitSpotColumns(fitted, dots, dots.size(), nullptr);
        using Text = SV::String (*)(const GridDot&);
        // Pairs each column id with the getter that forms its text. The lambdas capture nothing,
        // which lets them convert to the plain function pointer type.
        const std::pair<unsigned short, Text> columns[] = {
            {2, [](const GridDot& d) { return d.GetLabel(); }},
            {3, [](const GridDot& d) { return d.GetType(); }},
            {12, [](const GridDot& d) { return d.GetName(); }},
            {13, [](const GridDot& d) { return d.GetIdentifier(); }},
            {35, [](const GridDot& d) { return d.GetLink3(); }},
            {36, [](const GridDot& d) { return d.GetLink4(); }},
        };
        for (const auto& [id, of] : columns) {
            XColumn* column = fitted.ColumnById(id);
            ASSERT_NE(column, nullptr) << id;
            SV::String widest;
            for (const GridDot* dot : dots) {
                const SV::String t = of(*dot);
                // Strictly longer, so the first of several equally long texts is kept. This
                // matters because the strings themselves are compared below, not just their
                // lengths.
                if (t.Len() > widest.Len()) widest = t;
            }
            const SV::String header = column->GetHeader();
            // Setting the value on a clone passes the expected text through the same setter and
            // leaves the fitted column untouched. The clone is owned here and freed on each pass.
            std::unique_ptr<XColumn> expected(column->Clone());
            // On equal length the dot's text wins over the header; the header is used only when it
            // is strictly longer, as when all texts are empty and it is not.
            expected->SetWidestValue(widest.Len() >= header.Len() ? widest : header);
            EXPECT_EQ(column->GetWidestValue().StdString(), expected->GetWidestValue().StdString())
                << id << ", round " << round;
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
