// The run-length record lists: the sorted records with their selection and
// stored form, and the list with its direction, boundary records, lanes and
// bands.
#include "data1d/runlen/runlen_list.h"

#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/img_profile.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"

// ------------------------------------------------------------- RLenList

RLenList::~RLenList() = default;

// Resort calls this with the later entry as a and takes it first only on true, so records that
// D1Compare puts level keep their order. A null record is compared as one without a region, which
// lets gaps in the list be sorted too.
bool RLenList::Before(const RecordPtr& a, const RecordPtr& b) const
{
    return D1Compare(a ? a->GetRegion() : nullptr, b ? b->GetRegion() : nullptr) < 0;
}

void RLenList::Registrate(XLoadList* list, short access, void*)
{
    if (access == 1) {
        for (const RecordPtr& r : m_entries) {
            if (!r) continue;
            // The selection is held apart from the flags, so it must be put into the flag before
            // the record is registered; LoadLane carries it back the other way.
            r->SetFlag(RLEN_FLAG_SELECTED, r->IsSelected());
            list->Registrate(TAG_RECORD, XLoadList::RegisterLink(r.get(), &RLenLane::Registrate));
        }
    } else if (access == 0) {
        // The old records go when the reading is set up, before the first stored one arrives.
        // Another list sharing them keeps them alive.
        Clear();
        list->Registrate(TAG_RECORD, XLoadList::LoaderLink(this, &RLenList::LoadLane));
        // Sorted once when all are read rather than at every record.
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList*, short, void*) { Resort(); }));
    }
}

void RLenList::LoadLane(XLoader* loader, void* user)
{
    auto record = std::make_shared<RLenLane>();
    // A record that fails to read is dropped here and the list stays as it was, so no half-filled
    // record gets in.
    if (loader->Read(XLoadList::RegisterLink(record.get(), &RLenLane::Registrate), user) !=
        XERR_NONE)
        return;
    record->SetSelected(record->HasSomeFlags(RLEN_FLAG_SELECTED));
    // Appended unsorted; the order holds again only after the Resort that Registrate hooks to the
    // end of reading.
    m_entries.push_back(record);
}

RLenList::RecordPtr RLenList::GetRLaneById(int32_t id) const
{
    // The list is ordered by geometry and not by id, so every record may have to be looked at; the
    // first match wins.
    for (const RecordPtr& r : m_entries)
        if (r && r->GetId() == id) return r;
    return nullptr;
}

long RLenList::SelectAll()
{
    long n = 0;
    for (const RecordPtr& r : m_entries)
        if (r && !r->IsSelected()) {
            r->SetSelected(true);
            ++n;
        }
    return n;
}

long RLenList::UnselectAll()
{
    long n = 0;
    for (const RecordPtr& r : m_entries)
        if (r && r->IsSelected()) {
            r->SetSelected(false);
            ++n;
        }
    return n;
}

long RLenList::SelectRange(int first, int last)
{
    // Bounds may come in either order and may reach outside the list. With 4 records, (5, -2)
    // becomes -2 .. 5 and the loop visits 0 .. 3.
    if (first > last) std::swap(first, last);
    long n = 0;
    for (int i = std::max(first, 0); i <= last && i < GetCount(); ++i) {
        const RecordPtr& r = m_entries[size_t(i)];
        if (r && !r->IsSelected()) {
            r->SetSelected(true);
            ++n;
        }
    }
    return n;
}

long RLenList::SelectRange(const_iterator from, const_iterator to)
{
    // Both iterators must belong to this list, as they are turned into indices by distance from
    // its start. An empty or reversed range holds no index, so everything gets unselected.
    const int first = indexOf(from), last = indexOf(to);
    long n = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const bool inside = i >= first && i < last;
        const RecordPtr& r = m_entries[size_t(i)];
        // Only records whose state differs are touched and counted. With 0 and 1 selected out of 4
        // and the range [1, 3), record 0 goes off and 2 comes on, which gives 2.
        if (r && r->IsSelected() != inside) {
            r->SetSelected(inside);
            ++n;
        }
    }
    return n;
}

long RLenList::UnselectRange(const_iterator from, const_iterator to)
{
    long n = 0;
    // The test against end() stops the walk at the last record when the given end is not met on
    // the way.
    for (auto it = from; it != to && it != end(); ++it)
        if (*it && (*it)->IsSelected()) {
            (*it)->SetSelected(false);
            ++n;
        }
    return n;
}

long RLenList::GetSelCount() const
{
    long n = 0;
    for (const RecordPtr& r : m_entries)
        n += r && r->IsSelected() ? 1 : 0;
    return n;
}

int RLenList::ToggleSelect(int index)
{
    if (IsIndex(index) && m_entries[size_t(index)])
        m_entries[size_t(index)]->SetSelected(!m_entries[size_t(index)]->IsSelected());
    return 1;
}

// ----------------------------------------------------------- RunlenList

RunlenList::RunlenList() = default;

// The owner and its lane list are plain pointers that this class does not own, so they are not
// deleted here.
RunlenList::~RunlenList() = default;

// Unlike Front, which falls back to the horizontal record, this answers null in any other mode, so
// callers must test the result. The pointer leads to a member and lives as long as the list.
RLenLane* RunlenList::Before()
{
    return m_apply == RLEN_VERTICAL     ? &m_verticalFront
           : m_apply == RLEN_HORIZONTAL ? &m_horizontalFront
                                        : nullptr;
}

RLenLane* RunlenList::Behind()
{
    return m_apply == RLEN_VERTICAL     ? &m_verticalBack
           : m_apply == RLEN_HORIZONTAL ? &m_horizontalBack
                                        : nullptr;
}

const RLenLane* RunlenList::Before() const
{
    // Casting const away does no harm, as the other overload only picks an address and writes
    // nothing.
    return const_cast<RunlenList*>(this)->Before();
}

const RLenLane* RunlenList::Behind() const
{
    return const_cast<RunlenList*>(this)->Behind();
}

bool RunlenList::DoApply(int index, short mode) const
{
    // The index is checked first because the list's operator[] does no range check of its own.
    return m_records.IsIndex(index) && DoApply(m_records[index], mode);
}

bool RunlenList::DoApply(const RecordPtr& record, short mode) const
{
    return DoApply(record.get(), mode);
}

// The other overloads end here, so a null record takes part in no mode. Mode 0 is replaced before
// the record is asked: with m_apply at 2, a call with 0 asks Is(2).
bool RunlenList::DoApply(const RLenLane* record, short mode) const
{
    return record && record->Is(Mode(mode));
}

// Only the two pointers change; records and boundary regions stay as they are. Attach null before
// the data goes away, or both are left dangling.
void RunlenList::AttachLanes(LaneData* data)
{
    m_owner = data;
    m_lanes = data ? &data->GetLanes() : nullptr;
}

// The edges are copied into members so that the boundary records have something lasting to point
// to. The copies do not follow the lane list, so this must run again when its edges change.
// Without a lane list the earlier regions stay.
void RunlenList::SetEdgeRegions()
{
    if (!m_lanes) return;
    m_edges[0] = m_lanes->Left();
    m_edges[1] = m_lanes->Right();
    m_edges[2] = m_lanes->Top();
    m_edges[3] = m_lanes->Bottom();
    m_verticalFront.SetRegion(&m_edges[0]);
    m_verticalBack.SetRegion(&m_edges[1]);
    m_horizontalFront.SetRegion(&m_edges[2]);
    m_horizontalBack.SetRegion(&m_edges[3]);
}

// ------------------------------------------------------- records, lanes

int32_t RunlenList::GetIdAt(int index) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    return r ? r->GetId() : -1;
}

// An index holds only until the records are next sorted, added or removed, whereas the id goes
// with the record; look the index up again after such a change.
int RunlenList::GetRIndexById(int32_t id) const
{
    for (int i = 0; i < m_records.GetCount(); ++i)
        if (m_records[i] && m_records[i]->GetId() == id) return i;
    return -1;
}

RunlenList::RecordPtr RunlenList::GetRLaneByRIndex(int index) const
{
    return m_records.IsIndex(index) ? m_records[index] : nullptr;
}

std::shared_ptr<Lane> RunlenList::GetLaneById(int32_t id) const
{
    return m_lanes ? m_lanes->GetLaneById(id) : nullptr;
}

std::shared_ptr<Lane> RunlenList::GetLaneByRIndex(int index) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    return r ? r->GetLane() : nullptr;
}

// The lane number counts positions in the lane list, not records, so it must not be mixed up with
// the index GetLaneByRIndex takes.
std::shared_ptr<Lane> RunlenList::GetLaneByMIndex(const MultipleIndex& index) const
{
    return m_lanes ? m_lanes->GetLaneAt(index.lane) : nullptr;
}

std::shared_ptr<ImgProfile> RunlenList::GetProfileByMIndex(const MultipleIndex& index) const
{
    const std::shared_ptr<Lane> lane = GetLaneByMIndex(index);
    return lane ? lane->GetImgProfile(index.channel) : nullptr;
}

SV::String RunlenList::GetNameAt(int index) const
{
    const std::shared_ptr<Lane> lane = GetLaneByRIndex(index);
    return lane ? lane->GetName() : SV::String();
}

// The caller gets a bare pointer without a share in the profile, so it is good only while the lane
// keeps that profile. The peak lists and bands reached through it are bound in the same way.
ImgProfile* RunlenList::Profile(const Lane* lane, int channel)
{
    return lane ? lane->GetImgProfile(channel).get() : nullptr;
}

const PeakList* RunlenList::GetPeakListById(int channel, int32_t id) const
{
    const RecordPtr r = GetRLaneById(id);
    const ImgProfile* p = Profile(r ? r->GetLane().get() : nullptr, channel);
    return p ? &p->GetPeakList() : nullptr;
}

const PeakList* RunlenList::GetPeakListByRIndex(int channel, int index) const
{
    const ImgProfile* p = Profile(GetLaneByRIndex(index).get(), channel);
    return p ? &p->GetPeakList() : nullptr;
}

const Peak* RunlenList::PeakAt(int index, int channel, PeakIndex band) const
{
    if (band < 0) return nullptr;
    const ImgProfile* p = Profile(GetLaneByRIndex(index).get(), channel);
    return p ? p->PeakAt(band) : nullptr;
}

double RunlenList::GetPeakPosition(const Peak* band, short positionMode) const
{
    // -1.0 stands for a missing band, so test for it before calculating with the result.
    return band ? band->GetPeakPosition(positionMode) : -1.0;
}

std::shared_ptr<Lane> RunlenList::LaneOver(const SV::T_POINT<int32_t>& point) const
{
    // The order of the tests matters: the region is followed only for a record that takes part and
    // has a lane.
    for (const RecordPtr& r : m_records)
        if (DoApply(r, 0) && r->GetLane() && r->GetRegion()->IsIn(point, 1)) return r->GetLane();
    return nullptr;
}

// ------------------------------------------------- counts and selection

long RunlenList::CaliCount(bool all) const
{
    // Records without a lane count here as well, while EachLane leaves them out, so the count can
    // exceed the number of lanes the band methods visit.
    long n = 0;
    for (const RecordPtr& r : m_records)
        n += r && (all || DoApply(r, 0)) ? 1 : 0;
    return n;
}

long RunlenList::CaliSelCount(bool all) const
{
    long n = 0;
    for (const RecordPtr& r : m_records)
        n += r && r->IsSelected() && (all || DoApply(r, 0)) ? 1 : 0;
    return n;
}

long RunlenList::CaliSelectAll(bool all)
{
    long n = 0;
    // With all false, records outside the current mode keep their selection and are not counted.
    for (const RecordPtr& r : m_records)
        if (r && !r->IsSelected() && (all || DoApply(r, 0))) {
            r->SetSelected(true);
            ++n;
        }
    return n;
}

long RunlenList::CaliUnselectAll(bool all)
{
    long n = 0;
    for (const RecordPtr& r : m_records)
        if (r && r->IsSelected() && (all || DoApply(r, 0))) {
            r->SetSelected(false);
            ++n;
        }
    return n;
}

bool RunlenList::CaliSelected(int index) const
{
    const RecordPtr r = GetRLaneByRIndex(index);
    return r && r->IsSelected();
}

void RunlenList::LaneInitSelection()
{
    if (!m_lanes) return;
    // The walk goes over the lanes rather than the records, so that a lane without a record is
    // reached and unselected too.
    for (const LaneList::LanePtr& lane : *m_lanes) {
        if (!lane) continue;
        const RecordPtr r = GetRLaneById(lane->GetId());
        lane->SetSelected(-1, r && r->IsSelected());
    }
}

// ------------------------------------------------------------------ bands

template <class F> void RunlenList::EachLane(bool all, F f) const
{
    for (int i = 0; i < m_records.GetCount(); ++i) {
        const RecordPtr& r = m_records[i];
        // DoApply comes first because it also turns away null records, which makes the later calls
        // through r possible. As r refers into the list, f must not add, remove or sort records.
        if (!DoApply(r, 0) || !r->GetLane() || (!all && !r->IsSelected())) continue;
        f(i, r, *r->GetLane());
    }
}

long RunlenList::PeakCount(int32_t flags, bool all, bool allBands) const
{
    long n = 0;
    EachLane(all, [&](int, const RecordPtr&, const Lane& lane) {
        for (const Lane::ProfilePtr& p : lane)
            if (p) n += p->GetPeakList().PeakCount(flags, allBands);
    });
    return n;
}

long RunlenList::PeakUnselectAll(int32_t flags, bool all)
{
    long n = 0;
    // The lane is const, but its profiles are reached through pointers and can still be changed.
    // The records' own selection is left alone.
    EachLane(all, [&](int, const RecordPtr&, const Lane& lane) {
        for (const Lane::ProfilePtr& p : lane)
            if (p) n += p->PeakUnselect(flags);
    });
    return n;
}

long RunlenList::ClearPeakFlags(int32_t flags, bool all, bool allBands)
{
    long n = 0;
    EachLane(all, [&](int, const RecordPtr&, const Lane& lane) {
        for (const Lane::ProfilePtr& p : lane)
            if (p) n += p->ClearPeakFlags(flags, allBands);
    });
    return n;
}

int RunlenList::PeakSelectAll(int32_t flags, bool all)
{
    bool records = false, bands = false;
    EachLane(all, [&](int, const RecordPtr& r, const Lane& lane) {
        for (const Lane::ProfilePtr& p : lane)
            if (p && p->PeakSelectAll(flags) > 0) bands = true;
        // Without all, EachLane passes selected records only, so there is nothing to select here.
        if (all && !r->IsSelected()) {
            r->SetSelected(true);
            records = true;
        }
    });
    // A newly selected record outranks changed bands: one such record gives -1 even if bands
    // changed as well, and 1 means that only bands did.
    return records ? -1 : bands ? 1 : 0;
}

MultipleIndex RunlenList::PeakAt(const SV::T_POINT<short>& point) const
{
    // The mode is not tested here, unlike in LaneOver, so lanes of records outside the current
    // mode can be hit as well.
    for (const RecordPtr& r : m_records) {
        if (!r || !r->GetLane()) continue;
        const Lane& lane = *r->GetLane();
        for (int c = 0; c < lane.GetChannelCount(); ++c) {
            const ImgProfile* p = Profile(&lane, c);
            if (!p) continue;
            const PeakIndex band = p->PeakAt(point);
            if (band == PEAK_NONE) continue;
            // The record's place is translated into the lane's place in the lane list. A hit on
            // band 4 of channel 1 in the first record, whose lane is third in that list, gives (2,
            // 1, 4).
            const LaneIndex index = m_lanes ? m_lanes->GetIndexById(lane.GetId()) : LaneIndex(-1);
            return MultipleIndex(index, short(c), band);
        }
    }
    return MultipleIndex();
}

int RunlenList::SelectPeakAt(const SV::T_POINT<short>& point, int mode)
{
    const MultipleIndex hit = PeakAt(point);
    // The lane is negative when a band was hit but no lane list is attached, so the hit alone is
    // not enough to go on.
    if (hit.peak < 0 || hit.lane < 0 || !m_lanes) return 0;
    return m_lanes->PeakExtentSelect(hit, mode);
}

// ---------------------------------------------------------- stored form

void RunlenList::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(TAG_RECORDS, XLoadList::RegisterLink(&m_records, &RLenList::Registrate), user);
    list->Registrate(TAG_APPLY, &m_apply);
    // With any other access code just the records link and the mode are registered.
    if (access != 0 && access != 1) return;
    list->Registrate(TAG_VERTICAL_FRONT,
                     XLoadList::RegisterLink(&m_verticalFront, &RLenLane::Registrate), user);
    list->Registrate(TAG_VERTICAL_BACK,
                     XLoadList::RegisterLink(&m_verticalBack, &RLenLane::Registrate), user);
    list->Registrate(TAG_HORIZONTAL_FRONT,
                     XLoadList::RegisterLink(&m_horizontalFront, &RLenLane::Registrate), user);
    list->Registrate(TAG_HORIZONTAL_BACK,
                     XLoadList::RegisterLink(&m_horizontalBack, &RLenLane::Registrate), user);
}
