#pragma once
// The dot deviation: how unevenly the signal is spread over a spot. The
// spot's alignment circle is cut into four sectors by its diagonals; the
// sample deviation of the four sector means becomes the spot's deviation,
// and with the quality setting "Apply" a spot whose deviation is large
// against its net signal gets the homogeneity mark.

#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "array/quantify/array_calculator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GridDot;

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
    // The doubled centre of a spot's sectors over its alignment circle.
    static void SectorCentre(const GridDot& dot, int32_t& cx, int32_t& cy);

    bool GetFirst(ImageLineSegment& segment) override;
    bool GetNext(ImageLineSegment& segment) override;
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override;
    // A run meets each sector in one stretch of columns: each stretch is
    // added to its sector pixel by pixel from the left, as ProcessPixel
    // adds them; where the table is a line of whole numbers
    // (SetActivityLine) as exact level sums, which give the same bits as
    // long as the sums stay within 2^53.
    void ProcessRun(const PixelRun& run) override;
    // The same for the run's levels taken from it already (each bounded by
    // the run's top level, as ForEachLevel gives them; none above 16 bits).
    void ProcessLevels(const PixelRun& run, const uint16_t* levels);
    void SetActivityLine(const ActivityLine& line) { m_line = line; }

    // sqrt(sum (m_i - M)^2 / 3) over the four sector means m_i (0 for an
    // empty sector) and their mean M; valid once the walk ended.
    double GetResult() const { return m_result; }
    double GetSum(int sector) const { return m_sum[sector]; }
    double GetCount(int sector) const { return m_count[sector]; }

    // The first and the last step of a walk apart from it: the sums reset,
    // and the result formed from them, for an area that walks the same
    // runs itself and hands them on (the integration's).
    void Begin();
    void Finish();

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

// The dot deviations of the spots gathered in another walk over the same
// spots and the same image (the integration's): each spot channel's result
// in the order of that walk. The deviation's walk takes a spot channel's
// result where it is the next one gathered, and works it out itself
// otherwise.
class DotDeviations
{
public:
    void Reserve(size_t n) { m_entries.reserve(n); }
    void Add(const GridDot& dot, short channel, double deviation)
    {
        m_entries.push_back({&dot, channel, deviation});
    }
    // The next result when it is the spot channel's (true).
    bool Take(const GridDot& dot, short channel, double& deviation)
    {
        if (m_next >= m_entries.size()) return false;
        const Entry& e = m_entries[m_next];
        if (e.dot != &dot || e.channel != channel) return false;
        deviation = e.deviation;
        ++m_next;
        return true;
    }

private:
    struct Entry
    {
        const GridDot* dot;
        short channel;
        double deviation;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;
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
    // The results gathered by the integration over the same image, taken
    // where they are there (not owned; null: none).
    void TakeGathered(DotDeviations* gathered) { m_gathered = gathered; }
    DotDeviations* GetGathered() const { return m_gathered; }

protected:
    QualityParameter::DotDeviationParameter m_parameter;
    DotDeviations* m_gathered = nullptr;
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
