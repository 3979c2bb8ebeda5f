/*
 * Holds the lanes of a 1D evaluation with the finder settings, background mode and length unit,
 * and answers queries by walking lanes, then channels, then bands. A missing lane, profile or
 * finder is skipped or yields null, false, zero or an empty index. The lane width lives in the
 * lane finder in pixels and is converted through m_unit. For storage, Registrate binds members and
 * finders to tags, so the finders must be set before it runs; the pixel size is not registered and
 * has to come from TakeResolution or SetResolution.
 */
#include "data1d/document/lane_data.h"

#include "data1d/lane/lane_list_each.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/lane_region.h"

#include <algorithm>
#include <cmath>

LaneData::LaneData() = default;

LaneData::~LaneData() = default;

void LaneData::SetBkgMode(BKGMODE mode)
{
    // Setting the same mode again leaves the baselines alone. Registrate binds m_bkgMode directly,
    // so reading a file does not pass through here and deletes no baselines.
    if (mode == m_bkgMode) return;
    m_bkgMode = mode;
    // Baselines belong to one background method.
    for (const LaneList::LanePtr& lane : m_lanes)
        if (lane)
            for (const Lane::ProfilePtr& p : *lane)
                if (p) (void)p->DeleteBase();
}

void LaneData::LanesInit()
{
    m_lanes.ProfileInit();
}

void LaneData::SetRawSize(const SV::T_SIZE<short>& size, const DEllipse& ellipse)
{
    m_lanes.SetRawSize(SV::T_SIZE<int32_t>(size.Width(), size.Height()), ellipse);
}

bool LaneData::IsSelected(int channel, LaneIndex index) const
{
    const LaneList::LanePtr& lane = GetLaneAt(index);
    return lane && lane->IsSelected(channel);
}

const ProMap* LaneData::GetDataMapAt(LaneIndex index, int channel) const
{
    const LaneList::LanePtr& lane = GetLaneAt(index);
    const ImgProfile* p = lane ? lane->GetImgProfile(channel).get() : nullptr;
    return p ? &p->GetMap() : nullptr;
}

const ProMap* LaneData::GetDataMapAtId(int32_t id, int channel) const
{
    return GetDataMapAt(m_lanes.GetIndexById(id), channel);
}

LaneList::LanePtr LaneData::LaneOver(const LineLaneRegion& region) const
{
    for (const LaneList::LanePtr& lane : m_lanes)
        if (lane && lane->GetLaneRegion().IsOver(region)) return lane;
    return nullptr;
}

LaneList::LanePtr LaneData::LaneOver(const SV::T_POINT<short>& point) const
{
    const SV::T_POINT<int32_t> p(point.X(), point.Y());
    for (const LaneList::LanePtr& lane : m_lanes)
        if (lane && lane->GetLaneRegion().IsIn(p, 1)) return lane;
    return nullptr;
}

void LaneData::SelectAtId(int32_t id, bool select)
{
    const LaneList::LanePtr lane = m_lanes.GetLaneById(id);
    if (!lane) return;
    lane->SetSelected(-1, select);
    // Selecting ends with the channels and leaves the bands as they are; only unselecting goes on
    // to the profiles.
    if (select) return;
    for (const Lane::ProfilePtr& p : *lane)
        if (p && p->GetPeakList()) (void)p->PeakListRef().UnselectAll();
}

MultipleIndex LaneData::FindSelectedPeak() const
{
    // The count is checked first, so the search below can stop at its first hit: with two bands
    // selected the result is empty and not the first of them.
    if (m_lanes.GetSelectedPeaksCount() != 1) return MultipleIndex();
    for (LaneIndex i = 0; i < m_lanes.GetCount(); ++i) {
        const LaneList::LanePtr& lane = m_lanes.GetLaneAt(i);
        if (!lane) continue;
        for (int c = 0; c < m_lanes.GetChannelCount(); ++c) {
            const ImgProfile* p = lane->GetImgProfile(c).get();
            if (!p) continue;
            const PeakList& list = p->GetPeakList();
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->IsSelected()) return MultipleIndex(i, short(c), list.indexOf(it));
        }
    }
    return MultipleIndex();
}

long LaneData::CountStds(bool all) const
{
    long n = 0;
    for (const LaneList::LanePtr& lane : m_lanes) {
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const ImgProfile* p = lane->GetImgProfile(c).get();
            // The flag works on two levels: it overrides the lane's channel selection here and is
            // passed on to PeakCount for the bands. With all false, a lane selected in channel 0
            // only adds nothing from channel 1.
            if (p && (all || lane->IsSelected(c)))
                n += p->GetPeakList().PeakCount(PEAK_FLAG_QSTD, all);
        }
    }
    return n;
}

// ------------------------------------------------------- width and unit

double LaneData::GetHalfLaneWidthPixel() const
{
    return m_laneFinder ? m_laneFinder->GetHalfLaneWidthPixel() : 0.0;
}

void LaneData::SetHalfLaneWidthPixel(double half)
{
    if (m_laneFinder) m_laneFinder->SetHalfLaneWidthPixel(half);
}

double LaneData::GetLaneWidth() const
{
    // Adding 0.5 before floor rounds to whole pixels: half 2 gives 5, half 1.7 gives 4.4 and so 4.
    // Without a lane finder half is 0 and the width is one pixel.
    return XUnit::ToUnit(m_unit.unit, std::floor(2 * GetHalfLaneWidthPixel() + 1 + 0.5),
                         m_unit.pixelSize);
}

double LaneData::GetMaxLength() const
{
    const SV::T_PAIR<int32_t> size = m_lanes.GetRawSize();
    return XUnit::ToUnit(m_unit.unit, double(std::max(size.A(), size.B())), m_unit.pixelSize);
}

double LaneData::GetMinWidth() const
{
    return XUnit::ToUnit(m_unit.unit, 1.0, m_unit.pixelSize);
}

void LaneData::SetResolution(double pixelSize)
{
    // Not a number is refused with the sizes that are too small.
    if (pixelSize == m_unit.pixelSize || !(pixelSize >= 1e-10)) return;
    // The finder is converted before m_unit.pixelSize changes, because the formula needs the old
    // size. Going from 0.2 to 0.1 with half 4.5, 10 pixels become 20 and half becomes 9.5.
    if (m_laneFinder) {
        const double h = m_laneFinder->GetHalfLaneWidthPixel();
        // The same length in the new pixels, rounded to whole pixels and
        // never below one: a lane narrower than a pixel samples nothing.
        const double n = std::floor((2 * h + 1) * m_unit.pixelSize / pixelSize + 0.5);
        // Solves width = 2 * half + 1 for half, so a width of one pixel gives 0.
        m_laneFinder->SetHalfLaneWidthPixel((std::max(n, 1.0) - 1) * 0.5);
    }
    m_unit.pixelSize = pixelSize;
}

void LaneData::TakeResolution(double pixelSize)
{
    if (pixelSize >= 1e-10) m_unit.pixelSize = pixelSize;
}

ResUnit LaneData::GetResUnit() const
{
    return ResUnit(m_unit.unit, m_unit.pixelSize, m_unit.pixelSize);
}

void LaneData::ImportData(const LaneData& other)
{
    if (&other == this) return;
    m_flags = other.m_flags;
    m_bkgMode = other.m_bkgMode;
    // The finder objects are shared from here on, so a lane width or parameter changed through one
    // LaneData shows in the other as well.
    m_laneFinder = other.m_laneFinder;
    m_peakFinder = other.m_peakFinder;
    m_baseFinder = other.m_baseFinder;
    m_unit = other.m_unit;
    m_lanes.ImportData(other.m_lanes);
}

// ---------------------------------------------------------------- storage

void LaneData::LoadFinder(XLoader* loader, void*)
{
    SV::String text;
    if (loader->ReadStringItem(&text) != 1) return;
    // The loop does not stop at the first match, so each finder that knows the parameter takes it.
    // The casts give the three pointers the common type the list needs.
    for (SearchInfo* finder : {static_cast<SearchInfo*>(m_laneFinder.get()),
                               static_cast<SearchInfo*>(m_peakFinder.get()),
                               static_cast<SearchInfo*>(m_baseFinder.get())})
        if (finder && finder->HasParameter(text)) finder->SetParameter(text, true);
}

void LaneData::LoadOldFinder(XLoader* loader, void*)
{
    // One loader serves several tags, so the current entry's tag picks both the finder and the
    // kind of value: 705 sets the peak finder's smoothing width, 707 its search level.
    const unsigned short tag = loader->GetCurrentTag();
    SearchInfo* finder = nullptr;
    switch (tag) {
    case 703:
    case 704:
        finder = m_laneFinder.get();
        break;
    case 705:
    case 707:
        finder = m_peakFinder.get();
        break;
    case 706:
    case 708:
        finder = m_baseFinder.get();
        break;
    default:
        return; // 709 is accepted and ignored
    }
    if (!finder) return;
    if (tag == 703 || tag == 705 || tag == 706) {
        double width = 0;
        if (loader->ReadDoubleItem(&width, 1) == 1) finder->SetSmoothWidthPixel(width);
    } else {
        short level = 0;
        if (loader->ReadShortItem(&level, 1) == 1) finder->SetSearchLevel(level);
    }
}

void LaneData::Registrate(XLoadList* list, short access, void*)
{
    list->Registrate(LANEDATA_TAG_FLAGS, &m_flags);
    const auto finders = [this](XLoadList* l, void (SearchInfo::*member)(XLoader*, void*)) {
        const std::pair<short, SearchInfo*> kinds[] = {
            {LANEDATA_TAG_BASE_FINDER, m_baseFinder.get()},
            {LANEDATA_TAG_PEAK_FINDER, m_peakFinder.get()},
            {LANEDATA_TAG_LANE_FINDER, m_laneFinder.get()},
        };
        // A finder that is not set gets no entry, so its settings are neither read nor written.
        for (const auto& [tag, finder] : kinds)
            if (finder) l->Registrate(tag, XLoadList::LoaderLink(finder, member));
    };
    if (access == 0 || access == 3) {
        // The older tags are registered for reading only; writing uses the finders' own tags
        // alone.
        for (short tag : {703, 704, 706, 708, 705, 707, 709})
            list->Registrate(tag, XLoadList::LoaderLink(this, &LaneData::LoadOldFinder));
        list->Registrate(LANEDATA_TAG_FINDER, XLoadList::LoaderLink(this, &LaneData::LoadFinder));
        finders(list, &SearchInfo::ReadParameter);
    } else if (access == 1 || access == 2) {
        finders(list, &SearchInfo::WriteParameter);
    }
    // Both unit tags share one target, so a file with either of them sets the unit; with both, the
    // one read last counts.
    list->Registrate(LANEDATA_TAG_UNIT, &m_unit.unit);
    list->Registrate(LANEDATA_TAG_UNIT2, &m_unit.unit);
    list->Registrate(LANEDATA_TAG_BKGMODE, &m_bkgMode);
    list->Registrate(LANEDATA_TAG_TEXT, &m_text);
    list->Registrate(LANEDATA_TAG_LANES, &m_lanes);
}
