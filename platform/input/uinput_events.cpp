/*
 * Translates virtual keys and mouse actions into Linux input events, and lists the key codes a
 * device must declare to send them.
 */
#include "platform/input/uinput_events.h"

#include "platform/input/input.h"
#include "platform/keys/key_table.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace vexa::platform {

namespace {

constexpr UinputEvent REPORT{EV_SYN, SYN_REPORT, 0};

std::uint16_t linuxButton(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return BTN_LEFT;
    case MouseButton::Right:
        return BTN_RIGHT;
    case MouseButton::Middle:
        return BTN_MIDDLE;
    case MouseButton::Extra1:
        return BTN_SIDE;
    case MouseButton::Extra2:
        return BTN_EXTRA;
    }
    return 0;
}

} // namespace

std::optional<std::vector<UinputEvent>> uinputKeyEvents(std::uint8_t vk, std::uint32_t flags) {
    const auto code = linuxKeyOfVirtualKey(vk);
    if (!code) {
        return std::nullopt;
    }
    const std::int32_t value = (flags & KEYEVENTF_KEYUP) == 0 ? 1 : 0;
    return std::vector<UinputEvent>{{EV_KEY, *code, value}, REPORT};
}

std::vector<UinputEvent> uinputMouseEvents(const MouseActions& actions, std::int32_t wheelNotches) {
    std::vector<UinputEvent> events;
    for (const MouseButtonAction& action : actions.buttons) {
        events.push_back({EV_KEY, linuxButton(action.button), action.down ? 1 : 0});
        // Each change gets its own report, because a down and an up from one call would otherwise
        // land in the same frame.
        events.push_back(REPORT);
    }
    if (actions.wheelDelta != 0) {
        // High-resolution wheel units are the same 120 per notch as the mouse data.
        events.push_back({EV_REL, REL_WHEEL_HI_RES, actions.wheelDelta});
        // Both wheel events share one report. From a rest of 0, a delta of 60 sends only the
        // high-resolution 60; the next 60 completes a notch and adds REL_WHEEL 1.
        if (wheelNotches != 0) {
            events.push_back({EV_REL, REL_WHEEL, wheelNotches});
        }
        events.push_back(REPORT);
    }
    return events;
}

std::vector<std::uint16_t> uinputDeviceKeys() {
    std::vector<std::uint16_t> keys{BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};
    for (const KeyInfo& key : keyTable()) {
        // KEY_RESERVED is 0 and stands for no real key, so such rows are skipped; the search keeps
        // a code shared by several rows from being listed twice.
        if (key.linuxKey != KEY_RESERVED && std::ranges::find(keys, key.linuxKey) == keys.end()) {
            keys.push_back(key.linuxKey);
        }
    }
    return keys;
}

} // namespace vexa::platform
