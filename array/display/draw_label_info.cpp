// Placing and drawing the row and column labels of an array grid.
#include "array/display/draw_grid_visitor.h"

#include "array/display/edge_form.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cmath>

namespace {

using Point = DrawLabelInfo::Point;

// Alignment of a label by the outline's orientation and the side.
constexpr int32_t kAlign[8][4] = {
    // left, right, top, bottom
    {0x24, 0x21, 0x42, 0x12}, {0x24, 0x21, 0x12, 0x42}, {0x42, 0x12, 0x21, 0x24},
    {0x12, 0x42, 0x21, 0x24}, {0x21, 0x24, 0x12, 0x42}, {0x21, 0x24, 0x42, 0x12},
    {0x12, 0x42, 0x24, 0x21}, {0x42, 0x12, 0x24, 0x21},
};

// Rebuilds the alignment bits under 0x77 from pairs of {old bit, new bit}. Each test reads the
// incoming flags and not the result, so a bit that has just been turned is not turned again. With
// the quarter map of UprightAlign, 0x24 gives 0x10 for its 0x04 and 0x02 for its 0x20, together
// 0x12.
int32_t Turn(int32_t flags, const int32_t (&map)[4][2])
{
    // Bits outside 0x77 are no alignment bits here and pass through unchanged.
    int32_t out = flags & ~0x77;
    for (const auto& m : map)
        if (flags & m[0]) out |= m[1];
    // 0x02 and 0x20 change places in either turn, so they are handled here and not in the maps.
    if (flags & 0x02) out |= 0x20;
    if (flags & 0x20) out |= 0x02;
    return out;
}

// Interpolated coordinate c of the point on a..b at coordinate t of the
// axis (ta, tb), truncating toward zero; a itself when the side has no
// extent along the axis.
int32_t Interpolate(int32_t a, int32_t b, int32_t t, int32_t ta, int32_t tb)
{
    if (ta == tb) return a;
    // The product is formed in 64 bits, since two raw coordinates multiplied can exceed 32.
    // Nothing clamps t: for a=0, b=10 and an axis from 0 to 20, t=5 gives 2 and t=25 gives 12, a
    // point beyond b.
    return int32_t(a + int64_t(b - a) * (int64_t(t) - ta) / (int64_t(tb) - ta));
}

// Whether a label of n letters anchored at a raw point may fall into the
// part of the output being painted: its box reaches no further from the
// anchor than its width and height, each letter at most two font heights
// wide.
class LabelReach
{
public:
    // Keeps a reference to the output, so the object must not outlive it. The painted rectangle
    // and font height are taken once here, which lets one object serve many labels.
    LabelReach(const XOutput& output, const SV::Font& font) : m_output(output)
    {
        m_clipped = DrawGridVisitor::PaintedDeviceRect(output, m_rect);
        m_height = std::max<int32_t>(DrawLabelInfo::DeviceFont(output, font).GetSize().Height(), 1);
    }
    bool MayReach(const Point& anchor, size_t letters) const
    {
        // With no limited part to paint, no label can be ruled out; with an empty one, every label
        // is.
        if (!m_clipped) return true;
        if (m_rect.IsEmpty()) return false;
        const SV::T_POINT<short> at = m_output.toDevice(anchor);
        // The same reach is used in all four directions, because the alignment may put the text on
        // either side of the anchor. A height of 10 and 3 letters give 2 * 10 * 4 = 80, plus
        // kStrokeReach. The 64-bit type keeps the sums below from overflowing.
        const int64_t e = 2 * m_height * (int64_t(letters) + 1) + DrawGridVisitor::kStrokeReach;
        return at.X() + e >= m_rect.Left() && at.X() - e <= m_rect.Right() &&
               at.Y() + e >= m_rect.Top() && at.Y() - e <= m_rect.Bottom();
    }

private:
    const XOutput& m_output;
    bool m_clipped = false;
    SV::T_RECTANGLE<short> m_rect;
    int32_t m_height = 1;
};

// No spot label is longer than this many letters for the first look.
constexpr size_t kLongestSpotLabel = 32;

} // namespace

// ------------------------------------------------------------ label info

DrawLabelInfo::DrawLabelInfo() : m_font(SV::String("Arial"), SV::T_SIZE<short>(0, 60))
{
    m_font.ChangeTransparent(true);
}

DrawLabelInfo::DrawLabelInfo(const SV::Font& font, uint16_t flags, short rotation)
    : m_font(font), m_flags(flags), m_rotation(rotation)
{
}

// The mask can only take flags away. Callers pass ~SIDES | side to leave a single side; if that
// side was not set in the source, none remains and GetDrawTextAlignInfo returns false.
DrawLabelInfo::DrawLabelInfo(const DrawLabelInfo& other, uint16_t mask)
    : m_font(other.m_font), m_flags(uint16_t(other.m_flags & mask)), m_rotation(other.m_rotation)
{
}

bool DrawLabelInfo::DrawLevel(short level) const
{
    switch (level) {
    case 1:
        return HasFlags(LEVEL_1);
    case 2:
        return HasFlags(LEVEL_2);
    case 3:
        return HasFlags(LEVEL_3);
    default:
        return false;
    }
}

// Asks about the levels with higher numbers, those nested further in. Any level other than 1 or 2
// answers false.
bool DrawLabelInfo::DrawAboveLevel(short level) const
{
    if (level == 1) return HasFlags(LEVEL_2 | LEVEL_3);
    if (level == 2) return HasFlags(LEVEL_3);
    return false;
}

// Combines op into the stored rotation and returns the new value. An even rotation adds op, an odd
// one subtracts it. The double modulo brings negative results back into 0 to 7: rotation 1 with op
// 3 gives -2 and then 6, while rotation 2 with op 3 gives 5.
short DrawLabelInfo::OpRot(short op)
{
    const int r = m_rotation;
    m_rotation = short((r & 1) ? ((r - op + 8) % 8 + 8) % 8 : ((r + op) % 8 + 8) % 8);
    return m_rotation;
}

// Converts a stored font, whose size is in tenths of a logical unit, to device pixels by way of
// raw units. The font passed in is left as it is; a changed copy is returned.
SV::Font DrawLabelInfo::DeviceFont(const XOutput& output, const SV::Font& font)
{
    const SV::T_SIZE<short> stored = font.GetSize();
    SV::T_SIZE<int32_t> raw =
        output.LogicToRaw(DSize(stored.Width() / 10.0, stored.Height() / 10.0), 8);
    // On a swapped output the raw axes are exchanged, so width and height trade places before they
    // are scaled to the device.
    if (output.IsSwapped()) raw = SV::T_SIZE<int32_t>(raw.Height(), raw.Width());
    const DSize dev = output.toDevice(DSize(raw.Width(), raw.Height()));
    // Rounds and limits to what a short can hold, so a strong zoom cannot wrap the size to a
    // negative number.
    auto px = [](double v) { return short(std::clamp(std::lround(v), 0L, 0x7FFFL)); };
    // A label never vanishes into the font's default height.
    SV::Font f(font);
    // Only the height is raised to at least 1. The width may stay 0, as it is in the default font.
    f.ChangeSize(SV::T_SIZE<short>(px(dev.Width()), std::max<short>(px(dev.Height()), 1)));
    f.ChangeTransparent(true);
    f.ChangeAlign(SV::ALIGN_BASELINE);
    return f;
}

// Gives the alignment that horizontal text needs to lie on the same side of its anchor as the
// turned text did. Orientation is in tenths of a degree: 451 to 1350 counts as a quarter turn and
// 2151 to 3149 as three quarters; everything else, upside down included, keeps its flags. At 2700,
// 0x24 becomes 0x42.
int32_t DrawLabelInfo::UprightAlign(int32_t flags, short orientation)
{
    if (orientation >= 451 && orientation <= 1350) {
        static constexpr int32_t quarter[4][2] = {
            {0x04, 0x10}, {0x40, 0x04}, {0x10, 0x01}, {0x01, 0x40}};
        return Turn(flags, quarter);
    }
    if (orientation >= 2151 && orientation <= 3149) {
        static constexpr int32_t three[4][2] = {
            {0x40, 0x01}, {0x01, 0x10}, {0x10, 0x04}, {0x04, 0x40}};
        return Turn(flags, three);
    }
    return flags;
}

// Changes the caller's info in place: afterwards it holds device values and no orientation.
void DrawLabelInfo::DrawUpright(XOutput& output, const SV::String& text, DrawTextAlignInfo& info)
{
    output.toDevice(info);
    // Must run before the orientation is cleared, since the turn of the flags is chosen from it.
    info.flags = UprightAlign(info.flags, info.orientation);
    info.orientation = 0;
    // Over the spots, the label's colour stands out from what lies below.
    info.flags |= XTEXT_DEVICE_SIZE | XTEXT_TRANSPARENT | XTEXT_CONTRAST;
    output.DrawText(text, info);
}

// Finds the anchor and alignment for one side of the outline. Sides are the corner pairs 0-1 left,
// 2-3 right, 0-3 top and 1-2 bottom. Without a reference the anchor is the middle of the side.
// Returns false when no side flag is set; position and flags are then untouched, though the font
// fields are already filled.
bool DrawLabelInfo::GetDrawTextAlignInfo(DrawTextAlignInfo& info, const Point* corners,
                                         const Point* reference) const
{
    info.font = m_font;
    info.fontSize = m_font.GetSize();
    info.orientation = 0;
    const short o = GetEdgesRotOp(corners);
    int side;
    int a, b;
    // Only the first side set counts, in the order left, right, top, bottom. A caller that wants
    // several sides must ask with one flag at a time.
    if (m_flags & LEFT)
        side = 0, a = 0, b = 1;
    else if (m_flags & RIGHT)
        side = 1, a = 2, b = 3;
    else if (m_flags & TOP)
        side = 2, a = 0, b = 3;
    else if (m_flags & BOTTOM)
        side = 3, a = 1, b = 2;
    else
        return false;
    const Point& A = corners[a];
    const Point& B = corners[b];
    Point anchor((A.X() + B.X()) / 2, (A.Y() + B.Y()) / 2);
    if (reference) {
        // Left and right run along y, top and bottom along x, in an
        // outline not turned by a quarter.
        const bool alongY = (side <= 1) != ((o & 2) != 0 && o >= 0);
        // Takes the reference's coordinate along the side and finds the point of the side level
        // with it. For a left side from (0,0) to (20,100) and a reference at y 50, the anchor is
        // (10,50). Orientations 2, 3, 6 and 7 are the quarter-turned ones; the test for o >= 0
        // matters because -1 also has bit 2 set.
        const int32_t t = alongY ? reference->Y() : reference->X();
        const int32_t ta = alongY ? A.Y() : A.X(), tb = alongY ? B.Y() : B.X();
        anchor = Point(Interpolate(A.X(), B.X(), t, ta, tb), Interpolate(A.Y(), B.Y(), t, ta, tb));
    }
    info.position = anchor;
    // An outline without a clear orientation (-1) is aligned like orientation 0. Bits outside 0x77
    // are kept, so the caller must have initialised flags.
    info.flags = (info.flags & ~0x77) | kAlign[o >= 0 && o < 8 ? o : 0][side];
    return true;
}

void DrawLabelInfo::DrawLabel(XOutput& output, const SV::String& text, const Point* corners,
                              const Point* reference) const
{
    DrawTextAlignInfo info;
    info.flags = 0x11;
    if (!GetDrawTextAlignInfo(info, corners, reference)) return;
    // A label wholly outside what is painted is not drawn.
    if (!LabelReach(output, m_font).MayReach(info.position, size_t(text.Len()))) return;
    info.font = DeviceFont(output, m_font);
    DrawUpright(output, text, info);
}

// Labels the border spots only: row 0 for the top, the last row for the bottom, the first and last
// columns for left and right. Each label sits on the outline's side, level with its spot.
void DrawLabelInfo::DrawSpotLabels(XOutput& output, const GridSpottingMatrix& matrix,
                                   const Point* corners, bool diagram) const
{
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    const LabelReach reach(output, m_font);
    auto draw = [&](uint16_t side, short row, short col,
                    SV::String (GridSpottingMatrix::*text)(short, short, const GridDot*) const) {
        const GridDot* dot = matrix.Dot(row, col);
        if (!dot) return;
        // Narrowed to one side, because the placement would otherwise take the first side set for
        // every label.
        const DrawLabelInfo one(*this, uint16_t(~SIDES | side));
        const Point at = diagram ? dot->GetDiagramPos() : dot->GetPosition();
        // Far from what is painted, the label's text is not even formed.
        DrawTextAlignInfo place;
        place.flags = 0x11;
        // Tests with the assumed longest label, so a spot may pass here and still be dropped by
        // DrawLabel, which tests again with the real length.
        if (one.GetDrawTextAlignInfo(place, corners, &at) &&
            !reach.MayReach(place.position, kLongestSpotLabel))
            return;
        one.DrawLabel(output, (matrix.*text)(row, col, dot), corners, &at);
    };
    if (m_flags & TOP)
        for (short c = 0; c < cols; ++c)
            draw(TOP, 0, c, &GridSpottingMatrix::GetTopLabelText);
    if (m_flags & LEFT)
        for (short r = 0; r < rows; ++r)
            draw(LEFT, r, 0, &GridSpottingMatrix::GetLeftLabelText);
    if (m_flags & RIGHT)
        for (short r = 0; r < rows; ++r)
            draw(RIGHT, r, short(cols - 1), &GridSpottingMatrix::GetRightLabelText);
    if (m_flags & BOTTOM)
        for (short c = 0; c < cols; ++c)
            draw(BOTTOM, short(rows - 1), c, &GridSpottingMatrix::GetBottomLabelText);
}

SV::T_SIZE<short> DrawLabelInfo::GetLabelSize(XOutput& output, const SV::String& text) const
{
    SV::OutputDevice* device = output.GetOutputDevice();
    if (!device) return SV::T_SIZE<short>(0, 0);
    // Measured with the same device font that DrawLabel uses, so the size is in pixels; the
    // device's former font is put back afterwards.
    const SV::Font old = device->ChangeFont(DeviceFont(output, m_font));
    const SV::T_SIZE<short> size = device->GetTextSize(text);
    device->ChangeFont(old);
    return size;
}

// ---------------------------------------------------------- label visitor

DrawLabelVisitor::DrawLabelVisitor(XOutput& output, short level, const DrawLabelInfo& info)
    : m_output(output), m_level(level), m_info(info)
{
}

DrawLabelVisitor::~DrawLabelVisitor() = default;

// Sets font and pen for the whole traversal and restores both afterwards. Without a device it
// returns 0 and visits nothing; otherwise it returns 1, whatever the traversal reports.
int32_t DrawLabelVisitor::VisitArray(const GridArray& array)
{
    SV::OutputDevice* device = m_output.GetOutputDevice();
    if (!device) return 0;
    const SV::Font oldFont =
        device->ChangeFont(DrawLabelInfo::DeviceFont(m_output, m_info.GetFont()));
    const SV::Pen oldPen = m_output.ChangePen(DrawGridVisitor::GetKindPen(
        m_info.HasFlags(DrawLabelInfo::INACTIVE) ? XPEN_DARKBLUE_10 : XPEN_BLUE_9));
    ConstGridVisitor::VisitArray(array);
    m_output.ChangePen(oldPen);
    device->ChangeFont(oldFont);
    return 1;
}

// Works in two passes: first the fields' contents, if deeper labels are wanted, then the labels of
// this level. A side gets a label only where the gap to the neighbouring field is wide enough.
// Returns 1 if this level is labelled or a visited field reported something, and 0 for an empty
// matrix.
int32_t DrawLabelVisitor::VisitFieldMatrix(const GridFieldMatrix& matrix)
{
    const short L = matrix.GetLevel();
    const short rows = matrix.GetRows(), cols = matrix.GetCols();
    if (rows <= 0 || cols <= 0) return 0;
    // The gaps and the margin in raw units: "A" measured on the device.
    const SV::T_SIZE<short> letterDev = m_info.GetLabelSize(m_output, SV::String("A"));
    const SV::T_SIZE<int32_t> letter = m_output.toRaw(letterDev);
    // A gap must be wider than seven letter widths, or five letter heights, to take a label. With
    // a letter of 8 by 12 raw units that means more than 56 across or 60 down.
    const int64_t hLimit = 7 * int64_t(std::abs(letter.Width()));
    const int64_t vLimit = 5 * int64_t(std::abs(letter.Height()));
    GridEntry::Rect r = DrawGridVisitor::PaintedRawRect(m_output);
    int32_t margin = std::abs(letter.Height());
    // Painting a part, the fields beside it whose labels reach into it.
    if (SV::T_RECTANGLE<short> part; DrawGridVisitor::PaintedDeviceRect(m_output, part)) {
        const int32_t h = std::max<int32_t>(
            DrawLabelInfo::DeviceFont(m_output, m_info.GetFont()).GetSize().Height(), 1);
        // The same estimate as in LabelReach, for the longest spot label. It is capped before the
        // cast, as the size converted below holds shorts.
        const short reach = short(std::min<int64_t>(
            2 * h * (int64_t(kLongestSpotLabel) + 1) + DrawGridVisitor::kStrokeReach, 0x3FFF));
        const SV::T_SIZE<int32_t> raw = m_output.toRaw(SV::T_SIZE<short>(reach, reach));
        // The larger of both axes is used for all four sides, so the widened rectangle does not
        // depend on how the device axes map to raw ones.
        margin = std::max({margin, std::abs(raw.Width()), std::abs(raw.Height())});
    }
    r = GridEntry::Rect(r.Left() - margin, r.Top() - margin, r.Right() + margin,
                        r.Bottom() + margin);

    auto fieldAt = [&](short row, short col) { return matrix.begin(SV::T_PAIR<short>(row, col)); };
    // A field in the outermost row or column has no neighbour on that side and always has room;
    // that test comes first, so no field outside the matrix is asked for. The gap is taken in 64
    // bits between one corner of each field.
    auto roomTop = [&](short i, short j, const GridField& f) {
        return i == 0 || int64_t(f.Edge(0).Y()) - fieldAt(short(i - 1), j)->Edge(1).Y() > vLimit;
    };
    auto roomBottom = [&](short i, short j, const GridField& f) {
        return i == rows - 1 ||
               int64_t(fieldAt(short(i + 1), j)->Edge(0).Y()) - f.Edge(1).Y() > vLimit;
    };
    auto roomLeft = [&](short i, short j, const GridField& f) {
        return j == 0 || int64_t(f.Edge(0).X()) - fieldAt(i, short(j - 1))->Edge(3).X() > hLimit;
    };
    auto roomRight = [&](short i, short j, const GridField& f) {
        return j == cols - 1 ||
               int64_t(fieldAt(i, short(j + 1))->Edge(0).X()) - f.Edge(3).X() > hLimit;
    };

    int32_t children = 0;
    const bool deeper =
        (L == 1 && m_info.HasFlags(DrawLabelInfo::LEVEL_2 | DrawLabelInfo::LEVEL_3)) ||
        (L == 2 && m_info.HasFlags(DrawLabelInfo::LEVEL_3));
    if (deeper) {
        // The visit below reads m_info, so its side flags are narrowed for each field and restored
        // from this copy before the next. Without that, a side lost by one field would stay lost
        // for the rest.
        const DrawLabelInfo saved = m_info;
        for (short i = 0; i < rows; ++i)
            for (short j = 0; j < cols; ++j) {
                const GridField& f = *fieldAt(i, j);
                if (!f.IsHit(r, false)) continue;
                uint16_t sides = 0;
                if (roomTop(i, j, f)) sides |= DrawLabelInfo::TOP;
                if (roomBottom(i, j, f)) sides |= DrawLabelInfo::BOTTOM;
                if (roomLeft(i, j, f)) sides |= DrawLabelInfo::LEFT;
                if (roomRight(i, j, f)) sides |= DrawLabelInfo::RIGHT;
                const uint16_t flags = saved.GetFlags();
                // A side survives only if it was enabled and has room: with top and left enabled
                // and room at top and right, only top remains.
                m_info.SetFlags(uint16_t((flags & ~DrawLabelInfo::SIDES) | (flags & sides)));
                children += ConstGridVisitor::VisitField(f);
                m_info = saved;
            }
    }

    if (!m_info.DrawLevel(L)) return children != 0 ? 1 : 0;
    const GridMatrixInfo* description = matrix.GetInfo().get();
    const short scheme = description ? description->GetNumeration().GetScheme() : 0;
    // Schemes 1 and 2 label every enabled side with room. Any other scheme, also the 0 used when
    // there is no description, stops after one side.
    const bool every = scheme == 1 || scheme == 2;
    const bool global = description && description->IsGlobalLabeling();
    const uint16_t enabled = m_info.GetFlags();
    const SV::Pen oldPen = m_output.GetPen();
    for (short i = 0; i < rows; ++i)
        for (short j = 0; j < cols; ++j) {
            const GridField& f = *fieldAt(i, j);
            if (!f.IsHit(r, false)) continue;
            // Fields of a level other than the visitor's own are dark blue, even when selected; on
            // its own level the selection shows in magenta.
            SV::Pen pen = DrawGridVisitor::GetKindPen(L != m_level     ? XPEN_DARKBLUE_10
                                                      : f.IsSelected() ? XPEN_MAGENTA_11
                                                                       : XPEN_BLUE_9);
            m_output.ChangePen(pen);
            // With global labeling the label is lined up with this point; a null reference puts it
            // at the middle of the side.
            const Point* reference = global ? f.GetTopLeft(3, false) : nullptr;
            struct Side
            {
                uint16_t flag;
                bool room;
                bool column;
            };
            // The order is the order of preference: top, left, bottom, right. With left and bottom
            // enabled and both having room, a single label goes to the left.
            const Side sides[4] = {{DrawLabelInfo::TOP, roomTop(i, j, f), true},
                                   {DrawLabelInfo::LEFT, roomLeft(i, j, f), false},
                                   {DrawLabelInfo::BOTTOM, roomBottom(i, j, f), true},
                                   {DrawLabelInfo::RIGHT, roomRight(i, j, f), false}};
            for (const Side& s : sides) {
                // A disabled candidate passes the turn to the next one.
                if (!s.room || !(enabled & s.flag)) continue;
                const DrawLabelInfo one(m_info, uint16_t(~DrawLabelInfo::SIDES | s.flag));
                const SV::String text =
                    s.column ? matrix.GetColLabelAtLevel(L, &f) : matrix.GetRowLabelAtLevel(L, &f);
                one.DrawLabel(m_output, text, f.GetEdges(), reference);
                // The turn ends here even if DrawLabel left the text out as too far from the
                // painted part, so the chosen side does not change with the part being painted.
                if (!every) break;
            }
        }
    m_output.ChangePen(oldPen);
    return 1;
}

// Returns 0 only when level 3 is switched off. An invalid or empty matrix returns 1 without
// drawing, which also keeps DrawSpotLabels from asking for row or column -1.
int32_t DrawLabelVisitor::VisitSpottingMatrix(const GridSpottingMatrix& matrix)
{
    if (!m_info.HasFlags(DrawLabelInfo::LEVEL_3)) return 0;
    if (!matrix.IsValid() || matrix.GetRows() <= 0 || matrix.GetCols() <= 0) return 1;
    const SV::Pen oldPen = m_output.ChangePen(DrawGridVisitor::GetKindPen(XPEN_DARKBLUE_10));
    m_info.DrawSpotLabels(m_output, matrix, matrix.GetEdges(), false);
    m_output.ChangePen(oldPen);
    return 1;
}
