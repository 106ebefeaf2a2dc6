#pragma once

// Builds the element index of document text with a stack of open elements, and decides whether the
// document is well-formed.

#include "common/text/element_index.h"

#include <string>
#include <string_view>

namespace vexa {

struct ElementTree {
    bool wellFormed = false;
    std::string firstError; // empty when there was none
};

ElementTree buildElementTree(std::u16string_view text, ElementIndex& index);

} // namespace vexa
