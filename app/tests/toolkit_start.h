#pragma once
// The window toolkit started for a test of the program, under the test
// program's name, as the program's main would start it.

#include "platform/sv/svmain.h"

namespace VexaTest {

inline void StartProgramToolkit()
{
    static int argc = 1;
    static char name[] = "vexa510_tests";
    static char* argv[] = {name, nullptr};
    SV::ImplCreateToolkitApplication(argc, argv);
}

} // namespace VexaTest
