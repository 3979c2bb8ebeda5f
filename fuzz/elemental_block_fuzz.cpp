// Arbitrary bytes opened as a file of the binary tagged format and read as
// the elemental display's part of an evaluation (block 72): its display
// settings and thresholds (tag 1), the diagram corners (tag 3) and the
// print settings (tag 4), beside the array measurement's grid (block 70)
// that the display shows. The part then updates, draws its legend's
// boundaries and lays its (empty) diagram out, and the grid read is laid
// out as a diagram. Damaged input must end with an error code or harmless
// values: never a crash, a read out of bounds or an allocation the file
// does not justify.
#include "array/grid/grid_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "gui/x_output.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/schematic_layout.h"
#include "modules/array-analysis/schematic_legend.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Block : XLoadData
{
    ArrayElementalDocData part{nullptr, 72, nullptr};
    GridData grid;
    void Registrate(XLoadList* l, short mode, void* user) override
    {
        l->Registrate(70, XLoadList::RegisterLink(
                              [this](XLoadList* p, short m, void*) { grid.Registrate(p, m); }));
        l->Registrate(72, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          part.Registrate(p, m, u);
                      }));
        (void)mode;
        (void)user;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("elemental_block_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
        ElementalData& e = block.part.GetElementalData();
        (void)e.InitData(1);
        block.part.UpdateData(ElementalDocData::UPDATE_STATISTIC |
                              ElementalDocData::UPDATE_CONTENT);
        (void)ElementalLegend::Boundaries(e, 0, 1000);
        for (int i = 0; i + 1 < e.GetColorCount(); ++i)
            (void)ElementalLegend::Label(e, i);
        (void)block.part.GetPrintParameter().GetLandscape();
        XOutput output;
        SV::T_POINT<int32_t> corners[4];
        Schematic::LayoutDiagram(block.grid, output, corners);
    }
    std::remove(path.c_str());
    return 0;
}
