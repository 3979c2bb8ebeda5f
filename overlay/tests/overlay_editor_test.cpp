// Overlay editors driven by mouse and key input through a document window:
// moving, scaling, edge editing and key moves change only the working copy
// until the edit is saved, which enters the undo history as one change.

#include "overlay/tests/editor_test_util.h"

#include "overlay/editors/distance_overlay_editor.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"
#include "overlay/editors/ovr_label_editor.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/menu.h"

namespace {

using namespace edittest;
using SV::T_POINT;

TEST_F(EditorFixture, DragMovesTheWorkingCopyAndReturnSavesOneUndoableChange)
{
    // The list's overlay stays put while dragging; Return hands the moved
    // copy to a change command; undo puts the box back.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr) << "an editor starts";
    EXPECT_EQ(window->GetXEditor(), editor);
    EXPECT_TRUE(editor->GetWorkingCopy()->HasState(OVRSTATE_EDITED));

    Drag(T_POINT<short>(50, 50), T_POINT<short>(70, 65));
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(60, 55, 99, 94));
    EXPECT_EQ(box->Rect(), LRect(40, 40, 79, 79)) << "the list's overlay is untouched";
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_SCALE) << "a move in mode 0 goes on to handles";

    Key(SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the editor ended";
    EXPECT_EQ(box->Rect(), LRect(60, 55, 99, 94));
    EXPECT_FALSE(box->HasState(OVRSTATE_EDITED)) << "the saved overlay is not drawn as edited";
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change Annotation");
    Undo().Undo();
    EXPECT_EQ(box->Rect(), LRect(40, 40, 79, 79));
    Undo().Redo();
    EXPECT_EQ(box->Rect(), LRect(60, 55, 99, 94));
    EXPECT_FALSE(box->HasState(OVRSTATE_EDITED)) << "nor after a redo";
    Key(SV::KEY_RETURN); // nothing is left to end
}

TEST_F(EditorFixture, EscapeAfterADragDiscardsTheChange)
{
    // Cancelling sends 23 and 22 and leaves the list and the history alone.
    auto box = AddBox(LRect(40, 40, 79, 79));
    ASSERT_NE(Edit(box, OVREDIT_MOVE), nullptr);
    Drag(T_POINT<short>(50, 50), T_POINT<short>(60, 60));
    client.seen.clear();
    Key(SV::KEY_ESCAPE);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(box->Rect(), LRect(40, 40, 79, 79));
    EXPECT_EQ(Undo().PastSize(), 0u) << "nothing entered the undo history";
    EXPECT_EQ(client.Kinds(),
              (std::vector<OverlayEventType>{OVREVT_EDITOR_CANCEL, OVREVT_EDITOR_END}));
}

TEST_F(EditorFixture, RightCentreHandleScalesHorizontallyAboutTheLeftEdge)
{
    // In mode 4 handle 0 sits at the right centre; dragging it 20 pixels to
    // the right widens the box from its left edge only.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_SCALE);
    ASSERT_NE(editor, nullptr);
    auto* handles = dynamic_cast<XScaleableEditor*>(editor);
    ASSERT_NE(handles, nullptr);
    handles->SetupHandles();
    ASSERT_EQ(handles->GetHandlePositions().size(), 8u) << "eight handles without fixed ratio";
    EXPECT_EQ(handles->GetHandlePositions()[0], T_POINT<short>(79, 59));
    Drag(T_POINT<short>(79, 59), T_POINT<short>(99, 70));
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(40, 40, 99, 79));
    Key(SV::KEY_RETURN);
    EXPECT_EQ(box->Rect(), LRect(40, 40, 99, 79));
}

TEST_F(EditorFixture, ClickWithoutDragCyclesTheAllowedModes)
{
    // Options 0x0007 and 0x0008 without 0x0010: a click in mode 4 goes to
    // mode 5 and the next one back to 4; mode 3 is skipped at the start.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_EDGES);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_SCALE) << "no edge option: mode 3 moves on to 4";
    editor->SetOptions(OVREDITOR_ROTATE, true);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(60, 60), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(60, 60), SV::MOUSE_LEFT);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_ROTATE);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(60, 60), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(60, 60), SV::MOUSE_LEFT);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_SCALE);
    Key(SV::KEY_SPACE);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_ROTATE) << "Space steps the mode as well";
    Key(SV::KEY_ESCAPE);
}

TEST_F(EditorFixture, RotationHandleTurnsTheBoxAboutItsCentre)
{
    // A quarter turn about the centre of a 40 x 20 box gives a 20 x 40 box
    // around the same centre.
    auto box = AddBox(LRect(40, 60, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr);
    editor->SetOptions(OVREDITOR_ROTATE, true);
    Key(SV::KEY_SPACE); // 4 -> 5
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_SCALE);
    Key(SV::KEY_SPACE);
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_ROTATE);
    auto* handles = dynamic_cast<XScaleableEditor*>(editor);
    handles->SetupHandles();
    ASSERT_EQ(handles->GetHandlePositions().size(), 4u);
    // From the right of the centre (59, 69) to below it: a quarter turn.
    RotateAction rotate(*editor, LPoint(89, 69), LPoint(59, 69));
    rotate.drag(LPoint(59, 99));
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(49, 50, 68, 89));
    Key(SV::KEY_RETURN);
    EXPECT_EQ(box->Rect(), LRect(49, 50, 68, 89));
}

TEST_F(EditorFixture, CursorKeysMoveOnePixelEachAndHandlesReturnAfterTheKeyTimer)
{
    // With the pointer over the box each Right key moves it one pixel and
    // the pointer with it; 250 ms after the last key the key gesture ends.
    auto box = AddBox(LRect(40, 40, 79, 79));
    auto* editor = dynamic_cast<XEditorWithHandles*>(Edit(box, OVREDIT_MOVE));
    ASSERT_NE(editor, nullptr);
    PointerTo(60, 60);
    for (int i = 0; i < 3; ++i)
        Key(SV::KEY_RIGHT);
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(43, 40, 82, 79));
    EXPECT_EQ(editor->GetPointerDevicePos(), T_POINT<short>(63, 60)) << "the pointer follows";
    ASSERT_NE(editor->GetCurrentKeyAction(), nullptr) << "the key gesture lasts";
    EXPECT_EQ(editor->GetCurrentKeyAction()->Id(), 1) << "a key-driven move";
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil(
        [&] { return editor->GetCurrentKeyAction() == nullptr; }, 2000))
        << "the key timer ends the gesture";
    EXPECT_TRUE(editor->AreHandlesVisible());
    Key(SV::KEY_RETURN);
    EXPECT_EQ(box->Rect(), LRect(43, 40, 82, 79));
    EXPECT_EQ(Undo().PastSize(), 1u) << "the key moves are one change";
}

TEST_F(EditorFixture, KeysOverAScaleHandleScaleAndKeepThePointerOnIt)
{
    // Mode 4, pointer on the right-centre handle: Right widens the box by
    // one pixel per key.
    auto box = AddBox(LRect(40, 40, 79, 79));
    auto* editor = dynamic_cast<XScaleableEditor*>(Edit(box, OVREDIT_SCALE));
    ASSERT_NE(editor, nullptr);
    editor->SetupHandles();
    PointerTo(79, 59);
    Key(SV::KEY_RIGHT);
    Key(SV::KEY_RIGHT);
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(40, 40, 81, 79));
    EXPECT_EQ(editor->GetCurrentKeyAction()->Id(), 2);
    EXPECT_EQ(editor->GetPointerDevicePos(), T_POINT<short>(81, 59));
    Key(SV::KEY_ESCAPE);
    EXPECT_EQ(box->Rect(), LRect(40, 40, 79, 79));
}

TEST_F(EditorFixture, EdgeHandlesMoveOneCorner)
{
    // With the edge option, mode 3 puts a handle on every corner; dragging
    // the bottom-right one moves that corner only.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = box->CreateEditor(out, box);
    editor->SetOptions(OVREDITOR_EDGES, true);
    ASSERT_TRUE(editor->Start(client.Link(), OVREDIT_EDGES));
    editor->LinkDragHandler(window.get());
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    Drag(T_POINT<short>(79, 79), T_POINT<short>(90, 95));
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(40, 40, 90, 95));
    Key(SV::KEY_RETURN);
    EXPECT_EQ(box->Rect(), LRect(40, 40, 90, 95));
}

TEST_F(EditorFixture, DraggingOutANewOverlayCreatesItAndAClickCreatesNothing)
{
    // Mode 2: the first button-down places the new box, dragging opens it;
    // saving creates it in the list. A second creation without dragging is
    // cancelled.
    auto fresh = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    fresh->StateSet(OVRSTATE_ACTIVE, true);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(30, 30), SV::MOUSE_LEFT);
    XOverlayEditor* editor = Edit(fresh, OVREDIT_CREATE_DRAG);
    ASSERT_NE(editor, nullptr);
    SV::TestSupport::MouseMove(*window, T_POINT<short>(70, 50), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(70, 50), SV::MOUSE_LEFT);
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(30, 30, 70, 50));
    Key(SV::KEY_RETURN);
    ASSERT_EQ(client.list.size(), 1u) << "the new box entered the list";
    EXPECT_EQ(client.list.front()->GetBounds(false), LRect(30, 30, 70, 50));
    EXPECT_FALSE(client.list.front()->HasState(OVRSTATE_EDITED));
    EXPECT_EQ(Undo().PastSize(), 1u) << "one creation";

    auto click = std::make_shared<RectangleArea>(OVRTYPE_RECTANGLE_AREA);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(120, 120), SV::MOUSE_LEFT);
    ASSERT_NE(Edit(click, OVREDIT_CREATE_DRAG), nullptr);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(120, 120), SV::MOUSE_LEFT);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "a click without dragging cancels";
    EXPECT_EQ(client.list.size(), 1u);
}

TEST_F(EditorFixture, OnlyDeleteIsEnabledInTheEditMenuWhileEditing)
{
    // The editor's menu handler disables undo, redo, copy content, cut,
    // copy, paste, select all and unselect and enables delete.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr);
    SV::Menu menu;
    for (uint16_t id = 1201; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("item"));
    editor->OverlayEditActivate(&menu);
    for (uint16_t id = 1201; id <= 1209; ++id)
        EXPECT_EQ(menu.IsItemEnabled(id), id == 1206) << "item " << id;
    window->GetEdit().EditCmd(window.get(), 6, nullptr);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "delete that no editor takes cancels";
}

TEST_F(EditorFixture, SmallOverlaysKeepTheirHandlesApart)
{
    // A 10-pixel wide box gets its side handles 11 pixels further out and a
    // restore margin of 16 pixels; an empty side gives 21.
    EXPECT_EQ(XOverlayEditor::HandleMargin(T_RECTANGLE<short>(0, 0, 9, 99)), T_SIZE<short>(16, 5));
    EXPECT_EQ(XOverlayEditor::HandleMargin(
                  T_RECTANGLE<short>(0, 0, T_RECTANGLE<short>::EMPTY, T_RECTANGLE<short>::EMPTY)),
              T_SIZE<short>(21, 21));
    auto box = AddBox(LRect(50, 40, 59, 99));
    auto* editor = dynamic_cast<XScaleableEditor*>(Edit(box, OVREDIT_SCALE));
    ASSERT_NE(editor, nullptr);
    editor->SetupHandles();
    EXPECT_EQ(editor->GetHandlePositions()[0], T_POINT<short>(59 + 11, 69));
    EXPECT_EQ(editor->GetHandlePositions()[4], T_POINT<short>(50 - 11, 69));
    Key(SV::KEY_ESCAPE);
}

TEST_F(EditorFixture, HandleDirectionsFollowTheDisplayRotation)
{
    // The right-centre handle scales horizontally upright and vertically on
    // a display turned by a quarter turn.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XScaleableEditor editor(out, box);
    T_POINT<int32_t> moved, fixed;
    uint16_t flags = 0;
    editor.SetupHandles();
    editor.DirectionPoints(editor.HandleDirection(0), false, moved, fixed, flags);
    EXPECT_EQ(flags, 0x0A);
    out.SetRotOp(2);
    editor.DirectionPoints(editor.HandleDirection(0), false, moved, fixed, flags);
    EXPECT_TRUE(flags & SCALE_VERTICAL_ONLY) << "flags " << flags;
}

TEST_F(EditorFixture, SeveralOverlaysMoveTogetherAsOneListChange)
{
    // The multi editor takes only scalable overlays, moves their copies and
    // saves them through one list command.
    auto a = AddBox(LRect(10, 10, 29, 29));
    auto b = AddBox(LRect(50, 50, 69, 69));
    auto fixedBox = AddBox(LRect(100, 100, 119, 119), 0x0001);
    auto* editor = new XMultiEditor(out, OverlayVector{a, b, fixedBox});
    EXPECT_EQ(editor->GetWorkingCopies().size(), 2u) << "the box that cannot scale stays out";
    EXPECT_EQ(editor->GetBounds(), LRect(10, 10, 69, 69));
    ASSERT_TRUE(editor->Start(client.Link(), OVREDIT_MOVE));
    editor->LinkDragHandler(window.get());
    Drag(T_POINT<short>(20, 20), T_POINT<short>(25, 30));
    EXPECT_EQ(editor->GetBounds(), LRect(15, 20, 74, 79));
    Key(SV::KEY_RETURN);
    EXPECT_EQ(a->Rect(), LRect(15, 20, 34, 39));
    EXPECT_EQ(b->Rect(), LRect(55, 60, 74, 79));
    EXPECT_EQ(fixedBox->Rect(), LRect(100, 100, 119, 119));
    EXPECT_EQ(Undo().PastSize(), 1u);

    XMultiEditor empty(out, OverlayVector{fixedBox});
    EXPECT_FALSE(empty.Start(client.Link(), OVREDIT_MOVE)) << "nothing to edit";
}

TEST_F(EditorFixture, EditFailsWithoutAnEditorOrADocumentWindow)
{
    // No editor from the overlay, or no window to link to: null, no editor
    // left behind.
    auto plain = std::make_shared<BoxOverlay>(1003, LRect(0, 0, 9, 9));
    EXPECT_EQ(Edit(plain, OVREDIT_MOVE), nullptr);
    auto box = AddBox(LRect(40, 40, 79, 79));
    XMouse detached;
    EXPECT_EQ(XOverlayData::Edit(box, out, client.Link(), &detached, OVREDIT_MOVE, nullptr),
              nullptr);
    EXPECT_EQ(window->GetXEditor(), nullptr);
}

TEST_F(EditorFixture, LabelEditorMovesTheLabelWithoutUndo)
{
    // The label's offset changes by the drag and is copied back on saving;
    // an overlay without a label gets no label editor.
    auto box = AddBox(LRect(40, 40, 79, 79));
    EXPECT_EQ(XOverlayData::EditLabel(box, out, client.Link(), window.get(), SV::Font()), nullptr);
    box->SetLabelText(SV::String("Spot"), 0);
    XOverlayEditor* editor =
        XOverlayData::EditLabel(box, out, client.Link(), window.get(), SV::Font());
    ASSERT_NE(editor, nullptr);
    editor->MoveBy(LPoint(5, 7));
    ASSERT_TRUE(editor->End(true));
    EXPECT_EQ(box->GetOvrLabel().GetOffset(), LPoint(5, 7));
    EXPECT_EQ(Undo().PastSize(), 0u);
}

TEST_F(EditorFixture, TheListHandsItsLabelFontToAStartingEditor)
{
    // Event 16 from Start reaches the list, which gives its label font.
    auto box = AddBox(LRect(40, 40, 79, 79));
    SV::Font font(SV::String("Courier"), SV::T_SIZE<short>(0, 140));
    client.list.SetLabelFont(font);
    XOverlayEditor* editor = Edit(box, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFont().GetName(), font.GetName());
    EXPECT_EQ(editor->GetFont().GetSize().Height(), 140);
    Key(SV::KEY_ESCAPE);
}

TEST_F(EditorFixture, ADistanceIsDraggedOutFromItsFirstEndAndEditedByItsEnds)
{
    // Mode 2 keeps the first end at the button-down point and drags the
    // second; afterwards both ends carry handles (mode 3).
    auto distance = std::make_shared<DistanceOverlay>();
    distance->StateSet(OVRSTATE_ACTIVE, true);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(30, 30), SV::MOUSE_LEFT);
    XOverlayEditor* editor = Edit(distance, OVREDIT_CREATE_DRAG);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Id(), OVRKIND_DISTANCE);
    SV::TestSupport::MouseMove(*window, T_POINT<short>(80, 30), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(80, 30), SV::MOUSE_LEFT);
    EXPECT_EQ(editor->GetEdge(0), LPoint(30, 30));
    EXPECT_EQ(editor->GetEdge(1), LPoint(80, 30));
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    const auto* record =
        static_cast<const DistanceOverlayEditor::DistanceRecord*>(editor->GetData());
    EXPECT_EQ(record->flags, 15u);
    Drag(T_POINT<short>(80, 30), T_POINT<short>(80, 60));
    EXPECT_EQ(editor->GetEdge(1), LPoint(80, 60)) << "the end handle moves that end";
    Key(SV::KEY_RETURN);
    ASSERT_EQ(client.list.size(), 1u);
    EXPECT_EQ(client.list.front()->GetEdge(1), LPoint(80, 60));
}

} // namespace
