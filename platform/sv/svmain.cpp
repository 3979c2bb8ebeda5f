#include "platform/sv/svmain.h"

#include "platform/sv/application.h"
#include "platform/sv/color.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>

#include <clocale>
#include <cstdio>

namespace SV {

namespace {

// Disabled texts in the 3D shadow grey: the toolkit's own disabled grey is
// nearly that of the 3D face our dialogs are filled with, so disabled
// labels, edits and buttons could hardly be read.
void ImplSetDisabledTextColours()
{
    const RGB8 c = Color(COL_3DSHADOW).GetRGB();
    const QColor aGrey(c.red, c.green, c.blue);
    QPalette aPalette = QApplication::palette();
    for (QPalette::ColorRole eRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        aPalette.setColor(QPalette::Disabled, eRole, aGrey);
    QApplication::setPalette(aPalette);
}

} // namespace

void ImplCreateToolkitApplication(int& rArgc, char** pArgv)
{
    if (QCoreApplication::instance()) return;
    // Never destroyed: windows and timers of static objects may still
    // refer to the toolkit while the process ends.
    new QApplication(rArgc, pArgv);
    // Qt takes the locale from the environment; our number texts (printf,
    // strtod) need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    ImplSetDisabledTextColours();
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
    return pApp->GetExitCode();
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
