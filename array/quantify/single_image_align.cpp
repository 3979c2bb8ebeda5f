/*
 * Fits a placed grid to one image by walking a clone of the grid's entry, with the original entry
 * beside it as companion for the starting positions. An align walk searches the image, a rate walk
 * withdraws the ALIGNED flag from moves that disagree with their surroundings, and an adjust walk
 * then works from the flags that remain. This sequence runs once for spotting matrices as wholes
 * (pass 0) and once for their dots (pass 1), as far as the steps are enabled. The walks share one
 * AlignProcessInfo for pass number, steps and progress, and their order matters because flags
 * written by one steer the next.
 */
#include "array/quantify/single_image_align.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_filter.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/histogram_gauss_fit.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"

#include <cmath>

namespace {
namespace singlealign {

using Point = ArrayRating::Point;

// A null result stands for no filter, used when everything is aligned. FieldRating applies the
// same choice by hand, so the two must stay in agreement.
std::shared_ptr<GridFilter> Filter(const AlignProcessInfo& info)
{
    return info.GetAlignAll() ? nullptr : std::make_shared<GridSelectionFilter>();
}

// Pairs entries of two containers by index. A companion container that is shorter, or has no
// entries, yields null instead of a pointer past its end.
template <class T> T* CompanionAt(T* first, int32_t count, int32_t i)
{
    return first && i >= 0 && i < count ? first + i : nullptr;
}

// The rating of the moves of a field matrix's Aligned fields (those
// selected, or all with "AlignAll"): linear from more than 8, a constant
// shift from 2 to 8; a linear one with its variances when asked.
ArrayRating::Rating FieldRating(const GridFieldMatrix& matrix, const GridFieldMatrix& compare,
                                const AlignProcessInfo& info, bool variances)
{
    ArrayRating::CalcRatingLinearSD sums;
    // The pairs are kept because the variances need a second run over them, once the fit from the
    // first run exists.
    std::vector<std::pair<Point, Point>> pairs;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        const GridField& field = *matrix.begin(i);
        const GridField* before = CompanionAt(compare.begin(), compare.GetSize(), i);
        // Fields whose search failed or was withdrawn carry no ALIGNED flag, so their positions do
        // not pull the fit.
        if (!before || !field.IsAligned() || !(field.IsSelected() || info.GetAlignAll())) continue;
        pairs.emplace_back(before->GetPosition(), field.GetPosition());
        sums.Add(pairs.back().first, pairs.back().second, 1.0);
    }
    ArrayRating::Rating rating = sums.CreateRateInfo(8, 1, 1.0);
    if (variances && rating && rating->IsLinear()) {
        ArrayRating::CalcRatingVarianceSD variance(rating.get());
        for (const auto& p : pairs)
            variance.Add(p.first, p.second, 1.0);
        // The returned mean is dropped; the accumulation is made for the variances of the rating
        // handed to the constructor.
        variance.GetMean();
    }
    return rating;
}

// The fields of a matrix that the visitor includes, each walked with its
// companion while the matrix's own field rating (when it has one) stands in
// for the rating before, which comes back when the walk ends; 0 when a
// field stops the walk.
template <class Includes>
int32_t WalkFieldsRated(CompanionVisitor& visitor, ArrayRating::Rating& rating,
                        GridFieldMatrix& matrix, GridFieldMatrix* companion,
                        const AlignProcessInfo& info, bool variances, Includes includes)
{
    // Holds the outer rating so that nested field matrices can replace it for their own walk and
    // siblings of this matrix still see the outer one.
    const ArrayRating::Rating before = rating;
    // The rating is formed once before the loop, so flags cleared during the walk do not change
    // it. With too few aligned fields it is null and the outer rating stays in force.
    if (companion)
        if (ArrayRating::Rating r = FieldRating(matrix, *companion, info, variances)) rating = r;
    int32_t result = 1;
    for (int32_t i = 0; i < matrix.GetSize() && result; ++i) {
        GridField& field = *matrix.begin(i);
        if (!includes(field)) continue;
        GridField* other =
            companion ? CompanionAt(companion->begin(), companion->GetSize(), i) : nullptr;
        if (field.Accept(visitor, other) == 0) result = 0;
    }
    // Also reached when a field stopped the walk, because the loop ends through its condition and
    // not through a return.
    rating = before;
    return result;
}

// One step of the progress; false on a cancel.
bool Step(const AlignProcessInfo& info)
{
    // Without a progress object nothing can cancel, so the walk goes on.
    return !info.GetProgress() || info.GetProgress()->IncrProgress(1);
}

void SetPosition(XProgress* progress, int32_t value)
{
    if (progress) progress->SetValue(value);
}

} // namespace singlealign
} // namespace

// ------------------------------------------------------ AlignVisitor

AlignVisitor::AlignVisitor(const GrayScaleImageRawData& data, AlignProcessInfo& info)
    : m_data(data), m_info(info)
{
    SetGridFilter(singlealign::Filter(info));
}

AlignVisitor::~AlignVisitor() = default;

// Aligns the child first and then moves the field by the shift the child left in m_x and m_y. A
// field that is filtered out or has no counterpart is passed over with 1, since 0 would end the
// whole walk.
int32_t AlignVisitor::VisitField(GridField& field, GridField* companion)
{
    if (!Include(field)) return 1;
    if (!field.GetEntry() || !companion || !companion->GetEntry()) return 1;
    // The shift is handed up through these members. Without the reset, a child whose search fails
    // would pass on the shift of the field visited before it.
    m_x = m_y = 0;
    GridRefEntry& child = *field.GetEntry();
    if (child.Accept(*this, companion->GetEntry().get()) == 0) return 0;
    field.SetFlags(GridEntry::ALIGNED, child.IsAligned());
    // The shift is a mean or a search result with fractions, while positions are whole numbers;
    // lround takes halves away from zero, so 3.5 becomes 4 and -3.5 becomes -4.
    if (field.IsAligned())
        field.Offset(singlealign::Point(int32_t(std::lround(m_x)), int32_t(std::lround(m_y))));
    return 1;
}

// Leaves the mean shift of its aligned fields in m_x and m_y for the field that holds this matrix.
// Shifts in x of 2 and 5 from two aligned fields give 3.5; a third, unaligned field changes
// neither sum nor divisor.
int32_t AlignVisitor::VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion)
{
    double sx = 0, sy = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        GridField& field = *matrix.begin(i);
        if (!Include(field)) continue;
        GridField* other =
            companion ? singlealign::CompanionAt(companion->begin(), companion->GetSize(), i)
                      : nullptr;
        if (field.Accept(*this, other) == 0) return 0;
        if (!field.IsAligned()) continue;
        sx += m_x;
        sy += m_y;
        ++n;
    }
    // With no aligned field the shift is 0, which also avoids a division by zero.
    m_x = n ? sx / n : 0;
    m_y = n ? sy / n : 0;
    return 1;
}

// Searches the image for the matrix (pass 0) or for its dots (pass 1) and leaves the shift for
// VisitField. A failed search keeps the zeros set there and still returns 1; 0 is returned on a
// cancel.
int32_t AlignVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion)
{
    // Counting and stepping come before the filter test, so a matrix that is then skipped still
    // advances the progress.
    m_info.Count();
    if (!singlealign::Step(m_info)) return 0;
    if (!Include(matrix) || !companion) return 1;
    if (m_info.GetPass() == 0) {
        ImageAlignSpotting search(*companion, matrix, m_data);
        if (search.Align(m_info)) {
            m_x = search.GetDx();
            m_y = search.GetDy();
        }
    } else if (m_info.GetPass() == 1) {
        ImageAlignDots search(*companion, matrix, m_data);
        if (search.Align(m_info)) {
            m_x = search.GetDx();
            m_y = search.GetDy();
        }
    }
    return 1;
}

// ------------------------------------------------------ RateVisitor

RateVisitor::RateVisitor(AlignProcessInfo& info) : m_info(info)
{
    SetGridFilter(singlealign::Filter(info));
}

RateVisitor::~RateVisitor() = default;

// Brings the flags of the field in line with its child after the child was rated, so a withdrawn
// ALIGNED flag also counts against the field.
int32_t RateVisitor::VisitField(GridField& field, GridField* companion)
{
    if (!Include(field)) return 1;
    if (!field.GetEntry() || !companion || !companion->GetEntry()) return 1;
    GridRefEntry& child = *field.GetEntry();
    if (child.Accept(*this, companion->GetEntry().get()) == 0) return 0;
    field.SetFlags(GridEntry::ALIGNED, child.IsAligned());
    field.SetFlags(GridEntry::SET, child.IsSet());
    return 1;
}

int32_t RateVisitor::VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion)
{
    // The variances are requested here because the rating is used for IsInside tests; the adjust
    // walk does without them.
    return singlealign::WalkFieldsRated(*this, m_rating, matrix, companion, m_info, true,
                                        [this](const GridField& f) { return Include(f); });
}

// In pass 0 the matrix as a whole is tested against the rating of its field matrix. In pass 1 its
// dots are tested twice: their moves against those of the neighbourhood, then their positions
// against the regular grid they form. A failed test clears ALIGNED and leaves the position as it
// is.
int32_t RateVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix, GridSpottingMatrix* companion)
{
    m_info.Count();
    if (!singlealign::Step(m_info)) return 0;
    if (!Include(matrix) || !companion) return 1;
    if (m_info.GetPass() == 0) {
        // Without a rating there is nothing to compare with, and the matrix keeps its flag.
        if (matrix.IsAligned() && m_rating &&
            !m_rating->IsInside(companion->GetPosition(), matrix.GetPosition(), 4))
            matrix.ClearFlags(GridEntry::ALIGNED);
        return 1;
    }
    if (m_info.GetPass() != 1) return 1;

    // The moves of the dots in this field and the four fields beside it.
    BuildSpottingRateInfo build(m_info, 1);
    build.SetGridFilter(GetGridFilter());
    auto* field = dynamic_cast<GridField*>(matrix.GetOwner());
    auto* fields = dynamic_cast<GridFieldMatrix*>(matrix.GetContainer());
    auto* otherFields = dynamic_cast<GridFieldMatrix*>(companion->GetContainer());
    // Stays -1 for a matrix that does not sit in a field of a field matrix; then its own dots
    // alone form the rating.
    const int32_t at = fields && field ? fields->IndexOf(field) : -1;
    // Equal sizes let one index address the same field in both containers.
    if (at >= 0 && otherFields && otherFields->GetSize() == fields->GetSize()) {
        const short rows = fields->GetRows(), cols = fields->GetCols();
        // With 3 columns, index 7 gives row 2 and column 1, so the cross covers indices 7, 4, 10,
        // 6 and 8. The max keeps the divisor above zero.
        const short r = short(at / std::max<short>(cols, 1)),
                    c = short(at % std::max<short>(cols, 1));
        const short cells[5][2] = {
            {r, c}, {short(r - 1), c}, {short(r + 1), c}, {r, short(c - 1)}, {r, short(c + 1)}};
        for (const auto& cell : cells) {
            // Skips neighbours beyond the border. Testing row and column separately matters: left
            // of column 0, the plain index would land in the last column of the row above.
            if (cell[0] < 0 || cell[0] >= rows || cell[1] < 0 || cell[1] >= cols) continue;
            const int32_t k = int32_t(cell[0]) * cols + cell[1];
            const GridField& f = *fields->begin(k);
            const GridField& g = *otherFields->begin(k);
            // Neighbours rated earlier in this walk contribute the dots that kept their flag,
            // while later ones still contribute unrated dots, so the result depends on the order
            // of the walk.
            f.Accept(build, &g);
        }
    } else {
        build.VisitSpottingMatrix(matrix, companion);
    }
    ArrayRating::Rating rating = build.CreateRating();
    // Too few moved dots give no rating of their own; the one from the enclosing field matrix then
    // takes over.
    if (!rating) rating = m_rating;
    const int32_t n = std::min(matrix.GetSize(), companion->GetSize());
    if (rating)
        for (int32_t k = 0; k < n; ++k) {
            GridDot& dot = *matrix.begin(k);
            const GridDot& old = *companion->begin(k);
            // A dot still at its old position was left out of the fit as well, so it is not judged
            // by it.
            if (dot.IsAligned() && dot.GetPosition() != old.GetPosition() &&
                !rating->IsInside(old.GetPosition(), dot.GetPosition(), 5))
                dot.ClearFlags(GridEntry::ALIGNED);
        }

    // The grid the aligned dots form: position over (row, column).
    ArrayRating::CalcRatingGrid grid;
    std::vector<std::pair<singlealign::Point, singlealign::Point>> pairs;
    for (int32_t k = 0; k < matrix.GetSize(); ++k) {
        const GridDot& dot = *matrix.begin(k);
        // Dots dropped by the test above no longer shape the grid model. Empty dots are kept out
        // of the fit too, but the loop below still tests them if they are flagged as aligned.
        if (!dot.IsAligned() || dot.IsEmpty()) continue;
        pairs.emplace_back(singlealign::Point(matrix.row(&dot), matrix.col(&dot)),
                           dot.GetPosition());
        grid.Add(pairs.back().first, pairs.back().second, 1.0);
    }
    // Where no linear form can be made, this second test is skipped and the flags stay as they
    // are.
    if (ArrayRating::Rating model = grid.GetLinearForm()) {
        ArrayRating::CalcRatingVariance variance(model.get());
        for (const auto& p : pairs)
            variance.Add(p.first, p.second, 1.0);
        variance.GetMean();
        for (int32_t k = 0; k < matrix.GetSize(); ++k) {
            GridDot& dot = *matrix.begin(k);
            if (dot.IsAligned() &&
                !model->IsInside(singlealign::Point(matrix.row(&dot), matrix.col(&dot)),
                                 dot.GetPosition(), 9))
                dot.ClearFlags(GridEntry::ALIGNED);
        }
    }
    return 1;
}

// ------------------------------------------------------ BuildSpottingRateInfo

BuildSpottingRateInfo::~BuildSpottingRateInfo() = default;

// Collects pairs of old and new position, one for the matrix itself in pass 0 or one per moved dot
// in pass 1, and returns how many it added. Pairs pile up over several calls, which is how
// RateVisitor joins neighbouring fields into one rating.
int32_t BuildSpottingRateInfo::VisitSpottingMatrix(const GridSpottingMatrix& matrix,
                                                   const GridSpottingMatrix* companion)
{
    if (!companion || !Include(matrix)) return 0;
    const size_t before = m_pairs.size();
    if (m_pass == 0) {
        if (matrix.IsAligned())
            m_pairs.emplace_back(companion->GetPosition(), matrix.GetPosition());
    } else if (m_pass == 1) {
        const int32_t n = std::min(matrix.GetSize(), companion->GetSize());
        for (int32_t k = 0; k < n; ++k) {
            const GridDot& dot = *matrix.begin(k);
            const GridDot& old = *companion->begin(k);
            // Unmoved dots are left out, so they do not draw the fitted move towards zero.
            if (dot.IsAligned() && !dot.IsEmpty() && dot.GetPosition() != old.GetPosition())
                m_pairs.emplace_back(old.GetPosition(), dot.GetPosition());
        }
    }
    return int32_t(m_pairs.size() - before);
}

// Uses the same limits as FieldRating: more than 8 pairs give a linear rating with variances, 2 to
// 8 a constant shift, fewer none. Callers must expect null.
ArrayRating::Rating BuildSpottingRateInfo::CreateRating() const
{
    ArrayRating::CalcRatingLinearSD sums;
    for (const Pair& p : m_pairs)
        sums.Add(p.first, p.second, 1.0);
    ArrayRating::Rating rating = sums.CreateRateInfo(8, 1, 1.0);
    if (rating && rating->IsLinear()) {
        ArrayRating::CalcRatingVarianceSD variance(rating.get());
        for (const Pair& p : m_pairs)
            variance.Add(p.first, p.second, 1.0);
        variance.GetMean();
    }
    return rating;
}

// ------------------------------------------------------ AdjustVisitor

AdjustVisitor::AdjustVisitor(const GrayScaleImageRawData& data, AlignProcessInfo& info)
    : m_data(data), m_info(info)
{
    SetGridFilter(singlealign::Filter(info));
}

AdjustVisitor::~AdjustVisitor() = default;

// The child is adjusted before the corners are fitted, because FitCorners reads the positions the
// child ends up with. A cancel leaves the corners as they were.
int32_t AdjustVisitor::VisitField(GridField& field, GridField* companion)
{
    if (!Include(field) || !companion) return 1;
    if (!field.GetEntry() || !companion->GetEntry()) return 1;
    GridRefEntry& child = *field.GetEntry();
    if (child.Accept(*this, companion->GetEntry().get()) == 0) return 0;
    field.SetFlags(GridEntry::SET, child.IsSet());
    FitCorners(field);
    return 1;
}

// Redraws the outline of a field around its content. A nested field matrix supplies its bounds
// directly; for a spotting matrix, a mapping fitted to the dot centres is applied to the present
// corners. If neither can be formed, the old edges remain.
void AdjustVisitor::FitCorners(GridField& field)
{
    if (!field.GetEntry()) return;
    GridRefEntry& child = *field.GetEntry();
    if (child.GetType() == GridEntry::FIELD_MATRIX) {
        singlealign::Point corners[4];
        if (child.GetSelBound(field.GetLevel(), corners, true, true)) field.SetEdges(corners);
    } else if (child.GetType() == GridEntry::SPOTTING_MATRIX) {
        ArrayRating::CalcAdjustEdges sums;
        const singlealign::Point* edges = field.GetEdges();
        if (ArrayRating::Rating fit = ArrayRating::InterpolateDotCentres(
                sums, static_cast<GridSpottingMatrix&>(child), edges)) {
            // The new corners go to a separate array, so that the four are mapped from the old
            // edges before SetEdges replaces them.
            singlealign::Point corners[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = fit->Apply(edges[i]);
            field.SetEdges(corners);
        }
    }
}

int32_t AdjustVisitor::VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion)
{
    if (!singlealign::WalkFieldsRated(*this, m_rating, matrix, companion, m_info, false,
                                      [this](const GridField& f) { return Include(f); }))
        return 0;
    // Set after a complete walk, so a cancelled matrix does not get the flag here; VisitField then
    // copies the state to the field.
    matrix.AddFlags(GridEntry::SET);
    return 1;
}

// Pass 0 places matrices that have no accepted move of their own, using the rating of the field
// matrix. Pass 1 hands the dots over with a rating formed from the matrix's own aligned dots.
int32_t AdjustVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                           GridSpottingMatrix* companion)
{
    m_info.Count();
    if (!singlealign::Step(m_info)) return 0;
    if (!Include(matrix) || !companion) return 1;
    if (m_info.GetPass() == 0) {
        // A matrix that is still aligned after the rating keeps the position its search found.
        if (!matrix.IsAligned())
            ImageAdjustSpotting(*companion, matrix, m_data).Adjust(m_rating.get());
        return 1;
    }
    if (m_info.GetPass() != 1) return 1;
    ArrayRating::CalcRatingLinearSD sums;
    const int32_t n = std::min(matrix.GetSize(), companion->GetSize());
    for (int32_t k = 0; k < n; ++k) {
        const GridDot& dot = *matrix.begin(k);
        if (dot.IsAligned() && !dot.UnAlign())
            sums.Add(companion->begin(k)->GetPosition(), dot.GetPosition(), 1.0);
    }
    // The limits are lower than in the rate walk, since a single matrix may offer few dots. Unlike
    // there, dots that stayed in place count here, as they are evidence for a zero move.
    ArrayRating::Rating rating = sums.GetCount() > 0 ? sums.CreateRateInfo(4, 0, 0.1) : nullptr;
    if (!rating) rating = m_rating;
    ImageAdjustDots(*companion, matrix, m_data).Adjust(rating.get());
    return 1;
}

// ------------------------------------------------------ the calculator

SingleImageAlignCalculator::~SingleImageAlignCalculator() = default;

// Runs the two passes on a clone and then assigns the result to the grid. The early returns of 0
// come before any change to the grid: nothing selected, an empty root, no entry, no raw image data
// or a failed clone.
int32_t SingleImageAlignCalculator::Calculate()
{
    GridField& root = m_grid.GetField();
    int32_t count = 0;
    if (m_parameter.GetAlignAll()) {
        if (root.HasAllFlags(GridEntry::EMPTY)) return 0;
        count = root.GetEntryCount(2, 0);
    } else {
        count = m_grid.SelCount(2);
    }
    if (count <= 0) return 0;
    const std::shared_ptr<GridRefEntry> compare = root.GetEntry();
    const std::shared_ptr<GrayScaleImageRawData> raw = m_image.GetImageRawData();
    if (!compare || !raw) return 0;
    std::shared_ptr<GridRefEntry> work = compare->Clone(&root, &m_grid, true);
    if (!work) return 0;

    AlignProcessInfo info(m_parameter, m_progress);
    if (m_progress) m_progress->SetText(SV::String("Array alignment..."));
    info.SetSteps(AlignProcessInfo::GRID_STEPS, m_parameter.GetAlignSpotting());
    info.SetSteps(AlignProcessInfo::DOT_STEPS, m_parameter.GetAlignDots());
    if (m_parameter.GetUseBkgThres()) {
        // A positive setting is turned into an intensity estimated from the image within the
        // grid's edges, and is also stored in the parameter. Zero or less sets the intensity to 0
        // for this run and leaves the parameter alone.
        if (m_parameter.GetBkgThreshold() > 0) {
            CalcBkgDeviation background(m_progress);
            const double threshold =
                background.Estimate(*raw, m_grid.GetEdges(), m_parameter.GetBkgThreshold());
            info.SetIntensity(threshold);
            m_parameter.SetIntensity(threshold);
        } else {
            info.SetIntensity(0);
        }
    }
    m_grid.GetSpottingList().InitAlignInfo(m_parameter.GetDiameter());
    // A walk steps once per spotting matrix it visits, so the range holds two walks: with 6
    // matrices the maximum is 12, and after the reset to 0 the rate walk covers 0 to 6 and the
    // adjust walk 6 to 12.
    if (m_progress) m_progress->SetMaximum(2 * count);
    singlealign::SetPosition(m_progress, 0);

    // Pass 0: the spotting matrices as wholes.
    if (info.HasStep(AlignProcessInfo::ALIGN_GRIDS)) {
        AlignVisitor align(*raw, info);
        work->Accept(align, compare.get());
    }
    singlealign::SetPosition(m_progress, 0);
    if (info.HasStep(AlignProcessInfo::RATE_GRIDS)) {
        RateVisitor rate(info);
        work->Accept(rate, compare.get());
    }
    if (info.HasStep(AlignProcessInfo::ADJUST_GRIDS)) {
        AdjustVisitor adjust(*raw, info);
        work->Accept(adjust, compare.get());
    } else {
        SingleImageIntegrateVisitor integrate(m_image, m_progress, true);
        work->Accept(integrate);
    }
    // Puts the progress at its midpoint, whichever steps of pass 0 were run.
    singlealign::SetPosition(m_progress, count);

    // Pass 1: single dots.
    info.SetPass(1);
    if (info.HasStep(AlignProcessInfo::ALIGN_DOTS)) {
        AlignVisitor align(*raw, info);
        work->Accept(align, compare.get());
        singlealign::SetPosition(m_progress, 0);
    }
    if (info.HasStep(AlignProcessInfo::RATE_DOTS)) {
        RateVisitor rate(info);
        work->Accept(rate, compare.get());
    }
    if (info.HasStep(AlignProcessInfo::ADJUST_DOTS)) {
        AdjustVisitor adjust(*raw, info);
        work->Accept(adjust, compare.get());
    }

    // The grid takes the result in one assignment; the work copy goes
    // first so that nothing keeps pointing at its fields.
    m_entry = compare->Clone(&root, &m_grid, true);
    *compare = *work;
    work.reset();
    // Must follow the assignment above, so that the grid is set up from the new entry and not from
    // the replaced one.
    m_grid.InitGrid(15);
    m_grid.InitQualityRating();
    singlealign::Point corners[4];
    // The outline of the root is taken from the new content; without a bound it keeps its old
    // edges.
    if (compare->GetSelBound(1, corners, true, true)) root.SetEdges(corners);
    return info.GetCount();
}
