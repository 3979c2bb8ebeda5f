// Geometry and drawing of a report table: where header, rows and cells lie
// and what lands on a window, a virtual device and a printer.
#include "report_test_util.h"

#include "platform/sv/window.h"

#include <gtest/gtest.h>

namespace {

using gttest::Band;
using gttest::Canvas;
using gttest::IsDark;
using gttest::ReportFixture;
using Rect = XReport::Rect;
using Point = SV::T_POINT<short>;

class OpenReport : public XReport
{
public:
    using XReport::GetColIndexAtPos;
    using XReport::XReport;
};

// A report with one column per width (0 = hidden with width 5).
struct WidthFixture
{
    std::shared_ptr<gttest::BandReport> iface = std::make_shared<gttest::BandReport>();
    OpenReport report{iface};
    explicit WidthFixture(std::vector<int> widths)
    {
        unsigned short id = 1;
        for (int w : widths) {
            auto c = std::make_shared<XColumn>(id++, 2, "C", 0, 0, w ? w : 5, 0);
            report.GetColumns().Add(c, w != 0);
        }
    }
};

TEST(XReportGeometry, RectanglesOfHeaderRowsAndCells)
{
    // With one header row and a row height of 15 the first row spans 16 to 30.
    ReportFixture f;
    f.report.SetSizeUnit(SV::T_SIZE<short>(7, 10));
    EXPECT_EQ(f.report.GetCharWidth(), 7);
    EXPECT_EQ(f.report.GetRowHeight(), 15);
    f.report.SetSizeUnit(SV::T_SIZE<short>(7, 13));
    EXPECT_EQ(f.report.GetRowHeight(), 19) << "13 × 3 / 2";
    f.report.SetSizeUnit(SV::T_SIZE<short>(7, 10));
    f.report.SetTableRect(Rect(0, 16, 399, 199));
    f.report.GetColumns().GetEntry(0)->SetPos(2);
    f.report.GetColumns().GetEntry(0)->SetFullWidth(8);

    const struct
    {
        const char* what;
        Rect got, want;
    } cases[] = {
        {"header", f.report.GetHeaderRect(), Rect(0, 0, 399, 15)},
        {"header of column 0", f.report.GetHeaderRect(0), Rect(14, 0, 70, 15)},
        {"row 0", f.report.GetRowRect(0), Rect(0, 16, 399, 30)},
        {"row 2", f.report.GetRowRect(2), Rect(0, 46, 399, 60)},
        {"cell 0 of row 0", f.report.GetCellRect(0, 0), Rect(14, 16, 70, 31)},
        {"column 0", f.report.GetColumnRect(0), Rect(14, 0, 70, 199)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(f.report.GetColumnPosPixelAtIndex(0), 14);
    EXPECT_EQ(f.report.GetColumnWidthPixelAtIndex(0), 56);

    f.report.SetHeaderHeight(2);
    EXPECT_EQ(f.report.GetRowRect(0).Top(), 31) << "two header rows";
    f.report.SetFirstRow(1);
    EXPECT_EQ(f.report.GetRowRect(1).Top(), 31) << "scrolled by one row";
}

TEST(XReportGeometry, ScrollWidthsAndColumnAtPosition)
{
    // Only shown columns count; positions beyond the last column give the
    // last index.
    WidthFixture f({10, 0, 8});
    EXPECT_EQ(f.report.GetScrollWidth(0, 2), 18);
    EXPECT_EQ(f.report.GetScrollWidth(2, 1), 0);
    EXPECT_EQ(f.report.GetScrollWidth(1, 9), 8) << "stops at the end of the list";
    const struct
    {
        int x, index;
    } cases[] = {{0, 0}, {9, 0}, {10, 2}, {17, 2}, {18, 2}, {500, 2}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(f.report.GetColIndexAtPos(c.x), c.index) << "x " << c.x;
    WidthFixture empty({});
    EXPECT_EQ(empty.report.GetColIndexAtPos(5), 0);
    f.report.OffsetPos(3);
    EXPECT_EQ(f.report.GetColumns().GetEntry(2)->GetPos(), 3);
}

TEST(XReportGeometry, RecalcColumnsWidthOnlyChangedHeaders)
{
    // Without all, only columns whose header changed are measured.
    Canvas cv(50, 50);
    ReportFixture f;
    f.report.SetSizeUnit(SV::T_SIZE<short>(6, 12));
    for (const auto& c : f.report.GetColumns()) {
        c->ClearFlags(XColumn::COL_HEADER_CHANGED);
        c->SetFullWidth(1);
    }
    f.report.GetColumns().GetEntry(1)->SetName("A much longer header");
    f.report.RecalcColumnsWidth(&cv.dev, false);
    EXPECT_EQ(f.report.GetColumns().GetEntry(0)->GetFullWidth(), 1);
    EXPECT_GT(f.report.GetColumns().GetEntry(1)->GetFullWidth(), 5);
    f.report.RecalcColumnsWidth(&cv.dev, true);
    EXPECT_GT(f.report.GetColumns().GetEntry(0)->GetFullWidth(), 1);
    f.report.RecalcColumnsWidth(nullptr, true); // nothing without a device
}

// A report on a virtual device: columns of 10 characters, cw 7, rh 15.
struct DrawFixture : ReportFixture
{
    Canvas cv{400, 200};
    DrawFixture(std::vector<Band> bands = gttest::SampleBands()) : ReportFixture(std::move(bands))
    {
        report.SetSizeUnit(SV::T_SIZE<short>(7, 10));
        report.SetTableRect(Rect(0, 16, 399, 199));
        for (const auto& c : report.GetColumns())
            c->SetFullWidth(10);
    }
    // Dark pixels in a rectangle.
    int DarkIn(const Rect& r) const
    {
        const SV::Bitmap b = cv.Grab();
        int n = 0;
        for (short y = r.Top(); y <= r.Bottom(); ++y)
            for (short x = r.Left(); x <= r.Right(); ++x)
                if (IsDark(b.GetPixelColor(x, y))) ++n;
        return n;
    }
    // The first and last column with a dark pixel in a rectangle (-1 when none).
    std::pair<int, int> DarkColumns(const Rect& r) const
    {
        const SV::Bitmap b = cv.Grab();
        int first = -1, last = -1;
        for (short x = r.Left(); x <= r.Right(); ++x)
            for (short y = r.Top(); y <= r.Bottom(); ++y)
                if (IsDark(b.GetPixelColor(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST(XReportDrawing, DrawStartsAtTheScrolledColumn)
{
    // A horizontal position inside the second column starts the drawing at
    // that column with the origin left of the area.
    DrawFixture f;
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 12, 0);
    EXPECT_EQ(f.report.GetFirstColumn(), 1);
    EXPECT_EQ(f.report.GetXOrigin(), 7 * (10 - 12));
    EXPECT_EQ(f.report.GetFirstRow(), 0);
    EXPECT_EQ(f.cv.dev.GetRasterOp(), SV::ROP_OVERPAINT);
}

// Regression: a column as wide as its header text (in whole characters)
// drew the text from one character in, so that its end was cut off at the
// column's right edge. The header is now centred in the column: drawn on
// its own, unclipped, between the same lines, it looks the same.
TEST(XReportDrawing, HeaderTextShowsWholeInTheWidthItsColumnWasGiven)
{
    DrawFixture f;
    const short rh = 15;
    f.report.RecalcColumnsWidth(&f.cv.dev, true);
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 0, 0);
    const SV::Bitmap drawn = f.cv.Grab();
    int x = 0;
    for (const auto& c : f.report.GetColumns()) {
        if (!c->IsVisible()) continue;
        const int width = c->GetFullWidth() * 7;
        const int right = x + width;
        ASSERT_LT(right, 400);
        const int tw = f.cv.dev.GetTextWidth(c->GetHeader());
        ASSERT_LE(tw, width) << "the column is as wide as its header in whole characters";
        Canvas alone(400, 40);
        alone.dev.DrawLine(Point(short(x), 0), Point(short(x), short(rh)));
        alone.dev.DrawLine(Point(short(right), 0), Point(short(right), short(rh)));
        alone.dev.DrawText(Point(short(x + (width - tw) / 2), short(rh / 6)), c->GetHeader());
        const SV::Bitmap whole = alone.Grab();
        int differ = 0, text = 0;
        for (short yy = 1; yy < rh; ++yy)
            for (short xx = short(x); xx <= right; ++xx) {
                const bool a = IsDark(drawn.GetPixelColor(xx, yy));
                const bool b = IsDark(whole.GetPixelColor(xx, yy));
                differ += a != b;
                text += b && xx != x && xx != right;
            }
        EXPECT_GT(text, 0) << c->GetHeader().StdString();
        EXPECT_EQ(differ, 0) << "header '" << c->GetHeader().StdString() << "' in "
                             << c->GetFullWidth() << " characters shows whole";
        x = right;
    }
}

// Regression: in the print preview a header measures a little wider in the
// scaled font than in the printer's that fitted its column, and was drawn
// from one character in, losing its last character. On a device that is no
// window a header at most one character wider than its column stays
// centred.
TEST(XReportDrawing, regressionAHeaderSlightlyWiderThanItsPrintedColumnStaysCentred)
{
    DrawFixture f;
    const short rh = 15;
    int x = 0;
    struct Placed
    {
        int left, width, tw;
        SV::String header;
    };
    std::vector<Placed> placed;
    for (const auto& c : f.report.GetColumns()) {
        if (!c->IsVisible()) continue;
        const int tw = f.cv.dev.GetTextWidth(c->GetHeader());
        // The widest whole number of characters narrower than the text.
        c->SetFullWidth((tw - 1) / 7);
        const int width = c->GetFullWidth() * 7;
        placed.push_back({x, width, tw, c->GetHeader()});
        x += width;
    }
    ASSERT_LT(x, 400);
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 0, 0);
    const SV::Bitmap drawn = f.cv.Grab();
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.header.StdString());
        ASSERT_GT(p.tw, p.width);
        ASSERT_LE(p.tw - p.width, 7);
        Canvas alone(400, 40);
        alone.dev.DrawText(Point(short(p.left + (p.width - p.tw) / 2), short(rh / 6)), p.header);
        const SV::Bitmap whole = alone.Grab();
        int differ = 0, text = 0;
        for (short yy = 1; yy < rh; ++yy)
            for (short xx = short(p.left + 2); xx < p.left + p.width - 1; ++xx) {
                const bool a = IsDark(drawn.GetPixelColor(xx, yy));
                const bool b = IsDark(whole.GetPixelColor(xx, yy));
                differ += a != b;
                text += b;
            }
        EXPECT_GT(text, 0);
        EXPECT_EQ(differ, 0) << "centred, not started one character in";
    }
}

TEST(XReportDrawing, CellsAlignAndHide)
{
    // Right-aligned numbers end half a character before the narrowed cell's
    // right edge, left-aligned texts start half a character after its left
    // edge; hidden cells draw nothing.
    DrawFixture f;
    f.iface->decorate = [](const XColumn& c, int32_t row, CellValue& cell) {
        if (c.Id() == gttest::COL_NAME) cell.SetAttribute(CellValue::ATTR_LEFT, true);
        if (c.Id() == gttest::COL_AREA && row == 1) cell.SetAttribute(CellValue::ATTR_HIDDEN, true);
    };
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 0, 0);
    const int cw = 7;
    // Row 0 shows band "b": name, count 30, volume 12.50, area (hidden).
    const Rect row0 = f.report.GetRowRect(0);
    const auto inner = [&](int col) {
        return Rect(short(col * 70 + 2), short(row0.Top() + 2), short(col * 70 + 68),
                    short(row0.Bottom() - 2));
    };
    const auto name = f.DarkColumns(inner(0));
    EXPECT_GE(name.first, cw / 2 + cw / 2) << "left-aligned text starts after cw/2 + cw/2";
    EXPECT_LE(name.first, cw / 2 + cw / 2 + 2);
    const auto count = f.DarkColumns(inner(1));
    EXPECT_LE(count.second, 140 - cw / 2 - cw / 2) << "right-aligned text ends before right - cw";
    EXPECT_GE(count.second, 140 - cw / 2 - cw / 2 - 3);
    EXPECT_EQ(f.DarkIn(inner(3)), 0) << "the hidden cell leaves its area unpainted";
    const Rect row1 = f.report.GetRowRect(1);
    EXPECT_GT(f.DarkIn(Rect(212, short(row1.Top() + 2), 278, short(row1.Bottom() - 2))), 0)
        << "the same column's cell in the next row shows";
}

TEST(XReportDrawing, GridLinesAndRowsInTheVisibleHeight)
{
    // Rows draw their separators; a row below the table's height draws nothing.
    DrawFixture f;
    f.report.SetTableRect(Rect(0, 16, 399, 60)); // three rows of 15
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 60), 0, 0);
    const Rect row0 = f.report.GetRowRect(0);
    EXPECT_EQ(f.DarkIn(Rect(1, row0.Bottom(), 60, row0.Bottom())), 60) << "horizontal separator";
    EXPECT_EQ(f.DarkIn(Rect(70, short(row0.Top() + 1), 70, short(row0.Bottom() - 1))),
              row0.Bottom() - row0.Top() - 1)
        << "vertical separator between the first two cells";

    f.cv.Clear();
    f.report.GetRowList().AddRow(ReportRow(0, 1, false));
    f.report.DrawRow(&f.cv.dev, 4);
    EXPECT_EQ(f.DarkIn(Rect(0, 0, 399, 199)), 0) << "row 4 lies below the visible height";
    f.report.DrawRow(&f.cv.dev, 3);
    EXPECT_GT(f.DarkIn(f.report.GetRowRect(3)), 0) << "the partly visible row 3 is drawn";
    f.cv.Clear();
    f.report.DrawRow(&f.cv.dev, 2);
    EXPECT_GT(f.DarkIn(f.report.GetRowRect(2)), 0);
}

TEST(XReportDrawing, SubColumnsDivideTheColumn)
{
    // Three sub-columns of a 30-pixel column have edges at 0, 10, 20 and 30.
    DrawFixture f;
    f.report.SetSizeUnit(SV::T_SIZE<short>(10, 10));
    XColumn* c = f.report.GetColumns().GetEntry(0).get();
    c->SetSubCount(3);
    c->SetFullWidth(3);
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 0, 0);
    const int rh = f.report.GetRowHeight();
    // Sub-header band below the first header row.
    const Rect band(0, short(rh + 2), 40, short(2 * rh - 4));
    const SV::Bitmap b = f.cv.Grab();
    for (int x = 0; x <= 40; ++x) {
        bool line = true;
        for (short y = band.Top(); y <= band.Bottom(); ++y)
            line = line && IsDark(b.GetPixelColor(short(x), y));
        const bool edge = x == 0 || x == 10 || x == 20 || x == 30;
        EXPECT_EQ(line, edge) << "vertical line at x " << x;
    }
}

TEST(XReportDrawing, WindowShowsSelectionColours)
{
    // On a window selected rows are drawn in the highlight colours and the
    // other rows on the table background.
    SV::TestSupport::EnsureApplication();
    DrawFixture f;
    SV::WorkWindow win(nullptr);
    win.SetOutputSizePixel(SV::T_SIZE<short>(400, 200));
    SV::Font font("Liberation Sans", SV::T_SIZE<short>(0, 12));
    font.ChangeTransparent(true);
    win.ChangeFont(font);
    f.report.ExtendedRowSelection(nullptr, Rect(0, 0, 399, 199), 0, 1, 0);
    f.report.Draw(&win, Rect(0, 0, 399, 199), 0, 0);
    const SV::Bitmap b = win.GetBitmap(Point(0, 0), SV::T_SIZE<short>(400, 200));
    const Rect selected = f.report.GetRowRect(1);
    const Rect plain = f.report.GetRowRect(2);
    const SV::RGB8 highlight = SV::Color(SV::COL_HIGHLIGHT).GetRGB();
    const SV::RGB8 background = SV::Color(SV::COL_DISPLAYBACKGROUND).GetRGB();
    EXPECT_EQ(SV::Color::FromRGB8(highlight.red, highlight.green, highlight.blue).GetRGB(),
              b.GetPixelColor(390, short(selected.Top() + 3)).GetRGB())
        << "selected row in the highlight colour";
    EXPECT_EQ(background, b.GetPixelColor(390, short(plain.Top() + 3)).GetRGB())
        << "other rows on the display background";
    EXPECT_EQ(f.report.GetColumns().GetEntry(1)->GetPos(), 10)
        << "drawing the header on a window sets the column positions";

    f.report.ExtendedRowSelection(&win, Rect(0, 16, 399, 199), 0, 2, XReport::SELECT_TOGGLE);
    const SV::Bitmap t = win.GetBitmap(Point(0, 0), SV::T_SIZE<short>(400, 200));
    EXPECT_EQ(highlight, t.GetPixelColor(390, short(plain.Top() + 3)).GetRGB())
        << "a toggled row is redrawn at once";
}

TEST(XReportDrawing, PrintDrawsPlainlyFromTheFirstRow)
{
    // Printing starts at the first column and row at the area's left edge,
    // with no fill and black lines.
    DrawFixture f;
    f.report.SetFirstRow(2);
    f.report.Print(&f.cv.dev, Rect(10, 0, 389, 199));
    EXPECT_EQ(f.report.GetFirstRow(), 0);
    EXPECT_EQ(f.report.GetFirstColumn(), 0);
    EXPECT_EQ(f.report.GetXOrigin(), 10);
    EXPECT_GT(f.DarkIn(Rect(11, 1, 60, 14)), 0) << "header text";
    EXPECT_EQ(f.DarkIn(Rect(0, 0, 8, 199)), 0) << "nothing left of the area";
    const SV::Bitmap b = f.cv.Grab();
    EXPECT_EQ(b.GetPixelColor(385, 25).GetRGB(), (SV::RGB8{255, 255, 255})) << "rows not filled";
}

TEST(XReportDrawing, TitleAndEmptyRows)
{
    // A title row is one text across the row; an empty row draws nothing.
    DrawFixture f;
    f.report.GetRowList().Clear();
    f.report.GetRowList().AddRow(ReportRow(ReportRow::KIND_TITLE, 1, false));
    f.report.GetRowList().AddRow(ReportRow(ReportRow::KIND_EMPTY, 2, false));
    f.report.Draw(&f.cv.dev, Rect(0, 0, 399, 199), 0, 0);
    const Rect title = f.report.GetRowRect(0);
    const Rect empty = f.report.GetRowRect(1);
    EXPECT_GT(f.DarkIn(Rect(300, title.Top(), 395, short(title.Bottom() - 1))), 0)
        << "the title is right-aligned across the whole row";
    EXPECT_EQ(f.DarkIn(Rect(70, short(title.Top() + 1), 70, short(title.Bottom() - 2))), 0)
        << "no vertical separators in a title row";
    EXPECT_EQ(f.DarkIn(empty), 0) << "empty row: no text, no lines";
}

} // namespace
