// Arbitrary bytes read as the settings file that holds the lane controls'
// group "Lane & Peak Determination": the three finder texts into the 1D
// and the TLC finder kinds, and the band read-out's column list. A damaged
// value must leave finders whose texts can be written and read again, and
// a column list of 16-bit ids, never a crash.
#include "data1d/search/lane_search_info.h"
#include "framework/extension/x_app_extension.h"
#include "fuzz/fuzz_input.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/lane_controls.h"
#include "platform/sv/config.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The group of the lane controls, read as their ReadFinders reads it.
class Group : public XAppExtension
{
public:
    Group() : XAppExtension(DynamicLibrary(), "", "Lane & Peak Determination") {}
    short XId() const override { return 120; }
};

template <class F> void Read(Group& group, F& finder, const char* key)
{
    finder.SetParameter(group.ReadKey(SV::String(key), finder.GetParameter()), true);
    // What is read is written again as a text the finder takes back.
    const SV::String text = finder.GetParameter();
    F again;
    again.SetParameter(text, true);
    if (again.GetParameter().IsEmpty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("lane_control_settings_fuzz", ".ini");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SV::Config config{SV::String(path.c_str())};
        XAppExtension::SetPreferences(&config);
        static Group group;
        LaneSearchInfo_XM xm;
        LaneSearchInfo_QRV2 qrv;
        BaseSearchInfo_ZD base;
        PeakSearchInfo_ZD peak;
        PeakSearchInfo_QRV tlcPeak;
        Read(group, xm, "LaneFinder");
        Read(group, qrv, "LaneFinder");
        Read(group, base, "BaseFinder");
        Read(group, peak, "PeakFinder");
        Read(group, tlcPeak, "PeakFinder");
        const std::vector<uint16_t> columns = LaneControl::ColumnSelectionFromString(
            group.ReadKey(SV::String("D1RegionInfoPanel"), SV::String()));
        const std::vector<uint16_t> back =
            LaneControl::ColumnSelectionFromString(LaneControl::ColumnSelectionToString(columns));
        if (back != columns) std::abort();
        XAppExtension::SetPreferences(nullptr);
    }
    std::remove(path.c_str());
    return 0;
}
