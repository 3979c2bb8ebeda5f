#pragma once
// BaseSearcher: the base of baseline finders, with the tools they share.

#include <vector>

class BaseLine;

class BaseSearcher
{
public:
    virtual ~BaseSearcher();

protected:
    // Adds nodes at samples below the line between the nodes it has, until
    // it touches the data from below: between each pair of nodes the lower
    // convex hull of the samples there. Linear in the samples (a monotone
    // chain per segment, the samples being ordered by position). Needs at
    // least two nodes whose positions index the samples.
    static void AvoidBaseAboveData(BaseLine& baseline, const std::vector<double>& samples);
};
