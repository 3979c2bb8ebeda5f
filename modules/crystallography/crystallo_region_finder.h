#pragma once
// The spot finder of an X-ray image plate: the image smoothed with the
// binomial 5 x 5 kernel, the local maxima of the smoothed image (arms of
// reach 5 along row and column that do not rise outwards, outside a margin
// of 5 pixels), one point region at each. It carries the parameter text of
// the point-region finder of the region library (the same name and six
// numbers), which the crystallography extension keeps in its settings; no
// parameter enters the search.
//
// Decided once:
// - Parameter 6 of a new finder is 1.0, like parameters 1 to 5.
// - A flat area (a zero margin, a saturated spot) makes every pixel of it a
//   local maximum: a 4-connected plateau of maxima (neighbouring maxima are
//   always equal) gives one region, at its first point in the finder's row
//   order; isolated maxima are unchanged.
// - A search that would make more regions than a region list takes
//   (RegionList::MaxRegions) adds none and answers XERR_INPUTLARGE;
//   GetFoundCount then tells how many it found.

#include "data2d/list/region_finder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RegionEx;

class CrystalloRegionFinder0900 : public PointRegionFinder0900
{
public:
    // The kernel, the kind of extremum and the reach of the search.
    static constexpr int REACH = 5;

    CrystalloRegionFinder0900();
    CrystalloRegionFinder0900(double halfWidth, short count);
    CrystalloRegionFinder0900(const CrystalloRegionFinder0900& other) = default;
    CrystalloRegionFinder0900& operator=(const CrystalloRegionFinder0900&) = default;
    ~CrystalloRegionFinder0900() override;

    RegionFinder* Clone() const override;
    // Appends a point region per spot to the list's overlays (it does not
    // clear the list); the filter's error leaves the list as it was.
    XERROR FindRegions(RegionList& list, const GrayScaleImage* image,
                       const SV::T_RECTANGLE<int32_t>& rect) override;
    bool IsBadRegion(const RegionEx&, double) const { return false; }

    // The spots of the last search, also of one refused as too many.
    size_t GetFoundCount() const { return m_found; }

    // Points in row order (y, then x): every 4-connected run of them reduced
    // to its first point, in the same order. Linear in the number of points.
    static void MergePlateaus(std::vector<SV::T_POINT<int32_t>>& points);

private:
    size_t m_found = 0;
};
