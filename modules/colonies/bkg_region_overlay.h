#pragma once
// Background regions of a colony search area (family 4509): parts of the
// plate where no colony may lie and whose activity sets the lowest colony
// activity. A rectangle (type 4509) and an ellipse (the ellipse's type 3002),
// each answering IsA for the family alone, so that walks over regions (3000)
// do not see them. A copy keeps its class: a copied background stays one.

#include "data2d/region/local_bkg_region.h"

enum : OvrType
{
    OVRFAMILY_BKG_REGION = 4509,
};

class BkgRegionOverlay : public RectangleOverlay
{
public:
    BkgRegionOverlay();
    BkgRegionOverlay(const BkgRegionOverlay& other);
    ~BkgRegionOverlay() override;

    bool IsA(OvrType type) const override { return type == OVRFAMILY_BKG_REGION; }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    SV::String GetFamilyString() const override { return SV::String("Background of Search Area"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_BKG_REGION); }
    SV::String GetTypeString() const override { return SV::String("Background of Search Area"); }
};

class BkgCircRegionOverlay : public EllipseOverlay
{
public:
    BkgCircRegionOverlay();
    BkgCircRegionOverlay(const BkgCircRegionOverlay& other);
    ~BkgCircRegionOverlay() override;

    bool IsA(OvrType type) const override { return type == OVRFAMILY_BKG_REGION; }
    std::shared_ptr<XOverlayData> clone(bool keep) const override;
    SV::String GetFamilyString() const override { return SV::String("Background of Search Area"); }
    uint16_t GetFamily() const override { return uint16_t(OVRFAMILY_BKG_REGION); }
    SV::String GetTypeString() const override { return SV::String("Background of Search Area"); }
};
