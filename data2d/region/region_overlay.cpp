/*
 * Measures the image pixels inside a region's outline, and counts, outlines, paints and stores
 * them. BuildLineList turns the edge points into a line list; Integrate and BuildHistogram attach
 * that list to an area processor and hand it to the raw data, which feeds it runs or pixels.
 * RegionCalcArea gathers either activities or whole levels, so its activity line must be set
 * before processing and FinishCalculate called before any result is read. Integrate then traces
 * the level contour if the region has limits, and Paint draws that contour with the outline
 * dotted.
 */
#include "data2d/region/region_overlay.h"

#include "data2d/region/region_geometry.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/progress.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/display/histogram.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;

namespace {

using RegionGeometry::Dist;

// Flags a clone keeps: background, local background, standard, limits.
// A level contour is traced with a progress report above this many pixels.
constexpr int32_t kContourProgressArea = 10000;

constexpr uint32_t kCloneFlags = REGFLAG_BKG | REGFLAG_LOCAL_BKG | REGFLAG_STD | REGFLAG_LIMITS;

// The perimeter of one, two or no points; false for more.
bool FewPoints(const std::vector<LPoint>& p, double* result)
{
    // Writes result only when it returns true, so the caller goes on with its own sum after false.
    // One point counts as the four sides of a pixel; two points 3 apart give 2 * (3 + 1) = 8.
    if (p.empty()) {
        *result = 0;
        return true;
    }
    if (p.size() == 1) {
        *result = 4;
        return true;
    }
    if (p.size() == 2) {
        *result = 2 * (Dist(p[0], p[1]) + 1);
        return true;
    }
    return false;
}

} // namespace

// ------------------------------------------------------------ RegionCalcArea

void RegionCalcArea::ProcessPixel(int32_t column, int32_t line, double activity, int32_t level)
{
    // Pixels handled singly go straight into the activity sums and leave m_levelCount alone, so
    // they can be mixed with runs summed as levels: FoldLevels adds the offset only for pixels
    // that came in as levels.
    if (level >= m_low && level <= m_high) {
        ++m_count;
        m_sum += activity;
        m_sumSquares += activity * activity;
        m_sumX += column;
        m_sumY += line;
    }
    if (activity < m_min) m_min = activity;
    if (activity > m_max) m_max = activity;
}

// Chooses between two ways of summing. Integer activity lines go to AddLevelRun; other tables are
// read level by level, with a shorter loop when the window covers every level of the run.
void RegionCalcArea::ProcessRun(const PixelRun& run)
{
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    if (m_line.integer) {
        AddLevelRun(run);
        return;
    }
    // Two interleaved partial sums each; min and max over every pixel.
    double s[2] = {0, 0}, q[2] = {0, 0};
    // The members are worked on as local copies and written back after the loop, so both branches
    // have to leave their results in these variables.
    double mn = m_min, mx = m_max;
    int64_t count = 0, sumX = 0;
    int k = 0;
    if (m_low <= 0 && m_high >= run.maxLevel) {
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            s[k] += a;
            q[k] += a * a;
            k ^= 1;
            mn = a < mn ? a : mn;
            mx = a > mx ? a : mx;
        });
        count = run.count;
        // The columns of a whole run form an arithmetic series: from column 10, 4 pixels give 4 *
        // 10 + 4 * 3 / 2 = 46, which is 10 + 11 + 12 + 13. The product is widened to 64 bits
        // before multiplying.
        sumX = int64_t(run.count) * run.column + int64_t(run.count) * (run.count - 1) / 2;
    } else {
        int32_t x = run.column;
        const int32_t low = m_low, high = m_high;
        run.ForEachLevel([&](int32_t level) {
            const double a = table[level];
            // Minimum and maximum are taken before the window test, as they cover pixels outside
            // the window too.
            mn = a < mn ? a : mn;
            mx = a > mx ? a : mx;
            if (level >= low && level <= high) {
                s[k] += a;
                q[k] += a * a;
                k ^= 1;
                ++count;
                sumX += x;
            }
            // The column advances for every pixel, also for those outside the window; otherwise
            // later pixels would enter the centroid at the wrong place.
            ++x;
        });
    }
    m_sum += s[0] + s[1];
    m_sumSquares += q[0] + q[1];
    m_count += count;
    m_sumX += sumX;
    m_sumY += count * run.line;
    m_min = mn;
    m_max = mx;
}

// Adds a run to the integer totals without touching the activity sums; FoldLevels converts them
// later. Count and centroid sums do not depend on the activity, so they go directly into the final
// members.
void RegionCalcArea::AddLevelRun(const PixelRun& run)
{
    const int64_t n = run.count;
    if (m_low <= 0 && m_high >= run.maxLevel) {
        // Every level inside: one pass of the run's kernel; the centroid
        // sums of a whole run are known.
        const LevelKernels::Moments m = run.LevelMoments();
        m_levelCount += n;
        m_levelSum += m.sum;
        m_levelSquares += m.squares;
        m_minLevel = std::min(m_minLevel, m.min);
        m_maxLevel = std::max(m_maxLevel, m.max);
        m_count += n;
        m_sumX += n * run.column + n * (n - 1) / 2;
        m_sumY += n * run.line;
        return;
    }
    // The window as masks, without a branch per pixel.
    const int32_t low = m_low, high = m_high;
    int64_t count = 0, sumX = 0, x = run.column;
    uint64_t sum = 0, squares = 0;
    uint32_t lo = m_minLevel, hi = m_maxLevel;
    run.ForEachLevel([&](int32_t level) {
        const uint32_t v = uint32_t(level);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const uint64_t in = uint64_t(level >= low && level <= high);
        // Inside the window 0 - 1 wraps to all ones and keeps the value; outside, 0 keeps nothing.
        // As a signed number all ones is -1, so the mask on x below preserves the column whatever
        // its sign.
        const uint64_t mask = 0 - in;
        count += int64_t(in);
        sum += v & mask;
        // The level is widened before squaring, since the square of a level above 65535 does not
        // fit in 32 bits.
        squares += (uint64_t(v) * v) & mask;
        sumX += x & int64_t(mask);
        ++x;
    });
    m_levelCount += count;
    m_levelSum += sum;
    m_levelSquares += squares;
    m_minLevel = lo;
    m_maxLevel = hi;
    m_count += count;
    m_sumX += sumX;
    m_sumY += count * run.line;
}

// Converts level totals with the expanded sums of a + b v and its square. With a = 1, b = 2 and
// levels 3 and 4, the sum is 1 * 2 + 2 * 7 = 16 and the squares are 2 + 28 + 100 = 130, the same
// as 7 + 9 and 49 + 81.
void RegionCalcArea::FoldLevels()
{
    // The starting values UINT32_MAX and 0 are the mark for "nothing visited". A run wholly
    // outside the window still passes this test, because its extremes must reach m_min and m_max.
    if (m_minLevel > m_maxLevel) return; // no run summed as levels
    using Wide = __int128;
    const Wide a = m_line.a, b = m_line.b, n = m_levelCount;
    const Wide s1 = Wide(m_levelSum), s2 = Wide(m_levelSquares);
    m_sum += double(a * n + b * s1);
    m_sumSquares += double(a * a * n + 2 * a * b * s1 + b * b * s2);
    // With a negative b the smallest level has the largest activity, so the two ends are sorted
    // before they are compared.
    const double first = double(a + b * Wide(m_minLevel));
    const double last = double(a + b * Wide(m_maxLevel));
    const double low = std::min(first, last), high = std::max(first, last);
    if (low < m_min) m_min = low;
    if (high > m_max) m_max = high;
    // Resetting the totals keeps a further fold from adding the same levels twice.
    m_levelCount = 0;
    m_levelSum = m_levelSquares = 0;
    m_minLevel = UINT32_MAX;
    m_maxLevel = 0;
}

// To be called once, after the last pixel: it overwrites the sums with results, so a second call
// would divide the centroid again and take the deviation for a sum of squares.
void RegionCalcArea::FinishCalculate()
{
    FoldLevels();
    if (m_count > 0) {
        m_sumX /= m_count;
        m_sumY /= m_count;
    }
    double deviation = 0;
    if (m_count > 1) {
        // The values 2 and 4 have sum 6 and squares 20, giving 20 - 36 / 2 = 2 and a deviation of
        // sqrt(2 / 1). Rounding can push the difference for equal values slightly below zero,
        // hence the test before the root.
        const double variance = m_sumSquares - m_sum * m_sum / double(m_count);
        if (variance > 0) deviation = std::sqrt(variance / double(m_count - 1));
    }
    m_sumSquares = deviation;
}

// --------------------------------------------------------- HistogramCalcArea

HistogramCalcArea::HistogramCalcArea(int32_t levels)
    : m_histogram(new Histogram(levels)), m_owning(true)
{
}

// The histogram stays the caller's: it is not deleted here and must outlive the processing.
HistogramCalcArea::HistogramCalcArea(Histogram* histogram) : m_histogram(histogram), m_owning(false)
{
}

HistogramCalcArea::~HistogramCalcArea()
{
    if (m_owning) delete m_histogram;
}

// The pointer is kept after the hand-over, so runs processed later would still be counted into the
// caller's histogram.
Histogram* HistogramCalcArea::Release()
{
    m_owning = false;
    return m_histogram;
}

void HistogramCalcArea::ProcessPixel(int32_t, int32_t, int32_t level)
{
    if (m_histogram && level >= 0 && level < m_histogram->GetLevels()) ++(*m_histogram)[level];
}

void HistogramCalcArea::ProcessRun(const PixelRun& run)
{
    if (!m_histogram) return;
    Histogram& h = *m_histogram;
    const int32_t n = h.GetLevels();
    // When the histogram has a bin for the run's highest level, the run counts straight into the
    // bins. Otherwise each level is tested, and levels without a bin are dropped.
    if (n > run.maxLevel) {
        run.CountLevels(h.data());
        return;
    }
    run.ForEachLevel([&](int32_t level) {
        if (level < n) ++h[level];
    });
}

// ------------------------------------------------------------- RegionOverlay

RegionOverlay::RegionOverlay(OvrType type, uint32_t edgeCount) : PolyBaseOverlay(type, edgeCount) {}

RegionOverlay::RegionOverlay(const RegionOverlay& other)
    : SV::LinkHdl(other), PolyBaseOverlay(other), RegionData(other),
      m_levelContour(other.m_levelContour)
{
}

RegionOverlay::~RegionOverlay()
{
    m_levelContour.Clear();
}

bool RegionOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_REGION || PolyBaseOverlay::IsA(type);
}

XOverlayData& RegionOverlay::operator=(const XOverlayData& other)
{
    return AssignRegion(other);
}

// An overlay that is no region passes on only its shape; the record and the level contour then
// stay as they were.
RegionOverlay& RegionOverlay::AssignRegion(const XOverlayData& other)
{
    if (&other == this) return *this;
    PolyBaseOverlay::operator=(other);
    if (auto* o = dynamic_cast<const RegionOverlay*>(&other)) {
        RegionData::operator=(*o);
        m_levelContour = o->m_levelContour;
    }
    return *this;
}

// Leaves the list untouched for too few points or an outline beyond the fill bounds. Being
// virtual, it decides for Integrate and BuildHistogram alike which pixels belong to the shape.
void RegionOverlay::BuildLineList(ImageLineList& list)
{
    if (m_points.size() < 3 || !RegionGeometry::IsFillable(m_points)) return;
    LineListUtil::BuildFromPolygon(list, m_points.data(), int(m_points.size()));
}

bool RegionOverlay::Integrate(const GrayScaleImageRawData& raw)
{
    SetFlag(REGFLAG_MEASURED, false);
    int32_t low = 0, high = raw.GetMaxLevel();
    if (HasLimits()) {
        low = m_lowLimit;
        high = m_highLimit;
    }
    // The minimum starts at the image's highest activity so that the pixels visited can only lower
    // it.
    RegionCalcArea area(raw.GetMaxActivity(), low, high);
    // Must come before ProcessCalcArea, since ProcessRun picks its way of summing by this line.
    area.SetActivityLine(raw.GetActivityLine());
    ImageLineList list;
    BuildLineList(list);
    area.SetLineList(list);
    raw.ProcessCalcArea(area);
    area.FinishCalculate();

    if (HasLimits()) {
        XProgress* progress = nullptr;
        if (list.GetArea() > kContourProgressArea)
            progress =
                XProgress::BeginProgress(SV::String("Calculating contour..."), list.GetCount(), 3);
        // A failed trace leaves the contour empty; the values stand regardless.
        m_levelContour.GetContourByLevels(raw, list, low, high, progress);
        if (progress) XProgress::EndProgress(progress);
    } else {
        // Without limits an earlier contour has to go, or Paint would go on drawing it and dot the
        // outline.
        m_levelContour.Clear();
    }

    SetMeasured(area.GetSum(), area.GetMin(), area.GetMax(), double(area.GetCount()),
                area.GetDeviation(), DPair(double(area.GetSumX()), double(area.GetSumY())));
    return true;
}

// Adds up the distances between corners plus one pixel per real turn, as centre distances fall one
// short of the pixels covered. The corners (0,0), (0,9), (9,9), (9,0) give 4 * (9 + 1) = 40, the
// outline of a square of 10 by 10 pixels.
double RegionOverlay::OutlinePerimeter(const std::vector<LPoint>& points, bool ellipse)
{
    double result = 0;
    if (FewPoints(points, &result)) return result;
    std::vector<LPoint> p(points);
    // A repeated closing point and repeated neighbours would make steps of length zero; once they
    // are gone, too few points may be left, so FewPoints is asked again.
    if (p.back() == p.front()) p.pop_back();
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (FewPoints(p, &result)) return result;
    const size_t n = p.size();

    if (ellipse) {
        for (size_t i = 0; i < n; ++i)
            result += Dist(p[i], p[(i + 1) % n]);
        return result;
    }

    // Start point: back over a closing run of unit steps.
    size_t s = n - 1;
    if (Dist(p[0], p[n - 1]) <= 1 && Dist(p[n - 1], p[n - 2]) <= 1) {
        while (s > 1 && n >= 4) {
            if (Dist(p[s], p[s - 2]) < Dist(p[s], p[s - 1])) break;
            --s;
            if (Dist(p[s], p[s - 1]) > 1) break;
        }
    }
    // Points behind s belong to the closing run and are not visited; the distance measured from
    // p[s] to the first corner spans them.
    const size_t end = s < n - 1 ? s : n - 1;

    LPoint lastCorner = p[s], previous = p[n - 1];
    bool haveCorner = false;
    LPoint firstCorner;
    for (size_t q = 0; q <= end; ++q) {
        const LPoint next = q == end ? (haveCorner ? firstCorner : p[0]) : p[(q + 1) % n];
        const LPoint e2 = p[(q + 1) % n] - p[q];
        const LPoint e3 = p[(q + 2) % n] - p[(q + 1) % n];
        const double a = Dist(p[q], lastCorner);
        const double b = Dist(p[q], previous);
        const double c = Dist(next, p[q]);
        bool turnBack = false;
        // A point nearer to the last but one than to its predecessor marks a spike, which counts
        // as a corner even between unit steps. With three points the third is always treated so.
        if (q >= 2) turnBack = n < 4 || Dist(p[q], p[q - 1]) > Dist(p[q], p[q - 2]);
        bool straight = false;
        if (n > 3) {
            // The cross products are taken in 64 bits, since products of pixel differences can
            // exceed 32.
            const int64_t x2 = e2.X(), y2 = e2.Y(), x3 = e3.X(), y3 = e3.Y();
            straight = (y2 != 0 && y3 != 0 && x2 * y3 == x3 * y2) ||
                       (y2 == 0 && y3 == 0 && ((x2 > 0 && x3 > 0) || (x2 < 0 && x3 < 0))) ||
                       (x2 == 0 && x3 == 0 && ((y2 > 0 && y3 > 0) || (y2 < 0 && y3 < 0)));
        }
        // A point between two unit steps has b * c = 1 and is passed over, so a traced edge is
        // measured as one straight distance from the last corner. Diagonal steps are longer than 1
        // and do count.
        if ((a > 1 && b * c > 1) || turnBack) {
            result += a;
            if (!straight || turnBack) result += 1;
            lastCorner = p[q];
            if (!haveCorner) {
                haveCorner = true;
                firstCorner = p[q];
            }
        }
        previous = p[q];
    }
    return result;
}

double RegionOverlay::CalcPerimeter()
{
    if (m_points.empty()) return 0;
    m_perimeter = OutlinePerimeter(m_points, IsA(OVRTYPE_REG_ELLIPSE));
    return m_perimeter;
}

// Counts all levels inside the outline, regardless of the region's limits. Release is needed at
// the end, or the area's destructor would delete the histogram being returned.
Histogram* RegionOverlay::BuildHistogram(GrayScaleImage& image)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = image.GetImageRawData();
    if (!raw || raw->GetLevels() == 0) return nullptr;
    HistogramCalcArea area(int32_t(raw->GetLevels()));
    ImageLineList list;
    BuildLineList(list);
    area.SetLineList(list);
    raw->ProcessCalcArea(area);
    return area.Release();
}

void RegionOverlay::UpdateLabel(const SV::String& text)
{
    SetLabelText(text, 0x121);
}

void RegionOverlay::InitRegionClone(RegionOverlay* region, bool keep)
{
    if (!region || keep) return;
    region->m_stampUser = SV::String();
    region->m_stampComment = SV::String();
    region->m_regionFlags &= kCloneFlags;
    region->m_number = 0;
    region->m_owner = nullptr;
}

// The old pen is put back before the label is drawn, so the dotted style stays confined to the
// outline.
void RegionOverlay::Paint(XOutput& output)
{
    if (m_levelContour.Count() > 0) {
        m_levelContour.Draw(output);
        SV::Pen pen = output.GetPen();
        pen.ChangeStyle(SV::PEN_DOT);
        const SV::Pen old = output.ChangePen(pen);
        Draw(output);
        output.ChangePen(old);
    } else {
        Draw(output);
    }
    if (HasLabel()) m_label.Draw(output, GetLabelAnchor(&output));
}

// The links capture this, so the overlay must stay alive until the list has run them. The numbers
// 3 and 111 have to agree between reading and writing, or stored regions lose their label or
// contour.
void RegionOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    PolyBaseOverlay::Registrate(list, mode, user);
    RegistrateData(list, mode);
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Read(l, u); }));
        list->Registrate(
            111, XLoadList::LoaderLink([this](XLoader* l, void*) { m_levelContour.Read(l); }));
    } else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Write(l, u); }));
        list->Registrate(
            111, XLoadList::LoaderLink([this](XLoader* l, void*) { m_levelContour.Write(l); }));
    }
}
