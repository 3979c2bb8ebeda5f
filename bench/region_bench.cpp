// The 2D region library's kernels, each against a plain reference in the
// same run: on the big 10,000 x 10,000 16-bit image, the whole image as a
// rectangle against memcpy of its 200 MB, an ellipse and a polygon of about
// 4 Mpx against memcpy of the same pixels, the same three shapes read
// through the line cache against the cache's own reads of their lines,
// and a local background frame against the
// plain integration of the same rectangle; the level contours of 50 %
// speckle (the noise image's lower half of levels) on a square of side
// 2,000 against one of side 1,000, where a cost linear in the pixels gives
// 4, and of a 4,000 x 4,000 blob against memcpy of its pixels; the contour
// finder on an 8,000-step disc and a 260,000-step serpentine against
// copying the bytes of the traced bounding box; the calibration values of
// 10,000 regions handed out, calibrated and taken back against 10,000
// calibrations of single values; 32,767 regions written to and read from
// an evaluation file against the same bytes raw; and the region list's InitData,
// UpdateGroups, deletion of half its regions and UpdateLabels with 10,000
// regions against 1,000, where a linear cost gives 10.
#include "bench/bench_files.h"
#include "bench/bench_images.h"

#include "base/geometry/lin_x_form.h"
#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/region/contour_buffer.h"
#include "data2d/region/contour_finder.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "image/lines/image_line_list.h"
#include "image/raw/image_raw_access.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;

// The shape on the rectangle (l, t) to (r, b): unit-square shapes scaled.
void Place(LinXOverlayData& shape, int32_t l, int32_t t, int32_t r, int32_t b)
{
    // The unit square's 0 lands on l and t, its 1 on r and b. With l = 3000 and r = 5257, x = 0.5
    // becomes 3000 + 2257 * 0.5 = 4128.5.
    shape.SetTransformator(LinXForm(double(r - l), 0, double(l), 0, double(b - t), double(t)));
    // Has to follow SetTransformator, since the bounds depend on the transformation just set.
    shape.recalcBounds();
}

// memcpy of `pixels` 16-bit values, the bytes a region of that size reads.
void Copy(benchmark::State& state, size_t pixels)
{
    // Both vectors are written when they are made, one with 7 and one with 0, so their memory has
    // been touched before the timing starts.
    std::vector<uint16_t> from(pixels, 7), to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * sizeof(uint16_t));
        // Nobody reads the copy, so without these two calls the compiler could drop the memcpy and
        // the baseline would time an empty loop.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    VexaBench::Setup().Add("pixels copied", pixels).Report(state);
}

// The region a kernel measured.
void MeasuredLabel(benchmark::State& state, const RegionOverlay& region, const char* what,
                   const char* held = "in memory")
{
    // The pixel count is asked of the region itself, which is why the callers come here after
    // their loop, once Integrate has run.
    VexaBench::Setup()
        .Add("shape", what)
        .Add("pixels", int64_t(region.GetArea()))
        .Add("image", int64_t(VexaBench::kImageSide), int64_t(VexaBench::kImageSide))
        .Add("held", held)
        .Report(state);
}

constexpr int32_t kSide = VexaBench::kImageSide;
// An ellipse of 2,257 x 2,257 holds about 4 Mpx.
constexpr int32_t kEllipse = 2257;
// Evaluated in double from left to right and then cut to a whole number: 0.785398 * 2257 * 2257
// gives 4,000,856 pixels, about 8 MB to copy.
constexpr size_t kEllipsePixels = size_t(3.14159265 / 4 * kEllipse * kEllipse);

void RectCopy(benchmark::State& state)
{
    Copy(state, size_t(kSide) * size_t(kSide));
}

void RectIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    // The far corner is kSide - 1 = 9999, the last column and row of the image.
    Place(rect, 0, 0, kSide - 1, kSide - 1);
    for (auto _ : state) {
        rect.Integrate(*raw);
        benchmark::DoNotOptimize(rect.GetIntegral());
    }
    MeasuredLabel(state, rect, "the whole image as a rectangle");
}

void EllipseCopy(benchmark::State& state)
{
    // Also registered as the baseline of the polygon, so both shapes are set against the same
    // number of copied pixels.
    Copy(state, kEllipsePixels);
}

void EllipseIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    EllipseOverlay ellipse;
    Place(ellipse, 3000, 3000, 3000 + kEllipse, 3000 + kEllipse);
    for (auto _ : state) {
        ellipse.Integrate(*raw);
        // Using the result keeps the integration from being optimized away; the same is done after
        // each Integrate below.
        benchmark::DoNotOptimize(ellipse.GetIntegral());
    }
    MeasuredLabel(state, ellipse, "ellipse");
}

// An octagon inscribed in the ellipse's box: about 0.83 of the box, 4.2 Mpx.
void PolygonIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    PolygonOverlay polygon;
    // The identity, in the argument order Place uses: the points below are image pixels already,
    // not parts of a unit square.
    polygon.SetTransformator(LinXForm(1, 0, 0, 0, 1, 0));
    // Centre and radius of the ellipse's box, the same for x and y: c = 4128.5 and r = 1128.5.
    const double c = 3000 + kEllipse / 2.0, r = kEllipse / 2.0;
    std::vector<LPoint> points;
    for (int k = 0; k < 8; ++k) {
        // The half step turns the octagon so that it has flat sides at left, right, top and
        // bottom. For k = 0 the angle is 22.5 degrees and the point rounds to (5171, 4560).
        const double a = (k + 0.5) * 3.14159265 / 4;
        points.push_back(LPoint(int32_t(std::lround(c + r * std::cos(a))),
                                int32_t(std::lround(c + r * std::sin(a)))));
    }
    // An error set before the loop makes the loop run no iterations, so a refused polygon is
    // reported as an error and not as a very fast time.
    if (!polygon.SetPoints(points)) state.SkipWithError("the polygon takes no points");
    for (auto _ : state) {
        polygon.Integrate(*raw);
        benchmark::DoNotOptimize(polygon.GetIntegral());
    }
    MeasuredLabel(state, polygon, "octagon");
}

void PlainIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    // The same rectangle as in LocalBkgIntegrate; the two must stay equal, or their ratio no
    // longer shows the cost of the frame alone.
    Place(rect, 2000, 2000, 4000, 4000);
    for (auto _ : state) {
        rect.Integrate(*raw);
        benchmark::DoNotOptimize(rect.GetIntegral());
    }
    MeasuredLabel(state, rect, "rectangle without background");
}

void LocalBkgIntegrate(benchmark::State& state)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    Place(rect, 2000, 2000, 4000, 4000);
    // The flag and the frame are set once before the timing, so the loop holds nothing but the
    // integration. A frame 20 wide along four sides of about 2,000 is some 160,000 pixels, around
    // 4 % of the rectangle's 4 million.
    rect.AddFlags(REGFLAG_LOCAL_BKG);
    rect.SetBkgFrame(20, BKGSHAPE_RECTANGLE);
    for (auto _ : state) {
        rect.Integrate(*raw);
        // Reads the background instead of the integral, so it is the frame's result that has to be
        // worked out.
        benchmark::DoNotOptimize(rect.GetBkg());
    }
    MeasuredLabel(state, rect, "rectangle with a local background frame 20 px wide");
}

// The contours of the levels 0..32767 inside a square of the given side.
void Speckle(benchmark::State& state, int32_t side)
{
    auto raw = VexaBench::BigImage();
    RectangleOverlay rect;
    // Both corners count as inside, hence the - 1: a side of 1,000 runs from 100 to 1099. The
    // larger square ends at 2099, well within the image.
    Place(rect, 100, 100, 100 + side - 1, 100 + side - 1);
    ImageLineList list;
    // The line list is built once outside the timing, so the loop measures the contours alone.
    rect.BuildLineList(list);
    for (auto _ : state) {
        // A new object each round, so that every iteration starts without the contours of the one
        // before.
        PolyContour contours;
        // 0 to 32767 is half of the 65,536 levels, so about every second noise pixel falls inside.
        // That breaks the square into a great many small contours, a hard case for the search.
        if (contours.GetContourByLevels(*raw, list, 0, 32767, nullptr) != CONTOUR_OK)
            state.SkipWithError("the contours failed");
        benchmark::DoNotOptimize(contours.Count());
    }
    VexaBench::Setup()
        .Add("square", side, side)
        .Add("pixels", int64_t(list.GetArea()))
        .Add("levels", "0 to 32767 of noise")
        .Report(state);
}

void Speckle1000(benchmark::State& state)
{
    Speckle(state, 1000);
}

void Speckle2000(benchmark::State& state)
{
    Speckle(state, 2000);
}

// The big image read through the line cache (the default 14 MB of memory),
// as an image that does not fit in memory is.
std::shared_ptr<GrayScaleImageRawData> CachedImage()
{
    // Loaded on the first call and kept for the rest of the run; all benchmarks behind the cache
    // share this one object.
    static std::shared_ptr<GrayScaleImageRawData> cached = [] {
        VexaBench::BigImage(); // the file, written once
        // The limit is a static setting of CachedAccess and so holds for other images too. It is
        // kept here, lowered to 14 * 1,048,576 bytes while this image is loaded, and put back
        // afterwards.
        const uint32_t before = CachedAccess::GetCacheMaxMemSize();
        CachedAccess::SetCacheMaxMemSize(14u << 20);
        SmartImageFileAccess a = VexaBench::TheImageFiles().Open(
            VexaBench::TheImageFiles().Image("big.raw", kSide, kSide));
        auto d = GrayScaleImageRawData::Create(a.get());
        (void)d->LoadRawData(a);
        // Must come after LoadRawData, which has to see the small limit. Left at 14 MB, the limit
        // would also apply to images loaded later, such as the 32 MB blob, which is meant to be
        // held in memory.
        CachedAccess::SetCacheMaxMemSize(before);
        return d;
    }();
    return cached;
}

// The cache's own work for a shape: every line of its line list read
// through the cache and the shape's pixels of it copied out.
void CachedLines(benchmark::State& state, RegionOverlay& shape)
{
    auto cached = CachedImage();
    // A guard on the set-up in CachedImage: if the image had been loaded whole, this would time
    // plain memory under the name of the cache.
    if (cached->IsInMemory()) state.SkipWithError("the image is not behind the cache");
    ImageLineList list;
    shape.BuildLineList(list);
    // One image line, the longest piece a segment can have once it is bounded to the image; each
    // segment overwrites the last.
    std::vector<uint16_t> to(static_cast<size_t>(kSide));
    for (auto _ : state) {
        // Made anew in each iteration so that the walk over the segments starts again from the
        // first.
        CalcArea runs(list);
        ImageLineSegment seg;
        for (bool more = runs.GetFirst(seg); more; more = runs.GetNext(seg)) {
            // The row is tested before getRawLine is asked for it. The columns are clipped to
            // 0..9999 next, and only then is the segment tested for emptiness, because clipping
            // can leave nothing of one that lies beside the image.
            if (seg.GetY() < 0 || seg.GetY() >= kSide) continue;
            seg.Bound(0, kSide - 1);
            if (seg.IsEmpty()) continue;
            const auto* line = static_cast<const uint16_t*>(cached->getRawLine(seg.GetY()));
            // A null line ends the benchmark at once with an error, before the pointer arithmetic
            // below could use it.
            if (!line) {
                state.SkipWithError("a line is missing");
                return;
            }
            // Copies only the segment's own pixels, starting at its first column, so the baseline
            // moves as many pixels as the shape holds and not whole lines.
            std::memcpy(to.data(), line + seg.GetXs(), size_t(seg.GetLength()) * sizeof(uint16_t));
            benchmark::ClobberMemory();
        }
    }
    VexaBench::Setup()
        .Add("pixels copied", int64_t(list.GetArea()))
        .Add("lines read through", "the line cache of 14 MB")
        .Report(state);
}

void CachedIntegrate(benchmark::State& state, RegionOverlay& shape)
{
    auto cached = CachedImage();
    // The same guard as in CachedLines, so that both sides of the comparison are known to go
    // through the cache.
    if (cached->IsInMemory()) state.SkipWithError("the image is not behind the cache");
    for (auto _ : state) {
        shape.Integrate(*cached);
        benchmark::DoNotOptimize(shape.GetIntegral());
    }
    MeasuredLabel(state, shape, "the shape", "behind the line cache of 14 MB");
}

// The shapes of the benchmarks above.
struct Shapes
{
    RectangleOverlay rect;
    EllipseOverlay ellipse;
    PolygonOverlay polygon;
    // Repeats the coordinates of RectIntegrate, EllipseIntegrate and PolygonIntegrate. A change
    // there has to be made here as well, or the cached times no longer belong to the same shapes
    // as those in memory.
    Shapes()
    {
        Place(rect, 0, 0, kSide - 1, kSide - 1);
        Place(ellipse, 3000, 3000, 3000 + kEllipse, 3000 + kEllipse);
        polygon.SetTransformator(LinXForm(1, 0, 0, 0, 1, 0));
        const double c = 3000 + kEllipse / 2.0, r = kEllipse / 2.0;
        std::vector<LPoint> points;
        for (int k = 0; k < 8; ++k) {
            const double a = (k + 0.5) * 3.14159265 / 4;
            points.push_back(LPoint(int32_t(std::lround(c + r * std::cos(a))),
                                    int32_t(std::lround(c + r * std::sin(a)))));
        }
        (void)polygon.SetPoints(points);
    }
};

// One set for the whole run, handed out as a changeable reference because Integrate stores its
// results in the shape. The line baseline and the integration of a shape therefore work on the
// same object.
Shapes& TheShapes()
{
    static Shapes shapes;
    return shapes;
}

// The six wrappers from here on pair each shape's line reads with its integration; the first of a
// pair is the baseline of the second.
void RectCachedLines(benchmark::State& state)
{
    CachedLines(state, TheShapes().rect);
}
void RectIntegrateCached(benchmark::State& state)
{
    CachedIntegrate(state, TheShapes().rect);
}
void EllipseCachedLines(benchmark::State& state)
{
    CachedLines(state, TheShapes().ellipse);
}
void EllipseIntegrateCached(benchmark::State& state)
{
    CachedIntegrate(state, TheShapes().ellipse);
}
void PolygonCachedLines(benchmark::State& state)
{
    CachedLines(state, TheShapes().polygon);
}
void PolygonIntegrateCached(benchmark::State& state)
{
    CachedIntegrate(state, TheShapes().polygon);
}

// A 4,000 x 4,000 image of a disc (level 1000, radius 1,900) on 0, held in
// memory; the contour of the levels from 500 up over the whole square.
constexpr int32_t kBlob = 4000;

// Written to a file line by line and loaded back on the first call, then shared. Both happen
// before the timed loop of BlobContour.
std::shared_ptr<GrayScaleImageRawData> BlobImage()
{
    static std::shared_ptr<GrayScaleImageRawData> data = [] {
        VexaBench::BigImage(); // the cache set to hold images in memory
        const std::string file = VexaBench::TheImageFiles().Folder() + "/blob.raw";
        ImageFormatInfo f;
        f.SetWidth(kBlob);
        f.SetHeight(kBlob);
        f.SetBitsPerPixel(16);
        f.SetBitsPerSample(16);
        f.SetPhotometric(0);
        XERROR e = XERR_NONE;
        SmartImageFileAccess w(ImageFileAccess::Make(VexaBench::S(file), "", &e, true));
        // The format goes in before the file is opened and written: WriteLine gets only a pointer,
        // so the length of a line has to be known from here.
        w->SetFormatInfo(f);
        (void)w->Open(SV::DirEntry(VexaBench::S(file)), XFILE_WRITE, false);
        std::vector<uint16_t> line(kBlob);
        for (int32_t y = 0; y < kBlob; ++y) {
            for (int32_t x = 0; x < kBlob; ++x) {
                const double dx = x - 2000, dy = y - 2000;
                // The disc is centred on (2000, 2000), and its edge counts as inside: x = 3900 on
                // the middle row gives 1900 squared and is set, 3901 is not. It spans 100 to 3900
                // and so stays clear of the image's border.
                line[size_t(x)] = dx * dx + dy * dy <= 1900.0 * 1900.0 ? 1000 : 0;
            }
            (void)w->WriteLine(line.data());
        }
        (void)w->Close(false);
        // Opened for reading only after the writer has been closed, so that all 4,000 lines are
        // there to load.
        SmartImageFileAccess a = VexaBench::TheImageFiles().Open(file);
        auto d = GrayScaleImageRawData::Create(a.get());
        (void)d->LoadRawData(a);
        return d;
    }();
    return data;
}

void BlobCopy(benchmark::State& state)
{
    // The whole square of 16 million pixels, 32 MB, and not just the disc, because the contour
    // search is given the line list of the whole square.
    Copy(state, size_t(kBlob) * size_t(kBlob));
}

void BlobContour(benchmark::State& state)
{
    auto raw = BlobImage();
    RectangleOverlay rect;
    Place(rect, 0, 0, kBlob - 1, kBlob - 1);
    ImageLineList list;
    rect.BuildLineList(list);
    for (auto _ : state) {
        PolyContour contours;
        // The disc's 1000 lies within 500 to 65535 and the ground's 0 does not, so exactly one
        // outline is right. Checking the count keeps a quick but wrong result from passing as a
        // good time.
        if (contours.GetContourByLevels(*raw, list, 500, 65535, nullptr) != CONTOUR_OK ||
            contours.Count() != 1)
            state.SkipWithError("the blob has one contour");
        benchmark::DoNotOptimize(contours.Count());
    }
    VexaBench::Setup()
        .Add("image", kBlob, kBlob)
        .Add("disc radius", 1900)
        .Add("levels", "500 up")
        .Add("pixels", int64_t(list.GetArea()))
        .Report(state);
}

// 8-bit pixels in memory for the contour finder.
struct FinderImage
{
    // The vector starts at 0, which serves as the ground where nothing is painted. Paint into
    // `pixels` first, then call Commit, then trace: the finder works on `access`, which gets its
    // rows from Commit.
    FinderImage(int32_t w, int32_t h) : access(1, w, h, nullptr), pixels(size_t(w) * size_t(h)) {}
    void Commit()
    {
        for (int32_t y = 0; y < access.getHeight(); ++y)
            access.setLine(y, &pixels[size_t(y) * size_t(access.getWidth())]);
    }
    MemoryAccess access;
    std::vector<uint8_t> pixels;
};

// A disc of radius 1,000 (an outline of 8,000 steps) in a 2,100 square.
FinderImage& Disc()
{
    static std::unique_ptr<FinderImage> image = [] {
        auto d = std::make_unique<FinderImage>(2100, 2100);
        for (int32_t y = 0; y < 2100; ++y)
            for (int32_t x = 0; x < 2100; ++x) {
                // The half shifts the centre to 1049.5, between two pixels, which makes the disc
                // symmetric: columns 50 to 2049 are set, 2,000 in all. Its outline has as many
                // steps as that of its bounding box, 4 * 2000 = 8000.
                const double dx = x - 1050 + 0.5, dy = y - 1050 + 0.5;
                d->pixels[size_t(y) * 2100 + size_t(x)] = dx * dx + dy * dy <= 1e6 ? 200 : 10;
            }
        d->Commit();
        return d;
    }();
    return *image;
}

// 130 paths of 999 pixels joined at alternate ends: an outline of about
// 260,000 steps, within the 262,080 of a code.
FinderImage& Serpentine()
{
    static std::unique_ptr<FinderImage> image = [] {
        auto s = std::make_unique<FinderImage>(1000, 262);
        for (int32_t row = 0; row < 130; ++row) {
            // Paths lie on the even rows 0 to 258, which leaves a row of ground between
            // neighbours; without it they would merge into one block with a short outline.
            const int32_t y = 2 * row;
            // Stops at 998, so the last column stays ground and the outline closes within the
            // image.
            for (int32_t x = 0; x < 999; ++x)
                s->pixels[size_t(y) * 1000 + size_t(x)] = 200;
            // A single pixel joins a path to the next, at the right end after even paths and at
            // the left after odd ones; the last path has none to join. Each path has 2 * 999 + 2 =
            // 2000 edge steps, and a joining pixel covers two steps and adds two, so the total is
            // 130 * 2000 = 260,000.
            if (row < 129) s->pixels[size_t(y + 1) * 1000 + (row % 2 == 0 ? 998 : 0)] = 200;
        }
        s->Commit();
        return s;
    }();
    return *image;
}

// Traces once to find the bounding box whose bytes the baseline copies.
SV::T_RECTANGLE<int32_t> Traced(FinderImage& image, int32_t x, int32_t y, int32_t& steps)
{
    // The start point and a delta of 50 are the same as in FinderTrace, so the box found here is
    // that of the timed contour. The painted values differ by 190 or 200 from their ground, well
    // above the delta.
    ContourFinderImp<unsigned char> finder(&image.access);
    ContourData d;
    d.x = x;
    d.y = y;
    d.delta = 50;
    // 0 steps stand for a failed trace; FinderCopy tests for that.
    steps = finder.FindContour(d) ? d.contour.GetStepCount() : 0;
    return d.bounds;
}

void FinderCopy(benchmark::State& state, FinderImage& image, int32_t x, int32_t y)
{
    int32_t steps = 0;
    // The trace runs once ahead of the timing, only to learn how many bytes the baseline has to
    // copy.
    const SV::T_RECTANGLE<int32_t> b = Traced(image, x, y, steps);
    if (steps == 0) state.SkipWithError("the trace failed");
    const size_t bytes = size_t(b.Right() - b.Left()) * size_t(b.Bottom() - b.Top());
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // Also stored as a counter, which gives the step count a numeric field of its own in the
    // results beside the text label.
    state.counters["steps"] = steps;
    VexaBench::Setup()
        .Add("outline steps", steps)
        .Bytes("bounding box copied", bytes)
        .Report(state);
}

void FinderTrace(benchmark::State& state, FinderImage& image, int32_t x, int32_t y)
{
    // The finder is made once and used again for every trace, so making it is not part of the
    // time. The ContourData is new in each round because it carries the start point in and the
    // contour and bounds out.
    ContourFinderImp<unsigned char> finder(&image.access);
    for (auto _ : state) {
        ContourData d;
        d.x = x;
        d.y = y;
        d.delta = 50;
        if (!finder.FindContour(d)) state.SkipWithError("the trace failed");
        benchmark::DoNotOptimize(d.contour.GetStepCount());
    }
    int32_t steps = 0;
    // Traced again after the timed loop, since the loop's own results are gone by then and the
    // label needs the steps and the box.
    const SV::T_RECTANGLE<int32_t> b = Traced(image, x, y, steps);
    VexaBench::Setup()
        .Add("outline steps", steps)
        .Add("bounding box", int64_t(b.Right() - b.Left()), int64_t(b.Bottom() - b.Top()))
        .Report(state);
}

void DiscCopy(benchmark::State& state)
{
    // (2040, 1050) lies inside the disc, 9 pixels short of its right edge at 2049.
    FinderCopy(state, Disc(), 2040, 1050);
}
void DiscTrace(benchmark::State& state)
{
    FinderTrace(state, Disc(), 2040, 1050);
}
void SerpentineCopy(benchmark::State& state)
{
    // Column 500 of row 0 is in the middle of the first path.
    FinderCopy(state, Serpentine(), 500, 0);
}
void SerpentineTrace(benchmark::State& state)
{
    FinderTrace(state, Serpentine(), 500, 0);
}

// A region with the values the benchmarks give it.
class Measured : public RectangleOverlay
{
public:
    // Sets the results directly, so the list and calibration benchmarks need no image and no
    // integration.
    Measured(int16_t number, uint16_t group, double integral, double area) : RectangleOverlay(false)
    {
        SetRegionNumber(number);
        SetGroupNumber(group);
        SetMeasured(integral, 0, 0, area, 0, DPair(0, 0));
    }
};

// n regions in 10 groups, their groups updated.
void Fill(RegionList& list, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // Every region differs in a known way: i = 25 gets number 26, group 5, integral 1025 and
        // area 14. Numbers start at 1 and have to fit int16_t, which limits n to 32,767.
        auto r =
            std::make_shared<Measured>(int16_t(i + 1), uint16_t(i % 10), 1000.0 + i, 10.0 + i % 7);
        (void)list.AppendRegion(r);
    }
}

// Five standards, nearly proportional with y about 1,010 to 1,100 times x. The curve is made on
// the first call and shared, so CaliDirect and CaliRegions calibrate with the same one.
Calibration& Linear()
{
    static Calibration c = [] {
        Calibration cal;
        cal.SetEquationParam(EquationParam(2, 0, 0));
        const double x[] = {1, 2, 4, 8, 16}, y[] = {1100, 2150, 4300, 8100, 16500};
        (void)cal.SetStd(x, y, 5, false);
        return cal;
    }();
    return c;
}

void CaliDirect(benchmark::State& state)
{
    const Calibration& cal = Linear();
    for (auto _ : state) {
        // Summing the values makes each of the 10,000 results count, so that no call can be left
        // out as unused. The inputs 1000 to 10,999 equal the integrals that Fill gives its
        // regions.
        double sum = 0;
        for (int32_t i = 0; i < 10000; ++i) {
            double v = 0;
            (void)cal.Calibrate(1000.0 + i, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup().Add("values calibrated one by one", 10000).Add("standards", 5).Report(state);
}

void CaliRegions(benchmark::State& state)
{
    RegionList list;
    Fill(list, 10000);
    list.InitData(1);
    const Calibration& cal = Linear();
    // Sized by the list's own count for the same kind of value, since the list fills it through a
    // bare pointer. Allocated ahead of the loop, so no allocation of this vector is timed.
    std::vector<CaliValueInfo> records(list.GetCaliValueCount(REGCALI_INTEGRAL));
    for (auto _ : state) {
        // The full round trip is timed: values out of the list, all records calibrated in one
        // call, results back. The records are filled again from the list at the start of each
        // iteration.
        list.GetCaliValueInfo(records.data(), REGCALI_INTEGRAL);
        (void)cal.Calibrate(records);
        list.SetCaliValueInfo(records.data(), REGCALI_INTEGRAL);
        benchmark::DoNotOptimize(records.data());
    }
    VexaBench::Setup()
        .Add("regions", list.GetRegionCount())
        .Add("values handed out and back", records.size())
        .Add("standards", 5)
        .Report(state);
}

// The region list's operations on n regions; the list is made outside the
// timing.
enum ListStep
{
    // The order must match the names in `steps` in ListOperation, which are picked by this value.
    STEP_INITDATA,
    STEP_UPDATEGROUPS,
    STEP_DELETEHALF,
    STEP_UPDATELABELS,
};

void ListOperation(benchmark::State& state, ListStep step, int32_t n)
{
    for (auto _ : state) {
        // Each iteration needs a fresh list because the steps change it: a second deletion would
        // find nothing selected. Building it is kept out of the time.
        state.PauseTiming();
        auto list = std::make_unique<RegionList>();
        Fill(*list, n);
        // The other steps work on an initialized list; for STEP_INITDATA the call is left out here
        // because it is the very thing to be timed.
        if (step != STEP_INITDATA) list->InitData(1);
        // Selects indices 0, 2, 4 and so on, so 5,000 of 10,000 regions go, spread over the list
        // and not in one block at its end.
        if (step == STEP_DELETEHALF)
            for (size_t i = 0; i < list->GetRegionCount(); i += 2)
                list->GetRegionAt(i)->Select(true);
        state.ResumeTiming();
        switch (step) {
        case STEP_INITDATA:
            list->InitData(1);
            break;
        case STEP_UPDATEGROUPS:
            (void)list->UpdateGroups(true);
            break;
        case STEP_DELETEHALF:
            benchmark::DoNotOptimize(list->DeleteSelected());
            break;
        case STEP_UPDATELABELS:
            list->UpdateLabels();
            break;
        }
        // The list is destroyed here while the clock stands; left to the end of the scope, freeing
        // up to 10,000 regions would be timed.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    static const char* const steps[] = {"InitData", "UpdateGroups", "DeleteSelected of half",
                                        "UpdateLabels"};
    VexaBench::Setup().Add("regions", n).Add("groups", 10).Add("step", steps[step]).Report(state);
}

// ------------------------------------------------------ evaluation files

// 32,767 measured regions (the most a list holds: rectangles, ellipses,
// polygons) stored as the
// 2D module stores its list, written to an evaluation file and read back,
// against writing and reading the file's bytes raw in 64 KB blocks.
constexpr int32_t kStoredRegions = int32_t(RegionList::MaxRegions);

struct StoredRegions : XLoadData
{
    RegionList list;
    void Registrate(XLoadList* l, short, void*) override
    {
        // The list is registered as its base class RegOverlayList, whose member function does the
        // registering. Writing and reading both pass through this method, so the number 10 is the
        // same on both sides.
        l->Registrate(10, XLoadList::RegisterLink(static_cast<RegOverlayList*>(&list),
                                                  &RegOverlayList::RegistrateList));
    }
};

void FillStored(RegionList& list)
{
    for (int32_t i = 0; i < kStoredRegions; ++i) {
        // A grid of 256 columns, 39 apart, and rows 78 apart. The last column starts at 9945 and
        // the last row at 127 * 78 = 9906; with shapes up to 30 wide and 40 high none overlap and
        // all stay below 10,000.
        const int32_t x = (i % 256) * 39, y = (i / 256) * 78;
        std::shared_ptr<RegionOverlay> r;
        // The shapes take turns, so the file holds 10,923 rectangles and 10,922 each of ellipses
        // and polygons, mixed and not in blocks.
        switch (i % 3) {
        case 0:
            r = std::make_shared<RectangleOverlay>();
            Place(*r, x, y, x + 30, y + 20);
            break;
        case 1:
            r = std::make_shared<EllipseOverlay>();
            Place(*r, x, y, x + 30, y + 30);
            break;
        default: {
            auto p = std::make_shared<PolygonOverlay>();
            p->SetTransformator(LinXForm(1, 0, 0, 0, 1, 0));
            (void)p->SetPoints({LPoint(x, y), LPoint(x + 30, y + 5), LPoint(x + 20, y + 40),
                                LPoint(x + 2, y + 30)});
            r = p;
        }
        }
        // Numbers run from 1 to 30,000 and then start over, so the last 2,767 regions repeat
        // numbers already given.
        r->SetRegionNumber(int16_t(i % 30000 + 1));
        (void)list.AppendRegion(r);
    }
}

struct RegionFile
{
    StoredRegions doc;
    std::unique_ptr<VexaBench::StoredFile> file;
    RegionFile()
    {
        // The list has to be full before the StoredFile is made from it, or the file would hold no
        // regions.
        FillStored(doc.list);
        file = std::make_unique<VexaBench::StoredFile>("region_bench", doc);
    }
};

// The first benchmark to ask builds the regions and the file, ahead of its timed loop; the four
// benchmarks below share them.
RegionFile& TheRegionFile()
{
    static RegionFile file;
    return file;
}

void RegionsWriteRaw(benchmark::State& state)
{
    const VexaBench::StoredFile& f = *TheRegionFile().file;
    // Exactly as many bytes as the evaluation file has, so the ratio to RegionsWrite shows what
    // the loader adds to plain writing.
    const std::vector<uint8_t> data(f.bytes, 7);
    for (auto _ : state)
        VexaBench::WriteRaw(f.raw, data);
    state.counters["bytes"] = double(f.bytes);
    VexaBench::Setup().Bytes("raw", f.bytes).Add("blocks", "64 KB").Report(state);
}

void RegionsWrite(benchmark::State& state)
{
    RegionFile& f = TheRegionFile();
    for (auto _ : state) {
        // Writes to the `raw` path, as the baseline does, and leaves the file at `path` alone,
        // which the reading benchmarks need intact. Opening and Close are both within the time.
        XLoader w(f.file->raw.c_str(), XLOAD_SAVE);
        if (w.Write(&f.doc) != XERR_NONE) state.SkipWithError("write failed");
        w.Close();
    }
    VexaBench::Setup()
        .Add("regions", f.doc.list.GetRegionCount())
        .Add("shapes", "rectangles, ellipses, polygons")
        .Bytes("file", f.file->bytes)
        .Report(state);
}

void RegionsReadRaw(benchmark::State& state)
{
    const VexaBench::StoredFile& f = *TheRegionFile().file;
    std::vector<uint8_t> data(f.bytes);
    for (auto _ : state) {
        // Reads the evaluation file itself, the same one RegionsRead loads, into a buffer that was
        // allocated before the loop.
        VexaBench::ReadRaw(f.path, data);
        benchmark::DoNotOptimize(data.data());
    }
    VexaBench::Setup().Bytes("raw", f.bytes).Add("blocks", "64 KB").Report(state);
}

void RegionsRead(benchmark::State& state)
{
    RegionFile& f = TheRegionFile();
    for (auto _ : state) {
        // The empty document is made with the clock stopped, so the time covers opening, reading
        // and creating the regions.
        state.PauseTiming();
        auto read = std::make_unique<StoredRegions>();
        state.ResumeTiming();
        XERROR error = XERR_NONE;
        {
            // The inner scope destroys the loader before the clock is stopped, so closing the file
            // belongs to the measured read.
            XLoader r(f.file->path.c_str(), XLOAD_LOAD);
            error = r.Read(read.get());
        }
        // The count is checked besides the error code, so a read that reports success but brings
        // back fewer regions still fails.
        if (error != XERR_NONE || read->list.GetRegionCount() != size_t(kStoredRegions)) {
            state.SkipWithError(("read " + std::to_string(read->list.GetRegionCount()) +
                                 " regions, error " + std::to_string(int(error)))
                                    .c_str());
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        // Freeing 32,767 regions is not part of reading them, so it happens with the clock
        // stopped.
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup()
        .Add("regions read", int64_t(kStoredRegions))
        .Bytes("file", f.file->bytes)
        .Report(state);
}

} // namespace

// The part of a name before the slash forms a group. Each group has one entry called baseline, and
// the other is read as a multiple of it, so a renamed group has to be renamed in both places.
BENCHMARK(RegionsWriteRaw)
    ->Name("regions32767write/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RegionsWrite)
    ->Name("regions32767write/loader")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RegionsReadRaw)
    ->Name("regions32767read/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RegionsRead)
    ->Name("regions32767read/loader")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RectCopy)->Name("rect10000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RectIntegrate)->Name("rect10000/integrate")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EllipseCopy)->Name("ellipse4M/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EllipseIntegrate)
    ->Name("ellipse4M/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// EllipseCopy a second time under another name, so that the polygon's group has a baseline of its
// own.
BENCHMARK(EllipseCopy)->Name("polygon4M/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PolygonIntegrate)
    ->Name("polygon4M/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainIntegrate)->Name("localbkg/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LocalBkgIntegrate)->Name("localbkg/frame")->Unit(benchmark::kMillisecond)->UseRealTime();
// Here the baseline is the same kernel on the smaller square, not a copy, so the ratio shows how
// the cost grows.
BENCHMARK(Speckle1000)->Name("speckle/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Speckle2000)->Name("speckle/double")->Unit(benchmark::kMillisecond)->UseRealTime();
// Through the line cache, against the cache's own reads of the same lines.
BENCHMARK(RectCachedLines)
    ->Name("rect10000cached/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RectIntegrateCached)
    ->Name("rect10000cached/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EllipseCachedLines)
    ->Name("ellipse4Mcached/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EllipseIntegrateCached)
    ->Name("ellipse4Mcached/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PolygonCachedLines)
    ->Name("polygon4Mcached/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PolygonIntegrateCached)
    ->Name("polygon4Mcached/integrate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BlobCopy)->Name("blob4000/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlobContour)->Name("blob4000/contour")->Unit(benchmark::kMillisecond)->UseRealTime();
// Microseconds for the contour finder and the calibration, whose single runs are much shorter than
// those on the big image.
BENCHMARK(DiscCopy)->Name("finder_disc/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DiscTrace)->Name("finder_disc/trace")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SerpentineCopy)
    ->Name("finder_serpentine/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(SerpentineTrace)
    ->Name("finder_serpentine/trace")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(CaliDirect)
    ->Name("calibrate10000/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(CaliRegions)
    ->Name("calibrate10000/regions")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// BENCHMARK_CAPTURE passes the step and the number of regions on to ListOperation. Both entries of
// a pair must name the same step and differ in the count alone.
BENCHMARK_CAPTURE(ListOperation, init1000, STEP_INITDATA, 1000)
    ->Name("list_initdata/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, init10000, STEP_INITDATA, 10000)
    ->Name("list_initdata/x10")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, groups1000, STEP_UPDATEGROUPS, 1000)
    ->Name("list_updategroups/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, groups10000, STEP_UPDATEGROUPS, 10000)
    ->Name("list_updategroups/x10")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, delete1000, STEP_DELETEHALF, 1000)
    ->Name("list_deletehalf/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, delete10000, STEP_DELETEHALF, 10000)
    ->Name("list_deletehalf/x10")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, labels1000, STEP_UPDATELABELS, 1000)
    ->Name("list_updatelabels/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ListOperation, labels10000, STEP_UPDATELABELS, 10000)
    ->Name("list_updatelabels/x10")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
