#pragma once

// Every text the two programs ask for, by section and key.

#include <span>
#include <string_view>

namespace vexa {

struct LangTextKey {
    std::u16string_view section;
    std::u16string_view key;
};

// The 133 section and key pairs, grouped by section.
std::span<const LangTextKey> languageTextKeys();

} // namespace vexa
