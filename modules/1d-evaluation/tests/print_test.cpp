// Printing of the 1D profile document: the table titles of one and of
// several profiles, new pages before separate tables, the height estimate
// of a table too tall for 16 bits, and the printed pages of separate tables
// read by pdftotext: every band row once, in order, under its profile's
// title; graph pages that show the one profile they are collected for; and
// the profile options of the print dialog.
#include "framework/tests/print_test_util.h"
#include "graphtable/documents/graph_table_print.h"
#include "graphtable/documents/table_print.h"
#include "graphtable/documents/tests/support/table_fit.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/1d-evaluation/lane_print_setup.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

class Print : public d1test::ScreenTest
{
protected:
    Print() : printer(SV::String(SV::Printer::PDF_PRINTER_NAME)), job(&printer, false)
    {
        SV::TestSupport::EnsureApplication();
        job.InitJob(SV::T_RECTANGLE<short>(0, 0, 1999, 2799),
                    SV::T_RECTANGLE<short>(0, 0, 2799, 1999));
    }
    void Bands()
    {
        DrawThree();
        LaneAt(0)->SetName(SV::String("Alpha"));
        LaneAt(1)->SetName(SV::String("Beta"));
        LaneAt(2)->SetName(SV::String("Gamma"));
        AddBand(0, 40, 60);
        AddBand(0, 105, 135);
        AddBand(1, 65, 95);
        AddBand(2, 150, 190);
        List().SetFlagsInPattern(0xF0, 0);
        (void)lanes->InitReport();
    }
    XPrintList& Pages() { return job.GetPrintList(); }
    // The collected pages printed to a PDF and read back by pdftotext.
    std::string Printed(const std::string& name)
    {
        const std::string pdf = dir / name;
        printer.SetPrintFile(d1test::S(pdf));
        const unsigned short pages = Pages().BuildPages();
        EXPECT_GE(pages, 1);
        EXPECT_EQ(job.Print(&printer, 1, pages), 0);
        std::string text;
        for (const std::string& page : printtest::PdfPagesText(pdf))
            text += page;
        Pages().Clear();
        return text;
    }
    SV::Printer printer;
    XPrintJob job;
};

TEST_F(Print, TitlesOfOneAndOfSeveralProfiles)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetAll(false);
    info.SetAllowOversize(true); // wider than the portrait page with the profile column
    (void)List().UnselectAll();
    LaneAt(1)->SetSelected(-1, true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    EXPECT_NE(Printed("one.pdf").find("Profile: Beta"), std::string::npos);
    LaneAt(2)->SetSelected(-1, true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    const std::string two = Printed("two.pdf");
    EXPECT_EQ(two.find("Profile: "), std::string::npos) << "no title for two\n" << two;
}

TEST_F(Print, SeparateTablesStartOnOneNewPage)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetSeparatePage(true);
    Pages().AddItem(new NewPagePrintItem(false));
    const size_t before = Pages().GetItems().size();
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    ASSERT_GT(Pages().GetItems().size(), before + 1);
    EXPECT_NE(Pages().GetItems()[before]->GetType(), XPrintItem::NEWPAGE)
        << "no second new page after the one there";
}

TEST_F(Print, TableHeightIsCountedWideAndKeptIn16Bits)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetFontSize(8);
    const short normal = lanes->GetPrintTableHeight(&Pages(), info);
    EXPECT_GT(normal, 0);
    // Five thousand rows of a line of 75 printer pixels overflow 16 bits.
    PeakList many;
    for (int i = 0; i < 5000; ++i)
        many.AddPeak(Peak(i % 180, i % 180 + 5, 0));
    Profile(0).SetPeakList(many);
    info.SetFontSize(30);
    const short tall = lanes->GetPrintTableHeight(&Pages(), info);
    EXPECT_EQ(tall, 32767);
    info.SetPrint(false);
    EXPECT_EQ(lanes->GetPrintTableHeight(&Pages(), info), 0);
}

TEST_F(Print, SeparateTablesOnPaperReadByPdftotext)
{
    Open();
    Bands();
    TablePrintInfo info;
    info.SetSeparate(true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    const std::string text = Printed("tables.pdf");
    const size_t alpha = text.find("Profile: Alpha");
    const size_t gamma = text.find("Profile: Gamma");
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(gamma, std::string::npos) << text;
    EXPECT_LT(alpha, gamma);
    // Each band row once, in table order: the rows' integrals as printed,
    // in the columns "Integral" and "Integral-Bkg" (no background here).
    size_t at = 0;
    for (LaneIndex lane : {0, 1, 2})
        for (const Peak& band : Profile(lane).GetPeakList()) {
            char value[64];
            std::snprintf(value, sizeof value, "%.1f", band.GetIntegral());
            const size_t found = text.find(value, at);
            ASSERT_NE(found, std::string::npos) << value << "\n" << text;
            const size_t net = text.find(value, found + 1);
            ASSERT_NE(net, std::string::npos) << value;
            EXPECT_EQ(text.find(value, net + 1), std::string::npos) << "one row: " << value;
            EXPECT_EQ(text.find('\n', found), text.find('\n', net)) << "on one line";
            at = net + 1;
        }
}

TEST_F(Print, RegressionOneTableOfSeveralProfilesNamesTheProfileOfEachRowAndFitsItsNumbers)
{
    // Printed as one table, the bands of several profiles had no profile
    // column, although the band numbers start again in each profile, and
    // the columns were as wide as their headers: every row now names its
    // profile, and every cell of the widest values fits its column on paper.
    Open();
    Bands();
    WidestBands();
    TablePrintInfo info;
    info.SetLandscape(true);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    int tables = 0;
    for (XPrintItem* item : Pages().GetItems()) {
        auto* table = dynamic_cast<TablePrintItem*>(item);
        if (!table) continue;
        ++tables;
        const XColumn* profile = table->GetColumns().ColumnById(1);
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(profile->IsVisible()) << "the profile column is printed";
        const SV::Font previous = printer.ChangeFont(table->GetFont());
        const std::vector<std::string> cut =
            tablefit::CutCells(*table, printer, table->GetCharWidth());
        printer.ChangeFont(previous);
        EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first: " << cut.front();
    }
    EXPECT_EQ(tables, 1);
    EXPECT_FALSE(lanes->GetColumns().ColumnById(1)->IsVisible()) << "the screen's table unchanged";
    const std::string text = Printed("one-table.pdf");
    // Each band's row: the profile, then its number.
    for (const char* row : {"1: Alpha 1", "1: Alpha 2", "2: Beta 1", "3: Gamma 1"}) {
        std::string words;
        std::istringstream in(text);
        bool found = false;
        for (std::string line; std::getline(in, line);) {
            std::istringstream split(line);
            words.clear();
            for (std::string w; split >> w;)
                words += (words.empty() ? "" : " ") + w;
            if (words.rfind(row, 0) == 0) found = true;
        }
        EXPECT_TRUE(found) << row << "\n" << text;
    }
    EXPECT_NE(text.find("-6553500000000.0"), std::string::npos) << text;
}

TEST_F(Print, RegressionTheBandTableOfAGelFitsAPortraitPage)
{
    // Fitted on paper to the room the screen keeps for the widest values
    // to come, the band table of three ordinary lanes grew past a portrait
    // page and printing asked whether to go on. The printed columns hold the
    // cells they print, header and numbers whole, within the page.
    Open();
    Bands();
    TablePrintInfo info;
    info.SetLandscape(false);
    ASSERT_TRUE(lanes->CollectTablePages(&Pages(), info));
    for (const std::string& m : messages)
        EXPECT_EQ(m.find("too wide"), std::string::npos) << m;
    int tables = 0;
    for (XPrintItem* item : Pages().GetItems()) {
        auto* table = dynamic_cast<TablePrintItem*>(item);
        if (!table) continue;
        ++tables;
        const SV::Font previous = printer.ChangeFont(table->GetFont());
        for (const std::string& c : tablefit::CutCells(*table, printer, table->GetCharWidth()))
            ADD_FAILURE() << c;
        printer.ChangeFont(previous);
    }
    EXPECT_EQ(tables, 1);
    const std::string text = Printed("portrait.pdf");
    EXPECT_NE(text.find("Rel. Pos. [pixel]"), std::string::npos) << text;
}

// The band labels on each graph page of the printed text: per page title
// "Profile: <name>", the lines that hold a band number (1 to 9) alone.
std::vector<std::pair<std::string, int>> LabelsByPage(const std::string& text)
{
    std::vector<std::pair<std::string, int>> pages;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t title = line.find("Profile: ");
        if (title != std::string::npos) {
            pages.emplace_back(line.substr(title + 9), 0);
            continue;
        }
        const size_t first = line.find_first_not_of(' ');
        if (!pages.empty() && first != std::string::npos && line.size() == first + 1 &&
            line[first] >= '1' && line[first] <= '9')
            ++pages.back().second;
    }
    return pages;
}

TEST_F(Print, EachGraphPageShowsTheProfileItIsCollectedFor)
{
    // Every band is labelled with its number on paper: a page that drew
    // every shown profile would carry the labels of all four bands.
    Open();
    Bands();
    lanes->SetCoordMode(2);
    const std::vector<std::pair<std::string, int>> want{{"Alpha", 2}, {"Beta", 1}, {"Gamma", 1}};
    GraphTablePrintInfo info;
    info.SetAll(true);
    info.GetGraph().SetPrint(true);
    info.GetGraph().SetAll(true);
    info.GetTable().SetPrint(false);
    ASSERT_TRUE(lanes->CollectGraphTablePages(&Pages(), info));
    std::string text = Printed("graphs.pdf");
    EXPECT_EQ(LabelsByPage(text), want) << text;

    GraphPrintInfo tiles;
    tiles.SetAll(true);
    tiles.SetCoordMode(2);
    ASSERT_TRUE(lanes->CollectTilePages(&Pages(), tiles));
    text = Printed("tiles.pdf");
    EXPECT_EQ(LabelsByPage(text), want) << text;
    EXPECT_EQ(tiles.GetIndex(), -1);
}

TEST_F(Print, ProfileOptionsOfThePrintDialog)
{
    Open();
    Bands();
    SV::Window* parent = app.window;
    ASSERT_NE(parent, nullptr);
    std::unique_ptr<DlgPanelWindow> made(doc->CreatePanelWindow(parent, 50, 1010));
    auto* panel = dynamic_cast<LaneReducedPrintSetup*>(made.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetText().StdString(), "Profile");
    ASSERT_NE(panel->GetCheckPrint(1), nullptr);
    EXPECT_EQ(panel->GetCheckPrint(0)->GetText().StdString(), "Profile Curves");
    EXPECT_EQ(panel->GetCheckPrint(1)->GetText().StdString(), "Profile Table");
    EXPECT_EQ(panel->GetCheckPrint(2), nullptr);
    EXPECT_EQ(panel->GetCaption()->GetText().StdString(), "Profile Options");
    EXPECT_EQ(panel->GetColour()->GetText().StdString(), "Use Colors");
    EXPECT_EQ(panel->GetProfileList()->GetEntry(1).StdString(), "current selection");

    GraphTablePrintInfo& info = doc->GetPrintInfo();
    info.GetGraph().SetPrint(false);
    info.GetTable().SetPrint(true);
    info.SetAll(false);
    info.SetLandscape(true);
    panel->InitFromDocData(&app, *data);
    EXPECT_FALSE(panel->GetCheckPrint(0)->IsChecked());
    EXPECT_TRUE(panel->GetCheckPrint(1)->IsChecked());
    EXPECT_EQ(panel->GetProfileList()->GetSelectEntryPos(), 1);
    EXPECT_EQ(panel->GetOrientationList()->GetSelectEntryPos(), 0) << "Landscape";
    EXPECT_TRUE(panel->GetProfileList()->IsEnabled());
    panel->GetCheckPrint(1)->Check(false);
    (void)panel->PrintBoxHdl(panel->GetCheckPrint(1));
    EXPECT_FALSE(panel->GetProfileList()->IsEnabled()) << "nothing to print: no options";

    // Saving: the two settings printed together only in the tile display.
    struct Case
    {
        short mode;
        bool graph, table, together;
    };
    for (const Case& c : {Case{2, true, true, true}, Case{1, true, true, false},
                          Case{2, true, false, false}, Case{3, false, true, false}}) {
        lanes->SetCoordMode(c.mode);
        panel->GetCheckPrint(0)->Check(c.graph);
        panel->GetCheckPrint(1)->Check(c.table);
        panel->GetProfileList()->SelectEntryPos(0);
        panel->GetOrientationList()->SelectEntryPos(1);
        panel->GetColour()->Check(true);
        panel->SaveToDocData(&app, *data);
        EXPECT_EQ(info.GetSeparate(), c.together) << c.mode << c.graph << c.table;
        EXPECT_EQ(info.GetToGraphic(), c.together) << c.mode << c.graph << c.table;
        EXPECT_EQ(info.GetGraph().GetPrint(), c.graph);
        EXPECT_EQ(info.GetTable().GetPrint(), c.table);
        EXPECT_EQ(info.GetGraph().GetCoordMode(), c.mode);
        EXPECT_TRUE(info.GetAll() && info.GetGraph().GetAll() && info.GetTable().GetAll());
        EXPECT_FALSE(info.GetLandscape() || info.GetGraph().GetLandscape() ||
                     info.GetTable().GetLandscape());
        EXPECT_TRUE(info.GetGraph().GetColor());
    }
    panel->GetProfileList()->SelectEntryPos(1);
    panel->SaveToDocData(&app, *data);
    EXPECT_FALSE(info.GetAll() || info.GetGraph().GetAll() || info.GetTable().GetAll());

    // An evaluation without lanes offers nothing to print.
    List().Clear();
    panel->InitFromDocData(&app, *data);
    for (int n : {0, 1}) {
        EXPECT_FALSE(panel->GetCheckPrint(n)->IsChecked()) << n;
        EXPECT_FALSE(panel->GetCheckPrint(n)->IsEnabled()) << n;
    }
    EXPECT_FALSE(panel->GetColour()->IsEnabled());
}

} // namespace VEXA_UNITY_ID
} // namespace
