/*
 * Turns mouse drags, key steps and descriptions given by a caller into changes of a field matrix
 * overlay. GetDragAction and GetKeyAction pick an action object from the handle or line under the
 * pointer, and that action writes into the editor's working copy or its rotation centre.
 * Descriptions pass through GetData and SetData as copies, turned between the overlay's
 * orientation and the displayed one, with m_copy holding the latest. SetData hides a visible
 * overlay before changing it and shows it afterwards. A new frame is drawn in two drags before its
 * lines and corners can be edited.
 */
#include "array/display/grid_editors.h"

#include "array/display/array_overlays.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "framework/app/x_app.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"

#include <cmath>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

T_POINT<int32_t> CentreOf(const T_RECTANGLE<int32_t>& r)
{
    if (r.IsEmpty()) return r.TopLeft();
    return T_POINT<int32_t>(int32_t((int64_t(r.Left()) + r.Right()) / 2),
                            int32_t((int64_t(r.Top()) + r.Bottom()) / 2));
}

// The description turned by an operation; operations that exchange the
// axes also exchange the numeration's rows and columns (and relabel).
template <class Info> void TurnDescription(Info& info, short op)
{
    info.OpRot(op);
    // Bit 0x2 is set in operations 2, 3, 6 and 7, the ones that exchange rows and columns; for the
    // others the numeration stays.
    if (op & 0x2) info.SwapNumeration();
}

// The fraction at which a point projects onto the segment from b to a, and
// its distance from the line through them; false for a line shorter than
// 1e-10.
bool NearLine(const DPoint& a, const DPoint& b, const T_POINT<int32_t>& p, double tolerance)
{
    const double ux = a.X() - b.X(), uy = a.Y() - b.Y();
    const double len = std::sqrt(ux * ux + uy * uy);
    if (len < 1e-10) return false;
    const double px = p.X() - b.X(), py = p.Y() - b.Y();
    // The cross product divided by the length is the distance from the line. With b at (0, 0), a
    // at (10, 0) and p at (4, 3), along is 4 and the distance 3, a hit at tolerance 5. Points
    // beyond either end are rejected even if they lie on the line.
    const double along = (px * ux + py * uy) / len;
    if (along < 0 || along > len) return false;
    return std::fabs(ux * py - uy * px) / len < tolerance;
}

} // namespace

// Combines an overlay's orientation r with the output's a into 0 to 7: an even r adds a, an odd
// one subtracts it. For example, r 2 and a 2 give 4, and r 1 and a 2 give 7. With back set, 2 and
// 6 change places, since together they make a full round of 8; the remaining values are returned
// as they are.
short DisplayRotOp(short r, short a, bool back)
{
    short c = short(((r + ((r & 1) != 0 ? 8 - a : a)) % 8 + 8) % 8);
    if (back && (c == 2 || c == 6)) c = short(8 - c);
    return c;
}

// ------------------------------------------------------- FieldMatrixEditor

FieldMatrixEditor::FieldMatrixEditor(XOutput& output, const OverlayPtr& overlay)
    : GridEntryEditor(output, overlay), m_centre(CentreOf(m_bounds))
{
}

FieldMatrixEditor::~FieldMatrixEditor() = default;

FieldMatrixOverlay* FieldMatrixEditor::GetFieldMatrixOverlay() const
{
    return dynamic_cast<FieldMatrixOverlay*>(GetWorkingCopy().get());
}

void FieldMatrixEditor::SetEditedOverlay(const OverlayPtr& overlay)
{
    m_work = overlay;
    if (m_work) m_work->recalcBounds();
    InitBounds();
}

short FieldMatrixEditor::DescriptionRotOp(bool back) const
{
    const FieldMatrixOverlay* o = GetFieldMatrixOverlay();
    short r = o ? o->GetRotOp() : short(0);
    // Back to the frame, an unrecognised orientation counts as none.
    if (back && r < 0) r = 0;
    return DisplayRotOp(r, m_output->GetRotOp(), back);
}

void FieldMatrixEditor::InitBounds()
{
    // Read before the base class replaces m_bounds. A centre that was not moved follows the
    // bounds; one that was moved stays as long as it lies inside the new bounds. A centre at (20,
    // 20) survives bounds of 10 to 110 in both directions, but with 30 to 130 it goes to (80, 80).
    const bool atCentre = m_centre == CentreOf(m_bounds);
    GridEntryEditor::InitBounds();
    if (!atCentre && !m_bounds.IsEmpty() && m_bounds.IsInside(m_centre)) return;
    m_centre = CentreOf(m_bounds);
}

bool FieldMatrixEditor::SetupHandles()
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::SetupHandles();
    // Even handles are the corners, odd ones the middles of the sides: for k = 1, handle 2 is
    // corner 1 and handle 3 lies between corners 1 and 2. The drag and key actions below rely on
    // this order.
    allocHandlePos(8);
    for (uint32_t k = 0; k < 4; ++k) {
        const LPoint a = GetEdge(k);
        const LPoint b = GetEdge((k + 1) % 4);
        m_handles[2 * k] = m_output->toDevice(a);
        m_handles[2 * k + 1] = m_output->toDevice(
            LPoint(int32_t((int64_t(a.X()) + b.X()) / 2), int32_t((int64_t(a.Y()) + b.Y()) / 2)));
    }
    return true;
}

DragAction* FieldMatrixEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::GetDragAction(point);
    const T_POINT<short> c = m_output->toDevice(m_centre);
    // The centre is tested before the handles, so it wins where both lie under the pointer. It is
    // caught within 5 device pixels in each direction.
    if (std::abs(point.X() - c.X()) <= 5 && std::abs(point.Y() - c.Y()) <= 5)
        return new MoveRotationCenterAction(*this, m_centre);
    const int h = GetHandleIndex(point);
    if (h < 0) return XOverlayEditor::GetDragAction(point);
    if (h % 2 != 0) return new RotateAction(*this, m_output->toRaw(point), m_centre);
    // A corner handle turns about the corner opposite: handle 4 is corner 2, and (2 + 2) % 4 makes
    // corner 0 the fixed point.
    const uint32_t k = uint32_t(h / 2);
    return new RotateAction(*this, GetEdge(k), GetEdge((k + 2) % 4));
}

KeyAction* FieldMatrixEditor::GetKeyAction(const LPoint& step)
{
    if (m_mode != OVREDIT_ROTATE) return GridEntryEditor::GetKeyAction(step);
    // A key has no position of its own, so the handle under the mouse pointer is the one that is
    // moved; away from the handles the plain overlay step applies.
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h < 0) return XOverlayEditor::GetKeyAction(step);
    if (h % 2 != 0)
        return new KeyRotate(*this, CentreOf(m_bounds), m_output->toRaw(m_handles[size_t(h)]), step,
                             h);
    const uint32_t k = uint32_t(h / 2);
    // KeyRotate takes the fixed point first and the moved one second, the reverse of RotateAction.
    return new KeyRotate(*this, GetEdge((k + 2) % 4), GetEdge(k), step, h);
}

// --------------------------------------------------------- GridFrameEditor

GridFrameEditor::GridFrameEditor(XOutput& output, const OverlayPtr& overlay)
    : FieldMatrixEditor(output, overlay)
{
}

GridFrameEditor::~GridFrameEditor() = default;

GridFrameOverlay* GridFrameEditor::GetFrameOverlay() const
{
    return dynamic_cast<GridFrameOverlay*>(GetWorkingCopy().get());
}

// The pointer handed out belongs to m_copy and is valid until that is replaced. The caller gets a
// copy, turned to the displayed orientation, so changing it does not reach the overlay before
// SetData.
void* GridFrameEditor::GetData()
{
    GridFrameOverlay* frame = GetFrameOverlay();
    // Without a description in the overlay, the last copy is returned, which may be null.
    if (!frame || !frame->GetFieldMatrixInfo()) return m_copy.get();
    m_copy = std::make_shared<FieldMatrixInfo>(*frame->GetFieldMatrixInfo());
    TurnDescription(*m_copy, DescriptionRotOp(false));
    return m_copy.get();
}

// A set bit in the difference mask marks a property the caller left undecided. Such a property is
// filled from the current description where that one has a definite value, and its bit is cleared;
// bits that stay set are stored with the copy.
bool GridFrameEditor::SetData(void* data)
{
    GridFrameOverlay* frame = GetFrameOverlay();
    if (!data || !frame) return false;
    const auto* given = static_cast<const FieldMatrixInfo*>(data);
    auto copy = std::make_shared<FieldMatrixInfo>(*given);
    uint32_t mask = given->GetDifferenceMask();
    // Turned back first, because the current description is kept in the frame's own orientation
    // and the comparison and the merge below need both alike.
    TurnDescription(*copy, DescriptionRotOp(true));
    const std::shared_ptr<FieldMatrixInfo>& current = frame->GetFieldMatrixInfo();
    if (current) {
        copy->SetDifferenceMask(mask);
        if (copy->IsEqualTo(*current, 0)) return false;
        const uint32_t defined = ~current->GetDifferenceMask();
        if ((mask & GridMatrixInfo::DIFF_DERIVED_1) && (defined & GridMatrixInfo::DIFF_DERIVED_1))
            copy->SetRowSpacing(current->GetRowTips()[0].GetSpacing(), -1);
        if ((mask & GridMatrixInfo::DIFF_DERIVED_2) && (defined & GridMatrixInfo::DIFF_DERIVED_2))
            copy->SetColSpacing(current->GetColTips()[0].GetSpacing(), -1);
        mask &= ~uint32_t(GridMatrixInfo::DIFF_DERIVED_1 | GridMatrixInfo::DIFF_DERIVED_2);
        copy->CopyTips(*current);
        if (mask & 0x40) {
            const ResUnit& r = current->GetResUnit();
            copy->SetResolution(r.GetUnit(), r.GetWidth(), r.GetHeight());
            mask &= ~0x40u;
        }
        // Numeration, repeat pattern and label pattern follow one rule: undecided in the given
        // description and definite in the current one means take the current value. If both are
        // undecided, the bit stays set.
        if ((mask & GridMatrixInfo::DIFF_NUMERATION) &&
            !current->HasDifferences(GridMatrixInfo::DIFF_NUMERATION)) {
            copy->SetNumeration(current->GetNumeration());
            mask &= ~uint32_t(GridMatrixInfo::DIFF_NUMERATION);
        }
        if ((mask & GridMatrixInfo::DIFF_REPEAT_PATTERN) &&
            !current->HasDifferences(GridMatrixInfo::DIFF_REPEAT_PATTERN)) {
            copy->SetRepeatPattern(current->GetRepeatPattern());
            mask &= ~uint32_t(GridMatrixInfo::DIFF_REPEAT_PATTERN);
        }
        if ((mask & GridMatrixInfo::DIFF_LABEL_PATTERN) &&
            !current->HasDifferences(GridMatrixInfo::DIFF_LABEL_PATTERN)) {
            copy->SetLabelPattern(current->GetLabelPattern());
            mask &= ~uint32_t(GridMatrixInfo::DIFF_LABEL_PATTERN);
        }
        copy->SetDifferenceMask(mask);
        copy->InitInfo();
    }
    m_copy = copy;
    // A frame not yet shown must not become visible through this call, so Show is paired with an
    // actual Hide.
    const bool shown = IsShown();
    if (shown) Hide();
    if (m_mode == OVREDIT_CREATE_DRAG) {
        // A frame being drawn shows the description as preview lines.
        frame->SetFieldMatrixInfo(copy);
    } else {
        frame->SetFields(copy);
        InitBounds();
    }
    if (shown) Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return true;
}

void GridFrameEditor::LeftDown(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return FieldMatrixEditor::LeftDown(mouse);
    GridFrameOverlay* frame = GetFrameOverlay();
    if (!m_drag && frame) {
        const LPoint raw = m_output->toRaw(mouse->GetPoint());
        // The corners themselves tell how far the drawing has come: 0 equal to 1 means nothing is
        // drawn, 0 equal to 2 means the side is drawn and the second drag is due, and anything
        // else means a finished frame, which goes over to edge editing.
        if (frame->GetEdge(0) == frame->GetEdge(1)) {
            // A new frame sits at the origin: moving it by the pointer's
            // position puts it under the pointer.
            MoveBy(raw);
            Show();
            m_drag = new MoveEdgeAction(*this, raw, -1);
            // What a hovered tool wrote meanwhile gives way to the hint.
            ShowHint();
        } else if (frame->GetEdge(0) == frame->GetEdge(2)) {
            m_drag = new MoveEdgeAction(*this, raw, -2);
        } else {
            m_mode = OVREDIT_EDGES;
        }
    }
    if (m_drag) {
        StateSet(OVRSTATE_DRAGGED, true);
        SetPointerDevicePos(m_output->toDevice(m_drag->GetLastPoint()));
    }
}

void GridFrameEditor::LinkDragMouse(XMouse* mouse)
{
    if (mouse->IsDragging()) mouse->UnlinkDraging();
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, XOverlayEditor, DragMouseMove),
                       LINK(this, GridFrameEditor, FrameDragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

SV::Link GridFrameEditor::GetDragUpLink()
{
    return LINK(this, GridFrameEditor, FrameDragMouseUp);
}

int32_t GridFrameEditor::FrameDragMouseUp(XMouse* mouse)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return WithHandlesDragMouseUp(mouse);
    GridFrameOverlay* frame = GetFrameOverlay();
    DeleteDragAction();
    const LPoint raw = m_output->toRaw(mouse->GetPoint());
    // A release without any length drawn leaves corners 0 and 1 equal, so the first drag is simply
    // begun again.
    if (frame && frame->GetEdge(0) == frame->GetEdge(1)) {
        m_drag = new MoveEdgeAction(*this, raw, -1);
    } else if (frame && frame->GetEdge(0) == frame->GetEdge(2)) {
        m_drag = new MoveEdgeAction(*this, raw, -2);
        m_sideDrawn = true;
        ShowHint();
    } else if (frame) {
        // The frame is complete.
        Hide();
        m_mode = OvrEditMode(6);
        frame->Normalize();
        // A frame is drawn as seen on screen, so the output's turn is taken back out: for an
        // output at 2, DisplayRotOp gives 6.
        frame->GetGlobalOrientation().OpRot(DisplayRotOp(0, m_output->GetRotOp(), true));
        m_copy = frame->GetFieldMatrixInfo();
        // Until here the description was only shown as preview lines; the fields are made once the
        // corners are final.
        if (m_copy) frame->SetFields(m_copy);
        frame->recalcBounds();
        InitBounds();
        const int32_t done = WithHandlesDragMouseUp(mouse);
        ShowHint();
        return done;
    }
    // Between the two drags the pointer is free.
    mouse->UnlinkDraging();
    m_dragMouse = nullptr;
    return 1;
}

SV::String GridFrameEditor::GetHint() const
{
    const SV::String ending = FieldMatrixEditor::GetHint();
    if (m_mode == OVREDIT_CREATE_DRAG && !m_sideDrawn)
        return SV::String("Drag from the top-left to the bottom-left corner of the frame: its "
                          "corners lie on the outer cell boundary, half a spacing outside the "
                          "centres of the outermost spots. ") +
               ending;
    if (m_mode == OVREDIT_CREATE_DRAG)
        return SV::String("Drag to the bottom-right corner of the frame, half a spacing right of "
                          "and below the centre of the last spot. ") +
               ending;
    return SV::String("Drag inside the frame to move the whole grid, a handle to move a corner, "
                      "a row or column line to move that line; Space switches to sizing and "
                      "turning. ") +
           ending;
}

void GridFrameEditor::ShowHint() const
{
    if (XApp* app = XApp::Get()) app->SetStatusText(GetHint());
}

void GridFrameEditor::LinesAt(const T_POINT<short>& point, short& row, short& col) const
{
    const LPoint raw = m_output->toRaw(point);
    // Five device pixels turned into raw units, so the catch range looks the same at each zoom: at
    // 4 raw units per pixel it is 20.
    const double tolerance = double(m_output->toRaw(SV::T_SIZE<short>(5, 5)).Width());
    row = FindRowLine(raw, tolerance);
    col = FindColLine(raw, tolerance);
}

DragAction* GridFrameEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode == OVREDIT_EDGES) {
        short row, col;
        LinesAt(point, row, col);
        // Lines win over handles and over moving the frame. Where a row and a column line cross,
        // both are caught and move together.
        if (row >= 0 || col >= 0) return new MoveGridLine(*this, m_output->toRaw(point), row, col);
    }
    return FieldMatrixEditor::GetDragAction(point);
}

void GridFrameEditor::SetPointer(XMouse* mouse)
{
    SV::Window* window = mouse ? mouse->GetWindow() : m_docWin;
    if (window && m_mode == OVREDIT_CREATE_DRAG) {
        window->SetPointer(XPointer::GetPointer(XPOINTER_CROSS));
        return;
    }
    if (window && m_mode == OVREDIT_EDGES) {
        short row, col;
        LinesAt(mouse ? mouse->GetPoint() : GetPointerDevicePos(), row, col);
        // Bit 0x2 exchanges the axes on screen, so a column line then runs across and is moved up
        // and down; the two size pointers change places.
        const bool turned = (m_output->GetRotOp() & 0x2) != 0;
        XPOINTER kind = XPOINTER_COUNT;
        if (row >= 0 && col >= 0)
            kind = XPOINTER_SIZE;
        else if (col >= 0)
            kind = turned ? XPOINTER_V_SIZE : XPOINTER_H_SIZE;
        else if (row >= 0)
            kind = turned ? XPOINTER_H_SIZE : XPOINTER_V_SIZE;
        if (kind != XPOINTER_COUNT) {
            window->SetPointer(XPointer::GetPointer(kind));
            return;
        }
    }
    FieldMatrixEditor::SetPointer(mouse);
}

// Returns the first line in range, so the lower index wins where two lie close together, and -1
// for none.
short GridFrameEditor::FindLine(bool row, const LPoint& p, double tolerance) const
{
    GridFrameOverlay* frame = GetFrameOverlay();
    if (!m_copy || !frame) return -1;
    const short count = row ? m_copy->GetRows() : m_copy->GetCols();
    if (count < 2) return -1;
    const FieldMatrixInfo::FieldTips& tips = row ? m_copy->GetRowTips() : m_copy->GetColTips();
    const LPoint* c = frame->GetEdges();
    // Rows run down the sides 0-1 and 3-2, columns along 0-3 and 1-2.
    const LPoint& a0 = c[0];
    const LPoint& a1 = row ? c[1] : c[3];
    const LPoint& b0 = row ? c[3] : c[1];
    const LPoint& b1 = c[2];
    // One line fewer than rows or columns: 8 rows give the indices 0 to 6, and a single row gives
    // none, as tested above.
    for (short i = 0; i < count - 1; ++i) {
        const DPoint a = tips.GetTipPoint(i, a0, a1);
        const DPoint b = tips.GetTipPoint(i, b0, b1);
        if (NearLine(a, b, p, tolerance)) return i;
    }
    return -1;
}

short GridFrameEditor::FindRowLine(const LPoint& point, double tolerance) const
{
    return FindLine(true, point, tolerance);
}

short GridFrameEditor::FindColLine(const LPoint& point, double tolerance) const
{
    return FindLine(false, point, tolerance);
}

void GridFrameEditor::PlaceGridLine(short row, short col, const LPoint& point, short third)
{
    GridFrameOverlay* frame = GetFrameOverlay();
    if (!frame) return;
    T_POINT<double> c[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const LPoint e = frame->GetEdge(i);
        c[i] = T_POINT<double>(e.X(), e.Y());
    }
    const T_POINT<double> p(point.X(), point.Y());
    double t = 0;
    bool moved = false;
    // The sign bit marks a line that was not caught: -1 has 0x8000 set and is passed over.
    if (!(row & 0x8000) && GridEditGeometry::GridLineFraction(c, p, true, t))
        moved = frame->SetRowTip(row, t, third) || moved;
    // The call stands before || so that the column is placed even when the row has already moved.
    if (!(col & 0x8000) && GridEditGeometry::GridLineFraction(c, p, false, t))
        moved = frame->SetColTip(col, t, third) || moved;
    // FindLine measures against m_copy, so it must follow the moved tips, or the next catch would
    // look at the old position.
    if (moved) m_copy = frame->GetFieldMatrixInfo();
}

// ------------------------------------------------------- GridLatticeEditor

GridLatticeEditor::GridLatticeEditor(XOutput& output, const OverlayPtr& overlay)
    : FieldMatrixEditor(output, overlay)
{
    if (GridLatticeOverlay* lattice = GetLatticeOverlay()) {
        if (lattice->GetFieldMatrixInfo()) {
            // Setting the description again goes through the overlay's setter, and the bounds
            // taken by the base constructor are then renewed to match.
            lattice->SetFieldMatrixInfo(lattice->GetFieldMatrixInfo());
            InitBounds();
        }
    }
}

GridLatticeEditor::~GridLatticeEditor() = default;

GridLatticeOverlay* GridLatticeEditor::GetLatticeOverlay() const
{
    return dynamic_cast<GridLatticeOverlay*>(GetWorkingCopy().get());
}

void* GridLatticeEditor::GetData()
{
    GridLatticeOverlay* lattice = GetLatticeOverlay();
    if (!lattice || !lattice->GetFieldMatrixInfo()) return nullptr;
    m_copy = std::make_shared<FieldMatrixInfo>(*lattice->GetFieldMatrixInfo());
    TurnDescription(*m_copy, DescriptionRotOp(false));
    return m_copy.get();
}

bool GridLatticeEditor::SetData(void* data)
{
    GridLatticeOverlay* lattice = GetLatticeOverlay();
    if (!data || !lattice) return false;
    const auto* given = static_cast<const FieldMatrixInfo*>(data);
    auto copy = std::make_shared<FieldMatrixInfo>(*given);
    copy->SetDifferenceMask(given->GetDifferenceMask());
    const FieldMatrixOverlay* o = GetFieldMatrixOverlay();
    TurnDescription(*copy, DisplayRotOp(o->GetRotOp(), m_output->GetRotOp(), true));
    // Compared only after turning back, since the stored description has the overlay's
    // orientation. An equal one returns false and leaves the screen alone.
    if (lattice->GetFieldMatrixInfo() && copy->IsEqualTo(*lattice->GetFieldMatrixInfo(), 0))
        return false;
    m_copy = copy;
    // Hide belongs to the old outline and Show to the new one, so the overlay and the bounds
    // change between the two.
    Hide();
    lattice->SetFieldMatrixInfo(copy);
    InitBounds();
    Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return true;
}

// ------------------------------------------------------ GridSpottingEditor

GridSpottingEditor::GridSpottingEditor(XOutput& output, const OverlayPtr& overlay)
    : FieldMatrixEditor(output, overlay)
{
}

GridSpottingEditor::~GridSpottingEditor() = default;

GridSpottingOverlay* GridSpottingEditor::GetSpottingOverlay() const
{
    return dynamic_cast<GridSpottingOverlay*>(GetWorkingCopy().get());
}

void* GridSpottingEditor::GetData()
{
    GridSpottingOverlay* spotting = GetSpottingOverlay();
    if (!spotting || !spotting->GetSpottingMatrixInfo()) return nullptr;
    m_copy = std::make_shared<SpottingMatrixInfo>(*spotting->GetSpottingMatrixInfo());
    TurnDescription(*m_copy, DescriptionRotOp(false));
    return m_copy.get();
}

bool GridSpottingEditor::SetData(void* data)
{
    GridSpottingOverlay* spotting = GetSpottingOverlay();
    if (!data || !spotting) return false;
    const auto* given = static_cast<const SpottingMatrixInfo*>(data);
    auto copy = std::make_shared<SpottingMatrixInfo>(*given);
    copy->SetDifferenceMask(given->GetDifferenceMask());
    const FieldMatrixOverlay* o = GetFieldMatrixOverlay();
    TurnDescription(*copy, DisplayRotOp(o->GetRotOp(), m_output->GetRotOp(), true));
    if (spotting->GetSpottingMatrixInfo() && copy->IsEqualTo(*spotting->GetSpottingMatrixInfo(), 0))
        return false;
    // Dropped once the description is known to differ; an equal one has already returned with
    // nothing touched.
    copy->ClearLocalInfo();
    m_copy = copy;
    Hide();
    spotting->SetSpotting(copy);
    InitBounds();
    Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return true;
}

void GridSpottingEditor::LinkDragMouse(XMouse* mouse)
{
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, GridSpottingEditor, SpotDragMouseMove),
                       LINK(this, XEditorWithHandles, WithHandlesDragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

// --------------------------------------------------------- GridAlignEditor

GridAlignEditor::~GridAlignEditor() = default;

void GridAlignEditor::LinkDragMouse(XMouse* mouse)
{
    mouse->LinkDraging(mouse->GetWindow(), LINK(this, GridAlignEditor, SpotDragMouseMove),
                       LINK(this, XEditorWithHandles, WithHandlesDragMouseUp),
                       LINK(this, XOverlayEditor, DragMouseCancel));
}

namespace {

int32_t SpotDragMove(XOverlayEditor& editor, XOutput& output, XMouse* mouse)
{
    auto* action = dynamic_cast<SpotDragAction*>(editor.GetCurrentDragAction());
    // Shared by the spotting and the align editor; other actions go through the editor's ordinary
    // DragMouseMove.
    if (!action || action->Id() != 10) return editor.DragMouseMove(mouse);
    const T_POINT<int32_t> raw = output.toRaw(mouse->GetPoint());
    if (!action->WillMove(raw)) return 1;
    GridDot* dot = action->GetDot();
    const GridSpottingMatrix* owner = dot ? dot->GetOwner() : nullptr;
    if (owner && owner->GetInfo()) {
        // Only the spot's rectangle is repainted (the editor saves no
        // screen): the framework's foreground repaint of that rectangle.
        output.InvalidateForeground(output.toDevice(owner->GetInfo()->GetDotBound(*dot)));
    }
    // Only after the old rectangle is marked: once the spot has moved, GetDotBound would give the
    // new place and the old image would remain.
    action->drag(raw);
    output.ChangePen(XPen::GetPen(XPEN_RED_12));
    output.ChangeLabelFont(editor.GetFont());
    editor.DrawOverlays();
    return 1;
}

} // namespace

int32_t GridSpottingEditor::SpotDragMouseMove(XMouse* mouse)
{
    return SpotDragMove(*this, *m_output, mouse);
}

int32_t GridAlignEditor::SpotDragMouseMove(XMouse* mouse)
{
    return SpotDragMove(*this, *m_output, mouse);
}

// ----------------------------------------------------------- GridDotEditor

GridDotEditor::GridDotEditor(XOutput& output, const OverlayPtr& overlay)
    : GridAlignEditor(output, overlay)
{
}

GridDotEditor::~GridDotEditor() = default;

GridDotOverlay* GridDotEditor::GetDotOverlay() const
{
    return dynamic_cast<GridDotOverlay*>(GetWorkingCopy().get());
}

bool GridDotEditor::SetupHandles()
{
    T_RECTANGLE<short> d = m_output->toDevice(m_bounds);
    const bool empty = d.IsEmpty();
    if (!empty) d.Justify();
    auto margin = [empty](int w) -> short {
        if (empty) return 16;
        // Keeps the handles of a small spot about 32 pixels apart: a width of 10 gets 11 on each
        // side, one of 40 gets none, and an empty rectangle gets 16 around its point.
        return short(w < 32 ? (32 - w) / 2 : 0);
    };
    const short a = margin(empty ? 0 : d.GetWidth());
    const short b = margin(empty ? 0 : d.GetHeight());
    const short l = short(d.Left() - a);
    const short t = short(d.Top() - b);
    const short r = short((empty ? d.Left() : d.Right()) + a);
    const short btm = short((empty ? d.Top() : d.Bottom()) + b);
    allocHandlePos(4);
    m_handles[0] = T_POINT<short>(r, t);
    m_handles[1] = T_POINT<short>(l, t);
    m_handles[2] = T_POINT<short>(l, btm);
    m_handles[3] = T_POINT<short>(r, btm);
    return true;
}

void GridDotEditor::HandleCorners(int handle, LPoint& dragged, LPoint& fixed) const
{
    const T_RECTANGLE<int32_t>& b = m_bounds;
    const int32_t l = b.Left();
    const int32_t t = b.Top();
    // An empty rectangle shrinks to its top-left point, so dragged and fixed start at the same
    // place.
    const int32_t r = b.IsEmpty() ? l : b.Right();
    const int32_t btm = b.IsEmpty() ? t : b.Bottom();
    // Handles are numbered as seen on screen, while the bounds are raw; HandleDirection finds the
    // raw corner that belongs to the handle, and the diagonally opposite one stays fixed.
    switch (HandleDirection(handle)) {
    case 0:
        dragged = LPoint(r, t), fixed = LPoint(l, btm);
        break;
    case 1:
        dragged = LPoint(l, t), fixed = LPoint(r, btm);
        break;
    case 2:
        dragged = LPoint(l, btm), fixed = LPoint(r, t);
        break;
    default:
        dragged = LPoint(r, btm), fixed = LPoint(l, t);
        break;
    }
}

DragAction* GridDotEditor::GetDragAction(const T_POINT<short>& point)
{
    const int h = GetHandleIndex(point);
    if (h < 0) return XOverlayEditor::GetDragAction(point);
    GridDotOverlay* dot = GetDotOverlay();
    if (!dot) return nullptr;
    LPoint dragged, fixed;
    HandleCorners(h, dragged, fixed);
    return new DotDiameterAction(*this, dot, dragged, fixed);
}

KeyAction* GridDotEditor::GetKeyAction(const LPoint& step)
{
    const int h = GetHandleIndex(GetPointerDevicePos());
    if (h < 0) return XOverlayEditor::GetKeyAction(step);
    LPoint dragged, fixed;
    HandleCorners(h, dragged, fixed);
    return new KeyDotDiameter(*this, GetDotOverlay(), fixed, dragged, step, h);
}

// ----------------------------------------------------------------- actions

MoveGridLine::MoveGridLine(GridFrameEditor& editor, const T_POINT<int32_t>& point, short row,
                           short col)
    : DragAction(editor, point), m_frameEditor(editor), m_row(row), m_col(col)
{
}

void MoveGridLine::drag(const T_POINT<int32_t>& point)
{
    // The line is placed from the pointer's absolute position, not from the distance moved, so
    // rounding does not add up over a long drag.
    m_frameEditor.PlaceGridLine(m_row, m_col, point, m_third);
    DragAction::drag(point);
}

MoveRotationCenterAction::MoveRotationCenterAction(FieldMatrixEditor& editor,
                                                   const T_POINT<int32_t>& point)
    : DragAction(editor, point), m_matrixEditor(editor)
{
}

void MoveRotationCenterAction::drag(const T_POINT<int32_t>& point)
{
    // Moves only the point that later turns use; the overlay's corners stay where they are.
    m_matrixEditor.SetRotationCenter(point);
    DragAction::drag(point);
}

DotDiameterAction::DotDiameterAction(GridDotEditor& editor, GridDotOverlay* overlay,
                                     const T_POINT<int32_t>& dragged, const T_POINT<int32_t>& fixed)
    : DragAction(editor, dragged), m_fixed(fixed), m_overlay(overlay)
{
}

void DotDiameterAction::drag(const T_POINT<int32_t>& point)
{
    // The pointer is brought onto a diagonal through the fixed corner, so width and height stay
    // equal and the spot stays round.
    const T_POINT<int32_t> corner = GridEditGeometry::DiagonalCorner(m_fixed, point);
    if (m_overlay && m_overlay->GetDot())
        m_overlay->SetDiameter(GridEditGeometry::CornerDiameter(m_fixed, corner));
    m_editor.InitBounds();
    DragAction::drag(corner);
}

KeyDotDiameter::KeyDotDiameter(GridDotEditor& editor, GridDotOverlay* overlay,
                               const T_POINT<int32_t>& fixed, const T_POINT<int32_t>& moved,
                               const T_POINT<int32_t>& step, int32_t handle)
    : KeyAction(editor), m_overlay(overlay), m_fixed(fixed), m_moved(moved), m_step(step),
      m_handle(handle)
{
}

void KeyDotDiameter::Execute()
{
    const T_POINT<int32_t> corner = GridEditGeometry::KeyDiagonalCorner(m_fixed, m_moved + m_step);
    if (m_overlay && m_overlay->GetDot())
        m_overlay->SetDiameter(GridEditGeometry::CornerDiameter(m_fixed, corner));
    m_editor.InitBounds();
    // The handle has moved with the diameter. Putting the pointer back on it lets the next key
    // press find it, because GetKeyAction looks for the handle under the pointer.
    m_editor.SetPointerPos(m_handle);
}
