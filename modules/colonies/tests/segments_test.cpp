// Segments as values with shared records, their labels, names and
// selection, their storage, the undoable label and name commands, and the
// segments made from each kind of search area.
#include "modules/colonies/segment_commands.h"
#include "modules/colonies/tests/colony_test_util.h"

#include <numbers>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

std::shared_ptr<RectangleOverlay> Rect(const LRect& r)
{
    auto rect = std::make_shared<RectangleOverlay>(false);
    Place(*rect, r);
    return rect;
}

// Reads the name a segment holds itself, not the one in its segment data. The two can differ: a
// segment nobody named gives "" here.
std::vector<std::string> Names(const SegmentList& list)
{
    std::vector<std::string> names;
    for (const Segment& s : list)
        names.push_back(s.GetName().StdString());
    return names;
}

TEST(Segments, ACopyKeepsItsStateWhenTheOriginalChanges)
{
    SegmentList a;
    a.Add(Segment(Rect(LRect(0, 0, 9, 9))));
    a.Add(Segment(Rect(LRect(10, 0, 19, 9))));
    // Numbers count from 1, so the segment at index 1 has number 2. The segment data, the sum and
    // the area each carry that number too, and all of them must agree after Add.
    EXPECT_EQ(a[0].GetNumber(), 1);
    EXPECT_EQ(a[1].GetNumber(), 2);
    EXPECT_EQ(a[1].GetSegmentData().GetGroupNumber(), 2);
    EXPECT_EQ(a[1].GetSum().GetGroupNumber(), 2);
    EXPECT_EQ(a[1].GetArea()->GetRegionNumber(), 2);
    EXPECT_TRUE(a[1].IsSelected()) << "a new segment is selected";
    EXPECT_TRUE(a[0].GetSum().HasAllFlags(0x8000));
    EXPECT_TRUE(a[0].GetSegmentData().HasAllFlags(0x30000));
    // A segment that is in no list still has a name in its segment data, built with -1 as the
    // number.
    EXPECT_EQ(Segment().GetSegmentData().GetName().StdString(), "Segment -1");

    // Copying the list shares the records rather than duplicating them. The write through b.At(1)
    // must therefore give b a record of its own, or the new name would appear in a as well. The
    // identity survives that split, so it says which segment this is and not which record holds
    // it.
    SegmentList b = a;
    EXPECT_TRUE(b.Shares(a));
    b.At(1).SetName(SV::String("renamed"));
    EXPECT_EQ(Names(a), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"", "renamed"}));
    EXPECT_EQ(b[1].GetSegmentData().GetName().StdString(), "renamed");
    EXPECT_EQ(b[1].GetIdentity(), a[1].GetIdentity()) << "a changed copy is the same segment";
    EXPECT_NE(a[0].GetIdentity(), a[1].GetIdentity());

    // The renamed segment moves from index 1 to index 2, so its number goes from 2 to 3. The list
    // a must not notice: it keeps its two segments.
    b.Insert(0, Segment(Rect(LRect(0, 20, 9, 29))));
    EXPECT_EQ(b[0].GetNumber(), 1);
    EXPECT_EQ(b[2].GetNumber(), 3) << "insertion renumbers";
    EXPECT_EQ(a.size(), 2u);
}

TEST(Segments, APointLiesInTheRunsOfItsArea)
{
    SegmentList list;
    list.Add(Segment(Rect(LRect(10, 10, 20, 15))));
    list.Add(Segment(Rect(LRect(30, 10, 40, 15))));
    // The right and bottom coordinates of the rectangle belong to the area: with LRect(10, 10, 20,
    // 15), column 20 and row 15 are inside, column 21 and row 16 outside.
    EXPECT_TRUE(list[0].Contains(DPoint(20, 12))) << "the last column of a run";
    EXPECT_FALSE(list[0].Contains(DPoint(21, 12))) << "one further";
    EXPECT_TRUE(list[0].Contains(DPoint(20.9, 12.9))) << "coordinates are truncated";
    EXPECT_FALSE(list[0].Contains(DPoint(15, 16)));
    EXPECT_EQ(list.FindIndex(DPoint(35, 12)), 1);
    // A miss in a list that has segments gives index 0, the same answer as a hit on the first one.
    // A caller that must tell them apart has to ask Contains as well; only an empty list gives -1.
    EXPECT_EQ(list.FindIndex(DPoint(100, 100)), 0) << "outside all: the first";
    EXPECT_EQ(SegmentList().FindIndex(DPoint(1, 1)), -1) << "no segments";
}

TEST(Segments, SelectionByPointAndRectangleFollowsTheModes)
{
    Segment s(Rect(LRect(10, 10, 20, 20)));
    // A new segment is selected, so it is cleared first to let the calls below show a change.
    s.Select(false);
    const SV::T_SIZE<int32_t> size(1, 1);
    // The result counts changes and not hits: 1 when the call altered the selection, 0 when it
    // left it alone. In mode 0 a second hit on a selected segment therefore gives 0.
    EXPECT_EQ(s.SelectAt(LPoint(50, 50), size, 0), 0) << "not hit";
    EXPECT_EQ(s.SelectAt(LPoint(15, 10), size, 0), 1);
    EXPECT_EQ(s.SelectAt(LPoint(15, 10), size, 0), 0) << "selected already";
    // Mode 0x2000 flips a hit segment. It was selected by the call above, so it ends unselected
    // and the change counts as 1.
    EXPECT_EQ(s.SelectAt(LPoint(15, 10), size, 0x2000), 1);
    EXPECT_FALSE(s.IsSelected()) << "toggled";
    // The toggle left the segment unselected, so the first call with 0x1000 selects it and returns
    // 1, and the repeat finds nothing to change.
    EXPECT_EQ(s.SelectIn(LRect(0, 0, 30, 30), 0x1000), 1);
    EXPECT_EQ(s.SelectIn(LRect(0, 0, 30, 30), 0x1000), 0);
    // With a rectangle and mode 0 a miss is a change too: the segment was selected, lies outside
    // 50 to 60, and loses its selection.
    EXPECT_EQ(s.SelectIn(LRect(50, 50, 60, 60), 0), 1) << "not hit: unselected";
    EXPECT_FALSE(s.IsSelected());
    EXPECT_EQ(s.SelectIn(LRect(0, 0, 30, 30), 0x2000), 1);
    EXPECT_TRUE(s.IsSelected()) << "a hit segment ends selected";
    EXPECT_EQ(Segment().SelectAt(LPoint(15, 10), size, 0), 0) << "no area";
}

TEST(Segments, TheListIsStoredWithItsAreasAndColonies)
{
    TempDir dir;
    SegmentList out;
    auto well = std::make_shared<WellOverlay>();
    // The well is described by its centre and diameter in pixels, and these same two values are
    // compared after reading.
    well->SetPixelGeometry(SV::T_PAIR<int32_t>(50, 40), 21);
    auto ellipse = std::make_shared<EllipseOverlay>(false);
    Place(*ellipse, LRect(0, 0, 30, 20));
    auto polygon = std::make_shared<PolygonOverlay>();
    ASSERT_TRUE(polygon->SetPoints({LPoint(0, 0), LPoint(10, 0), LPoint(5, 8)}));
    // The order fixes the indices used below: 0 rectangle, 1 well, 2 ellipse, 3 polygon. Each kind
    // has to come back as its own class, so the file must record which class an area had.
    for (const std::shared_ptr<RegionOverlay>& area : std::vector<std::shared_ptr<RegionOverlay>>{
             Rect(LRect(1, 2, 30, 40)), well, ellipse, polygon})
        out.Add(Segment(area));
    out.At(1).SetName(SV::String("B7"));
    // The colony goes to the well's segment only, which shows that colonies are stored with the
    // segment they belong to.
    auto colony = std::make_shared<EllipseOverlay>(false);
    Place(*colony, LRect(40, 30, 50, 45));
    colony->SetRegionNumber(1);
    out.At(1).GetColoniesForWrite().push_back(colony);
    SegmentList in;
    // Writing and reading go through the same Registrate call, once on the filled list and once on
    // the empty one. Both lists must outlive the holders, because the lambdas capture them by
    // reference.
    ovrtest::Holder w([&](XLoadList* l, short m) { out.Registrate(l, m, nullptr); });
    ovrtest::Holder r([&](XLoadList* l, short m) { in.Registrate(l, m, nullptr); });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "segments.vdx", w, r), XERR_NONE);
    ASSERT_EQ(in.size(), 4u);
    EXPECT_NE(dynamic_cast<RectangleOverlay*>(in[0].GetArea().get()), nullptr);
    auto* wellBack = dynamic_cast<WellOverlay*>(in[1].GetArea().get());
    ASSERT_NE(wellBack, nullptr);
    EXPECT_EQ(wellBack->GetPixelCenter(), SV::T_PAIR<int32_t>(50, 40));
    EXPECT_EQ(wellBack->GetPixelDiameter(), 21);
    // typeid asks for exactly this class, whereas a dynamic_cast would also accept anything
    // derived from it.
    EXPECT_EQ(typeid(*in[2].GetArea()), typeid(EllipseOverlay));
    EXPECT_NE(dynamic_cast<PolygonOverlay*>(in[3].GetArea().get()), nullptr);
    // Number, region number and group number must again follow the position in the list. The
    // identity must not match: a copy in memory keeps it, a segment read from a file gets another.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(in[i].GetNumber(), int16_t(i + 1));
        EXPECT_EQ(in[i].GetArea()->GetRegionNumber(), int16_t(i + 1));
        EXPECT_EQ(in[i].GetSum().GetGroupNumber(), i + 1);
        EXPECT_EQ(in[i].GetArea()->GetBounds(false), out[i].GetArea()->GetBounds(false));
        EXPECT_NE(in[i].GetIdentity(), out[i].GetIdentity()) << "read segments are new ones";
    }
    EXPECT_EQ(in[1].GetName().StdString(), "B7");
    ASSERT_EQ(in[1].GetColonies().size(), 1u);
    EXPECT_EQ(in[1].GetColonies()[0]->GetBounds(false), colony->GetBounds(false));
}

class SegmentTest : public ColonyTest
{
protected:
    // Each test starts with a fresh document on an even 400 by 300 image in which every pixel is
    // 100, so nothing in the picture can influence the segments.
    void SetUp() override
    {
        data = Open(WritePlate("p.tif", 400, 300, [](int, int) { return 100; }));
        colonies = Colonies(data);
    }
    // Asks the search area anew on every call, so a test sees the list as it is after a command,
    // an undo or a rebuild.
    SegmentList& Segments() { return colonies->GetSearchArea().GetSegments(); }
    XData* data = nullptr;
    ColonyDocData* colonies = nullptr;
};

TEST_F(SegmentTest, LabelsFollowTheModeAndTheCommandsUndo)
{
    LayArea(data, PlacedPlate<MicrotiterSearchArea24>(200, 10, 10), "Micro Titer 24");
    ASSERT_EQ(Segments().size(), 24u);
    // Index 6 is used throughout because its number and name differ clearly: the 24 wells lie in
    // rows of six, so the seventh well is number 7 and is named B1.
    const auto label = [&](size_t i) {
        return Segments()[i].GetArea()->GetOvrLabel().GetText().StdString();
    };
    // Mode 1 labels with the number, 2 with the name and 0 removes the label. Each successful Do
    // leaves one entry in the undo buffer.
    SetSegmentLabelModeCommand number(*data, *colonies, 1);
    ASSERT_TRUE(number.Do());
    EXPECT_EQ(label(6), "7");
    EXPECT_TRUE(Segments()[6].GetArea()->HasLabel());
    SetSegmentLabelModeCommand name(*data, *colonies, 2);
    ASSERT_TRUE(name.Do());
    EXPECT_EQ(label(6), "B1");
    SetSegmentLabelModeCommand none(*data, *colonies, 0);
    ASSERT_TRUE(none.Do());
    EXPECT_EQ(label(6), "");
    EXPECT_FALSE(Segments()[6].GetArea()->HasLabel());
    // Three entries are on the buffer. Two undos lead from no label over the name to the number,
    // and one redo returns to the name, which leaves two entries in the past.
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(label(6), "B1");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(label(6), "7");
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(label(6), "B1");
    SetSegmentLabelModeCommand same(*data, *colonies, 2);
    EXPECT_FALSE(same.Do()) << "the mode in force fails";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u) << "and leaves no entry";

    const SV::Font before = colonies->GetLabelFormat().GetFont();
    SV::Font bigger(before);
    // The height must really change, because a font equal to the current one makes the command
    // fail, as the last check of this test shows.
    bigger.ChangeSize(SV::T_SIZE<short>(0, short(before.GetSize().Height() + 40)));
    SegmentLabelFontCommand font(*data, *colonies, bigger);
    ASSERT_TRUE(font.Do());
    EXPECT_TRUE(colonies->GetLabelFormat().GetFont() == bigger);
    data->GetUndoBuffer().Undo();
    EXPECT_TRUE(colonies->GetLabelFormat().GetFont() == before);
    SegmentLabelFontCommand sameFont(*data, *colonies, before);
    EXPECT_FALSE(sameFont.Do());
}

TEST_F(SegmentTest, ANameGoesToTheSelectedSegmentsAndComesOffOnUndo)
{
    LayArea(data, PlacedPlate<MicrotiterSearchArea24>(200, 10, 10), "Micro Titer 24");
    Segments().UnselectAll();
    // Indices 2 and 5 are wells A3 and A6. A4 at index 3 lies between them and shows that an
    // unselected neighbour is not touched.
    Segments().At(2).Select(true);
    Segments().At(5).Select(true);
    SetName2SelectedSegmentsCommand command(*data, *colonies, SV::String("A"));
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(Segments()[2].GetName().StdString(), "A");
    // The name has to reach the segment itself and both the name and the name id in its segment
    // data.
    EXPECT_EQ(Segments()[5].GetSegmentData().GetName().StdString(), "A");
    EXPECT_EQ(Segments()[5].GetSegmentData().GetNameId().StdString(), "A");
    EXPECT_EQ(Segments()[3].GetName().StdString(), "A4") << "unselected keep theirs";
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(Segments()[2].GetName().StdString(), "A3");
    EXPECT_EQ(Segments()[5].GetName().StdString(), "A6");
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(Segments()[5].GetName().StdString(), "A");
    Segments().UnselectAll();
    // A command that finds no selected segment still returns true and is recorded: the past grows
    // from one entry to two. This differs from a label mode already in force, which fails and
    // leaves no entry.
    SetName2SelectedSegmentsCommand nobody(*data, *colonies, SV::String("B"));
    EXPECT_TRUE(nobody.Do()) << "no selection still succeeds";
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 2u);
}

TEST_F(SegmentTest, AMovedLabelGoesBackOnUndo)
{
    LayArea(data, Dish(200, 150, 100), "Circular Petri Dish");
    const std::shared_ptr<RegionOverlay> area = Segments()[0].GetArea();
    const LPoint before = area->GetOvrLabel().GetOffset();
    area->GetOvrLabel().SetOffset(LPoint(33, -4)); // the drag
    // The command receives only the old offset. The new one is already set on the area, so the
    // drag must have written it before the command runs; otherwise redo could not bring back (33,
    // -4).
    MoveSegmentLabelCommand command(*data, *colonies, area, before);
    ASSERT_TRUE(command.Do());
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(area->GetOvrLabel().GetOffset(), before);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(area->GetOvrLabel().GetOffset(), LPoint(33, -4));
    Segments().UnselectAll();
    EXPECT_FALSE(MoveSegmentLabelDragger::Start(*data)) << "no segment selected";
}

TEST_F(SegmentTest, APlateGivesOneSegmentPerWellNamedByRowAndColumn)
{
    LayArea(data, PlacedPlate<MicrotiterSearchArea96>(200, 10, 10), "Micro Titer 96");
    ASSERT_EQ(Segments().size(), 96u);
    EXPECT_EQ(Segments()[0].GetName().StdString(), "A1");
    // Twelve columns to a row: index 12 opens the second row as B1, and index 95 = 7 * 12 + 11 is
    // the last well, H12.
    EXPECT_EQ(Segments()[12].GetName().StdString(), "B1");
    EXPECT_EQ(Segments()[95].GetName().StdString(), "H12");
    EXPECT_EQ(Segments()[12].GetSegmentData().GetName().StdString(), "B1");
    EXPECT_EQ(Segments()[12].GetNumber(), 13);
    EXPECT_NE(dynamic_cast<WellOverlay*>(Segments()[12].GetArea().get()), nullptr);
}

TEST_F(SegmentTest, AMovedPlateKeepsItsSegmentsButNotTheirColonies)
{
    auto plate = PlacedPlate<MicrotiterSearchArea24>(200, 10, 10);
    LayArea(data, plate, "Micro Titer 24");
    ASSERT_EQ(Segments().size(), 24u);
    // The identities are taken before the move, so that equal values afterwards prove the segments
    // were kept and not built again.
    const std::vector<uint32_t> ids = Segments().Identities();
    auto colony = std::make_shared<EllipseOverlay>(false);
    Segments().At(4).GetColoniesForWrite().push_back(colony);
    plate->MoveBy(LPoint(15, 5));
    // The event is handed to the handler directly. It has to put the segments on the moved wells,
    // keep their numbers and identities, and drop the colony stored at index 4.
    OverlayEvent changed(plate, OVREVT_CHANGED, 0);
    colonies->SearchAreaEventHdl(&changed);
    ASSERT_EQ(Segments().size(), 24u);
    EXPECT_EQ(Segments().Identities(), ids) << "the same segments";
    EXPECT_EQ(Segments()[4].GetNumber(), 5);
    EXPECT_TRUE(Segments()[4].GetColonies().empty());
    EXPECT_EQ(Segments()[4].GetArea(), plate->GetWells()[4]) << "on the moved wells";
}

TEST_F(SegmentTest, ADishDividedOnceGivesTwoHalves)
{
    auto dish = Dish(200, 150, 100);
    // One divider is a whole diameter, so it gives two sectors. At angle 0 it meets the rim at
    // (300, 150) and (100, 150), the centre plus and minus the radius of 100, and each half starts
    // its outline at one of these ends.
    dish->SetDividers({0.0});
    LayArea(data, dish, "Circular Petri Dish");
    ASSERT_EQ(Segments().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<LPoint>& points = Segments()[i].GetArea()->Points();
        ASSERT_EQ(points.size(), 39u) << "centre, rim end, 36 outline points, other rim end";
        EXPECT_EQ(points[0], LPoint(200, 150));
        EXPECT_EQ(Segments()[i].GetName().StdString(), std::to_string(i + 1));
    }
    EXPECT_EQ(Segments()[0].GetArea()->Points()[1], LPoint(300, 150));
    EXPECT_EQ(Segments()[1].GetArea()->Points()[1], LPoint(100, 150));
}

TEST_F(SegmentTest, DividedDishesGiveSectorsOfEqualArea)
{
    // The split along a radius runs centre, the old rim points, the new rim
    // end: every sector is a plain fan of about pi R^2 / 2N for N dividers
    // at equal angles.
    const double r = 120;
    for (int n : {2, 3, 4}) {
        auto dish = Dish(200, 150, r);
        std::vector<double> angles;
        // The angles are spread over half a turn, as each divider crosses the whole dish. The
        // extra 0.1 keeps them off the axes: for two dividers they are 0.1 and about 1.67.
        for (int k = 0; k < n; ++k)
            angles.push_back(std::numbers::pi * k / n + 0.1);
        dish->SetDividers(angles);
        LayArea(data, dish, "Circular Petri Dish");
        ASSERT_EQ(Segments().size(), size_t(2 * n)) << n << " dividers";
        // The dish's own pixel count is the reference, not pi R^2, so rounding at the rim does not
        // disturb the comparison.
        double dishArea = Lines(*dish).GetArea(), total = 0;
        for (size_t i = 0; i < Segments().size(); ++i) {
            // For radius 120 and two dividers each of the four sectors should have about 11310
            // pixels, give or take one percent of the whole dish, about 452. The sum is held to
            // 0.2 percent, which would reveal overlaps or gaps between sectors.
            const double area = Segments().OwnPixels(i).GetArea();
            total += area;
            EXPECT_NEAR(area, dishArea / (2 * n), dishArea * 0.01)
                << "sector " << i + 1 << " of " << 2 * n;
            EXPECT_EQ(Segments()[i].GetNumber(), int16_t(i + 1)) << "numbered in list order";
        }
        EXPECT_NEAR(total, dishArea, dishArea * 0.002) << "the sectors cover the dish";
    }
}

TEST_F(SegmentTest, ARectangularDishGivesItsCellsRowByRow)
{
    auto dish = std::make_shared<RectangularSearchAreaOverlay>();
    Place(*dish, LRect(10, 20, 210, 120));
    // Dividers are fractions of the width and the height: 10 + 0.5 * 200 = 110 and 20 + 0.5 * 100
    // = 70. Neighbouring cells both have the divider's coordinate in their bounds.
    dish->SetDividers({0.5}, {0.5});
    LayArea(data, dish, "Rectangular Petri Dish");
    ASSERT_EQ(Segments().size(), 4u);
    const LRect expected[] = {LRect(10, 20, 110, 70), LRect(110, 20, 210, 70),
                              LRect(10, 70, 110, 120), LRect(110, 70, 210, 120)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Segments()[i].GetArea()->GetBounds(false), expected[i]) << "cell " << i;
    EXPECT_EQ(Names(Segments()), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(SegmentTest, ACircularDishGetsItsLabelOffsetOnce)
{
    auto dish = Dish(200, 150, 100);
    dish->SetDividers({0.0});
    LayArea(data, dish, "Circular Petri Dish");
    const std::shared_ptr<RegionOverlay> area = Segments()[0].GetArea();
    // Centre (200, 150) to rim end (300, 150): (100 + 5, 0 + 5).
    EXPECT_EQ(area->GetOvrLabel().GetOffset(), LPoint(105, 5));
    // Any offset other than the computed (105, 5) will do; it stands for one that was set by hand
    // and must survive.
    area->GetOvrLabel().SetOffset(LPoint(7, 8));
    // A rebuild that keeps the number of segments keeps a set offset ...
    colonies->NameSegments(2);
    EXPECT_EQ(area->GetOvrLabel().GetOffset(), LPoint(7, 8));
    // ... one that changes it sets it anew.
    colonies->NameSegments(1);
    EXPECT_EQ(area->GetOvrLabel().GetOffset(), LPoint(105, 5));
}

TEST_F(SegmentTest, regressionADishsLabelIsDrawnAtItsRimOnScreenAndInPrint)
{
    // The pixels the segment labels add to the painted (and printed) search
    // area lie at the dish's rim: an undivided dish has no edge (its edges
    // are the dividers' ends), and its label went to the image's corner.
    struct Case
    {
        std::vector<double> dividers;
        size_t segments;
    };
    for (const Case& k : {Case{{}, 1}, Case{{0.0}, 2}}) {
        auto dish = Dish(200, 150, 100);
        dish->SetDividers(k.dividers);
        LayArea(data, dish, "Circular Petri Dish");
        ASSERT_EQ(Segments().size(), k.segments);
        for (bool print : {false, true}) {
            // Sets the label mode, draws the overlays on an empty canvas and returns the marked
            // pixels. The result of Do is ignored because it is false when the mode is already in
            // force, which does no harm here.
            const auto drawn = [&](int16_t mode) {
                SetSegmentLabelModeCommand command(*data, *colonies, mode);
                (void)command.Do();
                ovrtest::Canvas canvas(400, 400, 0);
                if (print)
                    colonies->PrintOverlays(canvas.out);
                else
                    colonies->PaintOverlays(canvas.out);
                return canvas.Marked();
            };
            // Both sets hold the dish itself, so the pixels found only in the second one come from
            // the labels.
            const ovrtest::PixelSet plain = drawn(0), labelled = drawn(1);
            // (A divided dish's halves start at its centre: a leader line
            // joins it to their labels.)
            int added = 0, atRim = 0, away = 0;
            for (const ovrtest::Pixel& p : labelled) {
                if (plain.count(p)) continue;
                ++added;
                // The rim is 100 from the centre (200, 150), so 60 to 140 counts as near it. A
                // label in the image's corner (0, 0) would be 250 away and counted in away. Pixels
                // nearer than 60, such as those of the leader line, are in neither count.
                const double r = std::hypot(p.first - 200.0, p.second - 150.0);
                atRim += r >= 60 && r <= 140;
                away += r > 140;
            }
            // The demand grows with the segments: more than 10 pixels at the rim for one, more
            // than 20 for two.
            EXPECT_GT(atRim, 10 * int(k.segments)) << k.segments << " segments, print " << print;
            EXPECT_EQ(away, 0) << k.segments << " segments, print " << print << ": " << added
                               << " label pixels";
        }
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
