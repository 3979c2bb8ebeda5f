// Help files open through the shell; balloon help can be switched off.

#include "platform/sv/control.h"
#include "platform/sv/dialog.h"
#include "platform/sv/help.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"
#include "platform/win/shell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>
#include <QWidget>

namespace {

using namespace SV;

TEST(Help, StartOpensTheHelpFileThroughTheShell)
{
    Win::SetShellLauncher("true"); // a launcher that accepts everything
    // The help file path is static state that carries over between calls, so the case without a
    // file comes first.
    Help::SetHelpFile("");
    EXPECT_FALSE(Help::Start()) << "no help file";
    const QString path = QDir::tempPath() + "/vexa.pdf";
    QFile f(path);
    // Opening for writing creates the empty file. The launcher accepts any path, so the failure
    // for the ".missing" path below has to come from Help::Start itself.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Help::SetHelpFile(String::FromQString(path));
    EXPECT_TRUE(Help::Start(HELP_INDEX));
    Help::SetHelpFile(String::FromQString(path + ".missing"));
    EXPECT_FALSE(Help::Start());
    Win::SetShellLauncher("");
}

// Counts the tool tip requests that reach a widget.
class TipCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) ++n;
        // False lets the request travel on to the widget; the filter counts without swallowing.
        return false;
    }
    int n = 0;
};

TEST(Help, BalloonHelpOffHidesHelpTexts)
{
    TestSupport::EnsureApplication();
    ResMgr mgr("svtest");
    ModalDialog dlg(nullptr, ResId(100, &mgr));
    // No help text is set in code here, so the tip checked below comes with the resource.
    Control thick(&dlg, ResId(3, RSC_CHECKBOX, &mgr));
    QWidget* w = thick.ImplGetFrame();
    EXPECT_EQ(w->toolTip(), "Draw with a thick pen");
    TipCounter counter;
    // Qt runs the filter installed last first, so a count of 0 means the request was stopped
    // before it got to the widget's own filters.
    w->installEventFilter(&counter);
    auto ask = [&] {
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
        // sendEvent delivers synchronously without any hover delay, so the count is final when ask
        // returns.
        QCoreApplication::sendEvent(w, &e);
    };
    Help::EnableBalloonHelp(false);
    ask();
    EXPECT_EQ(counter.n, 0);
    // The switch is global: turning it on again leaves it on for later tests, and the count going
    // from 0 to 1 shows that the switch made the difference.
    Help::EnableBalloonHelp(true);
    ask();
    EXPECT_EQ(counter.n, 1);
}

// The tips of tool box buttons go with balloon help too, and switching it
// off hides a tip that shows.
TEST(Help, BalloonHelpOffHidesTheTipsOfToolBoxButtons)
{
    TestSupport::EnsureApplication();
    WorkWindow window(nullptr);
    ToolBox box(&window);
    box.InsertItem(11, String("Zoom"));
    box.SetHelpText(11, String("Zoom the image"));
    box.SetSizePixel(box.CalcWindowSizePixel());
    window.Show();
    box.Show();
    // Lets the pending show and layout events run, so that the button has its final rectangle
    // before ask takes its centre.
    TestSupport::ProcessEvents();
    QWidget* button = box.ImplGetToolBar()->widgetForAction(box.ImplGetAction(11));
    ASSERT_NE(button, nullptr);
    auto ask = [&] {
        const QPoint p = button->rect().center();
        QHelpEvent e(QEvent::ToolTip, p, button->mapToGlobal(p));
        QCoreApplication::sendEvent(button, &e);
        TestSupport::ProcessEvents();
    };
    Help::EnableBalloonHelp(true);
    ask();
    EXPECT_TRUE(QToolTip::isVisible()) << "balloon help on: the tip shows";
    EXPECT_EQ(QToolTip::text(), "Zoom the image");
    Help::EnableBalloonHelp(false);
    // QToolTip hides with a short delay, hence the wait of up to 3000 ms instead of an immediate
    // check.
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([] { return !QToolTip::isVisible(); }, 3000))
        << "switched off: the tip goes";
    ask();
    EXPECT_FALSE(QToolTip::isVisible()) << "and no other shows";
    Help::EnableBalloonHelp(true);
    QToolTip::hideText();
}

} // namespace
