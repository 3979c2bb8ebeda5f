/*
 * Merges lane candidates that cover each other, fills regular holes in the pattern with
 * placeholder lanes and turns candidates into line lanes in a LaneList. The first two steps sort
 * the list by left themselves and change it in place; the third reads the bands of each candidate
 * and writes raw image coordinates.
 */
#include "lanefind/xm/lane_completion.h"

#include "lanefind/xm/ls_image.h"

#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"

#include <algorithm>

void MergeOverlappingLanes(std::vector<LaneCandidate>& lanes, int laneWidth)
{
    SortLanesByLeft(lanes);
    if (lanes.size() <= 1) return;
    size_t i = 0;
    while (i + 1 < lanes.size()) {
        LaneCandidate& A = lanes[i];
        LaneCandidate& B = lanes[i + 1];
        // Both comparisons are strict, so lanes sharing an edge are left to the overlap test
        // below.
        if (A.Left() < B.Left() && A.Right() > B.Right()) {
            // Copied before the erase, which shifts the elements and leaves the references A and B
            // unusable.
            const LaneCandidate b = B;
            lanes.erase(lanes.begin() + std::ptrdiff_t(i + 1));
            lanes[i].Absorb(b, laneWidth);
            ++i;
        } else if (B.Left() < A.Left() && B.Right() > A.Right()) {
            const LaneCandidate a = A;
            lanes.erase(lanes.begin() + std::ptrdiff_t(i));
            lanes[i].Absorb(a, laneWidth);
            ++i;
        } else {
            const SV::T_RECTANGLE<int32_t> I = A.laneRect.GetIntersection(B.laneRect);
            const int64_t w = I.IsEmpty() ? 0 : int64_t(I.Right()) - I.Left() + 1;
            // The overlap must exceed a quarter of both widths: for widths 40 and 50 an overlap of
            // 13 merges them and 12 does not.
            if (!I.IsEmpty() && 4 * w > A.Width() && 4 * w > B.Width()) {
                // The narrower goes; the other, staying at i, meets its new
                // neighbour next.
                const size_t gone = A.Width() < B.Width() ? i : i + 1;
                // Of two equally wide lanes the right one is absorbed. Absorb needs this copy, as
                // the original is erased first.
                const LaneCandidate g = lanes[gone];
                lanes.erase(lanes.begin() + std::ptrdiff_t(gone));
                lanes[i].Absorb(g, laneWidth);
            } else {
                ++i;
            }
        }
    }
}

void AddPlaceholderLanes(std::vector<LaneCandidate>& lanes, const SV::T_RECTANGLE<int32_t>& area,
                         int laneWidth)
{
    if (lanes.size() < 2) return;
    SortLanesByLeft(lanes);
    const int64_t lw = laneWidth;
    const int32_t third = int32_t(lw / 3);
    const int32_t midY = int32_t(int64_t(area.Top()) + area.GetHeight() / 2);
    const size_t n = lanes.size();
    std::vector<int64_t> gap(n - 1);
    // Stands for no positive gap. It then also serves as the average, making the pitch so large
    // that areas narrower than this get no placeholders.
    const int64_t none = 134217727; // 2^27 - 1
    int64_t minGap = none;
    for (size_t i = 0; i + 1 < n; ++i) {
        gap[i] = int64_t(lanes[i + 1].Left()) - lanes[i].Right();
        if (gap[i] > 0) minGap = std::min(minGap, gap[i]);
    }
    int64_t sum = 0, count = 0;
    // Gaps a lane width or more above the smallest are left out, so holes do not stretch the
    // average. With lane width 40 and gaps 10, 14 and 70, the average is 12.
    for (int64_t g : gap)
        if (g > 0 && g < minGap + lw) {
            sum += g;
            ++count;
        }
    const int64_t avgGap = count > 0 ? sum / count : minGap;
    const int64_t pitch = lw + avgGap;

    std::vector<int64_t> at;
    for (size_t i = 0; i + 1 < n; ++i) {
        // Continuing that example, the pitch is 52 and the gap of 70 takes one lane. The spare
        // space is (70 - 40) / 2 = 15, so the new lane starts 16 columns after its left
        // neighbour's right edge.
        const int64_t k = pitch > 0 ? gap[i] / pitch : 0;
        if (k <= 0) continue;
        const int64_t spare = (gap[i] - k * lw) / (k + 1);
        for (int64_t j = 0; j < k; ++j)
            at.push_back(int64_t(lanes[i].Right()) + 1 + spare + j * (lw + spare));
    }
    const int64_t stride = avgGap + lw;
    if (stride > 0) {
        // Continues the pattern beyond the outermost lanes while a whole lane still fits inside
        // the area. Positions are collected before lanes are added, so front and back are still
        // the lanes passed in.
        for (int64_t x = int64_t(lanes.back().Right()) + avgGap; x + lw < area.Right(); x += stride)
            at.push_back(x);
        for (int64_t x = int64_t(lanes.front().Left()) - avgGap - lw; x > area.Left(); x -= stride)
            at.push_back(x);
    }
    for (int64_t x : at) {
        LaneCandidate lane(area);
        // Level 0 and a height of a third of the lane width, 13 for width 40, set midway along the
        // area.
        lane.bands.push_back(LaneBand(int32_t(x), midY, laneWidth, third, 0.0));
        lane.Update();
        lanes.push_back(lane);
    }
    SortLanesByLeft(lanes);
}

void LsImage::MakeLanes(const std::vector<LaneCandidate>& lanes, LaneList& list,
                        int laneWidth) const
{
    using P = SV::T_POINT<int32_t>;
    const bool horizontal = IsHorizontal();
    const int64_t lw = laneWidth;
    const SV::T_RECTANGLE<int32_t> image(0, 0, GetImageWidth() - 1, GetImageHeight() - 1);
    for (const LaneCandidate& lane : lanes) {
        if (lane.bands.empty()) continue;
        std::vector<P> centres;
        for (const LaneBand& b : lane.bands) {
            const int64_t w = b.Width();
            // Centres of bands much narrower or wider than a lane would pull the line sideways;
            // for lane width 40, widths 30 to 50 count.
            if (3 * lw / 4 <= w && w <= 5 * lw / 4)
                centres.push_back(P(b.Left() + b.Width() / 2, b.Top() + b.Height() / 2));
        }
        // Falls back to the first band, so that front and back below have an element to read.
        if (centres.empty()) {
            const LaneBand& b = lane.bands.front();
            centres.push_back(P(b.Left() + b.Width() / 2, b.Top() + b.Height() / 2));
        }
        if (horizontal) {
            // Working coordinates run along the lane in y, so for horizontal lanes x and y are
            // swapped back before sorting.
            for (P& c : centres)
                c = P(c.Y(), c.X());
            std::stable_sort(centres.begin(), centres.end(),
                             [](const P& a, const P& b) { return a.X() < b.X(); });
            // The end points repeat the outer centres' position across, so the line runs straight
            // on to both ends of the rectangle. Taking min and max makes this hold for swapped
            // edges too.
            centres.insert(centres.begin(),
                           P(std::min(m_rect.Left(), m_rect.Right()), centres.front().Y()));
            centres.push_back(P(std::max(m_rect.Left(), m_rect.Right()), centres.back().Y()));
        } else {
            std::stable_sort(centres.begin(), centres.end(),
                             [](const P& a, const P& b) { return a.Y() < b.Y(); });
            centres.insert(centres.begin(),
                           P(centres.front().X(), std::min(m_rect.Top(), m_rect.Bottom())));
            centres.push_back(P(centres.back().X(), std::max(m_rect.Top(), m_rect.Bottom())));
        }
        // Half the width without the centre pixel: lane width 41 gives 20 on either side.
        LineLaneRegion region(centres.front(), centres.back(), (double(laneWidth) - 1) * 0.5,
                              GetMaxActivity(),
                              horizontal ? LANE_HORIZONTAL_POLY : LANE_VERTICAL_POLY);
        // The nodes: the first point twice, the centres, the last point
        // twice; the thinning keeps the bends the centres call for.
        for (size_t i = centres.size(); i-- > 0;)
            region.AddPoint(centres[i], 1);
        region.RemoveDistBelow(1.0);
        region.SetExtent(image, nullptr);
        list.AddLane(std::make_shared<LineLane>(region, "", 1));
    }
}
