// The colour picture view: a 10,000 x 10,000 16-bit grey image mixed with a
// 24-megapixel colour photo (6,000 x 4,000, stretched over the image) into
// a 1,920 x 1,080 view at 1:1 and zoomed out by 4, and into a 3-megapixel
// view (2,048 x 1,536, the repaint of one registration-frame drag step),
// against copying the view's bytes and stretching the grey image alone
// into the same view in the same run.
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "gui/x_output.h"
#include "image/display/color_image.h"
#include "image/display/gray_scale_image.h"
#include "modules/colour-picture/dual_view_parameter.h"
#include "modules/colour-picture/overlaid_picture.h"

#include <memory>
#include <string>

namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;
constexpr int32_t kSide = VexaBench::kImageSide;
constexpr int32_t kPhotoW = 6000, kPhotoH = 4000;

struct Scene
{
    GrayScaleImage grey;
    ColorImageData photo;
    DualViewParameter parameter;
    bool ok = false;
};

// A 24-bit RGB raw file of repeatable colours, written once.
std::string PhotoFile()
{
    const std::string file = VexaBench::TheImageFiles().Folder() + "/photo.raw";
    ImageFormatInfo f;
    f.SetWidth(kPhotoW);
    f.SetHeight(kPhotoH);
    f.SetBitsPerPixel(24);
    f.SetBitsPerSample(8);
    f.SetSamplesPerPixel(3);
    f.SetPhotometric(2);
    XERROR e = XERR_NONE;
    SmartImageFileAccess a(ImageFileAccess::Make(VexaBench::S(file), "", &e, true));
    if (!a) return file;
    a->SetFormatInfo(f);
    (void)a->Open(SV::DirEntry(VexaBench::S(file)), XFILE_WRITE, false);
    const std::vector<uint8_t> noise = VexaBench::NoiseBytes(size_t(kPhotoW) * 3 * 16, 777u);
    for (int32_t y = 0; y < kPhotoH; ++y)
        (void)a->WriteLine(noise.data() + size_t(y % 16) * size_t(kPhotoW) * 3);
    (void)a->Close(false);
    return file;
}

Scene& TheScene()
{
    static std::unique_ptr<Scene> scene = [] {
        auto owned = std::make_unique<Scene>();
        Scene& s = *owned;
        SmartImageFileAccess big = VexaBench::TheImageFiles().OpenBigInMemory();
        if (s.grey.LoadImage(big, false) != XERR_NONE) return owned;
        SmartImageFileAccess photo = VexaBench::TheImageFiles().Open(PhotoFile());
        if (s.photo.LoadRawData(photo) != XERR_NONE) return owned;
        s.photo.BuildTransferLookUp();
        // The photo stretched over the whole image, as a picture without a
        // resolution is placed.
        s.parameter.SetTransformation(LinXForm::CreateFrom6LPoints(
            LPoint(0, 0), LPoint(0, 0), LPoint(kSide - 1, 0), LPoint(kPhotoW - 1, 0),
            LPoint(kSide - 1, kSide - 1), LPoint(kPhotoW - 1, kPhotoH - 1)));
        s.parameter.SetMixture(128);
        s.ok = s.grey.GetImageRawData() && s.photo.GetImageRawData();
        return owned;
    }();
    return *scene;
}

// The output of a view of width x height device pixels at 1 : reduce around
// the image's centre.
XOutput ViewOutput(int32_t width, int32_t height, int32_t reduce)
{
    const int32_t rw = width * reduce, rh = height * reduce;
    const LRect work(kSide / 2 - rw / 2, kSide / 2 - rh / 2, kSide / 2 - rw / 2 + rw - 1,
                     kSide / 2 - rh / 2 + rh - 1);
    XOutput out(work, 0, SV::Fraction(1, reduce));
    out.SetFullAreas(LRect(0, 0, kSide - 1, kSide - 1), LRect(0, 0, kSide - 1, kSide - 1));
    return out;
}

void Baseline(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) state.SkipWithError("no images");
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int32_t reduce = int32_t(state.range(2));
    const XOutput out = ViewOutput(w, h, reduce);
    const size_t n = size_t(w) * size_t(h) * 3;
    std::vector<uint8_t> from = VexaBench::NoiseBytes(n), to(n);
    for (auto _ : state) {
        VexaBench::CopyBytes(to, from);
        std::unique_ptr<PackedDIB> grey(
            s.grey.BuildDIB(out.GetDeviceDataRect(), out, SV::Fraction(1, reduce)));
        benchmark::DoNotOptimize(grey.get());
    }
    VexaBench::Setup()
        .Add("view", w, h)
        .Add("reduced by", reduce)
        .Add("work", "the view's bytes copied and the grey picture alone")
        .Report(state);
}

void Overlaid(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) state.SkipWithError("no images");
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int32_t reduce = int32_t(state.range(2));
    const XOutput out = ViewOutput(w, h, reduce);
    for (auto _ : state) {
        std::unique_ptr<PackedDIB> dib(OverlaidPicture::Overlaid(
            s.grey, s.photo, s.parameter, out, out.GetDeviceDataRect(), SV::Fraction(1, reduce)));
        if (!dib || dib->Width() != w || dib->Height() != h) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(dib->getLine(h / 2)[3 * (w / 2)]);
    }
    VexaBench::Setup()
        .Add("view", w, h)
        .Add("reduced by", reduce)
        .Add("grey", 10000, 10000)
        .Add("photo", 6000, 4000)
        .Report(state);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080, 1})->Args({1920, 1080, 4})->Args({2048, 1536, 1});
}

BENCHMARK(Baseline)
    ->Name("overlay/baseline")
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(Overlaid)
    ->Name("overlay/mixed")
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace
