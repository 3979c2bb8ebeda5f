#pragma once
// Helpers of the 1D data library's tests: round trips of objects through an
// evaluation file, hand-built records of the binary tagged format, and
// SciPy's results kept as fixtures.

#include "base/persist/load_data.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/line_img_profile.h"
#include "overlay/lanes/line_lane_region.h"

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

} // namespace d1test
