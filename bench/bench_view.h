#pragma once
// The pane of the view benchmarks: a window of the given size whose scroll
// bars drive the view and whose paint goes to the view's interface; the big
// image shown in such a pane; and the baseline of copying a pane's bytes.

#include "bench/bench_images.h"

#include "gui/scroll_zoom.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/bitmap/output_view.h"
#include "image/display/gray_scale_image.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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

// The big image in a grey-scale image, zoomed to the whole image in a pane
// of the given size, then placed by the caller (zoom, scroll) before its
// picture is built; ok is false when the image could not be loaded.
struct BigImageView
{
    GrayScaleImage image;
    std::unique_ptr<ViewWindow> window;
    bool ok = false;

    BigImageView(short width, short height,
                 const std::function<void(GrayScaleImage&)>& place = nullptr)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SV::TestSupport::EnsureApplication();
        SmartImageFileAccess a = TheImageFiles().OpenBigInMemory();
        if (!a || image.LoadImage(a, false) != XERR_NONE) return;
        window = std::make_unique<ViewWindow>(image, width, height);
        image.GetOutputInterface()->ZoomAll();
        if (place) place(image);
        Dib().RebuildDIB();
        ok = Dib().GetDIB() != nullptr;
    }
    SingleDIBViewInterface& Dib()
    {
        return *static_cast<SingleDIBViewInterface*>(image.getDIBViewInterface());
    }
};

// Copying one 8-bit picture of the pane: what the view benchmarks compare
// with in the same run.
inline void CopyPaneBaseline(benchmark::State& state, short width, short height)
{
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint8_t> from = NoiseBytes(n), to(n);
    for (auto _ : state)
        CopyBytes(to, from);
    Setup().Add("pane", width, height).Bytes("copied", n).Report(state);
}

} // namespace VexaBench
