// The table layout commands hold checked references to their table and
// column: an undo or redo whose column or table has gone since changes
// nothing, is dropped from the history and says so, while the commands of
// what still lives undo as before.

#include "base/progress.h"
#include "graphtable/documents/tests/table_test_util.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {
namespace VEXA_UNITY_ID {

// The status texts said while it lives (the progress layer owns the
// factory that records them).
class StatusTexts
{
public:
    StatusTexts() { XProgress::SetFactory(new Factory(&said)); }
    ~StatusTexts() { XProgress::SetFactory(nullptr); }
    std::vector<std::string> said;

private:
    struct Factory : ProgressFactory
    {
        explicit Factory(std::vector<std::string>* s) : log(s) {}
        void SetStatusText(const SV::String& text) override { log->push_back(text.StdString()); }
        std::vector<std::string>* log;
    };
};

// The layout command of a menu id for one column, done on the table's own
// evaluation.
bool DoColumnCommand(TestTable& table, unsigned short id, XColumn* column, short width = 0)
{
    std::unique_ptr<XCommand> command(
        CreateReportTableCommand(id, table.data, SV::String("Bands"), nullptr, &table, column));
    if (auto* w = dynamic_cast<ColumnWidthCommand*>(command.get())) w->SetWidth(width);
    return command && command->Do();
}

TEST(TableCommands, UndoOfADeletedColumnsChangeIsDroppedAndLeavesTheOthers)
{
    // Each column command on a column that is then deleted from the table
    // (as a calculated column is): its undo and its redo touch nothing,
    // leave the history without it and name it in the status bar; the
    // command of another column undoes as before.
    SV::TestSupport::EnsureApplication();
    struct Case
    {
        unsigned short id;
        const char* name;
    };
    for (const Case& c : {Case{TableData::ID_COLUMN_WIDTH, "Change width of Count in Bands"},
                          Case{TableData::ID_HIDE, "Hide Count in Bands"},
                          Case{TableData::ID_EXPORT_MARK, "Highlight Count in Bands"}}) {
        SCOPED_TRACE(c.name);
        TestTable table;
        StatusTexts status;
        UndoBuffer& undo = table.data.GetUndoBuffer();
        XColumn* kept = table.GetColumns().GetEntry(0).get();
        const short keptWidth = kept->GetFullWidth();
        ASSERT_TRUE(DoColumnCommand(table, TableData::ID_COLUMN_WIDTH, kept, 20));
        std::shared_ptr<XColumn> doomed = table.GetColumns().GetEntry(1);
        ASSERT_TRUE(DoColumnCommand(table, c.id, doomed.get(), 12));
        ASSERT_EQ(undo.GetUndoGUIName(), c.name);

        // Undone and redone once while it lives, then deleted.
        undo.Undo();
        ASSERT_EQ(undo.FutureSize(), 1u);
        undo.Redo();
        ASSERT_EQ(undo.PastSize(), 2u);
        const int columns = table.GetColumns().GetCount();
        table.GetColumns().RemoveEntry(doomed.get());
        ASSERT_EQ(table.GetColumns().GetCount(), columns - 1);
        doomed.reset();

        undo.Undo();
        EXPECT_EQ(undo.PastSize(), 1u) << "the step of the deleted column is dropped";
        EXPECT_EQ(undo.FutureSize(), 0u) << "and not kept for redo";
        EXPECT_EQ(status.said, std::vector<std::string>{std::string("Cannot undo '") + c.name +
                                                        "': what it changed no longer exists"});
        EXPECT_EQ(kept->GetFullWidth(), 20) << "the other column is not touched";
        undo.Undo();
        EXPECT_EQ(kept->GetFullWidth(), keptWidth) << "its own step still undoes";
        EXPECT_EQ(table.GetColumns().GetCount(), columns - 1);
    }
}

TEST(TableCommands, RedoOfADeletedColumnsChangeIsDropped)
{
    // Undone first, then the column goes: the redo is dropped unrun.
    SV::TestSupport::EnsureApplication();
    TestTable table;
    UndoBuffer& undo = table.data.GetUndoBuffer();
    std::shared_ptr<XColumn> doomed = table.GetColumns().GetEntry(1);
    ASSERT_TRUE(DoColumnCommand(table, TableData::ID_HIDE, doomed.get()));
    undo.Undo();
    EXPECT_TRUE(doomed->IsVisible());
    table.GetColumns().RemoveEntry(doomed.get());
    doomed.reset();
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(undo.FutureSize(), 0u);
    EXPECT_EQ(undo.PastSize(), 0u);
}

TEST(TableCommands, SortUndoesByColumnIdAfterTheColumnIsGone)
{
    // The order of the rows belongs to the table: undoing a sort puts the
    // report's order back even when the column clicked was deleted since.
    SV::TestSupport::EnsureApplication();
    TestTable table;
    const std::string before = table.Order();
    std::shared_ptr<XColumn> column =
        table.GetColumns().ColumnById(gttest::COL_COUNT) ? table.GetColumns().GetEntry(1) : nullptr;
    ASSERT_TRUE(column);
    ASSERT_TRUE(DoColumnCommand(table, TableData::ID_SORT_DOWN, column.get()));
    const std::string sorted = table.Order();
    ASSERT_NE(sorted, before);
    table.GetColumns().RemoveEntry(column.get());
    column.reset();
    table.data.GetUndoBuffer().Undo();
    EXPECT_EQ(table.Order(), before);
    EXPECT_EQ(table.data.GetUndoBuffer().FutureSize(), 1u) << "the sort stays for redo";
}

TEST(TableCommands, UndoAfterTheTableIsGoneDoesNothing)
{
    // The evaluation outlives the table part its commands changed: every
    // step is dropped without touching it.
    SV::TestSupport::EnsureApplication();
    XData data;
    auto table = std::make_unique<TestTable>();
    for (unsigned short id : {TableData::ID_HEADER_TWO, TableData::ID_SORT_DOWN, TableData::ID_HIDE,
                              TableData::ID_EXPORT_MARK}) {
        std::unique_ptr<XCommand> command(
            CreateReportTableCommand(id, data, SV::String("Bands"), nullptr, table.get(),
                                     table->GetColumns().GetEntry(1).get()));
        ASSERT_TRUE(command && command->Do()) << id;
    }
    UndoBuffer& undo = data.GetUndoBuffer();
    undo.Undo();
    ASSERT_EQ(undo.FutureSize(), 1u);
    table.reset();
    undo.Redo();
    EXPECT_EQ(undo.FutureSize(), 0u);
    while (undo.CanUndo())
        undo.Undo();
    EXPECT_EQ(undo.PastSize(), 0u);
    EXPECT_EQ(undo.FutureSize(), 0u) << "nothing was undone";
}

} // namespace VEXA_UNITY_ID
} // namespace
