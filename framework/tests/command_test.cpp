/*
 * Tests the undo history of an XData, the commands that hand their work to a message receiver, and
 * the lists that pass messages on. A command runs through Do(); if undo is enabled and the action
 * succeeds, a clone enters the past of the data's buffer. Undo moves that clone to the future and
 * redo moves it back. The helper types leave their traces in a shared text, a count of live
 * objects or a log, which the tests compare with the expected effects and order.
 */
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Appends or removes one letter of a shared text; counts live copies so
// that deletion by the buffer is seen.
class AppendCommand : public XCommand
{
public:
    AppendCommand(XData& data, std::string& text, char c, int& alive, bool undoOk = true)
        : XCommand(data), m_text(&text), c_(c), alive_(&alive), undoOk_(undoOk)
    {
        ++*alive_;
    }
    // Has to count as the other constructor does, because the destructor decrements for clones
    // too.
    AppendCommand(const AppendCommand& o)
        : XCommand(o), m_text(o.m_text), c_(o.c_), alive_(o.alive_), undoOk_(o.undoOk_)
    {
        ++*alive_;
    }
    ~AppendCommand() override { --*alive_; }
    XCommand* clone() const override { return new AppendCommand(*this); }
    bool DoAction() override
    {
        // The letter 0 stands for an action that fails before it touches the text.
        if (c_ == 0) return false;
        *m_text += c_;
        return true;
    }
    bool Undo() override
    {
        if (!undoOk_) return false;
        // Drops the last letter without checking that it is c_, which is right only while commands
        // are undone in strict reverse order.
        m_text->pop_back();
        return true;
    }
    bool Redo() override { return DoAction(); }

private:
    // A pointer, so that a clone in the buffer edits the same text as the command it was made
    // from.
    std::string* m_text;
    char c_;
    int* alive_;
    bool undoOk_;
};

struct Undoable
{
    XData data;
    std::string text;
    int alive = 0;
    // The command is a local that ends with this call, so what the history keeps must be a clone.
    // Redo is a separate flag: an entry can be undoable without being redoable.
    bool Do(char c, bool redo = true, bool undoOk = true)
    {
        AppendCommand cmd(data, text, c, alive, undoOk);
        cmd.EnableUndo(SV::String("Add ") + c, true, redo);
        return cmd.Do();
    }
    UndoBuffer& buffer() { return data.GetUndoBuffer(); }
};

// Do, undo, redo with names; the history keeps the ten newest commands and
// deletes the oldest.
TEST(UndoBuffer, DoUndoRedoAndLimit)
{
    Undoable u;
    EXPECT_EQ(u.buffer().GetUndoGUIName(), "");
    EXPECT_FALSE(u.buffer().CanUndo());
    for (char c = 'a'; c <= 'k'; ++c)
        ASSERT_TRUE(u.Do(c));
    EXPECT_EQ(u.text, "abcdefghijk");
    EXPECT_EQ(u.buffer().PastSize(), 10u);
    EXPECT_EQ(u.alive, 10) << "the eleventh append deletes the oldest clone";
    EXPECT_EQ(u.buffer().GetUndoGUIName(), "Add k");

    // Ten undos take off 'k' back to 'b'. The letter 'a' stays because its clone was deleted when
    // 'k' came in.
    for (int i = 0; i < 10; ++i)
        u.buffer().Undo();
    EXPECT_EQ(u.text, "a") << "the first command fell off the history";
    EXPECT_FALSE(u.buffer().CanUndo());
    EXPECT_TRUE(u.buffer().CanRedo());
    EXPECT_EQ(u.buffer().GetRedoGUIName(), "Add b");
    u.buffer().Undo(); // nothing left
    EXPECT_EQ(u.text, "a");

    u.buffer().Redo();
    u.buffer().Redo();
    EXPECT_EQ(u.text, "abc");
    EXPECT_EQ(u.buffer().GetUndoGUIName(), "Add c");
    EXPECT_EQ(u.buffer().GetRedoGUIName(), "Add d");

    ASSERT_TRUE(u.Do('z'));
    EXPECT_FALSE(u.buffer().CanRedo()) << "a new command discards the future";
    EXPECT_EQ(u.buffer().FutureSize(), 0u);
    // The past now holds 'b', 'c' and 'z'. The eight clones 'd' to 'k' must have been deleted with
    // the future, which leaves three alive.
    EXPECT_EQ(u.alive, int(u.buffer().PastSize()));
    u.buffer().Clear();
    EXPECT_EQ(u.alive, 0);
}

TEST(UndoBuffer, FailuresAndFlags)
{
    Undoable u;
    ASSERT_TRUE(u.Do('a'));
    ASSERT_TRUE(u.Do('b', true, /*undoOk*/ false));
    EXPECT_FALSE(u.Do(0)) << "a failing action adds nothing";
    EXPECT_EQ(u.buffer().PastSize(), 2u);
    u.buffer().Undo();
    EXPECT_EQ(u.text, "ab") << "a refused undo leaves the command offered";
    EXPECT_TRUE(u.buffer().CanUndo());
    // Drops the entry of 'b' without undoing it, so the letter stays in the text and 'a' becomes
    // the next entry to undo.
    u.buffer().RemoveCurrentCommand();
    EXPECT_EQ(u.buffer().GetUndoGUIName(), "Add a");

    ASSERT_TRUE(u.Do('c', /*redo*/ false));
    u.buffer().Undo();
    EXPECT_EQ(u.text, "ab");
    // The undone 'c' still moves to the future, so CanRedo() has to look at the entry's redo flag
    // and not just at the size.
    EXPECT_EQ(u.buffer().FutureSize(), 1u);
    EXPECT_FALSE(u.buffer().CanRedo()) << "undo without redo";

    // This command changes the text but leaves no entry. The top of the past is still 'a', since
    // 'c' is in the future.
    AppendCommand plain(u.data, u.text, 'x', u.alive);
    EXPECT_TRUE(plain.Do());
    EXPECT_EQ(u.buffer().GetUndoGUIName(), "Add a") << "undo not enabled: no history entry";
}

struct Receiver : XMessageReceiver
{
    short id;
    // A result of 0 means that the command was not accepted. The tests set these to choose which
    // of the two calls accepts it.
    int32_t commandResult = 0, receiveResult = 0;
    std::vector<std::string>* log;
    Receiver(short i, std::vector<std::string>* l) : id(i), log(l) {}
    XParam ReceiveMessage(short from, int msg, XParam param, XData*) override
    {
        // Message 40 with parameter 5 from 1 to receiver 2 is logged as "2<1:40/5".
        log->push_back(std::to_string(id) + "<" + std::to_string(from) + ":" + std::to_string(msg) +
                       "/" + std::to_string(param));
        return 1;
    }
    XParam ReceiveCommand(int cmd, XParam, XData*) override
    {
        log->push_back(std::to_string(id) + " receive " + std::to_string(cmd));
        return receiveResult;
    }
    int32_t Command(int cmd) override
    {
        log->push_back(std::to_string(id) + " command " + std::to_string(cmd));
        return commandResult;
    }
    short XId() const override { return id; }
    XData* GetXData() const override { return nullptr; }
};

TEST(SimpleCommand, ReceiverDecides)
{
    XData data;
    std::vector<std::string> log;
    Receiver r(7, &log);
    // With no receiver to accept the command, both forms must report failure.
    EXPECT_FALSE(XSimpleCommand0200(data, nullptr, 1).Do());
    EXPECT_FALSE(XSimpleCommand0200Ex(data, nullptr, 1, 2).Do());
    EXPECT_FALSE(XSimpleCommand0200(data, &r, 5).Do());
    r.commandResult = 1;
    // The Ex form asks ReceiveCommand() first and turns to Command() only on 0, so command 6 logs
    // two lines and command 8 only one. The plain form goes straight to Command().
    EXPECT_TRUE(XSimpleCommand0200Ex(data, &r, 6, 9).Do()) << "Command decides after 0";
    EXPECT_EQ(log, (std::vector<std::string>{"7 command 5", "7 receive 6", "7 command 6"}));
    log.clear();
    r.receiveResult = 1;
    r.commandResult = 0;
    EXPECT_TRUE(XSimpleCommand0200Ex(data, &r, 8, 0).Do());
    EXPECT_EQ(log, (std::vector<std::string>{"7 receive 8"}));
    XSimpleCommand0200 simple(data, &r, 1);
    std::unique_ptr<XCommand> copy(simple.clone());
    EXPECT_NE(dynamic_cast<XSimpleCommand0200*>(copy.get()), nullptr);
}

TEST(MessageReceiver, ObserversAndLists)
{
    std::vector<std::string> log;
    Receiver a(1, &log), b(2, &log), c(3, &log);
    a.AttachObserver(&b);
    a.AttachObserver(&c);
    // A repeated attach must not add a second entry, or b would get each message twice.
    a.AttachObserver(&b);
    a.DetachObserver(&a); // unknown: nothing
    EXPECT_EQ(a.GetObservers().size(), 2u);
    // The sender's own XId is passed as the origin, and observers are called in the order in which
    // they were attached.
    a.MsgToObservers(40, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"2<1:40/5", "3<1:40/5"}));
    a.DetachObserver(&b);
    log.clear();
    a.MsgToObservers(41, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"3<1:41/0"}));

    XMessageReceiverList list;
    list.AddUnique(&c);
    list.AddUnique(&a);
    list.AddUnique(&c);
    log.clear();
    // Unlike MsgToObservers(), the list has no XId of its own, so the caller names the origin,
    // here 9. The second AddUnique() of c neither duplicates nor moves it, so c still comes first.
    list.MsgToAll(9, 1003, 2, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"3<9:1003/2", "1<9:1003/2"}));
    list.Remove(&c);
    EXPECT_EQ(list.size(), 1u);
}

} // namespace VEXA_UNITY_ID
} // namespace
