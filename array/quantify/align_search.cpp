/*
 * Moves the dots of a spotting matrix to where the image answers a probe shape best, and places
 * from a rating what the searches left. The classes measure through the IntegralAt they inherit
 * from ImageCalcSpotting, or through IntegrateDot for the final values. The searches hold their
 * measures in NeighbourWindows, so that after a step only the cells new to the window are
 * measured. A search works on its windows and moves a dot only once its new place is accepted. The
 * dot adjustment reads the flags that the dot search leaves, and so belongs after it.
 */
#include "array/quantify/align_search.h"

#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/array_calculator.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
namespace alignsearch {

// A matrix without a description gets the static empty shape, so the returned reference stays
// valid in either case.
const ImageLineList& AlignShape(const GridSpottingMatrix& m)
{
    static const ImageLineList none;
    return m.GetInfo() ? m.GetInfo()->GetAlignShape() : none;
}

const ImageLineList& SpotShape(const GridSpottingMatrix& m)
{
    static const ImageLineList none;
    return m.GetInfo() ? m.GetInfo()->GetShape() : none;
}

// The smaller size, so that an index below it is valid in both matrices.
int32_t DotCount(const GridSpottingMatrix& a, const GridSpottingMatrix& b)
{
    return std::min(a.GetSize(), b.GetSize());
}

} // namespace alignsearch
} // namespace

AlignProcessInfo::~AlignProcessInfo() = default;

// ------------------------------------------------------ ImageAlignSpotting

ImageAlignSpotting::ImageAlignSpotting(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                                       const GrayScaleImageRawData& data)
    : ImageCalcSpotting(data, alignsearch::AlignShape(work)), m_compare(compare), m_work(work),
      m_windows(size_t(std::max<int32_t>(work.GetSize(), 0)))
{
}

ImageAlignSpotting::~ImageAlignSpotting() = default;

// Measures the centres, tests the brightest one, then alternates Fill and Decide. A false return
// leaves the positions alone, but the flags are cleared by then and missing align integrals filled
// in.
bool ImageAlignSpotting::Align(const FilterAlignmentParameter& parameter)
{
    m_work.ClearFlags(GridEntry::ALIGNED | GridEntry::SET | GridEntry::UNALIGN);
    m_dx = m_dy = 0;
    if (m_windows.empty()) return false;
    double largest = 0;
    for (int32_t k = 0; k < m_work.GetSize(); ++k) {
        GridDot& dot = *m_work.begin(k);
        dot.GetDotData().MakeUnique();
        if (!dot.GetValues(0).IsAlignIntegrated())
            dot.GetValues(0).SetAlignIntegral(
                IntegralAt(dot.GetPosition().X(), dot.GetPosition().Y()));
        NeighbourWindow& w = m_windows[size_t(k)];
        w.Reset(dot.GetPosition().X(), dot.GetPosition().Y());
        w.values[4] = dot.GetValues(0).GetIntegral();
        // Only the centre counts as measured, so the first Fill adds the eight cells around it and
        // does not repeat this one.
        w.mask = NeighbourWindow::MaskBit(4);
        // The first dot sets the start value; a start of 0 would win over sums that are all
        // negative.
        largest = k == 0 ? w.values[4] : std::max(largest, w.values[4]);
    }
    const int32_t area = m_shape.GetArea();
    // The intensity is per pixel: a brightest sum of 6000 over an area of 50 gives 120, which
    // fails an intensity of 150. The area is tested first, as it is the divisor.
    if (area <= 0 || largest / double(area) < parameter.GetIntensity()) return false;
    const NeighbourWindow::Integral probe = Probe();
    // With a mobility of 0 or less nothing else limits the distance, so a matrix still moving
    // after 100 rounds counts as not aligned.
    for (int round = 0; round < 100; ++round) {
        for (NeighbourWindow& w : m_windows)
            w.Fill(probe);
        const int decision = Decide(parameter);
        if (decision < 0) return false;
        if (decision > 0) continue;
        // The results of the old place are cleared before the new integral is stored, so that the
        // clearing cannot take it away again.
        for (int32_t k = 0; k < m_work.GetSize(); ++k) {
            GridDot& dot = *m_work.begin(k);
            const NeighbourWindow& w = m_windows[size_t(k)];
            dot.ClearCalculated();
            dot.SetPosition(GridDot::Point(w.x, w.y));
            dot.GetValues(0).SetAlignIntegral(w.values[4]);
        }
        m_work.AddFlags(GridEntry::ALIGNED);
        return true;
    }
    return false;
}

// Finds one direction for all dots and shifts every window by it, which keeps the layout of the
// matrix. The windows shift only on the result 1; on 0 they still hold the places that Align
// writes to the dots.
int ImageAlignSpotting::Decide(const FilterAlignmentParameter& parameter)
{
    int best = 4;
    if (parameter.GetUsePattern() && m_work.GetInfo() && m_work.GetInfo()->HasRepeatPattern()) {
        best = DecideByPattern(parameter);
        // The pattern's -1 (flat, stay) becomes 0 and its -2 becomes the failure -1.
        if (best < 0) return best == -1 ? 0 : -1;
    } else {
        double sums[9] = {};
        for (const NeighbourWindow& w : m_windows)
            for (int i = 0; i < 9; ++i)
                sums[i] += w.values[i];
        // Starting from the centre with a strict comparison, a tie with the centre is no reason to
        // move.
        for (int i = 0; i < 9; ++i)
            if (i != 4 && sums[i] > sums[best]) best = i;
        // The threshold applies to the sum over all dots: with 9000 at the centre, 9040 at the
        // best cell and a threshold of 50, the gain of 40 is too small and the matrix stays.
        if (best == 4 || parameter.GetNeighbourThreshold() >= sums[best] - sums[4]) return 0;
    }
    int32_t ox, oy;
    NeighbourWindow::NeighbourOffset(best, ox, oy);
    m_dx += ox;
    m_dy += oy;
    const double mobility = parameter.GetMobility();
    // The limit is the straight distance from the start: moves of 3 and 4 make 5, which passes a
    // mobility of 5 and fails one of 4.
    if (mobility > 0 && std::sqrt(double(m_dx) * m_dx + double(m_dy) * m_dy) > mobility) return -1;
    for (NeighbourWindow& w : m_windows)
        w.Shift(best);
    return 1;
}

// The direction of the best summed score, or -1 to stay where the
// neighbourhoods are flat and -2 to fail where they are not.
int ImageAlignSpotting::DecideByPattern(const FilterAlignmentParameter& parameter)
{
    const double minimum =
        parameter.GetIntensity() * double(alignsearch::SpotShape(m_work).GetArea());
    // The group of a dot: the windows of the dots of its pattern number.
    std::map<int32_t, std::vector<const NeighbourWindow*>> groups;
    // The groups keep pointers into m_windows, so the vector must not change its size while they
    // are in use.
    for (int32_t k = 0; k < m_work.GetSize(); ++k) {
        const GridDot* dot = m_work.begin(k);
        if (m_work.GetPatternEntry(dot))
            groups[m_work.GetPatternIndex(dot)].push_back(&m_windows[size_t(k)]);
    }
    int32_t sums[9] = {};
    for (int32_t k = 0; k < m_work.GetSize(); ++k) {
        const GridDot* dot = m_work.begin(k);
        NeighbourWindow& w = m_windows[size_t(k)];
        const PatternEntry* entry = m_work.GetPatternEntry(dot);
        const uint16_t flags = entry ? entry->GetFlags() : 0;
        // The first bit that matches decides: flags of 0x600 rank by order and never reach the
        // group ranking. A dot without a pattern entry has flags 0 and takes the z-ranking.
        if (flags & 0x200)
            w.OrderRanking(true);
        else if (flags & 0x100)
            w.OrderRanking(false);
        else if (flags & 0x400)
            w.GroupRanking(groups[m_work.GetPatternIndex(dot)], minimum);
        else
            w.ZRanking(minimum);
        // Scores are added instead of activities, so that a very bright dot does not outweigh the
        // others by its brightness.
        for (int i = 0; i < 9; ++i)
            sums[i] += w.scores[i];
    }
    int best = 4;
    // Corners come before edges, and only a larger sum replaces the best: with 7 in both cell 2
    // and cell 1, the corner cell 2 wins.
    for (int i : {0, 2, 6, 8, 1, 3, 5, 7})
        if (sums[i] > sums[best]) best = i;
    if (sums[best] >= 1 && best != 4) return best;
    double largest = 0;
    // Only windows with all nine cells above the minimum have a say. If there are none, largest
    // stays 0, which is flat for any positive limit.
    for (const NeighbourWindow& w : m_windows) {
        const double smallest = *std::min_element(w.values, w.values + 9);
        if (smallest > minimum) largest = std::max(largest, w.RelativeVariance());
    }
    return largest < parameter.GetNeighbourVariance() ? -1 : -2;
}

// ------------------------------------------------------ ImageAlignDots

ImageAlignDots::ImageAlignDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                               const GrayScaleImageRawData& data)
    : ImageCalcSpotting(data, alignsearch::AlignShape(work)), m_compare(compare), m_work(work)
{
}

ImageAlignDots::~ImageAlignDots() = default;

// A dot that is not accepted keeps its position and has lost its Aligned flag, which is how
// ImageAdjustDots finds it.
bool ImageAlignDots::Align(const FilterAlignmentParameter& parameter)
{
    const double minimum = parameter.GetIntensity() * double(m_shape.GetArea());
    const double neighbour = parameter.GetNeighbourThreshold();
    const double variance = parameter.GetNeighbourVariance();
    const double mobility = parameter.GetMobility();
    m_sumX = m_sumY = m_count = 0;
    const NeighbourWindow::Integral probe = Probe();
    const int32_t n = std::min(m_work.GetSize(), m_compare.GetSize());
    for (int32_t k = 0; k < n; ++k) {
        GridDot& dot = *m_work.begin(k);
        const GridDot& before = *m_compare.begin(k);
        dot.ClearFlags(GridEntry::ALIGNED | GridEntry::SET | GridEntry::UNALIGN);
        dot.GetDotData().MakeUnique();
        NeighbourWindow w;
        w.Reset(dot.GetPosition().X(), dot.GetPosition().Y());
        bool accept = false;
        // Each shift goes to a strictly better centre, brighter for a filled dot and darker for an
        // empty one. No position can come twice, so the loop needs no limit on its rounds.
        for (;;) {
            w.Fill(probe);
            const double e = w.values[4];
            const bool empty = dot.IsEmpty();
            if (!empty && e < minimum) break;
            int best = 4;
            for (int i = 0; i < 9; ++i)
                if (empty ? w.values[i] < w.values[best] : w.values[i] > w.values[best]) best = i;
            // The gain is positive in both cases: an empty dot at 500 with a darkest neighbour of
            // 430 gains 70, and stays if the threshold is 80.
            const double step = empty ? e - w.values[best] : w.values[best] - e;
            // Staying put ends the search, also for a negative threshold.
            if (best == 4 || neighbour >= step) {
                // A filled dot must lie on an even window. An empty one passes when its window is
                // dim or uneven, so an evenly bright window is refused.
                if (!empty)
                    accept = w.RelativeVariance() <= variance;
                else
                    accept = w.Mean() < minimum || w.RelativeVariance() > variance;
                break;
            }
            w.Shift(best);
            const GridDot::Point centre(w.x, w.y);
            // Leaving the matrix's area, coming close to another dot or exceeding the mobility
            // gives up the whole search: the dot does not stop at its last good place.
            if (!m_work.IsInside(centre) || m_work.IsClose(centre, &dot)) break;
            const double mx = double(centre.X() - before.GetPosition().X());
            const double my = double(centre.Y() - before.GetPosition().Y());
            if (mobility > 0 && std::sqrt(mx * mx + my * my) > mobility) break;
        }
        if (!accept) continue;
        // Taken before SetPosition, while the dot still has its old position.
        m_sumX += w.x - dot.GetPosition().X();
        m_sumY += w.y - dot.GetPosition().Y();
        ++m_count;
        dot.ClearCalculated();
        dot.SetPosition(GridDot::Point(w.x, w.y));
        dot.GetValues(0).SetAlignIntegral(w.values[4]);
        dot.AddFlags(GridEntry::ALIGNED);
    }
    if (m_count == 0) return false;
    m_work.AddFlags(GridEntry::ALIGNED);
    return true;
}

// ------------------------------------------------------ ImageAdjustSpotting

ImageAdjustSpotting::ImageAdjustSpotting(const GridSpottingMatrix& compare,
                                         GridSpottingMatrix& work,
                                         const GrayScaleImageRawData& data)
    : ImageCalcSpotting(data, alignsearch::AlignShape(work)), m_compare(compare), m_work(work)
{
}

ImageAdjustSpotting::~ImageAdjustSpotting() = default;

ArrayRating::Point ImageAdjustSpotting::Adjust(const ArrayRating::RateInfo* rating)
{
    const ArrayRating::Point origin = m_compare.GetPosition();
    ArrayRating::Point target = origin;
    if (rating) target += rating->Predict(origin);
    // The move is relative to where the work matrix stands now: compare at (100, 200), a
    // prediction of (3, -2) and work at (101, 200) give (2, -2).
    const ArrayRating::Point move = target - m_work.GetPosition();
    m_work.MoveBy(move);
    m_work.ClearFlags(GridEntry::ALIGNED | GridEntry::UNALIGN);
    m_work.AddFlags(GridEntry::SET);
    for (GridDot* dot = m_work.begin(); dot != m_work.end(); ++dot) {
        dot->ClearFlags(GridEntry::ALIGNED | GridEntry::UNALIGN);
        dot->AddFlags(GridEntry::SET);
        dot->GetValues(0).SetAlignIntegral(
            IntegralAt(dot->GetPosition().X(), dot->GetPosition().Y()));
    }
    return move;
}

// ------------------------------------------------------ ImageAdjustDots

ImageAdjustDots::ImageAdjustDots(const GridSpottingMatrix& compare, GridSpottingMatrix& work,
                                 const GrayScaleImageRawData& data)
    : ImageCalcSpotting(data, alignsearch::SpotShape(work)), m_compare(compare), m_work(work)
{
}

ImageAdjustDots::~ImageAdjustDots() = default;

DPoint ImageAdjustDots::Adjust(const ArrayRating::RateInfo* rating)
{
    m_placed = 0;
    double sx = 0, sy = 0;
    const int32_t n = alignsearch::DotCount(m_work, m_compare);
    for (int32_t k = 0; k < n; ++k) {
        GridDot& dot = *m_work.begin(k);
        const GridDot& before = *m_compare.begin(k);
        // The UnAlign mark overrules the Aligned flag, so a marked dot is placed anew from its
        // compare position.
        if (!dot.IsAligned() || dot.UnAlign()) {
            dot.ClearFlags(GridEntry::ALIGNED | GridEntry::UNALIGN);
            ArrayRating::Point p = before.GetPosition();
            if (rating) p += rating->Predict(before.GetPosition());
            dot.SetPosition(p);
            // The circle is built at the dot's position, so the integration has to follow
            // SetPosition.
            IntegrateDot(dot, m_data, 0);
            dot.AddFlags(GridEntry::SET);
            ++m_placed;
        } else if (!dot.IsIntegrated()) {
            // An accepted dot lost its calculated values in the search; they are measured here at
            // the place found.
            IntegrateDot(dot, m_data, 0);
        }
        sx += double(dot.GetPosition().X() - before.GetPosition().X());
        sy += double(dot.GetPosition().Y() - before.GetPosition().Y());
    }
    if (m_placed > 0) m_work.AddFlags(GridEntry::SET);
    const int32_t size = m_work.GetSize();
    return size > 0 ? DPoint(sx / size, sy / size) : DPoint(0, 0);
}
