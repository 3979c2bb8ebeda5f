#include "platform/sv/help.h"

#include "platform/win/shell.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace SV {

namespace {

String& HelpFile()
{
    static String aFile;
    return aFile;
}

bool g_bBalloon = true;

// Keeps the tool tips of help texts away while balloon help is off.
class BalloonFilter : public QObject
{
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        return pEvent->type() == QEvent::ToolTip && !g_bBalloon &&
               pObject->property("svBalloon").toBool();
    }
};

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
}
bool Help::IsBalloonHelpEnabled()
{
    return g_bBalloon;
}

void Help::ImplMarkBalloon(void* pQWidget)
{
    auto* w = static_cast<QWidget*>(pQWidget);
    if (!w || !qApp) return;
    static BalloonFilter* pFilter = nullptr;
    if (!pFilter) {
        pFilter = new BalloonFilter;
        pFilter->setParent(qApp);
        qApp->installEventFilter(pFilter);
    }
    w->setProperty("svBalloon", true);
}

} // namespace SV
