#include "driver/linux_key_map.h"

#include "common/keyboard/key_code_tables.h"
#include "common/keyboard/key_picture.h"

#include <algorithm>
#include <vector>

namespace vexa::driver {

namespace {

using KeyRow = std::vector<std::uint16_t>;

// The Linux keys of each row of a variant, left to right. The Japanese variant's extra keys are the codes
// a USB keyboard of that layout reports for them: Yen, the key right of the colon (reported as the
// backslash key), Ro, and the conversion keys around the space bar.
std::vector<KeyRow> linuxRows(std::uint32_t language) {
    KeyRow functionRow = {KEY_ESC, KEY_F1, KEY_F2,  KEY_F3,  KEY_F4,  KEY_F5,    KEY_F6,         KEY_F7,
                          KEY_F8,  KEY_F9, KEY_F10, KEY_F11, KEY_F12, KEY_SYSRQ, KEY_SCROLLLOCK, KEY_PAUSE};
    KeyRow numberRow = {KEY_GRAVE,   KEY_1,         KEY_2,          KEY_3,      KEY_4,    KEY_5,
                        KEY_6,       KEY_7,         KEY_8,          KEY_9,      KEY_0,    KEY_MINUS,
                        KEY_EQUAL,   KEY_BACKSLASH, KEY_BACKSPACE,  KEY_INSERT, KEY_HOME, KEY_PAGEUP,
                        KEY_NUMLOCK, KEY_KPSLASH,   KEY_KPASTERISK, KEY_KPMINUS};
    KeyRow upperRow = {KEY_TAB,    KEY_Q,   KEY_W,        KEY_E,   KEY_R,         KEY_T,          KEY_Y,
                       KEY_U,      KEY_I,   KEY_O,        KEY_P,   KEY_LEFTBRACE, KEY_RIGHTBRACE, KEY_ENTER,
                       KEY_DELETE, KEY_END, KEY_PAGEDOWN, KEY_KP7, KEY_KP8,       KEY_KP9,        KEY_KPPLUS};
    KeyRow homeRow = {KEY_CAPSLOCK, KEY_A, KEY_S,         KEY_D,          KEY_F,   KEY_G,   KEY_H,  KEY_J,
                      KEY_K,        KEY_L, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_KP4, KEY_KP5, KEY_KP6};
    KeyRow lowerRow = {KEY_LEFTSHIFT, KEY_Z,   KEY_X,     KEY_C,   KEY_V,      KEY_B,
                       KEY_N,         KEY_M,   KEY_COMMA, KEY_DOT, KEY_SLASH,  KEY_RIGHTSHIFT,
                       KEY_UP,        KEY_KP1, KEY_KP2,   KEY_KP3, KEY_KPENTER};
    KeyRow spaceRow = {KEY_LEFTCTRL,  KEY_LEFTMETA, KEY_LEFTALT, KEY_SPACE, KEY_RIGHTALT, KEY_RIGHTMETA, KEY_COMPOSE,
                       KEY_RIGHTCTRL, KEY_LEFT,     KEY_DOWN,    KEY_RIGHT, KEY_KP0,      KEY_KPDOT};
    if (language == 1) {
        lowerRow.insert(lowerRow.begin() + 1, KEY_102ND);
    } else if (language == 2) {
        numberRow[13] = KEY_YEN;
        homeRow.insert(homeRow.begin() + 12, KEY_BACKSLASH);
        lowerRow.insert(lowerRow.begin() + 11, KEY_RO);
        spaceRow.insert(spaceRow.begin() + 4, {KEY_HENKAN, KEY_KATAKANAHIRAGANA});
        spaceRow.insert(spaceRow.begin() + 3, KEY_MUHENKAN);
    }
    return {functionRow, numberRow, upperRow, homeRow, lowerRow, spaceRow};
}

} // namespace

LinuxKeyMap::LinuxKeyMap(std::uint32_t language) {
    const KeyCodeTable& table = keyCodeTableFor(language);
    const std::vector<KeyRow> rows = linuxRows(language);
    const KeyRows picture = keyRows(language);
    m_complete = picture.size() == rows.size();
    for (std::size_t row = 0; row < std::min(picture.size(), rows.size()); ++row) {
        m_complete = m_complete && picture[row].size() == rows[row].size();
        for (std::size_t i = 0; i < std::min(picture[row].size(), rows[row].size()); ++i) {
            const auto slot = static_cast<std::size_t>(picture[row][i]);
            const std::uint16_t key = rows[row][i];
            m_slotKeys[slot] = key;
            m_deviceCodes[key] = table[slot];
        }
    }
}

} // namespace vexa::driver
