/*
 * Segments and their lists are kept copy-on-write in two layers: a list shares its vector, each
 * segment shares its record, and a change to either goes through its unique() first. A record
 * holds its area overlay by pointer, so copying the record does not copy the overlay, and a region
 * number set on it shows in all copies that hold it. Point lookup and OwnPixels work on the pixel
 * runs the overlay builds. When loading, a segment joins the list only after its record was read
 * without error.
 */
#include "modules/colonies/segment.h"

#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "modules/colonies/search_area_overlays.h"

#include <cmath>
#include <string>

namespace {

// The increment comes first, so the first identity is 1. Only the default constructor of Data
// draws a number; the copy made in unique() keeps the old one.
uint32_t NewIdentity()
{
    static uint32_t next = 0;
    return ++next;
}

enum : int
{
    TAG_AREA_POLYGON = 101,
    TAG_AREA_RECTANGLE = 102,
    TAG_AREA_WELL = 103,
    TAG_AREA_ELLIPSE = 104,
    TAG_NAME = 1,
    TAG_NUMBER = 2,
    TAG_SEGMENT_DATA = 3,
    TAG_COLONIES = 10,
    // Shares the value 1 with TAG_NAME without a clash: this one is registered by the segment
    // list, the others by the single segment. The values are part of the stored format and must
    // stay as they are.
    TAG_SEGMENT = 1,
};

} // namespace

// --------------------------------------------------------------- SegmentData

SegmentData::SegmentData()
{
    // Name and region number both start at -1, matching the default number of a record.
    // Segment::SetNumber later sets the group number here, not this region number.
    SetName(SV::String("Segment -1"), SV::String());
    SetRegionNumber(-1);
    AddFlags(0x30000);
}

SegmentData::~SegmentData() = default;

void SegmentData::Registrate(XLoadList* list, short mode, void*)
{
    RegistrateData(list, mode);
}

// ------------------------------------------------------------------- Segment

Segment::Data::Data() : identity(NewIdentity()) {}

Segment::Segment() : d(std::make_shared<Data>()) {}

Segment::Segment(const std::shared_ptr<RegionOverlay>& area) : Segment()
{
    d->area = area;
}

Segment::~Segment() = default;

// The handle lets go of the shared record and goes on with a copy, so references taken from the
// getters before this call may still point to the old record.
Segment::Data& Segment::unique()
{
    if (d.use_count() > 1) d = std::make_shared<Data>(*d);
    return *d;
}

void Segment::SetName(const SV::String& name)
{
    Data& r = unique();
    r.name = name;
    r.segmentData.SetName(name, name);
}

// The casts keep the 16 bits: the default -1 becomes group 65535, 5 stays 5. A segment without an
// area skips the overlay, and SetArea does not pass the number on to an overlay set later.
void Segment::SetNumber(int16_t number)
{
    Data& r = unique();
    r.number = number;
    r.segmentData.SetGroupNumber(uint16_t(number));
    r.sum.SetGroupNumber(uint16_t(number));
    if (r.area) r.area->SetRegionNumber(number);
}

void Segment::SetArea(const std::shared_ptr<RegionOverlay>& area)
{
    unique().area = area;
}

void Segment::Select(bool on)
{
    // Comparing first avoids copying a shared record when the selection stays as it is.
    if (IsSelected() != on) unique().segmentData.Select(on);
}

void Segment::SelectWithColonies(bool on)
{
    Select(on);
    // The state is set on the colony overlays themselves, without unique(), so whoever else holds
    // these overlays sees it too. Empty pointers in the list are skipped.
    for (const OverlayPtr& o : d->colonies)
        if (o) o->StateSet(OVRSTATE_SELECTED, on);
}

void Segment::SetActive(bool on)
{
    unique().colonies.Activate(on);
}

bool Segment::Contains(const DPoint& point) const
{
    if (!d->area) return false;
    // With truncation, x = 12.9 tests pixel 12, and -0.5 tests pixel 0.
    const int32_t x = GeometryRounding::TruncateTowardZero(point.X());
    const int32_t y = GeometryRounding::TruncateTowardZero(point.Y());
    ImageLineList lines;
    d->area->BuildLineList(lines);
    if (lines.GetCount() == 0) return false;
    // The runs come row by row: first and last give the rows.
    if (y < lines[0].GetY() || y > lines[lines.GetCount() - 1].GetY()) return false;
    // Both run ends are inside: a run from 4 to 7 holds 4 and 7 but not 8. A row can have several
    // runs, so the search goes on after a miss.
    for (const ImageLineSegment& run : lines)
        if (run.GetY() == y && x >= run.GetXs() && x <= run.GetXe()) return true;
    return false;
}

int32_t Segment::SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode)
{
    if (!d->area) return 0;
    const bool hit = d->area->IsHit(rect);
    // This mode only adds: a segment already selected, or one not hit, stays as it is and counts
    // 0.
    if (mode == 0x1000) {
        if (IsSelected() || !hit) return 0;
        Select(true);
        return 1;
    }
    // Every other mode (toggling included) leaves a hit segment selected.
    const bool before = IsSelected();
    // Here the rectangle replaces the selection: a selected segment outside it is unselected and
    // counts as 1, one hit while already selected counts 0.
    Select(hit);
    return before != hit ? 1 : 0;
}

int32_t Segment::SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size,
                          int mode)
{
    // Unlike the rectangle, a point that misses never unselects a segment, whatever the mode.
    if (!d->area || !d->area->IsHit(point, size)) return 0;
    if (mode == 0x2000) {
        Select(!IsSelected());
        return 1;
    }
    if (IsSelected()) return 0;
    Select(true);
    return 1;
}

void Segment::Registrate(XLoadList* list, short mode, void*)
{
    if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        if (RegionOverlay* area = d->area.get()) {
            int tag = TAG_AREA_POLYGON;
            // The order decides for an overlay that matches more than one class: the well test
            // comes first. What matches none keeps the polygon tag.
            if (dynamic_cast<WellOverlay*>(area))
                tag = TAG_AREA_WELL;
            else if (dynamic_cast<RectangleOverlay*>(area))
                tag = TAG_AREA_RECTANGLE;
            else if (dynamic_cast<EllipseOverlay*>(area))
                tag = TAG_AREA_ELLIPSE;
            list->Registrate(tag, static_cast<XLoadData*>(static_cast<XOverlayData*>(area)));
        }
    } else if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        // The stored class is not known before reading, so all four tags are offered and LoadArea
        // picks the class from the tag found.
        for (int tag : {TAG_AREA_POLYGON, TAG_AREA_RECTANGLE, TAG_AREA_WELL, TAG_AREA_ELLIPSE})
            list->Registrate(tag,
                             XLoadList::LoaderLink([this](XLoader* l, void*) { LoadArea(l); }));
    }
    // Writing leaves the record shared; reading fills a record of its own.
    const bool writing = mode == XLOAD_SAVE || mode == XLOAD_EXPORT;
    // The list receives addresses inside this record, so the handle must not change to another
    // record while the list is in use.
    Data& r = writing ? *d : unique();
    list->Registrate(TAG_NAME, &r.name);
    list->Registrate(TAG_NUMBER, &r.number);
    list->Registrate(TAG_SEGMENT_DATA, &r.segmentData);
    list->Registrate(TAG_COLONIES,
                     XLoadList::RegisterLink(&r.colonies, &ColonyList::RegistrateList));
}

void Segment::LoadArea(XLoader* loader)
{
    std::shared_ptr<RegionOverlay> area;
    switch (loader->GetCurrentTag()) {
    case TAG_AREA_RECTANGLE:
        area = std::make_shared<RectangleOverlay>(false);
        break;
    case TAG_AREA_WELL:
        area = std::make_shared<WellOverlay>();
        break;
    case TAG_AREA_ELLIPSE:
        area = std::make_shared<EllipseOverlay>(false);
        break;
    default:
        area = std::make_shared<PolygonOverlay>();
        break;
    }
    // On a read error the new overlay is dropped and the segment keeps the area it had. Setup runs
    // only on a completely read overlay, before the record gets it.
    if (loader->Read(static_cast<XOverlayData*>(area.get())) != XERR_NONE) return;
    area->SetupAfterLoad();
    unique().area = area;
}

// --------------------------------------------------------------- SegmentList

SegmentList::SegmentList() : d(std::make_shared<Segments>()) {}

SegmentList::~SegmentList() = default;

// Copying the vector copies handles only. After renaming one of three segments in a copied list,
// the lists have separate vectors but still share the other two records.
SegmentList::Segments& SegmentList::unique()
{
    if (d.use_count() > 1) d = std::make_shared<Segments>(*d);
    return *d;
}

// The segment comes by value, so number and selection change a record of its own if the caller
// still holds the handle. The number is taken before appending: the first segment gets 1.
void SegmentList::Add(Segment segment)
{
    Segments& v = unique();
    segment.SetNumber(int16_t(v.size() + 1));
    segment.Select(true);
    v.push_back(std::move(segment));
}

void SegmentList::Insert(size_t position, Segment segment)
{
    Segments& v = unique();
    // A position past the end appends. Inserting at 1 into three segments gives the new one number
    // 2 and moves the old 2 and 3 to 3 and 4.
    if (position > v.size()) position = v.size();
    v.insert(v.begin() + ptrdiff_t(position), std::move(segment));
    for (size_t i = 0; i < v.size(); ++i)
        v[i].SetNumber(int16_t(i + 1));
}

// The remaining segments keep their numbers: 1, 2, 3 without the second is 1, 3. A position past
// the end removes nothing.
void SegmentList::Remove(size_t position)
{
    Segments& v = unique();
    if (position < v.size()) v.erase(v.begin() + ptrdiff_t(position));
}

void SegmentList::Clear()
{
    if (!d->empty()) unique().clear();
}

int32_t SegmentList::FindIndex(const DPoint& point) const
{
    if (d->empty()) return -1;
    for (size_t i = 0; i < d->size(); ++i)
        if ((*d)[i].Contains(point)) return int32_t(i);
    return 0;
}

int32_t SegmentList::SelCount() const
{
    int32_t n = 0;
    for (const Segment& s : *d)
        if (s.IsSelected()) ++n;
    return n;
}

void SegmentList::SelectAll()
{
    for (Segment& s : unique())
        s.SelectWithColonies(true);
}

void SegmentList::UnselectAll()
{
    for (Segment& s : unique())
        s.SelectWithColonies(false);
}

void SegmentList::SetActive(bool on)
{
    for (Segment& s : unique())
        s.SetActive(on);
}

int32_t SegmentList::SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode)
{
    int32_t n = 0;
    for (Segment& s : unique())
        n += s.SelectIn(rect, mode);
    return n;
}

int32_t SegmentList::SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size,
                              int mode)
{
    int32_t n = 0;
    for (Segment& s : unique())
        n += s.SelectAt(point, size, mode);
    return n;
}

ImageLineList SegmentList::OwnPixels(size_t i) const
{
    ImageLineList own;
    if (i >= d->size() || !(*d)[i].GetArea()) return own;
    RegionOverlay& area = *(*d)[i].GetArea();
    area.BuildLineList(own);
    own.Sort();
    if (own.GetCount() == 0) return own;
    // Taken once, before anything is cut out. Later cuts only shrink the runs, so these bounds
    // still enclose them.
    const SV::T_RECTANGLE<int32_t> bounds = own.CalcBoundRectangle();
    for (size_t j = 0; j < i; ++j) {
        const std::shared_ptr<RegionOverlay>& other = (*d)[j].GetArea();
        if (!other) continue;
        // The 64-bit sums below cannot overflow at the ends of the 32-bit range. With bounds
        // starting at 10, an area ending at 9 is still compared and one ending at 8 is skipped.
        const SV::T_RECTANGLE<int32_t> r = other->GetBounds(false);
        // Bounds with a margin: a polygon's pixels may reach one past them.
        if (int64_t(r.Right()) + 1 < bounds.Left() || int64_t(r.Left()) - 1 > bounds.Right() ||
            int64_t(r.Bottom()) + 1 < bounds.Top() || int64_t(r.Top()) - 1 > bounds.Bottom())
            continue;
        ImageLineList theirs;
        other->BuildLineList(theirs);
        LineListUtil::ExcludeLineListWithOffset(own, theirs, SV::T_POINT<int32_t>(0, 0));
        if (own.GetCount() == 0) break;
    }
    return own;
}

std::vector<uint32_t> SegmentList::Identities() const
{
    std::vector<uint32_t> ids;
    ids.reserve(d->size());
    for (const Segment& s : *d)
        ids.push_back(s.GetIdentity());
    return ids;
}

void SegmentList::Registrate(XLoadList* list, short mode, void*)
{
    if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        // Each link looks its segment up by index when it runs, so the list must stay alive and
        // unchanged until then.
        for (size_t i = 0; i < d->size(); ++i)
            list->Registrate(TAG_SEGMENT,
                             XLoadList::RegisterLink([this, i](XLoadList* l, short m, void* u) {
                                 (*d)[i].Registrate(l, m, u);
                             }));
    } else if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        Clear();
        list->Registrate(TAG_SEGMENT, XLoadList::LoaderLink(this, &SegmentList::LoadSegment));
    }
}

void SegmentList::LoadSegment(XLoader* loader, void*)
{
    // Region numbers are 16-bit: no list holds more segments.
    if (d->size() >= 32767) return;
    Segment segment;
    if (loader->Read(XLoadList::RegisterLink([&segment](XLoadList* l, short m, void* u) {
                         segment.Registrate(l, m, u);
                     }),
                     nullptr) != XERR_NONE)
        return;
    // The sum row is not among the registered fields, so its group is set again from the number
    // read, as is the region number of the area.
    const int16_t number = segment.GetNumber();
    if (segment.GetArea()) segment.GetArea()->SetRegionNumber(number);
    segment.GetSumForWrite().SetGroupNumber(uint16_t(number));
    unique().push_back(segment);
}
