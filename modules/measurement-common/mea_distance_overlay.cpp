/*
 * Gives measurement lines their type checks, copies and editor, and keeps line and length panel in
 * step in both directions. Dragging an end goes through MoveEdgeBy or SetEdge, which write the new
 * length to the panel; a typed length goes through SetDistanceValue, which moves both ends about a
 * remembered midpoint. Both paths reach the editor's working copy through Line() and convert
 * through GetEffectiveUnit().
 */
#include "modules/measurement-common/mea_distance_overlay.h"

#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "modules/measurement-common/measurement_panels.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/key_action.h"

#include <cmath>
#include <cstdlib>

// ------------------------------------------------------------ MeaDistanceOverlay

MeaDistanceOverlay::MeaDistanceOverlay(OvrType type) : DistanceOverlay(type) {}

MeaDistanceOverlay::MeaDistanceOverlay(const MeaDistanceOverlay& other) = default;

MeaDistanceOverlay::~MeaDistanceOverlay() = default;

bool MeaDistanceOverlay::IsA(OvrType type) const
{
    // An origin line falls through to this test too, so it also answers yes to MEATYPE_DISTANCE;
    // code that must tell the two apart has to ask for MEATYPE_ORIGIN_LINE.
    return type == MEATYPE_DISTANCE || type == OVRFAMILY_MEASUREMENT || DistanceOverlay::IsA(type);
}

XOverlayData& MeaDistanceOverlay::operator=(const XOverlayData& other)
{
    return DistanceOverlay::operator=(other);
}

std::shared_ptr<XOverlayData> MeaDistanceOverlay::clone(bool) const
{
    return std::make_shared<MeaDistanceOverlay>(*this);
}

XOverlayEditor* MeaDistanceOverlay::CreateEditor(XOutput& output,
                                                 const std::shared_ptr<XOverlayData>& self)
{
    // Taken off before the editor clones the line, so that neither the line
    // nor its working copy keeps it.
    const std::shared_ptr<PointSnapper> snapper = GetPointSnapper();
    SetPointSnapper(nullptr);
    auto* editor = new MeaDistanceOverlayEditor(output, self);
    editor->SetPointSnapper(snapper);
    return editor;
}

// ------------------------------------------------------ OriginSetterDistanceOverlay

OriginSetterDistanceOverlay::OriginSetterDistanceOverlay() : MeaDistanceOverlay(MEATYPE_ORIGIN_LINE)
{
    SetDistanceOptions(GetDistanceOptions() | DISTANCE_NO_TEXT);
}

OriginSetterDistanceOverlay::OriginSetterDistanceOverlay(const OriginSetterDistanceOverlay& other) =
    default;

OriginSetterDistanceOverlay::~OriginSetterDistanceOverlay() = default;

bool OriginSetterDistanceOverlay::IsA(OvrType type) const
{
    return type == MEATYPE_ORIGIN_LINE || MeaDistanceOverlay::IsA(type);
}

XOverlayData& OriginSetterDistanceOverlay::operator=(const XOverlayData& other)
{
    return DistanceOverlay::operator=(other);
}

std::shared_ptr<XOverlayData> OriginSetterDistanceOverlay::clone(bool) const
{
    return std::make_shared<OriginSetterDistanceOverlay>(*this);
}

// ---------------------------------------------------------- MeaDistanceOverlayEditor

MeaDistanceOverlayEditor::MeaDistanceOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : XEditorWithHandles(output, overlay)
{
    SetOptions(0x0017, true);
}

MeaDistanceOverlayEditor::~MeaDistanceOverlayEditor()
{
    // The panel may outlive the editor, so it is told to let go of it here.
    if (m_panel) m_panel->ForgetEditor(this);
}

DistanceOverlay* MeaDistanceOverlayEditor::Line() const
{
    return dynamic_cast<DistanceOverlay*>(m_work.get());
}

void MeaDistanceOverlayEditor::ShowLength() const
{
    if (m_panel) m_panel->ShowDistance(GetDistanceValue());
}

void MeaDistanceOverlayEditor::MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta)
{
    XEditorWithHandles::MoveEdgeBy(index, delta);
    ShowLength();
}

void MeaDistanceOverlayEditor::SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point)
{
    XEditorWithHandles::SetEdge(index, point);
    ShowLength();
}

void MeaDistanceOverlayEditor::StartDown(XMouse* mouse)
{
    if (XApp* app = XApp::Get())
        (void)app->MsgToXId(MEA_CONTROL_XID, MEA_DATA_XID, MEAMSG_REATTACH, 0, nullptr);
    // Kept in screen pixels, as LeftUp compares it with the release point to tell a click from a
    // drag.
    if (mouse) m_downPoint = mouse->GetPoint();
    XEditorWithHandles::StartDown(mouse);
}

bool MeaDistanceOverlayEditor::LeftUp(XMouse* mouse)
{
    const DistanceOverlay* line = Line();
    if (m_mode != OVREDIT_CREATE_DRAG || !line || !mouse) return XEditorWithHandles::LeftUp(mouse);
    const SV::T_POINT<short> up = mouse->GetPoint();
    // Both axes must stay under the tolerance of 3: a move of (2, 2) is a click, while (3, 0) is
    // already a drag.
    const bool click = std::abs(up.X() - m_downPoint.X()) < CLICK_TOLERANCE &&
                       std::abs(up.Y() - m_downPoint.Y()) < CLICK_TOLERANCE;
    const bool onePoint = line->GetEdge(0) == line->GetEdge(1);
    if (!click && !onePoint) return XEditorWithHandles::LeftUp(mouse);
    // The message is chosen while the line still exists, because End destroys the editor; after
    // that only locals may be used.
    SV::String text(line->IsA(MEATYPE_ORIGIN_LINE) ? "No origin line was made: "
                                                   : "No distance was made: ");
    text += click ? "drag from one end to the other" : "both ends snapped to the same point";
    End(false); // the editor is gone
    if (XApp* app = XApp::Get()) app->SetStatusText(text);
    return false;
}

void MeaDistanceOverlayEditor::Show()
{
    XEditorWithHandles::Show();
    InitBounds(); // drawing the text changes the extension
}

DragAction* MeaDistanceOverlayEditor::GetDragAction(const SV::T_POINT<short>& point)
{
    if (m_mode == OVREDIT_CREATE_DRAG) return new MoveEdgeAction(*this, m_output->toRaw(point), 1);
    return XEditorWithHandles::GetDragAction(point);
}

short MeaDistanceOverlayEditor::GetEffectiveUnit() const
{
    const DistanceOverlay* line = Line();
    // Without a pixel size a length in pixels cannot be converted to a real unit, so the line's
    // own unit is set aside.
    if (!line || m_output->GetPixelSize() <= 0) return XUNIT_PIXEL;
    return line->GetUnit();
}

double MeaDistanceOverlayEditor::GetDistanceValue() const
{
    const DistanceOverlay* line = Line();
    if (!line) return 0;
    return XUnit::ToUnit(GetEffectiveUnit(), line->GetDistance(), m_output->GetPixelSize());
}

SV::Window* MeaDistanceOverlayEditor::GetPanel() const
{
    return m_panel;
}

void MeaDistanceOverlayEditor::SetPanel(DistEditPanel* panel)
{
    m_panel = panel;
    if (!m_panel) return;
    const short unit = GetEffectiveUnit();
    const double pixel = XUnit::ToUnit(unit, 1.0, m_output->GetPixelSize());
    // One decimal, plus one for each whole power of ten the pixel size lies below 1. The cast cuts
    // toward zero: 0.5 gives d = 0 and 1 digit, 0.05 gives log10 of about -1.3, d = -1 and 2
    // digits, 0.004 gives d = -2 and 3 digits.
    const int d = pixel > 0 ? int(std::log10(pixel)) : 0;
    const int digits = d < 0 ? 1 - d : 1;
    m_panel->SetUnit(unit, pixel, digits);
    m_panel->ShowDistance(GetDistanceValue());
}

void MeaDistanceOverlayEditor::SetUnit(short unit)
{
    if (DistanceOverlay* line = Line()) line->SetUnit(unit);
    SetPanel(m_panel);
}

int32_t MeaDistanceOverlayEditor::SetDistanceValue(double value)
{
    DistanceOverlay* line = Line();
    if (!line) return 0;
    // Midpoint and direction are taken only when a key action begins. Typing that passes through 0
    // shrinks the line to a point, and reading the ends again then would lose the direction.
    if (!m_key) {
        m_keyTimer.SetTimeout(250);
        m_keyTimer.SetTimeoutHdl(LINK(this, XEditorWithHandles, WithHandlesKeyTimerHdl));
        m_key = new KeyAction(*this);
        const DPoint p0(line->GetEdge(0)), p1(line->GetEdge(1));
        m_midpoint = (p0 + p1) / 2.0;
        const DPoint d = p1 - p0;
        const double length = d.Length();
        if (length >= 1e-10) {
            // The stored direction has length 0.5, so the midpoint plus and minus direction times
            // pixels lie exactly that many pixels apart. Ends (0, 0) and (30, 40) give length 50,
            // midpoint (15, 20) and direction (0.3, 0.4); 100 pixels then put the ends at (-15,
            // -20) and (45, 60).
            m_direction = d / (2 * length);
        } else if (m_direction.Length() < 1e-10) {
            // A line of no length has no direction: one kept from an earlier key action is used,
            // otherwise one along the raw x axis, or y when the output is swapped.
            m_direction = m_output->IsSwapped() ? DPoint(0, 0.5) : DPoint(0.5, 0);
        }
    }
    m_keyTimer.Start();
    Hide();
    const double pixels = XUnit::ToPixel(GetEffectiveUnit(), value, m_output->GetPixelSize());
    // Set on the line directly, not through SetEdge, so ShowLength does not run from here and the
    // number being typed is left alone.
    line->SetDistance(m_midpoint - m_direction * pixels, m_midpoint + m_direction * pixels);
    InitBounds();
    Show();
    return 1;
}
