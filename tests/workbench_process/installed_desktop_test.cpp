// The suite installed into a private tree and started as a session starts it: the driver by its user
// unit's command line, Lookout by its autostart entry's, under a private Xvfb with openbox. A key given a
// function in the installed Workbench with synthetic pointer events types into an X client of the test,
// and with a tray in the panel, the tray icon's menu opens the installed Workbench.

#include "common/settings/function_catalogue.h"
#include "driver/driver_client.h"
#include "tests/support/eventually.h"
#include "tests/workbench_process/workbench_desktop.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexa {
namespace {

using test::STARTING;

// The command line an entry's key (Exec=, ExecStart=) holds, split at blanks (ours hold no quotes).
std::vector<std::string> commandLineOf(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            std::istringstream words(line.substr(key.size()));
            std::vector<std::string> command;
            for (std::string word; words >> word;) {
                command.push_back(word);
            }
            return command;
        }
    }
    return {};
}

bool onPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The window of `display` whose class is `name`, anywhere below `parent` (a tray embeds its icons).
Window windowOfClass(Display* display, Window parent, const char* name) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint) != 0) {
            if (hint.res_class != nullptr && std::string(hint.res_class) == name) {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (found == 0) {
            found = windowOfClass(display, children[i], name);
        }
    }
    XFree(children);
    return found;
}

class InstalledDesktopTest : public test::WorkbenchDesktopTest {
protected:
    void SetUp() override {
        if (!onPath("openbox")) {
            GTEST_SKIP() << "openbox is not installed (tools/install-deps.sh installs it)";
        }
        m_stage = std::filesystem::temp_directory_path() / ("vexa-installed-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_stage);
        const std::string install = "DESTDIR='" + m_stage.string() + "' cmake --install '" VEXA_BUILD_ROOT "' >'" +
                                    (m_stage.string() + ".log") + "' 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << install;
        m_unit = commandLineOf(installed(VEXA_PREFIX_DIR "/lib/systemd/user/vexa-driver.service"), "ExecStart=");
        m_autostart = commandLineOf(installed(VEXA_SYSCONF_DIR "/xdg/autostart/vexa-lookout.desktop"), "Exec=");
        ASSERT_GE(m_unit.size(), 2u);
        ASSERT_EQ(m_autostart.size(), 1u) << "the autostart entry starts Lookout without arguments";
        test::WorkbenchDesktopTest::SetUp();
    }

    void TearDown() override {
        test::WorkbenchDesktopTest::TearDown();
        for (QProcess* helper : {&m_tray, &m_windowManager}) {
            if (helper->state() != QProcess::NotRunning) {
                helper->terminate();
                helper->waitForFinished(10000);
            }
        }
        if (m_client != nullptr) {
            XCloseDisplay(m_client);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_stage, ignored);
        std::filesystem::remove(m_stage.string() + ".log", ignored);
    }

    // The installed programs, as the unit and the autostart entry name them, inside the private tree.
    test::DesktopSession session() const override {
        return {installed(m_unit[0]), {m_unit.begin() + 2, m_unit.end()}, installed(m_autostart[0]), false};
    }

    void displayReady() override { startWindowManager(); }

    void startWindowManager() {
        m_windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_windowManager.waitForStarted(10000));
        m_client = XOpenDisplay(m_xvfb.displayName().c_str());
        ASSERT_NE(m_client, nullptr);
        const Atom check = XInternAtom(m_client, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(test::eventually(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(m_client, DefaultRootWindow(m_client), check, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data);
                XFree(data);
                return count == 1;
            },
            STARTING))
            << "openbox manages the display";
    }

    // An absolute path of the installation, inside the private tree.
    std::filesystem::path installed(const std::string& path) const { return m_stage / path.substr(1); }

    // A window of the test that takes the keyboard focus and keeps the keys it receives.
    void showKeyWindow() {
        m_keyWindow = XCreateSimpleWindow(m_client, DefaultRootWindow(m_client), 700, 600, 200, 100, 0, 0, 0);
        XSelectInput(m_client, m_keyWindow, KeyPressMask | StructureNotifyMask);
        XStoreName(m_client, m_keyWindow, "key recorder");
        XMapRaised(m_client, m_keyWindow);
        XSync(m_client, False);
        ASSERT_TRUE(test::eventually(
            [&] {
                XWindowAttributes attributes{};
                XGetWindowAttributes(m_client, m_keyWindow, &attributes);
                return attributes.map_state == IsViewable;
            },
            STARTING));
        XSetInputFocus(m_client, m_keyWindow, RevertToParent, CurrentTime);
        XSync(m_client, False);
    }

    // Waits for a KeyPress of `keysym` with Control held, as Ctrl+C arrives.
    bool receivedControl(KeySym keysym) {
        const unsigned int code = XKeysymToKeycode(m_client, keysym);
        return test::eventually(
            [&] {
                while (XPending(m_client) > 0) {
                    XEvent event{};
                    XNextEvent(m_client, &event);
                    if (event.type == KeyPress && event.xkey.window == m_keyWindow && event.xkey.keycode == code &&
                        (event.xkey.state & ControlMask) != 0) {
                        return true;
                    }
                }
                return false;
            },
            STARTING);
    }

    std::filesystem::path m_stage;
    std::vector<std::string> m_unit;
    std::vector<std::string> m_autostart;
    QProcess m_windowManager;
    QProcess m_tray;
    _XDisplay* m_client = nullptr;
    unsigned long m_keyWindow = 0;
};

TEST_F(InstalledDesktopTest, AKeyGivenAFunctionInTheInstalledWorkbenchTypesIntoAnXClient) {
    constexpr int SLOT = 3;
    ASSERT_NO_FATAL_FAILURE(openWorkbench());
    ASSERT_NO_FATAL_FAILURE(pickSubMenuFunction(SLOT, MenuGroup::OFFICE, FunctionCode::COPY));
    ASSERT_NO_FATAL_FAILURE(applyAndWaitForLookout(SLOT));
    ASSERT_NO_FATAL_FAILURE(showKeyWindow());

    driver::sendCommand("tap " + std::to_string(test::keyCodeOfSlot(SLOT)));
    EXPECT_TRUE(receivedControl(XK_c)) << "Ctrl+C from Lookout reaches the focused X client";
}

// The same session with a tray from Debian in the panel before Lookout starts.
class InstalledTrayTest : public InstalledDesktopTest {
protected:
    void SetUp() override {
        if (!onPath("trayer")) {
            GTEST_SKIP() << "trayer is not installed (tools/install-deps.sh installs it)";
        }
        // Lookout would show its icon to a StatusNotifier host of the caller's session bus instead.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa-no-session-bus", 1);
        InstalledDesktopTest::SetUp();
    }

    void displayReady() override {
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--height"),
                      QStringLiteral("24")});
        ASSERT_TRUE(m_tray.waitForStarted(10000));
        const Atom selection = XInternAtom(m_client, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(test::eventually([&] { return XGetSelectionOwner(m_client, selection) != 0; }, STARTING))
            << "trayer owns the tray";
    }

    // The middle of Lookout's icon in the tray, once the tray shows it.
    std::optional<QPoint> trayIcon() {
        std::optional<QPoint> centre;
        test::eventually(
            [&] {
                const Window icon = windowOfClass(m_client, DefaultRootWindow(m_client), "Lookout");
                XWindowAttributes attributes{};
                if (icon == 0 || XGetWindowAttributes(m_client, icon, &attributes) == 0 ||
                    attributes.map_state != IsViewable) {
                    return false;
                }
                int x = 0;
                int y = 0;
                Window child = 0;
                XTranslateCoordinates(m_client, icon, DefaultRootWindow(m_client), attributes.width / 2,
                                      attributes.height / 2, &x, &y, &child);
                centre = QPoint(x, y);
                return true;
            },
            STARTING);
        return centre;
    }

    void pressKey(KeySym keysym) {
        const unsigned int code = XKeysymToKeycode(m_typist, keysym);
        XTestFakeKeyEvent(m_typist, code, True, CurrentTime);
        XTestFakeKeyEvent(m_typist, code, False, CurrentTime);
        XSync(m_typist, False);
    }
};

TEST_F(InstalledTrayTest, TheTrayIconsMenuOpensTheInstalledWorkbench) {
    const std::optional<QPoint> icon = trayIcon();
    ASSERT_TRUE(icon.has_value()) << "Lookout's icon is in the tray";
    const std::vector<QRect> before = m_pointer->shownWindows();
    m_pointer->moveTo(*icon);
    XTestFakeButtonEvent(m_typist, 3, True, CurrentTime);
    XTestFakeButtonEvent(m_typist, 3, False, CurrentTime);
    XSync(m_typist, False);
    ASSERT_TRUE(waitForWindowBeside(before).has_value()) << "the right button opens the tray menu";
    // Its first entry opens Workbench.
    pressKey(XK_Down);
    pressKey(XK_Return);
    EXPECT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return m_bus->findWindow(std::nullopt, "Vexa Workbench") != 0;
        },
        STARTING));
}

} // namespace
} // namespace vexa
