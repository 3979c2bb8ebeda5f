/*
 * Gives a lane its straight or poly-line track: the line region converts positions along the
 * profile into cross lines on the image, for a band's label or for drawing. The constructors set
 * the region through Init, and Clone does so by way of the copy constructor.
 */
#include "data1d/lane/line_lane.h"

#include "data1d/peak/peak.h"
#include "data1d/profile/line_img_profile.h"

#include "base/persist/load_list.h"
#include "gui/x_output.h"

LineLane::LineLane(int channels) : LaneKind(channels)
{
    Init(nullptr);
}

LineLane::LineLane(const LineLaneRegion& region, const char* name, int channels)
    : LaneKind(channels, name)
{
    Init(&region);
}

LineLane::LineLane(const LineLane& other) : LaneKind(other)
{
    Init(&other.m_region);
}

LineLane::~LineLane() = default;

void LineLane::Init(const LaneRegion* region)
{
    InitRegion(dynamic_cast<const LineLaneRegion*>(region));
}

std::shared_ptr<Lane> LineLane::Clone() const
{
    return std::make_shared<LineLane>(*this);
}

Lane::ProfilePtr LineLane::NewProfile()
{
    return std::make_shared<LineImgProfile>(this);
}

void LineLane::RegistrateRegion(XLoadList* list, short mode)
{
    RegistrateLineLaneRegion(list, mode, 501, &m_region);
}

bool LineLane::GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                           short positionMode, bool flag) const
{
    double position = 0;
    // A null band or an unknown position mode ends here, with first and second unchanged.
    // Otherwise RelToLine turns the position into the two ends of a line.
    if (!Peak::GetPeakPosition(&position, band, positionMode)) return false;
    return m_region.RelToLine(position, first, second, flag, 0.0);
}

void LineLane::DrawQuerLineOnImg(double position, XOutput& output, bool flag) const
{
    DPoint a, b;
    if (m_region.RelToLine(position, a, b, flag, 0.0)) output.DrawLine(a, b, true);
}
