#pragma once

// The desktop's auto-repeat for keys that the X server reports without it (raw key events): after the
// delay, the press of the last repeating key pressed comes again every interval, until that key is
// released or another repeating key is pressed. Keys the keyboard does not repeat (the modifiers, in the
// usual keymaps) neither repeat nor stop a repeat, as on the desktop.

#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace vexa::hookbox {

struct RepeatSettings {
    bool enabled = false;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds interval{0};
    // One bit per X keycode: the key repeats.
    std::array<unsigned char, 32> keys{};
};

class KeyRepeat {
public:
    explicit KeyRepeat(std::function<void(std::uint8_t vk)> repeat);

    void setSettings(const RepeatSettings& settings);
    void pressed(std::uint8_t keycode, std::uint8_t vk);
    void released(std::uint8_t keycode);
    void stop();

private:
    bool repeats(std::uint8_t keycode) const;
    void fire();

    std::function<void(std::uint8_t)> m_repeat;
    RepeatSettings m_settings;
    QTimer m_timer;
    std::uint8_t m_keycode = 0;
    std::uint8_t m_vk = 0;
};

} // namespace vexa::hookbox
