/*
 * Runs the X11 desktop services against a private Xvfb server: foreground window lookup, hot keys,
 * and the loss of the server. A separate X connection plays the window manager by writing
 * properties and the user by faking key events, while the desktop under test watches through its
 * own connection. The server keeps no order between two connections, so the playing side calls
 * XSync before the test looks at the result. Hot key presses arrive through the Qt event loop,
 * which waitUntil keeps running. Tests that let the display be found from the environment set
 * DISPLAY first and unset it at the end.
 */
#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_desktop.h"
#include "tests/desktop/spawned_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, ...) clash with names of Qt and GoogleTest: it comes last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexa::platform {
namespace {

constexpr int HOTKEY_SWITCH = 0x9009;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_Q = 0x51;
constexpr unsigned VK_W = 0x57;

// Runs the Qt event loop, which delivers the hot keys, until `done` holds or five seconds passed.
bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    // The condition is checked before the deadline and before any events run, so one that already
    // holds returns true at once.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test gets an X server of its own, and a client that plays the user and the window manager.
class XvfbDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SpawnedServer::installed("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // With -displayfd the server picks a free display number and writes it to the pipe once it
        // is ready, so "7" becomes the display name ":7". Without -noreset the server would reset,
        // dropping its properties and atoms, whenever its last client disconnects.
        const std::string number = m_server.start(
            "Xvfb", {"-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "320x240x24", "-noreset"});
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_displayName = ":" + number;
        m_client = XOpenDisplay(m_displayName.c_str());
        ASSERT_NE(m_client, nullptr);
    }

    void TearDown() override {
        // The client is null when SetUp skipped or failed. It is closed here, while m_server still
        // runs, because Xlib by default ends the whole process when a connection breaks.
        if (m_client != nullptr) {
            XCloseDisplay(m_client);
        }
    }

    // The window is never mapped; a window only has to exist to be named as active and to carry
    // properties.
    Window createWindow() { return XCreateSimpleWindow(m_client, DefaultRootWindow(m_client), 0, 0, 10, 10, 0, 0, 0); }

    void setCardinal(Window window, const char* name, Atom type, unsigned long value) {
        // Xlib reads format 32 data as an array of long, even where long has 64 bits, so the value
        // must be an unsigned long and not a 32-bit integer.
        XChangeProperty(m_client, window, XInternAtom(m_client, name, False), type, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(m_client, False);
    }

    // Names the window in a property of the root window, which is how a window manager tells other
    // clients which window is active.
    void activate(Window window) { setCardinal(DefaultRootWindow(m_client), "_NET_ACTIVE_WINDOW", XA_WINDOW, window); }

    void setLocks(unsigned locks) {
        const unsigned all = LockMask | XkbKeysymToModifiers(m_client, XK_Num_Lock);
        // The first mask says which locks to touch and the second which of them to turn on, so a
        // lock missing from `locks` is switched off. With LockMask alone, Caps Lock goes on and
        // Num Lock off, whatever the case before left behind.
        XkbLockModifiers(m_client, XkbUseCoreKbd, all, locks);
        XSync(m_client, False);
    }

    // Presses and releases `keysym` while holding `modifiers` down, as a person at the keyboard would.
    void typeKey(const std::vector<KeySym>& modifiers, KeySym keysym) {
        // XTest works with key codes, not symbols, so each symbol is looked up in the server's
        // keyboard map. The last argument is a delay in milliseconds; CurrentTime is 0, so nothing
        // waits.
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, modifier), True, CurrentTime);
        }
        XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, keysym), True, CurrentTime);
        XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, keysym), False, CurrentTime);
        // Modifiers are let go in reverse order and after the key itself, so none stays down to
        // change the next combination.
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
            XTestFakeKeyEvent(m_client, XKeysymToKeycode(m_client, *modifier), False, CurrentTime);
        }
        XSync(m_client, False);
    }

    test::SpawnedServer m_server;
    std::string m_displayName;
    Display* m_client = nullptr;
};

TEST_F(XvfbDesktop, ActiveWindowIsReportedWithItsProcess) {
    X11Desktop desktop(m_displayName);
    EXPECT_FALSE(desktop.foregroundWindow()) << "no window manager has named an active window yet";
    EXPECT_FALSE(desktop.unavailableReason());

    const Window game = createWindow();
    // The number is only a property's content; no process 4242 has to exist, as the lookup reports
    // what the window says.
    setCardinal(game, "_NET_WM_PID", XA_CARDINAL, 4242);
    activate(game);
    auto foreground = desktop.foregroundWindow();
    ASSERT_TRUE(foreground);
    EXPECT_EQ(foreground->window, game);
    EXPECT_EQ(foreground->processId, 4242u);
    EXPECT_EQ(foreground->title, "");
    EXPECT_EQ(foreground->appId, "") << "X11 names no app id";
    const std::string title = "Spiel \xc3\xbc";
    // Text goes in format 8, with its length in bytes: the title has seven characters but eight
    // bytes, as its last letter takes two in UTF-8.
    XChangeProperty(m_client, game, XInternAtom(m_client, "_NET_WM_NAME", False),
                    XInternAtom(m_client, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XSync(m_client, False);
    EXPECT_EQ(desktop.foregroundWindow()->title, title);

    // Like xev's, this window does not say its process: the server knows it is this test's.
    const Window anonymous = createWindow();
    activate(anonymous);
    foreground = desktop.foregroundWindow();
    ASSERT_TRUE(foreground);
    EXPECT_EQ(foreground->window, anonymous);
    EXPECT_EQ(foreground->processId, static_cast<ProcessId>(::getpid()));

    const Window vanished = createWindow();
    activate(vanished);
    // The root property still names the destroyed window, so the lookup runs into an X error. It
    // must end as "no foreground window", and the last check below shows that the connection goes
    // on working.
    XDestroyWindow(m_client, vanished);
    XSync(m_client, False);
    EXPECT_FALSE(desktop.foregroundWindow()) << "a window that is gone is no foreground window";

    activate(None);
    EXPECT_FALSE(desktop.foregroundWindow());

    activate(game);
    EXPECT_EQ(desktop.foregroundWindow()->processId, 4242u) << "the connection survived the errors";
}

// A server without the X-Resource extension cannot say whose a window is.
TEST(XvfbWithoutResourceExtension, AWindowThatDoesNotSayItsProcessNamesNone) {
    if (!test::SpawnedServer::installed("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // Declared before the desktop, so it is destroyed after it, and the desktop's connection
    // closes while the server still runs.
    test::SpawnedServer server;
    const std::string number = server.start("Xvfb", {"-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0",
                                                     "320x240x24", "-noreset", "-extension", "X-Resource"});
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    Display* client = XOpenDisplay((":" + number).c_str());
    ASSERT_NE(client, nullptr);
    const Window anonymous = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(client, DefaultRootWindow(client), XInternAtom(client, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&anonymous), 1);
    XSync(client, False);

    X11Desktop desktop(":" + number);
    const auto foreground = desktop.foregroundWindow();
    ASSERT_TRUE(foreground);
    EXPECT_EQ(foreground->window, anonymous);
    // Process 0 stands for "not known"; the window itself is reported all the same.
    EXPECT_EQ(foreground->processId, 0u);
    XCloseDisplay(client);
}

TEST_F(XvfbDesktop, ForegroundProgramIsNamedByTheSystemDesktop) {
    // createSystemDesktop takes no display name, so the variable has to point at this test's
    // server before the call.
    setenv("DISPLAY", m_displayName.c_str(), 1);
    auto desktop = createSystemDesktop();
    const Window own = createWindow();
    // The window claims to belong to the test program, whose file name can be read from
    // /proc/self/exe and compared with the desktop's result.
    setCardinal(own, "_NET_WM_PID", XA_CARDINAL, static_cast<unsigned long>(::getpid()));
    activate(own);

    const auto foreground = desktop->foregroundWindow();
    ASSERT_TRUE(foreground);
    EXPECT_EQ(desktop->executableName(foreground->processId),
              std::filesystem::read_symlink("/proc/self/exe").filename().string());
    unsetenv("DISPLAY");
}

TEST_F(XvfbDesktop, TheX11BackendAnswersEachClaimFromTheEventLoop) {
    setenv("DISPLAY", m_displayName.c_str(), 1);
    const DesktopSession session{SessionKind::X11, Compositor::Unknown, m_displayName, ""};
    // Two desktops on one display are two separate X clients, so the second one's claim meets the
    // first one's grab as another program's would.
    const DesktopChoice first = createDesktop(session, "");
    const DesktopChoice second = createDesktop(session, "");
    EXPECT_EQ(first.statements.front(), "foreground window: X11 on display " + m_displayName);
    std::vector<HotKeyAnswer> answers;
    for (const DesktopChoice* choice : {&first, &second}) {
        choice->desktop->setHotKeyAnswerHandler([&answers](const HotKeyAnswer& answer) { answers.push_back(answer); });
    }
    EXPECT_TRUE(first.desktop->RegisterHotKey(1, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q));
    // The return value already tells of the refusal, yet the answer handler gets it as well, later
    // and in the order of the claims.
    EXPECT_FALSE(second.desktop->RegisterHotKey(2, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q));
    EXPECT_TRUE(answers.empty()) << "answered inside the call";
    ASSERT_TRUE(waitUntil([&] { return answers.size() >= 2; }));
    EXPECT_EQ(answers, (std::vector<HotKeyAnswer>{
                           {1, HOTKEY_SWITCH, true, ""},
                           {2, HOTKEY_SWITCH, false, "another program holds it, or this keyboard has no such key"}}));
    unsetenv("DISPLAY");
}

TEST_F(XvfbDesktop, HotKeyFiresWhateverTheLockKeysAre) {
    X11Desktop desktop(m_displayName);
    std::vector<HotKeyEvent> pressed;
    desktop.setHotKeyHandler([&](const HotKeyEvent& event) { pressed.push_back(event); });
    ASSERT_TRUE(desktop.registerHotKey({1, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE}));
    ASSERT_TRUE(desktop.registerHotKey({1, 2, MOD_CONTROL | MOD_ALT, VK_Q}));

    const unsigned numLock = XkbKeysymToModifiers(m_client, XK_Num_Lock);
    // If no modifier carried Num Lock, numLock would be 0 and the Num Lock cases below would only
    // repeat those without it.
    ASSERT_NE(numLock, 0u);
    struct Case {
        const char* name;
        unsigned locks;
    };
    const Case cases[] = {
        {"no lock", 0},
        {"Num Lock", numLock},
        {"Caps Lock", LockMask},
        {"Num Lock and Caps Lock", numLock | LockMask},
    };
    // A key grab in X matches the exact modifier state, locks included: Shift+Escape with Num Lock
    // on is a different state from Shift+Escape alone. Hence each lock combination is tried.
    for (const Case& c : cases) {
        pressed.clear();
        setLocks(c.locks);
        // Escape alone and Ctrl+Escape are not registered and must not fire. They are typed first,
        // so a false press would be in the list ahead of the two expected ones.
        typeKey({}, XK_Escape);
        typeKey({XK_Control_L}, XK_Escape);
        typeKey({XK_Shift_L}, XK_Escape);
        typeKey({XK_Control_L, XK_Alt_L}, XK_q);
        ASSERT_TRUE(waitUntil([&] { return pressed.size() >= 2; })) << c.name;
        const std::vector<HotKeyEvent> expected{{1, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE},
                                                {1, 2, MOD_CONTROL | MOD_ALT, VK_Q}};
        EXPECT_EQ(pressed, expected) << c.name;
    }

    ASSERT_TRUE(desktop.unregisterHotKey(1, HOTKEY_SWITCH));
    pressed.clear();
    setLocks(0);
    // The combination given back is typed before the one still held, so once the latter arrives, a
    // press of the former would already have been recorded.
    typeKey({XK_Shift_L}, XK_Escape);
    typeKey({XK_Control_L, XK_Alt_L}, XK_q);
    ASSERT_TRUE(waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, (std::vector<HotKeyEvent>{{1, 2, MOD_CONTROL | MOD_ALT, VK_Q}})) << "Shift+Esc was given back";
}

TEST_F(XvfbDesktop, CombinationHeldByAnotherClientCannotBeRegistered) {
    X11Desktop first(m_displayName);
    X11Desktop second(m_displayName);
    std::vector<HotKeyEvent> reachedSecond;
    second.setHotKeyHandler([&](const HotKeyEvent& event) { reachedSecond.push_back(event); });

    ASSERT_TRUE(first.registerHotKey({1, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q}));
    EXPECT_FALSE(second.registerHotKey({2, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q}));
    EXPECT_TRUE(second.registerHotKey({2, 7, MOD_CONTROL | MOD_ALT, VK_W})) << "other combinations stay free";
    EXPECT_FALSE(second.registerHotKey({2, 8, MOD_CONTROL | MOD_ALT, 0})) << "key code 0";
    EXPECT_FALSE(second.registerHotKey({2, 9, MOD_CONTROL, 0x03})) << "Break has no key of its own";

    // The two desktops use separate connections, so the server must have handled this release by
    // the time the call returns, or the claim that follows could still be refused.
    ASSERT_TRUE(first.unregisterHotKey(1, HOTKEY_SWITCH));
    ASSERT_TRUE(second.registerHotKey({2, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q}))
        << "the failed attempt left no grab of its own behind";
    typeKey({XK_Control_L, XK_Alt_L}, XK_q);
    ASSERT_TRUE(waitUntil([&] { return !reachedSecond.empty(); }));
    EXPECT_EQ(reachedSecond.front(), (HotKeyEvent{2, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q}));
}

// Other tests' servers take the lowest free display number, so one of them could take over a number that
// a server of this test gave up and make the desktop find a server again. A server of its own far above
// those numbers keeps the display gone while the test looks.
std::unique_ptr<test::SpawnedServer> startServerAtAHighDisplay(std::string& displayName) {
    // Each process gets a block of eight numbers from its process id: 12345 gives 5000 + 345 * 8 =
    // 7760, so 7760 to 7767 are tried. Blocks overlap only for ids that are equal modulo 1000, and
    // the highest number is 12999.
    const int first = 5000 + static_cast<int>(::getpid() % 1000) * 8;
    for (int number = first; number < first + 8; ++number) {
        auto server = std::make_unique<test::SpawnedServer>();
        const std::string name = ":" + std::to_string(number);
        // An empty line means that the server did not come up, for instance because the number is
        // taken; the next number is then tried with a new SpawnedServer.
        if (!server->start("Xvfb", {name, "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "320x240x24"})
                 .empty()) {
            displayName = name;
            return server;
        }
    }
    return nullptr;
}

TEST_F(XvfbDesktop, ServerThatGoesAwayEndsNothingButTheDesktopServices) {
    std::string displayName;
    const std::unique_ptr<test::SpawnedServer> server = startServerAtAHighDisplay(displayName);
    ASSERT_NE(server, nullptr) << "Xvfb did not start at a high display number";
    X11Desktop desktop(displayName);
    desktop.setHotKeyHandler([](const HotKeyEvent&) {});
    ASSERT_TRUE(desktop.registerHotKey({1, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE}));
    // stop() also waits for the process to end, so the display is really gone before the desktop
    // is asked anything.
    server->stop();

    QCoreApplication::processEvents();
    // From here on each call has to fail by its return value: the lost connection must not end the
    // test program, which is what Xlib does by default.
    EXPECT_FALSE(desktop.foregroundWindow());
    EXPECT_FALSE(desktop.registerHotKey({1, 2, MOD_SHIFT, VK_Q}));
    EXPECT_FALSE(desktop.unregisterHotKey(1, HOTKEY_SWITCH)) << "the registration went with the server";
    EXPECT_EQ(desktop.unavailableReason(), "cannot open the X display \"" + displayName + "\"");
}

} // namespace
} // namespace vexa::platform
