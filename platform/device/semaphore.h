#pragma once

// A counting semaphore that can be handed to another process, as the platform's kernel semaphores can be
// handed to a driver. Its count lives in a sealed shared-memory page; both sides release and wait on the
// same page, and every release is checked against the maximum, so no side can push the count past it.

#include "platform/device/owned_fd.h"

#include <cstdint>
#include <memory>

namespace vexa::platform {

struct SemaphorePage;

class Semaphore {
public:
    // A new semaphore of this process, with a handle value that names it in this process; nullptr when
    // the system refuses the shared page or the counts make no sense (initial above maximum, maximum 0).
    static std::shared_ptr<Semaphore> create(std::uint32_t initialCount, std::uint32_t maximumCount);

    // The semaphore behind a descriptor received from another process. Nothing of the page is trusted: a
    // descriptor that is not a sealed page of the right size, or whose maximum is out of range, is refused
    // (nullptr); a count outside the maximum later makes every release fail instead of overflowing.
    static std::shared_ptr<Semaphore> adopt(OwnedFd descriptor);

    // The live semaphore of this process that has this handle value; nullptr for any other value.
    static std::shared_ptr<Semaphore> fromHandle(std::uint32_t handleValue);

    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds `count`; refused, with the count unchanged, when the result would exceed the maximum.
    bool release(std::uint32_t count = 1);

    // Takes one count, blocking without a time limit while the count is 0.
    void wait();

    // Takes one count if there is one.
    bool tryWait();

    std::uint32_t count() const;
    std::uint32_t maximum() const { return m_maximum; }
    std::uint32_t handleValue() const { return m_handleValue; }
    int descriptor() const { return m_descriptor.get(); }

private:
    Semaphore(OwnedFd descriptor, SemaphorePage* page, std::uint32_t maximum, std::uint32_t handleValue);

    OwnedFd m_descriptor;
    SemaphorePage* m_page;
    std::uint32_t m_maximum; // read once: the peer may scribble on the page afterwards
    std::uint32_t m_handleValue;
};

// Handle values of this process for its devices and semaphores: non-zero multiples of 4, never reused.
std::uint32_t allocateHandleValue();

} // namespace vexa::platform
