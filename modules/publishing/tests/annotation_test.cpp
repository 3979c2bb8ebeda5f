// The annotations of the publishing layout: the overlay factory and its
// stream tags, storage through evaluation files (also of older layouts),
// descriptions and shapes, what each mouse mode creates, the text angle
// that follows the image orientation, and the control's messages.

#include "modules/publishing/annotation_doc_data.h"
#include "modules/publishing/annotation_overlays.h"
#include "modules/publishing/out_control.h"
#include "overlay/tests/overlay_test_util.h"

#include "base/persist/tests/persist_test_util.h"
#include "overlay/commands/overlay_window_commands.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ovrtest;

namespace {

// A shape mapping the unit square onto (x, y, x + w, y + h).
template <class T>
std::shared_ptr<T> Placed(std::shared_ptr<T> shape, double x, double y, double w, double h)
{
    // Three points fix the map: the images of (0,0), (1,0) and (0,1). Placed(s, 5, 6, 10, 20)
    // sends them to (5,6), (15,6) and (5,26), which gives the bounds (5,6)-(15,26) that the
    // description test expects. The bounds are recalculated after the map is set, since they
    // depend on it.
    shape->SetTransformator(LinXForm(DPoint(x, y), DPoint(x + w, y), DPoint(x, y + h)));
    shape->recalcBounds();
    return shape;
}

// The tips are two bits: 1 reads as an arrow from a to b, 2 as one from b to a, 3 has both tips
// and 0 is a plain line.
std::shared_ptr<ArrowOverlay> Arrow(LPoint a, LPoint b, short tips)
{
    ArrowParameter style;
    style.SetTips(tips);
    auto arrow = std::make_shared<ArrowOverlay>(style);
    arrow->SetPoints(a, b);
    return arrow;
}

// The stream tags under which a data block stores its overlays.
std::vector<int> StoredTags(const std::string& path)
{
    // Reads the file with a holder that knows no overlay class: under link 1 it registers a
    // recording callback for the tags 1 to 20 and notes which ones the loader calls, in the order
    // of the calls. A tag above 20 would not show up, so raise the limit when the table grows past
    // it.
    std::vector<int> tags;
    XLoader r(path.c_str(), XLOAD_LOAD);
    Holder h([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          for (int tag = 1; tag <= 20; ++tag)
                              n->Registrate(tag,
                                            XLoadList::LoaderLink([&tags, tag](XLoader*, void*) {
                                                // The tag is captured by value because the loop
                                                // variable has moved on by the time the loader calls
                                                // back; the vector is captured by reference so that
                                                // the results reach the caller.
                                                tags.push_back(tag);
                                            }));
                      }));
    });
    (void)r.Read(&h);
    return tags;
}

class AnnotationTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so this runs ahead of the test body and the
    // overlays it makes.
    AnnotationTest() { EnsureDrawing(); }
    // A directory per test, so that file names such as "old.bin" cannot meet those of another
    // test.
    TempDir dir;
};

} // namespace

// Three outcomes of the factory are told apart. Most types make an object of their own type; 1007
// and 1008 make an ellipse (1004) and a rectangle (1003) with a fixed ratio; 1005, 1006 and 1010
// own a tag but yield null. A new table entry belongs in the cases below.
TEST_F(AnnotationTest, FactoryMakesEveryTypeOfTheTableAndNothingElse)
{
    AnnotationList list;
    struct Case
    {
        OvrType type;
        unsigned short tag;
        OvrType made; // 0: null
    } cases[] = {
        {1001, 1, 1001},
        {1002, 2, 1002},
        {1003, 3, 1003},
        {1004, 5, 1004},
        {1005, 7, 0},
        {1006, 8, 0},
        {1007, 4, 1004},
        {1008, 6, 1003},
        {1010, 10, 0},
        {4002, 11, 4002},
        {1009, ANNOTATION_TAG_DISTANCE, 1009},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.GetTag(c.type), c.tag) << c.type;
        const OverlayPtr o = list.CreateOverlay(c.type);
        if (c.made == 0) {
            // Null is the expected result here, so the loop moves on before the object is
            // dereferenced below.
            EXPECT_FALSE(o) << c.type;
            continue;
        }
        ASSERT_TRUE(o) << c.type;
        EXPECT_EQ(o->GetType(), c.made) << c.type;
        EXPECT_TRUE(o->IsA(OVRFAMILY_ANNOTATION)) << c.type;
    }
    // GetTag gives the tag that is written for a type, GetType the type for a tag that is read.
    // Tag 9 is checked in the reading direction, apart from the case above that fixes the written
    // tag of 1009.
    EXPECT_EQ(list.GetType(9), 1009) << "tag 9 is still read";
    EXPECT_TRUE(list.CreateOverlay(1007)->HasFixedRatio()) << "a circle";
    EXPECT_TRUE(list.CreateOverlay(1008)->HasFixedRatio()) << "a square";
    EXPECT_FALSE(list.CreateOverlay(1004)->HasFixedRatio());
    // A number outside the table gives null too, not a default shape.
    EXPECT_FALSE(list.CreateOverlay(77));
    EXPECT_TRUE(list.CreateOverlay(1009)->IsA(OVRKIND_DISTANCE));
}

// Fills one document data with six overlays and two styles, saves it and loads it into a second
// one. The comparison goes by position, so it also proves that the loaded list keeps the order of
// the saved one.
TEST_F(AnnotationTest, AnnotationsRoundTripThroughTheEvaluationFile)
{
    AnnotationDocData out(nullptr, AnnotationDocData::XID, nullptr);
    AnnotationList& list = out.GetAnnoList();
    list.push_back(Arrow(LPoint(10, 20), LPoint(30, 40), 3));
    auto text = std::make_shared<TextOverlay>(TextParameter(), OVRTYPE_TEXT);
    list.push_back(text);
    // The constructor argument true asks for a fixed ratio: a square here, a circle in the next
    // line. It is a flag of the shape and not a type, which is why the flags are compared after
    // loading.
    list.push_back(Placed(std::make_shared<LayoutRectangleOverlay>(true), 5, 6, 50, 50));
    list.push_back(Placed(std::make_shared<LayoutEllipseOverlay>(true), 100, 100, 40, 40));
    list.push_back(Placed(std::make_shared<PrintAreaOverlay>(), 1, 2, 300, 200));
    auto distance = std::make_shared<DistanceAnnotation>();
    distance->SetDistance(DPoint(0, 0), DPoint(10, 0));
    list.push_back(distance);
    // These are the styles of the document data, apart from the style the arrow above already
    // carries. Setting them shows that the styles are stored beside the list.
    out.GetArrowStyle().SetTipSize(17);
    out.GetTextStyle().SetAngle(900);

    const std::string path = dir / "annotations.bin";
    AnnotationDocData in(nullptr, AnnotationDocData::XID, nullptr);
    ASSERT_EQ(RoundTrip(path, out, in), XERR_NONE);
    const AnnotationList& back = in.GetAnnoList();
    // Must stop the test on a mismatch: the loop below indexes the loaded list with the size of
    // the saved one.
    ASSERT_EQ(back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(back[i]->GetType(), list[i]->GetType()) << i;
        EXPECT_EQ(back[i]->GetBounds(false), list[i]->GetBounds(false)) << i;
        EXPECT_EQ(back[i]->GetFlags(), list[i]->GetFlags()) << i;
    }
    auto arrow = std::dynamic_pointer_cast<ArrowOverlay>(back[0]);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->GetEdge(0), LPoint(10, 20));
    EXPECT_EQ(arrow->GetEdge(1), LPoint(30, 40));
    EXPECT_EQ(arrow->GetArrowStyle().GetTips(), 3);
    EXPECT_TRUE(back[3]->HasFixedRatio()) << "the circle keeps its flag";
    EXPECT_TRUE(in.HasPrintArea());
    EXPECT_EQ(in.GetArrowStyle().GetTipSize(), 17);
    EXPECT_EQ(in.GetTextStyle().GetAngle(), 900);
    // The distance line is stored under a tag of its own.
    const std::vector<int> tags = StoredTags(path);
    // In the order of the list: arrow 1, text 2, square 3, circle 5, print area 11 and the
    // distance line last. Square and circle use the tags of rectangle and ellipse, and their fixed
    // ratio travels as a flag.
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 5, 11, ANNOTATION_TAG_DISTANCE}));
}

TEST_F(AnnotationTest, OlderTagsLoadAsTheirShapesAndObjectsWithoutATypeAreSkipped)
{
    // A circle under tag 4 and a square under tag 6 (older files); objects
    // under tags 7, 8 and 10 have no class and are skipped.
    auto circle = Placed(std::make_shared<LayoutEllipseOverlay>(true), 10, 10, 20, 20);
    // The holder below registers raw pointers to these shapes, so the shared pointers have to stay
    // in scope until RoundTrip has written them.
    auto square = Placed(std::make_shared<LayoutRectangleOverlay>(true), 50, 50, 10, 10);
    auto skipped = Placed(std::make_shared<LayoutRectangleOverlay>(false), 0, 0, 5, 5);
    Holder old([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          n->Registrate(4, circle.get());
                          n->Registrate(6, square.get());
                          // One shape serves for three tags, since its content does not matter:
                          // what counts is that the loader passes over the blocks and still
                          // reports no error.
                          n->Registrate(7, skipped.get());
                          n->Registrate(8, skipped.get());
                          n->Registrate(10, skipped.get());
                      }));
    });
    AnnotationDocData in(nullptr, AnnotationDocData::XID, nullptr);
    ASSERT_EQ(RoundTrip(dir / "old.bin", old, in), XERR_NONE);
    const AnnotationList& back = in.GetAnnoList();
    // Five objects were written and two come back, without empty entries in the place of the
    // skipped ones.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->GetType(), 1004);
    EXPECT_TRUE(back[0]->HasFixedRatio());
    EXPECT_EQ(back[0]->GetBounds(false), circle->GetBounds(false));
    EXPECT_EQ(back[1]->GetType(), 1003);
    EXPECT_TRUE(back[1]->HasFixedRatio());
    // Saved again in their order: the circle under tag 5, the square under
    // tag 3.
    AnnotationDocData again(nullptr, AnnotationDocData::XID, nullptr);
    ASSERT_EQ(RoundTrip(dir / "again.bin", in, again), XERR_NONE);
    // The older tags 4 and 6 are for reading. Once loaded, the circle is an ellipse with the ratio
    // flag and goes out under 5, the square a rectangle with the flag under 3.
    EXPECT_EQ(StoredTags(dir / "again.bin"), (std::vector<int>{5, 3}));
}

// Writes the members of an arrow one by one under the ids 100 to 107, where no style block exists,
// and expects the loader to gather them into the arrow's style and end points.
TEST_F(AnnotationTest, AnArrowOfTheOlderLayoutTakesItsStyleFromSingleValues)
{
    // The width is split into a whole part and hundredths: 3 and 50 give 3 + 50/100 = 3.5, the
    // line width checked below.
    short tips = 2, tipSize = 25, widthInteger = 3, widthHundrets = 50;
    SV::T_PAIR<int32_t> start(1, 2), end(40, 50);
    Holder old([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                          // The outer link 1 is the annotation list and this inner 1 is the
                          // arrow's tag within it; the single values hang one level below.
                          n->Registrate(1, XLoadList::RegisterLink([&](XLoadList* a, short, void*) {
                                            a->Registrate(100, &tips);
                                            a->Registrate(101, &tipSize);
                                            a->Registrate(104, &start);
                                            a->Registrate(105, &end);
                                            a->Registrate(106, &widthInteger);
                                            a->Registrate(107, &widthHundrets);
                                        }));
                      }));
    });
    AnnotationDocData in(nullptr, AnnotationDocData::XID, nullptr);
    ASSERT_EQ(RoundTrip(dir / "old-arrow.bin", old, in), XERR_NONE);
    ASSERT_EQ(in.GetAnnoList().size(), 1u);
    auto arrow = std::dynamic_pointer_cast<ArrowOverlay>(in.GetAnnoList()[0]);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->GetArrowStyle().GetTips(), 2);
    EXPECT_EQ(arrow->GetArrowStyle().GetTipSize(), 25);
    EXPECT_DOUBLE_EQ(arrow->GetArrowStyle().GetLineWidth(), 3.5);
    EXPECT_EQ(arrow->GetEdge(1), LPoint(40, 50));
}

// The texts are compared to the letter, including the two blanks before "1.0". With tips 2 the end
// points swap places in the text, as the tip sits at the first point; the tip size is named for
// the double arrow and not for the others tested here.
TEST_F(AnnotationTest, DescriptionsNameKindPointsAndWidth)
{
    EXPECT_EQ(Arrow(LPoint(10, 20), LPoint(30, 40), 1)->GetDescription().StdString(),
              "arrow from (10,20) to (30,40), line width =  1.0");
    EXPECT_EQ(Arrow(LPoint(10, 20), LPoint(30, 40), 2)->GetDescription().StdString(),
              "arrow from (30,40) to (10,20), line width =  1.0");
    EXPECT_EQ(Arrow(LPoint(10, 20), LPoint(30, 40), 3)->GetDescription().StdString(),
              "double arrow from (10,20) to (30,40), tip size = 10, line width =  1.0");
    EXPECT_EQ(Arrow(LPoint(1, 2), LPoint(3, 4), 0)->GetDescription().StdString(),
              "line from (1,2) to (3,4), line width =  1.0");
    EXPECT_EQ(Placed(std::make_shared<LayoutRectangleOverlay>(false), 5, 6, 10, 20)
                  ->GetDescription()
                  .StdString(),
              "rectangle (5,6)-(15,26)");
    // The fixed ratio turns the word "ellipse" into "circle"; a print area further down still
    // describes itself as a rectangle.
    EXPECT_EQ(Placed(std::make_shared<LayoutEllipseOverlay>(true), 0, 0, 8, 8)
                  ->GetDescription()
                  .StdString(),
              "circle (0,0)-(8,8)");
    EXPECT_EQ(
        Placed(std::make_shared<PrintAreaOverlay>(), 1, 1, 2, 2)->GetDescription().StdString(),
        "rectangle (1,1)-(3,3)");
}

// The expected counts fit the circumference rounded up to a multiple of four: a diameter of 6
// gives 18.85 and so 20 edges, 3 gives 9.42 and so 12. Small shapes stay at 8 edges and the 500 x
// 300 one at 72.
TEST_F(AnnotationTest, EllipsePolygonHasAsManyEdgesAsItsSizeAsks)
{
    struct Case
    {
        double w, h;
        uint32_t edges;
    } cases[] = {{1, 1, 8}, {6, 6, 20}, {3, 3, 12}, {500, 300, 72}, {2, 2, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(
            Placed(std::make_shared<LayoutEllipseOverlay>(false), 0, 0, c.w, c.h)->GetEdgeCount(),
            c.edges)
            << c.w << " x " << c.h;
}

// The size is a tolerance around the point: 2 units off the line is a hit with a tolerance of 3,
// while 4 units off is not. The rectangle form asks whether the line passes through: y = 0 lies
// within -5 to 5 but not within 5 to 10.
TEST_F(AnnotationTest, ArrowHitsNearItsLine)
{
    auto arrow = Arrow(LPoint(0, 0), LPoint(100, 0), 1);
    EXPECT_TRUE(arrow->IsHit(LPoint(50, 2), LSize(3, 3)));
    EXPECT_FALSE(arrow->IsHit(LPoint(50, 4), LSize(3, 3)));
    EXPECT_TRUE(arrow->IsHit(LRect(40, -5, 60, 5)));
    EXPECT_FALSE(arrow->IsHit(LRect(40, 5, 60, 10)));
    // Both ends coincide, so the line has no length and no direction. The hit test has to cope
    // with that and fall back on closeness: (6,6) is 1 away in x and y, within the tolerance of 2.
    auto dot = Arrow(LPoint(5, 5), LPoint(5, 5), 1);
    EXPECT_TRUE(dot->IsHit(LPoint(6, 6), LSize(2, 2)));
}

TEST_F(AnnotationTest, MouseModesCreateTheirShapesAndOnlyOnePrintArea)
{
    AnnotationDocData data(nullptr, AnnotationDocData::XID, nullptr);
    // A style with both tips, so that the line of mode 2013, which must have none, can be told
    // from an arrow that merely copied the style.
    data.GetArrowStyle().SetTips(3);
    struct Case
    {
        unsigned short mode;
        OvrType type;
    } cases[] = {{2011, 1002}, {2012, 1001}, {2013, 1001}, {2014, 1004},
                 {2015, 1004}, {2016, 1003}, {2017, 1009}, {2028, 4002}};
    for (const Case& c : cases) {
        // The overlays of this loop are not put into the list. That is why mode 2028 can still
        // make a print area further down: the limit of one looks at the list.
        const OverlayPtr o = data.NewOverlayFor(c.mode);
        ASSERT_TRUE(o) << c.mode;
        EXPECT_EQ(o->GetType(), c.type) << c.mode;
    }
    EXPECT_FALSE(data.NewOverlayFor(2018));
    auto line = std::dynamic_pointer_cast<ArrowOverlay>(data.NewOverlayFor(2013));
    // Modes 2012 and 2013 make the same type; the line is an arrow whose own copy of the style has
    // its tips set to 0.
    EXPECT_EQ(line->GetArrowStyle().GetTips(), 0);
    EXPECT_EQ(data.GetArrowStyle().GetTips(), 3) << "the stored style keeps its tips";
    EXPECT_TRUE(data.NewOverlayFor(2014)->HasFixedRatio());
    EXPECT_EQ(data.NewOverlayFor(2028)->GetOvrLabel().GetText().StdString(), "PA");

    // A new overlay is taken into the list, selected alone.
    OverlayEvent accept(data.NewOverlayFor(2028), OVREVT_ACCEPT, 0);
    EXPECT_EQ(data.OverlayEventHandler(&accept), 1);
    ASSERT_EQ(data.GetAnnoList().size(), 1u);
    EXPECT_TRUE(data.GetAnnoList()[0]->IsSelected());
    EXPECT_TRUE(data.HasPrintArea());
    EXPECT_FALSE(data.NewOverlayFor(2028)) << "a second print area is refused";
}

// Angles are in tenths of a degree and stay within one turn of 3600. The style moves against the
// change of the reference angle: 300 - 900 = -600, that is 3000; then 3000 - (2700 - 900) = 1200;
// and back at 0, 1200 + 2700 = 3900, that is 300.
TEST_F(AnnotationTest, TextAngleFollowsTheImageOrientation)
{
    AnnotationDocData data(nullptr, AnnotationDocData::XID, nullptr);
    data.GetTextStyle().SetAngle(300);
    data.ImgOrientationChanged(2); // a quarter turn: 900
    EXPECT_EQ(data.GetReferenceAngle(), 900);
    EXPECT_EQ(data.GetTextStyle().GetAngle(), 3000);
    data.ImgOrientationChanged(3); // mirrored as well: 2700
    EXPECT_EQ(data.GetReferenceAngle(), 2700);
    EXPECT_EQ(data.GetTextStyle().GetAngle(), 1200);
    data.ImgOrientationChanged(0);
    EXPECT_EQ(data.GetTextStyle().GetAngle(), 300) << "back to the start exactly";
    data.ImgOrientationChanged(7);
    // The reference angle itself is not reduced to one turn: 4500 is 3600 + 900.
    EXPECT_EQ(data.GetReferenceAngle(), 4500);
    data.ImgOrientationChanged(6);
    EXPECT_EQ(data.GetReferenceAngle(), 2700);
}

TEST_F(AnnotationTest, DeletingMarksChangedOnlyWhenTheCountChanges)
{
    AnnotationDocData data(nullptr, AnnotationDocData::XID, nullptr);
    data.GetAnnoList().push_back(Arrow(LPoint(0, 0), LPoint(5, 5), 1));
    // With nothing selected the event still returns 1. The result says that the event was handled,
    // not that something was removed, so the list's size has to be checked.
    OverlayEvent nothing(OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(data.OverlayEventHandler(&nothing), 1);
    EXPECT_EQ(data.GetAnnoList().size(), 1u);
    data.GetAnnoList()[0]->SetSelected(true);
    OverlayEvent selected(OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(data.OverlayEventHandler(&selected), 1);
    EXPECT_TRUE(data.GetAnnoList().empty());
}

TEST_F(AnnotationTest, CountsNameAllSelectedAndTheSelectedTextsAndArrows)
{
    // Of an arrow, a text, a rectangle, a distance and a second arrow, all
    // but the second arrow selected: five annotations, four selected, two
    // of them with properties (the text and the first arrow). The counts
    // add to what the record holds, and the paste permission is kept.
    AnnotationDocData data(nullptr, AnnotationDocData::XID, nullptr);
    AnnotationList& list = data.GetAnnoList();
    for (OvrType type :
         {OvrType(1001), OvrType(1002), OvrType(1004), OvrType(1009), OvrType(1001)}) {
        OverlayPtr o = list.CreateOverlay(type);
        ASSERT_TRUE(o) << type;
        list.push_back(o);
    }
    // Written as i + 1 < size so that the unsigned size is not lowered below zero for an empty
    // list.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        list[i]->SetSelected(true);
    PasteOverlaysCommand::CountRecord counts;
    counts.counts[0] = 1;
    counts.extra = 1;
    // The record travels as an address in the integer parameter, so it has to outlive the call.
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    EXPECT_EQ(data.OverlayEventHandler(&ask), 1);
    // The handler adds and does not assign: 1 was there before and 5 annotations make 6. The
    // entries 1 to 4 started at 0 and take the 4 selected ones; the extra count goes from 1 to 3.
    EXPECT_EQ(counts.counts[0], 6);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(counts.counts[i], 4) << i;
    EXPECT_EQ(counts.extra, 3) << "the selected text and arrow";
    EXPECT_TRUE(counts.permission);
    OverlayEvent none(OVREVT_ADD_COUNTS, 0);
    EXPECT_EQ(data.OverlayEventHandler(&none), 1) << "no record, nothing counted";
}
