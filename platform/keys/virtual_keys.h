/*
 * Supplies compile-time names for one-byte key codes, which the key table uses as its sort key.
 * Changing a value moves the code relative to its neighbours and can break the ascending order
 * that the table checks at build time. A name here does not promise a key: several codes have no
 * row in that table, and look-ups report them as absent.
 */
#pragma once

// Virtual-key codes: the device-independent key numbers the system stores in key assignments, macro
// events and the hot key. Their values are fixed by the stored format, whatever platform runs them.

#include <cstdint>

namespace vexa::platform {

// Mouse buttons share the code space; macros store them as keys 1, 2 and 4.
inline constexpr std::uint8_t VK_LBUTTON = 0x01;
inline constexpr std::uint8_t VK_RBUTTON = 0x02;
// A keyboard code in the middle of the mouse buttons. It has a row in the key table; the five
// buttons around it have none, so findKey() returns null for them.
inline constexpr std::uint8_t VK_CANCEL = 0x03;
inline constexpr std::uint8_t VK_MBUTTON = 0x04;
inline constexpr std::uint8_t VK_XBUTTON1 = 0x05;
inline constexpr std::uint8_t VK_XBUTTON2 = 0x06;

inline constexpr std::uint8_t VK_BACK = 0x08;
inline constexpr std::uint8_t VK_TAB = 0x09;
inline constexpr std::uint8_t VK_CLEAR = 0x0C;
inline constexpr std::uint8_t VK_RETURN = 0x0D;
// These three modifier codes do not say which side is meant. The key table sends them to the
// left-hand keys as aliases, so reverse look-ups answer 0xA0, 0xA2 or 0xA4 instead. VK_MENU is
// Alt.
inline constexpr std::uint8_t VK_SHIFT = 0x10;
inline constexpr std::uint8_t VK_CONTROL = 0x11;
inline constexpr std::uint8_t VK_MENU = 0x12;
inline constexpr std::uint8_t VK_PAUSE = 0x13;
inline constexpr std::uint8_t VK_CAPITAL = 0x14;
inline constexpr std::uint8_t VK_ESCAPE = 0x1B;
inline constexpr std::uint8_t VK_SPACE = 0x20;
// 0x21 to 0x28 are the separate navigation keys, with VK_PRIOR as Page Up and VK_NEXT as Page
// Down. Their scan codes equal those of number-pad digits and differ only by the prefix.
inline constexpr std::uint8_t VK_PRIOR = 0x21;
inline constexpr std::uint8_t VK_NEXT = 0x22;
inline constexpr std::uint8_t VK_END = 0x23;
inline constexpr std::uint8_t VK_HOME = 0x24;
inline constexpr std::uint8_t VK_LEFT = 0x25;
inline constexpr std::uint8_t VK_UP = 0x26;
inline constexpr std::uint8_t VK_RIGHT = 0x27;
inline constexpr std::uint8_t VK_DOWN = 0x28;
// This code and the next two have no row in the key table. Print Screen is VK_SNAPSHOT, not
// VK_PRINT.
inline constexpr std::uint8_t VK_SELECT = 0x29;
inline constexpr std::uint8_t VK_PRINT = 0x2A;
inline constexpr std::uint8_t VK_EXECUTE = 0x2B;
inline constexpr std::uint8_t VK_SNAPSHOT = 0x2C;
inline constexpr std::uint8_t VK_INSERT = 0x2D;
inline constexpr std::uint8_t VK_DELETE = 0x2E;
inline constexpr std::uint8_t VK_HELP = 0x2F;

// Digits and letters of the main block are their upper-case ASCII characters.
inline constexpr std::uint8_t VK_0 = '0';
inline constexpr std::uint8_t VK_9 = '9';
// Only the upper-case character is the key code. Lower-case 'a' is 0x61, which is the number-pad
// 1, so a typed character has to be converted before it is used as a code.
inline constexpr std::uint8_t VK_A = 'A';
inline constexpr std::uint8_t VK_C = 'C';
inline constexpr std::uint8_t VK_D = 'D';
inline constexpr std::uint8_t VK_E = 'E';
inline constexpr std::uint8_t VK_F = 'F';
inline constexpr std::uint8_t VK_N = 'N';
inline constexpr std::uint8_t VK_P = 'P';
inline constexpr std::uint8_t VK_R = 'R';
inline constexpr std::uint8_t VK_S = 'S';
inline constexpr std::uint8_t VK_V = 'V';
inline constexpr std::uint8_t VK_X = 'X';
inline constexpr std::uint8_t VK_Y = 'Y';
inline constexpr std::uint8_t VK_Z = 'Z';

inline constexpr std::uint8_t VK_LWIN = 0x5B;
inline constexpr std::uint8_t VK_RWIN = 0x5C;
inline constexpr std::uint8_t VK_APPS = 0x5D;
inline constexpr std::uint8_t VK_SLEEP = 0x5F;

// The digits are consecutive, so digit 7 is VK_NUMPAD0 + 7 = 0x67.
inline constexpr std::uint8_t VK_NUMPAD0 = 0x60;
inline constexpr std::uint8_t VK_NUMPAD9 = 0x69;
inline constexpr std::uint8_t VK_MULTIPLY = 0x6A;
inline constexpr std::uint8_t VK_ADD = 0x6B;
// Has no row in the key table, which goes from VK_ADD straight to VK_SUBTRACT.
inline constexpr std::uint8_t VK_SEPARATOR = 0x6C;
inline constexpr std::uint8_t VK_SUBTRACT = 0x6D;
inline constexpr std::uint8_t VK_DECIMAL = 0x6E;
inline constexpr std::uint8_t VK_DIVIDE = 0x6F;

// Function keys are consecutive: key n is VK_F1 + n - 1, so F24 is 0x70 + 23 = 0x87.
inline constexpr std::uint8_t VK_F1 = 0x70;
inline constexpr std::uint8_t VK_F4 = 0x73;
inline constexpr std::uint8_t VK_F12 = 0x7B;
inline constexpr std::uint8_t VK_F24 = 0x87;

inline constexpr std::uint8_t VK_NUMLOCK = 0x90;
inline constexpr std::uint8_t VK_SCROLL = 0x91;

// Each left-hand modifier is followed by its right-hand partner, one higher. Reverse look-ups
// return these codes.
inline constexpr std::uint8_t VK_LSHIFT = 0xA0;
inline constexpr std::uint8_t VK_RSHIFT = 0xA1;
inline constexpr std::uint8_t VK_LCONTROL = 0xA2;
inline constexpr std::uint8_t VK_RCONTROL = 0xA3;
inline constexpr std::uint8_t VK_LMENU = 0xA4;
inline constexpr std::uint8_t VK_RMENU = 0xA5;

// From here to 0xB7 every key has a prefixed scan code in the key table. The bare scan code is
// ambiguous: VK_VOLUME_MUTE and 'D' both have 0x20.
inline constexpr std::uint8_t VK_BROWSER_BACK = 0xA6;
inline constexpr std::uint8_t VK_BROWSER_FORWARD = 0xA7;
inline constexpr std::uint8_t VK_BROWSER_REFRESH = 0xA8;
inline constexpr std::uint8_t VK_BROWSER_STOP = 0xA9;
inline constexpr std::uint8_t VK_BROWSER_SEARCH = 0xAA;
inline constexpr std::uint8_t VK_BROWSER_FAVORITES = 0xAB;
inline constexpr std::uint8_t VK_BROWSER_HOME = 0xAC;
inline constexpr std::uint8_t VK_VOLUME_MUTE = 0xAD;
inline constexpr std::uint8_t VK_VOLUME_DOWN = 0xAE;
inline constexpr std::uint8_t VK_VOLUME_UP = 0xAF;
inline constexpr std::uint8_t VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr std::uint8_t VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr std::uint8_t VK_MEDIA_STOP = 0xB2;
inline constexpr std::uint8_t VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr std::uint8_t VK_LAUNCH_MAIL = 0xB4;
inline constexpr std::uint8_t VK_LAUNCH_MEDIA_SELECT = 0xB5;
inline constexpr std::uint8_t VK_LAUNCH_APP1 = 0xB6;
inline constexpr std::uint8_t VK_LAUNCH_APP2 = 0xB7;

// Punctuation keys, named by their position; the character each one types depends on the layout.
inline constexpr std::uint8_t VK_OEM_1 = 0xBA;
// On the US layout this is the key that types = without Shift.
inline constexpr std::uint8_t VK_OEM_PLUS = 0xBB;
inline constexpr std::uint8_t VK_OEM_COMMA = 0xBC;
inline constexpr std::uint8_t VK_OEM_MINUS = 0xBD;
inline constexpr std::uint8_t VK_OEM_PERIOD = 0xBE;
inline constexpr std::uint8_t VK_OEM_2 = 0xBF;
inline constexpr std::uint8_t VK_OEM_3 = 0xC0;
// The codes jump from 0xC0 to 0xDB here, so punctuation cannot be walked as one range.
inline constexpr std::uint8_t VK_OEM_4 = 0xDB;
inline constexpr std::uint8_t VK_OEM_5 = 0xDC;
inline constexpr std::uint8_t VK_OEM_6 = 0xDD;
inline constexpr std::uint8_t VK_OEM_7 = 0xDE;
// The extra key beside the left Shift on ISO keyboards.
inline constexpr std::uint8_t VK_OEM_102 = 0xE2;

} // namespace vexa::platform
