// Lanes of the three kinds: construction and copying, the channel index
// checks, region mirroring, the view rebuild, band lines and label lines on
// the image, and the stored forms (the current one written and read back,
// and the older single-channel form read from files built byte by byte).
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/ellipse_img_profiles.h"
#include "data1d/tests/data1d_test_util.h"

#include "base/geometry/d_line.h"
#include "base/persist/load_list.h"
#include "overlay/tests/overlay_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {
namespace VEXA_UNITY_ID {

using d1test::File;

std::vector<double> Ramp(size_t n, double from, double step = 1)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + step * double(i);
    return v;
}

DRingSegment Ring(double cx, double cy, double r, double f, double a0, double a1)
{
    DRingSegment ring(DEllipse(DPoint(cx, cy), DPoint(r, 0), DPoint(0, r)), f);
    ring.SetStartAngle(XAngle(a0));
    ring.SetEndAngle(XAngle(a1));
    return ring;
}

LineLaneRegion Vertical(int32_t x = 10, int32_t y0 = 0, int32_t y1 = 99, double width = 2)
{
    LineLaneRegion r(SV::T_POINT<int32_t>(x, y0), SV::T_POINT<int32_t>(x, y1), width, 255,
                     LANE_VERTICAL);
    r.InitLength(nullptr);
    return r;
}

RadialLaneRegion Radial()
{
    RadialLaneRegion r(Ring(100, 100, 100, 0.5, M_PI, 2 * M_PI));
    r.InitLength(nullptr);
    return r;
}

AngleLaneRegion Angle()
{
    AngleLaneRegion r(Ring(100, 100, 150, 1.0 / 3.0, 0, M_PI / 2));
    r.InitLength(nullptr);
    return r;
}

// Every channel of the lane with samples, a flat baseline and two bands.
void Populate(Lane& lane, size_t n)
{
    for (int c = 0; c < lane.GetChannelCount(); ++c) {
        ImgProfile& p = *lane.GetImgProfile(c);
        p.SetData(Ramp(n, 10.0 * (c + 1), 0.5));
        ASSERT_TRUE(BaselineFromLevel(&p, 3.0 + c));
        p.AddPeak(Peak(2, 6, 4), ADD_OVERLAP);
        p.AddPeak(Peak(10, 14 + c, 12), ADD_OVERLAP);
    }
}

// The entries of one list of a file of the binary tagged format, read
// without the loader: (tag, type) in file order, nested lists left out.
std::vector<std::pair<unsigned, unsigned>> TopEntries(const std::string& bytes, size_t at)
{
    auto u16 = [&](size_t o) {
        return unsigned(uint8_t(bytes[o])) | unsigned(uint8_t(bytes[o + 1])) << 8;
    };
    auto u32 = [&](size_t o) { return uint32_t(u16(o)) | uint32_t(u16(o + 2)) << 16; };
    std::vector<std::pair<unsigned, unsigned>> out;
    while (at + 12 <= bytes.size()) {
        const unsigned tag = u16(at), type = u16(at + 2);
        if (type == XLT_END) break;
        out.emplace_back(tag, type);
        const uint32_t size = u32(at + 4);
        if (size < 12) break;
        at += size;
    }
    return out;
}

// A straight lane whose own view mode a test can set (the lanes take it
// from storage).
struct ModeLane : LineLane
{
    using LineLane::LineLane;
    void SetViewModeField(short m) { m_laneViewMode = m; }
};

// The nested payload of the first top-level entry.
std::string WrittenLane(Lane& lane)
{
    TempDir dir;
    const std::string path = dir / "lane";
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        EXPECT_EQ(w.Write(&lane), XERR_NONE);
        w.Close();
    }
    return ReadBytes(path);
}

TEST(Lane, ConstructionByKind)
{
    // Line and radial lanes fill their slots with profiles of their kind
    // and take id and number from the region; angle lanes made by channel
    // count leave the slots empty for the readers.
    LineLane line(3);
    ASSERT_EQ(line.GetChannelCount(), 3);
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(dynamic_cast<LineImgProfile*>(line.GetImgProfile(c).get()), nullptr);
        EXPECT_EQ(line.GetImgProfile(c)->GetParent(), &line);
    }
    EXPECT_EQ(line.GetId(), -1);
    EXPECT_EQ(line.GetNumber(), -1);
    EXPECT_EQ(line.GetBaseViewMode(), 1);
    RadialLane radial(2);
    EXPECT_NE(dynamic_cast<RadialImgProfile*>(radial.GetImgProfile(1).get()), nullptr);
    AngleLane angle(2);
    EXPECT_EQ(angle.GetChannelCount(), 2);
    EXPECT_EQ(angle.GetImgProfile(0), nullptr);

    LineLaneRegion region = Vertical();
    region.SetId(42);
    region.SetNumber(7);
    LineLane named(region, "Std", 1);
    EXPECT_EQ(named.GetId(), 42);
    EXPECT_EQ(named.GetNumber(), 7);
    EXPECT_EQ(named.GetName(), SV::String("Std"));
    AngleLane sector(Angle(), "A", 2);
    EXPECT_NE(dynamic_cast<AngleImgProfile*>(sector.GetImgProfile(1).get()), nullptr);
    EXPECT_EQ(line.GetRegistrateTag(), 611);
    EXPECT_EQ(radial.GetRegistrateTag(), 612);
    EXPECT_EQ(angle.GetRegistrateTag(), 613);
}

TEST(Lane, ChannelIndicesOutsideTheSlotsAnswerNone)
{
    // Out-of-range channels give an empty profile, false and no change
    // instead of failing; -1 asks about every channel.
    LineLane lane(2);
    const Lane& view = lane;
    for (int c : {-2, 2, 100}) {
        EXPECT_EQ(view.GetImgProfile(c), nullptr) << c;
        EXPECT_EQ(lane.GetImgProfile(c), nullptr) << c;
        EXPECT_FALSE(lane.SetImgProfile(c, std::make_shared<LineImgProfile>(&lane))) << c;
        EXPECT_FALSE(lane.IsSelected(c)) << c;
        lane.SetSelected(c, true);
        EXPECT_FALSE(lane.IsSelected(-1)) << c;
    }
    // The modifiable answer for a bad index is not a way into a slot.
    lane.GetImgProfile(5) = std::make_shared<LineImgProfile>(&lane);
    EXPECT_EQ(lane.GetImgProfile(5), nullptr);
    EXPECT_EQ(lane.GetChannelCount(), 2);

    lane.SetSelected(1, true);
    EXPECT_TRUE(lane.IsSelected(-1));
    EXPECT_FALSE(lane.IsSelected(0));
    lane.SetSelected(-1, false);
    EXPECT_FALSE(lane.IsSelected(1));
    EXPECT_FALSE(LineLane(0).IsSelected(-1));
}

TEST(Lane, IdAndNumberFollowIntoTheRegionCopyOnWrite)
{
    // The lane's region data is made unique first: a region that shared it
    // (an overlay's) keeps its values.
    LineLane lane(Vertical(), "", 1);
    LineLaneRegion overlays(lane.GetLineLaneRegion());
    lane.SetNumber(5);
    lane.SetId(9);
    EXPECT_EQ(lane.GetNumber(), 5);
    EXPECT_EQ(lane.GetLaneRegion().GetNumber(), 5);
    EXPECT_EQ(lane.GetLaneRegion().GetId(), 9);
    EXPECT_EQ(overlays.GetNumber(), -1);
    EXPECT_EQ(overlays.GetId(), -1);
    RadialLane radial(Radial(), "", 1);
    radial.SetNumber(3);
    EXPECT_EQ(radial.GetRadialLaneRegion().GetNumber(), 3);
    // The base bodies store in the lane only.
    radial.Lane::SetNumber(8);
    EXPECT_EQ(radial.GetNumber(), 8);
    EXPECT_EQ(radial.GetRadialLaneRegion().GetNumber(), 3);
}

TEST(Lane, CopiesCloneProfilesAndKeepTheModes)
{
    // A copy (and Clone) owns clones of the profiles, re-parented, and keeps
    // the view, band position and base view modes as assignment and storage
    // do; assignment shares the profiles and the region data.
    ModeLane a(Vertical(), "L", 2);
    Populate(a, 30);
    a.SetFlags(0x1234);
    a.SetId(4);
    a.SetNumber(2);
    a.SetPeakPositionMode(PEAK_POS_CENTROID);
    a.SetBaseViewMode(2);
    a.SetViewModeField(3);

    const std::shared_ptr<Lane> clone = a.Clone();
    LineLane copy(a);
    for (const Lane* c : {static_cast<const Lane*>(clone.get()), static_cast<const Lane*>(&copy)}) {
        EXPECT_EQ(c->GetFlags(), 0x1234);
        EXPECT_EQ(c->GetName(), SV::String("L"));
        EXPECT_EQ(c->GetId(), 4);
        EXPECT_EQ(c->GetNumber(), 2);
        EXPECT_EQ(c->GetLaneViewMode(), 3);
        EXPECT_EQ(c->GetPeakPositionMode(), PEAK_POS_CENTROID);
        EXPECT_EQ(c->GetBaseViewMode(), 2);
        ASSERT_EQ(c->GetChannelCount(), 2);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NE(c->GetImgProfile(ch), a.GetImgProfile(ch)) << "a profile of its own";
            EXPECT_EQ(c->GetImgProfile(ch)->GetParent(), c);
            EXPECT_EQ(c->GetImgProfile(ch)->GetRawData().Y(),
                      a.GetImgProfile(ch)->GetRawData().Y());
            EXPECT_EQ(c->GetImgProfile(ch)->GetPeakCount(), 2);
        }
        EXPECT_EQ(c->GetLaneRegion()._data(), a.GetLaneRegion()._data()) << "region data shared";
    }
    EXPECT_NE(dynamic_cast<LineLane*>(clone.get()), nullptr);

    LineLane assigned(1);
    assigned = a;
    EXPECT_EQ(assigned.GetImgProfile(1), a.GetImgProfile(1)) << "profiles shared";
    EXPECT_EQ(assigned.GetLaneViewMode(), 3);
    EXPECT_EQ(assigned.GetPeakPositionMode(), PEAK_POS_CENTROID);

    RadialLane r(Radial(), "R", 1);
    r.SetBaseViewMode(0);
    EXPECT_EQ(RadialLane(r).GetBaseViewMode(), 0);
    AngleLane g(Angle(), "G", 1);
    g.SetPeakPositionMode(PEAK_POS_CENTROID);
    EXPECT_EQ(g.Clone()->GetPeakPositionMode(), PEAK_POS_CENTROID);
}

TEST(Lane, SettingsReachEveryProfile)
{
    LineLane lane(Vertical(), "", 3);
    Populate(lane, 40);
    EXPECT_EQ(lane.GetPeakCount(), 6);
    lane.SetWorkMode(WORKMODE_INVERS);
    for (const auto& p : lane)
        EXPECT_EQ(p->GetWorkMode(), WORKMODE_INVERS);
    EXPECT_EQ(lane.GetChannelIndex(lane.GetImgProfile(2).get()), 2);
    EXPECT_EQ(lane.GetChannelIndex(nullptr), -1);
    lane.SetFlagsInPattern(0xF00, 0x2FF);
    EXPECT_EQ(lane.GetFlags() & 0xF00, 0x200);
    EXPECT_TRUE(lane.Is(LANE_VERTICAL));
    EXPECT_TRUE(lane.IsVertical());
    EXPECT_FALSE(lane.IsHorizontal());
}

TEST(Lane, ViewRebuiltFromGivenOrWorkSamples)
{
    // With 0x20000 and 0x400000 both set, given samples are shown without
    // the baseline subtracted, but the work data is shown minus the base.
    LineLane lane(Vertical(), "", 1);
    ImgProfile& p = *lane.GetImgProfile(0);
    p.SetData(std::vector<double>(20, 10.0));
    ASSERT_TRUE(BaselineFromLevel(&p, 4.0));
    lane.AddFlags(LANE_FLAG_VIEW_MINUS_BASE | LANE_FLAG_KEEP_GIVEN);
    const ProfileData given(std::vector<double>(20, 7.0));
    lane.SetLaneViewMode(given, 0, 0, 0);
    EXPECT_EQ(p.GetViewData().Y(0), 7.0);
    lane.SetLaneViewMode(ProfileData(), 0, 0, 0);
    EXPECT_EQ(p.GetViewData().Y(0), 6.0);
    lane.ClearFlags(LANE_FLAG_KEEP_GIVEN);
    lane.SetLaneViewMode(given, 0, 0, 0);
    EXPECT_EQ(p.GetViewData().Y(0), 3.0);
    // Modes 2 to 4 take the given samples as they are and mark the lane.
    lane.SetLaneViewMode(given, 3, 0, 0);
    EXPECT_EQ(p.GetViewData().Y(0), 7.0);
    EXPECT_TRUE(lane.HasSomeFlags(LANE_FLAG_OUTSIDE_VIEW));
    lane.SetLaneViewMode(ProfileData(), 3, 0, 0);
    EXPECT_FALSE(lane.HasSomeFlags(LANE_FLAG_OUTSIDE_VIEW));
    lane.SetLaneViewMode(given, 0, 0, 4); // no such channel: nothing happens
}

TEST(Lane, LabelLinesByKind)
{
    // Straight lanes: the cross line as wide as the lane; angle lanes: the
    // radial segment; radial lanes: a horizontal line of 10 units from where
    // the band's ellipse meets the lane above the centre.
    Peak band(20, 30, 25);
    DPoint a, b;
    LineLane line(Vertical(10, 0, 99, 3), "", 1);
    ASSERT_TRUE(line.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    EXPECT_DOUBLE_EQ(a.Y(), b.Y());
    EXPECT_DOUBLE_EQ(std::fabs(b.X() - a.X()), 6.0);
    SV::T_POINT<int32_t> ia, ib;
    ASSERT_TRUE(line.GetPeakLineForLabelPosOnImg(&band, ia, ib, PEAK_POS_MAXIMUM, false));
    EXPECT_EQ(ia.X(), int32_t(std::lround(a.X())));
    Peak far(500, 510, 505);
    EXPECT_FALSE(line.GetPeakLineForLabelPosOnImg(&far, a, b, PEAK_POS_MAXIMUM, false));
    EXPECT_FALSE(line.GetPeakLineForLabelPosOnImg(nullptr, a, b, PEAK_POS_MAXIMUM, false));

    // The upper half ring about (100, 100), radii 50 (inner) to 100.
    RadialLane radial(Radial(), "", 1);
    ASSERT_TRUE(radial.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    EXPECT_NEAR(a.X(), 100, 1e-6);
    EXPECT_NEAR(a.Y(), 100 - (50 + 25), 1e-6);
    EXPECT_NEAR(b.X() - a.X(), 10, 1e-9);
    EXPECT_DOUBLE_EQ(b.Y(), a.Y());
    // A ring segment below the centre only: the downward crossing.
    RadialLaneRegion lower(Ring(100, 100, 100, 0.5, 0.2, M_PI - 0.2));
    lower.InitLength(nullptr);
    RadialLane down(lower, "", 1);
    ASSERT_TRUE(down.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    EXPECT_NEAR(a.Y(), 175, 1e-6);
    // Neither: the middle angle.
    RadialLaneRegion side(Ring(100, 100, 100, 0.5, -0.5, 0.5));
    side.InitLength(nullptr);
    RadialLane right(side, "", 1);
    ASSERT_TRUE(right.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    EXPECT_NEAR(a.X(), 175, 1e-6);
    EXPECT_NEAR(a.Y(), 100, 1e-6);

    AngleLane angle(Angle(), "", 1);
    ASSERT_TRUE(angle.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    DLineSegment seg;
    ASSERT_TRUE(angle.GetAngleLaneRegion().RelToLineSeg(&seg, 25));
    EXPECT_EQ(a, seg.p());
    EXPECT_EQ(b, seg.q());
}

TEST(Lane, CrossLinesOnTheImageInEveryOrientation)
{
    // The band's cross line of a straight lane is drawn at its position,
    // as wide as the lane, wherever the orientation puts it.
    LineLane lane(Vertical(20, 0, 63, 4), "", 1);
    Peak band(10, 20, 15);
    DPoint a, b;
    ASSERT_TRUE(lane.GetPeakLineForLabelPosOnImg(&band, a, b, PEAK_POS_MAXIMUM, false));
    for (short code = 0; code < 8; ++code) {
        ovrtest::Canvas cv(64, 64, code);
        lane.DrawPeakLine(&band, cv.out, PEAK_POS_MAXIMUM, false);
        const ovrtest::PixelSet m = cv.Marked();
        ASSERT_FALSE(m.empty()) << code;
        for (const DPoint& end : {a, b}) {
            const SV::T_POINT<int32_t> d = cv.out.toDevice(end);
            EXPECT_TRUE(m.count({d.X(), d.Y()})) << code;
        }
        const SV::T_POINT<int32_t> off = cv.out.toDevice(DPoint(20, 40));
        EXPECT_FALSE(m.count({off.X(), off.Y()})) << code;
        ovrtest::Canvas none(64, 64, code);
        Peak outside(200, 210, 205);
        lane.DrawPeakLine(&outside, none.out, PEAK_POS_MAXIMUM, false);
        EXPECT_TRUE(none.Marked().empty()) << "nothing outside the lane";
    }
}

TEST(Lane, RadialCrossLineIsAnArcOverTheLanesAngles)
{
    // The arc of the band's ellipse from the start to the end angle: pixels
    // on the ellipse of radius 75 in the upper half only.
    RadialLane lane(Radial(), "", 1);
    Peak band(20, 30, 25);
    ovrtest::Canvas cv(201, 201, 0);
    lane.DrawPeakLine(&band, cv.out, PEAK_POS_MAXIMUM, false);
    const ovrtest::PixelSet m = cv.Marked();
    ASSERT_FALSE(m.empty());
    for (const auto& [x, y] : m) {
        EXPECT_NEAR(std::hypot(x - 100.0, y - 100.0), 75.0, 3.0) << x << "," << y;
        EXPECT_LE(y, 101) << "upper half";
    }
    EXPECT_TRUE(m.count({100, 25}) || m.count({100, 26}) || m.count({99, 25}));
    AngleLane angle(Angle(), "", 1);
    ovrtest::Canvas cv2(260, 260, 0);
    angle.DrawPeakLine(&band, cv2.out, PEAK_POS_MAXIMUM, false);
    DLineSegment seg;
    ASSERT_TRUE(angle.GetAngleLaneRegion().RelToLineSeg(&seg, 25));
    const SV::T_POINT<int32_t> mid = cv2.out.toDevice((seg.p() + seg.q()) * 0.5);
    const ovrtest::PixelSet m2 = cv2.Marked();
    EXPECT_TRUE(m2.count({mid.X(), mid.Y()}) || m2.count({mid.X() + 1, mid.Y()}) ||
                m2.count({mid.X(), mid.Y() + 1}));
}

// --------------------------------------------------------------- storage

template <class Kind> void ExpectSameLane(const Kind& read, const Kind& lane)
{
    EXPECT_EQ(read.GetFlags(), lane.GetFlags());
    EXPECT_EQ(read.GetName(), lane.GetName());
    EXPECT_EQ(read.GetId(), lane.GetId());
    EXPECT_EQ(read.GetNumber(), lane.GetNumber());
    EXPECT_EQ(read.GetBaseViewMode(), lane.GetBaseViewMode());
    ASSERT_EQ(read.GetChannelCount(), lane.GetChannelCount());
    for (int c = 0; c < lane.GetChannelCount(); ++c) {
        const ImgProfile& p = *lane.GetImgProfile(c);
        const ImgProfile& q = *read.GetImgProfile(c);
        EXPECT_EQ(q.GetParent(), &read);
        EXPECT_EQ(q.GetRawData().Y(), p.GetRawData().Y()) << c;
        // The sum is recomputed on reading (it is not stored).
        const std::vector<double>& y = p.GetRawData().Y();
        EXPECT_DOUBLE_EQ(q.GetRawData().GetYSum(), std::accumulate(y.begin(), y.end(), 0.0));
        EXPECT_EQ(q.GetBaseLine().GetNodeList().GetCount(),
                  p.GetBaseLine().GetNodeList().GetCount());
        ASSERT_EQ(q.GetPeakCount(), p.GetPeakCount()) << c;
        for (PeakIndex i = 0; i < PeakIndex(p.GetPeakCount()); ++i) {
            EXPECT_EQ(q.PeakAt(i)->GetStart(), p.PeakAt(i)->GetStart());
            EXPECT_EQ(q.PeakAt(i)->GetEnd(), p.PeakAt(i)->GetEnd());
        }
    }
}

template <class Kind> void RoundTripKind(Kind lane)
{
    Populate(lane, 60);
    lane.SetFlags(0x1130F8);
    lane.SetName("Lane 3");
    lane.SetId(17);
    lane.SetNumber(3);
    lane.SetBaseViewMode(2);
    // The written form: the lane's fields, one 504 object per channel, the region.
    const std::string bytes = WrittenLane(lane);
    const auto entries = TopEntries(bytes, 12);
    const std::vector<std::pair<unsigned, unsigned>> want = {
        {101, XLT_LONG},   {103, XLT_STRING}, {104, XLT_LONG},   {106, XLT_SHORT},
        {201, XLT_SHORT},  {302, XLT_SHORT},  {504, XLT_OBJECT}, {504, XLT_OBJECT},
        {504, XLT_OBJECT}, {501, XLT_LOADER}};
    EXPECT_EQ(entries, want);

    Kind read(0);
    ASSERT_EQ(d1test::ReadBytes(bytes, read), XERR_NONE);
    ExpectSameLane(read, lane);
    EXPECT_EQ(read.GetLaneRegion().GetType(), lane.GetLaneRegion().GetType());
    EXPECT_EQ(read.GetLaneRegion().RelLength(), lane.GetLaneRegion().RelLength());
    EXPECT_EQ(typeid(*read.GetImgProfile(2)), typeid(*lane.GetImgProfile(2)));
}

TEST(LaneStorage, EveryKindRoundTrips)
{
    RoundTripKind(LineLane(Vertical(), "", 3));
    RoundTripKind(RadialLane(Radial(), "", 3));
    RoundTripKind(AngleLane(Angle(), "", 3));
}

TEST(LaneStorage, EmptySlotsArePaddedWithEmptyProfiles)
{
    // An empty slot is not written, so the lane reads back with fewer
    // channels; padding gives every channel loop a profile again.
    LineLane lane(Vertical(), "", 3);
    Populate(lane, 20);
    lane.GetImgProfile(1).reset();
    LineLane read(0);
    ASSERT_EQ(d1test::ReadBytes(WrittenLane(lane), read), XERR_NONE);
    EXPECT_EQ(read.GetChannelCount(), 2);
    read.PadProfiles(3);
    ASSERT_EQ(read.GetChannelCount(), 3);
    for (const auto& p : read) {
        ASSERT_NE(dynamic_cast<LineImgProfile*>(p.get()), nullptr);
        EXPECT_EQ(p->GetParent(), &read);
    }
    EXPECT_FALSE(read.GetImgProfile(2)->GetRawData().HasValues());
    EXPECT_EQ(read.GetImgProfile(0)->GetRawData().Y(), lane.GetImgProfile(0)->GetRawData().Y());
    RadialLane r(0);
    r.GetProfileList().resize(2);
    r.PadProfiles(1);
    EXPECT_EQ(r.GetChannelCount(), 2) << "padding never drops slots";
    EXPECT_NE(dynamic_cast<RadialImgProfile*>(r.GetImgProfile(1).get()), nullptr);
}

TEST(LaneStorage, DamagedChannelFailsTheRead)
{
    // A channel entry whose samples claim more than the entry holds is an
    // error, not a lane with a short profile.
    ByteBuilder raw;
    raw.U32(2).F64(9).F64(0).F64(1).F64(10).F64(0).F64(1).U32(1u << 28).F64(1);
    ByteBuilder e;
    e.Entry(101, XLT_LONG, ByteBuilder().U32(0));
    e.Open(504, XLT_OBJECT).Entry(102, XLT_LOADER, raw).End().Close();
    LineLane read(0);
    EXPECT_NE(d1test::ReadBytes(File(e).Bytes(), read), XERR_NONE);
    EXPECT_EQ(read.GetChannelCount(), 0);
}

// Reads the older single-channel form through the kind's reader.
template <class Kind> struct Old410 : XLoadData
{
    Kind lane;
    Old410() : lane(1) {}
    template <class Region> Old410(const Region& r, const char* name) : lane(r, name, 1) {}
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        lane.Registrate410(list, mode, user);
    }
};

// The samples of a profile record (tag 102).
ByteBuilder Samples(const std::vector<double>& y)
{
    ByteBuilder p;
    p.U32(2).F64(double(y.size()) - 1).F64(0).F64(1).F64(*std::max_element(y.begin(), y.end()));
    p.F64(0).F64(0.5).U32(uint32_t(y.size()));
    for (double v : y)
        p.F64(v);
    return p;
}

// The lane fields and one profile's of the older form, before the region.
ByteBuilder OldHead(const std::vector<double>& y)
{
    ByteBuilder e;
    e.Entry(101, XLT_LONG, ByteBuilder().U32(0x8));
    e.Entry(103, XLT_STRING, ByteBuilder().Text("Old"));
    e.Entry(104, XLT_LONG, ByteBuilder().U32(12));
    e.Entry(106, XLT_SHORT, ByteBuilder().U16(4));
    e.Entry(102, XLT_LOADER, Samples(y));
    e.Entry(201, XLT_SHORT, ByteBuilder().U16(0));
    e.Entry(202, XLT_DOUBLE, ByteBuilder().F64(0));
    e.Entry(302, XLT_SHORT, ByteBuilder().U16(2));
    return e;
}

TEST(LaneStorage, OldLineFormReadsIntoOneChannel)
{
    const std::vector<double> y = Ramp(30, 1, 0.5);
    ByteBuilder e = OldHead(y);
    // The region: two nodes, width, type, maximum value, id and the four
    // standard nodes (point and position), version 699.
    ByteBuilder region;
    region.U16(2).U32(10).U32(0).U32(0).U32(10).U32(29).U32(29);
    region.F64(2).U16(LANE_VERTICAL).F64(255).U32(12);
    region.U32(10).U32(0).U32(0).U32(10).U32(29).U32(29);
    region.U32(10).U32(0).U32(0).U32(10).U32(29).U32(29);
    e.Entry(501, XLT_LOADER, region);
    e.Entry(503, XLT_DOUBLE, ByteBuilder().F64(0.25));
    Old410<LineLane> old;
    old.lane.GetProfileList().resize(3); // whatever it had before
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), old), XERR_NONE);
    const LineLane& lane = old.lane;
    ASSERT_EQ(lane.GetChannelCount(), 1);
    EXPECT_EQ(lane.GetName(), SV::String("Old"));
    EXPECT_EQ(lane.GetId(), 12);
    EXPECT_EQ(lane.GetNumber(), 4);
    EXPECT_EQ(lane.GetFlags(), 0x8);
    EXPECT_EQ(lane.GetBaseViewMode(), 2);
    const ImgProfile& p = *lane.GetImgProfile(0);
    EXPECT_EQ(p.GetParent(), &lane);
    EXPECT_EQ(p.GetRawData().Y(), y);
    EXPECT_DOUBLE_EQ(p.GetRawData().GetYSum(), std::accumulate(y.begin(), y.end(), 0.0));
    EXPECT_DOUBLE_EQ(p.GetResolution(), 0.25);
    EXPECT_EQ(lane.GetLineLaneRegion().size(), 2u);
    EXPECT_EQ(lane.GetLineLaneRegion().Pt(1).Y(), 29);
    EXPECT_TRUE(p.PeakAt(PEAK_TOTAL)->HasAllFlags(PEAK_FLAG_TOTAL)) << "pseudo bands repaired";
}

TEST(LaneStorage, OldRadialFormTellsTheRepeatedTagsApart)
{
    // 501 and 503 come twice: region and wavelength, resolution and the
    // crystal distance, matched by their order.
    const std::vector<double> y = Ramp(50, 2);
    ByteBuilder e = OldHead(y);
    const DRingSegment ring = Ring(100, 100, 100, 0.5, M_PI, 2 * M_PI);
    ByteBuilder region;
    region.Text(ring.GetParam().StdString()).U16(1).U16(LANE_RADIAL).F64(0).F64(50).U32(12).U32(50);
    e.Entry(501, XLT_LOADER, region);
    e.Entry(503, XLT_DOUBLE, ByteBuilder().F64(0.1));
    e.Open(501, XLT_OBJECT)
        .Entry(1, XLT_DOUBLE, ByteBuilder().F64(1.5418))
        .Entry(2, XLT_SHORT, ByteBuilder().U16(uint16_t(-10)))
        .Entry(3, XLT_LONG, ByteBuilder().U32(1))
        .Entry(4, XLT_LONG, ByteBuilder().U32(1))
        .End()
        .Close();
    e.Open(503, XLT_OBJECT)
        .Entry(1, XLT_DOUBLE, ByteBuilder().F64(120))
        .Entry(2, XLT_SHORT, ByteBuilder().U16(uint16_t(-3)))
        .Entry(3, XLT_LONG, ByteBuilder().U32(1))
        .Entry(4, XLT_LONG, ByteBuilder().U32(1))
        .End()
        .Close();
    Old410<RadialLane> old;
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), old), XERR_NONE);
    const RadialLane& lane = old.lane;
    ASSERT_EQ(lane.GetChannelCount(), 1);
    const auto* p = dynamic_cast<const RadialImgProfile*>(lane.GetImgProfile(0).get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetRawData().Y(), y);
    EXPECT_DOUBLE_EQ(p->GetResolution(), 0.1);
    double value = 0;
    short exponent = 0;
    p->GetWaveLength().GetValExp(value, exponent);
    EXPECT_DOUBLE_EQ(value, 1.5418);
    EXPECT_EQ(exponent, -10);
    p->GetDistanceCrystalIp().GetValExp(value, exponent);
    EXPECT_DOUBLE_EQ(value, 120);
    EXPECT_EQ(exponent, -3);
    EXPECT_EQ(lane.GetRadialLaneRegion().RelLength(), 50);
    EXPECT_EQ(lane.GetRadialLaneRegion().GetId(), 12);
    EXPECT_NEAR(double(lane.GetRadialLaneRegion().GetRing().GetStartAngle()), M_PI, 1e-9);
}

TEST(LaneStorage, OldFormWrittenAndReadAgain)
{
    // The older form written by the kind reads back into one channel.
    Old410<AngleLane> out(Angle(), "S");
    Populate(out.lane, 25);
    Old410<AngleLane> in;
    ASSERT_EQ(d1test::RoundTrip(out, in), XERR_NONE);
    ExpectSameLane(in.lane, out.lane);
}

} // namespace VEXA_UNITY_ID
} // namespace
