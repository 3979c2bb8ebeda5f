// The slide kind of the schematic display over a two-channel image: an
// 8-bit and a 16-bit channel (TIFF files read by the TIFF plug-in), the
// display's maximum level that of the deeper channel, not the first one's;
// without the image part it stays as it was.
#include "array/tests/grid_test_util.h"
#include "base/persist/file_io.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/tests/grey_tiff.h"
#include "modules/array-analysis/analysis_module.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;

// Image and document part in one object, so the part that InitData can find in the evaluation is
// itself the image whose channels the test loads. Its GetData and HasData stand for a part that is
// already filled.
class MultiPart : public MultiGrayScaleImage, public XDocData
{
public:
    explicit MultiPart(XData* data) : XDocData(nullptr, ArrayAnalysis::XID_MULTI_CHANNEL, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    // The cast decides which address goes into the void pointer. The class has two bases at
    // different addresses, so a reader that casts the pointer back to the image needs the address
    // of the image base.
    void* GetData() override { return static_cast<MultiGrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

std::unique_ptr<GridArray> TwoChannelGrid()
{
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 1),
                                   [](short, short) { return gridtest::Spotting(2, 2, 2); });
    grid->SetChannels(2);
    grid->InitGrid(15);
    return grid;
}

TEST(SlideElementalDocData, TakesTheMaximumLevelOfTheDeepestChannel)
{
    SV::TestSupport::EnsureApplication();
    VexaTest::TempFolder dir("slide-level");
    // The list of formats is read from this ini file, so it has to be written before InitFormats.
    // Both endings lead to the same plug-in.
    const std::string ini = dir / "VexaImg.ini";
    std::ofstream(ini) << "[ImageFormats]\ntif=vmtif510.dll\ntiff=vmtif510.dll\n";
    ImageFormatList::InitFormats(SV::String(ini.c_str()));
    AnalysisApp app;
    XData* data = app.NewEvaluation(TwoChannelGrid());
    auto* image = new MultiPart(data);
    // The 8-bit file comes first on purpose: channel 0 is then the shallower one, and taking the
    // first channel's level would give the wrong answer. The factor is 1 for 8 bits and 9 for 16,
    // so the brightest pixel (31 + 23) is 54 in one file and 486 in the other.
    for (int bits : {8, 16}) {
        const std::string file = dir / ("ch" + std::to_string(bits) + ".tif");
        ASSERT_TRUE(imagetest::WriteGreyTiff(
            file, 32, 24, bits, [bits](int x, int y) { return (x + y) * (bits - 7); }));
        XERROR e = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(SV::String(file.c_str()), "", &e, false));
        ASSERT_TRUE(access) << e;
        ASSERT_EQ(access->Open(SV::DirEntry(SV::String(file.c_str())), XFILE_READ, false),
                  XERR_NONE);
        ASSERT_EQ(image->LoadChannel(access, MultiGrayScaleImage::ChannelParameter(), false),
                  XERR_NONE);
    }
    data->AddDocData(image, true);
    ASSERT_EQ(image->GetChannelCount(), 2u);
    const double first = image->GetChannelParameter(0).GetMaxActivity();
    const double second = image->GetChannelParameter(1).GetMaxActivity();
    // Shows that the image's common parameter follows the first channel. A display that used it
    // would fail the comparison with the second channel below.
    EXPECT_EQ(image->GetCommonParameter().GetMaxActivity(), first) << "the first channel's";
    EXPECT_GT(second, first) << "16 bits above 8";

    SlideElementalDocData slide(app.elemental, 72, data);
    slide.InitData(*data, INITDATA_NEW);
    EXPECT_EQ(slide.GetElementalData().GetMaxLevel(), second);
    ImageFormatList::TerminateFormats();

    // No image part: the level is left alone.
    XData* bare = app.NewEvaluation(TwoChannelGrid());
    SlideElementalDocData other(app.elemental, 72, bare);
    // Set before InitData, so that a level written by InitData would show up as something other
    // than 7.
    other.GetElementalData().SetMaxLevel(7);
    other.InitData(*bare, INITDATA_NEW);
    EXPECT_EQ(other.GetElementalData().GetMaxLevel(), 7);
}

} // namespace VEXA_UNITY_ID
} // namespace
