/*
 * Keeps an ellipse on an image in step with the points the user sets, and stores both. Point edits
 * pass through SetEdge, which hands them to one of three routines depending on the overlay's mode;
 * that routine stores the point, rebuilds the ellipse by simple geometry or by a fit, and SetEdge
 * then refreshes the bounds. The bits in m_pointFlags, not the length of m_points, tell which
 * points are set, since a new overlay already holds placeholders. Loading fills the same members
 * through registered tags, and SetupAfterLoad must then bring them into range before they are
 * used.
 */
#include "modules/crystallography/ellipse_overlay.h"

#include "base/geometry/d_rectangle.h"
#include "base/geometry/format_util.h"
#include "base/geometry/geometric_functions.h"
#include "base/geometry/rounding.h"
#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/figure_outline.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"
#include "modules/crystallography/ellipse_fit.h"
#include "modules/crystallography/ellipse_overlay_editor.h"
#include "platform/sv/pointer.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;
using LPoint = SV::T_POINT<int32_t>;

namespace {

// NaN, infinities and magnitudes above MAX_COORDINATE fail. The limit matters because GetEdge
// later rounds coordinates to 32-bit integers.
bool IsSafe(double v)
{
    return std::isfinite(v) && std::fabs(v) <= EllipseOverlayData::MAX_COORDINATE;
}

bool IsSafe(const DPoint& p)
{
    return IsSafe(p.X()) && IsSafe(p.Y());
}

bool IsSafe(const DEllipse& e)
{
    return IsSafe(e.GetCenter()) && IsSafe(e.GetHalfAxe1()) && IsSafe(e.GetHalfAxe2());
}

// The number of points a new overlay of the mode holds.
size_t PointsOfMode(unsigned short mode)
{
    switch (mode) {
    case EllipseOverlayData::MODE_ONLY_POINTS:
    case EllipseOverlayData::MODE_ONLY_POINTS_SNAP:
        return 1;
    case EllipseOverlayData::MODE_EXTREMAL_POINTS:
        return 2;
    default:
        // Points 0 to 2 lie on the ellipse, 3 and 4 mark the centre and 0.9 of the first
        // half-axis, and 5 is the handle between them that turns the axis.
        return 6;
    }
}

} // namespace

// ---------------------------------------------------------------- DPointLoader

void DPointLoader::Registrate(XLoadList* list, short, void* user)
{
    if (list) list->Registrate(1, XLoadList::LoaderLink(this, &DPointLoader::ReadWrite), user);
}

void DPointLoader::ReadWrite(XLoader* loader, void*)
{
    if (!loader || !m_points) return;
    const short access = loader->GetAccess();
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        unsigned char count = 0;
        if (!loader->ReadByteItem(&count, 1)) return;
        // Points are gathered in a local list, so an unreadable count leaves the present points as
        // they were.
        std::vector<DPoint> points;
        points.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            SV::String text;
            if (!loader->ReadStringItem(&text)) break; // damaged: what was read stays
            points.push_back(FormatUtil::StringToDPoint(text));
        }
        *m_points = std::move(points);
    } else if (access == XLOAD_SAVE || access == XLOAD_EXPORT) {
        // The count goes into a single byte, so the list is cut to MAX_POINTS and exactly that
        // many strings follow; the reader depends on the two agreeing.
        const size_t n = std::min(m_points->size(), EllipseOverlayData::MAX_POINTS);
        const unsigned char count = static_cast<unsigned char>(n);
        if (!loader->WriteByteItem(&count, 1)) return;
        for (size_t i = 0; i < n; ++i) {
            const SV::String text = FormatUtil::DPointToString((*m_points)[i]);
            if (!loader->WriteStringItem(&text)) return;
        }
    }
}

// ---------------------------------------------------------------- EllipseOverlayData

EllipseOverlayData::EllipseOverlayData(OvrType type, const DEllipse& ellipse, unsigned short mode)
    : XOverlayData(type), m_ellipse(ellipse), m_points(PointsOfMode(mode)), m_mode(mode)
{
    FlagSet(0x000F, true);
    if (!IsOnlyPoints()) FlagSet(0x0020, true);
    recalcBounds();
}

// The points loader is left out of the copy because it is tied to one object's list; Registrate
// binds it again.
EllipseOverlayData::EllipseOverlayData(const EllipseOverlayData& other)
    : XOverlayData(other), m_ellipse(other.m_ellipse), m_points(other.m_points),
      m_pointFlags(other.m_pointFlags), m_mode(other.m_mode), m_initialCenter(other.m_initialCenter)
{
}

EllipseOverlayData::~EllipseOverlayData() = default;

bool EllipseOverlayData::IsA(OvrType type) const
{
    return type == OVRFAMILY_MEASUREMENT || type == MEATYPE_AXES_FAMILY ||
           type == MEATYPE_ORIGIN_ELLIPSE;
}

XOverlayData& EllipseOverlayData::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    XOverlayData::operator=(other);
    // From an overlay of another class only the base part is taken over, and the ellipse and
    // points stay.
    if (const auto* e = dynamic_cast<const EllipseOverlayData*>(&other)) {
        m_ellipse = e->m_ellipse;
        m_pointFlags = e->m_pointFlags;
        m_points = e->m_points;
        m_mode = e->m_mode;
        m_initialCenter = e->m_initialCenter;
    }
    return *this;
}

bool EllipseOverlayData::HasSameData(const XOverlayData& other) const
{
    const auto* e = dynamic_cast<const EllipseOverlayData*>(&other);
    return e && HasSameBaseData(other) && m_ellipse == e->m_ellipse && m_points == e->m_points &&
           m_pointFlags == e->m_pointFlags && m_mode == e->m_mode &&
           m_initialCenter == e->m_initialCenter;
}

std::shared_ptr<XOverlayData> EllipseOverlayData::clone(bool) const
{
    return std::make_shared<EllipseOverlayData>(*this);
}

void EllipseOverlayData::Registrate(XLoadList* list, short mode, void* user)
{
    if (!list) return;
    XOverlayData::Registrate(list, mode, user);
    // The loader must point at this object's own list before it is registered, or loading would
    // fill nothing or another list.
    m_pointsLoader.Rebind(m_points);
    list->Registrate(TAG_POINTS, &m_pointsLoader, user);
    list->Registrate(TAG_ELLIPSE,
                     XLoadList::LoaderLink(this, &EllipseOverlayData::ReadWriteEllipse), user);
    // The unsigned flags travel as a short of the same size, so the bit pattern survives even with
    // the top bit set.
    list->Registrate(TAG_POINT_FLAGS, reinterpret_cast<short*>(&m_pointFlags));
    list->Registrate(TAG_MODE, &m_mode);
}

void EllipseOverlayData::ReadWriteEllipse(XLoader* loader, void*)
{
    if (!loader) return;
    const short access = loader->GetAccess();
    if (access == XLOAD_LOAD || access == XLOAD_IMPORT) {
        SV::String text;
        // A failed read leaves the ellipse unchanged.
        if (loader->ReadStringItem(&text)) m_ellipse.SetParam(text);
    } else if (access == XLOAD_SAVE || access == XLOAD_EXPORT) {
        const SV::String text = m_ellipse.GetParam();
        (void)loader->WriteStringItem(&text);
    }
}

void EllipseOverlayData::SetupAfterLoad()
{
    if (!IsSafe(m_ellipse)) m_ellipse = DEllipse();
    if (m_points.size() > MAX_POINTS) m_points.resize(MAX_POINTS);
    for (DPoint& p : m_points)
        if (!IsSafe(p)) p = DPoint(0, 0);
    // A flag stands only for a point the file holds: the edits read every
    // point flagged as set, the axis flag points 3 and 4.
    const size_t n = m_points.size();
    // With three points the mask is (1 << 3) - 1 = 7, which keeps bits 0 to 2. From 15 points on
    // it is 0x7FFF, since StorePoint flags only indices 0 to 14.
    uint16_t held = n >= 15 ? uint16_t(0x7FFF) : uint16_t((1u << n) - 1);
    if (n > 4) held = uint16_t(held | AXIS_SET);
    m_pointFlags = uint16_t(m_pointFlags & held);
    recalcBounds();
}

// The rectangle is derived from the ellipse alone, so code that changes the ellipse has to call
// this afterwards or the bounds go stale.
void EllipseOverlayData::recalcBounds()
{
    m_rect = DEllipseUtil::BoundRect(m_ellipse);
}

LPoint EllipseOverlayData::GetEdge(uint32_t index) const
{
    if (index >= m_points.size()) return LPoint(0, 0);
    const DPoint& p = m_points[index];
    return LPoint(RoundHalfAway(p.X()), RoundHalfAway(p.Y()));
}

uint32_t EllipseOverlayData::NextEdge(uint32_t index, const LPoint&) const
{
    // The empty case must leave early, as the remainder below would divide by zero. Otherwise the
    // order wraps: with six points, 5 is followed by 0.
    if (m_points.empty()) return EdgeNone;
    return uint32_t((size_t(index) + 1) % m_points.size());
}

void EllipseOverlayData::SetEdge(uint32_t index, const LPoint& point)
{
    SetEdge(unsigned(index), DPoint(point));
}

void EllipseOverlayData::SetEdge(unsigned index, const DPoint& point)
{
    if (IsExtremalPoints())
        SetEdgeExtremalPoints(index, point);
    else if (IsOnlyPoints())
        SetEdgeOnlyPoints(index, point);
    else
        SetEdgePointsAngleSize(index, point);
    recalcBounds();
}

void EllipseOverlayData::InsertEdge(uint32_t index, const LPoint& point)
{
    if (m_points.size() >= MAX_POINTS) return; // the count is stored in one byte
    // The point is always appended, whatever the index. Only an index equal to the old size makes
    // SetEdge store and flag this new point; a smaller one overwrites an existing point.
    m_points.push_back(DPoint(point));
    SetEdge(index, point);
}

void EllipseOverlayData::MoveEdgeBy(uint32_t index, const LPoint& delta)
{
    if (index >= m_points.size()) return;
    // While this mark is set, SetEdgeOnlyPoints leaves the mouse pointer alone. The delta is added
    // to the unrounded position, so repeated small moves gather no rounding error.
    m_movingEdge = true;
    SetEdge(unsigned(index), m_points[index] + DPoint(delta));
    m_movingEdge = false;
}

void EllipseOverlayData::MoveTo(const LPoint& point)
{
    const DPoint c = m_ellipse.GetCenter();
    // The shift is rounded to whole units, so the centre may miss the target by up to half a unit:
    // from 10.4 to 20 it moves by 10 and ends at 20.4.
    MoveBy(LPoint(RoundHalfAway(point.X() - c.X()), RoundHalfAway(point.Y() - c.Y())));
}

void EllipseOverlayData::MoveBy(const LPoint& delta)
{
    const ROffsetTrafo offset(delta);
    static_cast<DGeometricFigure&>(m_ellipse).Transform(offset);
    // The points must travel with the ellipse, or the next edit would rebuild it at the old place.
    // Placeholders move too, which does no harm while their flags are clear.
    for (DPoint& p : m_points)
        offset.Transform(p);
    recalcBounds();
}

void EllipseOverlayData::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    LinXForm form;
    form.ScaleBy(x, y, xZero, yZero);
    Transform(form);
}

void EllipseOverlayData::Transform(const LinXForm& xform)
{
    m_ellipse.Transform(RLinXFormTrafo(xform));
    for (DPoint& p : m_points)
        xform.TranslateDoubleInPlace(p);
    recalcBounds();
}

void EllipseOverlayData::StorePoint(unsigned index, const DPoint& point)
{
    if (index >= m_points.size()) return;
    m_points[index] = point;
    // Point 4, for example, sets 0x10. A point with index 15 or more is stored without a flag.
    if (index < 15) m_pointFlags = uint16_t(m_pointFlags | (1u << index));
}

bool EllipseOverlayData::CircleThroughFirstPoints()
{
    if (m_points.size() < 3) return false;
    DPoint centre;
    double radius = 0;
    // Without a circle the ellipse stays as it was. The radius is not used, since the size comes
    // from scaling through point 0.
    if (CalcCircleDouble(m_points[0], m_points[1], m_points[2], centre, radius) < 0) return false;
    m_ellipse.SetCenter(centre);
    m_ellipse.ScaleTo(m_points[0]);
    return true;
}

void EllipseOverlayData::SetEdgeOnlyPoints(unsigned index, const DPoint& point)
{
    if (index >= m_points.size()) return;
    StorePoint(index, point);
    // The pointer goes while the ellipse follows (a fit takes a moment).
    XDocWin* window = m_movingEdge ? nullptr : GetDocWin();
    SV::Pointer previous;
    if (window) previous = window->SetPointer(SV::Pointer(SV::POINTER_NULL));
    // The tests run from the highest point down, so the richest construction the points allow is
    // used: a fit from four, a circle from three, a diameter from two, and from one a figure
    // around the initial centre. Points (0, 0) and (10, 0) give the centre (5, 0).
    if (IsSet(3)) {
        // A count of 2 tries just the current ellipse and the circle. The 100 rounds apply to
        // random starts, of which there are none here.
        ReFit(2, 100, nullptr);
    } else if (IsSet(2)) {
        (void)CircleThroughFirstPoints();
    } else if (IsSet(1)) {
        m_ellipse.SetCenter((m_points[0] + m_points[1]) / 2.0);
        m_ellipse.ScaleTo(m_points[1]);
    } else if (IsSet(0)) {
        m_ellipse.SetCenter(DPoint(m_initialCenter));
        m_ellipse.ScaleTo(m_points[0]);
    }
    if (window) (void)window->SetPointer(previous);
}

void EllipseOverlayData::SetEdgePointsAngleSize(unsigned index, const DPoint& point)
{
    if (index >= m_points.size()) return;
    StorePoint(index, point);
    if (index <= 2) {
        if (IsSet(2)) {
            // Older or shorter lists are grown first, because the axis points written next need
            // indices 3 to 5.
            if (m_points.size() < 6) m_points.resize(6, DPoint(0, 0));
            m_points[3] = m_ellipse.GetCenter();
            // The factor 0.9 matches the division by 0.9 in FitWithAxisPoints, so writing and
            // reading the handle gives back the same half-axis length.
            m_points[4] = m_ellipse.GetCenter() + m_ellipse.GetHalfAxe1() * 0.9;
            m_points[5] = (m_points[3] + m_points[4]) / 2.0;
            // 0x18 is bits 3 and 4. It marks the axis points as set, so Draw shows their line, but
            // leaves AXIS_SET to an edit of those points by hand.
            m_pointFlags = uint16_t(m_pointFlags | 0x18);
            if (m_pointFlags & AXIS_SET)
                EllipseFitUtil::FitWithAxisPoints(m_ellipse, m_points);
            else
                (void)CircleThroughFirstPoints();
        } else if (IsSet(1)) {
            m_ellipse.SetCenter((m_points[0] + m_points[1]) / 2.0);
            m_ellipse.ScaleTo(m_points[1]);
        }
    } else if (index == 3 || index == 4) {
        // From here on, edits of points 0 to 2 keep the axis given by points 3 and 4 instead of
        // falling back to a circle.
        m_pointFlags = uint16_t(m_pointFlags | AXIS_SET);
        EllipseFitUtil::FitWithAxisPoints(m_ellipse, m_points);
        if (m_points.size() > 5) m_points[5] = (m_points[3] + m_points[4]) / 2.0;
    } else if (index == 5 && m_points.size() > 5) {
        // Only the direction of the dragged handle counts. The arm from point 3 to point 4 is
        // turned by the angle between the two and keeps its length, and the result is applied as
        // an edit of point 4, which puts the handle back at the middle. With point 3 at (0, 0) and
        // point 4 at (90, 0), dragging the handle to (0, 30) gives point 4 at (0, 90) and the
        // handle at (0, 45).
        XAngle rot(XAngle(m_points[5] - m_points[3]));
        rot -= XAngle(m_points[4] - m_points[3]);
        LinXForm turn;
        turn.RotateBy(double(rot));
        DPoint arm = m_points[4] - m_points[3];
        turn.TranslateDoubleInPlace(arm);
        SetEdgePointsAngleSize(4, m_points[3] + arm);
    }
}

void EllipseOverlayData::SetEdgeExtremalPoints(unsigned index, const DPoint& point)
{
    if (index >= MAX_POINTS) return;
    // A new overlay of this mode holds two points, but the lines at the end write points 1 and 2,
    // so at least three must exist.
    if (m_points.size() < std::max<size_t>(size_t(index) + 1, 3)) {
        m_points.resize(std::max<size_t>(size_t(index) + 1, 3), DPoint(0, 0));
    }
    StorePoint(index, point);
    const DPoint c = m_ellipse.GetCenter();
    if (index == 0) {
        m_ellipse.SetCenter(point);
    } else if (index == 1) {
        m_ellipse.ScaleTo(m_points[1]);
        // After scaling, the ellipse is turned by the angle from its first half-axis to the
        // dragged point, so that the axis points there.
        const double turn = double(XAngle(m_ellipse.GetHalfAxe1(), m_points[1] - c));
        LinXForm rot;
        rot.RotateBy(turn);
        m_ellipse.TransformRelative(RLinXFormTrafo(rot));
    } else if (index == 2) {
        // Only the distance from the centre is used, as the second half-axis keeps its direction.
        // With the centre at (0, 0), a point at (3, 4) gives the length 5.
        m_ellipse.SetLengthOfHalfAxe2((m_points[2] - c).Length());
    }
    // Both handles are put back on the ends of the half-axes, so they follow a moved centre and a
    // point dragged off the axis snaps onto it.
    m_points[1] = m_ellipse.GetCenter() + m_ellipse.GetHalfAxe1();
    m_points[2] = m_ellipse.GetCenter() + m_ellipse.GetHalfAxe2();
}

// Fits only once point 3 is set; otherwise the progress is just opened and closed. Without an
// application the fit runs with no progress. The bounds are not refreshed here, so that is left to
// the caller, as SetEdge does.
void EllipseOverlayData::ReFit(int count, int rounds, SV::Link* link)
{
    XApp* app = XApp::Get();
    XProgress* progress =
        app ? app->BeginProgress(SV::String("Fitting Ellipse"), count, 0x67) : nullptr;
    if (IsSet(3)) EllipseFitUtil::FitMultiStart(m_ellipse, m_points, count, rounds, progress, link);
    if (app) (void)app->EndProgress(progress);
}

void EllipseOverlayData::Draw(XOutput& output)
{
    DrawEllipseSegment(output, m_ellipse, XAngle(0.0), XAngle(0.0), 100);
    // The flags are tested because unset points are placeholders and would draw a stray line.
    if (!IsOnlyPoints() && IsSet(3) && IsSet(4) && m_points.size() > 4)
        output.DrawLine(m_points[3], m_points[4], false);
    output.DrawLine(m_ellipse.GetCenter(), m_ellipse.GetExtremal1(), false);
}

XOverlayEditor* EllipseOverlayData::CreateEditor(XOutput& output,
                                                 const std::shared_ptr<XOverlayData>& self)
{
    auto* editor = new EllipseOverlayEditor2(output, self);
    editor->SetPointSnapper(m_snapper);
    // The snapper is handed to the first editor and then dropped, so a later editor of this
    // overlay gets none unless a new one is set.
    m_snapper.reset();
    return editor;
}

XDocWin* EllipseOverlayData::GetDocWin()
{
    XApp* app = XApp::Get();
    XData* data = app ? app->GetActiveData() : nullptr;
    // Null without an application, active data or image window, so callers have to test the
    // result.
    return data ? data->GetDocWindow(MEA_IMAGE_XID) : nullptr;
}

// ---------------------------------------------------------------- EllipseOverlayUtil

namespace EllipseOverlayUtil {

OverlayPtr MakeOriginEllipse(unsigned short mode, GrayScaleImage* image,
                             const std::shared_ptr<PointSnapper>& snapper)
{
    auto ellipse = std::make_shared<EllipseOverlayData>(MEATYPE_ORIGIN_ELLIPSE, DEllipse(), mode);
    if (snapper) ellipse->SetPointSnapper(snapper);
    if (image) {
        // The middle of the view's full data rectangle, each half truncated.
        const SV::T_RECTANGLE<int32_t>& full = image->GetOutput().GetFullDataRect();
        const int32_t right =
            full.Right() == SV::T_RECTANGLE<int32_t>::EMPTY ? full.Left() : full.Right();
        const int32_t bottom =
            full.Bottom() == SV::T_RECTANGLE<int32_t>::EMPTY ? full.Top() : full.Bottom();
        // SetEdgeOnlyPoints uses this centre while only the first point is set. Halving the right
        // and bottom edges gives the middle for a rectangle that starts at 0: 1023 becomes 511.
        ellipse->SetInitialCenter(LPoint(right / 2, bottom / 2));
    }
    return ellipse;
}

const void* OriginEllipseOf(const XOverlayData& overlay)
{
    const auto* e = dynamic_cast<const EllipseOverlayData*>(&overlay);
    // The pointer is converted to DGeometricFigure before it loses its type, so a receiver must
    // cast it back to exactly that class. It points into the overlay and is valid only as long as
    // the overlay lives.
    return e ? static_cast<const DGeometricFigure*>(&e->GetEllipse()) : nullptr;
}

} // namespace EllipseOverlayUtil
