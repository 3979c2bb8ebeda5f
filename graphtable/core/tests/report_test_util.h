#pragma once
// Helpers of the graph and table tests: a report interface over a small
// list of measured rows, a holder that stores a report in an evaluation
// file, and a white virtual device with a fixed font.

#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_column.h"
#include "graphtable/core/x_report.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gttest {

// Column ids of the test interface.
enum : unsigned short
{
    COL_NAME = 1,
    COL_COUNT = 2,
    COL_VOLUME = 3,
    COL_AREA = 4,
};

struct Band
{
    std::string name;
    int32_t count;
    double volume; // 1e100 "--", -1e100 "not def."
    double area;
};

// Rows are the bands; row data is the band's index + 1 (0 means no row).
class BandReport : public ReportInterface
{
public:
    std::vector<Band> bands;
    std::set<int32_t> selected;
    // Reference row of the percent columns (row data).
    int32_t referenceRow = 1;
    mutable int cellCalls = 0;
    std::vector<std::pair<int32_t, bool>> selectCalls;
    std::vector<unsigned short> changedColumns;
    // Per-row cell attributes and a sub-header text for tests of drawing.
    std::function<void(const XColumn&, int32_t, CellValue&)> decorate;

    explicit BandReport(std::vector<Band> b = {}) : bands(std::move(b)) {}

    // Sorting by keys computed once per row, when set.
    bool keyed = false;
    bool SortsByKeys() const override { return keyed; }
    int DoCompareKeyedRows(const XColumn&, const RowData&, const CellValue& keyA, const RowData&,
                           const CellValue& keyB, int direction) const override
    {
        const int c = keyA.compare(keyB);
        const int sign = (c > 0) - (c < 0);
        return direction < 0 ? -sign : sign;
    }

    const Band* At(int32_t row) const
    {
        return row >= 1 && row <= int32_t(bands.size()) ? &bands[size_t(row - 1)] : nullptr;
    }

    void GetCellValue(const XColumn& column, const RowData& row, CellValue& cell) const override
    {
        ++cellCalls;
        const Band* b = At(row);
        if (column.Id() == 0) {
            cell = SV::String("Title");
            return;
        }
        if (!b) return;
        switch (column.Id()) {
        case COL_NAME:
            cell = SV::String(b->name.c_str());
            break;
        case COL_COUNT:
            cell = b->count;
            break;
        case COL_VOLUME:
            cell = b->volume;
            break;
        case COL_AREA:
            cell = b->area;
            break;
        default:
            break;
        }
        if (decorate) decorate(column, row, cell);
    }
    bool IsRowSelected(const RowData& row, const int32_t&) const override
    {
        return selected.count(row) != 0;
    }
    bool IsCellSelected(const XColumn&, const RowData& row, const int32_t&) const override
    {
        return selected.count(row) != 0;
    }
    void DoSelectCell(const XColumn&, const RowData& row, bool select) override
    {
        selectCalls.emplace_back(int32_t(row), select);
        if (select)
            selected.insert(row);
        else
            selected.erase(row);
    }
    void NotifyColumnChanged(const XColumn& column) override
    {
        changedColumns.push_back(column.Id());
    }
    RowData GetReferenceRowData(const XColumn&, const RowData&) override { return referenceRow; }
    // Rows of another band report map by name.
    RowData GetSimilarRowData(const RowData& row, const ReportInterface* other) override
    {
        const auto* o = dynamic_cast<const BandReport*>(other);
        const Band* b = o ? o->At(row) : nullptr;
        if (!b) return 0;
        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i].name == b->name) return int32_t(i + 1);
        return 0;
    }
    void InitColumns(ReportColumns& columns) const override
    {
        if (columns.GetCount() == 0) {
            columns.Add(std::make_shared<StringColumn>(COL_NAME, "Name", 0, 8, 0), true);
            columns.Add(std::make_shared<IntegerColumn>(COL_COUNT, "Count", 0, 1, 6, 0), true);
            columns.Add(std::make_shared<DoubleColumn>(COL_VOLUME, "Volume", 2, 2, 10, 0), true);
            columns.Add(std::make_shared<DoubleColumn>(COL_AREA, "Area", 1, 3, 8, 0), true);
        }
        ReportInterface::InitColumns(columns);
    }
    int32_t InitRows(ReportRows& rows) const override
    {
        rows.Clear();
        for (size_t i = 0; i < bands.size(); ++i)
            rows.AddRow(ReportRow(ReportRow::KIND_NORMAL, int32_t(i + 1), false));
        return int32_t(bands.size());
    }
};

inline std::vector<Band> SampleBands()
{
    return {
        {"b", 30, 12.5, 4.0}, {"d", 10, 1e100, 2.0}, {"a", 20, -1e100, 8.0}, {"c", 40, 7.25, 1.0}};
}

// A report over the sample bands with its columns and rows.
struct ReportFixture
{
    std::shared_ptr<BandReport> iface;
    XReport report;
    explicit ReportFixture(std::vector<Band> bands = SampleBands())
        : iface(std::make_shared<BandReport>(std::move(bands))), report(iface)
    {
        report.InitColumns();
        report.InitReport();
    }
    // The names of the rows in table order.
    std::string Order() const
    {
        std::string s;
        for (int32_t i = 0; i < report.GetRowCount(); ++i) {
            const Band* b = iface->At(report.RowDataAtIndex(i));
            s += b ? b->name : "?";
        }
        return s;
    }
};

// Stores a report's settings as one object of an evaluation file.
class ReportHolder : public XLoadData
{
public:
    explicit ReportHolder(XReport& r) : report(r) {}
    void Registrate(XLoadList* list, short access, void* user) override
    {
        report.RegistrateReport(list, access, user);
    }
    XReport& report;
};

inline XERROR WriteObject(const std::string& path, XLoadData& object)
{
    XLoader loader(path.c_str(), XLOAD_SAVE);
    const XERROR e = loader.Write(&object);
    loader.Close();
    return e;
}

inline XERROR ReadObject(const std::string& path, XLoadData& object)
{
    XLoader loader(path.c_str(), XLOAD_LOAD);
    const XERROR e = loader.Read(&object);
    loader.Close();
    return e;
}

// A white virtual device with a fixed font and a black pen.
struct Canvas
{
    SV::VirtualDevice dev;
    short width, height;
    Canvas(short w, short h) : width(w), height(h)
    {
        SV::TestSupport::EnsureApplication();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(w, h));
        Clear();
        SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 12));
        font.ChangeTransparent(true);
        dev.ChangeFont(font);
    }
    void Clear()
    {
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, short(width - 1), short(height - 1)));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
    }
    SV::Bitmap Grab() const
    {
        return dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(width, height));
    }
};

inline bool IsDark(const SV::Color& c)
{
    return c.GetRed() < 0x8000 && c.GetGreen() < 0x8000 && c.GetBlue() < 0x8000;
}

} // namespace gttest
