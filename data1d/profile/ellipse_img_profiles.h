#pragma once
// The profiles of ring lanes (RadialImgProfile, crystallography image
// plates, with the wavelength and the crystal-to-plate distance) and of
// angle-sector lanes (AngleImgProfile). Both normalise their map only.

#include "data1d/profile/img_profile.h"

#include "base/phys_quantity.h"

class AngleLaneRegion;
class RadialLaneRegion;

class RadialImgProfile : public ImgProfile
{
public:
    explicit RadialImgProfile(Lane* lane);
    // A copy for the same lane, with the copied profile's resolution,
    // wavelength and distance.
    RadialImgProfile(const RadialImgProfile& other);
    RadialImgProfile(Lane* lane, const RadialImgProfile& other);
    ~RadialImgProfile() override;

    using ImgProfile::Clone;
    std::shared_ptr<ImgProfile> Clone(Lane* lane) const override;
    const RadialLaneRegion* GetRadialLaneRegion() const;

    const RPhysicalQuantity& GetWaveLength() const { return m_waveLength; }
    void SetWaveLength(const RPhysicalQuantity& q) { m_waveLength = q; }
    const RPhysicalQuantity& GetDistanceCrystalIp() const { return m_distance; }
    void SetDistanceCrystalIp(const RPhysicalQuantity& q) { m_distance = q; }

    XERROR Normalize() override;
    void MovePeaksDuringUpdate(const LaneRegion& to, PeakList* list) override;
    void GetCellValue(const XColumn* column, const Peak* band, CellValue& cell) const override;
    // After the profile's tags: 503 resolution, 501 wavelength and 503 the
    // distance; the two 503 entries are told apart by their order.
    void Registrate(XLoadList* list, short mode, void* user) override;
    // The wavelength (501) and distance (503) of the lane's older form.
    void RegistrateOldFields(XLoadList* list);

protected:
    void Init();

private:
    RPhysicalQuantity m_waveLength;
    RPhysicalQuantity m_distance;
};

class AngleImgProfile : public ImgProfile
{
public:
    explicit AngleImgProfile(Lane* lane);
    // A copy for the same lane; the resolution starts at 1.
    AngleImgProfile(const AngleImgProfile& other);
    AngleImgProfile(Lane* lane, const AngleImgProfile& other);
    ~AngleImgProfile() override;

    using ImgProfile::Clone;
    std::shared_ptr<ImgProfile> Clone(Lane* lane) const override;
    const AngleLaneRegion* GetAngleLaneRegion() const;

    XERROR Normalize() override;
    void MovePeaksDuringUpdate(const LaneRegion& to, PeakList* list) override;
    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    void Init();
};
