// Array channels and their list: the display name and the lookup by it,
// the removal of master and client, the part of a rectangle on the image
// in closed form, the normalisation shared by the grids, and both layouts
// of the channel in the evaluation file read back.

#include "array/grid/normalisation_parameter.h"
#include "array/quantify/array_channel.h"
#include "array/tests/align_test_util.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;

std::shared_ptr<ArrayChannel> Named(const char* description, const char* file)
{
    auto c = std::make_shared<ArrayChannel>();
    MultiGrayScaleImage::ChannelParameter p;
    p.SetDescription(SV::String(description));
    c->SetImageChannelParameter(p);
    c->SetDataFilename(SV::String(file));
    return c;
}

TEST(ArrayChannel, DisplayNamesAndTheListByThem)
{
    EXPECT_EQ(Named("Cy5", "/data/run 1/eval.arr")->GetDisplayName().StdString(), "Cy5/eval.arr");
    EXPECT_EQ(Named("", "/data/eval.arr")->GetDisplayName().StdString(), "eval.arr");
    EXPECT_EQ(Named("Cy3", "")->GetDisplayName().StdString(), "Cy3/");

    ArrayChannelList list;
    EXPECT_TRUE(list.empty());
    const auto a = Named("Cy5", "/d/a.arr"), b = Named("Cy3", "/d/b.arr"), c = Named("", "/d/c");
    for (const auto& x : {a, b, c})
        list.AddChannel(x);
    list.SetMaster(a);
    list.SetClient(b);
    EXPECT_EQ(list.FindByName(SV::String("cy3/B.ARR")), b) << "without regard to case";
    EXPECT_FALSE(list.FindByName(SV::String("Cy3/b")));
    list.RemoveChannel(0);
    EXPECT_FALSE(list.GetMaster()) << "the master removed by index";
    EXPECT_EQ(list.GetClient(), b);
    list.RemoveChannel(a);
    EXPECT_EQ(list.size(), size_t(2)) << "a channel not listed: nothing";
    list.RemoveChannel(b);
    EXPECT_FALSE(list.GetClient());
    EXPECT_EQ(list.GetChannel(0), c);
    list.SetMaster(c);
    list.RemoveAll();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.GetMaster(), c) << "master and client stay";
}

TEST(ArrayChannel, NormalisationSharedByTheGrids)
{
    ArrayChannelList list;
    EXPECT_EQ(list.GetNormalisationParameter().GetMethod(), NormalisationParameter().GetMethod());
    EXPECT_FALSE(list.DistanceUnitIsKnown());
    const auto a = Named("a", "a"), b = Named("b", "b");
    list.AddChannel(a);
    list.AddChannel(b);
    list.SetMaster(a);
    NormalisationParameter p;
    p.SetMethod(short(p.GetMethod() + 1));
    list.SetNormalisationParameter(p);
    EXPECT_EQ(list.GetNormalisationParameter().GetMethod(), p.GetMethod());
    EXPECT_EQ(b->Array().GetNormalisationParameter().GetMethod(), p.GetMethod());
    EXPECT_FALSE(list.DistanceUnitIsKnown()) << "an image without file";
}

class ArrayChannelImage : public aligntest::AlignImageTest
{
};

TEST_F(ArrayChannelImage, ImageIntersectionInClosedForm)
{
    // A 50 x 40 image, the channel's data 5 px right and 3 px down of the
    // common frame, the grid's coordinates twice the image's: the part of
    // a rectangle on the image, back in grid coordinates.
    ASSERT_TRUE(Make(50, 40, [](int32_t, int32_t) { return uint8_t(7); }));
    ArrayChannel channel(std::make_shared<GridArray>(), m_image, SV::String("/d/e.arr"),
                         TimeStamp());
    MultiGrayScaleImage::ChannelParameter p;
    p.SetDataOffset(SV::T_POINT<int32_t>(5, 3));
    channel.SetImageChannelParameter(p);
    const LinXForm half(0.5, 0, 0, 0, 0.5, 0);
    channel.SetTransformation(LinXForm(), half);
    EXPECT_EQ(channel.GetScaleInvers(), half.Invers());
    using Rect = ArrayChannel::Rect;
    struct Case
    {
        Rect r, expected;
    };
    // Grid (x, y) -> image (x / 2 + 5, y / 2 + 3) within (0, 0)..(49, 39),
    // back: ((x' - 5) * 2, (y' - 3) * 2).
    for (const Case& c : {Case{Rect(0, 0, 20, 20), Rect(0, 0, 20, 20)},
                          Case{Rect(-40, -40, 200, 200), Rect(-10, -6, 88, 72)},
                          Case{Rect(60, 50, 70, 60), Rect(60, 50, 70, 60)}}) {
        const Rect got = channel.ImageIntersection(c.r);
        EXPECT_EQ(got, c.expected) << c.r.Left() << "," << c.r.Top();
    }
    const Rect outside = channel.ImageIntersection(Rect(200, 200, 300, 300));
    EXPECT_TRUE(outside.IsEmpty());
    EXPECT_EQ(outside.Right(), Rect::EMPTY);
    ArrayChannel none;
    EXPECT_TRUE(none.ImageIntersection(Rect(0, 0, 5, 5)).IsEmpty()) << "no image";
}

TEST(ArrayChannel, BothLayoutsReadBack)
{
    // The channel written in either layout and read into a new channel
    // keeps its file name, date, forms, index, count and (second layout)
    // array id; the first layout carries the grid with it.
    const TimeStamp date(SV::Date(31, 1, 2024), SV::Time(14, 5, 9), TimeZone(60));
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        ArrayChannel out(nullptr, GrayScaleData(), SV::String("/d/run.arr"), date);
        out.SetGridArray(OneLevel(Fields(1, 2), [](short, short) { return Spotting(2, 3); }));
        out.Array().SetGridName(SV::String("membrane A"));
        out.SetChannelIndex(2);
        out.SetChannelCount(3);
        out.SetArrayId(77);
        LinXForm scale(2, 0, 10, 0, 3, -4);
        out.SetTransformation(LinXForm(), scale);
        MultiGrayScaleImage::ChannelParameter p;
        p.SetDescription(SV::String("Cy5"));
        p.SetImageFileIndex(4);
        out.SetImageChannelParameter(p);
        const std::string path = testing::TempDir() + "/channel" + std::to_string(layout) + ".bin";
        ASSERT_EQ(arraytest::WriteBinary(path,
                                         [&](XLoadList* l, short m) {
                                             if (layout == 1)
                                                 out.Registrate(l, m, nullptr);
                                             else
                                                 out.Registrate2(l, m, nullptr);
                                         }),
                  XERR_NONE);
        ArrayChannel in;
        ASSERT_EQ(arraytest::ReadBinary(path,
                                        [&](XLoadList* l, short m) {
                                            if (layout == 1)
                                                in.Registrate(l, m, nullptr);
                                            else
                                                in.Registrate2(l, m, nullptr);
                                        }),
                  XERR_NONE);
        EXPECT_EQ(in.GetDataFilename().StdString(), "/d/run.arr");
        EXPECT_EQ(in.GetEvaluationDate().GetDate(), date.GetDate());
        EXPECT_EQ(in.GetEvaluationDate().GetTime(), date.GetTime());
        EXPECT_EQ(in.GetScaleForm(), scale);
        EXPECT_EQ(in.GetScaleInvers(), scale.Invers());
        EXPECT_EQ(in.GetChannelIndex(), 2);
        EXPECT_EQ(in.GetChannelCount(), 3);
        EXPECT_EQ(in.GetArrayId(), layout == 2 ? 77 : 0);
        EXPECT_EQ(in.GetImageChannelParameter().GetDescription().StdString(), "Cy5");
        EXPECT_EQ(in.GetImageChannelParameter().GetImageFileIndex(), 4);
        if (layout == 1) {
            EXPECT_EQ(in.GetGridName().StdString(), "membrane A");
            EXPECT_EQ(Dots(in.Array()).size(), size_t(12));
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
