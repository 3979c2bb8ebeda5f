/*
 * Adds the activity of the pixels in a rectangle, row by row, to the profiles of a sorted list of
 * strips. GetFirst and GetNext hand out one row at a time, whose pixels then arrive through
 * ProcessPixel or, in blocks, through ProcessRun. The GetNext call that runs past the bottom row
 * finishes the strips, so their profiles are complete once it has returned false.
 * CalcYStrips::ProcessPixel relies on a walk state that GetFirst and GetNext reset for each row;
 * the other paths work from coordinates alone.
 */
#include "lanefind/xm/calc_strips.h"

#include "base/progress.h"

#include <algorithm>

// ------------------------------------------------------------- CalcStrips

CalcStrips::CalcStrips(std::vector<LsStripPtr>& strips, const SV::T_RECTANGLE<int32_t>& rect,
                       int step)
    : m_strips(&strips), m_rect(&rect), m_step(step)
{
    m_progress = XProgress::BeginProgress(SV::String("Create image strips"), rect.GetHeight(), 7);
}

CalcStrips::~CalcStrips()
{
    if (m_progress) (void)XProgress::EndProgress(m_progress);
}

void CalcStrips::ReadRun(const PixelRun& run)
{
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    m_activities.resize(size_t(std::max(run.count, 0)));
    double* a = m_activities.data();
    const double* table = run.activity;
    // The write pointer is not checked, so the run must deliver no more than count levels, each a
    // valid index into its activity table.
    run.ForEachLevel([&](int32_t level) { *a++ = table[level]; });
}

bool CalcStrips::GetFirst(ImageLineSegment& segment)
{
    m_row = 0;
    segment = ImageLineSegment(m_rect->Top(), m_rect->Left(), m_rect->Right());
    return true;
}

bool CalcStrips::GetNext(ImageLineSegment& segment)
{
    ++m_row;
    // Strip creation cannot be cancelled.
    if (m_progress) (void)m_progress->Progress(m_row);
    // Summed in 64 bits, so stepping one past a bottom row of INT32_MAX does not overflow.
    const int64_t row = int64_t(m_rect->Top()) + m_row;
    if (row > m_rect->Bottom()) {
        // Runs on each call past the bottom row, so callers must stop at the first false or the
        // strips are finished twice.
        for (const LsStripPtr& s : *m_strips)
            s->Finish(2 * m_step + 1);
        return false;
    }
    segment = ImageLineSegment(int32_t(row), m_rect->Left(), m_rect->Right());
    return true;
}

// ------------------------------------------------------------ CalcXStrips

void CalcXStrips::StripsOfRow(int32_t y, size_t& first, size_t& last) const
{
    const std::vector<LsStripPtr>& s = *m_strips;
    // With y 10 and step 2 the bounds are 8 and 12, and the searches give the strips at positions
    // 8 to 12, both included. The binary search needs m_strips sorted by position.
    const int64_t lo = int64_t(y) - m_step, hi = int64_t(y) + m_step;
    const auto byPosition = [](const LsStripPtr& a, int64_t v) { return a->GetPosition() < v; };
    first = size_t(std::lower_bound(s.begin(), s.end(), lo, byPosition) - s.begin());
    last = size_t(std::lower_bound(s.begin(), s.end(), hi + 1, byPosition) - s.begin());
}

void CalcXStrips::ProcessPixel(int32_t x, int32_t y, double activity, int32_t)
{
    size_t first = 0, last = 0;
    StripsOfRow(y, first, last);
    for (size_t k = first; k < last; ++k)
        (*m_strips)[k]->Profile()[size_t(int64_t(x) - m_rect->Left())] += activity;
}

void CalcXStrips::ProcessRun(const PixelRun& run)
{
    size_t first = 0, last = 0;
    StripsOfRow(run.line, first, last);
    if (first >= last || run.count <= 0) return;
    const int64_t at = int64_t(run.column) - m_rect->Left();
    // A run that starts left of the rectangle is dropped whole, not clipped; so is, per strip, one
    // that would reach past the profile's end.
    if (at < 0) return;
    ReadRun(run);
    const double* a = m_activities.data();
    for (size_t k = first; k < last; ++k) {
        std::vector<double>& profile = (*m_strips)[k]->Profile();
        if (at + run.count > int64_t(profile.size())) continue;
        double* p = profile.data() + at;
        for (int32_t i = 0; i < run.count; ++i)
            p[i] += a[i];
    }
}

// ------------------------------------------------------------ CalcYStrips

CalcYStrips::CalcYStrips(std::vector<LsStripPtr>& strips, const SV::T_RECTANGLE<int32_t>& rect,
                         int step)
    : CalcStrips(strips, rect, step)
{
}

void CalcYStrips::ResetWalk()
{
    // m_current is the strip ahead of the pixel and m_next the one last passed, so m_next starts
    // as null.
    m_index = 0;
    m_current = m_strips->empty() ? nullptr : m_strips->front().get();
    m_next = nullptr;
}

bool CalcYStrips::GetFirst(ImageLineSegment& segment)
{
    ResetWalk();
    return CalcStrips::GetFirst(segment);
}

bool CalcYStrips::GetNext(ImageLineSegment& segment)
{
    ResetWalk();
    return CalcStrips::GetNext(segment);
}

void CalcYStrips::ProcessPixel(int32_t x, int32_t y, double activity, int32_t)
{
    const size_t row = size_t(int64_t(y) - m_rect->Top());
    if (m_current) m_current->Profile()[row] += activity;
    if (m_next) m_next->Profile()[row] += activity;
    // With strips at 10, 20 and 30, pixel 20 goes to strips 20 and 10 above and to strip 30 here,
    // so strip 20 collects columns 10 to 30. The test is for equality, so the pixels must come
    // left to right without skipping a strip's position.
    if (m_current && x == m_current->GetPosition()) {
        m_next = m_current;
        ++m_index;
        m_current = m_index < m_strips->size() ? (*m_strips)[m_index].get() : nullptr;
        if (m_current) m_current->Profile()[row] += activity;
    }
}

void CalcYStrips::ProcessRun(const PixelRun& run)
{
    const int64_t row = int64_t(run.line) - m_rect->Top();
    const std::vector<LsStripPtr>& strips = *m_strips;
    const size_t n = strips.size();
    // The row is checked against the first strip's length alone, so the strips must share one
    // length.
    if (n == 0 || run.count <= 0 || row < 0 || row >= strips.front()->GetLength()) return;
    ReadRun(run);
    m_running.resize(size_t(run.count) + 1);
    // The leading 0 lets a range starting at the first pixel be a plain difference: activities 3,
    // 5, 2 give 0, 3, 8, 10, and the last two pixels sum to 10 - 3 = 7.
    m_running[0] = 0.0;
    for (int32_t i = 0; i < run.count; ++i)
        m_running[size_t(i) + 1] = m_running[size_t(i)] + m_activities[size_t(i)];
    // Strip k sums the columns from the strip before it to the strip after
    // it, the first from the rectangle's left, the last to its right.
    const int64_t from = run.column, to = int64_t(run.column) + run.count - 1;
    for (size_t k = 0; k < n; ++k) {
        const int64_t lo =
            std::max<int64_t>(k == 0 ? m_rect->Left() : strips[k - 1]->GetPosition(), from);
        const int64_t hi =
            std::min<int64_t>(k + 1 == n ? m_rect->Right() : strips[k + 1]->GetPosition(), to);
        // Both bounds are clipped to the run, so a strip out of its reach gets nothing and a row
        // split into several runs still adds up.
        if (lo > hi) continue;
        strips[k]->Profile()[size_t(row)] +=
            m_running[size_t(hi - from + 1)] - m_running[size_t(lo - from)];
    }
}
