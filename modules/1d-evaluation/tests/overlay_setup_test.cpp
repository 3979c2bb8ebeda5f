// The label set-up panels of the 1D document: the image panel's two pages
// with their marks in the lane data's draw flags, the profile page's marks
// in the lane list's band mark flags (stored as the boxes show them, also
// when disabled), and the unit text beside the size field.
#include "modules/1d-evaluation/lane_overlay_setup.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

class OverlaySetup : public d1test::ScreenTest
{
protected:
    OverlaySetup() { SV::TestSupport::EnsureApplication(); }
};

TEST_F(OverlaySetup, ProfilePageStoresTheBoxesAsTheyAre)
{
    Open();
    DrawThree();
    List().SetFlagsInPattern(D1MARK_MASK, D1MARK_DRAW_PEAKS | D1MARK_CLEARED);
    std::unique_ptr<DlgPanelWindow> panel(doc->CreatePanelWindow(nullptr, LaneDoc::XID, 1100));
    auto* profile = dynamic_cast<OverlaySetupPanelForPeaksOnProfile*>(panel.get());
    ASSERT_NE(profile, nullptr);
    profile->InitFromXData(*data);
    OverlaySetupWinForPeaksOnProfile& page = profile->Page();
    EXPECT_TRUE(page.DrawPeaks().IsChecked());
    EXPECT_TRUE(page.Area().IsEnabled());
    page.Area().Check(true);
    page.DrawPeaks().Check(false);
    (void)page.DrawPeaksHdl(&page.DrawPeaks());
    EXPECT_FALSE(page.Area().IsEnabled()) << "off with \"Draw peaks\"";
    profile->SaveToXData(*data);
    EXPECT_EQ(List().GetFlagsInPattern(D1MARK_MASK), D1MARK_AREA)
        << "area kept although disabled, draw peaks and 0x4000 cleared";
    EXPECT_EQ(page.GetUnitLabel()->GetText().StdString(), " Pt ");
}

TEST_F(OverlaySetup, ImagePagesSetTheDrawFlags)
{
    Open();
    DrawThree();
    std::unique_ptr<DlgPanelWindow> panel(doc->CreatePanelWindow(nullptr, 10, 1100));
    auto* image = dynamic_cast<ImageOverlaySetup*>(panel.get());
    ASSERT_NE(image, nullptr);
    lanes->LaneData::SetFlags(D1MARK_LANE_BORDER | D1MARK_BAND_POSITION, true);
    lanes->LaneData::SetFlags(D1MARK_LANE_MIDDLE | D1MARK_BAND_BORDER, false);
    image->InitFromXData(*data);
    EXPECT_EQ(image->Lanes().GetText().StdString(), "Lanes");
    EXPECT_EQ(image->Bands().GetText().StdString(), "Bands");
    EXPECT_EQ(image->Lanes().GetUnitLabel()->GetText().StdString(), " Image pixel ")
        << "an image without a length unit";
    image->ShowPage(1);
    EXPECT_TRUE(image->Bands().IsVisible());
    EXPECT_FALSE(image->Lanes().IsVisible());
    image->SaveToXData(*data);
    EXPECT_EQ(lanes->LaneData::GetFlags() & 0xF0000, D1MARK_LANE_BORDER | D1MARK_BAND_POSITION)
        << "saved as they were shown";
}

} // namespace VEXA_UNITY_ID
} // namespace
