/*
 * Wraps a pthread mutex with priority inheritance behind the standard lock method names, adding a
 * timed lock that takes a steady-clock deadline and falls back to the wall clock where the system
 * refuses that.
 */
#include "platform/bus/inheriting_mutex.h"

#include <cerrno>
#include <ctime>

namespace vexa::platform {

namespace {

// Splits the time as timespec needs it, with less than a second in the nanoseconds: 2,500,000,000
// ns becomes 2 s and 500,000,000 ns.
timespec timespecOf(std::chrono::nanoseconds sinceEpoch) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((sinceEpoch - seconds).count())};
}

} // namespace

InheritingMutex::InheritingMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The protocol has to be set before the mutex is initialised from the attributes; they are not
    // needed afterwards.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

InheritingMutex::~InheritingMutex() {
    pthread_mutex_destroy(&m_mutex);
}

void InheritingMutex::lock() {
    pthread_mutex_lock(&m_mutex);
}

void InheritingMutex::unlock() {
    pthread_mutex_unlock(&m_mutex);
}

bool InheritingMutex::try_lock() {
    return pthread_mutex_trylock(&m_mutex) == 0;
}

bool InheritingMutex::try_lock_until(std::chrono::steady_clock::time_point deadline) {
    // The steady clock is CLOCK_MONOTONIC.
    const timespec until = timespecOf(deadline.time_since_epoch());
    int result;
    do {
        result = pthread_mutex_clocklock(&m_mutex, CLOCK_MONOTONIC, &until);
    } while (result == EINTR);
    if (result == EINVAL) {
        // Kernels before 5.14 time a priority-inheriting lock on the wall clock only.
        const auto left = deadline - std::chrono::steady_clock::now();
        // Carries the remaining time over to the wall clock, so a clock change during this wait
        // shifts its end.
        const timespec wallUntil = timespecOf(std::chrono::system_clock::now().time_since_epoch() + left);
        do {
            result = pthread_mutex_timedlock(&m_mutex, &wallUntil);
        } while (result == EINTR);
    }
    return result == 0;
}

} // namespace vexa::platform
