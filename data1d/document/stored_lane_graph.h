#pragma once
// The lane document data of a profile graph on its own, read and written
// without a module (the lane evaluation benchmark and its test, the lane
// document fuzz target): StandaloneLaneGraph has the three finder kinds
// present, so that stored finder settings are read into them, and no graph
// commands; StoredLaneGraph is the entry of a file that holds one.

#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "data1d/document/lane_graph_data.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"

#include <memory>

class StandaloneLaneGraph : public LaneGraphData
{
public:
    // halfWidth: the half width of a lane the lane finder starts with.
    explicit StandaloneLaneGraph(double halfWidth = 0)
    {
        SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(halfWidth));
        SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
        SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
    }
    XCommand* CreateGraphCommand(unsigned short) override { return nullptr; }
};

struct StoredLaneGraph : XLoadData
{
    explicit StoredLaneGraph(double halfWidth = 0) : graph(halfWidth) {}
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        graph.Registrate(list, mode, user);
    }

    StandaloneLaneGraph graph;
};
