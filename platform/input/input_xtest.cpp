#include "platform/input/input.h"
#include "platform/input/mouse_actions.h"
#include "platform/keys/key_table.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vexa::platform {

namespace {

// Core pointer buttons of X: wheel notches are clicks of buttons 4 (away) and 5 (towards the user),
// the extra buttons are 8 (back) and 9 (forward).
constexpr unsigned WHEEL_AWAY_BUTTON = 4;
constexpr unsigned WHEEL_TOWARDS_BUTTON = 5;

// X counts the middle button as 2 and the right one as 3, so the enum's order cannot serve as the
// number.
unsigned xButton(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return 1;
    case MouseButton::Middle:
        return 2;
    case MouseButton::Right:
        return 3;
    case MouseButton::Extra1:
        return 8;
    case MouseButton::Extra2:
        return 9;
    }
    return 0;
}

class XTestInput final : public Input {
public:
    explicit XTestInput(Display* display) : m_display(display) {}
    ~XTestInput() override { XCloseDisplay(m_display); }
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // The extended flag selects nothing here: the keysym of the code already names one key.
    bool keyEvent(std::uint8_t vk, std::uint8_t, std::uint32_t flags, std::uintptr_t) override {
        const auto keysym = keysymOfVirtualKey(vk);
        if (!keysym) {
            return false;
        }
        const KeyCode keycode = XKeysymToKeycode(m_display, *keysym);
        // 0 means that no key of the keyboard mapping produces this keysym.
        if (keycode == 0) {
            return false;
        }
        // The last argument is a delay in milliseconds; CurrentTime is 0 and so asks for none.
        XTestFakeKeyEvent(m_display, keycode, (flags & KEYEVENTF_KEYUP) == 0 ? True : False, CurrentTime);
        // Xlib buffers requests, so without the flush the event could wait until some later call.
        XFlush(m_display);
        return true;
    }

    bool mouseEvent(std::uint32_t flags, std::int32_t data, std::uintptr_t) override {
        const MouseActions actions = mouseActions(flags, data);
        for (const MouseButtonAction& action : actions.buttons) {
            XTestFakeButtonEvent(m_display, xButton(action.button), action.down ? True : False, CurrentTime);
        }
        const std::int32_t notches = m_wheel.take(actions.wheelDelta);
        const unsigned wheelButton = notches > 0 ? WHEEL_AWAY_BUTTON : WHEEL_TOWARDS_BUTTON;
        // With nothing left over, a delta of -240 gives -2 notches and thus two clicks of button
        // 5; with 0 notches the loop does not run.
        for (std::int32_t i = 0; i < (notches > 0 ? notches : -notches); ++i) {
            XTestFakeButtonEvent(m_display, wheelButton, True, CurrentTime);
            XTestFakeButtonEvent(m_display, wheelButton, False, CurrentTime);
        }
        XFlush(m_display);
        return actions.complete;
    }

private:
    Display* m_display;
    WheelNotches m_wheel;
};

} // namespace

std::unique_ptr<Input> createXTestInput(const std::string& displayName) {
    // An empty name is no display: Xlib would fall back to DISPLAY, which the caller has already read.
    if (displayName.empty()) {
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<XTestInput>(display);
}

} // namespace vexa::platform
