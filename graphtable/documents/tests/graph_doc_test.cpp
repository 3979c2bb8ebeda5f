// The graph document: metafile export read by outside programs, export
// filters, the clipboard copy, the window's place, the context menu, the
// read-out mouse, the collected print pages and printing to the PDF printer.
#include "graphtable/documents/graph_print_panels.h"
#include "graphtable/documents/tests/graph_test_util.h"
#include "gui/print_job.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace graphtest;
using tabletest::Folder;
using tabletest::HasProgram;
using tabletest::ReadFile;
using Point = SV::T_POINT<short>;

namespace {

struct GraphDocTest : ::testing::Test
{
    printtest::FreshSettings settings;
    GraphApp app;
};

// Records the filters a file dialog is given.
struct FilterRecorder : FileDialogInterface
{
    void AddFilter(const SV::String& name, const SV::String& pattern,
                   const SV::String& type) override
    {
        filters.push_back(name.StdString() + "|" + pattern.StdString() + "|" + type.StdString());
    }
    void SetPath(const SV::String& p) override { path = p.StdString(); }
    void SetCurFilter(const SV::String& f) override { current = f.StdString(); }
    std::vector<std::string> filters;
    std::string path, current;
};

// A list of print items on the PDF printer's pages.
struct PageList
{
    explicit PageList(GraphApp& app) : job(app.Printer(), false)
    {
        job.InitJob(Rect(0, 0, 1999, 2799), Rect(0, 0, 2799, 1999));
    }
    XPrintList& List() { return job.GetPrintList(); }
    using Rect = SV::T_RECTANGLE<short>;
    XPrintJob job;
};

} // namespace

TEST_F(GraphDocTest, ExportWritesMetafilesThatOutsideReadersRender)
{
    // "Windows Metafile" in any letter case writes a WMF that wmf2svg turns
    // into a picture with the axis titles; "Windows Enhanced Metafile"
    // writes an EMF; any other filter writes nothing and fails.
    XData* data = app.NewGraph();
    ASSERT_NE(data, nullptr);
    Folder folder;
    const std::string wmf = folder / "graph.wmf", emf = folder / "graph.emf";
    EXPECT_TRUE(app.graphDoc->ExportDoc(*data, S(wmf), S("windows METAFILE")));
    EXPECT_TRUE(app.graphDoc->ExportDoc(*data, S(emf), S("Windows Enhanced Metafile")));
    EXPECT_FALSE(app.graphDoc->ExportDoc(*data, S(folder / "x.txt"), S("Table ASCII File")));
    EXPECT_FALSE(tabletest::FileExists(folder / "x.txt"));
    ASSERT_TRUE(tabletest::FileExists(wmf));
    ASSERT_TRUE(tabletest::FileExists(emf));
    EXPECT_EQ(ReadFile(emf).substr(40, 4), std::string(" EMF")) << "the EMF signature";

    if (!HasProgram("wmf2svg")) GTEST_SKIP() << "wmf2svg not installed";
    const std::string svg = folder / "graph.svg";
    const VexaTest::ProgramResult converted = VexaTest::RunProgram({"wmf2svg", "-o", svg, wmf});
    ASSERT_TRUE(converted.Succeeded()) << converted;
    const std::string text = ReadFile(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // wmf2svg writes one text element per glyph.
    std::string glyphs;
    for (size_t at = text.find("</text>"); at != std::string::npos;
         at = text.find("</text>", at + 1))
        glyphs += text[at - 1];
    EXPECT_NE(glyphs.find("Time [s]"), std::string::npos) << "the x title is drawn: " << glyphs;
    EXPECT_NE(glyphs.find("Signal [mV]"), std::string::npos) << "the y title is drawn: " << glyphs;
    EXPECT_NE(text.find("matrix(0.001745 -0.999998"), std::string::npos)
        << "the y title turned by 89.9 degrees";
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 50) << "axes, tics and curves";
    if (HasProgram("emf2svg-conv")) {
        const std::string esvg = folder / "emf.svg";
        VexaTest::RunProgram({"emf2svg-conv", "-i", emf, "-o", esvg});
        EXPECT_NE(ReadFile(esvg).find("<svg"), std::string::npos) << "emf2svg-conv reads the EMF";
    }
}

TEST_F(GraphDocTest, ExportDialogGetsTheMetafileFiltersOnly)
{
    // Only the export dialog (kind 3) gets filters: EMF before WMF.
    FilterRecorder open, exported;
    app.graphDoc->AddFilter(open, XDocument::PATH_IMPORT, nullptr);
    app.graphDoc->AddFilter(exported, XDocument::PATH_EXPORT, nullptr);
    EXPECT_TRUE(open.filters.empty());
    EXPECT_EQ(exported.filters, (std::vector<std::string>{"Windows Enhanced Metafile|*.emf|",
                                                          "Windows Metafile|*.wmf|"}));
}

TEST_F(GraphDocTest, CopyPutsAMetafileOnTheClearedClipboard)
{
    // The copy command empties the clipboard first, leaves the metafile
    // there and the status text empty afterwards.
    XData* data = app.NewGraph();
    ASSERT_NE(data, nullptr);
    SV::Clipboard::Clear();
    SV::Clipboard::CopyString(S("old text"));
    EXPECT_EQ(app.graphDoc->Command(GraphDoc::CMD_COPY_CONTENT), 1);
    EXPECT_FALSE(SV::Clipboard::HasFormat(SV::FORMAT_STRING)) << "the old text is gone";
    EXPECT_FALSE(SV::Clipboard::PasteWMFData().empty()) << "the metafile is there";
    EXPECT_EQ(app.GetStatusBar() ? app.GetStatusBar()->GetText().StdString() : std::string(), "");
}

TEST_F(GraphDocTest, SecondWindowOpensInTheLowerRightThird)
{
    // A graph window that is not its evaluation's master sits at W/2, 2H/3.
    XData* data = app.NewGraph();
    GraphDocWindow* window = app.GraphWindow(data);
    ASSERT_NE(window, nullptr);
    const SV::T_SIZE<short> area = app.window->GetMaxChildSize();
    const std::string pos = window->DefaultPosWindowString().StdString();
    if (window->IsMaster()) {
        EXPECT_EQ(pos, "");
    } else {
        const XWindowPos expected(int16_t(area.Width() / 2), int16_t(2 * area.Height() / 3),
                                  int16_t(area.Width() - area.Width() / 2),
                                  int16_t(area.Height() - 2 * area.Height() / 3), true, false,
                                  false, 0);
        EXPECT_EQ(pos, expected.GetString().StdString());
    }
}

TEST_F(GraphDocTest, ContextMenuChecksViewAndDrawModeAndRunsCommands)
{
    // Menu 3100 checks the view mode's item (none for mode 0) and the draw
    // mode's item, and its selection runs the graph command.
    XData* data = app.NewGraph();
    SeriesGraphData* graph = app.Graph(data);
    ASSERT_NE(graph, nullptr);
    SV::PopupMenu menu;
    for (uint16_t id = 3101; id <= 3113; ++id)
        menu.InsertItem(id, S("item"), SV::MIB_CHECKABLE);
    EXPECT_TRUE(app.graphDoc->InitBackMenu(GraphData::MENU_GRAPH, &menu));
    EXPECT_TRUE(menu.IsItemChecked(uint16_t(GraphData::ID_SCALES + graph->GetCoordMode())));
    EXPECT_TRUE(menu.IsItemChecked(uint16_t(GraphData::ID_DRAW_MODE_0 + graph->GetDrawMode())));
    EXPECT_TRUE(menu.ChangeSelectHdl(SV::Link()).IsSet()) << "the graph's handler is pushed";
    const bool before = graph->HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE);
    std::unique_ptr<XCommand> command(graph->CreateGraphCommand(GraphData::ID_HIDDEN_LINE));
    ASSERT_TRUE(command && command->Do());
    EXPECT_NE(graph->HasMapFlags(CoordinateAxes::MAP_HIDDEN_LINE), before);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Toogle hidden line in Series Graph");
}

TEST_F(GraphDocTest, PipetteShowsItsTextWhileTheButtonIsHeld)
{
    // In read-out mode a press inside the plot draws the mark, shows its
    // text in status item 101 and clears it on release; a press outside
    // every plot is not handled.
    XData* data = app.NewGraph();
    GraphDocWindow* window = app.GraphWindow(data);
    SeriesGraphData* graph = app.Graph(data);
    ASSERT_TRUE(window && graph && window->GetGraphMouseWindow());
    window->SetPosSizePixel(Point(0, 0), SV::T_SIZE<short>(520, 400));
    GraphMouseWindow& pane = *window->GetGraphMouseWindow();
    pane.Invalidate();
    pane.Update();
    window->ChangeMouse(GraphDoc::MOUSE_PIPETTE);
    graph->SelectAll();
    graph->UnselectAll();
    graph->GetMap(1).SetSelected(true);
    const SV::T_RECTANGLE<short>& plot = graph->ViewRect();
    const Point in(short((plot.Left() + plot.Right()) / 2),
                   short((plot.Top() + plot.Bottom()) / 2));
    SV::TestSupport::MouseDown(pane, in, SV::MOUSE_LEFT);
    // The document's mouse takes a press after its delay.
    SV::TestSupport::ProcessEventsUntil([&] { return !graph->pipette.empty(); }, 3000);
    ASSERT_FALSE(graph->pipette.empty()) << "the mark is drawn";
    EXPECT_EQ(graph->pipette[0] & 0xFFFF, COORD_DRAG_INSIDE);
    EXPECT_EQ(app.GetStatusBar()->GetItemText(GraphDocData::STATUS_PIPETTE).StdString(),
              "at " + std::to_string(in.X()));
    SV::TestSupport::MouseUp(pane, in, SV::MOUSE_LEFT);
    EXPECT_EQ(app.GetStatusBar()->GetItemText(GraphDocData::STATUS_PIPETTE).StdString(), "");

    graph->pipette.clear();
    SV::TestSupport::MouseDown(pane, Point(2, 2), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(pane, Point(2, 2), SV::MOUSE_LEFT);
    SV::TestSupport::ProcessEventsUntil([] { return false; }, 600);
    EXPECT_TRUE(graph->pipette.empty()) << "outside every plot nothing happens";
}

TEST_F(GraphDocTest, CollectPagesFollowsThePrintFlagAndStartsANewPage)
{
    // With the document type's print flag off nothing is collected; with it
    // on a new page starts unless the list ends with one, then the graph
    // item with the document's name.
    XData* data = app.NewGraph();
    {
        PageList pages(app);
        app.graphDoc->GetPrintInfo().SetPrint(false);
        EXPECT_TRUE(app.graphDoc->CollectPages(&pages.List(), *data, COLLECT_PRINT));
        EXPECT_TRUE(pages.List().GetItems().empty());
    }
    PageList pages(app);
    app.graphDoc->GetPrintInfo().SetPrint(true);
    ASSERT_TRUE(app.graphDoc->CollectPages(&pages.List(), *data, COLLECT_PREVIEW));
    const auto& items = pages.List().GetItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.front()->GetType(), XPrintItem::NEWPAGE);
    auto* graph = dynamic_cast<GraphPrintData*>(items.back());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetTitle().StdString(), "Series Graph");
    size_t newPages = 0;
    for (XPrintItem* item : items)
        newPages += item->GetType() == XPrintItem::NEWPAGE;
    EXPECT_EQ(newPages, 1u) << "no second new page after the first";
}

TEST_F(GraphDocTest, EvaluationSettingsPrintSmallFontOrientationsFlat)
{
    // From the evaluation's settings an orientation below 10 tenths of a
    // degree prints at 0, 900 stays 900; the stored settings keep theirs.
    XData* data = app.NewGraph();
    SeriesGraphData* graph = app.Graph(data);
    for (short orientation : {short(5), short(900)}) {
        graph->GetPrintInfo().GetFont().ChangeLineOrientation(orientation);
        PageList pages(app);
        ASSERT_TRUE(app.graphDoc->CollectPages(&pages.List(), *data, COLLECT_PAGES(2)));
        auto* item = dynamic_cast<GraphPrintData*>(pages.List().GetItems().back());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetPrintInfo().GetFont().GetLineOrientation(),
                  orientation < 10 ? 0 : orientation);
        EXPECT_EQ(graph->GetPrintInfo().GetFont().GetLineOrientation(), orientation);
    }
}

TEST_F(GraphDocTest, PrintsTheGraphToThePdfPrinter)
{
    // Printing the evaluation writes a PDF page with the graph's title.
    XData* data = app.NewGraph();
    ASSERT_NE(data, nullptr);
    printtest::DialogScript script;
    script.steps.push_back(printtest::PressOK);
    const std::string pdf = app.PrintTo("graph.pdf");
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_GE(printtest::PdfPages(pdf), 1);
    const std::string text = printtest::PdfText(pdf, 1);
    EXPECT_NE(text.find("Series Graph"), std::string::npos) << text;
    EXPECT_NE(text.find("Time [s]"), std::string::npos) << text;
}

TEST_F(GraphDocTest, PanelsEditTheSettings)
{
    // The full panel shows and stores the evaluation's settings ("3D" wins
    // over "Multiple"); the reduced panel always stores portrait, automatic
    // size and all data sets; panels exist only for kind 50.
    XData* data = app.NewGraph();
    SeriesGraphData* graph = app.Graph(data);
    EXPECT_EQ(app.graphDoc->CreatePanelWindow(app.window, 49, 1000), nullptr);
    std::unique_ptr<DlgPanelWindow> full(app.graphDoc->CreatePanelWindow(app.window, 50, 1000));
    auto* setup = dynamic_cast<GraphPrintSetup*>(full.get());
    ASSERT_NE(setup, nullptr);
    graph->GetPrintInfo().SetCoordMode(1);
    setup->InitFromXData(*data);
    EXPECT_TRUE(setup->GetRadio(11)->IsChecked()) << "Multiple";
    setup->GetRadio(12)->Check(true);
    setup->GetRadio(11)->Check(false);
    setup->GetRadio(2)->Check(true);
    setup->GetRadio(1)->Check(false);
    setup->SaveToXData(*data);
    EXPECT_EQ(graph->GetPrintInfo().GetCoordMode(), 3);
    EXPECT_TRUE(graph->GetPrintInfo().GetLandscape());

    GraphPrintInfo& info = app.graphDoc->GetPrintInfo();
    info.SetLandscape(true);
    info.SetAutoSize(false);
    std::unique_ptr<DlgPanelWindow> reduced(app.graphDoc->CreatePanelWindow(app.window, 50, 1010));
    auto* panel = dynamic_cast<GraphReducedPrintSetup*>(reduced.get());
    ASSERT_NE(panel, nullptr);
    panel->InitFromDocData(&app, *data);
    panel->SaveToDocData(&app, *data);
    EXPECT_FALSE(info.GetLandscape());
    EXPECT_TRUE(info.GetAutoSize());
    EXPECT_TRUE(info.GetAll());
    EXPECT_TRUE(info.GetKeepZoom()) << "the evaluation has a window of the document";
    EXPECT_EQ(info.GetCoordMode(), graph->GetCoordMode());
}
