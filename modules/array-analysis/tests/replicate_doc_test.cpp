// The replicate plot's part: its statistics against numpy's and R's, its
// axis captions, its data range and the view switch with its undo.
#include "modules/array-analysis/tests/replicate_fixture.h"

#include "base/string_util.h"
#include "platform/sv/menu.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using replicatetest::Computed;
using replicatetest::MixedGrid;
using replicatetest::Number;
using replicatetest::NumberedGrid;
using replicatetest::PairLines;
using replicatetest::ReplicateApp;
using replicatetest::SetIntegral;
using replicatetest::SetMeanMode;
using replicatetest::Spots;

struct StatisticCase
{
    short kind;
    short meanMode;
    bool relative;
};

// Both views' numbers for the three ways of forming them: the probe median
// or mean with the relative deviation, and the log normalised kind, whose
// deviation is the difference.
TEST(ReplicateStatistics, AgreeWithNumpyAndR)
{
    for (const StatisticCase& c :
         {StatisticCase{0, 1, true}, StatisticCase{0, 0, true}, StatisticCase{12, 1, false}}) {
        SCOPED_TRACE(c.kind * 10 + c.meanMode);
        ReplicateApp app;
        auto grid = MixedGrid();
        SetMeanMode(*grid, c.meanMode);
        XData* data = app.NewReplicateEvaluation(std::move(grid), c.kind);
        DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->IsRelative(), c.relative);
        ASSERT_TRUE(part->GetValueGetter());
        GridData& array = ReplicateApp::Grid(data);

        VexaTest::TempFolder dir("replicates");
        const std::string spots = dir / "spots.txt", ours = dir / "ours.txt",
                          pairs = dir / "pairs.txt";
        ASSERT_TRUE(
            VexaTest::WriteFile(spots, replicatetest::ProbeLines(array, *part->GetValueGetter())));
        ASSERT_TRUE(VexaTest::WriteFile(ours, Computed(*part, array)));
        EXPECT_EQ(replicatetest::RunScript("replicates_check.py",
                                           "'" + spots + "' " + std::to_string(c.meanMode) + " " +
                                               (c.relative ? "1 '" : "0 '") + ours + "'"),
                  "OK\n");

        // r² against R's cor()^2, and both texts word for word.
        const CorrelationStatisticInfo& p = part->GetPairStatistic();
        ASSERT_GE(p.Count(), 10);
        ASSERT_TRUE(VexaTest::WriteFile(pairs, PairLines(array, *part->GetValueGetter())));
        const double r2 = std::stod(replicatetest::RunScript("replicates_r2.R", "'" + pairs + "'"));
        const double r = p.GetCorrelationCoefficient();
        EXPECT_NEAR(r * r, r2, 1e-12);
        std::smatch m;
        const std::string rText = p.GetCorrelationCoefficientText().StdString();
        ASSERT_TRUE(std::regex_match(rText, m, std::regex("r\xB2 = [0-9]+\\.([0-9]{6,})")))
            << rText;
        EXPECT_EQ(rText,
                  StringUtil::StringPrintf("r\xB2 = %.*f", int(m[1].length()), r2).StdString());
        const std::string line = p.GetLinearXYText2().StdString();
        ASSERT_TRUE(std::regex_match(
            line, m,
            std::regex("y  = (-?[0-9]+\\.([0-9]{4,})) \\* x ([-+]) ([0-9]+\\.([0-9]{4,}))")))
            << line;
        const double k = p.GetRegressionXY(), b = p.GetYMean() - k * p.GetXMean();
        EXPECT_EQ(line,
                  StringUtil::StringPrintf("y  = %.*f * x %c %.*f", int(m[2].length()), k,
                                           b < 0 ? '-' : '+', int(m[5].length()), std::fabs(b))
                      .StdString());
    }
}

// An array without probes counts nothing: an empty range, no data, no copy.
TEST(ReplicateStatistics, AnArrayWithoutProbesLeavesTheGraphEmpty)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->HasData());
    ReplicateApp::Grid(data).SetFeatureList(nullptr);
    app.ShowKind(data, 0);
    EXPECT_FALSE(part->HasData());
    EXPECT_EQ(part->GetPairStatistic().Count(), 0);
    EXPECT_EQ(part->GetDeviationStatistic().Count(), 0);
    EXPECT_EQ(part->GetDataRect(part), DRectangle(0, 0.1, 0.1, 0)) << "zeros, widened";
    SV::PopupMenu menu;
    for (uint16_t id = 1203; id <= 1209; ++id)
        menu.InsertItem(id, SV::String("item"));
    part->EditActivate(&menu);
    EXPECT_FALSE(menu.IsItemEnabled(1209)) << "Copy Content";
    EXPECT_TRUE(menu.IsItemEnabled(1207)) << "Select All";
    EXPECT_FALSE(menu.IsItemEnabled(1208)) << "Unselect";
    for (uint16_t id = 1203; id <= 1206; ++id)
        EXPECT_FALSE(menu.IsItemEnabled(id)) << id;

    // Without the schematic display's values the part is emptied too.
    part->SetElementalData(nullptr);
    EXPECT_FALSE(part->GetValueGetter());
    EXPECT_EQ(part->GetProbeStatistic().Count(), 0);
}

// Every pair on one value: the range of each view is widened by 0.1.
TEST(ReplicateStatistics, ARangeWithoutExtentIsWidened)
{
    ReplicateApp app;
    auto grid = NumberedGrid(2, 2, {1, 1, 2, 2});
    for (GridDot* dot : Spots(*grid))
        SetIntegral(*dot, 5);
    XData* data = app.NewReplicateEvaluation(std::move(grid));
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetPairStatistic().Count(), 2);
    EXPECT_EQ(part->GetDataRect(part), DRectangle(5, 0.1, 5.1, 0)) << "repetition: b, deviation";
    ChangeDuplicateViewModeCommand(*data, part, 0).Do();
    EXPECT_EQ(part->GetDataRect(part), DRectangle(5, 5.1, 5.1, 5)) << "pairs";
}

struct CaptionCase
{
    short kind;
    short operation;
    short channel;
    const char* x;
    const char* xUnit;
    const char* y;
};

// The captions of the repetition view follow the value shown; the pair
// view names the kind of both spots.
TEST(ReplicateCaptions, FollowTheKindTheOperationAndTheChannel)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    for (const CaptionCase& c :
         {CaptionCase{0, 0, 0, "Cy3 Integral Probe Median", "cpm", "Rel. Difference"},
          CaptionCase{12, 0, 0, "Cy3 Log Normalized Probe Median", "", "Difference"},
          CaptionCase{0, 0, 2, "Ch 3 Integral Probe Median", "cpm", "Rel. Difference"},
          CaptionCase{4, 4, 0, "Cy3 Ratio of Normalized Probe Median", "", "Rel. Difference"},
          CaptionCase{4, 516, 0, "Cy3 Log Ratio Probe Median", "", "Difference"},
          CaptionCase{4, 260, 0, "Cy3 Log Ratio Probe Median", "", "Difference"}}) {
        SCOPED_TRACE(c.x);
        ElementalData elemental;
        ElementalParameter p = elemental.GetElementalParameter();
        p.SetElemental(c.kind);
        p.SetOperation(c.operation);
        p.SetChannel(c.channel);
        elemental.SetElementalParameter(p);
        part->SetElementalData(&elemental);
        EXPECT_EQ(part->GetXName().StdString(), c.x);
        EXPECT_EQ(part->GetXUnit().StdString(), c.xUnit);
        EXPECT_EQ(part->GetYName().StdString(), c.y);
        EXPECT_EQ(part->GetYUnit().StdString(), "");
    }
    ChangeDuplicateViewModeCommand(*data, part, 0).Do();
    app.ShowKind(data, 0);
    EXPECT_EQ(part->GetXName().StdString(), "Integral (a) duplicates");
    EXPECT_EQ(part->GetYName().StdString(), "Integral (b) duplicates");
    EXPECT_EQ(part->GetXUnit().StdString(), "cpm");
    EXPECT_EQ(part->GetYUnit().StdString(), "cpm");
}

// The edit menu follows the spots selected anywhere (a spot selected on its
// own, as the rubber band and the other views do); Select All and Unselect
// select the evaluation's spots, tell the result table and the others.
TEST(ReplicateEditMenu, FollowsTheSpotsSelectedAnywhere)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    GridData& grid = ReplicateApp::Grid(data);
    const auto menuState = [&]() {
        SV::PopupMenu menu;
        for (uint16_t id : {1207, 1208})
            menu.InsertItem(id, SV::String("item"));
        part->EditActivate(&menu);
        return std::string(menu.IsItemEnabled(1207) ? "all" : "-") +
               (menu.IsItemEnabled(1208) ? " unselect" : " -");
    };
    EXPECT_EQ(menuState(), "all -");
    Spots(grid)[7]->Select(true);
    EXPECT_EQ(menuState(), "all unselect");
    struct Step
    {
        int32_t (DuplicateCorrelationDocData::*edit)(XEdit*);
        int32_t selected;
        const char* menu;
    };
    for (const Step& s : {Step{&DuplicateCorrelationDocData::EditSelectAll, 120, "- unselect"},
                          Step{&DuplicateCorrelationDocData::EditUnselect, 0, "all -"}}) {
        app.Part(data)->commands.clear();
        app.recorder->messages.clear();
        EXPECT_EQ((part->*s.edit)(nullptr), 1);
        EXPECT_EQ(grid.CountDotsWithProperty(&GridDot::IsSelected), s.selected);
        EXPECT_EQ(menuState(), s.menu);
        ASSERT_EQ(app.Part(data)->commands.size(), 1u);
        EXPECT_EQ(app.Part(data)->commands[0].first, 1001);
        bool told = false;
        for (const auto& m : app.recorder->messages)
            told = told || (m.from == 76 && m.msg == 1);
        EXPECT_TRUE(told);
    }
}

// The view changes through its command only: undoable, with the axes the
// view allows; the view already shown makes no undo entry. The context
// menu checks the view shown and switches with its entries.
TEST(ReplicateViewMode, TheCommandSwitchesUndoesAndKeepsNoEntryForTheSameView)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetViewMode(), DuplicateCorrelationDocData::VIEW_REPETITION);
    EXPECT_EQ(part->GetGraphFlags() & 3, 3) << "no log check boxes in the repetition view";

    ChangeDuplicateViewModeCommand same(*data, part, 1);
    EXPECT_FALSE(same.Do());
    EXPECT_EQ(same.GetCurrentUndoCommand(), nullptr) << "no entry for the view shown";

    ChangeDuplicateViewModeCommand pairs(*data, part, 0);
    ASSERT_TRUE(pairs.Do());
    XCommand* entry = pairs.GetCurrentUndoCommand();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetGUIName().StdString(), "Change View of Duplicate Correlation");
    EXPECT_EQ(part->GetViewMode(), 0);
    EXPECT_EQ(part->GetGraphFlags() & 3, 0);
    // A log x axis chosen in the pair view goes when the repetition view
    // comes back.
    part->AddMapFlags(0x1);
    part->AddFlags(CoordinateAxes::X_LOG);
    part->ClearFlags(CoordinateAxes::X_LINEAR);
    ASSERT_TRUE(entry->Undo());
    EXPECT_EQ(part->GetViewMode(), 1);
    EXPECT_FALSE(part->HasMapFlags(0x1));
    EXPECT_EQ(part->GetAllFlags() & (CoordinateAxes::X_LOG | CoordinateAxes::Y_LOG), 0);
    EXPECT_TRUE(part->HasAllFlags(CoordinateAxes::X_LINEAR | CoordinateAxes::Y_LINEAR));
    ASSERT_TRUE(entry->Redo());
    EXPECT_EQ(part->GetViewMode(), 0);
    EXPECT_GT(part->GetPairStatistic().Count(), 0) << "recomputed for the view";

    // The context menu.
    app.replicates->ActivateData(data);
    SV::PopupMenu menu(app.replicates->MakeResId(GraphData::MENU_GRAPH));
    ASSERT_EQ(menu.GetItemCount(), 5);
    ASSERT_TRUE(app.replicates->InitBackMenu(GraphData::MENU_GRAPH, &menu));
    EXPECT_TRUE(menu.IsItemChecked(DuplicateCorrelationDoc::ID_PAIR_DUPLICATES));
    EXPECT_FALSE(menu.IsItemChecked(DuplicateCorrelationDoc::ID_REPETITION));
    EXPECT_EQ(menu.GetItemText(DuplicateCorrelationDoc::ID_REPETITION).StdString(), "Repetition");
    ASSERT_TRUE(menu.SelectItem(DuplicateCorrelationDoc::ID_REPETITION));
    EXPECT_EQ(part->GetViewMode(), 1);
    XCommand* fromMenu = pairs.GetCurrentUndoCommand();
    ASSERT_NE(fromMenu, nullptr);
    EXPECT_NE(fromMenu, entry);
}

// The schematic display's announcement of new values (message 8 with 0x40
// or 0x20) takes a new snapshot of the array; a repaint request of the
// array (8 with 0x10000) and an evaluation without the part change nothing.
TEST(ReplicateMessages, NewValuesOfTheSchematicTakeANewSnapshot)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    const double before = part->GetProbeStatistic().GetMax();
    ASSERT_NE(before, 7);
    for (GridDot* dot : Spots(ReplicateApp::Grid(data)))
        SetIntegral(*dot, 7);
    EXPECT_EQ(app.replicates->ReceiveMessage(70, 8, 0x10000, data), 0);
    EXPECT_EQ(part->GetProbeStatistic().GetMax(), before) << "a repaint only";
    for (XParam flags : {0x40, 0x20}) {
        // The first spot's probe on a value of its own.
        const std::shared_ptr<ArrayFeature> probe =
            Spots(ReplicateApp::Grid(data))[0]->GetFeature();
        ASSERT_TRUE(probe);
        for (GridDot* dot : probe->GetRepeatDots())
            SetIntegral(*dot, double(7 + flags));
        EXPECT_EQ(app.replicates->ReceiveMessage(72, 8, flags, data), 0);
        EXPECT_EQ(part->GetProbeStatistic().GetMin(), 7) << flags;
        EXPECT_EQ(part->GetProbeStatistic().GetMax(), double(7 + flags)) << flags;
        EXPECT_EQ(part->GetDeviationStatistic().GetMax(), 0) << flags;
    }
    EXPECT_EQ(app.replicates->ReceiveMessage(72, 8, 0x40, nullptr), 0);
    XData other(&app, 1, true);
    EXPECT_EQ(app.replicates->ReceiveMessage(72, 8, 0x40, &other), 0);
}

// A probe getter that counts its questions.
class CountingGetter : public GetElementalValue
{
public:
    explicit CountingGetter(std::shared_ptr<GetElementalValue> getter) : m_getter(std::move(getter))
    {
    }
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override
    {
        ++asked;
        return m_getter->GetValue(value, dot, other);
    }
    mutable int32_t asked = 0;

private:
    std::shared_ptr<GetElementalValue> m_getter;
};

// The probe values of a walk are asked once per probe: the cache answers
// every other spot of the probe with the getter's first answer.
TEST(ReplicateProbeValues, AreAskedOncePerProbe)
{
    ReplicateApp app;
    XData* data = app.NewReplicateEvaluation(MixedGrid());
    DuplicateCorrelationDocData* part = ReplicateApp::Replicates(data);
    ASSERT_NE(part, nullptr);
    auto counting = std::make_shared<CountingGetter>(part->GetProbeGetter());
    FeatureValueCache cache(counting);
    std::set<const ArrayFeature*> probes;
    for (GridDot* dot : Spots(ReplicateApp::Grid(data))) {
        probes.insert(dot->GetFeature().get());
        double cached = 0, direct = 0;
        const int code = cache.GetValue(cached, dot, dot->GetCompareDot());
        EXPECT_EQ(code, part->GetProbeGetter()->GetValue(direct, dot, dot->GetCompareDot()));
        if (Replicates::HasValue(code)) {
            EXPECT_EQ(cached, direct);
        }
    }
    EXPECT_GT(Spots(ReplicateApp::Grid(data)).size(), probes.size());
    EXPECT_EQ(counting->asked, int32_t(probes.size()));
    EXPECT_EQ(cache.GetMisses(), int32_t(probes.size()));
}

} // namespace VEXA_UNITY_ID
} // namespace
