#pragma once
// The document window base of every image document: a scrollable,
// zoomable view of an image (an OutputView), zoom keys and the zoom menu,
// automatic scrolling while a drag leaves the output area, the mouse events
// handed to the document's mouse handlers, the copy of the content to the
// clipboard, the overview map and the stored window state.

#include "framework/window/x_doc_win.h"
#include "gui/scroll_zoom.h"
#include "platform/sv/events.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/timer.h"

#include <cstdint>
#include <memory>
#include <vector>

class OutputDoc;
class OutputView;
class OutputViewInterface;
class OutputViewMap;
class XEdit;
class XOutput;

namespace SV {
class Menu;
} // namespace SV

class OutputDocWindow : public XDocWin, public SV::LinkHdl
{
public:
    // Mouse tools of the main tool box.
    enum : uint16_t
    {
        MOUSE_MARK = 1901,
        MOUSE_ZOOM = 1902,
        MOUSE_MOVE = 1903,
    };
    // Status-bar items of the pointer position and of the value under it.
    enum : uint16_t
    {
        STATUS_POSITION = 100,
        STATUS_VALUE = 101,
    };
    // Item id of the 1:1 entry of the zoom menu; 2^j:1 is this + j.
    static constexpr uint16_t ZOOM_ID_ONE = 32767;
    static constexpr uint32_t AUTO_SCROLL_TIMEOUT = 200;

    OutputDocWindow(OutputDoc* document, XData& data);
    OutputDocWindow(OutputDoc* document, XData& data, const SV::String& name);
    ~OutputDocWindow() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void MouseWheel(const SV::WheelEvent& event) override;
    void KeyInput(const SV::KeyEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    // The picture and its overlays are drawn within the clip: separate
    // parts of what is invalid are painted apart.
    bool PaintsPartsApart() const override { return true; }
    void Resize() override;
    // Empty: a stored default place never applies to an image window.
    SV::String DefaultPosWindowString() override;
    void SetFromDocWinData(const XDocWinData* data) override;
    void SetToDocWinData(XDocWinData* data) const override;
    // Clears the status-bar items 100 and 101; windows that show data write
    // the position and the value there and call this outside their data.
    virtual void SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pos);
    // Called before the overview map is shown: a window whose map has no
    // picture yet builds it then (the view may have had no size yet when
    // the image was attached). Nothing here.
    virtual void PrepareViewMap() {}

    // Attaches the view (null detaches): its interface draws into this
    // window, the window takes the largest size the MDI client area allows,
    // zooms all, fits itself round the picture and opens at the document's
    // next place.
    void SetOutputView(OutputView* view);
    // For windows whose content is not one view.
    void SetOutputInterface(const std::shared_ptr<OutputViewInterface>& interface);
    std::shared_ptr<OutputViewInterface> GetOutputInterface() const { return m_outputInterface; }
    OutputView* GetOutputView() const { return m_outputView; }
    OutputViewMap* GetOutputViewMap() const { return m_viewMap; }
    // Of the context menu's "Show Image Map" and "Hide Image Map" only the
    // one that applies to the window stays; neither without an image map.
    static void KeepMapItem(SV::Menu& menu, const OutputDocWindow* window);
    XScroller& GetScroller() { return m_scroller; }
    const XScroller& GetScroller() const { return m_scroller; }
    OutputDoc* GetOutputDoc() const;

    void ZoomAll();
    void FitWindow();
    // The zoom menu of the "Zoom" tool at a screen point; false (nothing
    // shown) for other tools or without a view.
    bool BackMouse(unsigned short mouseId, const SV::T_POINT<short>& screenPoint);

    // Mouse entry points of this window (index -1) and of child windows
    // that show parts of its content.
    void DoMouseDown(SV::Window* source, int32_t index, const SV::MouseEvent& event);
    void DoMouseUp(SV::Window* source, int32_t index, const SV::MouseEvent& event);
    void DoMouseMove(SV::Window* source, int32_t index, const SV::MouseEvent& event);

    // Edit command 9: the view's metafile on the clipboard; 0 without a view.
    int32_t EditCopyContent(XEdit* edit);

    // Timer of automatic scrolling and its step, for the owner's tests.
    bool IsAutoScrolling() const { return m_autoScrollTimer.IsActive(); }
    const SV::T_POINT<short>& GetAutoScrollStep() const { return m_autoScrollStep; }
    bool IsButtonDown() const { return m_buttonDown; }
    // One tick of automatic scrolling.
    int32_t AutoScrollHdl(SV::Timer* timer);

    // The size a window takes before it fits the picture: the maximal
    // child size of the MDI client area, 800 x 600 when that is below 50
    // pixels either way.
    static SV::T_SIZE<short> OpeningSize(const SV::T_SIZE<short>& maxChildSize);
    // The zoom menu's scales for a smaller full-work side of m pixels: the
    // id of the first (smallest) entry and the number of entries.
    static void ZoomMenuRange(int32_t side, uint16_t& firstId, uint16_t& count);

protected:
    // Keeps the visible data in place on the screen when the new output
    // area lies in the old one or holds it, else centres the view.
    void ResizeScroller();
    // The output area (origin (0, 0), the scroller's visible size).
    SV::T_RECTANGLE<short> GetOutputArea() const;
    // The parts of the output area that show the raw rectangles (the
    // visible part of each, widened by what a stroke may reach beyond it),
    // erased first or not; without an interface the whole window.
    void InvalidateRaw(const std::vector<SV::T_RECTANGLE<int32_t>>& raw, bool erase);

private:
    void Construct();
    void ReleaseView();

    XScroller m_scroller;
    std::shared_ptr<OutputViewInterface> m_outputInterface;
    OutputView* m_outputView = nullptr;
    OutputViewMap* m_viewMap = nullptr;
    SV::T_RECTANGLE<short> m_lastOutputRect{0, 0, SV::T_RECTANGLE<short>::EMPTY,
                                            SV::T_RECTANGLE<short>::EMPTY};
    bool m_lastOutputRectValid = false;
    SV::AutoTimer m_autoScrollTimer;
    SV::T_POINT<short> m_autoScrollStep{0, 0};
    bool m_buttonDown = false;
    // The last event outside the output area while automatic scrolling is
    // armed; one for all windows.
    static SV::MouseEvent s_lastEvent;
};
