#pragma once
// What the region commands and the region calibration need of the region
// table's document data (data id 40): its region list, the update that works
// off a change mask, the bound calibration data, the work name table and the
// four names of the measured quantities. The region table's document data
// implements it; the commands hold it and never the table itself, so that
// they run head-less on any holder of a region list.

#include "overlay/core/overlay_event.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class D2CaliDocData;
class GrayScaleImageRawData;
class XOverlayData;
class LoadableUniqueDescriptor;
class RegionList;
class UniqueDescriptor;
class WorkNameTable;

class RegionTableHost
{
public:
    RegionTableHost() = default;
    RegionTableHost(const RegionTableHost&) = delete;
    RegionTableHost& operator=(const RegionTableHost&) = delete;
    virtual ~RegionTableHost() = default;

    virtual RegionList& GetRegionList() = 0;
    // ORs the mask into the pending changes and works them off.
    virtual void Update(uint32_t bits) = 0;
    // The bound region calibration, or null.
    virtual D2CaliDocData* GetCalibration() const = 0;
    virtual WorkNameTable& GetWorkNameTable() = 0;
    // The master name table the evaluation's names were last tied to.
    virtual const LoadableUniqueDescriptor& GetMasterNameTableDescriptor() const = 0;
    virtual void SetMasterNameTableDescriptor(const UniqueDescriptor& descriptor) = 0;
    // The raw data of the bound image, or null.
    virtual std::shared_ptr<GrayScaleImageRawData> GetImageData() const = 0;
    // Its handler of the region overlays' events (21: a region changed and
    // is integrated again; 22: the changes are done, the update runs).
    virtual EventLink GetOverlayHandler() = 0;
    // A new region numbered, selected, integrated and added with its row
    // and label (0xF011 left pending); false when refused.
    virtual bool AddRegion(std::shared_ptr<XOverlayData> overlay) = 0;
    // The normalised values valid or not.
    virtual void SetNormalized(bool on) = 0;
    // Starts moving the label of the region on the image window; false
    // without an image window to move it on.
    virtual bool EditRegionLabel(const std::shared_ptr<XOverlayData>& region)
    {
        (void)region;
        return false;
    }
    // Whether the region table shows the column of that id.
    virtual bool ShowsColumn(uint16_t id) const = 0;

    virtual const SV::String& GetIntensityName() const = 0;
    virtual void SetIntensityName(const SV::String& name) = 0;
    virtual const SV::String& GetDensityName() const = 0;
    virtual void SetDensityName(const SV::String& name) = 0;
    virtual const SV::String& GetConcentrationName() const = 0;
    virtual void SetConcentrationName(const SV::String& name) = 0;
    virtual const SV::String& GetQuantityName() const = 0;
    virtual void SetQuantityName(const SV::String& name) = 0;
};
