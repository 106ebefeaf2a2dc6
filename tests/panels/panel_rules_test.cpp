/*
 * Checks the rules behind the panels without opening one: the hot key's text, the edits of the
 * quick switch key, the media player lists and menu, and the geometry of the profile rows. Most
 * tests run a table of inputs against expected results. Settings blocks and the registry are built
 * in memory, and text lookups are replaced by a function that returns the key asked for.
 */
#include "platform/keys/key_layout.h"
#include "platform/registry/registry.h"
#include "workbench/panels/hot_key_text.h"
#include "workbench/panels/media_players.h"
#include "workbench/panels/player_menu.h"
#include "workbench/panels/profile_rows.h"
#include "workbench/panels/switch_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa {
namespace {

using Codes = std::vector<std::uint8_t>;

TEST(HotKeyText, DefaultCustomAndDamagedCodes) {
    const auto us = platform::createUsKeyLayout();
    // A code holds two modifiers (1 Ctrl, 2 Shift, 3 Alt) and a virtual key, so {1, 2, 0x74} reads
    // Ctrl+Shift+F5. The default text has spaces around its plus sign and a custom Shift+Esc has
    // none, which lets the cases tell the two apart.
    const struct {
        std::uint32_t custom;
        SwitchCodeBytes code;
        const char* text;
    } cases[] = {
        {0, {1, 2, 0x74}, "Shift + Esc"}, // the default, whatever the code holds
        {0, {0, 0, 0}, "Shift + Esc"},    {1, {1, 2, 0x74}, "Ctrl+Shift+F5"},    {1, {3, 0, 'A'}, "Alt+A"},
        {1, {0, 2, 0x1B}, "Shift+Esc"},   {7, {2, 1, 0x20}, "Shift+Ctrl+Space"}, // any value but 0 is custom
        {1, {9, 200, 0x74}, "F5"}, // modifier codes outside 0..3 add nothing
        {1, {1, 0, 0}, "Ctrl+"},   // no key captured yet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hotKeyText(c.custom, c.code, *us), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(QuickSwitchChoice, ModifierMenusOfferWhatTheFirstModifierLeaves) {
    // The second menu is None, Ctrl, Shift, Alt without the modifier chosen first, so Ctrl (1)
    // leaves {0, 2, 3}.
    const struct {
        std::uint8_t first;
        Codes second;
    } cases[] = {
        {MODIFIER_NONE, {0, 1, 2, 3}}, {MODIFIER_CTRL, {0, 2, 3}}, {MODIFIER_SHIFT, {0, 1, 3}},
        {MODIFIER_ALT, {0, 1, 2}},     {9, {0, 1, 2, 3}}, // a damaged first modifier is none
    };
    for (const auto& c : cases) {
        SettingsBlock header{};
        header.bCustomSwitch = 1;
        header.SwitchCode[0] = c.first;
        const QuickSwitchChoice choice(header);
        EXPECT_EQ(choice.secondMenu(), c.second) << int{c.first};
        // The first menu has no None entry and does not depend on the settings.
        EXPECT_EQ(QuickSwitchChoice::firstMenu(), (Codes{1, 2, 3}));
    }
}

TEST(QuickSwitchChoice, EachPickSetsExactlyTheModifierItNames) {
    SettingsBlock header{};
    header.bCustomSwitch = 1;
    QuickSwitchChoice choice(header);
    // No first modifier: None, Ctrl, Shift, Alt.
    for (int position = 0; position < 4; ++position) {
        // With no first modifier the second menu is {0, 1, 2, 3}, so here a position equals the
        // modifier code. Once a first modifier is set, the two differ.
        choice.pickSecond(position);
        EXPECT_EQ(choice.code()[1], position) << position;
        EXPECT_EQ(choice.code()[0], 0);
    }
    choice.pickSecond(1);
    // Position 0 of the first menu is Ctrl, which the second already holds. The same modifier may
    // not stand twice, so the second falls back to None.
    choice.pickFirst(0);
    EXPECT_EQ(choice.code(), (SwitchCodeBytes{MODIFIER_CTRL, MODIFIER_NONE, 0})) << "Ctrl over Ctrl clears the second";
    // With Ctrl first the menu is {0, 2, 3}, so position 2 gives code 3, Alt.
    choice.pickSecond(2); // None, Shift, Alt
    EXPECT_EQ(choice.code()[1], MODIFIER_ALT);
    choice.pickFirst(1);
    EXPECT_EQ(choice.code(), (SwitchCodeBytes{MODIFIER_SHIFT, MODIFIER_ALT, 0})) << "a different second stays";
    // The first menu ends at position 2, and so does the second, which is {0, 1, 3} while Shift is
    // first. All three picks lie outside and must leave the code as it is.
    choice.pickFirst(3);
    choice.pickSecond(-1);
    choice.pickSecond(3);
    EXPECT_EQ(choice.code(), (SwitchCodeBytes{MODIFIER_SHIFT, MODIFIER_ALT, 0})) << "positions no menu has";
}

TEST(QuickSwitchChoice, CapturedKeysSkipModifiersWindowsKeysAndF12) {
    SettingsBlock header{};
    header.bCustomSwitch = 1;
    // A known key to begin with, so that a refused key can be seen to leave it in place.
    header.SwitchCode[2] = 'K';
    QuickSwitchChoice choice(header);
    // Shift, Ctrl and Alt in their plain and left or right forms, both Windows keys and F12. The
    // last value, 0x100, does not fit the single byte a code has for its key and would be cut to
    // 0.
    for (const std::uint32_t ignored :
         {0x10u, 0x11u, 0x12u, 0x5Bu, 0x5Cu, 0x7Bu, 0xA0u, 0xA1u, 0xA2u, 0xA3u, 0xA4u, 0xA5u, 0x100u}) {
        EXPECT_FALSE(choice.takeKey(ignored)) << std::hex << ignored;
        EXPECT_EQ(choice.code()[2], 'K');
    }
    // Several of these are direct neighbours of refused codes: 0x7A and 0x7C on either side of
    // F12, 0x5D after the Windows keys and 0xA6 after the last modifier.
    for (const std::uint32_t taken : {0x74u, 0x7Au, 0x7Cu, 0x1Bu, 0x5Du, 0xA6u, 0x41u}) {
        EXPECT_TRUE(choice.takeKey(taken)) << std::hex << taken;
        EXPECT_EQ(choice.code()[2], taken);
    }
    // Choosing the default also wipes the captured key, here the 0x41 taken last.
    choice.selectDefault();
    EXPECT_FALSE(choice.takeKey(0x41)) << "no key while the default is chosen";
    EXPECT_EQ(choice.code(), (SwitchCodeBytes{0, 0, 0}));
}

TEST(QuickSwitchChoice, WhatOkStoresForEachMode) {
    // Each case gives the stored state, an edit and the state expected after store. The custom
    // flag and the code go together: whenever the flag ends as 0, the three code bytes must be 0
    // too.
    const struct {
        const char* what;
        std::uint32_t customBefore;
        SwitchCodeBytes codeBefore;
        void (*edit)(QuickSwitchChoice&);
        std::uint32_t custom;
        SwitchCodeBytes code;
    } cases[] = {
        {"custom chosen, nothing else", 0, {0, 0, 0}, [](QuickSwitchChoice& c) { c.selectCustom(); }, 1, {0, 0, 0}},
        {"default chosen", 1, {1, 2, 0x74}, [](QuickSwitchChoice& c) { c.selectDefault(); }, 0, {0, 0, 0}},
        {"custom kept", 1, {1, 2, 0x74}, [](QuickSwitchChoice&) {}, 1, {1, 2, 0x74}},
        {"default, then custom again",
         1,
         {1, 2, 0x74},
         [](QuickSwitchChoice& c) {
             // The default clears the code, so going back to custom starts empty and does not
             // bring {1, 2, 0x74} back.
             c.selectDefault();
             c.selectCustom();
         },
         1,
         {0, 0, 0}},
        {"a stored default with stray bytes", 0, {3, 3, 9}, [](QuickSwitchChoice&) {}, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SettingsBlock header{};
        header.bCustomSwitch = c.customBefore;
        std::copy(c.codeBefore.begin(), c.codeBefore.end(), header.SwitchCode);
        QuickSwitchChoice choice(header);
        c.edit(choice);
        // Storing without an edit still cleans up: a default that came in with {3, 3, 9} goes out
        // as zeros.
        choice.store(header);
        EXPECT_EQ(header.bCustomSwitch, c.custom) << c.what;
        EXPECT_EQ((SwitchCodeBytes{header.SwitchCode[0], header.SwitchCode[1], header.SwitchCode[2]}), c.code)
            << c.what;
    }
}

TEST(MediaPlayers, TextsAndWhatTheMachineStoreRegisters) {
    // Returns the section and key it was asked for, so the expected texts show which entry was
    // looked up.
    const auto texts = [](const QString& section, const QString& key) { return section + QLatin1Char('/') + key; };
    EXPECT_EQ(playerText(0, texts), QStringLiteral(" OTHER/WINDOWS"));
    EXPECT_EQ(playerText(3, texts), QStringLiteral(" OTHER/WINAMP"));
    // The table of names ends at 3; any larger number, up to the highest 32-bit value, gives a
    // single space.
    EXPECT_EQ(playerText(4, texts), QStringLiteral(" "));
    EXPECT_EQ(playerText(0xFFFFFFFF, texts), QStringLiteral(" "));

    const auto machine = platform::Registry::openInMemory();
    EXPECT_EQ(installedPlayers(*machine), (std::array<bool, 4>{false, false, false, false}));
    // Splits each UTF-16 unit into two bytes, low byte first, and adds no closing zero; u"C"
    // becomes 0x43, 0x00.
    const auto text = [](const std::u16string& value) {
        std::vector<std::uint8_t> bytes;
        for (const char16_t unit : value) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return bytes;
    };
    // ASSERT_TRUE leaves just this lambda when a write fails, and the test goes on to the
    // comparison below.
    const auto write = [&](const char* key, const char* name, const std::vector<std::uint8_t>& data) {
        ASSERT_TRUE(machine->openKey(key, platform::OpenMode::Create)->writeValue(name, platform::REG_SZ, data));
    };
    write("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "", text(u"C:\\wmplayer.exe"));
    write("SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "", text(u"wrong value name"));
    // Two bytes of data that hold nothing but a closing zero, so the value exists while its text
    // is empty.
    write("SOFTWARE\\Clients\\Media\\RealOne Player\\shell\\open\\command", "", text(std::u16string(1, u'\0')));
    // 600 units make 1200 bytes, which checks that a long command is not taken for a missing one.
    write("SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "", text(std::u16string(600, u'w')));
    EXPECT_EQ(installedPlayers(*machine), (std::array<bool, 4>{true, false, false, true}))
        << "a value under another name and an empty text do not count; a long one does";
}

TEST(PlayerMenu, TheFourThenAnyPlayerThenTheRunningAndTheInstalledDesktopPlayersEachOnce) {
    const auto texts = [](const QString& section, const QString& key) { return section + QLatin1Char('/') + key; };
    // These cover a player with a name to show, one without, which is listed as mpv, and one whose
    // name has a slash, which a bus name cannot contain and which is left out.
    const std::vector<platform::DesktopPlayer> running = {{"vlc", "VLC media player"}, {"mpv", ""}, {"bad/name", "X"}};
    // vlc is running as well, so it is listed once and under the running player's text. That
    // leaves 4 + 1 + 2 + 1 = 8 entries.
    const std::vector<platform::DesktopPlayer> installed = {{"vlc", "VLC"}, {"spotify", "Spotify"}};
    const std::vector<PlayerMenuItem> items =
        playerMenuItems({true, false, false, true}, texts, running, installed, 20);
    std::vector<QString> shown;
    std::vector<PlayerChoice> choices;
    std::vector<bool> enabled;
    for (const PlayerMenuItem& item : items) {
        shown.push_back(item.text);
        choices.push_back(item.choice);
        enabled.push_back(item.enabled);
    }
    EXPECT_EQ(shown, (std::vector<QString>{"OTHER/WINDOWS", "OTHER/ITUNES", "OTHER/REAL", "OTHER/WINAMP", "Any player",
                                           "VLC media player", "mpv", "Spotify"}));
    // Number 4 stands for a desktop player, and the name beside it says which; with an empty name
    // it means any player.
    EXPECT_EQ(choices, (std::vector<PlayerChoice>{
                           {0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {4, "vlc"}, {4, "mpv"}, {4, "spotify"}}));
    // The first four stay in the menu when they are not installed, but disabled.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true, true, true, true}));
    // The limit cuts the list of eight from its end.
    EXPECT_EQ(playerMenuItems({}, texts, running, installed, 6).size(), 6u) << "at most as many as the menu holds";

    EXPECT_EQ(choiceText({4, ""}, texts, running), QStringLiteral(" Any player"));
    EXPECT_EQ(choiceText({4, "vlc"}, texts, running), QStringLiteral(" VLC media player"));
    EXPECT_EQ(choiceText({4, "mpv"}, texts, running), QStringLiteral(" mpv")) << "no shown name: its bus name";
    // The name counts with number 4 alone; with 1 it is ignored.
    EXPECT_EQ(choiceText({1, "vlc"}, texts, running), QStringLiteral(" OTHER/ITUNES"));
    EXPECT_EQ(choiceText({5, ""}, texts, running), QStringLiteral(" "));
}

TEST(PlayerMenu, InstalledEntriesOfferKnownPlayersAndMediaProgramsStartedOverTheBus) {
    const auto entry = [](const char* id, const char* name, bool overBus, const char* categories) {
        platform::DesktopEntry desktop;
        desktop.type = "Application";
        desktop.name = name;
        desktop.dbusActivatable = overBus;
        desktop.categories = categories;
        return platform::InstalledEntry{id, desktop};
    };
    // The first entry is offered as a known player although it is not started over the bus, and
    // its id is reduced to firefox. The Tuner entry is offered because it is started over the bus
    // and has the AudioVideo category; its name is the last part of its id. Notes lacks the
    // category, and gedit lacks both.
    const std::vector<platform::InstalledEntry> entries = {
        entry("firefox-esr", "Firefox ESR", false, "Network;WebBrowser;"),
        entry("org.gnome.Rhythmbox3", "Rhythmbox", true, "GNOME;AudioVideo;"),
        entry("org.example.Tuner", "Tuner", true, "AudioVideo;Player;"),
        entry("org.example.Notes", "Notes", true, "Office;"),
        entry("gedit", "Text Editor", false, "Utility;"),
    };
    EXPECT_EQ(installedDesktopPlayers(entries),
              (std::vector<platform::DesktopPlayer>{
                  {"firefox", "Firefox ESR"}, {"rhythmbox", "Rhythmbox"}, {"Tuner", "Tuner"}}));
}

TEST(ProfileRows, PointsFindTheirRowAndProgramCell) {
    // Bands are 20 lines high and 22 apart: the first covers 93 to 112, and the tenth begins at 93
    // + 9 * 22 = 291 and ends at 310. The edges are tested from both sides, with 521 as the last
    // column inside.
    const struct {
        QPoint point;
        std::optional<int> band;
        std::optional<int> program;
    } cases[] = {
        {{14, 93}, 0, std::nullopt},              // the first band's top-left corner, left of the program cell
        {{200, 112}, 0, 0},                       // its last line
        {{200, 113}, std::nullopt, std::nullopt}, // between two rows
        {{200, 114}, std::nullopt, 1},            // the program cell starts one line above its band
        {{521, 310}, 9, std::nullopt},
        {{522, 310}, std::nullopt, std::nullopt},
        {{200, 311}, std::nullopt, std::nullopt},
        {{200, 60}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile_rows::rowOfBand(c.point), c.band) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(profile_rows::rowOfProgramCell(c.point), c.program) << c.point.x() << "," << c.point.y();
    }
    // The part after the last slash is kept, with or without an extension.
    EXPECT_EQ(programFileName(QStringLiteral("/home/me/.wine/drive_c/Games/foo.exe")), u"foo.exe");
    EXPECT_EQ(programFileName(QStringLiteral("/usr/bin/foo")), u"foo");
}

} // namespace
} // namespace vexa
