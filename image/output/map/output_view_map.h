#pragma once
// The overview map of an image window: a small child window in one corner
// of the window that shows a thumbnail of the whole scrollable area and, as
// a red frame, the part that is visible. Dragging the frame scrolls the
// view, dragging one of its edges zooms it with the opposite edge fixed; a
// right click offers hiding and the corner.
//
// The window draws its own one-pixel border; map coordinates are those of
// the inside (the thumbnail), window pixels less one in each direction.

#include "platform/sv/bitmap.h"
#include "platform/sv/events.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>

class OutputView;
class PackedDIB;
class XOutput;
class XScroller;

namespace SV {
class Menu;
}

class OutputViewMap : public SV::Window, public SV::LinkHdl
{
public:
    enum Position : short
    {
        LEFT_TOP = 0,
        RIGHT_TOP = 1,
        LEFT_BOTTOM = 2,
        RIGHT_BOTTOM = 3,
    };
    // Items of the corner menu.
    enum : uint16_t
    {
        MENU_SHOW = 1,
        MENU_HIDE = 2,
        MENU_LEFT_TOP = 3,
        MENU_RIGHT_TOP = 4,
        MENU_LEFT_BOTTOM = 5,
        MENU_RIGHT_BOTTOM = 6,
    };
    // How far (pixels) outside an edge of the frame a press grabs the edge.
    static constexpr short EDGE_ZONE = 4;
    // The border drawn round the thumbnail.
    static constexpr short BORDER = 1;

    // A drag on the map, from the press to the release.
    class MouseAction
    {
    public:
        MouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller)
            : m_map(map), m_output(output), m_scroller(scroller)
        {
        }
        MouseAction(const MouseAction&) = delete;
        MouseAction& operator=(const MouseAction&) = delete;
        virtual ~MouseAction();

        virtual void Begin(const SV::T_POINT<short>& pos);
        // Releases the pointer confinement.
        virtual void End();
        virtual void Move(const SV::T_POINT<short>& pos) = 0;

        const SV::T_POINT<short>& GetAnchor() const { return m_anchor; }

    protected:
        // Moves the pointer to a point of the map (map coordinates).
        void SetPointer(const SV::T_POINT<short>& pos);
        // The point lies in the map (map coordinates).
        bool InMap(const SV::T_POINT<short>& pos) const;
        // Confines the pointer to the map window.
        void ClipToMap();

        OutputViewMap& m_map;
        XOutput& m_output;
        XScroller& m_scroller;
        SV::T_POINT<short> m_anchor{0, 0};
    };

    // Drags the frame: the view scrolls with it.
    class MoveMouseAction : public MouseAction
    {
    public:
        using MouseAction::MouseAction;
        void Begin(const SV::T_POINT<short>& pos) override;
        void Move(const SV::T_POINT<short>& pos) override;
    };

    // Drags one edge of the frame: the view zooms to n:1 or 1:n with the
    // opposite edge kept in place.
    class ScaleMouseAction : public MouseAction
    {
    public:
        enum Edge : short
        {
            TOP = 0,
            RIGHT = 1,
            BOTTOM = 2,
            LEFT = 3,
        };
        ScaleMouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller, Edge edge)
            : MouseAction(map, output, scroller), m_edge(edge)
        {
        }
        void Begin(const SV::T_POINT<short>& pos) override;
        void Move(const SV::T_POINT<short>& pos) override;
        Edge GetEdge() const { return m_edge; }

    private:
        // The centre of the dragged edge of the frame.
        SV::T_POINT<short> EdgeCentre() const;
        Edge m_edge;
    };
    class ScaleTopCenterMouseAction : public ScaleMouseAction
    {
    public:
        ScaleTopCenterMouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller)
            : ScaleMouseAction(map, output, scroller, TOP)
        {
        }
    };
    class ScaleRightCenterMouseAction : public ScaleMouseAction
    {
    public:
        ScaleRightCenterMouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller)
            : ScaleMouseAction(map, output, scroller, RIGHT)
        {
        }
    };
    class ScaleBottomCenterMouseAction : public ScaleMouseAction
    {
    public:
        ScaleBottomCenterMouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller)
            : ScaleMouseAction(map, output, scroller, BOTTOM)
        {
        }
    };
    class ScaleLeftCenterMouseAction : public ScaleMouseAction
    {
    public:
        ScaleLeftCenterMouseAction(OutputViewMap& map, XOutput& output, XScroller& scroller)
            : ScaleMouseAction(map, output, scroller, LEFT)
        {
        }
    };

    // A hidden child of the document window, in its right top corner.
    OutputViewMap(SV::Window* parent, XScroller* scroller);
    ~OutputViewMap() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    // To the parent (the document window's zoom keys).
    void KeyInput(const SV::KeyEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    // Moves the map into its corner of the owner's output area.
    void Resize() override;

    // Nothing is redrawn.
    void SetOutputView(OutputView* view);
    OutputView* GetOutputView() const { return m_view; }
    void SetPosition(Position position);
    Position GetPosition() const { return m_position; }
    // The thumbnail of the whole image; without one (or without a view) the
    // map hides.
    void SetViewContent(const std::shared_ptr<PackedDIB>& thumbnail);
    void SetViewContent(const PackedDIB* thumbnail);
    const SV::Bitmap& GetThumbnail() const { return m_thumbnail; }

    // The thumbnail and the frame of the visible part, while shown.
    void Draw();
    // The visible part in map coordinates.
    SV::T_RECTANGLE<short> GetViewRect() const;
    // (0, 0, width - 1, height - 1) of the map window.
    SV::T_RECTANGLE<short> GetFullViewRect() const;
    // A map rectangle in scroll (data) units.
    SV::T_RECTANGLE<int32_t> CalcDataRect(const SV::T_RECTANGLE<short>& mapRect) const;
    // The visible part and the whole work area in scroll units.
    SV::T_RECTANGLE<int32_t> GetDataRect() const;
    SV::T_RECTANGLE<int32_t> GetFullDataRect() const;

    void ShowMenu(const SV::T_POINT<short>& screenPoint);
    int32_t SelectHdl(SV::Menu* menu);

    // The drag in progress, null when none.
    const MouseAction* GetAction() const { return m_action.get(); }
    XScroller* GetScroller() const { return m_scroller; }
    XOutput* GetOutput() const { return m_output; }

    // Which drag a press at pos (map pixels) starts against the frame r:
    // 0 top edge, 1 right, 2 bottom, 3 left, 4 move, -1 none.
    static int HitZone(const SV::T_RECTANGLE<short>& r, const SV::T_POINT<short>& pos);

private:
    // Full work width and height, exchanged for a swapped output.
    void FullWorkSize(int64_t& w, int64_t& h) const;
    // The map's inner size: the window less the border.
    SV::T_SIZE<short> MapSize() const;
    // Map coordinates of a window pixel and back.
    static SV::T_POINT<short> ToMap(const SV::T_POINT<short>& p)
    {
        return SV::T_POINT<short>(short(p.X() - BORDER), short(p.Y() - BORDER));
    }
    static SV::T_POINT<short> ToWindow(const SV::T_POINT<short>& p)
    {
        return SV::T_POINT<short>(short(p.X() + BORDER), short(p.Y() + BORDER));
    }
    friend class MouseAction;

    XScroller* m_scroller;
    OutputView* m_view = nullptr;
    XOutput* m_output = nullptr;
    SV::Bitmap m_thumbnail;
    Position m_position = RIGHT_TOP;
    std::unique_ptr<MouseAction> m_action;
};
