// The run-length record's coordinates: positions mapped onto other lanes,
// to the reference (grid) coordinate and back, the profile conversions a
// normalised profile's map calls, and the resampling of a profile onto the
// reference coordinate.
#include "data1d/runlen/rlen_lane.h"

#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"

#include "base/geometry/interpolation.h"
#include "base/geometry/rounding.h"
#include "calcurves/cali_value_info.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Profiles are resampled to at most this many samples.
constexpr int64_t MAX_NORMALIZED = int64_t(1) << 28;

// Halves away from zero, kept as a double so that far positions are not cut.
double RoundWhole(double v)
{
    return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

// A hint for the searches: never negative.
unsigned Hint(int64_t h)
{
    return unsigned(std::clamp<int64_t>(h, 0, int64_t(UINT32_MAX)));
}

// Over the indices lo .. hi of a rising run of values (val ascending), what
// Floor and Ceil find walking from s (lo <= s <= hi): below lo as lo - 1,
// beyond hi as hi + 1.
template <class Val>
void RisingBracket(const Val& val, int32_t lo, int32_t hi, int32_t s, double x, int32_t& f,
                   int32_t& c)
{
    const double g = val(s);
    // The walk stays where it starts for x equal to its start value, and for
    // x not a number.
    if (x == g || x != x) {
        f = c = s;
        return;
    }
    // The first index in [from, to] whose value is not below (above: strictly above) x.
    auto lower = [&](int32_t from, int32_t to, bool strict) {
        while (from <= to) {
            const int32_t m = from + (to - from) / 2;
            if (strict ? val(m) > x : val(m) >= x)
                to = m - 1;
            else
                from = m + 1;
        }
        return from;
    };
    if (x < g) {
        f = lower(lo, s, true) - 1;
        c = lower(lo, s, false);
    } else if (val(hi) < x) {
        f = c = hi + 1;
    } else {
        f = lower(s, hi, true) - 1;
        c = lower(s, hi, false);
    }
}

} // namespace

bool RLenLane::CanMapTo(const std::vector<double>& target) const
{
    if (m_gridPositions == target) return true;
    return m_step > 0 && !m_gridPositions.empty() && target.size() == m_gridPositions.size();
}

bool RLenLane::IsInValidRange(double x) const
{
    if (m_gridPositions.empty()) return true;
    if (!IsSetUp()) return false;
    const double a = m_gridPositions[size_t(m_first)], b = m_gridPositions[size_t(m_last)];
    if (!(std::fabs(a) < RLEN_UNKNOWN) || !(std::fabs(b) < RLEN_UNKNOWN)) return false;
    return x >= std::min(a, b) && x <= std::max(a, b);
}

double RLenLane::To(const std::vector<double>& target, double x) const
{
    const std::vector<double>& g = m_gridPositions;
    if (g == target || !CanMapTo(target)) return x;
    const int32_t n = int32_t(g.size());
    const int64_t hint =
        int64_t(GeometryRounding::TruncateTowardZero(double(m_size / 4) + x)) / m_step;
    int32_t a = Floor(g, x, Hint(hint));
    int32_t b = Ceil(g, x, Hint(a));
    if (a >= 0 && a < n - 1 && b >= 0 && b < n - 1) {
        if (std::fabs(g[size_t(a)] - g[size_t(b)]) > 1e-6)
            return LinearDouble(g[size_t(a)], g[size_t(b)], target[size_t(a)], target[size_t(b)],
                                x);
        return (target[size_t(a)] + target[size_t(b)]) / 2;
    }
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    return (target[size_t(a)] + target[size_t(b)]) / 2;
}

void RLenLane::To(const std::vector<double>& target, double* values, int count) const
{
    if (!values) return;
    for (int i = 0; i < count; ++i)
        values[i] = To(target, values[i]);
}

void RLenLane::To(const std::vector<double>& target, std::vector<CaliValueInfo>& values) const
{
    for (CaliValueInfo& v : values)
        v.measured = To(target, v.measured);
}

void RLenLane::Bracket(double x, int32_t& a, int32_t& b) const
{
    const std::vector<double>& g = m_gridPositions;
    const int32_t n = int32_t(g.size());
    // Where the walk of Floor and Ceil from the middle of the valid range starts.
    const int64_t hint = (int64_t(m_first) + m_last) / 2;
    const int32_t s = n >= 3 ? int32_t(std::clamp<int64_t>(hint, 1, n - 2)) : 0;
    // A valid range is monotonic by construction; bisection then finds what
    // the walk finds. A range read as it is from a file, or one that is too
    // short to show its direction, is searched by the walk itself.
    if (m_bisectKey != BisectKey()) {
        m_bisectKey = BisectKey();
        m_bisect = 0;
        m_rising = false;
        if (n >= 3 && m_first <= s && s < m_last) {
            const bool rising = g[size_t(s) + 1] >= g[size_t(s)];
            bool monotone = true;
            for (int32_t i = m_first; i < m_last && monotone; ++i)
                monotone =
                    rising ? g[size_t(i)] <= g[size_t(i) + 1] : g[size_t(i)] >= g[size_t(i) + 1];
            m_bisect = monotone ? 1 : 0;
            m_rising = rising;
        }
    }
    if (!m_bisect) {
        a = Floor(g, x, unsigned(hint));
        b = Ceil(g, x, unsigned(hint));
        return;
    }
    if (m_rising) {
        RisingBracket([&](int32_t i) { return g[size_t(i)]; }, m_first, m_last, s, x, a, b);
    } else {
        // A falling run is a rising one of the negated values, with Floor and
        // Ceil exchanged.
        RisingBracket([&](int32_t i) { return -g[size_t(i)]; }, m_first, m_last, s, -x, b, a);
    }
}

double RLenLane::ToReference(double x) const
{
    if (!IsSetUp()) return x;
    int32_t a = 0, b = 0;
    Bracket(x, a, b);
    const int64_t quarter = m_size / 4;
    if (a < m_first || b < m_first) return double(int64_t(m_first) * m_step - quarter);
    if (a > m_last || b > m_last) return double(int64_t(m_last) * m_step - quarter);
    const std::vector<double>& g = m_gridPositions;
    if (std::fabs(g[size_t(a)] - g[size_t(b)]) > 1e-10)
        return LinearDouble(g[size_t(a)], g[size_t(b)], double(int64_t(a) * m_step),
                            double(int64_t(b) * m_step), x) -
               double(quarter);
    return double((int64_t(a) + b) * m_step / 2 - quarter);
}

double RLenLane::FromReference(double r) const
{
    if (!IsSetUp()) return r;
    const std::vector<double>& g = m_gridPositions;
    const double k = (double(m_size / 4) + r) / m_step;
    const double a = std::floor(k), b = std::ceil(k);
    if (a >= m_first && b <= m_last) {
        const size_t ia = size_t(a), ib = size_t(b);
        return ia == ib ? g[ia] : LinearDouble(a, b, g[ia], g[ib], k);
    }
    return a < m_first || b < m_first ? g[size_t(m_first)] : g[size_t(m_last)];
}

double RLenLane::NormalOrigin() const
{
    // The profile's last sample when the lane runs against its start and end
    // nodes: the sample at the smaller reference coordinate, where the
    // resampled profile begins. (RelLength itself lies one beyond the
    // profile and would shift such a lane's samples by one, dropping its
    // last.)
    if (m_region->GetStartNode().Pos() > m_region->GetEndNode().Pos())
        return m_region->RelToAbs(double(m_region->RelLength()) - 1);
    return m_region->RelToAbs(0.0);
}

double RLenLane::ProfileToReference(double x) const
{
    if (!m_region || !*m_region) return 0.0;
    return RoundWhole(ToReference(m_region->RelToAbs(x)));
}

double RLenLane::ReferenceToProfile(double r) const
{
    if (!m_region || !*m_region) return 0.0;
    return RoundWhole(m_region->AbsToRel(FromReference(r)));
}

double RLenLane::ProfileToNormal(double x) const
{
    if (!m_region || !*m_region) return 0.0;
    return RoundWhole(ToReference(m_region->RelToAbs(x)) - ToReference(NormalOrigin()));
}

double RLenLane::NormalToProfile(double n) const
{
    if (!m_region || !*m_region) return 0.0;
    return RoundWhole(m_region->AbsToRel(FromReference(n + ToReference(NormalOrigin()))));
}

XERROR RLenLane::Normalize(ImgProfile* profile, const RLenLane&)
{
    if (!profile || !m_region || !*m_region || !IsSetUp()) return XERR_NOTPROCESSED;
    const double length = double(m_region->RelLength());
    const int64_t b = int64_t(ProfileToReference(0.0));
    const int64_t c = int64_t(ProfileToReference(length - 1));
    const int64_t lo = std::min(b, c), hi = std::max(b, c);
    const bool reversed = b > c;
    const int64_t count = hi - lo + 1;
    // A lane is never stretched to many times its length onto the reference
    // coordinate: a record that asks for more (a damaged stored step or
    // range) gets no samples rather than an allocation of its making.
    const int64_t most = std::min<int64_t>(MAX_NORMALIZED, 16 * int64_t(length) + 1024);
    if (count < 1 || count > most) return XERR_MEMORY;
    ProfileData resampled;
    try {
        resampled = ProfileData(size_t(count));
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    resampled.SetXMin(double(lo));
    resampled.SetXMax(double(hi));
    const ProfileData& work = profile->GetWorkData();
    // NormalToProfile with its origin taken once for the whole profile.
    const double origin = ToReference(NormalOrigin());
    std::vector<double>& y = resampled.MutableY();
    for (int64_t i = 0; i < count; ++i) {
        const double j =
            std::trunc(RoundWhole(m_region->AbsToRel(FromReference(double(i) + origin))));
        if (j >= 0 && j < double(work.GetCount())) y[size_t(i)] = work.Y(size_t(j));
    }
    resampled.recalcMinMaxSum();
    // Only the profile's own channel: every channel resamples its own samples.
    if (Lane* lane = profile->GetParent())
        lane->SetLaneViewMode(resampled, lane->GetLaneViewMode(), profile->GetSmoothWidth(),
                              lane->GetChannelIndex(profile));
    using C = ProMap::Conversion;
    const std::shared_ptr<SV::LinkHdl> self = weak_from_this().lock();
    profile->SetMap(self, static_cast<C>(&RLenLane::ProfileToReference),
                    static_cast<C>(&RLenLane::ReferenceToProfile),
                    static_cast<C>(&RLenLane::ProfileToNormal),
                    static_cast<C>(&RLenLane::NormalToProfile), reversed);
    return XERR_NONE;
}
