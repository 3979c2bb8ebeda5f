/*
 * Keeps the XM lane finder's settings, writes and reads them as text and creates the searcher from
 * them. Half lane widths read from a text are adjusted so that the full width is a whole number of
 * pixels.
 */
#include "lanefind/params/xm_search_info.h"

#include "lanefind/params/parameter_text.h"
#include "lanefind/xm/lane_searcher_xm.h"

#include "base/string_util.h"

#include <cmath>

namespace {
const char* const kXmId = "LaneFinder0102";
}

LaneSearchInfo_XM::~LaneSearchInfo_XM() = default;

SV::String LaneSearchInfo_XM::GetSearcherName() const
{
    return SV::String(kXmId);
}

SV::String LaneSearchInfo_XM::GetParameter() const
{
    return StringUtil::StringPrintf("%s %ld %.12g %d %d", kXmId, long(GetMode()),
                                    GetHalfLaneWidthPixel(), int(m_sensitivity), m_fillIn ? 1 : 0);
}

void LaneSearchInfo_XM::SetParameter(const SV::String& text, bool common)
{
    using namespace ParameterText;
    // The lane width 2 w + 1 in whole pixels.
    const auto whole = [](double w) { return (std::floor(2 * w + 1 + 0.5) - 1) / 2; };
    const std::vector<std::string> t = Tokens(text);
    // A foreign text leaves the sensitivity and the fill-in choice as they were.
    if (!HasId(t, kXmId)) {
        LaneSearchInfo::SetParameter(text, common);
        // Another finder's width too, so that the text written reads back
        // the same.
        if (common) SetHalfLaneWidthPixel(whole(GetHalfLaneWidthPixel()));
        return;
    }
    SetMode(ToLong(Token(t, 1)));
    // For 4.3 the full width 9.6 rounds to 10, which gives 4.5; rounding 4.5 again changes
    // nothing.
    SetHalfLaneWidthPixel(whole(ToDouble(Token(t, 2))));
    m_sensitivity = ToLong(Token(t, 3));
    // A missing token reads as 0 and so turns the fill-in off, although a new set starts with it
    // on.
    m_fillIn = ToLong(Token(t, 4)) != 0;
}

std::shared_ptr<LaneSearchInfo> LaneSearchInfo_XM::Clone() const
{
    return std::make_shared<LaneSearchInfo_XM>(*this);
}

std::shared_ptr<LaneSearcher> LaneSearchInfo_XM::CreateLaneSearcher() const
{
    return std::make_shared<LaneSearcher_XM>(GetSearchRunDirection(), m_fillIn, m_sensitivity,
                                             GetLaneWidthPixel());
}
