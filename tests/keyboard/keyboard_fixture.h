#pragma once

// A driver core with a reader of the device (connection, semaphore, start, as Lookout opens it), a fake
// keyboard provider, and the driver's real-keyboard backend on it. The test types on the fake keyboard,
// and reads what the virtual keyboard sent on and the words the reader got, as the driver's loop and
// Lookout's service thread would.

#include "driver/driver_core.h"
#include "driver/linux_key_map.h"
#include "driver/real_keyboard.h"
#include "platform/device/control_codes.h"
#include "platform/device/semaphore.h"
#include "platform/keyboard/keyboard_fake.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexa::test {

using KeyValue = std::pair<std::uint16_t, std::int32_t>;

inline input_event keyEvent(std::uint16_t key, std::int32_t value) {
    return input_event{{}, EV_KEY, key, value};
}

inline input_event report() {
    return input_event{{}, EV_SYN, SYN_REPORT, 0};
}

// The key events among `events`, as (key, value).
inline std::vector<KeyValue> keysOf(const std::vector<input_event>& events) {
    std::vector<KeyValue> keys;
    for (const input_event& event : events) {
        if (event.type == EV_KEY) {
            keys.emplace_back(event.code, event.value);
        }
    }
    return keys;
}

class HeldKeyboardTest : public ::testing::Test {
public:
    static inline const platform::KeyboardInfo KEYBOARD{
        "/dev/input/event7", "Vexa Keyboard", BUS_USB, 0x1234, 0x5678, "usb-Vexa_Keyboard-event-kbd", 83};

    void SetUp() override {
        openDevice();
        newKeyboard();
    }

    // The backend of a driver that has just started.
    void newKeyboard() {
        m_keyboard = std::make_unique<driver::RealKeyboard>(
            m_core, m_provider, driver::KeyboardChoice::ours(), [] { return 0u; },
            [this](const std::string& line) { m_log.push_back(line); });
    }

    // Plugs the keyboard in and lets the driver take it.
    void plugAndTake(std::set<std::uint16_t> held = {}) {
        m_provider.plug(KEYBOARD, std::move(held));
        pump();
        auto ends = m_provider.takeEnds(KEYBOARD.path);
        ASSERT_TRUE(ends.has_value());
        m_ends = std::move(*ends);
    }

    std::uint32_t deviceCode(std::uint16_t key) const { return m_keys.deviceKeyCode(key); }

    // Lookout downloads a mask marking these keys (by their Linux codes).
    void mark(const std::vector<std::uint16_t>& keys) {
        std::vector<std::uint8_t> mask(KEY_MASK_SIZE);
        for (std::uint16_t key : keys) {
            mask[deviceCode(key)] = 1;
        }
        ASSERT_TRUE(call(IOCTL_SET_KEY_INFO, mask, 0).ok);
    }
    // Lookout asks for its hot key to be reported (IOCTL_SET_HOT_KEY); whether the driver took the request.
    bool setHotKey(std::uint8_t modifiers, std::uint16_t key, std::uint8_t spare = 0) {
        const std::vector<std::uint8_t> input{modifiers, spare, static_cast<std::uint8_t>(key & 0xFF),
                                              static_cast<std::uint8_t>(key >> 8)};
        return call(IOCTL_SET_HOT_KEY, input, 0).ok;
    }
    void markEverything() { ASSERT_TRUE(call(IOCTL_SET_KEY_INFO, std::vector<std::uint8_t>(KEY_MASK_SIZE, 1), 0).ok); }

    // The session locks (Lookout closes the device) and unlocks (it opens it again).
    void lock() {
        readWords();
        call(IOCTL_RELEASE, {}, 0);
        m_core.close(m_connection);
    }
    void unlock() { openDevice(); }

    // The keyboard sends these events; the driver's loop serves what became readable.
    void type(const std::vector<input_event>& events) {
        ASSERT_TRUE(platform::writeRecords(m_ends.keys.get(), events));
        pump();
    }

    // Serves every descriptor of the backend that is readable, until none is.
    void pump() {
        for (int round = 0; round < 1000; ++round) {
            std::vector<pollfd> entries;
            for (int fd : m_keyboard->descriptors()) {
                entries.push_back({fd, POLLIN, 0});
            }
            if (poll(entries.data(), entries.size(), 0) <= 0) {
                break;
            }
            for (const pollfd& entry : entries) {
                if (entry.revents != 0) {
                    m_keyboard->serve(entry.fd);
                }
            }
        }
        readWords();
    }

    // What the virtual keyboard has sent on since the last look.
    std::vector<input_event> sent() {
        std::vector<input_event> events;
        input_event records[64];
        ssize_t length = 0;
        while ((length = recv(m_ends.sent.get(), records, sizeof(records), MSG_DONTWAIT)) > 0) {
            events.insert(events.end(), records, records + static_cast<std::size_t>(length) / sizeof(input_event));
        }
        return events;
    }

    // Reads as Lookout's service thread does: one word per count of the semaphore.
    void readWords() {
        while (m_semaphore->tryWait()) {
            const driver::Reply reply = call(IOCTL_READ_KEY, std::vector<std::uint8_t>(4), 4);
            if (reply.ok) {
                std::uint32_t word = 0;
                std::memcpy(&word, reply.output.data(), sizeof(word));
                m_words.push_back(word);
            }
        }
    }

    std::vector<std::uint32_t> m_words;
    std::vector<std::string> m_log;
    driver::DriverCore m_core{[](const std::string&) {}};
    platform::FakeKeyboardProvider m_provider;
    std::unique_ptr<driver::RealKeyboard> m_keyboard;
    platform::FakeKeyboardEnds m_ends;
    driver::LinuxKeyMap m_keys{0};

private:
    void openDevice() {
        ++m_connection;
        ASSERT_TRUE(m_core.open(m_connection));
        ASSERT_TRUE(call(IOCTL_SET_SEMAPHORE, std::vector<std::uint8_t>(4), 0,
                         platform::OwnedFd(dup(m_semaphore->descriptor())))
                        .ok);
        ASSERT_TRUE(call(IOCTL_START, {}, 0).ok);
    }

    driver::Reply call(std::uint32_t code, const std::vector<std::uint8_t>& input, std::uint32_t outputLength,
                       platform::OwnedFd passed = {}) {
        return m_core.request(m_connection, code, input, outputLength, std::move(passed));
    }

    int m_connection = 0;
    std::shared_ptr<platform::Semaphore> m_semaphore = platform::Semaphore::create(0, SEMAPHORE_MAXIMUM);
};

} // namespace vexa::test
