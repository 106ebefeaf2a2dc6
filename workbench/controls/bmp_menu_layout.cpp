/*
 * Computes where menu and sub-menu items sit, from a table of style metrics and fixed pitches.
 */
#include "workbench/controls/bmp_menu_layout.h"

#include <algorithm>
#include <array>

namespace vexa {
namespace {

constexpr std::array<BmpMenuStyle, 5> STYLES{{
    {20, 10, 10, false, 0x00AFFF, 0xFFFFFF},
    {18, 5, 0, true, 0x000000, 0x00AFFF},
    {29, 16, 0, true, 0x00AFFF, 0xFFFFFF},
    {19, 5, 6, false, 0x000000, 0x00AFFF},
    {19, 9, 6, false, 0x000000, 0x00AFFF},
}};

} // namespace

const BmpMenuStyle& bmpMenuStyle(int style) {
    return STYLES[static_cast<size_t>(style >= 0 && style < 5 ? style : 0)];
}

QRect bmpMenuItemRect(int style, int position, const QSize& menuSize) {
    const BmpMenuStyle& layout = bmpMenuStyle(style);
    int y = layout.topMargin;
    for (int n = 0; n <= position; ++n) {
        // Style 0 sets its items in groups, with the extra gap ahead of items 3 and 7. Item 3
        // therefore starts at 10 + 3 * (20 + 2) + 14 = 90, and the gap shifts the items after it
        // as well.
        if (style == 0 && (n == 3 || n == 7)) {
            y += BMP_MENU_STYLE0_GAP;
        }
        if (n == position) {
            break;
        }
        y += layout.itemHeight + BMP_MENU_ITEM_SPACING;
    }
    const int bottom = std::min(y + layout.itemHeight, menuSize.height());
    // The bottom was cut at the picture's edge, so an item starting below that edge gets height 0
    // instead of a negative one.
    return QRect(0, y, menuSize.width(), std::max(0, bottom - y));
}

int subMenuStyleForPosition(int position) {
    if (position == 3 || position == 6) {
        return 1;
    }
    return position == 5 ? 2 : 0;
}

QRect subMenuItemRect(int style, int index) {
    const int top = style == 1 ? 10 : (style == 2 ? 14 : 12);
    return QRect(0, top + index * SUB_MENU_ITEM_PITCH, SUB_MENU_ITEM_WIDTH, SUB_MENU_ITEM_HEIGHT);
}

} // namespace vexa
