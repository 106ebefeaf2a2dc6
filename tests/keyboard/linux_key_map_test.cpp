/*
 * Checks the mapping between the slots of the pictured keyboard, Linux key codes and device key
 * codes for variants 0, 1 and 2. One test walks through all slots and holds the map against the
 * picture and the device code table. The other pins chosen slots to the keys they must be, which
 * catches a map that is consistent but shifted.
 */
#include "common/keyboard/key_code_tables.h"
#include "common/keyboard/key_picture.h"
#include "driver/linux_key_map.h"

#include <gtest/gtest.h>

#include <set>

namespace vexa::driver {
namespace {

TEST(LinuxKeyMapTest, EveryKeyOfThePictureHasOneLinuxKeyAndItsDeviceKeyCode) {
    for (std::uint32_t language : {0u, 1u, 2u}) {
        const LinuxKeyMap keys(language);
        EXPECT_TRUE(keys.complete()) << "variant " << language;
        const KeyBoxes boxes = keyBoxes(language);
        const KeyCodeTable& table = keyCodeTableFor(language);
        // Begins empty for each variant, because the same Linux key may be used again in another
        // variant but not twice in one.
        std::set<std::uint16_t> used;
        for (int slot = 0; slot < KEY_COUNT; ++slot) {
            // The Enter slot counts as pictured whatever its box says; the other slots count only
            // when their box is not empty.
            const bool pictured = slot == ENTER_SLOT || !boxes[static_cast<std::size_t>(slot)].empty();
            const std::uint16_t key = keys.linuxKey(slot);
            // Linux key 0 is KEY_RESERVED and stands for no key, so it must come back for exactly
            // the slots without a picture.
            EXPECT_EQ(key != 0, pictured) << "variant " << language << " slot " << slot;
            if (key != 0) {
                EXPECT_TRUE(used.insert(key).second) << "variant " << language << " key " << key << " twice";
                EXPECT_EQ(keys.deviceKeyCode(key), table[static_cast<std::size_t>(slot)])
                    << "variant " << language << " slot " << slot;
            }
        }
    }
}

TEST(LinuxKeyMapTest, SlotsAreTheKeysTheyShowInEachVariant) {
    struct Row {
        std::uint32_t language;
        int slot;
        std::uint16_t key;
    };
    // The rows gather where the variants part: slot 86 is Up in variant 0, right Shift in 1 and
    // the Japanese RO key in 2. Each variant's last rows are the number-pad point and the slot
    // after it, which has no key: 103 and 104, 104 and 105, 108 and 109.
    const Row rows[] = {
        {0, 0, KEY_ESC},
        {0, 15, KEY_PAUSE},
        {0, 29, KEY_BACKSLASH},
        {0, 30, KEY_BACKSPACE},
        {0, 37, KEY_KPMINUS},
        {0, 51, KEY_ENTER},
        {0, 58, KEY_KPPLUS},
        {0, 70, KEY_APOSTROPHE},
        {0, 74, KEY_LEFTSHIFT},
        {0, 86, KEY_UP},
        {0, 90, KEY_KPENTER},
        {0, 94, KEY_SPACE},
        {0, 97, KEY_COMPOSE},
        {0, 103, KEY_KPDOT},
        {0, 104, 0},
        {1, 73, KEY_KP6},
        {1, 74, KEY_LEFTSHIFT},
        {1, 75, KEY_102ND},
        {1, 85, KEY_SLASH},
        {1, 86, KEY_RIGHTSHIFT},
        {1, 91, KEY_KPENTER},
        {1, 104, KEY_KPDOT},
        {1, 105, 0},
        {2, 29, KEY_YEN},
        {2, 34, KEY_NUMLOCK},
        {2, 58, KEY_KPPLUS},
        {2, 70, KEY_APOSTROPHE},
        {2, 71, KEY_BACKSLASH},
        {2, 86, KEY_RO},
        {2, 87, KEY_RIGHTSHIFT},
        {2, 96, KEY_MUHENKAN},
        {2, 97, KEY_SPACE},
        {2, 98, KEY_HENKAN},
        {2, 99, KEY_KATAKANAHIRAGANA},
        {2, 103, KEY_RIGHTCTRL},
        {2, 108, KEY_KPDOT},
        {2, 109, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LinuxKeyMap(row.language).linuxKey(row.slot), row.key)
            << "variant " << row.language << " slot " << row.slot;
    }
    // The same physical key has other slots and device key codes in other variants.
    EXPECT_EQ(LinuxKeyMap(0).deviceKeyCode(KEY_ESC), 21);
    EXPECT_EQ(LinuxKeyMap(1).deviceKeyCode(KEY_ESC), 84);
    // A Linux key that the picture lacks gives device key code 0.
    EXPECT_EQ(LinuxKeyMap(0).deviceKeyCode(KEY_MUTE), 0);
    // An unknown variant answers as variant 0 does, here with 21 for Escape.
    EXPECT_EQ(LinuxKeyMap(7).deviceKeyCode(KEY_ESC), 21);
}

} // namespace
} // namespace vexa::driver
