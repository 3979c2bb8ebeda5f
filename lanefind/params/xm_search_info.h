#pragma once
// LaneSearchInfo_XM ("LaneFinder0102"): the parameter set of the lane
// finder of the 1D evaluation, which finds lanes by finding the bands of
// the image. Besides the lane finders' flags and half lane width it holds
// whether lanes without a band are filled in between and beside the lanes
// found, and the sensitivity (0 low, 1 medium, any other value high).

#include "data1d/search/lane_search_info.h"

#include <memory>

class LaneSearchInfo_XM : public LaneSearchInfo
{
public:
    LaneSearchInfo_XM() = default;
    // Without the run direction, as every lane finder's copy.
    LaneSearchInfo_XM(const LaneSearchInfo_XM&) = default;
    ~LaneSearchInfo_XM() override;

    SV::String GetSearcherName() const override;
    // "%s %ld %.12g %d %d": flags, half lane width, sensitivity, fill-in (0/1).
    SV::String GetParameter() const override;
    // Its own text rounds the lane width 2 w + 1 to whole pixels; another
    // finder's text gives the flags and the half lane width when common is
    // set.
    void SetParameter(const SV::String& text, bool common) override;
    std::shared_ptr<LaneSearchInfo> Clone() const override;
    std::shared_ptr<LaneSearcher> CreateLaneSearcher() const override;

    bool GetFillInLanes() const { return m_fillIn; }
    void SetFillInLanes(bool fill) { m_fillIn = fill; }
    int GetSensitivity() const { return m_sensitivity; }
    void SetSensitivity(int sensitivity) { m_sensitivity = sensitivity; }

private:
    bool m_fillIn = true;
    int32_t m_sensitivity = 1;
};
