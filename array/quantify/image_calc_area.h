#pragma once
// Area calculators of the quantification: pixel visitors that the image
// library feeds with the pixels of an area (run by run, then pixel by
// pixel), each accumulating what one calculation needs.
//
// ImageCalcLineBuffer collects every activity of any line list with their
// count, sum and sum of squares, and their median once the last run is
// done. The sums are reset when the walk begins (GetFirst), so one object
// serves several walks.

#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"

#include <cstdint>
#include <vector>

class ImageCalcLineBuffer : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcLineBuffer() = default;
    explicit ImageCalcLineBuffer(const ImageLineList& list) : ActivityCalcArea(list) {}
    ~ImageCalcLineBuffer() override;

    // Resets count, sums and median and makes room for the area's pixels.
    bool GetFirst(ImageLineSegment& segment) override;
    // After the last run the median of the values.
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    int32_t GetCount() const { return m_count; }
    double GetSum() const { return m_sum; }
    double GetSumOfSquares() const { return m_sumOfSquares; }
    // The median of the values (mean of the two middle ones for an even
    // count); 0 when no pixel was seen.
    double GetMedian() const { return m_median; }
    // The sample standard deviation, sqrt((sum of squares - sum² / n) /
    // (n - 1)); 0 for n <= 1 and when the bracket is not positive.
    double GetDeviation() const;
    // The values in an order of the median's choosing once the walk ended.
    const std::vector<double>& GetValues() const { return m_values; }

private:
    std::vector<double> m_values;
    int32_t m_count = 0;
    double m_sum = 0;
    double m_sumOfSquares = 0;
    double m_median = 0;
};
