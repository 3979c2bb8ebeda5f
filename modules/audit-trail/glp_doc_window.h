#pragma once
// The audit-trail window of an evaluation: its trail's entries one below
// the other from the current entry on, with a vertical scroll bar that
// moves by entries (range 1 to the number of entries, the thumb on the
// current one). It opens at the first entry, and follows the entries
// appended while it is open. The mouse wheel moves by an entry a notch;
// Up and Down by an entry, Page Up and Page Down by the entries shown whole,
// Home and End to the first and the last entry. Edit > "Copy Con~tent"
// copies the trail as text. It opens as a strip along the bottom quarter
// of the main window.

#include "framework/window/x_doc_win.h"
#include "platform/sv/link.h"
#include "platform/sv/scroll_bar.h"

#include <cstdint>

class AuditTrailFile;
class XEdit;

class GlpDocWindow : public XDocWin, public SV::LinkHdl
{
public:
    GlpDocWindow(XDocument* document, XData& data);
    ~GlpDocWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    void MouseWheel(const SV::WheelEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;
    SV::String DefaultPosWindowString() override;

    // The range and thumb from the trail again, then a repaint (after
    // entries were appended).
    void Refresh();
    // The thumb's entry becomes the top one.
    int32_t ScrollHdl(SV::ScrollBar* bar);
    // The trail as text to the clipboard; counts as handled.
    int32_t CopyContentHdl(XEdit* edit);

    AuditTrailFile* GetTrail() const { return m_trail; }
    SV::ScrollBar& GetScrollBar() { return m_scrollBar; }

private:
    void SetRange();
    // The thumb moved as a user moves it (the top entry follows); whether
    // it moved.
    bool ScrollTo(long entry);

    SV::ScrollBar m_scrollBar;
    AuditTrailFile* m_trail = nullptr;
    // The entries the last paint showed whole: a page.
    long m_shown = 1;
    // Wheel turns of less than a notch, kept until they make one.
    int m_wheelRest = 0;
};
