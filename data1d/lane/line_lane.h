#pragma once
// LineLane: a lane along a straight or poly-line track with one straight
// profile per channel.

#include "data1d/lane/lane_kind.h"

#include "overlay/lanes/line_lane_region.h"

class LineLane : public LaneKind<LineLaneRegion, LANE_TAG_LINE>
{
public:
    // A default region; every slot gets a new straight profile.
    explicit LineLane(int channels);
    LineLane(const LineLaneRegion& region, const char* name, int channels);
    // Profiles cloned for the copy, which shares the source's region.
    LineLane(const LineLane& other);
    LineLane& operator=(const LineLane& other) = default;
    ~LineLane() override;

    std::shared_ptr<Lane> Clone() const override;
    LineLaneRegion& GetLineLaneRegion() { return m_region; }
    const LineLaneRegion& GetLineLaneRegion() const { return m_region; }
    void SetLineLaneRegion(const LineLaneRegion& region) { m_region = region; }

    using Lane::GetPeakLineForLabelPosOnImg;
    bool GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                     short positionMode, bool flag) const override;
    void DrawQuerLineOnImg(double position, XOutput& output, bool flag) const override;

    using Lane::Registrate410;

protected:
    ProfilePtr NewProfile() override;
    void RegistrateRegion(XLoadList* list, short mode) override;
    // Shares a line region's data (a default region for none or another kind).
    void Init(const LaneRegion* region);
};
