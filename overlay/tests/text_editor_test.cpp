// The text overlay editor with its size handle and modeless dialog, and the
// modal "Text Properties" dialog for several texts, driven as a user does.

#include "overlay/tests/editor_test_util.h"

#include "gui/x_pen.h"
#include "overlay/editors/text_overlay_editor.h"
#include "overlay/text/text_dialogs.h"
#include "overlay/text/text_interface.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/tool_box.h"

namespace {

using namespace edittest;
using SV::T_POINT;

TextParameter Style(int32_t align, double size = 20, short angle = 0)
{
    TextParameter t(-1);
    SV::Font f = t.GetFont();
    f.ChangeName(SV::String("Liberation Sans"));
    t.SetFont(f);
    t.SetFontSize(size);
    t.SetAngle(angle);
    t.SetStyle(align | 0x1000);
    return t;
}

struct TextEditorFixture : EditorFixture
{
    std::shared_ptr<TextOverlay> AddText(const char* text, const LPoint& at, double size = 20)
    {
        auto t = std::make_shared<TextOverlay>(Style(1, size), OVRTYPE_TEXT);
        t->SetText(SV::String(text));
        t->MoveTo(at);
        t->StateSet(OVRSTATE_ACTIVE, true);
        t->Draw(out); // measured as the window shows it
        client.list.push_back(t);
        return t;
    }
    TextOverlay* Work(XOverlayEditor* e) const
    {
        return dynamic_cast<TextOverlay*>(e->GetWorkingCopy().get());
    }
};

TEST_F(TextEditorFixture, DragMovesTheTextAndTheHandleScalesItsSize)
{
    // The text moves with the mouse; after the first gesture the dialog is
    // open and the handle at the far corner doubles the size when dragged
    // to twice its distance from the anchor; Return saves one change.
    auto text = AddText("Hello", LPoint(40, 40));
    XOverlayEditor* editor = Edit(text, OVREDIT_MOVE);
    auto* textEditor = dynamic_cast<TextOverlayEditor*>(editor);
    ASSERT_NE(textEditor, nullptr) << "a text is edited by the text editor";
    EXPECT_EQ(textEditor->GetDialog(), nullptr) << "no dialog before the first gesture";

    Drag(T_POINT<short>(45, 45), T_POINT<short>(65, 55));
    EXPECT_EQ(Work(editor)->GetAnchor(), LPoint(60, 50));
    EXPECT_EQ(text->GetAnchor(), LPoint(40, 40)) << "the list's text waits for the save";
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    ASSERT_NE(textEditor->GetDialog(), nullptr) << "the dialog opened at the button-up";

    textEditor->SetupHandles();
    ASSERT_EQ(textEditor->GetHandlePositions().size(), 1u) << "one size handle";
    const T_POINT<short> handle = textEditor->GetHandlePositions()[0];
    const LPoint far = Work(editor)->GetEdge(1);
    EXPECT_EQ(out.toRaw(handle), far) << "the handle sits on edge 1";
    const LPoint anchor = Work(editor)->GetEdge(0);
    const T_POINT<short> twice(short(2 * far.X() - anchor.X()), short(2 * far.Y() - anchor.Y()));
    Drag(handle, twice);
    EXPECT_NEAR(Work(editor)->GetTextStyle().GetFontSize(), 40.0, 0.5) << "twice the size";
    EXPECT_EQ(Work(editor)->GetAnchor(), LPoint(60, 50)) << "the anchor stays";
    SV::NumericField* size = textEditor->GetDialog()->GetBase().GetSizeField();
    EXPECT_NEAR(size->GetValue(), 4000, 50) << "the dialog shows the size while dragging";

    Key(SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(text->GetAnchor(), LPoint(60, 50));
    EXPECT_NEAR(text->GetTextStyle().GetFontSize(), 40.0, 0.5);
    EXPECT_EQ(Undo().PastSize(), 1u) << "one change";
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change Annotation");
    Undo().Undo();
    EXPECT_EQ(text->GetAnchor(), LPoint(40, 40));
    EXPECT_EQ(text->GetTextStyle().GetFontSize(), 20.0);
}

TEST_F(TextEditorFixture, TheEditedTextIsDrawnInTheEditPenWithItsHandle)
{
    // What the window shows while a text is edited: the text in the pen of
    // an overlay being edited, inside its bounds, and the size handle at the
    // far corner; after Escape the saved screen comes back.
    window->onPaint = [&] {
        window->ChangePen(SV::Pen(SV::Color::FromRGB8(128, 128, 128)));
        window->ChangeFillInBrush(SV::Brush(SV::Color::FromRGB8(128, 128, 128)));
        window->DrawRect(T_RECTANGLE<short>(0, 0, 199, 199));
    };
    window->Update();
    auto text = AddText("Band 3", LPoint(40, 40));
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    const SV::RGB8 edit = XPen::GetColor(XPEN_RED_12).GetRGB();
    const SV::Bitmap shown = window->GetBitmap(T_POINT<short>(0, 0), SV::T_SIZE<short>(200, 200));
    const T_RECTANGLE<short> bounds = out.toDevice(Work(editor)->GetBounds(false));
    int inside = 0, outside = 0;
    for (short y = 0; y < 200; ++y)
        for (short x = 0; x < 200; ++x) {
            if (!(shown.GetPixelColor(x, y).GetRGB() == edit)) continue;
            if (bounds.IsInside(T_POINT<short>(x, y)))
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 20) << "the text's strokes in the edit pen";
    editor->SetupHandles();
    const T_POINT<short> h = editor->GetHandlePositions().at(0);
    EXPECT_GT(outside, 0) << "the handle reaches out of the text's bounds";
    EXPECT_EQ(shown.GetPixelColor(short(h.X() - 4), short(h.Y() - 4)).GetRGB(), edit)
        << "the handle's frame at its corner";
    Key(SV::KEY_ESCAPE);
    SV::TestSupport::ProcessEvents(); // the window repaints itself
    const SV::Bitmap after = window->GetBitmap(T_POINT<short>(0, 0), SV::T_SIZE<short>(200, 200));
    EXPECT_FALSE(after.GetPixelColor(short(h.X() - 4), short(h.Y() - 4)).GetRGB() == edit)
        << "the handle is gone with the editor";
}

TEST_F(TextEditorFixture, DraggingTheHandleAcrossTheAnchorKeepsAPositiveSize)
{
    // The size follows the distance from the anchor, never its sign.
    auto text = AddText("Hi", LPoint(60, 60));
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    editor->SetupHandles();
    const LPoint far = Work(editor)->GetEdge(1);
    const LPoint anchor = Work(editor)->GetEdge(0);
    FontScaleAction action(*editor, far, anchor, 20.0);
    action.drag(LPoint(2 * anchor.X() - far.X(), 2 * anchor.Y() - far.Y()));
    EXPECT_NEAR(Work(editor)->GetTextStyle().GetFontSize(), 20.0, 0.5)
        << "the mirrored point is as far away";
    action.drag(anchor);
    EXPECT_EQ(Work(editor)->GetTextStyle().GetFontSize(), 0.0);
    Key(SV::KEY_ESCAPE);
}

TEST_F(TextEditorFixture, CursorKeysMoveTheTextAndTheHandleComesBackAfterTheTimer)
{
    // Keys move one pixel each while the pointer is over the text; the
    // key gesture ends 250 ms after the last key.
    auto text = AddText("Hello", LPoint(40, 40));
    XOverlayEditor* editor = Edit(text, OVREDIT_EDGES);
    ASSERT_NE(editor, nullptr);
    PointerTo(45, 45);
    Key(SV::KEY_DOWN);
    Key(SV::KEY_DOWN);
    Key(SV::KEY_RIGHT);
    EXPECT_EQ(Work(editor)->GetAnchor(), LPoint(41, 42));
    EXPECT_NE(editor->GetCurrentKeyAction(), nullptr) << "the key gesture runs";
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
        [&] { return editor->GetCurrentKeyAction() == nullptr; }, 2000))
        << "the key timer ends the gesture";
    Key(SV::KEY_RETURN);
    EXPECT_EQ(text->GetAnchor(), LPoint(41, 42));
}

TEST_F(TextEditorFixture, TheDialogChangesTheTextAtOnceAndOkSavesIt)
{
    // Text, bold, size and angle go to the working copy as they are set;
    // OK ends the editor with saving, which enters one change.
    auto text = AddText("Hello", LPoint(40, 40));
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    editor->OpenDialog();
    TextOverlayDialog* dialog = editor->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsValid());
    TextDialogBase& base = dialog->GetBase();
    EXPECT_EQ(base.GetEdit()->GetText(), "Hello");
    EXPECT_EQ(base.GetEdit()->GetSelected(), "Hello") << "the whole text is selected";
    EXPECT_EQ(base.GetSizeField()->GetText(), "20.00");
    EXPECT_TRUE(base.GetToolBox()->IsItemChecked(TEXTITEM_LEFT));
    EXPECT_TRUE(base.GetAngleButton(1)->IsChecked()) << "0 degrees";
    EXPECT_FALSE(base.GetHelpButton()->IsEnabled()) << "help is never offered";
    EXPECT_EQ(base.GetUnitText()->GetText(), "Image Pixel") << "the output has no pixel size";

    EXPECT_EQ(base.GetFontList()->GetSelectEntry(), "Liberation Sans");
    ASSERT_NE(base.GetFontList()->GetEntryPos(SV::String("Liberation Serif")),
              SV::LISTBOX_ENTRY_NOTFOUND);
    base.GetFontList()->SelectEntry(SV::String("Liberation Serif"));
    base.GetFontList()->Select(); // as the user's choice
    EXPECT_EQ(Work(editor)->GetTextStyle().GetFont().GetName(), "Liberation Serif");

    base.GetEdit()->SetText(SV::String("Two\nlines"));
    EXPECT_EQ(Work(editor)->GetText(), "Two\nlines");
    ASSERT_TRUE(base.GetToolBox()->ClickItem(TEXTITEM_BOLD));
    EXPECT_EQ(Work(editor)->GetTextStyle().GetFont().GetWeight(), SV::WEIGHT_BOLD);
    base.GetSizeField()->SetText(SV::String("12.50"));
    EXPECT_EQ(Work(editor)->GetTextStyle().GetFontSize(), 12.5);
    base.GetAngleButton(2)->Click(); // 90 degrees on the screen
    EXPECT_EQ(Work(editor)->GetTextStyle().GetAngle(), out.AngleToRaw(900));
    ASSERT_TRUE(base.GetToolBox()->ClickItem(TEXTITEM_WHITE));
    EXPECT_FALSE(Work(editor)->GetTextStyle().GetFont().IsTransparent()) << "white background";
    EXPECT_EQ(text->GetText(), "Hello") << "the list's text waits for OK";

    ASSERT_TRUE(dialog->PressButton(SV::RSC_OKBUTTON, 1));
    EXPECT_EQ(window->GetXEditor(), nullptr) << "OK ended the editor and its dialog";
    EXPECT_EQ(text->GetText(), "Two\nlines");
    EXPECT_EQ(text->GetTextStyle().GetFontSize(), 12.5);
    EXPECT_EQ(text->GetTextStyle().GetFont().GetWeight(), SV::WEIGHT_BOLD);
    EXPECT_EQ(text->GetTextStyle().GetAngle(), out.AngleToRaw(900));
    EXPECT_EQ(text->GetTextStyle().GetFont().GetName(), "Liberation Serif");
    EXPECT_EQ(Undo().PastSize(), 1u);
    Undo().Undo();
    EXPECT_EQ(text->GetText(), "Hello");
}

TEST_F(TextEditorFixture, AWindowsFontNameShowsChosenInTheList)
{
    // The default "Arial" is no family of the device's own list; it is
    // offered all the same, and chosen.
    auto text = std::make_shared<TextOverlay>(TextParameter(-1), OVRTYPE_TEXT);
    text->MoveTo(LPoint(40, 40));
    client.list.push_back(text);
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    editor->OpenDialog();
    EXPECT_EQ(editor->GetDialog()->GetBase().GetFontList()->GetSelectEntry(), "Arial");
    Key(SV::KEY_ESCAPE);
}

TEST_F(TextEditorFixture, ANewTextOpensTheDialogAndOkCreatesIt)
{
    // A creation starts with the dialog open; OK puts the new text into the
    // list as one undoable creation.
    auto fresh = std::make_shared<TextOverlay>(Style(1), OVRTYPE_TEXT);
    fresh->MoveTo(LPoint(50, 50));
    fresh->StateSet(OVRSTATE_ACTIVE, true);
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(fresh, OVREDIT_CREATE));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetDialog(), nullptr) << "the dialog opens with the creation";
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    editor->GetDialog()->GetBase().GetEdit()->SetText(SV::String("Lane 1"));
    ASSERT_TRUE(editor->GetDialog()->PressButton(SV::RSC_OKBUTTON, 1));
    ASSERT_EQ(client.list.size(), 1u) << "the new text entered the list";
    auto* created = dynamic_cast<TextOverlay*>(client.list.front().get());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetText(), "Lane 1");
    EXPECT_FALSE(created->HasState(OVRSTATE_EDITED));
    EXPECT_EQ(Undo().GetUndoGUIName(), "Create Annotation");
}

TEST_F(TextEditorFixture, CancelInTheDialogDiscardsTheEdit)
{
    // Cancel ends the editor without saving.
    auto text = AddText("Hello", LPoint(40, 40));
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    editor->OpenDialog();
    editor->GetDialog()->GetBase().GetEdit()->SetText(SV::String("Gone"));
    ASSERT_TRUE(editor->GetDialog()->PressButton(SV::RSC_CANCELBUTTON, 2));
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(Undo().PastSize(), 0u);
}

TEST_F(TextEditorFixture, FreeAnglesAreBroughtIntoOneTurnAndSizesShowTwoDecimals)
{
    // -400 becomes -40 and 400 becomes 40 in the field; "free:" is checked;
    // an undecided angle shows nothing; a size of 0 leaves the field empty.
    auto text = AddText("Hello", LPoint(40, 40));
    auto* editor = dynamic_cast<TextOverlayEditor*>(Edit(text, OVREDIT_EDGES));
    ASSERT_NE(editor, nullptr);
    editor->OpenDialog();
    TextDialogBase& base = editor->GetDialog()->GetBase();
    struct Case
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"-400", "-40"}, {"400", "40"}, {"45", "45"}, {"-359", "-359"}};
    for (const Case& c : cases) {
        base.GetAngleField()->SetText(SV::String(c.typed));
        EXPECT_EQ(base.GetAngleField()->GetText(), c.shown) << c.typed;
        EXPECT_TRUE(base.GetAngleButton(5)->IsChecked()) << c.typed;
    }
    EXPECT_EQ(Work(editor)->GetTextStyle().GetAngle(), out.AngleToRaw(-3590));

    base.initControls(Style(2, 0), SV::String("x"), SV::String(), 0.0, 2, 2, false, -1000);
    EXPECT_TRUE(base.GetSizeField()->GetText().IsEmpty()) << "size 0";
    EXPECT_TRUE(base.GetAngleField()->GetText().IsEmpty()) << "undecided angle";
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(base.GetAngleButton(i)->IsChecked()) << i;
    EXPECT_TRUE(base.GetToolBox()->IsItemChecked(TEXTITEM_CENTER));
    editor->GetDialog()->ChangeFontSize(12.5);
    EXPECT_EQ(base.GetSizeField()->GetText(), "12.50");
    Key(SV::KEY_ESCAPE);
}

struct PropertiesFixture : TextEditorFixture
{
    OverlayVector Selection()
    {
        OverlayVector v;
        v.push_back(AddBox(LRect(10, 10, 20, 20)));
        auto a = AddText("first", LPoint(30, 30), 10);
        auto b = AddText("second", LPoint(30, 80), 12);
        first = a;
        second = b;
        v.push_back(a);
        v.push_back(b);
        return v;
    }
    std::shared_ptr<TextOverlay> first, second;
};

TEST_F(PropertiesFixture, TheListInterfaceHoldsOnlyTheTexts)
{
    // One box and two texts of sizes 10 and 12: two texts, a list, no
    // common size and no common text.
    OvrListTextInterface list(Selection());
    EXPECT_EQ(list.GetTexts().size(), 2u);
    EXPECT_TRUE(list.IsList());
    EXPECT_EQ(list.GetFontSize(), 0.0);
    EXPECT_TRUE(list.GetText().IsEmpty());
    EXPECT_EQ(list.GetFontName(), "Liberation Sans") << "the names agree";
    OvrListTextInterface none(OverlayVector{AddBox(LRect(0, 0, 5, 5))});
    EXPECT_FALSE(none.HasTexts());
}

TEST_F(PropertiesFixture, BoldAndOkGiveBothTextsTheFirstStyleMadeBold)
{
    // Bold applies the first text's style made bold to both at once; OK
    // then sets the weight of each again: both end with size 10 and bold.
    const OverlayVector selection = Selection();
    std::unique_ptr<TextPropertiesDialog> dialog(
        TextPropertiesDialog::Create(window.get(), selection, out));
    ASSERT_TRUE(dialog->IsValid());
    EXPECT_EQ(dialog->GetText(), "Text Properties");
    EXPECT_FALSE(dialog->GetBase().GetEdit()->IsVisible()) << "no text field";
    EXPECT_EQ(dialog->GetBase().GetSizeField()->GetText(), "10.00") << "the first text's size";
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([](SV::ModalDialog& d) {
        auto& p = static_cast<TextPropertiesDialog&>(d);
        p.GetBase().GetToolBox()->ClickItem(TEXTITEM_BOLD);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_EQ(dialog->Execute(), 1);
    for (const auto& t : {first, second}) {
        EXPECT_EQ(t->GetTextStyle().GetFont().GetWeight(), SV::WEIGHT_BOLD) << t->GetText();
        EXPECT_EQ(t->GetTextStyle().GetFontSize(), 10.0) << t->GetText();
    }
}

TEST_F(PropertiesFixture, RightAlignedOnAMirroredOutputStoresLeftAndKeepsTheRest)
{
    // On a mirrored output "Right Aligned" stores alignment 1; the choice
    // waits for OK and leaves each text's other style bits and size alone.
    const OverlayVector selection = Selection();
    for (const auto& t : {first, second}) {
        TextParameter centred = t->GetTextStyle();
        centred.SetStyle(2 | 0x1000 | 0x100); // 0x100: a bit of the text's own
        t->SetTextStyle(centred);
    }
    XOutput mirrored;
    mirrored.SetOutputDevice(window.get());
    mirrored.SetFullAreas(LRect(0, 0, 199, 199), LRect(0, 0, 199, 199));
    mirrored.SetupWorkArea(LRect(0, 0, 199, 199), T_RECTANGLE<short>(0, 0, 199, 199), 0, 0);
    mirrored.SetRotOp(1);
    std::unique_ptr<TextPropertiesDialog> dialog(
        TextPropertiesDialog::Create(window.get(), selection, mirrored));
    ASSERT_TRUE(dialog->IsValid());
    ASSERT_TRUE(dialog->GetBase().GetToolBox()->ClickItem(TEXTITEM_RIGHT));
    EXPECT_EQ(first->GetTextStyle().GetStyle() & 0xF, 2) << "nothing applied before OK";
    EXPECT_EQ(second->GetTextStyle().GetStyle() & 0xF, 2);
    ASSERT_TRUE(dialog->PressButton(SV::RSC_OKBUTTON, 1));
    EXPECT_EQ(first->GetTextStyle().GetStyle() & 0xF, 1);
    EXPECT_EQ(second->GetTextStyle().GetStyle(), 1 | 0x1000 | 0x100) << "its own bits kept";
    EXPECT_EQ(second->GetTextStyle().GetFontSize(), 12.0) << "the size was not touched";

    // "Left Aligned" on the mirrored output stores 4.
    std::unique_ptr<TextPropertiesDialog> again(
        TextPropertiesDialog::Create(window.get(), selection, mirrored));
    EXPECT_TRUE(again->GetBase().GetToolBox()->IsItemChecked(TEXTITEM_RIGHT))
        << "a stored 1 shows as right aligned on the mirrored output";
    ASSERT_TRUE(again->GetBase().GetToolBox()->ClickItem(TEXTITEM_LEFT));
    ASSERT_TRUE(again->PressButton(SV::RSC_OKBUTTON, 1));
    EXPECT_EQ(first->GetTextStyle().GetStyle() & 0xF, 4);
    EXPECT_EQ(second->GetTextStyle().GetStyle() & 0xF, 4);
}

TEST_F(PropertiesFixture, ASelectionWithoutTextsGivesNoDialog)
{
    // Nothing to edit: the dialog is not valid and is not shown.
    std::unique_ptr<TextPropertiesDialog> dialog(
        TextPropertiesDialog::Create(window.get(), OverlayVector{AddBox(LRect(0, 0, 9, 9))}, out));
    EXPECT_FALSE(dialog->IsValid());
}

} // namespace
