/*
 * Couples a text overlay, its single size handle and a dialog. The dialog is opened at the start
 * of a creation or on a later button release, edits the same working copy as the mouse, and ends
 * the editor through its close handler. Dragging the handle creates a FontScaleAction, which turns
 * the pointer's distance from the anchor into a font size and passes it to both the text and the
 * dialog.
 */
#include "overlay/editors/text_overlay_editor.h"

#include "gui/x_output.h"
#include "overlay/core/ovr_resources.h"
#include "overlay/text/text_dialogs.h"
#include "overlay/text/text_overlay.h"
#include "platform/sv/application.h"
#include "platform/sv/window.h"

#include <cmath>

using SV::T_POINT;

namespace {

// Rounds halves away from zero, the same way on both sides: 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundAway(double v)
{
    return int32_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

TextOverlayEditor::TextOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x0017, true);
}

TextOverlayEditor::~TextOverlayEditor()
{
    if (m_dialog) {
        // The handler captures this editor, so it is removed first; otherwise closing the dialog
        // here could call End on an object already being destroyed.
        m_dialog->SetCloseHandler(nullptr);
        m_dialog->Hide();
        delete m_dialog;
        m_dialog = nullptr;
    }
}

TextOverlay* TextOverlayEditor::GetText() const
{
    return dynamic_cast<TextOverlay*>(m_work.get());
}

bool TextOverlayEditor::Start(const EventLink& link, OvrEditMode mode)
{
    if (!XEditorWithHandles::Start(link, mode)) return false;
    if (mode == OVREDIT_CREATE) OpenDialog();
    return true;
}

void TextOverlayEditor::Show()
{
    XEditorWithHandles::Show();
    InitBounds(); // drawing measured the text anew
}

bool TextOverlayEditor::SetupHandles()
{
    // Having no handles in the other modes is a valid result, not a failure.
    if (m_mode != OVREDIT_EDGES) {
        allocHandlePos(0);
        return true;
    }
    if (!m_work) return false;
    allocHandlePos(1);
    m_handles[0] = m_output->toDevice(m_work->GetEdge(1));
    return true;
}

DragAction* TextOverlayEditor::GetDragAction(const T_POINT<short>& point)
{
    TextOverlay* text = GetText();
    if (m_mode == OVREDIT_CREATE_DRAG || !text || GetHandleIndex(point) < 0)
        return XOverlayEditor::GetDragAction(point);
    // Edge 1 is the handle and edge 0 the anchor. The current font size goes along as the base for
    // the whole drag.
    return new FontScaleAction(*this, text->GetEdge(1), text->GetEdge(0),
                               text->GetTextStyle().GetFontSize());
}

bool TextOverlayEditor::LeftUp(XMouse* mouse)
{
    if (!XEditorWithHandles::LeftUp(mouse)) return false;
    if (!m_dialog) OpenDialog();
    PlaceDialog();
    return true;
}

void TextOverlayEditor::OpenDialog()
{
    if (m_dialog || !m_work) return;
    {
        // The block limits the resource context to the construction of the dialog.
        OvrResContext context;
        m_dialog = new TextOverlayDialog(SV::Application::GetAppWindow(), m_work, *this);
    }
    m_dialog->SetCloseHandler([this](bool ok) { End(ok); });
    m_dialog->Show();
}

void TextOverlayEditor::PlaceDialog()
{
    SV::Window* app = SV::Application::GetAppWindow();
    if (!m_dialog || !app) return;
    // The bottom-right corner 70 pixels left of and above the main window's.
    const T_POINT<short> pos = app->GetPosPixel();
    const SV::T_SIZE<short> as = app->GetSizePixel();
    const SV::T_SIZE<short> ds = m_dialog->GetSizePixel();
    // With the main window at 100, 1000 wide, and a dialog 300 wide, x is 100 + 1000 - 370 = 730,
    // so the dialog ends at 1030.
    m_dialog->SetPosPixel(T_POINT<short>(short(pos.X() + as.Width() - (ds.Width() + 70)),
                                         short(pos.Y() + as.Height() - (ds.Height() + 70))));
}

// ------------------------------------------------------------ font scaling

FontScaleAction::FontScaleAction(TextOverlayEditor& editor, const T_POINT<int32_t>& handle,
                                 const T_POINT<int32_t>& anchor, double size)
    : DragAction(editor, handle), m_textEditor(editor), m_handle(handle), m_anchor(anchor),
      m_dx(double(handle.X()) - anchor.X()), m_dy(double(handle.Y()) - anchor.Y()), m_size(size)
{
    m_length = std::hypot(m_dx, m_dy);
    // Handle and anchor can coincide; 1 avoids a division by zero in drag.
    if (m_length == 0) m_length = 1;
}

// Drops the pointer perpendicularly onto the line from anchor to handle and scales the font by the
// distance found there. With the anchor at (0, 0), the handle at (30, 40) and the pointer at (40,
// 45), g is -250 / 2500 = -0.1 and the projection (36, 48). Its distance is 60 against a length of
// 50, so a size of 10 becomes 12.
void FontScaleAction::drag(const T_POINT<int32_t>& point)
{
    const double ax = m_anchor.X(), ay = m_anchor.Y();
    double px = point.X(), py = point.Y();
    if (m_dx == 0) {
        px = ax;
    } else if (m_dy == 0) {
        py = ay;
    } else {
        const double g = (m_dx * (py - ay) - m_dy * (px - ax)) / (m_dx * m_dx + m_dy * m_dy);
        px += m_dy * g;
        py -= m_dx * g;
    }
    const T_POINT<int32_t> projected(RoundAway(px), RoundAway(py));
    const double d = std::hypot(projected.X() - ax, projected.Y() - ay);
    // Always starts from the size and length at the beginning of the drag, so rounding does not
    // build up from one move to the next.
    const double size = d * m_size / m_length;
    if (TextOverlay* text = m_textEditor.GetText()) {
        TextParameter style = text->GetTextStyle();
        style.SetFontSize(size);
        text->SetTextStyle(style);
        // The new font size changes the extent of the text, so the bounds are computed again.
        text->recalcBounds();
    }
    if (TextOverlayDialog* dialog = m_textEditor.GetDialog()) dialog->ChangeFontSize(size);
    DragAction::drag(projected);
}
