// The table document in the application: its MDI window with the table,
// sorting and column selection through the header menu with undo, the
// exports by filter name, the export on save, printing to the PDF printer
// read back by pdftotext, and the window state kept in the evaluation.

#include "base/persist/loader.h"
#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "gui/print_job.h"
#include "gui/x_pointer.h"
#include "platform/sv/menu.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace tabletest;
using Point = SV::T_POINT<short>;
using Size = SV::T_SIZE<short>;

namespace {

// The band names in the table's row order.
std::string Order(const BandTableData& table)
{
    std::string s;
    for (int32_t i = 0; i < table.GetRowCount(); ++i) {
        const Band* b = table.iface->At(table.RowDataAtIndex(i));
        s += b ? b->name : "?";
    }
    return s;
}

class TableDocTest : public ::testing::Test
{
protected:
    TableDocTest() { XPointer::Init(); }
    // Lays the window out and paints it, so that the columns have places.
    void Paint(TableDocWindow* window)
    {
        window->GetTableWindow()->Invalidate();
        window->GetTableWindow()->Update();
    }
    printtest::FreshSettings settings;
    TableApp app;
};

} // namespace

TEST_F(TableDocTest, ShowsInAnMdiWindowAndSortsAndSelectsWithUndo)
{
    // A new evaluation opens the table in a child window of the main window;
    // the header menu sorts descending and selects a column, each step one
    // undo entry that restores the order and the selection.
    XData* data = app.NewTable();
    ASSERT_NE(data, nullptr);
    TableDocWindow* window = app.Window(data);
    ASSERT_NE(window, nullptr) << "the evaluation has its table window";
    ASSERT_NE(window->GetTableWindow(), nullptr);
    BandTableData* table = app.Table(data);
    EXPECT_EQ(window->GetTableWindow()->GetTableData(), static_cast<TableData*>(table));
    window->SetPosSizePixel(Point(10, 10), Size(600, 300));
    Paint(window);
    const std::string before = Order(*table);

    uint16_t choose = TableData::ID_SORT_DOWN;
    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([&](SV::PopupMenu&) { return choose; });
    const auto header = [&](int i) { return Point(short(table->GetHeaderRect(i).Left() + 5), 5); };
    SV::TestSupport::MouseDown(*window->GetTableWindow(), header(1), SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*window->GetTableWindow(), header(1), SV::MOUSE_RIGHT);
    EXPECT_EQ(table->GetSortColumnId(), gttest::COL_COUNT);
    EXPECT_EQ(table->GetSortDirection(), -1);
    const std::string sorted = Order(*table);
    EXPECT_EQ(sorted, "cbad") << "counts 40, 30, 20, 10";
    ASSERT_TRUE(data->GetUndoBuffer().CanUndo());

    choose = TableData::ID_EXPORT_MARK;
    SV::TestSupport::MouseDown(*window->GetTableWindow(), header(2), SV::MOUSE_RIGHT);
    SV::TestSupport::MouseUp(*window->GetTableWindow(), header(2), SV::MOUSE_RIGHT);
    EXPECT_TRUE(table->GetColumns().GetEntry(2)->IsForExport()) << "Volume selected";

    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(table->GetColumns().GetEntry(2)->IsForExport()) << "selection undone";
    EXPECT_EQ(Order(*table), sorted);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Order(*table), before) << "sort undone: the rows in their first order again";
    EXPECT_EQ(table->GetSortColumnId(), 0);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Order(*table), sorted) << "sort redone";
}

TEST_F(TableDocTest, ExportsByFilterNameInAnyLetterCase)
{
    // "table ascii file" asks for the options and writes text, "Excel File"
    // writes a sheet, the evaluation format writes the export on save with
    // its backup, any other filter writes nothing and fails.
    Folder folder;
    XData* data = app.NewTable();
    ASSERT_NE(data, nullptr);
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    const std::string txt = folder / "bands.txt";
    ASSERT_TRUE(app.document->ExportDoc(*data, S(txt), S("table ascii file")));
    ASSERT_EQ(answers.titles.size(), 1u) << "the export options were asked";
    EXPECT_NE(ReadFile(txt).find("Name\tCount\tVolume\tArea\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(txt).find("b\t30\t12.50\t4.0\r\n"), std::string::npos);

    const std::string xls = folder / "bands.xls";
    ASSERT_TRUE(app.document->ExportDoc(*data, S(xls), S("Excel File")));
    EXPECT_EQ(ReadFile(xls).substr(0, 4), std::string("\x09\x00\x04\x00", 4)) << "a BIFF sheet";
    if (HasPythonModule("xlrd")) {
        const std::string rows =
            Python("import xlrd\n"
                   "s = xlrd.open_workbook('" +
                       xls +
                       "', encoding_override='cp1252').sheet_by_index(0)\n"
                       "print(s.nrows, s.ncols, s.cell_value(0, 1), s.cell_value(1, 1))\n",
                   folder.path);
        EXPECT_EQ(rows, "5 4 Count 30.0\n");
    }

    BandTableData* table = app.Table(data);
    table->GetTableExportParameter().SetAutoExportSetting(1);
    const std::string vdx = folder / "gel.vdx";
    ASSERT_TRUE(app.document->ExportDoc(*data, S(vdx), S("VEXA Data Format")));
    ASSERT_TRUE(app.document->ExportDoc(*data, S(vdx), S("VEXA Data Format")));
    EXPECT_TRUE(FileExists(folder / "gel.Band Table.txt"));
    EXPECT_TRUE(FileExists(folder / "gel.Band Table.tx~")) << "the second save kept a backup";

    EXPECT_FALSE(app.document->ExportDoc(*data, S(folder / "x.csv"), S("CSV File")));
    EXPECT_FALSE(FileExists(folder / "x.csv"));
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo()) << "exports enter no undo entry";
}

TEST_F(TableDocTest, PrintsRowsOnPagesWithTheHeaderRepeated)
{
    // 150 bands print on several pages of the PDF printer; every page starts
    // with the column header, the rows follow in order without gaps, and
    // the title is on the first page only.
    XData* data = app.NewTable(ManyBands(150));
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("bands.pdf");
    printtest::DialogScript script;
    script.steps.push_back(printtest::PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    const std::vector<std::string> pages = printtest::PdfPagesText(pdf);
    ASSERT_GE(pages.size(), 2u) << "150 rows take more than one page";
    int next = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string& text = pages[p];
        const size_t head = text.find("Name");
        ASSERT_NE(head, std::string::npos) << "header on page " << p + 1 << ":\n" << text;
        EXPECT_NE(text.find("Count", head), std::string::npos);
        EXPECT_NE(text.find("Volume", head), std::string::npos);
        // The rows of this page, in order after the header.
        size_t at = head;
        int onPage = 0;
        while (true) {
            const std::string name = "band " + std::to_string(next) + " ";
            const size_t found = text.find(name, at);
            if (found == std::string::npos) break;
            at = found + name.size();
            ++next;
            ++onPage;
        }
        EXPECT_GT(onPage, 0) << "page " << p + 1 << " holds rows";
        EXPECT_EQ(text.find("Band Table", 0) != std::string::npos && text.find("Band Table") < head,
                  p == 0)
            << "the title above the table on the first page only, page " << p + 1;
    }
    EXPECT_EQ(next, 151) << "every row printed once, in order";
}

TEST_F(TableDocTest, PrintingSwitchedOffCollectsNothingAndSucceeds)
{
    // The document's print settings say not to print the table: no pages,
    // and the collection still succeeds.
    XData* data = app.NewTable();
    ASSERT_NE(data, nullptr);
    app.document->GetPrintInfo().SetPrint(false);
    XPrintList list(nullptr);
    EXPECT_TRUE(app.document->CollectPages(&list, *data, COLLECT_PRINT));
    EXPECT_TRUE(list.GetItems().empty());
}

TEST_F(TableDocTest, WindowStateComesBackFromTheEvaluationWhereItWas)
{
    // The evaluation written with its table window at a place, size and
    // scroll row, read into a new evaluation, opens its window at the same
    // place and size, scrolled to the same row; saving and restoring again
    // gives the same place (no drift).
    Folder folder;
    XData* data = app.NewTable(ManyBands(60));
    ASSERT_NE(data, nullptr);
    TableDocWindow* window = app.Window(data);
    ASSERT_NE(window, nullptr);
    window->SetPosSizePixel(Point(120, 90), Size(420, 260));
    Paint(window);
    window->GetTableWindow()->ScrollTo(30, false);
    const int32_t firstRow = window->GetTableWindow()->GetFirstRow();
    ASSERT_GT(firstRow, 0);
    const Point pos = window->GetPosPixel();
    const Size size = window->GetSizePixel();

    const std::string file = folder / "state.vdx";
    {
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(data), XERR_NONE);
        ASSERT_EQ(writer.Close(), 0);
    }
    auto* state = dynamic_cast<TableDocWinData*>(
        data->GetDocData(short(kTableXId + TableDocWinData::XID_OFFSET)));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsOpen());

    Answers answers; // the note on evaluations of another program
    auto* copy = new XData(&app, 1, false);
    copy->ApplyStudy(app.GetStudy());
    ASSERT_EQ(app.LoadXData(copy, S(file)), XERR_NONE);
    (void)app.CreateMissingDocData(*copy);
    XDocWin* reopened = app.document->NewDocWin(copy);
    auto* again = dynamic_cast<TableDocWindow*>(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPosPixel(), pos) << "the same place, not 31 pixels higher";
    EXPECT_EQ(again->GetSizePixel(), size);
    EXPECT_EQ(again->GetTableWindow()->GetFirstRow(), firstRow);

    for (int round = 0; round < 3; ++round) {
        again->SetToDocWinData(state);
        again->SetFromDocWinData(state);
    }
    EXPECT_EQ(again->GetPosPixel(), pos) << "repeated save and restore do not move it";
    delete copy;
}

TEST_F(TableDocTest, AWindowOpenWhenTheEvaluationWasSavedOpensAgainWithIt)
{
    // The evaluation keeps whether its table window was open: opened again,
    // the window comes back where it was; one saved without it stays shut.
    Folder folder;
    XData* data = app.NewTable(ManyBands(20));
    ASSERT_NE(data, nullptr);
    TableDocWindow* window = app.Window(data);
    ASSERT_NE(window, nullptr);
    window->SetPosSizePixel(Point(140, 70), Size(400, 250));
    const Point pos = window->GetPosPixel();
    const auto write = [](XData* from, const std::string& file) {
        XLoader writer(file.c_str(), XLOAD_SAVE);
        EXPECT_EQ(writer.Write(from), XERR_NONE);
        EXPECT_EQ(writer.Close(), 0);
    };
    const auto read = [this](const std::string& file) {
        auto* copy = new XData(&app, 1, false);
        copy->ApplyStudy(app.GetStudy());
        EXPECT_EQ(app.LoadXData(copy, S(file)), XERR_NONE);
        (void)app.CreateMissingDocData(*copy);
        return copy;
    };
    const std::string open = folder / "open.vdx";
    const std::string shut = folder / "shut.vdx";
    write(data, open);

    Answers answers; // the note on evaluations of another program
    XData* unopened = read(open);
    write(unopened, shut); // saved while its window is not open
    delete unopened;
    XData* reopened = read(open);
    ASSERT_FALSE(reopened->HasWindow(kTableXId)) << "reading alone opens no window";
    app.ReopenDocWindows(reopened);
    TableDocWindow* again = app.Window(reopened);
    ASSERT_NE(again, nullptr) << "open when saved: opened again";
    EXPECT_EQ(again->GetPosPixel(), pos);
    app.ReopenDocWindows(reopened);
    EXPECT_EQ(app.Window(reopened), again) << "an open window is not opened twice";

    XData* closed = read(shut);
    app.ReopenDocWindows(closed);
    EXPECT_FALSE(closed->HasWindow(kTableXId)) << "shut when saved: stays shut";
    delete closed;
    delete reopened;
}

TEST_F(TableDocTest, ATableWiderThanThePageAsksNamingItsTitle)
{
    // A table wider than the page asks once, naming the document in single
    // quotes; No cancels the print, Yes prints and the answer is not asked
    // again within the collection.
    XData* data = app.NewTable(ManyBands(120));
    ASSERT_NE(data, nullptr);
    for (const auto& c : app.Table(data)->GetColumns())
        c->SetFullWidth(90);
    const std::string question =
        "The report table 'Band Table' is too wide to fit on the page: the columns that do not "
        "fit continue on the following pages.\nYou should reduce the number of columns\nor adjust "
        "columns widths.\n\nDo you want to continue?";
    {
        Answers answers;
        answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
        answers.replies = {SV::RET_NO};
        app.PrintTo("wide-no.pdf");
        EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data)) << "No cancels the print";
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], question);
    }
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    answers.replies = {SV::RET_YES};
    const std::string pdf = app.PrintTo("wide-yes.pdf");
    EXPECT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_EQ(answers.messages.size(), 1u) << "asked once for all pages";
    EXPECT_GE(printtest::PdfPages(pdf), 2);
}

namespace {

// The words of each page of a PDF with their right edges, and the pages'
// widths, as pdftotext -bbox gives them.
struct PdfWords
{
    struct Word
    {
        std::string text;
        double right = 0;
    };
    std::vector<double> widths;
    std::vector<std::vector<Word>> pages;

    explicit PdfWords(const std::string& pdf)
    {
        const std::string html =
            VexaTest::RunProgram({"pdftotext", "-bbox", pdf, "-"}, {.keepErrors = false}).output;
        const auto number = [&](size_t at, const char* key) {
            const size_t k = html.find(key, at);
            return k == std::string::npos ? 0.0 : std::atof(html.c_str() + k + std::strlen(key));
        };
        for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
            if (html.compare(at, 6, "<page ") == 0) {
                widths.push_back(number(at, "width=\""));
                pages.emplace_back();
            } else if (html.compare(at, 6, "<word ") == 0 && !pages.empty()) {
                const size_t open = html.find('>', at), close = html.find("</word>", at);
                if (open == std::string::npos || close == std::string::npos) break;
                pages.back().push_back(
                    {html.substr(open + 1, close - open - 1), number(at, "xMax=\"")});
            }
        }
    }
    // The pages that show the word.
    std::vector<size_t> PagesOf(const std::string& word) const
    {
        std::vector<size_t> found;
        for (size_t p = 0; p < pages.size(); ++p)
            for (const Word& w : pages[p])
                if (w.text == word) {
                    found.push_back(p);
                    break;
                }
        return found;
    }
};

} // namespace

TEST_F(TableDocTest, regressionAWideTableContinuesItsColumnsOnTheFollowingPage)
{
    // The printed table was cut at the page's right edge: the columns that
    // do not fit continue on a following page, after the page of the same
    // rows, each page led by the name column; every header and every value
    // of the last column is printed, and nothing beyond the page's edge.
    if (!HasProgram("pdftotext")) GTEST_SKIP() << "no pdftotext";
    XData* data = app.NewTable(ManyBands(60));
    ASSERT_NE(data, nullptr);
    const char* const names[] = {"Name", "Count", "Volume", "Area"};
    int k = 0;
    for (const auto& c : app.Table(data)->GetColumns())
        c->SetFullWidth(k++ == 0 ? 12 : 60);
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    answers.replies = {SV::RET_YES};
    const std::string pdf = app.PrintTo("continued.pdf");
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_EQ(answers.messages.size(), 1u);
    const PdfWords words(pdf);
    ASSERT_GE(words.pages.size(), 2u);
    for (size_t p = 0; p < words.pages.size(); ++p)
        for (const PdfWords::Word& w : words.pages[p])
            EXPECT_LE(w.right, words.widths[p] + 0.5)
                << "'" << w.text << "' beyond the edge of page " << p + 1;
    for (const char* name : names)
        EXPECT_FALSE(words.PagesOf(name).empty()) << name << " printed";
    EXPECT_EQ(words.PagesOf("Name").size(), words.pages.size()) << "every page names its rows";
    // The areas are the band numbers, "60.0" the last.
    for (int i = 1; i <= 60; ++i) {
        char area[16];
        std::snprintf(area, sizeof area, "%d.0", i);
        EXPECT_FALSE(words.PagesOf(area).empty()) << "the area of band " << i;
    }
    // The areas follow the counts of the same rows: band 1's count page
    // comes before its area page.
    const std::vector<size_t> counts = words.PagesOf("Count"), areas = words.PagesOf("Area");
    ASSERT_FALSE(counts.empty());
    ASSERT_FALSE(areas.empty());
    EXPECT_LT(counts.front(), areas.front());
}

TEST_F(TableDocTest, regressionTablesTooWideForThePageAskOnceForOnePrint)
{
    // An evaluation with several tables too wide asked for each of them
    // (three times for one print): once for the print, whose answer holds
    // for them all.
    auto* second = new BandTableDoc(short(kTableXId + 1));
    app.GetXDocList()->Append(second);
    second->InitMenuIds(4150);
    second->CreateXDocument();
    XData* data = app.NewTable(ManyBands(30));
    ASSERT_NE(data, nullptr);
    (void)app.CreateMissingDocData(*data);
    ASSERT_NE(data->GetDocData(short(kTableXId + 1)), nullptr);
    for (short xid : {kTableXId, short(kTableXId + 1)}) {
        auto* table = dynamic_cast<BandTableData*>(data->GetDocData(xid));
        ASSERT_NE(table, nullptr);
        for (const auto& c : table->GetColumns())
            c->SetFullWidth(60);
    }
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    answers.replies = {SV::RET_YES};
    const std::string pdf = app.PrintTo("two-wide.pdf");
    EXPECT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_EQ(answers.messages.size(), 1u) << ::testing::PrintToString(answers.messages);
    EXPECT_GE(printtest::PdfPages(pdf), 2);
    second->DestroyXDocument();
}

TEST_F(TableDocTest, regressionPrintingFromThePreviewAsksNoMoreThanThePreviewDid)
{
    // The preview of a table too wide asks; printing from the preview
    // collects the pages again and asked again.
    XData* data = app.NewTable(ManyBands(30));
    ASSERT_NE(data, nullptr);
    for (const auto& c : app.Table(data)->GetColumns())
        c->SetFullWidth(90);
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    answers.dialogs.push_back([](SV::ModalDialog& d) { printtest::PressOK(d); });
    answers.replies = {SV::RET_YES};
    const std::string pdf = app.PrintTo("from-preview.pdf");
    ASSERT_TRUE(app.PreviewData(COLLECT_PREVIEW, data));
    ASSERT_NE(app.GetPreviewWindow(), nullptr);
    EXPECT_EQ(answers.messages.size(), 1u) << "the preview asks";
    EXPECT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_EQ(answers.messages.size(), 1u) << ::testing::PrintToString(answers.messages);
    EXPECT_EQ(answers.titles.size(), 2u) << ::testing::PrintToString(answers.titles);
    EXPECT_GE(printtest::PdfPages(pdf), 2);
    EXPECT_TRUE(app.PreviewData(COLLECT_PREVIEW, data)) << "closes the preview";
}
