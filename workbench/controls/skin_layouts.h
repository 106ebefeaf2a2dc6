#pragma once

// Sizes of the skinned windows and the rectangles of their parts, in window pixels. The windows place
// their controls with these numbers and the skin generator draws the pictures with the same numbers, so
// a rectangle is written down once. Rectangles are built from left, top, right, bottom with right and
// bottom exclusive, as the layouts give them.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vexa::layout {

constexpr QRect ltrb(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

namespace main_window {
inline constexpr QSize SIZE{1090, 716};
// The preferences panel slides out above the window; while it is open the window's outline leaves this
// strip free so the panel's lower part shows.
inline constexpr QRect PREFERENCES_TAB = ltrb(740, 0, 962, 50);
inline constexpr QRect PANEL_STRIP = ltrb(576, 0, 1072, 44);
inline constexpr QRect BODY = ltrb(0, 44, 1090, 716);
inline constexpr QRect CLOSE = ltrb(1028, 72, 1054, 102);
inline constexpr QRect MANUAL = ltrb(978, 72, 1002, 102);
inline constexpr QRect MINIMISE = ltrb(1003, 72, 1027, 102);
inline constexpr QRect OK = ltrb(669, 646, 796, 670);
inline constexpr QRect CANCEL = ltrb(925, 646, 1053, 670);
inline constexpr QRect APPLY = ltrb(797, 646, 924, 670);
inline constexpr QRect PROFILE_PANEL = ltrb(70, 553, 240, 585);
inline constexpr QRect RESET_ALL = ltrb(253, 553, 423, 585);
inline constexpr QRect PROFILE_CAPTION{70, 584, 168, 24};
inline constexpr QRect RESET_LAYER = ltrb(90, 493, 270, 517);
inline constexpr QRect PREFERENCES = ltrb(747, 10, 955, 39);
inline constexpr QRect LAYER[3] = {ltrb(89, 162, 212, 197), ltrb(220, 162, 342, 197), ltrb(350, 162, 472, 197)};
inline constexpr QPoint LOGO_L{84, 59};
inline constexpr QPoint LOGO_R{760, 540};
inline constexpr QRect VERSION_TEXT{813, 685, 170, 15};
// The keyboard's plate, behind the keys.
inline constexpr QRect KEYBOARD_PLATE = ltrb(70, 150, 1060, 532);
// A key's legend is printed in its top-left corner, in this many pixels from the top; the caption of its
// function goes below, so the two never meet.
inline constexpr int KEY_LEGEND_HEIGHT = 17;
constexpr QRect keyCaptionArea(QSize key) {
    return ltrb(2, KEY_LEGEND_HEIGHT, key.width() - 2, key.height() - 2);
}
// The L-shaped Enter key carries the legend on its upper part and the caption on its lower bar; a plain
// Enter key (keyboard variant 2) is captioned like any key.
inline constexpr int ENTER_LOWER_BAR_TOP = 46;
constexpr QRect enterCaptionArea(QSize enter) {
    return enter.height() > ENTER_LOWER_BAR_TOP
               ? ltrb(6, ENTER_LOWER_BAR_TOP + 4, enter.width() - 5, enter.height() - 3)
               : keyCaptionArea(enter);
}
} // namespace main_window

namespace key_function_menu {
inline constexpr QSize SIZE{181, 295};
} // namespace key_function_menu

namespace macro_editor {
inline constexpr QRect TITLE = ltrb(20, 15, 350, 38);
inline constexpr QSize SIZE{600, 290};
inline constexpr QRect EVENT_LIST = ltrb(20, 40, 184, 234);
inline constexpr QRect TOOLS[9] = {ltrb(203, 51, 230, 78), ltrb(233, 51, 259, 78), ltrb(262, 51, 288, 78),
                                   ltrb(291, 51, 317, 78), ltrb(320, 51, 347, 78), ltrb(349, 51, 376, 78),
                                   ltrb(379, 51, 405, 78), ltrb(408, 51, 435, 78), ltrb(437, 51, 464, 78)};
inline constexpr QRect PAUSE_STEP_MENU = ltrb(319, 84, 414, 102);
inline constexpr QRect PAUSE_RECORDING_MENU = ltrb(204, 106, 464, 124);
inline constexpr QRect REPEAT_COUNT_MENU = ltrb(329, 151, 423, 169);
inline constexpr QRect PAUSE_LENGTH_MENU = ltrb(359, 210, 454, 228);
inline constexpr QRect CHOICES[4] = {ltrb(204, 155, 217, 168), ltrb(204, 174, 217, 187), ltrb(204, 192, 217, 205),
                                     ltrb(204, 211, 217, 224)};
inline constexpr QRect OK = ltrb(359, 249, 468, 274);
inline constexpr QRect CANCEL = ltrb(470, 249, 579, 274);
inline constexpr QPoint MOUSE_LEFT{473, 60};
inline constexpr QPoint MOUSE_RIGHT{520, 60};
inline constexpr QPoint MOUSE_MIDDLE{513, 78};
inline constexpr QRect DELAYS_TEXT = ltrb(204, 84, 315, 102);
inline constexpr QRect REPEAT_TEXTS[4] = {ltrb(219, 151, 328, 170), ltrb(219, 172, 567, 188), ltrb(219, 190, 567, 207),
                                          ltrb(219, 209, 358, 228)};
} // namespace macro_editor

namespace single_key {
inline constexpr QSize SIZE{384, 134};
inline constexpr QRect TITLE = ltrb(12, 12, 360, 37);
inline constexpr QRect OK = ltrb(154, 96, 263, 122);
inline constexpr QRect CANCEL = ltrb(265, 96, 374, 122);
inline constexpr QRect KEY_FIELD = ltrb(8, 43, 372, 68);
} // namespace single_key

namespace mouse_function {
inline constexpr QSize SIZE{384, 176};
inline constexpr QRect TITLE = ltrb(20, 15, 360, 40);
inline constexpr QPoint LEFT{126, 49};
inline constexpr QPoint RIGHT{192, 49};
inline constexpr QPoint WHEEL_UP{180, 57};
inline constexpr QPoint MIDDLE{180, 71};
inline constexpr QPoint WHEEL_DOWN{180, 102};
inline constexpr QRect OK = ltrb(149, 138, 257, 163);
inline constexpr QRect CANCEL = ltrb(261, 138, 369, 163);
} // namespace mouse_function

namespace profile_settings {
inline constexpr QSize SIZE{536, 416};
inline constexpr QRect TITLE = ltrb(14, 10, 314, 30);
inline constexpr QRect HEADINGS = ltrb(14, 63, 522, 83);
inline constexpr QRect HEADING_NAME = ltrb(16, 63, 155, 83);
inline constexpr QRect HEADING_APP = ltrb(156, 63, 330, 83);
inline constexpr QRect HEADING_AUTO = ltrb(331, 63, 440, 83);
inline constexpr QRect HEADING_RESET = ltrb(441, 63, 520, 83);
inline constexpr int ROWS = 10;
inline constexpr int ROW_PITCH = 22;
constexpr QRect autoButton(int row) {
    return ltrb(335, 96 + ROW_PITCH * row, 350, 111 + ROW_PITCH * row);
}
constexpr QRect resetButton(int row) {
    return ltrb(432, 93 + ROW_PITCH * row, 521, 113 + ROW_PITCH * row);
}
inline constexpr QRect EXPORT = ltrb(16, 33, 90, 57);
inline constexpr QRect IMPORT = ltrb(119, 33, 187, 57);
inline constexpr QRect OK = ltrb(302, 378, 410, 404);
inline constexpr QRect CANCEL = ltrb(413, 378, 522, 404);
} // namespace profile_settings

namespace preferences {
inline constexpr QSize SIZE{490, 268};
inline constexpr QRect TITLE = ltrb(318, 6, 455, 30);
inline constexpr QRect HOT_KEY_LABEL = ltrb(50, 72, 284, 98);
inline constexpr QRect MEDIA_LABEL = ltrb(50, 118, 225, 144);
inline constexpr QRect UPDATE_LABEL = ltrb(50, 166, 193, 192);
inline constexpr QRect HOT_KEY = ltrb(286, 72, 397, 97);
inline constexpr QRect MEDIA_PLAYER = ltrb(227, 118, 444, 143);
inline constexpr QRect CHECK = ltrb(194, 166, 405, 192);
inline constexpr QRect OK = ltrb(258, 228, 366, 253);
inline constexpr QRect CANCEL = ltrb(369, 228, 478, 253);
// The player menu's pictures are drawn for the most items a bitmap menu holds (style 2: 16 pixels above
// the items, 29 each, 2 between, 12 below); a menu of fewer items is cut to them.
inline constexpr int PLAYER_MENU_BOTTOM = 12;
constexpr int playerMenuHeight(int items) {
    return 16 + 29 * items + 2 * (items - 1) + PLAYER_MENU_BOTTOM;
}
inline constexpr int PLAYER_MENU_MAX_ITEMS = 20;
inline constexpr QSize PLAYER_MENU_SIZE{217, playerMenuHeight(PLAYER_MENU_MAX_ITEMS)};
} // namespace preferences

namespace quick_switch {
inline constexpr QSize SIZE{362, 168};
inline constexpr QRect TITLE = ltrb(20, 15, 340, 37);
inline constexpr QRect DEFAULT_LABEL = ltrb(42, 51, 300, 67);
inline constexpr QRect CUSTOM_LABEL = ltrb(42, 78, 300, 94);
inline constexpr QRect DEFAULT_SELECTOR = ltrb(23, 52, 35, 64);
inline constexpr QRect CUSTOM_SELECTOR = ltrb(23, 79, 35, 91);
inline constexpr QRect FIRST_MODIFIER = ltrb(46, 100, 116, 116);
inline constexpr QRect SECOND_MODIFIER = ltrb(137, 100, 206, 116);
inline constexpr QRect KEY = ltrb(228, 100, 298, 116);
inline constexpr QRect OK = ltrb(144, 132, 246, 156);
inline constexpr QRect CANCEL = ltrb(247, 132, 350, 156);
inline constexpr QSize MODIFIER_MENU1_SIZE{70, 70};
inline constexpr QSize MODIFIER_MENU2_SIZE{70, 90};
} // namespace quick_switch

namespace profile_switch {
inline constexpr QSize SIZE{460, 176};
inline constexpr QRect PROFILE_BOX = ltrb(74, 28, 277, 52);
inline constexpr QRect PROFILE_UP = ltrb(261, 9, 277, 22);
inline constexpr QRect PROFILE_DOWN = ltrb(261, 56, 277, 68);
inline constexpr QRect LAYER_BOX = ltrb(292, 34, 377, 54);
inline constexpr QRect LAYER_UP = ltrb(362, 20, 375, 29);
inline constexpr QRect LAYER_DOWN = ltrb(362, 57, 375, 65);
inline constexpr QRect NOTICE_BOX = ltrb(70, 146, 82, 158);
inline constexpr QRect NOTICE_LABEL = ltrb(84, 143, 230, 164);
inline constexpr QRect OK = ltrb(261, 98, 353, 120);
inline constexpr QRect CANCEL = ltrb(354, 98, 446, 120);
} // namespace profile_switch

namespace program_launch {
inline constexpr QSize SIZE{384, 212};
inline constexpr QRect TITLE = ltrb(20, 15, 300, 35);
inline constexpr QRect DESCRIPTION_LABEL = ltrb(41, 42, 260, 60);
inline constexpr QRect DESCRIPTION_BOX = ltrb(41, 63, 346, 80);
inline constexpr QRect PATH_LABEL = ltrb(40, 92, 168, 111);
inline constexpr QRect PATH_BOX = ltrb(41, 115, 250, 132);
inline constexpr QRect BROWSE = ltrb(256, 110, 351, 136);
inline constexpr QRect OK = ltrb(152, 173, 261, 198);
inline constexpr QRect CANCEL = ltrb(264, 173, 372, 198);
} // namespace program_launch

namespace warning {
inline constexpr QSize SIZE{476, 160};
inline constexpr QRect TITLE = ltrb(20, 5, 460, 32);
inline constexpr QRect LINE1 = ltrb(20, 54, 460, 74);
inline constexpr QRect LINE2 = ltrb(20, 74, 460, 94);
inline constexpr QRect OK = ltrb(235, 121, 344, 147);
inline constexpr QRect CANCEL = ltrb(347, 121, 456, 147);
} // namespace warning

namespace about {
inline constexpr QSize SIZE{350, 200};
inline constexpr QRect OK = ltrb(265, 155, 335, 190);
inline constexpr QRect CLOSE = ltrb(315, 1, 345, 25);
// Texts and links as x, y, width, height; each link stands right of its label.
inline constexpr QRect VERSION_TEXT{15, 70, 200, 20};
inline constexpr QRect SUPPORT_TEXT{15, 90, 65, 20};
inline constexpr QRect DISCUSS_TEXT{15, 110, 80, 20};
inline constexpr QRect COPYRIGHT_TEXT{15, 130, 400, 20};
inline constexpr QRect SUPPORT_LINK{85, 90, 240, 20};
inline constexpr QRect FORUM_LINK{100, 110, 240, 20};
} // namespace about

} // namespace vexa::layout
