// The result table the table and command benchmarks measure holds what
// their names say: 60,000 spot rows with one or two channels of values in
// every spot, kept through the table's own updates (which fit the spots'
// values to the grid's channel count), integrated, and for the commands
// with a background.
#include "bench/result_table_setup.h"

#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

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

} // namespace VEXA_UNITY_ID
} // namespace
