// Arbitrary bytes as the study block of a 1D evaluation file, opened as the
// program opens it: every part of the 1D studies read (the view of the grey
// image master 10, whose display settings then open the image, the 1D
// profile part 20, the quantity calibration 21, the run-length calibration
// 30 and its import 31, the 1D TLC plate 122) beside the grey image master
// of a small gel, then the set-up after loading (the 1D document's: raw
// size and resolution of the image, lanes far outside it brought back; the
// run-length document's; every part's own), then what a user does next: a
// lane width change and "Expand to edges", which sample every lane along
// the image. Damaged input must end with an error code or harmless values:
// never a crash, an overflow, a read out of bounds or an allocation the
// input does not justify (allocations of more than 64 MB fail the run).
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/x_unit.h"
#include "data1d/lane/lane_list.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "fuzz/fuzz_input.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/display/image_view_storage.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/lane_region_commands.h"
#include "modules/1d-evaluation/quant_cali_doc.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_doc.h"
#include "modules/run-length/runlen_doc_data.h"
#include "modules/run-length/runlen_import.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "platform/sv/dialog_test_hook.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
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

constexpr uint32_t kWidth = 120;
constexpr uint32_t kHeight = 200;

// A 16-bit grey TIFF of a gel at 300 dpi, written byte by byte: one strip,
// no compression, three lanes of two bands.
bool WriteGel(const std::string& file)
{
    std::vector<uint8_t> b;
    const auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t pixels = kWidth * kHeight * 2;
    const uint16_t entries = 11;
    const uint32_t ifd = 8, rational = ifd + 2 + entries * 12 + 4, data = rational + 8;
    b.insert(b.end(), {'I', 'I'});
    u16(42);
    u32(ifd);
    u16(entries);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    entry(256, 4, 1, kWidth);
    entry(257, 4, 1, kHeight);
    entry(258, 3, 1, 16);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, 1, data);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, kHeight);
    entry(279, 4, 1, pixels);
    entry(282, 5, 1, rational);
    entry(283, 5, 1, rational);
    u32(0);
    u32(300);
    u32(1);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool lane = x % 30 > 24 || x % 30 < 6;
            const bool band = y % 60 < 8;
            u16(uint16_t(500 + (lane && band ? 9000 : 0)));
        }
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// The grey image master of the evaluation (part 10): the one gel, read
// once for every input, and the view's stored form (display settings,
// orientation, resolution, interpretation) read into an image of its own,
// which then loads the gel keeping those settings, as an evaluation's
// image is opened.
class ImagePart : public XDocData
{
public:
    ImagePart(XData* data, GrayScaleImage& image) : XDocData(nullptr, 10, data), m_image(image) {}
    void Registrate(XLoadList* list, short access, void*) override
    {
        ImageViewStorage::Registrate(*list, access, m_shown, m_orientation, m_resolution,
                                     m_interpretation);
    }
    void* GetData() override { return &m_image; }
    bool HasData() const override { return m_image.isValid(); }
    void LoadShown(const std::string& gel)
    {
        (void)m_shown.LoadImage(SV::String(gel.c_str()), SV::String("TIFF"), true);
    }

private:
    GrayScaleImage& m_image;
    GrayScaleImage m_shown;
    short m_orientation = 0;
    ResUnit m_resolution;
    short m_interpretation = -1;
};

struct Block : XLoadData
{
    XData* evaluation = nullptr;
    void Registrate(XLoadList* list, short, void* user) override
    {
        for (short id : {short(10), short(20), short(21), short(30), short(31), short(122)})
            if (XDocData* part = evaluation->GetDocData(id)) list->Registrate(id, part, user);
    }
};

// No application object: it would show its progress in a window.
struct Setup
{
    std::string gel;
    std::string ini;
    GrayScaleImage image;
    LaneDoc laneDoc{DynamicLibrary(), "", "1D Profile"};
    RunlenDoc runlenDoc{DynamicLibrary(), "", RunlenDoc::NAME};
    Setup()
    {
        SV::DialogTestHook::SetMessageAnswerer([](const SV::MessageInfo&) { return SV::RET_OK; });
        gel = FuzzInputPath("evaluation_open_fuzz", ".tif");
        ini = FuzzInputPath("evaluation_open_fuzz", ".ini");
        (void)WriteGel(gel);
        if (FILE* f = std::fopen(ini.c_str(), "wb")) {
            std::fputs("[ImageFormats]\ntif=vmtif510.dll\n", f);
            std::fclose(f);
        }
        ImageFormatList::InitFormats(SV::String(ini.c_str()));
        if (image.LoadImage(SV::String(gel.c_str()), SV::String("TIFF"), false) != XERR_NONE)
            std::abort();
    }
    ~Setup()
    {
        ImageFormatList::TerminateFormats();
        std::remove(gel.c_str());
        std::remove(ini.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("evaluation_open_fuzz", ".vdx");
    static Setup setup;
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        XData evaluation;
        auto* master = new ImagePart(&evaluation, setup.image);
        evaluation.AddDocData(master, true);
        auto* lanes = new LaneDocData(nullptr, LaneDocData::XID, &evaluation);
        lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>());
        lanes->SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
        lanes->SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
        evaluation.AddDocData(lanes);
        evaluation.AddDocData(new D1CaliDocData(nullptr, D1CaliDoc::XID, &evaluation, 1));
        evaluation.AddDocData(new RunlenDocData(nullptr, RunlenDoc::XID, &evaluation));
        evaluation.AddDocData(new RunlenImportDocData(RunlenIds::IMPORT, &evaluation));
        evaluation.AddDocData(new D1TlcDocData(nullptr, D1TlcDocData::XID, &evaluation));
        Block block;
        block.evaluation = &evaluation;
        {
            XLoader loader(path.c_str(), XLOAD_LOAD);
            // Damaged input: what did load is set up.
            if (loader.Read(&block) == XERR_NONE) master->LoadShown(setup.gel);
        }
        setup.laneDoc.InitData(evaluation, INITDATA_LOADED);
        setup.runlenDoc.InitData(evaluation, INITDATA_LOADED);
        evaluation.InitData(INITDATA_LOADED);
        (void)lanes->GetLanes().SelectAll();
        SetLaneWidthCommand width(evaluation, lanes, 4.0);
        (void)width.DoAction();
        ExpandLanesToEdgeCommand expand(evaluation, lanes);
        (void)expand.DoAction();
        (void)lanes->InitReport();
        if (RunlenDocData* runlen = RunlenAccess::GetDocData(&evaluation)) {
            (void)runlen->Calibrate(0);
            (void)runlen->CalibratePeaks(0);
        }
    }
    std::remove(path.c_str());
    return 0;
}
