// The colony search against a known answer: synthetic plates from the
// seeded generator (make_plates.py), read through the TIFF plug-in as the
// program reads them, searched with the search area laid over them, and
// the colony table read back. Isolated discs are matched one to one by the
// nearest centre within the true radius; their centres must lie within a
// pixel in x and in y (the centroid is truncated to whole pixels) and their
// areas within 10 % of the labelled pixels, and every
// segment must hold exactly its discs. How many touching pairs fall apart
// is reported.
#include "data2d/region/contour_region.h"
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/colony_report_interface.h"
#include "modules/colonies/tests/colony_test_util.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/resource.h"

#include "testing/source_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

constexpr double kPi = 3.14159265358979323846;

// What the table shows of one colony.
struct Found
{
    double x = 0, y = 0, area = 0;
    int segment = 0;
};

// The colony rows of the table: position and area cells, and the segment
// that holds the row's colony.
std::vector<Found> ReadTable(ColonyDocData& colonies)
{
    std::vector<Found> found;
    const ReportInterface* iface = colonies.GetReportInterface();
    const XColumn* position = colonies.GetColumns().ColumnById(ColonyReportInterface::COL_POSITION);
    const XColumn* area = colonies.GetColumns().ColumnById(ColonyReportInterface::COL_AREA);
    EXPECT_TRUE(position && area);
    if (!position || !area) return found;
    for (int32_t i = 0; i < colonies.GetRowCount(); ++i) {
        if (colonies.GetRowAtIndex(i).GetType() != ColonyReportInterface::ROW_COLONY) continue;
        const ReportInterface::RowData row = colonies.GetRowDataAtIndex(i);
        CellValue p = position->InitialCellValue(), a = area->InitialCellValue();
        iface->GetCellValue(*position, row, p);
        iface->GetCellValue(*area, row, a);
        Found f;
        if (std::sscanf(p.GetText().StdString().c_str(), "%lf , %lf", &f.x, &f.y) != 2)
            ADD_FAILURE() << "position cell " << p.GetText().StdString();
        f.area = double(a);
        const RegionData* r = ColonyReportInterface::Record(row);
        f.segment = r ? int(r->GetGroupNumber()) : 0;
        found.push_back(f);
    }
    return found;
}

std::map<std::string, std::string> Geometry(const std::string& file)
{
    std::map<std::string, std::string> g;
    std::ifstream in(file);
    std::string line;
    int bkg = 0;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        if (key == "bkg") key += std::to_string(bkg++);
        g[key] = line.substr(eq + 1);
    }
    return g;
}

struct Outcome
{
    int discs = 0, matched = 0, centreOff = 0, areaOff = 0;
    int pairs = 0, split = 0;
    int hidden = 0, hiddenFound = 0;
    std::string misses;
};

// Matches the table's colonies to the truth: discs one to one by nearest
// centre within their radius.
Outcome Match(const std::vector<TruthRow>& truth, const std::vector<Found>& found,
              const std::function<int(double, double)>& segmentOf)
{
    Outcome o;
    std::set<size_t> used;
    auto nearest = [&](double x, double y, double r) {
        int best = -1;
        double bd = r;
        for (size_t i = 0; i < found.size(); ++i) {
            const double d = std::hypot(found[i].x - x, found[i].y - y);
            if (d <= bd && !used.count(i)) {
                bd = d;
                best = int(i);
            }
        }
        return best;
    };
    for (const TruthRow& t : truth) {
        if (t.at("kind") != "disc") continue;
        const double x = Num(t, "cx"), y = Num(t, "cy"), r = Num(t, "r"), area = Num(t, "area");
        if (Num(t, "under_bkg") != 0) {
            ++o.hidden;
            if (nearest(x, y, r) >= 0) ++o.hiddenFound;
            continue;
        }
        ++o.discs;
        const int k = nearest(x, y, r);
        if (k < 0) {
            o.misses += " " + t.at("id");
            continue;
        }
        used.insert(size_t(k));
        ++o.matched;
        // The region library truncates the centroid to whole pixels: each
        // coordinate within a pixel.
        if (std::max(std::fabs(found[size_t(k)].x - x), std::fabs(found[size_t(k)].y - y)) > 1.0)
            ++o.centreOff;
        if (std::fabs(found[size_t(k)].area - area) > 0.1 * area) ++o.areaOff;
        EXPECT_EQ(found[size_t(k)].segment, segmentOf(x, y)) << "disc " << t.at("id");
    }
    std::set<std::string> seen;
    for (const TruthRow& t : truth) {
        if (t.at("kind") != "pair" || seen.count(t.at("pair"))) continue;
        seen.insert(t.at("id"));
        const TruthRow* other = nullptr;
        for (const TruthRow& u : truth)
            if (u.at("id") == t.at("pair")) other = &u;
        if (!other) continue;
        ++o.pairs;
        int inside = 0;
        for (const Found& f : found)
            if (std::hypot(f.x - Num(t, "cx"), f.y - Num(t, "cy")) < Num(t, "r") ||
                std::hypot(f.x - Num(*other, "cx"), f.y - Num(*other, "cy")) < Num(*other, "r"))
                ++inside;
        if (inside >= 2) ++o.split;
    }
    return o;
}

class PlateTest : public ColonyTest
{
protected:
    void SetUp() override
    {
        const VexaTest::ProgramResult r =
            VexaTest::RunProgram({"/usr/bin/python3", "-c", "import numpy, PIL"});
        if (!r.Succeeded()) GTEST_SKIP() << "no numpy or Pillow: " << r;
    }
    std::string Make(const std::string& kind, int seed)
    {
        const std::string folder = dir / (kind + std::to_string(seed));
        std::filesystem::create_directories(folder);
        const VexaTest::ProgramResult r = MakePlates(kind, seed, folder);
        EXPECT_TRUE(r.Succeeded()) << r;
        return folder;
    }
    static void Settings(ColonyDocData& c)
    {
        CCSearchParam p;
        p.SetMinArea(30);
        p.SetMaxArea(1000); // above the largest disc (radius 15)
        c.SetSearchParam(p);
    }
    static void Report(const char* what, const Outcome& o)
    {
        std::printf(
            "%s: %d of %d isolated discs matched (%d centres off by more than a pixel in x or y, "
            "%d areas off by more than 10 %%), %d of %d touching pairs split, %d of %d "
            "discs under backgrounds found; missed:%s\n",
            what, o.matched, o.discs, o.centreOff, o.areaOff, o.split, o.pairs, o.hiddenFound,
            o.hidden, o.misses.c_str());
    }
};

TEST_F(PlateTest, TheDiscsOfADividedDishAreFoundInTheirSectors)
{
    const std::string folder = Make("dish", 7);
    const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
    auto g = Geometry(folder + "/geometry.txt");
    ASSERT_FALSE(truth.empty());
    XData* data = Open(folder + "/plate.tif");
    ColonyDocData* c = Colonies(data);
    auto dish = Dish(std::stod(g["dish_cx"]), std::stod(g["dish_cy"]), std::stod(g["dish_r"]));
    dish->SetDividers({0.0, kPi / 2});
    LayArea(data, dish, "Circular Petri Dish");
    const SegmentList& segments = c->GetSearchArea().GetSegments();
    ASSERT_EQ(segments.size(), 4u);
    for (const char* key : {"bkg0", "bkg1"}) {
        int l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(g[key].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
        auto bkg = std::make_shared<BkgRegionOverlay>();
        Place(*bkg, LRect(l, t, r, b));
        OverlayEvent accept(bkg, OVREVT_ACCEPT, 0);
        EXPECT_EQ(c->BkgEventHdl(&accept), 1);
    }
    Settings(*c);
    ASSERT_TRUE(Detect(data));

    // Every pixel of the dish lies in exactly one segment.
    std::map<std::pair<int32_t, int32_t>, int> owners;
    for (size_t i = 0; i < segments.size(); ++i)
        for (const ImageLineSegment& run : segments.OwnPixels(i))
            for (int32_t x = run.GetXs(); x <= run.GetXe(); ++x)
                ++owners[{x, run.GetY()}];
    int32_t dishPixels = 0;
    for (const ImageLineSegment& run : Lines(*dish))
        for (int32_t x = run.GetXs(); x <= run.GetXe(); ++x, ++dishPixels)
            EXPECT_EQ(owners[std::make_pair(x, run.GetY())], 1)
                << "dish pixel " << x << ", " << run.GetY();
    for (const auto& [pixel, n] : owners)
        EXPECT_EQ(n, 1) << "pixel " << pixel.first << ", " << pixel.second;
    EXPECT_GT(dishPixels, 140000);

    const std::vector<Found> found = ReadTable(*c);
    const Outcome o = Match(truth, found, [&](double x, double y) {
        return int(segments[size_t(c->SegmentAt(DPoint(x, y)))].GetNumber());
    });
    Report("dish (grey, 16 bits)", o);
    EXPECT_EQ(o.matched, o.discs) << "missed:" << o.misses;
    EXPECT_EQ(o.centreOff, 0);
    EXPECT_EQ(o.areaOff, 0);
    EXPECT_EQ(o.hiddenFound, 0) << "colonies touching a background are removed";
    EXPECT_EQ(o.pairs, 8);
    RecordProperty("touching_pairs_split", o.split);
}

TEST_F(PlateTest, TheColourPlateGivesTheSameDiscs)
{
    // The same plate in 8-bit colour, read as grey values (299 r + 587 g +
    // 114 b) / 1000: the discs on red agar are found as on the grey plate.
    const std::string folder = Make("dish", 7);
    const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
    auto g = Geometry(folder + "/geometry.txt");
    XData* data = Open(folder + "/plate_rgb.tif");
    ColonyDocData* c = Colonies(data);
    ASSERT_TRUE(c->GetRawData());
    EXPECT_EQ(c->GetRawData()->GetLevels(), 256u);
    // Regression: the colour plate opened with its palette inverted, the
    // cream colonies (grey 213) dark on light agar (grey 69), where the
    // grey plate shows them bright.
    const auto brightness = [&](int32_t level) {
        const SV::RGB8 rgb = Image(data)->GetLevelColor(level).GetRGB();
        return int(rgb.red) + int(rgb.green) + int(rgb.blue);
    };
    EXPECT_GT(brightness(213), brightness(69)) << "colonies show brighter than the agar";
    EXPECT_FALSE(Image(data)->GetDisplayData().IsPaletteInverted());
    auto dish = Dish(std::stod(g["dish_cx"]), std::stod(g["dish_cy"]), std::stod(g["dish_r"]));
    LayArea(data, dish, "Circular Petri Dish");
    Settings(*c);
    ASSERT_TRUE(Detect(data));
    std::vector<TruthRow> visible;
    for (TruthRow t : truth) {
        t["under_bkg"] = "0"; // no backgrounds on this plate
        visible.push_back(t);
    }
    const Outcome o = Match(visible, ReadTable(*c), [](double, double) { return 1; });
    Report("dish (colour, 8 bits)", o);
    EXPECT_EQ(o.matched, o.discs) << "missed:" << o.misses;
    EXPECT_EQ(o.centreOff, 0);
    EXPECT_EQ(o.areaOff, 0);
}

TEST_F(PlateTest, regressionTheRimStaysOutsideTheCircleTheGuideAdvises)
{
    // The search counts everything inside its area: a dish drawn up to
    // its rim counted the rim's lines and the writing on the wall (three
    // detections at 0.987 to 0.996 of the search radius on a real plate).
    // Drawn as the colonies guide says, its circle 4 % of the dish's radius
    // inside the rim, the same plate gives exactly its colonies.
    const std::string folder = Make("rim", 5);
    const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
    auto g = Geometry(folder + "/geometry.txt");
    const double cx = std::stod(g["dish_cx"]), cy = std::stod(g["dish_cy"]),
                 rim = std::stod(g["dish_r"]);
    for (const double radius : {rim, 0.96 * rim}) {
        SCOPED_TRACE("a search circle of radius " + std::to_string(radius));
        XData* data = Open(folder + "/plate.tif");
        ColonyDocData* c = Colonies(data);
        LayArea(data, Dish(cx, cy, radius), "Circular Petri Dish");
        Settings(*c);
        ASSERT_TRUE(Detect(data));
        const std::vector<Found> found = ReadTable(*c);
        const Outcome o = Match(truth, found, [](double, double) { return 1; });
        int outer = 0; // found beyond 0.95 of the search radius
        for (const Found& f : found)
            if (std::hypot(f.x - cx, f.y - cy) > 0.95 * radius) ++outer;
        if (radius == rim) {
            EXPECT_GT(int(found.size()), o.discs) << "drawn up to the rim, the rim is counted";
            EXPECT_EQ(int(found.size()) - o.matched, outer) << "what is too much is the rim";
        } else {
            Report("dish with a rim, drawn as the guide says", o);
            EXPECT_EQ(o.matched, o.discs) << "missed:" << o.misses;
            EXPECT_EQ(int(found.size()), o.discs) << "nothing of the rim";
            EXPECT_EQ(o.centreOff, 0);
            EXPECT_EQ(o.areaOff, 0);
        }
    }
    std::ifstream guide(VexaTest::SourceDir() + "/docs/guide/colonies.md");
    std::string page((std::istreambuf_iterator<char>(guide)), {});
    for (char& ch : page)
        if (ch == '\n') ch = ' ';
    EXPECT_NE(page.find("4 % of the dish's radius inside the rim"), std::string::npos)
        << "the guide says how far inside the rim to draw";
}

class PlateWellsTest : public PlateTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PlateWellsTest, EveryWellHoldsExactlyItsDiscs)
{
    const std::string kind = GetParam();
    const std::string folder = Make(kind, 11);
    const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
    auto g = Geometry(folder + "/geometry.txt");
    XData* data = Open(folder + "/plate.tif");
    ColonyDocData* c = Colonies(data);
    const double scale = std::stod(g["plate_scale"]), scaleY = std::stod(g["plate_scale_y"]),
                 x = std::stod(g["plate_x"]), y = std::stod(g["plate_y"]);
    const bool big = kind.rfind("plate96", 0) == 0;
    // Laid as a drag over the plate's outline lays it: from the top left
    // corner of its first well's cell to the bottom right of its last (on
    // a plate imaged at the aspect 1.45 kept at 3 : 2 the wells were 0.59
    // and 1.22 well radii off).
    std::shared_ptr<MicrotiterOverlay> plate;
    if (big)
        plate = std::make_shared<MicrotiterSearchArea96>();
    else
        plate = std::make_shared<MicrotiterSearchArea24>();
    plate->SpanOutline(DPoint(x, y), DPoint(x + 1.32 * scale, y + 0.88 * scaleY));
    LayArea(data, plate, big ? "Micro Titer 96" : "Micro Titer 24");
    const SegmentList& segments = c->GetSearchArea().GetSegments();
    ASSERT_EQ(segments.size(), big ? 96u : 24u);
    Settings(*c);
    ASSERT_TRUE(Detect(data));
    std::vector<int> expected(segments.size() + 1, 0);
    for (const TruthRow& t : truth)
        ++expected[size_t(Num(t, "segment"))];
    for (size_t i = 0; i < segments.size(); ++i)
        EXPECT_EQ(int(segments[i].GetColonies().size()), expected[i + 1])
            << "well " << segments[i].GetName().StdString();
    const Outcome o = Match(truth, ReadTable(*c), [&](double px, double py) {
        return int(segments[size_t(c->SegmentAt(DPoint(px, py)))].GetNumber());
    });
    Report(kind.c_str(), o);
    EXPECT_EQ(o.matched, o.discs) << "missed:" << o.misses;
    EXPECT_EQ(o.centreOff, 0);
    EXPECT_EQ(o.areaOff, 0);
}

INSTANTIATE_TEST_SUITE_P(Plates, PlateWellsTest,
                         ::testing::Values("plate24", "plate96", "plate24-1.45", "plate96-1.45"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (ch == '-' || ch == '.') ch = '_';
                             return name;
                         });

// ------------------------------------------------------ against OpenCFU

// How well a counter's colonies (centres) answer a plate's truth: isolated
// discs matched one to one by the nearest centre within their radius, in
// the size range of the search and above it, and the halves of touching
// pairs, each matched by a centre within its own radius.
struct Score
{
    int found = 0, truth = 0;
    int inRange = 0, inRangeFound = 0;
    int large = 0, largeFound = 0;
    int halves = 0, halvesFound = 0;
    int areaOff = 0; // isolated discs in the size range whose area is off by more than 10 %
    std::string lost, off;

    int CountError() const { return found - truth; }
    static double Recall(int hit, int all) { return all ? double(hit) / all : 1.0; }
};

Score ScoreCentres(const std::vector<TruthRow>& truth, const std::vector<Found>& centres,
                   double minArea, double maxArea)
{
    Score s;
    s.found = int(centres.size());
    s.truth = int(truth.size());
    std::set<size_t> used;
    auto take = [&](double x, double y, double r) {
        int best = -1;
        double bd = r;
        for (size_t i = 0; i < centres.size(); ++i) {
            const double d = std::hypot(centres[i].x - x, centres[i].y - y);
            if (d <= bd && !used.count(i)) {
                bd = d;
                best = int(i);
            }
        }
        if (best >= 0) used.insert(size_t(best));
        return best;
    };
    for (const TruthRow& t : truth) {
        const int k = take(Num(t, "cx"), Num(t, "cy"), Num(t, "r"));
        const bool hit = k >= 0;
        const double area = Num(t, "area");
        if (hit && t.at("kind") == "disc" && area >= minArea && area < maxArea &&
            std::fabs(centres[size_t(k)].area - area) > 0.1 * area) {
            ++s.areaOff;
            s.off += " " + t.at("id") + " (" + std::to_string(int(centres[size_t(k)].area)) +
                     " for " + t.at("area") + ")";
        }
        if (t.at("kind") == "pair") {
            ++s.halves;
            s.halvesFound += hit;
        } else if (area >= maxArea) {
            ++s.large;
            s.largeFound += hit;
            if (!hit) s.lost += " " + t.at("id") + " (area " + t.at("area") + ")";
        } else if (area >= minArea) {
            ++s.inRange;
            s.inRangeFound += hit;
            if (!hit) s.lost += " " + t.at("id") + " (area " + t.at("area") + ")";
        }
    }
    return s;
}

void PrintScore(const char* who, const Score& s)
{
    std::printf("%s: %d colonies for %d (count error %+d); isolated in the size range %d of %d "
                "(recall %.2f, %d areas off by more than 10 %%), above it %d of %d (recall %.2f); "
                "touching pair halves %d of %d (recall %.2f)%s%s\n",
                who, s.found, s.truth, s.CountError(), s.inRangeFound, s.inRange,
                Score::Recall(s.inRangeFound, s.inRange), s.areaOff, s.largeFound, s.large,
                Score::Recall(s.largeFound, s.large), s.halvesFound, s.halves,
                Score::Recall(s.halvesFound, s.halves),
                s.lost.empty() ? "" : "; lost:", s.lost.c_str());
}

// OpenCFU's valid colonies (its CSV: IsValid, X, Y, ROI, Colour_group,
// N_in_clust, Area, ...) on the image. It reads its classifier from ./data,
// so it runs in its shared folder.
std::vector<Found> RunOpenCfu(const std::string& image, std::string& error)
{
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {"env", "-C", "/usr/share/opencfu", "opencfu", "-i", image}, {.keepErrors = false});
    std::vector<Found> centres;
    if (!r.Succeeded()) {
        std::ostringstream out;
        out << r;
        error = out.str();
        return centres;
    }
    std::istringstream in(r.output);
    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
        if (!header) {
            header = line.rfind("IsValid,X,Y", 0) == 0;
            continue;
        }
        int valid = 0, roi = 0, group = 0, cluster = 0;
        Found f;
        if (std::sscanf(line.c_str(), "%d,%lf,%lf,%d,%d,%d,%lf", &valid, &f.x, &f.y, &roi, &group,
                        &cluster, &f.area) == 7 &&
            valid == 1)
            centres.push_back(f);
    }
    if (!header) error = "no table from OpenCFU: " + r.output;
    return centres;
}

TEST_F(PlateTest, CountsLikeOpenCfuAndLosesNoIsolatedColony)
{
    // Seeded plates of colonies from radius 4 to 21 with touching pairs:
    // OpenCFU counts the dark colonies of the 8-bit plate, Vexa the same
    // pixels inverted, at its default search settings (area 30 to 300,
    // circularity 0.5). Both are reported; Vexa must find every isolated
    // colony from the minimum area up, those larger than the maximum too
    // (counted once when their cores do not part into colonies), and give
    // the areas of those in the size range within 10 % of their pixels
    // (one a little above the maximum may be counted by a core that is
    // below it, as touching colonies are).
    if (!std::filesystem::exists("/usr/share/opencfu/data/trainedClassifier.xml") ||
        VexaTest::FindProgram("opencfu").empty())
        GTEST_SKIP() << "no OpenCFU";
    const CCSearchParam defaults;
    Score vexaAll, cfuAll;
    for (int seed : {3, 5}) {
        const std::string folder = Make("sizes", seed);
        const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
        ASSERT_FALSE(truth.empty());
        auto g = Geometry(folder + "/geometry.txt");

        std::string error;
        const std::vector<Found> cfu = RunOpenCfu(folder + "/plate_dark.png", error);
        ASSERT_TRUE(error.empty()) << error;

        XData* data = Open(folder + "/plate_8bit.tif");
        ColonyDocData* c = Colonies(data);
        ASSERT_TRUE(c->GetRawData());
        EXPECT_EQ(c->GetRawData()->GetLevels(), 256u);
        LayArea(data,
                Dish(std::stod(g["dish_cx"]), std::stod(g["dish_cy"]), std::stod(g["dish_r"])),
                "Circular Petri Dish");
        ASSERT_TRUE(Detect(data));
        const std::vector<Found> vexa = ReadTable(*c);

        const Score v = ScoreCentres(truth, vexa, defaults.GetMinArea(), defaults.GetMaxArea());
        const Score o = ScoreCentres(truth, cfu, defaults.GetMinArea(), defaults.GetMaxArea());
        const std::string plate = "plate " + std::to_string(seed);
        PrintScore((plate + ", Vexa").c_str(), v);
        PrintScore((plate + ", OpenCFU").c_str(), o);
        EXPECT_EQ(v.inRangeFound, v.inRange) << plate << " lost:" << v.lost;
        EXPECT_EQ(v.largeFound, v.large) << plate << " lost:" << v.lost;
        EXPECT_EQ(v.areaOff, 0) << plate << ":" << v.off;
        EXPECT_GT(v.large, 5) << "the plate has large colonies";
        for (Score* all : {&vexaAll, &cfuAll}) {
            const Score& one = all == &vexaAll ? v : o;
            all->found += one.found;
            all->truth += one.truth;
            all->inRange += one.inRange;
            all->inRangeFound += one.inRangeFound;
            all->large += one.large;
            all->largeFound += one.largeFound;
            all->halves += one.halves;
            all->halvesFound += one.halvesFound;
            all->areaOff += one.areaOff;
        }
    }
    PrintScore("both plates, Vexa", vexaAll);
    PrintScore("both plates, OpenCFU", cfuAll);
    RecordProperty("vexa_count_error", vexaAll.CountError());
    RecordProperty("opencfu_count_error", cfuAll.CountError());
    RecordProperty("vexa_pair_halves_found", vexaAll.halvesFound);
    RecordProperty("opencfu_pair_halves_found", cfuAll.halvesFound);
    // The count stays near the truth: at most one colony in ten off.
    EXPECT_LE(std::abs(vexaAll.CountError()), vexaAll.truth / 10);
}

// ------------------------------------------------------ example colonies

TEST_F(PlateTest, AnExampleClickedOnAColonyTracesTheWholeColonyAndSetsItsLimits)
{
    // The example tool places an auto-contour colony at the click, whose
    // outline the colony part traces (overlay event 44, the region's
    // tolerance 0). Clicked off the centre of a domed colony, the outline
    // is the whole colony, not the pixels as bright as the click (a core
    // of 1 to 24 pixels): its area is the colony's. The smallest and the
    // largest isolated colony as examples set the search limits to their
    // areas; a search with them finds the large colonies (how many of the
    // others pass the roundness limit the examples set, 0.9 times the
    // least circularity among them, is reported: the circularity of a
    // digitised disc ranges from about 0.48 to 0.69 with its radius).
    const std::string folder = Make("sizes", 3);
    const std::vector<TruthRow> truth = ReadCsv(folder + "/truth.csv");
    auto g = Geometry(folder + "/geometry.txt");
    XData* data = Open(folder + "/plate.tif");
    ColonyDocData* c = Colonies(data);
    LayArea(data, Dish(std::stod(g["dish_cx"]), std::stod(g["dish_cy"]), std::stod(g["dish_r"])),
            "Circular Petri Dish");
    std::vector<const TruthRow*> discs;
    for (const TruthRow& t : truth)
        if (t.at("kind") == "disc") discs.push_back(&t);
    ASSERT_GT(discs.size(), 10u);
    std::sort(discs.begin(), discs.end(), [](const TruthRow* a, const TruthRow* b) {
        return Num(*a, "area") < Num(*b, "area");
    });

    // Traces of a few colonies of every size.
    auto trace = [&](const TruthRow& t, ContourData& request) {
        const double r = Num(t, "r");
        request = ContourData();
        request.x = int32_t(std::lround(Num(t, "cx") + r / 2));
        request.y = int32_t(std::lround(Num(t, "cy") - r / 3));
        OverlayEvent find(OVREVT_NONE, reinterpret_cast<intptr_t>(&request));
        find.SetType(OverlayEventType(44));
        return c->ColonyEventHdl(&find) == 1 && request.status == 0;
    };
    for (size_t i = 0; i < discs.size(); i += discs.size() / 6) {
        const TruthRow& t = *discs[i];
        ContourData request;
        ASSERT_TRUE(trace(t, request)) << "disc " << t.at("id");
        ContourRegion outline;
        outline.SetContourData(request);
        ImageLineList pixels;
        outline.BuildLineList(pixels);
        const double area = Num(t, "area");
        EXPECT_NEAR(pixels.GetArea(), area, 0.05 * area) << "disc " << t.at("id");
    }

    // The smallest and the largest as examples, as the tool hands them in.
    auto example = [&](const TruthRow& t) {
        ContourData request;
        ASSERT_TRUE(trace(t, request));
        auto region = std::make_shared<ContourRegion>();
        region->SetContourData(request);
        region->SetFlag(0x40000, true);
        OverlayEvent accept(region, OVREVT_ACCEPT, 0);
        ASSERT_EQ(c->ColonyEventHdl(&accept), 1);
        // The list holds the polygon form; the changed event measures it.
        const SegmentList& segments = c->GetSearchArea().GetSegments();
        const OverlayPtr entered = segments[0].GetColonies().back();
        OverlayEvent changed(entered, OVREVT_CHANGED, 0);
        c->ColonyEventHdl(&changed);
    };
    const TruthRow& smallest = *discs.front();
    const TruthRow& largest = *discs.back();
    example(smallest);
    const double small = Num(smallest, "area"), large = Num(largest, "area");
    EXPECT_NEAR(c->GetSearchParam().GetMinArea(), small, 0.05 * small);
    EXPECT_DOUBLE_EQ(c->GetSearchParam().GetMaxArea(), 2 * c->GetSearchParam().GetMinArea());
    example(largest);
    EXPECT_NEAR(c->GetSearchParam().GetMinArea(), small, 0.05 * small);
    EXPECT_NEAR(c->GetSearchParam().GetMaxArea(), large, 0.05 * large);
    const double circularity = c->GetSearchParam().GetCircularity();
    EXPECT_GT(circularity, 0.3);
    EXPECT_LT(circularity, 0.9);
    std::printf("examples of %g and %g pixels set the areas %g to %g and the circularity %.3f\n",
                small, large, c->GetSearchParam().GetMinArea(), c->GetSearchParam().GetMaxArea(),
                circularity);

    ASSERT_TRUE(Detect(data));
    const Score s = ScoreCentres(truth, ReadTable(*c), c->GetSearchParam().GetMinArea(),
                                 c->GetSearchParam().GetMaxArea());
    PrintScore("with the examples' limits", s);
    EXPECT_EQ(s.largeFound, s.large) << s.lost;
    RecordProperty("recall_with_example_limits",
                   std::to_string(Score::Recall(s.inRangeFound, s.inRange)));
}

// The colony rows of the table as "number: area at position", and the
// segment row's caption.
std::vector<std::string> RowTexts(ColonyDocData& c, std::string& caption)
{
    std::vector<std::string> rows;
    const ReportInterface* iface = c.GetReportInterface();
    const XColumn captionColumn(0, 0, SV::String(), 0, 0, 10, 0);
    auto text = [&](const XColumn& column, int32_t i) {
        CellValue cell = column.InitialCellValue();
        iface->GetCellValue(column, c.GetRowDataAtIndex(i), cell);
        return cell.GetText().StdString();
    };
    const auto& columns = c.GetColumns();
    const XColumn* number = columns.ColumnById(ColonyReportInterface::COL_NUMBER);
    const XColumn* area = columns.ColumnById(ColonyReportInterface::COL_AREA);
    const XColumn* position = columns.ColumnById(ColonyReportInterface::COL_POSITION);
    EXPECT_TRUE(number && area && position);
    if (!number || !area || !position) return rows;
    for (int32_t i = 0; i < c.GetRowCount(); ++i) {
        if (c.GetRowAtIndex(i).GetType() == ColonyReportInterface::ROW_SEGMENT)
            caption = text(captionColumn, i);
        if (c.GetRowAtIndex(i).GetType() != ColonyReportInterface::ROW_COLONY) continue;
        rows.push_back(text(*number, i) + ": " + text(*area, i) + " at " + text(*position, i));
    }
    return rows;
}

TEST_F(PlateTest, regressionColoniesAboveTheMaximumKeepTheirPlaceInTheList)
{
    // The colour dish of round colonies, 28 of them larger than the
    // shipped maximum of 300 pixels: each is counted whole, and the table
    // lists every colony in the order of the search, as with a maximum of
    // 1000 (the large ones were numbered after all others, so that the
    // first rows of the table seemed to leave them out).
    const std::string folder = Make("dish", 1);
    auto g = Geometry(folder + "/geometry.txt");
    XData* data = Open(folder + "/plate_rgb.tif");
    ColonyDocData* c = Colonies(data);
    LayArea(data, Dish(std::stod(g["dish_cx"]), std::stod(g["dish_cy"]), std::stod(g["dish_r"])),
            "Circular Petri Dish");
    std::map<double, std::vector<std::string>> rows;
    std::string caption;
    for (double maxArea : {1000.0, 300.0}) {
        CCSearchParam p;
        p.SetMaxArea(maxArea);
        c->SetSearchParam(p);
        ASSERT_TRUE(Detect(data));
        rows[maxArea] = RowTexts(*c, caption);
        const size_t n = c->GetSearchArea().GetSegments()[0].GetColonies().size();
        EXPECT_EQ(caption,
                  "1: " + std::to_string(n) + (n == 1 ? " colony found" : " colonies found"))
            << maxArea;
        EXPECT_EQ(rows[maxArea].size(), n) << "a row for every colony";
    }
    // The text export (of the search with the shipped maximum) lists the
    // colonies in the order of the table, after its caption.
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
    const std::string file = dir / "colonies.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(file), S("Table ASCII File")));
    const VexaTest::ProgramResult exported = VexaTest::RunProgram({"/usr/bin/python3", "-c", R"(
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1], encoding='cp1252'), delimiter='\t') if r]
head = next(i for i, r in enumerate(rows) if r[0] == 'No')
area = next(k for k, t in enumerate(rows[head]) if t.startswith('Area'))
print(' '.join(r[0] + ':' + r[area] for r in rows[head + 1:] if len(r) > area))
print(' '.join(r[0] for r in rows[head + 1:] if len(r) == 1))
)",
                                                                   file});
    ASSERT_TRUE(exported.Succeeded()) << exported;
    std::string table;
    for (const std::string& row : rows[300.0])
        table += (table.empty() ? "" : " ") + row.substr(0, row.find(' ')) +
                 row.substr(row.find(' ') + 1, row.find(" at ") - row.find(' ') - 1);
    EXPECT_EQ(exported.output, table + "\n" + caption + "\n");

    int large = 0;
    for (const std::string& row : rows[1000.0]) {
        const double area = std::stod(row.substr(row.find(':') + 1));
        large += area >= 300;
    }
    EXPECT_GE(large, 20) << "the dish has colonies above 300 pixels";
    EXPECT_EQ(rows[300.0], rows[1000.0]);
}

} // namespace VEXA_UNITY_ID
} // namespace
