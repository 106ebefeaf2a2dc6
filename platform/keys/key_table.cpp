/*
 * Translates between virtual-key codes, US scan codes, X keysyms and Linux key codes with one
 * constant array sorted by virtual-key code. Forward queries go through findKey(), a binary
 * search, and then read one column of the row. Reverse queries scan the array from the start,
 * because keysyms and Linux codes are unsorted in it and some occur twice. Nothing modifies the
 * table, so calls need no set-up or locking, and pointers to rows stay valid for as long as the
 * program runs.
 */
#include "platform/keys/key_table.h"

#include "platform/keys/virtual_keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace vexa::platform {

namespace {

// Both names are plain true; they only make the two flag columns readable. The position in the row
// decides the meaning: third is the 0xE0 prefix, last is the alias flag.
constexpr bool EXT = true;
constexpr bool ALIAS = true;

// Sorted by virtual-key code. Keysyms are those the standard X keymap puts on the Linux key of the row,
// so that a key found by keysym on an X server is the same key uinput would press.
constexpr std::array KEYS = std::to_array<KeyInfo>({
    // Break is Ctrl with Pause; it has a scan code but no key of its own here.
    {VK_CANCEL, 0x46, EXT, 0, KEY_RESERVED, false},
    {VK_BACK, 0x0E, false, XK_BackSpace, KEY_BACKSPACE, false},
    {VK_TAB, 0x0F, false, XK_Tab, KEY_TAB, false},
    // Clear is the number-pad 5 with Num Lock off.
    {VK_CLEAR, 0x4C, false, XK_KP_Begin, KEY_KP5, ALIAS},
    {VK_RETURN, 0x1C, false, XK_Return, KEY_ENTER, false},
    {VK_SHIFT, 0x2A, false, XK_Shift_L, KEY_LEFTSHIFT, ALIAS},
    {VK_CONTROL, 0x1D, false, XK_Control_L, KEY_LEFTCTRL, ALIAS},
    {VK_MENU, 0x38, false, XK_Alt_L, KEY_LEFTALT, ALIAS},
    {VK_PAUSE, 0x45, false, XK_Pause, KEY_PAUSE, false},
    {VK_CAPITAL, 0x3A, false, XK_Caps_Lock, KEY_CAPSLOCK, false},
    {VK_ESCAPE, 0x01, false, XK_Escape, KEY_ESC, false},
    {VK_SPACE, 0x39, false, XK_space, KEY_SPACE, false},
    {VK_PRIOR, 0x49, EXT, XK_Prior, KEY_PAGEUP, false},
    {VK_NEXT, 0x51, EXT, XK_Next, KEY_PAGEDOWN, false},
    {VK_END, 0x4F, EXT, XK_End, KEY_END, false},
    {VK_HOME, 0x47, EXT, XK_Home, KEY_HOME, false},
    {VK_LEFT, 0x4B, EXT, XK_Left, KEY_LEFT, false},
    {VK_UP, 0x48, EXT, XK_Up, KEY_UP, false},
    {VK_RIGHT, 0x4D, EXT, XK_Right, KEY_RIGHT, false},
    {VK_DOWN, 0x50, EXT, XK_Down, KEY_DOWN, false},
    // The US layout gives Print Screen the scan code it sends together with Alt.
    {VK_SNAPSHOT, 0x54, false, XK_Print, KEY_SYSRQ, false},
    {VK_INSERT, 0x52, EXT, XK_Insert, KEY_INSERT, false},
    {VK_DELETE, 0x53, EXT, XK_Delete, KEY_DELETE, false},
    {VK_HELP, 0x00, false, XK_Help, KEY_HELP, false},
    {'0', 0x0B, false, XK_0, KEY_0, false},
    {'1', 0x02, false, XK_1, KEY_1, false},
    {'2', 0x03, false, XK_2, KEY_2, false},
    {'3', 0x04, false, XK_3, KEY_3, false},
    {'4', 0x05, false, XK_4, KEY_4, false},
    {'5', 0x06, false, XK_5, KEY_5, false},
    {'6', 0x07, false, XK_6, KEY_6, false},
    {'7', 0x08, false, XK_7, KEY_7, false},
    {'8', 0x09, false, XK_8, KEY_8, false},
    {'9', 0x0A, false, XK_9, KEY_9, false},
    {'A', 0x1E, false, XK_a, KEY_A, false},
    {'B', 0x30, false, XK_b, KEY_B, false},
    {'C', 0x2E, false, XK_c, KEY_C, false},
    {'D', 0x20, false, XK_d, KEY_D, false},
    {'E', 0x12, false, XK_e, KEY_E, false},
    {'F', 0x21, false, XK_f, KEY_F, false},
    {'G', 0x22, false, XK_g, KEY_G, false},
    {'H', 0x23, false, XK_h, KEY_H, false},
    {'I', 0x17, false, XK_i, KEY_I, false},
    {'J', 0x24, false, XK_j, KEY_J, false},
    {'K', 0x25, false, XK_k, KEY_K, false},
    {'L', 0x26, false, XK_l, KEY_L, false},
    {'M', 0x32, false, XK_m, KEY_M, false},
    {'N', 0x31, false, XK_n, KEY_N, false},
    {'O', 0x18, false, XK_o, KEY_O, false},
    {'P', 0x19, false, XK_p, KEY_P, false},
    {'Q', 0x10, false, XK_q, KEY_Q, false},
    {'R', 0x13, false, XK_r, KEY_R, false},
    {'S', 0x1F, false, XK_s, KEY_S, false},
    {'T', 0x14, false, XK_t, KEY_T, false},
    {'U', 0x16, false, XK_u, KEY_U, false},
    {'V', 0x2F, false, XK_v, KEY_V, false},
    {'W', 0x11, false, XK_w, KEY_W, false},
    {'X', 0x2D, false, XK_x, KEY_X, false},
    {'Y', 0x15, false, XK_y, KEY_Y, false},
    {'Z', 0x2C, false, XK_z, KEY_Z, false},
    {VK_LWIN, 0x5B, EXT, XK_Super_L, KEY_LEFTMETA, false},
    {VK_RWIN, 0x5C, EXT, XK_Super_R, KEY_RIGHTMETA, false},
    {VK_APPS, 0x5D, EXT, XK_Menu, KEY_COMPOSE, false},
    {VK_SLEEP, 0x5F, EXT, XF86XK_Sleep, KEY_SLEEP, false},
    {0x60, 0x52, false, XK_KP_0, KEY_KP0, false},
    {0x61, 0x4F, false, XK_KP_1, KEY_KP1, false},
    {0x62, 0x50, false, XK_KP_2, KEY_KP2, false},
    {0x63, 0x51, false, XK_KP_3, KEY_KP3, false},
    {0x64, 0x4B, false, XK_KP_4, KEY_KP4, false},
    {0x65, 0x4C, false, XK_KP_5, KEY_KP5, false},
    {0x66, 0x4D, false, XK_KP_6, KEY_KP6, false},
    {0x67, 0x47, false, XK_KP_7, KEY_KP7, false},
    {0x68, 0x48, false, XK_KP_8, KEY_KP8, false},
    {0x69, 0x49, false, XK_KP_9, KEY_KP9, false},
    {VK_MULTIPLY, 0x37, false, XK_KP_Multiply, KEY_KPASTERISK, false},
    {VK_ADD, 0x4E, false, XK_KP_Add, KEY_KPPLUS, false},
    {VK_SUBTRACT, 0x4A, false, XK_KP_Subtract, KEY_KPMINUS, false},
    {VK_DECIMAL, 0x53, false, XK_KP_Decimal, KEY_KPDOT, false},
    {VK_DIVIDE, 0x35, EXT, XK_KP_Divide, KEY_KPSLASH, false},
    {0x70, 0x3B, false, XK_F1, KEY_F1, false},
    {0x71, 0x3C, false, XK_F2, KEY_F2, false},
    {0x72, 0x3D, false, XK_F3, KEY_F3, false},
    {0x73, 0x3E, false, XK_F4, KEY_F4, false},
    {0x74, 0x3F, false, XK_F5, KEY_F5, false},
    {0x75, 0x40, false, XK_F6, KEY_F6, false},
    {0x76, 0x41, false, XK_F7, KEY_F7, false},
    {0x77, 0x42, false, XK_F8, KEY_F8, false},
    {0x78, 0x43, false, XK_F9, KEY_F9, false},
    {0x79, 0x44, false, XK_F10, KEY_F10, false},
    {0x7A, 0x57, false, XK_F11, KEY_F11, false},
    {0x7B, 0x58, false, XK_F12, KEY_F12, false},
    {0x7C, 0x64, false, XK_F13, KEY_F13, false},
    {0x7D, 0x65, false, XK_F14, KEY_F14, false},
    {0x7E, 0x66, false, XK_F15, KEY_F15, false},
    {0x7F, 0x67, false, XK_F16, KEY_F16, false},
    {0x80, 0x68, false, XK_F17, KEY_F17, false},
    {0x81, 0x69, false, XK_F18, KEY_F18, false},
    {0x82, 0x6A, false, XK_F19, KEY_F19, false},
    {0x83, 0x6B, false, XK_F20, KEY_F20, false},
    {0x84, 0x6C, false, XK_F21, KEY_F21, false},
    {0x85, 0x6D, false, XK_F22, KEY_F22, false},
    {0x86, 0x6E, false, XK_F23, KEY_F23, false},
    {0x87, 0x76, false, XK_F24, KEY_F24, false},
    // Num Lock and Pause share a scan code; Num Lock is the one with the prefix.
    {VK_NUMLOCK, 0x45, EXT, XK_Num_Lock, KEY_NUMLOCK, false},
    {VK_SCROLL, 0x46, false, XK_Scroll_Lock, KEY_SCROLLLOCK, false},
    {VK_LSHIFT, 0x2A, false, XK_Shift_L, KEY_LEFTSHIFT, false},
    {VK_RSHIFT, 0x36, false, XK_Shift_R, KEY_RIGHTSHIFT, false},
    {VK_LCONTROL, 0x1D, false, XK_Control_L, KEY_LEFTCTRL, false},
    {VK_RCONTROL, 0x1D, EXT, XK_Control_R, KEY_RIGHTCTRL, false},
    {VK_LMENU, 0x38, false, XK_Alt_L, KEY_LEFTALT, false},
    {VK_RMENU, 0x38, EXT, XK_Alt_R, KEY_RIGHTALT, false},
    {VK_BROWSER_BACK, 0x6A, EXT, XF86XK_Back, KEY_BACK, false},
    {VK_BROWSER_FORWARD, 0x69, EXT, XF86XK_Forward, KEY_FORWARD, false},
    {VK_BROWSER_REFRESH, 0x67, EXT, XF86XK_Reload, KEY_REFRESH, false},
    {VK_BROWSER_STOP, 0x68, EXT, XK_Cancel, KEY_STOP, false},
    {VK_BROWSER_SEARCH, 0x65, EXT, XF86XK_Search, KEY_SEARCH, false},
    {VK_BROWSER_FAVORITES, 0x66, EXT, XF86XK_Favorites, KEY_BOOKMARKS, false},
    {VK_BROWSER_HOME, 0x32, EXT, XF86XK_HomePage, KEY_HOMEPAGE, false},
    {VK_VOLUME_MUTE, 0x20, EXT, XF86XK_AudioMute, KEY_MUTE, false},
    {VK_VOLUME_DOWN, 0x2E, EXT, XF86XK_AudioLowerVolume, KEY_VOLUMEDOWN, false},
    {VK_VOLUME_UP, 0x30, EXT, XF86XK_AudioRaiseVolume, KEY_VOLUMEUP, false},
    {VK_MEDIA_NEXT_TRACK, 0x19, EXT, XF86XK_AudioNext, KEY_NEXTSONG, false},
    {VK_MEDIA_PREV_TRACK, 0x10, EXT, XF86XK_AudioPrev, KEY_PREVIOUSSONG, false},
    {VK_MEDIA_STOP, 0x24, EXT, XF86XK_AudioStop, KEY_STOPCD, false},
    {VK_MEDIA_PLAY_PAUSE, 0x22, EXT, XF86XK_AudioPlay, KEY_PLAYPAUSE, false},
    {VK_LAUNCH_MAIL, 0x6C, EXT, XF86XK_Mail, KEY_MAIL, false},
    // The launch keys come from the same consumer-page usages that Linux turns into these codes.
    {VK_LAUNCH_MEDIA_SELECT, 0x6D, EXT, XF86XK_Tools, KEY_CONFIG, false},
    {VK_LAUNCH_APP1, 0x6B, EXT, XF86XK_Explorer, KEY_FILE, false},
    {VK_LAUNCH_APP2, 0x21, EXT, XF86XK_Calculator, KEY_CALC, false},
    {VK_OEM_1, 0x27, false, XK_semicolon, KEY_SEMICOLON, false},
    {VK_OEM_PLUS, 0x0D, false, XK_equal, KEY_EQUAL, false},
    {VK_OEM_COMMA, 0x33, false, XK_comma, KEY_COMMA, false},
    {VK_OEM_MINUS, 0x0C, false, XK_minus, KEY_MINUS, false},
    {VK_OEM_PERIOD, 0x34, false, XK_period, KEY_DOT, false},
    {VK_OEM_2, 0x35, false, XK_slash, KEY_SLASH, false},
    {VK_OEM_3, 0x29, false, XK_grave, KEY_GRAVE, false},
    {VK_OEM_4, 0x1A, false, XK_bracketleft, KEY_LEFTBRACE, false},
    {VK_OEM_5, 0x2B, false, XK_backslash, KEY_BACKSLASH, false},
    {VK_OEM_6, 0x1B, false, XK_bracketright, KEY_RIGHTBRACE, false},
    {VK_OEM_7, 0x28, false, XK_apostrophe, KEY_APOSTROPHE, false},
    {VK_OEM_102, 0x56, false, XK_less, KEY_102ND, false},
});

// findKey() searches by halving, so a row out of order would make some codes impossible to find;
// this stops the build instead. Equal neighbours still count as sorted, so a second row for the
// same code would compile, but findKey() would return just the first of the two.
static_assert(std::ranges::is_sorted(KEYS, {}, &KeyInfo::vk));

// Reverse look-ups prefer the code that names a key first and fall back to an alias, so that every
// key the table knows maps back to some code.
template <typename Field>
std::optional<std::uint8_t> reverseLookup(Field KeyInfo::*field, Field value) {
    // Remembers an alias row while the scan goes on looking for a better one. For XK_Shift_L the
    // VK_SHIFT row (0x10) matches first and is kept here; then the VK_LSHIFT row (0xA0) matches
    // without the alias flag and is returned.
    const KeyInfo* fallback = nullptr;
    for (const KeyInfo& key : KEYS) {
        // Zero marks an empty column and must match nothing. Without this test a look-up of 0
        // would answer VK_CANCEL, whose keysym and Linux key are both 0.
        if (value == 0 || key.*field != value) {
            continue;
        }
        // Rows are in ascending order, so if several rows without the alias flag matched, the
        // lowest code would win.
        if (!key.alias) {
            return key.vk;
        }
        // Later aliases do not replace the first, so the choice between aliases is also the lowest
        // code.
        if (fallback == nullptr) {
            fallback = &key;
        }
    }
    if (fallback == nullptr) {
        return std::nullopt;
    }
    // XK_KP_Begin gets here: it stands only in the VK_CLEAR alias row, so the answer is 0x0C.
    // KEY_KP5 stands in that row too, but the row of 0x65 has no alias flag and answers earlier.
    return fallback->vk;
}

} // namespace

// The view covers alias rows too, in ascending code order. The array has static storage, so a
// caller may keep the span.
std::span<const KeyInfo> keyTable() {
    return KEYS;
}

// The result points into the static table: callers may keep it and must not free it. Null means
// that no row has this code.
const KeyInfo* findKey(std::uint8_t vk) {
    const auto* it = std::ranges::lower_bound(KEYS, vk, {}, &KeyInfo::vk);
    // lower_bound gives the first row whose code is not below vk, which need not be vk itself:
    // 0x07 lands on VK_BACK (0x08), and a code above 0xE2 gives end(). The end test comes first
    // because end() must not be dereferenced.
    if (it == KEYS.end() || it->vk != vk) {
        return nullptr;
    }
    return &*it;
}

std::optional<std::uint32_t> keysymOfVirtualKey(std::uint8_t vk) {
    const KeyInfo* key = findKey(vk);
    // A code without a row and a row without a keysym give the same answer; VK_CANCEL is found but
    // ends here because its keysym is 0.
    if (key == nullptr || key->keysym == 0) {
        return std::nullopt;
    }
    return key->keysym;
}

// Several codes can give one Linux key: VK_SHIFT and VK_LSHIFT both give KEY_LEFTSHIFT. A trip
// through virtualKeyOfLinuxKey() therefore turns VK_SHIFT into VK_LSHIFT.
std::optional<std::uint16_t> linuxKeyOfVirtualKey(std::uint8_t vk) {
    const KeyInfo* key = findKey(vk);
    if (key == nullptr || key->linuxKey == KEY_RESERVED) {
        return std::nullopt;
    }
    return key->linuxKey;
}

// The keysym must be the one in the table, which for letters and digits is the unshifted one: XK_a
// gives 'A', while XK_A and XK_exclam give nothing.
std::optional<std::uint8_t> virtualKeyOfKeysym(std::uint32_t keysym) {
    return reverseLookup(&KeyInfo::keysym, keysym);
}

// Expects a plain KEY_* code. An X keycode is 8 higher, so the caller has to subtract that first,
// or the look-up finds a different key or none.
std::optional<std::uint8_t> virtualKeyOfLinuxKey(std::uint16_t linuxKey) {
    return reverseLookup(&KeyInfo::linuxKey, linuxKey);
}

// The prefix flag is dropped, so different keys can share a result: VK_HOME and number-pad 7
// (0x67) both give 0x47, and only KeyInfo::extended tells them apart. 0 stands for a code without
// a row as well as for a row without a scan code, such as VK_HELP.
std::uint8_t virtualKeyToScanCode(std::uint8_t vk) {
    const KeyInfo* key = findKey(vk);
    return key == nullptr ? 0 : key->scan;
}

} // namespace vexa::platform
