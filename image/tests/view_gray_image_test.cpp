// Grey-scale data and channels, output views and the grey-scale image: the
// load checks and the corrected header of non-square pixels, the format's
// display defaults, stored channel and display settings, view geometry
// (zoom all, zoom steps, scrolling, keys, the overview map), pictures in
// every orientation and zoom compared pixel by pixel with the image, and a
// scrolled picture compared with one built anew.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/image_tools.h"
#include "image/tests/raw_data_fixture.h"
#include "image/tests/view_test_util.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using imagetest::S;
using imagetest::ViewWindow;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;

class GrayHolder : public XLoadData
{
public:
    explicit GrayHolder(std::function<void(XLoadList*, short)> fill) : m_fill(std::move(fill)) {}
    void Registrate(XLoadList* list, short mode, void*) override { m_fill(list, mode); }

private:
    std::function<void(XLoadList*, short)> m_fill;
};

XERROR GrayRoundTrip(const std::string& path, XLoadData& out, XLoadData& in)
{
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&out);
        if (e != XERR_NONE) return e;
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&in);
}

// The image with UpdateChanges reachable.
class TestImage : public GrayScaleImage
{
public:
    using GrayScaleImage::UpdateChanges;
};

class GreyViewTest : public imagetest::RawDataTest
{
protected:
    void SetUp() override
    {
        imagetest::RawDataTest::SetUp();
        SV::TestSupport::EnsureApplication();
    }

    // An 8-bit image whose pixel (x, y) is level(x, y).
    SmartImageFileAccess Grey8(const std::string& name, int32_t w, int32_t h,
                               const std::function<int(int32_t, int32_t)>& level)
    {
        std::vector<uint8_t> data(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                data[size_t(y) * size_t(w) + size_t(x)] = uint8_t(level(x, y));
        return Image(name, Header(w, h, 8), data);
    }
    SmartImageFileAccess Flat(const std::string& name, int32_t w, int32_t h)
    {
        return Grey8(name, w, h, [](int32_t x, int32_t y) { return (x + 3 * y) & 0xFF; });
    }
};

// ---------------------------------------------------------------- grey-scale data

TEST_F(GreyViewTest, LoadChecksAccessAndPhotometric)
{
    // An access that is missing gives 18; photometric 0 to 2 load, 3 and an
    // unset one give 33.
    GrayScaleData none;
    SmartImageFileAccess empty;
    EXPECT_EQ(none.LoadRawData(empty), XERR_BADFORMAT);
    EXPECT_FALSE(none.isValid());

    struct Case
    {
        int bits;
        short photometric;
        XERROR expected;
    } cases[] = {{8, 0, XERR_NONE},
                 {8, 1, XERR_NONE},
                 {24, 2, XERR_NONE},
                 {8, 3, XERR_COLORFORMAT},
                 {8, -1, XERR_COLORFORMAT}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "p" + std::to_string(n++) + ".raw";
        SmartImageFileAccess a =
            Image(name, Header(4, 3, c.bits), std::vector<uint8_t>(size_t(4 * 3 * c.bits / 8), 9));
        a->GetFormatInfo().SetPhotometric(c.photometric);
        GrayScaleData d;
        EXPECT_EQ(d.LoadRawData(a), c.expected) << "photometric " << c.photometric;
        EXPECT_EQ(d.isValid(), c.expected == XERR_NONE) << "photometric " << c.photometric;
    }
}

TEST_F(GreyViewTest, NonSquarePixelsCorrectTheHeader)
{
    // x resolution 0.1 and y 0.2 on 100 x 100 pixels become 100 x 200
    // square pixels of 0.1.
    ImageFormatInfo f = Header(100, 100, 8);
    f.SetResolutionUnit(3);
    f.SetXResolution(0.1);
    f.SetYResolution(0.2);
    SmartImageFileAccess a = Image("tall.raw", f, std::vector<uint8_t>(100 * 100, 7));
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    const ImageFormatInfo& h = d.GetFileAccess()->GetFormatInfo();
    EXPECT_EQ(h.GetWidth(), 100);
    EXPECT_EQ(h.GetHeight(), 200) << "height times 1 / proportion";
    EXPECT_DOUBLE_EQ(h.GetXResolution(), 0.1);
    EXPECT_DOUBLE_EQ(h.GetYResolution(), 0.1);
    EXPECT_EQ(d.GetImageRawData()->GetDataHeight(), 200);
    EXPECT_EQ(d.GetDisplayData().GetHistogram(), &d.GetImageRawData()->GetHistogram());
}

TEST_F(GreyViewTest, FormatDisplayAndResolutionDefaults)
{
    // Header levels 0 and 0 mean auto range, others are taken; unit 3 keeps
    // a chosen distance unit and unit 0 resets it to 1, unit unknown.
    SmartImageFileAccess a = Flat("fmt.raw", 8, 8);
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    ImageFormatInfo& f = a->GetFormatInfo();

    f.SetLowerLevel(10);
    f.SetUpperLevel(200);
    f.SetPaletteIndex(2);
    d.SetFormatDisplay();
    EXPECT_FALSE(d.GetDisplayData().IsAutoRange());
    EXPECT_EQ(d.GetDisplayData().GetLowerLevel(), 10);
    EXPECT_EQ(d.GetDisplayData().GetUpperLevel(), 200);
    EXPECT_EQ(d.GetDisplayData().GetPaletteIndex(), 2);
    f.SetLowerLevel(0);
    f.SetUpperLevel(0);
    f.SetPaletteIndex(0);
    d.SetFormatDisplay();
    EXPECT_TRUE(d.GetDisplayData().IsAutoRange());
    EXPECT_EQ(d.GetDisplayData().GetPaletteIndex(), 1) << "header palette 0 is kind 1";

    f.SetResolutionUnit(3);
    d.GetDisplayData().SetDistanceUnit(4);
    d.SetFormatResolution();
    EXPECT_TRUE(d.GetDisplayData().IsUnitKnown());
    EXPECT_EQ(d.GetDisplayData().GetDistanceUnit(), 4) << "the user's unit stays";
    d.GetDisplayData().SetDistanceUnit(0);
    d.SetFormatResolution();
    EXPECT_EQ(d.GetDisplayData().GetDistanceUnit(), 3);
    f.SetResolutionUnit(0);
    d.SetFormatResolution();
    EXPECT_FALSE(d.GetDisplayData().IsUnitKnown());
    EXPECT_EQ(d.GetDisplayData().GetDistanceUnit(), 1);
    f.SetResolutionUnit(9);
    d.SetFormatResolution();
    EXPECT_TRUE(d.GetDisplayData().IsUnitKnown());
    EXPECT_EQ(d.GetDisplayData().GetDistanceUnit(), 0);
}

TEST_F(GreyViewTest, LevelAndActivityColours)
{
    // A level's colour is the palette entry its table entry names; levels
    // beyond the table read as its ends; an activity goes through its level.
    SmartImageFileAccess a = Flat("col.raw", 16, 16);
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    d.BuildTransferLookUp();
    ASSERT_EQ(d.GetTransferLookUp().GetSize(), 256);
    ASSERT_EQ(d.GetPalette().GetEntryCount(), 256);
    for (int32_t level : {0, 17, 40, 255})
        EXPECT_EQ(d.GetLevelColor(level), d.GetPalette().GetColor(d.GetTransferLookUp()[level]))
            << level;
    EXPECT_EQ(d.GetLevelColor(-5), d.GetLevelColor(0));
    EXPECT_EQ(d.GetLevelColor(100000), d.GetLevelColor(255));
    const double act = d.GetImageRawData()->GetLevelActivity(40);
    EXPECT_EQ(d.GetActivityColor(act), d.GetLevelColor(40));
}

TEST_F(GreyViewTest, ChannelAndDisplaySettingsRoundTrip)
{
    // A channel stores its file, format, transformation and display
    // settings; a fresh channel reads them back.
    SmartImageFileAccess a = Flat("chan.raw", 20, 10);
    GrayScaleChannel out;
    ASSERT_EQ(out.LoadImage(a, false), XERR_NONE);
    EXPECT_EQ(out.GetTransferLookUp().GetSize(), 256);
    out.SetTransformation(LinXForm(2.0, 0.0, 0.0, 4.0, 10.0, -3.0));
    ImageDisplayData settings = out.GetDisplayData();
    settings.ClearAutoRange();
    settings.SetLowerLevel(12);
    settings.SetUpperLevel(90);
    settings.SetPaletteIndex(5);
    settings.SetDistanceUnit(3);
    out.SetDisplayData(settings);
    EXPECT_EQ(out.GetDisplayData().GetUpperLevel(), 90);

    GrayHolder w([&](XLoadList* l, short mode) {
        l->Registrate(1, XLoadList::RegisterLink(&out, &GrayScaleChannel::RegistrateChannelInfo));
        l->Registrate(2, XLoadList::RegisterLink(&out, &GrayScaleChannel::RegistrateDisplayInfo));
        (void)mode;
    });
    GrayScaleChannel in;
    GrayHolder r([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink(&in, &GrayScaleChannel::RegistrateChannelInfo));
        l->Registrate(2, XLoadList::RegisterLink(&in, &GrayScaleChannel::RegistrateDisplayInfo));
    });
    ASSERT_EQ(GrayRoundTrip(m_dir / "channel.vd", w, r), XERR_NONE);
    EXPECT_EQ(in.GetFileName(), a->GetFileInfo().GetParameterFileName());
    EXPECT_EQ(in.GetFileFormat(), a->GetFormatDescription().GetName());
    EXPECT_FALSE(in.GetFileFormat().IsEmpty());
    EXPECT_TRUE(in.GetTransformation() == out.GetTransformation());
    const DPoint p = in.GetTransformation().TranslateDouble(DPoint(1.0, 1.0));
    const DPoint q = in.GetInversTransformation().TranslateDouble(p);
    EXPECT_NEAR(q.X(), 1.0, 1e-12) << "the inverse maps back";
    EXPECT_NEAR(q.Y(), 1.0, 1e-12);
    EXPECT_FALSE(p.X() == 1.0 && p.Y() == 1.0);
    const ImageDisplayData& got = in.GetDisplayData();
    EXPECT_FALSE(got.IsAutoRange());
    EXPECT_EQ(got.GetLowerLevel(), 12);
    EXPECT_EQ(got.GetUpperLevel(), 90);
    EXPECT_EQ(got.GetPaletteIndex(), 5);
    EXPECT_EQ(got.GetDistanceUnit(), 3);

    // The read settings survive loading the image with the keep flag.
    ASSERT_EQ(in.LoadImage(in.GetFileName(), in.GetFileFormat(), true), XERR_NONE);
    EXPECT_EQ(in.GetDisplayData().GetUpperLevel(), 90);
    EXPECT_EQ(in.GetDisplayData().GetPaletteIndex(), 5);
    EXPECT_EQ(in.GetLevelColor(50), out.GetLevelColor(50));
}

// ---------------------------------------------------------------- view geometry

struct Shown
{
    TestImage image;
    std::unique_ptr<ViewWindow> window;

    // The image in a window of that output size (bars included).
    XERROR Load(SmartImageFileAccess& a, short w, short h)
    {
        const XERROR e = image.LoadImage(a, false);
        window = std::make_unique<ViewWindow>(image, w, h);
        window->SetOutputSizePixel(SSize(w, h));
        return e;
    }
    OutputViewInterface& View() { return *image.GetOutputInterface(); }
    SingleDIBViewInterface& Dib()
    {
        return *static_cast<SingleDIBViewInterface*>(image.getDIBViewInterface());
    }
};

TEST_F(GreyViewTest, ZoomAllFitsByPowersOfTwo)
{
    // 1000 x 500 in 400 x 400 is shown at 1/4, 250 x 125 centred in what
    // the scroll bars leave of the window (they stay shown, inactive: at
    // (75, 137) less half a bar); 10 x 10 in 1000 x 1000 at 64/1; a
    // quarter turn exchanges width and height before the zoom is chosen.
    {
        SmartImageFileAccess a = Flat("wide.raw", 1000, 500);
        Shown s;
        ASSERT_EQ(s.Load(a, 400, 400), XERR_NONE);
        s.View().ZoomAll();
        EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(1, 4));
        const SSize out = s.window->Scroller().GetOutputSizePixel();
        const short x = short((out.Width() - 250) / 2), y = short((out.Height() - 125) / 2);
        EXPECT_EQ(out.Width(), 400 - s.window->Scroller().GetScrollWidthPixel());
        EXPECT_EQ(s.image.GetDeviceDataRect(), SRect(x, y, short(x + 249), short(y + 124)));
        EXPECT_EQ(s.image.GetRawDataRect(), LRect(0, 0, 999, 499));
    }
    {
        SmartImageFileAccess a = Flat("tiny.raw", 10, 10);
        Shown s;
        ASSERT_EQ(s.Load(a, 1000, 1000), XERR_NONE);
        s.View().ZoomAll();
        EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(64, 1));
    }
    for (short op : {0, 2}) {
        SmartImageFileAccess a = Flat("long" + std::to_string(op) + ".raw", 800, 100);
        Shown s;
        ASSERT_EQ(s.Load(a, 400, 1000), XERR_NONE);
        s.image.GetOutput().SetRotOp(op);
        s.View().ZoomAll();
        EXPECT_EQ(s.image.GetZoomScale(), op == 0 ? SV::Fraction(1, 2) : SV::Fraction(1, 1))
            << "operation " << op;
    }
}

// The view's protected alignment, reached for the test.
struct Aligner : OutputViewInterface
{
    using OutputViewInterface::AlignRaw;
    using OutputViewInterface::OutputViewInterface;
};

TEST_F(GreyViewTest, AlignmentKeepsANegativeLeftAndTopAndZoomAllCentresOnTheArea)
{
    // Regression: a negative left or top was rounded toward zero, so at
    // reduced zooms the view lost its first column; ZoomAll centred on the
    // area's size instead of the area itself.
    SmartImageFileAccess a = Flat("align.raw", 400, 300);
    Shown s;
    ASSERT_EQ(s.Load(a, 200, 200), XERR_NONE);
    s.image.GetOutput().SetFullAreas(LRect(-7, -6, 392, 293), LRect(-107, -106, 492, 393));
    s.image.ZoomToScale(SV::Fraction(1, 4));
    Aligner aligner(s.image);
    // A view larger than the image holds the image, from its first column
    // and row down to a multiple of 4, not up to -4; never a shift into the
    // margin, which no scroll position could take back (the picture was
    // drawn off its place and its last rows could not be reached).
    for (const LRect& view : {LRect(-7, -6, 492, 393), LRect(-90, 40, 409, 439)}) {
        const LRect r = aligner.AlignRaw(view);
        EXPECT_EQ(r, LRect(-8, -8, 395, 295)) << view.Left() << ", " << view.Top();
    }
    // A view smaller than the image stays inside it.
    EXPECT_EQ(aligner.AlignRaw(LRect(-9, -8, 90, 91)).TopLeft(), LPoint(-7, -6));
    EXPECT_EQ(aligner.AlignRaw(LRect(5, 6, 104, 105)).TopLeft(), LPoint(4, 4));

    // An area of the image that does not start at (0, 0).
    SmartImageFileAccess b = Flat("area.raw", 2000, 1500);
    Shown t;
    ASSERT_EQ(t.Load(b, 800, 800), XERR_NONE);
    t.image.GetOutput().SetFullAreas(LRect(1500, 1000, 1699, 1099), LRect(0, 0, 1999, 1499));
    t.View().ZoomAll();
    const LRect shown = t.image.GetRawDataRect();
    EXPECT_LE(shown.Left(), 1500) << shown.Left() << ", " << shown.Right();
    EXPECT_GE(shown.Right(), 1699);
    EXPECT_LE(shown.Top(), 1000);
    EXPECT_GE(shown.Bottom(), 1099);
}

TEST_F(GreyViewTest, ZoomMenuMouseStepsAndLimits)
{
    // Menu id 32767 is 1/1 and 32770 8/1; the left zoom doubles up to
    // 128/1 and then beeps; a small image refuses a reduction.
    SmartImageFileAccess a = Flat("menu.raw", 100, 80);
    Shown s;
    ASSERT_EQ(s.Load(a, 300, 300), XERR_NONE);
    s.View().ZoomAll();
    SV::Menu menu;
    menu.InsertItem(32767, S("1:1"));
    menu.InsertItem(32770, S("8:1"));
    menu.ChangeSelectHdl(LINK(&s.image, OutputView, ZoomSelectHdl));
    ASSERT_TRUE(menu.SelectItem(32770));
    EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(8, 1));
    ASSERT_TRUE(menu.SelectItem(32767));
    EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(1, 1));

    XMouse mouse;
    mouse.ChangeEvent(SV::MouseEvent(SPoint(50, 40)));
    s.image.ZoomToScale(SV::Fraction(64, 1));
    ASSERT_EQ(s.image.GetZoomScale(), SV::Fraction(64, 1));
    s.image.ZoomLeft(&mouse);
    EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(128, 1));
    s.image.ZoomLeft(&mouse);
    EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(128, 1)) << "refused above 64/1";
    s.image.ZoomRight(&mouse);
    EXPECT_EQ(s.image.GetZoomScale(), SV::Fraction(64, 1));

    SmartImageFileAccess b = Flat("small.raw", 40, 20);
    Shown t;
    ASSERT_EQ(t.Load(b, 300, 300), XERR_NONE);
    t.View().ZoomAll();
    t.image.ZoomToScale(SV::Fraction(1, 2));
    ASSERT_EQ(t.image.GetZoomScale(), SV::Fraction(1, 2));
    t.image.ZoomRight(&mouse);
    EXPECT_EQ(t.image.GetZoomScale(), SV::Fraction(1, 2)) << "20 x 10 pixels are not reduced";
}

TEST_F(GreyViewTest, ScrollToKeysAndHand)
{
    // A visible point does not scroll; an invisible one is centred; cursor
    // keys move one raw pixel, other keys nothing; the hand drags the
    // picture with the pointer.
    SmartImageFileAccess a = Flat("scroll.raw", 600, 400);
    Shown s;
    ASSERT_EQ(s.Load(a, 200, 150), XERR_NONE);
    s.View().ZoomAll();
    s.image.ZoomToScale(SV::Fraction(1, 1));
    const LRect start = s.image.GetOutput().GetRawWorkRect();
    ASSERT_FALSE(start.IsEmpty());
    EXPECT_FALSE(s.image.ScrollTo(start.Center()));
    EXPECT_EQ(s.image.GetOutput().GetRawWorkRect(), start);
    EXPECT_TRUE(s.image.ScrollTo(LPoint(400, 300)));
    const LRect moved = s.image.GetOutput().GetRawWorkRect();
    EXPECT_TRUE(moved.IsInside(LPoint(400, 300)));
    EXPECT_NEAR(moved.Center().X(), 400, 1);

    XKey key;
    key.LinkKey(XKeyAction(SV::Link(), LINK(&s.image, OutputView, KeyMove),
                           LINK(&s.image, OutputView, KeyMove)));
    SV::KeyEvent right(0, SV::KeyCode(1027));
    key.KeyInput(s.window.get(), right, nullptr);
    EXPECT_EQ(s.image.GetOutput().GetRawWorkRect().Left(), moved.Left() + 1);
    SV::KeyEvent other(0, SV::KeyCode(1290));
    key.KeyInput(s.window.get(), other, nullptr);
    EXPECT_EQ(s.image.GetOutput().GetRawWorkRect().Left(), moved.Left() + 1);

    const LRect before = s.image.GetOutput().GetRawWorkRect();
    XMouse mouse;
    mouse.ChangeFirstMouse(XMouseAction(LINK(&s.image, OutputView, HandDown), SV::Link(),
                                        LINK(&s.image, OutputView, HandMove)));
    mouse.Down(s.window.get(), SV::MouseEvent(SPoint(100, 80), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_TRUE(s.image.HandRight(&mouse));
    mouse.Move(s.window.get(), SV::MouseEvent(SPoint(90, 75), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_EQ(s.image.GetOutput().GetRawWorkRect().Left(), before.Left() + 10);
    EXPECT_EQ(s.image.GetOutput().GetRawWorkRect().Top(), before.Top() + 5);
    mouse.Up(s.window.get(), SV::MouseEvent(SPoint(90, 75), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_FALSE(s.image.HandRight(&mouse));
}

TEST_F(GreyViewTest, OverviewMapAndMetafile)
{
    // A 1000 x 600 image's map is drawn at 1/8 (125 x 75); a view whose
    // interface draws nothing beside the picture gives an empty metafile.
    SmartImageFileAccess a = Flat("map.raw", 1000, 600);
    Shown s;
    ASSERT_EQ(s.Load(a, 400, 400), XERR_NONE);
    s.View().ZoomAll();
    std::unique_ptr<PackedDIB> map(s.Dib().CreateViewMapDIB());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Width(), 125);
    EXPECT_EQ(map->Height(), 75);
    s.image.ChangeRotOpView(2);
    map.reset(s.Dib().CreateViewMapDIB());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Width(), 75) << "turned maps exchange their sides";
    EXPECT_EQ(s.image.BuildMetaFile().GetActionCount(), 0u);
}

// ---------------------------------------------------------------- pictures

using imagetest::Source;

TEST_F(GreyViewTest, PicturesMatchTheImageInEveryOrientationAndZoom)
{
    // Every device pixel of the shown picture has the colour of the image
    // pixel that the zoom and the orientation put under it, and the frame
    // lies one pixel outside the picture.
    const int32_t w = 48, h = 32;
    auto level = [](int32_t x, int32_t y) { return 10 + 2 * ((x / 4) * 8 + (y / 4)); };
    SmartImageFileAccess a = Grey8("pic.raw", w, h, level);
    Shown s;
    ASSERT_EQ(s.Load(a, 260, 260), XERR_NONE);
    ImageDisplayData range = s.image.GetDisplayData();
    range.ClearAutoRange();
    range.SetLowerLevel(0);
    range.SetUpperLevel(255);
    s.image.SetDisplayData(range);
    for (int32_t l = 10; l < 10 + 2 * 95; l += 2)
        ASSERT_NE(s.image.GetLevelColor(l).GetRed() >> 8,
                  s.image.GetLevelColor(l + 2).GetRed() >> 8)
            << "levels " << l << " and " << l + 2 << " tell apart";
    s.View().ZoomAll();

    const SV::Fraction zooms[] = {SV::Fraction(1, 4), SV::Fraction(1, 2), SV::Fraction(1, 1),
                                  SV::Fraction(2, 1), SV::Fraction(4, 1)};
    for (short op = 0; op < 8; ++op) {
        s.image.ChangeRotOpView(op);
        for (const SV::Fraction& z : zooms) {
            s.image.ZoomToScale(z);
            ASSERT_EQ(s.image.GetZoomScale(), z);
            s.window->Invalidate();
            s.window->Update();
            const SRect d = s.image.GetDeviceDataRect();
            const int32_t num = z.GetNumerator(), den = z.GetDenominator();
            const int32_t pw = (op & 2) ? h : w, ph = (op & 2) ? w : h;
            ASSERT_EQ(d.GetWidth(), pw * num / den) << "op " << op << " zoom " << num << "/" << den;
            ASSERT_EQ(d.GetHeight(), ph * num / den) << "op " << op;
            const SV::Bitmap shot =
                s.window->GetBitmap(SPoint(short(d.Left() - 1), short(d.Top() - 1)),
                                    SSize(short(d.GetWidth() + 2), short(d.GetHeight() + 2)));
            int wrong = 0;
            for (int32_t v = 0; v < d.GetHeight(); ++v) {
                for (int32_t u = 0; u < d.GetWidth(); ++u) {
                    const LPoint p = Source(op, w, h, u * den / num, v * den / num);
                    const SV::Color want = s.image.GetLevelColor(level(p.X(), p.Y()));
                    const SV::Color got = shot.GetPixelColor(short(u + 1), short(v + 1));
                    if ((got.GetRed() >> 8) != (want.GetRed() >> 8) ||
                        (got.GetGreen() >> 8) != (want.GetGreen() >> 8) ||
                        (got.GetBlue() >> 8) != (want.GetBlue() >> 8))
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "op " << op << " zoom " << num << "/" << den;
            const SV::Color frame = shot.GetPixelColor(0, 0);
            EXPECT_EQ(frame.GetRed() >> 8, 0) << "frame, op " << op;
        }
    }

    // Outside the picture the window is filled with colour 8.
    const SV::Color outside = s.window->GetBitmap(SPoint(0, 0), SSize(1, 1)).GetPixelColor(0, 0);
    const SV::Color gray{SV::COL_GRAY};
    EXPECT_EQ(outside.GetRed() >> 8, gray.GetRed() >> 8);
    EXPECT_EQ(outside.GetBlue() >> 8, gray.GetBlue() >> 8);

    // What the user sees, read by another program: the grabbed window's
    // pixels at the picture's corners (orientation 5, zoom 2).
    s.image.ChangeRotOpView(5);
    s.image.ZoomToScale(SV::Fraction(2, 1));
    const std::string png = m_dir / "view.png";
    ASSERT_TRUE(SV::TestSupport::GrabOutputToPng(*s.window, png.c_str()));
    const SRect d = s.image.GetDeviceDataRect();
    const std::string out = imagetest::Python(
        m_dir,
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
        "for a in sys.argv[2:]:\n    x, y = map(int, a.split(','))\n"
        "    print(im.getpixel((x, y))[0], end=' ')\n",
        png + " " + std::to_string(d.Left()) + "," + std::to_string(d.Top()) + " " +
            std::to_string(d.Right()) + "," + std::to_string(d.Bottom()));
    std::string want;
    for (const LPoint& p : {Source(5, w, h, 0, 0), Source(5, w, h, w - 1, h - 1)})
        want += std::to_string(s.image.GetLevelColor(level(p.X(), p.Y())).GetRed() >> 8) + " ";
    EXPECT_EQ(out, want) << "Pillow reads the grabbed view";
}

TEST_F(GreyViewTest, ScrolledPictureEqualsARebuiltOne)
{
    // Scrolling by 32 raw pixels shifts the picture and builds only the
    // bands that come in; the result equals the picture built anew, in
    // every orientation and at zooms below, at and above 1/1. A step of
    // more than half the picture drops it; the next paint rebuilds it.
    SmartImageFileAccess a =
        Grey8("big.raw", 800, 600, [](int32_t x, int32_t y) { return (x * 7 + y * 13) & 0xFF; });
    Shown s;
    ASSERT_EQ(s.Load(a, 260, 220), XERR_NONE);
    s.View().ZoomAll();
    auto same = [](const PackedDIB& p, const PackedDIB& q) {
        if (p.Width() != q.Width() || p.Height() != q.Height()) return false;
        for (int32_t y = 0; y < p.Height(); ++y)
            if (std::memcmp(p.getLine(y), q.getLine(y), size_t(p.Width())) != 0) return false;
        return true;
    };
    for (short op = 0; op < 8; ++op) {
        s.image.ChangeRotOpView(op);
        for (const SV::Fraction& z : {SV::Fraction(1, 2), SV::Fraction(1, 1), SV::Fraction(2, 1)}) {
            s.image.ZoomToScale(z);
            s.image.ScrollTo(LPoint(400, 300));
            s.window->Update();
            ASSERT_TRUE(s.Dib().GetDIB()) << "op " << op;
            for (const LPoint& step : {LPoint(32, 0), LPoint(0, 32), LPoint(-32, -32)}) {
                s.image.ScrollBy(step);
                ASSERT_TRUE(s.Dib().GetDIB()) << "kept, op " << op << " zoom " << z.GetNumerator()
                                              << "/" << z.GetDenominator();
                const PackedDIB scrolled(*s.Dib().GetDIB());
                s.Dib().InvalidateDIB();
                s.Dib().RebuildDIB();
                ASSERT_TRUE(s.Dib().GetDIB());
                EXPECT_TRUE(same(scrolled, *s.Dib().GetDIB()))
                    << "op " << op << " zoom " << z.GetNumerator() << "/" << z.GetDenominator()
                    << " step " << step.X() << "," << step.Y();
            }
        }
    }
    s.image.ChangeRotOpView(0);
    s.image.ZoomToScale(SV::Fraction(1, 1));
    s.image.ScrollTo(LPoint(0, 0));
    s.window->Update();
    ASSERT_TRUE(s.Dib().GetDIB());
    s.image.ScrollBy(LPoint(200, 0));
    EXPECT_FALSE(s.Dib().GetDIB()) << "more than half the width is dropped";
    s.window->Invalidate();
    s.window->Update();
    EXPECT_TRUE(s.Dib().GetDIB());
}

// ---------------------------------------------------------------- grey-scale image

TEST_F(GreyViewTest, ImageLoadMatchesPaletteToPhotometric)
{
    // Header palette 1 gives kind 0, which photometric 0 shows inverted;
    // stored negative levels read as their low 16 bits with the keep flag.
    SmartImageFileAccess a = Flat("kind.raw", 16, 16);
    a->GetFormatInfo().SetPaletteIndex(1);
    TestImage img;
    ASSERT_EQ(img.LoadImage(a, false), XERR_NONE);
    EXPECT_EQ(img.GetDisplayData().GetPaletteIndex(), 0);
    EXPECT_TRUE(img.GetDisplayData().IsPaletteInverted());
    EXPECT_EQ(img.GetOutput().GetFullDataRect(), LRect(0, 0, 15, 15));

    std::vector<uint16_t> words(16 * 16, 1000);
    SmartImageFileAccess b = Image("w16.raw", Header(16, 16, 16), imagetest::Words(words));
    TestImage kept;
    ImageDisplayData stored = kept.GetDisplayData();
    stored.ClearAutoRange();
    stored.SetLowerLevel(-32768);
    stored.SetUpperLevel(-1);
    kept.GetDisplayData() = stored;
    ASSERT_EQ(kept.LoadImage(b, true), XERR_NONE);
    EXPECT_EQ(kept.GetDisplayData().GetLowerLevel(), 32768);
    EXPECT_EQ(kept.GetDisplayData().GetUpperLevel(), 65535);

    // The range of the header only without auto range and with an upper
    // level above 0.
    b->GetFormatInfo().SetLowerLevel(5);
    b->GetFormatInfo().SetUpperLevel(0);
    ASSERT_TRUE(kept.UpdateChanges(GrayScaleImage::UPDATE_RANGE));
    EXPECT_EQ(kept.GetDisplayData().GetUpperLevel(), 65535);
    b->GetFormatInfo().SetUpperLevel(900);
    ASSERT_TRUE(kept.UpdateChanges(GrayScaleImage::UPDATE_RANGE));
    EXPECT_EQ(kept.GetDisplayData().GetLowerLevel(), 5);
    EXPECT_EQ(kept.GetDisplayData().GetUpperLevel(), 900);
    kept.GetDisplayData().SetAutoRange();
    const int32_t autoUpper = kept.GetDisplayData().GetUpperLevel();
    b->GetFormatInfo().SetUpperLevel(700);
    ASSERT_TRUE(kept.UpdateChanges(GrayScaleImage::UPDATE_RANGE));
    EXPECT_EQ(kept.GetDisplayData().GetUpperLevel(), autoUpper);
    TestImage empty;
    EXPECT_FALSE(empty.UpdateChanges(0x3F)) << "nothing to update without raw data";
}

TEST_F(GreyViewTest, CutsCopyTheOverlapIntoNewFiles)
{
    // The empty rectangle cuts the whole image, an area past the edge only
    // the overlap; the cut's pixels are the image's and it keeps the data
    // interpretation.
    auto level = [](int32_t x, int32_t y) { return (x * 5 + y * 11) & 0xFF; };
    SmartImageFileAccess a = Grey8("cut.raw", 30, 20, level);
    GrayScaleImage img;
    ASSERT_EQ(img.LoadImage(a, false), XERR_NONE);
    XERROR e = XERR_FAILED;
    std::unique_ptr<GrayScaleImage> whole(img.CreateCut(LRect(), e));
    ASSERT_EQ(e, XERR_NONE);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetImageRawData()->GetDataSize(), (SV::T_SIZE<int32_t>(30, 20)));
    std::unique_ptr<GrayScaleImage> part(img.CreateCut(LRect(25, 15, 40, 40), e));
    ASSERT_EQ(e, XERR_NONE);
    ASSERT_TRUE(part);
    ASSERT_EQ(part->GetImageRawData()->GetDataSize(), (SV::T_SIZE<int32_t>(5, 5)));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(part->GetImageRawData()->GetPixelLevel(LPoint(x, y)), level(x + 25, y + 15))
                << x << "," << y;
    EXPECT_EQ(part->GetDataInterpretation(), img.GetDataInterpretation());
    EXPECT_FALSE(part->GetDisplayData().IsAutoRange()) << "a copy fixes the range";
}

TEST_F(GreyViewTest, DisplaySettingsRedrawOnlyWhenThePictureChanges)
{
    // A new distance unit changes the view resolution and keeps the
    // picture; a new range drops it.
    SmartImageFileAccess a = Flat("disp.raw", 64, 64);
    Shown s;
    ASSERT_EQ(s.Load(a, 200, 200), XERR_NONE);
    s.View().ZoomAll();
    s.window->Update();
    ASSERT_TRUE(s.Dib().GetDIB());
    ImageDisplayData d = s.image.GetDisplayData();
    d.ClearAutoRange();
    d.SetUpperLevel(200);
    s.image.SetDisplayData(d);
    s.window->Update();
    ASSERT_TRUE(s.Dib().GetDIB());
    d.SetDistanceUnit(4);
    s.image.SetDisplayData(d);
    EXPECT_EQ(s.image.GetViewResolution().GetUnit(), 4);
    EXPECT_TRUE(s.Dib().GetDIB()) << "units alone redraw nothing";
    d.SetUpperLevel(20);
    s.image.SetDisplayData(d);
    EXPECT_FALSE(s.Dib().GetDIB());
}

TEST_F(GreyViewTest, FailedLoadKeepsTheHistogramTheSettingsUse)
{
    // A load that fails after the first one succeeded leaves the loaded
    // data and the histogram the display settings refer to in place.
    SmartImageFileAccess a = Flat("good.raw", 16, 16);
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    const Histogram* h = d.GetDisplayData().GetHistogram();
    ASSERT_EQ(h, &d.GetImageRawData()->GetHistogram());
    const int32_t upper = d.GetDisplayData().GetUpperLevel();
    ::setenv("VEXA_RAW_FAULTS", "read=3", 1);
    SmartImageFileAccess b = Flat("bad.raw", 16, 16);
    EXPECT_NE(d.LoadRawData(b), XERR_NONE);
    ::unsetenv("VEXA_RAW_FAULTS");
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.GetDisplayData().GetHistogram(), &d.GetImageRawData()->GetHistogram());
    EXPECT_EQ(d.GetDisplayData().GetHistogram()->GetLevels(), 256) << "still readable";
    EXPECT_EQ(d.GetDisplayData().GetUpperLevel(), upper);
}

TEST_F(GreyViewTest, RebindingNeedsTheSameImageSize)
{
    // Another access on an image of the same size rebinds the data; one of
    // another size gives 18 and keeps the old access.
    SmartImageFileAccess a = Flat("one.raw", 12, 10);
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    Flat("two.raw", 12, 10);
    XERROR e = XERR_FAILED;
    SmartImageFileAccess same(ImageFileAccess::Make(S(Path("two.raw")), "", &e, false));
    ASSERT_TRUE(same);
    same->SetFileName(S(Path("two.raw")));
    EXPECT_EQ(d.SetFileAccess(same), XERR_NONE);
    EXPECT_TRUE(d.GetFileAccess() == same);
    Flat("three.raw", 13, 10);
    SmartImageFileAccess other(ImageFileAccess::Make(S(Path("three.raw")), "", &e, false));
    ASSERT_TRUE(other);
    other->SetFileName(S(Path("three.raw")));
    EXPECT_EQ(d.SetFileAccess(other), XERR_BADFORMAT);
    EXPECT_TRUE(d.GetFileAccess() == same);
}

TEST_F(GreyViewTest, BitmapsOfOutputsAndAreas)
{
    // The picture of an output's device rectangle is the stretched pixel
    // rectangle under it; a rectangle beside the image gives none; the
    // bitmap of an area has the device rectangle's size.
    SmartImageFileAccess a = Flat("dib.raw", 40, 30);
    GrayScaleData d;
    ASSERT_EQ(d.LoadRawData(a), XERR_NONE);
    d.BuildTransferLookUp();
    XOutput out(LRect(0, 0, 39, 29), SRect(0, 0, 79, 59), 0);
    out.SetFullAreas(LRect(0, 0, 39, 29), LRect(0, 0, 39, 29));
    std::unique_ptr<PackedDIB> dib(d.BuildDIB(SRect(0, 0, 79, 59), out, SV::Fraction(2, 1)));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), 80);
    EXPECT_EQ(dib->Height(), 60);
    std::unique_ptr<PackedDIB> direct(d.GetImageRawData()->StretchDIB(
        LRect(0, 0, 39, 29), SRect(0, 0, 79, 59), d.GetPalette(), d.GetTransferLookUp(), 0));
    ASSERT_TRUE(direct);
    for (int32_t y = 0; y < 60; ++y)
        ASSERT_EQ(std::memcmp(dib->getLine(y), direct->getLine(y), 80), 0) << "line " << y;
    std::unique_ptr<PackedDIB> beside(
        d.BuildDIB(SRect(200, 200, 220, 220), out, SV::Fraction(2, 1)));
    EXPECT_FALSE(beside);
    const SV::Bitmap bmp =
        d.BuildBitmap(LRect(0, 0, 19, 9), SRect(0, 0, 9, 4), 0, d.GetPalette(), true);
    EXPECT_EQ(bmp.GetSizePixel(), SSize(10, 5));
    GrayScaleData empty;
    EXPECT_TRUE(
        empty.BuildBitmap(LRect(0, 0, 1, 1), SRect(0, 0, 1, 1), 0, SV::Palette(), false).IsEmpty());
}

TEST_F(GreyViewTest, ToolsOnCutsAndFittedWindows)
{
    // A tool on the area (10, 10)-(19, 19) gives a 10 x 10 image from this
    // image's pixels (the filter descriptors change nothing); the window
    // fits the picture at the current zoom.
    auto level = [](int32_t x, int32_t y) { return (x * 3 + y * 5) & 0xFF; };
    SmartImageFileAccess a = Grey8("tool.raw", 40, 30, level);
    Shown s;
    ASSERT_EQ(s.Load(a, 600, 600), XERR_NONE);
    ImageStdFilter filter(ImageStdFilter::Binomial5x5, false);
    XERROR e = XERR_FAILED;
    std::unique_ptr<GrayScaleImage> cut(s.image.CreateAndApply(filter, LRect(10, 10, 19, 19), e));
    ASSERT_EQ(e, XERR_NONE);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->GetImageRawData()->GetDataSize(), (SV::T_SIZE<int32_t>(10, 10)));
    EXPECT_EQ(cut->GetImageRawData()->GetPixelLevel(LPoint(3, 4)), level(13, 14));

    s.View().ZoomAll();
    s.image.SetZoomScale(SV::Fraction(2, 1));
    s.View().FitWindow();
    EXPECT_EQ(s.window->GetOutputSizePixel(), SSize(80, 60)) << "40 x 30 pixels at 2/1";
}

class Drawing : public SingleDIBViewInterface
{
public:
    using SingleDIBViewInterface::SingleDIBViewInterface;
    bool Draw(XOutput& output, DRAW_OUTPUT kind) override
    {
        kinds.push_back(kind);
        output.DrawRect(output.GetFullDataRect(), false);
        return true;
    }
    PackedDIB* CreateDIB(const LRect&, const SRect&, short) const override { return nullptr; }
    std::vector<int> kinds;
};

TEST(OutputView, MetafileOfTheWholeImage)
{
    // The metafile is drawn by the interface as kind 2 on 1200 x 900
    // pixels.
    OutputView view;
    view.GetOutput().SetFullAreas(LRect(0, 0, 99, 49), LRect(0, 0, 99, 49));
    auto iface = std::make_shared<Drawing>(view);
    view.SetOutputInterface(iface);
    SV::TestSupport::EnsureApplication();
    const SV::GDIMetaFile meta = view.BuildMetaFile();
    ASSERT_EQ(iface->kinds.size(), 1u);
    EXPECT_EQ(iface->kinds[0], DRAW_METAFILE);
    EXPECT_GT(meta.GetActionCount(), 0u);
    EXPECT_EQ(meta.GetPrefSize(), SSize(1200, 900));
}

// ---------------------------------------------------------------- several pictures

class TwoChannels : public MultiDIBViewInterface
{
public:
    using MultiDIBViewInterface::MultiDIBViewInterface;
    void RebuildDIB() override
    {
        m_dibs.Clear();
        for (int i = 0; i < 2; ++i)
            m_dibs.AddDIB(SmartDIB(BuildChannelDIB(i, SRect(0, 0, 9, 9))));
    }
    PackedDIB* BuildOverlaidDIB(const SRect& r) override { return BuildChannelDIB(0, r); }
    PackedDIB* BuildChannelDIB(int32_t, const SRect& r) override
    {
        return new PackedDIB(SSize(short(r.GetWidth()), short(r.GetHeight())), SV::Palette(256));
    }
};

TEST(MultiDIBView, ChannelPicturesInvalidateOneOrAll)
{
    // A channel index drops that channel's picture; -1 or one past the list
    // drops them all.
    OutputView view;
    TwoChannels iface(view);
    iface.RebuildDIB();
    ASSERT_EQ(iface.GetDIBs().size(), 2u);
    iface.InvalidateChannelDIB(1);
    EXPECT_TRUE(iface.GetDIBs()[0]);
    EXPECT_FALSE(iface.GetDIBs()[1]);
    iface.InvalidateChannelDIB(-1);
    EXPECT_FALSE(iface.GetDIBs().HasEntries());
    iface.RebuildDIB();
    iface.InvalidateChannelDIB(2);
    EXPECT_FALSE(iface.GetDIBs().HasEntries());
}

} // namespace
