// After every test of a library above the SV layer: the application object
// that SV::TestSupport::EnsureApplication made goes, so that the next test
// starts without one.

#include "platform/sv/test_support.h"
#include "testing/test_environment.h"

namespace {

const VexaTest::TestEndHook kEndTest("SV test application", &SV::TestSupport::EndTest);

} // namespace
