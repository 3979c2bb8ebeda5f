// Profiles: sample statistics, the work modes, smoothing, reversing, the
// baseline entry points, the bands on a profile with their sums and the
// percent reference, the dragged form, and the round trip through an
// evaluation file (damaged records refused).
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/line_img_profile.h"
#include "data1d/tests/data1d_test_util.h"
#include "testing/xorshift.h"

#include "base/geometry/d_rectangle.h"
#include "overlay/lanes/line_lane_region.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A straight lane of the tests with profiles of the test kind.
class TestLane : public LineLane
{
public:
    explicit TestLane(int channels, double maxValue = 255, double width = 2)
        : LineLane(LineLaneRegion(SV::T_POINT<int32_t>(10, 0), SV::T_POINT<int32_t>(10, 99), width,
                                  maxValue, LANE_VERTICAL),
                   "", channels)
    {
        GetLineLaneRegion().InitLength(nullptr);
    }
    LineLaneRegion& Region() { return GetLineLaneRegion(); }
};

class TestProfile : public ImgProfile
{
public:
    explicit TestProfile(Lane* lane) : ImgProfile(lane) {}
    TestProfile(Lane* lane, const std::vector<double>& v) : ImgProfile(lane, v) {}
    TestProfile(Lane* lane, const TestProfile& o) : ImgProfile(lane, o) {}
    std::shared_ptr<ImgProfile> Clone(Lane* lane) const override
    {
        return std::make_shared<TestProfile>(lane, *this);
    }
    XERROR Normalize() override { return XERR_NONE; }
    void MovePeaksDuringUpdate(const LaneRegion&, PeakList*) override {}
    using ImgProfile::AvoidPeakOverlap;
};

// One lane with its profile in channel 0.
struct Fixture
{
    explicit Fixture(const std::vector<double>& v, int channels = 1, double maxValue = 255)
        : lane(channels, maxValue)
    {
        for (int c = 0; c < channels; ++c)
            lane.GetProfileList()[size_t(c)] = std::make_shared<TestProfile>(&lane, v);
    }
    TestProfile& P(int c = 0)
    {
        return static_cast<TestProfile&>(*lane.GetProfileList()[size_t(c)]);
    }
    TestLane lane;
};

std::vector<double> Ramp(size_t n, double from = 0, double step = 1)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + step * double(i);
    return v;
}

TEST(ProfileData, StatisticsOfTheSamples)
{
    // YMin is never above 0, YMax never below; YGap is the smallest step;
    // an empty profile's last position is the unsigned count - 1.
    ProfileData neg(std::vector<double>{-3, -1, -2});
    EXPECT_EQ(neg.GetYMax(), 0.0);
    EXPECT_EQ(neg.GetYMin(), -3.0);
    EXPECT_EQ(neg.GetYGap(), 1.0);
    EXPECT_EQ(neg.GetYSum(), -6.0);
    ProfileData pos(std::vector<double>{4, 9, 7});
    EXPECT_EQ(pos.GetYMin(), 0.0);
    EXPECT_EQ(pos.GetYMax(), 9.0);
    EXPECT_EQ(pos.GetYGap(), 2.0);
    EXPECT_EQ(ProfileData(std::vector<double>(5, 3.0)).GetYGap(), 0.0);
    EXPECT_EQ(ProfileData().GetXMax(), 4294967295.0);
    EXPECT_EQ(pos.GetXMax(), 2.0);
    ProfileData d = pos - neg;
    EXPECT_EQ(d.Y(), (std::vector<double>{7, 10, 9}));
    d.Resize(5);
    EXPECT_EQ(d.GetXMax(), 4.0);
    EXPECT_EQ(d.Value(-1).X(), 4.0);
}

// The statistics as the stage's own fields were once added up, field by
// field in sample order: the plain reference of the one-pass forms.
struct PlainStatistics
{
    double min = 0, max = 0, gap = 0, sum = 0;
    explicit PlainStatistics(const std::vector<double>& v)
    {
        double previous = v.empty() ? 0.0 : v.front();
        for (double y : v) {
            sum += y;
            if (y < min)
                min = y;
            else if (y > max)
                max = y;
            const double d = std::fabs(y - previous);
            if (d != 0) gap = gap == 0 ? d : std::min(gap, d);
            previous = y;
        }
    }
};

uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

void ExpectStatistics(const ProfileData& d, const std::vector<double>& samples)
{
    const PlainStatistics r(samples);
    EXPECT_EQ(Bits(d.GetYMin()), Bits(r.min));
    EXPECT_EQ(Bits(d.GetYMax()), Bits(r.max));
    EXPECT_EQ(Bits(d.GetYGap()), Bits(r.gap));
    EXPECT_EQ(Bits(d.GetYSum()), Bits(r.sum));
}

// Seeded samples whose sum depends on the order of the additions, with
// negative zeros, infinities, NaN and runs of equal values.
std::vector<double> Awkward(size_t n, uint32_t seed)
{
    std::vector<double> v(n);
    const double specials[] = {-0.0,
                               1e16,
                               -1e16,
                               0.1,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (size_t i = 0; i < n; ++i) {
        vexatest::XorShift(seed);
        v[i] = seed % 11 == 0 && i > 0 ? v[i - 1] : double(int32_t(seed)) / 977.0;
        if (seed % 37 == 0) v[i] = specials[(seed >> 8) % (n > 50 ? 6 : 4)];
    }
    return v;
}

TEST(ProfileData, StatisticsEqualTheFieldByFieldPass)
{
    // recalcMinMaxSum, the statistics a pass gathers and the sum of samples
    // read back (added up when first asked for) equal the plain pass bit
    // for bit, NaN and infinities included (a file refuses those: they are
    // read back as 1e16).
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(40), size_t(3000)})
        for (uint32_t seed : {1u, 77u, 9001u}) {
            const std::vector<double> v = Awkward(n, seed);
            SCOPED_TRACE(::testing::Message() << n << " samples, seed " << seed);
            ExpectStatistics(ProfileData(v), v);
            ProfileData::Statistics st;
            for (double y : v)
                st.Add(y);
            ProfileData made;
            made.SetSamples(std::vector<double>(v), st);
            EXPECT_EQ(made.GetCount(), n);
            ExpectStatistics(made, v);

            std::vector<double> stored = v;
            for (double& y : stored)
                if (!std::isfinite(y)) y = 1e16;
            if (stored != v) {
                Fixture f(v);
                Fixture g(std::vector<double>{});
                EXPECT_EQ(d1test::RoundTrip(f.P(), g.P()), XERR_BADFORMAT);
            }
            Fixture f(stored);
            Fixture g(std::vector<double>{});
            ASSERT_EQ(d1test::RoundTrip(f.P(), g.P()), XERR_NONE);
            EXPECT_EQ(Bits(g.P().GetRawData().GetYSum()), Bits(PlainStatistics(stored).sum));
        }
}

TEST(ImgProfile, SumOfSamplesReadBackIsTheirSumInSampleOrder)
{
    // 1e16 + 1 + 1 - 1e16 is 0 in this order and 2 the other way round:
    // the sum of samples read back is the one of the stored order, also
    // once the profile is turned round or a stage is changed before anyone
    // asked for it.
    const std::vector<double> v = {1e16, 1, 1, -1e16, 0.5};
    Fixture f(v);
    EXPECT_EQ(f.P().GetRawData().GetYSum(), 0.5);
    for (int change = 0; change < 3; ++change) {
        Fixture g(std::vector<double>{});
        ImgProfile& q = g.P();
        ASSERT_EQ(d1test::RoundTrip(f.P(), q), XERR_NONE);
        if (change == 0) {
            q.ReverseData();
            EXPECT_EQ(q.GetRawData().Y().front(), 0.5);
        } else if (change == 1) {
            ProfileData raw = q.GetRawData();
            raw.MutableY()[1] = 5;
            EXPECT_EQ(raw.GetYSum(), 0.5) << "the samples changed, not their sum";
        } else {
            q.SetWorkMode(q.GetWorkMode());
            EXPECT_EQ(q.GetWorkData().GetYSum(), 0.5);
            EXPECT_EQ(q.PeakAt(PEAK_TOTAL)->GetIntegral(), 0.5);
        }
        EXPECT_EQ(q.GetRawData().GetYSum(), 0.5) << change;
    }
}

TEST(ImgProfile, BaseMadeInOnePassEqualsTheBaseWrittenIntoZeros)
{
    // A profile without base samples yet (set or read back) makes them in
    // one pass with their statistics and the work samples' sum: seeded
    // samples and baselines in every work mode that transforms, equal bit
    // for bit to the base written into zeros and the plain passes, and so
    // are the bands built over them.
    uint32_t seed = 5u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (short mode : {short(WORKMODE_PROFILE), short(WORKMODE_RELATIV), short(WORKMODE_OD),
                       short(WORKMODE_NORMALIZED)})
        for (int round = 0; round < 6; ++round) {
            const size_t n = 20 + next() % 400;
            std::vector<double> v(n);
            for (double& y : v)
                y = double(next() % 2000) / 7.0;
            BaseLine line;
            for (int k = 0, nodes = 2 + int(next() % 5); k < nodes; ++k)
                line.GetNodeList().AddNode(
                    DNode(double(next() % uint32_t(n + 40)) - 20.0, double(next() % 200) / 3.0));
            Fixture f(v, 1, 4000);
            ImgProfile& p = f.P();
            p.SetWorkMode(mode);
            ASSERT_TRUE(p.SetBaseLine(line));
            p.AddPeak(Peak(3, int32_t(n / 2), 5), ADD_OVERLAP);
            p.AddPeak(Peak(int32_t(n / 2) + 1, int32_t(n) - 2, int32_t(n) - 4), ADD_OVERLAP);
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", round " << round);
            for (int read = 0; read < 2; ++read) {
                Fixture g(std::vector<double>{}, 1, 4000);
                ImgProfile& q = read ? g.P() : p;
                if (read) {
                    // As the lane document sets a profile up after reading.
                    ASSERT_EQ(d1test::RoundTrip(p, q), XERR_NONE);
                    ASSERT_TRUE(q.GetRawData().IsSumPending());
                } else {
                    q.DeleteBase();
                    ASSERT_TRUE(q.SetBaseLine(line));
                }
                q.SetWorkMode(mode); // base samples made anew
                std::vector<double> zeros(n, 0.0);
                line.BuildBase(zeros, q.GetRawToWorkTransformation());
                ASSERT_EQ(q.GetBaseData().GetCount(), n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(Bits(q.GetBaseData().Y(i)), Bits(zeros[i])) << i;
                ExpectStatistics(q.GetBaseData(), zeros);
                ExpectStatistics(q.GetWorkData(), q.GetWorkData().Y());
                EXPECT_EQ(Bits(q.GetRawData().GetYSum()), Bits(PlainStatistics(v).sum));
                // The bands over the same samples built again the plain way
                // (the base samples now there are written in place).
                std::vector<double> before;
                for (PeakIndex i : {PeakIndex(0), PeakIndex(1), PEAK_TOTAL, PEAK_SUM})
                    before.push_back(q.PeakAt(i)->GetBackground()),
                        before.push_back(q.PeakAt(i)->GetIntegral());
                q.BuildBase();
                size_t k = 0;
                for (PeakIndex i : {PeakIndex(0), PeakIndex(1), PEAK_TOTAL, PEAK_SUM}) {
                    EXPECT_EQ(Bits(q.PeakAt(i)->GetBackground()), Bits(before[k++]));
                    EXPECT_EQ(Bits(q.PeakAt(i)->GetIntegral()), Bits(before[k++]));
                }
            }
        }
}

TEST(ProfileData, StagesShareSamplesUntilOneChanges)
{
    // A copy shares the samples; changing one copy leaves the other as it
    // was, also when a stage is taken from itself.
    ProfileData a(std::vector<double>{1, 2, 3});
    ProfileData b = a;
    EXPECT_TRUE(b.SharesSamples(a));
    b.MutableY()[0] = 9;
    EXPECT_FALSE(b.SharesSamples(a));
    EXPECT_EQ(a.Y(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b.Y(), (std::vector<double>{9, 2, 3}));
    ProfileData c = a;
    c -= c;
    EXPECT_EQ(c.Y(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(a.Y(), (std::vector<double>{1, 2, 3}));
    ProfileData r = a;
    r.Reverse();
    EXPECT_EQ(r.Y(), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(a.Y(), (std::vector<double>{1, 2, 3}));
    ProfileData grown = a;
    grown.Resize(5);
    EXPECT_EQ(grown.Y(), (std::vector<double>{1, 2, 3, 0, 0}));
    EXPECT_EQ(grown.GetYSum(), 6.0);
    EXPECT_EQ(a.GetCount(), 3u);
    ProfileData empty;
    empty.Resize(4);
    EXPECT_EQ(empty.Y(), (std::vector<double>(4, 0.0)));
    EXPECT_EQ(empty.GetYSum(), 0.0);
    EXPECT_EQ(empty.GetXMax(), 3.0);
}

TEST(ImgProfile, StagesOfAProfileAndItsCopyStayApart)
{
    // The work, view and smoothed stages hold the raw samples without a
    // copy; reversing, smoothing, a baseline and a copy's own changes each
    // change only the stages they are meant to.
    Fixture f(Ramp(60, 1, 2));
    ImgProfile& p = f.P();
    EXPECT_TRUE(p.GetWorkData().SharesSamples(p.GetRawData()));
    EXPECT_TRUE(p.GetSmoothData().SharesSamples(p.GetRawData()));
    const std::vector<double> raw = p.GetRawData().Y();

    p.ReverseData();
    std::vector<double> reversed(raw.rbegin(), raw.rend());
    EXPECT_EQ(p.GetRawData().Y(), reversed);
    EXPECT_EQ(p.GetWorkData().Y(), reversed) << "reversed once, not once per stage";
    EXPECT_EQ(p.GetSmoothData().Y(), reversed);
    p.ReverseData();
    EXPECT_EQ(p.GetRawData().Y(), raw);

    ASSERT_EQ(p.SetSmoothWidth(5), XERR_NONE);
    EXPECT_NE(p.GetSmoothData().Y(), raw);
    EXPECT_EQ(p.GetViewData().Y(), raw);
    EXPECT_EQ(p.GetRawData().Y(), raw);

    ASSERT_TRUE(BaselineFromLevel(&p, 4));
    p.BuildBase();
    const std::vector<double> base = p.GetBaseData().Y();
    ASSERT_EQ(base.size(), raw.size());
    EXPECT_EQ(base.front(), 4.0);

    std::shared_ptr<ImgProfile> copy = p.Clone();
    ASSERT_TRUE(BaselineFromLevel(copy.get(), 9));
    copy->BuildBase();
    EXPECT_EQ(copy->GetBaseData().Y().front(), 9.0);
    EXPECT_EQ(p.GetBaseData().Y(), base) << "the copy's baseline is its own";
    copy->SetData(Ramp(60, 100, 1));
    EXPECT_EQ(p.GetRawData().Y(), raw);
    EXPECT_EQ(p.GetWorkData().Y(), raw);
}

TEST(ImgProfile, LongProfilesRoundTripSampleForSample)
{
    // Samples are read in blocks: a profile longer than several blocks and
    // not a whole number of them comes back exactly, its stages and band
    // values with it.
    std::vector<double> v(1300);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::sin(double(i) * 0.37) * 1e3 + 1.0 / double(i + 3);
    Fixture f(v);
    ImgProfile& p = f.P();
    ASSERT_TRUE(BaselineFromLevel(&p, -200));
    p.AddPeak(Peak(100, 700, 400), ADD_OVERLAP);
    p.AddPeak(Peak(1200, 1299, 1250), ADD_OVERLAP);

    Fixture g(std::vector<double>{});
    ImgProfile& q = g.P();
    ASSERT_EQ(d1test::RoundTrip(p, q), XERR_NONE);
    EXPECT_EQ(q.GetRawData().Y(), v);
    q.SetWorkMode(q.GetWorkMode());
    EXPECT_EQ(q.GetBaseData().Y(), p.GetBaseData().Y());
    ASSERT_EQ(q.GetPeakCount(), 2);
    for (PeakIndex i : {PeakIndex(0), PeakIndex(1), PEAK_TOTAL, PEAK_SUM}) {
        EXPECT_EQ(q.PeakAt(i)->GetIntegral(), p.PeakAt(i)->GetIntegral()) << i;
        EXPECT_EQ(q.PeakAt(i)->GetBackground(), p.PeakAt(i)->GetBackground()) << i;
    }
}

TEST(ImgProfile, WorkModesTransformTheRawSamples)
{
    // Modes 6 to 8 scale or take densities; others keep the raw samples.
    const std::vector<double> raw = {0, 50, 255, 300};
    Fixture f(raw);
    ImgProfile& p = f.P();
    EXPECT_EQ(p.GetWorkData().Y(), raw);
    p.SetWorkMode(WORKMODE_RELATIV);
    EXPECT_DOUBLE_EQ(p.GetWorkData().Y(1), 10.0) << "raw / (2w + 1) with w = 2";
    EXPECT_DOUBLE_EQ(p.getMaxValue(WORKMODE_OWN), 5.0);
    p.SetWorkMode(WORKMODE_NORMALIZED);
    const double m = f.lane.GetLaneRegion().GetMaxValue();
    EXPECT_DOUBLE_EQ(p.GetWorkData().Y(2), 255 / m);
    p.SetWorkMode(WORKMODE_OD);
    EXPECT_DOUBLE_EQ(p.GetWorkData().Y(1), std::log10(m + 1) - std::log10(m + 1 - 50));
    for (double w : p.GetWorkData().Y())
        EXPECT_TRUE(std::isfinite(w)) << "densities beyond the maximum stay finite";
    EXPECT_EQ(p.GetViewData(), p.GetWorkData());
    EXPECT_EQ(p.GetSmoothData(), p.GetViewData());
    EXPECT_DOUBLE_EQ(p.GetCaliFactor(WORKMODE_ABSOLUT), 1.0 / 5);
    EXPECT_EQ(p.GetCaliFactor(WORKMODE_OD), 1.0);

    Fixture zero(raw, 1, 0);
    zero.P().SetWorkMode(WORKMODE_NORMALIZED);
    for (double w : zero.P().GetWorkData().Y())
        EXPECT_TRUE(std::isfinite(w)) << "a region maximum of 0 divides nothing by zero";
}

TEST(ImgProfile, SmoothingWidths)
{
    // A width below 1 keeps the view data but is stored; -1 re-applies the
    // current width; a width beyond the samples is lowered.
    Fixture f(Ramp(100, 0, 0));
    std::vector<double> spiky = Ramp(100);
    spiky[50] = 500;
    f.P().SetData(spiky);
    ImgProfile& p = f.P();
    ASSERT_EQ(p.SetSmoothWidth(0.6), XERR_NONE);
    EXPECT_EQ(p.GetSmoothData(), p.GetViewData());
    EXPECT_EQ(p.GetSmoothWidth(), 0.6);
    ASSERT_EQ(p.SetSmoothWidth(8), XERR_NONE);
    const std::vector<double> smoothed = p.GetSmoothData().Y();
    EXPECT_LT(smoothed[50], 500.0);
    ASSERT_EQ(p.SetSmoothWidth(-1), XERR_NONE);
    EXPECT_EQ(p.GetSmoothData().Y(), smoothed);
    EXPECT_EQ(p.GetSmoothWidth(), 8.0);
    EXPECT_EQ(p.GetMaxSmoothWidth(), 100u);
    ASSERT_EQ(p.SetSmoothWidth(5000), XERR_NONE);
    EXPECT_EQ(p.GetSmoothWidth(), 100.0) << "lowered to the sample count";
    Fixture tiny(std::vector<double>{1, 5, 2, 7});
    ASSERT_EQ(tiny.P().SetSmoothWidth(1), XERR_NONE);
    EXPECT_EQ(tiny.P().SetSmoothWidth(3), XERR_NOTPROCESSED) << "a mask longer than the samples";
    EXPECT_EQ(tiny.P().GetSmoothWidth(), 1.0) << "a failed smoothing keeps the width";
    EXPECT_EQ(tiny.P().GetSmoothData(), tiny.P().GetViewData());
}

TEST(ImgProfile, SetDataDropsBandsBaselineAndBandReference)
{
    // New samples: no bands, no baseline, a band reference back to the default.
    Fixture f(Ramp(50, 10));
    ImgProfile& p = f.P();
    ASSERT_NE(p.AddPeak(Peak(5, 10, 7), ADD_OVERLAP), PEAK_NONE);
    ASSERT_TRUE(BaselineFromLevel(&p, 5));
    p.SetPercentReference(0, PEAK_SUM);
    ASSERT_EQ(p.GetPercentReference(), 0);
    p.SetData(Ramp(40, 1));
    EXPECT_EQ(p.GetPeakCount(), 0);
    EXPECT_FALSE(p.HasBaseNodes());
    EXPECT_FALSE(p.GetBaseData().HasValues());
    EXPECT_EQ(p.GetPercentReference(), PEAK_SUM);
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_TOTAL)->GetIntegral(), 40 + 39 * 40 / 2.0);
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_REMAINDER)->GetIntegral(), p.PeakAt(PEAK_TOTAL)->GetIntegral());
}

TEST(ImgProfile, BaselineEntryPoints)
{
    // An empty line without baseline changes nothing; the same nodes change
    // nothing; deleting removes the background bands too; the base data is
    // built in work values and measured against.
    Fixture f(std::vector<double>(101, 30.0));
    ImgProfile& p = f.P();
    EXPECT_FALSE(p.SetBaseLine(BaseLine()));
    const BaseLine line(DPoint(0, 10), DPoint(100, 20), 0, 0);
    EXPECT_TRUE(p.SetBaseLine(line));
    EXPECT_FALSE(p.SetBaseLine(line));
    p.BuildBase();
    ASSERT_EQ(p.GetBaseData().GetCount(), 101u);
    EXPECT_DOUBLE_EQ(p.GetBaseData().Y(50), 15.0);
    EXPECT_EQ(p.GetBaseLine().GetChannel(), 0);
    const PeakIndex band = p.AddPeak(Peak(40, 60, 50), ADD_OVERLAP);
    ASSERT_NE(band, PEAK_NONE);
    EXPECT_DOUBLE_EQ(p.PeakAt(band)->GetBackground(), 21 * 15.0);
    Peak bkg(80, 90, 85);
    bkg.AddFlags(PEAK_FLAG_BKG);
    ASSERT_NE(p.AddPeak(bkg, ADD_OVERLAP), PEAK_NONE);
    EXPECT_EQ(p.GetPeakCount(), 2);
    EXPECT_TRUE(p.DeleteBase());
    EXPECT_EQ(p.GetPeakCount(), 1) << "background bands go with the baseline";
    EXPECT_EQ(p.PeakAt(0)->GetBackground(), 0.0);
    EXPECT_FALSE(p.DeleteBase());
}

TEST(ImgProfile, regressionBaselineFromRegionsStoresRawValues)
{
    // The background bands' means are work values: the nodes take them back
    // to raw values, so a normalised profile's baseline lies at the raw
    // level, not the work level mapped twice.
    Fixture f(std::vector<double>(60, 100.0));
    ImgProfile& p = f.P();
    p.SetWorkMode(WORKMODE_NORMALIZED);
    const double m = f.lane.GetLaneRegion().GetMaxValue();
    for (int32_t s : {5, 40}) {
        Peak bkg(s, s + 9, s + 4);
        bkg.AddFlags(PEAK_FLAG_BKG);
        ASSERT_NE(p.AddPeak(bkg, ADD_OVERLAP), PEAK_NONE);
    }
    ASSERT_TRUE(BaselineFromRegions(&p));
    const NodeList& nodes = p.GetBaseLine().GetNodeList();
    ASSERT_EQ(nodes.GetCount(), 4);
    EXPECT_EQ(nodes.NodeX(0), 0);
    EXPECT_EQ(nodes.NodeX(1), 10);
    EXPECT_EQ(nodes.NodeX(3), 59);
    for (long i = 0; i < nodes.GetCount(); ++i)
        EXPECT_NEAR(nodes.NodeY(i), 100.0, 1e-9) << "raw level at node " << i;
    EXPECT_NEAR(p.GetBaseData().Y(30), 100.0 / m, 1e-12) << "the base samples in work values";

    Fixture none(std::vector<double>(20, 1.0));
    EXPECT_FALSE(BaselineFromRegions(&none.P())) << "no regions, no baseline: nothing changes";
    ASSERT_TRUE(BaselineFromLevel(&none.P(), 0.5));
    EXPECT_TRUE(BaselineFromRegions(&none.P())) << "no regions delete the baseline";
    EXPECT_FALSE(none.P().HasBaseNodes());
}

TEST(ImgProfile, regressionReverseTurnsTheRegionOncePerLane)
{
    // Reversing a lane of two channels reverses both profiles and turns the
    // region once, not once per channel.
    Fixture f(Ramp(100), 2);
    const int32_t startY = f.lane.Region().Pt(0).Y();
    f.P(0).AddPeak(Peak(10, 19, 15), ADD_OVERLAP);
    f.lane.ReverseData();
    EXPECT_NE(f.lane.Region().Pt(0).Y(), startY) << "the region is turned";
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(f.P(c).GetRawData().Y(0), 99.0) << "channel " << c;
        EXPECT_EQ(f.P(c).GetWorkData(), f.P(c).GetRawData());
    }
    EXPECT_EQ(f.P(0).PeakAt(0)->GetStart(), 80);
    EXPECT_EQ(f.P(0).PeakAt(0)->GetEnd(), 89);
}

TEST(ImgProfile, BandsWithSumsAndAddModes)
{
    // Bands are cut to the samples or refused beyond them; mode 4 refuses an
    // occupied maximum and reports the merged band's index; sums follow.
    Fixture f(std::vector<double>(100, 2.0));
    ImgProfile& p = f.P();
    EXPECT_EQ(p.AddPeak(Peak(120, 130, 125), ADD_OVERLAP), PEAK_NONE);
    const PeakIndex cut = p.AddPeak(Peak(90, 130, 95), ADD_OVERLAP);
    ASSERT_EQ(cut, 0);
    EXPECT_EQ(p.PeakAt(cut)->GetEnd(), 99);
    EXPECT_FALSE(p.PeakAt(cut)->IsEmpty());
    ASSERT_EQ(p.AddPeak(Peak(10, 20, 15), ADD_OVERLAP), 0);
    EXPECT_EQ(p.AddPeak(Peak(12, 18, 15), ADD_UNIQUE), PEAK_NONE);
    const PeakIndex unique = p.AddPeak(Peak(30, 44, 37), ADD_UNIQUE);
    ASSERT_GE(unique, 0);
    EXPECT_EQ(p.PeakAt(unique)->GetStart(), 30) << "the index names the band added";
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_SUM)->GetIntegral(), 2.0 * (11 + 15 + 10));
    EXPECT_DOUBLE_EQ(p.PeakAt(PEAK_REMAINDER)->GetIntegral(), 200.0 - 72.0);
    EXPECT_EQ(p.GetPeakIndex(*p.PeakAt(PEAK_TOTAL)), PEAK_TOTAL);
    EXPECT_EQ(p.GetPeakIndex(Peak(1, 2, 1)), PEAK_NONE);
    EXPECT_TRUE(p.PeakOverlaps(PEAK_NONE, Peak(40, 50, 45)));
    EXPECT_FALSE(p.PeakOverlaps(1, Peak(40, 50, 45)));

    const PeakIndex avoided = p.AddPeak(Peak(15, 35, 25), ADD_AVOID);
    ASSERT_GE(avoided, 0);
    EXPECT_EQ(p.PeakAt(avoided)->GetStart(), 15);
    EXPECT_EQ(p.PeakAt(PeakIndex(avoided - 1))->GetEnd(), 14) << "the left neighbour trimmed";
    EXPECT_EQ(p.PeakAt(PeakIndex(avoided + 1))->GetStart(), 36) << "the right neighbour trimmed";
    EXPECT_DOUBLE_EQ(p.PeakAt(PeakIndex(avoided + 1))->GetIntegral(), 2.0 * 9);
}

TEST(ImgProfile, regressionUpdateKeepsTheListSorted)
{
    // A band moved past its neighbour by an update without overlap rule
    // is found at its new place and the list stays sorted for the binary search.
    Fixture f(std::vector<double>(100, 1.0));
    ImgProfile& p = f.P();
    p.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    p.AddPeak(Peak(40, 50, 45), ADD_OVERLAP);
    const PeakIndex moved = p.UpdatePeak(0, Peak(60, 70, 0), ADD_OVERLAP);
    ASSERT_EQ(moved, 1);
    EXPECT_EQ(p.PeakAt(moved)->GetStart(), 60);
    EXPECT_LT(p.PeakAt(0)->GetPos(), p.PeakAt(1)->GetPos());
    EXPECT_TRUE(p.GetPeakList().Search(*p.PeakAt(1)));
}

TEST(ImgProfile, PercentReferenceAndHeights)
{
    // The default reference takes a pseudo index and its band the flag; a
    // removed reference band falls back to the default; heights come from
    // the work samples over the base.
    std::vector<double> v(20, 1.0);
    v[19] = 9.0;
    Fixture f(v);
    ImgProfile& p = f.P();
    EXPECT_TRUE(p.SetPercentReference(PEAK_NOREFERENCE, PEAK_SUM));
    EXPECT_EQ(p.GetPercentReference(), PEAK_SUM);
    EXPECT_TRUE(p.PeakAt(PEAK_SUM)->HasSomeFlags(PEAK_FLAG_PERCENTREF));
    const PeakIndex b = p.AddPeak(Peak(15, 19, 17), ADD_OVERLAP);
    EXPECT_TRUE(p.SetPercentReference(b, PEAK_NOREFERENCE));
    EXPECT_FALSE(p.PeakAt(PEAK_SUM)->HasSomeFlags(PEAK_FLAG_PERCENTREF));
    p.PeakSelect(b, true, true);
    EXPECT_EQ(p.DeletePeaks(false), 1);
    EXPECT_EQ(p.GetPercentReference(), PEAK_SUM) << "back to the default";
    Peak last(17, 19, 19);
    EXPECT_EQ(p.GetPeakHeight(&last, PEAK_POS_MAXIMUM), 9.0);
    last.SetMaxPos(20);
    EXPECT_EQ(p.GetPeakHeight(&last, PEAK_POS_MAXIMUM), -1.0);
    EXPECT_EQ(p.GetPeakHeight(&last, 9), 0.0);
    EXPECT_EQ(p.GetPeakHeight(PEAK_NONE, 0), -1.0);
}

TEST(ImgProfile, HitTestsAndSelectionsInTheGraph)
{
    // Through the profile's map: the band under a point, its edges, the
    // baseline under a point, and selections by graph and image rectangles.
    Fixture f(std::vector<double>(100, 50.0));
    ImgProfile& p = f.P();
    ProMap& map = p.GetMap();
    map.SetMapRectangle(SV::T_RECTANGLE<short>(0, 0, 99, 100),
                        DRectangle(DPoint(0, 100), DPoint(99, 0)));
    map.ClipRect() = SV::T_RECTANGLE<short>(0, 0, 99, 100);
    map.MapInit();
    p.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    p.AddPeak(Peak(40, 60, 50), ADD_OVERLAP);
    ASSERT_TRUE(BaselineFromLevel(&p, 30));
    EXPECT_EQ(p.PeakAt(SV::T_POINT<short>(15, 50)), 0);
    EXPECT_EQ(p.PeakAt(SV::T_POINT<short>(30, 50)), PEAK_NONE);
    EXPECT_EQ(p.PeakAt(SV::T_POINT<short>(15, 300)), PEAK_NONE) << "off the graph";
    EXPECT_TRUE(p.HitTestMapRect(SV::T_POINT<short>(101, 5)));
    EXPECT_FALSE(p.HitTestMapRect(SV::T_POINT<short>(102, 5)));
    EXPECT_TRUE(p.HitTestPeakList(SV::T_POINT<short>(21, 5)));
    EXPECT_FALSE(p.HitTestPeakList(SV::T_POINT<short>(30, 5)));
    EXPECT_FALSE(p.HitTestBaseLine(SV::T_POINT<short>(70, map.ToViewY(30, 0))))
        << "a baseline not shown is not hit";
    f.lane.AddFlags(0x10000);
    EXPECT_TRUE(p.HitTestBaseLine(SV::T_POINT<short>(70, map.ToViewY(30, 0))));
    EXPECT_FALSE(p.HitTestBaseLine(SV::T_POINT<short>(70, map.ToViewY(60, 0))));
    EXPECT_EQ(p.SelectPeaksIn(SV::T_RECTANGLE<short>(35, 0, 70, 100)), 1);
    EXPECT_TRUE(p.PeakAt(1)->IsSelected());
    EXPECT_EQ(p.SelectPeaksIn(SV::T_RECTANGLE<short>(35, 20, 70, 40)), 1)
        << "a rectangle short of the value range unselects";
    // The lane runs down x = 10: band 0 lies at y = 15 in the image.
    EXPECT_EQ(p.SelectBandsIn(SV::T_RECTANGLE<int32_t>(0, 10, 20, 20), 0), 1);
    EXPECT_TRUE(p.PeakAt(0)->IsSelected());
    EXPECT_EQ(p.SelectBandsIn(SV::T_RECTANGLE<int32_t>(0, 10, 20, 20), 0x2000), 1);
    EXPECT_FALSE(p.PeakAt(0)->IsSelected());
}

TEST(ImgProfile, DraggedFormRoundTrip)
{
    // Start and end come back from the dragged form (resolution 1, no owner).
    Fixture f(std::vector<double>(50, 1.0));
    const Peak band(12, 20, 16);
    const DragPeak drag = PeakToDragPeak(band, f.P());
    EXPECT_EQ(drag.GetStart(), 12.0);
    EXPECT_EQ(drag.GetEnd(), 21.0);
    const Peak back = DragPeakToPeak(drag, f.P());
    EXPECT_EQ(back.GetStart(), 12);
    EXPECT_EQ(back.GetEnd(), 20);
    EXPECT_EQ(back.GetId(), f.lane.GetId());
}

TEST(ImgProfile, AResolutionThatIsNoNumberReadsAsOne)
{
    // The resolution scales the dragged form of every band: read as no
    // number (or one whose inverse is none) it is the kinds' own 1.
    const struct
    {
        double stored, read;
    } cases[] = {{std::nan(""), 1}, {HUGE_VAL, 1}, {-HUGE_VAL, 1}, {1e-320, 1}, {0.25, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TestLane lane(1);
        LineImgProfile p(&lane, Ramp(50));
        ByteBuilder e;
        e.Entry(503, XLT_DOUBLE, ByteBuilder().F64(c.stored));
        ASSERT_EQ(d1test::ReadBytes(d1test::File(e).Bytes(), p), XERR_NONE);
        EXPECT_EQ(p.GetResolution(), c.read);
        const Peak back = DragPeakToPeak(DragPeak(2 * c.read, 5 * c.read), p);
        EXPECT_EQ(back.GetStart(), 2);
        EXPECT_EQ(back.GetEnd(), 4);
    }
}

TEST(ImgProfile, RoundTripThroughAnEvaluationFile)
{
    // Samples, smoothing width, baseline, bands, pseudo bands and references
    // come back; the pseudo bands get their flags back.
    Fixture f(Ramp(80, 5, 0.5));
    ImgProfile& p = f.P();
    ASSERT_TRUE(BaselineFromLevel(&p, 3));
    p.GetMap(); // no owner
    ASSERT_EQ(p.SetSmoothWidth(4), XERR_NONE);
    p.AddPeak(Peak(10, 20, 15), ADD_OVERLAP);
    p.AddPeak(Peak(40, 55, 47), ADD_OVERLAP);
    p.SetPercentReference(1, PEAK_TOTAL);

    Fixture g(std::vector<double>{});
    ImgProfile& q = g.P();
    ASSERT_EQ(d1test::RoundTrip(p, q), XERR_NONE);
    EXPECT_EQ(q.GetRawData().Y(), p.GetRawData().Y());
    EXPECT_EQ(q.GetRawData().GetXMax(), 79.0);
    EXPECT_EQ(q.GetSmoothWidth(), 4.0);
    ASSERT_TRUE(q.HasBaseNodes());
    EXPECT_EQ(q.GetBaseLine(), p.GetBaseLine());
    ASSERT_EQ(q.GetPeakCount(), 2);
    EXPECT_EQ(q.PeakAt(1)->GetStart(), 40);
    EXPECT_EQ(q.PeakAt(1)->GetIntegral(), p.PeakAt(1)->GetIntegral());
    EXPECT_EQ(q.PeakAt(PEAK_TOTAL)->GetIntegral(), p.PeakAt(PEAK_TOTAL)->GetIntegral());
    EXPECT_TRUE(q.PeakAt(PEAK_TOTAL)->HasAllFlags(PEAK_FLAG_TOTAL | PEAK_FLAG_EMPTY));
    EXPECT_TRUE(q.PeakAt(PEAK_SUM)->HasAllFlags(PEAK_FLAG_SUM | PEAK_FLAG_EMPTY));
    EXPECT_EQ(q.GetPercentReference(), 1);
    EXPECT_EQ(q.GetDefaultReference(), PEAK_TOTAL);
    // The lane document's set-up after reading rebuilds the stages.
    q.SetWorkMode(q.GetWorkMode());
    EXPECT_EQ(q.GetBaseData().Y(), p.GetBaseData().Y());

    Fixture e(std::vector<double>{});
    ASSERT_EQ(d1test::RoundTrip(e.P(), q), XERR_NONE);
    EXPECT_EQ(q.GetRawData().GetXMax(), 4294967295.0) << "an empty profile's record";
}

// A profile record of tag 102 with a sample count and the given payload
// bytes; its range and step (x max, x min, step, y max, y min, y gap) may be
// given, and one sample may be replaced.
std::string RawRecord(int32_t count, size_t doubles, std::vector<double> header = {},
                      size_t at = SIZE_MAX, double sample = 0)
{
    if (header.empty()) header = {double(count - 1), 0, 1, 10, 0, 1};
    ByteBuilder payload;
    payload.U32(2);
    for (double h : header)
        payload.F64(h);
    payload.U32(uint32_t(count));
    for (size_t i = 0; i < doubles; ++i)
        payload.F64(i == at ? sample : double(i));
    ByteBuilder e;
    e.Entry(102, XLT_LOADER, payload);
    return d1test::File(e).Bytes();
}

TEST(ImgProfile, SamplesReadInBothByteOrdersAndAcrossTheReadWindow)
{
    // 70,000 samples (more than the read window of 256 KB holds) in a file
    // of either byte order: every sample comes back, with its sum.
    const size_t n = 70000;
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = double(i % 977) * 0.125 - 3.0 + (i % 5 == 0 ? 1e6 : 0.0);
    for (const bool big : {false, true}) {
        ByteBuilder payload(big);
        payload.U32(2).F64(double(n - 1)).F64(0).F64(1).F64(10).F64(0).F64(1).U32(uint32_t(n));
        for (double y : v)
            payload.F64(y);
        ByteBuilder e(big);
        e.Entry(102, XLT_LOADER, payload);
        Fixture f(std::vector<double>{});
        ASSERT_EQ(d1test::ReadBytes(ByteBuilder(big).Header().Raw(e.Bytes()).End().Bytes(), f.P()),
                  XERR_NONE)
            << (big ? "MM" : "II");
        EXPECT_EQ(f.P().GetRawData().Y(), v) << (big ? "MM" : "II");
        EXPECT_EQ(Bits(f.P().GetRawData().GetYSum()), Bits(PlainStatistics(v).sum));
    }
}

TEST(ImgProfile, DamagedRecordsAreRefused)
{
    // A count the record cannot hold, negative or beyond the payload, is an
    // error before anything is allocated; a damaged baseline leaves none.
    {
        Fixture f(std::vector<double>{});
        ASSERT_EQ(d1test::ReadBytes(RawRecord(3, 3), f.P()), XERR_NONE);
        EXPECT_EQ(f.P().GetRawData().Y(), (std::vector<double>{0, 1, 2}));
    }
    for (int32_t count : {4, 1 << 30, -5, INT32_MAX}) {
        Fixture f(std::vector<double>{});
        EXPECT_NE(d1test::ReadBytes(RawRecord(count, 3), f.P()), XERR_NONE) << count;
        EXPECT_FALSE(f.P().GetRawData().HasValues()) << count;
    }
    // A range or a sample that is no number is refused: the graph and the
    // band positions are made from them.
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (size_t slot : {0, 1, 3, 4, 5})
        for (double bad : {nan, inf, -inf}) {
            std::vector<double> header{2, 0, 1, 10, 0, 1};
            header[slot] = bad;
            Fixture f(std::vector<double>{});
            EXPECT_EQ(d1test::ReadBytes(RawRecord(3, 3, header), f.P()), XERR_BADFORMAT)
                << slot << " " << bad;
            EXPECT_FALSE(f.P().GetRawData().HasValues());
        }
    for (double bad : {nan, inf, -inf}) {
        Fixture f(std::vector<double>{});
        EXPECT_EQ(d1test::ReadBytes(RawRecord(600, 600, {}, 555, bad), f.P()), XERR_BADFORMAT)
            << bad;
        EXPECT_FALSE(f.P().GetRawData().HasValues());
    }
    ByteBuilder shortPair;
    shortPair.Entry(1, XLT_DPAIR, ByteBuilder().F64(9));
    ByteBuilder e;
    e.Open(301, XLT_LIST).Open(3, XLT_LIST).Raw(shortPair.Bytes()).End().Close().End().Close();
    Fixture f(std::vector<double>(10, 1.0));
    ASSERT_TRUE(BaselineFromLevel(&f.P(), 0.5));
    EXPECT_NE(d1test::ReadBytes(d1test::File(e).Bytes(), f.P()), XERR_NONE);
    EXPECT_FALSE(f.P().HasBaseNodes()) << "a baseline that cannot be read is deleted";
}

} // namespace
