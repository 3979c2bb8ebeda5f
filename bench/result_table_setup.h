// The array result table the table and command benchmarks measure, apart
// from the benchmark library so that a test can check its set-up: the
// result-table grid (60,000 spots, bench/array_setups.h) with the given
// channels of values in the grid and in every spot, integrated (and, for
// the commands, with a background and a normalised value), its rows made
// at the spot level. A filter array's table or a slide's; with a window,
// the table is shown as in the program: the table's document window is the
// evaluation's window of the table's part, its table window measures the
// text columns and repaints the rows after an update.
#pragma once

#include "bench/array_setups.h"

#include "array/grid/grid_dot.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "graphtable/documents/table_doc_window.h"
#include "graphtable/documents/table_draw_window.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <memory>
#include <vector>

namespace VexaBench {

struct ResultTable
{
    enum Kind
    {
        FILTER,
        SLIDE
    };
    XData data;
    // The table is one of the evaluation's parts, as in the program: its
    // window finds it there.
    GridDocData& table;
    TableDocWindow* window = nullptr;

    ResultTable(short channels, bool background, Kind kind = FILTER, bool windowed = false)
        : table(AddTable(data, kind))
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
        if (windowed) Show();
    }
    static GridDocData& AddTable(XData& data, Kind kind)
    {
        GridDocData* table =
            kind == SLIDE ? static_cast<GridDocData*>(new SlideResultsDocData(nullptr, 70, &data))
                          : new ArrayResultsDocData(nullptr, 70, &data);
        data.AddDocData(table);
        return *table;
    }
    // The table's document window on the screen's font, 1,000 x 700 pixels.
    void Show()
    {
        window = new TableDocWindow(nullptr, data, false);
        data.SetWindow(table.XId(), window, false);
        auto* rows = new TableMouseWindow(window, &table, &window->GetMouse());
        window->SetWindow(rows);
        rows->SetTableData(&table);
        window->SetOutputSizePixel(SV::T_SIZE<short>(1000, 700));
    }
    GridData& Grid() { return table.GetArrayData(); }
    std::vector<GridDot*> Dots() { return gridtest::Dots(table.GetArrayData()); }
    // The grid and how many of its spots are integrated and have a
    // background.
    SetUp Label()
    {
        SetUp setUp =
            SetUp()
                .Add(dynamic_cast<SlideResultsDocData*>(&table) ? "slide" : "filter array")
                .Grid(Grid())
                .Count(Grid().CountDotsWithProperty(&GridDot::IsIntegrated), "integrated")
                .Count(Grid().CountDotsWithProperty(&GridDot::HasBackground), "with a background");
        if (table.GetTableWindow()) setUp.Add("table window open");
        const XReport& report = table;
        if (const XColumn* sorted = table.GetColumns().ColumnById(report.GetSortColumnId()))
            setUp.Add(std::string("sorted by ") + sorted->GetHeader().GetStr() +
                      (report.GetSortDirection() < 0 ? " descending" : ""));
        return setUp;
    }
};

} // namespace VexaBench
