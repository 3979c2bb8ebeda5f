// Calibrations as evaluation files hold them (the tag-101 entries of a
// calibration graph, binary tagged format) and as calibration files hold
// them (labelled text). Damaged input must end with a status, never a crash
// or a calibration whose standards do not pair up; what is read must fit
// and convert without fault.
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"
#include "calcurves/calibration_set.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct SetOwner : XLoadData
{
    CalibrationSet set{2};
    void Registrate(XLoadList* l, short mode, void* u) override { set.Registrate(l, mode, u); }
};

struct TextOwner : TLoadData
{
    Calibration c;
    void Registrate(TLoadList* l, int, void*) override
    {
        l->Registrate("CALIBRATION", TLoadList::RegisterLink([this](TLoadList* n, int a, void* u) {
                          c.Registrate(n, a, u);
                      }));
    }
};

void Exercise(const Calibration& c)
{
    if (c.GetStd().GetX().size() < c.GetStd().GetCount() ||
        c.GetStd().GetY().size() < c.GetStd().GetCount())
        std::abort();
    double v = 0;
    c.Calibrate(1.0, v);
    c.Calculate(1.0, v);
    c.GetFormularText("", "", 1.0, 1.0, c.GetStdDigits());
    for (int i = 0; i < c.GetStdInfoList().GetCount(); ++i)
        c.GetStdInfoValueText(i);
}

std::string TempPath()
{
    return FuzzInputPath("calibration_fuzz", "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        SetOwner owner;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&owner);
        for (const auto& c : owner.set.GetCalibrations())
            Exercise(*c);
    }
    {
        TextOwner owner;
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Read(&owner);
        owner.c.CalcCoefficients();
        Exercise(owner.c);
    }
    std::remove(path.c_str());
    return 0;
}
