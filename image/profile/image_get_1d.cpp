#include "image/profile/image_get_1d.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/progress.h"
#include "gui/x_output.h"
#include "image/profile/circ_profile_calculator.h"
#include "image/profile/profile_pixels.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// The points a line walker visits, collected once per line so that lines of
// the same shape are walked as runs of pixels (the walkers depend only on
// the line's extent, not on where it starts).
class PointCollector : public SV::LinkHdl
{
public:
    std::vector<T_POINT<int32_t>> points;
    void Add(int32_t x, int32_t y) { points.emplace_back(x, y); }
};

std::vector<T_POINT<int32_t>> Walk4(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b)
{
    PointCollector c;
    c.points.reserve(
        size_t(std::llabs(int64_t(b.X()) - a.X()) + std::llabs(int64_t(b.Y()) - a.Y()) + 1));
    if (a.X() == b.X() || a.Y() == b.Y()) {
        // Along a line or a column the walk is every point from a to b.
        const int32_t sx = b.X() > a.X() ? 1 : b.X() < a.X() ? -1 : 0;
        const int32_t sy = b.Y() > a.Y() ? 1 : b.Y() < a.Y() ? -1 : 0;
        for (T_POINT<int32_t> p = a;; p = T_POINT<int32_t>(p.X() + sx, p.Y() + sy)) {
            c.points.push_back(p);
            if (p == b) break;
        }
        return c.points;
    }
    LineDDA_s(a.X(), a.Y(), b.X(), b.Y(), static_cast<LineDDAProc>(&PointCollector::Add), &c);
    return c.points;
}

// Consecutive points of a walk on one line with x moving by one pixel in one
// direction: points first .. first + count - 1 of the walk.
struct Run
{
    int32_t first; // index of the run's first point in the walk
    int32_t count;
    int32_t dx;   // offset of the first point
    int32_t dy;   // offset of the line
    int32_t step; // +1 or -1 along x
};

// The runs of a walk given as offsets from its first point.
std::vector<Run> Runs(const std::vector<T_POINT<int32_t>>& pts)
{
    std::vector<Run> runs;
    if (pts.empty()) return runs;
    const T_POINT<int32_t> o = pts[0];
    size_t i = 0;
    while (i < pts.size()) {
        Run r{int32_t(i), 1, pts[i].X() - o.X(), pts[i].Y() - o.Y(), 1};
        size_t j = i + 1;
        if (j < pts.size() && pts[j].Y() == pts[i].Y() && std::abs(pts[j].X() - pts[i].X()) == 1) {
            r.step = pts[j].X() - pts[i].X();
            while (j < pts.size() && pts[j].Y() == pts[i].Y() &&
                   pts[j].X() - pts[j - 1].X() == r.step)
                ++j;
            r.count = int32_t(j - i);
        }
        runs.push_back(r);
        i = j;
    }
    return runs;
}

// The part [t0, t1) of a run starting at column x0 whose columns lie in [left, right].
inline bool ClipRun(int64_t x0, int32_t count, int32_t step, int32_t left, int32_t right,
                    int32_t& t0, int32_t& t1)
{
    int64_t a, b; // t range as int64
    if (step > 0) {
        a = std::max<int64_t>(0, int64_t(left) - x0);
        b = std::min<int64_t>(count, int64_t(right) - x0 + 1);
    } else {
        a = std::max<int64_t>(0, x0 - right);
        b = std::min<int64_t>(count, x0 - left + 1);
    }
    if (a >= b) return false;
    t0 = int32_t(a);
    t1 = int32_t(b);
    return true;
}

// Adds the activities of a run of pixels of one line: into out[t] (add) or
// their sum (returned).
// Adds the activities of a run of pixels of one line into out[t0 .. t1 - 1]
// (the run's pixel t at column x0 + step t).
template <class Reader>
inline void AddRun(const ProfilePixels::Source& s, const Reader& r, const void* line, int64_t x0,
                   int32_t step, int32_t t0, int32_t t1, double* out)
{
    const double* table = s.table;
    const int32_t top = s.maxLevel;
    const int32_t base = int32_t(x0);
    if (step > 0) {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += table[std::min(r.Level(line, base + t), top)];
    } else {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += table[std::min(r.Level(line, base - t), top)];
    }
}

// The highest level a reader can give.
template <class T> constexpr int32_t MaxOf(const GrayPixelOps::PixelReader<T>&)
{
    return sizeof(T) == 1 || sizeof(T) == 3 ? 255 : 65535;
}
template <class E> constexpr int32_t MaxOf(const GrayPixelOps::ChannelReader<E>&)
{
    return sizeof(E) == 1 ? 255 : 65535;
}

// The same with the levels themselves added (a linear activity table).
template <class Reader, class Sum>
inline void AddRunLevels(const ProfilePixels::Source& s, const Reader& r, const void* line,
                         int64_t x0, int32_t step, int32_t t0, int32_t t1, Sum* __restrict out)
{
    const int32_t top = s.maxLevel;
    const int32_t base = int32_t(x0);
    const Reader rd = r;
    if (step > 0 && top >= MaxOf(r)) {
        // No level can exceed the highest: nothing to bound.
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(rd.Level(line, base + t));
    } else if (step > 0) {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(std::min(rd.Level(line, base + t), top));
    } else {
        for (int32_t t = t0; t < t1; ++t)
            out[t] += Sum(std::min(rd.Level(line, base - t), top));
    }
}

template <class Reader>
inline double SumRun(const ProfilePixels::Source& s, const Reader& r, const void* line, int32_t xa,
                     int32_t xb)
{
    const double* table = s.table;
    const int32_t top = s.maxLevel;
    double sum = 0.0;
    for (int32_t x = xa; x <= xb; ++x)
        sum += table[std::min(r.Level(line, x), top)];
    return sum;
}

template <class Reader>
inline uint64_t SumRunLevels(const ProfilePixels::Source& s, const Reader& r, const void* line,
                             int32_t xa, int32_t xb)
{
    const int32_t top = s.maxLevel;
    const Reader rd = r;
    if (top >= MaxOf(r) && (int64_t(xb) - xa + 1) * int64_t(top) <= int64_t(UINT32_MAX)) {
        uint32_t sum = 0;
        for (int32_t x = xa; x <= xb; ++x)
            sum += uint32_t(rd.Level(line, x));
        return sum;
    }
    uint64_t sum = 0;
    for (int32_t x = xa; x <= xb; ++x)
        sum += uint32_t(std::min(rd.Level(line, x), top));
    return sum;
}

// Asks for the cache lines that hold the bytes from .. to (exclusive) ahead
// of their use: every line from the one the first byte is in, also where
// the bytes start inside a line and so end in one more.
inline void PrefetchBytes(const void* from, const void* to)
{
    constexpr uintptr_t kLine = 64;
    const uintptr_t end = reinterpret_cast<uintptr_t>(to);
    for (uintptr_t q = reinterpret_cast<uintptr_t>(from) & ~(kLine - 1); q < end; q += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(q));
}

// How the activities of a segment are added: through the table, or, where
// the table is the line a + b level, as sums of levels and counts of pixels
// (exact integers, turned into activities once per sample).
struct Adding
{
    bool linear = false;
    double a = 0.0, b = 0.0;
    bool inMemory = false; // any row may be asked for ahead of use
};

// One segment's work array: work[k] gets the activities of the k-th sample
// along the lane over all cross positions. Points outside the clip add
// nothing but still take their sample.
template <class Reader>
void WalkSegment(const ProfilePixels::Source& s, const Reader& r, const Adding& how,
                 const T_RECTANGLE<int32_t>& clip, const T_POINT<int32_t>& p0,
                 const T_POINT<int32_t>& p1, const T_POINT<int32_t>& p2, double* work,
                 XProgress* progress)
{
    const bool horizontal =
        std::llabs(int64_t(p0.Y()) - p2.Y()) < std::llabs(int64_t(p0.X()) - p2.X());
    if (horizontal) {
        // Outer walk across the lane, inner walk along it: the inner lines
        // run along the image lines.
        const std::vector<T_POINT<int32_t>> cross = Walk4(p0, p1);
        const std::vector<T_POINT<int32_t>> alongPts = Walk4(p0, p2);
        const std::vector<Run> runs = Runs(alongPts);
        const int32_t points = int32_t(alongPts.size());
        // Level sums fit 32 bits unless the lane is very wide and deep.
        const bool narrow =
            uint64_t(cross.size()) * uint64_t(std::max(s.maxLevel, 0)) <= uint64_t(UINT32_MAX);
        std::vector<uint32_t> sum32;
        std::vector<uint64_t> sum64;
        std::vector<uint32_t> counts;
        if (how.linear) {
            if (narrow)
                sum32.assign(size_t(points), 0);
            else
                sum64.assign(size_t(points), 0);
            if (how.a != 0.0) counts.assign(size_t(points), 0);
        }
        for (const T_POINT<int32_t>& c : cross) {
            for (const Run& run : runs) {
                const int64_t y = int64_t(c.Y()) + run.dy;
                if (y < clip.Top() || y > clip.Bottom()) continue;
                const int64_t x0 = int64_t(c.X()) + run.dx;
                int32_t t0 = 0, t1 = 0;
                if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) continue;
                const void* line = s.Line(int32_t(y));
                if (!line) continue;
                if (!how.linear) {
                    AddRun(s, r, line, x0, run.step, t0, t1, work + run.first);
                    continue;
                }
                if (narrow)
                    AddRunLevels(s, r, line, x0, run.step, t0, t1, sum32.data() + run.first);
                else
                    AddRunLevels(s, r, line, x0, run.step, t0, t1, sum64.data() + run.first);
                if (!counts.empty())
                    for (int32_t t = t0; t < t1; ++t)
                        ++counts[size_t(run.first + t)];
            }
            if (progress) progress->IncrProgress(points);
        }
        if (how.linear)
            for (int32_t k = 0; k < points; ++k) {
                const double levels = narrow ? double(sum32[size_t(k)]) : double(sum64[size_t(k)]);
                const double n = counts.empty() ? 0.0 : double(counts[size_t(k)]);
                work[k] += how.a * n + how.b * levels;
            }
    } else {
        // Outer walk along the lane, the cross line summed at each sample.
        const std::vector<Run> runs = Runs(Walk4(p0, p1));
        int32_t points = 0;
        for (const Run& run : runs)
            points += run.count;
        if (runs.size() == 1 && p0.X() == p2.X()) {
            // Along a column with a cross line of one run (a straight
            // vertical lane): every sample reads the same columns of the
            // next row, so the clip across is found once and no point list
            // is walked.
            const Run& run = runs[0];
            const int64_t n = std::llabs(int64_t(p2.Y()) - p0.Y()) + 1;
            const int64_t sy = p2.Y() > p0.Y() ? 1 : p2.Y() < p0.Y() ? -1 : 0;
            const int64_t x0 = int64_t(p0.X()) + run.dx;
            int32_t t0 = 0, t1 = 0;
            const bool across = ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1);
            const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
            const int64_t xb = run.step > 0 ? x0 + t1 - 1 : x0 - t0;
            const int64_t y0 = int64_t(p0.Y()) + run.dy;
            auto row = [&](int64_t k) { return y0 + k * sy; };
            auto inRows = [&](int64_t y) { return y >= clip.Top() && y <= clip.Bottom(); };
            constexpr int64_t kAhead = 32;
            auto touch = [&](int64_t k) {
                if (!across || k >= n || !inRows(row(k))) return;
                const int32_t y = int32_t(row(k));
                const char* line = static_cast<const char*>(how.inMemory ? s.Line(y) : s.Peek(y));
                if (!line) return;
                PrefetchBytes(r.At(line, int32_t(xa)), r.At(line, int32_t(xb + 1)));
            };
            for (int64_t k = 0; k < std::min(kAhead, n); ++k)
                touch(k);
            for (int64_t k = 0; k < n; ++k) {
                touch(k + kAhead);
                double sum = 0.0;
                uint64_t levels = 0, inside = 0;
                const int64_t y = row(k);
                const void* line = across && inRows(y) ? s.Line(int32_t(y)) : nullptr;
                if (line) {
                    if (how.linear) {
                        levels = SumRunLevels(s, r, line, int32_t(xa), int32_t(xb));
                        inside = uint64_t(xb - xa + 1);
                    } else {
                        sum = SumRun(s, r, line, int32_t(xa), int32_t(xb));
                    }
                }
                work[k] += how.linear ? how.a * double(inside) + how.b * double(levels) : sum;
                if (progress) progress->IncrProgress(points);
            }
            return;
        }
        const std::vector<T_POINT<int32_t>> along = Walk4(p0, p2);
        // The rows of a sample lie far apart: the rows a few samples ahead
        // are asked for early, in memory or where the line cache holds them
        // (the cache is not made to read a line out of turn).
        constexpr size_t kAhead = 32;
        auto touch = [&](size_t k) {
            if (k >= along.size() || runs.size() != 1) return;
            const Run& run = runs[0];
            const int64_t y = int64_t(along[k].Y()) + run.dy;
            if (y < clip.Top() || y > clip.Bottom()) return;
            const int64_t x0 = int64_t(along[k].X()) + run.dx;
            int32_t t0 = 0, t1 = 0;
            if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) return;
            const char* line =
                static_cast<const char*>(how.inMemory ? s.Line(int32_t(y)) : s.Peek(int32_t(y)));
            if (!line) return;
            const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
            PrefetchBytes(r.At(line, int32_t(xa)), r.At(line, int32_t(xa + (t1 - t0))));
        };
        for (size_t k = 0; k < std::min(kAhead, along.size()); ++k)
            touch(k);
        for (size_t k = 0; k < along.size(); ++k) {
            touch(k + kAhead);
            const T_POINT<int32_t>& c = along[k];
            double sum = 0.0;
            uint64_t levels = 0, inside = 0;
            for (const Run& run : runs) {
                const int64_t y = int64_t(c.Y()) + run.dy;
                if (y < clip.Top() || y > clip.Bottom()) continue;
                const int64_t x0 = int64_t(c.X()) + run.dx;
                int32_t t0 = 0, t1 = 0;
                if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) continue;
                const void* line = s.Line(int32_t(y));
                if (!line) continue;
                const int64_t xa = run.step > 0 ? x0 + t0 : x0 - (t1 - 1);
                const int64_t xb = run.step > 0 ? x0 + t1 - 1 : x0 - t0;
                if (how.linear) {
                    levels += SumRunLevels(s, r, line, int32_t(xa), int32_t(xb));
                    inside += uint64_t(xb - xa + 1);
                } else {
                    sum += SumRun(s, r, line, int32_t(xa), int32_t(xb));
                }
            }
            work[k] += how.linear ? how.a * double(inside) + how.b * double(levels) : sum;
            if (progress) progress->IncrProgress(points);
        }
    }
}

int32_t Manhattan(const T_POINT<int32_t>& a, const T_POINT<int32_t>& b)
{
    const int64_t d = std::llabs(int64_t(a.X()) - b.X()) + std::llabs(int64_t(a.Y()) - b.Y());
    return d > INT32_MAX - 1 ? INT32_MAX - 1 : int32_t(d);
}

// Writes n values computed into the array at position pos by fill(target),
// keeping only what falls inside [0, count).
template <class Fill>
void WriteClipped(double* values, int32_t count, int64_t pos, int32_t n, Fill&& fill)
{
    if (n <= 0) return;
    if (pos >= 0 && pos + n <= count) {
        fill(values + pos);
        return;
    }
    if (pos >= count || pos + n <= 0) return;
    std::vector<double> tmp(size_t(n), 0.0);
    fill(tmp.data());
    for (int32_t j = 0; j < n; ++j) {
        const int64_t at = pos + j;
        if (at >= 0 && at < count) values[at] = tmp[size_t(j)];
    }
}

} // namespace

// ---------------------------------------------------------------- ImageGet1DInt

ImageGet1DInt::~ImageGet1DInt() = default;

ImageGet1DInt* ImageGet1DInt::CreateGetter(LaneRegion& lane, const GrayScaleImageRawData& data,
                                           const XOutput& output)
{
    if (auto* line = dynamic_cast<LineLaneRegion*>(&lane))
        return new (std::nothrow) ImageGet1D(output, data, *line);
    if (auto* angle = dynamic_cast<AngleLaneRegion*>(&lane))
        return new (std::nothrow) CircProfileCalculator(*angle, data, output, false);
    if (auto* radial = dynamic_cast<RadialLaneRegion*>(&lane))
        return new (std::nothrow) CircProfileByRadiusCalculator(*radial, data, output, false);
    return nullptr;
}

// ---------------------------------------------------------------- ImageGet1D

ImageGet1D::ImageGet1D(const XOutput& output, const GrayScaleImageRawData& data,
                       const LineLaneRegion& lane)
    : m_data(data), m_output(output), m_lane(lane),
      m_clip(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
{
}

ImageGet1D::~ImageGet1D() = default;

int32_t ImageGet1D::GetNData()
{
    return m_lane.RelLength();
}

T_RECTANGLE<int32_t> ImageGet1D::ImageRect() const
{
    const int32_t w = m_data.IsValid() ? m_data.GetDataWidth() : 0;
    const int32_t h = m_data.IsValid() ? m_data.GetDataHeight() : 0;
    if (w <= 0 || h <= 0)
        return T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    return T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1);
}

namespace {

// The corners of one segment of a line lane and its extents in pixel steps.
struct Corners
{
    T_POINT<int32_t> p0, p1, p2, p3;
    int32_t along = 0, across = 0;
};

// A lane's segments with the longest and the pixels of all.
struct LanePlan
{
    std::vector<Corners> segs;
    int32_t maxAlong = 0;
    int64_t total = 0;
};

LanePlan PlanLane(LineLaneRegion& lane)
{
    LanePlan plan;
    for (int i = 0; i + 1 < int(lane.size()); ++i) {
        Corners c;
        lane.GetVertices(i, c.p0, c.p1, c.p2, c.p3);
        c.along = Manhattan(c.p0, c.p2);
        c.across = Manhattan(c.p0, c.p1);
        plan.maxAlong = std::max(plan.maxAlong, c.along);
        plan.total += (int64_t(c.along) + 1) * (int64_t(c.across) + 1);
        plan.segs.push_back(c);
    }
    return plan;
}

// Whether a segment is walked along the lane with the cross line summed at
// each sample (rather than across it along image lines).
bool CrossesLines(const Corners& c)
{
    return !(std::llabs(int64_t(c.p0.Y()) - c.p2.Y()) < std::llabs(int64_t(c.p0.X()) - c.p2.X()));
}

// Segment i's samples from its work array resampled to the lane's positions.
void PutSegment(const LineLaneRegion& lane, size_t i, const Corners& c, double* work, double width,
                double* values, int32_t count)
{
    const int64_t from = lane.Pos(i);
    const int64_t n = int64_t(lane.Pos(i + 1)) - from + 1;
    const double factor = width / (double(c.across) + 1.0);
    if (n >= 1 && n <= int64_t(c.along) + 1)
        WriteClipped(values, count, from, int32_t(n), [&](double* target) {
            CompressInterpol(target, work, int32_t(n), c.along + 1, factor);
        });
}

Adding HowToAdd(const GrayScaleImageRawData& data, const ProfilePixels::Source& src)
{
    Adding how;
    const ActivityLine& line = data.GetActivityLine();
    how.linear = src.table && line.linear;
    how.a = line.offset;
    how.b = line.slope;
    how.inMemory = data.IsInMemory();
    return how;
}

// A segment of a batch summed in the pass over the lines: its samples along
// the lane, each the runs of the cross line moved to that point.
struct PassSegment
{
    size_t job = 0, seg = 0;
    std::vector<T_POINT<int32_t>> along; // empty: the column x, y0 + k sy
    int32_t x = 0, y0 = 0, sy = 0;
    int32_t samples = 0;
    std::vector<Run> runs;
    double* out = nullptr;    // the samples (the lane's own values or work)
    std::vector<double> work; // where out is not the lane's values
    // Cross lines of several runs: each run's part of each sample, added
    // in the order of the runs once the pass is done.
    std::vector<double> sums;
    std::vector<uint64_t> levels;
    std::vector<uint32_t> pixels;

    T_POINT<int32_t> At(int32_t k) const
    {
        return along.empty() ? T_POINT<int32_t>(x, y0 + k * sy) : along[size_t(k)];
    }
};

// One run of a segment met line by line: its samples k, k + step, .. before
// end, in the order of the lines they read.
struct Stream
{
    size_t seg;
    int32_t run;
    int32_t k, end, step;
    // A straight column of one run: the pixels xa .. xb of every line
    // (none where xa > xb), the samples above the image skipped; the line
    // of sample k, the step of the line from one sample to the next, and
    // the samples written.
    bool column = false;
    int32_t xa = 0, xb = -1;
    int64_t y = 0, dy = 0;
    double* out = nullptr;
};

} // namespace

int32_t ImageGet1D::GetImageData(LaneRegion& region, double* values, int32_t count,
                                 XProgress* progress)
{
    auto* lane = dynamic_cast<LineLaneRegion*>(&region);
    if (!lane || lane->size() == 0) return lane ? 1 : 0;
    m_clip = ImageRect();
    const LanePlan plan = PlanLane(*lane);
    std::vector<double> work;
    try {
        work.assign(size_t(plan.maxAlong) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_progress = progress;
    m_progressCount = 0;
    if (progress) {
        progress->SetMaximum(int32_t(std::min<int64_t>(plan.total, INT32_MAX)));
        progress->SetValue(0);
    }
    const ProfilePixels::Source src(m_data);
    const Adding how = HowToAdd(m_data, src);
    const double width = 2.0 * lane->GetWidth() + 1.0;
    m_position = lane->Pos(0);
    for (size_t i = 0; i < plan.segs.size(); ++i) {
        const Corners& c = plan.segs[i];
        std::fill(work.begin(), work.begin() + c.along + 1, 0.0);
        if (src.table && !m_clip.IsEmpty())
            ProfilePixels::WithReader(m_data, [&](const auto& reader) {
                WalkSegment(src, reader, how, m_clip, c.p0, c.p1, c.p2, work.data(), progress);
            });
        PutSegment(*lane, i, c, work.data(), width, values, count);
        m_position = lane->Pos(i + 1);
    }
    m_progress = nullptr;
    return GeometryRounding::TruncateTowardZero(m_position + 1.5);
}

bool ImageGet1D::GetImageDataOfLanes(const GrayScaleImageRawData& data, std::vector<LaneJob>& jobs,
                                     XProgress* progress)
{
    const int32_t w = data.IsValid() ? data.GetDataWidth() : 0;
    const int32_t h = data.IsValid() ? data.GetDataHeight() : 0;
    const T_RECTANGLE<int32_t> clip =
        w > 0 && h > 0
            ? T_RECTANGLE<int32_t>(0, 0, w - 1, h - 1)
            : T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    const ProfilePixels::Source src(data);
    const Adding how = HowToAdd(data, src);
    const bool sampling = src.table && !clip.IsEmpty();

    std::vector<LanePlan> plans(jobs.size());
    std::vector<PassSegment> pass;
    std::vector<Stream> streams;
    int64_t walked = 0;
    try {
        // Every segment that sums a cross line at each sample goes in the
        // pass; the others are walked lane by lane afterwards.
        for (size_t j = 0; j < jobs.size(); ++j) {
            auto* lane = dynamic_cast<LineLaneRegion*>(jobs[j].lane);
            if (!lane || lane->size() == 0) continue;
            plans[j] = PlanLane(*lane);
            for (size_t i = 0; i < plans[j].segs.size(); ++i) {
                const Corners& c = plans[j].segs[i];
                if (!sampling || !CrossesLines(c)) {
                    ++walked;
                    continue;
                }
                PassSegment seg;
                seg.job = j;
                seg.seg = i;
                if (c.p0.X() == c.p2.X()) {
                    seg.x = c.p0.X();
                    seg.y0 = c.p0.Y();
                    seg.sy = c.p2.Y() > c.p0.Y() ? 1 : c.p2.Y() < c.p0.Y() ? -1 : 0;
                    seg.samples = c.along + 1;
                } else {
                    seg.along = Walk4(c.p0, c.p2);
                    seg.samples = int32_t(seg.along.size());
                }
                seg.runs = Runs(Walk4(c.p0, c.p1));
                pass.push_back(std::move(seg));
            }
        }
        for (size_t p = 0; p < pass.size(); ++p) {
            PassSegment& seg = pass[p];
            LaneJob& job = jobs[seg.job];
            const LineLaneRegion& lane = static_cast<const LineLaneRegion&>(*job.lane);
            const int64_t n = int64_t(lane.Pos(1)) - lane.Pos(0) + 1;
            if (lane.size() == 2 && lane.Pos(0) == 0 && n == seg.samples && n <= job.count) {
                // A lane of one segment as long as its samples: summed into
                // its own values (zeros, as the caller gives them) and
                // resampled there.
                seg.out = job.values;
            } else {
                seg.work.assign(size_t(seg.samples), 0.0);
                seg.out = seg.work.data();
            }
            if (seg.runs.size() > 1) {
                const size_t slots = size_t(seg.samples) * seg.runs.size();
                seg.pixels.assign(slots, 0);
                if (how.linear)
                    seg.levels.assign(slots, 0);
                else
                    seg.sums.assign(slots, 0.0);
            }
            const bool up = seg.samples > 1 && seg.At(seg.samples - 1).Y() < seg.At(0).Y();
            for (size_t r = 0; r < seg.runs.size(); ++r) {
                Stream st = up ? Stream{p, int32_t(r), seg.samples - 1, -1, -1}
                               : Stream{p, int32_t(r), 0, seg.samples, 1};
                if (seg.along.empty() && seg.runs.size() == 1) {
                    const Run& run = seg.runs[r];
                    st.column = true;
                    const int64_t x0 = int64_t(seg.x) + run.dx;
                    int32_t t0 = 0, t1 = 0;
                    if (ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1)) {
                        st.xa = int32_t(run.step > 0 ? x0 + t0 : x0 - (t1 - 1));
                        st.xb = int32_t(run.step > 0 ? x0 + t1 - 1 : x0 - t0);
                    }
                    // The samples on lines above the image read nothing.
                    while (st.k != st.end &&
                           int64_t(seg.y0) + int64_t(st.k) * seg.sy + run.dy < clip.Top())
                        st.k += st.step;
                    st.y = int64_t(seg.y0) + int64_t(st.k) * seg.sy + run.dy;
                    st.dy = int64_t(seg.sy) * st.step; // +1, or 0 for one sample
                    st.out = seg.out;
                }
                streams.push_back(st);
            }
        }
    } catch (const std::bad_alloc&) {
        for (LaneJob& job : jobs)
            job.result = 0;
        return false;
    }

    if (progress) {
        progress->SetMaximum(int32_t(std::min<int64_t>(int64_t(h) + walked, INT32_MAX)));
        progress->SetValue(0);
    }
    if (!streams.empty())
        ProfilePixels::WithReader(data, [&](const auto& reader) {
            // Line by line, every run of every lane that reads the line.
            for (int32_t y = clip.Top(); y <= clip.Bottom(); ++y) {
                const void* line = nullptr;
                bool asked = false;
                const auto lineAt = [&] {
                    if (!asked) {
                        line = src.Line(y);
                        asked = true;
                    }
                    return line;
                };
                for (Stream& st : streams) {
                    if (st.column) {
                        // Down a column: at most one sample per line, the
                        // same pixels of each, the lines one after another.
                        if (st.k == st.end || st.y != y) continue;
                        const int32_t k = st.k;
                        st.k += st.step;
                        st.y += st.dy;
                        if (!lineAt() || st.xa > st.xb) continue;
                        // The sample's one sum, added to its zero: the
                        // sample is written, not read first.
                        if (how.linear)
                            st.out[k] =
                                0.0 +
                                (how.a * double(uint64_t(uint32_t(st.xb - st.xa + 1))) +
                                 how.b * double(SumRunLevels(src, reader, line, st.xa, st.xb)));
                        else
                            st.out[k] = 0.0 + SumRun(src, reader, line, st.xa, st.xb);
                        continue;
                    }
                    PassSegment& seg = pass[st.seg];
                    const Run& run = seg.runs[size_t(st.run)];
                    for (; st.k != st.end; st.k += st.step) {
                        const T_POINT<int32_t> c = seg.At(st.k);
                        const int64_t ly = int64_t(c.Y()) + run.dy;
                        if (ly > y) break;
                        if (ly < y) continue; // above the image
                        if (!lineAt()) continue;
                        const int64_t x0 = int64_t(c.X()) + run.dx;
                        int32_t t0 = 0, t1 = 0;
                        if (!ClipRun(x0, run.count, run.step, clip.Left(), clip.Right(), t0, t1))
                            continue;
                        const int32_t xa = int32_t(run.step > 0 ? x0 + t0 : x0 - (t1 - 1));
                        const int32_t xb = int32_t(run.step > 0 ? x0 + t1 - 1 : x0 - t0);
                        const uint32_t inside = uint32_t(xb - xa + 1);
                        if (seg.runs.size() == 1) {
                            if (how.linear)
                                seg.out[st.k] +=
                                    how.a * double(uint64_t(inside)) +
                                    how.b * double(SumRunLevels(src, reader, line, xa, xb));
                            else
                                seg.out[st.k] += SumRun(src, reader, line, xa, xb);
                            continue;
                        }
                        const size_t slot = size_t(st.k) * seg.runs.size() + size_t(st.run);
                        if (how.linear)
                            seg.levels[slot] = SumRunLevels(src, reader, line, xa, xb);
                        else
                            seg.sums[slot] = SumRun(src, reader, line, xa, xb);
                        seg.pixels[slot] = inside;
                    }
                }
                if (progress) progress->IncrProgress(1);
            }
        });

    // Cross lines of several runs: the parts added in the order of the runs.
    for (PassSegment& seg : pass) {
        const size_t runs = seg.runs.size();
        if (runs < 2) continue;
        for (int32_t k = 0; k < seg.samples; ++k) {
            double sum = 0.0;
            uint64_t lv = 0, inside = 0;
            for (size_t r = 0; r < runs; ++r) {
                const size_t slot = size_t(k) * runs + r;
                if (!seg.pixels[slot]) continue;
                if (how.linear) {
                    lv += seg.levels[slot];
                    inside += seg.pixels[slot];
                } else {
                    sum += seg.sums[slot];
                }
            }
            seg.out[k] += how.linear ? how.a * double(inside) + how.b * double(lv) : sum;
        }
    }

    // Each lane's segments, walked or from the pass, resampled to the
    // lane's positions.
    std::vector<double> work;
    size_t next = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        LaneJob& job = jobs[j];
        auto* lane = dynamic_cast<LineLaneRegion*>(job.lane);
        job.result = lane ? 1 : 0;
        if (!lane || lane->size() == 0) continue;
        const double width = 2.0 * lane->GetWidth() + 1.0;
        for (size_t i = 0; i < plans[j].segs.size(); ++i) {
            const Corners& c = plans[j].segs[i];
            double* samples = nullptr;
            if (next < pass.size() && pass[next].job == j && pass[next].seg == i) {
                samples = pass[next++].out;
            } else {
                try {
                    work.assign(size_t(c.along) + 1, 0.0);
                } catch (const std::bad_alloc&) {
                    job.result = 0;
                    break;
                }
                if (sampling)
                    ProfilePixels::WithReader(data, [&](const auto& reader) {
                        WalkSegment(src, reader, how, clip, c.p0, c.p1, c.p2, work.data(), nullptr);
                    });
                if (progress) progress->IncrProgress(1);
                samples = work.data();
            }
            PutSegment(*lane, i, c, samples, width, job.values, job.count);
        }
        if (job.result != 0)
            job.result =
                GeometryRounding::TruncateTowardZero(double(lane->Pos(lane->size() - 1)) + 1.5);
    }
    return true;
}

void ImageGet1D::AddDisplayPoint(int32_t x, int32_t y)
{
    const int64_t at = int64_t(m_alongPos) - m_startPos;
    if (Inside(x, y) && at >= 0 && at < m_workCount)
        m_work[at] += GetDisplayValue(T_POINT<short>(short(x), short(y)));
    ++m_alongPos;
}

void ImageGet1D::AddCrossPoint(int32_t x, int32_t y)
{
    const int32_t dx = m_p2.X() - m_p0.X(), dy = m_p2.Y() - m_p0.Y();
    m_alongPos = m_startPos;
    LineDDA(x, y, x + dx, y + dy, static_cast<LineDDAProc>(&ImageGet1D::AddDisplayPoint), this);
    const int64_t at = int64_t(m_alongPos) - m_startPos;
    if (Inside(x + dx, y + dy) && at >= 0 && at < m_workCount)
        m_work[at] += GetDisplayValue(T_POINT<short>(short(x + dx), short(y + dy)));
}

int32_t ImageGet1D::GetDisplayData(LaneRegion& region, double* values, int32_t count)
{
    auto* lane = dynamic_cast<LineLaneRegion*>(&region);
    if (!lane) return 0;
    const T_RECTANGLE<short>& d = m_output.GetDeviceDataRect();
    m_clip = d.IsEmpty() ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY,
                                                T_RECTANGLE<int32_t>::EMPTY)
                         : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    const double width = 2.0 * lane->GetWidth() + 1.0;
    m_position = 0.0;
    std::vector<double> seg;
    for (int i = 0; i + 1 < int(lane->size()); ++i) {
        lane->GetVertices(i, m_p0, m_p1, m_p2, m_p3);
        const int64_t s = GeometryRounding::RoundHalfAway(m_position);
        const int32_t nAlong = int32_t(std::max(std::llabs(int64_t(m_p0.X()) - m_p2.X()),
                                                std::llabs(int64_t(m_p0.Y()) - m_p2.Y())));
        const int32_t nAcross = int32_t(std::max(std::llabs(int64_t(m_p0.X()) - m_p1.X()),
                                                 std::llabs(int64_t(m_p0.Y()) - m_p1.Y())));
        const double len = std::hypot(double(m_p0.X()) - m_p2.X(), double(m_p0.Y()) - m_p2.Y());
        const int32_t lr = GeometryRounding::RoundHalfAway(len);
        // The segment's values worked on a copy of the array's part from s,
        // so that no position outside the array is touched.
        const int32_t n = std::max(nAlong, lr) + 1;
        seg.assign(size_t(n), 0.0);
        for (int32_t j = 1; j < n; ++j)
            if (s + j >= 0 && s + j < count) seg[size_t(j)] = values[s + j];
        m_work = seg.data();
        m_workCount = n;
        m_startPos = 0;
        LineDDA(m_p0.X(), m_p0.Y(), m_p1.X(), m_p1.Y(),
                static_cast<LineDDAProc>(&ImageGet1D::AddCrossPoint), this);
        AddCrossPoint(m_p1.X(), m_p1.Y());
        ExpandInterpol(seg.data(), lr + 1, nAlong + 1, width / (double(nAcross) + 1.0));
        for (int32_t j = 0; j < n; ++j)
            if (s + j >= 0 && s + j < count) values[s + j] = seg[size_t(j)];
        m_work = nullptr;
        m_workCount = 0;
        m_position += len;
    }
    return GeometryRounding::TruncateTowardZero(m_position + 1.5);
}

template <class Get>
int32_t ImageGet1D::BandSum(const T_RECTANGLE<int32_t>& clip, int32_t cx, int32_t cy, int32_t hx,
                            int32_t hy, double* out, bool horizontal, Get&& get) const
{
    if (hx < 0 || hy < 0 || !out) return 0;
    const int64_t n = horizontal ? 2 * int64_t(hy) + 1 : 2 * int64_t(hx) + 1;
    std::fill(out, out + n, 0.0);
    if (clip.IsEmpty()) return 0;
    const int64_t x0 = std::max<int64_t>(int64_t(cx) - hx, clip.Left());
    const int64_t x1 = std::min<int64_t>(int64_t(cx) + hx, clip.Right());
    const int64_t y0 = std::max<int64_t>(int64_t(cy) - hy, clip.Top());
    const int64_t y1 = std::min<int64_t>(int64_t(cy) + hy, clip.Bottom());
    if (x0 > x1 || y0 > y1) return 0;
    const int64_t ox = int64_t(cx) - hx, oy = int64_t(cy) - hy;
    for (int64_t y = y0; y <= y1; ++y)
        get(int32_t(y), int32_t(x0), int32_t(x1), horizontal ? out + (y - oy) : out + (x0 - ox));
    return int32_t(horizontal ? y1 - y0 + 1 : x1 - x0 + 1);
}

int32_t ImageGet1D::GetImageHorzSum(const T_POINT<int32_t>& c, int32_t hx, int32_t hy, double* out)
{
    m_clip = ImageRect();
    const ProfilePixels::Source src(m_data);
    return BandSum(m_clip, c.X(), c.Y(), hx, hy, out, true,
                   [&](int32_t y, int32_t xa, int32_t xb, double* row) {
                       const void* line = src.table ? src.Line(y) : nullptr;
                       if (!line) return;
                       ProfilePixels::WithReader(
                           m_data, [&](const auto& r) { *row += SumRun(src, r, line, xa, xb); });
                   });
}

int32_t ImageGet1D::GetImageVertSum(const T_POINT<int32_t>& c, int32_t hx, int32_t hy, double* out)
{
    m_clip = ImageRect();
    const ProfilePixels::Source src(m_data);
    return BandSum(m_clip, c.X(), c.Y(), hx, hy, out, false,
                   [&](int32_t y, int32_t xa, int32_t xb, double* cols) {
                       const void* line = src.table ? src.Line(y) : nullptr;
                       if (!line) return;
                       ProfilePixels::WithReader(m_data, [&](const auto& r) {
                           AddRun(src, r, line, xa, 1, 0, xb - xa + 1, cols);
                       });
                   });
}

int32_t ImageGet1D::GetDisplayHorzSum(const T_POINT<short>& c, int32_t hx, int32_t hy, double* out)
{
    const T_RECTANGLE<short>& d = m_output.GetDeviceDataRect();
    const T_RECTANGLE<int32_t> clip =
        d.IsEmpty()
            ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
            : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    return BandSum(clip, c.X(), c.Y(), hx, hy, out, true,
                   [&](int32_t y, int32_t xa, int32_t xb, double* row) {
                       for (int32_t x = xa; x <= xb; ++x)
                           *row += GetDisplayValue(T_POINT<short>(short(x), short(y)));
                   });
}

int32_t ImageGet1D::GetDisplayVertSum(const T_POINT<short>& c, int32_t hx, int32_t hy, double* out)
{
    const T_RECTANGLE<short>& d = m_output.GetDeviceWorkRect();
    const T_RECTANGLE<int32_t> clip =
        d.IsEmpty()
            ? T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY)
            : T_RECTANGLE<int32_t>(d.Left(), d.Top(), d.Right(), d.Bottom());
    return BandSum(clip, c.X(), c.Y(), hx, hy, out, false,
                   [&](int32_t y, int32_t xa, int32_t xb, double* cols) {
                       for (int32_t x = xa; x <= xb; ++x)
                           cols[x - xa] += GetDisplayValue(T_POINT<short>(short(x), short(y)));
                   });
}

double ImageGet1D::GetRawValue(const T_POINT<int32_t>& point) const
{
    return m_data.IsValid() ? m_data.GetPixelActivity(point) : 0.0;
}

double ImageGet1D::GetDisplayValue(const T_POINT<short>& point) const
{
    return GetRawValue(m_output.toRaw(point));
}
