#pragma once
// RegOverlayList: the overlay list of region shapes, which makes a shape of
// each region overlay type and maps the types to their storage tags.

#include "data2d/region/region_overlay.h"
#include "overlay/core/img_overlay_list.h"

// The overlay list of region shapes: tags 3000 to 3005 load the types 3001
// to 3005 and 3009. Only region shapes are stored: a later overlay that
// reuses a type id of this family but is no region shape is left out.
class RegOverlayList : public ImgOverlayList
{
public:
    RegOverlayList();
    ~RegOverlayList() override;

    void RegistrateList(XLoadList* list, short mode, void* user);

protected:
    OverlayPtr CreateOverlay(OvrType type) override;

public:
    // The shape for an overlay type of the table, else empty.
    static OverlayPtr CreateRegionOverlay(OvrType type);
};
