// The driver's end with a key of the real keyboard down, the driver's loop in a thread of this process
// and Lookout's driver link reading the device: the link gets the key's release before the driver stops
// answering, whether the panic chord or SIGTERM ends it.

#include "lookout/usb_driver.h"
#include "platform/device/device.h"
#include "tests/keyboard/thread_driver.h"
#include "tests/lookout_device/device_test_support.h"
#include "tests/support/temp_environment.h"

namespace vexa::test {
namespace {

using driver::RELEASE_BIT;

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
