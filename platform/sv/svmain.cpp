#include "platform/sv/svmain.h"

#include <QApplication>
#include <QMainWindow>
#include <clocale>

namespace SV {

int RunEmptyMainWindow(int argc, char** argv, const char* title)
{
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; the system's number texts
    // need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QMainWindow win;
    win.setWindowTitle(QString::fromUtf8(title));
    win.resize(1024, 720);
    win.show();
    return app.exec();
}

} // namespace SV
