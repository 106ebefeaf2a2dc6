// What the main window's menu, commands and Lookout's reports do to the settings image, without a window.

#include "common/settings/settings_block.h"
#include "platform/keys/key_layout.h"
#include "workbench/main/function_name.h"
#include "workbench/main/main_image.h"
#include "workbench/main/menu_pick.h"
#include "workbench/main/profile_caption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace vexa {
namespace {

// Widens char by char without decoding, so it is right for ASCII text only.
std::u16string u16(std::string_view text) {
    return {text.begin(), text.end()};
}

// Every text is "SECTION/KEY", so a test sees which one was looked up.
std::u16string echo(std::string_view section, std::string_view key) {
    return u16(section) + u'/' + u16(key);
}

TEST(FunctionName, NamesEveryFunctionTheMenuGivesAndNothingElse) {
    // The expected codes are written out here rather than taken from the function. The gaps matter
    // too: 73 lies between two ranges and must give an empty name.
    std::set<int> named = {2, 8, 9, 10, 17, 18, 19, 24, 25};
    for (auto [first, last] :
         {std::pair{32, 39}, std::pair{49, 56}, std::pair{64, 72}, std::pair{74, 77}, std::pair{80, 89}}) {
        for (int code = first; code <= last; ++code) {
            named.insert(code);
        }
    }
    const auto us = platform::createUsKeyLayout();
    for (int code = 0; code < 256; ++code) {
        // 0x41 is the key that code 1 is named by; the names of the other codes must not depend on
        // it. The loop covers every value a std::uint8_t can hold.
        const std::u16string name = FunctionName(static_cast<std::uint8_t>(code), 0x41, echo, *us);
        if (code == 1) {
            EXPECT_EQ(name, u"A") << "a single key is named by its key";
        } else if (named.contains(code)) {
            EXPECT_TRUE(name.starts_with(u"MENU/")) << code;
        } else {
            EXPECT_EQ(name, u"") << code;
        }
    }
    // The loop above checks only the section, so one code is checked with its full key.
    EXPECT_EQ(FunctionName(74, 0, echo, *us), u"MENU/WORD");
    EXPECT_EQ(FunctionName(1, 0xFF, echo, *us), u"") << "code 255 has no name";
}

TEST(ProfileCaption, NameOrNumberWithTheProgram) {
    auto profile = std::make_unique<ProfileRecord>();
    setFieldText(profile->Exe, u"editor");
    // The index counts from 0 and the caption from 1, in two digits: 2 gives 03 and 9 gives 10.
    // Once a name is set, it replaces both the word and the number.
    EXPECT_EQ(ProfileCaption(*profile, 2, u"Profile"), u"Profile 03    editor");
    EXPECT_EQ(ProfileCaption(*profile, 9, u"Profile"), u"Profile 10    editor");
    setFieldText(profile->Name, u"Games");
    EXPECT_EQ(ProfileCaption(*profile, 2, u"Profile"), u"Games    editor");
    // Fields without a terminating zero are read to their end, never beyond.
    std::fill(std::begin(profile->Name), std::end(profile->Name), u'n');
    std::fill(std::begin(profile->Exe), std::end(profile->Exe), u'e');
    // Each field holds 260 characters, so with the four spaces the caption has 524.
    EXPECT_EQ(ProfileCaption(*profile, 0, u"Profile"), std::u16string(260, u'n') + u"    " + std::u16string(260, u'e'));
}

// Packs a menu choice as the menu reports it: the group in the upper 16 bits, the code in the
// lower. pick(6, 32) is 0x60020.
constexpr std::uint32_t pick(std::uint32_t group, std::uint32_t code = 0) {
    return (group << 16) | code;
}

TEST(MenuPick, ChoicesByGroupAndCode) {
    struct Case {
        const char* name;
        std::uint32_t choice;
        PickAction action;
        std::uint8_t code;
    };
    // A code counts only within its own group: 32 is stored from group 6 and refused from group 4.
    // Groups 0, 8, 9 and 10 carry no code here, and their own number comes back as the code.
    // Choices that open an editor or do nothing give code 0.
    const Case cases[] = {
        {"media play/pause", pick(6, 32), PickAction::Store, 32},
        {"office word", pick(5, 74), PickAction::Store, 74},
        {"internet search", pick(4, 56), PickAction::Store, 56},
        {"windows lock", pick(7, 82), PickAction::Store, 82},
        {"a code of another group", pick(4, 32), PickAction::Nothing, 0},
        {"a code of no group", pick(6, 73), PickAction::Nothing, 0},
        {"default", pick(0), PickAction::Store, 0},
        {"disable", pick(10), PickAction::Store, 10},
        {"profile switch", pick(8), PickAction::ProfileSwitch, 8},
        {"program", pick(9), PickAction::ProgramLaunch, 9},
        {"single key", pick(1), PickAction::OpenEditor, 0},
        {"macro", pick(2), PickAction::OpenEditor, 0},
        {"mouse", pick(3), PickAction::OpenEditor, 0},
        {"group 11", pick(11), PickAction::Nothing, 0},
        {"group 0xFFFF", pick(0xFFFF, 32), PickAction::Nothing, 0},
    };
    for (const Case& c : cases) {
        const MenuPick decoded = decodeMenuPick(c.choice);
        EXPECT_EQ(decoded.action, c.action) << c.name;
        EXPECT_EQ(decoded.code, c.code) << c.name;
    }
}

// Fills fields of several kinds of function at once, so that whatever a later store fails to clear
// shows up as a nonzero byte.
std::unique_ptr<ButtonRecord> macroRecord() {
    auto record = std::make_unique<ButtonRecord>();
    record->FunctionCode = 2;
    record->EventCount = 3;
    record->Events[0] = {0x41, 0};
    record->RepeatMode = 2;
    setFieldText(record->ProgramPath, u"left over");
    record->TargetProfile = 4;
    return record;
}

// Looks at the raw bytes up to the end of the record, padding included, so a field added to the
// record later is covered without a change here.
bool zeroFrom(const ButtonRecord& record, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::all_of(bytes + offset, bytes + sizeof record, [](unsigned char byte) { return byte == 0; });
}

TEST(MenuPick, StoringAFunctionLeavesNothingOfTheOldOne) {
    auto record = macroRecord();
    storeFunction(*record, FunctionCode::WORD);
    EXPECT_EQ(record->FunctionCode, 74);
    // The function code is the record's first byte, so everything from offset 1 on must be zero.
    EXPECT_TRUE(zeroFrom(*record, 1));
}

TEST(MainImage, LookoutsProfileReportsFollowOnlyValuesInRange) {
    struct Case {
        const char* name;
        std::uintptr_t profile;
        std::intptr_t layer;
        std::uint32_t expectedProfile;
        std::uint32_t expectedLayer;
        bool profileTaken;
        bool layerTaken;
    };
    // Profile and layer are judged separately. Profile 12 is refused, but its layer 2 still goes
    // to the current profile, 1. With profile 4 and layer 3 the profile is taken and keeps its own
    // layer. An accepted layer goes to the profile that is current after the switch, as the case
    // of profile 9 shows. The bounds are 9 against 10 for profiles and 2 against 3 for layers.
    const Case cases[] = {
        {"profile 12, layer 2: the current profile on its layer 3", 12, 2, 1, 2, false, true},
        {"profile 4, no layer", 4, -1, 4, 1, true, false},
        {"profile 4, layer 3", 4, 3, 4, 1, true, false},
        {"profile 9, layer 0", 9, 0, 9, 0, true, true},
        {"profile 10", 10, 1, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        auto settings = std::make_unique<SettingsBlock>();
        settings->ProfileCurrent = 1;
        for (ProfileRecord& profile : settings->Profiles) {
            // Every profile starts on layer 1, so a layer left alone can be told from one set to
            // 0, whichever profile ends up active.
            profile.Keymap = 1;
        }
        const FollowedChange followed = followProfileChange(*settings, c.profile, c.layer);
        EXPECT_EQ(followed.profile, c.profileTaken) << c.name;
        EXPECT_EQ(followed.layer, c.layerTaken) << c.name;
        EXPECT_EQ(settings->ProfileCurrent, c.expectedProfile) << c.name;
        EXPECT_EQ(activeProfile(*settings).Keymap, c.expectedLayer) << c.name;
    }
    // Out of range, this gives layer 0, whereas a report with such a layer leaves the layer as it
    // was.
    EXPECT_EQ(layerInRange(2), 2);
    EXPECT_EQ(layerInRange(3), 0);
    EXPECT_EQ(layerInRange(-1), 0);
}

TEST(MainImage, ResetsClearALayerOrEverythingButTheKeyboardVariant) {
    auto settings = std::make_unique<SettingsBlock>();
    settings->Language = 2;
    settings->ProfileCurrent = 3;
    settings->MediaOption = 1;
    ProfileRecord& profile = settings->Profiles[3];
    profile.Keymap = 1;
    profile.Buttons[1][5].FunctionCode = 32;
    profile.Buttons[2][5].FunctionCode = 33;
    // Works on the current profile, 3: button 5 goes from 32 to 0 on layer 1 and keeps 33 on layer
    // 2.
    resetLayer(*settings, 1);
    EXPECT_EQ(profile.Buttons[1][5].FunctionCode, 0);
    EXPECT_EQ(profile.Buttons[2][5].FunctionCode, 33) << "other layers stay";

    resetAll(*settings);
    // The whole image is compared byte by byte with a new one that differs only in Language, so
    // the profile number, the media option and the layer must be back at their defaults as well.
    auto expected = std::make_unique<SettingsBlock>();
    expected->Language = 2;
    EXPECT_EQ(std::memcmp(settings.get(), expected.get(), sizeof(SettingsBlock)), 0);
}

} // namespace
} // namespace vexa
