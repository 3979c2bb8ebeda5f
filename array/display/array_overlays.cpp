/*
 * Overlays for drawing, subdividing, spotting and aligning an array grid on top of an image. An
 * overlay holds a shared GridFieldMatrix and an edge form: drawing and bounds look at the grid
 * through the form, and TransformOverlay writes the form into the grid. The frame overlay builds a
 * grid from a description and four corners, the lattice and spotting overlays push descriptions
 * into the selected fields, and the align and dot overlays work on a grid handed to them. Cloning
 * gives the new overlay its own grid, while copy construction and assignment share the grid of the
 * other overlay.
 */
#include "array/display/array_overlays.h"

#include "array/display/grid_editors.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitors.h"
#include "array/quantify/array_feature.h"
#include "base/geometry/lin_x_form.h"
#include "gui/x_output.h"

#include <cmath>

using SV::T_POINT;

namespace {

int32_t RoundOverlay(double v)
{
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

T_POINT<int32_t> RoundOverlay(const DPoint& p)
{
    return T_POINT<int32_t>(RoundOverlay(p.X()), RoundOverlay(p.Y()));
}

// The bits of a description's difference mask that mark a property as
// undefined in a description handed in from a dialog.
constexpr uint32_t kSizeAndPatterns = GridMatrixInfo::DIFF_ROWS | GridMatrixInfo::DIFF_COLS |
                                      GridMatrixInfo::DIFF_REPEAT_PATTERN |
                                      GridMatrixInfo::DIFF_LABEL_PATTERN;
// The same kind of bit for the resolution, kept apart from kSizeAndPatterns because CompleteFrom
// has to test it on its own.
constexpr uint32_t kResolution = 0x40;

// A copy of a description with its difference mask.
template <class Info> std::shared_ptr<Info> CopyOf(const Info& info)
{
    auto copy = std::make_shared<Info>(info);
    // Set explicitly because CompleteFrom and MergeInto depend on the mask of the copies to tell
    // defined from undefined properties.
    copy->SetDifferenceMask(info.GetDifferenceMask());
    return copy;
}

// What a new description leaves undefined taken from the common one: a
// copy of the common description takes every property the new one
// defines, through the list's own rule for common descriptions.
template <class Info, class List, class Apply>
std::shared_ptr<Info> CompleteFrom(const Info& common, const Info& info, Apply apply)
{
    auto filled = CopyOf(common);
    List one;
    // The list must hold this very object: apply changes it through the list, and the result is
    // then read from filled.
    one.AddEntry(filled);
    // The list receives a copy, so the caller's description is never handed to code that could
    // keep or change it.
    apply(one, CopyOf(info));
    const uint32_t mask = info.GetDifferenceMask();
    // The resolution comes from the common description only when the new
    // one leaves it undefined.
    if (!(mask & kResolution)) {
        const ResUnit& r = info.GetResUnit();
        filled->SetResolution(r.GetUnit(), r.GetWidth(), r.GetHeight());
    }
    // A bit stays set, meaning undefined, only when both descriptions leave the property
    // undefined. Size, patterns and resolution are cleared in any case, since a grid cannot be
    // built while they are open.
    filled->SetDifferenceMask(mask & common.GetDifferenceMask() &
                              ~(kSizeAndPatterns | kResolution));
    // Runs last, after the resolution and the mask have their final values.
    filled->InitInfo();
    return filled;
}

// The common description takes what the new one defines; a copy, so that a
// description the grid shares is not changed.
template <class Info, class List, class Apply>
std::shared_ptr<Info> MergeInto(const Info& common, const Info& info, Apply apply)
{
    auto merged = CopyOf(common);
    List one;
    one.AddEntry(merged);
    apply(one, CopyOf(info));
    // The masks are joined with AND, so a property defined on either side counts as defined: 0x41
    // and 0x40 give 0x40, and the bit 0x01 is gone.
    merged->SetDifferenceMask(common.GetDifferenceMask() & info.GetDifferenceMask());
    merged->InitInfo();
    return merged;
}

// The field matrices of the selected fields take their descriptions from
// the list (by the id of their current one, else the common description);
// fields without a field matrix get one only when the list is empty.
bool ApplyFieldInfos(GridFieldMatrix& matrix, const FieldMatrixInfoList& list,
                     const std::shared_ptr<FieldMatrixInfo>& common)
{
    for (GridField* f = matrix.begin(); f != matrix.end(); ++f) {
        if (!f->IsSelected()) continue;
        std::shared_ptr<GridFieldMatrix> child;
        std::shared_ptr<FieldMatrixInfo> info;
        const std::shared_ptr<GridRefEntry>& entry = f->GetEntry();
        if (entry && entry->GetType() == GridEntry::FIELD_MATRIX) {
            child = std::static_pointer_cast<GridFieldMatrix>(entry);
            // Stays null when the list has no description with this id; the common one then steps
            // in below.
            if (child->GetInfo()) info = list.FieldInfoById(child->GetInfo()->GetId());
        } else {
            if (list.GetCount() > 0) continue;
            child = std::make_shared<GridFieldMatrix>(f, &matrix);
            // The new matrix is attached to its field before it is sized, so the failure branch
            // below can remove it again with Clear.
            f->SetEntry(child);
        }
        if (!info) info = common;
        // Resize answers 0 for failure and 1 when the child must be laid out again; with other
        // results the present positions are kept. A missing description counts as failure.
        const int sized = info ? child->Resize(info) : 0;
        if (sized == 0) {
            // The field loses its entry and the loop ends here. Fields handled earlier keep their
            // new division, so false does not mean that the grid is unchanged.
            f->Clear();
            return false;
        }
        // Resizing may have created new fields, so the selection of the parent field is passed
        // down again.
        child->SetSelected(f->IsSelected());
        // The edges of the parent field are the frame into which the child is fitted.
        if (sized == 1) child->Rearange(f->GetEdges(), true);
        f->InitGrid(15, matrix.GetLevel(), nullptr, nullptr);
    }
    return true;
}

// The spotting counterpart: field matrices pass the list on, so the
// spotting lands on the deepest level; the spots lose their values.
bool ApplySpottingInfos(GridFieldMatrix& matrix, const SpottingMatrixInfoList& list,
                        const std::shared_ptr<SpottingMatrixInfo>& common)
{
    // The selection is tested again at each level of the recursion, so an unselected field inside
    // a selected one is left alone.
    for (GridField* f = matrix.begin(); f != matrix.end(); ++f) {
        if (!f->IsSelected()) continue;
        const std::shared_ptr<GridRefEntry>& entry = f->GetEntry();
        if (entry && entry->GetType() == GridEntry::FIELD_MATRIX) {
            if (!ApplySpottingInfos(static_cast<GridFieldMatrix&>(*entry), list, common))
                return false;
            continue;
        }
        std::shared_ptr<GridSpottingMatrix> child;
        std::shared_ptr<SpottingMatrixInfo> info;
        if (entry && entry->GetType() == GridEntry::SPOTTING_MATRIX) {
            child = std::static_pointer_cast<GridSpottingMatrix>(entry);
            if (child->GetInfo()) info = list.SpottingById(child->GetInfo()->GetId());
        } else {
            // With descriptions in the list the edit concerns existing spottings, and a field
            // without one is skipped. An empty list means that the common description may create
            // spottings where there are none.
            if (list.GetCount() > 0) continue;
            child = std::make_shared<GridSpottingMatrix>(f, &matrix);
            f->SetEntry(child);
        }
        if (!info) info = common;
        const int sized = info ? child->Resize(info) : 0;
        if (sized == 0) {
            f->Clear();
            return false;
        }
        // The calculated values belong to the old spotting, so they are dropped even when Resize
        // did not ask for a new layout.
        ClearDotValueVisitor clear(&GridDot::ClearCalculated, true);
        child->Accept(clear);
        child->SetSelected(f->IsSelected());
        if (sized == 1) child->Rearange(f->GetEdges(), true);
    }
    return true;
}

// Wraps the member function of the list, because the field and spotting lists name it differently
// and the templates above need one way to call it.
void ApplyCommonField(FieldMatrixInfoList& list, const std::shared_ptr<FieldMatrixInfo>& info)
{
    list.SetCommonFieldInfo(info);
}

void ApplyCommonSpotting(SpottingMatrixInfoList& list,
                         const std::shared_ptr<SpottingMatrixInfo>& info)
{
    list.SetCommonSpotting(info);
}

} // namespace

// ------------------------------------------------------ FieldMatrixOverlay

FieldMatrixOverlay::FieldMatrixOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level,
                                       OvrType type)
    : EdgeOverlayData(type), m_matrix(matrix), m_level(level)
{
    // Without a grid the form keeps its default state; a frame that is still being drawn starts
    // this way.
    if (!m_matrix) return;
    // This changes the grid passed in, not a private copy. It has to come before GetSelBound,
    // which measures the selection.
    m_matrix->SetSelected(true);
    GridRefEntry::Point c[4];
    m_matrix->GetSelBound(level, c, true, type == OVRTYPE_ARRAY_FRAME);
    m_form.InitEdges(c[0], c[1], c[2], c[3]);
    m_form.InitForm();
    // The inverse maps mouse points back into form coordinates and must be refreshed after each
    // change of the form.
    RefreshInverse();
}

// The grid is shared with the other overlay, so a change through one shows in both. Use clone for
// an independent grid.
FieldMatrixOverlay::FieldMatrixOverlay(const FieldMatrixOverlay& other)
    : EdgeOverlayData(other), m_matrix(other.m_matrix), m_level(other.m_level)
{
    m_orientation.Copy(other.m_orientation);
}

FieldMatrixOverlay::~FieldMatrixOverlay() = default;

// Derived overlays inherit this answer, so a query for OVRTYPE_ARRAY finds each kind of grid
// overlay as well as its own type.
bool FieldMatrixOverlay::IsA(OvrType type) const
{
    return type == OVRTYPE_ARRAY || EdgeOverlayData::IsA(type);
}

XOverlayData& FieldMatrixOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    EdgeOverlayData::operator=(other);
    if (auto* o = dynamic_cast<const FieldMatrixOverlay*>(&other)) {
        if (m_matrix) {
            // The outgoing grid is visited while m_matrix still holds it; after the assignment
            // below it may already be destroyed.
            ClearArrayFeatureVisitor clear(m_type == OVRTYPE_ARRAY_FRAME);
            m_matrix->Accept(clear);
        }
        m_matrix = o->m_matrix;
        m_orientation.Copy(o->m_orientation);
    }
    return *this;
}

// The constructor takes the form from the bounds of the cloned grid, so a transformation still
// pending in this overlay's form is not carried over. The constructor does not compute the bounds
// itself, hence the explicit call at the end.
std::shared_ptr<XOverlayData> FieldMatrixOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix)
        matrix = std::static_pointer_cast<GridFieldMatrix>(
            m_matrix->Clone(nullptr, nullptr, m_type == OVRTYPE_ARRAY_FRAME));
    auto copy = std::make_shared<FieldMatrixOverlay>(matrix, m_level, m_type);
    copy->m_orientation.Copy(m_orientation);
    copy->recalcBounds();
    return copy;
}

XOverlayEditor* FieldMatrixOverlay::CreateEditor(XOutput& output,
                                                 const std::shared_ptr<XOverlayData>& self)
{
    return new FieldMatrixEditor(output, self);
}

// Tells which corner a drag from corner index by d leads to. The corners run 0 left-top, 1
// left-bottom, 2 right-bottom, 3 right-top, with y growing downwards, and the signs of d pick the
// side. The cases differ only where a component is 0: that side is then kept. From corner 0, (5,
// 0) gives 3, while from corner 1 it gives 2; (0, 0) returns the corner itself.
uint32_t FieldMatrixOverlay::NextEdge(uint32_t index, const LPoint& d) const
{
    const int32_t dx = d.X();
    const int32_t dy = d.Y();
    switch (index) {
    case 0:
        if (dx > 0) return dy <= 0 ? 3 : 2;
        return dy > 0 ? 1 : 0;
    case 1:
        if (dx > 0) return dy < 0 ? 3 : 2;
        return dy < 0 ? 0 : 1;
    case 2:
        if (dx >= 0) return dy < 0 ? 3 : 2;
        return dy >= 0 ? 1 : 0;
    case 3:
        if (dx >= 0) return dy <= 0 ? 3 : 2;
        return dy > 0 ? 1 : 0;
    default:
        return index;
    }
}

void FieldMatrixOverlay::DrawOutline(XOutput& output) const
{
    const LPoint* c = GetEdges();
    output.DrawLine(c[0], c[1], true);
    // Corners 0 and 2 coincide while only the first side has been drawn, so the one line above is
    // the whole outline.
    if (c[0] == c[2]) return;
    output.DrawLine(c[1], c[2], true);
    output.DrawLine(c[2], c[3], true);
    output.DrawLine(c[3], c[0], true);
}

void FieldMatrixOverlay::Draw(XOutput& output)
{
    if (!m_matrix || !output.GetOutputDevice()) return;
    EditDrawVisitor draw(output, m_level, m_form);
    // The const cast picks the Accept overload for visitors that only read, so drawing cannot
    // alter the grid.
    static_cast<const GridFieldMatrix&>(*m_matrix).Accept(draw);
    DrawOutline(output);
}

void FieldMatrixOverlay::recalcBounds()
{
    SV::T_RECTANGLE<int32_t> r(0, 0, SV::T_RECTANGLE<int32_t>::EMPTY,
                               SV::T_RECTANGLE<int32_t>::EMPTY);
    if (m_matrix) r = m_matrix->GetBoundRect(m_level, m_form, false);
    // The corners are added one by one as rectangles without extent, so the outline lies within
    // the bounds even when the dots fill less of it or there is no grid.
    for (uint32_t i = 0; i < 4; ++i) {
        const LPoint p = GetEdge(i);
        r.Union(SV::T_RECTANGLE<int32_t>(p, p));
    }
    m_rect = r;
}

void FieldMatrixOverlay::TransformOverlay()
{
    // An identity form is skipped, which saves a walk through the whole grid.
    if (m_matrix && !m_form.IsIdentity()) m_matrix->Transform(m_level, m_form);
    // The form starts afresh once the grid has taken it over; otherwise a second call would apply
    // the same transformation again.
    SetEdgeForm(EdgeForm());
}

// Fills the array inside the overlay and returns a pointer to it. The next call overwrites the
// values, so copy them if they must last.
const FieldMatrixOverlay::LPoint* FieldMatrixOverlay::GetEdges() const
{
    for (uint32_t i = 0; i < 4; ++i)
        m_edges[i] = GetEdge(i);
    return m_edges;
}

GridDot* FieldMatrixOverlay::GetDotAt(const LPoint& point, const SV::T_SIZE<int32_t>& size) const
{
    return m_matrix ? m_matrix->GetDotAt(point, size, false) : nullptr;
}

void FieldMatrixOverlay::OpRot(short op, const DSize& size)
{
    Transform(LinXForm(op, size));
}

// Gives the form's corners in whole pixels, the type that Rearange takes. Both SetFields and
// SetTip lay out the grid from them.
void FieldMatrixOverlay::TargetCorners(LPoint corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = RoundOverlay(m_form.Edge(i));
}

// -------------------------------------------------------- GridFrameOverlay

GridFrameOverlay::GridFrameOverlay(const std::shared_ptr<GridFieldMatrix>& matrix,
                                   const std::shared_ptr<FieldMatrixInfo>& info)
    : FieldMatrixOverlay(matrix, 0, OVRTYPE_ARRAY_FRAME), m_info(info)
{
    // The matrix may be null here: the frame is first dragged out as a bare outline and SetFields
    // adds the grid later.
    m_flags |= OVRFLAG_EDGES | OVRFLAG_CREATE_BY_DRAG;
}

GridFrameOverlay::GridFrameOverlay(const GridFrameOverlay& other)
    : FieldMatrixOverlay(other), m_info(other.m_info)
{
}

GridFrameOverlay::~GridFrameOverlay() = default;

XOverlayData& GridFrameOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    FieldMatrixOverlay::operator=(other);
    if (auto* o = dynamic_cast<const GridFrameOverlay*>(&other)) m_info = o->m_info;
    return *this;
}

std::shared_ptr<XOverlayData> GridFrameOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix) {
        matrix = std::static_pointer_cast<GridFieldMatrix>(m_matrix->Clone(nullptr, nullptr, true));
        // The layout in SetFields also selects all fields, so the clone behaves like a freshly
        // built frame.
        matrix->SelectAll();
    }
    auto copy = std::make_shared<GridFrameOverlay>(matrix, m_info);
    copy->m_orientation.Copy(m_orientation);
    if (!matrix) {
        // A frame being drawn has only its outline.
        copy->SetEdgeForm(m_form);
    }
    copy->recalcBounds();
    return copy;
}

// Builds or resizes the grid for the description and fits it into the current corners. When Resize
// fails the grid is dropped, the overlay falls back to its outline, and m_info keeps the previous
// description.
bool GridFrameOverlay::SetFields(const std::shared_ptr<FieldMatrixInfo>& info)
{
    if (!info) return false;
    if (!m_matrix) m_matrix = std::make_shared<GridFieldMatrix>(nullptr, nullptr);
    if (m_matrix->Resize(info) == 0) {
        m_matrix.reset();
        return false;
    }
    m_info = info;
    // Comes after Resize, because fields that Resize adds would otherwise miss the selection.
    m_matrix->SelectAll();
    LPoint corners[4];
    TargetCorners(corners);
    m_matrix->Rearange(corners, true);
    m_matrix->InitGrid(15, 1, nullptr, nullptr);
    return true;
}

bool GridFrameOverlay::SetTip(bool row, short line, double fraction)
{
    if (!m_info || !m_matrix) return false;
    const FieldMatrixInfo::FieldTips& tips = row ? m_info->GetRowTips() : m_info->GetColTips();
    const short count = row ? m_info->GetRows() : m_info->GetCols();
    if (line < 0 || line >= tips.GetCount()) return false;
    const double lower = line == 0 ? 0.0 : tips.PositionAt(line - 1);
    const double upper = line >= count - 1 ? 1.0 : tips.PositionAt(line + 1);
    // Written as a negated test so that a NaN fraction is refused too, since its comparisons are
    // false.
    if (!(fraction > lower && fraction < upper)) return false;
    // A copy: the grid keeps its own description until the edit is taken.
    auto info = std::make_shared<FieldMatrixInfo>(*m_info);
    FieldMatrixInfo::FieldTips moved = tips;
    FieldMatrixInfo::Tip tip = moved[line];
    tip.SetPosition(fraction);
    moved.SetAt(line, tip);
    if (row)
        info->SetRowTips(moved);
    else
        info->SetColTips(moved);
    if (m_matrix->Resize(info) == 0) return false;
    // Taken over only after Resize has accepted the description, so a refused move leaves m_info
    // as it was.
    m_info = info;
    LPoint corners[4];
    TargetCorners(corners);
    m_matrix->Rearange(corners, true);
    return true;
}

bool GridFrameOverlay::SetRowTip(short line, double fraction, short)
{
    return SetTip(true, line, fraction);
}

bool GridFrameOverlay::SetColTip(short line, double fraction, short)
{
    return SetTip(false, line, fraction);
}

// Indexes 0 to 3 move a corner of an existing frame. The values -1 and -2, passed through the
// unsigned parameter, set the first side and then the opposite side while the frame is drawn.
// Other indexes change no corner.
void GridFrameOverlay::SetEdge(uint32_t index, const LPoint& point)
{
    const int32_t i = int32_t(index);
    // The corners are stored before the form's transformation, so the point on the output has to
    // go through the inverse first.
    const DPoint p = m_inverse.TranslateDouble(point);
    if (i == -1) {
        m_form.InitEdge(1, p);
    } else if (i == -2) {
        m_form.InitEdge(2, p);
        const DPoint c0 = m_form.Edge(0), c1 = m_form.Edge(1);
        // The fourth corner completes a parallelogram, c0 + p - c1. With c0 (0, 0), c1 (0, 10) and
        // p (20, 10) it becomes (20, 0).
        m_form.InitEdge(3, DPoint(c0.X() + p.X() - c1.X(), c0.Y() + p.Y() - c1.Y()));
    } else if (i >= 0 && i <= 3) {
        const LPoint r = RoundOverlay(p);
        m_form.InitEdge(i, DPoint(r.X(), r.Y()));
        // The form must be up to date before SetFields, which reads the corners from it to lay out
        // the grid.
        m_form.InitForm();
        RefreshInverse();
        if (m_info) SetFields(m_info);
    } else {
        recalcBounds();
        return;
    }
    m_form.InitForm();
    RefreshInverse();
    recalcBounds();
}

// Reports how far the drawing has come: 1 for a bare starting point, 2 once the first side exists,
// 4 for a full frame. Corner 2 is tested first, because a full frame also has a differing corner
// 1.
uint32_t GridFrameOverlay::GetEdgeCount() const
{
    const DPoint& c0 = m_form.Edge(0);
    if (m_form.Edge(2) != c0) return 4;
    if (m_form.Edge(1) != c0) return 2;
    return 1;
}

void GridFrameOverlay::Draw(XOutput& output)
{
    if (!output.GetOutputDevice()) return;
    if (m_matrix) return FieldMatrixOverlay::Draw(output);
    DrawOutline(output);
    if (!m_info) return;
    // Preview lines of the description, evenly spaced, in orientation 0.
    LPoint c[4];
    for (uint32_t i = 0; i < 4; ++i)
        c[i] = GetEdge(i);
    if (c[0] == c[2]) return;
    // Puts the corners in standard order, so that rows divide the sides 0-1 and 3-2 and columns
    // the sides 0-3 and 1-2, whichever way the frame was dragged.
    NormalizeEdges(c);
    auto at = [](const LPoint& a, const LPoint& b, double f) {
        return DPoint(a.X() + f * (b.X() - a.X()), a.Y() + f * (b.Y() - a.Y()));
    };
    const short rows = m_info->GetRows();
    const short cols = m_info->GetCols();
    // Starts at 1 because the outline already draws the borders. With four rows the lines lie at
    // 0.25, 0.5 and 0.75; the conversion to double keeps the division from giving 0.
    for (short i = 1; i < rows; ++i)
        output.DrawLine(at(c[0], c[1], double(i) / rows), at(c[3], c[2], double(i) / rows), true);
    for (short i = 1; i < cols; ++i)
        output.DrawLine(at(c[0], c[3], double(i) / cols), at(c[1], c[2], double(i) / cols), true);
}

// ------------------------------------------------------ GridLatticeOverlay

GridLatticeOverlay::GridLatticeOverlay(const std::shared_ptr<GridFieldMatrix>& matrix,
                                       FieldMatrixInfoList& grid,
                                       const FieldMatrixInfoList& selection)
    : FieldMatrixOverlay(matrix, 1, OVRTYPE_ARRAY_LATTICE), m_grid(&grid), m_own(selection)
{
    // The description shown is the selected one, the common one of several, or that of the whole
    // grid when nothing is selected; a 1 by 1 description is the last resort, so m_common is never
    // null here. The grid list is kept as a plain pointer and must outlive the overlay.
    if (m_own.GetCount() == 1)
        m_common = m_own[0];
    else if (m_own.GetCount() > 1)
        m_common = m_own.CreateCommonFieldInfo();
    else
        m_common = grid.CreateCommonFieldInfo();
    if (!m_common) m_common = std::make_shared<FieldMatrixInfo>(1, 1);
}

GridLatticeOverlay::GridLatticeOverlay(const GridLatticeOverlay& other)
    : FieldMatrixOverlay(other), m_grid(other.m_grid), m_own(other.m_own), m_common(other.m_common)
{
}

GridLatticeOverlay::~GridLatticeOverlay() = default;

XOverlayData& GridLatticeOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    FieldMatrixOverlay::operator=(other);
    if (auto* o = dynamic_cast<const GridLatticeOverlay*>(&other)) {
        m_grid = o->m_grid;
        m_common = o->m_common;
    }
    return *this;
}

std::shared_ptr<XOverlayData> GridLatticeOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix)
        matrix =
            std::static_pointer_cast<GridFieldMatrix>(m_matrix->Clone(nullptr, nullptr, false));
    // The constructor works out m_common anew from m_own and the grid list.
    auto copy = std::make_shared<GridLatticeOverlay>(matrix, *m_grid, m_own);
    copy->m_orientation.Copy(m_orientation);
    copy->recalcBounds();
    return copy;
}

// Applies a description, possibly with undefined properties, to the selected fields. Without own
// descriptions the gaps are first filled from m_common, as new fields need a complete one;
// otherwise each field keeps its own values where the given one is undefined. False comes back for
// a null argument, a missing grid or a field that could not be sized.
bool GridLatticeOverlay::SetFieldMatrixInfo(const std::shared_ptr<FieldMatrixInfo>& given)
{
    if (!m_matrix || !given) return false;
    std::shared_ptr<FieldMatrixInfo> info = given;
    if (m_own.GetCount() == 0 && m_common)
        info =
            CompleteFrom<FieldMatrixInfo, FieldMatrixInfoList>(*m_common, *given, ApplyCommonField);
    FieldMatrixInfoList fields;
    fields.Paste(m_own, true);
    fields.SetCommonFieldInfo(info);
    const bool applied = ApplyFieldInfos(*m_matrix, fields, info);
    // Merging into a copy matters, since m_common can be the very object that m_own holds.
    m_common = m_common ? MergeInto<FieldMatrixInfo, FieldMatrixInfoList>(*m_common, *info,
                                                                          ApplyCommonField)
                        : info;
    recalcBounds();
    return applied;
}

// ----------------------------------------------------- GridSpottingOverlay

GridSpottingOverlay::GridSpottingOverlay(const std::shared_ptr<GridFieldMatrix>& matrix,
                                         SpottingMatrixInfoList& grid,
                                         const SpottingMatrixInfoList& selection)
    : FieldMatrixOverlay(matrix, matrix && matrix->HasLevel(2, false) ? 2 : 1,
                         OVRTYPE_ARRAY_SPOTTING),
      m_grid(&grid), m_own(selection)
{
    // Chosen by the same steps as in the lattice overlay. The level is 2 when the grid has fields
    // within fields and 1 otherwise, also without a grid.
    if (m_own.GetCount() == 1)
        m_common = m_own[0];
    else if (m_own.GetCount() > 1)
        m_common = m_own.CreateCommonSpotting();
    else
        m_common = grid.CreateCommonSpotting();
    if (!m_common) m_common = std::make_shared<SpottingMatrixInfo>(1, 1);
}

GridSpottingOverlay::GridSpottingOverlay(const GridSpottingOverlay& other)
    : FieldMatrixOverlay(other), m_grid(other.m_grid), m_own(other.m_own), m_common(other.m_common)
{
}

GridSpottingOverlay::~GridSpottingOverlay() = default;

XOverlayData& GridSpottingOverlay::operator=(const XOverlayData& other)
{
    if (&other == this) return *this;
    FieldMatrixOverlay::operator=(other);
    if (auto* o = dynamic_cast<const GridSpottingOverlay*>(&other)) {
        m_grid = o->m_grid;
        m_common = o->m_common;
        m_own = o->m_own;
    }
    return *this;
}

std::shared_ptr<XOverlayData> GridSpottingOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix)
        matrix =
            std::static_pointer_cast<GridFieldMatrix>(m_matrix->Clone(nullptr, nullptr, false));
    auto copy = std::make_shared<GridSpottingOverlay>(matrix, *m_grid, m_own);
    copy->m_orientation.Copy(m_orientation);
    copy->recalcBounds();
    return copy;
}

// Works like SetFieldMatrixInfo, but the spotting reaches the deepest level and m_common is built
// again from the changed list rather than merged. With an empty list the completed description
// itself becomes the common one.
bool GridSpottingOverlay::SetSpotting(const std::shared_ptr<SpottingMatrixInfo>& given)
{
    if (!m_matrix || !given) return false;
    std::shared_ptr<SpottingMatrixInfo> info = given;
    if (m_own.GetCount() == 0 && m_common)
        info = CompleteFrom<SpottingMatrixInfo, SpottingMatrixInfoList>(*m_common, *given,
                                                                        ApplyCommonSpotting);
    m_common = info;
    SpottingMatrixInfoList spottings;
    // The own descriptions go into a local list, which takes the common values before the fields
    // look up their entry by id.
    spottings.Paste(m_own, true);
    spottings.SetCommonSpotting(info);
    const bool applied = ApplySpottingInfos(*m_matrix, spottings, info);
    std::shared_ptr<SpottingMatrixInfo> common;
    if (spottings.GetCount() > 0) common = spottings.CreateCommonSpotting();
    m_common = common ? common : info;
    recalcBounds();
    return applied;
}

XOverlayEditor* GridFrameOverlay::CreateEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& self)
{
    return new GridFrameEditor(output, self);
}

XOverlayEditor* GridLatticeOverlay::CreateEditor(XOutput& output,
                                                 const std::shared_ptr<XOverlayData>& self)
{
    return new GridLatticeEditor(output, self);
}

XOverlayEditor* GridSpottingOverlay::CreateEditor(XOutput& output,
                                                  const std::shared_ptr<XOverlayData>& self)
{
    return new GridSpottingEditor(output, self);
}

// -------------------------------------------------------- GridAlignOverlay

GridAlignOverlay::GridAlignOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level,
                                   OvrType type)
    : FieldMatrixOverlay(matrix, level, type)
{
    // During construction this runs the version known to this class, not the override in
    // GridDotOverlay.
    recalcBounds();
}

GridAlignOverlay::GridAlignOverlay(const GridAlignOverlay& other)
    : FieldMatrixOverlay(other), m_name(other.m_name)
{
}

GridAlignOverlay::~GridAlignOverlay() = default;

XOverlayEditor* GridAlignOverlay::CreateEditor(XOutput& output,
                                               const std::shared_ptr<XOverlayData>& self)
{
    return new GridAlignEditor(output, self);
}

std::shared_ptr<XOverlayData> GridAlignOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix)
        matrix =
            std::static_pointer_cast<GridFieldMatrix>(m_matrix->Clone(nullptr, nullptr, false));
    auto copy = std::make_shared<GridAlignOverlay>(matrix, m_level, OVRTYPE_ARRAY_ALIGN);
    copy->m_orientation.Copy(m_orientation);
    copy->m_name = m_name;
    copy->recalcBounds();
    return copy;
}

// ---------------------------------------------------------- GridDotOverlay

GridDotOverlay::GridDotOverlay(const std::shared_ptr<GridFieldMatrix>& matrix, short level,
                               OvrType type)
    : GridAlignOverlay(matrix, level, type)
{
    if (m_matrix) {
        // The dot belongs to m_matrix, so m_dot is valid only as long as that grid lives and keeps
        // its dots.
        GetSelectedDotVisitor find(&m_dot);
        m_matrix->Accept(find);
    }
    // Needed again although the base constructor has computed bounds: only now is m_dot known, and
    // the bounds shrink to that dot.
    recalcBounds();
}

GridDotOverlay::GridDotOverlay(const GridDotOverlay& other)
    : GridAlignOverlay(other), m_dot(other.m_dot)
{
}

GridDotOverlay::~GridDotOverlay() = default;

XOverlayEditor* GridDotOverlay::CreateEditor(XOutput& output,
                                             const std::shared_ptr<XOverlayData>& self)
{
    return new GridDotEditor(output, self);
}

std::shared_ptr<XOverlayData> GridDotOverlay::clone(bool) const
{
    std::shared_ptr<GridFieldMatrix> matrix;
    if (m_matrix)
        matrix =
            std::static_pointer_cast<GridFieldMatrix>(m_matrix->Clone(nullptr, nullptr, false));
    // The constructor searches the cloned grid for its selected dot, so the clone points to its
    // own dot and not to the one of this overlay.
    auto copy = std::make_shared<GridDotOverlay>(matrix, m_level, OVRTYPE_ARRAY_ALIGN);
    copy->m_orientation.Copy(m_orientation);
    copy->m_name = m_name;
    copy->recalcBounds();
    return copy;
}

// Bounds of the selected dot alone, or of the whole grid when there is none. The odd pixel goes to
// the right and bottom: diameter 7 spans c - 3 to c + 4, and diameter 8 spans c - 4 to c + 4. The
// form moves the centre but does not scale the diameter.
void GridDotOverlay::recalcBounds()
{
    if (!m_dot) return FieldMatrixOverlay::recalcBounds();
    const LPoint c = m_form.Translate(m_dot->GetPosition());
    const int32_t d = m_dot->GetDiameter();
    const int32_t h = d / 2;
    const int32_t odd = d % 2 != 0 ? 1 : 0;
    m_rect = SV::T_RECTANGLE<int32_t>(c.X() - h, c.Y() - h, c.X() + h + odd, c.Y() + h + odd);
}

void GridDotOverlay::SetDiameter(short diameter)
{
    if (!m_dot) return;
    m_dot->SetDiameter(diameter);
    // Values calculated for the old diameter no longer fit the dot and are dropped.
    m_dot->ClearCalculated();
    recalcBounds();
}
