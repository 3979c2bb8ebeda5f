#pragma once
// The run-length records of an evaluation: RLenList, one record per lane in
// the geometric order of the lanes' regions, and RunlenList, which adds the
// run direction (apply mode) and the four boundary records in front of and
// behind the lanes of each direction, and works over the lanes that take
// part: counts and selection of records, bands of the records' lanes, hit
// tests on the image and in the graph, and the stored form.
//
// "Taking part in a mode" means the record's region answers Is(mode); mode 0
// stands for the current one. Indices outside the records answer none.

#include "data1d/kvd1_510.h"
#include "data1d/runlen/rlen_lane.h"
#include "data1d/runlen/sorted_list.h"

#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImgProfile;
class Lane;
class LaneData;
class LaneList;
class Peak;
class PeakList;
class XLoader;
class XLoadList;

class RLenList : public SORTEDLIST<std::shared_ptr<RLenLane>, int>
{
public:
    using RecordPtr = std::shared_ptr<RLenLane>;

    // The tag of each record in the stored form.
    enum : short
    {
        TAG_RECORD = 202,
    };

    RLenList() = default;
    // Copies share the records.
    RLenList(const RLenList&) = default;
    RLenList& operator=(const RLenList&) = default;
    ~RLenList() override;

    // Writing (1): every record with its selection in bit 0x1000. Reading
    // (0): the list emptied, each record read appended; sorted. Other
    // access codes register nothing.
    void Registrate(XLoadList* list, short access, void* user);
    // Reads one stored record (made without a lane) and takes it in when
    // it was read whole.
    void LoadLane(XLoader* loader, void* user);
    // Empty for an id without a record.
    RecordPtr GetRLaneById(int32_t id) const;

    // Each returns how many records changed.
    long SelectAll();
    long UnselectAll();
    // Records first .. last (indices, inclusive) selected; the others stay.
    long SelectRange(int first, int last);
    // The records in [from, to) selected, all others unselected.
    long SelectRange(const_iterator from, const_iterator to);
    // The records in [from, to) unselected.
    long UnselectRange(const_iterator from, const_iterator to);
    long GetSelCount() const;
    // 1; nothing for an index outside the list.
    int ToggleSelect(int index);

protected:
    // Geometric order of the regions (D1Compare); records without a region
    // first.
    bool Before(const RecordPtr& a, const RecordPtr& b) const override;
};

class RunlenList
{
public:
    using RecordPtr = RLenList::RecordPtr;

    // Tags of the stored form.
    enum : short
    {
        TAG_RECORDS = 201,
        TAG_APPLY = 203,
        TAG_VERTICAL_FRONT = 204,
        TAG_VERTICAL_BACK = 205,
        TAG_HORIZONTAL_FRONT = 206,
        TAG_HORIZONTAL_BACK = 207,
    };

    RunlenList();
    RunlenList(const RunlenList&) = delete;
    RunlenList& operator=(const RunlenList&) = delete;
    virtual ~RunlenList();

    // --- direction -----------------------------------------------------------
    short GetApply() const { return m_apply; }
    void SetApply(short mode) { m_apply = mode; }
    bool IsApplied(short mode) const { return mode == m_apply; }
    // Takes the other's mode only.
    void Paste(const RunlenList& other) { m_apply = other.m_apply; }
    // The current mode for 0.
    short Mode(short mode) const { return mode == 0 ? m_apply : mode; }
    // The front and back boundary record of the current mode (vertical in
    // mode 2, horizontal in mode 3); none in any other mode.
    RLenLane* Before();
    RLenLane* Behind();
    const RLenLane* Before() const;
    const RLenLane* Behind() const;
    // The boundary records of a given mode: vertical for 2, else horizontal.
    RLenLane& Front(short mode)
    {
        return mode == RLEN_VERTICAL ? m_verticalFront : m_horizontalFront;
    }
    RLenLane& Back(short mode) { return mode == RLEN_VERTICAL ? m_verticalBack : m_horizontalBack; }
    const RLenLane& Front(short mode) const
    {
        return mode == RLEN_VERTICAL ? m_verticalFront : m_horizontalFront;
    }
    const RLenLane& Back(short mode) const
    {
        return mode == RLEN_VERTICAL ? m_verticalBack : m_horizontalBack;
    }
    // The record takes part in the mode (0: the current one).
    bool DoApply(int index, short mode) const;
    bool DoApply(const RecordPtr& record, short mode) const;
    bool DoApply(const RLenLane* record, short mode) const;

    // --- records, lanes and bands ------------------------------------------
    RLenList& GetRecords() { return m_records; }
    const RLenList& GetRecords() const { return m_records; }
    LaneData* GetLaneData() const { return m_owner; }
    LaneList* GetLaneList() const { return m_lanes; }
    // -1 outside the records.
    int32_t GetIdAt(int index) const;
    int GetRIndexById(int32_t id) const;
    RecordPtr GetRLaneById(int32_t id) const { return m_records.GetRLaneById(id); }
    RecordPtr GetRLaneByRIndex(int index) const;
    // Through the lane list.
    std::shared_ptr<Lane> GetLaneById(int32_t id) const;
    // The record's lane.
    std::shared_ptr<Lane> GetLaneByRIndex(int index) const;
    // The lane at the index's lane position in the lane list, and its
    // profile of the index's channel.
    std::shared_ptr<Lane> GetLaneByMIndex(const MultipleIndex& index) const;
    std::shared_ptr<ImgProfile> GetProfileByMIndex(const MultipleIndex& index) const;
    // The record's lane's name; empty without a lane.
    SV::String GetNameAt(int index) const;
    const PeakList* GetPeakListById(int channel, int32_t id) const;
    const PeakList* GetPeakListByRIndex(int channel, int index) const;
    // None for a negative band index.
    const Peak* PeakAt(int index, int channel, PeakIndex band) const;
    double GetPeakPosition(const Peak* band, short positionMode) const;
    // The first lane (list order) taking part in the current mode whose
    // region holds the image point.
    std::shared_ptr<Lane> LaneOver(const SV::T_POINT<int32_t>& point) const;

    // --- counts and selection of records -------------------------------------
    // With all every record counts, else only those taking part in the
    // current mode.
    long CaliCount(bool all) const;
    long CaliSelCount(bool all) const;
    // How many records changed.
    long CaliSelectAll(bool all);
    long CaliUnselectAll(bool all);
    bool CaliSelected(int index) const;
    // Every lane of the lane list selected on all channels as its record
    // is (unselected without one).
    void LaneInitSelection();

    // --- bands of the lanes taking part (with all false only selected
    // records), over every channel profile ---------------------------------
    long PeakCount(int32_t flags, bool all, bool allBands) const;
    long PeakUnselectAll(int32_t flags, bool all);
    long ClearPeakFlags(int32_t flags, bool all, bool allBands);
    // With all: bands selected in every record taking part, which become
    // selected records too (-1 when one did, else 1 when a band changed, 0);
    // without all only in selected records (1 or 0).
    int PeakSelectAll(int32_t flags, bool all);
    // The first band under a graph point (record and channel order): lane
    // list index, channel, band; (-1, -1, -99) for none.
    MultipleIndex PeakAt(const SV::T_POINT<short>& point) const;
    // That band selected by LaneList::PeakExtentSelect; its result, or 0.
    int SelectPeakAt(const SV::T_POINT<short>& point, int mode);

    // Records (201), the mode (203) and, for access 0 and 1, the boundary
    // records (204 to 207).
    void Registrate(XLoadList* list, short access, void* user);

protected:
    // The owner and its lane list (none without data); the boundary
    // records' regions become copies of the lane list's edges.
    void AttachLanes(LaneData* data);
    void SetEdgeRegions();

    LaneData* m_owner = nullptr;
    LaneList* m_lanes = nullptr;
    RLenList m_records;
    RLenLane m_verticalFront;
    RLenLane m_verticalBack;
    RLenLane m_horizontalFront;
    RLenLane m_horizontalBack;
    short m_apply = RLEN_VERTICAL;

private:
    // The lane's profile of a channel; null outside.
    static ImgProfile* Profile(const Lane* lane, int channel);
    // Calls f(record index, record, lane) for every record with a lane that
    // takes part in the current mode (with all false: only selected ones).
    template <class F> void EachLane(bool all, F f) const;

    // The edges the boundary records point to (left, right, top, bottom).
    LineLaneRegion m_edges[4];
};
