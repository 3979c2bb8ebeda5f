// Arbitrary bytes opened as a file of the binary tagged format and read as
// the records of the 1D data library: a band, a band list and a baseline.
// The loaded records are then measured against a profile of samples, merged,
// thinned and hit-tested. Damaged input must end with an error code or
// harmless values: never a crash, a read out of bounds or an allocation the
// file's size does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/baseline/base_line.h"
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/raw_transformation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Block : XLoadData
{
    Peak band;
    PeakList list;
    BaseLine baseline;

    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, &band);
        l->Registrate(2, &list);
        l->Registrate(3, XLoadList::RegisterLink(&baseline, &BaseLine::Registrate));
    }
};

std::string TempPath()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/data1d_record_fuzz." +
           std::to_string(getpid()) + ".vdx";
}

void Exercise(Block& b)
{
    std::vector<double> samples(128);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = double((i * 37) % 101);
    std::vector<double> base(samples.size(), 0.0);
    b.baseline.BuildBase(base, RawTransformation());
    b.baseline.BuildBase(
        base, RawTransformation(std::make_shared<RawTransformation::RawToOpticalDensity>(255)));
    (void)b.baseline.GetNodeList().Check(DPoint(10, 10), DSize(2, 2));
    b.baseline.GetNodeList().RemoveNodes(0.5);

    b.band.BuildPeak(PEAK_POS_CENTROID, samples.data(), base.data(), unsigned(samples.size()));
    (void)Peak::TypeString(b.band.GetFlags());
    (void)b.band.PtIsOn(5, 2, true);

    b.list.Resort();
    b.list.DeleteDup();
    if (b.list.size() > 0) b.list.AvoidOverlap(PeakIndex(b.list.size() / 2));
    b.list.BuildPeaks(PEAK_POS_MAXIMUM, samples.data(), base.data(), unsigned(samples.size()));
    (void)b.list.SumEnd();
    (void)b.list.SumIntegral();
    (void)b.list.ExtentSelect(0, 0x1000);
    b.list.SetRStdList(0, 1, {1.0, 2.0, 3.0});
    (void)b.list.DeleteSelected();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block);
        Exercise(block);
    }
    std::remove(path.c_str());
    return 0;
}
