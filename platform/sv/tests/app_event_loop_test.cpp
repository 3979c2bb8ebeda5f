// The application's event loop: timers inside Execute, Reschedule and
// AnyInput under a flood of events, user events, the wait pointer.

#include "platform/sv/application.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/svmain.h"
#include "platform/sv/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>

#include <memory>

namespace {

using namespace SV;

// Runs the real event loop with a fresh LoopApp per test as the current application. SetUp creates
// the toolkit application before the LoopApp, and TearDown destroys the LoopApp again. Timers
// reach TimerOwner through LINK while Execute runs, and its handlers end the loop by calling Quit
// on GetpApp(), so a test that calls Execute must first start a timer that leads to Quit. Flood
// keeps the queue filled to test Reschedule and AnyInput, which return to the caller by
// themselves.
class LoopApp : public Application
{
public:
    void Main(int, char**) override {}
    void UserEvent(uint32_t nEvent, void* pData) override
    {
        nLastEvent = nEvent;
        pLastData = pData;
        ++nUserEvents;
    }
    uint32_t nLastEvent = 0;
    void* pLastData = nullptr;
    int nUserEvents = 0;
};

class EventLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The toolkit keeps references to argc and argv instead of copying them, so they are
        // static and outlive this call.
        static int nArgc = 1;
        static char aName[] = "svkit_tests";
        static char* aArgv[] = {aName, nullptr};
        ImplCreateToolkitApplication(nArgc, aArgv);
        pApp = std::make_unique<LoopApp>();
        // A new object becomes current only if no other one is in place. TimerOwner quits through
        // GetpApp(), so with a leftover object Quit would miss pApp and Execute would not return.
        ASSERT_EQ(GetpApp(), pApp.get());
    }
    // Destroying the object here frees the place of the current application for the check in the
    // next SetUp.
    void TearDown() override { pApp.reset(); }

    std::unique_ptr<LoopApp> pApp;
};

// Counts timer calls and ends Execute after a given number.
class TimerOwner : public LinkHdl
{
public:
    int32_t Fired(void* p)
    {
        aTimers.push_back(static_cast<Timer*>(p));
        // The call that brings the count up to nQuitAfter ends the loop; a limit that is out of
        // reach leaves that to another timer.
        if (static_cast<int>(aTimers.size()) >= nQuitAfter) GetpApp()->Quit();
        return 0;
    }
    int32_t Quit(void*)
    {
        GetpApp()->Quit();
        return 0;
    }
    int32_t DeleteSelf(void*)
    {
        // The timer dies while its own handler is still running, so nothing after this line may
        // touch it; Quit goes through the application instead.
        pOwned.reset(); // the timer that is firing
        GetpApp()->Quit();
        return 0;
    }
    std::vector<Timer*> aTimers;
    int nQuitAfter = 1;
    std::unique_ptr<Timer> pOwned;
};

// Reposts an event to itself each time it gets one: input that never stops.
class Flood : public QObject
{
public:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::User) return QObject::event(pEvent);
        ++nDelivered;
        // Reposting during delivery means that the queue is never empty while bOn is set. The
        // queue takes ownership of the new event.
        if (bOn) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
    int nDelivered = 0;
    bool bOn = true;
};

TEST_F(EventLoopTest, SingleShotTimerFiresInsideExecuteOnceAfterItsTimeout)
{
    TimerOwner aOwner;
    Timer aTimer;
    aTimer.SetTimeout(30);
    aTimer.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Fired));
    // A second timer ends the loop later, so that a repeating first timer
    // would be seen.
    Timer aStop;
    aStop.SetTimeout(150);
    aStop.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Quit));
    // Out of reach on purpose: only aStop may end the loop. A timer repeating every 30 ms would
    // fire about four times before the 150 ms are over, and the size check below would see it.
    aOwner.nQuitAfter = 100;
    QElapsedTimer aClock;
    aClock.start();
    aTimer.Start();
    aStop.Start();
    EXPECT_TRUE(aTimer.IsActive());
    pApp->Execute();
    ASSERT_EQ(aOwner.aTimers.size(), 1u) << "a single-shot timer fires once";
    EXPECT_EQ(aOwner.aTimers[0], &aTimer) << "the handler gets the timer";
    EXPECT_FALSE(aTimer.IsActive());
    EXPECT_GE(aClock.elapsed(), 30);
}

TEST_F(EventLoopTest, AutoTimerRepeatsUntilStopped)
{
    TimerOwner aOwner;
    aOwner.nQuitAfter = 3;
    AutoTimer aTimer;
    aTimer.SetTimeout(5);
    aTimer.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Fired));
    aTimer.Start();
    pApp->Execute();
    EXPECT_EQ(aOwner.aTimers.size(), 3u);
    // Quit ends the loop but does not stop the timer, so an AutoTimer stays active until Stop is
    // called.
    EXPECT_TRUE(aTimer.IsActive());
    aTimer.Stop();
    EXPECT_FALSE(aTimer.IsActive());
}

TEST_F(EventLoopTest, StoppedTimerNeverFires)
{
    TimerOwner aOwner;
    Timer aTimer;
    aTimer.SetTimeout(10);
    aTimer.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Fired));
    aTimer.Start();
    aTimer.Stop();
    Timer aStop;
    // Six times the timeout of the stopped timer, so a call that was still pending would arrive
    // before the loop ends.
    aStop.SetTimeout(60);
    aStop.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Quit));
    aStop.Start();
    pApp->Execute();
    EXPECT_TRUE(aOwner.aTimers.empty());
}

TEST_F(EventLoopTest, HandlerMayDeleteItsOwnTimer)
{
    TimerOwner aOwner;
    aOwner.pOwned = std::make_unique<Timer>();
    aOwner.pOwned->SetTimeout(1);
    aOwner.pOwned->SetTimeoutHdl(LINK(&aOwner, TimerOwner, DeleteSelf));
    aOwner.pOwned->Start();
    pApp->Execute();
    EXPECT_EQ(aOwner.pOwned, nullptr);
}

TEST_F(EventLoopTest, TimerCopyKeepsTimeoutAndHandlerButDoesNotRun)
{
    TimerOwner aOwner;
    Timer aTimer;
    aTimer.SetTimeout(77);
    aTimer.SetTimeoutHdl(LINK(&aOwner, TimerOwner, Fired));
    // The source is running when it is copied, which shows that the active state is not taken over
    // with the timeout and the handler.
    aTimer.Start();
    Timer aCopy(aTimer);
    EXPECT_EQ(aCopy.GetTimeout(), 77u);
    EXPECT_TRUE(aCopy.GetTimeoutHdl() == aTimer.GetTimeoutHdl());
    EXPECT_FALSE(aCopy.IsActive());
    aTimer.Stop();
}

TEST_F(EventLoopTest, RescheduleReturnsUnderAFloodOfPostedEvents)
{
    Flood aFlood;
    QCoreApplication::postEvent(&aFlood, new QEvent(QEvent::User));
    QElapsedTimer aClock;
    aClock.start();
    EXPECT_TRUE(Application::Reschedule());
    EXPECT_LT(aClock.elapsed(), 1000) << "one batch, not until the input stops";
    EXPECT_GT(aFlood.nDelivered, 0);

    // The progress loop of the base library must end as well.
    aClock.restart();
    int nRounds = 0;
    // The flood always has another event posted, so this ends only if AnyInput answers false at
    // some point although events keep coming.
    while (Application::AnyInput(INPUT_ANY)) {
        Application::Reschedule();
        ++nRounds;
        // Checked inside the loop, so that a failure leaves the test after five seconds instead of
        // hanging it.
        ASSERT_LT(aClock.elapsed(), 5000) << "AnyInput/Reschedule loop does not end";
    }
    EXPECT_LT(aClock.elapsed(), 1000);
    // With bOn off, delivering the pending event no longer posts a successor.
    aFlood.bOn = false;
    Application::Reschedule();
}

TEST_F(EventLoopTest, AnyInputSeesPendingInputAndNothingOnceDrained)
{
    Flood aFlood;
    aFlood.bOn = false;
    QCoreApplication::postEvent(&aFlood, new QEvent(QEvent::User));
    EXPECT_TRUE(Application::AnyInput(INPUT_ANY));
    while (Application::AnyInput(INPUT_ANY))
        Application::Reschedule();
    EXPECT_EQ(aFlood.nDelivered, 1);
    EXPECT_FALSE(Application::AnyInput(INPUT_ANY));
    EXPECT_FALSE(Application::AnyInput(0)) << "an empty mask asks for nothing";
}

TEST_F(EventLoopTest, RescheduleTellsWhenTheApplicationQuits)
{
    EXPECT_TRUE(Application::Reschedule());
    pApp->Quit();
    EXPECT_TRUE(pApp->IsQuitting());
    // The false result is what lets a caller's own Reschedule loop stop; Quit takes effect here
    // without Execute ever having run.
    EXPECT_FALSE(Application::Reschedule());
}

TEST_F(EventLoopTest, PostedUserEventArrivesFromTheLoop)
{
    int nData = 0;
    // Only the address travels with the event, so nData has to live until the event is delivered.
    pApp->PostUserEvent(0x500, &nData);
    EXPECT_EQ(pApp->nUserEvents, 0) << "posting does not deliver at once";
    Application::Reschedule();
    EXPECT_EQ(pApp->nUserEvents, 1);
    EXPECT_EQ(pApp->nLastEvent, 0x500u);
    EXPECT_EQ(pApp->pLastData, &nData);
}

TEST_F(EventLoopTest, WaitPointerNests)
{
    EXPECT_FALSE(Application::IsWait());
    Application::Wait(true);
    Application::Wait(true);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    Application::Wait(false);
    EXPECT_TRUE(Application::IsWait());
    Application::Wait(false);
    EXPECT_FALSE(Application::IsWait());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // If this call took the count below zero, to -1, the next Wait(true) would only bring it back
    // to 0 and IsWait would stay false. The lines after it check that.
    Application::Wait(false); // one too many does nothing
    EXPECT_FALSE(Application::IsWait());
    Application::Wait(true);
    EXPECT_TRUE(Application::IsWait());
    Application::Wait(false);
}

TEST_F(EventLoopTest, NameAndFileName)
{
    pApp->SetAppName(String("Vexa"));
    EXPECT_STREQ(Application::GetAppName().GetStr(), "Vexa");
    const std::string aFile = Application::GetAppFileName().StdString();
    EXPECT_EQ(aFile.front(), '/');
    EXPECT_NE(aFile.find("svkit_tests"), std::string::npos) << aFile;
}

// A plain TEST, so the fixture's SetUp does not run and makes no LoopApp. The assertion stops the
// test before the queries if an application object exists after all.
TEST(EventLoopWithoutToolkit, OperationsWithoutApplicationObjectAreHarmless)
{
    // No application object in this test: the queries give defaults.
    ASSERT_EQ(GetpApp(), nullptr);
    EXPECT_EQ(Application::GetAppWindow(), nullptr);
    EXPECT_TRUE(Application::GetAppName().StdString().empty());
}

} // namespace
