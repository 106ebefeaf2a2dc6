// Root running with another user's configuration or runtime folder (a session's environment kept by
// sudo) would leave folders and a store of root's there, after which that user's own programs fail:
// the programs refuse such a folder in one line and make nothing in it.

#include "tests/support/command_run.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace vexa {
namespace {

struct Outcome {
    int exitCode;
    std::string errors;
};

// Runs a built program and collects its standard error; one that runs on where it should have ended
// is stopped after 30 s.
Outcome runProgram(const std::string& commandLine) {
    const test::CommandRun run =
        test::runCommand("timeout 30 " + (test::binaryDir() / commandLine).string() + " 2>&1 >/dev/null");
    return {run.exitCode, run.output};
}

class ForeignFolderTest : public test::TempEnvironment {};

TEST_F(ForeignFolderTest, ProgramsRefuseAConfigurationOrRuntimeFolderOfAnotherUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    constexpr uid_t OTHER_USER = 4242;
    const struct {
        const char* commandLine;
        bool usesRuntime;
    } programs[] = {
        {"Lookout", true},
        {"vexa-driver serve", true},
        {"vexa-reg add HKCU\\\\Software\\\\Test /v Value /d 1 /f", false},
    };
    for (const auto& program : programs) {
        for (const std::filesystem::path& foreign : {configHome(), runtimeDir()}) {
            if (foreign == runtimeDir() && !program.usesRuntime) {
                continue;
            }
            SCOPED_TRACE(std::string(program.commandLine) + " with " + foreign.string());
            ASSERT_EQ(chown(foreign.c_str(), OTHER_USER, OTHER_USER), 0);
            const Outcome run = runProgram(program.commandLine);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.errors.find(foreign.string() + ", which belongs to another user\n"), std::string::npos)
                << run.errors;
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
            EXPECT_TRUE(std::filesystem::is_empty(foreign));
            ASSERT_EQ(chown(foreign.c_str(), geteuid(), getegid()), 0);
            std::filesystem::remove_all(configHome() / "vexa");
            std::filesystem::remove_all(runtimeDir() / "vexa");
        }
    }
}

} // namespace
} // namespace vexa
