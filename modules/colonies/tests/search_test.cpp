// The colony search: the start window, the area and roundness rules, the
// deeper search that parts touching colonies, backgrounds, numbering, undo
// and redo, cancelling, and the stack with its jumps against the plain
// recursion.
#include "base/progress.h"
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/colony_search.h"
#include "modules/colonies/tests/colony_test_util.h"

#include <algorithm>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

constexpr double kPi = 3.14159265358979323846;

// A flat background with flat squares and bars of the levels given.
struct Blocks
{
    uint16_t background = 1000;
    struct Block
    {
        LRect r;
        uint16_t level;
    };
    std::vector<Block> blocks;
    uint16_t operator()(int x, int y) const
    {
        uint16_t v = background;
        for (const Block& b : blocks)
            if (x >= b.r.Left() && x <= b.r.Right() && y >= b.r.Top() && y <= b.r.Bottom())
                v = std::max(v, b.level);
        return v;
    }
};

// Cancels the n-th progress entry once its position reaches the step.
class CancelAt : public ProgressFactory
{
public:
    CancelAt(int entry, int32_t step, int* begun) : m_entry(entry), m_step(step), m_begun(begun) {}
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags) override
    {
        ++*m_begun;
        texts.push_back(text.StdString());
        m_levels = std::make_unique<Levels>(*m_begun == m_entry ? m_step : INT32_MAX);
        return m_levels->PushProgress(text, maximum, short(flags));
    }
    bool EndProgress(XProgress* p) override
    {
        m_levels->PopProgress(p);
        return true;
    }
    void SetStatusText(const SV::String&) override {}
    std::vector<std::string> texts;

private:
    class Levels : public ProgressLevels
    {
    public:
        explicit Levels(int32_t at) : m_at(at) {}

    protected:
        void ShowBarPos(int level, uint16_t) override
        {
            const Entry* e = GetEntry(level);
            if (e && e->position >= m_at) Cancel();
        }

    private:
        int32_t m_at;
    };
    int m_entry;
    int32_t m_step;
    int* m_begun;
    std::unique_ptr<Levels> m_levels;
};

class SearchTest : public ColonyTest
{
protected:
    // A plate with one segment, a dish over the whole picture.
    XData* OpenDish(const std::string& name, int w, int h,
                    const std::function<uint16_t(int, int)>& level)
    {
        XData* data = Open(WritePlate(name, w, h, level));
        LayArea(data, Dish(w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 1), "Circular Petri Dish");
        return data;
    }
    static void SetParams(XData* data, double minArea, double maxArea, double circularity,
                          int32_t sensitivity = 1, double minActivity = 0)
    {
        CCSearchParam p;
        p.SetMinArea(minArea);
        p.SetMaxArea(maxArea);
        p.SetCircularity(circularity);
        p.SetSensitivity(sensitivity);
        p.SetMinActivity(minActivity);
        Colonies(data)->SetSearchParam(p);
    }
    static const ColonyList& Found(XData* data, size_t segment = 0)
    {
        return Colonies(data)->GetSearchArea().GetSegments()[segment].GetColonies();
    }
};

TEST_F(SearchTest, TheStartWindowHoldsTheActivitiesOfAtLeastTheMinimum)
{
    XData* data = Open(WritePlate("p.tif", 20, 20, [](int x, int) { return x * 100; }));
    auto raw = Colonies(data)->GetRawData();
    ASSERT_TRUE(raw);
    ColonySearch::Settings s;
    int32_t low = -1, high = -1;
    EXPECT_TRUE(ColonySearch(*raw, s).StartRange(low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, raw->GetMaxLevel());
    s.minActivity = raw->GetLevelActivity(700);
    EXPECT_TRUE(ColonySearch(*raw, s).StartRange(low, high));
    EXPECT_EQ(low, 700);
    EXPECT_EQ(high, raw->GetMaxLevel());
    s.sensitivity = raw->GetMaxLevel() - 700 + 1;
    EXPECT_FALSE(ColonySearch(*raw, s).StartRange(low, high)) << "narrower than the sensitivity";
    s.sensitivity = raw->GetMaxLevel() - 700;
    EXPECT_TRUE(ColonySearch(*raw, s).StartRange(low, high)) << "as wide searches";
    // A falling table: the window is the lower levels.
    SmartActivityLookUp table = raw->GetActivityLookUp();
    std::reverse(table.begin(), table.end());
    s = ColonySearch::Settings();
    s.minActivity = raw->GetLevelActivity(raw->GetMaxLevel() - 700);
    EXPECT_TRUE(ColonySearch(*raw, s).StartRange(low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, raw->GetMaxLevel() - 700);
}

TEST_F(SearchTest, AreasFromTheMinimumAndBelowTheMaximumAreColonies)
{
    // A flat square of 100 pixels and a flat bar of 3 x 40: the square is a
    // colony unless its area reaches the maximum (flat: nothing deeper to
    // find) or stays below the minimum; the bar only without the roundness test.
    Blocks b;
    b.blocks = {{LRect(20, 20, 29, 29), 5000}, {LRect(10, 60, 49, 62), 5000}};
    XData* data = OpenDish("p.tif", 80, 80, b);
    struct Case
    {
        double minArea, maxArea, circularity;
        size_t colonies;
        const char* what;
    } cases[] = {{30, 300, 0.5, 1, "the square alone: the bar is not round"},
                 {30, 300, 0, 2, "no roundness test: the bar too"},
                 {100, 300, 0.5, 1, "an area equal to the minimum is a colony"},
                 {101, 300, 0.5, 0, "one pixel less than the minimum is none"},
                 {30, 100, 0.5, 0, "an area equal to the maximum is too large"},
                 {30, 101, 0.5, 1, "one pixel below the maximum is a colony"}};
    for (const Case& c : cases) {
        SetParams(data, c.minArea, c.maxArea, c.circularity);
        ASSERT_TRUE(Detect(data));
        EXPECT_EQ(Found(data).size(), c.colonies) << c.what;
    }
}

TEST_F(SearchTest, TouchingColoniesArePartedAtAHigherThreshold)
{
    // Two domed discs of about 200 pixels that overlap: together above the
    // maximum, their cores part at a higher threshold.
    PlateLevels twins;
    twins.background = 2000;
    twins.discs = {{40, 50, 8.2, 6000}, {54, 50, 8.2, 6000}};
    XData* data = OpenDish("twins.tif", 100, 100, twins);
    SetParams(data, 30, 300, 0.5);
    ASSERT_TRUE(Detect(data));
    ASSERT_EQ(Found(data).size(), 2u);
    const std::vector<DPair> c = Centres(Found(data));
    EXPECT_NEAR(std::min(c[0].A(), c[1].A()), 40, 2);
    EXPECT_NEAR(std::max(c[0].A(), c[1].A()), 54, 2);

    // Joined by a ridge as high as they are, no threshold parts them: the
    // first at which the whole is below the maximum gives one colony.
    Blocks ridge;
    ridge.background = 2000;
    ridge.blocks = {{LRect(30, 40, 44, 54), 6000},
                    {LRect(45, 44, 50, 50), 6000},
                    {LRect(51, 40, 65, 54), 6000},
                    {LRect(33, 43, 41, 51), 6400},
                    {LRect(54, 43, 62, 51), 6400}};
    XData* joined = OpenDish("ridge.tif", 100, 100, ridge);
    SetParams(joined, 30, 300, 0.5);
    ASSERT_TRUE(Detect(joined));
    EXPECT_EQ(Found(joined).size(), 2u) << "the two raised cores";
    SetParams(joined, 30, 600, 0.3);
    ASSERT_TRUE(Detect(joined));
    ASSERT_EQ(Found(joined).size(), 1u) << "all of it below the maximum: one colony";
    EXPECT_GT(dynamic_cast<RegionOverlay&>(*Found(joined)[0]).GetArea(), 450);
}

TEST_F(SearchTest, AFlatCandidateTooLargeIsDropped)
{
    // Its span of levels is below the sensitivity: no deeper search.
    Blocks b;
    b.blocks = {{LRect(10, 10, 39, 39), 3000}};
    XData* data = OpenDish("p.tif", 60, 60, b);
    SetParams(data, 30, 300, 0.5);
    ASSERT_TRUE(Detect(data));
    EXPECT_TRUE(Found(data).empty());
}

TEST_F(SearchTest, ALargeIsolatedColonyCountsOnceButNeverTheDishOrItsRim)
{
    // At the default settings (area 30 to 300, circularity 0.5) a domed
    // colony of radius 16 (about 800 pixels) is too large, and its noisy
    // cores fail the roundness test until they fall below the minimum: it
    // is counted once, as it stands at the level that parts it from the
    // background. The dish around it, a bright rim along its edge or a
    // large colony cut by its edge never count.
    struct Case
    {
        const char* what;
        std::vector<Disc> discs;
        bool rim;
        size_t colonies;
        double area; // of the first colony, 0: not checked
    } cases[] = {
        {"one large colony", {{60, 60, 16, 6000}}, false, 1, kPi * 16 * 16},
        {"a large and a small colony", {{55, 55, 16, 6000}, {95, 90, 6, 6000}}, false, 2, 0},
        {"large colonies side by side", {{35, 60, 14, 6000}, {85, 60, 14, 6000}}, false, 2, 0},
        {"an empty dish", {}, false, 0, 0},
        {"an empty dish with a bright rim", {}, true, 0, 0},
        {"a large colony cut by the dish's edge", {{12, 60, 16, 6000}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        PlateLevels levels;
        levels.background = 2000;
        levels.noise = 700;
        levels.discs = c.discs;
        const auto level = [&](int x, int y) -> uint16_t {
            const double r = std::hypot(x - 60.0, y - 60.0);
            const uint16_t v = levels(x, y);
            return c.rim && r > 52 ? uint16_t(std::min(65535, v + 5000)) : v;
        };
        XData* data = OpenDish(std::string(c.what) + ".tif", 120, 120, level);
        SetParams(data, 30, 300, 0.5);
        ASSERT_TRUE(Detect(data));
        ASSERT_EQ(Found(data).size(), c.colonies) << c.what;
        if (c.area > 0) {
            const auto& colony = dynamic_cast<const RegionOverlay&>(*Found(data)[0]);
            EXPECT_NEAR(colony.GetArea(), c.area, 0.1 * c.area) << c.what;
            EXPECT_NEAR(colony.GetPosition().A(), c.discs[0].x, 1.5) << c.what;
        }
        // The recursion counts the same.
        ASSERT_TRUE(Detect(data, true));
        EXPECT_EQ(Found(data).size(), c.colonies) << c.what << ", recursive";
    }
}

TEST_F(SearchTest, NewColoniesAreSelectedNumberedAndGroupedBySegment)
{
    // Three cells of a rectangular dish with colonies; one colony of the
    // second cell touches a background and goes, the others close up.
    PlateLevels levels;
    levels.background = 1000;
    for (int cell = 0; cell < 3; ++cell)
        for (int k = 0; k < 3; ++k)
            levels.discs.push_back({20.0 + cell * 60 + (k % 2) * 25, 20.0 + k * 20, 6, 5000});
    XData* data = Open(WritePlate("p.tif", 180, 80, levels));
    auto dish = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*dish, LRect(0, 0, 179, 79));
    dish->SetDividers({}, {1.0 / 3, 2.0 / 3});
    LayArea(data, dish, "Rectangular Petri Dish");
    ColonyDocData* c = Colonies(data);
    ASSERT_EQ(c->GetSearchArea().GetSegments().size(), 3u);
    auto bkg = std::make_shared<BkgRegionOverlay>();
    Place(*bkg, LRect(104, 36, 112, 44)); // over the middle colony of cell 2
    OverlayEvent accept(bkg, OVREVT_ACCEPT, 0);
    ASSERT_EQ(c->BkgEventHdl(&accept), 1);
    SetParams(data, 30, 300, 0.5);
    ASSERT_TRUE(Detect(data));
    for (size_t s = 0; s < 3; ++s) {
        const ColonyList& list = Found(data, s);
        ASSERT_EQ(list.size(), s == 1 ? 2u : 3u) << "cell " << s + 1;
        for (size_t k = 0; k < list.size(); ++k) {
            const auto& r = dynamic_cast<const RegionOverlay&>(*list[k]);
            EXPECT_EQ(r.GetRegionNumber(), int16_t(k + 1)) << "numbered without gaps";
            EXPECT_EQ(r.GetGroupNumber(), s + 1);
            EXPECT_TRUE(r.XOverlayData::IsSelected());
            EXPECT_NE(dynamic_cast<const PolygonOverlay*>(&r), nullptr);
        }
    }
    for (const DPair& p : Centres(Found(data, 1)))
        EXPECT_GT(std::hypot(p.A() - 108, p.B() - 40), 10) << "the colony under the background";
    // The table lists them segment by segment.
    EXPECT_EQ(c->GetRowCount(), 3 + 2 + 3 + 3 + 2);
}

TEST_F(SearchTest, ASearchReplacesEveryColonyAndUndoBringsThemBack)
{
    PlateLevels levels;
    levels.discs = {{30, 30, 6, 5000}, {60, 50, 7, 5000}};
    XData* data = OpenDish("p.tif", 90, 90, levels);
    ColonyDocData* c = Colonies(data);
    // A colony drawn by hand where there is none on the plate.
    auto hand = std::make_shared<EllipseOverlay>(false);
    Place(*hand, LRect(50, 15, 60, 25));
    hand->SetFlag(0x20000, true);
    OverlayEvent accept(hand, OVREVT_ACCEPT, 0);
    ASSERT_EQ(c->ColonyEventHdl(&accept), 1);
    ASSERT_EQ(Found(data).size(), 1u);
    SetParams(data, 30, 300, 0.5);
    ASSERT_TRUE(Detect(data));
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Detect Colonies");
    ASSERT_EQ(Found(data).size(), 2u);
    EXPECT_EQ(std::count(Found(data).begin(), Found(data).end(), hand), 0) << "gone";
    data->GetUndoBuffer().Undo();
    ASSERT_EQ(Found(data).size(), 1u);
    EXPECT_EQ(Found(data)[0], hand) << "undo gives the colony itself back";
    EXPECT_EQ(c->GetRowCount(), 2) << "the table follows";
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Found(data).size(), 2u);
}

TEST_F(SearchTest, UndoLeavesOtherSegmentsAlone)
{
    // Stored lists go back only to the segments they came from: not to a
    // different number of segments, nor to new segments of the same number.
    PlateLevels levels;
    levels.discs = {{30, 30, 6, 5000}, {70, 70, 6, 5000}};
    XData* data = OpenDish("p.tif", 100, 100, levels);
    ColonyDocData* c = Colonies(data);
    SetParams(data, 30, 300, 0.5);
    ASSERT_TRUE(Detect(data));
    DetectColoniesCommand* done =
        dynamic_cast<DetectColoniesCommand*>(data->GetUndoBuffer().GetCurrentCommand());
    ASSERT_NE(done, nullptr);
    auto dish =
        std::dynamic_pointer_cast<CircularSearchAreaOverlay>(c->GetSearchArea().GetAreaOverlay());
    ASSERT_TRUE(dish);
    dish->SetDividers({0.3});
    c->RebuildSegments(dish);
    ASSERT_EQ(c->GetSearchArea().GetSegments().size(), 2u);
    done->Undo();
    EXPECT_TRUE(Found(data, 0).empty() && Found(data, 1).empty()) << "two segments now";
    dish->SetDividers({});
    c->RebuildSegments(dish);
    ASSERT_EQ(c->GetSearchArea().GetSegments().size(), 1u);
    done->Undo();
    EXPECT_TRUE(Found(data).empty()) << "one segment again, but another one";
    done->Redo();
    EXPECT_TRUE(Found(data).empty());
}

TEST_F(SearchTest, CancellingASegmentEmptiesItAndTheOthersAreSearched)
{
    PlateLevels levels;
    for (int cell = 0; cell < 3; ++cell)
        levels.discs.push_back({30.0 + cell * 60, 40, 7, 5000});
    XData* data = Open(WritePlate("p.tif", 180, 80, levels));
    auto dish = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*dish, LRect(0, 0, 179, 79));
    dish->SetDividers({}, {1.0 / 3, 2.0 / 3});
    LayArea(data, dish, "Rectangular Petri Dish");
    SetParams(data, 30, 300, 0.5);
    int begun = 0;
    auto* factory = new CancelAt(2, 1, &begun);
    XProgress::SetFactory(factory);
    ASSERT_TRUE(Detect(data)) << "the command completes";
    EXPECT_EQ(begun, 3) << "one progress entry a segment";
    EXPECT_EQ(factory->texts[0], "Searching colonies...");
    EXPECT_EQ(Found(data, 0).size(), 1u);
    EXPECT_TRUE(Found(data, 1).empty()) << "cancelled";
    EXPECT_EQ(Found(data, 2).size(), 1u);
    data->GetUndoBuffer().Undo();
    EXPECT_TRUE(Found(data, 0).empty()) << "and can be undone";
}

TEST_F(SearchTest, WithoutImageOrSegmentsNothingIsSearched)
{
    XData bare;
    DetectColoniesCommand none(bare, nullptr);
    EXPECT_FALSE(none.Do()) << "no image data";
    XData* data = Open(WritePlate("p.tif", 20, 20, [](int, int) { return 7; }));
    EXPECT_TRUE(Detect(data)) << "no segments: the refresh still runs";
    EXPECT_EQ(Colonies(data)->GetRowCount(), 0);
}

TEST_F(SearchTest, TheStackFindsWhatTheRecursionFinds)
{
    // Plates of discs, touching pairs and noise: the same colonies with the
    // same outlines, in the same order, by both forms.
    for (uint32_t seed : {1u, 2u, 3u}) {
        PlateLevels levels;
        levels.background = 3000;
        levels.gradient = 20;
        levels.noise = 300;
        uint32_t x = seed * 2654435761u;
        auto next = [&]() {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return double(x % 1000) / 1000.0;
        };
        for (int k = 0; k < 12; ++k) {
            const double r = 4 + 8 * next();
            levels.discs.push_back({20 + 120 * next(), 20 + 120 * next(), r, 3000 + 8000 * next()});
        }
        // And large ones, counted whole when their cores do not part.
        for (int k = 0; k < 2; ++k)
            levels.discs.push_back({30 + 100 * next(), 30 + 100 * next(), 14 + 4 * next(), 6000});
        XData* data = OpenDish("p" + std::to_string(seed) + ".tif", 160, 160, levels);
        SetParams(data, 20, 400, 0.5);
        ASSERT_TRUE(Detect(data, true));
        const ColonyList recursive = Found(data);
        ASSERT_TRUE(Detect(data, false));
        const ColonyList stacked = Found(data);
        ASSERT_EQ(stacked.size(), recursive.size()) << "seed " << seed;
        EXPECT_GT(stacked.size(), 5u);
        for (size_t i = 0; i < stacked.size(); ++i)
            EXPECT_EQ(dynamic_cast<const PolygonOverlay&>(*stacked[i]).Points(),
                      dynamic_cast<const PolygonOverlay&>(*recursive[i]).Points())
                << "seed " << seed << " colony " << i;
    }
}

TEST_F(SearchTest, AFlatSixteenBitBackgroundIsPassedInJumps)
{
    // Faint colonies on a flat background of level 30,000: the plain search
    // traces the whole dish at hundreds of windows one above the other (with
    // fainter colonies thousands); the stack jumps to the first window that
    // leaves some of its levels out, with the same colonies.
    PlateLevels levels;
    levels.background = 30000;
    levels.noise = 2;
    levels.discs = {{30, 30, 6, 300}, {65, 40, 7, 300}, {50, 70, 5, 300}};
    XData* data = OpenDish("flat.tif", 100, 100, levels);
    auto raw = Colonies(data)->GetRawData();
    ColonySearch::Settings s;
    ColonySearch stacked(*raw, s), plain(*raw, s);
    Segment& segment = Colonies(data)->GetSearchArea().GetSegments().At(0);
    ColonyList a, b;
    int32_t low = 0, high = 0;
    ASSERT_TRUE(stacked.StartRange(low, high));
    ASSERT_TRUE(stacked.SearchColonyLevels(a, 1, *segment.GetArea(), low, high, nullptr));
    ASSERT_TRUE(plain.SearchColonyLevelsRecursive(b, 1, *segment.GetArea(), low, high, nullptr));
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(dynamic_cast<const PolygonOverlay&>(*a[i]).Points(),
                  dynamic_cast<const PolygonOverlay&>(*b[i]).Points());
    EXPECT_GT(plain.GetStatistics().frames, 300) << "the plain form steps through";
    EXPECT_LT(stacked.GetStatistics().frames, 40) << "the stack jumps";
    EXPECT_GT(stacked.GetStatistics().jumps, 300);
}

TEST(ColonySearchTests, BackgroundsMeetColoniesFarOutInTheImage)
{
    // Bounds beyond 32,767 pixels: compared as 32-bit values.
    auto colony = std::make_shared<PolygonOverlay>();
    ASSERT_TRUE(colony->SetPoints(
        {LPoint(32760, 10), LPoint(32790, 10), LPoint(32790, 30), LPoint(32760, 30)}));
    ColonyList backgrounds;
    auto bkg = std::make_shared<BkgRegionOverlay>();
    Place(*bkg, LRect(32780, 25, 32800, 40));
    backgrounds.push_back(bkg);
    EXPECT_TRUE(ColonySearch::OverlapsBackground(*colony, backgrounds));
    auto apart = std::make_shared<BkgRegionOverlay>();
    Place(*apart, LRect(32791, 25, 32800, 40));
    ColonyList other;
    other.push_back(apart);
    EXPECT_FALSE(ColonySearch::OverlapsBackground(*colony, other)) << "touching bounds only";
    ColonyList list;
    list.push_back(colony);
    EXPECT_EQ(ColonySearch::RemoveBackgroundColonies(list, backgrounds), 1);
    EXPECT_TRUE(list.empty());
}

TEST(ColonySearchTests, ANewColonyReplacesOneWhoseTopRunItTouchesOrThatEnclosesIt)
{
    auto square = [](int32_t l, int32_t t, int32_t r, int32_t b) {
        auto p = std::make_shared<PolygonOverlay>();
        EXPECT_TRUE(p->SetPoints({LPoint(l, t), LPoint(r, t), LPoint(r, b), LPoint(l, b)}));
        return p;
    };
    ColonyList list;
    list.push_back(square(0, 0, 20, 20));
    list.push_back(square(40, 0, 60, 20));
    const auto inner = square(45, 5, 50, 10);
    EXPECT_EQ(ColonySearch::FindTopRunTouch(*inner, list), nullptr);
    EXPECT_EQ(ColonySearch::FindEnclosingColony(*inner, list), list[1].get());
    const auto top = square(10, -5, 15, 0); // a vertex on the first square's top run
    EXPECT_EQ(ColonySearch::FindTopRunTouch(*top, list), list[0].get());
    const auto beside = square(70, 5, 75, 10);
    EXPECT_EQ(ColonySearch::FindTopRunTouch(*beside, list), nullptr);
    EXPECT_EQ(ColonySearch::FindEnclosingColony(*beside, list), nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

class MoveAreaTest : public ColonyTest
{
};

TEST_F(MoveAreaTest, UndoingAMovedSearchAreaGivesTheColoniesBack)
{
    // The change of the area makes its segments anew, without colonies; its
    // undo puts back the segments from before with their colonies.
    PlateLevels levels;
    levels.discs = {{40, 40, 6, 5000}, {80, 60, 7, 5000}};
    XData* data = Open(WritePlate("p.tif", 120, 120, levels));
    ColonyDocData* c = Colonies(data);
    for (const char* shape : {"Circular Petri Dish", "Micro Titer 24"}) {
        const bool dish = std::string(shape) == "Circular Petri Dish";
        OverlayPtr area;
        if (dish) {
            auto d = Dish(60, 60, 58);
            d->SetDividers({0.5});
            area = d;
        } else {
            area = PlacedPlate<MicrotiterSearchArea24>(80, 5, 5);
        }
        LayArea(data, area, shape);
        CCSearchParam p;
        p.SetMinArea(20);
        c->SetSearchParam(p);
        ASSERT_TRUE(Detect(data));
        const SegmentList before = c->GetSearchArea().GetSegments();
        size_t colonies = 0;
        for (const Segment& s : before)
            colonies += s.GetColonies().size();
        ASSERT_GT(colonies, 0u) << shape;
        const LRect bounds = area->GetBounds(false);

        OverlayPtr moved = area->clone(true);
        moved->MoveBy(LPoint(3, 2));
        ChangeSearchAreaCommand command(*data, area, moved,
                                        EventLink(c, &ColonyDocData::SearchAreaEventHdl));
        ASSERT_TRUE(command.Do());
        EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
                  std::string("Change ") + area->GetFamilyString().StdString());
        EXPECT_NE(area->GetBounds(false), bounds) << "moved";
        for (const Segment& s : c->GetSearchArea().GetSegments())
            EXPECT_TRUE(s.GetColonies().empty()) << shape << ": the moved area has no colonies";

        data->GetUndoBuffer().Undo();
        EXPECT_EQ(area->GetBounds(false), bounds) << "back in place";
        const SegmentList& now = c->GetSearchArea().GetSegments();
        ASSERT_EQ(now.size(), before.size());
        EXPECT_EQ(now.Identities(), before.Identities()) << "the segments from before";
        size_t back = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            back += now[i].GetColonies().size();
            EXPECT_EQ(now[i].GetArea(), before[i].GetArea());
        }
        EXPECT_EQ(back, colonies) << shape << ": with their colonies";
        // The detection before the move can be undone and redone again.
        data->GetUndoBuffer().Undo();
        for (const Segment& s : c->GetSearchArea().GetSegments())
            EXPECT_TRUE(s.GetColonies().empty());
        data->GetUndoBuffer().Redo();
        data->GetUndoBuffer().Redo();
        EXPECT_NE(area->GetBounds(false), bounds) << "moved again";
        for (const Segment& s : c->GetSearchArea().GetSegments())
            EXPECT_TRUE(s.GetColonies().empty());
        data->GetUndoBuffer().Clear();
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
