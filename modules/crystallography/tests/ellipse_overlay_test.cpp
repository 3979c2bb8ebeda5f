// The origin ellipse: how the ellipse follows its points in each mode (one
// click from the start centre, two points, collinear points, the fit from
// the fourth, the handles of mode 2030 and its rotation handle, the
// extremal points of 2032), moves, removals that remove nothing, the limit
// of 255 points and the flags below bit 15, and its stored form (tags 101
// to 104) through save and open, as the tagged lister lists it and as the
// measurement list makes it, damaged values made safe.
#include "modules/crystallography/ellipse_overlay.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "modules/crystallography/ellipse_overlay_editor.h"
#include "modules/crystallography/tests/cry_test_util.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/win/crt_rand.h"
#include "testing/tagged_entries.h"

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using namespace crytest;

constexpr double kPi = 3.141592653589793;

std::shared_ptr<EllipseOverlayData> Make(unsigned short mode, const DEllipse& e = DEllipse())
{
    return std::make_shared<EllipseOverlayData>(MEATYPE_ORIGIN_ELLIPSE, e, mode);
}

// Appends points as the editor does.
void Add(EllipseOverlayData& e, std::initializer_list<DPoint> points)
{
    for (const DPoint& p : points)
        e.InsertEdge(e.GetEdgeCount(), LPoint(int32_t(p.X()), int32_t(p.Y())));
}

TEST(EllipseOverlay, AFreshOverlayOfEachMode)
{
    // Points by mode; flags 0x0F, and 0x20 too outside the point modes.
    struct Case
    {
        unsigned short mode;
        uint32_t points;
        bool createdByDrag;
    } cases[] = {
        {2030, 6, true}, {2031, 1, false}, {2032, 2, true}, {2034, 1, false}, {0, 6, true}};
    for (const Case& c : cases) {
        auto e = Make(c.mode);
        EXPECT_EQ(e->GetEdgeCount(), c.points) << c.mode;
        EXPECT_TRUE(e->HasAllOvrFlags(0x0F));
        EXPECT_EQ(e->IsCreatedByDrag(), c.createdByDrag) << c.mode;
        EXPECT_EQ(e->GetPointFlags(), 0);
    }
    auto e = Make(2031);
    for (OvrType t : {1500, 1503, 1505})
        EXPECT_TRUE(e->IsA(t)) << t;
    for (OvrType t : {1501, 1504, 3000})
        EXPECT_FALSE(e->IsA(t)) << t;
}

TEST(EllipseOverlay, PointsOnTheRingInTheModeOfPoints)
{
    // One point: centred on the start centre through it; two: centred
    // between them through the second; three collinear: unchanged; three on
    // a circle: that circle.
    auto e = Make(2031);
    e->SetInitialCenter(LPoint(200, 150));
    e->SetEdge(0u, DPoint(260, 150));
    EXPECT_EQ(e->GetEllipse().GetCenter(), DPoint(200, 150));
    EXPECT_NEAR(e->GetEllipse().GetRelativeRadius(DPoint(260, 150)), 1.0, 1e-12);

    Add(*e, {DPoint(100, 150)});
    EXPECT_EQ(e->GetEllipse().GetCenter(), DPoint(180, 150));
    EXPECT_NEAR(e->GetEllipse().GetRelativeRadius(DPoint(100, 150)), 1.0, 1e-12);

    auto line = Make(2031);
    line->SetEdge(0u, DPoint(10, 10));
    Add(*line, {DPoint(20, 20)});
    const DEllipse before = line->GetEllipse();
    Add(*line, {DPoint(30, 30)});
    EXPECT_TRUE(line->GetEllipse().IsEqual(before, 1e-15)) << "collinear: nothing changes";

    Add(*e, {DPoint(180, 230)});
    EXPECT_NEAR(e->GetEllipse().GetCenter().X(), 180, 1e-9);
    EXPECT_NEAR(e->GetEllipse().GetCenter().Y(), 150, 1e-9);
    EXPECT_NEAR(e->GetEllipse().GetHalfAxe1().Length(), 80, 1e-9);
}

TEST(EllipseOverlay, TheFourthPointFitsTheRing)
{
    // From the fourth point on, each point fits from the ellipse and the
    // circle through the first three: points of one ellipse are met.
    const DEllipse ring(DPoint(400, 300), DPoint(150, 0), DPoint(0, 100));
    auto e = Make(2031);
    e->SetInitialCenter(LPoint(380, 290));
    e->SetEdge(0u, ring.GetPoint(XAngle(0.2)));
    Win::SRand(8);
    for (double t : {1.4, 2.9})
        Add(*e, {ring.GetPoint(XAngle(t))});
    auto sum = [&](const DEllipse& c) {
        double s = 0;
        for (double t : {0.2, 1.4, 2.9, 4.0, 5.1})
            s += c.DistanceSquare(ring.GetPoint(XAngle(t)));
        return s;
    };
    const double circle = sum(e->GetEllipse());
    for (double t : {4.0, 5.1})
        Add(*e, {ring.GetPoint(XAngle(t))});
    EXPECT_TRUE(e->IsSet(3));
    EXPECT_LT(sum(e->GetEllipse()), 0.5 * circle) << "the fits come closer than the circle";
}

TEST(EllipseOverlay, TheHandlesOfTheModeWithAxis)
{
    // After points 0 to 2 the handles appear at the centre (3), at 0.9 of
    // the first half-axis (4) and halfway between (5); turning handle 5 by
    // 90 degrees about handle 3 turns handle 4 so, and the fit keeps that
    // axis.
    auto e = Make(2030);
    e->SetEdge(0u, DPoint(300, 200));
    e->SetEdge(1u, DPoint(100, 200));
    e->SetEdge(2u, DPoint(200, 300));
    const DEllipse& c = e->GetEllipse();
    EXPECT_NEAR(c.GetCenter().X(), 200, 1e-9);
    EXPECT_NEAR(c.GetCenter().Y(), 200, 1e-9);
    const auto& p = e->GetPoints();
    EXPECT_EQ(p[3], c.GetCenter());
    EXPECT_NEAR((p[4] - (c.GetCenter() + c.GetHalfAxe1() * 0.9)).Length(), 0, 1e-9);
    EXPECT_NEAR((p[5] - (p[3] + p[4]) / 2.0).Length(), 0, 1e-9);
    EXPECT_TRUE(e->IsSet(3) && e->IsSet(4));
    EXPECT_FALSE(e->GetPointFlags() & EllipseOverlayData::AXIS_SET);

    const DPoint arm = p[4] - p[3];
    const DPoint turned5 = p[3] + DPoint(-(p[5] - p[3]).Y(), (p[5] - p[3]).X());
    Win::SRand(9);
    e->SetEdge(5u, turned5);
    const DPoint arm4 = p[4] - p[3];
    EXPECT_NEAR(arm4.X(), -arm.Y(), 1e-9);
    EXPECT_NEAR(arm4.Y(), arm.X(), 1e-9);
    EXPECT_TRUE(e->GetPointFlags() & EllipseOverlayData::AXIS_SET);
    EXPECT_NEAR(e->GetEllipse().GetHalfAxe1().Length(), arm.Length() / 0.9, 1e-9);
    EXPECT_NEAR(
        std::fabs(std::atan2(e->GetEllipse().GetHalfAxe1().Y(), e->GetEllipse().GetHalfAxe1().X())),
        kPi / 2, 1e-9)
        << "the first half-axis turned with handle 4";
}

TEST(EllipseOverlay, TheModeOfExtremalPoints)
{
    // Point 0 the centre, point 1 scales and turns the first half-axis onto
    // itself, point 2 sets the second half-axis' length.
    auto e = Make(2032);
    e->SetEdge(0u, DPoint(100, 100));
    e->SetEdge(1u, DPoint(100, 160));
    e->SetEdge(2u, DPoint(130, 100));
    const DEllipse& c = e->GetEllipse();
    EXPECT_EQ(c.GetCenter(), DPoint(100, 100));
    EXPECT_NEAR((c.GetExtremal1() - DPoint(100, 160)).Length(), 0, 1e-9);
    EXPECT_NEAR(c.GetHalfAxe2().Length(), 30, 1e-9);
    EXPECT_EQ(e->GetPoints()[1], c.GetExtremal1());
    EXPECT_EQ(e->GetPoints()[2], c.GetExtremal2());
}

TEST(EllipseOverlay, MovesAndRemovals)
{
    // MoveTo rounds the offset halves away from zero; removing a point
    // removes nothing; the edges are the points rounded.
    auto e = Make(2030, DEllipse(DPoint(40.5, 60.4), DPoint(20, 0), DPoint(0, 10)));
    e->SetEdge(0u, DPoint(40.5, 70.4)); // one point of three: the ellipse stays
    e->MoveTo(LPoint(100, 100));
    EXPECT_EQ(e->GetEllipse().GetCenter(), DPoint(100.5, 100.4));
    EXPECT_EQ(e->GetPoints()[0], DPoint(100.5, 110.4));
    EXPECT_EQ(e->GetEdge(0), LPoint(101, 110));
    e->RemoveEdge(0);
    EXPECT_EQ(e->GetEdgeCount(), 6u);
    e->Transform(LinXForm(2, 0, 0, 0, 2, 0));
    EXPECT_EQ(e->GetEllipse().GetCenter(), DPoint(201, 200.8));
    EXPECT_EQ(e->GetPoints()[0], DPoint(201, 220.8));
    EXPECT_EQ(e->NextEdge(5, LPoint(1, 0)), 0u);
    EXPECT_EQ(e->GetEdge(7), LPoint(0, 0)) << "beyond the points: nothing";
}

TEST(EllipseOverlay, AtMost255PointsAndFlagsBelowBit15)
{
    // The stored count is one byte: the 256th point is refused; the point
    // flags mark points 0 to 14 and never reach the axis flag. (Points past
    // the handles of mode 2030 are only kept, which makes this cheap.)
    auto many = Make(2030);
    for (int i = 0; i < 300; ++i)
        many->InsertEdge(many->GetEdgeCount(), LPoint(i, 2 * i));
    EXPECT_EQ(many->GetEdgeCount(), 255u);
    EXPECT_EQ(many->GetPoints()[254], DPoint(248, 496));
    EXPECT_EQ(many->GetPointFlags(), 0x7FC0) << "bits 6 to 14 of the points inserted";
    auto one = Make(2031);
    one->SetEdge(0u, DPoint(3, 4));
    EXPECT_EQ(one->GetPointFlags(), 0x0001);
}

class EllipseStore : public CryTest
{
protected:
    ovrtest::Holder Block(EllipseOverlayData& e)
    {
        return ovrtest::Holder([&e](XLoadList* l, short) {
            l->Registrate(6, XLoadList::RegisterLink(
                                 [&e](XLoadList* p, short m, void* u) { e.Registrate(p, m, u); }));
        });
    }
    XERROR Save(EllipseOverlayData& e, const std::string& path)
    {
        ovrtest::Holder h = Block(e);
        XLoader w(path.c_str(), XLOAD_SAVE);
        return w.Write(&h);
    }
    XERROR Load(EllipseOverlayData& e, const std::string& path)
    {
        ovrtest::Holder h = Block(e);
        XLoader r(path.c_str(), XLOAD_LOAD);
        const XERROR error = r.Read(&h);
        e.SetupAfterLoad();
        return error;
    }
};

TEST_F(EllipseStore, ThroughSaveAndOpenAndAsTheListerListsIt)
{
    const DEllipse ring(DPoint(300.125, 200.5), DPoint(120, 30), DPoint(-7.5, 30));
    auto e = Make(2034, ring);
    e->SetInitialCenter(LPoint(150, 100));
    e->SetEdge(0u, DPoint(420.25, 230.5));
    Add(*e, {DPoint(180, 170), DPoint(300, 250)});
    const std::string path = dir / "ellipse.vdx";
    ASSERT_EQ(Save(*e, path), XERR_NONE);
    std::string error;
    const auto entries = VexaTest::TaggedEntries(path, &error);
    if (!entries.empty()) {
        for (const char* key :
             {"6.0/101.0", "6.0/101.0/1.0", "6.0/102.0", "6.0/103.0", "6.0/104.0"})
            EXPECT_TRUE(entries.count(key)) << key;
        EXPECT_NE(entries.at("6.0/104.0").find("2034"), std::string::npos)
            << entries.at("6.0/104.0");
    }
    auto read = Make(0);
    ASSERT_EQ(Load(*read, path), XERR_NONE);
    EXPECT_EQ(read->GetMode(), 2034);
    EXPECT_EQ(read->GetPointFlags(), e->GetPointFlags());
    EXPECT_EQ(read->GetPoints(), e->GetPoints());
    EXPECT_TRUE(read->GetEllipse().IsEqual(e->GetEllipse(), 1e-11));
    EXPECT_EQ(read->GetBounds(false), e->GetBounds(false));
}

TEST_F(EllipseStore, DamagedValuesAreMadeSafe)
{
    // Values that are not finite or lie far beyond any image come back as
    // the default ellipse and (0, 0).
    auto e = Make(2031);
    const std::string path = dir / "damaged.vdx";
    ovrtest::Holder damaged([](XLoadList* l, short) {
        l->Registrate(
            6, XLoadList::RegisterLink([](XLoadList* p, short, void*) {
                static SV::String text("DEllipse nan nan 1e300 0 0 inf");
                p->Registrate(102, XLoadList::LoaderLink(
                                       [](XLoader* w, void*) { (void)w->WriteStringItem(&text); }));
                p->Registrate(101, XLoadList::RegisterLink([](XLoadList* q, short, void*) {
                                  q->Registrate(1, XLoadList::LoaderLink([](XLoader* w, void*) {
                                                    const unsigned char n = 2;
                                                    const SV::String a("1e300 5"), b("7 8");
                                                    (void)w->WriteByteItem(&n, 1);
                                                    (void)w->WriteStringItem(&a);
                                                    (void)w->WriteStringItem(&b);
                                                }));
                              }));
            }));
    });
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&damaged), XERR_NONE);
    }
    ASSERT_EQ(Load(*e, path), XERR_NONE);
    EXPECT_TRUE(e->GetEllipse().IsEqual(DEllipse(), 1e-15));
    ASSERT_EQ(e->GetEdgeCount(), 2u);
    EXPECT_EQ(e->GetPoints()[0], DPoint(0, 0));
    EXPECT_EQ(e->GetPoints()[1], DPoint(7, 8));
}

TEST_F(EllipseStore, FlagsOfPointsTheFileDoesNotHoldAreCleared)
{
    // A file whose flags name more points than it holds: the edits that
    // follow must not reach for the missing ones.
    const struct
    {
        unsigned short mode;
        unsigned char points;
        uint16_t stored, read;
    } cases[] = {
        {2030, 1, 0x0003, 0x0001}, {2031, 2, 0x000F, 0x0003}, {2032, 1, 0x0007, 0x0001},
        {2030, 3, 0x8007, 0x0007}, {2030, 6, 0x803F, 0x803F}, {2031, 20, 0x7FFF, 0x7FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " with " << int(c.points) << " points");
        const std::string path = dir / "flags.vdx";
        short flags = short(c.stored);
        unsigned short mode = c.mode;
        ovrtest::Holder damaged([&](XLoadList* l, short) {
            l->Registrate(6, XLoadList::RegisterLink([&](XLoadList* p, short, void*) {
                              p->Registrate(
                                  101, XLoadList::RegisterLink([&](XLoadList* q, short, void*) {
                                      q->Registrate(
                                          1, XLoadList::LoaderLink([&](XLoader* w, void*) {
                                              (void)w->WriteByteItem(&c.points, 1);
                                              for (int i = 0; i < c.points; ++i) {
                                                  const SV::String t(FormatUtil::DPointToString(
                                                      DPoint(100 + 10 * i, 50 + 7 * i * i)));
                                                  (void)w->WriteStringItem(&t);
                                              }
                                          }));
                                  }));
                              p->Registrate(103, &flags);
                              p->Registrate(104, &mode);
                          }));
        });
        {
            XLoader w(path.c_str(), XLOAD_SAVE);
            ASSERT_EQ(w.Write(&damaged), XERR_NONE);
        }
        auto e = Make(0);
        ASSERT_EQ(Load(*e, path), XERR_NONE);
        ASSERT_EQ(e->GetMode(), c.mode);
        ASSERT_EQ(e->GetEdgeCount(), c.points);
        EXPECT_EQ(e->GetPointFlags(), c.read);
        e->MoveEdgeBy(0, LPoint(2, -1));
        Add(*e, {DPoint(130, 90)});
        EXPECT_TRUE(std::isfinite(e->GetEllipse().GetCenter().X()));
    }
}

TEST_F(EllipseStore, TheMeasurementListKeepsOriginEllipses)
{
    // Stored under tag 6 of the measurement list and made again by it with
    // creation mode 0, the stored mode then read.
    XData* data = Open();
    auto e = Make(2031, DEllipse(DPoint(50, 40), DPoint(30, 0), DPoint(0, 20)));
    e->SetInitialCenter(LPoint(50, 40));
    e->SetEdge(0u, DPoint(80, 40));
    Mea(data)->GetList().push_back(e);
    const std::string path = dir / "list.vdx";
    ovrtest::Holder block([&](XLoadList* l, short) {
        l->Registrate(1002, XLoadList::RegisterLink([&](XLoadList* p, short m, void* u) {
                          Mea(data)->Registrate(p, m, u);
                      }));
    });
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&block), XERR_NONE);
    }
    Mea(data)->GetList().clear();
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&block), XERR_NONE);
    }
    ASSERT_EQ(Mea(data)->GetList().size(), 1u);
    const auto* read = dynamic_cast<const EllipseOverlayData*>(Mea(data)->GetList()[0].get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetMode(), 2031);
    EXPECT_TRUE(read->GetEllipse().IsEqual(e->GetEllipse(), 1e-11));
    const void* figure = CrystallographyMeasurementVariant().originEllipseOf(*read);
    EXPECT_EQ(static_cast<const DGeometricFigure*>(figure)->GetCenter(), DPoint(50, 40));
}

TEST(EllipseOverlay, TheSnapperGoesToTheEditorAndCopiesHaveNone)
{
    class Stay : public PointSnapper
    {
    public:
        XERROR Snap(SV::T_POINT<int32_t>&) override { return XERR_NONE; }
        PointSnapper* Clone() const override { return new Stay; }
    };
    auto e = Make(2034);
    e->SetPointSnapper(std::make_shared<Stay>());
    const auto copy = std::static_pointer_cast<EllipseOverlayData>(e->clone(false));
    EXPECT_FALSE(copy->GetPointSnapper()) << "a copy has no snapper";
    XOutput output;
    std::unique_ptr<XOverlayEditor> editor(e->CreateEditor(output, e));
    ASSERT_TRUE(dynamic_cast<EllipseOverlayEditor2*>(editor.get()));
    EXPECT_TRUE(editor->GetPointSnapper());
    EXPECT_FALSE(e->GetPointSnapper()) << "the overlay keeps none";
    EXPECT_EQ(editor->Id(), 1505);
}

} // namespace VEXA_UNITY_ID
} // namespace
