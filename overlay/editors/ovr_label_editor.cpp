/*
 * Works on its own copy of the overlay's label. Moves change only that copy, drawing shows it and
 * records the device rectangle it covers, and the hit test relies on that rectangle, so nothing
 * can be hit before the first drawing. Saving writes the copy back.
 */
#include "overlay/editors/ovr_label_editor.h"

#include "base/geometry/d_point.h"
#include "gui/x_output.h"

using SV::T_RECTANGLE;
using SV::T_SIZE;

OvrLabelEditor::OvrLabelEditor(XOutput& output, const OverlayPtr& overlay, const SV::Font& font)
    : XOverlayEditor(output, overlay)
{
    m_font = font;
    if (overlay) {
        m_label = overlay->GetOvrLabel();
        m_anchor = overlay->GetLabelAnchor(nullptr);
    }
    m_bounds = m_extension =
        T_RECTANGLE<int32_t>(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
}

OvrLabelEditor::~OvrLabelEditor() = default;

void OvrLabelEditor::MoveBy(const SV::T_POINT<int32_t>& delta)
{
    m_label.MoveBy(delta);
}

bool OvrLabelEditor::IsHit(const T_RECTANGLE<short>& rect) const
{
    return !m_labelRect.IsEmpty() && rect.IsOver(m_labelRect);
}

void OvrLabelEditor::DrawOverlaysAndHandles()
{
    if (!m_shown || !m_output->GetOutputDevice()) return;
    // Takes over a text that was changed in the overlay meanwhile; otherwise saving would put the
    // old one back.
    if (m_edited && m_edited->GetOvrLabel().GetText() != m_label.GetText())
        m_label.SetText(m_edited->GetOvrLabel().GetText(),
                        m_edited->GetOvrLabel().GetFlags() & 0xFFFF);
    SV::Font font(m_font);
    T_SIZE<int32_t> raw = m_output->LogicToRaw(DSize(0, font.GetSize().Height() / 10.0), 8);
    // An odd number of quarter turns exchanges the axes: operations 2 and 3 swap width and height,
    // 0, 1 and 4 do not.
    if ((m_output->GetRotOp() / 2) % 2 == 1) raw = T_SIZE<int32_t>(raw.Height(), raw.Width());
    font.ChangeSize(m_output->toDevice(raw));
    font.ChangeTransparent(true);
    font.ChangeAlign(SV::ALIGN_TOP);
    font.ChangeColor(m_output->GetPen().GetColor());
    const SV::Font old = m_output->ChangeFont(font);
    m_label.Draw(*m_output, m_anchor);
    m_labelRect = m_output->toDevice(m_label.GetBounds());
    if (!m_labelRect.IsEmpty()) m_labelRect.Justify();
    m_output->ChangeFont(old);
}

bool OvrLabelEditor::SaveData()
{
    if (!m_edited) return false;
    m_edited->GetOvrLabel() = m_label;
    // Sent after the copy, so that a receiver already finds the new label in the overlay.
    Notify(OverlayPtr(), OVREVT_CHANGED, 0);
    return true;
}
