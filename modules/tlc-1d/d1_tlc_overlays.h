#pragma once
// The 1D TLC plate on the image: D1TlcPlateOverlay, a rotated rectangle
// with the corners A = T(0, 0), D = T(0, 1), C = T(1, 1), B = T(1, 0) (in
// corner-list order A, D, C, B; the solvent runs from side A-B to side D-C,
// D - A), and its two D1TlcLineOverlay children, the origin line (entry 0)
// and the front line (entry 1). A line is a polygon, or with three nodes a
// circular arc or a parabola through them; its end nodes stay on the plate
// sides A-D and B-C, its inner nodes between their neighbours, and every
// node keeps its plate coordinates (u, v) when the plate is moved, scaled
// or rotated. D1TlcLineOverlayEditor edits a line's nodes and leaves the
// constraint to the line's SetEdge.
//
// Stored: the plate as a local-background rectangle, then the origin line's
// region under tag 202 and the front line's under 203. A line's settings
// keys (prefix ".flags", ".nodes", ".id", ".type"); a ".nodes" text with
// fewer than two nodes, more than MAX_INI_NODES or fewer coordinates than
// it announces leaves the nodes as they are.

#include "data2d/region/roi_overlay.h"
#include "framework/app/x_app_types.h"
#include "overlay/editors/line_overlay_editor.h"
#include "overlay/lanes/line_lane_region_ex.h"

#include <memory>
#include <vector>

class D1TlcPlateOverlay;

// Overlay types and family of the 1D TLC module.
enum : int32_t
{
    D1TLC_TYPE_LINE = 2002,
    D1TLC_TYPE_PLATE = 3101,
    D1TLC_FAMILY = 3100,
};

class D1TlcLineOverlay : public XOverlayData
{
public:
    static constexpr int32_t MAX_INI_NODES = 4096;

    // A line on the region (owned from now on) with the plate's transform.
    D1TlcLineOverlay(LineLaneRegionEx* region, D1TlcPlateOverlay* plate, int isFront);
    // A copy of the source's region and plate coordinates, its parent and plate.
    D1TlcLineOverlay(const D1TlcLineOverlay& other);
    ~D1TlcLineOverlay() override;

    bool IsA(OvrType type) const override { return type == D1TLC_TYPE_LINE; }
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    // A line's region, plate coordinates and plate; front flag and parent stay.
    XOverlayData& operator=(const XOverlayData& other) override;
    D1TlcLineOverlay& operator=(const D1TlcLineOverlay& other);
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void MoveTo(const SV::T_POINT<int32_t>&) override {}
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    // The nodes anew from the plate coordinates; the argument is not used.
    void Transform(const LinXForm& xform) override;
    // Node index to the point within the plate's constraint.
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override;
    // Inner nodes only.
    void RemoveEdge(uint32_t index) override;
    void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void ExpandToEdge(const SV::T_RECTANGLE<int32_t>&) override {}
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    SV::T_POINT<int32_t> GetLabelAnchor(const XOutput* output) const override;
    void Draw(XOutput& output) override;
    // The plate paints its lines with its own pen. A line selected on its
    // own (a click on it) is painted with the pen and font colour of its
    // state, so that the selection shows; the output's pen and font are put
    // back afterwards.
    void Paint(XOutput& output) override;
    // The label text along the line at the anchor, never upside down.
    void DrawExtensions(XOutput& output) override;
    bool IsHit(const SV::T_POINT<int32_t>& point,
               const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsHit(const SV::T_RECTANGLE<int32_t>& rect) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    void recalcBounds() override;
    void ParentSet(XOverlayData* parent) override;
    SV::String GetFamilyString() const override { return SV::String("1D TLC Calibration"); }
    uint16_t GetFamily() const override { return uint16_t(D1TLC_FAMILY); }
    // With the unit name of the active evaluation's image.
    SV::String GetDescription() const override { return Description(true); }
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;

    unsigned short GetLineType() const;
    void SetLineType(unsigned short type);
    // The model, "Front " or "Origin ", the unit (when asked) and the
    // distances of the end nodes from corners A and B.
    SV::String Description(bool withUnit) const;

    bool IsFront() const { return m_isFront != 0; }
    D1TlcPlateOverlay* GetPlate() const { return m_plate; }
    LineLaneRegionEx* GetRegion() const { return m_lineRegion.get(); }
    const std::vector<DPoint>& PlateNodes() const { return m_plateNodes; }
    // The region's transformator becomes the plate's transform.
    void SetPlateTransform(const LinXForm& form);

private:
    // plateNodes from the nodes through the inverse of the transformator.
    void UpdatePlateNodes();
    // The constrained point for node index (see the header).
    SV::T_POINT<int32_t> Constrain(uint32_t index, SV::T_POINT<int32_t> point) const;

    XOverlayData* m_parentOverlay = nullptr;
    D1TlcPlateOverlay* m_plate = nullptr;
    int m_isFront = 0;
    std::unique_ptr<LineLaneRegionEx> m_lineRegion;
    std::vector<DPoint> m_plateNodes;
};

class D1TlcLineOverlayEditor : public LineOverlayEditor
{
public:
    D1TlcLineOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~D1TlcLineOverlayEditor() override;

    const LineLaneRegion& GetLineLaneRegion() const override;
    LineLaneRegion& GetLineLaneRegion() override;
    // No clipping by the editor: the line's SetEdge constrains the node.
    void ClipRect(const LineLaneRegion* lane, unsigned int edge, SV::T_POINT<int32_t>& point,
                  SV::T_RECTANGLE<int32_t>& clip) override;
};

class D1TlcPlateOverlay : public RoiOverlay
{
public:
    explicit D1TlcPlateOverlay(OvrType type = D1TLC_TYPE_PLATE);
    // The RoiOverlay copy with copies of the lines, re-parented.
    D1TlcPlateOverlay(const D1TlcPlateOverlay& other);
    ~D1TlcPlateOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    // The rectangle's assignment; from a plate also the lines' data.
    XOverlayData& operator=(const XOverlayData& other) override;
    D1TlcPlateOverlay& operator=(const D1TlcPlateOverlay& other);
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // Never refused; the lines keep their plate coordinates.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& form) override;
    using RoiOverlay::Transform;
    void SetEdge(uint32_t, const SV::T_POINT<int32_t>&) override {}
    SV::String GetFamilyString() const override { return SV::String("1D TLC Calibration"); }
    uint16_t GetFamily() const override { return uint16_t(D1TLC_FAMILY); }
    SV::String GetTypeString() const override { return SV::String("D1Roi"); }
    SV::String GetDescription() const override;

    // The two default lines on the sides A-B and D-C.
    void StartFrontReset();
    std::shared_ptr<D1TlcLineOverlay> Start() const;
    std::shared_ptr<D1TlcLineOverlay> Front() const;
    LineLaneRegionEx* StartEx() const;
    LineLaneRegionEx* FrontEx() const;
    ImgOverlayList& StartFront() { return GetImgOvrlist(); }
    const ImgOverlayList& StartFront() const { return GetImgOvrlist(); }
    const DPoint& GetA() const { return Corner(0); }
    const DPoint& GetD() const { return Corner(1); }
    const DPoint& GetC() const { return Corner(2); }
    const DPoint& GetB() const { return Corner(3); }
    DPoint DPointRunDirection() const { return GetD() - GetA(); }
    SV::String GetRunDirectionString() const;
    // The side (A -> D or C -> B) nearer to the node: a point of it and its
    // direction. Equal distances take A -> D.
    void LineConstraint(const SV::T_POINT<int32_t>& node, DPoint& side, DPoint& direction) const;
    // After loading or a change of the plate: bounds, the lines' transform
    // and plate coordinates, their label position from the plate's.
    void InitData(INITDATA_ACCESS access);

private:
    const DPoint& Corner(size_t i) const;
    // The transform into both lines, then every line anew from its plate
    // coordinates, then the bounds.
    void LinesFollow();
};
