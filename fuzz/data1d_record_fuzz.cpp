// Arbitrary bytes opened as a file of the binary tagged format and read as
// the records of the 1D data library: a band, a band list, a baseline and
// a straight and a radial profile with their samples, baselines and bands.
// The loaded records are then measured against a profile of samples, merged,
// thinned and hit-tested; the profiles rebuild their stages, bands and
// calibration records. Damaged input must end with an error code or
// harmless values: never a crash, a read out of bounds or an allocation the
// file's size does not justify.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "calcurves/cali_value_info.h"
#include "data1d/baseline/base_line.h"
#include "data1d/peak/peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/ellipse_img_profiles.h"
#include "data1d/profile/line_img_profile.h"
#include "data1d/profile/raw_transformation.h"
#include "fuzz/fuzz_input.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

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
    std::shared_ptr<LineImgProfile> line = std::make_shared<LineImgProfile>(nullptr);
    std::shared_ptr<RadialImgProfile> radial = std::make_shared<RadialImgProfile>(nullptr);

    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, &band);
        l->Registrate(2, &list);
        l->Registrate(3, XLoadList::RegisterLink(&baseline, &BaseLine::Registrate));
        l->Registrate(4, line.get());
        l->Registrate(5, radial.get());
    }
};

std::string TempPath()
{
    return FuzzInputPath("data1d_record_fuzz", ".vdx");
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

    for (ImgProfile* p :
         {static_cast<ImgProfile*>(b.line.get()), static_cast<ImgProfile*>(b.radial.get())}) {
        p->SetWorkMode(WORKMODE_OD);
        p->SetWorkMode(WORKMODE_PROFILE);
        (void)p->SetSmoothWidth(3);
        p->BuildPeaks();
        std::vector<CaliValueInfo> info(size_t(p->GetIntensityCount()));
        p->GetIntensities(info.data());
        p->SetQuantities(info.data());
        const XColumn column(14, CellValue::TYPE_DOUBLE, SV::String("c"), 3, 0, 10, 0);
        for (PeakIndex i = PEAK_REMAINDER; i < PeakIndex(std::min<long>(p->GetPeakCount(), 4));
             ++i) {
            CellValue cell;
            p->GetCellValue(&column, p->PeakAt(i), cell);
        }
        p->ReverseData();
        p->AddPeak(Peak(1, 5, 3), ADD_UNIQUE);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Block block;
        XLoader loader(path.c_str(), XLOAD_LOAD);
        (void)loader.Read(&block);
        Exercise(block);
    }
    std::remove(path.c_str());
    return 0;
}
