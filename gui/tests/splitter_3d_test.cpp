// Jumps and restores of the 3D splitter keep the position per mille.
#include "gui/splitter_3d.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

TEST(Splitter3D, JumpSavesAndRestoreScalesWithTheRange)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow parent(nullptr);
    Splitter3D s(&parent, 0, 3);
    s.SetDragRectPixel(SV::T_RECTANGLE<short>(0, 0, 9, 999));
    s.SetSplitPosPixel(250);
    ASSERT_EQ(s.GetSplitPosPixel(), 250);
    s.JumpUp();
    EXPECT_EQ(s.GetSavedPosition(), 250);
    EXPECT_EQ(s.GetSplitPosPixel(), 0);
    EXPECT_EQ(s.GetUpButton().GetArrow(), 4 | 3);

    // Jumping to the other end keeps the position from before the first jump.
    s.JumpDown();
    EXPECT_EQ(s.GetSavedPosition(), 250);
    EXPECT_EQ(s.GetSplitPosPixel(), 999);

    s.SetDragRectPixel(SV::T_RECTANGLE<short>(0, 0, 9, 1999));
    s.Restore();
    EXPECT_EQ(s.GetSplitPosPixel(), 500);
    EXPECT_EQ(s.GetState() & 3, 2) << "restore leaves the state as it is";
}

TEST(Splitter3D, ZeroRangeDoesNotDivide)
{
    SV::TestSupport::EnsureApplication();
    SV::WorkWindow parent(nullptr);
    Splitter3D s(&parent, 0, 1);
    s.SetDragRectPixel(
        SV::T_RECTANGLE<short>(0, 0, SV::T_RECTANGLE<short>::EMPTY, SV::T_RECTANGLE<short>::EMPTY));
    s.JumpUp();
    EXPECT_EQ(s.GetSavedPosition(), -1);
    s.Restore();
}

} // namespace
