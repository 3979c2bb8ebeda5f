#pragma once
// Lanes shown and edited on the image as overlays: LineLaneOverlayData for
// straight and poly-line lanes (a line overlay holding its lane) and
// EllipseLaneOverlayData for radial and angle lanes, which draws the
// lane's ring segment and offers eight edge handles.
//
// Edges of EllipseLaneOverlayData: 0 the segment's start on the outer
// ellipse, 1 the outer ellipse at the middle angle, 2 the end on the outer
// ellipse, 3 the middle of the end line, 4 the end on the inner ellipse,
// 5 the inner ellipse at the middle angle, 6 the start on the inner
// ellipse, 7 the middle of the start line.

#include "overlay/editors/overlay_editor.h"
#include "overlay/lanes/ellipse_lane_region.h"
#include "overlay/lanes/line_overlay.h"

#include <memory>
#include <vector>

class Lane;

constexpr OvrType OVRTYPE_ELLIPSE_LANE = 2003;

class LineLaneOverlayData : public LineOverlayData
{
public:
    LineLaneOverlayData(const LineLaneRegion& region, std::shared_ptr<Lane> lane,
                        const char* label);
    // The copy shows a clone of the source's lane.
    LineLaneOverlayData(const LineLaneOverlayData& other);
    ~LineLaneOverlayData() override;

    bool IsA(OvrType type) const override;
    // Shares the lane of a lane overlay.
    XOverlayData& operator=(const XOverlayData& other) override;
    // The line data equal. The lane shown is not compared: the working copy
    // of an edit shows a clone of it, and the region is the lane's place.
    bool HasSameData(const XOverlayData& other) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    SV::String GetFamilyString() const override { return SV::String("Lane"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_LINE); }
    // "No. ", the lane's number and name (or the region's number without a
    // lane), then the edges.
    SV::String GetDescription() const override;

    const std::shared_ptr<Lane>& GetLane() const { return m_laneShown; }
    void SetLane(std::shared_ptr<Lane> lane) { m_laneShown = std::move(lane); }
    // On the lane and on the overlay's region data (made unique first).
    void SetId(int32_t id);
    void SetNumber(short number);

private:
    std::shared_ptr<Lane> m_laneShown;
};

class EllipseLaneOverlayData : public LinXOverlayData
{
public:
    EllipseLaneOverlayData(const EllipseLaneRegion& region, std::shared_ptr<Lane> lane);
    // Its own copy of the region and a clone of the source's lane.
    EllipseLaneOverlayData(const EllipseLaneOverlayData& other);
    ~EllipseLaneOverlayData() override;

    bool IsA(OvrType type) const override;
    // Takes the region and shares the lane of an ellipse lane overlay.
    XOverlayData& operator=(const XOverlayData& other) override;
    // The base fields, the transform, the region's class and data and the
    // edges equal; the lane shown is not compared (as for line lanes).
    bool HasSameData(const XOverlayData& other) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // By the point minus the ring's centre, rounded.
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    using LinXOverlayData::Transform;
    void Transform(const LinXForm& xform) override;
    uint32_t GetEdgeCount() const override { return 8; }
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void SetEdge(uint32_t index, const DPoint& point);
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    uint32_t NextEdge(uint32_t index, const SV::T_POINT<int32_t>& direction) const override;
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("lane"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_LINE); }
    SV::String GetDescription() const override;

    const std::shared_ptr<Lane>& GetLane() const { return m_laneShown; }
    void SetLane(std::shared_ptr<Lane> lane) { m_laneShown = std::move(lane); }
    const EllipseLaneRegion& GetEllipseLaneRegion() const { return *m_region; }
    void SetId(int32_t id);
    void SetNumber(short number);
    // The region's half width, then the bounds.
    void SetWidth(double width);

private:
    void ComputeEdges();

    std::shared_ptr<Lane> m_laneShown;
    std::unique_ptr<EllipseLaneRegion> m_region;
    std::vector<DPoint> m_edges;
};

// The editor of ellipse lane overlays: in edit mode 3 every handle moves
// its edge, in mode 2 (creation by dragging) any handle drags the inner
// end point; off the handles the whole overlay moves.
class EllipseProfileOverlayEditor : public XEditorWithHandles
{
public:
    static constexpr uint16_t EDITOR_ID = 2000;

    EllipseProfileOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~EllipseProfileOverlayEditor() override;

    uint16_t Id() const override { return EDITOR_ID; }
    // Ignored while the overlay is dragged out (mode 2).
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    // The handles are set up in mode 3, then the requested mode holds.
    bool Start(const EventLink& link, OvrEditMode mode) override;
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void LeftDown(XMouse* mouse) override { XOverlayEditor::LeftDown(mouse); }
    bool KeyInput(const SV::KeyEvent& event) override { return XOverlayEditor::KeyInput(event); }
    void NextEditMode() override { m_mode = OVREDIT_EDGES; }
};

// The description's tail: "(x , y), " per edge, trailing blanks and
// commas cut.
SV::String LaneOverlayDescription(SV::String head, const XOverlayData& overlay);
