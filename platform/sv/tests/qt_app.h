#pragma once
// A Qt application object for tests that draw or print without the toolkit's
// own application.

#include <QApplication>

namespace svtest {

inline void EnsureApp()
{
    static int argc = 1;
    static char name[] = "svkit_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

} // namespace svtest
