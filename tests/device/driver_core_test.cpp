#include "driver/driver_core.h"
#include "platform/device/control_codes.h"
#include "platform/device/semaphore.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vexa::driver {
namespace {

using platform::OwnedFd;
using platform::Semaphore;

std::vector<std::uint8_t> bytes(std::size_t size, std::uint8_t value = 0) {
    return std::vector<std::uint8_t>(size, value);
}

// A driver with one opener (connection 1) that handed over a semaphore of maximum 100 and started.
class DriverCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_core.open(1));
        // The semaphore travels as a descriptor beside the four input bytes. It is a duplicate, so
        // the core's copy and the one m_semaphore goes on using can be closed independently.
        ASSERT_TRUE(call(IOCTL_SET_SEMAPHORE, bytes(4), 0, OwnedFd(dup(m_semaphore->descriptor()))).ok);
        ASSERT_TRUE(call(IOCTL_START, {}, 0).ok);
    }

    Reply call(std::uint32_t code, const std::vector<std::uint8_t>& input, std::uint32_t outputLength,
               OwnedFd passed = {}, int connection = 1) {
        return m_core.request(connection, code, input, outputLength, std::move(passed));
    }

    // Sends a whole mask with one byte per key code, so codes that are not listed go out as 0. A
    // code must be below KEY_MASK_SIZE, since the index is not checked.
    void markKeys(std::initializer_list<int> codes) {
        auto mask = bytes(KEY_MASK_SIZE);
        for (int code : codes) {
            mask[code] = 1;
        }
        ASSERT_TRUE(call(IOCTL_SET_KEY_INFO, mask, 0).ok);
    }

    // Reads as the opener's service thread does: one word per count of the semaphore.
    std::vector<std::uint32_t> readAll() {
        std::vector<std::uint32_t> words;
        while (m_semaphore->tryWait()) {
            const Reply reply = call(IOCTL_READ_KEY, bytes(4), 4);
            // A refused read still uses up its count, so the loop ends even when there are more
            // counts than words.
            if (reply.ok) {
                std::uint32_t word = 0;
                std::memcpy(&word, reply.output.data(), sizeof(word));
                words.push_back(word);
            }
        }
        return words;
    }

    // Declared before m_core, whose callback writes to it, so that it is destroyed after the core.
    std::vector<std::string> log;
    DriverCore m_core{[this](const std::string& line) { log.push_back(line); }};
    std::shared_ptr<Semaphore> m_semaphore = Semaphore::create(0, SEMAPHORE_MAXIMUM);
};

TEST_F(DriverCoreTest, RefusesUnknownCodesAndWrongSizes) {
    struct Row {
        const char* name;
        std::uint32_t code;
        std::size_t input;
        std::uint32_t output;
        bool ok;
    };
    const Row rows[] = {
        {"mask of 255", IOCTL_SET_KEY_INFO, 255, 0, true},
        {"mask of 254", IOCTL_SET_KEY_INFO, 254, 0, false},
        {"mask of 256", IOCTL_SET_KEY_INFO, 256, 0, false},
        {"mask with output", IOCTL_SET_KEY_INFO, 255, 4, false},
        {"block of 52", IOCTL_SET_BLOCK, 52, 0, true},
        {"block of 51", IOCTL_SET_BLOCK, 51, 0, false},
        {"block of 53", IOCTL_SET_BLOCK, 53, 0, false},
        {"release", IOCTL_RELEASE, 0, 0, true},
        {"release with input", IOCTL_RELEASE, 4, 0, false},
        {"start with input", IOCTL_START, 1, 0, false},
        {"start without semaphore", IOCTL_START, 0, 0, false},
        {"read with short output", IOCTL_READ_KEY, 4, 2, false},
        {"read with no words", IOCTL_READ_KEY, 4, 4, false},
        {"semaphore of 3 bytes", IOCTL_SET_SEMAPHORE, 3, 0, false},
        {"semaphore without object", IOCTL_SET_SEMAPHORE, 4, 0, false},
        {"keyboard name", IOCTL_GET_KEYBOARD, 0, 256, true},
        {"keyboard name with input", IOCTL_GET_KEYBOARD, 1, 256, false},
        {"keyboard name with short output", IOCTL_GET_KEYBOARD, 0, 255, false},
        {"unknown code", 0x222410, 0, 0, false},
        {"other device type", 0x00012400, 0, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(call(row.code, bytes(row.input), row.output).ok, row.ok) << row.name;
    }
}

// The name comes zero-filled in its 256 bytes; a longer one is cut before the terminator, and never
// inside a character, so the reader always gets valid UTF-8.
TEST_F(DriverCoreTest, TellsTheKeyboardItServesCutOnACharacterBoundary) {
    const auto named = [this] {
        const Reply reply = call(IOCTL_GET_KEYBOARD, {}, KEYBOARD_NAME_SIZE);
        EXPECT_EQ(reply.output.size(), KEYBOARD_NAME_SIZE);
        EXPECT_EQ(reply.output.back(), 0);
        return std::string(reinterpret_cast<const char*>(reply.output.data()));
    };
    EXPECT_EQ(named(), "simulated");

    std::string name = "Vexa Keyboard";
    m_core.setKeyboardName([&name] { return name; });
    EXPECT_EQ(named(), "Vexa Keyboard");

    name = std::string(254, 'k') + "\u00e9"; // the two bytes of the last character would end at 256
    EXPECT_EQ(named(), std::string(254, 'k'));
    name = std::string(255, 'k') + "z";
    EXPECT_EQ(named(), std::string(255, 'k'));
}

TEST_F(DriverCoreTest, ReportsMarkedKeysAndLeavesOthersToTheKeyboard) {
    markKeys({30, 158});
    EXPECT_EQ(m_core.press(30), Route::Reported);
    EXPECT_EQ(m_core.press(31), Route::Typed);
    EXPECT_EQ(m_core.release(31), Route::Typed);
    EXPECT_EQ(m_core.release(30), Route::Reported);
    EXPECT_EQ(m_core.press(158), Route::Reported);
    // word() queues a value as it stands, without a key press: 0xFF97 lies far beyond the mask and
    // is still read back unchanged.
    EXPECT_TRUE(m_core.word(0xFF97));
    EXPECT_EQ(readAll(), (std::vector<std::uint32_t>{30, 30 | RELEASE_BIT, 158, 0xFF97}));
    EXPECT_EQ(log[1], "key 31 pressed: not marked, typed by the keyboard itself");
    // The mask has 255 entries, so 255 is one past its last index, 254.
    for (std::uint32_t bad : {0u, 255u, 0x80000000u}) {
        EXPECT_EQ(m_core.press(bad), Route::Refused) << bad;
    }
}

TEST_F(DriverCoreTest, AReleaseGoesWhereItsPressWent) {
    markKeys({30});
    EXPECT_EQ(m_core.press(30), Route::Reported);
    // Key 30 is no longer marked when it comes up. Its release is reported all the same, because a
    // reader that saw the press would otherwise take the key as held down for good.
    markKeys({40});
    EXPECT_EQ(m_core.press(40), Route::Reported);
    EXPECT_EQ(m_core.release(30), Route::Reported);
    markKeys({});
    EXPECT_EQ(m_core.release(40), Route::Reported);
    EXPECT_EQ(readAll(), (std::vector<std::uint32_t>{30, 40, 30 | RELEASE_BIT, 40 | RELEASE_BIT}));
}

TEST_F(DriverCoreTest, BurstBeyondTheSemaphoreMaximumIsReadWholeAndInOrder) {
    markKeys({30});
    constexpr std::uint32_t BURST = 1000;
    for (std::uint32_t i = 0; i < BURST; ++i) {
        // Every word has a different value, so a lost, doubled or swapped one shows in the
        // comparison at the end.
        ASSERT_TRUE(m_core.word(0x10000 + i));
    }
    EXPECT_EQ(m_semaphore->count(), SEMAPHORE_MAXIMUM);
    EXPECT_EQ(m_core.pendingWords(), BURST);
    std::vector<std::uint32_t> words;
    // The semaphore starts with 100 counts for 1000 words, so reading has to add counts while
    // words remain. The loop does not use readAll(), which skips refused reads; here each read
    // must succeed.
    while (m_semaphore->tryWait()) {
        EXPECT_LE(m_semaphore->count(), SEMAPHORE_MAXIMUM);
        const Reply reply = call(IOCTL_READ_KEY, bytes(4), 4);
        ASSERT_TRUE(reply.ok);
        std::uint32_t word = 0;
        std::memcpy(&word, reply.output.data(), sizeof(word));
        words.push_back(word);
    }
    ASSERT_EQ(words.size(), BURST);
    for (std::uint32_t i = 0; i < BURST; ++i) {
        ASSERT_EQ(words[i], 0x10000 + i);
    }
}

TEST_F(DriverCoreTest, CountsLeftOverFromAnEarlierOpenStrandNothing) {
    markKeys({30});
    // With 99 stale counts only one more fits below the maximum of 100, although ten words follow.
    // The reader still gets all ten, and the reads left over are refused and skipped.
    ASSERT_TRUE(m_semaphore->release(SEMAPHORE_MAXIMUM - 1)); // stale counts the opener still holds
    for (int i = 0; i < 5; ++i) {
        m_core.press(30);
        m_core.release(30);
    }
    EXPECT_EQ(readAll().size(), 10u);
    EXPECT_EQ(m_core.pendingWords(), 0u);
}

TEST_F(DriverCoreTest, OneOpenerAtATimeAndClosingDropsItsUnreadWords) {
    EXPECT_FALSE(m_core.open(2));
    EXPECT_FALSE(call(IOCTL_SET_BLOCK, bytes(52), 0, {}, 2).ok);
    markKeys({30});
    m_core.press(30);
    // Connection 2 was never let in, so its close must not drop the words of connection 1.
    m_core.close(2);
    EXPECT_EQ(m_core.pendingWords(), 1u);
    m_core.close(1);
    EXPECT_EQ(m_core.pendingWords(), 0u);
    EXPECT_EQ(m_core.press(30), Route::Typed) << "nobody reads: the keyboard types the key";
    EXPECT_TRUE(m_core.open(2));
    EXPECT_EQ(m_core.markedCodes(), std::vector<std::uint32_t>{30}) << "the mask outlives its opener";
}

TEST_F(DriverCoreTest, ReleaseRequestStopsReportingUntilTheNextStart) {
    markKeys({30});
    // IOCTL_RELEASE is a request of the opener and has nothing to do with release(), which is a
    // key coming up. The connection stays open, yet marked keys are typed again and words are
    // refused.
    ASSERT_TRUE(call(IOCTL_RELEASE, {}, 0).ok);
    EXPECT_EQ(m_core.press(30), Route::Typed);
    EXPECT_FALSE(m_core.word(0xBD));
}

TEST_F(DriverCoreTest, RecordsEveryRequestWithItsSizesAndOutcome) {
    call(IOCTL_SET_KEY_INFO, bytes(10), 0);
    call(0x1234, {}, 0);
    // The first three entries come from SetUp. Refused requests are recorded too, and a code
    // without a name appears as its hexadecimal number.
    const std::vector<std::string> expected = {
        "1 open",
        "1 IOCTL_SET_SEMAPHORE in=4 out=0 ok",
        "1 IOCTL_START in=0 out=0 ok",
        "1 IOCTL_SET_KEY_INFO in=10 out=0 refused",
        "1 0x1234 in=0 out=0 refused",
    };
    EXPECT_EQ(std::vector<std::string>(m_core.record().begin(), m_core.record().end()), expected);
}

// The same driver, with an opener whose semaphore page carries the ring of words, read as Lookout's
// service thread does: per count, the ring's oldest word, or else a read request.
class RingDriverCoreTest : public DriverCoreTest {
protected:
    void SetUp() override {
        m_semaphore = Semaphore::create(0, SEMAPHORE_MAXIMUM, platform::WordRing::Offered);
        DriverCoreTest::SetUp();
    }

    std::vector<std::uint32_t> takeAll() {
        std::vector<std::uint32_t> words;
        while (m_semaphore->tryWait()) {
            if (const auto word = m_semaphore->takeWord()) {
                words.push_back(*word);
                continue;
            }
            const Reply reply = call(IOCTL_READ_KEY, bytes(4), 4);
            if (reply.ok) {
                std::uint32_t word = 0;
                std::memcpy(&word, reply.output.data(), sizeof(word));
                words.push_back(word);
                ++reads;
            }
        }
        return words;
    }

    static std::vector<std::uint32_t> sequence(std::uint32_t first, std::uint32_t count) {
        std::vector<std::uint32_t> words(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            words[i] = first + i;
        }
        return words;
    }

    int reads = 0;
};

TEST_F(RingDriverCoreTest, AKeyGoesThroughTheRingWithoutARead) {
    markKeys({30});
    m_core.press(30);
    m_core.release(30);
    EXPECT_EQ(takeAll(), (std::vector<std::uint32_t>{30, 30 | RELEASE_BIT}));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(m_core.pendingWords(), 0u);
}

TEST_F(RingDriverCoreTest, BurstBeyondTheRingAndTheMaximumArrivesWholeAndInOrder) {
    constexpr std::uint32_t BURST = 10000;
    for (std::uint32_t i = 0; i < BURST; ++i) {
        ASSERT_TRUE(m_core.word(0x10000 + i));
    }
    EXPECT_EQ(m_core.pendingWords(), BURST);
    EXPECT_EQ(m_semaphore->count(), SEMAPHORE_MAXIMUM);
    EXPECT_EQ(takeAll(), sequence(0x10000, BURST));
    EXPECT_EQ(reads, static_cast<int>(BURST - platform::WORD_RING_CAPACITY));
    EXPECT_EQ(m_core.pendingWords(), 0u);
    ASSERT_TRUE(m_core.word(0xBD));
    EXPECT_EQ(takeAll(), std::vector<std::uint32_t>{0xBD}) << "the ring is used again once the queue is empty";
}

TEST_F(RingDriverCoreTest, WordsArrivingWhileTheQueueIsReadKeepTheirOrder) {
    // Taken a few at a time while more arrive, so the ring fills, drains and refills around the queue.
    std::vector<std::uint32_t> words;
    std::uint32_t next = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 37; ++i) {
            ASSERT_TRUE(m_core.word(next++));
        }
        for (int i = 0; i < 29 && m_semaphore->tryWait(); ++i) {
            if (const auto word = m_semaphore->takeWord()) {
                words.push_back(*word);
            } else if (const Reply reply = call(IOCTL_READ_KEY, bytes(4), 4); reply.ok) {
                std::uint32_t word = 0;
                std::memcpy(&word, reply.output.data(), sizeof(word));
                words.push_back(word);
            }
        }
    }
    const std::vector<std::uint32_t> rest = takeAll();
    words.insert(words.end(), rest.begin(), rest.end());
    EXPECT_EQ(words, sequence(0, next));
}

TEST_F(RingDriverCoreTest, CountsLeftOverFromAnEarlierOpenStrandNothing) {
    markKeys({30});
    ASSERT_TRUE(m_semaphore->release(SEMAPHORE_MAXIMUM - 1));
    for (int i = 0; i < 100; ++i) {
        m_core.press(30);
        m_core.release(30);
    }
    EXPECT_EQ(takeAll().size(), 200u);
    EXPECT_EQ(m_core.pendingWords(), 0u);
}

TEST_F(RingDriverCoreTest, AScribbledRingIsGivenUpWithOneLineAndWordsGoByReads) {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, m_semaphore->descriptor(), 0);
    ASSERT_NE(page, MAP_FAILED);
    ASSERT_TRUE(m_core.word(1));
    static_cast<std::uint32_t*>(page)[5] = 0x12345678; // the reader's index
    for (std::uint32_t word = 2; word <= 5; ++word) {
        ASSERT_TRUE(m_core.word(word));
    }
    munmap(page, 4096);
    while (m_semaphore->tryWait()) {
        const Reply reply = call(IOCTL_READ_KEY, bytes(4), 4);
        if (reply.ok) {
            ++reads;
        }
    }
    EXPECT_EQ(reads, 4) << "the words after the damage are read";
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "the word ring of the semaphore page is damaged: words go by read requests only"),
              1);
}

} // namespace
} // namespace vexa::driver
