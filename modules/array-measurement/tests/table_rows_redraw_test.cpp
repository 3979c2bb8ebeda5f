// The shown and sorted result table of a 60,000-spot slide after a click on
// a spot: where the clicked row is in view and the rows keep their order,
// only the rows whose look changed are drawn again (the selected one, the
// one unselected, the marked one), and the window then shows what a whole
// repaint shows; a row out of view scrolls the table, which is painted
// whole; a spot whose sort key moved is sorted into its place; an update
// of the grid makes the rows once, their selection kept.
#include "bench/result_table_setup.h"

#include "modules/array-measurement/array_quality_commands.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// The table's rows window, counting its whole paints.
class CountingRows : public TableMouseWindow
{
public:
    using TableMouseWindow::TableMouseWindow;
    void Paint(const SV::T_RECTANGLE<short>& rect) override
    {
        ++paints;
        TableMouseWindow::Paint(rect);
    }
    std::vector<uint32_t> Pixels() const
    {
        const SV::T_SIZE<short> size = GetOutputSizePixel();
        const SV::Bitmap b = GetBitmap(SV::T_POINT<short>(0, 0), size);
        std::vector<uint32_t> p;
        for (short y = 0; y < size.Height(); ++y)
            for (short x = 0; x < size.Width(); ++x) {
                const SV::Color c = b.GetPixelColor(x, y);
                p.push_back(uint32_t(c.GetRed()) << 16 | uint32_t(c.GetGreen()) << 8 | c.GetBlue());
            }
        return p;
    }
    int paints = 0;
};

struct ShownSlide : VexaBench::ResultTable
{
    ShownSlide() : ResultTable(2, true, SLIDE, false)
    {
        window = new TableDocWindow(nullptr, data, false);
        data.SetWindow(table.XId(), window, false);
        rows = new CountingRows(window, &table, &window->GetMouse());
        window->SetWindow(rows);
        rows->SetTableData(&table);
        window->SetOutputSizePixel(SV::T_SIZE<short>(1000, 700));
        table.SortBy(4, 0, 1);
        Repaint();
    }
    void Repaint()
    {
        rows->Invalidate();
        rows->Update();
    }
    // The click editor's click: the spot selected, the handler's changes,
    // the spots whose look changed told, one update.
    void Click(GridDot& spot, uint32_t handled = 0)
    {
        const GridDocData::SpotSelection before = table.TakeSelection();
        uint32_t changes =
            Grid().SelectAt(3, spot.GetPosition(), GridEntry::Size(2, 2), 0) ? 0x101u : 0u;
        std::vector<const GridDot*> looks{&spot};
        if (table.TurnedSpots(before, looks)) table.ShowSpotsOnce(std::move(looks));
        table.UpdateChanges(changes | handled);
    }
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> order;
        const ReportRows& list = table.GetRowList();
        for (int32_t i = 0; i < list.GetCount(); ++i)
            order.push_back(list[i].GetData().Value());
        return order;
    }
    CountingRows* rows = nullptr;
};

TEST(TableRowsRedraw, AClickInViewDrawsItsRowsAloneAndShowsWhatAWholeRepaintShows)
{
    SV::TestSupport::EnsureApplication();
    ShownSlide t;
    const std::vector<int32_t> sorted = t.Order();
    struct Step
    {
        const char* what;
        int32_t row;
        bool mark;
    };
    // A select click, one on the next row (the first one unselected), a
    // bad mark of the selected spot.
    for (const Step step :
         {Step{"select", 3, false}, Step{"select the next", 4, false}, Step{"bad mark", 4, true}}) {
        SCOPED_TRACE(step.what);
        GridDot* spot = t.table.GetRowDot(step.row);
        ASSERT_NE(spot, nullptr);
        t.rows->paints = 0;
        uint32_t handled = 0;
        std::unique_ptr<SetBadDotCommand> mark;
        if (step.mark) {
            mark = std::make_unique<SetBadDotCommand>(t.data, &t.table, spot, -1, short(3));
            ASSERT_TRUE(mark->Do());
            handled = uint32_t(mark->GetChangeFlags());
        }
        t.Click(*spot, handled);
        EXPECT_EQ(t.rows->paints, 0) << "no whole paint of the table";
        EXPECT_TRUE(t.table.GetRowList()[step.row].IsSelected());
        EXPECT_EQ(t.Order(), sorted);
        const std::vector<uint32_t> drawn = t.rows->Pixels();
        t.Repaint();
        EXPECT_EQ(t.rows->Pixels(), drawn) << "the picture of a whole repaint";
    }
    // The mark undone: the row drawn again, the picture the same.
    t.rows->paints = 0;
    t.data.GetUndoBuffer().Undo();
    EXPECT_EQ(t.rows->paints, 0);
    const std::vector<uint32_t> drawn = t.rows->Pixels();
    t.Repaint();
    EXPECT_EQ(t.rows->Pixels(), drawn);
}

TEST(TableRowsRedraw, ARowOutOfViewScrollsAndAMovedKeyIsSortedIn)
{
    SV::TestSupport::EnsureApplication();
    ShownSlide t;
    // A spot far down the order marked bad: the table scrolls to it, painted
    // whole once, its rows kept (the row list's own flag of the spot's row
    // set, which rows made anew lose).
    GridDot* far = t.table.GetRowDot(30000);
    t.rows->paints = 0;
    SetBadDotCommand farMark(t.data, &t.table, far, -1, short(1));
    ASSERT_TRUE(farMark.Do());
    t.Click(*far, uint32_t(farMark.GetChangeFlags()));
    EXPECT_EQ(t.rows->paints, 1);
    EXPECT_TRUE(t.rows->IsRowInView(30000));
    EXPECT_EQ(t.table.GetRowDot(30000), far);
    EXPECT_TRUE(t.table.GetRowList()[30000].IsSelected());
    // The integral of the spot of row 5 (sorted by it) above every other,
    // then a bad mark of it: its row goes to the end of the order, as a
    // whole resort puts it.
    GridDot* spot = t.table.GetRowDot(5);
    spot->GetValues(0).SetIntegral(1e9);
    SetBadDotCommand mark(t.data, &t.table, spot, -1, short(2));
    ASSERT_TRUE(mark.Do());
    t.Click(*spot, uint32_t(mark.GetChangeFlags()));
    EXPECT_EQ(t.table.GetRowDot(t.table.GetRowCount() - 1), spot);
    const std::vector<int32_t> order = t.Order();
    t.table.Resort();
    EXPECT_EQ(t.Order(), order);
}

TEST(TableRowsRedraw, AnUpdateOfTheGridMakesTheRowsOnceAndKeepsTheirSelection)
{
    // The rows made anew from the grid with a spot selected: the table's
    // window is repainted, not asked to make the rows again, which left
    // every row unselected (the table's first selected spot lost).
    SV::TestSupport::EnsureApplication();
    ShownSlide t;
    GridDot* spot = t.table.GetRowDot(7);
    t.Click(*spot);
    ASSERT_EQ(t.table.GetFirstSelectedDot(), spot);
    t.table.UpdateChanges(GridDocData::CHG_OVERLAY | GridDocData::CHG_SELECTION);
    EXPECT_EQ(t.table.GetRowCount(), 60000);
    EXPECT_EQ(t.table.GetFirstSelectedDot(), spot);
    EXPECT_EQ(t.table.GetRowSelCount(), 1);
    // The row list's own flags, which a range selection in the table
    // starts from.
    int32_t flagged = 0;
    const ReportRows& rows = t.table.GetRowList();
    for (int32_t i = 0; i < rows.GetCount(); ++i)
        if (rows[i].IsSelected()) {
            ++flagged;
            EXPECT_EQ(t.table.GetRowDot(i), spot);
        }
    EXPECT_EQ(flagged, 1);
    const std::vector<int32_t> order = t.Order();
    t.table.Resort();
    EXPECT_EQ(t.Order(), order) << "sorted";
}

} // namespace VEXA_UNITY_ID
} // namespace
