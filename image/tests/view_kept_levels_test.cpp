// A change of the display table or palette maps the levels the view kept
// of its last picture (and of the overview map) again: the pictures equal
// those read afresh from the image, in every orientation and at zooms
// below, at and above 1/1; a changed image, a new raw data object or a
// new view rectangle are read again.
#include "image/display/gray_scale_image.h"
#include "image/tests/raw_data_fixture.h"
#include "image/tests/view_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using SSize = SV::T_SIZE<short>;

class KeptLevelsTest : public imagetest::RawDataTest
{
protected:
    void SetUp() override
    {
        imagetest::RawDataTest::SetUp();
        SV::TestSupport::EnsureApplication();
    }
    SmartImageFileAccess Grey16(const std::string& name, int32_t w, int32_t h,
                                const std::function<uint16_t(int32_t, int32_t)>& level)
    {
        std::vector<uint16_t> v;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                v.push_back(level(x, y));
        return Image(name, Header(w, h, 16), imagetest::Words(v));
    }
};

struct ShownKept
{
    GrayScaleImage image;
    std::unique_ptr<imagetest::ViewWindow> window;

    XERROR Load(SmartImageFileAccess& a, short w, short h)
    {
        const XERROR e = image.LoadImage(a, false);
        window = std::make_unique<imagetest::ViewWindow>(image, w, h);
        window->SetOutputSizePixel(SSize(w, h));
        return e;
    }
    SingleDIBViewInterface& Dib()
    {
        return *static_cast<SingleDIBViewInterface*>(image.getDIBViewInterface());
    }
};

bool Same(const PackedDIB* a, const PackedDIB* b)
{
    if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return false;
    if (!(a->GetColorTable() == b->GetColorTable())) return false;
    for (int32_t y = 0; y < a->Height(); ++y)
        if (std::memcmp(a->getLine(y), b->getLine(y), size_t(a->Width())) != 0) return false;
    return true;
}

// The view's picture and overview map after the change, and both read
// afresh from the image.
struct Pictures
{
    std::unique_ptr<PackedDIB> view, map, freshView, freshMap;
};

Pictures Take(ShownKept& s)
{
    Pictures p;
    s.Dib().RebuildDIB();
    if (s.Dib().GetDIB()) p.view = std::make_unique<PackedDIB>(*s.Dib().GetDIB());
    p.map.reset(s.Dib().CreateViewMapDIB());
    s.Dib().InvalidateDIB();
    s.Dib().RebuildDIB();
    if (s.Dib().GetDIB()) p.freshView = std::make_unique<PackedDIB>(*s.Dib().GetDIB());
    p.freshMap.reset(s.Dib().CreateViewMapDIB());
    return p;
}

} // namespace

TEST_F(KeptLevelsTest, TableChangesMapTheKeptLevelsLikeAFreshPicture)
{
    SmartImageFileAccess a = Grey16("k.raw", 300, 200, [](int32_t x, int32_t y) {
        return uint16_t((x * 211 + y * 4093 + x * y * 7) & 0xFFFF);
    });
    ShownKept s;
    ASSERT_EQ(s.Load(a, 160, 120), XERR_NONE);
    s.image.GetOutputInterface()->ZoomAll();
    // Each change in turn: the range, the curve, the gamma, the palette
    // inversion, the exposure marks.
    const std::function<void(ImageDisplayData&)> changes[] = {
        [](ImageDisplayData& d) {
            d.ClearAutoRange();
            d.SetLowerLevel(1000);
            d.SetUpperLevel(50000);
        },
        [](ImageDisplayData& d) {
            d.SetActiveTransferIndex(d.GetActiveTransferIndex() == 2 ? 1 : 2);
        },
        [](ImageDisplayData& d) {
            d.SetGamma(d.GetActiveTransferFunction().GetGamma() == 2.5 ? 0.6 : 2.5);
        },
        [](ImageDisplayData& d) { d.SetPaletteInverted(!d.IsPaletteInverted()); },
        [](ImageDisplayData& d) {
            d.SetShowOverExposed(!d.GetShowOverExposed());
            d.SetShowUnderExposed(!d.GetShowUnderExposed());
        },
        [](ImageDisplayData& d) { d.SetLowerLevel(d.GetLowerLevel() + 40); },
    };
    for (short op = 0; op < 8; ++op) {
        s.image.ChangeRotOpView(op);
        for (const SV::Fraction& z : {SV::Fraction(1, 4), SV::Fraction(1, 1), SV::Fraction(4, 1)}) {
            s.image.ZoomToScale(z);
            s.window->Invalidate();
            s.window->Update();
            ASSERT_TRUE(s.Dib().GetDIB());
            int step = 0;
            for (const auto& change : changes) {
                ImageDisplayData d = s.image.GetDisplayData();
                change(d);
                s.image.SetDisplayData(d);
                EXPECT_FALSE(s.Dib().GetDIB()) << "the picture is dropped, change " << step;
                const Pictures p = Take(s);
                EXPECT_TRUE(Same(p.view.get(), p.freshView.get()))
                    << "view, op " << op << " zoom " << z.GetNumerator() << "/"
                    << z.GetDenominator() << " change " << step;
                EXPECT_TRUE(Same(p.map.get(), p.freshMap.get())) << "map, op " << op;
                ++step;
            }
        }
    }
}

TEST_F(KeptLevelsTest, ChangedImagesAreReadAgain)
{
    SmartImageFileAccess a =
        Grey16("a.raw", 64, 48, [](int32_t x, int32_t y) { return uint16_t(x * 1000 + y); });
    ShownKept s;
    ASSERT_EQ(s.Load(a, 100, 80), XERR_NONE);
    s.image.GetOutputInterface()->ZoomAll();
    s.window->Update();
    ASSERT_TRUE(s.Dib().GetDIB());
    ImageDisplayData d = s.image.GetDisplayData();
    d.ClearAutoRange();
    d.SetLowerLevel(0);
    d.SetUpperLevel(65535);
    s.image.SetDisplayData(d);
    s.Dib().RebuildDIB();

    // Another image of the same size in its place, then only the range
    // changes: the picture is that of the new image.
    SmartImageFileAccess b =
        Grey16("b.raw", 64, 48, [](int32_t x, int32_t y) { return uint16_t(65535 - x * 900 - y); });
    ASSERT_EQ(s.image.LoadImage(b, true), XERR_NONE);
    d = s.image.GetDisplayData();
    d.SetUpperLevel(60000);
    s.image.SetDisplayData(d);
    Pictures p = Take(s);
    EXPECT_TRUE(Same(p.view.get(), p.freshView.get())) << "the new raw data is read";
    EXPECT_TRUE(Same(p.map.get(), p.freshMap.get()));

    // A scroll to another part at a larger zoom reads the new rectangle.
    s.image.ZoomToScale(SV::Fraction(4, 1));
    s.image.ScrollTo(SV::T_POINT<int32_t>(40, 30));
    s.window->Update();
    d.SetLowerLevel(100);
    s.image.SetDisplayData(d);
    p = Take(s);
    EXPECT_TRUE(Same(p.view.get(), p.freshView.get())) << "the scrolled view";
}
