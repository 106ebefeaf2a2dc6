// The driver's key capture with its loop in a thread of this process and the fake keyboard taken: a
// watcher of this user gets the keyboard's keys in order while it stays connected, and the system still
// gets every one of them; nobody else gets anything.

#include "driver/driver_client.h"
#include "platform/device/key_capture.h"
#include "tests/keyboard/thread_driver.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <optional>

namespace vexa::test {
namespace {

using platform::capture::keyWord;

constexpr int WORD_TIMEOUT_MS = 5000;

// The next datagram's word; nothing when the driver closed the connection or sent nothing in time.
std::optional<std::uint32_t> nextWord(int fd) {
    pollfd entry{fd, POLLIN, 0};
    std::uint32_t word = 0;
    if (poll(&entry, 1, WORD_TIMEOUT_MS) != 1 || recv(fd, &word, sizeof(word), 0) != sizeof(word)) {
        return std::nullopt;
    }
    return word;
}

std::vector<std::uint32_t> nextWords(int fd, std::size_t count) {
    std::vector<std::uint32_t> words;
    while (words.size() < count) {
        const std::optional<std::uint32_t> word = nextWord(fd);
        if (!word) {
            break;
        }
        words.push_back(*word);
    }
    return words;
}

bool closedByDriver(int fd) {
    pollfd entry{fd, POLLIN, 0};
    std::uint32_t word = 0;
    return poll(&entry, 1, WORD_TIMEOUT_MS) == 1 && recv(fd, &word, sizeof(word), MSG_DONTWAIT) == 0;
}

platform::OwnedFd watch() {
    std::string problem;
    platform::OwnedFd connection = platform::capture::connect(problem);
    EXPECT_TRUE(connection.valid()) << problem;
    return connection;
}

class KeyCaptureTest : public TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        m_driver.emplace();
        ASSERT_TRUE(m_driver->ready());
    }
    void TearDown() override {
        m_driver.reset();
        TempEnvironment::TearDown();
    }

    std::optional<ThreadDriver> m_driver;
};

TEST_F(KeyCaptureTest, TheKeysOfTheTakenKeyboardArriveInOrderAndStillReachTheSystem) {
    const platform::OwnedFd watcher = watch();
    ASSERT_TRUE(watcher.valid());
    // Super, then Alt+Tab with Tab repeated by the keyboard.
    m_driver->type({keyEvent(KEY_LEFTMETA, 1), report(), keyEvent(KEY_LEFTMETA, 0), report(), keyEvent(KEY_LEFTALT, 1),
                    report(), keyEvent(KEY_TAB, 1), report(), keyEvent(KEY_TAB, 2), report(), keyEvent(KEY_TAB, 0),
                    report(), keyEvent(KEY_LEFTALT, 0), report()});
    EXPECT_EQ(nextWords(watcher.get(), 7),
              (std::vector<std::uint32_t>{keyWord(KEY_LEFTMETA, false), keyWord(KEY_LEFTMETA, true),
                                          keyWord(KEY_LEFTALT, false), keyWord(KEY_TAB, false), keyWord(KEY_TAB, false),
                                          keyWord(KEY_TAB, true), keyWord(KEY_LEFTALT, true)}));

    std::vector<KeyValue> reached;
    ASSERT_TRUE(eventually([&] {
        const std::vector<KeyValue> keys = keysOf(m_driver->sent());
        reached.insert(reached.end(), keys.begin(), keys.end());
        return reached.size() >= 7;
    }));
    EXPECT_EQ(reached, (std::vector<KeyValue>{{KEY_LEFTMETA, 1},
                                              {KEY_LEFTMETA, 0},
                                              {KEY_LEFTALT, 1},
                                              {KEY_TAB, 1},
                                              {KEY_TAB, 2},
                                              {KEY_TAB, 0},
                                              {KEY_LEFTALT, 0}}));
}

// Keys typed while nobody watches are not kept for a later watcher, and the simulated keyboard's keys are
// not the keyboard's.
TEST_F(KeyCaptureTest, OnlyKeysTypedWhileConnectedArriveAndNeverTheSimulatedKeyboards) {
    platform::OwnedFd first = watch();
    first.reset();
    m_driver->type({keyEvent(KEY_A, 1), report(), keyEvent(KEY_A, 0), report()});
    ASSERT_TRUE(eventually([&] { return keysOf(m_driver->sent()).size() == 2; })) << "the driver read the keys";

    const platform::OwnedFd second = watch();
    ASSERT_TRUE(second.valid());
    const auto tapped = driver::sendCommand("tap 30");
    ASSERT_TRUE(tapped && tapped->ok);
    m_driver->type({keyEvent(KEY_B, 1), report()});
    EXPECT_EQ(nextWord(second.get()), keyWord(KEY_B, false));
}

TEST_F(KeyCaptureTest, AKeyboardLetGoEndsTheWatchAndNoneIsGreetedWithoutOne) {
    const platform::OwnedFd watcher = watch();
    ASSERT_TRUE(watcher.valid());
    m_driver->unplug();
    EXPECT_TRUE(closedByDriver(watcher.get()));

    std::string problem;
    EXPECT_FALSE(platform::capture::connect(problem).valid());
    EXPECT_EQ(problem, "the driver holds no real keyboard");
}

TEST_F(KeyCaptureTest, AWatcherOfAnotherUserIsTurnedAwayUnanswered) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::filesystem::path socket = platform::capture::socketPath().value();
    // Let the stranger reach the socket at all, so that the check of the peer's uid is what stops it.
    for (std::filesystem::path folder = socket.parent_path(); folder != root().parent_path();
         folder = folder.parent_path()) {
        chmod(folder.c_str(), 0711);
    }
    chmod(socket.c_str(), 0777);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(4);
        }
        _exit(closedByDriver(fd) ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot change user, 4: cannot connect, 5: greeted or kept open";

    const platform::OwnedFd watcher = watch();
    ASSERT_TRUE(watcher.valid());
    m_driver->type({keyEvent(KEY_A, 1), report()});
    EXPECT_EQ(nextWord(watcher.get()), keyWord(KEY_A, false)) << "the driver serves its own user on";
}

} // namespace
} // namespace vexa::test
