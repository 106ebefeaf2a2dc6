#pragma once

// The process's side of real-time scheduling: the rttime limit RealtimeKit requires, the threads granted
// it, and the SIGXCPU handler that drops them all back to normal scheduling when one overruns.

#include <sys/types.h>

#include <cstdint>

namespace vexa::platform {

// Sets RLIMIT_RTTIME to at most `maximumMicroseconds` (never raising it), the soft limit at half of the
// hard one, and installs the SIGXCPU handler. False when the limit cannot be set.
bool limitRealtime(std::int64_t maximumMicroseconds);

// The threads SIGXCPU drops: a thread is added before it is granted, and removed at its end. False when
// the table is full (the thread is then not to be made real-time).
bool addRealtimeThread(pid_t thread);
void removeRealtimeThread(pid_t thread);

// Puts one thread back to normal scheduling; safe in a signal handler.
void dropToNormal(pid_t thread);

} // namespace vexa::platform
