// The display commands: one undo step per real change with its name,
// nothing for an unchanged value, exact doubles back on undo, and the
// copy on write of the parameter collection.
#include "array/tests/grid_test_util.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/tests/grid_stand_in.h"

#include <gtest/gtest.h>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;

struct Fixture
{
    Fixture()
    {
        auto grid = gridtest::OneLevel(gridtest::Fields(1, 1),
                                       [](short, short) { return gridtest::Spotting(2, 2, 2); });
        data = app.NewEvaluation(std::move(grid));
        part = ElementalDoc::GetElementalData(data);
    }
    size_t Steps() { return data->GetUndoBuffer().PastSize(); }
    AnalysisApp app;
    XData* data = nullptr;
    ElementalDocData* part = nullptr;
};

TEST(ElementalCommands, AnUnchangedValueMakesNoUndoEntry)
{
    Fixture f;
    ASSERT_NE(f.part, nullptr);
    const ElementalParameter& p = f.part->GetElementalData().GetElementalParameter();
    EXPECT_FALSE(ChangeElementalMethodCommand(*f.data, f.part, p.GetMethod()).Do());
    EXPECT_FALSE(ChangeElementalPitchSDCommand(*f.data, f.part, p.GetPitchSD()).Do());
    EXPECT_FALSE(
        ChangeElementalDataCommand(*f.data, f.part, p.GetElemental(), p.GetOperation()).Do());
    EXPECT_FALSE(
        ChangeElementalFilterCommand(*f.data, f.part, f.part->GetElementalData().GetExcludeDots())
            .Do());
    EXPECT_FALSE(ChangeScatterPlotParameterCommand(
                     *f.data, f.part, f.part->GetElementalData().GetScatterPlotParameter())
                     .Do());
    EXPECT_EQ(f.Steps(), 0u);
}

TEST(ElementalCommands, EachChangeIsOneNamedStepThatUndoes)
{
    Fixture f;
    ASSERT_NE(f.part, nullptr);
    ElementalData& e = f.part->GetElementalData();
    const ElementalParameter before = e.GetElementalParameter();
    // A new kind: the copy held before keeps its value; undo brings it back.
    const short kind = before.GetElemental();
    ASSERT_TRUE(
        ChangeElementalDataCommand(*f.data, f.part, short(kind == 2 ? 3 : 2), before.GetOperation())
            .Do());
    EXPECT_EQ(f.data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change schematic data");
    EXPECT_EQ(e.GetElementalParameter().GetElemental(), kind == 2 ? 3 : 2);
    EXPECT_EQ(before.GetElemental(), kind) << "copy on write";
    f.data->GetUndoBuffer().Undo();
    EXPECT_EQ(e.GetElementalParameter().GetElemental(), kind);
    // Only the operation: a change too (the filter kind shows plain data,
    // so its update puts the operation back to 0).
    EXPECT_TRUE(ChangeElementalDataCommand(*f.data, f.part, kind, 4).Do());
    EXPECT_EQ(e.GetOperation(), 0);

    struct Named
    {
        std::unique_ptr<XCommand> command;
        const char* name;
    };
    Named named[] = {
        {std::make_unique<ChangeElementalArrayChannelCommand>(*f.data, f.part, short(1)),
         "Change schematic array channel"},
        {std::make_unique<ChangeElementalRatioClientCommand>(*f.data, f.part, short(1)),
         "Change schematic array channel"},
        {std::make_unique<ChangeElementalMethodCommand>(*f.data, f.part, short(1)),
         "Change schematic method"},
        {std::make_unique<ChangeElementalColorCountCommand>(*f.data, f.part, short(5)),
         "Change schematic color count"},
        {std::make_unique<ChangeElementalPitchSDCommand>(*f.data, f.part, short(10)),
         "Change schematic SD pitch"},
        {std::make_unique<ChangeElementalFilterCommand>(*f.data, f.part, GridDotFilter(0, 0xB1)),
         "Change schematic dot filtering"},
    };
    for (Named& n : named) {
        const size_t steps = f.Steps();
        EXPECT_TRUE(n.command->Do()) << n.name;
        EXPECT_EQ(f.Steps(), steps + 1) << n.name;
        EXPECT_EQ(f.data->GetUndoBuffer().GetUndoGUIName().StdString(), n.name);
    }
    EXPECT_EQ(e.GetElementalParameter().GetNumColors(), 5);
    EXPECT_EQ(e.GetColorCount(), 5) << "the colours follow the count";
    f.data->GetUndoBuffer().Undo(); // the filter
    f.data->GetUndoBuffer().Undo(); // the pitch
    f.data->GetUndoBuffer().Undo(); // the colour count
    EXPECT_EQ(e.GetElementalParameter().GetNumColors(), 3);
    EXPECT_EQ(e.GetColorCount(), 3);
    EXPECT_EQ(e.GetExcludeDots().GetExcludeDotQuality(), 0);
}

TEST(ElementalCommands, ThresholdUndoRestoresTheExactDouble)
{
    Fixture f;
    ASSERT_NE(f.part, nullptr);
    ElementalData& e = f.part->GetElementalData();
    e.InitColors();
    const double old = e.GetThreshold(0);
    const double next = std::nextafter(old, -1e300);
    ASSERT_TRUE(ChangeElementalThresholdCommand(*f.data, f.part, 0, next).Do());
    EXPECT_EQ(e.GetThreshold(0), next);
    f.data->GetUndoBuffer().Undo();
    EXPECT_EQ(e.GetThreshold(0), old);
    f.data->GetUndoBuffer().Redo();
    EXPECT_EQ(e.GetThreshold(0), next);
    // The same value again is no change; an index outside the table
    // changes nothing but is still performed (and redraws).
    EXPECT_FALSE(ChangeElementalThresholdCommand(*f.data, f.part, 0, next).Do());
    EXPECT_TRUE(ChangeElementalThresholdCommand(*f.data, f.part, 9, 1.0).Do());
    EXPECT_EQ(e.GetThreshold(0), next);
}

} // namespace VEXA_UNITY_ID
} // namespace
