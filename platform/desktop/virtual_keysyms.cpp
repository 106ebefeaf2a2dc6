/*
 * Translates Windows virtual-key codes to X keysyms from two constant tables. keysymForVirtualKey
 * tries RANGES first, where the offset into a run of codes is carried over to the keysyms, and
 * then searches SINGLE_KEYS. Nothing here keeps state or asks an X server, so whether the keyboard
 * really has such a key is left to the caller.
 */
#include "platform/desktop/virtual_keysyms.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vexa::platform {

namespace {

// Both ends are inclusive, and each code between them must have the keysym at the same offset; a
// run with a gap belongs in SINGLE_KEYS.
struct Range {
    unsigned firstVirtualKey;
    unsigned lastVirtualKey;
    std::uint32_t firstKeysym;
};

// Runs of virtual-key codes whose keysyms are consecutive too.
constexpr std::array<Range, 5> RANGES{{
    {0x30, 0x39, XK_0},    // digits
    {0x41, 0x5A, XK_a},    // letters: the unshifted keysym names the key
    {0x60, 0x69, XK_KP_0}, // numeric keypad digits
    {0x70, 0x87, XK_F1},   // F1 to F24
    {0x25, 0x28, XK_Left}, // Left, Up, Right, Down
}};

// An entry for a code inside one of the RANGES would never be reached. Codes must be unique, since
// the first match wins, but two codes may share a keysym, as 0x2A and 0x2C do.
constexpr std::pair<unsigned, std::uint32_t> SINGLE_KEYS[] = {
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0C, XK_Clear},
    {0x0D, XK_Return},
    {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x23, XK_End},
    {0x24, XK_Home},
    {0x29, XK_Select},
    {0x2A, XK_Print},
    {0x2B, XK_Execute},
    {0x2C, XK_Print},
    {0x2D, XK_Insert},
    {0x2E, XK_Delete},
    {0x2F, XK_Help},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},
    {0x5F, XF86XK_Sleep},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},
    {0xA6, XF86XK_Back},
    {0xA7, XF86XK_Forward},
    {0xA8, XF86XK_Refresh},
    {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search},
    {0xAB, XF86XK_Favorites},
    {0xAC, XF86XK_HomePage},
    {0xAD, XF86XK_AudioMute},
    {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext},
    {0xB1, XF86XK_AudioPrev},
    {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay},
    {0xB4, XF86XK_Mail},
    {0xB5, XF86XK_AudioMedia},
    {0xB6, XF86XK_MyComputer},
    {0xB7, XF86XK_Calculator},
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
    {0xE2, XK_less},
};

} // namespace

std::uint32_t keysymForVirtualKey(unsigned virtualKey) {
    for (const Range& range : RANGES) {
        if (virtualKey >= range.firstVirtualKey && virtualKey <= range.lastVirtualKey) {
            // 0x43 is 2 past 0x41 and gives XK_a + 2, which is XK_c; 0x26 gives XK_Left + 1, which
            // is XK_Up.
            return range.firstKeysym + (virtualKey - range.firstVirtualKey);
        }
    }
    const auto* found = std::ranges::find(SINGLE_KEYS, virtualKey, &std::pair<unsigned, std::uint32_t>::first);
    // 0 is X's NoSymbol, so it cannot be mistaken for an entry of the table.
    return found == std::ranges::end(SINGLE_KEYS) ? 0 : found->second;
}

} // namespace vexa::platform
