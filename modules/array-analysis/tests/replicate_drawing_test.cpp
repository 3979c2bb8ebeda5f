// The replicate plot as the user sees it: the markers and lines of both
// views in the window, the current spot's marks, points outside the range,
// the rubber band driven by the mouse against numpy's selection, and the
// print read back by pdftoppm and pdftotext.
#include "modules/array-analysis/tests/replicate_fixture.h"

#include "gui/print_item.h"
#include "gui/print_job.h"
#include "gui/x_pen.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using replicatetest::MixedGrid;
using replicatetest::Number;
using replicatetest::NumberedGrid;
using replicatetest::ReplicateApp;
using replicatetest::SetIntegral;
using replicatetest::Spots;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

bool Same(const SV::Color& a, const SV::Color& c)
{
    return a.GetRed() >> 8 == c.GetRed() >> 8 && a.GetGreen() >> 8 == c.GetGreen() >> 8 &&
           a.GetBlue() >> 8 == c.GetBlue() >> 8;
}

bool Same(const SV::Color& a, SV::ColorName b)
{
    return Same(a, SV::Color(b));
}

std::string Name(const SV::Color& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.GetRed() >> 8, c.GetGreen() >> 8,
                  c.GetBlue() >> 8);
    return text;
}

// The replicate window of an evaluation, shown and painted.
struct Shown
{
    Shown(ReplicateApp& app, XData* data)
        : part(ReplicateApp::Replicates(data)),
          window(dynamic_cast<DuplicateCorrelationDocWindow*>(app.replicates->NewDocWin(data)))
    {
        if (!window) return;
        window->SetPosSizePixel(SPoint(0, 0), SSize(720, 540));
        window->Show();
        Paint();
    }
    void Paint()
    {
        SV::TestSupport::ProcessEvents();
        window->GetGraphWindow()->Invalidate();
        SV::TestSupport::ProcessEvents();
    }
    SV::Color Pixel(SPoint p) const
    {
        return window->GetGraphWindow()->GetBitmap(p, SSize(1, 1)).GetPixelColor(0, 0);
    }
    SPoint At(double x, double y) const { return part->GetMap().ToViewPoint(x, y); }
    const SRect& Plot() const { return part->GetMap().ViewRect(); }

    DuplicateCorrelationDocData* part;
    DuplicateCorrelationDocWindow* window;
};

// 3 x 4 spots: four pairs (numbers 1 ... 4), a probe of three (5), a spot
// of its own (0); their integrals far apart in both views.
std::unique_ptr<GridArray> SmallGrid()
{
    auto grid = NumberedGrid(3, 4, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 0});
    const double values[12] = {100, 140, 300, 330, 500, 700, 800, 820, 200, 260, 230, 1000};
    std::vector<GridDot*> dots = Spots(*grid);
    for (size_t i = 0; i < dots.size(); ++i)
        SetIntegral(*dots[i], values[i]);
    return grid;
}

void SetRelativeError(GridArray& grid, double e)
{
    QualityParameter quality = grid.GetQualityParameter();
    QualityParameter::RepetitionParameter repetition = quality.GetRepetitionParameter();
    repetition.SetRelativeError(e);
    quality.SetRepetitionParameter(repetition);
    grid.SetQualityParameter(quality);
}

struct MarkerCase
{
    short view;
    size_t spot;
    SV::ColorName colour;
};

// Spot 3 selected (the current spot), spot 4 of bad quality: blue, magenta
// and red markers where the views put them, the green lines beside them,
// the red regression line, and the current spot's inverted marks that a
// second drawing removes.
TEST(ReplicateWindow, ShowsTheMarkersLinesAndTheCurrentSpot)
{
    ReplicateApp app;
    auto grid = SmallGrid();
    SetRelativeError(*grid, 0.1);
    std::vector<GridDot*> dots = Spots(*grid);
    dots[3]->Select(true);
    dots[4]->GetValues(0).SetBadHomogenityQuality(true);
    XData* data = app.NewReplicateEvaluation(std::move(grid));
    dots = Spots(ReplicateApp::Grid(data));
    ReplicateApp::Grid(data).SetFirstSelectedDot(dots[3]);
    Shown shown(app, data);
    ASSERT_NE(shown.window, nullptr);
    ASSERT_NE(shown.part, nullptr);
    ASSERT_FALSE(shown.Plot().IsEmpty());
    const RepetitionVisitor points(
        nullptr, shown.part->GetMap(), shown.part->GetRepetitionParameter(),
        shown.part->GetValueGetter(), shown.part->GetBaseGetter(), shown.part->GetProbeGetter(),
        shown.part->GetQualityGetter(), shown.part->IsRelative());
    const auto check = [&](const MarkerCase& c) {
        SCOPED_TRACE(c.spot);
        double x = 0, y = 0;
        if (c.view == DuplicateCorrelationDocData::VIEW_REPETITION) {
            ASSERT_TRUE(points.Point(*dots[c.spot], x, y));
        } else {
            x = dots[c.spot]->GetValues(0).GetIntegral();
            y = dots[c.spot + 1]->GetValues(0).GetIntegral();
        }
        const SV::Color seen = shown.Pixel(shown.At(x, y));
        EXPECT_TRUE(Same(seen, c.colour)) << Name(seen);
    };
    // Repetition view: (b, (a - b) / b); spot 3 of the probe 300, 330.
    for (const MarkerCase& c : {MarkerCase{1, 0, SV::COL_BLUE}, MarkerCase{1, 1, SV::COL_BLUE},
                                MarkerCase{1, 2, SV::COL_BLUE}, MarkerCase{1, 3, SV::COL_MAGENTA},
                                MarkerCase{1, 4, SV::COL_RED}, MarkerCase{1, 5, SV::COL_BLUE},
                                MarkerCase{1, 8, SV::COL_BLUE}, MarkerCase{1, 9, SV::COL_BLUE}})
        check(c);
    const SRect plot = shown.Plot();
    const short middle = short((plot.Left() + plot.Right()) / 2 + 3);
    const double e = shown.part->GetRepetitionParameter().GetRelativeError();
    // The lines at -e and e where the range holds them.
    int lines = 0;
    for (double y : {e, 0.0, -e}) {
        if (shown.part->GetMap().CheckY(y) != 0) continue;
        ++lines;
        const SV::Color seen = shown.Pixel(SPoint(middle, shown.part->GetMap().ToViewY(y, 1)));
        EXPECT_TRUE(Same(seen, SV::COL_GREEN)) << y << " " << Name(seen);
    }
    EXPECT_EQ(lines, 3);
    // The current spot's probe: a mark from the left edge to each of its
    // two points, drawn inverted; drawing it again removes it.
    double x = 0, y = 0;
    ASSERT_TRUE(points.Point(*dots[2], x, y));
    const SPoint mark(short(plot.Left() + 2), shown.At(x, y).Y());
    EXPECT_FALSE(Same(shown.Pixel(mark), SV::COL_WHITE)) << Name(shown.Pixel(mark));
    shown.part->DrawHighlight(shown.window->GetGraphWindow(), shown.part->GetMap());
    EXPECT_TRUE(Same(shown.Pixel(mark), SV::COL_WHITE)) << Name(shown.Pixel(mark));
    shown.part->DrawHighlight(shown.window->GetGraphWindow(), shown.part->GetMap());
    EXPECT_FALSE(Same(shown.Pixel(mark), SV::COL_WHITE));

    // Pair view: (first, second); the pair of spot 3 selected. Bad quality
    // does not mark a pair.
    ChangeDuplicateViewModeCommand(*data, shown.part, 0).Do();
    shown.Paint();
    for (const MarkerCase& c : {MarkerCase{0, 0, SV::COL_BLUE}, MarkerCase{0, 2, SV::COL_MAGENTA},
                                MarkerCase{0, 4, SV::COL_BLUE}, MarkerCase{0, 6, SV::COL_BLUE}})
        check(c);
    // The band lines y = s x and the regression line, one column right of
    // the plot's middle (no marker there).
    const double xm = shown.part->GetMap().ToDataX(middle);
    const double k = shown.part->GetPairStatistic().GetRegressionXY();
    std::vector<double> xs{xm}, ys{0};
    ASSERT_TRUE(shown.part->GetPairStatistic().CalcLinearXY(
        shown.part->GetPairStatistic().GetDeviationXY(), xs.data(), ys.data(), 1));
    EXPECT_GT(k, 0);
    const double s = (1 + e) / (1 - e);
    for (const auto& line : {std::pair{s * xm, SV::COL_GREEN}, std::pair{xm, SV::COL_GREEN},
                             std::pair{xm / s, SV::COL_GREEN}}) {
        const short v = shown.part->GetMap().ToViewY(line.first, 1);
        if (v <= plot.Top() || v >= plot.Bottom()) continue;
        bool found = false;
        for (short d : {0, -1, 1})
            found = found || Same(shown.Pixel(SPoint(middle, short(v + d))), line.second);
        EXPECT_TRUE(found) << line.first;
    }
    const short v = shown.part->GetMap().ToViewY(ys[0], 1);
    if (v > plot.Top() && v < plot.Bottom()) {
        const SV::Color red = XPen::GetColor(XPEN_RED_19);
        bool found = false;
        for (short d : {0, -1, 1})
            found = found || Same(shown.Pixel(SPoint(middle, short(v + d))), red);
        EXPECT_TRUE(found) << "the regression line at " << ys[0];
    }
    // The cross-hair of the current spot's pair (300, 330).
    const SPoint cross(short(plot.Left() + 2), shown.At(300, 330).Y());
    EXPECT_FALSE(Same(shown.Pixel(cross), SV::COL_WHITE));
    shown.part->DrawHighlight(shown.window->GetGraphWindow(), shown.part->GetMap());
    EXPECT_TRUE(Same(shown.Pixel(cross), SV::COL_WHITE));
}

// The current spot's probe marked in the repetition view: one row per
// spot, drawn once even where two spots share it (a pair of equal values
// on the zero line), as many rows as a probe of twelve has; drawing the
// marks again leaves the plot as it was.
TEST(ReplicateWindow, TheProbeMarksShowOnceARowAndGoWhenDrawnAgain)
{
    ReplicateApp app;
    auto grid = NumberedGrid(2, 8, {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3});
    std::vector<GridDot*> dots = Spots(*grid);
    const double values[16] = {400, 400, 100, 200,  300,  400,  500, 600,
                               700, 800, 900, 1000, 1100, 1200, 100, 140};
    for (size_t i = 0; i < dots.size(); ++i)
        SetIntegral(*dots[i], values[i]);
    XData* data = app.NewReplicateEvaluation(std::move(grid));
    dots = Spots(ReplicateApp::Grid(data));
    Shown shown(app, data);
    ASSERT_NE(shown.window, nullptr);
    const XMap& map = shown.part->GetMap();
    SV::Window& window = *shown.window->GetGraphWindow();
    const SV::Color mark = XPen::GetColor(XPEN_DARKCYAN_4);
    const auto inverted = [&](const SV::Color& c) {
        return SV::Color::FromRGB8(uint8_t((c.GetRed() ^ mark.GetRed()) >> 8),
                                   uint8_t((c.GetGreen() ^ mark.GetGreen()) >> 8),
                                   uint8_t((c.GetBlue() ^ mark.GetBlue()) >> 8));
    };
    const short column = short(map.ViewRect().Left() + 2);
    const RepetitionVisitor points(nullptr, map, shown.part->GetRepetitionParameter(),
                                   shown.part->GetValueGetter(), shown.part->GetBaseGetter(),
                                   shown.part->GetProbeGetter(), shown.part->GetQualityGetter(),
                                   shown.part->IsRelative());
    for (size_t current : {size_t(0), size_t(5)}) {
        SCOPED_TRACE(current);
        ReplicateApp::Grid(data).SetFirstSelectedDot(dots[current]);
        // Each spot's row without the marks, then with them.
        std::vector<short> rows;
        for (GridDot* dot : dots[current]->GetFeature()->GetRepeatDots()) {
            double x = 0, y = 0;
            ASSERT_TRUE(points.Point(*dot, x, y));
            const short row = shown.At(x, y).Y();
            if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
            rows.push_back(row);
        }
        EXPECT_EQ(rows.size(), current == 0 ? 1u : 12u);
        // The paint draws the marks; drawn again they go.
        shown.Paint();
        std::vector<SV::Color> marked;
        for (short row : rows)
            marked.push_back(shown.Pixel(SPoint(column, row)));
        shown.part->DrawHighlight(&window, map);
        for (size_t i = 0; i < rows.size(); ++i) {
            const SV::Color seen = shown.Pixel(SPoint(column, rows[i]));
            EXPECT_TRUE(Same(marked[i], inverted(seen)))
                << rows[i] << ": " << Name(marked[i]) << " over " << Name(seen);
        }
        shown.part->DrawHighlight(&window, map);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(Same(shown.Pixel(SPoint(column, rows[i])), marked[i])) << rows[i];
    }
}

// Select All and Unselect of the Edit menu: the table takes the change
// before the graph is painted, so the marks shown are those of its new
// current spot: none after Unselect, the first spot's after Select All.
TEST(ReplicateWindow, TheMarksFollowTheCurrentSpotOfSelectAllAndUnselect)
{
    struct Case
    {
        int32_t (DuplicateCorrelationDocData::*edit)(XEdit*);
        bool firstMarked;
        const char* name;
    };
    for (const Case& c : {Case{&DuplicateCorrelationDocData::EditUnselect, false, "unselect"},
                          Case{&DuplicateCorrelationDocData::EditSelectAll, true, "select all"}}) {
        SCOPED_TRACE(c.name);
        ReplicateApp app;
        // The first pair in the middle of the range, its rows shared with
        // no other spot (its marks clear of the markers at the left edge).
        auto grid = NumberedGrid(3, 4, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 0});
        const double values[12] = {500, 600, 300, 330, 100, 140, 800, 820, 200, 260, 230, 1000};
        for (size_t i = 0; i < 12; ++i)
            SetIntegral(*Spots(*grid)[i], values[i]);
        Spots(*grid)[3]->Select(true);
        XData* data = app.NewReplicateEvaluation(std::move(grid));
        GridData& array = ReplicateApp::Grid(data);
        const std::vector<GridDot*> dots = Spots(array);
        array.SetFirstSelectedDot(dots[3]);
        // The current spot as the result table keeps it: the first
        // selected spot once it is told of a change.
        ReplicateApp::Part(data)->onCommand = [&](int cmd) {
            if (cmd != 1001) return;
            GridDot* first = nullptr;
            for (GridDot* dot : dots)
                if (!first && dot->IsSelected()) first = dot;
            array.SetFirstSelectedDot(first);
        };
        Shown shown(app, data);
        ASSERT_NE(shown.window, nullptr);
        const RepetitionVisitor points(
            nullptr, shown.part->GetMap(), shown.part->GetRepetitionParameter(),
            shown.part->GetValueGetter(), shown.part->GetBaseGetter(), shown.part->GetProbeGetter(),
            shown.part->GetQualityGetter(), shown.part->IsRelative());
        const auto markOf = [&](size_t spot) {
            double x = 0, y = 0;
            EXPECT_TRUE(points.Point(*dots[spot], x, y));
            return SPoint(short(shown.Plot().Left() + 2), shown.At(x, y).Y());
        };
        const SPoint before = markOf(3), first = markOf(0);
        ASSERT_NE(before.Y(), first.Y());
        EXPECT_FALSE(Same(shown.Pixel(before), SV::COL_WHITE)) << "spot 3 current";
        EXPECT_TRUE(Same(shown.Pixel(first), SV::COL_WHITE));
        (void)(shown.part->*c.edit)(nullptr);
        SV::TestSupport::ProcessEvents();
        EXPECT_TRUE(Same(shown.Pixel(before), SV::COL_WHITE)) << Name(shown.Pixel(before));
        EXPECT_EQ(!Same(shown.Pixel(first), SV::COL_WHITE), c.firstMarked)
            << Name(shown.Pixel(first));
    }
}

// A RelError of 1 or more: the band lines of slopes 5/3 and 0.6.
TEST(ReplicateWindow, AWideRelativeErrorDrawsTheFixedBand)
{
    ReplicateApp app;
    auto grid = SmallGrid();
    SetRelativeError(*grid, 1.5);
    XData* data = app.NewReplicateEvaluation(std::move(grid));
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    ChangeDuplicateViewModeCommand(*data, part, 0).Do();
    Shown shown(app, data);
    ASSERT_NE(shown.window, nullptr);
    const SRect plot = shown.Plot();
    for (double slope : {5.0 / 3.0, 0.6}) {
        // Where the line crosses the plot's vertical middle.
        const short column = short((plot.Left() + plot.Right()) / 2 + 3);
        const double x = part->GetMap().ToDataX(column);
        const short v = part->GetMap().ToViewY(slope * x, 1);
        ASSERT_GT(v, plot.Top()) << slope;
        ASSERT_LT(v, plot.Bottom()) << slope;
        bool found = false;
        for (short d : {0, -1, 1})
            found = found || Same(shown.Pixel(SPoint(column, short(v + d))), SV::COL_GREEN);
        EXPECT_TRUE(found) << slope;
    }
}

// A pair whose point lies just right of a fixed range is not drawn (not
// even the part of its marker inside the plot); widened, the range shows
// it.
TEST(ReplicateWindow, APointOutsideTheRangeIsDrawnOnlyOnceTheRangeHoldsIt)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(SmallGrid());
    Shown shown(app, data);
    ASSERT_NE(shown.window, nullptr);
    shown.part->SetDefaultRect(0, 0.5, 900, -0.5);
    shown.Paint();
    const DRectangle range = shown.part->GetMap().DataRect();
    ASSERT_GT(range.Right(), range.Left());
    // The pair 4 around x just right of the range: its probe median half
    // a pixel beyond the right edge, its points at +- 0.2.
    const double pixel = (range.Right() - range.Left()) / shown.Plot().GetWidth();
    const double b = range.Right() + pixel / 2;
    std::vector<GridDot*> dots = Spots(ReplicateApp::Grid(data));
    SetIntegral(*dots[6], b * 0.8);
    SetIntegral(*dots[7], b * 1.2);
    shown.Paint();
    const short edge = short(shown.Plot().Right() - 1);
    for (double y : {-0.2, 0.2}) {
        const SV::Color seen = shown.Pixel(SPoint(edge, shown.At(b, y).Y()));
        EXPECT_FALSE(Same(seen, SV::COL_BLUE)) << y;
    }
    shown.part->SetDefaultRect(0, 0.5, 2 * range.Right(), -0.5);
    shown.Paint();
    for (double y : {-0.2, 0.2}) {
        const SV::Color seen = shown.Pixel(shown.At(b, y));
        EXPECT_TRUE(Same(seen, SV::COL_BLUE)) << y << " " << Name(seen);
    }
}

// The selected spots "i j ..." of the walk, "-" for none.
std::string Selected(GridArray& grid)
{
    std::string out;
    std::vector<GridDot*> dots = Spots(grid);
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i]->IsSelected()) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out.empty() ? "-" : out;
}

std::string SelectedList(GridArray& grid)
{
    std::string out = Selected(grid);
    std::replace(out.begin(), out.end(), ' ', ',');
    return out;
}

struct Band
{
    double left, top, right, bottom; // fractions of the plot
    bool ctrl;
};

// Drags the band with the mouse (left button, Ctrl on release for a Ctrl
// band); the script's argument: the band grown by 5 pixels in data units.
std::string Drag(Shown& shown, const Band& band)
{
    const SRect plot = shown.Plot();
    const auto at = [&](double fx, double fy) {
        return SPoint(short(plot.Left() + fx * plot.GetWidth()),
                      short(plot.Top() + fy * plot.GetHeight()));
    };
    SV::Window& window = *shown.window->GetGraphWindow();
    const SPoint from = at(band.left, band.top), to = at(band.right, band.bottom);
    const uint16_t code = uint16_t(SV::MOUSE_LEFT | (band.ctrl ? SV::KEY_MOD1 : 0));
    SV::TestSupport::MouseDown(window, from, code);
    SV::TestSupport::MouseMove(window, at((band.left + band.right) / 2, band.bottom), code);
    SV::TestSupport::MouseMove(window, to, code);
    SV::TestSupport::MouseUp(window, to, code);
    SV::TestSupport::ProcessEvents();
    const XMap& map = shown.part->GetMap();
    return std::string(band.ctrl ? "ctrl:" : "plain:") + Number(map.ToDataX(from.X() - 5)) + "," +
           Number(map.ToDataY(from.Y() - 5)) + "," + Number(map.ToDataX(to.X() + 5)) + "," +
           Number(map.ToDataY(to.Y() + 5));
}

// Rubber bands in both views select what numpy finds in them: a plain band
// selects the points inside, Ctrl toggles them (in the pair view both
// spots of a pair by the first spot's state), a band over an empty corner
// of the pair view unselects every spot outside the pairs and the pairs it
// misses. The result table is told, the other documents too.
TEST(ReplicateSelection, RubberBandsSelectWhatNumpyFindsInThem)
{
    struct ViewCase
    {
        short view;
        const char* name;
    };
    for (const ViewCase& v : {ViewCase{1, "repetition"}, ViewCase{0, "pairs"}}) {
        SCOPED_TRACE(v.name);
        ReplicateApp app;
        XData* data = app.NewReplicateEvaluation(MixedGrid());
        DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
        ASSERT_NE(part, nullptr);
        if (v.view == 0) ChangeDuplicateViewModeCommand(*data, part, 0).Do();
        Shown shown(app, data);
        ASSERT_NE(shown.window, nullptr);
        GridData& grid = ReplicateApp::Grid(data);
        VexaTest::TempFolder dir("replicate-bands");
        const std::string spots = dir / "spots.txt";
        ASSERT_TRUE(
            VexaTest::WriteFile(spots, replicatetest::ProbeLines(grid, *part->GetValueGetter())));
        std::vector<GridDot*> dots = Spots(grid);
        // Spots outside pairs, selected first.
        for (size_t i = 0; i < dots.size(); i += 5)
            dots[i]->Select(true);
        int step = 0;
        for (const Band& band :
             {Band{0.05, 0.2, 0.55, 0.8, false}, Band{0.3, 0.05, 0.9, 0.6, true},
              Band{0.01, 0.01, 0.5, 0.99, true}, Band{0.01, 0.01, 0.03, 0.03, false}}) {
            SCOPED_TRACE(++step);
            const std::string before = SelectedList(grid);
            app.Part(data)->commands.clear();
            app.recorder->messages.clear();
            const std::string arg = Drag(shown, band);
            const std::string expected = replicatetest::RunScript(
                "replicates_select.py", "'" + spots + "' 1 1 " + v.name + " " + before + " " + arg);
            EXPECT_EQ(Selected(grid) + "\n", expected);
            EXPECT_NE(Selected(grid), before) << "the band changed something";
            ASSERT_EQ(app.Part(data)->commands.size(), 1u);
            EXPECT_EQ(app.Part(data)->commands[0].first, 1001);
            bool told = false;
            for (const auto& m : app.recorder->messages)
                told = told || (m.from == 76 && m.msg == 1);
            EXPECT_TRUE(told);
        }
        // The markers follow: a selected spot's point is magenta.
        shown.Paint();
        const RepetitionVisitor points(nullptr, part->GetMap(), part->GetRepetitionParameter(),
                                       part->GetValueGetter(), part->GetBaseGetter(),
                                       part->GetProbeGetter(), part->GetQualityGetter(),
                                       part->IsRelative());
        for (GridDot* dot : dots) {
            GridDot* second = nullptr;
            double x = 0, y = 0;
            const bool point = v.view == 1 ? points.Point(*dot, x, y)
                                           : DuplicatesVisitor(nullptr, part->GetMap(),
                                                               part->GetRepetitionParameter(),
                                                               part->GetValueGetter())
                                                 .PairPoint(*dot, second, x, y);
            if (!point || !dot->IsSelected()) continue;
            EXPECT_TRUE(Same(shown.Pixel(shown.At(x, y)), SV::COL_MAGENTA));
            break;
        }
    }
}

// A drag the window loses (a right click during it) only erases the band.
TEST(ReplicateSelection, ACancelledBandChangesNothing)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    Shown shown(app, data);
    ASSERT_NE(shown.window, nullptr);
    const SRect plot = shown.Plot();
    const SV::Color corner = shown.Pixel(SPoint(short(plot.Left() + 20), short(plot.Top() + 20)));
    shown.window->StartRubber(SPoint(short(plot.Left() + 20), short(plot.Top() + 20)));
    shown.window->MoveRubber(SPoint(plot.Right(), plot.Bottom()));
    EXPECT_FALSE(Same(shown.Pixel(SPoint(short(plot.Left() + 20), short(plot.Top() + 20))), corner))
        << "the band's corner drawn";
    shown.window->CancelRubber();
    EXPECT_TRUE(Same(shown.Pixel(SPoint(short(plot.Left() + 20), short(plot.Top() + 20))), corner));
    EXPECT_EQ(Selected(ReplicateApp::Grid(data)), "-");
    EXPECT_TRUE(app.Part(data)->commands.empty());
}

// The pixels of a page that pdftoppm renders without smoothing, counted
// by colour.
std::map<std::string, int> PageColours(const std::string& pdf, const std::string& stem)
{
    std::map<std::string, int> colours;
    if (VexaTest::RunProgram({"pdftoppm", "-r", "100", "-aa", "no", "-aaVector", "no", "-f", "1",
                              "-l", "1", "-singlefile", pdf, stem},
                             {.keepErrors = false})
            .exitCode != 0)
        return colours;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        char name[8];
        std::snprintf(name, sizeof name, "#%02x%02x%02x", pixels[i], pixels[i + 1], pixels[i + 2]);
        ++colours[name];
    }
    return colours;
}

// Printed, the pair view has its markers (the selected pair magenta), its
// lines and both texts, and no mark of the current spot.
TEST(ReplicatePrint, MarkersLinesAndTextsWithoutTheCurrentSpotsMarks)
{
    SV::TestSupport::EnsureApplication();
    ReplicateApp app;
    auto grid = SmallGrid();
    Spots(*grid)[3]->Select(true);
    XData* data = app.NewReplicateEvaluation(std::move(grid));
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    ChangeDuplicateViewModeCommand(*data, part, 0).Do();
    VexaTest::TempFolder dir("replicate-print");
    const std::string pdf = dir / "replicates.pdf";
    SV::Printer printer{SV::String(SV::Printer::PDF_PRINTER_NAME)};
    printer.SetPrinterResolution(300);
    printer.SetPrintFile(SV::String(pdf.c_str()));
    XPrintJob job(&printer, false);
    job.SetName("Replicates");
    const SRect space = job.AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
    job.InitJob(space, space);
    app.replicates->GetPrintInfo().SetPrint(true);
    ASSERT_TRUE(app.replicates->CollectPages(&job.GetPrintList(), *data, COLLECT_PRINT));
    ASSERT_EQ(job.Print(&printer, 0, 0), 0);
    if (VexaTest::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "no poppler";

    const std::string text =
        VexaTest::RunProgram({"pdftotext", "-raw", pdf, "-"}, {.keepErrors = false}).output;
    const CorrelationStatisticInfo& pairs = part->GetPairStatistic();
    for (const SV::String& line :
         {pairs.GetLinearXYText2(), pairs.GetCorrelationCoefficientText()}) {
        std::string words = line.StdString();
        // pdftotext gives the text in UTF-8 and one space for two.
        if (const size_t at = words.find('\xB2'); at != std::string::npos)
            words.replace(at, 1, "\xC2\xB2");
        if (const size_t at = words.find("  "); at != std::string::npos) words.erase(at, 1);
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
    }
    const std::map<std::string, int> colours = PageColours(pdf, dir / "page");
    ASSERT_FALSE(colours.empty());
    const auto count = [&](const SV::Color& c) {
        const auto it = colours.find(Name(c));
        return it == colours.end() ? 0 : it->second;
    };
    EXPECT_GT(count(SV::Color(SV::COL_BLUE)), 0);
    EXPECT_GT(count(SV::Color(SV::COL_MAGENTA)), 0);
    EXPECT_GT(count(SV::Color(SV::COL_GREEN)), 0);
    EXPECT_GT(count(XPen::GetColor(XPEN_RED_19)), 0);
    const SV::Color mark = XPen::GetColor(XPEN_DARKCYAN_4);
    EXPECT_EQ(count(mark), 0) << "the current spot's mark";
    const SV::Color inverted = SV::Color::FromRGB8(uint8_t(255 - (mark.GetRed() >> 8)),
                                                   uint8_t(255 - (mark.GetGreen() >> 8)),
                                                   uint8_t(255 - (mark.GetBlue() >> 8)));
    EXPECT_EQ(count(inverted), 0) << "the current spot's mark, inverted";
}

} // namespace VEXA_UNITY_ID
} // namespace
