// The initial placement of a picture under the grey image: both images at
// their physical size when both know their pixel size, a quarter turn for a
// landscape image over a portrait picture of nearly reciprocal shape, the
// picture stretched over the image otherwise, and the previous placement
// kept where the corners give no invertible transform.
#include "modules/colour-picture/dual_image_doc_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
using LSize = SV::T_SIZE<int32_t>;

DualViewParameter Marked()
{
    DualViewParameter p;
    p.SetTransformation(LinXForm(3, 0, 7, 0, 3, 9));
    p.SetFixedPoints({LPoint(1, 2), LPoint(3, 4), LPoint(5, 6)});
    p.SetViewMode(2);
    p.SetMixture(77);
    return p;
}

void ExpectMatrix(const LinXForm& t, const double (&m)[6])
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(t.GetMatrix()[i], m[i], 1e-9) << "coefficient " << i;
}

TEST(ColourPicturePlacement, KeepsPhysicalSizeOrStretchesOverTheImage)
{
    struct Case
    {
        const char* what;
        LRect grey;
        DSize greyPixel;
        LSize picture;
        DSize picturePixel;
        double matrix[6];
        LPoint points[3];
    };
    const Case cases[] = {
        {"finer picture of the same area: scale 2, corners rounded half away from zero",
         LRect(0, 0, 999, 799),
         DSize(0.1, 0.1),
         LSize(2000, 1600),
         DSize(0.05, 0.05),
         {2, 0, 0, 0, 2, 0},
         {LPoint(0, 0), LPoint(1000, 0), LPoint(1000, 800)}},
        {"coarser picture in y only",
         LRect(0, 0, 99, 49),
         DSize(0.1, 0.2),
         LSize(100, 50),
         DSize(0.1, 0.1),
         {1, 0, 0, 0, 2, 0},
         {LPoint(0, 0), LPoint(99, 0), LPoint(99, 25)}},
        {"no resolution of the picture: stretched over the whole image",
         LRect(0, 0, 100, 50),
         DSize(0.1, 0.1),
         LSize(201, 101),
         DSize(0, 0),
         {2, 0, 0, 0, 2, 0},
         {LPoint(0, 0), LPoint(100, 0), LPoint(100, 50)}},
        {"no resolution of the image: stretched too",
         LRect(0, 0, 10, 20),
         DSize(0, 0),
         LSize(21, 11),
         DSize(0.1, 0.1),
         {2, 0, 0, 0, 0.5, 0},
         {LPoint(0, 0), LPoint(10, 0), LPoint(10, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DualViewParameter p = Marked();
        ASSERT_TRUE(
            DualImageDocData::InitialPlacement(c.grey, c.greyPixel, c.picture, c.picturePixel, p));
        ExpectMatrix(p.GetTransformation(), c.matrix);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(p.GetFixedPoint(i), c.points[i]) << "point " << i;
        EXPECT_EQ(p.GetViewMode(), 2) << "view mode kept";
        EXPECT_EQ(p.GetMixture(), 77) << "mixture kept";
    }
}

TEST(ColourPicturePlacement, TurnsALandscapeImageOverAPortraitPicture)
{
    // 400 x 300 at 0.1 mm is 40 x 30 mm (ki 4/3); the picture 300 x 400 at
    // 0.1 mm is 30 x 40 mm (kp 3/4): ki kp = 1 and neither is square.
    DualViewParameter p;
    ASSERT_TRUE(DualImageDocData::InitialPlacement(LRect(0, 0, 399, 299), DSize(0.1, 0.1),
                                                   LSize(300, 400), DSize(0.1, 0.1), p));
    const LinXForm& t = p.GetTransformation();
    // The image's top left lands on the picture's top right, its x axis
    // runs down the picture and its y axis leftwards.
    const DPoint tl = t.TranslateDouble(DPoint(0, 0));
    const DPoint tr = t.TranslateDouble(DPoint(399, 0));
    const DPoint bl = t.TranslateDouble(DPoint(0, 299));
    EXPECT_NEAR(tl.X(), 299, 1e-9);
    EXPECT_NEAR(tl.Y(), 0, 1e-9);
    EXPECT_NEAR(tr.X(), 299, 1e-9);
    EXPECT_NEAR(tr.Y(), 399, 1e-9);
    EXPECT_NEAR(bl.X(), 0, 1e-9);
    EXPECT_NEAR(bl.Y(), 0, 1e-9);
    // The fixed points are the picture's corners in image coordinates.
    EXPECT_EQ(p.GetFixedPoint(0), LPoint(0, 299));
    EXPECT_EQ(p.GetFixedPoint(1), LPoint(0, 0));
    EXPECT_EQ(p.GetFixedPoint(2), LPoint(399, 0));

    struct NoTurn
    {
        const char* what;
        LRect grey;
        LSize picture;
    };
    const NoTurn straight[] = {
        {"both landscape", LRect(0, 0, 399, 299), LSize(400, 300)},
        {"square image", LRect(0, 0, 299, 299), LSize(300, 400)},
        {"shapes far from reciprocal", LRect(0, 0, 799, 199), LSize(300, 400)},
    };
    for (const NoTurn& c : straight) {
        SCOPED_TRACE(c.what);
        DualViewParameter q;
        ASSERT_TRUE(DualImageDocData::InitialPlacement(c.grey, DSize(0.1, 0.1), c.picture,
                                                       DSize(0.1, 0.1), q));
        ExpectMatrix(q.GetTransformation(), {1, 0, 0, 0, 1, 0});
    }
}

TEST(ColourPicturePlacement, DegenerateImagesKeepThePreviousPlacement)
{
    struct Case
    {
        const char* what;
        LRect grey;
        DSize greyPixel;
        LSize picture;
        DSize picturePixel;
    };
    const Case cases[] = {
        {"one-pixel picture stretched", LRect(0, 0, 99, 99), DSize(0, 0), LSize(1, 1), DSize(0, 0)},
        {"one-pixel image stretched", LRect(0, 0, 0, 0), DSize(0, 0), LSize(50, 50), DSize(0, 0)},
        {"one-line picture stretched", LRect(0, 0, 99, 99), DSize(0, 0), LSize(40, 1), DSize(0, 0)},
        {"empty picture", LRect(0, 0, 99, 99), DSize(0.1, 0.1), LSize(0, 0), DSize(0.1, 0.1)},
        {"empty image", LRect(0, 0, LRect::EMPTY, LRect::EMPTY), DSize(0.1, 0.1), LSize(5, 5),
         DSize(0.1, 0.1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DualViewParameter p = Marked();
        EXPECT_FALSE(
            DualImageDocData::InitialPlacement(c.grey, c.greyPixel, c.picture, c.picturePixel, p));
        EXPECT_EQ(p, Marked()) << "nothing changed";
    }
    // A one-pixel picture with pixel sizes is placed at its physical size:
    // that transform is invertible.
    DualViewParameter p = Marked();
    EXPECT_TRUE(DualImageDocData::InitialPlacement(LRect(0, 0, 99, 99), DSize(0.1, 0.1),
                                                   LSize(1, 1), DSize(1.0, 1.0), p));
    EXPECT_NEAR(p.GetTransformation().GetMatrix()[0], 0.1, 1e-12);
}

TEST(ColourPictureViewParameter, MixtureStaysWithinItsRange)
{
    struct Case
    {
        short given, kept;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{128, 128}, Case{256, 256}, Case{257, 256},
                          Case{32767, 256}}) {
        DualViewParameter p;
        p.SetMixture(c.given);
        EXPECT_EQ(p.GetMixture(), c.kept) << c.given;
    }
    DualViewParameter d;
    EXPECT_EQ(d.GetMixture(), 128);
    EXPECT_EQ(d.GetViewMode(), 0);
    EXPECT_EQ(d.GetTransformation(), LinXForm());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(d.GetFixedPoint(i), LPoint(0, 0));
}

} // namespace
