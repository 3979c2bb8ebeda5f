// The grey image module's print-option panels built from its resources:
// what they show of the print settings and what they write back.

#include "modules/grey-image/tests/grey_image_fixture.h"

#include "framework/panels/dlg_panel_window.h"
#include "image/output/print/out_print_setup.h"
#include "modules/grey-image/image_doc_print_setup.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/resource.h"

#include <memory>

using namespace greyimagetest;

namespace {

// Builds the two print option panels through the document and checks both directions, from
// settings to controls and back. The compact panel is filled and read with SetPrintInfo and
// GetPrintInfo, the full one with InitFromPrintInfo and SaveToPrintInfo, or with InitFromXData and
// SaveToXData for a loaded evaluation. Panels are locals of the tests and children of the
// fixture's window, so they are gone before the window is.
class PrintSetupTest : public GreyImageTest
{
protected:
    // The resource manager is a global setting. The former one is kept here and put back by the
    // destructor, so later tests do not find this module's resources in use.
    PrintSetupTest() : previous(doc->SetResManager()) { window.Show(); }
    ~PrintSetupTest() override { SV::Resource::SetResManager(previous); }

    // The cast gives null for a panel of another type as well as for no panel, so the tests assert
    // the result before using it.
    std::unique_ptr<ImageReducedPrintSetup> Reduced()
    {
        return std::unique_ptr<ImageReducedPrintSetup>(
            dynamic_cast<ImageReducedPrintSetup*>(doc->CreatePanelWindow(&window, 50, 1010)));
    }
    std::unique_ptr<ImagePrintSetup> Full()
    {
        return std::unique_ptr<ImagePrintSetup>(
            dynamic_cast<ImagePrintSetup*>(doc->CreatePanelWindow(&window, 50, 1000)));
    }
    static ImagePrintParameter Settings()
    {
        ImagePrintParameter p;
        p.SetPrintParameter(true);
        p.SetPrintImage(false);
        p.SetLandscape(true);
        p.SetDoAutoSize(false);
        // The fraction tells the two panels apart: the compact one truncates 150.7 to 150, the
        // full one rounds it to 151.
        p.SetMagnification(150.7);
        p.SetPrintOverlays(true);
        p.SetPrintGradBars(false);
        p.SetPrintScaleBars(true);
        p.SetSelectedArea(true);
        p.SetShowOverexposed(true);
        p.SetDoInvert(false);
        return p;
    }

    SV::ResMgr* previous;
    SV::WorkWindow window{nullptr};
};

} // namespace

TEST_F(PrintSetupTest, OnlyThePrintDialogsPanelsAreMade)
{
    // Each of these two calls changes one number of the valid pair 50 and 1000, so both numbers
    // are shown to count.
    EXPECT_EQ(doc->CreatePanelWindow(&window, 49, 1000), nullptr);
    EXPECT_EQ(doc->CreatePanelWindow(&window, 50, 1001), nullptr);
    EXPECT_NE(Full(), nullptr);
    EXPECT_NE(Reduced(), nullptr);
}

TEST_F(PrintSetupTest, CompactPanelShowsAndWritesTheSettings)
{
    auto panel = Reduced();
    ASSERT_NE(panel, nullptr);
    ImagePrintParameter p = Settings();
    // For the active window "Image" is checked whatever the settings say.
    panel->SetPrintInfo(&p, true, true);
    ASSERT_NE(panel->GetCheckPrint(0), nullptr);
    ASSERT_NE(panel->GetCheckPrint(1), nullptr);
    // There are just two boxes, 0 for the parameter block and 1 for the image; an index past them
    // gives null.
    EXPECT_EQ(panel->GetCheckPrint(2), nullptr);
    EXPECT_TRUE(panel->GetCheckPrint(0)->IsChecked());
    EXPECT_TRUE(panel->GetCheckPrint(1)->IsChecked());
    EXPECT_EQ(panel->GetCheckPrint(0)->GetText().StdString(), "Parameter");
    // Settings() asks for the selected area and for landscape, which are entry 1 of the area list
    // and entry 0 of the orientation list.
    EXPECT_EQ(panel->GetAreaList()->GetSelectEntryPos(), 1);
    EXPECT_EQ(panel->GetOrientationList()->GetSelectEntryPos(), 0);
    EXPECT_TRUE(panel->GetSizePanel()->GetFixedButton()->IsChecked());
    EXPECT_EQ(panel->GetSizePanel()->GetField()->GetValue(), 150) << "whole percent, truncated";
    EXPECT_TRUE(panel->GetOverlaysBox()->IsVisible()) << "option 2 shows overlays";
    EXPECT_FALSE(panel->GetInvertBox()->IsVisible()) << "option 1 is not given";

    // A fresh object, not a copy of the settings above, so the values come from the panel. The
    // image is now on although the settings had it off, because the forced check mark is written
    // back like any other.
    ImagePrintParameter back;
    panel->GetPrintInfo(&back);
    EXPECT_TRUE(back.GetPrintImage());
    EXPECT_TRUE(back.GetPrintParameter());
    EXPECT_TRUE(back.GetLandscape());
    EXPECT_TRUE(back.GetSelectedArea());
    EXPECT_FALSE(back.GetDoAutoSize());
    EXPECT_DOUBLE_EQ(back.GetMagnification(), 150.0);
    EXPECT_TRUE(back.GetPrintOverlays());
    EXPECT_FALSE(back.GetPrintGradBars());
    EXPECT_TRUE(back.GetPrintScaleBars());
    EXPECT_TRUE(back.GetShowOverexposed());
    panel->GetPrintInfo(nullptr); // nothing without settings
}

TEST_F(PrintSetupTest, CompactPanelWithoutAFixedSizeKeepsTheAutomaticSize)
{
    auto panel = Reduced();
    ASSERT_NE(panel, nullptr);
    ImagePrintParameter p = Settings();
    // This call does not treat the data as the active window, so the image has to be switched on
    // in the settings themselves.
    p.SetPrintImage(true);
    panel->SetPrintInfo(&p, false, false);
    // The settings still ask for a fixed 150.7 percent, but with the last argument false the panel
    // falls back to the automatic size and locks the fixed one.
    EXPECT_TRUE(panel->GetSizePanel()->GetAutoButton()->IsChecked());
    EXPECT_FALSE(panel->GetSizePanel()->GetFixedButton()->IsChecked());
    EXPECT_FALSE(panel->GetSizePanel()->GetFixedButton()->IsEnabled());
    EXPECT_FALSE(panel->GetSizePanel()->GetField()->IsEnabled());
    // Unchecking "Image" leaves the orientation for the parameter block.
    panel->GetCheckPrint(1)->Check(false);
    // Check() only sets the mark here; the handler is called by hand, as a click would do, to
    // update the dependent controls.
    panel->CheckHdl(panel->GetCheckPrint(1));
    EXPECT_TRUE(panel->GetOrientationList()->IsEnabled());
    EXPECT_FALSE(panel->GetAreaList()->IsEnabled());
    EXPECT_FALSE(panel->GetScalesBox()->IsEnabled());
    // Without settings both boxes are cleared and disabled.
    panel->SetPrintInfo(nullptr, false, true);
    EXPECT_FALSE(panel->GetCheckPrint(0)->IsChecked());
    EXPECT_FALSE(panel->GetCheckPrint(1)->IsEnabled());
}

TEST_F(PrintSetupTest, FullPanelShowsAndWritesTheSettings)
{
    auto panel = Full();
    ASSERT_NE(panel, nullptr);
    ImagePrintParameter p = Settings();
    // Settings() has the image off, which would leave its options disabled from the start.
    p.SetPrintImage(true);
    panel->InitFromPrintInfo(&p, true);
    EXPECT_TRUE(panel->GetLandscape()->IsChecked());
    EXPECT_FALSE(panel->GetPortrait()->IsChecked());
    EXPECT_TRUE(panel->GetFixedSize()->IsChecked());
    EXPECT_EQ(panel->GetField()->GetValue(), 151) << "rounded to the field's whole percent";
    EXPECT_TRUE(panel->GetPrintAreaBox()->IsChecked());
    EXPECT_TRUE(panel->GetInvertBox()->IsEnabled());

    // Unchecking "Image" disables its options, but not "Invert".
    panel->GetImageBox()->Check(false);
    panel->ClickPrint(panel->GetImageBox());
    for (SV::CheckBox* box :
         {panel->GetPrintAreaBox(), panel->GetOverlaysBox(), panel->GetGrayscaleBox(),
          panel->GetScalesBox(), panel->GetOverexposedBox()})
        EXPECT_FALSE(box->IsEnabled()) << box->GetText().StdString();
    EXPECT_TRUE(panel->GetInvertBox()->IsEnabled());

    // Disabled boxes keep their marks: the selected area and the scale bars are still written as
    // true although the image is off. The magnification comes from the field and is 151, no longer
    // 150.7.
    ImagePrintParameter back;
    panel->SaveToPrintInfo(&back);
    EXPECT_TRUE(back.GetLandscape());
    EXPECT_FALSE(back.GetDoAutoSize());
    EXPECT_DOUBLE_EQ(back.GetMagnification(), 151.0);
    EXPECT_FALSE(back.GetPrintImage());
    EXPECT_TRUE(back.GetPrintParameter());
    EXPECT_TRUE(back.GetSelectedArea());
    EXPECT_TRUE(back.GetPrintScaleBars());

    // The same state reached another way: when the panel is filled with the image already off,
    // "Invert" is disabled, whereas unchecking the box above left it enabled.
    p.SetPrintImage(false);
    panel->InitFromPrintInfo(&p, false);
    EXPECT_FALSE(panel->GetInvertBox()->IsEnabled()) << "without the image Invert goes too";
    EXPECT_FALSE(panel->GetFixedSize()->IsEnabled());
}

TEST_F(PrintSetupTest, FullPanelEditsTheEvaluationsSettings)
{
    const std::string file = WriteTiff("plate.tif", 20, 10);
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(file), SV::String()));
    auto panel = Full();
    ASSERT_NE(panel, nullptr);
    // Both the evaluation's settings and the document's defaults start at false, so after saving
    // it can be seen which of the two was written.
    Part(data)->GetPrintParameter().SetPrintParameter(false);
    doc->GetDefaultPrintParameter().SetPrintParameter(false);
    panel->InitFromXData(*data);
    EXPECT_FALSE(panel->GetParameterBox()->IsChecked());
    panel->GetParameterBox()->Check(true);
    panel->SaveToXData(*data);
    EXPECT_TRUE(Part(data)->GetPrintParameter().GetPrintParameter());
    EXPECT_FALSE(doc->GetDefaultPrintParameter().GetPrintParameter()) << "the defaults stay";
}
