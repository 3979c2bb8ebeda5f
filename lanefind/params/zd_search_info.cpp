/*
 * Turns three finder parameter sets into one-line texts and back, and builds searchers from their
 * current values. GetParameter writes the finder's identifier first and the values after it;
 * SetParameter splits such a text and picks the values by token position, so a change to one
 * format string needs the same change in its reader. Clone copies the whole set, including what
 * the text leaves out.
 */
#include "lanefind/params/zd_search_info.h"

#include "lanefind/params/parameter_text.h"
#include "lanefind/zd/base_searcher_zd.h"
#include "lanefind/zd/lane_searcher_zd.h"
#include "lanefind/zd/peak_searcher_zd.h"

#include "base/string_util.h"

#include <algorithm>
#include <climits>

namespace {

// These identifiers both name the finder and open its parameter text, and SetParameter checks them
// before it reads a value. Changing one means texts written earlier no longer match.
const char* const kZdBaseId = "BaseFinder1099";
const char* const kZdPeakId = "PeakFinder1099";
const char* const kZdLaneId = "LaneFinder1099";

} // namespace

// ------------------------------------------------------ BaseSearchInfo_ZD

BaseSearchInfo_ZD::BaseSearchInfo_ZD(long smoothWidth, short searchLevel)
    : m_smoothWidth(ParameterText::Clamp32(smoothWidth)), m_searchLevel(searchLevel)
{
}

BaseSearchInfo_ZD::~BaseSearchInfo_ZD() = default;

SV::String BaseSearchInfo_ZD::GetSearcherName() const
{
    return SV::String(kZdBaseId);
}

SV::String BaseSearchInfo_ZD::GetParameter() const
{
    return StringUtil::StringPrintf("%s %d, %d", kZdBaseId, int(m_smoothWidth), int(m_searchLevel));
}

void BaseSearchInfo_ZD::SetParameter(const SV::String& text, bool)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    // A text with another identifier leaves both values as they were, and the caller gets no sign
    // of it.
    if (!HasId(t, kZdBaseId)) return;
    m_smoothWidth = Round(ToDouble(Token(t, 1)));
    // Adding one half before the cut to a whole number rounds a non-negative level to the nearest:
    // 1.6 becomes 2.1 and then 2.
    m_searchLevel = TruncateShort(ToDouble(Token(t, 2)) + 0.5);
}

std::shared_ptr<BaseSearchInfo> BaseSearchInfo_ZD::Clone() const
{
    return std::make_shared<BaseSearchInfo_ZD>(*this);
}

std::shared_ptr<BaseSearcher> BaseSearchInfo_ZD::CreateBaseSearcher() const
{
    return std::make_shared<BaseSearcher_ZD>(m_smoothWidth, m_searchLevel);
}

void BaseSearchInfo_ZD::SetSmoothWidthPixel(long width)
{
    m_smoothWidth = ParameterText::Clamp32(width);
}

// ------------------------------------------------------ PeakSearchInfo_ZD

PeakSearchInfo_ZD::PeakSearchInfo_ZD(long smoothWidth, short searchLevel, short slopeLevel)
    : m_smoothWidth(ParameterText::Clamp32(smoothWidth)), m_searchLevel(searchLevel),
      m_slopeLevel(slopeLevel)
{
}

PeakSearchInfo_ZD::~PeakSearchInfo_ZD() = default;

SV::String PeakSearchInfo_ZD::GetSearcherName() const
{
    return SV::String(kZdPeakId);
}

SV::String PeakSearchInfo_ZD::GetParameter() const
{
    // The g after each of the first two numbers is literal text, not part of the format specifier.
    return StringUtil::StringPrintf("%s %dg %dg %ld", kZdPeakId, int(m_smoothWidth),
                                    int(m_searchLevel), long(GetManualMode()));
}

void PeakSearchInfo_ZD::SetParameter(const SV::String& text, bool)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    // The slope level is not in the text, so it keeps its previous value even when the identifier
    // matches.
    if (!HasId(t, kZdPeakId)) return;
    m_smoothWidth = Round(ToDouble(Token(t, 1)));
    m_searchLevel = TruncateShort(ToDouble(Token(t, 2)) + 0.5);
    SetManualMode(ToLong(Token(t, 3)));
}

std::shared_ptr<PeakSearchInfo> PeakSearchInfo_ZD::Clone() const
{
    return std::make_shared<PeakSearchInfo_ZD>(*this);
}

std::shared_ptr<PeakSearcher> PeakSearchInfo_ZD::CreatePeakSearcher() const
{
    return std::make_shared<PeakSearcher_ZD>(m_smoothWidth, m_searchLevel, m_slopeLevel);
}

short PeakSearchInfo_ZD::GetSearchWidthPixel() const
{
    // Widened to 64 bits before doubling, because twice a width above 1073741823 would overflow 32
    // bits.
    return ParameterText::ToShort(2 * int64_t(m_smoothWidth));
}

void PeakSearchInfo_ZD::SetSmoothWidthPixel(long width)
{
    m_smoothWidth = ParameterText::Clamp32(width);
}

// ------------------------------------------------------ LaneSearchInfo_ZD

LaneSearchInfo_ZD::LaneSearchInfo_ZD(double halfWidth, long flags, long smoothWidth,
                                     short searchLevel)
    : LaneSearchInfo(halfWidth, ParameterText::Clamp32(flags)),
      m_smoothWidth(ParameterText::Clamp32(smoothWidth)), m_searchLevel(searchLevel)
{
}

LaneSearchInfo_ZD::~LaneSearchInfo_ZD() = default;

SV::String LaneSearchInfo_ZD::GetSearcherName() const
{
    return SV::String(kZdLaneId);
}

SV::String LaneSearchInfo_ZD::GetParameter() const
{
    // The literal 1 fills token 3, which keeps the smoothing width at token 4 and the level at
    // token 5. Flags 0, half width 12.5, smoothing 3 and level 2 give "LaneFinder1099 0 12.5 1 3
    // 2". The half width keeps 12 significant digits, so a longer fraction does not come back
    // exactly.
    return StringUtil::StringPrintf("%s %ld %.12g 1 %d %d", kZdLaneId, long(GetMode()),
                                    GetHalfLaneWidthPixel(), int(m_smoothWidth),
                                    int(m_searchLevel));
}

void LaneSearchInfo_ZD::SetParameter(const SV::String& text, bool common)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    if (!HasId(t, kZdLaneId)) {
        // Unlike the other two sets, this one passes a foreign text on to the base class; no
        // smoothing width is read from it here.
        LaneSearchInfo::SetParameter(text, common);
        return;
    }
    SetMode(ToLong(Token(t, 1)));
    SetHalfLaneWidthPixel(ToDouble(Token(t, 2)));
    // Token 3, the constant 1, is skipped on purpose.
    m_smoothWidth = Round(ToDouble(Token(t, 4)));
    // Read as an integer, not rounded through a double as in the other two sets.
    m_searchLevel = ToShort(ToLong(Token(t, 5)));
}

std::shared_ptr<LaneSearchInfo> LaneSearchInfo_ZD::Clone() const
{
    return std::make_shared<LaneSearchInfo_ZD>(*this);
}

std::shared_ptr<LaneSearcher> LaneSearchInfo_ZD::CreateLaneSearcher() const
{
    return std::make_shared<LaneSearcher_ZD>(GetSearchRunDirection(), GetHalfLaneWidthPixel(),
                                             m_smoothWidth, m_searchLevel);
}

void LaneSearchInfo_ZD::SetSmoothWidthPixel(long width)
{
    m_smoothWidth = ParameterText::Clamp32(width);
}
