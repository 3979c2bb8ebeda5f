#pragma once
// Lane: one track of a gel, blot or plate image: a lane region (the
// geometry, held by the kinds) with one profile per image channel, its
// name, number, id, flags and the modes its profiles follow. The kinds are
// LineLane (straight and poly-line tracks), RadialLane (rings around an
// ellipse centre) and AngleLane (sectors between two angles).
//
// Channel indices outside the profile slots answer "none" (an empty
// profile, false, nothing done) instead of failing.

#include "base/geometry/d_point.h"
#include "base/persist/load_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ImgProfile;
class LaneRegion;
class LinXForm;
class Peak;
class ProfileData;
class XLoader;
class XLoadList;
class XOutput;

// Lane flags.
enum : int32_t
{
    LANE_FLAG_SELECTED = 0x8,   // selected in some channel (set just before writing)
    LANE_FLAG_ROW_TOTAL = 0x10, // band table rows besides the bands
    LANE_FLAG_ROW_SUM = 0x20,
    LANE_FLAG_ROW_REMAINDER = 0x40,
    LANE_FLAG_ROW_SEPARATOR = 0x80,
    LANE_FLAG_STUDY_MASK = 0xF00,       // study kind: 0x100 study 1, 0x200 study 2
    LANE_FLAG_SHOW_BANDS = 0x1000,      // bands in the profile graph
    LANE_FLAG_FILL_BANDS = 0x2000,      // filled band areas
    LANE_FLAG_BAND_EXTENT = 0x8000,     // band extents along the graph's edges
    LANE_FLAG_BASE_VIEW_MASK = 0x30000, // base view mode 1 (0x10000) or 2 (0x20000)
    LANE_FLAG_BASE_UNDER = 0x10000,
    LANE_FLAG_VIEW_MINUS_BASE = 0x20000, // the view data is the work data minus the base data
    LANE_FLAG_OUTSIDE_VIEW = 0x40000,    // the view data is an outside (normalised) sample set
    LANE_FLAG_WRITE_NAME = 0x200000,     // the lane's name in the profile graph
    LANE_FLAG_KEEP_GIVEN = 0x400000,     // samples given to the lane are not rebased
};

// Stored-form tags of the lane kinds in a lane list: the current form and
// the older single-channel one.
enum : short
{
    LANE_TAG_LINE = 611,
    LANE_TAG_RADIAL = 612,
    LANE_TAG_ANGLE = 613,
    LANE_TAG_LINE_OLD = 601,
    LANE_TAG_RADIAL_OLD = 609,
    LANE_TAG_ANGLE_OLD = 610,
};

class Lane : public SV::LinkHdl, public XLoadData
{
public:
    using ProfilePtr = std::shared_ptr<ImgProfile>;

    ~Lane() override;

    // A new shared lane of the same kind: a copy with cloned profiles.
    virtual std::shared_ptr<Lane> Clone() const = 0;
    virtual LaneRegion& GetLaneRegion() = 0;
    virtual const LaneRegion& GetLaneRegion() const = 0;
    // The lane shares the region's data from now on.
    virtual void SetLaneRegion(const LaneRegion& region) = 0;
    // Store the value in the lane; the kinds also write it into their
    // region's data (made unique first).
    virtual void SetNumber(short number) = 0;
    virtual void SetId(int32_t id) = 0;
    // The tag under which a lane list stores the lane.
    virtual short GetRegistrateTag() const = 0;
    // The line from which a band label is placed on the image; false when
    // the band has no position or it lies outside the lane. The integer
    // form rounds halves away from zero.
    bool GetPeakLineForLabelPosOnImg(const Peak* band, SV::T_POINT<int32_t>& first,
                                     SV::T_POINT<int32_t>& second, short positionMode,
                                     bool flag) const;
    virtual bool GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                             short positionMode, bool flag) const = 0;
    // The line across the lane at a profile position; nothing outside it.
    virtual void DrawQuerLineOnImg(double position, XOutput& output, bool flag) const = 0;

    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t f) { m_flags = f; }
    void AddFlags(int32_t f) { m_flags |= f; }
    void ClearFlags(int32_t f) { m_flags &= ~f; }
    // Flags = bits inside mask, the old flags outside it.
    void SetFlagsInPattern(int32_t mask, int32_t bits)
    {
        m_flags = (m_flags & ~mask) | (bits & mask);
    }
    bool HasAllFlags(int32_t f) const { return (m_flags & f) == f; }
    bool HasSomeFlags(int32_t f) const { return (m_flags & f) != 0; }
    const SV::String& GetName() const { return m_name; }
    void SetName(const SV::String& n) { m_name = n; }
    short GetNumber() const { return m_number; }
    int32_t GetId() const { return m_id; }

    int GetChannelCount() const { return int(m_profiles.size()); }
    // The slot of a channel; an empty profile for a channel outside the slots.
    ProfilePtr& GetImgProfile(int channel);
    const ProfilePtr& GetImgProfile(int channel) const;
    // Replaces the slot; false (nothing done) for a channel outside the slots.
    bool SetImgProfile(int channel, const ProfilePtr& profile);
    std::vector<ProfilePtr>& GetProfileList() { return m_profiles; }
    const std::vector<ProfilePtr>& GetProfileList() const { return m_profiles; }
    void SetProfileList(const std::vector<ProfilePtr>& list) { m_profiles = list; }
    std::vector<ProfilePtr>::iterator begin() { return m_profiles.begin(); }
    std::vector<ProfilePtr>::iterator end() { return m_profiles.end(); }
    std::vector<ProfilePtr>::const_iterator begin() const { return m_profiles.begin(); }
    std::vector<ProfilePtr>::const_iterator end() const { return m_profiles.end(); }
    // Empty slots up to the channel count get new empty profiles of the
    // lane's kind, so that every channel loop finds a profile.
    void PadProfiles(int channels);

    // Channel -1: any channel's profile selected; false outside the slots.
    bool IsSelected(int channel) const;
    // Channel -1: every profile.
    void SetSelected(int channel, bool selected);
    // The index of the profile among the lane's channels; -1 when it is not one of them.
    int GetChannelIndex(const ImgProfile* profile) const;
    // Bands over all channels.
    long GetPeakCount() const;

    short GetLaneViewMode() const { return m_laneViewMode; }
    short GetBaseViewMode() const { return m_baseViewMode; }
    void SetBaseViewMode(short m) { m_baseViewMode = m; }
    short GetPeakPositionMode() const { return m_peakPositionMode; }
    // Stored, and handed to every profile's band list.
    void SetPeakPositionMode(short mode);
    // Handed to every profile; the lane keeps no work mode.
    void SetWorkMode(short mode);

    // Reverses every channel profile and turns the region round once.
    void ReverseData();
    // Rebuilds the view and smooth data of one channel's profile: from the
    // given samples (taken as they are in modes 2 to 4, else less the base
    // data when the lane shows the view minus the baseline), or from the
    // work data when none are given; then smoothed with the width. A
    // channel that names no profile is left alone.
    void SetLaneViewMode(const ProfileData& given, short mode, double smoothWidth, int channel);

    void Translate(const LinXForm& xform);
    bool Is(short direction) const;
    bool IsVertical() const;
    bool IsHorizontal() const;

    // The band's cross line at its position (Peak::GetPeakPosition).
    void DrawPeakLine(const Peak* band, XOutput& output, short positionMode, bool flag) const;

    // The current stored form: modes 1 and 2 write, 0 and 3 read.
    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    explicit Lane(int channels);
    Lane(const Lane& other);
    Lane& operator=(const Lane& other);

    // A new empty profile of the lane's kind for this lane.
    virtual ProfilePtr NewProfile() = 0;
    // The region's loader-link entry (501).
    virtual void RegistrateRegion(XLoadList* list, short mode) = 0;
    // Defaults of every field; the profile slots stay.
    void Init();
    // Id and number from the region, empty slots filled with new profiles.
    void InitFromRegion();
    // The older single-channel form: the slots become one new profile.
    void Registrate410(XLoadList* list, short mode, void* user);
    // One stored channel (504) read into a new profile of the lane's kind.
    void LoadChannel(XLoader* loader, void* user);

    int32_t m_flags = 0;
    SV::String m_name;
    short m_number = -1;
    int32_t m_id = -1;
    std::vector<ProfilePtr> m_profiles;
    short m_laneViewMode = 0;
    short m_peakPositionMode = 0;
    short m_baseViewMode = 1;
};

// The lane's stored value; for the kinds' own overrides.
inline void Lane::SetNumber(short number)
{
    m_number = number;
}
inline void Lane::SetId(int32_t id)
{
    m_id = id;
}
