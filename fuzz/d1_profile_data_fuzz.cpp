// Arbitrary bytes opened as a file of the binary tagged format and read as
// the 1D profile document's part of an evaluation: the lane data and
// profile graph, the graph-and-table part (axes, table, print and export
// settings), the bounds of the labels on the image and the annotation
// overlays with the legends. What was read is then worked over as the
// document does: background queries in every mode, the band matrix, the
// lanes turned into overlays and duplicated, and their trail descriptions.
// (Writing the part back is left to the lane list's target: the loader's
// small writes would cost this one most of its time.) Damaged input must
// end with an error code or harmless values: never a crash, a read out of
// bounds or an allocation the file's size does not justify (allocations of
// more than 64 MB fail the run).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/lane/lane_overlays.h"
#include "data1d/lane/line_lane.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "fuzz/fuzz_input.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "overlay/text/text_overlay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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

struct Stored : XLoadData
{
    Stored() : part(std::make_unique<LaneDocData>(nullptr, LaneDocData::XID, nullptr))
    {
        part->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>());
        part->SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
        part->SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
    }
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        part->Registrate(list, mode, user);
    }
    std::unique_ptr<LaneDocData> part;
};

void Exercise(LaneDocData& d)
{
    LaneList& lanes = d.GetLanes();
    d.LanesInit();
    (void)d.HasData();
    (void)d.HasBkgRegions();
    (void)d.HasBaseLines();
    lanes.SelectAll();
    for (BKGMODE mode : {BKGMODE(1), BKGMODE(2), BKGMODE(3)}) {
        d.SetBkgMode(mode);
        (void)d.GetBkgLevel();
        d.ChangeBkgLevel(12.5);
        d.UpdateBkgRegions();
    }
    (void)d.ChangeWorkMode(LaneDocData::WORKMODE_NORMALIZED);
    d.ChangeBkgLevel(3.0);
    d.ChangeBkgRegions(true);
    PeakMatrixInfo matrix;
    matrix.start = 2;
    matrix.width = 3;
    matrix.gap = 1;
    matrix.count = 4;
    d.CreatePeakMatrix(&matrix);
    (void)d.GetLogBound();
    d.UpdateLegends();

    lanes.SetRawSize(SV::T_SIZE<int32_t>(256, 256), DEllipse());
    OverlayVector all, copies, duplicates;
    (void)d.EventCopyAll(&all);
    (void)d.EventCopySelected(&copies, 0);
    (void)d.EventDuplicateSelected(&duplicates, 1);
    for (const OverlayPtr& o : all)
        if (auto* line = dynamic_cast<LineLaneOverlayData*>(o.get()))
            (void)d.LaneTrailDescription(line->GetLineLaneRegion().GetNumber(), SV::String("x"),
                                         line->GetLineLaneRegion());
    for (LaneIndex i = 0; i < lanes.GetCount(); ++i)
        (void)lanes.GetNameAt(i, true);
    (void)d.GetApply();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("d1_profile_data_fuzz", ".vdx");
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        Stored stored;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            (void)loader.Read(&stored); // damaged input: what did load is exercised
        }
        Exercise(*stored.part);
    }
    std::remove(path.c_str());
    return 0;
}
