// Table exports: the export parameters, text files read back by Python's
// csv module, the clipboard text, the export on save with its "tx~" backup,
// and Excel (BIFF2) files read back by xlrd and gnumeric's ssconvert.

#include "base/persist/file_io.h"
#include "base/progress.h"
#include "graphtable/documents/configured_export_commands.h"
#include "graphtable/documents/excel_export.h"
#include "graphtable/documents/report_export_parameter.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/test_support.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabletest;

namespace {

// A band report with a title row first and an empty row after the second
// band.
struct TitledReport : BandReport
{
    using BandReport::BandReport;
    int32_t InitRows(ReportRows& rows) const override
    {
        rows.Clear();
        rows.AddRow(ReportRow(ReportRow::KIND_TITLE, 1000, false));
        for (size_t i = 0; i < bands.size(); ++i) {
            rows.AddRow(ReportRow(ReportRow::KIND_NORMAL, int32_t(i + 1), false));
            if (i == 1) rows.AddRow(ReportRow(ReportRow::KIND_EMPTY, 2000, false));
        }
        return int32_t(rows.GetCount());
    }
};

// Counts the progress displays asked for.
struct CountingProgress : ProgressFactory
{
    static int& Begun()
    {
        static int n = 0;
        return n;
    }
    XProgress* BeginProgress(const SV::String&, int32_t, unsigned int) override
    {
        ++Begun();
        return nullptr;
    }
};

// The rows of a text file as Python's csv module reads them: cells joined
// by "|", rows by newlines.
std::string CsvRows(const std::string& file, char delimiter, const Folder& folder)
{
    return Python("import csv\n"
                  "with open('" +
                      file +
                      "', encoding='cp1252', newline='') as f:\n"
                      "    for row in csv.reader(f, delimiter='" +
                      std::string(1, delimiter) +
                      "'):\n"
                      "        print('|'.join(row))\n",
                  folder.path);
}

bool WriteText(TestTable& table, ReportExportParameter& parameter, const std::string& file,
               const char* name = "Bands")
{
    ConfiguredExportTableCommand command(table.data, nullptr, &table, &parameter, S(file));
    command.EnableUndo(S(name), false, false);
    return command.Do();
}

} // namespace

// ---- export parameters ----

TEST(ExportParameter, DefaultsOfTheThreeKinds)
{
    // The visible export takes all rows and columns, no information block,
    // the properties and the header; the configured one writes the block,
    // exports nothing on save and carries a fresh stamp.
    const TableVisibleExportParameter visible;
    EXPECT_EQ(visible.GetName(), "TableExport");
    EXPECT_EQ(visible.GetId(), -1);
    EXPECT_TRUE(visible.GetAllRows());
    EXPECT_TRUE(visible.GetAllCols());
    EXPECT_FALSE(visible.GetWithParameter());
    EXPECT_TRUE(visible.GetWithProperties());
    EXPECT_TRUE(visible.GetWithTableHeader());
    EXPECT_EQ(visible.GetAsciiExportParameter().GetListCode(), 0) << "tab";

    const TableConfiguredExportParameter configured(S("Band Table"), 30, 7);
    EXPECT_EQ(configured.GetAutoExportSetting(), 0);
    EXPECT_TRUE(configured.GetWithParameter());
    const UniqueDescriptor d = configured.GetUniqueDescriptor();
    EXPECT_TRUE(d.name.IsEmpty());
    EXPECT_TRUE(d.id.IsEmpty());
    EXPECT_NE(d.stamp.GetDate(), 0) << "stamped now";
    EXPECT_LE(d.stamp.GetRandom(), 10000);
    EXPECT_FALSE(configured.GetUniqueDescriptorAsString().IsEmpty());
}

TEST(ExportParameter, CopiesShareUntilOneChanges)
{
    // Changing a copy, its columns included, leaves the original as it was.
    TableConfiguredExportParameter a(S("T"), 30, 7);
    TestTable table;
    a.GetColumnList().Copy(table.GetColumns(), true);
    const int precision = a.GetColumnList().GetEntry(0)->GetPrecision();
    TableConfiguredExportParameter b = a;
    b.SetAutoExportSetting(2);
    b.GetColumnList().GetEntry(0)->ChangePrecision(5);
    EXPECT_EQ(a.GetAutoExportSetting(), 0);
    EXPECT_EQ(a.GetColumnList().GetEntry(0)->GetPrecision(), precision);
    EXPECT_EQ(b.GetColumnList().GetEntry(0)->GetPrecision(), 5);
}

TEST(ExportParameter, StoredColumnsComeBackOnlyIntoColumnsThatExist)
{
    // A stored column whose id the list lacks is dropped; a stored column
    // shown but not marked comes back shown and marked.
    Folder folder;
    TestTable table;
    TableConfiguredExportParameter stored(S("T"), 30, 7);
    stored.GetColumnList().Copy(table.GetColumns(), true);
    stored.SetAutoExportSetting(1);
    stored.GetColumnList().GetEntry(1)->ChangePrecision(4);
    struct Holder : XLoadData
    {
        explicit Holder(TableConfiguredExportParameter& p) : parameter(p) {}
        void Registrate(XLoadList* list, short access, void*) override
        {
            parameter.Registrate(21, list, access);
        }
        TableConfiguredExportParameter& parameter;
    };
    Holder writer(stored);
    ASSERT_EQ(gttest::WriteObject(folder / "p.bin", writer), XERR_NONE);

    TableConfiguredExportParameter read(S("T"), 30, 7);
    read.GetColumnList().Copy(table.GetColumns(), true);
    read.GetColumnList().RemoveEntry(read.GetColumnList().GetEntry(3).get()); // Area missing
    read.GetColumnList().GetEntry(1)->SetVisible(false);
    Holder reader(read);
    ASSERT_EQ(gttest::ReadObject(folder / "p.bin", reader), XERR_NONE);
    EXPECT_EQ(read.GetAutoExportSetting(), 1);
    ASSERT_EQ(read.GetColumnList().GetCount(), 3) << "no column added";
    const XColumn& count = *read.GetColumnList().GetEntry(1);
    EXPECT_EQ(count.GetPrecision(), 4);
    EXPECT_TRUE(count.IsVisible() && count.IsForExport()) << "shown, so shown and marked";
}

// ---- text files ----

TEST(TextExport, CsvReadsCellsBackWithSeparatorsAndQuotesInside)
{
    // Cells holding the separator, a quote or a line end stay one cell:
    // they are quoted as CSV readers expect and line ends become blanks;
    // numbers take the decimal comma, texts keep their points.
    Folder folder;
    TestTable table(
        {{"a;b", 1, 12.5, 2.0}, {"say \"hi\"", 2, 1e100, 3.75}, {"x\ny. z", 3, -1e100, 4.0}});
    TableVisibleExportParameter parameter;
    AsciiExportParameter ascii = parameter.GetAsciiExportParameter();
    ascii.SetListCode(2);
    ascii.SetDecimalCode(1);
    parameter.SetAsciiExportParameter(ascii);
    parameter.SetWithProperties(false);
    const std::string file = folder / "bands.txt";
    ASSERT_TRUE(WriteText(table, parameter, file));
    EXPECT_EQ(CsvRows(file, ';', folder), "Name|Count|Volume|Area\n"
                                          "a;b|1|12,50|2,0\n"
                                          "say \"hi\"|2|--|3,8\n"
                                          "x y. z|3|not def.|4,0\n");
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "lines end in CR LF";
}

TEST(TextExport, TitleEmptyAndUnselectedRowsAndSubColumns)
{
    // A title row is its text alone, an empty row and an unselected row
    // (without all rows) write nothing; a column of three sub-columns gives
    // three header cells.
    Folder folder;
    TestTable table;
    auto titled = std::make_shared<TitledReport>(gttest::SampleBands());
    table.SetReportInterface(titled);
    table.GetColumns().GetEntry(3)->SetSubCount(3);
    table.InitReport();
    titled->selected = {1, 1000};
    TableVisibleExportParameter parameter(false, true);
    const std::string file = folder / "t.txt";
    ASSERT_TRUE(WriteText(table, parameter, file));
    EXPECT_EQ(CsvRows(file, '\t', folder),
              "Name|Count|Volume|Area 1|Area 2|Area 3\nTitle\nb|30|12.50|4.0|4.0|4.0\n");
}

TEST(TextExport, InformationBlockWithoutCommentsKeepsItsSeparatorLines)
{
    // With "WithParameter" and no comments: title and command lines, four
    // "# " separator lines, no comment lines.
    Folder folder;
    TestTable table;
    TableVisibleExportParameter parameter;
    parameter.SetWithParameter(true);
    const std::string file = folder / "info.txt";
    ASSERT_TRUE(WriteText(table, parameter, file));
    const std::string text = ReadFile(file);
    int separators = 0;
    for (size_t at = 0; (at = text.find("# \r\n", at)) != std::string::npos; ++at)
        ++separators;
    EXPECT_EQ(separators, 4) << text;
    EXPECT_EQ(text.find("comment"), std::string::npos);
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_NE(text.find("Name\tCount\tVolume\tArea\r\n"), std::string::npos);
}

TEST(TextExport, ConfiguredColumnsInTheirOrderWithTheirPrecision)
{
    // The configured list decides order and precision; a configured column
    // the table no longer has is left out of header and rows.
    Folder folder;
    TestTable table;
    TableConfiguredExportParameter parameter(S("T"), 30, 7);
    parameter.SetWithParameter(false);
    ReportColumns& list = parameter.GetColumnList();
    list.Copy(table.GetColumns(), true);
    std::swap(*list.begin(), *(list.begin() + 2)); // Volume first
    list.GetEntry(0)->ChangePrecision(3);
    list.GetEntry(1)->SetVisible(false); // Count
    table.GetColumns().RemoveEntry(table.GetColumns().ColumnById(gttest::COL_AREA));
    const std::string file = folder / "c.txt";
    ASSERT_TRUE(WriteText(table, parameter, file));
    EXPECT_EQ(CsvRows(file, '\t', folder), "Volume|Name\n12.500|b\n--|d\nnot def.|a\n7.250|c\n");
}

TEST(TextExport, ProgressFromFiveHundredAndOneRows)
{
    // 500 rows are written without a progress display, 501 with one.
    Folder folder;
    XProgress::SetFactory(new CountingProgress);
    CountingProgress::Begun() = 0;
    TableVisibleExportParameter parameter;
    TestTable t500(ManyBands(500)), t501(ManyBands(501));
    ASSERT_TRUE(WriteText(t500, parameter, folder / "500.txt"));
    EXPECT_EQ(CountingProgress::Begun(), 0);
    ASSERT_TRUE(WriteText(t501, parameter, folder / "501.txt"));
    EXPECT_EQ(CountingProgress::Begun(), 1);
    XProgress::SetFactory(new ProgressFactory);
}

TEST(TextExport, FileThatCannotBeCreatedIsReported)
{
    // A folder that does not exist: error 7 shown, false, no file.
    Answers answers;
    TestTable table;
    TableVisibleExportParameter parameter;
    EXPECT_FALSE(WriteText(table, parameter, "/nonexistent-folder/t.txt"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("Error opening file"), std::string::npos);
}

TEST(ClipboardText, SkipsUnselectedRowsAndKeepsEmptyRowsAsEmptyLines)
{
    // Without all rows only selected rows appear; an empty row gives an
    // empty line; with no row selected there is no table part.
    TestTable table;
    auto titled = std::make_shared<TitledReport>(gttest::SampleBands());
    table.SetReportInterface(titled);
    table.InitReport();
    CopyTableContentCommand copy(table.data, nullptr, &table, S("Bands"), false);
    bool incomplete = true;
    TableVisibleExportParameter none(false, true);
    EXPECT_TRUE(copy.GetReportText(none, incomplete).IsEmpty());
    EXPECT_FALSE(incomplete);
    titled->selected = {2, 2000, 3};
    EXPECT_EQ(copy.GetReportText(none, incomplete).StdString(),
              "Name\tCount\tVolume\tArea\r\nd\t10\t--\t2.0\r\n\r\na\t20\tnot def.\t8.0")
        << "the empty row gives an empty line";
    TableVisibleExportParameter all(true, true);
    const std::string text = copy.GetReportText(all, incomplete).StdString();
    EXPECT_EQ(text.rfind("Name"), 0u);
    EXPECT_NE(text.find("Title\r\n"), std::string::npos);
}

TEST(ClipboardText, AVeryLongTableIsCutAndSaysSo)
{
    // The clipboard takes one text of at most 65,535 characters: whole rows
    // up to that, marked incomplete.
    TestTable table(ManyBands(6000));
    CopyTableContentCommand copy(table.data, nullptr, &table, S("Bands"), false);
    bool incomplete = false;
    const SV::String text = copy.GetReportText(TableVisibleExportParameter(true, true), incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_LE(text.Len(), SV::STRING_MAXLEN);
    EXPECT_EQ(text.StdString().substr(text.Len() - 2).find('\n'), std::string::npos)
        << "ends with a whole row";
}

// ---- export on save ----

namespace {

struct AutoExport
{
    AutoExport()
    {
        SV::TestSupport::EnsureApplication();
        parameter.GetColumnList().Copy(table.GetColumns(), true);
    }
    bool Run(const std::string& dataFile, const char* name = "Band Table")
    {
        AutoExportTableCommand command(table.data, nullptr, &table, &parameter, S(dataFile),
                                       S(name));
        return command.Do();
    }
    TestTable table;
    TableConfiguredExportParameter parameter{S("Band Table"), 30, 7};
};

} // namespace

TEST(AutoExport, NothingWithoutTheSetting)
{
    // "ExportSetting" 0: no file, success.
    Folder folder;
    AutoExport e;
    EXPECT_TRUE(e.Run(folder / "gel.vdx"));
    EXPECT_FALSE(FileExists(folder / "gel.Band Table.txt"));
}

TEST(AutoExport, SavesKeepThePreviousExportAsBackup)
{
    // Each save writes "<base>.<table>.txt"; the export before becomes the
    // "tx~" backup, the one before that goes; no temporary file is left.
    Folder folder;
    AutoExport e;
    e.parameter.SetAutoExportSetting(1);
    e.parameter.SetWithParameter(false);
    const std::string txt = folder / "gel.Band Table.txt", bak = folder / "gel.Band Table.tx~";
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    const std::string first = ReadFile(txt);
    EXPECT_NE(first.find("Name\tCount"), std::string::npos);
    EXPECT_FALSE(FileExists(bak));
    e.table.iface->bands[0].name = "second";
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    EXPECT_EQ(ReadFile(bak), first);
    const std::string second = ReadFile(txt);
    EXPECT_NE(second.find("second"), std::string::npos);
    e.table.iface->bands[0].name = "third";
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    EXPECT_EQ(ReadFile(bak), second) << "the third save replaces the backup";
    EXPECT_FALSE(FileExists(folder / "gel.Band Table.tmp"));
    struct stat st;
    ASSERT_EQ(stat(txt.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << "the target is its own file, not a link to the backup";
}

TEST(AutoExport, AFailedExportLeavesExportAndBackupAsTheyWere)
{
    // When the temporary file cannot be made, the previous export and its
    // backup stay and the error names the temporary file.
    Folder folder;
    AutoExport e;
    e.parameter.SetAutoExportSetting(1);
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    const std::string txt = ReadFile(folder / "gel.Band Table.txt");
    const std::string bak = ReadFile(folder / "gel.Band Table.tx~");
    std::filesystem::create_directory(folder / "gel.Band Table.tmp"); // blocks the temporary file
    Answers answers;
    EXPECT_FALSE(e.Run(folder / "gel.vdx"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("gel.Band Table.tmp"), std::string::npos);
    EXPECT_EQ(ReadFile(folder / "gel.Band Table.txt"), txt);
    EXPECT_EQ(ReadFile(folder / "gel.Band Table.tx~"), bak);
}

TEST(AutoExport, TheTableNameCannotLeadIntoAnotherFolder)
{
    // Path separators in the table's name are dropped: the export stays
    // beside the evaluation file.
    Folder folder;
    std::filesystem::create_directory(folder / "sub");
    AutoExport e;
    e.parameter.SetAutoExportSetting(1);
    ASSERT_TRUE(e.Run(folder / "sub/gel.vdx", "../../evil/Ta\\ble"));
    EXPECT_TRUE(FileExists(folder / "sub/gel.....evilTable.txt"));
    EXPECT_EQ(AutoExportTableCommand::ProposedName(S("/d/gel.vdx"), S("a/b")), "/d/gel.ab.txt");
}

TEST(AutoExport, PromptedNameEndsInTxt)
{
    // A name chosen with another extension is written with "txt"; a
    // cancelled prompt writes nothing and succeeds.
    Folder folder;
    AutoExport e;
    e.parameter.SetAutoExportSetting(2);
    SV::DialogTestHook::Answers answers;
    std::string chosen = folder / "mine.csv";
    answers.OnFileDialog([&](SV::FileDialog& d) {
        if (chosen.empty()) {
            d.Cancel();
            return;
        }
        d.SelectFile(S(chosen));
        EXPECT_TRUE(d.Accept());
        EXPECT_EQ(d.GetPath().StdString(), chosen);
    });
    ASSERT_TRUE(e.Run(folder / "gel.vdx"));
    EXPECT_TRUE(FileExists(folder / "mine.txt"));
    EXPECT_FALSE(FileExists(folder / "mine.csv"));
    chosen.clear();
    std::filesystem::remove(folder / "mine.txt");
    EXPECT_TRUE(e.Run(folder / "gel.vdx"));
    EXPECT_FALSE(FileExists(folder / "mine.txt"));
    EXPECT_FALSE(FileExists(folder / "gel.Band Table.txt"));
}

// ---- Excel ----

namespace {

struct Record
{
    uint16_t type;
    std::string data;
};

std::vector<Record> Records(const std::string& bytes)
{
    std::vector<Record> out;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const uint16_t type = uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        const uint16_t len = uint16_t(uint8_t(bytes[at + 2]) | uint8_t(bytes[at + 3]) << 8);
        out.push_back({type, bytes.substr(at + 4, len)});
        at += 4 + len;
    }
    EXPECT_EQ(at, bytes.size()) << "records fill the file exactly";
    return out;
}

uint16_t U16(const std::string& s, size_t at)
{
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

bool WriteExcel(TestTable& table, TableVisibleExportParameter& parameter, const std::string& file)
{
    ExcelExportTableCommand command(table.data, nullptr, &table, parameter, S(file), S("Bands"));
    return command.Do();
}

} // namespace

TEST(ExcelExport, RecordsOfAOneColumnTable)
{
    // Three rows of one double column with a header: BOF, the default font
    // and cell format, DIMENSIONS 4 x 1, the header label at (0, 0), numbers
    // at rows 1 to 3, EOF. Without the header the numbers stay at rows 1 to 3.
    Folder folder;
    TestTable table({{"a", 1, 1.5, 0}, {"b", 2, 2.5, 0}, {"c", 3, 3.5, 0}});
    for (const auto& c : table.GetColumns())
        c->SetVisible(c->Id() == gttest::COL_VOLUME);
    for (bool header : {true, false}) {
        TableVisibleExportParameter parameter;
        parameter.SetWithTableHeader(header);
        const std::string file = folder / "one.xls";
        ASSERT_TRUE(WriteExcel(table, parameter, file));
        const std::vector<Record> r = Records(ReadFile(file));
        ASSERT_EQ(r.size(), header ? 9u : 8u);
        EXPECT_EQ(r[0].type, 0x0009);
        EXPECT_EQ(r[0].data, std::string("\x02\x00\x10\x00", 4)) << "BIFF2 worksheet";
        EXPECT_EQ(r[1].type, 0x0031) << "FONT";
        EXPECT_EQ(r[2].type, 0x0043) << "XF";
        EXPECT_EQ(r[3].type, 0x0000);
        EXPECT_EQ(U16(r[3].data, 2), 4) << "last row + 1";
        EXPECT_EQ(U16(r[3].data, 6), 1) << "last column + 1";
        size_t n = 4;
        if (header) {
            EXPECT_EQ(r[n].type, 0x0004);
            EXPECT_EQ(r[n].data.substr(8), "Volume");
            ++n;
        }
        for (int row = 1; row <= 3; ++row, ++n) {
            ASSERT_EQ(r[n].type, 0x0003);
            EXPECT_EQ(U16(r[n].data, 0), row);
            double v;
            std::memcpy(&v, r[n].data.data() + 7, 8);
            EXPECT_EQ(v, row + 0.5);
        }
        EXPECT_EQ(r[n].type, 0x000A);
    }
}

TEST(ExcelExport, SubColumnsGapsMarkedColumnsAndLongTexts)
{
    // Two sub-columns give "Area 1" and "Area 2"; an invalid value leaves a
    // gap and the next cell keeps its column; a hidden marked column
    // excludes the unmarked ones without being exported itself; texts stop
    // at 255 bytes.
    Folder folder;
    TestTable table({{std::string(300, 'n'), 1, 1e100, 2.0}});
    table.GetColumns().GetEntry(3)->SetSubCount(2);
    TableVisibleExportParameter parameter;
    ASSERT_TRUE(WriteExcel(table, parameter, folder / "a.xls"));
    std::vector<Record> r = Records(ReadFile(folder / "a.xls"));
    std::vector<std::pair<int, int>> cells;
    for (const Record& rec : r)
        if (rec.type == 0x0003 || rec.type == 0x0004)
            cells.emplace_back(U16(rec.data, 0), U16(rec.data, 2));
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{
                         {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 3}, {1, 4}}))
        << "the volume cell of row 1 is missing";
    EXPECT_EQ(r[7].data.substr(8), "Area 1");
    EXPECT_EQ(uint8_t(r[9].data[7]), 255) << "the long name is cut";
    EXPECT_EQ(r[9].data.size(), 8u + 255u);

    table.GetColumns().GetEntry(1)->SetForExport(true);
    table.GetColumns().GetEntry(1)->SetVisible(false);
    ASSERT_TRUE(WriteExcel(table, parameter, folder / "b.xls"));
    r = Records(ReadFile(folder / "b.xls"));
    EXPECT_EQ(r.size(), 5u) << "BOF, FONT, XF, DIMENSIONS and EOF only";
}

TEST(ExcelExport, XlrdAndSsconvertReadTheSameCells)
{
    // The sheet opens in xlrd (Windows-1252 texts) and in gnumeric's
    // ssconvert with the same cells.
    if (!HasPythonModule("xlrd") || !HasProgram("ssconvert"))
        GTEST_SKIP() << "python3-xlrd and gnumeric are installed by scripts/install-deps";
    Folder folder;
    TestTable table({{"\xB5m band", 7, 12.25, 3.5}, {"d\xE9j\xE0", -2, 1e100, 0.0}});
    TableVisibleExportParameter parameter;
    const std::string file = folder / "read.xls";
    ASSERT_TRUE(WriteExcel(table, parameter, file));
    const std::string xlrd = Python("import xlrd\n"
                                    "s = xlrd.open_workbook('" +
                                        file +
                                        "', encoding_override='cp1252').sheet_by_index(0)\n"
                                        "for r in range(s.nrows):\n"
                                        "    print('|'.join(str(c.value) for c in s.row(r)))\n",
                                    folder.path);
    EXPECT_EQ(xlrd,
              "Name|Count|Volume|Area\n\u00b5m band|7.0|12.25|3.5\nd\u00e9j\u00e0|-2.0||0.0\n");
    const std::string csv = folder / "read.csv";
    VexaTest::RunProgram({"ssconvert", file, csv});
    // ssconvert quotes texts with blanks.
    EXPECT_EQ(ReadFile(csv),
              "Name,Count,Volume,Area\n\"\u00b5m band\",7,12.25,3.5\nd\u00e9j\u00e0,-2,,0\n");
}

TEST(ExcelExport, AFileThatCannotBeWrittenIsReported)
{
    // Creating the file fails: error 7, false; nothing is claimed written.
    Answers answers;
    TestTable table;
    TableVisibleExportParameter parameter;
    EXPECT_FALSE(WriteExcel(table, parameter, "/nonexistent-folder/x.xls"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("Error opening file"), std::string::npos);
}

TEST(ExcelExport, SheetsStopAtTheFormatsLimitsWithAWarning)
{
    // Regression: a BIFF2 sheet holds rows 0 to 16,383 and columns 0 to
    // 255; beyond that the export reported success, xlrd refused the whole
    // file and gnumeric cut it as "most likely corrupted". At and past the
    // limits both read the sheet; what does not fit is left out, and the
    // user is told.
    struct Case
    {
        const char* what;
        int rows, areaColumns; // the table has 3 + areaColumns columns
        int sheetRows, sheetColumns;
        std::vector<std::string> warned; // empty: no warning
    } cases[] = {
        {"rows at the limit", 16383, 1, 16384, 4, {}},
        {"rows past the limit",
         16390,
         1,
         16384,
         4,
         {"16390 rows", "at most 16383", "first 16383 rows"}},
        {"columns at the limit", 3, 253, 4, 256, {}},
        {"columns past the limit",
         3,
         260,
         4,
         256,
         {"263 columns", "at most 256", "first 256 columns"}},
    };
    const bool readers = HasPythonModule("xlrd") && HasProgram("ssconvert");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        TestTable table(ManyBands(c.rows));
        table.GetColumns().GetEntry(3)->SetSubCount(short(c.areaColumns));
        TableVisibleExportParameter parameter;
        Answers answers;
        const std::string file = folder / "big.xls";
        ASSERT_TRUE(WriteExcel(table, parameter, file));
        const std::vector<Record> r = Records(ReadFile(file));
        EXPECT_EQ(U16(r[3].data, 2), c.sheetRows) << "DIMENSIONS: last row + 1";
        EXPECT_EQ(U16(r[3].data, 6), c.sheetColumns) << "DIMENSIONS: last column + 1";
        int lastRow = 0, lastColumn = 0;
        for (const Record& rec : r)
            if (rec.type == 0x0003 || rec.type == 0x0004) {
                lastRow = std::max<int>(lastRow, U16(rec.data, 0));
                lastColumn = std::max<int>(lastColumn, U16(rec.data, 2));
            }
        EXPECT_EQ(lastRow, c.sheetRows - 1);
        EXPECT_EQ(lastColumn, c.sheetColumns - 1);
        if (c.warned.empty()) {
            EXPECT_TRUE(answers.messages.empty());
        } else {
            ASSERT_EQ(answers.messages.size(), 1u);
            for (const std::string& part : c.warned)
                EXPECT_NE(answers.messages[0].find(part), std::string::npos) << answers.messages[0];
        }
        if (!readers) continue;
        // The last cell as xlrd reads it: the last row's band number, or the
        // header of the last sub-column kept.
        const std::string xlrd = Python("import xlrd\n"
                                        "s = xlrd.open_workbook('" +
                                            file +
                                            "', encoding_override='cp1252').sheet_by_index(0)\n"
                                            "print(s.nrows, s.ncols, s.cell_value(s.nrows - 1, 1), "
                                            "s.cell_value(0, s.ncols - 1))\n",
                                        folder.path);
        const int kept = c.sheetColumns - 3;
        EXPECT_EQ(xlrd, std::to_string(c.sheetRows) + " " + std::to_string(c.sheetColumns) + " " +
                            std::to_string((c.sheetRows - 1) * 10) + ".0 Area" +
                            (c.areaColumns > 1 ? " " + std::to_string(kept) : "") + "\n");
        const std::string csv = folder / "big.csv";
        const VexaTest::ProgramResult converted = VexaTest::RunProgram({"ssconvert", file, csv});
        EXPECT_TRUE(converted.Succeeded()) << converted;
        EXPECT_EQ(converted.output.find("corrupt"), std::string::npos) << converted;
        const std::string text = ReadFile(csv);
        size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        EXPECT_EQ(lines, size_t(c.sheetRows)) << "gnumeric keeps every row";
        const std::string first = text.substr(0, text.find('\n'));
        EXPECT_EQ(size_t(std::count(first.begin(), first.end(), ',')), size_t(c.sheetColumns - 1))
            << "gnumeric keeps every column";
    }
    if (!readers) GTEST_SKIP() << "python3-xlrd and gnumeric are installed by scripts/install-deps";
}

TEST(TextExport, ABarInAHeaderOrCellStaysInItsCell)
{
    // Cells are joined by the separator itself, so a "|" in a header or a
    // text is kept and splits nothing.
    Folder folder;
    TestTable table({{"x|y", 1, 1.0, 1.0}});
    table.GetColumns().GetEntry(0)->SetName(S("Lane|Band"));
    TableVisibleExportParameter parameter;
    parameter.SetWithProperties(false);
    const std::string file = folder / "bar.txt";
    ASSERT_TRUE(WriteText(table, parameter, file));
    const std::string cells = Python("import csv\n"
                                     "with open('" +
                                         file +
                                         "', newline='') as f:\n"
                                         "    for row in csv.reader(f, delimiter='\\t'):\n"
                                         "        print(len(row), row[0])\n",
                                     folder.path);
    EXPECT_EQ(cells, "4 Lane|Band\n4 x|y\n") << "four cells in each row";
}

namespace {

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const Folder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ExportKill, RegressionAKilledExportLeavesTheOldOrTheNewFileNeverACutOne)
{
    // The interactive exports wrote their target in place: killed while
    // they wrote (SIGKILL), they left it cut, and a cut text can end on a
    // whole line and look complete. Killed at each step of the file layer
    // in turn, an export over a previous one leaves the previous file or
    // the new one, whole, and at most a temporary file of the program's
    // own, which the next export into the folder removes.
    struct Case
    {
        const char* name;
        bool (*write)(TestTable&, TableVisibleExportParameter&, const std::string&);
    } cases[] = {
        {"bands.txt", [](TestTable& t, TableVisibleExportParameter& p,
                         const std::string& f) { return WriteText(t, p, f); }},
        {"bands.xls", WriteExcel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder, reference;
        TestTable before(ManyBands(3)), after(ManyBands(5));
        TableVisibleExportParameter parameter;
        const std::string file = folder / c.name;
        ASSERT_TRUE(c.write(after, parameter, reference / c.name));
        const std::string wanted = ReadFile(reference / c.name);
        ASSERT_TRUE(c.write(before, parameter, file));
        const std::string previous = ReadFile(file);
        ASSERT_NE(previous, wanted);
        int n = 1;
        for (;; ++n) {
            ASSERT_LT(n, 400);
            const int r = Win::KillPoint::RunKilledAt(n, [&] {
                if (!c.write(after, parameter, file)) _exit(3);
            });
            ASSERT_GE(r, 0) << "kill point " << n;
            const std::string now = ReadFile(file);
            ASSERT_TRUE(now == previous || now == wanted)
                << "a cut file of " << now.size() << " bytes at kill point " << n;
            if (r == 0) {
                EXPECT_EQ(now, wanted) << "the export that ran to its end";
                break;
            }
            for (const std::string& name : FolderNames(folder)) {
                if (name == c.name) continue;
                EXPECT_TRUE(Win::IsTempFileName(name)) << name << " at kill point " << n;
            }
            // The next export starts from the previous file again and
            // removes the killed one's temporary file.
            ASSERT_TRUE(c.write(before, parameter, file));
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{c.name})
                << "after kill point " << n << " and the next export";
        }
        EXPECT_GE(n, 4) << "the export passes several kill points";
    }
}
