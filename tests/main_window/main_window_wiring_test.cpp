// The main window with Workbench's own panels and key editors: what it does with their reports.

#include "common/settings/function_catalogue.h"
#include "platform/keys/virtual_keys.h"
#include "platform/registry/registry.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/main_window/main_window_fixture.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/window_message.h"
#include "workbench/dialogs/about_dlg.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/editors/key_hook_fake.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/singlekey_dlg.h"
#include "workbench/main/workbench_panels.h"
#include "workbench/panel_messages.h"
#include "workbench/panels/profile_rows.h"
#include "workbench/panels/profile_set_dlg.h"
#include "workbench/panels/refrence_dlg.h"
#include "workbench/panels/switch_dlg.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include <functional>

namespace vexa::test {
namespace {

class MainWindowWiringTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The store has to exist before openWithPanels, which dereferences m_machine. Every test
        // starts with a fresh one.
        m_machine = platform::Registry::openInMemory();
    }

    CTarnSettingDlg& openWithPanels() {
        return open(workbenchPanels(*m_settings, *m_machine, m_hooks.factory(), *m_keyNames));
    }

    // The next modal window is a warning, answered with `button`; its kind, told by its text, is kept in
    // m_warnings.
    void answerWarning(const char* button) {
        // Call answerWarning before the step that raises the warning. A dialog of another class is
        // recorded as -1, which is no warning kind, so a later comparison with the expected kind
        // fails instead of the cast crashing.
        answerNext(button, [this](QDialog& dialog) {
            const auto* warning = dynamic_cast<const CWarningDlg*>(&dialog);
            m_warnings.push_back(warning != nullptr ? kindOf(warning->line1()) : -1);
        });
    }

    // Finds the kind by trial: it shows a warning of each kind in turn and compares the first line
    // with the one seen. This relies on the kinds being numbered without gaps from KIND_SINGLE_KEY
    // to KIND_MACRO_FULL and on their first lines differing; of two kinds with the same line, the
    // lower number would be returned.
    static int kindOf(const QString& line1) {
        for (int kind = CWarningDlg::KIND_SINGLE_KEY; kind <= CWarningDlg::KIND_MACRO_FULL; ++kind) {
            CWarningDlg shown(nullptr);
            shown.m_nKind = kind;
            shown.show();
            if (shown.line1() == line1) {
                return kind;
            }
        }
        // No kind has this text. The value is the one answerWarning records for a dialog of
        // another class.
        return -1;
    }

    // Opens the editor of menu position `position` for `slot` and waits until it shows.
    QWidget* openEditor(int slot, int position) {
        clickKey(slot);
        choose(position);
        // Position 0 is the single-key editor, 1 the macro editor and any other number the mouse
        // editor.
        QWidget* editor = position == 0   ? m_window->panels().singleKey
                          : position == 1 ? m_window->panels().macro
                                          : m_window->panels().mouse;
        // A failed wait is reported but does not stop the test, and the caller still gets the
        // editor.
        EXPECT_TRUE(waitFor([editor] { return editor->isVisible(); }));
        return editor;
    }

    std::unique_ptr<platform::Registry> m_machine;
    FakeHookBox m_hooks{m_loop};
    // Filled by answerWarning in the order the warnings appear. Tests that go through several
    // rounds clear it at the start of each, because they wait for it to become non-empty.
    std::vector<int> m_warnings;
};

// Each editor's OK stores its result in the key's record and saves it; the window takes the key back.
TEST_F(MainWindowWiringTest, AnEditorsOkStoresItsResultInTheKeyAndSavesIt) {
    // act works in the open editor before OK is clicked. check runs twice, first on the record the
    // window shows and then on the saved one, so it must hold for both.
    struct Case {
        const char* name;
        int slot;
        int position;
        std::function<void(QWidget& editor, FakeHookBox& hooks)> act;
        std::function<void(const ButtonRecord& record)> check;
    };
    const Case cases[] = {
        {"single key", 5, 0,
         [this](QWidget& editor, FakeHookBox& hooks) {
             hooks.tap(platform::VK_LSHIFT);
             auto& dialog = dynamic_cast<CSinglekeyDlg&>(editor);
             // The tapped key has to reach the dialog before OK is clicked; 0 means that none has
             // been captured yet. A failed ASSERT leaves just this lambda, so the test still goes
             // on to click OK.
             ASSERT_TRUE(waitFor([&dialog] { return dialog.capturedKey() != 0; }));
         },
         [](const ButtonRecord& record) {
             EXPECT_EQ(record.FunctionCode, 1);
             EXPECT_EQ(record.Events[0].Key, platform::VK_LSHIFT);
         }},
        {"mouse", 6, 2, [](QWidget& editor, FakeHookBox&) { test::click(editor, "mouse right"); },
         [](const ButtonRecord& record) {
             EXPECT_EQ(record.FunctionCode, static_cast<int>(FunctionCode::RIGHT_BUTTON));
         }},
        {"macro", 7, 1,
         [](QWidget& editor, FakeHookBox&) {
             // The editor was loaded with the key's macro, which OK keeps.
             const auto& dialog = dynamic_cast<const CMacroSetDlg&>(editor);
             ASSERT_EQ(dialog.record().EventCount, 2);
         },
         [](const ButtonRecord& record) {
             EXPECT_EQ(record.FunctionCode, 2);
             ASSERT_EQ(record.EventCount, 2);
             EXPECT_EQ(record.Events[0].Key, 'Q');
             EXPECT_EQ(record.Events[1].Value, 1);
             EXPECT_EQ(record.TargetProfile, 0) << "what the key held before is gone";
         }},
    };
    // The macro is stored before the window opens, so that the macro editor finds two events of
    // key Q, with values 0 and 1, when it loads slot 7.
    store([](SettingsBlock& settings) {
        ButtonRecord& record = settings.Profiles[0].Buttons[0][7];
        record.FunctionCode = 2;
        record.EventCount = 2;
        record.Events[0] = {'Q', 0};
        record.Events[1] = {'Q', 1};
        // A leftover that the macro does not use. The check expects 0 here, so an OK that
        // overwrote just the macro's own fields and left the 3 in place would fail.
        record.TargetProfile = 3;
    });
    openWithPanels();
    // The cases share one window, so each later one also shows that the window is usable again
    // after the editor before it. Their slots differ, which keeps one result from hiding another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* editor = openEditor(c.slot, c.position);
        // While an editor is open the main window takes no input; its being enabled again is the
        // sign, used below, that the editor's report has been handled.
        EXPECT_FALSE(m_window->isEnabled());
        EXPECT_EQ(editor->pos(), m_window->pos() + BELOW_WINDOW);
        c.act(*editor, m_hooks);
        test::click(*editor, "ok");
        ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
        EXPECT_FALSE(editor->isVisible());
        // -1 means that no key is selected any more.
        EXPECT_EQ(m_window->currentSlot(), -1);
        c.check(shown(c.slot));
        c.check(stored()->Profiles[0].Buttons[0][c.slot]);
    }
}

TEST_F(MainWindowWiringTest, AnEditorsCancelLeavesTheKeyAsItWas) {
    openWithPanels();
    // Counted after the window has opened, so that messages sent during opening do not matter.
    const std::uint64_t reloadsBefore = m_lookout.received.size();
    QWidget* editor = openEditor(3, 2);
    // A choice is made first, so that CANCEL has something to throw away.
    test::click(*editor, "mouse middle");
    test::click(*editor, "cancel");
    ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
    EXPECT_EQ(shown(3).FunctionCode, 0);
    EXPECT_EQ(m_lookout.received.size(), reloadsBefore) << "nothing saved, nothing reloaded";
}

// A second key in the single-key editor is taken only when the user confirms the warning.
TEST_F(MainWindowWiringTest, TheSingleKeyWarningDecidesWhetherTheNewKeyIsTaken) {
    const struct {
        const char* answer;
        std::uint8_t kept;
    } cases[] = {{"ok", 'B'}, {"cancel", 'A'}};
    openWithPanels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_warnings.clear();
        auto& editor = dynamic_cast<CSinglekeyDlg&>(*openEditor(9, 0));
        // The first key after opening is taken without a question. In the second round slot 9
        // already holds 'B' from the first, and that stored key does not count as a first capture.
        // Ending with 'A' then proves that CANCEL kept this round's key.
        m_hooks.tap('A');
        ASSERT_TRUE(waitFor([&editor] { return editor.capturedKey() == 'A'; }));
        answerWarning(c.answer);
        m_hooks.tap('B');
        // m_warnings is filled from inside the warning, so a non-empty list shows that it really
        // appeared.
        ASSERT_TRUE(waitFor([this] { return !m_warnings.empty(); }));
        EXPECT_EQ(m_warnings, std::vector<int>{CWarningDlg::KIND_SINGLE_KEY});
        EXPECT_EQ(editor.capturedKey(), c.kept);
        // Once the warning is gone, control has to return to the editor and not to the main
        // window, which stays disabled until the editor itself is closed.
        EXPECT_FALSE(m_window->isEnabled()) << "the editor keeps the key";
        EXPECT_TRUE(editor.isEnabled());
        test::click(editor, "ok");
        ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
        EXPECT_EQ(shown(9).Events[0].Key, c.kept);
    }
}

TEST_F(MainWindowWiringTest, TheMacroEditorsWarningsAreShownAndItStaysUsable) {
    const struct {
        quintptr code;
        int kind;
    } cases[] = {{NOTIFY_SELECT_ONE, CWarningDlg::KIND_SELECT_ONE}, {NOTIFY_MACRO_FULL, CWarningDlg::KIND_MACRO_FULL}};
    openWithPanels();
    QWidget* editor = openEditor(2, 1);
    // Both warnings run against the same open editor, so the second round also shows that the
    // first one left it working.
    for (const auto& c : cases) {
        m_warnings.clear();
        answerWarning("ok");
        // The report is posted straight to the main window instead of being provoked by editing a
        // macro, so this covers the window's handling of it and not the editor's reasons for
        // sending it.
        postMessageTo(m_window.get(), editor, {UM_MACRO_NOTIFY, c.code, 0});
        ASSERT_TRUE(waitFor([this] { return !m_warnings.empty(); }));
        EXPECT_EQ(m_warnings, std::vector<int>{c.kind});
        EXPECT_FALSE(m_window->isEnabled());
        EXPECT_TRUE(editor->isEnabled());
        EXPECT_TRUE(editor->isVisible());
    }
}

// RESET in the profile panel asks through the main window; the answer decides, and the panel stays the
// only usable part.
TEST_F(MainWindowWiringTest, TheProfileResetIsConfirmedThroughTheMainWindow) {
    // "cancel" has to come first: after "ok" the profile is empty, and a refused reset could no
    // longer be told from an accepted one.
    const struct {
        const char* answer;
        bool emptied;
    } cases[] = {{"cancel", false}, {"ok", true}};
    // Gives profile 3 a program name, so that a reset can be seen: Exe[0] turns from 'x' to 0.
    store([](SettingsBlock& settings) { settings.Profiles[3].Exe[0] = u'x'; });
    openWithPanels();
    click(Command::ProfilePanel);
    auto& panel = dynamic_cast<CProfileSetDlg&>(*m_window->panels().profile);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), m_window->pos() + BELOW_WINDOW);
    EXPECT_FALSE(m_window->isEnabled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_warnings.clear();
        answerWarning(c.answer);
        test::click(panel, "reset3");
        ASSERT_TRUE(waitFor([this] { return !m_warnings.empty(); }));
        EXPECT_EQ(m_warnings, std::vector<int>{CWarningDlg::KIND_RESET_PROFILE});
        // No reset is left waiting after either answer.
        EXPECT_EQ(panel.pendingReset(), -1);
        // The reset changes the panel's working copy. The shared image still holds 'x', as the
        // check after the panel's CANCEL shows.
        EXPECT_EQ(panel.workingCopy().profile(3).Exe[0] == 0, c.emptied);
        EXPECT_FALSE(m_window->isEnabled());
        EXPECT_TRUE(panel.isEnabled());
    }
    test::click(panel, "cancel");
    ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(m_window->profilePanelOpen());
    EXPECT_EQ(shown(0).FunctionCode, 0);
    EXPECT_EQ(m_settings->image().Profiles[3].Exe[0], u'x') << "CANCEL keeps the shared image";
}

// Lookout switched profile or layer and saved it before it reported the switch: choosing the old
// profile or layer again differs from the store, so APPLY saves it, and RESET ALL saves its zeros.
TEST_F(MainWindowWiringTest, ChoicesAfterLookoutsSwitchAreSavedOverWhatLookoutSaved) {
    struct Case {
        const char* name;
        int profile; // Lookout switches to it and its layer 2
        std::function<void()> choose;
        int storedProfile;
        int storedLayer; // of the profile Lookout switched to
    };
    const Case cases[] = {
        {"layer button", 0, [this] { click(Command::Layer1); }, 0, 0},
        {"profile panel", 3,
         [this] {
             click(Command::ProfilePanel);
             QWidget* panel = m_window->panels().profile;
             QTest::mouseClick(panel, Qt::LeftButton, {}, profile_rows::band(0).center());
             test::click(*panel, "ok");
             ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
         },
         0, 2},
        {"reset all", 3,
         [this] {
             answerNext("ok");
             click(Command::ResetAll);
         },
         0, 0},
    };
    openWithPanels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store([](SettingsBlock& settings) {
            settings.ProfileCurrent = 0;
            for (ProfileRecord& profile : settings.Profiles) {
                profile.Keymap = 0;
            }
        });
        m_settings->LoadSettings();
        lookoutSwitches(c.profile, 2);
        EXPECT_FALSE(m_settings->changedSinceLastSave()) << "what Lookout saved is the store";
        c.choose();
        EXPECT_TRUE(m_settings->changedSinceLastSave());
        EXPECT_TRUE(m_window->commands().button(Command::Apply)->isEnabled());
        click(Command::Apply);
        const auto saved = stored();
        EXPECT_EQ(saved->ProfileCurrent, static_cast<std::uint32_t>(c.storedProfile));
        EXPECT_EQ(saved->Profiles[c.profile].Keymap, static_cast<std::uint32_t>(c.storedLayer));
    }
}

// The caption names the current profile as soon as it changes, whatever changed it.
TEST_F(MainWindowWiringTest, TheProfileCaptionFollowsEveryChangeOfTheCurrentProfile) {
    store([](SettingsBlock& settings) { setFieldText(settings.Profiles[2].Name, u"Games"); });
    openWithPanels();
    const auto caption = [this] { return m_window->commands().button(Command::ProfileCaption)->text(); };
    EXPECT_EQ(caption(), QStringLiteral("Profile 01    "));
    click(Command::ProfilePanel);
    QWidget* panel = m_window->panels().profile;
    QTest::mouseClick(panel, Qt::LeftButton, {}, profile_rows::band(2).center());
    test::click(*panel, "ok");
    ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
    EXPECT_EQ(caption(), QStringLiteral("Games    ")) << "the profile panel's OK";
    lookoutSwitches(4, 1);
    EXPECT_EQ(caption(), QStringLiteral("Profile 05    ")) << "Lookout's switch";
    answerNext("ok");
    click(Command::ResetAll);
    EXPECT_EQ(caption(), QStringLiteral("Profile 01    ")) << "RESET ALL";
}

// The hot-key button of the preferences panel runs the quick-switch dialog; afterwards the panel shows
// what it chose.
TEST_F(MainWindowWiringTest, ThePreferencesHotKeyRunsTheQuickSwitchDialog) {
    openWithPanels();
    click(Command::Preferences);
    ASSERT_TRUE(waitFor([this] { return m_window->preferencesOpen(); }));
    QWidget* panel = m_window->panels().preferences;
    EXPECT_EQ(panel->pos(), m_window->pos() + ABOVE_WINDOW) << "where the panel stays when the window moves";
    EXPECT_TRUE(m_window->isEnabled()) << "the window stays usable beside the preferences";

    bool switchAsked = false;
    bool panelDisabledMeanwhile = false;
    // The handler runs while the quick-switch dialog is open, which is the one moment when the
    // panel can be seen disabled. Clicking "custom" here is what makes bCustomSwitch 1 below.
    answerNext("ok", [&](QDialog& dialog) {
        switchAsked = dynamic_cast<CSwitchDlg*>(&dialog) != nullptr;
        panelDisabledMeanwhile = !panel->isEnabled();
        test::click(dialog, "custom");
    });
    test::click(*panel, "hotKey");
    ASSERT_TRUE(waitFor([&switchAsked] { return switchAsked; }));
    EXPECT_TRUE(panelDisabledMeanwhile);
    ASSERT_TRUE(waitFor([panel] { return panel->isEnabled(); }));
    // The quick-switch dialog's OK has already reached the shared image, although the preferences
    // panel is still open and is later left by CANCEL.
    EXPECT_EQ(m_settings->image().bCustomSwitch, 1u);

    test::click(*panel, "cancel");
    ASSERT_TRUE(waitFor([this, panel] { return !m_window->preferencesOpen() && !panel->isVisible(); }));
}

void pointerEnters(QWidget* control) {
    const QPointF inside(control->width() / 2.0, control->height() / 2.0);
    QEnterEvent enter(inside, control->mapToGlobal(inside), control->mapToGlobal(inside));
    QCoreApplication::sendEvent(control, &enter);
}

// No face lights up where it cannot be clicked or where the pointer has long gone: the PREFERENCES button
// after its panel opened and closed, the keys while an editor has the window disabled, and the OK and
// CANCEL of an editor opened again. A key with a function shows it all the while.
TEST_F(MainWindowWiringTest, HoverFacesEndWithWhatTheyStoodFor) {
    // A code without a caption: the key's face alone tells that it has a function.
    store([](SettingsBlock& settings) { settings.Profiles[0].Buttons[0][20].FunctionCode = 3; });
    openWithPanels();
    CBitmapBtn* preferences = m_window->commands().button(Command::Preferences);
    pointerEnters(preferences);
    click(Command::Preferences);
    ASSERT_TRUE(waitFor([this] { return m_window->preferencesOpen(); }));
    test::click(*m_window->panels().preferences, "cancel");
    ASSERT_TRUE(
        waitFor([this] { return !m_window->preferencesOpen() && !m_window->panels().preferences->isVisible(); }));
    EXPECT_NE(preferences->currentFace(), CBitmapBtn::FACE_OVER) << "PREFERENCES after its panel closed";

    CBitmapBtn2* withFunction = m_window->keyboard().keyButton(20);
    const QImage functionShown = withFunction->grab().toImage();
    for (int opening = 0; opening < 2; ++opening) {
        QWidget* editor = openEditor(5, 2);
        ASSERT_FALSE(m_window->isEnabled());
        for (const char* name : {"ok", "cancel"}) {
            EXPECT_EQ(test::button(*editor, name)->currentFace(), CBitmapBtn2::FACE_NORMAL)
                << name << " of the editor opened " << opening + 1 << " times";
        }
        CBitmapBtn2* key = m_window->keyboard().keyButton(30);
        pointerEnters(key);
        EXPECT_NE(key->currentFace(), CBitmapBtn2::FACE_OVER) << "a key of the disabled window";
        EXPECT_EQ(withFunction->grab().toImage(), functionShown) << "a key with a function";
        // The pointer rests on both buttons when the editor closes under it.
        pointerEnters(test::button(*editor, "cancel"));
        pointerEnters(test::button(*editor, "ok"));
        test::click(*editor, opening == 0 ? "ok" : "cancel");
        ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
    }
}

// The window and its panels stay within the work area, moving as little as needed: a window dragged to the
// top with the preferences open is held below the panel, and CANCEL brings it back to the top, not above
// it; opened near the bottom, the preferences keep OK and CANCEL on the screen.
TEST_F(MainWindowWiringTest, ThePreferencesAndTheWindowStayWithinTheWorkArea) {
    m_workArea = QRect(0, 30, 1920, 1050);
    openWithPanels();
    QWidget* panel = m_window->panels().preferences;
    EXPECT_EQ(m_window->pos(), QPoint(0, 30)) << "below the work area's top panel";

    click(Command::Preferences);
    ASSERT_TRUE(waitFor([this] { return m_window->preferencesOpen(); }));
    EXPECT_EQ(m_window->pos(), QPoint(0, 30 + SLIDE_DISTANCE));
    m_window->move(0, 0);
    EXPECT_EQ(m_window->pos(), QPoint(0, 30 + SLIDE_DISTANCE)) << "the panel above keeps the window down";
    EXPECT_EQ(panel->pos(), QPoint(ABOVE_WINDOW.x(), 30));
    test::click(*panel, "cancel");
    ASSERT_TRUE(waitFor([this, panel] { return !panel->isVisible(); }));
    EXPECT_EQ(m_window->pos(), QPoint(0, 30));

    m_window->move(0, 177);
    click(Command::Preferences);
    ASSERT_TRUE(waitFor([this] { return m_window->preferencesOpen(); }));
    EXPECT_EQ(m_window->geometry().bottom(), m_workArea.bottom()) << "the window slid only as far as there is room";
    EXPECT_EQ(panel->pos(), m_window->pos() + ABOVE_WINDOW);
    EXPECT_TRUE(m_workArea.contains(panel->geometry()));
}

// A choice in the key menu closes the open preferences; the editor it opens is placed once that slide has
// ended, so it stands below the window where the slide left it. Near the bottom the window rises so that
// the editor fits.
TEST_F(MainWindowWiringTest, AKeyEditorIsPlacedAfterThePreferencesSlide) {
    openWithPanels();
    click(Command::Preferences);
    ASSERT_TRUE(waitFor([this] { return m_window->preferencesOpen(); }));
    QWidget* editor = openEditor(7, 1);
    EXPECT_FALSE(m_window->preferencesOpen());
    EXPECT_EQ(m_window->pos(), QPoint(0, 0)) << "the slide back has ended";
    EXPECT_EQ(editor->pos(), m_window->pos() + BELOW_WINDOW);
    test::click(*editor, "cancel");
    ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));

    m_window->move(0, 400);
    editor = openEditor(7, 1);
    EXPECT_EQ(editor->geometry().bottom(), m_workArea.bottom());
    EXPECT_EQ(editor->pos(), m_window->pos() + BELOW_WINDOW);
    test::click(*editor, "cancel");
    ASSERT_TRUE(waitFor([this] { return m_window->isEnabled(); }));
}

// The window menu opens where a borderless window can offer it, and its one item runs the About box.
TEST_F(MainWindowWiringTest, TheWindowMenuRunsTheAboutBox) {
    // Two ways to the same menu: a context-menu event inside the window and Alt+Space.
    const std::function<void(CTarnSettingDlg&)> openings[] = {
        [](CTarnSettingDlg& window) {
            // Qt's event carries the point twice, in window and in screen coordinates, so both
            // have to name the same place.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 300), window.mapToGlobal(QPoint(5, 300)));
            QCoreApplication::sendEvent(&window, &event);
        },
        [](CTarnSettingDlg& window) { QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier); },
    };
    CTarnSettingDlg& window = openWithPanels();
    for (const auto& openMenu : openings) {
        bool aboutRan = false;
        openMenu(window);
        ASSERT_NE(window.windowMenu(), nullptr);
        const QList<QAction*> actions = window.windowMenu()->actions();
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("&About VexaKeyboard Configration..."));
        // Set up before the trigger, because the About box is modal and has to be answered while
        // it runs.
        answerNext("ok", [&aboutRan](QDialog& dialog) { aboutRan = dynamic_cast<CAboutDlg*>(&dialog) != nullptr; });
        actions[0]->trigger();
        ASSERT_TRUE(waitFor([&aboutRan] { return aboutRan; }));
    }
}

} // namespace
} // namespace vexa::test
