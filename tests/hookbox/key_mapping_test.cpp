/*
 * Checks the two ways in which a key gets the virtual-key code that the hook reports.
 * virtualKeyOfXKey() goes by the keysym where that names a key, and otherwise by the keycode's
 * place on a US keyboard. virtualKeyOfLinuxKey() starts from the Linux input code and asks a
 * keyboard layout what that place types, so both routes agree on the same stroke. A key that
 * neither step can name gives no value, not a zero code. Both tests run through a table whose
 * first column is printed when a case fails.
 */
#include "hookbox/key_mapping.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdint>
#include <optional>

namespace vexa::hookbox {
namespace {

// X keycodes of the standard (evdev) keymap: the Linux input code + 8.
constexpr std::uint32_t KC_1 = 10;
// KEY_Y is 21, so 21 + 8 = 29. The name follows the US keyboard: on a German one this key types Z.
constexpr std::uint32_t KC_Y = 29;
constexpr std::uint32_t KC_A = 38;
constexpr std::uint32_t KC_SEMICOLON = 47;
constexpr std::uint32_t KC_LEFTSHIFT = 50;
constexpr std::uint32_t KC_RIGHTSHIFT = 62;
constexpr std::uint32_t KC_LEFTCTRL = 37;
constexpr std::uint32_t KC_RIGHTCTRL = 105;
constexpr std::uint32_t KC_LEFTALT = 64;
constexpr std::uint32_t KC_RIGHTALT = 108;
constexpr std::uint32_t KC_LEFTMETA = 133;
constexpr std::uint32_t KC_F5 = 71;
constexpr std::uint32_t KC_KP1 = 87;

// Two cases traced: Shift+1 brings the keysym of "!", which names no key, so keycode 10 - 8 = 2
// (KEY_1) gives '1'. Keycode 7 lies below the offset of 8 and has no Linux code, so there is no
// result.
TEST(HookKeyMapping, KeysAreNamedAsALowLevelHookNamesThem) {
    const struct {
        const char* what;
        std::uint32_t keysym;
        std::uint32_t keycode;
        std::optional<std::uint8_t> vk;
    } cases[] = {
        {"a letter", XK_a, KC_A, 'A'},
        {"a letter typed with Shift", XK_A, KC_A, 'A'},
        {"a letter where the layout puts it (the Z of a German keyboard)", XK_z, KC_Y, 'Z'},
        {"a Cyrillic letter, by its US position", XK_Cyrillic_ef, KC_A, 'A'},
        {"left Shift", XK_Shift_L, KC_LEFTSHIFT, 0xA0},
        {"right Shift", XK_Shift_R, KC_RIGHTSHIFT, 0xA1},
        {"left Ctrl", XK_Control_L, KC_LEFTCTRL, 0xA2},
        {"right Ctrl", XK_Control_R, KC_RIGHTCTRL, 0xA3},
        {"left Alt", XK_Alt_L, KC_LEFTALT, 0xA4},
        {"right Alt", XK_Alt_R, KC_RIGHTALT, 0xA5},
        {"AltGr, by its position", XK_ISO_Level3_Shift, KC_RIGHTALT, 0xA5},
        {"the left Windows key", XK_Super_L, KC_LEFTMETA, 0x5B},
        {"F5", XK_F5, KC_F5, 0x74},
        {"a digit typed with Shift, by its position", XK_exclam, KC_1, '1'},
        {"a letter outside the table, by its position", XK_odiaeresis, KC_SEMICOLON, 0xBA},
        {"a number-pad key with Num Lock off", XK_KP_End, KC_KP1, 0x61},
        {"a key the table knows by keysym only", XF86XK_AudioMute, 0, 0xAD},
        {"no keysym and no keycode", 0, 0, std::nullopt},
        {"a keycode below the Linux codes", 0, 7, std::nullopt},
        {"an unknown keysym on a key without a code", XK_EuroSign, 255, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyOfXKey(c.keysym, c.keycode), c.vk) << c.what;
    }
}

// Keys that come by their place (the driver's key stream) are named as the same keys typed on the desktop.
TEST(HookKeyMapping, KeysAtAPlaceAreNamedByWhatTheyTypeInTheLayout) {
    const auto fixedUs = platform::createUsKeyLayout();
    const auto german = platform::createXkbKeyLayout({"evdev", "pc105", "de", "", ""});
    const auto russian = platform::createXkbKeyLayout({"evdev", "pc105", "ru", "", ""});
    // The table below dereferences both layouts as it is built, so the test must stop here if the
    // XKB data for either could not be loaded.
    ASSERT_TRUE(german && russian);
    const struct {
        const char* what;
        // A reference, so the layouts made above have to outlive the table.
        const platform::KeyLayout& layout;
        std::uint16_t linuxKey;
        std::optional<std::uint8_t> vk;
    } cases[] = {
        {"a letter of the US layout", *fixedUs, KEY_Y, 'Y'},
        {"the key that types Z on a German keyboard", *german, KEY_Y, 'Z'},
        {"the key that types Y on a German keyboard", *german, KEY_Z, 'Y'},
        {"a Cyrillic letter, by its US position", *russian, KEY_A, 'A'},
        {"the left Windows key", *german, KEY_LEFTMETA, 0x5B},
        {"left Alt", *fixedUs, KEY_LEFTALT, 0xA4},
        {"Tab", *german, KEY_TAB, 0x09},
        {"a key of no keyboard", *fixedUs, KEY_RESERVED, std::nullopt},
    };
    for (const auto& c : cases) {
        // The Russian case shows the fallback: KEY_A types a Cyrillic letter there, which has no
        // virtual key, so the US position gives 'A'.
        EXPECT_EQ(virtualKeyOfLinuxKey(c.layout, c.linuxKey), c.vk) << c.what;
    }
}

} // namespace
} // namespace vexa::hookbox
