// The edit cycle of the evaluation's array and template placement: a new
// frame drawn in two drags, grid lines pulled, a turn about a moved centre
// taken into the grid, spotting descriptions turned into slide settings in
// every length unit, templates placed at an offset from the image corner in
// every display orientation, rescaled between resolutions and accepted
// where they were placed.
#include "array/display/array_overlays.h"
#include "array/display/grid_editors.h"
#include "array/display/grid_template_overlay.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_template_data.h"
#include "array/tests/grid_test_util.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "overlay/tests/editor_test_util.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

using namespace edittest;
using gridtest::LRect;
using gridtest::LSize;
using OverlayList = std::vector<std::shared_ptr<XOverlayData>>;

// Shares ownership with the root field, so the matrix outlives a change of the grid. The cast is
// unchecked and expects a field matrix under the root; an emptied grid gives a null pointer.
std::shared_ptr<GridFieldMatrix> Top(GridArray& grid)
{
    return std::static_pointer_cast<GridFieldMatrix>(grid.GetField().GetEntry());
}

// Four blocks of nine spots, 36 in all, laid out in the given outline. The counts in the tests
// below (36, 27, 64) build on this; the default radius of 2 gives spots of diameter 5.
std::unique_ptr<GridData> Grid(const LRect& outline, double radius = 2)
{
    return gridtest::OneLevel<GridData>(
        gridtest::Fields(2, 2), [radius](short, short) { return gridtest::Spotting(3, 3, radius); },
        outline);
}

double Distance(const LPoint& a, const LPoint& b)
{
    // The first operand is converted to double, so the subtraction cannot overflow in 32 bits.
    return std::hypot(double(a.X()) - b.X(), double(a.Y()) - b.Y());
}

TEST(TemplatePlacement, OffsetAndPlacementAreInverseInEveryOrientation)
{
    // The example: image (0, 0, 99, 199), template (10, 20, 39, 59), op 3.
    const LRect image(0, 0, 99, 199);
    const LRect rect(10, 20, 39, 59);
    // Under op 3 the offset is measured from the far sides with the axes exchanged: x is 199 - 59
    // = 140 from the bottom edges and y is 99 - 39 = 60 from the right ones.
    EXPECT_EQ(GridTemplateOverlay::OffsetFromImageCorner(3, image, rect), LPoint(140, 60));
    EXPECT_EQ(GridTemplateOverlay::PlaceFromImageCorner(3, image, rect, LPoint(140, 60)),
              LPoint(10, 20));

    // The fixed seed repeats the same 200 pairs in each run, so a failing trial number can be
    // looked up again.
    std::mt19937 random(82);
    std::uniform_int_distribution<int32_t> coord(-500, 500), extent(1, 400);
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t ox = coord(random), oy = coord(random);
        const LRect o(ox, oy, ox + extent(random), oy + extent(random));
        const int32_t rx = coord(random), ry = coord(random);
        // Corners are inclusive, so an extent of 1 makes a rectangle one pixel wide, with left
        // equal to right; that smallest template is covered too.
        const LRect r(rx, ry, rx + extent(random) - 1, ry + extent(random) - 1);
        for (short op = 0; op < 8; ++op) {
            const LPoint offset = GridTemplateOverlay::OffsetFromImageCorner(op, o, r);
            const LPoint at = GridTemplateOverlay::PlaceFromImageCorner(op, o, r, offset);
            ASSERT_EQ(at, r.TopLeft()) << "op " << op << " trial " << trial;
            // Placed elsewhere and measured again: the offset comes back.
            const LPoint wanted(offset.X() + 7, offset.Y() - 3);
            const LPoint moved = GridTemplateOverlay::PlaceFromImageCorner(op, o, r, wanted);
            // Only the corner moves; the size is carried over unchanged, since the offset from a
            // far side depends on it.
            const LRect placed(moved.X(), moved.Y(), moved.X() + r.Right() - r.Left(),
                               moved.Y() + r.Bottom() - r.Top());
            ASSERT_EQ(GridTemplateOverlay::OffsetFromImageCorner(op, o, placed), wanted)
                << "op " << op;
        }
    }
}

// A template of a grid at 0.01 mm per pixel, spots of diameter 9.
std::shared_ptr<GridTemplateOverlay> TemplateOf(GridData& grid)
{
    // The resolution is set before cloning, so that the template starts with the same one. The
    // clone has a tree of its own, which lets the tests check that the grid keeps its values.
    grid.SetResUnit(ResUnit(XUNIT_MM, 0.01, 0.01));
    auto array = std::static_pointer_cast<GridArray>(grid.Clone(nullptr, nullptr, true));
    return std::make_shared<GridTemplateOverlay>(array, 1);
}

int32_t FirstDiameter(GridArray& array)
{
    // Reads the first spot in storage order. It can stand for the rest because the grids here use
    // a single spotting description.
    return gridtest::Dots(array).front()->GetDiameter();
}

TEST(TemplatePlacement, ResolutionScalesOutlineSettingsAndDescriptions)
{
    struct Case
    {
        const char* name;
        ResUnit from, to;
        // The quotient of the old and the new pixel width as plain numbers; among length units the
        // unit itself does not enter. From 0.01 to 0.02 it is 0.5, and from 0.01 (mm) to 0.005
        // (cm) it is 2. A resolution in pixels on either side, or a width of 0, leaves the sizes
        // alone.
        double factor; // 0: not scaled
    };
    const Case cases[] = {
        {"mm to mm", ResUnit(XUNIT_MM, 0.01, 0.01), ResUnit(XUNIT_MM, 0.02, 0.02), 0.5},
        {"um to mm", ResUnit(XUNIT_UM, 0.01, 0.01), ResUnit(XUNIT_MM, 0.02, 0.02), 0.5},
        {"mm to cm", ResUnit(XUNIT_MM, 0.01, 0.01), ResUnit(XUNIT_CM, 0.005, 0.005), 2.0},
        {"unknown template", ResUnit(XUNIT_PIXEL, 1, 1), ResUnit(XUNIT_MM, 0.02, 0.02), 0},
        {"empty image", ResUnit(XUNIT_MM, 0.01, 0.01), ResUnit(XUNIT_PIXEL, 0, 0), 0},
        {"zero resolution", ResUnit(XUNIT_MM, 0.0, 0.01), ResUnit(XUNIT_MM, 0.02, 0.02), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = Grid(LRect(0, 0, 399, 399), 4);
        SlideAlignmentParameter slide = grid->GetSlideAlignmentParameter();
        slide.SetSpotDiameter(200);
        slide.SetMaxDiameter(300);
        slide.SetMinDiameter(50);
        grid->SetSlideAlignmentParameter(slide);
        auto overlay = TemplateOf(*grid);
        const LRect before = overlay->GetBounds(false);
        // The description the template was cloned from. It is fetched before the scaling, to show
        // afterwards that the template got its own and did not scale this one in place.
        const std::shared_ptr<SpottingMatrixInfo> shared =
            grid->GetSpottingList().GetCount() > 0 ? grid->GetSpottingList()[0] : nullptr;
        ASSERT_NE(shared, nullptr);
        overlay->ApplyResolution(c.from, c.to, true);
        GridArray& t = *overlay->GetArray();
        EXPECT_EQ(t.GetResUnit(), c.to);
        // The position data remembers the resolution the template came with, while the array
        // itself now has that of the image.
        EXPECT_EQ(overlay->GetPositionInfo()->GetTemplateResolution(), c.from);
        // In the cases without scaling the resolution is still taken over, but the sizes must
        // stay, so the expectations are formed with a factor of 1.
        const double f = c.factor == 0 ? 1.0 : c.factor;
        EXPECT_EQ(t.GetSlideAlignmentParameter().GetSpotDiameter(), std::lround(200 * f));
        EXPECT_EQ(t.GetSlideAlignmentParameter().GetMinDiameter(), std::lround(50 * f));
        const LRect after = overlay->GetBounds(false);
        EXPECT_NEAR(after.Right(), before.Right() * f, 1.0);
        // The radius is scaled, not the diameter: with a radius of 4 the factor 0.5 gives 2 * 2 +
        // 1 = 5 and the factor 2 gives 2 * 8 + 1 = 17.
        EXPECT_NEAR(FirstDiameter(t), std::lround(2 * 4 * f + 1), 1.0);
        // The spot radius of the placement follows the common spotting.
        EXPECT_NEAR(overlay->GetPositionInfo()->GetSpotRadius(), (FirstDiameter(t) - 1) / 2.0, 0.5);
        // The grid the template came from keeps its own.
        EXPECT_EQ(shared->GetSpotRadius(), 4.0);
        EXPECT_EQ(FirstDiameter(*grid), 9);
        EXPECT_EQ(grid->GetSlideAlignmentParameter().GetSpotDiameter(), 200);
    }
}

TEST(TemplatePlacement, PositionGivesSpotDiametersAndSlideSettings)
{
    struct Case
    {
        const char* name;
        ResUnit applied;
        double radius;
        int32_t diameter, spot, maximum, minimum;
    };
    // c = (x + y) in mm * d * 500: micrometres of the spot.
    const Case cases[] = {
        {"mm", ResUnit(XUNIT_MM, 0.01, 0.01), 4.5, 10, 100, 150, 25},
        {"um", ResUnit(XUNIT_UM, 0.01, 0.01), 4.5, 10, 100, 150, 25},
        {"inch", ResUnit(XUNIT_INCH, 0.01, 0.01), 4.5, 10, 100, 150, 25},
        {"pixels count as none", ResUnit(XUNIT_PIXEL, 1, 1), 4.5, 10, 10, 15, 3},
        {"no common diameter", ResUnit(XUNIT_MM, 0.01, 0.01), -0.5, 9, 200, 300, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = Grid(LRect(0, 0, 399, 399), 4);
        SlideAlignmentParameter slide = grid->GetSlideAlignmentParameter();
        slide.SetSpotDiameter(200);
        slide.SetMaxDiameter(300);
        slide.SetMinDiameter(50);
        grid->SetSlideAlignmentParameter(slide);
        auto overlay = TemplateOf(*grid);
        auto info = std::make_shared<TemplatePositionInfo>();
        // Both resolutions are equal, so no scaling takes part: what changes in the spots comes
        // from the radius alone.
        info->SetTemplateResolution(c.applied);
        info->SetAppliedResolution(c.applied);
        info->SetSpotRadius(c.radius);
        info->SetPosition(LPoint(30, 40));
        overlay->ApplyPosition(info);
        GridArray& t = *overlay->GetArray();
        EXPECT_EQ(FirstDiameter(t), c.diameter);
        EXPECT_EQ(t.GetSlideAlignmentParameter().GetSpotDiameter(), c.spot);
        EXPECT_EQ(t.GetSlideAlignmentParameter().GetMaxDiameter(), c.maximum);
        EXPECT_EQ(t.GetSlideAlignmentParameter().GetMinDiameter(), c.minimum);
        EXPECT_EQ(overlay->GetBounds(false).TopLeft(), LPoint(30, 40));
        const LRect b = overlay->GetBounds(false);
        // The size counts both border pixels, hence the + 1 on each inclusive difference.
        EXPECT_EQ(overlay->GetPositionInfo()->GetTemplateSize(),
                  TemplatePositionInfo::LSize(b.Right() - b.Left() + 1, b.Bottom() - b.Top() + 1));
        EXPECT_EQ(FirstDiameter(*grid), 9) << "the grid's spots stay";
    }
}

TEST(GridDataEdit, SpottingSlideSettingsInEveryLengthUnit)
{
    // A spot of 20 pixels (radius 9.5) on 0.01 mm pixels: 200, 300, 50; the
    // same pixel in micrometres, centimetres or inches gives the same, a
    // resolution in pixels takes the diameter in pixels.
    struct Case
    {
        ResUnit unit;
        int32_t spot, maximum, minimum;
    };
    const Case cases[] = {
        {ResUnit(XUNIT_MM, 0.01, 0.01), 200, 300, 50},
        {ResUnit(XUNIT_UM, 0.01, 0.01), 200, 300, 50},
        {ResUnit(XUNIT_CM, 0.01, 0.01), 200, 300, 50},
        {ResUnit(XUNIT_INCH, 0.01, 0.01), 200, 300, 50},
        {ResUnit(XUNIT_PIXEL, 1, 1), 20, 30, 5},
        {ResUnit(XUNIT_PIXEL, 0, 0), 20, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.GetUnit());
        auto grid = Grid(LRect(0, 0, 399, 399));
        // The qualified call takes the version of the base class, which does not go through the
        // one in GridData that replaces and rescales the spotting description. Only the resolution
        // is changed here.
        grid->GridArray::SetResUnit(c.unit);
        auto top = Top(*grid);
        // A new spotting goes to the selected fields only; without this the overlay would have
        // nothing to change.
        top->SelectAll();
        SpottingMatrixInfoList used;
        GridSpottingOverlay overlay(top, grid->GetSpottingList(), used);
        // The edit is made on a clone, as an editor does it, and reaches the grid only through
        // DataChanged below.
        auto working = std::static_pointer_cast<GridSpottingOverlay>(overlay.clone(true));
        // The diameter is 2 * 9.5 + 1 = 20, and on pixels of 0.01 the setting becomes 0.02 * 20 *
        // 500 = 200, with 300 and 50 derived from it.
        auto spotting = gridtest::Spotting(3, 3, 9.5);
        ASSERT_TRUE(working->SetSpotting(spotting));
        ASSERT_TRUE(grid->DataChanged(*working));
        EXPECT_EQ(grid->GetSpottingInfo()->GetSpotDiameter(), 20);
        const SlideAlignmentParameter& slide = grid->GetSlideAlignmentParameter();
        EXPECT_EQ(slide.GetSpotDiameter(), c.spot);
        EXPECT_EQ(slide.GetMaxDiameter(), c.maximum);
        EXPECT_EQ(slide.GetMinDiameter(), c.minimum);
        EXPECT_EQ(FirstDiameter(*grid), 20) << "the spots took the new description";
    }
}

TEST(GridDataEdit, EditsChangeTheGridOnlyWhenTaken)
{
    auto grid = Grid(LRect(100, 100, 299, 299));
    auto top = Top(*grid);
    GridFrameOverlay frame(top, top->GetInfo());
    auto working = std::static_pointer_cast<GridFrameOverlay>(frame.clone(true));
    // Corner 2 is the one opposite corner 0, here the lower right one at (299, 299).
    working->SetEdge(2, LPoint(349, 399));
    EXPECT_EQ(grid->GetEdges()[2], LPoint(299, 299)) << "the grid waits";
    ASSERT_TRUE(grid->DataChanged(*working));
    EXPECT_EQ(grid->GetGridName(), "user defined");
    EXPECT_FALSE(grid->IsEmptyRoot());
    EXPECT_EQ(grid->GetEdges()[2], LPoint(349, 399));
    // The grid takes over the matrix of the working copy itself, not a copy of it. A later change
    // to that overlay's matrix would therefore reach the grid.
    EXPECT_EQ(grid->GetFieldMatrix(), working->GetFieldMatrix().get());

    // A deformed align overlay is carried into the matrix when taken.
    grid->SelectAll();
    OverlayList copies;
    ASSERT_TRUE(grid->CopySelected(1, copies, true));
    ASSERT_EQ(copies.size(), 1u);
    auto& align = static_cast<GridAlignOverlay&>(*copies[0]);
    const LPoint dot0 = gridtest::Dots(*grid).front()->GetPosition();
    // The move is held as a deformation in the overlay, so the spot is still where it was.
    // AcceptData applies it to the matrix, spots and corners alike: corner 0 goes from (100, 100)
    // to (110, 80).
    align.MoveBy(LPoint(10, -20));
    EXPECT_EQ(gridtest::Dots(*grid).front()->GetPosition(), dot0);
    ASSERT_TRUE(grid->AcceptData(align, false));
    EXPECT_EQ(gridtest::Dots(*grid).front()->GetPosition(), LPoint(dot0.X() + 10, dot0.Y() - 20));
    EXPECT_EQ(grid->GetEdges()[0], LPoint(110, 80));
}

TEST(GridDataEdit, CopySelectedMakesASpotOverlayForOneSpot)
{
    auto grid = Grid(LRect(0, 0, 199, 199));
    std::vector<GridDot*> dots = gridtest::Dots(*grid);
    grid->SelectAt(3, dots[0]->GetPosition(), LSize(0, 0), 0);
    ASSERT_EQ(grid->SelCount(3), 1);
    OverlayList out;
    ASSERT_TRUE(grid->CopySelected(3, out, false));
    // The kind of overlay depends on the selection: exactly one spot at level 3 gives an overlay
    // for that spot, two or more give the align overlay checked below.
    EXPECT_NE(dynamic_cast<GridDotOverlay*>(out.back().get()), nullptr);
    // The overlay refers to the spot of the grid itself, not to a copy, so it must not be used
    // after that spot is gone.
    EXPECT_EQ(static_cast<GridDotOverlay&>(*out.back()).GetDot(), dots[0]);
    grid->SelectAt(3, dots[1]->GetPosition(), LSize(0, 0), 0x1000);
    ASSERT_EQ(grid->SelCount(3), 2);
    // The same list is used again, so the new overlay is looked for at its end.
    ASSERT_TRUE(grid->CopySelected(3, out, false));
    EXPECT_EQ(dynamic_cast<GridDotOverlay*>(out.back().get()), nullptr);
    EXPECT_NE(dynamic_cast<GridAlignOverlay*>(out.back().get()), nullptr);
}

TEST(GridDataEdit, DeletingTheFrameEmptiesTheGrid)
{
    auto grid = Grid(LRect(0, 0, 199, 199));
    auto top = Top(*grid);
    GridFrameOverlay frame(top, top->GetInfo());
    // The call asks for level 3, but a frame overlay stands for the whole grid: everything goes,
    // and the level comes back as 0.
    short level = 3;
    ASSERT_TRUE(grid->DeleteData(frame, level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(grid->IsEmptyRoot());
    EXPECT_EQ(grid->TotalCount(3), 0);
    // Built without a matrix. The grid has to refuse it and report false, since there is nothing
    // to take over.
    GridAlignOverlay other(nullptr, 1, OVRTYPE_ARRAY_ALIGN);
    EXPECT_FALSE(grid->AcceptData(other, false)) << "an overlay without matrix";
}

TEST(GridDataEdit, TemplateIsAcceptedWhereItWasPlaced)
{
    auto source = Grid(LRect(0, 0, 199, 199));
    source->SetGridName(SV::String("source"));
    OverlayList out;
    ASSERT_TRUE(source->CopyTemplate(SV::String("copy"), out, nullptr, false));
    auto& templ = static_cast<GridTemplateOverlay&>(*out.back());
    EXPECT_EQ(templ.GetGridName(), "copy");
    // Moves the template only. The source stays in place, which lets the last check compare the
    // two positions spot by spot.
    templ.MoveBy(LPoint(50, 60));

    GridData target;
    // The target gets channels and a resolution of its own before the template comes, because
    // these belong to the image and must not be overwritten by those of the template.
    target.SetChannels(2);
    target.GetChannelInfo(1).SetName(SV::String("Cy5"));
    target.SetResUnit(ResUnit(XUNIT_UM, 5, 5));
    ASSERT_TRUE(target.AcceptData(templ, false));
    EXPECT_EQ(target.GetChannels(), 2);
    EXPECT_EQ(target.GetChannelInfo(1).GetName(), "Cy5");
    EXPECT_EQ(target.GetResUnit(), ResUnit(XUNIT_UM, 5, 5));
    // Here the EMPTY flag stands on a grid that has spots: it tells that the grid came from a
    // template. Whether there is a tree at all is what IsEmptyRoot answers.
    EXPECT_TRUE(target.HasAllFlags(GridEntry::EMPTY)) << "the template origin";
    EXPECT_FALSE(target.IsEmptyRoot());
    EXPECT_EQ(target.TotalCount(3), source->TotalCount(3));
    EXPECT_EQ(target.GetEdges()[0], LPoint(50, 60));
    EXPECT_EQ(gridtest::Dots(target).front()->GetPosition(),
              gridtest::Dots(*source).front()->GetPosition() + LPoint(50, 60))
        << "the spots follow the placement";
}

TEST(GridDataEdit, TemplateOfARecordWithoutMatrixIsNotPlaced)
{
    GridTemplateData record;
    XOutput output;
    // Neither a link nor a window is given; without a matrix the call has to return false before
    // it needs them.
    EXPECT_FALSE(record.EditTemplate(output, EventLink(), nullptr));
}

// The columns holding drawn (non-white) pixels in a white 100 x 100 canvas.
struct DrawCanvas
{
    // Must be declared before the output: members are initialised in this order, and the output is
    // given the address of the device.
    SV::VirtualDevice dev;
    XOutput out{&dev};
    DrawCanvas()
    {
        SV::TestSupport::EnsureApplication();
        // The pens are set up after the application exists and before anything is drawn with them.
        XPen::Init();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(100, 100));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        // Paints the white ground with a white pen and brush. Afterwards the pen turns black and
        // the brush hollow, so that whatever is drawn next stands out against it.
        dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 99, 99));
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        const LRect r(0, 0, 99, 99);
        // Raw area and pixel area have the same size, so raw coordinates and pixels agree and the
        // tests can count at the positions they draw to.
        out.SetFullAreas(r, r);
        out.SetupWorkArea(r, SV::T_RECTANGLE<short>(0, 0, 99, 99), 0, 0);
    }
    // The borders are inclusive and not checked, so the caller has to stay within 0 to 99.
    int Drawn(int l, int t, int r, int b) const
    {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                n += (dev.GetRowPixels(short(y))[x] & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST(EditDrawing, TheSelectedGridIsDrawnThroughTheOutline)
{
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(2, 2, 4); },
        LRect(10, 10, 49, 49));
    auto top = Top(*grid);
    top->SelectAll();
    {
        // Moved by 40 pixels: nothing where the grid is, all where it goes.
        DrawCanvas canvas;
        GridAlignOverlay overlay(top, 1, OVRTYPE_ARRAY_ALIGN);
        overlay.MoveBy(LPoint(40, 0));
        overlay.Draw(canvas.out);
        // The moved outline starts at 10 + 40 = 50. The range ends at 45 to leave a few pixels for
        // the width of lines; a grid drawn at its old place, 10 to 49, would still be found.
        EXPECT_EQ(canvas.Drawn(0, 0, 45, 99), 0);
        EXPECT_GT(canvas.Drawn(50, 10, 89, 49), 100);
        // The visitor gets the edge form of the overlay and so draws the spots at their moved
        // places without changing the matrix. Its return value adds up the entries drawn.
        EditDrawVisitor draw(canvas.out, 1, overlay.GetEdgeForm());
        EXPECT_EQ(static_cast<const GridFieldMatrix&>(*top).Accept(draw), 5)
            << "one field and four spots";
    }
    {
        // At level 3 only the selected spot; an unselected matrix draws
        // nothing.
        DrawCanvas canvas;
        // A default form moves nothing, so the spots are drawn where they lie.
        EdgeForm identity;
        GridDot* first = gridtest::Dots(*grid).front();
        // Takes back the selection of the three other spots, which SelectAll had set.
        for (GridDot* d : gridtest::Dots(*grid))
            d->SetSelected(d == first);
        EditDrawVisitor spots(canvas.out, 3, identity);
        EXPECT_EQ(static_cast<const GridFieldMatrix&>(*top).Accept(spots), 1);
        const LPoint c = first->GetPosition();
        // The box reaches five pixels around the centre and so encloses a spot of radius 4
        // completely.
        EXPECT_GT(canvas.Drawn(c.X() - 5, c.Y() - 5, c.X() + 5, c.Y() + 5), 0);
        // The first spot is still selected, but the walk does not go below an unselected top
        // matrix, so even a selected spot is not drawn.
        top->SetSelected(false);
        EditDrawVisitor none(canvas.out, 1, identity);
        EXPECT_EQ(static_cast<const GridFieldMatrix&>(*top).Accept(none), 0);
    }
}

struct GridEditFixture : EditorFixture
{
    XOverlayEditor* Started() const { return Current(); }
    // Press, move and release are separate, so that a test can look at the editor between the
    // stages; Drag is used where only the result matters.
    void Press(short x, short y)
    {
        SV::TestSupport::MouseDown(*window, T_POINT<short>(x, y), SV::MOUSE_LEFT);
    }
    void MoveTo(short x, short y)
    {
        SV::TestSupport::MouseMove(*window, T_POINT<short>(x, y), SV::MOUSE_LEFT);
    }
    void Release(short x, short y)
    {
        SV::TestSupport::MouseUp(*window, T_POINT<short>(x, y), SV::MOUSE_LEFT);
    }
};

TEST_F(GridEditFixture, NewFrameInTwoDrags)
{
    GridData grid;
    // The description gives the number of rows and columns before any corner exists; the fields
    // are laid out from it once the frame is complete.
    auto info = std::make_shared<FieldMatrixInfo>(3, 4);
    grid.SetFrameInfo(info);
    ASSERT_TRUE(grid.EditFrame(out, client.Link(), window.get()));
    auto* editor = dynamic_cast<GridFrameEditor*>(Started());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_CREATE_DRAG);
    auto* frame = editor->GetFrameOverlay();
    ASSERT_NE(frame, nullptr);
    // One corner exists before the mouse is used; each of the two drags adds to it.
    EXPECT_EQ(frame->GetEdgeCount(), 1u);

    Press(20, 30);
    MoveTo(20, 150);
    Release(20, 150);
    EXPECT_EQ(frame->GetEdgeCount(), 2u) << "corner 1 placed";
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_CREATE_DRAG);
    // The second drag begins where the first one ended, at corner 1, and places corner 2.
    Press(20, 150);
    MoveTo(170, 150);
    Release(170, 150);
    EXPECT_EQ(editor->GetEditMode(), OVREDIT_EDGES) << "the frame is complete";
    ASSERT_NE(frame->GetFieldMatrix(), nullptr) << "the fields are laid out";
    EXPECT_EQ(frame->GetFieldMatrix()->GetRows(), 3);
    EXPECT_EQ(frame->GetFieldMatrix()->GetCols(), 4);

    ASSERT_TRUE(grid.DataChanged(*frame));
    // The fourth corner is never drawn. It completes the parallelogram as corner 0 + corner 2 -
    // corner 1: x = 20 + 170 - 20 = 170 and y = 30 + 150 - 150 = 30.
    const LPoint expected[4] = {LPoint(20, 30), LPoint(20, 150), LPoint(170, 150), LPoint(170, 30)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid.GetEdges()[i], expected[i]) << i;
    EXPECT_EQ(grid.GetEntryCount(1, 0), 12);
    EXPECT_EQ(grid.GetGridName(), "user defined");
    editor->End(false);
}

TEST_F(GridEditFixture, RowLineAndCrossingPulledIntoPlace)
{
    auto grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(2, 2), [](short, short) { return gridtest::Spotting(2, 2); },
        LRect(0, 0, 199, 199));
    // The editor works from the frame description of the data, so it is set to the one that the
    // top matrix already uses.
    grid->SetFrameInfo(Top(*grid)->GetInfo());
    // Line positions are fractions of the frame, not pixels: times 199 gives the place on the
    // screen, and a pixel divided by 199 gives the position back.
    const double tip0 = grid->GetFrameInfo()->GetRowTips().PositionAt(0);
    ASSERT_TRUE(grid->EditFrame(out, client.Link(), window.get()));
    auto* editor = dynamic_cast<GridFrameEditor*>(Started());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetEditMode(), OVREDIT_EDGES);
    ASSERT_NE(editor->GetData(), nullptr) << "the dialog's copy of the description";

    // The row line between the two rows lies at y = 99.5 or so.
    const short y = short(std::lround(199 * tip0));
    EXPECT_EQ(editor->FindRowLine(LPoint(50, y), 5), 0);
    // At x = 50 the column line, near 99, is farther away than the 5 pixels allowed, so no index
    // but -1 is returned.
    EXPECT_EQ(editor->FindColLine(LPoint(50, y), 5), -1);
    // The action returned belongs to the caller here, since no drag is started with it, and has to
    // be deleted.
    DragAction* action = editor->GetDragAction(T_POINT<short>(50, y));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Id(), 0);
    EXPECT_EQ(static_cast<MoveGridLine*>(action)->GetColLine(), -1);
    delete action;
    // The grid is square with equal halves, so the same number serves for x and y and this point
    // lies on both lines.
    action = editor->GetDragAction(T_POINT<short>(y, y));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(static_cast<MoveGridLine*>(action)->GetRowLine(), 0);
    EXPECT_EQ(static_cast<MoveGridLine*>(action)->GetColLine(), 0) << "both at the crossing";
    delete action;

    Drag(T_POINT<short>(50, y), T_POINT<short>(50, 60));
    GridFrameOverlay* frame = editor->GetFrameOverlay();
    // The line goes to the pointer: released at y = 60 it gets the position 60 / 199 in the
    // working copy, while the grid still has the old one.
    EXPECT_NEAR(frame->GetFieldMatrixInfo()->GetRowTips().PositionAt(0), 60.0 / 199, 1e-9);
    EXPECT_NEAR(grid->GetFrameInfo()->GetRowTips().PositionAt(0), tip0, 1e-12)
        << "the grid's description waits";
    // The crossing moves both lines.
    const short x =
        short(std::lround(199 * frame->GetFieldMatrixInfo()->GetColTips().PositionAt(0)));
    // Starts at y = 60, where the first drag left the row line; at its old place only the column
    // line would be caught.
    Drag(T_POINT<short>(x, 60), T_POINT<short>(140, 120));
    EXPECT_NEAR(frame->GetFieldMatrixInfo()->GetRowTips().PositionAt(0), 120.0 / 199, 1e-9);
    EXPECT_NEAR(frame->GetFieldMatrixInfo()->GetColTips().PositionAt(0), 140.0 / 199, 1e-9);

    ASSERT_TRUE(grid->DataChanged(*frame));
    EXPECT_NEAR(grid->GetFrameInfo()->GetRowTips().PositionAt(0), 120.0 / 199, 1e-9);
    const GridField* field = grid->GetFieldMatrix()->begin();
    // Corner 1 of the first field is its lower left one, which lies at the line between the two
    // rows. The tolerance of 2 leaves room for rounding and for the gap between fields.
    EXPECT_NEAR(field->GetEdges()[1].Y(), 120, 2) << "the fields follow the line";
    editor->End(false);
}

TEST_F(GridEditFixture, TurnAboutAMovedCentreIsTakenIntoTheGrid)
{
    auto grid = Grid(LRect(40, 40, 139, 139));
    grid->SelectAll();
    OverlayList out;
    ASSERT_TRUE(grid->CopySelected(1, out, false));
    auto overlay = out.back();
    overlay->StateSet(OVRSTATE_ACTIVE, true);
    // The overlay is active and in the list of the client before it is edited, as it would be
    // after a user had selected it.
    client.list.push_back(overlay);
    auto* editor = dynamic_cast<FieldMatrixEditor*>(Edit(overlay, OVREDIT_ROTATE));
    ASSERT_NE(editor, nullptr);
    // The outline runs from 40 to 139, so its centre, rounded down, is (89, 89). Dragging that
    // point moves the centre of the turn and not the grid.
    Drag(T_POINT<short>(89, 89), T_POINT<short>(60, 60));
    ASSERT_EQ(editor->GetRotationCenter(), LPoint(60, 60));
    editor->SetupHandles();
    // Handle 1: the middle of the left side (40, 89), turned about (60, 60).
    const T_POINT<short> h = editor->GetHandlePositions()[1];
    const LPoint centre(60, 60);
    const double r0 = Distance(LPoint(h.X(), h.Y()), centre);
    // The handle is dropped at its own distance r0 from the centre, straight to the right of it.
    // For a handle at (40, 89) that distance is the root of 20 * 20 + 29 * 29, about 35.
    Drag(h, T_POINT<short>(short(60 + std::lround(r0)), short(60)));
    auto* working = dynamic_cast<FieldMatrixOverlay*>(editor->GetWorkingCopy().get());
    ASSERT_NE(working, nullptr);
    const LPoint c0 = working->GetEdge(0);
    // A turn keeps the distance to its centre, about 28.3 for the corner (40, 40). This holds for
    // any angle, so the test needs no expected angle; the 1.5 allows for rounding to whole pixels.
    EXPECT_NEAR(Distance(c0, centre), Distance(LPoint(40, 40), centre), 1.5);
    EXPECT_NE(c0, LPoint(40, 40)) << "turned";
    EXPECT_EQ(grid->GetEdges()[0], LPoint(40, 40)) << "the grid waits";
    ASSERT_TRUE(grid->AcceptData(*working, false));
    EXPECT_NEAR(Distance(grid->GetEdges()[0], centre), Distance(LPoint(40, 40), centre), 1.5);
    editor->End(false);
}

TEST_F(GridEditFixture, PlacementDialogRoundTripInEveryOrientation)
{
    for (short op = 0; op < 8; ++op) {
        SCOPED_TRACE(op);
        out.SetRotOp(op);
        out.SetPixelSize(0.01);
        auto grid = Grid(LRect(10, 20, 49, 69));
        OverlayList list;
        ASSERT_TRUE(grid->CopyTemplate(SV::String("t"), list, nullptr, false));
        auto overlay = std::static_pointer_cast<GridTemplateOverlay>(list.back());
        // The editor is made directly and never started; giving it the overlay is enough for
        // GetData and SetData to work.
        GridTemplateEditor editor(out, overlay);
        editor.SetEditedOverlay(overlay);
        auto* info = static_cast<TemplatePositionInfo*>(editor.GetData());
        ASSERT_NE(info, nullptr);
        const LRect bounds = overlay->GetBounds(false);
        // Bit 2 of the op, as in 2, 3, 6 and 7, exchanges the axes, so the dialog shows width and
        // height swapped.
        const bool turned = (op & 2) != 0;
        EXPECT_EQ(info->GetImageSize(), TemplatePositionInfo::LSize(200, 200));
        const int32_t w = bounds.Right() - bounds.Left() + 1,
                      h = bounds.Bottom() - bounds.Top() + 1;
        EXPECT_EQ(info->GetTemplateSize(),
                  turned ? TemplatePositionInfo::LSize(h, w) : TemplatePositionInfo::LSize(w, h));
        // The unchanged offset leaves the template where it was.
        TemplatePositionInfo same = *info;
        ASSERT_TRUE(editor.SetData(&same));
        EXPECT_EQ(overlay->GetBounds(false).TopLeft(), bounds.TopLeft());
        // A new offset is reported back as it was set.
        TemplatePositionInfo moved = *static_cast<TemplatePositionInfo*>(editor.GetData());
        moved.SetPosition(LPoint(33, 44));
        ASSERT_TRUE(editor.SetData(&moved));
        EXPECT_EQ(static_cast<TemplatePositionInfo*>(editor.GetData())->GetPosition(),
                  LPoint(33, 44));
        EXPECT_TRUE(editor.SetData(nullptr)) << "nothing to place";
    }
}

TEST_F(GridEditFixture, EditTemplateLeavesTheGridAlone)
{
    out.SetPixelSize(0.02);
    auto grid = Grid(LRect(0, 0, 199, 199), 4);
    // The pixels of the output are twice as large as those of the grid, so the template covers
    // half as many of them: 200 pixels become about 100.
    grid->SetResUnit(ResUnit(XUNIT_MM, 0.01, 0.01));
    std::vector<GridDot*> dots = gridtest::Dots(*grid);
    // The spots are marked as aligned before the template is made: a template starts without these
    // marks, while the grid must keep its own.
    for (GridDot* d : dots)
        d->AddFlags(GridEntry::ALIGNED);
    const double radius = grid->GetSpottingList()[0]->GetSpotRadius();
    ASSERT_TRUE(grid->EditTemplate(out, client.Link(), window.get()));
    auto* editor = dynamic_cast<GridTemplateEditor*>(Started());
    ASSERT_NE(editor, nullptr);
    GridTemplateOverlay* overlay = editor->GetTemplateOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NEAR(overlay->GetBounds(false).Right(), 100, 1) << "rescaled to the image";
    EXPECT_FALSE(gridtest::Dots(*overlay->GetArray()).front()->IsAligned());
    EXPECT_TRUE(gridtest::Dots(*grid).front()->IsAligned()) << "the grid keeps its marks";
    EXPECT_EQ(grid->GetSpottingList()[0]->GetSpotRadius(), radius);
    editor->End(false);
}

TEST(GridDataEdit, DescriptionsTurnBetweenOutlineAndDisplay)
{
    struct Case
    {
        short outline, display, shown, back;
    };
    // c = (r + (r odd ? 8 - a : a)) mod 8; back exchanges 2 and 6.
    const Case cases[] = {{0, 0, 0, 0}, {0, 2, 2, 6}, {0, 6, 6, 2},  {1, 2, 7, 7},
                          {3, 1, 2, 6}, {2, 4, 6, 2}, {-1, 0, 7, 7}, {5, 7, 6, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayRotOp(c.outline, c.display, false), c.shown) << c.outline << c.display;
        EXPECT_EQ(DisplayRotOp(c.outline, c.display, true), c.back) << c.outline << c.display;
    }
}

TEST(GridDataEdit, DeletingSelectedBlocksThroughAnAlignOverlay)
{
    auto grid = Grid(LRect(0, 0, 199, 199));
    std::vector<GridDot*> dots = gridtest::Dots(*grid);
    // Selects one whole block at level 1, with its nine spots; the overlay made from the selection
    // then tells the grid what to remove.
    grid->SelectAt(1, dots[0]->GetPosition(), LSize(0, 0), 0);
    OverlayList out;
    ASSERT_TRUE(grid->CopySelected(2, out, false));
    short level = 2;
    ASSERT_TRUE(grid->DeleteData(*out.back(), level));
    EXPECT_EQ(grid->TotalCount(3), 27) << "one block of nine spots removed";
    EXPECT_FALSE(grid->IsEmptyRoot());
}

TEST_F(GridEditFixture, LatticeAndSpottingFromTheDialogs)
{
    auto grid = Grid(LRect(0, 0, 199, 199));
    grid->SelectAll();
    ASSERT_TRUE(grid->EditLattice(out, client.Link(), window.get()));
    auto* lattice = dynamic_cast<GridLatticeEditor*>(Started());
    ASSERT_NE(lattice, nullptr);
    EXPECT_EQ(lattice->Id(), 4501);
    // Null is refused here, whereas the template editor above accepts it as nothing to place.
    EXPECT_FALSE(lattice->SetData(nullptr));
    auto* shown = static_cast<FieldMatrixInfo*>(lattice->GetData());
    ASSERT_NE(shown, nullptr);
    // Handing back the description as it is shown reports false, so closing the dialog without a
    // change leaves no edit behind.
    EXPECT_FALSE(lattice->SetData(shown)) << "nothing changed";
    FieldMatrixInfo two(2, 3);
    ASSERT_TRUE(lattice->SetData(&two));
    GridLatticeOverlay* working = lattice->GetLatticeOverlay();
    EXPECT_TRUE(working->GetFieldMatrix()->HasLevel(2, true));
    EXPECT_FALSE(grid->HasLevel(2, true)) << "the grid waits";
    ASSERT_TRUE(grid->DataChanged(*working));
    EXPECT_TRUE(grid->HasLevel(2, true));
    // Each of the four fields is divided into 2 x 3 fields, which gives 24 at level 2.
    EXPECT_EQ(grid->GetEntryCount(2, 0), 4 * 6);
    lattice->End(false);

    // A fresh grid is used, because the first one has got a second level by now and its counts
    // would differ.
    auto spotted = Grid(LRect(0, 0, 199, 199));
    spotted->SelectAll();
    ASSERT_TRUE(spotted->EditSpotting(out, client.Link(), window.get()));
    auto* spotting = dynamic_cast<GridSpottingEditor*>(Started());
    ASSERT_NE(spotting, nullptr);
    EXPECT_EQ(spotting->Id(), 4502);
    auto* current = static_cast<SpottingMatrixInfo*>(spotting->GetData());
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(spotting->SetData(current));
    auto bigger = gridtest::Spotting(4, 4, 3);
    ASSERT_TRUE(spotting->SetData(bigger.get()));
    EXPECT_EQ(spotted->TotalCount(3), 4 * 9) << "the grid waits";
    ASSERT_TRUE(spotted->DataChanged(*spotting->GetSpottingOverlay()));
    // The blocks grow from 3 x 3 to 4 x 4 spots, so 36 become 64, and the radius of 3 gives a
    // diameter of 2 * 3 + 1 = 7.
    EXPECT_EQ(spotted->TotalCount(3), 4 * 16);
    EXPECT_EQ(FirstDiameter(*spotted), 7);
    spotting->End(false);
}

// A drag that carries one spot (id 10) and moves it to the pointer.
class MoveOneSpot : public SpotDragAction
{
public:
    using SpotDragAction::SpotDragAction;
    void drag(const LPoint& point) override
    {
        // The spot is moved before the base class handles the drag, so that the base already finds
        // it at the new place.
        m_dot->SetPosition(point);
        SpotDragAction::drag(point);
    }
};

// A spotting editor whose drags carry the first spot of its working copy.
class OneSpotEditor : public GridSpottingEditor
{
public:
    using GridSpottingEditor::GridSpottingEditor;
    DragAction* GetDragAction(const T_POINT<short>& point) override
    {
        auto* o = GetSpottingOverlay();
        if (!o || !o->GetFieldMatrix()) return nullptr;
        // The spot is taken from the working copy of the editor and not from the grid, so the grid
        // stays untouched until the edit is accepted.
        GridDot* dot = gridtest::Dots(*o->GetFieldMatrix()).front();
        // The pointer comes in pixels and is converted to raw coordinates, the ones in which spots
        // keep their positions. The caller gets a new action that belongs to it.
        return new MoveOneSpot(*this, m_output->toRaw(point), dot);
    }
};

TEST_F(GridEditFixture, ASpotCarriedByItsDragFollowsThePointer)
{
    auto grid = Grid(LRect(0, 0, 199, 199));
    grid->SelectAll();
    auto top = Top(*grid);
    SpottingMatrixInfoList used;
    auto overlay = std::make_shared<GridSpottingOverlay>(top, grid->GetSpottingList(), used);
    auto* editor = new OneSpotEditor(out, overlay);
    // The editor is started before the window is linked to it, so it has its working copy by the
    // time the first mouse event can ask for a drag action.
    ASSERT_TRUE(editor->Start(client.Link(), OVREDIT_EDGES));
    editor->LinkDragHandler(window.get());
    const LPoint before = gridtest::Dots(*grid).front()->GetPosition();
    // The drag does not begin on the spot. The action sets the position to the pointer instead of
    // adding a distance, so the spot ends exactly at (120, 90).
    Drag(T_POINT<short>(100, 100), T_POINT<short>(120, 90));
    GridDot* moved = gridtest::Dots(*editor->GetSpottingOverlay()->GetFieldMatrix()).front();
    EXPECT_EQ(moved->GetPosition(), LPoint(120, 90));
    EXPECT_EQ(gridtest::Dots(*grid).front()->GetPosition(), before) << "the grid waits";
    editor->End(false);
}

// With VEXA_ARRAY_TRIAL naming a folder (and QT_QPA_PLATFORM=xcb on an X
// display) the window shows on the screen and the gestures come from the
// window system (tests/scripts/grid_edit_trial.sh drives it with xdotool):
// a new 3 x 4 frame drawn in two drags, then its first row line pulled up.
// The test tells the window's place in window.txt, waits for each stage,
// writes stage1.txt and stage2.txt as they are reached, takes the frame
// when the script tells (shot.txt) and grabs the grid into grid.png.
TEST_F(GridEditFixture, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_ARRAY_TRIAL");
    if (!trial) GTEST_SKIP() << "only with VEXA_ARRAY_TRIAL";
    using namespace SV::TestSupport;
    GridData grid;
    grid.SetFrameInfo(std::make_shared<FieldMatrixInfo>(3, 4));
    // The handler holds references to the local grid and to the output, so it may only run while
    // this test is still in progress.
    window->onPaint = [&] {
        window->ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        window->ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        window->DrawRect(T_RECTANGLE<short>(0, 0, 199, 199));
        window->ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        if (!grid.IsEmptyRoot()) grid.PaintOverlays(1, out, 0);
    };
    ASSERT_TRUE(grid.EditFrame(out, client.Link(), window.get()));
    auto* editor = dynamic_cast<GridFrameEditor*>(Started());
    ASSERT_NE(editor, nullptr);
    window->SetPosPixel(T_POINT<short>(100, 100));
    window->ToTop();
    window->GrabFocus();
    // The condition is never true, so this simply runs the event loop for half a second and lets
    // the window appear and take the focus.
    ProcessEventsUntil([] { return false; }, 500);
    const std::string folder(trial);
    // The text goes to a .part file that is then renamed, so a script waiting for the name never
    // reads a half-written file. The stream is a temporary and is closed at the end of its
    // statement, before the rename.
    auto tell = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name + ".part") << text << '\n';
        std::rename((folder + "/" + name + ".part").c_str(), (folder + "/" + name).c_str());
    };
    // The script moves the pointer on the screen, so it needs the place of the window's origin to
    // convert its window coordinates.
    const T_POINT<short> origin = window->OutputToScreenPixel(T_POINT<short>(0, 0));
    tell("window.txt", std::to_string(origin.X()) + " " + std::to_string(origin.Y()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return editor->GetEditMode() == OVREDIT_EDGES; }, 120000))
        << "no frame drawn on the screen";
    GridFrameOverlay* frame = editor->GetFrameOverlay();
    ASSERT_NE(frame->GetFieldMatrix(), nullptr);
    ASSERT_NE(editor->GetData(), nullptr);
    // The position of the line before the second gesture, kept to recognise when the line has
    // really been moved.
    const double tip = frame->GetFieldMatrixInfo()->GetRowTips().PositionAt(0);
    std::string corners;
    for (uint32_t i = 0; i < 4; ++i)
        corners += std::to_string(frame->GetEdge(i).X()) + " " +
                   std::to_string(frame->GetEdge(i).Y()) + " ";
    tell("stage1.txt", corners);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            // Waits for the drag to be over as well as for a shift of more than 0.05 of the frame
            // height, so that a position passed in the middle of the gesture is not taken as the
            // result.
            return !editor->GetCurrentDragAction() &&
                   std::fabs(
                       editor->GetFrameOverlay()->GetFieldMatrixInfo()->GetRowTips().PositionAt(0) -
                       tip) > 0.05;
        },
        120000))
        << "no row line pulled on the screen";
    tell("stage2.txt", "line");
    // The screen is shot before the edit is taken.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return std::ifstream(folder + "/shot.txt").good(); }, 60000));
    ASSERT_TRUE(grid.DataChanged(*editor->GetFrameOverlay()));
    editor->End(false);
    // The repaint is requested after the grid has taken the frame, and the event loop runs once
    // more so that the picture grabbed below shows the accepted grid without the editor.
    window->Invalidate();
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(GrabToPng(*window, (folder + "/grid.png").c_str()));
    EXPECT_EQ(grid.GetEntryCount(1, 0), 12);
    EXPECT_EQ(grid.GetGridName(), "user defined");
}

} // namespace VEXA_UNITY_ID
} // namespace
