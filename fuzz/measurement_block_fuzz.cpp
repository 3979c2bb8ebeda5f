// Arbitrary bytes as the measurement part of an evaluation file (block
// 1002: the distance lines, origin lines and angles, the label font, the
// distance and angle units) or, beginning with "[", as the settings file
// of the measurement control ("DistanceUnit", "AngleUnit",
// "GeometricFont", "GeometricFontSize"). What was read is set up as
// loaded, its units applied, and every measurement measured, turned,
// hit-tested, copied and moved. Damaged input must end with an error code
// or harmless values: never a crash, a read out of bounds or an
// allocation the input does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/measurement-common/angle_overlay.h"
#include "modules/measurement-common/dist_control.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"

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
    MeasurementData mea{nullptr, MeasurementData::XID, nullptr,
                        CrystallographyMeasurementVariant()};
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1002, XLoadList::RegisterLink([this](XLoadList* p, short m, void* u) {
                          mea.Registrate(p, m, u);
                      }));
    }
};

void Exercise(MeasurementData& mea)
{
    mea.SetDistanceUnit(mea.GetDistanceUnit());
    mea.SetAngleUnit(mea.GetAngleUnit());
    for (const OverlayPtr& o : mea.GetList()) {
        if (!o) continue;
        if (auto* line = dynamic_cast<DistanceOverlay*>(o.get())) {
            (void)line->GetDistance();
            line->SetDistance(DPoint(line->GetEdge(0)), DPoint(line->GetEdge(1)));
        }
        if (auto* angle = dynamic_cast<AngleOverlay*>(o.get())) {
            (void)angle->GetAngle();
            angle->SetAngle(37.5);
            (void)angle->GetText(1.0);
        }
        (void)o->IsHit(SV::T_POINT<int32_t>(5, 5), SV::T_SIZE<int32_t>(3, 3));
        (void)o->IsHit(SV::T_RECTANGLE<int32_t>(0, 0, 100, 100));
        (void)o->GetExtension();
        if (const OverlayPtr copy = o->clone(false)) copy->MoveBy(SV::T_POINT<int32_t>(2, -1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("measurement_block_fuzz", ".vdx");
    static FuzzApp app;
    if (!WriteFuzzInput(path, data, size)) return 0;
    if (size == 0 || data[0] != '[') {
        XData evaluation;
        Block block;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&block); // damaged input: what did load is exercised
        }
        block.mea.InitData(evaluation, INITDATA_LOADED);
        Exercise(block.mea);
    } else {
        app.SetPreferencesName(SV::String(path.c_str()));
        static DistControl control(DynamicLibrary(), "vxcry510fuzz",
                                   "Cry Distance Measurement Control",
                                   CrystallographyMeasurementVariant());
        MeasurementData mea(&control, MeasurementData::XID, nullptr,
                            CrystallographyMeasurementVariant());
        mea.ReadConfig(&control);
        Exercise(mea);
    }
    std::remove(path.c_str());
    return 0;
}
