#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vexa::test {

// Gives a test its own XDG_CONFIG_HOME, XDG_RUNTIME_DIR and machine store path, all inside one
// fresh temporary folder that is removed afterwards, so tests never touch the user's settings and
// can run in parallel.
class TempEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path configHome() const { return m_root / "config"; }
    std::filesystem::path runtimeDir() const { return m_root / "runtime"; }
    std::filesystem::path machineRegistry() const { return m_root / "machine" / "registry.sqlite3"; }

private:
    std::filesystem::path m_root;
};

// Folder of the built programs (Lookout, vexa-driver, ...), as CTest passes it.
std::filesystem::path binaryDir();

// The build's library folder (OSD, HookBox.so) and data folder (Strings.xml, Skins/), found through the
// installation layout from binaryDir().
std::filesystem::path libraryDir();
std::filesystem::path dataDir();

// Folder of the source tree, for test data.
std::filesystem::path sourceDir();

} // namespace vexa::test
