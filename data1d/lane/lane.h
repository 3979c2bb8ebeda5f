#pragma once
// Lane: one track of a gel, blot or plate image: a lane region (the
// geometry, held by the kinds) with one profile per image channel, its
// name, number, id, flags and the modes its profiles follow.

#include "base/persist/load_data.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImgProfile;
class LaneRegion;
class ProfileData;

// Lane flags the profiles read.
enum : int32_t
{
    LANE_FLAG_VIEW_MINUS_BASE = 0x20000, // the view data is the work data minus the base data
    LANE_FLAG_OUTSIDE_VIEW = 0x40000,    // the view data is an outside (normalised) sample set
    LANE_FLAG_KEEP_GIVEN = 0x400000,     // samples given to the lane are not rebased
};

class Lane : public SV::LinkHdl, public XLoadData
{
public:
    using ProfilePtr = std::shared_ptr<ImgProfile>;

    ~Lane() override;

    virtual LaneRegion& GetLaneRegion() = 0;
    virtual const LaneRegion& GetLaneRegion() const = 0;

    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t f) { m_flags = f; }
    void AddFlags(int32_t f) { m_flags |= f; }
    void ClearFlags(int32_t f) { m_flags &= ~f; }
    bool HasAllFlags(int32_t f) const { return (m_flags & f) == f; }
    bool HasSomeFlags(int32_t f) const { return (m_flags & f) != 0; }
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& n) { m_name = n; }
    short GetNumber() const { return m_number; }
    virtual void SetNumber(short n) { m_number = n; }
    int32_t GetId() const { return m_id; }
    virtual void SetId(int32_t id) { m_id = id; }
    short GetLaneViewMode() const { return m_laneViewMode; }
    void SetLaneViewModeValue(short m) { m_laneViewMode = m; }
    short GetPeakPositionMode() const { return m_peakPositionMode; }
    void SetPeakPositionMode(short m) { m_peakPositionMode = m; }
    short GetBaseViewMode() const { return m_baseViewMode; }
    void SetBaseViewMode(short m) { m_baseViewMode = m; }

    std::vector<ProfilePtr>& Profiles() { return m_profiles; }
    const std::vector<ProfilePtr>& Profiles() const { return m_profiles; }
    // The index of the profile among the lane's channels; -1 when it is not one of them.
    int GetChannelIndex(const ImgProfile* profile) const;

    // Reverses every channel profile and turns the region round once.
    void ReverseData();
    // Rebuilds the view and smooth data of one channel's profile: from the
    // given samples (taken as they are in modes 2 to 4, else less the base
    // data when the lane shows the view minus the baseline), or from the
    // work data when none are given; then smoothed with the width. A
    // channel that names no profile is left alone.
    void SetLaneViewMode(const ProfileData& given, short mode, double smoothWidth, int channel);

protected:
    explicit Lane(int channels);
    Lane(const Lane&) = default;
    Lane& operator=(const Lane&) = default;

    int32_t m_flags = 0;
    SV::String m_name;
    short m_number = -1;
    int32_t m_id = -1;
    std::vector<ProfilePtr> m_profiles;
    short m_laneViewMode = 0;
    short m_peakPositionMode = 0;
    short m_baseViewMode = 1;
};
