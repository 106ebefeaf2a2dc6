#pragma once

// Where the 110 key slots sit on the keyboard picture of the main window, in window pixels, for the three
// keyboard variants chosen by the settings header's `Language`. An empty box means the variant has no key
// there; slot 51, the large Enter key, is a shaped button of its own and never has a box, only a corner.
// The picture is the one description of where each physical key is: Workbench draws its buttons from it,
// and the driver finds from it which key of a real keyboard a slot stands for.

#include "common/settings/settings_block.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vexa {

inline constexpr int ENTER_SLOT = 51;

struct KeyBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
};

using KeyBoxes = std::array<KeyBox, KEY_COUNT>;

struct PicturePoint {
    int x = 0;
    int y = 0;
};

// `language` 1 and 2 select their variants; every other value the default one.
KeyBoxes keyBoxes(std::uint32_t language);

// Top-left corner of the Enter key's pictures.
PicturePoint enterCorner(std::uint32_t language);

// The slots of the picture's keys in rows, top row first, each row left to right; the Enter key stands in
// the row where its pictures start. A slot's place in its row tells which physical key it is.
using KeyRows = std::vector<std::vector<int>>;
KeyRows keyRows(std::uint32_t language);

} // namespace vexa
