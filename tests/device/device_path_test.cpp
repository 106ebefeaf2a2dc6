/*
 * Checks how device names become socket paths, which rights the device folders get and how the
 * driver's command line reads numbers. The path tests run in a temporary environment, because the
 * expected paths lie under its runtimeDir(); the number test needs none.
 */
#include "driver/driver_commands.h"
#include "platform/device/device.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

class DevicePath : public test::TempEnvironment {};

TEST_F(DevicePath, MapsDeviceNamesToSocketsInTheDeviceFolderOnly) {
    const auto devices = runtimeDir() / "vexa" / "devices";
    EXPECT_EQ(platform::deviceSocketPath("\\\\.\\StandardVexa"), devices / "StandardVexa.sock");
    EXPECT_EQ(platform::deviceSocketPath("\\\\.\\Other_1-a"), devices / "Other_1-a.sock");
    for (const char* refused : {"StandardVexa", "\\\\.\\", "\\\\.\\..", "\\\\.\\a/b", "\\\\.\\a\\b", "\\\\?\\x",
                                "\\\\.\\Name.sock", "/tmp/x"}) {
        EXPECT_EQ(platform::deviceSocketPath(refused), std::nullopt) << refused;
    }
    // Valid characters are not enough, as the length is limited as well.
    EXPECT_EQ(platform::deviceSocketPath("\\\\.\\" + std::string(65, 'a')), std::nullopt);
}

TEST_F(DevicePath, DeviceFolderIsPrivateToTheUser) {
    const auto directory = platform::deviceDirectory().value();
    EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(directory.parent_path()).permissions(), std::filesystem::perms::owner_all);
}

TEST(DriverCommandNumbers, AreDecimalOrPrefixedHexAndFitThirtyTwoBits) {
    struct Row {
        const char* text;
        bool hexadecimal;
        std::optional<std::uint32_t> value;
    };
    // The flag only decides how bare digits are read: 0x1e is 16 + 14 = 30 even without it.
    // 100000000 in hexadecimal is 2^32, one more than fits.
    const Row rows[] = {
        {"30", false, 30},
        {"0x1e", false, 30},
        {"BD", true, 0xBD},
        {"0xFF97", true, 0xFF97},
        {"ffffffff", true, 0xFFFFFFFF},
        {"100000000", true, std::nullopt},
        {"", false, std::nullopt},
        {"0x", false, std::nullopt},
        {"-1", false, std::nullopt},
        {"30 ", false, std::nullopt},
        {"3a", false, std::nullopt},
        {"zz", true, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(driver::parseNumber(row.text, row.hexadecimal), row.value) << '"' << row.text << '"';
    }
}

} // namespace
} // namespace vexa
