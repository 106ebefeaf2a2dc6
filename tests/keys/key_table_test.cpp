/*
 * Checks the table that ties virtual keys to X keysyms, Linux key codes and keyboard scan codes.
 * Some tests walk through all rows and hold the columns against each other, so a slip in one
 * column shows up as a disagreement. Others pin single keys to known values, among them codes that
 * must have no key at all. The last one asks xkbcommon's own US keymap as an independent witness
 * for the keysyms. Alias rows share a key with another row and are therefore held to looser rules.
 */
#include "platform/keys/key_table.h"
#include "platform/keys/virtual_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>

namespace vexa::platform {
namespace {

TEST(KeyTable, EveryCodeRoundTripsThroughKeysymAndLinuxCode) {
    for (const KeyInfo& key : keyTable()) {
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(key.vk));
        if (key.keysym != 0) {
            // An alias may come back as another virtual key, but that one must have the same
            // keysym; a row that is no alias must come back as itself.
            const auto back = virtualKeyOfKeysym(key.keysym);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(findKey(*back)->keysym, key.keysym);
            if (!key.alias) {
                EXPECT_EQ(*back, key.vk);
            }
        }
        if (key.linuxKey != 0) {
            const auto back = virtualKeyOfLinuxKey(key.linuxKey);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(findKey(*back)->linuxKey, key.linuxKey);
            // A Linux key must lead to the main row and not to an alias, or a real key press would
            // be reported under the generic code.
            EXPECT_FALSE(findKey(*back)->alias);
            if (!key.alias) {
                EXPECT_EQ(*back, key.vk);
            }
        }
    }
}

// Shift, Ctrl and Alt without a side go out as the left key. Coming back, the side is known, so
// VK_SHIFT turns into VK_LSHIFT and not into itself.
TEST(KeyTable, GenericModifiersAnswerAsTheirLeftKeys) {
    const struct {
        std::uint8_t generic;
        std::uint8_t left;
    } cases[] = {{VK_SHIFT, VK_LSHIFT}, {VK_CONTROL, VK_LCONTROL}, {VK_MENU, VK_LMENU}};
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyOfKeysym(*keysymOfVirtualKey(c.generic)), c.left);
        EXPECT_EQ(virtualKeyOfLinuxKey(*linuxKeyOfVirtualKey(c.generic)), c.left);
        EXPECT_EQ(virtualKeyToScanCode(c.generic), virtualKeyToScanCode(c.left));
    }
}

// The extended flag stands for the 0xE0 prefix and is part of a key's identity: Insert and
// number-pad 0 both have 0x52 and differ in the flag alone. The same goes for right Ctrl, which
// has the left one's 0x1D with the flag set.
TEST(KeyTable, TellingScanCodes) {
    const struct {
        const char* name;
        std::uint8_t vk;
        std::uint8_t scan;
        bool extended;
    } cases[] = {
        {"A", VK_A, 0x1E, false},
        {"Z", VK_Z, 0x2C, false},
        {"0", VK_0, 0x0B, false},
        {"Enter", VK_RETURN, 0x1C, false},
        {"Escape", VK_ESCAPE, 0x01, false},
        {"Left", VK_LEFT, 0x4B, true},
        {"Up", VK_UP, 0x48, true},
        {"Right", VK_RIGHT, 0x4D, true},
        {"Down", VK_DOWN, 0x50, true},
        {"Insert shares number-pad 0", VK_INSERT, 0x52, true},
        {"number-pad 0", VK_NUMPAD0, 0x52, false},
        {"number-pad divide", VK_DIVIDE, 0x35, true},
        {"plain Shift is the left one", VK_SHIFT, 0x2A, false},
        {"right Shift", VK_RSHIFT, 0x36, false},
        {"right Ctrl", VK_RCONTROL, 0x1D, true},
        {"right Alt", VK_RMENU, 0x38, true},
        {"left Windows", VK_LWIN, 0x5B, true},
        {"F11", 0x7A, 0x57, false},
        {"F12", VK_F12, 0x58, false},
        {"volume up", VK_VOLUME_UP, 0x30, true},
        {"play/pause", VK_MEDIA_PLAY_PAUSE, 0x22, true},
        {"browser back", VK_BROWSER_BACK, 0x6A, true},
        {"semicolon", VK_OEM_1, 0x27, false},
        {"102nd key", VK_OEM_102, 0x56, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(virtualKeyToScanCode(c.vk), c.scan);
        // A missing row must stop the test here, because the next line reads through the pointer.
        ASSERT_NE(findKey(c.vk), nullptr);
        EXPECT_EQ(findKey(c.vk)->extended, c.extended);
    }
}

// Having no key is told in two ways: the scan code is a plain 0, while the keysym and the Linux
// key are empty optionals.
TEST(KeyTable, CodesWithoutAKeyAreReportedAsNone) {
    const struct {
        const char* name;
        std::uint8_t vk;
    } cases[] = {
        {"zero", 0x00},
        {"left mouse button", VK_LBUTTON},
        {"middle mouse button", VK_MBUTTON},
        {"extra button", 0x06},
        {"unassigned 0x07", 0x07},
        {"number-pad separator", VK_SEPARATOR},
        {"unassigned 0xE5", 0xE5},
        {"pause entry of a macro", 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(virtualKeyToScanCode(c.vk), 0);
        EXPECT_FALSE(keysymOfVirtualKey(c.vk).has_value());
        EXPECT_FALSE(linuxKeyOfVirtualKey(c.vk).has_value());
    }
    // Rows without a keysym or Linux key hold 0 there, so looking up 0 must not find the first of
    // those rows.
    EXPECT_FALSE(virtualKeyOfKeysym(0).has_value());
    EXPECT_FALSE(virtualKeyOfLinuxKey(KEY_RESERVED).has_value());
    // The highest Linux code checks the upper end of the lookup.
    EXPECT_FALSE(virtualKeyOfLinuxKey(KEY_MAX).has_value());
}

// Break is Ctrl with another key, so it has a scan code to report but nothing that could be
// pressed for it alone.
TEST(KeyTable, BreakHasAScanCodeButNoKeyOfItsOwn) {
    EXPECT_EQ(virtualKeyToScanCode(VK_CANCEL), 0x46);
    EXPECT_FALSE(keysymOfVirtualKey(VK_CANCEL).has_value());
    EXPECT_FALSE(linuxKeyOfVirtualKey(VK_CANCEL).has_value());
}

// The keyboard controller's set-1 codes of the main block are the Linux key codes themselves, which
// cross-checks the two columns against each other.
TEST(KeyTable, PlainScanCodesOfTheMainBlockEqualTheLinuxCodes) {
    for (const KeyInfo& key : keyTable()) {
        // Pause sends its code behind an 0xE1 1D prefix of its own.
        if (!key.extended && key.scan != 0 && key.scan < 0x54 && key.vk != VK_PAUSE) {
            SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(key.vk));
            // For A both are 30, which is 0x1E. Extended keys are left out because they reuse
            // these codes: Left has 0x4B like number-pad 4, but its Linux key is 105 and not 75.
            EXPECT_EQ(key.linuxKey, key.scan);
        }
    }
}

TEST(KeyTable, ScanCodesAreUniqueBesidesSharedKeys) {
    std::set<std::pair<int, bool>> seen;
    for (const KeyInfo& key : keyTable()) {
        // A scan code of 0 means none and may occur often, and an alias repeats its main key's
        // code on purpose.
        if (key.scan == 0 || key.alias) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(key.vk));
        // The flag belongs to the compared pair, so 0x52 may occur once with it and once without.
        // insert reports false for a pair already seen.
        EXPECT_TRUE(seen.insert({key.scan, key.extended}).second);
    }
}

// The keysym of each row must be one the standard X keymap puts on that row's Linux key, or an X
// server could not find the key that uinput would press. F13 to F24 are the exception: the standard
// keymap gives their Linux keys launcher keysyms, so an X server reports them as missing.
TEST(KeyTable, KeysymsMatchTheStandardKeymapOfTheLinuxKeys) {
    // The deleters give the xkbcommon references back. The keymap is declared after the context
    // and so is released before it.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    ASSERT_TRUE(context);
    const xkb_rule_names names{"evdev", "pc105", "us", nullptr, nullptr};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    ASSERT_TRUE(keymap);
    for (const KeyInfo& key : keyTable()) {
        if (key.keysym == 0 || key.linuxKey == 0 || (key.linuxKey >= KEY_F13 && key.linuxKey <= KEY_F24)) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(key.vk));
        // X keycodes lie 8 above the Linux ones: A is 30 for Linux and 38 here.
        const xkb_keycode_t keycode = key.linuxKey + 8;
        bool found = false;
        // A keycode that the keymap does not know has no levels, so the loop does not run and the
        // row fails as not found.
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), keycode, 0);
        // Each level counts, not just the first, because number-pad digits share their keys with
        // Home, the arrows and the like.
        for (xkb_level_index_t level = 0; level < levels && !found; ++level) {
            // The symbols belong to the keymap and must not be freed.
            const xkb_keysym_t* symbols = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0, level, &symbols);
            for (int i = 0; i < count; ++i) {
                found = found || symbols[i] == key.keysym;
            }
        }
        EXPECT_TRUE(found);
    }
}

} // namespace
} // namespace vexa::platform
