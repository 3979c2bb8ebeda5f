// What the run-length calibration gives the lanes: the run length of every
// band from its nearest standard lane, single values, the profiles
// resampled onto the reference coordinate and the outline of the area where
// the calibration is not valid.
#include "data1d/runlen/runlen_data.h"

#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"

#include "base/geometry/rounding.h"
#include "calcurves/cali_value_info.h"
#include "calcurves/calibration.h"
#include "calcurves/equation_pool.h"
#include "overlay/lanes/line_lane_region.h"

#include <algorithm>

#include <cstdlib>

bool RunlenData::IsSoundRunlength(const CaliValueInfo& value, const XYArray& standards) const
{
    if (!value.IsValid()) return true;
    // An interpolating curve holds between its standards only: continued
    // beyond the end standards its pieces give arbitrary sizes, even
    // negative ones.
    const EquationInfo* equation =
        EquationPool::GetEquation(GetCali().GetEquationParam().GetEquationId());
    if (value.IsExtrapolated() && equation && equation->IsInterpolating()) return false;
    // No curve makes a size, weight or Rf of the other sign than all
    // standards.
    const std::vector<double>& x = standards.GetX();
    if (x.empty()) return true;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    if (*lo > 0 && !(value.result > 0)) return false;
    if (*hi < 0 && !(value.result < 0)) return false;
    return true;
}

XERROR RunlenData::CalibratePeaks(short mode)
{
    const short m = Mode(mode);
    (void)GetCali().InitEquation();
    XERROR result = XERR_NONE;
    for (const RecordPtr& r : m_records) {
        if (!r || !r->GetLane() || !DoApply(r, m)) continue;
        const RecordPtr standard = StdCloseTo(r->GetRegion(), 0);
        for (const Lane::ProfilePtr& p : *r->GetLane()) {
            if (!p) continue;
            if (!standard) {
                (void)p->ClearPeakFlags(PEAK_FLAG_RCALIBRATED, true);
                continue;
            }
            // A lane whose positions cannot be carried onto the standard
            // lane's gets no run lengths rather than those of unmapped positions.
            if (!r->CanMapTo(standard->GetGridPositions())) {
                (void)p->ClearPeakFlags(PEAK_FLAG_RCALIBRATED, true);
                result = XERR_NOTPROCESSED;
                continue;
            }
            std::vector<CaliValueInfo> values(size_t(p->GetPeakCount()));
            (void)p->GetPositions(values.data());
            std::vector<bool> inside(values.size());
            for (size_t i = 0; i < values.size(); ++i)
                inside[i] = r->IsInValidRange(values[i].measured);
            r->To(standard->GetGridPositions(), values);
            (void)GetCali().Calibrate(standard->GetStd(), values);
            for (size_t i = 0; i < values.size(); ++i)
                if (!inside[i] || !IsSoundRunlength(values[i], standard->GetStd())) {
                    values[i].result = 0.0;
                    values[i].state = CALI_STATE_INVALID;
                }
            (void)p->SetRunlengthes(values.data());
        }
    }
    GetCali().ClearFlags(m == RLEN_VERTICAL ? RUNLEN_PEAKS_VERTICAL : RUNLEN_PEAKS_HORIZONTAL);
    return result;
}

int RunlenData::Calibrate(int index, double position, double& value) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    // Without a record there are no standards, and the calibration says so.
    return GetCali().Calibrate(r ? r->GetStd() : XYArray(XY_X_VALUES | XY_Y_VALUES), position,
                               value);
}

RunlenData::RecordPtr RunlenData::StdCloseTo(const LineLaneRegion* region, short mode) const
{
    RecordPtr best;
    int64_t distance = 32767;
    for (const RecordPtr& r : m_records) {
        if (!IsStd(r, mode)) continue;
        const int64_t d = std::llabs(int64_t(D1Difference(region, r->GetRegion())));
        if (d < distance) {
            distance = d;
            best = r;
        }
    }
    return best;
}

XERROR RunlenData::Normalize(short mode, bool force)
{
    if (IsCalibrated(mode) == 0) return XERR_NOTPROCESSED;
    // The mode as given: 0 takes part only for regions that answer Is(0).
    const short skipped = mode == RLEN_VERTICAL ? 3 : 2;
    const RLenLane& reference = mode == RLEN_VERTICAL ? m_verticalFront : m_horizontalFront;
    for (const RecordPtr& r : m_records) {
        if (!r || !r->GetLane() || !r->Is(mode)) continue;
        Lane& lane = *r->GetLane();
        if (lane.HasSomeFlags(LANE_FLAG_KEEP_GIVEN)) continue;
        if (!force && lane.GetLaneViewMode() == skipped) continue;
        if (lane.GetChannelCount() == 0) continue;
        for (const Lane::ProfilePtr& p : lane)
            if (p)
                if (const XERROR e = r->Normalize(p.get(), reference); e != XERR_NONE) return e;
    }
    return XERR_NONE;
}

XERROR RunlenData::Normalize(int32_t id)
{
    const RecordPtr r = GetRLaneById(id);
    if (!r || !r->GetLane()) return XERR_NONE;
    const RLenLane& reference = r->Is(RLEN_VERTICAL) ? m_verticalFront : m_horizontalFront;
    for (const Lane::ProfilePtr& p : *r->GetLane())
        if (p)
            if (const XERROR e = r->Normalize(p.get(), reference); e != XERR_NONE) return e;
    return XERR_NONE;
}

int RunlenData::Renormalize(short mode, bool onlyInLaneView)
{
    const short view = m_lanes ? m_lanes->GetLaneViewMode() : 0;
    if (onlyInLaneView && view == 0) return 0;
    if (Normalize(mode, onlyInLaneView) == XERR_NONE) return 1;
    return m_lanes && m_lanes->Normalize(mode, onlyInLaneView) == XERR_NONE ? 1 : 0;
}

int RunlenData::GetInvalid(SV::T_POINT<int32_t>* points, short side) const
{
    const RLenLane* front = Before();
    const RLenLane* back = Behind();
    if (!points || !front || !back) return 0;
    int n = 0;
    auto put = [&](const RLenLane& r, int64_t i) {
        DPoint p;
        if (i < 0 || i > INT32_MAX || !r.GridPt(int(i), p)) return;
        points[n++] = SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(p.X()),
                                           GeometryRounding::RoundHalfAway(p.Y()));
    };
    auto end = [](const RLenLane& r) { return int64_t(r.GetGridPositions().size()) - 1; };
    if (side != 0) {
        put(*front, 0);
        put(*front, front->GetFirst());
        for (const RecordPtr& r : m_records)
            if (DoApply(r, 0)) put(*r, r->GetFirst());
        put(*back, back->GetFirst());
        put(*back, 0);
    } else {
        put(*front, end(*front));
        put(*front, front->GetLast());
        for (const RecordPtr& r : m_records)
            if (DoApply(r, 0)) put(*r, r->GetLast());
        put(*back, back->GetLast());
        put(*back, end(*back));
    }
    return n;
}
