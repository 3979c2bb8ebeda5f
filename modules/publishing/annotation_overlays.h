#pragma once
// The overlays of the publishing layout (the annotation family 1000) and
// the list that stores them:
//   AnnotationList           the overlay list of an evaluation's
//                            annotations, with its table of stream tags and
//                            its overlay factory;
//   ArrowOverlay             arrows and lines between two points, with
//                            tips at either end;
//   LayoutRectangleOverlay   rectangles (squares with the proportional
//                            flag), LayoutEllipseOverlay ellipses (circles),
//                            PrintAreaOverlay the print area: shapes that a
//                            transform maps from the unit square;
//   DistanceAnnotation       a distance line that belongs to the family.

#include "overlay/core/annotation_parameter.h"
#include "overlay/core/img_overlay_list.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/poly_base_overlay.h"

#include <cstdint>
#include <memory>

#define VX_PUBLISHING_EXPORT __attribute__((visibility("default")))

constexpr OvrType OVRTYPE_ARROW = 1001;
constexpr OvrType OVRTYPE_LAYOUT_RECTANGLE = 1003;
constexpr OvrType OVRTYPE_LAYOUT_ELLIPSE = 1004;
constexpr OvrType OVRTYPE_LAYOUT_CIRCLE = 1007;
constexpr OvrType OVRTYPE_LAYOUT_SQUARE = 1008;
constexpr OvrType OVRTYPE_DISTANCE_ANNOTATION = 1009;
// The stream tag of distance annotations: one that readers of earlier
// files do not know, so they skip these objects instead of misreading them.
constexpr unsigned short ANNOTATION_TAG_DISTANCE = 12;

class VX_PUBLISHING_EXPORT AnnotationList : public ImgOverlayList
{
public:
    AnnotationList();
    AnnotationList(const AnnotationList& other);
    AnnotationList(AnnotationList&& other) noexcept;
    AnnotationList& operator=(const AnnotationList&) = default;
    ~AnnotationList() override;

    OverlayPtr CreateOverlay(OvrType type) override;
    // The stream tag of an overlay type, the type of a stream tag.
    using ImgOverlayList::GetTag;
    using ImgOverlayList::GetType;
};

class ArrowOverlay : public PolyBaseOverlay
{
public:
    ArrowOverlay();
    explicit ArrowOverlay(const ArrowParameter& style);
    ArrowOverlay(const ArrowOverlay& other);
    ~ArrowOverlay() override;

    // The transform's fields, 102 and 103 the edges, 104 start, 105 end,
    // 108 the style; reading also takes the single values 100, 101, 106
    // and 107 of the older layout.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void Draw(XOutput& output) override;
    bool IsHit(const SV::T_POINT<int32_t>& point,
               const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsHit(const SV::T_RECTANGLE<int32_t>& rect) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    SV::String GetTypeString() const override { return SV::String("Arrow"); }
    SV::String GetDescription() const override;

    ArrowParameter& GetArrowStyle() { return m_style; }
    const ArrowParameter& GetArrowStyle() const { return m_style; }
    void SetArrowStyle(const ArrowParameter& style) { m_style = style; }
    const SV::T_POINT<int32_t>& GetStartPoint() const { return m_start; }
    const SV::T_POINT<int32_t>& GetEndPoint() const { return m_end; }
    void SetPoints(const SV::T_POINT<int32_t>& start, const SV::T_POINT<int32_t>& end);
    const SV::T_RECTANGLE<int32_t>& GetTipRect() const { return m_tipRect; }

private:
    ArrowParameter m_style;
    SV::T_POINT<int32_t> m_start;
    SV::T_POINT<int32_t> m_end;
    SV::T_RECTANGLE<int32_t> m_tipRect;
    static constexpr short kNoOld = -32768;
    // What a read stores (edges, start, end) and the older layout's single
    // values; taken over in SetupAfterLoad.
    SV::T_PAIR<int32_t> m_stored[4];
    short m_old[4] = {kNoOld, kNoOld, kNoOld, kNoOld};
    bool m_readPending = false;
};

class ArrowOverlayEditor : public XEditorWithHandles
{
public:
    ArrowOverlayEditor(XOutput& output, const OverlayPtr& overlay);
    ~ArrowOverlayEditor() override;

    void NextEditMode() override { m_mode = OVREDIT_EDGES; }
    DragAction* GetDragAction(const SV::T_POINT<short>& point) override;
    void Show() override;
};

class LayoutRectangleOverlay : public PolyBaseOverlay
{
public:
    explicit LayoutRectangleOverlay(bool proportional = false);
    LayoutRectangleOverlay(const LayoutRectangleOverlay& other);
    ~LayoutRectangleOverlay() override;

    bool IsA(OvrType type) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    SV::String GetTypeString() const override { return SV::String("Rectangle"); }
    SV::String GetDescription() const override;

protected:
    LayoutRectangleOverlay(OvrType type, bool proportional);
    // " (x0,y0)-(x1,y1)": the images of (0, 0) and (1, 1).
    SV::String Corners() const;
};

class PrintAreaOverlay : public LayoutRectangleOverlay
{
public:
    PrintAreaOverlay();
    PrintAreaOverlay(const PrintAreaOverlay& other);
    ~PrintAreaOverlay() override;

    bool IsA(OvrType type) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    SV::String GetFamilyString() const override { return SV::String("Print Area"); }
    SV::String GetTypeString() const override { return SV::String("Print Area"); }
};

class LayoutEllipseOverlay : public PolyBaseOverlay
{
public:
    explicit LayoutEllipseOverlay(bool circle = false);
    LayoutEllipseOverlay(const LayoutEllipseOverlay& other);
    ~LayoutEllipseOverlay() override;

    bool IsA(OvrType type) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("Annotation"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_ANNOTATION); }
    SV::String GetTypeString() const override { return SV::String("Ellipse"); }
    SV::String GetDescription() const override;
};

// The scalable editors of the shapes, which may also rotate them.
class LayoutRectangleEditor : public XScaleableEditor
{
public:
    LayoutRectangleEditor(XOutput& output, const OverlayPtr& overlay);
    ~LayoutRectangleEditor() override;
};

class LayoutEllipseEditor : public XScaleableEditor
{
public:
    LayoutEllipseEditor(XOutput& output, const OverlayPtr& overlay);
    ~LayoutEllipseEditor() override;
};

class DistanceAnnotation : public DistanceOverlay
{
public:
    DistanceAnnotation() : DistanceOverlay(OVRTYPE_DISTANCE_ANNOTATION) {}
    DistanceAnnotation(const DistanceAnnotation&) = default;
    ~DistanceAnnotation() override;

    bool IsA(OvrType type) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
};
