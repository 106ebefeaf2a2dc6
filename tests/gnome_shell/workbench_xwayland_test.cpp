// Workbench as it runs in a GNOME session on Wayland: an X program on the shell's XWayland. The shell
// places the main window where it likes (below its top bar); the panels must still stand where they do
// on X11, relative to the main window, in front of it.

#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/peer_process.h"
#include "tests/gnome_shell/gnome_shell_session.h"
#include "tests/input/x11_desktop.h"
#include "tests/support/temp_environment.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/main/main_panels.h"
#include "workbench/panels/profile_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
namespace Main = layout::main_window;
namespace Profiles = layout::profile_settings;

// Both lookups of the main window go by this title: the bus finds it in order to close it, and the
// X desktop finds it to learn where the shell put it.
constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";

class WorkbenchOnGnomeXWaylandTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // A skip or a failed assertion here still leads to TearDown(), so TearDown() has to cope
        // with a fixture that is only partly set up.
        if (const std::optional<std::string> missing = test::GnomeShellSession::missing()) {
            GTEST_SKIP() << *missing;
        }
        if (std::system("command -v Xwayland >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Xwayland is not installed (tools/install-deps.sh installs it)";
        }
        // start() answers with an empty string on success, so a failure prints its reason. It has
        // to come before the variables below, whose display, authority file and bus address are
        // read from the running shell.
        ASSERT_EQ(m_shell.start(root(), runtimeDir(), test::GnomeShellSession::XWayland::With), "");
        // What a GNOME session on Wayland gives its programs; Workbench chooses XWayland itself.
        setenv("WAYLAND_DISPLAY", test::GnomeShellSession::waylandDisplay().toStdString().c_str(), 1);
        setenv("XDG_SESSION_TYPE", "wayland", 1);
        setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        setenv("DISPLAY", m_shell.xDisplay().c_str(), 1);
        setenv("XAUTHORITY", m_shell.xAuthority().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", m_shell.sessionBusAddress().toStdString().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        m_desktop = std::make_unique<test::X11Desktop>(m_shell.xDisplay());
        ASSERT_TRUE(m_desktop->connected());
        m_bus = std::make_unique<SocketBus>(m_loop);
    }

    void TearDown() override {
        // m_workbench is set only by startWorkbench(), so after a skip or a failed setup there is
        // nothing to close and m_bus, which may be null then, is not touched.
        if (m_workbench != nullptr) {
            if (const WindowHandle window = m_bus->findWindow(std::nullopt, WORKBENCH_TITLE)) {
                m_bus->postMessage(window, WM_CLOSE, 0, 0);
            }
            // Workbench gets up to 30 seconds to end by itself while the shell, its X display and
            // the bus are still there. If no window was found to close, the wait still runs and
            // reports a program that stays.
            EXPECT_TRUE(m_workbench->waitForExit(30000));
        }
        // The program goes first, then the bus and the X connection. The shell is a plain member
        // and outlives them all, since it is destroyed with the fixture.
        m_workbench.reset();
        m_bus.reset();
        m_desktop.reset();
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DISPLAY", "XAUTHORITY",
                                 "DBUS_SESSION_BUS_ADDRESS", "VEXA_DEBUG"}) {
            unsetenv(name);
        }
        TempEnvironment::TearDown();
    }

    // The main window where the shell put it.
    QRect startWorkbench() {
        // The child inherits the environment at its start, so the variable is taken away only
        // around that moment. With it, Workbench would be told its Qt platform instead of choosing
        // one; the test process gets its own value back.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        unsetenv("QT_QPA_PLATFORM");
        m_workbench = std::make_unique<test::PeerProcess>(QString::fromUtf8(WORKBENCH_PATH), QStringList{}, true);
        qputenv("QT_QPA_PLATFORM", platform);
        // An empty answer means the line did not come within 60 seconds. This is an EXPECT because
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_FALSE(m_workbench->waitForLine([](const QString& line) { return line == "main window painted"; }, 60000)
                         .isEmpty());
        const std::optional<test::ShownWindow> window = m_desktop->waitForTitle(WORKBENCH_TITLE);
        // Without a window the result is an empty rectangle, which the test's size check then
        // rejects before anything is clicked.
        return window ? window->rect : QRect();
    }

    // A point with no window gives an empty rectangle, which equals no panel, so a missing panel
    // and a covered one both fail the comparison.
    QRect frontWindowAt(QPoint point) {
        const std::optional<test::ShownWindow> window = m_desktop->topmostAt(point);
        return window ? window->rect : QRect();
    }

    test::GnomeShellSession m_shell;
    std::unique_ptr<test::X11Desktop> m_desktop;
    // Declared before m_bus, which is built on it, so the loop is destroyed after the bus.
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<test::PeerProcess> m_workbench;
};

TEST_F(WorkbenchOnGnomeXWaylandTest, PanelsStandWhereTheyDoOnX11RelativeToTheMainWindow) {
    const QRect main = startWorkbench();
    ASSERT_EQ(main.size(), Main::SIZE);

    // Layout rectangles count from the window's corner, so the corner is added to get a place on
    // the screen: with the window at 100,60, a button centred at 20,30 is clicked at 120,90.
    m_desktop->click(main.topLeft() + Main::PROFILE_PANEL.center());
    const std::optional<QRect> profiles = m_desktop->waitForWindowAt(main.topLeft() + BELOW_WINDOW);
    ASSERT_TRUE(profiles.has_value());
    EXPECT_EQ(profiles->size(), Profiles::SIZE);
    for (const QPoint& part : {Profiles::TITLE.center(), profile_rows::band(0).center()}) {
        EXPECT_EQ(frontWindowAt(profiles->topLeft() + part), *profiles)
            << "the panel's part at " << part.x() << "," << part.y() << " is hidden";
    }
    m_desktop->click(profiles->topLeft() + Profiles::CANCEL.center());
    // The next click must not be made while the panel is still up, so its going is awaited and the
    // test stops if it stays.
    ASSERT_TRUE(m_desktop->waitUntilGone(*profiles));

    m_desktop->click(main.topLeft() + Main::PREFERENCES.center());
    // The preferences are measured from where the main window stands after sliding down, not from
    // where it started, so the slid position has to be seen first.
    const QPoint slid = main.topLeft() + QPoint(0, SLIDE_DISTANCE);
    ASSERT_TRUE(m_desktop->waitForWindowAt(slid).has_value()) << "the window slides down";
    const std::optional<QRect> preferences = m_desktop->waitForWindowAt(slid + ABOVE_WINDOW);
    ASSERT_TRUE(preferences.has_value());
    EXPECT_EQ(preferences->size(), layout::preferences::SIZE);
    const QPoint ok = preferences->topLeft() + layout::preferences::OK.center();
    // Checked before the click, because a click goes to whatever window is in front at that point.
    EXPECT_EQ(frontWindowAt(ok), *preferences);
    m_desktop->click(ok);
    EXPECT_TRUE(m_desktop->waitUntilGone(*preferences));
    EXPECT_TRUE(m_desktop->waitForWindowAt(main.topLeft()).has_value()) << "the window slides back";
}

} // namespace
} // namespace vexa
