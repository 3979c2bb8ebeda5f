#pragma once
// Area calculators of the quantification: pixel visitors that the image
// library feeds with the pixels of an area (run by run, then pixel by
// pixel), each accumulating what one calculation needs.
//
// ImageCalcLineBuffer collects every activity of any line list with their
// count, sum and sum of squares, and their median once the last run is
// done. The sums are reset when the walk begins (GetFirst), so one object
// serves several walks.
//
// Decisions kept in this file:
// - When the caller tells that the activity table is monotone
//   (ActivityIsMonotone), the runs' levels are kept instead of their
//   activities and the median is selected among the levels and looked up:
//   a monotone table keeps the order, so the middle levels give the middle
//   activities. Otherwise, and for levels above 16 bits, the activities are
//   kept and selected.
// - The median is selected among few levels by bisection over the level
//   range, counting the levels at or below a candidate eight at a time;
//   among many by two passes of 8-bit counts. Both find the same levels.
// - A caller that uses no median says so (SetMedianWanted(false)): then no
//   value is kept and the median stays 0.
// - Where the activities are the whole numbers a + b level (SetActivityLine)
//   the runs are summed as levels in exact integers and turned into
//   activities at the end. Every partial sum of such activities is a whole
//   number, so as long as the sums stay within 2^53 the doubles of a walk
//   pixel by pixel are exact too and both give the same bits; an area whose
//   sums could pass 2^53 is summed through the table from there on.

#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"

#include <cstdint>
#include <vector>

class ImageCalcLineBuffer : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcLineBuffer() = default;
    explicit ImageCalcLineBuffer(const ImageLineList& list, bool monotone = false)
        : ActivityCalcArea(list), m_monotone(monotone)
    {
    }
    ~ImageCalcLineBuffer() override;

    // Resets count, sums and median and makes room for the area's pixels.
    bool GetFirst(ImageLineSegment& segment) override;
    // After the last run the median of the values.
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    // Without a median no value is kept (GetMedian stays 0).
    void SetMedianWanted(bool wanted) { m_medianWanted = wanted; }
    // The table of the image the area is processed over, when it is a line
    // of whole numbers: sums as exact integers (same results).
    void SetActivityLine(const ActivityLine& line) { m_line = line; }

    int32_t GetCount() const { return m_count; }
    double GetSum() const { return m_sum; }
    double GetSumOfSquares() const { return m_sumOfSquares; }
    // The median of the values (mean of the two middle ones for an even
    // count); 0 when no pixel was seen.
    double GetMedian() const { return m_median; }
    // The sample standard deviation, sqrt((sum of squares - sum² / n) /
    // (n - 1)); 0 for n <= 1 and when the bracket is not positive.
    double GetDeviation() const;

    // The table never falls or never rises over the levels 0 ... maxLevel.
    static bool ActivityIsMonotone(const GrayScaleImageRawData& data);

    // The k-th and (k+1)-th smallest of n levels (0-based, k + 1 < n), as
    // the median needs them.
    static void SelectLevels(const uint16_t* levels, size_t n, size_t k, uint16_t& first,
                             uint16_t& second);

protected:
    // The largest activity of the last run when it was summed as levels of
    // a line, known from its smallest and largest level; false otherwise.
    bool LastRunMaxActivity(double& most) const;
    // The levels of the last run as they were kept for the median (each
    // bounded by the run's top level), or null where none were kept.
    const uint16_t* LastRunLevels() const
    {
        return m_lastKept > 0 ? m_levels.data() + (m_levels.size() - size_t(m_lastKept)) : nullptr;
    }

private:
    void FinishMedian();
    // The integer sums into the doubles.
    void FoldLevels();
    // Whether a run can be summed as levels without a partial sum passing
    // 2^53.
    bool ByLine(const PixelRun& run);

    std::vector<double> m_values;
    std::vector<uint16_t> m_levels;
    const double* m_table = nullptr;
    ActivityLine m_line;
    bool m_monotone = false;
    bool m_medianWanted = true;
    bool m_lastByLine = false;
    int32_t m_lastKept = 0;
    uint32_t m_lastMin = 0;
    uint32_t m_lastMax = 0;
    // The area passed the integer bound: the table's doubles from there on.
    bool m_lineOff = false;
    // The table and top level the line was last checked against, and the
    // most pixels whose sums stay exact.
    const double* m_lineTable = nullptr;
    int64_t m_lineTop = -1;
    int64_t m_lineMostPixels = 0;
    int32_t m_count = 0;
    double m_sum = 0;
    double m_sumOfSquares = 0;
    double m_median = 0;
    // Integer sums of the runs summed as levels: count, levels, squares.
    int64_t m_levelCount = 0;
    unsigned __int128 m_levelSum = 0;
    unsigned __int128 m_levelSquares = 0;
};
