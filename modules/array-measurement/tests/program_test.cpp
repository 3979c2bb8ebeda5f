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

using ArrayQuorixProgram = arraymodtest::ArrayProgramTest;

TEST_F(ArrayQuorixProgram, AMembraneWithItsGridIsSavedAndOpenedAgain)
{
    // The synthetic membrane and its grid of two blocks of 3 x 4 spots.
    const char* trial = std::getenv("VEXA_ARRAY_TRIAL_DIR");
    const std::string folder = trial && *trial ? std::string(trial) : std::string(dir.Path());
    XData* data = OpenMembrane(folder);
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr) << "the result table's part in the study";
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
