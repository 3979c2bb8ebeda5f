// Label texts of the numeration schemes.
#include "array/grid/grid_label_info.h"
#include "array/grid/spotting_matrix_info.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(Labels, Placeholder)
{
    SpottingMatrixInfo info(8, 12);
    EXPECT_EQ(info.GetLabelText(0, 0, true, true), "A1");
}

} // namespace VEXA_UNITY_ID
} // namespace
