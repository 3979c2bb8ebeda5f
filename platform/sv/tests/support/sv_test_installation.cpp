// Before every test of a library above the SV layer: the program code that
// runs inside the test program is told a program file in an installation of
// the test's own (testing/test_installation.h), so that it reads the
// configuration the build ships and nothing a program started from the
// build folder wrote there. A child process of the test
// (VexaTest::ChildCommand) runs in the same installation: the variable
// below names its program file.

#include "platform/sv/svmain.h"
#include "testing/test_environment.h"
#include "testing/test_installation.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kProgramFileVariable = "VEXA_TEST_PROGRAM_FILE";

void EnterInstallation()
{
    const std::string& folder = VexaTest::TestFolder();
    if (folder.empty()) {
        // A child entry: the installation of the test that started it.
        SV::ImplSetAppFileName(std::getenv(kProgramFileVariable));
        return;
    }
    const std::string program = VexaTest::MakeInstallation(folder + "/installation");
    SV::ImplSetAppFileName(program.c_str());
    // Put back after the test with the rest of the environment.
    ::setenv(kProgramFileVariable, program.c_str(), 1);
}

void LeaveInstallation()
{
    SV::ImplSetAppFileName(nullptr);
}

const VexaTest::TestStartHook kEnter("SV test installation", &EnterInstallation);
const VexaTest::TestEndHook kLeave("SV test installation", &LeaveInstallation);

} // namespace
