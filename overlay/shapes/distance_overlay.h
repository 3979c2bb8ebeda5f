#pragma once
// DistanceOverlay: a measuring line between two image points, drawn with a
// short perpendicular tick at each end and a text at its middle giving the
// length in a physical unit and, optionally, a number. Lengths count whole
// pixels: the line runs from the outer edge of its first end pixel to the
// outer edge of the last, so a line from one pixel to its neighbour measures
// two pixels. The ends are kept in local coordinates at the centres of their
// end pixels; the two edges are their images under the transform.

#include "overlay/core/overlay_event.h"
#include "overlay/shapes/poly_base_overlay.h"
#include "platform/sv/link.h"

#include <memory>

class XLoader;

class DistanceOverlay : public SV::LinkHdl, public PolyBaseOverlay
{
public:
    static constexpr short NUMBER_IS_UNSET = -32000;
    // Distance options.
    enum : uint32_t
    {
        DISTANCE_NO_TEXT = 0x40000,
    };

    // Two edges at (0, 0), unit 1 (pixels), no name, no number, flags 0x27.
    explicit DistanceOverlay(OvrType type = OVRKIND_DISTANCE);
    // Extents start at 0.
    DistanceOverlay(const DistanceOverlay& other);
    DistanceOverlay& operator=(const DistanceOverlay& other);
    ~DistanceOverlay() override;

    // The transform's fields, then 101 and 102 (older integer points, read
    // only), 103 both points, 104 options, 105 name, 106 number, 107 unit.
    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // The bounds inflated by the reach of ticks and text found by the last drawing.
    SV::T_RECTANGLE<int32_t> GetExtension() const override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    // Line, ticks (a cross for equal ends) and the length text.
    void Draw(XOutput& output) override;
    bool IsHit(const SV::T_POINT<int32_t>& point,
               const SV::T_SIZE<int32_t>& tolerance) const override;
    bool IsHit(const SV::T_RECTANGLE<int32_t>& rect) const override;
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    // The edges are the transformed points; the rect spans them.
    void recalcBounds() override;
    // The transform's keys and key.3 with both end points (local coordinates).
    void WriteToIniFile(XApp* app, const SV::String& group, const SV::String& key) const override;
    void ReadFromIniFile(XApp* app, const SV::String& group, const SV::String& key) override;

    using PolyBaseOverlay::Transform;

    // The length in pixels, the end pixels counted whole.
    double GetDistance() const;
    // The ends from two raw points taken as the outer ends of the line.
    void SetDistance(const DPoint& a, const DPoint& b);
    void SetDistance(double) {}
    const DPoint& GetFirstPoint() const { return m_first; }
    const DPoint& GetSecondPoint() const { return m_second; }
    short GetUnit() const { return m_unit; }
    // Only distance units are taken.
    void SetUnit(short unit);
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& name) { m_name = name; }
    short GetNumber() const { return m_number; }
    void SetNumber(short number) { m_number = number; }
    uint32_t GetDistanceOptions() const { return m_options; }
    void SetDistanceOptions(uint32_t options) { m_options = options; }
    const std::shared_ptr<PointSnapper>& GetPointSnapper() const { return m_snapper; }
    void SetPointSnapper(const std::shared_ptr<PointSnapper>& snapper) { m_snapper = snapper; }
    // The length text for an output (with its pixel size) and a length.
    SV::String GetText(const XOutput& output, const double& distance) const;

protected:
    // The half-pixel end offsets, pushing each end outward along the line.
    void GetInflate(DSize* offsets) const;
    void GetInflate(DSize* offsets, double dx, double dy) const;
    void DrawText(XOutput& output, double distance, double dx, double dy);
    // Older files: one pair of 32-bit values into point index.
    int LoadOldPoint(XLoader* loader, int32_t index);

private:
    DPoint m_first;
    DPoint m_second;
    short m_unit = 1;
    SV::String m_name;
    short m_number = NUMBER_IS_UNSET;
    int32_t m_extentX = 0;
    int32_t m_extentY = 0;
    uint32_t m_options = 0;
    std::shared_ptr<PointSnapper> m_snapper;
    // Both points as stored; taken over by SetupAfterLoad after a read.
    DPair m_storedPoints[2];
    bool m_readPending = false;
};
