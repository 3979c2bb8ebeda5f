#pragma once
// One band searched where the user clicks: on a lane in the image
// (PeakSearchAtImagePositionCommand) or at a position of the profile
// window (PeakSearchAtProfilePositionCommand). Both work on lane clones as
// the other lane commands do and are undone as "Search Single Peak".

#include "modules/lane-control/lane_commands.h"

#include "base/persist/xerror.h"

#include "platform/sv/geometry.h"

class ImgProfile;
class XMouse;

class SinglePeakSearchOnPositionCommand : public ChangeLaneCommand
{
public:
    // The band flag of a band the user set by a click.
    static constexpr int32_t BAND_FLAG_CLICKED = 0x20000000;

    explicit SinglePeakSearchOnPositionCommand(XData& data);
    SinglePeakSearchOnPositionCommand(const SinglePeakSearchOnPositionCommand&) = default;
    ~SinglePeakSearchOnPositionCommand() override;

    // The band found at the command's position into the profile; 1. The
    // lane's id is noted when the band list changed.
    int32_t SearchBandAtPosition(const PeakSearchInfo& finder, ImgProfile& profile, int32_t laneId);
    // The finder's error; 0 when it found a band or none.
    XERROR PlaceFoundBand(const PeakSearchInfo& finder, ImgProfile& profile);
    int32_t GetPosition() const { return m_position; }
    // The band of the whole profile whose extent holds the position (of
    // several the one whose maximum is nearest); empty without one.
    static PeakList BandUnder(const PeakSearchInfo& finder, const std::vector<double>& samples,
                              const std::vector<double>* second, int32_t position);

protected:
    // The trail, then the edited lanes into the list; false when nothing changed.
    bool Finish(bool changed);

    int32_t m_position = 0;
    int32_t m_profile = 0;
};

class PeakSearchAtImagePositionCommand : public SinglePeakSearchOnPositionCommand
{
public:
    PeakSearchAtImagePositionCommand(XData& data, const SV::T_POINT<short>& device);
    XCommand* clone() const override { return new PeakSearchAtImagePositionCommand(*this); }
    bool DoAction() override;

private:
    SV::T_POINT<short> m_device;
};

class PeakSearchAtProfilePositionCommand : public SinglePeakSearchOnPositionCommand
{
public:
    PeakSearchAtProfilePositionCommand(XData& data, short x);
    XCommand* clone() const override { return new PeakSearchAtProfilePositionCommand(*this); }
    bool DoAction() override;

private:
    short m_x;
};

// Null when the evaluation has no lane data.
PeakSearchAtProfilePositionCommand* CreatePeakSearchAtProfilePositionCommand(XData& data,
                                                                             const XMouse& mouse);
