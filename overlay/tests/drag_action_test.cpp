// Drag and key actions on an editor's working copy: the constrained
// scalings, rotations within limits and key-driven drags.

#include "overlay/tests/editor_test_util.h"

#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"

namespace {

using namespace edittest;

struct ActionFixture : ::testing::Test
{
    ActionFixture() : canvas(200, 200, 0) {}
    LRect Work() const { return editor->GetWorkingCopy()->GetBounds(false); }
    void Reset(const LRect& r)
    {
        box = std::make_shared<EditBox>(r);
        editor = std::make_unique<XScaleableEditor>(canvas.out, box);
    }

    Canvas canvas;
    std::shared_ptr<EditBox> box;
    std::unique_ptr<XScaleableEditor> editor;
};

TEST_F(ActionFixture, ScaleFlagsConstrainTheDirections)
{
    // 0x01 ignores horizontal motion, 0x02 vertical; 0x04 keeps the corner
    // on the diagonal: (10, 10) dragged to (30, 20) scales both axes by 3.
    Reset(LRect(0, 0, 10, 10));
    ScaleAction vertical(*editor, LPoint(10, 10), SCALE_VERTICAL_ONLY, LPoint(0, 0));
    vertical.drag(LPoint(30, 20));
    EXPECT_EQ(Work(), LRect(0, 0, 10, 20));
    Reset(LRect(0, 0, 10, 10));
    ScaleAction horizontal(*editor, LPoint(10, 10), SCALE_HORIZONTAL_ONLY, LPoint(0, 0));
    horizontal.drag(LPoint(30, 20));
    EXPECT_EQ(Work(), LRect(0, 0, 30, 10));
    Reset(LRect(0, 0, 10, 10));
    ScaleAction diagonal(*editor, LPoint(10, 10), SCALE_KEEP_DIAGONAL, LPoint(0, 0));
    diagonal.drag(LPoint(30, 20));
    EXPECT_EQ(Work(), LRect(0, 0, 30, 30));
    EXPECT_EQ(diagonal.GetLastPoint(), LPoint(30, 30)) << "the corner reached";
}

TEST_F(ActionFixture, ZeroWidthsScaleByOneOrCollapse)
{
    // Fixed and start sharing x and dragged to that x: factor 1; dragged
    // onto the fixed point's x from elsewhere: the width collapses.
    Reset(LRect(0, 0, 10, 10));
    ScaleAction same(*editor, LPoint(0, 10), 0, LPoint(0, 0));
    same.drag(LPoint(0, 20));
    EXPECT_EQ(Work(), LRect(0, 0, 10, 20));
    Reset(LRect(0, 0, 10, 10));
    ScaleAction collapse(*editor, LPoint(10, 10), 0, LPoint(0, 0));
    collapse.drag(LPoint(0, 10));
    EXPECT_EQ(Work().GetWidth(), 1) << "x-zero collapses the width";
}

TEST_F(ActionFixture, RotationThroughTheCentreDoesNothingButCountsAsMoved)
{
    Reset(LRect(40, 40, 59, 49));
    RotateAction rotate(*editor, LPoint(50, 45), LPoint(50, 45));
    rotate.drag(LPoint(70, 45));
    EXPECT_EQ(Work(), LRect(40, 40, 59, 49));
    EXPECT_TRUE(rotate.HasMoved());
    EXPECT_EQ(rotate.GetLastPoint(), LPoint(70, 45));
}

TEST_F(ActionFixture, ConstrainedRotationStopsAtItsLimitsAndResumesFromTheStoredAngle)
{
    // Limits of +-0.5 rad: a quarter turn is refused, a small step taken;
    // the refused step is not made up later.
    Reset(LRect(40, 40, 59, 49));
    ConstrainedRotateAction rotate(*editor, LPoint(150, 45), DPoint(50, 45), 0.0, -0.5, 0.5);
    rotate.drag(LPoint(50, 145)); // a quarter turn: refused
    EXPECT_DOUBLE_EQ(rotate.GetAngle(), 0.0);
    EXPECT_EQ(Work(), LRect(40, 40, 59, 49));
    rotate.drag(LPoint(40, 95)); // a small step from the refused point
    EXPECT_LT(rotate.GetAngle(), 0.5);
    EXPECT_NE(rotate.GetAngle(), 0.0) << "a step inside the limits is taken";
}

TEST_F(ActionFixture, KeyDragFromAKeyCodeStepsByTheCount)
{
    // Key 1028 with count 3 steps (-3, -3); executing moves the box so.
    Reset(LRect(40, 40, 59, 59));
    KeyDragAction key(new MoveAction(*editor, LPoint(50, 50)), 1028, 3);
    EXPECT_EQ(key.GetStep(), LPoint(-3, -3));
    EXPECT_EQ(key.Id(), 1);
    key.Execute();
    EXPECT_EQ(Work(), LRect(37, 37, 56, 56));
}

TEST_F(ActionFixture, TheBitmapCacheKeepsOneSavedPicturePerDevice)
{
    // Restoring puts back what was saved, only there; a second device gets
    // its own entry.
    BitmapCache cache;
    canvas.dev.ChangePen(SV::Pen(Black()));
    canvas.dev.DrawLine(T_POINT<short>(10, 10), T_POINT<short>(20, 10));
    cache.SaveBitmap(&canvas.dev, T_RECTANGLE<short>(0, 0, T_RECTANGLE<short>::EMPTY,
                                                     T_RECTANGLE<short>::EMPTY));
    const PixelSet saved = canvas.Marked();
    canvas.dev.DrawLine(T_POINT<short>(10, 100), T_POINT<short>(60, 100));
    canvas.dev.DrawLine(T_POINT<short>(150, 150), T_POINT<short>(160, 150));
    cache.RestoreBitmap(&canvas.dev, T_RECTANGLE<short>(0, 90, 100, 110));
    EXPECT_FALSE(canvas.IsMarked(30, 100)) << "restored inside the rectangle";
    EXPECT_TRUE(canvas.IsMarked(155, 150)) << "left alone outside it";
    cache.RestoreBitmap(&canvas.dev, T_RECTANGLE<short>(0, 0, T_RECTANGLE<short>::EMPTY,
                                                        T_RECTANGLE<short>::EMPTY));
    EXPECT_EQ(canvas.Marked(), saved) << "an empty rectangle restores everything";
    Canvas other(50, 50, 0);
    cache.SaveBitmap(&other.dev, T_RECTANGLE<short>(0, 0, 49, 49));
    EXPECT_EQ(cache.GetCount(), 2u);
}

} // namespace
