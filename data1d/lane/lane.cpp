/*
 * Holds what the lane kinds have in common: one profile slot per channel, the lane's name, number,
 * id, flags and view modes, and their storage. The derived kinds supply the region, the profiles
 * (NewProfile), the line drawn for a band and the region's stored entries. A slot may be empty, so
 * the loops over the channels test the pointer first. Registrate stores a record per channel,
 * while Registrate410 puts the fields of a single profile directly into the lane's record.
 */
#include "data1d/lane/lane.h"

#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "data1d/profile/profile_data.h"

#include "base/geometry/rounding.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/lanes/lane_region.h"

#include <algorithm>

// A negative count gives no slots. The slots start empty because NewProfile cannot reach the
// derived kind from here; InitFromRegion or PadProfiles fills them later.
Lane::Lane(int channels) : m_profiles(size_t(std::max(channels, 0))) {}

// The modes travel with the copy as they do with assignment and storage.
Lane::Lane(const Lane& other)
    : SV::LinkHdl(other), XLoadData(other), m_flags(other.m_flags), m_name(other.m_name),
      m_number(other.m_number), m_id(other.m_id), m_laneViewMode(other.m_laneViewMode),
      m_peakPositionMode(other.m_peakPositionMode), m_baseViewMode(other.m_baseViewMode)
{
    // The profiles are cloned for this lane, and an empty slot stays empty so that the others keep
    // their channel index.
    m_profiles.reserve(other.m_profiles.size());
    for (const ProfilePtr& p : other.m_profiles)
        m_profiles.push_back(p ? p->Clone(this) : ProfilePtr());
}

Lane& Lane::operator=(const Lane& other)
{
    if (this == &other) return *this;
    m_flags = other.m_flags;
    m_name = other.m_name;
    m_number = other.m_number;
    m_id = other.m_id;
    // Shares the profile objects with the other lane, where the copy constructor clones them: a
    // change made to a profile through one lane shows in both.
    m_profiles = other.m_profiles;
    m_laneViewMode = other.m_laneViewMode;
    m_peakPositionMode = other.m_peakPositionMode;
    m_baseViewMode = other.m_baseViewMode;
    return *this;
}

Lane::~Lane() = default;

// Resets the lane's own fields to "not assigned" and leaves the profile slots and the region as
// they are.
void Lane::Init()
{
    m_flags = 0;
    m_name = SV::String();
    m_number = -1;
    m_id = -1;
    m_laneViewMode = 0;
    m_peakPositionMode = 0;
    m_baseViewMode = 1;
}

void Lane::InitFromRegion()
{
    // The region holds these values already: storing them in the lane
    // only keeps the region's data shared with its other holders.
    const LaneRegion& region = GetLaneRegion();
    // The Lane:: qualifier bypasses any override in a derived kind, so that the values just read
    // are not sent back to the region.
    Lane::SetId(region.GetId());
    Lane::SetNumber(region.GetNumber());
    for (ProfilePtr& p : m_profiles)
        if (!p) p = NewProfile();
}

Lane::ProfilePtr& Lane::GetImgProfile(int channel)
{
    // Callers get a reference they may assign to. Resetting the spare slot on every miss keeps a
    // profile assigned to it earlier from turning up as the answer for a channel that does not
    // exist.
    static thread_local ProfilePtr none;
    if (channel < 0 || size_t(channel) >= m_profiles.size()) {
        none.reset();
        return none;
    }
    return m_profiles[size_t(channel)];
}

const Lane::ProfilePtr& Lane::GetImgProfile(int channel) const
{
    static const ProfilePtr none;
    if (channel < 0 || size_t(channel) >= m_profiles.size()) return none;
    return m_profiles[size_t(channel)];
}

// Does not add slots: a channel beyond the count answers false. A null profile is accepted and
// empties the slot.
bool Lane::SetImgProfile(int channel, const ProfilePtr& profile)
{
    if (channel < 0 || size_t(channel) >= m_profiles.size()) return false;
    m_profiles[size_t(channel)] = profile;
    return true;
}

void Lane::PadProfiles(int channels)
{
    // Grows but does not shrink: a lane with 3 channels asked for 2 keeps 3, and its empty slots
    // are filled all the same.
    if (channels > GetChannelCount()) m_profiles.resize(size_t(channels));
    for (ProfilePtr& p : m_profiles)
        if (!p) p = NewProfile();
}

bool Lane::IsSelected(int channel) const
{
    // Channel -1 asks whether at least one profile is selected, whereas SetSelected with -1
    // changes all of them.
    if (channel == -1)
        return std::any_of(m_profiles.begin(), m_profiles.end(),
                           [](const ProfilePtr& p) { return p && p->IsSelected(); });
    const ProfilePtr& p = GetImgProfile(channel);
    return p && p->IsSelected();
}

void Lane::SetSelected(int channel, bool selected)
{
    if (channel == -1) {
        for (const ProfilePtr& p : m_profiles)
            if (p) p->SetSelected(selected);
        return;
    }
    if (const ProfilePtr& p = GetImgProfile(channel)) p->SetSelected(selected);
}

int Lane::GetChannelIndex(const ImgProfile* profile) const
{
    // Compares addresses, so a null profile finds the first empty slot.
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == profile) return int(i);
    return -1;
}

long Lane::GetPeakCount() const
{
    long n = 0;
    for (const ProfilePtr& p : m_profiles)
        if (p) n += p->GetPeakCount();
    return n;
}

void Lane::SetPeakPositionMode(short mode)
{
    // Kept in the lane as well as passed on, since profiles without a band list are skipped here.
    m_peakPositionMode = mode;
    for (const ProfilePtr& p : m_profiles)
        if (p && p->m_peaks) p->m_peaks.SetPeakPositionMode(mode);
}

void Lane::SetWorkMode(short mode)
{
    for (const ProfilePtr& p : m_profiles)
        if (p) p->SetWorkMode(mode);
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
    // Builds one channel's view samples and then its smooth ones. The mode only helps to choose
    // the branch; m_laneViewMode is not changed here.
    if (channel < 0 || size_t(channel) >= m_profiles.size() || !m_profiles[size_t(channel)]) return;
    ImgProfile& p = *m_profiles[size_t(channel)];
    const bool base = p.m_base.HasValues();
    if (given.HasValues() && mode >= 2 && mode <= 4) {
        p.m_view = given;
        AddFlags(LANE_FLAG_OUTSIDE_VIEW);
    } else {
        ClearFlags(LANE_FLAG_OUTSIDE_VIEW);
        if (given.HasValues()) {
            // True when the profile has a baseline, VIEW_MINUS_BASE is set and KEEP_GIVEN is not:
            // with both flags set the masked value differs from VIEW_MINUS_BASE alone, and the
            // given samples stay as they are.
            const bool minus =
                base && (m_flags & (LANE_FLAG_VIEW_MINUS_BASE | LANE_FLAG_KEEP_GIVEN)) ==
                            LANE_FLAG_VIEW_MINUS_BASE;
            p.m_view = minus ? given - p.m_base : given;
        } else {
            p.m_view =
                base && HasSomeFlags(LANE_FLAG_VIEW_MINUS_BASE) ? p.m_work - p.m_base : p.m_work;
        }
        // Not done for samples taken over in modes 2 to 4, which leave the profile's map alone.
        p.m_map.SetMap(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    }
    p.m_smooth = p.m_view;
    // a smoothing that fails leaves the view samples as the smooth ones
    (void)p.SetSmoothWidth(smoothWidth);
}

void Lane::Translate(const LinXForm& xform)
{
    // Moves the region only; the profiles keep their samples.
    GetLaneRegion().Translate(xform);
}

bool Lane::Is(short direction) const
{
    return GetLaneRegion().Is(direction);
}

bool Lane::IsVertical() const
{
    return GetLaneRegion().IsVertical(false);
}

bool Lane::IsHorizontal() const
{
    return GetLaneRegion().IsHorizontal(false);
}

void Lane::DrawPeakLine(const Peak* band, XOutput& output, short positionMode, bool flag) const
{
    // The position mode picks the band's position, and the derived kind's DrawQuerLineOnImg gives
    // the line its shape. A band without a position draws nothing.
    double position = 0;
    if (Peak::GetPeakPosition(&position, band, positionMode))
        DrawQuerLineOnImg(position, output, flag);
}

bool Lane::GetPeakLineForLabelPosOnImg(const Peak* band, SV::T_POINT<int32_t>& first,
                                       SV::T_POINT<int32_t>& second, short positionMode,
                                       bool flag) const
{
    DPoint a, b;
    if (!GetPeakLineForLabelPosOnImg(band, a, b, positionMode, flag)) return false;
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. On failure above, both points stay
    // unchanged.
    first = SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(a.X()),
                                 GeometryRounding::RoundHalfAway(a.Y()));
    second = SV::T_POINT<int32_t>(GeometryRounding::RoundHalfAway(b.X()),
                                  GeometryRounding::RoundHalfAway(b.Y()));
    return true;
}

// ------------------------------------------------------------------ storage

void Lane::LoadChannel(XLoader* loader, void*)
{
    ProfilePtr p = NewProfile();
    // Runs once per stored channel and appends, so slots already present stay in front. A channel
    // that fails to read is dropped, and those after it move down one index.
    if (loader->Read(p.get()) == XERR_NONE) m_profiles.push_back(p);
}

void Lane::Registrate(XLoadList* list, short mode, void*)
{
    const bool writing = mode == 1 || mode == 2;
    list->Registrate(101, &m_flags);
    list->Registrate(103, &m_name);
    list->Registrate(104, &m_id);
    list->Registrate(106, &m_number);
    list->Registrate(201, &m_laneViewMode);
    list->Registrate(302, &m_baseViewMode);
    if (writing) {
        // An empty slot leaves no entry: slots A, empty, B are stored as two channels.
        for (const ProfilePtr& p : m_profiles)
            if (p) list->Registrate(504, p.get());
    } else {
        list->Registrate(504, XLoadList::LoaderLink(this, &Lane::LoadChannel));
    }
    RegistrateRegion(list, mode);
}

void Lane::Registrate410(XLoadList* list, short mode, void*)
{
    const bool reading = mode == 0 || mode == 3;
    // Reading replaces the slots by one new profile; writing stores the
    // first channel and leaves the slots alone.
    if (reading || m_profiles.empty() || !m_profiles.front()) {
        m_profiles.clear();
        m_profiles.push_back(NewProfile());
    }
    // The entries below keep addresses inside this profile, so it has to stay alive until the list
    // is done with them.
    ImgProfile& p = *m_profiles.front();
    list->Registrate(101, &m_flags);
    list->Registrate(103, &m_name);
    list->Registrate(104, &m_id);
    list->Registrate(106, &m_number);
    // Samples (102) and baseline (301) take part in modes 0 and 1 only; modes 2 and 3 pass over
    // both.
    if (mode == 0) list->Registrate(102, XLoadList::LoaderLink(&p, &ImgProfile::LoadRaw));
    if (mode == 1) list->Registrate(102, XLoadList::LoaderLink(&p, &ImgProfile::SaveRaw));
    list->Registrate(201, &m_laneViewMode);
    list->Registrate(202, &p.m_smoothWidth);
    // A profile without base nodes gets no 301 entry at all.
    if (mode == 1 && p.HasBaseNodes())
        list->Registrate(301, XLoadList::RegisterLink(&p.m_baseLine, &BaseLine::Registrate));
    if (mode == 0) list->Registrate(301, XLoadList::LoaderLink(&p, &ImgProfile::LoadBase));
    list->Registrate(302, &m_baseViewMode);
    list->Registrate(414, &p.m_total);
    list->Registrate(415, &p.m_sum);
    list->Registrate(416, &p.m_remainder);
    list->Registrate(417, &p.m_defaultReference);
    list->Registrate(418, &p.m_percentReference);
    // Gives the profile a band list before its address is registered under 401.
    if (!p.m_peaks) p.m_peaks = PeakList();
    list->Registrate(401, &p.m_peaks);
    RegistrateRegion(list, mode);
    list->Registrate(503, p.ResolutionField());
    if (reading) list->RegistrateNotify(XLoadList::RegisterLink(&p, &ImgProfile::AfterLoad));
}
