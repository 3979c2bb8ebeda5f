// The cells of the array result tables: every value id of the spot and
// value cell functions, the quality texts, the probe statistics cells and
// the slide and compare ratio, log-ratio and expression cells.
#include "array/display/grid_report_interface.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "framework/data/x_doc_data.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

XColumn Column(unsigned short id, short channel = 0, double factor = 1)
{
    XColumn c(id, CellValue::TYPE_DOUBLE, SV::String("c"), 3, 0, 10, 0);
    c.SetFactor(factor);
    c.SetSubId(channel);
    return c;
}

// "--", "not def." or the number's text with 6 decimals.
std::string Show(const CellValue& cell)
{
    const std::string text = cell.GetText().StdString();
    if (text == "--" || text == "not def." || cell.Is(CellValue::TYPE_STRING)) return text;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", double(cell));
    return buf;
}

std::string DotCell(unsigned short id, const GridDot& dot, short channel = 0, double factor = 1)
{
    CellValue cell;
    GridReportInterface::GetDotCellValue(Column(id, channel, factor), dot, cell);
    return Show(cell);
}

std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

TEST(ReportCells, ColumnIds)
{
    const std::pair<short, unsigned short> ops[] = {
        {0, 0}, {1, 0x1000}, {2, 0x2000}, {3, 0x3000}, {4, 0x4000}, {5, 0}, {0x104, 0}};
    for (const auto& [op, id] : ops)
        EXPECT_EQ(GridReportInterface::GetOperationColumn(op), id) << op;
    const unsigned short ids[] = {4, 8, 5, 9, 61, 10, 54, 56, 51, 52, 0, 0, 0};
    for (short k = 0; k < 13; ++k)
        EXPECT_EQ(GridReportInterface::GetElementalColumn(k), ids[k]) << k;
    EXPECT_EQ(GridReportInterface::GetElementalColumn(0x807), 56);
}

TEST(ReportCells, ValueIdsByState)
{
    // none: a fresh record; integrated: I 1000 over 40 pixels; corrected:
    // also the background 5 per pixel, median, deviations, normalised;
    // empty: integrated over no pixel (diameter 0), with the background,
    // deviations and reference of its place: every value of its own pixels
    // is "--", its area, diameter, saturated count, background and
    // reference are shown.
    GridDot dot;
    dot.ResizeValues(4);
    GridDotValues& in = dot.GetValues(1);
    in.SetArea(40);
    in.SetIntegral(1000);
    in.SetSaturated(-1);
    GridDotValues& c = dot.GetValues(2);
    c.SetArea(40);
    c.SetDiameter(7);
    c.SetIntegral(1000);
    c.SetBackground(5);
    c.SetMedian(30);
    c.SetFGDeviation(2.5);
    c.SetBGDeviation(1.5);
    c.SetDeviation(4);
    c.SetNormalized(0.25);
    c.SetBkgNormalized(0.125);
    c.SetReference(9);
    c.SetSaturated(0);
    GridDotValues& e = dot.GetValues(3);
    e.SetArea(0);
    e.SetDiameter(0);
    e.SetIntegral(0);
    e.SetBackground(5);
    e.SetMedian(0);
    e.SetFGDeviation(0);
    e.SetBGDeviation(1.5);
    e.SetDeviation(4);
    e.SetNormalized(GridDotValues::NOT_FORMED);
    e.SetBkgNormalized(0.125);
    e.SetReference(9);
    e.SetSaturated(0);
    struct Case
    {
        unsigned short id;
        std::string none, integrated, corrected, empty;
    };
    const std::string na = "--";
    const Case cases[] = {
        {4, na, Num(1000), Num(1000), na},
        {5, na, Num(25 * 2), Num(25 * 2), na}, // factor 2
        {6, na, na, Num(200), na},
        {7, Num(0), Num(40), Num(40), Num(0)},
        {8, na, na, Num(800), na},
        {0x4008, na, na, Num(800), na},
        {9, na, na, Num(40), na},
        {10, na, na, Num(25), na},
        {11, na, na, Num(25), na},
        {22, Num(0), Num(0), Num(7), Num(0)},
        {37, na, na, Num(9), Num(9)},
        {60, na, na, Num(9), Num(9)},
        {50, na, na, Num(20), na},
        {51, na, na, Num(30), na},
        {52, na, na, Num(25), na},
        {53, Num(0), na, Num(0), Num(0)},
        {54, na, Num(25), Num(25), na},
        {55, na, na, Num(5), Num(5)},
        {56, na, na, Num(20), na},
        {61, na, na, Num(0.25), na},
        {62, na, na, Num(0.125), Num(0.125)},
        {63, na, na, Num(-2), na},
        {74, na, na, Num(2.5), na},
        {75, na, na, Num(1.5), Num(1.5)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DotCell(k.id, dot, 0, 2), k.none) << k.id;
        EXPECT_EQ(DotCell(k.id, dot, 1, 2), k.integrated) << k.id;
        EXPECT_EQ(DotCell(k.id, dot, 2, 2), k.corrected) << k.id;
        EXPECT_EQ(DotCell(k.id, dot, 3, 2), k.empty) << "no pixels, " << k.id;
    }
    // A channel the spot lacks is not available.
    EXPECT_EQ(DotCell(4, dot, 5), "--");
    // Homogeneity of a spot whose integral per area minus background is 0.
    c.SetBackground(25);
    EXPECT_EQ(DotCell(50, dot, 2), "not def.");
    // An id the functions do not know leaves the cell alone.
    CellValue cell;
    cell.SetValue(7.0);
    GridReportInterface::GetDotCellValue(Column(99, 2), dot, cell);
    EXPECT_EQ(double(cell), 7.0);
}

TEST(ReportCells, NumbersOfValueColumnsAsTheirCells)
{
    // The number a sort takes straight from a spot's values is the number
    // of the cell (double of it, also of "--" and "not def."), bit for bit,
    // for every column id, over seeded records of every state (integrated
    // or not, with background, normalised, no pixels, undefined, huge,
    // negative, zero area), channels the spot has and lacks, and factors;
    // the columns that are no plain value are left to the cell.
    std::mt19937 random(4711);
    auto pick = [&](std::initializer_list<double> choices) {
        return *(choices.begin() + random() % choices.size());
    };
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        GridDot dot;
        dot.ResizeValues(short(1 + random() % 3));
        for (short c = 0; c < dot.GetChannels(); ++c) {
            GridDotValues& v = dot.GetValues(c);
            v.SetArea(int32_t(pick({0, 1, 29, 300, -4})));
            if (random() % 4) v.SetIntegral(pick({0, 1234.5, -3, 1e100, 1e-11, 5e99}));
            if (random() % 3) v.SetBackground(pick({0, 2.5, 1e100, -1e100, 41.25}));
            v.SetMedian(pick({1e100, 17, -1e100, 0}));
            v.SetDeviation(pick({1e100, 0.5, 0, 3e5}));
            v.SetFGDeviation(pick({1e100, 2, 0}));
            v.SetBGDeviation(pick({1e100, 1, 0}));
            v.SetNormalized(pick({1e100, 0.5, 4, 1e-12, -2, 0}));
            v.SetReference(pick({1e100, 7, -1e100}));
            v.SetBkgNormalized(pick({0, 0.25, 1e100}));
            v.SetSaturated(int32_t(pick({-1, 0, 3})));
            v.SetDiameter(short(pick({0, 7, 21})));
            if (random() % 5 == 0) v.ClearIntegral();
        }
        for (unsigned short id = 1; id < 100; ++id)
            for (short channel : {short(-1), short(0), short(1), short(2), short(3)}) {
                const XColumn column = Column(id, channel, pick({1, 0.25, 1e-6}));
                double number = 0;
                CellValue cell;
                GridReportInterface::GetDotCellValue(column, dot, cell);
                if (!GridReportInterface::GetDotNumber(column, dot, number)) continue;
                ASSERT_EQ(std::bit_cast<uint64_t>(number), std::bit_cast<uint64_t>(double(cell)))
                    << "id " << id << " channel " << channel << ": " << number << " against "
                    << double(cell) << " (" << Show(cell) << ")";
                ++compared;
            }
    }
    EXPECT_GT(compared, 20000);
    // The quality text, the spot's own texts and positions, the feature
    // means and the probe columns have no plain number.
    GridDot dot;
    double number = 0;
    for (unsigned short id : {1, 2, 3, 12, 14, 20, 23, 29, 39, 40, 64})
        EXPECT_FALSE(GridReportInterface::GetDotNumber(Column(id), dot, number)) << id;
}

TEST(ReportCells, QualityTexts)
{
    struct Case
    {
        uint16_t quality;
        const char* text;
        bool red;
    };
    const Case cases[] = {
        {0x0043, "3 sat. ", true}, {0x004B, "ok but 3 sat. ", false}, {0x0008, "", false},
        {0x0000, "", false},       {0x0090, "sd.<av. ", true},        {0x0021, "1 >av. ", true},
        {0x0030, "<av. ", true},
    };
    for (const Case& k : cases) {
        GridDot dot;
        dot.GetValues(0).SetQuality(k.quality);
        CellValue cell;
        GridReportInterface::GetDotCellValue(Column(39), dot, cell);
        EXPECT_EQ(cell.GetText().StdString(), k.text) << k.quality;
        EXPECT_TRUE(cell.HasAttribute(CellValue::ATTR_LEFT));
        EXPECT_EQ(cell.HasAttribute(CellValue::ATTR_OWN_COLORS), k.red) << k.quality;
        if (k.red) {
            EXPECT_EQ(cell.GetTextColor(), SV::Color(SV::COL_RED));
        }
    }
}

TEST(ReportCells, SpotTextsAndProbeStatistics)
{
    std::vector<std::unique_ptr<GridDot>> dots;
    auto feature = std::make_shared<ArrayFeature>(ArrayFeature::PROBE, 1);
    const double values[] = {10, 40, 100};
    for (double v : values) {
        auto d = std::make_unique<GridDot>();
        d->GetValues(0).SetArea(1);
        d->GetValues(0).SetIntegral(v);
        d->GetValues(0).SetBackground(0);
        d->GetValues(0).SetNormalized(v / 100);
        d->SetFeature(feature);
        feature->AddRepeatDot(d.get());
        dots.push_back(std::move(d));
    }
    GridDot& dot = *dots[0];
    dot.SetName(SV::String("gene A"));
    dot.SetIdentifier(SV::String("ID7"));
    dot.SetPosition(GridDot::Point(12, 34));
    CellValue cell;
    GridReportInterface::GetDotCellValue(Column(12), dot, cell);
    EXPECT_EQ(cell.GetText().StdString(), "gene A");
    EXPECT_TRUE(cell.HasAttribute(CellValue::ATTR_LEFT));
    EXPECT_EQ(DotCell(13, dot), "ID7");
    EXPECT_EQ(DotCell(20, dot), Num(12));
    EXPECT_EQ(DotCell(21, dot), Num(34));
    // A spot without spotting matrix has no index there.
    EXPECT_EQ(DotCell(29, dot), "--");
    // The probe's mean normalised value in percent.
    EXPECT_EQ(DotCell(40, dot), Num(50));

    // Mean 50, median 40 of the integral minus background; the spot has 10.
    struct Case
    {
        unsigned short id;
        double value;
    };
    const Case cases[] = {{14, 50}, {15, 50}, {16, 40},  {17, 40}, {18, 80},
                          {19, 80}, {64, 40}, {65, -30}, {66, -75}};
    for (const Case& k : cases) {
        CellValue c;
        ASSERT_TRUE(GridDotReportInterface::GetProbeCellValue(
            Column(k.id), dot, &GridDotValues::GetIntegralMinusBkg, c));
        EXPECT_EQ(Show(c), Num(k.value)) << k.id;
    }
    CellValue c;
    EXPECT_FALSE(GridDotReportInterface::GetProbeCellValue(Column(0x400E), dot,
                                                           &GridDotValues::GetIntegralMinusBkg, c));
    GridDot alone;
    ASSERT_TRUE(GridDotReportInterface::GetProbeCellValue(Column(18), alone,
                                                          &GridDotValues::GetIntegralMinusBkg, c));
    EXPECT_EQ(Show(c), "--");
}

RatioCutOff Threshold(short channel, double t)
{
    return RatioCutOff(std::make_shared<RatioCutOff::ThresholdData>(channel, t));
}

TEST(ReportCells, SlideAndCompareRatios)
{
    // Master channel 0 value e, channel 1 value f; cut-offs at 5 where
    // asked; L 0.5, U 2, maximum 100.
    struct Case
    {
        double e, f;
        bool ce, cf;
        std::string ratio, log, expression;
        bool limited;
    };
    const double l100 = std::log2(100.0);
    const Case cases[] = {
        {10, 40, false, false, Num(4), Num(2), Num(4), false},
        {40, 10, false, false, Num(0.25), Num(-2), Num(-4), false},
        {0.5, 4.5, true, true, Num(1), Num(0), "NO", true},
        // both cut off but within the band: the plain ratio
        {4, 3, true, true, Num(0.75), Num(std::log2(0.75)), "NO", false},
        {0, 3, true, false, Num(100), Num(l100), "ON", true},
        {10, 1, false, true, Num(0.1), Num(std::log2(0.1)), "OFF", false},
        // the ratio is limited only from above, the log ratio both ways
        {4000, 1, false, true, Num(0.00025), Num(-l100), "OFF", false},
        {0, 1, false, true, Num(0.01), Num(-l100), "OFF", true},
        {4, 6, true, false, Num(1.5), Num(std::log2(1.5)), Num(1.5), false},
        {1e100, 6, false, false, "--", "--", "--", false},
    };
    for (const Case& k : cases) {
        GridDot dot;
        dot.ResizeValues(2);
        dot.GetValues(0).SetNormalized(k.e);
        dot.GetValues(1).SetNormalized(k.f);
        const GridDotReportInterface::GetSlideRatioValue slide(0, 100, 0.5, 2,
                                                               Threshold(0, k.ce ? 5 : -1e300));
        const RatioCutOff cut = Threshold(1, k.cf ? 5 : -1e300);
        CellValue r, l, x;
        slide.GetRatio(r, dot, 1, cut);
        slide.GetLogRatio(l, dot, 1, cut);
        slide.GetExpression(x, dot, 1, cut);
        const std::string what = std::to_string(k.e) + " " + std::to_string(k.f);
        EXPECT_EQ(Show(r), k.ratio) << what;
        EXPECT_EQ(Show(l), k.log) << what;
        EXPECT_EQ(Show(x), k.expression) << what;
        EXPECT_EQ(r.HasAttribute(CellValue::ATTR_ITALIC), k.limited) << what;
        // The master against itself.
        CellValue self, selfLog, selfX;
        selfX.SetValue(3.0);
        slide.GetRatio(self, dot, 0, cut);
        slide.GetLogRatio(selfLog, dot, 0, cut);
        slide.GetExpression(selfX, dot, 0, cut);
        if (k.e < 1e100) {
            EXPECT_EQ(Show(self), Num(1));
            EXPECT_EQ(Show(selfLog), Num(0));
        }
        EXPECT_EQ(double(selfX), 3.0);
    }
    // Without a compare spot every compare cell is not available.
    GridDot dot;
    dot.GetValues(0).SetNormalized(2);
    const GridDotReportInterface::GetCompareRatioValue compare;
    CellValue cell;
    compare.GetRatio(cell, dot);
    EXPECT_EQ(Show(cell), "--");
    compare.GetExpression(cell, dot);
    EXPECT_EQ(Show(cell), "--");
}

// An evaluation part for the report interface; it holds no data.
class TablePart : public XDocData
{
public:
    TablePart() : XDocData(nullptr, 1, nullptr) {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
};

class Table : public TableData
{
public:
    XCommand* CreateTableCommand(unsigned short) override { return nullptr; }
};

TEST(ReportCells, ArrayCellOneIsTheRowPositionInTheReport)
{
    TablePart part;
    Table table;
    GridDotReportInterface report(part, table);
    GridDot a, b, c;
    a.SetName(SV::String("a"));
    report.SetDots({&a, &b, &c});
    // The report shows the rows sorted as 3, 1, 2.
    for (int32_t row : {3, 1, 2})
        table.GetReport().GetRowList().AddRow(ReportRow(ReportRow::KIND_NORMAL, row, false));
    const std::pair<int32_t, std::string> cases[] = {{3, "1"}, {1, "2"}, {2, "3"}};
    for (const auto& [row, want] : cases) {
        CellValue cell;
        report.GetArrayCellValue(Column(1), ReportInterface::RowData(row), cell);
        EXPECT_EQ(cell.GetText().StdString(), want) << row;
    }
    // A row without a spot leaves the cell as it is; other ids go on to
    // the spot cells.
    CellValue cell;
    cell.SetValue(SV::String("kept"));
    report.GetArrayCellValue(Column(1), ReportInterface::RowData(4), cell);
    EXPECT_EQ(cell.GetText().StdString(), "kept");
    CellValue name, direct;
    report.GetArrayCellValue(Column(2), ReportInterface::RowData(1), name);
    GridReportInterface::GetDotCellValue(Column(2), a, direct);
    EXPECT_EQ(name.GetText().StdString(), direct.GetText().StdString());
}

} // namespace VEXA_UNITY_ID
} // namespace
