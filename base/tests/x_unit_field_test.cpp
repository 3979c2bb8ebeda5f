/*
 * Checks that a pixel count put into a numeric field appears as a length in the chosen unit and
 * reads back unchanged: 10 pixels of 12.5 um are 125.00 um, held as 12500.
 */
#include "base/x_unit.h"

#include "platform/sv/field.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

TEST(XUnit, NumericFieldShowsPixelsInTheUnit)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow parent(nullptr);
    SV::NumericField field(&parent);
    field.SetMax(1000000);
    field.SetDecimalDigits(2);
    const XLength length(XUNIT_UM, 0.0125, 0.0125); // 12.5 um pixels
    SetPixelValue(field, 10.0, length);
    EXPECT_EQ(field.SV::NumericFormatter::GetValue(), 12500) << "125.00 um, scaled by 2 digits";
    EXPECT_DOUBLE_EQ(GetPixelValue(field, length), 10.0);
}

} // namespace
