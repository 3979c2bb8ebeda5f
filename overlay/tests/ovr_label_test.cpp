// Labels: generated corner-label texts, the parameter text of a label, the
// leader line, corner-label placement, and storage in evaluation and ini files.
#include "base/geometry/lin_x_form.h"
#include "framework/tests/test_app.h"
#include "overlay/tests/overlay_test_util.h"
#include "overlay/text/ovr_label.h"

#include <gtest/gtest.h>

namespace {

using namespace ovrtest;

std::vector<std::string> Texts(const OvrLabelList& list)
{
    std::vector<std::string> t;
    for (const OvrLabel& l : list)
        t.push_back(l.GetText().StdString());
    return t;
}

TEST(OvrLabelList, SetupGeneratesTextsFromTheOneCharacterPattern)
{
    // The pattern's character counts up; list flag 0x01 repeats the second
    // text at the end; an empty pattern gives empty texts; longer patterns none.
    const struct
    {
        const char* pattern;
        uint32_t flags;
        int count;
        std::vector<std::string> want;
    } cases[] = {
        {"A", 0, 4, {"A", "B", "C", "D"}},
        {"A", OVRLABELS_LAST_AS_SECOND, 4, {"A", "B", "C", "B"}},
        {"1", 0, 3, {"1", "2", "3"}},
        {"", 0, 3, {"", "", ""}},
        {"AB", 0, 3, {}},
        {"A", 0, 0, {}},
    };
    for (const auto& c : cases) {
        OvrLabelList list;
        list.Setup(nullptr, SV::String(c.pattern), c.flags, 0, c.count, LPoint(0, 0));
        EXPECT_EQ(Texts(list), c.want) << "pattern '" << c.pattern << "' flags " << c.flags;
    }
}

TEST(OvrLabelList, OffsetsFollowTheEdgesOnlyWithFlag40000)
{
    // With label flag 0x40000 label i sits at edge i plus the list offset;
    // without it every label has the list offset.
    BoxOverlay box(1003, LRect(10, 20, 30, 40));
    OvrLabelList edges;
    edges.Setup(&box, SV::String("A"), 0, OVRLABEL_TRANSFORMED, 4, LPoint(2, 3));
    ASSERT_EQ(edges.GetCount(), 4);
    EXPECT_EQ(edges[0].GetOffset(), LPoint(12, 23));
    EXPECT_EQ(edges[2].GetOffset(), LPoint(32, 43));
    OvrLabelList plain;
    plain.Setup(&box, SV::String("A"), 0, 0, 4, LPoint(2, 3));
    for (const OvrLabel& l : plain)
        EXPECT_EQ(l.GetOffset(), LPoint(2, 3)) << "no edge part without 0x40000";
    // Transforms map only offsets that take part in them.
    const LinXForm shift(1, 0, 5, 0, 1, -5);
    edges.Transform(shift);
    plain.Transform(shift);
    EXPECT_EQ(edges[0].GetOffset(), LPoint(17, 18));
    EXPECT_EQ(plain[0].GetOffset(), LPoint(2, 3));
}

TEST(OvrLabelList, FlagChangesRegenerateUnlessFixed)
{
    // Changing the list flags lays the labels out again; flag 0x10 keeps them.
    OvrLabelList list;
    list.Setup(nullptr, SV::String("A"), 0, 0, 3, LPoint(0, 0));
    list.AddFlags(OVRLABELS_LAST_AS_SECOND);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "B", "B"}));
    list[0].SetText(SV::String("X"), 0);
    list.AddFlags(OVRLABELS_FIXED);
    EXPECT_EQ(Texts(list)[0], "X") << "a fixed list keeps its texts";
    list.ClearFlags(OVRLABELS_FIXED);
    EXPECT_EQ(Texts(list)[0], "A");
}

TEST(OvrLabel, ParamTextHasItsDoubleBlanksAndReadsBack)
{
    // Name, text with blanks as character 1, the offset "10 20 ", the empty
    // bounds and the flags, joined by blanks.
    OvrLabel label(SV::String("a b"), 65536);
    label.SetOffset(LPoint(10, 20));
    const std::string want =
        std::string("OvrLabel a") + char(1) + "b 10 20  0 0 -2147483648 -2147483648  65536";
    EXPECT_EQ(label.GetParam().StdString(), want);
    OvrLabel back;
    back.SetParam(label.GetParam());
    EXPECT_EQ(back.GetText(), "a b");
    EXPECT_EQ(back.GetOffset(), LPoint(10, 20));
    EXPECT_EQ(back.GetBounds(), LRect(0, 0, kEmpty, kEmpty));
    EXPECT_EQ(back.GetFlags(), 65536u);
}

TEST(OvrLabel, EmptyTextReadsBackWithItsFields)
{
    // An empty text leaves no token; the fields after it are still found.
    OvrLabel label(SV::String(), 0x1001);
    label.SetOffset(LPoint(-4, 7));
    label.SetBounds(LRect(1, 2, 3, 4));
    OvrLabel back(SV::String("old"), 0);
    back.SetParam(label.GetParam());
    EXPECT_EQ(back.GetText(), "");
    EXPECT_EQ(back.GetOffset(), LPoint(-4, 7));
    EXPECT_EQ(back.GetBounds(), LRect(1, 2, 3, 4));
    EXPECT_EQ(back.GetFlags(), 0x1001u);
}

TEST(OvrLabel, SetTextReplacesOnlyTheTextFlags)
{
    // SetText keeps the high flag bits.
    OvrLabel label(SV::String("x"), OVRLABEL_NO_LEADER | 0x1);
    label.SetText(SV::String("y"), 0xFFFF0004);
    EXPECT_EQ(label.GetFlags(), OVRLABEL_NO_LEADER | 0x4);
}

struct LabelCanvas : Canvas
{
    LabelCanvas() : Canvas(200, 100, 0)
    {
        dev.ChangeFont(SV::Font(SV::String("Liberation Sans"), T_SIZE<short>(0, 12)));
    }
};

TEST(OvrLabel, LeaderLineEndsThreePixelsBeforeTheTextBox)
{
    // A label 40 device pixels above its anchor gets a vertical line from the
    // anchor to 3 pixels below the middle of its text box inflated by 5.
    LabelCanvas cv;
    OvrLabel label(SV::String("AB"), XTEXT_LEFT);
    label.SetOffset(LPoint(0, -20));
    const LPoint anchor(50, 60);
    label.Draw(cv.out, anchor);
    ASSERT_FALSE(label.GetBounds().IsEmpty());
    // The text box as drawn, before the leader line joined the bounds.
    OvrLabel textOnly(label);
    textOnly.AddFlags(OVRLABEL_NO_LEADER);
    LabelCanvas plain;
    textOnly.Draw(plain.out, anchor);
    T_RECTANGLE<short> box = plain.out.toDevice(textOnly.GetBounds());
    const short midX = short((box.Left() + box.Right()) / 2);
    const short endY = short(box.Bottom() + 5 + 3);
    const Pixel a = cv.Dev(anchor.X(), anchor.Y());
    EXPECT_TRUE(cv.IsMarked(midX, endY)) << "the line reaches 3 pixels below the inflated box";
    EXPECT_FALSE(cv.IsMarked(midX, endY - 1)) << "and stops there";
    EXPECT_TRUE(cv.IsMarked(a.first, a.second)) << "it starts at the anchor";
    const PixelSet extra = [&] {
        PixelSet s;
        const PixelSet p = plain.Marked();
        for (const Pixel& px : cv.Marked())
            if (!p.count(px)) s.insert(px);
        return s;
    }();
    for (auto [x, y] : extra) {
        EXPECT_GE(y, endY) << "nothing but the line is added";
        EXPECT_LE(y, a.second);
    }
    EXPECT_TRUE(label.GetBounds().IsInside(cv.out.toRaw(T_POINT<short>(midX, endY))))
        << "the bounds take in the line";
}

TEST(OvrLabel, NoLeaderLineWhenTheTextIsAtTheAnchor)
{
    // An anchor inside the inflated text box draws the text alone.
    LabelCanvas cv, plain;
    OvrLabel label(SV::String("AB"), XTEXT_LEFT);
    OvrLabel noLeader(label);
    noLeader.AddFlags(OVRLABEL_NO_LEADER);
    label.Draw(cv.out, LPoint(50, 50));
    noLeader.Draw(plain.out, LPoint(50, 50));
    EXPECT_FALSE(cv.Marked().empty());
    EXPECT_EQ(cv.Marked(), plain.Marked());
}

TEST(OvrLabel, ADarkLabelOnADarkImageStandsOut)
{
    // Dark blue on a near-black image: the label is lightened to a contrast
    // of at least 4.5 with the image; on a light image it keeps its colour.
    const SV::Color darkBlue = SV::Color::FromRGB8(0, 0, 128);
    const SV::Color night = SV::Color::FromRGB8(12, 12, 20);
    // A label font over the image is transparent (XOutput::ChangeLabelFont).
    SV::Font font(SV::String("Liberation Sans"), T_SIZE<short>(0, 12));
    font.ChangeTransparent(true);
    LabelCanvas cv;
    cv.dev.ChangeFont(font);
    cv.Fill(night);
    cv.dev.ChangePen(SV::Pen(darkBlue));
    OvrLabel label(SV::String("12.5 mm"), uint32_t(XTEXT_LEFT) | OVRLABEL_NO_LEADER);
    label.Draw(cv.out, LPoint(20, 40));
    ASSERT_FALSE(label.GetBounds().IsEmpty());
    EXPECT_GE(cv.MostContrast(night), 4.5);
    LabelCanvas day;
    day.dev.ChangeFont(font);
    day.dev.ChangePen(SV::Pen(darkBlue));
    label.Draw(day.out, LPoint(20, 40));
    bool kept = false;
    const SV::Bitmap b = day.dev.GetBitmap(T_POINT<short>(0, 0), T_SIZE<short>(200, 200));
    for (short y = 0; y < 200 && !kept; ++y)
        for (short x = 0; x < 200 && !kept; ++x)
            kept = b.GetPixelColor(x, y).GetRGB() == darkBlue.GetRGB();
    EXPECT_TRUE(kept) << "a label that stands out keeps its colour";
}

TEST(OvrLabelList, CornerLabelsSitOnTheBisectorsInsideOrOutside)
{
    // Labels of a box's corners are placed into the box along the corner
    // bisectors, or out of it with flag 0x40; only non-empty texts are drawn.
    for (bool outside : {false, true}) {
        LabelCanvas cv;
        BoxOverlay box(1003, LRect(20, 20, 80, 80));
        OvrLabelList& labels = box.CornerLabels();
        labels.Setup(&box, SV::String("A"), outside ? uint32_t(OVRLABELS_OUTSIDE) : 0u,
                     XTEXT_HCENTER | 0x20, 4, LPoint(0, 0));
        box.CornerLabelsDraw(cv.out);
        for (int i = 0; i < 4; ++i) {
            const LRect b = labels[i].GetBounds();
            ASSERT_FALSE(b.IsEmpty()) << "label " << i << " drawn";
            const LPoint c = b.Center();
            const bool inside = c.X() > 20 && c.X() < 80 && c.Y() > 20 && c.Y() < 80;
            EXPECT_EQ(inside, !outside) << "label " << i << " centre " << c.X() << "," << c.Y();
            const LPoint e = box.GetEdge(uint32_t(i));
            EXPECT_LE(std::abs(c.X() - e.X()), 12) << "label " << i << " near its corner";
            EXPECT_LE(std::abs(c.Y() - e.Y()), 12) << "label " << i << " near its corner";
        }
    }
}

TEST(OvrLabelList, LabelsRegenerateWhenTheEdgeCountChanges)
{
    // Drawing finds four edges and three labels and lays them out again.
    LabelCanvas cv;
    BoxOverlay box(1003, LRect(20, 20, 80, 80));
    box.CornerLabels().Setup(&box, SV::String("A"), 0, 0, 3, LPoint(0, 0));
    box.CornerLabelsDraw(cv.out);
    EXPECT_EQ(Texts(box.CornerLabels()), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(OvrLabelList, StoredSettingsButNotTheLabels)
{
    // Tags 1 to 3 keep flags and pattern; the labels are rebuilt by Setup.
    TempDir dir;
    OvrLabelList out;
    out.Setup(nullptr, SV::String("1"), 0x42, 0x1002, 3, LPoint(0, 0));
    OvrLabelList in;
    Holder a([&](XLoadList* l, short) { l->Registrate(5, &out); });
    Holder b([&](XLoadList* l, short) { l->Registrate(5, &in); });
    ASSERT_EQ(RoundTrip(dir / "labels", a, b), XERR_NONE);
    EXPECT_EQ(in.GetFlags(), 0x42u);
    EXPECT_EQ(in.GetLabelFlags(), 0x1002u);
    EXPECT_EQ(in.GetPattern(), "1");
    EXPECT_EQ(in.GetCount(), 0);
}

TEST(OvrLabelList, IniKeysKeepFlagsPatternAndEveryLabel)
{
    // key.1 to key.4 and key.5.i hold the list; reading restores it.
    TempDir dir;
    TestXApp app;
    app.SetPreferencesName(SV::String((dir / "prefs.ini").c_str()));
    OvrLabelList out;
    out.Setup(nullptr, SV::String("A"), 0x3, 0x1, 2, LPoint(4, 5));
    out[1].SetText(SV::String("two words"), 1);
    out.WriteToIniFile(&app, SV::String("Group"), SV::String("L"));
    app.SetGroup(SV::String("Group"));
    EXPECT_EQ(app.ReadKey(SV::String("L.4"), SV::String()), "2");
    EXPECT_EQ(app.ReadKey(SV::String("L.1"), SV::String()), "3");
    OvrLabelList in;
    in.ReadFromIniFile(&app, SV::String("Group"), SV::String("L"));
    EXPECT_EQ(in.GetFlags(), 3u);
    EXPECT_EQ(in.GetPattern(), "A");
    EXPECT_EQ(Texts(in), (std::vector<std::string>{"A", "two words"}));
    EXPECT_EQ(in[1].GetOffset(), LPoint(4, 5));
    // A damaged count is ignored.
    app.SetGroup(SV::String("Group"));
    app.WriteKey(SV::String("L.4"), SV::String("-3"));
    in.ReadFromIniFile(&app, SV::String("Group"), SV::String("L"));
    EXPECT_EQ(in.GetCount(), 2);
}

} // namespace
