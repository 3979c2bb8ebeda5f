#pragma once
// The zoomable, scrollable, rotatable view of one image in a window. The
// view owns the XOutput that maps raw image coordinates to device pixels,
// the zoom scale (device pixels per raw pixel), an optional tiling of the
// picture and the view resolution; it handles the zoom menu, the hand and
// zoom mouse modes, the cursor keys and metafile output. What it shows is
// left to an OutputViewInterface, which knows the window and the scroller
// and zooms, scrolls and paints.
//
// Zoom scales are powers of two, so raw rectangles align to whole raw
// pixels (multiples of the zoom's denominator).

#include "base/x_unit.h"
#include "gui/x_output.h"
#include "platform/sv/fraction.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>

class DSize;
class OutputView;
class XKey;
class XMouse;
class XScroller;

namespace SV {
class Menu;
class OutputDevice;
class Window;
} // namespace SV

// What the window asks of the view's output.
enum DRAW_OUTPUT : short
{
    DRAW_WINDOW = 0,
    DRAW_METAFILE = 2
};

class OutputViewInterface
{
public:
    explicit OutputViewInterface(OutputView& view);
    OutputViewInterface(const OutputViewInterface&) = delete;
    OutputViewInterface& operator=(const OutputViewInterface&) = delete;

    virtual ~OutputViewInterface();
    // Repaints the view's part of the window (the channel is not used).
    virtual void Invalidate(int32_t channel);
    // Places the raw work rectangle after the scroller moved; 1.
    virtual int32_t scrollHandling(XScroller* scroller);
    // Scroll range and work area for the current zoom, centred on the raw
    // point (or showing rawRect when it is not empty).
    virtual void resizeScroller(const SV::T_POINT<int32_t>& centre,
                                const SV::T_RECTANGLE<int32_t>& rawRect);
    // What is drawn beside the picture; false when nothing was drawn.
    virtual bool Draw(XOutput& output, DRAW_OUTPUT kind);
    virtual void Paint(SV::Window* window, const SV::T_RECTANGLE<short>& deviceRect);

    // The whole image into the window at a power-of-two zoom.
    void ZoomAll();
    // The window shrunk (or grown) around the picture at the current zoom.
    void FitWindow();
    void ScrollBy(const SV::T_POINT<int32_t>& rawStep);
    // False when the point is already shown.
    bool ScrollTo(const SV::T_POINT<int32_t>& raw);
    // False when the scroller refuses the step.
    bool ScaleBy(const SV::T_POINT<int32_t>& scrollPoint, const SV::Fraction& factor);
    void ScaleTo(const SV::Fraction& factor);
    void SetWindow(SV::Window* window, XScroller* scroller);
    void SetOutput(SV::OutputDevice* device, int32_t channel);

    OutputView& GetView() const { return *m_view; }
    XOutput& GetOutput() const { return *m_output; }
    SV::Window* GetWindow() const { return m_window; }
    XScroller* GetScroller() const { return m_scroller; }

protected:
    // The raw rectangle aligned to the zoom's denominator and moved into
    // the bound rectangle.
    SV::T_RECTANGLE<int32_t> AlignRaw(const SV::T_RECTANGLE<int32_t>& raw) const;
    // Work area set up with the rectangles, the zoom's denominator and the
    // integer part of zoom / 2.
    void SetupWorkArea(const SV::T_RECTANGLE<int32_t>& raw, const SV::T_RECTANGLE<short>& device);

    OutputView* m_view;
    XOutput* m_output;
    SV::Window* m_window = nullptr;
    XScroller* m_scroller = nullptr;
};

class OutputView : public SV::LinkHdl
{
public:
    OutputView();
    OutputView(const OutputView& other);
    OutputView& operator=(const OutputView& other);
    ~OutputView() override;

    XOutput& GetOutput() { return m_output; }
    const XOutput& GetOutput() const { return m_output; }
    const SV::T_RECTANGLE<short>& GetDeviceDataRect() const { return m_output.GetDeviceDataRect(); }
    const SV::T_RECTANGLE<int32_t>& GetRawDataRect() const { return m_output.GetRawDataRect(); }
    short GetRotOp() const { return m_output.GetRotOp(); }
    short GetRotation() const { return m_output.GetRotation(); }
    const SV::T_SIZE<short>& GetGap() const { return m_gap; }
    void SetGap(const SV::T_SIZE<short>& gap) { m_gap = gap; }
    const SV::T_SIZE<short>& GetTile() const { return m_tile; }
    void SetTile(const SV::T_SIZE<short>& tile) { m_tile = tile; }
    bool IsTiled() const { return m_tile.Width() != 1 || m_tile.Height() != 1; }
    const ResUnit& GetViewResolution() const { return m_viewResolution; }
    void SetViewResolution(const ResUnit& resolution) { m_viewResolution = resolution; }
    const SV::Fraction& GetZoomScale() const { return m_zoomScale; }
    // Stores only; nothing is redrawn.
    void SetZoomScale(const SV::Fraction& zoom) { m_zoomScale = zoom; }
    // Below 1/1 (the picture is smaller than the data).
    bool IsZoomedIn() const { return m_zoomScale < SV::Fraction(1); }
    // Above 1/1.
    bool IsZoomedOut() const { return m_zoomScale > SV::Fraction(1); }
    const std::shared_ptr<OutputViewInterface>& GetOutputInterface() const { return m_interface; }
    void SetOutputInterface(const std::shared_ptr<OutputViewInterface>& interface)
    {
        m_interface = interface;
    }
    void SetOutput(SV::OutputDevice* device) { m_output.SetOutputDevice(device); }
    // The window that received the last mouse event over the view (a
    // document window or one of its channel windows); null when none. Not
    // copied with the view.
    SV::Window* GetMouseWindow() const { return m_mouseWindow; }
    void SetMouseWindow(SV::Window* window) { m_mouseWindow = window; }
    bool SetXORMode(bool on) { return m_output.SetXORMode(on); }

    SV::T_POINT<short> ToDevice(const SV::T_POINT<int32_t>& p) const
    {
        return m_output.toDevice(p);
    }
    SV::T_SIZE<short> ToDevice(const SV::T_SIZE<int32_t>& s) const { return m_output.toDevice(s); }
    DSize ToDevice(const DSize& s) const;
    SV::T_POINT<int32_t> ToRaw(const SV::T_POINT<short>& p) const { return m_output.toRaw(p); }
    SV::T_RECTANGLE<int32_t> ToRaw(const SV::T_RECTANGLE<short>& r) const
    {
        return m_output.toRaw(r);
    }
    SV::T_SIZE<int32_t> ToRaw(const SV::T_SIZE<short>& s) const { return m_output.toRaw(s); }
    DSize ToRaw(const DSize& s) const;

    void ScrollBy(const SV::T_POINT<int32_t>& rawStep);
    bool ScrollTo(const SV::T_POINT<int32_t>& raw);
    void ZoomToScale(const SV::Fraction& zoom);

    // Link handlers; each returns 1 (handled) unless said otherwise.
    int32_t ScrollHdl(XScroller* scroller);
    int32_t ScaleHdl(XScroller* scroller);
    // Item id k zooms to 2^(k - 32767).
    int32_t ZoomSelectHdl(SV::Menu* menu);
    int32_t KeyMove(XKey* key);
    int32_t ZoomLeft(XMouse* mouse);
    int32_t ZoomRight(XMouse* mouse);
    int32_t ZoomMove(XMouse* mouse);
    int32_t HandDown(XMouse* mouse);
    // True only while a drag is linked.
    int32_t HandRight(XMouse* mouse);
    int32_t HandMove(XMouse* mouse);
    int32_t HandDrag(XMouse* mouse);
    int32_t HandEnd(XMouse* mouse);

    void ChangeRotOpView(short operation);
    // The whole image as drawn by the interface, 1200 x 900 pixels.
    SV::GDIMetaFile BuildMetaFile();

    // The centre of the raw work rectangle (its top-left when empty).
    SV::T_POINT<int32_t> WorkCentre() const;

protected:
    XOutput m_output;
    ResUnit m_viewResolution;
    SV::Fraction m_zoomScale{1, 1};
    SV::T_SIZE<short> m_tile{1, 1};
    SV::T_SIZE<short> m_gap{0, 0};
    std::shared_ptr<OutputViewInterface> m_interface;
    SV::Window* m_mouseWindow = nullptr;
};

// Fills the part of the paint rectangle outside the data rectangle (colour
// 8, no outline) and frames the data rectangle one pixel outside it.
// Scroll bars count from the image's own edge, not from the margin around
// it: scroll position (0, 0) shows the image's first pixel, and the ranges
// end at its last. This is where the image starts in the output's scroll
// coordinates (which count from the margin's edge).
SV::T_POINT<int32_t> ScrollOriginOfImage(const XOutput& output);

void DrawOutsideOutputArea(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& paintRect,
                           const SV::T_RECTANGLE<short>& dataRect);
