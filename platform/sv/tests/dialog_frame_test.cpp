// The frames and places of top-level windows as a user meets them: dialogs
// of fixed size with only a close button (unless their resource says
// otherwise), a frameless splash window, dialogs the program did not place
// centred on their parent (Printer Setup among them), and the work area of
// the screen at a point.

#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/print_dialog.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace SV;

struct DialogFrameTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
        pOld = Resource::SetResManager(&mgr);
        answers.OnUnanswered([this](const std::string& s) { unanswered.push_back(s); });
    }
    void TearDown() override
    {
        EXPECT_TRUE(unanswered.empty()) << unanswered.front();
        Resource::SetResManager(pOld);
    }
    ResMgr mgr{"svtest"};
    ResMgr* pOld = nullptr;
    DialogTestHook::Answers answers;
    std::vector<std::string> unanswered;
};

bool Has(const QWidget* w, Qt::WindowType eFlag)
{
    return (w->windowFlags() & eFlag) == eFlag;
}

// A dialog from a resource without a sizeable style has a title bar and a
// close button only, and the user cannot resize it; the program still can.
// A resource that asks for a sizeable dialog with the buttons gets them.
TEST_F(DialogFrameTest, DialogsHaveAFixedSizeAndOnlyACloseButtonUnlessTheResourceSaysOtherwise)
{
    ModalDialog fixed(nullptr, ResId(111));
    QWidget* w = fixed.ImplGetFrame();
    EXPECT_TRUE(Has(w, Qt::CustomizeWindowHint));
    EXPECT_TRUE(Has(w, Qt::WindowTitleHint));
    EXPECT_TRUE(Has(w, Qt::WindowCloseButtonHint));
    EXPECT_FALSE(Has(w, Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(Has(w, Qt::WindowMaximizeButtonHint));
    fixed.Show();
    TestSupport::ProcessEvents();
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "no size for the user to choose";
    EXPECT_EQ(fixed.GetOutputSizePixel(), T_SIZE<short>(200, 80));
    fixed.SetOutputSizePixel(T_SIZE<short>(260, 120));
    EXPECT_EQ(fixed.GetOutputSizePixel(), T_SIZE<short>(260, 120)) << "the program resizes it";
    EXPECT_EQ(w->minimumSize(), QSize(260, 120));
    EXPECT_EQ(w->maximumSize(), QSize(260, 120));
    fixed.Hide();

    ModalDialog sizeable(nullptr, ResId(112));
    QWidget* s = sizeable.ImplGetFrame();
    EXPECT_TRUE(Has(s, Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(Has(s, Qt::WindowMaximizeButtonHint));
    sizeable.Show();
    TestSupport::ProcessEvents();
    EXPECT_NE(s->minimumSize(), s->maximumSize());
    sizeable.Hide();
}

// A system window without a title bar and without a parent (the splash) is
// a frameless splash window.
TEST_F(DialogFrameTest, SplashIsAFramelessSplashWindow)
{
    SystemWindow splash(nullptr, WB_BORDER);
    QWidget* w = splash.ImplGetFrame();
    EXPECT_TRUE(Has(w, Qt::FramelessWindowHint));
    EXPECT_TRUE(Has(w, Qt::SplashScreen));
    EXPECT_FALSE(Has(w, Qt::WindowStaysOnTopHint)) << "messages at start-up show above it";
    EXPECT_FALSE(Has(w, Qt::WindowCloseButtonHint));
}

// Dialogs the program did not place open centred on their parent, the
// printer setup among them; a dialog the program placed stays there.
TEST_F(DialogFrameTest, UnplacedDialogsOpenCentredOnTheirParent)
{
    WorkWindow main(nullptr);
    main.SetPosSizePixel(T_POINT<short>(40, 30), T_SIZE<short>(700, 500));
    main.Show();
    TestSupport::ProcessEvents();
    const T_POINT<short> aOrigin = main.OutputToScreenPixel(T_POINT<short>(0, 0));
    const T_SIZE<short> aOut = main.GetOutputSizePixel();
    const int nCentreX = aOrigin.X() + aOut.Width() / 2;
    const int nCentreY = aOrigin.Y() + aOut.Height() / 2;

    std::vector<std::pair<std::string, QPoint>> centres;
    answers.OnDialog([&](ModalDialog& d) {
        const T_POINT<short> p = d.GetPosPixel();
        const T_SIZE<short> s = d.GetSizePixel();
        centres.emplace_back(d.GetText().StdString(),
                             QPoint(p.X() + s.Width() / 2, p.Y() + s.Height() / 2));
        d.EndDialog(0);
    });
    PrinterSetupDialog setup(&main);
    setup.Execute();
    ModalDialog code(&main);
    code.SetText("Built in code");
    code.SetOutputSizePixel(T_SIZE<short>(300, 100));
    code.Execute();
    ModalDialog placed(&main);
    placed.SetText("Placed");
    placed.SetOutputSizePixel(T_SIZE<short>(100, 50));
    placed.SetPosPixel(T_POINT<short>(5, 6));
    placed.Execute();

    ASSERT_EQ(centres.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_LE(std::abs(centres[i].second.x() - nCentreX), 1) << centres[i].first;
        EXPECT_LE(std::abs(centres[i].second.y() - nCentreY), 1) << centres[i].first;
    }
    EXPECT_EQ(centres[0].first, "Printer Setup");
    EXPECT_EQ(centres[2].second, QPoint(5 + 50, 6 + 25)) << "the program's place is kept";
}

// The work area at a point is that of the monitor there, or of the nearest
// monitor for a point off every screen (a place saved on another screen).
TEST_F(DialogFrameTest, WorkAreaAtAPointIsThatOfTheNearestScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const T_RECTANGLE<short> want(T_POINT<short>(short(a.left()), short(a.top())),
                                  T_SIZE<short>(short(a.width()), short(a.height())));
    for (const T_POINT<short>& p : {T_POINT<short>(short(a.left() + 5), short(a.top() + 5)),
                                    T_POINT<short>(-20000, -20000), T_POINT<short>(30000, 100)})
        EXPECT_EQ(Window::GetDesktopRectPixel(p), want) << p.X() << "," << p.Y();
}

} // namespace
