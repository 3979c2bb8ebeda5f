// The lane finders' parameter set: lane width in pixels, the run directions
// from the flags and the run-direction vector, the common tokens of a
// parameter text, cloning, the base searchers' answer, and the parameter
// text stored as one string item and read back into the finder.
#include "data1d/lane/lane_list.h"
#include "data1d/search/lane_search_info.h"
#include "data1d/tests/data1d_test_util.h"

#include "base/persist/load_list.h"
#include "gui/x_output.h"
#include "image/display/gray_scale_image.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
namespace VEXA_UNITY_ID {

// A lane finder with an id and one value of its own after the common two.
class TestLaneInfo : public LaneSearchInfo
{
public:
    // The finder's own value, the fourth token of its text. It stays 0 until a text with this
    // finder's name supplies it.
    double own = 0;
    SV::String GetSearcherName() const override { return SV::String("TLF"); }
    // Writes the tokens in the order `SetParameter` reads them: name, mode, half width, own value.
    // `%g` keeps six significant digits, enough for the values used in the tests.
    SV::String GetParameter() const override
    {
        char text[128];
        std::snprintf(text, sizeof text, "TLF %ld %g %g", long(GetMode()), GetHalfLaneWidthPixel(),
                      own);
        return SV::String(text);
    }
    // Takes the own value only from a text that starts with this finder's name, whatever `common`
    // says. The base class then handles the mode and half width, for which `common` decides.
    void SetParameter(const SV::String& text, bool common) override
    {
        const std::vector<std::string> t = SearchParameter::Tokens(text);
        // Token 3 exists only in a text of four or more tokens, so the size is checked before it
        // is read.
        if (HasParameter(text) && t.size() > 3) (void)SearchParameter::ReadDouble(t[3], own);
        LaneSearchInfo::SetParameter(text, common);
    }
};

TEST(LaneSearchInfo, LaneWidthInPixels)
{
    LaneSearchInfo info;
    // The full width counts the centre pixel: 2 * 10 + 1 = 21, so a width of 21 gives a half width
    // of 10.
    info.SetLaneWidthPixel(21);
    EXPECT_DOUBLE_EQ(info.GetHalfLaneWidthPixel(), 10);
    EXPECT_EQ(info.GetLaneWidthPixel(), 21);
    // 2 * 10.3 + 1 = 21.6.
    info.SetHalfLaneWidthPixel(10.3);
    EXPECT_EQ(info.GetLaneWidthPixel(), 22) << "21.6 rounds up";
    info.SetHalfLaneWidthPixel(10.25);
    EXPECT_EQ(info.GetLaneWidthPixel(), 22) << "21.5: halves away from zero";
    info.SetHalfLaneWidthPixel(1e300);
    EXPECT_EQ(info.GetLaneWidthPixel(), INT32_MAX) << "saturates instead of overflowing";
}

TEST(LaneSearchInfo, RunDirections)
{
    // (flags, run direction, search direction, manual direction)
    struct Case
    {
        int32_t flags;
        DPoint run;
        // Expected directions: 1 for a vector along x, 0 for one along y. The manual direction is
        // -1 where neither the flags nor a vector settles it, while the search direction is then
        // 0. For (-3, 1) the larger component decides and its sign does not matter.
        int search, manual;
    } cases[] = {
        {LANESEARCH_DEFAULT_FLAGS, DPoint(0, 0), 0, 0},
        {0x1000, DPoint(0, 0), 1, 1},
        {0, DPoint(0, 0), 0, -1},
        {0x4000, DPoint(1, 0), 1, 1},
        {0x4000, DPoint(-3, 1), 1, 1},
        {0x4000 | 0x1000, DPoint(0, 1), 0, 0},
        {0x4000, DPoint(0, 0), 0, -1}, // no vector: the flags decide
        {0x1000, DPoint(0, 1), 1, 1},  // the vector counts only with 0x4000
    };
    for (const Case& c : cases) {
        LaneSearchInfo info(0, c.flags);
        // The vector is set after construction, as the constructor takes just the half width and
        // the flags.
        info.SetRunDirection(c.run);
        EXPECT_EQ(info.GetSearchRunDirection(), c.search) << std::hex << c.flags;
        EXPECT_EQ(info.GetManualRunDirection(), c.manual) << std::hex << c.flags;
        // The searcher must be created with the search direction, not the manual one, which can be
        // -1.
        EXPECT_EQ(info.CreateLaneSearcher()->GetDirection(), c.search);
    }
    LaneSearchInfo info;
    EXPECT_EQ(info.GetMode(), 0x2018);
    // The extra low bit 0x1 lies outside the manual direction bits and is dropped, so 0x2018
    // becomes 0x2F18.
    info.SetManualDirectionMode(0x0F00 | 0x1);
    EXPECT_EQ(info.GetMode(), 0x2F18) << "only the manual direction bits change";
    // Replaces the search direction bits instead of adding to them: the leading 2 becomes 5 and
    // the 0xF00 part stays.
    info.SetSearchDirectionMode(0x5000);
    EXPECT_EQ(info.GetMode(), 0x5F18);
    EXPECT_EQ(info.GetSearchDirectionMode(), 0x5000);
    // 0x5F18 contains each bit of 0x4018 but not 0x2000, so `HasMode` asks for the whole pattern.
    EXPECT_TRUE(info.HasMode(0x4018));
    EXPECT_FALSE(info.HasMode(0x2000));
}

TEST(LaneSearchInfo, CommonTokensOfAnyText)
{
    LaneSearchInfo info;
    info.SetParameter(SV::String("OTHER 5 7.5 9"), false);
    EXPECT_EQ(info.GetMode(), 0x2018) << "without the flag nothing changes";
    // The double space counts as one separator, and the name need not be this finder's for the
    // common two tokens.
    info.SetParameter(SV::String("OTHER  5 7.5 9"), true);
    EXPECT_EQ(info.GetMode(), 5);
    EXPECT_DOUBLE_EQ(info.GetHalfLaneWidthPixel(), 7.5);
    // Damaged texts leave what they cannot say.
    info.SetParameter(SV::String("X 12x nan"), true);
    // "12x" is not read as 12: a token must be a number as a whole, and "nan" is refused as well.
    EXPECT_EQ(info.GetMode(), 5);
    EXPECT_DOUBLE_EQ(info.GetHalfLaneWidthPixel(), 7.5);
    info.SetParameter(SV::String("X 99999999999 1e999"), true);
    // The first number does not fit into 32 bits and the second overflows a double, so both old
    // values stay.
    EXPECT_EQ(info.GetMode(), 5);
    EXPECT_DOUBLE_EQ(info.GetHalfLaneWidthPixel(), 7.5);
    info.SetParameter(SV::String("X 4294967295"), true);
    // 4294967295 has all 32 bits set, which is -1 in the signed mode.
    EXPECT_EQ(info.GetMode(), -1) << "an unsigned 32-bit value keeps its bits";
    info.SetParameter(SV::String(""), true);
    EXPECT_EQ(info.GetMode(), -1);

    TestLaneInfo finder;
    EXPECT_TRUE(finder.HasParameter(SV::String("TLF 1 2 3")));
    EXPECT_TRUE(finder.HasParameter(SV::String("  TLF")));
    // The name is compared as a whole token and only in first place, though spaces may come before
    // it.
    EXPECT_FALSE(finder.HasParameter(SV::String("TLFX 1 2 3")));
    EXPECT_FALSE(finder.HasParameter(SV::String("OTHER TLF")));
    // Another finder's text: the own value stays, the common two are taken.
    finder.SetParameter(SV::String("OTHER 3 4 99"), true);
    // The text had a fourth token, 99, but under another finder's name.
    EXPECT_DOUBLE_EQ(finder.own, 0);
    EXPECT_EQ(finder.GetMode(), 3);
    finder.SetParameter(SV::String("TLF 6 8 2.5"), true);
    EXPECT_DOUBLE_EQ(finder.own, 2.5);
    EXPECT_DOUBLE_EQ(finder.GetHalfLaneWidthPixel(), 8);
}

TEST(LaneSearchInfo, CopiesStartWithoutRunDirection)
{
    LaneSearchInfo info(4.5, 0x4000);
    info.SetRunDirection(DPoint(1, 0));
    const std::shared_ptr<LaneSearchInfo> clone = info.Clone();
    // The vector is left behind while the mode keeps 0x4000. A clone therefore takes its direction
    // from the flags until it is given a vector.
    EXPECT_EQ(clone->GetRunDirection(), DPoint(0, 0));
    EXPECT_EQ(clone->GetMode(), 0x4000);
    EXPECT_DOUBLE_EQ(clone->GetHalfLaneWidthPixel(), 4.5);
    const LaneSearchInfo copy(info);
    EXPECT_EQ(copy.GetRunDirection(), DPoint(0, 0));
    // The source keeps its vector; copying does not reset it.
    EXPECT_EQ(info.GetRunDirection(), DPoint(1, 0));
}

// Adds one vertical lane per search at the rectangle's left edge, or
// horizontal at its top, as its direction says.
class EdgeSearcher : public LaneSearcher
{
public:
    using LaneSearcher::LaneSearcher;
    // Uses the rectangle and the direction and ignores the image, so an empty image is enough for
    // the test. The lane is appended to whatever the list already holds.
    XERROR SearchLanes(const GrayScaleImage&, const SV::T_RECTANGLE<int32_t>& rect,
                       LaneList& list) override
    {
        using P = SV::T_POINT<int32_t>;
        const bool h = GetDirection() == HORIZONTAL;
        list.AddLane(std::make_shared<LineLane>(
            LineLaneRegion(P(rect.Left(), rect.Top()),
                           h ? P(rect.Right(), rect.Top()) : P(rect.Left(), rect.Bottom()), 2, 255,
                           h ? LANE_HORIZONTAL : LANE_VERTICAL),
            "", 1));
        return XERR_NONE;
    }
};

class EdgeInfo : public LaneSearchInfo
{
public:
    using LaneSearchInfo::LaneSearchInfo;
    // Makes a new searcher for each call and fixes the direction at that moment, so a later change
    // of the flags does not reach a searcher already handed out.
    std::shared_ptr<LaneSearcher> CreateLaneSearcher() const override
    {
        return std::make_shared<EdgeSearcher>(GetSearchRunDirection());
    }
};

TEST(LaneSearchInfo, SearchesRunTheCreatedSearcher)
{
    const GrayScaleImage image;
    const XOutput output;
    const SV::T_RECTANGLE<int32_t> rect(0, 0, 9, 19);
    LaneList list;
    // The base class has no searcher of its own to run: name and parameter are empty, both
    // searches answer `XERR_NOTPROCESSED`, and the list stays untouched.
    const LaneSearchInfo base;
    EXPECT_EQ(base.GetSearcherName(), SV::String());
    EXPECT_EQ(base.GetParameter(), SV::String());
    EXPECT_EQ(base.SearchLanes(image, rect, list), XERR_NOTPROCESSED);
    EXPECT_EQ(base.SearchLanesML(image, output, rect, list), XERR_NOTPROCESSED);
    EXPECT_EQ(list.GetCount(), 0);

    const EdgeInfo horizontal(0, LANESEARCH_HORIZONTAL);
    ASSERT_EQ(horizontal.SearchLanes(image, rect, list), XERR_NONE);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.GetLaneAt(0)->IsHorizontal()) << "the searcher got the run direction";
    // `EdgeSearcher` overrides `SearchLanes` alone, so the second search ends in the base answer.
    EXPECT_EQ(horizontal.SearchLanesML(image, output, rect, list), XERR_NOTPROCESSED)
        << "what the searcher does not override stays the base's";
}

// A record with one finder under tag 719, as the lane document stores it.
class FinderRecord : public XLoadData
{
public:
    // Keeps the pointer without taking ownership, so the finder must outlive the record.
    explicit FinderRecord(SearchInfo* info) : m_info(info) {}
    // Serves both directions: modes 1 and 2 register the writing function, other modes the reading
    // one. The tag is the same in both cases, which is how the stored text finds its way back.
    void Registrate(XLoadList* list, short mode, void*) override
    {
        const bool writing = mode == 1 || mode == 2;
        list->Registrate(719, XLoadList::LoaderLink(m_info, writing ? &SearchInfo::WriteParameter
                                                                    : &SearchInfo::ReadParameter));
    }

private:
    SearchInfo* m_info;
};

TEST(SearchInfo, ParameterTextStoredAsOneString)
{
    TestLaneInfo written;
    // The three values differ from those of a new finder, so equality after reading proves that
    // they were transferred.
    written.SetMode(0x1234);
    written.SetHalfLaneWidthPixel(6.5);
    written.own = 3.25;
    TestLaneInfo read;
    FinderRecord w(&written), r(&read);
    // The text passes through `GetParameter` on one side and `SetParameter` on the other, so the
    // two have to agree on the order of the tokens.
    ASSERT_EQ(d1test::RoundTrip(w, r), XERR_NONE);
    EXPECT_EQ(read.GetMode(), 0x1234);
    EXPECT_DOUBLE_EQ(read.GetHalfLaneWidthPixel(), 6.5);
    EXPECT_DOUBLE_EQ(read.own, 3.25);

    // The string item by hand: a 16-bit length and the text.
    ByteBuilder text;
    // Built without the writer, so a mistake made alike in writing and reading cannot cancel out.
    text.Entry(719, XLT_LOADER, ByteBuilder().Text("TLF 7 1.5 4"));
    TestLaneInfo fromBytes;
    FinderRecord b(&fromBytes);
    ASSERT_EQ(d1test::ReadBytes(d1test::File(text).Bytes(), b), XERR_NONE);
    EXPECT_EQ(fromBytes.GetMode(), 7);
    EXPECT_DOUBLE_EQ(fromBytes.own, 4);

    // A length beyond the payload: nothing is applied.
    ByteBuilder cut;
    // The length says 200 but five characters follow.
    cut.Entry(719, XLT_LOADER, ByteBuilder().U16(200).Raw("TLF 9"));
    TestLaneInfo damaged;
    FinderRecord c(&damaged);
    (void)d1test::ReadBytes(d1test::File(cut).Bytes(), c);
    // The mode is still the default and not the 9 of the cut text. The result of the read itself
    // is left open here.
    EXPECT_EQ(damaged.GetMode(), LANESEARCH_DEFAULT_FLAGS);
}

} // namespace VEXA_UNITY_ID
} // namespace
