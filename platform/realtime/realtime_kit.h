#pragma once

// Real-time scheduling for the threads a key passes through, asked of RealtimeKit on the system bus as
// sound servers ask for theirs: an unprivileged program cannot take it itself. The priority is the
// lowest real-time one, so the thread only goes ahead of normal work, never of a sound server.
//
// RealtimeKit only grants it to a process whose RLIMIT_RTTIME is no more than its RTTimeUSecMax; the
// limit is set just below that first, with the soft limit at half of it. A real-time thread that runs
// past the soft limit without sleeping gets SIGXCPU, which drops every thread granted here back to
// normal scheduling instead of ending the program, so nothing of this can starve the desktop.
//
// Where there is no RealtimeKit, no system bus, or a refusal, the thread runs as before, and the first
// such case of the process says so in one debug line.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vexa::platform {

inline constexpr std::uint32_t REALTIME_PRIORITY = 1;

// Asks for the calling thread while the object lives, and puts the thread back to normal scheduling at
// its end. `who` names the thread in the debug line.
class RealtimeThread {
public:
    explicit RealtimeThread(const char* who);
    ~RealtimeThread();
    RealtimeThread(const RealtimeThread&) = delete;
    RealtimeThread& operator=(const RealtimeThread&) = delete;

    bool granted() const { return m_granted; }

private:
    pid_t m_thread;
    bool m_granted;
};

// Whether the calling thread runs real-time now (it may have been dropped since it was granted).
bool runsRealtime();

} // namespace vexa::platform
