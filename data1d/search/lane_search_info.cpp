/*
 * Turns the settings shared by the lane finders into a lane search. Each search call on the
 * settings object has the virtual factory make a fresh searcher, lets it run on the rectangle and
 * returns its answer. The base factory hands over the run direction, worked out at that moment
 * from the flag bits and the direction vector. A concrete finder joins in by overriding the
 * factory, and Clone to keep its own type.
 */
#include "data1d/search/lane_search_info.h"

#include "base/geometry/d_direction.h"
#include "base/geometry/rounding.h"

// ----------------------------------------------------------- LaneSearcher

LaneSearcher::~LaneSearcher() = default;

XERROR LaneSearcher::SearchLanes(const GrayScaleImage&, const SV::T_RECTANGLE<int32_t>&, LaneList&)
{
    return XERR_NOTPROCESSED;
}

XERROR LaneSearcher::SearchLanesML(const GrayScaleData&, const XOutput&,
                                   const SV::T_RECTANGLE<int32_t>&, LaneList&)
{
    return XERR_NOTPROCESSED;
}

// --------------------------------------------------------- LaneSearchInfo

LaneSearchInfo::LaneSearchInfo(double halfWidth, int32_t flags)
    : m_flags(flags), m_halfWidth(halfWidth)
{
}

// Clone comes through here and so drops the vector: with bit 0x4000 set, the clone falls back to
// the other direction bits until SetRunDirection is called. Assignment does copy the vector.
LaneSearchInfo::LaneSearchInfo(const LaneSearchInfo& other)
    : SearchInfo(other), m_flags(other.m_flags), m_halfWidth(other.m_halfWidth)
{
}

LaneSearchInfo::~LaneSearchInfo() = default;

void LaneSearchInfo::SetParameter(const SV::String& text, bool common)
{
    if (!common) return;
    const std::vector<std::string> tokens = SearchParameter::Tokens(text);
    // Each token stands alone, so an unreadable flags token does not keep the half width from
    // being read. "5 8216 2.5" gives flags 0x2018 and half width 2.5.
    if (tokens.size() > 1) (void)SearchParameter::ReadLong(tokens[1], m_flags);
    if (tokens.size() > 2) (void)SearchParameter::ReadDouble(tokens[2], m_halfWidth);
}

std::shared_ptr<LaneSearchInfo> LaneSearchInfo::Clone() const
{
    return std::make_shared<LaneSearchInfo>(*this);
}

std::shared_ptr<LaneSearcher> LaneSearchInfo::CreateLaneSearcher() const
{
    return std::make_shared<LaneSearcher>(GetSearchRunDirection());
}

int32_t LaneSearchInfo::GetLaneWidthPixel() const
{
    // The 1 is the centre pixel: half width 2 gives 5, and 2.25 gives 5.5, rounded to 6.
    return GeometryRounding::RoundHalfAway(2 * m_halfWidth + 1);
}

bool LaneSearchInfo::ByVector(bool& horizontal) const
{
    // The vector (0, 0) means not set; horizontal is then left untouched, so callers must look at
    // the return value first.
    if (!HasMode(LANESEARCH_BY_VECTOR) || m_runDirection == DPoint(0, 0)) return false;
    horizontal = DDirection(m_runDirection).Is(DIR_HORIZONTAL);
    return true;
}

int LaneSearchInfo::GetSearchRunDirection() const
{
    bool horizontal = false;
    if (ByVector(horizontal)) return horizontal ? 1 : 0;
    // Bit 0x2000 is not consulted: whatever is not horizontal counts as vertical, so a search
    // always has a direction.
    return HasMode(LANESEARCH_HORIZONTAL) ? 1 : 0;
}

int LaneSearchInfo::GetManualRunDirection() const
{
    bool horizontal = false;
    if (ByVector(horizontal)) return horizontal ? 1 : 0;
    // Horizontal is tested first and wins when both bits are set (0x3000).
    if (HasMode(LANESEARCH_HORIZONTAL)) return LaneSearcher::HORIZONTAL;
    if (HasMode(LANESEARCH_VERTICAL)) return LaneSearcher::VERTICAL;
    return LaneSearcher::UNDECIDED;
}

XERROR LaneSearchInfo::SearchLanes(const GrayScaleImage& image,
                                   const SV::T_RECTANGLE<int32_t>& rect, LaneList& list) const
{
    const std::shared_ptr<LaneSearcher> searcher = CreateLaneSearcher();
    if (!searcher) return XERR_NOTPROCESSED;
    return searcher->SearchLanes(image, rect, list);
}

XERROR LaneSearchInfo::SearchLanesML(const GrayScaleData& image, const XOutput& output,
                                     const SV::T_RECTANGLE<int32_t>& rect, LaneList& list) const
{
    const std::shared_ptr<LaneSearcher> searcher = CreateLaneSearcher();
    if (!searcher) return XERR_NOTPROCESSED;
    return searcher->SearchLanesML(image, output, rect, list);
}
