/*
 * Finds lanes across strips of an image and fits one lane spacing to all strips. QuerProfileSet
 * cuts a rectangle into strips and reads each into a QuerProfile, whose Prepare cleans the curve
 * and picks the first lanes. Each strip scores the distances between its neighbouring lanes with a
 * penalty curve built from GridConstant, LaneWidth and HalfMaximum, where lower is better. The set
 * adds up these scores and tries grid constants for the lowest total. Prepare must therefore have
 * run on the strips before a grid is scanned, and the lanes must stay sorted by centre.
 */
#include "lanefind/qrv/quer_profile.h"

#include "lanefind/qrv/lane_searcher_qrv.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rounding.h"
#include "data1d/tools/array_util.h"
#include "data1d/tools/smooth_tools.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "image/profile/image_get_1d.h"
#include "image/profile/lane_conversion.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

IndexDoublePoint At(long index, double value)
{
    IndexDoublePoint p;
    p.index = index;
    p.value = value;
    return p;
}

// Inside a lane of the list.
bool Taken(const PeakExContainer& lanes, long x)
{
    // Both borders belong to the lane.
    for (const PeakExPtr& l : lanes)
        if (l->StartPoint.index <= x && x <= l->EndPoint.index) return true;
    return false;
}

void SortByCentre(PeakExContainer& lanes)
{
    // Lanes with equal centres keep the order in which they came.
    std::stable_sort(lanes.begin(), lanes.end(), [](const PeakExPtr& a, const PeakExPtr& b) {
        return a->GetCentre() < b->GetCentre();
    });
}

} // namespace

// ------------------------------------------------------------ QuerProfile

QuerProfile::QuerProfile(const LineLaneRegion& region, const XOutput* output,
                         const std::vector<double>& values, bool displayCoordinates)
    : Region(region), Output(output),
      Flags(displayCoordinates ? uint32_t(InDisplayCoordinates) : 0u), Profile(values)
{
}

QuerProfile::~QuerProfile() = default;

void QuerProfile::AddLane(const PeakExPtr& lane)
{
    push_back(lane);
    SortLanes();
}

void QuerProfile::SortLanes()
{
    SortByCentre(*this);
}

void QuerProfile::EnsureDerivative()
{
    // Only the length tells whether the derivative is current. Code that changes Profile without
    // changing its length has to clear Derivative first, as Prepare does.
    if (Derivative.size() == Profile.size()) return;
    if (ArrayUtil::FirstDerivate(Derivative, Profile) != XERR_NONE ||
        Derivative.size() != Profile.size())
        Derivative.assign(Profile.size(), 0.0);
}

// The steps build on each other: the lane width sets the disk, the smoothing and the grid
// constant, and the lane search needs all of them. The searcher must not be null, and its pointer
// is kept for later scoring. Profile is overwritten with the normalised, smoothed curve, so a
// second call would start from that and not from the values given to the constructor.
void QuerProfile::Prepare(const LaneSearcher_QRV* searcher, int directionCode)
{
    Searcher = searcher;
    LaneDirection = DDirection(DIRECTION(directionCode));
    // A half width of 10 gives 21 samples, the centre included.
    LaneWidth = 2 * searcher->GetSearchHalfWidth() + 1;
    if (IsDisplay() && Output) {
        const int32_t t = GeometryRounding::TruncateTowardZero(LaneWidth);
        // Subtracting the converted origin cancels any shift of the display and leaves only the
        // scaled width.
        LaneWidth = std::abs(double(Output->toDevice(T_POINT<int32_t>(t, t)).X()) -
                             double(Output->toDevice(T_POINT<int32_t>(0, 0)).X()));
    }
    const size_t n = Profile.size();
    // The background under a disk of three lane widths removed. A flat
    // profile, or a disk of no radius, leaves the helpers' outputs empty:
    // the strip is then flat, or keeps its background.
    std::vector<double> W, circle, disk, B;
    if (ArrayUtil::DoubleArrayNormalize(W, Profile) != XERR_NONE || W.size() != n) W.assign(n, 0.0);
    const long radius = GeometryRounding::TruncateTowardZero(3 * LaneWidth);
    if (ArrayUtil::MakeHalfCircle(circle, radius) == XERR_NONE &&
        ArrayUtil::DoubleArrayNormalize(disk, circle) == XERR_NONE &&
        ArrayUtil::RollingDiskBkg(B, W, disk) == XERR_NONE && B.size() == n)
        for (size_t k = 0; k < n; ++k)
            W[k] -= B[k];
    // Reference stays unsmoothed; AnalysePeak later measures the noise of the smoothed Profile
    // against it.
    if (ArrayUtil::DoubleArrayNormalize(Reference, W) != XERR_NONE || Reference.size() != n)
        Reference.assign(n, 0.0);
    if (SmoothTools::SmoothForPeaksOfFWHM(Profile, Reference, 0.5 * LaneWidth) !=
            SmoothTools::ST_OK ||
        Profile.size() != n)
        Profile = Reference;
    // Profile has new values but the same length, so EnsureDerivative would otherwise keep an old
    // derivative.
    Derivative.clear();
    EnsureDerivative();
    // A first guess, 25.2 for a width of 21, which ExpectedLanes needs in the lane search;
    // SetGridConstant replaces it later.
    GridConstant = 1.2 * LaneWidth;
    FindInitialLanes();
    // Scales the penalty curve, so it has to be known before SetPenaltyCurve.
    HalfMaximum = Profile.empty() ? 0.0 : 0.5 * *std::max_element(Profile.begin(), Profile.end());
    SetPenaltyCurve();
}

// Drops maxima from the back of M until one lies neither in a lane nor directly beside one. The
// maximum returned stays in M; the lane then built around it makes the next call drop it. Returns
// -1 once M is used up.
long QuerProfile::NextFreeMaximum(const PeakExContainer& C, std::vector<IndexDoublePoint>& M)
{
    while (!M.empty()) {
        const long a = M.back().index;
        if (Taken(C, a - 1) || Taken(C, a) || Taken(C, a + 1)) {
            M.pop_back();
            continue;
        }
        return a;
    }
    return -1;
}

// Widens the lane one sample at a time towards the higher neighbour, to the right when both are
// equal, until end - start reaches w, which is w + 1 samples. With w = 2, a start at 10 and
// heights 3, 6, 9, 5, 4 at 8 to 12, it takes 9 (6 over 5), then 11 (5 over 3), and stops at 9 to
// 11. A side blocked by another lane or the profile's end passes the step to the other side; with
// both blocked the lane stays narrower.
void QuerProfile::GrowLane(PeakEx& lane, const PeakExContainer& C, long w,
                           const std::vector<double>& P)
{
    const long last = long(P.size()) - 1;
    long& start = lane.StartPoint.index;
    long& end = lane.EndPoint.index;
    while (w > end - start) {
        // The two end cases come first so that start - 1 and end + 1 are valid indices in the
        // comparison below.
        if (start == 0) {
            if (end == last || Taken(C, end + 1)) break;
            ++end;
        } else if (end == last) {
            if (Taken(C, start - 1)) break;
            --start;
        } else if (P[size_t(start - 1)] > P[size_t(end + 1)]) {
            if (Taken(C, start - 1)) {
                if (Taken(C, end + 1)) break;
                ++end;
            } else {
                --start;
            }
        } else {
            if (Taken(C, end + 1)) {
                if (Taken(C, start - 1)) break;
                --start;
            } else {
                ++end;
            }
        }
    }
}

int QuerProfile::ExpectedLanes() const
{
    if (!(GridConstant > 0)) return 0;
    // For 221 samples, a width of 21 and a grid of 25.2, q is about 8.94. The fraction exceeds
    // 0.7, so 9 lanes are expected; 8.6 would give 8.
    const double q = (double(Profile.size()) - LaneWidth) / GridConstant + 1;
    const double t = std::trunc(q);
    return GeometryRounding::TruncateTowardZero(t) + (q - t > 0.7 ? 1 : 0);
}

void QuerProfile::FindInitialLanes()
{
    clear();
    if (Profile.empty() || !(LaneWidth >= 1)) return;
    std::vector<double> S;
    // This second smoothing serves only to find the maxima; borders and heights come from Profile.
    if (SmoothTools::SmoothForPeaksOfFWHM(S, Profile, 0.5 * LaneWidth) != SmoothTools::ST_OK ||
        S.size() != Profile.size())
        S = Profile;
    std::vector<IndexDoublePoint> M;
    (void)findExtrema(M, S.data(), long(S.size()), EXTREMA_MAXIMA, 0, long(S.size()) - 1);
    // The maxima are taken from the end: the highest last, the rightmost
    // last of equals. Taken in their order along the profile, the maxima of
    // an empty stretch (the noise beside the spots of a plate) would use up
    // the doubtful candidates before the lanes beyond it were reached.
    std::stable_sort(M.begin(), M.end(), [](const IndexDoublePoint& a, const IndexDoublePoint& b) {
        return a.value < b.value;
    });
    // The limit is tested after a lane is added, so even an expected count of 0 lets one candidate
    // through.
    const size_t N = size_t(std::max(ExpectedLanes(), 0));
    EnsureDerivative();
    PeakExContainer C;
    int D = 0;
    const long w = GeometryRounding::TruncateTowardZero(LaneWidth);
    for (;;) {
        const long m = NextFreeMaximum(C, M);
        if (m < 0) break;
        auto lane = std::make_shared<PeakEx>(At(m, Profile[size_t(m)]), At(m, Profile[size_t(m)]));
        GrowLane(*lane, C, w, Profile);
        // Has to precede EstimateAmplitude, which does nothing without the rise and fall bits.
        lane->AnalysePeak(Profile, Derivative, Reference, 0);
        lane->EstimateAmplitude();
        if (Searcher && Searcher->IsDoubtfulLane(*lane, LaneWidth, 1.0f)) {
            // Doubtful lanes stay in C, where they block their ground and count towards N, and are
            // left out only in the final copy. The third one ends the search.
            lane->State |= PeakEx::Doubtful;
            ++D;
        }
        C.push_back(lane);
        if (D >= 3 || C.size() >= N) break;
    }
    // The lanes were found by height; the scoring needs them in order along the profile.
    SortByCentre(C);
    for (const PeakExPtr& lane : C)
        if (!(lane->State & PeakEx::Doubtful)) push_back(lane);
}

// Sets five corners for the cost of a distance between lanes. With g = 100 and w = 50 they lie at
// 0, 45, 100, 150 and 200 with the costs 5h, 0, -4h, 2h and -1.5h: touching lanes cost most, one
// grid step earns most, and one and a half steps cost again. It must be called again whenever one
// of the three inputs changes.
void QuerProfile::SetPenaltyCurve()
{
    const double g = GridConstant, w = LaneWidth, h = HalfMaximum;
    PenaltyCurve = {DPoint(0, 5 * h), DPoint(0.9 * w, 0), DPoint(g, -4 * h), DPoint(1.5 * g, 2 * h),
                    DPoint(2 * g, -1.5 * h)};
}

// Interpolates between the corners of the curve. With g = 100, w = 50 and h = 1, a distance of 120
// gives -4 + 6 * 20 / 50 = -1.6. A distance of 350 has k = 3, folds to 150 and gives 2 / 3. A grid
// constant of zero or less costs nothing, which also avoids dividing by it.
double QuerProfile::Penalty(int64_t d) const
{
    const double g = GridConstant;
    if (!(g > 0)) return 0.0;
    const std::array<DPoint, 5>& P = PenaltyCurve;
    const auto line = [](const DPoint& a, const DPoint& b, double x) {
        // Corners that coincide would otherwise divide by zero.
        return a.X() == b.X() ? b.Y() : LinearDPoint(a, b, x);
    };
    const double x = double(d);
    if (x <= P[1].X()) return line(P[0], P[1], x);
    if (x <= P[2].X()) return line(P[1], P[2], x);
    if (x <= P[3].X()) return line(P[2], P[3], x);
    if (x <= P[4].X()) return line(P[3], P[4], x);
    // Beyond two grid steps the pattern repeats, divided by the steps: the
    // folded distance lies between g and 2 g (kept there against rounding),
    // so one level of recursion ends it.
    const double k = std::trunc(x / g);
    const double folded = std::min(std::trunc(x - k * g + g), std::trunc(P[4].X()));
    return Penalty(int64_t(folded)) / k;
}

// Looks at both neighbours, so over all lanes each gap is counted twice: two lanes exactly one
// grid step apart score -8h together. Lanes i - 1 and i + 1 are the real neighbours only while the
// list is sorted.
void QuerProfile::AddLaneEnergy(double& energy, size_t i) const
{
    const double c = Centre(i);
    if (i > 0) energy += Penalty(int64_t(std::trunc(std::fabs(c - Centre(i - 1)))));
    if (i + 1 < size()) energy += Penalty(int64_t(std::trunc(std::fabs(c - Centre(i + 1)))));
}

double QuerProfile::ComputeFitness()
{
    double F = 0.0;
    for (size_t i = 0; i < size(); ++i)
        AddLaneEnergy(F, i);
    // With a fixed number, each missing or extra lane costs 12h: 8 lanes where 10 are wanted add
    // 24h.
    if (Searcher && Searcher->IsNumberFixed())
        F += 12 * HalfMaximum * std::fabs(double(size()) - double(Searcher->GetNumberOfLanes()));
    Fitness = F;
    return F;
}

int32_t QuerProfile::MeasureLaneWidth() const
{
    int32_t W = LaneSearcher_QRV::WidthAtTenPercent(Profile);
    if (W == -1) return -1;
    // A display strip is measured in display units, so the width is converted back to compare with
    // strips read from the raw data.
    if (IsDisplay() && Output) W = Output->toRaw(SV::T_SIZE<short>(short(W), short(W))).Width();
    return W;
}

double QuerProfile::MeasureWidthAtHalfHeight(double& contrast) const
{
    double W = LaneSearcher_QRV::WidthAtHalfHeight(Profile, &contrast);
    // A failed measurement returns -1 before the conversion, whose absolute value would turn it
    // into a valid width.
    if (W < 0) return -1;
    if (IsDisplay() && Output) W = std::fabs(Output->toRaw(DSize(W, W)).Width());
    return W;
}

// --------------------------------------------------------- QuerProfileSet

QuerProfileSet::QuerProfileSet(const GrayScaleImage& image, const T_RECTANGLE<int32_t>& rect,
                               const LaneSearcher_QRV* searcher, int strips)
    : m_image(&image), m_rect(rect), m_searcher(searcher)
{
    if (strips < 1 || rect.IsEmpty()) return;
    // 64-bit values keep the size of a very large rectangle from overflowing.
    const int64_t l = rect.Left(), t = rect.Top(), r = rect.Right(), b = rect.Bottom();
    for (int i = 0; i < strips; ++i) {
        if (DirectionCode() == 12) {
            // Whole lines only. Rows 0 to 99 in 4 strips give d = 25, so the first strip is 0 to
            // 25 and the second 25 to 50, sharing row 25.
            const int64_t d = (b - t + 1) / strips;
            AddStrip(T_RECTANGLE<int32_t>(int32_t(l), int32_t(t + i * d), int32_t(r),
                                          int32_t(t + i * d + d)));
        } else {
            const int64_t d = (r - l + 1) / strips;
            AddStrip(T_RECTANGLE<int32_t>(int32_t(l + i * d), int32_t(t), int32_t(l + i * d + d),
                                          int32_t(b)));
        }
    }
}

int QuerProfileSet::DirectionCode() const
{
    // 12 stacks the strips from top to bottom and reads each horizontally; 3 sets them side by
    // side and reads each vertically. Without a searcher it is 12.
    return m_searcher && m_searcher->GetDirection() != 0 ? 3 : 12;
}

void QuerProfileSet::AddStrip(const T_RECTANGLE<int32_t>& s)
{
    const auto raw = m_image->GetImageRawData();
    // A strip that cannot be read is left out, here and for short lengths below, so there may be
    // fewer strips than asked for.
    if (!raw || !raw->IsValid()) return;
    const T_RECTANGLE<int32_t> image(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
    LineLaneRegion region;
    if (DirectionCode() == 12) {
        // The region is a line through the middle of the strip with a half width: rows 0 to 25
        // give row 12 and 13.
        const int32_t m = int32_t(s.Top() + (int64_t(s.Bottom()) - s.Top()) / 2);
        region = LineLaneRegion(T_POINT<int32_t>(s.Left(), m), T_POINT<int32_t>(s.Right(), m),
                                double((int64_t(s.Bottom()) - s.Top() + 1) / 2),
                                raw->GetMaxActivity(), LANE_HORIZONTAL_POLY);
    } else {
        const int32_t c = int32_t(s.Left() + (int64_t(s.Right()) - s.Left()) / 2);
        region = LineLaneRegion(T_POINT<int32_t>(c, s.Top()), T_POINT<int32_t>(c, s.Bottom()),
                                double((int64_t(s.Right()) - s.Left() + 1) / 2),
                                raw->GetMaxActivity(), LANE_VERTICAL_POLY);
    }
    region.SetExtent(image, nullptr);
    const XOutput& output = m_image->GetOutput();
    const bool display = !(m_image->GetZoomScale() > SV::Fraction(1));
    // Converted before the length is taken, so n counts the samples the display getter is asked
    // for.
    if (display) LineLaneRegionToVirtual(output, region, true);
    const int32_t n = region.InitLength(nullptr);
    if (n < 11) return;
    std::vector<double> values(size_t(n), 0.0);
    ImageGet1D getter(output, *raw, region);
    if (display)
        (void)getter.GetDisplayData(region, values.data(), n);
    else
        (void)getter.GetImageData(region, values.data(), n, nullptr);
    m_regions.push_back(region);
    // The strip keeps a pointer to the image's output, so the image has to outlive it.
    m_strips.push_back(std::make_shared<QuerProfile>(region, &output, values, display));
}

// Takes the median width of the strips whose contrast is at least half the highest, so faint
// strips have no say. The highest has to be known first, hence two passes. Widths 18, 20 and 30
// give 20; 18 and 20 give 19; no usable strip gives -1.
double QuerProfileSet::MeasureLaneWidthAtHalfHeight() const
{
    std::vector<std::pair<double, double>> measured; // contrast, width
    double highest = 0;
    for (const QuerProfilePtr& s : m_strips) {
        double contrast = 0;
        const double W = s->MeasureWidthAtHalfHeight(contrast);
        if (W > 0 && contrast > 0) {
            measured.emplace_back(contrast, W);
            highest = std::max(highest, contrast);
        }
    }
    std::vector<double> widths;
    for (const auto& [contrast, W] : measured)
        if (contrast >= 0.5 * highest) widths.push_back(W);
    if (widths.empty()) return -1;
    std::sort(widths.begin(), widths.end());
    const size_t m = widths.size() / 2;
    return widths.size() % 2 ? widths[m] : 0.5 * (widths[m - 1] + widths[m]);
}

// Relies on the one strip of highest contrast, the first of equals, and gives -1 if none could be
// measured.
int32_t QuerProfileSet::MeasureLaneWidthAtTenPercent() const
{
    const QuerProfile* highest = nullptr;
    double best = 0;
    for (const QuerProfilePtr& s : m_strips) {
        double contrast = 0;
        if (s->MeasureWidthAtHalfHeight(contrast) > 0 && contrast > best) {
            best = contrast;
            highest = s.get();
        }
    }
    return highest ? highest->MeasureLaneWidth() : -1;
}

double QuerProfileSet::ComputeTotalFitness()
{
    TotalFitness = 0.0;
    for (const QuerProfilePtr& s : m_strips)
        TotalFitness += s->ComputeFitness();
    return TotalFitness;
}

void QuerProfileSet::SetGridConstant(double g)
{
    GridConstant = g;
    for (const QuerProfilePtr& s : m_strips) {
        s->GridConstant = g;
        // The curve has g built into its corners, so it is rebuilt before the total is computed.
        s->SetPenaltyCurve();
    }
    (void)ComputeTotalFitness();
}

// Tries each whole grid constant from the first strip's lane width up to, but not including, ten
// times that: 21 to 209 for a width of 21. Of equal totals the smallest constant wins. HasGrid
// only records whether the result means anything; the scan runs either way.
void QuerProfileSet::ScanGridConstant()
{
    if (m_strips.empty()) return;
    // Only neighbouring lanes of a strip weigh a grid constant: without a
    // strip of two lanes every constant costs the same, and none is fitted.
    HasGrid = std::any_of(m_strips.begin(), m_strips.end(),
                          [](const QuerProfilePtr& s) { return s->size() >= 2; });
    const int64_t i0 = GeometryRounding::TruncateTowardZero(m_strips.front()->LaneWidth);
    SetGridConstant(double(i0));
    double best = TotalFitness;
    int64_t bestG = i0;
    for (int64_t g = i0; g < 10 * i0; ++g) {
        SetGridConstant(double(g));
        if (TotalFitness < best) {
            best = TotalFitness;
            bestG = g;
        }
    }
    // The loop leaves the last constant tried in every strip; this puts the best one back and
    // renews the fitness values.
    SetGridConstant(double(bestG));
}

// Searches half a unit to either side of the current constant in steps of 0.1, so it belongs after
// ScanGridConstant: from 25 it tries 24.5, 24.6 and so on up to about 25.5.
void QuerProfileSet::RefineGridConstant()
{
    if (m_strips.empty()) return;
    const double g0 = GridConstant;
    SetGridConstant(g0 - 0.5);
    double best = TotalFitness, bestG = g0 - 0.5;
    for (double c = g0 - 0.5; c < g0 + 0.5; c += 0.1) {
        SetGridConstant(c);
        if (TotalFitness < best) {
            best = TotalFitness;
            bestG = c;
        }
    }
    SetGridConstant(bestG);
}
