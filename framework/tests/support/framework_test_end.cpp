// After every test of the framework and of the layers above it: what the
// framework keeps for the process goes, so that the next test starts as in
// a fresh process.

#include "framework/data/default_parameter.h"
#include "framework/files/signing_keys.h"
#include "testing/test_environment.h"

namespace {

void EndTest()
{
    // The pool of default parameter sets TestXApp (or the test) made.
    DefaultParameter::Terminate();
    // The signing folder a test pointed elsewhere.
    SigningKeys::SetFolder(SV::String());
}

const VexaTest::TestEndHook kEndTest("framework", &EndTest);

} // namespace
