// The array result table the table and command benchmarks measure, apart
// from the benchmark library so that a test can check its set-up: the
// result-table grid (60,000 spots, bench/array_setups.h) with the given
// channels of values in the grid and in every spot, integrated (and, for
// the commands, with a background and a normalised value), its rows made
// at the spot level.
#pragma once

#include "bench/array_setups.h"

#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <memory>
#include <vector>

namespace VexaBench {

struct ResultTable
{
    XData data;
    ArrayResultsDocData table{nullptr, 70, &data};

    ResultTable(short channels, bool background)
    {
        GridData& grid = table.GetArrayData();
        grid = *ResultTableGrid();
        // The table's updates keep the spots' values at the grid's channel
        // count: the grid has as many as the spots.
        grid.SetChannels(channels);
        grid.InitGrid(15);
        int n = 0;
        for (GridDot* dot : gridtest::Dots(grid)) {
            dot->ResizeValues(channels);
            for (short c = 0; c < channels; ++c) {
                GridDotValues& v = dot->GetValues(c);
                v.SetArea(29);
                v.SetDiameter(7);
                v.SetIntegral(1000.0 + (n * 7919 + c * 31) % 60000);
                if (background) {
                    v.SetBackground(100.0 + (n + c) % 17);
                    v.SetNormalized(0.5 + (n % 101) / 100.0);
                }
            }
            ++n;
        }
        table.InitTable(nullptr, 1);
        table.ChangeEditLevel(3);
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
    }
    GridData& Grid() { return table.GetArrayData(); }
    std::vector<GridDot*> Dots() { return gridtest::Dots(table.GetArrayData()); }
    // The grid and how many of its spots are integrated and have a
    // background.
    SetUp Label()
    {
        return SetUp()
            .Grid(Grid())
            .Count(Grid().CountDotsWithProperty(&GridDot::IsIntegrated), "integrated")
            .Count(Grid().CountDotsWithProperty(&GridDot::HasBackground), "with a background");
    }
};

} // namespace VexaBench
