/*
 * Refines the spots of a multi-channel slide grid in a chain of passes over a working copy. A
 * two-component fit of each channel's histogram gives background mean and deviation first, because
 * the later costs are weighed by that deviation. Positioning then shifts spotting matrices as a
 * whole, segmentation fixes or searches a diameter for the dots, and adjustment fits how the
 * aligned dots moved against the untouched grid and puts stray ones where the fit predicts. The
 * passes communicate through the grid's channel noise values and the ALIGNED flag, so their order
 * matters. The copy replaces the grid at the end.
 */
#include "array/quantify/multi_image_align.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_filter.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/histogram_gauss_fit.h"
#include "array/quantify/single_image_align.h"
#include "base/progress.h"
#include "base/x_unit.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
namespace multialign {

using Point = ArrayRating::Point;

// False on a cancel.
bool Step(XProgress* progress)
{
    return !progress || progress->IncrProgress(1);
}

// This and the two setters below accept a null progress, so the calculators also run without one.
void SetText(XProgress* progress, const char* text)
{
    if (progress) progress->SetText(SV::String(text));
}

void SetMaximum(XProgress* progress, int32_t maximum)
{
    if (progress) progress->SetMaximum(maximum);
}

void SetPosition(XProgress* progress, int32_t value)
{
    if (progress) progress->SetValue(value);
}

// The channel's background deviation, 1 where it could not divide.
double Deviation(const GridArray::ChannelInfo& info)
{
    // Noise slot 2 is the deviation of the fit's background component, as
    // ChannelDeviationEstimator stores it. A fit that collapsed to a point has deviation 0;
    // dividing by 1 then leaves that channel's sums unscaled instead of making them infinite.
    const double sd = info.GetNoise(2);
    return sd > 1e-10 ? sd : 1.0;
}

// A copy of the shape placed at the point.
ImageLineList At(const ImageLineList& shape, int32_t x, int32_t y)
{
    // MoveBy changes the list in place, so the shared circles and rings must be copied before they
    // are moved to a dot.
    ImageLineList moved = shape;
    moved.MoveBy(x, y);
    return moved;
}

// Takes a snapshot of the channel infos. The visitors call it when they enter the array, so noise
// values written later are not seen by that walk.
std::vector<GridArray::ChannelInfo> Channels(const GridArray& array)
{
    std::vector<GridArray::ChannelInfo> out;
    for (short c = 0; c < array.GetChannels(); ++c)
        out.push_back(array.GetChannelInfo(c));
    return out;
}

} // namespace multialign
} // namespace

short SlideDiameterInPixels(const GridArray& grid, int32_t micrometres)
{
    // The pixel size in millimetres, whatever unit the lengths are shown in.
    const double mm = GridData::PixelSizeInMillimetres(grid.GetResUnit());
    // Without a usable pixel size the micrometres are taken as pixels. Otherwise the quotient is
    // cut, not rounded: 125 micrometres at 0.01 mm per pixel give 12.5 and so 12.
    double d = micrometres;
    if (mm > 0 && mm < XUNIT_IMPOSSIBLE) d = std::trunc(double(micrometres) / (1000.0 * mm));
    // The clamp keeps the conversion to short in range; a large diameter ends at 32,767 instead of
    // wrapping to a negative one.
    return short(std::clamp(d, 0.0, 32767.0));
}

// ------------------------------------------------------ the calculator

MultiImageAlignCalculator::~MultiImageAlignCalculator() = default;

int32_t MultiImageAlignCalculator::Calculate()
{
    GridField& root = m_grid.GetField();
    const bool all = m_parameter.GetDoAlignAll();
    const int32_t count2 = all ? root.GetEntryCount(2, 0) : m_grid.SelCount(2);
    const int32_t count3 = all ? root.GetEntryCount(3, 0) : m_grid.SelCount(3);
    // Returning here leaves the grid untouched: there is no dot to work on, be it in the whole
    // grid or in the selection.
    if ((all && root.HasAllFlags(GridEntry::EMPTY)) || count3 <= 0) return 0;
    const std::shared_ptr<GridRefEntry> before = root.GetEntry();
    if (!before) return 0;
    // The passes change this copy while m_grid keeps the positions from before the run.
    // AdjustmentCalculator needs both, since it fits the offset from the old position to the new
    // one.
    const std::shared_ptr<GridArray> work =
        std::dynamic_pointer_cast<GridArray>(m_grid.Clone(nullptr, nullptr, true));
    if (!work) return 0;
    work->InitGrid(15);

    XProgress* progress = m_progress;
    multialign::SetText(progress, "Bkg estimation");
    multialign::SetMaximum(progress, 100 * work->GetChannels());
    multialign::SetPosition(progress, 0);
    // Each step ends the chain when it returns 0.
    [&] {
        // Must come first: positioning and the adapted segmentation divide by the deviations found
        // here, and the latter also takes its background level and foreground threshold from them.
        if (ChannelDeviationEstimator(m_image, *work, progress).Calculate() == 0) return;
        m_parameter.SetSkipAligned(false);
        if (m_parameter.GetDoPositioning() && m_parameter.GetLocalPositioning()) {
            multialign::SetText(progress, "Positioning...");
            // PositioningVisitor takes one step per spotting matrix and one per dot, hence the sum
            // of both counts. The adapted segmentation below steps for dots alone.
            multialign::SetMaximum(progress, count3 + count2);
            multialign::SetPosition(progress, 0);
            if (PositioningCalculator(m_image, *work, progress, m_parameter).Calculate() == 0)
                return;
            if (!m_parameter.GetDoSegmentation()) {
                multialign::SetPosition(progress, 0);
                if (AdjustmentCalculator(*work, m_grid, progress, m_parameter, 9).Calculate() == 0)
                    return;
            }
        }
        if (!m_parameter.GetDoSegmentation()) return;
        if (m_parameter.GetSegmentation() == 1) {
            if (FixedDiameterSegmentationCalculator(m_image, *work, progress, m_parameter)
                    .Calculate() != 0) {
                multialign::SetPosition(progress, 0);
                // The last step of this branch, so its result decides nothing.
                AdjustmentCalculator(*work, m_grid, progress, m_parameter, 9).Calculate();
            }
        } else if (m_parameter.GetSegmentation() == 2) {
            multialign::SetPosition(progress, 0);
            multialign::SetText(progress, "Segmentation...");
            multialign::SetMaximum(progress, count3);
            multialign::SetPosition(progress, 0);
            m_parameter.SetSkipAligned(false);
            if (AdaptedDiameterSegmentationCalculator(m_image, *work, progress, m_parameter)
                    .Calculate() == 0)
                return;
            // The first search leaves dots without a plausible diameter unaligned. This pass moves
            // them to the position fitted from the aligned dots, and likewise treats aligned dots
            // that IsInside rejects, clearing their flag.
            if (AdjustmentCalculator(*work, m_grid, progress, m_parameter, 25).Calculate() == 0)
                return;
            multialign::SetMaximum(progress, count3);
            multialign::SetPosition(progress, 0);
            // In the second search the dots still aligned are passed over, so the work goes to
            // those the adjustment has just moved, now from a better starting point.
            m_parameter.SetSkipAligned(true);
            AdaptedDiameterSegmentationCalculator(m_image, *work, progress, m_parameter)
                .Calculate();
        }
    }();

    // Reached however the chain ended: after a cancel the grid takes over what was done so far and
    // the result is still 1. The old entry has to be cloned before Copy replaces the grid's
    // contents.
    m_entry = before->Clone(&root, &m_grid, true);
    m_grid.Copy(*work);
    work->GetField().Clear();
    m_grid.InitGrid(15);
    m_grid.InitQualityRating();
    multialign::Point corners[4];
    if (m_grid.GetField().GetEntry() &&
        m_grid.GetField().GetEntry()->GetSelBound(1, corners, true, true))
        m_grid.GetField().SetEdges(corners);
    return 1;
}

// ------------------------------------------------------ chained calculators

int32_t ChannelDeviationEstimator::Calculate()
{
    for (short c = 0; c < m_grid.GetChannels(); ++c) {
        GridArray::ChannelInfo& info = m_grid.GetChannelInfo(c);
        const MultiGrayScaleImage::Channel* channel = m_image.GetChannel(uint32_t(c));
        const std::shared_ptr<GrayScaleImageRawData> raw =
            channel ? channel->GetImageRawData() : nullptr;
        // A channel already marked keeps its noise values. The mark is set only after a fit, so a
        // channel without raw data or whose histogram failed is tried again on the next run.
        if (!(info.GetFlags() & GridArray::ChannelInfo::NOISE_ESTIMATED) && raw) {
            const SmartActivityLookUp& table = raw->GetActivityLookUp();
            // The fit looks up an activity for every level, so the level count must not exceed the
            // table: a top level of 65,535 with a table of 4,096 entries gives 4,096 levels.
            const int32_t levels = std::min<int32_t>(raw->GetMaxLevel() + 1, table.GetCount());
            ImageCalcHistogram histogram;
            if (histogram.Init(levels, m_grid.GetEdges()) &&
                m_image.ProcessCalcArea(uint32_t(c), histogram)) {
                HistogramGaussFit fit;
                fit.Init(histogram.GetCounts(), table.data(), histogram.GetLevels());
                fit.Iterate(m_rounds, m_progress);
                const HistogramGaussFit::Component* parts[2] = {&fit.GetA(), &fit.GetB()};
                for (int k = 0; k < 2; ++k) {
                    // Slots 0 to 2 take weight, mean and deviation of the low-activity component,
                    // slots 3 to 5 those of the other. Readers rely on this layout: slot 1 is the
                    // background level, slot 2 its deviation.
                    info.SetNoise(3 * k, parts[k]->weight);
                    info.SetNoise(3 * k + 1, parts[k]->mean);
                    info.SetNoise(3 * k + 2, parts[k]->deviation);
                }
                info.SetFlags(info.GetFlags() | GridArray::ChannelInfo::NOISE_ESTIMATED);
            }
        }
        if (m_progress && !m_progress->SetValue(100 * (c + 1))) return 0;
    }
    return 1;
}

int32_t PositioningCalculator::Calculate()
{
    PositioningVisitor visitor(m_image, m_parameter, m_progress);
    return m_grid.Accept(visitor);
}

int32_t AdjustmentCalculator::Calculate()
{
    AdjustmentVisitor visitor(m_parameter, m_factor, m_progress);
    // The cast serves the signature of Accept. AdjustmentVisitor takes positions from the
    // companion grid and moves the dots of m_grid.
    return m_grid.Accept(visitor, const_cast<GridArray*>(&m_compare));
}

int32_t FixedDiameterSegmentationCalculator::Calculate()
{
    FixedDiameterSegmentationVisitor visitor(m_parameter, m_progress);
    return m_grid.Accept(visitor);
}

int32_t AdaptedDiameterSegmentationCalculator::Calculate()
{
    AdaptedDiameterSegmentationVisitor visitor(m_image, m_parameter, m_progress);
    return m_grid.Accept(visitor);
}

// ------------------------------------------------------ PositioningVisitor

PositioningVisitor::~PositioningVisitor() = default;

int32_t PositioningVisitor::VisitArray(GridArray& array)
{
    m_diameter = SlideDiameterInPixels(array, m_parameter.GetSpotDiameter());
    // For an odd diameter the radius is whole, for an even one it ends in a half: 9 pixels give
    // 4.0, 10 give 4.5.
    LineListUtil::BuildCircle(m_circle, (m_diameter - 1) / 2.0);
    m_area = m_circle.GetArea();
    m_inner = short((m_circle.GetCount() + 3) / 4);
    LineListUtil::BuildCircle(m_innerCircle, (m_inner - 1) / 2.0);
    m_maxShift = m_diameter / 2 + 1;
    m_channels = multialign::Channels(array);
    return GridVisitor::VisitArray(array);
}

double PositioningVisitor::Value(int32_t x, int32_t y) const
{
    double sum = 0;
    const ImageLineList at = multialign::At(m_circle, x, y);
    for (size_t c = 0; c < m_channels.size(); ++c) {
        ImageCalcIntegral integral(at);
        // Dividing by the deviation keeps a noisy channel from ruling the sum: an integral of
        // 5,000 adds 500 at deviation 10 but 100 at deviation 50. A channel that cannot be
        // processed adds nothing.
        if (m_image.ProcessCalcArea(uint32_t(c), integral))
            sum += integral.GetSum() / multialign::Deviation(m_channels[c]);
    }
    return sum;
}

int32_t PositioningVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const bool all = m_parameter.GetDoAlignAll();
    if (!all && !matrix.IsSelected()) return 1;
    if (!multialign::Step(m_progress)) return 0;
    // The dots move together here, so a matrix with just part of its dots selected is not shifted.
    if (!m_parameter.GetSkipAligned() && matrix.SelCount(3) == matrix.GetSize() &&
        matrix.GetSize() > 0) {
        m_windows.assign(size_t(matrix.GetSize()), NeighbourWindow());
        for (int32_t k = 0; k < matrix.GetSize(); ++k)
            m_windows[size_t(k)].Reset(matrix.begin(k)->GetPosition().X(),
                                       matrix.begin(k)->GetPosition().Y());
        const NeighbourWindow::Integral value = [this](int32_t x, int32_t y) {
            return Value(x, y);
        };
        // Climbs to the position with the largest summed signal. The nine sums run over the whole
        // matrix, so one weak or dirty spot cannot pull its own window away. The bound of 100
        // rounds limits how far the matrix can travel, as a round shifts it by one cell.
        for (int round = 0; round < 100; ++round) {
            double sums[9] = {};
            for (NeighbourWindow& w : m_windows) {
                w.Fill(value);
                for (int i = 0; i < 9; ++i)
                    sums[i] += w.values[i];
            }
            int best = 4;
            // Strictly greater, so the centre wins ties against its neighbours, and among equal
            // neighbours the lowest index does: with 10 at the centre and 12 in cells 1 and 7,
            // cell 1 is taken.
            for (int i = 0; i < 9; ++i)
                if (i != 4 && sums[i] > sums[best]) best = i;
            // Stops unless the total really rises. This form also stops when a sum is not a
            // number, as every comparison with it is false.
            if (!(sums[best] - sums[4] > 0)) break;
            for (NeighbourWindow& w : m_windows)
                w.Shift(best);
        }
        for (int32_t k = 0; k < matrix.GetSize(); ++k) {
            GridDot& dot = *matrix.begin(k);
            if (!all && !dot.IsSelected()) continue;
            dot.SetPosition(multialign::Point(m_windows[size_t(k)].x, m_windows[size_t(k)].y));
            dot.ClearCalculated();
        }
    }
    return 1 + GridVisitor::VisitSpottingMatrix(matrix);
}

int32_t PositioningVisitor::VisitDot(GridDot& dot)
{
    if (!m_parameter.GetDoAlignAll() && !dot.IsSelected()) return 1;
    if (!multialign::Step(m_progress)) return 0;
    if (m_parameter.GetSkipAligned() && dot.IsAligned()) return 1;
    dot.ClearCalculated();
    dot.SetDiameter(m_diameter);
    dot.SetArea(m_area);
    // The dot has a nominal diameter but no measured one yet, so it must not count as aligned in
    // later passes.
    dot.ClearFlags(GridEntry::ALIGNED);
    return 1;
}

// ------------------------------------------------------ adjustment

CalcAdjustmentVisitor::CalcAdjustmentVisitor(const SlideAlignmentParameter& parameter,
                                             ArrayRating::CalcRatingInfo& sums)
    : m_sums(sums)
{
    // With this filter an adjustment limited to the selection is also fitted from the selection.
    if (!parameter.GetDoAlignAll()) SetGridFilter(std::make_shared<GridSelectionFilter>());
}

CalcAdjustmentVisitor::~CalcAdjustmentVisitor() = default;
CalcAdjustmentVarianceVisitor::~CalcAdjustmentVarianceVisitor() = default;

int32_t CalcAdjustmentVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    // A dot that is not aligned has no confirmed position and would distort the fit.
    if (!companion || !dot.IsAligned()) return 0;
    m_sums.Add(companion->GetPosition(), dot.GetPosition(), 1.0);
    return 1;
}

AdjustmentVisitor::AdjustmentVisitor(const SlideAlignmentParameter& parameter, int32_t factor,
                                     XProgress* progress)
    : m_parameter(parameter), m_factor(factor), m_progress(progress)
{
    if (!parameter.GetDoAlignAll()) SetGridFilter(std::make_shared<GridSelectionFilter>());
}

AdjustmentVisitor::~AdjustmentVisitor() = default;

// Fits the movement from the companion's positions to those of the aligned dots under the entry.
// The second walk measures the spread around that fit, so it can start only once the first is
// finished. Null when there is no companion or no fit could be made; the callers then stay with
// the rating of the level above.
ArrayRating::Rating AdjustmentVisitor::Rate(GridRefEntry& entry, GridRefEntry* companion) const
{
    if (!companion) return nullptr;
    ArrayRating::CalcRatingLinearSD sums;
    CalcAdjustmentVisitor collect(m_parameter, sums);
    entry.Accept(collect, companion);
    ArrayRating::Rating rating = sums.CreateRateInfo(4, 0, 0.1);
    if (rating && rating->IsLinear()) {
        ArrayRating::CalcRatingVarianceSD variance(rating.get());
        CalcAdjustmentVarianceVisitor measure(m_parameter, variance);
        entry.Accept(measure, companion);
        variance.GetMean();
    }
    return rating;
}

int32_t AdjustmentVisitor::VisitField(GridField& field, GridField* companion)
{
    if (!Include(field) || !companion) return 1;
    if (!field.GetEntry() || !companion->GetEntry()) return 1;
    GridRefEntry& child = *field.GetEntry();
    if (child.Accept(*this, companion->GetEntry().get()) == 0) return 0;
    field.SetFlags(GridEntry::SET, child.IsSet());
    // The corners depend on the child's dots, so they are fitted after the child has been
    // adjusted.
    AdjustVisitor::FitCorners(field);
    return 1;
}

int32_t AdjustmentVisitor::VisitFieldMatrix(GridFieldMatrix& matrix, GridFieldMatrix* companion)
{
    const ArrayRating::Rating before = m_rating;
    // A fit over this whole matrix replaces the inherited one and serves as fallback for nested
    // matrices that have too little for their own. It is put back below so that a sibling does not
    // inherit it.
    if (ArrayRating::Rating r = Rate(matrix, companion)) m_rating = r;
    int32_t sum = 0;
    for (int32_t i = 0; i < matrix.GetSize(); ++i) {
        GridField& field = *matrix.begin(i);
        if (!Include(field)) continue;
        // Entries are paired by index. Where the companion is shorter the field gets null, and
        // VisitField leaves it as it is.
        GridField* other = companion && i < companion->GetSize() ? companion->begin(i) : nullptr;
        sum += field.Accept(*this, other);
    }
    m_rating = before;
    return sum;
}

int32_t AdjustmentVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix,
                                               GridSpottingMatrix* companion)
{
    if (!multialign::Step(m_progress)) return 0;
    const ArrayRating::Rating before = m_rating;
    if (ArrayRating::Rating r = Rate(matrix, companion)) m_rating = r;
    // Nothing needs restoring on this return: m_rating is null here only if it was null on entry
    // and no fit was made. The dots keep their positions.
    if (!m_rating) return 0;
    int32_t sum = 0;
    for (int32_t k = 0; k < matrix.GetSize(); ++k) {
        GridDot& dot = *matrix.begin(k);
        if (!Include(dot)) continue;
        GridDot* other = companion && k < companion->GetSize() ? companion->begin(k) : nullptr;
        sum += VisitDot(dot, other);
    }
    m_rating = before;
    return sum;
}

int32_t AdjustmentVisitor::VisitDot(GridDot& dot, GridDot* companion)
{
    if (!multialign::Step(m_progress)) return 0;
    if (!companion || !m_rating) return 1;
    // A factor of 0 keeps every aligned dot. Otherwise one survives only if its position agrees
    // with the fit within the factor.
    if (dot.IsAligned() &&
        (m_factor == 0 ||
         m_rating->IsInside(companion->GetPosition(), dot.GetPosition(), short(m_factor))))
        return 1;
    // Predict gives an offset, not a position: for an old position (100, 50) and an offset (2, -1)
    // the dot goes to (102, 49). Clearing ALIGNED lets a following search take the dot up again.
    dot.SetPosition(companion->GetPosition() + m_rating->Predict(companion->GetPosition()));
    dot.ClearFlags(GridEntry::ALIGNED);
    return 1;
}

// ------------------------------------------------------ segmentation

FixedDiameterSegmentationVisitor::~FixedDiameterSegmentationVisitor() = default;

int32_t FixedDiameterSegmentationVisitor::VisitArray(GridArray& array)
{
    m_diameter = SlideDiameterInPixels(array, m_parameter.GetSpotDiameter());
    return GridVisitor::VisitArray(array);
}

int32_t FixedDiameterSegmentationVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    if (matrix.GetInfo()) matrix.GetInfo()->SetDiameter(m_diameter, m_diameter);
    return 1 + GridVisitor::VisitSpottingMatrix(matrix);
}

int32_t FixedDiameterSegmentationVisitor::VisitDot(GridDot& dot)
{
    if (!m_parameter.GetDoAlignAll() && !dot.IsSelected()) return 1;
    if (!multialign::Step(m_progress)) return 0;
    dot.ClearCalculated();
    dot.SetDiameter(m_diameter);
    return 1;
}

AdaptedDiameterSegmentationVisitor::~AdaptedDiameterSegmentationVisitor() = default;

int32_t AdaptedDiameterSegmentationVisitor::VisitArray(GridArray& array)
{
    m_diameter = SlideDiameterInPixels(array, m_parameter.GetSpotDiameter());
    m_max = SlideDiameterInPixels(array, m_parameter.GetMaxDiameter());
    m_min = SlideDiameterInPixels(array, m_parameter.GetMinDiameter());
    // Half the nominal diameter is as far as a dot may wander from its start in VisitDot; 9 pixels
    // allow 4.
    m_maxShift = m_diameter / 2;
    m_circle = m_circles.GetCircle(m_max);
    // The rings are cut from m_circle, so the cache must be emptied whenever the largest diameter
    // is set anew. Indexes run from 0 to m_max inclusive.
    m_rings.assign(size_t(m_max) + 1, ImageLineList());
    m_ringBuilt.assign(size_t(m_max) + 1, false);
    m_channels = multialign::Channels(array);
    return GridVisitor::VisitArray(array);
}

int32_t AdaptedDiameterSegmentationVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    if (matrix.GetInfo()) matrix.GetInfo()->SetDiameter(m_diameter, m_max);
    return 1 + GridVisitor::VisitSpottingMatrix(matrix);
}

// What is left of the largest circle once the circle of diameter k is taken out, built on first
// use. The reference stays valid until VisitArray resets the cache.
const ImageLineList& AdaptedDiameterSegmentationVisitor::Ring(short k)
{
    const size_t i = size_t(std::clamp<short>(k, 0, m_max));
    if (!m_ringBuilt[i]) {
        ImageLineList ring = m_circle;
        LineListUtil::ExcludeLineListWithOffset(ring, m_circles.GetCircle(short(i)),
                                                multialign::Point(0, 0));
        m_rings[i] = ring;
        m_ringBuilt[i] = true;
    }
    return m_rings[i];
}

// Tells how badly a spot of diameter k at (x, y) explains the pixels: those inside are compared
// with the spot's mean, those in the ring with the background. Circle and ring together cover the
// largest circle, so costs of different diameters are comparable. With mean 100, background 20 and
// deviation 10, a pixel of 90 costs 1 inside but 7 in the ring.
double AdaptedDiameterSegmentationVisitor::Cost(const GridDot& dot, short k, int32_t x, int32_t y)
{
    const ImageLineList inner = multialign::At(m_circles.GetCircle(k), x, y);
    const ImageLineList outer = multialign::At(Ring(k), x, y);
    double cost = 0;
    const short n = std::min<short>(short(m_channels.size()), dot.GetChannels());
    for (short c = 0; c < n; ++c) {
        const GridArray::ChannelInfo& info = m_channels[size_t(c)];
        const double bg = info.GetNoise(1);
        const GridDotValues& v = dot.GetValues(c);
        // Without any foreground pixel there is no mean to use; the background stands in, so that
        // no division by an empty area arises.
        const double mean = v.IsIntegrated() && v.GetArea() > 0 ? v.GetMean() : bg;
        ImageCalcManhattanDifference spot(inner, mean);
        ImageCalcManhattanDifference ring(outer, bg);
        m_image.ProcessCalcArea(uint32_t(c), spot);
        m_image.ProcessCalcArea(uint32_t(c), ring);
        m_pixels += inner.GetArea() + outer.GetArea();
        cost += (spot.GetSum() + ring.GetSum()) / multialign::Deviation(info);
    }
    return cost;
}

int32_t AdaptedDiameterSegmentationVisitor::VisitDot(GridDot& dot)
{
    if (!m_parameter.GetDoAlignAll() && !dot.IsSelected()) return 1;
    if (!multialign::Step(m_progress)) return 0;
    if (m_parameter.GetSkipAligned() && dot.IsAligned()) return 1;

    // The foreground of every channel: the pixels of the largest circle
    // at or above the background plus two deviations.
    const short n = std::min<short>(short(m_channels.size()), dot.GetChannels());
    {
        const ImageLineList at =
            multialign::At(m_circle, dot.GetPosition().X(), dot.GetPosition().Y());
        for (short c = 0; c < n; ++c) {
            const GridArray::ChannelInfo& info = m_channels[size_t(c)];
            const double bg = info.GetNoise(1);
            ImageCalcIntegralAbove above(at, bg + 2 * info.GetNoise(2));
            m_image.ProcessCalcArea(uint32_t(c), above);
            m_pixels += at.GetArea();
            GridDotValues& v = dot.GetValues(c);
            // Cost reads the spot's mean from these values, so they must be set before the search.
            // They are measured once, at the starting position, and not again as the dot moves.
            v.SetIntegral(above.GetSum());
            v.SetArea(above.GetCount());
            v.SetBackground(bg);
        }
    }

    const multialign::Point start = dot.GetPosition();
    std::map<std::pair<int32_t, int32_t>, double> recorded;
    // Alternates between the best diameter at the current point and the best neighbouring point
    // for that diameter, until the dot stays put or a limit is hit.
    for (;;) {
        const int32_t x = dot.GetPosition().X(), y = dot.GetPosition().Y();
        std::vector<double> costs(size_t(m_max) + 1, 0.0);
        short best = m_max;
        costs[size_t(m_max)] = Cost(dot, m_max, x, y);
        // Coarse scan in steps of two, refined by one afterwards: with a maximum of 9 it tries 9,
        // 7, 5, 3 and 1, and if 5 wins then 4, and 6 only when 4 is not cheaper. On equal costs
        // the larger diameter stays.
        for (int k = m_max - 2; k >= 0; k -= 2) {
            costs[size_t(k)] = Cost(dot, short(k), x, y);
            if (costs[size_t(k)] < costs[size_t(best)]) best = short(k);
        }
        if (best > 0 && Cost(dot, short(best - 1), x, y) < costs[size_t(best)])
            best = short(best - 1);
        else if (best < m_max && Cost(dot, short(best + 1), x, y) < costs[size_t(best)])
            best = short(best + 1);
        for (short c = 0; c < n; ++c)
            dot.GetValues(c).SetDiameter(best);
        // A diameter at either limit means that no edge was found between them: with limits 3 and
        // 9, the diameters 4 to 8 count as aligned. At the maximum the search still goes on, since
        // a move may bring a smaller one.
        dot.SetFlags(GridEntry::ALIGNED, best > m_min && best != m_max);
        if (best <= m_min) break;

        // The cheapest of the nine points around, cell 3 (dx + 1) + (dy + 1).
        double around[9];
        for (int i = 0; i < 9; ++i)
            around[i] =
                i == 4 ? Cost(dot, best, x, y) : Cost(dot, best, x + i / 3 - 1, y + i % 3 - 1);
        // Taken in order from the centre, only when strictly cheaper.
        int cell = 4;
        double cheapest = around[4];
        for (int i = 0; i < 9; ++i)
            if (around[i] < cheapest) {
                cheapest = around[i];
                cell = i;
            }
        if (cell == 4) {
            recorded[{x, y}] = around[4];
            break;
        }
        const multialign::Point to(x + cell / 3 - 1, y + cell % 3 - 1);
        const double sx = double(to.X() - start.X()), sy = double(to.Y() - start.Y());
        // Distance is measured from the start, not from the last point. With a limit of 4 an
        // offset of (4, 0) is allowed, while (3, 3) at about 4.24 sends the dot back to its start,
        // unaligned. A limit of 0 switches the check off.
        if (m_maxShift != 0 && std::sqrt(sx * sx + sy * sy) > double(m_maxShift)) {
            dot.SetPosition(start);
            dot.ClearFlags(GridEntry::ALIGNED);
            recorded[{x, y}] = around[4];
            break;
        }
        const auto seen = recorded.find({to.X(), to.Y()});
        // Guards against circling, which is possible because the diameter is chosen anew at each
        // point. A point seen before is entered again only at a higher cost than recorded: after
        // 40, a 45 goes on, while 40 or 35 ends the search with the dot still at (x, y).
        const bool enter = seen == recorded.end() || cheapest > seen->second;
        recorded[{to.X(), to.Y()}] = cheapest;
        if (!enter) break;
        dot.SetPosition(to);
    }
    dot.ClearCalculated();
    // A failed search falls back to the nominal diameter, so the dot remains usable.
    if (!dot.IsAligned()) {
        dot.SetDiameter(m_diameter);
        dot.AddFlags(GridEntry::SET);
    }
    return 1;
}
