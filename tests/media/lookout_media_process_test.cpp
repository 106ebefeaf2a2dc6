/*
 * Runs the built Lookout process on a private session bus with two fake players and follows a
 * media key press from end to end. The settings are stored first, then the process starts with
 * environment variables that name the bus and a file to record its input in. Presses are posted to
 * its window, and the outcome is read from files: the players' call logs while they run, the input
 * record once they are stopped.
 */
#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/desktop/spawned_server.h"
#include "tests/support/file_lines.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gmock/gmock.h>

#include <chrono>
#include <memory>

namespace vexa::test {
namespace {

using namespace platform;
using ::testing::Contains;
using ::testing::ContainsRegex;
using ::testing::Each;
using ::testing::Eq;
using ::testing::IsEmpty;

// Belongs to record 29, which the test gives the PLAYPAUSE function; if one changes, the other has
// to follow.
constexpr std::uint32_t PLAYPAUSE_WORD = 84; // slot 29

// Waits up to ten seconds for `done`, letting this process's bus deliver meanwhile.
template <typename Condition>
bool waitFor(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the deadline is looked at and again on each round, so a
    // condition that posts a press posts one about every 20 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// The real Lookout on a session bus of the test's own, with a new store (MediaOption 0) and the
// PLAYPAUSE function on the key of word 84.
class LookoutMediaProcessTest : public TempEnvironment {};

TEST_F(LookoutMediaProcessTest, ThePlayPauseKeyOfARunningLookoutReachesThePlayingPlayerElseTapsTheMediaKey) {
    if (!SpawnedServer::installed("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // Declared first and so destroyed last: the bus object outlives the players and the Lookout
    // process, also when a failed ASSERT returns early.
    SpawnedServer sessionBus;
    const std::string address =
        sessionBus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    SpawnedServer alpha;
    SpawnedServer beta;
    const auto log = [this](const std::string& name) { return root() / (name + ".calls"); };
    const std::string fake = (binaryDir() / "fake_mpris_player").string();
    ASSERT_EQ(alpha.start(fake, {address, "alpha", "Alpha", "Paused", log("alpha").string(), "{fd}"}), "ready");
    ASSERT_EQ(beta.start(fake, {address, "beta", "Beta", "Playing", log("beta").string(), "{fd}"}), "ready");

    auto settings = std::make_unique<SettingsBlock>();
    activeRecord(*settings, 29).FunctionCode = static_cast<std::uint8_t>(FunctionCode::PLAYPAUSE);
    saveImage(*settings, *Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadWrite));

    const std::filesystem::path keys = root() / "keys.log";
    QProcess lookout;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
    environment.insert("VEXA_INPUT", QString::fromStdString("record:" + keys.string()));
    environment.insert("VEXA_SHELL", QString::fromStdString("record:" + (root() / "shell.log").string()));
    lookout.setProcessEnvironment(environment);
    lookout.start(QString::fromStdString((binaryDir() / "Lookout").string()), {});
    ASSERT_TRUE(lookout.waitForStarted());

    QtLoop loop;
    SocketBus bus(loop);
    WindowHandle window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE)) != 0; }));
    // Until Lookout has heard of the players, a press taps the media key instead; it is pressed until one
    // reaches a player.
    EXPECT_TRUE(waitFor([&] {
        bus.postMessage(window, UM_DEVICE_EVENT, PLAYPAUSE_WORD, 0);
        return !linesOf(log("beta")).empty();
    }));
    // How many presses got through is open, so each line is checked instead of a count. The first
    // one pauses beta; alpha is paused too, but beta changed last and stays the target.
    EXPECT_THAT(linesOf(log("beta")), Each(Eq("PlayPause")));
    EXPECT_THAT(linesOf(log("alpha")), IsEmpty());

    alpha.stop();
    beta.stop();
    // Taps from before the players were known may already be recorded, so only growth counts: from
    // 4 lines, the wait ends at 6.
    const std::size_t tapped = linesOf(keys).size();
    EXPECT_TRUE(waitFor([&] {
        bus.postMessage(window, UM_DEVICE_EVENT, PLAYPAUSE_WORD, 0);
        return linesOf(keys).size() >= tapped + 2;
    }));
    EXPECT_THAT(linesOf(keys), Contains(ContainsRegex(" key 0xB3 0x00 1$")));

    bus.postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0);
    if (!lookout.waitForFinished(10000)) {
        // kill() does not wait for the end, so a second wait follows before the QProcess is
        // destroyed.
        lookout.kill();
        lookout.waitForFinished();
    }
}

} // namespace
} // namespace vexa::test
