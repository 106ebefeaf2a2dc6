/*
 * Checks how RegPathKey finds a root and a key from a path text, and which stored values GetString
 * gives back. Tests put raw bytes into the fixture's machine and user registries with write, using
 * text for well-formed strings, and read builds a fresh RegPathKey over both roots for its lookup.
 */
#include "platform/text/code_page.h"
#include "tests/dispatch/dispatch_fixture.h"

#include <gmock/gmock.h>

namespace vexa::test {
namespace {

using namespace platform;

class RegPathKeyTest : public DispatchFixture {
protected:
    // Type and bytes are passed through unchecked, so malformed values can be stored too. A failed
    // ASSERT leaves only this helper, and the test goes on.
    void write(Registry& registry, const std::string& key, const std::string& name, std::uint32_t type,
               std::vector<std::uint8_t> bytes) {
        ASSERT_TRUE(registry.openKey(key, OpenMode::Create)->writeValue(name, type, bytes));
    }

    // Gives UTF-16 bytes, low byte first, with the ending zero unit included: "ab" becomes 61 00
    // 62 00 00 00.
    static std::vector<std::uint8_t> text(const std::string& value) {
        std::vector<std::uint8_t> bytes;
        for (char16_t unit : utf8ToUtf16(value) + u'\0') {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return bytes;
    }

    std::string read(const std::string& path, const std::string& name) {
        return RegPathKey(RegistryRoots{*machine, *user}, path).GetString(name);
    }
};

TEST_F(RegPathKeyTest, TheFirstComponentNamesTheRootInAnyCaseAndOtherPathsAreTheMachines) {
    write(*machine, "Software\\Player", "", REG_SZ, text("machine"));
    write(*user, "Software\\Player", "", REG_SZ, text("user"));
    write(*machine, "Software\\Classes\\Player.File", "", REG_SZ, text("machine class"));
    write(*machine, "Software\\Classes\\Shared", "", REG_SZ, text("machine shared"));
    write(*user, "Software\\Classes\\Shared", "", REG_SZ, text("user shared"));
    write(*machine, "System\\CurrentControlSet\\Hardware Profiles\\Current\\Display", "", REG_SZ, text("config"));
    // HKEY_CLASSES_ROOT is a merged view: Shared exists in both registries and the user's wins,
    // while Player.File is found in the machine's. HKEY_CURRENT_CONFIG leads to the Current
    // hardware profile under System.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Software\\Player", "machine"},
        {"HKEY_LOCAL_MACHINE\\Software\\Player", "machine"},
        {"hkey_local_machine\\Software\\Player", "machine"},
        {"HKEY_CURRENT_USER\\Software\\Player", "user"},
        {"Hkey_Current_User\\Software\\Player", "user"},
        {"HKEY_CLASSES_ROOT\\Player.File", "machine class"},
        {"HKEY_CLASSES_ROOT\\Shared", "user shared"},
        {"HKEY_CURRENT_CONFIG\\Display", "config"},
        {"HKEY_USERS\\Software\\Player", ""},
        {"Software\\Missing", ""},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(read(testCase.path, ""), testCase.expected);
    }
}

TEST_F(RegPathKeyTest, OnlyStringsThatFitTheBufferAreRead) {
    // With the ending zero, 259 characters take 260 units and just fit. One more makes 261, and
    // that string is refused whole, not cut.
    const std::string fits(259, 'p');
    write(*machine, "Key", "fits", REG_SZ, text(fits));
    write(*machine, "Key", "long", REG_SZ, text(fits + "p"));
    write(*machine, "Key", "number", REG_DWORD, {1, 0, 0, 0});
    // Type 2 is REG_EXPAND_SZ; its text comes back with %HOME% unexpanded, so expansion is left to
    // the caller.
    write(*machine, "Key", "expandable", 2, text("%HOME%/x"));
    write(*machine, "Key", "unterminated", REG_SZ, {'a', 0, 'b', 0});
    // Three bytes are one whole unit and a half; the half is dropped and "a" remains.
    write(*machine, "Key", "odd", REG_SZ, {'a', 0, 'b'});
    EXPECT_EQ(read("Key", "fits"), fits);
    EXPECT_EQ(read("Key", "long"), "");
    EXPECT_EQ(read("Key", "number"), "");
    EXPECT_EQ(read("Key", "expandable"), "%HOME%/x");
    EXPECT_EQ(read("Key", "unterminated"), "ab");
    EXPECT_EQ(read("Key", "odd"), "a");
    EXPECT_EQ(read("Key", "missing"), "");
}

} // namespace
} // namespace vexa::test
