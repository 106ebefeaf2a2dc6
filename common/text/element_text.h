#pragma once

// The text of an element without child elements, and the decoding of character references in it.

#include <string>
#include <string_view>

namespace vexa {

// The text of the content from `contentStart` to the end of `text`: references decoded; when the
// content holds markup, CDATA sections as they stand and comments, processing instructions and
// white-space-only runs left out.
std::u16string elementText(std::u16string_view text, std::size_t contentStart);

// Replaces each "&name;" (name of at most nine characters below U+0080) that names an entity or a code
// point ("&#65;", "&#x41;") with its character; anything else stays as written. Decodes one level only.
std::u16string decodeReferences(std::u16string_view text);

} // namespace vexa
