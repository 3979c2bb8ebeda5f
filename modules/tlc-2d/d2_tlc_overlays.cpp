/*
 * Computes where the sides of the start/front rectangle meet the plate's sides and keeps the
 * markers drawn there up to date. The plate holds the rectangle as the first child of its overlay
 * list; the rectangle points back to the plate without owning it, so a copied or assigned plate
 * must set that parent anew. A transform of the rectangle or its setup after loading runs
 * Crossings, which needs the corners of both, rebuilds the markers and then the bounds. After its
 * own transform the rectangle also has the plate recompute its bounds.
 */
#include "modules/tlc-2d/d2_tlc_overlays.h"

#include "base/geometry/d_line.h"
#include "base/geometry/d_rectangle.h"
#include "base/geometry/x_angle.h"
#include "base/persist/load_list.h"
#include "base/string_util.h"
#include "gui/x_output.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/shapes/axes_overlay.h"
#include "platform/sv/pen_brush.h"

#include <algorithm>
#include <cmath>

using SV::T_POINT;
using SV::T_RECTANGLE;
using LPoint = T_POINT<int32_t>;
using LRect = T_RECTANGLE<int32_t>;

namespace {

constexpr uint32_t PLATE_LABELS = 28;
constexpr uint32_t MARKER_LABELS = 0x9c;
constexpr uint32_t LABEL_STYLE_2D = 0x10022;
constexpr uint32_t MARKER_ANCHOR = 34;
constexpr unsigned short TAG_START_FRONT = 252;
constexpr unsigned short TAG_SF_CHILDREN = 10000;
// The two bits of the label flags that hold the position. MARKER_LABELS has neither of them set
// (0x9c & 0x60 is 0), so the parent's position can be joined to it with a plain OR.
constexpr uint32_t LABEL_POSITION = 0x60;

// The point starts out as undefined and the result of IntersectLine is ignored: a crossing that is
// not found has to leave the point untouched, which Defined then detects.
DPoint Crossing(const DLine& a, const DLine& b)
{
    DPoint p(TlcCommon::UNDEFINED, TlcCommon::UNDEFINED);
    (void)a.IntersectLine(b, p);
    return p;
}

// Compares exactly, since Crossing assigns the mark itself. One undefined coordinate is enough to
// reject the point.
bool Defined(const DPoint& p)
{
    return p.X() != TlcCommon::UNDEFINED && p.Y() != TlcCommon::UNDEFINED;
}

// The whole length from a to p, with only the sign taken from the projection on the axis. That
// equals the offset along the axis as long as p lies on the line through a: axis (0, 1), a (0, 0)
// and p (0, -10) give -10.
double SignedDistance(const DPoint& axis, const DPoint& a, const DPoint& p)
{
    const DPoint d = p - a;
    const double dot = axis.X() * d.X() + axis.Y() * d.Y();
    return dot > 0 ? d.Length() : dot < 0 ? -d.Length() : 0.0;
}

} // namespace

// ---------------------------------------------------------- DLineSegmentOverlay

DLineSegmentOverlay::DLineSegmentOverlay(const DPoint& first, const DPoint& second,
                                         const SV::String& label, XOverlayData* parent)
    : PolyBaseOverlay(D2TLC_TYPE_MARKER, 2)
{
    m_points.assign({TlcCommon::Round(first), TlcCommon::Round(second)});
    m_parent = parent;
    // A marker takes the label position of its parent; without a parent its label lies inside.
    const uint32_t position =
        parent ? parent->CornerLabels().GetFlags() & LABEL_POSITION : TlcCommon::LABELS_INSIDE;
    CornerLabels().Setup(this, label, position | MARKER_LABELS, LABEL_STYLE_2D, 1, LPoint(0, 0));
    if (CornerLabels().GetCount() > 0) CornerLabels()[0].SetText(label, MARKER_ANCHOR);
    DrawFlagSet(OVRDRAW_CORNER_LABELS, true);
    recalcBounds();
}

DLineSegmentOverlay::~DLineSegmentOverlay() = default;

void DLineSegmentOverlay::ChangePenAndColor(uint32_t state, SV::Pen& pen, SV::Font& font,
                                            XOutput& output)
{
    // The base class sets the pen for the state first. That pen is then read back, so that the
    // dashed one keeps its colour and width.
    StaticChangePenAndColor(state, pen, font, output);
    const SV::Pen current = output.GetPen();
    output.ChangePen(SV::Pen(current.GetColor(), current.GetWidth(), SV::PEN_DASH));
}

XOverlayData& DLineSegmentOverlay::operator=(const XOverlayData& other)
{
    PolyBaseOverlay::operator=(other);
    return *this;
}

std::shared_ptr<XOverlayData> DLineSegmentOverlay::clone(bool) const
{
    return std::make_shared<DLineSegmentOverlay>(*this);
}

void DLineSegmentOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index < m_points.size()) m_points[index] = point;
    recalcBounds();
}

void DLineSegmentOverlay::Draw(XOutput& output)
{
    if (output.GetOutDevType() == 2) return;
    PolyBaseOverlay::Draw(output);
}

void DLineSegmentOverlay::recalcBounds()
{
    if (m_points.size() < 2) return;
    m_rect = LRect(m_points[0].X(), m_points[0].Y(), m_points[1].X(), m_points[1].Y());
}

// ------------------------------------------------------- D2TlcStartFrontOverlay

D2TlcStartFrontOverlay::D2TlcStartFrontOverlay(D2TlcPlateOverlay* plate)
    : RoiOverlay(D2TLC_TYPE_START_FRONT), m_plate(plate)
{
    m_parent = plate;
    auto axes = std::make_shared<AxesOverlay>(DRectangle(-0.08, -0.08, 0.02, 0.02), SV::String("1"),
                                              SV::String("2"), false);
    GetImgOvrlist().push_back(axes);
    GetImgOvrlist().ParentSet(this);
    // The rectangle may be moved but not rotated by itself; it turns only with the plate.
    FlagSet(OVRFLAG_MOVE | 0x2, true);
    FlagSet(0x4 | OVRFLAG_ROTATE, false);
    recalcBounds();
}

D2TlcStartFrontOverlay::D2TlcStartFrontOverlay(const D2TlcStartFrontOverlay& other)
    : RoiOverlay(other)
{
    // The copied children must name the copy as their parent, not the source.
    GetImgOvrlist().ParentSet(this);
    CopyFields(other);
}

D2TlcStartFrontOverlay::~D2TlcStartFrontOverlay() = default;

void D2TlcStartFrontOverlay::CopyFields(const D2TlcStartFrontOverlay& other)
{
    // Not owned. After a copy or an assignment this is still the source's plate, until ParentSet
    // names another one; a plate does that for its children whenever it is copied or assigned.
    m_plate = other.m_plate;
    m_parent = other.m_parent;
    m_markers.CopyList(other.m_markers);
    m_markers.SetLabelFont(other.m_markers.GetLabelFont());
    m_markers.ParentSet(this);
    m_axis1 = other.m_axis1;
    m_axis2 = other.m_axis2;
    m_origin = other.m_origin;
    m_pointE = other.m_pointE;
    m_pointF = other.m_pointF;
    m_pointG = other.m_pointG;
    m_pointH = other.m_pointH;
    m_distance1 = other.m_distance1;
    m_distance2 = other.m_distance2;
    m_captionAE = other.m_captionAE;
    m_captionAG = other.m_captionAG;
    m_captionGH = other.m_captionGH;
    m_captionEF = other.m_captionEF;
}

void D2TlcStartFrontOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    RoiOverlay::Registrate(list, mode, user);
    GetImgOvrlist().RegistrateList2(list, mode, ImgOverlayList::REGISTRATE_BY_INDEX,
                                    TAG_SF_CHILDREN);
}

void D2TlcStartFrontOverlay::StateSet(uint32_t bits, bool on)
{
    RoiOverlay::StateSet(bits, on);
    // The markers lie in a list of their own, not among the children, so the state has to be
    // passed on to them here, as the label font is in SetLabelFont.
    m_markers.StateSet(bits, on);
}

void D2TlcStartFrontOverlay::SetLabelFont(const SV::Font& font)
{
    RoiOverlay::SetLabelFont(font);
    m_markers.SetLabelFont(font);
}

XOverlayData& D2TlcStartFrontOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    RoiOverlay::operator=(other);
    // From an overlay of another type only the base part is taken; the markers and crossing points
    // stay as they were.
    if (auto* sf = dynamic_cast<const D2TlcStartFrontOverlay*>(&other)) {
        GetImgOvrlist().CopyData(sf->GetImgOvrlist());
        CopyFields(*sf);
    }
    return *this;
}

D2TlcStartFrontOverlay& D2TlcStartFrontOverlay::operator=(const D2TlcStartFrontOverlay& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

std::shared_ptr<XOverlayData> D2TlcStartFrontOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<D2TlcStartFrontOverlay>(*this);
    RegionOverlay::InitRegionClone(copy.get(), keep);
    return copy;
}

void D2TlcStartFrontOverlay::Transform(const LinXForm& form)
{
    // The base class goes first, because Crossings reads the corners it has moved.
    RoiOverlay::Transform(form);
    Crossings();
    // Moved on its own (an edit or a command), the rectangle and its
    // markers must stay inside the plate's bounds.
    if (m_plate) m_plate->recalcBounds();
}

void D2TlcStartFrontOverlay::Draw(XOutput& output)
{
    RoiOverlay::Draw(output);
    // The markers appear only from the active state upwards; below it the rectangle is drawn
    // alone.
    if (GetState() >= TlcCommon::STATE_ACTIVE) m_markers.PaintOverlays2(output);
}

void D2TlcStartFrontOverlay::SetupAfterLoad()
{
    RoiOverlay::SetupAfterLoad();
    Crossings();
}

void D2TlcStartFrontOverlay::recalcBounds()
{
    RoiOverlay::recalcBounds();
    LRect bounds = m_rect;
    for (const OverlayPtr& o : m_markers)
        if (o) bounds.Union(o->GetBounds(true));
    // Empty bounds get no margin, the others 10 on each side. The sums are made in 64 bits, as a
    // right edge at INT32_MAX plus 10 would overflow 32: it stays at INT32_MAX, and a left edge of
    // INT32_MIN + 5 ends at INT32_MIN + 1.
    if (!bounds.IsEmpty()) {
        bounds.Justify();
        // Held within the coordinates' range: a damaged file may place the
        // rectangle at the very edge.
        auto at = [](int64_t v) {
            return int32_t(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
        };
        bounds = LRect(at(int64_t(bounds.Left()) - 10), at(int64_t(bounds.Top()) - 10),
                       at(int64_t(bounds.Right()) + 10), at(int64_t(bounds.Bottom()) + 10));
    }
    m_rect = bounds;
}

void D2TlcStartFrontOverlay::ParentSet(XOverlayData* parent)
{
    m_parent = parent;
    // Null when the parent is not a plate; Crossings then returns at once and keeps the last
    // results.
    m_plate = dynamic_cast<D2TlcPlateOverlay*>(parent);
}

void D2TlcStartFrontOverlay::Crossings()
{
    if (!m_plate || m_plate->DPoints().size() < 4 || m_corners.size() < 4) return;
    const DPoint a = m_plate->GetDEdge(0), b = m_plate->GetDEdge(1), d = m_plate->GetDEdge(3);
    const DPoint p0 = m_corners[0], p1 = m_corners[1], p2 = m_corners[2], p3 = m_corners[3];
    // Sides this short give no dependable line. This also covers the rectangle made by
    // StartFrontReset, whose sides are 0.8 long in the unit square: it has no markers until it is
    // transformed to a larger size.
    if ((p0 - p1).Length() <= 1 || (p0 - p3).Length() <= 1 || (p1 - p2).Length() <= 1 ||
        (p2 - p3).Length() <= 1)
        return;
    m_markers.clear();
    m_origin = a;
    const DLine ab(a, b, 1), ad(a, d, 1);
    // Each side is extended to the plate side it crosses. With A (0, 0), B (0, 100), D (100, 0)
    // and P0 (10, 10), P1 (10, 90), P2 (90, 90), P3 (90, 10), the line P0-P3 meets A-B in E (0,
    // 10) and P1-P2 meets it in F (0, 90); G is (10, 0) and H (90, 0) on A-D. Both distances are
    // then 10.
    m_pointE = Crossing(ab, DLine(p0, p3, 1));
    m_pointF = Crossing(ab, DLine(p1, p2, 1));
    m_pointG = Crossing(DLine(p0, p1, 1), ad);
    m_pointH = Crossing(DLine(p3, p2, 1), ad);
    m_axis1 = TlcCommon::Unit(b - a);
    m_axis2 = TlcCommon::Unit(d - a);
    // Negative when E lies on the far side of A, away from B; the same holds for G and D in the
    // next line.
    m_distance1 = SignedDistance(m_axis1, a, m_pointE);
    m_distance2 = SignedDistance(m_axis2, a, m_pointG);
    if (m_captionAE.IsEmpty()) {
        m_captionAE = "A - E";
        m_captionAG = "A - G";
        m_captionEF = "E - F";
        m_captionGH = "G - H";
    }
    // Holds references to the crossing points and to the local corners, so the table must not
    // outlive this call.
    struct Marker
    {
        const DPoint& from;
        const DPoint& to;
        const char* label;
    };
    const Marker markers[4] = {
        {m_pointE, p0, "E"}, {m_pointF, p1, "F"}, {m_pointG, p0, "G"}, {m_pointH, p3, "H"}};
    for (const Marker& m : markers)
        if (Defined(m.from))
            m_markers.push_back(
                std::make_shared<DLineSegmentOverlay>(m.from, m.to, SV::String(m.label), this));
    // The markers have just been made anew and know nothing of the rectangle's state, label
    // position and font, so all three are handed to them again.
    m_markers.StateSet(GetState(), true);
    m_markers.SetLabelPos(CornerLabels().GetFlags() & LABEL_POSITION);
    m_markers.SetLabelFont(GetImgOvrlist().GetLabelFont());
    // The bounds hold the markers.
    recalcBounds();
}

// Only the two position bits are replaced; the other label flags stay. The corner labels must keep
// the new bits too, because Crossings reads them from there for the next set of markers.
void D2TlcStartFrontOverlay::SetLabelPosition(uint32_t bits)
{
    CornerLabels().ClearFlags(LABEL_POSITION);
    CornerLabels().AddFlags(bits & LABEL_POSITION);
    m_markers.SetLabelPos(bits & LABEL_POSITION);
}

SV::String D2TlcStartFrontOverlay::GetDescription() const
{
    SV::String text = SV::String("Origin/Front in ") + TlcCommon::ActiveUnitName();
    // Plain lengths without a sign, unlike GetDistance1 and GetDistance2: an offset of -10 reads
    // as 10 here.
    text += StringUtil::StringPrintf("(%.0lf, ", (m_pointE - m_origin).Length());
    text += StringUtil::StringPrintf("%.0lf) - ", (m_pointG - m_origin).Length());
    text += StringUtil::StringPrintf("(%.0lf, ", (m_pointH - m_pointG).Length());
    text += StringUtil::StringPrintf("%.0lf) ", (m_pointF - m_pointE).Length());
    return text;
}

void D2TlcStartFrontOverlay::WriteToIniFile(XApp* app, const SV::String& group,
                                            const SV::String& key) const
{
    if (!app) return;
    RoiOverlay::WriteToIniFile(app, group, key);
    const ImgOverlayList& children = GetImgOvrlist();
    // The key of a child is made from its position: the axes symbol at index 0 is written under
    // the key followed by ".10000". ReadFromIniFile builds the same keys, so the order of the
    // children must not change.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->WriteToIniFile(app, group,
                                        key + "." + SV::String(int(TAG_SF_CHILDREN + i)));
}

void D2TlcStartFrontOverlay::ReadFromIniFile(XApp* app, const SV::String& group,
                                             const SV::String& key)
{
    if (!app) return;
    RoiOverlay::ReadFromIniFile(app, group, key);
    ImgOverlayList& children = GetImgOvrlist();
    // Reads only into children that are already there; none are created from the file.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->ReadFromIniFile(app, group,
                                         key + "." + SV::String(int(TAG_SF_CHILDREN + i)));
    recalcBounds();
}

// ------------------------------------------------------------ D2TlcPlateOverlay

D2TlcPlateOverlay::D2TlcPlateOverlay(OvrType type) : RoiOverlay(type)
{
    FlagSet(OVRFLAG_SCALE, true);
    recalcBounds();
    DrawFlagSet(OVRDRAW_CORNER_LABELS, true);
    CornerLabels().Setup(this, SV::String("A"), PLATE_LABELS, LABEL_STYLE_2D, 4, LPoint(0, 0));
    // Needs the plate as parent only, not its final place: the new rectangle lies in the unit
    // square. Its label position is set below, once SF() can find it.
    StartFrontReset();
    SetName(SV::String("TLC Plate"), SV::String());
    if (const auto sf = SF()) sf->SetLabelPosition(TlcCommon::LABELS_INSIDE);
}

D2TlcPlateOverlay::D2TlcPlateOverlay(const D2TlcPlateOverlay& other) : RoiOverlay(other)
{
    // Without this the copied rectangle would still refer to the source plate and compute its
    // crossings from that plate's corners.
    StartFront().ParentSet(this);
}

D2TlcPlateOverlay::~D2TlcPlateOverlay() = default;

void D2TlcPlateOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    RoiOverlay::Registrate(list, mode, user);
    if (const auto sf = SF()) list->Registrate(TAG_START_FRONT, sf.get());
}

XOverlayData& D2TlcPlateOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    RoiOverlay::operator=(other);
    if (auto* plate = dynamic_cast<const D2TlcPlateOverlay*>(&other)) {
        // Copying the child's data also brings over its pointer to the source plate, so ParentSet
        // has to come after it.
        StartFront().CopyData(plate->StartFront());
        StartFront().ParentSet(this);
    }
    return *this;
}

D2TlcPlateOverlay& D2TlcPlateOverlay::operator=(const D2TlcPlateOverlay& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

std::shared_ptr<XOverlayData> D2TlcPlateOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<D2TlcPlateOverlay>(*this);
    copy->StartFront().ParentSet(copy.get());
    // A clone starts selected and active, whatever the state of its source.
    copy->StateSet(TlcCommon::STATE_SELECTED | TlcCommon::STATE_ACTIVE, true);
    copy->FlagSet(OVRFLAG_SCALE, true);
    RegionOverlay::InitRegionClone(copy.get(), keep);
    return copy;
}

void D2TlcPlateOverlay::MoveBy(const LPoint& delta)
{
    Transform(LinXForm(DPoint(delta)));
}

void D2TlcPlateOverlay::StartFrontReset()
{
    ImgOverlayList& children = StartFront();
    children.clear();
    auto sf = std::make_shared<D2TlcStartFrontOverlay>(this);
    children.push_back(sf);
    // The inner 80 % of the unit square; far below the ROI's least size.
    sf->SetCheckIfCanBeTransformed(false);
    // Maps 0 to 0.1 and 1 to 0.9 on both axes, which leaves a tenth of the side free all round.
    // The check is off for this one step only.
    sf->Transform(LinXForm(0.8, 0, 0.1, 0, 0.8, 0.1));
    sf->SetCheckIfCanBeTransformed(true);
}

// Null when the list is empty or its first child is of another type, so callers test the result.
std::shared_ptr<D2TlcStartFrontOverlay> D2TlcPlateOverlay::SF() const
{
    const ImgOverlayList& children = StartFront();
    return children.empty() ? nullptr
                            : std::dynamic_pointer_cast<D2TlcStartFrontOverlay>(children.front());
}

SV::String D2TlcPlateOverlay::GetDescription() const
{
    // Without four corners there is no position, size or angle to tell, only the unit.
    if (m_corners.size() < 4) return SV::String("Plate in ") + TlcCommon::ActiveUnitName();
    const DPoint a = m_corners[0], b = m_corners[1], d = m_corners[3];
    // The angle between the side A -> B and the direction (0, 1), turned from radians into
    // degrees. A plate that is not rotated has B at T(0, 1) and so shows 0.
    const double degrees = double(XAngle(b - a, DPoint(0, 1))) * 180 / 3.14159265;
    return SV::String("Plate in ") + TlcCommon::ActiveUnitName() +
           StringUtil::StringPrintf("(%.0lf , %.0lf) - ", a.X(), a.Y()) +
           StringUtil::StringPrintf("(%.0lf , %.0lf) -  %.0lf", (b - a).Length(), (d - a).Length(),
                                    degrees) +
           SV::String(char(0xB0));
}

void D2TlcPlateOverlay::InitData(INITDATA_ACCESS)
{
    // To be called once the corners of the plate and its child are loaded, since the crossing
    // points are computed from both.
    RoiOverlay::SetupAfterLoad();
    // The start/front rectangle's markers exist only now.
    recalcBounds();
}
