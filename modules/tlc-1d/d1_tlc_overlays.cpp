/*
 * Keeps the origin and front lines of a TLC plate attached to it while either is moved, edited,
 * copied, drawn or loaded. The plate holds its lines in the StartFront list, and each line points
 * back to its plate through ParentSet. A line has its nodes twice: in image coordinates in its
 * region, and in plate coordinates in m_plateNodes. An edit of the line changes the region and
 * then calls UpdatePlateNodes; a change of the plate calls LinesFollow, which computes the region
 * from the plate nodes. The editor class hands the region of the edited line to the general line
 * editor.
 */
#include "modules/tlc-1d/d1_tlc_overlays.h"

#include "base/geometry/format_util.h"
#include "base/geometry/x_angle.h"
#include "framework/app/x_app.h"
#include "gui/x_output.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/output_device.h"

#include <cmath>
#include <cstdlib>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;
using LPoint = T_POINT<int32_t>;
using LRect = T_RECTANGLE<int32_t>;
using TlcCommon::Round;
using TlcCommon::Unit;

namespace {

// Label flags and styles of the overlay library's sets.
constexpr uint32_t PLATE_LABEL_LIST = 60;
constexpr uint32_t LINE_LABEL_LIST = 175;
constexpr uint32_t LABEL_STYLE = 0x10022;
constexpr uint32_t LINE_LABEL_TEXT = 289;
constexpr uint32_t LABEL_ANCHOR = 34;
constexpr uint32_t LINE_OPTIONS = 0x10200;
constexpr uint32_t TEXT_FLAGS = 0x1122;
// Node coordinates read from the settings beyond this are refused: no image
// comes near it, and the lane geometry must not overflow.
constexpr int32_t MAX_INI_COORDINATE = 1 << 24;

double Cross(const DPoint& a, const DPoint& b)
{
    // The sign tells on which side of a the vector b lies, and it is zero when the two are
    // parallel; (1,0) and (0,1) give 1.
    return a.X() * b.Y() - a.Y() * b.X();
}

int Sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Distance of p to the unbounded line through a with direction r.
double LineDistance(const DPoint& p, const DPoint& a, const DPoint& r)
{
    const double l = r.Length();
    // A zero direction describes no line, so the distance to the point a is used, which also
    // avoids the division by zero.
    return l > 0 ? std::fabs(Cross(r, p - a)) / l : (p - a).Length();
}

SV::String Number(double v)
{
    return FormatUtil::MakeDoubleString(v);
}

// The blank-separated words of a text.
std::vector<SV::String> Words(const SV::String& text)
{
    std::vector<SV::String> out;
    const char* s = text.GetStr();
    const uint16_t n = text.Len();
    uint16_t i = 0;
    while (i < n) {
        // Runs of blanks and a blank at the end give no empty words, so the node text "2 10 20 30
        // 40 " written by WriteToIniFile yields five words.
        while (i < n && s[i] == ' ')
            ++i;
        const uint16_t start = i;
        while (i < n && s[i] != ' ')
            ++i;
        if (i > start) out.emplace_back(s + start, uint16_t(i - start));
    }
    return out;
}

} // namespace

// ------------------------------------------------------------ D1TlcLineOverlay

D1TlcLineOverlay::D1TlcLineOverlay(LineLaneRegionEx* region, D1TlcPlateOverlay* plate, int isFront)
    : XOverlayData(D1TLC_TYPE_LINE), m_isFront(isFront),
      m_lineRegion(region ? region : new LineLaneRegionEx)
{
    ParentSet(plate);
    // The transformation must be in the region before UpdatePlateNodes below, which inverts it to
    // get the plate coordinates.
    if (plate) SetPlateTransform(plate->GetTransformator());
    FlagSet(OVRFLAG_MOVE | 0x2, true);
    FlagSet(0x4, false);
    SetLabelText(SV::String(isFront ? "Front Line" : "Origin Line"), LINE_LABEL_TEXT);
    DrawFlagSet(LINE_OPTIONS, true);
    UpdatePlateNodes();
    recalcBounds();
}

// The region is copied, so edits of the copy leave the source alone. The parent pointers still
// name the source's plate; whoever puts the copy into another plate must call ParentSet, as the
// plate's copy constructor does.
D1TlcLineOverlay::D1TlcLineOverlay(const D1TlcLineOverlay& other)
    : XOverlayData(other), m_parentOverlay(other.m_parentOverlay), m_plate(other.m_plate),
      m_isFront(other.m_isFront), m_lineRegion(new LineLaneRegionEx(*other.m_lineRegion)),
      m_plateNodes(other.m_plateNodes)
{
    m_parent = other.m_parentOverlay;
}

D1TlcLineOverlay::~D1TlcLineOverlay() = default;

XOverlayData& D1TlcLineOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    XOverlayData::operator=(other);
    if (auto* line = dynamic_cast<const D1TlcLineOverlay*>(&other)) {
        // The region is copied deep, while m_isFront stays, so a line keeps its role as origin or
        // front. As m_plate now names the source's plate, the plate's assignment calls ParentSet
        // afterwards.
        m_lineRegion = std::make_unique<LineLaneRegionEx>(*line->m_lineRegion);
        m_plateNodes = line->m_plateNodes;
        m_plate = line->m_plate;
    }
    return *this;
}

D1TlcLineOverlay& D1TlcLineOverlay::operator=(const D1TlcLineOverlay& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

std::shared_ptr<XOverlayData> D1TlcLineOverlay::clone(bool) const
{
    return std::make_shared<D1TlcLineOverlay>(*this);
}

LRect D1TlcLineOverlay::GetExtension() const
{
    LRect r = m_lineRegion->GetExtension();
    if (!r.IsEmpty()) {
        // The edges are put in order first, so that the margin of 30 grows outwards on each side;
        // an empty rectangle gets no margin.
        r.Justify();
        r = LRect(r.Left() - 30, r.Top() - 30, r.Right() + 30, r.Bottom() + 30);
    }
    return r.Union(GetBounds(true));
}

void D1TlcLineOverlay::SetPlateTransform(const LinXForm& form)
{
    m_lineRegion->SetTransformator(form);
}

// Takes the image nodes back through the inverse plate transformation. Every change of the
// region's nodes must be followed by this call, or the next Transform puts the old positions back.
// The plate nodes keep their fractions and Transform does not alter them, so rounding to image
// pixels does not add up over repeated plate moves.
void D1TlcLineOverlay::UpdatePlateNodes()
{
    LinXForm inverse(m_lineRegion->GetTransformator());
    inverse.Invert();
    const size_t n = m_lineRegion->size();
    m_plateNodes.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_plateNodes[i] = inverse.TranslateDouble(m_lineRegion->Pt(i));
}

// The argument is not used: the positions follow from the plate nodes and the transformation that
// SetPlateTransform put into the region before. Calling it twice therefore gives the same nodes as
// calling it once.
void D1TlcLineOverlay::Transform(const LinXForm&)
{
    LineLaneRegionEx& r = *m_lineRegion;
    while (r.size() < m_plateNodes.size())
        r.AddPoint(LPoint(0, 0), unsigned(r.size()));
    const LinXForm& t = r.GetTransformator();
    for (size_t i = 0; i < m_plateNodes.size(); ++i)
        r.SetPoint(unsigned(i), t.Translate(m_plateNodes[i]));
    recalcBounds();
}

// Returns the position nearest to the wanted one that node index may take, or its old position
// when the curve would become impossible. The end nodes stay on the plate's sides and inner nodes
// stay between their neighbours. Without a plate, or for an index past the end, the point comes
// back unchanged.
LPoint D1TlcLineOverlay::Constrain(uint32_t index, LPoint p) const
{
    const LineLaneRegionEx& r = *m_lineRegion;
    const size_t n = r.size();
    if (!m_plate || index >= n) return p;
    DPoint side, dir;
    // The side is chosen by the node's present position, not by the wanted one, so dragging an end
    // node far across the plate does not make it jump to the opposite side.
    m_plate->LineConstraint(r.Pt(index), side, dir);
    if (index == 0 || index + 1 == n) {
        p = Round(DPoint(p).ProjectToLine(side, dir));
    } else {
        const LPoint e = r.Pt(index - 1), f = r.Pt(index + 1);
        // The signs tell on which side of the lines through both neighbours, parallel to the plate
        // side, the point lies. With direction (0,100) and neighbours at x 0 and 50, x 20 gives +
        // and - and is kept; x 70 gives + twice and is pulled back to 50. The direction must not
        // be a unit vector, as truncation would wipe it out.
        const double rx = std::trunc(dir.X()), ry = std::trunc(dir.Y());
        const int se = Sign(ry * (double(p.X()) - e.X()) - (double(p.Y()) - e.Y()) * rx);
        const int sf = Sign(ry * (double(p.X()) - f.X()) - (double(p.Y()) - f.Y()) * rx);
        if (se == sf) {
            // Outside the strip between the neighbours' lines (or on both):
            // onto the nearer one.
            const DPoint q(p);
            const bool toF = LineDistance(q, DPoint(e), dir) > LineDistance(q, DPoint(f), dir);
            p = Round(DPoint(q).ProjectToLine(DPoint(toF ? f : e), dir));
        }
    }
    const unsigned short type = r.GetLineType();
    if (n == 3 && type == LANE_LINETYPE_ARC) {
        // The move is tried on a copy, so a refused one leaves the region untouched. For a chord
        // from (0,0) to (100,0), a middle node at (50,20) has its centre near (50,-52) on the
        // other side and passes; at (50,80) the centre is near (50,24) on the same side, and the
        // node keeps its old place.
        LineLaneRegionEx trial(r);
        trial.SetPoint(index, p);
        DPoint centre;
        double radius = 0;
        int turn = 0, result = -1;
        trial.Arc(centre, radius, turn, result);
        if (result != -1) {
            const DPoint first(trial.Pt(0)), chord = DPoint(trial.Pt(2)) - first;
            const int sc = Sign(Cross(chord, DPoint(Round(centre)) - first));
            const int sm = Sign(Cross(chord, DPoint(trial.Pt(1)) - first));
            // The centre on the middle node's side: more than a half circle.
            if (sc == sm) p = r.Pt(index);
        }
    } else if (n == 3 && type == LANE_LINETYPE_PARABEL) {
        LineLaneRegionEx trial(r);
        trial.SetPoint(index, p);
        std::vector<double> abc;
        // Without all three coefficients there is no parabola through the nodes, so the node stays
        // where it was.
        if (trial.ParabelParameters(abc) != 3) p = r.Pt(index);
    }
    return p;
}

void D1TlcLineOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    if (index >= m_lineRegion->size()) return;
    // Constrain has to run before the node is overwritten, since it chooses the plate side from
    // the old position and falls back to it.
    m_lineRegion->SetPoint(index, Constrain(index, point));
    UpdatePlateNodes();
    recalcBounds();
}

LPoint D1TlcLineOverlay::GetEdge(uint32_t index) const
{
    return index < m_lineRegion->size() ? m_lineRegion->Pt(index) : LPoint(0, 0);
}

uint32_t D1TlcLineOverlay::GetEdgeCount() const
{
    return uint32_t(m_lineRegion->size());
}

void D1TlcLineOverlay::RemoveEdge(uint32_t index)
{
    // The first and last nodes tie the line to the two plate sides and cannot be removed; of four
    // nodes only 1 and 2 can.
    if (index == 0 || size_t(index) + 1 >= m_lineRegion->size()) return;
    m_lineRegion->RemovePoint(index);
    UpdatePlateNodes();
    recalcBounds();
}

void D1TlcLineOverlay::InsertEdge(uint32_t index, const LPoint& point)
{
    // An index equal to the number of nodes is accepted and appends. The point is taken as given,
    // without Constrain.
    if (!m_lineRegion->CanAddPoint(int(index), 0) || index > m_lineRegion->size()) return;
    m_lineRegion->AddPoint(point, index);
    UpdatePlateNodes();
    recalcBounds();
}

void D1TlcLineOverlay::MoveEdgeBy(uint32_t index, const LPoint& delta)
{
    SetEdge(index, GetEdge(index) + delta);
}

// Shifts the whole line by one common vector, so its shape is kept. With the plate selected the
// delta is used as it is; otherwise it is cut down to what the first node may do. On a plate with
// vertical sides a delta of (8,5) then becomes (0,5).
void D1TlcLineOverlay::MoveBy(const LPoint& delta)
{
    LineLaneRegionEx& r = *m_lineRegion;
    if (r.size() == 0) return;
    LPoint shift = delta;
    if (m_plate && !m_plate->IsSelected()) {
        // The first node slides along its plate side; the line follows it.
        const LPoint node = r.Pt(0);
        const DPoint plateNode = m_plateNodes.empty() ? DPoint() : m_plateNodes[0];
        SetEdge(0, node + delta);
        shift = r.Pt(0) - node;
        // SetEdge was only a trial to measure the allowed shift. The node goes back, because the
        // loop below shifts all nodes and would move this one twice.
        r.SetPoint(0, node);
        if (!m_plateNodes.empty()) m_plateNodes[0] = plateNode;
    }
    for (size_t i = 0; i < r.size(); ++i)
        r.SetPoint(unsigned(i), r.Pt(i) + shift);
    UpdatePlateNodes();
    recalcBounds();
}

LPoint D1TlcLineOverlay::GetLabelAnchor(const XOutput* output) const
{
    const LineLaneRegionEx& r = *m_lineRegion;
    if (r.size() == 0) return LPoint(0, 0);
    const DPoint node(r.Pt(0));
    if (!m_parentOverlay) return r.Pt(0);
    const DPoint corner(m_parentOverlay->GetEdge(m_isFront ? 1 : 0));
    // Without an output device the text size stays zero, both offsets vanish, and the anchor is
    // the first node itself.
    double w = 0, h = 0;
    if (output && output->GetOutputDevice()) {
        const T_SIZE<short> text = output->GetOutputDevice()->GetTextSize(m_label.GetText());
        const T_SIZE<int32_t> raw = output->toRaw(text);
        w = std::abs(double(raw.Width()));
        h = std::abs(double(raw.Height()));
    }
    const double big = std::max(w, h), small = std::min(w, h);
    // The label is moved off the line towards the plate corner and along the first segment. For a
    // text of 60 x 10, a node at (0,50), the corner at (0,0) and the next node at (100,50), the
    // offsets are (0,-7) and (60,0), and the anchor is (60,43).
    const DPoint n = Unit(corner - node) * (0.7 * small);
    const DPoint s = r.size() >= 2 ? Unit(DPoint(r.Pt(1)) - node) * big : DPoint();
    DPoint anchor = node + s + n;
    // Closer to the plate than half the text height the label would collide with it, so it goes to
    // the other side of the line.
    if (m_parentOverlay->GetExactDistance(anchor) < small / 2) {
        DPoint mirrored = n;
        mirrored.MirrorAt(s);
        anchor = node + s + mirrored;
    }
    return Round(anchor);
}

void D1TlcLineOverlay::Draw(XOutput& output)
{
    m_lineRegion->Draw(output, output.GetPen(), 4);
    if (HasAllDrawFlags(OVRDRAW_CORNER_LABELS)) CornerLabelsDraw(output);
}

void D1TlcLineOverlay::Paint(XOutput& output)
{
    if (!IsSelected()) {
        XOverlayData::Paint(output);
        return;
    }
    // The pen and font of the selected state are set for this line only and put back at the end,
    // so whatever is painted next on the same output does not inherit them.
    const SV::Pen pen = output.GetPen();
    const SV::Font font = output.GetFont();
    SV::Pen own = pen;
    SV::Font ownFont = font;
    ChangePenAndColor(GetState(), own, ownFont, output);
    XOverlayData::Paint(output);
    output.ChangePen(pen);
    output.ChangeFont(font);
}

void D1TlcLineOverlay::DrawExtensions(XOutput& output)
{
    const LineLaneRegionEx& r = *m_lineRegion;
    if (!HasLabel() || r.size() < 2 || !output.GetOutputDevice()) return;
    const LPoint anchor = GetLabelAnchor(&output);
    const double angle = XAngle(DPoint(r.Pt(1)) - DPoint(r.Pt(0)), DPoint(1, 0)).Phase2();
    // The text runs along the first segment; the angle is in tenths of a degree, so a quarter turn
    // is 900.
    int32_t tenths = int32_t(angle * 3600 / XAngle::TWO_PI) % 3600;
    // Never upside down on the screen.
    for (int turn = 0; turn < 2; ++turn) {
        // The test uses the angle on the device, since a turned output can change it. Where the
        // device keeps angles, 2000 is turned to 200 and accepted. Should neither position pass,
        // the second half turn restores the first angle.
        const short device = output.AngleToDevice(short(tenths));
        if (device <= 900 || device >= 2700) break;
        tenths = (tenths + 1800) % 3600;
    }
    LRect drawn(0, 0, LRect::EMPTY, LRect::EMPTY);
    output.DrawText(anchor, m_label.GetText(), output.GetFont(), int32_t(TEXT_FLAGS), short(tenths),
                    &drawn);
    m_label.SetBounds(drawn);
}

bool D1TlcLineOverlay::IsHit(const LPoint& point, const T_SIZE<int32_t>& tolerance) const
{
    return (m_lineRegion->Check(point, tolerance) & 0xFFFF) != 0;
}

bool D1TlcLineOverlay::IsHit(const LRect& rect) const
{
    const int32_t right = rect.Right() == LRect::EMPTY ? rect.Left() : rect.Right();
    const int32_t bottom = rect.Bottom() == LRect::EMPTY ? rect.Top() : rect.Bottom();
    // The rectangle becomes a point with a tolerance: 10 to 30 by 40 to 44 is tested as (20,42)
    // with (10,2). A missing right or bottom edge counts as zero extent, and 64 bits keep the sums
    // and differences from overflowing.
    const int64_t cx = (int64_t(rect.Left()) + right) / 2, cy = (int64_t(rect.Top()) + bottom) / 2;
    const int64_t hw = std::llabs(int64_t(right) - rect.Left()) / 2;
    const int64_t hh = std::llabs(int64_t(bottom) - rect.Top()) / 2;
    return IsHit(LPoint(int32_t(cx), int32_t(cy)), T_SIZE<int32_t>(int32_t(hw), int32_t(hh)));
}

XOverlayEditor* D1TlcLineOverlay::CreateEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& self)
{
    return new D1TlcLineOverlayEditor(output, self);
}

// Rebuilds what is derived from the region after its nodes were replaced from outside. The plate's
// transformation has to be set before.
void D1TlcLineOverlay::SetupAfterLoad()
{
    UpdatePlateNodes();
    recalcBounds();
}

void D1TlcLineOverlay::recalcBounds()
{
    const LineLaneRegionEx& r = *m_lineRegion;
    // With fewer than two nodes there is no line, and the previous bounds stay.
    if (r.size() < 2) return;
    LRect bounds(0, 0, LRect::EMPTY, LRect::EMPTY);
    for (size_t i = 0; i < r.size(); ++i) {
        const LPoint p = r.Pt(i);
        bounds.Union(LRect(p.X(), p.Y(), p.X(), p.Y()));
    }
    m_rect = bounds;
}

void D1TlcLineOverlay::ParentSet(XOverlayData* parent)
{
    m_parent = parent;
    m_parentOverlay = parent;
    // Any parent that is not a plate leaves m_plate null, and Constrain then lets nodes move
    // freely.
    m_plate = dynamic_cast<D1TlcPlateOverlay*>(parent);
}

unsigned short D1TlcLineOverlay::GetLineType() const
{
    return m_lineRegion->GetLineType();
}

void D1TlcLineOverlay::SetLineType(unsigned short type)
{
    m_lineRegion->SetLineType(type);
}

SV::String D1TlcLineOverlay::Description(bool withUnit) const
{
    SV::String text;
    switch (GetLineType()) {
    case LANE_LINETYPE_PARABEL:
        text = "Parabolic ";
        break;
    case LANE_LINETYPE_ARC:
        text = "Circlular ";
        break;
    case LANE_LINETYPE_POLYLINE:
        text = "Polygonial ";
        break;
    default:
        break;
    }
    text += m_isFront ? "Front " : "Origin ";
    if (withUnit) text += SV::String(" in ") + TlcCommon::ActiveUnitName();
    const LineLaneRegionEx& r = *m_lineRegion;
    const DPoint a = m_plate ? m_plate->GetA() : DPoint();
    const DPoint b = m_plate ? m_plate->GetB() : DPoint();
    const DPoint first = r.size() ? DPoint(r.Pt(0)) : DPoint();
    const DPoint last = r.size() ? DPoint(r.Pt(r.size() - 1)) : DPoint();
    // The two numbers are the distances from corner A to the first node and from corner B to the
    // last, for the front line as well. With A (0,0), B (100,0) and a line from (0,30) to (100,40)
    // they are 30 and 40.
    text +=
        SV::String(" (") + Number((a - first).Length()) + "," + Number((b - last).Length()) + ") ";
    return text;
}

void D1TlcLineOverlay::WriteToIniFile(XApp* app, const SV::String&, const SV::String& key) const
{
    if (!app) return;
    const LineLaneRegionEx& r = *m_lineRegion;
    app->WriteKey(key + ".flags", int32_t(r.GetFlags()));
    // The text is the node count followed by x and y of each node: a line from (10,20) to (30,40)
    // becomes "2 10 20 30 40 ". ReadFromIniFile relies on this order.
    SV::String nodes = SV::String(int32_t(r.size())) + " ";
    for (size_t i = 0; i < r.size(); ++i)
        nodes += SV::String(int32_t(r.X(i))) + " " + SV::String(int32_t(r.Y(i))) + " ";
    app->WriteKey(key + ".nodes", nodes);
    app->WriteKey(key + ".id", int32_t(r.GetId()));
    app->WriteKey(key + ".type", short(r.GetType()));
}

void D1TlcLineOverlay::ReadFromIniFile(XApp* app, const SV::String&, const SV::String& key)
{
    if (!app) return;
    LineLaneRegionEx& r = *m_lineRegion;
    r.SetFlags(app->ReadKey(key + ".flags", int32_t(0)));
    const std::vector<SV::String> words = Words(app->ReadKey(key + ".nodes", SV::String("0")));
    const int32_t count = words.empty() ? 0 : words[0].ToLong();
    // A text that does not hold as many nodes as it counts, or a count no
    // line can have, leaves the nodes.
    if (count >= 2 && count <= MAX_INI_NODES && words.size() >= size_t(count) * 2 + 1) {
        std::vector<LPoint> points;
        bool inRange = true;
        for (int32_t i = 0; i < count && inRange; ++i) {
            const int32_t x = words[size_t(i) * 2 + 1].ToLong();
            const int32_t y = words[size_t(i) * 2 + 2].ToLong();
            // The absolute value is taken in 64 bits, because the smallest 32-bit number has no
            // positive counterpart.
            inRange = std::abs(int64_t(x)) <= MAX_INI_COORDINATE &&
                      std::abs(int64_t(y)) <= MAX_INI_COORDINATE;
            points.emplace_back(x, y);
        }
        // The old nodes are removed only after all new ones passed, so a single bad coordinate
        // leaves the line as it was.
        if (inRange) {
            while (r.size() > 0)
                r.RemovePoint(unsigned(r.size() - 1));
            for (const LPoint& p : points)
                r.AddPoint(p, unsigned(r.size()));
        }
    }
    r.SetId(app->ReadKey(key + ".id", int32_t(0)));
    r.SetType(app->ReadKey(key + ".type", short(1)));
    SetupAfterLoad();
}

// ------------------------------------------------------ D1TlcLineOverlayEditor

D1TlcLineOverlayEditor::D1TlcLineOverlayEditor(XOutput& output, const OverlayPtr& overlay)
    : LineOverlayEditor(output, overlay)
{
}

D1TlcLineOverlayEditor::~D1TlcLineOverlayEditor() = default;

const LineLaneRegion& D1TlcLineOverlayEditor::GetLineLaneRegion() const
{
    if (auto* line = dynamic_cast<const D1TlcLineOverlay*>(m_work.get())) return *line->GetRegion();
    return LineOverlayEditor::GetLineLaneRegion();
}

// Returns the region inside the overlay being edited, not a copy, so what the base editor changes
// lands directly in that line.
LineLaneRegion& D1TlcLineOverlayEditor::GetLineLaneRegion()
{
    if (auto* line = dynamic_cast<D1TlcLineOverlay*>(m_work.get())) return *line->GetRegion();
    return LineOverlayEditor::GetLineLaneRegion();
}

void D1TlcLineOverlayEditor::ClipRect(const LineLaneRegion*, unsigned int, LPoint&, LRect& clip)
{
    // The clip rectangle is handed back empty and the point untouched; the limits for nodes are
    // those of D1TlcLineOverlay::Constrain.
    clip = LRect(0, 0, LRect::EMPTY, LRect::EMPTY);
}

// ----------------------------------------------------------- D1TlcPlateOverlay

D1TlcPlateOverlay::D1TlcPlateOverlay(OvrType type) : RoiOverlay(type)
{
    FlagSet(OVRFLAG_SCALE, true);
    recalcBounds();
    DrawFlagSet(OVRDRAW_CORNER_LABELS, true);
    CornerLabels().Setup(this, SV::String("A"), PLATE_LABEL_LIST, LABEL_STYLE, 4, LPoint(0, 0));
    StartFrontReset();
    // The texts go on by label index, which runs A, D, C, B and not in alphabetical order.
    static const char* const names[4] = {"A", "D", "C", "B"};
    for (int32_t i = 0; i < CornerLabels().GetCount() && i < 4; ++i)
        CornerLabels()[i].SetText(SV::String(names[i]), LABEL_ANCHOR);
}

D1TlcPlateOverlay::D1TlcPlateOverlay(const D1TlcPlateOverlay& other) : RoiOverlay(other)
{
    // Copied lines still point to the other plate; without this they would be constrained by its
    // sides.
    StartFront().ParentSet(this);
}

D1TlcPlateOverlay::~D1TlcPlateOverlay() = default;

void D1TlcPlateOverlay::Registrate(XLoadList* list, short mode, void* user)
{
    RoiOverlay::Registrate(list, mode, user);
    // The tags 202 and 203 tell the origin region from the front region, so they must not change
    // for data already stored. Plate nodes are not registered here; InitData derives them again.
    if (LineLaneRegionEx* start = StartEx()) RegistrateLineLaneRegion(list, mode, 202, start);
    if (LineLaneRegionEx* front = FrontEx()) RegistrateLineLaneRegion(list, mode, 203, front);
}

XOverlayData& D1TlcPlateOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    DRectangleOverlay::operator=(other);
    if (auto* plate = dynamic_cast<const D1TlcPlateOverlay*>(&other)) {
        StartFront().CopyData(plate->StartFront());
        // Assigning a line also takes over the source's m_plate, so the lines are tied to this
        // plate again.
        StartFront().ParentSet(this);
    }
    return *this;
}

D1TlcPlateOverlay& D1TlcPlateOverlay::operator=(const D1TlcPlateOverlay& other)
{
    operator=(static_cast<const XOverlayData&>(other));
    return *this;
}

std::shared_ptr<XOverlayData> D1TlcPlateOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<D1TlcPlateOverlay>(*this);
    copy->StartFront().ParentSet(copy.get());
    copy->StateSet(TlcCommon::STATE_SELECTED | TlcCommon::STATE_ACTIVE, true);
    RegionOverlay::InitRegionClone(copy.get(), keep);
    return copy;
}

// Carries the lines along after the plate has changed. The callers run the base class first,
// because the transformation read here must already be the new one. The plate nodes stay as they
// are, so the lines keep their place on the plate.
void D1TlcPlateOverlay::LinesFollow()
{
    for (const OverlayPtr& o : StartFront())
        if (auto* line = dynamic_cast<D1TlcLineOverlay*>(o.get())) {
            line->SetPlateTransform(GetTransformator());
            line->Transform(LinXForm());
        }
    recalcBounds();
}

void D1TlcPlateOverlay::MoveBy(const LPoint& delta)
{
    DRectangleOverlay::MoveBy(delta);
    LinesFollow();
}

void D1TlcPlateOverlay::ScaleBy(double x, double y, bool xZero, bool yZero)
{
    DRectangleOverlay::ScaleBy(x, y, xZero, yZero);
    LinesFollow();
}

void D1TlcPlateOverlay::Transform(const LinXForm& form)
{
    DRectangleOverlay::Transform(form);
    LinesFollow();
}

const DPoint& D1TlcPlateOverlay::Corner(size_t i) const
{
    // The fallback is static so that the returned reference stays valid for an index out of range.
    static const DPoint none;
    return i < m_corners.size() ? m_corners[i] : none;
}

// Replaces both lines by straight ones on the plate's edges, the origin from A to B and the front
// from D to C. The order matters: Start and Front find their line by its position in the list, and
// first nodes lie on side AD, last nodes on side BC. Pointers to the earlier lines held elsewhere
// do not follow.
void D1TlcPlateOverlay::StartFrontReset()
{
    if (m_corners.size() < 4) recalcBounds();
    ImgOverlayList& lines = StartFront();
    lines.clear();
    struct Side
    {
        DPoint from, to;
        const char* labels;
    };
    const Side sides[2] = {{GetA(), GetB(), "E"}, {GetD(), GetC(), "G"}};
    for (int front = 0; front < 2; ++front) {
        auto* region = new LineLaneRegionEx(sides[front].from, sides[front].to, 0, 1, 1);
        region->SetLineType(LANE_LINETYPE_POLYLINE);
        auto line = std::make_shared<D1TlcLineOverlay>(region, this, front);
        line->DrawFlagSet(OVRDRAW_CORNER_LABELS, true);
        line->CornerLabels().Setup(line.get(), SV::String(sides[front].labels), LINE_LABEL_LIST,
                                   LABEL_STYLE, 2, LPoint(0, 0));
        lines.push_back(line);
    }
}

std::shared_ptr<D1TlcLineOverlay> D1TlcPlateOverlay::Start() const
{
    const ImgOverlayList& l = StartFront();
    return l.size() > 0 ? std::dynamic_pointer_cast<D1TlcLineOverlay>(l[0]) : nullptr;
}

std::shared_ptr<D1TlcLineOverlay> D1TlcPlateOverlay::Front() const
{
    const ImgOverlayList& l = StartFront();
    return l.size() > 1 ? std::dynamic_pointer_cast<D1TlcLineOverlay>(l[1]) : nullptr;
}

LineLaneRegionEx* D1TlcPlateOverlay::StartEx() const
{
    const auto line = Start();
    return line ? line->GetRegion() : nullptr;
}

LineLaneRegionEx* D1TlcPlateOverlay::FrontEx() const
{
    const auto line = Front();
    return line ? line->GetRegion() : nullptr;
}

// Image y grows downwards, so (0,-1) reads "bottom to top". A horizontal part takes precedence
// over a vertical one, and a zero vector gives an empty text.
SV::String D1TlcPlateOverlay::GetRunDirectionString() const
{
    const DPoint v = DPointRunDirection();
    if (v.X() < 0) return SV::String("right to left");
    if (v.X() > 0) return SV::String("left to right");
    if (v.Y() < 0) return SV::String("bottom to top");
    if (v.Y() > 0) return SV::String("top to bottom");
    return SV::String();
}

SV::String D1TlcPlateOverlay::GetDescription() const
{
    const DPoint a = GetA();
    SV::String text = SV::String("Plate in ") + TlcCommon::ActiveUnitName() + " ";
    text += SV::String("(") + Number(a.X()) + " , " + Number(a.Y()) + ") - ";
    // The lengths are those of the sides AD and AB, in this order; the angle below is measured
    // between AD and the y axis, so an upright plate shows 0.
    text += SV::String("(") + Number((GetD() - a).Length()) + " , " +
            Number((GetB() - a).Length()) + ") - ";
    const double degrees = double(XAngle(GetD() - a, DPoint(0, 1))) * 180 / 3.14159265;
    text += Number(degrees) + SV::String(char(0xB0)) + " ";
    text += GetRunDirectionString() + " ";
    if (const auto start = Start()) text += start->Description(false);
    if (const auto front = Front()) text += front->Description(false);
    return text;
}

void D1TlcPlateOverlay::LineConstraint(const LPoint& node, DPoint& side, DPoint& direction) const
{
    const DPoint p(node);
    const double toAD = LineDistance(p, GetA(), GetD() - GetA());
    const double toCB = LineDistance(p, GetC(), GetB() - GetC());
    // A node equally far from both sides goes to AD. With AD at x 0 and CB at x 100, a node at 30
    // belongs to AD and one at 70 to CB. The two directions may run opposite ways, since Constrain
    // only compares signs and projects.
    if (toAD <= toCB) {
        side = GetA();
        direction = GetD() - GetA();
    } else {
        side = GetC();
        direction = GetB() - GetC();
    }
}

// After loading, the image nodes are what counts and the plate nodes are derived from them, the
// reverse of LinesFollow. The first recalcBounds comes before the lines take the transformation,
// and SetupAfterLoad needs that transformation in turn. The label location of the lines is taken
// from the plate.
void D1TlcPlateOverlay::InitData(INITDATA_ACCESS)
{
    recalcBounds();
    const bool inside = TlcCommon::LabelsInside(*this);
    for (const OverlayPtr& o : StartFront())
        if (auto* line = dynamic_cast<D1TlcLineOverlay*>(o.get())) {
            line->SetPlateTransform(GetTransformator());
            line->SetupAfterLoad();
            TlcCommon::SetLabelsInside(line->CornerLabels(), inside);
        }
    recalcBounds();
}
