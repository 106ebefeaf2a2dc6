// Lookout's tray icon as the desktops show it: Lookout runs as a program on a private X server and a
// private session bus, beside the simulated keyboard, in a folder of its own with a stand-in Workbench
// that writes down each start. The trays are the test's own (a StatusNotifier watcher and host, an
// XEmbed tray) and, where it is installed, Xfce's panel.

#include "driver/driver_client.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/peer_process.h"
#include "tests/desktop/spawned_server.h"
#include "tests/input/xvfb_server.h"
#include "tests/lookout_tray/fake_status_notifier_host.h"
#include "tests/lookout_tray/fake_xembed_tray.h"
#include "tests/lookout_tray/status_notifier_client.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace vexa {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using test::eventually;
using test::PeerProcess;
using test::StatusNotifierItemAddress;

const QString NO_TRAY_LINE = QStringLiteral("Lookout: no system tray is available; open Workbench with "
                                            "`vexa-msg post VexaLookout 0x111 0x6000 0` or by starting `Lookout 1`");
const QStringList MENU_LABELS{QStringLiteral("Configure keys..."), QStringLiteral("-"), QStringLiteral("Exit")};
constexpr test::Patience LONG_PATIENCE{15000ms, 50ms};

class LookoutTrayTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        ASSERT_EQ(m_xvfb.start(), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        // Lookout on the X server, as on a desktop: its tray icon is an X window or a bus object beside one.
        unsetenv("QT_QPA_PLATFORM");
        m_busAddress = QString::fromStdString(
            m_sessionBus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"}));
        ASSERT_FALSE(m_busAddress.isEmpty()) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toStdString().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        prepareFolder();
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
        ASSERT_TRUE(m_driver->serving());
        m_bus = std::make_unique<SocketBus>(m_loop);
        m_client = std::make_unique<test::StatusNotifierClient>(m_busAddress);
    }

    void TearDown() override {
        m_lookout.reset();
        m_client.reset();
        m_bus.reset();
        m_driver.reset();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("VEXA_DEBUG");
        TempEnvironment::TearDown();
    }

    // Lookout with its texts and icons in a tree laid out as an installation, and the stand-in Workbench.
    void prepareFolder() {
        m_folder = root() / "bin";
        const std::filesystem::path data = root() / "share" / "vexa-keyboard";
        std::filesystem::create_directories(m_folder);
        std::filesystem::create_directories(data);
        std::filesystem::copy_file(test::binaryDir() / "Lookout", m_folder / "Lookout");
        std::filesystem::copy_file(test::dataDir() / "Strings.xml", data / "Strings.xml");
        std::filesystem::copy(test::dataDir() / "Icons", data / "Icons");
        const std::filesystem::path workbench = m_folder / "Workbench";
        std::ofstream(workbench) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/workbench-starts\"\n";
        std::filesystem::permissions(workbench, std::filesystem::perms::owner_all);
    }

    // Returns once Lookout has set itself up, its tray icon added or waiting for a tray.
    void startLookout() {
        m_lookout =
            std::make_unique<PeerProcess>(QString::fromStdString((m_folder / "Lookout").string()), QStringList{}, true);
        ASSERT_FALSE(
            m_lookout
                ->waitForLine([](const QString& line) { return line == "session notifications registered"; }, 15000)
                .isEmpty());
        m_window = m_bus->findWindow(std::nullopt, "VexaLookout");
        ASSERT_NE(m_window, 0u);
    }

    std::size_t workbenchStarts() const {
        std::ifstream file(m_folder / "workbench-starts");
        std::size_t count = 0;
        for (std::string line; std::getline(file, line);) {
            ++count;
        }
        return count;
    }

    bool waitForWorkbenchStarts(std::size_t count) const {
        return eventually([&] { return workbenchStarts() >= count; }, LONG_PATIENCE) && workbenchStarts() == count;
    }

    void exitLookout() {
        ASSERT_TRUE(m_bus->postMessage(m_window, WM_COMMAND, ID_TRAY_EXIT, 0));
        EXPECT_TRUE(m_lookout->waitForExit(15000));
    }

    test::XvfbServer m_xvfb;
    test::SpawnedServer m_sessionBus;
    QString m_busAddress;
    std::filesystem::path m_folder;
    std::unique_ptr<driver::DriverProcess> m_driver;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<test::StatusNotifierClient> m_client;
    std::unique_ptr<PeerProcess> m_lookout;
    WindowHandle m_window = 0;
};

// A StatusNotifier host shows the exported menu itself and reports a left click as the activation.
TEST_F(LookoutTrayTest, AStatusNotifierHostShowsTheMenuAndItsActivationStartsWorkbench) {
    test::FakeStatusNotifierHost host(m_busAddress);
    ASSERT_TRUE(host.start());
    startLookout();
    ASSERT_TRUE(eventually([&] { return host.items().size() == 1; }, LONG_PATIENCE)) << "the item registered";
    const StatusNotifierItemAddress item = host.items().front();
    EXPECT_FALSE(m_client->menuPath(item).startsWith("/NO_DBUSMENU")) << m_client->menuPath(item).toStdString();
    EXPECT_EQ(m_client->menuLabels(item), MENU_LABELS);
    EXPECT_FALSE(m_lookout->lines().contains(NO_TRAY_LINE));

    ASSERT_TRUE(m_client->activate(item));
    EXPECT_TRUE(waitForWorkbenchStarts(1)) << "the activation starts Workbench";
    ASSERT_TRUE(m_client->clickMenuEntry(item, MENU_LABELS[0]));
    EXPECT_TRUE(waitForWorkbenchStarts(2)) << "so does the menu's first entry";
    ASSERT_TRUE(m_client->clickMenuEntry(item, MENU_LABELS[2]));
    EXPECT_TRUE(m_lookout->waitForExit(15000)) << "the exit entry ends Lookout";
    EXPECT_EQ(m_lookout->exitCode(), 0);
}

// Lookout says once that there is no tray; a StatusNotifier host that comes later gets the item, and so
// does one that replaces it (a panel that restarts).
TEST_F(LookoutTrayTest, AStatusNotifierHostThatStartsAfterLookoutOrReplacesTheFirstGetsTheItem) {
    startLookout();
    EXPECT_EQ(m_lookout->lines().count(NO_TRAY_LINE), 1);
    for (const char* host : {"a host that starts after Lookout", "a host that replaces it"}) {
        SCOPED_TRACE(host);
        test::FakeStatusNotifierHost fake(m_busAddress);
        ASSERT_TRUE(fake.start());
        ASSERT_TRUE(eventually([&] { return fake.items().size() == 1; }, LONG_PATIENCE)) << "the item registered";
        EXPECT_EQ(m_client->menuLabels(fake.items().front()), MENU_LABELS);
    }
    exitLookout();
    EXPECT_EQ(m_lookout->lines().count(NO_TRAY_LINE), 1) << "said once";
}

TEST_F(LookoutTrayTest, AnXEmbedTrayThatStartsAfterLookoutOrReplacesTheFirstIsAskedToDockTheIcon) {
    startLookout();
    EXPECT_EQ(m_lookout->lines().count(NO_TRAY_LINE), 1);
    for (const char* tray : {"a tray that starts after Lookout", "a tray that replaces it"}) {
        SCOPED_TRACE(tray);
        test::FakeXEmbedTray fake(m_xvfb.displayName());
        ASSERT_TRUE(fake.start());
        EXPECT_TRUE(eventually([&] { return !fake.dockRequests().empty(); }, LONG_PATIENCE));
    }
    exitLookout();
    EXPECT_EQ(m_lookout->lines().count(NO_TRAY_LINE), 1) << "said once";
}

// Xfce's panel with its status tray alone, configured in the test's own folder.
void writeXfcePanelConfiguration(const std::filesystem::path& configHome) {
    const std::filesystem::path folder = configHome / "xfce4" / "xfconf" / "xfce-perchannel-xml";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "xfce4-panel.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";
}

TEST_F(LookoutTrayTest, XfcesPanelGetsTheItemWithItsMenu) {
    if (!test::SpawnedServer::installed("xfce4-panel")) {
        GTEST_SKIP() << "xfce4-panel is not installed (tools/install-deps.sh installs it)";
    }
    writeXfcePanelConfiguration(configHome());
    PeerProcess panel(QStringLiteral("xfce4-panel"), {}, true);
    ASSERT_TRUE(eventually([&] { return m_client->serviceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")); },
                           LONG_PATIENCE))
        << panel.standardError().toStdString();
    startLookout();
    ASSERT_TRUE(eventually([&] { return m_client->registeredItems().size() == 1; }, LONG_PATIENCE));
    const StatusNotifierItemAddress item = m_client->registeredItems().front();
    EXPECT_FALSE(m_client->menuPath(item).startsWith("/NO_DBUSMENU")) << m_client->menuPath(item).toStdString();
    EXPECT_EQ(m_client->menuLabels(item), MENU_LABELS);
    EXPECT_FALSE(m_lookout->lines().contains(NO_TRAY_LINE));
    exitLookout();
}

} // namespace
} // namespace vexa
