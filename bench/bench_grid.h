// The plain-visit baseline of the array benchmarks: one walk of a grid that
// touches every spot and does nothing else, so that a kernel's ratio says
// how many such walks it costs.
#pragma once

#include "bench/array_setups.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_visitor.h"
#include "framework/data/x_doc_data.h"

#include <cstdint>
#include <memory>
#include <utility>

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

// The result table's data part (id 70) as the analysis documents reach it:
// GetData answers the grid it owns.
class ArrayPart : public XDocData
{
public:
    ArrayPart(XData* data, std::unique_ptr<GridData> grid)
        : XDocData(nullptr, 70, data), m_grid(std::move(grid))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return m_grid.get(); }
    bool HasData() const override { return true; }
    GridData& Grid() { return *m_grid; }

private:
    std::unique_ptr<GridData> m_grid;
};

} // namespace VexaBench
