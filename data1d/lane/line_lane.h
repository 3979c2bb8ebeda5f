#pragma once
// LineLane: a lane along a straight or poly-line track with one straight
// profile per channel.

#include "data1d/lane/lane.h"

#include "overlay/line_lane_region.h"

class LineLane : public Lane
{
public:
    // A default region; every slot gets a new straight profile.
    explicit LineLane(int channels);
    LineLane(const LineLaneRegion& region, const char* name, int channels);
    // Profiles cloned for the copy, which shares the source's region.
    LineLane(const LineLane& other);
    // Profiles and region data shared with the source.
    LineLane& operator=(const LineLane& other);
    ~LineLane() override;

    std::shared_ptr<Lane> Clone() const override;
    LaneRegion& GetLaneRegion() override { return m_region; }
    const LaneRegion& GetLaneRegion() const override { return m_region; }
    LineLaneRegion& GetLineLaneRegion() { return m_region; }
    const LineLaneRegion& GetLineLaneRegion() const { return m_region; }
    // Shares the region's data; a region of another kind gives a default one.
    void SetLaneRegion(const LaneRegion& region) override;
    void SetLineLaneRegion(const LineLaneRegion& region);
    void SetNumber(short number) override;
    void SetId(int32_t id) override;
    short GetRegistrateTag() const override { return LANE_TAG_LINE; }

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

private:
    LineLaneRegion m_region;
};
