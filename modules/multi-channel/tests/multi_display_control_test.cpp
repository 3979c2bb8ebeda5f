// The multi-channel display control as a user drives it: view mode,
// inversion and grey display from the tool box with their undo steps, the
// channel rows, the transfer panel's channel list, and channel positioning
// from "Move Channel" through the positioning panel (typed position,
// "Automatic", OK) back to the display panel.
#include "modules/multi-channel/channel_position_editor.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/multi_display_control.h"
#include "modules/multi-channel/tests/adjust_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/color_ctl.h"
#include "gui/numeric_ctl.h"
#include "platform/sv/button.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

#include <functional>

#include <cstdlib>

namespace {

using namespace adjusttest;

// Fixture that gives each test its own control, registered with the application and attached to
// its window. A test activates an evaluation in the control, calls the panel handlers a click
// would reach, and then compares three things: the image's parameters, the state of the panel's
// own controls, and the evaluation's undo buffer.
class MultiControlTest : public AdjustTest
{
protected:
    MultiControlTest()
    {
        control = new MultiGrayScaleDisplayControl(DynamicLibrary(), "vxim_510test",
                                                   "Multiple Grayscale Display Control");
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
    }
    ~MultiControlTest() override
    {
        // Teardown order matters: the evaluation is detached while the control is still alive, and
        // only then is the control terminated. Ended editors are collected on both sides of this,
        // because the detaching itself may end one that the first pass could not find.
        ChannelPositionEditor::DeleteEnded();
        control->ActivateData(nullptr);
        control->Terminate();
        ChannelPositionEditor::DeleteEnded();
    }
    PanelMultiDisplay* Display() const
    {
        // Panels are found by position in the list, 0 here and 2 for the transfer panel. The cast
        // gives null if another type of panel sits there, so changing the panel order shows up as
        // a failed null check.
        return dynamic_cast<PanelMultiDisplay*>(control->GetPanelList().GetPanel(0));
    }
    PanelMultiGrayScaleTransfer* Transfer() const
    {
        return dynamic_cast<PanelMultiGrayScaleTransfer*>(control->GetPanelList().GetPanel(2));
    }
    static size_t UndoSteps(XData* data) { return data->GetUndoBuffer().PastSize(); }

    MultiGrayScaleDisplayControl* control = nullptr;
};

TEST_F(MultiControlTest, ToolBoxChangesViewModeInversionAndGreyDisplay)
{
    // Each item is one undoable command; inversion in a tiled view turns
    // every channel over, also one that was inverted before; the grey
    // display item works only in the tiled views.
    XData* data = NewEvaluation(WriteTextured(40, 30, {{0, 0}, {1, 1}, {2, 2}}));
    control->ActivateData(data);
    PanelMultiDisplay* display = Display();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetRowCount(), 3u);
    MultiGrayScaleImage& image = *Part(data);
    // Item numbers are not view modes: item 3 stands for mode 0 (overlaid) and item 1 for mode 1,
    // one of the tiled views.
    EXPECT_TRUE(display->GetToolBox()->IsItemChecked(3)) << "overlaid";
    EXPECT_FALSE(display->GetToolBox()->IsItemEnabled(5));
    EXPECT_FALSE(display->GetRowInverted(0)->IsVisible());
    EXPECT_EQ(display->GetRowControl(1)->GetColor(), image.GetChannelParameter(1).GetPenColor());

    display->SelectItem(1);
    EXPECT_EQ(image.GetCommonParameter().GetViewMode(), 1);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change multiple view mode");
    EXPECT_TRUE(display->GetToolBox()->IsItemChecked(1));
    EXPECT_TRUE(display->GetToolBox()->IsItemEnabled(5));
    EXPECT_TRUE(display->GetRowInverted(2)->IsVisible());

    // Channel 1 inverted on its own, then all turned over.
    display->GetRowInverted(1)->Check(true);
    display->ClickInverted(1);
    EXPECT_TRUE(image.GetChannelParameter(1).IsInvertedDisplay());
    // Item 4 toggles each channel instead of setting a common value: off, on, off becomes on, off,
    // on.
    display->SelectItem(4);
    EXPECT_TRUE(image.GetChannelParameter(0).IsInvertedDisplay());
    EXPECT_FALSE(image.GetChannelParameter(1).IsInvertedDisplay());
    EXPECT_TRUE(image.GetChannelParameter(2).IsInvertedDisplay());
    // One Undo must bring back the mixed state, with channel 0 off and channel 1 on. That holds
    // only if the whole turn-over was recorded as a single step with each channel's own earlier
    // value.
    data->GetUndoBuffer().Undo();
    EXPECT_FALSE(image.GetChannelParameter(0).IsInvertedDisplay());
    EXPECT_TRUE(image.GetChannelParameter(1).IsInvertedDisplay());

    // The undo took back only the inversion, so the view is still tiled and item 5 can be used.
    display->SelectItem(5);
    EXPECT_TRUE(image.GetCommonParameter().IsGrayscaleDisplay());
    display->SelectItem(3);
    EXPECT_EQ(image.GetCommonParameter().GetViewMode(), 0);
    EXPECT_FALSE(display->GetRowInverted(0)->IsVisible()) << "overlaid hides the boxes";
    // Counted after the switch to overlaid, so that the real change just made is not mistaken for
    // one made by the repeated selection.
    const size_t steps = UndoSteps(data);
    display->SelectItem(3);
    EXPECT_EQ(UndoSteps(data), steps) << "already overlaid: nothing recorded";

    // A row's colour control hides its channel.
    display->GetRowControl(2)->ChangeState(0);
    display->ClickVisible(2);
    EXPECT_FALSE(image.GetChannelParameter(2).IsVisible());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Hide image channel");
}

TEST_F(MultiControlTest, TransferPanelListsChannelsAndChangesTheChosenOne)
{
    XData* data = NewEvaluation(WriteTextured(40, 30, {{0, 0}, {1, 1}}));
    control->ActivateData(data);
    PanelMultiGrayScaleTransfer* transfer = Transfer();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->GetChannelList()->GetEntryCount(), 2);
    MultiGrayScaleImage& image = *Part(data);
    // The list always has a selection, while the image may have no current channel; that case is
    // shown as entry 0. Otherwise the entry position equals the channel index.
    const uint32_t current = image.GetCommonParameter().GetCurrentChannel();
    EXPECT_EQ(transfer->GetChannelList()->GetSelectEntryPos(),
              current == MultiGrayScaleImage::CommonParameter::NO_CHANNEL ? 0 : current)
        << "the current channel, or the first";
    transfer->SelectChannel(0);
    EXPECT_EQ(image.GetCommonParameter().GetCurrentChannel(), 0u);
    transfer->SelectChannel(1);
    EXPECT_EQ(image.GetCommonParameter().GetCurrentChannel(), 1u);
    EXPECT_EQ(UndoSteps(data), 0u) << "choosing a channel is no undo step";
    // The levels are set on a local copy, so the image keeps its old range until the command runs.
    ImageDisplayData d = image.GetChannelDisplayData(1);
    d.ClearAutoRange();
    d.SetLowerLevel(100);
    d.SetUpperLevel(9000);
    {
        // The command object is gone before Undo is called below, so the undo step has to carry
        // everything it needs itself.
        MultiDisplayCommand c(*data, d, 1);
        EXPECT_TRUE(c.Do());
    }
    EXPECT_EQ(image.GetChannelDisplayData(1).GetUpperLevel(), 9000);
    data->GetUndoBuffer().Undo();
    // Only a difference is checked, because the earlier upper level depends on the generated
    // pixels.
    EXPECT_NE(image.GetChannelDisplayData(1).GetUpperLevel(), 9000);

    // Without channels the list is not left empty: it holds one placeholder entry and is disabled.
    // The same panel object is used again, so entries of the previous evaluation must have been
    // removed.
    XData* none = NewEvaluation({});
    control->ActivateData(none);
    ASSERT_EQ(transfer->GetChannelList()->GetEntryCount(), 1);
    EXPECT_EQ(transfer->GetChannelList()->GetEntry(0).StdString(), "Channel");
    EXPECT_FALSE(transfer->GetChannelList()->IsEnabled());
}

TEST_F(MultiControlTest, MoveChannelRunsPositioningInPlaceOfTheDisplayPanel)
{
    // "Move Channel" starts positioning: the positioning panel replaces the
    // display panel; typing 12 into x sets the offset to -12 and the field
    // shows 12; "Automatic" aligns the channels; OK records one step and the
    // display panel returns.
    XData* data = NewEvaluation(WriteTextured(100, 80, {{0, 0}, {5, -3}}));
    control->ActivateData(data);
    PanelMultiDisplay* display = Display();
    PanelMultiAdjustment* adjust = control->GetAdjustmentPanel();
    ASSERT_NE(adjust, nullptr);
    EXPECT_FALSE(adjust->IsVisible());
    EXPECT_TRUE(display->IsVisible());

    MultiGrayScaleImage& image = *Part(data);
    MultiGrayScaleImage::CommonParameter common = image.GetCommonParameter();
    // Positioning works on the current channel, so channel 1 is chosen before MoveChannel; the
    // editor and the panel's list are both expected to report it.
    common.SetCurrentChannel(1);
    image.SetCommonParameter(common);
    // Writes a picture of the window only when the environment variable names a file; the test's
    // result does not depend on it.
    if (const char* shot = std::getenv("VEXA_DISPLAY_SHOT"))
        SV::TestSupport::GrabToPng(*control->GetMenuWindow(), shot);
    display->MoveChannel();
    ChannelPositionEditor* editor = MultiGrayScaleDisplayControl::EditorOf(data);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetChannel(), 1);
    EXPECT_TRUE(adjust->IsVisible());
    EXPECT_FALSE(display->IsVisible());
    EXPECT_EQ(adjust->GetChannelList()->GetEntryCount(), 2);
    EXPECT_EQ(adjust->GetChannelList()->GetSelectEntryPos(), 1);

    // The field shows where the channel lies, while the data offset is added to a view position to
    // find the channel's pixel, hence the opposite sign. UpdatePanel must negate again: 12 is
    // stored as -12 and read back as 12, so a sign lost in one direction is noticed.
    adjust->GetXField()->SetDoubleValue(12);
    adjust->PositionChanged();
    EXPECT_EQ(image.GetChannelParameter(1).GetDataOffset().X(), -12);
    adjust->UpdatePanel();
    EXPECT_EQ(adjust->GetXField()->GetDoubleValue(), 12.0);

    // The second channel sees the texture displaced by (5, -3). The texture point at pixel (20,
    // 20) of channel 0 is therefore at (15, 23) in channel 1, which gives the offset (-5, 3)
    // whatever position was typed before.
    adjust->PressButton(3);
    EXPECT_EQ(Relative(image, 1), LPoint(-5, 3)) << "aligned from where it was typed";
    if (const char* shot = std::getenv("VEXA_POSITIONING_SHOT"))
        SV::TestSupport::GrabToPng(*control->GetMenuWindow(), shot);
    // OK ends the editor and swaps the panels back. The typed position and the automatic alignment
    // together leave one undo step, not two.
    adjust->PressButton(1);
    EXPECT_EQ(MultiGrayScaleDisplayControl::EditorOf(data), nullptr);
    EXPECT_FALSE(adjust->IsVisible());
    EXPECT_TRUE(display->IsVisible());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change channel adjustment");
    EXPECT_EQ(UndoSteps(data), 1u);

    // Without an editor the panel's handlers do nothing.
    adjust->PressButton(3);
    adjust->PressButton(1);
    EXPECT_EQ(UndoSteps(data), 1u);
}

TEST_F(MultiControlTest, MessagesTheControlAnswers)
{
    // The application's repaint request and turned image, the multi-channel
    // part's and the histogram's position, display and reread messages;
    // any other sender's message is not taken.
    XData* data = NewEvaluation(WriteTextured(40, 30, {{0, 0}, {1, 1}}));
    control->ActivateData(data);
    // Sender and message decide together: 5 is taken from 16 and 11 but not from 10, and 3 from 0
    // and 16 but not from 12.
    const struct
    {
        short sender;
        int msg;
        XParam result;
    } cases[] = {
        {0, 3, 1},  {0, 1000, 1}, {0, 7, 0},     {16, 3, 1}, {16, 5, 1}, {11, 5, 1},
        {16, 8, 1}, {11, 8, 1},   {16, 1005, 0}, {16, 9, 0}, {10, 5, 0}, {12, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.msg, 0, data), c.result)
            << c.sender << "/" << c.msg;
    EXPECT_NE(Display(), nullptr);
    EXPECT_TRUE(Display()->IsVisible()) << "no positioning: the display panel shows";
}

} // namespace

namespace {

using namespace adjusttest;

// Runs the commands directly on an evaluation, with no control or panel in between.
class MultiCommandTest : public AdjustTest
{
};

TEST_F(MultiCommandTest, CommandsRecordOnlyRealChangesAndUndoThem)
{
    // Each multi-channel command records nothing when the image already is
    // as asked; orientation codes follow the single image's arithmetic,
    // and "Restore Original" returns to the stored code.
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 1}}));
    MultiGrayScaleImage& image = *Part(data);
    struct Case
    {
        const char* what;
        // A factory rather than a finished command, so that each command is built only when its
        // turn comes and meets the image as the earlier cases left it.
        std::function<XCommand*()> make;
        bool records;
    };
    // The cases share one image and their order counts: each "already" case must run before the
    // one that changes the same setting. Channel 7 does not exist, as the evaluation has only
    // channels 0 and 1.
    const Case cases[] = {
        {"grey display already off", [&] { return new GrayScaleDisplayCommand(*data, false); },
         false},
        {"grey display on", [&] { return new GrayScaleDisplayCommand(*data, true); }, true},
        {"inverted already off, overlaid", [&] { return new InvertedDisplayCommand(*data, false); },
         false},
        {"inverted on", [&] { return new InvertedDisplayCommand(*data, true); }, true},
        {"view mode already overlaid", [&] { return new MultipleImageViewModeCommand(*data, 0); },
         false},
        {"channel already shown", [&] { return new ShowChannelCommand(*data, &image, 1, true); },
         false},
        {"channel hidden", [&] { return new ShowChannelCommand(*data, &image, 1, false); }, true},
        {"no such channel", [&] { return new ShowChannelCommand(*data, &image, 7, false); }, false},
        {"restore original at the stored code",
         [&] { return new MultipleImageOrientationCommand(*data, 0); }, false},
    };
    for (const Case& k : cases) {
        // Taken anew for each case, since earlier cases leave their steps in the buffer. Do's
        // return value and the growth of the buffer must agree.
        const size_t before = data->GetUndoBuffer().PastSize();
        std::unique_ptr<XCommand> c(k.make());
        EXPECT_EQ(c->Do(), k.records) << k.what;
        EXPECT_EQ(data->GetUndoBuffer().PastSize(), before + (k.records ? 1 : 0)) << k.what;
    }
    EXPECT_TRUE(image.GetCommonParameter().IsGrayscaleDisplay());
    EXPECT_TRUE(image.GetCommonParameter().IsInvertedDisplay());
    EXPECT_FALSE(image.GetChannelParameter(1).IsVisible());

    // Rotate clockwise from 0 gives 2, four times returns to 0; undo goes
    // back one step.
    const short start = image.GetRotOp();
    ASSERT_EQ(start, 0);
    // Operation 4 adds 2 to the code and wraps at 8: 0, 2, 4, 6 and back to 0.
    const short expected[] = {2, 4, 6, 0};
    for (short code : expected) {
        MultipleImageOrientationCommand c(*data, 4);
        EXPECT_TRUE(c.Do());
        EXPECT_EQ(image.GetRotOp(), code);
    }
    {
        MultipleImageOrientationCommand c(*data, 1);
        EXPECT_TRUE(c.Do());
        EXPECT_EQ(image.GetRotOp(), 5) << "horizontal flip of 0";
    }
    // Takes back only the flip, from 5 to 0. As 0 is also the code before the rotations, the step
    // name is checked too: a rotation must still be waiting to be undone.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image.GetRotOp(), 0);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change image orientation");
    {
        MultipleImageOrientationCommand c(*data, 9);
        EXPECT_FALSE(c.Do()) << "no such operation";
    }
}

} // namespace
