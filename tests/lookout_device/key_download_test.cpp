/*
 * Follows a key assignment from the settings to the device. buildKeyMask turns the current layer's
 * function codes into one byte per key code, slotOfKeyCode leads from a reported word back to a
 * slot, and SendButtonSetting passes the mask through CUSBDriver to a fake device that records
 * requests. The mask tests need only a SettingsBlock; the download tests also need Create and, for
 * a request to appear, Open.
 */
#include "common/keyboard/key_code_tables.h"
#include "common/settings/function_catalogue.h"
#include "lookout/key_download.h"
#include "platform/device/device_fake.h"
#include "tests/lookout_device/device_test_support.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Lists the marked entries in ascending order, so a test can state a mask as a few key codes. Each
// byte must be 0 or 1; a larger one fails the test but is still listed.
std::vector<int> markedEntries(const KeyMask& mask) {
    std::vector<int> entries;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        EXPECT_LE(mask[i], 1) << "entry " << i;
        if (mask[i] != 0) {
            entries.push_back(static_cast<int>(i));
        }
    }
    return entries;
}

class KeyDownload : public ::testing::Test {
protected:
    void assign(int slot, std::uint8_t code) { activeRecord(*m_settings, slot).FunctionCode = code; }

    std::unique_ptr<SettingsBlock> m_settings = std::make_unique<SettingsBlock>();
};

TEST_F(KeyDownload, EmptyLayerMarksNothing) {
    EXPECT_EQ(buildKeyMask(*m_settings, 0), KeyMask{});
}

TEST_F(KeyDownload, SlotsMarkTheirKeyCodeInTheTableOfTheLanguage) {
    struct Row {
        std::uint32_t language;
        int slot;
        std::vector<int> expected;
    };
    // Slot 0 is key code 21 in language 0 and 84 in languages 1 and 2, while 3 and 0xFFFFFFFF give
    // the same result as 0. Slot 109 has no key code in languages 0 and 2, and assigning it marks
    // entry 0.
    const Row rows[] = {
        {0, 0, {21}},  {1, 0, {84}},   {2, 0, {84}},  {3, 0, {21}},  {0xFFFFFFFF, 0, {21}}, {0, 29, {84}},
        {1, 29, {27}}, {2, 29, {137}}, {0, 109, {0}}, {2, 109, {0}}, {1, 93, {158}},        {0, 107, {39}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "Language " << row.language << " slot " << row.slot);
        // A new block for each row, or the slot assigned by the row before would add a second
        // mark.
        m_settings = std::make_unique<SettingsBlock>();
        m_settings->Language = row.language;
        assign(row.slot, static_cast<std::uint8_t>(FunctionCode::SINGLEKEY));
        EXPECT_EQ(markedEntries(buildKeyMask(*m_settings, 0)), row.expected);
    }
}

TEST_F(KeyDownload, EveryNonZeroCodeMarksAndNoneDoesNot) {
    // Slot 0 gets code 0, so its entry 21 is missing from the result. Slots 1 to 6 are all marked,
    // DISABLE included: the mask says that a key has a function, not which one.
    const std::uint8_t codes[] = {0, static_cast<std::uint8_t>(FunctionCode::DISABLE), 3, 23, 40, 90, 255};
    for (int slot = 0; slot < 7; ++slot) {
        assign(slot, codes[slot]);
    }
    EXPECT_EQ(markedEntries(buildKeyMask(*m_settings, 0)), (std::vector<int>{24, 32, 35, 37, 61, 85}));
}

TEST_F(KeyDownload, OnlyTheCurrentLayerOfTheActiveProfileCounts) {
    // Three different slots are assigned, so a wrong choice of profile or layer shows as a
    // different entry: slot 1 gives 24, slot 2 would give 32 and slot 3 would give 35.
    m_settings->ProfileCurrent = 4;
    m_settings->Profiles[4].Keymap = 2;
    m_settings->Profiles[4].Buttons[2][1].FunctionCode = 1;
    m_settings->Profiles[4].Buttons[0][2].FunctionCode = 1;
    m_settings->Profiles[0].Buttons[0][3].FunctionCode = 1;
    EXPECT_EQ(markedEntries(buildKeyMask(*m_settings, 0)), std::vector<int>{24});
}

TEST_F(KeyDownload, LockFlagAddsTheLockEntriesToTheLayersMarks) {
    assign(0, 1);
    EXPECT_EQ(markedEntries(buildKeyMask(*m_settings, 1)), (std::vector<int>{21, 36, 158}));
    // A flag with only its top bit set must work like 1, which a signed or narrowed comparison
    // would miss.
    EXPECT_EQ(markedEntries(buildKeyMask(*m_settings, 0x80000000)), (std::vector<int>{21, 36, 158}));
}

TEST(KeyCodeTables, MapReportedWordsBackToTheFirstSlot) {
    struct Row {
        std::uint32_t language;
        std::uint32_t word;
        int slot;
    };
    // The word is compared whole: 21 with the top bit set, or with 0x100 added, finds no slot
    // although its low byte is 21. Word 0 gives -1 even though some slots have code 0 in the
    // table.
    const Row rows[] = {
        {1, 84, 0},
        {0, 84, 29},
        {0, 21, 0},
        {2, 137, 29},
        {1, 137, -1},
        {0, 0, -1},
        {0, 21 | 0x80000000, -1},
        {0, 0xBD, -1},
        {0, 0xFF97, -1},
        {0, 0x100 + 21, -1},
        {0, 39, 107},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(slotOfKeyCode(row.language, row.word), row.slot)
            << "Language " << row.language << " word " << std::hex << row.word;
    }
}

TEST(KeyCodeTables, EveryCodeIsAKeyCodeAndOnlyTheMissingSlotsAreZero) {
    for (std::uint32_t language : {0u, 1u, 2u}) {
        const KeyCodeTable& table = keyCodeTableFor(language);
        int zeros = 0;
        for (std::uint8_t code : table) {
            EXPECT_LE(code, 158);
            zeros += code == 0 ? 1 : 0;
        }
        // Slots without a key in a language hold 0, and their number differs between the tables:
        // 2, 5 and 1 for languages 0, 1 and 2.
        EXPECT_EQ(zeros, language == 0 ? 2 : language == 1 ? 5 : 1) << "Language " << language;
    }
}

class SendButtonSettingTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        m_driver = std::make_unique<CUSBDriver>(m_bus, m_devices);
        ASSERT_TRUE(m_driver->Create(0));
        // Create asks for real-time scheduling, which the test's missing system bus refuses in one line.
        m_debug.clear();
    }
    void TearDown() override {
        m_driver.reset();
        TempEnvironment::TearDown();
    }

    // Picks out the mask downloads, so the tests need not know what else opening the device
    // requests.
    std::vector<platform::FakeRequest> maskRequests() const {
        std::vector<platform::FakeRequest> masks;
        for (const auto& request : m_devices.requests()) {
            if (request.code == IOCTL_SET_KEY_INFO) {
                masks.push_back(request);
            }
        }
        return masks;
    }

    // The capture comes first so that it is in place before the link exists and outlasts it. The
    // link is declared after the devices and the bus it is given.
    test::DebugCapture m_debug;
    platform::FakeDeviceProvider m_devices;
    test::RecordingBus m_bus;
    std::unique_ptr<CUSBDriver> m_driver;
    std::unique_ptr<SettingsBlock> m_settings = std::make_unique<SettingsBlock>();
};

TEST_F(SendButtonSettingTest, EmptyLayerDownloads255ZeroBytes) {
    ASSERT_TRUE(m_driver->Open(VEXA_DEVICE_PATH));
    m_debug.clear();
    SendButtonSetting(*m_settings, *m_driver, 0);
    const auto masks = maskRequests();
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].input, std::vector<std::uint8_t>(255, 0));
    EXPECT_EQ(masks[0].outputSize, 0u);
    const auto lines = m_debug.lines();
    // The first line is written by SendButtonSetting itself, the second only when the mask goes to
    // an open device.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("SendButtonSetting information! pBuffer = "));
    EXPECT_TRUE(lines[1].starts_with("Set Key information! pBuffer = "));
}

TEST_F(SendButtonSettingTest, LockEntriesLastUntilTheNextDownload) {
    ASSERT_TRUE(m_driver->Open(VEXA_DEVICE_PATH));
    activeRecord(*m_settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::LOCK_PC);
    SendButtonSetting(*m_settings, *m_driver, 1);
    // Slot 0 still holds LOCK_PC, but the flag is now 0. Each download carries a complete new
    // mask, so 36 and 158 disappear and only 21 stays.
    SendButtonSetting(*m_settings, *m_driver, 0);
    const auto masks = maskRequests();
    ASSERT_EQ(masks.size(), 2u);
    KeyMask first{};
    KeyMask second{};
    std::copy(masks[0].input.begin(), masks[0].input.end(), first.begin());
    std::copy(masks[1].input.begin(), masks[1].input.end(), second.begin());
    EXPECT_EQ(markedEntries(first), (std::vector<int>{21, 36, 158}));
    EXPECT_EQ(markedEntries(second), std::vector<int>{21});
}

TEST_F(SendButtonSettingTest, WithTheDeviceClosedOnlyTheDebugLineIsWritten) {
    activeRecord(*m_settings, 0).FunctionCode = 1;
    SendButtonSetting(*m_settings, *m_driver, 1);
    EXPECT_TRUE(m_devices.requests().empty());
    const auto lines = m_debug.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("SendButtonSetting information! pBuffer = "));
    ASSERT_TRUE(m_driver->Open(VEXA_DEVICE_PATH));
    EXPECT_TRUE(maskRequests().empty()) << "nothing was remembered for the next open";
}

} // namespace
} // namespace vexa
