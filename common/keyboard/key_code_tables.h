#pragma once

// The key-code tables: the device key code of every key slot, one table per keyboard variant. 0 marks a
// slot that the variant does not have.

#include "common/settings/settings_block.h"

#include <array>
#include <cstdint>

namespace vexa {

using KeyCodeTable = std::array<std::uint8_t, KEY_COUNT>;

// The table of a `Language` value: 1 and 2 select their own variant, every other value the first.
const KeyCodeTable& keyCodeTableFor(std::uint32_t language);

// The first slot whose device key code is `word`; -1 when no slot has it (0, a release word, a control
// word or any other word).
int slotOfKeyCode(std::uint32_t language, std::uint32_t word);

} // namespace vexa
