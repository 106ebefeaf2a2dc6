#pragma once

// The caption a key of the keyboard picture shows for its function.

#include "platform/keys/key_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexa {

// (section, key) to the text of the language file; empty when there is none.
using TextLookup = std::function<std::u16string(std::string_view section, std::string_view key)>;

// A single key is named by its key (GetKeyName); every function the key-function menu can give a key has
// the text of section "MENU" under its name; other codes, NONE and those Workbench never stores among
// them, have no caption.
std::u16string FunctionName(std::uint8_t code, std::uint8_t firstKey, const TextLookup& texts,
                            const platform::KeyLayout& layout);

} // namespace vexa
