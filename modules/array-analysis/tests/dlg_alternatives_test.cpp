// The dialog of the analysis table's alternatives, driven as a user would
// through its buttons and lists: alternatives and clauses built, placed
// after the selection, modified and deleted after a query; OK drops empty
// alternatives; the clause dialog's columns, operators and value field;
// and the undoable command that hands the edited copy to the table, whose
// rows then are what a Python model of the filter keeps.
#include "framework/extension/x_control.h"
#include "modules/array-analysis/dlg_alternatives.h"
#include "modules/array-analysis/tests/analysis_table_fixture.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace analysistabletest;

// A control under the analysis table control's id, with the module's
// resources: the dialogs are built from them.
class ResourceControl : public XControl
{
public:
    ResourceControl() : XControl(DynamicLibrary(), "zidi2510test", "Array Analysis Control", 2) {}
    short XId() const override { return xid; }
    short xid = DlgAlternatives::CONTROL_XID;
};

// The threshold of clause k of an alternative.
double Threshold(const DotConditionPtr& alternative, int k)
{
    const auto& clauses = dynamic_cast<const DotConditionCollection&>(*alternative);
    return dynamic_cast<const DotCellValueCondition&>(*clauses.GetItem(k)).GetThreshold();
}
int Count(const DotConditionPtr& alternative)
{
    return dynamic_cast<const DotConditionCollection&>(*alternative).GetCount();
}

std::shared_ptr<AndDotConditionCollection> Clauses(std::vector<DotConditionPtr> clauses)
{
    auto list = std::make_shared<AndDotConditionCollection>();
    list->GetItems() = std::move(clauses);
    return list;
}

class AlternativesTest : public AnalysisTableTest
{
protected:
    AlternativesTest()
    {
        control = new ResourceControl();
        app.GetXCtlList()->Append(control);
        answers.OnDialog([this](SV::ModalDialog& d) {
            const bool ours = dynamic_cast<DlgAlternatives*>(&d) ||
                              dynamic_cast<DlgAlternatives::DlgCellValueClause*>(&d);
            if (!ours) {
                d.PressButton(SV::RSC_OKBUTTON, 1); // the export's options
                return;
            }
            ASSERT_FALSE(steps.empty()) << "an unexpected dialog " << d.GetText().StdString();
            const auto step = steps.front();
            steps.pop_front();
            step(d);
        });
        answers.OnMessage([this](const SV::MessageInfo& m) {
            queries.push_back(m.aText.StdString());
            const short answer = replies.empty() ? SV::RET_NO : replies.front();
            if (!replies.empty()) replies.pop_front();
            return answer;
        });
    }

    // The dialog over a copy of the table's alternatives, run by the
    // steps; its result.
    short RunDialog(AnalysisTableDocData& table, std::function<void(DlgAlternatives&)> user)
    {
        edited = std::dynamic_pointer_cast<DotConditionCollection>(
            table.GetFilter().GetAlternatives().Clone());
        std::unique_ptr<DlgAlternatives> dialog = DlgAlternatives::Create(nullptr, table);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return -1;
        dialog->Setup(edited);
        steps.push_back([&](SV::ModalDialog& d) { user(dynamic_cast<DlgAlternatives&>(d)); });
        return dialog->Execute();
    }
    // The next clause dialog: the column line, the operator and the
    // field's integer, then OK (or Cancel).
    void NextClause(const std::string& column, const char* op, int32_t value, bool ok = true)
    {
        steps.push_back([=, this](SV::ModalDialog& d) {
            auto& clause = dynamic_cast<DlgAlternatives::DlgCellValueClause&>(d);
            SV::ListBox& columns = clause.GetColumnList();
            columns.SelectEntry(S(column));
            columns.Select();
            clause.GetOperatorList().SelectEntry(S(op));
            clause.GetValueField().SetValue(value);
            seenDigits.push_back(clause.GetValueField().GetDecimalDigits());
            d.PressButton(ok ? SV::RSC_OKBUTTON : SV::RSC_CANCELBUTTON, 1);
        });
    }
    static std::vector<std::string> Lines(const SV::ListBox& list)
    {
        std::vector<std::string> lines;
        for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
            lines.push_back(list.GetEntry(i).StdString());
        return lines;
    }
    static void Press(DlgAlternatives& d, uint16_t id)
    {
        EXPECT_TRUE(d.PressButton(SV::RSC_PUSHBUTTON, id)) << "button " << id << " enabled";
    }
    static void Choose(SV::ListBox& list, uint16_t pos)
    {
        list.SelectEntryPos(pos);
        list.Select();
    }
    std::string Header(XData* data, unsigned short id)
    {
        return Column(data, id).GetHeader().StdString();
    }

    ResourceControl* control = nullptr;
    std::deque<std::function<void(SV::ModalDialog&)>> steps;
    std::deque<short> replies;
    std::vector<std::string> queries;
    std::vector<uint16_t> seenDigits;
    std::shared_ptr<DotConditionCollection> edited;
};

TEST_F(AlternativesTest, TwoAlternativesOfTwoClausesThroughTheCommand)
{
    // "Integral-Bkg" at 2 decimals with the field at 1234 is 12.34; the
    // command hands the alternatives to the table as one undo step, the
    // rows then are those a Python model of the filter keeps on the whole
    // table's cells, and undo and redo swap the lists.
    XData* data = NewData(NamedValueGrid(3, 4, 4));
    AnalysisTableDocData* table = Table(data);
    ShowEveryColumn(data, 2);
    const std::string full = dir / "full.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(full), S("Table ASCII File")));
    const std::string net = Header(data, 8), integral = Header(data, 4);
    steps.push_back([&](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<DlgAlternatives&>(d);
        EXPECT_FALSE(dialog.GetButton(2).IsEnabled()) << "no alternative to delete";
        EXPECT_FALSE(dialog.GetButton(3).IsEnabled()) << "no alternative to add clauses to";
        Press(dialog, 1);
        EXPECT_EQ(Lines(dialog.GetAlternativeList()), (std::vector<std::string>{"1: Clause list"}));
        EXPECT_TRUE(Lines(dialog.GetClauseList()).empty());
        EXPECT_FALSE(dialog.GetButton(4).IsEnabled());
        EXPECT_FALSE(dialog.GetButton(5).IsEnabled());
        NextClause(net, "<=", 123456);
        Press(dialog, 3);
        NextClause(integral, ">=", 50000);
        Press(dialog, 3);
        Press(dialog, 1);
        NextClause(net, ">=", 60000);
        Press(dialog, 3);
        NextClause(integral, "<=", 80000);
        Press(dialog, 3);
        EXPECT_EQ(Lines(dialog.GetClauseList()),
                  (std::vector<std::string>{"1: " + net + " >= 600.00",
                                            "2: " + integral + " <= 800.00"}));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ChangeAnalysisAlternativesCommand command(*data, table);
    ASSERT_TRUE(command.Do());
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(seenDigits, (std::vector<uint16_t>{2, 2, 2, 2}));
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(),
              "Change analysis table alternatives");
    const OrDotConditionCollection& alternatives = table->GetFilter().GetAlternatives();
    ASSERT_EQ(alternatives.GetCount(), 2);
    const auto& first = dynamic_cast<const AndDotConditionCollection&>(*alternatives.GetItem(0));
    ASSERT_EQ(first.GetCount(), 2);
    const auto& clause = dynamic_cast<const DotCellValueBelowCondition&>(*first.GetItem(0));
    EXPECT_EQ(clause.GetThreshold(), 1234.56);
    EXPECT_EQ(clause.GetText(*table).StdString(), net + " <= 1234.56");

    // The rows against the model, the filter written as the script reads it.
    const std::string spots = dir / "spots.txt", spec = dir / "filter.txt";
    {
        std::ofstream out(spots);
        for (const GridDot* d : gridtest::Dots(Grid(data)))
            out << d->GetName().StdString() << " 0 0 0 0\n";
        std::ofstream f(spec);
        f << "exclude\t0\t0\n"
          << "or\nclause\t" << net << "\t<=\t1234.56\nclause\t" << integral << "\t>=\t500\n"
          << "or\nclause\t" << net << "\t>=\t600\nclause\t" << integral << "\t<=\t800\n";
    }
    const std::string filtered = dir / "filtered.txt";
    ASSERT_TRUE(doc->ExportDoc(*data, S(filtered), S("Table ASCII File")));
    const std::string result =
        RunScript("analysis_filter_check.py",
                  "'" + spots + "' '" + full + "' '" + spec + "' '" + filtered + "'");
    EXPECT_EQ(result.find('\n'), result.size() - 1) << result;
    EXPECT_EQ(result.rfind("checked 48 spots", 0), 0u) << result;
    const int32_t rows = table->GetRowCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 48);

    data->GetUndoBuffer().Undo();
    EXPECT_TRUE(table->GetFilter().GetAlternatives().IsEmpty());
    EXPECT_EQ(table->GetRowCount(), 48);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(table->GetFilter().GetAlternatives().GetCount(), 2);
    EXPECT_EQ(table->GetRowCount(), rows);
}

TEST_F(AlternativesTest, AddPutsTheNewOneAfterTheSelectionAndShiftsTheRest)
{
    // Three alternatives, the first selected: the new one becomes the
    // second and the others follow; a clause added with the first of two
    // selected becomes the second. Nothing is overwritten.
    XData* data = NewData(NamedValueGrid(1, 3, 3));
    AnalysisTableDocData* table = Table(data);
    const XColumn& integral = Column(data, 4);
    auto clause = [&](double t) {
        return std::make_shared<DotCellValueAboveCondition>(integral, t);
    };
    const auto a = Clauses({clause(1)}), b = Clauses({clause(2)}),
               c = Clauses({clause(3), clause(4)});
    table->GetFilter().GetAlternatives().GetItems() = {a, b, c};
    const short result = RunDialog(*table, [&](DlgAlternatives& d) {
        EXPECT_EQ(d.GetSelectedAlternative(), 2) << "the last one at first";
        EXPECT_EQ(d.GetClauseList().GetEntryCount(), 2);
        Choose(d.GetAlternativeList(), 0);
        Press(d, 1);
        EXPECT_EQ(d.GetSelectedAlternative(), 1);
        EXPECT_EQ(d.GetAlternativeList().GetEntryCount(), 4);
        EXPECT_EQ(d.GetAlternativeList().GetSelectEntryPos(), 1);
        Choose(d.GetAlternativeList(), 3);
        Choose(d.GetClauseList(), 0);
        NextClause(integral.GetHeader().StdString(), "<=", 7);
        Press(d, 3);
        EXPECT_EQ(d.GetSelectedClause(), 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_EQ(result, 0);
    const auto& items = edited->GetItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(Threshold(items[0], 0), 1);
    EXPECT_EQ(Count(items[1]), 0) << "the new one";
    EXPECT_EQ(Threshold(items[2], 0), 2);
    ASSERT_EQ(Count(items[3]), 3);
    EXPECT_EQ(Threshold(items[3], 0), 3);
    EXPECT_EQ(dynamic_cast<const DotConditionCollection&>(*items[3]).GetItem(1)->GetKind(),
              DotCondition::KIND_BELOW);
    EXPECT_EQ(Threshold(items[3], 2), 4);
    EXPECT_EQ(table->GetFilter().GetAlternatives().GetCount(), 3) << "the table's own list stays";
}

TEST_F(AlternativesTest, DeletingAsksAndOkDropsEmptyAlternatives)
{
    // The queries read "Delete alternative\n2:Clause list" and "Delete
    // clause\n1:" and the clause; No keeps, Yes removes. OK right after
    // adding an alternative drops it again, and every other one without
    // clauses.
    XData* data = NewData(NamedValueGrid(1, 3, 3));
    AnalysisTableDocData* table = Table(data);
    const XColumn& integral = Column(data, 4);
    const auto kept = Clauses({std::make_shared<DotCellValueAboveCondition>(integral, 5),
                               std::make_shared<DotCellValueBelowCondition>(integral, 900)});
    table->GetFilter().GetAlternatives().GetItems() = {
        kept, Clauses({std::make_shared<DotCellValueAboveCondition>(integral, 1)}),
        std::make_shared<AndDotConditionCollection>()};
    replies = {SV::RET_NO, SV::RET_YES, SV::RET_YES};
    const short result = RunDialog(*table, [&](DlgAlternatives& d) {
        Choose(d.GetAlternativeList(), 1);
        Press(d, 2);
        EXPECT_EQ(d.GetAlternativeList().GetEntryCount(), 3) << "No keeps it";
        Press(d, 2);
        EXPECT_EQ(d.GetAlternativeList().GetEntryCount(), 2);
        Choose(d.GetAlternativeList(), 0);
        Press(d, 5);
        EXPECT_EQ(Lines(d.GetClauseList()).size(), 1u);
        Press(d, 1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    EXPECT_EQ(result, 1);
    const std::string head = integral.GetHeader().StdString();
    EXPECT_EQ(queries, (std::vector<std::string>{"Delete alternative\n2:Clause list",
                                                 "Delete alternative\n2:Clause list",
                                                 "Delete clause\n1:" + head + " >= 5.0"}));
    ASSERT_EQ(edited->GetCount(), 1) << "the added and the empty one dropped";
    ASSERT_EQ(Count(edited->GetItem(0)), 1);
    EXPECT_EQ(Threshold(edited->GetItem(0), 0), 900);
}

TEST_F(AlternativesTest, TheClauseDialog)
{
    // On a slide of three channels a column with three sub-columns offers
    // three lines with the channels' headers; only number columns are
    // offered. Modify shows the clause's column, operator and threshold;
    // another column sets the field to its precision and 0; a threshold
    // beyond the field shows its limit; Cancel changes nothing.
    UseStudy(slide);
    XData* data = NewData(NamedValueGrid(1, 3, 3, 3));
    AnalysisTableDocData* table = Table(data);
    XColumn& integral = Column(data, 4);
    ASSERT_EQ(integral.GetSubCount(), 3);
    integral.ChangePrecision(1);
    integral.SetSubId(0);
    const std::string channel1 = DotCellValueCondition::GetColumnText(*table, integral).StdString();
    integral.SetSubId(2);
    const std::string channel3 = DotCellValueCondition::GetColumnText(*table, integral).StdString();
    const auto clause = std::make_shared<DotCellValueAboveCondition>(integral, 12.34);
    integral.SetSubId(0);
    const auto huge = std::make_shared<DotCellValueBelowCondition>(Column(data, 8), 1e30);
    table->GetFilter().GetAlternatives().GetItems() = {Clauses({clause, huge})};

    DlgAlternatives::DlgCellValueClause* sub = nullptr;
    std::vector<std::string> offered;
    (void)RunDialog(*table, [&](DlgAlternatives& d) {
        sub = &d.GetClauseDialog();
        Choose(d.GetClauseList(), 0);
        steps.push_back([&](SV::ModalDialog& c) {
            auto& dialog = dynamic_cast<DlgAlternatives::DlgCellValueClause&>(c);
            offered = Lines(dialog.GetColumnList());
            EXPECT_EQ(dialog.GetColumnList().GetSelectEntry().StdString(), channel3);
            EXPECT_EQ(dialog.GetOperatorList().GetSelectEntry().StdString(), ">=");
            EXPECT_EQ(dialog.GetValueField().GetDecimalDigits(), 1);
            EXPECT_EQ(dialog.GetValueField().GetValue(), 123);
            c.PressButton(SV::RSC_CANCELBUTTON, 1);
        });
        Press(d, 4);
        Choose(d.GetClauseList(), 1);
        steps.push_back([&](SV::ModalDialog& c) {
            auto& dialog = dynamic_cast<DlgAlternatives::DlgCellValueClause&>(c);
            EXPECT_EQ(dialog.GetValueField().GetValue(), dialog.GetValueField().GetMax());
            dialog.GetColumnList().SelectEntry(S(channel1));
            dialog.GetColumnList().Select();
            EXPECT_EQ(dialog.GetValueField().GetValue(), 0);
            EXPECT_EQ(dialog.GetValueField().GetDecimalDigits(), 1) << "the integral's";
            dialog.GetValueField().SetValue(255);
            c.PressButton(SV::RSC_OKBUTTON, 1);
        });
        Press(d, 4);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_NE(sub, nullptr);
    // "Integral 1" ... "Integral 3", the channels' sub-headers.
    const std::string prefix = integral.GetHeader().StdString() + " ";
    int integralLines = 0;
    for (const std::string& line : offered) {
        integralLines += line.rfind(prefix, 0) == 0 && line.size() == prefix.size() + 1;
        EXPECT_EQ(line.find("Name"), std::string::npos) << "a text column: " << line;
    }
    std::string all;
    for (const std::string& line : offered)
        all += line + "|";
    EXPECT_EQ(integralLines, 3) << all;
    EXPECT_NE(std::find(offered.begin(), offered.end(), channel3), offered.end());
    const auto& clauses = dynamic_cast<AndDotConditionCollection&>(*edited->GetItem(0));
    EXPECT_EQ(clauses.GetItem(0)->GetKind(), DotCondition::KIND_ABOVE) << "Cancel left it";
    EXPECT_EQ(Threshold(edited->GetItem(0), 0), 12.34);
    EXPECT_EQ(dynamic_cast<DotCellValueCondition&>(*clauses.GetItem(0)).GetSubId(), 2);
    const auto& modified = dynamic_cast<DotCellValueCondition&>(*clauses.GetItem(1));
    EXPECT_EQ(modified.GetColumn().Id(), 4);
    EXPECT_EQ(modified.GetSubId(), 0);
    EXPECT_EQ(modified.GetThreshold(), 25.5);
    EXPECT_EQ(modified.GetKind(), DotCondition::KIND_BELOW);
}

TEST_F(AlternativesTest, WithoutTheControlOrOnCancelNothingChanges)
{
    // Cancel leaves the table's alternatives and leaves no undo step;
    // without the analysis table control the dialog is not built and the
    // command fails.
    XData* data = NewData(NamedValueGrid(1, 3, 3));
    AnalysisTableDocData* table = Table(data);
    steps.push_back([](SV::ModalDialog& d) {
        dynamic_cast<DlgAlternatives&>(d).PressButton(SV::RSC_PUSHBUTTON, 1);
        d.PressButton(SV::RSC_CANCELBUTTON, 1);
    });
    EXPECT_FALSE(ChangeAnalysisAlternativesCommand(*data, table).Do());
    EXPECT_TRUE(table->GetFilter().GetAlternatives().IsEmpty());
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());

    control->xid = 999;
    EXPECT_EQ(DlgAlternatives::Create(nullptr, *table), nullptr);
    EXPECT_FALSE(ChangeAnalysisAlternativesCommand(*data, table).Do());
    EXPECT_FALSE(data->GetUndoBuffer().CanUndo());
}

} // namespace VEXA_UNITY_ID
} // namespace
