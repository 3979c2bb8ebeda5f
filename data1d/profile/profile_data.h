#pragma once
// ProfileData: one stage of a profile's samples (raw, work, base, view or
// smoothed) with its range and statistics, and its stored record. Stages
// that hold the same samples share one array (a profile's work, view and
// smoothed stages are mostly its raw samples): a copy shares it, and the
// array is copied only when one of them changes it (MutableY).

#include "base/geometry/d_point.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class XLoader;

class ProfileData
{
public:
    ProfileData();
    // n samples of 0.
    explicit ProfileData(size_t n);
    explicit ProfileData(const std::vector<double>& samples);
    explicit ProfileData(std::vector<double>&& samples);
    ProfileData(const ProfileData&) = default;
    ProfileData& operator=(const ProfileData&) = default;

    // Positions and samples; the statistics do not take part.
    bool operator==(const ProfileData& o) const
    {
        return m_x == o.m_x && (m_y == o.m_y || Y() == o.Y());
    }
    bool operator!=(const ProfileData& o) const { return !(*this == o); }

    const std::vector<double>& X() const { return m_x; }
    void SetX(const std::vector<double>& x) { m_x = x; }
    const std::vector<double>& Y() const { return m_y ? *m_y : NoSamples(); }
    double Y(size_t i) const { return (*m_y)[i]; }
    const double* YValues(size_t i = 0) const { return Y().data() + i; }
    // The samples to change: this stage's own array from now on (a shared
    // one is copied first). The reference is good until the stage is
    // copied or assigned.
    std::vector<double>& MutableY();
    double* MutableYValues(size_t i = 0) { return MutableY().data() + i; }
    // Whether two stages share one array of samples.
    bool SharesSamples(const ProfileData& o) const { return m_y && m_y == o.m_y; }

    double GetXMin() const { return m_xMin; }
    double GetXMax() const { return m_xMax; }
    double GetXGap() const { return 1.0; }
    double GetYMin() const { return m_yMin; }
    double GetYMax() const { return m_yMax; }
    double GetYGap() const { return m_yGap; }
    // The sum of samples read from a file is added up when first asked for
    // (or handed in by SetYSum): the same sum, in sample order.
    double GetYSum() const
    {
        if (m_sumPending) SumSamples();
        return m_ySum;
    }
    void SetXMin(double v) { m_xMin = v; }
    void SetXMax(double v) { m_xMax = v; }
    void SetYMin(double v) { m_yMin = v; }
    void SetYMax(double v) { m_yMax = v; }
    void SetYGap(double v) { m_yGap = v; }
    void SetYSum(double v)
    {
        m_ySum = v;
        m_sumPending = false;
    }
    // Whether YSum is still the sum of the samples to be added up.
    bool IsSumPending() const { return m_sumPending; }

    size_t GetCount() const { return m_y ? m_y->size() : 0; }
    bool HasValues() const { return GetCount() != 0; }
    // (i, Y[i]); i = -1 is the last sample.
    DPoint Value(long i) const;

    // n samples (new ones 0), range 0 .. n - 1 and statistics; nothing when n is the count.
    void Resize(size_t n);
    void Reverse();
    // The other's samples subtracted over the shorter length.
    ProfileData& operator-=(const ProfileData& o);
    ProfileData operator-(const ProfileData& o) const;
    // YMin (at most 0), YMax (at least 0), YGap (smallest non-zero step) and YSum.
    void recalcMinMaxSum();

    // The statistics of recalcMinMaxSum gathered sample by sample, for
    // passes that make the samples and want them on the way.
    struct Statistics
    {
        double min = 0.0, max = 0.0, gap = 0.0, sum = 0.0;
        double previous = 0.0;
        bool first = true;

        void Add(double y)
        {
            if (first) {
                previous = y; // the first sample is compared with itself
                first = false;
            }
            sum += y;
            if (y < min)
                min = y;
            else if (y > max)
                max = y;
            const double d = std::fabs(y - previous);
            if (d != 0) gap = gap == 0 ? d : std::min(gap, d);
            previous = y;
        }
    };
    // The samples, with the statistics a pass gathered over them (as
    // recalcMinMaxSum would); the positions X stay.
    void SetSamples(std::vector<double>&& samples, const Statistics& statistics);
    // Range 0 .. count - 1, the last as a 32-bit unsigned count - 1.
    void SetRange();

    // The stored record; 1 on success. A stored count of 0 leaves the
    // samples; a count the entry cannot hold is refused before allocating.
    int Read(XLoader* loader, void* user);
    int Write(XLoader* loader, void* user) const;

private:
    static const std::vector<double>& NoSamples();
    void SumSamples() const;

    std::vector<double> m_x;
    // Null while there are no samples.
    std::shared_ptr<std::vector<double>> m_y;
    double m_xMin = 0.0;
    double m_xMax = 4294967295.0;
    double m_yMin = 0.0;
    double m_yMax = 0.0;
    double m_yGap = 0.0;
    mutable double m_ySum = 0.0;
    mutable bool m_sumPending = false;
};
