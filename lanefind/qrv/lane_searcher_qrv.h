#pragma once
// The QRV lane finders of thin-layer and crystallography plates. Five
// strips across the lanes each give a cross profile; lane candidates are
// placed on every profile and one lane grid (the distance from lane to
// lane) fitted to all of them; the lane counts are repaired across the
// strips; and one line lane per lane is handed out, straight or smoothed, as
// a polyline through the lane's centres in the five strips.
//
// LaneSearcher_QRV1 ("LaneFinder1199") and LaneSearcher_QRV2
// ("LaneFinder0200") differ only in their doubt test of a lane candidate
// and their output mode; QRV2 takes both from nine tuning values.

#include "data1d/search/lane_search_info.h"

#include <array>
#include <cstdint>

class PeakEx;
class QuerProfileSet;

class LaneSearcher_QRV : public LaneSearcher
{
public:
    // Bits of the searcher's flags.
    enum : uint32_t
    {
        NumberFixed = 0x1, // the number of lanes is fixed to the searcher's
    };

    LaneSearcher_QRV(int direction, double halfWidth, int32_t numberOfLanes);
    ~LaneSearcher_QRV() override;

    // 0 when the search ran, with or without lanes (also when no strip
    // could be sampled or the lane width shrinks below one display pixel);
    // 3 when the half lane width exceeds the rectangle's width or height,
    // is negative, or is 0 and no lane width can be measured either. The
    // grid is fitted with the width the lanes show in the strips at half
    // height (the half lane width where none can be measured); the lanes
    // handed out get the half lane width. Lanes are appended.
    XERROR SearchLanes(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& rect,
                       LaneList& lanes) override;

    // True when the candidate is not good enough to count as a lane; w is
    // the lane width in samples, k a factor (1 from every caller).
    virtual bool IsDoubtfulLane(const PeakEx& lane, double w, float k) const = 0;
    // Near 0: straight lanes and the weakest lane index removed; otherwise
    // smoothed lanes, and near 1 the edge lanes removed.
    virtual double GetOutputMode() const = 0;

    double GetHalfLaneWidth() const { return m_halfWidth; }
    // The half width the strips are prepared with: the half lane width
    // until a search has measured the lanes.
    double GetSearchHalfWidth() const { return m_searchHalfWidth; }
    int32_t GetNumberOfLanes() const { return m_numberOfLanes; }
    void SetNumberOfLanes(int32_t n) { m_numberOfLanes = n; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    bool IsNumberFixed() const { return (m_flags & NumberFixed) != 0; }

    // The lane width at a tenth of the way from each edge level up to the
    // maximum, found between the edges' first and last 5 percent; -1 when
    // there are no values or the maximum is not above both edges.
    static int32_t WidthAtTenPercent(const std::vector<double>& values);
    // The width of the same maximum at half its height above the edges,
    // interpolated between samples; -1 as above. The height above the
    // higher edge goes to contrast when given (0 for none).
    static double WidthAtHalfHeight(const std::vector<double>& values, double* contrast = nullptr);

protected:
    // One search with the search half width; false when no strip could be
    // sampled.
    bool SearchWithWidth(const GrayScaleImage& image, const SV::T_RECTANGLE<int32_t>& r,
                         LaneList& lanes);

    double m_halfWidth;
    double m_searchHalfWidth;
    int32_t m_numberOfLanes;
    uint32_t m_flags = 0;
    int32_t m_work = 0;
};

class LaneSearcher_QRV1 : public LaneSearcher_QRV
{
public:
    using LaneSearcher_QRV::LaneSearcher_QRV;
    ~LaneSearcher_QRV1() override;
    bool IsDoubtfulLane(const PeakEx& lane, double w, float k) const override;
    double GetOutputMode() const override { return 1.0; }
};

class LaneSearcher_QRV2 : public LaneSearcher_QRV
{
public:
    using Values = std::array<double, 9>;

    LaneSearcher_QRV2(int direction, double halfWidth, int32_t numberOfLanes, const Values& values);
    ~LaneSearcher_QRV2() override;
    // The tests of QRV1 with F1 to F8: F1 the smallest noise, F2 and F3 the
    // smallest width and distance of the steepest slopes in lane widths, F4
    // to F6 ratios to the noise, F7 the smallest mean height, F8 a common
    // scale of F4 to F7.
    bool IsDoubtfulLane(const PeakEx& lane, double w, float k) const override;
    // F9.
    double GetOutputMode() const override { return m_values[8]; }
    const Values& GetValues() const { return m_values; }

private:
    Values m_values;
};
