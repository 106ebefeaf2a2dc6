#include "lookout/key_actions.h"

#include "common/settings/settings_block.h"
#include "lookout/function_ids.h"
#include "platform/keys/key_table.h"
#include "platform/keys/virtual_keys.h"

namespace vexa {

using namespace platform;

namespace {

// Marks a key as held in m_heldKeys whatever flags its press had; no key event flag uses this bit.
constexpr std::uint32_t HELD_MARK = 0x80000000;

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
    if (key == DELAY_KEY) {
        Wait(std::uint32_t{value} * MACRO_EVENT_WAIT_MS);
    } else if (key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON) {
        mouseButton(key, value == 0);
    } else {
        const std::uint8_t vk = plainModifier(key);
        keyEvent(vk, virtualKeyToScanCode(vk), value == 0 ? 0 : KEYEVENTF_KEYUP);
    }
    Wait(MACRO_EVENT_WAIT_MS);
}

void KeyActions::Wait(std::uint32_t ms) {
    if (!Abandoned()) {
        m_loop.sleep(ms);
    }
    // Also when the stop came between two functions: what an earlier play left pressed goes up then.
    if (Abandoned()) {
        releaseHeld();
    }
}

void KeyActions::keyEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags) {
    if (Abandoned()) {
        return;
    }
    // A held key is remembered with a flag that is never 0, so that a press without flags counts too.
    m_heldKeys[vk] = (flags & KEYEVENTF_KEYUP) != 0 ? 0 : (flags | HELD_MARK);
    m_input.keyEvent(vk, scan, flags, MESSAGE_EXTRA_INFO);
}

void KeyActions::releaseHeld() {
    for (std::size_t vk = 0; vk < m_heldKeys.size(); ++vk) {
        if (m_heldKeys[vk] != 0) {
            const auto key = static_cast<std::uint8_t>(vk);
            const std::uint32_t flags = (m_heldKeys[vk] & ~HELD_MARK) | KEYEVENTF_KEYUP;
            m_input.keyEvent(key, (flags & KEYEVENTF_EXTENDEDKEY) != 0 ? 0 : virtualKeyToScanCode(key), flags,
                             MESSAGE_EXTRA_INFO);
            m_heldKeys[vk] = 0;
        }
    }
    for (const HeldButton& button : m_heldButtons) {
        m_input.mouseEvent(button.upFlags, button.data, MESSAGE_EXTRA_INFO);
    }
    m_heldButtons.clear();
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
    keyEvent(vk, 0, KEYEVENTF_EXTENDEDKEY | (up ? KEYEVENTF_KEYUP : 0));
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
    if (Abandoned()) {
        return;
    }
    // Each button's up flag is the one above its down flag.
    for (const std::uint32_t down :
         {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_XDOWN}) {
        const std::uint32_t up = down << 1;
        if ((flags & down) != 0) {
            m_heldButtons.push_back({up, data});
        }
        if ((flags & up) != 0) {
            std::erase_if(m_heldButtons,
                          [&](const HeldButton& held) { return held.upFlags == up && held.data == data; });
        }
    }
    m_input.mouseEvent(flags, data, MESSAGE_EXTRA_INFO);
}

} // namespace vexa
