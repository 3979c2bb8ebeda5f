#include "modules/tlc-1d/d1_tlc_overlays.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(D1TlcPlate, Placeholder)
{
    D1TlcPlateOverlay plate;
    EXPECT_EQ(plate.StartFront().size(), 2u);
}

} // namespace VEXA_UNITY_ID
} // namespace
