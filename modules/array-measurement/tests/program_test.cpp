// The study "Array Quorix" as the program runs it: the image document and
// the array result table loaded from their module files, a 16-bit membrane
// TIFF opened through the open interface, a grid laid over its spots,
// calculated, saved as an evaluation file and opened again. With
// VEXA_ARRAY_TRIAL_DIR set, the membrane and its evaluation are written
// there for a trial of the program.
#include "array/grid/grid_data.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/tests/persist_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "image/access/image_format_list.h"
#include "image/tests/grey_tiff.h"
#include "modules/array-measurement/array_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr uint16_t kQuorix = 4000;

class ArrayQuorixProgram : public ::testing::Test
{
protected:
    ArrayQuorixProgram()
    {
        SV::TestSupport::EnsureApplication();
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        study = app.AddStudy(
            "Array Quorix", kQuorix, kQuorix, 3001, 0,
            {{"Single Grayscale Image", "vximg510.dll"}, {"Array Result Table", "dezev510.dll"}});
        study->SetLoadTag(kQuorix);
        app.ChangeStudyByStudyId(kQuorix, kQuorix);
    }
    ~ArrayQuorixProgram() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        app.Stop();
        moduletest::TerminateFormats();
        while (ImageFormatList::_formatList.initCount > 0)
            ImageFormatList::TerminateFormats();
    }

    XData* Open(const std::string& file)
    {
        OpenSaveXDataInterface* open = app.GetOpenSaveXDataInterface().get();
        if (!open || !open->OpenOneFile(SV::String(file.c_str()), SV::String(), 515))
            return nullptr;
        if (app.GetXDataList().empty()) return nullptr;
        XData* data = app.GetXDataList().back();
        app.ActivateData(data);
        return data;
    }

    TempDir dir;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    TestXApp app;
    Study* study = nullptr;
};

TEST_F(ArrayQuorixProgram, AMembraneWithItsGridIsSavedAndOpenedAgain)
{
    // Two blocks of 3 x 4 spots: Gaussians of amplitude 1000 and sigma 1.5 on
    // a flat 100, under a grid of spots of radius 6.
    constexpr uint32_t w = 160, h = 120;
    std::unique_ptr<GridData> grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Spotting(3, 4, 6); },
        gridtest::LRect(10, 10, w - 11, h - 11));
    const std::vector<uint16_t> values = arraymodtest::GaussSpots(*grid, w, h, 100, 1000, 1.5);
    const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
    const std::string folder = trial && *trial ? std::string(trial) : std::string(dir.Path());
    const std::string tif = folder + "/membrane16.tif";
    ASSERT_TRUE(imagetest::WriteGreyTiff(
        tif, w, h, 16, [&](int x, int y) { return int(values[size_t(y) * w + size_t(x)]); }));

    XData* data = Open(tif);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr) << "the result table's part in the study";
    table->GetArrayData() = *grid;
    table->GetArrayData().InitGrid(15);
    arraymodtest::UseLocalRing(table->GetArrayData());
    table->ChangeEditLevel(3);
    table->UpdateChanges(GridDocData::CHG_OVERLAY);
    ASSERT_TRUE(ArrayCalculateAllCommand(*data, table, false).Do());
    ASSERT_EQ(table->GetRowCount(), 24);
    for (int32_t r = 0; r < table->GetRowCount(); ++r)
        EXPECT_NEAR(table->GetRowDot(r)->GetValues(0).GetBackground(), 100.0, 0.5)
            << "the flat background, row " << r;
    const std::vector<std::string> before = arraymodtest::TableTexts(*table);

    const std::string file = folder + "/membrane16.vdx";
    ASSERT_EQ(moduletest::Save(*data, *study, file), XERR_NONE);
    XData* reopened = Open(file);
    ASSERT_NE(reopened, nullptr) << (messages.empty() ? "" : messages.front());
    ASSERT_NE(reopened, data);
    GridDocData* again = GetGridDocData(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(arraymodtest::TableTexts(*again), before);
}

} // namespace VEXA_UNITY_ID
} // namespace
