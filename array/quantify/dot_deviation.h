#pragma once
// The dot deviation: how unevenly the signal is spread over a spot. The
// spot's alignment circle is cut into four sectors by its diagonals; the
// sample deviation of the four sector means becomes the spot's deviation,
// and with the quality setting "Apply" a spot whose deviation is large
// against its net signal gets the homogeneity mark.

#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "array/quantify/array_calculator.h"

#include <cstdint>
#include <vector>

// The four sector sums of one spot's area. Pixel (px, py) lies at
// (dx, dy) = (2 px - cx, 2 py - cy) from the doubled centre; dx - dy >= 0
// gives sectors 0 (dx + dy >= 0) and 1 (dx + dy <= 0), dx - dy <= 0 sectors
// 2 and 3, so pixels on a diagonal count twice and the centre four times.
class ImageCalcDotDeviation : public GrayScaleImageRawData::ActivityCalcArea
{
public:
    // The area and the doubled centre (cx, cy).
    ImageCalcDotDeviation(const ImageLineList& list, int32_t cx, int32_t cy)
        : ActivityCalcArea(list), m_cx(cx), m_cy(cy)
    {
    }
    ~ImageCalcDotDeviation() override;

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    // A run meets each sector in one stretch of columns: each stretch is
    // added to its sector pixel by pixel from the left, as ProcessPixel
    // adds them; where the table is a line of whole numbers
    // (SetActivityLine) as exact level sums, which give the same bits as
    // long as the sums stay within 2^53.
    void ProcessRun(const PixelRun& run) override;
    void SetActivityLine(const ActivityLine& line) { m_line = line; }

    // sqrt(sum (m_i - M)^2 / 3) over the four sector means m_i (0 for an
    // empty sector) and their mean M; valid once the walk ended.
    double GetResult() const { return m_result; }
    double GetSum(int sector) const { return m_sum[sector]; }
    double GetCount(int sector) const { return m_count[sector]; }

private:
    void Add(int32_t column, int32_t line, double activity);
    // The level sums into the sector sums.
    void FoldLevels();

    double m_sum[4] = {};
    double m_count[4] = {};
    int32_t m_cx;
    int32_t m_cy;
    double m_result = 0;
    ActivityLine m_line;
    bool m_lineOff = false;
    int64_t m_levelPixels = 0;
    int64_t m_levelCount[4] = {};
    int64_t m_levelSum[4] = {};
    std::vector<uint16_t> m_run;
};

class DotDeviationCalculator : public ArrayCalculator
{
public:
    DotDeviationCalculator(GridArray& grid, XProgress* progress);
    ~DotDeviationCalculator() override;

    // 0 for a grid without spots; otherwise the progress runs over the spots
    // and the result is the visitor's count.
    int32_t Calculate() override;
    // The area over the channel of the image.
    virtual bool ProcessCalcArea(ImageCalcDotDeviation& area, short channel) const = 0;
    // The channels of the image (1 for a grey image).
    virtual short GetImageChannels() const = 0;

protected:
    QualityParameter::DotDeviationParameter m_parameter;
};

class SingleImageDotDeviationCalculator : public DotDeviationCalculator
{
public:
    SingleImageDotDeviationCalculator(const GrayScaleData& image, GridArray& grid,
                                      XProgress* progress)
        : DotDeviationCalculator(grid, progress), m_image(image)
    {
    }
    bool ProcessCalcArea(ImageCalcDotDeviation& area, short channel) const override;
    short GetImageChannels() const override { return 1; }

private:
    const GrayScaleData& m_image;
};

class MultiImageDotDeviationCalculator : public DotDeviationCalculator
{
public:
    MultiImageDotDeviationCalculator(const MultiGrayScaleImage& image, GridArray& grid,
                                     XProgress* progress)
        : DotDeviationCalculator(grid, progress), m_image(image)
    {
    }
    bool ProcessCalcArea(ImageCalcDotDeviation& area, short channel) const override;
    short GetImageChannels() const override;

private:
    const MultiGrayScaleImage& m_image;
};

class CalcDotDeviationVisitor : public GridVisitor
{
public:
    CalcDotDeviationVisitor(const QualityParameter::DotDeviationParameter& parameter,
                            const DotDeviationCalculator& calculator)
        : m_parameter(parameter), m_calculator(calculator)
    {
    }
    // The alignment circles from "Diameter", then the walk.
    int32_t VisitArray(GridArray& array) override;
    // The matrix's spots on the progress; 0 on a cancel.
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    const QualityParameter::DotDeviationParameter& m_parameter;
    const DotDeviationCalculator& m_calculator;
};
