/*
 * Walks the spots of a grid and stores a deviation and a homogeneity mark for the channels that
 * spot and image share. The visitor first asks the gathered results for a value; failing that, it
 * lays the spot's alignment shape over the image as an area and lets the image drive it. That walk
 * has a fixed order: activity line set, sums reset by Begin, runs or pixels added, Finish at the
 * end. Within a walk, sums are held either as whole level sums or as activities, and FoldLevels
 * carries the first into the second.
 */
#include "array/quantify/dot_deviation.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ------------------------------------------------------------ ImageCalcDotDeviation

ImageCalcDotDeviation::~ImageCalcDotDeviation() = default;

// Doubling keeps a centre between two pixels a whole number. With an odd line count the centre is
// the pixel itself (X = 10 gives 20); with an even one it lies half a pixel before it (19, meaning
// 9.5).
void ImageCalcDotDeviation::SectorCentre(const GridDot& dot, int32_t& cx, int32_t& cy)
{
    const bool odd = dot.GetAlignList().GetCount() % 2 == 1;
    const GridEntry::Point& p = dot.GetPosition();
    cx = odd ? 2 * p.X() : 2 * p.X() - 1;
    cy = odd ? 2 * p.Y() : 2 * p.Y() - 1;
}

// m_line is left alone here, because the calculators set it before the walk starts.
void ImageCalcDotDeviation::Begin()
{
    for (int i = 0; i < 4; ++i) {
        m_sum[i] = m_count[i] = 0;
        m_levelCount[i] = m_levelSum[i] = 0;
    }
    m_levelPixels = 0;
    m_lineOff = false;
    m_result = 0;
}

bool ImageCalcDotDeviation::GetFirst(ImageLineSegment& segment)
{
    Begin();
    return ActivityCalcArea::GetFirst(segment);
}

void ImageCalcDotDeviation::Add(int32_t column, int32_t line, double activity)
{
    // Widened before doubling, so large coordinates cannot overflow 32 bits.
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

// Uses sum(a + b * level) = a * n + b * sum(level): with a = 5, b = 2 and levels 3 and 4 that is
// 10 + 14 = 24, the same as 11 + 13. Clearing the level sums lets Finish call this again without
// counting them twice.
void ImageCalcDotDeviation::FoldLevels()
{
    for (int i = 0; i < 4; ++i) {
        if (m_levelCount[i] == 0) continue;
        m_sum[i] += double(m_line.a * m_levelCount[i] + m_line.b * m_levelSum[i]);
        m_count[i] += double(m_levelCount[i]);
        m_levelCount[i] = m_levelSum[i] = 0;
    }
}

void ImageCalcDotDeviation::ProcessPixel(int32_t column, int32_t line, double activity, int32_t)
{
    // One single pixel ends the level sums for the rest of the walk; what they hold is folded
    // first, so activities are added in walk order.
    m_lineOff = true;
    FoldLevels();
    Add(column, line, activity);
}

namespace {

// The shift rounds down for negative values too: -3 gives -2, where -3 / 2 would give -1.
int64_t FloorHalf(int64_t v)
{
    return v >> 1;
}

int64_t CeilHalf(int64_t v)
{
    return -((-v) >> 1);
}

} // namespace

void ImageCalcDotDeviation::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    m_run.resize(size_t(run.count));
    uint16_t* out = m_run.data();
    bool wide = false;
    run.ForEachLevel([&](int32_t level) {
        wide = wide || level > 0xFFFF;
        *out++ = uint16_t(level);
    });
    // A level above 16 bits was cut off in the buffer, so the buffer is dropped and the run is
    // read a second time, straight from its levels.
    if (wide) {
        m_lineOff = true;
        FoldLevels();
        int32_t x = run.column;
        const int32_t y = run.line;
        run.ForEachLevel([&](int32_t level) { Add(x++, y, table[level]); });
        return;
    }
    ProcessLevels(run, m_run.data());
}

void ImageCalcDotDeviation::ProcessLevels(const PixelRun& run, const uint16_t* levels)
{
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    // Column ranges of the sectors on this line: d >= 0 from ceil(A / 2),
    // d <= 0 up to floor(A / 2); s >= 0 from ceil(B / 2), s <= 0 up to
    // floor(B / 2).
    const int64_t dy = 2 * int64_t(run.line) - m_cy;
    const int64_t A = int64_t(m_cx) + dy, B = int64_t(m_cx) - dy;
    const int64_t x0 = run.column, x1 = int64_t(run.column) + run.count - 1;
    const int64_t from[4] = {std::max(CeilHalf(A), CeilHalf(B)), CeilHalf(A), CeilHalf(B), x0};
    const int64_t to[4] = {x1, FloorHalf(B), FloorHalf(A), std::min(FloorHalf(A), FloorHalf(B))};
    bool byLine = m_line.integer && !m_lineOff;
    if (byLine) {
        const int64_t top = run.maxLevel;
        const int64_t highest = m_line.a + m_line.b * top;
        const double most = double(std::max(std::abs(m_line.a), std::abs(highest)));
        // Every pixel counts in at most four sectors.
        const double pixels = 4.0 * (double(m_levelPixels) + double(run.count));
        // Level sums are used while both table ends match the line and the largest possible sum
        // stays within 2^52, where doubles hold whole numbers exactly. The floor of 1.0 makes the
        // bound cover the pixel counts as well.
        if (top > 0xFFFF || table[0] != double(m_line.a) || table[top] != double(highest) ||
            pixels * std::max(most, 1.0) > 4503599627370496.0) {
            m_lineOff = true;
            FoldLevels();
            byLine = false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int64_t a = std::max(from[i], x0), b = std::min(to[i], x1);
        if (a > b) continue;
        const uint16_t* p = levels + (a - x0);
        const int64_t n = b - a + 1;
        if (byLine) {
            int64_t sum = 0;
            for (int64_t k = 0; k < n; ++k)
                sum += p[k];
            m_levelSum[i] += sum;
            m_levelCount[i] += n;
        } else {
            // Continues from the running sum instead of adding a subtotal, since floating-point
            // rounding depends on the order of additions.
            double s = m_sum[i];
            for (int64_t k = 0; k < n; ++k)
                s += table[p[k]];
            m_sum[i] = s;
            m_count[i] += double(n);
        }
    }
    m_levelPixels += run.count;
}

// The result is formed when the base reports the end, so a walk broken off earlier leaves it at 0.
bool ImageCalcDotDeviation::GetNext(ImageLineSegment& segment)
{
    if (ActivityCalcArea::GetNext(segment)) return true;
    Finish();
    return false;
}

// Means of 10, 10, 10 and 14 have the mean 11 and squares 1 + 1 + 1 + 9 = 12, so the result is
// sqrt(12 / 3) = 2. An empty sector still takes part, with mean 0.
void ImageCalcDotDeviation::Finish()
{
    FoldLevels();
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
    if (const auto raw = m_image.GetImageRawData()) area.SetActivityLine(raw->GetActivityLine());
    return m_image.ProcessCalcArea(area);
}

bool MultiImageDotDeviationCalculator::ProcessCalcArea(ImageCalcDotDeviation& area,
                                                       short channel) const
{
    // A negative channel would turn into a huge index in the unsigned casts below.
    if (channel < 0) return false;
    if (const auto* c = m_image.GetChannel(uint32_t(channel)))
        if (const auto raw = c->GetImageRawData()) area.SetActivityLine(raw->GetActivityLine());
    return m_image.ProcessCalcArea(uint32_t(channel), area);
}

short MultiImageDotDeviationCalculator::GetImageChannels() const
{
    // Limited before narrowing: 40000 channels give 32767 rather than a negative number.
    return short(std::min<uint32_t>(m_image.GetChannelCount(), INT16_MAX));
}

// ------------------------------------------------------------ visitor

int32_t CalcDotDeviationVisitor::VisitArray(GridArray& array)
{
    // Must come before the walk, because VisitDot reads the alignment lists set up here.
    array.GetSpottingList().InitAlignInfo(m_parameter.GetDiameter());
    return GridVisitor::VisitArray(array);
}

int32_t CalcDotDeviationVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    XProgress* progress = m_calculator.GetProgress();
    // Progress advances by a whole matrix ahead of its spots, so a cancel takes effect between
    // matrices, not inside one.
    if (progress && !progress->IncrProgress(matrix.GetSize())) return 0;
    return GridVisitor::VisitSpottingMatrix(matrix);
}

int32_t CalcDotDeviationVisitor::VisitDot(GridDot& dot)
{
    const ImageLineList& shape = dot.GetAlignList();
    const GridEntry::Point& p = dot.GetPosition();
    int32_t cx = 0, cy = 0;
    ImageCalcDotDeviation::SectorCentre(dot, cx, cy);
    const short channels = std::min(dot.GetChannels(), m_calculator.GetImageChannels());
    DotDeviations* gathered = m_calculator.GetGathered();
    for (short c = 0; c < channels; ++c) {
        double deviation = 0;
        // A miss does not move the gathered cursor, so a spot absent from the gathered results is
        // computed here and the next matching one can still be taken.
        if (!gathered || !gathered->Take(dot, c, deviation)) {
            // The shape is relative to the spot's position, so a copy is moved and the spot keeps
            // its own list.
            ImageLineList list = shape;
            list.MoveBy(p.X(), p.Y());
            ImageCalcDotDeviation area(list, cx, cy);
            m_calculator.ProcessCalcArea(area, c);
            deviation = area.GetResult();
        }
        GridDotValues& v = dot.GetValues(c);
        v.SetDeviation(deviation);
        // Stays false when Apply is off, which clears an earlier mark. Otherwise the integral must
        // exceed the scaled background and the deviation a share of the net signal: with 50 net
        // per area and a relative error of 0.4, above 20.
        bool bad = false;
        if (m_parameter.GetApply() && deviation < GridDotValues::UNDEFINED)
            bad = v.GetIntegral() >
                      double(v.GetArea()) * v.GetBackground() * m_parameter.GetBkgThreshold() &&
                  deviation > v.GetIntegralPerAreaMinusBkg() * m_parameter.GetRelativeError();
        v.SetBadHomogenityQuality(bad);
    }
    return 1;
}
