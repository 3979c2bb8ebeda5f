// Distance overlays: whole-pixel lengths, the length text, drawing with
// ticks and text, hit tests, and storage with the older integer points.
#include "overlay/shapes/distance_overlay.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ovrtest;

std::shared_ptr<DistanceOverlay> Between(LPoint a, LPoint b)
{
    auto d = std::make_shared<DistanceOverlay>();
    d->SetEdge(0, a);
    d->SetEdge(1, b);
    return d;
}

TEST(DistanceOverlay, LengthCountsBothEndPixelsWhole)
{
    // Equal ends measure 1; (0,0)-(9,0) 10; (0,0)-(3,4) 6.25; (0,0)-(5,5) sqrt 72.
    const struct
    {
        LPoint a, b;
        double length;
    } cases[] = {{{10, 10}, {10, 10}, 1.0},
                 {{0, 0}, {9, 0}, 10.0},
                 {{0, 0}, {3, 4}, 6.25},
                 {{0, 0}, {5, 5}, std::sqrt(72.0)},
                 {{9, 0}, {0, 0}, 10.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(Between(c.a, c.b)->GetDistance(), c.length, 1e-12)
            << c.a.X() << "," << c.a.Y() << " " << c.b.X() << "," << c.b.Y();
}

TEST(DistanceOverlay, DefaultsKindsAndUnits)
{
    // Type 5, flags 0x27, unit 1, no number; only distance units are taken.
    DistanceOverlay d;
    EXPECT_EQ(d.GetType(), 5);
    EXPECT_EQ(d.GetFlags(), 0x27);
    EXPECT_EQ(d.GetUnit(), 1);
    EXPECT_EQ(d.GetNumber(), DistanceOverlay::NUMBER_IS_UNSET);
    EXPECT_EQ(d.GetEdgeCount(), 2u);
    for (OvrType t : {5, 3, 2})
        EXPECT_TRUE(d.IsA(t)) << t;
    DistanceOverlay measure(1501);
    EXPECT_TRUE(measure.IsA(1501));
    EXPECT_TRUE(measure.IsA(5));
    d.SetUnit(3);
    EXPECT_EQ(d.GetUnit(), 3);
    d.SetUnit(8);
    EXPECT_EQ(d.GetUnit(), 3) << "degrees are no distance";
}

TEST(DistanceOverlay, LengthTextInTheUnitOfTheOutput)
{
    // One pixel of 0.1 mm prints 2 decimals, trailing zeros cut; without a
    // pixel size the length is in pixels; a number goes in front.
    Canvas cv(20, 10, 0);
    DistanceOverlay d;
    d.SetUnit(3);
    cv.out.SetPixelSize(0.1);
    EXPECT_EQ(d.GetText(cv.out, 12.0), "1.2 mm");
    cv.out.SetPixelSize(1.0);
    EXPECT_EQ(d.GetText(cv.out, 1.0), "1 mm");
    EXPECT_EQ(d.GetText(cv.out, 10.0), "10 mm");
    cv.out.SetPixelSize(0.0);
    EXPECT_EQ(d.GetText(cv.out, 6.26), "6.3 pixel");
    d.SetNumber(3);
    EXPECT_EQ(d.GetText(cv.out, 10.0), "3: 10 pixel");
    d.SetUnit(4);
    cv.out.SetPixelSize(0.05);
    EXPECT_EQ(d.GetText(cv.out, 100.0), "3: 0.5 cm");
}

TEST(DistanceOverlay, SetDistanceTakesTheOuterEnds)
{
    // Outer ends 0 and 10 give the end pixels 1 and 10 (half a pixel in).
    DistanceOverlay d;
    d.SetDistance(DPoint(0, 0), DPoint(10, 0));
    EXPECT_EQ(d.GetEdge(0), LPoint(1, 0));
    EXPECT_EQ(d.GetEdge(1), LPoint(10, 0));
    EXPECT_DOUBLE_EQ(d.GetDistance(), 10.0);
    EXPECT_EQ(d.GetBounds(false), LRect(1, 0, 10, 0));
    d.MoveBy(LPoint(5, 5));
    EXPECT_EQ(d.GetEdge(0), LPoint(6, 5)) << "moving changes only the transform";
    EXPECT_EQ(d.GetFirstPoint(), DPoint(0.5, 0));
}

TEST(DistanceOverlay, HitsNearTheLine)
{
    // Twice the distance to the line must be below width plus height of the
    // tolerance, inside the inflated bounds.
    auto d = Between(LPoint(10, 10), LPoint(50, 30));
    EXPECT_TRUE(d->IsHit(LPoint(30, 20), LSize(1, 1)));
    EXPECT_TRUE(d->IsHit(LPoint(30, 22), LSize(2, 2)));
    EXPECT_FALSE(d->IsHit(LPoint(30, 23), LSize(2, 2)));
    EXPECT_FALSE(d->IsHit(LPoint(60, 35), LSize(2, 2))) << "beyond the end";
    EXPECT_TRUE(d->IsHit(LRect(20, 0, 25, 40)));
    EXPECT_FALSE(d->IsHit(LRect(20, 0, 25, 10)));
    auto point = Between(LPoint(10, 10), LPoint(10, 10));
    EXPECT_TRUE(point->IsHit(LPoint(11, 10), LSize(2, 2)));
}

// The device y of the line through the device ends at device x.
double LineY(const Canvas& cv, LPoint a, LPoint b, double x)
{
    const Pixel da = cv.Dev(a.X(), a.Y()), db = cv.Dev(b.X(), b.Y());
    if (da.first == db.first) return da.second;
    return da.second + (x - da.first) * (db.second - da.second) / double(db.first - da.first);
}

TEST(DistanceOverlay, DrawsLineTicksAndUprightTextAbove)
{
    // At two zooms and two orientations: the line runs between the outer
    // pixel edges of its ends, ticks cross the ends, and the text stands
    // above the line on the screen, whichever way the line runs.
    for (short code : {short(0), short(2)}) {
        for (short zoom : {short(2), short(4)}) {
            for (bool reversed : {false, true}) {
                Canvas cv(short(100 * zoom), 100, code);
                SV::Font font(SV::String("Liberation Sans"), T_SIZE<short>(0, 14));
                font.ChangeTransparent(true);
                cv.dev.ChangeFont(font);
                // A slanted line: the text is turned to read upright both ways.
                const LPoint a(20, 40), b(80, 60);
                auto d = reversed ? Between(b, a) : Between(a, b);
                d->Draw(cv.out);
                const std::string what = "code " + std::to_string(code) + " zoom " +
                                         std::to_string(zoom) + (reversed ? " reversed" : "");
                const PixelSet marked = cv.Marked();
                auto near = [&](int32_t x, int32_t y, LPoint rawShift = LPoint(0, 0)) {
                    double sx = rawShift.X() * 0.5, sy = rawShift.Y() * 0.5;
                    cv.out.toDeviceSize(sx, sy);
                    Pixel p = cv.Dev(x, y);
                    p.first += int(std::lround(sx));
                    p.second += int(std::lround(sy));
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            if (marked.count({p.first + dx, p.second + dy})) return true;
                    return false;
                };
                EXPECT_TRUE(near(50, 50)) << what;
                // A tick crosses each end, pushed half a pixel outward.
                EXPECT_TRUE(near(20, 39, LPoint(-1, 0))) << what;
                EXPECT_TRUE(near(80, 61, LPoint(1, 0))) << what;
                // Text pixels lie on the upper side of the line on the screen
                // (the line and the ticks at its ends left aside).
                int above = 0, below = 0;
                const Pixel da = cv.Dev(a.X(), a.Y()), db = cv.Dev(b.X(), b.Y());
                const double reach = 7.0 + 3;
                for (auto [x, y] : cv.Marked()) {
                    const double ly = LineY(cv, a, b, x);
                    const bool atEnd = std::hypot(x - da.first, y - da.second) <= reach ||
                                       std::hypot(x - db.first, y - db.second) <= reach;
                    if (atEnd || std::fabs(y - ly) <= 2) continue;
                    (y < ly ? above : below)++;
                }
                if (code == 0) {
                    EXPECT_GT(above, 10) << what;
                    EXPECT_EQ(below, 0) << what;
                }
                EXPECT_GT(above + below, 10) << what << ": the length text";
            }
        }
    }
}

TEST(DistanceOverlay, NoTextOptionAndTheExtension)
{
    // Option 0x40000 draws line and ticks only; the extension then covers
    // the ticks alone.
    Canvas with(200, 100, 0), without(200, 100, 0);
    for (Canvas* cv : {&with, &without})
        cv->dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 14)));
    auto a = Between(LPoint(20, 50), LPoint(23, 50));
    auto b = Between(LPoint(20, 50), LPoint(23, 50));
    b->SetDistanceOptions(DistanceOverlay::DISTANCE_NO_TEXT);
    a->Draw(with.out);
    b->Draw(without.out);
    EXPECT_GT(with.Marked().size(), without.Marked().size() + 10);
    const LRect extA = a->GetExtension(), extB = b->GetExtension();
    EXPECT_GT(extA.GetWidth(), extB.GetWidth()) << "the text reaches further";
    EXPECT_GT(extB.GetHeight(), b->GetBounds(false).GetHeight()) << "the ticks count";
}

TEST(DistanceOverlay, EqualEndsDrawACross)
{
    // A zero-length distance is a cross at the point, no ticks.
    Canvas cv(100, 50, 0);
    cv.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 8)));
    auto d = Between(LPoint(25, 25), LPoint(25, 25));
    d->SetDistanceOptions(DistanceOverlay::DISTANCE_NO_TEXT);
    d->Draw(cv.out);
    const Pixel c = cv.Dev(25, 25);
    EXPECT_TRUE(cv.IsMarked(c.first - 2, c.second - 1) || cv.IsMarked(c.first - 2, c.second));
    EXPECT_TRUE(cv.IsMarked(c.first, c.second - 3) || cv.IsMarked(c.first - 1, c.second - 3));
    EXPECT_FALSE(cv.IsMarked(c.first + 6, c.second + 6)) << "a cross, not a box";
}

TEST(DistanceOverlay, StorageWithOlderIntegerPoints)
{
    // Tags 101 and 102 of older files give the points; a later 103 replaces
    // them; name, number, unit and options are kept.
    TempDir dir;
    SV::T_PAIR<int32_t> p0(3, 4), p1(30, 40);
    DPair both[2] = {DPair(5, 6), DPair(50, 60)};
    for (bool withNew : {false, true}) {
        Holder old([&](XLoadList* l, short) {
            l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                              n->Registrate(101, &p0);
                              n->Registrate(102, &p1);
                              if (withNew) n->Registrate(103, both, 2);
                          }));
        });
        DistanceOverlay in;
        Holder b = OverlayBlock(in);
        ASSERT_EQ(RoundTrip(dir / "old", old, b), XERR_NONE);
        in.SetupAfterLoad();
        EXPECT_EQ(in.GetEdge(0), withNew ? LPoint(5, 6) : LPoint(3, 4));
        EXPECT_EQ(in.GetEdge(1), withNew ? LPoint(50, 60) : LPoint(30, 40));
    }
    DistanceOverlay out(1501);
    out.SetDistance(DPoint(0, 0), DPoint(10, 20));
    out.SetName(SV::String("d1"));
    out.SetNumber(2);
    out.SetUnit(4);
    out.SetDistanceOptions(0x40000);
    DistanceOverlay in(1501);
    Holder a = OverlayBlock(out), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "new", a, b), XERR_NONE);
    in.SetupAfterLoad();
    EXPECT_EQ(in.GetEdge(0), out.GetEdge(0));
    EXPECT_EQ(in.GetEdge(1), out.GetEdge(1));
    EXPECT_EQ(in.GetName(), "d1");
    EXPECT_EQ(in.GetNumber(), 2);
    EXPECT_EQ(in.GetUnit(), 4);
    EXPECT_EQ(in.GetDistanceOptions(), 0x40000u);
    auto c = std::dynamic_pointer_cast<DistanceOverlay>(out.clone(true));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetName(), "d1");
    EXPECT_DOUBLE_EQ(c->GetDistance(), out.GetDistance());
}

} // namespace
