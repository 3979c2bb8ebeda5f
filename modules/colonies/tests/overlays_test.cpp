// The search-area overlays and the background regions: families and IsA,
// the layout and pixel geometry of the wells, the dividers of the dishes as
// edges, copies, and their storage, damaged stored plates included.
#include "modules/colonies/bkg_region_overlay.h"
#include "modules/colonies/tests/colony_test_util.h"

#include <numbers>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

// Type and family are separate ids here. Both microtiter plates have type 4504 and differ only in
// their text, while circBkg shares type 3002 with the circular dish yet belongs to family 4509.
// Each row of the table checks that IsA follows the family alone.
TEST(SearchAreaOverlays, AnswerIsAForTheirFamilyOnly)
{
    // Walks over regions (3000) must not see search areas or backgrounds.
    CircularSearchAreaOverlay circular;
    RectangularSearchAreaOverlay rectangular;
    MicrotiterSearchArea24 plate24;
    MicrotiterSearchArea96 plate96;
    BkgRegionOverlay bkg;
    BkgCircRegionOverlay circBkg;
    struct Case
    {
        const XOverlayData* o;
        OvrType type;
        // The id that IsA must accept: 4499 for the four search areas, 4509 for the two
        // backgrounds.
        uint16_t family;
        const char* text;
    } cases[] = {{&circular, 3002, 4499, "Circular Petri Dish"},
                 {&rectangular, 3001, 4499, "Rectangular Petri Dish"},
                 {&plate24, 4504, 4499, "Microtiter Plate 24"},
                 {&plate96, 4504, 4499, "Microtiter Plate 96"},
                 {&bkg, 4509, 4509, "Background of Search Area"},
                 {&circBkg, 3002, 4509, "Background of Search Area"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.o->GetType(), c.type) << c.text;
        EXPECT_EQ(c.o->GetFamily(), c.family) << c.text;
        EXPECT_TRUE(c.o->IsA(c.family)) << c.text;
        EXPECT_FALSE(c.o->IsA(3000)) << c.text;
        EXPECT_FALSE(c.o->IsA(3001)) << c.text;
        // For the circular dish and circBkg, 3002 is the value GetType returns, so a type test
        // must use GetType and not IsA. The line above does the same for the rectangular dish with
        // 3001.
        EXPECT_FALSE(c.o->IsA(3002)) << c.text << ": not even its own type id";
        EXPECT_EQ(c.o->GetFamilyString().StdString(), c.text);
        EXPECT_EQ(c.o->GetTypeString().StdString(), c.text);
    }
    // The well is the counterpart to the table: it answers to its own family 4508 and to 3000 as
    // well, so a walk over regions does see wells.
    WellOverlay well;
    EXPECT_EQ(well.GetFamily(), 4508);
    EXPECT_TRUE(well.IsA(4508));
    EXPECT_TRUE(well.IsA(3000)) << "a well is a region";
    EXPECT_EQ(well.GetFamilyString().StdString(), "Well of Microtiter Plate");
    EXPECT_FALSE(bkg.HasFixedRatio());
    EXPECT_FALSE(circBkg.HasFixedRatio());
    EXPECT_TRUE(plate96.HasFixedRatio()) << "a plate keeps its aspect when scaled";
}

// Both values of clone's argument are tried, because a copy that fell back to its base shape would
// answer to 3000 and be taken for a colony region.
TEST(SearchAreaOverlays, CopiesOfBackgroundsStayBackgrounds)
{
    BkgRegionOverlay bkg;
    Place(bkg, LRect(10, 10, 30, 40));
    BkgCircRegionOverlay circBkg;
    Place(circBkg, LRect(10, 10, 30, 40));
    // The casts give both pointers one type, without which the braced list could not be deduced
    // for the loop.
    for (const XOverlayData* o :
         {static_cast<const XOverlayData*>(&bkg), static_cast<const XOverlayData*>(&circBkg)}) {
        for (bool keep : {true, false}) {
            const OverlayPtr copy = o->clone(keep);
            EXPECT_TRUE(copy->IsA(4509)) << o->GetType() << " " << keep;
            EXPECT_FALSE(copy->IsA(3000));
            EXPECT_EQ(copy->GetBounds(false), o->GetBounds(false));
        }
    }
}

TEST(SearchAreaOverlays, WellsFollowTheLayoutOfTheirPlate)
{
    MicrotiterSearchArea96 p96;
    ASSERT_EQ(p96.GetWells().size(), 96u);
    EXPECT_NEAR(p96.GetWells()[0]->GetCenter().A(), 0.055, 1e-12);
    EXPECT_NEAR(p96.GetWells()[0]->GetCenter().B(), 0.055, 1e-12);
    EXPECT_NEAR(p96.GetWells()[95]->GetCenter().A(), 1.265, 1e-12);
    EXPECT_NEAR(p96.GetWells()[95]->GetCenter().B(), 0.825, 1e-12);
    EXPECT_DOUBLE_EQ(p96.GetWellDiameter(), 0.08);
    MicrotiterSearchArea24 p24;
    ASSERT_EQ(p24.GetWells().size(), 24u);
    EXPECT_DOUBLE_EQ(p24.GetWellDiameter(), 0.16);
    // Wells 0 to 5 are the first row, so only the column changes: 0.11, 0.33 and so on up to 1.21.
    // The next loop takes every sixth well, which walks down the first column.
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(p24.GetWells()[size_t(j)]->GetCenter().A(), 0.11 + 0.22 * j, 1e-12);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p24.GetWells()[size_t(6 * i)]->GetCenter().B(), 0.11 + 0.22 * i, 1e-12);

    // 1000 pixels a plate unit: diameters 80 and 160, centres mapped.
    auto big = PlacedPlate<MicrotiterSearchArea96>(1000, 0, 0);
    EXPECT_EQ(big->GetWells()[0]->GetPixelDiameter(), 80);
    EXPECT_EQ(big->GetWells()[95]->GetPixelCenter(), SV::T_PAIR<int32_t>(1265, 825));
    // The bounds span the cells of the wells and not just their discs: 12 * 0.11 * 1000 = 1320,
    // while the disc of the last well ends at 1265 + 40 = 1305.
    EXPECT_EQ(big->GetBounds(false), LRect(0, 0, 1320, 880));
    EXPECT_EQ(PlacedPlate<MicrotiterSearchArea24>(1000, 0, 0)->GetWells()[0]->GetPixelDiameter(),
              160);
}

// An odd diameter cannot be split evenly, and the spare pixel goes to the right and bottom. With a
// diameter of 81 around 500 the left bound is 500 - 40 = 460 and the right one 500 + 41 = 541;
// with 80 they are 460 and 540.
TEST(SearchAreaOverlays, AWellIsADiscAroundItsPixelCentre)
{
    struct Case
    {
        int32_t d;
        LRect bounds;
    } cases[] = {{80, LRect(460, 360, 540, 440)}, {81, LRect(460, 360, 541, 441)}};
    for (const Case& c : cases) {
        WellOverlay well;
        well.SetPixelGeometry(SV::T_PAIR<int32_t>(500, 400), c.d);
        EXPECT_EQ(well.GetBounds(false), c.bounds) << c.d;
        // The label hangs at the right bound, level with the centre. Rounding the half up keeps it
        // on that bound for odd diameters: (81 + 1) / 2 = 41 gives 541.
        EXPECT_EQ(well.GetLabelAnchor(nullptr), LPoint(500 + (c.d + 1) / 2, 400));
        const ImageLineList lines = Lines(well);
        ASSERT_GT(lines.GetCount(), 0);
        // The filled area may miss the ideal disc by two pixels per pixel of diameter, which
        // leaves room for the stepped rim: 160 pixels on about 5027 for a diameter of 80.
        EXPECT_NEAR(lines.GetArea(), std::numbers::pi * c.d * c.d / 4, c.d * 2.0) << c.d;
        // The disc of an odd diameter is centred on a pixel corner: it may
        // reach one pixel beyond the drawn bounds on the left and top.
        const LRect r = lines.CalcBoundRectangle();
        EXPECT_GE(r.Left(), c.bounds.Left() - 1);
        EXPECT_LE(r.Right(), c.bounds.Right());
        EXPECT_GE(r.Top(), c.bounds.Top() - 1);
        EXPECT_LE(r.Bottom(), c.bounds.Bottom());
    }
    // Moving or scaling a well alone does nothing: it follows its plate.
    WellOverlay well;
    well.SetPixelGeometry(SV::T_PAIR<int32_t>(50, 40), 20);
    well.MoveBy(LPoint(10, 10));
    well.ScaleBy(2, 2, true, true);
    EXPECT_EQ(well.GetPixelCenter(), SV::T_PAIR<int32_t>(50, 40));
    // A diameter beyond any image fills nothing instead of allocating.
    well.SetPixelGeometry(SV::T_PAIR<int32_t>(50, 40), INT32_MAX);
    EXPECT_EQ(Lines(well).GetCount(), 0);
}

// A divider is one angle in radians about the centre, drawn as a full diameter, so it has two
// edges, one at each end. With y growing downwards, a point above the centre has a negative angle.
TEST(SearchAreaOverlays, ACircularDishsDividersAreItsEdges)
{
    auto dish = Dish(100, 100, 50);
    dish->SetDividers({0.0});
    ASSERT_EQ(dish->GetEdgeCount(), 2u);
    EXPECT_EQ(dish->GetEdge(0), LPoint(150, 100)) << "unit point (1, 0.5)";
    EXPECT_EQ(dish->GetEdge(1), LPoint(50, 100)) << "unit point (0, 0.5)";
    // Either end can be dragged, and the divider then takes the angle of the point given: (0, -50)
    // from the centre is -pi / 2, although edge 1 was the far end of angle 0.
    dish->SetEdge(1, LPoint(100, 50)); // the image point of (0.5, 0)
    EXPECT_NEAR(dish->GetDividers()[0], -std::numbers::pi / 2, 1e-9);
    dish->AddDivider(LPoint(150, 150));
    ASSERT_EQ(dish->GetDividers().size(), 2u);
    EXPECT_NEAR(dish->GetDividers()[1], std::numbers::pi / 4, 1e-9);
    // Edges 2 and 3 are the ends of the second divider, so removing either end takes the whole
    // divider away.
    dish->RemoveEdge(3);
    EXPECT_EQ(dish->GetDividers().size(), 1u);
    CircularSearchAreaOverlay none;
    EXPECT_EQ(none.GetEdgeCount(), 0u) << "without dividers only the shape's handles";
}

// Rows and columns are fractions of the dish's height and width and include the borders 0 and 1,
// so a dish with one row divider has three row values. The order has to stay ascending, which is
// why a divider cannot pass its neighbours.
TEST(SearchAreaOverlays, ARectangularDishsDividersMoveOnlyBetweenTheirNeighbours)
{
    auto dish = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*dish, LRect(0, 0, 100, 100));
    // A click near a side adds a divider across the dish; one in the middle nothing.
    dish->AddDivider(LPoint(3, 40));
    EXPECT_EQ(dish->GetRows(), (std::vector<double>{0, 0.4, 1}));
    dish->AddDivider(LPoint(20, 3));
    EXPECT_EQ(dish->GetColumns(), (std::vector<double>{0, 0.2, 1}));
    dish->AddDivider(LPoint(50, 50));
    EXPECT_EQ(dish->GetRows().size(), 3u);
    EXPECT_EQ(dish->GetColumns().size(), 3u);
    // Two edges per divider, rows before columns: the right and left ends of the row, then the
    // bottom and top ends of the column.
    EXPECT_EQ(dish->GetEdgeCount(), 4u);
    EXPECT_EQ(dish->GetEdge(0), LPoint(100, 40));
    EXPECT_EQ(dish->GetEdge(1), LPoint(0, 40));
    EXPECT_EQ(dish->GetEdge(2), LPoint(20, 100));
    EXPECT_EQ(dish->GetEdge(3), LPoint(20, 0));

    // SetDividers replaces what was there and takes the inner values only; the borders 0 and 1 are
    // added. The empty second list drops the column divider, so edges 0 to 3 now all belong to
    // rows.
    dish->SetDividers({0.3, 0.6}, {});
    EXPECT_EQ(dish->GetRows(), (std::vector<double>{0, 0.3, 0.6, 1}));
    dish->SetEdge(0, LPoint(0, 70)); // 0.7 is not between 0 and 0.6
    EXPECT_EQ(dish->GetRows(), (std::vector<double>{0, 0.3, 0.6, 1}));
    // Only the y of the point counts for a row: x is 0 here although edge 0 lies on the right
    // side.
    dish->SetEdge(0, LPoint(0, 50));
    EXPECT_EQ(dish->GetRows(), (std::vector<double>{0, 0.5, 0.6, 1}));
    // Edge 2 is the first end of the second row divider, the one at 0.6.
    dish->RemoveEdge(2);
    EXPECT_EQ(dish->GetRows(), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(dish->GetLabelAnchor(nullptr), LPoint(0, 0)) << "the top-left corner";
}

TEST(SearchAreaOverlays, ACopiedPlateOwnsItsWells)
{
    auto plate = PlacedPlate<MicrotiterSearchArea96>(500, 10, 10);
    const OverlayPtr copy = plate->clone(true);
    auto* other = dynamic_cast<MicrotiterSearchArea96*>(copy.get());
    ASSERT_NE(other, nullptr) << "the copy keeps the class";
    const SV::T_PAIR<int32_t> before = plate->GetWells()[5]->GetPixelCenter();
    // The edges of a plate are its wells, so this moves the centre of well 5 alone. If the copy
    // shared its wells with the original, the last check would see the original's well move too.
    other->SetEdge(5, LPoint(300, 300));
    EXPECT_EQ(other->GetWells()[5]->GetPixelCenter(), SV::T_PAIR<int32_t>(300, 300));
    EXPECT_EQ(plate->GetWells()[5]->GetPixelCenter(), before);
}

class StoredOverlaysTest : public ::testing::Test
{
protected:
    TempDir dir;
};

TEST_F(StoredOverlaysTest, AreasAndBackgroundsComeBackAsTheirClasses)
{
    auto circular = Dish(200, 150, 90);
    circular->SetDividers({0.5, 2.0});
    auto rectangular = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*rectangular, LRect(5, 6, 300, 200));
    rectangular->SetDividers({0.25}, {0.5, 0.75});
    auto plate = PlacedPlate<MicrotiterSearchArea24>(300, 4, 5);
    // One well is moved off the layout, so the centres compared below can only match if they were
    // stored and not worked out again from the rows and columns.
    plate->SetEdge(3, LPoint(200, 60));
    for (const OverlayPtr& area : std::vector<OverlayPtr>{circular, rectangular, plate}) {
        SearchArea out;
        out.SetAreaOverlay(area);
        auto bkg = std::make_shared<BkgRegionOverlay>();
        Place(*bkg, LRect(10, 10, 20, 30));
        auto circBkg = std::make_shared<BkgCircRegionOverlay>();
        Place(*circBkg, LRect(40, 10, 60, 30));
        auto ellipse = std::make_shared<EllipseOverlay>(false);
        Place(*ellipse, LRect(70, 10, 90, 30));
        out.GetBkgList().push_back(bkg);
        out.GetBkgList().push_back(circBkg);
        out.GetBkgList().push_back(ellipse);
        SearchArea in;
        // Registrate describes the fields for writing and reading alike, so the same call serves
        // both holders; out fills the file and in, still empty, takes it up.
        ovrtest::Holder w([&](XLoadList* l, short m) { out.Registrate(l, m, nullptr); });
        ovrtest::Holder r([&](XLoadList* l, short m) { in.Registrate(l, m, nullptr); });
        ASSERT_EQ(ovrtest::RoundTrip(dir / "area.vdx", w, r), XERR_NONE);
        const OverlayPtr& back = in.GetAreaOverlay();
        ASSERT_TRUE(back) << area->GetTypeString().StdString();
        // The exact class is compared, since a cast would also accept a derived one. It also
        // ensures that one of the three casts below applies and its checks run.
        EXPECT_EQ(typeid(*back), typeid(*area));
        EXPECT_EQ(back->GetBounds(false), area->GetBounds(false));
        if (auto* c = dynamic_cast<CircularSearchAreaOverlay*>(back.get())) {
            EXPECT_EQ(c->GetDividers(), circular->GetDividers());
        }
        if (auto* rd = dynamic_cast<RectangularSearchAreaOverlay*>(back.get())) {
            EXPECT_EQ(rd->GetRows(), rectangular->GetRows());
            EXPECT_EQ(rd->GetColumns(), rectangular->GetColumns());
        }
        if (auto* p = dynamic_cast<MicrotiterSearchArea24*>(back.get())) {
            ASSERT_EQ(p->GetWells().size(), 24u);
            for (size_t k = 0; k < 24; ++k) {
                EXPECT_EQ(p->GetWells()[k]->GetPixelCenter(),
                          plate->GetWells()[k]->GetPixelCenter())
                    << k;
            }
        }
        const ColonyList& bkgs = in.GetBkgList();
        ASSERT_EQ(bkgs.size(), 3u);
        EXPECT_NE(dynamic_cast<BkgRegionOverlay*>(bkgs[0].get()), nullptr);
        EXPECT_NE(dynamic_cast<BkgCircRegionOverlay*>(bkgs[1].get()), nullptr)
            << "an elliptical background is no plain ellipse";
        EXPECT_TRUE(bkgs[1]->IsA(4509));
        // typeid again, because a cast to EllipseOverlay could let a more derived class through.
        EXPECT_EQ(typeid(*bkgs[2]), typeid(EllipseOverlay));
        EXPECT_EQ(bkgs[0]->GetBounds(false), bkg->GetBounds(false));
    }
}

// Unusable counts bring back the 8 by 12 of the class, but a plausible 2 by 3 is kept as stored.
// Of 200 stored wells 96 remain; of 10 stored wells all are kept and 86 are added.
TEST_F(StoredOverlaysTest, ADamagedPlateIsBroughtBackToAUsableLayout)
{
    // Rows and columns of 0, huge or negative values and a short list of
    // wells: the plate's own layout, and missing wells where the layout puts
    // them. Written as the file holds them (the base fields, then 100 - 105).
    struct Case
    {
        int32_t rows, columns;
        int wells;
        int32_t expectedRows, expectedColumns;
    } cases[] = {{0, 12, 96, 8, 12},         {8, 0, 96, 8, 12},  {-3, 12, 96, 8, 12},
                 {100000, 100000, 3, 8, 12}, {8, 12, 10, 8, 12}, {2, 3, 6, 2, 3},
                 {8, 12, 200, 8, 12}};
    for (const Case& c : cases) {
        auto source = PlacedPlate<MicrotiterSearchArea96>(500, 0, 0);
        // Registrate takes addresses, so the values need variables that outlive the round trip;
        // the lambdas hold them by reference.
        int32_t rows = c.rows, columns = c.columns;
        double width = 1.32, height = 0.88, diameter = 0.08;
        ovrtest::Holder out([&](XLoadList* l, short m) {
            // This 103 is the tag of the area within the search area's block; the 103 further down
            // is the plate's own tag for its columns.
            l->Registrate(103, XLoadList::RegisterLink([&](XLoadList* p, short mm, void* u) {
                              // The qualified name bypasses the plate's own Registrate, which
                              // would write its healthy fields. Only the base fields come from the
                              // source, and the damaged ones follow by hand.
                              source->LinXOverlayData::Registrate(p, mm, u);
                              p->Registrate(100, &width);
                              p->Registrate(101, &height);
                              p->Registrate(102, &rows);
                              p->Registrate(103, &columns);
                              p->Registrate(104, &diameter);
                              for (int k = 0; k < c.wells; ++k)
                                  p->Registrate(105, source->GetWells()[size_t(k % 96)].get());
                          }));
            (void)m;
        });
        SearchArea in;
        ovrtest::Holder r([&](XLoadList* l, short m) { in.Registrate(l, m, nullptr); });
        ASSERT_EQ(ovrtest::RoundTrip(dir / "plate.vdx", out, r), XERR_NONE);
        auto* plate = dynamic_cast<MicrotiterSearchArea96*>(in.GetAreaOverlay().get());
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->GetRows(), c.expectedRows) << c.rows;
        EXPECT_EQ(plate->GetColumns(), c.expectedColumns) << c.columns;
        const size_t n = size_t(c.expectedRows) * size_t(c.expectedColumns);
        ASSERT_EQ(plate->GetWells().size(), n);
        for (size_t k = 0; k < n; ++k) {
            ASSERT_TRUE(plate->GetWells()[k]) << k;
            // Only wells beyond the stored ones are compared with the layout. The index is split
            // row by row: with 12 columns, well 14 is row 14 / 12 = 1 and column 14 % 12 = 2.
            if (int(k) >= c.wells) {
                const DPair expected = plate->LayoutCenter(int32_t(k) / c.expectedColumns,
                                                           int32_t(k) % c.expectedColumns);
                EXPECT_EQ(plate->GetWells()[k]->GetCenter(), expected) << "filled well " << k;
            }
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
