// The result table the table and command benchmarks measure holds what
// their names say: 60,000 spot rows with one or two channels of values in
// every spot, kept through the table's own updates (which fit the spots'
// values to the grid's channel count), integrated, and for the commands
// with a background; the slide's table shown in its window takes the
// program's path: its updates reach the window, which measures the text
// columns on its font, once per change of the spots' texts.
#include "bench/result_table_setup.h"

#include "graphtable/core/x_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

TEST(BenchTableSetUpTest, RowsAndChannelsAreTheOnesTheBenchmarksName)
{
    SV::TestSupport::EnsureApplication();
    struct Case
    {
        short channels;
        bool background;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.channels);
        VexaBench::ResultTable t(c.channels, c.background);
        // An update of the rows as the benchmarks time it.
        t.table.UpdateChanges(GridDocData::CHG_OVERLAY);
        EXPECT_EQ(t.table.GetRowCount(), 60000);
        EXPECT_EQ(VexaBench::SpotCount(t.Grid()), 60000);
        EXPECT_EQ(VexaBench::ValueChannels(t.Grid()), c.channels);
        EXPECT_EQ(t.Grid().CountDotsWithProperty(&GridDot::IsIntegrated), 60000);
        EXPECT_EQ(t.Grid().CountDotsWithProperty(&GridDot::HasBackground),
                  c.background ? 60000 : 0);
        const std::string label = t.Label().Text();
        EXPECT_NE(label.find(c.channels == 2 ? "2 channels" : "1 channel"), std::string::npos)
            << label;
    }
}

TEST(BenchTableSetUpTest, TheShownSlideIsMeasuredOnItsWindowOncePerChangeOfTexts)
{
    SV::TestSupport::EnsureApplication();
    VexaBench::ResultTable t(2, true, VexaBench::ResultTable::SLIDE, true);
    t.table.SortBy(4, 0, 1);
    ASSERT_NE(t.window, nullptr);
    EXPECT_EQ(t.data.GetDocWindow(t.table.XId()), t.window) << "the evaluation's table window";
    const TableDrawWindow* device = t.table.GetTableWindow();
    ASSERT_NE(device, nullptr) << "the table's rows are shown on a window";
    EXPECT_NE(dynamic_cast<SlideResultsDocData*>(&t.table), nullptr);
    EXPECT_NE(t.Label().Text().find("table window open, sorted by Integral"), std::string::npos)
        << t.Label().Text();
    const XColumn* name = t.table.GetColumns().ColumnById(12);
    const XColumn* label = t.table.GetColumns().ColumnById(2);
    ASSERT_TRUE(name && label);
    // The label column holds the label widest on the window's font, not
    // merely one of the longest ("A2F28" and "A1W11" are equally long).
    t.table.UpdateChanges(GridDocData::CHG_OVERLAY);
    int32_t widest = 0;
    for (int32_t r = 0; r < t.table.GetRowCount(); ++r) {
        CellValue cell(label->GetCellType(), 0, 0);
        t.table.GetReportInterface()->GetCellValue(*label, t.table.GetRowDataAtIndex(r), cell);
        widest = std::max(widest, device->GetTextWidth(cell.GetText()));
    }
    EXPECT_EQ(device->GetTextWidth(label->GetWidestValue()), widest);
    // A spot's name changed behind the table's back with a change of
    // values only: the values' updates measure no text again...
    std::vector<GridDot*> dots = t.Dots();
    const SV::String longName("A name much longer than the header of the column");
    dots[777]->SetName(longName);
    t.table.UpdateChanges(0x610);
    EXPECT_EQ(name->GetWidestValue(), name->GetHeader()) << "no text measured again";
    // (the ratio display's answer to new values: the columns set up anew)
    t.table.UpdateChanges(0xA04000);
    EXPECT_EQ(name->GetWidestValue(), name->GetHeader()) << "nor with the columns";
    // ...an import of names does (its change bits), and the column takes
    // the new name.
    t.table.UpdateChanges(0x20280);
    EXPECT_EQ(name->GetWidestValue(), longName);
    dots[777]->SetName(SV::String());
    t.table.UpdateChanges(GridDocData::CHG_OVERLAY);
    EXPECT_EQ(name->GetWidestValue(), name->GetHeader());
}

} // namespace VEXA_UNITY_ID
} // namespace
