// Printing the schematic display to the "PDF File" printer: the title read
// back by pdftotext, nothing at all with "Print" off, the legend beside the
// diagram on the diagram's bottom, landscape handed on, a rotated view
// with width and height exchanged.
#include "array/tests/grid_test_util.h"
#include "gui/print_item.h"
#include "gui/print_job.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/printer.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;

struct PrintFixture
{
    PrintFixture()
    {
        SV::TestSupport::EnsureApplication();
        pdf = testing::TempDir() + "/schematic.pdf";
        printer = std::make_unique<SV::Printer>(SV::String(SV::Printer::PDF_PRINTER_NAME));
        printer->SetPrinterResolution(300);
        printer->SetPrintFile(SV::String(pdf.c_str()));
        job = std::make_unique<XPrintJob>(printer.get(), false);
        job->SetName("Schematic");
        SV::T_RECTANGLE<short> spaces[2];
        for (int landscape = 0; landscape < 2; ++landscape) {
            printer->SetOrientation(landscape ? SV::ORIENTATION_LANDSCAPE
                                              : SV::ORIENTATION_PORTRAIT);
            spaces[landscape] = job->AdjustEdges(DRectangle(1.0, 1.0, 1.0, 1.0));
        }
        printer->SetOrientation(SV::ORIENTATION_PORTRAIT);
        job->InitJob(spaces[0], spaces[1]);
        auto grid = gridtest::OneLevel(gridtest::Fields(2, 2),
                                       [](short, short) { return gridtest::Spotting(3, 4, 5); });
        double v = 1;
        for (GridDot* dot : Spots(*grid))
            dot->GetValues(0).SetIntegral(v++);
        data = app.NewEvaluation(std::move(grid));
        part = ElementalDoc::GetElementalData(data);
    }
    std::string Text() const
    {
        return VexaTest::RunProgram({"pdftotext", "-layout", pdf, "-"}, {.keepErrors = false})
            .output;
    }
    std::vector<XPrintItem*> Items() { return job->GetPrintList().GetItems(); }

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
    f.app.elemental->GetPrintParameter().SetPrint(true);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    const std::vector<XPrintItem*> items = f.Items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetType(), XPrintItem::NEWPAGE);
    const SV::T_RECTANGLE<short> diagram = items[2]->GetUsedSpace();
    const SV::T_RECTANGLE<short> legend = items[3]->GetUsedSpace();
    EXPECT_EQ(legend.Bottom(), diagram.Bottom()) << "bottom-aligned";
    EXPECT_GT(legend.Left(), diagram.Right()) << "right of the diagram";
    // The diagram keeps its aspect ratio.
    const SV::T_RECTANGLE<int32_t> area = f.part->GetOutput().GetFullDataRect();
    EXPECT_NEAR(double(diagram.GetWidth()) / diagram.GetHeight(),
                double(area.GetWidth()) / area.GetHeight(), 0.02);
    std::remove(f.pdf.c_str());
    ASSERT_EQ(f.job->Print(f.printer.get(), 0, 0), 0);
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
    EXPECT_NE(f.Text().find("Schematic Display"), std::string::npos) << f.Text();
}

TEST(ElementalPrint, NothingWithPrintOffAndTheEvaluationsSettingsForTheProtocol)
{
    PrintFixture f;
    ASSERT_NE(f.part, nullptr);
    f.app.elemental->GetPrintParameter().SetPrint(false);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PREVIEW));
    EXPECT_TRUE(f.Items().empty()) << "not even the title";
    // The protocol uses the evaluation's settings: landscape on every item.
    f.part->GetPrintParameter().SetPrint(true);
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
    f.part->GetOutput().SetRotOp(2);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    ASSERT_EQ(f.Items().size(), 4u);
    const SV::T_RECTANGLE<short> diagram = f.Items()[2]->GetUsedSpace();
    const SV::T_RECTANGLE<int32_t> area = f.part->GetOutput().GetFullDataRect();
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
    f.part->GetOutput().SetFullAreas(none, none);
    ASSERT_TRUE(f.app.elemental->CollectPages(&f.job->GetPrintList(), *f.data, COLLECT_PRINT));
    const std::vector<XPrintItem*> items = f.Items();
    ASSERT_EQ(items.size(), 2u) << "the new page and the title";
    EXPECT_EQ(items[1]->GetType(), XPrintItem::TEXT);
}

} // namespace VEXA_UNITY_ID
} // namespace
