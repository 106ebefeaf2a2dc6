/*
 * Checks which command StartDriverIfNoneServes starts for each mix of a served device and a user
 * manager. A fake shell records the commands, and the returned bool has to be true exactly when
 * one was started.
 */
#include "lookout/driver_start.h"
#include "tests/support/fake_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A served device is left alone; else the user manager starts the unit, or Lookout its own driver.
TEST(DriverStart, AMissingDriverIsStartedByTheUserManagerOrElseFromTheInstallation) {
    const platform::InstallLayout layout{"/opt/vexa/bin", "/opt/vexa/lib", "/opt/vexa/share"};
    const struct {
        bool served;
        bool userManager;
        std::vector<std::string> started;
    } cases[] = {
        {false, false, {"/opt/vexa/bin/vexa-driver", "serve"}},
        {false, true, {"systemctl", "--user", "start", "vexa-driver.service"}},
        {true, false, {}},
        {true, true, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.served ? "served" : "not served") +
                     (testCase.userManager ? ", user manager" : ", no user manager"));
        // A new shell for each case keeps the commands of earlier cases out of `started`.
        test::FakeShell shell;
        const bool asked = StartDriverIfNoneServes(shell, layout, {testCase.served, testCase.userManager});
        EXPECT_EQ(asked, !testCase.started.empty());
        if (asked) {
            // One element is expected, the whole command with its arguments, so a second start,
            // such as a fallback after the user manager, would fail here.
            EXPECT_THAT(shell.started, ElementsAre(testCase.started));
        } else {
            EXPECT_THAT(shell.started, IsEmpty());
        }
    }
}

} // namespace
} // namespace vexa
