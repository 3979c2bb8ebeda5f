// The single-image alignment: the search of a whole spotting matrix, the
// placements from a rating, the withdrawal of implausible moves, the
// calculator's steps and switches, and the whole run over a synthetic
// membrane made by the seeded generator beside the tests (make_membrane.py,
// numpy), whose true spot centres the aligned grid must meet.

#include "array/grid/alignment_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/align_search.h"
#include "array/quantify/array_feature.h"
#include "array/quantify/histogram_gauss_fit.h"
#include "array/quantify/single_image_align.h"
#include "array/tests/align_test_util.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;

// Gaussian spots of peak 190 on a level of 10 at (30 + 40 c, 30 + 40 r).
uint8_t FourSpots(int32_t x, int32_t y)
{
    double v = 10;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const double dx = x - (30 + 40 * c), dy = y - (30 + 40 * r);
            v += 190 * std::exp(-(dx * dx + dy * dy) / (2 * 3.0 * 3.0));
        }
    return uint8_t(std::min(255.0, v));
}

// A 1 x 1 field of one 2 x 2 spotting matrix of radius 3 over 100 x 100,
// its dots at the spots moved by (dx, dy).
std::unique_ptr<GridArray> FourDots(int32_t dx, int32_t dy,
                                    const std::shared_ptr<SpottingMatrixInfo>& info = nullptr)
{
    auto g = OneLevel(
        Fields(1, 1), [&](short, short) { return info ? info : Spotting(2, 2, 3); },
        LRect(0, 0, 99, 99));
    g->GetSpottingList().InitAlignInfo(1.0);
    auto& m = static_cast<GridSpottingMatrix&>(*g->GetFieldMatrix()->begin(0)->GetEntry());
    for (int k = 0; k < 4; ++k)
        m.begin(k)->SetPosition(LPoint(30 + 40 * (k % 2) + dx, 30 + 40 * (k / 2) + dy));
    return g;
}

GridSpottingMatrix& Matrix(GridArray& g, int32_t i = 0)
{
    return static_cast<GridSpottingMatrix&>(*g.GetFieldMatrix()->begin(i)->GetEntry());
}

class SingleAlign : public aligntest::AlignImageTest
{
};

TEST_F(SingleAlign, SpottingMatrixMovesAsAWhole)
{
    // The matrix climbs onto its spots as a whole; a mobility shorter than
    // the move, or a threshold above every spot, leaves it where it was.
    const auto raw = Make(100, 100, FourSpots);
    ASSERT_TRUE(raw);
    struct Case
    {
        int32_t dx, dy;
        double mobility, threshold;
        bool aligned;
    };
    for (const Case& c :
         {Case{2, -1, 0, 20, true}, Case{-3, 3, 0, 20, true}, Case{3, 0, 2, 20, false},
          Case{3, 0, 3, 20, true}, Case{2, -1, 0, 500, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " m" << c.mobility);
        auto work = FourDots(c.dx, c.dy), compare = FourDots(c.dx, c.dy);
        FilterAlignmentParameter p;
        p.SetUsePattern(false);
        p.SetMobility(c.mobility);
        p.SetIntensity(c.threshold);
        GridSpottingMatrix& m = Matrix(*work);
        m.AddFlags(GridEntry::SET | GridEntry::UNALIGN);
        ImageAlignSpotting search(Matrix(*compare), m, *raw);
        EXPECT_EQ(search.Align(p), c.aligned);
        EXPECT_EQ(m.IsAligned(), c.aligned);
        EXPECT_FALSE(m.HasSomeFlags(GridEntry::SET | GridEntry::UNALIGN));
        for (int k = 0; k < 4; ++k) {
            const LPoint truth(30 + 40 * (k % 2), 30 + 40 * (k / 2));
            const LPoint laid(truth.X() + c.dx, truth.Y() + c.dy);
            EXPECT_EQ(m.begin(k)->GetPosition(), c.aligned ? truth : laid) << k;
            EXPECT_TRUE(m.begin(k)->GetValues(0).IsAlignIntegrated()) << k;
        }
        if (c.aligned) {
            EXPECT_EQ(search.GetDx(), -c.dx);
            EXPECT_EQ(search.GetDy(), -c.dy);
        }
    }
}

TEST_F(SingleAlign, SpottingMatrixByItsPattern)
{
    // With a repeat pattern the rankings decide: guide dots rank their
    // brightest cell first, empty ones their darkest; the spotted matrix
    // still finds its spots. On a flat image no direction scores, the
    // neighbourhoods are flat and the matrix is accepted in place.
    auto info = Spotting(2, 2, 3);
    info->InitRepeatPattern(true);
    info->SetRepeatPatternEntry(0, 0, PatternEntry(PatternEntry::TYPE_GUIDE, -1, -1), true);
    info->SetRepeatPatternEntry(0, 1, PatternEntry(0, 1, -1), true);
    info->SetRepeatPatternEntry(1, 0, PatternEntry(0, 1, -1), true);
    info->SetRepeatPatternEntry(1, 1, PatternEntry(0, 2, -1), true);
    FilterAlignmentParameter p;
    p.SetIntensity(5);
    {
        const auto raw = Make(100, 100, FourSpots);
        auto work = FourDots(2, 1, info), compare = FourDots(2, 1, info);
        ImageAlignSpotting search(Matrix(*compare), Matrix(*work), *raw);
        ASSERT_TRUE(search.Align(p));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Matrix(*work).begin(k)->GetPosition(),
                      LPoint(30 + 40 * (k % 2), 30 + 40 * (k / 2)));
    }
    {
        // Plain probes only: an order ranking of a flat window would favour
        // the last cell.
        auto plain = Spotting(2, 2, 3);
        plain->InitRepeatPattern(true);
        for (short k = 0; k < 4; ++k)
            plain->SetRepeatPatternEntry(short(k / 2), short(k % 2), PatternEntry(0, k, -1), true);
        info = plain;
        const auto raw = Make(100, 100, [](int32_t, int32_t) { return uint8_t(50); });
        auto work = FourDots(2, 1, info), compare = FourDots(2, 1, info);
        ImageAlignSpotting search(Matrix(*compare), Matrix(*work), *raw);
        EXPECT_TRUE(search.Align(p)) << "flat: accepted where it is";
        EXPECT_EQ(Matrix(*work).begin(0)->GetPosition(), LPoint(32, 31));
        p.SetNeighbourVariance(0);
        auto again = FourDots(2, 1, info);
        ImageAlignSpotting strict(Matrix(*compare), Matrix(*again), *raw);
        EXPECT_FALSE(strict.Align(p)) << "no variance below 0: not flat, fails";
    }
}

TEST_F(SingleAlign, PlacementsFromARating)
{
    // A matrix is placed at its compare position plus the rating's shift,
    // marked Set with its dots; without a rating it goes back to where it
    // was. Dots the search left (or marked UnAlign) are placed likewise and
    // every dot is integrated.
    const auto raw = Make(100, 100, FourSpots);
    const ArrayRating::RateConstSD shift(DPoint(4, -3), DPoint(1, 1));
    for (const ArrayRating::RateInfo* rating :
         {static_cast<const ArrayRating::RateInfo*>(&shift),
          static_cast<const ArrayRating::RateInfo*>(nullptr)}) {
        auto work = FourDots(0, 0), compare = FourDots(0, 0);
        work->GetFieldMatrix()->begin(0)->MoveBy(LPoint(7, 7));
        GridSpottingMatrix& m = Matrix(*work);
        m.AddFlags(GridEntry::ALIGNED | GridEntry::UNALIGN);
        const LPoint expect = rating ? LPoint(4, -3) : LPoint(0, 0);
        const LPoint move = ImageAdjustSpotting(Matrix(*compare), m, *raw).Adjust(rating);
        EXPECT_EQ(move, LPoint(expect.X() - 7, expect.Y() - 7));
        EXPECT_TRUE(m.IsSet());
        EXPECT_FALSE(m.HasSomeFlags(GridEntry::ALIGNED | GridEntry::UNALIGN));
        for (int k = 0; k < 4; ++k) {
            const GridDot& d = *m.begin(k);
            EXPECT_EQ(d.GetPosition(),
                      LPoint(30 + 40 * (k % 2) + expect.X(), 30 + 40 * (k / 2) + expect.Y()));
            EXPECT_TRUE(d.IsSet());
            EXPECT_TRUE(d.GetValues(0).IsAlignIntegrated());
        }
    }

    auto work = FourDots(0, 0), compare = FourDots(0, 0);
    GridSpottingMatrix& m = Matrix(*work);
    // Dot 0 aligned 1 px right, 1 aligned in place, 2 left by the search,
    // 3 aligned but marked UnAlign.
    m.begin(0)->SetPosition(LPoint(31, 30));
    m.begin(0)->AddFlags(GridEntry::ALIGNED);
    m.begin(1)->AddFlags(GridEntry::ALIGNED);
    m.begin(3)->AddFlags(GridEntry::ALIGNED | GridEntry::UNALIGN);
    const ArrayRating::RateConstSD two(DPoint(2, 2), DPoint(1, 1));
    ImageAdjustDots place(Matrix(*compare), m, *raw);
    const DPoint mean = place.Adjust(&two);
    EXPECT_EQ(place.GetPlaced(), 2);
    EXPECT_EQ(m.begin(2)->GetPosition(), LPoint(32, 72));
    EXPECT_EQ(m.begin(3)->GetPosition(), LPoint(72, 72));
    EXPECT_EQ(m.begin(0)->GetPosition(), LPoint(31, 30)) << "aligned dots stay";
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(m.begin(k)->IsIntegrated()) << k;
        EXPECT_EQ(m.begin(k)->IsSet(), k >= 2) << k;
        EXPECT_FALSE(m.begin(k)->UnAlign()) << k;
    }
    EXPECT_TRUE(m.IsSet());
    EXPECT_DOUBLE_EQ(mean.X(), (1 + 0 + 2 + 2) / 4.0);
    EXPECT_DOUBLE_EQ(mean.Y(), (0 + 0 + 2 + 2) / 4.0);
}

TEST_F(SingleAlign, ImplausibleMatrixMoveIsWithdrawnAndPlaced)
{
    // Seven of eight matrices moved by (3, 2), one by (9, -6): the field
    // rating (a constant shift from 2 to 8 fields, mean (3.75, 1)) finds
    // the odd move outside twice its deviation; the rate step withdraws
    // Aligned from matrix and field, and the adjust step places the matrix
    // by the rating of the seven moves that stay.
    auto make = [] {
        return OneLevel(
            Fields(2, 4), [](short, short) { return Spotting(2, 2, 2); }, LRect(0, 0, 399, 199));
    };
    auto work = make(), compare = make();
    for (int32_t i = 0; i < 8; ++i) {
        const LPoint move = i == 5 ? LPoint(9, -6) : LPoint(3, 2);
        GridField& f = *work->GetFieldMatrix()->begin(i);
        f.Offset(move);
        f.AddFlags(GridEntry::ALIGNED);
        Matrix(*work, i).MoveBy(move);
        Matrix(*work, i).AddFlags(GridEntry::ALIGNED);
    }
    FilterAlignmentParameter p;
    AlignProcessInfo info(p);
    RateVisitor rate(info);
    work->GetField().GetEntry()->Accept(rate, compare->GetField().GetEntry().get());
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Matrix(*work, i).IsAligned(), i != 5) << i;
    EXPECT_EQ(info.GetCount(), 8);

    const auto raw = Make(400, 200, [](int32_t, int32_t) { return uint8_t(30); });
    AdjustVisitor adjust(*raw, info);
    work->GetField().GetEntry()->Accept(adjust, compare->GetField().GetEntry().get());
    const LPoint moved = Matrix(*work, 5).GetPosition() - Matrix(*compare, 5).GetPosition();
    EXPECT_EQ(moved, LPoint(3, 2)) << "the rating of the seven fields still Aligned";
    EXPECT_TRUE(Matrix(*work, 5).IsSet());
    EXPECT_EQ(Matrix(*work, 0).GetPosition() - Matrix(*compare, 0).GetPosition(), LPoint(3, 2));
    EXPECT_FALSE(Matrix(*work, 0).IsSet());
}

// ------------------------------------------------------------ the calculator

// A 2 x 2 frame of 2 x 2 field matrices of 3 x 3 spotting matrices, 24 px
// between dots, laid over (16, 16) to (303, 303) of a 320 x 320 image.
// Each matrix has a guide dot at (0, 0) and an empty place at (1, 1) and
// (2, 2); with pattern the other dots are numbered probes.
std::unique_ptr<GridArray> Membrane(bool pattern)
{
    auto info = Spotting(3, 3, 4);
    info->InitRepeatPattern(true);
    for (short r = 0; r < 3; ++r)
        for (short c = 0; c < 3; ++c) {
            uint16_t type = 0;
            if (r == 0 && c == 0) type = PatternEntry::TYPE_GUIDE;
            if (r == c && r > 0) type = PatternEntry::TYPE_EMPTY;
            info->SetRepeatPatternEntry(r, c, PatternEntry(type, type ? -1 : r * 3 + c, -1), true);
        }
    auto g = TwoLevel(
        Fields(2, 2), [](short, short) { return Fields(2, 2); },
        [&](short, short, short, short) { return info; }, LRect(16, 16, 303, 303));
    if (!pattern) info->InitRepeatPattern(false);
    return g;
}

struct Generated
{
    std::vector<uint8_t> bytes;
    std::vector<DPoint> truth; // the spot's centre
    std::vector<DPoint> model; // the turned and moved grid position
};

// The membrane under the grid as laid, from the generator.
Generated Generate(const GridArray& grid, uint32_t seed)
{
    const std::string dir = testing::TempDir() + "/membrane_" + std::to_string(seed);
    imagetest::RunCommand("mkdir -p '" + dir + "'");
    {
        std::ofstream layout(dir + "/layout.txt");
        layout << "320 320\n";
        for (GridDot* d : Dots(const_cast<GridArray&>(grid)))
            layout << d->GetPosition().X() << ' ' << d->GetPosition().Y() << ' '
                   << (d->IsEmpty()   ? 1
                       : d->IsGuide() ? 2
                                      : 0)
                   << '\n';
    }
    arraytest::RunScript("make_membrane.py",
                         std::to_string(seed) + " '" + dir + "/layout.txt' '" + dir + "'");
    Generated g;
    std::ifstream raw(dir + "/membrane.raw", std::ios::binary);
    g.bytes.assign(std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>());
    std::ifstream truth(dir + "/truth.txt");
    double x, y, gx, gy;
    while (truth >> x >> y >> gx >> gy) {
        g.truth.emplace_back(x, y);
        g.model.emplace_back(gx, gy);
    }
    return g;
}

TEST_F(SingleAlign, MembraneGridMeetsItsSpots)
{
    // The grid laid 7 px off a membrane turned by 1 degree with spots
    // jittered by up to 2 px: the found dots lie within 1 px of their
    // spots, the placed ones and the empty places within 2 px of where the
    // turned and moved grid puts them. The feature list still points at
    // the array's dots, and the entry kept for undo is the grid as laid.
    for (bool pattern : {false, true}) {
        SCOPED_TRACE(pattern ? "pattern" : "no pattern");
        auto grid = Membrane(pattern);
        std::vector<LPoint> laid;
        for (GridDot* d : Dots(*grid))
            laid.push_back(d->GetPosition());
        const Generated gen = Generate(*grid, 80);
        ASSERT_EQ(gen.truth.size(), laid.size());
        ASSERT_EQ(gen.bytes.size(), size_t(320 * 320 * 2));
        ASSERT_TRUE(Load(320, 320, 16, gen.bytes));

        FilterAlignmentParameter p;
        p.SetUsePattern(pattern);
        SingleImageAlignCalculator align(m_image, *grid, nullptr, p);
        // 16 matrices, each reached by the three visitors of both passes.
        EXPECT_EQ(align.Calculate(), 16 * 6);
        EXPECT_GT(align.GetAlignmentParameter().GetIntensity(), 1000) << "from the background";

        const std::vector<GridDot*> dots = Dots(*grid);
        int aligned = 0;
        for (size_t k = 0; k < dots.size(); ++k) {
            // A found spot against its centre; an empty place (accepted
            // where nothing darker is near) and a placed dot against the
            // position the moves of their neighbours give.
            const GridDot& d = *dots[k];
            const bool found = d.IsAligned() && !d.IsEmpty();
            const DPoint& t = found ? gen.truth[k] : gen.model[k];
            const double ex = d.GetPosition().X() - t.X(), ey = d.GetPosition().Y() - t.Y();
            EXPECT_LE(std::hypot(ex, ey), found ? 1.0 : 2.0) << "dot " << k
                                                             << (found         ? " found"
                                                                 : d.IsEmpty() ? " empty"
                                                                               : " placed")
                                                             << " off " << ex << "," << ey;
            EXPECT_TRUE(d.IsAligned() || d.IsSet()) << k;
            aligned += found ? 1 : 0;
        }
        EXPECT_GE(aligned, 16 * 7 * 9 / 10) << "most spotted dots are found";

        const std::vector<GridDot*> all = Dots(*grid);
        const std::set<const GridDot*> own(all.begin(), all.end());
        ASSERT_TRUE(grid->GetFeatureList());
        int32_t walked = 0;
        for (int32_t i = 0; i < grid->GetFeatureList()->GetCount(); ++i)
            for (const GridDot* d : grid->GetFeatureList()->GetFeature(i)->GetRepeatDots()) {
                EXPECT_TRUE(own.count(d)) << "feature " << i;
                walked += d->GetPosition().X() > 0 ? 1 : 0;
            }
        EXPECT_GT(walked, 0);

        ASSERT_TRUE(align.GetEntry());
        const std::vector<GridDot*> before = Dots(*align.GetEntry());
        ASSERT_EQ(before.size(), laid.size());
        for (size_t k = 0; k < laid.size(); ++k)
            EXPECT_EQ(before[k]->GetPosition(), laid[k]) << k;
    }
}

TEST_F(SingleAlign, StepsAndSwitches)
{
    // The switches of a run over the four-spot image, the grid laid 2 px
    // off: what moves, what is integrated, what the run returns, and the
    // threshold it keeps.
    const auto raw = Make(100, 100, FourSpots);
    ASSERT_TRUE(raw);
    struct Case
    {
        const char* name;
        bool grids, dots, all, select, useBkg;
        double bkg;
        int32_t visits;
        bool ran, moved;
    };
    for (const Case& c : {
             Case{"both off", false, false, true, false, false, 3, 0, true, false},
             Case{"dots only", false, true, true, false, false, 3, 3, true, true},
             Case{"grids only", true, false, true, false, false, 3, 3, true, true},
             Case{"selection, none", true, true, false, false, false, 3, 0, false, false},
             Case{"selection", true, true, false, true, false, 3, 6, true, true},
             Case{"bkg factor 0", true, true, true, false, true, 0, 6, true, true},
         }) {
        SCOPED_TRACE(c.name);
        auto grid = FourDots(2, -2);
        if (c.select) grid->SelectAll();
        FilterAlignmentParameter p;
        p.SetAlignSpotting(c.grids);
        p.SetAlignDots(c.dots);
        p.SetAlignAll(c.all);
        p.SetUseBkgThres(c.useBkg);
        p.SetBkgThreshold(c.bkg);
        p.SetIntensity(20);
        SingleImageAlignCalculator align(m_image, *grid, nullptr, p);
        EXPECT_EQ(align.Calculate(), c.visits);
        EXPECT_EQ(align.GetAlignmentParameter().GetIntensity(), 20) << "the stored threshold";
        const GridSpottingMatrix& m = Matrix(*grid);
        for (int k = 0; k < 4; ++k) {
            const LPoint truth(30 + 40 * (k % 2), 30 + 40 * (k / 2));
            const LPoint laid(truth.X() + 2, truth.Y() - 2);
            EXPECT_EQ(m.begin(k)->GetPosition(), c.moved ? truth : laid) << k;
        }
        EXPECT_EQ(bool(align.GetEntry()), c.ran);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(m.begin(k)->GetValues(0).IsIntegrated() ||
                          m.begin(k)->GetValues(0).IsAlignIntegrated(),
                      c.ran)
                << k;
    }
}

TEST_F(SingleAlign, NothingToAlign)
{
    // An empty array, and a grid whose root is marked as taken over and
    // not yet accepted, are left alone.
    const auto raw = Make(100, 100, FourSpots);
    FilterAlignmentParameter p;
    GridArray empty;
    EXPECT_EQ(SingleImageAlignCalculator(m_image, empty, nullptr, p).Calculate(), 0);
    auto grid = FourDots(2, 2);
    grid->GetField().AddFlags(GridEntry::EMPTY);
    EXPECT_EQ(SingleImageAlignCalculator(m_image, *grid, nullptr, p).Calculate(), 0);
    EXPECT_EQ(Matrix(*grid).begin(0)->GetPosition(), LPoint(32, 32));
}

TEST_F(SingleAlign, BackgroundThreshold)
{
    // "UseBkgThres" with a factor above 0 derives the threshold from the
    // level fit inside the array's corners and keeps it in the parameters.
    const auto raw = Make(100, 100, FourSpots);
    auto grid = FourDots(0, 0);
    CalcBkgDeviation expected;
    const double level = expected.Estimate(*raw, grid->GetEdges(), 3.0);
    FilterAlignmentParameter p;
    p.SetUseBkgThres(true);
    p.SetBkgThreshold(3.0);
    SingleImageAlignCalculator align(m_image, *grid, nullptr, p);
    align.Calculate();
    EXPECT_DOUBLE_EQ(align.GetAlignmentParameter().GetIntensity(), level);
    EXPECT_GT(level, 0);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

TEST_F(SingleAlign, RealDotBlotPairsMeetTheirCentresOfMass)
{
    // The dot blot of examples/ (dark spots, inverted so that a spot
    // is high activity): a 1 x 2 grid laid by hand 5 px off every pair of
    // spots aligns onto them; each aligned dot lies within 1 px of the
    // centre of mass of its spot's activity above the background
    // (scipy.ndimage.center_of_mass), and every strong spot is aligned.
    const std::string dir = Path("blot");
    imagetest::RunCommand("mkdir -p '" + dir + "'");
    const auto rows = arraytest::Rows(arraytest::RunScript(
        "blot_spots.py", VexaTest::SourceDir() + "/examples/dot-blot-8bit.tif '" + dir + "'"));
    if (rows.empty() || rows[0].size() != 2) GTEST_SKIP() << "tifffile or scipy is not at hand";
    const int32_t w = std::stoi(rows[0][0]), h = std::stoi(rows[0][1]);
    struct Found
    {
        double x, y;
        int area;
    };
    std::vector<Found> spots;
    for (size_t i = 1; i < rows.size(); ++i)
        spots.push_back({std::stod(rows[i][0]), std::stod(rows[i][1]), std::stoi(rows[i][2])});
    ASSERT_GE(spots.size(), size_t(16));
    std::ifstream raw(dir + "/blot.raw", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(raw),
                                     std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), size_t(w) * size_t(h));
    ASSERT_TRUE(Load(w, h, 8, bytes));

    int pairs = 0, strong = 0;
    for (const Found& a : spots)
        for (const Found& b : spots) {
            // A pair: its right spot 20 to 30 px right of its left one.
            if (!(b.x - a.x > 20 && b.x - a.x < 30 && std::fabs(b.y - a.y) < 4)) continue;
            SCOPED_TRACE(testing::Message() << "pair at " << a.x << "," << a.y);
            ++pairs;
            const int32_t cell = int32_t(std::lround(b.x - a.x));
            const int32_t left = int32_t(std::lround(a.x)) - cell / 2 + 4;
            const int32_t top = int32_t(std::lround((a.y + b.y) / 2)) - cell / 2 - 3;
            auto grid = OneLevel(
                Fields(1, 1), [](short, short) { return Spotting(1, 2, 6); },
                LRect(left, top, left + 2 * cell - 1, top + cell - 1));
            const FilterAlignmentParameter p;
            ASSERT_GT(SingleImageAlignCalculator(m_image, *grid, nullptr, p).Calculate(), 0);
            const GridSpottingMatrix& m = Matrix(*grid);
            for (int k = 0; k < 2; ++k) {
                const Found& s = k == 0 ? a : b;
                const GridDot& d = *m.begin(k);
                if (s.area > 150) {
                    EXPECT_TRUE(d.IsAligned()) << k;
                    strong += 1;
                }
                if (!d.IsAligned()) continue;
                EXPECT_LE(std::hypot(d.GetPosition().X() - s.x, d.GetPosition().Y() - s.y), 1.0)
                    << "dot " << k << " at " << d.GetPosition().X() << "," << d.GetPosition().Y();
            }
        }
    EXPECT_EQ(pairs, 9);
    EXPECT_EQ(strong, 14);
}

} // namespace VEXA_UNITY_ID
} // namespace
