// The document's menu commands on a colour picture evaluation: cutting an
// image area into a new evaluation (clipped to the image; nothing for an
// area outside it) and the command factory's overlay commands.
#include "image/output/window/cut_image_area.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

namespace picturetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;

// Right and bottom edges are inclusive, so an image of 100 x 50 pixels ends at (99, 49) and the
// area from (90, 40) to (120, 70) is cut back to that corner. Reversed edges are put in order, and
// an image without width gives an empty result.
TEST(ImageCutUtil, RectanglesAreClippedToTheImageIn64Bits)
{
    struct Case
    {
        LRect rect;
        int64_t width, height;
        LRect clipped;
    };
    const LRect none(0, 0, LRect::EMPTY, LRect::EMPTY);
    const Case cases[] = {
        {LRect(-5, -5, 9, 9), 100, 50, LRect(0, 0, 9, 9)},
        {LRect(90, 40, 120, 70), 100, 50, LRect(90, 40, 99, 49)},
        {LRect(20, 30, 10, 5), 100, 50, LRect(10, 5, 20, 30)}, // edges in either order
        {LRect(200, 10, 300, 20), 100, 50, none},              // beside the image
        {LRect(0, 0, LRect::EMPTY, LRect::EMPTY), 100, 50, none},
        {LRect(0, 0, 5, 5), 0, 50, none},
    };
    for (const Case& c : cases) {
        const LRect r = ImageCutUtil::ClipToImage(c.rect, c.width, c.height);
        EXPECT_EQ(r.IsEmpty(), c.clipped.IsEmpty()) << c.rect.Left() << "," << c.rect.Top();
        // For an empty result only the emptiness is checked; where its left and top edges lie is
        // left open.
        if (!c.clipped.IsEmpty()) {
            EXPECT_EQ(r, c.clipped) << c.rect.Left() << "," << c.rect.Top();
        }
    }
    // 50,000 x 50,000 pixels of 2 bytes: beyond 32 bits.
    EXPECT_EQ(ImageCutUtil::CutBytes(LRect(0, 0, 49999, 49999), 2), uint64_t(5000000000));
    EXPECT_EQ(ImageCutUtil::CutBytes(none, 2), 0u);
}

TEST_F(PictureCommandTest, CuttingKeepsOnlyThePartInsideTheImage)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 60, 40));
    ASSERT_NE(data, nullptr);
    DualImageDocData* part = Part(data);
    const size_t before = app.GetXDataList().size();
    {
        // The command is made even for an area outside the image; the refusal comes from Do, which
        // returns false without a new evaluation or a message box.
        std::unique_ptr<XCommand> outside(part->CreateCutImageAreaCommand(LRect(100, 0, 120, 10)));
        ASSERT_NE(outside, nullptr);
        EXPECT_FALSE(outside->Do()) << "an area beside the image cuts nothing";
        EXPECT_EQ(app.GetXDataList().size(), before);
        EXPECT_TRUE(messages.empty());
    }
    // The image ends at (59, 39), so the area is clipped to (50, 30) to (59, 39), 10 x 10 pixels.
    // Pixel (0, 0) of the cut must then hold the level of (50, 30).
    std::unique_ptr<XCommand> cut(part->CreateCutImageAreaCommand(LRect(50, 30, 80, 60)));
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->Do());
    ASSERT_EQ(app.GetXDataList().size(), before + 1);
    // The new evaluation is expected at the end of the list; the size check above makes sure that
    // one was added.
    XData* created = app.GetXDataList().back();
    DualImageDocData* cutPart = Part(created);
    ASSERT_NE(cutPart, nullptr);
    auto raw = cutPart->GetImageRawData();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetDataWidth(), 10);
    EXPECT_EQ(raw->GetDataHeight(), 10);
    EXPECT_EQ(raw->GetPixelLevel(SV::T_POINT<int32_t>(0, 0)), Level(50, 30));
    EXPECT_EQ(raw->GetPixelLevel(SV::T_POINT<int32_t>(9, 9)), Level(59, 39));
    EXPECT_EQ(created->GetMasterId(), 10);
}

TEST_F(PictureCommandTest, TheFactoryMakesTheOverlayCommands)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 16, 16));
    ASSERT_NE(data, nullptr);
    for (int id : {2, 1120, 1203, 1204, 1205, 1206, 1207, 1208, 1210, 1216, 1219, 1404, 3009}) {
        // The caller owns the returned command. It is destroyed here without Do, so only its
        // creation is tested.
        std::unique_ptr<XCommand> command(Part(data)->CreateImageCommand(id, 0));
        EXPECT_NE(command, nullptr) << id;
    }
    // An id the factory does not know gives null, so callers must check. 1220 and 1 lie right
    // beside the accepted 1219 and 2.
    for (int id : {1220, 1, 9999}) {
        std::unique_ptr<XCommand> command(Part(data)->CreateImageCommand(id, 0));
        EXPECT_EQ(command, nullptr) << id;
    }
}

} // namespace
} // namespace picturetest
