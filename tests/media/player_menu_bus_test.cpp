/*
 * Starts a private D-Bus daemon and two fake player processes on it, then opens the preferences
 * panel and checks that its player menu shows both by name. The daemon's address goes to the fakes
 * and to the test's own connection, so the daemon has to be up first. The list of running players
 * reaches the panel through a callback, set before the menu is opened.
 */
#include "common/settings/settings_block.h"
#include "platform/media/mpris_players.h"
#include "platform/registry/registry.h"
#include "tests/desktop/spawned_server.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/temp_environment.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/panels/refrence_dlg.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vexa {
namespace {

class PlayerMenuBusTest : public test::TempEnvironment {};

// The preferences panel on a session bus of the test's own with two fake players on it.
TEST_F(PlayerMenuBusTest, ThePlayerMenuListsThePlayersOfTheBusByTheNameTheyShow) {
    if (!test::SpawnedServer::installed("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    test::SpawnedServer bus;
    const std::string address =
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    test::SpawnedServer alpha;
    test::SpawnedServer beta;
    const std::string fake = (test::binaryDir() / "fake_mpris_player").string();
    ASSERT_EQ(alpha.start(fake, {address, "alpha", "Alpha Tunes", "Paused", (root() / "a").string(), "{fd}"}), "ready");
    ASSERT_EQ(beta.start(fake, {address, "beta.instance77", "Beta Video", "Playing", (root() / "b").string(), "{fd}"}),
              "ready");
    {
        platform::MprisPlayers players(
            QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("workbench")));
        // A player can be listed before its identity is known, so this waits for both. The size is
        // tested first, which keeps the indexes within the list.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return players.running().size() == 2 && !players.running()[1].identity.empty() &&
                       !players.running()[0].identity.empty();
            },
            5000));
        auto header = std::make_unique<SettingsBlock>();
        const auto machine = platform::Registry::openInMemory();
        CRefrenceDlg panel(nullptr, *header, *machine, test::keyName);
        panel.setDesktopPlayers({[&players] { return players.running(); }, {}, {}, {}});
        panel.show();
        test::click(panel, "player");
        CBmpMenu* menu = panel.playerMenu();
        ASSERT_NE(menu, nullptr);
        // Five fixed entries take positions 0 to 4, so the two fakes follow at 5 and 6.
        ASSERT_EQ(menu->buttonCount(), 7);
        EXPECT_EQ(menu->itemButton(5)->text(), QStringLiteral("Alpha Tunes"));
        EXPECT_EQ(menu->itemButton(6)->text(), QStringLiteral("Beta Video"));
    }
    // Qt keeps a named connection until it is disconnected by name, so the block above first ends
    // the objects that use it.
    QDBusConnection::disconnectFromBus(QStringLiteral("workbench"));
}

} // namespace
} // namespace vexa
