// Arbitrary bytes read as the settings file that holds the 1D profile
// document's group: the document data's keys (work and view modes, lane
// width, label formats, draw and show flags, percent reference, legend
// place) and the profile export and band matrix settings, read twice (the
// second time over what the first set). A damaged value must give a
// harmless setting, never a crash or a width or place that is no number.
// (Writing is left out: every key written rewrites the whole file.)
#include "data1d/search/lane_search_info.h"
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "platform/sv/config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The settings group of the 1D profile document ("Profiles").
class Profiles : public XAppExtension
{
public:
    Profiles() : XAppExtension(DynamicLibrary(), "", "1D Profile")
    {
        SetName(SV::String("Profiles"));
    }
    short XId() const override { return 20; }
};

void ReadAll(Profiles& extension, LaneDocData& d)
{
    d.ReadSettings(&extension);
    d.ReadLabelFormats(&extension);
    d.ReadProfileWidth(&extension);
    ProfileExportInfo exportInfo;
    exportInfo.ReadConfig(&extension, SV::String());
    PeakMatrixInfo matrix;
    matrix.ReadConfig(&extension, SV::String());
    // A damaged width must leave a usable one: finite and not negative.
    const double half = d.GetHalfLaneWidthPixel();
    if (!std::isfinite(half) || half < 0) std::abort();
    const DPoint legend = d.GetLegendPosRelToImg();
    if (!std::isfinite(legend.X()) || !std::isfinite(legend.Y())) std::abort();
    (void)d.GetApply();
    (void)d.GetLanes().GetPercentReference();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("d1_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SV::Config config{SV::String(path.c_str())};
        XAppExtension::SetPreferences(&config);
        static Profiles extension; // made once: its resource manager says it has none
        auto d = std::make_unique<LaneDocData>(nullptr, LaneDocData::XID, nullptr);
        d->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>());
        ReadAll(extension, *d);
        ReadAll(extension, *d);
        XAppExtension::SetPreferences(nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
