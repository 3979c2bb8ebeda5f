// Arbitrary bytes opened as a file of the binary tagged format and read as
// the region table's part of an evaluation (tag 40: the report with its
// columns and sort key, the groups in both forms, the averages, the
// regions, older label fonts, modes and formats, the label block, the page
// total, the names, the name-table key, the legends and their place, the
// master descriptor and the export settings) and the normalised table
// (tag 43). The loaded tables are then initialised, updated with every
// pending bit, resorted and every cell of every row computed. Damaged input
// must end with an error code or harmless values: never a crash, a read
// out of bounds or an allocation the file does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "graphtable/core/x_column.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_doc_data.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Block : XLoadData
{
    RegionDocData table{nullptr, XID_REGION_TABLE, nullptr};
    NormalizerDocData normalized{nullptr, XID_NORMALIZER, nullptr};
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(XID_REGION_TABLE,
                      XLoadList::RegisterLink(
                          [this](XLoadList* p, short m, void* u) { table.Registrate(p, m, u); }));
        l->Registrate(XID_NORMALIZER,
                      XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          normalized.Registrate(p, m, u);
                      }));
    }
};

template <class Table> void Cells(Table& t)
{
    const int32_t rows = t.GetRowCount();
    for (int32_t i = 0; i < rows && i < 2000; ++i)
        for (const auto& c : t.GetColumns()) {
            if (!c) continue;
            CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
            c->GetCellValue(t.GetRowDataAtIndex(i), t.GetReportInterface(), cell);
            (void)cell.GetText();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("region_table_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
        XData evaluation;
        block.table.InitData(evaluation, INITDATA_LOADED);
        block.normalized.InitData(evaluation, INITDATA_LOADED);
        block.table.Update(0x3FFFF);
        block.table.Resort();
        Cells(block.table);
        block.normalized.Resort();
        Cells(block.normalized);
        (void)block.table.SortBy(3, 0, -1);
        Cells(block.table);
    }
    std::remove(path.c_str());
    return 0;
}
