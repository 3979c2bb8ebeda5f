// The graph-and-table document: its print settings, the split window, the
// copy of both formats, the export filters and the export on save, the
// stored window geometry and the pages collected for graph and table.
#include "framework/files/x_file_commands.h"
#include "graphtable/documents/graph_table_print_panels.h"
#include "graphtable/documents/tests/graph_test_util.h"
#include "gui/print_job.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/splitter.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

using namespace graphtest;
using tabletest::Folder;
using Point = SV::T_POINT<short>;
using Size = SV::T_SIZE<short>;
using Rect = SV::T_RECTANGLE<short>;

namespace {

struct GraphTableKeys : XAppExtension
{
    GraphTableKeys() : XAppExtension(DynamicLibrary(), "", "GraphTableKeys") {}
    short XId() const override { return 79; }
};

struct GraphTableTest : ::testing::Test
{
    printtest::FreshSettings settings;
    GraphApp app;
};

struct FilterNameRecorder : FileDialogInterface
{
    void AddFilter(const SV::String& name, const SV::String&, const SV::String&) override
    {
        filters.push_back(name.StdString());
    }
    void SetPath(const SV::String&) override {}
    void SetCurFilter(const SV::String&) override {}
    std::vector<std::string> filters;
};

struct GraphTablePageList
{
    explicit GraphTablePageList(GraphApp& app) : job(app.Printer(), false)
    {
        job.InitJob(Rect(0, 0, 1999, 2799), Rect(0, 0, 2799, 1999));
    }
    XPrintList& List() { return job.GetPrintList(); }
    XPrintJob job;
};

} // namespace

TEST(GraphTablePrint, SettingsKeepToGraphicAndShareTitleAndSelection)
{
    // Written and read back, the settings keep the to-graphic choice; the
    // title and the selection reach both parts.
    KeyIni ini;
    GraphTableKeys ext;
    GraphTablePrintInfo info;
    info.SetToGraphic(true);
    info.SetLandscape(true);
    info.WriteConfig(&ext, S("Doc"));
    GraphTablePrintInfo read;
    read.ReadConfig(&ext, S("Doc"));
    EXPECT_TRUE(read.GetToGraphic());
    EXPECT_TRUE(read.GetLandscape());
    EXPECT_TRUE(read.GetGraph().GetLandscape());
    EXPECT_TRUE(read.GetTable().GetLandscape());
    EXPECT_EQ(GraphTablePrintInfo().GetGraph().GetCoordMode(), 3) << "the graph part's default";

    read.SetTitle(S("Profiles"));
    EXPECT_EQ(read.GetGraph().GetTitle().StdString(), "Profiles");
    EXPECT_EQ(read.GetTable().GetTitle().StdString(), "Profiles");
    read.SetSelected(true);
    EXPECT_FALSE(read.GetAll());
    EXPECT_FALSE(read.GetGraph().GetAll());
    EXPECT_FALSE(read.GetTable().GetAll());
    EXPECT_TRUE(read.GetSelected());
}

TEST_F(GraphTableTest, SplitPlacesGraphSplitterAndTable)
{
    // At 625 per mille of 400 pixels the graph pane is 248 high, the
    // splitter at 248 and the table from 252 on, 148 high; a split within
    // 24 pixels of the bottom hides the table, one above 3 pixels the graph;
    // a drag rectangle of 4 pixels or less keeps the split.
    XData* data = app.NewGraphTable();
    GraphTableDocWindow* window = app.GraphTableWindow(data);
    ASSERT_NE(window, nullptr);
    window->SetOutputSizePixel(Size(500, 400));
    window->SetSplitPos(625);
    window->Resize();
    EXPECT_EQ(window->GetGraphWindow()->GetSizePixel(), Size(500, 248));
    EXPECT_EQ(window->GetSplitter()->GetPosPixel().Y(), 248);
    EXPECT_EQ(window->GetTableWindow()->GetPosPixel(), Point(0, 252));
    EXPECT_EQ(window->GetTableWindow()->GetSizePixel(), Size(500, 148));

    window->SetSplitPos(950);
    window->Resize();
    EXPECT_FALSE(window->GetTableWindow()->IsVisible());
    EXPECT_TRUE(window->GetGraphWindow()->IsVisible());
    window->SetSplitPos(5);
    window->Resize();
    EXPECT_FALSE(window->GetGraphWindow()->IsVisible());
    EXPECT_TRUE(window->GetTableWindow()->IsVisible());

    // The splitter's handler takes the new position as a share.
    window->SetSplitPos(625);
    window->Resize();
    window->GetSplitter()->SetSplitPosPixel(100);
    window->GetSplitter()->Split();
    EXPECT_EQ(window->GetSplitPos(), 250);
    window->GetSplitter()->SetDragRectPixel(Rect(0, 0, 10, 3));
    window->GetSplitter()->Split();
    EXPECT_EQ(window->GetSplitPos(), 250) << "a flat drag rectangle keeps the split";
}

TEST_F(GraphTableTest, CopyLeavesTextAndMetafile)
{
    // The table copy clears the clipboard, the graph copy adds its metafile.
    XData* data = app.NewGraphTable();
    app.GraphTable(data)->SelectAllRows();
    SV::Clipboard::Clear();
    EXPECT_EQ(app.tableDoc->Command(GraphTableDoc::CMD_COPY_CONTENT), 1);
    EXPECT_NE(SV::Clipboard::PasteString().StdString().find("Volume"), std::string::npos)
        << "the table text";
    EXPECT_FALSE(SV::Clipboard::PasteWMFData().empty());
    GraphTableDocWindow* window = app.GraphTableWindow(data);
    ASSERT_NE(window, nullptr);
    XData other;
    EXPECT_EQ(GraphTableDocWindow(app.tableDoc, other, false).EditCopyContent(nullptr), 0)
        << "nothing to copy without the document's data";
}

TEST_F(GraphTableTest, ExportFiltersDependOnTheOpeningCommand)
{
    // Without a command all four filters, EMF first; the export command of
    // the first menu item offers the metafiles, that of the second the table
    // formats. The command carries its own id (3002) and the menu id as its
    // parameter: compared with the command id, neither matched and the
    // dialog offered no format at all.
    XData* data = app.NewGraphTable();
    FilterNameRecorder all, graph, table, other;
    app.tableDoc->AddFilter(all, XDocument::PATH_EXPORT, nullptr);
    EXPECT_EQ(all.filters,
              (std::vector<std::string>{"Windows Enhanced Metafile", "Windows Metafile",
                                        "Table ASCII File", "Excel File"}));
    ExportDocDataCommand first(*data, app.tableDoc, app.tableDoc->GetFirstMenuId());
    ExportDocDataCommand second(*data, app.tableDoc, app.tableDoc->GetNthMenuId(1));
    ASSERT_EQ(second.GetCommandId(), 3002);
    app.tableDoc->AddFilter(graph, XDocument::PATH_EXPORT, &first);
    app.tableDoc->AddFilter(table, XDocument::PATH_EXPORT, &second);
    EXPECT_EQ(graph.filters,
              (std::vector<std::string>{"Windows Enhanced Metafile", "Windows Metafile"}));
    EXPECT_EQ(table.filters, (std::vector<std::string>{"Table ASCII File", "Excel File"}));
    ExportDocDataCommand unknown(*data, app.tableDoc, uint16_t(app.tableDoc->GetNthMenuId(1) + 7));
    app.tableDoc->AddFilter(other, XDocument::PATH_EXPORT, &unknown);
    EXPECT_TRUE(other.filters.empty()) << "another menu id offers nothing";
}

TEST_F(GraphTableTest, ExportWritesMetafilesAndTheExportOnSave)
{
    // The metafile filters write the graph; "VEXA Data Format" runs the
    // export on save beside the evaluation file; an unknown filter fails.
    XData* data = app.NewGraphTable();
    BandGraphTableData* d = app.GraphTable(data);
    ASSERT_NE(d, nullptr);
    Folder folder;
    EXPECT_TRUE(app.tableDoc->ExportDoc(*data, S(folder / "g.wmf"), S("Windows Metafile")));
    EXPECT_TRUE(tabletest::FileExists(folder / "g.wmf"));
    {
        // An unknown format says so instead of failing without a word.
        SV::DialogTestHook::Answers answers;
        std::vector<std::string> shown;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            shown.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        EXPECT_FALSE(app.tableDoc->ExportDoc(*data, S(folder / "g.png"), S("PNG")));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("\"PNG\""), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("nothing was exported"), std::string::npos) << shown[0];
        EXPECT_FALSE(tabletest::FileExists(folder / "g.png"));
    }
    d->GetTableExportParameter().SetAutoExportSetting(1);
    app.tableDoc->ExportDoc(*data, S(folder / "eval.vdx"), S("VEXA Data Format"));
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        written |= entry.path().extension() == ".txt";
    EXPECT_TRUE(written) << "the export on save wrote its text file";
}

TEST_F(GraphTableTest, WindowGeometryRestoresThirtyOnePixelsHigher)
{
    // The stored y is put back 31 pixels higher, with the stored size.
    XData* data = app.NewGraphTable();
    GraphTableDocWindow* window = app.GraphTableWindow(data);
    ASSERT_NE(window, nullptr);
    GraphTableDocWinData state(app.tableDoc, short(kGraphTableXId + 700), data);
    state.GetRecord().position = SV::T_PAIR<short>(40, 100);
    state.GetRecord().size = SV::T_PAIR<short>(300, 200);
    window->SetFromDocWinData(&state);
    EXPECT_EQ(window->GetPosPixel(), Point(40, 69));
    EXPECT_EQ(window->GetSizePixel(), Size(300, 200));
    state.Refresh();
    EXPECT_TRUE(state.IsOpen());
    EXPECT_EQ(state.GetRecord().position, SV::T_PAIR<short>(40, 69));
}

TEST_F(GraphTableTest, TableOnlyCarriesTheDocumentNameAndParameters)
{
    // Graph off, table on: the table is collected with the document's name
    // as its title and with its parameter block.
    XData* data = app.NewGraphTable();
    GraphTablePrintInfo& info = app.GraphTable(data)->GetPrintInfo();
    info.GetGraph().SetPrint(false);
    info.GetTable().SetPrint(true);
    info.SetSeparate(false);
    info.SetAll(true);
    GraphTablePageList pages(app);
    ASSERT_TRUE(app.tableDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
    bool table = false;
    for (XPrintItem* item : pages.List().GetItems()) {
        EXPECT_EQ(dynamic_cast<GraphPrintData*>(item), nullptr) << "no graph";
        table |= dynamic_cast<TablePrintItem*>(item) != nullptr;
    }
    EXPECT_TRUE(table);
    EXPECT_EQ(app.GraphTable(data)->ownLayouts, 0);
}

TEST_F(GraphTableTest, GraphOnlyReachesThePageBottom)
{
    // Graph on, table off: the graph item is stretched to the page bottom.
    XData* data = app.NewGraphTable();
    GraphTablePrintInfo& info = app.GraphTable(data)->GetPrintInfo();
    info.GetGraph().SetPrint(true);
    info.GetTable().SetPrint(false);
    GraphTablePageList pages(app);
    ASSERT_TRUE(app.tableDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
    auto* graph = dynamic_cast<GraphPrintData*>(pages.List().GetLastItem());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetUsedSpace().Bottom(), pages.List().GetPageSpace(false).Bottom());
}

TEST_F(GraphTableTest, SeparateTablesUseTheDataLayout)
{
    // Separate set, or all off with one data set selected, lets the data
    // lay out graph and table; else the document collects graph, separator
    // and table itself.
    XData* data = app.NewGraphTable();
    BandGraphTableData* d = app.GraphTable(data);
    GraphTablePrintInfo& info = d->GetPrintInfo();
    info.GetGraph().SetPrint(true);
    info.GetTable().SetPrint(true);
    info.SetSeparate(true);
    {
        GraphTablePageList pages(app);
        ASSERT_TRUE(app.tableDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
        EXPECT_EQ(d->ownLayouts, 1);
    }
    info.SetSeparate(false);
    info.SetAll(false);
    d->UnselectAll();
    d->GetMap(0).SetSelected(true);
    {
        GraphTablePageList pages(app);
        ASSERT_TRUE(app.tableDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
        EXPECT_EQ(d->ownLayouts, 2);
    }
    info.SetAll(true);
    GraphTablePageList pages(app);
    ASSERT_TRUE(app.tableDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
    EXPECT_EQ(d->ownLayouts, 2);
    bool separator = false;
    for (XPrintItem* item : pages.List().GetItems())
        separator |= item->GetType() == XPrintItem::SEPARATOR;
    EXPECT_TRUE(separator);
}

TEST_F(GraphTableTest, PrintsGraphAndTableToThePdfPrinter)
{
    // Printing the evaluation puts the graph and the table rows on paper.
    XData* data = app.NewGraphTable();
    app.tableDoc->GetPrintInfo().SetPrint(true);
    printtest::DialogScript script;
    script.steps.push_back(printtest::PressOK);
    const std::string pdf = app.PrintTo("graphtable.pdf");
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_GE(printtest::PdfPages(pdf), 1);
    std::string text;
    for (const std::string& page : printtest::PdfPagesText(pdf))
        text += page;
    EXPECT_NE(text.find("Time [s]"), std::string::npos) << text;
    EXPECT_NE(text.find("Volume"), std::string::npos) << text;
    EXPECT_NE(text.find("not def."), std::string::npos) << text;
}

TEST_F(GraphTableTest, WindowsShowTheSeriesZoomedAndUndone)
{
    // The graph window shows the series, zooms by an x drag and comes back
    // by undo; the combined window shows graph and table split. The
    // pictures go to $VEXA_SCREENSHOTS when it is set (else a test folder).
    const char* env = std::getenv("VEXA_SCREENSHOTS");
    Folder folder;
    const std::string dir = env && *env ? std::string(env) : folder.path;
    XData* data = app.NewGraph();
    GraphDocWindow* window = app.GraphWindow(data);
    ASSERT_TRUE(window && window->GetGraphMouseWindow());
    window->SetPosSizePixel(Point(0, 0), Size(640, 420));
    window->Show();
    GraphMouseWindow& pane = *window->GetGraphMouseWindow();
    pane.Invalidate();
    pane.Update();
    SeriesGraphData* graph = app.Graph(data);
    const std::string before = dir + "/graph.png";
    ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(pane, before.c_str()));
    const SV::T_RECTANGLE<short>& plot = graph->ViewRect();
    Point band(short((plot.Left() + plot.Right()) / 2), plot.Bottom());
    for (short y = plot.Bottom(); y < plot.Bottom() + 30; ++y)
        if (graph->Check(Point(band.X(), y), true).code == COORD_DRAG_BOTTOM) {
            band = Point(band.X(), y);
            break;
        }
    SV::TestSupport::MouseDown(pane, Point(short(band.X() - 120), band.Y()), SV::MOUSE_LEFT);
    SV::TestSupport::MouseMove(pane, Point(short(band.X() + 40), band.Y()), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(pane, Point(short(band.X() + 40), band.Y()), SV::MOUSE_LEFT);
    EXPECT_TRUE(graph->IsZoomed());
    pane.Update();
    ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(pane, (dir + "/graph-zoomed.png").c_str()));
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(graph->IsZoomed());
    pane.Update();
    ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(pane, (dir + "/graph-undone.png").c_str()));

    XData* combined = app.NewGraphTable();
    GraphTableDocWindow* both = app.GraphTableWindow(combined);
    ASSERT_NE(both, nullptr);
    both->SetPosSizePixel(Point(0, 0), Size(640, 520));
    both->Show();
    both->Resize();
    both->GetGraphWindow()->Invalidate();
    both->GetGraphWindow()->Update();
    both->GetTableWindow()->Invalidate();
    both->GetTableWindow()->Update();
    ASSERT_TRUE(SV::TestSupport::GrabToPng(*both, (dir + "/graph-table.png").c_str()));
    EXPECT_TRUE(tabletest::FileExists(dir + "/graph-table.png"));
}

TEST_F(GraphTableTest, ToGraphicOnlyForSingleTablesUnderATileView)
{
    // Tile view with graph, table, "Single Tables" and "To Graphic": the
    // settings print separately; under "Multiple" "To Graphic" is disabled
    // and separate is false whatever its box shows.
    XData* data = app.NewGraphTable();
    GraphTablePrintInfo& info = app.GraphTable(data)->GetPrintInfo();
    info.GetGraph().SetPrint(true);
    info.GetGraph().SetCoordMode(2);
    info.GetTable().SetPrint(true);
    info.GetTable().SetSeparate(true);
    info.SetToGraphic(true);
    GraphTablePrintSetup panel(kGraphTableXId, app.window, app.tableDoc->MakeResId(1100), false);
    panel.InitFromXData(*data);
    EXPECT_TRUE(panel.GetCheck(16)->IsEnabled());
    EXPECT_TRUE(info.GetSeparate());
    panel.GetRadio(11)->Check(true);
    panel.GetRadio(10)->Check(false);
    panel.GetRadio(11)->Click();
    EXPECT_FALSE(panel.GetCheck(16)->IsEnabled()) << "no To Graphic under Multiple";
    EXPECT_FALSE(info.GetSeparate());
    panel.SaveToXData(*data);
    EXPECT_EQ(info.GetGraph().GetCoordMode(), 1);
    EXPECT_FALSE(info.GetSeparate());
}
