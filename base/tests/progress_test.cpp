/*
 * Checks the nesting, scaling and cancelling of progress levels without a window. A test pushes
 * levels on Levels, whose overrides record what would be drawn and replay queued input, and then
 * drives the returned XProgress handles. Cancelling sets one flag shared by all levels of an
 * object, which later calls report by returning false. The last test covers the static XProgress
 * functions, which pass their work to an installed factory.
 */
#include "base/progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The level logic with a recorded display and a scripted event loop: each
// Reschedule runs the next queued action, as a click handled by the loop would.
class Levels : public ProgressLevels
{
public:
    // As long as this queue holds an action, AnyInput reports input; an action may cancel or add
    // more.
    std::vector<std::function<void()>> input;
    int reschedules = 0;
    int barUpdates = 0;
    int laidOutFor = -1;
    uint16_t lastBar = 0;

    // CancelHdl is not open to the tests, so this gives them the effect of a click on the button.
    void PressCancel() { CancelHdl(); }

protected:
    void ShowBarPos(int, uint16_t position) override
    {
        ++barUpdates;
        lastBar = position;
    }
    void LayoutFor(int levels) override { laidOutFor = levels; }
    bool AnyInput() override { return !input.empty(); }
    bool Reschedule() override
    {
        ++reschedules;
        // The action is copied out and erased before it runs, because it may itself change the
        // queue. The queue must not be empty here, which holds as long as AnyInput is asked first.
        auto action = input.front();
        input.erase(input.begin());
        action();
        return true;
    }
};

TEST(Progress, LevelsNestUpToThree)
{
    Levels d;
    XProgress* a = d.PushProgress("a", 100, 0);
    XProgress* b = d.PushProgress("b", 100, 0);
    XProgress* c = d.PushProgress("c", 100, 0);
    ASSERT_TRUE(a && b && c);
    // Three levels are the limit; a fourth push returns null and leaves the count and layout as
    // they were.
    EXPECT_EQ(d.PushProgress("d", 100, 0), nullptr);
    EXPECT_EQ(d.NumProgresses(), 3);
    EXPECT_EQ(d.laidOutFor, 3);

    d.PopProgress(c);
    d.PopProgress(a); // removes the innermost level whichever handle is given
    EXPECT_EQ(d.NumProgresses(), 1);
    EXPECT_EQ(d.laidOutFor, 1);
    EXPECT_EQ(b->GetMaximum(), 0) << "a handle of a removed level selects nothing";
    EXPECT_FALSE(b->Progress(1));
    // The handle b no longer selects a level, yet the pop still removes the remaining one, which
    // was pushed as a.
    d.PopProgress(b);
    d.PopProgress(nullptr); // nothing left: nothing happens
    EXPECT_EQ(d.NumProgresses(), 0);
}

TEST(Progress, MaximumStepAndShownPosition)
{
    // The step is the maximum divided by 250 without remainder, but at least 1, and the bar runs
    // to maximum / step. So 749 gives step 2 and a bar of 374, more than 250. The shown position
    // is rounded: 10 / 4 = 2.5 becomes 3, and 99999 / 400 becomes 250. Positions beyond the
    // maximum are cut to it, as 500 is to 100.
    const struct
    {
        int32_t maximum, position;
        int32_t step;
        uint16_t barMax;
        short shown;
    } cases[] = {{1000, 10, 4, 250, 3},
                 {250, 10, 1, 250, 10},
                 {100, 500, 1, 100, 100},
                 {100000, 99999, 400, 250, 250},
                 {749, 100, 2, 374, 50}};
    for (const auto& c : cases) {
        Levels d;
        XProgress* p = d.PushProgress("x", c.maximum, 0);
        d.SetProgressPos(c.position, p);
        const ProgressLevels::Entry* e = d.GetEntry(0);
        EXPECT_EQ(e->step, c.step) << c.maximum;
        EXPECT_EQ(e->barMax, c.barMax) << c.maximum;
        EXPECT_EQ(e->position, std::min(c.position, c.maximum)) << c.maximum;
        EXPECT_EQ(e->shown, c.shown) << c.maximum;
        d.PopProgress(p);
    }
}

TEST(Progress, BarRedrawnOnlyWhenItMoves)
{
    Levels d;
    XProgress* p = d.PushProgress("x", 1000, 0);
    // Pushing a level may already draw the bar, so only updates after this point are counted.
    const int before = d.barUpdates;
    for (int32_t i = 0; i <= 1000; ++i)
        EXPECT_TRUE(p->Progress(i));
    // 1001 calls move the bar from 0 to 250, which costs one update per visible step.
    EXPECT_EQ(d.barUpdates - before, 250);
    EXPECT_EQ(d.lastBar, 250);
    d.PopProgress(p);
}

TEST(Progress, GrowingModeRaisesTheMaximum)
{
    Levels d;
    XProgress* p = d.PushProgress("x", 100, ProgressLevels::GROWING);
    d.SetProgressPos(7, p);
    // In growing mode the argument is not taken as a position: each call advances by one, from 7
    // to 8, and raises the maximum with it, from 100 to 101.
    EXPECT_TRUE(p->Progress(0));
    EXPECT_EQ(d.GetEntry(0)->maximum, 101);
    EXPECT_EQ(d.GetEntry(0)->position, 8);
    d.SetProgressMaximum(INT32_MAX, p);
    EXPECT_FALSE(p->Progress(0)) << "no growth beyond the largest maximum";
    d.PopProgress(p);
}

TEST(Progress, CancelReachesEveryLaterCallAndStays)
{
    Levels d;
    XProgress* outer = d.PushProgress("outer", 10, 0);
    XProgress* inner = d.PushProgress("inner", 10, 0);
    // The click waits in the queue until SetValue lets the event loop run, so the cancel happens
    // in the middle of that call.
    d.input.push_back([&] { d.PressCancel(); });
    EXPECT_FALSE(inner->SetValue(1)) << "the click handled inside the call cancels it";
    EXPECT_EQ(d.reschedules, 1);
    const short shown = d.GetEntry(1)->shown;
    // Without the cancel, position 5 of 10 would have moved the bar.
    EXPECT_FALSE(inner->Progress(5));
    EXPECT_EQ(d.GetEntry(1)->shown, shown) << "a cancelled Progress leaves the bar";
    EXPECT_FALSE(outer->IncrProgress(1)) << "nested operations stop as well";
    d.PopProgress(inner);
    EXPECT_FALSE(outer->Progress(2));
    EXPECT_TRUE(d.IsCancelled()) << "the flag is never cleared";
    d.PopProgress(outer);
}

TEST(Progress, DisabledCancelDoesNotCancel)
{
    Levels d;
    d.SetAbortable(false);
    // The return value tells whether the cancel was accepted, and a refused one leaves the flag
    // unset.
    EXPECT_FALSE(d.Cancel());
    EXPECT_FALSE(d.IsCancelled());
    d.SetAbortable(true);
    EXPECT_TRUE(d.Cancel());
}

TEST(Progress, InputIsHandledWhileItWaits)
{
    Levels d;
    XProgress* p = d.PushProgress("x", 1000, 0);
    int handled = 0;
    for (int k = 0; k < 3; ++k)
        d.input.push_back([&] { ++handled; });
    // SetProgressPos lets input be handled even if the bar stands still, whereas Progress does so
    // only when the shown position changes. With step 4, position 1 is 0.25 and shows as 0, while
    // position 2 is 0.5 and shows as 1. All waiting actions run in that one call.
    d.SetProgressPos(0, p); // the bar does not move, yet input is handled
    EXPECT_EQ(handled, 3);
    for (int k = 0; k < 2; ++k)
        d.input.push_back([&] { ++handled; });
    EXPECT_TRUE(p->Progress(1)); // shown stays 0: no input handling
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(p->Progress(2)); // shown becomes 1
    EXPECT_EQ(handled, 5);
    d.PopProgress(p);
}

TEST(Progress, WithoutTheApplicationLoopNothingSpins)
{
    // The real event loop without an application: no input, calls return.
    ProgressLevels d;
    XProgress* p = d.PushProgress("x", 10, 0);
    EXPECT_TRUE(p->SetValue(5));
    EXPECT_TRUE(p->Progress(6));
    d.PopProgress(p);
}

// A factory with its own levels whose destructor adds to an outside counter, which makes its
// deletion visible to the test.
class CountingFactory : public ProgressFactory
{
public:
    explicit CountingFactory(int* deleted) : m_deleted(deleted) {}
    ~CountingFactory() override { ++*m_deleted; }
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags) override
    {
        return m_levels.PushProgress(text, maximum, static_cast<short>(flags));
    }
    bool EndProgress(XProgress* p) override
    {
        // The result is false after any cancel on this factory's levels, since the flag outlasts
        // the level that was cancelled.
        const bool ok = !m_levels.IsCancelled();
        m_levels.PopProgress(p);
        return ok;
    }

private:
    int* m_deleted;
    ProgressLevels m_levels;
};

TEST(Progress, StaticFunctionsForwardToTheFactory)
{
    // With no factory installed the static functions stay callable: begin returns null, end
    // returns false and the status text goes nowhere.
    XProgress::SetFactory(nullptr);
    EXPECT_EQ(XProgress::BeginProgress("x", 10, 0), nullptr);
    EXPECT_FALSE(XProgress::EndProgress(nullptr));
    XProgress::SetStatusText("nothing happens");

    int deleted = 0;
    // SetFactory takes ownership of the factory, so it must come from new and must not be deleted
    // by the caller.
    XProgress::SetFactory(new CountingFactory(&deleted));
    XProgress* p = XProgress::BeginProgress("x", 10, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetMaximum(), 10);
    EXPECT_TRUE(XProgress::EndProgress(p));
    XProgress::SetFactory(new CountingFactory(&deleted));
    EXPECT_EQ(deleted, 1) << "installing a factory deletes the one before";
    // Besides checking the deletion, this must happen before the test ends: the factory points to
    // the local counter and would otherwise outlive it.
    XProgress::SetFactory(nullptr);
    EXPECT_EQ(deleted, 2);
}

} // namespace
