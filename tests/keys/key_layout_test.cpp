/*
 * Checks which character a key layout gives for a virtual-key code when no modifier is held. The
 * fixed US layout is tested against a table first and then serves as the measure for the US layout
 * compiled by xkb. Other compiled layouts show how letters and the remaining keys are looked up,
 * and the last tests cover a layout that is unknown and a session without a display.
 */
#include "platform/keys/key_layout.h"
#include "platform/keys/virtual_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexa::platform {
namespace {

// An empty `character` means that the key must type nothing, which is itself an expected result
// and not a case left out.
struct CharacterCase {
    const char* name;
    std::uint8_t vk;
    std::optional<char32_t> character;
};

// The name goes into the trace, so a failure tells which key it was; the remaining cases are still
// checked.
void expectCharacters(const KeyLayout& layout, std::initializer_list<CharacterCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.character(c.vk), c.character);
    }
}

// The expectation only records the failure, since an assertion cannot leave a function that
// returns a value. The result may thus be null, and callers have to assert it before they use it.
std::unique_ptr<KeyLayout> compiled(const char* layout) {
    auto result = createXkbKeyLayout({"evdev", "pc105", layout, "", ""});
    EXPECT_NE(result, nullptr) << layout;
    return result;
}

// Digit keys have the code of their ASCII character, and the number pad's digits start at 0x60, so
// 0x67 is its 7. Enter, Tab and Escape type control characters, while Delete types nothing.
TEST(KeyLayout, UsLayoutTypesUnshiftedCharacters) {
    expectCharacters(*createUsKeyLayout(), {
                                               {"letter is lower case", VK_A, U'a'},
                                               {"digit", '1', U'1'},
                                               {"semicolon key", VK_OEM_1, U';'},
                                               {"grave key", VK_OEM_3, U'`'},
                                               {"number-pad digit", 0x67, U'7'},
                                               {"number-pad point", VK_DECIMAL, U'.'},
                                               {"number-pad plus", VK_ADD, U'+'},
                                               {"Enter", VK_RETURN, U'\r'},
                                               {"Tab", VK_TAB, U'\t'},
                                               {"Escape", VK_ESCAPE, U'\x1b'},
                                               {"Space", VK_SPACE, U' '},
                                               {"Delete types nothing", VK_DELETE, std::nullopt},
                                               {"F1", VK_F1, std::nullopt},
                                               {"Shift", VK_LSHIFT, std::nullopt},
                                               {"Clear", VK_CLEAR, std::nullopt},
                                               {"mouse button", VK_LBUTTON, std::nullopt},
                                               {"pause entry", 0xFF, std::nullopt},
                                           });
}

// Covers unassigned codes too, where both layouts must give nothing. The counter is an int because
// a std::uint8_t would wrap from 255 to 0 and never end the loop.
TEST(KeyLayout, CompiledUsLayoutAgreesWithTheFixedOneForEveryCode) {
    const auto fixed = createUsKeyLayout();
    const auto us = compiled("us");
    ASSERT_NE(us, nullptr);
    for (int vk = 0; vk < 256; ++vk) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(us->character(static_cast<std::uint8_t>(vk)), fixed->character(static_cast<std::uint8_t>(vk)));
    }
}

// A letter's code is looked up by the letter: German swaps the places of Y and Z, yet VK_Y still
// types y. Other codes stand for a place on the US keyboard: VK_OEM_1 is the key right of L, which
// types ö in German.
TEST(KeyLayout, LettersFollowTheLayoutAndOtherKeysTheirPosition) {
    const auto german = compiled("de");
    ASSERT_NE(german, nullptr);
    expectCharacters(*german, {
                                  {"Y is where the layout puts it", VK_Y, U'y'},
                                  {"Z is where the layout puts it", VK_Z, U'z'},
                                  {"US semicolon position", VK_OEM_1, U'\u00F6'},
                                  {"US minus position", VK_OEM_MINUS, U'\u00DF'},
                                  {"dead circumflex shows its accent", VK_OEM_3, U'^'},
                                  {"number-pad digit", VK_NUMPAD0, U'0'},
                              });
    // On a French keyboard A and Q have changed places and M lies where US has the semicolon;
    // looked up by US position, all three would come out wrong.
    const auto french = compiled("fr");
    ASSERT_NE(french, nullptr);
    expectCharacters(*french, {{"A", VK_A, U'a'}, {"Q", 'Q', U'q'}, {"M", 'M', U'm'}});
    // A Russian layout has no key that types a Latin a, so the code falls back to the US place of
    // A, where that layout has U+0444.
    const auto russian = compiled("ru");
    ASSERT_NE(russian, nullptr);
    expectCharacters(*russian, {{"no Latin letters: US position", VK_A, U'\u0444'}});
}

// Null is the only sign of failure here; createKeyLayoutOrUs() below replaces it with the US
// layout.
TEST(KeyLayout, UnknownLayoutIsRefused) {
    EXPECT_EQ(createXkbKeyLayout({"evdev", "pc105", "no-such-layout", "", ""}), nullptr);
}

// The semicolon key tells the two results apart: it types ö if German was really compiled and a
// semicolon if the US layout took its place.
TEST(KeyLayout, NamedLayoutOrElseUs) {
    const auto german = createKeyLayoutOrUs({"evdev", "pc105", "de", "", ""});
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->character(VK_OEM_1), U'\u00F6');
    const auto unknown = createKeyLayoutOrUs({"evdev", "pc105", "no-such-layout", "", ""});
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->character(VK_OEM_1), U';');
}

// Which layout comes back depends on the machine, so no particular character is expected, only
// that a letter key types something and F1 nothing. The variable stays unset for whatever runs
// later in this process.
TEST(KeyLayout, CurrentLayoutWithoutADisplayTypesCharacters) {
    ASSERT_EQ(unsetenv("DISPLAY"), 0);
    const auto layout = createCurrentKeyLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->character(VK_A).has_value());
    EXPECT_FALSE(layout->character(VK_F1).has_value());
}

} // namespace
} // namespace vexa::platform
