/*
 * Keeps the colonies or background regions of a segment as a list of shared overlays, with
 * lookups, numbering and storage by tag. Most lookups walk the list and use dynamic_cast to pass
 * over entries that are not regions. RegistrateList works in both directions: for saving it enters
 * each overlay under a tag chosen by its class, for loading it links the same tags to LoadByTag,
 * which creates the object and appends it once it has been read. The counter behind
 * NewColonyNumber is separate from the numbers RefreshNumbers gives out.
 */
#include "modules/colonies/colony_list.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/region_overlay.h"
#include "modules/colonies/bkg_region_overlay.h"

#include <utility>

namespace {

// A tag that GetTag yields on saving has to be in this table, or RegistrateList links no reader to
// it on loading.
constexpr unsigned short kRegionTags[] = {3000, 3001, 3002, 3003, 3004, 3005};

} // namespace

ColonyList::ColonyList() = default;

ColonyList::ColonyList(const ColonyList& other) = default;

ColonyList::ColonyList(ColonyList&& other) noexcept
    : RegOverlayList(), m_activityUnit(std::move(other.m_activityUnit)),
      m_calibrationUnit(std::move(other.m_calibrationUnit)), m_resUnit(other.m_resUnit),
      m_lastNumber(other.m_lastNumber), m_sum(other.m_sum)
{
    // Moves just the base part; the members above were already taken. Unit, counter and sum are
    // copied, so the source keeps its values. A new field has to be added here and in the move
    // assignment.
    ImgOverlayList::operator=(std::move(other));
}

ColonyList& ColonyList::operator=(const ColonyList& other) = default;

ColonyList& ColonyList::operator=(ColonyList&& other) noexcept
{
    if (&other == this) return *this;
    ImgOverlayList::operator=(std::move(other));
    m_activityUnit = std::move(other.m_activityUnit);
    m_calibrationUnit = std::move(other.m_calibrationUnit);
    m_resUnit = other.m_resUnit;
    m_lastNumber = other.m_lastNumber;
    m_sum = other.m_sum;
    return *this;
}

ColonyList::~ColonyList() = default;

void ColonyList::AddColony(RegionOverlay*) {}

int32_t ColonyList::StdCount() const
{
    int32_t n = 0;
    for (const OverlayPtr& o : *this)
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get()); r && r->IsStd()) ++n;
    return n;
}

int32_t ColonyList::StdSelCount() const
{
    int32_t n = 0;
    // The qualified call runs XOverlayData's own IsSelected, even if a derived class overrides it.
    for (const OverlayPtr& o : *this)
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get());
            r && r->IsStd() && r->XOverlayData::IsSelected())
            ++n;
    return n;
}

const RegionOverlay* ColonyList::GetColonyByNumber(int16_t number) const
{
    // If two colonies carry the same number, the first in list order is returned.
    for (const OverlayPtr& o : *this)
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get());
            r && r->GetRegionNumber() == number)
            return r;
    return nullptr;
}

const RegionOverlay* ColonyList::GetColonyAtPos(const SV::T_POINT<int32_t>& point,
                                                const SV::T_SIZE<int32_t>& size) const
{
    // Null also when the overlay found there is not a region; no other overlay is tried then.
    return dynamic_cast<const RegionOverlay*>(GetOverlayAt(point, size).get());
}

RegionOverlay* ColonyList::GetColonyByIterator(const_iterator it) const
{
    if (it == end()) return nullptr;
    return dynamic_cast<RegionOverlay*>(it->get());
}

void ColonyList::RefreshNumbers()
{
    int16_t n = 0;
    // Colonies 2, 5 and 7 become 1, 2 and 3, while a counter at 7 still hands out 8 next.
    for (const OverlayPtr& o : *this)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get())) r->SetRegionNumber(++n);
}

int16_t ColonyList::NewColonyNumber()
{
    return ++m_lastNumber;
}

void ColonyList::ImportData(const ColonyList& other)
{
    PasteData(other);
}

OverlayPtr ColonyList::CreateOverlay(OvrType type)
{
    return RegOverlayList::CreateRegionOverlay(type);
}

void ColonyList::RegistrateList(XLoadList* list, short mode, void*)
{
    if (mode == XLOAD_SAVE || mode == XLOAD_EXPORT) {
        for (const OverlayPtr& o : *this) {
            if (!o) continue;
            unsigned short tag = 0;
            // The background classes are asked before RegionOverlay, so that a background which is
            // also a region gets its own tag. An overlay of none of these classes keeps tag 0 and
            // is not stored.
            if (dynamic_cast<const BkgRegionOverlay*>(o.get()))
                tag = COLONY_TAG_BKG_RECTANGLE;
            else if (dynamic_cast<const BkgCircRegionOverlay*>(o.get()))
                tag = COLONY_TAG_BKG_ELLIPSE;
            else if (dynamic_cast<const RegionOverlay*>(o.get()))
                tag = GetTag(o->GetType());
            if (tag != 0) list->Registrate(tag, o.get());
        }
    } else if (mode == XLOAD_LOAD || mode == XLOAD_IMPORT) {
        const XLoadList::LoaderLink link(this, &ColonyList::LoadByTag);
        for (unsigned short tag : kRegionTags)
            list->Registrate(tag, link);
        list->Registrate(COLONY_TAG_BKG_RECTANGLE, link);
        list->Registrate(COLONY_TAG_BKG_ELLIPSE, link);
    }
}

void ColonyList::LoadByTag(XLoader* loader, void*)
{
    const unsigned short tag = loader->GetCurrentTag();
    OverlayPtr overlay;
    if (tag == COLONY_TAG_BKG_RECTANGLE)
        overlay = std::make_shared<BkgRegionOverlay>();
    else if (tag == COLONY_TAG_BKG_ELLIPSE)
        overlay = std::make_shared<BkgCircRegionOverlay>();
    else
        overlay = CreateOverlay(GetType(tag));
    if (!overlay) return;
    // A record that cannot be created or read is skipped without stopping the load. SetupAfterLoad
    // needs the data read, and the overlay joins the list only after it.
    if (loader->Read(overlay.get()) != XERR_NONE) return;
    overlay->SetupAfterLoad();
    push_back(overlay);
}
