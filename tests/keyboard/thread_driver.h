#pragma once

// The driver program's serve in a thread of this process, with the fake keyboard plugged in and taken and
// the key capture offered, as `vexa-driver serve` runs with a real keyboard. The test types on the fake
// keyboard and reads what the virtual keyboard sent on. The caller's TempEnvironment gives it its folders.

#include "driver/driver_server.h"
#include "driver/key_capture_server.h"
#include "tests/keyboard/keyboard_fixture.h"

#include <pthread.h>
#include <signal.h>

#include <future>
#include <thread>

namespace vexa::test {

class ThreadDriver {
public:
    ThreadDriver() {
        m_keyboards.plug(HeldKeyboardTest::KEYBOARD);
        std::promise<bool> taken;
        std::future<bool> result = taken.get_future();
        m_thread = std::thread([this, &taken] { serve(taken); });
        m_ready = result.get();
        if (auto ends = m_keyboards.takeEnds(HeldKeyboardTest::KEYBOARD.path)) {
            m_ends = std::move(*ends);
        }
    }
    ~ThreadDriver() {
        terminate();
        end();
    }
    ThreadDriver(const ThreadDriver&) = delete;
    ThreadDriver& operator=(const ThreadDriver&) = delete;

    bool ready() const { return m_ready && m_ends.keys.valid(); }
    void type(const std::vector<input_event>& events) {
        ASSERT_TRUE(platform::writeRecords(m_ends.keys.get(), events));
    }
    // The keyboard is pulled out: the driver sees its events end and lets it go.
    void unplug() {
        m_keyboards.unplug(HeldKeyboardTest::KEYBOARD.path);
        m_ends.keys.reset();
    }
    // What the virtual keyboard has sent on to the system since the last look, as far as it has come.
    std::vector<input_event> sent() {
        std::vector<input_event> events;
        input_event records[64];
        ssize_t length = 0;
        while ((length = recv(m_ends.sent.get(), records, sizeof(records), MSG_DONTWAIT)) > 0) {
            events.insert(events.end(), records, records + static_cast<std::size_t>(length) / sizeof(input_event));
        }
        return events;
    }
    // SIGTERM to the driver's thread, which takes it through its signal descriptor.
    void terminate() {
        if (m_thread.joinable()) {
            pthread_kill(m_thread.native_handle(), SIGTERM);
        }
    }
    // Waits for the driver's loop to end.
    void end() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void serve(std::promise<bool>& taken) {
        const auto quiet = [](const std::string&) {};
        driver::DriverCore core(quiet);
        driver::DriverServer server(core);
        std::string error;
        if (!server.start(error)) {
            taken.set_value(false);
            return;
        }
        driver::KeyCaptureServer capture;
        driver::RealKeyboard keyboard(
            core, m_keyboards, driver::KeyboardChoice::ours(), [] { return 0u; }, quiet);
        server.serveAlso(keyboard);
        if (!capture.offer(keyboard, server, error)) {
            taken.set_value(false);
            return;
        }
        taken.set_value(keyboard.take());
        server.run();
    }

    platform::FakeKeyboardProvider m_keyboards;
    platform::FakeKeyboardEnds m_ends;
    bool m_ready = false;
    std::thread m_thread;
};

} // namespace vexa::test
