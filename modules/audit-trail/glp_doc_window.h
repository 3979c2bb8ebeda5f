#pragma once
// The audit-trail window of an evaluation: its trail's entries one below
// the other from the current entry on, with a vertical scroll bar that
// moves by entries (range 1 to the number of entries, the thumb on the
// current one). Edit > "Copy Con~tent" copies the trail as text. It opens
// as a strip along the bottom quarter of the main window.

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

    SV::ScrollBar m_scrollBar;
    AuditTrailFile* m_trail = nullptr;
};
