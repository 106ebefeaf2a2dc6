#include "driver/driver_core.h"
#include "platform/device/control_codes.h"

#include <linux/input-event-codes.h>

namespace vexa::driver {

namespace {

constexpr std::uint8_t ALL_MODIFIERS = HOT_KEY_MOD_ALT | HOT_KEY_MOD_CONTROL | HOT_KEY_MOD_SHIFT | HOT_KEY_MOD_WIN;

} // namespace

Reply DriverCore::setHotKey(std::span<const std::uint8_t> input, std::uint32_t outputLength) {
    if (input.size() != HOT_KEY_SIZE || outputLength != 0 || (input[0] & ~ALL_MODIFIERS) != 0 || input[1] != 0) {
        return {};
    }
    const auto key = static_cast<std::uint16_t>(input[2] | (input[3] << 8));
    if (key >= KEY_CNT) {
        return {};
    }
    m_hotKey = key == 0 ? DriverHotKey{} : DriverHotKey{input[0], key};
    return {true, {}};
}

} // namespace vexa::driver
