// Workbench through XWayland on KWin beside Workbench on a plain X server: its main window, a key's
// function menu, that menu's sub-menu and a panel stand at the same places relative to the main window, since
// Workbench places its windows at screen positions, which only X lets a program do.

#include "tests/bus/peer_process.h"
#include "tests/input/xvfb_server.h"
#include "tests/kwin_desktop/kwin_session.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_environment.h"
#include "tests/workbench_process/x11_pointer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace vexa {
namespace {

// The key Q on the keyboard picture, the group "Office" in its function menu, an empty spot and the
// button "Profile settings" of the main window, from their window's top-left corner.
const QPoint KEY_Q(170, 330);
const QPoint OFFICE_ENTRY(50, 122);
const QPoint EMPTY_SPOT(600, 600);
const QPoint PROFILE_SETTINGS(155, 568);

struct Placement {
    QSize main;
    QRect menu;    // relative to the main window's top-left corner
    QRect subMenu; // likewise
    QRect panel;   // the profile settings, likewise

    bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const QRect& rect) {
    return out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

std::ostream& operator<<(std::ostream& out, const Placement& placement) {
    return out << "main " << placement.main.width() << 'x' << placement.main.height() << ", menu " << placement.menu
               << ", sub-menu " << placement.subMenu << ", panel " << placement.panel;
}

class WorkbenchOnXWaylandTest : public test::TempEnvironment {
protected:
    // The window that shows beside `known`, once one does. A window may be shown first at one place and
    // moved at once: with `wanted`, the wait goes on until the new window stands there, and gives where it
    // last stood when it never does.
    static std::optional<QRect> newWindow(test::X11Pointer& pointer, const std::vector<QRect>& known,
                                          std::chrono::milliseconds limit, const std::optional<QRect>& wanted) {
        std::optional<QRect> found;
        test::eventually(
            [&] {
                QCoreApplication::processEvents();
                for (const QRect& window : pointer.shownWindows()) {
                    if (std::find(known.begin(), known.end(), window) == known.end()) {
                        found = window;
                    }
                }
                return found.has_value() && (!wanted || found == wanted);
            },
            {limit, std::chrono::milliseconds(20)});
        return found;
    }

    // A window just shown may not take the pointer yet: the hand moves a pixel and tries again.
    static std::optional<QRect> windowAfter(test::X11Pointer& pointer, QPoint point, bool click,
                                            const std::optional<QRect>& wanted) {
        const std::vector<QRect> known = pointer.shownWindows();
        for (int attempt = 0; attempt < 20; ++attempt) {
            pointer.moveTo(point + QPoint(attempt % 2, 0));
            if (click) {
                pointer.click();
            }
            if (const std::optional<QRect> shown =
                    newWindow(pointer, known, std::chrono::milliseconds(wanted ? 3000 : 1000), wanted)) {
                return shown;
            }
        }
        return std::nullopt;
    }

    // Where the windows stand; with `expected`, each is awaited there.
    static std::optional<Placement> placementOn(const std::string& display, const std::optional<Placement>& expected) {
        test::X11Pointer pointer(display);
        EXPECT_TRUE(pointer.connected());
        const std::vector<QRect> before = pointer.shownWindows();
        test::PeerProcess workbench(QString::fromStdString((test::binaryDir() / "Workbench").string()), {});
        const std::optional<QRect> main = newWindow(pointer, before, std::chrono::milliseconds(60000), std::nullopt);
        EXPECT_TRUE(main) << workbench.standardError().toStdString();
        if (!main) {
            return std::nullopt;
        }
        const auto at = [&](QRect Placement::*window) -> std::optional<QRect> {
            if (!expected) {
                return std::nullopt;
            }
            return ((*expected).*window).translated(main->topLeft());
        };
        const std::optional<QRect> menu = windowAfter(pointer, main->topLeft() + KEY_Q, true, at(&Placement::menu));
        EXPECT_TRUE(menu) << "the key's function menu";
        const std::optional<QRect> subMenu =
            menu ? windowAfter(pointer, menu->topLeft() + OFFICE_ENTRY, false, at(&Placement::subMenu)) : std::nullopt;
        EXPECT_TRUE(subMenu) << "the sub-menu of Office";
        std::optional<QRect> panel;
        if (subMenu) {
            pointer.clickAt(main->topLeft() + EMPTY_SPOT);
            EXPECT_TRUE(test::eventually([&] { return pointer.shownWindows().size() == before.size() + 1; }))
                << "a click beside the menus closes them";
            panel = windowAfter(pointer, main->topLeft() + PROFILE_SETTINGS, true, at(&Placement::panel));
        }
        EXPECT_TRUE(panel) << "the profile settings";
        workbench.kill();
        if (!panel) {
            return std::nullopt;
        }
        return Placement{main->size(), menu->translated(-main->topLeft()), subMenu->translated(-main->topLeft()),
                         panel->translated(-main->topLeft())};
    }
};

TEST_F(WorkbenchOnXWaylandTest, MenusAndPanelsStandAsOnX11) {
    if (!test::KWinSession::installed() || !test::XvfbServer::installed()) {
        GTEST_SKIP() << "kwin_wayland, dbus-daemon or Xvfb is not installed";
    }
    const test::ScopedVariable noPlatform("QT_QPA_PLATFORM", std::nullopt);
    std::optional<Placement> onX11;
    {
        test::XvfbServer xvfb;
        ASSERT_EQ(xvfb.start(std::to_string(test::KWinSession::WIDTH) + "x" +
                             std::to_string(test::KWinSession::HEIGHT) + "x24"),
                  "");
        const test::ScopedVariable display("DISPLAY", xvfb.displayName());
        onX11 = placementOn(xvfb.displayName(), std::nullopt);
    }
    ASSERT_TRUE(onX11);

    test::KWinSession kwin;
    ASSERT_EQ(kwin.start(root() / "kwin", true), "");
    const test::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", kwin.busAddress().toStdString());
    const test::ScopedVariable wayland("WAYLAND_DISPLAY", test::KWinSession::SOCKET);
    const test::ScopedVariable desktop("XDG_CURRENT_DESKTOP", "KDE");
    const test::ScopedVariable display("DISPLAY", kwin.xDisplay());
    const std::optional<Placement> onXWayland = placementOn(kwin.xDisplay(), onX11);
    EXPECT_EQ(onXWayland, onX11);
}

} // namespace
} // namespace vexa
