// The array grid's items of an evaluation file: a whole grid (under tag 700,
// as the grid tests store it), and a field list read against an array that
// holds one spotting description (id 1) and one field description (id 1),
// so that dot records of every version, nested field matrices and old
// reference items are reached even without the description lists.
// Damaged input must be refused or read as far as it goes; what was read
// must then stand an initialisation with three channels and a walk over
// every spot and feature.
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Every value of every spot, the features included.
double Walk(GridRefEntry& node)
{
    double sum = 0;
    std::function<void(GridRefEntry&)> walk = [&](GridRefEntry& n) {
        if (n.GetType() == GridEntry::FIELD) {
            if (auto& child = static_cast<GridField&>(n).GetEntry()) walk(*child);
        } else if (n.GetType() == GridEntry::FIELD_MATRIX) {
            auto& m = static_cast<GridFieldMatrix&>(n);
            for (GridField* f = m.begin(); f != m.end(); ++f)
                walk(*f);
        } else if (n.GetType() == GridEntry::SPOTTING_MATRIX) {
            auto& s = static_cast<GridSpottingMatrix&>(n);
            for (GridDot* d = s.begin(); d != s.end(); ++d) {
                for (short c = 0; c < d->GetChannels(); ++c)
                    sum += d->GetValues(c).GetIntegral() + d->GetValues(c).GetArea();
                sum += d->GetName().Len() + d->GetPosition().X();
                for (short r = 0; r < d->GetRepeatCount(); ++r)
                    if (GridDot* other = d->GetRepeatDot(r)) sum += other->GetPosition().Y();
            }
        }
    };
    walk(node);
    return sum;
}

void ReadGrid(const std::string& path)
{
    GridData grid;
    XLoader r(path.c_str(), XLOAD_LOAD);
    if (!r.IsOK()) return;
    (void)r.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                     l->Registrate(700, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                       grid.Registrate(n, a);
                                   }));
                 }),
                 nullptr);
    grid.SetChannels(3);
    grid.InitGrid(15);
    volatile double sink = Walk(grid.GetField());
    (void)sink;
}

void ReadFields(const std::string& path)
{
    GridArray array;
    auto spotting = std::make_shared<SpottingMatrixInfo>(1, 2);
    spotting->InitInfo();
    array.GetSpottingList().AddEntry(spotting);
    array.GetSpottingList().Check();
    auto fields = std::make_shared<FieldMatrixInfo>(1, 1);
    array.GetFieldMatrixList().AddEntry(fields);
    array.GetFieldMatrixList().Check();
    array.SetFrameInfo(std::make_shared<FieldMatrixInfo>(1, 1));
    XLoader r(path.c_str(), XLOAD_LOAD);
    if (!r.IsOK()) return;
    (void)r.Read(XLoadList::RegisterLink([&](XLoadList* l, short a, void*) {
                     array.GetField().Registrate(l, a, &array);
                 }),
                 nullptr);
    array.SetChannels(2);
    array.InitGrid(15);
    volatile double sink = Walk(array.GetField());
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("array_grid_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    ReadGrid(path);
    ReadFields(path);
    std::remove(path.c_str());
    return 0;
}
