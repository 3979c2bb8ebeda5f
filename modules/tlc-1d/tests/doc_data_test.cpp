// The 1D TLC part of an evaluation: the lanes' Rf start, front and mean Rf
// length from the plate's lines, the run direction from the lines'
// geometry, profiles on the Rf axis against numpy's peaks on a synthetic
// plate, the template fitted to the image, the delete and trail events, and
// the stored block and settings keys.
#include "modules/tlc-1d/tests/tlc1d_test_util.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "data1d/profile/line_img_profile.h"
#include "data2d/region/file_bounds.h"
#include "gui/x_pen.h"
#include "modules/tlc-common/tlc_common.h"
#include "overlay/shapes/select_area.h"

#include <cmath>
#include <sstream>
#include <tuple>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlc1dtest;

constexpr double UNSET = 1e100;

std::vector<LPoint> Nodes(const D1TlcLineOverlay& line)
{
    std::vector<LPoint> out;
    for (uint32_t i = 0; i < line.GetEdgeCount(); ++i)
        out.push_back(line.GetEdge(i));
    return out;
}

// The end nodes of a two-node line set (the constraint keeps them on the
// plate sides).
void SetEnds(D1TlcLineOverlay& line, LPoint first, LPoint last)
{
    line.SetEdge(0, first);
    line.SetEdge(line.GetEdgeCount() - 1, last);
}

LineLaneRegion& RegionOf(const LaneList::LanePtr& lane)
{
    return dynamic_cast<LineLaneRegion&>(lane->GetLaneRegion());
}

// A horizontal lane from (x0, y) to (x1, y).
std::shared_ptr<d1test::StraightLane> HorizontalLane(int32_t y, int32_t x0, int32_t x1)
{
    auto lane = std::make_shared<d1test::StraightLane>(LPoint(x0, y), LPoint(x1, y), 1, 2, 255,
                                                       LANE_HORIZONTAL);
    lane->Fill(std::vector<double>(size_t(x1 - x0 + 1), 0.0));
    return lane;
}

// The plate moved from wherever it lies to a, with the sides A -> B along
// u and A -> D along v.
void Replace(D1TlcPlateOverlay& plate, const DPoint& a, const DPoint& u, const DPoint& v)
{
    LinXForm back = plate.GetTransformator();
    back.Invert();
    plate.Transform(back);
    PlacePlate(plate, a, u, v);
}

class TlcData : public Tlc1DTest
{
protected:
    // An evaluation with its template placed as the plate, the plate then
    // put at a with the sides A -> B along u and A -> D along v.
    XData* WithPlate(const DPoint& a, const DPoint& u, const DPoint& v, int w = 200, int h = 300)
    {
        XData* data = Open(w, h);
        auto plate = Place(data);
        EXPECT_TRUE(plate);
        if (plate) Replace(*plate, a, u, v);
        return data;
    }
};

TEST_F(TlcData, WithoutAPlateNoLaneHasRfValues)
{
    // The matching lanes get no start and front and an Rf length of 0.
    XData* data = Open();
    D1TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(8);
    ASSERT_FALSE(tlc->IsPlateSet());
    LaneList& lanes = Lanes(data);
    lanes.AddLane(VerticalLane(50, 0, 99, {}));
    RegionOf(lanes.GetLaneAt(0)).SetRFStartFront(3, 40);
    RegionOf(lanes.GetLaneAt(0)).RFLength() = 37;
    EXPECT_EQ(tlc->UpdateLaneRF(lanes), 0);
    const LineLaneRegion& r = RegionOf(lanes.GetLaneAt(0));
    EXPECT_EQ(r.RFStart(), UNSET);
    EXPECT_EQ(r.RFFront(), UNSET);
    EXPECT_EQ(r.RFLength(), 0);
}

TEST_F(TlcData, EveryLaneGetsTheMeanRfLengthRoundedHalfAwayFromZero)
{
    // Origin straight at y = 10, front from (0, 20) to (100, 22): the lane
    // at x = 20 runs 10.4 positions from origin to front, the one at x = 50
    // 11.0, so both get 11; a lane beside the plate crosses neither line,
    // does not count, and still gets 11.
    XData* data = WithPlate(DPoint(0, 0), DPoint(100, 0), DPoint(0, 40));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(0, 10), LPoint(100, 10));
    SetEnds(*plate->Front(), LPoint(0, 20), LPoint(100, 22));
    LaneList& lanes = Lanes(data);
    for (int32_t x : {20, 50, 150})
        lanes.AddLane(VerticalLane(x, 0, 99, {}));
    EXPECT_EQ(tlc->Recalculate(), 0) << "no lane view: no profile normalised";
    EXPECT_EQ(tlc->GetRunDirection(), 8);
    EXPECT_EQ(tlc->UpdateLaneRF(lanes), 2);
    const LineLaneRegion& a = RegionOf(lanes.GetLaneAt(0));
    const LineLaneRegion& b = RegionOf(lanes.GetLaneAt(1));
    const LineLaneRegion& c = RegionOf(lanes.GetLaneAt(2));
    EXPECT_NEAR(a.RFStart(), 10, 1e-9);
    EXPECT_NEAR(a.RFFront(), 20.4, 1e-9);
    EXPECT_NEAR(b.RFFront(), 21.0, 1e-9);
    EXPECT_EQ(c.RFStart(), UNSET);
    for (const LineLaneRegion* r : {&a, &b, &c})
        EXPECT_EQ(r->RFLength(), 11);
}

struct DirectionCase
{
    const char* what;
    DPoint a, u, v;
    LPoint origin0, origin1, front0, front1;
    short expected;
};

TEST_F(TlcData, TheRunDirectionFollowsTheLinesGeometry)
{
    // Vertical lines (a plate run left or right) give 2 or 1 by the first
    // nodes' x, any other pair 8 or 4 by their y (equal y gives 4). Lines
    // given as (0, 0) pairs keep the plate's default lines.
    const LPoint keep(-1, -1);
    const DirectionCase cases[] = {
        {"origin left of front", DPoint(20, 0), DPoint(0, 100), DPoint(100, 0), keep, keep, keep,
         keep, 2},
        {"origin right of front", DPoint(120, 0), DPoint(0, 100), DPoint(-100, 0), keep, keep, keep,
         keep, 1},
        {"origin above front", DPoint(0, 10), DPoint(100, 0), DPoint(0, 100), keep, keep, keep,
         keep, 8},
        {"origin below front", DPoint(0, 110), DPoint(100, 0), DPoint(0, -100), keep, keep, keep,
         keep, 4},
        {"equal first y", DPoint(0, 0), DPoint(100, 0), DPoint(0, 100), LPoint(0, 50),
         LPoint(100, 50), LPoint(0, 50), LPoint(100, 70), 4},
        {"slanted lines on a tilted plate", DPoint(0, 0), DPoint(100, 20), DPoint(-20, 100), keep,
         keep, keep, keep, 8},
    };
    for (const DirectionCase& c : cases) {
        XData* data = WithPlate(c.a, c.u, c.v);
        D1TlcDocData* tlc = Tlc(data);
        auto plate = tlc->GetPlateOverlay();
        if (c.origin0 != keep) SetEnds(*plate->Start(), c.origin0, c.origin1);
        if (c.front0 != keep) SetEnds(*plate->Front(), c.front0, c.front1);
        (void)tlc->Recalculate();
        EXPECT_EQ(tlc->GetRunDirection(), c.expected) << c.what;
    }
}

TEST_F(TlcData, APlateRunLeftOrRightGivesHorizontalLanesTheirRf)
{
    // Regression: the direction was read from the regions' orientation
    // flags, which straight lines do not carry, so a plate run to the
    // right counted as run downwards and its horizontal lanes lost their
    // Rf. Origin at x = 20, front at x = 120: the horizontal lane crosses
    // them there; the vertical lane is not the plate's to change.
    XData* data = WithPlate(DPoint(20, 0), DPoint(0, 100), DPoint(100, 0));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(20, 0), LPoint(20, 100));
    SetEnds(*plate->Front(), LPoint(120, 0), LPoint(120, 100));
    LaneList& lanes = Lanes(data);
    lanes.AddLane(HorizontalLane(50, 0, 199));
    lanes.AddLane(VerticalLane(60, 0, 99, {}));
    (void)tlc->Recalculate();
    EXPECT_EQ(tlc->GetRunDirection(), 2);
    EXPECT_EQ(tlc->Apply(), D1TlcData::LANES_HORIZONTAL);
    const LineLaneRegion& h = RegionOf(lanes.GetLaneAt(0));
    EXPECT_NEAR(h.RFStart(), 20, 1e-9);
    EXPECT_NEAR(h.RFFront(), 120, 1e-9);
    EXPECT_EQ(h.RFLength(), 100);
    EXPECT_EQ(RegionOf(lanes.GetLaneAt(1)).RFStart(), UNSET);
    EXPECT_EQ(tlc->RFNormalizeLanes(lanes, D1TlcData::LANES_VERTICAL, true), XERR_NOTPROCESSED)
        << "vertical lanes are not the TLC part's to normalise";
    EXPECT_EQ(tlc->RFNormalizeLanes(lanes, D1TlcData::LANES_HORIZONTAL, true), XERR_NONE);
}

TEST_F(TlcData, ALaneMissingALineStopsTheNormalisation)
{
    // Origin at y = 10, front at y = 60: Rf length 50, the reference of
    // position p on the Rf axis is p - 10. The lane beside the plate has no
    // Rf and answers 3; the lane after it keeps its own map (p - 0).
    XData* data = WithPlate(DPoint(0, 0), DPoint(100, 0), DPoint(0, 100));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(0, 10), LPoint(100, 10));
    SetEnds(*plate->Front(), LPoint(0, 60), LPoint(100, 60));
    LaneList& lanes = Lanes(data);
    lanes.AddLane(VerticalLane(50, 0, 99, {}));
    lanes.AddLane(VerticalLane(150, 0, 99, {}));
    lanes.AddLane(VerticalLane(60, 0, 99, {}));
    (void)tlc->Recalculate();
    EXPECT_EQ(tlc->RFNormalizeLanes(lanes, D1TlcData::LANES_VERTICAL, true), XERR_NOTPROCESSED);
    const ImgProfile* first = lanes.GetLaneAt(0)->GetImgProfile(0).get();
    const ImgProfile* last = lanes.GetLaneAt(2)->GetImgProfile(0).get();
    ASSERT_TRUE(first && last);
    EXPECT_NEAR(first->GetMap().ProfileToReference(60), 50, 1e-9);
    EXPECT_NEAR(last->GetMap().ProfileToReference(60), 60, 1e-9) << "not normalised";
}

// ------------------------------------------------- synthetic plate, numpy

struct Spot
{
    int32_t x;
    double rf;
};

class SyntheticPlate : public TlcData
{
protected:
    static constexpr int W = 200, H = 300, ORIGIN = 50, HALF = 2;
    static double FrontY(double x, bool curved)
    {
        const double t = (x - 100) / 100;
        return curved ? 230 + 20 * t * t : 250;
    }
    static double SpotY(const Spot& s, bool curved)
    {
        return ORIGIN + s.rf * (FrontY(s.x, curved) - ORIGIN);
    }

    void Check(bool curved)
    {
        const std::vector<Spot> spots = {
            {20, 0.2}, {60, 0.35}, {100, 0.5}, {140, 0.65}, {180, 0.8}};
        auto level = [&spots, curved](int x, int y) {
            double v = 100;
            for (const Spot& s : spots) {
                const double dx = x - s.x, dy = y - SpotY(s, curved);
                v += 3000 * std::exp(-(dx * dx) / 18 - (dy * dy) / 18);
            }
            return int(v);
        };
        XData* data = Open(W, H, level);
        D1TlcDocData* tlc = Tlc(data);
        auto plate = Place(data);
        ASSERT_TRUE(plate);
        Replace(*plate, DPoint(0, 0), DPoint(W, 0), DPoint(0, H));
        SetEnds(*plate->Start(), LPoint(0, ORIGIN), LPoint(W, ORIGIN));
        auto front = plate->Front();
        SetEnds(*front, LPoint(0, int32_t(FrontY(0, curved))),
                LPoint(W, int32_t(FrontY(W, curved))));
        if (curved) {
            front->InsertEdge(1, LPoint(100, int32_t(FrontY(100, curved))));
            front->SetLineType(LANE_LINETYPE_PARABEL);
        }
        // Each lane's samples: the column sums over its width, row by row.
        LaneList& lanes = Lanes(data);
        std::vector<size_t> peaks;
        for (const Spot& s : spots) {
            std::vector<double> samples(H, 0.0);
            for (int y = 0; y < H; ++y)
                for (int x = s.x - HALF; x <= s.x + HALF; ++x)
                    samples[size_t(y)] += level(x, y);
            peaks.push_back(
                size_t(std::max_element(samples.begin(), samples.end()) - samples.begin()));
            lanes.AddLane(VerticalLane(s.x, 0, H - 1, samples));
        }
        (void)tlc->Recalculate();
        ASSERT_EQ(tlc->GetRunDirection(), 8);
        ASSERT_EQ(tlc->RFNormalizeLanes(lanes, D1TlcData::LANES_VERTICAL, true), XERR_NONE);
        const int32_t length = RegionOf(lanes.GetLaneAt(0)).RFLength();
        ASSERT_GT(length, 150);
        for (size_t i = 0; i < spots.size(); ++i) {
            auto* profile = dynamic_cast<LineImgProfile*>(
                lanes.GetLaneAt(LaneIndex(i))->GetImgProfile(0).get());
            ASSERT_TRUE(profile);
            EXPECT_NEAR(profile->ProfileToRFReference(double(peaks[i])), spots[i].rf * length, 1.0)
                << "lane " << i << (curved ? " curved front" : " straight front");
            EXPECT_NEAR(profile->GetMap().ProfileToReference(double(peaks[i])),
                        spots[i].rf * length, 1.0)
                << "the profile's own map is the Rf one";
        }

        // numpy reads the image the evaluation read and finds the same
        // peaks in the same column sums.
        const std::string python = NumericPython();
        if (python.empty()) GTEST_SKIP() << "no numpy";
        std::ostringstream columns, expected;
        for (size_t i = 0; i < spots.size(); ++i) {
            columns << (i ? "," : "") << spots[i].x;
            expected << (i ? " " : "") << peaks[i];
        }
        const char* check = R"(
import sys, numpy, tifffile
image = tifffile.imread(sys.argv[1]).astype(numpy.float64)
half = int(sys.argv[3])
peaks = [int(numpy.argmax(image[:, x - half:x + half + 1].sum(axis=1)))
         for x in map(int, sys.argv[2].split(','))]
print(' '.join(map(str, peaks)))
)";
        const std::string file = dir / ("plate" + std::to_string(evaluations.size() - 1) + ".tif");
        const VexaTest::ProgramResult r =
            VexaTest::RunProgram({python, "-c", check, file, columns.str(), std::to_string(HALF)});
        ASSERT_TRUE(r.Succeeded()) << r;
        EXPECT_EQ(r.output, expected.str() + "\n");
    }
};

TEST_F(SyntheticPlate, PeaksOnTheRfAxisLieAtRfTimesLengthUnderAStraightFront)
{
    Check(false);
}

TEST_F(SyntheticPlate, PeaksOnTheRfAxisLieAtRfTimesLengthUnderACurvedFront)
{
    Check(true);
}

// ----------------------------------------------------- template and events

TEST_F(TlcData, TheTemplateOfANewCommandCoversAHundredSquareWithTheLinesInside)
{
    // For access 4 the area is 100 x 100: k = 0.05 (50 + 100) = 7.5, so a
    // downward run moves the origin line down by 8 and the front up by 8.
    XData* data = Open();
    D1TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(8);
    tlc->PrepareData(*data, INITDATA_NEWCOMMAND, 2);
    EXPECT_EQ(tlc->GetRunDirection(), 8);
    EXPECT_EQ(Nodes(*tlc->GetStartParam()), (std::vector<LPoint>{LPoint(0, 8), LPoint(100, 8)}));
    EXPECT_EQ(Nodes(*tlc->GetFrontParam()), (std::vector<LPoint>{LPoint(0, 92), LPoint(100, 92)}));
    // A new evaluation's template covers the image turned for the run:
    // run left, D - A points left.
    tlc->RunDirectionReset(1);
    EXPECT_LT(tlc->DPointRunDirection().X(), 0);
    EXPECT_EQ(tlc->DPointRunDirection().Y(), 0);
    EXPECT_EQ(tlc->GetPlateParam()->GetA(), DPoint(200, 0));
}

TEST_F(TlcData, AnUnselectedPlateIsNeitherDeletedNorRecorded)
{
    XData* data = Open();
    D1TlcDocData* tlc = Tlc(data);
    auto plate = Place(data);
    ASSERT_TRUE(plate);
    EXPECT_EQ(tlc->GetRoiIsSet(), 1);
    EXPECT_EQ(tlc->SelectionState() & 1, 1) << "a created plate is selected";
    const int32_t selected = tlc->SelCount();
    EXPECT_EQ(tlc->UnselectAll(), selected);
    EXPECT_EQ(tlc->SelectionState(), 0);
    OverlayEvent remove(plate, OVREVT_DELETE_SELECTED, 0);
    EXPECT_EQ(tlc->OverlayPlateEventHandler(&remove), 0);
    EXPECT_TRUE(tlc->IsPlateSet());
    EXPECT_EQ(tlc->GetRoiIsSet(), 1);

    plate->StateSet(TlcCommon::STATE_SELECTED, true);
    tlc->SelectionAdjust();
    EXPECT_EQ(tlc->SelectionState(), 7) << "a selected plate selects its lines";
    EXPECT_EQ(tlc->SelCount(), 3);
    EXPECT_EQ(tlc->OverlayPlateEventHandler(&remove), 1);
    EXPECT_FALSE(tlc->IsPlateSet());
    EXPECT_EQ(tlc->GetRoiIsSet(), 0);
    EXPECT_EQ(tlc->Check(LPoint(0, 0), LSize(2, 2)), -1) << "no plate, no hit";
}

TEST_F(TlcData, HitsOnTheLinesSayWhichLine)
{
    XData* data = WithPlate(DPoint(0, 0), DPoint(100, 0), DPoint(0, 100));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(0, 20), LPoint(100, 20));
    SetEnds(*plate->Front(), LPoint(0, 80), LPoint(100, 80));
    const int32_t origin = tlc->Check(LPoint(50, 20), LSize(3, 3));
    const int32_t front = tlc->Check(LPoint(50, 80), LSize(3, 3));
    EXPECT_GT(origin, 0);
    EXPECT_EQ(origin & 0xFFFF, 0);
    EXPECT_EQ(front & 0xFFFF, 1);
    EXPECT_GT(front >> 16, 0);
    EXPECT_EQ(tlc->Check(LPoint(50, 50), LSize(3, 3)), -1);
}

// A colour's red, green and blue.
std::tuple<int, int, int> Rgb(const SV::Color& c)
{
    return {c.GetRed(), c.GetGreen(), c.GetBlue()};
}

TEST_F(TlcData, ALineSelectedByAClickIsDrawnInTheSelectedColour)
{
    // A click on the origin line selects that line alone; the plate paints
    // it with the selected pen (11) and the front line with the plate's
    // pen (9), and leaves the output's pen as it was.
    XData* data = WithPlate(DPoint(0, 0), DPoint(100, 0), DPoint(0, 100));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(0, 20), LPoint(100, 20));
    SetEnds(*plate->Front(), LPoint(0, 80), LPoint(100, 80));
    (void)tlc->UnselectAll();
    OverlayEvent click(std::make_shared<SelectArea>(LPoint(50, 20), 0), OVREVT_SELECT_AT_POINT, 0);
    EXPECT_GT(tlc->OverlaySFEventHandler(&click), 0);
    ASSERT_EQ(tlc->SelectionState(), 2) << "the origin line alone";
    tlc->Activate(true);

    ovrtest::Canvas canvas(120, 120, 0);
    const auto before = Rgb(canvas.dev.GetPen().GetColor());
    tlc->DrawImageOverlays(canvas.out);
    const auto selected = Rgb(XPen::GetPen(XPEN_MAGENTA_11).GetColor());
    const auto plain = Rgb(XPen::GetPen(XPEN_BLUE_9).GetColor());
    ASSERT_NE(selected, plain);
    EXPECT_EQ(Rgb(canvas.At(50, 20)), selected) << "the selected origin line";
    EXPECT_EQ(Rgb(canvas.At(50, 80)), plain) << "the front line";
    EXPECT_EQ(Rgb(canvas.At(0, 50)), plain) << "the plate's side";
    EXPECT_EQ(Rgb(canvas.dev.GetPen().GetColor()), before);

    // Selecting the plate selects both lines, both drawn selected.
    OverlayEvent all(OVREVT_SELECT_ALL, 0);
    (void)tlc->OverlaySFEventHandler(&all);
    ASSERT_EQ(tlc->SelectionState(), 7);
    canvas.Clear();
    tlc->DrawImageOverlays(canvas.out);
    EXPECT_EQ(Rgb(canvas.At(50, 20)), selected);
    EXPECT_EQ(Rgb(canvas.At(50, 80)), selected);
}

// --------------------------------------------------------------- storage

ovrtest::Holder TlcBlock(D1TlcDocData& tlc)
{
    return ovrtest::Holder([&tlc](XLoadList* l, short) {
        l->Registrate(122, XLoadList::RegisterLink([&tlc](XLoadList* p, short m, void* u) {
                          tlc.Registrate(p, m, u);
                      }));
    });
}

TEST_F(TlcData, TheStoredPartReadsBackByteForByteAndShowsItsPlate)
{
    // A placed plate with a parabolic front, fonts, switches and run
    // direction: read into another evaluation's part, written again, the
    // same bytes; set up as loaded, the plate is shown with its lines and
    // the lanes get their Rf.
    XData* data = WithPlate(DPoint(10, 10), DPoint(180, 0), DPoint(0, 250));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(10, 40), LPoint(190, 40));
    plate->Front()->InsertEdge(1, LPoint(100, 220));
    plate->Front()->SetLineType(LANE_LINETYPE_PARABEL);
    (void)tlc->Recalculate();
    tlc->SetDrawOn(1, false);
    SV::Font font = tlc->GetFont(0);
    font.ChangeSize(SV::T_SIZE<short>(0, 77));
    tlc->SetFont(0, font);

    const std::string first = dir / "first", second = dir / "second";
    auto tlcOut = TlcBlock(*tlc);
    ASSERT_EQ(WriteTagged(first, tlcOut), XERR_NONE);
    XData* other = Open();
    D1TlcDocData* read = Tlc(other);
    auto readBlock = TlcBlock(*read);
    ASSERT_EQ(ReadTagged(first, readBlock), XERR_NONE);
    ASSERT_EQ(WriteTagged(second, readBlock), XERR_NONE);
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));

    Lanes(other).AddLane(VerticalLane(100, 0, 299, {}));
    read->InitData(*other, INITDATA_LOADED);
    auto shown = read->GetPlateOverlay();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, read->GetPlateParam()) << "the shown plate is the stored one";
    EXPECT_EQ(Nodes(*shown->Start()), Nodes(*plate->Start()));
    EXPECT_EQ(Nodes(*shown->Front()), Nodes(*plate->Front()));
    EXPECT_EQ(shown->Front()->GetLineType(), LANE_LINETYPE_PARABEL);
    EXPECT_EQ(read->GetRunDirection(), 8);
    EXPECT_FALSE(read->GetDrawOn(1));
    EXPECT_EQ(read->GetFont(0).GetSize().Height(), 77);
    const LineLaneRegion& lane = RegionOf(Lanes(other).GetLaneAt(0));
    EXPECT_NEAR(lane.RFStart(), 40, 1e-9);
    EXPECT_NEAR(lane.RFFront(), 220, 1e-6);
}

TEST_F(TlcData, APlateOfADamagedFileFarOutsideTheImageIsLeftOutAndTheUserIsTold)
{
    // The plate (or a line of it) beyond twice the image's size on every
    // side comes from a damaged file: set up as loaded, the evaluation has
    // no plate (a new template in its place, not shown) and the user is
    // told; the file's run direction stays. A plate partly outside the
    // image (200 x 300) is kept.
    struct Case
    {
        const char* what;
        DPoint a, u, v;
        bool kept;
    } cases[] = {
        {"partly outside the image", DPoint(-150, -200), DPoint(300, 0), DPoint(0, 400), true},
        {"at 2^30", DPoint(1 << 30, 10), DPoint(180, 0), DPoint(0, 250), false},
        {"at -2^24", DPoint(10, -(1 << 24)), DPoint(180, 0), DPoint(0, 250), false},
        {"2^20 wide", DPoint(10, 10), DPoint(1 << 20, 0), DPoint(0, 250), false},
    };
    for (const Case& c : cases) {
        XData* data = WithPlate(c.a, c.u, c.v);
        D1TlcDocData* tlc = Tlc(data);
        ASSERT_TRUE(tlc->IsPlateSet());
        (void)tlc->Recalculate();
        const short direction = tlc->GetRunDirection();
        XData* other = Open(200, 300);
        D1TlcDocData* read = Tlc(other);
        auto out = TlcBlock(*tlc), in = TlcBlock(*read);
        ASSERT_EQ(ovrtest::RoundTrip(dir / "damaged", out, in), XERR_NONE);
        moduletest::MessageLog log;
        const std::vector<std::string>& messages = log.texts;
        Lanes(other).AddLane(VerticalLane(100, 0, 299, {}));
        read->InitData(*other, INITDATA_LOADED);
        EXPECT_EQ(read->IsPlateSet(), c.kept) << c.what;
        EXPECT_EQ(read->GetRoiIsSet() != 0, c.kept) << c.what;
        EXPECT_EQ(read->GetRunDirection(), direction) << c.what;
        if (c.kept) {
            EXPECT_TRUE(messages.empty()) << c.what;
            continue;
        }
        ExpectPlateLeftOut(messages, read->GetPlateParam().get(), 200, 300, c.what);
    }
}

TEST_F(TlcData, SettingsKeysAreWrittenAsConfigparserReadsThemAndReadBack)
{
    XData* data = WithPlate(DPoint(0, 0), DPoint(0, 100), DPoint(150, 0));
    D1TlcDocData* tlc = Tlc(data);
    auto plate = tlc->GetPlateOverlay();
    SetEnds(*plate->Start(), LPoint(0, 0), LPoint(0, 100));
    SetEnds(*plate->Front(), LPoint(150, 0), LPoint(150, 100));
    (void)tlc->Recalculate();
    ASSERT_EQ(tlc->GetRunDirection(), 2);
    const SV::String group("1D TLC Control");
    tlc->ConfigSave(&app, group, SV::String());

    // Read back into an evaluation without a plate: the plate is shown
    // with the stored geometry and the stored run direction.
    XData* other = Open();
    D1TlcDocData* read = Tlc(other);
    read->ConfigLoad(&app, group, SV::String());
    EXPECT_EQ(read->GetRoiIsSet(), 1);
    ASSERT_TRUE(read->GetPlateOverlay());
    EXPECT_EQ(read->GetRunDirection(), 2);
    EXPECT_EQ(Nodes(*read->GetStartParam()), Nodes(*tlc->GetStartParam()));
    EXPECT_EQ(read->GetPlateParam()->GetD(), tlc->GetPlateParam()->GetD());

    const std::string python = NumericPython();
    if (python.empty()) GTEST_SKIP() << "no /usr/bin/python3";
    const VexaTest::ProgramResult r = Configparser(python, dir / "prefs.ini", R"(
s = c['1D TLC Control']
print(s['roiisset'], s['rundirection'], s['vert_start.nodes'], '|', s['vert_front.nodes'], '|',
      'font.0' in s, 'font.1' in s)
)");
    ASSERT_TRUE(r.Succeeded()) << r;
    EXPECT_EQ(r.output, "1 2 2 0 0 0 100 | 2 150 0 150 100 | True True\n");
}

TEST_F(TlcData, SettingsWithoutKeysPlaceTheTemplate)
{
    // With no stored keys "roiisset" reads 1: the template is shown, and
    // the run direction is the one its lines give. With "roiisset" 0 no
    // plate is shown and "rundirection" reads 1 by default.
    XData* data = Open();
    D1TlcDocData* tlc = Tlc(data);
    tlc->RunDirectionReset(2);
    ASSERT_FALSE(tlc->IsPlateSet());
    tlc->ConfigLoad(&app, SV::String("1D TLC Control"), SV::String());
    EXPECT_EQ(tlc->GetRoiIsSet(), 1);
    EXPECT_TRUE(tlc->IsPlateSet());
    EXPECT_EQ(tlc->GetRunDirection(), 2) << "the template was fitted for a run to the right";

    WriteBytes(dir / "prefs.ini", "[1D TLC Control]\nroiisset=0\n");
    app.SetPreferencesName(S(dir / "prefs.ini"));
    XData* other = Open();
    D1TlcDocData* read = Tlc(other);
    read->RunDirectionReset(8);
    read->ConfigLoad(&app, SV::String("1D TLC Control"), SV::String());
    EXPECT_EQ(read->GetRoiIsSet(), 0);
    EXPECT_FALSE(read->IsPlateSet());
    EXPECT_EQ(read->GetRunDirection(), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
