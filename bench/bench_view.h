#pragma once
// The pane of the view benchmarks: a window of the given size whose scroll
// bars drive the view and whose paint goes to the view's interface.

#include "gui/scroll_zoom.h"
#include "image/bitmap/output_view.h"
#include "platform/sv/window.h"

#include <memory>

namespace VexaBench {

class ViewWindow : public SV::WorkWindow
{
public:
    ViewWindow(OutputView& view, short width, short height) : SV::WorkWindow(nullptr), m_view(view)
    {
        m_scroller = std::make_unique<XScroller>(this);
        SetOutputSizePixel(SV::T_SIZE<short>(short(width + m_scroller->GetScrollWidthPixel()),
                                             short(height + m_scroller->GetScrollHeightPixel())));
        m_scroller->SetScrollHdl(LINK(&m_view, OutputView, ScrollHdl));
        m_scroller->SetScaleHdl(LINK(&m_view, OutputView, ScaleHdl));
        m_view.GetOutputInterface()->SetWindow(this, m_scroller.get());
        m_view.SetOutput(this);
    }
    ~ViewWindow() override
    {
        m_view.GetOutputInterface()->SetWindow(nullptr, nullptr);
        m_scroller.reset();
    }
    void Paint(const SV::T_RECTANGLE<short>& rect) override
    {
        m_view.GetOutputInterface()->Paint(this, rect);
    }

private:
    OutputView& m_view;
    std::unique_ptr<XScroller> m_scroller;
};

} // namespace VexaBench
