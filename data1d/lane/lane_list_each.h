#pragma once
// The walk over the profiles of a lane list that its value, selection and
// drawing operations share (inside the library only).

#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"

template <class F> bool LaneList::EachProfile(bool shownOnly, F f) const
{
    const std::vector<LanePtr>& lanes = m_d->lanes;
    for (size_t i = 0; i < lanes.size(); ++i) {
        if (!lanes[i]) continue;
        const std::vector<Lane::ProfilePtr>& profiles = lanes[i]->GetProfileList();
        for (size_t c = 0; c < profiles.size(); ++c) {
            ImgProfile* p = profiles[c].get();
            if (!p || (shownOnly && !p->IsSelected())) continue;
            if (f(LaneIndex(i), int(c), *p)) return true;
        }
    }
    return false;
}
