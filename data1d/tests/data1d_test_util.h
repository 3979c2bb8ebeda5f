#pragma once
// Helpers of the 1D data library's tests: round trips of objects through an
// evaluation file, hand-built records of the binary tagged format, and
// SciPy's results kept as fixtures.

#include "base/persist/load_data.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/line_img_profile.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"
#include "testing/tagged_entries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace d1test {

// Writes the object to a file of its own and reads the file into target.
inline XERROR RoundTrip(XLoadData& object, XLoadData& target, const std::string& name = "eval")
{
    TempDir dir;
    const std::string path = dir / name;
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&object);
        if (e != XERR_NONE) return e;
        w.Close();
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&target);
}

// Reads hand-made file bytes into the object.
inline XERROR ReadBytes(const std::string& bytes, XLoadData& target)
{
    TempDir dir;
    const std::string path = dir / "bytes";
    WriteBytes(path, bytes);
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&target);
}

// A file of the binary tagged format around one top-level entry list.
inline ByteBuilder File(const ByteBuilder& entries)
{
    ByteBuilder b;
    b.Header().Raw(entries.Bytes()).End();
    return b;
}

// A straight lane between two image points with line profiles (samples
// given per channel) in its slots; the lanes of the 1D documents come
// later, the profiles only need a lane region and the lane's flags.
class StraightLane : public LineLane
{
public:
    StraightLane(SV::T_POINT<int32_t> from, SV::T_POINT<int32_t> to, int channels = 1,
                 double width = 2, double maxValue = 255, short type = LANE_VERTICAL)
        : LineLane(LineLaneRegion(from, to, width, maxValue, type), "", channels)
    {
        GetLineLaneRegion().InitLength(nullptr);
    }
    LineLaneRegion& Region() { return GetLineLaneRegion(); }
    // The positions of the lane's start and end nodes: the reference
    // position of a profile position x is x - start (start - x when the end
    // lies below the start).
    void SetReference(int32_t start, int32_t end)
    {
        LineLaneRegion& r = Region();
        r.SetStartNode(LineLaneRegion::Node(r.GetStartNode().Pt(), start));
        r.SetEndNode(LineLaneRegion::Node(r.GetEndNode().Pt(), end));
    }
    // Line profiles of the samples in every slot.
    void Fill(const std::vector<double>& samples)
    {
        for (auto& p : m_profiles)
            p = std::make_shared<LineImgProfile>(this, samples);
    }
    LineImgProfile& P(int channel = 0)
    {
        return static_cast<LineImgProfile&>(*m_profiles[size_t(channel)]);
    }
};

// The vectors of a fixture file: one vector per line, blank separated.
std::vector<std::vector<double>> ReadFixture(const std::string& name);

// A vertical straight lane region from (x, y0) to (x, y1) of half width `width`.
inline LineLaneRegion VerticalRegion(int32_t x, int32_t y0 = 0, int32_t y1 = 99, double width = 2)
{
    LineLaneRegion r(SV::T_POINT<int32_t>(x, y0), SV::T_POINT<int32_t>(x, y1), width, 255,
                     LANE_VERTICAL);
    r.InitLength(nullptr);
    return r;
}

// A ring segment about (cx, cy) of radius r, inner factor f, from angle a0 to a1.
inline DRingSegment Ring(double cx, double cy, double r, double f, double a0, double a1)
{
    DRingSegment ring(DEllipse(DPoint(cx, cy), DPoint(r, 0), DPoint(0, r)), f);
    ring.SetStartAngle(XAngle(a0));
    ring.SetEndAngle(XAngle(a1));
    return ring;
}

// The upper half ring about (100, 100), radii 50 to 100.
inline RadialLaneRegion RadialRegion()
{
    RadialLaneRegion r(Ring(100, 100, 100, 0.5, M_PI, 2 * M_PI));
    r.InitLength(nullptr);
    return r;
}

// A quarter sector about (100, 100), radii 50 to 150.
inline AngleLaneRegion AngleRegion()
{
    AngleLaneRegion r(Ring(100, 100, 150, 1.0 / 3.0, 0, M_PI / 2));
    r.InitLength(nullptr);
    return r;
}

using VexaTest::TaggedEntries;

// Bit for bit equal doubles (NaN equal to itself, 0 apart from -0).
inline bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Every field of two bands' data, doubles by their bits.
inline void ExpectSameBand(const Peak& a, const Peak& b, const std::string& what = std::string())
{
    const Peak::Data& x = *a.GetData();
    const Peak::Data& y = *b.GetData();
    EXPECT_EQ(x.id, y.id) << what;
    EXPECT_EQ(x.name, y.name) << what;
    EXPECT_EQ(x.flags, y.flags) << what;
    EXPECT_EQ(x.start, y.start) << what;
    EXPECT_EQ(x.end, y.end) << what;
    EXPECT_EQ(x.maxPos, y.maxPos) << what;
    EXPECT_EQ(x.parent == nullptr, y.parent == nullptr) << what;
    for (auto [u, v] : {std::pair{x.ePos, y.ePos},
                        {x.pos, y.pos},
                        {x.threshold, y.threshold},
                        {x.integral, y.integral},
                        {x.background, y.background},
                        {x.height, y.height},
                        {x.qStd, y.qStd},
                        {x.quantity, y.quantity},
                        {x.rStd, y.rStd},
                        {x.runlength, y.runlength},
                        {x.variance, y.variance}})
        EXPECT_TRUE(Same(u, v)) << what << ": " << u << " against " << v;
}

} // namespace d1test
