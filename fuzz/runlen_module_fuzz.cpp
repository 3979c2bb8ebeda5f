// Arbitrary bytes as the run-length module's parts of an evaluation file
// (part 30, the "Runlength Calibration" with its calibration, records,
// grids and table; part 31, an imported calibration with its copied lanes)
// or, beginning with "[", as the settings file of the module's document
// and control (equation, method and list names, drawing switches, font
// sizes, direction, table columns). What was read is attached to three
// lanes of a gel, set up as loaded, calibrated and normalised, its table
// rows built and its invalid area outlined. Damaged input must end with an
// error code or harmless values: never a crash, a read out of bounds or an
// allocation the input does not justify (allocations of more than 64 MB
// fail the run).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_control.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/run-length/runlen_import.h"
#include "modules/run-length/runlen_report_interface.h"
#include "platform/sv/dialog_test_hook.h"

#include <cstdint>
#include <cstdio>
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
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64";
}
#endif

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

// Three vertical lanes of a 200 x 400 gel with four bands each, shifted as
// a smile, the first two with fragment sizes as standards, ids 0 to 2 as a
// saved evaluation numbers them.
void AddLanes(LaneDocData& lanes)
{
    LaneList& list = lanes.GetLanes();
    list.SetRawSize(SV::T_SIZE<int32_t>(200, 400), DEllipse());
    for (int i = 0; i < 3; ++i) {
        const int32_t x = 30 + 70 * i;
        LineLaneRegion region(SV::T_POINT<int32_t>(x, 0), SV::T_POINT<int32_t>(x, 399), 2, 255,
                              LANE_VERTICAL);
        region.InitLength(nullptr);
        auto lane = std::make_shared<LineLane>(region, "", 1);
        lane->SetId(list.NewId());
        lane->SetNumber(list.NewNumber());
        ImgProfile& p = *lane->GetImgProfile(0);
        std::vector<double> samples(400, 10.0);
        for (int b = 0; b < 4; ++b)
            samples[size_t(40 + 80 * b + 5 * i)] = 100;
        p.SetData(samples);
        for (int b = 0; b < 4; ++b) {
            const int32_t at = 40 + 80 * b + 5 * i;
            const PeakIndex k = p.AddPeak(Peak(at - 3, at + 3, at), ADD_OVERLAP);
            if (i < 2) p.PeakListRef().SetRStd(k, 8000.0 / (1 << b));
        }
        lane->SetSelected(-1, true);
        list.AddLane(lane);
    }
    list.SetRawSize(SV::T_SIZE<int32_t>(200, 400), DEllipse());
}

struct Block : XLoadData
{
    XData* evaluation = nullptr;
    void Registrate(XLoadList* list, short, void* user) override
    {
        for (short id : {short(30), short(31)})
            if (XDocData* part = evaluation->GetDocData(id)) list->Registrate(id, part, user);
    }
};

void Exercise(XData& evaluation, RunlenDocData& runlen)
{
    (void)runlen.Calibrate(0);
    (void)runlen.CalibratePeaks(0);
    (void)runlen.Renormalize(0, true);
    (void)runlen.Renormalize(RLEN_VERTICAL, false);
    (void)runlen.ChangeApply(RLEN_HORIZONTAL);
    (void)runlen.Calibrate(0);
    (void)runlen.ChangeApply(RLEN_VERTICAL);
    std::vector<SV::T_POINT<int32_t>> points(size_t(runlen.GetRecords().GetCount()) + 4);
    (void)runlen.GetInvalid(points.data(), 0);
    (void)runlen.GetInvalid(points.data(), 1);
    (void)runlen.InitReport();
    for (int32_t r = 0; r < runlen.GetRowCount(); ++r)
        for (const auto& column : runlen.GetColumns())
            (void)column->GetCellText(runlen.RowDataAtIndex(r), runlen.GetReportInterface());
    (void)runlen.HasData();
    (void)evaluation.IsDirty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("runlen_module_fuzz", ".vdx");
    static FuzzApp app;
    static const bool answered = [] {
        SV::DialogTestHook::SetMessageAnswerer([](const SV::MessageInfo&) { return SV::RET_OK; });
        return true;
    }();
    (void)answered;
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        XData evaluation;
        auto* lanes = new LaneDocData(nullptr, LaneDocData::XID, &evaluation);
        lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>());
        AddLanes(*lanes);
        evaluation.AddDocData(lanes);
        auto* runlen = new RunlenDocData(nullptr, RunlenDoc::XID, &evaluation);
        evaluation.AddDocData(runlen);
        evaluation.AddDocData(new RunlenImportDocData(RunlenIds::IMPORT, &evaluation));
        if (size == 0 || data[0] != '[') {
            Block block;
            block.evaluation = &evaluation;
            {
                XLoader loader(path.c_str(), XLOAD_LOAD);
                (void)loader.Read(&block); // damaged input: what did load is exercised
            }
            evaluation.InitData(INITDATA_LOADED);
        } else {
            // The module's settings groups, read as its document and control
            // read them for an evaluation.
            app.SetPreferencesName(SV::String(path.c_str()));
            static RunlenDoc doc(DynamicLibrary(), "", RunlenDoc::NAME);
            static RunlenControl control(DynamicLibrary(), "", RunlenControl::NAME);
            doc.LoadConfig(evaluation, 0);
            control.InitData(evaluation, INITDATA_NEW);
            runlen->InitData(evaluation, INITDATA_NEW);
        }
        Exercise(evaluation, *runlen);
    }
    std::remove(path.c_str());
    return 0;
}
