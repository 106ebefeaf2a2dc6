#include "tests/support/temp_environment.h"

#include "platform/runtime/install_layout.h"

#include <unistd.h>

#include <cstdlib>

namespace vexa::test {

namespace {

// A variable that is set but empty counts as unset, so the fallback applies.
std::filesystem::path environmentPath(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

} // namespace

void TempEnvironment::SetUp() {
    // mkdtemp writes the final name over the X characters in this buffer, so the root can be taken
    // from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    std::filesystem::create_directories(configHome());
    std::filesystem::create_directories(runtimeDir());
    std::filesystem::create_directories(machineRegistry().parent_path());
    std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
    setenv("VEXA_MACHINE_REGISTRY", machineRegistry().c_str(), 1);
}

void TempEnvironment::TearDown() {
    // With an error code the removal reports a failure here instead of throwing out of the
    // teardown.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::filesystem::path binaryDir() {
    return environmentPath("VEXA_BIN_DIR", VEXA_BIN_DIR_DEFAULT);
}

std::filesystem::path libraryDir() {
    return platform::layoutUnder(platform::rootOfProgramFolder(binaryDir())).libraries;
}

std::filesystem::path dataDir() {
    return platform::layoutUnder(platform::rootOfProgramFolder(binaryDir())).data;
}

std::filesystem::path sourceDir() {
    return environmentPath("VEXA_SOURCE_DIR", VEXA_SOURCE_DIR_DEFAULT);
}

} // namespace vexa::test
