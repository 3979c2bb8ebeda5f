/*
 * Groups bands into lanes in greedy passes, where the first match in list order wins. Build first
 * pairs band-shaped bands into lanes and rows, then lets ProcessFreeBands place leftovers by
 * alignment, by row and by lane spacing, and finally pairs what remains without asking for the
 * shape. The passes share the lane and row lists and the two lists of used bands, which keep a
 * band from starting a second lane. Bands are looked up by rectangle, so two with equal rectangles
 * count as one.
 */
#include "lanefind/xm/lane_builder.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<LaneBand>& list, const LaneBand& b)
{
    return std::find(list.begin(), list.end(), b) != list.end();
}

void Remove(std::vector<LaneBand>& list, const LaneBand& b)
{
    const auto it = std::find(list.begin(), list.end(), b);
    if (it != list.end()) list.erase(it);
}

void SortByLeft(std::vector<LaneBand>& bands)
{
    std::stable_sort(bands.begin(), bands.end(),
                     [](const LaneBand& a, const LaneBand& b) { return a.Left() < b.Left(); });
}

} // namespace

// ---------------------------------------------------------- LaneCandidate

void LaneCandidate::Update()
{
    // Without bands these seeds survive, giving a left of area right + 10 and a right of -10.
    int64_t left = int64_t(area.Right()) + 10, right = -10;
    for (const LaneBand& b : bands) {
        left = std::min<int64_t>(left, b.Left());
        right = std::max<int64_t>(right, b.Right());
    }
    laneRect = Rect(int32_t(std::clamp<int64_t>(left, INT32_MIN + 1, INT32_MAX)), area.Top(),
                    int32_t(right), area.Bottom());
}

void LaneCandidate::SortBands()
{
    std::stable_sort(bands.begin(), bands.end(),
                     [](const LaneBand& a, const LaneBand& b) { return a.Top() < b.Top(); });
}

void LaneCandidate::Absorb(const LaneCandidate& other, int laneWidth)
{
    // Each band is appended before the next is looked at, so bands just taken over can widen later
    // ones too. The other candidate must not be this one, since its list is being iterated.
    for (LaneBand b : other.bands) {
        Rect r = b.GetRect();
        for (const LaneBand& c : bands)
            if (c.Left() <= b.Left() && c.Right() >= b.Right()) {
                r.Left() = std::min(r.Left(), c.Left());
                r.Right() = std::max(r.Right(), c.Right());
            }
        // With lane width 40 a widened extent of 55 is accepted; at 60 the band keeps its own
        // extent.
        if (double(int64_t(r.Right()) - r.Left() + 1) < 1.4 * laneWidth) b.SetRect(r);
        bands.push_back(b);
    }
    Update();
}

void SortLanesByLeft(std::vector<LaneCandidate>& lanes)
{
    std::stable_sort(
        lanes.begin(), lanes.end(),
        [](const LaneCandidate& a, const LaneCandidate& b) { return a.Left() < b.Left(); });
}

// ------------------------------------------------------------ LaneBuilder

LaneBuilder::LaneBuilder(const Rect& area, int laneWidth) : m_area(area), m_laneWidth(laneWidth) {}

std::vector<LaneCandidate> LaneBuilder::Build(const std::vector<LaneBand>& kept,
                                              const std::vector<LaneBand>& overlapping,
                                              const Rect& area, int laneWidth)
{
    LaneBuilder builder(area, laneWidth);
    builder.SetBands(kept, overlapping);
    const int64_t lw = laneWidth;
    const std::vector<LaneBand> bands = builder.m_bands;
    for (const LaneBand& b : bands) {
        // A band already taken as another's partner is passed over here, and so does not look for
        // a row either.
        if (builder.UsedInLanes(b)) continue;
        // Bands of at most half a lane width are considered only while there are fewer than three
        // lanes.
        if (2 * int64_t(b.Width()) > lw || builder.m_lanes.size() < 3) {
            (void)builder.TryStartLane(b, true);
            (void)builder.TryAddToRow(b);
        }
    }
    builder.ProcessFreeBands();
    // Last pass, with no shape asked of either band. Rows are no longer built, since nothing reads
    // them after this point.
    for (const LaneBand& b : bands) {
        if (builder.UsedInLanes(b)) continue;
        if (2 * int64_t(b.Width()) > lw || builder.m_lanes.size() < 3)
            (void)builder.TryStartLane(b, false);
    }
    // The move is needed because a member of a local object is otherwise copied on return.
    return std::move(builder.m_lanes);
}

void LaneBuilder::SetBands(const std::vector<LaneBand>& kept,
                           const std::vector<LaneBand>& overlapping)
{
    const int64_t lw = m_laneWidth;
    m_bands.clear();
    m_spare = overlapping;
    for (const LaneBand& b : kept) {
        const int64_t w = b.Width();
        // With lane width 40, widths 11 to 79 go to m_bands; the others are set aside with the
        // overlapping bands.
        if (4 * w > lw && w < 2 * lw)
            m_bands.push_back(b);
        else
            m_spare.push_back(b);
    }
    m_lanes.clear();
    m_rows.clear();
    m_usedInLanes.clear();
    m_usedInRows.clear();
}

bool LaneBuilder::UsedInLanes(const LaneBand& b) const
{
    return Contains(m_usedInLanes, b);
}

bool LaneBuilder::UsedInRows(const LaneBand& b) const
{
    return Contains(m_usedInRows, b);
}

void LaneBuilder::SortLanes()
{
    SortLanesByLeft(m_lanes);
}

bool LaneBuilder::TryStartLane(const LaneBand& b, bool shaped)
{
    if (shaped && !b.IsBandShaped()) return false;
    // Joining comes before pairing, so a band that fits an existing lane does not open a second
    // one beside it. When shaped is set, only b and a new partner are tested for shape, not the
    // lane's members.
    if (AddToExistingLane(b)) return true;
    for (const LaneBand& c : m_bands) {
        if ((shaped && !c.IsBandShaped()) || c == b || UsedInLanes(c)) continue;
        if (c.AlignsWith(b)) {
            LaneCandidate lane = NewLane();
            lane.bands = {b, c};
            lane.SortBands();
            lane.Update();
            m_lanes.push_back(lane);
            m_usedInLanes.push_back(b);
            m_usedInLanes.push_back(c);
            return true;
        }
    }
    return false;
}

bool LaneBuilder::AddToExistingLane(const LaneBand& b)
{
    for (LaneCandidate& lane : m_lanes)
        for (const LaneBand& c : lane.bands)
            if (c.AlignsWith(b)) {
                // The push_back can invalidate c and the loop's iterators, so the function has to
                // return without continuing the loop.
                lane.bands.push_back(b);
                lane.Update();
                m_usedInLanes.push_back(b);
                lane.SortBands();
                return true;
            }
    return false;
}

bool LaneBuilder::TryAddToRow(const LaneBand& b)
{
    if (!b.IsBandShaped()) return false;
    for (BandRow& row : m_rows)
        for (const LaneBand& c : row.bands)
            if (c.AlignsVertically(b)) {
                row.bands.push_back(b);
                m_usedInRows.push_back(b);
                SortByLeft(row.bands);
                return true;
            }
    // No row fits, so b opens one with the first band-shaped band beside it that is in no row yet.
    // A band without such a partner stays out of the rows.
    for (const LaneBand& c : m_bands) {
        if (c == b || !c.IsBandShaped() || UsedInRows(c)) continue;
        if (c.AlignsVertically(b)) {
            BandRow row;
            row.bands = {b, c};
            SortByLeft(row.bands);
            m_usedInRows.push_back(b);
            m_usedInRows.push_back(c);
            m_rows.push_back(row);
            return true;
        }
    }
    return false;
}

void LaneBuilder::ProcessFreeBands()
{
    std::vector<LaneBand> free;
    for (const LaneBand& b : m_bands)
        if (!UsedInLanes(b)) free.push_back(b);
    // FillGaps needs lanes to measure from, so with fewer than two each free band-shaped band
    // becomes a lane of its own, without a test against the others.
    if (m_lanes.size() < 2) StartSingleLanes(free);
    for (size_t i = 0; i < free.size();)
        if (AddToExistingLane(free[i]))
            free.erase(free.begin() + std::ptrdiff_t(i));
        else
            ++i;
    FillGaps(free);
    // The lanes there are now; those the rows add are not visited.
    const size_t count = m_lanes.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, because LanesFromRow appends to m_lanes and may reallocate it.
        const std::vector<LaneBand> bands = m_lanes[i].bands;
        for (const LaneBand& c : bands)
            if (UsedInRows(c)) LanesFromRow(c, free);
    }
    // The lanes added from rows change the spacing and open new places to search, so the gaps are
    // tried again.
    FillGaps(free);
}

void LaneBuilder::StartSingleLanes(std::vector<LaneBand>& free)
{
    std::vector<LaneBand> shaped;
    for (size_t i = 0; i < free.size();)
        if (free[i].IsBandShaped()) {
            shaped.push_back(free[i]);
            // After the erase the next band sits at i, so i stays as it is.
            free.erase(free.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    for (const LaneBand& b : shaped) {
        LaneCandidate lane = NewLane();
        // assign(1, b): the one-element list assignment made GCC 12's -O3
        // -Wnonnull report a null copy target that cannot occur.
        lane.bands.assign(1, b);
        lane.Update();
        m_lanes.push_back(lane);
        m_usedInLanes.push_back(b);
    }
}

void LaneBuilder::LanesFromRow(const LaneBand& c, std::vector<LaneBand>& free)
{
    const std::vector<BandRow> rows = m_rows;
    for (const BandRow& row : rows) {
        if (!Contains(row.bands, c)) continue;
        for (const LaneBand& d : row.bands) {
            if (!Contains(free, d)) continue;
            // Taking d out of the free list keeps it from starting another lane when it also
            // stands in a further row. The lane's own band c is already used and so is not in that
            // list.
            Remove(free, d);
            LaneCandidate lane = NewLane();
            lane.bands.assign(1, d);
            lane.Update();
            m_lanes.push_back(lane);
            m_usedInLanes.push_back(d);
        }
    }
}

void LaneBuilder::FillGaps(std::vector<LaneBand>& free)
{
    const int64_t lw = m_laneWidth;
    if (m_lanes.size() < 2) {
        if (m_lanes.size() == 1) {
            // Copied, since an insertion can move the lane to another place in memory.
            const Rect R = m_lanes.front().laneRect;
            (void)TryInsertLane(int64_t(R.Right()) + lw / 4, free, false, 1);
            (void)TryInsertLane(int64_t(R.Left()) + lw, free, false, 0);
        }
        if (m_lanes.size() < 2) return;
    }
    SortLanes();
    // This ends because FillAfterLane returns the same i only after an insertion, and each
    // insertion takes a band out of the pool. The shaped pass comes first, so band-shaped bands
    // get the first choice of places.
    for (size_t i = 0; i < m_lanes.size();)
        i = FillAfterLane(i, free, true);
    SortLanes();
    for (size_t i = 0; i < m_lanes.size();)
        i = FillAfterLane(i, free, false);
    if (!m_spare.empty()) {
        // A copy keeps m_spare whole for the next FillGaps call; the used list stops a band from
        // being taken twice. Kept bands set aside for their width fail the width test in
        // TryInsertLane, so in effect the overlapping ones are offered here.
        std::vector<LaneBand> pool = m_spare;
        for (size_t i = 0; i < m_lanes.size();)
            i = FillAfterLane(i, pool, false);
    }
}

// Tries to insert one lane near lane i and returns the index to continue from: a new lane's own
// index or i after most insertions, i + 1 when nothing fitted.
size_t LaneBuilder::FillAfterLane(size_t i, std::vector<LaneBand>& pool, bool shaped)
{
    // A step of at least one pixel: the searcher refuses lane widths below 1.
    const int64_t step = std::max<int64_t>({int64_t(m_laneWidth), MinLeftGap(), 1});
    const int64_t left = m_lanes[i].Left();
    if (i + 1 == m_lanes.size()) {
        (void)TryInsertLane(left + step, pool, shaped, i + 1);
        return i + 1;
    }
    const double ratio = double(int64_t(m_lanes[i + 1].Left()) - left) / double(step);
    // The neighbour is less than about two steps away, leaving no room for a lane between, so the
    // search goes outward in whole steps. With left 100 and step 50 it probes 50 and below, then
    // 200 and above; 150 is about where the neighbour stands.
    if (ratio < 1.9) {
        for (int64_t x = left - step; x > m_area.Left(); x -= step)
            if (TryInsertLane(x, pool, shaped, i)) return i;
        for (int64_t x = left + 2 * step; x < m_area.Right(); x += step)
            if (TryInsertLane(x, pool, shaped, i + 1)) return i + 1;
    }
    // Also reached when the outward search found nothing. Returning i has the same gap examined
    // again with the new lane as neighbour.
    if (TryInsertLane(left + step / 2, pool, shaped, i + 1)) return i;
    if (TryInsertLane(left + step / 3, pool, shaped, i + 1)) return i;
    if (TryInsertLane(left + 2 * step / 3, pool, shaped, i + 1)) return i;
    return i + 1;
}

int32_t LaneBuilder::MinLeftGap() const
{
    if (m_lanes.size() < 2) return 0;
    int64_t gap = INT64_MAX;
    // Lefts 0, 55 and 120 give 55. The lanes should be sorted by left; out of order, a difference
    // turns negative and the caller's step falls back to the lane width.
    for (size_t k = 1; k < m_lanes.size(); ++k)
        gap = std::min<int64_t>(gap, int64_t(m_lanes[k].Left()) - m_lanes[k - 1].Left());
    return int32_t(std::clamp<int64_t>(gap, INT32_MIN, INT32_MAX));
}

bool LaneBuilder::TryInsertLane(int64_t x, std::vector<LaneBand>& pool, bool shaped, size_t index)
{
    const int64_t lw = m_laneWidth;
    for (size_t k = 0; k < pool.size(); ++k) {
        const LaneBand& b = pool[k];
        if ((shaped && !b.IsBandShaped()) || UsedInLanes(b)) continue;
        // With lane width 40 and x 100 the band's left must be 61 to 109, and by the next test its
        // width 25 to 59.
        if (!(int64_t(b.Left()) - lw / 4 < x && x < int64_t(b.Left()) + lw)) continue;
        if (!(0.6 * double(lw) < double(b.Width()) && double(b.Width()) < 1.5 * double(lw)))
            continue;
        // The first band that passes the tests above decides: if it touches a lane's rectangle the
        // search ends, and later bands in the pool are not tried.
        for (const LaneCandidate& lane : m_lanes)
            if (!lane.laneRect.GetIntersection(b.GetRect()).IsEmpty()) return false;
        LaneCandidate lane = NewLane();
        lane.bands.assign(1, b);
        lane.Update();
        m_lanes.insert(m_lanes.begin() + std::ptrdiff_t(std::min(index, m_lanes.size())), lane);
        m_usedInLanes.push_back(b);
        // Done last, because b refers to the erased element.
        pool.erase(pool.begin() + std::ptrdiff_t(k));
        return true;
    }
    return false;
}
