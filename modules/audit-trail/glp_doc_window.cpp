/*
 * Shows an audit trail as a window that scrolls by entries and copies the trail as text. The trail
 * belongs to the GlpDocData part of the document's data, and the window only keeps a pointer to
 * it. Wheel and keys go through ScrollTo, which moves the thumb; ScrollHdl then makes the thumb's
 * entry the trail's current one and repaints. Paint draws from the trail and notes how many
 * entries fitted, which the page keys use as their step. Without such a part m_trail stays null,
 * and the methods skip the trail or pass input on to XDocWin.
 */
#include "modules/audit-trail/glp_doc_window.h"

#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/app/x_window_pos.h"
#include "framework/data/x_data.h"
#include "modules/audit-trail/audit_trail_export_info.h"
#include "modules/audit-trail/audit_trail_file.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/events.h"

#include <algorithm>

GlpDocWindow::GlpDocWindow(XDocument* document, XData& data)
    : XDocWin(document, data), m_scrollBar(this, SV::WB_VERT | SV::WB_DRAG)
{
    // The thumb stands on an entry, the last one too: no page of its own.
    m_scrollBar.SetVisibleSize(0);
    if (auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(GlpDocData::XID))) {
        m_trail = &part->GetTrail();
        // A record reads from its beginning: the entry last appended is
        // the current one, but the window opens at the first.
        (void)m_trail->GoToEntry(1);
        // Comes after GoToEntry, as the thumb is taken from the trail's current entry.
        SetRange();
        // Only the text of the whole trail is offered of the edit commands.
        ChangeEdit(XEditAction(), LINK(this, GlpDocWindow, CopyContentHdl), SV::Link());
    }
    m_scrollBar.SetScrollHdl(LINK(this, GlpDocWindow, ScrollHdl));
}

GlpDocWindow::~GlpDocWindow() = default;

void GlpDocWindow::SetRange()
{
    if (!m_trail) return;
    m_scrollBar.SetRange(SV::T_RANGE<int32_t>(1, m_trail->GetEndEntry().GetEntryNumber()));
    m_scrollBar.SetThumbPos(m_trail->GetCurrentEntry().GetEntryNumber());
}

void GlpDocWindow::Refresh()
{
    SetRange();
    Invalidate();
}

int32_t GlpDocWindow::ScrollHdl(SV::ScrollBar* bar)
{
    // The range starts at 1, so the thumb position is the entry number itself. A move the trail
    // refuses causes no repaint.
    if (m_trail && bar && m_trail->GoToEntry(bar->GetThumbPos()) == XERR_NONE) Invalidate();
    return 0;
}

void GlpDocWindow::Paint(const SV::T_RECTANGLE<short>&)
{
    // At least 1, so that the page keys still move when not even one entry fits whole.
    if (m_trail) m_shown = std::max(1L, m_trail->DrawEntries(*this));
}

bool GlpDocWindow::ScrollTo(long entry)
{
    if (!m_trail) return false;
    const SV::T_RANGE<int32_t> range = m_scrollBar.GetRange();
    // Callers may pass a target beyond either end, such as 0 from Up on the first entry; it stops
    // at the end.
    const long to = std::clamp<long>(entry, range.Min(), range.Max());
    return m_scrollBar.DoScroll(int32_t(to)) != 0;
}

void GlpDocWindow::MouseWheel(const SV::WheelEvent& event)
{
    if (!m_trail || event.IsHorz()) {
        XDocWin::MouseWheel(event);
        return;
    }
    // Turned away from the user: towards the first entry.
    m_wheelRest += event.GetDelta();
    // The division cuts towards zero and the rest keeps its sign: 90 and then 60 make 150, which
    // gives one notch and leaves 30.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0) (void)ScrollTo(m_scrollBar.GetThumbPos() - notches);
}

void GlpDocWindow::KeyInput(const SV::KeyEvent& event)
{
    const SV::KeyCode& key = event.GetKeyCode();
    // Keys with a modifier, and keys in a window without a trail, are left to the base class.
    if (m_trail && key.GetModifier() == 0) {
        const long at = m_scrollBar.GetThumbPos();
        switch (key.GetCode()) {
        case SV::KEY_UP:
            (void)ScrollTo(at - 1);
            return;
        case SV::KEY_DOWN:
            (void)ScrollTo(at + 1);
            return;
        case SV::KEY_PAGEUP:
            (void)ScrollTo(at - m_shown);
            return;
        case SV::KEY_PAGEDOWN:
            (void)ScrollTo(at + m_shown);
            return;
        case SV::KEY_HOME:
            (void)ScrollTo(m_scrollBar.GetRange().Min());
            return;
        case SV::KEY_END:
            (void)ScrollTo(m_scrollBar.GetRange().Max());
            return;
        default:
            break;
        }
    }
    XDocWin::KeyInput(event);
}

void GlpDocWindow::Resize()
{
    XDocWin::Resize();
    if (!m_trail) {
        m_scrollBar.Hide();
        return;
    }
    SetRange();
    const SV::T_SIZE<short> size = GetOutputSizePixel();
    const short width = SV::ScrollBar::GetDefaultThickness();
    m_scrollBar.SetPosSizePixel(SV::T_POINT<short>(short(size.Width() - width), 0),
                                SV::T_SIZE<short>(width, size.Height()));
    m_scrollBar.Show();
    Invalidate();
}

SV::String GlpDocWindow::DefaultPosWindowString()
{
    XApp* app = XApp::Get();
    XAppWin* main = app ? app->GetAppWin() : nullptr;
    if (!main) return SV::String();
    const SV::T_SIZE<short> largest = main->GetMaxChildSize();
    const int16_t w = largest.Width(), h = largest.Height();
    // With a height of 800 the strip starts at 600 and is 201 high; the extra 1 makes up for what
    // the two divisions cut off.
    return XWindowPos(0, int16_t(h * 3 / 4), w, int16_t(h / 4 + 1), true, false, false, 0)
        .GetString();
}

int32_t GlpDocWindow::CopyContentHdl(XEdit*)
{
    // Cleared first, so an empty or absent trail leaves the clipboard empty.
    SV::Clipboard::Clear();
    if (m_trail) {
        const std::string text = m_trail->GetTrailText(AuditTrailExportInfo());
        if (!text.empty()) SV::Clipboard::CopyText(text);
    }
    return 1;
}
