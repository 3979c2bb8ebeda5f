// Arbitrary bytes read as the settings file that holds the region table's
// group "Region Table": the table's columns, the group rows shown, the four
// names, the free label format and the label mode, the legend place, the
// name-table key and the region matrix settings, as the region table
// document reads them, then updated with every pending bit. The legend
// place stays a finite point; never a crash.
#include "framework/data/parameter_config.h"
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_matrix_commands.h"
#include "platform/sv/config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Group : public XAppExtension
{
public:
    Group() : XAppExtension(DynamicLibrary(), "region_table_settings_fuzz", "Region Table") {}
    short XId() const override { return XID_REGION_TABLE; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("region_table_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        static Group group;
        RegionDocData table(nullptr, XID_REGION_TABLE, nullptr);
        {
            SV::Config config{SV::String(path.c_str())};
            XAppExtension::SetPreferences(&config);
            table.ReadConfig(&group);
            ParameterReadConfig reader(&group, SV::String());
            RegionMatrixParameter().Accept(reader);
            XAppExtension::SetPreferences(nullptr);
        }
        const DPoint legend = table.GetLegendPosRelative();
        if (!std::isfinite(legend.X()) || !std::isfinite(legend.Y())) std::abort();
        table.Update(0x3FFFF);
        (void)table.GetRegionList().GetFreeRegionLabelFormat().GetFont();
    }
    std::remove(path.c_str());
    return 0;
}
