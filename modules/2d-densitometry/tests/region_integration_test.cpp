// The integration commands: limits switched on through the limits dialog,
// chosen, undone and redone with their trail texts and a refused undo; the
// dialog's clamps and scale; local background frames switched on through
// the frame dialog, the ellipse refused for rectangles, and the widths in
// the length unit.
#include "gui/numeric_ctl.h"
#include "modules/2d-densitometry/integration_dialogs.h"
#include "modules/2d-densitometry/region_integration_commands.h"
#include "modules/2d-densitometry/tests/region_command_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace regioncmdtest;

using Texts = std::vector<std::string>;

// Googletest builds a new fixture for each test, so the image, region list and undo buffer start
// afresh. The tests arrange regions with Region(), register the dialog's answer, run a command,
// then read the regions, the trail lines and the undo buffer.
class RegionIntegrationTest : public RegionCommandTest
{
protected:
    // A 20 x 20 image of levels x + 20 y (0 .. 399) and a rectangle region
    // over (2, 2) to (9, 9), selected.
    std::shared_ptr<RectangleOverlay> Region(int16_t number = 1, int32_t left = 2)
    {
        // The image is bound on the first call alone; a second region is integrated over the same
        // pixels.
        if (!table.raw) {
            std::vector<uint16_t> v(400);
            for (int32_t i = 0; i < 400; ++i)
                v[size_t(i)] = uint16_t(i);
            BindImage(20, 20, v);
        }
        auto r = std::make_shared<RectangleOverlay>(true);
        // The scale of 7 and the offsets (left, 2) place the rectangle: left = 11 gives x from 11
        // to 18, still inside the 20 pixel wide image.
        r->SetTransformator(LinXForm(7, 0, left, 0, 7, 2));
        r->recalcBounds();
        r->SetRegionNumber(number);
        EXPECT_TRUE(table.list.AppendRegion(r));
        table.list.AddRegion(r.get(), 0);
        // Integrated here so that a test can read the whole integral before limits apply.
        EXPECT_TRUE(r->Integrate(*table.raw));
        // Earlier regions stay selected, so two calls leave two regions selected.
        r->Select(true);
        return r;
    }
    // Looked up at each call, because the buffer's current command changes as commands run.
    XCommand* Newest() { return eval.data.GetUndoBuffer().GetCurrentCommand(); }
};

TEST_F(RegionIntegrationTest, FullRangeLimitsOpenTheDialogAndStayInactive)
{
    auto r = Region();
    ASSERT_TRUE(table.raw);
    const int32_t highest = table.raw->GetMaxLevel();
    SetStudyFlags(0x7);
    // The answer must be registered before Do(), which opens the modal dialog and returns only
    // after it has closed.
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<IntLimitsDialog&>(d);
        EXPECT_EQ(dlg.GetUpperLimit(), highest) << "the region's limits, clamped";
        d.PressButton(SV::RSC_PUSHBUTTON, 1); // ~Full Range
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    std::unique_ptr<XCommand> set(SetIntegrationLimitsCommand::Create(eval.data, &table, true));
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->Do());
    EXPECT_FALSE(r->HasLimits()) << "the full range is not active";
    // Although the command switches limits on, the trail says "removed", because the full range
    // chosen in the dialog leaves them inactive.
    EXPECT_EQ(Lines(),
              (Texts{"Integration limits '0-" + std::to_string(highest) +
                     " QL' removed from region '" + r->GetDescription().StdString() + "'"}));
    EXPECT_EQ(eval.data.GetUndoBuffer().PastSize(), 2u) << "the edit, then the switch";
}

TEST_F(RegionIntegrationTest, ChosenLimitsIntegrateUndoAndRedo)
{
    auto r = Region();
    // Row 2 of the region has levels from 42 to 49 and row 5 starts at 102, so limits of 50 to 100
    // keep just rows 3 and 4 and the integral must fall below this value.
    const double whole = r->GetIntegral();
    SetStudyFlags(0x7);
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<IntLimitsDialog&>(d);
        // The upper limit goes first because the lower one is clamped against it: 150 becomes 100,
        // while 50 is kept.
        dlg.GetUpperField()->SetValue(100);
        dlg.GetUpperField()->Modify();
        dlg.GetLowerField()->SetValue(150);
        dlg.GetLowerField()->Modify();
        EXPECT_EQ(dlg.GetLowerLimit(), 100) << "a lower limit above the upper one meets it";
        dlg.GetLowerField()->SetValue(50);
        dlg.GetLowerField()->Modify();
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    std::unique_ptr<XCommand> edit(EditIntegrationLimitsCommand::Create(eval.data, &table));
    ASSERT_TRUE(edit->Do());
    const std::string d = r->GetDescription().StdString();
    EXPECT_TRUE(r->HasLimits());
    EXPECT_EQ(r->GetLowLimit(), 50);
    EXPECT_EQ(r->GetHighLimit(), 100);
    EXPECT_LT(r->GetIntegral(), whole) << "integrated again within the limits";
    // Comparing the whole vector fixes the number of events as well as their order.
    EXPECT_EQ(table.events, (std::vector<int>{21, 22}));
    EXPECT_EQ(table.masks.back(), 0x10052u);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("Integration limits '50-100 QL' applied to region '"),
              std::string::npos);

    // Undo runs the action backwards with its own trail text; a refused
    // reason leaves the limits in force.
    Refuse(true);
    eval.data.GetUndoBuffer().Undo();
    EXPECT_TRUE(r->HasLimits());
    // The refusal has to be lifted first, or the next undo would be turned down too.
    Refuse(false);
    ASSERT_TRUE(Newest());
    // Undo and redo are called on the command itself, which the refused undo has left as the
    // buffer's current one.
    EXPECT_TRUE(Newest()->Undo());
    EXPECT_FALSE(r->HasLimits());
    // Undo reports the same range with "removed", and its line stands alone without the earlier
    // "applied" one.
    EXPECT_EQ(Lines(), (Texts{"Integration limits '50-100 QL' removed from region '" + d + "'"}));
    EXPECT_TRUE(Newest()->Redo());
    EXPECT_TRUE(r->HasLimits());
    EXPECT_EQ(r->GetLowLimit(), 50);
}

TEST_F(RegionIntegrationTest, LimitsOfBackgroundRegionsAndTheDialogsScale)
{
    auto r = Region();
    r->AddFlags(REGFLAG_BKG);
    std::unique_ptr<XCommand> set(SetIntegrationLimitsCommand::Create(eval.data, &table, true));
    // For a background region Create() still hands out a command and Do() refuses; with two
    // regions selected Create() itself returns null.
    EXPECT_FALSE(set->Do());
    Region(2, 10);
    EXPECT_EQ(SetIntegrationLimitsCommand::Create(eval.data, &table, true), nullptr)
        << "two selected regions";
    // The factor is the smallest power of two that brings the count down to twice the second
    // argument: 100000 / 256 is about 391, over 200, but 100000 / 512 is about 195. It stops at
    // 0x8000, however large the count.
    for (auto [count, factor] : std::vector<std::pair<int64_t, int>>{
             {200, 1}, {201, 2}, {100000, 512}, {int64_t(1) << 40, 0x8000}})
        EXPECT_EQ(IntLimitsDialog::ScaleFactor(count, 100), factor) << count;
}

TEST_F(RegionIntegrationTest, LocalBackgroundFramesThroughTheDialog)
{
    auto a = Region(1, 2);
    auto b = Region(2, 11);
    table.list.SetDistanceFactor(0.5);
    table.list.SetDistUnit(SV::String("mm"));
    // Only the first region gets a frame: its 4 pixels fill the dialog's width field, and the
    // second region's lack of one makes the dialog open.
    a->SetBkgFrame(4, BKGSHAPE_RECTANGLE);
    SetStudyFlags(0x7);
    // Starts as true so that the check after Do() also fails if the dialog never opened.
    bool ellipseEnabled = true;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dlg = dynamic_cast<LocalBkgDlg&>(d);
        ellipseEnabled = dlg.GetShapeButton(2)->IsEnabled();
        EXPECT_EQ(dlg.GetUnitText()->GetText().StdString(), "mm");
        EXPECT_DOUBLE_EQ(dlg.GetWidthField()->GetValue(), 2.0) << "4 pixels of 0.5 mm";
        dlg.GetWidthField()->SetText(SV::String("1.25"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    // One region without a frame: the frame dialog for all of them.
    const std::string da = a->GetDescription().StdString(), db = b->GetDescription().StdString();
    SetLocalBackgroundCommand set(eval.data, &table, true);
    EXPECT_TRUE(set.Do());
    EXPECT_FALSE(ellipseEnabled) << "rectangles take no ellipse";
    EXPECT_TRUE(a->HasLocalBkg());
    EXPECT_TRUE(b->HasLocalBkg());
    EXPECT_EQ(b->GetBkgFrameWidth(), 3) << "1.25 mm is 2.5 pixels: 3";
    EXPECT_EQ(b->GetBkgFrameShape(), BKGSHAPE_RECTANGLE);
    // The trail gives the width after rounding to whole pixels, 3 x 0.5 = 1.5 mm, not the 1.25 mm
    // typed in.
    EXPECT_EQ(Lines(),
              (Texts{"Local background 'rectangle 1.5 mm' applied to region '" + da + "'",
                     "Local background 'rectangle 1.5 mm' applied to region '" + db + "'"}));
    // Both regions share one undo entry, so a single undo covers them together.
    EXPECT_EQ(eval.data.GetUndoBuffer().PastSize(), 1u);

    // Both have frames now: switching off needs no dialog, and undo
    // switches back on.
    answers.OnDialog([&](SV::ModalDialog&) { ADD_FAILURE() << "no dialog"; });
    // Read again now that the frame is on, since the trail names the region by its description
    // before the command runs.
    const std::string framed = a->GetDescription().StdString();
    SetLocalBackgroundCommand off(eval.data, &table, false);
    EXPECT_TRUE(off.Do());
    EXPECT_FALSE(a->HasLocalBkg());
    EXPECT_EQ(Lines()[0],
              "Local background 'rectangle 1.5 mm' removed from region '" + framed + "'");
    // Undo is asked of the buffer's current entry, not of the local command object.
    EXPECT_TRUE(eval.data.GetUndoBuffer().GetCurrentCommand()->Undo());
    EXPECT_TRUE(a->HasLocalBkg());

    // The width is divided by the pixel size and rounded to the nearest pixel, halves upwards.
    EXPECT_EQ(RegionIntegration::WidthInPixels(2.4, 1), 2);
    EXPECT_EQ(RegionIntegration::WidthInPixels(2.5, 1), 3);
    EXPECT_EQ(RegionIntegration::WidthInPixels(3, 0), 3) << "no pixel size: factor 1";
}

} // namespace VEXA_UNITY_ID
} // namespace
