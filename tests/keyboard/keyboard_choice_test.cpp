/*
 * Checks which keyboard of a list a choice picks: by part of its name, by its by-id name, by its
 * node, or through a symbolic link to the node. The answer is a pointer into the list passed in,
 * or null when nothing fits.
 */
#include "driver/keyboard_choice.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace vexa::driver {
namespace {

using platform::KeyboardInfo;

// The last number counts typing keys. "vexa keyboard" matches event5 with 2, event6 with 83 and
// event8 with 83, and event6 is expected.
const std::vector<KeyboardInfo> KEYBOARDS = {
    {"/dev/input/event2", "AT Translated Set 2 keyboard", BUS_I8042, 0x1, 0x1, "", 83},
    {"/dev/input/event4", "Vexa virtual keyboard and mouse", BUS_VIRTUAL, 0, 0, "", 83},
    {"/dev/input/event5", "Vexa Keyboard Consumer Control", BUS_USB, 0x1234, 0x5678, "usb-Vexa-if01-event-kbd", 2},
    {"/dev/input/event6", "Vexa Keyboard", BUS_USB, 0x1234, 0x5678, "usb-Vexa-event-kbd", 83},
    {"/dev/input/event8", "vexa keyboard", BUS_BLUETOOTH, 0x99, 0x98, "", 83},
};

const KeyboardInfo* choose(const KeyboardChoice& choice) {
    return chooseKeyboard(choice, KEYBOARDS);
}

TEST(KeyboardChoiceTest, ChoosesByNameAmongTheKeyboardsThatMatch) {
    struct Row {
        const char* name;
        KeyboardChoice choice;
        const char* path; // nullptr: none
    };
    const Row rows[] = {
        {"ours: the USB node with the typing keys", KeyboardChoice::ours(), "/dev/input/event6"},
        {"a part of the name, in any case", KeyboardChoice::named("TRANSLATED"), "/dev/input/event2"},
        {"a name held by several: the most typing keys, USB or not", KeyboardChoice::named("vexa keyboard"),
         "/dev/input/event6"},
        {"the by-id name", KeyboardChoice::named("usb-Vexa-if01-event-kbd"), "/dev/input/event5"},
        {"a program's virtual device is never taken by name", KeyboardChoice::named("virtual keyboard"), nullptr},
        {"no such keyboard", KeyboardChoice::named("Maker"), nullptr},
        {"a node", KeyboardChoice::named("/dev/input/event8"), "/dev/input/event8"},
        {"a node that is no keyboard", KeyboardChoice::named("/dev/input/event3"), nullptr},
    };
    for (const Row& row : rows) {
        const KeyboardInfo* chosen = choose(row.choice);
        // No keyboard counts as an empty path on both sides, so a wrong null fails with its row's
        // name instead of being dereferenced.
        EXPECT_EQ(chosen ? chosen->path : "", row.path ? row.path : "") << row.name;
    }
}

class KeyboardChoiceLinkTest : public test::TempEnvironment {};

TEST_F(KeyboardChoiceLinkTest, ALinkChoosesTheNodeItPointsTo) {
    const std::filesystem::path node = root() / "event6";
    std::ofstream(node).put('x');
    const std::filesystem::path link = root() / "usb-Vexa-event-kbd";
    std::filesystem::create_symlink(node, link);
    std::vector<KeyboardInfo> keyboards(1);
    // The listed path is the resolved one, as the temporary folder may itself lie behind a link.
    // With no other field set, only the path can match.
    keyboards[0].path = std::filesystem::canonical(node).string();
    EXPECT_EQ(chooseKeyboard(KeyboardChoice::named(link.string()), keyboards), &keyboards[0]);
    // The link now dangles, so nothing is chosen although the list still holds the node's path.
    std::filesystem::remove(node);
    EXPECT_EQ(chooseKeyboard(KeyboardChoice::named(link.string()), keyboards), nullptr);
}

} // namespace
} // namespace vexa::driver
