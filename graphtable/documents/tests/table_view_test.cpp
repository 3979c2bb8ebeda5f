// The table view model and its windows: hit tests, the mouse drags that
// become commands, the header menu, the ini settings, the print height, and
// the scrolling of the table window by bars, keys and wheel.

#include "graphtable/documents/table_draw_window.h"
#include "graphtable/documents/table_print.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "gui/print_job.h"
#include "gui/x_key.h"
#include "gui/x_pointer.h"
#include "platform/sv/config.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

using namespace tabletest;
using Point = SV::T_POINT<short>;
using Rect = SV::T_RECTANGLE<short>;

namespace {

// A table shown in a mouse window of its own, painted once so that the
// columns have their places.
struct ViewFixture
{
    explicit ViewFixture(std::vector<Band> bands = gttest::SampleBands(), short w = 400,
                         short h = 300)
        : table(std::move(bands))
    {
        SV::TestSupport::EnsureApplication();
        XPointer::Init(); // the shared pointers, as the program has them
        window = std::make_unique<TableMouseWindow>(nullptr, &table, nullptr);
        window->SetFont(SV::Font(SV::String("Liberation Sans"), SV::T_SIZE<short>(0, 12)), 12);
        window->SetOutputSizePixel(SV::T_SIZE<short>(w, h));
        window->Show();
        Paint();
    }
    void Paint()
    {
        window->Invalidate();
        window->Update();
    }
    short Cw() const { return table.GetCharWidth(); }
    short Rh() const { return table.GetRowHeight(); }
    Rect Header(int i) const { return table.GetHeaderRect(i); }
    void Click(const Point& p, uint16_t code = SV::MOUSE_LEFT)
    {
        SV::TestSupport::MouseDown(*window, p, code);
        SV::TestSupport::MouseUp(*window, p, code);
    }
    void Drag(const Point& from, const Point& to)
    {
        SV::TestSupport::MouseDown(*window, from, SV::MOUSE_LEFT);
        SV::TestSupport::MouseMove(*window, to, SV::MOUSE_LEFT);
        SV::TestSupport::MouseUp(*window, to, SV::MOUSE_LEFT);
    }
    TestTable table;
    std::unique_ptr<TableMouseWindow> window;
};

// Settings keys of an extension, in memory.
struct TableViewKeys : XAppExtension
{
    TableViewKeys() : XAppExtension(DynamicLibrary(), "", "Keys") {}
    short XId() const override { return 77; }
};

} // namespace

TEST(TableView, HeaderHitTestsFindGripsColumnsEdgesAndTheBody)
{
    // The width grip reaches 3 pixels right and 2 left of a column's edge,
    // the header edge 2 pixels either side; beyond the columns lies the
    // empty header strip, below it the body.
    ViewFixture f;
    const Rect out(0, 0, 399, 299);
    const Rect h0 = f.Header(0);
    const short y = short(f.Rh() / 2);
    struct Case
    {
        short x, y;
        short kind;
        int column;
    } cases[] = {
        {short(h0.Left() + 3), y, TableMouseParam::KIND_COLUMN, 0},
        {short(h0.Right() - 2), y, TableMouseParam::KIND_GRIP, 0},
        {short(h0.Right() + 3), y, TableMouseParam::KIND_GRIP, 0},
        {short(h0.Right() + 4), y, TableMouseParam::KIND_COLUMN, 1},
        {390, y, TableMouseParam::KIND_HEADER, -1},
        {50, short(f.table.HeaderCy() + 2), TableMouseParam::KIND_EDGE_ONE, -1},
        {50, short(f.table.HeaderCy() + 3 + f.Rh()), TableMouseParam::KIND_BODY, -1},
    };
    for (const Case& c : cases) {
        const TableMouseParam hit = f.table.CheckHeader(Point(c.x, c.y), out);
        EXPECT_EQ(hit.kind, c.kind) << "at " << c.x << "," << c.y;
        EXPECT_EQ(hit.column, c.column) << "at " << c.x << "," << c.y;
    }
    f.table.SetHeaderHeight(2);
    EXPECT_EQ(f.table.CheckHeader(Point(50, short(f.table.HeaderCy() - 2)), out).kind,
              TableMouseParam::KIND_EDGE_TWO);
}

TEST(TableView, RowsAndColumnsUnderAPoint)
{
    // Rows count below the header and stay within the table; columns by
    // their character widths.
    ViewFixture f;
    const short rh = f.Rh();
    EXPECT_EQ(f.table.RowAtPixelPos(1), 0) << "a point in the header gives row 0";
    EXPECT_EQ(f.table.RowAtPixelPos(rh * 2 + 1), 1);
    EXPECT_EQ(f.table.RowAtPixelPos(2000), 3) << "limited to the last row";
    EXPECT_EQ(f.table.ColumnAtPixelPos(f.Header(2).Left() + 2), 2);
    EXPECT_EQ(f.table.ColumnAtPixelPos(3000), 3) << "limited to the last column";
    TestTable empty(std::vector<Band>{});
    EXPECT_EQ(empty.RowAtPixelPos(50), -1);
    EXPECT_EQ(f.table.HRange(), 8 + 7 + 10 + 8);
}

TEST(TableView, WidthDragNeverMakesAColumnNarrowerThanThreeCharacters)
{
    // Dragging a column's grip far to the left leaves it 3 characters
    // wide; the change is one undoable command.
    ViewFixture f;
    const Rect h1 = f.Header(1);
    f.Drag(Point(h1.Right(), 5), Point(short(h1.Left() - 40), 5));
    const XColumn& c = *f.table.GetColumns().GetEntry(1);
    EXPECT_EQ(c.GetFullWidth(), 3);
    EXPECT_EQ(f.table.GetDragState().kind, TableMouseParam::KIND_NONE) << "the drag ended";
    ASSERT_TRUE(f.table.data.GetUndoBuffer().CanUndo());
    EXPECT_EQ(f.table.data.GetUndoBuffer().GetUndoGUIName(), "Change width of Count in Bands");
    f.table.data.GetUndoBuffer().Undo();
    EXPECT_EQ(c.GetFullWidth(), 7) << "undo gives the old width back";

    // A drag to the right widens by whole characters.
    f.Paint();
    const Rect again = f.Header(1);
    f.Drag(Point(again.Right(), 5), Point(short(again.Right() + 4 * f.Cw() + 1), 5));
    EXPECT_EQ(c.GetFullWidth(), 11);
}

TEST(TableView, ColumnMoveDropsOnAnotherColumnOrOnItself)
{
    // A column dragged onto another moves there; dropped on itself the
    // order command runs with equal places and records nothing.
    ViewFixture f;
    const Rect h0 = f.Header(0), h2 = f.Header(2);
    f.Drag(Point(short(h0.Left() + 5), 5), Point(short(h0.Left() + 8), 5));
    EXPECT_EQ(f.table.asked.back(), TableData::ID_COLUMNS_ORDER);
    EXPECT_FALSE(f.table.data.GetUndoBuffer().CanUndo()) << "dropping on itself changes nothing";

    f.Drag(Point(short(h0.Left() + 5), 5), Point(short(h2.Left() + 5), 5));
    EXPECT_EQ(f.table.GetColumns().GetEntry(2)->Id(), gttest::COL_NAME)
        << "Name moved to the third place";
    EXPECT_EQ(f.table.GetColumns().GetEntry(0)->Id(), gttest::COL_COUNT);
    f.table.data.GetUndoBuffer().Undo();
    EXPECT_EQ(f.table.GetColumns().GetEntry(0)->Id(), gttest::COL_NAME) << "undo moves it back";
}

TEST(TableView, HeaderEdgeDragChoosesOneOrTwoLines)
{
    // Released below one and a half row heights the header gets two lines,
    // at or above it one.
    ViewFixture f;
    const short rh = f.Rh();
    const short edge = f.table.HeaderCy();
    f.Drag(Point(60, edge), Point(60, short(rh * 3 / 2 + 2)));
    EXPECT_EQ(f.table.GetHeaderHeight(), 2);
    f.Paint();
    f.Drag(Point(60, f.table.HeaderCy()), Point(60, short(rh * 3 / 2)));
    EXPECT_EQ(f.table.GetHeaderHeight(), 1);
}

TEST(TableView, RowSelectionFollowsClicksAndModifiers)
{
    // A click selects one row, shift extends, the first modifier toggles;
    // a right click on a selected row keeps the selection.
    ViewFixture f;
    const short rh = f.Rh();
    auto rowY = [&](int r) { return short(f.table.HeaderCy() + rh * r + rh / 2); };
    f.Click(Point(20, rowY(0)));
    EXPECT_EQ(f.table.iface->selected.size(), 1u);
    EXPECT_TRUE(f.table.IsRowSelected(0));
    f.Click(Point(20, rowY(2)), SV::MOUSE_LEFT | SV::KEY_SHIFT);
    EXPECT_EQ(f.table.GetRowSelCount(), 3);
    f.Click(Point(20, rowY(1)), SV::MOUSE_LEFT | SV::KEY_MOD1);
    EXPECT_EQ(f.table.GetRowSelCount(), 2);
    EXPECT_FALSE(f.table.IsRowSelected(1));

    SV::DialogTestHook::Answers answers;
    answers.OnPopupMenu([](SV::PopupMenu&) { return uint16_t(0); });
    f.Click(Point(20, rowY(2)), SV::MOUSE_RIGHT);
    EXPECT_EQ(f.table.GetRowSelCount(), 2) << "a right click on a selected row keeps all";
    f.Click(Point(20, rowY(1)), SV::MOUSE_RIGHT);
    EXPECT_EQ(f.table.GetRowSelCount(), 1) << "a right click elsewhere selects that row";
    EXPECT_TRUE(f.table.IsRowSelected(1));
}

TEST(TableView, HeaderMenuOffersWhatTheColumnAllows)
{
    // On a sortable column with settings every item shows, with the
    // column's name; beyond the last column only the other header-line
    // item and "Select Columns...". The chosen item becomes the command.
    ViewFixture f;
    std::vector<std::vector<std::string>> menus;
    SV::DialogTestHook::Answers answers;
    uint16_t choose = 0;
    answers.OnPopupMenu([&](SV::PopupMenu& menu) {
        std::vector<std::string> items;
        for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
            items.push_back(menu.GetItemType(i) == SV::MENUITEM_SEPARATOR
                                ? std::string("-")
                                : menu.GetItemText(menu.GetItemId(i)).StdString());
        menus.push_back(items);
        return choose;
    });
    f.Click(Point(390, 5), SV::MOUSE_RIGHT);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Two-lined Header", "Select Columns..."}));

    choose = TableData::ID_SORT_DOWN;
    f.Click(Point(short(f.Header(2).Left() + 5), 5), SV::MOUSE_RIGHT);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1],
              (std::vector<std::string>{"Sort ascending by Volume", "Sort descending by Volume",
                                        "-", "Select Volume", "Hide Volume", "Settings of Volume",
                                        "-", "Two-lined Header", "Select Columns..."}));
    EXPECT_EQ(f.table.GetSortColumnId(), gttest::COL_VOLUME) << "the chosen item sorted";
    EXPECT_EQ(f.table.GetSortDirection(), -1);

    // A column neither sortable nor with settings: no such items and no
    // separator at either end.
    XColumn& area = *f.table.GetColumns().GetEntry(3);
    area.AddFlags(XColumn::COL_NOT_SORTABLE | XColumn::COL_NO_SETTINGS | XColumn::COL_EXPORT);
    choose = 0;
    f.Click(Point(short(f.Header(3).Left() + 5), 5), SV::MOUSE_RIGHT);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[2], (std::vector<std::string>{"Unselect Area", "Hide Area", "-",
                                                  "Two-lined Header", "Select Columns..."}));
}

TEST(TableView, DoubleClickEditsTheRowAndNothingWithoutRows)
{
    // A double click asks the interface to edit the row; in an empty table
    // nothing happens.
    struct EditReport : BandReport
    {
        using BandReport::BandReport;
        bool DoEditSelection(const XColumn&, const RowData& row) override
        {
            edited.push_back(row);
            return true;
        }
        std::vector<int32_t> edited;
    };
    ViewFixture f;
    auto edit = std::make_shared<EditReport>(gttest::SampleBands());
    f.table.SetReportInterface(edit);
    f.table.InitReport();
    const short y = short(f.table.HeaderCy() + f.Rh() + f.Rh() / 2);
    SV::TestSupport::MouseDown(*f.window, Point(20, y), SV::MOUSE_LEFT, true);
    ASSERT_EQ(edit->edited.size(), 1u);
    EXPECT_EQ(edit->edited[0], f.table.RowDataAtIndex(1));

    ViewFixture empty(std::vector<Band>{});
    SV::TestSupport::MouseDown(*empty.window, Point(20, y), SV::MOUSE_LEFT, true);
    EXPECT_TRUE(empty.table.asked.empty());
}

TEST(TableView, IniSettingsKeepColumnsAndHeaderLines)
{
    // Each column's settings go under its alias; "HeaderRows" is "1" for
    // two lines and missing means two lines, any value above 0 as well.
    TestXApp app;
    SV::Config config(SV::String((std::string(std::getenv("HOME")) + "/keys.ini").c_str()));
    XAppExtension::SetPreferences(&config);
    TableViewKeys ext;
    TestTable table;
    table.GetColumns().GetEntry(1)->SetFullWidth(11);
    table.SetHeaderHeight(1);
    table.WriteConfig(&ext);
    EXPECT_EQ(ext.ReadKey(SV::String("HeaderRows"), SV::String()), "0");
    EXPECT_FALSE(ext.ReadKey(SV::String("Count"), SV::String()).IsEmpty());

    TestTable other;
    other.ReadConfig(&ext);
    EXPECT_EQ(other.GetColumns().GetEntry(1)->GetFullWidth(), 11);
    EXPECT_EQ(other.GetHeaderHeight(), 1);
    for (const char* value : {"1", "5"}) {
        ext.WriteKey(SV::String("HeaderRows"), SV::String(value));
        other.SetHeaderHeight(1);
        other.ReadConfig(&ext);
        EXPECT_EQ(other.GetHeaderHeight(), 2) << "HeaderRows '" << value << "'";
    }
    TableViewKeys fresh;
    fresh.SetName(SV::String("Fresh"));
    other.SetHeaderHeight(1);
    other.ReadConfig(&fresh);
    EXPECT_EQ(other.GetHeaderHeight(), 2) << "a missing key gives two lines";
    XAppExtension::SetPreferences(nullptr);
}

TEST(TableView, PrintHeightReservesFourLinesAndUpToFiveRows)
{
    // 2 rows need 6 lines, 100 rows 9; a table not printed needs nothing.
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice device;
    device.SetOutputSizePixel(SV::T_SIZE<short>(800, 800));
    XPrintJob job;
    job.SetPrinterA(&device);
    TablePrintInfo info;
    TestTable two(ManyBands(2)), hundred(ManyBands(100));
    const short h2 = two.GetPrintTableHeight(&job.GetPrintList(), info);
    const short h100 = hundred.GetPrintTableHeight(&job.GetPrintList(), info);
    ASSERT_GT(h2, 0);
    EXPECT_EQ(h2 * 9, h100 * 6) << "6 lines against 9";
    info.SetPrint(false);
    EXPECT_EQ(two.GetPrintTableHeight(&job.GetPrintList(), info), 0);
}

TEST(TableWindow, BarsOnlyWhereTheTableDoesNotFit)
{
    // Four rows of short columns fit: no bars, positions 0. Ten thousand
    // rows in 400 pixels: a vertical range of 400, the last page reached at
    // the thumb's end and the first and last pages scrolling row by row.
    ViewFixture small;
    EXPECT_FALSE(small.window->GetVScrollBar()->IsVisible());
    EXPECT_FALSE(small.window->GetHScrollBar()->IsVisible());
    EXPECT_EQ(small.window->GetFirstRow(), 0);

    ViewFixture big(ManyBands(10000), 200, 400);
    SV::ScrollBar& bar = *big.window->GetVScrollBar();
    ASSERT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.GetRange().Max(), 400);
    EXPECT_TRUE(big.window->GetHScrollBar()->IsVisible())
        << "32 characters need more than 200 pixels";
    const int32_t visible = bar.GetVisibleSize();
    big.window->ScrollBy(0, 1);
    EXPECT_EQ(big.window->GetFirstRow(), 1) << "the first page scrolls row by row";
    bar.DoScroll(bar.GetRange().Max() - visible);
    EXPECT_EQ(big.window->GetFirstRow(), 10000 - visible) << "the thumb's end shows the last page";
    big.window->ScrollBy(0, -1);
    EXPECT_EQ(big.window->GetFirstRow(), 10000 - visible - 1) << "the last page scrolls row by row";
}

TEST(TableWindow, KeysScrollUnlessShiftAndTheWheelScrollsEitherWay)
{
    // Page Down stops at the last page, Home returns to the left edge,
    // shift keeps everything still; the wheel with shift goes sideways.
    ViewFixture f(ManyBands(60), 150, 200);
    TableMouseWindow& w = *f.window;
    XKey key;
    w.GetTableData()->SetFirstRow(0);
    auto press = [&](uint16_t code) {
        const SV::KeyEvent event(0, SV::KeyCode(code));
        key.LinkKey(XKeyAction(
            SV::Link(), LINK(static_cast<TableDrawWindow*>(&w), TableDrawWindow, TableKeyMove),
            SV::Link()));
        key.KeyInput(&w, event, nullptr);
    };
    const int32_t last = 60 - w.GetVScrollBar()->GetVisibleSize();
    for (int i = 0; i < 30; ++i)
        press(SV::KEY_PAGEDOWN);
    EXPECT_EQ(w.GetFirstRow(), last);
    press(SV::KEY_RIGHT);
    press(SV::KEY_RIGHT);
    EXPECT_EQ(w.GetHorizontalPos(), 2);
    press(SV::KEY_HOME);
    EXPECT_EQ(w.GetHorizontalPos(), 0);
    press(SV::KEY_UP | SV::KEY_SHIFT);
    EXPECT_EQ(w.GetFirstRow(), last) << "shift scrolls nothing";

    SV::TestSupport::Wheel(w, Point(20, 50), 240, 0);
    EXPECT_EQ(w.GetFirstRow(), last - 2) << "a wheel turn up scrolls two rows";
    SV::TestSupport::Wheel(w, Point(20, 50), -120, SV::KEY_SHIFT);
    EXPECT_EQ(w.GetHorizontalPos(), 1) << "with shift the wheel scrolls sideways";
}

TEST(TableWindow, SelectionDraggedBelowTheTableScrollsDown)
{
    // A selection drag that leaves the table at the bottom scrolls a row
    // and extends the selection; back inside the scrolling stops.
    ViewFixture f(ManyBands(40), 300, 200);
    TableMouseWindow& w = *f.window;
    const short inside = short(f.table.HeaderCy() + f.Rh() / 2 + 1);
    f.Click(Point(20, inside)); // the anchor of the range
    SV::TestSupport::MouseDown(w, Point(20, inside), SV::MOUSE_LEFT | SV::KEY_SHIFT);
    EXPECT_EQ(w.GetPressZone(), TableData::MODE_LEFT);
    const Rect table = f.table.GetTableRect();
    SV::TestSupport::MouseMove(w, Point(20, short(table.Bottom() + 5)), SV::MOUSE_LEFT);
    EXPECT_EQ(w.GetScrollStep().Y(), 1);
    EXPECT_EQ(w.GetFirstRow(), 1) << "one row at once";
    SV::TestSupport::MouseMove(w, Point(20, short(table.Bottom() - 5)), SV::MOUSE_LEFT);
    EXPECT_FALSE(w.IsAutoScrolling());
    SV::TestSupport::MouseUp(w, Point(20, short(table.Bottom() - 5)),
                             SV::MOUSE_LEFT | SV::KEY_SHIFT);
    const int32_t lastRow = f.table.RowAtPixelPos(table.Bottom() - 5);
    EXPECT_EQ(f.table.GetRowSelCount(), lastRow + 1)
        << "the selection runs from the anchor to the row under the pointer, scrolled in";
    EXPECT_TRUE(f.table.IsRowSelected(lastRow));
}

TEST(TableWindow, DestroyingTheWindowLeavesTheTableWithoutWindow)
{
    // The table outlives its window and no longer points at it.
    TestTable table;
    {
        SV::TestSupport::EnsureApplication();
        TableDrawWindow window(nullptr, &table);
        EXPECT_EQ(table.GetTableWindow(), &window);
    }
    EXPECT_EQ(table.GetTableWindow(), nullptr);
}
