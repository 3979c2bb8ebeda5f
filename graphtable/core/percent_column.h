#pragma once
// A column's value as a percentage of its value in a reference row, and the
// older kind whose percentages the interface delivers itself. The reference
// column is kept by pointer; the caller keeps it alive.

#include "graphtable/core/x_column.h"

class PercentColumn : public XColumn
{
public:
    // Id of ref with 0x4000 added, ref's name, unit "%", flag 0x0008.
    PercentColumn(const XColumn& ref, short precision, short index, int width,
                  unsigned short flags);
    PercentColumn(const PercentColumn& other);

    static SV::String ClassName() { return "PercentColumn"; }
    SV::String Name() const override;
    std::unique_ptr<XColumn> Clone() const override;
    // v × 100 / r with v the reference column's value in the row and r its
    // value in the interface's reference row; "not def." for an undefined
    // value or a reference near 0, "--" for a missing value or a negative
    // reference.
    void GetCellValue(const int32_t& row, const ReportInterface* iface,
                      CellValue& cell) const override;

    const XColumn* GetReferenceColumn() const { return m_ref; }

private:
    const XColumn* m_ref;
};

class OldPercentColumn : public XColumn
{
public:
    OldPercentColumn(const XColumn& ref, short precision, short index, int width,
                     unsigned short flags);
    OldPercentColumn(const OldPercentColumn& other);
    std::unique_ptr<XColumn> Clone() const override;
    const XColumn* GetReferenceColumn() const { return m_ref; }

private:
    const XColumn* m_ref;
};
