#pragma once
// ContourRegion: the auto-contour region (type 3005), whose whole outline
// is a chain code traced from a seed point by the contour tracer. Its one
// edge point is the seed point. It moves and scales only with overlay flag
// 0x200 set.
//
// ContourData is the one record that the region, its editor and the
// contour finder exchange, for the 2D and the colony modules alike: the
// seed pixel, the level tolerance (the region keeps it as a short and
// widens it with its sign), whether the answering module shows a message
// for a failed search, the status (preset 4: a request nobody answered),
// and on success the bounds and the chain code. Its fields are fixed
// width: the bounds are compared with the empty marker 0x80000000.

#include "data2d/region/contour_buffer.h"
#include "data2d/region/region_overlay.h"
#include "overlay/editors/drag_action.h"
#include "overlay/editors/overlay_editor.h"

#include <cstdint>
#include <memory>

class PolygonOverlay;

struct ContourData
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t delta = 0;
    bool reportErrors = false;
    int32_t status = 4; // 0 traced, 1 none found, 2 too many points, 3 not stored
    SV::T_RECTANGLE<int32_t> bounds{0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                                    SV::T_RECTANGLE<int32_t>::EMPTY};
    ContourBuffer contour;
};

class ContourRegion : public RegionOverlay
{
public:
    // Type 3005 with one edge point; overlay flags 0x20.
    ContourRegion();
    ContourRegion(const ContourRegion& other);
    ~ContourRegion() override;

    // Code, delta, seed point (the edge point) and bounds (the rect); the
    // code is in image coordinates, so the transform becomes the identity.
    void SetContourData(const ContourData& data);
    bool IsContourValid() const { return m_code.GetStepCount() > 0; }
    int16_t GetDelta() const { return m_delta; }
    const ContourBuffer& GetContourBuffer() const { return m_code; }

    // The pixels inside the code: every vertical step gives the row and x of
    // its edge; sorted by row and x, the edges of each row pair into runs.
    // Only a code that closes (its steps return to the start) gives pixels,
    // and edges pair within their own row only.
    void BuildLineList(ImageLineList& list) override;
    void Draw(XOutput& output) override;
    void Paint(XOutput& output) override;
    // Edge point and rect follow the transformed start point, keeping their
    // offsets from it.
    void recalcBounds() override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void SetupAfterLoad() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    SV::String GetTypeString() const override { return SV::String("Autocontour"); }
    // With keep false the copy gets overlay flags 0x207.
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // The region as a polygon (type 3003) that templates can scale: this
    // region's shape, record and level contour, the vertices of the code's
    // polygon form (on the outer pixels of the traced area, so that the
    // polygon covers the pixels the code encloses) in image coordinates,
    // overlay flags 0x207 and its bounds anew. Null without a code, or when
    // the code has more vertices than a polygon holds.
    std::shared_ptr<PolygonOverlay> CreatePolygonOverlay() const;
    // The perimeter of that polygon, measured as a polygon's, stored in the
    // record.
    double CalcPerimeter() override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;

private:
    bool Movable() const { return HasAllOvrFlags(0x200); }

    ContourBuffer m_code;
    int16_t m_delta = 0;
    SV::T_PAIR<int32_t> m_seed{0, 0}; // the edge point as stored
    // Where the code's start lay when the rect and edge point were placed.
    SV::T_POINT<int32_t> m_placedStart{0, 0};
};

// Places a new auto-contour region: the pressed pixel is the seed, and the
// editor's client traces the contour around it (overlay event 44 with a
// ContourData request, the report flag set, status preset 4); while the
// button is held every new pointer pixel is traced anew. The release ends
// the creation: saved with the last contour found, or without saving when
// none was. An existing region is edited as by XEditorWithHandles.
class ContourRegionEditor : public XEditorWithHandles
{
public:
    static constexpr OverlayEventType EVENT_FIND_CONTOUR = OverlayEventType(44);

    ContourRegionEditor(XOutput& output, const std::shared_ptr<XOverlayData>& overlay);
    ~ContourRegionEditor() override;

    // Creation: the press traces and starts the tracing drag.
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void StartDown(XMouse* mouse) override;
    void LinkDragMouse(XMouse* mouse) override;
    int32_t CreationMouseUp(XMouse* mouse);

    // The contour around the image pixel asked of the client and, when it
    // finds one, set into the working copy; false otherwise.
    bool TraceAt(const SV::T_POINT<int32_t>& seed);
    bool HasContour() const { return m_found; }

private:
    bool m_found = false;
};

// The tracing drag of a new auto-contour region.
class ContourTraceAction : public DragAction
{
public:
    ContourTraceAction(ContourRegionEditor& editor, const SV::T_POINT<int32_t>& start);
    void drag(const SV::T_POINT<int32_t>& point) override;

private:
    ContourRegionEditor& m_tracer;
};
