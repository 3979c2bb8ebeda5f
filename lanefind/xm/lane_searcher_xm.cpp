/*
 * Finds lanes by repeated passes over one set of strips. Search prepares the strips, fixes one
 * height threshold, then grows a band under the best peak and lets TakeBand store or mask it, so
 * that the next pass ranks what remains. The collected bands become candidates, which are merged,
 * completed on request and appended to the caller's list. Prepare has to run before the step
 * methods, since they share the strips, the separation and the band lists it sets up.
 */
#include "lanefind/xm/lane_searcher_xm.h"

#include "lanefind/xm/lane_builder.h"
#include "lanefind/xm/lane_completion.h"

#include "base/progress.h"
#include "image/display/gray_scale_image.h"

#include <algorithm>
#include <cmath>

LaneSearcher_XM::LaneSearcher_XM(int direction, bool fillIn, int sensitivity, int laneWidth)
    : LaneSearcher(direction), m_fillIn(fillIn), m_sensitivity(sensitivity), m_laneWidth(laneWidth)
{
}

LaneSearcher_XM::~LaneSearcher_XM() = default;

XERROR LaneSearcher_XM::SearchLanes(const GrayScaleImage& image,
                                    const SV::T_RECTANGLE<int32_t>& rect, LaneList& lanes)
{
    return Search(image, image.GetOutput(), rect, lanes);
}

XERROR LaneSearcher_XM::SearchLanesML(const GrayScaleData& data, const XOutput& output,
                                      const SV::T_RECTANGLE<int32_t>& rect, LaneList& lanes)
{
    return Search(data, output, rect, lanes);
}

void LaneSearcher_XM::Clear()
{
    m_kept.clear();
    m_overlapping.clear();
    m_strips.clear();
}

bool LaneSearcher_XM::Prepare(const GrayScaleData& data, const XOutput& output,
                              const SV::T_RECTANGLE<int32_t>& rect)
{
    Clear();
    m_image = std::make_shared<LsImage>(&data, &output, GetDirection(), rect);
    // Serves as strip spacing, as minimum run of the area search and as lower bound for the mask
    // squares: a lane width of 20 gives 5, widths below 12 give 2.
    m_minSeparation = std::max(m_laneWidth / 4, 2);
    m_strips = m_image->CreateStrips(m_minSeparation);
    return !m_strips.empty();
}

XERROR LaneSearcher_XM::Search(const GrayScaleData& data, const XOutput& output,
                               const SV::T_RECTANGLE<int32_t>& rect, LaneList& lanes)
{
    // A lane below one pixel gives negative sizes and endless gap filling.
    if (m_laneWidth < 1) return XERR_NOTPROCESSED;
    if (!Prepare(data, output, rect)) {
        Clear();
        return XERR_NOTPROCESSED;
    }
    // Taken once, before anything is masked: masking analyses the strips again, so a later call
    // would measure other peaks.
    const double threshold = CalcThreshold();
    const double maxActivity = m_image->GetMaxActivity();
    const int32_t workTop = m_image->GetWorkRect().Top();
    XProgress* progress =
        XProgress::BeginProgress(SV::String("Searching lane bands..."), m_iterations, 7);
    for (int32_t k = 0; k < m_iterations; ++k) {
        if (progress && !progress->Progress(k)) {
            (void)XProgress::EndProgress(progress);
            Clear();
            return XERR_NOTPROCESSED;
        }
        LsStrip* s = BestStrip();
        // Must come before GetHeight, whose value it updates. Without a peak it returns -1 and
        // leaves the old height, so above may still be true; BuildBand catches that level.
        const double level = s->CalcBackground(maxActivity, m_laneWidth);
        const bool above = s->GetHeight() > threshold;
        const LaneBand band =
            above ? BuildBand(*s, level)
                  : LaneBand(LaneBand::Point(s->GetPosition(),
                                             int32_t(int64_t(s->GetTopIndex()) + workTop)),
                             5);
        if (!band.IsEmpty()) TakeBand(band, above);
    }
    if (progress) (void)XProgress::EndProgress(progress);

    const SV::T_RECTANGLE<int32_t> work = m_image->GetWorkRect();
    std::vector<LaneCandidate> found = LaneBuilder::Build(m_kept, m_overlapping, work, m_laneWidth);
    MergeOverlappingLanes(found, m_laneWidth);
    if (m_fillIn) AddPlaceholderLanes(found, work, m_laneWidth);
    // Clear leaves m_image alone, so MakeLanes can still use it.
    Clear();
    m_image->MakeLanes(found, lanes, m_laneWidth);
    return XERR_NONE;
}

LsStrip* LaneSearcher_XM::BestStrip() const
{
    // PeakIsBetter orders no list consistently: the first strip that no
    // later one ranks before, found in one pass.
    LsStrip* best = m_strips.empty() ? nullptr : m_strips.front().get();
    for (const LsStripPtr& s : m_strips)
        if (PeakIsBetter(s->GetBestPeak(), best->GetBestPeak())) best = s.get();
    return best;
}

// Caps a share of the greatest height at three standard deviations of the backgrounds. Of the
// heights 100, 50 and 40 only the last two count, as they lie between 1 and 90; their backgrounds
// 10 and 14 give a mean of 12, a variance of 148 - 144 = 4 and a cap of 6, which at sensitivity 0
// is below 100 / 10 = 10 and becomes the threshold.
double LaneSearcher_XM::CalcThreshold()
{
    const double maxActivity = m_image ? m_image->GetMaxActivity() : 0.0;
    double maxH = 0.0;
    for (const LsStripPtr& s : m_strips) {
        (void)s->CalcBackground(maxActivity, m_laneWidth);
        maxH = std::max(maxH, s->GetHeight());
    }
    int64_t n = 0;
    double mean = 0.0, meanSquare = 0.0;
    for (const LsStripPtr& s : m_strips) {
        const double h = s->GetHeight();
        if (0.01 * maxH < h && h < 0.9 * maxH) {
            ++n;
            mean += s->GetBackground();
            meanSquare += s->GetBackground() * s->GetBackground();
        }
    }
    double sd = 0.0;
    if (n > 0) {
        mean /= double(n);
        meanSquare /= double(n);
        // Rounding can push the variance of equal values slightly below zero, which would make the
        // root NaN.
        if (meanSquare - mean * mean > 0) sd = std::sqrt(meanSquare - mean * mean);
    }
    double threshold = m_sensitivity == 0   ? maxH / 10
                       : m_sensitivity == 1 ? maxH / 100
                                            : maxH / 1000;
    // A single counted strip has no spread, so the threshold drops to 0 and any positive height
    // passes.
    if (n > 0) threshold = std::min(3 * sd, threshold);
    return threshold;
}

// Tries a second, higher level when the first area is not a good band but its width is still
// plausible. With a lane width of 20 and no band shape at either level, widths of 36 and 30 have
// the ratio 1.2 and keep the first band, while 36 and 20 have 1.8 and take the second.
LaneBand LaneSearcher_XM::BuildBand(LsStrip& s, double level)
{
    if (level == -1.0) return LaneBand();
    const double lw = m_laneWidth;
    const LaneBand b1 = m_image->FindBandArea(s.GetPosition(), s.GetTopIndex(), m_laneWidth, level,
                                              m_minSeparation);
    const double w1 = b1.Width();
    if (1.5 * lw > w1 && b1.IsBandShaped()) return b1;
    if (w1 < lw / 5 || w1 > 2 * lw) return b1;
    // Halfway between the level and the top.
    const double level2 = s.GetTopValue() - (s.GetTopValue() - level) * 0.5;
    const LaneBand b2 = m_image->FindBandArea(s.GetPosition(), s.GetTopIndex(), m_laneWidth, level2,
                                              m_minSeparation);
    const double w2 = b2.Width();
    if (1.5 * lw > w2 && b2.IsBandShaped()) return b2;
    if (w2 <= 0) return b1;
    const double r = w1 / w2;
    if (0.9 < r && r < 1.1) return b2;
    if (r > 1.5) return b2;
    return b1;
}

void LaneSearcher_XM::MaskAll(const LaneBand::Rect& r)
{
    for (const LsStripPtr& s : m_strips)
        s->MaskRect(r);
}

void LaneSearcher_XM::MaskSquare(const LaneBand& band, int32_t halfSize)
{
    MaskAll(LaneBand(band.GetPeakPoint(), halfSize).GetRect());
}

void LaneSearcher_XM::TakeBand(const LaneBand& band, bool aboveThreshold)
{
    const double lw = m_laneWidth;
    if (!aboveThreshold) {
        MaskSquare(band, std::max(m_minSeparation, m_laneWidth / 10));
        return;
    }
    // For a lane width of 40 this means wider than 72 pixels: only a square of half size 13 around
    // the peak is masked, so the rest of the area can be searched again.
    if (band.Width() > 1.8 * lw) {
        MaskSquare(band, std::max(m_minSeparation, m_laneWidth / 3));
        return;
    }
    if (MergeBand(band)) return;
    MaskAll(band.GetRect());
    if (band.Width() >= lw / 5) m_kept.push_back(band);
}

// Returns true when the band is fully dealt with, stored or dropped, and TakeBand must do nothing
// more. The copy shrinks at a kept band it spans, and later kept bands are compared with the
// remaining piece. An overlap without such a span returns false and leaves the band to TakeBand.
bool LaneSearcher_XM::MergeBand(LaneBand band)
{
    bool found = false, overlaps = false;
    for (const LaneBand& E : m_kept) {
        if (band.Left() <= E.Left() && band.Right() >= E.Right() && band.Bottom() > E.Top() &&
            band.Top() < E.Bottom()) {
            // The band spans a kept one across: it keeps the piece beside it
            // that holds its peak.
            found = true;
            const std::vector<LaneBand> parts = SplitAround(band, E, m_laneWidth);
            const LaneBand* piece = nullptr;
            for (const LaneBand& p : parts)
                if (p.GetRect().IsInside(band.GetPeakPoint())) piece = &p;
            if (!piece) {
                MaskAll(band.GetRect());
                return true;
            }
            // The piece comes from a bare rectangle, so the real peak is carried over; later cuts
            // choose their piece by it.
            const LaneBand::Point peak = band.GetPeakPoint();
            band = *piece;
            band.SetPeakPoint(peak);
        } else if (!band.GetRect().GetIntersection(E.GetRect()).IsEmpty()) {
            overlaps = true;
        }
    }
    if (!found) return false;
    (overlaps ? m_overlapping : m_kept).push_back(band);
    // Masks the remaining piece alone; what was cut off is not masked here.
    MaskAll(band.GetRect());
    return true;
}

std::vector<LaneBand> LaneSearcher_XM::SplitAround(const LaneBand& a, const LaneBand& e,
                                                   int laneWidth)
{
    // Bounds are inclusive and the pieces share the edge lines of e: a from 0 to 99 around e from
    // 30 to 49 gives 31 pixels on the left and 51 on the right.
    const int32_t leftWidth = e.Left() - a.Left() + 1, rightWidth = a.Right() - e.Right() + 1;
    const int32_t topHeight = e.Top() - a.Top() + 1, bottomHeight = a.Bottom() - e.Bottom() + 1;
    const int32_t middleLeft = std::min(e.Bottom(), a.Bottom()) - e.Top() + 1;
    const int32_t middleRight = e.Bottom() < a.Bottom() ? e.Height() : a.Bottom() - e.Top() + 1;
    const double level = a.GetLevel();
    const LaneBand pieces[8] = {
        LaneBand(a.Left(), a.Top(), leftWidth, topHeight, level),
        LaneBand(a.Left(), e.Top(), leftWidth, middleLeft, level),
        LaneBand(a.Left(), e.Bottom(), leftWidth, bottomHeight, level),
        LaneBand(e.Left(), a.Top(), e.Width(), topHeight, level),
        LaneBand(e.Left(), e.Bottom(), e.Width(), bottomHeight, level),
        LaneBand(e.Right(), a.Top(), rightWidth, topHeight, level),
        LaneBand(e.Right(), e.Top(), rightWidth, middleRight, level),
        LaneBand(e.Right(), e.Bottom(), rightWidth, bottomHeight, level),
    };
    std::vector<LaneBand> out;
    for (LaneBand p : pieces) {
        // Also drops the sides where a does not reach past e, whose sizes come out as 1 or less.
        if (p.IsEmpty() || p.Height() <= 2 || p.Width() <= 5) continue;
        p.SetBandShape(laneWidth);
        out.push_back(p);
    }
    return out;
}
