#include "platform/device/semaphore.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

namespace vexa::platform {

constexpr std::uint32_t PAGE_MAGIC = 0x534D5856; // "VXMS"
constexpr std::size_t PAGE_SIZE = 4096;
// futexWake passes the released count to the kernel as an int, so no maximum may go beyond
// INT_MAX.
constexpr std::uint32_t LARGEST_MAXIMUM = INT_MAX;

constexpr std::uint32_t RING_MASK = WORD_RING_CAPACITY - 1;
static_assert((WORD_RING_CAPACITY & RING_MASK) == 0);

// The indices run freely and wrap at 2^32; only their difference and their low bits are used.
struct SemaphorePage {
    std::uint32_t magic;
    std::uint32_t maximum;
    std::atomic<std::uint32_t> count;
    std::uint32_t ringCapacity;      // WORD_RING_CAPACITY when the ring is offered, 0 otherwise
    std::atomic<std::uint32_t> head; // written by the writer only
    std::atomic<std::uint32_t> tail; // written by the reader only
    std::atomic<std::uint32_t> words[WORD_RING_CAPACITY];
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(sizeof(SemaphorePage) <= PAGE_SIZE);

namespace {

// The size seals keep a peer from shrinking the page under a live mapping, where the next access
// would raise SIGBUS; F_SEAL_SEAL keeps the set of seals from being changed.
constexpr int REQUIRED_SEALS = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

std::mutex& tableMutex() {
    static std::mutex mutex;
    return mutex;
}

// The handle table of this process: what a handle value passed in a request refers to.
std::map<std::uint32_t, std::weak_ptr<Semaphore>>& handleTable() {
    static std::map<std::uint32_t, std::weak_ptr<Semaphore>> table;
    return table;
}

// The page is shared between processes, so the futex must not be the process-private kind.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    // The kernel sleeps only if the word still equals `expected`, so a release that lands after
    // the caller's check is not missed. An early return does no harm because wait checks the count
    // again.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, expected, nullptr, nullptr, 0);
}

void futexWake(std::atomic<std::uint32_t>& word, std::uint32_t count) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, static_cast<int>(count), nullptr, nullptr,
            0);
}

SemaphorePage* mapPage(int fd) {
    void* address = mmap(nullptr, PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return address == MAP_FAILED ? nullptr : static_cast<SemaphorePage*>(address);
}

bool isSealedPage(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != static_cast<off_t>(PAGE_SIZE)) {
        return false;
    }
    const int seals = fcntl(fd, F_GET_SEALS);
    // A failed call gives -1, whose bits are all set and would pass the mask test alone, hence the
    // sign check.
    return seals >= 0 && (seals & REQUIRED_SEALS) == REQUIRED_SEALS;
}

} // namespace

std::uint32_t allocateHandleValue() {
    static std::atomic<std::uint32_t> next{0x100};
    return next.fetch_add(4);
}

Semaphore::Semaphore(OwnedFd descriptor, SemaphorePage* page, std::uint32_t maximum, std::uint32_t handleValue,
                     bool carriesWords)
    : m_descriptor(std::move(descriptor)), m_page(page), m_maximum(maximum), m_handleValue(handleValue),
      m_carriesWords(carriesWords && maximum > WORD_RING_CAPACITY), m_head(page->head.load(std::memory_order_acquire)),
      m_tail(page->tail.load(std::memory_order_acquire)) {}

Semaphore::~Semaphore() {
    {
        std::lock_guard lock(tableMutex());
        auto found = handleTable().find(m_handleValue);
        // The weak_ptr to this object has expired by the time its destructor runs. An adopted
        // semaphore has no entry, so nothing is erased for it.
        if (found != handleTable().end() && found->second.expired()) {
            handleTable().erase(found);
        }
    }
    munmap(m_page, PAGE_SIZE);
}

std::shared_ptr<Semaphore> Semaphore::create(std::uint32_t initialCount, std::uint32_t maximumCount, WordRing ring) {
    if (maximumCount == 0 || maximumCount > LARGEST_MAXIMUM || initialCount > maximumCount) {
        return nullptr;
    }
    OwnedFd fd(memfd_create("vexa-semaphore", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || ftruncate(fd.get(), PAGE_SIZE) != 0 || fcntl(fd.get(), F_ADD_SEALS, REQUIRED_SEALS) != 0) {
        return nullptr;
    }
    SemaphorePage* page = mapPage(fd.get());
    if (page == nullptr) {
        return nullptr;
    }
    page->magic = PAGE_MAGIC;
    page->maximum = maximumCount;
    page->count.store(initialCount);
    const bool offered = ring == WordRing::Offered;
    page->ringCapacity = offered ? WORD_RING_CAPACITY : 0;
    std::shared_ptr<Semaphore> semaphore(
        new Semaphore(std::move(fd), page, maximumCount, allocateHandleValue(), offered));
    std::lock_guard lock(tableMutex());
    handleTable()[semaphore->m_handleValue] = semaphore;
    return semaphore;
}

std::shared_ptr<Semaphore> Semaphore::adopt(OwnedFd descriptor) {
    if (!descriptor.valid() || !isSealedPage(descriptor.get())) {
        return nullptr;
    }
    SemaphorePage* page = mapPage(descriptor.get());
    if (page == nullptr) {
        return nullptr;
    }
    const std::uint32_t maximum = std::atomic_ref(page->maximum).load();
    if (std::atomic_ref(page->magic).load() != PAGE_MAGIC || maximum == 0 || maximum > LARGEST_MAXIMUM) {
        munmap(page, PAGE_SIZE);
        return nullptr;
    }
    const bool offered = std::atomic_ref(page->ringCapacity).load() == WORD_RING_CAPACITY;
    return std::shared_ptr<Semaphore>(
        new Semaphore(std::move(descriptor), page, maximum, allocateHandleValue(), offered));
}

std::shared_ptr<Semaphore> Semaphore::fromHandle(std::uint32_t handleValue) {
    std::lock_guard lock(tableMutex());
    auto found = handleTable().find(handleValue);
    return found != handleTable().end() ? found->second.lock() : nullptr;
}

bool Semaphore::release(std::uint32_t count) {
    std::uint32_t current = m_page->count.load();
    do {
        // Subtracting avoids the overflow that current + count could have, but needs current <=
        // m_maximum checked first. With a maximum of 5 and a count of 3, releasing 2 gives 5,
        // while releasing 3 is refused because 3 > 2.
        if (count == 0 || current > m_maximum || count > m_maximum - current) {
            return false;
        }
    } while (!m_page->count.compare_exchange_weak(current, current + count));
    futexWake(m_page->count, count);
    return true;
}

void Semaphore::wait() {
    while (!tryWait()) {
        futexWait(m_page->count, 0);
    }
}

bool Semaphore::tryWait() {
    std::uint32_t current = m_page->count.load();
    while (current > 0) {
        if (m_page->count.compare_exchange_weak(current, current - 1)) {
            return true;
        }
    }
    return false;
}

std::uint32_t Semaphore::count() const {
    return m_page->count.load();
}

std::optional<std::uint32_t> Semaphore::wordsUnread() const {
    // Acquire: the reader took the words below its index before it published the index.
    const std::uint32_t unread = m_head - m_page->tail.load(std::memory_order_acquire);
    if (!m_carriesWords || unread > WORD_RING_CAPACITY) {
        return std::nullopt;
    }
    return unread;
}

bool Semaphore::putWord(std::uint32_t word) {
    const std::optional<std::uint32_t> unread = wordsUnread();
    if (!unread || *unread == WORD_RING_CAPACITY) {
        return false;
    }
    m_page->words[m_head & RING_MASK].store(word, std::memory_order_relaxed);
    ++m_head;
    m_page->head.store(m_head, std::memory_order_release);
    return true;
}

std::optional<std::uint32_t> Semaphore::takeWord() {
    if (!m_carriesWords) {
        return std::nullopt;
    }
    const std::uint32_t written = m_page->head.load(std::memory_order_acquire) - m_tail;
    if (written == 0 || written > WORD_RING_CAPACITY) {
        return std::nullopt;
    }
    const std::uint32_t word = m_page->words[m_tail & RING_MASK].load(std::memory_order_relaxed);
    ++m_tail;
    m_page->tail.store(m_tail, std::memory_order_release);
    return word;
}

} // namespace vexa::platform
