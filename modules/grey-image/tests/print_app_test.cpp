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

const char kStudy[] = "Grey Print Study";

class GreyAppPrintTest : public ::testing::Test
{
protected:
    ~GreyAppPrintTest() override
    {
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* OpenImage()
    {
        TIFF* tif = TIFFOpen((dir / "plate.tif").c_str(), "w");
        if (!tif) return nullptr;
        const uint32_t w = 300, h = 200;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        std::vector<uint16_t> row(w);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                row[x] = uint16_t(x * 200 + y);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFClose(tif);
        OpenSaveXDataInterface* iface = app.GetOpenSaveXDataInterface().get();
        if (!iface || !iface->OpenOneFile(filestest::S(dir / "plate.tif"), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().size() != 1) return nullptr;
        XData* data = app.GetXDataList().front();
        app.ActivateData(data);
        return data;
    }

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
