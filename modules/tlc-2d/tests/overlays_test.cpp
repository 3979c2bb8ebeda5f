// The 2D TLC plate and its start/front rectangle: the new plate, the
// crossing points with the plate sides and their markers, the rectangle
// following the plate, refused transforms, descriptions, and the stored
// forms.
#include "modules/tlc-2d/tests/tlc2d_test_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "overlay/shapes/axes_overlay.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc2dtest;

constexpr double UNSET = 1e100;

// A plate with A at a, B = T(0, 1) at a + (0, h) and D = T(1, 0) at
// a + (w, 0): upright, B - A pointing down the image.
std::shared_ptr<D2TlcPlateOverlay> Upright(const DPoint& a, double w, double h)
{
    auto plate = std::make_shared<D2TlcPlateOverlay>();
    PlaceRect(*plate, a, DPoint(w, 0), DPoint(0, h));
    return plate;
}

void ExpectNear(const DPoint& p, const DPoint& q, const char* what)
{
    EXPECT_NEAR(p.X(), q.X(), 1e-6) << what;
    EXPECT_NEAR(p.Y(), q.Y(), 1e-6) << what;
}

std::vector<std::string> MarkerLabels(const D2TlcStartFrontOverlay& sf)
{
    std::vector<std::string> out;
    for (const OverlayPtr& m : sf.GetMarkers())
        out.push_back(m && m->CornerLabels().GetCount() ? m->CornerLabels()[0].GetText().StdString()
                                                        : std::string("?"));
    return out;
}

TEST(D2TlcPlate, ANewPlateHasItsCornerNamesAndAnInnerStartFrontRectangle)
{
    // Corner labels A, B, C, D at T(0, 0), T(0, 1), T(1, 1), T(1, 0), the
    // region name "TLC Plate", one start/front child over the inner 80 %
    // with the axes symbol as its first child.
    auto plate = Upright(DPoint(0, 0), 200, 100);
    ASSERT_EQ(plate->CornerLabels().GetCount(), 4u);
    const char* names[] = {"A", "B", "C", "D"};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(plate->CornerLabels()[i].GetText().StdString(), names[i]);
    EXPECT_EQ(plate->GetName().StdString(), "TLC Plate");
    EXPECT_EQ(plate->GetFamilyString().StdString(), "TLC Calibration\n");
    EXPECT_EQ(plate->GetFamily(), 3110);
    EXPECT_TRUE(plate->IsA(3112));
    ASSERT_EQ(plate->StartFront().size(), 1u);
    auto sf = plate->SF();
    ASSERT_TRUE(sf);
    EXPECT_EQ(sf->GetPlate(), plate.get());
    EXPECT_TRUE(sf->IsA(3111));
    ExpectNear(sf->GetDEdge(0), DPoint(20, 10), "P0");
    ExpectNear(sf->GetDEdge(1), DPoint(20, 90), "P1 = T(0, 1)");
    ExpectNear(sf->GetDEdge(2), DPoint(180, 90), "P2");
    ExpectNear(sf->GetDEdge(3), DPoint(180, 10), "P3 = T(1, 0)");
    ASSERT_FALSE(sf->GetImgOvrlist().empty());
    EXPECT_TRUE(dynamic_cast<AxesOverlay*>(sf->GetImgOvrlist().front().get()));
}

TEST(D2TlcPlate, CrossingPointsGiveTheOffsetsAndRunLengthsOfAParallelRectangle)
{
    // A -> B runs down the image at x = 0, A -> D to the right at y = 0:
    // E and F lie on A -> B at the rectangle's sides P0-P3 and P1-P2, G and
    // H on A -> D at its sides P0-P1 and P3-P2.
    auto plate = Upright(DPoint(0, 0), 200, 100);
    auto sf = plate->SF();
    ExpectNear(sf->GetE(), DPoint(0, 10), "E");
    ExpectNear(sf->GetF(), DPoint(0, 90), "F");
    ExpectNear(sf->GetG(), DPoint(20, 0), "G");
    ExpectNear(sf->GetH(), DPoint(180, 0), "H");
    ExpectNear(sf->GetAxis1(), DPoint(0, 1), "axis 1 along A -> B");
    ExpectNear(sf->GetAxis2(), DPoint(1, 0), "axis 2 along A -> D");
    EXPECT_NEAR(sf->GetDistance1(), 10, 1e-9);
    EXPECT_NEAR(sf->GetDistance2(), 20, 1e-9);
    EXPECT_EQ(MarkerLabels(*sf), (std::vector<std::string>{"E", "F", "G", "H"}));
    const auto* e = dynamic_cast<const DLineSegmentOverlay*>(sf->GetMarkers()[0].get());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetEdge(0), LPoint(0, 10));
    EXPECT_EQ(e->GetEdge(1), LPoint(20, 10)) << "E's marker runs to P0";
    EXPECT_EQ(sf->GetDescription().StdString(), "Origin/Front in (10, 20) - (160, 80) ");

    // A rectangle before the plate's origin side has negative offsets.
    PlaceRect(*sf, DPoint(-10, -5), DPoint(100, 0), DPoint(0, 50));
    EXPECT_NEAR(sf->GetDistance1(), -5, 1e-9);
    EXPECT_NEAR(sf->GetDistance2(), -10, 1e-9);
}

TEST(D2TlcPlate, TheStartFrontRectangleFollowsThePlate)
{
    // Moving keeps the offsets; turning the plate turns the rectangle with
    // it, so the offsets and run lengths stay too.
    auto plate = Upright(DPoint(0, 0), 200, 100);
    auto sf = plate->SF();
    const DPoint p0 = sf->GetDEdge(0);
    plate->MoveBy(LPoint(30, 40));
    ExpectNear(sf->GetDEdge(0), p0 + DPoint(30, 40), "P0 moved with the plate");
    EXPECT_NEAR(sf->GetDistance1(), 10, 1e-9);
    EXPECT_NEAR(sf->GetDistance2(), 20, 1e-9);
    ExpectNear(sf->GetOrigin(), DPoint(30, 40), "origin is corner A");

    const double c = std::cos(0.3), s = std::sin(0.3);
    plate->Transform(LinXForm(c, -s, 0, s, c, 0));
    EXPECT_NEAR(sf->GetDistance1(), 10, 1e-6);
    EXPECT_NEAR(sf->GetDistance2(), 20, 1e-6);
    EXPECT_NEAR((sf->GetF() - sf->GetE()).Length(), 80, 1e-6);
    EXPECT_NEAR((sf->GetH() - sf->GetG()).Length(), 160, 1e-6);
}

TEST(D2TlcPlate, ARefusedTransformChangesNeitherPlateNorRectangle)
{
    // The rectangle's transform check refuses sides of 5 pixels or less;
    // a rectangle side of 1 pixel or less keeps the old crossing points.
    auto plate = Upright(DPoint(0, 0), 200, 100);
    auto sf = plate->SF();
    const DPoint a = plate->GetDEdge(0), p2 = sf->GetDEdge(2);
    plate->Transform(LinXForm(0.01, 0, 0, 0, 0.01, 0));
    ExpectNear(plate->GetDEdge(2), DPoint(200, 100), "plate unchanged");
    ExpectNear(sf->GetDEdge(2), p2, "rectangle unchanged");
    ExpectNear(plate->GetDEdge(0), a, "A unchanged");

    sf->SetCheckIfCanBeTransformed(false);
    PlaceRect(*sf, DPoint(50, 50), DPoint(1, 0), DPoint(0, 40));
    ExpectNear(sf->GetE(), DPoint(0, 10), "E kept");
    EXPECT_NEAR(sf->GetDistance2(), 20, 1e-9) << "distance kept";
}

TEST(D2TlcPlate, ARectangleSideParallelToTheRunLeavesItsCrossingUndefined)
{
    // Turned by a quarter, P0 -> P3 runs along A -> B and P0 -> P1 along
    // A -> D: no crossing exists, and no marker is made for one.
    auto plate = Upright(DPoint(0, 0), 200, 100);
    auto sf = plate->SF();
    PlaceRect(*sf, DPoint(50, 20), DPoint(0, 60), DPoint(100, 0));
    for (const DPoint* p : {&sf->GetE(), &sf->GetF(), &sf->GetG(), &sf->GetH()}) {
        EXPECT_EQ(p->X(), UNSET);
        EXPECT_EQ(p->Y(), UNSET);
    }
    EXPECT_TRUE(sf->GetMarkers().empty());
}

TEST(D2TlcPlate, TheDescriptionNamesCornerASidesAndAngle)
{
    // No open evaluation: no unit name.
    auto plate = Upright(DPoint(10, 20), 200, 300);
    EXPECT_EQ(plate->GetDescription().StdString(),
              std::string("Plate in (10 , 20) - (300 , 200) -  0") + char(0xB0));
}

TEST(D2TlcPlate, TheStoredPlateReadsBackByteForByte)
{
    // A plate with a moved and resized start/front rectangle is written,
    // read into a new plate and written again: the same bytes, and after
    // the set-up of loading the same crossing points.
    TempDir dir;
    auto plate = Upright(DPoint(12, 34), 321, 234);
    PlaceRect(*plate->SF(), DPoint(40, 60), DPoint(250, 0), DPoint(0, 150));
    const std::string first = dir / "first", second = dir / "second";
    auto block = ovrtest::OverlayBlock(*plate);
    ASSERT_EQ(WriteTagged(first, block), XERR_NONE);
    D2TlcPlateOverlay read;
    auto in = ovrtest::OverlayBlock(read);
    ASSERT_EQ(ReadTagged(first, in), XERR_NONE);
    read.InitData(INITDATA_LOADED);
    ASSERT_EQ(WriteTagged(second, in), XERR_NONE);
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    auto sf = read.SF();
    ExpectNear(sf->GetE(), plate->SF()->GetE(), "E");
    ExpectNear(sf->GetH(), plate->SF()->GetH(), "H");
    EXPECT_NEAR(sf->GetDistance1(), plate->SF()->GetDistance1(), 1e-9);
    EXPECT_EQ(sf->GetMarkers().size(), 4u);
}

TEST(D2TlcPlate, TheStartFrontSettingsKeepTheRectangleAndItsAxesSymbol)
{
    // Written under a prefix and read back into a new plate's rectangle:
    // the same corners; configparser sees the axes symbol's keys under the
    // prefix followed by ".10000".
    TempDir dir;
    TestXApp app;
    const std::string path = dir / "prefs.ini";
    app.SetPreferencesName(S(path));
    const SV::String group("2D TLC Control");
    app.SetGroup(group);
    auto plate = Upright(DPoint(0, 0), 200, 100);
    PlaceRect(*plate->SF(), DPoint(30, 15), DPoint(120, 0), DPoint(0, 60));
    plate->SF()->WriteToIniFile(&app, group, SV::String("STARTFRONT"));
    auto other = Upright(DPoint(0, 0), 200, 100);
    other->SF()->ReadFromIniFile(&app, group, SV::String("STARTFRONT"));
    other->SF()->SetupAfterLoad();
    for (uint32_t i = 0; i < 4; ++i)
        ExpectNear(other->SF()->GetDEdge(i), plate->SF()->GetDEdge(i), "corner");
    EXPECT_NEAR(other->SF()->GetDistance1(), 15, 1e-6);

    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no /usr/bin/python3";
    const VexaTest::ProgramResult r = Configparser(python, path, R"(
keys = list(c['2D TLC Control'])
print(any(k.startswith('STARTFRONT.10000') for k in keys),
      any(k.startswith('STARTFRONT') and not k.startswith('STARTFRONT.10000') for k in keys))
)");
    ASSERT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(r.output, "True True\n");
}

} // namespace VEXA_UNITY_ID
} // namespace
