// Printing the schematic display to the "PDF File" printer: the title read
// back by pdftotext, nothing at all with "Print" off, the legend beside the
// diagram on the diagram's bottom, landscape handed on, a rotated view
// with width and height exchanged.
#include "array/display/draw_grid_visitor.h"
#include "array/grid/draw_label_parameter.h"
#include "array/tests/grid_test_util.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;

// Sets up a PDF printer, a print job and an evaluation with a labelled grid. A test then sets the
// print switch, lets CollectPages fill the job's list, and looks at the items or prints them and
// reads the file back. The label mode is the one thing that varies between tests.
struct PrintFixture
{
    explicit PrintFixture(short labelMode = 15)
    {
        SV::TestSupport::EnsureApplication();
        pdf = testing::TempDir() + "/schematic.pdf";
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrinterResolution(300);
        printer->SetPrintFile(SV::String(pdf.c_str()));
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Schematic");
        SV::T_RECTANGLE<short> spaces[2];
        // The usable space depends on the orientation the printer has at that moment, so it is
        // taken once for each: index 0 upright, index 1 landscape. Afterwards the printer is put
        // back to portrait before the job receives both spaces.
        for (int landscape = 0; landscape < 2; ++landscape) {
            printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE
                                              : SV::ORIENTATION_PORTRAIT);
            spaces[landscape] = job->AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        }
        printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
        job->InitJob(spaces[0], spaces[1]);
        // Four fields of 3 x 4 spots give 48 spots, which are numbered 1 to 48 below. The
        // boundaries printed in the legend follow from these values, and the label test needs them
        // to differ from the column labels 1 to 4.
        auto grid = gridtest::OneLevel(gridtest::Fields(2, 2),
                                       [](short, short) { return gridtest::Spotting(3, 4, 5); });
        DrawLabelParameter labels = grid->GetDrawLabelParameter();
        labels.SetMode(labelMode);
        labels.SetFontSize(SV::T_SIZE<short>(0, 80));
        // Labels and values are put in while the grid is still owned here; NewEvaluation takes it
        // over by move and the local pointer is empty afterwards.
        grid->SetDrawLabelParameter(labels);
        double v = 1;
        for (GridDot* dot : Spots(*grid))
            dot->GetValues(0).SetIntegral(v++);
        data = app.NewEvaluation(std::move(grid));
        part = ElementalDoc::GetElementalData(data);
    }
    std::string Text() const
    {
        // The final "-" sends the text to standard output, where RunProgram collects it. The file
        // exists only once the job has been printed.
        return VexaTest::RunProgram({"pdftotext", "-layout", pdf, "-"}, {.keepErrors = false})
            .output;
    }
    // The words of the page with their boxes (pdftotext -bbox).
    struct Word
    {
        std::string text;
        double xMin, yMin, xMax, yMax;
    };
    std::vector<Word> Words() const
    {
        // Kept in a named string because the regex iterators point into it; a temporary would be
        // gone before the loop has run.
        const std::string html =
            VexaTest::RunProgram({"pdftotext", "-bbox", pdf, "-"}, {.keepErrors = false}).output;
        std::vector<Word> words;
        const std::regex word(
            R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
        // The pattern captures the four coordinates first and the text last, while Word begins
        // with its text, hence group 5 ahead of groups 1 to 4. The text is taken as it stands in
        // the markup, without resolving character entities.
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
             it != std::sregex_iterator(); ++it)
            words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]),
                             std::stod((*it)[3]), std::stod((*it)[4])});
        return words;
    }
    // Returns a copy of the list as it is now, so it has to be called again after each
    // CollectPages.
    std::vector<XPrintItem*> Items() { return job->GetPrintList().GetItems(); }

    // Members are destroyed in reverse order: the job goes before the printer whose raw pointer it
    // was given, and the application last, after everything that was built on it. Keep this order
    // when adding members.
    AnalysisApp app;
    std::string pdf;
    std::unique_ptr<SV::Printer> printer;
    std::unique_ptr<XPrintJob> job;
    XData* data = nullptr;
    ElementalDocData* part = nullptr;
};

TEST(ElementalPrint, TitleDiagramAndLegendOnOnePage)
{
    PrintFixture f;
    ASSERT_NE(f.part, nullptr);
    // Ordinary printing follows the print settings of the document; those of the evaluation are
    // used for the protocol, as a later test shows.
    f.app.elemental->GetPrintParameter().SetPrint(true);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    const std::vector<XPrintItem*> items = f.Items();
    // The order is new page, title, diagram, legend. The size is asserted because the items are
    // then taken by index.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetType(), XPrintItem::NEWPAGE);
    const SV::T_RECTANGLE<short> diagram = items[2]->GetUsedSpace();
    const SV::T_RECTANGLE<short> legend = items[3]->GetUsedSpace();
    EXPECT_EQ(legend.Bottom(), diagram.Bottom()) << "bottom-aligned";
    EXPECT_GT(legend.Left(), diagram.Right()) << "right of the diagram";
    // The diagram keeps its aspect ratio.
    const SV::T_RECTANGLE<int32_t> area = f.part->GetOutput().GetFullDataRect();
    // The used space is in whole units of a short, so rounding shifts the ratio a little and the
    // comparison allows 0.02.
    EXPECT_NEAR(double(diagram.GetWidth()) / diagram.GetHeight(),
                double(area.GetWidth()) / area.GetHeight(), 0.02);
    // Removes the output of an earlier test, which has the same path, so the text read below can
    // come only from this print.
    std::remove(f.pdf.c_str());
    ASSERT_EQ(f.job->Print(f.printer.get(), 0, 0), 0);
    // Reading the page back needs an outside program. The check stands after the layout checks and
    // the printing, so these still run where it is missing.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
    EXPECT_NE(f.Text().find("Schematic Display"), std::string::npos) << f.Text();
}

// Four fields of 3 x 4 spots: rows " A " ... " C ", columns " 1 " ... " 4 ".
// The row labels stand left of the left fields and right of the right
// ones, the column labels over the top fields and under the bottom ones,
// so every label text is printed four times, and never without labels.
TEST(ElementalPrint, TheRowAndColumnLabelsArePrintedBesideTheOuterFields)
{
    // The two modes differ in the LEVEL_3 bit alone, so the first pass serves as the control: the
    // same page without row and column labels.
    for (const short mode : {short(15), short(15 | DrawLabelInfo::LEVEL_3)}) {
        PrintFixture f(mode);
        ASSERT_NE(f.part, nullptr);
        f.app.elemental->GetPrintParameter().SetPrint(true);
        ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
        std::remove(f.pdf.c_str());
        ASSERT_EQ(f.job->Print(f.printer.get(), 0, 0), 0);
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no pdftotext";
        const auto words = f.Words();
        ASSERT_FALSE(words.empty());
        const auto count = [&](const std::string& text) {
            // Whole words are compared, so the 1 in a boundary such as 17 is not counted as a
            // column label.
            return std::count_if(words.begin(), words.end(),
                                 [&](const auto& w) { return w.text == text; });
        };
        const bool labels = mode != 15;
        for (const char* row : {"A", "B", "C"})
            EXPECT_EQ(count(row), labels ? 4 : 0) << row << ", mode " << mode;
        // The legend's boundaries here are 17 and 32.
        for (const char* col : {"1", "2", "3", "4"})
            EXPECT_EQ(count(col), labels ? 4 : 0) << col << ", mode " << mode;
        // Without labels there are no positions to compare, and the start values would make the
        // last check fail.
        if (!labels) continue;
        // Row labels on both sides: an " A " right of the first column.
        double rowRight = 0, colLeft = 1e9;
        // Takes the rightmost A and the leftmost 1. An A to the left of the fields lies before the
        // first column, so the check holds only if another one stands further right. If no 1 were
        // found, colLeft would stay at 1e9 and the check would fail.
        for (const auto& w : words) {
            if (w.text == "A") rowRight = std::max(rowRight, w.xMin);
            if (w.text == "1") colLeft = std::min(colLeft, w.xMin);
        }
        EXPECT_GT(rowRight, colLeft) << "labels on both sides";
    }
}

TEST(ElementalPrint, NothingWithPrintOffAndTheEvaluationsSettingsForTheProtocol)
{
    PrintFixture f;
    ASSERT_NE(f.part, nullptr);
    f.app.elemental->GetPrintParameter().SetPrint(false);
    // CollectPages answers true although it adds nothing: printing switched off is not an error.
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PREVIEW));
    EXPECT_TRUE(f.Items().empty()) << "not even the title";
    // The protocol uses the evaluation's settings: landscape on every item.
    f.part->GetPrintParameter().SetPrint(true);
    // The document's own switch is still off from above, so the four items that follow show that
    // the protocol takes the evaluation's settings instead.
    f.part->GetPrintParameter().SetLandscape(true);
    ASSERT_TRUE(
        f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PROTOCOL_PRINT));
    ASSERT_EQ(f.Items().size(), 4u);
    for (XPrintItem* item : f.Items())
        EXPECT_TRUE(item->IsLandscape());
}

TEST(ElementalPrint, ARotatedViewExchangesWidthAndHeight)
{
    PrintFixture f;
    ASSERT_NE(f.part, nullptr);
    f.app.elemental->GetPrintParameter().SetPrint(true);
    // The rotation belongs to the view of this evaluation and is set before the pages are
    // collected, since the size of the diagram is worked out there.
    f.part->GetOutput().SetRotOp(2);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    ASSERT_EQ(f.Items().size(), 4u);
    const SV::T_RECTANGLE<short> diagram = f.Items()[2]->GetUsedSpace();
    const SV::T_RECTANGLE<int32_t> area = f.part->GetOutput().GetFullDataRect();
    // The data area keeps its unrotated measures, so the printed height over width is compared
    // with its width over height.
    EXPECT_NEAR(double(diagram.GetHeight()) / diagram.GetWidth(),
                double(area.GetWidth()) / area.GetHeight(), 0.02);
}

TEST(ElementalPrint, AnEmptyDiagramPrintsTheTitleOnly)
{
    PrintFixture f;
    ASSERT_NE(f.part, nullptr);
    f.app.elemental->GetPrintParameter().SetPrint(true);
    // A data area of no extent: a scale of 0 would size the diagram from
    // infinities.
    const SV::T_RECTANGLE<int32_t> none(0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                        SV::T_RECTANGLE<int32_t>::EMPTY);
    // Replaces the areas that the layout had filled in, directly before collecting, so that no
    // update pass comes between and lays the diagram out again.
    f.part->GetOutput().SetFullAreas(none, none);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    const std::vector<XPrintItem*> items = f.Items();
    // Two items instead of the usual four: the legend is left out together with the diagram it
    // would stand beside.
    ASSERT_EQ(items.size(), 2u) << "the new page and the title";
    EXPECT_EQ(items[1]->GetType(), XPrintItem::TEXT);
}

} // namespace VEXA_UNITY_ID
} // namespace
