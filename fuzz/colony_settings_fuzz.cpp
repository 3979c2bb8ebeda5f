// Arbitrary bytes as the settings file of the colony table: its column
// settings, the colony settings ("CCSeacrhParam.SearchSensitivity", ...),
// the segment label format and mode read as the table reads them. Damaged
// input must give values the search can work with (a sensitivity of at
// least 1) and never a crash.
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "modules/colonies/colony_doc_data.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class Settings : public XAppExtension
{
public:
    Settings() : XAppExtension(DynamicLibrary(), "colony_settings_fuzz", "Colony Table") {}
    short XId() const override { return ColonyDocData::XID; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("colony_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SV::Config config{SV::String(path.c_str())};
        XAppExtension::SetPreferences(&config);
        static Settings extension;
        ColonyDocData colonies(nullptr, ColonyDocData::XID, nullptr);
        colonies.ReadConfig(&extension);
        const CCSearchParam& p = colonies.GetSearchParam();
        if (p.GetSensitivity() < 1) __builtin_trap();
        (void)p.GetMinActivity();
        (void)p.GetMinArea();
        (void)p.GetMaxArea();
        (void)p.GetCircularity();
        (void)colonies.GetLabelFormat().GetFont();
        XAppExtension::SetPreferences(nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
