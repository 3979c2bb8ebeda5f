// Drawing the grid on an offscreen device: the form of a spot at each zoom,
// the pixel outline at 4:1 against numpy, marks in their colours, pens of
// inactive and printed grids, selected entries left to the editor, block
// rings, and the labels: their placement table, the sides they take under
// each numeration scheme, upright at a turned display; a window repainted
// only where spots changed shows what a whole repaint shows.
#include "array/display/draw_grid_visitor.h"
#include "array/display/edge_form.h"
#include "array/grid/background_parameter.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/grid_data.h"
#include "array/grid/normalisation_parameter.h"
#include "array/tests/array_test_util.h"
#include "array/tests/grid_test_util.h"
#include "gui/draw_helpers.h"
#include "gui/x_output.h"
#include "gui/x_pen.h"
#include "image/lines/image_line_list.h"
#include "image/lines/line_list_util.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace gridtest;
using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Packs the colour into 0xRRGGBB so that it compares directly with what Canvas::At returns. The
// shifts by 8 keep the high byte of each 16-bit component: a red of 0x8000 becomes 0x80 in bits 16
// to 23.
uint32_t Rgb(const SV::Color& c)
{
    return (uint32_t(c.GetRed() >> 8) << 16) | (uint32_t(c.GetGreen() >> 8) << 8) |
           uint32_t(c.GetBlue() >> 8);
}

// The ground a Canvas starts from, so it doubles as the value for "no ink": Canvas::Of turns its
// test round when it is given this colour.
const uint32_t kWhite = 0xFFFFFF;

// A white device showing raw (0, 0)-(raw - 1, raw - 1) at num:den.
struct Canvas
{
    // Must stay declared before out: members are initialised in the order of their declaration,
    // and out is built on the address of dev.
    SV::VirtualDevice dev;
    XOutput out;
    // Side of the square device in pixels. The product is taken before the division, so 200 raw
    // pixels at 1:4 give 50 and 1200 at 1:20 give 60.
    short size;
    Canvas(int32_t raw, int num, int den, short rotOp = 0) : out(&dev), size(short(raw * num / den))
    {
        SV::TestSupport::EnsureApplication();
        XPen::Init();
        dev.SetOutputSizePixel(SV::T_SIZE<short>(size, size));
        // The pen is white as well as the brush. An outline in another colour would leave a frame
        // at the border of the device, which Of(kWhite) would count as ink.
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
        dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)));
        // With the ground laid, the brush is emptied again so that shapes drawn by a test stay
        // outlines and do not fill what they enclose.
        dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        dev.ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        out.SetRotOp(rotOp);
        const LRect r(0, 0, raw - 1, raw - 1);
        out.SetFullAreas(r, r);
        // This pairing sets the zoom: the raw square lands on the whole device square, size being
        // raw * num / den. Both rectangles name their last pixel, hence the - 1.
        out.SetupWorkArea(r, SV::T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)), 0, 0);
        // Millimetres to a raw pixel. Fonts are given in tenths of a point, so this value decides
        // how large a label comes out: 60 is 6 points, 2.117 mm or 10.6 raw pixels.
        out.SetPixelSize(0.2);
    }
    // Reads one pixel as 0xRRGGBB, the mask dropping the top byte. The coordinates are not checked
    // here, so a direct caller must stay within 0 to size - 1; Of clips its box first.
    uint32_t At(int x, int y) const { return dev.GetRowPixels(short(y))[x] & 0xFFFFFF; }
    // The pixels of a colour (any but white with kWhite) in a device box.
    PixelSet Of(uint32_t rgb, int l, int t, int r, int b) const
    {
        // Both edges of the box belong to it, and the box is clipped to the device first. A test
        // may therefore add a generous reach around a spot near the border; a box wholly outside
        // gives the empty set.
        PixelSet s;
        for (int y = std::max(t, 0); y <= std::min(b, size - 1); ++y)
            for (int x = std::max(l, 0); x <= std::min(r, size - 1); ++x) {
                const uint32_t p = At(x, y);
                if (rgb == kWhite ? p != kWhite : p == rgb) s.insert({x, y});
            }
        return s;
    }
    PixelSet Of(uint32_t rgb) const { return Of(rgb, 0, 0, size - 1, size - 1); }
    // With VEXA_GRAB_DIR set, the grab is kept there as a PPM picture.
    void Keep(const std::string& name) const
    {
        const char* dir = std::getenv("VEXA_GRAB_DIR");
        if (!dir) return;
        // Binary mode matters: the header is followed by raw bytes, and a translated line end
        // inside them would shift the rest of the picture.
        std::ofstream f(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
        f << "P6 " << size << ' ' << size << " 255\n";
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t p = At(x, y);
                // Three bytes to a pixel, red first, as the P6 format wants them.
                const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
                f.write(rgb, 3);
            }
    }
};

// A grid of one field over (lo, lo)-(hi, hi) holding one spot of the
// diameter.
std::unique_ptr<GridData> OneSpot(int32_t lo, int32_t hi, short diameter)
{
    // The last argument of Spotting is a radius, a radius of 4 making a spot of 9, so the diameter
    // is turned into one: 15 gives 7 and an even 2 gives 0.5.
    auto grid = OneLevel<GridData>(
        Fields(1, 1), [&](short, short) { return Spotting(1, 1, (diameter - 1) / 2.0); },
        LRect(lo, lo, hi, hi));
    // Sets the diameter outright, so that the tests get exactly the one they asked for, whatever
    // became of a half radius in the layout.
    Dots(*grid)[0]->SetDiameter(diameter);
    return grid;
}

void Draw(const GridData& grid, Canvas& cv, short level, int drawFlags, long flags,
          bool active = true)
{
    // Goes to the visitor directly instead of through PaintOverlays, so that a test chooses the
    // activity and the flags itself. Mind the order: active stands before the two flag words here,
    // but last among the parameters of Draw.
    DrawGridVisitor visitor(cv.out, level, active, drawFlags, flags);
    visitor.VisitArray(grid);
}

// The pen the tests expect for outlines and spots without a mark or selection; another colour in
// its place tells which state the visitor saw.
const uint32_t kBlue = Rgb(SV::Color(SV::COL_BLUE));

TEST(GridDrawing, SpotTakesTheCheapestFormTheZoomAllows)
{
    enum Form
    {
        NOTHING,
        POINT,
        CROSS,
        CIRCLE
    };
    // Diameter times zoom sorts the cases: 0.75 and 1 device pixels draw nothing, 1.25 to 3 a
    // point, 5 to 6 a cross and 9 or more a circle. So a diameter of 5 is a point at 1:4, a cross
    // at 1:1 and a circle at 2:1.
    const struct
    {
        int num, den;
        short diameter;
        Form form;
    } cases[] = {
        {1, 4, 3, NOTHING}, {1, 4, 5, POINT}, {1, 4, 21, CROSS}, {1, 4, 41, CIRCLE},
        {1, 1, 1, NOTHING}, {1, 1, 3, POINT}, {1, 1, 5, CROSS},  {1, 1, 9, CIRCLE},
        {2, 1, 1, POINT},   {2, 1, 3, CROSS}, {2, 1, 5, CIRCLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << ":" << c.den << " d " << c.diameter);
        Canvas cv(200, c.num, c.den);
        auto grid = OneSpot(0, 199, c.diameter);
        const LPoint centre = Dots(*grid)[0]->GetPosition();
        Draw(*grid, cv, 3, 0, 0);
        const SV::T_POINT<short> d = cv.out.toDevice(centre);
        const double z = double(c.num) / c.den;
        // Half the diameter and one raw pixel of margin, scaled and rounded up, then one device
        // pixel more. A spot of 9 at 1:1 gives ceil(5.5) + 1 = 7. The box stays near the spot and
        // so leaves the outline of the field out of the count.
        const int reach = int(std::ceil((c.diameter / 2.0 + 1) * z)) + 1;
        const PixelSet ink =
            cv.Of(kBlue, d.X() - reach, d.Y() - reach, d.X() + reach, d.Y() + reach);
        const int r = (c.diameter - 1) / 2;
        switch (c.form) {
        case NOTHING:
            EXPECT_TRUE(ink.empty());
            break;
        case POINT:
            ASSERT_FALSE(ink.empty());
            // A point may come out as a block of 2 x 2 device pixels beside the computed centre.
            // Its far corner is one step off in both directions, which is the distance of 2
            // allowed below.
            EXPECT_LE(ink.size(), 4u);
            for (auto [x, y] : ink)
                EXPECT_LE(std::abs(x - d.X()) + std::abs(y - d.Y()), 2);
            break;
        case CROSS: {
            ASSERT_FALSE(ink.empty());
            int w = 0, h = 0;
            for (auto [x, y] : ink) {
                // Ink of a cross lies within one pixel of the vertical or the horizontal through
                // the centre; a pixel off both axes would belong to a circle. The loop also keeps
                // the longest reach along either axis for the check of the arms.
                EXPECT_TRUE(std::abs(x - d.X()) <= 1 || std::abs(y - d.Y()) <= 1) << x << "," << y;
                w = std::max(w, std::abs(x - d.X()));
                h = std::max(h, std::abs(y - d.Y()));
            }
            // The arms end one raw pixel inside the radius: a spot of 21 at 1:4 has r = 10 and
            // arms of 9 / 4 = 2.25 device pixels. The tolerance admits one pixel of rounding.
            EXPECT_NEAR(w, (r - 1) * z, 1.01);
            EXPECT_NEAR(h, (r - 1) * z, 1.01);
            break;
        }
        case CIRCLE:
            // The bound tells a closed ring from a cross. For a spot of 9 at 1:1 it is 16, while a
            // cross with arms of 3 has 13 pixels and the circumference is about 25.
            EXPECT_GT(ink.size(), size_t(4 * r * z));
            for (auto [x, y] : ink)
                EXPECT_NEAR(std::hypot(x - d.X(), y - d.Y()), r * z, 1.6) << x << "," << y;
            break;
        }
    }
}

TEST(GridDrawing, PixelOutlineAtFourToOneIsTheBoundaryOfTheCircleAsNumpyFindsIt)
{
    // The circles' runs go to numpy, which finds each one's 8-connected
    // boundary and maps the steps between neighbouring boundary pixels onto
    // the device at 4:1.
    const short diameters[] = {2, 3, 6, 9, 14, 21};
    std::vector<PixelSet> drawn;
    // The command line of the script: first the zoom, then one argument for each circle, made of
    // the centre and its runs as y:start:end closed by a slash.
    std::string args = "4";
    for (short diameter : diameters) {
        Canvas cv(40, 4, 1);
        auto grid = OneSpot(0, 39, diameter);
        const LPoint centre = Dots(*grid)[0]->GetPosition();
        Draw(*grid, cv, 3, 0, 0);
        // The field's outline runs along the border of the 160 pixel device, so the box keeps 20
        // pixels away from it. The largest spot, 21 raw pixels or 84 device pixels wide, still
        // fits inside.
        drawn.push_back(cv.Of(kBlue, 20, 20, 139, 139));
        // The runs come from the table the visitor itself uses. What is compared is thus the
        // outline made from the runs, not the shape of the circle.
        const ImageLineList& circle = DrawGridVisitor::GetCircleTable().GetCircle(diameter);
        std::ostringstream arg;
        arg << ' ' << centre.X() << ',' << centre.Y() << ',';
        for (int i = 0; i < circle.GetCount(); ++i)
            arg << circle[i].GetY() << ':' << circle[i].GetXs() << ':' << circle[i].GetXe() << '/';
        args += arg.str();
    }
    // Rows of the script carry the index of the circle, then x and y. They are sorted into one set
    // per circle, where a pixel reported twice counts once, and at() throws on an index beyond the
    // list.
    std::vector<PixelSet> want(std::size(diameters));
    for (const auto& row : arraytest::Rows(arraytest::RunScript("circle_outline.py", args)))
        want.at(size_t(std::stoi(row[0]))).insert({std::stoi(row[1]), std::stoi(row[2])});
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_FALSE(want[i].empty()) << "python3 with numpy must be installed";
        EXPECT_EQ(drawn[i], want[i]) << "d " << diameters[i];
    }
}

TEST(GridDrawing, GatheredCrossesAsEachDrawnAlone)
{
    // Blocks of crowded spots drawn as crosses, seeded with background,
    // reference, empty, bad and selected spots and labelled: the crosses
    // gathered in runs of one pen leave every pixel as drawing each cross
    // as it comes, overpainted and in XOR, at zooms of crosses and of
    // circles and points between them.
    uint32_t seed = 106;
    // A xorshift generator giving 0 to n - 1. The fixed seed makes the spots the same in each run,
    // so a failure can be repeated. The seed must not be 0, since the shifts and XORs would then
    // yield 0 for ever.
    const auto next = [&seed](int n) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return int(seed % uint32_t(n));
    };
    // Two blocks of 18 columns share 188 raw pixels, about 5 to a column, while the spots get
    // diameters of 5 to 10. Neighbours therefore overlap, and a changed order of drawing shows in
    // the picture.
    auto grid = OneLevel<GridData>(
        Fields(2, 2), [](short, short) { return Spotting(16, 18, 3); }, LRect(6, 6, 193, 193));
    // This and byDots below are copies. The dots' settings have to go back into bkg, and bkg back
    // into the grid, or the change is lost.
    BackgroundParameter bkg = grid->GetBackgroundParameter();
    bkg.SetMode(BackgroundParameter::BKGMODE_GLOBAL_DOTS);
    auto byDots = bkg.GetBkgByDotsParameter();
    byDots.SetUseEmptyDots(1);
    bkg.SetBkgByDotsParameter(byDots);
    grid->SetBackgroundParameter(bkg);
    DrawLabelParameter labels = grid->GetDrawLabelParameter();
    labels.SetMode(short(DrawLabelInfo::SIDES | DrawLabelInfo::LEVEL_3));
    labels.SetFontSize(SV::T_SIZE<short>(0, 40));
    grid->SetDrawLabelParameter(labels);
    for (GridDot* dot : Dots(*grid)) {
        dot->SetDiameter(short(5 + next(6)));
        // One value in twelve goes to each of the four marks and two to the selection; the other
        // six leave the spot plain. The mixture breaks the runs of one pen at irregular places.
        switch (next(12)) {
        case 0:
            dot->SetBkg(true);
            break;
        case 1:
            dot->SetRef(true);
            break;
        case 2:
            dot->AddFlags(GridEntry::EMPTY);
            break;
        case 3:
            dot->GetValues(0).SetBadQualityValue(1);
            break;
        case 4:
        case 5:
            dot->SetSelected(true);
            break;
        default:
            break;
        }
    }
    // At 1:1 the diameters span crosses and circles, 5 being a cross and 9 a circle. At 2:1 even
    // the smallest is a circle.
    for (const int num : {1, 2})
        for (const bool xorMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << num << ", XOR " << xorMode);
            Canvas alone(200, num, 1), gathered(200, num, 1);
            for (const bool gather : {false, true}) {
                Canvas& cv = gather ? gathered : alone;
                // XOR is the stricter case: a pixel drawn twice in one pen returns to what it was,
                // so the gathered lines must touch shared pixels just as often as the crosses
                // drawn singly.
                if (xorMode) cv.out.SetXORMode(true);
                DrawGridVisitor visitor(cv.out, 3, true,
                                        GridData::DRAW_BKG_MARKS | GridData::DRAW_REF_MARKS, 0);
                visitor.SetGatherLines(gather);
                visitor.VisitArray(*grid);
            }
            // Differences are summed and checked once, which gives one number on failure in place
            // of a message for thousands of pixels. The count of ink guards against two blank
            // canvases passing as equal.
            int differ = 0, inked = 0;
            for (int y = 0; y < alone.size; ++y)
                for (int x = 0; x < alone.size; ++x) {
                    differ += alone.At(x, y) != gathered.At(x, y);
                    inked += alone.At(x, y) != kWhite;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(inked, 2000) << "the spots are drawn";
        }
}

TEST(GridDrawing, MarksInTheirColours)
{
    const uint32_t yellow = Rgb(SV::Color(SV::COL_YELLOW));
    const uint32_t green = Rgb(SV::Color(SV::COL_GREEN));
    const uint32_t red = Rgb(SV::Color(SV::COL_RED));
    enum Kind
    {
        BKG,
        REF,
        EMPTY,
        BAD,
        BKG_TEXT
    };
    // The colour is the one of the three mark colours that must appear; the other two must be
    // absent. BKG_TEXT has 0, which equals none of them, so for it yellow, green and red must all
    // be missing.
    const struct
    {
        Kind kind;
        int num;
        uint32_t colour;
    } cases[] = {{BKG, 2, yellow}, {REF, 2, green}, {EMPTY, 2, yellow}, {BAD, 2, red},
                 {BKG, 4, yellow}, {REF, 4, green}, {BAD, 4, red},      {BKG, 1, yellow},
                 {REF, 1, green},  {BAD, 1, red},   {BKG_TEXT, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " zoom " << c.num);
        Canvas cv(60, c.num, 1);
        auto grid = OneSpot(0, 59, 15);
        GridDot& dot = *Dots(*grid)[0];
        BackgroundParameter bkg = grid->GetBackgroundParameter();
        bkg.SetMode(BackgroundParameter::BKGMODE_GLOBAL_DOTS);
        auto dots = bkg.GetBkgByDotsParameter();
        dots.SetUseEmptyDots(1);
        // Mode 0 marks a background spot in yellow, mode 1 writes a text beside it in the spot's
        // pen instead; the last case covers the second.
        dots.SetMarkMode(c.kind == BKG_TEXT ? BackgroundParameter::BkgByDotsParameter::MarkMode(1)
                                            : BackgroundParameter::BkgByDotsParameter::MarkMode(0));
        bkg.SetBkgByDotsParameter(dots);
        grid->SetBackgroundParameter(bkg);
        DrawLabelParameter labels;
        labels.SetFontSize(SV::T_SIZE<short>(0, 60));
        grid->SetDrawLabelParameter(labels);
        if (c.kind == BKG || c.kind == BKG_TEXT) dot.SetBkg(true);
        if (c.kind == REF) dot.SetRef(true);
        if (c.kind == EMPTY) dot.AddFlags(GridEntry::EMPTY);
        if (c.kind == BAD) dot.GetValues(0).SetBadQualityValue(1);
        Draw(*grid, cv, 3, GridData::DRAW_BKG_MARKS | GridData::DRAW_REF_MARKS, 0);
        const SV::T_POINT<short> d = cv.out.toDevice(dot.GetPosition());
        // The spot of 15 has a radius of 7. One raw pixel of margin makes 8, which is scaled, and
        // one device pixel is added: 17 at 2:1.
        const int reach = 8 * c.num + 1;
        for (uint32_t other : {yellow, green, red}) {
            const size_t n =
                cv.Of(other, d.X() - reach, d.Y() - reach, d.X() + reach, d.Y() + reach).size();
            if (other == c.colour)
                EXPECT_GT(n, 0u) << std::hex << other;
            else
                EXPECT_EQ(n, 0u) << std::hex << other;
        }
        if (c.kind == BKG_TEXT) {
            // "Bkg" written from the centre to the right, in the pen's
            // colour, beyond the circle.
            const PixelSet text =
                cv.Of(kBlue, d.X() + reach + 1, d.Y() - 10, cv.size - 1, d.Y() + 10);
            EXPECT_GT(text.size(), 10u);
        }
    }
}

TEST(GridDrawing, PensOfInactiveAndPrintedGrids)
{
    const uint32_t darkBlue = Rgb(SV::Color(SV::COL_DARKBLUE));
    // Dark blue needs three things together: the INACTIVE flag, a grid that is not active, and no
    // printing. The first, third and fourth cases each take one of them away and must fall back to
    // blue.
    const struct
    {
        long flags;
        bool active;
        uint32_t pen;
    } cases[] = {{0, false, kBlue},
                 {DrawGridVisitor::INACTIVE, false, darkBlue},
                 {DrawGridVisitor::INACTIVE, true, kBlue},
                 {DrawGridVisitor::INACTIVE | DrawGridVisitor::PRINT, false, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " active " << c.active);
        Canvas cv(60, 1, 1);
        auto grid = OneSpot(10, 49, 15);
        Draw(*grid, cv, 1, 0, c.flags, c.active);
        // The field's top edge and the spot's circle.
        EXPECT_EQ(cv.At(30, 10), c.pen);
        // The field's edges lie at 10 and 49, so this box holds nothing of them and any ink in it
        // comes from the circle, whose radius is 7.
        EXPECT_EQ(cv.Of(c.pen, 20, 20, 40, 40).empty(), false);
    }
}

TEST(GridDrawing, SelectedEntriesAreLeftToTheEditorAtTheirLevel)
{
    const uint32_t magenta = Rgb(SV::Color(SV::COL_MAGENTA));
    // NO_SELECTED takes effect at the level being worked on. At level 3 the selected spot is
    // itself an entry of that level and is left out; at level 2 it is mere content and is drawn in
    // magenta.
    for (short level : {3, 2}) {
        SCOPED_TRACE(level);
        Canvas cv(60, 1, 1);
        auto grid = OneSpot(10, 49, 15);
        Dots(*grid)[0]->SetSelected(true);
        Draw(*grid, cv, level, 0, DrawGridVisitor::NO_SELECTED);
        // Asking for white counts ink of whatever colour, so the check at level 3 also catches a
        // spot drawn in some pen other than magenta.
        const size_t spot = cv.Of(kWhite, 20, 20, 40, 40).size();
        if (level == 3)
            EXPECT_EQ(spot, 0u);
        else
            EXPECT_GT(cv.Of(magenta, 20, 20, 40, 40).size(), 0u);
    }
}

TEST(GridDrawing, BlockRingsOnlyWithARingWidth)
{
    // A positive width draws the ring, while 0 and a negative one must leave the space outside the
    // field empty.
    for (double width : {4.0, 0.0, -1.0}) {
        SCOPED_TRACE(width);
        Canvas cv(60, 1, 1);
        auto grid = OneSpot(10, 49, 9);
        Dots(*grid)[0]->GetOwner()->GetInfo()->InitLocalSpottingBkg(0, width);
        BackgroundParameter bkg = grid->GetBackgroundParameter();
        bkg.SetMode(BackgroundParameter::BKGMODE_LOCAL_GRID_RING);
        grid->SetBackgroundParameter(bkg);
        Draw(*grid, cv, 1, GridData::DRAW_BKG_MARKS, 0);
        // The ring runs outside the field's outline, dotted.
        const size_t outside = cv.Of(kWhite, 0, 0, 59, 8).size();
        // The field's top edge is at row 10, so the ring of width 4 crosses row 6. The row is
        // looked at for the positive width alone; with 0 it would be the edge of the field itself.
        const size_t onEdge = cv.Of(kWhite, 0, 10 - int(width), 59, 10 - int(width)).size();
        if (width > 0) {
            EXPECT_GT(onEdge, 5u);
            EXPECT_LT(onEdge, 50u) << "dotted";
        } else if (width == 0) {
            EXPECT_EQ(outside, 0u);
        } else {
            EXPECT_EQ(outside, 0u);
        }
    }
}

TEST(GridDrawing, TwoLevelGridAtEveryZoom)
{
    // Two top fields of 2 x 2 sub fields with 3 x 3 spots of diameter 5;
    // every spot leaves ink at its centre at 1:4, 1:1, 2:1 and 4:1.
    for (const auto& [num, den] : {std::pair{1, 4}, {1, 1}, {2, 1}, {4, 1}}) {
        SCOPED_TRACE(testing::Message() << num << ":" << den);
        Canvas cv(200, num, den);
        auto grid = TwoLevel<GridData>(
            Fields(1, 2), [](short, short) { return Fields(2, 2); },
            [](short, short, short, short) { return Spotting(3, 3, 2); }, LRect(10, 10, 189, 189));
        DrawLabelParameter labels;
        labels.SetMode(
            short(DrawLabelInfo::SIDES | DrawLabelInfo::LEVEL_1 | DrawLabelInfo::LEVEL_3));
        labels.SetFontSize(SV::T_SIZE<short>(0, 60));
        grid->SetDrawLabelParameter(labels);
        grid->PaintOverlays(3, cv.out, 0);
        cv.Keep("two_level_" + std::to_string(num) + "_" + std::to_string(den));
        const auto dots = Dots(*grid);
        // 2 top fields times 4 sub fields times 9 spots. The loop below would pass without a check
        // if the list were empty, hence the assertion first.
        ASSERT_EQ(dots.size(), 72u);
        for (const GridDot* dot : dots) {
            const SV::T_POINT<short> d = cv.out.toDevice(dot->GetPosition());
            // The radius of 2 and one raw pixel of margin, scaled in whole numbers, and one device
            // pixel more: 1 at 1:4, 4 at 1:1, 7 at 2:1 and 13 at 4:1.
            const int reach = std::max(1, 3 * num / den + 1);
            EXPECT_FALSE(
                cv.Of(kBlue, d.X() - reach, d.Y() - reach, d.X() + reach, d.Y() + reach).empty())
                << d.X() << "," << d.Y();
        }
    }
}

TEST(GridDrawing, PaintedAndPrintedLooks)
{
    const uint32_t darkBlue = Rgb(SV::Color(SV::COL_DARKBLUE));
    auto grid = TwoLevel<GridData>(
        Fields(1, 1), [](short, short) { return Fields(2, 2); },
        [](short, short, short, short) { return Spotting(2, 2, 2); }, LRect(10, 10, 89, 89));
    // Working at the sub fields: the top field above it in dark blue, the
    // sub fields in blue.
    Canvas painted(100, 1, 1);
    grid->PaintOverlays(2, painted.out, 0);
    EXPECT_EQ(painted.At(50, 10), darkBlue);
    // The top field covers 10 to 89, 80 pixels, and is halved after 40: the upper sub fields end
    // at row 49, where their bottom edge is drawn.
    EXPECT_EQ(painted.At(50, 49), kBlue) << "the edge between the sub fields";
    // Printed: level 0, active, everything in blue.
    Canvas printed(100, 1, 1);
    // PRINT outweighs INACTIVE, so the dark blue seen in the painted picture must not occur
    // anywhere in the printed one.
    grid->PrintOverlays(printed.out, DrawGridVisitor::PRINT | DrawGridVisitor::INACTIVE);
    EXPECT_EQ(printed.At(50, 10), kBlue);
    EXPECT_TRUE(printed.Of(darkBlue).empty());

    // Starts empty, so the result is the grid's own bound and nothing else.
    GridEntry::Rect bound;
    grid->GetOverlayRawBound(bound);
    const GridEntry::Rect own = grid->GetField().GetBoundRect(3, EdgeForm(), true);
    EXPECT_EQ(bound, own);
    EXPECT_FALSE(bound.IsEmpty());
    // The call widens the rectangle it is given and does not replace it. The left, top and bottom
    // of this one already reach beyond the grid and stay, while the right edge moves from 5 to the
    // grid's.
    GridEntry::Rect wider(0, 0, 5, 200);
    grid->GetOverlayRawBound(wider);
    EXPECT_EQ(wider, GridEntry::Rect(0, 0, own.Right(), 200));
}

TEST(GridDrawing, LocalRingsAroundSpotsWithABackground)
{
    for (bool measured : {true, false}) {
        SCOPED_TRACE(measured);
        Canvas cv(60, 2, 1);
        auto grid = OneSpot(0, 59, 9);
        GridDot& dot = *Dots(*grid)[0];
        // Rings at the inflated diameter 9 + 2 * 2 and the local 13 + 2 * 3.
        dot.GetOwner()->GetInfo()->InitLocalDotBkg(2, 3);
        // Only a spot whose values hold a background gets its two rings; the second pass leaves it
        // out and must find the spot's own circle alone.
        if (measured) dot.GetValues(0).SetBackground(10);
        BackgroundParameter bkg = grid->GetBackgroundParameter();
        bkg.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
        grid->SetBackgroundParameter(bkg);
        Draw(*grid, cv, 3, GridData::DRAW_BKG_MARKS, 0);
        const SV::T_POINT<short> d = cv.out.toDevice(dot.GetPosition());
        // Counts the ink by its rounded distance from the centre. A ring shows up as a high count
        // at its radius, without the test having to know its single pixels.
        std::map<int, int> byRadius;
        for (auto [x, y] : cv.Of(kBlue, d.X() - 30, d.Y() - 30, d.X() + 30, d.Y() + 30))
            ++byRadius[int(std::lround(std::hypot(x - d.X(), y - d.Y())))];
        // At 2:1 the radius on the device is (diameter - 1) / 2 * 2, that is the diameter less
        // one: 13 gives 12 and 19 gives 18. For the spot of 9 it is the 8 used below.
        const int inflated = dot.GetInflatedDiameter() - 1, local = dot.GetLocalDiameter() - 1;
        ASSERT_EQ(inflated, 12);
        ASSERT_EQ(local, 18);
        EXPECT_GT(byRadius[8], 10) << "the spot";
        EXPECT_EQ(byRadius[inflated] > 5, measured);
        EXPECT_EQ(byRadius[local] > 5, measured);
    }
}

TEST(GridDrawing, CompareModeDrawsEachSpotInThePenOfItsTwin)
{
    const uint32_t magenta = Rgb(SV::Color(SV::COL_MAGENTA));
    const uint32_t yellow = Rgb(SV::Color(SV::COL_YELLOW));
    auto mine = OneLevel<GridData>(
        Fields(1, 1), [](short, short) { return Spotting(2, 2, 4); }, LRect(0, 0, 59, 59));
    auto other = OneLevel<GridData>(
        Fields(1, 1), [](short, short) { return Spotting(2, 2, 4); }, LRect(0, 0, 59, 59));
    // Gets the block of the first field. The static_cast checks nothing and holds here because
    // OneLevel was given a Spotting for that field; a grid with sub fields there must not be
    // passed.
    auto spotting = [](GridData& g) {
        return static_cast<GridSpottingMatrix*>(g.GetFieldMatrix()->begin()->GetEntry().get());
    };
    spotting(*mine)->SetCompareGrid(spotting(*other));
    const auto dots = Dots(*mine);
    // The selection is set on the twin, the empty flag on the grid that is drawn. Spot 3 must
    // therefore turn magenta though it is not selected itself, while spot 1 shows its own yellow
    // mark.
    Dots(*other)[3]->SetSelected(true);
    dots[1]->AddFlags(GridEntry::EMPTY);
    Canvas cv(60, 2, 1);
    Draw(*mine, cv, 3, 0, DrawGridVisitor::COMPARE);
    for (size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i);
        const SV::T_POINT<short> d = cv.out.toDevice(dots[i]->GetPosition());
        // The radius of 4 is 8 pixels on the device at 2:1; the box adds a margin of 2.
        const auto box = [&](uint32_t c) {
            return cv.Of(c, d.X() - 10, d.Y() - 10, d.X() + 10, d.Y() + 10).size();
        };
        EXPECT_EQ(box(magenta) > 0, i == 3);
        EXPECT_EQ(box(kBlue) > 0, i != 3);
        EXPECT_EQ(box(yellow) > 0, i == 1) << "an empty spot is marked";
    }
    // At 1:20 a spot of 9 is too small: the outline through the corner
    // spots instead, in blue without a selected spot.
    auto far = OneLevel<GridData>(
        Fields(1, 1), [](short, short) { return Spotting(2, 2, 4); }, LRect(0, 0, 599, 599));
    auto twin = OneLevel<GridData>(
        Fields(1, 1), [](short, short) { return Spotting(2, 2, 4); }, LRect(0, 0, 599, 599));
    spotting(*far)->SetCompareGrid(spotting(*twin));
    const auto corners = Dots(*far);
    // 1200 raw pixels at 1:20 make a device of 60, on which a spot of 9 would measure 0.45 pixels,
    // below the smallest size that is still drawn as a point.
    Canvas small(1200, 1, 20);
    Draw(*far, small, 3, 0, DrawGridVisitor::COMPARE);
    const SV::T_POINT<short> a = small.out.toDevice(corners[0]->GetPosition());
    const SV::T_POINT<short> b = small.out.toDevice(corners[1]->GetPosition());
    // The two corners must lie at least 6 pixels apart. Were they closer, a few dots at the spots
    // could pass for the line that is expected between them.
    ASSERT_LT(a.X() + 5, b.X());
    for (int x = a.X(); x <= b.X(); ++x)
        EXPECT_EQ(small.At(x, a.Y()), kBlue) << x;
}

// ------------------------------------------------------------------ labels

// A window that paints white and the grid with its spot labels over it,
// as the image window paints its picture and then the overlays into the
// part being painted.
class GridWindow : public SV::Window
{
public:
    // The window keeps a reference to the grid, which must outlive it and may be changed between
    // two paints. The zoom set here is 1:1; a test can set up the output anew before showing the
    // window.
    GridWindow(const GridData& grid, short size) : SV::Window(nullptr), m_grid(grid), out(this)
    {
        SetSizePixel(SV::T_SIZE<short>(size, size));
        const LRect r(0, 0, size - 1, size - 1);
        out.SetFullAreas(r, r);
        out.SetupWorkArea(r, SV::T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)), 0, 0);
        out.SetPixelSize(0.2);
    }
    void Paint(const SV::T_RECTANGLE<short>& rect) override
    {
        // Without a pen the rectangle is filled in white and gets no outline, which would
        // otherwise stay as a frame around the part repainted.
        ChangePen(SV::Pen(SV::PEN_NULL));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_WHITE)));
        DrawRect(rect);
        ChangeFillInBrush(SV::Brush(SV::BRUSH_NULL));
        // The rectangle is not handed on to the grid; what confines the drawing to the part is the
        // clip of the window during the paint.
        m_grid.PaintOverlays(3, out, 4);
    }
    // Returns the picture row by row, so two results of one window size can be compared index by
    // index.
    std::vector<uint32_t> Pixels() const
    {
        const SV::T_SIZE<short> size = GetOutputSizePixel();
        const SV::Bitmap b = GetBitmap(SV::T_POINT<short>(0, 0), size);
        std::vector<uint32_t> p;
        for (short y = 0; y < size.Height(); ++y)
            for (short x = 0; x < size.Width(); ++x)
                p.push_back(Rgb(b.GetPixelColor(x, y)));
        return p;
    }

    const GridData& m_grid;
    XOutput out;
};

TEST(GridDrawing, ARepaintWhereSpotsChangedShowsWhatAWholeRepaintShows)
{
    // Four blocks of 5 x 6 spots with their labels on every side, at 1:1
    // and zoomed out; spots selected, unselected and marked bad beside
    // each other, a block's edge and its labels. The parts repainted are
    // the changed spots' bounds as the image window invalidates them
    // (device pixels, widened by the stroke reach): the clip of that paint
    // leaves out every spot and label wholly outside, and the picture is
    // the one a whole repaint gives.
    SV::TestSupport::EnsureApplication();
    XPen::Init();
    for (const int den : {1, 2}) {
        SCOPED_TRACE(den);
        const short size = short(360 / den);
        auto grid = OneLevel<GridData>(
            Fields(2, 2), [](short, short) { return Spotting(5, 6, 5); }, LRect(40, 40, 319, 319));
        DrawLabelParameter labels;
        labels.SetMode(short(DrawLabelInfo::LEVEL_3 | DrawLabelInfo::SIDES));
        labels.SetFontSize(SV::T_SIZE<short>(0, 40));
        grid->SetDrawLabelParameter(labels);
        const auto dots = Dots(*grid);
        for (GridDot* d : dots)
            d->SetDiameter(11);
        // Selected before the first paint, so that clearing the flag later makes the repaint
        // remove something that stands on the screen.
        dots[7]->AddFlags(GridEntry::SELECTED);
        GridWindow w(*grid, size);
        // The raw picture shown at 1:den.
        const LRect raw(0, 0, 359, 359);
        w.out.SetFullAreas(raw, raw);
        w.out.SetupWorkArea(raw, SV::T_RECTANGLE<short>(0, 0, short(size - 1), short(size - 1)), 0,
                            0);
        w.Show();
        // Forces the first whole paint now. If it were still pending, the later Update would paint
        // everything, and the comparison would set one whole repaint against another.
        w.Update();
        // A block holds 30 spots. 7 and 8 are neighbours, one losing the selection as the other
        // gains it; 0 and 29 are the first and the last of thirty, and 64 lies in another block.
        const std::vector<GridDot*> changed = {dots[7], dots[8], dots[0], dots[29], dots[64]};
        dots[7]->ClearFlags(GridEntry::SELECTED);
        dots[8]->AddFlags(GridEntry::SELECTED);
        dots[0]->AddFlags(GridEntry::SELECTED);
        dots[29]->GetValues(0).SetQualityFlagsInMask(GridDotValues::QUALITY_BAD_VALUE, 3);
        dots[64]->GetValues(0).SetQualityFlagsInMask(GridDotValues::QUALITY_BAD_VALUE, 5);
        const int32_t reach = DrawGridVisitor::DotTextReach(w.out, labels.GetFont());
        const short m = DrawGridVisitor::kStrokeReach;
        for (const GridDot* d : changed) {
            SV::T_RECTANGLE<short> r =
                w.out.toDevice(DrawGridVisitor::DotBound(*d, true, true, reach));
            // Brings the corners into order, so that widening by m in the next step moves the
            // edges outward.
            r.Justify();
            // The parts are gathered, and the single Update after the loop paints them. The result
            // must be read before the window is invalidated as a whole, which would overwrite it.
            w.Invalidate(SV::T_RECTANGLE<short>(short(r.Left() - m), short(r.Top() - m),
                                                short(r.Right() + m), short(r.Bottom() + m)));
        }
        w.Update();
        const std::vector<uint32_t> part = w.Pixels();
        w.Invalidate();
        w.Update();
        const std::vector<uint32_t> whole = w.Pixels();
        ASSERT_EQ(part.size(), whole.size());
        size_t differ = 0;
        for (size_t i = 0; i < part.size(); ++i)
            differ += part[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u) << "pixels the part's repaint left otherwise";
        EXPECT_NE(std::count(whole.begin(), whole.end(), Rgb(SV::Color(SV::COL_RED))), 0)
            << "the bad marks are drawn";
    }
}

TEST(GridLabels, LabelInfoFlagsLevelsAndRotation)
{
    const DrawLabelInfo info;
    EXPECT_EQ(info.GetFont().GetName(), SV::String("Arial"));
    EXPECT_EQ(info.GetFont().GetSize().Height(), 60);
    EXPECT_TRUE(info.GetFont().IsTransparent());
    EXPECT_EQ(info.GetFlags(), 0);

    // The mask keeps just the flags it names and leaves the rotation of 3 alone. The two lines
    // after these show that equality compares the flags and disregards the rotation.
    const DrawLabelInfo all(SV::Font(), 0x807F, 3);
    const DrawLabelInfo masked(all, 0x000F);
    EXPECT_EQ(masked.GetFlags(), 0x000F);
    EXPECT_EQ(masked.GetRotation(), 3);
    EXPECT_TRUE(DrawLabelInfo(SV::Font(), 0x10, 1) == DrawLabelInfo(SV::Font(), 0x10, 5));
    EXPECT_TRUE(DrawLabelInfo(SV::Font(), 0x10, 1) != DrawLabelInfo(SV::Font(), 0x20, 1));

    // The bit of level n is 0x10 << (n - 1), so 0x40 belongs to level 3. "above" holds where the
    // bit of a deeper level is set: for 0x40 at levels 1 and 2, not at 3. Levels 0 and 4 give
    // neither, even with the three bits set.
    const struct
    {
        uint16_t flags;
        short level;
        bool draw, above;
    } levels[] = {{0x10, 1, true, false},  {0x20, 1, false, true},  {0x40, 1, false, true},
                  {0x40, 2, false, true},  {0x20, 2, true, false},  {0x40, 3, true, false},
                  {0x70, 0, false, false}, {0x70, 4, false, false}, {0x70, 3, true, false}};
    for (const auto& c : levels) {
        const DrawLabelInfo l(SV::Font(), c.flags, 0);
        EXPECT_EQ(l.DrawLevel(c.level), c.draw) << c.flags << " " << c.level;
        EXPECT_EQ(l.DrawAboveLevel(c.level), c.above) << c.flags << " " << c.level;
    }

    // The wanted codes fit this rule: bit 0 is combined by XOR, and the quarter turns in bits 1
    // and 2 are added when r is even and subtracted when it is odd. For r = 5 and op = 6 that is 2
    // - 3 = -1, or 3 modulo 4, with bit 0 set: 7.
    const struct
    {
        short r, op, want;
    } rots[] = {{0, 3, 3}, {2, 7, 1}, {1, 3, 6}, {3, 1, 2}, {7, 7, 0}, {5, 6, 7}};
    for (const auto& c : rots) {
        DrawLabelInfo l(SV::Font(), 0, c.r);
        EXPECT_EQ(l.OpRot(c.op), c.want) << c.r << " op " << c.op;
    }
}

TEST(GridLabels, PlacementBySideAndReferencePoint)
{
    // An upright outline: corners top left, bottom left, bottom right, top
    // right.
    const LPoint c[4] = {{10, 20}, {10, 41}, {71, 41}, {71, 20}};
    // Without a reference point the anchor is the middle of the side, truncated: (20 + 41) / 2
    // gives 30 on the left and the right, (10 + 71) / 2 gives 40 on the top and the bottom.
    const struct
    {
        uint16_t flags;
        int32_t align;
        LPoint anchor;
    } sides[] = {{DrawLabelInfo::LEFT, 0x24, {10, 30}},
                 {DrawLabelInfo::RIGHT, 0x21, {71, 30}},
                 {DrawLabelInfo::TOP, 0x42, {40, 20}},
                 {DrawLabelInfo::BOTTOM, 0x12, {40, 41}},
                 // left wins over every other side, right over top
                 {DrawLabelInfo::SIDES, 0x24, {10, 30}},
                 {DrawLabelInfo::TOP | DrawLabelInfo::RIGHT, 0x21, {71, 30}}};
    for (const auto& s : sides) {
        DrawTextAlignInfo info;
        // A value that no side in the table yields, so a call that left the flags untouched would
        // be noticed.
        info.flags = 0x11;
        ASSERT_TRUE(DrawLabelInfo(SV::Font(), s.flags, 0).GetDrawTextAlignInfo(info, c, nullptr));
        EXPECT_EQ(info.flags, s.align) << s.flags;
        EXPECT_EQ(info.position, s.anchor) << s.flags;
        EXPECT_EQ(info.orientation, 0);
    }
    // A reference point gives the side's point at its coordinate, both
    // coordinates interpolated and truncated toward zero.
    const LPoint slanted[4] = {{10, 20}, {16, 41}, {71, 41}, {71, 20}};
    const LPoint p(50, 27);
    DrawTextAlignInfo info;
    ASSERT_TRUE(
        DrawLabelInfo(SV::Font(), DrawLabelInfo::LEFT, 0).GetDrawTextAlignInfo(info, slanted, &p));
    // The left side leans from x = 10 to 16 over 21 rows. Row 27 is 7 rows down, a third of the
    // way, which gives x = 12.
    EXPECT_EQ(info.position, LPoint(10 + 6 * 7 / 21, 27));
    ASSERT_TRUE(
        DrawLabelInfo(SV::Font(), DrawLabelInfo::TOP, 0).GetDrawTextAlignInfo(info, slanted, &p));
    EXPECT_EQ(info.position, LPoint(50, 20));
    // A side without extent along the axis: its first corner.
    const LPoint flat[4] = {{10, 20}, {10, 20}, {71, 41}, {71, 20}};
    // Both corners of the left side are at y = 20, so interpolating by the reference point would
    // divide by zero.
    ASSERT_TRUE(
        DrawLabelInfo(SV::Font(), DrawLabelInfo::LEFT, 0).GetDrawTextAlignInfo(info, flat, &p));
    EXPECT_EQ(info.position, LPoint(10, 20));
    // Without a side nothing is placed and the record keeps its values.
    info.flags = 0x11;
    info.position = LPoint(1, 2);
    EXPECT_FALSE(DrawLabelInfo(SV::Font(), DrawLabelInfo::LEVEL_1, 0)
                     .GetDrawTextAlignInfo(info, c, nullptr));
    EXPECT_EQ(info.flags, 0x11);
    EXPECT_EQ(info.position, LPoint(1, 2));
}

TEST(GridLabels, ALabelStandsOutFromADarkImage)
{
    // A field label in dark blue over a black image is lightened to a
    // contrast of at least 4.5; over the white canvas it keeps dark blue.
    const LPoint c[4] = {{60, 40}, {60, 90}, {150, 90}, {150, 40}};
    const SV::Font font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 100));
    const SV::Color darkBlue(SV::COL_DARKBLUE);
    // The label takes its colour from the pen set on the device, so dark blue is chosen right
    // before the drawing on both canvases.
    auto draw = [&](Canvas& cv) {
        cv.dev.ChangePen(SV::Pen(darkBlue));
        DrawLabelInfo(font, DrawLabelInfo::TOP, 0).DrawLabel(cv.out, SV::String("A12"), c, nullptr);
    };
    Canvas dark(200, 1, 1);
    dark.dev.ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
    dark.dev.ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLACK)));
    dark.dev.DrawRect(SV::T_RECTANGLE<short>(0, 0, 199, 199));
    draw(dark);
    // 1 is the contrast of a colour with itself, the least there is. The best pixel is taken
    // because the rims of letters may be blended with the ground and be darker than their strokes.
    double best = 1;
    // The outline's top side is at y = 40 and its label stands above it, so these rows hold the
    // label and the ground.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = dark.At(x, y);
            best = std::max(best, ContrastRatio(SV::Color::FromRGB8(uint8_t(p >> 16),
                                                                    uint8_t(p >> 8), uint8_t(p)),
                                                SV::Color(SV::COL_BLACK)));
        }
    EXPECT_GE(best, 4.5);
    EXPECT_TRUE(dark.Of(Rgb(darkBlue), 0, 0, 199, 39).empty());
    Canvas light(200, 1, 1);
    draw(light);
    EXPECT_FALSE(light.Of(Rgb(darkBlue), 0, 0, 199, 39).empty());
}

TEST(GridLabels, UprightAlignmentAtTurnedOrientations)
{
    // A label upright on a turned display swaps its alignment: by the table of sides, TOP's 0x42
    // becomes LEFT's 0x24 at 900 and RIGHT's 0x21 at 2700. At 900 the high digit moves to the low
    // place, and the low one moves up with 1 and 4 exchanged, so 0x11 gives 0x41. The turn begins
    // past 450, and the bits above the low byte are kept.
    const struct
    {
        int32_t flags;
        short orientation;
        int32_t want;
    } cases[] = {{0x42, 900, 0x24},
                 {0x42, 451, 0x24},
                 {0x42, 450, 0x42},
                 {0x11, 900, 0x41},
                 {0x44, 900, 0x14},
                 {0x42, 2700, 0x21},
                 {0x11, 2700, 0x14},
                 {0x44, 2700, 0x41},
                 {0x42, 3150, 0x42},
                 {0x22, 900, 0x22},
                 {0x1100 | 0x21, 900, 0x1100 | 0x42}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawLabelInfo::UprightAlign(c.flags, c.orientation), c.want)
            << std::hex << c.flags << " at " << std::dec << c.orientation;
}

// A frame of 1 x 1 at (30, 30)-(69, 69) of a 100 x 100 image; which sides
// of the field have ink outside it after the labels of level 1.
std::string LabelledSides(short scheme, uint16_t mode, short rotOp = 0)
{
    Canvas cv(100, 1, 1, rotOp);
    auto frame = Fields(1, 1);
    // The scheme is changed on a copy and has to be set back into the frame, and that before the
    // grid is built from the frame.
    NumerationInfo n = frame->GetNumeration();
    n.ChangeScheme(scheme);
    frame->SetNumeration(n);
    auto grid = OneLevel<GridData>(
        frame, [](short, short) { return Spotting(1, 1, 2); }, LRect(30, 30, 69, 69));
    DrawLabelParameter labels = grid->GetDrawLabelParameter();
    labels.SetMode(short(mode));
    SV::Font font = labels.GetFont();
    font.ChangeSize(SV::T_SIZE<short>(0, 60));
    labels.SetFont(font);
    grid->SetDrawLabelParameter(labels);
    Draw(*grid, cv, 1, 0, 0);
    std::string sides;
    // The four boxes stop short of the outline at 30 and 69, so its stroke is not taken for a
    // label. They also leave out the corners, so that ink is credited to one side. The letters
    // come in the fixed order T, L, B, R.
    if (!cv.Of(kWhite, 30, 0, 69, 28).empty()) sides += 'T';
    if (!cv.Of(kWhite, 0, 30, 28, 69).empty()) sides += 'L';
    if (!cv.Of(kWhite, 30, 71, 69, 99).empty()) sides += 'B';
    if (!cv.Of(kWhite, 71, 30, 99, 69).empty()) sides += 'R';
    return sides;
}

TEST(GridLabels, SidesTakenByNumerationScheme)
{
    // Scheme 1 labels the enabled sides and scheme 2 the top and the bottom, while scheme 3
    // settles for one side, trying the top before the left.
    const struct
    {
        short scheme;
        uint16_t sides;
        const char* want;
    } cases[] = {
        {1, DrawLabelInfo::SIDES, "TLBR"},
        {2, DrawLabelInfo::TOP | DrawLabelInfo::BOTTOM, "TB"},
        {3, DrawLabelInfo::SIDES, "T"},
        // a disabled candidate passes the turn to the next one
        {3, DrawLabelInfo::LEFT | DrawLabelInfo::BOTTOM, "L"},
        {1, DrawLabelInfo::LEFT, "L"},
        {1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelledSides(c.scheme, uint16_t(DrawLabelInfo::LEVEL_1 | c.sides)), c.want)
            << "scheme " << c.scheme << " sides " << c.sides;
    // Without the level's bit nothing is labelled.
    EXPECT_EQ(LabelledSides(1, DrawLabelInfo::SIDES), "");
}

// The centres of the runs of columns (rows) that have ink.
std::vector<int> InkRuns(const PixelSet& ink, bool columns)
{
    // The set sorts the coordinates and drops duplicates, which the single pass below relies on.
    std::set<int> at;
    for (auto [x, y] : ink)
        at.insert(columns ? x : y);
    std::vector<int> centres;
    // -100 stands for "no run yet". It is far enough below 0 that the first coordinate starts a
    // run, and the tests for last >= 0 keep it from being recorded as a centre.
    int first = -100, last = -100;
    for (int v : at) {
        // One blank column inside a label does not split it; two do. Columns 5, 6 and 8 are one
        // run, whereas 5, 6 and 9 give the centres 5 and 9.
        if (v > last + 2) {
            if (last >= 0) centres.push_back((first + last) / 2);
            first = v;
        }
        last = v;
    }
    // Closes the run still open at the end. Without ink there is none and the list stays empty.
    if (last >= 0) centres.push_back((first + last) / 2);
    return centres;
}

TEST(GridLabels, SpotLabelsAtTheEnabledEdgesOfTheBlock)
{
    // A block of 2 x 3 spots, labels of level 3 on the top and the left:
    // one label above each column and one left of each row.
    Canvas cv(120, 1, 1);
    auto grid = OneLevel<GridData>(
        Fields(1, 1), [](short, short) { return Spotting(2, 3, 4); }, LRect(30, 30, 89, 69));
    DrawLabelParameter labels;
    labels.SetMode(short(DrawLabelInfo::LEVEL_3 | DrawLabelInfo::TOP | DrawLabelInfo::LEFT));
    labels.SetFontSize(SV::T_SIZE<short>(0, 40));
    grid->SetDrawLabelParameter(labels);
    grid->PaintOverlays(3, cv.out, 0);
    cv.Keep("spot_labels");
    const auto dots = Dots(*grid);
    // The box ends at row 28, clear of the block's edge at 30, and spans the width of the block,
    // so labels beside the rows do not enter it.
    const auto top = InkRuns(cv.Of(kWhite, 30, 0, 89, 28), true);
    ASSERT_EQ(top.size(), 3u);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(top[c], dots[c]->GetPosition().X(), 3) << c;
    // The spots are listed row by row, so with 3 columns the first spot of row r is at index r *
    // 3.
    const auto left = InkRuns(cv.Of(kWhite, 0, 30, 28, 69), false);
    ASSERT_EQ(left.size(), 2u);
    for (size_t r = 0; r < 2; ++r)
        EXPECT_NEAR(left[r], dots[r * 3]->GetPosition().Y(), 3) << r;
    EXPECT_TRUE(cv.Of(kWhite, 30, 71, 89, 119).empty()) << "nothing below";
    EXPECT_TRUE(cv.Of(kWhite, 91, 30, 119, 69).empty()) << "nothing right";
}

TEST(GridLabels, UprightBesideTheirSideAtATurnedDisplay)
{
    // The top label "1" of a 1 x 1 frame: outside the field next to the
    // device image of the top side, taller than wide.
    for (short rotOp : {0, 2, 4, 6, 1, 3}) {
        SCOPED_TRACE(rotOp);
        Canvas cv(100, 2, 1, rotOp);
        auto grid = OneLevel<GridData>(
            Fields(1, 1), [](short, short) { return Spotting(1, 1, 2); }, LRect(30, 30, 69, 69));
        DrawLabelParameter labels;
        labels.SetMode(short(DrawLabelInfo::LEVEL_1 | DrawLabelInfo::TOP));
        labels.SetFontSize(SV::T_SIZE<short>(0, 60));
        grid->SetDrawLabelParameter(labels);
        grid->PaintOverlays(1, cv.out, 0);
        cv.Keep("turned_" + std::to_string(rotOp));
        SV::T_RECTANGLE<short> field = cv.out.toDevice(LRect(30, 30, 69, 69));
        // A turned display swaps the corners, and the comparisons below need left before right and
        // top before bottom.
        field.Justify();
        // Start values that lose against the first pixel found; r stays at -1 when there is no ink
        // outside the field.
        int l = 9999, t = 9999, r = -1, b = -1;
        for (auto [x, y] : cv.Of(kWhite))
            if (x < field.Left() - 1 || x > field.Right() + 1 || y < field.Top() - 1 ||
                y > field.Bottom() + 1)
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        ASSERT_GE(r, 0) << "no label";
        // The digit "1" is taller than wide, so a label that had turned with the display would
        // come out wider than tall.
        EXPECT_GT(b - t, r - l) << "upright";
        // The middle of the raw top side, mapped through the same turn. The field is about 80
        // pixels wide on the device, so a distance of 20 cannot be met beside one of the other
        // sides.
        const SV::T_POINT<short> side = cv.out.toDevice(LPoint(49, 30));
        EXPECT_LE(std::abs((l + r) / 2 - side.X()) + std::abs((t + b) / 2 - side.Y()), 20)
            << "label at " << (l + r) / 2 << "," << (t + b) / 2 << ", side at " << side.X() << ","
            << side.Y();
    }
}

TEST(GridLabels, LabelSizeMeasuresTheDrawnFont)
{
    Canvas cv(100, 2, 1);
    const DrawLabelInfo info(SV::Font(SV::String("Arial"), SV::T_SIZE<short>(0, 60)), 0, 0);
    // 6 points of 0.2 mm pixels at 2:1: 2.117 mm, 10.6 pixels, 21 on the
    // device.
    EXPECT_EQ(DrawLabelInfo::DeviceFont(cv.out, info.GetFont()).GetSize().Height(), 22);
    const SV::T_SIZE<short> size = info.GetLabelSize(cv.out, SV::String("A"));
    // A range is given because the height of the text depends on the font measured, not on the
    // requested size alone.
    EXPECT_GE(size.Height(), 20);
    EXPECT_LE(size.Height(), 30);
}

} // namespace VEXA_UNITY_ID
} // namespace
