// Every test starts in the suite's own environment, so that a run from a desktop's terminal behaves as one
// on a machine without a desktop: nothing of the caller's session may reach a test.

#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vexa::test {
namespace {

TEST(TestEnvironment, HoldsNothingOfTheCallersSession) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_DATA_DIRS", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP", "VEXA_INPUT",
                             "VEXA_SHELL", "VEXA_MACHINE_REGISTRY"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::getenv(name), nullptr);
    }
    // A session bus where none listens: left unset, a program given a display would launch one for it.
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(session, nullptr);
    EXPECT_STREQ(session, "unix:path=/nonexistent/vexa-no-session-bus");
    // Without XDG folders, the defaults below the home folder must not be the caller's either.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::filesystem::path(home), binaryDir().parent_path() / "test-home");
}

} // namespace
} // namespace vexa::test
