#include "platform/realtime/realtime_limit.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace vexa::platform {

namespace {

// A process has a handful of threads on the key path.
std::array<std::atomic<pid_t>, 16> g_threads{};

constexpr char DROPPED_LINE[] = "real-time scheduling dropped: a thread ran past its real-time limit\n";

void onOverrun(int) {
    for (std::atomic<pid_t>& slot : g_threads) {
        if (const pid_t thread = slot.load()) {
            dropToNormal(thread);
        }
    }
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, DROPPED_LINE, sizeof(DROPPED_LINE) - 1);
}

void installHandler() {
    struct sigaction action {};
    action.sa_handler = onOverrun;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
}

} // namespace

bool limitRealtime(std::int64_t maximumMicroseconds) {
    static std::once_flag handler;
    std::call_once(handler, installHandler);
    rlimit limit{};
    if (maximumMicroseconds <= 1 || getrlimit(RLIMIT_RTTIME, &limit) != 0) {
        return false;
    }
    const auto maximum = static_cast<rlim_t>(maximumMicroseconds);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > maximum) {
        limit.rlim_max = maximum;
    }
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max / 2);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool addRealtimeThread(pid_t thread) {
    for (std::atomic<pid_t>& slot : g_threads) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, thread)) {
            return true;
        }
    }
    return false;
}

void removeRealtimeThread(pid_t thread) {
    for (std::atomic<pid_t>& slot : g_threads) {
        pid_t expected = thread;
        slot.compare_exchange_strong(expected, 0);
    }
}

void dropToNormal(pid_t thread) {
    // RealtimeKit grants with reset-on-fork, which an unprivileged thread may not clear.
    const sched_param normal{};
    sched_setscheduler(thread, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
}

} // namespace vexa::platform
