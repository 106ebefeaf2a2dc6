// The main window driven like a user: clicks on its buttons, keys and menus, and Lookout's messages.

#include "tests/main_window/main_window_fixture.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/main/key_menu.h"

#include <QCursor>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace vexa::test {
namespace {

namespace W = layout::main_window;

// The offset of the first byte in which two images differ; -1 when they are the same.
std::ptrdiff_t firstDifference(const SettingsBlock& a, const SettingsBlock& b) {
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    const auto found = std::mismatch(left, left + sizeof(SettingsBlock), right);
    return found.first == left + sizeof(SettingsBlock) ? -1 : found.first - left;
}

TEST_F(MainWindowTest, StartsAtTheTopLeftShapedAndAnnouncesItselfToLookout) {
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 2;
        settings.Profiles[2].Keymap = 1;
        setFieldText(settings.Profiles[2].Exe, u"editor");
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.geometry(), QRect(QPoint(0, 0), W::SIZE));
    EXPECT_FALSE(window.mask().contains(QPoint(0, 45))) << "rounded corner";
    EXPECT_TRUE(window.mask().contains(W::PREFERENCES.center()));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vexa Workbench"));
    EXPECT_EQ(m_bus->findWindow(std::nullopt, "Vexa Workbench"), window.busWindow());
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(platform::UM_CONFIG_WINDOW).empty(); }));
    EXPECT_EQ(m_lookout.of(platform::UM_CONFIG_WINDOW)[0].wParam, window.busWindow());

    EXPECT_EQ(window.shownLayer(), 1);
    EXPECT_TRUE(window.commands().button(Command::Layer2)->selected());
    EXPECT_FALSE(window.commands().button(Command::Layer1)->selected());
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 03    editor"));

    const platform::WindowHandle handle = window.busWindow();
    m_window.reset();
    ASSERT_TRUE(waitFor([this] { return m_lookout.of(platform::UM_CONFIG_WINDOW).size() == 2; }));
    EXPECT_EQ(m_lookout.of(platform::UM_CONFIG_WINDOW)[1].wParam, 0u);
    EXPECT_FALSE(m_bus->isWindow(handle));
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothingAndTheBackgroundDragsTheWindow) {
    CTarnSettingDlg& window = open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&window, key);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(600, 610));
    QTest::mouseMove(&window, QPoint(650, 640));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(650, 640));
    EXPECT_EQ(window.pos(), QPoint(50, 30));
}

TEST_F(MainWindowTest, LookoutsProfileReportsShowTheLayerTheySayWithinRange) {
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 1;
        settings.Profiles[1].Buttons[0][3].FunctionCode = 32;
        settings.Profiles[1].Buttons[2][4].FunctionCode = 33;
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.keyboard().keyButton(3)->text(), QStringLiteral("Play/Pause"));
    m_bus->postMessage(window.busWindow(), platform::UM_PROFILE_CHANGED, 12, 2);
    ASSERT_TRUE(waitFor([&window] { return window.shownLayer() == 2; }));
    EXPECT_EQ(m_settings->image().ProfileCurrent, 1u);
    EXPECT_TRUE(window.commands().button(Command::Layer3)->selected());
    EXPECT_EQ(window.keyboard().keyButton(4)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(window.keyboard().keyButton(3)->text(), QString()) << "only the shown layer's functions";

    // A layer number past the last one leaves the profile on its own layer.
    m_bus->postMessage(window.busWindow(), platform::UM_PROFILE_CHANGED, 4, 7);
    ASSERT_TRUE(waitFor([this] { return m_settings->image().ProfileCurrent == 4; }));
    EXPECT_EQ(window.shownLayer(), 0);
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 05    "));
    EXPECT_EQ(m_settings->saves, 0) << "nothing is saved";
    EXPECT_EQ(stored()->ProfileCurrent, 1u);
}

TEST_F(MainWindowTest, ResetLayerAsksFirstAndReachesTheStoreAndLookoutOnlyWithApply) {
    store([](SettingsBlock& settings) {
        settings.Profiles[0].Buttons[0][0].FunctionCode = 10;
        settings.Profiles[0].Buttons[0][1].FunctionCode = 32;
        settings.Profiles[0].Buttons[1][0].FunctionCode = 33;
    });
    CTarnSettingDlg& window = open();
    m_dialogs.warningAnswers = {CWarningDlg::RESULT_CANCEL, CWarningDlg::RESULT_OK};
    click(Command::ResetLayer);
    EXPECT_EQ(shown(1).FunctionCode, 32) << "CANCEL in the warning changes nothing";
    click(Command::ResetLayer);
    EXPECT_EQ(m_dialogs.warningsAsked, (std::vector<int>{CWarningDlg::KIND_RESET_LAYER, CWarningDlg::KIND_RESET_LAYER}));
    EXPECT_EQ(shown(0).FunctionCode, 0);
    EXPECT_EQ(shown(1).FunctionCode, 0);
    EXPECT_EQ(window.keyboard().keyButton(1)->text(), QString());
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 32) << "not saved yet";
    EXPECT_TRUE(m_lookout.of(platform::UM_RELOAD_SETTINGS).empty());

    click(Command::Apply);
    const auto saved = stored();
    EXPECT_EQ(saved->Profiles[0].Buttons[0][0].FunctionCode, 0);
    EXPECT_EQ(saved->Profiles[0].Buttons[0][1].FunctionCode, 0);
    EXPECT_EQ(saved->Profiles[0].Buttons[1][0].FunctionCode, 33) << "the other layers stay";
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(platform::UM_RELOAD_SETTINGS).empty(); }));
    EXPECT_EQ(m_lookout.of(platform::UM_RELOAD_SETTINGS)[0].wParam, 7u);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, CancelAndCloseDropWhatWasNotSaved) {
    for (Command closing : {Command::Cancel, Command::Close}) {
        store([](SettingsBlock& settings) { settings.Profiles[0].Buttons[0][1].FunctionCode = 32; });
        CTarnSettingDlg& window = open();
        click(Command::ResetLayer);
        click(closing);
        ASSERT_TRUE(waitFor([&window] { return !window.isVisible(); }));
        EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 32);
        EXPECT_EQ(m_settings->saves, 0);
        m_window.reset();
    }
    CTarnSettingDlg& window = open();
    click(Command::ResetLayer);
    click(Command::Ok);
    ASSERT_TRUE(waitFor([&window] { return !window.isVisible(); }));
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 0) << "OK saves, then closes";
}

TEST_F(MainWindowTest, ResetAllKeepsOnlyTheKeyboardVariant) {
    store([](SettingsBlock& settings) {
        settings.Language = 1;
        settings.ProfileCurrent = 5;
        settings.MediaOption = 2;
        settings.Profiles[5].Keymap = 2;
        setFieldText(settings.Profiles[5].Name, u"Games");
        settings.Profiles[5].Buttons[2][7].FunctionCode = 81;
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Games    "));
    click(Command::ResetAll);
    EXPECT_EQ(m_dialogs.warningsAsked, std::vector<int>{CWarningDlg::KIND_RESET_ALL});
    auto expected = std::make_unique<SettingsBlock>();
    expected->Language = 1;
    EXPECT_EQ(firstDifference(m_settings->image(), *expected), -1);
    EXPECT_EQ(window.shownLayer(), 0);
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 01    "));
    click(Command::Apply);
    EXPECT_EQ(firstDifference(*stored(), *expected), -1);
}

TEST_F(MainWindowTest, ASubMenuChoiceReplacesAMacroWholeAndNamesTheKey) {
    store([](SettingsBlock& settings) {
        ButtonRecord& macro = settings.Profiles[0].Buttons[0][2];
        macro.FunctionCode = 2;
        macro.EventCount = 2;
        macro.Events[0] = {0x41, 0};
        macro.Events[1] = {0x41, 1};
        macro.RepeatMode = 2;
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.keyboard().keyButton(2)->text(), QStringLiteral("Macro"));
    clickKey(2);
    ASSERT_NE(window.keyMenu(), nullptr);
    EXPECT_EQ(window.keyMenu()->buttonCount(), 11);
    EXPECT_EQ(window.keyMenu()->itemButton(4)->text(), QStringLiteral("Office"));
    EXPECT_EQ(window.currentSlot(), 2);
    EXPECT_TRUE(window.keyboard().keyButton(2)->latched()) << "pressed while its menu is open";

    choose(4, 0);
    EXPECT_EQ(shown(2).FunctionCode, 74);
    EXPECT_EQ(shown(2).EventCount, 0);
    EXPECT_EQ(shown(2).Events[0].Key, 0);
    EXPECT_EQ(shown(2).RepeatMode, 0u);
    EXPECT_EQ(window.keyboard().keyButton(2)->text(), QStringLiteral("Word"));
    EXPECT_FALSE(window.keyboard().keyButton(2)->latched());
    EXPECT_EQ(window.currentSlot(), -1);

    clickKey(2);
    choose(10);
    EXPECT_EQ(shown(2).FunctionCode, 10);
    EXPECT_EQ(window.keyboard().keyButton(2)->text(), QStringLiteral("Disable"));
    clickKey(2);
    choose(9);
    EXPECT_EQ(shown(2).FunctionCode, 0) << "Default: an ordinary key again";
    EXPECT_EQ(window.keyboard().keyButton(2)->text(), QString());

    // The Enter key takes functions like the others.
    clickKey(ENTER_SLOT);
    ASSERT_NE(window.keyMenu(), nullptr);
    EXPECT_EQ(window.currentSlot(), ENTER_SLOT);
    choose(5, 0);
    EXPECT_EQ(shown(ENTER_SLOT).FunctionCode, 32);
    EXPECT_EQ(window.keyboard().enterButton()->text(), QStringLiteral("Play/Pause"));
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][2].FunctionCode, 2) << "choices wait for OK or APPLY";
}

TEST_F(MainWindowTest, TheMenuOpensAtThePointerAndFlipsAtTheScreensEdges) {
    struct Case {
        QPoint pointer;
        QPoint menu;
    };
    const QRect workArea(0, 0, 1280, 800);
    for (const Case& c : {Case{{100, 100}, {100, 100}}, Case{{1099, 505}, {1099, 505}}, Case{{1100, 506}, {919, 211}},
                          Case{{1200, 100}, {1019, 100}}, Case{{100, 700}, {100, 405}}}) {
        EXPECT_EQ(keyMenuPosition(c.pointer, workArea), c.menu) << c.pointer.x() << "," << c.pointer.y();
    }
    CTarnSettingDlg& window = open();
    const QRect screen = window.screen()->availableGeometry();
    QCursor::setPos(screen.right() - 10, screen.bottom() - 10);
    clickKey(20);
    ASSERT_NE(window.keyMenu(), nullptr);
    EXPECT_EQ(window.keyMenu()->pos(), QPoint(screen.right() - 10 - 181, screen.bottom() - 10 - 295));
}

TEST_F(MainWindowTest, ClickingElsewhereDismissesTheMenuAndReleasesTheKey) {
    CTarnSettingDlg& window = open();
    clickKey(5);
    clickKey(6);
    EXPECT_EQ(window.currentSlot(), 6);
    EXPECT_FALSE(window.keyboard().keyButton(5)->latched()) << "the press moved to the other key";
    EXPECT_TRUE(window.keyboard().keyButton(6)->latched());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(600, 610));
    EXPECT_EQ(window.keyMenu(), nullptr);
    EXPECT_EQ(window.currentSlot(), -1);
    EXPECT_FALSE(window.keyboard().keyButton(6)->latched());
}

TEST_F(MainWindowTest, ProfileSwitchAndProgramAreStoredOnlyWhenTheirDialogsEndWithOk) {
    store([](SettingsBlock& settings) {
        ButtonRecord& media = settings.Profiles[0].Buttons[0][7];
        media.FunctionCode = 32;
        media.TargetProfile = 3;
    });
    open();
    clickKey(7);
    choose(7);
    ASSERT_EQ(m_dialogs.profilesAsked.size(), 1u);
    EXPECT_EQ(m_dialogs.profilesAsked[0].profile, 3) << "preset from the record";
    EXPECT_EQ(shown(7).FunctionCode, 32) << "CANCEL keeps the function";

    m_dialogs.profileAnswer = ProfileTarget{9, 2, 1};
    clickKey(7);
    choose(7);
    EXPECT_EQ(shown(7).FunctionCode, 8);
    EXPECT_EQ(shown(7).TargetProfile, 9);
    EXPECT_EQ(shown(7).TargetLayer, 2);
    EXPECT_EQ(shown(7).ShowNotice, 1u);
    EXPECT_EQ(m_window->keyboard().keyButton(7)->text(), QStringLiteral("Profile switch"));

    clickKey(7);
    choose(8);
    EXPECT_EQ(shown(7).FunctionCode, 8) << "CANCEL keeps the function";
    m_dialogs.programAnswer = ProgramChoice{std::u16string(300, u'p'), u"Editor"};
    clickKey(7);
    choose(8);
    EXPECT_EQ(shown(7).FunctionCode, 9);
    EXPECT_EQ(fieldText(shown(7).ProgramPath), std::u16string(259, u'p'));
    EXPECT_EQ(shown(7).TargetProfile, 0) << "the profile switch is gone";
    clickKey(7);
    choose(8);
    ASSERT_EQ(m_dialogs.programsAsked.size(), 3u);
    EXPECT_EQ(m_dialogs.programsAsked[2].path, std::u16string(259, u'p')) << "preset with the key's program";
    EXPECT_EQ(m_dialogs.programsAsked[2].title, u"Editor");
}

TEST_F(MainWindowTest, AFailedSaveIsShownWithItsReasonAndKeepsTheEdits) {
    CTarnSettingDlg& window = open();
    clickKey(3);
    choose(6, 3);
    ASSERT_EQ(shown(3).FunctionCode, 84);
    m_settings->refuseWith = "the store is locked by another program";
    click(Command::Ok);
    EXPECT_EQ(m_dialogs.saveFailures, std::vector<QString>{QStringLiteral("the store is locked by another program")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "OK closes only after a save";
    EXPECT_EQ(shown(3).FunctionCode, 84);
    EXPECT_TRUE(m_lookout.of(platform::UM_RELOAD_SETTINGS).empty()) << "Lookout has nothing new to load";

    m_settings->refuseWith.reset();
    click(Command::Apply);
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][3].FunctionCode, 84);
    ASSERT_TRUE(waitFor([this] { return m_lookout.of(platform::UM_RELOAD_SETTINGS).size() == 1; }));
}

TEST_F(MainWindowTest, TheManualOpensBesideTheProgram) {
    open();
    click(Command::Manual);
    ASSERT_EQ(m_shellLines.size(), 1u);
    EXPECT_EQ(m_shellLines[0], "0 open " + (skinFolder() + QStringLiteral("Manuals/Manual.pdf")).toStdString());
}

// An image no store would give, as a damaged or hostile one could look before any check.
class DamagedSettings : public EditedSettings {
public:
    DamagedSettings() : m_image(std::make_unique<SettingsBlock>()) {}
    SettingsBlock& image() override { return *m_image; }
    void load() override {
        std::memset(m_image.get(), 0, sizeof(SettingsBlock));
        m_image->Language = 9;
        m_image->ProfileCurrent = 42;
        for (ProfileRecord& profile : m_image->Profiles) {
            profile.Keymap = 7;
            std::fill(std::begin(profile.Name), std::end(profile.Name), u'N');
            std::fill(std::begin(profile.Exe), std::end(profile.Exe), u'E');
            const std::uint8_t codes[] = {3, 20, 40, 90, 200, 255};
            for (int slot = 0; slot < 6; ++slot) {
                profile.Buttons[0][slot].FunctionCode = codes[slot];
            }
            profile.Buttons[0][6].FunctionCode = 1;
            profile.Buttons[0][6].Events[0].Key = 0xFF;
        }
    }
    SaveOutcome save() override { return {}; }

private:
    std::unique_ptr<SettingsBlock> m_image;
};

TEST_F(MainWindowTest, ADamagedImageShowsAUsableWindow) {
    DamagedSettings damaged;
    m_window = std::make_unique<CTarnSettingDlg>(
        MainWindowParts{*m_bus, damaged, m_dialogs, *m_shell, languageFileTexts(), {}, *m_keyNames});
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_EQ(m_window->shownLayer(), 0);
    EXPECT_EQ(m_window->commands().button(Command::ProfileCaption)->text().size(), 260 + 4 + 260);
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(m_window->keyboard().keyButton(slot)->text(), QString()) << "slot " << slot;
    }
    clickKey(10);
    choose(5, 0);
    EXPECT_EQ(activeProfile(damaged.image()).Buttons[0][10].FunctionCode, 32);
    m_bus->postMessage(m_window->busWindow(), platform::UM_PROFILE_CHANGED, 3, 1);
    ASSERT_TRUE(waitFor([this] { return m_window->shownLayer() == 1; }));
}

} // namespace
} // namespace vexa::test
