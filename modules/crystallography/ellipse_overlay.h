#pragma once
// EllipseOverlayData: the origin ellipse of an X-ray image plate (overlay
// type 1505, family 1500), with which the user marks a diffraction ring;
// the ellipse fitted to the marked points gives the origin of the pattern.
// Its mode, given at construction, decides what its points (edges) mean:
//
//   2030 (and any unknown mode)  points 0 to 2 on the ring, 3 the centre
//                                handle, 4 the axis handle, 5 the rotation
//                                handle: a circle through three points, or a
//                                fit with the given axis
//   2031, 2034                   any number of points on the ring: scaled
//                                from a start centre, circles, then fits
//   2032                         0 the centre, 1 and 2 the extremal points
//
// It is edited with EllipseOverlayEditor2 and stored under tags 101 (the
// points), 102 (the ellipse), 103 (the point flags) and 104 (the mode).
//
// Decided once:
// - The stored point count is one byte: an overlay holds at most
//   MAX_POINTS (255) points; InsertEdge refuses more (the editor beeps), and
//   the point flags get bit i only for i below 15 (bit 15 is the axis flag).
// - What a file gives is made safe after loading: an ellipse or points that
//   are not finite or lie beyond MAX_COORDINATE become the default ellipse
//   and (0, 0), so that drawing and bounds never leave the 32-bit range;
//   point flags of points the file does not hold are cleared.

#include "base/geometry/d_ellipse.h"
#include "base/persist/load_data.h"
#include "modules/measurement-common/measurement_variant.h"
#include "overlay/core/overlay_data.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class XDocWin;

namespace SV {
class Link;
}

// The points of an ellipse overlay as one stored item (its tag 1): a count
// byte and one text per point.
class DPointLoader : public XLoadData
{
public:
    explicit DPointLoader(std::vector<DPoint>& points) : m_points(&points) {}
    void Registrate(XLoadList* list, short mode, void* user) override;
    void Rebind(std::vector<DPoint>& points) { m_points = &points; }

private:
    void ReadWrite(XLoader* loader, void* user);

    std::vector<DPoint>* m_points;
};

class EllipseOverlayData : public XOverlayData
{
public:
    enum : unsigned short
    {
        MODE_POINTS_ANGLE_SIZE = 2030,
        MODE_ONLY_POINTS = 2031,
        MODE_EXTREMAL_POINTS = 2032,
        MODE_ONLY_POINTS_SNAP = 2034,
    };
    enum : int
    {
        TAG_POINTS = 101,
        TAG_ELLIPSE = 102,
        TAG_POINT_FLAGS = 103,
        TAG_MODE = 104,
    };
    static constexpr size_t MAX_POINTS = 255;
    static constexpr double MAX_COORDINATE = 1e8;
    // Bit 15 of the point flags: the axis handles were moved by the user.
    static constexpr uint16_t AXIS_SET = 0x8000;

    EllipseOverlayData(OvrType type, const DEllipse& ellipse, unsigned short mode);
    // No point snapper in the copy.
    EllipseOverlayData(const EllipseOverlayData& other);
    ~EllipseOverlayData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsA(OvrType type) const override;
    XOverlayData& operator=(const XOverlayData& other) override;
    bool HasSameData(const XOverlayData& other) const override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    void MoveTo(const SV::T_POINT<int32_t>& point) override;
    void MoveBy(const SV::T_POINT<int32_t>& delta) override;
    void ScaleBy(double x, double y, bool xZero, bool yZero) override;
    void Transform(const LinXForm& xform) override;
    void SetEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    SV::T_POINT<int32_t> GetEdge(uint32_t index) const override;
    uint32_t GetEdgeCount() const override { return uint32_t(m_points.size()); }
    // Points are never removed.
    void RemoveEdge(uint32_t) override {}
    // Appends the point, then sets it; nothing beyond MAX_POINTS points.
    void InsertEdge(uint32_t index, const SV::T_POINT<int32_t>& point) override;
    void MoveEdgeBy(uint32_t index, const SV::T_POINT<int32_t>& delta) override;
    uint32_t NextEdge(uint32_t index, const SV::T_POINT<int32_t>& direction) const override;
    void Draw(XOutput& output) override;
    // An EllipseOverlayEditor2; the point snapper moves to it.
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override;
    void recalcBounds() override;
    SV::String GetTypeString() const override { return SV::String("EllipseOverlay"); }

    // By mode; the point is stored (and its flag set), then the ellipse follows.
    void SetEdge(unsigned index, const DPoint& point);
    // The fit of the points (from point 3 on) under a progress "Fitting
    // Ellipse" of count steps.
    void ReFit(int count, int rounds, SV::Link* link);

    const DEllipse& GetEllipse() const { return m_ellipse; }
    const std::vector<DPoint>& GetPoints() const { return m_points; }
    uint16_t GetPointFlags() const { return m_pointFlags; }
    bool IsSet(unsigned i) const { return i < 16 && (m_pointFlags & (1u << i)) != 0; }
    unsigned short GetMode() const { return m_mode; }
    bool IsPointsAngleSize() const { return m_mode == MODE_POINTS_ANGLE_SIZE; }
    bool IsOnlyPoints() const
    {
        return m_mode == MODE_ONLY_POINTS || m_mode == MODE_ONLY_POINTS_SNAP;
    }
    bool IsExtremalPoints() const { return m_mode == MODE_EXTREMAL_POINTS; }
    const SV::T_POINT<int32_t>& GetInitialCenter() const { return m_initialCenter; }
    void SetInitialCenter(const SV::T_POINT<int32_t>& centre) { m_initialCenter = centre; }
    void SetPointSnapper(const std::shared_ptr<PointSnapper>& snapper) { m_snapper = snapper; }
    const std::shared_ptr<PointSnapper>& GetPointSnapper() const { return m_snapper; }

    // The image window of the application's active evaluation, or null.
    static XDocWin* GetDocWin();

private:
    void StorePoint(unsigned index, const DPoint& point);
    void SetEdgeOnlyPoints(unsigned index, const DPoint& point);
    void SetEdgePointsAngleSize(unsigned index, const DPoint& point);
    void SetEdgeExtremalPoints(unsigned index, const DPoint& point);
    // The circle through points 0 to 2, when there is one: centre there,
    // scaled through point 0.
    bool CircleThroughFirstPoints();
    void ReadWriteEllipse(XLoader* loader, void* user);

    DEllipse m_ellipse;
    std::vector<DPoint> m_points;
    DPointLoader m_pointsLoader{m_points};
    uint16_t m_pointFlags = 0;
    unsigned short m_mode;
    SV::T_POINT<int32_t> m_initialCenter{0, 0};
    bool m_movingEdge = false;
    std::shared_ptr<PointSnapper> m_snapper;
};

// The measurement control's hooks for origin ellipses (its variant).
namespace EllipseOverlayUtil {

// A new origin ellipse of the creation mode, with the snapper; with an image
// it starts centred on the middle of the image's full data rectangle.
OverlayPtr MakeOriginEllipse(unsigned short mode, GrayScaleImage* image,
                             const std::shared_ptr<PointSnapper>& snapper);
// The ellipse (a DEllipse, so a DGeometricFigure) of an origin ellipse; null
// for any other overlay.
const void* OriginEllipseOf(const XOverlayData& overlay);

} // namespace EllipseOverlayUtil
