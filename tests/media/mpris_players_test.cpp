/*
 * Checks how MprisPlayers picks a player and sends it calls, with fake player processes on a
 * private session bus. A test starts players, calls watch() to connect, and judges the outcome by
 * what MprisPlayers reports and by the calls the fakes logged. Messages and log lines come from
 * other processes at their own pace, so such checks poll through until(), which also runs the
 * event loop. The fakes leave property reads out of their logs, so the watch's own queries do not
 * show up there.
 */
#include "platform/media/mpris_players.h"
#include "tests/desktop/spawned_server.h"
#include "tests/support/file_lines.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace vexa::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test case starts its own session bus and its own players on it.
class MprisPlayersTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        test::TempEnvironment::SetUp();
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        m_address = m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
        ASSERT_FALSE(m_address.empty()) << "dbus-daemon did not start";
    }

    // Also runs when SetUp skipped or failed, with m_players still null. The connection has to be
    // dropped by name: connectToBus() hands back an existing connection of the same name, so the
    // next test would otherwise get this test's bus.
    void TearDown() override {
        m_players.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("lookout"));
        test::TempEnvironment::TearDown();
    }

    // A fake player "org.mpris.MediaPlayer2.<name>" with the playback status `status`.
    void startPlayer(const std::string& name, const std::string& status, bool silent = false) {
        auto& player = m_fakes.emplace_back(std::make_unique<test::SpawnedServer>());
        std::vector<std::string> arguments = {m_address, name, "Fake " + name, status, log(name).string(), "{fd}"};
        if (silent) {
            arguments.emplace_back("silent");
        }
        // A failed ASSERT leaves only this helper, not the test that called it. The fake reports
        // "ready" after it has taken its bus name, so a watch started later can find it.
        ASSERT_EQ(player->start((test::binaryDir() / "fake_mpris_player").string(), arguments), "ready");
    }

    void watch() {
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(m_address), QStringLiteral("lookout"));
        ASSERT_TRUE(bus.isConnected());
        m_players = std::make_unique<MprisPlayers>(bus);
    }

    std::filesystem::path log(const std::string& name) const { return root() / (name + ".calls"); }

    // Lets the watch take in what the bus says until `condition` holds.
    static bool until(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition that comes true just at the deadline
        // still counts.
        return condition();
    }

    // An empty name asks for the current player, which is answered with its full bus name.
    bool current(const std::string& name) {
        const QString busName = QString::fromStdString("org.mpris.MediaPlayer2." + name);
        return until([&] { return m_players->playerFor({}) == busName; });
    }

    // A fake logs a call before it acts on it, so the change of status may reach the watch later
    // than this returns.
    bool calls(const std::string& name, std::size_t count) {
        return until([&] { return test::linesOf(log(name)).size() >= count; });
    }

    std::string m_address;
    test::SpawnedServer m_bus;
    std::vector<std::unique_ptr<test::SpawnedServer>> m_fakes;
    std::unique_ptr<MprisPlayers> m_players;
};

TEST_F(MprisPlayersTest, EachFunctionCallsItsMethodOnTheNamedPlayerOnly) {
    startPlayer("alpha", "Stopped");
    startPlayer("beta.instance4711", "Stopped");
    watch();
    // Both names must be known first, since a command to an unknown player returns false and sends
    // nothing.
    ASSERT_TRUE(until([&] { return m_players->running().size() == 2; }));
    for (const MediaAction action :
         {MediaAction::PlayPause, MediaAction::Stop, MediaAction::Previous, MediaAction::Next}) {
        EXPECT_TRUE(m_players->command(action, "beta"));
    }
    EXPECT_TRUE(m_players->raise("beta"));
    EXPECT_FALSE(m_players->command(MediaAction::Next, "bet")) << "a name is matched whole";
    EXPECT_FALSE(m_players->command(MediaAction::Next, "gamma"));
    // Four commands and one raise make five lines, and they keep their order because all go over
    // one connection.
    ASSERT_TRUE(calls("beta.instance4711", 5));
    EXPECT_THAT(test::linesOf(log("beta.instance4711")), ElementsAre("PlayPause", "Stop", "Previous", "Next", "Raise"));
    EXPECT_THAT(test::linesOf(log("alpha")), IsEmpty());
    // The entry comes from the player's answer to a property query, hence the wait; the fake gives
    // its whole name, instance suffix included.
    EXPECT_TRUE(until([&] { return m_players->desktopEntry("beta") == "beta.instance4711"; }));
}

TEST_F(MprisPlayersTest, TheCurrentPlayerIsThePlayingOneElseTheLatestToChangeElseTheFirst) {
    startPlayer("alpha", "Paused");
    startPlayer("beta", "Playing");
    watch();
    EXPECT_TRUE(current("beta")) << "playing over paused";
    ASSERT_TRUE(m_players->command(MediaAction::PlayPause, {}));
    ASSERT_TRUE(calls("beta", 1));
    EXPECT_TRUE(current("beta")) << "now paused as well: it changed last";
    ASSERT_TRUE(m_players->command(MediaAction::PlayPause, "alpha"));
    EXPECT_TRUE(current("alpha")) << "alpha plays";
    ASSERT_TRUE(m_players->command(MediaAction::Stop, "alpha"));
    ASSERT_TRUE(calls("alpha", 2));
    EXPECT_TRUE(current("alpha")) << "nothing plays; alpha changed last";
    // The front one is alpha, the first started.
    m_fakes.front()->stop();
    EXPECT_TRUE(current("beta")) << "alpha left the bus";
}

TEST_F(MprisPlayersTest, WithoutAnyChangeTheFirstPlayerToAppearIsCurrent) {
    startPlayer("alpha", "Paused");
    watch();
    // Waiting for alpha before beta starts fixes which of the two appeared first.
    ASSERT_TRUE(current("alpha"));
    startPlayer("beta", "Paused");
    const std::vector<DesktopPlayer> both = {{"alpha", "Fake alpha"}, {"beta", "Fake beta"}};
    // This holds only once beta's identity has arrived; without the wait, alpha would be current
    // simply because beta was not yet known.
    EXPECT_TRUE(until([&] { return m_players->running() == both; }));
    EXPECT_TRUE(current("alpha"));
}

TEST_F(MprisPlayersTest, APlayerThatNeverAnswersDoesNotHoldUpTheNextCall) {
    startPlayer("hung", "Playing", true);
    startPlayer("beta", "Paused");
    watch();
    // The silent player counts as running although it never answers a query: its name on the bus
    // is enough.
    ASSERT_TRUE(until([&] { return m_players->running().size() == 2; }));
    // Both calls are sent at once: the second does not wait for the first's answer or its time-out.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_players->command(MediaAction::PlayPause, "hung"));
    ASSERT_TRUE(m_players->command(MediaAction::Next, "beta"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    ASSERT_TRUE(calls("beta", 1));
    ASSERT_TRUE(calls("hung", 1));
    // The unanswered call is given up, never sent again.
    const QDeadlineTimer after(2 * MPRIS_CALL_TIMEOUT_MS);
    // The wait keeps handling events, so a repeated call would be sent and logged. until() gives
    // up after 5 seconds, so twice the time-out has to stay below that.
    until([&] { return after.hasExpired(); });
    EXPECT_THAT(test::linesOf(log("hung")), ElementsAre("PlayPause"));
}

TEST_F(MprisPlayersTest, WithoutPlayersNothingIsSent) {
    watch();
    EXPECT_FALSE(m_players->command(MediaAction::PlayPause, {}));
    EXPECT_FALSE(m_players->raise({}));
    EXPECT_THAT(m_players->running(), IsEmpty());
}

// Needs no fixture and no dbus-daemon: a QDBusConnection made from a name that was never connected
// is simply a disconnected one.
TEST(MprisPlayers, WithoutABusThereAreNoPlayers) {
    MprisPlayers players(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_FALSE(players.command(MediaAction::PlayPause, {}));
    EXPECT_THAT(players.running(), IsEmpty());
}

} // namespace
} // namespace vexa::platform
