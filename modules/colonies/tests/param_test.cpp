// The colony settings: their defaults, the rule that keeps the maximum
// area above the minimum, their keys in the settings file (names spelt as
// stored), and a sensitivity below 1 from a file or the settings.
#include "modules/colonies/tests/colony_test_util.h"

#include <algorithm>

namespace {
namespace VEXA_UNITY_ID {

using namespace colonytest;

// The second argument, -7, equals none of the defaults, so a getter that merely handed it back
// would fail.
TEST(ColonyParam, FreshCollectionsHoldTheirDefaults)
{
    const CCSearchParam search;
    // The name is the prefix of the keys in the settings file, so correcting its spelling would
    // cut off settings already saved.
    EXPECT_EQ(search.GetName().StdString(), "CCSeacrhParam");
    EXPECT_EQ(search.getLongParameterValue(0, -7), 1);
    EXPECT_EQ(search.getDoubleParameterValue(1, -7), 0.0);
    EXPECT_EQ(search.getDoubleParameterValue(2, -7), 30.0);
    EXPECT_EQ(search.getDoubleParameterValue(3, -7), 300.0);
    EXPECT_EQ(search.getDoubleParameterValue(4, -7), 0.5);
    const CCShapeParam shape;
    EXPECT_EQ(shape.GetName().StdString(), "ColonyShapeParam");
    EXPECT_EQ(shape.GetShape().StdString(), "Circular Petri Dish");
    const CCEditColonyParam edit;
    EXPECT_EQ(edit.GetName().StdString(), "CCEditColonyParam");
    EXPECT_EQ(edit.GetGapWidth(), 0);
    EXPECT_EQ(edit.GetGapWidthText().StdString(), "0");
}

// Adds nothing to ColonyTest; it only gives these tests a suite name of their own.
class ColonyParamTest : public ColonyTest
{
};

// A minimum above the maximum wins, and the maximum becomes twice the minimum: 40 over 30 gives
// 80. Equal values are left alone, as the last case shows.
TEST_F(ColonyParamTest, AMinimumAboveTheMaximumDoublesIntoIt)
{
    // The image is a flat 8 by 8 plate whose pixels do not matter here; it is needed only because
    // the colony settings belong to an opened document.
    XData* data = Open(WritePlate("p.tif", 8, 8, [](int, int) { return 5; }));
    ColonyDocData* c = Colonies(data);
    struct Case
    {
        double min, max, expectedMax;
    } cases[] = {{500, 300, 1000}, {40, 30, 80}, {30, 300, 300}, {300, 300, 300}};
    for (const Case& k : cases) {
        CCSearchParam p;
        p.SetMinArea(k.min);
        p.SetMaxArea(k.max);
        c->SetSearchParam(p);
        EXPECT_EQ(c->GetSearchParam().GetMaxArea(), k.expectedMax) << k.min << " " << k.max;
    }
}

TEST_F(ColonyParamTest, SettingsAreWrittenUnderTheStoredKeysAndReadBack)
{
    XData* data = Open(WritePlate("p.tif", 8, 8, [](int, int) { return 5; }));
    ColonyDocData* c = Colonies(data);
    // Every value set here differs from its default, so a setting that is not written or not read
    // back shows up below. The maximum of 420 stays above the minimum of 40, which keeps the
    // doubling rule out of play.
    c->GetShapeParam().SetShape(SV::String("Micro Titer 96"));
    c->GetSearchParam().SetSensitivity(7);
    c->GetSearchParam().SetMinActivity(12.5);
    c->GetSearchParam().SetMinArea(40);
    c->GetSearchParam().SetMaxArea(420);
    c->GetSearchParam().SetCircularity(0.25);
    c->GetEditParam().SetGapWidth(3);
    c->SetLabelMode(2);
    c->WriteConfig(doc);
    const std::vector<std::string> keys = moduletest::Keys(config, doc->GetName());
    for (const char* key :
         {"ColonyShapeParam.SearchAreaShape", "CCSeacrhParam.SearchSensitivity",
          "CCSeacrhParam.MinActivity", "CCSeacrhParam.MinArea", "CCSeacrhParam.MaxArea",
          "CCSeacrhParam.Circularity", "CCEditColonyParam.SearchAreaShape", "RegionLabelsSelected"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    // Keys are looked up in the current group, so the group of the document type has to be chosen
    // before reading.
    config.SetGroup(doc->GetName());
    EXPECT_EQ(config.ReadKey(SV::String("CCSeacrhParam.SearchSensitivity")).StdString(), "7");
    // The edit settings keep the gap width under a key called SearchAreaShape. The prefix alone
    // separates it from the real shape, and renaming either would lose the stored value.
    EXPECT_EQ(config.ReadKey(SV::String("CCEditColonyParam.SearchAreaShape")).StdString(), "3");
    EXPECT_EQ(config.ReadKey(SV::String("ColonyShapeParam.SearchAreaShape")).StdString(),
              "Micro Titer 96");

    // A second document starts from the defaults, so what it shows after ReadConfig must have come
    // from the settings file.
    XData* other = Open(WritePlate("q.tif", 8, 8, [](int, int) { return 5; }));
    ColonyDocData* d = Colonies(other);
    d->ReadConfig(doc);
    EXPECT_EQ(d->GetShapeParam().GetShape().StdString(), "Micro Titer 96");
    EXPECT_EQ(d->GetSearchParam().GetSensitivity(), 7);
    EXPECT_DOUBLE_EQ(d->GetSearchParam().GetMinActivity(), 12.5);
    EXPECT_DOUBLE_EQ(d->GetSearchParam().GetMinArea(), 40);
    EXPECT_DOUBLE_EQ(d->GetSearchParam().GetMaxArea(), 420);
    EXPECT_DOUBLE_EQ(d->GetSearchParam().GetCircularity(), 0.25);
    EXPECT_EQ(d->GetEditParam().GetGapWidth(), 3);
    EXPECT_EQ(d->GetLabelMode(), 2);
}

TEST_F(ColonyParamTest, MissingKeysKeepTheValues)
{
    XData* data = Open(WritePlate("p.tif", 8, 8, [](int, int) { return 5; }));
    ColonyDocData* c = Colonies(data);
    config.SetGroup(doc->GetName());
    // 55 stays below the default maximum of 300, so the maximum is not raised and the check shows
    // the untouched default.
    config.WriteKey(SV::String("CCSeacrhParam.MinArea"), SV::String("55"));
    c->ReadConfig(doc);
    EXPECT_DOUBLE_EQ(c->GetSearchParam().GetMinArea(), 55);
    EXPECT_DOUBLE_EQ(c->GetSearchParam().GetMaxArea(), 300) << "no key: the default stays";
    EXPECT_EQ(c->GetSearchParam().GetSensitivity(), 1);
}

// getLongParameterValue returns the value as held, while GetSensitivity raises it to at least 1.
// The raw getter is therefore used to see whether the held value itself was corrected, and the
// fallback -9 cannot be mistaken for 0 or 1.
TEST_F(ColonyParamTest, SensitivityBelowOneFromTheSettingsOrAFileReadsAsOne)
{
    // The search divides by the sensitivity: 0 or less never reaches it.
    for (const char* text : {"0", "-3", "x"}) {
        XData* data = Open(WritePlate("p.tif", 8, 8, [](int, int) { return 5; }));
        config.SetGroup(doc->GetName());
        config.WriteKey(SV::String("CCSeacrhParam.SearchSensitivity"), SV::String(text));
        Colonies(data)->ReadConfig(doc);
        EXPECT_EQ(Colonies(data)->GetSearchParam().getLongParameterValue(0, -9), 1) << text;
    }
    // Stored in an evaluation file with 0: read back as 1 once the part is set up.
    XData* data = Open(WritePlate("f.tif", 8, 8, [](int, int) { return 5; }));
    // Setting the value by its id bypasses any correction, which is how a 0 gets into the stored
    // block.
    Colonies(data)->GetSearchParam().setLongParameterValue(0, 0);
    EXPECT_EQ(Colonies(data)->GetSearchParam().GetSensitivity(), 1) << "the reader clamps too";
    XData* back = Open(WritePlate("g.tif", 8, 8, [](int, int) { return 5; }));
    ovrtest::Holder out([&](XLoadList* l, short m) { Colonies(data)->Registrate(l, m, nullptr); });
    ovrtest::Holder in([&](XLoadList* l, short m) { Colonies(back)->Registrate(l, m, nullptr); });
    ASSERT_EQ(ovrtest::RoundTrip(dir / "block.vdx", out, in), XERR_NONE);
    EXPECT_EQ(Colonies(back)->GetSearchParam().getLongParameterValue(0, -9), 0)
        << "the file holds 0";
    // Loading alone leaves the 0 in place; InitData with INITDATA_LOADED is the step that corrects
    // it, so it has to run after the block is read.
    Colonies(back)->InitData(*back, INITDATA_LOADED);
    EXPECT_EQ(Colonies(back)->GetSearchParam().getLongParameterValue(0, -9), 1);
}

} // namespace VEXA_UNITY_ID
} // namespace
