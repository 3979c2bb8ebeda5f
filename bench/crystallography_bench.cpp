// The image-plate evaluation's costly paths, each against a plain reference
// in the same run: the spot search of a 4,000 x 5,000 16-bit plate against
// memcpy of its 40 MB; 1,000 and 10,000 found spots added to the region
// table against as many bare appends to its region list (the ratio should
// not grow with the count); FitMultiStart(500, 800) of 10 and 100 ring
// points against 500 x 800 x points DistanceSquare calls in a plain loop
// (goal: under 1 s and 5 s); and the distance report's rows and cells of
// 1,000 distances with their plane-normal angles against 1,000
// GetDistance calls.
#include "bench/bench_images.h"

#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/crystallography/crystallo_ext.h"
#include "modules/crystallography/crystallo_region_finder.h"
#include "modules/crystallography/distance_doc.h"
#include "modules/crystallography/ellipse_fit.h"
#include "modules/crystallography/ellipse_overlay.h"
#include "modules/measurement-common/mea_distance_overlay.h"
#include "modules/measurement-common/measurement_data.h"
#include "platform/sv/test_support.h"
#include "platform/win/crt_rand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

// Both sides are multiples of the 40-pixel spot spacing, so the plate holds 100 x 125 whole cells,
// which gives the 12,500 spots.
constexpr int32_t kPlateW = 4000, kPlateH = 5000;

// A plate of 12,500 Gaussian spots on a grid over a sloping background
// (which has no maxima of its own).
const std::string& PlateFile()
{
    // The initialiser of the static runs on the first call alone, so the plate is written once and
    // later calls just return its path.
    static const std::string file = [] {
        const std::string name = VexaBench::TheImageFiles().Folder() + "/cryplate.raw";
        ImageFormatInfo f;
        f.SetWidth(kPlateW);
        f.SetHeight(kPlateH);
        f.SetBitsPerPixel(16);
        f.SetBitsPerSample(16);
        f.SetPhotometric(0);
        f.SetXResolution(0.1);
        f.SetYResolution(0.1);
        f.SetResolutionUnit(3); // mm
        XERROR e = XERR_NONE;
        SmartImageFileAccess a(ImageFileAccess::Make(VexaBench::S(name), "", &e, true));
        a->SetFormatInfo(f);
        (void)a->Open(SV::DirEntry(VexaBench::S(name)), XFILE_WRITE, false);
        std::vector<uint16_t> line(static_cast<size_t>(kPlateW));
        // Spots every 40 pixels, sigma 2.5.
        std::vector<double> profile(40);
        // The profile peaks at index 20, where d is 0 and the value 1. At index 0, d is -8 and the
        // value about 1e-14, so neighbouring cells of the grid meet without a step that a search
        // could take for an edge.
        for (int i = 0; i < 40; ++i) {
            const double d = (i - 20) / 2.5;
            profile[size_t(i)] = std::exp(-0.5 * d * d);
        }
        for (int32_t y = 0; y < kPlateH; ++y) {
            for (int32_t x = 0; x < kPlateW; ++x) {
                // The largest sum fits 16 bits, so the cast below needs no clamping: the
                // background ends at 500 + 7,998 + 14,997 = 23,495 in the last corner, and a spot
                // adds at most 20,000. The product of the two profiles makes each spot round,
                // centred where x % 40 and y % 40 are both 20.
                const double v = 500 + 2.0 * x + 3.0 * y +
                                 20000 * profile[size_t(x % 40)] * profile[size_t(y % 40)];
                line[size_t(x)] = uint16_t(v);
            }
            (void)a->WriteLine(line.data());
        }
        (void)a->Close(false);
        // The path is handed out after Close, so that whoever opens it by name reads a finished
        // file.
        return name;
    }();
    return file;
}

// Loads the plate on the first call and returns the same image afterwards. The image is never
// deleted, so the reference stays valid until the process ends. A plate that fails to load aborts
// the run, since there would be nothing to refer to.
GrayScaleImage& Plate()
{
    static GrayScaleImage* image = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt reads QT_QPA_PLATFORM when its application object is constructed, so the variable is
        // set before this call. The last argument 0 of setenv keeps a value that the environment
        // already has.
        SV::TestSupport::EnsureApplication();
        // The limit is raised before the file is opened, to the largest 32-bit value, far above
        // the 40 MB of the plate.
        CachedAccess::SetCacheMaxMemSize(0xFFFFFFFFu);
        auto* i = new GrayScaleImage;
        SmartImageFileAccess access = VexaBench::TheImageFiles().Open(PlateFile());
        const XERROR e = access ? i->LoadImage(access, false) : XERR_OPEN;
        if (e != XERR_NONE) {
            std::fprintf(stderr, "the plate cannot be loaded: error %d\n", int(e));
            std::abort();
        }
        return i;
    }();
    return *image;
}

void SearchBaseline(benchmark::State& state)
{
    // Constructing both vectors writes all their bytes, so their memory has been touched before
    // the clock starts.
    std::vector<uint8_t> from(size_t(kPlateW) * size_t(kPlateH) * 2, 7), to(from.size());
    for (auto _ : state)
        VexaBench::CopyBytes(to, from);
    VexaBench::Setup().Add("plate", 4000, 5000).Add("bits", 16).Add("copied", "once").Report(state);
}

void Search(benchmark::State& state)
{
    // Fetched before the loop, so that writing and loading the plate stay out of the measured
    // time.
    GrayScaleImage& image = Plate();
    size_t found = 0;
    for (auto _ : state) {
        // The list and the finder are made anew in each iteration, so spots don't pile up from one
        // search to the next and the count below is that of a single search.
        XReport report;
        RegionList list(report);
        CrystalloRegionFinder0900 finder;
        const XERROR e = finder.FindRegions(list, &image, LRect(0, 0, LRect::EMPTY, LRect::EMPTY));
        if (e != XERR_NONE) {
            state.SkipWithError(("the search answered error " + std::to_string(int(e))).c_str());
            break;
        }
        found = list.size();
        benchmark::DoNotOptimize(found);
    }
    // The count of the last search, to be compared with the 12,500 spots that PlateFile draws; a
    // much different number means that the time belongs to other work.
    state.counters["spots"] = double(found);
    VexaBench::Setup()
        .Add("plate", 4000, 5000)
        .Add("bits", 16)
        .Add("spots found", found)
        .Report(state);
}

// Places spot i on the same 40-pixel grid as the plate's spots, 100 to a row: i = 250 falls in
// column 50 of row 2, at (2020, 100). No two share a position, and the last of 10,000 lies at
// (3980, 3980), still on the plate.
std::vector<std::shared_ptr<PointRegionOverlay>> Spots(int n)
{
    std::vector<std::shared_ptr<PointRegionOverlay>> spots;
    spots.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<PointRegionOverlay>();
        p->MoveTo(LPoint((i % 100) * 40 + 20, (i / 100) * 40 + 20));
        spots.push_back(p);
    }
    return spots;
}

void AddBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // The table and the spots are built with the clock stopped, because an iteration needs an
        // empty table and spots that no list holds yet.
        state.PauseTiming();
        auto table = std::make_unique<RegionDocData>(nullptr, XID_REGION_TABLE, nullptr);
        auto spots = Spots(n);
        state.ResumeTiming();
        RegionList& list = table->GetRegionList();
        // Numbers run from 1, as the increment comes before the use. The largest count registered,
        // 10,000, stays below the 32,767 that the type can hold.
        int16_t number = 0;
        for (const auto& s : spots) {
            s->SetRegionNumber(++number);
            (void)list.AppendRegion(s);
            list.AddRegion(s.get(), 0);
        }
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        // The table is destroyed while the clock stands, so that tearing it down is not counted as
        // adding.
        table.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup().Add("spots appended", n).Add("to", "the bare region list").Report(state);
}

// Adds the same spots as AddBaseline, but through the table's own AddRegion. Set-up and the
// table's destruction are kept off the clock in the same way, so the two times differ by what the
// table does around its list.
void AddFound(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<RegionDocData>(nullptr, XID_REGION_TABLE, nullptr);
        auto spots = Spots(n);
        state.ResumeTiming();
        for (const auto& s : spots)
            (void)table->AddRegion(s);
        // Called once after the last spot and within the measured time, so its cost is shared by
        // all n spots.
        table->Update(0);
        benchmark::DoNotOptimize(table->GetRowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    VexaBench::Setup().Add("spots added", n).Add("to", "the region table").Report(state);
}

// n points of the ellipse about (1000, 800) with half-axes 400 and 300,
// turned by 0.3, a pixel of deterministic noise on each.
std::vector<DPoint> Ring(int n)
{
    DEllipse truth;
    truth.SetCenter(DPoint(1000, 800));
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        // The point is first taken on the upright ellipse about the origin; the lines below turn
        // it by 0.3 radians and move it to the centre.
        const double x = 400 * std::cos(t), y = 300 * std::sin(t);
        const double c = std::cos(0.3), s = std::sin(0.3);
        // The remainder less 5 runs from -5 to 5, so the noise lies between -1 and 1 pixel. It
        // depends on i alone, which gives every run the same points: i = 1 is shifted by (-0.2,
        // 0.8), and i = 0 lands near (1381.1, 917.2).
        points.emplace_back(1000 + c * x - s * y + ((i * 37) % 11 - 5) / 5.0,
                            800 + s * x + c * y + ((i * 53) % 11 - 5) / 5.0);
    }
    return points;
}

void FitBaseline(benchmark::State& state)
{
    const std::vector<DPoint> points = Ring(int(state.range(0)));
    DEllipse e;
    // Ten pixels off the ring's true centre in both directions, the same starting centre that Fit
    // uses.
    e.SetCenter(DPoint(990, 790));
    for (auto _ : state) {
        double sum = 0;
        for (int start = 0; start < 500; ++start)
            for (int round = 0; round < 800; ++round)
                for (const DPoint& p : points)
                    sum += e.DistanceSquare(p);
        // The sum is handed over so that the compiler can't drop the loops as unused work: 4
        // million calls for 10 points, 40 million for 100.
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup()
        .Add("ring points", points.size())
        .Add("calls", "500 x 800 x points")
        .Report(state);
}

void Fit(benchmark::State& state)
{
    const std::vector<DPoint> points = Ring(int(state.range(0)));
    for (auto _ : state) {
        // Seeding within the loop makes the random numbers drawn from this generator repeat, so
        // each iteration starts from the same sequence.
        Win::SRand(1);
        // A new ellipse each time, or a later iteration would start from the result of the one
        // before.
        DEllipse e;
        e.SetCenter(DPoint(990, 790));
        EllipseFitUtil::FitMultiStart(e, points, 500, 800, nullptr, nullptr);
        benchmark::DoNotOptimize(e.GetCenter());
    }
    VexaBench::Setup().Add("ring points", points.size()).Add("starts", "500 x 800").Report(state);
}

// The image of the evaluation (part 10): the plate.
class PlatePart : public GrayScaleImage, public XDocData
{
public:
    explicit PlatePart(XData* data) : XDocData(nullptr, 10, data) {}
    // The cast comes before the conversion to void*. The class has two bases, whose addresses can
    // differ, and a caller that casts the pointer back to GrayScaleImage needs the address of
    // exactly that base.
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

class BenchApp : public XApp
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

// An evaluation of the plate (0.1 mm pixels) with 1,000 distances, 100 mm
// from the sample, the origin ellipse about (1000, 1000), and its report.
struct Report
{
    BenchApp app;
    XData* data = nullptr;
    CrystalloExt* crystallo = nullptr;
    DistanceDoc* doc = nullptr;
    MeasurementData* measurement = nullptr;
    DistanceTableDocData* table = nullptr;

    // Builds the evaluation in the order its parts depend on: the extension and the document type
    // enter the application's lists, then the data gets its image, measurement and crystallography
    // parts, and the distance table comes last, over data that is already filled.
    Report()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SV::TestSupport::EnsureApplication();
        crystallo = new CrystalloExt(DynamicLibrary(), "vxcry510bench", "Crystallo Ext");
        crystallo->InitDocDataXIds();
        app.GetXExtList()->Append(crystallo);
        doc = new DistanceDoc(DynamicLibrary(), "vxcry510bench", "Distance Measurement");
        doc->InitDocDataXIds();
        app.GetXDocList()->Append(doc);
        data = new XData(&app, 1, false);
        auto* image = new PlatePart(data);
        SmartImageFileAccess access = VexaBench::TheImageFiles().Open(PlateFile());
        // The test of the access comes first, so LoadImage isn't called with a file that failed to
        // open.
        if (!access || image->LoadImage(access, false) != XERR_NONE) std::abort();
        data->AddDocData(image, true);
        measurement = new MeasurementData(nullptr, MeasurementData::XID, data,
                                          CrystallographyMeasurementVariant());
        data->AddDocData(measurement);
        data->AddDocData(crystallo->NewDocData(CrystalloDocData::XID, data));
        // Looks the part up in the data, so it has to follow the line that adds it.
        CrystalloExt::GetCrystalloData(data)->SetDistance(100, XUNIT_MM);
        DEllipse origin;
        origin.SetCenter(DPoint(1000, 1000));
        // The origin ellipse shares the list with the distances. Code that walks the list has to
        // tell them apart, as RowsBaseline does with its cast, and the report is expected to have
        // 1,000 rows, not 1,001.
        measurement->GetList().push_back(
            std::make_shared<EllipseOverlayData>(MEATYPE_ORIGIN_ELLIPSE, origin, 0));
        for (int i = 0; i < 1000; ++i) {
            auto line = std::make_shared<MeaDistanceOverlay>();
            line->SetEdge(0, LPoint(400 + (i * 37) % 1200, 300 + (i * 53) % 1400));
            line->SetEdge(1, LPoint(350 + (i * 71) % 1300, 380 + (i * 29) % 1250));
            measurement->GetList().push_back(line);
        }
        table = static_cast<DistanceTableDocData*>(doc->NewDocData(DistanceDoc::XID, data));
        data->AddDocData(table);
        // Every column shown, as a user who exports the angles has it.
        for (int32_t i = 0; i < table->GetColumns().GetCount(); ++i) {
            XColumn* c = table->GetColumns().GetEntry(i).get();
            // Clears one bit and leaves the others: 0x0103 becomes 0x0003. The cast is needed
            // because the mask widens the value to unsigned int.
            c->SetFlags(uint16_t(c->GetFlags() & ~0x100u));
        }
        // The angles must be real ones, not the cheap "not def.".
        table->Invalidate(false);
        const XColumn* angle = table->GetColumns().ColumnById(3);
        CellValue cell(angle->GetCellType(), angle->GetPrecision(), 0);
        // Row numbers of the report start at 1, so this reads the angle of the first distance. One
        // undefined angle ends the run here, before Rows could time the cheap path.
        angle->GetCellValue(1, table->GetReportInterface(), cell);
        if (cell.GetText().StdString() == "not def.") {
            std::fprintf(stderr, "the report's angles are not defined\n");
            std::abort();
        }
    }
};

Report& TheReport()
{
    // Built on the first call, which both row benchmarks make before their loops, and shared by
    // them without ever being deleted.
    static Report* r = new Report;
    return *r;
}

void RowsBaseline(benchmark::State& state)
{
    Report& r = TheReport();
    for (auto _ : state) {
        double sum = 0;
        // The cast passes over the origin ellipse. Its cost is part of the baseline, along with
        // the distance itself.
        for (const OverlayPtr& o : r.measurement->GetList())
            if (auto* line = dynamic_cast<MeaDistanceOverlay*>(o.get())) sum += line->GetDistance();
        benchmark::DoNotOptimize(sum);
    }
    VexaBench::Setup().Add("distances", 1000).Add("work", "GetDistance calls").Report(state);
}

void Rows(benchmark::State& state)
{
    Report& r = TheReport();
    ReportColumns& columns = r.table->GetColumns();
    for (auto _ : state) {
        // Invalidated in each iteration, so that the rows are not simply taken over from the
        // iteration before.
        r.table->Invalidate(false);
        const int32_t rows = r.table->GetRowCount();
        // Any other count would make the ratio to the baseline's 1,000 distances meaningless, so
        // the benchmark stops with an error.
        if (rows != 1000) {
            state.SkipWithError(("rows: " + std::to_string(rows)).c_str());
            break;
        }
        // Columns are counted from 0 but rows from 1, hence the different bounds of the two loops.
        // All columns take part, since the constructor has unhidden them.
        for (int32_t i = 0; i < columns.GetCount(); ++i) {
            const XColumn* c = columns.GetEntry(i).get();
            for (int32_t row = 1; row <= rows; ++row) {
                CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
                c->GetCellValue(row, r.table->GetReportInterface(), cell);
                benchmark::DoNotOptimize(cell);
            }
        }
    }
    VexaBench::Setup()
        .Add("distances", 1000)
        .Add("work", "the report's rows and cells with plane-normal angles")
        .Report(state);
}

} // namespace

BENCHMARK(SearchBaseline)->Name("cryspot/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search)->Name("cryspot/search")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AddBaseline)
    ->Name("cryadd/baseline")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// With a constant cost per spot both this time and the baseline's grow tenfold between the two
// arguments, and their ratio stays level.
BENCHMARK(AddFound)
    ->Name("cryadd/region_table")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A fixed single iteration, here and for the fit, keeps the library from repeating work that
// already consists of millions of calls.
BENCHMARK(FitBaseline)
    ->Name("cryfit/baseline")
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(Fit)
    ->Name("cryfit/multistart_500_800")
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(RowsBaseline)->Name("cryrows/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Rows)->Name("cryrows/initrows_cells")->Unit(benchmark::kMicrosecond)->UseRealTime();
