// Arbitrary bytes opened as a file of the binary tagged format and read as
// the analysis table's part of an evaluation (block 77): its row filter
// (tag 1: the exclusion and the alternatives, lists of clauses that may
// nest), the report, the print settings and the export parameter. The
// filter then writes its texts and tests a few spots.
// Damaged or deeply nested input must end with an error code or harmless
// values: never a crash, a stack exhausted or a read out of bounds.
#include "array/grid/grid_dot.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "modules/array-analysis/analysis_table_doc.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Block : XLoadData
{
    ArrayAnalysisTableDocData part{nullptr, 77, nullptr};
    void Registrate(XLoadList* l, short mode, void* user) override
    {
        l->Registrate(77, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          part.Registrate(p, m, u);
                      }));
        (void)mode;
        (void)user;
    }
};

void Walk(const DotCondition& condition, const XReport& table, int depth)
{
    (void)condition.GetText(table);
    if (const auto* list = dynamic_cast<const DotConditionCollection*>(&condition))
        for (const DotConditionPtr& item : list->GetItems())
            if (item) Walk(*item, table, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("analysis_table_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&block); // damaged input: what did load is exercised
        }
        const ArrayAnalysisFilter& filter = block.part.GetFilter();
        Walk(filter.GetAlternatives(), block.part, 0);
        GridDot plain, inserted, bad;
        inserted.SetManualInAnalysisResult(true);
        bad.GetValues(0).SetQuality(1);
        for (const GridDot* dot : {&plain, &inserted, &bad})
            (void)filter.Accepts(block.part, *dot, &plain);
    }
    std::remove(path.c_str());
    return 0;
}
