#pragma once

// The keystroke and mouse forms every key function is made of: one macro event (SendKeyEvent), a key
// tap, a chord of a modifier and a key, and single mouse events. Waits go through the loop, so they
// block Lookout's main window as the functions require and take no real time in tests. Once Lookout is
// told to stop, the wait in progress ends, what the functions hold pressed is released, and nothing more
// is injected or waited for.

#include "lookout/stop_request.h"
#include "platform/input/input.h"
#include "platform/loop/loop.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vexa {

// Every event of a macro entry is followed by this wait, and a pause entry counts in these units.
inline constexpr std::uint32_t MACRO_EVENT_WAIT_MS = 50;

class KeyActions {
public:
    KeyActions(platform::Input& input, platform::Loop& loop, const StopRequest& stop)
        : m_input(input), m_loop(loop), m_stop(stop) {}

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

    void Wait(std::uint32_t ms);

    // Lookout is ending: a play stops here.
    bool Abandoned() const { return m_stop.Requested(); }

private:
    struct HeldButton {
        std::uint32_t upFlags;
        std::int32_t data;
    };

    void mouseButton(std::uint8_t button, bool down);
    void keyEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags);
    void releaseHeld();

    platform::Input& m_input;
    platform::Loop& m_loop;
    const StopRequest& m_stop;
    // The flags of each key pressed and not yet released (0: not held), for its release at a stop.
    std::array<std::uint32_t, 256> m_heldKeys{};
    std::vector<HeldButton> m_heldButtons;
};

} // namespace vexa
