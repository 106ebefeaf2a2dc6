// The main window driven like a user: clicks on its buttons, keys and menus, and Lookout's messages.

#include "common/messages/program_messages.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/main_window/main_window_fixture.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"
#include "workbench/dialogs/launch_program.h"
#include "workbench/dialogs/switch_profile.h"
#include "workbench/dialogs/warning_dlg.h"
#include "workbench/main/key_menu.h"
#include "workbench/panel_messages.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vexa::test {
namespace {

namespace W = layout::main_window;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Qt drops the filter by itself when either object is destroyed, so the counter needs no
    // cleanup. Paint events of child widgets such as keys and buttons go to those children and are
    // not counted here.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    // The base class returns false, which lets the paint go on to the widget; returning true would
    // swallow it and leave the window unpainted while it is being counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Expected texts are looked up by section and key in the language file's texts, so the tests check
// which text is shown without fixing its wording.
QString text(const char* section, const char* key) {
    return languageFileTexts()(QString::fromLatin1(section), QString::fromLatin1(key));
}

// The offset of the first byte in which two images differ; -1 when they are the same.
std::ptrdiff_t firstDifference(const SettingsBlock& a, const SettingsBlock& b) {
    // Comparing raw bytes covers the whole block, so a field added later is checked without
    // touching the tests. Both sides have the same type, so the right range is as long as the left
    // one that ends the search. The returned offset tells which field differs.
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    const auto found = std::mismatch(left, left + sizeof(SettingsBlock), right);
    return found.first == left + sizeof(SettingsBlock) ? -1 : found.first - left;
}

TEST_F(MainWindowTest, StartsAtTheTopLeftShapedAndAnnouncesItselfToLookout) {
    // Indices in the store count from 0 and what the user sees counts from 1: profile 2 is
    // captioned "Profile 03", and its Keymap 1 selects the Layer2 button. The profile has no name,
    // so the caption falls back to the number, then four spaces and the program.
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
    // Bus messages are delivered by the event loop, so the test has to wait before it reads what
    // Lookout received.
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(UM_CONFIG_WINDOW).empty(); }));
    EXPECT_EQ(m_lookout.of(UM_CONFIG_WINDOW)[0].wParam, window.busWindow());

    EXPECT_EQ(window.shownLayer(), 1);
    EXPECT_TRUE(window.commands().button(Command::Layer2)->selected());
    EXPECT_FALSE(window.commands().button(Command::Layer1)->selected());
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 03    editor"));

    // The handle is copied first because the window is gone after the reset. Its end is announced
    // with the same message as its start, with 0 in place of the handle.
    const platform::WindowHandle handle = window.busWindow();
    m_window.reset();
    ASSERT_TRUE(waitFor([this] { return m_lookout.of(UM_CONFIG_WINDOW).size() == 2; }));
    EXPECT_EQ(m_lookout.of(UM_CONFIG_WINDOW)[1].wParam, 0u);
    EXPECT_FALSE(m_bus->isWindow(handle));
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothingAndTheBackgroundDragsTheWindow) {
    CTarnSettingDlg& window = open();
    // In an ordinary Qt dialog Escape rejects the dialog and Enter presses the default button, so
    // these are the keys that could close the window by accident.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&window, key);
    }
    // Lets a close that was merely queued take effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    // The move goes 50 right and 30 down from the pressed point, so a window that started at (0,
    // 0) ends at (50, 30). The release names the same point relative to the window, which has
    // moved by then, so on the screen it lies at (700, 670); it must not move the window again.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(600, 610));
    QTest::mouseMove(&window, QPoint(650, 640));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(650, 640));
    EXPECT_EQ(window.pos(), QPoint(50, 30));
}

TEST_F(MainWindowTest, LookoutsProfileReportsShowTheLayerTheySayWithinRange) {
    // The two functions sit on different slots of layers 0 and 2, so a key still showing the old
    // layer's caption would be noticed.
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 1;
        settings.Profiles[1].Buttons[0][3].FunctionCode = 32;
        settings.Profiles[1].Buttons[2][4].FunctionCode = 33;
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.keyboard().keyButton(3)->text(), QStringLiteral("Play/Pause"));
    // wParam carries the profile and lParam the layer, and each is checked by itself. Profile 12
    // is out of range, so profile 1 stays current, yet layer 2 is valid and is shown.
    m_bus->postMessage(window.busWindow(), UM_PROFILE_CHANGED, 12, 2);
    ASSERT_TRUE(waitFor([&window] { return window.shownLayer() == 2; }));
    EXPECT_EQ(m_settings->image().ProfileCurrent, 1u);
    EXPECT_TRUE(window.commands().button(Command::Layer3)->selected());
    EXPECT_EQ(window.keyboard().keyButton(4)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(window.keyboard().keyButton(3)->text(), QString()) << "only the shown layer's functions";

    // A layer number past the last one leaves the profile on its own layer.
    m_bus->postMessage(window.busWindow(), UM_PROFILE_CHANGED, 4, 7);
    ASSERT_TRUE(waitFor([this] { return m_settings->image().ProfileCurrent == 4; }));
    EXPECT_EQ(window.shownLayer(), 0);
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 05    "));
    // A report changes the window's image but writes nothing: the store still names profile 1,
    // although the image has moved on to 4.
    EXPECT_EQ(stored()->ProfileCurrent, 1u);
}

TEST_F(MainWindowTest, ResetLayerAsksFirstAndReachesTheStoreAndLookoutOnlyWithApply) {
    store([](SettingsBlock& settings) {
        settings.Profiles[0].Buttons[0][0].FunctionCode = 10;
        settings.Profiles[0].Buttons[0][1].FunctionCode = 32;
        settings.Profiles[0].Buttons[1][0].FunctionCode = 33;
    });
    CTarnSettingDlg& window = open();
    // The answer must be arranged before the click, because the click runs the warning's own event
    // loop and comes back once the warning has ended.
    answerNext("cancel");
    click(Command::ResetLayer);
    EXPECT_EQ(shown(1).FunctionCode, 32) << "CANCEL in the warning changes nothing";
    answerNext("ok");
    click(Command::ResetLayer);
    // A cancelled warning is recorded as well, so both rounds count.
    ASSERT_EQ(m_asked.size(), 2u);
    for (const AskedDialog& asked : m_asked) {
        EXPECT_EQ(asked.line, text("WARNING", "LAYER"));
    }
    EXPECT_EQ(shown(0).FunctionCode, 0);
    EXPECT_EQ(shown(1).FunctionCode, 0);
    EXPECT_EQ(window.keyboard().keyButton(1)->text(), QString());
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 32) << "not saved yet";
    EXPECT_TRUE(m_lookout.of(UM_RELOAD_SETTINGS).empty());

    click(Command::Apply);
    // With the store free, the save is finished when the click returns and can be read at once.
    // The message to Lookout still has to pass through the event loop, hence the wait below.
    const auto saved = stored();
    EXPECT_EQ(saved->Profiles[0].Buttons[0][0].FunctionCode, 0);
    EXPECT_EQ(saved->Profiles[0].Buttons[0][1].FunctionCode, 0);
    EXPECT_EQ(saved->Profiles[0].Buttons[1][0].FunctionCode, 33) << "the other layers stay";
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(UM_RELOAD_SETTINGS).empty(); }));
    EXPECT_EQ(m_lookout.of(UM_RELOAD_SETTINGS)[0].wParam, 7u);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, CancelAndCloseDropWhatWasNotSaved) {
    // Each round writes the function again and opens a new window, so the second way of closing
    // does not depend on what the first left behind.
    for (Command closing : {Command::Cancel, Command::Close}) {
        store([](SettingsBlock& settings) { settings.Profiles[0].Buttons[0][1].FunctionCode = 32; });
        CTarnSettingDlg& window = open();
        answerNext("ok");
        click(Command::ResetLayer);
        click(closing);
        ASSERT_TRUE(waitFor([&window] { return !window.isVisible(); }));
        EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 32);
        // Destroys the closed window, which also ends the reference `window`, before the next one
        // is opened.
        m_window.reset();
    }
    // The store is not written again here: it still holds 32 from the rounds above, which saved
    // nothing. The 0 found at the end can therefore only come from OK.
    CTarnSettingDlg& window = open();
    answerNext("ok");
    click(Command::ResetLayer);
    click(Command::Ok);
    ASSERT_TRUE(waitFor([&window] { return !window.isVisible(); }));
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][1].FunctionCode, 0) << "OK saves, then closes";
}

// Lookout ends Workbench while a warning waits for its answer: the warning's loop ends with the window, so
// the program can end and give its single-instance lock back.
TEST_F(MainWindowTest, ClosingTheWindowEndsTheModalWindowOverIt) {
    CTarnSettingDlg& window = open();
    bool warningShown = false;
    bool stillWaiting = false;
    int turns = 0;
    // The timer keeps firing inside the warning's nested event loop, which is how the test acts
    // while the click below has not yet returned.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* warning = dynamic_cast<CWarningDlg*>(QApplication::activeModalWidget());
        // The flag makes the close message go out once; later ticks that still find the warning
        // merely count towards the limit.
        if (warning != nullptr && !warningShown) {
            warningShown = true;
            m_bus->postMessage(window.busWindow(), platform::WM_CLOSE, 0, 0);
        } else if (warning != nullptr) {
            // Five seconds on: the warning was not ended, and is ended here so the test can go on.
            if (++turns > 500) {
                stillWaiting = true;
                // Without this the nested loop would not return and the whole test run would hang
                // instead of reporting a failure.
                warning->done(0);
            }
        }
    });
    closer.start();
    // Returns when the warning's loop has ended, by the window's close or by the timer's limit, so
    // the checks below need no waiting.
    click(Command::ResetAll);
    closer.stop();
    EXPECT_TRUE(warningShown);
    EXPECT_FALSE(stillWaiting) << "the warning outlived the window";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, ResetAllKeepsOnlyTheKeyboardVariant) {
    storeLanguage(1);
    // Values are spread over the general settings and a late profile, layer and slot, so a reset
    // that covers just the current layer or the first profile would leave something behind.
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 5;
        settings.MediaOption = 2;
        settings.Profiles[5].Keymap = 2;
        setFieldText(settings.Profiles[5].Name, u"Games");
        settings.Profiles[5].Buttons[2][7].FunctionCode = 81;
    });
    CTarnSettingDlg& window = open();
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Games    "));
    answerNext("ok");
    click(Command::ResetAll);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].line, text("WARNING", "ALL"));
    // A newly made block with the variant put back is what the reset must give, byte for byte,
    // first in the window's image and, after APPLY, in the store.
    auto expected = std::make_unique<SettingsBlock>();
    expected->Language = 1;
    EXPECT_EQ(firstDifference(m_settings->image(), *expected), -1);
    EXPECT_EQ(window.shownLayer(), 0);
    EXPECT_EQ(window.commands().button(Command::ProfileCaption)->text(), QStringLiteral("Profile 01    "));
    click(Command::Apply);
    EXPECT_EQ(firstDifference(*stored(), *expected), -1);
}

TEST_F(MainWindowTest, ASubMenuChoiceReplacesAMacroWholeAndNamesTheKey) {
    // The record is given events and a repeat mode as well as its code. A choice that changed the
    // code alone would leave these behind, and the checks after the first choice would find them.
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
    // Eleven items, so positions run from 0 to 10, as the choices below use them.
    EXPECT_EQ(window.keyMenu()->buttonCount(), 11);
    EXPECT_EQ(window.keyMenu()->itemButton(4)->text(), QStringLiteral("Office"));
    EXPECT_EQ(window.currentSlot(), 2);
    EXPECT_TRUE(window.keyboard().keyButton(2)->latched()) << "pressed while its menu is open";

    // Item 4 opens the Office sub-menu, whose first entry is Word with code 74. Choosing also ends
    // the key's turn: the latch is released and the current slot returns to -1.
    choose(4, 0);
    EXPECT_EQ(shown(2).FunctionCode, 74);
    EXPECT_EQ(shown(2).EventCount, 0);
    EXPECT_EQ(shown(2).Events[0].Key, 0);
    EXPECT_EQ(shown(2).RepeatMode, 0u);
    EXPECT_EQ(window.keyboard().keyButton(2)->text(), QStringLiteral("Word"));
    EXPECT_FALSE(window.keyboard().keyButton(2)->latched());
    EXPECT_EQ(window.currentSlot(), -1);

    // Menu positions are not function codes: position 10, Disable, happens to store 10, but
    // position 9, Default, stores 0.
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
    // The menu takes 181 by 295, and each axis flips by itself. At (1099, 505) it ends exactly at
    // 1280 and 800 and still fits; one pixel further each way it opens to the other side of the
    // pointer, at 1100 - 181 = 919 and 506 - 295 = 211. At (1200, 100) just the horizontal axis
    // flips.
    const QRect workArea(0, 0, 1280, 800);
    for (const Case& c : {Case{{100, 100}, {100, 100}}, Case{{1099, 505}, {1099, 505}}, Case{{1100, 506}, {919, 211}},
                          Case{{1200, 100}, {1019, 100}}, Case{{100, 700}, {100, 405}}}) {
        EXPECT_EQ(keyMenuPosition(c.pointer, workArea), c.menu) << c.pointer.x() << "," << c.pointer.y();
    }
    CTarnSettingDlg& window = open();
    const QRect screen = window.screen()->availableGeometry();
    // The pointer is placed before the click because the menu opens where it stands. Ten pixels
    // from the right and bottom edges leave no room either way, so both axes flip.
    QCursor::setPos(screen.right() - 10, screen.bottom() - 10);
    clickKey(20);
    ASSERT_NE(window.keyMenu(), nullptr);
    EXPECT_EQ(window.keyMenu()->pos(), QPoint(screen.right() - 10 - 181, screen.bottom() - 10 - 295));
}

TEST_F(MainWindowTest, ClickingElsewhereDismissesTheMenuAndReleasesTheKey) {
    CTarnSettingDlg& window = open();
    // No item is chosen for key 5, so its menu is still open when key 6 is clicked; the second
    // click has to close the one and open the other.
    clickKey(5);
    clickKey(6);
    EXPECT_EQ(window.currentSlot(), 6);
    EXPECT_FALSE(window.keyboard().keyButton(5)->latched()) << "the press moved to the other key";
    EXPECT_TRUE(window.keyboard().keyButton(6)->latched());
    // A point of the window's background, where no key or button takes the click.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(600, 610));
    EXPECT_EQ(window.keyMenu(), nullptr);
    EXPECT_EQ(window.currentSlot(), -1);
    EXPECT_FALSE(window.keyboard().keyButton(6)->latched());
}

TEST_F(MainWindowTest, ProfileSwitchAndProgramAreStoredOnlyWhenTheirDialogsEndWithOk) {
    // The target profile is set although the key's function is a media key, which shows that the
    // dialog is preset from the record's fields whatever its code says.
    store([](SettingsBlock& settings) {
        ButtonRecord& media = settings.Profiles[0].Buttons[0][7];
        media.FunctionCode = 32;
        media.TargetProfile = 3;
    });
    open();
    int presetProfile = -1;
    // The function runs before the button is clicked, so it sees the dialog as it opened. The cast
    // to a reference throws if another kind of dialog appears, which fails the test.
    answerNext("cancel", [&presetProfile](QDialog& dialog) {
        presetProfile = dynamic_cast<CSwitchProfile&>(dialog).m_nTargetProfile;
    });
    clickKey(7);
    choose(7);
    EXPECT_EQ(presetProfile, 3) << "preset from the record";
    EXPECT_EQ(shown(7).FunctionCode, 32) << "CANCEL keeps the function";

    // The clicks start from the preset values: profile 3 and six steps up give 9, and layer 0 and
    // two steps give 2. The notice box goes from off to on.
    answerNext("ok", [](QDialog& dialog) {
        test::click(dialog, "profileUp", 6);
        test::click(dialog, "layerUp", 2);
        test::click(dialog, "notice");
    });
    clickKey(7);
    choose(7);
    EXPECT_EQ(shown(7).FunctionCode, 8);
    EXPECT_EQ(shown(7).TargetProfile, 9);
    EXPECT_EQ(shown(7).TargetLayer, 2);
    EXPECT_EQ(shown(7).ShowNotice, 1u);
    EXPECT_EQ(m_window->keyboard().keyButton(7)->text(), QStringLiteral("Profile switch"));

    answerNext("cancel");
    clickKey(7);
    choose(8);
    EXPECT_EQ(shown(7).FunctionCode, 8) << "CANCEL keeps the function";
    answerNext("ok", [](QDialog& dialog) {
        auto& launch = dynamic_cast<CLaunchProgram&>(dialog);
        // Longer than the record can keep: of the 300 characters 259 are stored, and the same 259
        // come back when the dialog is opened again for this key.
        launch.m_strPath = QString(300, QLatin1Char('p'));
        launch.m_strDescription = QStringLiteral("Editor");
    });
    clickKey(7);
    choose(8);
    EXPECT_EQ(shown(7).FunctionCode, 9);
    EXPECT_EQ(fieldText(shown(7).ProgramPath), std::u16string(259, u'p'));
    EXPECT_EQ(shown(7).TargetProfile, 0) << "the profile switch is gone";
    // Opened once more and cancelled, just to read what the dialog is preset with.
    QString presetPath;
    answerNext("cancel",
               [&presetPath](QDialog& dialog) { presetPath = dynamic_cast<CLaunchProgram&>(dialog).m_strPath; });
    clickKey(7);
    choose(8);
    EXPECT_EQ(presetPath, QString(259, QLatin1Char('p'))) << "preset with the key's program";
}

TEST_F(MainWindowTest, AFailedSaveIsShownWithItsReasonAndKeepsTheEdits) {
    makeStoreReadOnly();
    CTarnSettingDlg& window = open();
    clickKey(3);
    choose(6, 3);
    ASSERT_EQ(shown(3).FunctionCode, 84);
    std::vector<QString> reasons;
    // Shared by both answers, so the wording of the buttons and the reason are checked each time
    // the warning appears.
    const auto keepReason = [&reasons](QDialog& dialog) {
        const auto& warning = dynamic_cast<CWarningDlg&>(dialog);
        reasons.push_back(warning.line2());
        EXPECT_EQ(warning.okButton()->text(), text("OTHER", "RETRY"));
        EXPECT_EQ(warning.cancelButton()->text(), text("OTHER", "CANCEL"));
    };
    // Two answers are lined up for one click on OK. The first means retry, which fails again and
    // brings the warning back; the second gives up. Two reasons are therefore collected.
    answerNext("ok", keepReason);
    answerNext("cancel", keepReason);
    click(Command::Ok);
    EXPECT_EQ(reasons, std::vector<QString>(2, text("WARNING", "DENIED"))) << "tried again, then given up";
    EXPECT_EQ(m_asked.at(0).line, text("WARNING", "SAVE"));
    // A close that had been queued would take effect here, before the check that the window is
    // still open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "OK closes only after a save";
    EXPECT_EQ(shown(3).FunctionCode, 84);
    // The edit keeps its unsaved mark, so a later save still knows that there is something to
    // write.
    EXPECT_TRUE(m_settings->changedSinceLastSave()) << "still to be saved";
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][3].FunctionCode, 0);
    EXPECT_TRUE(m_lookout.of(UM_RELOAD_SETTINGS).empty()) << "Lookout has nothing new to load";
}

// Another program holds the store's write lock: the save waits with the busy cursor while the window
// goes on painting, then says why and offers to try again, which saves once the lock is free.
TEST_F(MainWindowTest, ALockedStoreKeepsTheWindowPaintingAndOffersToTryAgain) {
    CTarnSettingDlg& window = open();
    // Makes an edit, so that APPLY has something to save.
    clickKey(3);
    choose(6, 3);
    PaintCounter paints(window);
    auto other = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                          platform::Access::ReadWrite);
    // Held in an optional so that the test can end the transaction at a chosen moment further
    // down; while it is active, the window's save cannot begin its own.
    std::optional<platform::Registry::Transaction> lock(other->beginWrite());
    ASSERT_TRUE(lock->active());
    QString reason;
    // `reason` is filled after the click has returned, when the warning comes up at the end of the
    // wait, so it must live as long as the test waits.
    answerNext("cancel", [&reason](QDialog& dialog) { reason = dynamic_cast<CWarningDlg&>(dialog).line2(); });
    click(Command::Apply);
    ASSERT_TRUE(waitFor([] { return QApplication::overrideCursor() != nullptr; })) << "the save waits";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The count is taken before the update is requested. update() just schedules a paint, so the
    // count rises only if the event loop keeps turning during the save.
    const int paintsBefore = paints.count;
    window.update();
    EXPECT_TRUE(waitFor([&] { return paints.count > paintsBefore; })) << "the window paints while the save waits";
    // No warning has been answered yet, so the paint above really happened during the wait and not
    // after it.
    EXPECT_TRUE(m_asked.empty());
    ASSERT_TRUE(waitFor([this] { return !m_asked.empty(); }));
    EXPECT_EQ(reason, text("WARNING", "LOCKED"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][3].FunctionCode, 0) << "CANCEL gives up for now";
    EXPECT_TRUE(m_lookout.of(UM_RELOAD_SETTINGS).empty());

    // When the other program's save ends while this one waits, this one goes through without a question.
    click(Command::Ok);
    // The lock may be released only once the save is seen waiting; released earlier, the save
    // would find a free store and the waiting would go untested.
    ASSERT_TRUE(waitFor([] { return QApplication::overrideCursor() != nullptr; }));
    lock.reset();
    ASSERT_TRUE(waitFor([&window] { return !window.isVisible(); }));
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][3].FunctionCode, 84);
    // Still the one warning from the first attempt: this save went through without asking.
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(waitFor([this] { return !m_lookout.of(UM_RELOAD_SETTINGS).empty(); }));
}

// The keys are placed by the keyboard variant the store names, and show that variant's pictures; a variant
// it does not know is the default.
TEST_F(MainWindowTest, TheKeyboardVariantPlacesTheKeys) {
    struct Case {
        std::uint32_t language;
        int slot;
        QRect rectangle; // empty: no key at the slot
    };
    using layout::ltrb;
    // For variants 0, 1 and 2 the list has the last slot with a key and the next one, which must
    // be empty: 103 and 104, 104 and 105, 108 and 109. Slot 74 tells variants 0 and 1 apart by its
    // width, and variant 7 must place it like variant 0.
    const Case cases[] = {
        {0, 0, ltrb(84, 209, 144, 254)},
        {0, 15, ltrb(814, 209, 857, 254)},
        {0, 74, ltrb(86, 396, 180, 439)},
        {0, 103, ltrb(954, 434, 996, 477)},
        {0, 104, QRect()},
        {1, 73, ltrb(955, 351, 997, 394)},
        {1, 74, ltrb(86, 396, 136, 439)},
        {1, 85, ltrb(558, 396, 600, 439)},
        {1, 104, ltrb(954, 434, 996, 477)},
        {1, 105, QRect()},
        {2, 37, ltrb(1000, 262, 1042, 307)},
        {2, 71, ltrb(620, 352, 662, 395)},
        {2, 102, ltrb(621, 440, 664, 483)},
        {2, 108, ltrb(957, 436, 999, 479)},
        {2, 109, QRect()},
        {7, 74, ltrb(86, 396, 180, 439)},
    };
    for (std::uint32_t language : {0u, 1u, 2u, 7u}) {
        // The variant is written before the window opens, and the window is destroyed at the end
        // of the round, so each variant is shown by a window of its own.
        storeLanguage(language);
        CTarnSettingDlg& window = open();
        // The picture shows the whole keyboard, and a key's face must equal the part of it under
        // the key's rectangle. Both images are converted to the same format, because QImage treats
        // images of different formats as unequal.
        const QImage variantPicture =
            LoadPictureHandle(GetKeyboardSkinPath(language, QStringLiteral("main_layer1_normal.png")))
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(variantPicture.isNull());
        for (const Case& c : cases) {
            if (c.language != language) {
                continue;
            }
            const CBitmapBtn2* key = window.keyboard().keyButton(c.slot);
            // A slot without a key still has a button object, but a hidden one, so the pointer can
            // be used for every case.
            EXPECT_EQ(key->isVisible(), !c.rectangle.isEmpty()) << "variant " << language << " slot " << c.slot;
            if (!c.rectangle.isEmpty()) {
                EXPECT_EQ(key->geometry(), c.rectangle) << "variant " << language << " slot " << c.slot;
                const QImage face =
                    const_cast<CBitmapBtn2*>(key)->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(face, variantPicture.copy(c.rectangle)) << "variant " << language << " slot " << c.slot;
            }
        }
        const CRgnButton* enter = window.keyboard().enterButton();
        // Enter is a button of its own outside the numbered slots and is checked apart: variant 2
        // has a smaller one in another place, and the others, the unknown 7 included, share one
        // shape.
        EXPECT_EQ(enter->pos(), language == 2 ? QPoint(651, 309) : QPoint(621, 307)) << "variant " << language;
        EXPECT_EQ(enter->size(), language == 2 ? QSize(65, 43) : QSize(95, 89)) << "variant " << language;
        m_window.reset();
    }
}

// The place where the key editors open: below the window, which waits disabled until the editor reports
// that it closed.
TEST_F(MainWindowTest, AKeyEditorTakesTheKeyOverUntilItReportsBack) {
    QWidget* editor = nullptr;
    // The factory runs while the window is being opened and hands its widget out through the
    // captured pointer. The owner is the widget's parent and deletes it, so the test does not.
    CTarnSettingDlg& window = open([&editor](QWidget* owner) {
        // Qt::Window makes the child a window of its own, so its position is in screen coordinates
        // and can be compared with the main window's position plus the offset.
        editor = new QWidget(owner, Qt::Window | Qt::FramelessWindowHint);
        editor->resize(W::SIZE.width() / 2, 290);
        MainPanels panels;
        panels.singleKey = editor;
        return panels;
    });
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible()) << "made hidden";
    clickKey(4);
    choose(0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->pos(), window.pos() + BELOW_WINDOW);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(window.currentSlot(), 4);
    EXPECT_TRUE(window.keyboard().keyButton(4)->latched());

    // The notice alone gives the window back: the test posts it in the editor's name, and it takes
    // effect when the event loop delivers it.
    postMessageTo(&window, editor, {UM_SINGLEKEY_NOTIFY, NOTIFY_CLOSE, 0});
    ASSERT_TRUE(waitFor([&window] { return window.isEnabled(); }));
    EXPECT_EQ(window.currentSlot(), -1);
    EXPECT_FALSE(window.keyboard().keyButton(4)->latched());

    // Without an editor of its kind the key is only released.
    clickKey(5);
    // Item 1 belongs to the macro editor, which the factory above did not supply. The window must
    // not disable itself here, since no editor would ever report back to enable it.
    choose(1);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(window.currentSlot(), -1);
}

// The build writes the manual into the data folder, where the button finds it.
TEST_F(MainWindowTest, TheManualOpensFromTheDataFolder) {
    open();
    click(Command::Manual);
    ASSERT_EQ(m_shellLines.size(), 1u);
    // The path is built from the data folder rather than written out, and the file is looked for
    // on disk too, so a manual missing from the build fails the test even though the shell merely
    // records.
    const QString manual = skinFolder() + QStringLiteral("Manuals/Manual.pdf");
    EXPECT_EQ(m_shellLines[0], "0 open " + manual.toStdString());
    EXPECT_TRUE(QFileInfo::exists(manual)) << manual.toStdString();
}

TEST_F(MainWindowTest, ADamagedImageShowsAUsableWindow) {
    // An image no program would save, as a damaged or hostile store could hold it.
    storeLanguage(9);
    // Each value is outside what the window can use: a profile and a layer past the last, and
    // texts that fill their fields with no terminating zero, so reading must stop at the field's
    // end.
    store([](SettingsBlock& settings) {
        settings.ProfileCurrent = 42;
        for (ProfileRecord& profile : settings.Profiles) {
            profile.Keymap = 7;
            std::fill(std::begin(profile.Name), std::end(profile.Name), u'N');
            std::fill(std::begin(profile.Exe), std::end(profile.Exe), u'E');
            const std::uint8_t codes[] = {3, 20, 40, 90, 200, 255};
            for (int slot = 0; slot < 6; ++slot) {
                profile.Buttons[0][slot].FunctionCode = codes[slot];
            }
            profile.Buttons[0][6].FunctionCode = 1;
            // Code 1 is a valid function, but its key has no name to show, so this slot must stay
            // blank for another reason than the six before it.
            profile.Buttons[0][6].Events[0].Key = 0xFF;
        }
    });
    open();
    EXPECT_EQ(m_window->shownLayer(), 0);
    // Both texts are cut at their field's 260 characters and joined by the four spaces, 524 in
    // all; a longer caption would mean that reading ran on into the next field.
    EXPECT_EQ(m_window->commands().button(Command::ProfileCaption)->text().size(), 260 + 4 + 260);
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(m_window->keyboard().keyButton(slot)->text(), QString()) << "slot " << slot;
    }
    // The window must also go on working: a key still takes a function, and a valid report from
    // Lookout brings the window to a proper profile and layer.
    clickKey(10);
    choose(5, 0);
    EXPECT_EQ(shown(10).FunctionCode, 32);
    m_bus->postMessage(m_window->busWindow(), UM_PROFILE_CHANGED, 3, 1);
    ASSERT_TRUE(waitFor([this] { return m_window->shownLayer() == 1; }));
}

} // namespace
} // namespace vexa::test
