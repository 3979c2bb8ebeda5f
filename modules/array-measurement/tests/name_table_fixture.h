#pragma once
// The grids the name-table tests import into: one block at the root,
// fields of blocks, numbered blocks with turned spots; the spots of a grid
// with their spotting matrices.

#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/tests/grid_test_util.h"
#include "modules/array-measurement/grid_doc_data.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace nametabletest {

// A grid whose root holds one spotting matrix (no fields, no blocks).
inline std::unique_ptr<GridData> SingleBlock(short rows, short cols)
{
    auto grid = std::make_unique<GridData>();
    GridField& root = grid->GetField();
    root.ClearFlags(GridEntry::EMPTY);
    const gridtest::LRect outline(10, 10, 149, 109);
    const gridtest::LPoint corners[4] = {outline.TopLeft(), outline.BottomLeft(),
                                         outline.BottomRight(), outline.TopRight()};
    root.SetEdges(corners);
    root.SetSpotting(gridtest::Spotting(rows, cols, 3), grid.get());
    grid->InitGrid(15);
    grid->UnselectAll();
    grid->InitLevel(3);
    return grid;
}

// 1 x 2 fields of 2 x 2 blocks of 3 x 4 spots.
inline std::unique_ptr<GridData> FieldsAndBlocks()
{
    return gridtest::TwoLevel<GridData>(
        gridtest::Fields(1, 2), [](short, short) { return gridtest::Fields(2, 2); },
        [](short, short, short, short) { return gridtest::Spotting(3, 4, 2); },
        gridtest::LRect(10, 10, 149, 109));
}

// 3 x 4 blocks numbered 1 to 12 (so that "1" occurs in "11" and "12"), the
// spots of every block turned by the orientation of the label code.
inline std::unique_ptr<GridData> NumberedBlocks(uint16_t spotCode)
{
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(3, 4),
        [spotCode](short, short) {
            auto info = gridtest::Spotting(2, 3, 2);
            info->SetNumeration(NumerationInfo(spotCode));
            info->InitInfo();
            return info;
        },
        gridtest::LRect(10, 10, 149, 109));
    GridFieldMatrix* top = grid->GetFieldMatrix();
    top->GetInfo()->SetNumeration(NumerationInfo(NumerationInfo::SCHEME_SEQUENTIAL |
                                                 NumerationInfo::SIGN_NUMBERS));
    grid->InitGrid(15);
    return grid;
}

// The grid of an evaluation's table in place of its own.
inline void UseGrid(XData* data, const GridData& grid)
{
    GridDocData* table = GetGridDocData(data);
    ASSERT_NE(table, nullptr);
    table->GetArrayData() = grid;
    table->GetArrayData().InitGrid(15);
    table->UpdateChanges(GridDocData::CHG_OVERLAY);
}

// Every spot of a grid with its spotting matrix, in walk order.
inline std::vector<std::pair<GridDot*, GridSpottingMatrix*>> SpotsOf(GridRefEntry& node)
{
    std::vector<std::pair<GridDot*, GridSpottingMatrix*>> spots;
    for (GridSpottingMatrix* s : gridtest::SpottingMatrices(node))
        for (GridDot* d = s->begin(); d != s->end(); ++d)
            spots.emplace_back(d, s);
    return spots;
}

} // namespace nametabletest
