// The lane list's selection of lanes and bands under the selection modes,
// its hit tests on the image and in the profile graph, its drawing with the
// shared pens, and band coordinates through the profiles' maps.
#include "data1d/lane/lane_list.h"
#include "data1d/lane/lane_list_each.h"

#include "base/geometry/rounding.h"
#include "base/geometry/x_map.h"
#include "gui/x_output.h"
#include "overlay/lanes/lane_region.h"

#include <algorithm>

namespace {

// The index that stands for no band. Selection code compares with it to learn whether a last pick
// exists, stores it in the anchor to forget that pick, and CheckRegion returns it when no lane is
// hit. Callers test a hit with lane >= 0, so a default index must keep a negative lane.
const MultipleIndex kNoBand;

// Bands of a list that names them; 1 for any change.
int AnyChanged(long n)
{
    // The sum or OR of the lists' answers is folded to 1, because callers tell only -1, 0 and 1
    // apart and a raw count could be any size.
    return n != 0 ? 1 : 0;
}

// Must hold before GetPeakAt is asked. A negative number fails here too, so the pseudo bands do
// not count as members of the list.
bool NamesBand(const ImgProfile& p, PeakIndex band)
{
    return band >= 0 && size_t(band) < p.GetPeakList().size();
}

} // namespace

// ------------------------------------------------------- lane selection

bool LaneList::SelectLane(Lane& lane, bool select)
{
    bool changed = false;
    // Every profile is visited, with no early exit, so a lane with mixed channels ends up uniform;
    // one differing profile is enough to report a change.
    for (const Lane::ProfilePtr& p : lane)
        if (p && p->IsSelected() != select) {
            p->SetSelected(select);
            changed = true;
        }
    return changed;
}

long LaneList::SelectRange(iterator first, iterator last)
{
    long n = 0;
    // The walk covers the whole list, not just the range, because lanes outside it must be
    // unselected. The count is of lanes changed, not lanes selected: with five single-channel
    // lanes, only lane 1 selected and the range [2, 4), lanes 1, 2 and 3 change and the answer is
    // 3.
    for (iterator it = begin(); it != end(); ++it)
        if (*it && SelectLane(**it, it >= first && it < last)) ++n;
    return n;
}

long LaneList::UnselectRange(iterator first, iterator last)
{
    long n = 0;
    // The second test stops at the end of the list if last is never met on the way.
    for (iterator it = first; it != last && it != end(); ++it)
        if (*it && (*it)->IsSelected(-1)) {
            SelectLane(**it, false);
            ++n;
        }
    return n;
}

// Bands are cleared in hidden profiles too, so none of them comes back selected when its profile
// is shown again. Unlike PeakUnselect, this does not set the band anchor to none.
long LaneList::UnselectAll()
{
    (void)PeakUnselectAll(0, true);
    return UnselectRange(begin(), end());
}

long LaneList::ExtentSelect(LaneIndex index, int mode)
{
    const LaneIndex count = GetCount();
    // The old anchor is read before the next line overwrites it. Without an anchor the value
    // becomes the lane count, which fails the anchor < count test below: in a list of five, -1
    // becomes 5 and a range pick takes the picked lane alone.
    const int32_t anchor = m_d->laneAnchor < 0 ? count : m_d->laneAnchor;
    m_d->laneAnchor = index;
    // A pick outside the lanes clears the selection, but the anchor has already taken that index.
    // After -1 the next range pick therefore starts without an anchor.
    if (!ValidIndex(index) || !m_d->lanes[size_t(index)]) return UnselectAll();
    Lane& lane = *m_d->lanes[size_t(index)];
    const iterator at = begin() + index;
    switch (mode) {
    case SELECT_RANGE:
        if (anchor >= 0 && anchor < count) {
            const LaneIndex lo = std::min<LaneIndex>(LaneIndex(anchor), index);
            const LaneIndex hi = std::max<LaneIndex>(LaneIndex(anchor), index);
            // The end is exclusive, hence the + 1. With anchor 4 and index 1, lo is 1 and hi is 4,
            // so lanes 1 to 4 are selected whichever way the user picked.
            return SelectRange(begin() + lo, begin() + hi + 1);
        }
        return SelectRange(at, at + 1);
    case SELECT_TOGGLE:
        SelectLane(lane, !lane.IsSelected(-1));
        return 1;
    case SELECT_RIGHT:
        // A selection that holds the lane is kept whole, and the answer is still 1.
        if (lane.IsSelected(-1)) return 1;
        (void)UnselectAll();
        SelectLane(lane, true);
        return 1;
    case SELECT_ADD:
        if (lane.IsSelected(-1)) return 0;
        SelectLane(lane, true);
        return 1;
    default:
        // Exclusive is a range of one lane, since SelectRange unselects everything outside its
        // range.
        return SelectRange(at, at + 1);
    }
}

LaneIndex LaneList::GetNextSelected(LaneIndex from) const
{
    // The search includes from itself, so a loop over the selected lanes must go on with the last
    // answer plus one. A negative start is raised to 0.
    for (LaneIndex i = std::max<LaneIndex>(from, 0); i < GetCount(); ++i)
        if (m_d->lanes[size_t(i)] && m_d->lanes[size_t(i)]->IsSelected(-1)) return i;
    return -1;
}

// ------------------------------------------------ band selection in the graph

long LaneList::ShownSelectedBands(MultipleIndex* one) const
{
    long n = 0;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        const PeakList& list = p.GetPeakList();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->IsSelected()) {
                // Only the first selected band is written to one, but the count goes on, so the
                // index names the only band just when the total is 1. With no selected band, one
                // is left as it was.
                if (++n == 1 && one) *one = MultipleIndex(lane, short(channel), list.indexOf(it));
            }
        return false;
    });
    return n;
}

bool LaneList::IsOnlySelectedBand(const MultipleIndex& index) const
{
    MultipleIndex one;
    // The count has to be asked for first: one is filled during that call and compared afterwards.
    return ShownSelectedBands(&one) == 1 && one == index;
}

// Passing kNoBand as the start lets PeakSelectRange take the anchor instead. SELECT_ADD has no
// case here and so acts as exclusive, whereas BandExtentSelect treats it separately.
int LaneList::PeakExtentSelect(const MultipleIndex& index, int mode)
{
    switch (mode) {
    case SELECT_RANGE:
        return PeakSelectRange(kNoBand, index);
    case SELECT_TOGGLE:
        return PeakToggleSelect(index);
    case SELECT_RIGHT:
        return PeakSelectRight(index);
    default:
        // Nothing is redone when this band alone is selected already. Otherwise PeakUnselect runs
        // first, because it also resets the anchor that PeakSelect then sets to the new band.
        if (IsOnlySelectedBand(index)) return 0;
        (void)PeakUnselect();
        (void)PeakSelect(index, true);
        return 1;
    }
}

int LaneList::PeakSelectRange(MultipleIndex from, MultipleIndex to)
{
    if (from == kNoBand) from = m_d->peakAnchor;
    // With neither a start nor an anchor, the pick becomes exclusive, which gives later ranges
    // their anchor. The mode passed is not SELECT_RANGE, so the two methods do not call each other
    // endlessly.
    if (from == kNoBand) return PeakExtentSelect(to, SELECT_EXCLUSIVE);
    // Taken before the swap, though only zero or not matters. The swap orders the lanes alone; two
    // bands in one lane are put in order by min and max further down.
    const int d = to.lane - from.lane;
    if (to.lane < from.lane) std::swap(from, to);
    // Picked upwards or downwards, the range runs from the earlier lane's
    // band to its end and from the later lane's beginning to its band; the
    // lanes take part in the channel picked.
    const int channel = from.channel >= 0 ? from.channel : 0;
    long result = 0;
    // The lanes are clamped to the list, since the anchor may be older than the present lanes. The
    // anchor itself is not moved here, so repeated range picks all start from the same band.
    for (int k = std::max<int>(from.lane, 0); k <= to.lane && k < GetCount(); ++k) {
        const LanePtr& lane = m_d->lanes[size_t(k)];
        ImgProfile* p = lane ? lane->GetImgProfile(channel).get() : nullptr;
        if (!p || !p->GetPeakList()) continue;
        PeakList& list = p->PeakListRef();
        // Hidden profiles inside the range lose their band selection. One lane is handled first,
        // because there k equals both ends. Example: anchor lane 4 band 2 and pick lane 1 band 5
        // are swapped, so lane 1 takes band 5 to its end, lanes 2 and 3 take all bands, and lane 4
        // takes its beginning to band 2.
        if (!lane->IsSelected(channel))
            result |= list.UnselectAll();
        else if (d == 0)
            result |= list.SelectRange(std::min(from.peak, to.peak), std::max(from.peak, to.peak));
        else if (k == from.lane)
            result |= list.SelectAll(from.peak, 1);
        else if (k == to.lane)
            result |= list.SelectAll(to.peak, -1);
        else
            result |= list.SelectAll();
    }
    return AnyChanged(result);
}

int LaneList::PeakToggleSelect(const MultipleIndex& index)
{
    // Pseudo bands have negative numbers and cannot be toggled this way.
    if (index.lane < 0 || index.channel < 0 || index.peak < 0) return 0;
    ImgProfile* p = Profile(index);
    if (!p || !p->IsSelected() || !p->GetPeakList()) return 0;
    // The anchor moves only after the list reports that the toggle took effect, so a failed pick
    // keeps the earlier start for ranges.
    if (p->PeakListRef().ToggleSelect(index.peak) == 0) return 0;
    m_d->peakAnchor = index;
    return 1;
}

int LaneList::PeakSelectRight(const MultipleIndex& index)
{
    // The anchor is set before any check, so a right pick on no band also forgets the last one.
    m_d->peakAnchor = index;
    if (index == kNoBand) return 0;
    const LanePtr& lane = GetLaneAt(index.lane);
    if (!lane) return 0;
    int channel = index.channel;
    // A pick without a channel is accepted only when the lane has a single channel; with more, the
    // band would be ambiguous.
    if (channel == -1) {
        if (lane->GetChannelCount() != 1) return 0;
        channel = 0;
    }
    ImgProfile* p = lane->GetImgProfile(channel).get();
    if (!p || !p->GetPeakList() || !NamesBand(*p, index.peak)) return 0;
    if (p->GetPeakList().GetPeakAt(index.peak).IsSelected()) return 0;
    p->PeakSelect(index.peak, true, true);
    return 1;
}

int LaneList::PeakSelect(const MultipleIndex& index, bool select)
{
    if (index.lane < 0) return 0;
    ImgProfile* p = Profile(index);
    // Graph picks reach shown profiles only; a hidden one leaves both bands and anchor alone.
    if (!p || !p->IsSelected() || !p->GetPeakList()) return 0;
    // A negative band number changes no band, yet the index still becomes the anchor and the
    // answer is 1.
    if (index.peak >= 0) p->PeakSelect(index.peak, select, false);
    m_d->peakAnchor = index;
    return 1;
}

long LaneList::PeakUnselect()
{
    long n = 0;
    // Hidden profiles are included. The pseudo bands are fetched separately through PeakAt, as the
    // list's UnselectAll deals with the list's own bands, and each one cleared adds to the count.
    EachProfile(false, [&](LaneIndex, int, ImgProfile& p) {
        if (p.GetPeakList()) n += p.PeakListRef().UnselectAll();
        for (PeakIndex i : {PEAK_TOTAL, PEAK_SUM, PEAK_REMAINDER})
            if (Peak* band = p.PeakAt(i); band && band->IsSelected()) {
                band->SetSelected(false);
                ++n;
            }
        return false;
    });
    m_d->peakAnchor = kNoBand;
    return n;
}

bool LaneList::IsPeakSelected(const MultipleIndex& index) const
{
    if (index.lane < 0 || index.channel < 0) return false;
    const ImgProfile* p = Profile(index);
    if (!p || !p->GetPeakList()) return false;
    // Numbers from 0 on are looked up in the list under a bounds check; the three pseudo bands are
    // answered by the profile itself.
    if (index.peak >= 0)
        return NamesBand(*p, index.peak) && p->GetPeakList().GetPeakAt(index.peak).IsSelected();
    if (index.peak == PEAK_TOTAL || index.peak == PEAK_SUM || index.peak == PEAK_REMAINDER)
        return p->PeakAt(index.peak)->IsSelected();
    return false;
}

// Without take, only shown profiles take part and their visibility stays. With take, every profile
// of the lanes in the apply mode is used and hidden ones become shown.
int LaneList::PeakSelectAll(int32_t flags, bool take)
{
    long changed = 0;
    if (!take) {
        EachProfile(true, [&](LaneIndex, int, ImgProfile& p) {
            changed += p.PeakSelectAll(flags);
            return false;
        });
        return AnyChanged(changed);
    }
    bool shown = false;
    for (LaneIndex i = 0; i < GetCount(); ++i) {
        if (!m_d->lanes[size_t(i)] || !DoApply(i)) continue;
        for (const Lane::ProfilePtr& p : *m_d->lanes[size_t(i)]) {
            if (!p) continue;
            changed += p->PeakSelectAll(flags);
            if (!p->IsSelected()) {
                p->SetSelected(true);
                shown = true;
            }
        }
    }
    // A profile that became shown outranks band changes: the caller gets -1 even if bands changed
    // as well.
    return shown ? -1 : AnyChanged(changed);
}

long LaneList::PeakUnselectAll(int32_t flags, bool allProfiles)
{
    long n = 0;
    // The walk asks for shown profiles only, hence the negation.
    EachProfile(!allProfiles, [&](LaneIndex, int, ImgProfile& p) {
        n += p.PeakUnselect(flags);
        return false;
    });
    return n;
}

// ------------------------------------------------ band selection on the image

int LaneList::BandExtentSelect(const MultipleIndex& index, int mode)
{
    switch (mode) {
    case SELECT_RANGE:
        return BandSelectRange(kNoBand, index);
    case SELECT_TOGGLE:
        return BandToggleSelect(index);
    case SELECT_RIGHT:
        return BandSelectRight(index);
    case SELECT_ADD:
        return BandSelect(index, true);
    default:
        return BandExclusivSelect(index);
    }
}

int LaneList::BandSelectRange(MultipleIndex from, MultipleIndex to)
{
    if (from == kNoBand) from = m_d->peakAnchor;
    // A range on the image stays within one lane. An anchor in another lane, or none, turns the
    // pick into a single one of the target band.
    if (from.lane < 0 || from.lane != to.lane || !ValidIndex(from.lane))
        return BandExclusivSelect(to);
    const iterator at = begin() + from.lane;
    // This shows all channels of the lane and hides all other lanes, while the bands below are
    // taken only in the channel of the start. With anchor band 7 and pick band 3, min and max give
    // the range 3 to 7.
    const bool lanes = SelectRange(at, at + 1) != 0;
    ImgProfile* p = Profile(from);
    long bands = 0;
    if (p && p->GetPeakList())
        bands = p->PeakListRef().SelectRange(std::min(from.peak, to.peak),
                                             std::max(from.peak, to.peak));
    return lanes ? -1 : AnyChanged(bands);
}

int LaneList::ToggleSelect(const MultipleIndex& index)
{
    if (ImgProfile* p = index.lane >= 0 ? Profile(index) : nullptr)
        p->SetSelected(!p->IsSelected());
    return 1;
}

int LaneList::BandToggleSelect(const MultipleIndex& index)
{
    if (index == kNoBand) return 0;
    ImgProfile* p = Profile(index);
    if (!p) return 0;
    // A pick on a lane but on no band toggles the whole profile, and the anchor is dropped because
    // there is no band to start a range from.
    if (!p->GetPeakList() || index.peak < 0) {
        m_d->peakAnchor = kNoBand;
        p->SetSelected(!p->IsSelected());
        return -1;
    }
    // Remembered before the profile may be shown below, since the answer depends on whether this
    // call made it visible.
    const bool shown = p->IsSelected();
    if (p->PeakListRef().ToggleSelect(index.peak) != 0) {
        m_d->peakAnchor = index;
        if (shown) return 1;
        p->SetSelected(true);
        return -1;
    }
    m_d->peakAnchor = kNoBand;
    return 1;
}

int LaneList::BandExclusivSelect(const MultipleIndex& index)
{
    // Despite the name, no other band or lane is unselected here. SelectRegionAt clears the
    // selection once beforehand; clearing here would leave only the last channel's band when it
    // goes through all channels.
    if (IsOnlySelectedBand(index)) return 0;
    // Counted before BandSelect, which can show the profile and so change the number.
    const long selected = GetSelectedLanesCount();
    int result = -1;
    if (index.lane < 0)
        result = selected == 0 ? 1 : -1;
    else if (const LanePtr& lane = GetLaneAt(index.lane))
        result = selected == 1 && lane->IsSelected(-1) ? 1 : -1;
    (void)BandSelect(index, true);
    // Set again here because BandSelect returns early, without touching the anchor, for an index
    // that names no profile.
    m_d->peakAnchor = index;
    return result;
}

int LaneList::BandSelectRight(const MultipleIndex& index)
{
    if (index.lane < 0) return 0;
    ImgProfile* p = Profile(index);
    if (!p) return 0;
    // Without a band under the pick, the right click counts for the lane and follows the lane
    // rules of ExtentSelect.
    if (!p->GetPeakList() || !NamesBand(*p, index.peak)) {
        m_d->peakAnchor = kNoBand;
        return ExtentSelect(index.lane, SELECT_RIGHT) != 0 ? -1 : 0;
    }
    // In a shown profile only the band selection is replaced, so the lanes stay as they are and
    // the answer is 1. A hidden profile replaces the lane selection too, which is the -1 at the
    // end.
    if (p->IsSelected()) {
        if (p->GetPeakList().GetPeakAt(index.peak).IsSelected()) return 0;
        (void)PeakUnselect();
        p->PeakSelect(index.peak, true, false);
        // Must come after PeakUnselect, which resets the anchor.
        m_d->peakAnchor = index;
        return 1;
    }
    (void)UnselectAll();
    p->SetSelected(true);
    p->PeakSelect(index.peak, true, true);
    m_d->peakAnchor = index;
    return -1;
}

int LaneList::BandSelect(const MultipleIndex& index, bool select)
{
    if (index.lane < 0) return 1;
    ImgProfile* p = Profile(index);
    if (!p) return 1;
    int result = 1;
    // Selecting a band also shows its profile; unselecting one never hides it.
    if (select) {
        p->SetSelected(true);
        result = -1;
    }
    if (p->GetPeakList()) {
        if (index.peak >= 0) p->PeakSelect(index.peak, select, false);
        m_d->peakAnchor = index;
    }
    return result;
}

// ------------------------------------------------------ hit tests on the image

MultipleIndex LaneList::CheckRegion(int channel, const SV::T_POINT<int32_t>& point,
                                    const SV::T_SIZE<int32_t>& size) const
{
    // The first lane in list order wins where lanes overlap, and within it the first band whose
    // interval holds the point. Lanes outside the apply mode are passed over, so they cannot cover
    // one that is in use.
    for (LaneIndex i = 0; i < GetCount(); ++i) {
        const LanePtr& lane = m_d->lanes[size_t(i)];
        if (!lane) continue;
        const LaneRegion& region = lane->GetLaneRegion();
        if (!region.Is(m_d->apply) || !region.IsNear(point, size)) continue;
        if (channel >= 0)
            if (const ImgProfile* p = lane->GetImgProfile(channel).get()) {
                const PeakList& list = p->GetPeakList();
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (region.IsInBetween(point, it->GetStart(), it->GetEnd()))
                        return MultipleIndex(i, short(channel), list.indexOf(it));
            }
        // Near a lane but on no band, or asked without a channel: the lane is still reported, so
        // callers must check the band number separately.
        return MultipleIndex(i, short(channel), PEAK_NONE);
    }
    return kNoBand;
}

LaneList::LanePtr LaneList::GetLaneByPosition(const SV::T_POINT<int32_t>& point,
                                              const SV::T_SIZE<int32_t>& size) const
{
    // Only the lane of the hit is used, so channel 0 serves merely to make the call. No hit gives
    // a negative lane and with it the empty lane.
    return GetLaneAt(CheckRegion(0, point, size).lane);
}

int LaneList::SelectRegionAt(int channel, const SV::T_POINT<int32_t>& point,
                             const SV::T_SIZE<int32_t>& size, int mode)
{
    // Done once, before the loop over the channels; inside it, each channel would wipe out the
    // selection of the one before.
    if (mode == SELECT_EXCLUSIVE) (void)UnselectAll();
    if (channel == -1) {
        for (int c = 0; c < GetChannelCount(); ++c) {
            const MultipleIndex hit = CheckRegion(c, point, size);
            if (hit.lane >= 0) (void)BandExtentSelect(hit, mode);
        }
        return 0;
    }
    const MultipleIndex hit = CheckRegion(channel, point, size);
    return hit.lane >= 0 ? BandExtentSelect(hit, mode) : 0;
}

namespace {

// The lane unselected in the channel (all for -1) with the bands there.
void UnselectLaneIn(Lane& lane, int channel)
{
    // The bands go together with the profile; left selected, they would count again as soon as the
    // profile is shown.
    for (int c = 0; c < lane.GetChannelCount(); ++c)
        if (channel == -1 || c == channel)
            if (const Lane::ProfilePtr& p = lane.GetImgProfile(c)) {
                p->SetSelected(false);
                if (p->GetPeakList()) (void)p->PeakListRef().UnselectAll();
            }
}

} // namespace

int LaneList::SelectRegionIn(int channel, const SV::T_RECTANGLE<int32_t>& rect, int mode)
{
    // Each lane in the apply mode is sorted by whether the rectangle cuts it and whether it was
    // selected. Example in exclusive mode: lanes 0 and 1 are selected and the rectangle cuts 1 and
    // 2. Lane 0 is unselected, lane 1 only has its bands picked, lane 2 is selected with its
    // bands, and the answer is -1.
    bool lanes = false;
    long profiles = 0;
    // The bands in the rectangle selected in the channel's profile when it
    // is shown (in every shown profile for -1).
    const auto bandsIn = [&](Lane& lane) {
        for (int c = 0; c < lane.GetChannelCount(); ++c) {
            const Lane::ProfilePtr& p = lane.GetImgProfile(c);
            // Only shown profiles take bands, so a lane must be selected before this is called for
            // it. The counter counts profiles, not bands.
            if (p && (channel == -1 || c == channel) && p->IsSelected() &&
                p->SelectBandsIn(rect, mode) != 0)
                ++profiles;
        }
    };
    for (LaneIndex i = 0; i < GetCount(); ++i) {
        const LanePtr& l = m_d->lanes[size_t(i)];
        if (!l || !l->GetLaneRegion().Is(m_d->apply)) continue;
        Lane& lane = *l;
        const bool selected = lane.IsSelected(channel);
        if (lane.GetLaneRegion().IsCutting(rect)) {
            if (!selected) {
                lane.SetSelected(channel, true);
                lanes = true;
                // Selections left over from when the lane was hidden are removed in all channels,
                // so that only bands in the rectangle come out selected.
                for (const Lane::ProfilePtr& p : lane)
                    if (p && p->GetPeakList()) (void)p->PeakListRef().UnselectAll();
                bandsIn(lane);
            } else if (mode == SELECT_TOGGLE) {
                UnselectLaneIn(lane, channel);
                lanes = true;
            } else {
                bandsIn(lane);
            }
        } else if (mode == SELECT_EXCLUSIVE && selected) {
            UnselectLaneIn(lane, channel);
            lanes = true;
        }
    }
    return lanes ? -1 : int(profiles);
}

// ------------------------------------------------------ hit tests in the graph

MultipleIndex LaneList::PeakAt(const SV::T_POINT<short>& point) const
{
    MultipleIndex hit;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        const PeakIndex band = p.PeakAt(point);
        // Anything but PEAK_NONE is a hit, so a pseudo band can be returned here.
        if (band == PEAK_NONE) return false;
        hit = MultipleIndex(lane, short(channel), band);
        return true;
    });
    return hit;
}

int LaneList::SelectPeakAt(const SV::T_POINT<short>& point, int mode)
{
    MultipleIndex hit;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        const PeakIndex band = p.PeakAt(point);
        // Stricter than PeakAt: a pseudo band does not end the search, and profiles further on can
        // still supply a real band to select.
        if (band < 0) return false;
        hit = MultipleIndex(lane, short(channel), band);
        return true;
    });
    return hit.lane >= 0 ? PeakExtentSelect(hit, mode) : 0;
}

long LaneList::SelectPeaksIn(const SV::T_RECTANGLE<short>& rect)
{
    long n = 0;
    EachProfile(true, [&](LaneIndex, int, ImgProfile& p) {
        // The comparison adds 1 per profile, so the total is the number of profiles that answered
        // non-zero, not of bands.
        n += p.SelectPeaksIn(rect) != 0;
        return false;
    });
    return n;
}

LaneDragParam LaneList::CheckBaseLine(const SV::T_POINT<short>& point) const
{
    LaneDragParam hit;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        if (!p.HitTestBaseLine(point)) return false;
        // The drag concerns the baseline as a whole, hence no band number. The first hit ends the
        // walk; without one, the kind stays LANE_DRAG_NONE.
        hit = LaneDragParam(LANE_DRAG_BASELINE, MultipleIndex(lane, short(channel), PEAK_NONE));
        return true;
    });
    return hit;
}

LaneDragParam LaneList::CheckPeakList(const SV::T_POINT<short>& point) const
{
    LaneDragParam hit;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        if (!p.HitTestPeakList(point)) return false;
        hit = LaneDragParam(LANE_DRAG_PEAKLIST, MultipleIndex(lane, short(channel), PEAK_NONE));
        return true;
    });
    return hit;
}

LaneDragParam LaneList::CheckMap(const SV::T_POINT<short>& point) const
{
    LaneDragParam hit;
    EachProfile(true, [&](LaneIndex lane, int channel, ImgProfile& p) {
        if (!p.HitTestMapRect(point)) return false;
        hit = LaneDragParam(LANE_DRAG_MAP, MultipleIndex(lane, short(channel), PEAK_NONE));
        return true;
    });
    return hit;
}

// ---------------------------------------------------------------- drawing

namespace {

int32_t LaneDrawFlags(int32_t flags)
{
    // Only this one bit is passed on to the profiles; the other pen flags are used up by GetXPen.
    return flags & LANEPEN_BY_STANDARD ? D1DRAW_BY_STANDARD : 0;
}

} // namespace

void LaneList::Draw(SV::OutputDevice* device, const SV::T_RECTANGLE<short>&, const SV::Pen* pens,
                    int32_t flags) const
{
    EachProfile(true, [&](LaneIndex lane, int, ImgProfile& p) {
        // The pen is asked for with channel -1, so all channels of a lane are drawn in the same
        // colour.
        p.Draw(device, pens, GetXPen(lane, -1, flags), LaneDrawFlags(flags));
        return false;
    });
}

void LaneList::Draw(SV::OutputDevice* device, const std::vector<XMap>* maps, const SV::Pen* pens,
                    int32_t flags) const
{
    if (!maps) return;
    const size_t n = std::min(maps->size(), m_d->lanes.size());
    for (size_t i = 0; i < n; ++i) {
        // Here the selection of the map decides, not that of the profile, so hidden profiles are
        // drawn too. Maps and lanes are paired by index, and whichever are left over on either
        // side are ignored.
        if (!(*maps)[i].IsSelected() || !m_d->lanes[i]) continue;
        const XPEN pen = GetXPen(LaneIndex(i), -1, flags);
        for (const Lane::ProfilePtr& p : *m_d->lanes[i])
            if (p) p->Draw(device, (*maps)[i], pens, pen, LaneDrawFlags(flags));
    }
}

void LaneList::DrawPeakLabels(SV::OutputDevice* device, const RegionLabelFormat* format,
                              const XReport* report, const std::vector<XMap>* maps) const
{
    if (!format) return;
    // Without maps, the shown profiles are labelled on their own maps; with maps, the same pairing
    // as in Draw applies and hidden profiles are labelled as well.
    if (!maps) {
        EachProfile(true, [&](LaneIndex lane, int, ImgProfile& p) {
            (void)p.DrawPeakLabels(device, format, report, lane);
            return false;
        });
        return;
    }
    const size_t n = std::min(maps->size(), m_d->lanes.size());
    for (size_t i = 0; i < n; ++i) {
        if (!(*maps)[i].IsSelected() || !m_d->lanes[i]) continue;
        for (const Lane::ProfilePtr& p : *m_d->lanes[i])
            if (p) (void)p->DrawPeakLabels(device, format, (*maps)[i], report, LaneIndex(i));
    }
}

void LaneList::DrawPeaks(SV::OutputDevice* device, const SV::T_RECTANGLE<short>&,
                         const SV::Pen* pens) const
{
    EachProfile(true, [&](LaneIndex, int, ImgProfile& p) {
        p.DrawPeaks(device, pens, 0);
        return false;
    });
}

void LaneList::DrawRegions(XOutput* output, const SV::Pen&, short flags) const
{
    if (!output) return;
    for (LaneIndex i = 0; i < GetCount(); ++i)
        if (const LanePtr& lane = m_d->lanes[size_t(i)])
            lane->GetLaneRegion().Draw(*output, GetPen(i, output->GetChannel(), flags), 4);
}

void LaneList::DrawPeakOnImg(double start, double end, LaneIndex index, XOutput& output) const
{
    const LanePtr& lane = GetLaneAt(index);
    if (!lane) return;
    lane->DrawQuerLineOnImg(start, output, false);
    if (end != start) lane->DrawQuerLineOnImg(end, output, true);
}

XPEN LaneList::GetXPen(LaneIndex index, int channel, int32_t flags) const
{
    const LanePtr& lane = GetLaneAt(index);
    if (!lane) return XPEN_BLUE_9;
    const bool byIndex = flags & LANEPEN_BY_INDEX;
    const bool selected = lane->IsSelected(channel);
    // The order of the tests matters: the apply mode comes first, and switching colours off counts
    // only under this flag, before position colours are considered.
    if (flags & LANEPEN_APPLY) {
        if (!DoApply(index)) return byIndex ? XPEN_BLUE_9 : XPEN_DARKBLUE_10;
        if (!m_d->viewColor) return selected ? XPEN_MAGENTA_11 : XPEN_BLUE_9;
    }
    // Up to one selected lane needs no telling apart, so it is simply highlighted; position
    // colours begin with the second.
    if (GetSelectedLanesCount() <= 1 && !byIndex) return selected ? XPEN_MAGENTA_11 : XPEN_BLUE_9;
    if (!selected && !byIndex) return XPEN_BLUE_9;
    // Selected lanes are coloured by their place among the selected ones, so neighbours differ
    // even with gaps between them. With lanes 2, 5 and 7 selected, lane 7 has place 2 and gets the
    // third colour; by index it would be 7 % 4 = 3, the fourth. This relies on four consecutive
    // pens from XPEN_GREEN_13 on.
    const long p = byIndex ? long(index) : GetSelIndex(index);
    return XPEN(XPEN_GREEN_13 + int(p % 4));
}

const SV::Pen& LaneList::GetPen(LaneIndex index, int channel, int32_t flags) const
{
    return XPen::GetPen(GetXPen(index, channel, flags));
}

XPEN LaneList::GetPeakPen(LaneIndex index, const Peak* band, bool flag) const
{
    // Tested before the band, so a lane outside the apply mode gets its own pen even for a null
    // band.
    if (!DoApply(index)) return flag ? XPEN_BLUE_9 : XPEN_DARKBLUE_10;
    if (!band) return XPEN_BLUE_9;
    const LanePtr& lane = GetLaneAt(index);
    const ImgProfile* profile = band->GetParent();
    // The highlight needs lane, profile and band selected together. It is tested before the
    // standards, so a selected standard shows as selected, not red.
    if (!flag && lane && lane->IsSelected(-1) && profile && profile->IsSelected() &&
        band->IsSelected())
        return XPEN_MAGENTA_11;
    // A standard is marked only in the study that uses its kind; in the other study it looks like
    // an ordinary band.
    if ((band->IsQStd() && m_d->study == 1) || (band->IsRStd() && m_d->study == 2))
        return XPEN_RED_3;
    return XPEN_BLUE_9;
}

// ------------------------------------------------------- band coordinates

namespace {

int32_t BandEndRounded(double v)
{
    return GeometryRounding::RoundHalfAway(v);
}

// Both ends through the conversion; with swap the new start from the old end.
template <class Convert> void RewriteBandEnds(Peak* band, bool swap, Convert convert)
{
    // Both ends are converted before either is written. An inverted map reverses their order: if
    // 10 and 20 become 90 and 80, the swap stores start 80 and end 90, so the start stays the
    // smaller one.
    const double a = convert(double(band->GetStart()));
    const double b = convert(double(band->GetEnd()));
    band->SetStart(BandEndRounded(swap ? b : a));
    band->SetEnd(BandEndRounded(swap ? a : b));
}

} // namespace

void LaneList::PeakToNormal(LaneIndex index, Peak* band) const
{
    // The index is tested only for being negative; the map comes from the band's own profile. The
    // band is rewritten in place with rounded ends, so converting there and back need not restore
    // them exactly.
    if (index < 0 || !band || !band->GetParent()) return;
    const ProMap& map = band->GetParent()->GetMap();
    RewriteBandEnds(band, false, [&](double x) { return map.ProfileToNormal(x); });
}

void LaneList::PeakToProfile(LaneIndex index, Peak* band) const
{
    if (index < 0 || !band || !band->GetParent()) return;
    const ProMap& map = band->GetParent()->GetMap();
    // The counterpart of PeakToReference. Both swap the ends on an inverted map, so the order
    // survives in either direction.
    RewriteBandEnds(band, map.IsInverted(), [&](double x) { return map.ReferenceToProfile(x); });
}

void LaneList::PeakToReference(LaneIndex index, Peak* band) const
{
    if (index < 0 || !band || !band->GetParent()) return;
    const ProMap& map = band->GetParent()->GetMap();
    RewriteBandEnds(band, map.IsInverted(), [&](double x) { return map.ProfileToReference(x); });
}
