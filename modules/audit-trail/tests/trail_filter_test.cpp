// The trail filter of every settings type against a model of its rules
// written here as data, row by row: every tag, phase and many item
// settings, with changes of every data id; then the cases the rules are
// known by.
#include "base/audit_trail_info.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/tests/glp_test_util.h"

#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {
namespace VEXA_UNITY_ID {

using namespace glptest;

// No row has a Keep for this id, so the model never removes a change that carries it. Such changes
// stay in the list even where the result is false.
constexpr uint16_t GENERAL_ID = 0xFFFF;

// One term of a rule: on(items) joined by "or", keep(id, on(items) or ...),
// general, or the whole result of another rule.
struct Term
{
    // The kinds differ in what they touch: ON looks at item settings alone, GENERAL at the changes
    // alone, KEEP at both and may also remove changes, and RULE does whatever the rule it names
    // does.
    enum Kind
    {
        ON,
        KEEP,
        GENERAL,
        RULE
    } kind;
    // Read for KEEP terms only; the other kinds leave it at 0, although 0 is also a real data id
    // that the calibration rows use.
    uint16_t id = 0;
    std::vector<GlpItem> items{};
    std::string rule{};
};

// Turns short names such as "c1" or "l10" into items through ItemByName, keeping their order. The
// order has no effect on a result, as one item that is on is enough.
std::vector<GlpItem> Items(const std::vector<std::string>& names)
{
    std::vector<GlpItem> items;
    for (const std::string& name : names)
        items.push_back(ItemByName(name));
    return items;
}

Term On(const std::vector<std::string>& items)
{
    return {Term::ON, 0, Items(items)};
}
Term Keep(uint16_t id, const std::vector<std::string>& items)
{
    return {Term::KEEP, id, Items(items)};
}
Term General()
{
    return {Term::GENERAL};
}
// Stores just the name. It is looked up when the term is evaluated, so a rule may name another
// whatever the order in which the two are built.
Term Rule(const std::string& name)
{
    return {Term::RULE, 0, {}, name};
}

// A rule: the terms of each tag (joined by OR, every one evaluated), and
// those of every other tag.
struct RuleRows
{
    // A row found here replaces "other" completely; nothing is inherited. A rule that extends
    // another for one tag must therefore put a Rule term for it into that row.
    std::map<int, std::vector<Term>> rows;
    // Left empty, as in "d1" and "base", it makes an unlisted tag give false and removes no
    // changes.
    std::vector<Term> other;
};

// The rows, tag by tag.
const std::map<std::string, RuleRows>& Rules()
{
    // Built once, on the first call. The references taken below stay valid while further rules are
    // added, because inserting into a std::map does not move its elements.
    static const std::map<std::string, RuleRows> rules = [] {
        std::map<std::string, RuleRows> r;
        auto& base = r["base"];
        for (int tag : {5, 6, 101})
            base.rows[tag] = {On({"c1"})};
        base.rows[102] = {On({"c2"})};
        base.rows[200] = {On({"c0"})};
        base.rows[1001] = {General(), Keep(1000, {"c3"})};
        base.rows[1002] = {General(), Keep(1000, {"c5"})};
        base.rows[1003] = {General(), Keep(1000, {"c4"})};
        base.rows[1004] = {Keep(1000, {"c5"})};

        // The 1D rules do not refer to "base" and have no General term. A report that holds
        // nothing but a general change is thus not recorded for a 1D type, even with all items on.
        auto& d1 = r["d1"];
        for (int tag : {5, 6, 101})
            d1.rows[tag] = {On({"c1"})};
        d1.rows[102] = {On({"c2"})};
        d1.rows[200] = {On({"c0"})};
        d1.rows[401] = d1.rows[404] = {Keep(3, {"l1"})};
        d1.rows[402] = {Keep(3, {"l3"})};
        d1.rows[403] = {Keep(3, {"l4"})};
        // Three independent keeps: for tag 405 with l10 on and l12 and l11 off, changes of id 1
        // stay while those of ids 2 and 3 are removed.
        for (int tag : {405, 413, 414})
            d1.rows[tag] = {Keep(1, {"l10"}), Keep(2, {"l12"}), Keep(3, {"l11"})};
        for (int tag : {406, 409})
            d1.rows[tag] = {Keep(1, {"l6"}), Keep(2, {"l8"}), Keep(3, {"l7"})};
        d1.rows[408] = {On({"l9"})};
        d1.rows[411] = {Keep(3, {"l5"})};
        d1.rows[412] = {On({"l7"})};
        d1.rows[1001] = {Keep(1000, {"c3"}), Keep(2000, {"l0"}), Keep(2100, {"l6"}),
                         Keep(2101, {"l10"})};
        d1.rows[1002] = {Keep(1000, {"c5"}), Keep(2000, {"l1"}), Keep(2100, {"l7"}),
                         Keep(2101, {"l11"})};
        d1.rows[1003] = {Keep(1000, {"c4"}), Keep(2000, {"l2"}), Keep(2100, {"l8"}),
                         Keep(2101, {"l12"})};
        d1.rows[1004] = {Keep(1000, {"c5"}), Keep(2000, {"l1"})};

        // The 1D calibrations, each with its data id and item letter; only
        // the run-length calibration consults its method for tag 10.
        const auto calibration = [](RuleRows& rows, uint16_t id, const char* letter, bool method) {
            // Builds the item name from letter and index, so "q" and 4 give "q4".
            const auto item = [&](int i) { return std::string(letter) + std::to_string(i); };
            // Appends to the row instead of assigning it. "d1eval" calls calibration twice, and an
            // assignment would lose the terms of the first call.
            auto add = [&](int tag, Term t) { rows.rows[tag].push_back(t); };
            add(1, Keep(id, {item(0)}));
            add(2, Keep(id, {item(0)}));
            add(3, Keep(id, {item(1)}));
            add(7, Keep(id, {item(2)}));
            add(8, Keep(id, {item(4)}));
            add(9, Keep(id, {item(3)}));
            // Tag 10 is a single Keep over a list, so one item that is on keeps the changes of
            // this id. Separate Keep terms with the same id would differ: the first item that is
            // off would remove them.
            std::vector<std::string> all = {item(1), item(2), item(4), item(3)};
            // With method true item 0 joins the list, so r0 alone keeps a tag 10 change, while q0
            // alone does not.
            if (method) all.insert(all.begin(), item(0));
            add(10, Keep(id, all));
        };
        // Extends rows that the caller has already begun with a Rule term. Tag 1004 gets no term
        // here and so still reaches the general "d1" rule through "other".
        const auto standards = [](RuleRows& rows, uint16_t id, const char* letter) {
            rows.rows[1001].push_back(Keep(id, {std::string(letter) + "2"}));
            rows.rows[1002].push_back(Keep(id, {std::string(letter) + "4"}));
            rows.rows[1003].push_back(Keep(id, {std::string(letter) + "3"}));
        };
        auto& dens = r["d1dens"];
        calibration(dens, 0, "q", false);
        // These three tags get rows of their own below, which would hide "other". The Rule term
        // keeps the lane and annotation terms of "d1" in force for them.
        for (int tag : {1001, 1002, 1003})
            dens.rows[tag].push_back(Rule("d1"));
        standards(dens, 2102, "q");
        dens.other = {Rule("d1")};

        auto& run = r["d1run"];
        calibration(run, 1, "r", true);
        for (int tag : {1001, 1002, 1003})
            run.rows[tag].push_back(Rule("d1"));
        standards(run, 2103, "r");
        run.other = {Rule("d1")};

        // Both calibrations share one row for each of their tags. Tag 1, for example, holds
        // Keep(0, q0) and Keep(1, r0), so the two data ids are filtered apart from each other.
        auto& eval = r["d1eval"];
        calibration(eval, 0, "q", false);
        calibration(eval, 1, "r", true);
        for (int tag : {1001, 1002, 1003})
            eval.rows[tag].push_back(Rule("d1"));
        standards(eval, 2102, "q");
        standards(eval, 2103, "r");
        eval.other = {Rule("d1")};

        // Rules nest here: tag 1001 runs "d1dens", which in turn runs "d1", and the keep for id
        // 3100 is added to what those give. Tag 1004 goes the same way, through the "other" of
        // "d1dens".
        auto& tlc = r["d1tlc"];
        tlc.other = {Rule("d1dens")};
        tlc.rows[1001] = {Rule("d1dens"), Keep(3100, {"t0"})};
        tlc.rows[1002] = tlc.rows[1004] = {Rule("d1dens"), Keep(3100, {"t1"})};
        tlc.rows[1003] = {Rule("d1dens"), Keep(3100, {"t2"})};

        auto& d2 = r["d2"];
        d2.rows[1] = d2.rows[2] = {Keep(0, {"d9"})};
        d2.rows[3] = {Keep(0, {"d10"})};
        d2.rows[7] = {Keep(0, {"d11"})};
        d2.rows[8] = {Keep(0, {"d13"})};
        d2.rows[9] = {Keep(0, {"d12"})};
        // Unlike the q calibration, this list holds its item 0 equivalent, d9, so d9 alone is
        // enough to keep a tag 10 change.
        d2.rows[10] = {Keep(0, {"d9", "d10", "d11", "d13", "d12"})};
        d2.rows[301] = {On({"d5"})};
        d2.rows[302] = d2.rows[307] = {On({"d4"})};
        d2.rows[303] = {Keep(303, {"d8"})};
        for (int tag : {304, 305, 306, 308})
            d2.rows[tag] = {On({"d6"})};
        // Three keeps whose ids differ from those of the neighbouring rows, so tag 309 filters its
        // changes by d4, d6 and d12 separately.
        d2.rows[309] = {Keep(307, {"d4"}), Keep(308, {"d6"}), Keep(9, {"d12"})};
        d2.rows[310] = {On({"d7"})};
        d2.rows[311] = {On({"d2"})};
        // With c3 at 2, d0, d1 and d6 at 0 and phase mask 2, the changes {1000, 3000, 3000} give
        // true through id 1000, and both changes of id 3000 are removed.
        d2.rows[1001] = {General(), Keep(100, {"d0"}), Keep(1000, {"c3"}), Keep(3000, {"d1"}),
                         Keep(304, {"d6"})};
        d2.rows[1002] = {General(), Keep(100, {"d0"}), Keep(1000, {"c5"}), Keep(3000, {"d3"})};
        d2.rows[1003] = {General(), Keep(100, {"d0"}), Keep(1000, {"c4"}), Keep(3000, {"d2"})};
        d2.rows[1004] = {Keep(1000, {"c5"})};
        // Reached for tags without a row above, such as 5, 102 or 200. Tags 1001 to 1004 have
        // their own rows, so the ones of "base" do not take part for them.
        d2.other = {Rule("base")};

        auto& d2tlc = r["d2tlc"];
        d2tlc.other = {Rule("d2")};
        d2tlc.rows[309] = d2tlc.rows[1003] = {Rule("d2"), Keep(3110, {"s1"})};
        d2tlc.rows[1001] = {Rule("d2"), Keep(3110, {"s0"})};
        d2tlc.rows[1002] = d2tlc.rows[1004] = {Rule("d2"), Keep(3110, {"s2"})};
        return r;
    }();
    return rules;
}

// The model: a report is the list of its changes' data ids.
class Model
{
public:
    // Takes the phase mask at construction, so the phase has to be set before a model is made. The
    // id list is the caller's own, and Evaluate shortens it in place.
    Model(const GlpInfo& settings, std::vector<uint16_t>& ids)
        : m_settings(settings), m_ids(ids), m_mask(settings.GetPhaseMask())
    {
    }

    // Runs the row of the tag, or "other" if there is none, and calls itself through Term1 for
    // RULE terms. All levels work on the same id list, so what a nested rule removes is gone for
    // the later terms too.
    bool Evaluate(const std::string& rule, int tag)
    {
        const RuleRows& rows = Rules().at(rule);
        const auto row = rows.rows.find(tag);
        const std::vector<Term>& terms = row == rows.rows.end() ? rows.other : row->second;
        bool result = false;
        // Term1 stands to the left of the ||, since on the right it would be skipped once result
        // is true, and its removals with it.
        for (const Term& t : terms) // every term, whatever the ones before gave
            result = Term1(t, tag) || result;
        return result;
    }

private:
    // Item values are bit sets from 0 to 3 that are tested against the mask: value 2 is on for
    // mask 2 and off for mask 1. With mask 0 nothing is on.
    bool OnAny(const std::vector<GlpItem>& items) const
    {
        for (GlpItem item : items)
            if (m_settings.GetItem(item) & m_mask) return true;
        return false;
    }
    bool Has(uint16_t id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }
    bool Term1(const Term& t, int tag)
    {
        switch (t.kind) {
        case Term::ON:
            return OnAny(t.items);
        case Term::GENERAL:
            return Has(GENERAL_ID);
        case Term::RULE:
            return Evaluate(t.rule, tag);
        // A Keep that is on but finds no change of its id gives false, so an item alone does not
        // get a report recorded. One that is off erases all changes of the id, repeated ones
        // included.
        case Term::KEEP:
            if (OnAny(t.items)) return Has(t.id);
            std::erase(m_ids, t.id);
            return false;
        }
        return false;
    }

    const GlpInfo& m_settings;
    std::vector<uint16_t>& m_ids;
    uint8_t m_mask;
};

struct FilterType
{
    const char* name;
    std::function<GlpInfo*()> make;
    const char* rule;
};

// The last column names the entry of Rules() the type is checked against. Two types share "d2", so
// a change to that rule has to hold for both.
const FilterType FILTER_TYPES[] = {
    {"D1DensitometryGlpInfo", [] { return new D1DensitometryGlpInfo; }, "d1dens"},
    {"D1TlcGlpInfo", [] { return new D1TlcGlpInfo; }, "d1tlc"},
    {"D1RunlengthGlpInfo", [] { return new D1RunlengthGlpInfo; }, "d1run"},
    {"D1EvaluationGlpInfo", [] { return new D1EvaluationGlpInfo; }, "d1eval"},
    {"D2DensitometryGlpInfo", [] { return new D2DensitometryGlpInfo; }, "d2"},
    {"WbaGlpInfo", [] { return new WbaGlpInfo; }, "d2"},
    {"D2TlcGlpInfo", [] { return new D2TlcGlpInfo; }, "d2tlc"},
};

// Holds the id of every Keep, plus 103 and 312, which no Keep names. Those two show that changes
// unknown to the rules are left in the report.
const uint16_t DATA_IDS[] = {0,   1,    2,    3,    9,    100,  103,  303,  304,  307,  308,
                             312, 1000, 2000, 2100, 2101, 2102, 2103, 3000, 3100, 3110, GENERAL_ID};

// The ranges go past both ends of the listed tags and include gaps such as 0, 4 or 313, so that
// the fallback to "other" is checked as well as the rows.
std::vector<int> AllTags()
{
    std::vector<int> tags;
    for (int t = 0; t <= 12; ++t)
        tags.push_back(t);
    for (int t : {100, 101, 102, 103, 104, 199, 200, 201})
        tags.push_back(t);
    for (int t = 300; t <= 313; ++t)
        tags.push_back(t);
    for (int t = 400; t <= 415; ++t)
        tags.push_back(t);
    for (int t = 999; t <= 1005; ++t)
        tags.push_back(t);
    tags.push_back(0xFFFF);
    return tags;
}

// Mask 0 means GLP is not applied, 1 applied and finished, 2 applied and not finished. A failed
// ASSERT here leaves this helper only; the calling test goes on.
void SetPhase(GlpInfo& glp, int mask)
{
    glp.SetFlag(GlpInfo::GLP_APPLIED, mask != 0);
    glp.SetFlag(GlpInfo::FINISHED, mask == 1);
    ASSERT_EQ(glp.GetPhaseMask(), mask);
}

std::vector<uint16_t> IdsOf(const AuditTrailInfo& info)
{
    std::vector<uint16_t> ids;
    for (const TrailChange& c : info)
        ids.push_back(c.tag);
    return ids;
}

TEST(TrailFilter, EveryTypeFollowsItsRowsForEveryTagPhaseAndItemValue)
{
    // One report per tag with changes of every data id (some twice).
    std::vector<AuditTrailInfo> reports;
    // The reports are built once and copied for each check, because CheckTrail removes changes
    // from the report it is given.
    for (int tag : AllTags()) {
        reports.emplace_back(uint16_t(tag));
        for (uint16_t id : DATA_IDS)
            reports.back().AddChange(id, SV::String("c"), true);
        // A second change for these ids makes sure that a removal takes out all changes of an id
        // and not just the first one found.
        for (uint16_t id : {0, 1000, 2000, 3000, 0xFFFF})
            reports.back().AddChange(id, SV::String("again"), false);
    }
    // The seed is fixed and std::mt19937 is fully specified, so a failing mixture comes up again
    // on the next run.
    std::mt19937 random(83);
    long checked = 0;
    AuditTrailInfo info = reports.front();
    std::vector<uint16_t> ids;
    for (const FilterType& type : FILTER_TYPES) {
        std::unique_ptr<GlpInfo> glp(type.make());
        std::vector<GlpItem> items;
        for (int i = 0; i < GLP_ITEM_COUNT; ++i)
            if (glp->GetLayout().Has(GlpItem(i))) items.push_back(GlpItem(i));
        // Every item at each value, every item alone at each value with the
        // others at their defaults, and random mixtures.
        std::vector<std::vector<uint8_t>> settings;
        for (uint8_t v = 0; v < 4; ++v)
            settings.push_back(std::vector<uint8_t>(items.size(), v));
        // GetItem still returns the defaults here, since no SetItem has been called on this object
        // yet. Building the settings inside the phase loop would pick up values left by earlier
        // rounds.
        for (size_t k = 0; k < items.size(); ++k)
            for (uint8_t v = 0; v < 4; ++v) {
                std::vector<uint8_t> s;
                for (GlpItem item : items)
                    s.push_back(glp->GetItem(item));
                s[k] = v;
                settings.push_back(s);
            }
        for (int n = 0; n < 24; ++n) {
            std::vector<uint8_t> s;
            for (size_t k = 0; k < items.size(); ++k)
                s.push_back(uint8_t(random() % 4));
            settings.push_back(s);
        }
        for (int mask : {0, 1, 2}) {
            SetPhase(*glp, mask);
            for (const std::vector<uint8_t>& s : settings) {
                // Sets all items of the layout each time, so no value of the setting before
                // carries over.
                for (size_t k = 0; k < items.size(); ++k)
                    glp->SetItem(items[k], s[k]);
                for (const AuditTrailInfo& report : reports) {
                    info = report; // keeps the storage of the last one
                    const int tag = info.GetTag();
                    ids.clear();
                    for (const TrailChange& c : info)
                        ids.push_back(c.tag);
                    // The model works on ids and CheckTrail on info, two separate copies of the
                    // same changes. Neither can influence the other, and comparing them afterwards
                    // checks the removals.
                    Model model(*glp, ids);
                    const bool expected = model.Evaluate(type.rule, tag);
                    const bool result = glp->CheckTrail(info);
                    ASSERT_EQ(result, expected) << type.name << " tag " << tag << " mask " << mask;
                    // The sizes are compared first, because the loop below uses the indexes of ids
                    // to read from info.
                    ASSERT_EQ(info.Changes().size(), ids.size());
                    for (size_t k = 0; k < ids.size(); ++k)
                        ASSERT_EQ(info.GetChange(int(k)).tag, ids[k])
                            << type.name << " tag " << tag << " mask " << mask;
                    ++checked;
                }
            }
        }
    }
    // A type with n items runs 28 + 4n settings in 3 phases over 59 tags. The seven types need
    // about 14 items on average to pass the floor, so layouts that came back nearly empty would
    // fail here.
    EXPECT_GT(checked, 100000);
}

// The cases the rules are known by.
class TrailFilterCase : public ::testing::Test
{
protected:
    // Makes a report with one change for each id listed, in that order, so that the lists expected
    // by the tests can be compared as whole vectors.
    static AuditTrailInfo Report(uint16_t tag, std::initializer_list<uint16_t> ids)
    {
        AuditTrailInfo info(tag);
        for (uint16_t id : ids)
            info.AddChange(id, SV::String("c") + SV::String(int32_t(id)), true);
        return info;
    }
};

TEST_F(TrailFilterCase, WithoutGxPSupportEveryKeepRemovesItsChanges)
{
    D1EvaluationGlpInfo d1;
    d1.SetFlag(GlpInfo::GLP_APPLIED, false);
    AuditTrailInfo lanes = Report(1001, {1000, 2000, 2100, 2101});
    EXPECT_FALSE(d1.CheckTrail(lanes));
    EXPECT_TRUE(lanes.Changes().empty());
    // The base rule: off for every common tag, the annotation tags record
    // only their general changes.
    D2DensitometryGlpInfo d2;
    // The rows of these tags hold nothing but On terms, so the general change in the report does
    // not help: without a phase no item is on and the result is false.
    for (uint16_t tag : {5, 6, 101, 102, 200}) {
        AuditTrailInfo info = Report(tag, {0xFFFF});
        EXPECT_FALSE(d2.CheckTrail(info)) << tag;
    }
    for (uint16_t tag : {1001, 1002, 1003}) {
        AuditTrailInfo annotations = Report(tag, {1000});
        EXPECT_FALSE(d2.CheckTrail(annotations)) << tag;
        EXPECT_TRUE(annotations.Changes().empty());
        // Here the General term gives true while the Keep of the same row removes id 1000, so a
        // recorded report can still lose changes.
        AuditTrailInfo general = Report(tag, {1000, 0xFFFF});
        EXPECT_TRUE(d2.CheckTrail(general)) << tag;
        EXPECT_EQ(IdsOf(general), std::vector<uint16_t>{0xFFFF});
    }
}

TEST_F(TrailFilterCase, ALaneCreatedDuringTheEvaluationIsRecordedOnlyAfterwards)
{
    D1EvaluationGlpInfo glp;
    SetPhase(glp, 2);
    AuditTrailInfo during = Report(1001, {2000});
    EXPECT_FALSE(glp.CheckTrail(during)) << "l0 = 1: not during the evaluation";
    EXPECT_TRUE(during.Changes().empty());
    // The same default value 1 now meets mask 1 and counts as on. A new report is needed, as the
    // first check emptied the other one.
    SetPhase(glp, 1);
    AuditTrailInfo after = Report(1001, {2000});
    EXPECT_TRUE(glp.CheckTrail(after));
    EXPECT_EQ(IdsOf(after), std::vector<uint16_t>{2000});
    // An annotation made during the evaluation (c3 = 1) with only its
    // annotation changes is not recorded, its changes removed; afterwards it
    // is recorded. The 2D types do the same through the base rule's items.
    D2DensitometryGlpInfo d2;
    SetPhase(d2, 2);
    AuditTrailInfo annotation = Report(1001, {1000});
    EXPECT_FALSE(d2.CheckTrail(annotation));
    EXPECT_TRUE(annotation.Changes().empty());
    SetPhase(d2, 1);
    annotation = Report(1001, {1000});
    EXPECT_TRUE(d2.CheckTrail(annotation));
}

TEST_F(TrailFilterCase, ALaneNameChangeFollowsItsItemsPhaseBits)
{
    D1DensitometryGlpInfo glp;
    // Value 2 has the evaluation bit alone: 2 & 2 is on, 2 & 1 is off, which is the reverse of the
    // default lane creation case.
    glp.SetItem(GLP_L3, 2);
    SetPhase(glp, 2);
    AuditTrailInfo during = Report(402, {3});
    EXPECT_TRUE(glp.CheckTrail(during));
    EXPECT_EQ(IdsOf(during), std::vector<uint16_t>{3});
    SetPhase(glp, 1);
    AuditTrailInfo after = Report(402, {3});
    EXPECT_FALSE(glp.CheckTrail(after));
    EXPECT_TRUE(after.Changes().empty());
}

TEST_F(TrailFilterCase, ARegionChangeWithAGeneralChangeKeepsOnlyTheGeneralOne)
{
    D2DensitometryGlpInfo glp;
    // With d3 off the Keep removes id 3000 and gives false, and the General term of the row makes
    // the result true.
    glp.SetItem(GLP_D3, 0);
    SetPhase(glp, 2);
    AuditTrailInfo info = Report(1002, {0xFFFF, 3000});
    EXPECT_TRUE(glp.CheckTrail(info));
    EXPECT_EQ(IdsOf(info), std::vector<uint16_t>{0xFFFF});
}

TEST_F(TrailFilterCase, TagTenWithOnlyTheStandardListOnIsDropped)
{
    D1DensitometryGlpInfo glp;
    for (GlpItem q : {GLP_Q1, GLP_Q2, GLP_Q3, GLP_Q4})
        glp.SetItem(q, 0);
    glp.SetItem(GLP_Q0, 3);
    SetPhase(glp, 2);
    // Both changes of id 0 go. The general change stays, but the row has no General term, so its
    // presence does not turn the result to true.
    AuditTrailInfo info = Report(10, {0, 0, 0xFFFF});
    EXPECT_FALSE(glp.CheckTrail(info));
    EXPECT_EQ(IdsOf(info), std::vector<uint16_t>{0xFFFF});
}

TEST_F(TrailFilterCase, AnAnnotationPropertyChangeIsRecordedWithoutALaneChange)
{
    for (const FilterType& type : FILTER_TYPES) {
        std::unique_ptr<GlpInfo> glp(type.make());
        glp->SetItem(GLP_C5, 3);
        SetPhase(*glp, 2);
        // For the TLC types the row also holds keeps for ids 3100 or 3110. The report has no such
        // changes, so these terms give false and the c5 term decides.
        AuditTrailInfo info = Report(1004, {1000});
        EXPECT_TRUE(glp->CheckTrail(info)) << type.name;
        EXPECT_EQ(IdsOf(info), std::vector<uint16_t>{1000}) << type.name;
    }
}

TEST_F(TrailFilterCase, TheRunDirectionIsNeverRecorded)
{
    for (const FilterType& type : FILTER_TYPES)
        for (int mask : {0, 1, 2}) {
            std::unique_ptr<GlpInfo> glp(type.make());
            for (int i = 0; i < GLP_ITEM_COUNT; ++i)
                glp->SetItem(GlpItem(i), 3);
            SetPhase(*glp, mask);
            // Tag 4 has no row in any rule, so it falls through "other" down to an empty list. The
            // result is false even with all items at 3, and no Keep runs that could remove a
            // change.
            AuditTrailInfo info = Report(4, {0, 1, 0xFFFF});
            EXPECT_FALSE(glp->CheckTrail(info)) << type.name;
            EXPECT_EQ(info.Changes().size(), 3u) << "nothing is removed";
        }
}

// In a row of several keeps every one is evaluated: a true first term does
// not spare the later changes whose items are off.
TEST_F(TrailFilterCase, AnOrRowRemovesEveryUnconfiguredChange)
{
    D1EvaluationGlpInfo glp;
    SetPhase(glp, 2);
    glp.SetItem(GLP_C5, 3);
    // Value 1 is off in phase 2. The first keep, c5 at 3, already gives true, and the five after
    // it still have to remove ids 2000, 2100, 2101, 2102 and 2103.
    for (GlpItem off : {GLP_L1, GLP_L7, GLP_L11, GLP_Q4, GLP_R4})
        glp.SetItem(off, 1);
    AuditTrailInfo info = Report(1002, {1000, 2000, 2100, 2101, 2102, 2103, 0xFFFF});
    EXPECT_TRUE(glp.CheckTrail(info));
    EXPECT_EQ(IdsOf(info), (std::vector<uint16_t>{1000, 0xFFFF}));

    D2TlcGlpInfo tlc;
    SetPhase(tlc, 2);
    // The s1 keep belongs to the TLC rule and the d0 keep to the "d2" rule nested in it, so ids
    // 3110 and 100 are removed at two levels. Ids 1000 and 3000 stay because c4 and d2 are on by
    // default in this phase.
    AuditTrailInfo deleted = Report(1003, {0xFFFF, 100, 1000, 3000, 3110});
    tlc.SetItem(GLP_S1, 1);
    tlc.SetItem(GLP_D0, 1);
    EXPECT_TRUE(tlc.CheckTrail(deleted));
    EXPECT_EQ(IdsOf(deleted), (std::vector<uint16_t>{0xFFFF, 1000, 3000}));
}

} // namespace VEXA_UNITY_ID
} // namespace
