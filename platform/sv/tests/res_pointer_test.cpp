// A pointer made from a resource picture keeps the picture's black, white and
// transparent pixels and its hot spot; a missing record gives the arrow.
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <gtest/gtest.h>

using namespace SV;

TEST(ResPointer, PictureAndHotSpotFromTheRecord)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    Pointer p{ResId(1000, &mgr)};
    ASSERT_TRUE(p.IsUserDefined());
    EXPECT_EQ(p.GetHotSpot(), T_POINT<short>(1, 2));

    const QCursor& c = p.ImplGetCursor();
    QImage bits = c.bitmap().toImage().convertToFormat(QImage::Format_Mono);
    QImage mask = c.mask().toImage().convertToFormat(QImage::Format_Mono);
    auto on = [](const QImage& img, int x, int y) { return img.pixelIndex(x, y) != 0; };
    // Row "#o#.": black, white, black, transparent.
    EXPECT_TRUE(on(mask, 0, 2) && on(bits, 0, 2)) << "'#' is black";
    EXPECT_TRUE(on(mask, 1, 2) && !on(bits, 1, 2)) << "'o' is white";
    EXPECT_FALSE(on(mask, 3, 2)) << "'.' is transparent";
    EXPECT_FALSE(on(mask, 20, 20)) << "outside the rows is transparent";

    Pointer missing{ResId(999, &mgr)};
    EXPECT_FALSE(missing.IsUserDefined());
    EXPECT_EQ(missing.GetStyle(), POINTER_ARROW);
}
