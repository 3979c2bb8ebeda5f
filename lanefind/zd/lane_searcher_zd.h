#pragma once
// LaneSearcher_ZD: one lane by window sums. A line through the middle of
// the rectangle, along the run direction and as wide as the rectangle,
// integrates it into one profile; the ZD band finder finds the bands on it;
// at each band a window of pixel columns (rows) around the line is summed
// and the window with the largest total climbed to from the middle gives
// the lane's centre there. The centres become the nodes of one straight
// lane region, which the lane list receives as one lane.
//
// The profile and the window sums are read in raw pixels when the view is
// zoomed out (scale above 1/1), else in display pixels of the view's output.

#include "data1d/search/lane_search_info.h"

#include <cstdint>
#include <memory>
#include <vector>

class PeakSearchInfo_ZD;

// The centre index of the window of 2 (width / 2) + 1 consecutive sums
// with the largest total, found by climbing from the middle of the sums;
// -1 when that maximum is no clear peak (a climb runs into either end of
// the sums, or a flank falls by less than a tenth of the range).
int LocateWindowMaximum(const std::vector<double>& sums, int width);

class LaneSearcher_ZD : public LaneSearcher
{
public:
    LaneSearcher_ZD(int direction, double halfWidth, int32_t smoothWidth, short searchLevel);
    ~LaneSearcher_ZD() override;

    // 0 when a lane was added, and when the line has fewer than 11 samples
    // (nothing added); 1 when the profile has no band or no centre could be
    // placed; 37 when the band search failed; 3 for a lane width below one
    // pixel or a negative smoothing width, which the finder cannot work with.
    XERROR SearchLanes(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                       LaneList& lanes) override;

    double GetHalfLaneWidth() const { return m_halfWidth; }
    int32_t GetSmoothWidth() const { return m_smoothWidth; }
    short GetSearchLevel() const { return m_searchLevel; }
    const PeakSearchInfo_ZD& GetPeakSearchInfo() const { return *m_peakInfo; }

private:
    double m_halfWidth;
    int32_t m_smoothWidth;
    short m_searchLevel;
    std::shared_ptr<PeakSearchInfo_ZD> m_peakInfo;
};
