// The driver's end with a key of the real keyboard down, the driver's loop in a thread of this process
// and Lookout's driver link reading the device: the link gets the key's release before the driver stops
// answering, whether the panic chord or SIGTERM ends it.

#include "driver/driver_server.h"
#include "lookout/usb_driver.h"
#include "platform/device/device.h"
#include "tests/keyboard/keyboard_fixture.h"
#include "tests/lookout_device/device_test_support.h"
#include "tests/support/temp_environment.h"

#include <pthread.h>
#include <signal.h>

#include <future>
#include <thread>

namespace vexa::test {
namespace {

using driver::RELEASE_BIT;

// The driver program's serve, with the fake keyboard plugged in and taken.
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
    ~ThreadDriver() { end(); }
    ThreadDriver(const ThreadDriver&) = delete;
    ThreadDriver& operator=(const ThreadDriver&) = delete;

    bool ready() const { return m_ready && m_ends.keys.valid(); }
    void type(const std::vector<input_event>& events) {
        ASSERT_TRUE(platform::writeRecords(m_ends.keys.get(), events));
    }
    // SIGTERM to the driver's thread, which takes it through its signal descriptor.
    void terminate() { pthread_kill(m_thread.native_handle(), SIGTERM); }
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
        driver::RealKeyboard keyboard(
            core, m_keyboards, driver::KeyboardChoice::ours(), [] { return 0u; }, quiet);
        server.serveAlso(keyboard);
        taken.set_value(keyboard.take());
        server.run();
    }

    platform::FakeKeyboardProvider m_keyboards;
    platform::FakeKeyboardEnds m_ends;
    bool m_ready = false;
    std::thread m_thread;
};

class DriverEndTest : public TempEnvironment {};

TEST_F(DriverEndTest, AnEndingDriverDeliversTheReleasesOfTheKeysDownBeforeItStopsAnswering) {
    const driver::LinuxKeyMap keys(0);
    const std::uint32_t code = keys.deviceKeyCode(KEY_A);
    for (const bool panicChord : {true, false}) {
        SCOPED_TRACE(panicChord ? "panic chord" : "SIGTERM");
        ThreadDriver driver;
        ASSERT_TRUE(driver.ready());
        RecordingBus bus;
        const auto devices = platform::createSocketDeviceProvider();
        CUSBDriver link(bus, *devices);
        ASSERT_TRUE(link.Create(RecordingBus::MAIN_WINDOW));
        ASSERT_TRUE(link.Open(VEXA_DEVICE_PATH));
        KeyMask mask{};
        mask[code] = 1;
        ASSERT_TRUE(link.SetKeyInformation(mask));

        driver.type({keyEvent(KEY_A, 1), report()});
        ASSERT_TRUE(bus.waitForWords(1));
        if (panicChord) {
            driver.type({keyEvent(KEY_BACKSPACE, 1), keyEvent(KEY_ESC, 1), keyEvent(KEY_ENTER, 1), report()});
        } else {
            driver.terminate();
        }
        driver.end();
        EXPECT_TRUE(bus.waitForWords(2, std::chrono::seconds(5)));
        EXPECT_EQ(bus.words(), (std::vector<std::uint32_t>{code, code | RELEASE_BIT}));
    }
}

} // namespace
} // namespace vexa::test
