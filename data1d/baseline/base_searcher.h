#pragma once
// BaseSearcher: the base of baseline finders, with the tools they share.
// The base searcher finds nothing.

#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

class BaseLine;

class BaseSearcher
{
public:
    virtual ~BaseSearcher();
    // Fills the baseline from the samples of the range (-1 as the end: to
    // the last sample); XERR_NOTPROCESSED and no change for the base class.
    virtual XERROR SearchBaseLine(const std::vector<double>& samples,
                                  const SV::T_RANGE<int32_t>& range, BaseLine& line);

protected:
    // Adds nodes at samples below the line between the nodes it has, until
    // it touches the data from below: between each pair of nodes the lower
    // convex hull of the samples there. Linear in the samples (a monotone
    // chain per segment, the samples being ordered by position). Needs at
    // least two nodes whose positions index the samples.
    static void AvoidBaseAboveData(BaseLine& baseline, const std::vector<double>& samples);
};
