#pragma once
// The two-component fit of a grey-level histogram that tells background
// levels from spot levels (HistogramGaussFit), and the background level of
// a grid's area that the single-image alignment takes as its threshold
// (CalcBkgDeviation).
//
// The fit is a hard-assignment EM over binned levels: every level's count
// goes whole to the components in proportion to their weighted normal
// densities (rounded to whole counts), and each component is then updated
// from its counts with every level treated as a bin from its activity to the
// next level's, counts spread evenly. Component A is always the low-activity
// one (the background).
//
// Decisions kept in this file:
// - A bin of zero width (two neighbouring levels of equal activity) has no
//   spread to integrate: it is left out of both deviation sums (its counts
//   neither add to the sum nor to the weight it is divided by), so that an
//   activity table with flat steps gives a finite deviation and threshold.
// - A histogram with fewer than three levels in use has no start values:
//   both components become (all counts, the mean activity, deviation 0)
//   and Iterate changes nothing, so the threshold is the mean level.
// - A normal density of deviation 0 or below 1e-10 is a point mass: 1 at
//   its mean, 0 elsewhere.

#include "array/quantify/array_calculator.h"

#include <cstdint>
#include <vector>

class GrayScaleImageRawData;
class XProgress;

class HistogramGaussFit
{
public:
    struct Component
    {
        double weight = 0;
        double mean = 0;
        double deviation = 0;
        bool operator==(const Component& o) const
        {
            return weight == o.weight && mean == o.mean && deviation == o.deviation;
        }
    };

    // The counts of the levels, the activity of each level (null: the level
    // itself) and the level count; trims, sets the start values and the
    // first memberships.
    void Init(const int32_t* counts, const double* activity, int32_t levels);
    // At most maximum update rounds; the round in which nothing changed,
    // the round a cancel came in, or maximum.
    int32_t Iterate(int32_t maximum, XProgress* progress);

    const Component& GetA() const { return m_a; }
    const Component& GetB() const { return m_b; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }

private:
    void InitMemberships();
    Component Update(const std::vector<double>& h) const;
    // The deviation of the counts around the centre over the bins
    // from .. to (inclusive); zero-width bins left out.
    double BinDeviation(const double* h, double centre, int32_t from, int32_t to) const;

    std::vector<double> m_c;
    std::vector<double> m_x;
    std::vector<double> m_hA;
    std::vector<double> m_hB;
    int32_t m_first = 0;
    int32_t m_last = -1;
    bool m_degenerate = true;
    Component m_a;
    Component m_b;
};

// The grey-level histogram of a grid's area and its background level.
class CalcBkgDeviation : public ImageCalcHistogram
{
public:
    explicit CalcBkgDeviation(XProgress* progress = nullptr) : m_progress(progress) {}
    ~CalcBkgDeviation() override;

    // m_A + factor × s_A of the fit of the levels inside the four corners;
    // 0 when the histogram cannot be made.
    double Estimate(const GrayScaleImageRawData& data, const SV::T_POINT<int32_t> corners[4],
                    double factor);
    const HistogramGaussFit& GetFit() const { return m_fit; }

private:
    XProgress* m_progress;
    HistogramGaussFit m_fit;
};
