// Arbitrary bytes opened as a file of the binary tagged format and read as
// the lane document data of a profile graph, with the three finder kinds
// present: the flags, finder texts in the current and the older form, the
// length unit, background mode, text, the lane list with lanes of every
// kind and form, and the label formats with the older label settings. What
// was read is then worked over as a module does: the graph's systems laid
// out and hit, lanes and bands selected on the image and in the graph,
// band values handed to a calibration and taken back, table cells compared,
// and the resolution changed. (Writing lane lists back is the lane list
// target's part: the loader's small writes would cost this one most of its
// time.) Damaged input must
// end with an error code or harmless values: never a crash, a read out of
// bounds or an allocation the file's size does not justify (allocations of
// more than 64 MB fail the run).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "calcurves/cali_value_info.h"
#include "data1d/document/stored_lane_graph.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "fuzz/fuzz_input.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXA_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXA_FUZZ_ASAN 1
#endif

#ifdef VEXA_FUZZ_ASAN
// A reader that sizes a buffer from a damaged count fails the run.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64";
}
#endif

namespace {

void Exercise(StandaloneLaneGraph& g)
{
    LaneList& list = g.GetLanes();
    int channels = 0;
    for (const auto& lane : list)
        channels = std::max(channels, lane->GetChannelCount());
    for (const auto& lane : list)
        for (int c = 0; c < channels; ++c)
            if (!lane->GetImgProfile(c)) std::abort(); // padding broken
    g.LanesInit();
    list.SetChannelCount(channels);
    (void)g.ChangeApply(LANE_IS_ANY);
    list.SelectAll();

    // The graph laid out without a device, and hit where its systems lie.
    g.CoordInit();
    const DRectangle data = g.GetDataRect(&g);
    g.MapInit(nullptr, data, CoordinateAxes::Rect(0, 0, 399, 299), 1.0, list.YGapView());
    for (int i = 0; i < g.GetCoordCount(); ++i)
        if (const auto p = g.GetProfileByCoordIndex(i)) p->MapInit(g.GetMap(i));
    for (short x = 0; x < 400; x += 37) {
        const SV::T_POINT<short> point(x, 150);
        (void)list.PeakAt(point);
        (void)list.CheckBaseLine(point);
        (void)list.CheckPeakList(point);
        (void)list.SelectPeakAt(point, SELECT_RANGE);
    }
    (void)list.SelectPeaksIn(SV::T_RECTANGLE<short>(0, 0, 399, 299));

    // Image hit tests and selections over the raw area.
    list.SetRawSize(SV::T_SIZE<int32_t>(128, 128), DEllipse());
    for (int32_t y = 0; y < 128; y += 29)
        for (int32_t x = 0; x < 128; x += 29) {
            const MultipleIndex hit =
                list.CheckRegion(0, SV::T_POINT<int32_t>(x, y), SV::T_SIZE<int32_t>(2, 2));
            (void)list.BandExtentSelect(hit, (x + y) % 5 * 0x1000);
            (void)list.PeakExtentSelect(hit, (x + 2 * y) % 4 * 0x1000);
        }
    (void)list.SelectRegionIn(-1, SV::T_RECTANGLE<int32_t>(0, 0, 127, 127), SELECT_EXCLUSIVE);
    (void)list.ExtentSelect(LaneIndex(list.GetCount() - 1), SELECT_RANGE);
    for (LaneIndex i = 0; i < list.GetCount(); ++i)
        (void)list.GetXPen(i, -1, LANEPEN_APPLY);

    // Band values out to a calibration and back, standards, table cells.
    for (int c = 0; c < channels; ++c) {
        std::vector<CaliValueInfo> records(size_t(list.GetIntensityCount(c)));
        if (list.GetIntensities(records.data(), c) != long(records.size())) std::abort();
        (void)list.SetQuantities(records.data(), c);
        records.resize(size_t(list.GetDensityCount(c)));
        (void)list.GetDensities(records.data(), c);
        const size_t bands = size_t(list.GetChannelPeakCount(c, 0, true, true));
        std::vector<double> x(bands + 1), y(bands + 1);
        std::vector<long> ids(bands + 1);
        if (size_t(list.GetQStds(x.data(), y.data(), ids.data(), c)) > bands) std::abort();
        if (size_t(list.GetRStds(x.data(), y.data(), c)) > bands) std::abort();
    }
    const XColumn column(16, CellValue::TYPE_DOUBLE, SV::String("q"), 3, 0, 10, 0);
    const Peak* last = nullptr;
    for (const auto& lane : list)
        for (const auto& p : *lane)
            for (const Peak& band : p->GetPeakList()) {
                CellValue cell;
                list.GetCellValue(column, &band, cell);
                if (last) (void)list.CompareCell(&column, last, &band);
                last = &band;
            }

    (void)g.FindSelectedPeak();
    (void)g.CountStds(false);
    g.SetResolution(0.5);
    (void)g.GetLaneWidth();
    g.SetBkgMode(2);
    LaneList copy;
    LanesCopy(copy, list, LANE_FLAG_KEEP_GIVEN, 0, nullptr, nullptr, nullptr);
    (void)list.DeleteLanesWithSelectedPeaks();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("data1d_document_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        StoredLaneGraph stored;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&stored); // damaged input: what did load is exercised
        }
        Exercise(stored.graph);
    }
    std::remove(path.c_str());
    return 0;
}
