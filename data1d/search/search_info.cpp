/*
 * Reads parameter texts and runs the searches that the parameter sets describe. A stored text is
 * split at blanks, its first token is compared with the finder's id, and SetParameter takes the
 * settings from it. To search, a set makes a new searcher through its virtual factory and returns
 * that searcher's answer. The search at a position builds on the range search, which it runs
 * twice: near the position, then over the whole profile.
 */
#include "data1d/search/search_info.h"

#include "data1d/baseline/base_searcher.h"
#include "data1d/peak/peak_list.h"

#include "base/persist/loader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

// ------------------------------------------------------- SearchParameter

std::vector<std::string> SearchParameter::Tokens(const SV::String& text)
{
    std::vector<std::string> out;
    const std::string s(text.GetStr());
    // Starting at the first non-blank means no empty token is ever stored: "  7  12 " gives "7"
    // and "12", and a text of blanks gives none. Only the space separates; a tab stays inside its
    // token.
    size_t from = s.find_first_not_of(' ');
    while (from != std::string::npos) {
        const size_t to = s.find(' ', from);
        out.push_back(s.substr(from, to == std::string::npos ? std::string::npos : to - from));
        from = to == std::string::npos ? to : s.find_first_not_of(' ', to);
    }
    return out;
}

bool SearchParameter::ReadLong(const std::string& token, int32_t& value)
{
    if (token.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    // The end must be the token's end, so "12x" is refused as a whole instead of being read as 12.
    if (errno != 0 || end != token.c_str() + token.size()) return false;
    if (v < INT32_MIN || v > int64_t(UINT32_MAX)) return false;
    // Values above INT32_MAX wrap to the negative number with the same bits: 4294967295 becomes
    // -1. This lets flag words written as unsigned be read back.
    value = int32_t(uint32_t(int64_t(v)));
    return true;
}

bool SearchParameter::ReadDouble(const std::string& token, double& value)
{
    if (token.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    // The finite test refuses "inf" and "nan" and also overflow such as "1e999", which strtod
    // returns as infinity.
    if (end != token.c_str() + token.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

// The first blank-separated token of the text.
std::string FirstToken(const SV::String& text)
{
    const std::vector<std::string> t = SearchParameter::Tokens(text);
    return t.empty() ? std::string() : t.front();
}

} // namespace

// ------------------------------------------------------------- SearchInfo

SearchInfo::~SearchInfo() = default;

SV::String SearchInfo::GetSearcherName() const
{
    return SV::String();
}

SV::String SearchInfo::GetParameter() const
{
    return SV::String();
}

void SearchInfo::SetParameter(const SV::String&, bool) {}

bool SearchInfo::HasParameter(const SV::String& text) const
{
    // The whole token must match, so the id "12" does not accept a text starting with "123".
    return FirstToken(text) == std::string(GetSearcherName().GetStr());
}

void SearchInfo::SetSearchLevel(short) {}

void SearchInfo::SetSmoothWidthPixel(double) {}

void SearchInfo::WriteParameter(XLoader* loader, void*)
{
    const SV::String text = GetParameter();
    loader->WriteStringItem(&text);
}

void SearchInfo::ReadParameter(XLoader* loader, void*)
{
    SV::String text;
    // Without a string item the present settings stay as they are. Passing true makes lane finders
    // take their shared flags and half width too.
    if (loader->ReadStringItem(&text) == 1) SetParameter(text, true);
}

// --------------------------------------------------------- BaseSearchInfo

BaseSearchInfo::~BaseSearchInfo() = default;

// Makes an object of exactly this class, so a derived set must override it or the clone loses its
// settings and its searcher.
std::shared_ptr<BaseSearchInfo> BaseSearchInfo::Clone() const
{
    return std::make_shared<BaseSearchInfo>(*this);
}

std::shared_ptr<BaseSearcher> BaseSearchInfo::CreateBaseSearcher() const
{
    return std::make_shared<BaseSearcher>();
}

XERROR BaseSearchInfo::SearchBaseLine(const std::vector<double>& samples,
                                      const SV::T_RANGE<int32_t>& range, BaseLine& line) const
{
    const std::shared_ptr<BaseSearcher> searcher = CreateBaseSearcher();
    if (!searcher) return XERR_NOTPROCESSED;
    return searcher->SearchBaseLine(samples, range, line);
}

// --------------------------------------------------------- PeakSearchInfo

PeakSearchInfo::~PeakSearchInfo() = default;

std::shared_ptr<PeakSearchInfo> PeakSearchInfo::Clone() const
{
    return std::make_shared<PeakSearchInfo>(*this);
}

std::shared_ptr<PeakSearcher> PeakSearchInfo::CreatePeakSearcher() const
{
    return std::make_shared<PeakSearcher>();
}

short PeakSearchInfo::GetSearchWidthPixel() const
{
    return 1;
}

XERROR PeakSearchInfo::SearchPeaksInRange(const std::vector<double>& samples,
                                          const std::vector<double>* second,
                                          const SV::T_RANGE<int32_t>& range, PeakList& list) const
{
    const std::shared_ptr<PeakSearcher> searcher = CreatePeakSearcher();
    if (!searcher) return XERR_NOTPROCESSED;
    return searcher->SearchPeaks(samples, second, range, list);
}

// Works in two passes: the window around the position picks a band, then a search of the whole
// profile supplies that band's full extent. The caller's list is touched only once a band has been
// found.
XERROR PeakSearchInfo::SearchPeakAtPos(const std::vector<double>& samples,
                                       const std::vector<double>* second, int32_t position,
                                       PeakList& list) const
{
    // 64 bits keep position - w and position + w from overflowing near the ends of the int32
    // range; the clamp then brings them back. Position 100 with width 1 searches 99 to 101.
    const int64_t w = GetSearchWidthPixel();
    const auto clamp32 = [](int64_t v) {
        return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
    };
    PeakList found;
    // What was found counts, not the search's answer.
    (void)SearchPeaksInRange(
        samples, second,
        SV::T_RANGE<int32_t>(clamp32(int64_t(position) - w), clamp32(int64_t(position) + w)),
        found);
    if (found.size() == 0) return XERR_NONE;
    const Peak* best = nullptr;
    double bestDistance = 0.0;
    for (const Peak& p : found) {
        // Distances are cut to whole samples, so for position 50 bands at 49.2 and 50.9 both count
        // as 0 and the earlier one in the list stays.
        const double d = std::trunc(std::fabs(p.GetEPos() - double(position)));
        if (!best || d < bestDistance) {
            // Points into found, which must therefore stay alive and unchanged until the band is
            // added at the end.
            best = &p;
            bestDistance = d;
        }
    }
    // The window only picks the band: a band found there begins no earlier
    // than the window, which would cut a band clicked inside off at the
    // window's start. The band is the one the whole profile's search gives
    // at the found band's maximum, with its whole extent.
    PeakList all;
    (void)SearchPeaksInRange(samples, second, SV::T_RANGE<int32_t>(0, -1), all);
    const Peak* whole = nullptr;
    for (const Peak& p : all) {
        // Only a band that covers the found maximum, both ends included, can be the same band. If
        // several do, the one with the nearest maximum wins, the first on a tie.
        if (best->GetMaxPos() < p.GetStart() || best->GetMaxPos() > p.GetEnd()) continue;
        if (!whole || std::abs(p.GetMaxPos() - best->GetMaxPos()) <
                          std::abs(whole->GetMaxPos() - best->GetMaxPos()))
            whole = &p;
    }
    if (!list) list = PeakList();
    // If the whole-profile search has no band over that maximum, the band goes in with the extent
    // seen in the window.
    list.AddPeak(whole ? *whole : *best);
    return XERR_NONE;
}

// ----------------------------------------------------------- PeakSearcher

PeakSearcher::~PeakSearcher() = default;

// Leaves the list alone. SearchPeakAtPos ignores this answer, sees an empty list and returns
// XERR_NONE.
XERROR PeakSearcher::SearchPeaks(const std::vector<double>&, const std::vector<double>*,
                                 const SV::T_RANGE<int32_t>&, PeakList&)
{
    return XERR_NOTPROCESSED;
}
