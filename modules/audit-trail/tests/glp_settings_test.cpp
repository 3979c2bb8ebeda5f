// The GxP settings types: the type of each study, their defaults, the
// entries an independent lister of the tagged format sees in a settings
// file (tags, types, order), reading them back, and the settings listing.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/tests/glp_test_util.h"
#include "platform/win/crt_rand.h"
#include "testing/tagged_entries.h"

#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;

// The storage tags of the items by short name, as the settings files of
// each family hold them.
const std::map<std::string, std::pair<GlpItem, int>> TAGS_1D = {
    {"c0", {GLP_C0, 2}},    {"c1", {GLP_C1, 3}},    {"c2", {GLP_C2, 26}},   {"c3", {GLP_C3, 17}},
    {"c4", {GLP_C4, 18}},   {"c5", {GLP_C5, 19}},   {"l0", {GLP_L0, 4}},    {"l1", {GLP_L1, 6}},
    {"l2", {GLP_L2, 5}},    {"l3", {GLP_L3, 8}},    {"l4", {GLP_L4, 7}},    {"l5", {GLP_L5, 9}},
    {"l6", {GLP_L6, 10}},   {"l7", {GLP_L7, 12}},   {"l8", {GLP_L8, 11}},   {"l9", {GLP_L9, 13}},
    {"l10", {GLP_L10, 14}}, {"l11", {GLP_L11, 16}}, {"l12", {GLP_L12, 15}}, {"q0", {GLP_Q0, 21}},
    {"q1", {GLP_Q1, 20}},   {"q2", {GLP_Q2, 22}},   {"q3", {GLP_Q3, 23}},   {"q4", {GLP_Q4, 24}},
    {"r0", {GLP_R0, 28}},   {"r1", {GLP_R1, 29}},   {"r2", {GLP_R2, 30}},   {"r3", {GLP_R3, 31}},
    {"r4", {GLP_R4, 32}},   {"t0", {GLP_T0, 33}},   {"t1", {GLP_T1, 35}},   {"t2", {GLP_T2, 34}}};
// The same short name can have another tag here than in the 1D family: c2 is 26 there and 21 here,
// where 26 belongs to d0. A lookup therefore has to use the map of the type's own family. Tags 1,
// 20 and 22 are absent because the storage test expects flags, reason texts and stamp under them;
// in the 1D family those are 1, 25 and 27.
const std::map<std::string, std::pair<GlpItem, int>> TAGS_2D = {
    {"c0", {GLP_C0, 2}},    {"c1", {GLP_C1, 3}},    {"c2", {GLP_C2, 21}},   {"c3", {GLP_C3, 12}},
    {"c4", {GLP_C4, 13}},   {"c5", {GLP_C5, 14}},   {"d0", {GLP_D0, 26}},   {"d1", {GLP_D1, 4}},
    {"d2", {GLP_D2, 5}},    {"d3", {GLP_D3, 6}},    {"d4", {GLP_D4, 7}},    {"d5", {GLP_D5, 8}},
    {"d6", {GLP_D6, 9}},    {"d7", {GLP_D7, 10}},   {"d8", {GLP_D8, 11}},   {"d9", {GLP_D9, 15}},
    {"d10", {GLP_D10, 16}}, {"d11", {GLP_D11, 17}}, {"d12", {GLP_D12, 18}}, {"d13", {GLP_D13, 19}},
    {"s0", {GLP_S0, 23}},   {"s1", {GLP_S1, 24}},   {"s2", {GLP_S2, 25}}};

// A settings type as a test sees it: how it is made, its family's tags,
// the storage order of its tags (F flags, T texts, S stamp) and its items
// with their defaults.
struct Type
{
    // Names the type in failure messages and also the settings file the storage test writes for
    // it, so it must be unique and fit for a file name.
    const char* name;
    // Returns a new object that the caller owns; the tests put it into a unique_ptr at once.
    std::function<GlpInfo*()> make;
    // Chooses TAGS_2D or TAGS_1D, and with it the tags of the reason texts and the stamp.
    bool twoD;
    std::vector<std::string> storage;
    // Holds exactly the items the type has. A name missing here means that the layout must not
    // have that item either.
    std::map<std::string, int> defaults;
};

// The order is that of the file, not of the names or tags: c2 with tag 26 comes before l0 with tag
// 4, and l2 (5) before l1 (6). The items a type adds to its family follow after the stamp.
const std::vector<std::string> STORE_1D = {"F",  "c0",  "c1",  "c2",  "c3", "c4", "c5", "l0",
                                           "l2", "l1",  "l4",  "l3",  "l5", "l6", "l8", "l7",
                                           "l9", "l10", "l12", "l11", "T",  "S"};
// As in the 1D order, neighbours can be swapped against both name and tag: d5 (tag 8) is stored
// before d4 (tag 7). Sorting this list would break the comparison with the listed entries.
const std::vector<std::string> STORE_2D = {"F",  "c0",  "c1",  "c2",  "d0",  "d1", "d2", "d3",
                                           "d5", "d4",  "d6",  "d7",  "d8",  "c3", "c4", "c5",
                                           "d9", "d10", "d11", "d12", "d13", "T",  "S"};
// A value is a mask of two phase bits: 2 gives the first yes of a listing line, 1 the second. So 3
// lists as yes/yes and 1 as no/yes.
const std::map<std::string, int> DEF_1D = {{"c0", 3}, {"c1", 3},  {"c2", 1},  {"c3", 1}, {"c4", 3},
                                           {"c5", 3}, {"l0", 1},  {"l1", 3},  {"l2", 3}, {"l3", 1},
                                           {"l4", 1}, {"l5", 1},  {"l6", 1},  {"l7", 3}, {"l8", 3},
                                           {"l9", 1}, {"l10", 1}, {"l11", 3}, {"l12", 3}};
const std::map<std::string, int> DEF_Q = {{"q0", 3}, {"q1", 3}, {"q2", 1}, {"q3", 3}, {"q4", 3}};
const std::map<std::string, int> DEF_R = {{"r0", 3}, {"r1", 3}, {"r2", 1}, {"r3", 3}, {"r4", 3}};
const std::map<std::string, int> DEF_T = {{"t0", 1}, {"t1", 3}, {"t2", 3}};
const std::map<std::string, int> DEF_2D = {
    {"c0", 3}, {"c1", 3}, {"c2", 1},  {"c3", 1},  {"c4", 3},  {"c5", 3}, {"d0", 3},
    {"d1", 1}, {"d2", 3}, {"d3", 3},  {"d4", 1},  {"d5", 1},  {"d6", 1}, {"d7", 1},
    {"d8", 1}, {"d9", 1}, {"d10", 3}, {"d11", 3}, {"d12", 3}, {"d13", 3}};
const std::map<std::string, int> DEF_S = {{"s0", 1}, {"s1", 3}, {"s2", 3}};

// Merges the default maps from left to right. A map's insert keeps the entry already there, so
// with a name in two maps the first value would win silently; the maps joined here share no name.
template <class... M> std::map<std::string, int> Join(const M&... maps)
{
    std::map<std::string, int> out;
    (out.insert(maps.begin(), maps.end()), ...);
    return out;
}

// Appends the lists in argument order and keeps duplicates. The order counts, since the result is
// compared entry by entry with what the file holds.
template <class... V> std::vector<std::string> Cat(const V&... v)
{
    std::vector<std::string> out;
    (out.insert(out.end(), v.begin(), v.end()), ...);
    return out;
}

// The table is built at the first call, from within a test, when the constants above are already
// initialized. For D1EvaluationGlpInfo the r items are stored before the q items, although its
// listing shows quantity before runlength.
const std::vector<Type>& Types()
{
    static const std::vector<Type> types = {
        {"D1DensitometryGlpInfo", [] { return new D1DensitometryGlpInfo; }, false,
         Cat(STORE_1D, std::vector<std::string>{"q0", "q1", "q2", "q3", "q4"}),
         Join(DEF_1D, DEF_Q)},
        {"D1TlcGlpInfo", [] { return new D1TlcGlpInfo; }, false,
         Cat(STORE_1D, std::vector<std::string>{"q0", "q1", "q2", "q3", "q4", "t0", "t2", "t1"}),
         Join(DEF_1D, DEF_Q, DEF_T)},
        {"D1RunlengthGlpInfo", [] { return new D1RunlengthGlpInfo; }, false,
         Cat(STORE_1D, std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}),
         Join(DEF_1D, DEF_R)},
        {"D1EvaluationGlpInfo", [] { return new D1EvaluationGlpInfo; }, false,
         Cat(STORE_1D,
             std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "q0", "q1", "q2", "q3", "q4"}),
         Join(DEF_1D, DEF_R, DEF_Q)},
        {"D2DensitometryGlpInfo", [] { return new D2DensitometryGlpInfo; }, true, STORE_2D, DEF_2D},
        {"WbaGlpInfo", [] { return new WbaGlpInfo; }, true, STORE_2D, DEF_2D},
        {"D2TlcGlpInfo", [] { return new D2TlcGlpInfo; }, true,
         Cat(STORE_2D, std::vector<std::string>{"s0", "s1", "s2"}), Join(DEF_2D, DEF_S)},
    };
    return types;
}

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
// failed and goes on. Closing is checked too, so an error reported only then is not missed.
void Write(const std::string& path, GlpInfo& glp)
{
    XLoader writer(path.c_str(), XLOAD_SAVE);
    ASSERT_EQ(writer.Write(&glp), XERR_NONE);
    ASSERT_EQ(writer.Close(), XERR_NONE);
}

// Returns the error instead of asserting, because gtest's ASSERT macros need a function returning
// void. The result is that of the read; the one of closing is dropped.
XERROR Read(const std::string& path, GlpInfo& glp)
{
    XLoader reader(path.c_str(), XLOAD_LOAD);
    const XERROR r = reader.Read(&glp);
    (void)reader.Close();
    return r;
}

class GlpSettings : public TrailTest
{
};

// Ids 0, 4000 and 5120 have to give the same type, WbaGlpInfo, so an id without a type of its own
// still yields an object.
TEST_F(GlpSettings, TheStudysUniqueIdChoosesTheType)
{
    const std::pair<uint16_t, const std::type_info*> cases[] = {
        {2110, &typeid(D1DensitometryGlpInfo)},
        {2210, &typeid(D1RunlengthGlpInfo)},
        {2300, &typeid(D1TlcGlpInfo)},
        {3010, &typeid(D1EvaluationGlpInfo)},
        {5110, &typeid(D2DensitometryGlpInfo)},
        {5300, &typeid(D2TlcGlpInfo)},
        {0, &typeid(WbaGlpInfo)},
        {4000, &typeid(WbaGlpInfo)},
        {5120, &typeid(WbaGlpInfo)}};
    for (const auto& [id, type] : cases) {
        StudyBase study;
        study.SetUniqueId(id);
        std::unique_ptr<GlpInfo> glp(CreateGlpInfo(study));
        ASSERT_NE(glp, nullptr);
        // typeid of the dereferenced pointer gives the type of the object made, not GlpInfo, since
        // the class is polymorphic.
        EXPECT_EQ(typeid(*glp), *type) << id;
        // New settings start with the three bits 0x10, 0x20 and 0x40 set. Other tests build on
        // this value, as 0x0070 with 0x0882 added gives 0x08f2.
        EXPECT_EQ(glp->GetFlags(), 0x0070) << id;
        EXPECT_EQ(glp->GetStudyVersion(), 0);
        EXPECT_FALSE(glp->IsModified());
        EXPECT_TRUE(glp->GetReasonTexts().empty());
    }
}

// Goes through the tags of the whole family, not just the type's own items, so an item that a type
// has too many is found as well as one that is lacking.
TEST_F(GlpSettings, EveryTypeHasItsItemsWithTheirDefaults)
{
    for (const Type& t : Types()) {
        std::unique_ptr<GlpInfo> glp(t.make());
        const auto& tags = t.twoD ? TAGS_2D : TAGS_1D;
        int items = 0;
        for (const auto& [name, itemTag] : tags) {
            const auto d = t.defaults.find(name);
            EXPECT_EQ(glp->GetLayout().Has(itemTag.first), d != t.defaults.end())
                << t.name << " " << name;
            if (d == t.defaults.end()) continue;
            ++items;
            EXPECT_EQ(glp->GetItem(itemTag.first), d->second) << t.name << " " << name;
            EXPECT_STREQ(glp->GetLayout().family.Row(itemTag.first)->name, name.c_str());
            EXPECT_EQ(glp->GetLayout().family.Row(itemTag.first)->tag, itemTag.second)
                << t.name << " " << name;
        }
        // Guards the test's own tables: a name in the defaults that the tag map does not know
        // would never be visited above, and the count would fall short.
        EXPECT_EQ(items, int(t.defaults.size())) << t.name;
    }
}

// The seeded 15-bit generator gives the stamp's number: rand() * 10000 /
// 32767 in integer arithmetic.
TEST_F(GlpSettings, TheStampTakesItsNumberFromTheSeededGenerator)
{
    // The first draw after seeding is noted, then the same seed is set again so that the
    // constructor draws the same number. This holds only while the stamp takes the first draw.
    Win::SRand(77);
    const int first = Win::Rand();
    Win::SRand(77);
    D2TlcGlpInfo glp;
    // The multiplication comes first: a draw of 16384 gives 163840000 / 32767 = 5000, while
    // dividing first would give 0 for nearly every draw. The range is 0 to 10000.
    EXPECT_EQ(glp.GetStamp().GetRandom(), first * 10000 / 32767);
    EXPECT_TRUE(glp.GetStamp().GetTimeStamp().IsSet());
}

// Every type with items, flags, texts and stamp other than the defaults:
// the lister sees the tags in the storage order with their types and
// values, and reading into a new object gives back every stored field
// while study version and modified byte stay the new object's.
TEST_F(GlpSettings, TheStoredEntriesAreTheTypesTagsInOrderAndReadBack)
{
    for (const Type& t : Types()) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<GlpInfo> glp(t.make());
        const auto& tags = t.twoD ? TAGS_2D : TAGS_1D;
        // Counting up passes a different value for each item, so entries exchanged between two
        // tags would show. The 29 items of D1EvaluationGlpInfo get 40 to 68 in the order of the
        // map's names, which is not the storage order.
        int value = 40;
        for (const auto& [name, unused] : t.defaults)
            glp->SetItem(tags.at(name).first, uint8_t(value++)); // one value per item
        // This value lacks the default bits 0x20 and 0x40, so reading back must replace the flags
        // of the new object; adding to them would not give the same result.
        glp->SetFlags(0x2c92);
        // The empty text in the middle must get an entry of its own, or the third text would move
        // up to index 1.
        glp->SetReasonTexts({S("Typing error"), S(""), S("Wrong lane 4")});
        // Leap day, a hundredth of a second before midnight and a zone set explicitly, so that
        // each part of the stamp has a value a new object would hardly have by chance.
        glp->SetStamp(UniqueStamp(
            TimeStamp(SV::Date(20240229), SV::Time(23595999), TimeZone(TimeZone::CODE_JST)), 9999));
        // Study version and modified byte are set although they are not stored: an entry written
        // for either would be one too many in the list below.
        glp->SetStudyVersion(0x30002);
        glp->SetModified(true);
        const std::string path = dir / (std::string(t.name) + ".glp");
        Write(path, *glp);

        std::string error;
        const auto listed = VexaTest::TaggedEntryList(path, &error);
        // Without a listing there is nothing to compare, so the test is skipped with the lister's
        // error. The skip returns from the whole test, not just from this type's turn.
        if (listed.empty()) GTEST_SKIP() << error;
        std::vector<std::pair<std::string, std::string>> expected;
        // The free tag between the items of each family: 24 and 26 are items in 1D, 19 and 21 in
        // 2D.
        const int textTag = t.twoD ? 20 : 25;
        for (const std::string& field : t.storage) {
            if (field == "F") {
                // An entry is listed as tag and index, then type and value. The flags 0x2c92
                // appear as "1.0" with "4 11410".
                expected.push_back({"1.0", "4 " + std::to_string(0x2c92)});
            } else if (field == "T") {
                // All texts share one tag and differ by the index after the point, which counts
                // from 0.
                expected.push_back({std::to_string(textTag) + ".0", "3 Typing error"});
                expected.push_back({std::to_string(textTag) + ".1", "3 "});
                expected.push_back({std::to_string(textTag) + ".2", "3 Wrong lane 4"});
            } else if (field == "S") {
                expected.push_back({std::to_string(t.twoD ? 22 : 27) + ".0",
                                    "24 20240229 23595999 " +
                                        std::to_string(TimeZone(TimeZone::CODE_JST).GetTimeZone()) +
                                        " 9999"});
            } else {
                // The expected value is asked from the object written, so the comparison is about
                // which tag an item is stored under, and where.
                const auto& [item, tag] = tags.at(field);
                expected.push_back(
                    {std::to_string(tag) + ".0", "2 " + std::to_string(glp->GetItem(item))});
            }
        }
        // Comparing the whole lists finds a wrong value as well as a missing, extra or misplaced
        // entry.
        EXPECT_EQ(listed, expected);

        std::unique_ptr<GlpInfo> back(t.make());
        back->SetStudyVersion(7);
        // Four texts against the three in the file: reading has to replace the list, leaving
        // neither the old texts in front nor the fourth at the end.
        back->SetReasonTexts({S("a"), S("b"), S("c"), S("d")});
        ASSERT_EQ(Read(path, *back), XERR_NONE);
        EXPECT_EQ(typeid(*back), typeid(*glp));
        // Runs over the items of both families, including those this type lacks, for which the two
        // objects must agree as well.
        for (int i = 0; i < GLP_ITEM_COUNT; ++i)
            EXPECT_EQ(back->GetItem(GlpItem(i)), glp->GetItem(GlpItem(i))) << i;
        EXPECT_EQ(back->GetFlags(), 0x2c92);
        EXPECT_EQ(back->GetReasonTexts(), glp->GetReasonTexts());
        EXPECT_EQ(back->GetStamp(), glp->GetStamp());
        EXPECT_EQ(back->GetStudyVersion(), 7) << "not stored";
        EXPECT_FALSE(back->IsModified()) << "not stored";
    }
}

// A settings file with two texts and without a stamp, written by hand:
// exactly those two texts, the stamp zero, items without an entry at their
// defaults, an unknown entry skipped.
TEST_F(GlpSettings, ReadingTakesWhatTheFileHoldsAndKeepsTheRest)
{
    // Stands in for a settings object so that the file can hold entries no GlpInfo would write:
    // two texts apart from each other and a tag the reader does not know.
    struct Partial : XLoadData
    {
        SV::String a{"first"}, b{"second"};
        uint8_t lane = 0;
        short unknown = 5;
        // The order of these calls is the order of the entries. The list gets pointers to the
        // members, so the object has to live until the write is done.
        void Registrate(XLoadList* list, short, void*) override
        {
            list->Registrate(25, &a);
            list->Registrate(4, &lane);
            // Uses tag 25 a second time, with the lane entry in between, so the reader must gather
            // the texts by tag and not by position.
            list->Registrate(25, &b);
            list->Registrate(99, &unknown);
        }
    } partial;
    const std::string path = dir / "partial.glp";
    {
        // The inner block ends the writer's life before the same file is opened for reading.
        XLoader writer(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(writer.Write(&partial), XERR_NONE);
        ASSERT_EQ(writer.Close(), XERR_NONE);
    }
    D1TlcGlpInfo glp;
    glp.SetReasonTexts({S("x"), S("y"), S("z")});
    ASSERT_EQ(Read(path, glp), XERR_NONE);
    EXPECT_EQ(glp.GetReasonTexts(), (std::vector<SV::String>{S("first"), S("second")}));
    // The default of l0 is 1, so the 0 can only come from the file.
    EXPECT_EQ(glp.GetItem(GLP_L0), 0) << "tag 4 is lane create";
    EXPECT_EQ(glp.GetItem(GLP_L1), 3) << "no entry: the default";
    EXPECT_EQ(glp.GetItem(GLP_T2), 3);
    EXPECT_EQ(glp.GetFlags(), 0x0070);
    // The constructor has set a stamp, so zero means that reading cleared it. Items and flags
    // without an entry, in contrast, show their defaults.
    EXPECT_EQ(glp.GetStamp().GetDate(), 0) << "no stamp entry: zero";
    EXPECT_EQ(glp.GetStamp().GetTime(), 0);
    EXPECT_EQ(glp.GetStamp().GetTimeZone(), 0);
    EXPECT_EQ(glp.GetStamp().GetRandom(), 0);
}

// Unlike a file, a clone also carries the study version and the modified byte.
TEST_F(GlpSettings, ACloneCopiesEveryField)
{
    for (const Type& t : Types()) {
        std::unique_ptr<GlpInfo> glp(t.make());
        glp->SetModified(true);
        glp->SetStudyVersion(0x40001);
        glp->SetFlag(0x0882, true);
        glp->SetReasonTexts({S("r")});
        // The highest numbered d or l item, common to all types of the family. Its default is 3 in
        // both families, so the 2 set below is a real change.
        const GlpItem last = t.twoD ? GLP_D13 : GLP_L12;
        glp->SetItem(last, 2);
        std::unique_ptr<GlpInfo> copy(glp->Clone());
        EXPECT_EQ(typeid(*copy), typeid(*glp)) << t.name;
        EXPECT_TRUE(copy->IsModified()) << t.name;
        EXPECT_EQ(copy->GetStudyVersion(), 0x40001);
        EXPECT_EQ(copy->GetFlags(), 0x08f2);
        EXPECT_EQ(copy->GetReasonTexts(), glp->GetReasonTexts());
        EXPECT_EQ(copy->GetStamp(), glp->GetStamp());
        EXPECT_EQ(copy->GetItem(last), 2);
        // Covers the remaining items at once, as far as the listing shows them, and the effect of
        // the study version on its lines.
        EXPECT_EQ(copy->GetSettingsText(), glp->GetSettingsText());
    }
}

// The mask picks the bit of an item's value that counts now: 2 while the evaluation is not
// finished, 1 once it is, and 0 without GxP support.
TEST_F(GlpSettings, FlagsAndPhaseMask)
{
    D2DensitometryGlpInfo glp;
    EXPECT_EQ(glp.GetPhaseMask(), 0) << "GxP support not applied";
    glp.SetFlag(GlpInfo::GLP_APPLIED, true);
    EXPECT_EQ(glp.GetPhaseMask(), 2);
    glp.SetFlag(GlpInfo::FINISHED | GlpInfo::FINISHED_BY_SAVE, true);
    EXPECT_EQ(glp.GetPhaseMask(), 1);
    EXPECT_TRUE(glp.HasFlag(GlpInfo::FINISHED | GlpInfo::GLP_APPLIED));
    glp.SetFlag(GlpInfo::FINISHED, false);
    // FINISHED is gone while the other two flags stay: together they add 0x0102 to the default
    // 0x0070.
    EXPECT_EQ(glp.GetFlags(), 0x0172);
    glp.SetFlag(GlpInfo::GLP_APPLIED, false);
    glp.SetFlag(GlpInfo::FINISHED, true);
    // GLP_APPLIED is decisive: without it the finished flag has no effect on the mask.
    EXPECT_EQ(glp.GetPhaseMask(), 0) << "finished, but no GxP support";
    EXPECT_EQ(GlpInfo::GLP_PROOF_QRL, 0x0008);
}

// The listing of a new D1EvaluationGlpInfo byte for byte.
TEST_F(GlpSettings, TheListingOfA1DEvaluation)
{
    D1EvaluationGlpInfo glp;
    // The listing has its own order: l0, l1, l2 here, but l0, l2, l1 in the file, and the
    // annotation items c3 to c5 come after the background. Even the blank after "Lane number"
    // belongs to the expected text.
    const std::string expected = "yes/yes:\tImage attributes\r\n"
                                 "yes/yes:\tImport template\r\n"
                                 "no/yes:\tAutomatic export setting\r\n"
                                 "no/yes:\tCreate lanes\r\n"
                                 "yes/yes:\tDelete lanes\r\n"
                                 "yes/yes:\tChange lanes\r\n"
                                 "no/yes:\tLane number \r\n"
                                 "no/yes:\tLane name\r\n"
                                 "no/yes:\tLane integration mode\r\n"
                                 "no/yes:\tCreate peaks\r\n"
                                 "yes/yes:\tDelete peaks\r\n"
                                 "yes/yes:\tChange peaks\r\n"
                                 "no/yes:\tPeak name\r\n"
                                 "no/yes:\tCreate background\r\n"
                                 "yes/yes:\tDelete background\r\n"
                                 "yes/yes:\tChange background\r\n"
                                 "no/yes:\tCreate annotations\r\n"
                                 "yes/yes:\tDelete annotations\r\n"
                                 "yes/yes:\tChange annotations\r\n"
                                 "yes/yes:\tQuantity standard list\r\n"
                                 "yes/yes:\tQuantity equation\r\n"
                                 "no/yes:\tCreate quantity standard\r\n"
                                 "yes/yes:\tDelete quantity standard\r\n"
                                 "yes/yes:\tChange quantity standard\r\n"
                                 "yes/yes:\tRunlength method\r\n"
                                 "yes/yes:\tRunlength equation\r\n"
                                 "no/yes:\tCreate runlength standard\r\n"
                                 "yes/yes:\tDelete runlength standard\r\n"
                                 "yes/yes:\tChange runlength standard\r\n";
    EXPECT_EQ(glp.GetSettingsText().StdString(), expected);
    // Each value has its prefix, 'Evaluation' first.
    glp.SetItem(GLP_C0, 0);
    glp.SetItem(GLP_C1, 2);
    // Of 7, binary 111, the lower two bits remain, which is 3 and lists as yes/yes.
    glp.SetItem(GLP_C2, 7); // only the two phase bits count
    const std::string text = glp.GetSettingsText().StdString();
    // The cut falls just before the name of the fourth line, so its prefix "no/yes:" and the tab
    // are still part of the compared text.
    EXPECT_EQ(text.substr(0, text.find("Create lanes")),
              "no/no:\tImage attributes\r\nyes/no:\tImport template\r\n"
              "yes/yes:\tAutomatic export setting\r\nno/yes:\t");
}

// The line counts and the lines that depend on the study version.
TEST_F(GlpSettings, ListingsOfEveryTypeAndStudyVersion)
{
    const auto lines = [](const GlpInfo& g) {
        std::vector<std::string> out;
        const std::string text = g.GetSettingsText().StdString();
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
            // Without this break an unfinished last line would never end the loop: npos + 2 wraps
            // around to 1 and the search would start over.
            if (end == std::string::npos) break;
            out.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare line feeds";
        return out;
    };
    struct Case
    {
        const char* name;
        std::function<GlpInfo*()> make;
        // The upper 16 bits hold the version that decides: 0x2ffff still counts as 2, 0x30000 and
        // 0x30005 as 3. From 3 on, D2 densitometry and 1D TLC get the automatic export line, which
        // moves later lines down by one.
        int32_t version;
        size_t count;
        // Pairs of a line's index, counted from 0, and its full text without the line end. Only
        // lines that tell the cases apart need to be given.
        std::vector<std::pair<size_t, std::string>> some;
    } cases[] = {
        {"D2 v0",
         [] { return new D2DensitometryGlpInfo; },
         0,
         18,
         {{0, "yes/yes:\tImage attributes"},
          {1, "yes/yes:\tImport template"},
          {2, "no/yes:\tCreate regions"},
          {6, "no/yes:\tIntegration limts"},
          {10, "no/yes:\tCreate annotations"},
          {17, "yes/yes:\tChange standards"}}},
        {"D2 v3",
         [] { return new D2DensitometryGlpInfo; },
         0x30005,
         19,
         {{2, "no/yes:\tAutomatic export setting"}, {3, "no/yes:\tCreate regions"}}},
        {"Wba v2", [] { return new WbaGlpInfo; }, 0x2ffff, 18, {{2, "no/yes:\tCreate regions"}}},
        {"D2 TLC",
         [] { return new D2TlcGlpInfo; },
         0,
         22,
         {{2, "no/yes:\tAutomatic export setting"},
          {14, "no/yes:\tCreate TLC sample"},
          {15, "yes/yes:\tDelete TLC sample"},
          {16, "yes/yes:\tChange TLC sample"},
          {17, "no/yes:\tCalibration method"}}},
        {"D1 densitometry",
         [] { return new D1DensitometryGlpInfo; },
         0,
         24,
         {{2, "no/yes:\tAutomatic export setting"},
          {13, "no/yes:\tCreate Bkg"},
          {14, "yes/yes:\tDelete Bkg"},
          {15, "yes/yes:\tChange Bkg"}}},
        {"D1 TLC v0",
         [] { return new D1TlcGlpInfo; },
         0,
         26,
         {{2, "no/yes:\tCreate lanes"},
          {23, "no/yes:\tCreate TLC sample"},
          {24, "yes/yes:\tDelete TLC smaple"},
          {25, "yes/yes:\tChange TLC sample"}}},
        {"D1 TLC v3",
         [] { return new D1TlcGlpInfo; },
         0x30000,
         27,
         {{2, "no/yes:\tAutomatic export setting"}}},
        {"D1 runlength v0",
         [] { return new D1RunlengthGlpInfo; },
         0,
         23,
         {{18, "yes/yes:\tRunlength method"}, {22, "yes/yes:\tChange runlength standard"}}},
        {"D1 runlength v4", [] { return new D1RunlengthGlpInfo; }, 0x40000, 24, {}},
        {"D1 evaluation v0",
         [] { return new D1EvaluationGlpInfo; },
         0,
         29,
         {{2, "no/yes:\tAutomatic export setting"}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GlpInfo> glp(c.make());
        // Set before the listing is made, since the text depends on it. D2TlcGlpInfo,
        // D1DensitometryGlpInfo and D1EvaluationGlpInfo show the export line even at version 0.
        glp->SetStudyVersion(c.version);
        const std::vector<std::string> l = lines(*glp);
        // Has to be an ASSERT: with fewer lines than expected, the indexes used below could lie
        // beyond the end of the vector.
        ASSERT_EQ(l.size(), c.count) << c.name;
        for (const auto& [index, line] : c.some)
            EXPECT_EQ(l[index], line) << c.name << " line " << index;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
