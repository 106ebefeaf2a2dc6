#pragma once

// The virtual-key code of a key the X server or a Qt key event names, as a low-level keyboard hook would
// report it: the code of the keysym the key types (letters whatever the case, so a letter code names the
// key that types that letter in the layout), else the code of the key's position, from the X keycode
// (the Linux input code + 8). Modifiers come with their side: left Shift 0xA0 to right Alt 0xA5.

#include "platform/keys/key_layout.h"

#include <cstdint>
#include <optional>

namespace vexa::hookbox {

std::optional<std::uint8_t> virtualKeyOfXKey(std::uint32_t keysym, std::uint32_t keycode);

// The same for the key at a place on the keyboard (a Linux key code), by what it types in `layout`.
std::optional<std::uint8_t> virtualKeyOfLinuxKey(const platform::KeyLayout& layout, std::uint16_t linuxKey);

} // namespace vexa::hookbox
