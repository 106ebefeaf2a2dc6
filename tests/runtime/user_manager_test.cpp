#include "platform/runtime/user_manager.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace vexa::platform {
namespace {

class UserManagerTest : public test::TempEnvironment {};

// The manager is known by its listening socket; a file of that name, or none, is no manager.
TEST_F(UserManagerTest, IsKnownByItsPrivateSocketInTheRuntimeFolder) {
    EXPECT_FALSE(userManagerRuns());
    const std::filesystem::path folder = runtimeDir() / "systemd";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "private") << "not a socket";
    EXPECT_FALSE(userManagerRuns());

    std::filesystem::remove(folder / "private");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder / "private").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(userManagerRuns());
    close(listener);

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(userManagerRuns()) << "without a runtime folder there is no session manager to ask";
}

} // namespace
} // namespace vexa::platform
