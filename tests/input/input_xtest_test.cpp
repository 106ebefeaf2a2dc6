/*
 * Injects keys, buttons and wheel steps through XTest and checks what a real X client receives.
 * The fixture keeps two connections to a private Xvfb: m_client owns the window that listens, and
 * m_input injects. Each test sends an event and then takes the next input event from the window's
 * queue, so sending and expecting have to stay in step. Where nothing should arrive, an Escape
 * injected afterwards serves as a marker.
 */
#include "platform/input/input.h"
#include "platform/keys/key_table.h"
#include "platform/keys/virtual_keys.h"
#include "tests/input/xvfb_server.h"

#include <gtest/gtest.h>
#include <poll.h>
// Xlib defines None, Bool and Status as macros, so it comes after the test framework.
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <optional>

namespace vexa::platform {
namespace {

// Used up in full only when an expected event is missing. It limits each quiet spell, not the
// whole wait.
constexpr int EVENT_TIMEOUT_MS = 5000;

// A window of the test's own on a fresh Xvfb, with the keyboard focus and the pointer inside it, so
// every injected event is delivered to it.
class XTestInjection : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        const std::string problem = m_server.start();
        ASSERT_EQ(problem, "");
        m_client = XOpenDisplay(m_server.displayName().c_str());
        ASSERT_NE(m_client, nullptr);
        XSetWindowAttributes attributes{};
        // Keeps a window manager from placing or decorating the window, so it sits at the origin
        // with the size given here.
        attributes.override_redirect = True;
        attributes.event_mask =
            KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        m_window = XCreateWindow(m_client, DefaultRootWindow(m_client), 0, 0, 200, 200, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(m_client, m_window);
        // The window must be viewable first: the server answers XSetInputFocus on an unmapped
        // window with an error.
        ASSERT_TRUE(nextEvent(MapNotify, MapNotify).has_value());
        XSetInputFocus(m_client, m_window, RevertToParent, CurrentTime);
        XWarpPointer(m_client, None, m_window, 0, 0, 0, 0, 100, 100);
        // The input below has its own connection, and the server does not order requests across
        // connections. The round trip makes sure that focus and pointer are in place before
        // anything is injected.
        XSync(m_client, False);
        m_input = createXTestInput(m_server.displayName());
        ASSERT_NE(m_input, nullptr);
    }

    // Runs after a skipped or failed SetUp as well, so either member may still be null. The
    // injecting connection goes first, while the server still runs.
    void TearDown() override {
        m_input.reset();
        if (m_client != nullptr) {
            XCloseDisplay(m_client);
        }
    }

    // The next event of the window whose type lies in the range, skipping others; nothing after a
    // long quiet spell.
    std::optional<XEvent> nextEvent(int firstType, int lastType) {
        pollfd connection{ConnectionNumber(m_client), POLLIN, 0};
        for (;;) {
            // Xlib may already have read events from the socket into its own queue, where poll
            // would not see them. The queue is therefore emptied before each wait. XPending also
            // flushes requests that have not been sent yet.
            while (XPending(m_client) > 0) {
                XEvent event;
                XNextEvent(m_client, &event);
                if (event.type >= firstType && event.type <= lastType) {
                    return event;
                }
            }
            if (poll(&connection, 1, EVENT_TIMEOUT_MS) != 1) {
                return std::nullopt;
            }
        }
    }

    // The core protocol numbers KeyPress, KeyRelease, ButtonPress and ButtonRelease 2 to 5, so one
    // range covers them and leaves out notices such as MapNotify.
    std::optional<XEvent> nextInputEvent() { return nextEvent(KeyPress, ButtonRelease); }

    unsigned keycodeOf(KeySym keysym) { return XKeysymToKeycode(m_client, keysym); }

    // Takes exactly one input event off the queue, whatever its type, so an extra or misplaced
    // event fails here and is not skipped. The keycode is looked up in the server's own keymap,
    // which spares the tests fixed numbers.
    void expectKey(int type, KeySym keysym) {
        const auto event = nextInputEvent();
        ASSERT_TRUE(event.has_value()) << "no event";
        EXPECT_EQ(event->type, type);
        EXPECT_EQ(event->xkey.keycode, keycodeOf(keysym));
        EXPECT_EQ(event->xkey.window, m_window);
    }

    void expectButton(int type, unsigned button) {
        const auto event = nextInputEvent();
        ASSERT_TRUE(event.has_value()) << "no event";
        EXPECT_EQ(event->type, type);
        EXPECT_EQ(event->xbutton.button, button);
        EXPECT_EQ(event->xbutton.window, m_window);
    }

    // Nothing was delivered before a marker key that is injected now.
    void expectNothingBeforeAMarker() {
        // Events are delivered in order, so anything injected earlier would be taken in place of
        // this press. This proves silence without waiting for a timeout.
        ASSERT_TRUE(m_input->keyEvent(VK_ESCAPE, 0x01, 0, 0));
        expectKey(KeyPress, XK_Escape);
        ASSERT_TRUE(m_input->keyEvent(VK_ESCAPE, 0x01, KEYEVENTF_KEYUP, 0));
        expectKey(KeyRelease, XK_Escape);
    }

    // Declared first and so destroyed last: the server outlives the members that talk to it.
    test::XvfbServer m_server;
    Display* m_client = nullptr;
    Window m_window = 0;
    std::unique_ptr<Input> m_input;
};

TEST_F(XTestInjection, KeyPressesAndReleasesArriveAtTheFocusWindow) {
    const struct {
        const char* name;
        std::uint8_t vk;
        KeySym keysym;
        std::uint32_t extended;
    } cases[] = {
        {"letter", VK_A, XK_a, 0},
        {"Enter", VK_RETURN, XK_Return, 0},
        {"extended arrow", VK_LEFT, XK_Left, KEYEVENTF_EXTENDEDKEY},
        {"plain Shift is the left one", VK_SHIFT, XK_Shift_L, 0},
        {"right Ctrl", VK_RCONTROL, XK_Control_R, KEYEVENTF_EXTENDEDKEY},
        {"left Windows key", VK_LWIN, XK_Super_L, KEYEVENTF_EXTENDEDKEY},
        {"number-pad plus", VK_ADD, XK_KP_Add, KEYEVENTF_EXTENDEDKEY},
        {"F4", VK_F4, XK_F4, 0},
        {"volume up", VK_VOLUME_UP, XF86XK_AudioRaiseVolume, KEYEVENTF_EXTENDEDKEY},
        {"play/pause", VK_MEDIA_PLAY_PAUSE, XF86XK_AudioPlay, KEYEVENTF_EXTENDEDKEY},
        {"browser back", VK_BROWSER_BACK, XF86XK_Back, KEYEVENTF_EXTENDEDKEY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells a gap in the keymap from a failed injection. Without it, a missing key would show
        // up as a wait that ends with no event.
        ASSERT_NE(keycodeOf(c.keysym), 0U) << "the server keymap lacks the key";
        EXPECT_TRUE(m_input->keyEvent(c.vk, virtualKeyToScanCode(c.vk), c.extended, 0));
        expectKey(KeyPress, c.keysym);
        EXPECT_TRUE(m_input->keyEvent(c.vk, virtualKeyToScanCode(c.vk), c.extended | KEYEVENTF_KEYUP, 0));
        expectKey(KeyRelease, c.keysym);
    }
}

TEST_F(XTestInjection, ChordTypesTheShiftedCharacter) {
    ASSERT_TRUE(m_input->keyEvent(VK_SHIFT, 0x2A, 0, 0));
    expectKey(KeyPress, XK_Shift_L);
    ASSERT_TRUE(m_input->keyEvent(VK_A, 0x1E, 0, 0));
    const auto press = nextInputEvent();
    ASSERT_TRUE(press.has_value());
    // A copy, because XLookupString takes a pointer to a modifiable event and the received one is
    // const.
    XKeyEvent key = press->xkey;
    char text[8] = {};
    // The return value is the number of characters. The text is "A" only if the server counted the
    // injected Shift as held when the key went down.
    ASSERT_EQ(XLookupString(&key, text, sizeof text, nullptr, nullptr), 1);
    EXPECT_STREQ(text, "A");
    EXPECT_NE(key.state & ShiftMask, 0U);
    ASSERT_TRUE(m_input->keyEvent(VK_A, 0x1E, KEYEVENTF_KEYUP, 0));
    expectKey(KeyRelease, XK_a);
    ASSERT_TRUE(m_input->keyEvent(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP, 0));
    expectKey(KeyRelease, XK_Shift_L);
}

// The result has to be false and the window has to stay quiet; the marker checks the second part.
TEST_F(XTestInjection, CodesWithoutAKeyInjectNothing) {
    EXPECT_FALSE(m_input->keyEvent(VK_SEPARATOR, 0, 0, 0));
    EXPECT_FALSE(m_input->keyEvent(VK_LBUTTON, 0, 0, 0));
    EXPECT_FALSE(m_input->keyEvent(0xFF, 0, 0, 0));
    expectNothingBeforeAMarker();
}

// X has no wheel events: a notch is a press and release of button 4 (away) or 5 (towards). The
// extra buttons are 8 and 9, since 6 and 7 are by convention the horizontal wheel. Each row
// therefore expects one press and one release.
TEST_F(XTestInjection, MouseButtonsAndWheelArriveAtTheWindowUnderThePointer) {
    const struct {
        const char* name;
        std::uint32_t flags;
        std::int32_t data;
        unsigned button;
    } clicks[] = {
        {"left", MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, Button1},
        {"middle", MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP, 0, Button2},
        {"right", MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP, 0, Button3},
        {"wheel away", MOUSEEVENTF_WHEEL, WHEEL_DELTA, Button4},
        {"wheel towards", MOUSEEVENTF_WHEEL, -WHEEL_DELTA, Button5},
        {"back", MOUSEEVENTF_XDOWN | MOUSEEVENTF_XUP, XBUTTON1, 8},
        {"forward", MOUSEEVENTF_XDOWN | MOUSEEVENTF_XUP, XBUTTON2, 9},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(m_input->mouseEvent(c.flags, c.data, 0));
        expectButton(ButtonPress, c.button);
        expectButton(ButtonRelease, c.button);
    }
}

TEST_F(XTestInjection, DownAndUpInSeparateCallsMakeOneClick) {
    EXPECT_TRUE(m_input->mouseEvent(MOUSEEVENTF_LEFTDOWN, 0, 0));
    expectButton(ButtonPress, Button1);
    EXPECT_TRUE(m_input->mouseEvent(MOUSEEVENTF_LEFTUP, 0, 0));
    expectButton(ButtonRelease, Button1);
}

TEST_F(XTestInjection, BadExtraButtonAndPartialWheelStepsInjectNothing) {
    EXPECT_FALSE(m_input->mouseEvent(MOUSEEVENTF_XDOWN, 0, 0));
    // Half a notch is accepted and kept, though nothing is sent yet. The second half brings the
    // sum to 60 + 60 = 120, and only then does button 4 click once.
    EXPECT_TRUE(m_input->mouseEvent(MOUSEEVENTF_WHEEL, WHEEL_DELTA / 2, 0));
    expectNothingBeforeAMarker();
    EXPECT_TRUE(m_input->mouseEvent(MOUSEEVENTF_WHEEL, WHEEL_DELTA / 2, 0));
    expectButton(ButtonPress, Button4);
    expectButton(ButtonRelease, Button4);
}

TEST_F(XTestInjection, AutomaticChoiceTakesXTestWhenADisplayIsThere) {
    // An empty setting asks for the automatic choice, and the device path that does not exist
    // leaves XTest as the one real backend.
    const InputChoice choice = createInput(
        {"", m_server.displayName(), "/nonexistent/uinput"}, [] { return 0; }, [](const std::string&) {});
    EXPECT_EQ(choice.statement, "input: XTest on X display " + m_server.displayName());
    ASSERT_TRUE(choice.input->keyEvent(VK_A, 0x1E, 0, 0));
    expectKey(KeyPress, XK_a);
}

} // namespace
} // namespace vexa::platform
