#pragma once

// A counting semaphore that can be handed to another process, as the platform's kernel semaphores can be
// handed to a driver. Its count lives in a sealed shared-memory page; both sides release and wait on the
// same page, and every release is checked against the maximum, so no side can push the count past it.
//
// The page may also carry a small ring of event words beside the count, with one writer (the process that
// adopted the page) and one reader (the process that created it), so that a word signalled by the count
// can be taken without asking its writer for it. Each side keeps its own index to itself and only reads
// the other's, and every index is taken modulo the ring's fixed size, so whatever a peer scribbles on the
// page, neither side reads or writes outside the ring: a ring that makes no sense reads as empty and
// writes as full.

#include "platform/device/owned_fd.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vexa::platform {

struct SemaphorePage;

// Words the ring holds; a power of two, and below any maximum a ring is used with (see carriesWords).
inline constexpr std::uint32_t WORD_RING_CAPACITY = 64;

enum class WordRing : std::uint8_t { None, Offered };

class Semaphore {
public:
    // A new semaphore of this process, with a handle value that names it in this process; nullptr when
    // the system refuses the shared page or the counts make no sense (initial above maximum, maximum 0).
    // With WordRing::Offered the page carries the ring of words for the adopter to write.
    static std::shared_ptr<Semaphore> create(std::uint32_t initialCount, std::uint32_t maximumCount,
                                             WordRing ring = WordRing::None);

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

    // Whether the page carries the ring of words. Only with a maximum above the ring's size: the writer
    // relies on a reader that wakes more often than the ring holds words to come back to it for counts.
    bool carriesWords() const { return m_carriesWords; }

    // The writer's side. Appends a word; false when the ring is full, not carried or makes no sense.
    bool putWord(std::uint32_t word);
    // Words written and not taken yet; nothing when the reader's index makes no sense.
    std::optional<std::uint32_t> wordsUnread() const;

    // The reader's side: the oldest word written and not taken yet, if any.
    std::optional<std::uint32_t> takeWord();
    std::uint32_t maximum() const { return m_maximum; }
    std::uint32_t handleValue() const { return m_handleValue; }
    int descriptor() const { return m_descriptor.get(); }

private:
    Semaphore(OwnedFd descriptor, SemaphorePage* page, std::uint32_t maximum, std::uint32_t handleValue,
              bool carriesWords);

    OwnedFd m_descriptor;
    SemaphorePage* m_page;
    std::uint32_t m_maximum; // read once: the peer may scribble on the page afterwards
    std::uint32_t m_handleValue;
    bool m_carriesWords;      // read once too
    std::uint32_t m_head = 0; // the writer's own index, never read back from the page
    std::uint32_t m_tail = 0; // the reader's own index
};

// Handle values of this process for its devices and semaphores: non-zero multiples of 4, never reused.
std::uint32_t allocateHandleValue();

} // namespace vexa::platform
