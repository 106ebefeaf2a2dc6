#include "tests/input/x11_desktop.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"
#include "tests/wlroots/sway_server.h"
#include "workbench/controls/skin_layouts.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vexa {
namespace {

namespace Main = layout::main_window;
namespace Profiles = layout::profile_settings;

constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";
// The panels are windows of their own, named for the program.
constexpr char PANEL_TITLE[] = "Workbench";
constexpr test::Patience STARTING{std::chrono::milliseconds(60000), std::chrono::milliseconds(50)};

// Workbench in a sway session runs through XWayland, as it does on every Wayland desktop. sway floats a
// window of a fixed size, so the skinned window keeps its shape; it centres every X window it manages
// and overrides the places the program asks for, so a panel stands in the middle of the screen, not at
// its place beside the main window (the window's own menus, which it places itself, are where they belong).
class WorkbenchOnSwayTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (const std::string missing = test::SwayServer::missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(m_sway.start(true), "");
        const std::string xDisplay = m_sway.openXWayland();
        ASSERT_FALSE(xDisplay.empty()) << "XWayland did not come up";
        m_desktop = std::make_unique<test::X11Desktop>(xDisplay);
        ASSERT_TRUE(m_desktop->connected());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("DISPLAY", QString::fromStdString(xDisplay));
        environment.insert("WAYLAND_DISPLAY", QString::fromStdString(m_sway.waylandDisplay()));
        environment.insert("SWAYSOCK", QString::fromStdString(m_sway.ipcSocket()));
        m_workbench.setProcessEnvironment(environment);
        m_workbench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_workbench.start(QString::fromUtf8(WORKBENCH_PATH), {});
        ASSERT_TRUE(m_workbench.waitForStarted());
    }

    void TearDown() override {
        if (m_workbench.state() != QProcess::NotRunning) {
            m_workbench.kill();
            m_workbench.waitForFinished();
        }
        m_desktop.reset();
        TempEnvironment::TearDown();
    }

    // Whether XWayland shows a window at `place`, which sway gave it.
    bool shownAt(const QRect& place) {
        return test::eventually(
            [&] {
                const std::vector<test::ShownWindow> shown = m_desktop->stack();
                return std::ranges::any_of(shown,
                                           [&](const test::ShownWindow& window) { return window.rect == place; });
            },
            STARTING);
    }

    test::SwayServer m_sway;
    std::unique_ptr<test::X11Desktop> m_desktop;
    QProcess m_workbench;
};

TEST_F(WorkbenchOnSwayTest, TheMainWindowKeepsItsShapeAndTheProfilePanelOpensWholeInFrontOfIt) {
    const std::optional<QRect> main = m_sway.placeOf(WORKBENCH_TITLE);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->size(), Main::SIZE) << "floated at its own size rather than tiled";
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_TRUE(screen.contains(*main));
    ASSERT_TRUE(shownAt(*main));

    m_desktop->click(main->topLeft() + Main::PROFILE_PANEL.center());
    const std::optional<QRect> panel = m_sway.placeOf(PANEL_TITLE);
    ASSERT_TRUE(panel.has_value()) << "the profile panel opens";
    EXPECT_EQ(panel->size(), Profiles::SIZE);
    EXPECT_TRUE(screen.contains(*panel));
    ASSERT_TRUE(shownAt(*panel));
    const std::optional<test::ShownWindow> front = m_desktop->topmostAt(panel->center());
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->rect, *panel) << "in front of the main window";
    m_desktop->click(panel->topLeft() + Profiles::CANCEL.center());
    EXPECT_TRUE(m_desktop->waitUntilGone(*panel));
}

} // namespace
} // namespace vexa
