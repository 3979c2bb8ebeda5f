#pragma once
// The measures the alignment takes of the image under a grid: the 3 x 3
// neighbourhood of a probe position (NeighbourWindow) with its rankings, the
// integral of a shape placed at a probe position (ImageCalcSpotting), and
// the measures of the multi-channel positioning and segmentation: the
// circular deviation of a spot, the integral above a threshold and the
// Manhattan difference from a reference value.
//
// Decisions kept in this file:
// - Cells of equal value keep ascending cell order in the order ranking
//   (a stable sort), so that a flat window ranks the same on every run.
// - Measures over a shape take whole runs (ProcessRun) where they can; the
//   per-pixel path stays for the circular deviation, which needs each
//   pixel's distance from the centre.
// - The searches of the single-image alignment that move a spotting matrix
//   or its dots (the kinds ImageAlignSpotting, ImageAlignDots,
//   ImageAdjustSpotting, ImageAdjustDots) build on ImageCalcSpotting and
//   NeighbourWindow and join in a file of their own.

#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"

#include <cstdint>
#include <functional>
#include <vector>

// One dot's 3 x 3 neighbourhood: cell i lies at the centre moved by
// NeighbourOffset(i), i = 3 (dy + 1) + (dx + 1); cell 4 is the centre.
struct NeighbourWindow
{
    uint16_t mask = 0;
    int32_t x = 0;
    int32_t y = 0;
    double values[9] = {};
    int16_t scores[9] = {};
    int16_t sort[9] = {};

    // The integral of the probe at a position.
    using Integral = std::function<double(int32_t x, int32_t y)>;

    static void NeighbourOffset(int cell, int32_t& dx, int32_t& dy);
    static uint16_t MaskBit(int cell) { return uint16_t(1u << (4 * (cell / 3) + cell % 3)); }

    // All fields zero, then the centre.
    void Reset(int32_t cx, int32_t cy);
    // Measures every cell whose bit is clear; the number measured.
    int Fill(const Integral& integral);
    // The centre moves by the offset of the direction; cells still within
    // a pixel of it keep their values, the others are cleared. Direction 4
    // and values outside 0 to 8 change nothing.
    void Shift(int direction);

    double Mean() const;
    double Variance() const;
    // Variance / mean² when mean² is above 1e-10, else the variance.
    double RelativeVariance() const;
    // Scores by the distance of each value from the mean in half
    // deviations; all 0 for a flat window or a mean below the minimum.
    void ZRanking(double minimum);
    // Sort indices by ascending value (equal values by cell); ascending
    // gives the brightest cell +4, descending the darkest.
    void OrderRanking(bool ascending);
    // Scores by how close each cell is to the group's mean of that cell
    // (the group includes this window); the z-ranking where the group or
    // its spread cannot tell.
    void GroupRanking(const std::vector<const NeighbourWindow*>& group, double minimum);
};

// The activity sum of a shape placed at a probe position.
class ImageCalcSpotting : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcSpotting(const GrayScaleImageRawData& data, const ImageLineList& shape)
        : m_data(data), m_shape(shape)
    {
    }
    ~ImageCalcSpotting() override;

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    // The activity sum with the probe at the point.
    double IntegralAt(int32_t x, int32_t y);
    NeighbourWindow::Integral Probe()
    {
        return [this](int32_t x, int32_t y) { return IntegralAt(x, y); };
    }
    const ImageLineList& GetShape() const { return m_shape; }
    double GetSum() const { return m_sum; }

protected:
    const GrayScaleImageRawData& m_data;
    ImageLineList m_shape;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int m_segment = 0;
    double m_sum = 0;
};

// The variation within the rings around a centre: the deviation of the
// outermost ring with values and Σ r · sd(ring r) from that ring down to
// ring 2.
class ImageCalcCircularDeviation : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    // The shape is moved to the centre.
    ImageCalcCircularDeviation(int32_t cx, int32_t cy, const ImageLineList& shape);
    ~ImageCalcCircularDeviation() override;

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;

    double GetOuterDeviation() const { return m_outer; }
    double GetCircularDeviation() const { return m_circular; }

private:
    void Finish();

    int32_t m_cx;
    int32_t m_cy;
    std::vector<std::vector<double>> m_rings;
    double m_outer = 0;
    double m_circular = 0;
};

// The activity sum and the number of the pixels of a shape at or above a
// threshold (the foreground of a spot: the sum over the count is its mean).
class ImageCalcIntegralAbove : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcIntegralAbove(const ImageLineList& shape, double threshold)
        : ActivityCalcArea(shape), m_threshold(threshold)
    {
    }
    ~ImageCalcIntegralAbove() override;

    bool GetFirst(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    double GetSum() const { return m_sum; }
    int32_t GetCount() const { return m_count; }

private:
    double m_threshold;
    double m_sum = 0;
    int32_t m_count = 0;
};

// The sum of |activity - reference| over a shape.
class ImageCalcManhattanDifference : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    ImageCalcManhattanDifference(const ImageLineList& shape, double reference)
        : ActivityCalcArea(shape), m_reference(reference)
    {
    }
    ~ImageCalcManhattanDifference() override;

    bool GetFirst(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    void ProcessRun(const PixelRun& run) override;

    double GetSum() const { return m_sum; }

private:
    double m_reference;
    double m_sum = 0;
};
