/*
 * Provides the geometry, storage, copying and drawing of the areas searched for colonies: a round
 * dish, a rectangular dish and a plate of wells. Dividers and well centres are held in unit or
 * plate coordinates and reach image pixels through m_xform; points from the user come back through
 * m_inverse. Dishes expose each divider as two numbered edges, while a plate uses the index of a
 * well. A plate's wells also keep pixel positions, so recalcBounds must follow a change of its
 * transformation or of a well's centre. Values read from storage are checked in SetupAfterLoad.
 */
#include "modules/colonies/search_area_overlays.h"

#include "modules/colonies/search_area_editors.h"

#include "base/geometry/rectangle_helpers.h"
#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/region_geometry.h"
#include "gui/x_output.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "overlay/editors/overlay_editor.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>
#include <string>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;
using GeometryRounding::RoundHalfAway;

namespace {

// Draws with an empty fill brush, restoring the old one.
class EmptyBrush
{
public:
    // The old brush comes back when the object leaves its scope, on each way out of a Draw. The
    // output is held by reference and must outlive the object; copying is forbidden because a copy
    // would restore the brush a second time.
    explicit EmptyBrush(XOutput& output)
        : m_output(output), m_old(output.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL)))
    {
    }
    ~EmptyBrush() { m_output.ChangeFillInBrush(m_old); }
    EmptyBrush(const EmptyBrush&) = delete;
    EmptyBrush& operator=(const EmptyBrush&) = delete;

private:
    XOutput& m_output;
    SV::Brush m_old;
};

bool Finite(double v)
{
    return std::isfinite(v);
}

} // namespace

// ------------------------------------------------- CircularSearchAreaOverlay

CircularSearchAreaOverlay::CircularSearchAreaOverlay() : EllipseOverlay(false) {}

CircularSearchAreaOverlay::CircularSearchAreaOverlay(const CircularSearchAreaOverlay& other)
    : EllipseOverlay(other), m_dividers(other.m_dividers)
{
}

CircularSearchAreaOverlay::~CircularSearchAreaOverlay() = default;

void CircularSearchAreaOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    LocalBkgRegion::Registrate(list, mode, user);
    list->Registrate(201, &m_dividers);
}

void CircularSearchAreaOverlay::SetupAfterLoad()
{
    EllipseOverlay::SetupAfterLoad();
    CheckDividers();
}

// Loading and SetDividers both end here. Angles that are not finite are dropped before the list is
// cut to MaxDividers, so that they do not take the place of usable ones.
void CircularSearchAreaOverlay::CheckDividers()
{
    m_dividers.erase(
        std::remove_if(m_dividers.begin(), m_dividers.end(), [](double a) { return !Finite(a); }),
        m_dividers.end());
    if (m_dividers.size() > MaxDividers) m_dividers.resize(MaxDividers);
}

XOverlayData& CircularSearchAreaOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LocalBkgRegion::operator=(other);
    // Another kind of overlay gives only its region part; the dividers then stay as they are.
    if (auto* o = dynamic_cast<const CircularSearchAreaOverlay*>(&other))
        m_dividers = o->m_dividers;
    return *this;
}

std::shared_ptr<XOverlayData> CircularSearchAreaOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<CircularSearchAreaOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

// Two edges belong to each divider: even indices give the end in the direction of the angle, odd
// ones the opposite end. For angle 0, edge 0 is (1, 0.5) and edge 1 is (0, 0.5) in the unit
// square, which the transformation turns into image points. An index past the last divider gives
// (0, 0).
LPoint CircularSearchAreaOverlay::GetEdge(uint32_t index) const
{
    if (index / 2 >= m_dividers.size()) return LPoint(0, 0);
    const double a = m_dividers[index / 2];
    const double s = index % 2 == 0 ? 0.5 : -0.5;
    return m_xform.Translate(DPoint(0.5 + s * std::cos(a), 0.5 + s * std::sin(a)));
}

LPoint CircularSearchAreaOverlay::GetLabelAnchor(const XOutput* output) const
{
    return m_points.empty() ? EllipseOverlay::GetLabelAnchor(output) : m_points.front();
}

// The angle is measured in the unit square around (0.5, 0.5), not in the image, so a divider keeps
// its place in the dish when the dish is moved, scaled or rotated.
double CircularSearchAreaOverlay::AngleOf(const LPoint& point) const
{
    const DPoint u = m_inverse.TranslateDouble(point);
    return std::atan2(u.Y() - 0.5, u.X() - 0.5);
}

void CircularSearchAreaOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index / 2 >= m_dividers.size()) return;
    const double a = AngleOf(point);
    if (Finite(a)) m_dividers[index / 2] = a;
}

void CircularSearchAreaOverlay::RemoveEdge(uint32_t index)
{
    if (index / 2 < m_dividers.size()) m_dividers.erase(m_dividers.begin() + index / 2);
}

void CircularSearchAreaOverlay::AddDivider(const LPoint& point)
{
    const double a = AngleOf(point);
    if (Finite(a) && m_dividers.size() < MaxDividers) m_dividers.push_back(a);
}

void CircularSearchAreaOverlay::SetDividers(const std::vector<double>& angles)
{
    m_dividers = angles;
    CheckDividers();
}

void CircularSearchAreaOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    EmptyBrush brush(output);
    LocalBkgRegion::Draw(output);
    // Edges come in pairs, so the step of 2 draws one line per divider; writing k + 1 < count
    // keeps an empty list from wrapping below zero.
    for (uint32_t k = 0; k + 1 < GetEdgeCount(); k += 2)
        output.DrawLine(GetEdge(k), GetEdge(k + 1), true);
}

XOverlayEditor* CircularSearchAreaOverlay::CreateEditor(XOutput& output,
                                                        const std::shared_ptr<XOverlayData>& self)
{
    return new CircularSearchAreaEditor(output, self);
}

// ---------------------------------------------- RectangularSearchAreaOverlay

RectangularSearchAreaOverlay::RectangularSearchAreaOverlay() : RectangleOverlay(false) {}

RectangularSearchAreaOverlay::RectangularSearchAreaOverlay(
    const RectangularSearchAreaOverlay& other)
    : RectangleOverlay(other), m_rows(other.m_rows), m_columns(other.m_columns)
{
}

RectangularSearchAreaOverlay::~RectangularSearchAreaOverlay() = default;

void RectangularSearchAreaOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    LocalBkgRegion::Registrate(list, mode, user);
    list->Registrate(201, &m_rows);
    list->Registrate(202, &m_columns);
}

void RectangularSearchAreaOverlay::SetupAfterLoad()
{
    RectangleOverlay::SetupAfterLoad();
    CheckDividers(m_rows);
    CheckDividers(m_columns);
}

// Brings a list into the form the edge methods rely on: 0 first, 1 last, and between them sorted,
// distinct positions strictly inside. The borders are stripped and put back, so {0.5, 0, 0.5, 2}
// becomes {0, 0.5, 1}. An empty list becomes {0, 1}, a dish without dividers.
void RectangularSearchAreaOverlay::CheckDividers(std::vector<double>& positions)
{
    std::vector<double> inner;
    for (double v : positions)
        if (Finite(v) && v > 0.0 && v < 1.0) inner.push_back(v);
    std::sort(inner.begin(), inner.end());
    inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
    if (inner.size() > MaxDividers) inner.resize(MaxDividers);
    positions.assign(1, 0.0);
    positions.insert(positions.end(), inner.begin(), inner.end());
    positions.push_back(1.0);
}

void RectangularSearchAreaOverlay::SetDividers(const std::vector<double>& rows,
                                               const std::vector<double>& columns)
{
    m_rows = rows;
    m_columns = columns;
    CheckDividers(m_rows);
    CheckDividers(m_columns);
}

XOverlayData& RectangularSearchAreaOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LocalBkgRegion::operator=(other);
    if (auto* o = dynamic_cast<const RectangularSearchAreaOverlay*>(&other)) {
        m_rows = o->m_rows;
        m_columns = o->m_columns;
    }
    return *this;
}

std::shared_ptr<XOverlayData> RectangularSearchAreaOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<RectangularSearchAreaOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

// The borders 0 and 1 are no edges. Rows {0, 0.5, 1} and columns {0, 0.25, 0.75, 1} have one and
// two inner dividers, hence 2 * 1 + 2 * 2 = 6 edges.
uint32_t RectangularSearchAreaOverlay::GetEdgeCount() const
{
    const size_t h = m_rows.size() >= 2 ? m_rows.size() - 2 : 0;
    const size_t v = m_columns.size() >= 2 ? m_columns.size() - 2 : 0;
    return uint32_t(2 * h + 2 * v);
}

// Row edges are numbered first, then column edges. With one row divider and column dividers at
// 0.25 and 0.75, edge 5 gives k = (5 - 2) / 2 = 1, the divider at 0.75, at its end 0. Both lists
// must hold their two borders, or the subtraction for nh would wrap.
LPoint RectangularSearchAreaOverlay::GetEdge(uint32_t index) const
{
    if (index >= GetEdgeCount()) return LPoint(0, 0);
    const uint32_t nh = uint32_t(m_rows.size() - 2);
    if (index < 2 * nh) {
        const double v = m_rows[index / 2 + 1];
        return m_xform.Translate(DPoint(index % 2 == 0 ? 1.0 : 0.0, v));
    }
    const uint32_t k = (index - 2 * nh) / 2;
    const double u = m_columns[k + 1];
    return m_xform.Translate(DPoint(u, index % 2 == 0 ? 1.0 : 0.0));
}

void RectangularSearchAreaOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index >= GetEdgeCount()) return;
    const DPoint p = m_inverse.TranslateDouble(point);
    const uint32_t nh = uint32_t(m_rows.size() - 2);
    std::vector<double>& positions = index < 2 * nh ? m_rows : m_columns;
    const size_t k = index < 2 * nh ? index / 2 : (index - 2 * nh) / 2;
    const double value = index < 2 * nh ? p.Y() : p.X();
    // A divider may move only strictly between its neighbours, borders included, so the order and
    // the edge numbers stay the same during a drag. A position outside is ignored and the divider
    // stays where it was.
    if (Finite(value) && value > positions[k] && value < positions[k + 2]) positions[k + 1] = value;
    std::sort(m_rows.begin(), m_rows.end());
    std::sort(m_columns.begin(), m_columns.end());
}

void RectangularSearchAreaOverlay::RemoveEdge(uint32_t index)
{
    if (index >= GetEdgeCount()) return;
    const uint32_t nh = uint32_t(m_rows.size() - 2);
    // The + 1 skips the border at index 0, so neither border can be removed.
    if (index < 2 * nh)
        m_rows.erase(m_rows.begin() + index / 2 + 1);
    else
        m_columns.erase(m_columns.begin() + (index - 2 * nh) / 2 + 1);
}

void RectangularSearchAreaOverlay::AddDivider(const LPoint& point)
{
    const DPoint p = m_inverse.TranslateDouble(point);
    const T_RECTANGLE<int32_t>& r = m_rect;
    auto near = [](int64_t a, int64_t b) { return std::llabs(a - b) <= 5; };
    std::vector<double>* target = nullptr;
    double value = 0;
    // A point near the left or right side sets a row divider at its height, one near the top or
    // bottom a column divider. The left and right sides are asked first, so a point near a corner
    // gives a row.
    if (near(point.X(), r.Left()) || near(point.X(), r.Right())) {
        target = &m_rows;
        value = p.Y();
    } else if (near(point.Y(), r.Top()) || near(point.Y(), r.Bottom())) {
        target = &m_columns;
        value = p.X();
    }
    // The two borders count in the size, hence the + 2. A point near none of the sides adds
    // nothing.
    if (!target || !Finite(value) || target->size() >= MaxDividers + 2) return;
    target->push_back(value);
    std::sort(m_rows.begin(), m_rows.end());
    std::sort(m_columns.begin(), m_columns.end());
}

LPoint RectangularSearchAreaOverlay::GetLabelAnchor(const XOutput*) const
{
    return LPoint(m_rect.Left(), m_rect.Top());
}

void RectangularSearchAreaOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    EmptyBrush brush(output);
    output.DrawRect(m_rect, true);
    for (uint32_t k = 0; k + 1 < GetEdgeCount(); k += 2)
        output.DrawLine(GetEdge(k), GetEdge(k + 1), true);
}

XOverlayEditor*
RectangularSearchAreaOverlay::CreateEditor(XOutput& output,
                                           const std::shared_ptr<XOverlayData>& self)
{
    return new RectangularSearchAreaEditor(output, self);
}

// --------------------------------------------------------------- WellOverlay

WellOverlay::WellOverlay() : RegionOverlay(OVRTYPE_WELL, 0) {}

WellOverlay::WellOverlay(const WellOverlay& other)
    : RegionOverlay(other), m_center(other.m_center), m_diameter(other.m_diameter),
      m_pixelCenter(other.m_pixelCenter), m_text(other.m_text), m_code(other.m_code)
{
}

WellOverlay::~WellOverlay() = default;

bool WellOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_WELL || type == OVRTYPE_REGION || PolyBaseOverlay::IsA(type);
}

XOverlayData& WellOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    AssignRegion(other);
    if (auto* o = dynamic_cast<const WellOverlay*>(&other)) {
        m_center = o->m_center;
        m_diameter = o->m_diameter;
        m_pixelCenter = o->m_pixelCenter;
    }
    return *this;
}

std::shared_ptr<XOverlayData> WellOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<WellOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

void WellOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    LinXOverlayData::Registrate(list, mode, user);
    list->Registrate(100, &m_center);
    list->Registrate(101, &m_diameter);
    list->Registrate(102, &m_pixelCenter);
    list->Registrate(103, &m_text);
    list->Registrate(104, &m_code);
    // The region part: record, label and level contour.
    RegistrateData(list, mode);
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Read(l, u); }));
        list->Registrate(
            111, XLoadList::LoaderLink([this](XLoader* l, void*) { m_levelContour.Read(l); }));
    } else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        list->Registrate(
            3, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_label.Write(l, u); }));
        list->Registrate(
            111, XLoadList::LoaderLink([this](XLoader* l, void*) { m_levelContour.Write(l); }));
    }
}

void WellOverlay::SetPixelGeometry(const SV::T_PAIR<int32_t>& center, int32_t diameter)
{
    m_pixelCenter = center;
    m_diameter = diameter;
    recalcBounds();
}

void WellOverlay::recalcBounds()
{
    const int64_t cx = m_pixelCenter.A(), cy = m_pixelCenter.B();
    const int64_t d = m_diameter < 0 ? 0 : m_diameter;
    // An odd diameter puts the extra pixel right and below: 5 gives r = 2 and odd = 1, so the
    // sides are cx - 2 and cx + 3. The sums are made in 64 bits and clamped, as a centre read from
    // storage may lie at the end of the 32-bit range.
    const int64_t r = d / 2, odd = d % 2;
    auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1));
    };
    m_rect = T_RECTANGLE<int32_t>(clamp(cx - r), clamp(cy - r), clamp(cx + r + odd),
                                  clamp(cy + r + odd));
}

void WellOverlay::BuildLineList(ImageLineList& list)
{
    // A read diameter or centre beyond any image fills nothing.
    if (m_diameter <= 0 || m_diameter > RegionGeometry::MaxExtent ||
        !RegionGeometry::IsFillable(m_pixelCenter.A(), m_pixelCenter.B()))
        return;
    ImageLineList circle;
    if (!LineListUtil::BuildCircle(circle, m_diameter * 0.5)) return;
    circle.MoveBy(m_pixelCenter.A(), m_pixelCenter.B());
    for (const ImageLineSegment& run : circle)
        list.AddLine(run);
}

LPoint WellOverlay::GetLabelAnchor(const XOutput*) const
{
    // Half the diameter is rounded up so that the anchor meets the right side of m_rect: for 5 it
    // is 3.
    const int64_t x = int64_t(m_pixelCenter.A()) + (int64_t(m_diameter) + 1) / 2;
    return LPoint(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), m_pixelCenter.B());
}

void WellOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    output.DrawEllipse(m_rect, true);
}

// --------------------------------------------------------- MicrotiterOverlay

MicrotiterOverlay::MicrotiterOverlay(int32_t rows, int32_t columns)
    : LinXOverlayData(OVRTYPE_MICROTITER), m_defaultRows(rows), m_defaultColumns(columns),
      m_rows(rows), m_columns(columns), m_wellDiameter(rows == 4 ? 0.16 : 0.08)
{
    FlagSet(OVRFLAG_FIXED_RATIO, true);
    Layout();
}

// The copy shares the well objects with the original. clone calls CloneWells on it, since
// otherwise moving a well in one plate would move it in the other.
MicrotiterOverlay::MicrotiterOverlay(const MicrotiterOverlay& other)
    : LinXOverlayData(other), m_defaultRows(other.m_defaultRows),
      m_defaultColumns(other.m_defaultColumns), m_width(other.m_width), m_height(other.m_height),
      m_rows(other.m_rows), m_columns(other.m_columns), m_wellDiameter(other.m_wellDiameter),
      m_wells(other.m_wells)
{
}

MicrotiterOverlay::~MicrotiterOverlay() = default;

// Centres are in plate units. With cells of 1.32 / 6 = 0.22 by 0.88 / 4 = 0.22, row 2 and column 1
// give (0.33, 0.55).
DPair MicrotiterOverlay::LayoutCenter(int32_t row, int32_t column) const
{
    const double cw = m_width / m_columns, ch = m_height / m_rows;
    return DPair(column * cw + cw * 0.5, row * ch + ch * 0.5);
}

void MicrotiterOverlay::SpanOutline(const DPoint& from, const DPoint& to)
{
    const double dx = to.X() - from.X(), dy = to.Y() - from.Y();
    if (!(m_width > 0 && m_height > 0)) return;
    // The scales follow from the drag: 660 pixels over a width of 1.32 give sx = 500, and 264 over
    // a height of 0.88 give sy = 300. The new transformation has no rotation, and the lesser
    // coordinates give its offset, so the drag may go in any direction.
    const double sx = std::fabs(dx) / m_width, sy = std::fabs(dy) / m_height;
    // Written as !(sx > 0) so that NaN fails as well. A drag without width or height keeps the
    // earlier transformation, since a scale of 0 could not be inverted.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return;
    SetTransformator(
        LinXForm(sx, 0, std::min(from.X(), to.X()), 0, sy, std::min(from.Y(), to.Y())));
    recalcBounds();
}

void MicrotiterOverlay::Layout()
{
    m_wells.assign(size_t(m_rows) * size_t(m_columns), nullptr);
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            auto well = std::make_shared<WellOverlay>();
            well->SetCenter(LayoutCenter(i, j));
            // Wells are stored row by row; SetupAfterLoad and WellName count the same way.
            m_wells[size_t(i) * size_t(m_columns) + size_t(j)] = well;
        }
    recalcBounds();
}

XOverlayData& MicrotiterOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    LinXOverlayData::operator=(other);
    if (auto* o = dynamic_cast<const MicrotiterOverlay*>(&other)) {
        m_width = o->m_width;
        m_height = o->m_height;
        m_rows = o->m_rows;
        m_columns = o->m_columns;
        m_wellDiameter = o->m_wellDiameter;
        m_wells = o->m_wells;
    }
    return *this;
}

void MicrotiterOverlay::CloneWells()
{
    for (auto& well : m_wells)
        if (well) well = std::make_shared<WellOverlay>(*well);
}

std::shared_ptr<XOverlayData> MicrotiterOverlay::clone(bool) const
{
    auto copy = std::make_shared<MicrotiterOverlay>(*this);
    copy->CloneWells();
    return copy;
}

// Each plate class clones itself as its own type: SearchArea picks the stored tag by the class,
// and a copy of the base class would match none and not be saved.
std::shared_ptr<XOverlayData> MicrotiterSearchArea24::clone(bool) const
{
    auto copy = std::make_shared<MicrotiterSearchArea24>(*this);
    copy->CloneWells();
    return copy;
}

std::shared_ptr<XOverlayData> MicrotiterSearchArea96::clone(bool) const
{
    auto copy = std::make_shared<MicrotiterSearchArea96>(*this);
    copy->CloneWells();
    return copy;
}

void MicrotiterOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    LinXOverlayData::Registrate(list, mode, user);
    list->Registrate(100, &m_width);
    list->Registrate(101, &m_height);
    list->Registrate(102, &m_rows);
    list->Registrate(103, &m_columns);
    list->Registrate(104, &m_wellDiameter);
    if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        // The constructor has already filled the plate. Without the clear, the wells read would be
        // appended after those and cut off again by SetupAfterLoad.
        m_wells.clear();
        list->Registrate(105, XLoadList::LoaderLink(this, &MicrotiterOverlay::LoadWell));
    } else if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        // Each well as its own nested object under tag 105, in well order.
        for (const auto& well : m_wells)
            if (well) list->Registrate(105, well.get());
    }
}

void MicrotiterOverlay::LoadWell(XLoader* loader, void*)
{
    // Beyond the largest plate every further entry is passed over.
    if (m_wells.size() >= size_t(MaxWells)) return;
    auto well = std::make_shared<WellOverlay>();
    if (loader->Read(well.get()) != XERR_NONE) return;
    well->SetupAfterLoad();
    m_wells.push_back(well);
}

void MicrotiterOverlay::CheckLayout()
{
    // The sides are checked before their product, so values out of range are not multiplied. If
    // one check fails, both counts go back to the defaults of the plate, as a mix could give a
    // grid that fits neither.
    const bool sides = m_rows >= 1 && m_rows <= MaxSide && m_columns >= 1 && m_columns <= MaxSide &&
                       m_rows * m_columns <= MaxWells;
    if (!sides) {
        m_rows = m_defaultRows;
        m_columns = m_defaultColumns;
    }
    auto positive = [](double v) { return Finite(v) && v > 0 && v < 1e6; };
    // Width and height fall back together, which keeps the cells square: 1.32 / 12 and 0.88 / 8
    // are both 0.11.
    if (!positive(m_width) || !positive(m_height)) {
        m_width = 1.32;
        m_height = 0.88;
    }
    if (!positive(m_wellDiameter)) m_wellDiameter = m_defaultRows == 4 ? 0.16 : 0.08;
}

void MicrotiterOverlay::SetupAfterLoad()
{
    LinXOverlayData::SetupAfterLoad();
    // The counts come first: the number of wells and the divisions by m_columns below depend on
    // them being at least 1.
    CheckLayout();
    const size_t n = size_t(m_rows) * size_t(m_columns);
    if (m_wells.size() > n) m_wells.resize(n);
    // Missing wells take the place the layout gives their index.
    for (size_t k = m_wells.size(); k < n; ++k) {
        // With 6 columns, index 13 is row 2, column 1.
        auto well = std::make_shared<WellOverlay>();
        well->SetCenter(
            LayoutCenter(int32_t(k / size_t(m_columns)), int32_t(k % size_t(m_columns))));
        m_wells.push_back(well);
    }
    for (auto& well : m_wells) {
        if (!well) well = std::make_shared<WellOverlay>();
        const DPair c = well->GetCenter();
        if (!Finite(c.A()) || !Finite(c.B())) well->SetCenter(DPair(0, 0));
    }
    recalcBounds();
}

void MicrotiterOverlay::recalcBounds()
{
    const LPoint corners[4] = {
        m_xform.Translate(DPoint(0, 0)), m_xform.Translate(DPoint(m_width, 0)),
        m_xform.Translate(DPoint(0, m_height)), m_xform.Translate(DPoint(m_width, m_height))};
    T_RECTANGLE<int32_t> r(corners[0], corners[0]);
    for (const LPoint& p : corners)
        UnionRectangle(r, p);
    m_rect = r;
    // The diameter in pixels is the length of a transformed line along the plate's x axis;
    // subtracting the transformed origin removes the offset. At a scale of 500, 0.16 becomes 80.
    // It serves all wells, which therefore stay circles even when the two axes are scaled
    // differently.
    const DPoint a = m_xform.TranslateDouble(DPoint(m_wellDiameter, 0));
    const DPoint o = m_xform.TranslateDouble(DPoint(0, 0));
    const int32_t d = RoundHalfAway(std::hypot(a.X() - o.X(), a.Y() - o.Y()));
    for (const auto& well : m_wells) {
        if (!well) continue;
        const DPair c = well->GetCenter();
        const LPoint p = m_xform.Translate(DPoint(c.A(), c.B()));
        well->SetPixelGeometry(SV::T_PAIR<int32_t>(p.X(), p.Y()), d);
    }
}

void MicrotiterOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index >= m_wells.size() || !m_wells[index]) return;
    const DPoint p = m_inverse.TranslateDouble(point);
    if (!Finite(p.X()) || !Finite(p.Y())) return;
    // The centre is kept in plate units, and recalcBounds then renews the pixel position. The
    // range of the point is not checked here; MicrotiterEditor limits a drag by its clip
    // rectangle.
    m_wells[index]->SetCenter(DPair(p.X(), p.Y()));
    recalcBounds();
}

void MicrotiterOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    EmptyBrush brush(output);
    // The outline is drawn from its corners and not as m_rect, which on a rotated plate is larger
    // than the plate.
    const LPoint a = m_xform.Translate(DPoint(0, 0)), b = m_xform.Translate(DPoint(m_width, 0)),
                 c = m_xform.Translate(DPoint(m_width, m_height)),
                 d = m_xform.Translate(DPoint(0, m_height));
    output.DrawLine(a, b, true);
    output.DrawLine(b, c, true);
    output.DrawLine(c, d, true);
    output.DrawLine(d, a, true);
    for (const auto& well : m_wells)
        if (well) well->Draw(output);
}

XOverlayEditor* MicrotiterOverlay::CreateEditor(XOutput& output,
                                                const std::shared_ptr<XOverlayData>& self)
{
    return new MicrotiterEditor(output, self);
}

// A name is a row letter and a column number counted from 1. With 12 columns, index 13 is row 1,
// column 1, hence B2. Letters go up to H; a later row gives "unknown " and the column number. A
// negative index or a column count below 1 gives an empty name.
SV::String MicrotiterOverlay::WellName(int32_t index, int32_t columns)
{
    if (index < 0 || columns < 1) return SV::String();
    const int32_t row = index / columns;
    std::string name = row < 8 ? std::string(1, char('A' + row)) : std::string("unknown ");
    name += std::to_string(index % columns + 1);
    return SV::String(name.c_str());
}
