// The rubber-band selection editor, the line editor and the move hit test of
// every editor, driven by mouse and key input through a document window.

#include "overlay/tests/editor_test_util.h"

#include "overlay/editors/line_overlay_editor.h"
#include "overlay/editors/select_editor.h"
#include "overlay/lanes/line_overlay.h"
#include "overlay/shapes/select_area.h"

namespace {

using namespace edittest;
using SV::T_POINT;

LineLaneRegion SelectLaneOf(short type, std::initializer_list<LPoint> points)
{
    LineLaneRegion lane;
    lane.SetType(type);
    unsigned i = 0;
    for (const LPoint& p : points)
        lane.AddPoint(p, i++);
    lane.SetWidth(2);
    lane.SetExtent(D1OV_SE_NODES, LRect(0, 0, kEmpty, kEmpty));
    return lane;
}

TEST_F(EditorFixture, ADragOrAKeyAwayFromTheOverlayMovesNothing)
{
    // Only the overlay itself is grabbed: a drag that starts elsewhere in
    // the view and a cursor key with the pointer elsewhere leave it alone.
    auto box = AddBox(LRect(40, 40, 79, 79));
    XOverlayEditor* editor = Edit(box, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr);
    Drag(T_POINT<short>(150, 150), T_POINT<short>(170, 160));
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(40, 40, 79, 79))
        << "a drag beside the box does not move it";
    PointerTo(150, 150);
    Key(SV::KEY_RIGHT);
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(40, 40, 79, 79))
        << "nor does a key with the pointer beside it";
    PointerTo(60, 60);
    Key(SV::KEY_RIGHT);
    EXPECT_EQ(editor->GetWorkingCopy()->GetBounds(false), LRect(41, 40, 80, 79))
        << "over the box the key moves it by one pixel";
    Key(SV::KEY_ESCAPE);
}

TEST_F(EditorFixture, RubberBandSelectsInItsRectangleWithTheModifierKeys)
{
    // A band dragged over one box selects it; with Shift the next band adds
    // to the selection; the editor ends after each band.
    auto a = AddBox(LRect(20, 20, 29, 29));
    auto b = AddBox(LRect(100, 100, 109, 109));
    auto band = std::make_shared<SelectArea>(OVRTYPE_SELECT_AREA, 0);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(10, 10), SV::MOUSE_LEFT);
    ASSERT_NE(Edit(band, OVREDIT_CREATE_DRAG), nullptr);
    ASSERT_NE(dynamic_cast<SelectEditor*>(window->GetXEditor()), nullptr);
    SV::TestSupport::MouseMove(*window, T_POINT<short>(50, 50), SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(50, 50), SV::MOUSE_LEFT);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "the band ended";
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    const auto kinds = client.Kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), OVREVT_SELECT_IN_RECT), kinds.end());
    EXPECT_EQ(kinds.back(), OVREVT_EDITOR_END);
    EXPECT_EQ(Undo().PastSize(), 0u) << "selecting is no undoable change";

    auto band2 = std::make_shared<SelectArea>(OVRTYPE_SELECT_AREA, 0);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(90, 90), SV::MOUSE_LEFT | SV::KEY_SHIFT);
    ASSERT_NE(Edit(band2, OVREDIT_CREATE_DRAG), nullptr);
    SV::TestSupport::MouseMove(*window, T_POINT<short>(120, 120), SV::MOUSE_LEFT | SV::KEY_SHIFT);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(120, 120), SV::MOUSE_LEFT | SV::KEY_SHIFT);
    EXPECT_TRUE(a->IsSelected()) << "Shift adds";
    EXPECT_TRUE(b->IsSelected());
}

TEST_F(EditorFixture, AClickSelectsAtThePointAndACancelSelectsNothing)
{
    // A band no larger than 5 x 5 pixels is a select at its centre (which
    // replaces the selection); a cancelled drag sends only the end event.
    auto a = AddBox(LRect(20, 20, 29, 29));
    auto b = AddBox(LRect(100, 100, 109, 109));
    a->SetSelected(true);
    auto click = std::make_shared<SelectArea>(OVRTYPE_SELECT_AREA, 0);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(104, 104), SV::MOUSE_LEFT);
    ASSERT_NE(Edit(click, OVREDIT_CREATE_DRAG), nullptr);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(105, 106), SV::MOUSE_LEFT);
    const auto kinds = client.Kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), OVREVT_SELECT_AT_POINT), kinds.end());
    EXPECT_TRUE(b->IsSelected()) << "the box at the point";
    EXPECT_FALSE(a->IsSelected()) << "alone";

    auto cancelled = std::make_shared<SelectArea>(OVRTYPE_SELECT_AREA, 0);
    SV::TestSupport::MouseDown(*window, T_POINT<short>(10, 10), SV::MOUSE_LEFT);
    auto* editor = dynamic_cast<SelectEditor*>(Edit(cancelled, OVREDIT_CREATE_DRAG));
    ASSERT_NE(editor, nullptr);
    SV::TestSupport::MouseMove(*window, T_POINT<short>(150, 150), SV::MOUSE_LEFT);
    client.seen.clear();
    editor->DragSelectCancel(&window->GetMouse());
    EXPECT_EQ(client.Kinds(), std::vector<OverlayEventType>{OVREVT_EDITOR_END});
    EXPECT_TRUE(b->IsSelected()) << "the selection stays";
    EXPECT_EQ(window->GetXEditor(), nullptr);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(150, 150), SV::MOUSE_LEFT);
}

struct LineEditorFixture : EditorFixture
{
    std::shared_ptr<LineOverlayData> AddLine(const LineLaneRegion& lane)
    {
        auto line = std::make_shared<LineOverlayData>(OVRTYPE_LINE_LANE, lane, nullptr);
        line->StateSet(OVRSTATE_ACTIVE, true);
        client.list.push_back(line);
        return line;
    }
    std::vector<LPoint> Points(const XOverlayData& o) const
    {
        std::vector<LPoint> p;
        for (uint32_t i = 0; i < o.GetEdgeCount(); ++i)
            p.push_back(o.GetEdge(i));
        return p;
    }
};

TEST_F(LineEditorFixture, PointsAreDraggedInsertedAndRemovedAndSavedAsOneChange)
{
    // The editor starts in point mode with a handle per lane point; a drag
    // moves one point, a double click on a segment inserts one, Delete over
    // a handle removes it, and Return saves all of it as one change.
    auto line = AddLine(SelectLaneOf(LANE_POLYGON, {{20, 100}, {100, 100}, {180, 60}}));
    XOverlayEditor* editor = Edit(line, OVREDIT_MOVE);
    auto* lineEditor = dynamic_cast<LineOverlayEditor*>(editor);
    ASSERT_NE(lineEditor, nullptr) << "a line overlay is edited by its own editor";
    EXPECT_EQ(editor->Id(), 2000);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    lineEditor->SetupHandles();
    ASSERT_EQ(lineEditor->GetHandlePositions().size(), 3u);

    Drag(T_POINT<short>(100, 100), T_POINT<short>(100, 140));
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{20, 100}, {100, 140}, {180, 60}}));
    EXPECT_EQ(Points(*line), (std::vector<LPoint>{{20, 100}, {100, 100}, {180, 60}}))
        << "the list's line is untouched while editing";
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES) << "the editor stays in point mode";

    // A double click on the first segment, half way.
    SV::TestSupport::MouseDown(*window, T_POINT<short>(60, 120), SV::MOUSE_LEFT, true);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(60, 120), SV::MOUSE_LEFT);
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{20, 100}, {60, 120}, {100, 140}, {180, 60}}));

    PointerTo(100, 140);
    Key(SV::KEY_DELETE);
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{20, 100}, {60, 120}, {180, 60}}));
    PointerTo(150, 20);
    Key(SV::KEY_INSERT); // no segment near: nothing
    EXPECT_EQ(editor->GetWorkingCopy()->GetEdgeCount(), 3u);

    Key(SV::KEY_RETURN);
    EXPECT_EQ(window->GetXEditor(), nullptr);
    EXPECT_EQ(Points(*line), (std::vector<LPoint>{{20, 100}, {60, 120}, {180, 60}}));
    EXPECT_EQ(Undo().PastSize(), 1u);
    EXPECT_EQ(Undo().GetUndoGUIName(), "Change 1D Calibration");
    Undo().Undo();
    EXPECT_EQ(Points(*line), (std::vector<LPoint>{{20, 100}, {100, 100}, {180, 60}}));
}

TEST_F(LineEditorFixture, AHorizontalLanesPointKeepsItsYAndADoubleClickStretchesIt)
{
    // A straight horizontal lane: its points move along x only (the pointer
    // is confined to the lane's row), and a double click extends the lane to
    // the image's left and right edges.
    auto line = AddLine(SelectLaneOf(LANE_HORIZONTAL, {{50, 80}, {120, 80}}));
    XOverlayEditor* editor = Edit(line, OVREDIT_MOVE);
    ASSERT_NE(editor, nullptr);
    Drag(T_POINT<short>(120, 80), T_POINT<short>(150, 95));
    EXPECT_EQ(Points(*editor->GetWorkingCopy()), (std::vector<LPoint>{{50, 80}, {150, 80}}));
    SV::TestSupport::MouseDown(*window, T_POINT<short>(100, 80), SV::MOUSE_LEFT, true);
    SV::TestSupport::MouseUp(*window, T_POINT<short>(100, 80), SV::MOUSE_LEFT);
    const auto points = Points(*editor->GetWorkingCopy());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points.front().X(), 0) << "stretched to the left edge";
    EXPECT_EQ(points.back().X(), 199) << "and to the right edge";
    Key(SV::KEY_ESCAPE);
    EXPECT_EQ(Points(*line), (std::vector<LPoint>{{50, 80}, {120, 80}})) << "cancelled";
    EXPECT_EQ(Undo().PastSize(), 0u);
}

TEST_F(LineEditorFixture, KeysMoveThePointUnderThePointerAndShiftJumpsToTheNext)
{
    // A cursor key over a handle moves that point by one pixel and the
    // pointer with it; Shift and a key jumps the pointer to the neighbouring
    // point in that direction and moves nothing.
    auto line = AddLine(SelectLaneOf(LANE_POLYGON, {{20, 100}, {100, 100}, {180, 100}}));
    auto* editor = dynamic_cast<LineOverlayEditor*>(Edit(line, OVREDIT_MOVE));
    ASSERT_NE(editor, nullptr);
    PointerTo(100, 100);
    Key(SV::KEY_UP);
    Key(SV::KEY_UP);
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{20, 100}, {100, 98}, {180, 100}}));
    EXPECT_EQ(editor->GetPointerDevicePos(), T_POINT<short>(100, 98)) << "the pointer follows";
    Key(SV::KEY_RIGHT | SV::KEY_SHIFT);
    EXPECT_EQ(editor->GetPointerDevicePos(), T_POINT<short>(180, 100)) << "on the next point";
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{20, 100}, {100, 98}, {180, 100}}))
        << "nothing moved";
    Key(SV::KEY_RETURN);
    EXPECT_EQ(Points(*line), (std::vector<LPoint>{{20, 100}, {100, 98}, {180, 100}}));
}

TEST_F(LineEditorFixture, CleanupRemovesRepeatedPoints)
{
    // A, A, B, B, C, A becomes A, B, C.
    auto line = AddLine(
        SelectLaneOf(LANE_POLYGON, {{10, 10}, {10, 10}, {50, 10}, {50, 10}, {90, 40}, {10, 10}}));
    auto* editor = dynamic_cast<LineOverlayEditor*>(Edit(line, OVREDIT_MOVE));
    ASSERT_NE(editor, nullptr);
    editor->CleanupEdges();
    EXPECT_EQ(Points(*editor->GetWorkingCopy()),
              (std::vector<LPoint>{{10, 10}, {50, 10}, {90, 40}}));
    Key(SV::KEY_ESCAPE);
}

} // namespace
