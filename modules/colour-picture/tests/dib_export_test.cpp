// The bitmap export of a colour picture evaluation: the picture alone, the
// grey image alone and the overlaid display at both ends of the mixture,
// written as TIFF files that Pillow reads and numpy compares.
#include "modules/colour-picture/dual_image_dib_export.h"
#include "modules/colour-picture/picture_commands.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include "platform/sv/button.h"
#include "platform/sv/list_box.h"

#include <fstream>

namespace picturetest {
namespace {

class DualExportTest : public PictureCommandTest
{
protected:
    // A grey image and a picture of the same size: without pixel sizes the
    // picture lies pixel on pixel under the image.
    XData* OpenBoth()
    {
        XData* data = OpenGrey(WriteTiff("grey.tif", 40, 20, 8));
        if (!data) return nullptr;
        app.ActivateData(data);
        SmartLoadableFromLibrary<ImageFileAccess> access =
            OpenPicture(WriteRgbTiff("picture.tif", 40, 20));
        EXPECT_EQ(Part(data)->LoadColorImage(access), XERR_NONE);
        return data;
    }

    // Exports with the picture index and answers the dialog with OK.
    bool Export(XData& data, short dibIndex, const std::string& file, std::string& listed)
    {
        DIBExportParameter& p = doc->GetDefaultDIBExportParameter();
        p.SetDibIndex(dibIndex);
        p.SetArea(0);
        p.SetWithOverlays(false);
        p.SetGradBars(false);
        p.SetScaleBar(false);
        p.SetWithOverexposed(false);
        answers.OnDialog([&listed](SV::ModalDialog& d) {
            auto& dialog = dynamic_cast<DlgDIBExport&>(d);
            listed.clear();
            for (uint16_t i = 0; i < dialog.PictureList().GetEntryCount(); ++i)
                listed += dialog.PictureList().GetEntry(i).StdString() + ";";
            d.PressButton(SV::RSC_OKBUTTON, 1);
        });
        return doc->ExportDoc(data, S(file), SV::String("TIFF"));
    }

    // The grey image's display colours, r g b bytes row by row: through the
    // view's palette (with its exposure marks) or one without marks.
    std::string GreyColours(DualImageDocData& part, bool view = false)
    {
        auto raw = part.GetImageRawData();
        const SV::Palette palette =
            view ? part.GetPalette()
                 : part.GetDisplayData().BuildPalette(false, SV::Color(65535, 0, 65535),
                                                      SV::Color(0, 32768, 0));
        std::string bytes;
        for (int32_t y = 0; y < raw->GetDataHeight(); ++y)
            for (int32_t x = 0; x < raw->GetDataWidth(); ++x) {
                const int32_t level = raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y));
                const SV::RGB8 c = palette.GetColor(part.GetTransferLookUp()[level]).GetRGB();
                bytes += char(c.red);
                bytes += char(c.green);
                bytes += char(c.blue);
            }
        const std::string file = dir / (view ? "view.rgb" : "grey.rgb");
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Pillow's reading of the export against the expected pixels: "picture"
    // (r = x, g = y, b = x + y) or a file of r g b bytes.
    std::string Compare(const std::string& file, const std::string& expected)
    {
        return imagetest::Python(
            dir,
            "import sys, numpy\n"
            "from PIL import Image\n"
            "im = numpy.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
            "h, w = im.shape[:2]\n"
            "if sys.argv[2] == 'picture':\n"
            "    y, x = numpy.mgrid[0:h, 0:w]\n"
            "    ref = numpy.dstack([x & 255, y & 255, (x + y) & 255])\n"
            "else:\n"
            "    ref = numpy.frombuffer(open(sys.argv[2], 'rb').read(), 'u1').reshape(h, w, 3)\n"
            "print(w, h, int(numpy.abs(im - ref).max()))\n",
            file + " " + expected);
    }
};

TEST_F(DualExportTest, EachChoiceOfPictureIsWrittenWithItsPixels)
{
    XData* data = OpenBoth();
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    std::string listed;

    const std::string picture = dir / "picture-out.tif";
    ASSERT_TRUE(Export(*data, DualImageDIBExportCreator::DIB_PICTURE, picture, listed));
    EXPECT_EQ(listed, "Overlaid Display;Image;Underlying Picture;");
    EXPECT_EQ(Compare(picture, "picture"), "40 20 0\n") << "the picture as the view resamples it";

    const std::string grey = dir / "grey-out.tif";
    ASSERT_TRUE(Export(*data, DualImageDIBExportCreator::DIB_IMAGE, grey, listed));
    EXPECT_EQ(Compare(grey, GreyColours(*part)), "40 20 0\n");

    // The overlaid display: the picture alone at mixture 256, the grey
    // image's colours alone at 0.
    OverlaidBalanceCommand all(*data, *part, 256);
    ASSERT_TRUE(all.Do());
    const std::string mixedPicture = dir / "mixed256.tif";
    ASSERT_TRUE(Export(*data, DualImageDIBExportCreator::DIB_OVERLAID, mixedPicture, listed));
    EXPECT_EQ(Compare(mixedPicture, "picture"), "40 20 0\n");
    OverlaidBalanceCommand none(*data, *part, 0);
    ASSERT_TRUE(none.Do());
    const std::string mixedGrey = dir / "mixed0.tif";
    ASSERT_TRUE(Export(*data, DualImageDIBExportCreator::DIB_OVERLAID, mixedGrey, listed));
    EXPECT_EQ(Compare(mixedGrey, GreyColours(*part, true)), "40 20 0\n")
        << "the overlaid display shows the view's colours, exposure marks included";
}

TEST_F(DualExportTest, TheEvaluationFilterIsNoBitmapExport)
{
    XData* data = OpenBoth();
    ASSERT_NE(data, nullptr);
    int dialogs = 0;
    answers.OnDialog([&dialogs](SV::ModalDialog&) { ++dialogs; });
    EXPECT_FALSE(doc->ExportDoc(*data, S(dir / "x.vdx"), SV::String("vexa data format")));
    EXPECT_EQ(dialogs, 0);
}

} // namespace
} // namespace picturetest
