// The overlay base: defaults, flags and label, pen by state, hit tests,
// storage in evaluation and ini files, positions relative to the image on screen.
#include "base/persist/dynamic_library.h"
#include "framework/extension/x_app_extension.h"
#include "framework/tests/test_app.h"
#include "overlay/core/overlay_data.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ovrtest;

TEST(XOverlayData, NewOverlayIsEmptyAndMeasuresFromTheOrigin)
{
    // A new overlay has an empty rect, no flags, state or label; its hit
    // distance is the distance to (0, 0).
    BoxOverlay o;
    EXPECT_EQ(o.GetBounds(false), LRect(0, 0, kEmpty, kEmpty));
    EXPECT_EQ(o.GetFlags(), 0);
    EXPECT_EQ(o.GetState(), 0u);
    EXPECT_EQ(o.GetDrawFlags(), 0u);
    EXPECT_FALSE(o.HasLabel());
    EXPECT_EQ(o.Parent(), nullptr);
    EXPECT_DOUBLE_EQ(o.XOverlayData::GetHitDistance(LPoint(3, 4)), 5.0);
    EXPECT_EQ(o.GetFamilyString(), "Annotation");
}

TEST(XOverlayData, AbilityFlagsAndTheLabelFlag)
{
    // Scaling needs all of 0x7; the label flag follows the label text.
    BoxOverlay o;
    o.FlagSet(OVRFLAG_MOVE | 0x2, true);
    EXPECT_TRUE(o.CanMove());
    EXPECT_FALSE(o.CanScale()) << "0x4 missing";
    o.FlagSet(0x4, true);
    EXPECT_TRUE(o.CanScale());
    EXPECT_TRUE(o.HasSomeOvrFlags(OVRFLAG_ROTATE | OVRFLAG_MOVE));
    EXPECT_FALSE(o.HasAllOvrFlags(OVRFLAG_ROTATE | OVRFLAG_MOVE));
    o.SetLabelText(SV::String("Lane 1"), 0xABCD0001);
    EXPECT_TRUE(o.HasLabel());
    EXPECT_EQ(o.GetOvrLabel().GetFlags(), 0x0001u) << "only the low 16 bits are text flags";
    o.SetLabelText(SV::String(), 0);
    EXPECT_FALSE(o.HasLabel());
    o.SetSelected(true);
    EXPECT_TRUE(o.IsSelected());
    EXPECT_EQ(o.GetState(), uint32_t(OVRSTATE_SELECTED));
}

TEST(XOverlayData, PenFollowsTheStateWord)
{
    // Not active: kind 10; else edited 12, else selected 11, else 9.
    Canvas cv(20, 10, 0);
    const struct
    {
        uint32_t state;
        XPEN pen;
    } cases[] = {{0x60000, XPEN_DARKBLUE_10}, {0x70000, XPEN_RED_12},  {0x30000, XPEN_MAGENTA_11},
                 {0x10000, XPEN_BLUE_9},      {0x0, XPEN_DARKBLUE_10}, {0x50000, XPEN_RED_12}};
    for (const auto& c : cases) {
        SV::Pen pen;
        SV::Font font;
        XOverlayData::StaticChangePenAndColor(c.state, pen, font, cv.out);
        EXPECT_EQ(pen, XPen::GetPen(c.pen)) << "state " << std::hex << c.state;
        EXPECT_EQ(cv.out.GetPen(), pen) << "the output takes the pen";
        EXPECT_EQ(font.GetColor(), pen.GetColor()) << "and the font its colour";
        EXPECT_EQ(cv.out.GetFont().GetColor(), pen.GetColor());
    }
}

TEST(XOverlayData, HitTestsOfTheBaseRectangle)
{
    // A point hits within the rect inflated by the tolerance; a rectangle
    // hits when it shares a point with the rect.
    BoxOverlay o(1003, LRect(10, 10, 20, 30));
    const struct
    {
        LPoint p;
        LSize tol;
        bool hit;
    } points[] = {{{15, 20}, {0, 0}, true}, {{8, 20}, {2, 0}, true},   {{7, 20}, {2, 0}, false},
                  {{15, 33}, {0, 3}, true}, {{15, 34}, {0, 3}, false}, {{21, 31}, {1, 1}, true}};
    for (const auto& c : points)
        EXPECT_EQ(o.IsHit(c.p, c.tol), c.hit) << c.p.X() << "," << c.p.Y();
    EXPECT_TRUE(o.IsHit(LRect(20, 30, 40, 40))) << "a shared corner";
    EXPECT_FALSE(o.IsHit(LRect(21, 0, 40, 40)));
    EXPECT_FALSE(o.IsHit(LRect(0, 0, kEmpty, kEmpty))) << "an empty rectangle hits nothing";
    BoxOverlay empty(1003, LRect(10, 10, kEmpty, kEmpty));
    EXPECT_FALSE(empty.IsHit(LRect(0, 0, 40, 40))) << "nor is an empty rect hit";
    // The hit distance is the mean distance to the four corners.
    const double d = (std::hypot(5, 10) * 2 + std::hypot(5, 10) * 2) / 4;
    EXPECT_NEAR(o.XOverlayData::GetHitDistance(LPoint(15, 20)), d, 1e-12);
}

TEST(XOverlayData, ExactDistanceToTheClosedPolygonOfEdges)
{
    // Without edges the hit distance of the rounded point; with edges the
    // distance to the nearest side of the closed polygon.
    BoxOverlay o(1003, LRect(0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(o.GetExactDistance(DPoint(5, 3)), 3.0);
    EXPECT_DOUBLE_EQ(o.GetExactDistance(DPoint(-4, 5)), 4.0) << "the closing side counts";
    EXPECT_DOUBLE_EQ(o.GetExactDistance(DPoint(13, 14)), 5.0);
    EXPECT_EQ(o.GetCenterOfEdges(), DPoint(5, 5));
    BoxOverlay none;
    EXPECT_EQ(none.GetCenterOfEdges(), DPoint(0, 0));
    EXPECT_DOUBLE_EQ(none.GetExactDistance(DPoint(2.6, 3.6)), 5.0) << "rounded to (3, 4)";
}

TEST(XOverlayData, BoundsWithLabelsUniteTheDrawnLabelRectangles)
{
    // GetBounds(true) takes in the last drawn rectangles of the labels.
    Canvas cv(200, 100, 0);
    cv.dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 12)));
    BoxOverlay o(1003, LRect(40, 40, 50, 50));
    o.SetLabelText(SV::String("far"), XTEXT_LEFT);
    o.GetOvrLabel().SetOffset(LPoint(30, 30));
    EXPECT_EQ(o.GetBounds(true), o.GetBounds(false)) << "not drawn yet";
    o.Paint(cv.out);
    EXPECT_EQ(o.draws, 1);
    const LRect b = o.GetBounds(true);
    EXPECT_EQ(b.Left(), 40);
    EXPECT_GT(b.Right(), 70) << "the label lies beyond the rect";
    EXPECT_GT(b.Bottom(), 70);
}

TEST(XOverlayData, EvaluationFileKeepsRectFlagsLabelCornerSettingsAndDrawFlags)
{
    // Tags 1, 3, 4, 5 and 6 survive a store and load; type, state and the
    // label's text flags do not.
    TempDir dir;
    BoxOverlay out(1003, LRect(1, 2, 30, 40));
    out.FlagSet(0x0207, true);
    out.SetLabelText(SV::String("name"), 0x3);
    out.GetOvrLabel().SetOffset(LPoint(-5, 6));
    out.CornerLabels().Setup(&out, SV::String("A"), 0x4, 0x2, 4, LPoint(0, 0));
    out.DrawFlagSet(0x8000 | 0x40, true);
    out.StateSet(OVRSTATE_SELECTED | OVRSTATE_ACTIVE, true);
    BoxOverlay in(77);
    Holder a = OverlayBlock(out), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "overlay", a, b), XERR_NONE);
    EXPECT_EQ(in.Rect(), LRect(1, 2, 30, 40));
    EXPECT_EQ(in.GetFlags(), out.GetFlags());
    EXPECT_TRUE(in.HasLabel());
    EXPECT_EQ(in.GetOvrLabel().GetText(), "name");
    EXPECT_EQ(in.GetOvrLabel().GetOffset(), LPoint(-5, 6));
    EXPECT_EQ(in.GetOvrLabel().GetFlags(), 0u) << "text flags are not stored";
    EXPECT_EQ(in.CornerLabels().GetFlags(), 0x4u);
    EXPECT_EQ(in.CornerLabels().GetLabelFlags(), 0x2u);
    EXPECT_EQ(in.CornerLabels().GetPattern(), "A");
    EXPECT_EQ(in.GetDrawFlags(), 0x8040u);
    EXPECT_EQ(in.GetState(), 0u);
    EXPECT_EQ(in.GetType(), 77) << "the type comes from the list's tag";
}

TEST(XOverlayData, IniKeysKeepTypeRectAndCornerLabelsButNotDrawFlags)
{
    // key.7 the type, key.1 the rect, key.6 written empty, key.5 the corner
    // labels; the reader's draw flags stay as they were.
    TempDir dir;
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    BoxOverlay out(1501, LRect(3, 4, 50, 60));
    out.CornerLabels().Setup(&out, SV::String("1"), 0x2, 0, 4, LPoint(0, 0));
    out.DrawFlagSet(0x1, true);
    out.WriteToIniFile(&app, SV::String("Ovr"), SV::String("Box"));
    app.SetGroup(SV::String("Ovr"));
    EXPECT_EQ(app.ReadKey(SV::String("Box.7"), SV::String()), "1501");
    EXPECT_EQ(app.ReadKey(SV::String("Box.1"), SV::String()).EraseTrailingChars(), "4 3 60 50")
        << "top, left, bottom, right";
    EXPECT_EQ(app.ReadKey(SV::String("Box.6"), SV::String("x")), "");
    BoxOverlay in(1003);
    in.DrawFlagSet(0x20, true);
    in.ReadFromIniFile(&app, SV::String("Ovr"), SV::String("Box"));
    EXPECT_EQ(in.GetType(), 1501);
    EXPECT_EQ(in.Rect(), LRect(3, 4, 50, 60));
    EXPECT_EQ(in.CornerLabels().GetFlags(), 0x2u);
    EXPECT_EQ(in.CornerLabels().GetCount(), 4);
    EXPECT_EQ(in.GetDrawFlags(), 0x20u) << "an empty key.6 changes nothing";
    // No application: nothing happens.
    in.WriteToIniFile(nullptr, SV::String("Ovr"), SV::String("Box"));
    in.ReadFromIniFile(nullptr, SV::String("Ovr"), SV::String("Box"));
    EXPECT_EQ(in.GetType(), 1501);
}

TEST(RelativeImageCoordinates, CornersAreTheCornersOnScreenInEveryOrientation)
{
    // (0, 0) names the image corner shown top left, (1, 0) bottom left,
    // (0, 1) top right and (1, 1) bottom right, whatever the orientation.
    for (short code = 0; code < 8; ++code) {
        Canvas cv(100, 50, code);
        auto device = [&](double u, double v) {
            DPoint p(u, v);
            DPointFromRelativeImageCoordinates(p, cv.out);
            return cv.Dev(int32_t(std::lround(p.X())), int32_t(std::lround(p.Y())));
        };
        auto near = [](int v, int want) { return std::abs(v - want) <= 2; };
        const Pixel tl = device(0, 0), bl = device(1, 0), tr = device(0, 1), br = device(1, 1);
        EXPECT_TRUE(near(tl.first, 0) && near(tl.second, 0)) << "code " << code;
        EXPECT_TRUE(near(bl.first, 0) && near(bl.second, 99)) << "code " << code;
        EXPECT_TRUE(near(tr.first, 99) && near(tr.second, 0)) << "code " << code;
        EXPECT_TRUE(near(br.first, 99) && near(br.second, 99)) << "code " << code;
        const LPoint raw = GetBottomRightOfImageOnScreenInRawCoords(cv.out);
        const Pixel d = cv.Dev(raw.X(), raw.Y());
        EXPECT_TRUE(near(d.first, 99) && near(d.second, 99)) << "code " << code;
        DPoint back(raw);
        DPointToRelativeImageCoordinates(back, cv.out);
        EXPECT_NEAR(back.X(), 1.0, 1e-12) << "code " << code;
        EXPECT_NEAR(back.Y(), 1.0, 1e-12) << "code " << code;
    }
}

struct KeyExtension : XAppExtension
{
    KeyExtension() : XAppExtension(DynamicLibrary(), "", "Keys") {}
    short XId() const override { return 7; }
};

TEST(RelativeImageCoordinates, KeyPositionMovesEdgeZeroAndRoundsHalfAway)
{
    // A stored relative position moves edge 0 there; a missing key uses the
    // fallback; -0.5 rounds to -1 and 0.5 to 1.
    TempDir dir;
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    KeyExtension ext;
    Canvas cv(100, 11, 0);
    BoxOverlay o(1003, LRect(2, 3, 5, 6));
    o.WriteKeyPositionRelativeToOutput(ext, SV::String("Pos"), cv.out);
    BoxOverlay moved(1003, LRect(0, 0, 3, 3));
    moved.ReadKeyPositionRelativeToOutput(ext, SV::String("Pos"), cv.out, DPoint(0, 0));
    EXPECT_EQ(moved.Rect(), LRect(2, 3, 5, 6));
    BoxOverlay fallback(1003, LRect(0, 0, 3, 3));
    // Relative (-0.05, 0.05) of an 11-pixel image is raw (0.5, -0.5).
    fallback.ReadKeyPositionRelativeToOutput(ext, SV::String("Missing"), cv.out,
                                             DPoint(-0.05, 0.05));
    EXPECT_EQ(fallback.Rect().TopLeft(), LPoint(1, -1));
}

} // namespace
