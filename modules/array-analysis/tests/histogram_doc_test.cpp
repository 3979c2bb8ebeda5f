// The elemental histograms: counts and range selections against numpy, the
// empty histogram of bounds without range, the read-out, the axis texts,
// the messages that rebuild it, the compare pairs and the bars drawn in
// the schematic's colours.
#include "modules/array-analysis/elemental_histogram.h"

#include "array/display/elemental_color.h"
#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/array_channel.h"
#include "base/geometry/statistic_info.h"
#include "modules/array-analysis/tests/histogram_fixture.h"
#include "modules/array-analysis/tests/replicate_fixture.h"
#include "gui/print_job.h"
#include "gui/x_pen.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/printer.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::Spots;
using histogramtest::Counts;
using histogramtest::SelectedIndices;
using histogramtest::SpotLines;
using replicatetest::NumberedGrid;
using replicatetest::SetIntegral;
using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

// The analysis application with the filter histogram beside the schematic.
class HistogramApp : public analysistest::AnalysisApp
{
public:
    HistogramApp()
    {
        histogram = new FilterHistogramDoc(DynamicLibrary(), "zidi2510test",
                                           GridHistogramDoc::FILTER_NAME);
        GetXDocList()->Append(histogram);
    }
    XData* NewHistogramEvaluation(std::unique_ptr<GridArray> grid)
    {
        XData* data = NewEvaluation(std::move(grid));
        histogram->CreateMissingDocData(*data);
        histogram->InitData(*data, INITDATA_NEW);
        return data;
    }
    // The schematic shows the kind with the filter and announces it.
    static void Show(XData* data, short kind, const GridDotFilter& filter = GridDotFilter())
    {
        ElementalDocData* part = ElementalDoc::GetElementalData(data);
        ElementalParameter p = part->GetElementalData().GetElementalParameter();
        p.SetElemental(kind);
        part->GetElementalData().SetElementalParameter(p);
        part->GetElementalData().SetExcludeDots(filter);
        part->UpdateData(ElementalDocData::UPDATE_STATISTIC | 0x2440);
    }
    static GridHistogramDocData* Histogram(XData* data)
    {
        return GridHistogramDoc::GetHistogramData(data);
    }
    static GridData& Grid(XData* data) { return Part(data)->grid; }

    FilterHistogramDoc* histogram = nullptr;
};

// rows x cols spots of one field, their integrals from a fixed sequence.
std::unique_ptr<GridArray> MixedGrid(short rows, short cols, double spread)
{
    auto grid = NumberedGrid(rows, cols, std::vector<int32_t>(size_t(rows * cols), 0));
    uint32_t x = 4711u;
    std::vector<GridDot*> dots = Spots(*grid);
    for (size_t i = 0; i < dots.size(); ++i) {
        x = x * 1103515245u + 12345u;
        SetIntegral(*dots[i], 20.0 + double((x >> 8) % 100000) * spread / 100000.0);
    }
    return grid;
}

// Some spots of the evaluation's array empty, guide, background,
// reference or of bad quality.
void MarkKinds(GridArray& grid)
{
    std::vector<GridDot*> dots = Spots(grid);
    for (size_t i = 0; i < dots.size(); ++i) {
        if (i % 11 == 3) dots[i]->AddFlags(0x0100);
        if (i % 13 == 4) dots[i]->AddFlags(0x0200);
        if (i % 17 == 5) dots[i]->AddFlags(0x1000);
        if (i % 19 == 6) dots[i]->AddFlags(0x2000);
        if (i % 7 == 2) dots[i]->GetValues(0).SetQuality(1);
    }
}

// The histogram's window of the evaluation (which owns it), shown and
// painted.
GridHistogramDocWindow* ShowWindow(HistogramApp& app, XData* data)
{
    auto* shown = dynamic_cast<GridHistogramDocWindow*>(app.histogram->NewDocWin(data));
    if (!shown) return nullptr;
    shown->SetPosSizePixel(SPoint(0, 0), SSize(640, 400));
    shown->Show();
    SV::TestSupport::ProcessEvents();
    shown->GetGraphWindow()->Invalidate();
    SV::TestSupport::ProcessEvents();
    return shown;
}

std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct CountCase
{
    const char* name;
    double spread;
    GridDotFilter filter;
};

// The counts are numpy's over the same values with the rounded edges;
// excluded kinds and bad quality stay out; the texts of the axes.
TEST(ElementalHistogram, CountsEqualNumpysHistogramOverTheRoundedEdges)
{
    for (const CountCase& c :
         {CountCase{"nothing excluded", 5000.0, GridDotFilter()},
          CountCase{"kinds and bad quality excluded", 5000.0, GridDotFilter(0x3300, 0xFF)},
          CountCase{"a narrow range", 0.37, GridDotFilter(0x0100, 0)},
          CountCase{"a wide range", 2.5e7, GridDotFilter(0x2000, 0xFF)}}) {
        SCOPED_TRACE(c.name);
        HistogramApp app;
        XData* data = app.NewHistogramEvaluation(MixedGrid(20, 30, c.spread));
        GridHistogramDocData* part = HistogramApp::Histogram(data);
        ASSERT_NE(part, nullptr);
        MarkKinds(HistogramApp::Grid(data));
        HistogramApp::Show(data, 0, c.filter);
        ASSERT_TRUE(part->HasData());
        ASSERT_NE(part->GetElementalData(), nullptr);
        const HistogramInfo& h = part->GetHistogramInfo();
        EXPECT_GE(h.GetClassCount(), 50);
        EXPECT_LE(h.GetClassCount(), 1000);

        VexaTest::TempFolder dir("histogram-counts");
        const std::string spots = dir / "spots.txt";
        ASSERT_TRUE(VexaTest::WriteFile(spots, SpotLines(*part, HistogramApp::Grid(data))));
        EXPECT_EQ(Counts(h), replicatetest::RunScript("histogram_check.py", "counts '" + spots + "'"));

        EXPECT_EQ(part->GetXName().StdString(), "Integral");
        EXPECT_EQ(part->GetYName().StdString(), "Counts");
        EXPECT_TRUE(part->GetYUnit().StdString().empty());
    }
}

// A new part's y axis reads "Count" until the first histogram is built.
TEST(ElementalHistogram, ANewPartCountsInTheSingular)
{
    HistogramApp app;
    XData* data = app.NewEvaluation(nullptr);
    app.histogram->CreateMissingDocData(*data);
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetYName().StdString(), "Count");
    EXPECT_FALSE(part->HasData());
    part->InitHistogram(nullptr);
    EXPECT_EQ(part->GetYName().StdString(), "Counts");
    EXPECT_FALSE(part->HasData()) << "no elemental data, no histogram";
    EXPECT_EQ(part->GetHistogramInfo().GetClassCount(), 1);
}

struct RangeCase
{
    double low;  // fractions of the statistic's range
    double high;
};

// A range selects what numpy finds in it; excluded spots and spots
// selected before end unselected; the table and the other views hear of it.
TEST(ElementalHistogram, RangeSelectionSelectsWhatNumpyFinds)
{
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(20, 30, 5000.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    ASSERT_NE(part, nullptr);
    MarkKinds(HistogramApp::Grid(data));
    HistogramApp::Show(data, 0, GridDotFilter(0x1100, 0xFF));
    GridData& grid = HistogramApp::Grid(data);
    VexaTest::TempFolder dir("histogram-select");
    const std::string spots = dir / "spots.txt";
    ASSERT_TRUE(VexaTest::WriteFile(spots, SpotLines(*part, grid)));
    const ElementalStatisticData& s = part->GetElementalData()->GetElementalStatistic();
    const double min = s.GetMin(), max = s.GetMax();
    for (const RangeCase& r : {RangeCase{0.0, 1.0}, RangeCase{0.25, 0.5}, RangeCase{0.9, 2.0},
                               RangeCase{-1.0, -0.5}, RangeCase{0.4, 0.4000001}}) {
        SCOPED_TRACE(r.low * 100 + r.high);
        for (GridDot* dot : Spots(grid))
            dot->Select(true);
        app.Part(data)->commands.clear();
        app.recorder->messages.clear();
        const double low = min + r.low * (max - min), high = min + r.high * (max - min);
        part->SelectRange(low, high);
        EXPECT_EQ(SelectedIndices(grid),
                  replicatetest::RunScript("histogram_check.py", "select '" + spots + "' " +
                                                                     Number(low) + " " +
                                                                     Number(high)));
        ASSERT_EQ(app.Part(data)->commands.size(), 1u);
        EXPECT_EQ(app.Part(data)->commands[0].first, 1001);
        bool told = false;
        for (const auto& m : app.recorder->messages)
            told = told || (m.from == 75 && m.msg == 1);
        EXPECT_TRUE(told);
    }
    // Every spot excluded: nothing is told.
    HistogramApp::Show(data, 0, GridDotFilter(0x3300, 0));
    for (GridDot* dot : Spots(grid))
        dot->AddFlags(0x0100);
    app.Part(data)->commands.clear();
    part->SelectRange(min, max);
    EXPECT_TRUE(app.Part(data)->commands.empty());
    EXPECT_EQ(SelectedIndices(grid), "\n");
}

// One value for every spot: the range is widened by 0.1 on both sides and
// the single bar is drawn, in the schematic's colour of that value.
TEST(ElementalHistogram, AllValuesEqualStillDrawOneBar)
{
    HistogramApp app;
    auto grid = NumberedGrid(4, 5, std::vector<int32_t>(20, 0));
    for (GridDot* dot : Spots(*grid))
        SetIntegral(*dot, 250.0);
    XData* data = app.NewHistogramEvaluation(std::move(grid));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    HistogramApp::Show(data, 0);
    ASSERT_TRUE(part->HasData());
    const HistogramInfo& h = part->GetHistogramInfo();
    EXPECT_NEAR(h.GetMinData(), 249.9, 1e-9);
    EXPECT_NEAR(h.GetMaxData(), 250.1, 1e-9);
    EXPECT_EQ(h.GetMax(), 20);
    const DRectangle r = part->GetDataRect(part);
    EXPECT_NEAR(r.Left(), 249.9, 1e-9);
    EXPECT_NEAR(r.Right(), 250.1, 1e-9);
    EXPECT_EQ(r.Top(), 20.0);
    EXPECT_EQ(r.Bottom(), 0.0);

    GridHistogramDocWindow* shown = ShowWindow(app, data);
    ASSERT_NE(shown, nullptr);
    const XMap& map = part->GetMap();
    const short x = map.ToViewX(250.0 + h.GetResolution() / 2);
    const short y = short(map.ViewBottom() - 5);
    const SV::Color seen = shown->GetGraphWindow()->GetBitmap(SPoint(x, y), SSize(1, 1)).GetPixelColor(0, 0);
    const SV::Color expected(
        SV::ColorName(std::min<int>(part->GetColorGetter()->GetValueColor(map.ToDataX(x)), 15)));
    EXPECT_EQ(seen.GetRed() >> 8, expected.GetRed() >> 8);
    EXPECT_EQ(seen.GetGreen() >> 8, expected.GetGreen() >> 8);
    EXPECT_EQ(seen.GetBlue() >> 8, expected.GetBlue() >> 8);
    // Far left of the bar the plot stays unpainted by bars.
    const SV::Color empty = shown->GetGraphWindow()
                                ->GetBitmap(SPoint(short(map.ViewLeft() + 3), y), SSize(1, 1))
                                .GetPixelColor(0, 0);
    EXPECT_FALSE(empty.GetRed() == expected.GetRed() && empty.GetGreen() == expected.GetGreen() &&
                 empty.GetBlue() == expected.GetBlue());
}

// The read-out right of the last class shows that class; less than one
// class left of the first shows the first; further left nothing.
TEST(ElementalHistogram, ReadOutClassesAtTheEnds)
{
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(10, 10, 1000.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    HistogramApp::Show(data, 0);
    const HistogramInfo& h = part->GetHistogramInfo();
    ASSERT_TRUE(h.IsValid());
    const double lo = h.GetMinData(), hi = h.GetMaxData(), w = h.GetResolution();
    const int32_t last = h.GetClassCount() - 1;
    struct Case
    {
        double v;
        int32_t expected;
    };
    for (const Case& c : {Case{lo, 0}, Case{lo + 0.5 * w, 0}, Case{lo + 2.5 * w, 2},
                          Case{lo - 0.5 * w, 0}, Case{lo - 1.5 * w, -1}, Case{hi, last},
                          Case{hi + 7 * w, last}, Case{1e100, -1}, Case{std::nan(""), -1}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(part->PositionClass(c.v), c.expected);
    }
    // The text, with three blanks; the map of a painted window.
    GridHistogramDocWindow* shown = ShowWindow(app, data);
    ASSERT_NE(shown, nullptr);
    const short right = short(part->GetMap().ViewRight() + 4);
    const double v = part->GetMap().ToDataX(right);
    char expected[80];
    std::snprintf(expected, sizeof expected, "%.3f   %ld counts", v, long(h.GetCount(last)));
    EXPECT_EQ(part->PositionText(right).StdString(), expected);
    const short farLeft = part->GetMap().ToViewX(lo - 3 * w);
    EXPECT_TRUE(part->PositionText(farLeft).StdString().empty());
}

// An elemental data standing alone, its statistic given.
std::unique_ptr<ElementalData> Statistic(short operation, double min, double max)
{
    auto elemental = std::make_unique<ElementalData>();
    ElementalParameter p = elemental->GetElementalParameter();
    p.SetElemental(4);
    p.SetOperation(operation);
    elemental->SetElementalParameter(p);
    ElementalStatisticData s = elemental->GetElementalStatistic();
    s.SetMin(min);
    s.SetMax(max);
    s.SetMean((min + max) / 2);
    s.SetDeviation(1);
    elemental->SetElementalStatistic(s);
    elemental->InitElemental(DataUnit(), true);
    elemental->InitColors();
    return elemental;
}

struct BoundCase
{
    const char* name;
    short operation;
    double min;
    double max;
    bool valid;
};

// The slide histogram over the log bounds: a minimum at or below 0 (log
// statistics of products and ratios) gives the empty histogram, not an
// undefined class index; other bounds span log10 of the range.
TEST(ElementalHistogram, BoundsWithoutLogarithmGiveTheEmptyHistogram)
{
    HistogramApp app;
    auto* slide =
        new SlideHistogramDoc(DynamicLibrary(), "zidi2510test", GridHistogramDoc::SLIDE_NAME);
    app.GetXDocList()->Append(slide);
    auto grid = NumberedGrid(3, 3, std::vector<int32_t>(9, 0), 2);
    grid->GetChannelInfo(0).SetName(SV::String("Cy3"));
    grid->GetChannelInfo(1).SetName(SV::String("Cy5"));
    XData* data = app.NewEvaluation(std::move(grid));
    slide->CreateMissingDocData(*data);
    auto* part = dynamic_cast<SlideHistogramDocData*>(GridHistogramDoc::GetHistogramData(data));
    ASSERT_NE(part, nullptr);
    for (const BoundCase& c : {BoundCase{"ratio of logs below 0", 4, -0.7, 1.3, false},
                               BoundCase{"product at 0", 3, 0.0, 2.0, false},
                               BoundCase{"ratio, positive", 4, 0.01, 100.0, true},
                               BoundCase{"no range", 4, 5.0, 5.0, false},
                               BoundCase{"undefined", 0, 1e100, 0.0, false}}) {
        SCOPED_TRACE(c.name);
        const auto elemental = Statistic(c.operation, c.min, c.max);
        ElementalRatioParameter ratio = elemental->GetRatioParameter();
        ratio.SetClientIndex(1);
        elemental->SetRatioParameter(ratio);
        part->InitHistogram(elemental.get());
        const HistogramInfo& h = part->GetHistogramInfo();
        EXPECT_EQ(part->HasData(), c.valid);
        if (c.valid) {
            EXPECT_LE(h.GetMinData(), -2.0);
            EXPECT_GE(h.GetMaxData(), 2.0);
            EXPECT_LT(h.GetMaxData() - h.GetMinData(), 4.2);
        } else {
            EXPECT_EQ(h.GetMinData(), 0.0);
            EXPECT_EQ(h.GetMaxData(), 0.0);
            EXPECT_EQ(h.GetClassCount(), 1);
            EXPECT_EQ(part->PositionClass(0.0), -1);
            EXPECT_EQ(part->GetDataRect(part), DRectangle(-0.1, 0, 0.1, 0));
        }
        if (c.operation == 4) {
            EXPECT_EQ(part->GetXName().StdString(), "Cy5log Ratio");
        } else if (c.operation == 3) {
            EXPECT_EQ(part->GetXName().StdString(), "Cy5log Product");
        }
        EXPECT_TRUE(part->GetXUnit().StdString().empty());
        part->InitHistogram(nullptr);
    }
}

// The slide histogram of a ratio: the classes span log10 of 1/"MaxRatio"
// to "MaxRatio" and count the statistic getter's log ratios as numpy does
// (limited ratios, code 3, count; spots without a ratio do not); without an
// operation the x axis names the channel and the kind.
TEST(ElementalHistogram, SlideRatiosCountedOverTheirLogarithms)
{
    HistogramApp app;
    auto* slide =
        new SlideHistogramDoc(DynamicLibrary(), "zidi2510test", GridHistogramDoc::SLIDE_NAME);
    app.GetXDocList()->Append(slide);
    XData* data = app.NewEvaluation(NumberedGrid(12, 15, std::vector<int32_t>(180, 0), 2));
    GridData& grid = HistogramApp::Grid(data);
    grid.GetChannelInfo(0).SetName(SV::String("Cy3"));
    grid.GetChannelInfo(1).SetName(SV::String("Cy5"));
    // A slide's spots are their own compare spots.
    auto* matrix = static_cast<GridSpottingMatrix*>(grid.GetFieldMatrix()->begin()->GetEntry().get());
    matrix->SetCompareGrid(matrix);
    uint32_t x = 99u;
    std::vector<GridDot*> dots = Spots(grid);
    for (size_t i = 0; i < dots.size(); ++i) {
        x = x * 1103515245u + 12345u;
        SetIntegral(*dots[i], 100.0 + double((x >> 8) % 5000), 0);
        x = x * 1103515245u + 12345u;
        SetIntegral(*dots[i], i % 23 == 0 ? 0.0 : 50.0 + double((x >> 8) % 20000), 1);
    }
    slide->CreateMissingDocData(*data);
    auto* part = dynamic_cast<SlideHistogramDocData*>(GridHistogramDoc::GetHistogramData(data));
    ASSERT_NE(part, nullptr);

    auto elemental = Statistic(4, 0.01, 100.0);
    ElementalParameter p = elemental->GetElementalParameter();
    p.SetElemental(0);
    elemental->SetElementalParameter(p);
    ElementalRatioParameter ratio = elemental->GetRatioParameter();
    ratio.SetMasterIndex(0);
    ratio.SetClientIndex(1);
    ratio.SetMaxRatio(100.0);
    elemental->SetRatioParameter(ratio);
    elemental->InitElemental(DataUnit(), true);
    part->InitHistogram(elemental.get());
    ASSERT_TRUE(part->HasData());
    const HistogramInfo& h = part->GetHistogramInfo();
    EXPECT_NEAR(h.GetMinData(), -2.0, 1e-12);
    EXPECT_NEAR(h.GetMaxData(), 2.0, 1e-12);
    EXPECT_EQ(part->GetXName().StdString(), "Cy5log Ratio");

    // The statistic getter's answers, codes 0 and 3 counted.
    std::string lines = Number(h.GetMinData()) + " " + Number(h.GetMaxData()) + " " +
                        std::to_string(h.GetClassCount()) + "\n";
    const auto value = elemental->BuildGetStatisticValue(0);
    int counted = 0;
    for (GridDot* dot : dots) {
        double v = 0;
        const int code = value->GetValue(v, dot, dot->GetCompareDot());
        const bool counts = code == 0 || code == 3;
        counted += counts ? 1 : 0;
        lines += std::string(counts ? "0 " : "2 ") + Number(counts ? v : 0.0) + " 0\n";
    }
    EXPECT_GT(counted, 150);
    EXPECT_LT(counted, 180) << "the spots of client 0 have no ratio";
    VexaTest::TempFolder dir("histogram-slide");
    const std::string spots = dir / "spots.txt";
    ASSERT_TRUE(VexaTest::WriteFile(spots, lines));
    EXPECT_EQ(Counts(h), replicatetest::RunScript("histogram_check.py", "counts '" + spots + "'"));

    // One channel's kind: its name, the kind's, the unit.
    p.SetOperation(0);
    p.SetChannel(0);
    elemental->SetElementalParameter(p);
    part->InitHistogram(elemental.get());
    EXPECT_EQ(part->GetXName().StdString(), "Cy3 Integral");
}

// Only the schematic's changes of values or colours rebuild the histogram.
TEST(ElementalHistogram, RebuiltOnTheSchematicsValueAndColourChanges)
{
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(10, 10, 1000.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    HistogramApp::Show(data, 0);
    ASSERT_TRUE(part->HasData());
    const std::string before = Counts(part->GetHistogramInfo());
    // A spot's value changes the counts only once the schematic says so.
    for (GridDot* dot : Spots(HistogramApp::Grid(data)))
        SetIntegral(*dot, 5.0);
    app.histogram->ReceiveMessage(72, 8, 0x0100, data);
    app.histogram->ReceiveMessage(70, 8, 0x60, data);
    app.histogram->ReceiveMessage(72, 1, 0x60, data);
    EXPECT_EQ(Counts(part->GetHistogramInfo()), before);
    app.histogram->ReceiveMessage(72, 8, 0x20, data);
    EXPECT_NE(Counts(part->GetHistogramInfo()), before);
    // No part: nothing happens, nothing breaks.
    XData* other = app.NewEvaluation(nullptr);
    EXPECT_EQ(app.histogram->ReceiveMessage(72, 8, 0x60, other), 0);
    EXPECT_EQ(app.histogram->ReceiveMessage(71, 1001, 0, other), 0);
}

// The compare histogram stays empty until both arrays have spots; the
// compare document's channels bring them; a range selects in the first.
TEST(ElementalHistogram, ComparePairsNeedBothArrays)
{
    HistogramApp app;
    auto* compare =
        new CompareHistogramDoc(DynamicLibrary(), "zidi2510test", GridHistogramDoc::COMPARE_NAME);
    app.GetXDocList()->Append(compare);
    XData* data = app.NewEvaluation(nullptr);
    compare->CreateMissingDocData(*data);
    auto* part = dynamic_cast<CompareHistogramDocData*>(GridHistogramDoc::GetHistogramData(data));
    ASSERT_NE(part, nullptr);

    GridArray master, client;
    auto a = NumberedGrid(3, 4, std::vector<int32_t>(12, 0));
    auto b = NumberedGrid(3, 4, std::vector<int32_t>(12, 0));
    master.Copy(*a);
    client.Copy(*b);
    std::vector<GridDot*> ma = Spots(master), cb = Spots(client);
    for (size_t i = 0; i < ma.size(); ++i) {
        SetIntegral(*ma[i], 100.0 + 10.0 * double(i));
        SetIntegral(*cb[i], 100.0 + 20.0 * double(i));
    }
    cb[5]->AddFlags(0x2000);
    auto elemental = Statistic(2, -10.0, 250.0);
    ElementalParameter p = elemental->GetElementalParameter();
    p.SetElemental(0);
    elemental->SetElementalParameter(p);
    elemental->SetExcludeDots(GridDotFilter(0x2000, 0));

    part->InitHistogram(elemental.get());
    EXPECT_FALSE(part->HasData());
    const auto masterChannel = analysistest::ChannelOf(master, 0);
    const auto clientChannel = analysistest::ChannelOf(client, 0);
    compare->ReceiveMessage(71, 1001, reinterpret_cast<XParam>(masterChannel.get()), data);
    part->InitHistogram(elemental.get());
    EXPECT_FALSE(part->HasData()) << "the compare array is still empty";
    compare->ReceiveMessage(71, 1004, reinterpret_cast<XParam>(clientChannel.get()), data);
    part->InitHistogram(elemental.get());
    ASSERT_TRUE(part->HasData());
    EXPECT_EQ(part->GetXName().StdString(), "Difference of Integral");
    int32_t total = 0;
    for (int32_t count : part->GetHistogramInfo().GetCounts())
        total += count;
    EXPECT_EQ(total, 11) << "the pair with the reference spot is left out";

    // Differences 10 i: the range [30, 60] holds the pairs 3, 4 and 6.
    for (GridDot* dot : cb)
        dot->Select(true);
    part->SelectRange(30.0, 60.0);
    std::string selected;
    for (size_t i = 0; i < ma.size(); ++i)
        if (ma[i]->IsSelected()) selected += std::to_string(i) + " ";
    EXPECT_EQ(selected, "3 4 6 ");
    for (GridDot* dot : cb)
        EXPECT_TRUE(dot->IsSelected()) << "the compare array keeps its selection";

    // An empty channel empties the array again.
    compare->ReceiveMessage(71, 1002, 0, data);
    EXPECT_FALSE(part->HasData());
    compare->ReceiveMessage(71, 1003, 0, data);
    EXPECT_EQ(part->GetArray().TotalCount(3), 0);
}

// The edit menu: "Copy Content" with a histogram, the others off.
TEST(ElementalHistogram, EditMenuOffersOnlyTheCopy)
{
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(5, 5, 100.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    for (bool shown : {false, true}) {
        if (shown) HistogramApp::Show(data, 0);
        SV::PopupMenu menu;
        for (uint16_t id = 1203; id <= 1209; ++id)
            menu.InsertItem(id, SV::String("item"));
        part->EditActivate(&menu);
        EXPECT_EQ(menu.IsItemEnabled(1209), part->HasData());
        for (uint16_t id = 1203; id <= 1208; ++id)
            EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
    }
}

// A drag in the window selects the range between its two columns, as the
// selection by values does; a cancelled drag changes nothing.
TEST(ElementalHistogram, DraggedRangeInTheWindow)
{
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(20, 30, 5000.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    MarkKinds(HistogramApp::Grid(data));
    HistogramApp::Show(data, 0, GridDotFilter(0x0200, 0xFF));
    GridHistogramDocWindow* shown = ShowWindow(app, data);
    ASSERT_NE(shown, nullptr);
    GridData& grid = HistogramApp::Grid(data);
    VexaTest::TempFolder dir("histogram-drag");
    const std::string spots = dir / "spots.txt";
    ASSERT_TRUE(VexaTest::WriteFile(spots, SpotLines(*part, grid)));
    const XMap& map = part->GetMap();
    const short y = short((map.ViewTop() + map.ViewBottom()) / 2);
    const short a = short(map.ViewLeft() + map.ViewWidth() * 3 / 4);
    const short b = short(map.ViewLeft() + map.ViewWidth() / 5);

    const SV::Bitmap before = shown->GetGraphWindow()->GetBitmap(SPoint(0, 0), SSize(640, 400));
    shown->StartRange(SPoint(a, y));
    shown->MoveRange(SPoint(short(a - 40), y));
    shown->CancelRange();
    EXPECT_EQ(SelectedIndices(grid), "\n");
    const SV::Bitmap after = shown->GetGraphWindow()->GetBitmap(SPoint(0, 0), SSize(640, 400));
    EXPECT_TRUE(before == after) << "a cancelled drag leaves no line";

    shown->StartRange(SPoint(a, y));
    shown->MoveRange(SPoint(short(a - 40), y));
    shown->MoveRange(SPoint(b, y));
    shown->EndRange(SPoint(b, y));
    EXPECT_FALSE(shown->IsDragging());
    const std::string expected = replicatetest::RunScript(
        "histogram_check.py",
        "select '" + spots + "' " + Number(map.ToDataX(b)) + " " + Number(map.ToDataX(a)));
    EXPECT_EQ(SelectedIndices(grid), expected);
    EXPECT_NE(expected, "\n");
}


// Printed, the bars take the blue pen and the colour limits the red one;
// the axis texts are on the page.
TEST(ElementalHistogram, PrintedWithTheSharedPens)
{
    SV::TestSupport::EnsureApplication();
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(20, 30, 5000.0));
    HistogramApp::Show(data, 0);
    ASSERT_TRUE(HistogramApp::Histogram(data)->HasData());
    if (VexaTest::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "no poppler";
    VexaTest::TempFolder dir("histogram-print");
    const std::string pdf = dir / "histogram.pdf";
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    printer.SetPrinterResolution(300);
    printer.SetPrintFile(SV::String(pdf.c_str()));
    XPrintJob job(&printer, false);
    job.SetName("Histogram");
    const SV::T_RECTANGLE<short> space = job.AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
    job.InitJob(space, space);
    app.histogram->GetPrintInfo().SetPrint(true);
    ASSERT_TRUE(app.histogram->CollectPages(&job.GetPrintList(), *data, COLLECT_PRINT));
    ASSERT_EQ(job.Print(&printer, 0, 0), 0);
    const std::string text =
        VexaTest::RunProgram({"pdftotext", "-raw", pdf, "-"}, {.keepErrors = false}).output;
    EXPECT_NE(text.find("Counts"), std::string::npos) << text;
    EXPECT_NE(text.find("Integral"), std::string::npos) << text;
    const auto hex = [](const SV::Color& c) {
        char name[8];
        std::snprintf(name, sizeof name, "#%02x%02x%02x", c.GetRed() >> 8, c.GetGreen() >> 8,
                      c.GetBlue() >> 8);
        return std::string(name);
    };
    const std::string counts = replicatetest::RunScript(
        "page_colours.py", "'" + pdf + "' '" + (dir / "page") + "' '" +
                               hex(XPen::GetColor(XPEN_BLUE_20)) + "' '" +
                               hex(XPen::GetColor(XPEN_RED_19)) + "'");
    int bars = 0, lines = 0;
    ASSERT_EQ(std::sscanf(counts.c_str(), "%d %d", &bars, &lines), 2) << counts;
    EXPECT_GT(bars, 100);
    EXPECT_GT(lines, 20);
}

// With VEXA_HISTOGRAM_TRIAL set to a folder, under an X display (an Xvfb
// of the caller's, tests/scripts/histogram_trial.sh): the histogram window
// beside the schematic display, each on the screen; window.txt tells where
// the user drags (two screen points) and where the pipette reads out (right
// on the last class); the window system's input does the rest. The test
// writes what it saw: selected.txt (the selected spots) once the drag has
// selected, readout.txt (the pipette's text at the pointer) once the
// script says it holds the pipette there (hold.txt), and waits for done.txt.
TEST(HistogramTrial, RangeDraggedOnTheScreen)
{
    const char* trial = std::getenv("VEXA_HISTOGRAM_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_HISTOGRAM_TRIAL names no folder";
    using namespace SV::TestSupport;
    const std::filesystem::path folder(trial);
    HistogramApp app;
    XData* data = app.NewHistogramEvaluation(MixedGrid(20, 30, 5000.0));
    GridHistogramDocData* part = HistogramApp::Histogram(data);
    ASSERT_NE(part, nullptr);
    MarkKinds(HistogramApp::Grid(data));
    HistogramApp::Show(data, 0, GridDotFilter(0x0300, 0xFF));
    GridData& grid = HistogramApp::Grid(data);
    ASSERT_TRUE(VexaTest::WriteFile((folder / "spots.txt").string(), SpotLines(*part, grid)));

    auto* shown = dynamic_cast<GridHistogramDocWindow*>(app.histogram->NewDocWin(data));
    ASSERT_NE(shown, nullptr);
    shown->SetPosSizePixel(SPoint(20, 40), SSize(760, 480));
    shown->Show();
    shown->ToTop();
    if (XDocWin* schematic = app.elemental->NewDocWin(data)) {
        schematic->SetPosSizePixel(SPoint(800, 40), SSize(560, 480));
        schematic->Show();
    }
    ProcessEventsUntil([] { return false; }, 1000);
    SV::Window& graph = *shown->GetGraphWindow();
    const XMap& map = part->GetMap();
    const short y = short((map.ViewTop() + map.ViewBottom()) / 2);
    const short a = short(map.ViewLeft() + map.ViewWidth() * 3 / 10);
    const short b = short(map.ViewLeft() + map.ViewWidth() * 7 / 10);
    // The pipette on the plot's last column (its guide lines drawn there).
    const short right = map.ViewRight();
    const SPoint sa = graph.OutputToScreenPixel(SPoint(a, y));
    const SPoint sb = graph.OutputToScreenPixel(SPoint(b, y));
    const SPoint sr = graph.OutputToScreenPixel(SPoint(right, y));
    const std::string range = Number(map.ToDataX(a)) + " " + Number(map.ToDataX(b));
    ASSERT_TRUE(VexaTest::WriteFile(
        (folder / "window.txt").string(),
        std::to_string(sb.X()) + " " + std::to_string(sb.Y()) + "\n" + std::to_string(sa.X()) +
            " " + std::to_string(sa.Y()) + "\n" + std::to_string(sr.X()) + " " +
            std::to_string(sr.Y()) + "\n" + range + "\n"));

    // The drag, right to left: the range between the two columns selected.
    ASSERT_TRUE(ProcessEventsUntil([&] { return SelectedIndices(grid) != "\n"; }, 30000))
        << "no range was dragged";
    ProcessEventsUntil([] { return false; }, 500);
    ASSERT_TRUE(VexaTest::WriteFile((folder / "selected.txt").string(), SelectedIndices(grid)));
    EXPECT_EQ(SelectedIndices(grid),
              replicatetest::RunScript("histogram_check.py",
                                       "select '" + (folder / "spots.txt").string() + "' " +
                                           range));

    // The pipette held right of the last class.
    shown->ChangeMouse(GraphDoc::MOUSE_PIPETTE);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return std::filesystem::exists(folder / "hold.txt"); }, 30000));
    ProcessEventsUntil([] { return false; }, 300);
    // The read-out at the pointer and right of the plot: the last class.
    const SPoint at = graph.GetPointerPosPixel();
    const HistogramInfo& h = part->GetHistogramInfo();
    const std::string last = "   " + std::to_string(h.GetCount(h.GetClassCount() - 1)) + " counts";
    std::string readout;
    for (short x : {at.X(), short(map.ViewRight() + 5)}) {
        const std::string text = part->PositionText(x).StdString();
        EXPECT_NE(text.find(last), std::string::npos) << text;
        readout += text + "\n";
    }
    ASSERT_TRUE(VexaTest::WriteFile((folder / "readout.txt").string(), readout));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return std::filesystem::exists(folder / "done.txt"); }, 30000));
}

} // namespace VEXA_UNITY_ID
} // namespace

