// A bitmap made from a resource picture keeps the record's size and colours;
// transparent pixels become white, and a missing record gives no picture. An
// id of the icon type reads the Icon record, transparency kept.
#include "platform/sv/bitmap.h"
#include "platform/sv/color.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <QImage>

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

// Window icons are Icon records: an id of that type reads the icon, not a
// Bitmap of the same id, and one without a Bitmap beside it is found too.
TEST(ResBitmap, AnIconIdReadsTheIconRecord)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();

    const Bitmap icon{ResId(1901, RSC_ICON, &mgr)};
    ASSERT_FALSE(icon.IsEmpty());
    const Bitmap alone{ResId(1950, RSC_ICON, &mgr)};
    ASSERT_FALSE(alone.IsEmpty()) << "an icon without a bitmap of its id";
    EXPECT_EQ(alone.GetSizePixel(), T_SIZE<short>(2, 2));
    EXPECT_TRUE(Bitmap(ResId(1950, &mgr)).IsEmpty()) << "no Bitmap 1950";

    struct Case
    {
        const Bitmap* bmp;
        int x, y;
        QRgb expected;
        const char* what;
    };
    const Case cases[] = {
        {&icon, 0, 0, qRgba(0, 0, 255, 255), "the icon's '9', not the bitmap's '#'"},
        {&icon, 1, 1, qRgba(0, 0, 255, 255), "the icon's '9', not the bitmap's '#'"},
        {&icon, 1, 0, qRgba(0, 0, 0, 0), "'.' stays transparent in an icon"},
        {&alone, 0, 0, qRgba(0, 0, 0, 255), "'#' is black"},
        {&alone, 1, 1, qRgba(255, 0, 0, 255), "'c' is basic colour 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bmp->GetImage().pixel(c.x, c.y), c.expected) << c.what;
}
