/*
 * Finds colonies in a grey scale image by outlining regions inside a window of levels and
 * narrowing that window step by step. StartRange gives the first window; Expand turns a window
 * into candidates, which are either accepted or searched again in a narrower one, and large round
 * regions in which nothing was accepted may be kept whole. SearchColonyLevels does this with its
 * own stack and an index, SearchColonyLevelsRecursive with plain recursion and list scans. Both
 * set the area first and share the count of accepted colonies and the order in which candidates
 * were met. Separate tests drop colonies that overlap background regions.
 */
#include "modules/colonies/colony_search.h"

#include "base/progress.h"
#include "data2d/region/contour_polygon.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/polygon_overlay.h"
#include "gui/x_output.h"
#include "image/lines/image_line_list.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/colonies/colony_param.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

using SV::T_POINT;
using LPoint = T_POINT<int32_t>;

namespace {

// The lowest and highest level of the pixels visited.
class LevelSpanArea : public GrayScaleImageRawData::LevelCalcArea
{
public:
    void ProcessPixel(int32_t, int32_t, int32_t level) override
    {
        m_low = std::min(m_low, level);
        m_high = std::max(m_high, level);
    }
    void ProcessRun(const PixelRun& run) override
    {
        // Works on local copies and writes the members back once after the run.
        int32_t low = m_low, high = m_high;
        run.ForEachLevel([&](int32_t level) {
            low = level < low ? level : low;
            high = level > high ? level : high;
        });
        m_low = low;
        m_high = high;
    }
    bool Found() const { return m_low <= m_high; }
    int32_t Low() const { return m_low; }
    int32_t High() const { return m_high; }

private:
    // The limits start crossed, so Found stays false until a pixel has been visited.
    int32_t m_low = std::numeric_limits<int32_t>::max();
    int32_t m_high = std::numeric_limits<int32_t>::min();
};

// The runs come in the order the region delivers; callers that use a binary search sort them with
// ByRow first.
std::vector<ImageLineSegment> Runs(RegionOverlay& region)
{
    ImageLineList list;
    region.BuildLineList(list);
    return std::vector<ImageLineSegment>(list.begin(), list.end());
}

bool ByRow(const ImageLineSegment& a, const ImageLineSegment& b)
{
    return a.GetY() != b.GetY() ? a.GetY() < b.GetY() : a.GetXs() < b.GetXs();
}

// Some run of the row-sorted runs holds the point.
bool OnRuns(const std::vector<ImageLineSegment>& sorted, const LPoint& p)
{
    // Jumps to the first run of the row and then tries each run of that row; both ends of a run
    // belong to it.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), p.Y(),
                               [](const ImageLineSegment& s, int32_t y) { return s.GetY() < y; });
    for (; it != sorted.end() && it->GetY() == p.Y(); ++it)
        if (p.X() >= it->GetXs() && p.X() <= it->GetXe()) return true;
    return false;
}

// Some run of the first list shares a column with a run of the second on
// its row; the second sorted by row.
bool ShareAPixel(const std::vector<ImageLineSegment>& runs,
                 const std::vector<ImageLineSegment>& sorted)
{
    for (const ImageLineSegment& r : runs) {
        auto it =
            std::lower_bound(sorted.begin(), sorted.end(), r.GetY(),
                             [](const ImageLineSegment& s, int32_t y) { return s.GetY() < y; });
        // Two runs share a pixel when each begins no later than the other ends: 3 to 7 and 7 to 9
        // meet in column 7, 3 to 6 and 7 to 9 do not.
        for (; it != sorted.end() && it->GetY() == r.GetY(); ++it)
            if (it->GetXs() <= r.GetXe() && r.GetXs() <= it->GetXe()) return true;
    }
    return false;
}

// Bounding rectangles that overlap or touch, in 32-bit coordinates.
bool BoundsMeet(const SV::T_RECTANGLE<int32_t>& a, const SV::T_RECTANGLE<int32_t>& b)
{
    return !(a.Right() < b.Left() || b.Right() < a.Left() || a.Bottom() < b.Top() ||
             b.Bottom() < a.Top());
}

// The row-sorted runs hold the pixels from xs to xe of row y.
bool Covers(const std::vector<ImageLineSegment>& sorted, int32_t y, int32_t xs, int32_t xe)
{
    // One single run has to hold the whole span; a span spread over two runs of the row does not
    // count as covered.
    auto it =
        std::lower_bound(sorted.begin(), sorted.end(), y,
                         [](const ImageLineSegment& s, int32_t row) { return s.GetY() < row; });
    for (; it != sorted.end() && it->GetY() == y; ++it)
        if (it->GetXs() <= xs && xe <= it->GetXe()) return true;
    return false;
}

// Every pixel of the runs has its four neighbours in the row-sorted area.
bool ClearOfTheEdge(const std::vector<ImageLineSegment>& runs,
                    const std::vector<ImageLineSegment>& area)
{
    // A region without runs counts as not clear, so it is never kept whole.
    if (runs.empty()) return false;
    for (const ImageLineSegment& r : runs) {
        const int32_t y = r.GetY();
        // A run from 5 to 8 on row 10 needs 4 to 9 on row 10 and 5 to 8 on rows 9 and 11. The
        // limit tests come first because the steps to the neighbours would overflow at the ends of
        // the range.
        if (r.GetXs() == INT32_MIN || r.GetXe() == INT32_MAX || y == INT32_MIN || y == INT32_MAX ||
            !Covers(area, y, r.GetXs() - 1, r.GetXe() + 1) ||
            !Covers(area, y - 1, r.GetXs(), r.GetXe()) ||
            !Covers(area, y + 1, r.GetXs(), r.GetXe()))
            return false;
    }
    return true;
}

bool SamePoints(const RegionOverlay& a, const RegionOverlay& b)
{
    // Fewer than three points make no outline, so two empty regions do not pass as the same.
    return a.Points().size() >= 3 && a.Points() == b.Points();
}

} // namespace

// ------------------------------------------------------------------- frames

struct ColonySearch::Frame
{
    // One window still being searched, standing for one call of Recurse. The candidate is held by
    // a shared pointer so that the raw region pointer stays valid; for the first frame it is null,
    // as the caller owns that region.
    Frame(std::shared_ptr<RegionOverlay> candidate, RegionOverlay* r, int32_t low, int32_t high)
        : keep(std::move(candidate)), region(r), lower(low), upper(high)
    {
    }

    std::shared_ptr<RegionOverlay> keep; // the candidate searched, when it is one
    RegionOverlay* region = nullptr;
    int32_t lower = 0;
    int32_t upper = 0;
    // Set on the first visit, so that a frame returned to after a deeper search is not outlined
    // again.
    bool expanded = false;
    // A too large candidate, the colonies accepted before its search, and
    // the too large ones below it still to be counted whole.
    std::shared_ptr<PolygonOverlay> tooLarge;
    int64_t acceptedBefore = 0;
    std::vector<std::shared_ptr<PolygonOverlay>> whole;
    std::vector<std::shared_ptr<PolygonOverlay>> candidates;
    // The candidate to go on with once a deeper frame has been popped.
    size_t next = 0;
};

// The colonies found so far with their runs, by first row and by the cells
// their bounds cover.
class ColonySearch::Index
{
public:
    // Files a colony under its first row and under each cell its bounds cover; columns 30 to 70
    // lie in cells 0, 1 and 2. A colony without runs is entered but neither lookup can find it.
    void Add(RegionOverlay* colony)
    {
        Entry e;
        e.colony = colony;
        e.order = int64_t(m_entries.size());
        e.runs = Runs(*colony);
        // The position the entry will have after the push_back at the end; the lookups store this
        // number, so entries must never be moved or erased.
        const int32_t k = int32_t(m_entries.size());
        m_byColony[colony] = k;
        if (!e.runs.empty()) {
            e.firstRow = e.runs.front().GetY();
            e.lastRow = e.runs.back().GetY();
            e.sorted = e.runs;
            std::sort(e.sorted.begin(), e.sorted.end(), ByRow);
            int32_t l = e.runs[0].GetXs(), r = e.runs[0].GetXe(), t = e.sorted.front().GetY(),
                    b = e.sorted.back().GetY();
            for (const ImageLineSegment& s : e.runs) {
                l = std::min(l, s.GetXs());
                r = std::max(r, s.GetXe());
            }
            m_byFirstRow[e.firstRow].push_back(k);
            for (int64_t cy = Cell(t); cy <= Cell(b); ++cy)
                for (int64_t cx = Cell(l); cx <= Cell(r); ++cx)
                    m_cells[Key(cx, cy)].push_back(k);
        }
        m_entries.push_back(std::move(e));
    }

    void Remove(const RegionOverlay* colony)
    {
        auto it = m_byColony.find(colony);
        if (it == m_byColony.end()) return;
        // Only marked, because erasing the entry would shift the numbers kept in the lookups.
        m_entries[size_t(it->second)].alive = false;
        m_dead.insert(colony);
    }

    bool IsDead(const XOverlayData* o) const
    {
        // An overlay of another type casts to null, which is never entered among the dead.
        return m_dead.count(dynamic_cast<const RegionOverlay*>(o)) > 0;
    }

    // The earliest added living colony whose first run holds a corner point of the new one, or
    // null. Buckets are visited in the order of the points, so the order number, not the first
    // hit, has to decide.
    RegionOverlay* TopRunTouch(const RegionOverlay& colony) const
    {
        const Entry* best = nullptr;
        for (const LPoint& v : colony.Points()) {
            auto it = m_byFirstRow.find(v.Y());
            if (it == m_byFirstRow.end()) continue;
            for (int32_t k : it->second) {
                const Entry& e = m_entries[size_t(k)];
                if (!e.alive || (best && best->order <= e.order)) continue;
                const ImageLineSegment& first = e.runs.front();
                if (v.X() >= first.GetXs() && v.X() <= first.GetXe()) best = &e;
            }
        }
        return best ? best->colony : nullptr;
    }

    // The earliest added living colony whose rows span the new one and whose runs hold its first
    // point, or null. Looking in one cell is enough: a colony that holds the point has that
    // point's cell among those its bounds cover.
    RegionOverlay* Enclosing(const RegionOverlay& colony) const
    {
        const std::vector<LPoint>& points = colony.Points();
        if (points.empty()) return nullptr;
        int32_t top = points[0].Y(), bottom = top;
        for (const LPoint& v : points) {
            top = std::min(top, v.Y());
            bottom = std::max(bottom, v.Y());
        }
        const LPoint first = points[0];
        auto it = m_cells.find(Key(Cell(first.X()), Cell(first.Y())));
        if (it == m_cells.end()) return nullptr;
        const Entry* best = nullptr;
        for (int32_t k : it->second) {
            const Entry& e = m_entries[size_t(k)];
            if (!e.alive || (best && best->order <= e.order)) continue;
            if (top >= e.firstRow && bottom <= e.lastRow && OnRuns(e.sorted, first)) best = &e;
        }
        return best ? best->colony : nullptr;
    }

private:
    struct Entry
    {
        RegionOverlay* colony = nullptr;
        int64_t order = 0;
        std::vector<ImageLineSegment> runs; // as the region gives them
        std::vector<ImageLineSegment> sorted;
        int32_t firstRow = 0;
        int32_t lastRow = 0;
        bool alive = true;
    };
    static constexpr int kCellShift = 5;
    // Cells are 32 pixels wide: 31 lies in cell 0, 32 in cell 1. The shift rounds down, so -1 lies
    // in cell -1 and not in cell 0.
    static int64_t Cell(int64_t v) { return v >> kCellShift; }
    // Column cell in the upper half, row cell in the lower; the mask keeps a negative row from
    // spilling into the upper half.
    static int64_t Key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }

    std::vector<Entry> m_entries;
    std::unordered_map<const RegionOverlay*, int32_t> m_byColony;
    std::unordered_map<int32_t, std::vector<int32_t>> m_byFirstRow;
    std::unordered_map<int64_t, std::vector<int32_t>> m_cells;
    std::unordered_set<const RegionOverlay*> m_dead;
};

// -------------------------------------------------------------- ColonySearch

ColonySearch::ColonySearch(const GrayScaleImageRawData& raw, const CCSearchParam& settings)
    : m_raw(raw)
{
    m_settings.sensitivity = settings.GetSensitivity();
    m_settings.minActivity = settings.GetMinActivity();
    m_settings.minArea = settings.GetMinArea();
    m_settings.maxArea = settings.GetMaxArea();
    m_settings.circularity = settings.GetCircularity();
}

ColonySearch::ColonySearch(const GrayScaleImageRawData& raw, const Settings& settings)
    : m_raw(raw), m_settings(settings)
{
    // DeeperStep divides by this value, so it must not be 0.
    if (m_settings.sensitivity < 1) m_settings.sensitivity = 1;
}

ColonySearch::~ColonySearch() = default;

// Gives the first window of levels and tells whether it is at least one sensitivity step wide.
// Without a lowest activity it runs from 0 to the highest level. An image without levels fails the
// last test, since the sensitivity is at least 1.
bool ColonySearch::StartRange(int32_t& lower, int32_t& upper) const
{
    const SmartActivityLookUp& table = m_raw.GetActivityLookUp();
    const int32_t top = m_raw.GetMaxLevel();
    lower = 0;
    upper = top;
    if (m_settings.minActivity > 0 && top >= 0) {
        const int32_t at = table.GetIndex(m_settings.minActivity);
        // Either way round the window holds the activities of at least the minimum.
        if (m_raw.GetLevelActivity(0) > m_raw.GetLevelActivity(top))
            upper = at;
        else
            lower = at;
    }
    return int64_t(upper) - lower >= m_settings.sensitivity;
}

// Outlines the region at the frame's window and collects the outlines worth looking at as
// candidates. The limits and their flag must be set before Integrate, after which the level
// contour is read. False means cancelled; the contour is emptied on each way out.
bool ColonySearch::Expand(Frame& frame, XProgress* progress)
{
    RegionOverlay& region = *frame.region;
    region.SetLimits(SV::T_RANGE<int32_t>(frame.lower, frame.upper), m_raw.GetMaxLevel());
    region.SetFlag(REGFLAG_LIMITS, true);
    region.Integrate(m_raw);
    ++m_statistics.frames;
    PolyContour& contour = region.GetLevelContour();
    for (size_t i = 0; i < contour.Count(); ++i) {
        if (progress && !progress->IncrProgress(1)) {
            contour.Clear();
            return false;
        }
        ContourData data;
        data.x = contour[i].GetStart().X();
        data.y = contour[i].GetStart().Y();
        data.status = 0;
        data.contour = contour[i];
        ContourRegion outline;
        outline.SetContourData(data);
        std::shared_ptr<PolygonOverlay> polygon = ContourPolygon::CreatePolygonOverlay(outline);
        if (!polygon) {
            // What cannot be made a region ends this window; what was found stays.
            contour.Clear();
            frame.candidates.clear();
            return true;
        }
        ++m_statistics.outlines;
        polygon->Integrate(m_raw);
        const double area = polygon->GetArea(), integral = polygon->GetIntegral();
        // Besides the smallest area, the mean activity must not lie below the lowest one: area 40,
        // minimum 3 and integral 100 fail, as 120 is more than 100.
        if (area >= m_settings.minArea && integral != 0 &&
            !(polygon->GetMinActivity() * area > integral))
            frame.candidates.push_back(std::move(polygon));
    }
    contour.Clear();
    return true;
}

bool ColonySearch::TooLarge(const RegionOverlay& candidate) const
{
    // The limit itself is already too large: with a largest area of 300, a candidate of 300 is
    // rejected and one of 299 is not.
    return !(m_settings.maxArea > candidate.GetArea());
}

// Rejected candidates are not lost: both searches go on into them with a narrower window. The size
// is tested first, which spares the circularity of large regions.
bool ColonySearch::Rejected(PolygonOverlay& candidate) const
{
    if (TooLarge(candidate)) return true;
    if (m_settings.circularity == 0) return false;
    (void)candidate.CalcPerimeter();
    const double c = candidate.CalcCircularity();
    return c == 0 || c < m_settings.circularity;
}

// Whether a too large candidate may count as one colony: round enough, and nowhere at the edge of
// the searched area. The second test reads m_area, so SetArea must have run for this search.
bool ColonySearch::KeptWhole(PolygonOverlay& candidate) const
{
    if (m_settings.circularity != 0) {
        (void)candidate.CalcPerimeter();
        const double c = candidate.CalcCircularity();
        if (c == 0 || c < m_settings.circularity) return false;
    }
    return ClearOfTheEdge(Runs(candidate), m_area);
}

void ColonySearch::SetArea(RegionOverlay& region)
{
    m_area = Runs(region);
    // Covers finds rows in this list by binary search and relies on the order.
    std::sort(m_area.begin(), m_area.end(), ByRow);
}

// How far the window moves for the next search, growing with the candidate's contrast. Levels 60
// apart at sensitivity 4 give k = 15 and a step of 1 + 3 = 4. The step is negative where higher
// activities have lower levels, and 0 for a candidate whose span is below the sensitivity.
int32_t ColonySearch::DeeperStep(const RegionOverlay& candidate) const
{
    const SmartActivityLookUp& table = m_raw.GetActivityLookUp();
    const int32_t k =
        (table.GetIndex(candidate.GetMaxActivity()) - table.GetIndex(candidate.GetMinActivity())) /
        m_settings.sensitivity;
    return (k > 0 ? 1 : k < 0 ? -1 : 0) + k / 5;
}

bool ColonySearch::DeeperRange(const RegionOverlay& candidate, int32_t lower, int32_t upper,
                               int32_t& newLower, int32_t& newUpper) const
{
    const int32_t step = DeeperStep(candidate);
    if (step == 0) return false;
    // The window is cut at its weak end: from 0 to 255, a step of 4 gives 4 to 255 and a step of
    // -4 gives 0 to 251.
    newLower = step > 0 ? lower + step : lower;
    newUpper = step > 0 ? upper : upper + step;
    return newLower < newUpper;
}

// The lowest and highest level inside the region; low and high are left alone when it returns
// false.
bool ColonySearch::LevelSpan(RegionOverlay& region, int32_t& low, int32_t& high) const
{
    LevelSpanArea area;
    ImageLineList list;
    region.BuildLineList(list);
    area.SetLineList(list);
    if (!m_raw.ProcessCalcArea(area) || !area.Found()) return false;
    low = area.Low();
    high = area.High();
    return true;
}

void ColonySearch::Paint(const ColonyList& list,
                         const std::shared_ptr<PolygonOverlay>& colony) const
{
    if (!m_output || !m_output->GetOutputDevice()) return;
    // Only the new colony: the ones before are on the screen already.
    ImgOverlayList one;
    one.Activate(list.IsActive());
    one.push_back(colony);
    one.PaintOverlays(*m_output);
}

// Adds a colony and takes out at most one earlier one that it touches or lies in, so the search
// moves from a wide outline to the tighter one inside it. The touch test goes first and the
// enclosing test runs only if that finds nothing. With an index both questions go to it, otherwise
// the list is scanned.
void ColonySearch::Accept(ColonyList& list, uint16_t group,
                          const std::shared_ptr<PolygonOverlay>& colony, Index* index)
{
    RegionOverlay* replaced = index ? index->TopRunTouch(*colony) : FindTopRunTouch(*colony, list);
    if (!replaced)
        replaced = index ? index->Enclosing(*colony) : FindEnclosingColony(*colony, list);
    if (replaced) {
        if (index) {
            // Taken out of the list in one pass at the end.
            index->Remove(replaced);
        } else {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const OverlayPtr& o) { return o.get() == replaced; }),
                       list.end());
        }
    }
    // Never lowered for a replaced colony, so comparing two readings shows whether anything was
    // accepted in between even if the list did not grow.
    ++m_accepted;
    colony->StateSet(OVRSTATE_SELECTED, true);
    colony->SetRegionNumber(list.NewColonyNumber());
    colony->SetGroupNumber(group);
    list.push_back(colony);
    if (index) index->Add(colony.get());
    Paint(list, colony);
}

void ColonySearch::Met(const RegionOverlay& candidate)
{
    // A candidate released earlier may have left its address to this one.
    m_met[&candidate] = m_metCount++;
}

// Sorts by the moment a candidate was met. This is needed because regions kept whole are accepted
// only after the search below them has ended: one met third may enter the list after one met
// seventh. Overlays not met here get -1 and stay in front in their old order; colony numbers are
// not changed.
void ColonySearch::PutInOrder(ColonyList& list) const
{
    auto met = [&](const OverlayPtr& o) {
        const auto it = m_met.find(o.get());
        return it == m_met.end() ? int64_t(-1) : it->second;
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const OverlayPtr& a, const OverlayPtr& b) { return met(a) < met(b); });
}

void ColonySearch::AcceptWhole(ColonyList& list, uint16_t group,
                               const std::shared_ptr<PolygonOverlay>& colony, Index* index)
{
    ++m_statistics.kept;
    Accept(list, group, colony, index);
}

// The search with its own stack, so its depth does not use up the call stack. A frame is outlined
// once, its candidates are taken in turn, and a rejected one that can go deeper pushes a new
// frame; the loop then returns to the frame below when that is done. On cancelling, the list is
// emptied and false returned.
bool ColonySearch::SearchColonyLevels(ColonyList& list, uint16_t group, RegionOverlay& region,
                                      int32_t lower, int32_t upper, XProgress* progress)
{
    SetArea(region);
    // Starts empty: only colonies accepted in this call can be replaced, not those the list
    // already holds.
    Index index;
    std::vector<Frame> stack;
    stack.emplace_back(nullptr, &region, lower, upper);
    auto cancel = [&]() {
        list.clear();
        return false;
    };
    while (!stack.empty()) {
        m_statistics.maxDepth = std::max(m_statistics.maxDepth, int32_t(stack.size()));
        if (!stack.back().expanded) {
            stack.back().expanded = true;
            if (!Expand(stack.back(), progress)) return cancel();
        }
        // This reference is valid only until the next emplace_back, which may move the frames; the
        // loop is therefore left right after pushing.
        Frame& frame = stack.back();
        bool deeper = false;
        while (frame.next < frame.candidates.size()) {
            std::shared_ptr<PolygonOverlay> candidate = frame.candidates[frame.next++];
            Met(*candidate);
            if (progress && !progress->IncrProgress(1)) return cancel();
            // An accepted candidate is not searched further.
            if (!Rejected(*candidate)) {
                Accept(list, group, candidate, &index);
                continue;
            }
            const bool tooLarge = TooLarge(*candidate);
            int32_t newLower = 0, newUpper = 0;
            if (!DeeperRange(*candidate, frame.lower, frame.upper, newLower, newUpper)) {
                // No window left above it (a flat candidate is dropped).
                if (tooLarge && DeeperStep(*candidate) != 0 && KeptWhole(*candidate))
                    frame.whole.push_back(candidate);
                continue;
            }
            // A candidate that is its whole region comes back unchanged as long
            // as the window holds all its levels: to the first that does not.
            int32_t low = 0, high = 0;
            if (SamePoints(*candidate, *frame.region) && LevelSpan(*candidate, low, high) &&
                newLower <= low && newUpper >= high) {
                // Only one end of the window has moved, and the difference at that end is the
                // step.
                const int32_t step =
                    newLower != frame.lower ? newLower - frame.lower : newUpper - frame.upper;
                int64_t repeats = 0;
                if (step > 0) {
                    // With a new lower end of 4, a step of 4 and a lowest level of 30, the windows
                    // from 4 to 28 change nothing: (30 - 4) / 4 + 1 = 7 repeats, and the search
                    // goes on at 32.
                    repeats = (int64_t(low) - newLower) / step + 1;
                    newLower = int32_t(newLower + repeats * step);
                } else {
                    // The same from above: an upper end of 251, a step of -4 and a highest level
                    // of 240 give 3 repeats and go on at 239.
                    repeats = (int64_t(newUpper) - high) / -step + 1;
                    newUpper = int32_t(newUpper + repeats * step);
                }
                m_statistics.jumps += repeats;
                // The region it repeats is kept whole, or not, when its own
                // search ends.
                if (!(newLower < newUpper)) continue;
            }
            const int64_t before = m_accepted;
            stack.emplace_back(candidate, candidate.get(), newLower, newUpper);
            stack.back().acceptedBefore = before;
            // Stays null for a candidate that is merely not round, and CountWhole then does
            // nothing for it.
            if (tooLarge) stack.back().tooLarge = candidate;
            deeper = true;
            break;
        }
        if (!deeper) {
            // Moved out before the pop, as the frame is destroyed with it and its results are
            // still needed.
            Frame done = std::move(stack.back());
            stack.pop_back();
            Wholes whole = std::move(done.whole);
            // The first frame has no candidate of its own, so what it holds is accepted without a
            // further question.
            if (done.keep) {
                CountWhole(done.tooLarge, m_accepted - done.acceptedBefore, whole);
                if (m_accepted == done.acceptedBefore && !stack.empty()) {
                    // Nothing found below: the parent's candidate may still stand for it.
                    for (auto& w : whole)
                        stack.back().whole.push_back(std::move(w));
                    continue;
                }
            }
            // Something was accepted below, or this is the first frame: no outer candidate can
            // stand for these any more, so they become colonies now.
            for (const auto& w : whole)
                AcceptWhole(list, group, w, &index);
        }
    }
    // Replaced colonies stayed in the list until here, which also kept their addresses from being
    // used again while the index still knew them.
    if (!list.empty())
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const OverlayPtr& o) { return index.IsDead(o.get()); }),
                   list.end());
    PutInOrder(list);
    return true;
}

// The same search by recursion, without the index and without jumping over repeated windows. Each
// acceptance scans the list, and here colonies the list held before can be replaced as well.
bool ColonySearch::SearchColonyLevelsRecursive(ColonyList& list, uint16_t group,
                                               RegionOverlay& region, int32_t lower, int32_t upper,
                                               XProgress* progress)
{
    SetArea(region);
    Wholes whole;
    if (!Recurse(list, group, region, lower, upper, progress, whole)) return false;
    for (const auto& w : whole)
        AcceptWhole(list, group, w, nullptr);
    PutInOrder(list);
    return true;
}

// Searches one window and those below it. The regions that may still be kept whole go back through
// whole, and the caller decides whether a larger one takes their place.
bool ColonySearch::Recurse(ColonyList& list, uint16_t group, RegionOverlay& region, int32_t lower,
                           int32_t upper, XProgress* progress, Wholes& whole)
{
    Frame frame(nullptr, &region, lower, upper);
    if (!Expand(frame, progress)) {
        list.clear();
        return false;
    }
    for (const std::shared_ptr<PolygonOverlay>& candidate : frame.candidates) {
        Met(*candidate);
        if (progress && !progress->IncrProgress(1)) {
            list.clear();
            return false;
        }
        if (!Rejected(*candidate)) {
            Accept(list, group, candidate, nullptr);
            continue;
        }
        const int64_t before = m_accepted;
        Wholes below;
        int32_t newLower = 0, newUpper = 0;
        if (DeeperRange(*candidate, lower, upper, newLower, newUpper)) {
            if (!Recurse(list, group, *candidate, newLower, newUpper, progress, below)) {
                list.clear();
                return false;
            }
        } else if (DeeperStep(*candidate) == 0) {
            continue;
        }
        CountWhole(TooLarge(*candidate) ? candidate : nullptr, m_accepted - before, below);
        // Nothing accepted below: the decision is handed up. Otherwise the regions kept below are
        // final.
        if (m_accepted == before) {
            for (auto& w : below)
                whole.push_back(std::move(w));
        } else {
            for (const auto& w : below)
                AcceptWhole(list, group, w, nullptr);
        }
    }
    return true;
}

// Decides between a too large candidate and the regions kept below it. With none or one below, the
// candidate takes their place if KeptWhole agrees; with two or more, or with any colony accepted
// below, the list stays as it is.
void ColonySearch::CountWhole(const std::shared_ptr<PolygonOverlay>& candidate, int64_t accepted,
                              Wholes& below) const
{
    // One colony as it stands at the outermost level where it is one round
    // candidate; where it parts into several, those count.
    if (!candidate || accepted != 0 || below.size() > 1 || !KeptWhole(*candidate)) return;
    below.assign(1, candidate);
}

// ------------------------------------------------------- the plain tests

RegionOverlay* ColonySearch::FindTopRunTouch(const RegionOverlay& colony, const ColonyList& list)
{
    for (const OverlayPtr& o : list) {
        auto* c = dynamic_cast<PolygonOverlay*>(o.get());
        if (!c) continue;
        const std::vector<ImageLineSegment> runs = Runs(*c);
        if (runs.empty()) continue;
        const ImageLineSegment& first = runs.front();
        for (const LPoint& v : colony.Points())
            if (v.Y() == first.GetY() && v.X() >= first.GetXs() && v.X() <= first.GetXe()) return c;
    }
    return nullptr;
}

// The list scan for Index::Enclosing. Every point must lie in the colony's rows, but only the
// first is tested against the runs.
RegionOverlay* ColonySearch::FindEnclosingColony(const RegionOverlay& colony,
                                                 const ColonyList& list)
{
    const std::vector<LPoint>& points = colony.Points();
    if (points.empty()) return nullptr;
    for (const OverlayPtr& o : list) {
        auto* c = dynamic_cast<PolygonOverlay*>(o.get());
        if (!c) continue;
        const std::vector<ImageLineSegment> runs = Runs(*c);
        if (runs.empty()) continue;
        const int32_t top = runs.front().GetY(), bottom = runs.back().GetY();
        bool inRows = true;
        for (const LPoint& v : points)
            if (v.Y() < top || v.Y() > bottom) {
                inRows = false;
                break;
            }
        if (!inRows) continue;
        for (const ImageLineSegment& r : runs)
            if (r.GetY() == points[0].Y() && points[0].X() >= r.GetXs() &&
                points[0].X() <= r.GetXe())
                return c;
    }
    return nullptr;
}

// True when the colony shares at least one pixel with a background region. Bounds are compared
// first, and the colony's runs are built once, when the first bounds meet.
bool ColonySearch::OverlapsBackground(RegionOverlay& colony, const ColonyList& backgrounds)
{
    const SV::T_RECTANGLE<int32_t> bounds = colony.GetBounds(false);
    std::vector<ImageLineSegment> runs;
    bool built = false;
    for (const OverlayPtr& o : backgrounds) {
        auto* bkg = dynamic_cast<RegionOverlay*>(o.get());
        if (!bkg || !BoundsMeet(bounds, bkg->GetBounds(false))) continue;
        if (!built) {
            runs = Runs(colony);
            built = true;
        }
        if (runs.empty()) return false;
        std::vector<ImageLineSegment> theirs = Runs(*bkg);
        if (theirs.empty()) continue;
        std::sort(theirs.begin(), theirs.end(), ByRow);
        if (ShareAPixel(runs, theirs)) return true;
    }
    return false;
}

// Removes the colonies that share a pixel with a background region and returns how many went. The
// background runs are built and sorted once for the whole list rather than for each colony.
int32_t ColonySearch::RemoveBackgroundColonies(ColonyList& list, const ColonyList& backgrounds)
{
    struct Bkg
    {
        SV::T_RECTANGLE<int32_t> bounds;
        std::vector<ImageLineSegment> sorted;
    };
    std::vector<Bkg> regions;
    for (const OverlayPtr& o : backgrounds)
        if (auto* bkg = dynamic_cast<RegionOverlay*>(o.get())) {
            Bkg b{bkg->GetBounds(false), Runs(*bkg)};
            if (b.sorted.empty()) continue;
            std::sort(b.sorted.begin(), b.sorted.end(), ByRow);
            regions.push_back(std::move(b));
        }
    if (regions.empty()) return 0;
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const OverlayPtr& o) {
                                  auto* colony = dynamic_cast<RegionOverlay*>(o.get());
                                  // Overlays that are no regions stay in the list.
                                  if (!colony) return false;
                                  const SV::T_RECTANGLE<int32_t> bounds = colony->GetBounds(false);
                                  std::vector<ImageLineSegment> runs;
                                  bool built = false;
                                  for (const Bkg& b : regions) {
                                      if (!BoundsMeet(bounds, b.bounds)) continue;
                                      if (!built) {
                                          runs = Runs(*colony);
                                          built = true;
                                      }
                                      if (ShareAPixel(runs, b.sorted)) return true;
                                  }
                                  return false;
                              }),
               list.end());
    return int32_t(before - list.size());
}
