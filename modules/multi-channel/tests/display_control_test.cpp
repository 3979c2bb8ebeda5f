// The grey-scale display control driven as a user drives it: markers
// dragged in the transfer view, a palette chosen, the inverted and exposure
// boxes clicked and the orientation tools pressed each run their display
// command on the active evaluation, and the panels follow the image.
#include "modules/multi-channel/tests/display_fixture.h"

#include "framework/app/x_tool_box.h"
#include "framework/data/x_command.h"
#include "framework/extension/x_ctl_list.h"
#include "gui/numeric_ctl.h"
#include "image/display/display_commands.h"
#include "image/output/display/gray_scale_transfer_window.h"
#include "modules/multi-channel/display_controls.h"
#include "platform/sv/button.h"
#include "platform/sv/events.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"

namespace displaytest {
namespace {

using SPoint = SV::T_POINT<short>;

// Plays user input into the panels of the grey-scale display control and checks the image, the
// undo history and the panels themselves. The fixture registers and acquires one control; a test
// then activates an evaluation, from which the panels fill their fields and on which their
// commands run. The path is tested both ways: a click or drag changes the image through a command,
// and an undo on the evaluation brings the panel back. The two tests at the end do without this
// fixture and bring the control up through the application, one of them with real key and pointer
// events.
class DisplayControlTest : public DisplayTest
{
protected:
    DisplayControlTest()
    {
        // The control goes into the application's list before it is acquired, and the fixture
        // keeps only a plain pointer that it does not delete.
        control = new SingleGrayScaleDisplayControl(DynamicLibrary(), "vxim_510test",
                                                    "Grayscale Display Control");
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
    }
    ~DisplayControlTest() override
    {
        // Lets go of the evaluation before the control ends. Both happen here because the base
        // fixture, with the application and its window, is torn down only after this destructor.
        control->ActivateData(nullptr);
        control->Terminate();
    }
    // This and the two getters below find a panel by its position and give null if another type
    // stands there. Tests use the result unchecked, so a new panel order must be followed here.
    PanelSingleGrayScaleTransfer* Transfer() const
    {
        return dynamic_cast<PanelSingleGrayScaleTransfer*>(control->GetPanelList().GetPanel(0));
    }
    PanelGrayScalePalette* Palette() const
    {
        return dynamic_cast<PanelGrayScalePalette*>(control->GetPanelList().GetPanel(1));
    }
    PanelOrientation* Orientation() const
    {
        return dynamic_cast<PanelOrientation*>(control->GetPanelList().GetPanel(2));
    }
    // A click as the user makes it: the box toggles, then its handler runs.
    static void UserClick(SV::CheckBox* box)
    {
        box->Check(!box->IsChecked());
        box->Click();
    }
    // Press, move in steps of one pixel and release, all at one height. The many small moves
    // matter: they make the view send a series of ranges that must end up as one undo step.
    static void Drag(SV::Window& view, short from, short to, short y = 30)
    {
        view.MouseButtonDown(SV::MouseEvent(SPoint(from, y), 1, 0, SV::MOUSE_LEFT));
        // Runs in either direction and stops short of the target; from 10 to 40 it sends 10 to 39,
        // and the move after the loop sends 40. With equal ends that last move is the only one.
        for (short x = from; x != to; x = short(x + (to > from ? 1 : -1)))
            view.MouseMove(SV::MouseEvent(SPoint(x, y), 0, 0, SV::MOUSE_LEFT));
        view.MouseMove(SV::MouseEvent(SPoint(to, y), 0, 0, SV::MOUSE_LEFT));
        view.MouseButtonUp(SV::MouseEvent(SPoint(to, y), 1, 0, SV::MOUSE_LEFT));
    }

    SingleGrayScaleDisplayControl* control = nullptr;
};

TEST_F(DisplayControlTest, PanelsInTheirOrder)
{
    ASSERT_EQ(control->GetPanelList().GetCount(), 3);
    EXPECT_NE(Transfer(), nullptr);
    EXPECT_NE(Palette(), nullptr);
    EXPECT_NE(Orientation(), nullptr);
    EXPECT_EQ(control->XId(), 110);
    // Five entries for the six kinds 0 to 5, because kind 2 has none. List position and kind
    // therefore differ from position 2 on.
    EXPECT_EQ(Palette()->GetPaletteList()->GetEntryCount(), 5);
    EXPECT_EQ(Palette()->GetPaletteList()->GetEntry(1), SV::String("Rainbow Colors"));
}

TEST_F(DisplayControlTest, DraggingTheLowerMarkerIsOneUndoableRangeStep)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    // Fills the panels from the image; before this the view has no levels to compare.
    control->ActivateData(data);
    GrayScaleTransferWindow* window = Transfer()->GetTransferWindow();
    ASSERT_TRUE(window->IsEnabled());
    GrayScaleTransferWindow::TransferView& view = *window->GetView();
    const ImageDisplayData before = image.GetDisplayData();
    EXPECT_EQ(view.GetLowerLevel(), before.GetLowerLevel());
    EXPECT_EQ(view.GetUpperLevel(), before.GetUpperLevel());

    // Starting exactly on the marker makes the press take hold of the lower bound and not of the
    // whole range.
    const short from = short(view.GetLowerX());
    Drag(view, from, short(from + 30));
    // Back to 0 after the release: no marker is held any more, and later moves must not change the
    // range.
    EXPECT_EQ(view.GetDragMode(), 0);
    EXPECT_GT(image.GetDisplayData().GetLowerLevel(), before.GetLowerLevel())
        << "the image follows the marker";
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), before.GetUpperLevel());
    // Image, view and number field must agree on the level after the drag, whichever of them was
    // set first.
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), view.GetLowerLevel());
    EXPECT_EQ(window->GetLowerField()->GetValue(), image.GetDisplayData().GetLowerLevel())
        << "the field shows the new level";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u) << "the whole drag is one step";
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Change display range"));

    // The undo goes to the evaluation and not to the panel, so the view can only be right if it
    // was told of the change.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), before.GetLowerLevel());
    EXPECT_EQ(view.GetLowerLevel(), before.GetLowerLevel()) << "the panel follows the undo";
}

TEST_F(DisplayControlTest, DraggingTheUpperMarkerThenTheRange)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    control->ActivateData(data);
    GrayScaleTransferWindow::TransferView& view = *Transfer()->GetTransferWindow()->GetView();
    const ImageDisplayData before = image.GetDisplayData();
    const short upper = short(view.GetUpperX());
    // Besides testing the upper marker, this makes room: the range has 40 pixels free on its right
    // for the move by 10 that follows.
    Drag(view, upper, short(upper - 40));
    EXPECT_LT(image.GetDisplayData().GetUpperLevel(), before.GetUpperLevel());
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), before.GetLowerLevel());
    const int32_t width =
        image.GetDisplayData().GetUpperLevel() - image.GetDisplayData().GetLowerLevel();
    // Between the markers, away from both: the whole range moves.
    const short middle = short((view.GetLowerX() + view.GetUpperX()) / 2);
    // A press here holds neither marker, so both bounds move together.
    Drag(view, middle, short(middle + 10));
    const int32_t moved =
        image.GetDisplayData().GetUpperLevel() - image.GetDisplayData().GetLowerLevel();
    // Pixel positions are turned into levels, so the width may vary a little: for a width of 20000
    // the check allows 20000 / 20 + 300 = 1300.
    EXPECT_NEAR(moved, width, width / 20 + 300) << "the range keeps its width";
    EXPECT_GT(image.GetDisplayData().GetLowerLevel(), before.GetLowerLevel());
    // One step for the upper bound and one for both bounds: the second drag changes other bounds
    // and does not merge into the first.
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);
}

TEST_F(DisplayControlTest, FullBoxAndFields)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    control->ActivateData(data);
    GrayScaleTransferWindow* window = Transfer()->GetTransferWindow();
    UserClick(window->GetFullCheck());
    EXPECT_TRUE(image.GetDisplayData().IsFullRange());
    EXPECT_TRUE(window->GetFullCheck()->IsChecked());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Full display range"));
    // The click first unchecks the box, but the range is already full and the command does
    // nothing, so the panel has to set the check mark again itself.
    UserClick(window->GetFullCheck());
    EXPECT_TRUE(window->GetFullCheck()->IsChecked()) << "a second click keeps it checked";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u) << "and records nothing";

    // Setting the value alone applies nothing; Modify is the handler that runs when a user has
    // changed the field.
    window->GetLowerField()->SetValue(1234);
    window->GetLowerField()->Modify();
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 1234);
    // A lower level of 1234 ends the full range, and the box must follow though nobody clicked it.
    EXPECT_FALSE(window->GetFullCheck()->IsChecked());
    UserClick(window->GetAutoCheck());
    EXPECT_TRUE(image.GetDisplayData().IsAutoRange());
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName(), SV::String("Automatic display range"));
}

TEST_F(DisplayControlTest, PaletteListAndBoxes)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 16, 16));
    GrayScaleImage& image = Image(data);
    control->ActivateData(data);
    PanelGrayScalePalette* panel = Palette();
    ASSERT_TRUE(panel->IsEnabled());
    const short photometric = image.GetImageRawData()->GetPhotometric();

    // Set without its handler, so nothing is recorded yet. The command run by the list's selection
    // reads this box as well as the chosen entry.
    panel->GetInvertedBox()->Check(true);
    panel->GetPaletteList()->SelectEntryPos(1);
    panel->GetPaletteList()->Select();
    EXPECT_EQ(image.GetDisplayData().GetPaletteIndex(), 3) << "Rainbow Colors, inverted";
    EXPECT_TRUE(image.GetDisplayData().IsPaletteInverted());

    // Position 2 in the list is kind 3, since kind 2 is left out.
    panel->GetPaletteList()->SelectEntryPos(2);
    panel->GetPaletteList()->Select();
    EXPECT_EQ(image.GetDisplayData().GetPaletteIndex(),
              DisplayCommand::PaletteIndex(3, photometric, true));
    // The box runs the palette command again with the entry still selected, so kind 3 stays and
    // only the inversion changes.
    UserClick(panel->GetInvertedBox());
    EXPECT_FALSE(image.GetDisplayData().IsPaletteInverted());
    EXPECT_EQ(image.GetDisplayData().GetPaletteIndex(),
              DisplayCommand::PaletteIndex(3, photometric, false));

    const bool under = image.GetDisplayData().GetShowUnderExposed();
    UserClick(panel->GetUnderexposedBox());
    EXPECT_EQ(image.GetDisplayData().GetShowUnderExposed(), !under);
    // Two list selections, the inverted box and the underexposed box, one step each.
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 4u);

    // An index of kind 2 (no list entry) shows no selection; clicking
    // "inverted" then runs kind -1, which records nothing.
    ImageDisplayData d = image.GetDisplayData();
    // 19 is the inverted palette of kind 2. It is set past the commands, so the step count stays
    // at 4 and the panel has to be updated by hand.
    d.SetPaletteIndex(19);
    image.SetDisplayData(d);
    panel->UpdatePanel();
    EXPECT_EQ(panel->GetPaletteList()->GetSelectEntryCount(), 0);
    UserClick(panel->GetInvertedBox());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 4u);
}

TEST_F(DisplayControlTest, OrientationTools)
{
    XData* data = NewImageData(WriteTiff("plate.tif", 40, 20));
    GrayScaleImage& image = Image(data);
    control->ActivateData(data);
    const short stored = image.GetRotOp();
    // Items 1 to 4 are not all tried here; items 4 and 2 stand for the tools that run an
    // operation.
    Orientation()->SelectItem(4);
    EXPECT_EQ(image.GetRotOp(), SingleImageOrientationCommand::NewCode(stored, 4));
    Orientation()->SelectItem(2);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);
    // The tool's item 5 has the effect that operation 0 has in the command: back to the stored
    // orientation.
    Orientation()->SelectItem(5);
    EXPECT_EQ(image.GetRotOp(), stored) << "Restore Original";
    // Takes back the restore and then item 2, which leaves just the clockwise turn.
    data->GetUndoBuffer().Undo();
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image.GetRotOp(), SingleImageOrientationCommand::NewCode(stored, 4));
}

TEST_F(DisplayControlTest, WithoutAnEvaluationThePanelsAreDisabled)
{
    control->ActivateData(nullptr);
    EXPECT_FALSE(Transfer()->GetTransferWindow()->IsEnabled());
    EXPECT_FALSE(Palette()->IsEnabled());
    Orientation()->SelectItem(4); // nothing to act on: no crash, nothing done
    // An active evaluation that lacks an image part is a case apart from having none, and the
    // panels must be disabled for it too.
    auto* empty = new XData(&app, 1, false);
    control->ActivateData(empty);
    EXPECT_FALSE(Palette()->IsEnabled()) << "no image part";
    EXPECT_FALSE(Transfer()->GetTransferWindow()->IsEnabled());
}

TEST_F(DisplayControlTest, MessagesTheControlAnswers)
{
    // The image's and the histogram's display change, the image read
    // afresh after a save, the application's repaint request and turned
    // image; nothing else, and nothing from another part.
    XData* data = NewImageData(WriteTiff("plate.tif", 40, 20));
    control->ActivateData(data);
    // The answer depends on sender and message together: 1005 is taken from sender 10 but not from
    // 11, while 5 is taken from both.
    const struct
    {
        short sender;
        int msg;
        XParam result;
    } cases[] = {
        {10, 5, 1},   {11, 5, 1}, {10, 1005, 1}, {11, 1005, 0}, {0, 3, 1},
        {0, 1000, 1}, {0, 7, 0},  {10, 3, 0},    {16, 5, 0},    {16, 1005, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.msg, 0, data), c.result)
            << c.sender << "/" << c.msg;
    // Neither the answered nor the ignored messages may make the panels drop the active
    // evaluation.
    EXPECT_TRUE(Transfer()->GetTransferWindow()->IsEnabled()) << "the panels keep the image";
}

} // namespace
} // namespace displaytest

namespace displaytest {
namespace {

// Regression: Tab in the lower range field stayed there ("5000", Tab, "9"
// became "50009"), and a value typed and left by a click elsewhere was
// dropped. Tab moves on to the next field and applies the value, as in a
// dialog; a click elsewhere applies it too. Real key and pointer events.
TEST_F(DisplayTest, TabMovesBetweenTheRangeFieldsAndAppliesAsAClickElsewhereDoes)
{
    auto* control = new SingleGrayScaleDisplayControl(DynamicLibrary(), "vxim_510test",
                                                      "Grayscale Display Control");
    app.GetXCtlList()->Append(control);
    // The menu id given here is what the application later uses to find the control, so this must
    // come before AcquireXCtl.
    control->InitMenuIds(1501);
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    GrayScaleImage& image = Image(data);
    app.ActivateData(data);
    ASSERT_TRUE(app.AcquireXCtl(control->GetFirstMenuId()));
    app.window->Show();
    // Typed keys go to the active window, and activation arrives as an event some time after Show;
    // typing earlier could lose keys.
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return app.window->IsActive(); }, 3000));
    auto* panel = dynamic_cast<PanelSingleGrayScaleTransfer*>(control->GetPanelList().GetPanel(0));
    ASSERT_NE(panel, nullptr);
    GrayScaleTransferWindow* transfer = panel->GetTransferWindow();
    NumericField2* lower = transfer->GetLowerField();
    NumericField2* upper = transfer->GetUpperField();
    ASSERT_TRUE(transfer->IsEnabled());

    lower->GrabFocus();
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return lower->HasFocus(); }, 3000));
    // Six backspaces clear any level of up to six digits, more than the five of 65535.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_BACKSPACE));
    ASSERT_TRUE(SV::TestSupport::TypeText("5000"));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u) << "typing alone applies nothing";
    // Tab has to do two things at once: hand the focus to the upper field and apply the 5000 as
    // one undo step.
    ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_TAB));
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(upper->HasFocus()) << "Tab moves on to the upper field";
    EXPECT_EQ(lower->GetText().StdString(), "5000");
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 5000) << "and applies the lower level";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u);

    // No backspaces this time: on arrival by Tab the typed text must replace the old one and not
    // be added to it.
    ASSERT_TRUE(SV::TestSupport::TypeText("9000"));
    EXPECT_EQ(upper->GetText().StdString(), "9000") << "the upper field's text is replaced";
    EXPECT_EQ(lower->GetText().StdString(), "5000") << "nothing is typed into the lower one";
    // The click lands in the transfer view, which also reacts to the mouse. It may apply the field
    // but must not move a marker, which the two levels and the step count below confirm.
    SV::TestSupport::PointerClick(*transfer->GetView(), SV::T_POINT<short>(20, 20));
    SV::TestSupport::ProcessEvents();
    EXPECT_FALSE(upper->HasFocus());
    EXPECT_EQ(image.GetDisplayData().GetUpperLevel(), 9000) << "the click elsewhere applies it";
    EXPECT_EQ(image.GetDisplayData().GetLowerLevel(), 5000);
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);

    // Shift+Tab from the upper field goes back to the lower one.
    upper->GrabFocus();
    ASSERT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return upper->HasFocus(); }, 3000));
    // The upper field is left here with the value it already applied, so going back only moves the
    // focus.
    ASSERT_TRUE(SV::TestSupport::TypeKey(SV::KEY_TAB | SV::KEY_SHIFT));
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(lower->HasFocus());
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u) << "leaving an unchanged field records nothing";
    // This test has no DisplayControlTest destructor behind it and must release the evaluation and
    // end the control itself, in the same order.
    app.ActivateData(nullptr);
    control->Terminate();
}

TEST_F(DisplayTest, TheApplicationShowsTheControlInItsControlArea)
{
    auto* control = new SingleGrayScaleDisplayControl(DynamicLibrary(), "vxim_510test",
                                                      "Grayscale Display Control");
    app.GetXCtlList()->Append(control);
    control->InitMenuIds(1501);
    XData* data = NewImageData(WriteTiff("plate.tif", 64, 48));
    // Here the evaluation is active before the control is shown, so the control has to pick it up
    // when it is acquired.
    app.ActivateData(data);
    ASSERT_TRUE(app.AcquireXCtl(control->GetFirstMenuId()));
    EXPECT_TRUE(control->IsAcquired());
    EXPECT_TRUE(control->IsVisible());
    // A width above 0 shows that the control was really laid out in the window and not just marked
    // visible.
    EXPECT_GT(control->GetWidth(), 0);
    EXPECT_EQ(control->GetPanelList().GetCount(), 3);
    app.ActivateData(nullptr);
    control->Terminate();
}

} // namespace
} // namespace displaytest
