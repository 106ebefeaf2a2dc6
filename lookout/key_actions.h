#pragma once

// The keystroke and mouse forms every key function is made of: one macro event (SendKeyEvent), a key
// tap, a chord of a modifier and a key, and single mouse events. Waits go through the loop, so they
// block Lookout's main window as the functions require and take no real time in tests.

#include "platform/input/input.h"
#include "platform/loop/loop.h"

#include <cstdint>

namespace vexa {

// Every event of a macro entry is followed by this wait, and a pause entry counts in these units.
inline constexpr std::uint32_t MACRO_EVENT_WAIT_MS = 50;

class KeyActions {
public:
    KeyActions(platform::Input& input, platform::Loop& loop) : m_input(input), m_loop(loop) {}

    // One MacroEvent: a pause (key 0xFF), a mouse button (1, 2, 4) or a key, then the 50 ms wait.
    void SendKeyEvent(std::uint8_t key, std::uint8_t value);

    // The key with the extended flag, pressed and released.
    void KeyTap(std::uint8_t vk);
    // `modifier` down, `vk` down, `vk` up, `modifier` up, each as in a key tap, without waits.
    void Chord(std::uint8_t modifier, std::uint8_t vk);
    // One event as in a key tap: scan code 0, the extended flag, and key up when `up`.
    void ExtendedKeyEvent(std::uint8_t vk, bool up);

    // At position 0, 0 with the message's extra information.
    void MouseEvent(std::uint32_t flags, std::int32_t data);

    void Wait(std::uint32_t ms) { m_loop.sleep(ms); }

private:
    void mouseButton(std::uint8_t button, bool down);

    platform::Input& m_input;
    platform::Loop& m_loop;
};

} // namespace vexa
