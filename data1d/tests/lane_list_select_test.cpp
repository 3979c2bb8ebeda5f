// The lane list's selection of lanes and bands under the selection modes,
// hit tests on the image (raw coordinates, checked through the output in
// the eight orientations) and in the profile graph, drawing by pixels with
// the pens of the lanes' positions, and band coordinates through the maps.
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/tests/data1d_test_util.h"

#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace VEXA_UNITY_ID {

using LPoint = SV::T_POINT<int32_t>;
using LSize = SV::T_SIZE<int32_t>;
using SPoint = SV::T_POINT<short>;
const MultipleIndex kNone;

LineLaneRegion Vertical(int32_t x, int32_t length = 100)
{
    LineLaneRegion r(LPoint(x, 0), LPoint(x, length - 1), 2, 255, LANE_VERTICAL);
    r.InitLength(nullptr);
    return r;
}

// Vertical lanes at x = 10, 30, 50, ... over 100 samples, numbered from 1,
// each with the same bands in every channel; all take part (apply mode 10).
struct Lanes
{
    LaneList list;
    Lanes(int lanes, int channels = 1, std::vector<std::pair<int32_t, int32_t>> bands = {})
    {
        list.SetChannelCount(channels);
        list.SetApply(LANE_IS_ANY);
        for (int i = 0; i < lanes; ++i) {
            auto lane = std::make_shared<LineLane>(Vertical(10 + 20 * i), "", channels);
            lane->SetNumber(short(i + 1));
            lane->SetId(list.NewId());
            for (int c = 0; c < channels; ++c) {
                ImgProfile& p = *lane->GetImgProfile(c);
                std::vector<double> y(100);
                for (size_t k = 0; k < y.size(); ++k)
                    y[k] = 20 + 10 * c + double(k % 10);
                p.SetData(y);
                for (auto [s, e] : bands)
                    p.AddPeak(Peak(s, e, (s + e) / 2), ADD_OVERLAP);
            }
            list.AddLane(lane);
        }
    }
    Lane& L(LaneIndex i) { return *list.GetLaneAt(i); }
    ImgProfile& P(LaneIndex i, int c = 0) { return *L(i).GetImgProfile(c); }
    // Which lanes are selected, as a string of 0 and 1.
    std::string Selected()
    {
        std::string s;
        for (LaneIndex i = 0; i < list.GetCount(); ++i)
            s += L(i).IsSelected(-1) ? '1' : '0';
        return s;
    }
    // Which bands of a profile are selected.
    std::string Bands(LaneIndex i, int c = 0)
    {
        std::string s;
        for (const Peak& b : P(i, c).GetPeakList())
            s += b.IsSelected() ? '1' : '0';
        return s;
    }
};

TEST(LaneListSelect, LanesByTheModes)
{
    Lanes l(8);
    EXPECT_EQ(l.list.ExtentSelect(5, SELECT_RANGE), 1) << "no earlier pick: only this lane";
    EXPECT_EQ(l.Selected(), "00000100");
    EXPECT_EQ(l.list.ExtentSelect(2, SELECT_EXCLUSIVE), 2);
    EXPECT_EQ(l.list.ExtentSelect(5, SELECT_RANGE), 3);
    EXPECT_EQ(l.Selected(), "00111100");
    EXPECT_EQ(l.list.ExtentSelect(0, SELECT_RANGE), 2) << "from the last pick (5) down to 0";
    EXPECT_EQ(l.Selected(), "11111100");
    EXPECT_EQ(l.list.ExtentSelect(3, SELECT_RIGHT), 1);
    EXPECT_EQ(l.Selected(), "11111100") << "a right click on a selected lane keeps the selection";
    EXPECT_EQ(l.list.ExtentSelect(7, SELECT_RIGHT), 1);
    EXPECT_EQ(l.Selected(), "00000001");
    EXPECT_EQ(l.list.ExtentSelect(6, SELECT_ADD), 1);
    EXPECT_EQ(l.list.ExtentSelect(6, SELECT_ADD), 0);
    EXPECT_EQ(l.list.ExtentSelect(7, SELECT_TOGGLE), 1);
    EXPECT_EQ(l.Selected(), "00000010");
    EXPECT_EQ(l.list.GetFirstSelected(), 6);
    EXPECT_EQ(l.list.GetNextSelected(7), -1);
    l.P(6).PeakSelect(0, true, false);
    l.L(1).SetSelected(-1, true);
    EXPECT_EQ(l.list.ExtentSelect(-1, SELECT_EXCLUSIVE), 2) << "outside: all unselected";
    EXPECT_EQ(l.Selected(), "00000000");
    EXPECT_EQ(l.list.GetFirstSelected(), -1);
    EXPECT_EQ(l.list.ExtentSelect(99, SELECT_RANGE), 0);
    EXPECT_EQ(l.list.GetLaneAnchor(), 99);
    EXPECT_EQ(l.list.ExtentSelect(4, SELECT_RANGE), 1) << "an anchor that names no lane";
    EXPECT_EQ(l.Selected(), "00001000");
}

TEST(LaneListSelect, UnselectAllTakesTheBandsToo)
{
    Lanes l(3, 2, {{10, 19}, {30, 39}});
    l.L(0).SetSelected(1, true);
    l.L(2).SetSelected(-1, true);
    l.P(1).PeakSelect(1, true, false);
    l.P(1).PeakAt(PEAK_SUM)->SetSelected(true);
    EXPECT_EQ(l.list.UnselectAll(), 2);
    EXPECT_EQ(l.Bands(1), "00");
    EXPECT_TRUE(l.P(1).PeakAt(PEAK_SUM)->IsSelected()) << "PeakUnselectAll leaves pseudo bands";
    EXPECT_EQ(l.list.PeakUnselect(), 1);
    EXPECT_FALSE(l.P(1).PeakAt(PEAK_SUM)->IsSelected());
    EXPECT_EQ(l.list.SelectAll(), 3);
    EXPECT_EQ(l.list.UnselectRange(l.list.begin() + 1, l.list.end()), 2);
    EXPECT_EQ(l.Selected(), "100");
}

TEST(LaneListSelect, Pens)
{
    Lanes l(8);
    for (LaneIndex i : {1, 3, 4})
        l.L(i).SetSelected(-1, true);
    std::vector<int> pens;
    for (LaneIndex i = 0; i < 8; ++i)
        pens.push_back(l.list.GetXPen(i, -1, 0));
    EXPECT_EQ(pens, (std::vector<int>{9, 13, 9, 14, 15, 9, 9, 9}));
    EXPECT_EQ(l.list.GetXPen(6, -1, LANEPEN_BY_INDEX), 15) << "by index: 13 + 6 % 4";
    EXPECT_EQ(l.list.GetXPen(4, 0, LANEPEN_BY_INDEX), 13);
    EXPECT_EQ(l.list.GetXPen(3, 1, 0), 9) << "not selected in channel 1 (there is none)";
    l.L(1).SetSelected(-1, false);
    l.L(3).SetSelected(-1, false);
    EXPECT_EQ(l.list.GetXPen(4, -1, 0), 11) << "one selected lane: the selection pen";
    EXPECT_EQ(l.list.GetXPen(5, -1, 0), 9);
    // Apply mode: lanes of another kind.
    l.list.SetApply(LANE_HORIZONTAL);
    EXPECT_EQ(l.list.GetXPen(4, -1, LANEPEN_APPLY), 10);
    EXPECT_EQ(l.list.GetXPen(4, -1, LANEPEN_APPLY | LANEPEN_BY_INDEX), 9);
    EXPECT_EQ(l.list.GetXPen(4, -1, 0), 11) << "without 0x1 the apply mode does not count";
    l.list.SetApply(LANE_IS_ANY);
    l.list.SetViewColor(false);
    l.L(1).SetSelected(-1, true);
    EXPECT_EQ(l.list.GetXPen(4, -1, LANEPEN_APPLY), 11) << "no view colour: selection pen";
    EXPECT_EQ(l.list.GetXPen(4, -1, 0), 14);
    EXPECT_EQ(l.list.GetXPen(-1, -1, 0), 9);

    // Band pens: selected bands of selected, shown lanes; standards of the study.
    Lanes b(2, 1, {{10, 19}, {30, 39}});
    b.L(0).SetSelected(-1, true);
    b.P(0).PeakSelect(0, true, false);
    b.P(0).PeakAt(1)->SetQStd(2);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(0), false), 11);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(0), true), 9);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(1), false), 9);
    b.list.SetStudy(1);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(1), false), 3);
    b.list.SetApply(LANE_HORIZONTAL);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(0), false), 10);
    EXPECT_EQ(b.list.GetPeakPen(0, b.P(0).PeakAt(0), true), 9);
}

TEST(LaneListSelect, BandsInTheGraph)
{
    Lanes l(3, 2, {{10, 19}, {30, 39}, {50, 59}, {70, 79}});
    for (LaneIndex i = 0; i < 3; ++i)
        l.L(i).SetSelected(0, true);
    // Exclusive, then again: nothing changes.
    EXPECT_EQ(l.list.PeakExtentSelect(MultipleIndex(1, 0, 2), SELECT_EXCLUSIVE), 1);
    EXPECT_EQ(l.list.PeakExtentSelect(MultipleIndex(1, 0, 2), SELECT_EXCLUSIVE), 0);
    EXPECT_EQ(l.list.GetPeakAnchor(), MultipleIndex(1, 0, 2));
    EXPECT_TRUE(l.list.IsPeakSelected(MultipleIndex(1, 0, 2)));
    EXPECT_FALSE(l.list.IsPeakSelected(MultipleIndex(1, 7, 2))) << "no such channel: none";
    EXPECT_FALSE(l.list.IsPeakSelected(MultipleIndex(1, 0, 40)));
    // A range over three lanes: the anchor's lane to its end, the lanes
    // between whole, the last one from its beginning.
    EXPECT_EQ(l.list.PeakExtentSelect(MultipleIndex(2, 0, 1), SELECT_RANGE), 1);
    EXPECT_EQ(l.Bands(1), "0011");
    EXPECT_EQ(l.Bands(2), "1100");
    // Picked upwards, the same bands as picked downwards.
    l.list.PeakUnselect();
    l.list.PeakSelect(MultipleIndex(2, 0, 1), true);
    EXPECT_EQ(l.list.PeakSelectRange(kNone, MultipleIndex(0, 0, 2)), 1);
    EXPECT_EQ(l.Bands(0), "0011");
    EXPECT_EQ(l.Bands(1), "1111");
    EXPECT_EQ(l.Bands(2), "1100");
    // Within one lane, either way round.
    l.list.PeakUnselect();
    EXPECT_EQ(l.list.PeakSelectRange(MultipleIndex(1, 0, 3), MultipleIndex(1, 0, 1)), 1);
    EXPECT_EQ(l.Bands(1), "0111");
    // A lane not selected in the channel has its bands cleared.
    l.L(1).SetSelected(0, false);
    l.P(1).PeakSelect(0, true, false);
    l.list.PeakSelectRange(MultipleIndex(0, 0, 3), MultipleIndex(2, 0, 0));
    EXPECT_EQ(l.Bands(1), "0000");
    // Toggle only in shown profiles.
    EXPECT_EQ(l.list.PeakExtentSelect(MultipleIndex(1, 0, 0), SELECT_TOGGLE), 0);
    EXPECT_EQ(l.list.PeakExtentSelect(MultipleIndex(0, 0, 0), SELECT_TOGGLE), 1);
    EXPECT_EQ(l.Bands(0), "1001");
    // A range with no anchor and no earlier pick selects the band alone.
    l.list.PeakUnselect();
    EXPECT_EQ(l.list.PeakSelectRange(kNone, MultipleIndex(2, 0, 3)), 1);
    EXPECT_EQ(l.list.GetPeakCount(0, true, false), 1);
    // Right click: channel -1 stands for a lane's only channel.
    EXPECT_EQ(l.list.PeakSelectRight(MultipleIndex(0, -1, 1)), 0) << "two channels: nothing";
    EXPECT_EQ(l.list.GetPeakCount(0, true, false), 1);
    EXPECT_EQ(l.list.PeakSelectRight(MultipleIndex(0, 0, 1)), 1);
    EXPECT_EQ(l.Bands(0), "0100");
    EXPECT_EQ(l.list.PeakSelectRight(MultipleIndex(0, 0, 1)), 0) << "already selected";
    Lanes one(1, 1, {{10, 19}, {30, 39}});
    EXPECT_EQ(one.list.PeakSelectRight(MultipleIndex(0, -1, 1)), 1);
    EXPECT_EQ(one.Bands(0), "01");
    // Select all with flags: take shows the profiles too.
    one.P(0).PeakAt(0)->AddFlags(PEAK_FLAG_QSTD);
    EXPECT_EQ(one.list.PeakSelectAll(PEAK_FLAG_QSTD, false), 0) << "no shown profile";
    EXPECT_EQ(one.list.PeakSelectAll(PEAK_FLAG_QSTD, true), -1);
    EXPECT_TRUE(one.P(0).IsSelected());
    EXPECT_EQ(one.Bands(0), "11");
    EXPECT_EQ(one.list.PeakSelectAll(0, true), 0);
    EXPECT_EQ(one.list.PeakUnselectAll(PEAK_FLAG_QSTD, false), 1);
}

TEST(LaneListSelect, BandsOnTheImage)
{
    Lanes l(3, 2, {{10, 19}, {30, 39}, {50, 59}});
    // Exclusive pick of a band: its lane and profile come with it.
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(1, 1, 2), SELECT_EXCLUSIVE), -1);
    EXPECT_TRUE(l.L(1).IsSelected(1));
    EXPECT_FALSE(l.L(1).IsSelected(0));
    EXPECT_EQ(l.Bands(1, 1), "001");
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(1, 1, 2), SELECT_EXCLUSIVE), 0);
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(1, 1, 0), SELECT_EXCLUSIVE), 1)
        << "the only selected lane: only bands change";
    // Range within the lane: only that lane stays selected.
    l.L(2).SetSelected(-1, true);
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(1, 1, 2), SELECT_RANGE), -1);
    EXPECT_EQ(l.Selected(), "010");
    EXPECT_EQ(l.Bands(1, 1), "111");
    EXPECT_TRUE(l.L(1).IsSelected(0)) << "the lane is selected in all its channels";
    EXPECT_EQ(l.list.BandSelectRange(MultipleIndex(1, 0, 0), MultipleIndex(1, 0, 1)), 1);
    EXPECT_EQ(l.Bands(1, 0), "110");
    EXPECT_EQ(l.list.BandSelectRange(MultipleIndex(1, 0, 1), MultipleIndex(1, 0, 2)), 1);
    EXPECT_EQ(l.Bands(1, 0), "111");
    // A range into another lane is an exclusive pick of its end.
    EXPECT_EQ(l.list.BandSelectRange(MultipleIndex(1, 0, 0), MultipleIndex(0, 0, 1)), -1);
    EXPECT_EQ(l.Bands(0), "010");
    // Toggle: a band of a hidden profile shows it.
    l.list.UnselectAll();
    EXPECT_EQ(l.list.BandToggleSelect(MultipleIndex(2, 0, 1)), -1);
    EXPECT_TRUE(l.P(2).IsSelected());
    EXPECT_EQ(l.list.BandToggleSelect(MultipleIndex(2, 0, 1)), 1);
    EXPECT_EQ(l.Bands(2), "000");
    EXPECT_EQ(l.list.BandToggleSelect(MultipleIndex(2, 0, -99)), -1) << "no band: the profile";
    EXPECT_FALSE(l.P(2).IsSelected());
    EXPECT_EQ(l.list.BandToggleSelect(kNone), 0);
    EXPECT_EQ(l.list.ToggleSelect(MultipleIndex(0, 1, 0)), 1);
    EXPECT_TRUE(l.P(0, 1).IsSelected());
    EXPECT_EQ(l.list.ToggleSelect(MultipleIndex(-1, 0, 0)), 1);
    // Add keeps what is selected.
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(2, 1, 0), SELECT_ADD), -1);
    EXPECT_TRUE(l.P(0, 1).IsSelected());
    EXPECT_EQ(l.Bands(2, 1), "100");
    // Right click on a band of a shown profile: the only selected band.
    l.P(0, 1).PeakSelect(2, true, false);
    EXPECT_EQ(l.list.BandExtentSelect(MultipleIndex(2, 1, 1), SELECT_RIGHT), 1);
    EXPECT_EQ(l.list.GetPeakCount(0, true, false), 1);
    EXPECT_EQ(l.list.BandSelectRight(MultipleIndex(2, 1, 1)), 0);
    // ... of a hidden profile: everything else goes.
    EXPECT_EQ(l.list.BandSelectRight(MultipleIndex(1, 0, 2)), -1);
    EXPECT_EQ(l.Selected(), "010");
    EXPECT_EQ(l.Bands(1), "001");
    // ... beside the bands: the lane as a right click picks it.
    EXPECT_EQ(l.list.BandSelectRight(MultipleIndex(0, 0, -99)), -1);
    EXPECT_EQ(l.Selected(), "100");
    EXPECT_EQ(l.list.GetPeakAnchor(), kNone);
    EXPECT_EQ(l.list.BandSelect(MultipleIndex(-1, 0, 0), true), 1);
    EXPECT_EQ(l.list.BandSelect(MultipleIndex(0, 5, 0), true), 1) << "no such profile";
}

TEST(LaneListSelect, HitTestsOnTheImage)
{
    Lanes l(3, 1, {{10, 19}, {30, 39}});
    // A fourth lane over the second one: the earlier lane in the list wins.
    auto over = std::make_shared<LineLane>(Vertical(30), "", 1);
    over->GetImgProfile(0)->SetData(std::vector<double>(100, 1.0));
    l.list.AddLane(over);
    const LSize tol(2, 2);
    EXPECT_EQ(l.list.CheckRegion(0, LPoint(30, 35), tol), MultipleIndex(1, 0, 1));
    EXPECT_EQ(l.list.CheckRegion(0, LPoint(31, 25), tol), MultipleIndex(1, 0, PEAK_NONE));
    EXPECT_EQ(l.list.CheckRegion(-1, LPoint(30, 35), tol), MultipleIndex(1, -1, PEAK_NONE))
        << "channel -1 never reports a band";
    EXPECT_EQ(l.list.CheckRegion(0, LPoint(20, 35), tol), kNone);
    EXPECT_EQ(l.list.GetLaneByPosition(LPoint(50, 5), tol), l.list.GetLaneAt(2));
    l.list.SetApply(LANE_HORIZONTAL);
    EXPECT_EQ(l.list.CheckRegion(0, LPoint(30, 35), tol), kNone) << "outside the apply mode";
    l.list.SetApply(LANE_IS_ANY);

    // Clicks: exclusive, then add in another lane.
    EXPECT_EQ(l.list.SelectRegionAt(0, LPoint(10, 15), tol, SELECT_EXCLUSIVE), -1);
    EXPECT_EQ(l.Selected(), "1000");
    EXPECT_EQ(l.Bands(0), "10");
    EXPECT_EQ(l.list.SelectRegionAt(0, LPoint(50, 32), tol, SELECT_ADD), -1);
    EXPECT_EQ(l.Selected(), "1010");
    EXPECT_EQ(l.list.SelectRegionAt(0, LPoint(90, 32), tol, SELECT_ADD), 0) << "no lane there";
    EXPECT_EQ(l.list.SelectRegionAt(-1, LPoint(30, 15), tol, SELECT_EXCLUSIVE), 0);
    EXPECT_EQ(l.Selected(), "0100");
    EXPECT_EQ(l.Bands(1), "10");

    // A rubber band over lanes 0, 1 and 3 at the maxima of the first bands
    // (the bands' positions).
    l.list.UnselectAll();
    l.L(0).SetSelected(-1, true);
    l.L(2).SetSelected(-1, true);
    const SV::T_RECTANGLE<int32_t> rect(5, 10, 35, 20);
    EXPECT_EQ(l.list.SelectRegionIn(0, rect, SELECT_EXCLUSIVE), -1)
        << "lanes 1 and 3 come in, lane 2 (outside) goes";
    EXPECT_EQ(l.Selected(), "1101");
    EXPECT_EQ(l.Bands(0), "10");
    EXPECT_EQ(l.Bands(1), "10");
    // Lanes already selected keep their selection; bands outside go in mode 0.
    l.P(0).PeakSelect(1, true, false);
    EXPECT_EQ(l.list.SelectRegionIn(0, rect, SELECT_EXCLUSIVE), 1)
        << "one profile's band selection changed";
    EXPECT_EQ(l.Bands(0), "10");
    EXPECT_EQ(l.list.SelectRegionIn(0, rect, SELECT_TOGGLE), -1);
    EXPECT_EQ(l.Selected(), "0000");
    EXPECT_EQ(l.Bands(0), "00");
}

// A graph map for each lane: lane i in a 100-pixel-high band of a device,
// positions 0 to 99 over 200 pixels, values 0 to 40.
// The pixel shows the pen's colour.
::testing::AssertionResult InPen(const SV::Color& pixel, XPEN pen)
{
    const SV::Color c = XPen::GetColor(pen);
    if (pixel.GetRed() == c.GetRed() && pixel.GetGreen() == c.GetGreen() &&
        pixel.GetBlue() == c.GetBlue())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << std::hex << pixel.GetRed() << "," << pixel.GetGreen() << ","
           << pixel.GetBlue() << " is not pen " << std::dec << int(pen);
}

XMap LaneMap(LaneIndex i)
{
    XMap m(SV::T_RECTANGLE<short>(0, short(110 * i), 199, short(110 * i + 100)),
           DRectangle(DPoint(0, 40), DPoint(99, 0)), 0);
    m.MapInit();
    m.ClipRect() = m.ViewRect();
    return m;
}

TEST(LaneListSelect, HitTestsInTheGraph)
{
    Lanes l(3, 1, {{10, 19}, {30, 39}});
    std::vector<XMap> maps;
    for (LaneIndex i = 0; i < 3; ++i) {
        maps.push_back(LaneMap(i));
        l.P(i).MapInit(maps.back());
    }
    l.L(1).SetSelected(-1, true);
    l.L(2).SetSelected(-1, true);
    const short x35 = l.P(1).GetMap().DataToViewX(35);
    EXPECT_EQ(l.list.PeakAt(SPoint(x35, 150)), MultipleIndex(1, 0, 1));
    EXPECT_EQ(l.list.PeakAt(SPoint(x35, 40)), kNone) << "lane 0 is not shown";
    EXPECT_EQ(l.list.PeakAt(SPoint(l.P(1).GetMap().DataToViewX(25), 150)), kNone);
    EXPECT_EQ(l.list.SelectPeakAt(SPoint(x35, 260), SELECT_EXCLUSIVE), 1);
    EXPECT_EQ(l.Bands(2), "01");
    EXPECT_EQ(l.list.SelectPeakAt(SPoint(x35, 40), SELECT_EXCLUSIVE), 0);
    EXPECT_EQ(l.list.CheckMap(SPoint(10, 160)).kind, LANE_DRAG_MAP);
    EXPECT_EQ(l.list.CheckMap(SPoint(10, 160)).index, MultipleIndex(1, 0, PEAK_NONE));
    EXPECT_EQ(l.list.CheckMap(SPoint(10, 40)).kind, LANE_DRAG_NONE);
    EXPECT_EQ(l.list.CheckPeakList(SPoint(l.P(2).GetMap().DataToViewX(10), 250)).index.lane, 2);
    EXPECT_EQ(l.list.CheckBaseLine(SPoint(10, 160)).kind, LANE_DRAG_NONE) << "no baseline";
    // A rectangle over the whole value range of both shown graphs.
    const short x5 = l.P(1).GetMap().DataToViewX(5), x22 = l.P(1).GetMap().DataToViewX(22);
    EXPECT_EQ(l.list.SelectPeaksIn(SV::T_RECTANGLE<short>(x5, 110, x22, 320)), 2);
    EXPECT_EQ(l.Bands(1), "10");
    EXPECT_EQ(l.Bands(2), "10");
}

TEST(LaneListSelect, ProfilesDrawnInTheirLanesPens)
{
    // Three lanes, lanes 0 and 2 selected: the curves in the position
    // colours 13 and 14; the unselected lane with its map shown in pen 9.
    ovrtest::EnsureDrawing();
    Lanes l(3, 1, {});
    for (LaneIndex i = 0; i < 3; ++i)
        l.P(i).SetData(std::vector<double>(100, 20.0));
    l.L(0).SetSelected(-1, true);
    l.L(2).SetSelected(-1, true);
    std::vector<XMap> maps;
    for (LaneIndex i = 0; i < 3; ++i) {
        maps.push_back(LaneMap(i));
        maps.back().SetSelected(true);
    }
    ovrtest::Canvas cv(330, 330, 0);
    l.list.Draw(&cv.dev, &maps, XPen::GetPens(XPEN_DEFAULT_0), 0);
    const auto colour = [&](LaneIndex i) {
        const short y = short(maps[size_t(i)].ToViewY(20, 0));
        return cv.At(100, y);
    };
    EXPECT_TRUE(InPen(colour(0), XPEN_GREEN_13));
    EXPECT_TRUE(InPen(colour(1), XPEN_BLUE_9));
    EXPECT_TRUE(InPen(colour(2), XPEN_RED_14));
    // Each profile with its own map: only the shown ones.
    for (LaneIndex i = 0; i < 3; ++i)
        l.P(i).MapInit(maps[size_t(i)]);
    ovrtest::Canvas own(330, 330, 0);
    l.list.Draw(&own.dev, SV::T_RECTANGLE<short>(), XPen::GetPens(XPEN_DEFAULT_0), 0);
    EXPECT_TRUE(InPen(own.At(100, short(maps[0].ToViewY(20, 0))), XPEN_GREEN_13));
    EXPECT_FALSE(own.IsMarked(100, maps[1].ToViewY(20, 0))) << "lane 1 is not shown";
}

TEST(LaneListSelect, RegionsAndHitsInEveryOrientation)
{
    // Lanes 0 and 2 of four selected (position pens 13 and 14), lane 1 in
    // pen 9; each lane's centre line where the orientation puts it, and a
    // device point on a band maps back to that band.
    ovrtest::EnsureDrawing();
    Lanes l(4, 1, {{40, 49}});
    l.L(0).SetSelected(-1, true);
    l.L(2).SetSelected(-1, true);
    const XPEN expected[4] = {XPEN_GREEN_13, XPEN_BLUE_9, XPEN_RED_14, XPEN_BLUE_9};
    for (short code = 0; code < 8; ++code) {
        ovrtest::Canvas cv(100, 100, code);
        l.list.DrawRegions(&cv.out, SV::Pen(), 0);
        for (LaneIndex i = 0; i < 4; ++i) {
            const auto [x, y] = cv.Dev(10 + 20 * i, 70);
            EXPECT_TRUE(InPen(cv.At(short(x), short(y)), expected[i]))
                << "orientation " << code << ", lane " << i;
        }
        EXPECT_FALSE(cv.IsMarked(cv.Dev(20, 70).first, cv.Dev(20, 70).second)) << code;
        // The device pixel of a band of lane 3 back to raw coordinates.
        const auto [dx, dy] = cv.Dev(70, 45);
        const LPoint raw = cv.out.toRaw(SPoint(short(dx), short(dy)));
        EXPECT_EQ(l.list.CheckRegion(0, raw, LSize(1, 1)), MultipleIndex(3, 0, 0)) << code;
        // Band lines across the lane at both ends of the band.
        ovrtest::Canvas band(100, 100, code);
        l.list.DrawPeakOnImg(40, 49, 3, band.out);
        for (int32_t y : {40, 49}) {
            const auto [bx, by] = band.Dev(70, y);
            EXPECT_TRUE(band.IsMarked(bx, by)) << code << " at " << y;
        }
        EXPECT_FALSE(band.IsMarked(band.Dev(70, 45).first, band.Dev(70, 45).second)) << code;
    }
}

TEST(LaneListSelect, BandCoordinatesThroughTheMap)
{
    // A lane whose end lies before its start: the reference positions run
    // the other way, and converting back swaps the band's ends.
    Lanes l(1, 1, {{10, 19}});
    LineLaneRegion& region = static_cast<LineLane&>(l.L(0)).GetLineLaneRegion();
    region.SetStartNode(LineLaneRegion::Node(region.GetStartNode().Pt(), 99));
    region.SetEndNode(LineLaneRegion::Node(region.GetEndNode().Pt(), 0));
    ImgProfile& p = l.P(0);
    p.InstallReferenceMap(true);
    ASSERT_TRUE(p.GetMap().IsInverted());
    Peak band = *p.PeakAt(0);
    l.list.PeakToReference(0, &band);
    EXPECT_EQ(band.GetStart(), 80);
    EXPECT_EQ(band.GetEnd(), 89);
    l.list.PeakToProfile(0, &band);
    EXPECT_EQ(band.GetStart(), 10);
    EXPECT_EQ(band.GetEnd(), 19);
    // The normal coordinate counts from the profile's first sample, in the
    // reference direction; the ends are not swapped.
    l.list.PeakToNormal(0, &band);
    EXPECT_EQ(band.GetStart(), p.GetMap().ProfileToNormal(10));
    EXPECT_EQ(band.GetEnd(), p.GetMap().ProfileToNormal(19));
    EXPECT_EQ(band.GetStart() - band.GetEnd(), 9);
    Peak untouched = *p.PeakAt(0);
    l.list.PeakToReference(-1, &untouched);
    EXPECT_EQ(untouched.GetStart(), 10) << "lane -1: nothing";
}

} // namespace VEXA_UNITY_ID
} // namespace
