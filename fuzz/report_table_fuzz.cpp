// Arbitrary bytes opened as an evaluation file and read into the stored
// parts of a result table (sort key, header rows, columns of every kind), a
// region label format and the coordinate axes of a graph; then the table is
// sorted, its cells and labels are made, and the axes are laid out and their
// tics placed. Damaged input must end with an error or with settings the
// code copes with: never a crash, a hang or undefined behaviour.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "graphtable/core/calculated_column.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/coordinate_axes.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/percent_column.h"
#include "graphtable/core/region_label_format.h"
#include "graphtable/core/x_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Five rows of every cell type.
class Rows : public ReportInterface
{
public:
    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override
    {
        const int32_t r = row;
        switch (column.Id() % 4) {
        case 0:
            cell = SV::String(r % 2 ? "beta" : "alpha");
            break;
        case 1:
            cell = int(r * 7 % 5);
            break;
        case 2:
            cell = r == 3 ? 1e100 : r == 4 ? -1e100 : r * 0.5;
            break;
        default:
            cell = CellValue::INVALID_NOT_APPLICABLE;
            break;
        }
    }
    void InitColumns(ReportColumns& columns) const override
    {
        columns.AddEntry(std::make_shared<StringColumn>(1, "Name", 0, 8, 4));
        columns.AddEntry(std::make_shared<IntegerColumn>(2, "Count", 0, 1, 6, 4));
        columns.AddEntry(std::make_shared<DoubleColumn>(3, "Volume", 2, 2, 10, 4));
        columns.AddEntry(std::make_shared<URLColumn>(4, "Link", "http://x/%1", 3, 8, 4));
        columns.AddEntry(std::make_shared<AngleColumn>(5, "Angle", 1, 4, 8, 4));
        columns.AddEntry(std::make_shared<PhysQuanColumn>(6, "Length", 1, 5, 8, 4));
    }
    int32_t InitRows(ReportRows& rows) const override
    {
        rows.Clear();
        for (int32_t i = 1; i <= 5; ++i)
            rows.AddRow(ReportRow(short(i % 3), i, false));
        return 5;
    }
};

struct Stored : XLoadData
{
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    XReport report{rows};
    RegionLabelFormat label;
    CoordinateAxes axes;

    void Table(XLoadList* l, short access, void* user) { report.RegistrateReport(l, access, user); }
    void Axes(XLoadList* l, short access, void* user)
    {
        axes.RegistrateCoordinate(l, access, user);
    }
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(10, XLoadList::RegisterLink(this, &Stored::Table));
        l->Registrate(20, &label);
        l->Registrate(30, XLoadList::RegisterLink(this, &Stored::Axes));
    }
};

std::string TempPath()
{
    return FuzzInputPath("report_table_fuzz", ".vdx");
}

void Exercise(Stored& s)
{
    XReport& r = s.report;
    auto calc = std::make_shared<CalculatedColumn>(7, "Calc", 2, 6, 8, &r, "$3 $2 / 100 *", 4);
    r.GetColumns().AddEntry(calc);
    r.GetColumns().AddEntry(
        std::make_shared<PercentColumn>(*r.GetColumns().GetEntry(2), 1, 7, 8, 4));
    r.InitReport();
    r.SortBy(r.GetSortColumnId(), r.GetSortColSubId(), r.GetSortDirection());
    for (int32_t i = 0; i < r.GetRowCount(); ++i)
        for (const auto& c : r.GetColumns()) {
            c->SetSubId(0);
            (void)c->GetCellTextFormatted(r.RowDataAtIndex(i), r.GetReportInterface(), 6, 3);
            (void)c->ToColString();
            (void)c->GetParameter();
        }
    (void)s.label.GetLabelText(1, r.GetColumns(), r.GetReportInterface(), 0);
    (void)s.label.GetLegendText(r.GetColumns(), r.GetReportInterface());

    CoordinateAxes& a = s.axes;
    a.CoordInit({true, true, false, true});
    const DRectangle data = a.GetDefaultRect();
    a.MapInit(nullptr, data, CoordinateAxes::Rect(0, 0, 499, 299), 0, 0);
    std::vector<short> tics;
    a.AddFlags(CoordinateAxes::X_GRID | CoordinateAxes::Y_GRID);
    a.GetXTics(tics, a.GetMap());
    a.GetYTics(tics, a.GetMap());
    (void)a.Check(CoordinateAxes::Point(250, 150), true);
    (void)a.XDataToUnit(1.5, 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Stored s;
        s.report.InitColumns();
        XLoader loader(path.c_str(), XLOAD_LOAD);
        if (loader.Read(&s) == XERR_NONE) Exercise(s);
    }
    std::remove(path.c_str());
    return 0;
}
