#pragma once
// Guards the columns whose cells come from other columns (calculated and
// foreign columns) against cycles: a column that is asked for a cell while
// it is already computing one, or a nesting deeper than MAX_DEPTH, gets
// "--" instead of recursing without end.

class XColumn;

class ColumnEvaluationGuard
{
public:
    static constexpr int MAX_DEPTH = 32;

    explicit ColumnEvaluationGuard(const XColumn* column);
    ~ColumnEvaluationGuard();
    ColumnEvaluationGuard(const ColumnEvaluationGuard&) = delete;
    ColumnEvaluationGuard& operator=(const ColumnEvaluationGuard&) = delete;

    // False when the column may not compute its cell now.
    bool IsAllowed() const { return m_allowed; }

private:
    bool m_allowed;
};
