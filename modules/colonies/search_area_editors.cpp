/*
 * Turns presses, drags and keys into changes of a working copy of a dish or plate overlay. In the
 * dish editors a press or key is offered to the divider handling first and goes on to the scaling
 * editor if it is not taken; the plate editor drags wells instead. While a new dish or plate is
 * drawn, its drag action recomputes the copy's geometry from the fixed anchor and the current
 * point. InitBounds follows such changes so that the editor's bounds match the copy.
 */
#include "modules/colonies/search_area_editors.h"

#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "modules/colonies/colony_commands.h"
#include "modules/colonies/search_area_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;
using GeometryRounding::RoundHalfAway;

// ---------------------------------------------------------- SearchAreaEditor

SearchAreaEditor::SearchAreaEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay)
    : XScaleableEditor(output, overlay)
{
    // Edge editing, scaling and rotation.
    SetOptions(0x1f, true);
}

SearchAreaEditor::~SearchAreaEditor() = default;

// The command needs a document, a working copy and an existing area; when one of them is lacking,
// as for an area still being created, the base class saves. The command gets both the edited
// overlay and its working copy.
bool SearchAreaEditor::SaveData()
{
    XData* data = m_docWin ? m_docWin->GetXData() : nullptr;
    if (m_creating || !data || !m_work) return XScaleableEditor::SaveData();
    ChangeSearchAreaCommand command(*data, m_edited, m_work, m_endLink);
    return command.Do();
}

// Returns false for everything but a double click in edge mode, which tells LeftDown to pass the
// press on.
bool SearchAreaEditor::DividerClick(XMouse* mouse)
{
    if (m_mode != OVREDIT_EDGES || !mouse || mouse->GetClicks() != 2 || !m_work) return false;
    // The copy changes while it is hidden, and the bounds are renewed before it is shown again;
    // DividerKey keeps the same order.
    Hide();
    AddDivider(m_output->toRaw(mouse->GetPoint()));
    InitBounds();
    Show();
    Notify(m_work, OVREVT_OVERLAY, 0);
    return true;
}

bool SearchAreaEditor::DividerKey(const SV::KeyEvent& event)
{
    if (m_mode != OVREDIT_EDGES || m_drag || !m_work) return false;
    // Only the low 12 bits are compared; the higher bits of the full code are dropped.
    const uint16_t code = event.GetKeyCode().GetFullCode() & 0xFFF;
    if (code == OVRKEY_INSERT) {
        Hide();
        AddDivider(m_output->toRaw(GetPointerDevicePos()));
        InitBounds();
        Show();
        Notify(m_work, OVREVT_OVERLAY, 0);
        return true;
    }
    if (code == OVRKEY_DELETE) {
        // The handles are set up before the search for the one under the pointer. Both ends of a
        // divider are handles, and the dishes' RemoveEdge accepts either, so one hit removes the
        // whole divider. Without a hit the key still counts as taken.
        SetupHandles();
        const int h = GetHandleIndex(GetPointerDevicePos());
        if (h >= 0) {
            Hide();
            m_work->RemoveEdge(uint32_t(h));
            InitBounds();
            Show();
            Notify(m_work, OVREVT_OVERLAY, 0);
        }
        return true;
    }
    return false;
}

// -------------------------------------------------- CircularSearchAreaEditor

CircularSearchAreaEditor::CircularSearchAreaEditor(XOutput& output,
                                                   const std::shared_ptr<XOverlayData>& overlay)
    : SearchAreaEditor(output, overlay)
{
}

CircularSearchAreaEditor::~CircularSearchAreaEditor() = default;

DragAction* CircularSearchAreaEditor::GetDragAction(const T_POINT<short>& point)
{
    if (m_mode != OVREDIT_CREATE_DRAG) return XScaleableEditor::GetDragAction(point);
    XOverlayEditor::ScaleBy(1.0, 1.0, true, true);
    return new CSADragAction(*this, m_output->toRaw(point));
}

void CircularSearchAreaEditor::LeftDown(XMouse* mouse)
{
    if (!DividerClick(mouse)) XScaleableEditor::LeftDown(mouse);
}

bool CircularSearchAreaEditor::KeyInput(const SV::KeyEvent& event)
{
    return DividerKey(event) || XScaleableEditor::KeyInput(event);
}

void CircularSearchAreaEditor::AddDivider(const LPoint& point)
{
    if (auto* dish = dynamic_cast<CircularSearchAreaOverlay*>(m_work.get()))
        dish->AddDivider(point);
}

// ----------------------------------------------- RectangularSearchAreaEditor

RectangularSearchAreaEditor::RectangularSearchAreaEditor(
    XOutput& output, const std::shared_ptr<XOverlayData>& overlay)
    : SearchAreaEditor(output, overlay)
{
}

RectangularSearchAreaEditor::~RectangularSearchAreaEditor() = default;

void RectangularSearchAreaEditor::LeftDown(XMouse* mouse)
{
    if (!DividerClick(mouse)) XScaleableEditor::LeftDown(mouse);
}

bool RectangularSearchAreaEditor::KeyInput(const SV::KeyEvent& event)
{
    return DividerKey(event) || XScaleableEditor::KeyInput(event);
}

void RectangularSearchAreaEditor::AddDivider(const LPoint& point)
{
    if (auto* dish = dynamic_cast<RectangularSearchAreaOverlay*>(m_work.get()))
        dish->AddDivider(point);
}

// ---------------------------------------------------------- MicrotiterEditor

MicrotiterEditor::MicrotiterEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay)
    : SearchAreaEditor(output, overlay)
{
}

MicrotiterEditor::~MicrotiterEditor() = default;

int32_t MicrotiterEditor::WellAt(const LPoint& point) const
{
    auto* plate = dynamic_cast<const MicrotiterOverlay*>(m_work.get());
    if (!plate) return -1;
    const auto& wells = plate->GetWells();
    for (size_t k = 0; k < wells.size(); ++k) {
        if (!wells[k]) continue;
        const SV::T_PAIR<int32_t> c = wells[k]->GetPixelCenter();
        const int64_t dx = std::llabs(int64_t(point.X()) - c.A());
        const int64_t dy = std::llabs(int64_t(point.Y()) - c.B());
        // The larger of the two distances makes the hit area a square, and the comparison is
        // strict: with a diameter of 20, offsets up to 9 hit and 10 misses.
        if (int64_t(wells[k]->GetPixelDiameter() / 2) > std::max(dx, dy)) return int32_t(k);
    }
    return -1;
}

T_RECTANGLE<int32_t> MicrotiterEditor::WellClip(int32_t well) const
{
    auto* plate = dynamic_cast<const MicrotiterOverlay*>(m_work.get());
    // Without a plate or a grid there is no cell, and the integer division below would be by zero.
    if (!plate || well < 0 || plate->GetColumns() < 1 || plate->GetRows() < 1)
        return T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    const int32_t row = well / plate->GetColumns();
    const int32_t column = well - row * plate->GetColumns();
    const double cw = plate->GetWidth() / plate->GetColumns();
    const double ch = plate->GetHeight() / plate->GetRows();
    const LinXForm& t = plate->GetTransformator();
    // The corners go round the cell, so that the first two span its height and the second and
    // third its width, also on a rotated plate.
    const DPoint corners[4] = {
        t.TranslateDouble(DPoint(column * cw, row * ch)),
        t.TranslateDouble(DPoint(column * cw, (row + 1) * ch)),
        t.TranslateDouble(DPoint((column + 1) * cw, (row + 1) * ch)),
        t.TranslateDouble(DPoint((column + 1) * cw, row * ch)),
    };
    double mx = 0, my = 0;
    for (const DPoint& c : corners) {
        mx += c.X() / 4;
        my += c.Y() / 4;
    }
    auto dist = [](const DPoint& a, const DPoint& b) {
        return std::hypot(a.X() - b.X(), a.Y() - b.Y());
    };
    const int32_t cellHeight = RoundHalfAway(dist(corners[0], corners[1]));
    const int32_t cellWidth = RoundHalfAway(dist(corners[1], corners[2]));
    // The clip is parallel to the image axes and centred on the cell. For a centre at 150 and a
    // cell 100 wide, left is 150 - 25 + 1 = 126 and the right side 126 + 50 - 1 = 175.
    const auto left = int32_t(std::trunc(mx - cellWidth / 4 + 1));
    const auto top = int32_t(std::trunc(my - cellHeight / 4 + 1));
    return T_RECTANGLE<int32_t>(left, top, left + cellWidth / 2 - 1, top + cellHeight / 2 - 1);
}

DragAction* MicrotiterEditor::GetDragAction(const T_POINT<short>& point)
{
    // The library's scaling from the press would make one plate unit the
    // drag's size, and the outline of 1.32 x 0.88 units a third larger
    // than the drag.
    if (m_mode == OVREDIT_CREATE_DRAG) {
        XOverlayEditor::ScaleBy(1.0, 1.0, true, true);
        return new PlateDragAction(*this, m_output->toRaw(point));
    }
    if (m_mode != OVREDIT_EDGES) return XScaleableEditor::GetDragAction(point);
    // A dragged well frees the plate's aspect for the rest of the editing.
    SetOptions(OVREDITOR_FIXED_RATIO, false);
    const LPoint p = m_output->toRaw(point);
    const int32_t k = WellAt(p);
    if (k < 0) return XScaleableEditor::GetDragAction(point);
    auto* action = new MoveEdgeAction(*this, p, k);
    // The clip is worked out in image pixels but handed to the action in device coordinates.
    T_RECTANGLE<short> clip = m_output->toDevice(WellClip(k));
    clip.Justify();
    action->SetClipRect(clip);
    return action;
}

// ------------------------------------------------------------ PlateDragAction

PlateDragAction::PlateDragAction(MicrotiterEditor& editor, const LPoint& anchor)
    : DragAction(editor, anchor), m_anchor(anchor)
{
}

// Each step spans the outline anew from the anchor, so no rounding adds up over the drag. The base
// drag comes last, when geometry and bounds are current.
void PlateDragAction::drag(const LPoint& point)
{
    if (auto* plate = dynamic_cast<MicrotiterOverlay*>(m_editor.GetWorkingCopy().get())) {
        plate->SpanOutline(DPoint(m_anchor.X(), m_anchor.Y()), DPoint(point.X(), point.Y()));
        m_editor.InitBounds();
    }
    DragAction::drag(point);
}

// -------------------------------------------------------------- CSADragAction

CSADragAction::CSADragAction(CircularSearchAreaEditor& editor, const LPoint& anchor)
    : DragAction(editor, anchor), m_anchor(anchor)
{
}

void CSADragAction::drag(const LPoint& point)
{
    if (auto* dish = dynamic_cast<CircularSearchAreaOverlay*>(m_editor.GetWorkingCopy().get())) {
        // The press and the pointer are the ends of a diameter. From (10, 20) to (40, 60) the
        // distance is 50, so r is 25, the centre is (25, 40), and the unit square maps to a square
        // of side 50 with its corner at (0, 15).
        const double cx = (m_anchor.X() + point.X()) * 0.5, cy = (m_anchor.Y() + point.Y()) * 0.5;
        const double r =
            0.5 * std::hypot(double(m_anchor.X()) - point.X(), double(m_anchor.Y()) - point.Y());
        dish->SetTransformator(LinXForm(2 * r, 0, cx - r, 0, 2 * r, cy - r));
        dish->recalcBounds();
        m_editor.InitBounds();
    }
    DragAction::drag(point);
}
