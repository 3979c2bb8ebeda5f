// Arbitrary bytes opened as a file of the binary tagged format and read as
// a lane list: lanes of the three kinds in the current and the older form,
// with their profiles, baselines, bands and regions. The list is then
// numbered, copied, re-set and written again. Damaged input must end with
// an error code or harmless values: never a crash, a read out of bounds or
// an allocation the file's size does not justify; every lane read has a
// profile in every channel.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/lane/lane_list.h"
#include "data1d/profile/img_profile.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* suffix)
{
    return FuzzInputPath("data1d_lane_fuzz", suffix);
}

void Exercise(LaneList& list)
{
    int channels = 0;
    for (const auto& lane : list)
        channels = std::max(channels, lane->GetChannelCount());
    for (const auto& lane : list)
        for (int c = 0; c < channels; ++c)
            if (!lane->GetImgProfile(c)) std::abort(); // padding broken
    (void)list.NewNumber();
    (void)list.NewId();
    list.SetChannelCount(channels);
    list.SetStudy(2);
    (void)list.SetSmoothWidth(2, true);
    list.SetBaseViewMode(2, true);
    list.SetRawSize(SV::T_SIZE<int32_t>(64, 64), DEllipse());
    (void)list.GetSelectedPeaksCount();
    (void)list.PeakAt(MultipleIndex(0, 0, 0));
    LaneList copy;
    copy.Copy(list, LANE_COPY_ALL);
    copy.DeleteSelectedPeaks();
    (void)copy.DeleteLanesWithSelectedPeaks();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath(".vdx");
    static const std::string out = TempPath(".out.vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        LaneList list;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&list); // damaged input: what did load is exercised
        }
        Exercise(list);
        XLoader writer(out.c_str(), XLOAD_SAVE);
        (void)writer.Write(&list); // only that writing does not crash counts
        writer.Close();
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    return 0;
}
