// Annotation styles and matrix parameters; text overlays, identified texts
// and legends: bounds on an output, drawing, storage.
#include "base/geometry/rectangle_helpers.h"
#include "overlay/core/annotation_parameter.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;

TEST(TextParameter, DefaultsAndEquality)
{
    // "Arial", 10 points, angle 0, style 4097; sizes within 1e-16 are equal.
    const TextParameter t(-1);
    EXPECT_EQ(t.GetName(), "TextAnnotationParameter");
    EXPECT_EQ(t.GetFont().GetName(), "Arial");
    EXPECT_TRUE(t.GetFont().IsTransparent());
    EXPECT_EQ(t.GetFontSize(), 10.0);
    EXPECT_EQ(t.GetAngle(), 0);
    EXPECT_EQ(t.GetStyle(), 4097);
    TextParameter u(t);
    u.SetFontSize(10.0 + 1e-17);
    EXPECT_TRUE(t == u);
    u.SetFontSize(10.5);
    EXPECT_FALSE(t == u);
    EXPECT_EQ(t.GetFontSize(), 10.0) << "the copy changed its own data";
    u.AddStyle(0x40000);
    EXPECT_TRUE(u.HasStyle(0x41001));
    u.ClearStyle(0x1000);
    EXPECT_EQ(u.GetStyle(), 0x40001);
    SV::Font label(SV::String("Courier"), T_SIZE<short>(0, 125));
    label.ChangeLineOrientation(900);
    u.SetFromRegionLabel(label, 2);
    EXPECT_EQ(u.GetFontSize(), 12.5);
    EXPECT_EQ(u.GetAngle(), 900);
    EXPECT_EQ(u.GetStyle(), 2);
}

TEST(AnnotationParameters, ArrowLineWidthInWholeAndHundredths)
{
    // 2.7 is stored as 3 and -30, 2.25 as 2 and 25.
    ArrowParameter a;
    EXPECT_EQ(a.GetName(), "ArrowAnnotationParameter");
    EXPECT_EQ(a.GetTips(), 1);
    EXPECT_EQ(a.GetTipSize(), 10);
    EXPECT_EQ(a.GetColor(), SV::Color(0, 0, 65535));
    a.SetLineWidth(2.7);
    EXPECT_EQ(a.GetLineWidthInteger(), 3);
    EXPECT_EQ(a.GetLineWidthHundrets(), -30);
    EXPECT_DOUBLE_EQ(a.GetLineWidth(), 2.7);
    a.SetLineWidth(2.25);
    EXPECT_EQ(a.GetLineWidthInteger(), 2);
    EXPECT_EQ(a.GetLineWidthHundrets(), 25);
    a.AddTips(0x2);
    EXPECT_TRUE(a.HasTips(0x3));
    a.ClearTips(0x1);
    EXPECT_EQ(a.GetTips(), 2);
    DrawParameter d;
    EXPECT_EQ(d.GetName(), "RegionAnnotationParameter");
    EXPECT_EQ(d.GetLineWidth(), 1);
    d.SetLineWidth(3);
    EXPECT_EQ(d.GetLineWidth(), 3);
}

TEST(OverlayMatrixParameter, QuarterTurnsExchangeRowsAndColumns)
{
    // ApplyRotOp(2): 3 x 5 with distances 10 and 20, numbering 0x11, grouping
    // 1 becomes 5 x 3, 20 and 10, 0x12, 2; code 1 changes nothing.
    OverlayMatrixParameter m;
    EXPECT_EQ(m.GetUnitString(), "pixel");
    EXPECT_TRUE(m.DoNumberByRows());
    m.SetRows(3);
    m.SetColumns(5);
    m.SetXDistance(10);
    m.SetYDistance(20);
    m.SetNumbering(0x11);
    m.SetGrouping(1);
    OverlayMatrixParameter unchanged(m);
    unchanged.ApplyRotOp(1);
    EXPECT_EQ(unchanged.GetRows(), 3);
    m.ApplyRotOp(2);
    EXPECT_EQ(m.GetRows(), 5);
    EXPECT_EQ(m.GetColumns(), 3);
    EXPECT_EQ(m.GetXDistance(), 20);
    EXPECT_EQ(m.GetYDistance(), 10);
    EXPECT_EQ(m.GetNumbering(), 0x12);
    EXPECT_EQ(m.GetGrouping(), 2);
    EXPECT_TRUE(m.DoGroupByColumns());
    m.SetGrouping(3);
    m.ApplyRotOp(6);
    EXPECT_EQ(m.GetGrouping(), 0) << "a grouping of 3 becomes 0";
    m.SetXDistance(10);
    m.SetYDistance(10);
    m.ApplyScale(LPoint(-1, 1), 2.0);
    EXPECT_EQ(m.GetXDistance(), -5);
    EXPECT_EQ(m.GetYDistance(), 5);
}

// A 200-pixel output of a 200-unit image without physical pixel size, so a
// text of 10 points is 10 device pixels high at zoom 1.
struct TextCanvas : Canvas
{
    explicit TextCanvas(short code = 0, short zoom = 1) : Canvas(short(200 * zoom), 200, code) {}
};

TextParameter OverlayStyle(int32_t align, short angle = 0, double size = 20)
{
    TextParameter t(-1);
    SV::Font f = t.GetFont();
    f.ChangeName(SV::String("Liberation Sans"));
    t.SetFont(f);
    t.SetFontSize(size);
    t.SetAngle(angle);
    t.SetStyle(align | 0x1000);
    return t;
}

struct Metrics
{
    int32_t w, h;
};

// The measures CalcBounds takes of a text in the adapted font.
Metrics Measure(const TextOverlay& t, const XOutput& out, const char* line)
{
    SV::VirtualDevice d;
    SV::Font f = t.GetFontWithAdaptedSize(out);
    d.ChangeFont(f);
    return {d.GetTextWidth(SV::String(line)),
            d.GetFontMetric().GetAscent() + d.GetFontMetric().GetDescent()};
}

TEST(TextOverlay, EmptyTextHasTheAnchorAsRect)
{
    // No text, or only empty lines: the rect is the anchor point.
    TextCanvas cv;
    for (const char* text : {"", "\n\n"}) {
        TextOverlay t(OverlayStyle(1), OVRTYPE_TEXT);
        t.MoveTo(LPoint(50, 60));
        t.SetText(SV::String(text));
        t.CalcBounds(cv.out, nullptr);
        EXPECT_EQ(t.GetBounds(false), LRect(50, 60, 50, 60)) << "'" << text << "'";
    }
}

TEST(TextOverlay, BoundsOfTwoLinesByAlignment)
{
    // Left: the block starts at the anchor, W wide and two lines high, edge 1
    // at anchor + (W, H); centred: it starts W/2 left of the anchor, edge 1
    // straight below it.
    TextCanvas cv;
    TextOverlay left(OverlayStyle(TEXTSTYLE_LEFT), OVRTYPE_TEXT);
    left.SetText(SV::String("Wide line\nab"));
    left.MoveTo(LPoint(50, 60));
    left.CalcBounds(cv.out, nullptr);
    const Metrics m = Measure(left, cv.out, "Wide line");
    EXPECT_EQ(left.GetBounds(false), LRect(50, 60, 50 + m.w - 1, 60 + 2 * m.h - 1));
    EXPECT_EQ(left.GetEdge(0), LPoint(50, 60));
    EXPECT_EQ(left.GetEdge(1), LPoint(50 + m.w, 60 + 2 * m.h));
    TextOverlay centred(OverlayStyle(TEXTSTYLE_CENTER), OVRTYPE_TEXT);
    centred.SetText(SV::String("Wide line\nab"));
    centred.MoveTo(LPoint(50, 60));
    centred.CalcBounds(cv.out, nullptr);
    EXPECT_EQ(centred.GetBounds(false).Left(), 50 - (m.w + 1) / 2);
    EXPECT_EQ(centred.GetEdge(1), LPoint(50, 60 + 2 * m.h));
}

TEST(TextOverlay, TurnedTextsSwapWidthAndHeight)
{
    // A device angle of 900 (style angle 2700 upright) reads upwards with the
    // anchor at the bottom left; 2700 (style 900) reads downwards with the
    // anchor at the top right.
    TextCanvas cv;
    TextOverlay up(OverlayStyle(TEXTSTYLE_LEFT, 2700), OVRTYPE_TEXT);
    up.SetText(SV::String("Upwards"));
    up.MoveTo(LPoint(100, 100));
    up.CalcBounds(cv.out, nullptr);
    const Metrics m = Measure(up, cv.out, "Upwards");
    LRect r = up.GetBounds(false);
    EXPECT_EQ(r.GetWidth(), m.h);
    EXPECT_EQ(r.GetHeight(), m.w);
    EXPECT_NEAR(r.Left(), 100, 1);
    EXPECT_NEAR(r.Bottom(), 100, 1);
    TextOverlay down(OverlayStyle(TEXTSTYLE_LEFT, 900), OVRTYPE_TEXT);
    down.SetText(SV::String("Upwards"));
    down.MoveTo(LPoint(100, 100));
    down.CalcBounds(cv.out, nullptr);
    r = down.GetBounds(false);
    EXPECT_NEAR(r.Right(), 100, 1);
    EXPECT_NEAR(r.Top(), 100, 1);
}

TEST(TextOverlay, MirroredOutputsExchangeLeftAndRight)
{
    // On a mirrored output a left-aligned text lies as a right-aligned one.
    TextCanvas mirrored(5);
    TextOverlay t(OverlayStyle(TEXTSTYLE_LEFT), OVRTYPE_TEXT);
    t.SetText(SV::String("Mirror"));
    t.MoveTo(LPoint(100, 100));
    t.CalcBounds(mirrored.out, nullptr);
    const T_RECTANGLE<short> d = mirrored.out.toDevice(t.GetBounds(false));
    const Pixel a = mirrored.Dev(100, 100);
    EXPECT_NEAR(d.Right(), a.first, 1) << "the text ends at the anchor on the screen";
    TextOverlay c(OverlayStyle(TEXTSTYLE_CENTER), OVRTYPE_TEXT);
    c.SetText(SV::String("Mirror"));
    c.MoveTo(LPoint(100, 100));
    c.CalcBounds(mirrored.out, nullptr);
    const T_RECTANGLE<short> dc = mirrored.out.toDevice(c.GetBounds(false));
    EXPECT_NEAR((dc.Left() + dc.Right()) / 2, a.first, 1) << "centred stays centred";
}

TEST(TextOverlay, DrawnPixelsLieInTheBoundsAtTwoZoomsAndOrientations)
{
    // Drawing computes the bounds for its output; the text lands inside them.
    for (short code : {short(0), short(2)}) {
        for (short zoom : {short(1), short(2)}) {
            TextCanvas cv(code, zoom);
            TextOverlay t(OverlayStyle(TEXTSTYLE_LEFT, 0, 14), OVRTYPE_TEXT);
            t.SetText(SV::String("Band 7"));
            t.MoveTo(LPoint(40, 50));
            cv.out.ChangePen(SV::Pen(Black()));
            t.Draw(cv.out);
            EXPECT_TRUE(t.AreBoundsValid());
            const PixelSet m = cv.Marked();
            ASSERT_GT(m.size(), 20u) << "code " << code << " zoom " << zoom;
            T_RECTANGLE<short> d = cv.out.toDevice(t.GetBounds(false));
            InflateRectangle(d, short(zoom), short(zoom));
            for (auto [x, y] : m)
                ASSERT_TRUE(d.IsInside(T_POINT<short>(short(x), short(y))))
                    << "code " << code << " zoom " << zoom << " pixel " << x << "," << y;
            t.MoveBy(LPoint(1, 0));
            EXPECT_FALSE(t.AreBoundsValid()) << "a move invalidates the bounds";
        }
    }
}

TEST(TextOverlay, MeasureOnlyStyleDrawsNothing)
{
    // OverlayStyle bit 0x40000: no pixels and an empty rect.
    TextCanvas cv;
    TextOverlay t(OverlayStyle(TEXTSTYLE_LEFT | TEXTSTYLE_MEASURE_ONLY), OVRTYPE_TEXT);
    t.MoveTo(LPoint(40, 50));
    t.Draw(cv.out);
    EXPECT_TRUE(cv.Marked().empty());
    EXPECT_TRUE(t.GetBounds(false).IsEmpty());
}

TEST(TextOverlay, KindsDescriptionAndGeometry)
{
    // Kinds 6, 1000 and 1002; the description names the text and anchor;
    // scaling moves the anchor only.
    TextOverlay t;
    EXPECT_TRUE(t.IsA(6));
    EXPECT_TRUE(t.IsA(1000));
    EXPECT_TRUE(t.IsA(1002));
    EXPECT_EQ(t.GetText(), "Text");
    EXPECT_EQ(t.GetFlags(), 7);
    EXPECT_EQ(t.GetEdgeCount(), 2u);
    t.SetText(SV::String("hello"));
    t.MoveTo(LPoint(3, 4));
    EXPECT_EQ(t.GetDescription(), "Text \"hello\" at position (3,4)");
    t.ScaleBy(2, 3, false, false);
    EXPECT_EQ(t.GetAnchor(), LPoint(6, 12));
    EXPECT_EQ(t.GetTextStyle().GetFontSize(), 10.0) << "the size stays";
    t.Transform(LinXForm(1, 0, -6, 0, 1, -12));
    EXPECT_EQ(t.GetAnchor(), LPoint(0, 0));
    auto c = t.clone(true);
    EXPECT_EQ(c->GetDescription(), t.GetDescription());
}

TEST(TextOverlay, StorageKeepsTextStyleAndAnchor)
{
    // Tags 108, 103 and 104; after loading the anchor stays the text's place.
    TempDir dir;
    TextOverlay out(OverlayStyle(TEXTSTYLE_RIGHT, 450, 12), OVRTYPE_TEXT);
    out.SetText(SV::String("two\nlines"));
    out.MoveTo(LPoint(30, 40));
    TextOverlay in;
    Holder a = OverlayBlock(out), b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "text", a, b), XERR_NONE);
    in.SetupAfterLoad();
    EXPECT_EQ(in.GetText(), "two\nlines");
    EXPECT_TRUE(in.GetTextStyle() == out.GetTextStyle());
    EXPECT_EQ(in.GetAnchor(), LPoint(30, 40));
    in.MoveBy(LPoint(1, 1));
    EXPECT_EQ(in.GetAnchor(), LPoint(31, 41)) << "the transform was placed on the anchor";
    in.SetupAfterLoad();
    in.MoveBy(LPoint(0, 0));
    EXPECT_EQ(in.GetAnchor(), LPoint(31, 41)) << "a second set-up does not shift it";
}

TEST(TextOverlay, OlderFilesGiveAngleStyleFontAndSizeByTheirOwnTags)
{
    // Tags 100, 101, 102 and 105 of older files fill the style.
    TempDir dir;
    short angle = 900;
    int32_t style = 0x1004;
    SV::Font font(SV::String("Courier"), T_SIZE<short>(0, 0));
    double size = 18.5;
    SV::String text("old");
    SV::T_PAIR<int32_t> anchor(7, 8);
    Holder old([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(100, &angle);
                          n->Registrate(101, &style);
                          n->Registrate(102, &font);
                          n->Registrate(105, &size);
                          n->Registrate(103, &text);
                          n->Registrate(104, &anchor);
                      }));
    });
    TextOverlay in;
    Holder b = OverlayBlock(in);
    ASSERT_EQ(RoundTrip(dir / "old", old, b), XERR_NONE);
    in.SetupAfterLoad();
    EXPECT_EQ(in.GetTextStyle().GetAngle(), 900);
    EXPECT_EQ(in.GetTextStyle().GetStyle(), 0x1004);
    EXPECT_EQ(in.GetTextStyle().GetFont().GetName(), "Courier");
    EXPECT_EQ(in.GetTextStyle().GetFontSize(), 18.5);
    EXPECT_EQ(in.GetText(), "old");
    EXPECT_EQ(in.GetAnchor(), LPoint(7, 8));
}

TEST(LegendTextOverlay, IdentifiedTextsAndTheLegendList)
{
    // Legends are found by id, answer only 1011 and 6, keep id and type text
    // through clones and files, and are not collected or cloned by their list.
    TempDir dir;
    DataAnnotationList out;
    auto legend = std::make_shared<LegendTextOverlay>(TextParameter(-1), short(4));
    legend->SetText(SV::String("Lane 4"));
    legend->SetSelected(true);
    out.push_back(legend);
    out.push_back(std::make_shared<LegendTextOverlay>(short(9)));
    EXPECT_TRUE(legend->IsA(1011));
    EXPECT_TRUE(legend->IsA(6));
    EXPECT_FALSE(legend->IsA(1000));
    EXPECT_FALSE(legend->IsA(1002));
    EXPECT_EQ(legend->GetTypeString(), "Legend");
    EXPECT_EQ(ImgOverlayListGetLegend(out, 9), out[1].get());
    EXPECT_EQ(ImgOverlayListGetLegend(out, 5), nullptr);
    auto c = std::dynamic_pointer_cast<LegendTextOverlay>(legend->clone(true));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetId(), 4);
    EXPECT_EQ(c->GetText(), "Lane 4");
    OverlayVector got;
    OverlayEvent all(&got, OVREVT_GET_ALL, 0), clones(&got, OVREVT_GET_CLONES, 0);
    EXPECT_EQ(out.VirtualOverlayEventHandler(&all), 0);
    EXPECT_EQ(out.VirtualOverlayEventHandler(&clones), 0);
    EXPECT_TRUE(got.empty());
    OverlayCountRecord counts;
    OverlayEvent count(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    EXPECT_EQ(out.VirtualOverlayEventHandler(&count), 1);
    EXPECT_EQ(counts.counts[0], 2);
    EXPECT_EQ(counts.counts[1], 1);
    DataAnnotationList in;
    Holder a = ListBlock(out), b = ListBlock(in);
    ASSERT_EQ(RoundTrip(dir / "legends", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 2u);
    auto* back = dynamic_cast<LegendTextOverlay*>(in[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), 4);
    EXPECT_EQ(back->GetTypeString(), "Legend");
    EXPECT_EQ(back->GetText(), "Lane 4");
    TextOverlayWithId named(SV::String("Peak"), 1020, 3);
    auto namedClone = std::dynamic_pointer_cast<TextOverlayWithId>(named.clone(true));
    ASSERT_TRUE(namedClone);
    EXPECT_EQ(namedClone->GetTypeString(), "Peak");
    EXPECT_EQ(namedClone->GetId(), 3);
    EXPECT_EQ(namedClone->GetType(), 1020);
}

TEST(TextOverlayEdges, EdgeZeroIsTheAnchorBeforeTheTextIsDrawn)
{
    // A legend placed by its stored position and written back before any
    // window drew it must tell where it was put, also with an empty text.
    for (const char* text : {"two\nlines", ""}) {
        LegendTextOverlay legend(TextParameter(-1), 2);
        legend.SetText(SV::String(text));
        legend.MoveBy(SV::T_POINT<int32_t>(40, 70));
        EXPECT_EQ(legend.GetEdge(0), SV::T_POINT<int32_t>(40, 70)) << text;
        legend.MoveBy(SV::T_POINT<int32_t>(-5, 5));
        EXPECT_EQ(legend.GetEdge(0), SV::T_POINT<int32_t>(35, 75)) << text;
    }
}

} // namespace
