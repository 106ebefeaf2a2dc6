// Workbench's panels in the real program on a private X server, with the test as the user at the mouse and
// the keyboard: where the panels stand, and a program bound to a profile through the profile panel that makes
// Lookout switch when its window comes to the front.

#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/input/x11_desktop.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/main/main_panels.h"
#include "workbench/panels/profile_rows.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Failures name rectangles as x,y width x height.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace vexa {
namespace {

using namespace platform;
using test::PeerProcess;
namespace Main = layout::main_window;
namespace Profiles = layout::profile_settings;

constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";
// Start-ups, saves and the automatic switch's two-second tick, under the sanitizers on a busy machine.
constexpr test::Patience PATIENCE{std::chrono::milliseconds(60000), std::chrono::milliseconds(50)};

class PanelsOnTheDesktopTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_EQ(m_xvfb.start("1280x1024x24"), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        m_desktop = std::make_unique<test::X11Desktop>(m_xvfb.displayName());
        ASSERT_TRUE(m_desktop->connected());
        m_bus = std::make_unique<SocketBus>(m_loop);
    }

    void TearDown() override {
        if (m_workbench != nullptr) {
            if (const WindowHandle window = m_bus->findWindow(std::nullopt, WORKBENCH_TITLE)) {
                m_bus->postMessage(window, WM_CLOSE, 0, 0);
            }
            EXPECT_TRUE(m_workbench->waitForExit(30000));
        }
        if (m_lookout != nullptr) {
            if (const WindowHandle window = m_bus->findWindow(std::nullopt, "VexaLookout")) {
                m_bus->postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0);
            }
            EXPECT_TRUE(m_lookout->waitForExit(30000));
        }
        m_workbench.reset();
        m_lookout.reset();
        m_bus.reset();
        m_desktop.reset();
        unsetenv("DISPLAY");
        unsetenv("VEXA_DEBUG");
        TempEnvironment::TearDown();
    }

    // The programs choose the X display only when Qt is not told to draw offscreen, as the tests are.
    std::unique_ptr<PeerProcess> startOnTheDisplay(const char* path) {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        unsetenv("QT_QPA_PLATFORM");
        auto process = std::make_unique<PeerProcess>(QString::fromUtf8(path), QStringList{}, true);
        qputenv("QT_QPA_PLATFORM", platform);
        return process;
    }

    void startLookout() {
        m_lookout = startOnTheDisplay(LOOKOUT_PATH);
        ASSERT_FALSE(
            m_lookout->waitForLine([](const QString& line) { return line.startsWith("session notifications"); }, 60000)
                .isEmpty());
    }

    // The main window, at the screen's top-left corner.
    QRect startWorkbench() {
        m_workbench = startOnTheDisplay(WORKBENCH_PATH);
        EXPECT_FALSE(m_workbench->waitForLine([](const QString& line) { return line == "main window painted"; }, 60000)
                         .isEmpty());
        return m_desktop->waitForWindowAt(QPoint(0, 0)).value_or(QRect());
    }

    std::unique_ptr<SettingsBlock> stored() const {
        const auto reader = Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadOnly);
        return test::loadImage(*reader);
    }

    // The window standing in front at `point`.
    QRect frontWindowAt(QPoint point) {
        const std::optional<test::ShownWindow> window = m_desktop->topmostAt(point);
        return window ? window->rect : QRect();
    }

    test::XvfbServer m_xvfb;
    std::unique_ptr<test::X11Desktop> m_desktop;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<PeerProcess> m_lookout;
    std::unique_ptr<PeerProcess> m_workbench;
};

// The profile panel opens below the window, in front of it and whole: its title, file buttons and first
// rows lie where the window's lower part is.
TEST_F(PanelsOnTheDesktopTest, TheProfilePanelStandsWholeInFrontOfTheMainWindow) {
    ASSERT_EQ(startWorkbench().size(), Main::SIZE);

    m_desktop->click(Main::PROFILE_PANEL.center());
    const std::optional<QRect> panel = m_desktop->waitForWindowAt(BELOW_WINDOW);
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(panel->size(), Profiles::SIZE);
    for (const QPoint& part : {Profiles::TITLE.center(), Profiles::EXPORT.center(), profile_rows::band(0).center(),
                               profile_rows::band(3).center()}) {
        EXPECT_EQ(frontWindowAt(panel->topLeft() + part), *panel)
            << "the panel's part at " << part.x() << "," << part.y() << " is hidden";
    }
    m_desktop->click(panel->topLeft() + Profiles::CANCEL.center());
    EXPECT_TRUE(m_desktop->waitUntilGone(*panel));
}

// The preferences panel slides out above the window; open, it stands where the window keeps it whenever it
// moves, in front of the window, whose top strip its OK and CANCEL reach into.
TEST_F(PanelsOnTheDesktopTest, TheOpenPreferencesPanelStandsAboveTheWindowInFrontOfIt) {
    ASSERT_EQ(startWorkbench().size(), Main::SIZE);

    m_desktop->click(Main::PREFERENCES.center());
    const QPoint slidDown(0, SLIDE_DISTANCE);
    ASSERT_TRUE(m_desktop->waitForWindowAt(slidDown).has_value()) << "the window slides down";
    const std::optional<QRect> panel = m_desktop->waitForWindowAt(slidDown + ABOVE_WINDOW);
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(panel->size(), layout::preferences::SIZE);
    const QPoint ok = panel->topLeft() + layout::preferences::OK.center();
    EXPECT_EQ(frontWindowAt(ok), *panel);
    m_desktop->click(ok);
    EXPECT_TRUE(m_desktop->waitUntilGone(*panel));
    EXPECT_TRUE(m_desktop->waitForWindowAt(QPoint(0, 0)).has_value()) << "the window slides back";
}

// A user binds the program "sleep" to profile 4 in the profile panel, choosing it in the program chooser,
// turns AUTO on, keeps profile 1 current and saves; a window of that program coming to the front makes
// Lookout switch to profile 4.
TEST_F(PanelsOnTheDesktopTest, AProgramBoundInTheProfilePanelSwitchesLookoutWhenItsWindowComesToTheFront) {
    constexpr int BOUND = 3;
    startLookout();
    ASSERT_EQ(startWorkbench().size(), Main::SIZE);

    m_desktop->click(Main::PROFILE_PANEL.center());
    const std::optional<QRect> panel = m_desktop->waitForWindowAt(BELOW_WINDOW);
    ASSERT_TRUE(panel.has_value());
    m_desktop->doubleClick(panel->topLeft() + profile_rows::programCell(BOUND).center());
    const std::optional<test::ShownWindow> chooser = m_desktop->waitForTitle("Open");
    ASSERT_TRUE(chooser.has_value()) << "a double click on the program cell opens the program chooser";
    ASSERT_TRUE(m_desktop->waitForFocus(chooser->id));
    // The chooser starts among the installed programs: the name is enough.
    m_desktop->type("sleep");
    m_desktop->pressReturn();
    // Until the chooser's window is destroyed its pointer grab takes the clicks.
    ASSERT_TRUE(m_desktop->waitUntilNoneTitled("Open"));

    m_desktop->click(panel->topLeft() + Profiles::autoButton(BOUND).center());
    // Profile 1 stays the current one, so that only the automatic switch can make profile 4 current.
    m_desktop->click(panel->topLeft() + profile_rows::band(0).center());
    m_desktop->click(panel->topLeft() + Profiles::OK.center());
    ASSERT_TRUE(m_desktop->waitUntilGone(*panel));
    m_desktop->click(Main::APPLY.center());
    ASSERT_TRUE(test::eventually(
        [&] {
            const auto settings = stored();
            const ProfileRecord& bound = settings->Profiles[BOUND];
            return std::u16string_view(bound.Exe) == u"sleep" && bound.AutoSwitch == 1;
        },
        PATIENCE))
        << "APPLY saves the binding";
    EXPECT_EQ(stored()->ProfileCurrent, 0u);

    PeerProcess program(QStringLiteral("sleep"), {QStringLiteral("300")});
    m_desktop->activateWindowOf(program.pid());
    EXPECT_TRUE(test::eventually([&] { return stored()->ProfileCurrent == BOUND; }, PATIENCE))
        << m_lookout->lines().join(u'\n').toStdString();
    EXPECT_FALSE(m_lookout->waitForLine([](const QString& line) { return line == "change to 3"; }, 60000).isEmpty());
}

} // namespace
} // namespace vexa
