#include "platform/sv/svmain.h"

#include "platform/sv/application.h"

#include <QApplication>
#include <QMainWindow>

#include <clocale>
#include <cstdio>

namespace SV {

void ImplCreateToolkitApplication(int& rArgc, char** pArgv)
{
    if (QCoreApplication::instance()) return;
    // Never destroyed: windows and timers of static objects may still
    // refer to the toolkit while the process ends.
    new QApplication(rArgc, pArgv);
    // Qt takes the locale from the environment; the system's number texts
    // need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
}

int ApplicationMain(int argc, char** argv)
{
    Application* pApp = GetpApp();
    if (!pApp) {
        std::fprintf(stderr, "no application object: the program must define one\n");
        return 1;
    }
    // The toolkit keeps a reference to the count; it must outlive it.
    static int nArgc;
    nArgc = argc;
    ImplCreateToolkitApplication(nArgc, argv);
    pApp->Main(nArgc, argv);
    return 0;
}

int RunEmptyMainWindow(int argc, char** argv, const char* title)
{
    static int nArgc;
    nArgc = argc;
    ImplCreateToolkitApplication(nArgc, argv);
    QMainWindow win;
    win.setWindowTitle(QString::fromUtf8(title));
    win.resize(1024, 720);
    win.show();
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace SV
