#pragma once
// The 2D TLC plate on the image: D2TlcPlateOverlay, a rotated rectangle
// with the corners A = T(0, 0), B = T(0, 1), C = T(1, 1), D = T(1, 0), and
// its one child, the start/front rectangle D2TlcStartFrontOverlay (corners
// P0 to P3 in the same order) whose sides are the origin and front lines of
// both developments: P0-P3 and P1-P2 those of the run along A -> B,
// P0-P1 and P3-P2 those of the run along A -> D. The start/front rectangle
// follows every transform of the plate unchanged. It keeps the points where
// its sides cross the plate sides A -> B (E, F) and A -> D (G, H) and shows
// them as dashed markers (DLineSegmentOverlay) to P0, P1, P0 and P3; the
// markers are rebuilt after every transform and never stored. A crossing
// that does not exist (parallel lines) stays (1e100, 1e100) and gets no
// marker.
//
// Stored: the plate as a local-background rectangle, then its start/front
// rectangle under tag 252, whose own children (the axes symbol "1", "2")
// follow by position from tag 10000.

#include "data2d/region/roi_overlay.h"
#include "framework/app/x_app_types.h"
#include "overlay/shapes/poly_base_overlay.h"

#include <memory>

class D2TlcPlateOverlay;

// Overlay types and family of the 2D TLC module.
enum : int32_t
{
    D2TLC_TYPE_START_FRONT = 3111,
    D2TLC_TYPE_PLATE = 3112,
    D2TLC_FAMILY = 3110,
    D2TLC_TYPE_MARKER = 4000,
};

// A two-point marker line with a one-letter label at its first point.
class DLineSegmentOverlay : public PolyBaseOverlay
{
public:
    DLineSegmentOverlay(const DPoint& first, const DPoint& second, const SV::String& label,
                        XOverlayData* parent);
    DLineSegmentOverlay(const DLineSegmentOverlay& other) = default;
    ~DLineSegmentOverlay() override;

    // The state's pen, dashed.
    void ChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font, XOutput& output) override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Not on printers.
    void Draw(XOutput& output) override;
    XOverlayEditor* CreateEditor(XOutput&, const std::shared_ptr<XOverlayData>&) override
    {
        return nullptr;
    }
    void recalcBounds() override;
    SV::T_RECTANGLE<int32_t> GetFullBounds() const { return GetBounds(true); }
};

class D2TlcStartFrontOverlay : public RoiOverlay
{
public:
    // With its axes symbol; the unit square until the plate places it.
    explicit D2TlcStartFrontOverlay(D2TlcPlateOverlay* plate);
    // Children, markers, crossing points and captions copied.
    D2TlcStartFrontOverlay(const D2TlcStartFrontOverlay& other);
    ~D2TlcStartFrontOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override
    {
        return type == D2TLC_TYPE_START_FRONT || RoiOverlay::IsA(type);
    }
    void StateSet(uint32_t bits, bool on) override;
    void SetLabelFont(const SV::Font& font) override;
    XOverlayData& operator=(const XOverlayData& other) override;
    D2TlcStartFrontOverlay& operator=(const D2TlcStartFrontOverlay& other);
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // Checked as every ROI transform; the crossing points anew.
    void Transform(const LinXForm& form) override;
    using RoiOverlay::Transform;
    void Draw(XOutput& output) override;
    void SetupAfterLoad() override;
    void recalcBounds() override;
    void ParentSet(XOverlayData* parent) override;
    SV::String GetFamilyString() const override { return SV::String("TLC Calibration\n"); }
    uint16_t GetFamily() const override { return uint16_t(D2TLC_FAMILY); }
    SV::String GetTypeString() const override { return SV::String("D2TlcStartFrontOverlay"); }
    SV::String GetDescription() const override;
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;

    static const char* ClassName() { return "D2TlcStartFrontOverlay"; }
    // The label position bits 0x60 of the corner labels and the markers.
    void SetLabelPosition(uint32_t bits);

    D2TlcPlateOverlay* GetPlate() const { return m_plate; }
    const ImgOverlayList& GetMarkers() const { return m_markers; }
    const DPoint& GetAxis1() const { return m_axis1; }
    const DPoint& GetAxis2() const { return m_axis2; }
    const DPoint& GetOrigin() const { return m_origin; }
    const DPoint& GetE() const { return m_pointE; }
    const DPoint& GetF() const { return m_pointF; }
    const DPoint& GetG() const { return m_pointG; }
    const DPoint& GetH() const { return m_pointH; }
    double GetDistance1() const { return m_distance1; }
    double GetDistance2() const { return m_distance2; }

private:
    // The crossing points, axes, distances and markers from the plate's and
    // the own corners; a side of 1 pixel or less keeps the old ones.
    void Crossings();
    void CopyFields(const D2TlcStartFrontOverlay& other);

    D2TlcPlateOverlay* m_plate = nullptr;
    ImgOverlayList m_markers;
    DPoint m_axis1;
    DPoint m_axis2;
    DPoint m_origin;
    DPoint m_pointE{1e100, 1e100};
    DPoint m_pointF{1e100, 1e100};
    DPoint m_pointG{1e100, 1e100};
    DPoint m_pointH{1e100, 1e100};
    double m_distance1 = 0;
    double m_distance2 = 0;
    SV::String m_captionAE;
    SV::String m_captionAG;
    SV::String m_captionGH;
    SV::String m_captionEF;
};

class D2TlcPlateOverlay : public RoiOverlay
{
public:
    explicit D2TlcPlateOverlay(OvrType type = D2TLC_TYPE_PLATE);
    D2TlcPlateOverlay(const D2TlcPlateOverlay& other);
    ~D2TlcPlateOverlay() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override
    {
        return type == D2TLC_TYPE_PLATE || RoiOverlay::IsA(type);
    }
    XOverlayData& operator=(const XOverlayData& other) override;
    D2TlcPlateOverlay& operator=(const D2TlcPlateOverlay& other);
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    // A translation through the plate's checked Transform.
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    SV::String GetFamilyString() const override { return SV::String("TLC Calibration\n"); }
    uint16_t GetFamily() const override { return uint16_t(D2TLC_FAMILY); }
    SV::String GetTypeString() const override { return SV::String("D2Roi"); }
    SV::String GetDescription() const override;

    // A new start/front rectangle over the inner 80 % of the plate.
    void StartFrontReset();
    std::shared_ptr<D2TlcStartFrontOverlay> SF() const;
    ImgOverlayList& StartFront() { return GetImgOvrlist(); }
    const ImgOverlayList& StartFront() const { return GetImgOvrlist(); }
    // The crossing points after loading.
    void InitData(INITDATA_ACCESS access);
};
