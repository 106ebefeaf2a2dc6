#pragma once

// Where the 110 key slots sit on the keyboard picture of the main window, for the three keyboard variants
// chosen by the settings header's `Language`. An empty rectangle means the variant has no key there; slot
// 51, the large Enter key, is a shaped button of its own and never has a rectangle.

#include <QPoint>
#include <QRect>

#include <array>

namespace vexa {

inline constexpr int KEY_SLOT_COUNT = 110;
inline constexpr int ENTER_SLOT = 51;

using KeyRectangles = std::array<QRect, KEY_SLOT_COUNT>;

// `language` 1 and 2 select their variants; every other value the default one.
KeyRectangles keyRectangles(quint32 language);

// Top-left corner of the Enter key's pictures.
QPoint enterKeyCorner(quint32 language);

} // namespace vexa
