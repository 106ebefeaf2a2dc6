/*
 * Sends keys and a mouse click through the real uinput device and reads them back from the event
 * node the kernel creates for it. The test is skipped where either device file cannot be opened.
 * The node has to be found and opened before the first event is sent, because a reader receives
 * only what happens after it opened the node.
 */
#include "platform/input/input.h"
#include "platform/keys/virtual_keys.h"
#include "tests/support/eventually.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace vexa::platform {
namespace {

constexpr char UINPUT[] = "/dev/uinput";

// The event device node the kernel made for the virtual device, from the device list; empty until
// the device shows up there.
std::string eventNodeOf(const std::string& deviceName) {
    std::ifstream devices("/proc/bus/input/devices");
    // Carries over from a device's name line to its handlers line, which follows in the same
    // block.
    bool ours = false;
    for (std::string line; std::getline(devices, line);) {
        if (line.starts_with("N: ")) {
            ours = line.find(deviceName) != std::string::npos;
        }
        const auto handlers = line.find("event");
        if (ours && line.starts_with("H: ") && handlers != std::string::npos) {
            // A line such as "H: Handlers=kbd event7 " gives "/dev/input/event7". Without a
            // trailing space the rest of the line is taken.
            const auto end = line.find(' ', handlers);
            return "/dev/input/" + line.substr(handlers, end - handlers);
        }
    }
    return {};
}

TEST(UinputInjection, KeyAndButtonEventsComeOutOfTheVirtualDevice) {
    if (access(UINPUT, W_OK) != 0) {
        GTEST_SKIP() << UINPUT << " is not writable here";
    }
    auto input = createUinputInput(UINPUT);
    ASSERT_NE(input, nullptr);
    std::string node;
    ASSERT_TRUE(test::eventually(
        [&] {
            node = eventNodeOf("Vexa virtual keyboard and mouse");
            return !node.empty();
        },
        {std::chrono::seconds(2), std::chrono::milliseconds(20)}));
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        GTEST_SKIP() << node << " is not readable here";
    }
    ASSERT_TRUE(input->keyEvent(VK_A, 0x1E, 0, 0));
    ASSERT_TRUE(input->keyEvent(VK_A, 0x1E, KEYEVENTF_KEYUP, 0));
    ASSERT_TRUE(input->mouseEvent(MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP, 0, 0));
    std::vector<std::pair<int, int>> keys;
    pollfd wait{fd, POLLIN, 0};
    // Ends after four key events or two quiet seconds, so a lost event fails the comparison
    // instead of hanging the test.
    while (keys.size() < 4 && poll(&wait, 1, 2000) == 1) {
        input_event event{};
        // The node was opened non-blocking, so this drains the queue and then returns to poll.
        while (read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
            if (event.type == EV_KEY) {
                keys.emplace_back(event.code, event.value);
            }
        }
    }
    close(fd);
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{KEY_A, 1}, {KEY_A, 0}, {BTN_RIGHT, 1}, {BTN_RIGHT, 0}}));
}

} // namespace
} // namespace vexa::platform
