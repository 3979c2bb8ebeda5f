#pragma once
// BaseSearcher_ZD: the baseline finder of the 1D, thin-layer and
// crystallography evaluations. The baseline is a polyline through the
// valley bottoms of the smoothed profile: a node wherever the profile turns
// from falling to rising with a slope at most the search level (per cent)
// of the steepest slope and rises on both sides (not on a flat top or a
// terrace of a flank), the raw first and last samples at the ends, then
// lowered wherever it would cut through the smoothed data, lie above all
// the samples within the smoothing width on one side, or lie above two
// neighbouring samples by more than 3.5 times the samples' noise (one
// sample alone: by more than twice that). A valley node lies
// within the smoothing width of the smoothed valley, which lies at least
// the smoothing width from either end; where the samples lie further below
// it than their noise, the node lies on the lowest of them there.

#include "data1d/baseline/base_searcher.h"

#include <cstdint>

class BaseSearcher_ZD : public BaseSearcher
{
public:
    BaseSearcher_ZD(int32_t smoothWidth, short searchLevel);
    ~BaseSearcher_ZD() override;

    // The range is not used: the baseline spans the whole profile. The
    // baseline's nodes are cleared first. 3 for fewer than four samples or a
    // negative smoothing width; the error of the smoothing or derivative
    // as it is.
    XERROR SearchBaseLine(const std::vector<double>& samples, const SV::T_RANGE<int32_t>& range,
                          BaseLine& line) override;

    int32_t GetSmoothWidth() const { return m_smoothWidth; }
    short GetSearchLevel() const { return m_searchLevel; }

private:
    // Keeps the line on or below the samples wherever they dip more than
    // the tolerance below it (two neighbours, or one alone by twice the
    // tolerance): a node in such a dip comes down onto its sample, and
    // between the nodes the line is lowered onto the lower hull of the
    // dips' samples. Samples less far under the line are its noise and
    // leave it where it is.
    static void KeepBelowSamples(BaseLine& line, const std::vector<double>& samples,
                                 double tolerance);

    int32_t m_smoothWidth;
    short m_searchLevel;
};
