// Arbitrary bytes as the 1D TLC part of an evaluation file (the fonts,
// draw switches, the plate with its origin and front line regions, the run
// direction) or, beginning with "[", as the settings file of the "1D TLC
// Control" (the lines' ".flags", ".nodes", ".id" and ".type", the plate,
// the run direction). What was read is set up as loaded, crossed with two
// lanes, described and edited. Damaged input must end with an error code or harmless
// values: never a crash, a read out of bounds or an allocation the input
// does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class FuzzApp : public XApp
{
public:
    void Main(int, char**) override {}
    bool QueryCloseData(XData*) override { return true; }
    bool SearchImageData(XDocument*, SV::String&, SV::String&, const SV::String&,
                         const SV::String&) override
    {
        return false;
    }
};

struct Block : XLoadData
{
    D1TlcDocData tlc{nullptr, D1TlcDocData::XID, nullptr};
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(122, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          tlc.Registrate(p, m, u);
                      }));
    }
};

void Exercise(D1TlcDocData& tlc)
{
    LaneList lanes;
    for (int32_t x : {10, 60}) {
        auto lane = std::make_shared<LineLane>(
            LineLaneRegion(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, 99), 2, 255, 2), "",
            1);
        lanes.AddLane(lane);
    }
    (void)tlc.UpdateLaneRF(lanes);
    (void)tlc.RFNormalizeLanes(lanes, tlc.Apply(), true);
    (void)tlc.Check(SV::T_POINT<int32_t>(10, 10), SV::T_SIZE<int32_t>(2, 2));
    (void)tlc.SelectionState();
    (void)tlc.PointLocation(SV::T_POINT<int32_t>(5, 5));
    if (const auto& plate = tlc.GetPlateParam()) {
        (void)plate->GetDescription();
        (void)plate->GetRunDirectionString();
        plate->MoveBy(SV::T_POINT<int32_t>(3, -2));
        if (const auto start = plate->Start()) {
            (void)start->GetDescription();
            if (start->GetEdgeCount() > 0) start->SetEdge(0, SV::T_POINT<int32_t>(20, 20));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("tlc1d_fuzz", ".vdx");
    static FuzzApp app;
    if (!WriteFuzzInput(path, data, size)) return 0;
    // A settings file begins with its group; anything else is read as the
    // evaluation file's block.
    if (size == 0 || data[0] != '[') {
        XData evaluation;
        Block block;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&block); // damaged input: what did load is exercised
        }
        block.tlc.InitData(evaluation, INITDATA_LOADED);
        Exercise(block.tlc);
    } else {
        app.SetPreferencesName(SV::String(path.c_str()));
        XData evaluation;
        D1TlcDocData tlc(nullptr, D1TlcDocData::XID, &evaluation);
        const SV::String group("1D TLC Control");
        tlc.ConfigLoad(&app, group, SV::String());
        Exercise(tlc);
    }
    std::remove(path.c_str());
    return 0;
}
