// A grey image evaluation printed, previewed and printed as protocol
// through the application: the module file is loaded for its study, the
// image opened through the open interface, the print dialogs answered and
// the PDF of the "PDF File" printer read back.

#include "framework/files/open_save_xdata_interface.h"
#include "framework/print/preview_doc.h"
#include "framework/tests/print_test_util.h"
#include "image/access/image_format_list.h"
#include "modules/grey-image/tests/grey_image_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace printtest;

namespace {

// Takes a grey image through the application's print and preview calls and checks the pages that
// result. The fixture sets up a study with the preview and the image module, OpenImage writes a
// TIFF and opens it, and the tests pass the data on with different collect modes. The printing
// tests choose the PDF target and queue an OK for the dialog before PrintData, then read the PDF
// back; the preview test looks at the page window instead.
const char kStudy[] = "Grey Print Study";

class GreyAppPrintTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the application still exists here. The
    // format list is static and counted, so it is ended until the count reaches zero and the next
    // test starts fresh.
    ~GreyAppPrintTest() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* OpenImage()
    {
        // The highest level is 299 * 200 + 199 = 59999, which still fits into 16 bits.
        if (!imagetest::WriteGreyTiff(dir / "plate.tif", 300, 200, 16,
                                      [](int x, int y) { return x * 200 + y; }))
            return nullptr;
        OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
        if (!iface || !iface->OpenOneFile(filestest::S(dir / "plate.tif"), SV::String(), 515))
            return nullptr;
        // Exactly one evaluation must have come from the file; with none or several the front
        // entry would not be a clear answer, and the caller gets null.
        if (app.GetXDataList().size() != 1) return nullptr;
        XData* data = app.GetXDataList().front();
        app.ActivateData(data);
        return data;
    }

    // Members are destroyed in reverse order: the script first, then the application, and only
    // then the folder and the settings.
    FreshSettings settings;
    filestest::Folder dir;
    PrintApp app{kStudy, {{"Preview", nullptr}, {"Single Grayscale Image", "vximg510.dll"}}};
    DialogScript script;
};

} // namespace

TEST_F(GreyAppPrintTest, PrintsParameterBlockAndImageThroughThePrintDialog)
{
    if (VexaTest::FindProgram("pdfimages").empty()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = OpenImage();
    ASSERT_NE(data, nullptr) << (script.messages.empty() ? "" : script.messages[0]);
    const std::string pdf = app.PrintTo("grey.pdf");
    // Queued before PrintData, since the dialog is answered while that call runs. The empty
    // unanswered list afterwards shows that this one step was enough.
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PRINT, data));
    EXPECT_TRUE(script.unanswered.empty());
    ASSERT_GE(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf, 1);
    EXPECT_NE(text.find("Parameter"), std::string::npos) << text;
    EXPECT_NE(text.find("plate.tif"), std::string::npos) << text;
    EXPECT_NE(text.find(kStudy), std::string::npos) << "the page header\n" << text;
    const std::string images =
        VexaTest::RunProgram({"pdfimages", "-list", pdf}, {.keepErrors = false}).output;
    EXPECT_NE(images.find("image"), std::string::npos) << images;
}

TEST_F(GreyAppPrintTest, ProtocolPreviewShowsTheImagePage)
{
    XData* data = OpenImage();
    ASSERT_NE(data, nullptr);
    PreviewDoc* preview = app.Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(app.PreviewData(COLLECT_PROTOCOL_PREVIEW, data));
    PreviewWindow* win = preview->GetPreviewWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_GE(win->GetPageCount(), 1);
    // A page count alone would not show that anything was drawn, so the page's bitmap is checked
    // too.
    EXPECT_FALSE(win->GetPage1()->GetBitmap().IsEmpty());
}

TEST_F(GreyAppPrintTest, ProtocolPrintUsesTheEvaluationsSettings)
{
    if (VexaTest::FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils missing";
    XData* data = OpenImage();
    ASSERT_NE(data, nullptr);
    const std::string pdf = app.PrintTo("protocol.pdf");
    script.steps.push_back(PressOK);
    ASSERT_TRUE(app.PrintData(COLLECT_PROTOCOL_PRINT, data));
    ASSERT_GE(PdfPages(pdf), 1);
    EXPECT_NE(PdfText(pdf, 1).find("Parameter"), std::string::npos);
}
