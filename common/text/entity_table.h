#pragma once

// The named character references of a language file: those of HTML 4.01 plus "apos".

#include <span>
#include <string_view>

namespace vexa {

struct EntityName {
    std::u16string_view name; // as HTML spells it
    char32_t codePoint;
};

// All 253 names, sorted by their lower-case form; of two names that differ only in case, the one
// with capitals comes first.
std::span<const EntityName> entityTable();

// The code point of a reference name (between "&" and ";"), or 0 when no name matches. Case is ignored,
// except that of two names that differ only in case the exact spelling wins and any other spelling
// gives the capital form ("Auml", "auml", "AUML" give U+00C4, U+00E4, U+00C4).
char32_t entityCodePoint(std::u16string_view name);

} // namespace vexa
