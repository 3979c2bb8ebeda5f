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
    const int64_t row = int64_t(m_rect->Top()) + m_row;
    if (row > m_rect->Bottom()) {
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
    if (at < 0) return;
    const double* table = run.activity;
    for (size_t k = first; k < last; ++k) {
        std::vector<double>& profile = (*m_strips)[k]->Profile();
        if (at + run.count > int64_t(profile.size())) continue;
        double* p = profile.data() + at;
        run.ForEachLevel([&](int32_t level) { *p++ += table[level]; });
    }
}

// ------------------------------------------------------------ CalcYStrips

CalcYStrips::CalcYStrips(std::vector<LsStripPtr>& strips, const SV::T_RECTANGLE<int32_t>& rect,
                         int step)
    : CalcStrips(strips, rect, step), m_rowSums(strips.size(), 0.0)
{
}

void CalcYStrips::ResetWalk()
{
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
    if (n == 0 || row < 0 || row >= strips.front()->GetLength()) return;
    // The walk by strip indexes; the sums of the row per strip, added from
    // left to right as the pixels come.
    std::fill(m_rowSums.begin(), m_rowSums.end(), 0.0);
    double* sums = m_rowSums.data();
    size_t current = m_index;
    bool hasNext = m_next != nullptr;
    int64_t position = current < n ? strips[current]->GetPosition() : INT64_MIN;
    int32_t x = run.column;
    const double* table = run.activity;
    run.ForEachLevel([&](int32_t level) {
        const double a = table[level];
        if (current < n) sums[current] += a;
        if (hasNext) sums[current - 1] += a;
        if (current < n && x == position) {
            hasNext = true;
            ++current;
            if (current < n) {
                sums[current] += a;
                position = strips[current]->GetPosition();
            }
        }
        ++x;
    });
    m_index = uint32_t(current);
    m_current = current < n ? strips[current].get() : nullptr;
    m_next = hasNext ? strips[current - 1].get() : nullptr;
    for (size_t k = 0; k < n; ++k)
        strips[k]->Profile()[size_t(row)] += sums[k];
}
