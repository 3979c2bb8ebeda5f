// The application's menu bar shows in the main window, whether the window
// is set before or after the bar, and a new bar takes the old one's place.
#include "platform/sv/application.h"
#include "platform/sv/menu.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>

namespace {

using namespace SV;

TEST(AppMenu, ShownInTheMainWindow)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ASSERT_TRUE(mgr.IsValid()) << mgr.GetError();
    ASSERT_TRUE(GetpApp());
    Application& app = *GetpApp();
    WorkWindow* pOldWindow = Application::GetAppWindow();
    MenuBar* pOldMenu = app.SetAppMenu(nullptr);
    app.SetAppWindow(nullptr);
    MenuBar main(ResId(1000, &mgr));
    MenuBar init;
    init.InsertItem(1, "~Options");

    // The bar set first appears once the main window is set.
    EXPECT_EQ(app.SetAppMenu(&init), nullptr);
    EXPECT_EQ(Application::GetAppMenu(), &init);
    EXPECT_EQ(init.ImplGetHost(), nullptr) << "no main window yet";
    WorkWindow w(nullptr);
    app.SetAppWindow(&w);
    QMenuBar* pHost = w.ImplGetMainWindow()->menuBar();
    EXPECT_EQ(init.ImplGetHost(), pHost);
    EXPECT_EQ(pHost->actions().size(), 1);

    // A new bar replaces it in the window.
    EXPECT_EQ(app.SetAppMenu(&main), &init);
    EXPECT_EQ(main.ImplGetHost(), pHost);
    EXPECT_EQ(init.ImplGetHost(), nullptr);
    EXPECT_EQ(pHost->actions().size(), 2);

    // Null takes the bar off.
    EXPECT_EQ(app.SetAppMenu(nullptr), &main);
    EXPECT_EQ(main.ImplGetHost(), nullptr);
    EXPECT_EQ(Application::GetAppMenu(), nullptr);
    app.SetAppWindow(pOldWindow);
    app.SetAppMenu(pOldMenu);
}

} // namespace
