// The run-length record: its lane, region and flags, its standards, the
// image points of its positions, the valid range search and the stored form.
#include "data1d/runlen/rlen_lane.h"

#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"

#include "base/geometry/d_rectangle.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

int Sign(int64_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

const LineLaneRegion* LineRegionOf(const Lane* lane)
{
    // A lane with another kind of region yields null, and the record then behaves as one without a
    // region.
    return lane ? dynamic_cast<const LineLaneRegion*>(&lane->GetLaneRegion()) : nullptr;
}

} // namespace

// The region is looked up before the lane is moved from because m_region is declared before
// m_lane; members initialise in declaration order, so swapping the two declarations would look up
// an empty pointer.
RLenLane::RLenLane(std::shared_ptr<Lane> lane)
    : m_std(XY_X_VALUES | XY_Y_VALUES), m_region(LineRegionOf(lane.get())), m_lane(std::move(lane))
{
    m_id = m_lane ? m_lane->GetId() : -1;
}

// The bisect cache and the grid version are left at their defaults. The default key has version 0
// and the grid starts at version 1, so the copy cannot mistake the empty cache for a valid one and
// works it out for itself.
RLenLane::RLenLane(const RLenLane& other)
    : SV::LinkHdl(other), std::enable_shared_from_this<RLenLane>(), m_flags(other.m_flags),
      m_selected(other.m_selected), m_std(other.m_std), m_stdPositions(other.m_stdPositions),
      m_gridPositions(other.m_gridPositions), m_map(other.m_map), m_region(other.m_region),
      m_lane(other.m_lane), m_size(other.m_size), m_step(other.m_step), m_first(other.m_first),
      m_last(other.m_last), m_id(other.m_id)
{
}

// Assigns the record's own data only; the LinkHdl base keeps its state.
RLenLane& RLenLane::operator=(const RLenLane& other)
{
    if (this == &other) return *this;
    m_flags = other.m_flags;
    m_selected = other.m_selected;
    m_std = other.m_std;
    m_stdPositions = other.m_stdPositions;
    m_gridPositions = other.m_gridPositions;
    // Raised, not copied: the cached bisect key of this record may name the same first and last,
    // and only a new version tells it that the grid beneath has changed.
    ++m_gridVersion;
    m_map = other.m_map;
    m_region = other.m_region;
    m_lane = other.m_lane;
    m_size = other.m_size;
    m_step = other.m_step;
    m_first = other.m_first;
    m_last = other.m_last;
    m_id = other.m_id;
    return *this;
}

RLenLane::~RLenLane() = default;

void RLenLane::SetLane(std::shared_ptr<Lane> lane)
{
    // Must come before the move, after which lane is null.
    m_region = LineRegionOf(lane.get());
    m_lane = std::move(lane);
}

void RLenLane::MapInit(const XMap& map)
{
    m_map.SetMapRectangle(map.ViewRect(), map.DataRect());
    m_map.ClipRect() = map.ViewRect();
    m_map.AddFlags(MAP_INTERPOLATE);
    m_map.MapInit();
}

int RLenLane::Signum() const
{
    return m_region ? signum(*m_region) : 0;
}

bool RLenLane::Is(short mode) const
{
    return m_region && *m_region && m_region->Is(mode);
}

bool RLenLane::IsSetUp() const
{
    const int64_t n = int64_t(m_gridPositions.size());
    return m_step > 0 && n > 0 && m_first >= 0 && m_first <= m_last && m_last < n;
}

// ------------------------------------------------------------ positions

bool RLenLane::StdPt(int i, DPoint& point) const
{
    if (i < 0 || size_t(i) >= m_stdPositions.size() || !m_region) return false;
    const double p = m_stdPositions[size_t(i)];
    // Written as a negated comparison so that NaN is rejected together with 1e100.
    if (!(std::fabs(p) < RLEN_UNKNOWN)) return false;
    return m_region->AbsToPt(p, point);
}

bool RLenLane::GridPt(int i, DPoint& point) const
{
    if (i < 0 || size_t(i) >= m_gridPositions.size() || !m_region) return false;
    const double p = m_gridPositions[size_t(i)];
    if (!(std::fabs(p) < RLEN_UNKNOWN)) return false;
    return m_region->AbsToPt(p, point);
}

bool RLenLane::Y(const DPoint& point, double& y) const
{
    return m_region && *m_region && m_region->PtToAbs(point, y);
}

bool RLenLane::Y(const DPoint& p1, const DPoint& p2, double& y) const
{
    return m_region && *m_region && m_region->LineToAbs(p1, p2, y);
}

bool RLenLane::Y(const DPoint& p1, const DPoint& p2, const DPoint& p3, double& y) const
{
    return m_region && *m_region && m_region->ArcToAbs(p1, p2, p3, y);
}

int RLenLane::StdCloseTo(double x) const
{
    int best = -1;
    double distance = 0.0;
    for (uint32_t i = 0; i < m_std.GetCount() && i < m_std.GetX().size(); ++i) {
        const double d = std::fabs(m_std.X(i) - x);
        // The strict comparison keeps the earlier of two equally near standards: for x = 75 and
        // the values 100 and 50, both 25 away, index 0 stays.
        if (best < 0 || d < distance) {
            best = int(i);
            distance = d;
        }
    }
    return best;
}

int RLenLane::InitStd(const Lane* lane)
{
    // Emptied first, so that the early returns below leave no standards of an earlier lane behind.
    m_std = XYArray(XY_X_VALUES | XY_Y_VALUES);
    if (!lane) return 0;
    long count = 0;
    for (const Lane::ProfilePtr& p : *lane)
        if (p) count += p->GetPeakList().PeakCount(PEAK_FLAG_RSTD, true);
    if (count <= 0) return 0;
    std::vector<double> values, positions;
    for (const Lane::ProfilePtr& p : *lane) {
        if (!p) continue;
        // The buffers have room for every peak of the profile, while GetRStds reports how many
        // entries are standards; only those n are appended.
        const size_t bands = size_t(p->GetPeakCount());
        std::vector<double> v(bands), y(bands);
        const long n = p->GetRStds(v.data(), y.data());
        values.insert(values.end(), v.begin(), v.begin() + n);
        positions.insert(positions.end(), y.begin(), y.begin() + n);
    }
    SortValues(values.data(), positions.data(), int(values.size()), -1);
    m_std = XYArray(values, positions, XY_X_VALUES | XY_Y_VALUES);
    return StdCount();
}

int RLenLane::BuildStd(XYArray& table, int at) const
{
    if (at < 0) return 0;
    // The smallest of the three sizes, since a table's count and its two vectors may differ in
    // length. With room for 5 and at = 3, a record of four standards writes two and returns 2.
    const uint32_t room = std::min<uint32_t>(
        table.GetCount(), uint32_t(std::min(table.GetX().size(), table.GetY().size())));
    int n = 0;
    for (uint32_t i = 0; i < m_std.GetCount() && uint32_t(at + n) < room; ++i, ++n) {
        table.X(uint32_t(at + n)) = m_std.X(i);
        table.Y(uint32_t(at + n)) = m_std.Y(i);
    }
    return n;
}

void RLenLane::GetDataRect(DRectangle& rect) const
{
    double left = rect.Left(), right = rect.Right(), bottom = rect.Bottom(), top = rect.Top();
    if (m_std.GetCount() > 0) {
        left = std::min(left, m_std.XMin());
        right = std::max(right, m_std.XMax());
        bottom = std::min(bottom, m_std.YMin());
        top = std::max(top, m_std.YMax());
    }
    for (double p : m_stdPositions) {
        // One unknown position of 1e100 would stretch the rectangle beyond any use.
        if (!(std::fabs(p) < RLEN_UNKNOWN)) continue;
        bottom = std::min(bottom, p);
        top = std::max(top, p);
    }
    rect = DRectangle(left, top, right, bottom);
}

// ---------------------------------------------------------- valid range

void RLenLane::CalcMonoton(int32_t first, int32_t last)
{
    // The search starts where the outermost standards lie in this lane's own grid. The arguments
    // then serve only as indices handed to Floor and Ceil, raised to 0 because a negative one
    // would become a huge unsigned number. Without standards or grid they go to GetMonoton as they
    // are.
    if (!m_stdPositions.empty() && !m_gridPositions.empty()) {
        first = Floor(m_gridPositions, m_stdPositions.front(), unsigned(std::max(first, 0)));
        last = Ceil(m_gridPositions, m_stdPositions.back(), unsigned(std::max(last, 0)));
    }
    GetMonoton(first, last);
}

void RLenLane::GetMonoton(int32_t first, int32_t last)
{
    const std::vector<double>& g = m_gridPositions;
    const int32_t n =
        int32_t(std::min<size_t>(g.size(), size_t(std::numeric_limits<int32_t>::max())));
    // Kept lowest index first, whichever way the search ends.
    auto finish = [this](int32_t a, int32_t b) {
        m_first = std::min(a, b);
        m_last = std::max(a, b);
    };
    // An empty grid keeps the caller's range; IsSetUp still refuses such a record because it
    // requires a grid point.
    if (n == 0) return finish(first, last);
    // Below three points there is no inner point to clamp to: the whole grid.
    if (n < 3) return finish(0, n - 1);
    // Keeps both ends off the border points, so the neighbours read below at k - m and j + m
    // exist.
    first = std::clamp(first, 1, n - 2);
    last = std::clamp(last, 1, n - 2);
    // m is -1 when first lies below last and 1 when above; stepping by -m from first, or by m from
    // last, therefore leads inward in both cases. t is the sign the standards give to a position
    // nearer first minus one nearer last.
    const int m = Sign(int64_t(first) - last);
    if (m == 0 || m_stdPositions.empty()) return finish(first, last);
    const int t = Sign(m_stdPositions.front() - m_stdPositions.back());
    if (t == 0) return finish(first, last);
    // Example: positions 0, 10, 5, 20, 30, 40, 50, 45 with rising standards, first = 1 and last =
    // 6 give m = -1, t = -1, mid = 3. The fall from 10 to 5 moves first to 2, and no break moves
    // last. Outward, that fall stops first and the fall from 50 to 45 stops last, so the range is
    // 2 to 6.
    const int32_t mid = (first + last) / 2;
    const int32_t first0 = first, last0 = last;
    // Inward from each end: the break nearest to the middle decides.
    for (int32_t k = first0; int64_t(k - mid) * m > 0; k -= m)
        if (Sign(g[size_t(k)] - g[size_t(k - m)]) != t) first = k - m;
    for (int32_t j = last0; int64_t(j - mid) * m < 0; j += m)
        if (Sign(g[size_t(j + m)] - g[size_t(j)]) != t) last = j + m;
    // Outward while the positions keep running the same way.
    while (0 < first && first < n - 1 && Sign(g[size_t(first + m)] - g[size_t(first)]) == t)
        first += m;
    // Both limits are tested because last may move either way, depending on m.
    while (0 < last && last < n - 1 && Sign(g[size_t(last)] - g[size_t(last - m)]) == t)
        last -= m;
    // Unknown positions at the ends are left out.
    while (int64_t(last - first) * m < 0 && g[size_t(last)] >= RLEN_UNKNOWN)
        last += m;
    // One step is enough after the outward walk: a step onto 1e100 can pass as the right
    // direction, but the next one, to an equal or smaller value, cannot.
    if (int64_t(last - first) * m < 0 && g[size_t(first)] >= RLEN_UNKNOWN) first -= m;
    // Stored before the test below, because KnownRun leaves the range alone when it finds no run
    // of two points.
    finish(first, last);
    if (g[size_t(m_first)] >= RLEN_UNKNOWN || g[size_t(m_last)] >= RLEN_UNKNOWN) KnownRun();
}

void RLenLane::KnownRun()
{
    // A search that ends on unknown positions (a standard lies where the
    // curve has no value, beyond a hyperbola's pole) leaves no range to map
    // by: the lane is then valid over its longest run of known positions
    // that keeps one direction, as every valid range does.
    const std::vector<double>& g = m_gridPositions;
    const int32_t n = int32_t(std::min<size_t>(g.size(), size_t(INT32_MAX)));
    // The starting length of -1 lets even a single known point become the first best run; the
    // check after the loop discards it unless a longer one follows.
    int32_t bestFirst = 0, bestLast = -1, start = -1;
    int direction = 0;
    for (int32_t i = 0; i < n; ++i) {
        // NaN fails this comparison too and ends the run like an unknown position.
        if (!(g[size_t(i)] < RLEN_UNKNOWN)) {
            start = -1;
            continue;
        }
        if (start < 0) {
            start = i;
            direction = 0;
        } else {
            const int s = Sign(g[size_t(i)] - g[size_t(i) - 1]);
            if (s == 0) {
                // Two equal positions have no direction and could not be told apart when mapping
                // back, so the run starts again at the second.
                start = i;
                direction = 0;
            } else if (direction != 0 && s != direction) {
                // The turning point belongs to both runs. For 1e100, 5, 7, 9, 8, 6, 4, 2 the rise
                // covers indices 1 to 3; at index 4 the run restarts at 3, and the fall from 3 to
                // 7 wins.
                start = i - 1;
                direction = s;
            } else {
                direction = s;
            }
        }
        // Of runs equally long, the first is kept.
        if (i - start > bestLast - bestFirst) {
            bestFirst = start;
            bestLast = i;
        }
    }
    if (bestLast > bestFirst) {
        m_first = bestFirst;
        m_last = bestLast;
    }
}

// ---------------------------------------------------------- stored form

int ReadRunlenVector(XLoader* loader, std::vector<double>& values)
{
    int32_t zero = 0, n = 0;
    double skipped[3];
    if (!loader->ReadLongItem(&zero, 1) || !loader->ReadDoubleItem(skipped, 3) ||
        !loader->ReadLongItem(&n, 1))
        return 0;
    // The count sizes the vector: it must fit what the entry still holds.
    if (n < 0 || uint64_t(n) * 8u > loader->Available()) {
        loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    // Read into a vector of its own, so a failure halfway leaves the caller's values whole.
    std::vector<double> v(static_cast<size_t>(n));
    if (n > 0 && !loader->ReadDoubleItem(v.data(), n)) return 0;
    values = std::move(v);
    return 1;
}

int WriteRunlenVector(XLoader* loader, const std::vector<double>& values)
{
    const int32_t zero = 0;
    const double zeros[3] = {0.0, 0.0, 0.0};
    // The limit of 268435455 values keeps their size in bytes, 2147483640, within a signed 32-bit
    // number.
    const int32_t n = int32_t(std::min<size_t>(values.size(), size_t(INT32_MAX / 8)));
    return loader->WriteLongItem(&zero, 1) && loader->WriteDoubleItem(zeros, 3) &&
           loader->WriteLongItem(&n, 1) && (n == 0 || loader->WriteDoubleItem(values.data(), n));
}

int ReadRunlenTable(XLoader* loader, XYArray& table)
{
    XYArray read(XY_X_VALUES | XY_Y_VALUES);
    if (!read.Read(loader, nullptr)) {
        // An error the loader has already recorded is kept; only a failure without one is reported
        // as a bad format.
        if (loader->IsOK()) loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    // Every entry needs its value and its position.
    const uint32_t n = read.GetCount();
    if (n > 0 && (read.GetX().size() < n || read.GetY().size() < n)) {
        loader->SetError(XERR_BADFORMAT, loader->GetFilename());
        return 0;
    }
    table = read;
    return 1;
}

// The handlers that Registrate links return nothing: a failed read shows only in the loader's
// error, and the table stays as it was.
void RLenLane::ReadStd(XLoader* loader, void*)
{
    (void)ReadRunlenTable(loader, m_std);
}

void RLenLane::WriteStd(XLoader* loader, void* user)
{
    (void)m_std.Write(loader, user);
}

void RLenLane::ReadStdPositions(XLoader* loader, void*)
{
    (void)ReadRunlenVector(loader, m_stdPositions);
}

void RLenLane::WriteStdPositions(XLoader* loader, void*)
{
    (void)WriteRunlenVector(loader, m_stdPositions);
}

void RLenLane::ReadGridPositions(XLoader* loader, void*)
{
    // Raised only when the grid was really replaced, which makes the cached bisect test stale.
    if (ReadRunlenVector(loader, m_gridPositions)) ++m_gridVersion;
}

void RLenLane::WriteGridPositions(XLoader* loader, void*)
{
    (void)WriteRunlenVector(loader, m_gridPositions);
}

void RLenLane::Registrate(XLoadList* list, short access, void*)
{
    using Link = XLoadList::LoaderLink;
    // The fields are handed over by address, so the record must stay in place while the list is in
    // use. m_selected has no entry of its own.
    list->Registrate(TAG_FLAGS, &m_flags);
    list->Registrate(TAG_ID, &m_id);
    list->Registrate(TAG_SIZE, &m_size);
    list->Registrate(TAG_STEP, &m_step);
    list->Registrate(TAG_FIRST, &m_first);
    list->Registrate(TAG_LAST, &m_last);
    if (access == 0) {
        list->Registrate(TAG_STD, Link(this, &RLenLane::ReadStd));
        list->Registrate(TAG_STD_POSITIONS, Link(this, &RLenLane::ReadStdPositions));
        list->Registrate(TAG_GRID_POSITIONS, Link(this, &RLenLane::ReadGridPositions));
    } else if (access == 1) {
        list->Registrate(TAG_STD, Link(this, &RLenLane::WriteStd));
        list->Registrate(TAG_STD_POSITIONS, Link(this, &RLenLane::WriteStdPositions));
        list->Registrate(TAG_GRID_POSITIONS, Link(this, &RLenLane::WriteGridPositions));
    }
}
