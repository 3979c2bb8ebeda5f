/*
 * Turns the pixels under a ring-segment lane into a one-dimensional profile. GetImageData calls
 * calculate, which fixes N through GetNData, has GetLineList break the segment into pixel runs,
 * clips each run to the image and reads its activities. The virtual ProcessLine adds these to the
 * sums in m_result and the counts in m_counts, and Normalize then turns the sums into profile
 * values in place. The transform, offsets and scales that binning uses are set by calculate for
 * the current lane, and the counts are released at its end, so binning and Normalize work only
 * from inside that call.
 */
#include "image/profile/circ_profile_calculator.h"

#include "base/geometry/d_ring.h"
#include "base/geometry/x_angle.h"
#include "base/persist/xerror.h"
#include "base/progress.h"
#include "gui/x_output.h"
#include "image/lines/line_list_util.h"
#include "image/profile/profile_pixels.h"
#include "overlay/lanes/ellipse_lane_region.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Error code of a ring-segment lane without a usable profile length.
constexpr XERROR kBadLaneLength = XERROR(57);

} // namespace

// ---------------------------------------------------------------- TCircProfile_MoraAdapter

TCircProfile_MoraAdapter::TCircProfile_MoraAdapter(EllipseLaneRegion& lane,
                                                   const GrayScaleImageRawData& data,
                                                   const XOutput& output, bool ownBuffer)
    : m_lane(lane), m_data(data), m_output(output), m_ownBuffer(ownBuffer)
{
}

TCircProfile_MoraAdapter::~TCircProfile_MoraAdapter() = default;

// A valid length is kept in m_n and not asked for again, so a lane that changes later still gets
// the old N. A failure is not kept: the next call asks the lane again and shows the error again.
int32_t TCircProfile_MoraAdapter::GetNData()
{
    if (m_n != -1) return m_n;
    const int32_t n = m_lane.InitLength(nullptr);
    if (n == -1 || n <= 0) {
        ShowXErrorMessage(kBadLaneLength, "");
        return -1;
    }
    m_n = n;
    m_nDouble = double(n);
    return m_n;
}

// The outer arc runs from start to end and the inner arc back from end to start, so the points
// form one closed outline; with both arcs in the same direction it would cross itself.
void TCircProfile_MoraAdapter::GetLineList(ImageLineList& list) const
{
    const DRingSegment& ring = m_lane.GetRing();
    const DEllipse& outer = ring.GetOuterEllipseConst();
    const double c2 = 2.0 * outer.GetCircumference();
    // Points per arc follow the outer circumference: 500 gives c2 = 1000 and n = 600, so 1200
    // corners in all. The limits 25 and 16000 become 15 and 9600 points after the factor 6/10.
    int n = c2 >= 16000.0 ? 16000 : c2 > 24.0 ? int(c2) : 25;
    n = n * 6 / 10;
    std::vector<SV::T_POINT<int32_t>> pts(size_t(2 * n));
    const XAngle start = ring.GetStartAngle(), end = ring.GetEndAngle();
    DEllipseUtil::GetOutline(pts.data(), outer, start, end, n);
    DEllipseUtil::GetOutline(pts.data() + n, ring.GetInnerEllipse(), end, start, n);
    LineListUtil::BuildFromPolygon(list, pts.data(), 2 * n);
}

void TCircProfile_MoraAdapter::ProcessLine(int32_t y, int32_t x0, int32_t x1,
                                           const double* activities)
{
    for (int32_t x = x0; x < x1; ++x)
        ProcessPixel(double(x), double(y), activities[x - x0]);
}

bool TCircProfile_MoraAdapter::calculate(double* buffer, XProgress* progress)
{
    // The old result is dropped before anything can fail, so after a false return GetData gives
    // null and not a stale profile.
    m_ownResult.clear();
    m_ownResult.shrink_to_fit();
    m_result = nullptr;
    const int32_t n = GetNData();
    if (n == -1) return false;
    try {
        m_counts.assign(size_t(n), 0);
        // Only the calculator's own buffer is zeroed here. Sums are added to whatever a caller's
        // buffer holds, so it must arrive filled with zeros.
        if (!buffer) {
            m_ownResult.assign(size_t(n), 0.0);
            buffer = m_ownResult.data();
        }
    } catch (const std::bad_alloc&) {
        m_counts.clear();
        return false;
    }
    m_result = buffer;

    // Pixels are read only where both the output's data and the raw data are.
    const SV::T_RECTANGLE<int32_t>& full = m_output.GetFullDataRect();
    const ProfilePixels::Source src(m_data);
    // An empty data rectangle gives width 0, so the clipping below leaves no pixel to read.
    const int32_t w = std::min(full.IsEmpty() ? 0 : full.GetWidth(), src.width);
    const int32_t h = std::min(full.IsEmpty() ? 0 : full.GetHeight(), src.height);

    m_maxValue = 0.0;
    // Stays at 1e100 if no normalised bin is positive.
    m_minValue = 1e100;
    m_sumValues = 0.0;
    m_pixelCount = 0;
    ImageLineList list;
    GetLineList(list);

    const DRingSegment& ring = m_lane.GetRing();
    const double* m = ring.GetOuterEllipseConst().GetInvLinXForm().GetMatrix();
    std::copy(m, m + 6, m_m);
    double outer = 1.0, f = 0.0;
    // f is the inner radius as a fraction of the outer one. It becomes the radius offset, and 1 -
    // f the width that the N radial bins share.
    m_lane.GetFEFI(outer, f);
    m_radiusOffset = f;
    m_radiusScale = 1.0 - f;
    const double a0 = double(ring.GetStartAngle()), a1 = double(ring.GetEndAngle());
    m_startAngle = a0;
    m_angleOffset = a0;
    m_angleScale = a1 - a0;

    if (progress) {
        progress->SetMaximum(list.GetCount());
        progress->SetValue(0);
    }
    std::vector<double> activities;
    // Turns false when WithReader finds no reader for the pixel format; such a line is not binned.
    bool known = true;
    // A linear table gives each activity as a + b level, the very value
    // the table holds, without reading the table.
    const ActivityLine& line = src.data->GetActivityLine();
    const bool linear = src.table && line.linear;
    const double la = line.offset, lb = line.slope;
    const int32_t top = src.maxLevel;
    for (const ImageLineSegment& run : static_cast<const ImageLineList&>(list)) {
        const int32_t y = run.GetY();
        // Leaving the loop here relies on the runs coming in ascending y; in another order, later
        // runs inside the image would be lost.
        if (y > h - 1) break;
        if (y >= 0 && run.GetXs() < w) {
            const int32_t x0 = std::max(run.GetXs(), 0);
            // The run's end column is inclusive, hence the + 1, done in 64 bits so that an end at
            // INT32_MAX cannot overflow before it is clipped to w.
            const int32_t x1 = std::min(int64_t(run.GetXe()) + 1, int64_t(w)) > INT32_MAX
                                   ? w
                                   : int32_t(std::min(int64_t(run.GetXe()) + 1, int64_t(w)));
            const void* line = x1 > x0 ? src.Line(y) : nullptr;
            if (line) {
                // Without a table these zeros are passed on as they are: the pixels still count,
                // with activity 0.
                activities.assign(size_t(x1 - x0), 0.0);
                // Levels are capped at the highest one before the formula is applied. With offset
                // 2 and slope 0.5, level 10 gives 7.
                if (linear)
                    known = ProfilePixels::WithReader(m_data, [&](const auto& r) {
                        double* out = activities.data();
                        for (int32_t x = x0; x < x1; ++x)
                            out[x - x0] = la + lb * double(std::min(r.Level(line, x), top));
                    });
                else if (src.table)
                    known = ProfilePixels::WithReader(m_data, [&](const auto& r) {
                        for (int32_t x = x0; x < x1; ++x)
                            activities[size_t(x - x0)] = ProfilePixels::Activity(src, r, line, x);
                    });
                if (known) ProcessLine(y, x0, x1, activities.data());
            }
        }
        if (progress) progress->IncrProgress(1);
    }
    // Must come before the counts are released, because it divides by them.
    Normalize();
    m_counts.clear();
    m_counts.shrink_to_fit();
    return true;
}

int32_t TCircProfile_MoraAdapter::GetImageData(LaneRegion&, double* values, int32_t count,
                                               XProgress* progress)
{
    const int32_t n = GetNData();
    if (n == -1) return -1;
    // An array that is long enough serves as the result buffer itself, so GetData then points into
    // the caller's memory and is valid only as long as that is.
    if (values && count >= n) {
        if (!calculate(values, progress)) return -1;
        return n;
    }
    // A short array gets the profile's first values, and nothing beyond.
    if (!calculate(nullptr, progress)) return -1;
    if (values && count > 0) std::copy(m_result, m_result + std::min(count, n), values);
    // N is returned even if fewer values were copied, so a caller can tell that its array was too
    // short.
    return n;
}

// ---------------------------------------------------------------- CircProfileCalculator

CircProfileCalculator::CircProfileCalculator(AngleLaneRegion& lane,
                                             const GrayScaleImageRawData& data,
                                             const XOutput& output, bool ownBuffer)
    : TCircProfile_MoraAdapter(lane, data, output, ownBuffer)
{
}

CircProfileCalculator::~CircProfileCalculator() = default;

int32_t CircProfileCalculator::GetImageData(LaneRegion& lane, double* values, int32_t count,
                                            XProgress* progress)
{
    return TCircProfile_MoraAdapter::GetImageData(lane, values, count, progress);
}

int32_t CircProfileCalculator::ExactBin(double u, double v) const
{
    // Whole turns are added until the angle reaches the start, so a lane across the zero direction
    // keeps a rising index. With N = 100, start 3π/2 and span π, a pixel at angle 0 counts as 2π
    // and gets index 50.
    double a = double(XAngle(DPoint(u, v)));
    while (a < m_startAngle)
        a += XAngle::TWO_PI;
    const double index = m_nDouble * (a - m_angleOffset) / m_angleScale;
    // Truncated toward zero; anything at or beyond N is no bin.
    if (!(index < m_nDouble) || index <= -1.0) return -1;
    return int32_t(index);
}

void CircProfileCalculator::ProcessPixel(double x, double y, double activity)
{
    const double u = m_m[0] * x + m_m[1] * y + m_m[2];
    const double v = m_m[3] * x + m_m[4] * y + m_m[5];
    AddToBin(ExactBin(u, v), activity);
}

void CircProfileCalculator::ProcessLine(int32_t y, int32_t x0, int32_t x1, const double* activities)
{
    // Neighbouring pixels mostly fall into the same or the next bin. A pixel
    // is taken for bin b without its angle when it lies clearly (by more than
    // a billionth of a radian) between the directions of b's two boundaries;
    // pixels near a boundary, or in no neighbouring bin, are binned by their
    // angle. The wedge test needs bins narrower than half a turn.
    const double span = m_angleScale;
    // With three bins over a full turn each is 120 degrees wide, still under the half turn that
    // the wedge test allows.
    const bool quick = m_n >= 3 && span > 0.0 && span <= XAngle::TWO_PI + 1e-12;
    // The tables are kept between lines and rebuilt only when N, the start or the span changes.
    // They hold N + 1 directions because bin b is tested against entries b and b + 1.
    if (quick && (m_cos.size() != size_t(m_n) + 1 || m_tableOffset != m_angleOffset ||
                  m_tableSpan != span)) {
        m_tableOffset = m_angleOffset;
        m_tableSpan = span;
        m_cos.resize(size_t(m_n) + 1);
        m_sin.resize(size_t(m_n) + 1);
        for (int32_t b = 0; b <= m_n; ++b) {
            const double t = m_angleOffset + span * double(b) / m_nDouble;
            m_cos[size_t(b)] = std::cos(t);
            m_sin[size_t(b)] = std::sin(t);
        }
    }
    constexpr double kMargin = 1e-9;
    const double* cs = m_cos.data();
    const double* sn = m_sin.data();
    double* result = m_result;
    int32_t* counts = m_counts.data();
    const int32_t n = m_n;
    const double m0 = m_m[0], m1 = m_m[1], m2 = m_m[2], m3 = m_m[3], m4 = m_m[4], m5 = m_m[5];
    const double yd = double(y);
    // Whether the pixel at column x lies clearly inside bin b.
    auto clearlyIn = [&](int32_t b, int32_t x) {
        if (b < 0 || b >= n) return false;
        const double xd = double(x);
        const double u = m0 * xd + m1 * yd + m2;
        const double v = m3 * xd + m4 * yd + m5;
        // The cross products below grow with the distance from the centre, so the margin grows
        // with it and stays a limit on the angle. At the centre itself all terms are 0, both
        // strict tests fail and ExactBin decides.
        const double margin = kMargin * (std::fabs(u) + std::fabs(v));
        return cs[b] * v - sn[b] * u > margin && cs[b + 1] * v - sn[b + 1] * u < -margin;
    };
    int32_t last = -1, added = 0;
    int32_t x = x0;
    while (x < x1) {
        int32_t bin = -1;
        bool clear = false;
        // last is -1 at the start of a line and after a pixel outside all bins, so the next pixel
        // is binned by its angle.
        if (quick && last >= 0) {
            for (int32_t b : {last, last + 1, last - 1})
                if (clearlyIn(b, x)) {
                    bin = b;
                    clear = true;
                    break;
                }
        }
        if (bin < 0) {
            const double xd = double(x);
            bin = ExactBin(m0 * xd + m1 * yd + m2, m3 * xd + m4 * yd + m5);
            clear = quick && clearlyIn(bin, x);
        }
        last = bin;
        int32_t end = x; // the last pixel of the run in this bin
        if (clear) {
            // Along the line both boundary tests are linear in x and the
            // margin convex, so a pixel further on that passes them both
            // vouches for every pixel between. The run ends where the
            // first boundary is crossed.
            const double cu = m1 * yd + m2, cv = m4 * yd + m5;
            double reach = double(x1 - 1);
            // slo and shi are the changes of the two boundary tests per column. Only a falling
            // first test or a rising second one can end the run: a first test worth 3.2 at column
            // 0 with slo = -0.1 reaches zero at column 32.
            const double slo = cs[bin] * m3 - sn[bin] * m0;
            const double shi = cs[bin + 1] * m3 - sn[bin + 1] * m0;
            if (slo < 0) reach = std::min(reach, -(cs[bin] * cv - sn[bin] * cu) / slo);
            if (shi > 0) reach = std::min(reach, -(cs[bin + 1] * cv - sn[bin + 1] * cu) / shi);
            // Rounding may put the crossing slightly before x; the inner max keeps the run from
            // ending before its first pixel.
            const int32_t far = std::max(x, int32_t(std::floor(std::max(reach, double(x)))));
            // The column at the crossing may fail the margin, so the one before it is tried too.
            // If neither passes, the run is just pixel x, which costs time but does not change the
            // result.
            for (int32_t e : {far, far - 1})
                if (e > x && clearlyIn(bin, e)) {
                    end = e;
                    break;
                }
        }
        if (bin >= 0 && bin < n) {
            double sum = 0.0;
            for (int32_t k = x; k <= end; ++k)
                sum += activities[k - x0];
            counts[bin] += end - x + 1;
            result[bin] += sum;
            added += end - x + 1;
        }
        // end is at least x, so the loop advances even when the pixel belongs to no bin.
        x = end + 1;
    }
    m_pixelCount += added;
}

void CircProfileCalculator::Normalize()
{
    // Every bin, bin 0 included, becomes its mean activity times the mean
    // number of pixels per bin.
    const double b = m_pixelCount > 0 ? m_nDouble / double(m_pixelCount) : 1.0;
    for (int32_t i = 0; i < m_n; ++i) {
        const int32_t c = m_counts[size_t(i)];
        // With 200 pixels in 4 bins b is 0.02. A bin of 20 pixels with sum 200 has mean 10 and
        // becomes 200 / (20 * 0.02) = 500, which is 10 times the 50 pixels of an average bin. A
        // bin without pixels becomes 0.
        m_result[i] = c > 0 ? m_result[i] / (double(c) * b) : 0.0;
        Track(m_result[i]);
    }
}

// ---------------------------------------------------------------- CircProfileByRadiusCalculator

CircProfileByRadiusCalculator::CircProfileByRadiusCalculator(RadialLaneRegion& lane,
                                                             const GrayScaleImageRawData& data,
                                                             const XOutput& output, bool ownBuffer)
    : TCircProfile_MoraAdapter(lane, data, output, ownBuffer)
{
}

CircProfileByRadiusCalculator::~CircProfileByRadiusCalculator() = default;

int32_t CircProfileByRadiusCalculator::GetImageData(LaneRegion& lane, double* values, int32_t count,
                                                    XProgress* progress)
{
    return TCircProfile_MoraAdapter::GetImageData(lane, values, count, progress);
}

// With N = 100 and f = 0.5, radius 0.75 gives index 50 and the outer edge, radius 1, gives 100,
// which the callers reject.
double CircProfileByRadiusCalculator::RadiusIndex(double u, double v) const
{
    return m_nDouble * (std::sqrt(u * u + v * v) - m_radiusOffset) / m_radiusScale;
}

void CircProfileByRadiusCalculator::ProcessPixel(double x, double y, double activity)
{
    const double u = m_m[0] * x + m_m[1] * y + m_m[2];
    const double v = m_m[3] * x + m_m[4] * y + m_m[5];
    const double index = RadiusIndex(u, v);
    // Written as a negation so that a NaN index is rejected too. An index between -1 and 0 is cut
    // to bin 0: radius 0.497 in a lane with N = 100 and f = 0.5 gives -0.6 and still counts.
    if (!(index < m_nDouble) || index <= -1.0) return;
    AddToBin(int32_t(index), activity);
}

// Does the same as ProcessPixel for each column but without a virtual call per pixel; a change to
// the binning rule has to be made in both.
void CircProfileByRadiusCalculator::ProcessLine(int32_t y, int32_t x0, int32_t x1,
                                                const double* activities)
{
    const double yd = double(y);
    for (int32_t x = x0; x < x1; ++x) {
        const double xd = double(x);
        const double u = m_m[0] * xd + m_m[1] * yd + m_m[2];
        const double v = m_m[3] * xd + m_m[4] * yd + m_m[5];
        const double index = RadiusIndex(u, v);
        if (!(index < m_nDouble) || index <= -1.0) continue;
        AddToBin(int32_t(index), activities[x - x0]);
    }
}

void CircProfileByRadiusCalculator::Normalize()
{
    double outer = 1.0, f = 0.0;
    m_lane.GetFEFI(outer, f);
    DRingSegment bin(m_lane.GetRing());
    // Narrows a copy of the ring to its outermost bin, leaving the lane's own ring as it is; the
    // area of that bin sets the scale.
    bin.SetInnerFactor(1.0 - (1.0 - f) / m_nDouble);
    const double area = bin.GetArea();
    const double scale = area / (m_nDouble + m_nDouble * f - 1.0);
    for (int32_t i = m_n - 1; i >= 0; --i) {
        const int32_t c = m_counts[size_t(i)];
        // The weight rises linearly with i and equals the outermost bin's area at i = N - 1. With
        // N = 100 and f = 0.5 the divisor is 149, so bin 99 gets 149/149 of that area and bin 0
        // gets 50/149. A bin without pixels keeps the value it started with.
        if (c != 0) m_result[i] = scale * (double(i) + m_nDouble * f) * m_result[i] / double(c);
        Track(m_result[i]);
    }
}
