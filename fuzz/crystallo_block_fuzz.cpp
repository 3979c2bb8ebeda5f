// Arbitrary bytes as the crystallography part of an evaluation (block 92:
// the plate with its distance and wavelength) or, beginning with "[", as
// the crystallography extension's settings ("CFG_WAVE_LENGTH",
// "CFG_IMAGE_PLATE_DISTANCE", "CFG_REGION_FINDER"). Whatever was read
// gives the plane-normal angle of a few spots and its texts round-trip.
// Damaged input must end with an error code or harmless values: never a
// crash, a read out of bounds or an undefined conversion.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/list/region_finder.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/crystallo_util.h"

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
    explicit Block(XData* data) : crystallo(nullptr, CrystalloDocData::XID, data) {}
    CrystalloDocData crystallo;
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(92, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          crystallo.Registrate(p, m, u);
                      }));
    }
};

void Exercise(CrystalloDocData& part)
{
    const CrystalloData& c = part.GetCrystalloData();
    for (short unit : {short(1), short(3), short(10)})
        for (double pixel : {0.0, 0.1, 1e-300})
            (void)CrystalloUtil::GetVelmarNormalAngle(DPoint(10, 20), DPoint(-300, 40),
                                                      DPoint(0, 0), unit, c.GetDistance(), pixel);
    RPhysicalQuantity q = c.GetWaveLength();
    q.SetParam(q.GetParam());
    RegionFinder& finder = c.GetFinder();
    finder.SetParam(finder.GetParam());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("crystallo_block_fuzz", ".vdx");
    static FuzzApp app;
    if (!WriteFuzzInput(path, data, size)) return 0;
    XData evaluation;
    Block block(&evaluation);
    if (size == 0 || data[0] != '[') {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block); // damaged input: what did load is exercised
    } else {
        app.SetPreferencesName(SV::String(path.c_str()));
        static CrystalloExt ext(DynamicLibrary(), "vxcry510fuzz", "Crystallo Ext");
        block.crystallo.ReadConfig(&ext);
    }
    Exercise(block.crystallo);
    std::remove(path.c_str());
    return 0;
}
