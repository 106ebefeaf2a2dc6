#include "platform/device/semaphore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace vexa::platform {
namespace {

TEST(Semaphore, RefusesCountsThatMakeNoSense) {
    EXPECT_EQ(Semaphore::create(0, 0), nullptr);
    EXPECT_EQ(Semaphore::create(101, 100), nullptr);
    EXPECT_NE(Semaphore::create(100, 100), nullptr);
}

TEST(Semaphore, ReleaseBeyondTheMaximumIsRefusedAndChangesNothing) {
    auto semaphore = Semaphore::create(0, 100);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_TRUE(semaphore->release(99));
    // 99 + 2 would be 101, over the maximum of 100. The release is refused whole, not cut to the
    // one that would still fit.
    EXPECT_FALSE(semaphore->release(2));
    EXPECT_EQ(semaphore->count(), 99u);
    EXPECT_TRUE(semaphore->release());
    EXPECT_FALSE(semaphore->release());
    EXPECT_FALSE(semaphore->release(0));
    EXPECT_EQ(semaphore->count(), 100u);
    EXPECT_TRUE(semaphore->tryWait());
    EXPECT_EQ(semaphore->count(), 99u);
}

TEST(Semaphore, HandleValueNamesTheLiveSemaphoreOnly) {
    auto semaphore = Semaphore::create(0, 5);
    const std::uint32_t handle = semaphore->handleValue();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(handle % 4, 0u);
    EXPECT_EQ(Semaphore::fromHandle(handle), semaphore);
    // Handle values are multiples of 4, so this one is well formed and still must not resolve.
    EXPECT_EQ(Semaphore::fromHandle(handle + 4), nullptr);
    // Drops the test's own reference. The lookup must not keep the semaphore alive by itself.
    semaphore.reset();
    EXPECT_EQ(Semaphore::fromHandle(handle), nullptr);
}

TEST(Semaphore, AdoptedCopySharesTheCountAndTheMaximum) {
    auto original = Semaphore::create(0, 3);
    auto adopted = Semaphore::adopt(OwnedFd(dup(original->descriptor())));
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->maximum(), 3u);
    EXPECT_TRUE(adopted->release(3));
    EXPECT_FALSE(adopted->release());
    EXPECT_FALSE(original->release());
    EXPECT_EQ(original->count(), 3u);
}

TEST(Semaphore, ReleaseFromAnotherThreadWakesTheWaiter) {
    auto semaphore = Semaphore::create(0, 100);
    auto adopted = Semaphore::adopt(OwnedFd(dup(semaphore->descriptor())));
    std::thread waiter([&] {
        for (int i = 0; i < 1000; ++i) {
            semaphore->wait();
        }
    });
    int released = 0;
    // The 1000 releases pass through a maximum of 100, so release fails whenever the waiter lags
    // by 100. Only accepted releases are counted, which makes them match the 1000 waits and leaves
    // the count at 0.
    while (released < 1000) {
        if (adopted->release()) {
            ++released;
        } else {
            std::this_thread::yield();
        }
    }
    waiter.join();
    EXPECT_EQ(semaphore->count(), 0u);
}

TEST(Semaphore, AdoptRefusesDescriptorsThatAreNotSealedSemaphorePages) {
    EXPECT_EQ(Semaphore::adopt(OwnedFd()), nullptr);
    EXPECT_EQ(Semaphore::adopt(OwnedFd(open("/dev/null", O_RDWR | O_CLOEXEC))), nullptr);

    // Without MFD_ALLOW_SEALING a memfd takes no seals, so nothing stops its size from changing
    // later.
    OwnedFd unsealed(memfd_create("test", MFD_CLOEXEC));
    ASSERT_EQ(ftruncate(unsealed.get(), 4096), 0);
    EXPECT_EQ(Semaphore::adopt(std::move(unsealed)), nullptr);

    // Sealed and of the right size, but not holding a semaphore.
    OwnedFd blank(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_EQ(ftruncate(blank.get(), 4096), 0);
    ASSERT_EQ(fcntl(blank.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), 0);
    EXPECT_EQ(Semaphore::adopt(std::move(blank)), nullptr);
}

TEST(Semaphore, ScribbledCountMakesReleasesFailInsteadOfOverflowing) {
    auto original = Semaphore::create(0, 100);
    auto adopted = Semaphore::adopt(OwnedFd(dup(original->descriptor())));
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, original->descriptor(), 0);
    ASSERT_NE(page, MAP_FAILED);
    // Adding one gives 0xFFFFFFF1, which does not wrap but is far above the maximum of 100.
    static_cast<std::uint32_t*>(page)[2] = 0xFFFFFFF0; // the count
    EXPECT_FALSE(adopted->release());
    munmap(page, 4096);
}

// The page as the peer sees it, to scribble on. Offsets of the count's page: the ring's size at 12, the
// writer's index at 16, the reader's at 20, the words from 24.
class MappedPage {
public:
    explicit MappedPage(int descriptor)
        : m_page(mmap(nullptr, PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0)) {}
    ~MappedPage() { munmap(m_page, PAGE_BYTES); }
    MappedPage(const MappedPage&) = delete;
    MappedPage& operator=(const MappedPage&) = delete;

    bool valid() const { return m_page != MAP_FAILED; }
    std::uint32_t* words() { return static_cast<std::uint32_t*>(m_page); }
    std::vector<std::uint8_t> pastTheRing() const {
        const auto* bytes = static_cast<const std::uint8_t*>(m_page);
        return {bytes + RING_END, bytes + PAGE_BYTES};
    }

    static constexpr std::size_t PAGE_BYTES = 4096;
    static constexpr std::size_t HEAD = 4;
    static constexpr std::size_t TAIL = 5;
    static constexpr std::size_t RING_END = 24 + 4 * WORD_RING_CAPACITY;

private:
    void* m_page;
};

struct RingPair {
    RingPair()
        : reader(Semaphore::create(0, 100, WordRing::Offered)),
          writer(Semaphore::adopt(OwnedFd(dup(reader->descriptor())))) {}
    std::shared_ptr<Semaphore> reader;
    std::shared_ptr<Semaphore> writer;
};

TEST(SemaphoreWordRing, CarriesWordsInOrderUpToItsSizeAndAcrossTheWrap) {
    RingPair pair;
    ASSERT_TRUE(pair.writer->carriesWords());
    for (std::uint32_t round = 0; round < 3; ++round) {
        for (std::uint32_t i = 0; i < WORD_RING_CAPACITY; ++i) {
            ASSERT_TRUE(pair.writer->putWord(round * 1000 + i));
        }
        EXPECT_FALSE(pair.writer->putWord(0xDEAD)) << "full";
        EXPECT_EQ(pair.writer->wordsUnread(), WORD_RING_CAPACITY);
        for (std::uint32_t i = 0; i < WORD_RING_CAPACITY; ++i) {
            ASSERT_EQ(pair.reader->takeWord(), round * 1000 + i);
        }
        EXPECT_EQ(pair.reader->takeWord(), std::nullopt);
        EXPECT_EQ(pair.writer->wordsUnread(), 0u);
    }
}

TEST(SemaphoreWordRing, OnlyAnOfferedRingWithAMaximumAboveItsSizeIsCarried) {
    auto plain = Semaphore::create(0, 100);
    auto plainWriter = Semaphore::adopt(OwnedFd(dup(plain->descriptor())));
    EXPECT_FALSE(plainWriter->carriesWords());
    EXPECT_FALSE(plainWriter->putWord(1));
    EXPECT_EQ(plain->takeWord(), std::nullopt);

    auto small = Semaphore::create(0, WORD_RING_CAPACITY, WordRing::Offered);
    EXPECT_FALSE(Semaphore::adopt(OwnedFd(dup(small->descriptor())))->carriesWords());
}

TEST(SemaphoreWordRing, ScribbledIndicesNeverReachOutsideTheRing) {
    struct Row {
        const char* name;
        std::uint32_t head;
        std::uint32_t tail;
    };
    const Row rows[] = {
        {"tail ahead of head", 0, 7},
        {"head far ahead", 0xFFFFFF00, 0},
        {"tail far behind", 10, 0x80000000},
        {"both at the top", 0xFFFFFFFF, 0xFFFFFFFF},
        {"one past full", WORD_RING_CAPACITY + 1, 0},
    };
    for (const Row& row : rows) {
        RingPair pair;
        MappedPage page(pair.reader->descriptor());
        ASSERT_TRUE(page.valid());
        const std::vector<std::uint8_t> before = page.pastTheRing();
        page.words()[MappedPage::HEAD] = row.head;
        page.words()[MappedPage::TAIL] = row.tail;
        // A writer adopting the scribbled page, and the first writer and reader that keep their own.
        auto lateWriter = Semaphore::adopt(OwnedFd(dup(pair.reader->descriptor())));
        for (int i = 0; i < 3 * static_cast<int>(WORD_RING_CAPACITY); ++i) {
            lateWriter->putWord(0xAAAA0000 + i);
            pair.writer->putWord(0xBBBB0000 + i);
            pair.reader->takeWord();
        }
        EXPECT_EQ(page.pastTheRing(), before) << row.name;
    }
}

TEST(SemaphoreWordRing, RandomScribblesBetweenWritesAndTakesStayInside) {
    RingPair pair;
    MappedPage page(pair.reader->descriptor());
    ASSERT_TRUE(page.valid());
    const std::vector<std::uint8_t> before = page.pastTheRing();
    std::mt19937 random(31);
    for (int step = 0; step < 20000; ++step) {
        switch (random() % 4) {
        case 0:
            page.words()[random() % 2 == 0 ? MappedPage::HEAD : MappedPage::TAIL] = random();
            break;
        case 1:
            pair.writer->putWord(random());
            break;
        default:
            if (const auto unread = pair.writer->wordsUnread()) {
                EXPECT_LE(*unread, WORD_RING_CAPACITY);
            }
            pair.reader->takeWord();
            break;
        }
    }
    EXPECT_EQ(page.pastTheRing(), before);
}

TEST(SemaphoreWordRing, WordsCrossThreadsWholeAndInOrder) {
    RingPair pair;
    constexpr std::uint32_t WORDS = 100000;
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < WORDS;) {
            if (pair.writer->putWord(i)) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::uint32_t next = 0;
    while (next < WORDS) {
        if (const auto word = pair.reader->takeWord()) {
            ASSERT_EQ(*word, next);
            ++next;
        } else {
            std::this_thread::yield();
        }
    }
    writer.join();
}

} // namespace
} // namespace vexa::platform
