// The driver link against the real driver program: what Lookout sends, as the driver recorded it, and
// the key events it gets back.

#include "common/settings/function_catalogue.h"
#include "driver/driver_client.h"
#include "lookout/key_download.h"
#include "lookout/usb_driver.h"
#include "platform/device/device.h"
#include "tests/device/request_record.h"
#include "tests/lookout_device/device_test_support.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vexa {
namespace {

using test::closeSequence;
using test::command;
using test::openSequence;
using test::operator+;

// Runs the link in the test's process and the driver as a program of its own. SetUp creates the
// link but starts no driver, so each test decides whether the driver is there before the first
// open.
class UsbDriverProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        m_link = std::make_unique<CUSBDriver>(m_bus, *m_devices);
        ASSERT_TRUE(m_link->Create(test::RecordingBus::MAIN_WINDOW));
    }

    void TearDown() override {
        // The link goes first, while the driver still runs, so its threads do not see the device
        // vanish during the teardown.
        m_link.reset();
        m_driver.reset();
        TempEnvironment::TearDown();
    }

    void startDriver() {
        // On a second call the new process is started before the old object is destroyed, so a
        // test that restarts the driver stops the old one first.
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver");
        ASSERT_TRUE(m_driver->serving());
    }

    // The main window's part: each reported device change is acted on, on this thread, until the link
    // has the device open.
    bool actOnDeviceChanges() {
        // The bus counts changes from the start of the test and does not reset, so the wait is for
        // a total: changes that have already arrived are worked through at once. A change may come
        // without the device being ready to open, hence up to ten attempts.
        for (int seen = 1; seen <= 10; ++seen) {
            if (!m_bus.waitForDeviceChanges(seen)) {
                return false;
            }
            m_link->OnDeviceChange();
            if (m_link->IsOpen()) {
                return true;
            }
        }
        return false;
    }

    void assignSlot(int slot, FunctionCode code) {
        activeRecord(*m_settings, slot).FunctionCode = static_cast<std::uint8_t>(code);
    }

    std::unique_ptr<platform::DeviceProvider> m_devices = platform::createSocketDeviceProvider();
    test::RecordingBus m_bus;
    std::unique_ptr<CUSBDriver> m_link;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<SettingsBlock> m_settings = std::make_unique<SettingsBlock>();
};

TEST_F(UsbDriverProcessTest, OpenCloseLockUnlockAndDeviceChangeSendExactlyTheirRequests) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    EXPECT_EQ(test::requestRecord(), openSequence(1));

    m_link->OnSessionChange(WTS_SESSION_LOCK);
    EXPECT_FALSE(m_link->IsOpen());
    EXPECT_EQ(test::requestRecord(), openSequence(1) + closeSequence(1));

    // The record is cumulative, so these three calls together may add just one open sequence,
    // numbered 2 because it is the second open this driver has seen.
    m_link->OnSessionChange(WTS_SESSION_UNLOCK);
    m_link->OnDeviceChange();
    m_link->OnDeviceChange();
    EXPECT_EQ(test::requestRecord(), openSequence(1) + closeSequence(1) + openSequence(2))
        << "device changes while open send nothing, and a reopen sends no mask";

    m_link->Close();
    EXPECT_EQ(test::requestRecord(), openSequence(1) + closeSequence(1) + openSequence(2) + closeSequence(2));
}

TEST_F(UsbDriverProcessTest, DriverStartedLaterIsOpenedOnItsDeviceChangeAndGetsTheMask) {
    // The download is registered before slot 0 is assigned. That the driver still ends up with key
    // 21 marked shows that the mask is built at the reopen, from the settings of that moment.
    DriverKeyDownload keys(*m_settings, *m_link);
    m_link->DownloadKeysOnReopen(keys);
    EXPECT_FALSE(m_link->Open(VEXA_DEVICE_PATH));
    assignSlot(0, FunctionCode::SINGLEKEY);

    startDriver();
    ASSERT_TRUE(actOnDeviceChanges());
    const std::vector<std::string> opened = {"1 IOCTL_SET_BLOCK in=52 out=0 ok",
                                             "1 IOCTL_SET_KEY_INFO in=255 out=0 ok"};
    EXPECT_EQ(test::requestRecord(), openSequence(1) + opened);
    EXPECT_EQ(command("mask"), "21\n");
    EXPECT_EQ(command("press 21"), "key 21 pressed: reported as 0x15\n");
    ASSERT_TRUE(m_bus.waitForWords(1));
    EXPECT_EQ(m_bus.words(), std::vector<std::uint32_t>{21});
}

TEST_F(UsbDriverProcessTest, MarkedKeysReachTheReceiverAndUnmarkedKeysDoNot) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    assignSlot(0, FunctionCode::DISABLE);
    assignSlot(29, FunctionCode::LOCK_PC);
    // Slots 0 and 29 give 21 and 84, and the lock flag adds 36 and 158.
    SendButtonSetting(*m_settings, *m_link, 1);
    EXPECT_EQ(command("mask"), "21 36 84 158\n");

    EXPECT_EQ(command("tap 22"), "key 22 pressed: typed by the keyboard itself\n"
                                 "key 22 released: typed by the keyboard itself\n");
    command("tap 21");
    command("press 158");
    command("word 0xBD");
    ASSERT_TRUE(m_bus.waitForWords(4));
    // The tap gives two words, the release being the key code with the top bit set: 21 |
    // 0x80000000 = 0x80000015. Key 22 is absent because it is not marked, and 0xBD arrives
    // although it is no key code in the mask.
    EXPECT_EQ(m_bus.words(), (std::vector<std::uint32_t>{21, 0x80000015, 158, 0xBD}));
}

TEST_F(UsbDriverProcessTest, BurstOfTenThousandEventsArrivesWholeAndInOrder) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    // The main window is busy: the service thread is held at the first word while the burst goes in.
    m_bus.setGateOpen(false);
    constexpr std::uint32_t BURST = 10000;
    for (std::uint32_t i = 0; i < BURST; ++i) {
        std::ostringstream word;
        // The sum is formed before it is streamed, so the words run from 0x10000 to 0x1270f. Each
        // is different, which makes a lost, repeated or swapped word visible.
        word << "word 0x" << std::hex << 0x10000 + i;
        ASSERT_EQ(command(word.str()).substr(0, 4), "word") << i;
    }
    const std::string status = command("status");
    const std::size_t count = status.find("; ");
    ASSERT_NE(count, std::string::npos) << status;
    // The number after the first "; " is the backlog. It has to be read while the gate is still
    // shut, since the service thread starts to drain it once the gate opens.
    EXPECT_GT(std::stoul(status.substr(count + 2)), 100u) << "the backlog exceeds the semaphore's maximum";
    m_bus.setGateOpen(true);
    ASSERT_TRUE(m_bus.waitForWords(BURST, std::chrono::seconds(60)));
    const auto words = m_bus.words();
    ASSERT_EQ(words.size(), BURST);
    for (std::uint32_t i = 0; i < BURST; ++i) {
        ASSERT_EQ(words[i], 0x10000 + i) << "at " << i;
    }
}

TEST_F(UsbDriverProcessTest, DriverThatDiesIsReopenedWhenItComesBack) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    m_driver->stop(true);
    EXPECT_FALSE(m_link->SetKeyInformation(KeyMask{}));
    // Returns no result to check; with the driver gone it only has to come back.
    SendButtonSetting(*m_settings, *m_link, 0);

    startDriver();
    ASSERT_TRUE(actOnDeviceChanges());
    // The record starts afresh with the new driver, so the open is number 1 again. No mask follows
    // because this test registers no download for reopening, and key 21 is reported only after the
    // explicit one below.
    EXPECT_EQ(test::requestRecord(), openSequence(1) + std::vector<std::string>{"1 IOCTL_SET_BLOCK in=52 out=0 ok"});
    assignSlot(0, FunctionCode::SINGLEKEY);
    SendButtonSetting(*m_settings, *m_link, 0);
    command("press 21");
    ASSERT_TRUE(m_bus.waitForWords(1));
    EXPECT_EQ(m_bus.words(), std::vector<std::uint32_t>{21});
}

// A killed driver leaves its socket behind, so no file change tells of its end: the open device going
// away is reported as a device change, and acting on it lets go of the key the driver reported down.
TEST_F(UsbDriverProcessTest, AKilledDriverIsReportedGoneAndTheKeyItHadDownIsLetGo) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    assignSlot(0, FunctionCode::SINGLEKEY);
    SendButtonSetting(*m_settings, *m_link, 0);
    command("press 21");
    ASSERT_TRUE(m_bus.waitForWords(1));
    m_driver->stop(true);
    ASSERT_TRUE(m_bus.waitForDeviceChanges(1));
    m_link->OnDeviceChange();
    EXPECT_FALSE(m_link->IsOpen());
    ASSERT_TRUE(m_bus.waitForWords(3));
    // Only the first word comes from the driver. The release and 0xFF97 are posted by the link
    // after the driver has died, so the receiver is not left with key 21 down.
    EXPECT_EQ(m_bus.words(), (std::vector<std::uint32_t>{21, 0x80000015, 0xFF97}));
}

TEST_F(UsbDriverProcessTest, SecondLinkCannotOpenTheDeviceTheFirstHolds) {
    startDriver();
    ASSERT_TRUE(m_link->Open(VEXA_DEVICE_PATH));
    // A bus of its own keeps the second link's messages out of the words checked for the first.
    test::RecordingBus otherBus;
    CUSBDriver other(otherBus, *m_devices);
    ASSERT_TRUE(other.Create(test::RecordingBus::MAIN_WINDOW));
    EXPECT_FALSE(other.Open(VEXA_DEVICE_PATH));
    EXPECT_FALSE(other.IsOpen());
    // The refused open must leave the first link working: its mask is still accepted and its key
    // still arrives.
    assignSlot(0, FunctionCode::SINGLEKEY);
    SendButtonSetting(*m_settings, *m_link, 0);
    command("press 21");
    ASSERT_TRUE(m_bus.waitForWords(1));
    // The key came through the semaphore page's ring: no read request.
    const std::vector<std::string> afterOpen = {"2 open refused: in use by 1", "1 IOCTL_SET_KEY_INFO in=255 out=0 ok"};
    EXPECT_EQ(test::requestRecord(), openSequence(1) + afterOpen);
}

} // namespace
} // namespace vexa
