#include "platform/device/device.h"
#include "platform/runtime/runtime_dir.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace vexa::platform {
namespace {

class RuntimeFolderTest : public test::TempEnvironment {
protected:
    // The second test sets TMPDIR to a folder below root(). Left in place, it would steer later
    // tests in this process to that folder.
    void TearDown() override {
        unsetenv("TMPDIR");
        TempEnvironment::TearDown();
    }
};

// Mode 0700: the owner may read, write and enter, and nobody else may do anything.
constexpr auto PRIVATE = std::filesystem::perms::owner_all;

TEST_F(RuntimeFolderTest, IsOnlyEverAFolderOfThisUser) {
    struct Case {
        const char* description;
        std::function<bool()> arrange; // false when it cannot be arranged here
        std::string problem;           // a part of the one line that says what is wrong
    };
    const std::filesystem::path vexa = runtimeDir() / "vexa";
    const Case cases[] = {
        {"the session's folder is missing",
         [&] { return setenv("XDG_RUNTIME_DIR", (root() / "missing").c_str(), 1) == 0; },
         "/missing/vexa cannot be created: No such file or directory"},
        {"a symbolic link to a folder of this user",
         [&] {
             std::filesystem::create_directory(root() / "elsewhere");
             std::filesystem::create_directory_symlink(root() / "elsewhere", vexa);
             return true;
         },
         "/vexa is a symbolic link, not a folder of this user"},
        {"a file", [&] { return static_cast<bool>(std::ofstream(vexa) << "x"); },
         "/vexa is a file, not a folder of this user"},
        {"a device folder that is a symbolic link",
         [&] {
             std::filesystem::create_directories(root() / "elsewhere");
             std::filesystem::create_directory(vexa);
             std::filesystem::create_directory_symlink(root() / "elsewhere", vexa / "devices");
             return true;
         },
         "/vexa/devices is a symbolic link, not a folder of this user"},
        {"another user's folder",
         [&] {
             std::filesystem::create_directory(vexa);
             // Only root can give a folder to another user.
             return chown(vexa.c_str(), geteuid() + 1, getegid()) == 0;
         },
         "/vexa belongs to another user"},
        {"the session's folder of another user",
         [&] { return chown(runtimeDir().c_str(), geteuid() + 1, getegid()) == 0; },
         "/vexa lies in " + runtimeDir().string() + ", which belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        if (!c.arrange()) {
            std::filesystem::remove_all(vexa);
            continue;
        }
        const PrivateFolder folder = deviceFolder();
        EXPECT_FALSE(folder.path);
        EXPECT_NE(folder.problem.find(c.problem), std::string::npos) << folder.problem;
        EXPECT_EQ(folder.problem.find('\n'), std::string::npos);
        EXPECT_FALSE(deviceDirectory());
        EXPECT_FALSE(deviceSocketPath("\\\\.\\StandardVexa"));
        EXPECT_FALSE(std::filesystem::exists(root() / "missing"));
        setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
        ASSERT_EQ(chown(runtimeDir().c_str(), geteuid(), getegid()), 0);
        std::filesystem::remove_all(vexa);
    }
}

TEST_F(RuntimeFolderTest, BusAndDeviceFoldersAreMadePrivateUnderOneRule) {
    std::filesystem::create_directory(runtimeDir() / "vexa");
    // A folder of this user that is open to everyone (0777) is not refused but tightened to 0700,
    // as the loop below checks.
    std::filesystem::permissions(runtimeDir() / "vexa", std::filesystem::perms::all);
    EXPECT_EQ(runtimeDirectory(), runtimeDir() / "vexa");
    EXPECT_EQ(deviceDirectory(), runtimeDir() / "vexa" / "devices");
    EXPECT_EQ(deviceSocketPath("\\\\.\\StandardVexa"), runtimeDir() / "vexa" / "devices" / "StandardVexa.sock");
    for (const auto& folder : {runtimeDir() / "vexa", runtimeDir() / "vexa" / "devices"}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), PRIVATE) << folder;
    }

    // Without a session folder, a folder of the user's own in the temporary folder holds both.
    unsetenv("XDG_RUNTIME_DIR");
    const std::filesystem::path temporary = root() / "tmp";
    std::filesystem::create_directory(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    // The user id in the name keeps users of one temporary folder apart: user 1000 gets vexa-1000,
    // with "vexa" and "vexa/devices" below it, all three private.
    const std::filesystem::path own = temporary / ("vexa-" + std::to_string(geteuid()));
    EXPECT_EQ(runtimeDirectory(), own / "vexa");
    EXPECT_EQ(deviceDirectory(), own / "vexa" / "devices");
    for (const auto& folder : {own, own / "vexa", own / "vexa" / "devices"}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), PRIVATE) << folder;
    }
}

} // namespace
} // namespace vexa::platform
