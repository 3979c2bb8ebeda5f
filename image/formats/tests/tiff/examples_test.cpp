// The example images of examples/ (scripts/make-examples and two real dot
// blots) open with the TIFF plug-in as tifffile reads them: sizes, images
// per file, pixel sizes, the slide's channels and every pixel.
#include "image/formats/tests/formats_fixture.h"
#include "image/raw/gray_scale_raw_data.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace formatstest {
namespace {
namespace VEXA_UNITY_ID {

class ExamplesTest : public PluginTest
{
protected:
    ExamplesTest() : PluginTest("tif", "vmtif510") {}
};

// Three views of each file are compared: the table below, tifffile's output and the plug-in. Sizes
// are checked against the table from both sides, so a wrong table entry shows up as well as a
// wrong reader.
TEST_F(ExamplesTest, EveryExampleImageOpensAsTifffileReadsIt)
{
    struct Example
    {
        const char* file;
        int32_t width, height, images;
        double pixel_cm; // 0: no pixel size
        bool sums;       // the pixel levels are the stored values
    };
    // The divisors are written 45.0 and 40.0 because 1 / 45 in integers would be 0, which here
    // means no pixel size and would skip the check.
    const Example examples[] = {
        {"gel-1d.tif", 560, 420, 1, 0.01, true},
        {"membrane.tif", 380, 300, 1, 0.01, true},
        {"slide-two-channel.tif", 360, 360, 2, 0.001, true},
        {"colony-plate.tif", 440, 440, 1, 1 / 45.0, true},
        {"tlc-plate.tif", 480, 360, 1, 1 / 40.0, true},
        {"tlc-plate-2d.tif", 400, 400, 1, 1 / 40.0, true},
        {"xray-plate.tif", 480, 400, 1, 0.01, true},
        {"dot-blot-dilution.tif", 520, 340, 1, 0.01, true},
        {"dot-blot-8bit.tif", 961, 362, 1, 0, true},
        {"dot-blot-16bit-min-is-white.tif", 700, 300, 1, 0, false},
    };
    const std::string folder = VexaTest::SourceDir() + "/examples";
    for (const Example& x : examples) {
        SCOPED_TRACE(x.file);
        const std::string path = folder + "/" + x.file;
        // tifffile's view: width, height and the sum of the stored values
        // of each image.
        std::istringstream oracle(Python(R"(
import sys, tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    for p in t.pages:
        print(p.imagewidth, p.imagelength, int(p.asarray().astype('u8').sum()))
)",
                                         "'" + path + "'"));
        XERROR e;
        SmartImageFileAccess a = OpenRead(path, e);
        ASSERT_TRUE(a) << "error " << e;
        // The count must be right before the loop, which asks for the images by index and expects
        // one line of tifffile's output for each.
        ASSERT_EQ(a->GetImageFileAccessCount(), x.images);
        for (short i = 0; i < x.images; ++i) {
            SCOPED_TRACE(i);
            SmartImageFileAccess page(a->GetImageFileAccess(i));
            ASSERT_TRUE(page);
            const ImageFormatInfo& f = page->GetFormatInfo();
            int32_t width = 0, height = 0;
            uint64_t sum = 0;
            // Each pass takes one line of the output, so images and lines stay in step only if
            // this is read for every image, also where the sum is not used. It fails when tifffile
            // printed fewer images or an error.
            ASSERT_TRUE(oracle >> width >> height >> sum) << "tifffile reads the file";
            EXPECT_EQ(f.GetWidth(), x.width);
            EXPECT_EQ(f.GetHeight(), x.height);
            EXPECT_EQ(width, x.width);
            EXPECT_EQ(height, x.height);
            if (x.pixel_cm > 0) {
                EXPECT_EQ(f.GetResolutionUnit(), 4) << "centimetres";
                EXPECT_NEAR(f.GetXResolution(), x.pixel_cm, 1e-9);
                EXPECT_NEAR(f.GetYResolution(), x.pixel_cm, 1e-9);
            }
            std::shared_ptr<GrayScaleImageRawData> data = GrayScaleImageRawData::Create(page.get());
            ASSERT_TRUE(data);
            // The levels can be asked for only after the raw data has been loaded, so a failure
            // ends the test here.
            ASSERT_EQ(data->LoadRawData(page), XERR_NONE);
            if (!x.sums) continue;
            // The sum needs 64 bits: 560 x 420 pixels at 65535 come to about 15.4 billion, more
            // than 32 bits hold.
            uint64_t levels = 0;
            for (int32_t y = 0; y < x.height; ++y)
                for (int32_t v = 0; v < x.width; ++v)
                    levels += uint64_t(data->GetPixelLevel(SV::T_POINT<int32_t>(v, y)));
            EXPECT_EQ(levels, sum);
        }
    }
    // The slide's images are its two channels, Cy5 first.
    XERROR e;
    SmartImageFileAccess slide = OpenRead(folder + "/slide-two-channel.tif", e);
    ASSERT_TRUE(slide) << "error " << e;
    ASSERT_EQ(slide->GetImageFileAccessCount(), 2);
    // Excitation and dye are checked for each index, so exchanged images fail as well as a dye
    // paired with the wrong wavelength.
    EXPECT_EQ(slide->GetImageFileAccess(0)->GetFormatInfo().GetExcitation(), 635);
    EXPECT_STREQ(slide->GetImageFileAccess(0)->GetFormatInfo().GetEmission().GetStr(), "Cy5");
    EXPECT_EQ(slide->GetImageFileAccess(1)->GetFormatInfo().GetExcitation(), 532);
    EXPECT_STREQ(slide->GetImageFileAccess(1)->GetFormatInfo().GetEmission().GetStr(), "Cy3");
}

TEST_F(ExamplesTest, TheScriptMakesTheExamplesByteForByte)
{
    // The examples are what scripts/make-examples writes: made again, they
    // are the same files (so that a changed script comes with its images).
    const std::string made = m_dir / "made";
    // The command's result arrives only as text. The echo after the semicolon therefore adds the
    // exit status, also after a failure, and 2>&1 brings the script's error messages into the log.
    const std::string log = imagetest::RunCommand(
        VexaTest::SourceDir() + "/scripts/make-examples '" + made + "' 2>&1; echo status $?");
    ASSERT_NE(log.find("status 0"), std::string::npos) << log;
    // The two real dot blots are left out because the script does not make them; the slide's gal
    // file is included although the test above does not open it.
    for (const char* name : {"gel-1d.tif", "membrane.tif", "slide-two-channel.tif",
                             "slide-two-channel.gal", "colony-plate.tif", "tlc-plate.tif",
                             "xray-plate.tif", "dot-blot-dilution.tif", "tlc-plate-2d.tif"}) {
        SCOPED_TRACE(name);
        const std::string again = VexaTest::ReadFile(made + "/" + name);
        // Without this check, two files that both read as empty would count as equal.
        EXPECT_FALSE(again.empty());
        // The comparison is made inside EXPECT_TRUE so that a difference prints the hint and not
        // the bytes of two whole images.
        EXPECT_TRUE(again == VexaTest::ReadFile(VexaTest::SourceDir() + "/examples/" + name))
            << "run scripts/make-examples and commit its images";
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
} // namespace formatstest
