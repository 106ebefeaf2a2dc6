/*
 * Checks the names the editors show for key codes under several keyboard layouts. A table row
 * gives a code with its expected names, and expectNames runs it through the three name functions.
 * Names come from two sources: fixed ones such as PageDown, which hold for any layout tested, and
 * for character keys the character that the given layout types, with a to z turned into capitals.
 */
#include "platform/keys/key_layout.h"
#include "workbench/editors/key_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vexa {
namespace {

// The two names differ only for the mouse buttons 0x01, 0x02 and 0x04; for other codes in the
// tables the three functions agree.
struct NameCase {
    std::uint32_t code;
    std::u16string macro; // GetMacroKeyName
    std::u16string key;   // GetKeyName and GetSwitchKeyName
};

void expectNames(const platform::KeyLayout& layout, std::initializer_list<NameCase> cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
        EXPECT_EQ(GetMacroKeyName(c.code, layout), c.macro);
        EXPECT_EQ(GetKeyName(c.code, layout), c.key);
        EXPECT_EQ(GetSwitchKeyName(c.code, layout), c.key);
    }
}

// Rows sample the ends of the ranges: 0x30 and 0x39 for digits, 0x41 and 0x5A for letters, 0x60
// and 0x69 for the keypad, 0x70 and 0x7B for F1 to F12. Keypad names stand in brackets, so "(0)"
// is told from "0". Names are not unique: 0x0D and 0x2B are both Enter, so a code cannot be found
// back from its name.
TEST(KeyNames, FixedNamesAndTheUsLayoutsCharacters) {
    const auto us = platform::createUsKeyLayout();
    // The last row guards against cutting the code to a byte: the low byte of 0x141 is 0x41, which
    // would be named A.
    expectNames(*us, {
                         {0x00, u"", u""},
                         {0x01, u"Left Button", u""}, // the mouse buttons only a macro records
                         {0x02, u"Right Button", u""},
                         {0x03, u"", u""},
                         {0x04, u"Middle Button", u""},
                         {0x05, u"", u""},
                         {0x08, u"Backspace", u"Backspace"},
                         {0x09, u"Tab", u"Tab"},
                         {0x0C, u"Clr", u"Clr"},
                         {0x0D, u"Enter", u"Enter"},
                         {0x10, u"Shift", u"Shift"},
                         {0x14, u"CapsLock", u"CapsLock"},
                         {0x1B, u"Esc", u"Esc"},
                         {0x20, u"Space", u"Space"},
                         {0x22, u"PageDown", u"PageDown"},
                         {0x2B, u"Enter", u"Enter"},
                         {0x2C, u"Snapshot", u"Snapshot"},
                         {0x2E, u"Delete", u"Delete"},
                         {0x2F, u"Help", u"Help"},
                         {0x30, u"0", u"0"},
                         {0x39, u"9", u"9"},
                         {0x41, u"A", u"A"},
                         {0x5A, u"Z", u"Z"},
                         {0x5B, u"LWin", u"LWin"},
                         {0x5D, u"App", u"App"},
                         {0x60, u"(0)", u"(0)"},
                         {0x69, u"(9)", u"(9)"},
                         {0x6A, u"(*)", u"(*)"},
                         {0x6C, u"\\", u"\\"},
                         {0x6F, u"(/)", u"(/)"},
                         {0x70, u"F1", u"F1"},
                         {0x7B, u"F12", u"F12"},
                         {0x7C, u"", u""}, // F13 types nothing
                         {0x90, u"Numlock", u"Numlock"},
                         {0x91, u"Scroll Lock", u"Scroll Lock"},
                         {0xA0, u"LShift", u"LShift"},
                         {0xA5, u"RAlt", u"RAlt"},
                         {0xAD, u"", u""}, // volume mute
                         {0xBA, u";", u";"},
                         {0xBB, u"=", u"="},
                         {0xC0, u"`", u"`"},
                         {0xDE, u"'", u"'"},
                         {0xFF, u"", u""},
                         {0x141, u"", u""}, // wider than a key code
                     });
}

TEST(KeyNames, OtherLayoutsNameKeysByWhatTheyType) {
    const auto german = platform::createXkbKeyLayout({"evdev", "pc105", "de", "", ""});
    // Creating a layout can fail and give null, and expectNames dereferences it, so the test has
    // to stop here in that case.
    ASSERT_NE(german, nullptr);
    // 0xBA and 0xBD type characters other than the US ones: 0xBA is ";" in the table above and a
    // small o with umlaut here. It stays small because it lies outside a to z.
    expectNames(*german, {
                             {0x5A, u"Z", u"Z"},
                             {0xBA, u"\u00F6", u"\u00F6"}, // only a to z become capitals
                             {0xBD, u"\u00DF", u"\u00DF"},
                             {0x22, u"PageDown", u"PageDown"},
                         });
    // Characters beyond Latin-1 are kept whole, not cut to their low byte (0x0444 would be "D").
    const auto russian = platform::createXkbKeyLayout({"evdev", "pc105", "ru", "", ""});
    ASSERT_NE(russian, nullptr);
    // Even a letter code takes its name from the layout: 0x41 is A on the US one and the small
    // Cyrillic letter U+0444 here.
    EXPECT_EQ(GetKeyName(0x41, *russian), u"\u0444");
}

} // namespace
} // namespace vexa
