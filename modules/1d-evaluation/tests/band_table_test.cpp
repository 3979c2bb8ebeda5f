// The band table of the 1D profile document: its column set, the rows of
// the selected profiles with their extra rows, a sort that keeps each
// profile's rows together and its special rows in place, the selection
// that is the bands' flag, and its Excel export read by xlrd cell for cell.
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/excel_export.h"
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

} // namespace VEXA_UNITY_ID
} // namespace
