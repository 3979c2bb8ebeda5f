#pragma once
// A window that shows a grey-scale image through its view: the scroller's
// handlers go to the view, paints to the view's interface. Images are
// built by the test through the test plug-in.

#include "gui/scroll_zoom.h"
#include "image/display/gray_scale_image.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <memory>

namespace imagetest {

class ViewWindow : public SV::WorkWindow
{
public:
    // A window whose pane (output less the scroll bars) is w x h.
    ViewWindow(OutputView& view, short w, short h) : SV::WorkWindow(nullptr), m_view(view)
    {
        m_scroller = std::make_unique<XScroller>(this);
        SetOutputSizePixel(SV::T_SIZE<short>(short(w + m_scroller->GetScrollWidthPixel()),
                                             short(h + m_scroller->GetScrollHeightPixel())));
        m_scroller->SetScrollHdl(LINK(&m_view, OutputView, ScrollHdl));
        m_scroller->SetScaleHdl(LINK(&m_view, OutputView, ScaleHdl));
        m_view.GetOutputInterface()->SetWindow(this, m_scroller.get());
        m_view.SetOutput(this);
    }
    ~ViewWindow() override
    {
        if (m_view.GetOutputInterface()) m_view.GetOutputInterface()->SetWindow(nullptr, nullptr);
        m_scroller.reset();
    }
    void Paint(const SV::T_RECTANGLE<short>& rect) override
    {
        if (m_view.GetOutputInterface()) m_view.GetOutputInterface()->Paint(this, rect);
    }
    XScroller& Scroller() { return *m_scroller; }

private:
    OutputView& m_view;
    std::unique_ptr<XScroller> m_scroller;
};

} // namespace imagetest
