// The band table of the 1D profile document: its column set, the rows of
// the selected profiles with their extra rows, a sort that keeps each
// profile's rows together and its special rows in place, the selection
// that is the bands' flag, its Excel export read by xlrd cell for cell, the
// units the setters give the column headers and axes, and columns on the
// screen as wide as their headers and widest cells.
#include "base/x_unit.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/excel_export.h"
#include "graphtable/documents/table_draw_window.h"
#include "modules/1d-evaluation/lane_report_interface.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

class BandTable : public d1test::ScreenTest
{
protected:
    // The (lane, band) of each row: pseudo bands by their negative index.
    std::vector<std::pair<int, int>> Rows()
    {
        std::vector<std::pair<int, int>> out;
        for (const ReportRow& r : lanes->GetRowList()) {
            const MultipleIndex m = RowDataToMultipleIndex(r.GetData());
            out.emplace_back(m.lane, m.peak);
        }
        return out;
    }
    std::string Cell(unsigned short column, int32_t row)
    {
        CellValue cell;
        const XColumn* c = lanes->GetColumns().ColumnById(column);
        EXPECT_NE(c, nullptr) << column;
        if (!c) return {};
        lanes->GetReportInterface()->GetCellValue(*c, lanes->GetRowList()[row].GetData(), cell);
        return cell.GetText().StdString();
    }
    // The cell's text at the column's precision, as the table shows it.
    std::string Shown(unsigned short column, int32_t row)
    {
        const XColumn* c = lanes->GetColumns().ColumnById(column);
        EXPECT_NE(c, nullptr) << column;
        if (!c) return {};
        CellValue cell = c->InitialCellValue();
        lanes->GetReportInterface()->GetCellValue(*c, lanes->GetRowList()[row].GetData(), cell);
        return cell.GetText().StdString();
    }
};

TEST_F(BandTable, ColumnsWithoutCalibrationDocuments)
{
    Open();
    ReportColumns columns;
    AddBandColumns(columns, 0);
    std::vector<unsigned short> ids;
    for (int i = 0; i < columns.GetCount(); ++i)
        ids.push_back(columns.GetEntry(i)->Id());
    EXPECT_EQ(ids, (std::vector<unsigned short>{1, 29, 2, 4, 31, 7, 23, 24, 10, 9, 11, 0x400B, 13,
                                                14, 0x400E, 28}));
    EXPECT_EQ(columns.ColumnById(0x400B)->GetAlias().StdString(), "%Integral");
    EXPECT_EQ(columns.ColumnById(0x400E)->GetUnit().StdString(), "[%]")
        << "the unit as headers show it";
    EXPECT_FALSE(columns.GetEntry(0)->IsVisible()) << "\"Profile\" is hidden";
    EXPECT_TRUE(columns.GetEntry(2)->IsVisible()) << "\"Peak\" is shown";
}

TEST_F(BandTable, RowsOfTheSelectedProfilesWithTheirExtraRows)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(0, 110, 130);
    AddBand(2, 160, 180);
    LaneAt(1)->SetSelected(-1, false);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    EXPECT_EQ(Rows(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {2, 0}}))
        << "the unselected lane has no rows";
    List().SetFlagsInPattern(0xF0, 0xF0);
    LaneAt(1)->SetSelected(-1, true);
    (void)lanes->InitReport();
    EXPECT_EQ(Rows(), (std::vector<std::pair<int, int>>{{0, -6},
                                                        {0, -5},
                                                        {0, 0},
                                                        {0, 1},
                                                        {0, -1},
                                                        {0, -2},
                                                        {0, -3},
                                                        {1, -6},
                                                        {1, -5},
                                                        {1, -1},
                                                        {1, -2},
                                                        {1, -3},
                                                        {2, -6},
                                                        {2, -5},
                                                        {2, 0},
                                                        {2, -1},
                                                        {2, -2},
                                                        {2, -3}}))
        << "a profile without bands has only its extra rows";
    EXPECT_EQ(lanes->GetRowList()[1].GetType(), LaneReportInterface::ROW_HEADING);
    EXPECT_EQ(lanes->GetRowList()[0].GetType(), LaneReportInterface::ROW_SEPARATOR);
}

TEST_F(BandTable, SortingKeepsProfilesAndSpecialRowsInPlace)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);                   // 9000 high: smaller
    AddBand(0, 105, 135);                 // 16000 high: larger
    AddBand(1, 75, 85);                   // a part of its band: smaller
    AddBand(1, 135, 165);                 // the whole band: larger
    List().SetFlagsInPattern(0xF0, 0xB0); // heading, total, sum
    (void)lanes->InitReport();
    ASSERT_TRUE(lanes->SortBy(11, 0, -1));
    lanes->Resort();
    const auto rows = Rows();
    const std::vector<std::pair<int, int>> want{{0, -6}, {0, -5}, {0, 1},  {0, 0}, {0, -1}, {0, -2},
                                                {1, -6}, {1, -5}, {1, 1},  {1, 0}, {1, -1}, {1, -2},
                                                {2, -6}, {2, -5}, {2, -1}, {2, -2}};
    EXPECT_EQ(rows, want) << "integral descending within each profile";
    ASSERT_TRUE(lanes->SortBy(11, 0, 1));
    lanes->Resort();
    EXPECT_EQ(Rows()[2], (std::pair<int, int>{0, 0}));
    EXPECT_EQ(Rows()[4], (std::pair<int, int>{0, -1})) << "the total stays below";

    // By "Profile": groups by lane name in the chosen direction.
    LaneAt(0)->SetName(SV::String("b"));
    LaneAt(1)->SetName(SV::String("c"));
    LaneAt(2)->SetName(SV::String("a"));
    ASSERT_TRUE(lanes->SortBy(1, 0, 1));
    lanes->Resort();
    EXPECT_EQ(Rows().front().first, 2);
    EXPECT_EQ(Rows().back().first, 1);
    ASSERT_TRUE(lanes->SortBy(1, 0, -1));
    lanes->Resort();
    EXPECT_EQ(Rows().front().first, 1);
    EXPECT_EQ(Rows().back().first, 2);
}

TEST_F(BandTable, SelectionIsTheBandsFlag)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(0, 110, 130);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    LaneReportInterface& table = static_cast<LaneReportInterface&>(*lanes->GetReportInterface());
    const XColumn& column = *lanes->GetColumns().ColumnById(2);
    table.DoSelectCell(column, lanes->GetRowList()[1].GetData(), true);
    EXPECT_TRUE(Profile(0).GetPeakList().GetPeakAt(1).HasSomeFlags(PEAK_FLAG_SELECTED));
    EXPECT_FALSE(Profile(0).GetPeakList().GetPeakAt(0).HasSomeFlags(PEAK_FLAG_SELECTED));
    EXPECT_TRUE(table.IsRowSelected(lanes->GetRowList()[1].GetData(), 1));
    EXPECT_EQ(Cell(2, 1), "2") << "bands count from 1";
}

TEST_F(BandTable, ExcelExportReadByXlrd)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(1, 65, 95);
    AddBand(2, 160, 180);
    List().SetFlagsInPattern(0xF0, 0x10);
    (void)lanes->InitReport();
    const std::string file = dir / "bands.xls";
    TableVisibleExportParameter parameter(true, true);
    ExcelExportTableCommand export_(*data, nullptr, lanes, parameter, d1test::S(file),
                                    SV::String("Profile Peak Table"));
    ASSERT_TRUE(export_.DoAction()) << messages.size();
    const VexaTest::ProgramResult r =
        d1test::Python(dir,
                       "import sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "for i in range(s.nrows):\n"
                       "    print('|'.join(str(c.value) for c in s.row(i)))\n",
                       {file});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::istringstream lines(r.output);
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(lines, line))
        if (line.find('|') != std::string::npos) rows.push_back(line);
    ASSERT_EQ(rows.size(), size_t(lanes->GetRowCount() + 1)) << r.output;
    EXPECT_EQ(rows[0].substr(0, 5), "Peak|") << rows[0];
    // The integral of each band row as the table shows it.
    const ReportColumns& columns = lanes->GetColumns();
    int integral = -1, shown = 0;
    for (int i = 0; i < columns.GetCount(); ++i) {
        if (!columns.GetEntry(i)->IsVisible()) continue;
        if (columns.GetEntry(i)->Id() == 11) integral = shown;
        ++shown;
    }
    ASSERT_GE(integral, 0);
    for (int32_t row = 0; row < lanes->GetRowCount(); ++row) {
        std::vector<std::string> cells;
        std::istringstream in(rows[size_t(row) + 1]);
        std::string c;
        while (std::getline(in, c, '|'))
            cells.push_back(c);
        ASSERT_GT(cells.size(), size_t(integral)) << rows[size_t(row) + 1];
        EXPECT_NEAR(std::stod(cells[size_t(integral)]), std::stod(Cell(11, row)), 0.051) << row;
    }
}

TEST_F(BandTable, UnitSettersNameTheColumnsAndTheAxes)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    ReportColumns& columns = lanes->GetColumns();
    // 0.1 mm per pixel: positions and widths in millimetres.
    std::vector<double> pixels;
    for (unsigned short id : {7, 10, 23, 24})
        pixels.push_back(std::stod(Shown(id, 0)));
    lanes->SetResolution(ResUnit(XUNIT_MM, 0.1, 0.1));
    size_t k = 0;
    for (unsigned short id : {7, 10, 23, 24}) {
        EXPECT_EQ(columns.ColumnById(id)->GetUnit().StdString(), "[mm]") << id;
        EXPECT_NEAR(std::stod(Shown(id, 0)), pixels[k++] * 0.1, 0.051) << id;
    }
    EXPECT_GT(pixels[1], 10.0) << "a band of 21 samples";
    EXPECT_EQ(lanes->GetXUnit().StdString(), "mm");
    EXPECT_DOUBLE_EQ(lanes->GetXUnitFactor(), 10.0) << "pixels per millimetre";
    EXPECT_EQ(columns.ColumnById(6), nullptr) << "no run-length document: no absolute position";

    struct Case
    {
        short workMode;
        const char* yUnit; // the graph's y unit before
        const char* unit;  // the image's activity unit
        const char *activity, *axis, *perWidth;
    };
    for (const Case& c :
         {Case{5, "", "cpm", "cpm", "cpm", "[cpm/mm]"},
          Case{6, "OD", "counts", "counts", "counts", "[counts/mm]"},
          Case{0, "OD", "cpm", "OD", "OD", "[OD/mm]"}, Case{0, "", "cpm", "", "", ""}}) {
        (void)lanes->ChangeWorkMode(c.workMode);
        lanes->SetYUnit(SV::String(c.yUnit), 0, 1.0);
        lanes->SetActivityUnit(SV::String(c.unit));
        EXPECT_EQ(lanes->GetActivityUnit().StdString(), c.activity) << c.workMode << c.unit;
        EXPECT_EQ(lanes->GetYUnit().StdString(), c.axis) << c.workMode << c.unit;
        for (unsigned short id : {11, 13, 14, 9})
            EXPECT_EQ(columns.ColumnById(id)->GetUnitWithoutBrackets().StdString(), c.activity)
                << id;
        EXPECT_EQ(columns.ColumnById(28)->GetUnit().StdString(),
                  std::string(c.activity).empty() ? "[/mm]" : c.perWidth)
            << c.workMode << c.unit;
    }

    // The calibration columns, where they exist, take the standard's name
    // and unit; a precision below 0 keeps theirs.
    for (unsigned short id : {15, 16})
        columns.Add(std::make_shared<DoubleColumn>(id, SV::String("x"), 1, 30, 20, 0), true);
    lanes->SetQuantityUnit(SV::String("Quantity"), SV::String("ng"), 3);
    EXPECT_EQ(columns.ColumnById(15)->GetHeader().StdString(), "Std. Quantity [ng]");
    EXPECT_EQ(columns.ColumnById(16)->GetHeader().StdString(), "Recalc. Quantity [ng]");
    EXPECT_EQ(columns.ColumnById(16)->GetPrecision(), 3);
    lanes->SetQuantityUnit(SV::String("Amount"), SV::String("pg"), -1);
    EXPECT_EQ(columns.ColumnById(15)->GetHeader().StdString(), "Std. Amount [pg]");
    EXPECT_EQ(columns.ColumnById(15)->GetPrecision(), 3);
    EXPECT_EQ(lanes->GetUnits().quantity.StdString(), "pg");
    lanes->SetRunlengthUnit(SV::String("Runlength"), SV::String("bp"), 0);
    EXPECT_EQ(lanes->GetUnits().runlength.StdString(), "bp") << "without its columns";
    EXPECT_EQ(lanes->GetRunlengthDigits(), 0);
}

TEST_F(BandTable, ColumnsOnTheScreenFitTheirHeadersAndCells)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(1, 65, 95);
    AddBand(2, 150, 190);
    List().SetFlagsInPattern(0xF0, 0xF0);
    XDocWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    TableDrawWindow* table = lanes->GetTableWindow();
    ASSERT_NE(table, nullptr);
    (void)lanes->InitReport();
    lanes->FitTableColumns(true);
    const int cw = static_cast<XReport&>(*lanes).GetCharWidth();
    ASSERT_GT(cw, 0);
    const ReportColumns& columns = lanes->GetColumns();
    int checked = 0;
    for (int i = 0; i < columns.GetCount(); ++i) {
        const XColumn& c = *columns.GetEntry(i);
        if (!c.IsVisible()) continue;
        const int width = c.GetFullWidth() * cw;
        // Name and unit on two lines under a header of two rows.
        if (lanes->GetHeaderHeight() < 2) {
            EXPECT_GE(width, table->GetTextWidth(c.GetHeader())) << c.GetHeader().StdString();
        } else {
            EXPECT_GE(width, table->GetTextWidth(c.GetName())) << c.GetHeader().StdString();
            EXPECT_GE(width, table->GetTextWidth(c.GetUnit())) << c.GetHeader().StdString();
        }
        for (int32_t r = 0; r < lanes->GetRowCount(); ++r) {
            if (lanes->GetRowList()[r].GetType() != LaneReportInterface::ROW_BAND) continue;
            const SV::String text(Shown(c.Id(), r).c_str());
            // Half a character of room on either side.
            EXPECT_GE(width, table->GetTextWidth(text) + cw)
                << c.GetHeader().StdString() << " " << text.StdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace VEXA_UNITY_ID
} // namespace
