#pragma once

// The keyboard picture's key boxes (common/keyboard/key_picture.h) as the rectangles and corner the main
// window places its key buttons at. Slot 51, the large Enter key, never has a rectangle.

#include "common/keyboard/key_picture.h"

#include <QPoint>
#include <QRect>

#include <array>

namespace vexa {

inline constexpr int KEY_SLOT_COUNT = KEY_COUNT;

using KeyRectangles = std::array<QRect, KEY_SLOT_COUNT>;

// `language` 1 and 2 select their variants; every other value the default one.
KeyRectangles keyRectangles(quint32 language);

// Top-left corner of the Enter key's pictures.
QPoint enterKeyCorner(quint32 language);

} // namespace vexa
