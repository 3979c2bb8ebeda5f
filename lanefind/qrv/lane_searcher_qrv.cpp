#include "lanefind/qrv/lane_searcher_qrv.h"

#include "lanefind/qrv/quer_profile.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rounding.h"
#include "calcurves/linear_coefficients.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "platform/sv/color.h"

#include <algorithm>
#include <cmath>
#include <map>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// The colour of the markers shown last, one for every search of the library.
int& MarkerColour()
{
    static int colour = SV::COL_DARKRED;
    return colour;
}

// The straight line through the pairs, each value replaced by it; nothing
// changes when it cannot be fitted.
void FitLineReplace(std::vector<DPoint>& pairs)
{
    std::vector<double> x, y;
    for (const DPoint& p : pairs) {
        x.push_back(p.X());
        y.push_back(p.Y());
    }
    double slope = 0, offset = 0;
    if (pairs.empty() || LinearCoefficients(x, y, slope, offset) != 0) return;
    for (DPoint& p : pairs)
        p = DPoint(p.X(), slope * p.X() + offset);
}

// Each value replaced by a parabola over the lane index, else a line.
void SmoothOverLanes(std::vector<DPoint>& pairs)
{
    double a = 0, b = 0, c = 0;
    if (QuadratApprox(a, b, c, pairs, true) != XERR_NONE) FitLineReplace(pairs);
}

} // namespace

// ------------------------------------------------------- LaneSearcher_QRV

LaneSearcher_QRV::LaneSearcher_QRV(int direction, double halfWidth, int32_t numberOfLanes)
    : LaneSearcher(direction), m_halfWidth(halfWidth), m_searchHalfWidth(halfWidth),
      m_numberOfLanes(numberOfLanes)
{
}

LaneSearcher_QRV::~LaneSearcher_QRV() = default;

namespace {

// The maximum between the first and last 5 percent of the values (at
// least one value each) and the mean levels of those edges.
struct EdgeMaximum
{
    double left = 0, right = 0, top = 0;
    int64_t at = -1; // -1: no maximum above both edges
};

EdgeMaximum FindEdgeMaximum(const std::vector<double>& values)
{
    EdgeMaximum m;
    const int64_t n = int64_t(values.size());
    if (n == 0) return m;
    const int64_t a = std::max<int64_t>(1, 5 * n / 100);
    if (a >= n) return m;
    for (int64_t i = 0; i < a; ++i) {
        m.left += values[size_t(i)];
        m.right += values[size_t(n - 1 - i)];
    }
    m.left /= double(a);
    m.right /= double(a);
    double c = values[size_t(a)];
    int64_t d = a;
    for (int64_t i = a; i <= n - a - 1; ++i)
        if (values[size_t(i)] > c) {
            c = values[size_t(i)];
            d = i;
        }
    m.top = c;
    if (c > m.left && c > m.right) m.at = d;
    return m;
}

} // namespace

int32_t LaneSearcher_QRV::WidthAtTenPercent(const std::vector<double>& values)
{
    const EdgeMaximum m = FindEdgeMaximum(values);
    if (m.at < 0) return -1;
    const int64_t n = int64_t(values.size());
    const double tl = m.left + 0.1 * (m.top - m.left), tr = m.right + 0.1 * (m.top - m.right);
    int64_t j = m.at;
    while (j >= 0 && values[size_t(j)] > tl)
        --j;
    int64_t e = m.at;
    while (e < n && values[size_t(e)] > tr)
        ++e;
    return int32_t(e - j);
}

double LaneSearcher_QRV::WidthAtHalfHeight(const std::vector<double>& values, double* contrast)
{
    const EdgeMaximum m = FindEdgeMaximum(values);
    if (contrast) *contrast = m.at < 0 ? 0.0 : m.top - std::max(m.left, m.right);
    if (m.at < 0) return -1;
    const int64_t n = int64_t(values.size());
    const double tl = 0.5 * (m.left + m.top), tr = 0.5 * (m.right + m.top);
    // The last samples above the levels, and where the line to the next one
    // crosses them (the profile's end when it never falls so low).
    int64_t j = m.at;
    while (j > 0 && values[size_t(j - 1)] > tl)
        --j;
    int64_t e = m.at;
    while (e + 1 < n && values[size_t(e + 1)] > tr)
        ++e;
    double from = double(j), to = double(e);
    if (j > 0) from -= (values[size_t(j)] - tl) / (values[size_t(j)] - values[size_t(j - 1)]);
    if (e + 1 < n) to += (values[size_t(e)] - tr) / (values[size_t(e)] - values[size_t(e + 1)]);
    return to - from;
}

XERROR LaneSearcher_QRV::SearchLanes(const GrayScaleImage& image, const T_RECTANGLE<int32_t>& rect,
                                     LaneList& lanes)
{
    T_RECTANGLE<int32_t> r = rect;
    r.Justify();
    const double width = r.IsEmpty() ? 0 : double(r.GetWidth());
    const double height = r.IsEmpty() ? 0 : double(r.GetHeight());
    // A half lane width that is no width, or wider than the rectangle.
    if (!(m_halfWidth >= 0) || m_halfWidth > width || m_halfWidth > height)
        return XERR_NOTPROCESSED;
    const auto raw = image.GetImageRawData();
    if (!raw || !raw->IsValid()) return XERR_NOTPROCESSED;
    r.Intersection(T_RECTANGLE<int32_t>(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1));

    // The doubt test and the grid hold only for a width near the lanes'
    // own: a profile width that takes in whole spots (about twice their
    // width at half height) leaves every candidate doubtful, one much
    // narrower fits a grid of half the lanes' distance, and a width not set
    // yet (0) one of one-pixel lanes. So the strips are prepared with the
    // width the lanes show at half height, and the lanes handed out get the
    // half lane width; without one, half their width at a tenth of the
    // height, as the lane width search measures it. Where no lane can be
    // measured, the half lane width is searched with.
    const QuerProfileSet probe(image, r, this, 5);
    // No strip could be sampled: there is nothing to fit a grid to.
    if (probe.Strips().empty()) return m_halfWidth > 0 ? XERR_NONE : XERR_NOTPROCESSED;
    const double measured = probe.MeasureLaneWidthAtHalfHeight();
    if (m_halfWidth == 0) {
        const int32_t tenth = probe.MeasureLaneWidthAtTenPercent();
        if (!(measured > 0) || tenth <= 0) return XERR_NOTPROCESSED;
        m_halfWidth = std::max(1, tenth / 2);
    }
    m_searchHalfWidth = measured > 0 ? std::max(0.5, (measured - 1) / 2) : m_halfWidth;
    (void)SearchWithWidth(image, r, lanes);
    return XERR_NONE;
}

bool LaneSearcher_QRV::SearchWithWidth(const GrayScaleImage& image, const T_RECTANGLE<int32_t>& r,
                                       LaneList& lanes)
{
    QuerProfileSet set(image, r, this, 5);
    if (set.Strips().empty()) return false;
    set.ShowMarkers(4);
    const int code = GetDirection() != 0 ? 3 : 12;
    for (const QuerProfilePtr& s : set.Strips())
        s->Prepare(this, code);
    // A lane narrower than one display pixel gives no grid constant to fit.
    for (const QuerProfilePtr& s : set.Strips())
        if (!(s->LaneWidth >= 1)) {
            set.Strips().clear();
            set.ShowMarkers(4);
            return true;
        }
    set.ShowMarkers(14);
    set.ScanGridConstant();
    set.RefineGridConstant();
    set.SetGridConstant(set.GridConstant);
    set.LanesInDoubleTopDelete();
    set.ShowMarkers(14);
    set.NumberOfLanesOptimize2();
    set.ShowMarkers(10);
    if (set.Strips().front()->size() <= 3 || std::fabs(GetOutputMode()) < 0.01)
        set.OutputStraightLanes(lanes);
    else
        set.OutputSmoothedLanes(lanes);
    set.Strips().clear();
    set.ShowMarkers(4);
    return true;
}

// ------------------------------------------------------------- variants

LaneSearcher_QRV1::~LaneSearcher_QRV1() = default;

bool LaneSearcher_QRV1::IsDoubtfulLane(const PeakEx& lane, double w, float k) const
{
    const double s = lane.Residual;
    const double width = double(lane.End() - lane.Start() + 1);
    const double d = double(lane.SteepestFall.index - lane.SteepestRise.index);
    if (s <= 1e-10) return true;
    const double r = lane.Amplitude / s, m = lane.GetMeanHeight() / s;
    if (0.8 * w > width) return true;
    if (0.5 * w > d) return true;
    if (r > 3.0f * k) return false;
    if (2.0f * k > r) return true;
    if (2.0f * k > m) return true;
    if (0.001 * k > lane.GetMeanHeight()) return true;
    return false;
}

LaneSearcher_QRV2::LaneSearcher_QRV2(int direction, double halfWidth, int32_t numberOfLanes,
                                     const Values& values)
    : LaneSearcher_QRV(direction, halfWidth, numberOfLanes), m_values(values)
{
}

LaneSearcher_QRV2::~LaneSearcher_QRV2() = default;

bool LaneSearcher_QRV2::IsDoubtfulLane(const PeakEx& lane, double w, float k) const
{
    const Values& F = m_values;
    const double kk = double(k) * F[7];
    const double s = lane.Residual;
    const double width = double(lane.End() - lane.Start() + 1);
    const double d = double(lane.SteepestFall.index - lane.SteepestRise.index);
    if (s <= F[0]) return true;
    const double r = lane.Amplitude / s, m = lane.GetMeanHeight() / s;
    if (F[1] * w > width) return true;
    if (F[2] * w > d) return true;
    if (r > F[3] * kk) return false;
    if (F[4] * kk > r) return true;
    if (F[5] * kk > m) return true;
    if (F[6] * kk > lane.GetMeanHeight()) return true;
    return false;
}

// --------------------------------------------------------- output, markers

bool QuerProfileSet::GetLanePoint(size_t s, size_t i, T_POINT<int32_t>& point) const
{
    if (s >= m_strips.size() || i >= m_strips[s]->size()) return false;
    bool ok = false;
    point = RawPoint(*m_strips[s], std::trunc(m_strips[s]->Centre(i)), ok);
    return ok;
}

void QuerProfileSet::BuildLaneRegion(LineLaneRegion& region, size_t i) const
{
    // The strips' lanes are paired by their index alone. A strip that holds
    // other lanes than its neighbours (one that crosses the spots of some
    // lanes only, given copies of others by the count repair) would give
    // lane i a point on another lane, and the lane would turn into its
    // neighbour. A point farther across from the middle (the median) of the
    // lane's points than half the least distance between two lanes of a
    // strip (a lane width where no strip holds two) lies on another lane
    // and is left out.
    const bool across_x = DirectionCode() == 12;
    const auto across = [&](const T_POINT<int32_t>& p) { return double(across_x ? p.X() : p.Y()); };
    double spacing = HUGE_VAL;
    T_POINT<int32_t> p, q;
    for (size_t s = 0; s < m_strips.size(); ++s)
        for (size_t k = 0; k + 1 < m_strips[s]->size(); ++k)
            if (GetLanePoint(s, k, p) && GetLanePoint(s, k + 1, q))
                spacing = std::min(spacing, std::fabs(across(q) - across(p)));
    if (!(spacing < HUGE_VAL) && m_searcher) spacing = 2 * (2 * m_searcher->GetHalfLaneWidth() + 1);
    std::vector<double> at;
    for (size_t s = 0; s < m_strips.size(); ++s)
        if (GetLanePoint(s, i, p)) at.push_back(across(p));
    double middle = 0;
    if (!at.empty()) {
        std::sort(at.begin(), at.end());
        middle =
            at.size() % 2 ? at[at.size() / 2] : 0.5 * (at[at.size() / 2 - 1] + at[at.size() / 2]);
    }
    for (size_t s = m_strips.size(); s-- > 0;)
        if (GetLanePoint(s, i, p) && !(std::fabs(across(p) - middle) > 0.5 * spacing))
            region.AddPoint(p, 0);
    if (region.size() == 1) region.AddPoint(region.Pt(0), 0);
    if (const auto raw = m_image->GetImageRawData())
        region.SetExtent(
            T_RECTANGLE<int32_t>(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1), nullptr);
    region.SetWidth(m_searcher ? m_searcher->GetHalfLaneWidth() : 0.0);
}

void QuerProfileSet::OutputStraightLanes(LaneList& lanes) const
{
    if (m_strips.empty() || m_strips.front()->empty()) return;
    for (size_t i = 0; i < m_strips.front()->size(); ++i) {
        LineLaneRegion region;
        BuildLaneRegion(region, i);
        (void)region.ExpandToEdge(m_rect);
        (void)region.ApproximatePoints();
        lanes.AddLane(std::make_shared<LineLane>(region, "", 1));
    }
}

void QuerProfileSet::OutputSmoothedLanes(LaneList& lanes) const
{
    if (m_strips.empty() || m_strips.front()->empty()) return;
    const size_t count = m_strips.front()->size();
    // The parabola of every lane (across over along), then each coefficient
    // smoothed over the lane index. A lane without a parabola (fewer than
    // three points) keeps its straight course.
    std::vector<DPoint> A, B, C;
    for (size_t i = 0; i < count; ++i) {
        LineLaneRegion region;
        BuildLaneRegion(region, i);
        std::vector<DPoint> P;
        const bool vertical = region.IsVertical(false);
        for (size_t k = 0; k < region.size(); ++k)
            P.push_back(vertical ? DPoint(region.Y(k), region.X(k))
                                 : DPoint(region.X(k), region.Y(k)));
        double a = 0, b = 0, c = 0;
        if (QuadratApprox(a, b, c, P) != XERR_NONE) continue;
        A.emplace_back(double(i), a);
        B.emplace_back(double(i), b);
        C.emplace_back(double(i), c);
    }
    SmoothOverLanes(A);
    SmoothOverLanes(B);
    SmoothOverLanes(C);
    std::map<size_t, size_t> fitted;
    for (size_t j = 0; j < A.size(); ++j)
        fitted[size_t(A[j].X())] = j;
    for (size_t i = 0; i < count; ++i) {
        LineLaneRegion region;
        BuildLaneRegion(region, i);
        const auto f = fitted.find(i);
        if (f == fitted.end()) {
            (void)region.ExpandToEdge(m_rect);
            (void)region.ApproximatePoints();
            lanes.AddLane(std::make_shared<LineLane>(region, "", 1));
            continue;
        }
        const double a = A[f->second].Y(), b = B[f->second].Y(), c = C[f->second].Y();
        const bool vertical = region.IsVertical(false);
        for (size_t k = 0; k < region.size(); ++k) {
            const double u = vertical ? region.Y(k) : region.X(k);
            const int32_t v = GeometryRounding::RoundHalfAway((a * u + b) * u + c);
            region.SetPoint(unsigned(k), vertical ? T_POINT<int32_t>(v, region.Y(k))
                                                  : T_POINT<int32_t>(region.X(k), v));
        }
        (void)region.ExpandToEdge(m_rect);
        region.RemoveDistBelow(1);
        lanes.AddLane(std::make_shared<LineLane>(region, "", 1));
    }
}

void QuerProfileSet::ShowMarkers(int colour)
{
    XOutput output = m_image->GetOutput();
    SV::OutputDevice* device = output.GetOutputDevice();
    const SV::T_SIZE<short> size(5, 5);
    uint16_t previous = 0;
    if (device) {
        previous = device->ChangeRasterOp(SV::ROP_XOR);
        // Drawn again in their colour, the last markers go.
        for (const T_POINT<int32_t>& p : m_markers)
            output.DrawMarker(p, size, MARKER_RECT, SV::Color(SV::ColorName(MarkerColour())),
                              MARKER_COLOR_PEN);
    }
    MarkerColour() = colour;
    m_markers.clear();
    for (size_t s = m_strips.size(); s-- > 0;)
        for (size_t i = 0; i < m_strips[s]->size(); ++i) {
            T_POINT<int32_t> p;
            if (GetLanePoint(s, i, p)) m_markers.push_back(p);
        }
    if (device) {
        for (const T_POINT<int32_t>& p : m_markers)
            output.DrawMarker(p, size, MARKER_RECT, SV::Color(SV::ColorName(colour)),
                              MARKER_COLOR_PEN);
        device->ChangeRasterOp(previous);
    }
}
