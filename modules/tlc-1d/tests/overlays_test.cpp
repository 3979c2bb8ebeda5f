// The 1D TLC plate and its origin and front lines: the default lines, the
// node constraint on the plate, lines that keep their plate coordinates,
// the crossings of arcs and parabolas with lanes against their closed
// forms, descriptions, the label's side, and the stored forms.
#include "modules/tlc-1d/tests/tlc1d_test_util.h"

#include "base/geometry/x_angle.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc1dtest;

std::vector<LPoint> Nodes(const D1TlcLineOverlay& line)
{
    std::vector<LPoint> out;
    for (uint32_t i = 0; i < line.GetEdgeCount(); ++i)
        out.push_back(line.GetEdge(i));
    return out;
}

// A plate of w x h pixels at a, upright: A -> B to the right, A -> D down.
std::shared_ptr<D1TlcPlateOverlay> Upright(const DPoint& a, double w, double h)
{
    auto plate = std::make_shared<D1TlcPlateOverlay>();
    PlacePlate(*plate, a, DPoint(w, 0), DPoint(0, h));
    return plate;
}

// The plate's origin line replaced by one of the given nodes and model.
std::shared_ptr<D1TlcLineOverlay> SetOrigin(D1TlcPlateOverlay& plate,
                                            const std::vector<LPoint>& nodes, unsigned short type)
{
    auto line = std::make_shared<D1TlcLineOverlay>(Line(nodes, type), &plate, 0);
    plate.StartFront()[0] = line;
    return line;
}

TEST(D1TlcPlate, ANewPlateHasStraightOriginAndFrontLinesOnItsSides)
{
    // Origin A -> B and front D -> C, polygonal with two nodes labelled E, F
    // and G, H; the corners are labelled A, D, C, B in corner-list order.
    auto plate = Upright(DPoint(10, 20), 200, 100);
    EXPECT_EQ(plate->GetA(), DPoint(10, 20));
    EXPECT_EQ(plate->GetD(), DPoint(10, 120));
    EXPECT_EQ(plate->GetC(), DPoint(210, 120));
    EXPECT_EQ(plate->GetB(), DPoint(210, 20));
    ASSERT_EQ(plate->StartFront().size(), 2u);
    const auto start = plate->Start(), front = plate->Front();
    EXPECT_EQ(Nodes(*start), (std::vector<LPoint>{LPoint(10, 20), LPoint(210, 20)}));
    EXPECT_EQ(Nodes(*front), (std::vector<LPoint>{LPoint(10, 120), LPoint(210, 120)}));
    EXPECT_EQ(start->GetLineType(), LANE_LINETYPE_POLYLINE);
    EXPECT_EQ(front->GetLineType(), LANE_LINETYPE_POLYLINE);
    EXPECT_FALSE(start->IsFront());
    EXPECT_TRUE(front->IsFront());
    EXPECT_EQ(Str(start->GetOvrLabel().GetText()), "Origin Line");
    EXPECT_EQ(Str(front->GetOvrLabel().GetText()), "Front Line");
    EXPECT_EQ(Str(start->CornerLabels().GetPattern()), "E");
    EXPECT_EQ(Str(front->CornerLabels().GetPattern()), "G");
    EXPECT_EQ(start->CornerLabels().GetCount(), 2);
    std::string corners;
    for (const OvrLabel& l : plate->CornerLabels())
        corners += Str(l.GetText());
    EXPECT_EQ(corners, "ADCB");
    EXPECT_EQ(start->GetPlate(), plate.get());
    EXPECT_EQ(plate->DPointRunDirection(), DPoint(0, 100));
    EXPECT_TRUE(start->IsA(2002));
    EXPECT_FALSE(start->IsA(3101));
}

TEST(D1TlcPlate, LinesKeepTheirPlateCoordinatesThroughEveryTransform)
{
    // Rotating, scaling and moving the plate moves each node to T(u, v) of
    // its unchanged plate coordinates (up to rounding to whole pixels), and
    // the lines' regions take the plate's transform.
    auto plate = Upright(DPoint(100, 100), 300, 200);
    auto line = SetOrigin(*plate, {LPoint(100, 150), LPoint(250, 180), LPoint(400, 150)},
                          LANE_LINETYPE_PARABEL);
    const std::vector<DPoint> uv = line->PlateNodes();
    ASSERT_EQ(uv.size(), 3u);
    EXPECT_NEAR(uv[1].X(), 0.5, 1e-12);
    EXPECT_NEAR(uv[1].Y(), 0.4, 1e-12);

    LinXForm turn(DPoint(-250, -200));
    turn.RotateBy(std::sin(0.5), std::cos(0.5));
    turn += DPoint(250, 200);
    const LinXForm forms[] = {turn, LinXForm(1.5, 0, -20, 0, 0.75, 10), LinXForm(DPoint(7, -3)),
                              LinXForm(0, -1, 500, 1, 0, 0)};
    for (const LinXForm& form : forms) {
        plate->Transform(form);
        EXPECT_EQ(line->PlateNodes(), uv) << "the plate coordinates stay";
        const LinXForm& t = plate->GetTransformator();
        EXPECT_EQ(line->GetRegion()->GetTransformator(), t);
        for (size_t i = 0; i < uv.size(); ++i) {
            const DPoint want = t.TranslateDouble(uv[i]);
            const DPoint got(line->GetEdge(uint32_t(i)));
            EXPECT_LE((got - want).Length(), 0.5 * std::sqrt(2.0) + 1e-9) << i;
        }
    }
    plate->MoveBy(LPoint(-40, 25));
    plate->ScaleBy(1.25, 0.8, false, false);
    for (size_t i = 0; i < uv.size(); ++i)
        EXPECT_LE(
            (DPoint(line->GetEdge(uint32_t(i))) - plate->GetTransformator().TranslateDouble(uv[i]))
                .Length(),
            0.71);
}

TEST(D1TlcPlate, EndNodesStayOnTheNearerSideOfThePlate)
{
    // A dragged end node is projected onto side A-D or B-C, whichever lay
    // nearer to the node before; a node exactly between them goes to A-D.
    auto plate = Upright(DPoint(0, 0), 100, 200);
    const auto start = plate->Start();
    start->SetEdge(0, LPoint(-30, 50));
    EXPECT_EQ(start->GetEdge(0), LPoint(0, 50));
    start->SetEdge(1, LPoint(130, 60));
    EXPECT_EQ(start->GetEdge(1), LPoint(100, 60));
    start->SetEdge(1, LPoint(20, 70));
    EXPECT_EQ(start->GetEdge(1), LPoint(100, 70)) << "B-C was the nearer side";

    auto between = std::make_shared<D1TlcLineOverlay>(
        Line({LPoint(50, 10), LPoint(100, 10)}, LANE_LINETYPE_POLYLINE), plate.get(), 0);
    between->SetEdge(0, LPoint(70, 30));
    EXPECT_EQ(between->GetEdge(0), LPoint(0, 30)) << "equal distances: side A-D";

    // A line without a plate takes any point.
    D1TlcLineOverlay loose(Line({LPoint(0, 0), LPoint(10, 0)}, LANE_LINETYPE_POLYLINE), nullptr, 1);
    loose.SetEdge(0, LPoint(-7, 9));
    EXPECT_EQ(loose.GetEdge(0), LPoint(-7, 9));
}

TEST(D1TlcPlate, InnerNodesStayBetweenTheirNeighbours)
{
    // The middle node goes onto the nearer of the lines through its
    // neighbours along the run direction when it is dragged beyond them.
    auto plate = Upright(DPoint(0, 0), 100, 200);
    auto line =
        SetOrigin(*plate, {LPoint(0, 50), LPoint(50, 60), LPoint(100, 50)}, LANE_LINETYPE_POLYLINE);
    struct Case
    {
        LPoint to, expected;
    };
    const Case cases[] = {
        {LPoint(150, 70), LPoint(100, 70)},
        {LPoint(-20, 80), LPoint(0, 80)},
        {LPoint(40, 90), LPoint(40, 90)},
    };
    for (const Case& c : cases) {
        line->SetEdge(1, c.to);
        EXPECT_EQ(line->GetEdge(1), c.expected) << c.to.X() << "," << c.to.Y();
    }
    // Only inner nodes go; a three-node arc or parabola takes no fourth.
    line->RemoveEdge(0);
    EXPECT_EQ(line->GetEdgeCount(), 3u);
    line->SetLineType(LANE_LINETYPE_ARC);
    line->InsertEdge(1, LPoint(20, 55));
    EXPECT_EQ(line->GetEdgeCount(), 3u);
    line->SetLineType(LANE_LINETYPE_POLYLINE);
    line->InsertEdge(1, LPoint(20, 55));
    EXPECT_EQ(line->GetEdgeCount(), 4u);
    EXPECT_EQ(line->PlateNodes().size(), 4u);
    line->RemoveEdge(1);
    EXPECT_EQ(line->GetEdgeCount(), 3u);
}

TEST(D1TlcPlate, AnArcBeyondAHalfCircleAndAnImpossibleParabolaAreRefused)
{
    auto plate = Upright(DPoint(0, 0), 200, 200);
    auto arc =
        SetOrigin(*plate, {LPoint(0, 100), LPoint(100, 60), LPoint(200, 100)}, LANE_LINETYPE_ARC);
    arc->SetEdge(1, LPoint(100, 0));
    EXPECT_EQ(arc->GetEdge(1), LPoint(100, 0)) << "an exact half circle is accepted";
    arc->SetEdge(1, LPoint(100, -20));
    EXPECT_EQ(arc->GetEdge(1), LPoint(100, 0)) << "more than a half circle: refused";
    arc->SetEdge(1, LPoint(100, 80));
    EXPECT_EQ(arc->GetEdge(1), LPoint(100, 80));

    auto parabola = SetOrigin(*plate, {LPoint(0, 100), LPoint(100, 60), LPoint(200, 100)},
                              LANE_LINETYPE_PARABEL);
    parabola->SetEdge(1, LPoint(0, 50));
    EXPECT_EQ(parabola->GetEdge(1), LPoint(100, 60)) << "two nodes at one u: no parabola";
    parabola->SetEdge(1, LPoint(120, 40));
    EXPECT_EQ(parabola->GetEdge(1), LPoint(120, 40));
}

// The lanes' crossing positions (Rf start from the origin line) at x.
double Crossing(const D1TlcLineOverlay& line, int32_t x)
{
    LineLaneRegion lane = d1test::VerticalRegion(x, 0, 299);
    lane.SetRFStart(line.GetRegion());
    return lane.RFStart();
}

TEST(D1TlcPlate, LanesCrossParabolasAndArcsWhereTheClosedFormsSay)
{
    // Over an upright plate the parabola through three nodes in plate
    // coordinates is y = 150 + 100 ((x - 200) / 200)^2 in the image, and the
    // circle through (0, 60), (200, 20), (400, 60) has its centre at
    // (200, 540) and radius 520; a vertical lane from y = 0 crosses them at
    // those y (its positions count from its start).
    auto plate = Upright(DPoint(0, 0), 400, 300);
    auto parabola = SetOrigin(*plate, {LPoint(0, 250), LPoint(200, 150), LPoint(400, 250)},
                              LANE_LINETYPE_PARABEL);
    for (int32_t x : {0, 50, 100, 200, 333, 399}) {
        const double u = (x - 200) / 200.0;
        EXPECT_NEAR(Crossing(*parabola, x), 150 + 100 * u * u, 1e-6) << x;
    }
    auto arc =
        SetOrigin(*plate, {LPoint(0, 60), LPoint(200, 20), LPoint(400, 60)}, LANE_LINETYPE_ARC);
    for (int32_t x : {1, 50, 100, 200, 333}) {
        const double dx = x - 200.0;
        EXPECT_NEAR(Crossing(*arc, x), 540 - std::sqrt(520.0 * 520.0 - dx * dx), 1e-6) << x;
    }
    // The parabola of a plate turned by a quarter (A -> B down, A -> D to
    // the left) is one of x over y: the crossing follows the plate's frame.
    auto turned = std::make_shared<D1TlcPlateOverlay>();
    PlacePlate(*turned, DPoint(300, 0), DPoint(0, 300), DPoint(-300, 0));
    auto tilted = SetOrigin(*turned, {LPoint(200, 0), LPoint(100, 150), LPoint(200, 300)},
                            LANE_LINETYPE_PARABEL);
    for (int32_t y : {30, 150, 270}) {
        LineLaneRegion lane(LPoint(0, y), LPoint(299, y), 2, 255, LANE_HORIZONTAL);
        lane.InitLength(nullptr);
        lane.SetRFStart(tilted->GetRegion());
        const double v = (y - 150) / 150.0;
        EXPECT_NEAR(lane.RFStart(), 100 + 100 * v * v, 1e-6) << y;
    }
}

TEST(D1TlcPlate, ParabolicLinesWithoutThreeNodesArePolygons)
{
    // Two or four nodes: the crossing lies on the straight segments.
    auto plate = Upright(DPoint(0, 0), 400, 300);
    auto two = SetOrigin(*plate, {LPoint(0, 100), LPoint(400, 200)}, LANE_LINETYPE_PARABEL);
    EXPECT_NEAR(Crossing(*two, 100), 125, 1e-9);
    auto four =
        SetOrigin(*plate, {LPoint(0, 100), LPoint(100, 200), LPoint(300, 200), LPoint(400, 100)},
                  LANE_LINETYPE_PARABEL);
    EXPECT_NEAR(Crossing(*four, 50), 150, 1e-9);
    EXPECT_NEAR(Crossing(*four, 200), 200, 1e-9);
    EXPECT_NEAR(Crossing(*four, 350), 150, 1e-9);
}

TEST(D1TlcPlate, DescriptionsNameModelsDistancesAngleAndRunDirection)
{
    // Outside an open evaluation no unit name is shown.
    auto plate = Upright(DPoint(10, 20), 200, 100);
    EXPECT_EQ(Str(plate->GetDescription()),
              "Plate in  (10 , 20) - (100 , 200) - 0\xB0 top to bottom Polygonial Origin  (0,0) "
              "Polygonial Front  (100,100) ");
    EXPECT_EQ(Str(plate->Start()->GetDescription()), "Polygonial Origin  in  (0,0) ");
    plate->Front()->SetLineType(LANE_LINETYPE_ARC);
    EXPECT_EQ(Str(plate->Front()->Description(false)), "Circlular Front  (100,100) ");
    plate->Front()->SetLineType(LANE_LINETYPE_PARABEL);
    EXPECT_EQ(Str(plate->Front()->Description(false)), "Parabolic Front  (100,100) ");
    EXPECT_EQ(Str(plate->GetTypeString()), "D1Roi");
    EXPECT_EQ(Str(plate->GetFamilyString()), "1D TLC Calibration");
    EXPECT_EQ(plate->GetFamily(), 3100);

    struct Case
    {
        DPoint v;
        const char* text;
    };
    const Case cases[] = {{DPoint(-5, 0), "right to left"},
                          {DPoint(5, 0), "left to right"},
                          {DPoint(0, -5), "bottom to top"},
                          {DPoint(0, 5), "top to bottom"},
                          {DPoint(0, 0), ""}};
    for (const Case& c : cases) {
        D1TlcPlateOverlay p;
        PlacePlate(p, DPoint(50, 50), DPoint(0, 40), c.v);
        EXPECT_EQ(Str(p.GetRunDirectionString()), c.text);
    }
}

TEST(D1TlcPlate, ALabelTooCloseToThePlateOutlineGoesToTheOtherSideOfTheLine)
{
    // The origin line's label is offset towards corner A, unless that puts
    // it closer to the plate outline than half the text's smaller extent.
    ovrtest::Canvas canvas(300, 300, 0);
    canvas.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 12)));
    auto plate = Upright(DPoint(0, 0), 200, 200);
    auto deep = SetOrigin(*plate, {LPoint(0, 60), LPoint(200, 60)}, LANE_LINETYPE_POLYLINE);
    const LPoint away = deep->GetLabelAnchor(&canvas.out);
    EXPECT_LT(away.Y(), 60) << "towards A";
    EXPECT_GT(away.X(), 0);
    auto shallow = SetOrigin(*plate, {LPoint(0, 4), LPoint(200, 4)}, LANE_LINETYPE_POLYLINE);
    const LPoint mirrored = shallow->GetLabelAnchor(&canvas.out);
    EXPECT_GT(mirrored.Y(), 4) << "the other side of the line";
    EXPECT_EQ(mirrored.X(), away.X());
    // Without a parent the label sits on node 0.
    D1TlcLineOverlay loose(Line({LPoint(5, 6), LPoint(50, 6)}, LANE_LINETYPE_POLYLINE), nullptr, 0);
    EXPECT_EQ(loose.GetLabelAnchor(&canvas.out), LPoint(5, 6));
}

TEST(D1TlcPlate, TheLabelIsDrawnAlongTheLine)
{
    // The text of a line running across the output stays near the line and
    // is wider than high; it is never drawn upside down (the same pixels
    // for the line drawn either way round, up to the anchor's side).
    ovrtest::Canvas canvas(300, 300, 0);
    canvas.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 14)));
    auto plate = Upright(DPoint(0, 0), 300, 300);
    auto line = SetOrigin(*plate, {LPoint(0, 150), LPoint(300, 150)}, LANE_LINETYPE_POLYLINE);
    line->DrawExtensions(canvas.out);
    const LRect r = line->GetOvrLabel().GetBounds();
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_GT(r.GetWidth(), r.GetHeight());
    EXPECT_LT(std::abs(r.Center().Y() - 150), 30);
    const LRect drawn = ovrtest::BoundsOf(canvas.Marked());
    EXPECT_GT(drawn.GetWidth(), drawn.GetHeight());

    // Along a line running down the text runs down too.
    auto down = SetOrigin(*plate, {LPoint(150, 0), LPoint(150, 300)}, LANE_LINETYPE_POLYLINE);
    canvas.Clear();
    down->DrawExtensions(canvas.out);
    const LRect d = ovrtest::BoundsOf(canvas.Marked());
    ASSERT_FALSE(d.IsEmpty());
    EXPECT_GT(d.GetHeight(), d.GetWidth());
    EXPECT_LT(std::abs(d.Center().X() - 150), 30);
}

TEST(D1TlcPlate, TheStoredPlateReadsBackByteForByte)
{
    // The plate with a parabolic origin and a three-node polygonal front
    // line is written, read into a new plate and written again: the same
    // bytes, and the same lines after the set-up that follows loading.
    TempDir dir;
    auto plate = Upright(DPoint(12, 34), 321, 234);
    (void)SetOrigin(*plate, {LPoint(12, 80), LPoint(170, 60), LPoint(333, 80)},
                    LANE_LINETYPE_PARABEL);
    plate->Front()->InsertEdge(1, LPoint(150, 250));
    plate->Front()->GetRegion()->SetId(77);
    const std::string first = dir / "first", second = dir / "second";
    auto block = ovrtest::OverlayBlock(*plate);
    ASSERT_EQ(WriteTagged(first, block), XERR_NONE);
    D1TlcPlateOverlay read;
    auto in = ovrtest::OverlayBlock(read);
    ASSERT_EQ(ReadTagged(first, in), XERR_NONE);
    read.InitData(INITDATA_LOADED);
    EXPECT_EQ(Nodes(*read.Start()), Nodes(*plate->Start()));
    EXPECT_EQ(Nodes(*read.Front()), Nodes(*plate->Front()));
    EXPECT_EQ(read.Start()->GetLineType(), LANE_LINETYPE_PARABEL);
    EXPECT_EQ(read.Front()->GetRegion()->GetId(), 77);
    EXPECT_EQ(read.GetTransformator(), plate->GetTransformator());
    EXPECT_EQ(read.Start()->GetRegion()->GetTransformator(), plate->GetTransformator());
    ASSERT_EQ(WriteTagged(second, in), XERR_NONE);
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

// A settings file and an application reading it.
class LineSettings : public ::testing::Test
{
protected:
    LineSettings() { app.SetPreferencesName(S(path)); }
    void Write(const std::string& text)
    {
        WriteBytes(path, text);
        app.SetPreferencesName(S(path));
        app.SetGroup(SV::String("1D TLC Control"));
    }

    TempDir dir;
    std::string path = dir / "prefs.ini";
    TestXApp app;
};

TEST_F(LineSettings, ALineWrittenAndReadBackHasItsNodesFlagsIdAndType)
{
    // Also when the line held other nodes before; Python's configparser
    // reads the four keys as written.
    auto plate = Upright(DPoint(0, 0), 200, 200);
    auto line = SetOrigin(*plate, {LPoint(0, 100), LPoint(100, 60), LPoint(200, 100)},
                          LANE_LINETYPE_PARABEL);
    line->GetRegion()->SetId(42);
    const SV::String group("1D TLC Control");
    app.SetGroup(group);
    line->WriteToIniFile(&app, group, SV::String("vert_start"));

    auto other = Upright(DPoint(0, 0), 200, 200);
    const auto target = other->Start();
    target->ReadFromIniFile(&app, group, SV::String("vert_start"));
    EXPECT_EQ(Nodes(*target), Nodes(*line));
    EXPECT_EQ(target->GetRegion()->GetFlags(), line->GetRegion()->GetFlags());
    EXPECT_EQ(target->GetLineType(), LANE_LINETYPE_PARABEL);
    EXPECT_EQ(target->GetRegion()->GetId(), 42);
    EXPECT_EQ(target->GetRegion()->GetType(), line->GetRegion()->GetType());
    EXPECT_EQ(target->PlateNodes().size(), 3u);

    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no /usr/bin/python3";
    const VexaTest::ProgramResult r = Configparser(python, path, R"(
s = c['1D TLC Control']
print(s['vert_start.flags'], '|', s['vert_start.nodes'], '|', s['vert_start.id'], '|',
      s['vert_start.type'])
)");
    ASSERT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(r.output, std::to_string(line->GetRegion()->GetFlags()) +
                            " | 3 0 100 100 60 200 100 | 42 | 1\n");
}

TEST_F(LineSettings, NodesThatAreMissingOrDamagedLeaveTheLine)
{
    // A missing key, fewer than two nodes, a count beyond the coordinates
    // given or beyond any line, and coordinates no image comes near keep
    // the nodes; the other keys are still read.
    const SV::String group("1D TLC Control");
    const char* cases[] = {
        "",
        "vert_start.nodes=1 5 5 \n",
        "vert_start.nodes=3 1 2 3 4 \n",
        "vert_start.nodes=99999 1 2 3 4 \n",
        "vert_start.nodes=-2 1 2 3 4 \n",
        "vert_start.nodes=2 1 2 99999999 4 \n",
        "vert_start.nodes=abc\n",
        "vert_start.nodes=2147483647 1 2\n",
    };
    for (const char* nodes : cases) {
        Write(std::string("[1D TLC Control]\nvert_start.flags=64\nvert_start.id=9\n") + nodes);
        auto plate = Upright(DPoint(0, 0), 200, 200);
        const auto line = plate->Start();
        const std::vector<LPoint> before = Nodes(*line);
        line->ReadFromIniFile(&app, group, SV::String("vert_start"));
        EXPECT_EQ(Nodes(*line), before) << nodes;
        EXPECT_EQ(line->GetLineType(), LANE_LINETYPE_PARABEL) << nodes;
        EXPECT_EQ(line->GetRegion()->GetId(), 9) << nodes;
        EXPECT_EQ(line->GetRegion()->GetType(), 1) << "the default type";
    }
    Write("[1D TLC Control]\nvert_start.nodes=2 1 2 3 4\n");
    auto plate = Upright(DPoint(0, 0), 200, 200);
    plate->Start()->ReadFromIniFile(&app, group, SV::String("vert_start"));
    EXPECT_EQ(Nodes(*plate->Start()), (std::vector<LPoint>{LPoint(1, 2), LPoint(3, 4)}));
}

} // namespace VEXA_UNITY_ID
} // namespace
