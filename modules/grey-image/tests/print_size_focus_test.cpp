// The size choice of the compact print panel and the keyboard focus: the
// fixed size's button, when not chosen, has the field show a focus mark
// for it; chosen, it hands the focus on to the field; leaving the field
// backwards for that button goes on to the automatic size.

#include "modules/grey-image/tests/grey_image_fixture.h"

#include "image/output/print/image_print_parameter.h"
#include "image/output/print/out_print_setup.h"
#include "modules/grey-image/image_doc_print_setup.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/focus_hdl.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <memory>

using namespace greyimagetest;

namespace {

class PrintSizeFocusTest : public GreyImageTest
{
protected:
    void SetUp() override
    {
        previous = doc->SetResManager();
        window.SetPosSizePixel(SV::T_POINT<short>(10, 10), SV::T_SIZE<short>(500, 400));
        window.Show();
        ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return window.IsActive(); }, 3000));
        panel.reset(
            dynamic_cast<ImageReducedPrintSetup*>(doc->CreatePanelWindow(&window, 50, 1010)));
        ASSERT_NE(panel, nullptr);
        settings.SetPrintImage(true);
        settings.SetDoAutoSize(true);
        settings.SetMagnification(100);
        panel->SetPrintInfo(&settings, true, true);
        panel->Show();
        size = panel->GetSizePanel();
        ASSERT_NE(size, nullptr);
    }
    void TearDown() override
    {
        panel.reset();
        SV::Resource::SetResManager(previous);
    }
    static void Focus(SV::Window& w)
    {
        w.GrabFocus();
        SV::TestSupport::ProcessEvents();
    }

    SV::ResMgr* previous = nullptr;
    SV::WorkWindow window{nullptr};
    ImagePrintParameter settings;
    std::unique_ptr<ImageReducedPrintSetup> panel;
    WinImagePrintSize* size = nullptr;
};

} // namespace

TEST_F(PrintSizeFocusTest, TheFieldMarksTheFocusOfTheUnchosenFixedSize)
{
    SV::RadioButton& fixed = *size->GetFixedButton();
    SV::RadioButton& automatic = *size->GetAutoButton();
    SV::MetricField& field = *size->GetField();
    ASSERT_TRUE(automatic.IsChecked());
    ASSERT_FALSE(field.IsEnabled());
    Focus(automatic);
    ASSERT_TRUE(automatic.HasFocus());
    EXPECT_FALSE(SV::IsFocusMarkShown(field));

    Focus(fixed);
    ASSERT_TRUE(fixed.HasFocus()) << "the button keeps the focus while not chosen";
    ASSERT_TRUE(SV::IsFocusMarkShown(field));
    const SV::T_SIZE<short> f = field.GetSizePixel();
    EXPECT_EQ(
        SV::GetFocusMarkRect(field),
        SV::T_RECTANGLE<short>(SV::T_POINT<short>(2, 2),
                               SV::T_SIZE<short>(short(f.Width() - 18), short(f.Height() - 4))));
    Focus(automatic);
    EXPECT_FALSE(SV::IsFocusMarkShown(field)) << "the mark goes with the focus";

    // Chosen by a click: the mark goes, the field is enabled and has the
    // focus.
    Focus(fixed);
    ASSERT_TRUE(SV::IsFocusMarkShown(field));
    size->ClickHdl(&fixed);
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(fixed.IsChecked());
    EXPECT_FALSE(automatic.IsChecked());
    EXPECT_FALSE(SV::IsFocusMarkShown(field));
    EXPECT_TRUE(field.IsEnabled());
    EXPECT_TRUE(field.HasFocus());
}

TEST_F(PrintSizeFocusTest, TheChosenFixedSizeHandsTheFocusToTheField)
{
    SV::RadioButton& fixed = *size->GetFixedButton();
    SV::RadioButton& automatic = *size->GetAutoButton();
    SV::MetricField& field = *size->GetField();
    size->ClickHdl(&fixed);
    ASSERT_TRUE(field.IsEnabled());
    Focus(automatic);
    ASSERT_TRUE(automatic.HasFocus());

    Focus(fixed);
    EXPECT_TRUE(field.HasFocus()) << "the chosen button hands the focus to its field";
    EXPECT_FALSE(SV::IsFocusMarkShown(field));

    // Leaving the field for the fixed size's button goes on to the
    // automatic size instead of bouncing back into the field.
    ASSERT_TRUE(field.HasFocus());
    Focus(fixed);
    EXPECT_TRUE(automatic.HasFocus());
    EXPECT_FALSE(field.HasFocus());
    EXPECT_TRUE(fixed.IsChecked()) << "moving the focus chooses nothing";
}
