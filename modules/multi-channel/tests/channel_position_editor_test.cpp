// Channel positioning on a real multi-channel evaluation: the automatic
// adjustment of channels with known shifts, OK and Cancel with their undo
// step, drags through the window's mouse, the reset to the files' origins,
// a cancelled progress, and the editor that ends from its own handler.
#include "modules/multi-channel/channel_position_editor.h"
#include "modules/multi-channel/multi_display_commands.h"
#include "modules/multi-channel/tests/adjust_fixture.h"

#include "framework/data/x_command.h"
#include "image/tests/raw_data_fixture.h"
#include "platform/sv/application.h"

namespace {

using namespace adjusttest;
using SRect = SV::T_RECTANGLE<short>;
using SPoint = SV::T_POINT<short>;

class PositionEditorTest : public AdjustTest
{
protected:
    ~PositionEditorTest() override { ChannelPositionEditor::DeleteEnded(); }

    // A started editor of the evaluation's image (owned by itself after
    // End; deleted by the fixture otherwise).
    ChannelPositionEditor* StartEditor(XData* data, int32_t channel = -1)
    {
        auto* editor = new ChannelPositionEditor(data, Part(data), channel);
        EXPECT_TRUE(editor->Start());
        return editor;
    }
    static SV::String UndoName(XData* data)
    {
        XCommand* c = data->GetUndoBuffer().GetCurrentCommand();
        return c ? c->GetGUIName() : SV::String();
    }
};

TEST_F(PositionEditorTest, AutomaticAdjustmentLaysThreeChannelsOnTheirKnownShifts)
{
    // Channels that see one texture from (0, 0), (6, -4) and (-9, 11) end
    // at offsets (-6, 4) and (9, -11) against the first; OK records one
    // undo step, which puts every channel back; a second run from the same
    // start gives the same offsets.
    const std::vector<LPoint> shifts = {{0, 0}, {6, -4}, {-9, 11}};
    XData* data = NewEvaluation(WriteTextured(120, 90, shifts));
    MultiGrayScaleImageDocData* image = Part(data);
    ASSERT_EQ(image->GetChannelCount(), 3u);

    ChannelPositionEditor* editor = StartEditor(data);
    EXPECT_EQ(editor->GetChannel(), 2) << "no channel given: the last";
    EXPECT_EQ(Window(data)->GetXEditor(), editor);
    ASSERT_TRUE(editor->AutoAdjust());
    for (uint32_t i = 1; i < 3; ++i)
        EXPECT_EQ(Relative(*image, i), LPoint(-shifts[i].X(), -shifts[i].Y())) << i;
    EXPECT_EQ(image->GetChannelParameter(0).GetDataOffset(), LPoint(0, 0));
    EXPECT_EQ(editor->GetWorkingParameters()[2].GetDataOffset(), LPoint(9, -11));
    const LRect frame = image->GetCommonParameter().GetDataRect();
    EXPECT_EQ(frame, LRect(-9, -4, 119 + 6, 89 + 11)) << "the frame covers the moved channels";

    EXPECT_TRUE(editor->End(true));
    EXPECT_EQ(Window(data)->GetXEditor(), nullptr);
    EXPECT_EQ(UndoName(data).StdString(), "Change channel adjustment");
    EXPECT_EQ(Relative(*image, 2), LPoint(9, -11)) << "OK keeps the positions";
    data->GetUndoBuffer().Undo();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(image->GetChannelParameter(i).GetDataOffset(), LPoint(0, 0)) << i;

    editor = StartEditor(data);
    ASSERT_TRUE(editor->AutoAdjust());
    EXPECT_EQ(Relative(*image, 1), LPoint(-6, 4)) << "the seeded sampling repeats";
    EXPECT_EQ(Relative(*image, 2), LPoint(9, -11));
    editor->End(false);
}

TEST_F(PositionEditorTest, CancelAndUnchangedOkRestoreVisibilityAndViewMode)
{
    // Positioning shows every channel overlaid; Cancel after "Automatic",
    // and OK without a change, bring back the hidden channel, the tiled
    // view and every offset, and record nothing.
    XData* data = NewEvaluation(WriteTextured(80, 60, {{0, 0}, {3, 2}, {-2, 5}}));
    MultiGrayScaleImageDocData* image = Part(data);
    MultiGrayScaleImage::ChannelParameter hidden = image->GetChannelParameter(1);
    hidden.SetIsVisible(false);
    image->SetChannelParameter(1, hidden);
    MultiGrayScaleImage::CommonParameter tiled = image->GetCommonParameter();
    tiled.SetViewMode(1);
    image->SetCommonParameter(tiled);

    for (bool automatic : {true, false}) {
        ChannelPositionEditor* editor = StartEditor(data, 0);
        EXPECT_EQ(image->GetCommonParameter().GetViewMode(), 0);
        EXPECT_TRUE(image->GetChannelParameter(1).IsVisible());
        long value = 0;
        EXPECT_EQ(recorder->Count(16, 5, &value), 1) << "the control shows the positioning panel";
        EXPECT_EQ(value, -1);
        if (automatic) {
            ASSERT_TRUE(editor->AutoAdjust());
            EXPECT_NE(Relative(*image, 1), LPoint(0, 0));
        }
        editor->End(!automatic);
        EXPECT_EQ(recorder->Count(16, 5, &value), automatic ? 1 : 1);
        EXPECT_EQ(image->GetCommonParameter().GetViewMode(), 1) << automatic;
        EXPECT_FALSE(image->GetChannelParameter(1).IsVisible()) << automatic;
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(image->GetChannelParameter(i).GetDataOffset(), LPoint(0, 0)) << i;
        EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr)
            << "nothing recorded, " << automatic;
    }
}

TEST_F(PositionEditorTest, DragMovesTheChannelWithTheMouseAndPanelEditsSetOffsets)
{
    // At zoom 2 a drag of 10 screen pixels to the right lowers the offset
    // of the current channel by 5: the content follows the mouse. The
    // button's release tells the display control (message 3 to id 110).
    XData* data = NewEvaluation(WriteTextured(40, 30, {{0, 0}, {0, 0}}));
    MultiGrayScaleImageDocData* image = Part(data);
    MultiGrayScaleImageDocWin* window = Window(data);
    ChannelPositionEditor* editor = StartEditor(data, 1);
    // The window lays its view out anew when it repaints: zoom 2 again
    // before each step.
    auto zoom2 = [image] {
        const LRect full = image->GetOutput().GetFullDataRect();
        image->GetOutput().SetupWorkArea(
            full, SRect(0, 0, short(2 * full.GetWidth() - 1), short(2 * full.GetHeight() - 1)), 1,
            0);
        ASSERT_EQ(image->GetOutput().GetDeviceWidthToRawRatio(), SV::Fraction(2, 1));
    };
    zoom2();
    recorder->messages.clear();

    XMouse& mouse = window->GetMouse();
    const SPoint start(30, 20);
    ASSERT_TRUE(mouse.Down(window, SV::MouseEvent(start, 1, 0, SV::MOUSE_LEFT), nullptr));
    EXPECT_TRUE(mouse.IsDragging());
    mouse.Move(window, SV::MouseEvent(SPoint(40, 20), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-5, 0));
    zoom2();
    mouse.Move(window, SV::MouseEvent(SPoint(40, 26), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-5, -3));
    mouse.Up(window, SV::MouseEvent(SPoint(40, 26), 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_FALSE(mouse.IsDragging());
    EXPECT_EQ(recorder->Count(16, 3), 1);
    EXPECT_EQ(image->GetChannelParameter(0).GetDataOffset(), LPoint(0, 0)) << "only channel 1";

    // The panel's typed position: offset -12 for position 12.
    MultiGrayScaleImage::ChannelParameter p = editor->GetWorkingParameters()[1];
    p.SetDataOffset(LPoint(-12, 7));
    editor->ChangeChannel(1, p);
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-12, 7));

    // Without a current channel a press does nothing, and positioning goes
    // on (the press must not reach the selection, which would end it).
    editor->SetChannel(-1);
    ASSERT_EQ(window->GetXEditor(), editor);
    ASSERT_TRUE(mouse.HasOverlayMouse());
    ASSERT_FALSE(mouse.IsDragging());
    mouse.Down(window, SV::MouseEvent(start, 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_FALSE(mouse.IsDragging());
    mouse.Up(window, SV::MouseEvent(start, 1, 0, SV::MOUSE_LEFT), nullptr);
    EXPECT_EQ(window->GetXEditor(), editor);
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-12, 7));
    editor->End(true);
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-12, 7));
    EXPECT_EQ(UndoName(data).StdString(), "Change channel adjustment");
}

TEST_F(PositionEditorTest, RightButtonEndsTheEditorWhichOutlivesItsHandler)
{
    // The right button ends positioning from the editor's own handler; the
    // editor is deleted only afterwards, from the event loop (a deletion
    // inside the handler would be a use after free that the sanitizer
    // reports).
    XData* data = NewEvaluation(WriteTextured(40, 30, {{0, 0}, {1, 1}}));
    MultiGrayScaleImageDocWin* window = Window(data);
    ChannelPositionEditor* editor = StartEditor(data, 1);
    XMouse& mouse = window->GetMouse();
    EXPECT_TRUE(mouse.Down(window, SV::MouseEvent(SPoint(5, 5), 1, 0, SV::MOUSE_RIGHT), nullptr));
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_TRUE(editor->IsEnded()) << "still there after its handler returned";
    EXPECT_TRUE(editor->End(true)) << "a second end does nothing";
    for (int i = 0; i < 5; ++i)
        SV::Application::Reschedule();
    // A later editor works as before.
    editor = StartEditor(data, 0);
    EXPECT_EQ(window->GetXEditor(), editor);
    editor->End(false);
}

TEST_F(PositionEditorTest, StartNeedsTheWindowAndResetReturnsToTheFilesOrigin)
{
    XData* bare = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}}), false);
    ChannelPositionEditor lonely(bare, Part(bare), 0);
    EXPECT_FALSE(lonely.Start()) << "no multi-channel window";
    EXPECT_EQ(Part(bare)->GetCommonParameter().GetViewMode(), 0);

    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}}));
    MultiGrayScaleImageDocData* image = Part(data);
    ChannelPositionEditor* editor = StartEditor(data, 0);
    MultiGrayScaleImage::ChannelParameter p = editor->GetWorkingParameters()[0];
    p.SetDataOffset(LPoint(4, 4));
    editor->ChangeChannel(0, p);
    editor->ResetPositions();
    EXPECT_EQ(image->GetChannelParameter(0).GetDataOffset(), LPoint(0, 0));
    EXPECT_EQ(Window(data)->GetXEditor(), editor) << "positioning goes on";
    editor->End(true);
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr)
        << "back where it started: nothing to record";
}

TEST_F(PositionEditorTest, CancelledProgressAndSingleChannelChangeNothing)
{
    XData* data = NewEvaluation(WriteTextured(60, 40, {{0, 0}, {4, 3}, {2, -3}}));
    MultiGrayScaleImageDocData* image = Part(data);
    ChannelPositionEditor* editor = StartEditor(data);
    std::vector<std::string> status;
    XProgress::SetFactory(new imagetest::CancellingFactory(5, &status));
    EXPECT_FALSE(editor->AutoAdjust());
    XProgress::SetFactory(nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(image->GetChannelParameter(i).GetDataOffset(), LPoint(0, 0)) << i;
    editor->End(true);
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr);

    XData* single = NewEvaluation(WriteTextured(60, 40, {{0, 0}}));
    editor = StartEditor(single);
    EXPECT_TRUE(editor->AutoAdjust());
    EXPECT_EQ(Part(single)->GetChannelParameter(0).GetDataOffset(), LPoint(0, 0));
    editor->End(true);
}

TEST_F(PositionEditorTest, PositionCommandRecordsOnlyMovedOffsets)
{
    // Parameters that differ only in visibility record nothing; a moved
    // offset is one step whose undo and redo swap the positions.
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}}));
    MultiGrayScaleImageDocData* image = Part(data);
    const MultiGrayScaleImage::ChannelParameterCollection before =
        image->GetChannelParameterCollection();
    MultiGrayScaleImage::ChannelParameterCollection after = before;
    after[1].SetIsVisible(false);
    {
        MultipleImagePositionCommand c(*data, image, before, after);
        EXPECT_FALSE(c.Do());
    }
    EXPECT_EQ(data->GetUndoBuffer().GetCurrentCommand(), nullptr);
    after[1].SetIsVisible(true);
    after[1].SetDataOffset(LPoint(-3, 2));
    {
        MultipleImagePositionCommand c(*data, image, before, after);
        EXPECT_TRUE(c.Do());
    }
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-3, 2));
    EXPECT_EQ(image->GetCommonParameter().GetDataRect(), LRect(0, -2, 32, 19));
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(0, 0));
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(image->GetChannelParameter(1).GetDataOffset(), LPoint(-3, 2));
}

} // namespace
