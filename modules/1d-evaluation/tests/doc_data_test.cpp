// The 1D profile document's part of an evaluation: its binding to the grey
// image, the work modes of a read evaluation, the lane width, the band
// matrix, background regions and level, alignment, paste, the logarithmic
// bound, and its stored form read back by an independent lister of the
// tagged format.
#include "base/persist/loader.h"
#include "data1d/baseline/base_line.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/img_profile.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/search/search_info.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "modules/1d-evaluation/tests/d1_fixture.h"
#include "overlay/text/text_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using d1test::S;
using P = SV::T_POINT<int32_t>;

// Exercises the lane part of an evaluation directly, without a window. A test writes a gel image,
// gets an evaluation bound to it from NewData, takes the part with Lanes and mostly fills it with
// flat lanes made by hand, whose constant samples let expected values be worked out on paper.
// Results are read from the lanes and profiles, from the messages the recorder extension received
// and from the texts shown to the user. The last test sends the part through a file, to an outside
// lister and into a second evaluation.
class DocData : public d1test::D1Test
{
protected:
    // A vertical lane of `channels` flat profiles of n samples at `level`,
    // every profile selected.
    static std::shared_ptr<LineLane> FlatLane(int x, int channels, double level = 10.0,
                                              size_t n = 60)
    {
        // Both end nodes belong to the lane, so rows 0 to n - 1 give n samples: the default 60
        // ends at row 59. The half width 2 makes it 2 * 2 + 1 = 5 pixels wide.
        LineLaneRegion region(P(x, 0), P(x, int32_t(n) - 1), 2, 0, LANE_VERTICAL);
        (void)region.InitLength(nullptr);
        // The samples are set by hand and not taken from the image, so the region has no largest
        // pixel value unless a test sets one.
        auto lane = std::make_shared<LineLane>(region, "", channels);
        for (int c = 0; c < channels; ++c)
            lane->GetImgProfile(c)->SetData(std::vector<double>(n, level));
        // Channel -1 addresses all profiles of the lane; a channel number changes that one alone.
        lane->SetSelected(-1, true);
        return lane;
    }
    static std::vector<std::pair<int, int>> Bands(const ImgProfile& p)
    {
        // Start and end are both inside the band, so a band of width 5 from 10 reads {10, 14}.
        std::vector<std::pair<int, int>> out;
        for (const Peak& b : p.GetPeakList())
            out.emplace_back(b.GetStart(), b.GetEnd());
        return out;
    }
};

TEST_F(DocData, BindsToTheGreyImageOfItsEvaluation)
{
    XData* data = NewData(WriteGel("gel.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    ASSERT_NE(lanes, nullptr);
    EXPECT_FALSE(lanes->HasData()) << "no lane yet";
    EXPECT_EQ(lanes->GetLanes().GetRawSize(), (SV::T_PAIR<int32_t>(120, 200)));
    EXPECT_EQ(lanes->GetLanes().GetChannelCount(), 1);
    EXPECT_TRUE(lanes->GetLanes().GetChannelInfo(0).name.IsEmpty());
    EXPECT_EQ(lanes->GetActivityUnit(), Image(data)->GetImageRawData()->GetActivityUnit());
    EXPECT_EQ(lanes->GetInitDataState(), LaneDocData::INIT_IDLE);
    // The image may have other overlay clients, so one client that has both the type 2000 and this
    // part's handler is enough.
    bool registered = false;
    for (const ImgOverlayClient& c : Image(data)->GetOverlayManager().GetClients())
        registered |= c.GetType() == 2000 && c.GetLink() == lanes->GetOverlayHandler();
    EXPECT_TRUE(registered) << "the lane overlays' events reach the document data";
    EXPECT_EQ(lanes->GetGraphFlags(), 5);
    // GetData returns void*, so the cast back is right only if the part hands out exactly a
    // LaneDocData pointer. A pointer to one of its bases could have another address, which the
    // comparison would show.
    EXPECT_EQ(static_cast<LaneDocData*>(data->GetData(20)), lanes) << "the part is its own data";

    lanes->GetLanes().AddLane(FlatLane(10, 1));
    EXPECT_TRUE(lanes->HasData());
}

TEST_F(DocData, AReadEvaluationSetsTheImageInterpretationOfItsWorkMode)
{
    const std::string tiff = WriteGel("modes.tif", d1test::StandardGel());
    struct Case
    {
        short before;
        INITDATA_ACCESS access;
        short interpretation; // -1: unchanged
        short after;
    };
    // Loading turns the work modes 0 to 4 into 5, 6 or 7 and moves what they meant into the
    // image's interpretation; 5 and 8 stay as they are. For a new evaluation mode 3 still becomes
    // 6, but the image is left alone.
    const Case cases[] = {
        {0, INITDATA_LOADED, 2, 5},  {1, INITDATA_LOADED, 3, 5},  {2, INITDATA_LOADED, 1, 6},
        {3, INITDATA_LOADED, 0, 6},  {4, INITDATA_LOADED, 2, 7},  {3, INITDATA_NEW, -1, 6},
        {5, INITDATA_LOADED, -1, 5}, {8, INITDATA_LOADED, -1, 8},
    };
    for (const Case& c : cases) {
        // A new evaluation for each case keeps the interpretation set by one case out of the next.
        XData* data = NewData(tiff);
        LaneDocData* lanes = Lanes(data);
        (void)lanes->ChangeWorkMode(c.before);
        GrayScaleImage* image = Image(data);
        // Taken after the work mode is changed, so what is compared later is the effect of
        // InitData alone.
        const short original = image->GetDataInterpretation();
        // What the format can give at all, asked of a second copy.
        short expected = original;
        if (c.interpretation >= 0) {
            // An image can refuse an interpretation. The probe is a separate copy of the same
            // file, so asking it does not disturb the image under test; on refusal the original
            // interpretation is expected to remain.
            d1test::ImageFile probe(tiff, false);
            if (probe.image.SetDataInterpretation(c.interpretation)) expected = c.interpretation;
        }
        // NewData has already initialised the evaluation as a new one. This second call runs the
        // document's step again with the access of the case.
        doc->InitData(*data, c.access);
        EXPECT_EQ(lanes->GetWorkMode(), c.after) << "work mode " << c.before;
        EXPECT_EQ(image->GetDataInterpretation(), expected) << "work mode " << c.before;
    }
}

TEST_F(DocData, TheProfileWidthOfANewEvaluationIsTheLaneFinderWidth)
{
    // n = floor(width / s + 0.5) pixels, the half width (n - 1) / 2.
    XData* data = NewData(WriteGel("w.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    // The width 1.0 set here must give way to the stored key: at 0.1 per pixel it would give 10
    // pixels and a half width of 4.5, not 9.5.
    lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(1.0, 0));
    struct Case
    {
        double pixelSize;
        const char* width;
        double half;
    };
    // 2.0 / 0.1 is 20 pixels and (20 - 1) / 2 = 9.5; 0.75 / 0.1 = 7.5 rounds up to 8 and gives
    // 3.5; 2.0 / 1.0 is 2 pixels and gives 0.5.
    for (const Case& c : {Case{0.1, "2.0", 9.5}, Case{0.1, "0.75", 3.5}, Case{1.0, "2.0", 0.5}}) {
        lanes->SetResolution(c.pixelSize);
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String("ProfileWidth"), SV::String(c.width));
        // The half width is worked out during this call, so the resolution and the key must be in
        // place before it.
        lanes->InitData(*data, INITDATA_NEW);
        EXPECT_EQ(lanes->GetHalfLaneWidthPixel(), c.half) << c.width << " at " << c.pixelSize;
    }
}

TEST_F(DocData, ABandMatrixAddsBandsToEverySelectedProfile)
{
    XData* data = NewData(WriteGel("m.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    struct Case
    {
        double start, width, gap;
        int32_t count;
        std::vector<std::pair<int, int>> bands;
    };
    // Bands start width + gap apart and end at start + width - 1: with 5 and 2 the starts are 10,
    // 17 and 24, and the first band ends at 14.
    const Case cases[] = {
        {10, 5, 2, 3, {{10, 14}, {17, 21}, {24, 28}}},
        {10, 5, 2, 0, {}},
        // No width leaves no sample: no band (not one that ends before it starts).
        {10, 0, 3, 4, {}},
    };
    for (const Case& c : cases) {
        lanes->GetLanes().Clear();
        // Three profiles cover both ways of being left out: channel 1 of a lane whose channel 0 is
        // selected, and a lane with nothing selected. Channel 0 of the first lane is the one that
        // gets bands.
        auto shown = FlatLane(10, 2);
        auto hidden = FlatLane(30, 1);
        hidden->SetSelected(-1, false);
        shown->SetSelected(1, false);
        lanes->GetLanes().AddLane(shown);
        lanes->GetLanes().AddLane(hidden);
        PeakMatrixInfo m;
        m.start = c.start;
        m.width = c.width;
        m.gap = c.gap;
        m.count = c.count;
        lanes->CreatePeakMatrix(&m);
        EXPECT_EQ(Bands(*shown->GetImgProfile(0)), c.bands) << c.start << " " << c.width;
        EXPECT_TRUE(Bands(*shown->GetImgProfile(1)).empty()) << "an unselected profile";
        EXPECT_TRUE(Bands(*hidden->GetImgProfile(0)).empty()) << "an unselected lane";
    }
}

TEST_F(DocData, TheBackgroundLevelIsTheCommonLevelOfTheSelectedBaselines)
{
    XData* data = NewData(WriteGel("b.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    struct Case
    {
        BKGMODE mode;
        const char* unit;
        std::vector<double> levels; // one lane per level; NaN: no baseline
        bool selected;
        double expected;
    };
    const double none = std::nan("");
    // The level is stored per second, so 4 reads as 4 * 60 = 240 in "cpm". 1e100 is the answer
    // when there is no common level: the baselines differ, no lane is selected, or the mode is not
    // 3. A lane without a baseline does not count, so {4, none} still gives 4.
    const Case cases[] = {
        {3, "counts", {4, 4}, true, 4},      {3, "cpm", {4, 4}, true, 240},
        {3, "counts", {4, 5}, true, 1e100},  {3, "counts", {4, none}, true, 4},
        {3, "counts", {4, 4}, false, 1e100}, {3, "cpm", {4, 4}, false, 1e100},
        {2, "counts", {4, 4}, true, 1e100},  {1, "cpm", {4, 4}, true, 1e100},
    };
    for (const Case& c : cases) {
        lanes->GetLanes().Clear();
        lanes->SetBkgMode(c.mode);
        lanes->SetActivityUnit(SV::String(c.unit));
        int x = 10;
        for (double level : c.levels) {
            auto lane = FlatLane(x += 10, 1);
            if (!std::isnan(level)) {
                ASSERT_TRUE(BaselineFromLevel(lane->GetImgProfile(0).get(), level));
            }
            lane->SetSelected(-1, c.selected);
            lanes->GetLanes().AddLane(lane);
        }
        // An exact comparison works because 1e100 is a marker and the other levels are small whole
        // numbers.
        EXPECT_EQ(lanes->GetBkgLevel(), c.expected) << c.unit << " mode " << c.mode;
    }
}

TEST_F(DocData, ChangingTheBackgroundLevel)
{
    // "cpm" levels are per second in the profiles; in work mode 8 the level
    // is divided by the lane region's largest value, and a region that has
    // none (never sampled) keeps its baseline instead of dividing by zero.
    XData* data = NewData(WriteGel("c.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    lanes->SetBkgMode(3);
    lanes->SetActivityUnit(SV::String("cpm"));
    auto sampled = FlatLane(10, 1);
    // The largest value of the region is the sum across the lane: five pixels of 8 make 40. The
    // second lane gets no such value, which is the case that must not divide.
    sampled->GetLaneRegion().SetMaxPixelValue(8.0); // largest value (2 * 2 + 1) * 8 = 40
    auto unsampled = FlatLane(30, 1);
    lanes->GetLanes().AddLane(sampled);
    lanes->GetLanes().AddLane(unsampled);
    // Cleared so that the count below covers this one change. A single message 1016 is expected
    // although two lanes are changed.
    recorder->messages.clear();
    lanes->ChangeBkgLevel(120);
    // 120 per minute is 120 / 60 = 2 per second. No division by the region's maximum takes place
    // yet, so both lanes get the same level.
    EXPECT_EQ(sampled->GetImgProfile(0)->GetBaseData().Y(0), 2.0);
    EXPECT_EQ(unsampled->GetImgProfile(0)->GetBaseData().Y(0), 2.0);
    EXPECT_EQ(recorder->Of(1016).size(), 1u);

    (void)lanes->ChangeWorkMode(LaneDocData::WORKMODE_NORMALIZED);
    lanes->ChangeBkgLevel(240);
    // Reads the level from the first baseline node, the value the baseline is built from, and not
    // from the computed curve.
    const auto level = [](const std::shared_ptr<LineLane>& lane) {
        return lane->GetImgProfile(0)->GetBaseLine().GetNodeList().NodeY(0);
    };
    // 240 / 60 = 4 per second, then divided by the region's 40.
    EXPECT_EQ(level(sampled), 0.1) << "4 / 40";
    // The 2.0 is what the change to 120 left there. The loop below also goes through the computed
    // curve, where a division by zero would show as an infinite value or NaN.
    EXPECT_EQ(level(unsampled), 2.0) << "no maximum: unchanged";
    for (double v : unsampled->GetImgProfile(0)->GetBaseData().Y())
        EXPECT_TRUE(std::isfinite(v));

    lanes->SetBkgMode(1);
    lanes->ChangeBkgLevel(600);
    EXPECT_FALSE(sampled->GetImgProfile(0)->HasBaseNodes()) << "a new mode drops the baselines";
    EXPECT_FALSE(unsampled->GetImgProfile(0)->HasBaseNodes()) << "and mode 1 sets none";
}

TEST_F(DocData, BackgroundRegionsRebuildTheBaselinesOfTheProfilesWithSelectedBands)
{
    XData* data = NewData(WriteGel("r.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    auto lane = FlatLane(10, 3);
    // All three channels get the same band, so the selection made next is the only difference
    // between them.
    for (int c = 0; c < 3; ++c)
        (void)lane->GetImgProfile(c)->AddPeak(Peak(20, 30, 25), ADD_OVERLAP);
    // Selecting in the last channel shows that every channel of a lane is looked at and that the
    // baseline goes to the profile that owns the band, not to the first one.
    lane->GetImgProfile(2)->PeakSelect(0, true, true);
    lanes->GetLanes().AddLane(lane);
    recorder->messages.clear();
    lanes->ChangeBkgRegions(true);
    EXPECT_TRUE(lane->GetImgProfile(2)->GetPeakList().HasBkg());
    EXPECT_TRUE(lane->GetImgProfile(2)->HasBaseNodes()) << "channel 2's baseline from its region";
    for (int c : {0, 1}) {
        EXPECT_FALSE(lane->GetImgProfile(c)->GetPeakList().HasBkg()) << c;
        EXPECT_FALSE(lane->GetImgProfile(c)->HasBaseNodes()) << c;
    }
    EXPECT_EQ(recorder->Of(1016).size(), 1u) << "one message for the change";
    // One profile out of three with a region, and one with a baseline, is enough for these to be
    // true.
    EXPECT_TRUE(lanes->HasBkgRegions());
    EXPECT_TRUE(lanes->HasBaseLines());

    // With the band unselected the call has no profile to work on, so it must not announce a
    // change either.
    lane->GetImgProfile(2)->PeakSelect(0, false, true);
    recorder->messages.clear();
    lanes->ChangeBkgRegions(false);
    EXPECT_TRUE(recorder->Of(1016).empty()) << "no selected band: nothing rebuilt";
}

TEST_F(DocData, AligningAsksTheExtensionsForEachKindAndSkipsTheOnesTheyTake)
{
    // Kinds 2, 3 and 14 in this order, the flag above them. A horizontal
    // lane too long to be resampled makes the document's own alignment of
    // kind 3 fail: shown under "Align profiles", the view mode stays 4. An
    // extension that answers for kind 3 takes that kind: no failure.
    XData* data = NewData(WriteGel("a.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    // The lane runs from x = 0 to 300000000 although the image is 120 pixels wide. Its length is
    // what makes the resampling fail; the 100 samples set below keep the profile itself small.
    LineLaneRegion across(P(0, 40), P(300000000, 40), 2, 0, LANE_HORIZONTAL);
    (void)across.InitLength(nullptr);
    auto horizontal = std::make_shared<LineLane>(across, "", 1);
    horizontal->GetImgProfile(0)->SetData(std::vector<double>(100, 3.0));
    horizontal->SetSelected(-1, true);
    lanes->GetLanes().AddLane(horizontal);
    for (bool taken : {false, true}) {
        recorder->commands.clear();
        messages.clear();
        // The value carries the kind in its low 16 bits and a flag in bit 16, so 0x10003 & 0xFFFF
        // is 3. A result other than 0 tells the document that the extension has done that kind.
        recorder->answer = [taken](int command, XParam value) -> XParam {
            return taken && command == 1009 && (value & 0xFFFF) == 3 ? 1 : 0;
        };
        (void)lanes->ChangeViewMode(0, false);
        const XERROR result = lanes->ChangeViewMode(4, true);
        std::vector<XParam> asked;
        // The recorder keeps a command's number in the field named message. Other commands may
        // arrive during the change, so they are filtered out.
        for (const auto& c : recorder->commands)
            if (c.message == 1009) asked.push_back(c.value);
        // Holds in both rounds: the view mode is kept even when an alignment fails.
        EXPECT_EQ(lanes->GetLanes().GetLaneViewMode(), 4);
        if (taken) {
            EXPECT_EQ(result, XERR_NONE);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(asked, (std::vector<XParam>{0x10002, 0x10003, 0x1000E}));
        } else {
            EXPECT_EQ(result, XERR_MEMORY);
            // The extension answered 0, so the document did the alignments itself. Kind 2 passed,
            // kind 3 ran out of memory, and kind 14 was not asked for any more.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "Align profiles:\nOut of memory");
            EXPECT_EQ(asked, (std::vector<XParam>{0x10002, 0x10003})) << "the failed kind ends it";
        }
    }
    // Without an answer function the recorder returns 0 for whatever commands are still sent while
    // the fixture is taken down.
    recorder->answer = nullptr;
}

TEST_F(DocData, PastingLanes)
{
    XData* data = NewData(WriteGel("p.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    auto lane = FlatLane(10, 1);
    // The number chooses what the paste does: 2 adds lanes, while 1 and 3 leave the list as it
    // was, for a single lane and for a list alike.
    lanes->PasteData(lane.get(), 1);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0) << "mode 1 refreshes only";
    lanes->PasteData(lane.get(), 3);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 0);
    lanes->PasteData(lane.get(), 2);
    ASSERT_EQ(lanes->GetLanes().GetCount(), 1);
    // The list must hold its own copy, so later changes to the source lane do not reach the
    // evaluation.
    EXPECT_NE(lanes->GetLanes().GetLaneAt(0), lane) << "a clone";

    LaneList source;
    // The unselected lane sits between two selected ones, so a paste that stops at it, or ignores
    // the selection, gives a wrong count. One lane is there already and two are added, which makes
    // 3.
    source.AddLane(FlatLane(20, 1));
    auto unselected = FlatLane(30, 1);
    unselected->SetSelected(-1, false);
    source.AddLane(unselected);
    source.AddLane(FlatLane(40, 1));
    lanes->PasteData(&source, 1);
    lanes->PasteData(&source, 3);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 1);
    lanes->PasteData(&source, 2);
    EXPECT_EQ(lanes->GetLanes().GetCount(), 3) << "the selected lanes of the list";
}

TEST_F(DocData, TheLogarithmicBoundStartsAtTheSmallestPositiveValueShown)
{
    XData* data = NewData(WriteGel("l.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    // 1e-10 is the bound used when no positive value can be found, since a logarithmic axis cannot
    // start at zero.
    EXPECT_EQ(lanes->GetLogBound().Bottom(), 1e-10) << "no profile";
    auto a = FlatLane(10, 1);
    a->GetImgProfile(0)->SetData({0.5, 0.7, 3.0});
    auto b = FlatLane(20, 1);
    b->GetImgProfile(0)->SetData({0.0, 0.002, 9.0});
    lanes->GetLanes().AddLane(a);
    lanes->GetLanes().AddLane(b);
    // The smallest value of both profiles together counts, with zero passed over: 0.002 of the
    // second is below 0.5 of the first.
    EXPECT_DOUBLE_EQ(lanes->GetLogBound().Bottom(), 0.002);
    // The first profile still has 0.5 as its smallest positive value, yet the second one, with
    // none, brings the whole bound down to 1e-10.
    b->GetImgProfile(0)->SetData({0.0, -1.0});
    EXPECT_EQ(lanes->GetLogBound().Bottom(), 1e-10) << "a profile without a positive value";
}

// What the lister prints for a path, or "missing".
std::string At(const std::map<std::string, std::string>& entries, const std::string& path)
{
    // A path that is not there becomes a readable word, so a failed comparison prints it and the
    // test goes on to the other tags.
    const auto it = entries.find(path);
    return it == entries.end() ? std::string("missing") : it->second;
}

TEST_F(DocData, TheStoredFormReadsBackAndAnIndependentListerSeesItsTags)
{
    XData* data = NewData(WriteGel("s.tif", d1test::StandardGel()));
    LaneDocData* lanes = Lanes(data);
    lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(4.5, 0x2019));
    lanes->SetPeakSearchInfo(std::make_shared<PeakSearchInfo>());
    lanes->SetBaseSearchInfo(std::make_shared<BaseSearchInfo>());
    lanes->SetBkgMode(2);
    lanes->SetText(SV::String("gel of three lanes"));
    auto lane = FlatLane(30, 1, 5.0, 40);
    // Replaces the flat samples by four known ones with the sum 1 + 2 + 3 + 4.5 = 10.5, which the
    // lister's line "samples 4 10.5" is matched against later.
    lane->GetImgProfile(0)->SetData(std::vector<double>{1, 2, 3, 4.5});
    lanes->GetLanes().AddLane(lane);
    lanes->SetBoundsOfLabelsOnImage(SV::T_RECTANGLE<int32_t>(3, 4, 50, 60));
    RegionLabelFormat lanesOnImage = lanes->GetLabel(LaneGraphData::LABEL_IMAGE_LANES);
    lanesOnImage.SetColumnsAsString(SV::String("1"));
    lanes->SetLabel(LaneGraphData::LABEL_IMAGE_LANES, lanesOnImage);
    // Called after the text, the lane and the label format are set. It leaves one annotation
    // overlay, which the stored form must carry too.
    lanes->UpdateLegends();
    ASSERT_EQ(lanes->GetAnnotationOverlays()->size(), 1u) << "the legend";

    // A root object for the loader that passes registration on to the part. The same structure
    // serves writing and reading, and it does not own the part, which belongs to its evaluation.
    struct Stored : XLoadData
    {
        LaneDocData* part;
        void Registrate(XLoadList* list, short mode, void* user) override
        {
            part->Registrate(list, mode, user);
        }
    };
    const std::string file = dir / "part.bin";
    Stored out;
    out.part = lanes;
    {
        // The block closes and destroys the writer before the lister, a separate program, opens
        // the file.
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&out), XERR_NONE);
        (void)writer.Close();
    }
    std::string error;
    const auto entries = d1test::TaggedEntries(file, &error);
    ASSERT_FALSE(entries.empty()) << error;
    // The lister prints the entry's type number first and its value after it, so these comparisons
    // check the stored type as well as the content.
    EXPECT_EQ(At(entries, "702.0"), "5 " + std::to_string(lanes->LaneData::GetFlags()));
    EXPECT_EQ(At(entries, "719.0"),
              "14 text " + lanes->GetLaneSearchInfo()->GetParameter().StdString());
    // The peak and baseline search settings are checked for presence alone, since their texts are
    // not fixed by this test.
    EXPECT_NE(At(entries, "717.0"), "missing");
    EXPECT_NE(At(entries, "718.0"), "missing");
    EXPECT_EQ(At(entries, "710.0"), "4 1");
    EXPECT_EQ(At(entries, "711.0"), "4 1");
    EXPECT_EQ(At(entries, "716.0"), "4 2");
    EXPECT_EQ(At(entries, "713.0"), "3 gel of three lanes");
    EXPECT_NE(At(entries, "701.0"), "missing") << "the lane list";
    for (const char* label : {"806.0", "807.0", "808.0", "809.0"})
        EXPECT_NE(At(entries, label), "missing") << label;
    EXPECT_EQ(At(entries, "810.0"), "11 3 4 50 60");
    // Only the type number is compared, because the value describes nested content. A missing
    // entry would give "mis" and fail as well.
    EXPECT_EQ(At(entries, "901.0").substr(0, 3), "15 ") << "the annotations, nested";
    bool samples = false;
    // The samples lie somewhere below the lane list, so every path starting with "701.0/" is tried
    // without fixing the levels in between.
    for (const auto& [path, value] : entries)
        samples |= path.rfind("701.0/", 0) == 0 && value == "14 samples 4 10.5";
    EXPECT_TRUE(samples) << "the profile's samples inside the lane list";

    // Reading into the part of another evaluation shows that the values come from the file and not
    // from the part that was written.
    XData* other = NewData(WriteGel("t.tif", d1test::StandardGel()));
    LaneDocData* back = Lanes(other);
    back->SetLaneSearchInfo(std::make_shared<LaneSearchInfo>(0.0, 0));
    Stored in;
    in.part = back;
    {
        XLoader reader(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&in), XERR_NONE);
    }
    EXPECT_EQ(back->GetLanes().GetCount(), 1);
    EXPECT_EQ(back->GetBkgMode(), 2);
    EXPECT_EQ(back->GetText(), SV::String("gel of three lanes"));
    EXPECT_EQ(back->GetBoundsOfLabelsOnImage(), SV::T_RECTANGLE<int32_t>(3, 4, 50, 60));
    // Still one: the legend read from the file must not be joined by a second one made on loading.
    EXPECT_EQ(back->GetAnnotationOverlays()->size(), 1u);
    // The column text "1" set before saving comes back as the selection of column 1.
    EXPECT_EQ(back->GetLabel(LaneGraphData::LABEL_IMAGE_LANES).GetColumnSelection(),
              std::vector<unsigned short>{1});
}

} // namespace VEXA_UNITY_ID
} // namespace
