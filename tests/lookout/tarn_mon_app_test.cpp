/*
 * Checks the start of the shell: how its command line is read and how a second instance behaves
 * while the first one runs. Two app objects share one virtual loop and one local bus, each with
 * its own recorder, so the tests can tell which instance called a service. The second instance is
 * run from inside the first one's loop, and a posted exit command then ends the first.
 */
#include "lookout/lookout_ids.h"
#include "lookout/tarn_mon_app.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/lookout/recording_services.h"
#include "tests/support/temp_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;
using ::testing::Contains;
using ::testing::IsEmpty;

// Only the first character counts, so "12" is accepted while "01" and " 1" are not.
TEST(CommandLineTest, OnlyALeadingOneAsksForWorkbench) {
    const struct {
        const char* commandLine;
        bool startConfiguration;
    } cases[] = {
        {"1", true}, {"12", true}, {"1 --anything", true}, {"", false}, {"01", false}, {" 1", false}, {"2", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CTarnMonApp::IsStartConfiguration(testCase.commandLine), testCase.startConfiguration)
            << '"' << testCase.commandLine << '"';
    }
}

// Both instances share one bus and one loop here; what keeps the second from making a window is the
// session mutex alone.
class SingleInstanceTest : public test::TempEnvironment {
protected:
    // Runs a first instance; while it runs, `during` is called on its loop, then the exit entry ends it.
    void runFirstInstance(const std::function<void()>& during) {
        CTarnMonApp first(bus, loop, firstServices.services(), test::OPT_LAYOUT);
        // Posted before Run, so it waits until Run drives the loop; by then the first window
        // exists and can be found by its title.
        loop.post([&] {
            during();
            bus.postMessage(bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE), WM_COMMAND, ID_TRAY_EXIT, 0);
        });
        EXPECT_EQ(first.Run(""), 0);
    }

    int runSecondInstance(const char* commandLine) {
        CTarnMonApp second(bus, loop, secondServices.services(), test::OPT_LAYOUT);
        const int code = second.Run(commandLine);
        // Having no window is the sign that this instance stopped at the mutex.
        EXPECT_EQ(second.mainWindow(), nullptr);
        return code;
    }

    VirtualLoop loop;
    LocalBus bus{loop};
    test::RecordingServices firstServices;
    test::RecordingServices secondServices;
};

TEST_F(SingleInstanceTest, SecondStartWithOneMakesTheFirstStartWorkbench) {
    runFirstInstance([&] {
        // Drops the lines of the first instance's own start, so that what follows is caused by the
        // second start alone.
        firstServices.take();
        EXPECT_EQ(runSecondInstance("1"), 0);
        // Lets the first instance handle what the second one sent before the exit command is
        // posted.
        loop.runUntilIdle();
        EXPECT_THAT(firstServices.take(), testing::ElementsAre("StartProgram /opt/vexa/bin/Workbench"));
    });
    EXPECT_THAT(secondServices.calls, IsEmpty());
}

TEST_F(SingleInstanceTest, SecondStartWithoutOneChangesNothing) {
    runFirstInstance([&] {
        firstServices.take();
        EXPECT_EQ(runSecondInstance("01"), 0);
        loop.runUntilIdle();
        EXPECT_THAT(firstServices.take(), IsEmpty());
    });
    EXPECT_THAT(secondServices.calls, IsEmpty());
}

TEST_F(SingleInstanceTest, TheMutexIsFreeAgainOnceTheFirstInstanceEnded) {
    runFirstInstance([] {});
    runFirstInstance([] {});
    // The calls of both runs add up because nothing takes them; a second run stopped by the mutex
    // would leave the count at 1.
    EXPECT_THAT(firstServices.calls, Contains("RegisterSessionNotification").Times(2));
}

} // namespace
} // namespace vexa
