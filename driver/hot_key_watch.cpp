#include "driver/hot_key_watch.h"

#include "platform/device/control_codes.h"

namespace vexa::driver {

namespace {

std::uint8_t modifiersHeld(const std::bitset<KEY_CNT>& held) {
    const auto either = [&](int left, int right) { return held.test(left) || held.test(right); };
    std::uint8_t modifiers = 0;
    modifiers |= either(KEY_LEFTALT, KEY_RIGHTALT) ? HOT_KEY_MOD_ALT : 0;
    modifiers |= either(KEY_LEFTCTRL, KEY_RIGHTCTRL) ? HOT_KEY_MOD_CONTROL : 0;
    modifiers |= either(KEY_LEFTSHIFT, KEY_RIGHTSHIFT) ? HOT_KEY_MOD_SHIFT : 0;
    modifiers |= either(KEY_LEFTMETA, KEY_RIGHTMETA) ? HOT_KEY_MOD_WIN : 0;
    return modifiers;
}

} // namespace

bool HotKeyWatch::take(const input_event& event, const std::bitset<KEY_CNT>& held, DriverCore& core) {
    if (m_down != 0 && event.code == m_down) {
        if (event.value == 0) {
            m_down = 0;
        } else {
            core.word(EVENT_HOT_KEY);
        }
        return true;
    }
    const DriverHotKey& hotKey = core.hotKey();
    if (event.value != 1 || hotKey.key == 0 || event.code != hotKey.key || modifiersHeld(held) != hotKey.modifiers) {
        return false;
    }
    if (!core.word(EVENT_HOT_KEY)) {
        return false;
    }
    m_down = event.code;
    return true;
}

} // namespace vexa::driver
