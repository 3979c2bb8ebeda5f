// The layers of the input dispatchers and the delayed press that tells a
// click from a drag.
#include "gui/x_key.h"
#include "gui/x_mouse.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SV::MOUSE_LEFT;
using SV::MOUSE_MIDDLE;
using SV::MOUSE_RIGHT;
using SV::MouseEvent;
using SV::T_POINT;

// Records every handler call as "name" and answers with a fixed result.
class Recorder : public SV::LinkHdl
{
public:
    std::vector<std::string> calls;
    // Returned by every handler. The value 1 marks an event as handled; a test sets 0 to let a
    // release pass on to the next layer.
    int32_t result = 1;
    int32_t Press(void* p) { return Log("press", p); }
    int32_t Release(void* p) { return Log("release", p); }
    int32_t Move(void* p) { return Log("move", p); }
    int32_t Right(void* p) { return Log("right", p); }
    int32_t Other(void* p) { return Log("other", p); }

private:
    // Builds entries such as "press@10x1" from the name, the X position and the click count. Y is
    // not recorded, so tests that care about position have to vary X.
    int32_t Log(const char* what, void* p)
    {
        std::string s = what;
        // The pointer is taken for an XMouse only in the mouse handlers. Other is linked to key
        // and edit events, so its name is tested before a member is called through the pointer.
        if (auto* m = static_cast<XMouse*>(p); m && std::string(what) != "other" && m->GetEvent())
            s += "@" + std::to_string(m->GetPoint().X()) + "x" + std::to_string(m->GetClicks());
        calls.push_back(s);
        return result;
    }
};

MouseEvent Ev(short x, short y, uint16_t code, uint16_t clicks = 1)
{
    return MouseEvent(T_POINT<short>(x, y), clicks, 0, code);
}

// Binds the recorder by address, so it has to stay alive as long as events are sent through these
// links. The fourth link is left empty.
XMouseAction ActionsOf(Recorder& r)
{
    return XMouseAction(LINK(&r, Recorder, Press), LINK(&r, Recorder, Release),
                        LINK(&r, Recorder, Right), SV::Link(), LINK(&r, Recorder, Move));
}

class DelayedPress : public ::testing::Test
{
protected:
    // The delay is reached through static functions and belongs to no single XMouse. Cancelling it
    // before and after each test keeps a held press from leaking into the next one; TearDown does
    // so while mouse and rec still exist.
    void SetUp() override { XMouse::CancelDelay(); }
    void TearDown() override { XMouse::CancelDelay(); }
    Recorder rec;
    XMouse mouse;
    // Two distinct windows by address; the dispatcher never dereferences
    // them unless asked to update or capture, which a null window skips.
    SV::Window* const w1 = nullptr;
};

TEST_F(DelayedPress, ClickReachesHandlersOnlyAtTheTimeout)
{
    mouse.ChangeFirstMouse(ActionsOf(rec));
    EXPECT_TRUE(mouse.DownTimer(w1, Ev(10, 10, MOUSE_LEFT), nullptr));
    EXPECT_TRUE(mouse.UpTimer(w1, Ev(10, 10, MOUSE_LEFT), nullptr));
    EXPECT_TRUE(rec.calls.empty());
    // State 3 stands for a press and its release, both held. Both calls above already returned
    // true although no handler has run.
    EXPECT_EQ(XMouse::GetDelayState(), 3);
    mouse.TimeOut(nullptr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"press@10x1", "release@10x1"}));
    EXPECT_EQ(XMouse::GetDelayState(), 0);
}

TEST_F(DelayedPress, MovesBeyondFivePixelsDeliverThePressAtOnce)
{
    const struct
    {
        // An offset of 5 pixels still holds the press and 6 delivers it, in both directions of an
        // axis.
        short dx, dy;
        bool delivered;
    } cases[] = {{5, 0, false}, {0, -5, false}, {6, 0, true}, {0, -6, true}, {4, 6, true}};
    for (const auto& c : cases) {
        Recorder r;
        XMouse m;
        m.ChangeFirstMouse(ActionsOf(r));
        // The previous case leaves the shared state at 1 or 2, which a new XMouse does not reset.
        XMouse::CancelDelay();
        m.DownTimer(w1, Ev(20, 20, MOUSE_LEFT), nullptr);
        m.MoveTimer(w1, Ev(short(20 + c.dx), short(20 + c.dy), MOUSE_LEFT), nullptr);
        if (c.delivered) {
            // The press goes out before the move and keeps its own position: for dx 6 the calls
            // are "press@20x1" and then "move@26x1". State 2 means that the press has been
            // delivered.
            EXPECT_EQ(r.calls, (std::vector<std::string>{
                                   "press@20x1", "move@" + std::to_string(20 + c.dx) + "x1"}))
                << c.dx << "," << c.dy;
            EXPECT_EQ(XMouse::GetDelayState(), 2);
        } else {
            // The move is passed on although the press stays held: for dx 5 only "move@25x1"
            // arrives.
            EXPECT_EQ(r.calls,
                      (std::vector<std::string>{"move@" + std::to_string(20 + c.dx) + "x1"}))
                << c.dx << "," << c.dy;
            EXPECT_EQ(XMouse::GetDelayState(), 1);
        }
    }
}

TEST_F(DelayedPress, SecondPressWhileAClickIsHeldIsADoubleClick)
{
    mouse.ChangeFirstMouse(ActionsOf(rec));
    mouse.DownTimer(w1, Ev(10, 10, MOUSE_LEFT), nullptr);
    mouse.UpTimer(w1, Ev(10, 10, MOUSE_LEFT), nullptr);
    EXPECT_TRUE(mouse.DownTimer(w1, Ev(10, 10, MOUSE_LEFT, 2), nullptr));
    // The held click is replaced, not added to: one press with click count 2 goes out at once, and
    // the earlier press and release are never delivered.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"press@10x2"}));
    mouse.TimeOut(nullptr); // a late timeout delivers nothing held
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(DelayedPress, PressInAnotherWindowDropsTheHeldOne)
{
    SV::Window* w2 = reinterpret_cast<SV::Window*>(&rec); // only compared
    mouse.ChangeFirstMouse(ActionsOf(rec));
    mouse.DownTimer(w1, Ev(10, 10, MOUSE_LEFT), nullptr);
    // The second window is never dereferenced: the press is held, not sent.
    EXPECT_TRUE(mouse.DownTimer(w2, Ev(50, 50, MOUSE_LEFT), nullptr));
    EXPECT_TRUE(rec.calls.empty());
    // State 1 is a press without its release, so after the first one was dropped the new one waits
    // in its place.
    EXPECT_EQ(XMouse::GetDelayState(), 1);
}

TEST_F(DelayedPress, RealTimerDeliversTheHeldPress)
{
    SV::TestSupport::EnsureApplication();
    mouse.ChangeFirstMouse(ActionsOf(rec));
    mouse.DownTimer(w1, Ev(7, 7, MOUSE_LEFT), nullptr);
    // Runs the event loop instead of calling TimeOut, so the delivery has to come from the timer
    // that DownTimer started. The wait ends at the first recorded call.
    EXPECT_TRUE(SV::TestSupport::ProcessEventsUntil([&] { return !rec.calls.empty(); }, 2000));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"press@7x1"}));
}

TEST(MouseLayers, OrderAndButtons)
{
    Recorder drag, first, second;
    XMouse m;
    m.ChangeFirstMouse(ActionsOf(first));
    m.ChangeSecondMouse(ActionsOf(second));
    m.LinkDraging(nullptr, LINK(&drag, Recorder, Move), LINK(&drag, Recorder, Release), SV::Link());
    EXPECT_TRUE(m.IsDragging());
    EXPECT_TRUE(m.Up(nullptr, Ev(1, 1, MOUSE_LEFT), nullptr));
    EXPECT_EQ(drag.calls.size(), 1u);
    EXPECT_TRUE(first.calls.empty()) << "the drag link handled the release";

    // With 0 from both the drag link and the first layer, the release reaches the second, whose
    // result of 1 makes Up return true.
    drag.result = 0;
    first.result = 0;
    EXPECT_TRUE(m.Up(nullptr, Ev(1, 1, MOUSE_LEFT), nullptr));
    EXPECT_EQ(second.calls.size(), 1u) << "an unhandled release falls through to the second layer";

    EXPECT_FALSE(m.Down(nullptr, Ev(1, 1, MOUSE_MIDDLE), nullptr));
    // The single call is the release from above, so the middle press added none.
    EXPECT_EQ(first.calls.size(), 1u) << "a middle press calls no handler";
    m.Down(nullptr, Ev(3, 4, MOUSE_LEFT | MOUSE_RIGHT), nullptr);
    EXPECT_EQ(first.calls.back(), "right@3x1") << "both buttons count as right";

    m.UnlinkDraging();
    EXPECT_FALSE(m.IsDragging());
}

TEST(MouseLayers, AssignmentCopiesOnlyTheFirstAndSecondLayer)
{
    Recorder a, b;
    XMouse src, dst;
    src.ChangeFirstMouse(ActionsOf(a));
    dst.ChangeOverlayMouse(ActionsOf(b));
    // The overlay that dst already has must be neither replaced nor cleared. The copied links
    // still point to recorder a, which is why a move sent through dst is logged there.
    dst = src;
    EXPECT_TRUE(dst.HasOverlayMouse());
    dst.Move(nullptr, Ev(2, 2, 0), nullptr);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(b.calls.empty());
}

TEST(KeyAndEdit, GroupsAndLayers)
{
    Recorder cmd, cur, other;
    XKey key;
    key.LinkKey(XKeyAction(LINK(&cmd, Recorder, Other), LINK(&cur, Recorder, Other),
                           LINK(&other, Recorder, Other)));
    // One key for each group, so each recorder must end up with exactly one call.
    key.KeyInput(nullptr, SV::KeyEvent(0, SV::KeyCode(SV::KEY_UP)), nullptr);
    key.KeyInput(nullptr, SV::KeyEvent(0, SV::KeyCode(SV::KEY_RETURN)), nullptr);
    key.KeyInput(nullptr, SV::KeyEvent('a', SV::KeyCode(SV::KEY_A)), nullptr);
    EXPECT_EQ(cur.calls.size(), 1u);
    EXPECT_EQ(cmd.calls.size(), 1u);
    EXPECT_EQ(other.calls.size(), 1u);

    XEdit edit;
    EXPECT_EQ(edit.EditCmd(nullptr, 9, nullptr), 0);
    Recorder cut;
    edit.LinkEdit(XEditAction(LINK(&cut, Recorder, Other), {}, {}, {}, {}, {}), SV::Link(),
                  SV::Link());
    cut.result = 7;
    // The handler's result comes back unchanged. Command 12 below does not reach the cut link, or
    // it would give 7 as well.
    EXPECT_EQ(edit.EditCmd(nullptr, 3, nullptr), 7);
    EXPECT_TRUE(edit.HasCut());
    EXPECT_FALSE(edit.HasPaste());
    EXPECT_EQ(edit.EditCmd(nullptr, 12, nullptr), 0);
}

} // namespace
