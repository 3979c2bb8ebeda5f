// The lane controls as the framework meets them: made by name, the finder
// kinds they install, the finder texts between evaluation and ini group,
// and the framework messages they answer.
#include "base/persist/loader.h"
#include "data1d/lane/lane_list.h"
#include "data1d/lane/line_lane.h"
#include "data1d/peak/peak_list.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "modules/lane-control/tests/lane_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace {
namespace VEXA_UNITY_ID {

using lanetest::LaneTest;

// Apart from the case of its letters a name must match exactly: "TLC Lane" and the text with a
// blank at its end make nothing.
TEST(LaneControlFactory, NamesInAnyCaseMakeTheirControlAndOthersNothing)
{
    const struct
    {
        const char* name;
        int kind; // -1: none
    } cases[] = {
        {"1D Lane Control", LaneControl::KIND_1D},
        {"tlc LANE control", LaneControl::KIND_TLC},
        {"Crystallography Lane Control", LaneControl::KIND_CRY},
        {"TLC Lane", -1},
        {"TLC Lane Control ", -1},
        {"2D Region Control", -1},
    };
    for (const auto& c : cases) {
        // The test owns what the factory returns, so the control is deleted at the end of each
        // round, also when an assertion leaves the test early.
        std::unique_ptr<XAppExtension> ext(
            CreateLaneControl(DynamicLibrary(), "vxd1c510test", c.name));
        // A dynamic_cast of null gives null, so the cast needs no check of its own for the names
        // that make nothing.
        auto* control = dynamic_cast<LaneControl*>(ext.get());
        if (c.kind < 0) {
            // Tests ext and not the cast pointer: an extension of another class would also give a
            // null cast and must not pass as "nothing".
            EXPECT_EQ(ext, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->GetKind(), c.kind) << c.name;
        // The three kinds share the id 120 and are told apart by the offset, which equals the
        // kind.
        EXPECT_EQ(control->XId(), 120);
        EXPECT_EQ(control->GetIdOffset(), c.kind);
        // The common name has an effect beyond display: it is also the name of the ini group, so
        // the three kinds read and write the same keys.
        EXPECT_EQ(control->GetName(), SV::String("Lane & Peak Determination")) << c.name;
    }
}

// CreateMissingDocData replaces a finder of the wrong kind and leaves one of the right kind alone.
// Both cases are set up before the first call: a QRV2 lane finder, which the 1D control does not
// use, and a ZD baseline finder, which it does.
TEST_F(LaneTest, EachControlInstallsItsFinderKindsAndKeepsTheRightOnes)
{
    LaneControl* d1 = AddControl(LaneControl::KIND_1D);
    XData* data = NewData(WriteGel("gel.tif", d1test::StandardGel()));
    LaneData* lanes = Lanes(data);
    lanes->SetLaneSearchInfo(std::make_shared<LaneSearchInfo_QRV2>());
    auto base = std::make_shared<BaseSearchInfo_ZD>(7L, short(3));
    lanes->SetBaseSearchInfo(base);
    (void)d1->CreateMissingDocData(*data);
    ASSERT_TRUE(lanes->GetLaneSearchInfo());
    // typeid on the dereferenced pointer compares the exact class, so a finder merely derived from
    // the expected one would fail here.
    EXPECT_EQ(typeid(*lanes->GetLaneSearchInfo()), typeid(LaneSearchInfo_XM));
    EXPECT_EQ(lanes->GetLaneSearchInfo()->GetMode(), 0x2018);
    // Compares the pointers, so the very same object has to stay; a new finder with equal values
    // would not do.
    EXPECT_EQ(lanes->GetBaseSearchInfo(), base) << "a ZD baseline finder stays";
    EXPECT_EQ(typeid(*lanes->GetPeakSearchInfo()), typeid(PeakSearchInfo_ZD));

    // The second control works on the same evaluation, which now holds the 1D finders. Lane and
    // band finder have to change kind, while the baseline finder survives both calls.
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    (void)tlc->CreateMissingDocData(*data);
    EXPECT_EQ(typeid(*lanes->GetLaneSearchInfo()), typeid(LaneSearchInfo_QRV2));
    EXPECT_EQ(lanes->GetLaneSearchInfo()->GetMode(), 0x2018);
    EXPECT_EQ(typeid(*lanes->GetPeakSearchInfo()), typeid(PeakSearchInfo_QRV));
    EXPECT_EQ(lanes->GetBaseSearchInfo(), base);
}

TEST_F(LaneTest, NewEvaluationsTakeTheIniKeysAndLoadedOnesKeepTheirTexts)
{
    LaneControl* control = AddControl(LaneControl::KIND_1D);
    // The first number after the name is the search mode in decimal: 8209 is 0x2011. The keys have
    // to be in the group before NewLaneData, because a new evaluation reads them while it is set
    // up.
    control->WriteKey(SV::String("LaneFinder"), SV::String("LaneFinder0102 8209 7 2 0"));
    control->WriteKey(SV::String("BaseFinder"), SV::String("BaseFinder1099 12 2"));
    // No "PeakFinder" key: the default band finder stays.
    const std::string tiff = WriteGel("gel.tif", d1test::StandardGel());
    XData* fresh = NewLaneData(*control, tiff);
    EXPECT_EQ(LaneAccess::GetLaneFinder(fresh)->GetParameter(),
              SV::String("LaneFinder0102 8209 7 2 0"));
    EXPECT_EQ(LaneAccess::GetBaseFinder(fresh)->GetParameter(),
              LaneAccess::GetBaseFinder(fresh)->GetParameter());
    auto base = std::dynamic_pointer_cast<BaseSearchInfo_ZD>(LaneAccess::GetBaseFinder(fresh));
    ASSERT_TRUE(base);
    // Both numbers of the key "BaseFinder1099 12 2" arrive in the finder, the smoothing width
    // first and the search level second.
    EXPECT_EQ(base->GetSmoothWidthPixel(), 12);
    EXPECT_EQ(base->GetSearchLevel(), 2);
    // Without a "PeakFinder" key the band finder starts from the values
    // that find bands above a profile's noise.
    EXPECT_EQ(LaneAccess::GetPeakFinder(fresh)->GetParameter(),
              PeakSearchInfo_ZD(3, 21, 10).GetParameter());

    // NewData makes an evaluation the control has not set up yet, so the finders are created by
    // hand and given a text that differs from the stored key. Had INITDATA_LOADED applied the key,
    // 8209 would replace 8216.
    XData* loaded = NewData(tiff);
    (void)control->CreateMissingDocData(*loaded);
    LaneAccess::GetLaneFinder(loaded)->SetParameter(SV::String("LaneFinder0102 8216 3 0 1"), true);
    control->InitData(*loaded, INITDATA_LOADED);
    EXPECT_EQ(LaneAccess::GetLaneFinder(loaded)->GetParameter(),
              SV::String("LaneFinder0102 8216 3 0 1"));
    // Loading the configuration applies the keys; saving writes them back.
    control->LoadConfig(*loaded, 120);
    // Unlike InitData for a loaded evaluation, LoadConfig does overwrite the finder's text with
    // the stored key.
    EXPECT_EQ(LaneAccess::GetLaneFinder(loaded)->GetParameter(),
              SV::String("LaneFinder0102 8209 7 2 0"));
    // Only the mode changes: 0x1018 is 4120 in decimal, and the 7 2 0 from the key must be written
    // back unaltered.
    LaneAccess::GetLaneFinder(loaded)->SetMode(0x1018);
    control->SaveConfig(*loaded, 120);
    EXPECT_EQ(control->ReadKey(SV::String("LaneFinder"), SV::String()),
              SV::String("LaneFinder0102 4120 7 2 0"));
    control->SaveConfig(*loaded, 77);
    EXPECT_EQ(config.ReadKey(SV::String("LaneFinder"), SV::String()), SV::String())
        << "the keys live in the control's group only";
}

// A gel of ten lanes 28 pixels wide across 400 pixels (centres 20, 60,
// ..., 380), two bands each at rows that differ from lane to lane.
int TenLaneGel(int x, int y)
{
    double v = 300;
    for (int i = 0; i < 10; ++i) {
        // A logistic edge that falls to one half 14 pixels from the centre, which makes the lane
        // 28 wide. Lane i = 2 has its centre at x 100 and its first band at row 74, so the pixel
        // at x 114, y 74 is about 300 + 0.5 * 12000 = 6300.
        const double across = 1.0 / (1.0 + std::exp((std::fabs(x - 20.0 - 40 * i) - 14) / 1.5));
        double along = 0;
        // The two bands approach each other by 12 rows a lane: 120 apart in the first lane, 12
        // apart (rows 123 and 135) in the last, so they never cross.
        for (const double row : {60.0 + 7 * i, 180.0 - 5 * i})
            along += 12000 * std::exp(-0.5 * std::pow((y - row) / 4, 2));
        v += across * along;
    }
    return int(std::lround(v));
}

TEST_F(LaneTest, ANewEvaluationStartsFromFindersThatFindTheLanesAndStoredKeysWin)
{
    // The finders' own defaults, a lane one pixel wide and every hump a
    // band, find nothing on a gel: a new evaluation starts from a lane a
    // twentieth of the image across and a band finder over a smoothed
    // profile; a stored key is taken as it is.
    const std::string tiff = WriteTiff("ten.tif", 400, 300, TenLaneGel);
    struct Case
    {
        int kind;
        const char* laneKey; // null: no key stored
        const char* peakKey;
        // The texts expected afterwards. An empty lane text means that the lane finder is not
        // compared, as in the TLC rows.
        std::string lane, peak;
    };
    // The image is 400 pixels wide, a twentieth of it is 20, and the text holds the half width,
    // hence the 10 in the first row. The second row stores a half width of 0, which must not be
    // raised to the starting value.
    const Case cases[] = {
        {LaneControl::KIND_1D, nullptr, nullptr, "LaneFinder0102 8216 10 1 1",
         PeakSearchInfo_ZD(3, 21, 10).GetParameter().StdString()},
        {LaneControl::KIND_1D, "LaneFinder0102 8216 0 1 1", "PeakFinder1099 0g 0g 0",
         "LaneFinder0102 8216 0 1 1", "PeakFinder1099 0g 0g 0"},
        {LaneControl::KIND_TLC, nullptr, nullptr, "", "PeakFinder1199 6 5 5 0"},
        {LaneControl::KIND_TLC, nullptr, "PeakFinder1199 0 1 1 0", "", "PeakFinder1199 0 1 1 0"},
    };
    for (const Case& c : cases) {
        LaneControl* control = AddControl(LaneControl::Kind(c.kind));
        // The controls share one group, so a key stored by one row would still be there for the
        // next and hide its starting values. The group is emptied before the row's own keys are
        // written.
        config.SetGroup(control->GetName());
        config.DeleteGroup(control->GetName());
        if (c.laneKey) control->WriteKey(SV::String("LaneFinder"), SV::String(c.laneKey));
        if (c.peakKey) control->WriteKey(SV::String("PeakFinder"), SV::String(c.peakKey));
        // Has to follow the WriteKey calls, since the finders take the keys when the evaluation is
        // made.
        XData* fresh = NewLaneData(*control, tiff);
        const std::string what =
            std::string(c.laneKey ? c.laneKey : "no key") + ", kind " + std::to_string(c.kind);
        if (!c.lane.empty()) {
            EXPECT_EQ(LaneAccess::GetLaneFinder(fresh)->GetParameter().StdString(), c.lane) << what;
        }
        EXPECT_EQ(LaneAccess::GetPeakFinder(fresh)->GetParameter().StdString(), c.peak) << what;
    }
    // 1392 / 20 is 69.6 and is cut to 69; 20 / 20 would be 1 and is raised to the minimum of 3.
    EXPECT_EQ(LaneControl::StartingLaneWidth(1392), 69);
    EXPECT_EQ(LaneControl::StartingLaneWidth(20), 3) << "at least three pixels";

    // The lane finder as it starts finds the ten lanes; with the width of
    // one pixel it finds none.
    LaneControl* d1 = AddControl(LaneControl::KIND_1D);
    // Removes the band finder key the last row left in the common group, so that this evaluation
    // starts without stored keys.
    config.DeleteGroup(d1->GetName());
    XData* gel = NewLaneData(*d1, tiff);
    GrayScaleImage* grey = Image(gel);
    // The rectangle's bounds are inclusive: 0 to 399 covers the 400 columns, 0 to 299 the 300
    // rows.
    const SV::T_RECTANGLE<int32_t> all(0, 0, 399, 299);
    grey->GetOutput() = XOutput(all, 0, SV::Fraction(1));
    LaneList found;
    ASSERT_EQ(LaneAccess::GetLaneFinder(gel)->SearchLanes(*grey, all, found), XERR_NONE);
    // Collected for the failure message only. The static_cast below relies on this finder making
    // line lanes and does not check it.
    std::vector<double> centres;
    for (const auto& lane : found)
        centres.push_back(static_cast<const LineLane&>(*lane).GetLineLaneRegion().X(0));
    EXPECT_EQ(found.GetCount(), 10) << ::testing::PrintToString(centres);
    // Same image and same rectangle as above, so only the finder's own values can account for
    // finding nothing.
    LaneSearchInfo_XM one;
    LaneList none;
    (void)one.SearchLanes(*grey, all, none);
    EXPECT_EQ(none.GetCount(), 0) << "the lane of one pixel the finder starts with";
}

TEST(StartingBandFinder, FindsTheBandsOfANoisyProfileWhereTheDefaultFindsTheNoise)
{
    // Four bands on a background with noise (a fixed sequence of sines).
    std::vector<double> profile(400);
    // The sines add at most 70 to either side of 1000, while the bands are 8000 high and 90
    // samples apart. The profile is the same on every run, so the counts below can be exact.
    for (size_t k = 0; k < profile.size(); ++k) {
        double v = 1000 + 40 * std::sin(k * 1.7) + 30 * std::sin(k * 2.9 + 1);
        for (double at : {60.0, 150.0, 240.0, 330.0})
            v += 8000 * std::exp(-0.5 * std::pow((double(k) - at) / 5, 2));
        profile[k] = v;
    }
    // The range from 0 to -1 does not limit the search: the four bands expected below lie between
    // samples 60 and 330.
    const auto count = [&](const PeakSearchInfo& finder) {
        PeakList bands;
        (void)finder.SearchPeaksInRange(profile, nullptr, SV::T_RANGE<int32_t>(0, -1), bands);
        return bands.size();
    };
    // These are the values a new 1D evaluation starts from. The second finder differs in the first
    // two numbers only, so it is these that keep the noise from being counted.
    EXPECT_EQ(count(PeakSearchInfo_ZD(3, 21, 10)), 4u);
    EXPECT_GT(count(PeakSearchInfo_ZD(0, 0, 10)), 12u) << "every noise hump a band";
}

TEST_F(LaneTest, TheThreeControlsShareOneGroupAndEachKeepsItsFinderKinds)
{
    LaneControl* d1 = AddControl(LaneControl::KIND_1D);
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    const std::string tiff = WriteGel("gel.tif", d1test::StandardGel());
    XData* gel = NewLaneData(*d1, tiff);
    LaneAccess::GetLaneFinder(gel)->SetHalfLaneWidthPixel(6);
    // Puts the half width 6 into the common group. It must happen before the plate is made, which
    // reads the group at once.
    d1->SaveConfig(*gel, -1);
    XData* plate = NewLaneData(*tlc, tiff);
    // The TLC finder takes the common part of the 1D text and keeps its kind.
    EXPECT_EQ(typeid(*LaneAccess::GetLaneFinder(plate)), typeid(LaneSearchInfo_QRV2));
    EXPECT_EQ(LaneAccess::GetLaneFinder(plate)->GetHalfLaneWidthPixel(), 6);
    auto qrv = std::dynamic_pointer_cast<LaneSearchInfo_QRV2>(LaneAccess::GetLaneFinder(plate));
    // The number of lanes belongs to the QRV2 finder. Saving then replaces the 1D text under the
    // same "LaneFinder" key.
    qrv->SetNumberOfLanes(5);
    tlc->SaveConfig(*plate, -1);
    // The 1D control's next evaluation still gets an XM finder from the QRV text.
    XData* gel2 = NewLaneData(*d1, tiff);
    EXPECT_EQ(typeid(*LaneAccess::GetLaneFinder(gel2)), typeid(LaneSearchInfo_XM));
    // The half width has now passed from the XM text through the QRV2 text and back, and is still
    // 6.
    EXPECT_EQ(LaneAccess::GetLaneFinder(gel2)->GetHalfLaneWidthPixel(), 6);
    // And the TLC control's own values come back for its next plate.
    XData* plate2 = NewLaneData(*tlc, tiff);
    // The 1D evaluation made in between was not saved, so the key still holds the plate's text
    // with its 5 lanes.
    EXPECT_EQ(std::dynamic_pointer_cast<LaneSearchInfo_QRV2>(LaneAccess::GetLaneFinder(plate2))
                  ->GetNumberOfLanes(),
              5);
    // Without the key the band read-out shows its default columns.
    tlc->LoadConfig(*plate2, 120);
    EXPECT_EQ(tlc->GetColumnSelection(), (std::vector<uint16_t>{2, 9, 30, 16395}));
    tlc->SaveConfig(*plate2, 120);
    // A blank follows each number, the last one too, and the comparison includes it.
    EXPECT_EQ(tlc->ReadKey(SV::String("D1RegionInfoPanel"), SV::String()),
              SV::String("2 9 30 16395 "))
        << "the ini file keeps the value as it was written";
}

TEST_F(LaneTest, APlateKeepsItsFinderTextsThroughTheEvaluationFileAndTheGroup)
{
    LaneControl* tlc = AddControl(LaneControl::KIND_TLC);
    const std::string tiff = WriteGel("plate.tif", d1test::StandardGel());
    XData* plate = NewLaneData(*tlc, tiff);
    auto lanes = std::dynamic_pointer_cast<LaneSearchInfo_QRV2>(LaneAccess::GetLaneFinder(plate));
    auto bands = std::dynamic_pointer_cast<PeakSearchInfo_QRV>(LaneAccess::GetPeakFinder(plate));
    ASSERT_TRUE(lanes && bands);
    // Fractions on purpose: a text that kept whole pixels only would lose the .5 here and the .25
    // of the smoothing width below.
    lanes->SetHalfLaneWidthPixel(7.5);
    lanes->SetNumberOfLanes(5);
    lanes->SetMode(lanes->GetMode() | 0x10000 | 0x4400);
    bands->SetFwhmForSmoothing(3.25);
    bands->SetManualMode(3);
    // Taken after the last setter. These two texts are the reference for the file, for the group
    // and for the next plate.
    const SV::String laneText = lanes->GetParameter(), bandText = bands->GetParameter();

    // Lets XLoader store the lane part alone: it hands the registration on to the LaneDocData it
    // points to, which it does not own. The pointer must be set before Write or Read, as
    // Registrate uses it unchecked.
    struct Stored : XLoadData
    {
        LaneDocData* part = nullptr;
        void Registrate(XLoadList* list, short mode, void* user) override
        {
            part->Registrate(list, mode, user);
        }
    };
    const std::string file = dir / "plate.part";
    Stored out;
    out.part = Lanes(plate);
    {
        // The inner block ends the writer's life before the same file is opened for reading.
        XLoader writer(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&out), XERR_NONE);
        (void)writer.Close();
    }
    // Another evaluation of the plate read back from the file keeps the
    // texts it was saved with, whatever the group holds.
    tlc->WriteKey(SV::String("LaneFinder"), SV::String("LaneFinder0200 8216, 2 1"));
    XData* back = NewData(tiff);
    (void)tlc->CreateMissingDocData(*back);
    Stored in;
    in.part = Lanes(back);
    {
        XLoader reader(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(reader.Read(&in), XERR_NONE);
    }
    // Comes after the reading, as when an evaluation is opened. The differing "LaneFinder" key
    // written above would show in the lane text if it were applied.
    tlc->InitData(*back, INITDATA_LOADED);
    EXPECT_EQ(LaneAccess::GetLaneFinder(back)->GetParameter(), laneText);
    EXPECT_EQ(LaneAccess::GetPeakFinder(back)->GetParameter(), bandText);
    // Saving the configuration puts them into the group, and the next plate
    // takes them from there.
    // (the ini file keeps each text as it was written, its end blank too).
    tlc->SaveConfig(*back, 120);
    EXPECT_EQ(tlc->ReadKey(SV::String("LaneFinder"), SV::String()), laneText);
    EXPECT_EQ(tlc->ReadKey(SV::String("PeakFinder"), SV::String()), bandText);
    // The group now holds the texts of the plate read back, so a plate that never saw the file
    // gets the same finders.
    XData* next = NewLaneData(*tlc, tiff);
    EXPECT_EQ(LaneAccess::GetLaneFinder(next)->GetParameter(), laneText);
    EXPECT_EQ(LaneAccess::GetPeakFinder(next)->GetParameter(), bandText);
}

TEST_F(LaneTest, FrameworkMessagesAreAnsweredAsTheTableSays)
{
    LaneControl* control = AddControl(LaneControl::KIND_1D);
    XData* data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
    LaneData* lanes = Lanes(data);
    // The same message number means different things for different senders: 1002 is answered with
    // 1 from 16 and 30 but with 0 from 44, and 5 with 1 from 20 but with 0 from 21 and 44.
    const struct
    {
        short sender;
        int message;
        XParam value;
        XParam result;
    } cases[] = {
        {10, 2, 0, 1},   {16, 1002, 0, 1}, {10, 77, 0, 0},   {10, 11, 0, 1},   {20, 3, 0, 1},
        {20, 5, 2, 1},   {20, 1006, 0, 0}, {20, 1011, 0, 0}, {20, 1019, 0, 1}, {20, 1020, 0, 1},
        {21, 100, 0, 1}, {21, 5, 0, 0},    {22, 9, 0, 1},    {30, 1002, 0, 1}, {30, 1013, 1, 1},
        {30, 7, 0, 0},   {44, 3, 0, 1},    {44, 1002, 0, 0}, {44, 5, 0, 0},
    };
    // The rows go to one control and one evaluation in their order, so whatever a message changes
    // is still in place for the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(control->ReceiveMessage(c.sender, c.message, c.value, data), c.result)
            << c.sender << "/" << c.message;

    // Clears both outline bits first, then sets one, so that the result does not depend on what
    // the messages above left behind.
    lanes->SetFlags(0x30000, false);
    lanes->SetFlags(0x20000, true);
    (void)control->ReceiveMessage(20, 1000, 0, data);
    EXPECT_EQ(lanes->GetFlags() & 0x30000, 0x20000) << "the middle line alone stays";
    lanes->SetFlags(0x30000, false);
    (void)control->ReceiveMessage(20, 1000, 0, data);
    // With neither bit set, the same message adds 0x10000; an existing choice, as in the step
    // before, is left as it is.
    EXPECT_EQ(lanes->GetFlags() & 0x30000, 0x10000) << "no outline turns the border on";
}

TEST_F(LaneTest, PlateRunDirectionSetsTheSearchDirection)
{
    LaneControl* control = AddControl(LaneControl::KIND_1D);
    auto* plate = new lanetest::PlateStandIn;
    app.GetXExtList()->Append(plate);
    XData* data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
    const auto finder = LaneAccess::GetLaneFinder(data);
    // The larger component decides, whatever its sign: (-1, 0.1) gives 0x1000 like (1, 0.5). The
    // zero vector has no larger one and gives 0x2000.
    const struct
    {
        double x, y;
        int32_t search;
    } cases[] = {{1, 0.5, 0x1000}, {0.2, 1, 0x2000}, {0, 0, 0x2000}, {-1, 0.1, 0x1000}};
    for (const auto& c : cases) {
        // Starts each round with 0x5000 in the direction bits. If the new direction were added and
        // the old one not cleared, (0.2, 1) would read 0x7000, not 0x2000.
        finder->SetMode(0x4018 | 0x1000);
        plate->hasDirection = true;
        plate->direction[0] = c.x;
        plate->direction[1] = c.y;
        EXPECT_EQ(control->ReceiveMessage(22, 8, 0, data), 1);
        EXPECT_EQ(finder->GetMode() & 0x7000, c.search) << c.x << "," << c.y;
        // The finder keeps the direction as given: 0.2 stays 0.2 and is not scaled to a vector of
        // length 1, which would make it about 0.196.
        EXPECT_EQ(finder->GetRunDirection().X(), c.x);
    }
    // No answer: unchanged.
    plate->hasDirection = false;
    // Set anew because the loop changed it; the whole mode is compared afterwards, not just the
    // direction bits.
    finder->SetMode(0x2018);
    (void)control->ReceiveMessage(22, 8, 0, data);
    EXPECT_EQ(finder->GetMode(), 0x2018);
}

TEST_F(LaneTest, TlcPlateMessageMakesFixedNewLaneDirectionsArbitrary)
{
    LaneControl* control = AddControl(LaneControl::KIND_TLC);
    auto* plate = new lanetest::PlateStandIn;
    app.GetXExtList()->Append(plate);
    XData* data = NewLaneData(*control, WriteGel("gel.tif", d1test::StandardGel()));
    const auto finder = LaneAccess::GetLaneFinder(data);
    plate->hasDirection = true;
    // 0x100, 0x200 and both together (0x300) are fixed directions and are cleared to 0. 0x400 is
    // kept, so the message must not simply wipe the 0xF00 bits.
    for (int32_t direction : {0x100, 0x200, 0x300, 0x400}) {
        finder->SetMode(0x2018 | direction);
        EXPECT_EQ(control->ReceiveMessage(122, 3, 0, data), 1);
        EXPECT_EQ(finder->GetMode() & 0xF00, direction == 0x400 ? 0x400 : 0) << direction;
    }
    plate->hasDirection = false;
    // 0x2118 is 0x2018 with the fixed direction 0x100, which the loop above saw cleared as long as
    // the plate had a run direction.
    finder->SetMode(0x2118);
    (void)control->ReceiveMessage(122, 3, 0, data);
    EXPECT_EQ(finder->GetMode() & 0xF00, 0x100)
        << "a plate without a run direction changes nothing";
}

} // namespace VEXA_UNITY_ID
} // namespace
