#pragma once
// The crystallography extension ("Crystallo Ext", extension 392): the
// geometry of an X-ray image plate for one evaluation (part 92), that is
// the distance from the sample to the plate and the wavelength, and the spot
// finder that turns the diffraction spots into point regions of the region
// table (command 2040, "Search Regions"). It answers the other extensions'
// questions about that geometry through commands: 4006 the origin ellipse,
// 4008 the plate distance, 4009 the wavelength.
//
// Decided once:
// - Plate distance and wavelength typed into the image-plate panel, or
//   changed by reading the settings, mark the evaluation changed, so that
//   closing it asks before they are lost.
// - A spot search whose regions the region table cannot take (it would hold
//   more than RegionList::MaxRegions) adds none and says so.

#include "base/phys_quantity.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_extension.h"
#include "modules/measurement-common/measurement_variant.h"

#include <memory>

class DEllipse;
class RegionFinder;
class RegionList;

class ImagePlatePositionData : public XLoadData
{
public:
    enum : int
    {
        TAG_DISTANCE = 2,
        TAG_WAVE_LENGTH = 3,
    };

    ImagePlatePositionData();
    ImagePlatePositionData(const ImagePlatePositionData& other) = default;
    ImagePlatePositionData& operator=(const ImagePlatePositionData& other) = default;
    ~ImagePlatePositionData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;

    const RPhysicalQuantity& GetDistance() const { return m_distance; }
    const RPhysicalQuantity& GetWaveLength() const { return m_waveLength; }
    void SetDistance(const RPhysicalQuantity& q) { m_distance = q; }
    void SetWaveLength(const RPhysicalQuantity& q) { m_waveLength = q; }

private:
    // Both 0 m at first.
    RPhysicalQuantity m_distance;
    RPhysicalQuantity m_waveLength;
};

class CrystalloData : public XLoadData
{
public:
    enum : int
    {
        TAG_PLATE = 1,
    };

    // The spot finder with half width 10 and count 1, the plate at 0 m.
    CrystalloData();
    CrystalloData(const CrystalloData&) = delete;
    // The other's finder is shared, its plate values copied.
    CrystalloData& operator=(const CrystalloData& other);
    ~CrystalloData() override;

    // Tag 1, the plate with its tags 2 and 3; the finder is not stored.
    void Registrate(XLoadList* list, short mode, void* user) override;

    const RPhysicalQuantity& GetDistance() const { return m_plate->GetDistance(); }
    const RPhysicalQuantity& GetWaveLength() const { return m_plate->GetWaveLength(); }
    void SetDistance(const RPhysicalQuantity& q) { m_plate->SetDistance(q); }
    void SetWaveLength(const RPhysicalQuantity& q) { m_plate->SetWaveLength(q); }
    RegionFinder& GetFinder() const { return *m_finder; }
    XERROR FindRegions(RegionList& list, const GrayScaleImage* image,
                       const SV::T_RECTANGLE<int32_t>& rect);

private:
    std::shared_ptr<RegionFinder> m_finder;
    std::unique_ptr<ImagePlatePositionData> m_plate;
};

class CrystalloDocData : public XDocData
{
public:
    static constexpr short XID = MEA_CRYSTALLO_XID;

    CrystalloDocData(XAppExtension* extension, short id, XData* data);
    ~CrystalloDocData() override;

    void Registrate(XLoadList* list, short mode, void* user) override;
    void ImportData(const XData& other) override;
    void* GetData() override { return m_data.get(); }
    bool HasData() const override { return m_data != nullptr; }
    XParam ReceiveMessage(short, int, XParam, XData*) override { return 0; }
    // 2040: the spot search; 1 also when there is nothing to search.
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    CrystalloData& GetCrystalloData() const { return *m_data; }

    // "CFG_WAVE_LENGTH", "CFG_IMAGE_PLATE_DISTANCE", "CFG_REGION_FINDER";
    // a new part takes them as its start (asChange false), no change of the
    // evaluation.
    void ReadConfig(XAppExtension* extension, bool asChange = true);
    void WriteConfig(XAppExtension* extension) const;

    // A value with its XUnit code; observers hear message 8.
    void SetDistance(double value, short unit);
    void SetWaveLength(double value, short unit);

    // The spots of the image as point regions of the region table.
    void SearchRegions(XData& data);

private:
    std::unique_ptr<CrystalloData> m_data;
};

class CrystalloExt : public XAppExtension
{
public:
    static constexpr short XID = 392;
    enum : int
    {
        CMD_ORIGIN_ELLIPSE = 4006,
        CMD_PLATE_DISTANCE = 4008,
        CMD_WAVE_LENGTH = 4009,
    };

    CrystalloExt(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~CrystalloExt() override;

    void Terminate() override {}
    void InitDocDataXIds() override;
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    void PaintOverlays(short, XOutput&, XData&) override {}
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;
    short XId() const override { return XID; }

    static CrystalloDocData* GetCrystalloData(const XData* data);
    // The origin ellipse: the first origin ellipse of the measurement data,
    // else the given ellipse moved to the axes origin.
    static void GetOriginEllipse(DEllipse& ellipse, XData& data);
};

// The measurement control's hook for the plate fields (its variant).
void CrystalloPlateValueChanged(XDocData& crystallography, bool waveLength, double value,
                                short unit);
