// The band table of the 1D profile document: its column set, the rows of
// the selected profiles with their extra rows, a sort that keeps each
// profile's rows together and its special rows in place, the selection
// that is the bands' flag, its Excel export read by xlrd cell for cell, the
// units the setters give the column headers and axes, and columns on the
// screen as wide as their headers and widest cells.
#include "base/x_unit.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/files/x_file_commands.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/documents/excel_export.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/tests/support/table_fit.h"
#include "modules/1d-evaluation/lane_report_interface.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/dialog.h"
#include "platform/sv/file_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

// The application's open and save interface as far as the export through
// a document needs it (the base's Export with its file dialog).
class ExportingOpenSave : public OpenSaveXDataInterface
{
public:
    ExportingOpenSave() : OpenSaveXDataInterface(DynamicLibrary()) {}
    bool Open() override { return false; }
    bool OpenOneFile(const SV::String&, const SV::String&, unsigned short) override
    {
        return false;
    }
    bool SaveAs(XData&) override { return false; }
    bool SaveEvaluationAs(XData&) override { return false; }
    bool SaveEvaluation(XData&) override { return false; }
    XERROR LoadEvaluation(XData*, const SV::String&, unsigned short, unsigned) override
    {
        return XERR_FAILED;
    }
    XERROR Load(const SV::String&, const SV::String&, unsigned short, unsigned short,
                unsigned) override
    {
        return XERR_FAILED;
    }
};

TEST_F(BandTable, RegressionTheMenusTableExportWritesTextAndExcelFiles)
{
    // File > Export > "Profile Peak Table": the dialog offered no format of
    // the table (the document compared the command's own id with its menu
    // ids), and Save wrote nothing and said nothing. Through the menu's
    // command, the dialog offers text and Excel, and both files hold the
    // table as Python's csv and xlrd read them; an export command of a menu
    // item that offers no format says so.
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(0, 105, 135);
    AddBand(1, 65, 95);
    AddBand(2, 160, 180);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    app.SetOpenSaveXDataInterface(
        SmartLoadableFromLibrary<OpenSaveXDataInterface>(new ExportingOpenSave));
    struct Case
    {
        const char* filter;
        const char* file;
        const char* reader; // prints the rows' cells joined by '|'
    } cases[] = {
        {"Table ASCII File", "bands.txt",
         "import csv, sys\n"
         "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
         "    for row in csv.reader(f, delimiter='\\t'):\n"
         "        print('|'.join(row))\n"},
        {"Excel File", "bands.xls",
         "import sys, xlrd\n"
         "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
         "for i in range(s.nrows):\n"
         "    print('|'.join(str(c.value) for c in s.row(i)))\n"},
    };
    // The shown columns' order: where the integral is.
    int integral = -1, shown = 0;
    for (const auto& c : lanes->GetColumns()) {
        if (!c->IsVisible()) continue;
        if (c->Id() == 11) integral = shown;
        ++shown;
    }
    ASSERT_GE(integral, 0);
    ++integral; // the export of several profiles leads with each row's profile
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string file = dir / c.file;
        std::vector<std::string> offered;
        answers.OnFileDialog([&](SV::FileDialog& d) {
            for (uint16_t i = 0; i < d.GetFilterCount(); ++i)
                offered.push_back(d.GetFilterName(i).StdString());
            EXPECT_TRUE(d.SelectFilter(SV::String(c.filter)));
            d.SelectFile(d1test::S(file));
            EXPECT_TRUE(d.Accept());
        });
        // The text export asks for its options first.
        answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
        messages.clear();
        ExportDocDataCommand command(*data, doc, doc->GetNthMenuId(1));
        EXPECT_TRUE(command.Do());
        EXPECT_EQ(offered, (std::vector<std::string>{"Table ASCII File", "Excel File"}));
        EXPECT_TRUE(messages.empty()) << messages.front();
        const VexaTest::ProgramResult r = d1test::Python(dir, c.reader, {file});
        ASSERT_TRUE(r.Succeeded()) << r;
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("*** ", 0) == 0) continue; // xlrd's note on the code page
            std::vector<std::string> cells;
            std::istringstream in(line);
            for (std::string cell; std::getline(in, cell, '|');)
                cells.push_back(cell);
            rows.push_back(cells);
        }
        ASSERT_EQ(rows.size(), size_t(lanes->GetRowCount() + 1)) << r.output;
        ASSERT_GT(rows[0].size(), size_t(integral));
        EXPECT_EQ(rows[0][0], "Profile");
        EXPECT_EQ(rows[0][size_t(integral)].rfind("Integral", 0), 0u) << rows[0][size_t(integral)];
        for (int32_t row = 0; row < lanes->GetRowCount(); ++row) {
            const std::vector<std::string>& cells = rows[size_t(row) + 1];
            ASSERT_GT(cells.size(), size_t(integral)) << row;
            EXPECT_NEAR(std::stod(cells[size_t(integral)]), std::stod(Cell(11, row)), 0.051) << row;
        }
    }
    // The export command of a menu id that is none of the document's
    // offers nothing and says so, without a dialog.
    bool asked = false;
    answers.OnFileDialog([&](SV::FileDialog& d) {
        asked = true;
        d.Cancel();
    });
    messages.clear();
    ExportDocDataCommand none(*data, doc, uint16_t(doc->GetNthMenuId(1) + 40));
    (void)none.Do();
    EXPECT_FALSE(asked) << "no dialog without a format";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("nothing was exported"), std::string::npos) << messages[0];
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
}

TEST_F(BandTable, regressionTheExportsFormatFollowsTheTypedNameAndItsOptionsNameTheTable)
{
    // membrane-ring.txt was written as Excel and blot8-recovered.xls as
    // text, because the format followed the filter chosen (or remembered).
    // The typed extension chooses the format; a name without a known one
    // gets the chosen filter's. The text export's options are titled with
    // the table's own name (they were "Profiles Export Options").
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    app.SetOpenSaveXDataInterface(
        SmartLoadableFromLibrary<OpenSaveXDataInterface>(new ExportingOpenSave));
    struct Case
    {
        const char* filter; // chosen in the dialog
        const char* typed;
        const char* written;
        bool excel;
    } cases[] = {
        {"Excel File", "membrane-ring.txt", "membrane-ring.txt", false},
        {"Table ASCII File", "blot8-recovered.xls", "blot8-recovered.xls", true},
        {"Excel File", "bands", "bands.xls", true},
        {"Table ASCII File", "lane3.dat", "lane3.dat.txt", false},
    };
    // The kind of file and its first cell as xlrd or csv read them.
    const char* reader = "import csv, sys, xlrd\n"
                         "try:\n"
                         "    b = xlrd.open_workbook(sys.argv[1])\n"
                         "    s = b.sheet_by_index(0)\n"
                         "    print('excel|' + str(s.cell_value(0, 0)))\n"
                         "except xlrd.XLRDError:\n"
                         "    with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                         "        print('text|' + next(csv.reader(f, delimiter='\\t'))[0])\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        answers.OnFileDialog([&](SV::FileDialog& d) {
            EXPECT_TRUE(d.SelectFilter(SV::String(c.filter)));
            d.SelectFile(d1test::S(dir / c.typed));
            EXPECT_TRUE(d.Accept());
        });
        std::vector<std::string> titles;
        answers.OnDialog([&](SV::ModalDialog& d) {
            titles.push_back(d.GetText().StdString());
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
        messages.clear();
        ExportDocDataCommand command(*data, doc, doc->GetNthMenuId(1));
        EXPECT_TRUE(command.Do());
        EXPECT_TRUE(messages.empty()) << messages.front();
        if (std::string(c.typed) != c.written) {
            EXPECT_FALSE(std::filesystem::exists(dir / c.typed)) << "the typed name as it was";
        }
        const std::string file = dir / c.written;
        ASSERT_TRUE(std::filesystem::exists(file));
        const VexaTest::ProgramResult r = d1test::Python(dir, reader, {file});
        ASSERT_TRUE(r.Succeeded()) << r;
        std::string first = r.output;
        const size_t noteEnd = first.rfind("*** ") == std::string::npos ? 0 : first.find('\n') + 1;
        first = first.substr(noteEnd);
        if (!first.empty() && first.back() == '\n') first.pop_back();
        if (c.excel) {
            EXPECT_EQ(first.rfind("excel|", 0), 0u) << first;
            EXPECT_TRUE(titles.empty()) << "the Excel export asks nothing";
        } else {
            EXPECT_EQ(first.rfind("text|", 0), 0u) << first;
            EXPECT_EQ(titles, (std::vector<std::string>{"Profile Peak Table Export Options"}));
        }
    }
    app.SetOpenSaveXDataInterface(SmartLoadableFromLibrary<OpenSaveXDataInterface>());
}

TEST_F(BandTable, regressionAnExportOfSeveralProfilesNamesEachRowsProfile)
{
    // The band numbers start again in each profile, and the text and Excel
    // exports of a table of several profiles had no column to tell them
    // apart. They now name each row's profile (as the print does); a table
    // of one profile, and the table on screen, keep their columns.
    Open();
    DrawThree();
    LaneAt(0)->SetName(SV::String("Alpha"));
    LaneAt(1)->SetName(SV::String("Beta"));
    AddBand(0, 40, 60);
    AddBand(0, 105, 135);
    AddBand(1, 65, 95);
    (void)lanes->InitReport();
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    // The first cells of every line (text) or row (Excel) as csv / xlrd read them.
    const char* reader = "import csv, sys, xlrd\n"
                         "if sys.argv[1].endswith('.xls'):\n"
                         "    s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                         "    rows = [[str(c) for c in s.row_values(r)] for r in range(s.nrows)]\n"
                         "else:\n"
                         "    with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                         "        rows = list(csv.reader(f, delimiter='\\t'))\n"
                         "for r in rows:\n"
                         "    if r: print(r[0] + '|' + (r[1] if len(r) > 1 else ''))\n";
    auto firstCells = [&](const std::string& name, const char* filter) {
        const std::string file = dir / name;
        EXPECT_TRUE(doc->ExportDoc(*data, d1test::S(file), SV::String(filter)));
        const VexaTest::ProgramResult r = d1test::Python(dir, reader, {file});
        EXPECT_TRUE(r.Succeeded()) << r;
        std::vector<std::string> lines;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("*** ", 0) != 0) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> several = {"Profile|Peak", "1: Alpha|1", "1: Alpha|2",
                                              "2: Beta|1"};
    for (const char* filter : {"Table ASCII File", "Excel File"}) {
        SCOPED_TRACE(filter);
        std::vector<std::string> got =
            firstCells(std::string("three") + (filter[0] == 'E' ? ".xls" : ".txt"), filter);
        for (std::string& g : got) // Excel reads the band numbers as numbers
            if (g.size() > 2 && g.compare(g.size() - 2, 2, ".0") == 0) g.resize(g.size() - 2);
        EXPECT_EQ(got, several);
        EXPECT_FALSE(lanes->GetColumns().ColumnById(1)->IsVisible()) << "the screen's table";
    }
    LaneAt(1)->SetSelected(-1, false);
    LaneAt(2)->SetSelected(-1, false);
    (void)lanes->InitReport();
    const std::vector<std::string> one = firstCells("one.txt", "Table ASCII File");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.front().rfind("Peak|", 0), 0u) << one.front();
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

TEST_F(BandTable, regressionPerWidthIsPerLengthUnitAfterEveryUnitChange)
{
    // "(Integral-Bkg)/Width" divides by the width in the length unit its
    // header names, also after the activity unit is set again (a work mode
    // or display change), not by the width in pixels.
    Open();
    DrawThree();
    const PeakIndex at = AddBand(0, 40, 60);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    const Peak& band = Profile(0).GetPeakList().GetPeakAt(at);
    const double pixels = double(band.GetEnd() - band.GetStart() + 1);
    lanes->SetResolution(ResUnit(XUNIT_MM, 0.1, 0.1));
    const double perMm = band.GetIntegralMinusBkg() / (pixels * 0.1);
    EXPECT_NEAR(std::stod(Cell(28, 0)), perMm, 0.5) << "set with the resolution";
    for (short mode : {short(WORKMODE_ABSOLUT), short(WORKMODE_PROFILE)}) {
        (void)lanes->ChangeWorkMode(mode);
        lanes->SetActivityUnit(SV::String("counts"));
        const Peak& b = Profile(0).GetPeakList().GetPeakAt(at);
        const double want = b.GetIntegralMinusBkg() / (pixels * 0.1);
        EXPECT_NEAR(std::stod(Cell(28, 0)), want, 0.5) << "work mode " << mode;
        EXPECT_EQ(lanes->GetColumns().ColumnById(28)->GetUnit().StdString().substr(0, 1), "[");
        EXPECT_NE(lanes->GetColumns().ColumnById(28)->GetUnit().StdString().find("/mm]"),
                  std::string::npos);
    }
}

TEST_F(BandTable, regressionPositionsShowOnePixelsLengthInTheirUnit)
{
    // A position's decimals follow its unit's resolution: bands a few pixels
    // apart read apart (at 300 dpi one pixel is 0.0033 inch, so two bands 30
    // pixels apart differ in the third decimal, not only the first); more
    // decimals chosen before stay.
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(0, 70, 90);
    List().SetFlagsInPattern(0xF0, 0);
    (void)lanes->InitReport();
    ReportColumns& columns = lanes->GetColumns();
    struct Case
    {
        short unit;
        double pixelMm;
        int digits;
    };
    for (const Case& c :
         {Case{XUNIT_INCH, 25.4 / 300, 3}, Case{XUNIT_MM, 0.1, 1}, Case{XUNIT_MM, 25.4 / 1000, 2},
          Case{XUNIT_UM, 0.05, 1}, Case{XUNIT_PIXEL, 1.0, 1}, Case{XUNIT_CM, 25.4 / 600, 3}}) {
        for (unsigned short id : {7, 10, 23, 24})
            columns.ColumnById(id)->ChangePrecision(1);
        lanes->SetResolution(ResUnit(c.unit, c.pixelMm, c.pixelMm));
        for (unsigned short id : {7, 10, 23, 24})
            EXPECT_EQ(columns.ColumnById(id)->GetPrecision(), c.digits)
                << "unit " << c.unit << " column " << id;
        const double f = XUnit::GetFactor(c.unit, c.pixelMm);
        const double one = std::pow(10.0, -c.digits);
        EXPECT_LE(one, f * (1 + 1e-9)) << "one pixel shows in unit " << c.unit;
        if (c.digits > 1) {
            EXPECT_GT(one * 10, f) << "no decimal beyond it in unit " << c.unit;
        }
        EXPECT_NE(Shown(23, 0), Shown(23, 1)) << "the bands' starts read apart";
    }
    columns.ColumnById(7)->ChangePrecision(5);
    lanes->SetResolution(ResUnit(XUNIT_INCH, 25.4 / 300, 25.4 / 300));
    EXPECT_EQ(columns.ColumnById(7)->GetPrecision(), 5) << "a finer choice stays";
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

TEST_F(BandTable, RegressionWidestValuesFitTheirColumnsOnTheScreen)
{
    // Fitted to their headers, "Integral" and "Bkg" showed "3384.0" for
    // 2268384.0 and "2.5" for 1729752.5, with no sign that digits were
    // missing. Every cell of the widest values fits its column as the
    // table window fits the columns to their headers.
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(1, 65, 95);
    AddBand(2, 150, 190);
    List().SetFlagsInPattern(0xF0, 0x70); // total, sum and remainder rows too
    XDocWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    TableDrawWindow* table = lanes->GetTableWindow();
    ASSERT_NE(table, nullptr);
    (void)lanes->InitReport();
    WidestBands();
    lanes->RecalcColumnsWidth(table, true);
    EXPECT_EQ(Shown(11, 0), "6553500000000.0");
    EXPECT_EQ(Shown(14, 4), "-6553500000000.0");
    const std::vector<std::string> cut =
        tablefit::CutCells(*lanes, *table, static_cast<XReport&>(*lanes).GetCharWidth());
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first: " << cut.front();
}

} // namespace VEXA_UNITY_ID
} // namespace
