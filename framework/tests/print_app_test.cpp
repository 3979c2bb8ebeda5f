// Printing and previewing an evaluation of the test print document through
// the application: the PDF the "PDF File" printer writes is read back with
// pdfinfo and pdftotext.

#include "framework/app/x_app_win.h"
#include "framework/app/x_tool_box.h"
#include "framework/data/x_data.h"
#include "framework/print/page_layout.h"
#include "framework/print/preview_doc.h"
#include "framework/print/preview_tool_box.h"
#include "framework/print/print_dialogs.h"
#include "framework/tests/print_test_util.h"
#include "framework/tests/support/test_app.h"
#include "gui/x_printer.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/field.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "testing/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Target id for CmdToXId. Sending command 3 with value 1 to it makes the following page collection
// fail.
constexpr short kPrintXId = 11;
const char* const kStudy = printtest::kPrintStudy;

using printtest::ChoosePages;
using printtest::ClickAt;
using printtest::DialogScript;
using printtest::Folder;
using printtest::FreshSettings;
using printtest::PdfPages;
using printtest::PdfPagesText;
using printtest::PdfText;
using printtest::PressOK;
using printtest::PrintApp;

// The members are built in this order and destroyed in reverse, so the fresh settings are in place
// before the application starts and stay until it is gone.
class PrintAppTest : public ::testing::Test
{
protected:
    FreshSettings settings;
    PrintApp app;
    // Answers the modal dialogs: the steps run in the order they were queued, one for each dialog,
    // and the dialog titles are recorded for the checks.
    DialogScript script;
};

TEST_F(PrintAppTest, PrintsEveryPageWithHeaderAndFootnote)
{
    ASSERT_NE(app.Preview(), nullptr) << "the study's \"Preview\" is the built-in document";
    XData* data = app.NewEvaluation(160);
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("all.pdf");
    // The step has to be queued before PrintData, because the dialog opens and is answered inside
    // that call.
    script.steps.push_back(PressOK);

    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_EQ(script.titles.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. The title may go on after the study name.
    EXPECT_EQ(script.titles[0].rfind(std::string("Print ") + kStudy, 0), 0u) << script.titles[0];
    EXPECT_TRUE(script.unanswered.empty());

    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 3) << "160 lines take several pages";
    const std::string n = std::to_string(pages);
    const std::vector<std::string> texts = PdfPagesText(pdf);
    // Fatal on purpose: the loop below indexes the texts by page number minus one and would run
    // past the end if a page were missing.
    ASSERT_EQ(texts.size(), size_t(pages));
    for (int page = 1; page <= pages; ++page) {
        const std::string& text = texts[size_t(page - 1)];
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of " + n), std::string::npos)
            << "page " << page << ":\n"
            << text;
        EXPECT_NE(text.find(kStudy), std::string::npos) << "study name on page " << page;
        EXPECT_NE(text.find("Last Changed: "), std::string::npos) << "footnote on page " << page;
    }
    EXPECT_NE(texts.front().find("Body line 1\n"), std::string::npos);
    EXPECT_NE(texts.back().find("Body line 160"), std::string::npos);
    // A missing status bar is turned into an empty string, so the comparison fails instead of
    // dereferencing null.
    EXPECT_EQ(app.GetStatusBar() ? app.GetStatusBar()->GetText().StdString() : std::string(),
              "Printing '" + data->GetName().StdString() + "' succeeds");
}

TEST_F(PrintAppTest, PageSetupOfThePrintDialogShapesThePages)
{
    // Only the page number in the header and no footnote: the study name
    // and "Last Changed" must not appear; wider edges move the body.
    XData* data = app.NewEvaluation(10);
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("setup.pdf");
    PreviewDoc* preview = app.Preview();
    ASSERT_NE(preview, nullptr);
    // This step is still running when the second one starts: the click on the header button opens
    // the nested dialog and returns after it has been answered. An ASSERT in here leaves the
    // lambda, not the test.
    script.steps.push_back([](SV::ModalDialog& d) {
        auto* left = d.GetControl<SV::MetricField>(SV::RSC_METRICFIELD, 4);
        ASSERT_NE(left, nullptr);
        left->SetValue(500); // 5.00 cm
        auto& print = dynamic_cast<DlgPrint&>(d);
        ASSERT_FALSE(print.GetPanels().empty());
        auto* setup = dynamic_cast<PageReducedPrintSetup*>(print.GetPanels().front());
        ASSERT_NE(setup, nullptr) << "the page setup is the first panel";
        setup->GetHeaderButton()->Click(); // the header dialog below
        // The mask limits the comparison to the low eleven bits; flags above them may have other
        // values.
        EXPECT_EQ(setup->GetFlags() & 0x07FF, PAGE_PRINT_PAGENO);
        PressOK(d);
    });
    script.steps.push_back([](SV::ModalDialog& d) {
        // "Page Header and Footer": only "Page Number" stays checked.
        for (uint16_t id = 1; id <= 7; ++id)
            d.GetControl<SV::CheckBox>(SV::RSC_CHECKBOX, id)->Check(id == 2);
        PressOK(d);
    });
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    // Both dialogs were shown, the header dialog second because it was opened from within the
    // print dialog.
    ASSERT_EQ(script.titles.size(), 2u);
    EXPECT_EQ(script.titles[1], "Page Header and Footer");
    // The metric field counts hundredths, so the 500 entered above arrives in the page settings as
    // 5.0.
    EXPECT_DOUBLE_EQ(preview->GetPageInfo()->GetEdges().Left(), 5.0);
    EXPECT_EQ(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf, 1);
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
    EXPECT_EQ(text.find(kStudy), std::string::npos) << text;
    EXPECT_EQ(text.find("Last Changed"), std::string::npos) << text;
    EXPECT_NE(text.find("Body line 10"), std::string::npos) << text;
}

TEST_F(PrintAppTest, CancelledDialogAndFailedCollectionPrintNothing)
{
    XData* data = app.NewEvaluation(5);
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("none.pdf");
    // Cancelling alone must make PrintData report false, before the collection is made to fail.
    script.steps.push_back([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data));
    data->CmdToXId(kPrintXId, 3, 1);
    // This time the dialog is confirmed, so the false result has to come from the failing
    // collection and not from a cancelled dialog.
    script.steps.push_back(PressOK);
    EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data)) << "a document that fails stops the print";
    // Checked after both attempts: neither may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The preview kinds print from the open preview only.
    EXPECT_FALSE(app.PrintData(COLLECT_PREVIEW, data));
}

TEST_F(PrintAppTest, PreviewShowsPagesPagesThroughAndPrintsARange)
{
    XData* data = app.NewEvaluation(160);
    ASSERT_NE(data, nullptr);
    PreviewDoc* preview = app.Preview();
    ASSERT_NE(preview, nullptr);
    script.steps.push_back(PressOK);
    script.steps.back() = [](SV::ModalDialog& d) {
        auto& print = dynamic_cast<DlgPrint&>(d);
        EXPECT_FALSE(print.GetCopiesField()->IsVisible()) << "a preview has no copies";
        EXPECT_FALSE(print.GetCopiesText()->IsVisible());
        PressOK(d);
    };
    ASSERT_TRUE(app.PreviewData(COLLECT_PREVIEW, data));
    ASSERT_EQ(script.titles.size(), 1u);
    EXPECT_EQ(script.titles[0].rfind("Preview ", 0), 0u) << script.titles[0];

    PreviewWindow* win = preview->GetPreviewWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(app.GetPreviewWindow(), win);
    const uint16_t pages = win->GetPageCount();
    // Three pages are the least that the steps below need: paging forward, a pair that is not the
    // first one, and printing the range 2 to 3.
    ASSERT_GE(pages, 3);
    // The window counts pages from 0, while the print range and the page header count from 1.
    EXPECT_EQ(win->GetCurrentPage(), 0);
    EXPECT_TRUE(win->IsFullView());
    EXPECT_FALSE(win->GetPage2()->IsVisible());
    EXPECT_FALSE(win->GetPage1()->GetBitmap().IsEmpty()) << "the first page is rendered";

    PreviewToolBox* box = app.window->GetPreviewBox();
    ASSERT_NE(box, nullptr);
    SV::ToolBox* items = box->GetToolBox();
    // On the first page there is nothing to go back to. The item becomes enabled as soon as the
    // next page is shown.
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_PREVIOUS));
    EXPECT_TRUE(items->IsItemEnabled(PREVIEW_ITEM_NEXT));
    EXPECT_TRUE(items->IsItemChecked(PREVIEW_ITEM_ONEPAGE));

    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_NEXT));
    EXPECT_EQ(win->GetCurrentPage(), 1);
    EXPECT_TRUE(items->IsItemEnabled(PREVIEW_ITEM_PREVIOUS));
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_TWOPAGES));
    EXPECT_TRUE(win->IsTwoPages());
    EXPECT_TRUE(win->GetPage2()->IsVisible());
    EXPECT_TRUE(items->IsItemChecked(PREVIEW_ITEM_TWOPAGES));
    // Going past the end shows the last pair.
    win->GotoPage(500);
    // In two-page mode the current page is the left one of the pair. With 5 pages the request for
    // 500 ends at index 3, which shows the pages with indexes 3 and 4.
    EXPECT_EQ(win->GetCurrentPage(), pages - 2);
    // The page was changed directly on the window, so the item states are refreshed here before
    // they are checked.
    win->SetState(items);
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_NEXT));
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_ONEPAGE));
    EXPECT_FALSE(win->IsTwoPages());
    EXPECT_TRUE(win->IsFullView());

    // A click zooms in to 150 dots per inch, the next one fits again.
    const SV::T_SIZE<short> fitted = win->GetPage1()->GetOutputSizePixel();
    // Press and release at the same point make up the click. The fitted size was taken before, for
    // the comparison after zooming back.
    SV::TestSupport::MouseDown(*win->GetPage1(), SV::T_POINT<short>(fitted.Width() / 2, 40),
                               SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*win->GetPage1(), SV::T_POINT<short>(fitted.Width() / 2, 40),
                             SV::MOUSE_LEFT);
    EXPECT_FALSE(win->IsFullView());
    const SV::T_SIZE<short> zoomed = win->GetPage1()->GetOutputSizePixel();
    const SV::T_SIZE<short> res = app.Printer()->GetResolution();
    const SV::T_SIZE<short> paper = app.Printer()->GetPaperSizePixel();
    // Converts the paper width from printer pixels to 150 dots per inch. A paper 4960 pixels wide
    // at 600 dots per inch gives 4960 * 150 / 600 = 1240. One pixel of rounding is allowed.
    EXPECT_NEAR(zoomed.Width(), paper.Width() * 150.0 / res.Width(), 1.0);
    EXPECT_TRUE(win->GetVScroll()->IsVisible())
        << "an A4 page at 150 dpi is taller than the window";
    ClickAt(*win->GetPage1(), SV::T_POINT<short>(20, 20));
    EXPECT_TRUE(win->IsFullView());
    // The size must be exactly the earlier one: zooming in and out may not leave a changed fit
    // behind.
    EXPECT_EQ(win->GetPage1()->GetOutputSizePixel(), fitted);

    // Printing from the preview offers the page range; pages 2 to 3 only.
    const std::string pdf = app.PrintTo("range.pdf");
    // The range is one-based and includes both ends, so 2 to 3 gives two pages.
    script.steps.push_back(ChoosePages(2, 3));
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_EQ(script.titles.back().rfind("Print", 0), 0u);
    ASSERT_EQ(PdfPages(pdf), 2);
    const std::string n = std::to_string(pages);
    // The header keeps the numbering of the whole document: the first page in the file says "Page
    // 2", and the total is still the full page count, not 2.
    EXPECT_NE(PdfText(pdf, 1).find("Page 2 of " + n), std::string::npos) << PdfText(pdf, 1);
    EXPECT_NE(PdfText(pdf, 2).find("Page 3 of " + n), std::string::npos) << PdfText(pdf, 2);

    // The preview command again closes the preview.
    EXPECT_TRUE(app.PreviewData(COLLECT_PREVIEW, data));
    EXPECT_EQ(preview->GetPreviewWindow(), nullptr);
    EXPECT_EQ(app.GetPreviewWindow(), nullptr);
    EXPECT_EQ(preview->GetPageInfo()->GetPageCount(), 0) << "closing empties the print list";
    EXPECT_TRUE(script.unanswered.empty());
}

TEST_F(PrintAppTest, PreviewOfOnePageAndOfAFailingCollection)
{
    XData* data = app.NewEvaluation(3);
    ASSERT_NE(data, nullptr);
    PreviewDoc* preview = app.Preview();
    // Called on the document itself, this opens the preview without a print dialog, so no step is
    // queued, unlike with PreviewData above.
    ASSERT_TRUE(preview->OpenPreview(data, COLLECT_PREVIEW));
    PreviewWindow* win = preview->GetPreviewWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->GetPageCount(), 1);
    SV::ToolBox* items = app.window->GetPreviewBox()->GetToolBox();
    // With a single page there is no pair to show and nowhere to page to, so these three items are
    // disabled together.
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_TWOPAGES));
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_NEXT));
    EXPECT_FALSE(items->IsItemEnabled(PREVIEW_ITEM_PREVIOUS));
    EXPECT_TRUE(items->IsItemChecked(PREVIEW_ITEM_ONEPAGE));
    EXPECT_TRUE(preview->OpenPreview(data, COLLECT_PREVIEW)) << "a second open only activates";
    // The same window pointer shows that the open preview was kept and not replaced by a new one.
    EXPECT_EQ(preview->GetPreviewWindow(), win);
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_CLOSE));
    EXPECT_EQ(preview->GetPreviewWindow(), nullptr);

    // Sent after the preview was closed, since an open preview would merely be activated and the
    // failing collection would not be reached.
    data->CmdToXId(kPrintXId, 3, 1);
    EXPECT_FALSE(preview->OpenPreview(data, COLLECT_PREVIEW));
    EXPECT_EQ(preview->GetPreviewWindow(), nullptr);
    EXPECT_EQ(app.GetStatusBar()->GetText(), "Collection print pages aborted");
}

// A plain TEST, because the fixture holds one application for the whole test. Here the first
// application must be destroyed before the second starts, while the settings object outlives both.
TEST(PrintSettings, PageSetupSurvivesARestart)
{
    // The first application changes the program-wide page settings in the
    // print dialog; the second one, over the same preferences, starts with
    // them.
    FreshSettings settings;
    {
        PrintApp app;
        DialogScript script;
        XData* data = app.NewEvaluation(2);
        ASSERT_NE(data, nullptr);
        app.PrintTo("restart.pdf");
        script.steps.push_back([](SV::ModalDialog& d) {
            // Field 4 is the left edge and field 2 the top edge, in hundredths: 150 becomes 1.5
            // and 300 becomes 3.0.
            d.GetControl<SV::MetricField>(SV::RSC_METRICFIELD, 4)->SetValue(150);
            d.GetControl<SV::MetricField>(SV::RSC_METRICFIELD, 2)->SetValue(300);
            auto* unit = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
            // SelectEntryPos sets the entry and Select then reports the choice, as a user's click
            // would. Entry 1 is the inch.
            unit->SelectEntryPos(1);
            unit->Select();
            PressOK(d);
        });
        ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
        const PreviewDocData* page = app.Preview()->GetPageInfo();
        // The edges keep the numbers entered in centimetres although the unit is now inch: the
        // unit does not rescale what GetEdges returns.
        EXPECT_NEAR(page->GetEdges().Left(), 1.5, 1e-9);
        EXPECT_NEAR(page->GetEdges().Top(), 3.0, 1e-9);
        EXPECT_EQ(page->GetEdgeUnit(), PAGE_UNIT_INCH);
    }
    {
        PrintApp app;
        // No dialog is opened in this block, so the values can come only from what the first
        // application stored.
        const PreviewDocData* page = app.Preview()->GetPageInfo();
        EXPECT_NEAR(page->GetEdges().Left(), 1.5, 1e-9);
        EXPECT_NEAR(page->GetEdges().Top(), 3.0, 1e-9);
        // The right edge was not touched in the dialog and still has its 2 cm, so storing the
        // settings did not disturb it.
        EXPECT_NEAR(page->GetEdges().Right(), 2.0, 1e-9);
        EXPECT_EQ(page->GetEdgeUnit(), PAGE_UNIT_INCH);
    }
}

TEST_F(PrintAppTest, PreviewWindowScreenshot)
{
    // What a user sees: the preview fills the document area under the
    // preview tool box. VEXA_SCREENSHOT_DIR keeps the pictures.
    XData* data = app.NewEvaluation(160, 20);
    ASSERT_NE(data, nullptr);
    PreviewDoc* preview = app.Preview();
    ASSERT_TRUE(preview->OpenPreview(data, COLLECT_PREVIEW));
    const char* keep = std::getenv("VEXA_SCREENSHOT_DIR");
    // A variable that is set but empty counts as not set, and the pictures then go to the test
    // folder.
    const std::string dir = keep && *keep ? std::string(keep) : Folder();
    // Each picture captures the window as it stands, so it has to be taken before the next command
    // changes the view.
    ASSERT_TRUE(SV::TestSupport::GrabToPng(*app.window, (dir + "/preview-one.png").c_str()));
    EXPECT_TRUE(preview->PreviewCommand(PREVIEW_ITEM_TWOPAGES));
    // The page count minus 2 is the zero-based index of the left page of the last pair.
    preview->GetPreviewWindow()->GotoPage(preview->GetPreviewWindow()->GetPageCount() - 2);
    ASSERT_TRUE(SV::TestSupport::GrabToPng(*app.window, (dir + "/preview-two.png").c_str()));
    PageWindow* page = preview->GetPreviewWindow()->GetPage1();
    SV::TestSupport::MouseDown(*page, SV::T_POINT<short>(60, 40), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*page, SV::T_POINT<short>(60, 40), SV::MOUSE_LEFT);
    ASSERT_TRUE(SV::TestSupport::GrabToPng(*app.window, (dir + "/preview-zoom.png").c_str()));

    // One page stands in the middle; two pages fill both halves.
    if (!VexaTest::PngImage::ReaderAvailable()) GTEST_SKIP() << "no PNG reader (python3-pil)";
    // Paper is pure white and the surroundings are not, so counting exact white pixels tells where
    // a page lies.
    auto white = [](const VexaTest::PngImage::Rgb& c) {
        return c.r == 255 && c.g == 255 && c.b == 255;
    };
    VexaTest::PngImage one, two;
    ASSERT_TRUE(one.Load(dir + "/preview-one.png")) << one.Error();
    ASSERT_TRUE(two.Load(dir + "/preview-two.png")) << two.Error();
    // The lower bounds are well below a full page, which leaves room for text and borders. The
    // strip on the left must hold no white at all.
    EXPECT_GT(one.CountPixels(300, 100, 700, 700, white), 300 * 500) << "the page in the middle";
    EXPECT_EQ(one.CountPixels(0, 100, 250, 700, white), 0) << "nothing left of it";
    EXPECT_GT(two.CountPixels(30, 130, 400, 680, white), 250 * 400) << "the left page";
    EXPECT_GT(two.CountPixels(440, 220, 980, 600, white), 400 * 300) << "the right page";
}

TEST_F(PrintAppTest, PrintDialogStacksThePageSetupAndTheDocumentPanels)
{
    // The page setup on top over the whole width, the document's panel
    // below it at x 160 with its print box in the left column, the area's
    // own empty panel filling the rest.
    XData* data = app.NewEvaluation(5);
    ASSERT_NE(data, nullptr);
    script.steps.push_back([](SV::ModalDialog& d) {
        auto& print = dynamic_cast<DlgPrint&>(d);
        EXPECT_TRUE(print.GetCopiesField()->IsVisible());
        const std::vector<DlgPanelWindow*>& panels = print.GetPanels();
        ASSERT_EQ(panels.size(), 2u);
        ASSERT_NE(dynamic_cast<PageReducedPrintSetup*>(panels[0]), nullptr);
        auto* lines = dynamic_cast<ReducedPrintSetup*>(panels[1]);
        ASSERT_NE(lines, nullptr);
        // The sizes are measured from the laid-out dialog and not written as constants, so the
        // checks hold for any font or screen setup.
        const SV::T_SIZE<short> area = print.GetPanelArea()->GetOutputSizePixel();
        const short h0 = panels[0]->GetSizePixel().Height();
        EXPECT_EQ(panels[0]->GetPosPixel(), SV::T_POINT<short>(1, 1));
        // One pixel stays free on each side: the panel starts at x 1 and is 2 narrower than the
        // area.
        EXPECT_EQ(panels[0]->GetSizePixel().Width(), area.Width() - 2);
        EXPECT_EQ(lines->GetPosPixel(), SV::T_POINT<short>(160, short(h0 + 1)));
        // Starting at x 160 and leaving one free pixel at the right takes 161 off the width.
        EXPECT_EQ(lines->GetSizePixel().Width(), area.Width() - 161);
        SV::CheckBox* box = lines->GetCheckPrint(0);
        ASSERT_NE(box, nullptr);
        // The print box belongs to the area and not to the document's panel. It therefore stays
        // usable when that panel is disabled.
        EXPECT_EQ(box->GetParent(), print.GetPanelArea());
        EXPECT_EQ(box->GetPosPixel(), SV::T_POINT<short>(5, short(h0 + 5)));
        EXPECT_EQ(panels[0]->IsEnabled(), true);
        ReducedPrintSetup* own = print.GetPanelArea()->GetReducedPanel();
        // First row below the document's panel: the setup panel's height, its offset of 1, and the
        // height of the document's panel.
        const short y = short(h0 + 1 + lines->GetSizePixel().Height());
        EXPECT_TRUE(own->IsVisible());
        EXPECT_EQ(own->GetPosPixel(), SV::T_POINT<short>(160, y));
        EXPECT_EQ(own->GetSizePixel().Height(), area.Height() - 1 - y);
        ASSERT_NE(own->GetCheckPrint(0), nullptr);
        EXPECT_FALSE(own->GetCheckPrint(0)->IsVisible())
            << "the empty placeholder panel offers no print check box";
        // Unchecking the document's box disables its panel.
        box->Check(false);
        // Click runs the handler for the state that Check has just set; it does not toggle the box
        // back.
        box->Click();
        EXPECT_FALSE(lines->IsEnabled());

        // Panels taller than the area: the dialog and the area grow, the
        // copies and the OK and Cancel buttons move down by as much (the
        // buttons stayed and sat inside the area), the area's own panel goes.
        const short grow = 60;
        // Chosen so that the stacked panels end exactly 60 pixels below the area. With an area of
        // 400 and h0 of 150 this is 400 - 150 - 1 + 60 = 309, and 150 + 1 + 309 = 460.
        const short tall = short(area.Height() - h0 - 1 + grow);
        lines->SetSizePixel(SV::T_SIZE<short>(lines->GetSizePixel().Width(), tall));
        // These positions have to be read before InitFromDocData, which lays the dialog out again
        // for the new panel size.
        const SV::T_SIZE<short> before = d.GetOutputSizePixel();
        const short copiesY = print.GetCopiesField()->GetPosPixel().Y();
        const short okY = print.GetOKButton()->GetPosPixel().Y();
        const short cancelY = print.GetCancelButton()->GetPosPixel().Y();
        print.InitFromDocData(XApp::Get(), *XApp::Get()->GetActiveData());
        EXPECT_EQ(d.GetOutputSizePixel().Height(), before.Height() + grow);
        EXPECT_EQ(print.GetPanelArea()->GetSizePixel().Height(), area.Height() + grow + 1);
        EXPECT_EQ(print.GetCopiesField()->GetPosPixel().Y(), copiesY + grow);
        EXPECT_EQ(print.GetOKButton()->GetPosPixel().Y(), okY + grow);
        EXPECT_EQ(print.GetCancelButton()->GetPosPixel().Y(), cancelY + grow);
        const int areaBottom =
            print.GetPanelArea()->GetPosPixel().Y() + print.GetPanelArea()->GetSizePixel().Height();
        EXPECT_GE(print.GetOKButton()->GetPosPixel().Y(), areaBottom) << "OK below the panels";
        // The panels now take up the whole height, so there is no rest left for the area's own
        // panel to fill.
        EXPECT_FALSE(own->IsVisible());

        // A panel wider than the room right of the print boxes widens the
        // dialog by as much; the buttons at the right edge go with it.
        const short wider = 40;
        const short width = d.GetOutputSizePixel().Width();
        // Despite its name this is the place of the printer button, which follows the right edge.
        // Only its x may change.
        const SV::T_POINT<short> ok = print.GetPrinterButton()->GetPosPixel();
        // The height stays at the value already laid out, so just the width can make the dialog
        // grow this time.
        lines->SetSizePixel(SV::T_SIZE<short>(short(area.Width() - 161 + wider), tall));
        print.InitFromDocData(XApp::Get(), *XApp::Get()->GetActiveData());
        EXPECT_EQ(d.GetOutputSizePixel().Width(), width + wider);
        EXPECT_EQ(print.GetPanelArea()->GetOutputSizePixel().Width(), area.Width() + wider);
        EXPECT_EQ(lines->GetSizePixel().Width(), area.Width() - 161 + wider) << "shown whole";
        EXPECT_EQ(print.GetPrinterButton()->GetPosPixel(),
                  SV::T_POINT<short>(short(ok.X() + wider), ok.Y()));
        // Laying out again with unchanged panels must change nothing; otherwise the dialog would
        // grow with every call.
        print.InitFromDocData(XApp::Get(), *XApp::Get()->GetActiveData());
        EXPECT_EQ(d.GetOutputSizePixel().Width(), width + wider) << "laid out again, no wider";
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    // The step cancels the dialog at its end, so nothing is printed and false is the expected
    // result.
    EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data));
    // One step used up means that the lambda really ran. Without this check, a dialog that failed
    // to open would skip all the layout checks unnoticed.
    EXPECT_EQ(script.next, 1u);
}

struct Word
{
    // The y values grow downwards from the top of the page, so a larger yMin means a lower line.
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of page 1 with their boxes in points, from pdftotext -bbox.
std::vector<Word> PdfWords(const std::string& file)
{
    // Error output is left out, so the text holds nothing but the markup that is parsed below.
    const std::string html =
        VexaTest::RunProgram({"pdftotext", "-bbox", "-f", "1", "-l", "1", file, "-"},
                             {.keepErrors = false})
            .output;
    std::vector<Word> words;
    // A small scan in place of a real parser: each round handles one word element, and the
    // assignment in the condition ends the loop when no further one is found. It relies on every
    // element having all four attributes and a closing tag.
    for (size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
        Word w{};
        // Finds the attribute from the current element onwards and converts the number behind it.
        // For xMin="56.7" it skips the 4 letters plus the equals sign and the quote, and atof
        // stops at the closing quote.
        auto value = [&](const char* key) {
            const size_t k = html.find(std::string(key) + "=\"", at);
            return std::atof(html.c_str() + k + std::strlen(key) + 2);
        };
        w.xMin = value("xMin");
        w.yMin = value("yMin");
        w.xMax = value("xMax");
        w.yMax = value("yMax");
        const size_t open = html.find('>', at) + 1;
        const size_t close = html.find("</word>", open);
        // The text is taken as it stands in the markup, so escaped characters are not decoded.
        w.text = html.substr(open, close - open);
        words.push_back(w);
        // Continuing at the closing tag puts the next search behind this word; otherwise the same
        // element would be found forever.
        at = close;
    }
    return words;
}

// Returns the first word equal to the text, in the order pdftotext lists them, or null. The
// pointer leads into the given vector and is valid as long as that vector is unchanged.
const Word* Find(const std::vector<Word>& words, const std::string& text)
{
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

TEST_F(PrintAppTest, HeaderItemsSitWhereTheLayoutPutsThem)
{
    // A4 with 2 cm edges: the area runs from 56.7 to 538.6 points. All
    // items: study left and date right on line 1, name left and page right
    // on line 2. Only date and page: date left, page right on one line.
    XData* data = app.NewEvaluation(1);
    ASSERT_NE(data, nullptr);
    // 2 / 2.54 * 72 is 56.7 points, and 595 - 56.7 gives 538.3. The tolerance of 1.5 in the checks
    // covers the rounding of the paper size and the glyph edges.
    const double left = 2.0 / 2.54 * 72, right = 595.0 - left;
    {
        const std::string pdf = app.PrintTo("layout-all.pdf");
        script.steps.push_back(PressOK);
        ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
        const std::vector<Word> words = PdfWords(pdf);
        // "Print" is the first word of the study name and stands for the whole name here; the
        // second block shows that it is gone when the name is switched off.
        const Word* study = Find(words, "Print");
        const Word* page = Find(words, "Page");
        ASSERT_TRUE(study && page && words.size() > 8);
        // Words whose tops differ by less than one point count as one line. The largest xMax among
        // them is where that line ends.
        double line2Right = 0;
        for (const Word& w : words)
            if (std::abs(w.yMin - page->yMin) < 1) line2Right = std::max(line2Right, w.xMax);
        EXPECT_NEAR(study->xMin, left, 1.5);
        EXPECT_NEAR(line2Right, right, 1.5) << "\"Page 1 of 1\" ends line 2";
        EXPECT_GT(page->yMin, study->yMin + 5) << "the page number is on line 2";
        // The date ends line 1 at the right edge.
        double line1Right = 0;
        for (const Word& w : words)
            if (std::abs(w.yMin - study->yMin) < 1) line1Right = std::max(line1Right, w.xMax);
        EXPECT_NEAR(line1Right, right, 1.5);
        // The evaluation has not been given a name, and the header then shows this placeholder,
        // with a single backslash.
        const Word* name = Find(words, "\\noname");
        ASSERT_TRUE(name);
        EXPECT_NEAR(name->xMin, left, 1.5);
        EXPECT_NEAR(name->yMin, page->yMin, 1.0) << "name and page share line 2";
    }
    {
        // The flags are set directly on the program-wide settings before the dialog opens, and
        // confirming it with OK keeps them.
        app.Preview()->GetPageInfo()->SetFlags(PAGE_PRINT_DATE | PAGE_PRINT_PAGENO);
        const std::string pdf = app.PrintTo("layout-date-page.pdf");
        script.steps.push_back(PressOK);
        ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
        const std::vector<Word> words = PdfWords(pdf);
        const Word* page = Find(words, "Page");
        ASSERT_TRUE(page && !words.empty());
        // The date's text changes from day to day, so it is found by position: it is the first
        // word of the page.
        EXPECT_NEAR(words.front().xMin, left, 1.5) << "the date starts line 1 at the left";
        EXPECT_NEAR(words.front().yMin, page->yMin, 1.0) << "one line only";
        EXPECT_EQ(Find(words, "Print"), nullptr);
    }
}

TEST_F(PrintAppTest, ReplacedPrinterReachesThePageDataAndNoCopiesPrintOne)
{
    // A new default printer object (the system reported a printer change)
    // is the one the page settings draw on; copies 0 in the dialog print one.
    XData* data = app.NewEvaluation(3);
    ASSERT_NE(data, nullptr);
    // Apart from the program-wide settings, each evaluation has page settings of its own, and both
    // have to follow a change of printer.
    auto* part = dynamic_cast<PreviewDocData*>(data->GetDocData(PREVIEW_XID));
    ASSERT_NE(part, nullptr) << "the preview keeps page settings in every evaluation";
    app.GetDefaultPrinterA();
    app.ChangePrinterA(SV::String(SV::Printer::PDF_PRINTER_NAME), SV::ORIENTATION_LANDSCAPE);
    // Compares the pointers themselves: page settings that still held the previous printer object
    // would fail here even if both printers looked alike.
    EXPECT_EQ(part->GetPrinterA(), app.Printer());
    EXPECT_EQ(app.Preview()->GetPageInfo()->GetPrinterA(), app.Printer());
    EXPECT_EQ(app.Printer()->GetOrientation(), SV::ORIENTATION_LANDSCAPE);

    const std::string pdf = app.PrintTo("copies.pdf");
    script.steps.push_back([](SV::ModalDialog& d) {
        dynamic_cast<DlgPrint&>(d).ChangeCopyCount(0);
        PressOK(d);
    });
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    // The 0 from the dialog is raised to 1, and the file then holds the single page once.
    EXPECT_EQ(app.Printer()->GetCopyCount(), 1);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(app.Printer()->GetOrientation(), SV::ORIENTATION_LANDSCAPE)
        << "printing gives the printer its orientation back";
}

TEST_F(PrintAppTest, PdfPrinterWithoutAFileAsksForOne)
{
    // The PDF printer has no file of its own: the user names it for this
    // print; declining prints nothing.
    XData* data = app.NewEvaluation(3);
    ASSERT_NE(data, nullptr);
    // Clears the print file so that the print has to ask for a name. The other tests avoid the
    // question by calling PrintTo.
    app.Printer()->SetPrintFile(SV::String());
    const std::string pdf = Folder() + "/asked.pdf";
    // Removes a file left by an earlier run, which would otherwise break the check that declining
    // writes nothing.
    std::filesystem::remove(pdf);
    std::vector<std::string> asked;
    // Answers both file dialogs: the first is cancelled, the second gets the file. The captured
    // list tells them apart by its size and so has to be filled before the test on it.
    script.answers.OnFileDialog([&](SV::FileDialog& d) {
        asked.push_back(d.GetText().StdString());
        if (asked.size() == 1) {
            d.Cancel();
            return;
        }
        d.SelectFile(SV::String(pdf.c_str()));
        d.Accept();
    });
    script.steps.push_back(PressOK);
    EXPECT_FALSE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // Each print shows its own print dialog first, so the second attempt needs another queued OK.
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "Print to PDF File");
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(app.Printer()->GetPrintFile().IsEmpty()) << "the next print asks again";
}

TEST_F(PrintAppTest, ProtocolPreviewUsesTheEvaluationsOwnPageSettings)
{
    // The evaluation's part starts from the settings keys (all but the
    // comment) and follows its name; the protocol preview uses it, not the
    // program-wide settings, and the main window's title names the preview.
    XData* data = app.NewEvaluation(3);
    ASSERT_NE(data, nullptr);
    auto* part = dynamic_cast<PreviewDocData*>(data->GetDocData(PREVIEW_XID));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetFlags(), 0x0717);
    data->SetDataName(SV::String("/lab/plates/plate-7.vdx"));
    EXPECT_EQ(part->GetDocName(), "/lab/plates/plate-7.vdx") << "message 1001 renames the part";

    // Changes the evaluation's own settings and leaves the program-wide ones alone, so the printed
    // header shows which of the two was used.
    part->SetFlags(PAGE_PRINT_PAGENO);
    PreviewDoc* preview = app.Preview();
    ASSERT_TRUE(preview->OpenPreview(data, COLLECT_PROTOCOL_PREVIEW));
    PreviewWindow* win = preview->GetPreviewWindow();
    ASSERT_NE(win, nullptr);
    // Pointer equality: the window works on the evaluation's settings themselves and not on a
    // copy.
    EXPECT_EQ(win->GetPageData(), part);
    EXPECT_EQ(preview->GetCollect(), COLLECT_PROTOCOL_PREVIEW);
    EXPECT_NE(app.window->GetText().StdString().find(" - Preview :/lab/plates/plate-7.vdx"),
              std::string::npos)
        << app.window->GetText().GetStr();

    // Printing from this preview prints the protocol pages with the part's
    // settings: only the page number in the header.
    const std::string pdf = app.PrintTo("protocol.pdf");
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    const std::string text = PdfText(pdf, 1);
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
    // The study name would appear if the program-wide settings had been taken, as they still ask
    // for it.
    EXPECT_EQ(text.find(kStudy), std::string::npos) << text;

    // Zoomed, the vertical bar scrolls the page.
    const SV::T_SIZE<short> fitted = win->GetPage1()->GetOutputSizePixel();
    win->ZoomIn(SV::T_POINT<short>(short(fitted.Width() / 2), 10));
    ASSERT_TRUE(win->GetVScroll()->IsVisible());
    // The position is taken after zooming, which moves the page. Scrolling down by 100 must then
    // move it up by exactly 100.
    const short y = win->GetPage1()->GetPosPixel().Y();
    win->GetVScroll()->DoScroll(win->GetVScroll()->GetThumbPos() + 100);
    EXPECT_EQ(win->GetPage1()->GetPosPixel().Y(), y - 100);
    EXPECT_EQ(win->GetScrollY(), win->GetVScroll()->GetThumbPos());
    preview->CloseDoc();
    // Closing the document has to restore the main window's title as well.
    EXPECT_EQ(app.window->GetText().StdString().find("Preview"), std::string::npos);
}

TEST_F(PrintAppTest, ClosingTheEvaluationClosesItsPreview)
{
    // The shown pages belong to the evaluation: when it goes, so does the
    // preview (both the program-wide and the protocol kind).
    for (COLLECT_PAGES kind : {COLLECT_PREVIEW, COLLECT_PROTOCOL_PREVIEW}) {
        // Created anew in each round, because the round ends by deleting them.
        XData* data = app.NewEvaluation(3);
        ASSERT_NE(data, nullptr);
        XData* other = app.NewEvaluation(3);
        ASSERT_NE(other, nullptr);
        PreviewDoc* preview = app.Preview();
        ASSERT_TRUE(preview->OpenPreview(data, kind));
        // Deleting the evaluation that is not shown comes first: it proves that the preview reacts
        // to its own evaluation and not to any that closes.
        delete other;
        EXPECT_NE(preview->GetPreviewWindow(), nullptr) << "another evaluation leaves it open";
        delete data;
        EXPECT_EQ(preview->GetPreviewWindow(), nullptr) << "kind " << int(kind);
        // The application has to forget the window too, or it would keep a pointer to a closed
        // preview.
        EXPECT_EQ(app.GetPreviewWindow(), nullptr);
    }
}

TEST_F(PrintAppTest, LandscapePagesPrintLandscapeWithTheirHeader)
{
    XData* data = app.NewEvaluation(5, 5);
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("landscape.pdf");
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    ASSERT_EQ(PdfPages(pdf), 2);
    // The page range makes pdfinfo list the size of each page; without it a single size would
    // stand for the whole file.
    const std::string info =
        VexaTest::RunProgram({"pdfinfo", "-f", "1", "-l", "2", pdf}, {.keepErrors = false}).output;
    // The gap is part of pdfinfo's output, which pads the page number to a fixed width.
    EXPECT_NE(info.find("Page    1 size:  595 x 842"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  842 x 595"), std::string::npos) << info;
    const std::string second = PdfText(pdf, 2);
    // Header and footnote must also appear on the turned page, where their positions follow from
    // the swapped width and height.
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos) << second;
    EXPECT_NE(second.find("Body line 6"), std::string::npos) << second;
    EXPECT_NE(second.find("Last Changed: "), std::string::npos) << second;
}

} // namespace VEXA_UNITY_ID
} // namespace
