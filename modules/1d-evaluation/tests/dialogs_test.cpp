// The dialogs of the 1D profile document built from the module's resources:
// fields set up for the document's length unit, the texts they compose,
// what they read back, and the stored export options.
#include "base/x_unit.h"
#include "framework/extension/x_app_extension.h"
#include "gui/numeric_ctl.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "modules/1d-evaluation/tests/d1_screen_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

// Builds the module's dialogs from their resources, fills them from the lanes of a standard gel
// evaluation and checks the texts and values of their controls. The tests open the evaluation
// first, then hold a D1ResourceScope while dialogs are constructed, since the controls come from
// the module's resources. Controls are read and set directly and the dialog's own getters then
// tell what it makes of them. The overlap dialog is the one that runs through Execute, answered by
// the fixture's dialog hook.
class Dialogs : public d1test::ScreenTest
{
protected:
    Dialogs() { SV::TestSupport::EnsureApplication(); }
    // A control is found by its resource type and id together, because ids repeat across types:
    // the export dialog has a check box 1 and a push button 1.
    template <class T> static T* Ctl(SV::ModalDialog& d, uint16_t type, uint16_t id)
    {
        return d.GetControl<T>(type, id);
    }
};

TEST_F(Dialogs, FieldsFollowTheLengthUnit)
{
    Open();
    lanes->SetLengthUnit(XUNIT_MM);
    // The qualified call runs LaneData's own setter without virtual dispatch. One pixel is 0.1 mm
    // from here on.
    lanes->LaneData::SetResolution(0.1);
    (void)List().SetSmoothWidth(20.0, true);
    D1ResourceScope scope(doc);
    DlgSmoothWidth smooth(nullptr);
    smooth.SetLimits(*lanes);
    smooth.SetValue(*lanes);
    auto* field = Ctl<SV::NumericField>(smooth, SV::RSC_NUMERICFIELD, 5);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetDecimalDigits(), 1);
    EXPECT_EQ(Ctl<SV::FixedText>(smooth, SV::RSC_FIXEDTEXT, 6)->GetText().StdString(), "mm");
    // The limit is shown in the document's unit while Check takes pixels: 133 mm at 0.1 mm per
    // pixel is 1330 pixels, so 1330.0 passes and 1330.5 gives error 55. Below zero the error is
    // 54.
    EXPECT_EQ(Ctl<SV::FixedText>(smooth, SV::RSC_FIXEDTEXT, 1)->GetText().StdString(),
              "Smooth width (0..133 mm)");
    EXPECT_DOUBLE_EQ(GdiUtil::GetDoubleValue(*field), 2.0) << "20 pixels of 0.1 mm";
    // GetValue converts the shown 2.0 mm back to pixels, so a round trip must return the 20 pixels
    // set on the lane list, up to rounding.
    EXPECT_NEAR(smooth.GetValue(), 20.0, 1e-9);
    EXPECT_EQ(smooth.Check(1330.0), XERR_NONE);
    EXPECT_EQ(smooth.Check(1330.5), XERROR(55));
    EXPECT_EQ(smooth.Check(-0.5), XERROR(54));

    DlgLaneWidth width(nullptr);
    width.SetLaneData(*lanes);
    EXPECT_EQ(Ctl<SV::NumericField>(width, SV::RSC_NUMERICFIELD, 1)->GetDecimalDigits(), 3);
    EXPECT_EQ(Ctl<SV::FixedText>(width, SV::RSC_FIXEDTEXT, 3)->GetText().StdString(), "mm");
}

TEST_F(Dialogs, LaneWidthTellsTheCommonWidthOrVarious)
{
    Open();
    ASSERT_TRUE(Draw(P(30, 5), P(30, 195), 2)); // 5 pixels wide
    ASSERT_TRUE(Draw(P(60, 5), P(60, 195), 3)); // 7 pixels wide
    D1ResourceScope scope(doc);
    // A new dialog for each call makes the text start from the resource again and follow the
    // selection of that moment.
    const auto text = [&] {
        DlgLaneWidth d(nullptr);
        d.SetLaneData(*lanes);
        return Ctl<SV::FixedText>(d, SV::RSC_FIXEDTEXT, 2)->GetText().StdString();
    };
    (void)List().UnselectAll();
    LaneAt(0)->SetSelected(-1, true);
    EXPECT_EQ(text(), "Profile width is        5pixel");
    LaneAt(1)->SetSelected(-1, true);
    EXPECT_EQ(text(), "Profile width is  various") << "the blank appended, then \" various\"";

    // The entered full width gives the half width: 11 -> 5, 10.4 -> 4.5.
    for (const auto& [entered, half] : {std::pair{11.0, 5.0}, std::pair{10.4, 4.5}}) {
        DlgLaneWidth d(nullptr);
        d.SetLaneData(*lanes);
        auto* f = Ctl<SV::NumericField>(d, SV::RSC_NUMERICFIELD, 1);
        // The field needs one decimal before the value is set, otherwise 10.4 could not be held.
        f->SetDecimalDigits(1);
        GdiUtil::SetDoubleValue(*f, entered);
        // The full width is rounded to whole pixels before the centre pixel is taken off: 10.4
        // becomes 10 and (10 - 1) / 2 = 4.5, where the unrounded value would give 4.7.
        EXPECT_DOUBLE_EQ(d.GetHalfWidth(), half) << entered;
    }
}

TEST_F(Dialogs, BandMatrixRangesFollowTheData)
{
    Open();
    PeakMatrixInfo s;
    s.minPosition = 100;
    s.maxPosition = 499;
    s.start = 120;
    s.width = 5;
    s.gap = 2;
    s.count = 3;
    D1ResourceScope scope(doc);
    DlgPeakMatrix d(nullptr);
    d.SetMatrix(s);
    // Positions 100 to 499 are 400 samples, both ends counted. Width and count may reach all 400,
    // the gap half of them, and the start cannot go below the first position.
    EXPECT_EQ(d.WidthField()->GetMax(), 400);
    EXPECT_EQ(d.GapField()->GetMax(), 200);
    EXPECT_EQ(d.CountField()->GetMax(), 400);
    EXPECT_EQ(d.StartField()->GetMin(), 100);
    // A second structure is filled, so the values compared come from the fields and not from the
    // input.
    PeakMatrixInfo back;
    d.GetMatrix(back);
    EXPECT_EQ(back.start, 120);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.gap, 2);
    EXPECT_EQ(back.count, 3);
}

TEST_F(Dialogs, NamesRowsAndPercentReference)
{
    Open();
    D1ResourceScope scope(doc);
    DlgPeakName peak(nullptr);
    // This dialog takes indexes from zero and shows numbers from one: profile 1 reads "2. profile"
    // and peak 2 reads "3. peak".
    peak.SetProfile(1, SV::String("Marker"));
    peak.SetPeak(2, SV::String("b"));
    EXPECT_EQ(Ctl<SV::FixedText>(peak, SV::RSC_FIXEDTEXT, 3)->GetText().StdString(),
              "in 2. profile [Marker] to");
    EXPECT_EQ(Ctl<SV::FixedText>(peak, SV::RSC_FIXEDTEXT, 4)->GetText().StdString(),
              "Set name of 3. peak");
    // An empty profile name drops the brackets as well, and the peak name set earlier stays in
    // place.
    peak.SetProfile(0, SV::String());
    EXPECT_EQ(Ctl<SV::FixedText>(peak, SV::RSC_FIXEDTEXT, 3)->GetText().StdString(),
              "in 1. profile to");
    EXPECT_EQ(peak.GetName().StdString(), "b");

    DlgProfileName profile(nullptr);
    // Unlike the peak name dialog, this one shows the number as it is given: 4 reads "4. profile".
    profile.SetProfile(4, SV::String("old"));
    EXPECT_EQ(Ctl<SV::FixedText>(profile, SV::RSC_FIXEDTEXT, 3)->GetText().StdString(),
              "Set name of 4. profile to");

    DlgPeakOverlap overlap(nullptr);
    overlap.SetText(SV::String("lane 1"));
    // The second call must replace the first name, so the text has to be composed from the
    // unfilled pattern again.
    overlap.SetText(SV::String("lane 2"));
    EXPECT_EQ(overlap.GetText().StdString(), "Peak overlaps with other peaks in 'lane 2'");
    // The answer is registered before Execute, which runs it while the dialog is up; push button 2
    // ends it with RET_AVOID.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_PUSHBUTTON, 2); });
    EXPECT_EQ(overlap.Execute(), DlgPeakOverlap::RET_AVOID);

    DlgSelectRows rows(nullptr);
    // 240 is 16 + 32 + 64 + 128, the bits of four rows, all set at first. Clearing boxes 1, 3 and
    // 4 leaves the bit 32 of box 2.
    List().SetFlagsInPattern(240, 240);
    rows.SetLaneList(List());
    Ctl<SV::CheckBox>(rows, SV::RSC_CHECKBOX, 1)->Check(false);
    Ctl<SV::CheckBox>(rows, SV::RSC_CHECKBOX, 3)->Check(false);
    Ctl<SV::CheckBox>(rows, SV::RSC_CHECKBOX, 4)->Check(false);
    rows.GetLaneList(List());
    EXPECT_EQ(List().GetFlagsInPattern(240), 32) << "only \"Sum\"";

    DlgPercentRow percent(nullptr);
    (void)List().SetPercentReference(PEAK_SUM);
    percent.SetLaneList(List());
    EXPECT_TRUE(Ctl<SV::RadioButton>(percent, SV::RSC_RADIOBUTTON, 2)->IsChecked());
    Ctl<SV::RadioButton>(percent, SV::RSC_RADIOBUTTON, 1)->Check();
    // GetLaneList stores the newly chosen reference in the list and returns the one it replaced,
    // so the old value is still known after the change.
    EXPECT_EQ(percent.GetLaneList(List()), PEAK_SUM) << "the previous reference";
    EXPECT_EQ(List().GetPercentReference(), PEAK_TOTAL);
}

TEST_F(Dialogs, ProfileExportOptionsAndTheirStoredKeys)
{
    Open();
    // WriteKey writes into the current group, so the document's group has to be selected before
    // the key that ReadConfig looks up.
    config.SetGroup(doc->GetName());
    config.WriteKey(SV::String("ProfileExportAllRows"), SV::String("0"));
    ProfileExportInfo info;
    info.ReadConfig(doc, SV::String());
    EXPECT_FALSE(info.allProfiles) << "a stored \"0\" selects the selected profiles";
    info.SetListCode(2);
    info.SetDecimalCode(1);
    D1ResourceScope scope(doc);
    DlgProfileExport d(nullptr);
    d.SetExportInfo(info);
    // Button 2 stands for the selected profiles, button 7 for list code 2 and button 4 for decimal
    // code 1. Checking 5 and 3 below brings both codes back to 0.
    EXPECT_TRUE(Ctl<SV::RadioButton>(d, SV::RSC_RADIOBUTTON, 2)->IsChecked());
    EXPECT_TRUE(Ctl<SV::RadioButton>(d, SV::RSC_RADIOBUTTON, 7)->IsChecked());
    EXPECT_TRUE(Ctl<SV::RadioButton>(d, SV::RSC_RADIOBUTTON, 4)->IsChecked());
    Ctl<SV::RadioButton>(d, SV::RSC_RADIOBUTTON, 5)->Check();
    Ctl<SV::RadioButton>(d, SV::RSC_RADIOBUTTON, 3)->Check();
    Ctl<SV::CheckBox>(d, SV::RSC_CHECKBOX, 1)->Check(false);
    ProfileExportInfo back;
    d.GetExportInfo(back);
    EXPECT_EQ(back.GetListCode(), 0);
    EXPECT_EQ(back.GetDecimalCode(), 0);
    EXPECT_FALSE(back.withHeader);
    EXPECT_FALSE(back.allProfiles);
    // "System Defaults" in a point locale: point and comma.
    d.PressButton(SV::RSC_PUSHBUTTON, 1);
    // The button changes the controls, so the effect is seen by reading them again: the list code
    // goes from 0 to 1 and the decimal code stays 0.
    d.GetExportInfo(back);
    EXPECT_EQ(back.GetDecimalCode(), 0);
    EXPECT_EQ(back.GetListCode(), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
