// The repair of the lane counts across the strips of a QRV lane search:
// lanes too close merged, gaps filled, lanes copied from neighbouring
// strips, surplus lanes removed and lanes added at the edge.
#include "lanefind/qrv/lane_searcher_qrv.h"
#include "lanefind/qrv/quer_profile.h"

#include "base/geometry/d_line.h"
#include "base/geometry/rounding.h"
#include "base/selection_set.h"
#include "gui/x_output.h"

#include <algorithm>
#include <cmath>

namespace {

// Lanes beyond this index cannot be chosen for a transfer.
constexpr int kSelectable = 100;

// Among the selected strips the one with the most lanes (the first of
// equals); -1 for none.
int StripWithMostLanes(const XSelect& selected, const std::vector<QuerProfilePtr>& strips)
{
    int best = -1;
    for (int k = 0; k < int(strips.size()); ++k)
        if (selected.Selected(k) &&
            (best < 0 || strips[size_t(k)]->size() > strips[size_t(best)]->size()))
            best = k;
    return best;
}

// The first smallest entry; -1 for none.
int ArgMin(const std::vector<double>& v)
{
    int best = -1;
    for (int i = 0; i < int(v.size()); ++i)
        if (best < 0 || v[size_t(i)] < v[size_t(best)]) best = i;
    return best;
}

} // namespace

// ------------------------------------------------------------ QuerProfile

void QuerProfile::DeleteDoubleTops()
{
    const double w = LaneWidth;
    // Each merge shortens the list by one, and the search then starts again at the first lane,
    // since a merged lane has a new centre and can now be too close to its next neighbour. With w
    // = 10 and centres 20, 26 and 33, the first two merge at 23; 33 is then 10 away, not below 8,
    // and stays.
    while (size() >= 2) {
        size_t i = 0;
        // The limit is strict: a pair exactly 0.8 w apart stays two lanes, and a width of 0 merges
        // nothing.
        while (i + 1 < size() && !(0.8 * w > std::fabs(Centre(i + 1) - Centre(i))))
            ++i;
        if (i + 1 >= size()) return;
        (*this)[i] = std::make_shared<PeakEx>((Centre(i) + Centre(i + 1)) / 2,
                                              (MeanHeight(i) + MeanHeight(i + 1)) / 2, w);
        erase(begin() + std::ptrdiff_t(i + 1));
        SortLanes();
    }
}

int QuerProfile::FillLaneGaps()
{
    int count = 0;
    if (size() < 2) return 0;
    const double g = GridConstant, w = LaneWidth;
    // The grid constant divides the centre distance below, so zero and negative values end here,
    // and so does a NaN, which fails the comparison.
    if (!(g > 0)) return 0;
    // Every insertion fills a gap of two grid steps or more; the profile's
    // length bounds how many there can be.
    while (size() <= Profile.size()) {
        // Looks for the first free stretch between two lanes, measured from end to start. With g =
        // 20 and w = 10 it must exceed 0.9 * 30 = 27 samples: lanes two grid steps apart leave
        // about 30 and pass, lanes one step apart leave about 10.
        size_t i = 0;
        while (i + 1 < size() &&
               !(double((*this)[i + 1]->Start() - (*this)[i]->End()) > 0.9 * (2 * g - w)))
            ++i;
        if (i + 1 >= size()) return count;
        const double d = Centre(i + 1) - Centre(i);
        // The distance is rounded to whole grid steps, one fewer than which is the number of lanes
        // missing: d = 58 and g = 20 give 2.9, rounded to 3, so two lanes.
        const int k = int(std::floor(d / g + 0.5)) - 1;
        // With nothing to insert, the same gap would be found again on the next turn, so the
        // filling has to end here.
        if (k <= 0) return count;
        InsertLanes(i, k, d);
        count += k;
    }
    return count;
}

void QuerProfile::InsertLanes(size_t i, int k, double distance)
{
    // The new lanes divide the measured distance evenly instead of standing exactly g apart: 58
    // samples with k = 2 give steps of 19.33.
    const double s = distance / (k + 1);
    // Half the mean of the two neighbours' heights: 8 and 12 give 5, so an inserted lane counts as
    // weaker than the lanes around it.
    const double h = (MeanHeight(i) + MeanHeight(i + 1)) * 0.25;
    // Height and centre are read before the first push_back. The new lanes go to the end, so the
    // order by centre is broken until the sort, and i must not be used as a position after it.
    const double c = Centre(i);
    for (int j = k; j >= 1; --j)
        push_back(std::make_shared<PeakEx>(c + j * s, h, LaneWidth));
    SortLanes();
}

double QuerProfile::LaneScore(size_t i)
{
    PeakEx& lane = *(*this)[i];
    // Scoring changes the lane: unless the searcher calls it doubtful it is analysed afresh, and
    // without a searcher that is done for any lane. AnalysePeak is given the derivative, which
    // therefore has to be brought up to date first.
    if (!(Searcher && Searcher->IsDoubtfulLane(lane, LaneWidth, 1.0f))) {
        EnsureDerivative();
        lane.AnalysePeak(Profile, Derivative, Reference, 0);
        lane.EstimateAmplitude();
    }
    const uint32_t all = PeakEx::HasMaximum | PeakEx::HasAmplitude | PeakEx::HasRise |
                         PeakEx::HasFall | PeakEx::HasResidual | PeakEx::HasBaseline;
    // Signal against residual: a mean height of 30, an amplitude of 20 and a residual of 5 score
    // 10. HasResidual is among the flags asked for because Residual is the divisor.
    if (lane.Has(all)) return (lane.GetMeanHeight() + lane.Amplitude) / lane.Residual;
    // TransferLane sets HeightOffset to minus half the source's mean height, so a copied lane that
    // gets here with that value and a positive source height scores below zero and tends to be
    // removed early.
    return lane.HeightOffset;
}

int QuerProfile::EdgeRoom() const
{
    if (empty()) return 0;
    const double a = Centre(0), b = double(Profile.size()) - Centre(size() - 1);
    // A new lane needs one grid step plus half a lane width. With 200 samples, g = 20, w = 10 and
    // outer centres at 30 and 185, the need is 25; the left has 30 and the right 15, so the answer
    // is -1. Equal room goes to the left.
    if (0.5 * LaneWidth + GridConstant > std::max(a, b)) return 0;
    return a >= b ? -1 : 1;
}

// --------------------------------------------------------- QuerProfileSet

void QuerProfileSet::LanesInDoubleTopDelete()
{
    for (const QuerProfilePtr& s : m_strips)
        s->DeleteDoubleTops();
}

int64_t QuerProfileSet::TotalLanes() const
{
    int64_t n = 0;
    for (const QuerProfilePtr& s : m_strips)
        n += int64_t(s->size());
    return n;
}

bool QuerProfileSet::CountsEqual() const
{
    // An empty set counts as equal, and front() is then not reached.
    for (const QuerProfilePtr& s : m_strips)
        if (s->size() != m_strips.front()->size()) return false;
    return true;
}

void QuerProfileSet::EqualiseCounts()
{
    // Takes the rightmost lane from the fullest strip until all have the smallest count, whatever
    // the lanes score: counts of 5, 4 and 5 become 4, 4 and 4. An empty strip brings the others
    // down to none.
    while (!CountsEqual()) {
        size_t most = 0;
        for (size_t k = 1; k < m_strips.size(); ++k)
            if (m_strips[k]->size() > m_strips[most]->size()) most = k;
        m_strips[most]->pop_back();
    }
}

std::vector<double> QuerProfileSet::MeanLaneScores()
{
    std::vector<double> scores;
    if (m_strips.empty()) return scores;
    // The first strip's count stands for all, so EqualiseCounts should have run before. A strip
    // without lane i adds 0 to the sum but still counts in the divisor.
    const size_t L = m_strips.front()->size();
    for (size_t i = 0; i + 1 < L; ++i) {
        double sum = 0;
        for (const QuerProfilePtr& s : m_strips)
            sum += i < s->size() ? s->LaneScore(i) : 0.0;
        scores.push_back(sum / double(m_strips.size()));
    }
    return scores;
}

void QuerProfileSet::RemoveEdgeLanes(int64_t target)
{
    EqualiseCounts();
    // A turn removes one lane from each strip, so the total falls by the number of strips: three
    // strips of 6 lanes reach a target of 12 by 18, 15, 12. The equal counts make L - 1 a valid
    // index in all of them.
    while (TotalLanes() > target) {
        const size_t L = m_strips.front()->size();
        if (L == 0) return;
        double s0 = 0, sL = 0;
        for (const QuerProfilePtr& s : m_strips) {
            s0 += s->LaneScore(0);
            sL += s->LaneScore(L - 1);
        }
        // The edge with the lower summed score goes; on a tie it is the right one.
        const size_t gone = s0 < sL ? 0 : L - 1;
        for (const QuerProfilePtr& s : m_strips)
            s->erase(s->begin() + std::ptrdiff_t(gone));
    }
}

void QuerProfileSet::RemoveWeakestLanes(int64_t target)
{
    EqualiseCounts();
    std::vector<double> S = MeanLaneScores();
    while (TotalLanes() > target) {
        // The last lane never has a score: once none is left, nothing goes.
        const int j = ArgMin(S);
        if (j < 0) return;
        for (const QuerProfilePtr& s : m_strips)
            if (size_t(j) < s->size()) s->erase(s->begin() + j);
        // The scores are not computed again, so the entry must go together with the lanes to keep
        // index j of S on lane j of the strips.
        S.erase(S.begin() + j);
    }
}

bool QuerProfileSet::AddEdgeLane()
{
    if (m_strips.empty()) return false;
    // The first strip decides the side for all of them, so that the new lanes line up as one lane
    // across the strips.
    const int side = m_strips.front()->EdgeRoom();
    if (side == 0) return false;
    const double n = double(m_strips.front()->Profile.size());
    // All positions are worked out and checked before any strip is changed. A strip that is empty
    // or has no room thus leaves the whole set as it was, and equal counts stay equal.
    std::vector<std::pair<double, double>> at;
    for (const QuerProfilePtr& s : m_strips) {
        if (s->empty()) return false;
        const size_t i = side < 0 ? 0 : s->size() - 1;
        const double c = s->Centre(i) + side * GridConstant;
        if (!(0 < c && c < n)) return false;
        at.emplace_back(c, s->MeanHeight(i) / 3);
    }
    for (size_t k = 0; k < m_strips.size(); ++k)
        m_strips[k]->AddLane(
            std::make_shared<PeakEx>(at[k].first, at[k].second, m_strips[k]->LaneWidth));
    return true;
}

SV::T_POINT<int32_t> QuerProfileSet::RawPoint(const QuerProfile& strip, double rel, bool& ok) const
{
    DPoint p;
    ok = strip.Region.RelToPt(rel, p);
    // Strips may be sampled in display or raw coordinates; raw pixels are the common ground in
    // which their points can be compared. When ok is false the point returned means nothing.
    if (ok && strip.IsDisplay() && strip.Output) p = strip.Output->toRaw(p);
    return SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(p.X()),
                                GeometryRounding::RoundHalfAway(p.Y()));
}

int QuerProfileSet::TransferLane(size_t k, size_t b, size_t c)
{
    const QuerProfile& source = *m_strips[b];
    QuerProfile& target = *m_strips[k];
    bool ok1 = false, ok2 = false, ok3 = false;
    const SV::T_POINT<int32_t> P = RawPoint(source, std::trunc(source.Centre(c)), ok1);
    // Relative positions 0 and 100 serve just to fix the target's cross line. The source lane's
    // point is then carried along the lane direction until it meets that line.
    const SV::T_POINT<int32_t> A = RawPoint(target, 0, ok2);
    const SV::T_POINT<int32_t> B = RawPoint(target, 100, ok3);
    if (!ok1 || !ok2 || !ok3) return 1;
    const DLine across(DPoint(A), DPoint(B), 1);
    const DLine along(DPoint(P), DPoint(DDirection(DIRECTION(DirectionCode()))), 2);
    DPoint X;
    if (!across.IntersectLine(along, X)) return 1;
    // The crossing was found in raw pixels, but the region of a display strip works in display
    // coordinates, so it is converted back before PtToRel.
    if (target.IsDisplay() && target.Output) {
        double x = X.X(), y = X.Y();
        target.Output->toDevicePoint(x, y);
        X = DPoint(x, y);
    }
    double h = 0;
    if (!target.Region.PtToRel(X, h)) return 1;
    const long at = long(std::trunc(h));
    // A lane already covering the place, its two end samples included, blocks the copy. The return
    // value is 0 here as after a copy, so the caller tells the two apart by the strip's size.
    for (const PeakExPtr& l : target)
        if (l->StartPoint.index <= at && at <= l->EndPoint.index) return 0;
    PeakExPtr copy = source[c]->CopyShared();
    copy->CentreAt(h);
    copy->HeightOffset = -0.5 * source.MeanHeight(c);
    target.AddLane(copy);
    return 0;
}

int QuerProfileSet::TransferFromNeighbours(size_t k)
{
    const size_t n = m_strips.size();
    std::vector<XSelect> selected(n, XSelect(kSelectable));
    // For k = 0 the unsigned k - 1 wraps to the largest value, which the test against n turns away
    // just as it does k + 1 behind the last strip.
    for (size_t i : {k - 1, k + 1}) {
        if (i >= n || m_strips[i]->empty()) continue;
        const QuerProfile& s = *m_strips[i];
        // The marks are seen from the giving strip: strip k + 1 gives to its previous one, strip k
        // - 1 to its next. They keep later passes from offering the same lane to the same side
        // again.
        const uint32_t skip = i == k + 1 ? PeakEx::CopiedToPrevious : PeakEx::CopiedToNext;
        for (size_t j = 0; j < s.size() && j < size_t(kSelectable); ++j)
            if (!(s[j]->State & skip)) selected[i].Select(int(j), true);
    }
    QuerProfile& strip = *m_strips[k];
    const size_t c0 = strip.size();
    for (;;) {
        bool any = false;
        for (const XSelect& sel : selected)
            any = any || sel.SelCount() > 0;
        if (!any || strip.size() != c0) break;
        // The selected lane of the largest mean height.
        double best = -1e20;
        size_t bs = n, bj = 0;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < m_strips[i]->size() && j < size_t(kSelectable); ++j)
                if (selected[i].Selected(int(j)) && m_strips[i]->MeanHeight(j) > best) {
                    best = m_strips[i]->MeanHeight(j);
                    bs = i;
                    bj = j;
                }
        if (bs == n) break;
        (void)TransferLane(k, bs, bj);
        (*m_strips[bs])[bj]->State |= bs == k + 1 ? PeakEx::CopiedToPrevious : PeakEx::CopiedToNext;
        // The lane is marked and deselected whether or not it was placed, so the loop runs out of
        // candidates. If the merging below takes the strip back to c0 lanes, the next best lane is
        // tried.
        selected[bs].Select(int(bj), false);
        if (strip.size() != c0) strip.DeleteDoubleTops();
    }
    // The subtraction is signed because merging may leave fewer lanes than there were at the
    // start.
    return int(int64_t(strip.size()) - int64_t(c0));
}

int QuerProfileSet::ExpectedLanes() const
{
    if (m_strips.empty()) return 0;
    if (HasGrid) return m_strips.front()->ExpectedLanes();
    size_t most = 0;
    for (const QuerProfilePtr& s : m_strips)
        most = std::max(most, s->size());
    return int(most);
}

void QuerProfileSet::NumberOfLanesOptimize2()
{
    if (m_strips.empty()) return;
    const int64_t strips = int64_t(m_strips.size());
    const int N = ExpectedLanes();
    const int64_t T = int64_t(N) * strips;
    // Starts at 1 so that the first pass runs; afterwards a pass that adds nothing ends the loop.
    int64_t progress = 1;
    // Lanes are only added here, so the passes end; the bound is a guard.
    for (int pass = 0; pass < 10000; ++pass) {
        if ((TotalLanes() == T && CountsEqual()) || progress == 0) break;
        XSelect selected(int(m_strips.size()));
        for (int k = 0; k < int(m_strips.size()); ++k)
            if (int(m_strips[size_t(k)]->size()) < N) selected.Select(k, true);
        int64_t added = 0;
        // The fullest of the short strips comes first, so a strip handled later in the pass can
        // copy lanes which that one has just gained.
        for (int k = StripWithMostLanes(selected, m_strips); k >= 0;
             k = StripWithMostLanes(selected, m_strips)) {
            selected.Select(k, false);
            QuerProfile& s = *m_strips[size_t(k)];
            if (int(s.size()) < N) {
                const int f = s.FillLaneGaps();
                added += f;
                // Neighbours are asked when the strip's own gaps gave nothing; a strip that was
                // filled but is still short gets its next chance in the following pass.
                if (f == 0) added += TransferFromNeighbours(size_t(k));
            }
        }
        progress = added;
    }
    const bool fixed = m_searcher && m_searcher->IsNumberFixed();
    // A number fixed in the searcher replaces the expected one as the target: 8 lanes on 3 strips
    // make D = 24, whatever N the filling above worked towards.
    int64_t D = (fixed ? int64_t(m_searcher->GetNumberOfLanes()) : int64_t(N)) * strips;
    ShowMarkers(9);
    // Mode 1, also taken without a searcher, removes lanes at the edges and mode 0 the weakest
    // ones; another value leaves surplus lanes in place.
    const double mode = m_searcher ? m_searcher->GetOutputMode() : 1.0;
    if (std::fabs(mode - 1) < 0.01)
        RemoveEdgeLanes(D);
    else if (std::fabs(mode) < 0.01)
        RemoveWeakestLanes(D);
    ShowMarkers(12);
    // Without a grid there is no distance at which to add a lane.
    if (TotalLanes() != D && HasGrid) {
        // The lanes have changed since the grid constant was fitted, so it is fitted again and the
        // target recomputed from it. A fixed number stays as it is.
        if (!fixed) {
            ScanGridConstant();
            RefineGridConstant();
            D = int64_t(m_strips.front()->ExpectedLanes()) * strips;
        }
        while (AddEdgeLane() && TotalLanes() != D) {
        }
    }
}
