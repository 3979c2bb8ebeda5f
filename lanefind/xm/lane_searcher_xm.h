#pragma once
// LaneSearcher_XM: the lane finder of the 1D evaluation. It finds lanes by
// finding bands: it cuts the search rectangle into strips along the lanes,
// ranks the peaks of every strip, and in 100 iterations takes the band
// under the best remaining peak, masks it in all strips and keeps it. The
// kept bands are assembled into lanes, overlapping lanes merged, lanes
// without bands filled in when asked, and one straight or bent line lane
// per lane appended to the caller's list.

#include "lanefind/xm/lane_band.h"
#include "lanefind/xm/ls_image.h"
#include "lanefind/xm/ls_strip.h"

#include "data1d/search/lane_search_info.h"

#include <cstdint>
#include <memory>
#include <vector>

class LaneSearcher_XM : public LaneSearcher
{
public:
    LaneSearcher_XM(int direction, bool fillIn, int sensitivity, int laneWidth);
    ~LaneSearcher_XM() override;

    // 0 after a completed search, also when no lane was found; 3 when no
    // strip fits into the rectangle, the user cancelled, or the lane width
    // is below one pixel. Lanes are appended; the list is not cleared.
    XERROR SearchLanes(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                       LaneList& lanes) override;
    // The same on one channel's grey data with the given output.
    XERROR SearchLanesML(const GrayScaleData& data, const XOutput& output,
                         const SV::T_RECTANGLE<int32_t>& rect, LaneList& lanes) override;

    // The up to eight pieces of a around e (a's level, band-shaped by the
    // lane width) of more than 5 pixels across and 2 along the lanes.
    static std::vector<LaneBand> SplitAround(const LaneBand& a, const LaneBand& e, int laneWidth);

    int32_t GetIterations() const { return m_iterations; }
    bool GetFillIn() const { return m_fillIn; }
    int32_t GetSensitivity() const { return m_sensitivity; }
    int32_t GetLaneWidth() const { return m_laneWidth; }

    // The steps of the search, open for the tests; they work on the state
    // a search sets up (Prepare) and leaves until the next.
    // The image and the strips for the rectangle; false when no strip fits.
    bool Prepare(const GrayScaleData& data, const XOutput& output,
                 const SV::T_RECTANGLE<int32_t>& rect);
    double CalcThreshold();
    LaneBand BuildBand(LsStrip& strip, double level);
    void TakeBand(const LaneBand& band, bool aboveThreshold);
    bool MergeBand(LaneBand band);
    // The strip whose best peak ranks first (the first of equals).
    LsStrip* BestStrip() const;
    const std::vector<LaneBand>& KeptBands() const { return m_kept; }
    const std::vector<LaneBand>& OverlappingBands() const { return m_overlapping; }
    const std::vector<LsStripPtr>& Strips() const { return m_strips; }
    int32_t GetMinimumSeparation() const { return m_minSeparation; }

private:
    XERROR Search(const GrayScaleData& data, const XOutput& output,
                  const SV::T_RECTANGLE<int32_t>& rect, LaneList& lanes);
    void MaskAll(const LaneBand::Rect& r);
    // The square of half size s around the band's peak point.
    void MaskSquare(const LaneBand& band, int32_t halfSize);
    void Clear();

    int32_t m_iterations = 100;
    bool m_fillIn;
    int32_t m_sensitivity;
    int32_t m_laneWidth;
    std::shared_ptr<LsImage> m_image;
    std::vector<LaneBand> m_kept;
    std::vector<LaneBand> m_overlapping;
    std::vector<LsStripPtr> m_strips;
    int32_t m_minSeparation = 2;
};
