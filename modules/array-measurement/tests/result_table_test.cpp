// The filled result table against outside readers: the spot values of the
// calculated table against numpy over each spot's circle on the same
// pixels, the order of rows by "Label" and the index columns, the
// evaluation file with its blocks (tags 101 to 103, listed by the tagged
// format's own lister) saved and reopened, and the text, Excel and
// on-save exports read by Python's csv and xlrd cell by cell.
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_spotting_matrix.h"
#include "framework/files/x_file_commands.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/table_draw_window.h"
#include "gui/x_file_dialog.h"
#include "image/lines/line_list_util.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/array_export_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "overlay/tests/editor_test_util.h"
#include "platform/sv/dialog.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"
#include "testing/tagged_entries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

bool HasXlrd()
{
    return VexaTest::RunProgram({"/usr/bin/python3", "-c", "import xlrd"}, {.keepErrors = false})
               .exitCode == 0;
}

class ResultTable : public ArrayTableTest
{
protected:
    XData* Calculated(std::vector<uint16_t>* values = nullptr)
    {
        XData* data = SpotData(values);
        ArrayCalculateAllCommand command(*data, &Table(data), false);
        EXPECT_TRUE(command.Do());
        return data;
    }
    // The table of 7 x 12 spots, and its results interface (null if it has
    // none).
    GridDocData& SpotTable(GridResultsReportInterface** iface)
    {
        GridDocData& table = Table(SpotData(nullptr, 7, 12));
        *iface = dynamic_cast<GridResultsReportInterface*>(table.GetReportInterface());
        return table;
    }
};

TEST_F(ResultTable, CalculatedCellsMatchNumpyOverEachSpotsCircle)
{
    std::vector<uint16_t> values;
    XData* data = Calculated(&values);
    GridDocData& table = Table(data);
    ASSERT_EQ(table.GetRowCount(), 24);
    const auto raw = ImageOf(data)->GetImageRawData();
    ASSERT_TRUE(raw);
    // The image and its activity table for numpy, and each spot's circle
    // as pixel runs (the library's circle of the spot's diameter).
    WriteBytes(m_dir / "img.u2",
               std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2));
    std::string act;
    for (int32_t l = 0; l <= raw->GetMaxLevel(); ++l) {
        const double v = raw->GetLevelActivity(l);
        act.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    WriteBytes(m_dir / "img.act", act);
    CircleLineListHashTable circles;
    std::ostringstream runs;
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        const GridDot* dot = table.GetRowDot(r);
        ImageLineList circle = circles.GetCircle(dot->GetValues(0).GetDiameter());
        circle.MoveBy(dot->GetPosition().X(), dot->GetPosition().Y());
        for (const ImageLineSegment& s : circle)
            runs << r << ' ' << s.GetY() << ' ' << s.GetXs() << ' ' << s.GetXe() << '\n';
    }
    WriteBytes(m_dir / "runs.txt", runs.str());
    std::ostringstream args;
    args << (m_dir / "img.u2") << ' ' << W << ' ' << H << ' ' << (m_dir / "img.act") << ' '
         << (m_dir / "runs.txt") << " 1e300";
    const auto rows = arraytest::Rows(arraytest::RunScript("pixel_stats.py", args.str()));
    ASSERT_EQ(rows.size(), 24u) << "numpy ran";
    for (int32_t r = 0; r < 24; ++r) {
        SCOPED_TRACE(r);
        const double count = std::stod(rows[size_t(r)][1]), sum = std::stod(rows[size_t(r)][2]);
        const double median = std::stod(rows[size_t(r)][4]);
        EXPECT_EQ(Value(table, 4, r), sum) << "Integral: a sum of whole levels is exact";
        EXPECT_NEAR(Value(table, 54, r), sum / count, 1e-9 * sum / count) << "Mean";
        EXPECT_NEAR(Value(table, 51, r), median, 1e-9 * median) << "Median";
        // The local ring lies beyond the Gaussians: the flat background.
        EXPECT_NEAR(table.GetRowDot(r)->GetValues(0).GetBackground(), 100.0, 0.5) << "Bkg";
        EXPECT_GT(Value(table, 4, r), 100.0 * count + 0.9 * 2 * M_PI * 1.5 * 1.5 * 1000)
            << "the spot's volume is in";
    }
    EXPECT_EQ(Cell(table, 1, 0), "1");
    EXPECT_EQ(Cell(table, 1, 23), "24");
}

TEST_F(ResultTable, RowsSortByLabelWithTheSerialIndexAsTieBreak)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    const ReportInterface* iface = table.GetReportInterface();
    const XColumn* label = table.GetColumns().ColumnById(2);
    const XColumn* rowIndex = table.GetColumns().ColumnById(23);
    const XColumn* colIndex = table.GetColumns().ColumnById(24);
    ASSERT_TRUE(label && rowIndex && colIndex);
    const int32_t a = table.GetRowDataAtIndex(0), b = table.GetRowDataAtIndex(1);
    EXPECT_EQ(iface->DoCompareCell(*label, a, a), 0) << "the same spot";
    // Rows in walking order compare in that order by label's tie break;
    // by row index the first block's second spot (row 0, column 1) comes
    // before the second row's first spot.
    for (int32_t i = 0; i + 1 < table.GetRowCount(); ++i) {
        const int32_t x = table.GetRowDataAtIndex(i), y = table.GetRowDataAtIndex(i + 1);
        if (table.GetRowDot(i)->GetOwner() != table.GetRowDot(i + 1)->GetOwner()) continue;
        EXPECT_LT(iface->DoCompareCell(*label, x, y), 0) << i;
        EXPECT_GT(iface->DoCompareCell(*label, y, x), 0) << i;
    }
    const GridDot* da = table.GetRowDot(0);
    const GridDot* db = table.GetRowDot(1);
    const auto pa = da->GetTotalLogicIndex(), pb = db->GetTotalLogicIndex();
    EXPECT_EQ(iface->DoCompareCell(*rowIndex, a, b),
              pa.A() != pb.A() ? (pa.A() < pb.A() ? -1 : 1) : (pa.B() < pb.B() ? -1 : 1));
    EXPECT_EQ(iface->DoCompareCell(*colIndex, a, b),
              pa.B() != pb.B() ? (pa.B() < pb.B() ? -1 : 1) : (pa.A() < pb.A() ? -1 : 1));
}

TEST_F(ResultTable, TheWindowFitsIndexToTheRowCountAndLabelToTheLongestLabel)
{
    // "Index" counts rows and never needs the width of a whole integral;
    // "Label" shows every spot's label whole, not only its header, and the
    // headers of the text columns stand whole with room either side.
    SV::TestSupport::EnsureApplication();
    XData* data = SpotData(nullptr, 7, 12);
    GridDocData& table = Table(data);
    XDocWin* window = doc->NewWindow(*data);
    ASSERT_NE(window, nullptr);
    data->SetWindow(XID_ARRAY_RESULTS, window, true);
    window->Show();
    TableDrawWindow* device = table.GetTableWindow();
    ASSERT_NE(device, nullptr);
    const int cw = table.GetCharWidth();
    ASSERT_GT(cw, 0);
    auto chars = [&](const char* text) {
        return (device->GetTextWidth(SV::String(text)) + cw - 1) / cw;
    };
    const XColumn* index = table.GetColumns().ColumnById(1);
    const XColumn* label = table.GetColumns().ColumnById(2);
    ASSERT_TRUE(index && label);
    EXPECT_LT(index->GetFullWidth(), chars("-0000000000000") + 1) << "no integral's width";
    std::string longest;
    for (int32_t r = 0; r < table.GetRowCount(); ++r) {
        const std::string text = Cell(table, 2, r);
        if (device->GetTextWidth(S(text)) > device->GetTextWidth(S(longest))) longest = text;
    }
    ASSERT_GT(longest.size(), 0u);
    EXPECT_GE(label->GetFullWidth(), chars(longest.c_str()) + 1) << "\"" << longest << "\" whole";
    EXPECT_GT(label->GetFullWidth(), chars("Label") + 1) << "longer labels than the header";
    // A text column without values keeps room around its header ("ID"
    // showed as "D").
    for (unsigned short id : {3, 12, 13}) {
        const XColumn* text = table.GetColumns().ColumnById(id);
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->GetFullWidth(), chars(text->GetHeader().GetStr()) + 1)
            << text->GetHeader().StdString();
    }
}

TEST_F(ResultTable, AValueColumnSortsByItsCellsThenBySerialIndex)
{
    // A slide of spots of different heights: sorted by "Integral" both
    // ways, equal integrals keep the walking order.
    XData* data = SpotData();
    GridDocData& table = Table(data);
    int k = 0;
    for (GridDot* dot : gridtest::Dots(table.GetArrayData())) {
        GridDotValues& v = dot->GetValues(0);
        v.SetArea(10);
        v.SetIntegral(double((k++ * 7) % 5));
    }
    for (short direction : {short(1), short(-1)}) {
        table.SortBy(4, 0, direction);
        for (int32_t r = 0; r + 1 < table.GetRowCount(); ++r) {
            const double a = Value(table, 4, r), b = Value(table, 4, r + 1);
            if (direction > 0) {
                EXPECT_LE(a, b) << r;
            } else {
                EXPECT_GE(a, b) << r;
            }
            if (a == b && direction > 0) {
                EXPECT_LT(table.GetRowDataAtIndex(r), table.GetRowDataAtIndex(r + 1))
                    << "ties in walking order, " << r;
            }
        }
    }
}

// The rows' spot numbers in the table's order.
std::vector<int32_t> RowsInOrder(GridDocData& table)
{
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < table.GetRowCount(); ++r)
        rows.push_back(table.GetRowDataAtIndex(r));
    return rows;
}

// The rows as a stable sort of their present order by the interface's own
// comparison of the column puts them.
std::vector<int32_t> PlainOrder(GridDocData& table, GridResultsReportInterface& iface,
                                const XColumn& column, short direction)
{
    std::vector<int32_t> rows = RowsInOrder(table);
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        return iface.DoCompareRows(column, a, b, direction) < 0;
    });
    return rows;
}

TEST_F(ResultTable, SortsWithKeysFormedOnceOrderAsThePlainComparison)
{
    // A sort forms the spots' order keys and a number column's values once;
    // the rows come out as a stable sort by the interface's own comparison
    // (outside a sort, from the spots themselves) puts them: by a value
    // column with many ties and values shown "--", the label, and the two
    // index columns, both ways, in the walking and the oriented order. The
    // order the interface forms from its keys is that of the comparisons
    // (also with "not def." values, where it leaves the sort to them).
    GridResultsReportInterface* iface = nullptr;
    GridDocData& table = SpotTable(&iface);
    ASSERT_NE(iface, nullptr);
    std::mt19937 random(106);
    auto fill = [&](bool notDefined) {
        for (GridDot* dot : gridtest::Dots(table.GetArrayData())) {
            GridDotValues& v = dot->GetValues(0);
            v.SetArea(10);
            const uint32_t r = random() % 16;
            // Zeros of both signs, which compare equal.
            v.SetIntegral(r == 0                 ? 1e100
                          : r == 1 && notDefined ? -1e100
                          : r == 15              ? -0.0
                                                 : double(r % 13) - 4.0);
        }
    };
    auto sortedRows = [&](unsigned short id, short direction, bool own) {
        iface->SetOwnSortOrder(own);
        table.SortBy(0xFFFF, 0, 1);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        table.SortBy(id, 0, direction);
        iface->SetOwnSortOrder(true);
        return RowsInOrder(table);
    };
    fill(true);
    for (unsigned short id : {4, 2, 23}) {
        const std::vector<int32_t> plain = sortedRows(id, -1, false);
        EXPECT_EQ(sortedRows(id, -1, true), plain) << id << " with \"not def.\"";
    }
    fill(false);
    for (bool oriented : {false, true}) {
        ReportParameter report = table.GetArrayData().GetReportParameter();
        report.SetOptions(
            uint16_t(oriented ? (report.GetOptions() | 1) : (report.GetOptions() & ~1)));
        table.GetArrayData().SetReportParameter(report);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        for (unsigned short id : {4, 2, 23, 24}) {
            for (short direction : {short(1), short(-1)}) {
                SCOPED_TRACE(std::to_string(id) + (direction > 0 ? " up" : " down") +
                             (oriented ? ", oriented" : ""));
                const XColumn* column = table.GetColumns().ColumnById(id);
                ASSERT_NE(column, nullptr);
                const std::vector<int32_t> expected = PlainOrder(table, *iface, *column, direction);
                table.SortBy(id, 0, direction);
                EXPECT_EQ(RowsInOrder(table), expected);
                EXPECT_EQ(sortedRows(id, direction, true), sortedRows(id, direction, false));
                EXPECT_EQ(sortedRows(id, direction, true), expected);
            }
        }
    }
}

TEST_F(ResultTable, ResortsFollowTheValuesAsThePlainComparison)
{
    // A sort by the same column the same way keeps the last order only
    // while no spot's key changed: after values change (some, or none),
    // and from rows left in another column's order, every resort puts the
    // rows where a stable sort by the interface's own comparison does.
    GridResultsReportInterface* iface = nullptr;
    GridDocData& table = SpotTable(&iface);
    ASSERT_NE(iface, nullptr);
    std::mt19937 random(2207);
    const std::vector<GridDot*> dots = gridtest::Dots(table.GetArrayData());
    for (GridDot* dot : dots) {
        dot->GetValues(0).SetArea(10);
        dot->GetValues(0).SetIntegral(double(random() % 9));
    }
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const short direction = round % 3 == 2 ? short(-1) : short(1);
        if (round % 4 == 1)
            for (GridDot* dot : dots)
                if (random() % 5 == 0) dot->GetValues(0).SetIntegral(double(random() % 9));
        if (round % 4 == 3) table.SortBy(2, 0, -1);
        const XColumn* column = table.GetColumns().ColumnById(4);
        ASSERT_NE(column, nullptr);
        const std::vector<int32_t> expected = PlainOrder(table, *iface, *column, direction);
        if (table.GetSortColumnId() == 4 && table.GetSortDirection() == direction)
            table.Resort();
        else
            table.SortBy(4, 0, direction);
        EXPECT_EQ(RowsInOrder(table), expected);
    }
}

TEST_F(ResultTable, SavedAndReopenedTheTableIsTheSame)
{
    std::vector<uint16_t> values;
    XData* data = Calculated(&values);
    GridDocData& table = Table(data);
    const std::vector<std::string> before = TableTexts(table);
    const std::string file = m_dir / "array.vdx";
    ASSERT_EQ(moduletest::Save(*data, *filter, file), XERR_NONE);

    std::string error;
    const auto entries = VexaTest::TaggedEntries(file, &error);
    ASSERT_FALSE(entries.empty()) << error;
    // The array part under its data id in the study's block: the report
    // (101) and the export setting (103) as lists, the print settings (102)
    // as a nested object.
    for (const char* tag : {"101.0", "103.0"})
        EXPECT_EQ(entries.count(std::string("4000.0/70.0/") + tag + "")
                      ? entries.at(std::string("4000.0/70.0/") + tag).substr(0, 3)
                      : "",
                  "15 ")
            << tag;
    EXPECT_EQ(entries.count("4000.0/70.0/102.0") ? entries.at("4000.0/70.0/102.0").substr(0, 3)
                                                 : "",
              "13 ");
    EXPECT_FALSE(entries.count("4000.0/70.0/10.0")) << "not the plain table's tags";

    // Opened as the framework does: the image part first, the table's
    // parts, read, then initialised as loaded.
    auto* reopened = new XData(&app, 1, false);
    reopened->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
    reopened->ApplyStudy(filter);
    reopened->AddDocData(ImagePartOf(reopened, values).release(), true);
    ASSERT_EQ(doc->CreateMissingDocData(*reopened), 0);
    ASSERT_EQ(moduletest::Read(*reopened, *filter, file), XERR_NONE);
    reopened->InitData(INITDATA_LOADED);
    GridDocData& again = Table(reopened);
    EXPECT_EQ(again.GetArrayData().GetEntryCount(3, 0), 24);
    EXPECT_EQ(again.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    EXPECT_EQ(again.GetEditLevel(), 3);
    EXPECT_EQ(TableTexts(again), before);
    EXPECT_EQ(again.GetArrayData().GetBackgroundParameter().GetMode(),
              BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
}

TEST_F(ResultTable, TextAndExcelExportsHoldTheTablesTexts)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    // Never calculated: the text export calculates first.
    const std::string txt = m_dir / "spots.txt";
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    ASSERT_TRUE(doc->ExportDoc(*data, S(txt), S("Table ASCII File")));
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    const std::vector<std::string> texts = TableTexts(table);
    const std::string csvRows = Python(R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter='\t'))
start = next(i for i, r in enumerate(rows) if r and r[0] == 'Index')
for r in rows[start:]:
    if r: print('\t'.join(c.strip() for c in r))
)",
                                       "'" + txt + "'");
    std::ostringstream expected;
    for (const std::string& line : texts) {
        if (&line == &texts.front()) {
            // The header names carry their units in the export.
            expected << csvRows.substr(0, csvRows.find('\n') + 1);
            EXPECT_EQ(csvRows.rfind("Index\tLabel\t", 0), 0u) << csvRows;
            continue;
        }
        std::istringstream cells(line);
        std::string cell, joined;
        bool first = true;
        while (std::getline(cells, cell, '\t')) {
            joined += (first ? "" : "\t") + cell;
            first = false;
        }
        expected << joined << '\n';
    }
    EXPECT_EQ(csvRows, expected.str());

    if (!HasXlrd()) GTEST_SKIP() << "python3-xlrd is installed by scripts/install-deps";
    const std::string xls = m_dir / "spots.xls";
    ASSERT_TRUE(doc->ExportDoc(*data, S(xls), S("Excel File")));
    const std::string sheet = Python(R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252').sheet_by_index(0)
for r in range(s.nrows):
    out = []
    for c in s.row(r):
        v = c.value
        out.append(repr(v) if isinstance(v, float) else str(v).strip())
    print('\t'.join(out))
)",
                                     "'" + xls + "'");
    std::istringstream got(sheet);
    std::string line;
    size_t row = 0;
    while (std::getline(got, line) && row < texts.size()) {
        std::istringstream a(line), b(texts[row]);
        std::string x, y;
        size_t col = 0;
        while (std::getline(b, y, '\t')) {
            // Trailing empty cells end the sheet's row; the table's invalid
            // cells ("--") are empty cells of the sheet.
            if (!std::getline(a, x, '\t')) x.clear();
            if (y == "--") y.clear();
            if (row == 0) {
                EXPECT_EQ(x.rfind(y, 0), 0u) << "the header with its unit, " << col;
                ++col;
                continue;
            }
            char* end = nullptr;
            const double number = std::strtod(y.c_str(), &end);
            const bool numeric = !y.empty() && end && *end == '\0' &&
                                 x.find_first_not_of("-0123456789.e+") == std::string::npos;
            if (numeric) {
                // The sheet holds the value, the table shows it rounded.
                const size_t point = y.find('.');
                const int digits = point == std::string::npos ? 0 : int(y.size() - point - 1);
                EXPECT_NEAR(std::stod(x), number, 0.5 * std::pow(10.0, -digits) + 1e-9)
                    << row << ":" << col;
            } else {
                EXPECT_EQ(x, y) << row << ":" << col;
            }
            ++col;
        }
        ++row;
    }
    EXPECT_EQ(row, texts.size());
}

TEST_F(ResultTable, TheExportOnSaveCalculatesAndAnOffSettingWritesNothing)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    const std::string file = m_dir / "auto.vdx";
    // Off (the default): nothing written, nothing calculated.
    table.GetTableExportParameter().SetAutoExportSetting(0);
    EXPECT_FALSE(doc->ExportDoc(*data, S(file), S("VEXA Data Format")));
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "auto.txt"));

    table.GetTableExportParameter().SetAutoExportSetting(
        TableConfiguredExportParameter::EXPORT_AUTOMATIC);
    EXPECT_TRUE(doc->ExportDoc(*data, S(file), S("VEXA Data Format")));
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    const std::string written = Python(R"(
import csv, glob, sys
for name in sorted(glob.glob(sys.argv[1] + '/auto*.txt')):
    rows = list(csv.reader(open(name, encoding='cp1252', newline=''), delimiter='\t'))
    print(name.split('/')[-1], sum(1 for r in rows if r and r[0].strip().isdigit()))
)",
                                       "'" + m_dir.Path() + "'");
    EXPECT_NE(written.find(" 24\n"), std::string::npos) << written;
}

TEST_F(ResultTable, ACancelledCalculationStillExportsWithEmptyCells)
{
    XData* data = SpotData();
    GridDocData& table = Table(data);
    // The progress display cancels at once: no spot gets its values, the
    // export is written all the same and its value cells are the table's
    // invalid cells, never 0.
    XProgress* outer = app.BeginProgress(S("outer"), 1, 7);
    ASSERT_TRUE(outer && outer->GetDialog());
    EXPECT_TRUE(outer->GetDialog()->Cancel());
    const std::string txt = m_dir / "cancelled.txt";
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    const bool written = doc->ExportDoc(*data, S(txt), S("Table ASCII File"));
    app.EndProgress(outer);
    ASSERT_TRUE(written);
    EXPECT_LT(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 24);
    const std::string cells = Python(R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter='\t'))
start = next(i for i, r in enumerate(rows) if r and r[0] == 'Index')
col = rows[start].index('Integral')
print(' '.join(sorted(set(r[col].strip() for r in rows[start + 1:] if r))))
)",
                                     "'" + txt + "'");
    EXPECT_EQ(cells.find(" 0\n"), std::string::npos) << cells;
    EXPECT_NE(cells.find("--"), std::string::npos) << cells;
}

TEST_F(ResultTable, FiltersCommandsAndFlagsOfTheDocument)
{
    // The document takes the tool box's export command and the import menu
    // in every array study; its export filters are the table's two.
    for (uint16_t study : {STUDY_ARRAY_QUORIX, STUDY_ZEVIV_OZIR, STUDY_MICROARRAY}) {
        UseStudy(study);
        GridDoc probe(DynamicLibrary(), "dezev510test", "Array Result Table");
        EXPECT_TRUE(probe.HasAllFlags(0x400000 | 0x40000 | 0x800000)) << study;
        EXPECT_FALSE(probe.HasSomeFlags(0x80000 | 0x200)) << study;
    }
    UseStudy(STUDY_ARRAY_QUORIX);
    struct Recorder : FileDialogInterface
    {
        void AddFilter(const SV::String& n, const SV::String& p, const SV::String&) override
        {
            names.push_back(n.StdString() + " " + p.StdString());
        }
        void SetPath(const SV::String&) override {}
        void SetCurFilter(const SV::String&) override {}
        std::vector<std::string> names;
    };
    Recorder exports, imports, spotter;
    doc->AddFilter(exports, XDocument::PATH_EXPORT, nullptr);
    EXPECT_EQ(exports.names,
              (std::vector<std::string>{"Table ASCII File *.txt", "Excel File *.xls"}));
    doc->AddFilter(imports, XDocument::PATH_IMPORT, nullptr);
    EXPECT_EQ(imports.names, (std::vector<std::string>{"Array Name Table *.txt;*.csv"}));
    XData* data = SpotData();
    (void)doc->InitMenuIds(5000);
    ImportDocDataCommand gal(*data, doc, doc->GetNthMenuId(1));
    doc->AddFilter(spotter, XDocument::PATH_IMPORT, &gal);
    EXPECT_EQ(spotter.names, (std::vector<std::string>{"GenePix Array List *.gal"}));
    EXPECT_EQ(doc->GetGUINameFor(&gal, false).StdString(), "Spotter Template");
    EXPECT_EQ(doc->GetNthMenuId(2), 0xFFFF) << "the template import's id is not reserved";
    EXPECT_FALSE(doc->ImportDoc(*data, S(m_dir / "x.gal"), S("GenePix Array List")));
}

TEST_F(ResultTable, AnArrayTemplateStartsItsPlacementOnTheMasterWindow)
{
    // A template written with the grid's own tags, read back by the import:
    // its outline is placed on the master window, the evaluation's grid
    // stays as it was until the placement is accepted.
    std::unique_ptr<GridData> source = Grid(2, 2);
    const std::string path = m_dir / "block.vtf";
    {
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_TRUE(writer.IsOK());
        ASSERT_EQ(writer.Write(XLoadList::RegisterLink(
                                   [&](XLoadList* l, short a, void*) { source->Registrate(l, a); }),
                               nullptr),
                  XERR_NONE);
    }
    XData* data = SpotData();
    const int32_t spots = Table(data).GetArrayData().GetEntryCount(3, 0);
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("VEXA Array Template")))
        << "no master window yet";
    edittest::EnsureDrawing();
    auto* window = new edittest::EditWindow(*data);
    data->SetWindow(XID_ARRAY_IMAGE, window, true);
    EXPECT_FALSE(doc->ImportDoc(*data, S(path), S("VEXA Array Template")))
        << "the image is not shown in the window";
    XOutput& output = ImageOf(data)->GetOutput();
    output.SetOutputDevice(window);
    const gridtest::LRect raw(0, 0, W - 1, H - 1);
    output.SetFullAreas(raw, raw);
    output.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, W - 1, H - 1), 0, 0);
    ASSERT_TRUE(doc->ImportDoc(*data, S(path), S("vexa array template")));
    auto* editor = dynamic_cast<GridTemplateEditor*>(window->GetXEditor());
    ASSERT_NE(editor, nullptr) << "the placement runs";
    ASSERT_NE(editor->GetTemplateOverlay(), nullptr);
    EXPECT_EQ(editor->GetTemplateOverlay()->GetArray()->GetEntryCount(3, 0), 8);
    EXPECT_EQ(Table(data).GetArrayData().GetEntryCount(3, 0), spots) << "not yet taken over";
    editor->End(false);
    EXPECT_TRUE(messages.empty());

    // An unreadable file: the error with the file's name, nothing placed.
    const std::string bad = m_dir / "bad.vtf";
    std::ofstream(bad) << "not a template";
    EXPECT_FALSE(doc->ImportDoc(*data, S(bad), S("VEXA Array Template")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("bad.vtf"), std::string::npos) << messages[0];
    EXPECT_EQ(dynamic_cast<GridTemplateEditor*>(window->GetXEditor()), nullptr);
    grids.push_back(std::move(source));
}

TEST_F(ResultTable, MessagesFromTheImageAndAnalysisDocuments)
{
    XData* data = Calculated();
    GridDocData& table = Table(data);
    char flag = 0;
    EXPECT_EQ(doc->ReceiveMessage(10, 1003, reinterpret_cast<XParam>(&flag), data), 1);
    EXPECT_EQ(flag, 1) << "the grid has spots";
    SV::T_RECTANGLE<int32_t> bound;
    EXPECT_EQ(doc->ReceiveMessage(10, 11, reinterpret_cast<XParam>(&bound), data), 1);
    EXPECT_LE(bound.Left(), 10);
    EXPECT_LE(bound.Top(), 10);
    EXPECT_GE(bound.Right(), W - 11) << "the grid's bound down to its spots";
    EXPECT_GE(bound.Bottom(), H - 11);
    // The image's values changed: every calculated value goes.
    EXPECT_EQ(doc->ReceiveMessage(10, 1002, 0, data), 1);
    EXPECT_EQ(table.GetArrayData().CountDotsWithProperty(&GridDot::IsCalculated), 0);
    listener->heard.clear();
    EXPECT_EQ(doc->ReceiveMessage(77, 1, 0, data), 1);
    EXPECT_EQ(doc->ReceiveMessage(72, 8, 0, data), 1);
    EXPECT_EQ(doc->ReceiveMessage(72, 9, 0, data), 0);
    EXPECT_EQ(doc->ReceiveMessage(99, 1, 0, data), 0);

    XData* empty = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    flag = 0;
    EXPECT_EQ(doc->ReceiveMessage(10, 1003, reinterpret_cast<XParam>(&flag), empty), 1);
    EXPECT_EQ(flag, 0) << "no third level: the flag stays";
}

// What the result table window shows after a background change and a
// recalculation is what a fresh paint of the table shows: every row the
// calculation changed is painted again, and the paint settles (the rows
// once asked the window to repaint from inside its own paint, so the table
// went on repainting and showed stale and half-drawn rows).
TEST_F(ResultTable, ARecalculationRepaintsEveryRowItChanged)
{
    SV::TestSupport::EnsureApplication();
    XData* data = SpotData(nullptr, 7, 12);
    GridDocData& table = Table(data);
    BackgroundParameter none = table.GetArrayData().GetBackgroundParameter();
    none.SetMode(BackgroundParameter::BKGMODE_NONE);
    table.GetArrayData().SetBackgroundParameter(none);
    XDocWin* window = doc->NewWindow(*data);
    ASSERT_NE(window, nullptr);
    data->SetWindow(XID_ARRAY_RESULTS, window, true);
    window->SetOutputSizePixel(SV::T_SIZE<short>(700, 500));
    window->Show();
    TableDrawWindow* device = table.GetTableWindow();
    ASSERT_NE(device, nullptr);
    const auto settled = [&] {
        return SV::TestSupport::ProcessEventsUntil([&] { return !device->HasInvalidArea(); }, 2000);
    };
    const std::string shown = m_dir / "shown.png";
    const std::string fresh = m_dir / "fresh.png";
    // What the window shows now against the same window painted anew.
    const auto showsTheTable = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(settled()) << "the table stops repainting";
        ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(*device, shown.c_str()));
        device->Invalidate();
        ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(*device, fresh.c_str()));
        EXPECT_EQ(ReadBytes(shown), ReadBytes(fresh)) << "stale rows on the screen";
    };
    ASSERT_TRUE(settled());
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    showsTheTable("calculated without background");
    EXPECT_EQ(Cell(table, 6, 0), "0.0");

    BackgroundParameter ring = none;
    ring.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    auto local = ring.GetBkgByLocalParameter();
    local.SetInflate(1);
    local.SetWidth(4);
    ring.SetBkgByLocalParameter(local);
    ASSERT_TRUE(ChangeBackgroundParameterCommand(*data, &table, ring).Do());
    showsTheTable("background changed");
    EXPECT_EQ(Cell(table, 6, 0), "--") << "the background waits for the calculation";
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, &table, false).Do());
    showsTheTable("recalculated");
    EXPECT_NE(Cell(table, 6, 0), "0.0");
    EXPECT_NE(Cell(table, 6, 0), "--");
}

} // namespace VEXA_UNITY_ID
} // namespace
