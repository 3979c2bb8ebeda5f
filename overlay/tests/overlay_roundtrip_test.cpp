// Every overlay kind of the library keeps its place and labels through an
// evaluation file (a list stores it under its type's tag) and through ini keys.
#include "framework/tests/test_app.h"
#include "overlay/lanes/line_overlay.h"
#include "overlay/shapes/axes_overlay.h"
#include "overlay/shapes/distance_overlay.h"
#include "overlay/shapes/select_area.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ovrtest;

// Runs one table of overlay kinds through two kinds of storage and compares what comes back.
// AllKinds pairs a placed overlay with a blank one of the same kind. The file test collects the
// placed overlays in a KindList and reads them into a second one, whose CreateOverlay builds the
// blanks. The ini test needs no list: it writes and reads one overlay at a time, each under its
// own key.
struct Kind
{
    const char* name;
    OvrType type;
    std::function<OverlayPtr()> make;  // a placed overlay
    // Must build the same class as make, since the ini test casts both overlays alike.
    std::function<OverlayPtr()> blank; // what a list's factory makes
};

// Lane shared by the placed and the blank line overlay. The overlay does not store its lane, so
// edge 0 can match after loading only if both start from the same one.
LineLaneRegion Lane()
{
    LineLaneRegion lane(LPoint(10, 10), LPoint(40, 50), 2, 0, LANE_POLYGON);
    return lane;
}

// Table order matters: KindList numbers its tags by it, and the file test finds a kind's name by
// list index. The types must differ, as CreateOverlay takes the first match.
std::vector<Kind> AllKinds()
{
    return {
        {"line", OVRTYPE_LINE_LANE,
         [] {
             auto o = std::make_shared<LineOverlayData>(OVRTYPE_LINE_LANE, Lane(), nullptr);
             // Moves edge 0 from (10, 10) to (13, 14), so a lost transform shows.
             o->MoveBy(LPoint(3, 4));
             return o;
         },
         [] { return std::make_shared<LineOverlayData>(OVRTYPE_LINE_LANE, Lane(), nullptr); }},
        {"distance", OVRKIND_DISTANCE,
         [] {
             auto o = std::make_shared<DistanceOverlay>();
             o->SetDistance(DPoint(5, 5), DPoint(30, 40));
             return o;
         },
         [] { return std::make_shared<DistanceOverlay>(); }},
        {"text", OVRTYPE_TEXT,
         [] {
             auto o = std::make_shared<TextOverlay>();
             o->SetText(SV::String("note"));
             o->MoveTo(LPoint(12, 13));
             return o;
         },
         [] { return std::make_shared<TextOverlay>(); }},
        {"legend", OVRTYPE_LEGEND,
         [] {
             auto o = std::make_shared<LegendTextOverlay>(short(2));
             o->MoveTo(LPoint(8, 9));
             return o;
         },
         [] { return std::make_shared<LegendTextOverlay>(short(-1)); }},
        {"axes", OVRTYPE_AXES,
         [] {
             // Same rectangle as in the blank axes. Edge 0 is its right top corner, which the move
             // takes from (20, 0) to (27, 7).
             auto o = std::make_shared<AxesOverlay>(DRectangle(0, 0, 20, 30), SV::String("X"),
                                                    SV::String("Y"), false);
             o->MoveBy(LPoint(7, 7));
             return o;
         },
         [] {
             return std::make_shared<AxesOverlay>(DRectangle(0, 0, 20, 30), SV::String(),
                                                  SV::String(), false);
         }},
        {"rectangle", OVRTYPE_RECTANGLE_AREA,
         [] {
             auto o = std::make_shared<RectangleArea>();
             // The scaling also applies to the move before it: the unit square goes to (4, 6, 5,
             // 7) and then to (40, 120, 50, 140).
             o->MoveBy(LPoint(4, 6));
             o->ScaleBy(10, 20, false, false);
             return o;
         },
         [] { return std::make_shared<RectangleArea>(); }},
        {"box", 1003, [] { return std::make_shared<BoxOverlay>(1003, LRect(2, 3, 40, 50)); },
         [] { return std::make_shared<BoxOverlay>(1003); }},
    };
}

// List that knows the kinds of the table, both for writing their tags and for creating them on
// reading.
class KindList : public ImgOverlayList
{
public:
    KindList()
    {
        // Tags run from 1 for the line to 7 for the box. Writer and reader agree because both
        // number the same table.
        unsigned short tag = 1;
        for (const Kind& k : AllKinds())
            AddTag(tag++, k.type);
    }

protected:
    OverlayPtr CreateOverlay(OvrType type) override
    {
        for (const Kind& k : AllKinds())
            if (k.type == type) return k.blank();
        // A type outside the table gives an empty pointer.
        return OverlayPtr();
    }
};

TEST(OverlayRoundTrip, EveryKindThroughAnEvaluationFile)
{
    // Type (by tag), bounds, label text and offset and the corner-label
    // settings come back for each kind.
    TempDir dir;
    KindList out;
    for (const Kind& k : AllKinds()) {
        OverlayPtr o = k.make();
        o->SetLabelText(SV::String(k.name), 0);
        o->GetOvrLabel().SetOffset(LPoint(1, 2));
        // One corner label per edge, so the count differs between kinds.
        o->CornerLabels().Setup(o.get(), SV::String("A"), 0x2, 0, int32_t(o->GetEdgeCount()),
                                LPoint(0, 0));
        out.push_back(o);
    }
    // Starts without overlays; reading has to fill it through CreateOverlay.
    KindList in;
    Holder a = ListBlock(out), b = ListBlock(in);
    ASSERT_EQ(RoundTrip(dir / "kinds", a, b), XERR_NONE);
    // Stops the test on a mismatch, because the loop below indexes both lists by the size of out.
    ASSERT_EQ(in.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        // The temporary vector is gone after this line, but name points to a string literal and
        // stays valid.
        const char* name = AllKinds()[i].name;
        EXPECT_EQ(in[i]->GetType(), out[i]->GetType()) << name;
        EXPECT_EQ(in[i]->GetBounds(false), out[i]->GetBounds(false)) << name;
        EXPECT_EQ(in[i]->GetEdge(0), out[i]->GetEdge(0)) << name;
        EXPECT_EQ(in[i]->GetOvrLabel().GetText(), name);
        EXPECT_EQ(in[i]->GetOvrLabel().GetOffset(), LPoint(1, 2)) << name;
        EXPECT_TRUE(in[i]->HasLabel()) << name;
        EXPECT_EQ(in[i]->CornerLabels().GetFlags(), 0x2u) << name;
        EXPECT_EQ(in[i]->CornerLabels().GetPattern(), "A") << name;
    }
}

TEST(OverlayRoundTrip, EveryKindThroughIniKeys)
{
    // Type, rect, transform where the kind has one, and the corner labels
    // under key.5 come back; the own label is not part of the ini form.
    TempDir dir;
    // Declared after dir and so destroyed before it: the directory outlives the app that uses a
    // file in it.
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    int n = 0;
    for (const Kind& k : AllKinds()) {
        OverlayPtr o = k.make();
        o->CornerLabels().Setup(o.get(), SV::String("1"), 0x4, 0, 2, LPoint(0, 0));
        // The counter keeps the kinds apart, as they share one group and one ini file.
        const SV::String key = SV::String("K") + SV::String(n++);
        app.SetGroup(SV::String("Overlays"));
        o->WriteToIniFile(&app, SV::String("Overlays"), key);
        OverlayPtr back = k.blank();
        app.SetGroup(SV::String("Overlays"));
        back->ReadFromIniFile(&app, SV::String("Overlays"), key);
        EXPECT_EQ(back->GetType(), o->GetType()) << k.name;
        EXPECT_EQ(back->GetEdge(0), o->GetEdge(0)) << k.name;
        EXPECT_EQ(back->GetBounds(false), o->GetBounds(false)) << k.name;
        // Only text overlays have an anchor to compare. The static cast of o holds because make
        // and blank build the same class.
        if (auto* t = dynamic_cast<TextOverlay*>(back.get())) {
            EXPECT_EQ(t->GetAnchor(), static_cast<TextOverlay&>(*o).GetAnchor()) << k.name;
        }
        EXPECT_EQ(back->CornerLabels().GetFlags(), 0x4u) << k.name;
        EXPECT_EQ(back->CornerLabels().GetCount(), 2) << k.name;
        // The pattern "1" counts up along the labels, so the second one reads "2".
        EXPECT_EQ(back->CornerLabels()[1].GetText(), "2") << k.name;
    }
}

} // namespace
