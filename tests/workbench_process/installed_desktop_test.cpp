// The suite installed into a private tree and started as a session starts it: the driver by its user
// unit's command line, Lookout by its autostart entry's, under a private Xvfb with openbox. A key given a
// function in the installed Workbench with synthetic pointer events types into an X client of the test.

#include "common/settings/function_catalogue.h"
#include "driver/driver_client.h"
#include "tests/support/eventually.h"
#include "tests/workbench_process/workbench_desktop.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xlib.h>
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

bool openboxInstalled() {
    return std::system("command -v openbox >/dev/null 2>&1") == 0;
}

class InstalledDesktopTest : public test::WorkbenchDesktopTest {
protected:
    void SetUp() override {
        if (!openboxInstalled()) {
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
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            m_windowManager.waitForFinished(10000);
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

    void displayReady() override {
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

} // namespace
} // namespace vexa
