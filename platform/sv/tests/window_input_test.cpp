// Windows: native handles and the message hook, input reaching the
// handlers, closing, coordinates, drops, scroll bars and splitters.

#include "platform/sv/application.h"
#include "platform/sv/link.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/size_box.h"
#include "platform/sv/splitter.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/sysdepen.h"
#include "platform/sv/test_support.h"
#include "platform/sv/timer.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using namespace SV;

// Drives real windows through the test helpers and checks what comes out the other end: handler
// calls, message hook calls, link callbacks and window state. The hooks are free functions without
// an object of their own, so what they see goes into a global list, while window input is recorded
// in members of a Window subclass. The fixture empties the list and removes the hook before a
// test, and removes the hook again after it. Posted messages, timers and activation need the event
// loop to run; sent messages and the helpers' mouse and key input are checked straight after the
// call.
struct Msg
{
    uint32_t hWnd, nMsg;
    uintptr_t wParam;
    std::string aText;
};
// Filled by AppHook and emptied in SetUp, so a test can count from zero.
std::vector<Msg> gMessages;
// The hook that FrontHook replaced. It has to be set from ChangeHook's return value before a
// message arrives, or FrontHook treats what it does not take as unhandled.
SysHookProc gPrevious = nullptr;

bool AppHook(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam, int32_t& rResult)
{
    // Returning false leaves the message unhandled, and SendMessage then gives 0 instead of 7.
    if (nMsg != 0x500 && nMsg != 0x001A) return false;
    // A non-zero lParam is read as a pointer to zero-terminated text, so a test may pass nothing
    // else there with these two messages. The text is copied into the record, so the sender's
    // buffer need not outlive the call.
    gMessages.push_back({hWnd, nMsg, wParam, lParam ? reinterpret_cast<const char*>(lParam) : ""});
    // An arbitrary mark: a 7 coming back from SendMessage proves that the answer was made here.
    rResult = 7;
    return true;
}

// A hook put in front, as the acquisition code does: takes 0x777 and hands
// everything else to the hook it replaced.
bool FrontHook(uint32_t hWnd, uint32_t nMsg, uintptr_t wParam, intptr_t lParam, int32_t& rResult)
{
    if (nMsg == 0x777) {
        rResult = 1;
        return true;
    }
    // With no previous hook the result is false, the same answer as for a message nobody takes.
    return gPrevious && gPrevious(hWnd, nMsg, wParam, lParam, rResult);
}

class InputWin : public Window
{
public:
    explicit InputWin(Window* pParent) : Window(pParent) {}
    void MouseButtonDown(const MouseEvent& r) override { aEvents.push_back("down" + Describe(r)); }
    void MouseButtonUp(const MouseEvent& r) override { aEvents.push_back("up" + Describe(r)); }
    void MouseMove(const MouseEvent& r) override
    {
        // Leave events are skipped so that the pointer leaving the window adds no entry to the
        // exact list a test compares.
        if (!r.IsLeaveWindow()) aEvents.push_back("move" + Describe(r));
    }
    void KeyInput(const KeyEvent& r) override
    {
        // Recorded before the key is passed on, so the window shows what it received whether or
        // not it keeps the key.
        aKeys.push_back(r.GetKeyCode().GetFullCode());
        // The base class hands the key to the parent; without this call the key ends here.
        if (bPassKeys) Window::KeyInput(r);
    }
    void MouseWheel(const WheelEvent& r) override { nWheel += r.GetDelta(); }
    // Accepts a drag by its format alone. The window must also have had EnableDrop called, or the
    // drop is refused whatever this says.
    bool QueryDrop(const DropEvent& r) override { return r.HasFormat(FORMAT_FILE); }
    bool Drop(const DropEvent& r) override
    {
        for (uint16_t i = 0; i < r.GetItemCount(); ++i)
            aDropped.push_back(r.GetFile(i).StdString());
        return true;
    }
    // Packs position, code and click count into one string, so a whole sequence compares as a
    // list. A shifted left press at 10,20 gives "(10,20)c4097n1", as 4097 is 0x1001: the button's
    // 1 plus 0x1000 for Shift.
    static std::string Describe(const MouseEvent& r)
    {
        return "(" + std::to_string(r.GetPosPixel().X()) + "," +
               std::to_string(r.GetPosPixel().Y()) + ")c" + std::to_string(r.GetCode()) + "n" +
               std::to_string(r.GetClicks());
    }
    std::vector<std::string> aEvents;
    std::vector<uint16_t> aKeys;
    std::vector<std::string> aDropped;
    bool bPassKeys = false;
    int nWheel = 0;
};

// A second application object that counts how often it is asked and would refuse to exit. If the
// close were sent to it by mistake, both the count and the still visible window would show it.
class QueryApp : public Application
{
public:
    void Main(int, char**) override {}
    bool QueryExit() override
    {
        ++nAsked;
        return bMayExit;
    }
    int nAsked = 0;
    bool bMayExit = false;
};

class WindowInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        gMessages.clear();
        Sysdepen::ChangeHook(nullptr);
    }
    // Keeps a hook from reaching the next test, where ChangeHook is expected to return null on
    // first use.
    void TearDown() override { Sysdepen::ChangeHook(nullptr); }
};

TEST_F(WindowInputTest, HandlesAreTableNumbersNotPointers)
{
    // Declared outside the block so the number outlives the window it named.
    std::uint32_t hGone;
    {
        Window aA(nullptr), aB(nullptr);
        EXPECT_NE(aA.GethWnd(), 0u);
        EXPECT_NE(aA.GethWnd(), aB.GethWnd());
        EXPECT_EQ(Sysdepen::GetSVWindow(aA.GethWnd()), &aA);
        EXPECT_EQ(Sysdepen::GethWnd(&aB), aB.GethWnd());
        EXPECT_EQ(Sysdepen::GethWnd(nullptr), 0u);
        hGone = aA.GethWnd();
    }
    EXPECT_FALSE(Sysdepen::IsWindow(hGone));
    Window aNew(nullptr);
    // The new window may well take over the freed memory of an old one; its handle must still
    // differ, or a stale number would name the wrong window.
    EXPECT_NE(aNew.GethWnd(), hGone) << "a handle is not given out again";
    EXPECT_EQ(Sysdepen::GetSVWindow(0), nullptr);
}

// The active window is the shown top-level window brought to the top last;
// a hidden one is not active.
TEST_F(WindowInputTest, ActiveWindowIsTheTopLevelWindowBroughtToTheTop)
{
    WorkWindow aMain(nullptr, WB_MOVEABLE);
    WorkWindow aOther(nullptr, WB_MOVEABLE);
    aMain.Show();
    aOther.Show();
    aMain.ToTop();
    // Activation may arrive through the event loop some time after ToTop, so it is polled for up
    // to two seconds rather than read at once.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil(
        [&] { return Sysdepen::GetActiveWindow() == aMain.GethWnd(); }, 2000))
        << "the main window is active after ToTop";
    aOther.ToTop();
    EXPECT_TRUE(TestSupport::ProcessEventsUntil(
        [&] { return Sysdepen::GetActiveWindow() == aOther.GethWnd(); }, 2000))
        << "the other window is active after its ToTop";
    aOther.Hide();
    aMain.Hide();
    EXPECT_TRUE(
        TestSupport::ProcessEventsUntil([&] { return Sysdepen::GetActiveWindow() == 0; }, 2000))
        << "no window is active once all are hidden";
}

TEST_F(WindowInputTest, PostedMessageReachesTheHookFromTheEventLoop)
{
    WorkWindow aMain(nullptr, WB_MOVEABLE);
    EXPECT_EQ(Sysdepen::ChangeHook(AppHook), nullptr);
    ASSERT_TRUE(Sysdepen::PostMessage(aMain.GethWnd(), 0x500, 0, 0));
    EXPECT_TRUE(gMessages.empty()) << "posting does not call the hook at once";
    EXPECT_EQ(Sysdepen::GetPendingMessageCount(), 1u);
    // Runs the loop once, which delivers the posted message and brings the pending count from 1
    // back to 0.
    Application::Reschedule();
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0].hWnd, aMain.GethWnd());
    EXPECT_EQ(gMessages[0].nMsg, 0x500u);
    EXPECT_EQ(Sysdepen::GetPendingMessageCount(), 0u);

    // Sent messages arrive at once with the hook's result and their text.
    static const char aSection[] = "devices";
    // The pointer travels as a plain integer in lParam. Sending is synchronous, so the text has to
    // live just for the call.
    EXPECT_EQ(
        Sysdepen::SendMessage(aMain.GethWnd(), 0x001A, 0, reinterpret_cast<intptr_t>(aSection)), 7);
    EXPECT_EQ(gMessages.back().aText, "devices");
    EXPECT_EQ(Sysdepen::SendMessage(aMain.GethWnd(), 0x1234, 0, 0), 0) << "not handled";

    // A hook chain: the front hook passes on what it does not take.
    gPrevious = Sysdepen::ChangeHook(FrontHook);
    EXPECT_EQ(gPrevious, &AppHook);
    EXPECT_EQ(Sysdepen::SendMessage(aMain.GethWnd(), 0x777, 0, 0), 1);
    // Goes through both hooks: FrontHook does not take 0x500 and calls AppHook, whose 7 comes back
    // through the chain.
    EXPECT_EQ(Sysdepen::SendMessage(aMain.GethWnd(), 0x500, 3, 0), 7);
    EXPECT_EQ(gMessages.back().wParam, 3u);
}

TEST_F(WindowInputTest, MessageForAWindowThatIsGoneIsDropped)
{
    Sysdepen::ChangeHook(AppHook);
    EXPECT_FALSE(Sysdepen::PostMessage(0x7FFFFFFF, 0x500, 0, 0)) << "unknown handle";
    auto pWin = std::make_unique<Window>(nullptr);
    // The handle is valid at this point, so the post succeeds; the window dies before delivery,
    // and the loop has to notice that then.
    ASSERT_TRUE(Sysdepen::PostMessage(pWin->GethWnd(), 0x500, 0, 0));
    pWin.reset();
    Application::Reschedule();
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(WindowInputTest, PostedMessageRunsInsideExecute)
{
    // The autosave path: a timer posts 0x500, the hook sees it from the
    // running loop and ends it.
    struct Poster : LinkHdl
    {
        uint32_t hWnd = 0;
        int32_t Post(void*)
        {
            Sysdepen::PostMessage(hWnd, 0x500, 0, 0);
            return 0;
        }
    } aPoster;
    WorkWindow aMain(nullptr, WB_MOVEABLE);
    aPoster.hWnd = aMain.GethWnd();
    // A lambda without captures, because the hook is a plain function pointer; it therefore
    // reaches its data through AppHook's global list and GetpApp. Quit follows the recording and
    // is called for whatever message comes in, taken or not.
    Sysdepen::ChangeHook([](uint32_t h, uint32_t m, uintptr_t w, intptr_t l, int32_t& r) {
        const bool b = AppHook(h, m, w, l, r);
        GetpApp()->Quit();
        return b;
    });
    Timer aTimer;
    aTimer.SetTimeout(10);
    aTimer.SetTimeoutHdl(LINK(&aPoster, Poster, Post));
    aTimer.Start();
    // Blocks until the hook calls Quit, so the message must have been delivered from inside this
    // loop.
    GetpApp()->Execute();
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0].nMsg, 0x500u);
}

TEST_F(WindowInputTest, MouseAndKeysReachTheHandlersWithTheirCodes)
{
    WorkWindow aFrame(nullptr, WB_MOVEABLE);
    InputWin aWin(&aFrame);
    // The child sits at 5,5 in its frame, yet the events below arrive with the coordinates given:
    // mouse positions are relative to the window that receives them.
    aWin.SetPosSizePixel(T_POINT<short>(5, 5), T_SIZE<short>(100, 100));
    aWin.Show();
    aFrame.Show();
    TestSupport::MouseDown(aWin, T_POINT<short>(10, 20), MOUSE_LEFT | KEY_SHIFT);
    TestSupport::MouseMove(aWin, T_POINT<short>(11, 21), MOUSE_LEFT);
    TestSupport::MouseUp(aWin, T_POINT<short>(12, 22), MOUSE_LEFT);
    // The last argument makes this a double click, seen as a click count of 2 in the expected
    // list.
    TestSupport::MouseDown(aWin, T_POINT<short>(12, 22), MOUSE_LEFT, true);
    // The code is 24580, or 0x6004: 4 for the right button, 0x2000 for KEY_MOD1 and 0x4000 for
    // KEY_MOD2.
    TestSupport::MouseDown(aWin, T_POINT<short>(1, 2), MOUSE_RIGHT | KEY_MOD1 | KEY_MOD2);
    const std::vector<std::string> aExpected = {
        "down(10,20)c4097n1", "move(11,21)c1n0",   "up(12,22)c1n1",
        "down(12,22)c1n2",    "down(1,2)c24580n1",
    };
    EXPECT_EQ(aWin.aEvents, aExpected);

    TestSupport::KeyPress(aWin, KEY_ESCAPE);
    TestSupport::KeyPress(aWin, KEY_A | KEY_MOD1, 'a');
    TestSupport::KeyPress(aWin, KEY_DOWN | KEY_SHIFT);
    // Key and modifiers share one 16-bit code: KEY_A with KEY_MOD1 is 0x200 + 0x2000 = 0x2200.
    EXPECT_EQ(aWin.aKeys, (std::vector<uint16_t>{0x501, 0x2200, 0x1400}));

    TestSupport::Wheel(aWin, T_POINT<short>(3, 3), 120, 0);
    EXPECT_EQ(aWin.nWheel, 120);
}

TEST_F(WindowInputTest, UnhandledKeysGoToTheParent)
{
    InputWin aParent(nullptr);
    InputWin aChild(&aParent);
    // The parent keeps its default of false, so the key stops there after one step up.
    aChild.bPassKeys = true;
    TestSupport::KeyPress(aChild, KEY_RETURN);
    EXPECT_EQ(aChild.aKeys, std::vector<uint16_t>{KEY_RETURN});
    EXPECT_EQ(aParent.aKeys, std::vector<uint16_t>{KEY_RETURN});
}

TEST_F(WindowInputTest, ClosingTheMainWindowAsksTheApplication)
{
    // Fetched before aApp is constructed, so later calls go to the helper's object whatever the
    // second constructor does.
    Application* pOld = GetpApp();
    ASSERT_NE(pOld, nullptr);
    // The test application made by the helper stays; this one is asked
    // through the main window it owns.
    QueryApp aApp;
    WorkWindow aMain(nullptr, WB_STDWORK);
    pOld->SetAppWindow(&aMain);
    aMain.Show();

    struct Closer : LinkHdl
    {
        WorkWindow* pWin = nullptr;
        int32_t Close(void*)
        {
            TestSupport::CloseByUser(*pWin);
            // Without this a refused close would leave Execute running; with it the test goes on
            // and fails at the visibility check.
            if (pWin->IsVisible()) GetpApp()->Quit(); // refused: end the loop ourselves
            return 0;
        }
    } aCloser;
    aCloser.pWin = &aMain;

    // QueryExit of the application object (the helper's) says yes by
    // default: the user's close ends Execute.
    Timer aTimer;
    aTimer.SetTimeout(5);
    aTimer.SetTimeoutHdl(LINK(&aCloser, Closer, Close));
    aTimer.Start();
    pOld->Execute();
    EXPECT_FALSE(aMain.IsVisible());
    EXPECT_TRUE(pOld->IsQuitting());
    // aMain is a local, so the application must let go of it before it is destroyed.
    pOld->SetAppWindow(nullptr);
    EXPECT_EQ(aApp.nAsked, 0) << "only the one application object is asked";
}

TEST_F(WindowInputTest, ChildPositionsAndScreenCoordinates)
{
    WorkWindow aFrame(nullptr, WB_MOVEABLE);
    aFrame.SetPosPixel(T_POINT<short>(100, 50));
    aFrame.SetOutputSizePixel(T_SIZE<short>(300, 200));
    EXPECT_EQ(aFrame.GetOutputSizePixel(), T_SIZE<short>(300, 200));
    Window aChild(&aFrame);
    aChild.SetPosSizePixel(T_POINT<short>(30, 40), T_SIZE<short>(50, 60));
    aFrame.Show();
    aChild.Show();
    EXPECT_EQ(aChild.GetPosPixel(), T_POINT<short>(30, 40));
    EXPECT_EQ(aChild.GetSizePixel(), T_SIZE<short>(50, 60));
    const T_POINT<short> aScreen = aChild.OutputToScreenPixel(T_POINT<short>(1, 2));
    const T_POINT<short> aFrameScreen = aFrame.OutputToScreenPixel(T_POINT<short>(0, 0));
    // Compared with the frame's own origin, not with 100,50, since decorations may shift the
    // output area. The child's 30,40 plus the point 1,2 gives 31,42.
    EXPECT_EQ(aScreen, T_POINT<short>(aFrameScreen.X() + 31, aFrameScreen.Y() + 42));
    EXPECT_EQ(aChild.ScreenToOutputPixel(aScreen), T_POINT<short>(1, 2));
    EXPECT_EQ(aChild.GetParent(), &aFrame);
    EXPECT_EQ(aFrame.GetChildCount(), 1);

    // Hidden until shown, whatever the parent does.
    Window aLate(&aFrame);
    EXPECT_FALSE(aLate.IsVisible());
    aLate.Show();
    EXPECT_TRUE(aLate.IsReallyVisible());
    aLate.Disable();
    EXPECT_FALSE(aLate.IsEnabled());
    aFrame.Maximize();
    EXPECT_TRUE(aFrame.IsMaximized());
    aFrame.Restore();
    EXPECT_FALSE(aFrame.IsMaximized());
    aFrame.SetText(String("Title"));
    EXPECT_EQ(aFrame.ImplGetFrame()->windowTitle().toStdString(), "Title");
}

TEST_F(WindowInputTest, ChildOutlivingItsParentIsHarmless)
{
    auto pParent = std::make_unique<Window>(nullptr);
    Window aChild(pParent.get());
    pParent.reset();
    // The child does not own its parent and must not keep a dangling pointer: destroying the
    // parent clears the link.
    EXPECT_EQ(aChild.GetParent(), nullptr);
    aChild.Invalidate();
    aChild.Update();
    // An orphaned child does not turn into a top-level window; Show leaves it hidden.
    aChild.Show();
    EXPECT_FALSE(aChild.IsVisible());
}

TEST_F(WindowInputTest, DroppedFilesArriveAsFormatFive)
{
    InputWin aWin(nullptr);
    const char* aFiles[] = {"/data/one.vdx", "/data/two.tif"};
    // Refused although QueryDrop would accept files. Nothing may be recorded either, as the later
    // comparison expects exactly two names.
    EXPECT_FALSE(TestSupport::DropFiles(aWin, T_POINT<short>(5, 5), aFiles, 2))
        << "drops not enabled";
    aWin.EnableDrop();
    EXPECT_TRUE(TestSupport::DropFiles(aWin, T_POINT<short>(5, 5), aFiles, 2));
    EXPECT_EQ(aWin.aDropped, (std::vector<std::string>{"/data/one.vdx", "/data/two.tif"}));
}

TEST_F(WindowInputTest, ScrollBarReportsUserScrollsWithTheirDelta)
{
    Window aParent(nullptr);
    struct Owner : LinkHdl
    {
        std::vector<int32_t> aDeltas;
        int32_t Scrolled(void* p)
        {
            // The link passes the sender as an untyped pointer, so this handler may be connected
            // to a ScrollBar and nothing else.
            aDeltas.push_back(static_cast<ScrollBar*>(p)->GetDelta());
            return 1;
        }
    } aOwner;
    ScrollBar aBar(&aParent, 0x6000);
    EXPECT_GT(aBar.GetSizePixel().Width(), 0);
    EXPECT_EQ(aBar.GetSizePixel().Width(), ScrollBar::GetDefaultThickness());
    aBar.SetScrollHdl(LINK(&aOwner, Owner, Scrolled));
    aBar.SetRange(T_RANGE<int32_t>(0, 500));
    aBar.SetVisibleSize(301);
    aBar.SetPageSize(301);
    aBar.SetLineSize(30);
    // Set after range and visible size, because those give the limit: 500 - 301 = 199, so 1000
    // ends at 199.
    aBar.SetThumbPos(1000);
    EXPECT_EQ(aBar.GetThumbPos(), 199) << "the thumb stops at the range less the visible size";
    EXPECT_TRUE(aOwner.aDeltas.empty()) << "the program's changes are not reported";
    // Acts as a user's scroll: the thumb goes from 199 to 150, and the difference of -49 is both
    // returned and reported to the handler.
    EXPECT_EQ(aBar.DoScroll(150), -49);
    EXPECT_EQ(aOwner.aDeltas, std::vector<int32_t>{-49});
    EXPECT_EQ(aBar.GetThumbPos(), 150);
    // Larger than the whole range of 500, so no travel is left and the thumb falls back to 0.
    aBar.SetVisibleSize(32767);
    EXPECT_EQ(aBar.GetThumbPos(), 0) << "nothing to scroll";
}

TEST_F(WindowInputTest, SplitterDragMovesTheSplitWithinItsRectangle)
{
    struct Owner : LinkHdl
    {
        std::vector<int32_t> aPositions;
        int32_t Split(void* p)
        {
            aPositions.push_back(static_cast<Splitter*>(p)->GetSplitPosPixel());
            return 0;
        }
    } aOwner;
    Window aParent(nullptr);
    aParent.SetSizePixel(T_SIZE<short>(400, 400));
    Splitter aSplit(&aParent, 0x2000);
    EXPECT_FALSE(aSplit.IsHorizontal());
    aSplit.SetSizePixel(T_SIZE<short>(400, 4));
    aSplit.SetDragRectPixel(T_RECTANGLE<short>(0, 0, 399, 399));
    aSplit.SetSplitPosPixel(250);
    // The split position is the middle of the bar: 250 less half of its height of 4 puts the top
    // at 248.
    EXPECT_EQ(aSplit.GetPosPixel(), T_POINT<short>(0, 248));
    aSplit.SetSplitHdl(LINK(&aOwner, Owner, Split));
    aParent.Show();
    aSplit.Show();
    TestSupport::MouseDown(aSplit, T_POINT<short>(100, 2), MOUSE_LEFT);
    // Mouse positions are relative to the splitter, so from 2 to -48 is 50 upwards and the split
    // goes from 250 to 200.
    TestSupport::MouseMove(aSplit, T_POINT<short>(100, -48), MOUSE_LEFT); // up by 50
    TestSupport::MouseUp(aSplit, T_POINT<short>(100, -48), MOUSE_LEFT);
    // A single entry: the move during the drag reports nothing, the release does.
    EXPECT_EQ(aOwner.aPositions, std::vector<int32_t>{200});
    // Dragged far beyond the rectangle: clamped to its edge.
    TestSupport::MouseDown(aSplit, T_POINT<short>(100, 2), MOUSE_LEFT);
    // From 200 this would lead to 200 + 2998 = 3198, far past the rectangle's last row of 399.
    TestSupport::MouseMove(aSplit, T_POINT<short>(100, 3000), MOUSE_LEFT);
    TestSupport::MouseUp(aSplit, T_POINT<short>(100, 3000), MOUSE_LEFT);
    EXPECT_EQ(aOwner.aPositions.back(), 399);
    // Escape ends a drag where it began, without a split.
    TestSupport::MouseDown(aSplit, T_POINT<short>(100, 2), MOUSE_LEFT);
    TestSupport::MouseMove(aSplit, T_POINT<short>(100, -100), MOUSE_LEFT);
    TestSupport::KeyPress(aSplit, KEY_ESCAPE);
    EXPECT_FALSE(aSplit.IsSplitting());
    // Still the two finished drags; the abandoned one would have ended at 297 but leaves position
    // and list alone.
    EXPECT_EQ(aOwner.aPositions.size(), 2u);
    EXPECT_EQ(aSplit.GetSplitPosPixel(), 399);

    SizeBox aBox(&aParent);
    // As wide as a scroll bar by default, so that it fits the corner where two of them meet.
    EXPECT_EQ(aBox.GetSizePixel().Width(), ScrollBar::GetDefaultThickness());
}

} // namespace
