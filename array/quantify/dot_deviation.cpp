#include "array/quantify/dot_deviation.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"

#include <cmath>

// ------------------------------------------------------------ ImageCalcDotDeviation

ImageCalcDotDeviation::~ImageCalcDotDeviation() = default;

bool ImageCalcDotDeviation::GetFirst(ImageLineSegment& segment)
{
    for (int i = 0; i < 4; ++i)
        m_sum[i] = m_count[i] = 0;
    m_result = 0;
    return ActivityCalcArea::GetFirst(segment);
}

void ImageCalcDotDeviation::Add(int32_t column, int32_t line, double activity)
{
    const int64_t dx = 2 * int64_t(column) - m_cx, dy = 2 * int64_t(line) - m_cy;
    const int64_t d = dx - dy, s = dx + dy;
    if (d >= 0) {
        if (s >= 0) m_sum[0] += activity, m_count[0] += 1;
        if (s <= 0) m_sum[1] += activity, m_count[1] += 1;
    }
    if (d <= 0) {
        if (s >= 0) m_sum[2] += activity, m_count[2] += 1;
        if (s <= 0) m_sum[3] += activity, m_count[3] += 1;
    }
}

void ImageCalcDotDeviation::ProcessPixel(int32_t column, int32_t line, double activity, int32_t)
{
    Add(column, line, activity);
}

void ImageCalcDotDeviation::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    if (!table) return;
    int32_t x = run.column;
    const int32_t y = run.line;
    run.ForEachLevel([&](int32_t level) { Add(x++, y, table[level]); });
}

bool ImageCalcDotDeviation::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    double mean[4], total = 0;
    for (int i = 0; i < 4; ++i) {
        mean[i] = m_count[i] > 0 ? m_sum[i] / m_count[i] : 0.0;
        total += mean[i];
    }
    const double m = total / 4;
    double squares = 0;
    for (double v : mean)
        squares += (v - m) * (v - m);
    m_result = std::sqrt(squares / 3);
    return false;
}

// ------------------------------------------------------------ calculators

DotDeviationCalculator::DotDeviationCalculator(GridArray& grid, XProgress* progress)
    : ArrayCalculator(grid, progress),
      m_parameter(grid.GetQualityParameter().GetDotDeviationParameter())
{
}

DotDeviationCalculator::~DotDeviationCalculator() = default;

int32_t DotDeviationCalculator::Calculate()
{
    const int32_t n = m_grid.GetEntryCount(3, 0);
    if (n == 0) return 0;
    if (m_progress) {
        m_progress->SetMaximum(n);
        m_progress->SetValue(0);
    }
    CalcDotDeviationVisitor visitor(m_parameter, *this);
    return m_grid.Accept(visitor);
}

bool SingleImageDotDeviationCalculator::ProcessCalcArea(ImageCalcDotDeviation& area, short) const
{
    return m_image.ProcessCalcArea(area);
}

bool MultiImageDotDeviationCalculator::ProcessCalcArea(ImageCalcDotDeviation& area,
                                                       short channel) const
{
    return channel >= 0 && m_image.ProcessCalcArea(uint32_t(channel), area);
}

short MultiImageDotDeviationCalculator::GetImageChannels() const
{
    return short(std::min<uint32_t>(m_image.GetChannelCount(), INT16_MAX));
}

// ------------------------------------------------------------ visitor

int32_t CalcDotDeviationVisitor::VisitArray(GridArray& array)
{
    array.GetSpottingList().InitAlignInfo(m_parameter.GetDiameter());
    return GridVisitor::VisitArray(array);
}

int32_t CalcDotDeviationVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    XProgress* progress = m_calculator.GetProgress();
    if (progress && !progress->IncrProgress(matrix.GetSize())) return 0;
    return GridVisitor::VisitSpottingMatrix(matrix);
}

int32_t CalcDotDeviationVisitor::VisitDot(GridDot& dot)
{
    const ImageLineList& shape = dot.GetAlignList();
    const GridEntry::Point& p = dot.GetPosition();
    const bool odd = shape.GetCount() % 2 == 1;
    const int32_t cx = odd ? 2 * p.X() : 2 * p.X() - 1;
    const int32_t cy = odd ? 2 * p.Y() : 2 * p.Y() - 1;
    const short channels = std::min(dot.GetChannels(), m_calculator.GetImageChannels());
    for (short c = 0; c < channels; ++c) {
        ImageLineList list = shape;
        list.MoveBy(p.X(), p.Y());
        ImageCalcDotDeviation area(list, cx, cy);
        m_calculator.ProcessCalcArea(area, c);
        GridDotValues& v = dot.GetValues(c);
        const double deviation = area.GetResult();
        v.SetDeviation(deviation);
        bool bad = false;
        if (m_parameter.GetApply() && deviation < GridDotValues::UNDEFINED)
            bad = v.GetIntegral() >
                      double(v.GetArea()) * v.GetBackground() * m_parameter.GetBkgThreshold() &&
                  deviation > v.GetIntegralPerAreaMinusBkg() * m_parameter.GetRelativeError();
        v.SetBadHomogenityQuality(bad);
    }
    return 1;
}
