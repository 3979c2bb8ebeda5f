// The run-length calibration against synthetic gels whose migration is
// known exactly: identical parallel lanes (every lane maps onto itself),
// a linear smile (positions shift linearly across the lanes, carried by
// straight lines between two standard lanes) and a circular smile (the
// bands of one value on a circle, carried by the circumcircle through three
// standard lanes, also with five). Band run lengths must come out as the
// values the geometry gives them, and positions carried from a lane to the
// reference coordinate and back must return within 1e-6 of a sample. On a
// gel with a smile and bands beyond the ladder, no band gets a run length
// its lane's grid or its curve cannot hold.
#include "data1d/tests/runlen_test_util.h"

#include "calcurves/calibration.h"
#include "calcurves/equation_pool.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using rltest::Band;
using rltest::Gel;

// Fragment sizes at their positions on a lane without smile (rows of a
// 1000-row image): the farther a band runs, the smaller its fragment.
const std::vector<std::pair<int32_t, double>> kLadder = {
    {100, 5000}, {160, 3000}, {200, 2000}, {280, 1000}, {360, 500}, {460, 200}, {540, 100},
};

// The ladder's bands shifted down by d rows, with their standards or without.
std::vector<Band> Ladder(int32_t d, bool standards)
{
    std::vector<Band> bands;
    for (const auto& [p, v] : kLadder)
        bands.push_back(Band{p + d, standards ? v : 0.0});
    return bands;
}

// Every band of the lane carries the run length of the ladder's band it
// stands for.
void ExpectLadderValues(const Lane& lane, const char* what)
{
    const PeakList& bands = lane.GetImgProfile(0)->GetPeakList();
    ASSERT_EQ(bands.size(), kLadder.size()) << what;
    for (size_t i = 0; i < kLadder.size(); ++i) {
        const Peak& b = bands.GetPeakAt(PeakIndex(i));
        ASSERT_TRUE(b.IsRCalibrated()) << what << " band " << i;
        const double want = kLadder[i].second;
        EXPECT_NEAR(b.GetRunlength(), want, 1e-6 * want) << what << " band " << i;
    }
}

// Inside the valid range, lane -> reference -> lane gives the position back.
void ExpectRoundTrips(const RLenLane& r, const char* what)
{
    ASSERT_TRUE(r.IsSetUp()) << what;
    const std::vector<double>& g = r.GetGridPositions();
    const double lo = std::min(g[size_t(r.GetFirst())], g[size_t(r.GetLast())]);
    const double hi = std::max(g[size_t(r.GetFirst())], g[size_t(r.GetLast())]);
    ASSERT_LT(lo + 10, hi) << what << ": a valid range of some length";
    for (double x = lo; x <= hi; x += (hi - lo) / 97)
        EXPECT_NEAR(r.FromReference(r.ToReference(x)), x, 1e-6) << what << " at " << x;
}

TEST(RunlenGeometry, IdenticalParallelLanesMapOntoThemselves)
{
    // One standard lane among identical lanes: every lane's grid positions
    // are the standard lane's, so positions map onto any lane unchanged and
    // every band gets the value of its twin on the standard lane.
    for (short equation : {1, 2, 10}) {
        Gel gel(1000, 1000);
        const auto standard = gel.AddLane(500, Ladder(0, true));
        const auto left = gel.AddLane(100, Ladder(0, false));
        const auto right = gel.AddLane(900, Ladder(0, false));
        ASSERT_EQ(gel.Calibrate(equation), XERR_NONE) << equation;
        EXPECT_EQ(gel.graph.IsCalibrated(RLEN_VERTICAL), 1);
        const RLenLane& s = gel.Record(standard->GetId());
        for (const auto& lane : {left, right}) {
            const RLenLane& r = gel.Record(lane->GetId());
            EXPECT_TRUE(r.HasSomeFlags(RLEN_FLAG_CALCULATED));
            EXPECT_FALSE(r.HasSomeFlags(RLEN_FLAG_STANDARD));
            EXPECT_EQ(r.GetGridPositions(), s.GetGridPositions()) << equation;
            EXPECT_EQ(r.GetFirst(), s.GetFirst());
            EXPECT_EQ(r.GetLast(), s.GetLast());
            for (double x : {-300.0, 0.0, 123.4, 777.0, 2000.0})
                EXPECT_EQ(r.To(s.GetGridPositions(), x), x);
        }
        ASSERT_EQ(gel.graph.CalibratePeaks(RLEN_VERTICAL), XERR_NONE);
        if (equation != 2) {
            // Interpolating curves go through the standards.
            ExpectLadderValues(*standard, "standard lane");
            ExpectLadderValues(*left, "left lane");
        }
        const PeakList& a = standard->GetImgProfile(0)->GetPeakList();
        const PeakList& b = right->GetImgProfile(0)->GetPeakList();
        for (PeakIndex i = 0; i < PeakIndex(a.size()); ++i)
            EXPECT_DOUBLE_EQ(b.GetPeakAt(i).GetRunlength(), a.GetPeakAt(i).GetRunlength());
        ExpectRoundTrips(gel.Record(left->GetId()), "left lane");
        // The boundary records carry the same rows to the image's edges.
        for (const RLenLane* edge :
             {&gel.graph.Front(RLEN_VERTICAL), &gel.graph.Back(RLEN_VERTICAL)}) {
            ASSERT_EQ(edge->GetGridPositions().size(), s.GetGridPositions().size());
            EXPECT_TRUE(edge->HasSomeFlags(RLEN_FLAG_CALCULATED));
            for (int k = s.GetFirst(); k <= s.GetLast(); ++k) {
                DPoint p, q;
                if (!s.GridPt(k, p) || p.Y() < 0 || p.Y() > 999) continue;
                ASSERT_TRUE(edge->GridPt(k, q)) << k;
                EXPECT_NEAR(q.Y(), p.Y(), 1e-9) << k;
            }
        }
    }
}

TEST(RunlenGeometry, LinearSmileBetweenTwoStandardLanes)
{
    // Bands run 0.1 row lower for every column: between two standard lanes
    // the straight lines through their positions carry the smile exactly.
    for (short equation : {1, 9, 10}) {
        Gel gel(2000, 1000);
        auto shift = [](int32_t x) { return x / 10; };
        const auto a = gel.AddLane(200, Ladder(shift(200), true));
        const auto b = gel.AddLane(1800, Ladder(shift(1800), true));
        std::vector<std::shared_ptr<LineLane>> others;
        for (int32_t x : {600, 1000, 1400})
            others.push_back(gel.AddLane(x, Ladder(shift(x), false)));
        ASSERT_EQ(gel.Calibrate(equation), XERR_NONE) << equation;
        EXPECT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 2);
        ASSERT_EQ(gel.graph.CalibratePeaks(RLEN_VERTICAL), XERR_NONE);
        for (const auto& lane : others) {
            ExpectLadderValues(*lane, "lane between");
            const RLenLane& r = gel.Record(lane->GetId());
            const RLenLane& s = gel.Record(a->GetId());
            const int32_t d = shift(lane->GetLineLaneRegion().X(0)) - shift(200);
            // Grid positions are the standard lane's, shifted.
            for (int32_t k = r.GetFirst(); k <= r.GetLast(); ++k)
                EXPECT_NEAR(r.GetGridPositions()[size_t(k)], s.GetGridPositions()[size_t(k)] + d,
                            1e-6);
            ExpectRoundTrips(r, "lane between");
        }
        ExpectLadderValues(*b, "second standard lane");
    }
}

// Rows of a circle of radius 1000 about column 1000 below its centre: the
// bands of one value lie on it, dx with whole-numbered heights chosen.
int32_t Sag(int32_t x)
{
    const double dx = x - 1000;
    return int32_t(std::lround(1000 - std::sqrt(1e6 - dx * dx)));
}

TEST(RunlenGeometry, CircularSmileThroughThreeStandardLanes)
{
    // Columns whose distance from the centre gives whole rows on the circle:
    // 0, 280, 352, 600 (sags 0, 40, 64, 200).
    Gel gel(2000, 1000);
    const auto a = gel.AddLane(400, Ladder(Sag(400), true));
    const auto b = gel.AddLane(1000, Ladder(Sag(1000), true));
    const auto c = gel.AddLane(1600, Ladder(Sag(1600), true));
    std::vector<std::shared_ptr<LineLane>> others;
    for (int32_t x : {720, 1280, 1352, 648})
        others.push_back(gel.AddLane(x, Ladder(Sag(x), false)));
    ASSERT_EQ(Sag(720), 40);
    ASSERT_EQ(Sag(648), 64);
    ASSERT_EQ(gel.Calibrate(10), XERR_NONE);
    EXPECT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 3);
    ASSERT_EQ(gel.graph.CalibratePeaks(RLEN_VERTICAL), XERR_NONE);
    for (const auto& lane : others) {
        ExpectLadderValues(*lane, "lane under the arc");
        ExpectRoundTrips(gel.Record(lane->GetId()), "lane under the arc");
    }
    ExpectLadderValues(*c, "third standard lane");
    (void)a;
    (void)b;
}

TEST(RunlenGeometry, CircularSmileThroughFiveStandardLanes)
{
    // With more than three standard lanes each lane is carried by its
    // nearest standard lane and that lane's two neighbours.
    Gel gel(2000, 1000);
    for (int32_t x : {200, 400, 1000, 1600, 1800})
        gel.AddLane(x, Ladder(Sag(x), true));
    std::vector<std::shared_ptr<LineLane>> others;
    for (int32_t x : {720, 1280, 1352, 648})
        others.push_back(gel.AddLane(x, Ladder(Sag(x), false)));
    ASSERT_EQ(gel.Calibrate(10), XERR_NONE);
    EXPECT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 5);
    ASSERT_EQ(gel.graph.CalibratePeaks(RLEN_VERTICAL), XERR_NONE);
    for (const auto& lane : others)
        ExpectLadderValues(*lane, "lane among five");
}

// Rows of a log-linear size law (100 rows a decade) on a lane of a smile
// whose lanes sag on a circle about column 700.
double LogRow(double size)
{
    return 100.0 + 300.0 * std::log10(10000.0 / size);
}
int32_t SmileSag(int32_t x)
{
    const double dx = x - 700;
    return int32_t(std::lround(1000 - std::sqrt(1e6 - dx * dx)));
}

TEST(RunlenGeometry, BandsOutsideTheGridOrTheCurveGetNoRunlength)
{
    // Seven lanes of a smile, three of them markers of a ladder from 10,000
    // to 500 bp; the other four carry bands inside the ladder and beyond
    // both of its ends, down to the grid's end. With every equation each
    // band's run length is what the equation gives on a lane without smile
    // (within 5 %), or it is not calibrated (0x80): never 0, never of the
    // other sign, never beyond the ladder from an interpolating curve, and
    // beyond the ladder only with the extrapolation mark.
    const std::vector<double> ladder{10000, 6000, 4000, 3000, 2000, 1500, 1000, 700, 500};
    const std::vector<double> unknown{30000, 15000, 8000, 2500, 800, 350, 150, 70};
    XYArray plain(XY_X_VALUES | XY_Y_VALUES);
    (void)plain.Dim(uint32_t(ladder.size()), 3);
    for (size_t k = 0; k < ladder.size(); ++k) {
        plain.X(uint32_t(k)) = ladder[k];
        plain.Y(uint32_t(k)) = std::lround(LogRow(ladder[k]));
    }
    for (short equation = EquationPool::EQUATION_FIRST; equation <= EquationPool::EQUATION_LAST;
         ++equation) {
        SCOPED_TRACE(EquationPool::GetNameById(equation).StdString());
        Gel gel(1400, 1000);
        std::vector<std::shared_ptr<LineLane>> samples;
        for (int32_t x = 100; x <= 1300; x += 200) {
            std::vector<Band> bands;
            const bool marker = x == 100 || x == 700 || x == 1300;
            for (double size : marker ? ladder : unknown) {
                const int32_t row = int32_t(std::lround(LogRow(size))) + SmileSag(x);
                if (row >= 0 && row < 1000) bands.push_back(Band{row, marker ? size : 0.0});
            }
            const auto lane = gel.AddLane(x, bands);
            if (!marker) samples.push_back(lane);
        }
        ASSERT_EQ(gel.Calibrate(equation), XERR_NONE);
        ASSERT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 3);
        (void)gel.graph.CalibratePeaks(RLEN_VERTICAL);
        const Calibration& cali = gel.graph.GetCali();
        const bool interpolating = EquationPool::GetEquation(equation)->IsInterpolating();
        int invalid = 0, valid = 0;
        for (const auto& lane : samples) {
            const int32_t sag = SmileSag(lane->GetLineLaneRegion().X(0));
            for (const Peak& band : lane->GetImgProfile(0)->GetPeakList()) {
                const std::string at = "lane at " + std::to_string(lane->GetLineLaneRegion().X(0)) +
                                       ", row " + std::to_string(band.GetPos());
                ASSERT_TRUE(band.IsRCalibrated()) << at;
                if (band.HasSomeFlags(PEAK_FLAG_RINVALID)) {
                    EXPECT_EQ(band.GetRunlength(), 0.0) << at;
                    ++invalid;
                    continue;
                }
                ++valid;
                const double value = band.GetRunlength();
                EXPECT_GT(value, 0.0) << at;
                double want = 0;
                ASSERT_EQ(cali.Calibrate(plain, double(band.GetPos() - sag), want), 0) << at;
                EXPECT_NEAR(value, want, 0.05 * std::fabs(want)) << at;
                if (value < 500 * (1 - 1e-9) || value > 10000 * (1 + 1e-9)) {
                    EXPECT_FALSE(interpolating) << at << ": " << value << " beyond the ladder";
                    EXPECT_TRUE(band.HasSomeFlags(PEAK_FLAG_RMARKED)) << at << ": " << value;
                }
            }
        }
        EXPECT_GE(valid, 4) << "bands inside the ladder keep their values";
        if (interpolating) {
            EXPECT_GE(invalid, 16) << "every band beyond the ladder";
        }
    }
}

// A tall narrow gel of nine lanes 50 pixels apart: on the middle lane a
// band of a fragment runs to 40 + h + h^2 / 10^4 rows, h = 195,918 / size
// (15,000 bp at row 53, 300 bp at row 733), and the edge lanes run 6 %
// shorter below row 20, the smile a parabola across the lanes.
double SmileRow(double size, int32_t x)
{
    const double h = 640.0 / (1.0 / 300 - 1.0 / 15000) / size;
    const double u = (x - 230.0) / 200.0;
    return 20 + (20 + h) * (1 - 0.06 * u * u);
}

TEST(RunlenGeometry, regressionMarkerLanesOfASmilingGelAgreeWithNumpy)
{
    // Eleven markers from 15,000 to 300 bp in one, two or three lanes and
    // fourteen bands of known size in six other lanes, calibrated with the
    // fragment sizes' default equation (a hyperbola, which extrapolates).
    // Every band gets the size numpy's same model gives it (to 1e-9), and
    // sizes near the truth; with three marker lanes the circle through them
    // carried the positions of grid points below the last marker onto its
    // far arc, so that every band read "not def.".
    const std::string python = VexaTest::Python3();
    if (python.empty()) GTEST_SKIP() << "no python3";
    const std::vector<double> ladder{15000, 10000, 7000, 5000, 4000, 3000,
                                     2000,  1500,  1000, 500,  300};
    const std::vector<std::pair<int32_t, std::vector<double>>> unknown = {
        {80, {20000, 2500}}, {130, {6000, 800, 400}},  {180, {17000, 3500, 1500}},
        {280, {1200, 330}},  {330, {9000, 1800, 600}}, {380, {4500}}};
    const std::vector<std::vector<int32_t>> layouts = {{230}, {30, 430}, {30, 230, 430}};
    for (const std::vector<int32_t>& markers : layouts) {
        SCOPED_TRACE(std::to_string(markers.size()) + " marker lanes");
        Gel gel(460, 760);
        gel.extendToImage = true;
        std::ostringstream json;
        json << "{\"height\": 760, \"markers\": [";
        for (int32_t x : markers) {
            std::vector<Band> bands;
            json << (x == markers.front() ? "" : ", ") << "{\"x\": " << x << ", \"bands\": [";
            for (double size : ladder) {
                bands.push_back(Band{int32_t(std::lround(SmileRow(size, x))), size});
                json << (size == ladder.front() ? "" : ", ") << "[" << bands.back().position << ", "
                     << size << "]";
            }
            json << "]}";
            gel.AddLane(x, bands);
        }
        json << "], \"lanes\": [";
        std::vector<std::shared_ptr<LineLane>> lanes;
        for (const auto& [x, sizes] : unknown) {
            std::vector<Band> bands;
            json << (lanes.empty() ? "" : ", ") << "{\"x\": " << x << ", \"bands\": [";
            for (double size : sizes) {
                bands.push_back(Band{int32_t(std::lround(SmileRow(size, x)))});
                json << (bands.size() == 1 ? "" : ", ") << bands.back().position;
            }
            json << "]}";
            lanes.push_back(gel.AddLane(x, bands));
        }
        json << "]}";
        const short hyperbola = EquationPool::GetIdByName(SV::String("Hyperbolic Regression"));
        ASSERT_EQ(gel.Calibrate(hyperbola), XERR_NONE);
        ASSERT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), int(markers.size()));
        ASSERT_EQ(gel.graph.CalibratePeaks(RLEN_VERTICAL), XERR_NONE);

        const VexaTest::ProgramResult r = VexaTest::RunProgram(
            {python, VexaTest::SourceDir() + "/data1d/tests/data/runlen_smile_reference.py",
             json.str()});
        if (r.output.find("No module named") != std::string::npos) GTEST_SKIP() << "no numpy";
        ASSERT_TRUE(r.Succeeded()) << r;
        std::istringstream out(r.output);
        std::vector<double> errors;
        for (size_t l = 0; l < lanes.size(); ++l) {
            std::string line;
            ASSERT_TRUE(std::getline(out, line)) << r;
            std::istringstream values(line);
            const PeakList& bands = lanes[l]->GetImgProfile(0)->GetPeakList();
            ASSERT_EQ(bands.size(), unknown[l].second.size());
            for (size_t i = 0; i < bands.size(); ++i) {
                std::string text;
                ASSERT_TRUE(values >> text) << line;
                const Peak& band = bands.GetPeakAt(PeakIndex(i));
                const double truth = unknown[l].second[i];
                const std::string at =
                    "lane at " + std::to_string(unknown[l].first) + ", " + std::to_string(truth);
                ASSERT_TRUE(band.IsRCalibrated()) << at;
                ASSERT_NE(text, "nan") << at << ": numpy gives no size";
                ASSERT_FALSE(band.HasSomeFlags(PEAK_FLAG_RINVALID)) << at << ": not def.";
                const double want = std::stod(text);
                EXPECT_NEAR(band.GetRunlength(), want, 1e-9 * want) << at;
                errors.push_back(std::fabs(band.GetRunlength() / truth - 1));
            }
        }
        // The truth: one marker lane carries no smile and two a straight
        // one (the middle lanes read up to 11 % off); the circle through
        // three follows the parabola to a few tenths of a per cent, up to
        // 4 % for the largest bands beyond the ladder, a pixel from the
        // hyperbola's asymptote.
        std::sort(errors.begin(), errors.end());
        EXPECT_LT(errors.back(), 0.12);
        if (markers.size() == 3) {
            EXPECT_LT(errors[errors.size() / 2], 0.005);
            EXPECT_LT(errors.back(), 0.05);
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
