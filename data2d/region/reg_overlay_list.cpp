/*
 * Builds region shapes from their overlay type and pairs those types with storage tags. The
 * constructor fills the tag table, and saving or exporting looks up each shape's type in it, while
 * the other modes are handed to the base class. CreateOverlay forwards to a static factory, so a
 * shape can also be made without a list.
 */
#include "data2d/region/reg_overlay_list.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/contour_region.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"

// ------------------------------------------------------------ RegOverlayList

RegOverlayList::RegOverlayList()
{
    AddTag(3000, OVRTYPE_REG_RECTANGLE);
    AddTag(3001, OVRTYPE_REG_ELLIPSE);
    AddTag(3002, OVRTYPE_REG_POLYGON);
    AddTag(3003, OVRTYPE_REG_FREEHAND);
    AddTag(3004, OVRTYPE_REG_CONTOUR);
    AddTag(3005, OVRTYPE_REG_POINT);
}

RegOverlayList::~RegOverlayList() = default;

void RegOverlayList::RegistrateList(XLoadList* list, short mode, void* user)
{
    if (mode != XLOAD_SAVE && mode != XLOAD_EXPORT) {
        ImgOverlayList::RegistrateList(list, mode, user);
        return;
    }
    for (const OverlayPtr& o : *this) {
        if (!dynamic_cast<const RegionOverlay*>(o.get())) continue;
        // Tag 0 means that the type has no entry in the table, and such a shape is not written.
        const unsigned short tag = GetTag(o->GetType());
        if (tag != 0) list->Registrate(tag, o.get());
    }
}

OverlayPtr RegOverlayList::CreateOverlay(OvrType type)
{
    return CreateRegionOverlay(type);
}

OverlayPtr RegOverlayList::CreateRegionOverlay(OvrType type)
{
    switch (type) {
    case OVRTYPE_REG_RECTANGLE:
        return std::make_shared<RectangleOverlay>(false);
    case OVRTYPE_REG_ELLIPSE:
        return std::make_shared<EllipseOverlay>(false);
    case OVRTYPE_REG_POLYGON:
        return std::make_shared<PolygonOverlay>();
    case OVRTYPE_REG_FREEHAND:
        return std::make_shared<FreeHandOverlay>();
    case OVRTYPE_REG_CONTOUR:
        return std::make_shared<ContourRegion>();
    // Squares and circles share the rectangle and ellipse classes, told apart by the constructor
    // argument; the tag table has no entry for these two types.
    case OVRTYPE_REG_SQUARE:
        return std::make_shared<RectangleOverlay>(true);
    case OVRTYPE_REG_CIRCLE:
        return std::make_shared<EllipseOverlay>(true);
    case OVRTYPE_REG_POINT:
        return std::make_shared<PointRegionOverlay>();
    // An unknown type gives an empty pointer, so callers must test the result.
    default:
        return OverlayPtr();
    }
}
