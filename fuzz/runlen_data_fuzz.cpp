// Arbitrary bytes opened as a file of the binary tagged format and read as
// the run-length block of an evaluation: the record list with each
// record's flags, range, standard table and position vectors, the mode,
// the four boundary records, the calibrations (one entry each) and the
// direction data (raw size, divisors, steps, combined tables, grid values
// and ranges). The records then meet the lanes of a small gel by id, and
// what was read is worked over as the run-length module does before it
// calibrates again: coordinate systems and their maps, run lengths of the
// bands, positions to the reference coordinate and back, normalisation,
// the invalid area, single values and the standard lines; then with the
// gel's own image size both directions are calibrated afresh. Damaged input
// must end with an error code or harmless values: never a crash, a read out
// of bounds or an allocation the file's size does not justify (allocations
// of more than 64 MB fail the run).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "calcurves/cali_value_info.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/runlen/runlen_graph_data.h"
#include "fuzz/fuzz_input.h"
#include "overlay/lanes/line_lane_region.h"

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

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 160;

class Graph : public RunlenGraphData
{
public:
    XCommand* CreateGraphCommand(unsigned short) override { return nullptr; }
};

struct Stored : XLoadData
{
    Graph graph;
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        graph.Registrate(list, mode, user);
    }
};

// Three vertical lanes (ids 0, 1, 2) with bands, standards on the outer
// two, as the seed's records were written for.
void MakeLanes(LaneData& data)
{
    LaneList& list = data.GetLanes();
    list.SetChannelCount(1);
    list.SetApply(LANE_IS_ANY);
    list.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kHeight), DEllipse());
    for (int l = 0; l < 3; ++l) {
        const int32_t x = 20 + 40 * l;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, kHeight - 1), 2,
                              255, LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", 1);
        lane->SetId(list.NewId());
        std::vector<double> y(size_t(kHeight), 10.0);
        const int32_t at[] = {30 + 2 * l, 70 + 3 * l, 120 + 4 * l};
        for (int32_t p : at)
            y[size_t(p)] = 200;
        ImgProfile& p = *lane->GetImgProfile(0);
        p.SetData(y);
        const double values[] = {900, 400, 100};
        for (int b = 0; b < 3; ++b) {
            const PeakIndex i = p.AddPeak(Peak(at[b] - 2, at[b] + 2, at[b]), ADD_OVERLAP);
            if (l != 1) p.PeakListRef().SetRStd(i, values[b]);
        }
        list.AddLane(lane);
    }
    list.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kHeight), DEllipse());
}

void Exercise(Graph& g, LaneData& data)
{
    g.SetLanes(&data, 0);
    g.CoordInit();
    const DRectangle rect = g.GetDataRect(&g);
    g.MapInit(nullptr, rect, CoordinateAxes::Rect(0, 0, 399, 299), 0, 0);
    for (int i = 0; i < g.GetCoordCount() && i < g.GetRecords().GetCount(); ++i)
        if (g.GetMap(i).IsSelected()) g.GetRecords()[i]->MapInit(g.GetMap(i));

    // What the read records give, as they are.
    for (short mode : {short(RLEN_VERTICAL), short(RLEN_HORIZONTAL)}) {
        (void)g.CalibratePeaks(mode);
        (void)g.Renormalize(mode, false);
        (void)g.CountStds(false, mode);
    }
    for (const auto& r : g.GetRecords()) {
        for (double x : {-50.0, 0.0, 33.3, 80.0, 159.0, 400.0}) {
            (void)r->FromReference(r->ToReference(x));
            (void)r->To(g.Front(RLEN_VERTICAL).GetGridPositions(), x);
            (void)r->ProfileToNormal(x);
            (void)r->NormalToProfile(x);
        }
        DPoint p;
        (void)r->GridPt(r->GetFirst(), p);
        (void)r->StdPt(0, p);
    }
    (void)g.Normalize(int32_t(1));
    std::vector<SV::T_POINT<int32_t>> points(size_t(g.GetRecords().GetCount()) + 4);
    for (short side : {short(0), short(1)})
        if (size_t(g.GetInvalid(points.data(), side)) > points.size()) std::abort();
    double value = 0;
    for (int i = 0; i < g.GetRecords().GetCount(); ++i)
        (void)g.Calibrate(i, 50.0, value);
    for (int i = 0; i < g.StdPeakCount(0) + 1; ++i)
        (void)g.GetStdLabel(i);
    (void)g.StdCloseTo(&data.GetLanes().Left(), 0);
    (void)g.CalibrateLanes(0);

    // Calibrated afresh for the gel's image, both directions.
    g.SetRawSize(SV::T_SIZE<int32_t>(kWidth, kHeight));
    for (short mode : {short(RLEN_HORIZONTAL), short(RLEN_VERTICAL)}) {
        (void)g.ChangeApply(mode);
        (void)g.Calibrate(short(0));
        (void)g.CalibratePeaks(0);
        (void)g.Renormalize(0, false);
    }
    (void)g.PeakSelectAll(0, true);
    g.LaneInitSelection();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("runlen_data_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        LaneData lanes;
        MakeLanes(lanes);
        Stored stored;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&stored); // damaged input: what did load is worked over
        }
        Exercise(stored.graph, lanes);
    }
    std::remove(path.c_str());
    return 0;
}
