#pragma once
// The segments of a colony search area: one per dish, dish sector or grid
// cell, or well of a plate. A Segment is a handle to a shared record (its
// name, number, area overlay, colonies, own region record and sum row) that
// is copied before any change, so copies kept by undo commands keep the
// state they were taken in. SegmentList is a handle to a shared vector of
// segments in the same way.
//
// Each record carries an identity that its copies keep and a new segment
// does not: commands that stored the colony lists of a segment list check
// against it that they give them back to the same segments.
//
// Stored record: the area overlay under 103 (well), 102 (rectangle), 104
// (ellipse) or 101 (any other, read as a polygon), then 1 name, 2 number, 3
// the segment's region record, 10 the colonies.

#include "data2d/region/region_data.h"
#include "data2d/region/region_overlay.h"
#include "modules/colonies/colony_list.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImageLineList;
class XLoader;
class XLoadList;

// A segment's own region record (flags 0x30000: the segment's table row).
class SegmentData : public XLoadData, public RegionData
{
public:
    SegmentData();
    SegmentData(const SegmentData& other) = default;
    SegmentData& operator=(const SegmentData& other) = default;
    ~SegmentData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    bool IsSelected() const override { return m_selected; }
    void Select(bool on) override { m_selected = on; }

private:
    bool m_selected = false;
};

class Segment : public SV::LinkHdl
{
public:
    struct Data
    {
        Data();
        Data(const Data& other) = default;

        SV::String name;
        int16_t number = -1;
        std::shared_ptr<RegionOverlay> area;
        ColonyList colonies;
        SegmentData segmentData;
        PseudoRegion sum{REGFLAG_HEADER1};
        uint32_t identity;
    };

    // A new record.
    Segment();
    // A new record with the area.
    explicit Segment(const std::shared_ptr<RegionOverlay>& area);
    Segment(const Segment& other) = default;
    Segment& operator=(const Segment& other) = default;
    ~Segment() override;

    const SV::String& GetName() const { return d->name; }
    // The name as the record's and the segment data's name and name id.
    void SetName(const SV::String& name);
    int16_t GetNumber() const { return d->number; }
    // The number, the group of the segment data and the sum row, and the
    // area overlay's region number.
    void SetNumber(int16_t number);
    const std::shared_ptr<RegionOverlay>& GetArea() const { return d->area; }
    void SetArea(const std::shared_ptr<RegionOverlay>& area);
    const ColonyList& GetColonies() const { return d->colonies; }
    ColonyList& GetColoniesForWrite() { return unique().colonies; }
    void SetColonies(const ColonyList& list) { unique().colonies = list; }
    const SegmentData& GetSegmentData() const { return d->segmentData; }
    SegmentData& GetSegmentDataForWrite() { return unique().segmentData; }
    const PseudoRegion& GetSum() const { return d->sum; }
    PseudoRegion& GetSumForWrite() { return unique().sum; }
    uint32_t GetIdentity() const { return d->identity; }
    bool Shares(const Segment& other) const { return d == other.d; }

    bool IsSelected() const { return d->segmentData.IsSelected(); }
    // The segment alone, or with all its colonies.
    void Select(bool on);
    void SelectWithColonies(bool on);
    // The colony list's active flag and state 0x10000 of its colonies.
    void SetActive(bool on);

    // A point (truncated) in the runs of the area overlay.
    bool Contains(const DPoint& point) const;
    // By rectangle and by point with the selection modes; 1 when the
    // selection changed.
    int32_t SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode);
    int32_t SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size, int mode);

    void Registrate(XLoadList* list, short mode, void* user);

private:
    Data& unique();
    void LoadArea(XLoader* loader);

    std::shared_ptr<Data> d;
};

class SegmentList : public SV::LinkHdl
{
public:
    using Segments = std::vector<Segment>;

    SegmentList();
    SegmentList(const SegmentList& other) = default;
    SegmentList& operator=(const SegmentList& other) = default;
    ~SegmentList() override;

    size_t size() const { return d->size(); }
    bool empty() const { return d->empty(); }
    const Segment& operator[](size_t i) const { return (*d)[i]; }
    Segment& At(size_t i) { return unique()[i]; }
    Segments::const_iterator begin() const { return d->cbegin(); }
    Segments::const_iterator end() const { return d->cend(); }
    bool Shares(const SegmentList& other) const { return d == other.d; }

    // Numbered count + 1, selected and appended.
    void Add(Segment segment);
    // Inserted at the position, then all renumbered 1 to n.
    void Insert(size_t position, Segment segment);
    void Remove(size_t position);
    void Clear();
    // The index of the first segment whose area holds the point, else 0;
    // -1 for an empty list.
    int32_t FindIndex(const DPoint& point) const;
    int32_t SelCount() const;
    void SelectAll();
    void UnselectAll();
    void SetActive(bool on);
    int32_t SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode);
    int32_t SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size, int mode);
    // The pixels of segment i that no earlier segment's area holds, sorted:
    // so the segments' pixels never overlap (areas that share a border
    // share its pixels), and each pixel belongs to the segment FindIndex
    // gives for it.
    ImageLineList OwnPixels(size_t i) const;
    // The identities in list order.
    std::vector<uint32_t> Identities() const;

    // One tag 1 per segment (see Segment); reading empties the list first.
    void Registrate(XLoadList* list, short mode, void* user);

private:
    Segments& unique();
    void LoadSegment(XLoader* loader, void* user);

    std::shared_ptr<Segments> d;
};
