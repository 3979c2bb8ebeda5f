#pragma once
// Value histograms of the dots' elemental values: counts in classes of
// equal width over a data range whose ends and class width are rounded to
// powers of ten, and (ElementalHistogram) such a histogram paired with a
// running statistic of the same values, as every image channel of an array
// evaluation keeps one.
//
// Decisions kept in this file:
// - A value below the range lands in class 0 (its index is 0), a value at
//   or above the top in the last class; NaN is never counted.
// - A class count below 1 leaves the histogram without classes (not
//   valid).

#include <cstdint>
#include <memory>
#include <vector>

class ArrayMap;
class SimpleStatisticInfo;
class XMap;

class HistogramInfo
{
public:
    static constexpr uint32_t npos = uint32_t(-1);

    // No class, range 0 to 0, resolution 1.
    HistogramInfo() = default;

    // The range and the class width rounded to powers of ten (the class
    // count follows the rounded width); every count 0.
    void Init(double min, double max, int32_t classes);
    // Ignored for a range narrower than 1e-10, for 1e100 and for NaN.
    void AddDataValue(double x);
    // npos where AddDataValue would ignore the value; otherwise the class
    // index, not limited at the top (callers compare it with the count).
    uint32_t GetIndexForDataValue(double x) const;

    bool IsValid() const { return m_maxData > m_minData && !m_counts.empty(); }
    int32_t GetMax() const { return m_max; }
    double GetMinData() const { return m_minData; }
    double GetMaxData() const { return m_maxData; }
    double GetResolution() const { return m_resolution; }
    int32_t GetClassCount() const { return int32_t(m_counts.size()); }
    int32_t GetCount(int32_t i) const { return m_counts[size_t(i)]; }
    const std::vector<int32_t>& GetCounts() const { return m_counts; }

    // The target a copy of the source whose horizontal data range is the
    // classes seen between the source's view edges; returns value.
    short MapInit(const XMap& source, ArrayMap& target, short value) const;

private:
    std::vector<int32_t> m_counts;
    double m_minData = 0;
    double m_maxData = 0;
    double m_resolution = 1;
    int32_t m_max = 0;
};

// A copy shares both parts with its source.
class ElementalHistogram
{
public:
    ElementalHistogram();

    // The statistic emptied, the histogram initialised.
    void Init(double min, double max, int32_t classes);
    // Into the histogram (which may ignore it) and into the statistic.
    void AddValue(double x);
    bool IsValid() const { return m_histogram && m_statistic; }

    const HistogramInfo& GetHistogramInfo() const { return *m_histogram; }
    const std::shared_ptr<HistogramInfo>& GetHistogramObject() const { return m_histogram; }
    const SimpleStatisticInfo& GetStatisticInfo() const { return *m_statistic; }
    const std::shared_ptr<SimpleStatisticInfo>& GetStatisticObject() const { return m_statistic; }
    double GetResolution() const { return m_histogram->GetResolution(); }

private:
    std::shared_ptr<HistogramInfo> m_histogram;
    std::shared_ptr<SimpleStatisticInfo> m_statistic;
};
