/*
 * Works out a background and its deviation for the spots of a grid, channel by channel, from other
 * spots, from regions drawn on the image, from the pixels around spots or blocks, or from a
 * constant. CreateCalculator picks a calculator by the parameter's mode, and its Calculate sends
 * visitors through the grid that write into the spots' values. The image calculators share their
 * logic in a base class, while the SingleImageBkg and MultiImageBkg templates supply the pixels.
 * Shapes must be prepared before areas are cut, and regions integrated before they are read. A
 * visitor that is refused by the progress object returns 0 for its part.
 */
#include "array/quantify/background_calculator.h"

#include "array/display/bkg_overlay.h"
#include "array/display/edge_form.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/lines/line_list_util.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace {

// Serves two tests: squared distances below it count as the same place, which keeps the
// inverse-square weights finite, and a weight sum not above it is not divided by.
constexpr double BKG_TINY = 1e-10;

// A spot's value by the value mode: 1 the median, any other the mean.
double BkgDotValue(const GridDotValues& v, short mode)
{
    return mode == 1 ? v.GetMedian() : v.GetMean();
}

// The median is there to read because SetFromArea asks for it before the pixels are processed. The
// mean of an area without pixels is 0 here, but SetFromArea sorts such areas out beforehand.
double AreaValue(const ImageCalcLineBuffer& area, short mode)
{
    if (mode == 1) return area.GetMedian();
    return area.GetCount() > 0 ? area.GetSum() / double(area.GetCount()) : 0.0;
}

double RegionValue(const BkgOverlay& region, short mode)
{
    return mode == 1 ? region.GetMedian() : region.GetIntegralPerPixel();
}

// The entry may be a whole grid, a field or a block: the visitor passes the same pair of values to
// the spots below it, and spots without the channel are left alone.
void SetBkg(GridRefEntry& entry, double background, double deviation, short channel)
{
    SetBackgroundVisitor visitor(background, deviation, channel);
    entry.Accept(visitor);
}

void ClearBkg(GridRefEntry& entry, short channel)
{
    ClearBackgroundVisitor visitor(channel);
    entry.Accept(visitor);
}

double SquaredDistance(const GridEntry::Point& a, const GridEntry::Point& b)
{
    // Converting before subtracting keeps the difference and its square out of integer arithmetic,
    // where distant positions could overflow.
    const double dx = double(a.X()) - b.X(), dy = double(a.Y()) - b.Y();
    return dx * dx + dy * dy;
}

// The runs of shape placed at every point, gathered into one list.
void AppendShapeAt(ImageLineList& cut, const ImageLineList& shape, const GridEntry::Point& at)
{
    for (ImageLineSegment s : shape) {
        s.MoveBy(at.X(), at.Y());
        cut.AddLine(s);
    }
}

void AppendInflatedDots(ImageLineList& cut, const GridSpottingMatrix& matrix)
{
    // Without a description there is no spot shape, so the matrix cuts nothing out. The inflated
    // shape has to be set up beforehand, which the visitors do in VisitArray.
    if (!matrix.GetInfo()) return;
    const ImageLineList& shape = matrix.GetInfo()->GetInflatedShape();
    for (const GridDot* d = matrix.begin(); d != matrix.end(); ++d)
        AppendShapeAt(cut, shape, d->GetPosition());
}

ImageLineList PolygonOf(const GridEntry::Point* corners)
{
    ImageLineList list;
    LineListUtil::BuildFromPolygon(list, corners, 4);
    return list;
}

// The maximum is counted by the same GetEntryCount(3, 0) call with which the group visitors
// measure their steps. The flag decides whether the position goes back to 0 as well.
void ProgressToDots(XProgress* progress, const GridArray& grid, bool position)
{
    if (!progress) return;
    progress->SetMaximum(grid.GetEntryCount(3, 0));
    if (position) progress->SetValue(0);
}

} // namespace

// ------------------------------------------------------------ pixel sets

ImageLineList NoneSpotArea(const GridSpottingMatrix& matrix)
{
    ImageLineList area = PolygonOf(matrix.GetEdges());
    ImageLineList cut;
    AppendInflatedDots(cut, matrix);
    // The shapes were already moved to their spots, hence the offset of 0, 0. Gathering them first
    // means that the area is cut once and not once per spot.
    LineListUtil::ExcludeLineListWithOffset(area, cut, GridEntry::Point(0, 0));
    return area;
}

// The ring is the block's outline widened by width, less the outlines and inflated spots of the
// block itself and its eight neighbours. What remains is the strip around the block that no
// adjoining block covers, so it can be narrower on a crowded side or empty altogether.
ImageLineList BlockRingArea(const GridSpottingMatrix& matrix, double width)
{
    GridEntry::Point outer[4];
    InflateEdges(outer, matrix.GetEdges(), width);
    ImageLineList area = PolygonOf(outer);
    ImageLineList cut;
    for (short dr = -1; dr <= 1; ++dr)
        for (short dc = -1; dc <= 1; ++dc) {
            // The middle place, dr = dc = 0, is the block itself; it must be cut too, or the ring
            // would be a filled area that includes its spots.
            const GridSpottingMatrix* m = &matrix;
            if (dr != 0 || dc != 0) {
                GridRefEntry::PairStack directions(GridEntry::SPair(dr, dc));
                m = matrix.Neighbour(directions);
            }
            // Blocks at the border of the grid lack some neighbours, and the ring keeps its full
            // width there.
            if (!m) continue;
            for (const ImageLineSegment& s : PolygonOf(m->GetEdges()))
                cut.AddLine(s);
            // Spots can reach beyond their block's outline, so they are cut in addition to the
            // outline.
            AppendInflatedDots(cut, *m);
        }
    LineListUtil::ExcludeLineListWithOffset(area, cut, GridEntry::Point(0, 0));
    return area;
}

// The spot's outer shape less the inflated shapes of the spot and its eight neighbours. Cutting
// the spot's own inflated shape is what opens the middle; cutting the others keeps their signal
// out of the background. A spot without a description yields an empty list.
ImageLineList DotRingArea(const GridDot& dot)
{
    const SpottingMatrixInfo* info = dot.GetSpotting();
    if (!info) return ImageLineList();
    ImageLineList area;
    AppendShapeAt(area, info->GetOuterShape(), dot.GetPosition());
    ImageLineList cut;
    for (short dr = -1; dr <= 1; ++dr)
        for (short dc = -1; dc <= 1; ++dc) {
            const GridDot* next =
                dr == 0 && dc == 0 ? &dot : dot.GetNeighbour(GridEntry::SPair(dr, dc));
            if (!next) continue;
            // Each neighbour is cut with its own description, since spots of an adjoining block
            // may have another size.
            const SpottingMatrixInfo* own = next->GetSpotting();
            if (own) AppendShapeAt(cut, own->GetInflatedShape(), next->GetPosition());
        }
    LineListUtil::ExcludeLineListWithOffset(area, cut, GridEntry::Point(0, 0));
    return area;
}

// ------------------------------------------------------------ plain visitors

int32_t SetBackgroundVisitor::VisitDot(GridDot& dot)
{
    // A spot without the channel is passed over but still counts 1, so the sum returned by Accept
    // does not depend on the channel.
    if (m_channel < 0 || m_channel >= dot.GetChannels()) return 1;
    GridDotValues& v = dot.GetValues(m_channel);
    v.SetBackground(m_background);
    v.SetBGDeviation(m_deviation);
    return 1;
}

int32_t ClearBackgroundVisitor::VisitDot(GridDot& dot)
{
    if (m_channel < 0 || m_channel >= dot.GetChannels()) return 1;
    dot.GetValues(m_channel).ClearBackground();
    return 1;
}

// Takes the background spots and, if the parameter allows it, the empty ones too; the return value
// is 1 for a spot taken and 0 for one left out. The list holds plain pointers into the grid, so it
// must not be used after the grid's spots are moved or removed.
int32_t AddBkgDotsVisitor::VisitDot(GridDot& dot)
{
    if (!dot.IsBkg() && !(m_useEmpty && dot.IsEmpty())) return 0;
    m_dots.push_back(&dot);
    return 1;
}

int32_t AddDotsVisitor::VisitDot(GridDot& dot)
{
    m_dots.push_back(&dot);
    return 1;
}

// ------------------------------------------------------------ groups

int32_t BkgGroupVisitor::VisitArray(GridArray& array)
{
    // The channel count is read again from the array being visited, and must be set before Group
    // runs, since its loop over channels depends on it.
    m_channels = array.GetChannels();
    // Group replaces the descent: the blocks below are not visited again, which would overwrite
    // the common background with one per block.
    if (m_range == 0) return Group(array);
    return GridVisitor::VisitArray(array);
}

int32_t BkgGroupVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    // With range 1 a field matrix of level 2 forms one group. Blocks that are not inside such a
    // matrix are still reached by the normal descent and become groups of their own in
    // VisitSpottingMatrix.
    if (m_range == 1 && matrix.GetLevel() == 2) return Group(matrix);
    return GridVisitor::VisitFieldMatrix(matrix);
}

int32_t BkgGroupVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    return Group(matrix);
}

// Gives the whole group the mean of its background spots, weighted by area so that every pixel
// counts alike in mean mode: 100 over 50 pixels and 200 over 150 pixels give 35000 / 200 = 175.
// The deviation is weighted in the same way.
int32_t AveragedBkgDotsVisitor::Group(GridRefEntry& entry)
{
    const int32_t n = entry.GetEntryCount(3, 0);
    if (m_progress && !m_progress->Progress(n)) return 0;
    m_dots.clear();
    AddBkgDotsVisitor gather(m_dots, m_parameter.GetUseEmptyDots());
    entry.Accept(gather);
    const short mode = m_parameter.GetValueMode();
    for (short c = 0; c < m_channels; ++c) {
        double value = 0, deviation = 0;
        int64_t area = 0;
        bool complete = true;
        for (const GridDot* d : m_dots) {
            // One background spot that lacks the channel or was not integrated is enough to give
            // up the mean, and the group's background is cleared instead of resting on the
            // remaining spots.
            if (c >= d->GetChannels() || !d->IsIntegrated(c)) {
                complete = false;
                break;
            }
            const GridDotValues& v = d->GetValues(c);
            const double a = double(v.GetArea());
            value += BkgDotValue(v, mode) * a;
            deviation += v.GetFGDeviation() * a;
            area += v.GetArea();
        }
        if (!complete) {
            ClearBkg(entry, c);
            break;
        }
        // The area is also 0 when the group has no background spots at all; clearing then avoids a
        // division by zero.
        if (area != 0)
            SetBkg(entry, value / double(area), deviation / double(area), c);
        else
            ClearBkg(entry, c);
    }
    return 1;
}

// Gives the group the area-weighted mean of its lowest spots, chosen anew for each channel, so
// that different spots may supply the background of different channels.
int32_t LowestDotsBkgVisitor::Group(GridRefEntry& entry)
{
    const int32_t n = entry.GetEntryCount(3, 0);
    if (m_progress && !m_progress->Progress(n)) return 0;
    m_dots.clear();
    AddDotsVisitor gather(m_dots);
    entry.Accept(gather);
    const short mode = m_parameter.GetValueMode();
    // Negative settings become 0 before the conversion to size_t, which would otherwise turn them
    // into a huge number. The upper bound keeps the loop inside the list: 8 lowest of 5 spots
    // takes all 5.
    const size_t take =
        std::min(size_t(std::max<short>(m_parameter.GetLowestDots(), 0)), m_dots.size());
    for (short c = 0; c < m_channels; ++c) {
        // A spot without pixels has no value: it sorts last, beside the
        // spots not integrated, and takes no place among the lowest.
        auto valueOf = [&](const GridDot* d) {
            return c < d->GetChannels() && !d->GetValues(c).HasNoPixels()
                       ? BkgDotValue(d->GetValues(c), mode)
                       : GridDotValues::UNDEFINED;
        };
        // The list is sorted in place and reused for the next channel. Being stable, the sort
        // leaves spots of equal value in the order they had, so the choice among them is
        // repeatable.
        std::stable_sort(m_dots.begin(), m_dots.end(), [&](const GridDot* a, const GridDot* b) {
            return valueOf(a) < valueOf(b);
        });
        double value = 0, deviation = 0, area = 0;
        for (size_t i = 0; i < take; ++i) {
            const GridDot* d = m_dots[i];
            // A spot passed over here is not replaced by the next one up: if 3 are to be taken and
            // one of them is not integrated, the mean rests on 2.
            if (c >= d->GetChannels() || !d->IsIntegrated(c)) continue;
            const GridDotValues& v = d->GetValues(c);
            const double a = double(v.GetArea());
            value += valueOf(d) * a;
            deviation += v.GetFGDeviation() * a;
            area += a;
        }
        // Without any usable area the sums are still 0, and 0 is what the group receives.
        if (area != 0) {
            value /= area;
            deviation /= area;
        }
        SetBkg(entry, value, deviation, c);
    }
    return 1;
}

// ------------------------------------------------------------ weighted spots

void WeightedBkgDotsVisitor::Collect(GridRefEntry& entry)
{
    // The list is replaced, not extended: each range starts afresh, and the spots visited next are
    // weighted against this list until another call to Collect.
    m_dots.clear();
    m_dots.reserve(100);
    AddBkgDotsVisitor gather(m_dots, m_parameter.GetUseEmptyDots());
    entry.Accept(gather);
}

int32_t WeightedBkgDotsVisitor::VisitArray(GridArray& array)
{
    m_channels = array.GetChannels();
    // Collecting comes before the descent, because VisitDot reads the list as soon as the first
    // spot is reached.
    if (m_parameter.GetRange() == 0) Collect(array);
    return GridVisitor::VisitArray(array);
}

int32_t WeightedBkgDotsVisitor::VisitFieldMatrix(GridFieldMatrix& matrix)
{
    const bool nested = matrix.GetLevel() == 2;
    if (m_parameter.GetRange() == 1 && nested) Collect(matrix);
    // The previous state is kept and put back so that blocks following a level 2 matrix are not
    // taken for blocks inside it.
    const bool was = m_inNested;
    m_inNested = m_inNested || nested;
    const int32_t sum = GridVisitor::VisitFieldMatrix(matrix);
    m_inNested = was;
    return sum;
}

int32_t WeightedBkgDotsVisitor::VisitSpottingMatrix(GridSpottingMatrix& matrix)
{
    const short range = m_parameter.GetRange();
    // Range 2 collects for every block. In range 1 the blocks inside a level 2 matrix use the list
    // collected there, and those outside collect their own.
    if (range == 2 || (range == 1 && !m_inNested)) Collect(matrix);
    if (m_progress && !m_progress->Progress(matrix.GetSize())) return 0;
    return GridVisitor::VisitSpottingMatrix(matrix);
}

// Weighs each background spot by its area over its squared distance. With equal areas of 10, a
// value of 100 at distance 10 weighs 0.1 and one of 200 at distance 20 weighs 0.025, which gives
// 15 / 0.125 = 120. Spots close by therefore dominate, and large ones count for more than small
// ones.
int32_t WeightedBkgDotsVisitor::VisitDot(GridDot& dot)
{
    const short mode = m_parameter.GetValueMode();
    const short channels = std::min(m_channels, dot.GetChannels());
    for (short c = 0; c < channels; ++c) {
        double weight = 0, value = 0, deviation = 0;
        double onArea = 0, onValue = 0, onDeviation = 0;
        bool on = false;
        for (const GridDot* b : m_dots) {
            if (c >= b->GetChannels()) continue;
            const GridDotValues& v = b->GetValues(c);
            // A background spot without pixels would weigh 0, but where it
            // coincides with the spot it would take the place of all others.
            if (v.HasNoPixels()) continue;
            const double a = double(v.GetArea());
            const double d2 = SquaredDistance(dot.GetPosition(), b->GetPosition());
            // A background spot that is itself being measured meets its own entry here and, if it
            // has pixels, takes its own value as background. Dividing by this distance would give
            // an infinite weight.
            if (d2 < BKG_TINY) {
                on = true;
                onArea += a;
                onValue += BkgDotValue(v, mode) * a;
                onDeviation += v.GetFGDeviation() * a;
            } else if (!on) {
                const double w = a / d2;
                weight += w;
                value += BkgDotValue(v, mode) * w;
                deviation += v.GetFGDeviation() * w;
            }
        }
        // Both values stay 0 when no background spot could contribute, so the spot still gets a
        // definite result in place of an old one.
        double bkg = 0, dev = 0;
        if (on && onArea != 0) {
            bkg = onValue / onArea;
            dev = onDeviation / onArea;
        } else if (weight > BKG_TINY) {
            bkg = value / weight;
            dev = deviation / weight;
        }
        GridDotValues& v = dot.GetValues(c);
        v.SetBackground(bkg);
        v.SetBGDeviation(dev);
    }
    return 1;
}

// ------------------------------------------------------------ dot calculators

int32_t AveragedBkgDotsCalculator::Calculate()
{
    AveragedBkgDotsVisitor visitor(m_parameter, m_grid.GetChannels(), m_progress);
    return m_grid.Accept(visitor);
}

int32_t WeightedBkgDotsCalculator::Calculate()
{
    ProgressToDots(m_progress, m_grid, false);
    WeightedBkgDotsVisitor visitor(m_parameter, m_grid.GetChannels(), m_progress);
    return m_grid.Accept(visitor);
}

int32_t LowestDotsBkgCalculator::Calculate()
{
    ProgressToDots(m_progress, m_grid, true);
    LowestDotsBkgVisitor visitor(m_parameter, m_grid.GetChannels(), m_progress);
    return m_grid.Accept(visitor);
}

namespace {

// Every channel of every spot gets one background, deviation 0.
class ConstBkgValueVisitor : public GridVisitor
{
public:
    explicit ConstBkgValueVisitor(double value) : m_value(value) {}
    int32_t VisitDot(GridDot& dot) override
    {
        // Runs over the spot's own channels and needs no image, so it works the same for a single
        // and a multi-channel image.
        for (short c = 0; c < dot.GetChannels(); ++c) {
            GridDotValues& v = dot.GetValues(c);
            v.SetBackground(m_value);
            v.SetBGDeviation(0);
        }
        return 1;
    }

private:
    double m_value;
};

class NoneBkgVisitor : public ConstBkgValueVisitor
{
public:
    NoneBkgVisitor() : ConstBkgValueVisitor(0) {}
};

} // namespace

int32_t NoneBkgCalculator::Calculate()
{
    NoneBkgVisitor visitor;
    return m_grid.Accept(visitor);
}

int32_t ConstBkgValueCalculator::Calculate()
{
    ConstBkgValueVisitor visitor(m_value);
    return m_grid.Accept(visitor);
}

// ------------------------------------------------------------ image calculators

int32_t ImageBkgCalculator::SetFromArea(GridRefEntry* entry, GridDot* dot,
                                        const ImageLineList& list, short valueMode) const
{
    // The smaller count wins, so neither an image channel nor a channel of the values is asked for
    // that does not exist.
    const short channels =
        std::min(GetImageChannels(), dot ? dot->GetChannels() : m_grid.GetChannels());
    for (short c = 0; c < channels; ++c) {
        const GrayScaleImageRawData* raw = GetRawData(c);
        // The answer is kept per channel, with -1 for not yet asked, 0 for no and 1 for yes,
        // because this method can run once per spot and the test concerns the whole raw data. It
        // holds for the calculator's lifetime, so the raw data must not change meanwhile. A
        // channel without raw data is noted as 0.
        if (m_monotone.size() <= size_t(c)) m_monotone.resize(size_t(c) + 1, -1);
        int& monotone = m_monotone[size_t(c)];
        if (monotone < 0) monotone = raw && ImageCalcLineBuffer::ActivityIsMonotone(*raw) ? 1 : 0;
        ImageCalcLineBuffer area(list, monotone == 1);
        // Has to come before ProcessCalcArea, like the activity line below, because both govern
        // how the pixels are taken in; AreaValue reads the median afterwards.
        area.SetMedianWanted(valueMode == 1);
        if (raw) area.SetActivityLine(raw->GetActivityLine());
        ProcessCalcArea(area, c);
        // An area of no pixel (under other spots or off the image) measures
        // no background: not defined, rather than a background of 0.
        const bool none = area.GetCount() <= 0;
        const double value = none ? GridDotValues::UNDEFINED : AreaValue(area, valueMode);
        const double deviation = none ? GridDotValues::UNDEFINED : area.GetDeviation();
        // A given spot takes the result alone; otherwise it goes to all spots of the entry.
        // Visitors pass one of the two and leave the other null.
        if (dot) {
            GridDotValues& v = dot->GetValues(c);
            v.SetBackground(value);
            v.SetBGDeviation(deviation);
        } else if (entry) {
            SetBkg(*entry, value, deviation, c);
        }
    }
    return 1;
}

namespace {

// Integrates every region on the channel; with per-region progress (a grey
// image) false on a cancel.
bool IntegrateRegions(const ImageBkgCalculator& calculator, BkgOverlayList& regions, short channel,
                      XProgress* progress)
{
    for (const OverlayPtr& o : regions) {
        auto* region = dynamic_cast<BkgOverlay*>(o.get());
        // The list holds overlays of a general type; those that are not background regions are
        // skipped and do not advance the progress.
        if (!region) continue;
        if (progress && !progress->IncrProgress(1)) return false;
        calculator.IntegrateRegion(*region, channel);
    }
    return true;
}

} // namespace

int32_t GlobalBkgRegionsCalculator::Calculate()
{
    BkgOverlayList& regions = m_parameter.GetRegionList();
    // Without regions nothing is written and the spots keep the background they had.
    if (m_parameter.GetRegionCount() == 0) return 0;
    const short mode = m_parameter.GetValueMode();
    const bool multi = IsMultiImage();
    const short channels = std::min(GetImageChannels(), m_grid.GetChannels());
    const int32_t dots = m_grid.GetEntryCount(3, 0);
    // For a grey image the bar first counts the regions and is set to the spots later; for several
    // channels one maximum covers them all, and the integration is not reported.
    if (m_progress) m_progress->SetMaximum(multi ? dots * channels : m_parameter.GetRegionCount());
    int32_t result = 0;
    for (short c = 0; c < channels; ++c) {
        // A region holds the results of the channel integrated last, so its values must be used up
        // before the loop moves on to the next channel.
        if (!IntegrateRegions(*this, regions, c, multi ? nullptr : m_progress)) return 0;
        double value = 0, deviation = 0, area = 0;
        for (const OverlayPtr& o : regions) {
            const auto* region = dynamic_cast<const BkgOverlay*>(o.get());
            if (!region) continue;
            const double a = double(region->GetArea());
            // The integral is already a sum over the pixels, while the median has to be multiplied
            // by the area first. Dividing by the total area then suits both: integrals of 500 over
            // 10 pixels and 3000 over 20 give 3500 / 30, about 116.7.
            value += mode == 1 ? a * region->GetMedian() : region->GetIntegral();
            deviation += a * region->GetDeviation();
            area += a;
        }
        if (!multi && m_progress) {
            m_progress->SetMaximum(dots);
            m_progress->SetValue(0);
        }
        // Regions that cover no pixels leave nothing to divide by, and the channel's background is
        // cleared.
        if (area > 0) {
            SetBackgroundVisitor visitor(value / area, deviation / area, c);
            result += m_grid.Accept(visitor);
        } else {
            ClearBackgroundVisitor visitor(c);
            result += m_grid.Accept(visitor);
        }
    }
    return result;
}

namespace {

// Every spot from the regions' values weighted by the inverse squared
// distance of their centres; regions centred on the spot give their plain
// mean.
class WeightedBkgRegionsVisitor : public GridVisitor
{
public:
    WeightedBkgRegionsVisitor(const WeightedBkgRegionsCalculator& calculator, short channel)
        : m_calculator(calculator), m_channel(channel)
    {
    }
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override
    {
        XProgress* progress = m_calculator.GetProgress();
        if (progress && !progress->IncrProgress(matrix.GetSize())) return 0;
        return GridVisitor::VisitSpottingMatrix(matrix);
    }
    int32_t VisitDot(GridDot& dot) override
    {
        if (m_channel >= dot.GetChannels()) return 1;
        // The regions were integrated for m_channel just before this visitor was sent out; their
        // values are read here without naming a channel.
        const BackgroundParameter::BkgByRegionsParameter& p = m_calculator.GetParameter();
        const short mode = p.GetValueMode();
        double weight = 0, value = 0, deviation = 0;
        double onCount = 0, onValue = 0, onDeviation = 0;
        for (const OverlayPtr& o : p.GetRegionList()) {
            const auto* region = dynamic_cast<const BkgOverlay*>(o.get());
            if (!region) continue;
            const SV::T_RECTANGLE<int32_t> r = region->GetBounds(false);
            // An empty rectangle has no middle, so its corner stands for the region. Otherwise the
            // centre may fall between pixels: edges at 10 and 21 give 15.5.
            double cx = r.Left(), cy = r.Top();
            if (!r.IsEmpty()) {
                cx = (double(r.Left()) + r.Right()) / 2;
                cy = (double(r.Top()) + r.Bottom()) / 2;
            }
            const double dx = dot.GetPosition().X() - cx, dy = dot.GetPosition().Y() - cy;
            const double d2 = dx * dx + dy * dy;
            if (d2 < BKG_TINY) {
                onCount += 1;
                onValue += RegionValue(*region, mode);
                onDeviation += region->GetDeviation();
            } else if (onCount == 0) {
                // The region's size plays no part in the weight, unlike with background spots.
                // Values of 100 at distance 1 and 200 at distance 3 give (100 + 200 / 9) / (1 + 1
                // / 9) = 110.
                weight += 1 / d2;
                value += RegionValue(*region, mode) / d2;
                deviation += region->GetDeviation() / d2;
            }
        }
        double bkg = 0, dev = 0;
        // Regions centred on the spot win over all others, whichever order the list has, because
        // the distant sums are not used in this case.
        if (onCount > 0) {
            bkg = onValue / onCount;
            dev = onDeviation / onCount;
        } else if (weight > BKG_TINY) {
            bkg = value / weight;
            dev = deviation / weight;
        }
        GridDotValues& v = dot.GetValues(m_channel);
        v.SetBackground(bkg);
        v.SetBGDeviation(dev);
        return 1;
    }

private:
    const WeightedBkgRegionsCalculator& m_calculator;
    short m_channel;
};

} // namespace

int32_t WeightedBkgRegionsCalculator::Calculate()
{
    BkgOverlayList& regions = m_parameter.GetRegionList();
    if (m_parameter.GetRegionCount() == 0) return 0;
    const bool multi = IsMultiImage();
    const short channels = std::min(GetImageChannels(), m_grid.GetChannels());
    if (m_progress)
        m_progress->SetMaximum(multi ? m_grid.GetEntryCount(3, 0) * channels
                                     : m_parameter.GetRegionCount());
    int32_t result = 0;
    for (short c = 0; c < channels; ++c) {
        // A cancel ends the whole calculation with 0 before the spots of this channel are touched.
        if (!IntegrateRegions(*this, regions, c, multi ? nullptr : m_progress)) return 0;
        if (!multi && m_progress) {
            m_progress->SetMaximum(m_grid.GetEntryCount(3, 0));
            m_progress->SetValue(0);
        }
        WeightedBkgRegionsVisitor visitor(*this, c);
        result += m_grid.Accept(visitor);
    }
    return result;
}

namespace {

// Gives every spot of a block the same background, measured from the pixels inside the block's
// outline that no inflated spot of the block covers.
class NoneSpotAreaBkgVisitor : public GridVisitor
{
public:
    explicit NoneSpotAreaBkgVisitor(const NoneSpotAreaBkgCalculator& calculator)
        : m_calculator(calculator)
    {
    }
    int32_t VisitArray(GridArray& array) override
    {
        // NoneSpotArea reads the inflated shapes, so they are built for the chosen inflation
        // before any block is visited.
        array.GetSpottingList().InitInflatedDot(m_calculator.GetInflate());
        return GridVisitor::VisitArray(array);
    }
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override
    {
        XProgress* progress = m_calculator.GetProgress();
        if (progress && !progress->IncrProgress(matrix.GetSize())) return 0;
        return m_calculator.SetFromArea(&matrix, nullptr, NoneSpotArea(matrix),
                                        m_calculator.GetValueMode());
    }

private:
    const NoneSpotAreaBkgCalculator& m_calculator;
};

// The rings of one run by the layout of a spot's neighbourhood. A ring is
// the spot's outer circle without the inflated circles of the spots around
// it, so it depends only on the descriptions of these spots and on where
// they stand relative to the spot: spots laid out alike (all the inner
// spots of a regular block) share one ring, cut once and moved to each
// spot. Cutting is translation invariant and the runs come out sorted, so
// the moved ring is the one DotRingArea cuts at the spot, run for run.
class DotRings
{
public:
    // The ring of the spot at its place, in the visitor's scratch list.
    const ImageLineList& Ring(const GridDot& dot)
    {
        // Starts as zeros, so the words of places without a spot are equal in every key and
        // compare reliably.
        Key key{};
        const SpottingMatrixInfo* own = dot.GetSpotting();
        if (!own) {
            m_moved.Clear();
            return m_moved;
        }
        const GridEntry::Point at = dot.GetPosition();
        // Descriptions are told apart by address, not by content. The table is therefore good only
        // while they stay in place and unchanged; it belongs to one visitor and is filled after
        // VisitArray has prepared the shapes.
        key.words[0] = uint64_t(reinterpret_cast<uintptr_t>(own));
        // Neighbours inside the spot's own matrix by row and column, as the
        // matrix finds them; the others through the grid.
        const GridSpottingMatrix* m = dot.GetOwner();
        const int32_t serial = m ? m->serial(&dot) : -1;
        if (serial < 0 || m->GetCols() <= 0) m = nullptr;
        // The serial number runs along the rows: 7 in a matrix of 5 columns is row 1, column 2.
        const int32_t row = m ? serial / m->GetCols() : -1, col = m ? serial % m->GetCols() : -1;
        size_t w = 1;
        for (short dr = -1; dr <= 1; ++dr)
            for (short dc = -1; dc <= 1; ++dc) {
                const int32_t r = row + dr, c = col + dc;
                // Inside the matrix the neighbour is found by plain indexing; a place beyond its
                // border, or a spot whose matrix gives no serial number, goes through
                // GetNeighbour, which can also reach adjoining blocks.
                const GridDot* next =
                    dr == 0 && dc == 0 ? &dot
                    : m && r >= 0 && c >= 0 && r < m->GetRows() && c < m->GetCols()
                        ? m->Dot(short(r), short(c))
                        : dot.GetNeighbour(GridEntry::SPair(dr, dc));
                const SpottingMatrixInfo* info = next ? next->GetSpotting() : nullptr;
                if (info) {
                    const GridEntry::Point p = next->GetPosition();
                    key.words[w] = uint64_t(reinterpret_cast<uintptr_t>(info));
                    // Going through uint32_t keeps the sign bits of a negative y offset out of the
                    // half that holds x: the offset (-1, 2) becomes FFFFFFFF in the high half and
                    // 00000002 in the low half.
                    key.words[w + 1] = (uint64_t(uint32_t(p.X() - at.X())) << 32) |
                                       uint64_t(uint32_t(p.Y() - at.Y()));
                }
                // Moves on for missing spots too, so each place keeps its fixed pair of words: 1 +
                // 9 * 2 = 19. Otherwise a spot on the left edge could get the key of one on the
                // right.
                w += 2;
            }
        auto found = m_rings.find(key);
        if (found == m_rings.end()) {
            // Spots laid out one by one (an aligned grid) may share no
            // neighbourhood: the table is bounded and starts again.
            if (m_rings.size() >= kMostRings) m_rings.clear();
            // The iterator is assigned again here, which matters because clearing the table has
            // made the old one invalid.
            found = m_rings.emplace(key, Cut(dot, at)).first;
        }
        // The scratch list keeps its runs between spots: written in place
        // where it holds as many.
        const std::vector<ImageLineSegment>& ring = found->second;
        // Different counts mean that the list must be rebuilt; the runs added here only make room,
        // as the loop below overwrites each of them with its moved copy.
        if (m_moved.GetCount() != int(ring.size())) {
            m_moved.Clear();
            for (const ImageLineSegment& s : ring)
                m_moved.AddLine(s);
        }
        auto out = m_moved.begin();
        for (ImageLineSegment s : ring) {
            s.MoveBy(at.X(), at.Y());
            *out++ = s;
        }
        // The same list is handed out for every spot, so the result must be used before the next
        // call to Ring.
        return m_moved;
    }

private:
    static constexpr size_t kMostRings = 4096;
    struct Key
    {
        // The spot's description, then for each of the nine places the
        // description and the offset (x high, y low) of the spot there.
        std::array<uint64_t, 19> words;
        bool operator==(const Key& o) const { return words == o.words; }
    };
    // The mixing depends on the order of the words, as the same offset means something else at
    // another place. Two keys with one hash cost time but do no harm, since the comparison looks
    // at all the words.
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            uint64_t h = 0x9E3779B97F4A7C15ull;
            for (uint64_t w : k.words) {
                h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
                h *= 0xBF58476D1CE4E5B9ull;
            }
            return size_t(h ^ (h >> 31));
        }
    };

    // The ring cut at the spot, moved back so that the spot sits at 0, 0.
    static std::vector<ImageLineSegment> Cut(const GridDot& dot, const GridEntry::Point& at)
    {
        std::vector<ImageLineSegment> runs;
        // Calling DotRingArea itself keeps a single definition of the ring; the table merely saves
        // repeating the cut.
        for (ImageLineSegment s : DotRingArea(dot)) {
            s.MoveBy(-at.X(), -at.Y());
            runs.push_back(s);
        }
        return runs;
    }

    std::unordered_map<Key, std::vector<ImageLineSegment>, KeyHash> m_rings;
    ImageLineList m_moved;
};

// Measures a ring for each spot separately, in contrast to the block visitors, which hand one
// value to all their spots. The ring table lives as long as the visitor and so serves a single
// run.
class DotRingBkgVisitor : public GridVisitor
{
public:
    explicit DotRingBkgVisitor(const DotRingBkgCalculator& calculator) : m_calculator(calculator) {}
    int32_t VisitArray(GridArray& array) override
    {
        // Prepares both shapes that the rings need, the outer and the inflated one, and must
        // precede the descent because the table would otherwise store rings cut from other shapes.
        array.GetSpottingList().InitLocalDotBkg(m_calculator.GetInflate(), m_calculator.GetWidth());
        return GridVisitor::VisitArray(array);
    }
    int32_t VisitDot(GridDot& dot) override
    {
        XProgress* progress = m_calculator.GetProgress();
        // A refusal skips the measurement, so this spot keeps its earlier background.
        if (progress && !progress->IncrProgress(1)) return 0;
        return m_calculator.SetFromArea(nullptr, &dot, m_rings.Ring(dot),
                                        m_calculator.GetValueMode());
    }

private:
    const DotRingBkgCalculator& m_calculator;
    DotRings m_rings;
};

// Measures the strip around each block and gives the result to all its spots. The width is used
// twice: to prepare the shapes for the array, and to widen the outline in BlockRingArea.
class BlockRingBkgVisitor : public GridVisitor
{
public:
    explicit BlockRingBkgVisitor(const BlockRingBkgCalculator& calculator)
        : m_calculator(calculator)
    {
    }
    int32_t VisitArray(GridArray& array) override
    {
        array.GetSpottingList().InitLocalSpottingBkg(m_calculator.GetInflate(),
                                                     m_calculator.GetWidth());
        return GridVisitor::VisitArray(array);
    }
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override
    {
        XProgress* progress = m_calculator.GetProgress();
        if (progress && !progress->IncrProgress(matrix.GetSize())) return 0;
        return m_calculator.SetFromArea(&matrix, nullptr,
                                        BlockRingArea(matrix, m_calculator.GetWidth()),
                                        m_calculator.GetValueMode());
    }

private:
    const BlockRingBkgCalculator& m_calculator;
};

} // namespace

int32_t NoneSpotAreaBkgCalculator::Calculate()
{
    ProgressToDots(m_progress, m_grid, true);
    NoneSpotAreaBkgVisitor visitor(*this);
    return m_grid.Accept(visitor);
}

int32_t DotRingBkgCalculator::Calculate()
{
    ProgressToDots(m_progress, m_grid, true);
    DotRingBkgVisitor visitor(*this);
    return m_grid.Accept(visitor);
}

int32_t BlockRingBkgCalculator::Calculate()
{
    ProgressToDots(m_progress, m_grid, true);
    BlockRingBkgVisitor visitor(*this);
    return m_grid.Accept(visitor);
}

// ------------------------------------------------------------ image sides

template <class Base>
bool SingleImageBkg<Base>::ProcessCalcArea(ImageCalcLineBuffer& area, short) const
{
    return m_image.ProcessCalcArea(area);
}

template <class Base> bool SingleImageBkg<Base>::IntegrateRegion(BkgOverlay& region, short) const
{
    return region.Integrate(m_image);
}

template <class Base>
const GrayScaleImageRawData* SingleImageBkg<Base>::GetRawData(short channel) const
{
    // A grey image has just channel 0; any other yields null, which SetFromArea accepts. The
    // pointer does not own the data, so the image has to outlive its use.
    return channel == 0 ? m_image.GetImageRawData().get() : nullptr;
}

template <class Base>
bool MultiImageBkg<Base>::ProcessCalcArea(ImageCalcLineBuffer& area, short channel) const
{
    // Negative channels are refused before the conversion to unsigned, which would turn them into
    // very large indices.
    return channel >= 0 && m_image.ProcessCalcArea(uint32_t(channel), area);
}

template <class Base>
bool MultiImageBkg<Base>::IntegrateRegion(BkgOverlay& region, short channel) const
{
    return region.Integrate(m_image, channel);
}

template <class Base>
const GrayScaleImageRawData* MultiImageBkg<Base>::GetRawData(short channel) const
{
    const auto* c = channel >= 0 ? m_image.GetChannel(uint32_t(channel)) : nullptr;
    return c ? c->GetImageRawData().get() : nullptr;
}

template <class Base> short MultiImageBkg<Base>::GetImageChannels() const
{
    // Limited before narrowing, since a count above 32767 would not fit a short and could come out
    // negative.
    return short(std::min<uint32_t>(m_image.GetChannelCount(), INT16_MAX));
}

// The member bodies stand in this source file, so code elsewhere can link against the pairs of
// image side and calculator instantiated here.
template class SingleImageBkg<GlobalBkgRegionsCalculator>;
template class MultiImageBkg<GlobalBkgRegionsCalculator>;
template class SingleImageBkg<WeightedBkgRegionsCalculator>;
template class MultiImageBkg<WeightedBkgRegionsCalculator>;
template class SingleImageBkg<NoneSpotAreaBkgCalculator>;
template class MultiImageBkg<NoneSpotAreaBkgCalculator>;
template class SingleImageBkg<DotRingBkgCalculator>;
template class MultiImageBkg<DotRingBkgCalculator>;
template class SingleImageBkg<BlockRingBkgCalculator>;
template class MultiImageBkg<BlockRingBkgCalculator>;

// ------------------------------------------------------------ CreateCalculator

namespace {

// The calculator is created with new and returned as a plain pointer, so the caller takes over its
// deletion.
template <class Image>
ArrayCalculator* CreateBkgCalculator(const BackgroundParameter& p, const Image& image,
                                     GridArray& grid, XProgress* progress)
{
    constexpr bool multi = std::is_same_v<Image, MultiGrayScaleImage>;
    // The tag is a null pointer that carries just the type of the calculator and is never
    // dereferenced. The constexpr branch discards the other template, whose constructor would not
    // accept this kind of image.
    auto pick = [&](auto* tag, const auto& parameter) -> ArrayCalculator* {
        using Base = std::remove_pointer_t<decltype(tag)>;
        if constexpr (multi)
            return new MultiImageBkg<Base>(parameter, image, grid, progress);
        else
            return new SingleImageBkg<Base>(parameter, image, grid, progress);
    };
    switch (short(p.GetMode())) {
    case 1:
    case 10:
    case 11: {
        // Works on a copy, so that fixing the range leaves the caller's parameter as it is. Mode 1
        // means the whole array (range 0), mode 10 each block (range 2), and mode 11 keeps the
        // range that was set.
        BackgroundParameter::BkgByDotsParameter dots = p.GetBkgByDotsParameter();
        const short mode = short(p.GetMode());
        if (mode != 11) dots.SetRange(mode == 1 ? 0 : 2);
        return new AveragedBkgDotsCalculator(dots, grid, progress);
    }
    case 2:
        return new WeightedBkgDotsCalculator(p.GetBkgByDotsParameter(), grid, progress);
    case 3:
        return pick(static_cast<GlobalBkgRegionsCalculator*>(nullptr),
                    p.GetBkgByRegionsParameter());
    case 4:
        return pick(static_cast<NoneSpotAreaBkgCalculator*>(nullptr), p.GetBkgByLocalParameter());
    case 5:
        return pick(static_cast<DotRingBkgCalculator*>(nullptr), p.GetBkgByLocalParameter());
    case 7:
        return pick(static_cast<BlockRingBkgCalculator*>(nullptr), p.GetBkgByLocalParameter());
    case 8:
        return pick(static_cast<WeightedBkgRegionsCalculator*>(nullptr),
                    p.GetBkgByRegionsParameter());
    case 9:
        return new LowestDotsBkgCalculator(p.GetBkgByLowestParameter(), grid, progress);
    case 12:
        return new ConstBkgValueCalculator(p.GetConstBkgValueParameter(), grid, progress);
    // Modes without a case of their own, 6 among them, set the background to 0 instead of
    // returning null, so the caller gets a calculator for every mode.
    default:
        return new NoneBkgCalculator(grid, progress);
    }
}

} // namespace

// Both overloads lead to the same template; the image's type alone decides which image side the
// calculator gets.
ArrayCalculator* BackgroundParameter::CreateCalculator(const GrayScaleData& image, GridArray& grid,
                                                       XProgress* progress) const
{
    return CreateBkgCalculator(*this, image, grid, progress);
}

ArrayCalculator* BackgroundParameter::CreateCalculator(const MultiGrayScaleImage& image,
                                                       GridArray& grid, XProgress* progress) const
{
    return CreateBkgCalculator(*this, image, grid, progress);
}
