// The run-length calibration of one direction: standard lanes, the combined
// standard table, the grid, the standard lanes' own positions and the
// positions of every other lane from its nearest standard lanes; the
// direction switch, the standard value lists kept per direction, keeping
// the records in step with the lanes, and the stored form.
#include "data1d/runlen/runlen_data.h"

#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Grids of more points than this are refused as not allocatable (a raw size
// of some 10^8 pixels).
constexpr int64_t MAX_GRID = int64_t(1) << 24;

// Distances between lanes from this on do not count.
constexpr int64_t FAR_LANE = 32767;

int64_t LaneDistance(const LineLaneRegion* a, const LineLaneRegion* b)
{
    return std::llabs(int64_t(D1Difference(a, b)));
}

// The first count x values of a table.
std::vector<double> TableValues(const XYArray& table)
{
    const size_t n = std::min<size_t>(table.GetCount(), table.GetX().size());
    return std::vector<double>(table.GetX().begin(), table.GetX().begin() + ptrdiff_t(n));
}

} // namespace

RunlenData::RunlenData() : CaliGraphData(1)
{
    GetCali().AddFlags(RUNLEN_DRAW_ON_IMAGE | RUNLEN_DRAW_ON_LANES);
    GetCali().SetForceZero(false);
}

RunlenData::~RunlenData() = default;

// ------------------------------------------------------- standard lanes

bool RunlenData::EnoughStds(int n) const
{
    // Equation ids 5, 6 and 12 take at least three standards, the others two: a lane with two
    // standards passes for id 1 and fails for id 5.
    const short id = GetCali().GetEquationParam().GetEquationId();
    return n >= (id == 5 || id == 6 || id == 12 ? 3 : 2);
}

bool RunlenData::EnoughStds(int index, short mode) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    return r && DoApply(r, mode) && EnoughStds(r->StdCount());
}

bool RunlenData::IsStd(int index, short mode) const
{
    return IsStd(GetRLaneByRIndex(index), mode);
}

bool RunlenData::IsStd(const RecordPtr& record, short mode) const
{
    return record && DoApply(record, mode) && record->HasSomeFlags(RLEN_FLAG_STANDARD);
}

// The result is a count of standard lanes: zero without an equation or without the direction's
// calculated bit, otherwise StdLaneCount, so a calculated direction with three standard lanes
// gives 3.
int RunlenData::IsCalibrated(short mode) const
{
    if (GetCali().GetEquationParam().GetEquationId() == 0) return 0;
    if (!GetCali().HasAllFlags(CalculatedBit(mode))) return 0;
    return StdLaneCount(mode);
}

bool RunlenData::IsCalibrated(int index, short mode) const
{
    return IsCalibrated(GetRLaneByRIndex(index), mode);
}

bool RunlenData::IsCalibrated(const RecordPtr& record, short mode) const
{
    return record && DoApply(record, mode) && record->HasSomeFlags(RLEN_FLAG_CALCULATED);
}

int RunlenData::StdLaneCount(short mode) const
{
    int n = 0;
    for (const RecordPtr& r : m_records)
        n += IsStd(r, mode) ? 1 : 0;
    return n;
}

int RunlenData::StdCount(short mode) const
{
    int n = 0;
    for (const RecordPtr& r : m_records)
        if (IsStd(r, mode)) n += r->StdCount();
    return n;
}

// Counts flagged peaks in the lanes' profiles, not the standards held by the records. With all
// false, unselected records are skipped.
long RunlenData::CountStds(bool all, short mode) const
{
    long n = 0;
    for (const RecordPtr& r : m_records) {
        if (!DoApply(r, mode) || !r->GetLane() || (!all && !r->IsSelected())) continue;
        for (const Lane::ProfilePtr& p : *r->GetLane())
            if (p) n += p->GetPeakList().PeakCount(PEAK_FLAG_RSTD, all);
    }
    return n;
}

int RunlenData::StdPeakCount(short mode) const
{
    return int(Dir(mode).table.GetCount());
}

int RunlenData::GridCount(short mode) const
{
    return int(Dir(mode).grid.size());
}

RunlenData::RecordVector RunlenData::GetStdLanes(short mode) const
{
    RecordVector lanes;
    for (const RecordPtr& r : m_records)
        if (IsStd(r, mode)) lanes.push_back(r);
    return lanes;
}

// Sets the raw size and grid step along the record's own direction and returns 1 if that is the
// mode's. The mode is compared as given, not resolved by Mode(), so it must name a direction; a
// mismatch zeroes both numbers.
int RunlenData::GridInit(RLenLane& record, short mode) const
{
    if (mode == RLEN_VERTICAL && record.Is(RLEN_VERTICAL)) {
        record.SetSizeStep(m_rawSize.B(), m_steps.B());
        return 1;
    }
    if (mode == RLEN_HORIZONTAL && record.Is(RLEN_HORIZONTAL)) {
        record.SetSizeStep(m_rawSize.A(), m_steps.A());
        return 1;
    }
    record.SetSizeStep(0, 0);
    return 0;
}

int RunlenData::GridInit(int index, short mode) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    return r ? GridInit(*r, mode) : 0;
}

const XYArray& RunlenData::GetStd(short mode) const
{
    return Dir(mode).table;
}

void RunlenData::SetStd(short mode)
{
    (void)GetCali().SetStd(Dir(mode).table);
}

const std::vector<double>& RunlenData::GetGridValues(short mode) const
{
    return Dir(mode).grid;
}

int32_t RunlenData::GetGridDivisor(short mode) const
{
    return Mode(mode) == RLEN_VERTICAL ? m_divisors.B() : m_divisors.A();
}

short RunlenData::GetGridStep(short mode) const
{
    return Mode(mode) == RLEN_VERTICAL ? m_steps.B() : m_steps.A();
}

int32_t RunlenData::GetStdFirst(short mode) const
{
    return Dir(mode).first;
}

int32_t RunlenData::GetStdLast(short mode) const
{
    return Dir(mode).last;
}

// Reads the lanes' standards afresh and returns how many lanes have enough of them. The calculated
// flags go at the same time, on the records and for the direction, because positions from the
// former standards no longer hold.
int RunlenData::InitStds(short mode)
{
    const short m = Mode(mode);
    Direction& d = Dir(m);
    // Emptied first because the loop adds the lanes' references again; otherwise a second call
    // would add to those of the first.
    d.slot.ClearReference();
    int count = 0;
    for (const RecordPtr& r : m_records) {
        if (!r || !r->GetLane() || !DoApply(r, m)) continue;
        const int n = r->InitStd(r->GetLane().get());
        if (EnoughStds(n)) {
            r->AddFlags(RLEN_FLAG_STANDARD);
            ++count;
        } else {
            r->ClearFlags(RLEN_FLAG_STANDARD);
        }
        r->ClearFlags(RLEN_FLAG_CALCULATED);
        // A lane with too few standards is not a standard lane, yet its standards are still
        // referenced in the list.
        d.slot.AddReference(r->GetStd());
    }
    GetCali().SetStdInfoList(d.slot);
    GetCali().ClearFlags(CalculatedBit(m));
    return count;
}

void RunlenData::ClearCalculated(short mode)
{
    for (const RecordPtr& r : m_records)
        if (DoApply(r, mode)) r->ClearFlags(RLEN_FLAG_CALCULATED);
}

// ---------------------------------------------------------- calibration

XERROR RunlenData::Calibrate(short mode)
{
    const short m = Mode(mode);
    const int n = InitStds(m);
    // Emptied before the checks, so a direction without standard lanes or without an equation
    // keeps no old table. Having none is not an error: the direction is just left uncalculated.
    Dir(m).table = XYArray(XY_X_VALUES | XY_Y_VALUES);
    if (n == 0 || GetCali().GetEquationParam().GetEquationId() == 0) {
        ClearCalculated(m);
        GetCali().ClearFlags(CalculatedBit(m));
        return XERR_NONE;
    }
    // The steps build on each other: BuildCombined fills the table, BuildGrid evaluates the
    // equation over it and finds the index range, and Calculate reads the standard lanes'
    // positions at that grid. An error skips the rest.
    XERROR e = BuildCombined(m);
    if (e == XERR_NONE) {
        (void)GetCali().InitEquation();
        e = BuildGrid(m);
    }
    if (e == XERR_NONE) e = Calculate(m);
    if (e == XERR_NONE) {
        try {
            const RecordVector lanes = GetStdLanes(m);
            const size_t k = lanes.size();
            RecordVector front = lanes, back = lanes;
            // Front and Back take their positions from the three standard lanes at either end.
            // With five lanes, front gets lanes 0, 1, 2 and back gets 2, 3, 4; with three or fewer
            // both get them all.
            if (k > 3) {
                front.assign(lanes.begin(), lanes.begin() + 3);
                back.assign(lanes.end() - 3, lanes.end());
            }
            CalculateFrom(Front(m), front);
            // GridInit both filters by direction and sets size and step before the positions are
            // stored. Standard lanes are left out, as Calculate has given them positions from
            // their own curves.
            for (const RecordPtr& r : m_records)
                if (r && !r->HasSomeFlags(RLEN_FLAG_STANDARD) && GridInit(*r, m))
                    CalculateFrom(*r, lanes);
            CalculateFrom(Back(m), back);
        } catch (const std::bad_alloc&) {
            e = RUNLEN_ERR_MEMORY;
        }
    }
    // A failed step may leave some records already marked as calculated. InitStds passes over
    // records without a lane, so ClearCalculated follows to reach those too.
    if (e != XERR_NONE) {
        (void)InitStds(m);
        ClearCalculated(m);
        GetCali().ClearFlags(CalculatedBit(m));
        return e;
    }
    // The two lowest status bits of the direction.
    GetCali().ClearFlags(m == RLEN_VERTICAL ? 0x03000000u : 0x30000000u);
    GetCali().AddFlags(CalculatedBit(m));
    return XERR_NONE;
}

XERROR RunlenData::BuildCombined(short mode)
{
    XYArray& table = Dir(mode).table;
    const RecordVector lanes = GetStdLanes(mode);
    const uint64_t c = uint64_t(std::max(StdCount(mode), 0));
    // Room for the largest case, where no two standards agree and each needs a position from each
    // lane: three lanes with five standards each give 15 standards and 45 rows. The product is
    // formed in 64 bits and refused if it exceeds 32.
    const uint64_t room = c * lanes.size();
    if (room > UINT32_MAX || table.Dim(uint32_t(room), XY_X_VALUES | XY_Y_VALUES) < c)
        return RUNLEN_ERR_MEMORY;
    int at = 0;
    int previous = 0;
    for (const RecordPtr& r : lanes) {
        const int sign = r->Signum();
        // The lanes must run the same way, as averaging positions of opposite runs would give no
        // usable curve. Signs 1, 1, -1 stop at the third lane.
        if (previous != 0 && sign != previous) return RUNLEN_ERR_DIRECTION;
        previous = sign;
        at += r->BuildStd(table, at);
    }
    // A copy of the lanes' own values, taken before the loop below appends to the same table;
    // reading the table itself would bring in rows added for earlier lanes.
    const std::vector<double> appended(table.GetX().begin(), table.GetX().begin() + at);
    try {
        // A value some standard lanes lack gets their positions from their
        // own curves, one for each lane that lacks it, so that the mean
        // position counts every standard lane once.
        for (const RecordPtr& r : lanes) {
            std::vector<double> missing;
            for (double v : appended) {
                unsigned found = 0;
                if (r->GetStd().SearchX(v, found)) continue;
                // A value held by several other lanes occurs here once for each of them, but this
                // lane may add just one position for it.
                if (std::find(missing.begin(), missing.end(), v) == missing.end())
                    missing.push_back(v);
            }
            if (missing.empty()) continue;
            std::vector<double> positions;
            (void)GetCali().Calculate(r->GetStd(), missing, positions);
            for (size_t i = 0; i < missing.size(); ++i) {
                if (!(std::fabs(positions[i]) < RLEN_UNKNOWN)) continue;
                if (uint32_t(at) >= table.GetCount() &&
                    table.Redim(table.GetCount() + 1) <= uint32_t(at))
                    return RUNLEN_ERR_MEMORY;
                table.X(uint32_t(at)) = missing[i];
                table.Y(uint32_t(at)) = positions[i];
                ++at;
            }
        }
    } catch (const std::bad_alloc&) {
        return RUNLEN_ERR_MEMORY;
    }
    (void)table.Redim(uint32_t(at));
    // Sorting puts equal values side by side before MeanDupX merges them. The value 50 at
    // positions 100, 104 and 108 on three lanes ends as one row at 104.
    table.SortX(-1);
    (void)table.MeanDupX();
    return XERR_NONE;
}

XERROR RunlenData::BuildGrid(short mode)
{
    const bool vertical = mode == RLEN_VERTICAL;
    const int64_t s = std::max<int32_t>(vertical ? m_rawSize.B() : m_rawSize.A(), 0);
    // A tenth of the size, but at least 100, is the divisor, which keeps the step between 1 and 11
    // and so within a short. A size of 2000 gives divisor 200 and step 2000 / 200 + 1 = 11; a size
    // of 500 gives 100 and 6.
    const int64_t d = s / 10 >= 100 ? s / 10 : 100;
    const int64_t step = s / d + 1;
    (vertical ? m_divisors.B() : m_divisors.A()) = int32_t(d);
    (vertical ? m_steps.B() : m_steps.A()) = short(step);
    // Covers about one and a half times the size, starting a quarter of it before zero. For size
    // 2000 and step 11 there are 181 * 3 / 2 + 1 = 272 points, from -500 to 271 * 11 - 500 = 2481.
    const int64_t count = (s / step) * 3 / 2 + 1;
    if (count > MAX_GRID) return RUNLEN_ERR_MEMORY;
    Direction& dir = Dir(mode);
    std::vector<double> positions;
    try {
        positions.resize(size_t(count));
        dir.grid.resize(size_t(count));
        for (int64_t k = 0; k < count; ++k)
            positions[size_t(k)] = double(k * step - s / 4);
        (void)GetCali().Calibrate(dir.table, dir.grid, positions);
    } catch (const std::bad_alloc&) {
        return RUNLEN_ERR_MEMORY;
    }
    const XYArray& t = dir.table;
    if (t.GetCount() > 0) {
        const uint32_t end = t.GetCount() - 1;
        // Turns a position back into its grid index as a start for the search: with size 2000 and
        // step 11, position 50 gives (500 + 50) / 11 = 50. The clamp keeps negative results out of
        // the cast to unsigned.
        auto hint = [&](double y) {
            const double h = std::trunc((double(s / 4) + y) / double(step));
            return unsigned(std::clamp(h, 0.0, double(UINT32_MAX)));
        };
        // The grid indices around the first and last table values bound the range that Calculate
        // hands to CalcMonoton.
        dir.first = Floor(dir.grid, t.X(0), hint(t.Y(0)));
        dir.last = Ceil(dir.grid, t.X(end), hint(t.Y(end)));
    } else {
        dir.first = dir.last = 0;
    }
    Front(mode).SetSizeStep(int32_t(s), int32_t(step));
    Back(mode).SetSizeStep(int32_t(s), int32_t(step));
    return XERR_NONE;
}

XERROR RunlenData::Calculate(short mode)
{
    const Direction& d = Dir(mode);
    try {
        // A standard lane's positions follow the rows of the combined table, not its own
        // standards, so index i means the same value on all of these lanes; CalculateFrom2 and
        // CalculateFrom3 pair points by that index.
        const std::vector<double> values = TableValues(d.table);
        for (const RecordPtr& r : m_records) {
            if (!IsStd(r, mode) || GridInit(*r, mode) <= 0) continue;
            std::vector<double> std, grid;
            (void)GetCali().Calculate(r->GetStd(), values, std);
            (void)GetCali().Calculate(r->GetStd(), d.grid, grid);
            // A grid value the curve never reached has no position either.
            for (size_t k = 0; k < grid.size(); ++k)
                if (!(std::fabs(d.grid[k]) < RLEN_UNKNOWN)) grid[k] = RLEN_UNKNOWN;
            r->SetStdPositions(std::move(std));
            r->SetGridPositions(std::move(grid));
            // The range consists of indices into the grid positions, so those are stored first.
            r->CalcMonoton(d.first, d.last);
            r->AddFlags(RLEN_FLAG_CALCULATED);
        }
    } catch (const std::bad_alloc&) {
        return RUNLEN_ERR_MEMORY;
    }
    return XERR_NONE;
}

// Fills in lanes that have no positions yet, such as those LaneInit has just added, from the
// existing standard lanes without rebuilding table or grid.
XERROR RunlenData::CalibrateLanes(short mode)
{
    const short m = Mode(mode);
    const RecordVector lanes = GetStdLanes(m);
    if (lanes.empty() || GetCali().GetEquationParam().GetEquationId() == 0) {
        ClearCalculated(m);
        return XERR_NONE;
    }
    try {
        // Standard lanes keep what Calibrate gave them from their own standards.
        for (const RecordPtr& r : m_records)
            if (r && !r->HasSomeFlags(RLEN_FLAG_CALCULATED | RLEN_FLAG_STANDARD) && GridInit(*r, m))
                CalculateFrom(*r, lanes);
    } catch (const std::bad_alloc&) {
        return RUNLEN_ERR_MEMORY;
    }
    return XERR_NONE;
}

// ------------------------------------------- lanes from standard lanes

namespace {

// Positions on the record of each index's points on the source lanes;
// unknown where a point is missing or there is no crossing.
template <class Cross> std::vector<double> Crossings(size_t count, Cross cross)
{
    std::vector<double> out(count, RLEN_UNKNOWN);
    for (size_t i = 0; i < count; ++i) {
        double y = 0.0;
        if (cross(int(i), y)) out[i] = y;
    }
    return out;
}

void Calculated(RLenLane& record)
{
    record.AddFlags(RLEN_FLAG_CALCULATED);
    // Dropping the standard flag keeps a derived record out of GetStdLanes, so it does not become
    // a source for other lanes.
    record.ClearFlags(RLEN_FLAG_STANDARD | RLEN_FLAG_RESERVED);
}

} // namespace

void RunlenData::CalculateFrom(RLenLane& record, const RecordVector& lanes) const
{
    const size_t n = lanes.size();
    if (n == 0) return;
    if (n == 1) return CalculateFrom1(record, *lanes[0]);
    if (n == 2) return CalculateFrom2(record, *lanes[0], *lanes[1]);
    if (n == 3) return CalculateFrom3(record, *lanes[0], *lanes[1], *lanes[2]);
    // The nearest standard lane and its neighbours on either side.
    size_t nearest = 0;
    int64_t best = FAR_LANE;
    for (size_t i = 0; i < n; ++i) {
        const int64_t d = LaneDistance(record.GetRegion(), lanes[i]->GetRegion());
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Keeps a neighbour on either side: with five lanes, nearest 4 becomes 3 and lanes 2, 3 and 4
    // are used. At least four lanes get here, so the bounds are in order.
    nearest = std::clamp<size_t>(nearest, 1, n - 2);
    CalculateFrom3(record, *lanes[nearest - 1], *lanes[nearest], *lanes[nearest + 1]);
}

void RunlenData::CalculateFrom1(RLenLane& record, const RLenLane& a) const
{
    auto project = [&](bool standards) {
        const size_t count = standards ? a.GetStdPositions().size() : a.GetGridPositions().size();
        return Crossings(count, [&](int i, double& y) {
            DPoint p;
            return (standards ? a.StdPt(i, p) : a.GridPt(i, p)) && record.Y(p, y);
        });
    };
    record.SetStdPositions(project(true));
    record.SetGridPositions(project(false));
    record.GetMonoton(a.GetFirst(), a.GetLast());
    Calculated(record);
}

void RunlenData::CalculateFrom2(RLenLane& record, const RLenLane& a, const RLenLane& b) const
{
    // Expects a before b in D1Compare order. A record outside the pair is calculated from the lane
    // on its side alone, as it does not lie between two sources.
    if (D1Compare(record.GetRegion(), a.GetRegion()) < 0) return CalculateFrom1(record, a);
    if (D1Compare(record.GetRegion(), b.GetRegion()) > 0) return CalculateFrom1(record, b);
    auto cross = [&](bool standards) {
        const size_t count =
            standards ? std::min(a.GetStdPositions().size(), b.GetStdPositions().size())
                      : std::min(a.GetGridPositions().size(), b.GetGridPositions().size());
        return Crossings(count, [&](int i, double& y) {
            DPoint p, q;
            const bool points =
                standards ? a.StdPt(i, p) && b.StdPt(i, q) : a.GridPt(i, p) && b.GridPt(i, q);
            return points && record.Y(p, q, y);
        });
    };
    record.SetStdPositions(cross(true));
    record.SetGridPositions(cross(false));
    int32_t first, last;
    // Keeps the overlap of both ranges, whichever way they run: 10 to 80 and 14 to 90 give 14 to
    // 80, while 80 to 10 and 90 to 14 give 80 to 14. With a.GetFirst() equal to b.GetLast() there
    // is no direction to go by, and the ends are averaged.
    if (a.GetFirst() < b.GetLast()) {
        first = std::max(a.GetFirst(), b.GetFirst());
        last = std::min(a.GetLast(), b.GetLast());
    } else if (a.GetFirst() > b.GetLast()) {
        first = std::min(a.GetFirst(), b.GetFirst());
        last = std::max(a.GetLast(), b.GetLast());
    } else {
        first = int32_t((int64_t(a.GetFirst()) + b.GetFirst()) / 2);
        last = int32_t((int64_t(a.GetLast()) + b.GetLast()) / 2);
    }
    record.GetMonoton(first, last);
    Calculated(record);
}

void RunlenData::CalculateFrom3(RLenLane& record, const RLenLane& a, const RLenLane& b,
                                const RLenLane& c) const
{
    auto cross = [&](bool standards) {
        const size_t count =
            standards ? std::min({a.GetStdPositions().size(), b.GetStdPositions().size(),
                                  c.GetStdPositions().size()})
                      : std::min({a.GetGridPositions().size(), b.GetGridPositions().size(),
                                  c.GetGridPositions().size()});
        return Crossings(count, [&](int i, double& y) {
            DPoint p, q, r;
            const bool points = standards ? a.StdPt(i, p) && b.StdPt(i, q) && c.StdPt(i, r)
                                          : a.GridPt(i, p) && b.GridPt(i, q) && c.GridPt(i, r);
            return points && record.Y(p, q, r, y);
        });
    };
    record.SetStdPositions(cross(true));
    record.SetGridPositions(cross(false));
    const RLenLane* lanes[3] = {&a, &b, &c};
    // All three lanes must agree on a direction before the overlap is taken; a mixed set, or a
    // lane whose first equals its last, falls to the averages.
    const bool rising = std::all_of(lanes, lanes + 3,
                                    [](const RLenLane* l) { return l->GetFirst() < l->GetLast(); });
    const bool falling = std::all_of(
        lanes, lanes + 3, [](const RLenLane* l) { return l->GetFirst() > l->GetLast(); });
    int32_t first, last;
    if (rising) {
        first = std::max({a.GetFirst(), b.GetFirst(), c.GetFirst()});
        last = std::min({a.GetLast(), b.GetLast(), c.GetLast()});
    } else if (falling) {
        first = std::min({a.GetFirst(), b.GetFirst(), c.GetFirst()});
        last = std::max({a.GetLast(), b.GetLast(), c.GetLast()});
    } else {
        first = int32_t((int64_t(a.GetFirst()) + b.GetFirst() + c.GetFirst()) / 3);
        last = int32_t((int64_t(a.GetLast()) + b.GetLast() + c.GetLast()) / 3);
    }
    record.GetMonoton(first, last);
    Calculated(record);
}

// ------------------------------------------------- direction and lists

short RunlenData::ChangeApply(short mode)
{
    const short previous = GetApply();
    // Mode 0 and the current direction change nothing. The return value is in either case the
    // direction held before, so a caller can switch back with it.
    if (mode != previous && mode != 0) {
        // The list as edited in the direction left is kept for it.
        Dir(previous).slot = GetCali().GetStdInfoList();
        // Overwrites the calibration's list, which is why the old one is saved first.
        GetCali().SetStdInfoList(Dir(mode).slot);
        SetApply(mode);
    }
    return previous;
}

void RunlenData::SetStdInfoList(const StdValueList& list)
{
    GetCali().SetStdInfoList(list);
    InitStdInfoList();
}

void RunlenData::InitStdInfoList()
{
    Dir(0).slot = GetCali().GetStdInfoList();
}

void RunlenData::SetStdInfoListIndex(unsigned index)
{
    CaliGraphData::SetStdInfoListIndex(index);
    Dir(0).slot.SetCurrentIndex(int(index));
}

const StdValueList& RunlenData::GetStdInfoSlot(short mode) const
{
    return Dir(mode).slot;
}

void RunlenData::SetEquationParameter(const EquationParam& param)
{
    EquationParam copy(param);
    copy.SetFlag(EQUATION_FORCE_ZERO, false);
    CaliGraphData::SetEquationParam(copy, 0);
    GetCali().ClearFlags(CalculatedBit(0));
    // Positions from the former equation no longer hold, so the records of both directions lose
    // the flag and need calculating again.
    for (const RecordPtr& r : m_records)
        if (r) r->ClearFlags(RLEN_FLAG_CALCULATED);
}

void RunlenData::ClearCalibration()
{
    CaliGraphData::ClearCalibration();
    (void)RunlenList::ClearPeakFlags(PEAK_FLAG_RSTD, true, true);
}

void RunlenData::SetRawSize(const SV::T_SIZE<int32_t>& size)
{
    // Width goes to A for horizontal lanes and height to B for vertical ones, as GridInit and
    // BuildGrid read them.
    m_rawSize = SV::T_PAIR<int32_t>(size.Width(), size.Height());
}

void RunlenData::LaneInit()
{
    if (m_lanes) {
        // The index advances only when a record stays: removing one moves the next into its place.
        for (int i = 0; i < m_records.GetCount();) {
            const RecordPtr r = m_records[i];
            const LaneList::LanePtr lane = r ? m_lanes->GetLaneById(r->GetId()) : nullptr;
            if (!lane) {
                (void)m_records.RemoveEntry(i);
                continue;
            }
            r->SetLane(lane);
            ++i;
        }
        for (const LaneList::LanePtr& lane : *m_lanes) {
            if (!lane || GetRLaneById(lane->GetId())) continue;
            auto record = std::make_shared<RLenLane>(lane);
            record->SetSelected(lane->GetLaneRegion().Is(GetApply()));
            m_records.AppendEntry(record);
        }
    }
    // CalculateFrom picks neighbours by index in the records' order, so the order has to be
    // restored after adding.
    m_records.Resort();
}

// ----------------------------------------------------------- stored form

void RunlenData::ReadCalibration(XLoadList* list, short access, void* user)
{
    // Entries beyond the calibrations held become further calibrations.
    ResizeCalibrations(GetCount() + 1);
    GetCalibration(GetCount() - 1)->Registrate(list, access, user);
}

void RunlenData::Registrate(XLoadList* list, short access, void* user)
{
    using Link = XLoadList::LoaderLink;
    RunlenList::Registrate(list, access, user);
    // The k-th entry of tag 101 goes to the k-th calibration.
    for (const auto& c : GetCalibrations())
        list->Registrate(101, XLoadList::RegisterLink(c.get(), &Calibration::Registrate), user);
    // Registered after the existing calibrations, so that it gets the entries beyond theirs.
    // Saving leaves it out, since it adds a calibration whenever it runs.
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT)
        list->Registrate(101, XLoadList::RegisterLink(this, &RunlenData::ReadCalibration), user);
    // An import ends here and takes the calibrations without the raw size, steps, tables and
    // grids.
    if (access != XLOAD_LOAD && access != XLOAD_SAVE) return;
    list->Registrate(TAG_RAW_SIZE, &m_rawSize);
    list->Registrate(TAG_DIVISORS, &m_divisors);
    list->Registrate(TAG_STEPS, &m_steps);
    const bool read = access == XLOAD_LOAD;
    struct Tables
    {
        short table, grid, first, last;
        Direction* d;
    };
    for (const Tables& t : {Tables{TAG_STD_VERTICAL, TAG_GRID_VERTICAL, TAG_VERTICAL_FIRST,
                                   TAG_VERTICAL_LAST, &m_vertical},
                            Tables{TAG_STD_HORIZONTAL, TAG_GRID_HORIZONTAL, TAG_HORIZONTAL_FIRST,
                                   TAG_HORIZONTAL_LAST, &m_horizontal}}) {
        // The lambdas copy this pointer rather than refer to t, whose array is gone after the
        // loop. They point into this object, which must therefore outlive the list's use of them.
        Direction* d = t.d;
        if (read) {
            list->Registrate(t.table,
                             Link([d](XLoader* l, void*) { (void)ReadRunlenTable(l, d->table); }));
            list->Registrate(t.grid,
                             Link([d](XLoader* l, void*) { (void)ReadRunlenVector(l, d->grid); }));
        } else {
            list->Registrate(t.table,
                             Link([d](XLoader* l, void* u) { (void)d->table.Write(l, u); }));
            list->Registrate(t.grid,
                             Link([d](XLoader* l, void*) { (void)WriteRunlenVector(l, d->grid); }));
        }
        list->Registrate(t.first, &d->first);
        list->Registrate(t.last, &d->last);
    }
}

void RunlenData::Paste(const RunlenData& other)
{
    RunlenList::Paste(other);
    GetCali().ImportData(other.GetCali());
}
