#pragma once

// The character-set names a language file may declare, and their code pages.

#include <span>
#include <string_view>

namespace vexa {

struct CharsetName {
    std::u16string_view name; // lower case
    unsigned codePage;
};

// All 254 names, sorted by name.
std::span<const CharsetName> charsetTable();

// The code page of a declared encoding name, or the system ANSI code page when the name is empty, too
// long or unknown. Names are matched with ASCII letters folded to lower case.
unsigned codePageOfEncoding(std::u16string_view name);

} // namespace vexa
