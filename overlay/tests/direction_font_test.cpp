// Direction names from the current resources and the font dialog.

#include "overlay/lanes/direction_util.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/font_dialog.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

namespace {

// A module's resources with the four side names, current for the test.
struct DirectionFixture : ::testing::Test
{
    DirectionFixture()
    {
        SV::TestSupport::EnsureApplication();
        std::string error;
        previous = SV::Resource::SetResManager(&mgr);
    }
    ~DirectionFixture() override
    {
        SV::Resource::SetResManager(previous);
        DirectionUtil::NamesListSetup(); // no names are left behind
    }
    SV::ResMgr mgr{"kvovr510_tests_directions"};
    SV::ResMgr* previous = nullptr;
};

TEST_F(DirectionFixture, NamesRunFromTheOppositeSide)
{
    // Code 2 reads "Left -> Right"; names are found without regard to case;
    // unknown codes and missing names say so.
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    DirectionUtil::NamesListSetup();
    EXPECT_EQ(DirectionUtil::GetNameForDirection(2), "Left -> Right");
    EXPECT_EQ(DirectionUtil::GetNameForDirection(1), "Right -> Left");
    EXPECT_EQ(DirectionUtil::GetNameForDirection(4), "Bottom -> Top");
    EXPECT_EQ(DirectionUtil::GetNameForDirection(8), "Top -> Bottom");
    EXPECT_EQ(DirectionUtil::GetNameForDirection(3), " unknown direction in DirectionUtilName");
    EXPECT_EQ(DirectionUtil::GetDirectionFromName(SV::String("RIGHT")), 2);
    EXPECT_EQ(DirectionUtil::GetDirectionFromName(SV::String("sideways")), 0);

    SV::ListBox box(nullptr);
    DirectionUtil::ListBoxInsertDirections(2 | 8, &box);
    ASSERT_EQ(box.GetEntryCount(), 2);
    EXPECT_EQ(box.GetEntry(0), "Left -> Right");
    EXPECT_EQ(box.GetEntry(1), "Top -> Bottom");
    DirectionUtil::ListBoxSelectDirection(8, &box);
    EXPECT_EQ(box.GetSelectEntryPos(), 1);

    SV::Resource::SetResManager(nullptr);
    DirectionUtil::NamesListSetup();
    EXPECT_EQ(DirectionUtil::GetNameForDirection(2), " unknown direction in DirectionUtilName")
        << "without names";
}

TEST(XFontDialog, ShowsAndReturnsTheChosenFont)
{
    // The dialog lists scalable fonts, shows a font's name, size, bold,
    // italic and background, and gives them back; Bold clears with a
    // normal-weight font.
    SV::TestSupport::EnsureApplication();
    std::unique_ptr<XFontDialog> dialog(XFontDialog::Create(nullptr));
    EXPECT_EQ(dialog->GetText(), "Choose Font");
    ASSERT_GT(dialog->GetFontList()->GetEntryCount(), 0) << "scalable fonts are listed";
    const SV::String name = dialog->GetFontList()->GetEntry(0);
    SV::Font bold(name, SV::T_SIZE<short>(0, 14));
    bold.ChangeWeight(SV::WEIGHT_BOLD);
    bold.ChangeItalic(true);
    bold.ChangeTransparent(false);
    dialog->ChangeFont(bold, true);
    EXPECT_EQ(dialog->GetUnitText()->GetText(), "Pt (1:1 print)");
    SV::Font got = dialog->GetFont();
    EXPECT_EQ(got.GetName(), name);
    EXPECT_EQ(got.GetSize().Height(), 14);
    EXPECT_EQ(got.GetWeight(), SV::WEIGHT_BOLD);
    EXPECT_TRUE(got.IsItalic());
    EXPECT_FALSE(got.IsTransparent()) << "white background";

    SV::Font normal(name, SV::T_SIZE<short>(0, 9));
    normal.ChangeWeight(SV::WEIGHT_NORMAL);
    normal.ChangeTransparent(true);
    dialog->ChangeFont(normal, false);
    EXPECT_EQ(dialog->GetUnitText()->GetText(), "Image Pixel");
    got = dialog->GetFont();
    EXPECT_EQ(got.GetWeight(), SV::WEIGHT_NORMAL) << "Bold cleared";
    EXPECT_FALSE(got.IsItalic());
    EXPECT_TRUE(got.IsTransparent());
    ASSERT_TRUE(dialog->GetToolBox()->ClickItem(XFontDialog::ITEM_ITALIC));
    EXPECT_TRUE(dialog->GetFont().IsItalic()) << "a click toggles the mark";
}

TEST(XFontDialog, TheSizeReadsInPoints)
{
    // A label font is kept in tenths of a point: 10 points show as 10.0
    // beside "Pt (1:1 print)", and 12.5 typed give 125 back.
    SV::TestSupport::EnsureApplication();
    std::unique_ptr<XFontDialog> dialog(XFontDialog::Create(nullptr));
    ASSERT_GT(dialog->GetFontList()->GetEntryCount(), 0);
    dialog->ChangeFont(SV::Font(dialog->GetFontList()->GetEntry(0), SV::T_SIZE<short>(0, 100)),
                       true);
    EXPECT_EQ(dialog->GetSizeField()->GetText(), "10.0");
    EXPECT_EQ(dialog->GetFont().GetSize().Height(), 100);
    dialog->GetSizeField()->SetText(SV::String("12.5"));
    dialog->GetSizeField()->Reformat();
    EXPECT_EQ(dialog->GetFont().GetSize().Height(), 125);
}

} // namespace
