// The real HookBox.so in a Wayland session, with the driver's loop in a thread of this process serving the
// fake keyboard: the keys of that keyboard come from the driver's key stream, Super and Alt+Tab among them,
// which no Wayland program sees otherwise. Without the driver, or once it lets the keyboard go, the
// capturing window's own keys are what there is.

#include "platform/keys/virtual_keys.h"
#include "tests/keyboard/thread_driver.h"
#include "tests/support/eventually.h"
#include "tests/support/message_window.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_environment.h"
#include "workbench/editors/hook_library.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <X11/keysym.h>

#include <optional>
#include <string>

namespace vexa {
namespace {

using test::hookKey;
using test::keyEvent;
using test::Posted;
using test::report;

// The X keycode of the A key: its Linux input code 30, plus 8.
constexpr std::uint32_t KC_A = 38;

// Keys can reach m_window by two routes here: typed into the driver's keyboard with m_driver, or
// sent to the window itself by tapWindowKey(). A test picks the first by calling
// serveTheKeyboard() before capture().
class HookBoxDriverPath : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        ASSERT_EQ(m_library.unavailableReason(), "");
        m_window.show();
    }

    void TearDown() override {
        // Delivery stops and the hook goes while the driver still runs, so the library is not left
        // capturing from a driver that has gone.
        m_library.SetHookStatus(0);
        m_library.removehook();
        m_driver.reset();
        TempEnvironment::TearDown();
    }

    void serveTheKeyboard() {
        // Without this call m_driver stays empty, and capture() falls back to the window's own
        // keys, as the last test shows.
        m_driver.emplace();
        ASSERT_TRUE(m_driver->ready());
    }

    void capture() {
        // Both calls are needed: installing names the window that receives the keys, but nothing
        // is delivered until the status is 1.
        m_library.installhook(m_window.handle());
        m_library.SetHookStatus(1);
    }

    // Super tapped, then Alt+Tab, on the keyboard the driver holds.
    void typeSuperAndAltTab() {
        // Each key change is closed by its own report, as a real keyboard sends it. The six
        // changes match the six messages of SUPER_AND_ALT_TAB, with Alt held around the whole Tab
        // stroke.
        m_driver->type({keyEvent(KEY_LEFTMETA, 1), report(), keyEvent(KEY_LEFTMETA, 0), report(),
                        keyEvent(KEY_LEFTALT, 1), report(), keyEvent(KEY_TAB, 1), report(), keyEvent(KEY_TAB, 0),
                        report(), keyEvent(KEY_LEFTALT, 0), report()});
    }

    bool messagesArrive(std::size_t count) {
        // The keys come from the driver's thread and are handed over through the event loop, so
        // the loop has to run between looks. Reaching the count is enough here; surplus messages
        // show when the test compares the whole list.
        return test::eventually([&] {
            QCoreApplication::processEvents();
            return m_window.messages().size() >= count;
        });
    }

    // A key typed into the capturing window, as the platform hands it over.
    void tapWindowKey() {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // The Qt key is 0, so the library can name the key only by the native keycode and
            // keysym.
            QKeyEvent event(type, 0, Qt::NoModifier, KC_A, XK_a, 0);
            QCoreApplication::sendEvent(m_window.windowHandle(), &event);
        }
        // The library posts its messages instead of sending them, so they are delivered here and
        // the caller can look at once.
        QCoreApplication::sendPostedEvents();
    }

    // The second argument of hookKey() is true for a release.
    static inline const std::vector<Posted> SUPER_AND_ALT_TAB{
        hookKey(platform::VK_LWIN, false), hookKey(platform::VK_LWIN, true), hookKey(platform::VK_LMENU, false),
        hookKey(platform::VK_TAB, false),  hookKey(platform::VK_TAB, true),  hookKey(platform::VK_LMENU, true)};

    // Both variables are declared before m_library, so they are in force when the library is
    // loaded. A Wayland session without DISPLAY rules out capture through X and leaves the driver
    // and the window as sources.
    test::ScopedVariable m_wayland{"WAYLAND_DISPLAY", "wayland-vexa-test"};
    test::ScopedVariable m_noDisplay{"DISPLAY", std::nullopt};
    HookLibrary m_library{hookLibraryPath()};
    test::MessageWindow m_window;
    std::optional<test::ThreadDriver> m_driver;
};

TEST_F(HookBoxDriverPath, SaysOnceThatItCapturesFromTheDriver) {
    serveTheKeyboard();
    ::testing::internal::CaptureStderr();
    capture();
    // The hook is installed a second time, and the exact comparison below would fail on a repeated
    // line.
    m_library.removehook();
    capture();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HookBox: capturing every key of the keyboard the driver has taken, from the driver's key stream\n");
}

TEST_F(HookBoxDriverPath, SuperAndAltTabArriveOnlyWhileDelivering) {
    serveTheKeyboard();
    m_library.installhook(m_window.handle());
    // The A strokes are typed while the status is still or again 0 and must leave no trace; any
    // that got through would appear in the list compared at the end.
    m_driver->type({keyEvent(KEY_A, 1), report(), keyEvent(KEY_A, 0), report()});
    m_library.SetHookStatus(1);
    typeSuperAndAltTab();
    ASSERT_TRUE(messagesArrive(SUPER_AND_ALT_TAB.size()));
    m_library.SetHookStatus(0);
    m_driver->type({keyEvent(KEY_A, 1), report(), keyEvent(KEY_A, 0), report()});
    m_library.SetHookStatus(1);
    // F5 is typed last as a marker: its arrival as the seventh message shows that delivery is on
    // again, and the wait need not guess how long a suppressed key might take.
    m_driver->type({keyEvent(KEY_F5, 1), report()});
    ASSERT_TRUE(messagesArrive(SUPER_AND_ALT_TAB.size() + 1));

    std::vector<Posted> expected = SUPER_AND_ALT_TAB;
    // 0x74 is F5, and only its press was typed, so no release is expected.
    expected.push_back(hookKey(0x74, false));
    EXPECT_EQ(m_window.messages(), expected);
}

TEST_F(HookBoxDriverPath, LettersAreNamedByTheLayout) {
    // Set before the driver and the hook start, so the layout is in place when they do. The driver
    // reports only which key moved: KEY_Y types Z on a German keyboard, hence the 'Z' below.
    const test::ScopedVariable german("XKB_DEFAULT_LAYOUT", "de");
    serveTheKeyboard();
    capture();
    m_driver->type({keyEvent(KEY_Y, 1), report(), keyEvent(KEY_Y, 0), report()});
    ASSERT_TRUE(messagesArrive(2));
    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('Z', false), hookKey('Z', true)}));
}

TEST_F(HookBoxDriverPath, TheWindowsKeysTakeOverWhenTheDriverLetsTheKeyboardGo) {
    serveTheKeyboard();
    // Capture starts before stderr is taken over, which keeps the line about the driver's stream
    // out of the text compared below.
    capture();
    ::testing::internal::CaptureStderr();
    m_driver->unplug();
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        // The library notices the loss at a moment of its own, so the key is tapped again and
        // again until one tap arrives. The loop ends there, and the list must hold exactly that
        // one press and release.
        tapWindowKey();
        return !m_window.messages().empty();
    }));
    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', true)}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HookBox: capturing only the keys sent to the capturing window: this Wayland session has no XWayland "
              "(the driver's keys are gone)\n");
}

TEST_F(HookBoxDriverPath, WithoutTheDriverTheWindowsKeysAreCaptured) {
    ::testing::internal::CaptureStderr();
    capture();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HookBox: capturing only the keys sent to the capturing window: this Wayland session has no XWayland "
              "(not from the driver: no driver serving a real keyboard offers its keys)\n");
    // No waiting is needed on this route, since tapWindowKey() delivers the posted messages
    // itself.
    tapWindowKey();
    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', true)}));
}

} // namespace
} // namespace vexa
