#pragma once

// The bus from the command line:
//   vexa-msg find [--class CLASS] [TITLE]     prints the window's handle; exit 1 when there is none
//   vexa-msg post TITLE MSG WPARAM LPARAM      queues a message
//   vexa-msg send TITLE MSG WPARAM LPARAM      delivers it and prints the handler's result
// Numbers are decimal (an optional '-') or hexadecimal with 0x.

#include "platform/bus/bus.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace vexa::tools {

// Parses a number in decimal or 0x hexadecimal; a leading '-' stores the two's complement, so that
// "-1" gives all bits set. Nothing for anything else, including values that do not fit 64 bits.
std::optional<std::uint64_t> parseNumber(std::string_view text);

// Runs one command; returns the exit code (0 done, 1 no such window, 2 bad usage).
int runMessageCommand(const std::vector<std::string_view>& arguments, platform::Bus& bus, std::ostream& out,
                      std::ostream& err);

} // namespace vexa::tools
