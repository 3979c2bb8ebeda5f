#include "data1d/lane/lane.h"

#include "data1d/profile/img_profile.h"

#include "overlay/lanes/lane_region.h"

#include <algorithm>

Lane::Lane(int channels) : m_profiles(size_t(std::max(channels, 0))) {}

Lane::~Lane() = default;

int Lane::GetChannelIndex(const ImgProfile* profile) const
{
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == profile) return int(i);
    return -1;
}

void Lane::ReverseData()
{
    for (const ProfilePtr& p : m_profiles)
        if (p) p->ReverseData();
    // Once per lane: turning it once per channel would leave a lane with an
    // even number of channels unturned under reversed profiles.
    GetLaneRegion().Reverse();
}
