// The compare result table with a stand-in of the compare document (71),
// which no module provides: the compare variant is made while it is
// loaded, in any study; its columns carry master and client sub-columns;
// a master spot shows its compare spot's values in the client cells and a
// spot without one shows them empty; "Index" is the row's place.
#include "array/grid/grid_spotting_matrix.h"
#include "modules/array-measurement/grid_drawing.h"
#include "modules/array-measurement/tests/array_fixture.h"

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

class CompareTable : public ArrayTableTest
{
};

TEST_F(CompareTable, MasterAndClientSubColumns)
{
    UseStudy(STUDY_MICROARRAY);
    auto* compare = new CompareDocument();
    app.GetXDocList()->Append(compare);
    XData* data = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    GridDocData& table = Table(data);
    ASSERT_NE(dynamic_cast<CompareResultsDocData*>(&table), nullptr) << "compare wins";
    std::unique_ptr<GridData> master = Grid(2, 2);
    std::unique_ptr<GridData> client = Grid(2, 2);
    table.GetArrayData() = *master;
    table.ChangeEditLevel(3);
    table.UpdateChanges(GridDocData::CHG_OVERLAY);
    ASSERT_EQ(table.GetRowCount(), 8);
    std::vector<GridDot*> clientDots = gridtest::Dots(*client);
    int k = 0;
    for (GridDot* dot : gridtest::Dots(table.GetArrayData())) {
        dot->GetValues(0).SetArea(10);
        dot->GetValues(0).SetIntegral(100.0 + k);
        clientDots[size_t(k)]->GetValues(0).SetArea(10);
        clientDots[size_t(k)]->GetValues(0).SetIntegral(500.0 + k);
        ++k;
    }
    // The client linked as the compare document's client channel links it.
    SetCompareGridVisitor link;
    table.GetArrayData().Accept(link, client.get());
    const XColumn* quality = table.GetColumns().ColumnById(39);
    ASSERT_NE(quality, nullptr);
    auto* iface = dynamic_cast<CompareResultsReportInterface*>(table.GetReportInterface());
    ASSERT_NE(iface, nullptr);
    quality->SetSubId(1);
    EXPECT_EQ(iface->GetSubHeaderText(*quality).StdString(), "Client");
    quality->SetSubId(0);
    EXPECT_EQ(iface->GetSubHeaderText(*quality).StdString(), "Master");
    EXPECT_EQ(Cell(table, 1, 0), "1");
    EXPECT_EQ(Cell(table, 1, 7), "8");
    // Ratio of the master's and the client's normalised values: without
    // normalised values both are missing, not 0.
    EXPECT_NE(Cell(table, 57, 0), "0");
    // A spot without compare spot: empty client cells.
    table.GetArrayData().Accept(link, nullptr);
    EXPECT_EQ(Cell(table, 61, 0, 1), "");
    grids.push_back(std::move(master));
    grids.push_back(std::move(client));
}

TEST_F(CompareTable, TheCompareDocumentHandsOverMasterAndClient)
{
    UseStudy(STUDY_MICROARRAY);
    auto* compare = new CompareDocument();
    app.GetXDocList()->Append(compare);
    XData* data = NewData(std::vector<uint16_t>(size_t(W) * H, 100));
    GridDocData& table = Table(data);
    ASSERT_NE(dynamic_cast<CompareResultsDocData*>(&table), nullptr);
    std::unique_ptr<GridData> master = Grid(2, 3);
    std::unique_ptr<GridData> client = Grid(2, 3);
    static_cast<GridRefEntry&>(compare->master.Array()) = *master;
    static_cast<GridRefEntry&>(compare->client.Array()) = *client;
    auto spotting = [](GridArray& grid) {
        std::vector<GridSpottingMatrix*> out;
        for (GridDot* dot : gridtest::Dots(grid))
            if (out.empty() || out.back() != dot->GetOwner()) out.push_back(dot->GetOwner());
        return out;
    };

    // The master (1001 and 1003 alike) becomes the grid: one row per spot,
    // the data change reported.
    for (int msg : {1001, 1003}) {
        SCOPED_TRACE(msg);
        table.GetArrayData() = GridData();
        table.UpdateChanges(GridDocData::CHG_OVERLAY);
        ASSERT_EQ(table.GetRowCount(), 0);
        compare->heard.clear();
        EXPECT_EQ(compare->Hand(msg, &compare->master, data), 1);
        EXPECT_EQ(table.GetArrayData().GetEntryCount(3, 0), 12);
        EXPECT_EQ(table.GetRowCount(), 12) << "rows rebuilt";
        bool changed = false;
        for (const Heard& h : compare->heard)
            changed |= h.from == XID_ARRAY_RESULTS && h.msg == 8;
        EXPECT_TRUE(changed) << "kind 8 from the array data";
    }
    // Without a channel nothing changes.
    EXPECT_EQ(compare->Hand(1001, nullptr, data), 1);
    EXPECT_EQ(table.GetRowCount(), 12);

    // The client (1002 and 1004 alike): its array is the compare data and
    // each spotting matrix of the grid is linked to the client's.
    const std::vector<GridSpottingMatrix*> own = spotting(table.GetArrayData());
    const std::vector<GridSpottingMatrix*> theirs = spotting(compare->client.Array());
    ASSERT_EQ(own.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    for (int msg : {1002, 1004}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(compare->Hand(msg, nullptr, data), 1);
        EXPECT_EQ(table.GetCompareData().GetEntryCount(3, 0), 0) << "no client: empty";
        for (const GridSpottingMatrix* m : own)
            EXPECT_EQ(m->GetCompare(), nullptr) << "no client: unlinked";
        EXPECT_EQ(compare->Hand(msg, &compare->client, data), 1);
        EXPECT_EQ(table.GetCompareData().GetEntryCount(3, 0), 12);
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(own[i]->GetCompare(), theirs[i]) << i;
    }
    // The client's values reach the client cells.
    std::vector<GridDot*> clientDots = gridtest::Dots(compare->client.Array());
    clientDots[0]->GetValues(0).SetArea(10);
    clientDots[0]->GetValues(0).SetIntegral(512);
    EXPECT_NE(Cell(table, 61, 0, 1), "");
    grids.push_back(std::move(master));
    grids.push_back(std::move(client));
}

} // namespace VEXA_UNITY_ID
} // namespace
