#pragma once
// A column whose cells come from the corresponding row of another table
// (the foreign table's interface maps the row).

#include "graphtable/core/x_column.h"

class XReport;

class ForeignColumn : public XColumn
{
public:
    ForeignColumn(unsigned short id, short type, const SV::String& name, short precision,
                  short index, int width, XReport* foreign, unsigned short foreignId,
                  unsigned short flags);
    ForeignColumn(const ForeignColumn& other);

    static SV::String ClassName() { return "ForeignColumn"; }
    SV::String Name() const override;
    std::unique_ptr<XColumn> Clone() const override;
    // The base text, then the foreign id.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text) override;
    // The foreign column's cell in the similar foreign row; "--" without a
    // foreign table, interface, row or column.
    void GetCellValue(const int32_t& row, const ReportInterface* iface,
                      CellValue& cell) const override;

    unsigned short GetForeignId() const { return m_foreignId; }
    void SetForeignId(unsigned short id);
    XReport* GetForeignReport() const { return m_foreign; }
    void SetForeignReport(XReport* table);
    // Unit and factor of the foreign column, when there is one.
    void InitUnit();

protected:
    ReportInterface* GetForeignReportInterface() const;

private:
    unsigned short m_foreignId;
    XReport* m_foreign;
};
