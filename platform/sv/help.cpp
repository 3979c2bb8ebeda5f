#include "platform/sv/help.h"

#include "platform/win/shell.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

namespace SV {

namespace {

String& HelpFile()
{
    static String aFile;
    return aFile;
}

bool g_bBalloon = true;

// Keeps every tool tip away while balloon help is off: the help texts of
// controls, the tips of tool box buttons and the balloon requests of the
// program's windows.
class BalloonFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        return pEvent->type() == QEvent::ToolTip && !g_bBalloon;
    }
};

void EnsureBalloonFilter()
{
    static BalloonFilter* pFilter = nullptr;
    if (pFilter || !qApp) return;
    pFilter = new BalloonFilter;
    pFilter->setParent(qApp);
    qApp->installEventFilter(pFilter);
}

} // namespace

void Help::SetHelpFile(const String& rFile)
{
    HelpFile() = rFile;
}
const String& Help::GetHelpFile()
{
    return HelpFile();
}

bool Help::Start(int32_t)
{
    if (HelpFile().IsEmpty()) return false;
    return Win::ShellExecuteA(nullptr, "open", HelpFile().GetStr(), nullptr, nullptr,
                              Win::SW_SHOWNORMAL) > 32;
}

void Help::EnableBalloonHelp(bool bEnable)
{
    g_bBalloon = bEnable;
    EnsureBalloonFilter();
    if (!bEnable && qApp) QToolTip::hideText();
}
bool Help::IsBalloonHelpEnabled()
{
    return g_bBalloon;
}

void Help::ImplMarkBalloon(void* pQWidget)
{
    auto* w = static_cast<QWidget*>(pQWidget);
    if (!w || !qApp) return;
    EnsureBalloonFilter();
    w->setProperty("svBalloon", true);
}

} // namespace SV
