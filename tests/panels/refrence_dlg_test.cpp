/*
 * Opens the CRefrenceDlg panel on a settings block and an in-memory registry, clicks its buttons
 * by name and compares the button texts, the block and the codes the panel sends out. A test fills
 * the block and the registry first and then opens the panel, because the panel works on the values
 * it had when shown and writes them back on OK. Codes reach the fixture through a callback, which
 * records them and can run a nested dialog in the owner's place. The fixture owns the block and
 * the registry, so they outlive the panels, which are locals of the tests.
 */
#include "platform/keys/key_layout.h"
#include "platform/registry/registry.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/panels/panel_test_support.h"
#include "workbench/controls/modal_run.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/panels/refrence_dlg.h"
#include "workbench/panels/switch_dlg.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vexa {
namespace {

using test::button;
using test::click;
using Codes = std::vector<quintptr>;

// The registration of the first player (position 0) in the machine store.
void registerFirstPlayer(platform::Registry& machine) {
    // Each character is followed by a zero byte and two zero bytes end the text: the value is
    // stored as raw UTF-16 bytes, not as a narrow string.
    const std::vector<std::uint8_t> path{'w', 0, 'm', 0, 'p', 0, 0, 0};
    ASSERT_TRUE(machine
                    .openKey("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe",
                             platform::OpenMode::Create)
                    ->writeValue("", platform::REG_SZ, path));
}

class RefrenceDlgTest : public ::testing::Test {
protected:
    // An answer set for a modal dialog lives outside the fixture, so one that was not used up
    // would otherwise reach the next test.
    void TearDown() override { clearModalAnswers(); }

    std::unique_ptr<CRefrenceDlg> openPanel() {
        // The callback captures the fixture, and the block and the registry are handed over by
        // reference, so the panel has to be destroyed before the fixture is.
        auto panel = std::make_unique<CRefrenceDlg>(nullptr, *m_header, *m_machine, test::keyName,
                                                    [this](quintptr code) { onNotify(code); });
        panel->setKeyNameLayout(*m_us);
        panel->show();
        return panel;
    }

    // The application's activation comes and goes with the windows a test opens; it is left out.
    void onNotify(quintptr code) {
        if (code == panel_notify::APP_ACTIVATION) {
            return;
        }
        // The code is recorded before the callback runs, so codes sent from inside the nested
        // dialog stand after SWITCH_KEY in the list, in the order they were sent.
        m_notified.push_back(code);
        if (onSwitchKey && code == panel_notify::SWITCH_KEY) {
            onSwitchKey();
        }
    }

    std::unique_ptr<SettingsBlock> m_header = std::make_unique<SettingsBlock>();
    std::unique_ptr<platform::Registry> m_machine = platform::Registry::openInMemory();
    std::unique_ptr<platform::KeyLayout> m_us = platform::createUsKeyLayout();
    Codes m_notified;
    std::function<void()> onSwitchKey;
};

TEST_F(RefrenceDlgTest, ButtonsShowThePlayerAndTheHotKeyAfterABlank) {
    // Without the custom switch the text is " Shift + Esc" whatever the code bytes hold. With it,
    // the first two bytes name modifiers (1 Ctrl, 2 Shift, 3 Alt) and the third the key: {1, 2,
    // 0x74} gives "Ctrl+Shift+F5". Modifiers 5 and 9 add no text, and a key of 0 leaves the plus
    // sign at the end, as in "Ctrl+". A media value above 4 shows only the blank.
    const struct {
        std::uint32_t media;
        std::uint32_t custom;
        std::array<std::uint8_t, 3> code;
        const char* player;
        const char* hotKey;
    } cases[] = {
        {0, 0, {1, 2, 0x74}, " OTHER/WINDOWS", " Shift + Esc"},
        {1, 1, {1, 2, 0x74}, " OTHER/ITUNES", " Ctrl+Shift+F5"},
        {3, 1, {3, 0, 'X'}, " OTHER/WINAMP", " Alt+X"},
        {4, 1, {5, 9, 0x74}, " Any player", " F5"},
        {5, 1, {5, 9, 0x74}, " ", " F5"},
        {0xFFFFFFFF, 1, {1, 0, 0}, " ", " Ctrl+"},
    };
    for (const auto& c : cases) {
        m_header->MediaOption = c.media;
        m_header->bCustomSwitch = c.custom;
        std::copy(c.code.begin(), c.code.end(), m_header->SwitchCode);
        const auto panel = openPanel();
        EXPECT_EQ(button(*panel, "player")->text(), QString::fromUtf8(c.player)) << c.media;
        EXPECT_EQ(button(*panel, "hotKey")->text(), QString::fromUtf8(c.hotKey)) << c.hotKey;
        EXPECT_EQ(button(*panel, "check")->text(), QStringLiteral(" OTHER/CHECK"));
    }
}

TEST_F(RefrenceDlgTest, OkWritesBackTheValuesAsShownUnlessAPlayerIsChosen) {
    m_header->MediaOption = 7;
    m_header->LightOption = 5;
    const auto panel = openPanel();
    m_header->LightOption = 9; // changed elsewhere while the panel is open
    // Escape must send nothing and leave the panel usable, since the clicks below still have to
    // work.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_notified.empty());
    click(*panel, "check");
    click(*panel, "ok");
    EXPECT_EQ(m_header->MediaOption, 7u) << "outside 0..3, and unchanged";
    EXPECT_EQ(m_header->LightOption, 5u) << "as it was when shown";
    // Both commands, check and OK, send CLOSE_MENUS; OK then adds CLOSE, so the menus are told to
    // close before the panel is.
    EXPECT_EQ(m_notified, (Codes{panel_notify::CLOSE_MENUS, panel_notify::CLOSE_MENUS, panel_notify::CLOSE}));
}

TEST_F(RefrenceDlgTest, OnlyInstalledPlayersCanBeChosen) {
    // The pass without the player has to come first: the registry belongs to the fixture, and the
    // registration stays in it once made.
    for (const bool installed : {false, true}) {
        if (installed) {
            registerFirstPlayer(*m_machine);
        }
        m_header->MediaOption = 2;
        const auto panel = openPanel();
        click(*panel, "player");
        CBmpMenu* menu = panel->playerMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->buttonCount(), 5) << "the four and any desktop player";
        // Only position 0 follows the registration. Positions 1 to 3 stay disabled in both passes,
        // and the last item can be chosen with nothing installed.
        EXPECT_EQ(menu->itemButton(0)->isEnabled(), installed);
        for (int n = 1; n < 4; ++n) {
            EXPECT_FALSE(menu->itemButton(n)->isEnabled()) << n;
        }
        EXPECT_TRUE(menu->itemButton(4)->isEnabled());
        // Qt delivers no click to a disabled button, so in the first pass the choice stays 2 and
        // the menu stays open until OK closes it.
        QTest::mouseClick(menu->itemButton(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        if (installed) {
            // The menu goes away some time after the pick, not within the click, hence the wait.
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->playerMenu() == nullptr; }, 3000));
        }
        EXPECT_EQ(panel->workingMediaOption(), installed ? 0u : 2u);
        EXPECT_EQ(button(*panel, "player")->text(), installed ? QStringLiteral(" OTHER/WINDOWS") : " OTHER/REAL");
        click(*panel, "ok");
        EXPECT_EQ(m_header->MediaOption, installed ? 0u : 2u);
        EXPECT_EQ(panel->playerMenu(), nullptr) << "every command closes the menu";
    }
}

TEST_F(RefrenceDlgTest, ADesktopPlayerIsChosenByItsShownNameAndItsNameIsKeptOnOk) {
    std::string stored = "beta";
    const std::vector<platform::DesktopPlayer> running = {{"alpha", "Alpha Player"}, {"beta", "Beta Player"}};
    // The callbacks refer to the local variables running and stored, which are declared ahead of
    // the panel and so are still there when it is destroyed.
    const auto openWithPlayers = [&] {
        auto panel = std::make_unique<CRefrenceDlg>(nullptr, *m_header, *m_machine, test::keyName,
                                                    [this](quintptr code) { onNotify(code); });
        // Two callbacks list players, the third reads the kept name and the fourth replaces it.
        // The kept name is the first member of a pair, such as "beta", while the buttons show the
        // second, "Beta Player".
        panel->setDesktopPlayers({[&] { return running; },
                                  [] {
                                      return std::vector<platform::DesktopPlayer>{{"gamma", "Gamma"}};
                                  },
                                  [&] { return stored; }, [&](const std::string& name) { stored = name; }});
        panel->show();
        return panel;
    };
    m_header->MediaOption = 4;
    auto panel = openWithPlayers();
    EXPECT_EQ(button(*panel, "player")->text(), QStringLiteral(" Beta Player"));
    click(*panel, "player");
    CBmpMenu* menu = panel->playerMenu();
    ASSERT_NE(menu, nullptr);
    // Four fixed players, the entry for any player and three desktop players (two from the first
    // list, one from the second) make 8. The desktop part starts at index 4, so index 5 is Alpha
    // Player.
    ASSERT_EQ(menu->buttonCount(), 8);
    EXPECT_EQ(menu->height(), layout::preferences::playerMenuHeight(8)) << "the menu grows with its items";
    const QString shown[] = {"Any player", "Alpha Player", "Beta Player", "Gamma"};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(menu->itemButton(4 + n)->text(), shown[n]);
    }
    ASSERT_TRUE(test::pickMenuItem(menu, 5));
    EXPECT_EQ(button(*panel, "player")->text(), QStringLiteral(" Alpha Player"));
    click(*panel, "ok");
    EXPECT_EQ(m_header->MediaOption, 4u);
    EXPECT_EQ(stored, "alpha");

    // MediaOption is still 4 from the OK before, so the second panel starts from a desktop player
    // again.
    panel = openWithPlayers();
    click(*panel, "player");
    ASSERT_TRUE(test::pickMenuItem(panel->playerMenu(), 4));
    EXPECT_EQ(button(*panel, "player")->text(), QStringLiteral(" Any player"));
    click(*panel, "ok");
    EXPECT_EQ(stored, "");
}

// The owner runs the quick-switch dialog upon the hot-key button and then refreshes the panel: the new
// hot key shows, and a player chosen before is dropped.
TEST_F(RefrenceDlgTest, TheHotKeyButtonLeadsToTheQuickSwitchDialogAndItsResultShows) {
    registerFirstPlayer(*m_machine);
    m_header->MediaOption = 3;
    const auto panel = openPanel();
    // This runs inside the click on the hot-key button, so the dialog has opened, been answered
    // and closed before that click returns.
    onSwitchKey = [&] {
        CSwitchDlg dialog(
            panel.get(), *m_header, [] { return std::unique_ptr<KeyHook>(); }, test::keyName);
        // The answer has to be set before runModal, which would otherwise wait for a user.
        setNextModalAnswer([](QDialog& shown) {
            click(shown, "custom");
            click(shown, "first");
            ASSERT_TRUE(test::pickMenuItem(dynamic_cast<CSwitchDlg&>(shown).modifierMenu(), 2));
            click(shown, "ok");
        });
        runModal(dialog);
        // Reading the block again is what makes the new hot key show, and it also puts the player
        // back to the block's 3.
        panel->RefreshPreferences();
    };
    // Choosing player 0 first gives the refresh something to drop; without it the final 3 would
    // prove nothing.
    click(*panel, "player");
    ASSERT_TRUE(test::pickMenuItem(panel->playerMenu(), 0));
    EXPECT_EQ(panel->workingMediaOption(), 0u);
    click(*panel, "hotKey");
    EXPECT_EQ(m_notified.back(), panel_notify::SWITCH_KEY);
    EXPECT_EQ(button(*panel, "hotKey")->text(), QStringLiteral(" Alt+"));
    EXPECT_EQ(panel->workingMediaOption(), 3u) << "the player choice is dropped";
    click(*panel, "cancel");
    EXPECT_EQ(m_header->bCustomSwitch, 1u) << "CANCEL here does not undo the dialog's OK";
    EXPECT_EQ(m_header->MediaOption, 3u);
}

} // namespace
} // namespace vexa
