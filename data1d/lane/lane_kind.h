#pragma once
// LaneKind: what the three lane kinds share: one region of their own type
// that mirrors the lane's id and number, and the tag under which a lane
// list stores them.

#include "data1d/lane/lane.h"

template <class Region, short Tag> class LaneKind : public Lane
{
public:
    LaneRegion& GetLaneRegion() override { return m_region; }
    const LaneRegion& GetLaneRegion() const override { return m_region; }
    // Shares the region's data; a region of another kind gives a default one.
    void SetLaneRegion(const LaneRegion& region) override { m_region = Region(region); }
    void SetNumber(short number) override
    {
        Lane::SetNumber(number);
        m_region.SetNumber(number);
    }
    void SetId(int32_t id) override
    {
        Lane::SetId(id);
        m_region.SetId(id);
    }
    short GetRegistrateTag() const override { return Tag; }

protected:
    explicit LaneKind(int channels) : Lane(channels) {}
    LaneKind(int channels, const char* name) : Lane(channels)
    {
        if (name) SetName(name);
    }
    // The kinds take the source's region in their Init.
    LaneKind(const LaneKind& other) : Lane(other) {}
    // Profiles and region data shared with the source.
    LaneKind& operator=(const LaneKind& other)
    {
        Lane::operator=(other);
        m_region = other.m_region;
        return *this;
    }
    // Shares the region's data (a default region for none), then id and
    // number from it and new profiles in the empty slots.
    void InitRegion(const Region* region)
    {
        m_region = region ? *region : Region();
        InitFromRegion();
    }

    Region m_region;
};
