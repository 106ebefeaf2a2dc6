/*
 * Splits the flags of one mouse call into button changes in a fixed order plus a wheel delta, and
 * gathers wheel deltas into whole notches.
 */
#include "platform/input/mouse_actions.h"

#include "platform/input/input.h"

#include <array>

namespace vexa::platform {

namespace {

struct FlagButton {
    std::uint32_t flag;
    MouseButton button;
    bool down;
};

// The row order is the order of the actions: flags 0x0006 give left down, then left up, which is a
// click.
constexpr std::array PLAIN_BUTTONS = std::to_array<FlagButton>({
    {MOUSEEVENTF_LEFTDOWN, MouseButton::Left, true},
    {MOUSEEVENTF_LEFTUP, MouseButton::Left, false},
    {MOUSEEVENTF_RIGHTDOWN, MouseButton::Right, true},
    {MOUSEEVENTF_RIGHTUP, MouseButton::Right, false},
    {MOUSEEVENTF_MIDDLEDOWN, MouseButton::Middle, true},
    {MOUSEEVENTF_MIDDLEUP, MouseButton::Middle, false},
});

void addExtraButton(MouseActions& actions, std::uint32_t flags, std::int32_t data) {
    if ((flags & (MOUSEEVENTF_XDOWN | MOUSEEVENTF_XUP)) == 0) {
        return;
    }
    // An unknown button only clears `complete`; the plain buttons added before it stay, and the
    // wheel is still handled.
    if (data != XBUTTON1 && data != XBUTTON2) {
        actions.complete = false;
        return;
    }
    const MouseButton button = data == XBUTTON1 ? MouseButton::Extra1 : MouseButton::Extra2;
    if ((flags & MOUSEEVENTF_XDOWN) != 0) {
        actions.buttons.push_back({button, true});
    }
    if ((flags & MOUSEEVENTF_XUP) != 0) {
        actions.buttons.push_back({button, false});
    }
}

} // namespace

MouseActions mouseActions(std::uint32_t flags, std::int32_t data) {
    MouseActions actions;
    for (const FlagButton& entry : PLAIN_BUTTONS) {
        if ((flags & entry.flag) != 0) {
            actions.buttons.push_back({entry.button, entry.down});
        }
    }
    addExtraButton(actions, flags, data);
    if ((flags & MOUSEEVENTF_WHEEL) != 0) {
        actions.wheelDelta = data;
    }
    return actions;
}

std::int32_t WheelNotches::take(std::int32_t delta) {
    m_rest += delta;
    // Division truncates toward zero, so the rest keeps its sign and stays below one notch: from a
    // rest of 0, deltas 50, 50, 50 give 0, 0, 1 and leave 30.
    const std::int64_t notches = m_rest / WHEEL_DELTA;
    m_rest -= notches * WHEEL_DELTA;
    return static_cast<std::int32_t>(notches);
}

} // namespace vexa::platform
