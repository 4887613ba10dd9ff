// Ordering tests without clocks: a test goes on once another thread is seen asleep in the call
// that must make it wait, so a call that fails to wait fails the test every time, not by chance.
#pragma once

#include <sys/types.h>

namespace vexlor::test {

// Whether thread `tid` of this process sleeps, as one waiting for a lock, a condition or a
// file's lease does. A thread that runs, or is only waiting for a core, is not asleep.
bool thread_asleep(pid_t tid);

} // namespace vexlor::test
