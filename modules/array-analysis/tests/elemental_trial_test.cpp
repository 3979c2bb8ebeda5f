// The schematic display of a real dot blot (examples/): a 4 x 4
// block laid over the four dark dots at the blot's lower left and the
// faint pair beside them, quantified, shown by its integral: the dark dots
// (small integrals on this min-is-black picture) fall in the lowest class,
// the empty membrane in the highest. The window is written to
// schematic-blot.png in the test's folder.
#include "array/grid/background_parameter.h"
#include "array/grid/grid_field_matrix.h"
#include "array/quantify/array_calculator.h"
#include "base/persist/file_io.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/cached_access.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;

std::string Blot()
{
    return VexaTest::SourceDir() + "/examples/dot-blot-8bit.tif";
}

TEST(ElementalTrial, TheDarkDotsOfARealBlotFallInTheLowestClass)
{
    const std::string blot = Blot();
    AnalysisApp app;
    const std::string folder = testing::TempDir();
    const std::string ini = folder + "/VexaImg.ini";
    std::ofstream(ini) << "[ImageFormats]\ntif=vmtif510.dll\ntiff=vmtif510.dll\n";
    ImageFormatList::InitFormats(SV::String(ini.c_str()));
    XERROR e = XERR_NONE;
    GrayScaleData image;
    {
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(SV::String(blot.c_str()), "", &e, false));
        ASSERT_TRUE(access);
        ASSERT_EQ(access->Open(SV::DirEntry(SV::String(blot.c_str())), XFILE_READ, false),
                  XERR_NONE);
        ASSERT_EQ(image.LoadRawData(access), XERR_NONE);
    }
    // Dots at x 205, 231 and y 302, 329; the faint pair at x 257, 283, y 274.
    auto spotting = std::make_shared<SpottingMatrixInfo>(4, 4);
    spotting->SetSpotRadius(7);
    spotting->SetMaxRadius(7);
    spotting->InitInfo();
    auto grid = std::make_unique<GridArray>();
    GridField& root = grid->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const GridEntry::Point corners[4] = {{192, 237}, {192, 342}, {296, 342}, {296, 237}};
    root.SetEdges(corners);
    root.SetFieldMatrix(std::make_shared<FieldMatrixInfo>(short(1), short(1)), grid.get());
    grid->GetFieldMatrix()->begin()->SetSpotting(spotting, grid->GetFieldMatrix());
    grid->InitGrid(15);
    SingleImageAllCalculator(image, *grid, nullptr, true).Calculate();

    XData* data = app.NewEvaluation(std::move(grid));
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    ElementalParameter p = part->GetElementalData().GetElementalParameter();
    p.SetElemental(0);
    part->GetElementalData().SetElementalParameter(p);
    part->UpdateData(ElementalDocData::UPDATE_STATISTIC);
    const ElementalData& shown = part->GetElementalData();
    ASSERT_TRUE(shown.IsValid());
    const std::shared_ptr<GetElementalColor> colour = shown.BuildGetElementalColor(0);
    ASSERT_TRUE(colour);
    const std::vector<GridDot*> dots = Spots(part->GetCompareMaster());
    ASSERT_EQ(dots.size(), 16u);
    for (GridDot* dot : dots)
        EXPECT_TRUE(dot->IsCalculated());
    // Rows 2 and 3, columns 0 and 1: the dark dots, the lowest class.
    for (int i : {8, 9, 12, 13})
        EXPECT_EQ(colour->GetDotColor(dots[size_t(i)], nullptr), shown.GetColor(0)) << i;
    // The membrane of row 0: the highest class.
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(colour->GetDotColor(dots[size_t(i)], nullptr), shown.GetColor(2)) << i;

    auto* window = app.elemental->NewDocWin(data);
    ASSERT_NE(window, nullptr);
    window->Show();
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(
        SV::TestSupport::GrabOutputToPng(*window, (folder + "/schematic-blot.png").c_str()));
    ImageFormatList::TerminateFormats();
}

} // namespace VEXA_UNITY_ID
} // namespace
