#pragma once
// The window toolkit started for a test of the program, under the test
// program's name, as the program's main would start it; and the program
// run whole, its main window handed to a check from inside its event loop.

#include "app/vexa_app.h"
#include "platform/sv/application.h"
#include "platform/sv/svmain.h"
#include "platform/sv/test_support.h"
#include "platform/sv/timer.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace VexaTest {

inline void StartProgramToolkit()
{
    static int argc = 1;
    static char name[] = "vexa510_tests";
    static char* argv[] = {name, nullptr};
    SV::ImplCreateToolkitApplication(argc, argv);
}

// Runs a check from inside the event loop.
class OnceTimer : public SV::Timer
{
public:
    explicit OnceTimer(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Timeout() override
    {
        Stop();
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

// Starts the program without its splash and, once its event loop runs,
// hands the main window to inspect and closes it by its frame so that the
// loop ends; true when the window was inspected.
// With ready, the look waits (inside the loop) until ready says so.
inline bool RunWithMainWindow(VexaApp& app, const std::function<void(SV::WorkWindow*)>& inspect,
                              const std::function<bool()>& ready = nullptr)
{
    bool checked = false;
    OnceTimer* self = nullptr;
    OnceTimer check([&] {
        // Start-up runs its own short loops first; look once the program's
        // event loop runs.
        if (!app.IsInExecute() || (ready && !ready())) {
            self->Start();
            return;
        }
        checked = true;
        SV::WorkWindow* window = SV::Application::GetAppWindow();
        ASSERT_NE(window, nullptr);
        inspect(window);
        // Closed whatever the checks found.
        SV::TestSupport::CloseByUser(*window);
    });
    self = &check;
    check.SetTimeout(50);
    check.Start();
    char program[] = "vexa510";
    char noSplash[] = "-d";
    char* argv[] = {program, noSplash, nullptr};
    app.Main(2, argv);
    return checked;
}

} // namespace VexaTest
