// Colour parameter texts and the colour toggles: painting by state, clicks
// with and without a before-click handler.

#include "gui/color_ctl.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/events.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ColorEx, ParameterTextRoundTrips)
{
    // The text is the class name, then the colour's number, each followed by a space. A colour
    // given by components writes 29 and then its three values.
    const struct
    {
        SV::Color color;
        const char* text;
    } cases[] = {
        {SV::Color(SV::COL_RED), "ColorEx 12 "},
        {SV::Color(10, 20, 30), "ColorEx 29 10 20 30 "},
        {SV::Color(SV::COL_BLACK), "ColorEx 0 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorEx(c.color).GetParam().StdString(), c.text);
        // Reading the text back must give an equal colour, so writer and reader are held to the
        // same format.
        ColorEx read{SV::String(c.text)};
        EXPECT_TRUE(read == c.color) << c.text;
    }
    ColorEx kept(SV::Color(SV::COL_BLUE));
    // The text is well formed apart from its class name, so a reader that skipped the name check
    // would turn blue into red here.
    kept.SetParam("OtherClass 12 ");
    EXPECT_EQ(kept.GetColorName(), SV::COL_BLUE) << "another class name changes nothing";
    kept.SetParam("");
    EXPECT_EQ(kept.GetColorName(), SV::COL_BLUE);
}

// Receives both links of a toggle. A non-zero result from Before refuses the click, and the
// counter shows whether Click was reached.
class Clicks : public SV::LinkHdl
{
public:
    int32_t Before(void*) { return refuse ? 1 : 0; }
    int32_t Click(void*)
    {
        ++clicks;
        return 0;
    }
    bool refuse = false;
    int clicks = 0;
};

struct Toggles : ::testing::Test
{
    void SetUp() override
    {
        // The application has to exist before the first window is made.
        SV::TestSupport::EnsureApplication();
        owner = std::make_unique<SV::Window>(nullptr);
        owner->SetSizePixel(SV::T_SIZE<short>(200, 100));
        owner->Show();
    }
    // Parent of the controls under test. They are locals of the test body, so they are gone before
    // the fixture releases this window.
    std::unique_ptr<SV::Window> owner;
};

TEST_F(Toggles, ClickTogglesUnlessRefusedAndPaintShowsState)
{
    RCheckWindow box(owner.get(), SV::ResId(1), SV::COL_RED);
    box.SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(20, 20));
    box.Show();
    Clicks clicks;
    box.ChangeClickHdl(LINK(&clicks, Clicks, Click));
    box.ChangeBeforeClickHdl(LINK(&clicks, Clicks, Before));
    const SV::T_POINT<short> mid(10, 10);
    // A click is a press and a release at the same point; the pair must change the state once and
    // call the click handler once.
    SV::TestSupport::MouseDown(box, mid, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(box, mid, SV::MOUSE_LEFT);
    EXPECT_EQ(box.GetState(), 1);
    EXPECT_EQ(clicks.clicks, 1);

    // Checked: colour at the ring (pixel 2), white frame inside (pixel 4),
    // colour in the centre.
    const SV::Bitmap shot = box.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(20, 20));
    // Compared as RGB values, since a pixel read from a bitmap need not carry a colour name.
    const SV::RGB8 red = SV::Color::GetNamedRGB(SV::COL_RED);
    const SV::RGB8 white = SV::Color::GetNamedRGB(SV::COL_WHITE);
    EXPECT_TRUE(shot.GetPixelColor(10, 2).GetRGB() == red);
    EXPECT_TRUE(shot.GetPixelColor(10, 4).GetRGB() == white);
    EXPECT_TRUE(shot.GetPixelColor(10, 10).GetRGB() == red);

    // A refused click must leave the state alone and must not reach the click handler either, so
    // the count stays at 1.
    clicks.refuse = true;
    SV::TestSupport::MouseDown(box, mid, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(box, mid, SV::MOUSE_LEFT);
    EXPECT_EQ(box.GetState(), 1) << "the before-click handler keeps the state";
    EXPECT_EQ(clicks.clicks, 1);

    clicks.refuse = false;
    SV::TestSupport::MouseDown(box, mid, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(box, mid, SV::MOUSE_LEFT);
    // The second accepted click takes the state from 1 back to 0.
    EXPECT_EQ(box.GetState(), 0);
    const SV::Bitmap off = box.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(20, 20));
    EXPECT_TRUE(off.GetPixelColor(10, 10).GetRGB() == white) << "unchecked: white centre";
    EXPECT_TRUE(off.GetPixelColor(10, 2).GetRGB() == red) << "the colour stays as a ring";

    // Both setters return the former value: 0 is the state left by the last click, red the colour
    // given to the constructor.
    EXPECT_EQ(box.ChangeState(7), 0);
    EXPECT_EQ(box.ChangeColor(SV::COL_BLUE), SV::COL_RED);
}

TEST_F(Toggles, ColoredCheckControlToggles)
{
    ColoredCheckControl check(owner.get(), static_cast<unsigned short>(0));
    check.SetPosSizePixel(SV::T_POINT<short>(0, 30), SV::T_SIZE<short>(100, 21));
    check.Show();
    EXPECT_EQ(check.GetColor().GetColorName(), SV::COL_DISPLAYBACKGROUND);
    check.ChangeColor(SV::Color(SV::COL_GREEN));
    // Starts from a state that is neither 0 nor 1. A toggle that only tested for non-zero would go
    // to 0 here; the control must go to 1. No before-click handler is set, so this also covers a
    // click without one.
    check.ChangeState(5);
    SV::TestSupport::MouseDown(check, SV::T_POINT<short>(7, 10), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(check, SV::T_POINT<short>(7, 10), SV::MOUSE_LEFT);
    EXPECT_EQ(check.GetState(), 1) << "any state other than 1 becomes 1";
}

} // namespace
