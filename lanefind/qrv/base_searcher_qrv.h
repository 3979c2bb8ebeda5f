#pragma once
// BaseSearcher_QRV: the baseline of a profile under a rolling disk. The
// normalised profile's background is the upper envelope of a half ellipse
// (k * w samples in radius, as high as the whole profile) pushed up under it
// at every offset; nodes sit at the minima of that background and every
// k * w / 2 samples along it, the line is lowered wherever the smoothed
// profile dips under it, and the nodes are scaled back into the profile's
// values. w is the smoothing width, k the search level.

#include "data1d/baseline/base_searcher.h"

class BaseSearcher_QRV : public BaseSearcher
{
public:
    BaseSearcher_QRV(double smoothWidth, short searchLevel);
    ~BaseSearcher_QRV() override;

    // The range is not used. 0 when a baseline was built, the smoothing's
    // error (the nodes set before it stay); 3 and no nodes for a profile
    // that cannot be normalised (all samples equal, or none) or a disk of
    // no radius (k * w below 1).
    XERROR SearchBaseLine(const std::vector<double>& samples, const SV::T_RANGE<int32_t>& range,
                          BaseLine& line) override;

    double GetSmoothWidth() const { return m_smoothWidth; }
    short GetSearchLevel() const { return m_searchLevel; }
    // The disk's radius k * w and the node step k * w / 2 (at least 1),
    // both truncated.
    long GetRadius() const;
    long GetStep() const;

private:
    double m_smoothWidth;
    short m_searchLevel;
};
