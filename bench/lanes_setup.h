#pragma once
// The set-up of the lane evaluation benchmark, shared with the test that
// checks it: an evaluation of straight lanes with channels of samples, a
// baseline and bands on every profile, as the lane document data holds it;
// its file read back as the 1D module opens one (the lane document's part
// read, then its lanes set up: work and base samples and band values
// built); and the text its label shows. Nothing here depends on the
// benchmark library.

#include "bench/bench_noise.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/document/lane_graph_data.h"
#include "data1d/document/stored_lane_graph.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace LanesSetup {

struct Setup
{
    int lanes = 100;
    int channels = 3;
    size_t samples = 10000;
    int bands = 50;
};

using Graph = StandaloneLaneGraph;

// The evaluation, its lane finder starting with lanes 10 pixels to either
// side.
struct Stored : StoredLaneGraph
{
    Stored() : StoredLaneGraph(10.0) {}
};

// Bands of 60 % of samples / bands samples each, one every samples / bands
// samples, over a noisy ramp with humps; a baseline at level 150.
inline void Fill(Stored& s, const Setup& setup)
{
    LaneList& list = s.graph.GetLanes();
    const size_t n = setup.samples;
    list.SetChannelCount(setup.channels);
    list.SetApply(LANE_IS_ANY);
    list.SetRawSize(SV::T_SIZE<int32_t>(2 * setup.lanes * 20, int32_t(n)), DEllipse());
    const std::vector<std::uint8_t> noise = VexaBench::NoiseBytes(n * size_t(setup.channels), 11);
    const int32_t step = int32_t(n) / setup.bands;
    for (int l = 0; l < setup.lanes; ++l) {
        const int32_t x = 10 + 20 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, int32_t(n) - 1),
                              4, 65535, LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", setup.channels);
        lane->SetId(list.NewId());
        lane->SetNumber(short(l + 1));
        for (int c = 0; c < setup.channels; ++c) {
            std::vector<double> y(n);
            for (size_t i = 0; i < n; ++i)
                y[i] = 200 + 0.02 * double(i) + 900 * std::pow(std::sin(double(i) / 64.0), 8) +
                       noise[size_t(c) * n + i] / 4.0 + 10 * (l % 7);
            ImgProfile& p = *lane->GetImgProfile(c);
            p.SetData(y);
            (void)BaselineFromLevel(&p, 150);
            PeakList bands;
            for (int b = 0; b < setup.bands; ++b)
                bands.AddPeak(Peak(b * step + step / 10, b * step + step * 7 / 10 - 1,
                                   b * step + step * 4 / 10));
            p.SetPeakList(bands);
        }
        list.AddLane(lane);
    }
    list.SelectAll();
}

// The evaluation file read and its lanes set up, as an open of the 1D
// module does; the loader's error.
inline XERROR Read(const std::string& path, Stored& read)
{
    XERROR e = XERR_NONE;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        e = r.Read(&read);
    }
    read.graph.LanesInit();
    return e;
}

// What the evaluation holds: lanes, channels, samples of each profile, and
// the profiles with a baseline built (base samples as many as the
// samples) and with bands.
inline std::string Describe(const Stored& s)
{
    const LaneList& list = s.graph.GetLanes();
    size_t profiles = 0, based = 0, samples = 0, bands = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto& lane = list.GetLaneAt(LaneIndex(i));
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const std::shared_ptr<ImgProfile> p = lane->GetImgProfile(c);
            if (!p) continue;
            ++profiles;
            samples = p->GetRawData().GetCount();
            if (p->HasBaseNodes() && p->GetBaseData().GetCount() == samples) ++based;
            bands = size_t(p->GetPeakCount());
        }
    }
    return std::to_string(list.GetCount()) + " lanes, " + std::to_string(profiles) +
           " profiles of " + std::to_string(samples) + " samples, " + std::to_string(based) +
           " with base samples built, " + std::to_string(bands) + " bands a profile";
}

} // namespace LanesSetup
