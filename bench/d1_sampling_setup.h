#pragma once
// The set-up of the 1D module's sampling benchmark, shared with the test
// that checks it: vertical lanes side by side across a grey image from its
// first line to its last, upright or all leaning alike as lanes on a real
// gel lean, and the three ways the benchmark samples them:
// lane by lane and all together as the module does (the lanes' profiles
// built from the samples), and the pass over the lines alone (arrays
// filled, no profile touched). Nothing here depends on the benchmark
// library.

#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_data.h"
#include "image/profile/image_get_1d.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/1d-evaluation/img_profile_calculator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace D1Sampling {

struct Setup
{
    int32_t height = 5000;
    int32_t lanes = 49;
    int32_t laneWidth = 40;         // pixels across a lane: half width (w - 1) / 2
    int32_t margin = 20;            // columns left and right of the lanes
    uint32_t smallCache = 4u << 20; // the line cache of the cached kernels
    int32_t lean = 0;               // columns the lanes' last row lies right of their first

    // The lean of lanes tilted by the angle (in degrees) over the rows.
    static int32_t LeanOf(double degrees, int32_t height)
    {
        return int32_t(std::lround(double(height - 1) * std::tan(degrees * std::acos(-1.0) / 180)));
    }

    int32_t Width() const { return 2 * margin + lanes * laneWidth + lean; }
    // The first column of lane k on row y: the lanes move right by the lean
    // from the first row to the last (rounded to the nearest column).
    int32_t First(int32_t k, int32_t y = 0) const
    {
        const int64_t rows = std::max(height - 1, 1);
        return margin + k * laneWidth + int32_t((2 * int64_t(lean) * y + rows) / (2 * rows));
    }
};

// Lane k covers the columns First(k) .. First(k) + w - 1 from the first to
// the last row (w the lane width): a lane of half width (w - 1) / 2 about
// the middle of those columns, whose cross line covers them (its ends
// rounded half away from zero, which is why no lane starts at column 0).
// Leaning lanes run from there to First(k, last row) .. as Search Lanes
// makes them: polylines along the rows.
inline std::vector<std::shared_ptr<LineLane>> Lanes(const Setup& s)
{
    std::vector<std::shared_ptr<LineLane>> lanes;
    for (int32_t k = 0; k < s.lanes; ++k) {
        const int32_t x = s.First(k) + s.laneWidth / 2 - 1;
        LineLaneRegion region(
            SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x + s.lean, s.height - 1),
            (s.laneWidth - 1) * 0.5, 0, s.lean ? LANE_VERTICAL_POLY : LANE_VERTICAL);
        (void)region.InitLength(nullptr);
        lanes.push_back(std::make_shared<LineLane>(region, "", 1));
    }
    return lanes;
}

inline XOutput OutputOf(const GrayScaleData& image)
{
    return XOutput(image.GetImageRawData()->GetDataRect(), 0, SV::Fraction(1, 1));
}

// Each lane sampled on its own, as the module samples one lane.
inline XERROR SampleEach(const std::vector<std::shared_ptr<LineLane>>& lanes,
                         const GrayScaleData& image, const XOutput& output)
{
    XERROR result = XERR_NONE;
    for (const auto& lane : lanes) {
        GetImageProfileDataCalculator calculator(lane, 0, 0, 0, image, output);
        const XERROR e = calculator.Calculate();
        if (e != XERR_NONE) result = e;
    }
    return result;
}

// The lanes sampled together, as the module samples several lanes.
inline XERROR SampleTogether(const std::vector<std::shared_ptr<LineLane>>& lanes,
                             const GrayScaleData& image, const XOutput& output)
{
    const std::vector<std::shared_ptr<Lane>> all(lanes.begin(), lanes.end());
    return GetImageProfileDataCalculator::CalculateLanes(all, 0, 0, 0, image, output);
}

// The pass over the lines alone into arrays made once (zeros the first
// time, as the pass takes them), without the profiles' stages.
struct Pass
{
    std::vector<std::vector<double>> values;
    std::vector<ImageGet1D::LaneJob> jobs;

    explicit Pass(const std::vector<std::shared_ptr<LineLane>>& lanes) : values(lanes.size())
    {
        for (size_t k = 0; k < lanes.size(); ++k) {
            values[k].assign(size_t(lanes[k]->GetLaneRegion().RelLength()), 0.0);
            jobs.push_back(ImageGet1D::LaneJob{&lanes[k]->GetLaneRegion(), values[k].data(),
                                               int32_t(values[k].size()), 0});
        }
    }
    bool Run(const GrayScaleImageRawData& raw)
    {
        return ImageGet1D::GetImageDataOfLanes(raw, jobs, nullptr);
    }
};

// What a kernel did, for the benchmark's label: lanes with a profile of
// their samples built (raw, work, view and smoothed stages), the samples
// of one lane, and where the image is.
inline std::string Built(const std::vector<std::shared_ptr<LineLane>>& lanes,
                         const GrayScaleData& image)
{
    size_t built = 0, samples = 0;
    for (const auto& lane : lanes) {
        const std::shared_ptr<ImgProfile> p = lane->GetImgProfile(0);
        if (!p || !p->GetRawData().HasValues()) continue;
        samples = p->GetRawData().GetCount();
        if (p->GetWorkData().GetCount() == samples && p->GetViewData().GetCount() == samples &&
            p->GetSmoothData().GetCount() == samples)
            ++built;
    }
    const auto raw = image.GetImageRawData();
    return std::to_string(built) + " profiles built of " + std::to_string(samples) +
           " samples, image " + std::to_string(raw ? raw->GetDataWidth() : 0) + "x" +
           std::to_string(raw ? raw->GetDataHeight() : 0) +
           (raw && raw->IsInMemory() ? " in memory" : " behind the line cache");
}

} // namespace D1Sampling
