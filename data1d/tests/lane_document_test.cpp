// The lane document data: a lane evaluation of every lane kind with its
// profiles, baselines, bands and finder settings stored in an evaluation
// file and read back (the file also listed by an outside reader), the
// older finder settings, finder texts for absent or other finders, the
// resolution and the lane width, the background mode, and the lookups of
// lanes, maps and the one selected band.
#include "data1d/document/lane_data.h"
#include "data1d/lane/ellipse_lanes.h"
#include "data1d/lane/line_lane.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/tests/data1d_test_util.h"

#include "base/persist/load_list.h"
#include "bench/lanes_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <typeinfo>

namespace {
namespace VEXA_UNITY_ID {

using d1test::File;

// Finders with an id and one value of their own after it, and the search
// level and smoothing width the older settings hand them.
template <class Base> class Finder : public Base
{
public:
    // The pointer itself is kept, not a copy of the text, so the id has to outlive the finder; the
    // ids used below are string literals.
    explicit Finder(const char* id) : m_id(id) {}
    // The -1 in smooth and level means that no older setting has arrived yet, which lets a test
    // tell a value that was handed over from one that was not.
    double own = 0, smooth = -1;
    short level = -1;
    SV::String GetSearcherName() const override { return SV::String(m_id); }
    SV::String GetParameter() const override
    {
        // %g writes six significant digits, so a value that must survive the trip through the text
        // has to be as short as 2.5, which gives "PF 2.5".
        char text[64];
        std::snprintf(text, sizeof text, "%s %g", m_id, own);
        return SV::String(text);
    }
    // Token 0 is the id and token 1 the finder's own value: "PF 4.25" sets own to 4.25. A text
    // that HasParameter refuses, or one with the id alone, leaves own as it was. The base class
    // gets the text in either case, so it can still take settings that are common to several
    // finders.
    void SetParameter(const SV::String& text, bool common) override
    {
        const std::vector<std::string> t = SearchParameter::Tokens(text);
        if (this->HasParameter(text) && t.size() > 1) (void)SearchParameter::ReadDouble(t[1], own);
        Base::SetParameter(text, common);
    }
    // The level and the width are recorded and not passed on to the base class, so a test sees
    // exactly what the older entries handed over.
    void SetSearchLevel(short l) override { level = l; }
    void SetSmoothWidthPixel(double w) override { smooth = w; }

private:
    const char* m_id;
};

// The lane finder's text carries the common flags and half width as tokens 1 and 2.
class LaneFinder : public Finder<LaneSearchInfo>
{
public:
    LaneFinder() : Finder("LF") {}
    // Own moves to token 3 because mode and half width take 1 and 2. With mode 0x1234, half width
    // 6.5 and own 1.5 the text is "LF 4660 6.5 1.5", which the listing of the stored file expects
    // under tag 719.
    SV::String GetParameter() const override
    {
        char text[96];
        std::snprintf(text, sizeof text, "LF %ld %g %g", long(GetMode()), GetHalfLaneWidthPixel(),
                      own);
        return SV::String(text);
    }
    // This goes straight to LaneSearchInfo and past Finder::SetParameter, which would read token
    // 1, here the mode, as the own value. From "LF 5 7.5 8" own becomes 8, while mode 5 and half
    // width 7.5 are left to the base class.
    void SetParameter(const SV::String& text, bool common) override
    {
        const std::vector<std::string> t = SearchParameter::Tokens(text);
        if (HasParameter(text) && t.size() > 3) (void)SearchParameter::ReadDouble(t[3], own);
        LaneSearchInfo::SetParameter(text, common);
    }
};

// Gives the loader a LaneData to read or write and keeps the finders by their concrete types, so
// that tests can reach own, smooth and level. The data holds the same finder objects, so settings
// read from a file show up through these pointers.
struct Document : XLoadData
{
    LaneData data;
    std::shared_ptr<LaneFinder> lane;
    std::shared_ptr<Finder<PeakSearchInfo>> peak;
    std::shared_ptr<Finder<BaseSearchInfo>> base;
    // The finder kinds are made before reading, as the modules do.
    explicit Document(bool finders = true)
    {
        // Without finders the three pointers stay null and the data has nowhere to put finder
        // settings; tests that pass false must not dereference them.
        if (!finders) return;
        lane = std::make_shared<LaneFinder>();
        peak = std::make_shared<Finder<PeakSearchInfo>>("PF");
        base = std::make_shared<Finder<BaseSearchInfo>>("BF");
        data.SetLaneSearchInfo(lane);
        data.SetPeakSearchInfo(peak);
        data.SetBaseSearchInfo(base);
    }
    void Registrate(XLoadList* list, short mode, void* user) override
    {
        // Passing the list straight on puts the data's tags at the top level of the file, which is
        // why the listing shows "702.0" without a prefix.
        data.Registrate(list, mode, user);
    }
};

// Ramp(4, 3, 0.25) gives 3, 3.25, 3.5, 3.75. Each value is worked out from its index rather than
// added up, so no rounding error builds up along the ramp.
std::vector<double> Ramp(size_t n, double from, double step)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + step * double(i);
    return v;
}

// Every channel with samples, a flat baseline and two bands.
void Populate(Lane& lane, size_t n, double level)
{
    // Samples, baseline and second band all depend on the channel, so channels swapped on the way
    // through a file would be noticed. For 40 samples at level 20, channel 1 runs from 30 to 49.5.
    for (int c = 0; c < lane.GetChannelCount(); ++c) {
        ImgProfile& p = *lane.GetImgProfile(c);
        p.SetData(Ramp(n, level + 10.0 * c, 0.5));
        ASSERT_TRUE(BaselineFromLevel(&p, 3.0 + c));
        p.AddPeak(Peak(2, 6, 4), ADD_OVERLAP);
        // The end moves with the channel, 14 in channel 0 and 15 in channel 1; the listing of the
        // stored file is checked for these two numbers.
        p.AddPeak(Peak(10, 14 + c, 12), ADD_OVERLAP);
    }
}

// A document of a straight, a radial and an angle lane with two channels.
void Fill(Document& d)
{
    d.data.SetBkgMode(3); // before the baselines: a new mode deletes them
    LaneList& list = d.data.GetLanes();
    // The count has to agree with the 2 given to the lanes made below, since the tests go through
    // both channels of every lane.
    list.SetChannelCount(2);
    list.SetRawSize(SV::T_SIZE<int32_t>(300, 300), DEllipse());
    std::shared_ptr<Lane> lanes[] = {
        std::make_shared<LineLane>(d1test::VerticalRegion(10), "Std", 2),
        std::make_shared<RadialLane>(d1test::RadialRegion(), "Ring", 2),
        std::make_shared<AngleLane>(d1test::AngleRegion(), "", 2),
    };
    // The levels are 20, 40 and 60 and the numbers 1, 2 and 3, so a lane that comes back in the
    // wrong place differs in its samples as well as its number. The third lane has an empty name,
    // which has to survive storing too.
    for (int k = 0; k < 3; ++k) {
        Populate(*lanes[k], 40, 20.0 * (k + 1));
        lanes[k]->SetId(list.NewId());
        lanes[k]->SetNumber(short(k + 1));
        list.AddLane(lanes[k]);
    }
    // Channel 1 alone is selected; the round trip test then finds channel 0 selected as well,
    // because the file keeps the selection for the whole lane.
    lanes[1]->SetSelected(1, true);
    d.data.SetFlags(0x4, true);
    d.data.SetText("Gel 7");
    d.data.SetLengthUnit(XUNIT_MM);
    d.lane->SetMode(0x1234);
    d.lane->SetHalfLaneWidthPixel(6.5);
    // The three own values differ so that a text that reached the wrong finder would show.
    d.lane->own = 1.5;
    d.peak->own = 2.5;
    d.base->own = 3.5;
}

TEST(LaneData, EveryLaneKindRoundTrips)
{
    Document d;
    Fill(d);
    TempDir dir;
    const std::string path = dir / "eval";
    {
        // The block ends the writer's life before the file is opened again, and the explicit Close
        // comes before anything is read back.
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&d), XERR_NONE);
        w.Close();
    }
    // This document makes its finders in the constructor, before the read, so the stored finder
    // texts have objects to go to.
    Document read;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&read), XERR_NONE);
    }
    // Reading alone does not finish the lanes: LanesInit builds their stages, and it has to run
    // before the band values are compared with those of the written document.
    read.data.LanesInit();
    // Fill set 0x4; the bits 0x50000 are there in addition to it. The listing below shows the same
    // value in decimal, 327684.
    EXPECT_EQ(read.data.GetFlags(), 0x50004);
    EXPECT_EQ(read.data.GetBkgMode(), 3);
    EXPECT_EQ(read.data.GetText(), SV::String("Gel 7"));
    EXPECT_EQ(read.data.GetLengthUnit().unit, XUNIT_MM);
    EXPECT_EQ(read.lane->GetMode(), 0x1234);
    EXPECT_DOUBLE_EQ(read.lane->GetHalfLaneWidthPixel(), 6.5);
    EXPECT_DOUBLE_EQ(read.lane->own, 1.5);
    EXPECT_DOUBLE_EQ(read.peak->own, 2.5);
    EXPECT_DOUBLE_EQ(read.base->own, 3.5);
    const LaneList& a = d.data.GetLanes();
    const LaneList& b = read.data.GetLanes();
    ASSERT_EQ(b.GetCount(), 3);
    // The casts check kind and order together: lane 0 must be the straight one, lane 1 the radial
    // one and lane 2 the angle one.
    EXPECT_NE(dynamic_cast<const LineLane*>(b.GetLaneAt(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<const RadialLane*>(b.GetLaneAt(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<const AngleLane*>(b.GetLaneAt(2).get()), nullptr);
    EXPECT_TRUE(b.GetLaneAt(0)->IsSelected(-1) == false);
    for (LaneIndex i = 0; i < 3; ++i) {
        const Lane& x = *a.GetLaneAt(i);
        const Lane& y = *b.GetLaneAt(i);
        EXPECT_EQ(y.GetName(), x.GetName());
        EXPECT_EQ(y.GetNumber(), x.GetNumber());
        EXPECT_EQ(y.GetId(), x.GetId());
        EXPECT_EQ(y.GetLaneRegion().GetType(), x.GetLaneRegion().GetType());
        ASSERT_EQ(y.GetChannelCount(), 2);
        for (int c = 0; c < 2; ++c) {
            const ImgProfile& p = *x.GetImgProfile(c);
            const ImgProfile& q = *y.GetImgProfile(c);
            // The sample vectors are compared with ==, so the file has to keep every double
            // without loss.
            EXPECT_EQ(q.GetRawData().Y(), p.GetRawData().Y()) << i << "/" << c;
            EXPECT_DOUBLE_EQ(q.GetRawData().GetYSum(), p.GetRawData().GetYSum())
                << "the sum is recomputed on reading";
            EXPECT_TRUE(q.GetBaseLine() == p.GetBaseLine());
            ASSERT_EQ(q.GetPeakCount(), 2);
            for (PeakIndex k = 0; k < 2; ++k) {
                EXPECT_EQ(q.PeakAt(k)->GetEnd(), p.PeakAt(k)->GetEnd());
                EXPECT_DOUBLE_EQ(q.PeakAt(k)->GetIntegral(), p.PeakAt(k)->GetIntegral());
                EXPECT_DOUBLE_EQ(q.PeakAt(k)->GetBackground(), p.PeakAt(k)->GetBackground());
            }
            // PEAK_SUM is a reserved index that reaches a total of the profile and not one of its
            // two bands.
            EXPECT_DOUBLE_EQ(q.PeakAt(PEAK_SUM)->GetIntegral(), p.PeakAt(PEAK_SUM)->GetIntegral());
        }
    }
    EXPECT_TRUE(b.GetLaneAt(1)->IsSelected(0)) << "the selection comes back in all channels";

    // The file as an outside reader lists it.
    std::string why;
    // Keys are paths of "tag.index" parts joined by "/", and values are the entry's type number, a
    // blank and the content. An empty map means that the outside listing could not be had; the
    // test is then skipped with the reason, after the checks above have already run.
    const std::map<std::string, std::string> e = d1test::TaggedEntries(path, &why);
    if (e.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(e.at("702.0"), "5 327684");
    EXPECT_EQ(e.at("716.0"), "4 3");
    EXPECT_EQ(e.at("710.0"), "4 3");
    EXPECT_EQ(e.at("711.0"), "4 3");
    EXPECT_EQ(e.at("713.0"), "3 Gel 7");
    EXPECT_EQ(e.at("719.0"), "14 text LF 4660 6.5 1.5");
    EXPECT_EQ(e.at("717.0"), "14 text PF 2.5");
    EXPECT_EQ(e.at("718.0"), "14 text BF 3.5");
    EXPECT_EQ(e.count("703.0"), 0u) << "the older finder settings are not written";
    // These are the tags of the straight, radial and angle lane, in the order in which Fill adds
    // them. All three have index 0, as each tag occurs once.
    const char* kinds[] = {"611", "612", "613"};
    for (int k = 0; k < 3; ++k) {
        const std::string lane = std::string("701.0/") + kinds[k] + ".0/";
        // Channels are numbered from 0, so with two of them index 1 is there and index 2 is not.
        EXPECT_EQ(e.count(lane + "504.1"), 1u) << lane;
        EXPECT_EQ(e.count(lane + "504.2"), 0u);
        EXPECT_EQ(e.at(lane + "106.0"), "4 " + std::to_string(k + 1));
        for (int c = 0; c < 2; ++c) {
            const std::string ch = lane + "504." + std::to_string(c) + "/";
            const std::vector<double>& y =
                a.GetLaneAt(LaneIndex(k))->GetImgProfile(c)->GetRawData().Y();
            char want[64];
            // The samples move in steps of 0.5, so one decimal shows the sum exactly. Lane 0,
            // channel 0 holds 40 samples from 20 to 39.5, which gives "14 samples 40 1190.0".
            std::snprintf(want, sizeof want, "14 samples 40 %.1f",
                          std::accumulate(y.begin(), y.end(), 0.0));
            EXPECT_EQ(e.at(ch + "102.0"), want) << ch;
            // In 3.1 the index 1 picks the second band; its entry 3 is the start, 10, and entry 4
            // the end, 14 or 15 depending on the channel.
            EXPECT_EQ(e.at(ch + "401.0/3.1/3.0"), "5 10");
            EXPECT_EQ(e.at(ch + "401.0/3.1/4.0"), "5 " + std::to_string(14 + c));
            EXPECT_EQ(e.count(ch + "301.0/3.0"), 1u) << "the baseline's nodes";
        }
    }
    EXPECT_EQ(e.at("701.0/611.0/101.0").substr(0, 2), "5 ");
    EXPECT_EQ(e.at("701.0/612.0/101.0"), "5 " + std::to_string(a.GetLaneAt(1)->GetFlags()))
        << "the selected lane's flag 0x8 is written";
}

// The samples record of a profile (tag 102) by hand.
ByteBuilder Samples(const std::vector<double>& y)
{
    // The order and width of the fields are the record's layout, so none may be moved. y must not
    // be empty, because the largest value is fetched through max_element. For the 50 samples used
    // below the record has 49 as the last x value, 15.25 as the maximum and 50 as the count before
    // the values.
    ByteBuilder p;
    p.U32(2).F64(double(y.size()) - 1).F64(0).F64(1).F64(*std::max_element(y.begin(), y.end()));
    p.F64(0).F64(0.5).U32(uint32_t(y.size()));
    for (double v : y)
        p.F64(v);
    return p;
}

// One lane of the older single-channel form: selected, named, id 12 + k,
// without a number, its samples, then the region (and for radial lanes the
// wavelength and distance under the region's and resolution's tags again).
void OldLane(ByteBuilder& e, unsigned tag, int k, const std::vector<double>& y,
             const ByteBuilder& region)
{
    // The entry stays open while its parts are added and is ended and closed at the bottom, so
    // calls in a row put lanes side by side in the list the caller has opened.
    e.Open(tag, XLT_OBJECT);
    // 0x8 is the flag of a selected lane; the test later expects the lane to come back selected.
    e.Entry(101, XLT_LONG, ByteBuilder().U32(0x8));
    e.Entry(103, XLT_STRING, ByteBuilder().Text("Old " + std::to_string(k)));
    e.Entry(104, XLT_LONG, ByteBuilder().U32(uint32_t(12 + k)));
    e.Entry(102, XLT_LOADER, Samples(y));
    e.Entry(302, XLT_SHORT, ByteBuilder().U16(1));
    e.Entry(501, XLT_LOADER, region);
    e.Entry(503, XLT_DOUBLE, ByteBuilder().F64(0.5));
    // Tags 501 and 503 now occur twice in the lane, first as a plain entry and then as an object,
    // so the reader has to tell them apart by type. The resolution must still be the 0.5 from the
    // plain 503 and not the 100 stored in the object.
    if (tag == LANE_TAG_RADIAL_OLD)
        for (unsigned t : {501u, 503u})
            e.Open(t, XLT_OBJECT)
                .Entry(1, XLT_DOUBLE, ByteBuilder().F64(t == 501 ? 1.5 : 100))
                .Entry(2, XLT_SHORT, ByteBuilder().U16(uint16_t(-3)))
                .End()
                .Close();
    e.End().Close();
}

TEST(LaneData, OlderLaneFormsReadIntoTheSameLanes)
{
    // A document whose list holds a straight, a radial and an angle lane in
    // the older form: each reads into a lane of its kind with one channel,
    // as the current form of the same lane reads.
    const std::vector<double> y = Ramp(50, 3, 0.25);
    // The region is written by hand, field by field. Its last number before the loop, 12, is the
    // id that OldLane writes for k = 0, and the loop then repeats the six coordinates twice.
    ByteBuilder line;
    line.U16(2).U32(10).U32(0).U32(0).U32(10).U32(49).U32(49);
    line.F64(2).U16(LANE_VERTICAL).F64(255).U32(12);
    for (int i = 0; i < 2; ++i)
        line.U32(10).U32(0).U32(0).U32(10).U32(49).U32(49);
    // Ring, version, type, maximum value, width, id and length.
    const auto ellipse = [](const EllipseLaneRegion& region, short type, uint32_t id) {
        ByteBuilder r;
        r.Text(region.GetRing().GetParam().StdString()).U16(1).U16(uint16_t(type));
        // The length comes from the region itself, so the older record and the current lane cover
        // the same stretch and RelLength can be compared at the end. The ids passed in, 13 and 14,
        // match 12 + k in OldLane.
        r.F64(0).F64(50).U32(id).U32(uint32_t(region.RelLength()));
        return r;
    };
    ByteBuilder e;
    e.Entry(702, XLT_LONG, ByteBuilder().U32(0x50000));
    // The list stays open while the three lanes are added, which makes them its children; the End
    // and Close after the last lane finish it.
    e.Open(701, XLT_OBJECT);
    e.Entry(101, XLT_LONG, ByteBuilder().U32(LANELIST_DEFAULT_FLAGS));
    OldLane(e, LANE_TAG_LINE_OLD, 0, y, line);
    OldLane(e, LANE_TAG_RADIAL_OLD, 1, y, ellipse(d1test::RadialRegion(), LANE_RADIAL, 13));
    OldLane(e, LANE_TAG_ANGLE_OLD, 2, y, ellipse(d1test::AngleRegion(), LANE_ANGLE, 14));
    e.End().Close();
    Document d;
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), d), XERR_NONE);
    const LaneList& list = d.data.GetLanes();
    ASSERT_EQ(list.GetCount(), 3);

    // The same lanes in the current form, written and read by the list.
    Document current;
    LaneList& c = current.data.GetLanes();
    std::shared_ptr<Lane> lanes[] = {
        std::make_shared<LineLane>(d1test::VerticalRegion(10, 0, 49), "Old 0", 1),
        std::make_shared<RadialLane>(d1test::RadialRegion(), "Old 1", 1),
        std::make_shared<AngleLane>(d1test::AngleRegion(), "Old 2", 1),
    };
    for (int k = 0; k < 3; ++k) {
        lanes[k]->GetImgProfile(0)->SetData(y);
        lanes[k]->SetId(12 + k);
        // The older form stores no number, so the expected 1, 2 and 3 are the places in the list,
        // which the reader has to fill in by itself.
        lanes[k]->SetNumber(short(k + 1));
        lanes[k]->SetSelected(-1, true);
        c.AddLane(lanes[k]);
    }
    // The current lanes take the trip through a file too, so both sides of the comparison are
    // lanes that have been read and not lanes fresh from their constructors.
    Document again;
    ASSERT_EQ(d1test::RoundTrip(current, again), XERR_NONE);
    for (LaneIndex k = 0; k < 3; ++k) {
        const Lane& old = *list.GetLaneAt(k);
        const Lane& now = *again.data.GetLanes().GetLaneAt(k);
        // On references to polymorphic objects typeid gives the class of the object itself, so a
        // lane of a derived or otherwise different class would fail here.
        EXPECT_EQ(typeid(old), typeid(now)) << k;
        ASSERT_EQ(old.GetChannelCount(), 1);
        EXPECT_EQ(old.GetName(), now.GetName());
        EXPECT_EQ(old.GetId(), now.GetId());
        EXPECT_EQ(old.GetNumber(), now.GetNumber()) << "numbered in list order";
        EXPECT_EQ(old.GetLaneRegion().GetNumber(), now.GetNumber());
        EXPECT_EQ(old.GetLaneRegion().GetType(), now.GetLaneRegion().GetType());
        EXPECT_EQ(old.GetLaneRegion().RelLength(), now.GetLaneRegion().RelLength());
        EXPECT_TRUE(old.IsSelected(0));
        EXPECT_EQ(old.GetImgProfile(0)->GetRawData().Y(), now.GetImgProfile(0)->GetRawData().Y());
        EXPECT_DOUBLE_EQ(old.GetImgProfile(0)->GetRawData().GetYSum(),
                         now.GetImgProfile(0)->GetRawData().GetYSum());
        EXPECT_DOUBLE_EQ(old.GetImgProfile(0)->GetResolution(), 0.5);
    }
}

TEST(LaneData, OlderFinderSettings)
{
    // 703 to 708 into the finders that exist; 709 accepted; a short item
    // where a double is due changes nothing.
    ByteBuilder e;
    // The tags do not pair up in numeric order: 703 and 704 belong to the lane finder, 705 and 707
    // to the peak finder, 706 and 708 to the baseline finder. All six values differ, so a mix-up
    // would be seen.
    e.Entry(703, XLT_DOUBLE, ByteBuilder().F64(4.5))
        .Entry(704, XLT_SHORT, ByteBuilder().U16(7))
        .Entry(705, XLT_DOUBLE, ByteBuilder().F64(2.5))
        .Entry(707, XLT_SHORT, ByteBuilder().U16(3))
        .Entry(706, XLT_DOUBLE, ByteBuilder().F64(9))
        .Entry(708, XLT_SHORT, ByteBuilder().U16(5))
        .Entry(709, XLT_LONG, ByteBuilder().U32(77));
    Document d;
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), d), XERR_NONE);
    EXPECT_DOUBLE_EQ(d.lane->smooth, 4.5);
    EXPECT_EQ(d.lane->level, 7);
    EXPECT_DOUBLE_EQ(d.peak->smooth, 2.5);
    EXPECT_EQ(d.peak->level, 3);
    EXPECT_DOUBLE_EQ(d.base->smooth, 9);
    EXPECT_EQ(d.base->level, 5);

    // Absent finders stay absent.
    Document none(false);
    // The same entries are read with no finder to take them; the read must still succeed and must
    // not create finders on the way.
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), none), XERR_NONE);
    EXPECT_EQ(none.data.GetLaneSearchInfo(), nullptr);
    EXPECT_EQ(none.data.GetPeakSearchInfo(), nullptr);

    ByteBuilder cut;
    // Tag 703 holds a 16-bit item here where the reader expects a double. The result of the read
    // is left open; what counts is that smooth keeps its starting value of -1.
    cut.Entry(703, XLT_SHORT, ByteBuilder().U16(1));
    Document damaged;
    (void)d1test::ReadBytes(File(cut).Bytes(), damaged);
    EXPECT_DOUBLE_EQ(damaged.lane->smooth, -1) << "a failed read changes nothing";
}

TEST(LaneData, FinderTextsGoToTheirFinders)
{
    // 715: offered to each finder; taken by the one whose id it bears.
    const auto read = [](const char* text) {
        // Each text gets a fresh document, so that nothing left by one text can pass for the
        // effect of another.
        auto d = std::make_unique<Document>();
        ByteBuilder e;
        e.Entry(715, XLT_LOADER, ByteBuilder().Text(text));
        EXPECT_EQ(d1test::ReadBytes(File(e).Bytes(), *d), XERR_NONE);
        return d;
    };
    const auto none = read("XX 9 9 9");
    EXPECT_EQ(none->lane->GetMode(), LANESEARCH_DEFAULT_FLAGS) << "no finder knows the text";
    // Own is still at its starting value 0, so the foreign text did not reach the peak finder
    // either.
    EXPECT_DOUBLE_EQ(none->peak->own, 0);
    const auto peak = read("PF 4.25");
    EXPECT_DOUBLE_EQ(peak->peak->own, 4.25);
    EXPECT_DOUBLE_EQ(peak->base->own, 0);
    const auto lane = read("LF 5 7.5 8");
    EXPECT_EQ(lane->lane->GetMode(), 5);
    EXPECT_DOUBLE_EQ(lane->lane->GetHalfLaneWidthPixel(), 7.5);
    EXPECT_DOUBLE_EQ(lane->lane->own, 8);
    // 719 holds the lane finder's own text; another finder's text there
    // still gives the common lane settings.
    ByteBuilder e;
    // The same kind of foreign text had no effect under 715, but under 719 its common part counts:
    // token 1 gives mode 6. Own stays 0, because the id is not LF.
    e.Entry(719, XLT_LOADER, ByteBuilder().Text("OTHER 6 2"));
    Document other;
    ASSERT_EQ(d1test::ReadBytes(File(e).Bytes(), other), XERR_NONE);
    EXPECT_EQ(other.lane->GetMode(), 6);
    EXPECT_DOUBLE_EQ(other.lane->own, 0);
}

TEST(LaneData, ResolutionAndLaneWidth)
{
    Document d;
    d.data.SetLengthUnit(XUNIT_MM);
    d.lane->SetHalfLaneWidthPixel(10);
    // 1.0 is the size already in force; zero, a tiny value and NaN are refused. In all four cases
    // the pixel size stays 1 and the half width 10.
    for (double r : {1.0, 0.0, 1e-11, std::nan("")}) {
        d.data.SetResolution(r);
        EXPECT_DOUBLE_EQ(d.data.GetLengthUnit().pixelSize, 1.0) << r;
        EXPECT_DOUBLE_EQ(d.lane->GetHalfLaneWidthPixel(), 10) << r;
    }
    // A half width h stands for 2h + 1 pixels, so 10 means 21. Doubling the pixel size halves that
    // to 10.5, which goes to 11 and so to a half width of 5.
    d.data.SetResolution(2.0);
    EXPECT_DOUBLE_EQ(d.lane->GetHalfLaneWidthPixel(), 5) << "21 pixels become 10.5, then 11";
    EXPECT_DOUBLE_EQ(d.data.GetLaneWidth(), 22.0) << "11 pixels of 2 mm";
    EXPECT_DOUBLE_EQ(d.data.GetMinWidth(), 2.0);
    d.data.GetLanes().SetRawSize(SV::T_SIZE<int32_t>(300, 400), DEllipse());
    // This is the side of 400 pixels at 2 mm each; the diagonal of 500 pixels would have given
    // 1000.
    EXPECT_DOUBLE_EQ(d.data.GetMaxLength(), 800.0);
    EXPECT_DOUBLE_EQ(d.data.GetResUnit().GetWidth(), 2.0);
    EXPECT_EQ(d.data.GetResUnit().GetUnit(), XUNIT_MM);
    d.data.SetHalfLaneWidthPixel(3);
    EXPECT_DOUBLE_EQ(d.data.GetHalfLaneWidthPixel(), 3);
    // Larger pixels never make a lane narrower than one pixel.
    const struct
    {
        double half, from, to;
    } narrow[] = {{0, 0.1, 0.3}, {1, 0.05, 0.5}, {0, 1.0, 1000.0}, {2, 0.1, 0.45}};
    // In the last case half width 2 means 5 pixels of 0.1 mm, or 0.5 mm, which is 1.1 pixels of
    // 0.45 mm and so becomes one. In the third case one pixel shrinks to a thousandth of a new one
    // and is held at one pixel.
    for (const auto& c : narrow) {
        Document n;
        n.data.SetLengthUnit(XUNIT_MM);
        // The first resolution must be set before the half width: SetResolution rescales the
        // width, so the other order would start the case from a different value than the table
        // gives.
        n.data.SetResolution(c.from);
        n.lane->SetHalfLaneWidthPixel(c.half);
        n.data.SetResolution(c.to);
        EXPECT_DOUBLE_EQ(n.lane->GetHalfLaneWidthPixel(), 0)
            << c.half << " at " << c.from << " -> " << c.to;
        EXPECT_DOUBLE_EQ(n.data.GetLaneWidth(), c.to) << "one pixel of " << c.to << " mm";
    }

    // With no lane finder there is nothing to keep a half width in, so setting 4 has no effect and
    // the width is that of half width 0, a single pixel.
    Document without(false);
    without.data.SetLengthUnit(XUNIT_MM);
    without.data.SetResolution(0.5);
    EXPECT_DOUBLE_EQ(without.data.GetLaneWidth(), 0.5) << "one pixel";
    without.data.SetHalfLaneWidthPixel(4);
    EXPECT_DOUBLE_EQ(without.data.GetHalfLaneWidthPixel(), 0);
}

TEST(LaneData, BackgroundModeAndSelection)
{
    Document d;
    Fill(d);
    LaneList& list = d.data.GetLanes();
    // Fill already chose mode 3, so this call must not touch the baselines; the next call with
    // mode 1 is a real change and deletes them.
    d.data.SetBkgMode(3);
    EXPECT_TRUE(list.GetLaneAt(0)->GetImgProfile(1)->HasBaseNodes()) << "the same mode";
    d.data.SetBkgMode(1);
    EXPECT_EQ(list.BaseCount(true), 0) << "a new method: every baseline goes";

    // A default MultipleIndex means that there is no single selected band. Fill selected a lane,
    // but that does not count as selecting a band.
    EXPECT_EQ(d.data.FindSelectedPeak(), MultipleIndex());
    list.GetLaneAt(2)->GetImgProfile(1)->PeakSelect(1, true, false);
    // The index names lane, channel and band in that order. As soon as a second band is selected,
    // the answer goes back to the default, even though both bands are valid.
    EXPECT_EQ(d.data.FindSelectedPeak(), MultipleIndex(2, 1, 1));
    list.GetLaneAt(0)->GetImgProfile(0)->PeakSelect(0, true, false);
    EXPECT_EQ(d.data.FindSelectedPeak(), MultipleIndex()) << "two selected bands";

    // Three bands become standards, and two of them, in lane 0 and in lane 2 channel 1, are also
    // selected. Counting with true takes all three; with false a standard counts if both the band
    // and its channel are selected, so the result goes from 0 to 1 once lane 2 channel 1 is
    // selected.
    list.GetLaneAt(0)->GetImgProfile(0)->PeakAt(0)->SetQStd(1);
    list.GetLaneAt(2)->GetImgProfile(1)->PeakAt(1)->SetQStd(2);
    list.GetLaneAt(2)->GetImgProfile(0)->PeakAt(0)->SetQStd(3);
    EXPECT_EQ(d.data.CountStds(true), 3);
    EXPECT_EQ(d.data.CountStds(false), 0) << "no selected standard in a selected channel";
    list.GetLaneAt(2)->SetSelected(1, true);
    EXPECT_EQ(d.data.CountStds(false), 1);

    d.data.SelectAtId(list.GetIdAt(2), false);
    // IsSelected takes the channel first and the lane second, with -1 for all channels.
    EXPECT_FALSE(d.data.IsSelected(-1, 2));
    // The selected band that is left is the one in lane 0, which was not touched by deselecting
    // lane 2.
    EXPECT_EQ(list.GetSelectedPeaksCount(), 1) << "the lane's bands went with it";
    d.data.SelectAtId(list.GetIdAt(0), true);
    EXPECT_TRUE(d.data.IsSelected(1, 0));
    // An unknown id must be ignored, and asking for lane 7 of three gives false.
    d.data.SelectAtId(99, true);
    EXPECT_FALSE(d.data.IsSelected(0, 7));

    EXPECT_EQ(d.data.GetDataMapAt(1, 1), &list.GetLaneAt(1)->GetImgProfile(1)->GetMap());
    EXPECT_EQ(d.data.GetDataMapAt(1, 2), nullptr);
    EXPECT_EQ(d.data.GetDataMapAtId(list.GetIdAt(2), 0),
              &list.GetLaneAt(2)->GetImgProfile(0)->GetMap());
    EXPECT_EQ(d.data.GetDataMapAtId(99, 0), nullptr);
    EXPECT_EQ(d.data.LaneOver(SV::T_POINT<short>(10, 50)), list.GetLaneAt(0));
    EXPECT_EQ(d.data.LaneOver(SV::T_POINT<short>(250, 280)), nullptr);
    // The region lies at 11 and the lane at 10, so a lane is found by overlap and need not match
    // the region exactly.
    EXPECT_EQ(d.data.LaneOver(d1test::VerticalRegion(11, 5, 90)), list.GetLaneAt(0));

    EXPECT_EQ(d.data.ChangeStudy(2), 0);
    EXPECT_TRUE(list.GetLaneAt(1)->HasSomeFlags(0x200));
    EXPECT_EQ(d.data.ChangeApply(LANE_IS_ANY), 0);
    EXPECT_EQ(list.GetApply(), LANE_IS_ANY);

    // Importing shares the finders and takes the list's settings, not its lanes.
    Document other(false);
    list.SetPeakMode(PEAK_POS_CENTROID);
    // The finders are shared, not copied: both documents point to the same lane finder afterwards,
    // so a setting changed through one shows in the other.
    other.data.ImportData(d.data);
    EXPECT_EQ(other.data.GetLaneSearchInfo(), d.data.GetLaneSearchInfo());
    EXPECT_EQ(other.data.GetLengthUnit().unit, XUNIT_MM);
    EXPECT_EQ(other.data.GetLanes().GetPeakMode(), PEAK_POS_CENTROID);
    EXPECT_EQ(other.data.GetLanes().GetCount(), 0);
}

// ------------------------------------------------- stages built once on reading

using d1test::ExpectSameBand;
using d1test::Same;

void ExpectSameStage(const ProfileData& a, const ProfileData& b, const char* what)
{
    // The counts must agree before memcmp runs, because it uses the length of a for both arrays.
    ASSERT_EQ(a.GetCount(), b.GetCount()) << what;
    // memcmp compares the bits, so it is stricter than ==: 0.0 and -0.0 differ, while a NaN equals
    // itself if its bits agree. Empty stages are caught first, so no null pointer can be handed to
    // memcmp.
    EXPECT_TRUE(a.GetCount() == 0 ||
                std::memcmp(a.YValues(), b.YValues(), a.GetCount() * sizeof(double)) == 0)
        << what;
    EXPECT_TRUE(Same(a.GetXMin(), b.GetXMin()) && Same(a.GetXMax(), b.GetXMax())) << what;
    EXPECT_TRUE(Same(a.GetYMin(), b.GetYMin()) && Same(a.GetYMax(), b.GetYMax())) << what;
    EXPECT_TRUE(Same(a.GetYGap(), b.GetYGap()) && Same(a.GetYSum(), b.GetYSum())) << what;
}

// A lane evaluation of random samples, baselines of a few nodes and bands
// (some reversed, reaching past the samples or background bands) in the
// work mode, view mode and smoothing of the seed.
void FillRandom(Document& d, unsigned seed)
{
    // Samples and bands follow from the seed, so a failing seed can be run again with the same
    // build.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    LaneList& list = d.data.GetLanes();
    // The remainders by 3 and by 4 are independent, so seeds 1 to 12 pair every channel count from
    // 1 to 3 with each of the four work modes. Odd seeds smooth with 3.5, even ones do not.
    const int channels = 1 + int(seed % 3);
    list.SetChannelCount(channels);
    list.SetRawSize(SV::T_SIZE<int32_t>(400, 400), DEllipse());
    const short modes[] = {WORKMODE_PROFILE, WORKMODE_RELATIV, WORKMODE_OD, WORKMODE_NORMALIZED};
    (void)list.SetWorkMode(modes[seed % 4]);
    (void)list.SetLaneViewMode(short(seed % 5));
    (void)list.SetSmoothWidth(seed % 2 ? 3.5 : 0.0, true);
    if (seed % 3 == 0) list.AddFlags(LANE_FLAG_VIEW_MINUS_BASE);
    // Three straight lanes at 20, 60 and 100 are followed by one radial lane, k = 3.
    for (int k = 0; k < 4; ++k) {
        std::shared_ptr<Lane> lane =
            k == 3 ? std::shared_ptr<Lane>(
                         std::make_shared<RadialLane>(d1test::RadialRegion(), "", channels))
                   : std::make_shared<LineLane>(d1test::VerticalRegion(20 + 40 * k, 0, 299, 3), "",
                                                channels);
        lane->SetId(list.NewId());
        lane->SetNumber(short(k + 1));
        for (int c = 0; c < channels; ++c) {
            ImgProfile& p = *lane->GetImgProfile(c);
            // Every channel gets its own length from 150 to 299 samples, so nothing can rely on
            // the profiles of a lane being equally long.
            const size_t n = 150 + size_t(rng() % 150);
            std::vector<double> y(n);
            for (size_t i = 0; i < n; ++i)
                y[i] = std::floor(40 + 200 * unit(rng) + 500 * std::sin(double(i) / 9.0 + k));
            p.SetData(y);
            BaseLine line;
            // The four nodes lie at the first sample, near the thirds and at the last sample; for
            // n = 151 that is 0, 50, 100 and 150.
            for (int m = 0; m < 4; ++m)
                line.GetNodeList().AddNode(
                    DNode(std::floor(double(n - 1) * m / 3.0), 20 + 60 * unit(rng)));
            if (p.SetBaseLine(line)) p.BuildBase();
            PeakList bands;
            for (int b = 0; b < 6; ++b) {
                // Starts range from -10 to n + 9 and ends from 5 before the start to 34 after it,
                // which yields the bands that are reversed or reach past the samples at either
                // side.
                const int32_t from = int32_t(rng() % (n + 20)) - 10;
                const int32_t to = from + int32_t(rng() % 40) - 5;
                Peak band(from, to, (from + to) / 2);
                if (b == 5) band.AddFlags(PEAK_FLAG_BKG);
                bands.AddPeak(band);
            }
            p.SetPeakList(bands);
        }
        list.AddLane(lane);
    }
}

// Lanes read from a file build their stages once, in LanesInit: their
// stages, bands and totals equal bit for bit those of lanes that were also
// built as they were taken in (in the list's work mode, then given its view
// and smoothing) before LanesInit built them again.
TEST(LaneData, ReadLanesBuildTheirStagesOnceAsWhenAlsoBuiltOnTakingIn)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Adds the seed to each failure message inside the loop, as the same checks run for all
        // twelve.
        SCOPED_TRACE(seed);
        Document d;
        FillRandom(d, seed);
        TempDir dir;
        const std::string path = dir / "eval";
        {
            XLoader w(path.c_str(), XLOAD_SAVE);
            ASSERT_EQ(w.Write(&d), XERR_NONE);
            w.Close();
        }
        Document once, twice;
        // Both documents read the same file, so whatever differs later comes from the extra
        // building and not from the input.
        for (Document* r : {&once, &twice}) {
            XLoader l(path.c_str(), XLOAD_LOAD);
            ASSERT_EQ(l.Read(r), XERR_NONE);
        }
        const LaneList& tl = twice.data.GetLanes();
        for (const LaneList::LanePtr& lane : tl) {
            // This is done to twice alone, and before LanesInit; once must go into LanesInit just
            // as it was read, or the comparison would prove nothing.
            lane->SetWorkMode(tl.GetWorkMode());
            for (int c = 0; c < tl.GetChannelCount(); ++c)
                lane->SetLaneViewMode(ProfileData(), tl.GetLaneViewMode(), tl.GetSmoothWidth(), c);
        }
        once.data.LanesInit();
        twice.data.LanesInit();
        const LaneList& a = once.data.GetLanes();
        ASSERT_EQ(a.GetCount(), 4);
        ASSERT_EQ(tl.GetCount(), 4);
        for (LaneIndex i = 0; i < 4; ++i) {
            const Lane& x = *a.GetLaneAt(i);
            const Lane& y = *tl.GetLaneAt(i);
            EXPECT_EQ(x.GetFlags(), y.GetFlags());
            ASSERT_EQ(x.GetChannelCount(), y.GetChannelCount());
            for (int c = 0; c < x.GetChannelCount(); ++c) {
                const ImgProfile& p = *x.GetImgProfile(c);
                const ImgProfile& q = *y.GetImgProfile(c);
                // Two empty stages would compare as equal, so the work and base stages are first
                // required to hold samples.
                ASSERT_GT(p.GetWorkData().GetCount(), 0u);
                ASSERT_GT(p.GetBaseData().GetCount(), 0u);
                ExpectSameStage(p.GetRawData(), q.GetRawData(), "raw");
                ExpectSameStage(p.GetWorkData(), q.GetWorkData(), "work");
                ExpectSameStage(p.GetViewData(), q.GetViewData(), "view");
                ExpectSameStage(p.GetSmoothData(), q.GetSmoothData(), "smooth");
                ExpectSameStage(p.GetBaseData(), q.GetBaseData(), "base");
                EXPECT_EQ(p.GetWorkMode(), q.GetWorkMode());
                EXPECT_TRUE(Same(p.GetSmoothWidth(), q.GetSmoothWidth()));
                ASSERT_EQ(p.GetPeakCount(), q.GetPeakCount());
                for (PeakIndex k = 0; k < PeakIndex(p.GetPeakCount()); ++k)
                    ExpectSameBand(*p.PeakAt(k), *q.PeakAt(k), "band " + std::to_string(k));
                // These reserved indexes lie outside the bands counted above, so the totals need a
                // loop of their own.
                for (PeakIndex k : {PEAK_TOTAL, PEAK_SUM, PEAK_REMAINDER})
                    ExpectSameBand(*p.PeakAt(k), *q.PeakAt(k), "total " + std::to_string(k));
            }
        }
    }
}

TEST(LaneData, TheEvaluationBenchmarksSetUpIsWhatItsLabelSays)
{
    // The lane evaluation benchmark's set-up (bench/lanes_setup.h), smaller:
    // every lane with its channels of samples, a baseline and bands; read
    // back as the module opens it, the same lanes with their base samples
    // built and the same band values.
    LanesSetup::Setup setup;
    setup.lanes = 3;
    setup.channels = 2;
    setup.samples = 600;
    setup.bands = 6;
    LanesSetup::Stored written;
    LanesSetup::Fill(written, setup);
    // The label follows from the set-up: 3 lanes of 2 channels are 6 profiles, and all 6 must have
    // their base samples built.
    const std::string label =
        "3 lanes, 6 profiles of 600 samples, 6 with base samples built, 6 bands a profile";
    EXPECT_EQ(LanesSetup::Describe(written), label);
    TempDir dir;
    const std::string path = dir / "bench";
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&written), XERR_NONE);
        w.Close();
    }
    LanesSetup::Stored back;
    ASSERT_EQ(LanesSetup::Read(path, back), XERR_NONE);
    // Describing the lanes again after reading shows that the base samples are there on this side
    // too, before they are compared one by one.
    EXPECT_EQ(LanesSetup::Describe(back), label);
    const LaneList& a = written.graph.GetLanes();
    const LaneList& b = back.graph.GetLanes();
    ASSERT_EQ(b.GetCount(), a.GetCount());
    for (LaneIndex i = 0; i < a.GetCount(); ++i)
        for (int c = 0; c < setup.channels; ++c) {
            const ImgProfile& p = *a.GetLaneAt(i)->GetImgProfile(c);
            const ImgProfile& q = *b.GetLaneAt(i)->GetImgProfile(c);
            ExpectSameStage(p.GetBaseData(), q.GetBaseData(), "base");
            for (PeakIndex k = 0; k < PeakIndex(setup.bands); ++k)
                ExpectSameBand(*p.PeakAt(k), *q.PeakAt(k), "band " + std::to_string(k));
        }
}

} // namespace VEXA_UNITY_ID
} // namespace
