#pragma once
// Crash tests of the file layer. Every operation of this layer that changes
// what is stored (a write, an fsync, a rename, a link, an unlink) first
// passes a kill point. A process that arms the counter with n is killed
// (SIGKILL, nothing cleaned up) at the n-th of them, just before it runs,
// so a test can end an operation at each of its steps in turn and look at
// what it leaves. Armed for a failure instead, the n-th operation does not
// run and fails with EIO, as on a broken or full disk, while the process
// goes on: a test then sees what the caller makes of a failed step.
// Unarmed, a kill point costs one comparison.

#include <functional>

namespace Win {
namespace KillPoint {

// Kills this process at the n-th kill point from now; 0 disarms.
void Arm(int n);
// Fails the operation of the n-th kill point from now (only that one);
// 0 disarms.
void ArmFailure(int n);
// Kill points passed since the last Arm or ArmFailure.
int Count();
// Called by the layer before each changing operation: false (errno EIO)
// when the operation is to fail without running.
[[nodiscard]] bool Reached();

// Runs op in a forked child that is armed with n and ends with _exit(0)
// after op. Returns 1 when the child was killed at that kill point, 0 when
// op finished before reaching it, -1 when the child failed otherwise (it
// could not be made, or op ended it with another status).
int RunKilledAt(int n, const std::function<void()>& op);

} // namespace KillPoint
} // namespace Win
