// The real HookBox.so where no X display can be reached: keys come from the capturing window itself.
// Key events reach the window's native window as a platform delivers them, with native key codes.

#include "tests/support/message_window.h"
#include "tests/support/scoped_variable.h"
#include "workbench/editors/hook_library.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexa {
namespace {

using test::hookKey;
using test::Posted;

constexpr std::uint32_t KC_A = 38;
constexpr std::uint32_t KC_LEFTSHIFT = 50;
constexpr std::uint32_t KC_F5 = 71;

class HookBoxWindowPath : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_library.unavailableReason(), "");
        m_window.show();
    }

    void TearDown() override {
        m_library.SetHookStatus(0);
        m_library.removehook();
    }

    // A key event as the platform hands it to a top-level window.
    static void key(QWidget& window, QEvent::Type type, std::uint32_t keysym, std::uint32_t keycode,
                    bool autoRepeat = false) {
        QKeyEvent event(type, 0, Qt::NoModifier, keycode, keysym, 0, QString(), autoRepeat);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }

    static void tap(QWidget& window, std::uint32_t keysym, std::uint32_t keycode) {
        key(window, QEvent::KeyPress, keysym, keycode);
        key(window, QEvent::KeyRelease, keysym, keycode);
    }

    void capture() {
        m_library.installhook(m_window.handle());
        m_library.SetHookStatus(1);
    }

    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    test::ScopedVariable m_noDisplay{"DISPLAY", std::nullopt};
    HookLibrary m_library{hookLibraryPath()};
    test::MessageWindow m_window;
};

// First in this program, so that nothing was said before it.
TEST_F(HookBoxWindowPath, SaysOnceWhichWayItCaptures) {
    ::testing::internal::CaptureStderr();
    capture();
    m_library.removehook();
    capture();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "HookBox: capturing only the keys sent to the capturing window: DISPLAY is not set\n");
}

TEST_F(HookBoxWindowPath, TheWindowsKeysArriveWithTheirCodes) {
    capture();
    tap(m_window, XK_a, KC_A);
    key(m_window, QEvent::KeyPress, XK_Shift_L, KC_LEFTSHIFT);
    tap(m_window, XK_F5, KC_F5);
    key(m_window, QEvent::KeyRelease, XK_Shift_L, KC_LEFTSHIFT);
    EXPECT_TRUE(m_window.messages().empty()) << "posted, so handled from the event loop";
    deliverPosted();

    EXPECT_EQ(m_window.messages(),
              (std::vector<Posted>{hookKey('A', false), hookKey('A', true), hookKey(0xA0, false), hookKey(0x74, false),
                                   hookKey(0x74, true), hookKey(0xA0, true)}));
}

// Qt hands an auto-repeated key over as a release and a press; a hook reports only the press again.
TEST_F(HookBoxWindowPath, AnAutoRepeatedKeyRepeatsItsPress) {
    capture();
    key(m_window, QEvent::KeyPress, XK_a, KC_A);
    key(m_window, QEvent::KeyRelease, XK_a, KC_A, true);
    key(m_window, QEvent::KeyPress, XK_a, KC_A, true);
    key(m_window, QEvent::KeyRelease, XK_a, KC_A);
    deliverPosted();

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', false), hookKey('A', true)}));
}

TEST_F(HookBoxWindowPath, NothingArrivesOutsideTheStatusNorFromOtherWindows) {
    test::MessageWindow other;
    other.show();
    m_library.installhook(m_window.handle());
    tap(m_window, XK_a, KC_A);
    m_library.SetHookStatus(1);
    tap(other, XK_a, KC_A);
    tap(m_window, XK_F5, KC_F5);
    m_library.SetHookStatus(0);
    tap(m_window, XK_a, KC_A);
    m_library.SetHookStatus(1);
    m_library.removehook();
    tap(m_window, XK_a, KC_A);
    deliverPosted();

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey(0x74, false), hookKey(0x74, true)}));
    EXPECT_TRUE(other.messages().empty());
}

// A handle that names no widget, or a call from another thread, installs nothing; a window destroyed with
// keystrokes still queued for it takes them along.
TEST_F(HookBoxWindowPath, OnlyALiveWindowOnTheGuiThreadIsInstalled) {
    m_library.SetHookStatus(1);
    m_library.installhook(12345);
    std::thread([this] { m_library.installhook(m_window.handle()); }).join();
    tap(m_window, XK_a, KC_A);
    deliverPosted();
    EXPECT_TRUE(m_window.messages().empty());

    auto gone = std::make_unique<test::MessageWindow>();
    gone->show();
    m_library.installhook(gone->handle());
    tap(*gone, XK_a, KC_A);
    gone.reset();
    deliverPosted();
}

} // namespace
} // namespace vexa
