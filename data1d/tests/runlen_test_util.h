#pragma once
// Synthetic gels for the run-length tests: vertical lanes on an image of
// known size whose bands lie at known positions, standards entered on some
// of them, and the run-length graph attached to their lane document data.
// A lane running down the image from its top edge has absolute position y
// for the image row y.

#include "data1d/document/lane_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/runlen/runlen_graph_data.h"

#include "calcurves/calibration_param.h"
#include "overlay/lanes/line_lane_region.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace rltest {

class Graph : public RunlenGraphData
{
public:
    XCommand* CreateGraphCommand(unsigned short) override { return nullptr; }
};

// One band: its position and, when above 0, its run-length standard.
struct Band
{
    int32_t position;
    double standard = 0.0;
};

class Gel
{
public:
    // An image of width x height pixels, lanes with `channels` channels.
    Gel(int32_t width, int32_t height, int channels = 1) : m_width(width), m_height(height)
    {
        LaneList& list = data.GetLanes();
        list.SetChannelCount(channels);
        list.SetApply(LANE_IS_ANY);
        list.SetRawSize(SV::T_SIZE<int32_t>(width, height), DEllipse());
        graph.SetRawSize(SV::T_SIZE<int32_t>(width, height));
        m_channels = channels;
    }

    // A vertical lane at x over the whole height (upwards: from the bottom
    // edge to the top) with flat profiles and the bands in every channel.
    std::shared_ptr<LineLane> AddLane(int32_t x, const std::vector<Band>& bands,
                                      bool upwards = false)
    {
        LaneList& list = data.GetLanes();
        const SV::T_POINT<int32_t> top(x, 0), bottom(x, m_height - 1);
        LineLaneRegion region(upwards ? bottom : top, upwards ? top : bottom, 2, 255,
                              LANE_VERTICAL);
        region.InitLength(nullptr);
        if (extendToImage)
            region.SetExtent(SV::T_RECTANGLE<int32_t>(0, 0, m_width - 1, m_height - 1), nullptr);
        auto lane = std::make_shared<LineLane>(region, "", m_channels);
        lane->SetId(list.NewId());
        lane->SetNumber(list.NewNumber());
        for (int c = 0; c < m_channels; ++c) {
            ImgProfile& p = *lane->GetImgProfile(c);
            // A bump at each band, so that the band's maximum is its position.
            std::vector<double> samples(static_cast<size_t>(m_height), 10.0 + 100.0 * c);
            std::vector<int32_t> at;
            for (const Band& b : bands) {
                // Profile positions count from the lane's start node.
                at.push_back(upwards ? m_height - 1 - b.position : b.position);
                for (int32_t d = -2; d <= 2; ++d)
                    if (at.back() + d >= 0 && at.back() + d < m_height)
                        samples[size_t(at.back() + d)] += 100.0 - 30.0 * std::abs(d);
            }
            p.SetData(samples);
            for (size_t k = 0; k < bands.size(); ++k) {
                const PeakIndex i = p.AddPeak(Peak(at[k] - 2, at[k] + 2, at[k]), ADD_OVERLAP);
                if (bands[k].standard > 0) p.PeakListRef().SetRStd(i, bands[k].standard);
            }
        }
        list.AddLane(lane);
        list.SetRawSize(SV::T_SIZE<int32_t>(m_width, m_height), DEllipse());
        return lane;
    }

    void Attach() { graph.SetLanes(&data, 0); }

    // Attached, with the equation, and calibrated vertically.
    XERROR Calibrate(short equation)
    {
        Attach();
        graph.SetEquationParameter(EquationParam(equation));
        return graph.Calibrate(RLEN_VERTICAL);
    }

    RLenLane& Record(int32_t laneId) { return *graph.GetRLaneById(laneId); }

    LaneData data;
    Graph graph;
    // Lanes reach half an image beyond its edges, as the lanes the program
    // draws and finds do.
    bool extendToImage = false;

private:
    int32_t m_width;
    int32_t m_height;
    int m_channels = 1;
};

// Bands at positions p with the standards v.
inline std::vector<Band> Standards(const std::vector<std::pair<int32_t, double>>& bands)
{
    std::vector<Band> out;
    for (const auto& [p, v] : bands)
        out.push_back(Band{p, v});
    return out;
}

} // namespace rltest
