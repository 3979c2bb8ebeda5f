// The program vexa510: its one application object and the start-up.

#include "app/registration_pin.h"
#include "app/vexa_app.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/svmain.h"

#include <cstdio>
#include <cstring>

namespace {

VexaApp aVexaApp;

} // namespace

int main(int argc, char** argv)
{
    // Pinning the user registration (run by root) needs no display.
    if (argc > 1 && std::strcmp(argv[1], PIN_REGISTRATION_OPTION) == 0)
        return RunPinRegistration(argc, argv);
    // Without a display (the offscreen platform) no user can answer a
    // dialog or message box: it is logged and ends with Cancel instead of
    // stopping the program.
    SV::DialogTestHook::SetUnansweredHandler(
        [](const std::string& what) { std::fprintf(stderr, "Vexa: %s\n", what.c_str()); });
    return SV::ApplicationMain(argc, argv);
}
