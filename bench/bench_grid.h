// The plain-visit baseline of the array benchmarks: one walk of a grid that
// touches every spot and does nothing else, so that a kernel's ratio says
// how many such walks it costs.
#pragma once

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"

#include <cstdint>

#include <benchmark/benchmark.h>

namespace VexaBench {

class PlainGridVisitor : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override
    {
        benchmark::DoNotOptimize(&dot);
        return 1;
    }
};

// One plain walk of the grid per iteration.
inline void VisitEveryDot(benchmark::State& state, const GridArray& grid)
{
    for (auto _ : state) {
        PlainGridVisitor visitor;
        benchmark::DoNotOptimize(grid.Accept(visitor));
    }
}

} // namespace VexaBench
