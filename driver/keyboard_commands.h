#pragma once

// The keyboard side of the command line: which keyboard `serve` takes, and what `list` shows.

#include "driver/keyboard_choice.h"
#include "platform/device/control_codes.h"
#include "platform/keyboard/keyboard.h"
#include "platform/registry/registry.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexa::driver {

// The word that chooses the simulated keyboard alone, on the command line or in the store.
inline constexpr std::string_view SIMULATED = SIMULATED_KEYBOARD_NAME;

// The keyboard `serve` looks for: the one named on the command line, else the one named in the store,
// else ours; nothing for the simulated keyboard alone. A stored value that is no keyboard's text is
// reported through `log` and passed over.
std::optional<KeyboardChoice> chooseFor(std::optional<std::string_view> argument, platform::Registry& store,
                                        const std::function<void(const std::string&)>& log);

// One line per keyboard: path, bus, vendor:product, name and /dev/input/by-id name, the one `chosen`
// marked with '*'; a line saying so when there is none.
std::string keyboardLines(std::span<const platform::KeyboardInfo> keyboards, const platform::KeyboardInfo* chosen);

} // namespace vexa::driver
