/*
 * Holds the samples of one lane as a chain of stages, raw, work, view and smooth, together with a
 * baseline and the bands measured on them. SetData stores the raw samples and SetWorkMode derives
 * the later stages; BuildBase then turns the baseline nodes into samples on the work scale, and
 * BuildPeaks measures the bands, the total, the sum and the remainder from both. The nodes are
 * kept in raw values, so one baseline can be rendered again for another work mode. A change of the
 * samples or the baseline has to be followed by BuildBase, a change of the band list by
 * BuildPeakSum. Positions pass between sample index, lane and view through the lane's region and
 * m_map.
 */
#include "data1d/profile/img_profile.h"

#include "data1d/lane/lane.h"
#include "data1d/search/search_info.h"
#include "data1d/tools/smooth_tools.h"

#include "base/geometry/xy_array.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/lane_region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Nearest whole number, halves away from zero, kept as a double.
double Round(double x)
{
    // The sign decides the direction: 2.5 becomes trunc(3.0) = 3 and -2.7 becomes trunc(-3.2) =
    // -3. Adding 0.5 to the negative value as well would give -2.
    return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

using RT = RawTransformation;

} // namespace

// ------------------------------------------------------------ construction

ImgProfile::ImgProfile(Lane* lane) : m_parent(lane)
{
    Init();
}

ImgProfile::ImgProfile(Lane* lane, const std::vector<double>& samples) : m_parent(lane)
{
    // Has to come before SetData, which derives the stages in the mode that Init sets; called
    // afterwards it would empty the stages again.
    Init();
    SetData(samples);
}

// Takes the samples, baseline, bands and settings of the other profile but belongs to the given
// lane. The enable_shared_from_this base starts fresh, so the copy has no owner until a shared_ptr
// takes it, and ReparentBands makes the copied bands name this object.
ImgProfile::ImgProfile(Lane* lane, const ImgProfile& other)
    : SV::LinkHdl(other), XLoadData(other), std::enable_shared_from_this<ImgProfile>(),
      m_raw(other.m_raw), m_work(other.m_work), m_base(other.m_base), m_view(other.m_view),
      m_smooth(other.m_smooth), m_baseLine(other.m_baseLine), m_peaks(other.m_peaks),
      m_parent(lane), m_selected(other.m_selected), m_map(other.m_map),
      m_smoothWidth(other.m_smoothWidth), m_resolution(other.m_resolution), m_total(other.m_total),
      m_sum(other.m_sum), m_remainder(other.m_remainder), m_separator(other.m_separator),
      m_header(other.m_header), m_percentReference(other.m_percentReference),
      m_defaultReference(other.m_defaultReference), m_workMode(other.m_workMode)
{
    // The map still names the other profile: the kind's Clone re-points it
    // once the copy is shared (ProMap::RePoint).
    ReparentBands();
}

ImgProfile::ImgProfile(const ImgProfile& other) = default;

ImgProfile& ImgProfile::operator=(const ImgProfile& other) = default;

ImgProfile::~ImgProfile() = default;

// Puts the stages, the baseline and the five fixed bands into their empty state. The lane, the
// map, the band list, the smoothing width and the resolution are not touched here.
void ImgProfile::Init()
{
    m_workMode = WORKMODE_PROFILE;
    m_raw = ProfileData();
    m_work = m_view = m_smooth = m_raw;
    m_base = ProfileData();
    m_baseLine.Clear();
    m_separator = Peak();
    m_separator.AddFlags(PEAK_FLAG_SEPARATOR);
    m_header = Peak();
    m_header.AddFlags(PEAK_FLAG_HEADER);
    m_total = Peak();
    m_total.SetName("Total");
    m_total.AddFlags(PEAK_FLAG_TOTAL);
    m_sum = Peak();
    m_sum.SetName("Sum");
    m_sum.AddFlags(PEAK_FLAG_SUM);
    m_remainder = Peak();
    m_remainder.SetName("Remainder");
    m_remainder.AddFlags(PEAK_FLAG_REMAINDER);
    m_percentReference = m_defaultReference = PEAK_NOREFERENCE;
    ReparentBands();
}

// Has to run after bands are replaced as a whole, by a copy, a load or a new list, so that they
// name this profile as their parent.
void ImgProfile::ReparentBands()
{
    for (Peak* p : {&m_total, &m_sum, &m_remainder, &m_separator, &m_header})
        p->SetParent(this);
    if (m_peaks.size() == 0) return;
    for (Peak& p : m_peaks)
        p.SetParent(this);
}

// -------------------------------------------------------------------- lane

const LaneRegion* ImgProfile::Region() const
{
    return m_parent ? &m_parent->GetLaneRegion() : nullptr;
}

// A missing region counts as width 0, which turns the scale 2 * width + 1 used below into 1.
double ImgProfile::RegionWidth() const
{
    const LaneRegion* r = Region();
    return r && *r ? r->GetWidth() : 0.0;
}

double ImgProfile::RegionMaxValue() const
{
    const LaneRegion* r = Region();
    return r && *r ? r->GetMaxValue() : 0.0;
}

// From here to GetPeakPositionMode a profile without a lane answers with neutral values: no flags,
// -1 for id, number and channel, an empty name, and the maximum as the place of a band.
int32_t ImgProfile::GetFlags() const
{
    return m_parent ? m_parent->GetFlags() : 0;
}

int32_t ImgProfile::GetId() const
{
    return m_parent ? m_parent->GetId() : -1;
}

SV::String ImgProfile::GetName() const
{
    return m_parent ? m_parent->GetName() : SV::String();
}

short ImgProfile::GetNumber() const
{
    return m_parent ? m_parent->GetNumber() : short(-1);
}

int ImgProfile::GetChannelIndex() const
{
    return m_parent ? m_parent->GetChannelIndex(this) : -1;
}

short ImgProfile::GetPeakPositionMode() const
{
    return m_parent ? m_parent->GetPeakPositionMode() : short(PEAK_POS_MAXIMUM);
}

// ------------------------------------------------------------------ stages

double ImgProfile::YMinViewAbove(double y) const
{
    return MinAbove(m_view.Y(), y);
}

// The full scale of a work mode; WORKMODE_OWN stands for the mode the profile is in. For
// WORKMODE_RELATIV a region width of 10 gives 2 * 10 + 1 = 21. These are the same scales the
// transformations below are built with, so the two have to change together.
double ImgProfile::getMaxValue(short mode) const
{
    if (mode == WORKMODE_OWN) mode = m_workMode;
    switch (mode) {
    case WORKMODE_RELATIV:
        return 2 * RegionWidth() + 1;
    case WORKMODE_OD:
    case WORKMODE_NORMALIZED:
        return RegionMaxValue();
    default:
        return 1.0;
    }
}

// In WORKMODE_ABSOLUT the factor divides by the same 2 * width + 1: a width of 2 gives 1 / 5 =
// 0.2. Other modes are left unscaled.
double ImgProfile::GetCaliFactor(short mode) const
{
    return mode == WORKMODE_ABSOLUT ? 1.0 / (2 * RegionWidth() + 1) : 1.0;
}

// Depends on the current m_workMode and the lane's region, so a transformation fetched earlier is
// out of date once either changes.
RawTransformation ImgProfile::GetRawToWorkTransformation() const
{
    switch (m_workMode) {
    case WORKMODE_RELATIV:
        return RT(std::make_shared<RT::RawToTransmission>(2 * RegionWidth() + 1));
    case WORKMODE_OD:
        return RT(std::make_shared<RT::RawToOpticalDensity>(RegionMaxValue()));
    case WORKMODE_NORMALIZED:
        return RT(std::make_shared<RT::RawToTransmission>(RegionMaxValue()));
    default:
        return RT();
    }
}

// The counterpart of GetRawToWorkTransformation. Both switches have to name the same modes with
// the same scale: MapBase brings found nodes to raw values with this one and BuildBase brings them
// back with the other, so a difference would shift the baseline against the samples.
RawTransformation ImgProfile::GetWorkToRawTransformation() const
{
    switch (m_workMode) {
    case WORKMODE_RELATIV:
        return RT(std::make_shared<RT::TransmissionToRaw>(2 * RegionWidth() + 1));
    case WORKMODE_OD:
        return RT(std::make_shared<RT::OpticalDensityToRaw>(RegionMaxValue()));
    case WORKMODE_NORMALIZED:
        return RT(std::make_shared<RT::TransmissionToRaw>(RegionMaxValue()));
    default:
        return RT();
    }
}

void ImgProfile::SetData(const std::vector<double>& samples, long unused)
{
    // The explicit copy leaves the caller's samples alone and selects the moving overload.
    SetData(std::vector<double>(samples), unused);
}

void ImgProfile::SetData(std::vector<double>&& samples, long)
{
    m_raw = ProfileData(std::move(samples));
    // DeleteBase also rebuilds the bands, here still from the former work samples; what it
    // computes is overwritten by the steps below.
    if (HasBaseNodes()) DeleteBase();
    m_base.SetX(m_raw.X());
    m_peaks = PeakList();
    // Derives the work samples from the new raw ones and has to come before the total is read from
    // m_work.
    SetWorkMode(m_workMode);
    m_total.SetIntegral(m_work.GetYSum());
    // The band list is empty now, so the sum is zero and the remainder is the whole total.
    m_sum.SetIntegral(0.0);
    m_remainder.SetIntegral(m_total.GetIntegral());
    for (Peak* p : {&m_total, &m_sum, &m_remainder}) {
        p->SetBackground(0.0);
        p->ClearQuantity();
    }
    // A reference of 0 or more is an index into the list just dropped and would point at nothing.
    // Negative values name the fixed bands and stay valid.
    if (m_percentReference >= 0) m_percentReference = m_defaultReference;
}

long ImgProfile::Clear()
{
    m_sum.SetIntegral(0.0);
    m_sum.SetBackground(0.0);
    m_remainder.SetIntegral(m_total.GetIntegral());
    m_remainder.SetBackground(m_total.GetBackground());
    m_sum.ClearQuantity();
    m_remainder.ClearQuantity();
    if (m_percentReference >= 0) m_percentReference = m_defaultReference;
    if (HasBaseNodes()) DeleteBase();
    // The samples go only after DeleteBase, which still rebuilds the bands from them. The count
    // returned at the end is that of the emptied raw stage.
    m_raw = ProfileData();
    m_work = m_view = m_smooth = m_raw;
    return long(m_raw.GetCount());
}

// Puts the raw samples into the later stages without a transformation. The work mode, baseline and
// bands are not adapted; SetWorkMode does that.
void ImgProfile::CopyRawToStages()
{
    m_work = m_view = m_smooth = m_raw;
}

void ImgProfile::SetWorkMode(short mode)
{
    // Stored first, because GetRawToWorkTransformation reads the member and not the argument.
    m_workMode = mode;
    const RawTransformation toWork = GetRawToWorkTransformation();
    if (mode == WORKMODE_RELATIV || mode == WORKMODE_OD || mode == WORKMODE_NORMALIZED) {
        std::vector<double> w(m_raw.GetCount());
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = toWork(m_raw.Y(i));
        m_work = ProfileData(std::move(w));
    } else {
        // The other modes work on the raw values themselves.
        m_work = m_raw;
    }
    // View and smooth start again from the new work samples, so an earlier smoothing is lost and
    // the width goes back to 0; SetSmoothWidth has to be called again to get it back.
    m_view = m_work;
    m_smooth = m_view;
    m_smoothWidth = 0.0;
    // With LANE_FLAG_KEEP_GIVEN the baseline samples and the band values stay as they were given
    // instead of being computed anew.
    if (m_work.HasValues() && !HasSomeFlags(LANE_FLAG_KEEP_GIVEN)) BuildBase();
}

// The smaller of the sample count and the smoother's own limit: a profile of 12 samples never
// allows a width above 12.
unsigned ImgProfile::GetMaxSmoothWidth() const
{
    const double limit = SmoothTools::GetMaxFWHMFor_SmoothForPeaksOfFWHM();
    return unsigned(std::min<double>(double(m_raw.GetCount()), limit));
}

// Smooths the view samples into m_smooth and leaves the other stages alone. A negative width
// repeats the current one. On an error m_smooth equals the view and m_smoothWidth keeps its former
// value.
XERROR ImgProfile::SetSmoothWidth(double width)
{
    if (width < 0) width = m_smoothWidth;
    // Written as a negated comparison so that a width that is not a number is replaced by the
    // maximum too.
    if (!(width <= double(GetMaxSmoothWidth()))) width = GetMaxSmoothWidth();
    m_smooth = m_view;
    // A width below 1, such as 0.6, truncates to 0 and leaves the smooth stage equal to the view.
    if (std::trunc(width) != 0) {
        std::vector<double> out;
        const SmoothTools::Error e = SmoothTools::SmoothForPeaksOfFWHM(out, m_view.Y(), width);
        if (e != SmoothTools::ST_OK) return e.GetXError();
        m_smooth = ProfileData(out);
        // The result is built from y values alone, so it takes its x values from the view.
        m_smooth.SetX(m_view.X());
    }
    m_smoothWidth = width;
    return XERR_NONE;
}

void ImgProfile::ReverseData()
{
    // The comparisons are made before anything is turned round: once m_raw is reversed, a stage
    // that equalled it would in general no longer do so. Equal stages are then assigned from the
    // one before instead of being reversed themselves.
    const bool workSame = m_work == m_raw;
    const bool viewSame = m_view == m_work;
    const bool smoothSame = m_smooth == m_view;
    m_raw.Reverse();
    if (workSame)
        m_work = m_raw;
    else
        m_work.Reverse();
    if (viewSame)
        m_view = m_work;
    else
        m_view.Reverse();
    if (smoothSame)
        m_smooth = m_view;
    else
        m_smooth.Reverse();
    m_base.Reverse();
    // The last sample index, 99 for 100 samples; bands and baseline nodes are mirrored with it so
    // that they stay on their samples.
    const int32_t n = int32_t(m_work.GetCount()) - 1;
    if (m_peaks.size() > 0) m_peaks.Reverse(n);
    m_baseLine.ReverseData(n);
}

// ---------------------------------------------------------------- baseline

bool ImgProfile::SetBaseLine(const BaseLine& line)
{
    if (!line.HasNodes()) {
        if (!HasBaseNodes()) return false;
        DeleteBase();
        return true;
    }
    const bool had = HasBaseNodes();
    if (had && m_baseLine == line) return false;
    m_baseLine = line;
    // Only a line that replaces an earlier one goes through RemoveNodes, with the gap of the work
    // samples; a first baseline keeps its nodes as given.
    if (had) m_baseLine.GetNodeList().RemoveNodes(m_work.GetYGap());
    return true;
}

// Renders the nodes into m_base on the work scale and then measures the bands again, so callers
// need no BuildPeaks of their own. BuildFreshBase is tried while m_base has no values; if it
// declines, or if values exist already, the array is sized and filled in place.
void ImgProfile::BuildBase()
{
    const RawTransformation toWork = GetRawToWorkTransformation();
    if (HasBaseNodes() && toWork && !m_base.HasValues() && BuildFreshBase(toWork)) {
        BuildPeaks();
        return;
    }
    if (HasBaseNodes() && toWork) {
        // The bands read work and baseline samples by the same index, so both arrays need the same
        // length.
        if (m_base.GetCount() != m_raw.GetCount()) m_base.Resize(m_raw.GetCount());
        if (m_base.HasValues()) {
            m_baseLine.BuildBase(m_base.MutableY(), toWork);
            // The statistics of the samples just written: the total band's
            // background is their sum.
            m_base.recalcMinMaxSum();
            m_baseLine.SetId(GetId());
            m_baseLine.SetChannel(GetChannelIndex());
        }
    } else if (m_base.HasValues()) {
        // Without nodes, or without a transformation, old samples must not stay, or BuildPeaks
        // would still take them for the background.
        m_base = ProfileData();
    }
    BuildPeaks();
}

// Returns false, with m_base untouched, when there are no samples or BuildBaseInOrder declines;
// BuildBase then goes the longer way.
bool ImgProfile::BuildFreshBase(const RawTransformation& toWork)
{
    // The samples BuildBase would write into a resized, zeroed array, made
    // as a new one; their statistics, and the work samples' sum where it is
    // still to be added up (a profile just read), in one pass.
    const size_t n = m_raw.GetCount();
    std::vector<double> base;
    if (n == 0 || !m_baseLine.BuildBaseInOrder(n, toWork, base)) return false;
    ProfileData::Statistics st;
    // The loop reads both arrays up to n, so the shared pass is taken only if the work samples
    // have that same length.
    const bool sumWork = m_work.IsSumPending() && m_work.GetCount() == n;
    if (sumWork) {
        const double* work = m_work.YValues();
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            st.Add(base[i]);
            sum += work[i];
        }
        // The stages that share the work samples share their sum.
        for (ProfileData* stage : {&m_raw, &m_view, &m_smooth})
            if (stage->IsSumPending() && stage->SharesSamples(m_work)) stage->SetYSum(sum);
        m_work.SetYSum(sum);
    } else {
        for (double y : base)
            st.Add(y);
    }
    // The statistics are handed over with the samples, so no recalcMinMaxSum is needed. Base
    // samples 2 and 3 under work samples 5 and 7 give the total band a background of 5 and an
    // integral of 12.
    m_base.SetSamples(std::move(base), st);
    m_baseLine.SetId(GetId());
    m_baseLine.SetChannel(GetChannelIndex());
    return true;
}

bool ImgProfile::DeleteBase()
{
    // Stale samples go even if there are no nodes; the result is false then and the bands are not
    // rebuilt.
    m_base = ProfileData();
    if (!HasBaseNodes()) return false;
    // The nodes have to be gone before BuildBase runs below, or it would render them again.
    m_baseLine.GetNodeList().Clear();
    if (m_peaks.size() > 0) {
        // Counts down because a removal shifts the bands behind it: going up, the second of two
        // neighbouring background bands would be skipped.
        for (size_t i = m_peaks.size(); i-- > 0;)
            if (m_peaks.GetPeakAt(PeakIndex(i)).IsBkg()) m_peaks.RemovePeakAt(PeakIndex(i));
    }
    m_view = m_work;
    BuildBase();
    return true;
}

XERROR ImgProfile::SearchBase(const BaseSearchInfo& info)
{
    // The search runs on the work samples, so the nodes found are work values until MapBase
    // converts them.
    const XERROR e = info.SearchBaseLine(m_work.Y(), SV::T_RANGE<int32_t>(0, -1), m_baseLine);
    if (e != XERR_NONE) return e;
    // Brings the nodes to raw values, the scale in which BuildBase expects them. Without this step
    // the transformation would be applied to values that are already transformed.
    MapBase(&m_baseLine, 1);
    m_base.SetYMin(m_work.GetYMin());
    m_base.SetYMax(m_work.GetYMax());
    m_base.SetYGap(m_work.GetYGap());
    m_base.SetYSum(m_work.GetYSum());
    BuildBase();
    return XERR_NONE;
}

// Mode 1 converts the nodes from work to raw values, any other mode from raw to work. The
// conversion follows the current work mode, so it has to happen before the mode is changed.
void ImgProfile::MapBase(BaseLine* line, short mode) const
{
    if (!line) return;
    line->MapBase(mode == 1 ? GetWorkToRawTransformation() : GetRawToWorkTransformation());
}

// --------------------------------------------------------------- positions

double ImgProfile::ProfileToReference(double x) const
{
    const LaneRegion* r = Region();
    return Round(r && *r ? r->RelToAbs(x) : x);
}

double ImgProfile::ReferenceToProfile(double x) const
{
    const LaneRegion* r = Region();
    return Round(r && *r ? r->AbsToRel(x) : x);
}

// The distance from the lane's start. Both ends are rounded before the subtraction: if 0 lies at
// 10.4 and x at 15.6, the result is 16 - 10 = 6, while rounding the difference 5.2 would give 5.
// So it agrees with the whole numbers of ProfileToReference.
double ImgProfile::ProfileToNormal(double x) const
{
    const LaneRegion* r = Region();
    if (!r || !*r) return Round(x);
    return Round(r->RelToAbs(x)) - Round(r->RelToAbs(0));
}

// Adds the same rounded start that ProfileToNormal subtracted before going back to a sample
// position.
double ImgProfile::NormalToProfile(double x) const
{
    const LaneRegion* r = Region();
    if (!r || !*r) return Round(x);
    return Round(r->AbsToRel(Round(r->RelToAbs(0)) + x));
}

// Counts from the other end: with a length of 100, position 0 becomes 99 and 99 becomes 0.
// Applying it twice gives the position back.
double ImgProfile::ProfileToInvers(double x) const
{
    const LaneRegion* r = Region();
    const double length = r && *r ? double(r->RelLength()) : double(m_raw.GetCount());
    return length - 1 - x;
}

// Returns the reference positions of the first and last sample with a <= b. If the first lies at
// 90 and the last at 10, the result is a = 10, b = 90 and inverted true.
void ImgProfile::ReferenceRange(double& a, double& b, bool& inverted) const
{
    const LaneRegion* r = Region();
    const double length = r && *r ? double(r->RelLength()) : double(m_raw.GetCount());
    a = ProfileToReference(0);
    b = ProfileToReference(length - 1);
    inverted = b < a;
    if (inverted) std::swap(a, b);
}

// Gives the map this profile's own conversions; an inverted lane counts its second scale from the
// other end.
void ImgProfile::InstallReferenceMap(bool inverted)
{
    using C = ProMap::Conversion;
    // Empty while no shared_ptr owns the profile, as during construction. The map then gets no
    // conversions, and the call has to be repeated once the profile is shared.
    const std::shared_ptr<ImgProfile> self = weak_from_this().lock();
    if (!self) {
        m_map.SetMap(nullptr, nullptr, nullptr, nullptr, nullptr, inverted);
        return;
    }
    m_map.SetMap(
        self, static_cast<C>(&ImgProfile::ProfileToReference),
        static_cast<C>(&ImgProfile::ReferenceToProfile),
        static_cast<C>(inverted ? &ImgProfile::ProfileToInvers : &ImgProfile::ProfileToNormal),
        static_cast<C>(inverted ? &ImgProfile::InversToProfile : &ImgProfile::NormalToProfile),
        inverted);
}

// Leaves x unchanged when it returns false. The position along the lane goes through m_map, so the
// map has to be installed first.
bool ImgProfile::PtToReference(const DPoint& point, double& x) const
{
    const LaneRegion* r = Region();
    double rel = 0.0;
    if (!r || !*r || !r->PtToRel(point, rel)) return false;
    x = m_map.ProfileToReference(rel);
    return true;
}

double ImgProfile::GetPeakPosition(PeakIndex index) const
{
    return GetPeakPosition(PeakAt(index));
}

// Returns -1 without a band. The absolute position is not rounded here, unlike in
// ProfileToReference.
double ImgProfile::GetPeakPosition(const Peak* peak) const
{
    if (!peak) return -1.0;
    const double pos = peak->GetPeakPosition(GetPeakPositionMode());
    const LaneRegion* r = Region();
    return r && *r ? r->RelToAbs(pos) : pos;
}

// ------------------------------------------------------------------- bands

Peak* ImgProfile::PeakAt(PeakIndex index)
{
    if (index >= 0) {
        if (size_t(index) >= m_peaks.size()) return nullptr;
        return &m_peaks.GetPeakAt(index);
    }
    switch (index) {
    case PEAK_TOTAL:
        return &m_total;
    case PEAK_SUM:
        return &m_sum;
    case PEAK_REMAINDER:
        return &m_remainder;
    case PEAK_HEADER:
        return &m_header;
    case PEAK_SEPARATOR:
        return &m_separator;
    default:
        return nullptr;
    }
}

const Peak* ImgProfile::PeakAt(PeakIndex index) const
{
    if (index >= 0) {
        if (size_t(index) >= m_peaks.size()) return nullptr;
        return &m_peaks.GetPeakAt(index);
    }
    // Reached only for negative indices, where the other overload does no more than hand out the
    // address of a member; the list is read above through its const access.
    return const_cast<ImgProfile*>(this)->PeakAt(index);
}

// Compares bands by value and not by address, so an equal copy finds its index as well. The list
// is asked before the fixed bands.
PeakIndex ImgProfile::GetPeakIndex(const Peak& peak) const
{
    const PeakIndex i = m_peaks.FindPeakIndex(peak);
    if (i != PEAK_NONE) return i;
    if (peak == m_total) return PEAK_TOTAL;
    if (peak == m_sum) return PEAK_SUM;
    if (peak == m_remainder) return PEAK_REMAINDER;
    if (peak == m_separator) return PEAK_SEPARATOR;
    if (peak == m_header) return PEAK_HEADER;
    return PEAK_NONE;
}

// Measures the new bands on the present samples. The total is left as it is, since it depends on
// the samples and not on the bands.
void ImgProfile::SetPeakList(const PeakList& list)
{
    m_peaks = list;
    ReparentBands();
    if (m_peaks && m_work.HasValues())
        m_peaks.BuildPeaks(GetPeakPositionMode(), m_work.YValues(),
                           m_base.HasValues() ? m_base.YValues() : nullptr,
                           unsigned(m_work.GetCount()));
    BuildPeakSum();
}

// Puts a band in order, cuts it to the samples and measures it. With x from 0 to 99, a band from
// 120 to 90 becomes 90 to 99, while one from 100 to 120 lies outside and gives false. The band
// need not be in the list, which lets AddPeak measure a copy first.
bool ImgProfile::BuildPeak(Peak& peak) const
{
    if (!m_work.HasValues()) return false;
    if (peak.GetEnd() < peak.GetStart()) peak.SwapStartEnd();
    const double xMin = m_raw.GetXMin();
    const double xMax = m_raw.GetXMax();
    if (peak.GetEnd() < xMin || peak.GetStart() > xMax) return false;
    peak.ClearFlags(PEAK_FLAG_EMPTY);
    if (peak.GetStart() < xMin) peak.SetStart(int32_t(std::trunc(xMin)));
    if (peak.GetEnd() > xMax) peak.SetEnd(int32_t(std::trunc(xMax)));
    // Baseline samples of another length do not match the work samples index by index, so the band
    // is then measured without a background.
    peak.BuildPeak(GetPeakPositionMode(), m_work.YValues(),
                   m_base.HasValues() && m_base.GetCount() == m_work.GetCount() ? m_base.YValues()
                                                                                : nullptr,
                   unsigned(m_work.GetCount()));
    peak.SetParent(const_cast<ImgProfile*>(this));
    return true;
}

// Relies on the sums of m_work and m_base being up to date, since the total band takes its
// integral and background from them.
void ImgProfile::BuildPeaks()
{
    m_total.SetIntegral(m_work.GetYSum());
    m_total.SetBackground(m_base.HasValues() ? m_base.GetYSum() : 0.0);
    m_total.SetStart(0);
    // An empty profile gives the range 0 to -1, the same empty form that BuildPeakSum gives the
    // sum.
    m_total.SetEnd(int32_t(m_work.GetCount()) - 1);
    ReparentBands();
    if (m_work.HasValues() && m_peaks.size() > 0) {
        const bool base = m_base.HasValues() && m_base.GetCount() == m_work.GetCount();
        m_peaks.BuildPeaks(GetPeakPositionMode(), m_work.YValues(),
                           base ? m_base.YValues() : nullptr, unsigned(m_work.GetCount()));
    }
    BuildPeakSum();
}

// Has to run after each change of the list: it renews the sum, the remainder and the percent
// reference. A total of 100 with bands adding up to 60 leaves a remainder of 40. The total has to
// be current beforehand.
void ImgProfile::BuildPeakSum()
{
    if (m_peaks) {
        m_sum.SetIntegral(m_peaks.SumIntegral());
        m_sum.SetBackground(m_peaks.SumBackground());
        m_sum.SetStart(m_peaks.SumStart());
        m_sum.SetEnd(m_peaks.SumEnd());
        if (m_percentReference >= 0) {
            // Indices shift when bands come or go, so the reference is found again by its flag. If
            // band 2 carries it and band 0 is deleted, the reference becomes 1; if the flagged
            // band itself is gone, the default takes over.
            const PeakIndex ref = m_peaks.FindPeakIndexWithFlags(PEAK_FLAG_PERCENTREF);
            m_percentReference = ref != PEAK_NONE ? ref : m_defaultReference;
        }
    } else {
        m_sum.AddFlags(PEAK_FLAG_EMPTY);
        m_remainder.AddFlags(PEAK_FLAG_EMPTY);
        m_sum.SetIntegral(0.0);
        m_sum.SetBackground(0.0);
        m_sum.SetStart(0);
        m_sum.SetEnd(-1);
    }
    m_remainder.SetIntegral(m_total.GetIntegral() - m_sum.GetIntegral());
    m_remainder.SetBackground(m_total.GetBackground() - m_sum.GetBackground());
    m_remainder.SetStart(m_total.GetStart() - m_sum.GetStart());
    m_remainder.SetEnd(m_total.GetEnd() - m_sum.GetEnd());
}

// Measures a copy first, so a band outside the samples, or in ADD_UNIQUE one whose maximum is
// already taken, is refused without touching the list. The index returned is the band's final
// place, which overlap handling and merging can change.
PeakIndex ImgProfile::AddPeak(const Peak& peak, short mode)
{
    Peak copy = peak;
    if (!BuildPeak(copy)) return PEAK_NONE;
    if (mode == ADD_UNIQUE && m_peaks.FindPeakIndexAtMaxPos(copy.GetMaxPos()) != PEAK_NONE)
        return PEAK_NONE;
    m_peaks.AddPeak(copy);
    PeakIndex index = m_peaks.FindPeakIndex(copy);
    if (index == PEAK_NONE) return PEAK_NONE;
    if (mode == ADD_AVOID) {
        index = AvoidPeakOverlap(index);
    } else if (mode == ADD_UNIQUE) {
        index = AvoidPeakOverlap(index);
        // Remembered before DeleteDup, which can drop or move bands and so make the index useless.
        const double pos = m_peaks.GetPeakAt(index).GetPos();
        m_peaks.DeleteDup();
        // The merge can move the band: look it up again by its position.
        index = PEAK_NONE;
        for (auto it = m_peaks.begin(); it != m_peaks.end(); ++it)
            if (it->GetPos() == pos) {
                index = m_peaks.indexOf(it);
                break;
            }
    }
    BuildPeakSum();
    return index;
}

// Takes only start and end from the given band; the rest is measured again or stays. Fixed bands
// have negative indices and are refused with PEAK_NONE.
PeakIndex ImgProfile::UpdatePeak(PeakIndex index, const Peak& peak, short mode)
{
    Peak* target = index >= 0 ? PeakAt(index) : nullptr;
    if (!target) return PEAK_NONE;
    target->SetStart(peak.GetStart());
    target->SetEnd(peak.GetEnd());
    BuildPeak(*target);
    if (mode == ADD_AVOID) {
        index = AvoidPeakOverlap(index);
    } else {
        // The rebuilt band may have moved past a neighbour: the binary
        // Search needs the order back.
        const Peak changed = *target;
        m_peaks.Resort();
        const PeakIndex found = m_peaks.FindPeakIndex(changed);
        if (found != PEAK_NONE) index = found;
    }
    BuildPeakSum();
    return index;
}

// Returns the band's new index after the list has resolved overlaps; an index that does not fit
// the list is passed back as it is.
PeakIndex ImgProfile::AvoidPeakOverlap(PeakIndex index)
{
    const PeakIndex i = m_peaks.AvoidOverlap(index);
    if (i < 0 || size_t(i) >= m_peaks.size()) return i;
    // The neighbours' limits can change along with the band's own, so all three are measured
    // again.
    for (PeakIndex k : {PeakIndex(i - 1), i, PeakIndex(i + 1)})
        if (k >= 0 && size_t(k) < m_peaks.size()) BuildPeak(m_peaks.GetPeakAt(k));
    // Measuring can alter the order, so the band is kept as a copy and looked up again after
    // sorting.
    const Peak band = m_peaks.GetPeakAt(i);
    m_peaks.Resort();
    return m_peaks.FindPeakIndex(band);
}

bool ImgProfile::PeakOverlaps(PeakIndex index, const Peak& peak) const
{
    if (!m_peaks) return false;
    for (auto it = m_peaks.begin(); it != m_peaks.end(); ++it) {
        if (m_peaks.indexOf(it) == index) continue;
        // Start and end both belong to a band: 10 to 20 overlaps 20 to 30 but not 21 to 30.
        if (!(peak.GetEnd() < it->GetStart()) && !(it->GetEnd() < peak.GetStart())) return true;
    }
    return false;
}

// Replaces the bands found earlier but keeps the background bands, which carry the baseline's
// regions. An end of -1 selects all bands afterwards; otherwise those in the range are selected.
XERROR ImgProfile::SearchPeaks(const PeakSearchInfo& info, long from, long to)
{
    if (!m_peaks) m_peaks = PeakList();
    if (!m_peaks) return XERR_MEMORY;
    for (size_t i = m_peaks.size(); i-- > 0;)
        if (!static_cast<const PeakList&>(m_peaks).GetPeakAt(PeakIndex(i)).IsBkg())
            m_peaks.RemovePeakAt(PeakIndex(i));
    // A long can be wider than 32 bits, and a plain cast could then wrap to a different position.
    const auto clamp32 = [](long v) { return int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX)); };
    const XERROR e =
        info.SearchPeaksInRange(m_work.Y(), m_base.HasValues() ? &m_base.Y() : nullptr,
                                SV::T_RANGE<int32_t>(clamp32(from), clamp32(to)), m_peaks);
    if (e != XERR_NONE) return e;
    ReparentBands();
    BuildPeaks();
    if (to == -1)
        m_peaks.SelectAll();
    else
        m_peaks.SelectPeaksInRange(clamp32(from), clamp32(to));
    return XERR_NONE;
}

long ImgProfile::DeletePeaks(bool all)
{
    if (!m_peaks) return 0;
    // All: the count only; the bands stay (the lane finder that asks hands
    // the lane over right after).
    const long n = all ? long(m_peaks.size()) : m_peaks.DeleteSelected();
    if (n != 0) BuildPeakSum();
    return n;
}

// Returns how many bands changed. With all set, the total, sum and remainder are included; the
// header and separator bands are not.
long ImgProfile::ClearPeakFlags(int32_t flags, bool all)
{
    long n = 0;
    if (all) {
        for (Peak* p : {&m_total, &m_sum, &m_remainder}) {
            if (p->HasSomeFlags(flags)) {
                p->ClearFlags(flags);
                ++n;
            }
        }
    }
    if (m_peaks) n += m_peaks.ClearPeakFlags(flags, all);
    return n;
}

void ImgProfile::PeakSelect(PeakIndex index, bool select, bool unselectOthers)
{
    if (!m_peaks) return;
    if (unselectOthers) m_peaks.UnselectAll();
    // A negative index selects nothing, so a fixed band can be passed just to clear the selection
    // of the others.
    if (index >= 0 && size_t(index) < m_peaks.size()) m_peaks.GetPeakAt(index).SetSelected(select);
}

// Selects the bands that carry all the given flags and counts only those newly selected; bands
// selected before are not in the result.
long ImgProfile::PeakSelectAll(int32_t flags)
{
    long n = 0;
    for (size_t i = 0; i < m_peaks.size(); ++i) {
        const Peak& p = static_cast<const PeakList&>(m_peaks).GetPeakAt(PeakIndex(i));
        if (!p.IsSelected() && p.HasAllFlags(flags)) {
            m_peaks.GetPeakAt(PeakIndex(i)).SetSelected(true);
            ++n;
        }
    }
    return n;
}

long ImgProfile::PeakUnselect(int32_t flags)
{
    long n = 0;
    for (size_t i = 0; i < m_peaks.size(); ++i) {
        const Peak& p = static_cast<const PeakList&>(m_peaks).GetPeakAt(PeakIndex(i));
        if (p.IsSelected() && p.HasAllFlags(flags)) {
            m_peaks.GetPeakAt(PeakIndex(i)).SetSelected(false);
            ++n;
        }
    }
    return n;
}

// Chooses the band that counts as 100 percent and returns whether the choice changed. An index
// outside the accepted range looks for a band already flagged, the total first, then sum,
// remainder and list, and ends at the default.
bool ImgProfile::SetPercentReference(PeakIndex index, PeakIndex defaultIndex)
{
    const PeakIndex before = m_percentReference;
    // Only these three can be the default; any other value leaves the former default in place.
    if (defaultIndex == PEAK_TOTAL || defaultIndex == PEAK_SUM || defaultIndex == PEAK_REMAINDER)
        m_defaultReference = defaultIndex;
    if (index >= PEAK_REMAINDER && index < PeakIndex(m_peaks.size())) {
        // The old flag is removed everywhere first, so that BuildPeakSum later finds just the one
        // band chosen here.
        m_peaks.ClearPeakFlags(PEAK_FLAG_PERCENTREF, true);
        for (Peak* p : {&m_total, &m_sum, &m_remainder})
            p->ClearFlags(PEAK_FLAG_PERCENTREF);
        m_percentReference = index;
    } else {
        m_percentReference = m_defaultReference;
        if (m_total.HasSomeFlags(PEAK_FLAG_PERCENTREF))
            m_percentReference = PEAK_TOTAL;
        else if (m_sum.HasSomeFlags(PEAK_FLAG_PERCENTREF))
            m_percentReference = PEAK_SUM;
        else if (m_remainder.HasSomeFlags(PEAK_FLAG_PERCENTREF))
            m_percentReference = PEAK_REMAINDER;
        else {
            const PeakIndex ref = m_peaks.FindPeakIndexWithFlags(PEAK_FLAG_PERCENTREF);
            if (ref != PEAK_NONE) m_percentReference = ref;
        }
    }
    // A reference without a band gives null here, and nothing is flagged.
    if (Peak* p = PeakAt(m_percentReference)) p->AddFlags(PEAK_FLAG_PERCENTREF);
    return m_percentReference != before;
}

double ImgProfile::GetPeakHeight(PeakIndex index, short mode) const
{
    return GetPeakHeight(PeakAt(index), mode);
}

// The work sample at the band's position minus the baseline there: 120 over a baseline of 20 gives
// 100. Returns -1 without a band or with a position outside the samples, and 0 for an unknown
// mode.
double ImgProfile::GetPeakHeight(const Peak* peak, short mode) const
{
    if (!peak) return -1.0;
    double pos;
    switch (mode) {
    case PEAK_POS_MAXIMUM:
        pos = peak->GetMaxPos();
        break;
    case PEAK_POS_CENTROID:
        // Centroid and stored position can be fractions, but a sample is read by index, hence the
        // rounding here and the truncation below.
        pos = Round(peak->GetEPos());
        break;
    case PEAK_POS_START:
        pos = peak->GetStart();
        break;
    case PEAK_POS_END:
        pos = peak->GetEnd();
        break;
    case PEAK_POS_STORED:
        pos = std::trunc(peak->GetPos());
        break;
    default:
        return 0.0;
    }
    if (pos < 0 || pos >= double(m_work.GetCount())) return -1.0;
    const size_t i = size_t(pos);
    // Where the baseline has no sample the height is taken from zero.
    const double base = i < m_base.GetCount() ? m_base.Y(i) : 0.0;
    return m_work.Y(i) - base;
}

long ImgProfile::SelectPeaksIn(const SV::T_RECTANGLE<short>& rect)
{
    if (!m_peaks || m_map.ViewRect().IsEmpty() || rect.IsEmpty()) return 0;
    const double left = std::trunc(m_map.ViewToDataX(rect.Left()));
    const double right = Round(m_map.ViewToDataX(rect.Right()));
    const double top = m_map.ToDataY(rect.Top());
    const double bottom = m_map.ToDataY(rect.Bottom());
    const double hi = std::max(m_map.DataTop(), m_map.DataBottom());
    const double lo = std::min(m_map.DataTop(), m_map.DataBottom());
    // Only a rectangle over the full height of the data selects by range. With data from 0 to 200,
    // one from 0 to 150 falls through and clears the selection instead.
    if (std::max(top, bottom) >= hi && std::min(top, bottom) <= lo) {
        // Limited before the cast, since converting a double beyond the range of int32_t is
        // undefined. Taking min and max first also covers a map that runs from right to left.
        const double a = std::clamp(std::min(left, right), -2147483648.0, 2147483647.0);
        const double b = std::clamp(std::max(left, right), -2147483648.0, 2147483647.0);
        return m_peaks.SelectPeaksInRange(int32_t(a), int32_t(b));
    }
    return m_peaks.UnselectAll();
}

// Mode 0x2000 toggles the bands inside the rectangle, mode 0 makes them the whole selection, and
// other modes only add them. Returns how many bands changed.
int ImgProfile::SelectBandsIn(const SV::T_RECTANGLE<int32_t>& rect, int mode)
{
    const LaneRegion* r = Region();
    if (!m_peaks || !r || !*r) return 0;
    int n = 0;
    for (size_t i = 0; i < m_peaks.size(); ++i) {
        const Peak& p = static_cast<const PeakList&>(m_peaks).GetPeakAt(PeakIndex(i));
        const bool inside = r->IsRelPosInsideRect(rect, std::trunc(p.GetPos()));
        if (inside) {
            if (mode == 0x2000) {
                n += m_peaks.ToggleSelect(PeakIndex(i));
            } else if (!p.IsSelected()) {
                m_peaks.GetPeakAt(PeakIndex(i)).SetSelected(true);
                ++n;
            }
        } else if (mode == 0 && p.IsSelected()) {
            m_peaks.GetPeakAt(PeakIndex(i)).SetSelected(false);
            ++n;
        }
    }
    return n;
}

// Allows 2 view units beyond the left and right edges, so bands at the ends can still be hit: a
// clip from 10 to 110 accepts x from 8 to 112. Top and bottom have no such margin.
bool ImgProfile::HitTestMapRect(const SV::T_POINT<short>& point) const
{
    const SV::T_RECTANGLE<short>& clip = m_map.ClipRect();
    if (clip.IsEmpty()) return false;
    const int left = std::min(clip.Left(), clip.Right()) - 2;
    const int right = std::max(clip.Left(), clip.Right()) + 2;
    const int top = std::min(clip.Top(), clip.Bottom());
    const int bottom = std::max(clip.Top(), clip.Bottom());
    return point.X() >= left && point.X() <= right && point.Y() >= top && point.Y() <= bottom;
}

PeakIndex ImgProfile::PeakAt(const SV::T_POINT<short>& point) const
{
    if (!m_peaks || !HitTestMapRect(point)) return PEAK_NONE;
    const double x = std::trunc(m_map.ViewToDataX(point.X()));
    // The negated test also turns away a value that is not a number, which must not reach the
    // cast.
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return PEAK_NONE;
    return m_peaks.FindPeakIndexAtPosition(int32_t(x));
}

bool ImgProfile::HitTestPeakList(const SV::T_POINT<short>& point) const
{
    if (!m_peaks || !HitTestMapRect(point)) return false;
    const double x = std::trunc(m_map.ViewToDataX(point.X()));
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    // Four view units in data units, whatever the zoom; the limit of 1e9 keeps the value within
    // int32_t.
    const int32_t tolerance = int32_t(std::min(std::fabs(m_map.ToDataCX(4)), 1e9));
    return m_peaks.GetPeakDragParamMode(SV::T_POINT<int32_t>(int32_t(x), 0),
                                        SV::T_SIZE<int32_t>(tolerance, tolerance)) != 0;
}

bool ImgProfile::HitTestBaseLine(const SV::T_POINT<short>& point) const
{
    if (!HitTestMapRect(point) || !HasBaseNodes()) return false;
    if (GetBaseViewMode() == 0) return false;
    const double x = Round(m_map.ViewToDataX(point.X()));
    if (!(x >= 0 && x < double(m_base.GetCount()))) return false;
    const double y = m_map.ToDataY(point.Y());
    // Hit within 4 view units above or below the curve. If one unit is 0.5 in data, a baseline at
    // 10 is hit between 8 and 12. The absolute value is needed because the view's y axis can run
    // against the data.
    return std::fabs(m_base.Y(size_t(x)) - y) < std::fabs(m_map.ToDataCY(4));
}

// ------------------------------------------------------------------ storage

void ImgProfile::LoadRaw(XLoader* loader, void* user)
{
    m_raw.Read(loader, user);
}

void ImgProfile::SaveRaw(XLoader* loader, void* user)
{
    m_raw.Write(loader, user);
}

// A baseline that could not be read completely is removed, so that no partial set of nodes
// remains.
void ImgProfile::LoadBase(XLoader* loader, void* user)
{
    if (loader->Read(XLoadList::RegisterLink(&m_baseLine, &BaseLine::Registrate), user) !=
        XERR_NONE)
        DeleteBase();
}

void ImgProfile::AfterLoad(XLoadList*, short, void*)
{
    RepairAfterLoad();
}

void ImgProfile::RepairAfterLoad()
{
    // The resolution scales every position of the bands: one that is not a
    // number, or whose inverse is not, is the kinds' own 1.
    if (!std::isfinite(m_resolution) || (m_resolution != 0 && !std::isfinite(1.0 / m_resolution)))
        m_resolution = 1.0;
    m_total.AddFlags(PEAK_FLAG_TOTAL | PEAK_FLAG_EMPTY);
    m_sum.AddFlags(PEAK_FLAG_SUM | PEAK_FLAG_EMPTY);
    m_remainder.AddFlags(PEAK_FLAG_REMAINDER | PEAK_FLAG_EMPTY);
    for (Peak* p : {&m_total, &m_sum, &m_remainder})
        p->ClearFlags(PEAK_FLAG_RCALIBRATED);
    ReparentBands();
}

// Mode 0 reads, modes 1 and 2 write. Mode 2 leaves out the raw samples and the baseline. The
// numbers identify the stored fields, so changing one would keep existing profiles from being
// read.
void ImgProfile::Registrate(XLoadList* list, short mode, void*)
{
    const bool writing = mode == 1 || mode == 2;
    if (mode == 0) list->Registrate(102, XLoadList::LoaderLink(this, &ImgProfile::LoadRaw));
    if (mode == 1) list->Registrate(102, XLoadList::LoaderLink(this, &ImgProfile::SaveRaw));
    list->Registrate(202, &m_smoothWidth);
    // Written only if there are nodes. On reading the entry is offered regardless, and through
    // LoadBase, so that a failed read can be cleaned up.
    if (mode == 1 && HasBaseNodes())
        list->Registrate(301, XLoadList::RegisterLink(&m_baseLine, &BaseLine::Registrate));
    if (mode == 0) list->Registrate(301, XLoadList::LoaderLink(this, &ImgProfile::LoadBase));
    list->Registrate(414, &m_total);
    list->Registrate(415, &m_sum);
    list->Registrate(416, &m_remainder);
    list->Registrate(417, &m_defaultReference);
    list->Registrate(418, &m_percentReference);
    if (!m_peaks) m_peaks = PeakList();
    list->Registrate(401, &m_peaks);
    if (!writing) list->RegistrateNotify(XLoadList::RegisterLink(this, &ImgProfile::AfterLoad));
}

// --------------------------------------------------------- dragged form

DragPeak PeakToDragPeak(const Peak& peak, const ImgProfile& profile)
{
    const double r = profile.GetResolution() > 0 ? profile.GetResolution() : 1.0;
    double start = profile.GetMap().ProfileToReference(peak.GetStart());
    double end = profile.GetMap().ProfileToReference(peak.GetEnd());
    // On an inverted lane the start maps to the larger position; the exchange has to come before
    // the 1 is added to the end.
    if (profile.GetMap().IsInverted()) std::swap(start, end);
    DragPeak drag(start * r, (end + 1) * r);
    drag.SetFlags(peak.GetFlags());
    return drag;
}

// Undoes PeakToDragPeak: with a resolution of 0.5, 5 to 10 becomes trunc(10) = 10 and trunc(20) -
// 1 = 19. The band has only limits, flags and id; AddPeak measures it on the profile.
Peak DragPeakToPeak(const DragPeak& drag, const ImgProfile& profile)
{
    const double f = profile.GetResolution() != 0 ? 1.0 / profile.GetResolution() : 1.0;
    Peak peak;
    peak.SetId(profile.GetId());
    peak.SetFlags(drag.GetFlags());
    double start = profile.GetMap().ReferenceToProfile(std::trunc(drag.GetStart() * f));
    double end = profile.GetMap().ReferenceToProfile(std::trunc(drag.GetEnd() * f) - 1);
    if (profile.GetMap().IsInverted()) std::swap(start, end);
    peak.SetStart(int32_t(std::clamp(start, -2147483648.0, 2147483647.0)));
    peak.SetEnd(int32_t(std::clamp(end, -2147483648.0, 2147483647.0)));
    return peak;
}

// -------------------------------------------------------- baselines made

bool BaselineFromRegions(ImgProfile* profile)
{
    if (!profile) return false;
    BaseLine line;
    NodeList& nodes = line.GetNodeList();
    for (const Peak& p : profile->GetPeakList()) {
        if (!p.IsBkg()) continue;
        // At least 1, so that a band without width does not divide by zero.
        const double width = std::max(1.0, p.GetWidth());
        // The band's mean in work values; the baseline keeps raw values, as
        // a found baseline does.
        nodes.AddNode(
            DNode(double((int64_t(p.GetStart()) + p.GetEnd() + 1) / 2), p.GetIntegral() / width));
    }
    if (nodes.GetCount() > 0) {
        // Both heights are read before the end nodes are added, since those become the outermost
        // ones. They carry the first and last height flat to the ends of the profile.
        const double left = nodes.NodeY(0);
        const double right = nodes.NodeY(nodes.GetCount() - 1);
        nodes.AddNode(DNode(profile->GetRawData().GetXMax(), right));
        nodes.AddNode(DNode(0.0, left));
        // Comes after the end nodes so that they are converted to raw values too.
        profile->MapBase(&line, 1);
    }
    if (!profile->SetBaseLine(line)) return false;
    profile->BuildBase();
    return true;
}

// A flat baseline from the first sample to the last. The level is stored as it is, without
// MapBase, so it has to be a raw value.
bool BaselineFromLevel(ImgProfile* profile, double level)
{
    if (!profile) return false;
    BaseLine line;
    line.GetNodeList().AddNode(DNode(0.0, level));
    line.GetNodeList().AddNode(DNode(profile->GetRawData().GetXMax(), level));
    // Both ends have to remain as separate nodes; otherwise the profile keeps the baseline it had.
    if (line.GetNodeList().GetCount() != 2 || !profile->SetBaseLine(line)) return false;
    profile->BuildBase();
    return true;
}
