#pragma once

// The hot key that the reader of the device asked the driver to report (IOCTL_SET_HOT_KEY), and the watch
// that picks its presses out of a real keyboard's events.

#include <cstdint>

namespace vexa::driver {

struct DriverHotKey {
    std::uint8_t modifiers = 0; // HOT_KEY_MOD_*
    std::uint16_t key = 0;      // Linux key code; 0 for none

    bool operator==(const DriverHotKey&) const = default;
};

} // namespace vexa::driver
