#pragma once

// A mutex whose holder runs at the priority of the highest thread waiting for it (priority inheritance).
// The bus's I/O thread runs at normal priority, while the window thread that waits for its round of
// reading may be real-time: with a plain mutex, a busy machine keeps the holder off the processor, and
// the real-time thread waits behind every busy process for it.

#include <pthread.h>

#include <chrono>

namespace vexa::platform {

class InheritingMutex {
public:
    InheritingMutex();
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;

    void lock();
    void unlock();
    bool try_lock();
    // False once `deadline` has passed without the lock.
    bool try_lock_until(std::chrono::steady_clock::time_point deadline);

private:
    pthread_mutex_t m_mutex;
};

} // namespace vexa::platform
