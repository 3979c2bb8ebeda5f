/*
 * Keeps a per-thread stack of columns computing a cell. Guards must end in reverse order of
 * creation, since the destructor pops the last entry.
 */
#include "graphtable/core/column_evaluation_guard.h"

#include <algorithm>
#include <vector>

namespace {

// The columns computing a cell on this thread, outermost first.
std::vector<const XColumn*>& Active()
{
    thread_local std::vector<const XColumn*> active;
    return active;
}

} // namespace

ColumnEvaluationGuard::ColumnEvaluationGuard(const XColumn* column)
{
    auto& active = Active();
    m_allowed = int(active.size()) < MAX_DEPTH &&
                std::find(active.begin(), active.end(), column) == active.end();
    if (m_allowed) active.push_back(column);
}

ColumnEvaluationGuard::~ColumnEvaluationGuard()
{
    // A refused guard pushed nothing; popping would remove an outer column.
    if (m_allowed) Active().pop_back();
}
