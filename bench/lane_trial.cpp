// Runs the finders on one image file, head-less, as the lane control will:
//
//   lane_trial [--ini VexaImg.ini] [--width PIXELS] [--sensitivity 0|1|2]
//              [--horizontal] [--rect L T R B] [--qrv LANES] FILE
//
// The file is read through the image-format list of the ini file (by
// default one that names the TIFF plug-in beside the program) and shown at
// zoom 1 with a linear display curve; the XM lane finder (or, with --qrv,
// the QRV lane finder looking for that many lanes) runs on the rectangle
// (the whole image by default) with the lane width given, and every lane
// found gets its profile, its bands and its baseline from the ZD finders
// (the QRV finders with --qrv). Prints one JSON object: the lanes' nodes and
// widths and each band's ends on the image, for a picture of the result
// drawn elsewhere.
#include "base/persist/file_io.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak_list.h"
#include "data1d/profile/raw_transformation.h"
#include "gui/x_output.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_image.h"
#include "image/profile/image_get_1d.h"
#include "image/raw/cached_access.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "platform/sv/dir_entry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

int Usage()
{
    std::fprintf(stderr, "usage: lane_trial [--ini FILE] [--width PIXELS] [--sensitivity N] "
                         "[--horizontal] [--rect L T R B] [--qrv LANES] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string ini, file;
    int width = 41, sensitivity = 1, qrvLanes = 0;
    bool horizontal = false, haveRect = false;
    SV::T_RECTANGLE<int32_t> rect;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ini" && i + 1 < argc)
            ini = argv[++i];
        else if (a == "--width" && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (a == "--sensitivity" && i + 1 < argc)
            sensitivity = std::atoi(argv[++i]);
        else if (a == "--qrv" && i + 1 < argc)
            qrvLanes = std::atoi(argv[++i]);
        else if (a == "--horizontal")
            horizontal = true;
        else if (a == "--rect" && i + 4 < argc) {
            rect = SV::T_RECTANGLE<int32_t>(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]),
                                            std::atoi(argv[i + 3]), std::atoi(argv[i + 4]));
            haveRect = true;
            i += 4;
        } else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else
            return Usage();
    }
    if (file.empty()) return Usage();
    std::string folder;
    if (ini.empty()) {
        char tmpl[] = "/tmp/lane-trial.XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        folder = tmpl;
        ini = folder + "/VexaImg.ini";
        std::ofstream(ini) << "[ImageFormats]\ntif=vmtif510.dll\ntiff=vmtif510.dll\n";
    }
    ImageFormatList::InitFormats(S(ini));
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    XERROR e = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(ImageFileAccess::Make(S(file), "", &e, false));
    if (!access || access->Open(SV::DirEntry(S(file)), XFILE_READ, false) != XERR_NONE) {
        std::fprintf(stderr, "lane_trial: %s cannot be opened (%d)\n", file.c_str(), int(e));
        return 1;
    }
    GrayScaleImage data;
    if (data.LoadImage(access, false) != XERR_NONE) {
        std::fprintf(stderr, "lane_trial: %s cannot be read\n", file.c_str());
        return 1;
    }
    ImageDisplayData display = data.GetDisplayData();
    display.SetGamma(1.0);
    display.SetFullRange();
    data.SetDisplayData(display);
    const auto raw = data.GetImageRawData();
    const SV::T_RECTANGLE<int32_t> all(0, 0, raw->GetDataWidth() - 1, raw->GetDataHeight() - 1);
    if (!haveRect) rect = all;
    data.GetOutput() = XOutput(all, 0, SV::Fraction(1));
    data.SetZoomScale(SV::Fraction(1));
    const XOutput& output = data.GetOutput();

    LaneList lanes;
    const auto start = std::chrono::steady_clock::now();
    const int32_t flags =
        horizontal ? (LANESEARCH_DEFAULT_FLAGS & ~LANESEARCH_VERTICAL) | LANESEARCH_HORIZONTAL
                   : LANESEARCH_DEFAULT_FLAGS;
    XERROR result = XERR_NONE;
    if (qrvLanes > 0) {
        const LaneSearchInfo_QRV2 info((double(width) - 1) * 0.5, short(qrvLanes), flags);
        result = info.SearchLanes(data, rect, lanes);
    } else {
        LaneSearchInfo_XM info;
        info.SetLaneWidthPixel(width);
        info.SetSensitivity(sensitivity);
        info.SetMode(flags);
        result = info.SearchLanesML(data, output, rect, lanes);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::unique_ptr<PeakSearchInfo> bandFinder;
    std::unique_ptr<BaseSearchInfo> baseFinder;
    if (qrvLanes > 0) {
        bandFinder = std::make_unique<PeakSearchInfo_QRV>(3, 1, 1);
        baseFinder = std::make_unique<BaseSearchInfo_QRV>(10, 1);
    } else {
        bandFinder = std::make_unique<PeakSearchInfo_ZD>(3, 20, 10);
        baseFinder = std::make_unique<BaseSearchInfo_ZD>(10, 1);
    }
    std::printf("{\"file\": \"%s\", \"result\": %d, \"ms\": %.1f, \"lanes\": [", file.c_str(),
                int(result), ms);
    bool firstLane = true;
    for (const auto& lane : lanes) {
        LineLaneRegion region = static_cast<const LineLane&>(*lane).GetLineLaneRegion();
        const int32_t n = region.InitLength(nullptr);
        std::vector<double> samples(size_t(std::max(n, 0)), 0.0);
        ImageGet1D getter(output, *raw, region);
        if (n > 0) (void)getter.GetImageData(region, samples.data(), n, nullptr);
        BaseLine base;
        (void)baseFinder->SearchBaseLine(samples, SV::T_RANGE<int32_t>(0, -1), base);
        // The QRV band finder measures heights over the baseline it is given.
        std::vector<double> background = samples;
        if (qrvLanes > 0) base.BuildBase(background, RawTransformation());
        PeakList bands;
        (void)bandFinder->SearchPeaksInRange(samples, qrvLanes > 0 ? &background : nullptr,
                                             SV::T_RANGE<int32_t>(0, -1), bands);
        std::printf("%s\n {\"half\": %.1f, \"nodes\": [", firstLane ? "" : ",", region.GetWidth());
        firstLane = false;
        for (size_t i = 0; i < region.size(); ++i)
            std::printf("%s[%d, %d]", i ? ", " : "", region.X(i), region.Y(i));
        std::printf("], \"bands\": [");
        bool firstBand = true;
        for (const Peak& p : bands) {
            DPoint a, b;
            if (!region.RelToPt(p.GetStart(), a) || !region.RelToPt(p.GetEnd(), b)) continue;
            std::printf("%s[%.1f, %.1f, %.1f, %.1f]", firstBand ? "" : ", ", a.X(), a.Y(), b.X(),
                        b.Y());
            firstBand = false;
        }
        std::printf("], \"baseline nodes\": %ld}", long(base.GetNodeList().GetCount()));
    }
    std::printf("]}\n");
    ImageFormatList::TerminateFormats();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return 0;
}
