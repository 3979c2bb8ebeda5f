// Polygon and freehand regions: the fill against skimage, the ellipse
// outline length against shapely, edits and their limits (the 65,535-point
// cap of the stored count), freehand tracks, and the model points through
// an evaluation file and a damaged one.
#include "data2d/region/polygon_editor.h"
#include "data2d/region/polygon_overlay.h"
#include "data2d/region/reg_overlay_list.h"
#include "data2d/tests/region_test_util.h"
#include "image/lines/line_list_util.h"
#include "image/tests/image_test_util.h"
#include "overlay/tests/editor_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using namespace regiontest;

// Builds an overlay through SetPoints. The check is EXPECT because ASSERT needs a function
// returning void, so a refused list is reported and the test goes on with the overlay as SetPoints
// left it.
std::shared_ptr<PolygonOverlay> Polygon(const std::vector<LPoint>& points)
{
    auto p = std::make_shared<PolygonOverlay>();
    EXPECT_TRUE(p->SetPoints(points));
    return p;
}

// Writes one "x y" pair per line, the layout numpy.loadtxt reads in both scripts. The first point
// is not repeated at the end: the scripts close the outline themselves.
std::string PointsText(const std::vector<LPoint>& points)
{
    std::ostringstream s;
    for (const LPoint& p : points)
        s << p.X() << ' ' << p.Y() << '\n';
    return s.str();
}

// skimage's fill of the polygon (pixel centres inside) against ours: every
// pixel skimage fills is ours; the pixels only we fill lie on the outline
// (within half a pixel's diagonal of a side, as our fill includes the
// boundary pixels its line rule traces). Prints "ok" or what differs.
const char* kSkimageScript = R"(
import sys, numpy
from skimage.draw import polygon
pts = numpy.loadtxt(sys.argv[1], ndmin=2)
runs = numpy.loadtxt(sys.argv[2], ndmin=2, dtype=int)
W = H = 200
ours = numpy.zeros((H, W), dtype=bool)
for y, xs, xe in runs: ours[y, xs:xe + 1] = True
rr, cc = polygon(pts[:, 1], pts[:, 0], (H, W))
ref = numpy.zeros((H, W), dtype=bool)
ref[rr, cc] = True
def dist(px, py):
    best = 1e9
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]; bx, by = pts[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5)
    return best
missing = numpy.argwhere(ref & ~ours)
extra = [(y, x) for y, x in numpy.argwhere(ours & ~ref) if dist(x, y) > 0.7072]
print('ok' if len(missing) == 0 and not extra else 'missing %d extra %s' % (len(missing), extra[:5]))
)";

// repr prints enough digits to get the same double back, so reading the text with std::stod costs
// no precision and the tight tolerance of the length test holds.
const char* kShapelyScript = R"(
import sys, numpy
from shapely.geometry import Polygon
pts = numpy.loadtxt(sys.argv[1], ndmin=2)
print(repr(Polygon(pts).length))
)";

// Runs three outlines through both fills: a triangle, an L with one inward corner and a ten-point
// star with several. All coordinates stay below 200, the side of the arrays the script allocates;
// a larger shape would need W and H raised too.
TEST(PolygonRegion, FillAgreesWithSkimage)
{
    TempDir dir;
    const std::vector<std::vector<LPoint>> shapes = {
        {LPoint(10, 10), LPoint(120, 30), LPoint(60, 150)},
        {LPoint(20, 20), LPoint(180, 20), LPoint(180, 40), LPoint(40, 40), LPoint(40, 170),
         LPoint(20, 170)},
        {LPoint(100, 5), LPoint(130, 90), LPoint(195, 100), LPoint(135, 130), LPoint(150, 195),
         LPoint(100, 150), LPoint(50, 195), LPoint(65, 130), LPoint(5, 100), LPoint(70, 90)},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        auto p = Polygon(shapes[i]);
        ImageLineList list;
        p->BuildLineList(list);
        WriteBytes(dir / "pts.txt", PointsText(shapes[i]));
        WriteBytes(dir / "runs.txt", RunsText(list));
        const std::string out =
            imagetest::Python(dir, kSkimageScript, (dir / "pts.txt") + " " + (dir / "runs.txt"));
        EXPECT_EQ(out, "ok\n") << "shape " << i;
    }
}

// Both sides measure the closed polygon through e.Points(), not the analytic circumference of an
// ellipse. That is why a relative tolerance of 1e-12 is possible.
TEST(PolygonRegion, EllipseOutlineLengthAgreesWithShapely)
{
    TempDir dir;
    EllipseOverlay e;
    Place(e, LRect(3, 7, 90, 50));
    WriteBytes(dir / "pts.txt", PointsText(e.Points()));
    const std::string out = imagetest::Python(dir, kShapelyScript, dir / "pts.txt");
    // Throws when the output does not begin with a number, so a script that failed ends the test
    // here.
    const double want = std::stod(out);
    EXPECT_NEAR(e.CalcPerimeter(), want, want * 1e-12) << out;
}

TEST(PolygonRegion, EditsAndTheirLimits)
{
    auto tri = Polygon({LPoint(0, 0), LPoint(10, 0), LPoint(0, 10)});
    tri->RemoveEdge(1);
    EXPECT_EQ(tri->GetEdgeCount(), 3u) << "never below a triangle";

    auto sq = Polygon({LPoint(0, 0), LPoint(10, 0), LPoint(10, 10), LPoint(0, 10)});
    // With four points the valid indexes are 0 to 3, so 4 is the first one past the end.
    sq->RemoveEdge(4);
    EXPECT_EQ(sq->GetEdgeCount(), 4u) << "beyond the last point";
    sq->RemoveEdge(2);
    EXPECT_EQ(sq->Points(), (std::vector<LPoint>{LPoint(0, 0), LPoint(10, 0), LPoint(0, 10)}));

    // The removal above left three points. Index 4 is therefore count + 1 and refused, while index
    // 3 in the next call equals the count and appends.
    sq->InsertEdge(4, LPoint(5, 5));
    EXPECT_EQ(sq->GetEdgeCount(), 3u) << "count + 1 does nothing";
    sq->InsertEdge(3, LPoint(-5, 5));
    EXPECT_EQ(sq->GetEdge(3), LPoint(-5, 5)) << "count appends";
    // The points are now (0, 0), (10, 0), (0, 10) and (-5, 5): the appended one pulls the left
    // edge to -5, and the other edges stay.
    EXPECT_EQ(sq->GetBounds(false), LRect(-5, 0, 10, 10));
    sq->InsertEdge(0, LPoint(1, -3));
    EXPECT_EQ(sq->GetEdge(0), LPoint(1, -3));
    sq->SetEdge(1, LPoint(2, 2));
    EXPECT_EQ(sq->GetEdge(1), LPoint(2, 2));
    sq->SetEdge(9, LPoint(2, 2));
    EXPECT_EQ(sq->GetEdgeCount(), 5u) << "beyond the count changes nothing";

    // The outline follows the transform; the model points stay.
    sq->MoveBy(LPoint(100, 50));
    // Edges are read in moved coordinates: (1, -3) plus (100, 50) gives (101, 47), while the
    // stored model point is still (1, -3).
    EXPECT_EQ(sq->GetEdge(0), LPoint(101, 47));
    EXPECT_EQ(sq->GetPolyPoints().Points()[0], LPoint(1, -3));
    // Edges are also written in moved coordinates: (100, 50) less the move of (100, 50) is stored
    // as (0, 0).
    sq->SetEdge(0, LPoint(100, 50));
    EXPECT_EQ(sq->GetPolyPoints().Points()[0], LPoint(0, 0)) << "through the inverse transform";

    // The stored count is 16 bits: the points are capped at 65,535.
    std::vector<LPoint> many(PolyPoints::MaxPoints);
    // Lays the points out in rows of 300, so no two are equal; the last, index 65,534, is (134,
    // 218).
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = LPoint(int32_t(i % 300), int32_t(i / 300));
    auto big = std::make_shared<PolygonOverlay>();
    ASSERT_TRUE(big->SetPoints(many));
    // Tries both ways past the cap: setting the index just after the last point, and inserting at
    // 0, a position that is valid in itself.
    big->SetEdge(uint32_t(many.size()), LPoint(1, 1));
    big->InsertEdge(0, LPoint(1, 1));
    EXPECT_EQ(big->GetEdgeCount(), PolyPoints::MaxPoints) << "no edit goes beyond the cap";
    // Makes 65,536 points, a number that would wrap to 0 in a 16-bit count. SetPoints has to
    // refuse the whole list.
    many.push_back(LPoint(0, 0));
    EXPECT_FALSE(big->SetPoints(many));

    // Covers two kinds of duplicate: the neighbouring (5, 0) pair, and the trailing (0, 0) points,
    // which repeat the first point across the closing side. Six points become three.
    auto dup = Polygon(
        {LPoint(0, 0), LPoint(5, 0), LPoint(5, 0), LPoint(5, 5), LPoint(0, 0), LPoint(0, 0)});
    dup->RemoveDuplicates();
    EXPECT_EQ(dup->Points(), (std::vector<LPoint>{LPoint(0, 0), LPoint(5, 0), LPoint(5, 5)}));
}

TEST(PolygonRegion, FreehandTracksAndVertexKeys)
{
    ovrtest::Canvas canvas(200, 200, 0);
    // Plays a track straight through the freehand classes, without a window. The start point is
    // set before the editor is built, and the inner block destroys the action before EndTrack. The
    // result is read from the working copy, not from f. steps must not be empty.
    auto track = [&](const std::vector<LPoint>& steps) {
        auto f = std::make_shared<FreeHandOverlay>();
        f->MoveTo(steps.front());
        FreeHandEditor editor(canvas.out, f);
        {
            FreeHandAction action(editor, steps.front());
            for (size_t i = 1; i < steps.size(); ++i)
                action.drag(steps[i]);
        }
        editor.EndTrack();
        return std::dynamic_pointer_cast<PolygonOverlay>(editor.GetWorkingCopy())->Points();
    };
    std::vector<LPoint> line;
    for (int x = 10; x <= 60; ++x)
        line.emplace_back(x, 20);
    EXPECT_EQ(track(line).size(), 2u) << "a straight track is one side";
    std::vector<LPoint> ell;
    for (int x = 10; x <= 60; ++x)
        ell.emplace_back(x, 20);
    for (int y = 21; y <= 70; ++y)
        ell.emplace_back(60, y);
    // Each vertex takes the track's point before the next step, so the
    // corner lands one pixel before the bend.
    EXPECT_EQ(track(ell), (std::vector<LPoint>{LPoint(10, 20), LPoint(59, 20), LPoint(60, 69)}))
        << "an L-shaped track bends once";
    // The step to x = 5 passes the start at x = 10, which adds the vertex. The vertex is (20, 10),
    // not the turning point (30, 10), and the end is (5, 10), one step before the last.
    std::vector<LPoint> back = {LPoint(10, 10), LPoint(20, 10), LPoint(30, 10), LPoint(5, 10),
                                LPoint(0, 10)};
    EXPECT_EQ(track(back), (std::vector<LPoint>{LPoint(10, 10), LPoint(20, 10), LPoint(5, 10)}))
        << "turning back past the anchor in x adds a vertex";

    // Insert on the side under the pointer, Delete at a vertex handle.
    auto sq = Polygon({LPoint(20, 20), LPoint(100, 20), LPoint(100, 100), LPoint(20, 100)});
    PolygonEditor editor(canvas.out, sq);
    auto work = [&] { return std::dynamic_pointer_cast<PolygonOverlay>(editor.GetWorkingCopy()); };
    // The pointer is two pixels below the top side at y = 20. The new vertex takes the pointer's
    // own position, (60, 22), rather than the nearest point on the side.
    EXPECT_TRUE(editor.InsertAt(canvas.out.toDevice(LPoint(60, 22))));
    EXPECT_EQ(work()->GetEdge(1), LPoint(60, 22));
    EXPECT_FALSE(editor.InsertAt(canvas.out.toDevice(LPoint(60, 60)))) << "no side near";
    // The insertion moved the later vertices up by one, so (100, 100) is now index 3. The pointer
    // is three pixels off in x and in y and still hits it.
    EXPECT_EQ(editor.VertexAt(canvas.out.toDevice(LPoint(103, 97))), 3);
    // Five vertices allow two removals; the third would go below a triangle and is refused.
    EXPECT_TRUE(editor.RemoveAt(canvas.out.toDevice(LPoint(100, 100))));
    EXPECT_TRUE(editor.RemoveAt(canvas.out.toDevice(LPoint(60, 22))));
    EXPECT_FALSE(editor.RemoveAt(canvas.out.toDevice(LPoint(20, 20)))) << "a triangle stays";
    EXPECT_EQ(work()->GetEdgeCount(), 3u);
    EXPECT_EQ(sq->GetEdgeCount(), 4u) << "the editor edits a working copy";
}

// Creation and point editing with the mouse, through a document window.
class PolygonMouse : public edittest::EditorFixture
{
protected:
    using DP = SV::T_POINT<short>;
    void Down(short x, short y, bool twice = false)
    {
        SV::TestSupport::MouseDown(*window, DP(x, y), SV::MOUSE_LEFT, twice);
    }
    void Up(short x, short y) { SV::TestSupport::MouseUp(*window, DP(x, y), SV::MOUSE_LEFT); }
    void Move(short x, short y, uint16_t buttons = 0)
    {
        SV::TestSupport::MouseMove(*window, DP(x, y), buttons);
    }
    // With twice set, only the second press of a double click is sent. A full double click is a
    // plain Click followed by Click(x, y, true) at the same place.
    void Click(short x, short y, bool twice = false)
    {
        Down(x, y, twice);
        Up(x, y);
    }
    // The creation starts on the first press, as a region tool starts it.
    PolygonEditor* Create(const std::shared_ptr<PolygonOverlay>& shape, short x, short y)
    {
        shape->StateSet(OVRSTATE_ACTIVE, true);
        // The press comes before the editor exists, so the creation begins with the button down
        // and each test must send the matching Up or drag. The cast gives null if Edit yields no
        // polygon editor, hence the callers' ASSERT_NE.
        Down(x, y);
        return dynamic_cast<PolygonEditor*>(Edit(shape, OVREDIT_CREATE_DRAG));
    }
    // Asks for the current editor at each call, so it gives an empty list once the editing has
    // ended.
    std::vector<LPoint> WorkPoints() const
    {
        auto* editor = Current();
        if (!editor) return {};
        return std::dynamic_pointer_cast<PolygonOverlay>(editor->GetWorkingCopy())->Points();
    }
};

TEST_F(PolygonMouse, ClicksPlacePointsAndADoubleClickEndsTheCreation)
{
    PolygonEditor* editor = Create(std::make_shared<PolygonOverlay>(), 30, 30);
    ASSERT_NE(editor, nullptr);
    Up(30, 30);
    // The placed count covers fixed points only. While the mouse moves, the working copy holds one
    // more, the point that follows the pointer.
    EXPECT_EQ(editor->GetPlacedCount(), 1);
    Move(100, 30);
    EXPECT_EQ(WorkPoints(), (std::vector<LPoint>{LPoint(30, 30), LPoint(100, 30)}))
        << "the next point follows the mouse between the clicks";
    Click(100, 30);
    Move(60, 90);
    Click(60, 90);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_CREATE_DRAG);
    Click(60, 90, true);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    EXPECT_EQ(WorkPoints(), (std::vector<LPoint>{LPoint(30, 30), LPoint(100, 30), LPoint(60, 90)}))
        << "the points of the double click are removed as duplicates";

    // Point editing: a press within 5 pixels of a vertex drags it, a press
    // elsewhere on the shape moves it, a double click on a side inserts.
    Drag(DP(104, 34), DP(120, 40));
    // The press was four pixels off the vertex in x and y. The vertex ends exactly at the release
    // point, so that offset is not kept: keeping it would give (116, 36).
    EXPECT_EQ(WorkPoints()[1], LPoint(120, 40));
    // This press is inside the triangle and far from its vertices, so the whole shape moves by (1,
    // 1). The first side now runs from (31, 31) to (121, 41), which the double click below relies
    // on.
    Drag(DP(55, 40), DP(56, 41));
    EXPECT_EQ(WorkPoints()[0], LPoint(31, 31)) << "moved as a whole";
    Click(45, 31, true);
    ASSERT_EQ(WorkPoints().size(), 4u);
    EXPECT_EQ(WorkPoints()[1], LPoint(45, 31)) << "a vertex on the first side";

    // Return finishes the editing and hands the shape to the client's list; until then the points
    // were read from the working copy.
    Key(SV::KEY_RETURN);
    ASSERT_EQ(client.list.size(), 1u);
    auto* made = dynamic_cast<PolygonOverlay*>(client.list.front().get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetEdgeCount(), 4u);
}

TEST_F(PolygonMouse, DragsDrawSidesAndACancelledDragEndsWithMoreThanTwoPoints)
{
    PolygonEditor* editor = Create(std::make_shared<PolygonOverlay>(), 20, 20);
    ASSERT_NE(editor, nullptr);
    // Passing the left button makes this a drag, unlike the plain moves between clicks. The press
    // fixed the first point and the release fixes the second.
    Move(80, 20, SV::MOUSE_LEFT);
    Up(80, 20);
    EXPECT_EQ(editor->GetPlacedCount(), 2) << "the release after a drag fixes a point";
    Move(50, 70);
    Click(50, 70);
    // The right button cancels the drag: with three points placed the
    // polygon is done.
    SV::TestSupport::MouseDown(*window, DP(50, 70), SV::MOUSE_RIGHT);
    // The editor must be the same object still, as the pointer taken at the creation is used again
    // below.
    ASSERT_EQ(Current(), editor);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    EXPECT_EQ(WorkPoints(), (std::vector<LPoint>{LPoint(20, 20), LPoint(80, 20), LPoint(50, 70)}));
}

TEST_F(PolygonMouse, ADoubleClickAfterOnePointDoesNotEndTheCreation)
{
    PolygonEditor* editor = Create(std::make_shared<PolygonOverlay>(), 40, 40);
    ASSERT_NE(editor, nullptr);
    Up(40, 40);
    Click(40, 40, true);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_CREATE_DRAG);
    // The second press of the double click counts as a placed point too, but two points make no
    // polygon, so the creation goes on.
    EXPECT_EQ(editor->GetPlacedCount(), 2);
}

TEST_F(PolygonMouse, AFreehandTrackIsScaledAtOnceAndAClickCreatesNothing)
{
    auto shape = std::make_shared<FreeHandOverlay>();
    PolygonEditor* editor = Create(shape, 10, 20);
    ASSERT_NE(editor, nullptr);
    // Takes the same one-pixel steps as the L-shaped track in FreehandTracksAndVertexKeys, so the
    // mouse path must give the same three points. Coarser steps would shift the corner, since a
    // vertex lands one step before the bend.
    for (short x = 11; x <= 60; ++x)
        Move(x, 20, SV::MOUSE_LEFT);
    for (short y = 21; y <= 70; ++y)
        Move(60, y, SV::MOUSE_LEFT);
    Up(60, 70);
    ASSERT_EQ(Current(), editor);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_SCALE);
    EXPECT_EQ(WorkPoints(), (std::vector<LPoint>{LPoint(10, 20), LPoint(59, 20), LPoint(60, 69)}));
    Key(SV::KEY_RETURN);
    EXPECT_EQ(client.list.size(), 1u);

    // Press and release without a move between them: the editor goes away and the list keeps just
    // the first track.
    Create(std::make_shared<FreeHandOverlay>(), 100, 100);
    Up(100, 100);
    EXPECT_EQ(window->GetXEditor(), nullptr) << "a click alone ends the editing";
    EXPECT_EQ(client.list.size(), 1u);
}

TEST(PolygonRegion, OutlinesBeyondAnyImageFillNothing)
{
    // Coordinates of a damaged file: the fill would overflow, ask for rows
    // by the billion or count more pixels than 32 bits hold.
    for (const std::vector<LPoint>& pts :
         {std::vector<LPoint>{LPoint(0, 0), LPoint(2, -2147483647), LPoint(3, 3)},
          std::vector<LPoint>{LPoint(0, 0), LPoint(10, 0), LPoint(5, 2000000)},
          std::vector<LPoint>{LPoint(0, 0), LPoint(1000000, 0), LPoint(1000000, 3000),
                              LPoint(0, 3000)}}) {
        // The first outline spans 2,147,483,650 rows' distance, more than a signed 32-bit value
        // holds. The second needs 2,000,001 rows. The third covers 1,000,001 * 3,001 =
        // 3,001,003,001 pixels, above the 2,147,483,647 limit.
        auto p = Polygon(pts);
        ImageLineList list;
        p->BuildLineList(list);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // The accepted side of the row limit: y from 0 to 1,000,000 is 1,000,001 rows with at least
    // one run each.
    auto fine = Polygon({LPoint(0, 0), LPoint(10, 0), LPoint(5, 1000000)});
    ImageLineList list;
    fine->BuildLineList(list);
    EXPECT_GT(list.GetCount(), 1000000);
    auto wide = Polygon({LPoint(0, 0), LPoint(1000000, 0), LPoint(1000000, 2000), LPoint(0, 2000)});
    ImageLineList all;
    wide->BuildLineList(all);
    // Both ends of a side count, hence the + 1 in each factor. The product, 2,001,002,001, still
    // fits a signed 32-bit int, in the list and in this expression.
    EXPECT_EQ(all.GetArea(), 1000001 * 2001) << "the most pixels a list counts, nearly";
}

class PolygonRaw : public RegionRawTest
{
};

TEST_F(PolygonRaw, IntegratesItsFilledPixels)
{
    // The integral of a polygon is the sum over its line list's pixels.
    GreyValues g = RandomImage(64, 64, 7);
    auto raw = Load(g);
    ASSERT_TRUE(raw);
    auto p = Polygon({LPoint(5, 5), LPoint(60, 12), LPoint(30, 58), LPoint(8, 40)});
    ImageLineList list;
    p->BuildLineList(list);
    double sum = 0;
    // Counts each pixel once even if runs of the list should overlap, so the sum does not depend
    // on how the fill is cut into runs.
    std::set<std::pair<int, int>> pixels;
    for (const ImageLineSegment& r : list)
        for (int32_t x = r.GetXs(); x <= r.GetXe(); ++x)
            if (pixels.insert({x, r.GetY()}).second) sum += g.at(x, r.GetY());
    p->Integrate(*raw);
    EXPECT_EQ(p->GetArea(), double(pixels.size()));
    // Exact equality is sound here: the grey values are whole numbers and their sum over 64 by 64
    // pixels is far below what a double holds exactly.
    EXPECT_EQ(p->GetIntegral(), sum);
    EXPECT_EQ(p->GetTypeString(), "Polygon");
    EXPECT_TRUE(FreeHandOverlay().IsA(OVRTYPE_REG_POLYGON));
}

TEST(PolygonRegionStorage, ModelPointsRoundTripAndDamagedPointsLoadEmpty)
{
    TempDir dir;
    RegOverlayList out;
    auto p = Polygon({LPoint(1, 2), LPoint(30, 4), LPoint(15, 40)});
    // The move makes the model points and the visible ones differ: (1, 2) shows as (11, 12).
    // Without it the two comparisons in the loop could not tell a lost transform from a stored
    // one.
    p->MoveBy(LPoint(10, 10));
    p->SetName(SV::String("poly"), SV::String());
    auto f = std::make_shared<FreeHandOverlay>();
    f->SetPoints({LPoint(0, 0), LPoint(9, 0), LPoint(9, 9), LPoint(3, 7)});
    out.push_back(p);
    out.push_back(f);
    RegOverlayList in;
    ovrtest::Holder a = RegionBlock(out), b = RegionBlock(in);
    ASSERT_EQ(ovrtest::RoundTrip(dir / "poly", a, b), XERR_NONE);
    ASSERT_EQ(in.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* o = dynamic_cast<PolygonOverlay*>(in[i].get());
        auto* w = dynamic_cast<PolygonOverlay*>(out[i].get());
        ASSERT_TRUE(o) << i;
        // Both shapes pass the cast to PolygonOverlay, so the type is what shows that the freehand
        // region did not come back as a plain polygon.
        EXPECT_EQ(o->GetType(), w->GetType()) << i;
        EXPECT_EQ(o->GetPolyPoints().Points(), w->GetPolyPoints().Points()) << i;
        EXPECT_EQ(o->Points(), w->Points()) << i;
    }
    EXPECT_EQ(dynamic_cast<PolygonOverlay*>(in[0].get())->GetName(), "poly");

    // A count the payload cannot hold: the points are emptied, no crash.
    unsigned short count = 9;
    // Two values make one point, while the count written before them announces nine.
    int32_t pairs[2] = {1, 2};
    ovrtest::Holder bad([&](XLoadList* l, short) {
        l->Registrate(1, XLoadList::LoaderLink([&](XLoader* w, void*) {
                          w->WriteWordItem(&count, 1);
                          w->WriteLongItem(pairs, 2);
                      }));
    });
    PolyPoints points;
    // Starts with three points, so an empty result proves that Read cleared them and not that
    // nothing was ever there.
    points.Points().assign(3, LPoint(5, 5));
    // A value Read is not expected to return, so the check for 0 also shows that the read callback
    // ran. Both holders register under 1 so that the reader is given the writer's block.
    int result = -1;
    ovrtest::Holder read([&](XLoadList* l, short) {
        l->Registrate(1,
                      XLoadList::LoaderLink([&](XLoader* r, void*) { result = points.Read(r); }));
    });
    (void)ovrtest::RoundTrip(dir / "bad", bad, read);
    // A damaged count is not reported as an error: Read returns 0 and the emptied points are the
    // only sign.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(points.size(), 0u);
}

} // namespace
