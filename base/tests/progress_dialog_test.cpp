/*
 * Checks the dialog that shows up to several nested progress levels: its layout, its bars and its
 * Cancel button. Pushing or popping a level moves the button and resizes the window, and a click
 * on the button reaches the running operations through the return values of their progress calls.
 */
#include "base/progress_dialog.h"

#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressDialog, LaysOutLevelsAndCancels)
{
    SV::TestSupport::EnsureApplication();
    ProgressDialog d(nullptr);
    EXPECT_EQ(d.GetText(), "Please wait...");
    EXPECT_EQ(d.GetOutputSizePixel(), SV::T_SIZE<short>(270, 40));

    XProgress* outer = d.PushProgress("Reading", 1000, 0);
    XProgress* inner = d.PushProgress("Lane 1", 10, 0);
    // Each level takes 60 pixels of height: the empty dialog is 40 high, one level makes it 100
    // and two make it 160, and the button moves along.
    EXPECT_EQ(d.GetCancelButton().GetPosPixel(), SV::T_POINT<short>(100, 130));
    EXPECT_EQ(d.GetOutputSizePixel(), SV::T_SIZE<short>(270, 160));
    ASSERT_NE(d.GetProgressEntry(1), nullptr);
    EXPECT_EQ(d.GetProgressEntry(1)->text.GetText(), "Lane 1");
    EXPECT_EQ(d.GetProgressEntry(1)->bar.GetPosPixel(), SV::T_POINT<short>(10, 95));
    EXPECT_EQ(d.GetProgressEntry(0)->bar.GetMax(), 250);

    EXPECT_TRUE(outer->SetValue(10));
    // A maximum of 1000 is shown on a bar of 250, so position 10 is 2.5 and rounds to 3.
    EXPECT_EQ(d.GetProgressEntry(0)->bar.GetValue(), 3);

    d.PopProgress(inner);
    EXPECT_EQ(d.GetCancelButton().GetPosPixel(), SV::T_POINT<short>(100, 70));
    EXPECT_EQ(d.GetOutputSizePixel(), SV::T_SIZE<short>(270, 100));

    d.GetCancelButton().Click();
    EXPECT_TRUE(d.IsCancelled());
    EXPECT_FALSE(outer->SetValue(20));
    EXPECT_FALSE(outer->Progress(30));
    d.PopProgress(outer);
    EXPECT_TRUE(d.IsCancelled()) << "the flag stays for the life of the dialog";
}

TEST(ProgressDialog, OneLevelFromTheConstructor)
{
    SV::TestSupport::EnsureApplication();
    ProgressDialog d(nullptr, "Saving", 100, 0);
    EXPECT_EQ(d.NumProgresses(), 1);
    d.SetAbortable(false);
    EXPECT_FALSE(d.GetCancelButton().IsEnabled());
    EXPECT_FALSE(d.Cancel());
}

} // namespace
