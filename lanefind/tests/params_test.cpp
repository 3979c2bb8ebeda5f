// The finders' parameter sets: the text each writes, reading a text token by
// token as the C library's atof and strtol read it (another finder's text
// ignored, or for lane finders its flags and width taken), the roundings
// and clamps, cloning without the run direction, the searcher each creates
// with a snapshot of its values, and the texts stored under the ini keys
// and the 1D data's tags as an outside parser reads them.
#include "lanefind/params/parameter_text.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"
#include "lanefind/xm/lane_searcher_xm.h"
#include "lanefind/zd/base_searcher_zd.h"
#include "lanefind/zd/lane_searcher_zd.h"
#include "lanefind/zd/peak_searcher_zd.h"

#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "platform/sv/config.h"
#include "testing/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {
namespace VEXA_UNITY_ID {

SV::String S(const char* text)
{
    return SV::String(text);
}

// The reading rules on which the SetParameter tests below rest: an empty token has a place of its
// own, and a number ends at the first character that cannot belong to it.
TEST(ParameterText, TokensSplitAtEveryBlankAndNumbersReadAsTheCLibraryDoes)
{
    using namespace ParameterText;
    // The count is asserted before the elements because indexing a shorter vector would be
    // undefined. The text splits into A, empty, b, c and empty.
    const std::vector<std::string> t = Tokens(S("A  b c "));
    ASSERT_EQ(t.size(), 5u) << "two blanks delimit an empty token, a last blank one more";
    EXPECT_EQ(t[1], "");
    EXPECT_EQ(t[2], "b");
    EXPECT_EQ(Token(t, 9), "") << "a token beyond the end is empty";
    EXPECT_FALSE(HasId(Tokens(S(" A 1")), "A")) << "token 0 of a leading blank is empty";

    EXPECT_DOUBLE_EQ(ToDouble("2.5g"), 2.5);
    EXPECT_DOUBLE_EQ(ToDouble("  -1e2,"), -100);
    EXPECT_EQ(ToDouble("x1"), 0.0);
    EXPECT_EQ(ToDouble(""), 0.0);
    EXPECT_EQ(ToLong("8216,"), 8216) << "the comma after the flags is ignored";
    EXPECT_EQ(ToLong("12.9"), 12);
    // The QRV2 lane text joins the number of lanes to the tag behind it, so the number can be read
    // back just because the conversion stops at the letter.
    EXPECT_EQ(ToLong("1LF0800"), 1);
    // Clamping and wrapping give different results here: cut to 32 bits, the number would read as
    // 1215752191.
    EXPECT_EQ(ToLong("99999999999"), INT32_MAX) << "clamped to 32 bits";
    EXPECT_EQ(ToLong("-99999999999999999999"), INT32_MIN);
    EXPECT_EQ(Round(-2.5), -3);
    EXPECT_EQ(Round(2.5), 3);
    // Converting a double outside the integer's range is undefined in C++, so the limit has to be
    // applied before the conversion.
    EXPECT_EQ(Round(1e300), INT32_MAX);
    EXPECT_EQ(TruncateShort(-2.0), -2);
    EXPECT_EQ(TruncateShort(1e9), SHRT_MAX);
    // Saturated to -32768; wrapped to 16 bits it would be -4464.
    EXPECT_EQ(ToShort(-70000), SHRT_MIN);
}

// Pins the exact text of default sets, down to which numbers carry a comma and the blank that ends
// the QRV2 text. Texts already stored depend on this format, so a change in a separator should
// fail here.
TEST(FinderParameters, DefaultsWriteTheirTexts)
{
    struct Case
    {
        // Held through the base class, so the calls in the loop go through the common interface of
        // the sets.
        std::shared_ptr<SearchInfo> info;
        const char* name;
        const char* text;
    } cases[] = {
        {std::make_shared<BaseSearchInfo_QRV>(), "BaseFinder0300", "BaseFinder0300 10 1"},
        {std::make_shared<BaseSearchInfo_ZD>(), "BaseFinder1099", "BaseFinder1099 10, 1"},
        {std::make_shared<LaneSearchInfo_QRV1>(), "LaneFinder1199", "LaneFinder1199 8216, 0 1"},
        {std::make_shared<LaneSearchInfo_QRV2>(), "LaneFinder0200",
         "LaneFinder0200 8216, 0 1LF0800 1e-10 0.8 0.5 3 2 2 0.001 1 1 "},
        {std::make_shared<LaneSearchInfo_XM>(), "LaneFinder0102", "LaneFinder0102 8216 0 1 1"},
        {std::make_shared<LaneSearchInfo_ZD>(), "LaneFinder1099", "LaneFinder1099 8216 0 1 0 0"},
        {std::make_shared<PeakSearchInfo_QRV>(), "", "PeakFinder1199 0 1 1 0"},
        {std::make_shared<PeakSearchInfo_ZD>(), "PeakFinder1099", "PeakFinder1099 0g 0g 0"},
    };
    for (const Case& c : cases) {
        // Name and id are separate things: the QRV peak set has an empty name, although its text
        // begins with PeakFinder1199 and HasParameter accepts that.
        EXPECT_EQ(c.info->GetSearcherName(), S(c.name));
        EXPECT_EQ(c.info->GetParameter(), S(c.text));
        EXPECT_TRUE(c.info->HasParameter(S(c.text))) << c.text;
        // The id has to match as a whole token. This text starts with the ZD peak set's id but has
        // an x behind it, so that set must refuse it as well.
        EXPECT_FALSE(c.info->HasParameter(S("PeakFinder1099x 1 2"))) << c.text;
    }
}

// Writes sets with values unlike the defaults and reads the texts into fresh sets, so a value that
// is not carried over shows up as a default.
TEST(FinderParameters, OwnTextsRoundTrip)
{
    BaseSearchInfo_ZD base(7, 4);
    BaseSearchInfo_ZD base2;
    base2.SetParameter(base.GetParameter(), true);
    EXPECT_EQ(base2.GetSmoothWidthPixel(), 7);
    EXPECT_EQ(base2.GetSearchLevel(), 4);

    PeakSearchInfo_ZD peak(5, 3, 22);
    // The constructor's third argument, 22, is the slope level, which the text leaves out; the
    // third number in the text is the manual mode set here.
    peak.SetManualMode(-6);
    EXPECT_EQ(peak.GetParameter(), S("PeakFinder1099 5g 3g -6"));
    PeakSearchInfo_ZD peak2;
    // Set to a value found in neither the source nor the text, so that reading is shown to leave
    // it alone.
    peak2.SetSlopeLevel(33);
    peak2.SetParameter(peak.GetParameter(), true);
    EXPECT_EQ(peak2.GetSmoothWidthPixel(), 5);
    EXPECT_EQ(peak2.GetSearchLevel(), 3);
    EXPECT_EQ(peak2.GetManualMode(), -6);
    EXPECT_EQ(peak2.GetSlopeLevel(), 33) << "the slope level is no part of the text";
    EXPECT_EQ(peak.GetSearchWidthPixel(), 10);

    // The flags are written in decimal, 0x1018 as 4120, and come before the width although the
    // constructor takes the width first.
    LaneSearchInfo_ZD lane(6.25, 0x1018, 3, 2);
    LaneSearchInfo_ZD lane2;
    lane2.SetParameter(lane.GetParameter(), true);
    EXPECT_EQ(lane2.GetParameter(), lane.GetParameter());
    EXPECT_EQ(lane2.GetParameter(), S("LaneFinder1099 4120 6.25 1 3 2"));

    LaneSearchInfo_XM xm;
    // All four values differ from the defaults 8216, 0, 1 and 1, so no token of the expected text
    // can come from a value left unread.
    xm.SetHalfLaneWidthPixel(12);
    xm.SetSensitivity(2);
    xm.SetFillInLanes(false);
    xm.SetMode(0x1000);
    LaneSearchInfo_XM xm2;
    xm2.SetParameter(xm.GetParameter(), true);
    EXPECT_EQ(xm2.GetParameter(), S("LaneFinder0102 4096 12 2 0"));

    // A fractional width, since the QRV base set keeps it as a double where the ZD set rounds to
    // whole pixels.
    BaseSearchInfo_QRV qbase(12.5, 3);
    BaseSearchInfo_QRV qbase2;
    qbase2.SetParameter(qbase.GetParameter(), true);
    EXPECT_DOUBLE_EQ(qbase2.GetSmoothWidthPixel(), 12.5);
    EXPECT_EQ(qbase2.GetSearchLevel(), 3);

    PeakSearchInfo_QRV qpeak(2.75, 3, 4);
    qpeak.SetManualMode(1);
    PeakSearchInfo_QRV qpeak2;
    // The second argument matters for another finder's text; a set's own text is read in full with
    // false too.
    qpeak2.SetParameter(qpeak.GetParameter(), false);
    EXPECT_EQ(qpeak2.GetParameter(), S("PeakFinder1199 2.75 3 4 1"));
    // The text stores 2.75, not the smoothing width. This pair and the one of 4.75 and 2.0 further
    // down both fit width = 2 * stored + 0.75: 5.5 + 0.75 = 6.25.
    EXPECT_DOUBLE_EQ(qpeak2.GetSmoothWidthPixel(), 6.25);
    EXPECT_EQ(qpeak2.GetSearchWidthPixel(), 12) << "2 x 6.25 truncated";

    LaneSearchInfo_QRV2 q2(9.5, 7, 0x2000);
    // Changes the last and the first of the nine values, so an offset of one in reading the list
    // would show at either end.
    q2.SetValue(8, 0);
    q2.SetValue(0, 1.5e-7);
    LaneSearchInfo_QRV2 q22;
    q22.SetParameter(q2.GetParameter(), true);
    EXPECT_EQ(q22.GetParameter(), q2.GetParameter());
    EXPECT_EQ(q22.GetNumberOfLanes(), 7) << "read from the token that joins it to the tag";
    EXPECT_DOUBLE_EQ(q22.GetValue(0), 1.5e-7);
    EXPECT_EQ(q22.GetValue(8), 0.0);
    // Three different small numbers tell the order apart: the constructor takes width, number and
    // flags, the text has the flags first.
    LaneSearchInfo_QRV1 q1(3, 4, 5);
    LaneSearchInfo_QRV1 q12;
    q12.SetParameter(q1.GetParameter(), true);
    EXPECT_EQ(q12.GetParameter(), S("LaneFinder1199 5, 3 4"));
}

// Covers the values at which rounding rules differ: halves, negative numbers, numbers too large
// for the field, and tokens that are missing or no number.
TEST(FinderParameters, ReadingRoundsAsTheTextsAsk)
{
    PeakSearchInfo_ZD peak;
    // The same token -2.5 gives two results: the width rounds to -3, the level becomes -2.5 + 0.5
    // = -2. For positive numbers the two rules agree, so the negative case is the one that tells
    // them apart.
    peak.SetParameter(S("PeakFinder1099 -2.5 -2.5 7x"), true);
    EXPECT_EQ(peak.GetSmoothWidthPixel(), -3) << "half away from zero";
    EXPECT_EQ(peak.GetSearchLevel(), -2) << "+0.5, then toward zero";
    EXPECT_EQ(peak.GetManualMode(), 7);
    peak.SetParameter(S("PeakFinder1099 2.5g 2.4 99999999999"), true);
    EXPECT_EQ(peak.GetSmoothWidthPixel(), 3);
    EXPECT_EQ(peak.GetSearchLevel(), 2);
    EXPECT_EQ(peak.GetManualMode(), INT32_MAX) << "strtol clamped, not atol";

    LaneSearchInfo_XM xm;
    // The half width w is turned into a whole lane width 2w + 1 and back: 2.3 gives 5.6, rounded
    // to 6, and (6 - 1) / 2 = 2.5. The 2.2 below gives 5.4, so 5 and 2.0.
    xm.SetParameter(S("LaneFinder0102 8216 2.3 1 1"), true);
    EXPECT_DOUBLE_EQ(xm.GetHalfLaneWidthPixel(), 2.5) << "lane width 5.6 rounds to 6";
    xm.SetParameter(S("LaneFinder0102 8216 2.2 1 1"), true);
    EXPECT_DOUBLE_EQ(xm.GetHalfLaneWidthPixel(), 2.0);
    xm.SetParameter(S("LaneFinder0102 8216 -3 0 7"), true);
    EXPECT_DOUBLE_EQ(xm.GetHalfLaneWidthPixel(), -3) << "stored as read";
    EXPECT_EQ(xm.GetSensitivity(), 0);
    // The last token was 7: a number other than 0 counts as true.
    EXPECT_TRUE(xm.GetFillInLanes());

    // Empty and unreadable tokens read as 0.
    BaseSearchInfo_ZD base;
    // The two blanks make token 1 empty and put the x in token 2, so the width reads an empty text
    // and the level one that is no number.
    base.SetParameter(S("BaseFinder1099  x"), true);
    EXPECT_EQ(base.GetSmoothWidthPixel(), 0);
    EXPECT_EQ(base.GetSearchLevel(), 0);
    base.SetParameter(S("BaseFinder1099"), true);
    EXPECT_EQ(base.GetSmoothWidthPixel(), 0);
    BaseSearchInfo_QRV qbase;
    // 1e999 is beyond the range of a double and becomes infinity, as strtod gives it; the width is
    // not limited, unlike the level.
    qbase.SetParameter(S("BaseFinder0300 1e999 99999.9"), true);
    EXPECT_TRUE(std::isinf(qbase.GetSmoothWidthPixel()));
    EXPECT_EQ(qbase.GetSearchLevel(), SHRT_MAX) << "a 16-bit field saturates";
}

// Base and peak sets leave another finder's text alone. Lane sets can take over the flags and the
// width, depending on the second argument of SetParameter.
TEST(FinderParameters, AnotherFindersTextIsIgnoredOrGivesTheLaneSettings)
{
    BaseSearchInfo_ZD base(4, 2);
    base.SetParameter(S("BaseFinder0300 10 1"), true);
    EXPECT_EQ(base.GetParameter(), S("BaseFinder1099 4, 2"));
    EXPECT_FALSE(base.HasParameter(S("BaseFinder0300 10 1")));
    base.SetParameter(S(""), true);
    EXPECT_EQ(base.GetParameter(), S("BaseFinder1099 4, 2")) << "an empty text is another id";

    PeakSearchInfo_QRV qpeak;
    EXPECT_EQ(qpeak.GetSearcherName(), S(""));
    EXPECT_TRUE(qpeak.HasParameter(S("PeakFinder1199 1 2 3 4")));
    // The set's name is empty, so a comparison with the name instead of the id would wrongly
    // accept an empty text.
    EXPECT_FALSE(qpeak.HasParameter(S("")));
    qpeak.SetParameter(S("PeakFinder1099 1g 2g 3"), true);
    EXPECT_EQ(qpeak.GetParameter(), S("PeakFinder1199 0 1 1 0"));

    // A lane finder takes the flags and the width of another lane finder's
    // text when asked to, and nothing else.
    LaneSearchInfo_XM xm;
    // Sensitivity and fill-in are moved off their defaults first, to show that a foreign text
    // changes neither, even where flags and width are taken.
    xm.SetSensitivity(2);
    xm.SetFillInLanes(false);
    const LaneSearchInfo_ZD zd(7.5, 0x1010, 3, 4);
    // With false the flags stay 8216 and the width 0. With true, in the next call, they become
    // 4112, which is 0x1010, and 7.5, a width that is unchanged by the rounding as 2 * 7.5 + 1 is
    // already whole.
    xm.SetParameter(zd.GetParameter(), false);
    EXPECT_EQ(xm.GetParameter(), S("LaneFinder0102 8216 0 2 0"));
    xm.SetParameter(zd.GetParameter(), true);
    EXPECT_EQ(xm.GetParameter(), S("LaneFinder0102 4112 7.5 2 0"));
    // Another finder's width becomes a whole lane width as the finder's own
    // text gives it (2.75: 6.5 rounds to 7), so that its text reads back.
    xm.SetParameter(S("LaneFinder1199 8216 2.75 3 0 1"), true);
    EXPECT_EQ(xm.GetParameter(), S("LaneFinder0102 8216 3 2 0"));
    // The width 3 gives the lane width 7 and so 3 again: a second reading must not move the value
    // any further.
    LaneSearchInfo_XM back;
    back.SetParameter(xm.GetParameter(), true);
    EXPECT_EQ(back.GetParameter(), xm.GetParameter());

    LaneSearchInfo_QRV2 q2;
    // A mark in one of the nine values, to be found again after a text without the tag has been
    // read.
    q2.SetValue(3, 9);
    q2.SetParameter(S("LaneFinder0200 16, 4 3"), true);
    EXPECT_EQ(q2.GetNumberOfLanes(), 3);
    EXPECT_EQ(q2.GetHalfLaneWidthPixel(), 4);
    EXPECT_EQ(q2.GetValue(3), 9) << "without the tag the nine values stay";
    // The values follow the first tag whatever id the text has; runs of
    // blanks count once.
    q2.SetParameter(S("OTHER 1 2 3 LF0800 1  2   3 4 5 6 7 8 9.5"), false);
    EXPECT_EQ(q2.GetNumberOfLanes(), 3);
    // Index 1 is the second number after the tag. If blanks were split singly, as in the front
    // part of the text, the empty token between 1 and 2 would be read here as 0.
    EXPECT_EQ(q2.GetValue(1), 2);
    EXPECT_EQ(q2.GetValue(8), 9.5);
    q2.SetParameter(S("LaneFinder0200 16, 4 2LF0800 7"), true);
    // One number follows the tag. Index 1 still held 2 from the text before, so the 0 below shows
    // that missing values overwrite old ones.
    EXPECT_EQ(q2.GetValue(0), 7);
    EXPECT_EQ(q2.GetValue(1), 0) << "missing values read as 0";
}

// The constructor and the reader treat a zero third factor differently: made with 0, it takes the
// value of the second, 0.5; read as 0, it stays 0.
TEST(FinderParameters, QRVFactorForRecognizingPeaksFollowsDeletingMinimaOnlyWhenMade)
{
    const PeakSearchInfo_QRV made(1, 0.5, 0);
    EXPECT_EQ(made.GetFactorForRecognizingPeaks(), 0.5);
    PeakSearchInfo_QRV read;
    read.SetParameter(S("PeakFinder1199 1 0.5 0 0"), true);
    EXPECT_EQ(read.GetFactorForDeletingMinima(), 0.5);
    EXPECT_EQ(read.GetFactorForRecognizingPeaks(), 0.0) << "stored as read";
    // Setting the width works backwards to the stored value: (4.75 - 0.75) / 2 = 2.
    read.SetSmoothWidthPixel(4.75);
    EXPECT_DOUBLE_EQ(read.GetFwhmForSmoothing(), 2.0);
}

TEST(FinderParameters, LevelsAndWidthsThroughTheCommonSlots)
{
    // The override table: which sets take a search level or a smoothing
    // width through the slots of SearchInfo.
    BaseSearchInfo_ZD base;
    PeakSearchInfo_ZD peak;
    LaneSearchInfo_ZD lane;
    BaseSearchInfo_QRV qbase;
    LaneSearchInfo_XM xm;
    // The calls go through SearchInfo pointers so that the virtual slots are tested. Called on the
    // sets themselves, the integer forms of the ZD classes could be chosen instead.
    for (SearchInfo* i : {static_cast<SearchInfo*>(&base), static_cast<SearchInfo*>(&peak),
                          static_cast<SearchInfo*>(&lane), static_cast<SearchInfo*>(&qbase),
                          static_cast<SearchInfo*>(&xm)}) {
        i->SetSearchLevel(9);
        i->SetSmoothWidthPixel(33.0);
    }
    EXPECT_EQ(base.GetSearchLevel(), 9);
    EXPECT_EQ(base.GetSmoothWidthPixel(), 10) << "the double slot does nothing for the ZD sets";
    EXPECT_EQ(peak.GetSearchLevel(), 9);
    EXPECT_EQ(peak.GetSmoothWidthPixel(), 0);
    EXPECT_EQ(lane.GetSearchLevel(), 9);
    EXPECT_EQ(qbase.GetSearchLevel(), 9);
    EXPECT_DOUBLE_EQ(qbase.GetSmoothWidthPixel(), 33.0);
    // The XM set takes neither value; its text is still the default one.
    EXPECT_EQ(xm.GetParameter(), S("LaneFinder0102 8216 0 1 1"));
    // The integer forms set the ZD widths.
    base.SetSmoothWidthPixel(5);
    peak.SetSmoothWidthPixel(6L);
    EXPECT_EQ(base.GetSmoothWidthPixel(), 5);
    EXPECT_EQ(peak.GetSmoothWidthPixel(), 6);
}

// A clone must have the same class and text as its source, share no values with it, and drop the
// run direction, which belongs to one search and is no part of the text.
TEST(FinderParameters, ClonesAreIndependentAndStartWithoutRunDirection)
{
    LaneSearchInfo_XM xm;
    // Mode 0x4000 leaves bit 0x1000 clear, so the direction 1 expected of xm below can come from
    // the vector alone, and the clone without a vector falls back to 0.
    xm.SetMode(0x4000);
    xm.SetRunDirection(DPoint(1, 0));
    xm.SetSensitivity(0);
    const std::shared_ptr<LaneSearchInfo> clone = xm.Clone();
    ASSERT_TRUE(std::dynamic_pointer_cast<LaneSearchInfo_XM>(clone));
    EXPECT_EQ(clone->GetRunDirection(), DPoint(0, 0));
    EXPECT_EQ(clone->GetParameter(), xm.GetParameter());
    // The source is changed after the cloning; a clone that shared its values would still give the
    // same text.
    xm.SetSensitivity(2);
    EXPECT_NE(clone->GetParameter(), xm.GetParameter());
    EXPECT_EQ(xm.GetSearchRunDirection(), 1);
    EXPECT_EQ(clone->GetSearchRunDirection(), 0) << "no vector: bit 0x1000 decides";

    const LaneSearchInfo_QRV2 q2(3, 2, 0x1000);
    const std::shared_ptr<LaneSearchInfo> qc = q2.Clone();
    ASSERT_TRUE(std::dynamic_pointer_cast<LaneSearchInfo_QRV2>(qc));
    EXPECT_EQ(qc->GetParameter(), q2.GetParameter());
    // The casts check the class of the object made: a set that inherited Clone from another one
    // would return the wrong class and fail here.
    EXPECT_TRUE(std::dynamic_pointer_cast<LaneSearchInfo_QRV1>(LaneSearchInfo_QRV1().Clone()));
    EXPECT_TRUE(std::dynamic_pointer_cast<LaneSearchInfo_ZD>(LaneSearchInfo_ZD().Clone()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseSearchInfo_ZD>(BaseSearchInfo_ZD().Clone()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseSearchInfo_QRV>(BaseSearchInfo_QRV().Clone()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PeakSearchInfo_ZD>(PeakSearchInfo_ZD().Clone()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PeakSearchInfo_QRV>(PeakSearchInfo_QRV().Clone()));
}

// A searcher copies the values of the set that creates it, so the set may be changed or destroyed
// while the searcher is in use.
TEST(FinderParameters, SearchersTakeASnapshot)
{
    PeakSearchInfo_ZD peak(4, 5, 6);
    const auto ps = std::dynamic_pointer_cast<PeakSearcher_ZD>(peak.CreatePeakSearcher());
    ASSERT_TRUE(ps);
    peak.SetSmoothWidthPixel(9);
    EXPECT_EQ(ps->GetSmoothWidth(), 4) << "a later change does not reach the searcher";
    EXPECT_EQ(ps->GetSearchLevel(), 5);
    EXPECT_EQ(ps->GetSlopeLevel(), 6);

    // The set is a temporary that is gone at the end of this statement, so the values checked
    // below must be the searcher's own.
    const auto bs =
        std::dynamic_pointer_cast<BaseSearcher_ZD>(BaseSearchInfo_ZD(3, 8).CreateBaseSearcher());
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->GetSmoothWidth(), 3);
    EXPECT_EQ(bs->GetSearchLevel(), 8);

    const auto zs = std::dynamic_pointer_cast<LaneSearcher_ZD>(
        LaneSearchInfo_ZD(2.5, 0x1000, 3, 4).CreateLaneSearcher());
    ASSERT_TRUE(zs);
    // No run direction was set, so bit 0x1000 of the flags gives the 1.
    EXPECT_EQ(zs->GetDirection(), 1);
    EXPECT_EQ(zs->GetHalfLaneWidth(), 2.5);
    EXPECT_EQ(zs->GetPeakSearchInfo().GetSmoothWidthPixel(), 3);
    EXPECT_EQ(zs->GetPeakSearchInfo().GetSearchLevel(), 4);
    // The slope level is not among the four arguments given; the 10 is a default.
    EXPECT_EQ(zs->GetPeakSearchInfo().GetSlopeLevel(), 10);

    LaneSearchInfo_XM xm;
    // 2 * 10.25 + 1 = 21.5 lies on the half, where rounding to even would also give 22; cutting
    // off would give 21.
    xm.SetHalfLaneWidthPixel(10.25);
    xm.SetSensitivity(0);
    xm.SetFillInLanes(false);
    const auto xs = std::dynamic_pointer_cast<LaneSearcher_XM>(xm.CreateLaneSearcher());
    ASSERT_TRUE(xs);
    EXPECT_EQ(xs->GetLaneWidth(), 22) << "21.5 rounds half away from zero";
    EXPECT_EQ(xs->GetIterations(), 100);
    EXPECT_EQ(xs->GetSensitivity(), 0);
    EXPECT_FALSE(xs->GetFillIn());
}

// The 1D data's record of its three finders: 718 baseline, 717 band, 719
// lane finder, each one string item.
class FinderRecord : public XLoadData
{
public:
    // The pointers are stored without taking ownership, so the three sets must outlive the record
    // and its use by the loader.
    FinderRecord(SearchInfo* base, SearchInfo* peak, SearchInfo* lane)
        : m_base(base), m_peak(peak), m_lane(lane)
    {
    }
    // One list of tags serves both directions, so writing and reading cannot differ in the tags.
    // Modes 1 and 2 link the writing method, the others the reading one.
    void Registrate(XLoadList* list, short mode, void*) override
    {
        const bool writing = mode == 1 || mode == 2;
        const auto link = [&](int tag, SearchInfo* info) {
            list->Registrate(tag,
                             XLoadList::LoaderLink(info, writing ? &SearchInfo::WriteParameter
                                                                 : &SearchInfo::ReadParameter));
        };
        link(718, m_base);
        link(717, m_peak);
        link(719, m_lane);
    }

private:
    SearchInfo *m_base, *m_peak, *m_lane;
};

// Reads the three finder texts of the evaluation file (entries of the
// binary tagged format) and of the ini file, checks they agree, and prints
// each text's values as the reading rules give them.
const char* const kReadFinders = R"(
import configparser, re, struct, sys
data = open(sys.argv[1], 'rb').read()
order = '<' if data[:2] == b'II' else '>'
first, = struct.unpack(order + 'I', data[4:8])
texts, at = {}, first
while at + 12 <= len(data):
    tag, kind, size, nxt = struct.unpack(order + 'HHII', data[at:at + 12])
    if tag == 0:
        break
    if tag in (717, 718, 719):
        n, = struct.unpack(order + 'H', data[at + 12:at + 14])
        texts[tag] = data[at + 14:at + 14 + n].decode('cp1252')
    at = nxt
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[2], encoding='cp1252')
group = ini['Lane Finders']
assert group['BaseFinder'] == texts[718], (group['BaseFinder'], texts[718])
assert group['PeakFinder'] == texts[717], (group['PeakFinder'], texts[717])
# An ini value ends at its last non-blank character.
assert group['LaneFinder'] == texts[719].rstrip(' '), (group['LaneFinder'], texts[719])
def num(t):
    m = re.match(r'\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?', t)
    return float(m.group(0)) if m else 0.0
def rnd(v):
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)
for tag in (718, 717, 719):
    t = texts[tag].split(' ')
    tok = lambda i: t[i] if i < len(t) else ''
    if t[0] == 'BaseFinder1099':
        print(t[0], rnd(num(tok(1))), int(num(tok(2)) + 0.5))
    elif t[0] == 'PeakFinder1099':
        print(t[0], rnd(num(tok(1))), int(num(tok(2)) + 0.5), int(num(tok(3))))
    elif t[0] == 'LaneFinder0102':
        w = num(tok(2))
        print(t[0], int(num(tok(1))), (int(2 * w + 1.5) - 1) / 2, int(num(tok(3))),
              int(num(tok(4)) != 0))
    elif t[0] == 'LaneFinder0200':
        rest = ' '.join(texts[tag].split('LF0800 ', 1)[1].split())
        print(t[0], int(num(tok(1))), num(tok(2)), int(num(tok(3))),
              ' '.join('%g' % num(v) for v in rest.split(' ')[:9]))
    else:
        print(t[0], ' '.join(t[1:]))
)";

// Checks the stored texts twice: a Python script that shares no code with the library reads both
// files, then the library reads them into fresh sets. An error made alike in writing and reading
// would pass the second check but not the first.
TEST(FinderParameters, TextsStoredUnderTheIniKeysAndTheDataTagsReadBackAlike)
{
    TempDir dir;
    const std::string file = dir / "eval.vdx", ini = dir / "finders.ini";
    BaseSearchInfo_ZD base(12, 3);
    PeakSearchInfo_ZD peak(4, 15, 10);
    peak.SetManualMode(2);
    LaneSearchInfo_XM xm;
    xm.SetMode(0x1018);
    // 9.5 gives a lane width of exactly 20 and so comes back unchanged; a value such as 9.3 would
    // not.
    xm.SetHalfLaneWidthPixel(9.5);
    xm.SetSensitivity(2);
    {
        FinderRecord record(&base, &peak, &xm);
        XLoader w(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&record), XERR_NONE);
        // Closed before the script opens the file, which has to be complete by then.
        w.Close();
        SV::Config config{SV::String(std::string_view(ini))};
        config.SetGroup(S("Lane Finders"));
        ASSERT_TRUE(config.WriteKey(S("LaneFinder"), xm.GetParameter()));
        ASSERT_TRUE(config.WriteKey(S("BaseFinder"), base.GetParameter()));
        ASSERT_TRUE(config.WriteKey(S("PeakFinder"), peak.GetParameter()));
    }
    const VexaTest::ProgramResult r =
        VexaTest::RunProgram({"/usr/bin/python3", "-c", kReadFinders, file, ini});
    ASSERT_TRUE(r.Succeeded()) << r;
    // The script prints baseline, band and lane finder in that order. 4120 is 0x1018, and the last
    // 1 is the fill-in default, which was not changed above.
    EXPECT_EQ(r.output,
              "BaseFinder1099 12 3\nPeakFinder1099 4 15 2\nLaneFinder0102 4120 9.5 2 1\n");

    // Read back through the tags and the keys into fresh sets.
    BaseSearchInfo_ZD base2;
    PeakSearchInfo_ZD peak2;
    LaneSearchInfo_XM xm2;
    {
        FinderRecord record(&base2, &peak2, &xm2);
        XLoader rd(file.c_str(), XLOAD_LOAD);
        ASSERT_EQ(rd.Read(&record), XERR_NONE);
    }
    EXPECT_EQ(base2.GetParameter(), base.GetParameter());
    EXPECT_EQ(peak2.GetParameter(), peak.GetParameter());
    EXPECT_EQ(xm2.GetParameter(), xm.GetParameter());
    SV::Config config{SV::String(std::string_view(ini))};
    config.SetGroup(S("Lane Finders"));
    // Still holds the defaults, so a text equal to that of xm can only have come from the stored
    // key.
    LaneSearchInfo_XM xm3;
    xm3.SetParameter(config.ReadKey(S("LaneFinder"), xm3.GetParameter()), true);
    EXPECT_EQ(xm3.GetParameter(), xm.GetParameter());

    // The thin-layer kinds: the lane finder with its nine values.
    LaneSearchInfo_QRV2 q2(6.5, 5, 0x2000);
    // The last of the nine values differs from its default of 1, so the script's output shows that
    // the list is stored to its end.
    q2.SetValue(8, 0);
    BaseSearchInfo_QRV qbase(8, 2);
    PeakSearchInfo_QRV qpeak(3, 2, 5);
    {
        FinderRecord record(&qbase, &qpeak, &q2);
        // Writes to the same two files again, so the script's next output must show the new texts
        // and nothing of the first round.
        XLoader w(file.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&record), XERR_NONE);
        w.Close();
        SV::Config c{SV::String(std::string_view(ini))};
        c.SetGroup(S("Lane Finders"));
        ASSERT_TRUE(c.WriteKey(S("LaneFinder"), q2.GetParameter()));
        ASSERT_TRUE(c.WriteKey(S("BaseFinder"), qbase.GetParameter()));
        ASSERT_TRUE(c.WriteKey(S("PeakFinder"), qpeak.GetParameter()));
    }
    const VexaTest::ProgramResult q =
        VexaTest::RunProgram({"/usr/bin/python3", "-c", kReadFinders, file, ini});
    ASSERT_TRUE(q.Succeeded()) << q;
    // The script has rules for the lane text, which let it separate the 5 from the tag joined to
    // it; the base and band texts of this kind are printed token by token as stored.
    EXPECT_EQ(q.output, "BaseFinder0300 8 2\nPeakFinder1199 3 2 5 0\n"
                        "LaneFinder0200 8192 6.5 5 1e-10 0.8 0.5 3 2 2 0.001 1 0\n");
}

} // namespace VEXA_UNITY_ID
} // namespace
