// What the 1D document adds to the profile graph: the label font in tenths
// of a point, the band labels drawn in the label colour, and the cursor
// read-out with its cross lines, empty off the profile.
#include "base/string_util.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

// Draws profile graphs into an off-screen device of 400 by 300 pixels and checks the font, the
// cursor text and the pixels that result. Drawing runs in a fixed order: CoordInit, DrawInit with
// the device, then DrawGraph with the target rectangle. The cursor test reads the profile's map
// only after that, because its expected values are worked out from the drawn view.
class GraphDraw : public d1test::ScreenTest
{
protected:
    // Pen and brush are both white so that the border of the rectangle is blank too; its corners 0
    // and 399, 0 and 299 cover the whole device. The null brush and black pen set afterwards keep
    // later shapes from being filled with white.
    GraphDraw()
    {
        SV::TestSupport::EnsureApplication();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(400, 300));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 399, 299));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
    }
    SV::VirtualDevice dev;
};

TEST_F(GraphDraw, FontHeightsInTenthsOfAPoint)
{
    SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 12));
    // One logical unit is a tenth of a point, so a height of 100 means 100 / 10 = 10 points.
    const SV::MapMode tenths(SV::MAP_POINT, SV::T_POINT<short>(0, 0), SV::Fraction(1, 10),
                             SV::Fraction(1, 10));
    const SV::Font before = dev.GetFont();
    const SV::Font previous = XChangeFont(&dev, font, 100, tenths);
    EXPECT_EQ(previous.GetSize(), before.GetSize()) << "the replaced font comes back";
    // The expected height is converted by the same device, so the check does not depend on its
    // resolution.
    EXPECT_EQ(dev.GetFont().GetSize().Height(),
              dev.LogicToPixel(SV::T_SIZE<short>(0, 10), SV::MapMode(SV::MAP_POINT)).Height())
        << "100 tenths are 10 points";
}

TEST_F(GraphDraw, PipetteReadsTheSampleUnderTheCursor)
{
    Open();
    DrawThree();
    lanes->CoordInit();
    lanes->DrawInit(&dev, lanes);
    lanes->DrawGraph(&dev, SV::T_RECTANGLE<short>(0, 0, 399, 299));
    const std::shared_ptr<ImgProfile> profile = LaneAt(0)->GetImgProfile(0);
    const XMap& map = profile->GetMap();
    const SV::T_RECTANGLE<short> view = map.ViewRect();
    // A view with hardly any width would make the middle column below meaningless.
    ASSERT_GT(view.GetWidth(), 10);
    const short x = short((view.Left() + view.Right()) / 2);
    // The lane index sits in the upper 16 bits of the position code: 0 there is the first lane,
    // and 0xFFFF, used further down, stands for no lane.
    const long lane0 = 0L << 16;
    const SV::String text = lanes->PipetteDraw(&dev, SV::T_POINT<short>(x, view.Top() + 5), lane0);
    // Subtracting the left edge of the data turns the map's x value into a distance from the first
    // sample.
    const double at = map.ToDataX(x) - map.DataRect().Left();
    // The cast cuts off the fraction, so a position of 50.7 reads sample 50. The value comes from
    // the smoothed data, not from the raw samples.
    const double value = profile->GetSmoothData().Y()[size_t(at)];
    // Each number gets its own count of decimals, worked out from its value and the digits set for
    // its axis.
    EXPECT_EQ(text.StdString(),
              StringUtil::StringPrintf(
                  "%.*lf %s   %.*lf %s", PrecisionToKomma(at, lanes->GetXDigits()), at,
                  lanes->GetXUnit().GetStr(), PrecisionToKomma(value, lanes->GetYDigits()), value,
                  lanes->GetYUnit().GetStr())
                  .StdString());
    EXPECT_NE(text.StdString().find("   "), std::string::npos) << "three blanks between";

    EXPECT_TRUE(lanes->PipetteDraw(&dev, SV::T_POINT<short>(x, 10), long(0xFFFF) << 16).IsEmpty())
        << "no lane under the cursor";
    EXPECT_TRUE(
        lanes->PipetteDraw(&dev, SV::T_POINT<short>(short(view.Left() - 50), 10), lane0).IsEmpty())
        << "left of the first sample";
    EXPECT_TRUE(
        lanes->PipetteDraw(&dev, SV::T_POINT<short>(short(view.Right() + 80), 10), lane0).IsEmpty())
        << "beyond the last sample";
}

TEST_F(GraphDraw, BandLabelsInTheLabelColour)
{
    Open();
    DrawThree();
    AddBand(0, 40, 60);
    AddBand(0, 105, 135);
    RegionLabelFormat format = lanes->GetLabel(LaneGraphData::LABEL_GRAPH_BANDS);
    // GetLabel's result is changed as a local copy here and takes effect through SetLabel below.
    format.SetColumnSelection({2});
    // Label font heights are tenths of a point, so 120 gives 12 points.
    SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 120));
    font.ChangeColor(SV::Color(SV::COL_RED));
    format.SetFont(font);
    lanes->SetLabel(LaneGraphData::LABEL_GRAPH_BANDS, format);
    (void)lanes->InitReport();
    (void)List().UnselectAll();
    // Only the lane that holds the two bands stays selected.
    LaneAt(0)->SetSelected(-1, true);
    lanes->CoordInit();
    const auto redPixels = [&] {
        const SV::Bitmap shot =
            dev.GetBitmap(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(400, 300));
        int n = 0;
        for (short y = 0; y < 300; ++y)
            for (short x = 0; x < 400; ++x) {
                const SV::Color c = shot.GetPixelColor(x, y);
                // The comparison adds 1 or 0. Red must exceed both other channels by more than 60:
                // (200, 100, 100) counts, (200, 150, 150) does not, and neither do black, white
                // and grey with their equal channels.
                n += c.GetRed() > c.GetGreen() + 60 && c.GetRed() > c.GetBlue() + 60;
            }
        return n;
    };
    lanes->DrawInit(&dev, lanes);
    lanes->DrawGraph(&dev, SV::T_RECTANGLE<short>(0, 0, 399, 299));
    EXPECT_GT(redPixels(), 12) << "the labels \"1\" and \"2\" in red";
    // The red label font must not stay behind in the device, or whatever is drawn next would take
    // its colour.
    EXPECT_EQ(dev.GetFont().GetColor(), SV::Color(SV::COL_BLACK)) << "the device's font is back";
}

} // namespace VEXA_UNITY_ID
} // namespace
