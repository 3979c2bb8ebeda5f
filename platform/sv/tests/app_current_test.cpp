// Which object is the application object when tests make several: one made
// after the test helper's stand-in takes its place with MakeCurrent and
// hands it back when destroyed.

#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace SV;

class PlainApp : public MDIApplication
{
public:
    void Main(int, char**) override {}
    void UserEvent(uint32_t nEvent, void*) override { nLast = nEvent; }
    uint32_t nLast = 0;
};

TEST(ApplicationCurrent, MadeCurrentOverTheStandInAndHandedBack)
{
    TestSupport::EnsureApplication();
    Application* pStandIn = GetpApp();
    ASSERT_NE(pStandIn, nullptr);
    for (int i = 0; i < 3; ++i) {
        PlainApp aApp;
        EXPECT_EQ(GetpApp(), pStandIn) << "a second object does not replace the first by itself";
        aApp.MakeCurrent();
        EXPECT_EQ(GetpApp(), &aApp);
        // Its own state is what the static operations see now.
        aApp.SetAppName(String("current-app"));
        EXPECT_EQ(Application::GetAppName(), "current-app");
        aApp.PostUserEvent(42, nullptr);
        TestSupport::ProcessEvents();
        EXPECT_EQ(aApp.nLast, 42u);
    }
    EXPECT_EQ(GetpApp(), pStandIn);
    EXPECT_NE(Application::GetAppName(), "current-app");
}

TEST(ApplicationCurrent, NestedObjectsDestroyedInAnyOrder)
{
    TestSupport::EnsureApplication();
    Application* pStandIn = GetpApp();
    auto pA = std::make_unique<PlainApp>();
    auto pB = std::make_unique<PlainApp>();
    pA->MakeCurrent();
    pB->MakeCurrent();
    EXPECT_EQ(GetpApp(), pB.get());
    pA.reset(); // put aside: destroyed without taking over
    EXPECT_EQ(GetpApp(), pB.get());
    pB.reset(); // hands back to the stand-in, not to the destroyed one
    EXPECT_EQ(GetpApp(), pStandIn);
}

} // namespace

namespace {

TEST(AppScreen, ScreenSizeOfThePrimaryScreen)
{
    // With the toolkit running, the primary screen has a size.
    SV::TestSupport::EnsureApplication();
    const SV::T_SIZE<short> size = SV::Application::GetScreenSizePixel();
    EXPECT_GT(size.Width(), 0);
    EXPECT_GT(size.Height(), 0);
}

} // namespace
