// The editors of the array overlays under real input: the spot editor's
// handles and diameters by mouse and key, and the rotation centre of the
// field-matrix editor, driven through a document window.
#include "array/display/array_overlays.h"
#include "array/display/grid_editors.h"
#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "overlay/tests/editor_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace VEXA_UNITY_ID {

using namespace edittest;
using SPair = SV::T_PAIR<short>;

struct GridEditorFixture : EditorFixture
{
    // A 2 x 2 spotting over the window, spot 3 selected with a diameter.
    std::shared_ptr<GridDotOverlay> SpotOverlay(short diameter)
    {
        grid = gridtest::OneLevel(
            gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(2, 2); },
            gridtest::LRect(0, 0, 199, 199));
        auto top = std::static_pointer_cast<GridFieldMatrix>(grid->GetField().GetEntry());
        top->begin()->GridEntry::SetSelected(true);
        auto* spots = static_cast<GridSpottingMatrix*>(top->begin()->GetEntry().get());
        spot = spots->begin(3);
        spot->SetSelected(true);
        spot->SetDiameter(diameter);
        auto overlay = std::make_shared<GridDotOverlay>(top, 3, OVRTYPE_ARRAY_ALIGN);
        overlay->StateSet(OVRSTATE_ACTIVE, true);
        client.list.push_back(overlay);
        return overlay;
    }
    GridDot* EditedSpot(XOverlayEditor* editor) const
    {
        auto* dot = dynamic_cast<GridDotOverlay*>(editor->GetWorkingCopy().get());
        return dot ? dot->GetDot() : nullptr;
    }

    std::unique_ptr<GridArray> grid;
    GridDot* spot = nullptr;
};

TEST_F(GridEditorFixture, SpotHandlesSitOutsideASmallSpot)
{
    // A spot of 10 device pixels: handles 11 pixels outside each side.
    auto overlay = SpotOverlay(9);
    const LPoint c = spot->GetPosition();
    ASSERT_EQ(overlay->GetBounds(false), LRect(c.X() - 4, c.Y() - 4, c.X() + 5, c.Y() + 5));
    GridDotEditor editor(out, overlay);
    ASSERT_TRUE(editor.SetupHandles());
    const auto& h = editor.GetHandlePositions();
    ASSERT_EQ(h.size(), 4u);
    const short l = short(c.X() - 4 - 11), t = short(c.Y() - 4 - 11);
    const short r = short(c.X() + 5 + 11), b = short(c.Y() + 5 + 11);
    EXPECT_EQ(h[0], T_POINT<short>(r, t));
    EXPECT_EQ(h[1], T_POINT<short>(l, t));
    EXPECT_EQ(h[2], T_POINT<short>(l, b));
    EXPECT_EQ(h[3], T_POINT<short>(r, b));

    // Handle 0 drags the top-right corner about the bottom-left one.
    LPoint dragged, fixed;
    editor.HandleCorners(0, dragged, fixed);
    EXPECT_EQ(dragged, LPoint(c.X() + 5, c.Y() - 4));
    EXPECT_EQ(fixed, LPoint(c.X() - 4, c.Y() + 5));
}

TEST_F(GridEditorFixture, DraggingAHandleSetsTheCornerToCornerDiameter)
{
    auto overlay = SpotOverlay(9);
    XOverlayEditor* editor = Edit(overlay, OVREDIT_SCALE);
    ASSERT_NE(editor, nullptr);
    auto* dots = dynamic_cast<GridDotEditor*>(editor);
    ASSERT_NE(dots, nullptr) << "the spot overlay makes the spot editor";
    dots->SetupHandles();
    const T_POINT<short> handle = dots->GetHandlePositions()[3];
    const LPoint c = spot->GetPosition();
    // Handle 3 drags the bottom-right corner about the top-left one
    // (c - 4); the pointer itself is the dragged point, and its larger
    // displacement from the fixed corner puts the corner on the diagonal.
    const T_POINT<short> to(short(handle.X() + 6), short(handle.Y() + 2));
    Drag(handle, to);
    GridDot* edited = EditedSpot(editor);
    ASSERT_NE(edited, nullptr);
    const int32_t side = to.X() - (c.X() - 4);
    ASSERT_GT(side, to.Y() - (c.Y() - 4));
    EXPECT_EQ(edited->GetDiameter(), short(std::floor(side * std::sqrt(2.0) + 0.5)));
    EXPECT_EQ(spot->GetDiameter(), 9) << "the grid's spot waits for the edit to be taken";
}

TEST_F(GridEditorFixture, KeysOnAHandleChangeTheDiameter)
{
    auto overlay = SpotOverlay(9);
    XOverlayEditor* editor = Edit(overlay, OVREDIT_SCALE);
    auto* dots = dynamic_cast<GridDotEditor*>(editor);
    ASSERT_NE(dots, nullptr);
    dots->SetupHandles();
    const T_POINT<short> handle = dots->GetHandlePositions()[3];
    PointerTo(handle.X(), handle.Y());
    KeyAction* key = dots->GetKeyAction(LPoint(1, 0));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Id(), 2);
    key->Execute();
    delete key;
    // The corner (c + 5) moved by (1, 0) is taken back onto the diagonal:
    // a side of 10, a diameter of round(10 * sqrt 2) = 14.
    EXPECT_EQ(EditedSpot(editor)->GetDiameter(), 14);
}

TEST_F(GridEditorFixture, RotationCentreMovesWithinFivePixels)
{
    // In rotation mode a press within 5 device pixels of the centre moves
    // the centre; at 6 pixels the overlay is grabbed instead. A moved centre
    // stays while it lies inside the bounds.
    auto grid = gridtest::OneLevel(
        gridtest::Fields(2, 2), [](short, short) { return gridtest::Spotting(2, 2); },
        gridtest::LRect(40, 40, 139, 139));
    auto top = std::static_pointer_cast<GridFieldMatrix>(grid->GetField().GetEntry());
    top->SelectAll();
    auto overlay = std::make_shared<GridAlignOverlay>(top, 1, OVRTYPE_ARRAY_ALIGN);
    overlay->StateSet(OVRSTATE_ACTIVE, true);
    client.list.push_back(overlay);
    auto* editor = dynamic_cast<FieldMatrixEditor*>(Edit(overlay, OVREDIT_ROTATE));
    ASSERT_NE(editor, nullptr) << "an alignment overlay is edited by a field-matrix editor";
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_ROTATE);
    EXPECT_EQ(editor->GetRotationCenter(), LPoint(89, 89)) << "the centre of the bounds";

    struct Case
    {
        short dx, dy;
        bool movesCentre;
    };
    for (const Case c :
         {Case{0, 0, true}, Case{5, -5, true}, Case{6, 0, false}, Case{0, -6, false}}) {
        DragAction* action =
            editor->GetDragAction(T_POINT<short>(short(89 + c.dx), short(89 + c.dy)));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Id() == 9, c.movesCentre) << c.dx << ',' << c.dy;
        delete action;
    }

    // Dragging the centre by mouse: it stays where it was put.
    Drag(T_POINT<short>(89, 89), T_POINT<short>(60, 70));
    EXPECT_EQ(editor->GetRotationCenter(), LPoint(60, 70));
    editor->InitBounds();
    EXPECT_EQ(editor->GetRotationCenter(), LPoint(60, 70)) << "inside the bounds it stays";
    editor->SetRotationCenter(LPoint(190, 190));
    editor->InitBounds();
    EXPECT_EQ(editor->GetRotationCenter(), LPoint(89, 89)) << "outside it goes to the centre";

    // Eight handles: corners on the even, side middles on the odd ones.
    editor->SetupHandles();
    ASSERT_EQ(editor->GetHandlePositions().size(), 8u);
    EXPECT_EQ(editor->GetHandlePositions()[0], T_POINT<short>(40, 40));
    EXPECT_EQ(editor->GetHandlePositions()[1], T_POINT<short>(40, 89));
    EXPECT_EQ(editor->GetHandlePositions()[4], T_POINT<short>(139, 139));
}

} // namespace VEXA_UNITY_ID
} // namespace
