// Arbitrary bytes as the 2D TLC part of an evaluation file (the font, the
// draw switch, the plate with its start/front rectangle and that one's
// axes symbol, both run directions) or, beginning with "[", as the
// settings file of the "2D TLC Control" (the plate, "STARTFRONT" with its
// children, the run directions). What was read is set up as loaded, maps
// two regions to their Rf pairs, is described and moved. Damaged input
// must end with an error code or harmless values: never a crash, a read
// out of bounds or an allocation the input does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_list.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"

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
    D2TlcDocData tlc{nullptr, D2TlcDocData::XID, nullptr};
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(142, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          tlc.Registrate(p, m, u);
                      }));
    }
};

void Exercise(D2TlcDocData& tlc)
{
    RegionList regions;
    regions.push_back(std::make_shared<PolygonOverlay>());
    regions.push_back(std::make_shared<PolygonOverlay>());
    (void)tlc.Recalculate(regions);
    (void)tlc.SelectionState();
    (void)tlc.SelCount();
    if (const auto& plate = tlc.GetPlateParam()) {
        (void)plate->GetDescription();
        if (const auto sf = plate->SF()) {
            (void)sf->GetDescription();
            sf->MoveBy(SV::T_POINT<int32_t>(1, 1));
        }
        plate->MoveBy(SV::T_POINT<int32_t>(3, -2));
        SetPlateEdgeLengths(plate.get(), 50, 60);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("tlc2d_fuzz", ".vdx");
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
        D2TlcDocData tlc(nullptr, D2TlcDocData::XID, &evaluation);
        const SV::String group("2D TLC Control");
        tlc.ConfigLoad(&app, group, SV::String());
        Exercise(tlc);
        tlc.RunDirectionReset(DIRECTION(2), DIRECTION(2));
    }
    std::remove(path.c_str());
    return 0;
}
