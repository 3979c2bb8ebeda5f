// A bitmap made from a resource picture keeps the record's size and colours;
// transparent pixels become white, and a missing record gives no picture.
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

using namespace SV;

TEST(ResBitmap, PixelsFromTheRecord)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();

    Bitmap zoom{ResId(1902, &mgr)};
    ASSERT_FALSE(zoom.IsEmpty());
    EXPECT_EQ(zoom.GetSizePixel(), T_SIZE<short>(2, 2));
    EXPECT_EQ(zoom.GetBitCount(), 24);

    Bitmap select{ResId(1901, &mgr)};
    ASSERT_EQ(select.GetSizePixel(), T_SIZE<short>(4, 4));
    struct Case
    {
        const Bitmap* bmp;
        short x, y;
        RGB8 expected;
        const char* what;
    };
    const Case cases[] = {
        {&zoom, 0, 0, RGB8{255, 255, 255}, "'o' is white"},
        {&zoom, 1, 1, RGB8{0, 0, 0}, "'#' is black"},
        {&select, 0, 0, RGB8{0, 0, 0}, "'#' is black"},
        {&select, 1, 0, RGB8{255, 255, 255}, "'.' (transparent) is white"},
        {&select, 1, 2, RGB8{255, 0, 0}, "'c' is basic colour 12"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.bmp->GetPixelColor(c.x, c.y).GetRGB() == c.expected) << c.what;

    EXPECT_TRUE(Bitmap(ResId(999, &mgr)).IsEmpty()) << "no such record";
    EXPECT_TRUE(Bitmap(ResId(1000, &mgr)).IsEmpty()) << "a pointer record is no bitmap";
}
