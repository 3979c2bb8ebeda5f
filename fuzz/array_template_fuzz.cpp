// The array module's template table (arr-grid.tbl): the template list and
// a template record with its descriptions and placements. Damaged input
// must read as whatever it holds, refusing placements that name what is not
// there, and the grid it assembles must then serve its walks and copies.
#include "array/display/edge_form.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "base/persist/text_loader.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void UseTemplate(GridTemplateData& t)
{
    const GridField& array = t.GetArrayData();
    (void)array.HasLevel(0, true);
    (void)array.GetEntryCount(3, 0);
    (void)array.GetBoundRect(0, EdgeForm(), true);
    for (int32_t i = 0; i < t.GetFieldMatrixList().GetCount(); ++i)
        (void)t.GetFieldMatrixList()[i]->SelCount(3);
    GridTemplateData copy(t);
    GridTemplateData built;
    (void)built.BuildTemplate(copy.GetArrayData());
    (void)built.GetSpotDiameter();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("array_template_fuzz", ".tbl");
    if (!WriteFuzzInput(path, data, size)) return 0;
    GridTemplateList list;
    GridTemplateData record;
    {
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                              list.RegistrateNameList(l, a, nullptr);
                              for (int i = 0; i < list.GetCount(); ++i)
                                  (void)list.GetEntry(i)->IsInternTemplate();
                              record.RegistrateTemplate(l, a, "T1");
                          }),
                          nullptr);
    }
    for (int i = 0; i < list.GetCount(); ++i)
        (void)list.GetEntryWithName(list.GetEntry(i)->GetName());
    UseTemplate(record);
    std::remove(path.c_str());
    return 0;
}
