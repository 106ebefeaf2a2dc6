#pragma once

// The commands the driver takes on its control socket from `vexa-driver press 30` and the like: one line
// in, and a reply whose first line is "ok" or "error", followed by text for the person.

#include "driver/driver_core.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::driver {

// "vexa-driver.ctl" in the runtime folder; nothing without one.
std::optional<std::filesystem::path> controlSocketPath();

// A key code or event word: decimal, or hexadecimal with "0x"; nothing for anything else or a value that
// does not fit 32 bits. `hexadecimal` reads digits without a prefix as hexadecimal.
std::optional<std::uint32_t> parseNumber(std::string_view text, bool hexadecimal = false);

std::string executeCommand(DriverCore& core, std::string_view line);

} // namespace vexa::driver
