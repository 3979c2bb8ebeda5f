// Runs the full evaluation of one block of spots on one image file,
// head-less, as the array module will:
//
//   array_trial FILE LEFT TOP RIGHT BOTTOM ROWS COLS RADIUS [MODE [INFLATE WIDTH]]
//
// The file is read through the TIFF plug-in beside the program; a block of
// ROWS x COLS spots of the radius is laid into the rectangle (the spots at
// the cells' centres) and evaluated with the background mode (5, the ring
// around each spot, by default; spots of row 0 are background spots for
// the spot modes). Prints one line per spot: row, column, position, area,
// integral, median, FG deviation, saturated pixels, background, its
// deviation, dot deviation and the normalised value (Mean-Bkg). With
// VEXA_TRIAL_PICTURE naming a file, the image (its grey levels spread over
// 8 bits) is written there as a PPM picture with the evaluated grid painted
// over it at 1:1, as the array module shows it: spots, background marks,
// local rings and row and column labels.
#include "array/display/draw_grid_visitor.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/grid_array.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/array_calculator.h"
#include "base/persist/file_io.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "image/display/gray_scale_data.h"
#include "image/raw/cached_access.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

// The image with the grid painted over it at 1:1, as a PPM picture.
bool WritePicture(const std::string& path, const GrayScaleData& image, const GridData& grid)
{
    const auto raw = image.GetImageRawData();
    const int32_t w = raw->GetDataWidth(), h = raw->GetDataHeight();
    if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return false;
    SV::TestSupport::EnsureApplication();
    if (!XPen::IsInitialised()) XPen::Init();
    SV::VirtualDevice dev;
    if (!dev.SetOutputSizePixel(SV::T_SIZE<short>(short(w), short(h)))) return false;
    XOutput out(&dev);
    const SV::T_RECTANGLE<int32_t> r(0, 0, w - 1, h - 1);
    out.SetFullAreas(r, r);
    out.SetupWorkArea(r, SV::T_RECTANGLE<short>(0, 0, short(w - 1), short(h - 1)), 0, 0);
    out.SetPixelSize(0.1);
    grid.PaintOverlays(3, out, 0);
    std::ofstream f(path, std::ios::binary);
    f << "P6 " << w << ' ' << h << " 255\n";
    const double scale = 255.0 / std::max<int32_t>(1, raw->GetMaxLevel());
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = dev.GetRowPixels(short(y));
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x] & 0xFFFFFF;
            char rgb[3];
            if (p != 0xFFFFFF) {
                rgb[0] = char(p >> 16), rgb[1] = char(p >> 8), rgb[2] = char(p);
            } else {
                const int g = int(raw->GetPixelLevel(SV::T_POINT<int32_t>(x, y)) * scale);
                rgb[0] = rgb[1] = rgb[2] = char(g);
            }
            f.write(rgb, 3);
        }
    }
    return bool(f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 9) {
        std::fprintf(stderr, "usage: array_trial FILE LEFT TOP RIGHT BOTTOM ROWS COLS RADIUS "
                             "[MODE [INFLATE WIDTH]]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int32_t l = std::atoi(argv[2]), t = std::atoi(argv[3]), r = std::atoi(argv[4]),
                  b = std::atoi(argv[5]);
    const short rows = short(std::atoi(argv[6])), cols = short(std::atoi(argv[7]));
    const double radius = std::atof(argv[8]);
    const short mode = short(argc > 9 ? std::atoi(argv[9]) : 5);
    const double inflate = argc > 11 ? std::atof(argv[10]) : 2,
                 width = argc > 11 ? std::atof(argv[11]) : 4;
    if (rows < 1 || cols < 1 || r <= l || b <= t) {
        std::fprintf(stderr, "array_trial: an empty block\n");
        return 2;
    }
    char tmpl[] = "/tmp/array-trial.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string ini = std::string(tmpl) + "/VexaImg.ini";
    std::ofstream(ini) << "[ImageFormats]\ntif=vmtif510.dll\ntiff=vmtif510.dll\n";
    ImageFormatList::InitFormats(S(ini));
    CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
    XERROR e = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(ImageFileAccess::Make(S(file), "", &e, false));
    if (!access || access->Open(SV::DirEntry(S(file)), XFILE_READ, false) != XERR_NONE) {
        std::fprintf(stderr, "array_trial: %s cannot be opened (%d)\n", file.c_str(), int(e));
        return 1;
    }
    GrayScaleData image;
    if (image.LoadRawData(access) != XERR_NONE) {
        std::fprintf(stderr, "array_trial: %s cannot be read\n", file.c_str());
        return 1;
    }
    int result = 0;
    {
        auto spotting = std::make_shared<SpottingMatrixInfo>(rows, cols);
        spotting->SetSpotRadius(radius);
        spotting->SetMaxRadius(radius);
        spotting->InitInfo();
        GridData grid;
        GridField& root = grid.GetField();
        root.ClearFlags(GridEntry::EMPTY);
        const GridEntry::Point corners[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
        root.SetEdges(corners);
        root.SetFieldMatrix(std::make_shared<FieldMatrixInfo>(short(1), short(1)), &grid);
        GridFieldMatrix* top = grid.GetFieldMatrix();
        top->begin()->SetSpotting(spotting, top);
        grid.InitGrid(15);
        auto* block = static_cast<GridSpottingMatrix*>(top->begin()->GetEntry().get());
        for (GridDot* d = block->begin(); d != block->end(); ++d)
            d->SetBkg(block->row(d) == 0);
        BackgroundParameter p = grid.GetBackgroundParameter();
        p.SetMode(BackgroundParameter::Mode(mode));
        auto local = p.GetBkgByLocalParameter();
        local.SetInflate(inflate);
        local.SetWidth(width);
        p.SetBkgByLocalParameter(local);
        grid.SetBackgroundParameter(p);
        SingleImageAllCalculator(image, grid, nullptr, true).Calculate();
        std::printf("# row col x y area integral median fgdev saturated bkg bgdev deviation "
                    "normalized\n");
        for (GridDot* d = block->begin(); d != block->end(); ++d) {
            const GridDotValues& v = d->GetValues(0);
            std::printf("%d %d %d %d %d %.6g %.6g %.6g %d %.6g %.6g %.6g %.6g\n", block->row(d),
                        block->col(d), d->GetPosition().X(), d->GetPosition().Y(), v.GetArea(),
                        v.GetIntegral(), v.GetMedian(), v.GetFGDeviation(), v.GetSaturated(),
                        v.GetBackground(), v.GetBGDeviation(), v.GetDeviation(), v.GetNormalized());
            if (!d->IsCalculated()) result = 1;
        }
        if (const char* picture = std::getenv("VEXA_TRIAL_PICTURE")) {
            DrawLabelParameter labels;
            labels.SetMode(short(DrawLabelInfo::SIDES | DrawLabelInfo::LEVEL_3));
            labels.SetFontSize(SV::T_SIZE<short>(0, 60));
            grid.SetDrawLabelParameter(labels);
            if (!WritePicture(picture, image, grid)) {
                std::fprintf(stderr, "array_trial: %s cannot be written\n", picture);
                result = 1;
            }
        }
    }
    ImageFormatList::TerminateFormats();
    std::remove(ini.c_str());
    rmdir(tmpl);
    return result;
}
