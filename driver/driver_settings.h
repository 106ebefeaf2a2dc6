#pragma once

// What the driver reads from the user's settings store: the keyboard to serve (the text value "Keyboard"
// of HKCU\Software\Ravezidurir\Driver, written with vexa-reg, so that the choice survives) and the keyboard
// variant (`Language` of the settings header), which decides which key of a real keyboard is which slot.

#include "platform/registry/registry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexa::driver {

inline constexpr const char* DRIVER_KEY = "Software\\Ravezidurir\\Driver";
inline constexpr const char* KEYBOARD_VALUE = "Keyboard";

// The stored keyboard choice; nothing when there is none. A value that is not text is ignored, with a
// sentence saying so in `problem`.
std::optional<std::string> storedKeyboard(platform::Registry& store, std::string& problem);

// `Language` of the settings header; 0 (the default variant) when it is missing or not 4 bytes.
std::uint32_t storedLanguage(platform::Registry& store);

} // namespace vexa::driver
