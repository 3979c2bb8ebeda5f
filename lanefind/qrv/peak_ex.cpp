/*
 * Measures a stretch of samples between two inclusive border indices and moves those borders by
 * the slopes it finds. AnalysePeak comes first: it fills in the extremes, area and residual, then
 * the baseline through BuildBaseline. EstimateAmplitude, IsPeakShaped and the two slope-based
 * moves work on what it left behind. Moving a border clears the analysis bits but leaves the
 * numbers, so the last measurement can still be read and belongs to the earlier borders.
 */
#include "lanefind/qrv/peak_ex.h"

#include "base/geometry/d_point.h"
#include "base/geometry/interpolation.h"
#include "base/geometry/rounding.h"

#include <algorithm>
#include <cmath>

namespace {

IndexDoublePoint Point(long index, double value = 0.0)
{
    IndexDoublePoint p;
    p.index = index;
    p.value = value;
    return p;
}

} // namespace

PeakEx::PeakEx(const IndexDoublePoint& start, const IndexDoublePoint& end)
    : StartPoint(start), EndPoint(end)
{
    ResetAnalysis();
}

// Position 10 and width 5 give the borders floor(8) = 8 and floor(13) = 13. A call to
// ResetAnalysis in the body would zero the HeightOffset just set.
PeakEx::PeakEx(double position, double height, double width)
    : StartPoint(Point(long(std::floor(position - width / 2 + 0.5)))),
      EndPoint(Point(long(std::floor(position + width / 2 + 0.5)))), HeightOffset(height)
{
}

std::shared_ptr<PeakEx> PeakEx::CopyShared() const
{
    return std::make_shared<PeakEx>(*this);
}

double PeakEx::GetCentre() const
{
    return (double(StartPoint.index) + double(EndPoint.index)) / 2;
}

// The area and baseline are those of the last AnalysePeak, the width that of the current borders.
// With a zero baseline and offset, an area of 100 over borders 0 to 9 gives 10; after a shrink to
// 0 to 4 it gives 20.
double PeakEx::GetMeanHeight() const
{
    const double width = double(EndPoint.index - StartPoint.index + 1);
    return Area / width + HeightOffset - (BaseStart.value + BaseEnd.value) / 2;
}

void PeakEx::AnalysePeak(const std::vector<double>& P, const std::vector<double>& D,
                         const std::vector<double>& R, int32_t mode)
{
    BaselineMode = mode;
    const long n = long(P.size());
    // Empty or too short input leaves borders, numbers and state bits as they were; only the mode
    // has changed.
    if (n == 0 || long(D.size()) < n || long(R.size()) < n) return;
    StartPoint.index = std::clamp(StartPoint.index, 0L, n - 1);
    EndPoint.index = std::clamp(EndPoint.index, 0L, n - 1);
    const long s = StartPoint.index, e = EndPoint.index;
    StartPoint.value = P[size_t(s)];
    EndPoint.value = P[size_t(e)];

    std::vector<IndexDoublePoint> found;
    if (findAbsoluteExtremum(found, P.data(), n, EXTREMA_MAXIMA, s, e) > 0) {
        Maximum = found.back();
        State |= HasMaximum;
    }
    found.clear();
    if (findAbsoluteExtremum(found, D.data(), n, EXTREMA_MAXIMA, s, e) > 0) {
        // The point takes its height from the profile; the derivative's value goes to RiseSlope.
        SteepestRise = Point(found.back().index, P[size_t(found.back().index)]);
        RiseSlope = found.back().value;
        State |= HasRise;
    }
    found.clear();
    if (findAbsoluteExtremum(found, D.data(), n, EXTREMA_MINIMA, s, e) > 0) {
        SteepestFall = Point(found.back().index, P[size_t(found.back().index)]);
        FallSlope = found.back().value;
        State |= HasFall;
    }
    Area = 0.0;
    for (long k = s; k <= e; ++k)
        Area += P[size_t(k)];
    // Reads Maximum and the border values, so it has to follow them.
    BuildBaseline();

    const long l = e - s + 1;
    if (l > 3) {
        double sum = 0.0;
        for (long k = s; k <= e; ++k)
            sum += (P[size_t(k)] - R[size_t(k)]) * (P[size_t(k)] - R[size_t(k)]);
        Residual = std::sqrt(sum / double(l - 1));
        State |= HasResidual;
    } else {
        // Three samples or fewer give no noise figure. The 1e100 becomes 1e10 below, so a height
        // divided by it comes out near zero.
        Residual = 1e100;
    }
    // A usable divisor from here on.
    if (Residual == 1e100) Residual = 1e10;
    if (std::fabs(Residual) < 1e-10) Residual = 1e-10;

    Minima.clear();
    (void)findExtrema(Minima, P.data(), n, EXTREMA_MINIMA, s, e);
}

void PeakEx::BuildBaseline()
{
    BaseStart = StartPoint;
    BaseEnd = EndPoint;
    BaseAtMaximum.index = Maximum.index;
    if (BaselineMode & ZeroBaseline) {
        BaseStart.value = BaseEnd.value = BaseAtMaximum.value = 0.0;
    } else {
        // Equal borders would give the line two points at the same index and no slope. Otherwise
        // borders 10 and 20 with values 2 and 4 give 3 for a maximum at 15.
        BaseAtMaximum.value = StartPoint.index == EndPoint.index
                                  ? StartPoint.value
                                  : LinearDPoint(DPoint(double(StartPoint.index), StartPoint.value),
                                                 DPoint(double(EndPoint.index), EndPoint.value),
                                                 double(Maximum.index));
    }
    State |= HasBaseline;
}

void PeakEx::EstimateAmplitude()
{
    if (!Has(HasRise | HasFall)) return;
    const double d = std::fabs(double(SteepestFall.index - SteepestRise.index));
    // Slopes at 10 and 20 give d = 10 and a width of about 0.1414; with slopes of 1 and -1 the
    // amplitude is then about 3.03. Both slopes at one index give 0, and the next line leaves
    // without an amplitude.
    ShapeWidth = d == 0 ? 0.0 : 2 / (d * 1.414214);
    if (std::fabs(ShapeWidth) < 1e-10) return;
    Amplitude = (RiseSlope - FallSlope) / (ShapeWidth * 2 * 2.3316);
    Offset = Maximum.value - Amplitude;
    State |= HasAmplitude;
}

bool PeakEx::IsPeakShaped() const
{
    return StartPoint.index <= SteepestRise.index && SteepestRise.index <= Maximum.index &&
           Maximum.index <= SteepestFall.index && SteepestFall.index <= EndPoint.index;
}

void PeakEx::ShrinkToSlopes(double f)
{
    const double M = double(Maximum.index);
    const long a = GeometryRounding::TruncateTowardZero(M + f * (double(SteepestRise.index) - M));
    const long b = GeometryRounding::TruncateTowardZero(M + f * (double(SteepestFall.index) - M));
    // With f = 2, a maximum at 50, the rise at 45 and the fall at 56, the limits are 40 and 62; a
    // border already inside them stays.
    StartPoint.index = std::max(StartPoint.index, a);
    EndPoint.index = std::min(EndPoint.index, b);
    ClearAnalysis();
}

void PeakEx::GrowToSlopes(double f)
{
    const double M = double(Maximum.index);
    const long a = GeometryRounding::TruncateTowardZero(M + f * (double(SteepestRise.index) - M));
    const long b = GeometryRounding::TruncateTowardZero(M + f * (double(SteepestFall.index) - M));
    StartPoint.index = std::min(StartPoint.index, a);
    EndPoint.index = std::max(EndPoint.index, b);
    ClearAnalysis();
}

void PeakEx::MoveStartBy(int32_t k)
{
    // Not held inside the profile here; the next AnalysePeak clamps it.
    StartPoint.index += k;
    ClearAnalysis();
}

void PeakEx::MoveEndBy(int32_t k)
{
    EndPoint.index += k;
    ClearAnalysis();
}

void PeakEx::CentreAt(double x)
{
    const double h = double(EndPoint.index - StartPoint.index + 1) * 0.5;
    StartPoint.index = GeometryRounding::TruncateTowardZero(x - h);
    EndPoint.index = GeometryRounding::TruncateTowardZero(x + h);
    ClearAnalysis();
}

void PeakEx::ResetAnalysis()
{
    // HeightOffset goes too, so an offset given to the constructor does not survive a reset.
    Area = RiseSlope = FallSlope = ShapeWidth = Amplitude = Offset = HeightOffset = 0.0;
    Residual = 1e100;
    ClearAnalysis();
}
