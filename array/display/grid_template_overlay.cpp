/*
 * Holds an array template as an overlay on an image: turns it, rescales it between pixel sizes,
 * places it, and lets an editor exchange its position and resolution with a caller. GetData
 * reports the offset from the image corner that the output's rotation selects. SetData takes such
 * values back, rescales first, turns the offset into image coordinates and hands them to
 * ApplyPosition. Spot radii in the template's own units are kept before the first scaling, so that
 * later scales start from them and not from rounded pixels. Changed descriptions are written to
 * copies, because other grids may share them.
 */
#include "array/display/grid_template_overlay.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitors.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/geometry/lin_x_form.h"
#include "base/geometry/rounding.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

using LPoint = T_POINT<int32_t>;
using LRect = T_RECTANGLE<int32_t>;

// A unit that gives no scale: the default (pixel, 1 x 1) or the empty one
// (pixel, 0 x 0), or any resolution not above 0.
bool Unscaled(const ResUnit& u)
{
    // Exact comparison is enough here, as these are set values and not computed ones. A pixel unit
    // of another size, such as 2 x 2, does give a scale.
    if (u.GetUnit() == XUNIT_PIXEL && ((u.GetWidth() == 1.0 && u.GetHeight() == 1.0) ||
                                       (u.GetWidth() == 0.0 && u.GetHeight() == 0.0)))
        return true;
    // One axis without a size is enough to give no scale. A NaN passes this test, which is why
    // OwnScale and ApplyResolution also test their ratios with isfinite.
    return u.GetWidth() <= 0 || u.GetHeight() <= 0;
}

// The unit counts as well as the sizes, so the same pixel size given in another unit is a change
// and makes Rescale run.
bool SameUnit(const ResUnit& a, const ResUnit& b)
{
    return a.GetUnit() == b.GetUnit() && a.GetWidth() == b.GetWidth() &&
           a.GetHeight() == b.GetHeight();
}

using FieldChange = std::function<void(FieldMatrixInfo&)>;
using SpottingChange = std::function<void(SpottingMatrixInfo&)>;

// Every description of the tree replaced by a changed copy (each shared
// description copied once), so that a grid sharing them keeps its own.
class DescriptionCopies
{
public:
    // An empty function leaves that kind of description shared and untouched: Rescale and
    // ApplyPosition pass nullptr for the field matrices when they change spots.
    DescriptionCopies(FieldChange field, SpottingChange spotting)
        : m_field(std::move(field)), m_spotting(std::move(spotting))
    {
    }

    // Walks the tree depth first. The matrix takes its own copy before its fields are read, so the
    // loop runs over the fields it has after Resize.
    void Apply(GridFieldMatrix& matrix)
    {
        if (m_field && matrix.GetInfo()) matrix.Resize(FieldCopy(matrix.GetInfo()));
        for (GridField* f = matrix.begin(); f != matrix.end(); ++f) {
            const std::shared_ptr<GridRefEntry>& entry = f->GetEntry();
            // A field may have no entry; it is passed over.
            if (!entry) continue;
            if (entry->GetType() == GridEntry::FIELD_MATRIX) {
                // The same object handles the nested matrix, so a description used at several
                // depths still ends up as one shared copy.
                Apply(static_cast<GridFieldMatrix&>(*entry));
            } else if (m_spotting && entry->GetType() == GridEntry::SPOTTING_MATRIX) {
                auto& spots = static_cast<GridSpottingMatrix&>(*entry);
                if (spots.GetInfo()) spots.Resize(SpottingCopy(spots.GetInfo()));
            }
        }
    }

private:
    // Returns the copy made for this source, making it on the first request. The change runs once
    // per source; run per matrix, it would scale a description shared by three matrices three
    // times.
    std::shared_ptr<FieldMatrixInfo> FieldCopy(const std::shared_ptr<FieldMatrixInfo>& info)
    {
        // A reference to the map's slot: null on the first visit, and filled in place below.
        std::shared_ptr<FieldMatrixInfo>& copy = m_fields[info.get()];
        if (!copy) {
            copy = std::make_shared<FieldMatrixInfo>(*info);
            copy->SetId(info->GetId());
            m_field(*copy);
        }
        return copy;
    }
    std::shared_ptr<SpottingMatrixInfo>
    SpottingCopy(const std::shared_ptr<SpottingMatrixInfo>& info)
    {
        std::shared_ptr<SpottingMatrixInfo>& copy = m_spottings[info.get()];
        if (!copy) {
            copy = std::make_shared<SpottingMatrixInfo>(*info);
            // The id must be on the copy before the change runs, because the change in Rescale
            // looks up the kept radii by it.
            copy->SetId(info->GetId());
            m_spotting(*copy);
        }
        return copy;
    }

    FieldChange m_field;
    SpottingChange m_spotting;
    // Source description to its copy, for a single pass. Rescale and ApplyPosition build a new
    // object for each pass, so a pass starts from the descriptions then in the tree.
    std::map<const FieldMatrixInfo*, std::shared_ptr<FieldMatrixInfo>> m_fields;
    std::map<const SpottingMatrixInfo*, std::shared_ptr<SpottingMatrixInfo>> m_spottings;
};

// The slide settings of a spot diameter in micrometres: the diameter, 1.5
// and 0.25 times it, each rounded half away from zero.
void SetSlideDiameters(GridArray& array, double c)
{
    // Changed on a copy and set back, which keeps the other slide settings. For c = 90 the three
    // diameters become 90, 135 and 23 (22.5 rounded away from zero).
    SlideAlignmentParameter slide = array.GetSlideAlignmentParameter();
    slide.SetSpotDiameter(GeometryRounding::RoundHalfAway(c));
    slide.SetMaxDiameter(GeometryRounding::RoundHalfAway(1.5 * c));
    slide.SetMinDiameter(GeometryRounding::RoundHalfAway(0.25 * c));
    array.SetSlideAlignmentParameter(slide);
}

// Null without an array, and also when the root entry is not a field matrix; the overlay is then
// built on a null matrix, hence the tests of m_matrix below.
std::shared_ptr<GridFieldMatrix> RootMatrix(const std::shared_ptr<GridArray>& array)
{
    if (!array) return nullptr;
    return std::dynamic_pointer_cast<GridFieldMatrix>(array->GetField().GetEntry());
}

// Both edges belong to the rectangle: 10 to 19 is 10 pixels.
int32_t Extent(int32_t a, int32_t b)
{
    return b - a + 1;
}

} // namespace

// ----------------------------------------------------- GridTemplateOverlay

GridTemplateOverlay::GridTemplateOverlay(const std::shared_ptr<GridArray>& array, short level)
    : GridAlignOverlay(RootMatrix(array), level, OVRTYPE_ARRAY_TEMPLATE),
      m_position(std::make_shared<TemplatePositionInfo>()), m_array(array)
{
}

// Shares the array, position and kept radii with the other overlay; clone() is the way to get an
// array of its own.
GridTemplateOverlay::GridTemplateOverlay(const GridTemplateOverlay& other)
    : GridAlignOverlay(other), m_position(other.m_position), m_array(other.m_array),
      m_ownSpots(other.m_ownSpots)
{
}

GridTemplateOverlay::~GridTemplateOverlay() = default;

XOverlayData& GridTemplateOverlay::operator=(const XOverlayData& other)
{
    // Without this test an assignment to itself would drop the feature list of the array it keeps.
    if (&other == this) return *this;
    FieldMatrixOverlay::operator=(other);
    // An overlay of another type gives its base part; array, position and kept radii then stay as
    // they were.
    if (auto* o = dynamic_cast<const GridTemplateOverlay*>(&other)) {
        if (m_array) m_array->SetFeatureList(nullptr);
        m_array = o->m_array;
        m_position = o->m_position;
        m_ownSpots = o->m_ownSpots;
    }
    return *this;
}

// The flag is ignored: the array is copied whole and then selected whole.
std::shared_ptr<XOverlayData> GridTemplateOverlay::clone(bool) const
{
    std::shared_ptr<GridArray> array;
    if (m_array) {
        // A deep clone: a clone of only the selected entries would share the
        // rest with this overlay.
        array = std::static_pointer_cast<GridArray>(m_array->Clone(nullptr, nullptr, true));
        if (array) array->SelectAll();
    }
    auto copy = std::make_shared<GridTemplateOverlay>(array, m_level);
    copy->SetEdgeForm(m_form);
    copy->m_position = m_position;
    // The map of kept radii can be shared, because KeepOwnSpots and ApplyPosition put a new map in
    // its place instead of changing it.
    copy->m_ownSpots = m_ownSpots;
    copy->m_orientation.Copy(m_orientation);
    copy->m_name = m_name;
    copy->recalcBounds();
    return copy;
}

XOverlayEditor* GridTemplateOverlay::CreateEditor(XOutput& output,
                                                  const std::shared_ptr<XOverlayData>& self)
{
    return new GridTemplateEditor(output, self);
}

// Works the pending form into the array's entries, then puts the default form back; left in place,
// the form would be applied again by the next call.
void GridTemplateOverlay::TransformOverlay()
{
    if (m_array && !m_form.IsIdentity()) m_array->Transform(m_level, m_form);
    SetEdgeForm(EdgeForm());
}

void GridTemplateOverlay::OrientTemplate(short a, short b, const DSize& size, bool transform)
{
    // Exchanges 2 and 6 and keeps the other values of b.
    const short d = (b == 2 || b == 6) ? short(8 - b) : b;
    // Adds d to a when a is even and subtracts it when a is odd, modulo 8. For a = 1, b = 2: d =
    // 6, 1 + 2 = 3. For a = 0, b = 2: 6. The second + 8 and % 8 bring a negative remainder into 0
    // to 7.
    const short e = short(((a + ((a & 1) != 0 ? 8 - d : d)) % 8 + 8) % 8);
    if (transform) Transform(LinXForm(e, size));
    // Done without a transform too: an earlier alignment no longer counts once the orientation is
    // set.
    if (m_array) {
        SetFlagsVisitor clear(GridEntry::ANY, 0, GridEntry::ALIGNED, false);
        m_array->Accept(clear);
    }
    recalcBounds();
}

// Sets the position's spot radius from the spots in the tree. The caller must have tested
// m_matrix, which is used here without a test.
void GridTemplateOverlay::RefreshSpotRadius()
{
    SpottingMatrixInfoList spottings;
    AddSpottingMatrixInfoVisitor collect(spottings, true);
    m_matrix->Accept(collect);
    const std::shared_ptr<SpottingMatrixInfo> common =
        spottings.GetCount() > 0 ? spottings.CreateCommonSpotting() : nullptr;
    // -0.5 stands for "no common radius": it gives a diameter of 2 * -0.5 + 1 = 0, which
    // ApplyPosition does not apply to the spots.
    if (!common || common->HasDifferences(GridMatrixInfo::DIFF_DERIVED_2)) {
        m_position->SetSpotRadius(-0.5);
        return;
    }
    // Brings the radius to that of a whole diameter: 3.7 gives 8.4, rounded to 8, so 3.5.
    const int32_t n = GeometryRounding::RoundHalfAway(2 * common->GetSpotRadius() + 1);
    m_position->SetSpotRadius((n - 1) / 2.0);
}

// Notes spot and maximum radius per description id. The first call wins and later ones return at
// once, so it has to run before a scaling rounds the radii.
void GridTemplateOverlay::KeepOwnSpots()
{
    if (m_ownSpots || !m_matrix) return;
    auto own = std::make_shared<std::map<int32_t, std::pair<double, double>>>();
    SpottingMatrixInfoList spottings;
    AddSpottingMatrixInfoVisitor collect(spottings, true);
    m_matrix->Accept(collect);
    for (int32_t i = 0; i < spottings.GetCount(); ++i)
        if (const std::shared_ptr<SpottingMatrixInfo>& info = spottings[i])
            (*own)[info->GetId()] = {info->GetSpotRadius(), info->GetMaxRadius()};
    m_ownSpots = own;
}

// Pixels of the image per pixel of the template, as the mean of both axes: 10 µm shown at 7.5 µm
// gives 1.333. Falls back to 1, which leaves radii unchanged, when either resolution gives no
// usable scale.
double GridTemplateOverlay::OwnScale() const
{
    const ResUnit& from = m_position->GetTemplateResolution();
    const ResUnit& to = m_position->GetAppliedResolution();
    if (Unscaled(from) || Unscaled(to)) return 1.0;
    const double m = (from.GetWidth() / to.GetWidth() + from.GetHeight() / to.GetHeight()) / 2;
    return std::isfinite(m) && m > 0 ? m : 1.0;
}

// Records both resolutions and scales the template's lengths by from / to. The scale flag governs
// the ScaleBy call alone; parameters and descriptions are scaled in either case.
void GridTemplateOverlay::ApplyResolution(const ResUnit& from, const ResUnit& to, bool scale)
{
    // The spots' radii in the template's own units, before any scaling
    // rounds them to whole pixels.
    if (!Unscaled(from) && !Unscaled(to)) KeepOwnSpots();
    if (m_array) m_array->SetResUnit(to);
    m_position->SetTemplateResolution(from);
    m_position->SetAppliedResolution(to);
    // The resolutions are already recorded at this point, so a later Rescale starts from them
    // although nothing was scaled now.
    if (Unscaled(from) || Unscaled(to)) {
        if (m_matrix) RefreshSpotRadius();
        return;
    }
    // The ratio of the pixel sizes, both kept in millimetres whatever unit
    // they are shown in.
    const double sx = from.GetWidth() / to.GetWidth();
    const double sy = from.GetHeight() / to.GetHeight();
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) {
        if (m_matrix) RefreshSpotRadius();
        return;
    }
    if (scale) ScaleBy(sx, sy, false, false);
    // Parameters with one length for both directions take the mean of the two ratios.
    const double m = (sx + sy) / 2;
    if (m_array) {
        BackgroundParameter bkg = m_array->GetBackgroundParameter();
        BackgroundParameter::BkgByLocalParameter local = bkg.GetBkgByLocalParameter();
        local.SetWidth(local.GetWidth() * m);
        local.SetInflate(local.GetInflate() * m);
        bkg.SetBkgByLocalParameter(local);
        m_array->SetBackgroundParameter(bkg);
        FilterAlignmentParameter filter = m_array->GetFilterAlignmentParameter();
        filter.SetMobility(filter.GetMobility() * m);
        m_array->SetFilterAlignmentParameter(filter);
        SlideAlignmentParameter slide = m_array->GetSlideAlignmentParameter();
        slide.SetSpotDiameter(GeometryRounding::RoundHalfAway(slide.GetSpotDiameter() * m));
        slide.SetMaxDiameter(GeometryRounding::RoundHalfAway(slide.GetMaxDiameter() * m));
        slide.SetMinDiameter(GeometryRounding::RoundHalfAway(slide.GetMinDiameter() * m));
        m_array->SetSlideAlignmentParameter(slide);
    }
    if (m_matrix) {
        DescriptionCopies copies(
            [&](FieldMatrixInfo& info) {
                info.Scale(sx, sy);
                info.SetResolution(to.GetUnit(), to.GetWidth(), to.GetHeight());
            },
            [&](SpottingMatrixInfo& info) {
                info.Scale(sx, sy);
                info.SetResolution(to.GetUnit(), to.GetWidth(), to.GetHeight());
            });
        // The spots' shapes are set up after the descriptions have their new radii, and the common
        // radius is read last; in another order both would come from the old values.
        copies.Apply(*m_matrix);
        InitDotShapeVisitor shapes(true);
        m_matrix->Accept(shapes);
        RefreshSpotRadius();
    }
    recalcBounds();
}

// Changes the scale by undoing the current one and applying the new one. Returns false, with
// nothing touched, when both resolutions are the same as now.
bool GridTemplateOverlay::Rescale(const TemplatePositionInfo& to)
{
    const TemplatePositionInfo& now = *m_position;
    if (SameUnit(now.GetAppliedResolution(), to.GetAppliedResolution()) &&
        SameUnit(now.GetTemplateResolution(), to.GetTemplateResolution()))
        return false;
    // The slide settings are lengths of the spots (micrometres): a new
    // scale of the template leaves them, as it does a template placed at
    // that resolution from the start.
    const std::optional<SlideAlignmentParameter> slide =
        m_array ? std::optional<SlideAlignmentParameter>(m_array->GetSlideAlignmentParameter())
                : std::nullopt;
    // Taken by value, because ApplyResolution overwrites both resolutions in m_position before it
    // computes the ratios from its arguments.
    const ResUnit applied = now.GetAppliedResolution(), own = now.GetTemplateResolution();
    KeepOwnSpots();
    // The arguments are exchanged to undo the scale: from 7.5 µm back to 10 µm is a factor of
    // 0.75.
    ApplyResolution(applied, own, true);
    ApplyResolution(to.GetTemplateResolution(), to.GetAppliedResolution(), true);
    if (m_array && slide) m_array->SetSlideAlignmentParameter(*slide);
    // The spots scaled once from their own radii: undoing a scale and
    // applying the next would round them twice (80 µm at 10, 7, then 7.5 µm
    // a pixel: 8, 11, 10 pixels, where 7.5 µm from the start gives 11).
    if (m_matrix && m_ownSpots) {
        // Read after the second ApplyResolution, so it is the scale of the new resolutions.
        const double m = OwnScale();
        // Scales the diameter, rounds it to whole pixels and goes back to a radius: r = 3.5 is 8
        // pixels, times 1.333 is 10.67, rounded to 11, so r = 5.
        auto scaled = [m](double r) { return (std::floor((2 * r + 1) * m + 0.5) - 1) / 2; };
        const std::shared_ptr<const std::map<int32_t, std::pair<double, double>>> spots =
            m_ownSpots;
        DescriptionCopies copies(nullptr, [&](SpottingMatrixInfo& info) {
            const auto it = spots->find(info.GetId());
            // A description without kept radii stays with those the two scalings gave it.
            if (it == spots->end()) return;
            info.SetSpotRadius(scaled(it->second.first));
            info.SetMaxRadius(scaled(it->second.second));
            info.InitInfo();
        });
        copies.Apply(*m_matrix);
        InitDotShapeVisitor shapes(true);
        m_matrix->Accept(shapes);
        RefreshSpotRadius();
        recalcBounds();
    }
    return true;
}

// Takes a position in image coordinates, not the offset GetData reports; SetData converts it
// beforehand. The order is scale, spot diameter, move.
void GridTemplateOverlay::ApplyPosition(const std::shared_ptr<TemplatePositionInfo>& info)
{
    if (!info) return;
    // A copy from before Rescale, which writes a new spot radius into m_position; the test for a
    // given diameter needs the old one.
    const TemplatePositionInfo previous = *m_position;
    (void)Rescale(*info);
    // A diameter given (other than the spots' own): every spot takes it and
    // the slide settings follow; else the spots keep theirs.
    const bool given = info->GetSpotRadius() != previous.GetSpotRadius();
    // Without a given diameter this is the radius after Rescale, so the stale one in info does not
    // come back.
    const double radius = given ? info->GetSpotRadius() : m_position->GetSpotRadius();
    const int32_t d = GeometryRounding::RoundHalfAway(2 * radius + 1);
    // A diameter of 0, from the radius -0.5 of mixed spots, leaves the spots alone.
    if (given && d > 0 && m_matrix) {
        DescriptionCopies copies(nullptr, [d](SpottingMatrixInfo& s) { s.SetDiameter(d, d); });
        copies.Apply(*m_matrix);
        // The diameter given, in the template's own units, for later scales.
        if (m_ownSpots) {
            // A new map, since a clone may hold the old one.
            auto own = std::make_shared<std::map<int32_t, std::pair<double, double>>>(*m_ownSpots);
            // Left unrounded so that the diameter comes back: 11 pixels at a scale of 1.333 are
            // 8.25 own pixels, r = 3.625, and (2 * 3.625 + 1) * 1.333 is 11 again.
            const double r = (double(d) / OwnScale() - 1) / 2;
            for (auto& [id, radii] : *own)
                radii = {r, r};
            m_ownSpots = own;
        }
        InitDotShapeVisitor shapes(true);
        m_matrix->Accept(shapes);
        if (m_array) {
            const ResUnit& r = info->GetAppliedResolution();
            const double x = GridData::PixelSizeInMillimetres(r);
            // The height is passed in both places so that the call measures the pixel's height.
            const double y = GridData::PixelSizeInMillimetres(
                ResUnit(r.GetUnit(), r.GetHeight(), r.GetHeight()));
            // Micrometres of the spot; without a resolution its pixels.
            SetSlideDiameters(*m_array, x + y > 0 ? (x + y) * d * 500.0 : double(d));
        }
    }
    recalcBounds();
    MoveTo(info->GetPosition());
    // Stores a copy, so the caller's object is not tied to the overlay. The radius is set again
    // because info may hold the one from before the rescale.
    m_position = std::make_shared<TemplatePositionInfo>(*info);
    m_position->SetSpotRadius(radius);
    recalcBounds();
    // Empty bounds leave the template size that came with info.
    const LRect& b = m_rect;
    if (!b.IsEmpty())
        m_position->SetTemplateSize(
            TemplatePositionInfo::LSize(Extent(b.Left(), b.Right()), Extent(b.Top(), b.Bottom())));
}

// Distance of r from the corner of o that op selects, 0 when the edges meet. Ops with bit 2 set
// (2, 3, 6, 7) exchange the coordinates. With o from 0 to 99 and r having right edge 89 and top 5,
// op 1 gives (10, 5) and op 2 gives (5, 10).
GridTemplateOverlay::LPoint GridTemplateOverlay::OffsetFromImageCorner(short op, const LRect& o,
                                                                       const LRect& r)
{
    switch (op) {
    case 1:
        return LPoint(o.Right() - r.Right(), r.Top() - o.Top());
    case 2:
        return LPoint(r.Top() - o.Top(), o.Right() - r.Right());
    case 3:
        return LPoint(o.Bottom() - r.Bottom(), o.Right() - r.Right());
    case 4:
        return LPoint(o.Right() - r.Right(), o.Bottom() - r.Bottom());
    case 5:
        return LPoint(r.Left() - o.Left(), o.Bottom() - r.Bottom());
    case 6:
        return LPoint(o.Bottom() - r.Bottom(), r.Left() - o.Left());
    case 7:
        return LPoint(r.Top() - o.Top(), r.Left() - o.Left());
    default:
        return LPoint(r.Left() - o.Left(), r.Top() - o.Top());
    }
}

// The inverse of OffsetFromImageCorner: returns the top left point that gives r's size this
// offset. The + 1 follows from inclusive edges: right edge 99, offset 10 and width 20 give left
// 70, so the right edge is 89 and the distance 10 again. The two switches must change together.
GridTemplateOverlay::LPoint GridTemplateOverlay::PlaceFromImageCorner(short op, const LRect& o,
                                                                      const LRect& r,
                                                                      const LPoint& offset)
{
    const int32_t w = Extent(r.Left(), r.Right());
    const int32_t h = Extent(r.Top(), r.Bottom());
    const int32_t ox = offset.X(), oy = offset.Y();
    switch (op) {
    case 1:
        return LPoint(o.Right() - ox - w + 1, o.Top() + oy);
    case 2:
        return LPoint(o.Right() - oy - w + 1, o.Top() + ox);
    case 3:
        return LPoint(o.Right() - oy - w + 1, o.Bottom() - ox - h + 1);
    case 4:
        return LPoint(o.Right() - ox - w + 1, o.Bottom() - oy - h + 1);
    case 5:
        return LPoint(o.Left() + ox, o.Bottom() - oy - h + 1);
    case 6:
        return LPoint(o.Left() + oy, o.Bottom() - ox - h + 1);
    case 7:
        return LPoint(o.Left() + oy, o.Top() + ox);
    default:
        return LPoint(o.Left() + ox, o.Top() + oy);
    }
}

// ------------------------------------------------------ GridTemplateEditor

GridTemplateEditor::GridTemplateEditor(XOutput& output, const OverlayPtr& overlay)
    : GridAlignEditor(output, overlay)
{
}

GridTemplateEditor::~GridTemplateEditor() = default;

// Null when the working copy is not a template overlay; the callers test for it.
GridTemplateOverlay* GridTemplateEditor::GetTemplateOverlay() const
{
    return dynamic_cast<GridTemplateOverlay*>(GetWorkingCopy().get());
}

// Refreshes the overlay's own position object and returns a pointer to it. The pointer is not to
// be kept across SetData, where ApplyPosition puts another object in its place.
void* GridTemplateEditor::GetData()
{
    GridTemplateOverlay* overlay = GetTemplateOverlay();
    if (!overlay) return nullptr;
    TemplatePositionInfo& info = *overlay->GetPositionInfo();
    const short op = m_output->GetRotOp();
    const LRect& image = m_output->GetFullDataRect();
    const LRect bounds = overlay->GetBounds(false);
    info.SetPosition(GridTemplateOverlay::OffsetFromImageCorner(op, image, bounds));
    TemplatePositionInfo::LSize imageSize(Extent(image.Left(), image.Right()),
                                          Extent(image.Top(), image.Bottom()));
    TemplatePositionInfo::LSize size(0, 0);
    if (!bounds.IsEmpty())
        size = TemplatePositionInfo::LSize(Extent(bounds.Left(), bounds.Right()),
                                           Extent(bounds.Top(), bounds.Bottom()));
    // With the axes exchanged, sizes are reported as seen in the output: 200 x 100 becomes 100 x
    // 200, in line with the exchanged offset.
    if (op & 0x2) {
        imageSize = TemplatePositionInfo::LSize(imageSize.Height(), imageSize.Width());
        size = TemplatePositionInfo::LSize(size.Height(), size.Width());
    }
    info.SetImageSize(imageSize);
    info.SetTemplateSize(size);
    return &info;
}

// Returns true also when there is nothing to apply.
bool GridTemplateEditor::SetData(void* data)
{
    GridTemplateOverlay* overlay = GetTemplateOverlay();
    if (!data || !overlay) return true;
    // The data may be the overlay's own object from GetData, which Rescale writes to, so the work
    // is done on a copy.
    auto copy = std::make_shared<TemplatePositionInfo>(*static_cast<TemplatePositionInfo*>(data));
    const short op = m_output->GetRotOp();
    const LRect& image = m_output->GetFullDataRect();
    const TemplatePositionInfo before = *overlay->GetPositionInfo();
    const LPoint offset =
        GridTemplateOverlay::OffsetFromImageCorner(op, image, overlay->GetBounds(false));
    const bool shown = IsShown();
    if (shown) Hide();
    // New resolutions first, so that the offset is placed with the size
    // they give the template.
    const bool typed = copy->GetPosition() != offset;
    bool corner = false;
    if (!SameUnit(before.GetAppliedResolution(), copy->GetAppliedResolution()) ||
        !SameUnit(before.GetTemplateResolution(), copy->GetTemplateResolution())) {
        // If the template still lies where it was last put, the shift that brought it onto the
        // image is taken back first, so the rescale starts from its unshifted place.
        if (!typed && offset == m_lastPlaced && m_homeShift != LPoint(0, 0))
            overlay->MoveBy(LPoint(-m_homeShift.X(), -m_homeShift.Y()));
        m_homeShift = LPoint(0, 0);
        (void)overlay->Rescale(*copy);
        // The spots keep their rescaled diameters unless one was given.
        if (copy->GetSpotRadius() == before.GetSpotRadius())
            copy->SetSpotRadius(overlay->GetPositionInfo()->GetSpotRadius());
        if (!typed) {
            copy->SetPosition(
                GridTemplateOverlay::OffsetFromImageCorner(op, image, overlay->GetBounds(false)));
            // The place the rescale gave may be off the image; the template is then brought back,
            // and corner notes that the shift has to be remembered.
            corner = !image.IsInside(copy->GetPosition());
            if (corner) copy->SetPosition(image.TopLeft());
        }
    }
    // Bounds after the rescale and before the placing; the difference to the later ones is the
    // shift remembered for the next change of resolution.
    const LRect from = overlay->GetBounds(false);
    copy->SetPosition(
        GridTemplateOverlay::PlaceFromImageCorner(op, image, from, copy->GetPosition()));
    // The resolutions now match, so the Rescale inside does nothing, and a diameter not given
    // equals the refreshed radius and is not taken for a new one.
    overlay->ApplyPosition(copy);
    const LRect to = overlay->GetBounds(false);
    if (corner) m_homeShift = LPoint(to.Left() - from.Left(), to.Top() - from.Top());
    m_lastPlaced = GridTemplateOverlay::OffsetFromImageCorner(op, image, to);
    InitBounds();
    if (shown) Show();
    if (m_docWin) m_docWin->InvalidateDocWin();
    return true;
}

void GridTemplateEditor::MoveOntoImage()
{
    GridTemplateOverlay* overlay = GetTemplateOverlay();
    auto* placed = static_cast<TemplatePositionInfo*>(GetData());
    if (!overlay || !placed) return;
    const LRect& image = m_output->GetFullDataRect();
    m_lastPlaced = placed->GetPosition();
    if (image.IsInside(placed->GetPosition())) return;
    const LRect from = overlay->GetBounds(false);
    // Copied because SetData replaces the object that placed points to.
    TemplatePositionInfo info = *placed;
    info.SetPosition(image.TopLeft());
    (void)SetData(&info);
    const LRect to = overlay->GetBounds(false);
    // SetData leaves m_homeShift alone when the resolutions stay the same, so the shift is noted
    // here for a later change of resolution to take back.
    m_homeShift = LPoint(to.Left() - from.Left(), to.Top() - from.Top());
}
