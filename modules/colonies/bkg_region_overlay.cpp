/*
 * Builds and copies the rectangular and elliptical background regions, leaving geometry to their
 * base classes.
 */
#include "modules/colonies/bkg_region_overlay.h"

BkgRegionOverlay::BkgRegionOverlay() : RectangleOverlay(OVRFAMILY_BKG_REGION, false) {}

BkgRegionOverlay::BkgRegionOverlay(const BkgRegionOverlay& other) : RectangleOverlay(other) {}

BkgRegionOverlay::~BkgRegionOverlay() = default;

std::shared_ptr<XOverlayData> BkgRegionOverlay::clone(bool keep) const
{
    // Constructing this exact class keeps the copy's family; a class derived from it needs its own
    // override, or its copies would lose their type.
    auto copy = std::make_shared<BkgRegionOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}

BkgCircRegionOverlay::BkgCircRegionOverlay() : EllipseOverlay(false) {}

BkgCircRegionOverlay::BkgCircRegionOverlay(const BkgCircRegionOverlay& other)
    : EllipseOverlay(other)
{
}

BkgCircRegionOverlay::~BkgCircRegionOverlay() = default;

std::shared_ptr<XOverlayData> BkgCircRegionOverlay::clone(bool keep) const
{
    auto copy = std::make_shared<BkgCircRegionOverlay>(*this);
    InitRegionClone(copy.get(), keep);
    return copy;
}
