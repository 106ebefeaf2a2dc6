#pragma once

// Where the items of a bitmap menu and of its sub-menus sit. The menus place their buttons with these
// numbers and the skin generator draws the item slots of the menu pictures with the same numbers.

#include <QRect>

namespace vexa {

inline constexpr int BMP_MENU_MAX_ITEMS = 20;
inline constexpr int BMP_MENU_ITEM_SPACING = 2;
inline constexpr int BMP_MENU_STYLE0_GAP = 14;

struct BmpMenuStyle {
    int itemHeight;
    int topMargin;
    int textXOffset;
    bool centred;
    quint32 hoverTextColor;
    quint32 pressedTextColor;
};

// Styles 0 to 4; other numbers fall back to style 0.
const BmpMenuStyle& bmpMenuStyle(int style);

// The rectangle of item `position` in a menu picture of the given size.
QRect bmpMenuItemRect(int style, int position, const QSize& menuSize);

// Sub-menus: each item is 180 x 20, 22 pixels apart, starting at the style's top.
inline constexpr int SUB_MENU_ITEM_WIDTH = 180;
inline constexpr int SUB_MENU_ITEM_HEIGHT = 20;
inline constexpr int SUB_MENU_ITEM_PITCH = 22;

// The sub-menu style of the item at `position`: 1 for positions 3 and 6, 2 for position 5, 0 otherwise.
int subMenuStyleForPosition(int position);
QRect subMenuItemRect(int style, int index);
// In style 2 a sub-item's text sits in this part of its button, leaving room for a picture on the left.
inline constexpr QRect SUB_MENU_STYLE2_TEXT_RECT{QPoint(35, 0), QPoint(179, 14)};

} // namespace vexa
