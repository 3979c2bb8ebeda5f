// The ZD band finder: profiles it refuses, humps found between the borders
// and the range, bands grown along the flanks to the valley bottoms, the
// search level that drops small humps, the raw profile that places a band,
// Gaussian bands of known centres, widths and areas found over sloped,
// noisy backgrounds, and flat tops found whole.
#include "lanefind/params/zd_search_info.h"
#include "lanefind/tests/finder_test_util.h"
#include "lanefind/zd/peak_searcher_zd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace VEXA_UNITY_ID {

using findtest::Gauss;

std::vector<double> Flat(int n, double v = 0)
{
    return std::vector<double>(size_t(n), v);
}

const auto kZero = [](double) { return 0.0; };

XERROR Search(const std::vector<double>& samples, PeakList& list, int32_t W, short level,
              short slope, const std::vector<double>* base = nullptr, int32_t from = 0,
              int32_t to = -1)
{
    PeakSearcher_ZD s(W, level, slope);
    return s.SearchPeaks(samples, base, SV::T_RANGE<int32_t>(from, to), list);
}

TEST(PeakSearcherZD, RefusesWhatItCannotSearch)
{
    for (const std::vector<double>& samples : {Flat(0), Flat(1), Flat(3)}) {
        PeakList list;
        list.AddPeakCheckingOverlap(0, 2, 1.0);
        EXPECT_EQ(Search(samples, list, 0, 0, 0), XERR_NOTPROCESSED) << samples.size();
        EXPECT_EQ(list.size(), 1u) << "the bands there stay";
    }
    const std::vector<double> hump = findtest::Profile(100, {{50, 4, 100}}, kZero);
    PeakList list;
    EXPECT_EQ(Search(hump, list, -3, 0, 10), XERR_NOTPROCESSED)
        << "a negative smoothing width, stored as read, is refused";
    const std::vector<double> shortBase = Flat(99);
    EXPECT_EQ(Search(hump, list, 2, 0, 10, &shortBase), XERR_NOTPROCESSED);
    EXPECT_EQ(Search(hump, list, 50, 0, 10), XERR_NONE) << "2 W + 1 samples or fewer";
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(Search(Flat(200, 7), list, 2, 0, 0), XERR_NONE);
    EXPECT_EQ(list.size(), 0u) << "a constant profile curves nowhere";
    // Through the parameter set, as the profiles run it.
    PeakSearchInfo_ZD info;
    info.SetParameter(SV::String("PeakFinder1099 -3g 0g 0"), true);
    EXPECT_EQ(info.SearchPeaksInRange(hump, nullptr, SV::T_RANGE<int32_t>(0, -1), list),
              XERR_NOTPROCESSED);
}

TEST(PeakSearcherZD, OneHumpOneBand)
{
    const std::vector<double> hump = findtest::Profile(120, {{60.3, 5, 500}}, kZero);
    PeakList list;
    ASSERT_EQ(Search(hump, list, 0, 0, 0), XERR_NONE);
    ASSERT_EQ(list.size(), 1u);
    const Peak& band = list.GetPeakAt(0);
    EXPECT_EQ(band.GetThreshold(), 60) << "the raw maximum's index";
    EXPECT_EQ(band.GetPos(), (band.GetStart() + band.GetEnd()) / 2)
        << "the band list takes the middle as the position";
    EXPECT_LT(band.GetStart(), 50);
    EXPECT_GT(band.GetEnd(), 70);

    // Slope level 10: the flanks run out to the borders of the search, on
    // a gentle cap that rises at the left and falls at the right border.
    const std::vector<double> capped = findtest::Profile(
        120, {{60.3, 5, 500}}, [](double x) { return -1e-4 * (x - 60) * (x - 60); });
    PeakList wide;
    ASSERT_EQ(Search(capped, wide, 3, 0, 10), XERR_NONE);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide.GetPeakAt(0).GetStart(), 3);
    EXPECT_EQ(wide.GetPeakAt(0).GetEnd(), 120 - 3 - 1);
}

TEST(PeakSearcherZD, TwoHumpsMeetAtTheValleyBottom)
{
    const std::vector<double> two = findtest::Profile(200, {{70, 6, 600}, {130, 6, 600}}, kZero);
    PeakList list;
    ASSERT_EQ(Search(two, list, 2, 0, 10), XERR_NONE);
    ASSERT_EQ(list.size(), 2u);
    const Peak& a = list.GetPeakAt(0);
    const Peak& b = list.GetPeakAt(1);
    EXPECT_EQ(b.GetStart(), a.GetEnd() + 1);
    EXPECT_NEAR(a.GetEnd(), 100, 1) << "the valley bottom between them";
    EXPECT_EQ(a.GetThreshold(), 70);
    EXPECT_EQ(b.GetThreshold(), 130);
}

TEST(PeakSearcherZD, EqualMaximaGiveTheirMiddle)
{
    std::vector<double> hump = findtest::Profile(100, {{42, 8, 800}}, kZero);
    hump[40] = hump[44] = hump[42] + 1;
    PeakList list;
    ASSERT_EQ(Search(hump, list, 2, 0, 10), XERR_NONE);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetThreshold(), 42);
}

TEST(PeakSearcherZD, SearchLevelDropsTheSmallestHumps)
{
    const std::vector<Gauss> bands = {{60, 5, 100}, {160, 5, 1000}, {260, 5, 300}};
    const std::vector<double> p = findtest::Profile(320, bands, kZero);
    // (per mille, thresholds of the bands kept)
    const struct
    {
        short level;
        std::vector<double> kept;
    } cases[] = {{0, {60, 160, 260}}, {150, {160, 260}}, {400, {160}}, {1000, {}}};
    for (const auto& c : cases) {
        PeakList list;
        ASSERT_EQ(Search(p, list, 2, c.level, 0), XERR_NONE);
        std::vector<double> got;
        for (const auto& b : findtest::Bands(list))
            got.push_back(b.threshold);
        EXPECT_EQ(got, c.kept) << "level " << c.level;
    }
}

TEST(PeakSearcherZD, NothingWithinTheBordersOrBeforeTheRange)
{
    // Humps at both ends, half inside the borders of W = 10: a band may
    // start on the inner flank, but none is placed within W of an end.
    const std::vector<double> p =
        findtest::Profile(300, {{5, 2, 200}, {80, 4, 300}, {150, 4, 300}, {295, 2, 200}}, kZero);
    const auto thresholds = [](const PeakList& list) {
        std::vector<double> t;
        for (const auto& b : findtest::Bands(list))
            t.push_back(b.threshold);
        return t;
    };
    PeakList list;
    ASSERT_EQ(Search(p, list, 10, 0, 0), XERR_NONE);
    const std::vector<double> all = thresholds(list);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], 80);
    EXPECT_EQ(all[1], 150);
    for (double t : all) {
        EXPECT_GE(t, 10);
        EXPECT_LT(t, 300 - 10);
    }

    PeakList ranged;
    ASSERT_EQ(Search(p, ranged, 10, 0, 0, nullptr, 100, -1), XERR_NONE);
    const std::vector<double> from = thresholds(ranged);
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(from[0], 150) << "nothing before the first index";
    EXPECT_EQ(from.size(), all.size() - 1);
    PeakList upTo;
    ASSERT_EQ(Search(p, upTo, 10, 0, 0, nullptr, 0, 100), XERR_NONE);
    EXPECT_EQ(thresholds(upTo), (std::vector<double>{80}))
        << "a scan begins only below the last index";
}

TEST(PeakSearcherZD, BaselineSubtractedButTheRawProfilePlacesTheBand)
{
    // A steep ramp moves the raw maximum of the hump away from its centre.
    const auto ramp = [](double x) { return 3.0 * x; };
    const std::vector<double> p = findtest::Profile(200, {{100, 6, 1500}}, ramp);
    std::vector<double> base(200);
    for (int i = 0; i < 200; ++i)
        base[size_t(i)] = ramp(i);
    const long rawTop = long(std::max_element(p.begin() + 80, p.begin() + 130) - p.begin());
    ASSERT_GT(rawTop, 100);
    PeakList list;
    ASSERT_EQ(Search(p, list, 2, 0, 10, &base), XERR_NONE);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetThreshold(), double(rawTop));
    // Without the baseline the ramp hides the hump's curvature at most.
    PeakList none;
    ASSERT_EQ(Search(p, none, 2, 0, 10), XERR_NONE);
    EXPECT_EQ(none.size(), 1u);
}

TEST(PeakSearcherZD, ABandAtTheSamePositionIsWidened)
{
    const std::vector<double> p = findtest::Profile(120, {{60, 5, 500}}, kZero);
    PeakList fresh;
    ASSERT_EQ(Search(p, fresh, 2, 0, 10), XERR_NONE);
    ASSERT_EQ(fresh.size(), 1u);
    const int32_t s = fresh.GetPeakAt(0).GetStart(), e = fresh.GetPeakAt(0).GetEnd();
    const int32_t mid = (s + e) / 2;
    PeakList list;
    list.AddPeakCheckingOverlap(mid, mid, 0.0);
    ASSERT_EQ(Search(p, list, 2, 0, 10), XERR_NONE);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetStart(), s);
    EXPECT_EQ(list.GetPeakAt(0).GetEnd(), e);
}

TEST(PeakSearcherZD, FindsKnownBandsOverSlopedNoisyBackgrounds)
{
    // Seeds and backgrounds vary; the bands are those of a typical lane.
    const std::vector<Gauss> bands = {{90, 3, 400},    {180, 4, 900},  {300, 5, 1500},
                                      {430, 3.5, 600}, {560, 6, 2500}, {700, 4.5, 800},
                                      {830, 5, 1200}};
    const struct
    {
        double offset, slope, curve;
        uint32_t seed;
    } backgrounds[] = {{20, 0.05, 0, 1}, {200, -0.15, 0, 2}, {50, 0.02, 1e-4, 3}, {80, 0, 0, 4}};
    for (const auto& bg : backgrounds) {
        const auto background = [&](double x) {
            return bg.offset + bg.slope * x + bg.curve * (x - 500) * (x - 500);
        };
        const std::vector<double> p = findtest::Profile(920, bands, background, 1.0, bg.seed);
        PeakList list;
        ASSERT_EQ(Search(p, list, 3, 30, 10), XERR_NONE);
        const std::vector<findtest::Band> found = findtest::Bands(list);
        ASSERT_EQ(found.size(), bands.size()) << "seed " << bg.seed;
        for (size_t i = 0; i < bands.size(); ++i) {
            const Gauss& g = bands[i];
            EXPECT_NEAR(found[i].threshold, g.centre, 1.0) << "seed " << bg.seed << " band " << i;
            EXPECT_LE(found[i].start, g.centre - 2 * g.sigma);
            EXPECT_GE(found[i].end, g.centre + 2 * g.sigma);
            // The band holds its area over the background.
            double area = 0;
            for (int32_t k = found[i].start; k <= found[i].end; ++k)
                area += p[size_t(k)] - background(k);
            EXPECT_NEAR(area, g.area, 0.05 * g.area) << "seed " << bg.seed << " band " << i;
        }
    }
}

TEST(PeakSearcherZD, NoiseHumpsStayBelowTheLevelBesideRealBands)
{
    // The levels are shares of the profile's own band area: beside one
    // real band the noise humps count for nothing, and a constant profile
    // has none at all. Pure noise, which has nothing but humps, keeps its
    // largest ones at any level below its count of humps.
    const std::vector<double> p = findtest::Profile(600, {{300, 5, 1000}}, kZero, 1.0, 7);
    PeakList list;
    ASSERT_EQ(Search(p, list, 3, 30, 10), XERR_NONE);
    EXPECT_EQ(list.size(), 1u);
    const std::vector<double> noise = findtest::Profile(600, {}, kZero, 1.0, 7);
    PeakList fromNoise;
    ASSERT_EQ(Search(noise, fromNoise, 3, 30, 10), XERR_NONE);
    EXPECT_GT(fromNoise.size(), 0u);
}

TEST(PeakSearcherZD, regressionAFlatTopIsOneBand)
{
    // An 8-pixel well and a 30-pixel plateau, noisy, beside two Gaussian
    // bands, over the baseline under them. Noise puts the highest sample of
    // a flat top anywhere, also on the first sample of its hump, which made
    // it a shoulder and lost the well or the plateau. Each flat top is one
    // band that holds it whole, with its area.
    struct Top
    {
        int from, to;
        double height;
    };
    const Top tops[] = {{20, 28, 30000}, {120, 150, 20000}};
    const std::vector<Gauss> bands = {{220, 4, 60000}, {300, 5, 40000}};
    const std::vector<double> base(400, 1000.0);
    for (const auto& [W, level] : {std::pair<int32_t, short>{3, 21}, {1, 3}, {1, 21}, {2, 8}}) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            std::vector<double> p = findtest::Profile(
                400, bands, [](double) { return 1000.0; }, 5.0, seed);
            for (const Top& t : tops)
                for (int k = t.from; k < t.to; ++k)
                    p[size_t(k)] += t.height;
            PeakList list;
            ASSERT_EQ(Search(p, list, W, level, 10, &base), XERR_NONE);
            const std::string at =
                "smoothing " + std::to_string(W) + ", seed " + std::to_string(seed);
            for (const Top& t : tops) {
                int over = 0;
                for (const Peak& b : list) {
                    if (b.GetEnd() < t.from || b.GetStart() >= t.to) continue;
                    ++over;
                    EXPECT_LE(b.GetStart(), t.from) << at;
                    EXPECT_GE(b.GetEnd(), t.to - 1) << at;
                    double area = 0;
                    for (int32_t k = b.GetStart(); k <= b.GetEnd(); ++k)
                        area += p[size_t(k)] - base[size_t(k)];
                    const double truth = t.height * (t.to - t.from);
                    EXPECT_NEAR(area, truth, 0.002 * truth) << at << ": top at " << t.from;
                }
                EXPECT_EQ(over, 1) << at << ": bands over the top at " << t.from;
            }
        }
    }
}

TEST(PeakSearcherZD, regressionABandSetAtAClickHasItsWholeExtent)
{
    // A band of sigma 4 over a flat background, two bands beside it, and a
    // click at, before or after its centre. The search at a position looks
    // within twice the smoothing width of the click; the band found there
    // began no earlier than that window, so a click at the centre with the
    // smoothing 4 cut the band 2 sigma before its centre, its net area 1.7 %
    // low. The band set is the one the whole profile's search finds there,
    // and its net area is the band's own (the background is known).
    const std::vector<Gauss> bands = {{60, 3, 4e5}, {130, 4, 1.2e6}, {200, 5, 8e5}};
    for (double noise : {0.0, 30.0}) {
        const std::vector<double> p = findtest::Profile(
            300, bands, [](double) { return 21000.0; }, noise, 7);
        for (int32_t W : {2, 4, 6}) {
            PeakSearchInfo_ZD info(W, 0, 10);
            PeakList whole;
            ASSERT_EQ(info.SearchPeaksInRange(p, nullptr, SV::T_RANGE<int32_t>(0, -1), whole),
                      XERR_NONE);
            const Peak* middle = nullptr;
            for (const Peak& b : whole)
                if (b.GetStart() <= 130 && b.GetEnd() >= 130) middle = &b;
            ASSERT_TRUE(middle) << "W " << W;
            for (int32_t click : {127, 130, 133}) {
                PeakList list;
                ASSERT_EQ(info.SearchPeakAtPos(p, nullptr, click, list), XERR_NONE);
                const std::string at = "W " + std::to_string(W) + ", noise " +
                                       std::to_string(int(noise)) + ", click " +
                                       std::to_string(click);
                ASSERT_EQ(list.size(), 1u) << at;
                const Peak& b = list.GetPeakAt(0);
                EXPECT_EQ(b.GetStart(), middle->GetStart()) << at;
                EXPECT_EQ(b.GetEnd(), middle->GetEnd()) << at;
                double net = 0;
                for (int32_t k = b.GetStart(); k <= b.GetEnd(); ++k)
                    net += p[size_t(k)] - 21000.0;
                // Its tails into the neighbours' bands and the noise aside.
                EXPECT_NEAR(net, bands[1].area, 0.002 * bands[1].area) << at;
            }
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
