// Workbench's windows on a private X server as a user meets them: under a real window manager, which may
// be asked to maximise them, and from a skin folder that lacks a dialog's picture.

#include "platform/bus/bus_socket.h"
#include "platform/desktop/x11_error_trap.h"
#include "platform/loop/loop_qt.h"
#include "platform/runtime/install_layout.h"
#include "tests/bus/peer_process.h"
#include "tests/input/x11_desktop.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"
#include "workbench/controls/skin_layouts.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vexa {
namespace {

using namespace platform;
using test::PeerProcess;
namespace Main = layout::main_window;
namespace Warning = layout::warning;

constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";
constexpr test::Patience PATIENCE{std::chrono::milliseconds(60000), std::chrono::milliseconds(20)};

// What the test asks of the X server itself: the window manager's list of windows, their properties and
// the requests a pager or a title-bar button sends to the window manager.
class XClient {
public:
    explicit XClient(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~XClient() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return m_display != nullptr; }

    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    std::vector<unsigned long> property(Window window, const char* name, Atom type) {
        std::vector<unsigned long> values;
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        X11ErrorTrap trap(m_display);
        if (XGetWindowProperty(m_display, window, atom(name), 0, 1024, False, type, &actualType, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + (format == 32 ? count : 0));
            XFree(data);
        }
        return values;
    }

    bool hasAtom(Window window, const char* name, const char* value) {
        const std::vector<unsigned long> atoms = property(window, name, XA_ATOM);
        return std::find(atoms.begin(), atoms.end(), atom(value)) != atoms.end();
    }

    // The managed window with `title`, from the window manager's client list.
    std::optional<Window> managedWindow(const std::string& title) {
        for (unsigned long window : property(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            char* name = nullptr;
            X11ErrorTrap trap(m_display);
            if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
                const bool found = title == name;
                XFree(name);
                if (found) {
                    return window;
                }
            }
        }
        return std::nullopt;
    }

    // A managed window of `size` (a dialog, which has no title of its own).
    std::optional<Window> managedWindow(QSize size) {
        for (unsigned long window : property(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            if (this->size(window) == size) {
                return window;
            }
        }
        return std::nullopt;
    }

    QSize size(Window window) {
        XWindowAttributes attributes{};
        X11ErrorTrap trap(m_display);
        return XGetWindowAttributes(m_display, window, &attributes) != 0 ? QSize(attributes.width, attributes.height)
                                                                         : QSize();
    }

    // Asks the window manager to add the states to the window, as a pager or a title-bar button does.
    void addState(Window window, const char* first, const char* second = nullptr) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;
        event.xclient.data.l[1] = static_cast<long>(atom(first));
        event.xclient.data.l[2] = second != nullptr ? static_cast<long>(atom(second)) : 0;
        event.xclient.data.l[3] = 2;
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(m_display, False);
    }

    bool windowManagerRunning() {
        return !property(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    }

private:
    Display* m_display;
};

class WindowsOnTheDesktopTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_EQ(m_xvfb.start(screen()), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        m_desktop = std::make_unique<test::X11Desktop>(m_xvfb.displayName());
        m_x = std::make_unique<XClient>(m_xvfb.displayName());
        ASSERT_TRUE(m_desktop->connected() && m_x->connected());
        m_bus = std::make_unique<SocketBus>(m_loop);
    }

    // Xvfb's screen, as width x height x depth.
    virtual std::string screen() const { return "1280x1024x24"; }

    void TearDown() override {
        if (m_workbench != nullptr) {
            closeWorkbench();
            EXPECT_TRUE(m_workbench->waitForExit(30000));
        }
        m_workbench.reset();
        m_windowManager.reset();
        m_bus.reset();
        m_x.reset();
        m_desktop.reset();
        unsetenv("DISPLAY");
        TempEnvironment::TearDown();
    }

    // Openbox from the distribution; false (and the test skipped) where it is not installed.
    bool startWindowManager() {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            return false;
        }
        // Its configuration and session files go to the test's own folders.
        setenv("HOME", root().c_str(), 1);
        m_windowManager = std::make_unique<PeerProcess>(openbox, QStringList{}, true);
        EXPECT_TRUE(test::eventually([this] { return m_x->windowManagerRunning(); }, PATIENCE));
        return true;
    }

    // Starts `program` (Workbench from its own folder unless given), on a desktop of `scale` when given, and
    // waits until its main window has painted.
    void startWorkbench(const std::filesystem::path& program = WORKBENCH_PATH, const char* scale = nullptr) {
        // The program chooses the X display only when Qt is not told to draw offscreen, as the tests are.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        unsetenv("QT_QPA_PLATFORM");
        setenv("VEXA_DEBUG", "1", 1);
        if (scale != nullptr) {
            setenv("QT_SCALE_FACTOR", scale, 1);
        }
        m_workbench = std::make_unique<PeerProcess>(QString::fromStdString(program.string()), QStringList{}, true);
        qputenv("QT_QPA_PLATFORM", platform);
        unsetenv("VEXA_DEBUG");
        unsetenv("QT_SCALE_FACTOR");
        ASSERT_FALSE(m_workbench->waitForLine([](const QString& line) { return line == "main window painted"; }, 60000)
                         .isEmpty());
    }

    // What Lookout does when it ends: closes Workbench's main window through the bus.
    void closeWorkbench() {
        if (const WindowHandle window = m_bus->findWindow(std::nullopt, WORKBENCH_TITLE)) {
            m_bus->postMessage(window, WM_CLOSE, 0, 0);
        }
    }

    // A copy of Workbench's installation tree in which the skin picture `missing` is not.
    std::filesystem::path programWithout(const std::string& missing) {
        namespace fs = std::filesystem;
        const platform::InstallLayout to = platform::layoutUnder(root() / "program");
        for (const fs::path& folder : {to.programs, to.libraries, to.data}) {
            fs::create_directories(folder);
        }
        fs::copy(fs::path(WORKBENCH_PATH), to.programs / "Workbench");
        fs::copy(test::libraryDir() / "HookBox.so", to.libraries / "HookBox.so");
        fs::copy(test::dataDir() / "Strings.xml", to.data / "Strings.xml");
        for (const char* folder : {"Skins", "Icons"}) {
            fs::copy(test::dataDir() / folder, to.data / folder, fs::copy_options::recursive);
        }
        EXPECT_TRUE(fs::remove(to.data / "Skins" / missing));
        return to.programs / "Workbench";
    }

    bool shown(const QRect& rect) {
        for (const test::ShownWindow& window : m_desktop->stack()) {
            if (window.rect == rect) {
                return true;
            }
        }
        return false;
    }

    test::XvfbServer m_xvfb;
    std::unique_ptr<test::X11Desktop> m_desktop;
    std::unique_ptr<XClient> m_x;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<PeerProcess> m_windowManager;
    std::unique_ptr<PeerProcess> m_workbench;
};

// The window manager is asked to maximise the main window, as its title-bar button or a pager asks: the
// skinned window keeps its size, allows neither maximising nor resizing, can still be moved and minimised,
// and is not marked modal. A warning over it allows neither either.
TEST_F(WindowsOnTheDesktopTest, TheWindowManagerCannotMaximiseTheSkinnedWindow) {
    if (!startWindowManager()) {
        GTEST_SKIP() << "openbox is not installed (tools/install-deps.sh installs it)";
    }
    startWorkbench();
    std::optional<Window> window;
    ASSERT_TRUE(test::eventually([&] { return (window = m_x->managedWindow(WORKBENCH_TITLE)).has_value(); }, PATIENCE));
    ASSERT_TRUE(test::eventually([&] { return m_x->size(*window) == Main::SIZE; }, PATIENCE));

    for (const char* action :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
        EXPECT_FALSE(m_x->hasAtom(*window, "_NET_WM_ALLOWED_ACTIONS", action)) << action;
    }
    for (const char* action : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}) {
        EXPECT_TRUE(m_x->hasAtom(*window, "_NET_WM_ALLOWED_ACTIONS", action)) << action;
    }
    EXPECT_FALSE(m_x->hasAtom(*window, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"));

    m_x->addState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    // The window manager handles requests in order: once the state asked for next shows, the
    // maximise request has been dealt with.
    m_x->addState(*window, "_NET_WM_STATE_ABOVE");
    ASSERT_TRUE(
        test::eventually([&] { return m_x->hasAtom(*window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }, PATIENCE));
    EXPECT_FALSE(m_x->hasAtom(*window, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_EQ(m_x->size(*window), Main::SIZE);

    m_desktop->click(Main::RESET_ALL.center());
    std::optional<Window> warning;
    ASSERT_TRUE(test::eventually([&] { return (warning = m_x->managedWindow(Warning::SIZE)).has_value(); }, PATIENCE));
    ASSERT_TRUE(test::eventually([&] { return !m_x->property(*warning, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM).empty(); },
                                 PATIENCE));
    EXPECT_FALSE(m_x->hasAtom(*warning, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(m_x->hasAtom(*warning, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE"));
}

// A skin folder without the warning's background: RESET ALL still shows the warning at its size, with its
// texts and buttons, and CANCEL answers it; when Lookout ends Workbench while a warning is open, the
// program ends (and so gives its single-instance lock back).
TEST_F(WindowsOnTheDesktopTest, AWarningWithoutItsPictureShowsAnswersAndEndsWithTheProgram) {
    startWorkbench(programWithout("warning_normal.jpg"));
    const QRect warning(QPoint(0, 0), Warning::SIZE);

    m_desktop->click(Main::RESET_ALL.center());
    ASSERT_TRUE(test::eventually([&] { return shown(warning); }, PATIENCE)) << "the warning shows";
    // A window that has just appeared may not take the first click yet.
    ASSERT_TRUE(test::eventually(
        [&] {
            m_desktop->click(Warning::CANCEL.center());
            return test::eventually([&] { return !shown(warning); }, {std::chrono::milliseconds(500)});
        },
        PATIENCE))
        << "CANCEL answers it";

    m_desktop->click(Main::RESET_ALL.center());
    ASSERT_TRUE(test::eventually([&] { return shown(warning); }, PATIENCE)) << "it shows again";
    closeWorkbench();
    EXPECT_TRUE(m_workbench->waitForExit(30000)) << "the program ends with its main window";
}

// The size of the main window on the screen, in the screen's pixels.
QSize mainWindowSize(test::X11Desktop& desktop) {
    const std::optional<test::ShownWindow> window = desktop.waitForTitle(WORKBENCH_TITLE);
    return window ? window->rect.size() : QSize();
}

// A desktop scaled by 2 on a screen too small for the windows at that scale: Workbench draws at the largest
// scale that fits, here 1, so every button can be reached.
TEST_F(WindowsOnTheDesktopTest, TheDesktopsScaleIsLoweredUntilTheWindowsFit) {
    startWorkbench(WORKBENCH_PATH, "2");
    EXPECT_EQ(mainWindowSize(*m_desktop), Main::SIZE);
}

class WindowsOnA4kDesktopTest : public WindowsOnTheDesktopTest {
protected:
    std::string screen() const override { return "3840x2160x24"; }
};

// Where the windows fit at the desktop's scale, they are drawn at it: twice as many pixels, as crisp as the
// screen allows.
TEST_F(WindowsOnA4kDesktopTest, TheDesktopsScaleIsKeptWhereTheWindowsFit) {
    startWorkbench(WORKBENCH_PATH, "2");
    EXPECT_EQ(mainWindowSize(*m_desktop), Main::SIZE * 2);
}

} // namespace
} // namespace vexa
