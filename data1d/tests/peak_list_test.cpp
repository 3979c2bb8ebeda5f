// Band lists: order, finding, making room for an edited band, merging at one
// position, found bands, following a lane, anchored selection, flags and
// sums, run-length standards and the stored form.
#include "base/geometry/file_coordinates.h"
#include "data1d/baseline/node_list.h"
#include "data1d/peak/drag_peak.h"
#include "data1d/peak/peak_list.h"
#include "data1d/tests/data1d_test_util.h"
#include "testing/xorshift.h"

#include "overlay/lanes/line_lane_region.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<int32_t, int32_t>;

// A list of bands [s, e] with their maximum and position in the middle.
PeakList Bands(std::initializer_list<Range> ranges)
{
    PeakList list;
    for (const Range& r : ranges)
        list.AddPeak(Peak(r.first, r.second, (r.first + r.second) / 2));
    return list;
}

std::vector<Range> Ranges(const PeakList& list)
{
    std::vector<Range> out;
    for (const Peak& p : list)
        out.emplace_back(p.GetStart(), p.GetEnd());
    return out;
}

std::string Selection(const PeakList& list)
{
    std::string s;
    for (const Peak& p : list)
        s += p.IsSelected() ? 'x' : '.';
    return s;
}

TEST(PeakList, KeptInPositionOrderAndSharedUntilChanged)
{
    // Adding resorts by position; bands of equal position keep the order
    // they came in (stable); copies share their data until one changes.
    PeakList list;
    Peak a(10, 20, 15);
    a.SetName("a");
    Peak b(0, 4, 2);
    Peak c(12, 18, 15);
    c.SetName("c");
    list.AddPeak(a);
    list.AddPeak(b);
    list.AddPeak(c);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 4}, {10, 20}, {12, 18}}));
    EXPECT_STREQ(list.GetPeakAt(1).GetName().GetStr(), "a") << "equal positions keep their order";
    PeakList copy(list);
    copy.RemovePeakAt(0);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(copy.size(), 2u);
    PeakList none(nullptr);
    EXPECT_FALSE(bool(none));
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_TRUE(Bands({{1, 2}, {5, 6}}) == Bands({{5, 6}, {1, 2}}));
}

TEST(PeakList, FindingBands)
{
    // Each finder names the first band that matches, -99 when none does.
    PeakList list = Bands({{0, 4}, {5, 9}, {10, 20}});
    list.GetPeakAt(2).AddFlags(PEAK_FLAG_BKG | PEAK_FLAG_QSTD);
    EXPECT_EQ(list.FindPeakIndex(Peak(5, 9, 0)), 1);
    EXPECT_EQ(list.FindPeakIndex(Peak(5, 8, 0)), PEAK_NONE);
    EXPECT_EQ(list.FindPeakIndexAtMaxPos(15), 2);
    EXPECT_EQ(list.FindPeakIndexAtMaxPos(3), PEAK_NONE);
    EXPECT_EQ(list.FindPeakIndexAtPosition(9), 1);
    EXPECT_EQ(list.FindPeakIndexAtPosition(21), PEAK_NONE);
    EXPECT_EQ(list.FindPeakIndexWithFlags(PEAK_FLAG_BKG), 2);
    EXPECT_TRUE(list.HasBkg());
    EXPECT_TRUE(list.HasQStd());
    EXPECT_FALSE(list.HasRStd());
    EXPECT_TRUE(list.Search(Peak(0, 0, 7)));
    EXPECT_FALSE(list.Search(Peak(0, 0, 8)));
    EXPECT_EQ(list.GetPeakAtPosition(15).GetStart(), 10);
    EXPECT_TRUE(list.GetPeakAtPosition(14).IsEmpty());
    EXPECT_TRUE(list.IsPeakInList(Peak(0, 4, 1)));
}

TEST(PeakList, AvoidOverlapMakesRoomForTheEditedBand)
{
    // The edited band wins: neighbours within or around it go, neighbours
    // sticking out on one side are trimmed to its edge.
    struct Case
    {
        const char* what;
        std::vector<Range> bands;
        PeakIndex edited;
        PeakIndex index;
        std::vector<Range> after;
    } cases[] = {
        {"no overlap", {{0, 4}, {10, 14}}, 0, 0, {{0, 4}, {10, 14}}},
        {"trims both sides", {{0, 6}, {5, 15}, {12, 20}}, 1, 1, {{0, 4}, {5, 15}, {16, 20}}},
        {"a wider neighbour around it goes",
         {{0, 30}, {10, 20}, {40, 50}},
         1,
         0,
         {{10, 20}, {40, 50}}},
        {"neighbours inside go",
         {{11, 12}, {10, 20}, {18, 19}, {30, 40}},
         1,
         0,
         {{10, 20}, {30, 40}}},
        {"same start, longer neighbour goes", {{10, 25}, {10, 20}}, 1, 0, {{10, 20}}},
        {"index out of range", {{0, 6}, {5, 15}}, 2, 2, {{0, 6}, {5, 15}}},
    };
    for (const Case& c : cases) {
        PeakList list;
        for (const Range& r : c.bands) {
            Peak p(r.first, r.second, r.first);
            p.SetPos(double(&r - c.bands.data())); // keep the given order
            list.AddPeak(p);
        }
        EXPECT_EQ(list.AvoidOverlap(c.edited), c.index) << c.what;
        EXPECT_EQ(Ranges(list), c.after) << c.what;
    }
    PeakList bkg = Bands({{0, 6}, {5, 15}});
    bkg.GetPeakAt(1).AddFlags(PEAK_FLAG_BKG);
    EXPECT_EQ(bkg.AvoidOverlap(1), 1);
    EXPECT_EQ(Ranges(bkg), (std::vector<Range>{{0, 6}, {5, 15}}))
        << "a background band moves nobody";
}

TEST(PeakList, DeleteDupMergesBandsAtOnePosition)
{
    // A run of equal positions collapses into one band spanning them all.
    PeakList list;
    for (Range r : {Range{8, 12}, Range{5, 10}, Range{9, 20}, Range{30, 31}}) {
        Peak p(r.first, r.second, 10);
        if (r.first == 30) p.SetPos(30);
        list.AddPeak(p);
    }
    list.DeleteDup();
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{5, 20}, {30, 31}}));
}

TEST(PeakList, AddPeakCheckingOverlapWidensTheBandAtItsPosition)
{
    // A found band is placed at (start + end) / 2; a second one there widens
    // the first, and the value is the threshold of the band in the list.
    PeakList list;
    list.AddPeakCheckingOverlap(10, 20, 1.5);
    list.AddPeakCheckingOverlap(10, 20, 2.5);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.GetPeakAt(0).GetThreshold(), 2.5);
    EXPECT_EQ(list.GetPeakAt(0).GetPos(), 15.0);
    list.AddPeakCheckingOverlap(12, 18, 4.0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{10, 20}}));
    list.AddPeakCheckingOverlap(0, 3, 9.0);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 3}, {10, 20}}));
    EXPECT_EQ(list.GetPeakAt(0).GetThreshold(), 9.0);
}

TEST(PeakList, MovePeaksFollowsTheLaneAndDropsBandsOffIt)
{
    // Bands move by their image point; a band beyond the target lane goes,
    // the first one included.
    LineLaneRegion from(SV::T_POINT<int32_t>(10, 0), SV::T_POINT<int32_t>(10, 100), 2, 255,
                        LANE_VERTICAL);
    LineLaneRegion to(SV::T_POINT<int32_t>(12, 30), SV::T_POINT<int32_t>(12, 80), 2, 255,
                      LANE_VERTICAL);
    PeakList list = Bands({{10, 20}, {40, 50}, {90, 96}});
    list.MovePeaks(from, to);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{10, 20}}));
    EXPECT_EQ(list.GetPeakAt(0).GetPos(), 15.0);
}

TEST(PeakList, AnchoredSelection)
{
    // The selection modes of the lane list applied to five bands.
    struct Step
    {
        PeakIndex index;
        int mode;
        int32_t changed;
        const char* after;
    } steps[] = {
        {1, 0x1000, 1, ".x..."}, // no anchor yet: only the band
        {3, 0x1000, 2, ".xxx."}, // from the anchor to the band
        {0, 0, 4, "x...."},      // exclusive
        {2, 0x2000, 1, "x.x.."}, // toggle
        {2, 0x3000, 1, "x.x.."}, // right click on a selected band keeps the selection
        {4, 0x3000, 1, "....x"}, // on another band selects only it
        {4, 0x4000, 0, "....x"}, // add: already selected
        {1, 0x4000, 1, ".x..x"}, // add
        {-1, 0, 2, "....."},     // negative: none
        {9, 0x4000, 0, "....."}, // beyond the bands: none
    };
    PeakList list = Bands({{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}});
    for (const Step& s : steps) {
        EXPECT_EQ(list.ExtentSelect(s.index, s.mode), s.changed)
            << "index " << s.index << " mode " << s.mode;
        EXPECT_EQ(Selection(list), s.after) << "index " << s.index << " mode " << s.mode;
    }
    EXPECT_EQ(list.SelectAll(PeakIndex(2), -1), 3);
    EXPECT_EQ(Selection(list), "xxx..");
    EXPECT_EQ(list.GetAnchor(), 2);
    EXPECT_EQ(list.SelectAll(PeakIndex(3), 1), 2);
    EXPECT_EQ(list.GetFirstSelectedIndex(), 0);
    EXPECT_EQ(list.UnselectAll(), 5);
    EXPECT_EQ(list.GetAnchor(), -1);
    EXPECT_EQ(list.GetFirstSelectedIndex(), 5) << "none selected: the band count";
    EXPECT_EQ(list.ToggleSelect(3), 1);
    EXPECT_EQ(list.SelectRange(0, 1), 2);
    EXPECT_EQ(Selection(list), "xx.x.");
    EXPECT_EQ(list.SelectPeaksInRange(3, 6), 2);
    EXPECT_EQ(Selection(list), ".xxx.");
    EXPECT_EQ(list.DeleteSelected(), 3);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 1}, {8, 9}}));
    EXPECT_EQ(list.DeleteSelected(), 0);
}

TEST(PeakList, FlagsCountsAndSums)
{
    // Counts, flag unions and sums over every band or only the selected ones.
    PeakList list = Bands({{10, 20}, {30, 34}, {40, 49}});
    EXPECT_EQ(list.SumStart(), 10);
    EXPECT_EQ(list.SumEnd(), 10 + 11 + 5 + 10);
    EXPECT_EQ(Bands({{10, 20}}).SumEnd(), 21);
    EXPECT_EQ(PeakList().SumEnd(), -1);
    EXPECT_EQ(PeakList().SumStart(), 0);
    list.GetPeakAt(0).SetSelected(true);
    EXPECT_EQ(list.AddPeakFlags(PEAK_FLAG_QCTRL, false), 1);
    EXPECT_EQ(list.AddPeakFlags(PEAK_FLAG_QCTRL, true), 2);
    EXPECT_EQ(list.PeakCount(PEAK_FLAG_QCTRL, true), 3);
    EXPECT_EQ(list.PeakCount(0, false), 1);
    EXPECT_EQ(list.GetPeakFlags(false), PEAK_FLAG_QCTRL | PEAK_FLAG_SELECTED);
    EXPECT_EQ(list.ClearPeakFlags(PEAK_FLAG_QCTRL | PEAK_FLAG_RCTRL, true), 3);
    for (PeakIndex i = 0; i < 3; ++i) {
        list.GetPeakAt(i).SetIntegral(10.0 * (i + 1));
        list.GetPeakAt(i).SetBackground(1.0);
        list.GetPeakAt(i).SetQuantity(2.0 * (i + 1));
    }
    list.GetPeakAt(1).AddFlags(PEAK_FLAG_QINVALID);
    EXPECT_EQ(list.SumIntegral(), 60.0);
    EXPECT_EQ(list.SumBackground(), 3.0);
    EXPECT_EQ(list.SumQuantity(), 2.0 + 6.0)
        << "quantities the calibration could not compute are left out";
    EXPECT_TRUE(list.SetQStd(0, 5.0));
    EXPECT_FALSE(list.SetQStd(0, 5.0)) << "the same standard changes nothing";
    EXPECT_FALSE(list.SetQStd(PEAK_NONE, 1.0));
    EXPECT_FALSE(list.SetRStd(-1, 1.0));
    EXPECT_TRUE(list.SetQStd(2, 7.0));
    EXPECT_EQ(list.SumQStd(), 12.0);
    EXPECT_EQ(list.GetQStd(-1), 0.0);
    EXPECT_EQ(list.GetQStd(1), 0.0);
    double stds[3], values[3];
    ASSERT_EQ(list.GetQStds(stds, values), 2);
    EXPECT_EQ(stds[1], 7.0);
    EXPECT_EQ(values[1], 29.0);
}

TEST(PeakList, RunLengthStandardsSpreadFromOneBand)
{
    // Values spread down and up from the chosen band; a band at the maximum
    // of the band just assigned is skipped; bands beyond the values lose theirs.
    PeakList list;
    const int32_t maxima[] = {5, 10, 10, 20, 30, 40};
    for (size_t i = 0; i < std::size(maxima); ++i) {
        Peak p(maxima[i] - 1, maxima[i] + 1, maxima[i]);
        p.SetPos(double(i));
        p.SetRStd(99);
        list.AddPeak(p);
    }
    list.SetRStdList(3, 1, {100, 200, 300, 400});
    const double want[] = {0, 0, 100, 200, 300, 400};
    for (PeakIndex i = 0; i < 6; ++i)
        EXPECT_EQ(list.GetRStd(i), want[i]) << "band " << i;
    EXPECT_FALSE(list.GetPeakAt(1).IsRStd()) << "same maximum as the band assigned before it";
    EXPECT_FALSE(list.GetPeakAt(0).IsRStd()) << "values ran out below";
    EXPECT_EQ(list.SumRStd(), 1000.0);
}

TEST(PeakList, BuildReverseAndBound)
{
    // Building measures each band; reversing mirrors and resorts.
    std::vector<double> v(30, 1.0);
    PeakList list = Bands({{0, 9}, {20, 29}});
    list.BuildPeaks(PEAK_POS_CENTROID, v.data(), nullptr, unsigned(v.size()));
    EXPECT_EQ(list.GetPeakAt(0).GetIntegral(), 10.0);
    EXPECT_EQ(list.GetPeakAt(1).GetPos(), 24.5);
    list.Reverse(29);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 9}, {20, 29}}));
    EXPECT_EQ(list.GetPeakAt(0).GetPos(), 4.5);
    list.Offset(5);
    list.BoundPeaks(0, 29);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{5, 14}, {25, 29}}));
    EXPECT_EQ(list.GetPeakDragParamMode(SV::T_POINT<int32_t>(15, 0), SV::T_SIZE<int32_t>(0, 0)), 2);
    EXPECT_EQ(list.GetPeakDragParamMode(SV::T_POINT<int32_t>(20, 0), SV::T_SIZE<int32_t>(1, 1)), 0);
}

TEST(PeakList, StoredFormRoundTripKeepsOrderAndFields)
{
    // The list comes back band by band in stored order with its own fields.
    PeakList list = Bands({{0, 4}, {10, 20}, {30, 33}});
    list.SetThreshold(2.5);
    list.SetReserved(17);
    list.GetPeakAt(1).SetRStd(12.0);
    list.GetPeakAt(2).SetName("last");
    PeakList back;
    ASSERT_EQ(d1test::RoundTrip(list, back), XERR_NONE);
    EXPECT_EQ(Ranges(back), Ranges(list));
    EXPECT_EQ(back.GetThreshold(), 2.5);
    EXPECT_EQ(back.GetReserved(), 17);
    EXPECT_EQ(back.GetRStd(1), 12.0);
    EXPECT_STREQ(back.GetPeakAt(2).GetName().GetStr(), "last");
}

TEST(PeakList, DamagedBandRecordsAreRefused)
{
    // A band entry cut short fails the read with an error, never a crash.
    ByteBuilder band;
    band.Entry(3, XLT_LONG, ByteBuilder().U32(2));
    ByteBuilder e;
    e.Entry(4, XLT_DOUBLE, ByteBuilder().F64(1.0));
    e.Open(3, XLT_OBJECT).Raw(band.Bytes()).End().Close();
    const std::string good = d1test::File(e).Bytes();
    PeakList back;
    ASSERT_EQ(d1test::ReadBytes(good, back), XERR_NONE);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.GetPeakAt(0).GetStart(), 2);
    for (size_t cut = 12; cut < good.size(); cut += 5) {
        PeakList damaged;
        EXPECT_NE(d1test::ReadBytes(good.substr(0, cut), damaged), XERR_NONE) << "cut at " << cut;
    }
}

// Band records read the loader's way, one field entry at a time (the
// plain reference of PeakList's one-piece decoding).
struct FieldByField : XLoadData
{
    std::vector<Peak> bands;
    void Load(XLoader* loader, void*)
    {
        Peak p;
        if (loader->Read(&p) == XERR_NONE) bands.push_back(p);
    }
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(3, XLoadList::LoaderLink(this, &FieldByField::Load));
    }
};

using d1test::ExpectSameBand;

TEST(PeakList, BandRecordsReadInOnePieceEqualTheLoadersWalk)
{
    // Seeded bands with every stored field (negative zeros, infinities,
    // NaN, names of every length), written by the list; and hand-made
    // records the one-piece decoding leaves to the loader's walk: a field
    // stored with another type, an unknown tag, a tag twice, an entry too
    // short for its value, a name whose length passes its entry, a record
    // without its end entry. Both byte orders. The list read back equals
    // the same bytes read field by field, band for band and bit for bit.
    uint32_t seed = 2463534242u;
    const auto next = [&seed] { return vexatest::XorShift(seed); };
    const double specials[] = {-0.0, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 1e-310, -3.25};
    PeakList written;
    for (int i = 0; i < 60; ++i) {
        Peak p(int32_t(next() % 1000), int32_t(next() % 1000 + 1000), int32_t(next() % 2000));
        p.SetFlags(int32_t(next()));
        p.SetName(SV::String(std::string(next() % 40, char('a' + i % 26))));
        p.SetId(int32_t(next()) - 7);
        p.SetEPos(double(next() % 1000000) / 7.0); // a place on the profile
        p.SetIntegral(i % 5 == 0 ? specials[i / 5 % 5] : double(next()) * 1.5);
        p.SetBackground(double(int32_t(next())) / 3.0);
        p.SetThreshold(double(next() % 100) / 8.0);
        p.SetVariance(double(next()) / 11.0);
        if (i % 2) p.SetQStd(double(next()) / 13.0);
        if (i % 3) p.SetRunlength(double(next()) / 17.0);
        written.AddPeak(p);
    }
    TempDir dir;
    const std::string file = dir / "bands";
    {
        XLoader w(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&written), XERR_NONE);
        w.Close();
    }
    std::vector<std::string> files = {ReadBytes(file)};
    for (const bool big : {false, true}) {
        // Read in one piece: unknown tags, a tag twice, entries too short
        // for their value, an empty name.
        ByteBuilder plain(big);
        plain.Entry(5, XLT_LONG, ByteBuilder(big).U32(7));
        plain.Entry(40, XLT_DOUBLE, ByteBuilder(big).F64(9.0)); // nobody's tag
        plain.Entry(9, XLT_DOUBLE, ByteBuilder(big).F64(17.0));
        plain.Entry(9, XLT_DOUBLE, ByteBuilder(big).F64(18.0)); // the last decides
        plain.Entry(10, XLT_DOUBLE, ByteBuilder(big).U32(5));   // too short: left
        plain.Entry(1, XLT_LONG, ByteBuilder(big).U16(3));      // too short: left
        plain.Entry(2, XLT_STRING, ByteBuilder(big).Text(""));
        plain.Entry(7, XLT_DOUBLE, ByteBuilder(big).F64(-0.0));
        plain.Entry(41, XLT_STRING, ByteBuilder(big).Text("skipped"));
        plain.Entry(2, XLT_STRING, ByteBuilder(big).Text("IgG"));
        // Left to the walk: a field stored with another type.
        ByteBuilder converted(big);
        converted.Entry(3, XLT_LONG, ByteBuilder(big).U32(4));
        converted.Entry(4, XLT_SHORT, ByteBuilder(big).U16(0xFFF0)); // -16
        converted.Entry(9, XLT_LONG, ByteBuilder(big).U32(12));      // 12.0
        ByteBuilder e(big);
        e.Entry(4, XLT_DOUBLE, ByteBuilder(big).F64(1.0));
        e.Open(3, XLT_OBJECT).Raw(plain.Bytes()).End().Close();
        e.Open(3, XLT_OBJECT).Raw(converted.Bytes()).End().Close();
        e.Open(3, XLT_OBJECT).Raw(converted.Bytes()).Raw(plain.Bytes()).End().Close();
        files.push_back(ByteBuilder(big).Header().Raw(e.Bytes()).End().Bytes());
        // Damaged records: the same error, or none, either way.
        ByteBuilder longName(big);
        longName.Entry(2, XLT_STRING, ByteBuilder(big).U16(50).Raw("abc"));
        ByteBuilder cut(big);
        cut.Entry(4, XLT_DOUBLE, ByteBuilder(big).F64(1.0));
        cut.Open(3, XLT_OBJECT).Raw(plain.Bytes()).Close(); // no end entry
        e.Open(3, XLT_OBJECT).Raw(longName.Bytes()).End().Close();
        files.push_back(ByteBuilder(big).Header().Raw(e.Bytes()).End().Bytes());
        files.push_back(ByteBuilder(big).Header().Raw(cut.Bytes()).End().Bytes());
    }
    // The hand-made records read as the format has it.
    {
        PeakList list;
        ASSERT_EQ(d1test::ReadBytes(files[1], list), XERR_NONE);
        ASSERT_EQ(list.size(), 3u);
        const Peak::Data& d = *list.GetPeakAt(0).GetData();
        EXPECT_EQ(d.maxPos, 7);
        EXPECT_EQ(d.integral, 18.0);
        EXPECT_EQ(d.background, 0.0);
        EXPECT_EQ(d.flags, PEAK_FLAG_EMPTY);
        EXPECT_STREQ(d.name.GetStr(), "IgG");
        EXPECT_TRUE(std::signbit(d.pos));
        EXPECT_EQ(list.GetPeakAt(1).GetData()->end, -16);
        EXPECT_EQ(list.GetPeakAt(1).GetData()->integral, 12.0);
    }
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(::testing::Message() << "file " << f);
        PeakList list;
        FieldByField plain;
        const XERROR a = d1test::ReadBytes(files[f], list);
        const XERROR b = d1test::ReadBytes(files[f], plain);
        EXPECT_EQ(a, b);
        ASSERT_EQ(list.size(), plain.bands.size());
        for (size_t i = 0; i < plain.bands.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "band " << i);
            ExpectSameBand(list.GetPeakAt(PeakIndex(i)), plain.bands[i]);
        }
        if (f == 0) {
            ASSERT_EQ(list.size(), written.size());
            for (size_t i = 0; i < written.size(); ++i)
                EXPECT_EQ(list.GetPeakAt(PeakIndex(i)).GetName(),
                          written.GetPeakAt(PeakIndex(i)).GetName());
        }
    }
}

TEST(DragPeak, DraggingFromTheOrigin)
{
    // A drag moves start and end from where the drag began; hits by edge.
    DragPeak invalid;
    EXPECT_FALSE(invalid.IsValid());
    DragPeak d(10.0, 20.0);
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetPeakIndex(), PEAK_NONE);
    d.DragBy(2.0, 3.0);
    d.DragBy(4.0, 5.0);
    EXPECT_EQ(d.GetStart(), 14.0);
    EXPECT_EQ(d.GetEnd(), 25.0);
    d.InitDrag();
    d.DragBy(1.0, 1.0);
    EXPECT_EQ(d.GetStart(), 15.0);
    EXPECT_EQ(d.PtIsOn(14.5, 0.5), 1);
    EXPECT_EQ(d.PtIsOn(26.0, 0.5), 2);
    EXPECT_EQ(d.PtIsOn(20.0, 0.5), 4);
    EXPECT_EQ(d.PtIsOn(30.0, 0.5), 0);
    DragPeak m(1.0, 2.0, MultipleIndex(3, 1, 4), 2);
    EXPECT_EQ(m.GetLaneIndex(), 3);
    EXPECT_EQ(m.GetChannelIndex(), 1);
    EXPECT_EQ(m.GetDragMode(), 2);
}

} // namespace

// Regression: a band whose stored place on the profile (its position or
// its centre) was NaN or 1e300, and a baseline node of no place or level,
// read with error 0. Such a record is bad data; places up to 2^28 read.
TEST(PeakList, PlacesThatAreNoCoordinatesAreBadData)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double a, b;
        bool place;
    } cases[] = {{nan, 5, false},    {5, nan, false},   {1e300, 5, false},
                 {5, -1e300, false}, {inf, 5, false},   {268435457, 5, false},
                 {5, 5, true},       {-3, 40000, true}, {268435456, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        // A band with the two as its position (tag 7) and centre (tag 6).
        ByteBuilder band;
        band.Entry(7, XLT_DOUBLE, ByteBuilder().F64(c.a));
        band.Entry(6, XLT_DOUBLE, ByteBuilder().F64(c.b));
        ByteBuilder bands;
        bands.Open(3, XLT_OBJECT).Raw(band.Bytes()).End().Close();
        PeakList list;
        EXPECT_EQ(d1test::ReadBytes(ByteBuilder().Header().Raw(bands.Bytes()).End().Bytes(), list),
                  c.place ? XERR_NONE : XERR_BADDATA);
        EXPECT_EQ(list.size(), c.place ? 1u : 0u);
        // A baseline node at the first as its place with the second as its
        // level (a level is any finite number).
        ByteBuilder nodes;
        nodes.Entry(1, XLT_LOADER, ByteBuilder().F64(c.a).F64(c.b));
        struct Nodes : XLoadData
        {
            NodeList list;
            void Registrate(XLoadList* l, short mode, void* user) override
            {
                list.Registrate(l, mode, user);
            }
        } node;
        const bool sound = FileCoordinates::IsCoordinate(c.a) && std::isfinite(c.b);
        EXPECT_EQ(d1test::ReadBytes(ByteBuilder().Header().Raw(nodes.Bytes()).End().Bytes(), node),
                  sound ? XERR_NONE : XERR_BADDATA);
        EXPECT_EQ(node.list.GetCount(), sound ? 1 : 0);
    }
}
