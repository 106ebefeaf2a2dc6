#pragma once

// The texts of the quick-switch hot key and of its modifiers, as the preferences panel and the
// quick-switch dialog show them.

#include "platform/keys/key_layout.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vexa {

// The three bytes of SwitchCode: first modifier, second modifier (0 none, 1 Ctrl, 2 Shift, 3 Alt), key.
using SwitchCodeBytes = std::array<std::uint8_t, 3>;

inline constexpr std::uint8_t MODIFIER_NONE = 0;
inline constexpr std::uint8_t MODIFIER_CTRL = 1;
inline constexpr std::uint8_t MODIFIER_SHIFT = 2;
inline constexpr std::uint8_t MODIFIER_ALT = 3;

// "Ctrl", "Shift", "Alt", or empty for any other code.
QString modifierName(std::uint8_t code);

// "Shift + Esc" while the default combination is in use (bCustomSwitch 0), else the modifiers, each
// followed by "+", and the key's name: "Ctrl+Shift+F5". Modifier codes outside 1..3 add nothing.
QString hotKeyText(std::uint32_t customSwitch, const SwitchCodeBytes& code, const platform::KeyLayout& layout);

} // namespace vexa
