#pragma once
// The outside of every finder: a parameter set (SearchInfo and its band and
// baseline kinds) that holds the finder's settings as one text of
// blank-separated tokens (token 0 the finder's id), stores that text and
// creates the matching searcher; and the searchers that run a search. The
// base classes are complete: their searchers find nothing and answer
// XERR_NOTPROCESSED. The finder library derives the concrete finders. The
// lane finders' kind is in lane_search_info.h, the baseline searcher in
// data1d/baseline/base_searcher.h.

#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseLine;
class BaseSearcher;
class PeakList;
class PeakSearcher;
class XLoader;

// Reading parameter texts: the finders' texts come from evaluation files.
namespace SearchParameter {
// The blank-separated tokens of a text (runs of blanks separate once).
std::vector<std::string> Tokens(const SV::String& text);
// The whole token as a decimal 32-bit long (values up to 0xFFFFFFFF taken
// as their bits); false, value unchanged, for anything else.
bool ReadLong(const std::string& token, int32_t& value);
// The whole token as a finite double; false, value unchanged, otherwise.
bool ReadDouble(const std::string& token, double& value);
} // namespace SearchParameter

class SearchInfo : public SV::LinkHdl
{
public:
    SearchInfo() = default;
    SearchInfo(const SearchInfo&) = default;
    SearchInfo& operator=(const SearchInfo&) = default;
    ~SearchInfo() override;

    // The finder's id; empty for the base classes.
    virtual SV::String GetSearcherName() const;
    // The settings as one text; empty for the base classes.
    virtual SV::String GetParameter() const;
    virtual void SetParameter(const SV::String& text, bool common);
    // The text's first blank-separated token is this finder's id.
    virtual bool HasParameter(const SV::String& text) const;
    virtual void SetSearchLevel(short level);
    virtual void SetSmoothWidthPixel(double width);

    // The parameter text as one string item, and back through SetParameter.
    void WriteParameter(XLoader* loader, void* user);
    void ReadParameter(XLoader* loader, void* user);
};

class BaseSearchInfo : public SearchInfo
{
public:
    BaseSearchInfo() = default;
    BaseSearchInfo(const BaseSearchInfo&) = default;
    ~BaseSearchInfo() override;

    virtual std::shared_ptr<BaseSearchInfo> Clone() const;
    virtual std::shared_ptr<BaseSearcher> CreateBaseSearcher() const;

    // Runs the searcher this set creates; XERR_NOTPROCESSED without one.
    XERROR SearchBaseLine(const std::vector<double>& samples, const SV::T_RANGE<int32_t>& range,
                          BaseLine& line) const;
};

class PeakSearchInfo : public SearchInfo
{
public:
    PeakSearchInfo() = default;
    PeakSearchInfo(const PeakSearchInfo&) = default;
    ~PeakSearchInfo() override;

    int32_t GetManualMode() const { return m_manualMode; }
    void SetManualMode(int32_t mode) { m_manualMode = mode; }

    virtual std::shared_ptr<PeakSearchInfo> Clone() const;
    virtual std::shared_ptr<PeakSearcher> CreatePeakSearcher() const;
    // Half width of the window SearchPeakAtPos searches; 1 for the base class.
    virtual short GetSearchWidthPixel() const;

    XERROR SearchPeaksInRange(const std::vector<double>& samples, const std::vector<double>* second,
                              const SV::T_RANGE<int32_t>& range, PeakList& list) const;
    // Adds the band found nearest to the position (by its exact position)
    // within the search width, with the extent the search of the whole
    // profile gives it, and resorts the list; nothing when none is found.
    // Always 0: the search's own answer is not passed on.
    XERROR SearchPeakAtPos(const std::vector<double>& samples, const std::vector<double>* second,
                           int32_t position, PeakList& list) const;

private:
    int32_t m_manualMode = 0;
};

class PeakSearcher
{
public:
    virtual ~PeakSearcher();
    // Adds the bands found in the range (-1 as the end: to the last sample).
    virtual XERROR SearchPeaks(const std::vector<double>& samples,
                               const std::vector<double>* second, const SV::T_RANGE<int32_t>& range,
                               PeakList& list);
};
