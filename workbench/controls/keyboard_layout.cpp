/*
 * Converts a language's key boxes and Enter corner into Qt types, slot by slot.
 */
#include "workbench/controls/keyboard_layout.h"

#include <cstddef>

namespace vexa {

KeyRectangles keyRectangles(quint32 language) {
    const KeyBoxes boxes = keyBoxes(language);
    KeyRectangles keys{};
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        const KeyBox& box = boxes[slot];
        // A slot with an empty box keeps the default null rectangle. Right and bottom are
        // exclusive: 10 to 40 gives width 30.
        if (!box.empty()) {
            keys[slot] = QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
        }
    }
    return keys;
}

QPoint enterKeyCorner(quint32 language) {
    const PicturePoint corner = enterCorner(language);
    return {corner.x, corner.y};
}

} // namespace vexa
