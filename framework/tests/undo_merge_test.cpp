// The undo buffer's merging within gestures, its checked targets and the
// value-command template, with commands on small targets of the test.
#include "base/progress.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_tracked.h"
#include "framework/data/x_value_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// Something the commands change; it may be destroyed while commands on it
// are still in the history.
struct Target : XTrackable
{
    int value = 0;
    int notified = 0;
};

// The base of the value commands: the checked target.
class TargetCommand : public XCommand
{
public:
    TargetCommand(XData& data, Target* target) : XCommand(data), m_target(target) {}
    bool IsTargetAlive() const override { return m_target.Get() != nullptr; }

protected:
    XWeakRef<Target> m_target;
};

// Sets the value of a target; moves of one target merge.
class SetValueCommand : public XValueCommand<TargetCommand, int>
{
public:
    SetValueCommand(XData& data, Target* target, int value, bool merges = true)
        : XValueCommand(value, data, target), m_merges(merges)
    {
        EnableUndo(SV::String("Move"), true, true);
    }
    XCommand* clone() const override { return new SetValueCommand(*this); }
    int GetMergeId() const override { return m_merges ? 1 : -1; }

protected:
    int GetValue() const override { return m_target.Get()->value; }
    void SetValue(const int& v) override { m_target.Get()->value = v; }
    void Changed() override { ++m_target.Get()->notified; }
    bool SameTarget(const XValueCommand& other) const override
    {
        return m_target.Address() == static_cast<const SetValueCommand&>(other).m_target.Address();
    }

private:
    bool m_merges;
};

// Turns the value of a target over: the new value comes from the old.
class NegateCommand : public SetValueCommand
{
public:
    NegateCommand(XData& data, Target* target) : SetValueCommand(data, target, 0, false) {}
    XCommand* clone() const override { return new NegateCommand(*this); }

protected:
    int NewValue(const int& old) const override { return -old; }
};

// Records the status bar's texts while it lives.
class StatusLog
{
public:
    StatusLog() { XProgress::SetFactory(new Factory(&texts)); }
    ~StatusLog() { XProgress::SetFactory(nullptr); }
    std::vector<std::string> texts;

private:
    struct Factory : ProgressFactory
    {
        explicit Factory(std::vector<std::string>* t) : log(t) {}
        void SetStatusText(const SV::String& text) override { log->push_back(text.StdString()); }
        std::vector<std::string>* log;
    };
};

struct History
{
    XData data;
    Target a, b;
    UndoBuffer& Buffer() { return data.GetUndoBuffer(); }
    bool Move(Target& t, int v) { return SetValueCommand(data, &t, v).Do(); }
};

TEST(UndoValueCommand, DoUndoRedoEachNotifyOnce)
{
    History h;
    h.a.value = 3;
    ASSERT_TRUE(h.Move(h.a, 7));
    EXPECT_EQ(h.a.value, 7);
    EXPECT_EQ(h.a.notified, 1);
    EXPECT_FALSE(h.Move(h.a, 7)) << "the value it has already: no step";
    EXPECT_EQ(h.Buffer().PastSize(), 1u);
    h.Buffer().Undo();
    EXPECT_EQ(h.a.value, 3);
    EXPECT_EQ(h.a.notified, 2);
    h.Buffer().Redo();
    EXPECT_EQ(h.a.value, 7);
    EXPECT_EQ(h.a.notified, 3);

    // A toggle takes its new value from the old one.
    ASSERT_TRUE(NegateCommand(h.data, &h.a).Do());
    EXPECT_EQ(h.a.value, -7);
    h.Buffer().Undo();
    EXPECT_EQ(h.a.value, 7);
    h.Buffer().Redo();
    EXPECT_EQ(h.a.value, -7);
    EXPECT_EQ(h.a.notified, 6);
}

// Which moves become one step: a table of gestures and their steps.
TEST(UndoMerge, RepeatedChangesOfOneTargetInOneGesture)
{
    // 'a' and 'b' set their target to the next number, 'x' is a command that never
    // merges, '(' and ')' open and close a gesture, 'u' undoes.
    struct Case
    {
        const char* script;
        size_t steps;
    };
    const Case cases[] = {
        {"(aaa)", 1},    // three drags of one target: one step
        {"aaa", 3},      // without a gesture every change is a step
        {"(aba)", 3},    // another target in between
        {"(axa)", 3},    // another command in between
        {"(aa)(aa)", 2}, // each gesture its own step
        {"(a(a)a)", 1},  // nested gestures are one
        {"a(aa)", 2},    // a gesture does not merge into a step before it
        {"(aaxua)", 2},  // an undo ends the merging
        {"(aa)a(a)", 3},
    };
    for (const Case& c : cases) {
        History h;
        int next = 0;
        for (const char* p = c.script; *p; ++p) {
            switch (*p) {
            case '(':
                h.Buffer().BeginGesture();
                break;
            case ')':
                h.Buffer().EndGesture();
                break;
            case 'a':
                ASSERT_TRUE(h.Move(h.a, ++next));
                break;
            case 'b':
                ASSERT_TRUE(h.Move(h.b, ++next));
                break;
            case 'x':
                ASSERT_TRUE(SetValueCommand(h.data, &h.b, ++next, false).Do());
                break;
            case 'u':
                h.Buffer().Undo();
                break;
            }
        }
        EXPECT_FALSE(h.Buffer().InGesture()) << c.script;
        EXPECT_EQ(h.Buffer().PastSize(), c.steps) << c.script;
        const int last = h.a.value;
        while (h.Buffer().CanUndo())
            h.Buffer().Undo();
        EXPECT_EQ(h.a.value, 0) << c.script;
        EXPECT_EQ(h.b.value, 0) << c.script;
        while (h.Buffer().CanRedo())
            h.Buffer().Redo();
        EXPECT_EQ(h.a.value, last) << c.script << ": redo ends at the last state";
    }
}

TEST(UndoMerge, MergedStepUndoesToTheFirstStateAndClearsTheFuture)
{
    History h;
    h.a.value = 10;
    ASSERT_TRUE(h.Move(h.b, 1));
    h.Buffer().Undo();
    ASSERT_EQ(h.Buffer().FutureSize(), 1u);
    {
        UndoGesture drag(h.Buffer());
        for (int v : {11, 12, 13})
            ASSERT_TRUE(h.Move(h.a, v));
        EXPECT_EQ(h.Buffer().FutureSize(), 0u) << "the first change discards the future";
    }
    EXPECT_EQ(h.Buffer().PastSize(), 1u);
    EXPECT_EQ(h.a.value, 13);
    h.Buffer().Undo();
    EXPECT_EQ(h.a.value, 10) << "the state before the first drag";
    EXPECT_EQ(h.a.notified, 4) << "three changes and one undo, one notification each";
    h.Buffer().Redo();
    EXPECT_EQ(h.a.value, 13);
}

TEST(UndoMerge, LimitHoldsWithMergedSteps)
{
    History h;
    int next = 0;
    for (int gesture = 0; gesture < 12; ++gesture) {
        UndoGesture drag(h.Buffer());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(h.Move(h.a, ++next));
    }
    EXPECT_EQ(h.Buffer().PastSize(), 10u) << "ten steps of three changes each";
    while (h.Buffer().CanUndo())
        h.Buffer().Undo();
    EXPECT_EQ(h.a.value, 6) << "the two oldest gestures fell off the history";
    EXPECT_EQ(h.Buffer().FutureSize(), 10u);
}

TEST(UndoTarget, GoneTargetIsNeitherUndoneNorRedoneAndIsReported)
{
    StatusLog status;
    XData data;
    Target kept;
    auto gone = std::make_unique<Target>();
    ASSERT_TRUE(SetValueCommand(data, &kept, 1).Do());
    ASSERT_TRUE(SetValueCommand(data, gone.get(), 2).Do());
    ASSERT_TRUE(SetValueCommand(data, gone.get(), 3).Do());
    data.GetUndoBuffer().Undo();
    EXPECT_EQ(gone->value, 2);
    gone.reset();

    UndoBuffer& buffer = data.GetUndoBuffer();
    buffer.Redo(); // its target is gone: nothing happens, the step goes
    EXPECT_EQ(buffer.FutureSize(), 0u);
    EXPECT_EQ(buffer.PastSize(), 2u);
    buffer.Undo();
    EXPECT_EQ(buffer.PastSize(), 1u);
    EXPECT_EQ(status.texts,
              (std::vector<std::string>{"Cannot redo 'Move': what it changed no longer exists",
                                        "Cannot undo 'Move': what it changed no longer exists"}));
    buffer.Undo(); // the command on the living target still undoes
    EXPECT_EQ(kept.value, 0);
    EXPECT_EQ(buffer.FutureSize(), 1u);
}

TEST(UndoTarget, CommandOnAGoneTargetRefusesByItself)
{
    XData data;
    auto target = std::make_unique<Target>();
    SetValueCommand command(data, target.get(), 5);
    ASSERT_TRUE(command.Do());
    target.reset();
    EXPECT_FALSE(command.IsTargetAlive());
    EXPECT_FALSE(command.Undo());
    EXPECT_FALSE(command.Redo());
    EXPECT_FALSE(command.DoAction());
}

TEST(UndoTarget, WeakReferencesFollowTheirObjectNotItsCopies)
{
    auto original = std::make_unique<Target>();
    XWeakRef<Target> ref(original.get());
    XWeakRef<Target> none;
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_FALSE(none.IsGone()) << "never set is not gone";
    Target copy(*original);
    Target assigned;
    XWeakRef<Target> toAssigned(&assigned);
    assigned = *original;
    original.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref.IsGone());
    EXPECT_EQ(XWeakRef<Target>(&copy).Get(), &copy) << "a copy has its own life";
    EXPECT_EQ(toAssigned.Get(), &assigned) << "assignment keeps the object's own life";
}

} // namespace VEXA_UNITY_ID
} // namespace
