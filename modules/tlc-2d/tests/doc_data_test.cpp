// The 2D TLC part of an evaluation: the run directions made
// perpendicular, the unit square of Rf placed on the image for every pair
// of directions (against numpy.linalg.solve), the regions' Rf pairs from
// the start/front rectangle on a synthetic plate, the plate's side
// lengths, deleting the plate, and the stored block and settings keys.
#include "modules/tlc-2d/tests/tlc2d_test_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data2d/region/file_bounds.h"

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc2dtest;

// Stands in both halves of a region's Rf pair when there is no plate to measure against. It is
// assigned and not computed, so the tests compare it exactly.
constexpr double UNSET = 1e100;

// Packs the pair into a point: X is the Rf along the first run direction, Y the Rf along the
// second.
DPoint Rf(const PolygonOverlay& region)
{
    return DPoint(region.GetRFPoint().A(), region.GetRFPoint().B());
}

class TlcData : public Tlc2DTest
{
};

TEST_F(TlcData, TheSecondRunDirectionIsMadePerpendicularToTheFirst)
{
    struct Case
    {
        DIRECTION in1, in2, out1, out2;
    };
    // Directions 1 and 2 are the horizontal pair, 4 and 8 the vertical one. The first three rows
    // give two directions on one axis, so the second is replaced: 8 with 8 gives 1, 8 with 4 gives
    // 2, and 2 with 1 gives 4. The last two rows are perpendicular already and stay as they are.
    // The first direction is kept in all five.
    const Case cases[] = {
        {DIRECTION(8), DIRECTION(8), DIRECTION(8), DIRECTION(1)},
        {DIRECTION(8), DIRECTION(4), DIRECTION(8), DIRECTION(2)},
        {DIRECTION(2), DIRECTION(1), DIRECTION(2), DIRECTION(4)},
        {DIRECTION(4), DIRECTION(2), DIRECTION(4), DIRECTION(2)},
        {DIRECTION(1), DIRECTION(4), DIRECTION(1), DIRECTION(4)},
    };
    XData* data = Open();
    D2TlcDocData* tlc = Tlc(data);
    for (const Case& c : cases) {
        tlc->RunDirectionReset(c.in1, c.in2);
        DIRECTION d1{}, d2{};
        tlc->RunDirectionGet(d1, d2);
        EXPECT_EQ(int(d1), int(c.out1)) << int(c.in1) << "," << int(c.in2);
        EXPECT_EQ(int(d2), int(c.out2)) << int(c.in1) << "," << int(c.in2);
    }
}

TEST_F(TlcData, TheUnitSquareOfRfLiesOnTheRectangleWhereBothRunsStart)
{
    // Directions 2 and 8 on (0, 0, 200, 100): (50, 25) is Rf (0.25, 0.25);
    // directions 1 and 4: the top-left corner is Rf (1, 1), the
    // bottom-right (0, 0); a pair that is not perpendicular gives the
    // identity.
    LinXForm form;
    UnitSquareToRect(form, 2, 8, 0, 0, 200, 100);
    // The form maps Rf to the image, so it is inverted to ask for the Rf of an image point.
    // Running right and down, (50, 25) gives 50 / 200 and 25 / 100, both 0.25.
    LinXForm toRf = form;
    toRf.Invert();
    const DPoint p = toRf.TranslateDouble(DPoint(50, 25));
    EXPECT_NEAR(p.X(), 0.25, 1e-12);
    EXPECT_NEAR(p.Y(), 0.25, 1e-12);
    // Direction 1 runs to the left and 4 upwards, so both runs start at the bottom-right corner
    // and end at the top left.
    UnitSquareToRect(form, 1, 4, 0, 0, 200, 100);
    toRf = form;
    toRf.Invert();
    EXPECT_NEAR(toRf.TranslateDouble(DPoint(0, 0)).X(), 1, 1e-12);
    EXPECT_NEAR(toRf.TranslateDouble(DPoint(0, 0)).Y(), 1, 1e-12);
    EXPECT_NEAR(toRf.TranslateDouble(DPoint(200, 100)).X(), 0, 1e-12);
    EXPECT_NEAR(toRf.TranslateDouble(DPoint(200, 100)).Y(), 0, 1e-12);
    UnitSquareToRect(form, 8, 8, 0, 0, 200, 100);
    EXPECT_NEAR(form.TranslateDouble(DPoint(37, 11)).X(), 37, 1e-9);
    EXPECT_NEAR(form.TranslateDouble(DPoint(37, 11)).Y(), 11, 1e-9);

    // Every perpendicular pair: numpy solves the image points back into
    // Rf through the forward map's matrix.
    const std::string python = NumericPython();
    // The skip comes after the fixed cases above, so those are checked even where numpy is not
    // installed.
    if (python.empty()) GTEST_SKIP() << "no numpy";
    const short pairs[8][2] = {{1, 4}, {1, 8}, {2, 4}, {2, 8}, {4, 1}, {4, 2}, {8, 1}, {8, 2}};
    // The last point lies outside the rectangle, so the comparison also covers Rf values beyond 0
    // and 1.
    const DPoint points[] = {DPoint(10, 90), DPoint(123.5, 7.25), DPoint(300, -40)};
    std::ostringstream in, ours;
    // 17 significant digits carry a double through text without loss, so numpy works with the very
    // same matrix. The results are compared at six decimals, matching the script's "%.6f".
    in.precision(17);
    ours.precision(6);
    ours << std::fixed;
    for (const auto& pair : pairs) {
        UnitSquareToRect(form, pair[0], pair[1], 10, 20, 250, 140);
        LinXForm back = form;
        back.Invert();
        // The six numbers are two rows of three: x = m[0] u + m[1] v + m[2] and y = m[3] u + m[4]
        // v + m[5]. The script subtracts m[2] and m[5] and solves the remaining 2 x 2 system.
        const double* m = form.GetMatrix();
        for (int i = 0; i < 6; ++i)
            in << m[i] << ' ';
        for (const DPoint& q : points) {
            const DPoint rf = back.TranslateDouble(q);
            ours << rf.X() << ' ' << rf.Y() << ' ';
        }
        in << '\n';
        ours << '\n';
    }
    const char* check = R"(
import sys, numpy
pts = [(10, 90), (123.5, 7.25), (300, -40)]
out = []
for line in sys.stdin.read().split('\n'):
    if not line.strip():
        continue
    m = [float(t) for t in line.split()]
    a = numpy.array([[m[0], m[1]], [m[3], m[4]]])
    row = []
    for x, y in pts:
        u, v = numpy.linalg.solve(a, numpy.array([x - m[2], y - m[5]]))
        row.append('%.6f %.6f ' % (u + 0.0, v + 0.0))
    out.append(''.join(row).replace('-0.000000', '0.000000'))
print('\n'.join(out))
)";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", check}, {in.str(), false});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::string expected = ours.str();
    // A tiny negative value prints as "-0.000000" on one side and may print without the sign on
    // the other, so both texts drop it. The replacement holds no minus sign, so searching on from
    // the same position cannot find it again.
    for (std::string::size_type i = 0; (i = expected.find("-0.000000", i)) != std::string::npos;)
        expected.replace(i, 9, "0.000000");
    // Our rows end in a line feed, as do the script's joined lines with the one print adds, so the
    // texts can be compared whole.
    EXPECT_EQ(r.output, expected);
}

TEST_F(TlcData, RegionsGetTheirRfPairsFromTheDefaultStartFrontRectangle)
{
    // Directions 2 and 8 on a 200 x 100 image: the start/front transform is
    // (160 u + 20, 80 v + 10); outside the rectangle the pairs go below 0,
    // unclamped.
    XData* data = Open(200, 100);
    D2TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(DIRECTION(2), DIRECTION(8));
    ASSERT_TRUE(Place(data));
    RegionList& regions = Regions(data);
    struct Case
    {
        double x, y, u, v;
    };
    // Solving the transform for Rf gives u = (x - 20) / 160 and v = (y - 10) / 80. So (100, 50)
    // gives 80 / 160 and 40 / 80, both 0.5, and (0, 0) gives -20 / 160 and -10 / 80, both -0.125.
    const Case cases[] = {
        {20, 10, 0, 0}, {100, 50, 0.5, 0.5}, {180, 90, 1, 1}, {0, 0, -0.125, -0.125}};
    std::vector<std::shared_ptr<PolygonOverlay>> made;
    for (const Case& c : cases) {
        // The regions are shared between this vector and the region list, so the pairs written
        // through the list can be read here.
        made.push_back(RegionAt(c.x, c.y));
        regions.push_back(made.back());
    }
    // The geometry update alone fills in the pairs, which are checked before Recalculate is called
    // for the first time.
    tlc->UpdateChanges(D2TlcDocData::UPDATE_GEOMETRY);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_NEAR(Rf(*made[i]).X(), cases[i].u, 1e-9) << i;
        EXPECT_NEAR(Rf(*made[i]).Y(), cases[i].v, 1e-9) << i;
    }
    // The result is the number of regions gone through. It stays 4 after the plate is deleted, so
    // it does not tell whether the pairs are defined.
    EXPECT_EQ(tlc->Recalculate(), 4);

    // Deleting the selected plate leaves every pair undefined at the next
    // recalculation.
    auto plate = tlc->GetPlateOverlay();
    plate->StateSet(0x20000, true);
    OverlayEvent remove(plate, OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(tlc->OverlayPlateEventHandler(&remove), 1);
    EXPECT_EQ(tlc->GetRoiIsSet(), 0);
    EXPECT_EQ(tlc->Recalculate(), 4);
    for (const auto& region : made) {
        EXPECT_EQ(Rf(*region).X(), UNSET);
        EXPECT_EQ(Rf(*region).Y(), UNSET);
    }
}

TEST_F(TlcData, SpotsOfATurnedSyntheticPlateGetTheirRfPairs)
{
    // A plate turned by 25 degrees with a start/front rectangle of its
    // own: spots drawn at known (Rf1, Rf2), their regions at the
    // intensity centroids of the image, give back those pairs within
    // 0.005; numpy.linalg.solve maps the same positions through the
    // rectangle's corners to the same pairs.
    const double c = std::cos(25 * 3.14159265358979 / 180),
                 s = std::sin(25 * 3.14159265358979 / 180);
    // The plate has corner A at (160, 40) and two perpendicular sides of 220 and 180 pixels.
    const DPoint a(160, 40), u0 = DPoint(c, s) * 220, u1 = DPoint(-s, c) * 180;
    // The start/front rectangle begins a tenth along the first side and 0.15 along the second, and
    // measures 165 by 126 pixels (0.75 * 220 and 0.7 * 180). The margins differ, so mixing up the
    // two axes would show in the results.
    const DPoint p0 = a + u0 * 0.1 + u1 * 0.15, e0 = u0 * 0.75, e1 = u1 * 0.7;
    const double spots[][2] = {{0.2, 0.3}, {0.5, 0.5}, {0.8, 0.15}, {0.35, 0.85}, {0.9, 0.9}};
    std::vector<DPoint> centres;
    for (const auto& rf : spots)
        centres.push_back(p0 + e0 * rf[0] + e1 * rf[1]);
    // A background of 50 with a Gaussian peak of 4000 at each centre. The divisor 32 is twice the
    // square of a standard deviation of 4 pixels, so the centroid window of 12 pixels to either
    // side reaches three deviations. The centres are captured by reference and must be complete
    // before the image is drawn.
    auto level = [&centres](int x, int y) {
        double v = 50;
        for (const DPoint& q : centres) {
            const double dx = x - q.X(), dy = y - q.Y();
            v += 4000 * std::exp(-(dx * dx + dy * dy) / 32);
        }
        return v;
    };

    XData* data = Open(400, 300, level);
    D2TlcDocData* tlc = Tlc(data);
    auto plate = Place(data);
    ASSERT_TRUE(plate);
    // The plate is placed before its start/front rectangle because the rectangle follows changes
    // of the plate. In the other order, placing the plate would move a rectangle already put where
    // the spots expect it.
    PlaceRect(*plate, a, u0, u1);
    PlaceRect(*plate->SF(), p0, e0, e1);
    RegionList& regions = Regions(data);
    std::vector<std::shared_ptr<PolygonOverlay>> made;
    std::ostringstream positions;
    positions.precision(17);
    for (const DPoint& q : centres) {
        // The centroid above the background, over a window of 25 x 25.
        double sw = 0, sx = 0, sy = 0;
        for (int y = int(q.Y()) - 12; y <= int(q.Y()) + 12; ++y)
            for (int x = int(q.X()) - 12; x <= int(q.X()) + 12; ++x) {
                // The level is cut to a whole 16-bit count before the background is taken off, so
                // the weights carry the rounding of stored pixels and not the ideal curve.
                const double w = double(uint16_t(level(x, y))) - 50;
                sw += w;
                sx += w * x;
                sy += w * y;
            }
        made.push_back(RegionAt(sx / sw, sy / sw));
        regions.push_back(made.back());
        positions << sx / sw << ' ' << sy / sw << ' ';
    }
    EXPECT_EQ(tlc->Recalculate(), 5);
    std::ostringstream ours;
    ours.precision(6);
    ours << std::fixed;
    for (size_t i = 0; i < made.size(); ++i) {
        // The centroid is not exact, as its window is centred on a whole pixel and the levels are
        // cut to integers. The tolerance of 0.005 is about 0.8 pixel on the 165 pixel side and 0.6
        // on the 126 pixel side.
        EXPECT_NEAR(Rf(*made[i]).X(), spots[i][0], 0.005) << i;
        EXPECT_NEAR(Rf(*made[i]).Y(), spots[i][1], 0.005) << i;
        ours << Rf(*made[i]).X() << ' ' << Rf(*made[i]).Y() << ' ';
    }

    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no numpy";
    auto sf = plate->SF();
    std::ostringstream corners;
    corners.precision(17);
    // Three corners fix the rectangle. The script takes the side from corner 0 to corner 3 as the
    // first Rf axis and the side from 0 to 1 as the second. Swapping them would swap the two
    // values of each pair.
    for (uint32_t i : {0u, 1u, 3u})
        corners << sf->GetDEdge(i).X() << ' ' << sf->GetDEdge(i).Y() << ' ';
    const char* check = R"(
import sys, numpy
c = [float(t) for t in sys.argv[1].split()]
p = [float(t) for t in sys.argv[2].split()]
p0, p1, p3 = numpy.array(c[0:2]), numpy.array(c[2:4]), numpy.array(c[4:6])
a = numpy.column_stack([p3 - p0, p1 - p0])
out = ''
for i in range(0, len(p), 2):
    u, v = numpy.linalg.solve(a, numpy.array(p[i:i + 2]) - p0)
    out += '%.6f %.6f ' % (u, v)
print(out.replace('-0.000000', '0.000000'))
)";
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({python, "-c", check, corners.str(), positions.str()});
    ASSERT_TRUE(r.Succeeded()) << r;
    std::string expected = ours.str();
    for (std::string::size_type i = 0; (i = expected.find("-0.000000", i)) != std::string::npos;)
        expected.replace(i, 9, "0.000000");
    // Our text is a single row without a line feed, so the one that print adds is appended here.
    EXPECT_EQ(r.output, expected + "\n");
}

TEST_F(TlcData, PlateSidesGetTheirLengthsUnlessTheyAreDegenerate)
{
    auto plate = std::make_shared<D2TlcPlateOverlay>();
    // PlaceRect puts corner 3 at the end of the first vector and corner 1 at the end of the
    // second. Side A - B is therefore the one of 100, which becomes 150, and A - D the one of 200,
    // which becomes 80.
    PlaceRect(*plate, DPoint(10, 20), DPoint(200, 0), DPoint(0, 100));
    SetPlateEdgeLengths(plate.get(), 150, 80);
    EXPECT_NEAR((plate->GetDEdge(1) - plate->GetDEdge(0)).Length(), 150, 1e-9);
    EXPECT_NEAR((plate->GetDEdge(3) - plate->GetDEdge(0)).Length(), 80, 1e-9);
    EXPECT_NEAR(plate->GetDEdge(0).X(), 10, 1e-9) << "corner A stays";
    // 15 is a tenth of the new length of 150: the offset of the start/front rectangle keeps its
    // share of the side and not its size in pixels.
    EXPECT_NEAR(plate->SF()->GetDistance1(), 15, 1e-9) << "the rectangle follows";
    // A null plate is accepted and left alone; the check is that the call returns.
    SetPlateEdgeLengths(nullptr, 1, 1);

    // A side of 1e-100 keeps its far corner. The rectangle check is off so
    // that the flat plate can be made at all.
    auto flat = std::make_shared<D2TlcPlateOverlay>();
    flat->SetCheckIfCanBeTransformed(false);
    flat->SF()->SetCheckIfCanBeTransformed(false);
    PlaceRect(*flat, DPoint(0, 0), DPoint(100, 0), DPoint(0, 1e-101));
    const DPoint far1 = flat->GetDEdge(1);
    // The flat side is A - B, so corner 1 must stay although a length of 50 is asked for: a side
    // with practically no length gives no direction to stretch it in.
    SetPlateEdgeLengths(flat.get(), 50, 40);
    EXPECT_EQ(flat->GetDEdge(1), far1);
    // Carrying the rectangle along needs a map through the plate, and a flat plate has no usable
    // inverse. A division by its near-zero area would show up here as an infinite or undefined
    // coordinate.
    EXPECT_TRUE(std::isfinite(flat->GetDEdge(3).X())) << "no map through a flat plate";
}

// --------------------------------------------------------------- storage

ovrtest::Holder TlcBlock(D2TlcDocData& tlc)
{
    // Wraps the TLC part as a block of its own under the number 142, for writing and reading
    // alike, so that both sides agree on the number. The part is captured by reference and has to
    // outlive the holder.
    return ovrtest::Holder([&tlc](XLoadList* l, short) {
        l->Registrate(142, XLoadList::RegisterLink([&tlc](XLoadList* p, short m, void* u) {
                          tlc.Registrate(p, m, u);
                      }));
    });
}

TEST_F(TlcData, TheStoredPartReadsBackByteForByteAndShowsItsPlate)
{
    XData* data = Open(300, 200);
    D2TlcDocData* tlc = Tlc(data);
    // The directions differ from the defaults of 1 and 1, as does drawing switched off below, so
    // finding them again proves that they came from the file.
    tlc->RunDirectionReset(DIRECTION(4), DIRECTION(2));
    auto plate = Place(data);
    ASSERT_TRUE(plate);
    PlaceRect(*plate->SF(), DPoint(40, 30), DPoint(200, 0), DPoint(0, 120));
    tlc->SetDrawOn(false);

    const std::string first = dir / "first", second = dir / "second";
    auto tlcOut = TlcBlock(*tlc);
    ASSERT_EQ(WriteTagged(first, tlcOut), XERR_NONE);
    XData* other = Open(300, 200);
    D2TlcDocData* read = Tlc(other);
    auto readBlock = TlcBlock(*read);
    ASSERT_EQ(ReadTagged(first, readBlock), XERR_NONE);
    // The part is set up as loaded before it is written again, so equal bytes show that neither
    // reading nor the set-up changes what is stored.
    read->InitData(*other, INITDATA_LOADED);
    ASSERT_EQ(WriteTagged(second, readBlock), XERR_NONE);
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    auto shown = read->GetPlateOverlay();
    ASSERT_TRUE(shown);
    // After loading, the plate on display and the plate parameters are one object, and the
    // start/front rectangle is the one that plate owns. With separate copies, a change to one
    // would not reach the other.
    EXPECT_EQ(shown, read->GetPlateParam());
    EXPECT_EQ(read->GetStartFrontParam(), shown->SF());
    DIRECTION d1{}, d2{};
    read->RunDirectionGet(d1, d2);
    EXPECT_EQ(int(d1), 4);
    EXPECT_EQ(int(d2), 2);
    EXPECT_FALSE(read->GetDrawOn());
    // The corners are stored values and have to match exactly, while the distance below is allowed
    // a rounding error.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(shown->SF()->GetDEdge(i), plate->SF()->GetDEdge(i)) << i;
    EXPECT_NEAR(shown->SF()->GetDistance2(), plate->SF()->GetDistance2(), 1e-9);
}

TEST_F(TlcData, APlateOfADamagedFileFarOutsideTheImageIsLeftOutAndTheUserIsTold)
{
    // The plate or its start/front rectangle beyond twice the image's size
    // on every side (the image 300 x 200) comes from a damaged file: set up
    // as loaded, the evaluation has no plate (a new template in its place)
    // and the user is told. One partly outside the image is kept.
    struct Case
    {
        const char* what;
        DPoint plate, startFront;
        double side;
        bool kept;
    } cases[] = {
        {"partly outside the image", DPoint(-200, -100), DPoint(-150, -50), 300, true},
        {"the plate at 2^30", DPoint(1 << 30, 0), DPoint(40, 30), 100, false},
        {"the start/front rectangle at -2^24", DPoint(10, 10), DPoint(-(1 << 24), 30), 100, false},
        {"a plate 2^20 wide", DPoint(10, 10), DPoint(40, 30), 1 << 20, false},
    };
    for (const Case& c : cases) {
        XData* data = Open(300, 200);
        D2TlcDocData* tlc = Tlc(data);
        auto plate = Place(data);
        ASSERT_TRUE(plate);
        // The plate goes first here too, so that the start/front rectangle ends up at the position
        // the case names.
        PlaceRect(*plate, c.plate, DPoint(c.side, 0), DPoint(0, 150));
        PlaceRect(*plate->SF(), c.startFront, DPoint(100, 0), DPoint(0, 80));
        XData* other = Open(300, 200);
        D2TlcDocData* read = Tlc(other);
        auto out = TlcBlock(*tlc), in = TlcBlock(*read);
        // Writing and reading succeed even with the far-off coordinates. The plate is refused
        // later, in InitData, so a caller cannot rely on the load result to notice it.
        ASSERT_EQ(ovrtest::RoundTrip(dir / "damaged", out, in), XERR_NONE);
        // The log is set up after the round trip, so the messages it holds come from InitData.
        moduletest::MessageLog log;
        const std::vector<std::string>& messages = log.texts;
        read->InitData(*other, INITDATA_LOADED);
        EXPECT_EQ(read->IsPlateSet(), c.kept) << c.what;
        if (c.kept) {
            EXPECT_TRUE(messages.empty()) << c.what;
            continue;
        }
        ExpectPlateLeftOut(messages, read->GetPlateParam().get(), 300, 200, c.what);
    }
}

TEST_F(TlcData, SettingsKeysAreWrittenAsConfigparserReadsThem)
{
    // Written and read back into another evaluation; without keys the
    // defaults are "roiisset" 1, "drawon" 1 and both run directions 1.
    XData* data = Open();
    D2TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(DIRECTION(8), DIRECTION(2));
    const SV::String group("2D TLC Control");
    tlc->ConfigSave(&app, group, SV::String());
    XData* other = Open();
    D2TlcDocData* read = Tlc(other);
    read->ConfigLoad(&app, group, SV::String());
    DIRECTION d1{}, d2{};
    read->RunDirectionGet(d1, d2);
    EXPECT_EQ(int(d1), 8);
    EXPECT_EQ(int(d2), 2);
    // The default without a key is 1, so the 0 shows that the stored value was read.
    EXPECT_EQ(read->GetRoiIsSet(), 0) << "none was placed";

    const std::string python = NumericPython();
    // Without Python this comparison alone is left out, and not the whole test, because the
    // defaults below do not need it.
    if (!python.empty()) {
        const VexaTest::ProgramResult r = Configparser(python, dir / "prefs.ini", R"(
s = c['2D TLC Control']
print(s['roiisset'], s['drawon'], s['rundirection_0'], s['rundirection_1'], 'font.0' in s,
      any(k.startswith('roi.') for k in s), any(k.startswith('STARTFRONT.') for k in s))
)");
        ASSERT_TRUE(r.Succeeded()) << r;
        // No plate was placed (0), drawing is on (1), and the run directions are 8 and 2. The
        // three True stand for the font, plate and start/front keys being present.
        EXPECT_EQ(r.output, "0 1 8 2 True True True\n");
    }

    WriteBytes(dir / "prefs.ini", "");
    app.SetPreferencesName(S(dir / "prefs.ini"));
    XData* fresh = Open();
    D2TlcDocData* defaults = Tlc(fresh);
    // Drawing is switched off first, so that finding it on afterwards proves that loading sets the
    // default and does not merely leave the flag alone.
    defaults->SetDrawOn(false);
    defaults->ConfigLoad(&app, group, SV::String());
    EXPECT_EQ(defaults->GetRoiIsSet(), 1);
    EXPECT_TRUE(defaults->GetDrawOn());
    defaults->RunDirectionGet(d1, d2);
    EXPECT_EQ(int(d1), 1);
    // RunDirectionReset would turn the second direction into a perpendicular one, but loading does
    // not. Code using loaded directions can thus meet a parallel pair, for which UnitSquareToRect
    // gives the identity.
    EXPECT_EQ(int(d2), 1) << "read as stored, not made perpendicular";
    // The default for "roiisset" is enough to count as a plate that is set, although none was
    // placed in this evaluation.
    EXPECT_TRUE(defaults->IsPlateSet());
}

} // namespace VEXA_UNITY_ID
} // namespace
