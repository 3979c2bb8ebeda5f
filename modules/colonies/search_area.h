#pragma once
// SearchArea: what the colony part of an evaluation lays over the plate:
// the search-area overlay (a dish or a plate, none while none is drawn),
// the segments cut from it with their colonies, and the background regions.
// A copy shares the overlay and the segment vector (copy on write) and
// copies the background list (whose regions it shares).
//
// Stored under the colony part's tag 100: 1 the segments, 2 the background
// list, then the overlay under the tag of its class (100 circular dish, 101
// rectangular dish, 102 24-well plate, 103 96-well plate).

#include "modules/colonies/colony_list.h"
#include "modules/colonies/segment.h"
#include "overlay/core/overlay_data.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class XLoader;
class XLoadList;
class XOutput;

class SearchArea
{
public:
    SearchArea();
    SearchArea(const SearchArea& other) = default;
    SearchArea& operator=(const SearchArea& other) = default;
    ~SearchArea();

    // The flag, the background list's, and state 0x10000 of its regions.
    void SetActive(bool on);
    bool IsActive() const { return m_active != 0; }
    // The overlay's selection at a point (mode 0x2000 toggles); 1 on a change.
    int32_t SelectAt(const SV::T_POINT<int32_t>& point, const SV::T_SIZE<int32_t>& size, int mode);
    // By rectangle: 0x1000 adds, 0x2000 toggles, others select exactly
    // when the overlay lies in it; the number of changes.
    int32_t SelectIn(const SV::T_RECTANGLE<int32_t>& rect, int mode);

    // The overlay alone without segments; else the unselected segments in
    // pen 9, the selected ones in pen 11 on top, each area with its
    // colonies, then the background regions.
    void Paint(XOutput& output) const;
    void Print(XOutput& output) const;

    void Registrate(XLoadList* list, short mode, void* user);

    const OverlayPtr& GetAreaOverlay() const { return m_area; }
    void SetAreaOverlay(const OverlayPtr& area) { m_area = area; }
    const SegmentList& GetSegments() const { return m_segments; }
    SegmentList& GetSegments() { return m_segments; }
    void SetSegments(const SegmentList& segments) { m_segments = segments; }
    const ColonyList& GetBkgList() const { return m_bkg; }
    ColonyList& GetBkgList() { return m_bkg; }

private:
    void LoadArea(XLoader* loader, void* user);

    int32_t m_active = 0;
    OverlayPtr m_area;
    SegmentList m_segments;
    ColonyList m_bkg;
};
