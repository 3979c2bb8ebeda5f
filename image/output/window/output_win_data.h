#pragma once
// The stored state of an image document window (size, place, zoom, the
// view's output geometry and orientation) and the evaluation part that
// carries it in the evaluation file under the document's XId + 700.

#include "framework/data/x_ctl_data.h"
#include "gui/scroll_zoom.h"
#include "gui/x_output.h"
#include "platform/sv/geometry.h"

#include <memory>

class OutputView;
class XLoadList;
class XOutput;
class XScroller;

namespace SV {
class Window;
}

// The view's output geometry as it is stored: the rectangles, sizes and
// pixel size of an XOutput0, registered under a base tag plus 1 to 12.
class OutputGeometry : public XOutput0
{
public:
    OutputGeometry() = default;
    OutputGeometry& operator=(const XOutput0& geometry)
    {
        XOutput0::operator=(geometry);
        return *this;
    }
    // Tags base + 1 to base + 12; returns base + 51, the next free base.
    int Registrate(XLoadList* list, int base);
};

class OutputWinData
{
public:
    enum : int
    {
        TAG_SIZE = 1,
        TAG_POS = 2,
        TAG_SAVED = 3,
        TAG_ZOOM = 4,
        TAG_OPEN = 5,
        TAG_ROTOP = 6,
        // The output geometry takes 101 to 150.
        TAG_GEOMETRY_BASE = 100,
    };

    OutputWinData() = default;
    OutputWinData(const OutputWinData&) = default;
    OutputWinData& operator=(const OutputWinData&) = default;

    // Size, zoom, scroll state, orientation and place; the flags and the
    // output geometry do not count.
    bool operator==(const OutputWinData& other) const;
    bool operator!=(const OutputWinData& other) const { return !(*this == other); }

    // A state a view can have: an orientation 0 to 7 and work rectangles
    // that are empty or ordered, the raw one within 2^28 pixels of the
    // origin, the device one not left of or above it.
    bool IsSound() const;

    // The stored form; writing (access 1 and 2) marks the state saved first;
    // a state read that is not sound is not saved (it is not restored).
    void RegistrateWithoutXId(XLoadList* list, short access);

    // Takes the state of whichever of them is given (null ones are skipped):
    // place and size of the window, the geometry of the output, the
    // orientation and zoom of the view. The scroller is not used.
    void Save(const SV::Window* window, const XScroller* scroller, const XOutput* output,
              const OutputView* view);
    // Puts the state back into whichever of them is given: the window at the
    // stored place and size, the geometry's work area, the view's
    // orientation and then its zoom; nothing when the state is not sound.
    // The scroller is not used.
    void Restore(SV::Window* window, XScroller* scroller, XOutput0* output, OutputView* view) const;

    bool IsSaved() const { return m_saved; }
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }
    void SetSaved(bool saved) { m_saved = saved; }

    SV::T_SIZE<short> GetSize() const { return SV::T_SIZE<short>(m_size.A(), m_size.B()); }
    void SetSize(const SV::T_SIZE<short>& size)
    {
        m_size = SV::T_PAIR<short>(size.Width(), size.Height());
    }
    SV::T_POINT<short> GetPos() const { return SV::T_POINT<short>(m_pos.A(), m_pos.B()); }
    void SetPos(const SV::T_POINT<short>& pos) { m_pos = SV::T_PAIR<short>(pos.X(), pos.Y()); }
    double GetZoomScale() const { return m_zoomScale; }
    void SetZoomScale(double zoom) { m_zoomScale = zoom; }
    short GetRotOp() const { return m_rotOp; }
    void SetRotOp(short rotOp) { m_rotOp = rotOp; }
    const XScroller0& GetScrollState() const { return m_scrollState; }
    const XOutput0& GetOutputGeometry() const { return m_outputGeometry; }
    void SetOutputGeometry(const XOutput0& geometry) { m_outputGeometry = geometry; }

private:
    // Width and height, x and y: stored as pairs of shorts.
    SV::T_PAIR<short> m_size{0, 0};
    SV::T_PAIR<short> m_pos{0, 0};
    double m_zoomScale = 0.0;
    bool m_saved = false;
    bool m_open = false;
    XScroller0 m_scrollState;
    OutputGeometry m_outputGeometry;
    short m_rotOp = 0;
};

class OutputDocWinData : public XDocWinData
{
public:
    // The part's XId is the document's plus this.
    static constexpr short XID_OFFSET = 700;

    OutputDocWinData(XAppExtension* extension, short xid, XData* data);
    ~OutputDocWinData() override;

    // Writing (access 1 and 2) takes the window's state first.
    void Registrate(XLoadList* list, short access, void* user) override;
    void* GetData() override { return m_winData.get(); }
    bool HasData() const override { return m_winData != nullptr; }
    bool IsOpen() const override { return m_winData && m_winData->IsOpen(); }
    bool IsSaved() const override { return m_winData && m_winData->IsSaved(); }

    // Takes the state of the document's window in the evaluation (of XId
    // own - 700) when there is one, and records whether it is open.
    void Refresh();
    void Save(const SV::Window* window, const XScroller* scroller, const XOutput* output,
              const OutputView* view);
    void Restore(SV::Window* window, XScroller* scroller, XOutput0* output, OutputView* view) const;

    OutputWinData* GetWinData() const { return m_winData.get(); }

    // The held states compare equal (two parts without one are equal).
    bool operator==(const OutputDocWinData& other) const;
    bool operator!=(const OutputDocWinData& other) const { return !(*this == other); }

private:
    std::unique_ptr<OutputWinData> m_winData;
};
