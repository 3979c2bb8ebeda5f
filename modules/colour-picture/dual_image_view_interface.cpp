// The colour picture view: its cached pictures (overlaid_picture.cpp makes
// them), scrolling, the channel windows and the overlays of the evaluation.
#include "modules/colour-picture/dual_image_view_interface.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/scroll_zoom.h"
#include "gui/x_output.h"
#include "image/display/color_image.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/image_raw_access.h"
#include "image/raw/pixel_types.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/dual_view_parameter.h"
#include "modules/colour-picture/overlaid_picture.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

using LRect = SV::T_RECTANGLE<int32_t>;
using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;
using LPoint = SV::T_POINT<int32_t>;

// ---------------------------------------------------------------- DualImageViewInterface

DualImageViewInterface::DualImageViewInterface(OutputView& view, const GrayScaleData& grey,
                                               const ColorImageData& picture,
                                               const DualViewParameter& parameter, XData* data)
    : MultiDIBViewInterface(view), m_xdata(data), m_grey(&grey), m_picture(&picture),
      m_parameter(&parameter)
{
}

DualImageViewInterface::~DualImageViewInterface() = default;

void DualImageViewInterface::Invalidate(int32_t channel)
{
    // A DualImageDocWin passes the repaint on to the given channel, or to all for -1. Any other
    // window is invalidated as a whole, and without a window nothing happens.
    if (auto* window = dynamic_cast<DualImageDocWin*>(m_window))
        window->UpdateChanges(DualImageDocWin::UPDATE_REPAINT, channel);
    else if (m_window)
        m_window->Invalidate();
}

int32_t DualImageViewInterface::scrollHandling(XScroller* scroller)
{
    // RebuildDIB sets m_busy while it refills the cache. A scroll call arriving meanwhile counts
    // as handled and does not touch the half-built pictures.
    if (m_busy) return 1;
    // Position and zoom are noted before the base class moves the view; comparing them afterwards
    // tells a zoom from a plain shift.
    const LRect before = m_output->GetRawWorkRect();
    const SV::Fraction zoom = m_view->GetZoomScale();
    OutputViewInterface::scrollHandling(scroller);
    const bool zoomed = !(m_view->GetZoomScale() == zoom);
    // A new zoom or an empty cache needs new pictures. A plain shift keeps the cached ones and
    // moves them by the distance in device pixels, which is cheaper than resampling.
    if (!m_dibs.HasEntries() || zoomed) {
        RebuildDIB();
    } else if (!(m_output->GetRawWorkRect() == before)) {
        const LPoint d = DeviceShift(*m_output, before);
        // A move of the raw rectangle can come to no shift on the device, and then the cache stays
        // as it is.
        if (d.X() != 0 || d.Y() != 0) ScrollDIB(short(d.X()), short(d.Y()));
    }
    if (m_window) {
        Invalidate(-1);
        // A silent scroll leaves the repaint pending; any other scroll, also one with a null
        // scroller, paints at once.
        if (!scroller || !scroller->isSilentScroll()) m_window->Update();
    }
    return 1;
}

void DualImageViewInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    MultiDIBViewInterface::resizeScroller(centre, rawRect);
    // The channel windows are resized after the base class has dealt with the scroller, so that
    // they follow its new state.
    if (auto* window = dynamic_cast<DualImageDocWin*>(m_window)) window->ResizeChannelWindows();
}

void DualImageViewInterface::RebuildDIB()
{
    // The former state is restored at the end instead of false, so a rebuild inside an outer busy
    // section does not end that section early.
    const bool was = m_busy;
    m_busy = true;
    m_dibs.Clear();
    const SRect device = m_output->GetDeviceDataRect();
    // Overlaid mode caches one mixed picture. Otherwise the grey image is added first and the
    // picture second, in the order of channels 0 and 1, and the picture only if its raw data is
    // loaded.
    if (m_parameter->GetViewMode() == DualViewParameter::MODE_OVERLAID) {
        m_dibs.AddOverlaidDIB(SmartDIB(BuildOverlaidDIB(device)));
    } else {
        m_dibs.AddDIB(SmartDIB(BuildChannelDIB(0, device)));
        if (m_picture->GetImageRawData()) m_dibs.AddDIB(SmartDIB(BuildChannelDIB(1, device)));
    }
    m_busy = was;
}

void DualImageViewInterface::PaintOverlays(SV::Window* window, int32_t channel)
{
    MultiDIBViewInterface::PaintOverlays(window, channel);
    // The single view's window paints the evaluation's overlays itself after
    // the picture; channel windows get them here (drawing them twice would
    // wipe overlays drawn by inversion).
    if (!m_xdata || channel < 0) return;
    if (XApp* app = XApp::Get()) app->PaintOverlays(DualImageDoc::XID, *m_output, *m_xdata);
}

void DualImageViewInterface::ActivateChannel(SV::Window*, int32_t) {}

PackedDIB* DualImageViewInterface::BuildOverlaidDIB(const SRect& deviceRect)
{
    // The version for the screen: it supplies the view's own output and zoom. Printing calls the
    // overload below with an output of its own.
    return BuildOverlaidDIB(*m_output, deviceRect, m_view->GetZoomScale());
}

PackedDIB* DualImageViewInterface::BuildChannelDIB(int32_t channel, const SRect& deviceRect)
{
    // Channel 0 is the grey image and channel 1 the underlying picture; other numbers give null.
    if (channel == 0) return BuildGreyDIB(*m_output, deviceRect, m_view->GetZoomScale());
    if (channel == 1) return BuildPictureDIB(*m_output, deviceRect, m_view->GetZoomScale());
    return nullptr;
}

bool DualImageViewInterface::PixelsOf(const XOutput& output, const SRect& deviceRect,
                                      const SV::Fraction&, LRect& pixels, SRect& device)
{
    // The scale argument is not used, as the mapping comes from the output and its full data
    // rectangle.
    return OverlaidPicture::PixelsOf(output, deviceRect, output.GetFullDataRect(), pixels, device);
}

PackedDIB* DualImageViewInterface::BuildGreyDIB(const XOutput& output, const SRect& deviceRect,
                                                const SV::Fraction& zoom) const
{
    return m_grey->BuildDIB(deviceRect, output, zoom);
}

PackedDIB* DualImageViewInterface::ResamplePicture(const XOutput& output, const LRect& pixels,
                                                   const SRect& device, const SV::Fraction&) const
{
    // The caller supplies a raw rectangle and the device rectangle it fills, as the print item
    // does. BuildPictureDIB starts from a device rectangle alone and also passes the grey image.
    return OverlaidPicture::Resample(*m_picture, *m_parameter, output, pixels, device);
}

PackedDIB* DualImageViewInterface::BuildPictureDIB(const XOutput& output, const SRect& deviceRect,
                                                   const SV::Fraction&) const
{
    return OverlaidPicture::Picture(*m_grey, *m_picture, *m_parameter, output, deviceRect);
}

PackedDIB* DualImageViewInterface::BuildOverlaidDIB(const XOutput& output, const SRect& deviceRect,
                                                    const SV::Fraction& zoom) const
{
    return OverlaidPicture::Overlaid(*m_grey, *m_picture, *m_parameter, output, deviceRect, zoom);
}

// ---------------------------------------------------------------- orientation and repaint

void DualImageViewInterface::SetupImage(short rotOp, XData* data)
{
    // Stored before the orientation changes, so that overlays painted from then on belong to the
    // new data.
    m_xdata = data;
    SetViewOrientation(*this, rotOp);
}

void DualImageViewInterface::RepaintAllViews()
{
    auto* window = dynamic_cast<DualImageDocWin*>(m_window);
    if (!window) return;
    // Painting the channels below may switch the output's current channel, so it is noted here and
    // put back at the end.
    const int32_t channel = m_output->GetChannel();
    const SV::T_SIZE<short>& tile = m_view->GetTile();
    // A tiling of 1 by 1 is the single view, painted over the whole window. The right and bottom
    // edges are inclusive, hence the minus one: a width of 640 gives 0 to 639.
    if (tile.Width() == 1 && tile.Height() == 1) {
        const SSize size = window->GetOutputSizePixel();
        Paint(window, SRect(0, 0, short(size.Width() - 1), short(size.Height() - 1)));
    } else {
        // The list can hold empty entries, which are skipped. The channel number comes from the
        // window itself and not from its place in the list.
        for (const auto& w : window->GetChannelWindows())
            if (w) PaintChannel(int32_t(w->GetChannelIndex()), w.get(), SRect());
    }
    m_output->SetChannel(channel);
}
