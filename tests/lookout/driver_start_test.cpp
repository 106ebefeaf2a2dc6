#include "lookout/driver_start.h"
#include "tests/support/fake_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lookout starts the driver of its own installation only when no driver serves and no user unit will.
TEST(DriverStart, OnlyASessionWithoutDriverAndWithoutUserManagerGetsOneFromLookout) {
    const platform::InstallLayout layout{"/opt/vexa/bin", "/opt/vexa/lib", "/opt/vexa/share"};
    const struct {
        bool served;
        bool userManager;
        bool starts;
    } cases[] = {
        {false, false, true},
        {false, true, false},
        {true, false, false},
        {true, true, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.served ? "served" : "not served") +
                     (testCase.userManager ? ", user manager" : ", no user manager"));
        test::FakeShell shell;
        EXPECT_EQ(StartDriverIfNoneServes(shell, layout, {testCase.served, testCase.userManager}), testCase.starts);
        if (testCase.starts) {
            EXPECT_THAT(shell.started, ElementsAre(ElementsAre("/opt/vexa/bin/vexa-driver", "serve")));
        } else {
            EXPECT_THAT(shell.started, IsEmpty());
        }
    }
}

} // namespace
} // namespace vexa
