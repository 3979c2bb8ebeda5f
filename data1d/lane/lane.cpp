#include "data1d/lane/lane.h"

#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"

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

void Lane::SetLaneViewMode(const ProfileData& given, short mode, double smoothWidth, int channel)
{
    if (channel < 0 || size_t(channel) >= m_profiles.size() || !m_profiles[size_t(channel)]) return;
    ImgProfile& p = *m_profiles[size_t(channel)];
    const bool base = p.m_base.HasValues();
    if (given.HasValues() && mode >= 2 && mode <= 4) {
        p.m_view = given;
        AddFlags(LANE_FLAG_OUTSIDE_VIEW);
    } else {
        ClearFlags(LANE_FLAG_OUTSIDE_VIEW);
        if (given.HasValues()) {
            const bool minus =
                base && (m_flags & (LANE_FLAG_VIEW_MINUS_BASE | LANE_FLAG_KEEP_GIVEN)) ==
                            LANE_FLAG_VIEW_MINUS_BASE;
            p.m_view = minus ? given - p.m_base : given;
        } else {
            p.m_view =
                base && HasSomeFlags(LANE_FLAG_VIEW_MINUS_BASE) ? p.m_work - p.m_base : p.m_work;
        }
        p.m_map.SetMap(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    }
    p.m_smooth = p.m_view;
    // a smoothing that fails leaves the view samples as the smooth ones
    (void)p.SetSmoothWidth(smoothWidth);
}
