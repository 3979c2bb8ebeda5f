/*
 * Collects one connected area of pixels at or above a level, fed row by row by a caller that walks
 * the window. GetFirst clears the previous result and names the first row, the pixel calls build
 * runs through the one open run, and GetNext closes that run and names the next row. When the rows
 * are used up, GetNext grows the area from the kept runs, so the bounds and centroid are
 * meaningful only after it has returned false.
 */
#include "lanefind/xm/band_area.h"

#include <algorithm>
#include <climits>

namespace {

// Window edges are summed in 64 bits and brought back into range here: a start of 2147483000 plus
// a half width of 1000 gives 2147483647 instead of overflowing.
int32_t AreaClamp(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

} // namespace

CalcBandArea::CalcBandArea(const Point& start, const Rect& limit, int32_t halfX, int32_t halfY,
                           double level, int32_t minimumRun)
    : m_start(start), m_limit(limit), m_halfX(std::max(halfX, 0)), m_halfY(std::max(halfY, 0)),
      m_level(level), m_minimumRun(minimumRun)
{
}

CalcBandArea::~CalcBandArea() = default;

bool CalcBandArea::GetFirst(ImageLineSegment& segment)
{
    m_row = std::max(m_limit.Top(), AreaClamp(int64_t(m_start.Y()) - m_halfY));
    m_firstRow = m_row;
    m_firstColumn = std::max(m_limit.Left(), AreaClamp(int64_t(m_start.X()) - m_halfX));
    m_lastRow = std::min(AreaClamp(int64_t(m_start.Y()) + m_halfY), m_limit.Bottom());
    m_lastColumn = std::min(AreaClamp(int64_t(m_start.X()) + m_halfX), m_limit.Right());
    m_open.reset();
    m_area.clear();
    m_pending.clear();
    m_collected.clear();
    // One list per window row, so rows 10 to 14 give five. A window without rows gives none, and
    // the range checks on the row index then reject every lookup.
    m_byRow.assign(size_t(std::max<int64_t>(0, int64_t(m_lastRow) - m_firstRow + 1)), {});
    segment = ImageLineSegment(m_row, m_firstColumn, m_lastColumn);
    return true;
}

void CalcBandArea::CloseRun(bool always)
{
    if (!m_open) return;
    const int64_t length = int64_t(m_open->last) - m_open->first + 1;
    // The length must exceed the minimum: with a minimum of 3, columns 5 to 7 are dropped and 5 to
    // 8 kept. The row list stores the index into m_pending, so m_pending and m_collected must grow
    // together.
    if (always || length > m_minimumRun) {
        const int64_t at = int64_t(m_open->row) - m_firstRow;
        if (at >= 0 && at < int64_t(m_byRow.size())) {
            m_byRow[size_t(at)].push_back(m_pending.size());
            m_pending.push_back(m_open);
            m_collected.push_back(0);
        }
    }
    m_open.reset();
}

void CalcBandArea::ProcessPixel(int32_t x, int32_t y, double activity, int32_t)
{
    if (activity < m_level) {
        CloseRun(false);
    } else if (m_open) {
        m_open->last = x;
    } else {
        // Each run gets its own object, because a kept run stays shared with m_pending after
        // m_open lets go of it.
        m_open = std::make_shared<BandSegment>(y, x, x);
    }
}

void CalcBandArea::ProcessRun(const PixelRun& run)
{
    // The runs of the row as column pairs first; records only for the
    // runs that close.
    const double* table = run.activity;
    const double level = m_level;
    int32_t x = run.column;
    // A run left open by an earlier call for the same row is carried on, so a row may arrive in
    // several pieces.
    bool open = m_open != nullptr;
    int32_t first = open ? m_open->first : 0, last = open ? m_open->last : 0;
    run.ForEachLevel([&](int32_t v) {
        if (table[v] < level) {
            if (open) {
                // CloseRun reads m_open, which may be unset or hold an old last column, so it is
                // rebuilt from the local columns first.
                m_open = std::make_shared<BandSegment>(run.line, first, last);
                CloseRun(false);
                open = false;
            }
        } else if (open) {
            last = x;
        } else {
            open = true;
            first = last = x;
        }
        ++x;
    });
    if (open)
        m_open = std::make_shared<BandSegment>(run.line, first, last);
    else
        m_open.reset();
}

bool CalcBandArea::GetNext(ImageLineSegment& segment)
{
    // A run open at the window's edge is kept whatever its length.
    CloseRun(true);
    ++m_row;
    if (m_row <= m_lastRow) {
        segment = ImageLineSegment(m_row, m_firstColumn, m_lastColumn);
        return true;
    }
    // The peak's own run may have been dropped as too short or lie below the level; a one-pixel
    // run then serves as the seed.
    const std::shared_ptr<BandSegment>* covering = PendingAt(m_start.Y(), m_start.X());
    Grow(covering ? *covering
                  : std::make_shared<BandSegment>(m_start.Y(), m_start.X(), m_start.X()));
    return false;
}

const std::shared_ptr<BandSegment>* CalcBandArea::PendingAt(int64_t row, int32_t column) const
{
    const int64_t at = row - m_firstRow;
    if (at < 0 || at >= int64_t(m_byRow.size())) return nullptr;
    const std::vector<size_t>& runs = m_byRow[size_t(at)];
    // The runs of a row lie left to right and do not overlap: the one that
    // may cover the column is the last that starts at or before it.
    const auto it = std::upper_bound(runs.begin(), runs.end(), column,
                                     [&](int32_t c, size_t i) { return c < m_pending[i]->first; });
    // With runs 2 to 4 and 8 to 12, column 10 finds the second run, while column 6 finds the
    // first, which ends at 4, and yields null.
    if (it == runs.begin()) return nullptr;
    const size_t i = *(it - 1);
    if (m_collected[i] || m_pending[i]->last < column) return nullptr;
    return &m_pending[i];
}

void CalcBandArea::Grow(const std::shared_ptr<BandSegment>& seed)
{
    // Depth first as a recursion over the runs would go, on a stack of its
    // own: each run, then for each of its columns from left to right the run
    // above and the run below that cover it.
    struct Frame
    {
        std::shared_ptr<BandSegment> run;
        int32_t x;
        bool below; // the row above is done for column x
    };
    const auto collect = [&](const std::shared_ptr<BandSegment>& run) {
        m_area.push_back(run);
        const int64_t at = int64_t(run->row) - m_firstRow;
        if (at < 0 || at >= int64_t(m_byRow.size())) return;
        // Marking a run as collected hides it from PendingAt, so it is pushed at most once and the
        // loop ends. A one-pixel seed made up for the peak matches no kept run and marks nothing.
        for (size_t i : m_byRow[size_t(at)])
            if (!m_collected[i] && *m_pending[i] == *run) {
                m_collected[i] = 1;
                return;
            }
    };
    std::vector<Frame> stack;
    collect(seed);
    stack.push_back(Frame{seed, seed->first, false});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.x > f.run->last) {
            stack.pop_back();
            continue;
        }
        // A run of columns 3 to 4 in row 10 asks for (3, 9), (3, 11), (4, 9), (4, 11). The frame
        // is advanced before the push below, which may reallocate the stack and invalidate f.
        const int64_t row = f.below ? int64_t(f.run->row) + 1 : int64_t(f.run->row) - 1;
        const int32_t x = f.x;
        if (f.below) ++f.x;
        f.below = !f.below;
        if (const std::shared_ptr<BandSegment>* next = PendingAt(row, x)) {
            const std::shared_ptr<BandSegment> run = *next;
            collect(run);
            stack.push_back(Frame{run, run->first, false});
        }
    }
}

SV::T_RECTANGLE<int32_t> CalcBandArea::GetBoundRect() const
{
    if (m_area.empty()) return Rect();
    Rect r(m_area.front()->first, m_area.front()->row, m_area.front()->last, m_area.front()->row);
    for (const std::shared_ptr<BandSegment>& s : m_area) {
        r.Left() = std::min(r.Left(), s->first);
        r.Right() = std::max(r.Right(), s->last);
        r.Top() = std::min(r.Top(), s->row);
        r.Bottom() = std::max(r.Bottom(), s->row);
    }
    return r;
}

void CalcBandArea::GetCentroid(double& x, double& y) const
{
    double sx = 0.0, sy = 0.0, count = 0.0;
    for (const std::shared_ptr<BandSegment>& s : m_area) {
        const double n = double(int64_t(s->last) - s->first + 1);
        // Each run adds its pixel count times its middle column: columns 4 to 7 add 4 * 5.5 = 22.
        // Pixels weigh the same whatever their activity.
        sx += n * (double(s->first) + double(s->last)) / 2;
        sy += n * double(s->row);
        count += n;
    }
    x = count > 0 ? sx / count : 0.0;
    y = count > 0 ? sy / count : 0.0;
}
