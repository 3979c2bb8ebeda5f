// Arbitrary bytes as a GenePix array list ("*.gal"): the template pass
// (the header records, the block definitions, the blocks arranged into
// field matrices), the name pass into a copy of the template built (with
// the watermark's digest), and a pass through every line with the digest. A template that was built must serve its walks and
// copies. Damaged input must end with an error code: never a crash, a read
// out of bounds or an allocation the input does not justify.
#include "array/display/edge_form.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_template_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/array-measurement/gal_import.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("gal_list_fuzz", ".gal");
    if (!WriteFuzzInput(path, data, size)) return 0;
    const SV::String file(path.c_str());
    {
        GridTemplateData t;
        GenePixArrayListReader reader;
        if (reader.ReadTemplate(file, t) == XERR_NONE) {
            const GridField& array = t.GetArrayData();
            (void)array.HasLevel(0, true);
            (void)array.GetEntryCount(3, 0);
            (void)array.GetBoundRect(0, EdgeForm(), true);
            GridTemplateData copy(t);
            GridTemplateData built;
            (void)built.BuildTemplate(copy.GetArrayData());
            // The name pass into the array the template editor would place.
            const GridArray record(t.GetArrayData());
            auto placed = std::static_pointer_cast<GridArray>(record.Clone(nullptr, nullptr, true));
            GenePixArrayListReader names;
            if (placed && names.Open(file, true) == XERR_NONE) {
                (void)names.ReadNames(*placed);
                (void)names.Close(true);
                (void)placed->GetUrlLink(1).GetLink();
            }
        }
    }
    {
        GenePixArrayListReader reader;
        if (reader.Open(file, true) == XERR_NONE) {
            std::string line;
            while (reader.ReadLine(line)) {
            }
            (void)reader.GetReadError();
            (void)reader.Close(true);
            (void)reader.GetDescription().GetWatermark();
        }
    }
    std::remove(path.c_str());
    return 0;
}
