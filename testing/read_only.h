#pragma once
// Runs a step in a child process that may read but not write a folder, as
// an account without rights on a share would: the folder loses its write
// bits for the child's run, and a child of root gives up the capabilities
// that pass over file rights (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER), so that the folder's rights hold for it too. The child is
// killed after the time limit, so that a step that hangs fails the test
// instead of blocking it.
//
//     EXPECT_EQ(VexaTest::RunWithoutWriteAccess(dir, 20, [&] { ...; return 0; }), 0);

#include <functional>
#include <string>

namespace VexaTest {

// The step's return value (0 to 255) as the child's exit code; -1 when the
// child was killed at the time limit, 128 + the signal that ended it
// otherwise, 99 when the child could not give up its rights.
int RunWithoutWriteAccess(const std::string& folder, int timeoutSeconds,
                          const std::function<int()>& step);

} // namespace VexaTest
