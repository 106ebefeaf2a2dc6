#pragma once

// The text of the switch notice, as Lookout words it.

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// "%s %.2d  %s%d": the profile word, the profile number in two digits, two blanks, the layer word and the
// layer number, e.g. "Profile 03  Layer2".
std::u16string formatNoticeText(std::u16string_view profileWord, std::uint32_t profileNumber,
                                std::u16string_view layerWord, std::uint32_t layerNumber);

} // namespace vexa
