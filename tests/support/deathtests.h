// The way death tests start their child. A re-executed child starts from the module image as
// loaded; under user-mode emulation (qemu-user without binfmt, the arm64 build's tests) the
// emulated program cannot execute itself again, and there the child is forked.
#pragma once

namespace vantorel::test {

// False where the test environment says so (VANTOREL_TEST_NO_REEXEC=1).
bool childCanReexecute();

// "threadsafe" (re-execute) where childCanReexecute(), else "fast" (fork).
void chooseDeathTestStyle();

}  // namespace vantorel::test
