#pragma once

// Picks the presses of the reader's hot key out of a real keyboard's key events. A press of the hot key's
// key while exactly its modifiers are down is reported as EVENT_HOT_KEY, and so is each of its repeats;
// the key's press, repeats and release then go nowhere else, as a desktop's own shortcut keys do, while
// the modifiers stay where they went. With nobody reading, the key is an ordinary key.

#include "driver/driver_core.h"

#include <linux/input.h>

#include <bitset>
#include <cstdint>

namespace vexa::driver {

class HotKeyWatch {
public:
    // `held` are the keys down on the real keyboard before `event`. True when the event is the hot key's.
    bool take(const input_event& event, const std::bitset<KEY_CNT>& held, DriverCore& core);

private:
    // The key whose press was taken as the hot key, until its release; 0 for none.
    std::uint16_t m_down = 0;
};

} // namespace vexa::driver
