/*
 * Translates key and mouse actions into injected input events. SendKeyEvent is the paced form used
 * for macro entries, with a wait after each event; taps and chords go out back to back.
 */
#include "lookout/key_actions.h"

#include "common/settings/settings_block.h"
#include "lookout/function_ids.h"
#include "platform/keys/key_table.h"
#include "platform/keys/virtual_keys.h"

namespace vexa {

using namespace platform;

namespace {

// Macros store the left and right modifier codes as a hook reports them; they are sent as the plain
// modifier, which the platform presses as the left key.
std::uint8_t plainModifier(std::uint8_t key) {
    switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return key;
    }
}

} // namespace

void KeyActions::SendKeyEvent(std::uint8_t key, std::uint8_t value) {
    // For a pause the value is a count, not a direction: 10 waits 10 * 50 = 500 ms, and the common
    // wait below makes it 550 ms. Widening to 32 bits keeps the product in range.
    if (key == DELAY_KEY) {
        Wait(std::uint32_t{value} * MACRO_EVENT_WAIT_MS);
    } else if (key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON) {
        mouseButton(key, value == 0);
    } else {
        const std::uint8_t vk = plainModifier(key);
        // Here 0 means press and any other value means release. Unlike ExtendedKeyEvent, this form
        // sends the key's scan code and no extended flag.
        m_input.keyEvent(vk, virtualKeyToScanCode(vk), value == 0 ? 0 : KEYEVENTF_KEYUP, MESSAGE_EXTRA_INFO);
    }
    Wait(MACRO_EVENT_WAIT_MS);
}

void KeyActions::mouseButton(std::uint8_t button, bool down) {
    switch (button) {
    case VK_LBUTTON:
        MouseEvent(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, 0);
        break;
    case VK_RBUTTON:
        MouseEvent(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP, 0);
        break;
    // Stands for the middle button, as SendKeyEvent passes only the three button codes.
    default:
        MouseEvent(down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP, 0);
        break;
    }
}

void KeyActions::ExtendedKeyEvent(std::uint8_t vk, bool up) {
    m_input.keyEvent(vk, 0, KEYEVENTF_EXTENDEDKEY | (up ? KEYEVENTF_KEYUP : 0), MESSAGE_EXTRA_INFO);
}

void KeyActions::KeyTap(std::uint8_t vk) {
    ExtendedKeyEvent(vk, false);
    ExtendedKeyEvent(vk, true);
}

void KeyActions::Chord(std::uint8_t modifier, std::uint8_t vk) {
    ExtendedKeyEvent(modifier, false);
    ExtendedKeyEvent(vk, false);
    ExtendedKeyEvent(vk, true);
    // The modifier is released last so that it covers the whole press of the other key.
    ExtendedKeyEvent(modifier, true);
}

void KeyActions::MouseEvent(std::uint32_t flags, std::int32_t data) {
    m_input.mouseEvent(flags, data, MESSAGE_EXTRA_INFO);
}

} // namespace vexa
