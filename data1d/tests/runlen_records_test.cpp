// The run-length records: a lane's standards from its bands, the image
// points of its positions, the geometric order and selection of the record
// list, the lanes and bands reached through it, the boundary records of
// each direction, and the stored form with its selection bit and its
// counts checked against the entry before they size anything.
#include "data1d/runlen/runlen_list.h"
#include "data1d/tests/data1d_test_util.h"
#include "data1d/tests/runlen_test_util.h"

#include "base/persist/load_list.h"
#include "overlay/lanes/line_lane_region.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using d1test::File;
using rltest::Band;
using rltest::Gel;

// The run-length data of a graph stored as one evaluation's object.
struct Stored : XLoadData
{
    rltest::Graph own;
    RunlenGraphData& graph;
    Stored() : graph(own) {}
    explicit Stored(RunlenGraphData& g) : graph(g) {}
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        graph.Registrate(list, mode, user);
    }
};

TEST(RunlenRecords, StandardsFromTheBandsOfEveryChannel)
{
    // The standard table holds every band with a run-length standard over
    // all channels, value against absolute position, largest value first.
    Gel gel(200, 300, 2);
    const auto lane = gel.AddLane(50, {Band{40, 800}, Band{90}, Band{120, 300}, Band{200, 1200}});
    // The second channel's band at 90 is a standard there only.
    lane->GetImgProfile(1)->PeakListRef().SetRStd(1, 500);
    RLenLane r(lane);
    EXPECT_EQ(r.GetId(), lane->GetId());
    EXPECT_EQ(r.GetRegion(), &lane->GetLineLaneRegion());
    ASSERT_EQ(r.InitStd(lane.get()), 7);
    const std::vector<double> values = {1200, 1200, 800, 800, 500, 300, 300};
    const std::vector<double> positions = {200, 200, 40, 40, 90, 120, 120};
    EXPECT_EQ(r.GetStd().GetX(), values);
    EXPECT_EQ(r.GetStd().GetY(), positions);
    EXPECT_EQ(r.StdCloseTo(850), 2) << "the first of the equals nearest to 850";
    EXPECT_EQ(r.StdCloseTo(0), 5);

    XYArray table(uint32_t(9), XY_X_VALUES | XY_Y_VALUES);
    EXPECT_EQ(r.BuildStd(table, 3), 6) << "only as many as the table has room for";
    EXPECT_EQ(table.X(3), 1200);
    EXPECT_EQ(table.Y(8), 120);

    // Without standard bands, or without a lane, the table is empty.
    const auto plain = gel.AddLane(150, {Band{60}, Band{70}});
    EXPECT_EQ(r.InitStd(plain.get()), 0);
    EXPECT_EQ(r.StdCount(), 0);
    EXPECT_EQ(r.InitStd(nullptr), 0);
    EXPECT_EQ(r.StdCloseTo(5), -1);
    EXPECT_EQ(RLenLane().GetId(), -1);
}

TEST(RunlenRecords, PointsOfPositions)
{
    // StdPt and GridPt convert known positions into image points; an index
    // outside the vector or an unknown position gives false and leaves the
    // point alone.
    Gel gel(200, 300);
    const auto lane = gel.AddLane(70, {});
    RLenLane r(lane);
    r.SetStdPositions({12.0, RLEN_UNKNOWN});
    r.SetGridPositions({-20.0, 150.0});
    DPoint p(-7, -7);
    EXPECT_TRUE(r.StdPt(0, p));
    EXPECT_NEAR(p.X(), 70, 1e-9);
    EXPECT_NEAR(p.Y(), 12, 1e-9);
    EXPECT_TRUE(r.GridPt(0, p));
    EXPECT_NEAR(p.Y(), -20, 1e-9) << "the lane's extension reaches beyond the image";
    for (int i : {-1, 2}) {
        p = DPoint(-7, -7);
        EXPECT_FALSE(r.StdPt(i, p)) << i;
        EXPECT_FALSE(r.GridPt(i, p)) << i;
        EXPECT_EQ(p.X(), -7);
    }
    EXPECT_FALSE(r.StdPt(1, p)) << "unknown position";
    EXPECT_EQ(p.Y(), -7);
    double y = 0;
    ASSERT_TRUE(r.Y(DPoint(10, 33), y));
    EXPECT_NEAR(y, 33, 1e-9) << "a point's row on a vertical lane";
    ASSERT_TRUE(r.Y(DPoint(0, 10), DPoint(140, 80), y));
    EXPECT_NEAR(y, 45, 1e-9) << "the crossing with a line";
    EXPECT_FALSE(RLenLane().Y(DPoint(1, 1), y)) << "no region";
}

TEST(RunlenRecords, ListOrderSelectionAndDirections)
{
    // The records follow the lanes' geometric order whatever order the
    // lanes were made in; the boundary records exist for modes 2 and 3 only.
    Gel gel(400, 300);
    std::vector<std::shared_ptr<LineLane>> lanes;
    for (int32_t x : {300, 100, 200})
        lanes.push_back(gel.AddLane(x, {}));
    lanes[1]->SetSelected(-1, true);
    gel.Attach();
    RunlenGraphData& g = gel.graph;
    ASSERT_EQ(g.GetRecords().GetCount(), 3);
    const int32_t order[] = {lanes[1]->GetId(), lanes[2]->GetId(), lanes[0]->GetId()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.GetIdAt(i), order[i]) << i;
    EXPECT_EQ(g.GetRIndexById(lanes[0]->GetId()), 2);
    EXPECT_EQ(g.GetRIndexById(999), -1);
    EXPECT_EQ(g.GetIdAt(3), -1);
    EXPECT_TRUE(g.CaliSelected(0)) << "a selected lane gives a selected record";
    EXPECT_EQ(g.CaliSelCount(true), 1);

    EXPECT_EQ(g.CaliSelectAll(true), 2);
    EXPECT_EQ(g.CaliSelectAll(true), 0) << "all were selected already";
    EXPECT_EQ(g.GetRecords().SelectRange(g.GetRecords().begin() + 1, g.GetRecords().end()), 1);
    EXPECT_FALSE(g.CaliSelected(0));
    EXPECT_EQ(g.GetRecords().UnselectRange(g.GetRecords().begin(), g.GetRecords().begin() + 2), 1);
    EXPECT_EQ(g.GetRecords().ToggleSelect(0), 1);
    EXPECT_EQ(g.GetRecords().GetSelCount(), 2);
    g.LaneInitSelection();
    EXPECT_TRUE(lanes[1]->IsSelected(-1));
    EXPECT_FALSE(lanes[2]->IsSelected(-1));

    // Horizontal mode: vertical lanes take part no more.
    EXPECT_EQ(g.CaliCount(false), 3);
    g.SetApply(RLEN_HORIZONTAL);
    EXPECT_EQ(g.CaliCount(false), 0);
    EXPECT_EQ(g.CaliCount(true), 3);
    EXPECT_EQ(g.Before(), &g.Front(RLEN_HORIZONTAL));
    EXPECT_EQ(g.Behind(), &g.Back(RLEN_HORIZONTAL));
    g.SetApply(4);
    EXPECT_EQ(g.Before(), nullptr);
    EXPECT_EQ(g.Behind(), nullptr);
    g.SetApply(RLEN_VERTICAL);
    EXPECT_EQ(g.Before(), &g.Front(RLEN_VERTICAL));
    // The vertical boundary records lie on the image's left and right edges.
    EXPECT_EQ(g.Before()->GetRegion()->X(0), 0);
    EXPECT_EQ(g.Behind()->GetRegion()->X(0), 399);

    // The lane over an image point, and the lanes through the records.
    EXPECT_EQ(g.LaneOver(SV::T_POINT<int32_t>(201, 50)), lanes[2]);
    EXPECT_EQ(g.LaneOver(SV::T_POINT<int32_t>(250, 50)), nullptr);
    EXPECT_EQ(g.GetLaneByRIndex(2), lanes[0]);
    EXPECT_EQ(g.GetLaneById(lanes[0]->GetId()), lanes[0]);
    EXPECT_EQ(g.GetLaneByMIndex(MultipleIndex(1, 0, 0)), lanes[1]);
    EXPECT_EQ(g.GetProfileByMIndex(MultipleIndex(1, 0, 0)), lanes[1]->GetImgProfile(0));
    EXPECT_EQ(g.GetLaneByRIndex(7), nullptr);
}

TEST(RunlenRecords, BandsOfTheLanesTakingPart)
{
    // Band operations work over the lanes that take part in the current
    // mode (with all false: the selected records only).
    Gel gel(400, 300);
    const auto a = gel.AddLane(100, {Band{50, 10}, Band{80}});
    const auto b = gel.AddLane(200, {Band{60, 20}, Band{90, 30}});
    gel.Attach();
    RunlenGraphData& g = gel.graph;
    EXPECT_EQ(g.PeakCount(PEAK_FLAG_RSTD, true, true), 3);
    EXPECT_EQ(g.PeakCount(0, false, true), 0) << "no record selected";
    EXPECT_EQ(g.PeakSelectAll(PEAK_FLAG_RSTD, false), 0);
    EXPECT_EQ(g.PeakSelectAll(PEAK_FLAG_RSTD, true), -1) << "records became selected";
    EXPECT_EQ(g.CaliSelCount(true), 2);
    EXPECT_EQ(g.PeakSelectAll(0, true), 1) << "only a band changed";
    EXPECT_EQ(g.PeakSelectAll(0, true), 0);
    EXPECT_EQ(g.PeakCount(0, true, false), 4) << "selected bands";
    EXPECT_EQ(g.PeakUnselectAll(PEAK_FLAG_RSTD, false), 3);
    EXPECT_EQ(g.ClearPeakFlags(PEAK_FLAG_RSTD, true, true), 3);
    EXPECT_EQ(g.PeakCount(PEAK_FLAG_RSTD, true, true), 0);
    EXPECT_NE(g.PeakAt(0, 0, 1), nullptr);
    EXPECT_EQ(g.PeakAt(0, 0, -1), nullptr) << "no pseudo bands";
    EXPECT_EQ(g.GetPeakListById(0, b->GetId())->size(), 2u);
    EXPECT_EQ(g.GetPeakListByRIndex(3, 0), nullptr) << "no such channel";
    EXPECT_EQ(g.GetPeakPosition(g.PeakAt(1, 0, 1), PEAK_POS_MAXIMUM), 90);
    EXPECT_EQ(g.PeakAt(SV::T_POINT<short>(5, 5)), MultipleIndex()) << "no graph laid out";
    (void)a;
}

// A record of the stored form: flags, id, size, step, range and the two
// position vectors, the second with n doubles.
void Record(ByteBuilder& e, uint32_t flags, uint32_t id, uint32_t n, int doubles)
{
    e.Open(RLenList::TAG_RECORD, XLT_LIST);
    e.Entry(RLenLane::TAG_FLAGS, XLT_LONG, ByteBuilder().U32(flags));
    e.Entry(RLenLane::TAG_ID, XLT_LONG, ByteBuilder().U32(id));
    e.Entry(RLenLane::TAG_STEP, XLT_LONG, ByteBuilder().U32(6));
    ByteBuilder positions;
    positions.U32(0).F64(0).F64(0).F64(0).U32(n);
    for (int i = 0; i < doubles; ++i)
        positions.F64(1.5 * i);
    e.Entry(RLenLane::TAG_GRID_POSITIONS, XLT_LOADER, positions);
    e.End().Close();
}

TEST(RunlenRecords, StoredRecordsKeepTheirSelectionAndAreSorted)
{
    // A record list written and read back has each record's selection (bit
    // 0x1000), its tables and range, and is sorted by lane geometry again
    // once the records meet their lanes.
    Gel gel(400, 300);
    const auto right = gel.AddLane(300, {Band{50, 10}, Band{80, 5}});
    const auto left = gel.AddLane(100, {Band{60, 20}});
    gel.Attach();
    RunlenGraphData& g = gel.graph;
    g.GetRLaneById(right->GetId())->SetSelected(true);
    RLenLane& r = *g.GetRLaneById(right->GetId());
    ASSERT_EQ(r.InitStd(right.get()), 2);
    r.SetStdPositions({1.0, 2.0});
    r.SetGridPositions({3.0, 4.0, 5.0});
    r.SetRange(0, 2);
    r.SetSizeStep(300, 6);
    g.SetApply(RLEN_HORIZONTAL);

    Stored back;
    Stored written(g);
    ASSERT_EQ(d1test::RoundTrip(written, back), XERR_NONE);
    RunlenGraphData& b = back.graph;
    EXPECT_EQ(b.GetApply(), RLEN_HORIZONTAL);
    ASSERT_EQ(b.GetRecords().GetCount(), 2);
    const auto read = b.GetRLaneById(right->GetId());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsSelected());
    EXPECT_FALSE(b.GetRLaneById(left->GetId())->IsSelected());
    EXPECT_EQ(read->GetStd(), r.GetStd());
    EXPECT_EQ(read->GetStdPositions(), r.GetStdPositions());
    EXPECT_EQ(read->GetGridPositions(), r.GetGridPositions());
    EXPECT_EQ(read->GetLast(), 2);
    EXPECT_EQ(read->GetSize(), 300);
    EXPECT_EQ(read->GetRegion(), nullptr) << "no region until reconnected";
    b.SetLanes(&gel.data, 0);
    EXPECT_EQ(b.GetIdAt(0), left->GetId()) << "sorted by lane geometry";
    EXPECT_EQ(b.GetLaneByRIndex(1), right);
    EXPECT_TRUE(b.GetRLaneByRIndex(1)->IsSelected());
}

TEST(RunlenRecords, StoredCountsAreCheckedBeforeTheySizeAnything)
{
    // A position vector whose count the entry cannot hold is refused with
    // error 18 before anything is allocated; a whole one is read.
    struct Case
    {
        uint32_t n;
        int doubles;
        XERROR error;
    };
    for (const Case& c : {Case{3, 3, XERR_NONE}, Case{0x7FFFFFFF, 2, XERR_BADFORMAT},
                          Case{0xFFFFFFF0, 0, XERR_BADFORMAT}, Case{5, 4, XERR_BADFORMAT}}) {
        ByteBuilder e;
        e.Open(RunlenList::TAG_RECORDS, XLT_LIST);
        Record(e, RLEN_FLAG_SELECTED, 7, c.n, c.doubles);
        e.End().Close();
        Stored s;
        EXPECT_EQ(d1test::ReadBytes(File(e).Bytes(), s), c.error) << c.n;
        if (c.error != XERR_NONE) continue;
        ASSERT_EQ(s.graph.GetRecords().GetCount(), 1);
        const auto r = s.graph.GetRLaneById(7);
        EXPECT_TRUE(r->IsSelected());
        EXPECT_EQ(r->GetGridPositions(), (std::vector<double>{0, 1.5, 3}));
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
