#include "modules/tlc-2d/d2_tlc_overlays.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

TEST(D2TlcPlate, Placeholder)
{
    D2TlcPlateOverlay plate;
    EXPECT_EQ(plate.StartFront().size(), 1u);
}

} // namespace VEXA_UNITY_ID
} // namespace
