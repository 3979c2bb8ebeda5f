// Profiles along lanes: line lanes in raw and display coordinates against
// the sums they stand for and against a pixel-by-pixel walk of the lane,
// band sums, profiles around and across ring segments against their pixels
// binned one by one, the getter for each lane kind, the length of the
// caller's array, and lanes converted between raw and display coordinates.
#include "base/geometry/d_ring.h"
#include "base/geometry/interpolation.h"
#include "base/geometry/rectangle_helpers.h"
#include "gui/x_output.h"
#include "image/profile/circ_profile_calculator.h"
#include "image/profile/image_get_1d.h"
#include "image/profile/lane_conversion.h"
#include "image/raw/cached_access.h"
#include "image/tests/raw_data_fixture.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace imagetest;
using SV::T_POINT;
using SV::T_RECTANGLE;
using P32 = T_POINT<int32_t>;

namespace {

constexpr double kSentinel = -12345.0;

class Profiles : public RawDataTest
{
protected:
    // Grey data of w x h pixels of levels f(x, y), 8 or 16 bits; raw levels
    // as activities.
    std::shared_ptr<GrayScaleImageRawData> Make(int w, int h, const std::function<int(int, int)>& f,
                                                int bits = 8, int sampleBits = 0,
                                                bool density = false)
    {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = f(x, y);
                bytes.push_back(uint8_t(v));
                if (bits == 16) bytes.push_back(uint8_t(v >> 8));
            }
        ImageFormatInfo header = Header(w, h, bits);
        if (sampleBits) header.SetBitsPerSample(short(sampleBits));
        if (density) header.AddFlags(ImageFormatInfo::FORMAT_DENSITY);
        auto data = Grey("p" + std::to_string(++m_images) + ".raw", header, bytes);
        EXPECT_TRUE(data && data->IsValid());
        return data;
    }
    static XOutput Output(const GrayScaleImageRawData& d, short rot = 0, int zoom = 1)
    {
        return XOutput(d.GetDataRect(), rot, SV::Fraction(zoom, 1));
    }
    int m_images = 0;
};

LineLaneRegion Lane(const std::vector<P32>& nodes, double w, short type)
{
    LineLaneRegion lane(nodes[0], nodes[1], w, 255, type);
    for (size_t i = 2; i < nodes.size(); ++i)
        lane.AddPoint(nodes[i], unsigned(i));
    lane.InitLength(nullptr);
    return lane;
}

// The points a line walker visits.
class Points : public SV::LinkHdl
{
public:
    std::vector<P32> v;
    void Add(int32_t x, int32_t y) { v.emplace_back(x, y); }
};
std::vector<P32> Walk4(const P32& a, const P32& b)
{
    Points p;
    LineDDA_s(a.X(), a.Y(), b.X(), b.Y(), static_cast<LineDDAProc>(&Points::Add), &p);
    return p.v;
}

// The raw profile pixel by pixel: for every segment the 4-connected walks
// along and across the band, each activity asked of the raw data, the
// samples resampled onto the segment's positions.
std::vector<double> Reference(const GrayScaleImageRawData& d, const LineLaneRegion& lane, size_t n)
{
    std::vector<double> out(n, 0.0);
    for (size_t i = 0; i + 1 < lane.size(); ++i) {
        P32 p0, p1, p2, p3;
        lane.GetVertices(int(i), p0, p1, p2, p3);
        const int along = std::abs(p0.X() - p2.X()) + std::abs(p0.Y() - p2.Y());
        const int across = std::abs(p0.X() - p1.X()) + std::abs(p0.Y() - p1.Y());
        std::vector<double> work(size_t(along) + 1, 0.0);
        const P32 da(p2.X() - p0.X(), p2.Y() - p0.Y()), dc(p1.X() - p0.X(), p1.Y() - p0.Y());
        if (std::abs(p0.Y() - p2.Y()) < std::abs(p0.X() - p2.X())) {
            for (const P32& c : Walk4(p0, p1)) {
                const auto inner = Walk4(c, P32(c.X() + da.X(), c.Y() + da.Y()));
                for (size_t k = 0; k < inner.size(); ++k)
                    work[k] += d.GetPixelActivity(inner[k]);
            }
        } else {
            const auto outer = Walk4(p0, p2);
            for (size_t k = 0; k < outer.size(); ++k)
                for (const P32& q :
                     Walk4(outer[k], P32(outer[k].X() + dc.X(), outer[k].Y() + dc.Y())))
                    work[k] += d.GetPixelActivity(q);
        }
        const int from = lane.Pos(i), count = lane.Pos(i + 1) - from + 1;
        CompressInterpol(out.data() + from, work.data(), count, along + 1,
                         (2 * lane.GetWidth() + 1) / (across + 1));
    }
    return out;
}

std::vector<double> Profile(ImageGet1D& g, LineLaneRegion& lane, size_t n,
                            int32_t* result = nullptr)
{
    std::vector<double> v(n, 0.0);
    const int32_t r = g.GetImageData(lane, v.data(), int32_t(n), nullptr);
    if (result) *result = r;
    return v;
}

// --------------------------------------------------------------- line lanes

TEST_F(Profiles, StraightLanesSumTheBandAcrossTheLane)
{
    // On levels x + 3y, a horizontal lane of half-width 3 along line 30
    // gives 7 (x + 90) at each x, a vertical one along column 20 gives
    // 7 (20 + 3y), in raw and (at zoom 1) in display coordinates.
    auto d = Make(64, 64, [](int x, int y) { return x + 3 * y; });
    const XOutput out = Output(*d);
    struct Case
    {
        P32 a, b;
        short type;
        std::function<double(int)> expect;
    } cases[] = {
        {P32(5, 30), P32(50, 30), LANE_HORIZONTAL, [](int k) { return 7.0 * (5 + k + 90); }},
        {P32(50, 30), P32(5, 30), LANE_HORIZONTAL, [](int k) { return 7.0 * (50 - k + 90); }},
        {P32(20, 4), P32(20, 58), LANE_VERTICAL, [](int k) { return 7.0 * (20 + 3 * (4 + k)); }},
        {P32(20, 58), P32(20, 4), LANE_VERTICAL, [](int k) { return 7.0 * (20 + 3 * (58 - k)); }},
    };
    for (const Case& c : cases) {
        LineLaneRegion lane = Lane({c.a, c.b}, 3.0, c.type);
        ImageGet1D g(out, *d, lane);
        const size_t n = size_t(g.GetNData());
        ASSERT_EQ(n, size_t(std::abs(c.a.X() - c.b.X()) + std::abs(c.a.Y() - c.b.Y()) + 1));
        int32_t result = 0;
        const std::vector<double> raw = Profile(g, lane, n, &result);
        EXPECT_EQ(result, int32_t(n)) << "last position + 1";
        std::vector<double> disp(n, 0.0);
        LineLaneRegion shown = lane;
        LineLaneRegionToVirtual(out, shown, true);
        EXPECT_EQ(g.GetDisplayData(shown, disp.data(), int32_t(n)), int32_t(n));
        for (size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(raw[k], c.expect(int(k)), 1e-9) << "raw, type " << c.type << " k " << k;
            EXPECT_NEAR(disp[k], c.expect(int(k)), 1e-9)
                << "display, type " << c.type << " k " << k;
        }
    }
}

TEST_F(Profiles, UniformImageGivesTheNominalWidthOnEveryLaneShape)
{
    // Activity 1 everywhere: every position of a lane inside the image is
    // 2 W + 1, whatever the lane's direction and bends.
    auto d = Make(90, 80, [](int, int) { return 1; });
    const XOutput out = Output(*d);
    const std::vector<std::vector<P32>> shapes = {
        {P32(10, 40), P32(80, 40)},
        {P32(10, 10), P32(70, 60)},
        {P32(10, 20), P32(30, 28), P32(55, 25), P32(80, 50)},
        {P32(45, 5), P32(40, 30), P32(48, 50), P32(44, 75)},
    };
    for (const auto& nodes : shapes) {
        LineLaneRegion lane = Lane(nodes, 2.0, LANE_POLYGON);
        ImageGet1D g(out, *d, lane);
        const std::vector<double> v = Profile(g, lane, size_t(g.GetNData()));
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(v[k], 5.0, 1e-9) << "node count " << nodes.size() << " k " << k;
    }
}

TEST_F(Profiles, CurvedAndSlantedLanesAgreeWithAPixelByPixelWalk)
{
    // Lanes of every direction and with bends, also reaching out of the
    // image (whose pixels add nothing), on 8- and 16-bit noise.
    // The same image in memory and behind the line cache (where the rows
    // ahead are looked at only while the cache holds them) gives the same
    // profiles to the bit.
    const std::vector<uint8_t> noise = Noise(100 * 90);
    const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
    std::map<std::string, std::vector<double>> inMemory;
    // 16-bit pixels of 12 bits hold values beyond the highest level, which
    // read as the highest level.
    for (const bool cached : {false, true})
        for (int bits : {8, 16, 12}) {
            CachedAccess::SetCacheMaxMemSize(cached ? 16u : 0xFFFFFFFFu);
            auto d = Make(
                100, 90,
                [&](int x, int y) { return noise[size_t(y * 100 + x)] * (bits == 8 ? 1 : 211); },
                bits == 8 ? 8 : 16, bits == 12 ? 12 : 0);
            CachedAccess::SetCacheMaxMemSize(limit);
            ASSERT_EQ(d->IsInMemory(), !cached);
            const XOutput out = Output(*d);
            const std::vector<std::vector<P32>> shapes = {
                {P32(5, 45), P32(95, 45)},
                {P32(95, 10), P32(3, 80)},
                {P32(50, 2), P32(52, 88)},
                {P32(10, 20), P32(30, 28), P32(55, 25), P32(80, 60), P32(96, 62)},
                {P32(45, 5), P32(40, 30), P32(48, 50), P32(44, 85)},
                {P32(-20, 30), P32(40, 50), P32(120, 40)},
                {P32(60, -15), P32(70, 40), P32(66, 110)},
                // Straight along columns and lines, both ways and out of the image.
                {P32(30, 85), P32(30, 4)},
                {P32(90, 20), P32(8, 20)},
                {P32(97, -10), P32(97, 95)},
                {P32(1, 60), P32(1, 61)},
                {P32(-2, 10), P32(-2, 70)},
            };
            // Raw levels (a linear table, summed as levels) and normalised
            // levels (a table of floats, looked up pixel by pixel).
            for (short interpretation : {2, 0})
                for (const auto& nodes : shapes) {
                    d->SetDataInterpretation(interpretation);
                    LineLaneRegion lane = Lane(nodes, 4.0, LANE_POLYGON);
                    ImageGet1D g(out, *d, lane);
                    const size_t n = size_t(g.GetNData());
                    const std::vector<double> v = Profile(g, lane, n);
                    const std::vector<double> ref = Reference(*d, lane, n);
                    for (size_t k = 0; k < n; ++k)
                        ASSERT_NEAR(v[k], ref[k], 1e-9 * std::max(1.0, std::fabs(ref[k])))
                            << bits << " bits, interpretation " << interpretation << ", first node "
                            << nodes[0].X() << "," << nodes[0].Y() << " k " << k;
                    // Down a column the raw levels are whole sums: the same to the bit.
                    if (interpretation == 2 && nodes.size() == 2 && nodes[0].X() == nodes[1].X()) {
                        EXPECT_EQ(v, ref) << "column lane at " << nodes[0].X();
                    }
                    const std::string key =
                        std::to_string(bits) + "/" + std::to_string(interpretation) + "/" +
                        std::to_string(nodes[0].X()) + "," + std::to_string(nodes[0].Y());
                    if (!cached)
                        inMemory[key] = v;
                    else
                        ASSERT_EQ(v, inMemory[key]) << "behind the cache: " << key;
                }
        }
}

// A calibration's table of doubles (whose sums round, unlike the format's
// tables of floats) given to the data, as a calibrated format gives one.
struct CalibratedTable : GrayScaleImageRawData
{
    static void Give(GrayScaleImageRawData& d)
    {
        SmartActivityLookUp& table = d.*(&CalibratedTable::m_activityLookUp);
        double* e = table.data();
        for (int32_t i = 0; i < table.GetCount(); ++i)
            e[i] = std::sqrt(double(i) + 0.3) / 3.0;
        d.*(&CalibratedTable::m_activityLine) = ActivityLine::Of(table, d.GetMaxLevel());
    }
};

// The bits of every value.
std::vector<uint64_t> Bits(const std::vector<double>& v)
{
    std::vector<uint64_t> b(v.size());
    std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
    return b;
}

TEST_F(Profiles, LanesDownTheImageGiveTheGeneralWalksSamplesToTheBit)
{
    // The kernels for lanes down or up the image (straight columns, leaning
    // lanes read line by line, level sums as vectors) against the general
    // walk, sample by sample and run by run: upright and leaning both ways
    // by small and large angles, going down and up, bent, at and across
    // the image's edges, wholly outside, one pixel wide and wide enough for
    // several vectors a line (counts about the vectors' 8 and 16 pixels), on
    // 8-, 16- and 12-bit data (levels above the highest bounded), levels
    // summed and a table looked up, in memory and behind the line cache,
    // each lane alone and all in one pass.
    constexpr int kW = 160, kH = 150;
    const std::vector<uint8_t> noise = Noise(size_t(kW) * kH, 977u);
    const uint32_t limit = CachedAccess::GetCacheMaxMemSize();
    struct Shape
    {
        std::vector<P32> nodes;
        double half;
    };
    const auto lean = [](int x, int y0, int y1, double degrees) {
        return P32(x + int(std::lround((y1 - y0) * std::tan(degrees * M_PI / 180))), y1);
    };
    std::vector<Shape> shapes;
    for (double half : {0.0, 0.5, 3.0, 3.5, 4.0, 7.5, 8.0, 12.0, 30.0})
        for (double degrees : {0.0, 0.7, -0.7, 2.0, -5.0, 20.0, -40.0, 44.0, 45.0}) {
            shapes.push_back({{P32(70, 4), lean(70, 4, 145, degrees)}, half});
            shapes.push_back({{lean(75, 4, 145, degrees), P32(75, 4)}, half}); // up the image
        }
    const std::vector<Shape> edges = {
        {{P32(0, 0), P32(0, kH - 1)}, 4.0},           // the first column, half outside
        {{P32(kW - 1, kH - 1), P32(kW - 1, 0)}, 8.0}, // the last, up
        {{P32(kW - 6, 0), P32(kW - 3, kH - 1)}, 7.5}, // no room for whole vectors
        {{P32(kW - 20, 10), P32(kW - 17, 140)}, 8.0}, // just room
        {{P32(2, -30), P32(5, kH + 30)}, 3.0},        // above and below the image
        {{P32(30, kH + 40), P32(32, -20)}, 3.0},      // the same, up
        {{P32(-40, 10), P32(-38, 120)}, 3.0},         // wholly left of it
        {{P32(100, -90), P32(101, -10)}, 3.0},        // wholly above it
        {{P32(50, 0), P32(60, 0)}, 4.0},              // along the first line
        {{P32(-5, 20), P32(kW + 4, 22)}, 2.0},        // across, a line lane
        {{P32(40, 5), P32(43, 60), P32(38, 100), P32(44, 148)}, 6.0}, // bent
        {{P32(120, 148), P32(110, 90), P32(125, 30), P32(118, 2)}, 9.0},
        {{P32(10, 10), P32(10, 11)}, 5.0}, // two samples
        {{P32(20, 30), P32(20, 30)}, 5.0}, // one
    };
    shapes.insert(shapes.end(), edges.begin(), edges.end());
    for (const bool cached : {false, true})
        for (int bits : {8, 16, 12}) {
            CachedAccess::SetCacheMaxMemSize(cached ? 16u : 0xFFFFFFFFu);
            auto d = Make(
                kW, kH,
                [&](int x, int y) {
                    const int v = noise[size_t(y * kW + x)];
                    return bits == 8 ? v : bits == 16 ? v * 257 : v * 211;
                },
                bits == 8 ? 8 : 16, bits == 12 ? 12 : 0, true);
            CachedAccess::SetCacheMaxMemSize(limit);
            ASSERT_EQ(d->IsInMemory(), !cached);
            const XOutput out = Output(*d);
            // Raw and normalised levels (tables that are lines, summed as
            // levels), optical densities and a calibration (looked up pixel
            // by pixel; the calibration's sums round, so that the order of
            // the adding shows).
            for (short interpretation : {2, 0, 5, -1}) {
                if (interpretation < 0)
                    CalibratedTable::Give(*d);
                else
                    d->SetDataInterpretation(interpretation);
                ASSERT_TRUE(interpretation < 0 || d->GetDataInterpretation() == interpretation);
                ASSERT_EQ(d->GetActivityLine().linear, interpretation == 2 || interpretation == 0);
                std::vector<LineLaneRegion> lanes;
                for (const Shape& shape : shapes)
                    lanes.push_back(Lane(shape.nodes, shape.half, LANE_POLYGON));
                std::vector<std::vector<double>> general(lanes.size()), together(lanes.size());
                std::vector<ImageGet1D::LaneJob> jobs;
                for (size_t i = 0; i < lanes.size(); ++i) {
                    ImageGet1D g(out, *d, lanes[i]);
                    const size_t n = size_t(g.GetNData());
                    ImageGet1D::UseGeneralPathForTests(true);
                    int32_t want = 0, got = 0;
                    general[i] = Profile(g, lanes[i], n, &want);
                    ImageGet1D::UseGeneralPathForTests(false);
                    const std::vector<double> fast = Profile(g, lanes[i], n, &got);
                    const std::string what =
                        std::to_string(bits) + " bits" + (cached ? ", cached" : "") +
                        ", interpretation " + std::to_string(interpretation) + ", lane " +
                        std::to_string(i) + " from " + std::to_string(shapes[i].nodes[0].X()) +
                        "," + std::to_string(shapes[i].nodes[0].Y()) + " to " +
                        std::to_string(shapes[i].nodes.back().X()) + "," +
                        std::to_string(shapes[i].nodes.back().Y()) + ", half width " +
                        std::to_string(shapes[i].half);
                    EXPECT_EQ(got, want) << what;
                    EXPECT_EQ(Bits(fast), Bits(general[i])) << "alone, " << what;
                    together[i].assign(n, 0.0);
                    jobs.push_back(
                        ImageGet1D::LaneJob{&lanes[i], together[i].data(), int32_t(n), 0});
                }
                ASSERT_TRUE(ImageGet1D::GetImageDataOfLanes(*d, jobs, nullptr));
                for (size_t i = 0; i < lanes.size(); ++i)
                    EXPECT_EQ(Bits(together[i]), Bits(general[i]))
                        << "in one pass, " << bits << " bits" << (cached ? ", cached" : "")
                        << ", interpretation " << interpretation << ", lane " << i;
            }
        }
}

TEST_F(Profiles, LaneOfOneNodeGivesNothingAndPositionOne)
{
    // No segment: nothing is written and the result is position 0 + 1.
    auto d = Make(20, 20, [](int x, int) { return x; });
    LineLaneRegion lane = Lane({P32(5, 5), P32(15, 5)}, 2.0, LANE_POLYGON);
    lane.RemovePoint(1);
    ASSERT_EQ(lane.size(), 1u);
    ImageGet1D g(Output(*d), *d, lane);
    std::vector<double> v(4, kSentinel);
    EXPECT_EQ(g.GetImageData(lane, v.data(), 4, nullptr), 1);
    for (double x : v)
        EXPECT_EQ(x, kSentinel) << "a lane of one node writes nothing";
}

TEST_F(Profiles, ProfileWritesNoFurtherThanTheArrayItIsGiven)
{
    // A lane longer than the caller's array (or starting before it) fills
    // what fits and writes nothing past the end, in raw and display mode.
    auto d = Make(60, 20, [](int x, int) { return x; });
    const XOutput out = Output(*d);
    LineLaneRegion lane = Lane({P32(2, 10), P32(30, 10), P32(55, 12)}, 2.0, LANE_POLYGON);
    ImageGet1D g(out, *d, lane);
    const size_t n = size_t(g.GetNData());
    const std::vector<double> full = Reference(*d, lane, n);
    for (int32_t count : {0, 1, 10, 29, 30, int32_t(n) - 1}) {
        std::vector<double> v(size_t(count) + 8, kSentinel);
        std::fill(v.begin(), v.begin() + count, 0.0);
        g.GetImageData(lane, v.data(), count, nullptr);
        for (int32_t k = 0; k < count; ++k)
            EXPECT_NEAR(v[size_t(k)], full[size_t(k)], 1e-9) << "count " << count << " k " << k;
        for (size_t k = size_t(count); k < v.size(); ++k)
            EXPECT_EQ(v[k], kSentinel) << "raw profile wrote past its array, count " << count;
        std::vector<double> w(size_t(count) + 8, kSentinel);
        std::fill(w.begin(), w.begin() + count, 0.0);
        g.GetDisplayData(lane, w.data(), count);
        for (size_t k = size_t(count); k < w.size(); ++k)
            EXPECT_EQ(w[k], kSentinel) << "display profile wrote past its array, count " << count;
    }
}

TEST_F(Profiles, DisplayProfileFollowsTheZoom)
{
    // At zoom 2 the display lane is twice as long and as wide; its values
    // still show 2 W + 1 times the mean activity across it.
    auto d = Make(40, 40, [](int, int) { return 3; });
    const XOutput out = Output(*d, 0, 2);
    LineLaneRegion lane = Lane({P32(5, 20), P32(35, 20)}, 2.0, LANE_HORIZONTAL);
    LineLaneRegionToVirtual(out, lane, true);
    EXPECT_DOUBLE_EQ(lane.GetWidth(), 4.5) << "a band of 5 pixels shows 10 device pixels wide";
    ImageGet1D g(out, *d, lane);
    std::vector<double> v(80, 0.0);
    const int32_t n = g.GetDisplayData(lane, v.data(), 80);
    EXPECT_EQ(n, 61) << "60 device pixels long";
    for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(v[size_t(k)], 30.0, 1e-9) << k;
}

// --------------------------------------------------------------- band sums

TEST_F(Profiles, BandSumsAddRowsOrColumnsOfTheWindowInsideTheImage)
{
    // Sums by row and by column over the window; where the window reaches
    // past the image its outer entries are 0 and only rows (columns) inside
    // count; calling again with the same array gives the same values.
    auto d = Make(30, 25, [](int x, int y) { return x + 7 * y; });
    const XOutput out = Output(*d);
    LineLaneRegion lane = Lane({P32(0, 0), P32(10, 0)}, 1.0, LANE_HORIZONTAL);
    ImageGet1D g(out, *d, lane);
    auto rowSum = [&](int y, int x0, int x1) {
        double s = 0;
        for (int x = std::max(x0, 0); x <= std::min(x1, 29); ++x)
            s += x + 7 * y;
        return s;
    };
    struct Case
    {
        P32 c;
        int hx, hy;
    } cases[] = {{P32(15, 12), 3, 2}, {P32(1, 23), 4, 3}, {P32(28, 0), 5, 6}};
    for (const Case& c : cases) {
        std::vector<double> rows(size_t(2 * c.hy + 1) + 1, kSentinel);
        for (int pass = 0; pass < 2; ++pass) {
            int inside = 0;
            for (int y = c.c.Y() - c.hy; y <= c.c.Y() + c.hy; ++y)
                inside += (y >= 0 && y < 25);
            EXPECT_EQ(g.GetImageHorzSum(c.c, c.hx, c.hy, rows.data()), inside);
            for (int j = 0; j <= 2 * c.hy; ++j) {
                const int y = c.c.Y() - c.hy + j;
                const double e = y < 0 || y >= 25 ? 0.0 : rowSum(y, c.c.X() - c.hx, c.c.X() + c.hx);
                EXPECT_DOUBLE_EQ(rows[size_t(j)], e) << "row " << y << " pass " << pass;
            }
            EXPECT_EQ(rows.back(), kSentinel) << "2 hy + 1 values only";
        }
        std::vector<double> cols(size_t(2 * c.hx + 1) + 1, kSentinel);
        for (int pass = 0; pass < 2; ++pass) {
            int inside = 0;
            for (int x = c.c.X() - c.hx; x <= c.c.X() + c.hx; ++x)
                inside += (x >= 0 && x < 30);
            EXPECT_EQ(g.GetImageVertSum(c.c, c.hx, c.hy, cols.data()), inside);
            for (int j = 0; j <= 2 * c.hx; ++j) {
                const int x = c.c.X() - c.hx + j;
                double e = 0;
                if (x >= 0 && x < 30)
                    for (int y = std::max(0, c.c.Y() - c.hy); y <= std::min(24, c.c.Y() + c.hy);
                         ++y)
                        e += x + 7 * y;
                EXPECT_DOUBLE_EQ(cols[size_t(j)], e) << "column " << x << " pass " << pass;
            }
            EXPECT_EQ(cols.back(), kSentinel) << "2 hx + 1 values only";
        }
        // At zoom 1 the display forms read the same pixels.
        std::vector<double> drows(size_t(2 * c.hy + 1), 0.0);
        g.GetDisplayHorzSum(T_POINT<short>(short(c.c.X()), short(c.c.Y())), c.hx, c.hy,
                            drows.data());
        for (int j = 0; j <= 2 * c.hy; ++j)
            EXPECT_DOUBLE_EQ(drows[size_t(j)], rows[size_t(j)]) << "display row " << j;
        std::vector<double> dcols(size_t(2 * c.hx + 1), 0.0);
        g.GetDisplayVertSum(T_POINT<short>(short(c.c.X()), short(c.c.Y())), c.hx, c.hy,
                            dcols.data());
        for (int j = 0; j <= 2 * c.hx; ++j)
            EXPECT_DOUBLE_EQ(dcols[size_t(j)], cols[size_t(j)]) << "display column " << j;
    }
    EXPECT_EQ(g.GetRawValue(P32(4, 2)), 18.0);
    EXPECT_EQ(g.GetRawValue(P32(-1, 2)), 0.0) << "outside the image";
    EXPECT_EQ(g.GetDisplayValue(T_POINT<short>(4, 2)), 18.0);
}

// --------------------------------------------------------------- ring segments

DRingSegment Ring(double cx, double cy, double r, double f, double a0 = 0, double a1 = 0)
{
    DRingSegment ring(DEllipse(DPoint(cx, cy), DPoint(r, 0), DPoint(0, r)), f);
    if (a0 != a1) {
        ring.SetStartAngle(XAngle(a0));
        ring.SetEndAngle(XAngle(a1));
    }
    return ring;
}

// The bins of the calculator's own pixels, one by one: angle or radius of
// the point in the outer ellipse's unit frame, sums and counts, then the
// normalisation of each kind (every bin of the angle profile included).
std::vector<double> RingReference(const TCircProfile_MoraAdapter& calc,
                                  const EllipseLaneRegion& lane, const GrayScaleImageRawData& d,
                                  bool byAngle, int n)
{
    ImageLineList list;
    calc.GetLineList(list);
    const DRingSegment& ring = lane.GetRing();
    const LinXForm& inv = ring.GetOuterEllipseConst().GetInvLinXForm();
    const double f = ring.GetInnerFactor();
    const double a0 = double(ring.GetStartAngle()), a1 = double(ring.GetEndAngle());
    std::vector<double> sum(size_t(n), 0.0);
    std::vector<int> cnt(size_t(n), 0);
    int pixels = 0;
    for (const ImageLineSegment& run : static_cast<const ImageLineList&>(list)) {
        if (run.GetY() < 0 || run.GetY() >= d.GetDataHeight()) continue;
        for (int x = std::max(0, run.GetXs()); x <= std::min(run.GetXe(), d.GetDataWidth() - 1);
             ++x) {
            const DPoint q = inv.TranslateDouble(DPoint(x, run.GetY()));
            double idx;
            if (byAngle) {
                double a = double(XAngle(q));
                while (a < a0)
                    a += XAngle::TWO_PI;
                idx = n * (a - a0) / (a1 - a0);
            } else {
                idx = n * (std::sqrt(q.X() * q.X() + q.Y() * q.Y()) - f) / (1 - f);
            }
            if (idx <= -1 || idx >= n) continue;
            const int b = int(idx);
            sum[size_t(b)] += d.GetPixelActivity(P32(x, run.GetY()));
            ++cnt[size_t(b)];
            ++pixels;
        }
    }
    std::vector<double> out(size_t(n), 0.0);
    if (byAngle) {
        const double b = pixels ? double(n) / pixels : 1.0;
        for (int i = 0; i < n; ++i)
            out[size_t(i)] = cnt[size_t(i)] ? sum[size_t(i)] / (cnt[size_t(i)] * b) : 0.0;
    } else {
        DRingSegment one(ring);
        one.SetInnerFactor(1 - (1 - f) / n);
        const double area = one.GetArea();
        for (int i = 0; i < n; ++i)
            if (cnt[size_t(i)])
                out[size_t(i)] =
                    area / (n + n * f - 1) * (i + n * f) * sum[size_t(i)] / cnt[size_t(i)];
    }
    return out;
}

TEST_F(Profiles, AngleProfileNormalisesEveryBinIncludingTheFirst)
{
    // On a uniform image every bin is the activity times the mean pixel
    // count per bin; bin 0 once kept its raw sum, many times that.
    auto d = Make(120, 120, [](int, int) { return 2; });
    const XOutput out = Output(*d);
    AngleLaneRegion lane(Ring(60, 60, 40, 0.7));
    std::unique_ptr<ImageGet1DInt> g(ImageGet1DInt::CreateGetter(lane, *d, out));
    ASSERT_TRUE(dynamic_cast<CircProfileCalculator*>(g.get()));
    const int32_t n = g->GetNData();
    ASSERT_GT(n, 100);
    std::vector<double> v(size_t(n), 0.0);
    EXPECT_EQ(g->GetImageData(lane, v.data(), n, nullptr), n);
    auto* calc = static_cast<CircProfileCalculator*>(g.get());
    const double expected = 2.0 * calc->GetPixelCount() / n;
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(v[size_t(i)], expected, 1e-9) << "bin " << i;
    EXPECT_NEAR(calc->GetSumOfValues(), expected * n, 1e-6);
}

TEST_F(Profiles, RingProfilesAgreeWithTheirPixelsBinnedOneByOne)
{
    // Angle and radial profiles of whole rings, of segments (one crossing
    // angle 0) and of rings cut by the image edge, on noise.
    const std::vector<uint8_t> noise = Noise(160 * 150, 77);
    auto d = Make(160, 150, [&](int x, int y) { return noise[size_t(y * 160 + x)]; });
    const XOutput out = Output(*d);
    const DRingSegment rings[] = {
        Ring(80, 75, 60, 0.6),
        Ring(80.3, 74.6, 50, 0.3, 0.4, 2.5),
        Ring(80, 75, 55, 0.5, -0.8, 0.9),
        Ring(140, 20, 45, 0.4),
        Ring(10, 140, 50, 0.8, 4.0, 6.0),
    };
    for (short interpretation : {2, 0})
        for (const DRingSegment& ring : rings) {
            d->SetDataInterpretation(interpretation);
            AngleLaneRegion angle(ring);
            CircProfileCalculator a(angle, *d, out, true);
            const int32_t na = a.GetNData();
            ASSERT_GT(na, 0);
            ASSERT_TRUE(a.calculate(nullptr, nullptr));
            const std::vector<double> ra = RingReference(a, angle, *d, true, na);
            for (int32_t i = 0; i < na; ++i)
                ASSERT_NEAR(a.GetData()[i], ra[size_t(i)], 1e-9 * std::max(1.0, ra[size_t(i)]))
                    << "angle bin " << i << " of ring at " << ring.GetCenter().X();

            RadialLaneRegion radial(ring);
            CircProfileByRadiusCalculator r(radial, *d, out, true);
            const int32_t nr = r.GetNData();
            ASSERT_GT(nr, 0);
            std::vector<double> v(size_t(nr), 0.0);
            ASSERT_EQ(r.GetImageData(radial, v.data(), nr, nullptr), nr);
            const std::vector<double> rr = RingReference(r, radial, *d, false, nr);
            for (int32_t i = 0; i < nr; ++i)
                ASSERT_NEAR(v[size_t(i)], rr[size_t(i)], 1e-9 * std::max(1.0, rr[size_t(i)]))
                    << "radial bin " << i << " of ring at " << ring.GetCenter().X();
        }
}

TEST_F(Profiles, RingProfileIntoAShortArrayKeepsItsEnd)
{
    // A caller's array shorter than the profile gets its first values only.
    auto d = Make(100, 100, [](int x, int y) { return (x * y) % 200; });
    const XOutput out = Output(*d);
    AngleLaneRegion lane(Ring(50, 50, 30, 0.5));
    CircProfileCalculator full(lane, *d, out, true);
    ASSERT_TRUE(full.calculate(nullptr, nullptr));
    const int32_t n = full.GetNData();
    std::vector<double> v(20, kSentinel);
    CircProfileCalculator part(lane, *d, out, false);
    EXPECT_EQ(part.GetImageData(lane, v.data(), 12, nullptr), n);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(v[size_t(i)], full.GetData()[i]) << i;
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(v[size_t(i)], kSentinel) << "nothing past the array";
}

TEST_F(Profiles, RadialBinsStartOnTheInnerEllipseAndEndBeforeTheOuter)
{
    // A single pixel on the inner ellipse falls into bin 0, one on the
    // outer ellipse into bin N and counts nowhere.
    auto d = Make(60, 60, [](int x, int y) {
        return (x == 40 && y == 30) ? 100 : (x == 50 && y == 30) ? 50 : 0;
    });
    const XOutput out = Output(*d);
    RadialLaneRegion lane(Ring(30, 30, 20, 0.5));
    CircProfileByRadiusCalculator r(lane, *d, out, true);
    const int32_t n = r.GetNData();
    ASSERT_EQ(n, 10);
    ASSERT_TRUE(r.calculate(nullptr, nullptr));
    EXPECT_GT(r.GetData()[0], 0.0) << "the pixel at radius 10 (inner ellipse) is in bin 0";
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(r.GetData()[i], 0.0) << "bin " << i << ": the pixel at radius 20 is bin N";
}

TEST_F(Profiles, TooLongAngleLaneReportsError57AndMakesNoProfile)
{
    // More than 16000 points: code 57 is shown once and nothing is computed.
    SV::TestSupport::EnsureApplication();
    std::vector<SV::MessageInfo> shown;
    SV::DialogTestHook::Answers answers;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        shown.push_back(m);
        return SV::RET_OK;
    });
    auto d = Make(10, 10, [](int, int) { return 1; });
    const XOutput out = Output(*d);
    AngleLaneRegion lane(Ring(5, 5, 4000, 0.9));
    CircProfileCalculator a(lane, *d, out, true);
    EXPECT_EQ(a.GetNData(), -1);
    EXPECT_EQ(shown.size(), 1u) << "error 57 shown";
    EXPECT_FALSE(a.calculate(nullptr, nullptr));
    double v[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(a.GetImageData(lane, v, 4, nullptr), -1);
    EXPECT_EQ(v[0], kSentinel);
}

TEST_F(Profiles, GetterByLaneKind)
{
    // Line lanes, angle lanes and radial lanes each get their own getter.
    auto d = Make(10, 10, [](int, int) { return 1; });
    const XOutput out = Output(*d);
    LineLaneRegion line = Lane({P32(1, 1), P32(8, 1)}, 1.0, LANE_HORIZONTAL);
    AngleLaneRegion angle(Ring(5, 5, 4, 0.5));
    RadialLaneRegion radial(Ring(5, 5, 4, 0.5));
    std::unique_ptr<ImageGet1DInt> a(ImageGet1DInt::CreateGetter(line, *d, out));
    std::unique_ptr<ImageGet1DInt> b(ImageGet1DInt::CreateGetter(angle, *d, out));
    std::unique_ptr<ImageGet1DInt> c(ImageGet1DInt::CreateGetter(radial, *d, out));
    EXPECT_TRUE(dynamic_cast<ImageGet1D*>(a.get()));
    EXPECT_TRUE(dynamic_cast<CircProfileCalculator*>(b.get()));
    EXPECT_TRUE(dynamic_cast<CircProfileByRadiusCalculator*>(c.get()));
    EXPECT_EQ(a->GetNData(), 8);
}

// --------------------------------------------------------------- conversion

TEST_F(Profiles, LaneConversionTurnsTypesWithQuarterTurnedOutputs)
{
    // A vertical polygon lane shown under a quarter turn becomes a
    // horizontal one and turns back on the way to raw; at zoom 2 the width
    // and the nodes scale and return.
    auto d = Make(50, 40, [](int, int) { return 1; });
    struct Case
    {
        short type, rot, shown;
    } cases[] = {
        {LANE_VERTICAL_POLY, 2, LANE_HORIZONTAL_POLY},
        {LANE_VERTICAL_POLY, 6, LANE_HORIZONTAL_POLY},
        {LANE_VERTICAL_POLY, 4, LANE_VERTICAL_POLY},
        {LANE_HORIZONTAL, 3, LANE_VERTICAL},
        {LANE_VERTICAL, 2, LANE_HORIZONTAL},
        {LANE_POLYGON, 2, LANE_POLYGON},
    };
    for (const Case& c : cases) {
        const XOutput out = Output(*d, c.rot, 2);
        LineLaneRegion lane = Lane({P32(10, 5), P32(12, 20), P32(11, 35)}, 3.0, LANE_POLYGON);
        lane.SetType(c.type);
        LineLaneRegion shown = lane;
        LineLaneRegionToVirtual(out, shown, true);
        EXPECT_EQ(shown.GetType(), c.shown) << "type " << c.type << " rot " << c.rot;
        EXPECT_DOUBLE_EQ(shown.GetWidth(), 6.5) << "7 pixels wide show 14 wide";
        for (size_t i = 0; i < lane.size(); ++i) {
            const T_POINT<short> e = out.toDevice(lane.Pt(i));
            EXPECT_EQ(shown.Pt(i), P32(e.X(), e.Y())) << "node " << i;
        }
        LineLaneRegionToRaw(out, shown, true);
        // (Setting the extent classifies a free polygon lane by its nodes.)
        if (c.type != LANE_POLYGON) {
            EXPECT_EQ(shown.GetType(), c.type)
                << "back to raw, type " << c.type << " rot " << c.rot;
        }
        EXPECT_DOUBLE_EQ(shown.GetWidth(), 3.0);
        for (size_t i = 0; i < lane.size(); ++i)
            EXPECT_EQ(shown.Pt(i), lane.Pt(i)) << "node " << i << " back";
    }
}

} // namespace
