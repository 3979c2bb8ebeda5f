// The lane list's values over its profiles: baselines, the bounds of the
// profile graph, band counts and flags, calibration records, the cells and
// order of the 1D band table, and the copy of lanes between lists.
#include "data1d/lane/lane_list.h"
#include "data1d/lane/lane_list_each.h"

#include "calcurves/cali_value_info.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <algorithm>
#include <cstring>

// ------------------------------------------------------------- baselines

bool LaneList::SetBaseAt(LaneIndex index, const BaseLine* baseline, int channel)
{
    // One false covers two cases: no profile at this lane index and channel, or a profile that
    // refuses the base line. BuildBase runs only after the new line is accepted, so a refusal
    // leaves the built base untouched.
    ImgProfile* p = Profile(index, channel);
    if (!p) return false;
    // A null baseline is replaced by a default-constructed one, so callers can pass null to go
    // back to the default settings.
    if (!p->SetBaseLine(baseline ? *baseline : BaseLine())) return false;
    p->BuildBase();
    return true;
}

// Counts profiles that have base nodes, not the nodes themselves. The flag is inverted on the way
// down, because EachProfile takes "selected only" where this method takes "all".
long LaneList::BaseCount(bool all) const
{
    long n = 0;
    EachProfile(!all, [&](LaneIndex, int, ImgProfile& p) {
        n += p.HasBaseNodes();
        return false;
    });
    return n;
}

long LaneList::BaseSelCount() const
{
    return BaseCount(false);
}

// ---------------------------------------------------------------- bounds

namespace {

// The smallest or largest value over the shown profiles; 0 without one.
template <class Get> double LeastOverShown(const LaneList& list, Get get, bool largest)
{
    // Without this marker the initial 0.0 would compete with real data: the minimum of 5 and 8
    // would come out as 0, and the maximum of -7 and -2 as 0 too. The first shown profile
    // therefore sets v unconditionally.
    bool any = false;
    double v = 0.0;
    for (const LaneList::LanePtr& l : list)
        if (l)
            for (const Lane::ProfilePtr& p : *l)
                if (p && p->IsSelected()) {
                    const double x = get(*p);
                    if (!any || (largest ? x > v : x < v)) v = x;
                    any = true;
                }
    // Still 0.0 when no profile is shown, which a caller cannot tell from a true bound of 0.
    return v;
}

} // namespace

double LaneList::XMinData() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.GetRawData().GetXMin(); }, false);
}

double LaneList::XMaxData() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.GetRawData().GetXMax(); }, true);
}

double LaneList::YMinData() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.GetRawData().GetYMin(); }, false);
}

double LaneList::YMaxData() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.GetRawData().GetYMax(); }, true);
}

// Takes the smallest gap among the shown profiles, so one value serves the profile with the finest
// steps as well as the coarser ones.
double LaneList::YGapData() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.GetRawData().GetYGap(); }, false);
}

double LaneList::XMinView() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.XMinView(); }, false);
}

double LaneList::XMaxView() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.XMaxView(); }, true);
}

double LaneList::YMinView() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.YMinView(); }, false);
}

// The top of the view never drops below 0: with maxima of -7 and -2 the fold gives -2 and this
// returns 0. YMinView has no such clamp.
double LaneList::YMaxView() const
{
    return std::max(0.0, LeastOverShown(
                             *this, [](const ImgProfile& p) { return p.YMaxView(); }, true));
}

double LaneList::YGapView() const
{
    return LeastOverShown(
        *this, [](const ImgProfile& p) { return p.YGapView(); }, false);
}

// The threshold is applied inside each profile; the fold here only keeps the smallest of the
// answers.
double LaneList::YMinViewAbove(double threshold) const
{
    return LeastOverShown(
        *this, [threshold](const ImgProfile& p) { return p.YMinViewAbove(threshold); }, false);
}

// ---------------------------------------------------------------- counts

long LaneList::GetPeakCount(int32_t flags, bool allProfiles, bool allBands) const
{
    long n = 0;
    EachProfile(!allProfiles, [&](LaneIndex, int, ImgProfile& p) {
        n += p.GetPeakList().PeakCount(flags, allBands);
        return false;
    });
    return n;
}

long LaneList::GetChannelPeakCount(int channel, int32_t flags, bool allProfiles,
                                   bool allBands) const
{
    long n = 0;
    EachProfile(!allProfiles, [&](LaneIndex, int c, ImgProfile& p) {
        // The walk covers the other channels too and skips them here, so a channel that no profile
        // carries gives 0.
        if (c == channel) n += p.GetPeakList().PeakCount(flags, allBands);
        return false;
    });
    return n;
}

// Looks at unselected profiles and at all bands as well. Unlike the counting walks, whose callback
// returns false to carry on, this one returns true on a match, and that becomes the result.
bool LaneList::HasPeakWithFlags(int32_t flags) const
{
    return EachProfile(false, [flags](LaneIndex, int, ImgProfile& p) {
        return p.GetPeakList().PeakCount(flags, true) > 0;
    });
}

// ------------------------------------------------------------ band flags

long LaneList::AddPeakFlags(int32_t flags, bool allProfiles, bool allBands)
{
    long n = 0;
    EachProfile(!allProfiles, [&](LaneIndex, int, ImgProfile& p) {
        // Profiles whose band list tests false are passed over before PeakListRef is asked for the
        // list to change. The sum is whatever the lists report from AddPeakFlags.
        if (p.GetPeakList()) n += p.PeakListRef().AddPeakFlags(flags, allBands);
        return false;
    });
    return n;
}

long LaneList::ClearPeakFlags(int32_t flags, bool allProfiles, bool all)
{
    long n = 0;
    EachProfile(!allProfiles, [&](LaneIndex, int, ImgProfile& p) {
        n += p.ClearPeakFlags(flags, all);
        return false;
    });
    return n;
}

// ---------------------------------------------------- calibration values

long LaneList::GetDensityCount(int channel) const
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetDensityCount();
    return n;
}

// Packs the records of all lanes back to back, in lane order. The caller must supply enough room,
// as no size is passed in.
long LaneList::GetDensities(CaliValueInfo* it, int channel) const
{
    long n = 0;
    // n is both the total and the write offset. If three lanes write 3, 0 and 2 records, they
    // start at offsets 0, 3 and 3, and the result is 5. A lane without this channel takes no
    // space.
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetDensities(it + n);
    return n;
}

// Reads records back in the lane order GetDensities wrote them. The array must keep that order,
// and lanes and bands must not change in between, or values land on the wrong bands.
long LaneList::SetConcentrations(const CaliValueInfo* it, int channel)
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (ImgProfile* p = Profile(i, channel)) n += p->SetConcentrations(it + n);
    return n;
}

long LaneList::GetIntensityCount(int channel) const
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetIntensityCount();
    return n;
}

long LaneList::GetIntensities(CaliValueInfo* it, int channel) const
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetIntensities(it + n);
    return n;
}

// The counterpart of GetIntensities, with the same reliance on unchanged lane order and record
// counts.
long LaneList::SetQuantities(const CaliValueInfo* it, int channel)
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (ImgProfile* p = Profile(i, channel)) n += p->SetQuantities(it + n);
    return n;
}

long LaneList::GetQStds(double* x, double* y, long* ids, int channel) const
{
    long n = 0;
    // The three arrays advance together, so entry k of x, y and ids describes the same standard.
    // The lane index goes along because a profile is not otherwise told its place in the list.
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetQStds(x + n, y + n, ids + n, i);
    return n;
}

long LaneList::GetCStds(double* x, double* y, long* ids, int channel) const
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetCStds(x + n, y + n, ids + n, i);
    return n;
}

long LaneList::GetRStds(double* x, double* y, int channel) const
{
    long n = 0;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const ImgProfile* p = Profile(i, channel)) n += p->GetRStds(x + n, y + n);
    return n;
}

// ------------------------------------------------------- band table cells

namespace {

constexpr long CELL_ATTR_LANE_HEADER = 257;
constexpr long CELL_ATTR_LANE_NAME = 256;

// Climbs from band to profile to lane and gives null as soon as a link is missing. A non-null lane
// therefore proves that the band has a profile.
const Lane* LaneOfBand(const Peak* band)
{
    const ImgProfile* p = band ? band->GetParent() : nullptr;
    return p ? p->GetParent() : nullptr;
}

} // namespace

void LaneList::GetCellValue(const XColumn& column, const Peak* band, CellValue& cell) const
{
    // A return without SetValue, here or below, leaves the cell as the caller passed it in.
    if (!band) return;
    const ImgProfile* profile = band->GetParent();
    const Lane* lane = LaneOfBand(band);
    switch (column.Id()) {
    case 0:
        // Only header bands show the lane name in this column; the other bands of the lane leave
        // it untouched.
        if (!band->IsHeader() || !lane) return;
        cell.SetAttribute(CELL_ATTR_LANE_HEADER, true);
        cell.SetValue(lane->GetName());
        return;
    case 1: {
        if (!lane) return;
        cell.SetAttribute(CELL_ATTR_LANE_NAME, true);
        SV::String text(long(lane->GetNumber()));
        text += ": ";
        text += lane->GetName();
        // The channel name is added only when there is something to tell apart: lane 3 named
        // "Ladder" reads "3: Ladder" with one channel and "3: Ladder, Red" with several. The
        // profile needs no check, since the lane was reached through it.
        if (GetChannelCount() > 1) {
            text += ", ";
            text += GetChannelInfo(profile->GetChannelIndex()).name;
        }
        cell.SetValue(text);
        return;
    }
    case 29:
        if (lane) cell.SetValue(SV::String(long(lane->GetNumber())));
        return;
    default:
        if (profile) profile->GetCellValue(&column, band, cell);
        return;
    }
}

namespace {

int CompareSign(double a, double b)
{
    // Compares instead of subtracting, because a difference such as 0.2 - 0.5 would be cut to 0 as
    // an int and look like a tie.
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareBytes(const SV::String& a, const SV::String& b)
{
    const int c = std::strcmp(a.GetStr(), b.GetStr());
    // strcmp promises only the sign of its result. Reducing it to -1, 0 or 1 keeps a raw -2 from
    // being taken for the "neither has it" mark of CompareByFlag.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Bands without the flag first; both with it by value; -2 when neither has it.
int CompareByFlag(const Peak& a, const Peak& b, int32_t flag, double va, double vb)
{
    const bool fa = a.HasSomeFlags(flag), fb = b.HasSomeFlags(flag);
    if (!fa && !fb) return -2;
    if (fa != fb) return fa ? 1 : -1;
    return CompareSign(va, vb);
}

} // namespace

int LaneList::CompareCell(const XColumn* column, const Peak* a, const Peak* b) const
{
    // A missing band sorts before a present one, and two missing bands are equal.
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    const ImgProfile* pa = a->GetParent();
    const ImgProfile* pb = b->GetParent();
    const Lane* la = LaneOfBand(a);
    const Lane* lb = LaneOfBand(b);
    // Bands without a lane get -1 and so sort ahead of lanes numbered from 0 up.
    const int na = la ? la->GetNumber() : -1, nb = lb ? lb->GetNumber() : -1;
    // The band indices cost a walk of the band list each: only for the
    // band number and for ties.
    const auto index = [](const ImgProfile* p, const Peak* band) {
        return p ? int(p->GetPeakIndex(*band)) : int(PEAK_NONE);
    };
    // Orders by lane number, then by place in the band list. The plain difference is returned, so
    // callers may rely on its sign only: lanes 2 and 5 give -3.
    const auto tie = [&] { return na != nb ? na - nb : index(pa, a) - index(pb, b); };
    int c = 0;
    // A null column matches no case, which leaves c at 0 and yields the plain lane and band order.
    switch (column ? column->Id() : 0xFFFF) {
    case 1:
        c = la && lb ? CompareBytes(la->GetName(), lb->GetName()) : 0;
        break;
    case 2:
        c = CompareSign(index(pa, a), index(pb, b));
        break;
    case 4:
        c = CompareBytes(a->GetName(), b->GetName());
        break;
    case 6:
        c = pa && pb ? CompareSign(pa->GetPeakPosition(a), pb->GetPeakPosition(b)) : 0;
        break;
    case 7:
        c = CompareSign(a->GetPos(), b->GetPos());
        break;
    case 9:
        c = pa && pb ? CompareSign(pa->GetPeakHeight(a, 0), pb->GetPeakHeight(b, 0)) : 0;
        break;
    case 10:
        c = CompareSign(a->GetWidth(), b->GetWidth());
        break;
    case 11:
    // Ids 16384 apart share one ordering, here 11 and 16395.
    case 16395:
        c = CompareSign(a->GetIntegral(), b->GetIntegral());
        break;
    case 13:
    case 16397:
        c = CompareSign(a->GetBackground(), b->GetBackground());
        break;
    case 14:
    case 16398:
        c = CompareSign(a->GetIntegralMinusBkg(), b->GetIntegralMinusBkg());
        break;
    case 15:
    case 16399:
        c = CompareByFlag(*a, *b, PEAK_FLAG_QSTD, a->GetQStd(), b->GetQStd());
        break;
    case 16:
    case 16400:
        c = CompareByFlag(*a, *b, PEAK_FLAG_QCALIBRATED, a->GetQuantity(), b->GetQuantity());
        break;
    case 17:
        c = CompareByFlag(*a, *b, PEAK_FLAG_RSTD, a->GetRStd(), b->GetRStd());
        break;
    case 18:
        c = CompareByFlag(*a, *b, PEAK_FLAG_RCALIBRATED, a->GetRunlength(), b->GetRunlength());
        break;
    case 29:
        c = CompareSign(na, nb);
        break;
    default:
        break;
    }
    // Equal values and pairs where neither band has the flag both fall back to the tie order. Two
    // lanes with the same name thus keep their bands grouped by lane number.
    return c == 0 || c == -2 ? tie() : c;
}

// -------------------------------------------------- copies between lists

void LanesCopy(LaneList& target, const LaneList& source, int32_t laneFlags, int32_t regionFlags,
               long* sourceIds, long* targetIds, char* copied)
{
    // Ids are recorded only when all three arrays are given. Each needs one entry per slot of
    // source, null slots included.
    const bool record = sourceIds && targetIds && copied;
    long k = 0;
    for (const LaneList::LanePtr& lane : source) {
        // A null slot keeps this 0 and its id entries are not written, so read the ids only where
        // copied is 1.
        if (copied) copied[k] = 0;
        if (lane) {
            const LaneList::LanePtr clone = lane->Clone();
            // The clone shares the source's region data until it writes its own flags.
            clone->GetLaneRegion().SetFlags(regionFlags);
            clone->AddFlags(laneFlags);
            // Must follow AddFlags, so that the view flag ends up cleared even if laneFlags
            // contains it.
            if (laneFlags & LANE_FLAG_KEEP_GIVEN) clone->ClearFlags(LANE_FLAG_VIEW_MINUS_BASE);
            // Adds to target while source is being iterated, so the two must be different lists.
            target.AddLane(clone);
            if (record) {
                sourceIds[k] = lane->GetId();
                // Read after AddLane, so this is the id the clone carries as a member of target.
                targetIds[k] = clone->GetId();
                copied[k] = 1;
            }
        }
        // Advances for null slots too, which keeps k equal to the position in source.
        ++k;
    }
}
