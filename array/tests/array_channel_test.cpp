// Array channels and their list: the display name and the lookup by it,
// the removal of master and client, the part of a rectangle on the image
// in closed form, the normalisation shared by the grids, and both layouts
// of the channel in the evaluation file read back; the channel's drawing
// output set up from the common view's, its image loaded from a TIFF file
// and the properties it lists.

#include "array/grid/normalisation_parameter.h"
#include "array/quantify/array_channel.h"
#include "array/tests/align_test_util.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "base/persist/property_list.h"
#include "image/tests/grey_tiff.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
protected:
    // A channel of a 50 x 40 image whose data lie 5 px right and 3 px down
    // of the common frame.
    std::unique_ptr<ArrayChannel> OffsetChannel()
    {
        EXPECT_TRUE(Make(50, 40, [](int32_t, int32_t) { return uint8_t(7); }));
        auto channel = std::make_unique<ArrayChannel>(std::make_shared<GridArray>(), m_image,
                                                      SV::String("/d/e.arr"), TimeStamp());
        MultiGrayScaleImage::ChannelParameter p;
        p.SetDataOffset(SV::T_POINT<int32_t>(5, 3));
        channel->SetImageChannelParameter(p);
        return channel;
    }
};

TEST_F(ArrayChannelImage, ImageIntersectionInClosedForm)
{
    // A 50 x 40 image, the channel's data 5 px right and 3 px down of the
    // common frame, the grid's coordinates twice the image's: the part of
    // a rectangle on the image, back in grid coordinates.
    const auto made = OffsetChannel();
    ArrayChannel& channel = *made;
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

// A common view of the raw frame (-10, -10)..(89, 69) at zoom 4 onto the
// device (0, 0)..(399, 319) (turned a quarter: (319, 399)), its work area
// (-20, -20)..(119, 99).
XOutput CommonView(short rotOp = 0, double pixelSize = 0.025)
{
    XOutput common;
    common.SetFullAreas(ArrayChannel::Rect(0, 0, 59, 49), ArrayChannel::Rect(-20, -20, 119, 99));
    common.SetRotOp(rotOp);
    common.SetPixelSize(pixelSize);
    const bool swapped = (rotOp & 2) != 0;
    common.SetupWorkArea(ArrayChannel::Rect(-10, -10, 89, 69),
                         SV::T_RECTANGLE<short>(0, 0, swapped ? 319 : 399, swapped ? 399 : 319), 1,
                         0);
    return common;
}

TEST_F(ArrayChannelImage, ImageOutputFromTheCommonView)
{
    // A 50 x 40 image whose data lie 5 px right and 3 px down of the common
    // frame: the channel output shows the image's visible part on the very
    // device pixels where the common view shows that part, zoom and all.
    const auto made = OffsetChannel();
    ArrayChannel& channel = *made;
    const XOutput common = CommonView();
    XOutput out;
    channel.CommonToImageOutput(out, common);
    using Rect = ArrayChannel::Rect;
    EXPECT_EQ(out.GetRawWorkRect(), Rect(0, 0, 49, 39)) << "the visible part cut with the image";
    EXPECT_EQ(out.GetFullDataRect(), Rect(0, 0, 49, 39));
    EXPECT_EQ(out.GetFullWorkRect(), Rect(0, 0, 49, 39));
    // (-5, -3)..(44, 36) of the common frame: pixel centres 4 u + 2, widened
    // by 2 to the left and 1 to the right onto whole device pixels.
    EXPECT_EQ(out.GetDeviceWorkRect(), SV::T_RECTANGLE<short>(20, 28, 219, 187));
    EXPECT_EQ(out.GetRotOp(), 0);
    EXPECT_DOUBLE_EQ(out.GetPixelSize(), 0.025);
    for (const auto& q :
         {SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(49, 39), SV::T_POINT<int32_t>(17, 30)})
        EXPECT_EQ(out.toDevice(q), common.toDevice(SV::T_POINT<int32_t>(q.X() - 5, q.Y() - 3)))
            << q.X() << "," << q.Y();

    // Scrolled away from the image, or no image at all: the output keeps
    // what it had.
    XOutput away;
    away.SetupWorkArea(Rect(500, 500, 599, 579), SV::T_RECTANGLE<short>(0, 0, 99, 79), 1, 0);
    XOutput kept = out;
    channel.CommonToImageOutput(kept, away);
    EXPECT_EQ(kept.GetRawWorkRect(), out.GetRawWorkRect());
    EXPECT_EQ(kept.GetDeviceWorkRect(), out.GetDeviceWorkRect());
    ArrayChannel none;
    kept = out;
    none.CommonToImageOutput(kept, common);
    EXPECT_EQ(kept.GetRawWorkRect(), out.GetRawWorkRect());
    EXPECT_EQ(kept.GetFullDataRect(), out.GetFullDataRect());
}

TEST(ArrayChannel, ArrayOutputFromTheCommonView)
{
    // The grid's frame is the common frame taken through the scale form:
    // every grid point lands on the device where the common view shows the
    // point it came from, the orientation turned with the form.
    using Rect = ArrayChannel::Rect;
    using Pt = SV::T_POINT<int32_t>;
    struct Case
    {
        const char* name;
        LinXForm scale;
        short commonRotOp;
        short rotOp;
        Rect visible, work;
    };
    for (const Case& c : {Case{"moved", LinXForm(1, 0, 7, 0, 1, -4), 0, 0, Rect(-3, -14, 96, 65),
                               Rect(-13, -24, 126, 95)},
                          Case{"mirrored", LinXForm(-1, 0, 100, 0, 1, 0), 0, 5,
                               Rect(11, -10, 110, 69), Rect(-19, -20, 120, 99)},
                          Case{"mirrored on a turned view", LinXForm(-1, 0, 100, 0, 1, 0), 2, 3,
                               Rect(11, -10, 110, 69), Rect(-19, -20, 120, 99)}}) {
        SCOPED_TRACE(c.name);
        ArrayChannel channel;
        channel.SetTransformation(LinXForm(), c.scale);
        const XOutput common = CommonView(c.commonRotOp, 0.04);
        XOutput out;
        channel.CommonToArrayOutput(out, common);
        EXPECT_EQ(out.GetRawWorkRect(), c.visible);
        EXPECT_EQ(out.GetFullWorkRect(), c.work);
        EXPECT_EQ(out.GetFullDataRect(), c.work);
        EXPECT_EQ(out.GetRotOp(), c.rotOp);
        EXPECT_EQ(out.GetRotOp(), c.scale.TranslateRotOp(c.commonRotOp));
        EXPECT_DOUBLE_EQ(out.GetPixelSize(), 0.04);
        if (c.commonRotOp == 0) {
            EXPECT_EQ(out.GetDeviceWorkRect(), SV::T_RECTANGLE<short>(0, 0, 399, 319));
        }
        for (const Pt& q : {Pt(-10, -10), Pt(89, 69), Pt(0, 0), Pt(33, 51)})
            EXPECT_EQ(out.toDevice(c.scale.Translate(q)), common.toDevice(q))
                << q.X() << "," << q.Y();
    }

    // Below twice the zoom there is no margin: a common view at zoom 1/2
    // gives the device rectangle of the visible frame as it is.
    XOutput half;
    half.SetFullAreas(Rect(0, 0, 199, 199), Rect(0, 0, 199, 199));
    half.SetupWorkArea(Rect(0, 0, 199, 199), SV::T_RECTANGLE<short>(0, 0, 99, 99), 1, 0);
    ArrayChannel channel;
    XOutput out;
    channel.CommonToArrayOutput(out, half);
    EXPECT_EQ(out.GetRawWorkRect(), Rect(0, 0, 199, 199));
    EXPECT_EQ(out.GetDeviceWorkRect(), half.toDevice(Rect(0, 0, 199, 199)));

    // A common view with nothing visible leaves the output as it was.
    XOutput before = out;
    channel.CommonToArrayOutput(out, XOutput());
    EXPECT_EQ(out.GetRawWorkRect(), before.GetRawWorkRect());
    EXPECT_EQ(out.GetDeviceWorkRect(), before.GetDeviceWorkRect());
}

TEST(ArrayChannel, AnEmptyRectangleIsNowhereOnTheImage)
{
    // An empty rectangle keeps its markers through the forms and the offset
    // instead of turning into a point at the image's corner.
    ArrayChannel channel;
    MultiGrayScaleImage::ChannelParameter p;
    p.SetDataOffset(SV::T_POINT<int32_t>(5, 3));
    channel.SetImageChannelParameter(p);
    ArrayChannel::Rect empty;
    empty.SetEmpty();
    EXPECT_TRUE(channel.ImageIntersection(empty).IsEmpty());
}

// The TIFF plug-in listed with the test formats.
class ArrayChannelTiff : public imagetest::FormatsTest
{
protected:
    std::string IniText() const override
    {
        return "[ImageFormats]\nraw=vmtst510.dll\nrwq=vmtst510\nqrl=builtin\ntif=vmtif510.dll\n";
    }
    // A 24 x 16 16-bit TIFF of level 1000 x + y, 0.05 mm pixels, opened.
    SmartLoadableFromLibrary<ImageFileAccess> Tiff(const std::string& name)
    {
        SV::TestSupport::EnsureApplication();
        const std::string file = Path(name);
        EXPECT_TRUE(imagetest::WriteGreyTiff(
            file, 24, 16, 16, [](int x, int y) { return 1000 * x + y; }, PHOTOMETRIC_MINISBLACK,
            0.05));
        XERROR e = XERR_FAILED;
        auto access = OpenImage(file, &e);
        EXPECT_EQ(e, XERR_NONE) << name;
        return access;
    }
};

TEST_F(ArrayChannelTiff, LoadsItsImageFromTheCommonAccess)
{
    const auto access = Tiff("channel.tif");
    ASSERT_TRUE(access);
    ArrayChannel channel;
    ASSERT_EQ(channel.LoadImageA(access, false), XERR_NONE);
    EXPECT_EQ(channel.GetCommonFileAccess(), access);
    const auto raw = channel.Image().GetImageRawData();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetDataWidth(), 24);
    EXPECT_EQ(raw->GetDataHeight(), 16);
    for (const auto& q :
         {SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(23, 15), SV::T_POINT<int32_t>(7, 11)})
        EXPECT_EQ(raw->GetPixelLevel(q), 1000 * q.X() + q.Y());
    EXPECT_NEAR(channel.Image().GetPixelSize(), 0.05, 1e-6);
    // The image's rectangle now bounds the intersection.
    EXPECT_EQ(channel.ImageIntersection(ArrayChannel::Rect(-5, -5, 100, 100)),
              ArrayChannel::Rect(0, 0, 23, 15));

    // Without a common access: an error, nothing loaded, no fault.
    ArrayChannel empty;
    EXPECT_NE(empty.LoadImageA(SmartLoadableFromLibrary<ImageFileAccess>(), false), XERR_NONE);
    EXPECT_FALSE(empty.Image().GetImageRawData());
}

TEST_F(ArrayChannelTiff, KeepsTheDisplaySettingsItWasGiven)
{
    // The settings kept in the channel parameter are applied to the newly
    // loaded image with keepDisplay, and stay in the parameter; without it
    // the image shows the format's settings and the parameter is untouched.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        const auto access = Tiff(keep ? "kept.tif" : "fresh.tif");
        ASSERT_TRUE(access);
        ArrayChannel channel;
        MultiGrayScaleImage::ChannelParameter p;
        ImageDisplayData settings;
        settings.SetPaletteIndex(3);
        settings.SetLowerLevel(100);
        settings.SetUpperLevel(5000);
        p.SetDisplayData(settings);
        channel.SetImageChannelParameter(p);
        ASSERT_EQ(channel.LoadImageA(access, keep), XERR_NONE);
        const ImageDisplayData& shown = channel.Image().GetDisplayData();
        const ImageDisplayData& stored = channel.GetImageChannelParameter().GetDisplayData();
        EXPECT_EQ(stored.GetPaletteIndex(), 3);
        EXPECT_EQ(stored.GetUpperLevel(), 5000);
        if (keep) {
            EXPECT_EQ(shown.GetPaletteIndex(), 3);
            EXPECT_EQ(shown.GetLowerLevel(), 100);
            EXPECT_EQ(shown.GetUpperLevel(), 5000);
        } else {
            EXPECT_NE(shown.GetUpperLevel(), 5000);
        }
    }
}

TEST_F(ArrayChannelTiff, ListsTheEvaluationThenTheImageProperties)
{
    const TimeStamp date(SV::Date(31, 1, 2024), SV::Time(14, 5, 9), TimeZone(60));
    struct Case
    {
        const char* dataFile;
        const char* file;
    };
    // Each load reads its access through: one access per channel.
    int n = 0;
    for (const Case& c : {Case{"/data/run 1/eval.arr", "eval.arr"}, Case{"", ""},
                          Case{"/data/bad\tname.arr", ""}}) {
        SCOPED_TRACE(c.dataFile);
        ArrayChannel channel(nullptr, GrayScaleData(), SV::String(c.dataFile), date);
        ASSERT_EQ(channel.LoadImageA(Tiff("props" + std::to_string(n++) + ".tif"), false),
                  XERR_NONE);
        for (auto kind : {ImageFileAccess::PROPERTY_IMAGE, ImageFileAccess::PROPERTY_SUMMARY}) {
            SCOPED_TRACE(int(kind));
            PropertyList list;
            channel.AddProperties(list, kind);
            ASSERT_GE(list.GetCount(), 4);
            EXPECT_EQ(list[0].GetName().StdString(), "Evaluation file");
            EXPECT_EQ(list[0].GetValue().StdString(), c.file);
            EXPECT_EQ(list[1].GetName().StdString(), "Evaluation date");
            EXPECT_EQ(list[1].GetValue().StdString(),
                      *c.file ? "Wednesday, January 31, 2024, 2:05:09 PM" : "");
            EXPECT_EQ(list[2].GetType(), Property::SEPARATOR);
            EXPECT_EQ(list.GetProperty(SV::String("Digital resolution")).StdString(),
                      "65536, 16 bit per pixel");
            EXPECT_EQ(list.GetProperty(SV::String("Image size")).StdString().rfind("24*16", 0), 0u);
        }
    }

    // The record kind lists only what the image's access lists for it.
    ArrayChannel channel(nullptr, GrayScaleData(), SV::String("/d/e.arr"), date);
    ASSERT_EQ(channel.LoadImageA(Tiff("record.tif"), false), XERR_NONE);
    PropertyList record;
    channel.AddProperties(record, ImageFileAccess::PROPERTY_RECORD);
    EXPECT_EQ(record.FindProperty(SV::String("Evaluation file")), PropertyList::npos);
    EXPECT_NE(record.FindProperty(SV::String("Signature")), PropertyList::npos);
}

// A two-page 16-bit grey TIFF, 12 x 8 pixels: page 0 of level 1000 x + y,
// page 1 of level 7 x + 3 y + 500.
bool WriteTwoPageTiff(const std::string& file)
{
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (!tif) return false;
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(12));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(8));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
        std::vector<uint16_t> line(12);
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 12; ++x)
                line[x] = uint16_t(page ? 7 * x + 3 * y + 500 : 1000 * x + y);
            if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) {
                TIFFClose(tif);
                return false;
            }
        }
        if (!TIFFWriteDirectory(tif)) {
            TIFFClose(tif);
            return false;
        }
    }
    TIFFClose(tif);
    return true;
}

TEST_F(ArrayChannelTiff, EveryChannelOfOneAccessLoadsAndNamesItsImage)
{
    // Regression: the first load used up the common access, so that a
    // second channel loaded from it failed with error 18; and a channel
    // loaded through an access knew no image file name.
    struct Case
    {
        const char* what;
        bool twoPages;
        short index[3]; // the image of each channel, loaded in this order
    };
    const Case cases[] = {
        {"one image, three channels", false, {0, 0, 0}},
        {"two pages, one channel each and the first again", true, {0, 1, 0}},
        {"two pages, the second first", true, {1, 0, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Path("common" + std::to_string(n++) + ".tif");
        SmartLoadableFromLibrary<ImageFileAccess> access;
        if (c.twoPages) {
            SV::TestSupport::EnsureApplication();
            ASSERT_TRUE(WriteTwoPageTiff(file));
            XERROR e = XERR_FAILED;
            access = OpenImage(file, &e);
            ASSERT_EQ(e, XERR_NONE);
        } else {
            access = Tiff(file.substr(file.rfind('/') + 1));
        }
        ASSERT_TRUE(access);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            ArrayChannel channel;
            MultiGrayScaleImage::ChannelParameter p;
            p.SetImageFileIndex(c.index[k]);
            channel.SetImageChannelParameter(p);
            ASSERT_EQ(channel.LoadImageA(access, false), XERR_NONE);
            EXPECT_EQ(channel.GetImageName().StdString(), file);
            EXPECT_FALSE(channel.Image().GetFileFormat().IsEmpty());
            const auto raw = channel.Image().GetImageRawData();
            ASSERT_TRUE(raw);
            const int w = c.twoPages ? 12 : 24, h = c.twoPages ? 8 : 16;
            ASSERT_EQ(raw->GetDataWidth(), w);
            ASSERT_EQ(raw->GetDataHeight(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y)),
                              c.index[k] ? 7 * x + 3 * y + 500 : 1000 * x + y)
                        << "(" << x << ", " << y << ")";
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
