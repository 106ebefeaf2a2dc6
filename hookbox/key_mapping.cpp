#include "hookbox/key_mapping.h"

#include "platform/keys/key_table.h"

#include <xkbcommon/xkbcommon.h>

namespace vexa::hookbox {

namespace {

// X keycodes are Linux input codes shifted by 8.
constexpr std::uint32_t X_KEYCODE_OFFSET = 8;
constexpr std::uint32_t LAST_LINUX_KEY = 0xFFFF;

} // namespace

std::optional<std::uint8_t> virtualKeyOfXKey(std::uint32_t keysym, std::uint32_t keycode) {
    if (keysym != 0) {
        if (const auto vk = platform::virtualKeyOfKeysym(xkb_keysym_to_lower(keysym))) {
            return vk;
        }
    }
    // Testing the lower bound first keeps the unsigned subtraction from wrapping; the upper bound
    // keeps the 16-bit cast lossless.
    if (keycode < X_KEYCODE_OFFSET || keycode - X_KEYCODE_OFFSET > LAST_LINUX_KEY) {
        return std::nullopt;
    }
    return platform::virtualKeyOfLinuxKey(static_cast<std::uint16_t>(keycode - X_KEYCODE_OFFSET));
}

std::optional<std::uint8_t> virtualKeyOfLinuxKey(const platform::KeyLayout& layout, std::uint16_t linuxKey) {
    return virtualKeyOfXKey(layout.keysym(linuxKey), linuxKey + X_KEYCODE_OFFSET);
}

} // namespace vexa::hookbox
