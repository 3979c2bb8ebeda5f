#pragma once
// The lanes of curved tracks: RadialLane across a ring around an ellipse
// centre and AngleLane along a sector between two angles, one profile of
// their kind per channel.

#include "data1d/lane/lane_kind.h"

#include "overlay/lanes/ellipse_lane_region.h"

class RadialLane : public LaneKind<RadialLaneRegion, LANE_TAG_RADIAL>
{
public:
    // A default region; every slot gets a new radial profile.
    explicit RadialLane(int channels);
    RadialLane(const RadialLaneRegion& region, const char* name, int channels);
    RadialLane(const RadialLane& other);
    RadialLane& operator=(const RadialLane& other) = default;
    ~RadialLane() override;

    std::shared_ptr<Lane> Clone() const override;
    RadialLaneRegion& GetRadialLaneRegion() { return m_region; }
    const RadialLaneRegion& GetRadialLaneRegion() const { return m_region; }

    using Lane::GetPeakLineForLabelPosOnImg;
    // A horizontal line 10 units long from where the band's ellipse meets
    // the lane upwards of the centre (else downwards, else at the middle
    // angle).
    bool GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                     short positionMode, bool flag) const override;
    // The arc of the band's ellipse over the lane's angles, one point per
    // 5 degrees plus 2.
    void DrawQuerLineOnImg(double position, XOutput& output, bool flag) const override;
    // The older form with the profile's wavelength (501) and crystal
    // distance (503) after the region and resolution under the same tags.
    void Registrate410(XLoadList* list, short mode, void* user);

protected:
    ProfilePtr NewProfile() override;
    void RegistrateRegion(XLoadList* list, short mode) override;
};

class AngleLane : public LaneKind<AngleLaneRegion, LANE_TAG_ANGLE>
{
public:
    // Slots left empty with id and number -1 (the readers fill them).
    explicit AngleLane(int channels);
    AngleLane(const AngleLaneRegion& region, const char* name, int channels);
    AngleLane(const AngleLane& other);
    AngleLane& operator=(const AngleLane& other) = default;
    ~AngleLane() override;

    std::shared_ptr<Lane> Clone() const override;
    AngleLaneRegion& GetAngleLaneRegion() { return m_region; }
    const AngleLaneRegion& GetAngleLaneRegion() const { return m_region; }

    using Lane::GetPeakLineForLabelPosOnImg;
    bool GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                     short positionMode, bool flag) const override;
    void DrawQuerLineOnImg(double position, XOutput& output, bool flag) const override;

    using Lane::Registrate410;

protected:
    ProfilePtr NewProfile() override;
    void RegistrateRegion(XLoadList* list, short mode) override;
};
