#include "data1d/lane/line_lane.h"

#include "data1d/peak/peak.h"
#include "data1d/profile/line_img_profile.h"

#include "base/persist/load_list.h"
#include "gui/x_output.h"

LineLane::LineLane(int channels) : Lane(channels)
{
    Init(nullptr);
}

LineLane::LineLane(const LineLaneRegion& region, const char* name, int channels) : Lane(channels)
{
    if (name) SetName(name);
    Init(&region);
}

LineLane::LineLane(const LineLane& other) : Lane(other)
{
    Init(&other.m_region);
}

LineLane& LineLane::operator=(const LineLane& other)
{
    Lane::operator=(other);
    m_region = other.m_region;
    return *this;
}

LineLane::~LineLane() = default;

void LineLane::Init(const LaneRegion* region)
{
    const auto* line = dynamic_cast<const LineLaneRegion*>(region);
    m_region = line ? *line : LineLaneRegion();
    InitFromRegion();
}

std::shared_ptr<Lane> LineLane::Clone() const
{
    return std::make_shared<LineLane>(*this);
}

void LineLane::SetLaneRegion(const LaneRegion& region)
{
    m_region = LineLaneRegion(region);
}

void LineLane::SetLineLaneRegion(const LineLaneRegion& region)
{
    m_region = region;
}

void LineLane::SetNumber(short number)
{
    Lane::SetNumber(number);
    m_region.SetNumber(number);
}

void LineLane::SetId(int32_t id)
{
    Lane::SetId(id);
    m_region.SetId(id);
}

Lane::ProfilePtr LineLane::NewProfile()
{
    return std::make_shared<LineImgProfile>(this);
}

void LineLane::RegistrateRegion(XLoadList* list, short mode)
{
    if (mode == 1 || mode == 2)
        list->Registrate(
            501, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_region.Write(l, u); }));
    else
        list->Registrate(
            501, XLoadList::LoaderLink([this](XLoader* l, void* u) { m_region.Read(l, u); }));
}

bool LineLane::GetPeakLineForLabelPosOnImg(const Peak* band, DPoint& first, DPoint& second,
                                           short positionMode, bool flag) const
{
    double position = 0;
    if (!Peak::GetPeakPosition(&position, band, positionMode)) return false;
    return m_region.RelToLine(position, first, second, flag, 0.0);
}

void LineLane::DrawQuerLineOnImg(double position, XOutput& output, bool flag) const
{
    DPoint a, b;
    if (m_region.RelToLine(position, a, b, flag, 0.0)) output.DrawLine(a, b, true);
}
