#pragma once
// PeakSearcher_ZD: the band finder of every 1D profile. It looks for
// stretches where the smoothed profile curves downwards (humps), keeps those
// whose area stands out of the profile's total band area by the search
// level (per mille), and widens each along the hump's flanks to where the
// profile stops rising and falling (slopes below the slope level, per mille
// of the steepest slope). A hump whose highest raw sample lies at its start
// is a shoulder and no band, unless the smoothed profile tops it inside (a
// noisy flat top). No band is searched within the smoothing width of either
// end of the profile.
//
// A band is added with PeakList::AddPeakCheckingOverlap(left, right, p),
// p being the middle of the samples at which the raw profile is highest in
// the hump: the band list keeps p as the band's threshold and takes
// (left + right) / 2 as its position.

#include "data1d/search/search_info.h"

#include <cstdint>
#include <vector>

class PeakSearcher_ZD : public PeakSearcher
{
public:
    PeakSearcher_ZD(int32_t smoothWidth, short searchLevel, short slopeLevel);
    ~PeakSearcher_ZD() override;

    // 0 when the search ran (with or without bands; also for a profile of
    // at most 2 W + 1 samples, which holds none); 3 for fewer than four
    // samples, a negative smoothing width or a baseline shorter than the
    // samples; an error of the smoothing or derivatives as it is.
    XERROR SearchPeaks(const std::vector<double>& samples, const std::vector<double>* baseline,
                       const SV::T_RANGE<int32_t>& range, PeakList& bands) override;

    int32_t GetSmoothWidth() const { return m_smoothWidth; }
    short GetSearchLevel() const { return m_searchLevel; }
    short GetSlopeLevel() const { return m_slopeLevel; }

private:
    int32_t m_smoothWidth;
    short m_searchLevel;
    short m_slopeLevel;
};
