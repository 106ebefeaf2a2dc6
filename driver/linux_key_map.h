#pragma once

// Which device key code a key of a real keyboard has. The keyboard picture (common/keyboard/key_picture.h)
// tells where the key of each slot is; the rows of Linux keys of each keyboard variant, left to right, tell
// what those keys are. Matching the picture's keys row by row, left to right, gives each slot its Linux
// key, and the variant's key-code table its device key code. So the key a user clicks in the picture is
// the key that carries the function on the real keyboard. Keys the picture does not have get no device
// key code and are left to the keyboard.

#include "common/settings/settings_block.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>

namespace vexa::driver {

class LinuxKeyMap {
public:
    // The map of a `Language` value: 1 and 2 select their variants, every other value the default one.
    explicit LinuxKeyMap(std::uint32_t language);

    // The device key code of a Linux key code (KEY_*); 0 for a key the picture does not have.
    std::uint8_t deviceKeyCode(std::uint16_t linuxKey) const {
        return linuxKey < m_deviceCodes.size() ? m_deviceCodes[linuxKey] : 0;
    }

    // The Linux key of a slot; 0 when the variant has no key there.
    std::uint16_t linuxKey(int slot) const {
        return slot >= 0 && slot < KEY_COUNT ? m_slotKeys[static_cast<std::size_t>(slot)] : 0;
    }

    // Whether every row of the picture had exactly as many keys as its row of Linux keys.
    bool complete() const { return m_complete; }

private:
    std::array<std::uint8_t, KEY_CNT> m_deviceCodes{};
    std::array<std::uint16_t, KEY_COUNT> m_slotKeys{};
    bool m_complete = true;
};

} // namespace vexa::driver
