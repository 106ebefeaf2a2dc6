/*
 * Checks the tray icon, its menu and the closing of the companion windows, first separately and
 * then together when Lookout exits. Clicks and choices made on a recording tray turn into bus
 * messages, which the main window's log keeps as lines of text once the virtual loop has run. The
 * exit tests put the real icon and companions into a real main window whose other services only
 * record, and use the loop's virtual clock to check when things close.
 */
#include "lookout/companion_windows.h"
#include "lookout/corvid_mon.h"
#include "lookout/lookout_ids.h"
#include "lookout/tray_icon.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "platform/tray/tray_recorder.h"
#include "tests/lookout/recording_services.h"
#include "tests/loop/recording_target.h"
#include "tests/support/temp_environment.h"
#include "tests/switch/message_log.h"
#include "tests/switch/switch_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TrayIconTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        languageFile = test::writeLanguageFile(layoutUnder(root()).data).string();
        mainHandle = bus.createWindow(mainWindow, "Main", "Main");
    }

    // The function given to the icon reads mainHandle when it is called. The language file's path
    // is passed at construction, so a test that wants other texts sets languageFile before this.
    LookoutTrayIcon makeIcon() {
        return LookoutTrayIcon(
            tray, bus, languageFile,
            [this] {
                return MainWindowRef{&mainWindow, mainHandle};
            },
            stop);
    }

    VirtualLoop loop;
    LocalBus bus{loop};
    StopRequest stop{loop};
    TrayRecorder tray;
    test::MessageLog mainWindow;
    WindowHandle mainHandle = 0;
    std::string languageFile;
};

TEST_F(TrayIconTest, TheIconCarriesTheTipAndReportsClicksToTheMainWindow) {
    LookoutTrayIcon icon = makeIcon();
    icon.AddTrayIcon();
    EXPECT_TRUE(tray.iconShown());
    EXPECT_EQ(tray.tip(), u"Vexa Lookout");
    // The log writes the message in hexadecimal and both parameters in decimal. The last number is
    // the mouse message: 516 is 0x204, right button down, and 515 is 0x203, left double-click.
    EXPECT_TRUE(tray.click(TRAY_MOUSE_RIGHT_DOWN));
    EXPECT_TRUE(tray.click(TRAY_MOUSE_LEFT_DOUBLE_CLICK));
    loop.runUntilIdle();
    EXPECT_THAT(mainWindow.lines, ElementsAre("0x600 129 516", "0x600 129 515"));
}

TEST_F(TrayIconTest, ATipLongerThan127CharactersIsCut) {
    const std::string longName(200, 'n');
    // Writing the usual file first creates the folder and gives the path; its content is then
    // replaced by one with a name of 200 characters, of which 127 must remain.
    languageFile = test::writeLanguageFile(root() / "long").string();
    std::string xml = "<STRINGS><TRAYICON><NAME>" + longName + "</NAME></TRAYICON></STRINGS>";
    std::ofstream(languageFile, std::ios::binary | std::ios::trunc) << xml;
    LookoutTrayIcon icon = makeIcon();
    icon.AddTrayIcon();
    EXPECT_EQ(tray.tip(), std::u16string(127, u'n'));
}

TEST_F(TrayIconTest, TheMenuHasTwoEntriesAroundASeparatorAndPostsTheChoiceWhenItCloses) {
    // Each way of closing the menu ends with the empty message "0x0 0 0", even when nothing was
    // chosen. A choice puts a WM_COMMAND, 0x111, with the entry's id in front of it.
    const struct {
        const char* name;
        std::uint32_t choice;
        std::vector<std::string> posted;
    } cases[] = {
        {"configure", ID_TRAY_CONFIG, {"0x111 24576 0", "0x0 0 0"}},
        {"exit", ID_TRAY_EXIT, {"0x111 24577 0", "0x0 0 0"}},
        {"closed with a click elsewhere", 0, {"0x0 0 0"}},
    };
    LookoutTrayIcon icon = makeIcon();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        mainWindow.lines.clear();
        // Returns while the menu is still open, so the loop can run before a choice is made. The
        // choice arrives later through tray.choose().
        icon.ShowTrayMenu();
        loop.runUntilIdle();
        EXPECT_TRUE(tray.menuOpen());
        EXPECT_THAT(mainWindow.lines, IsEmpty()) << "nothing is posted while the menu is open";
        ASSERT_TRUE(tray.choose(testCase.choice));
        loop.runUntilIdle();
        EXPECT_EQ(mainWindow.lines, testCase.posted);
    }
    // The entry made without arguments is the separator.
    EXPECT_THAT(*tray.lastMenu(), ElementsAre(TrayMenuEntry{u"Configure keys...", ID_TRAY_CONFIG}, TrayMenuEntry{},
                                              TrayMenuEntry{u"Exit", ID_TRAY_EXIT}));
}

// A tray that shows menus itself gets the same entries with the icon, and its choice arrives as the
// pop-up menu's does.
TEST_F(TrayIconTest, TheIconCarriesThePopUpMenusEntriesAndTheirChoiceIsPostedAlike) {
    LookoutTrayIcon icon = makeIcon();
    icon.AddTrayIcon();
    icon.ShowTrayMenu();
    // Closes the pop-up without a choice. It was opened only so that its entries can be compared
    // with those the icon carries.
    ASSERT_TRUE(tray.choose(0));
    loop.runUntilIdle();
    EXPECT_EQ(tray.iconMenu(), *tray.lastMenu());
    for (const std::uint32_t command : {ID_TRAY_CONFIG, ID_TRAY_EXIT}) {
        mainWindow.lines.clear();
        ASSERT_TRUE(tray.chooseFromIconMenu(command));
        loop.runUntilIdle();
        EXPECT_THAT(mainWindow.lines, ElementsAre("0x111 " + std::to_string(command) + " 0", "0x0 0 0"));
    }
    // The icon's menu goes with the icon, so the same command is no longer accepted afterwards.
    icon.DeleteTrayIcon();
    EXPECT_FALSE(tray.chooseFromIconMenu(ID_TRAY_EXIT));
}

TEST_F(TrayIconTest, TheDriversWordsForGoneAndBackRemoveAndShowTheIconAgain) {
    LookoutTrayIcon icon = makeIcon();
    icon.AddTrayIcon();
    icon.DeleteTrayIcon();
    EXPECT_FALSE(tray.iconShown());
    // With the icon removed there is nothing to click, and the tray reports that by returning
    // false.
    EXPECT_FALSE(tray.click(TRAY_MOUSE_RIGHT_DOWN));
    icon.AddTrayIcon();
    EXPECT_TRUE(tray.iconShown());
    EXPECT_EQ(tray.tip(), u"Vexa Lookout");
}

TEST_F(TrayIconTest, WithoutATraySaysOnceHowToOpenWorkbench) {
    tray.setAvailable(false);
    LookoutTrayIcon icon = makeIcon();
    testing::internal::CaptureStderr();
    // The icon is added twice with a removal between. The exact comparison below therefore fails
    // if the hint is written a second time. The command in the hint, 0x111 with 0x6000, is the
    // message that the menu's configure entry posts: 0x6000 is 24576.
    icon.AddTrayIcon();
    icon.DeleteTrayIcon();
    icon.AddTrayIcon();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Lookout: no system tray is available; open Workbench with "
                    "`vexa-msg post VexaLookout 0x111 0x6000 0` or by starting `Lookout 1`\n");
}

TEST_F(TrayIconTest, CompanionsCloseInOrderAndAnEmptyTitleIsNotLookedUp) {
    // All four windows write into one list, so the order of closing can be checked across them.
    // The number they note, 16, is WM_CLOSE.
    test::RecordingTarget announced{loop}, display{loop}, workbench{loop}, untitled{loop};
    std::vector<std::string> order;
    announced.onMessage = [&](std::uint32_t message, WParam) {
        order.push_back("announced " + std::to_string(message));
    };
    display.onMessage = [&](std::uint32_t message, WParam) { order.push_back("display " + std::to_string(message)); };
    workbench.onMessage = [&](std::uint32_t message, WParam) {
        order.push_back("by title " + std::to_string(message));
    };
    untitled.onMessage = [&](std::uint32_t message, WParam) { order.push_back("untitled " + std::to_string(message)); };
    // This window and the one titled "Vexa Workbench" share a class name. The first is reached by
    // the handle passed in and the second by its title, so each has to get its own message.
    const WindowHandle announcedHandle = bus.createWindow(announced, "CTarnSettingDlg", "Announced");
    bus.createWindow(display, "OSD", "OSDMain");
    bus.createWindow(workbench, "CTarnSettingDlg", "Vexa Workbench");
    bus.createWindow(untitled, "Untitled", "");

    BusCompanionWindows(bus, languageFile).CloseCompanionWindows(announcedHandle);
    loop.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("announced 16", "display 16", "by title 16"));

    order.clear();
    // Handle 0 names no announced window and the language file has no Workbench title, which
    // leaves only the display to close. The untitled window would show up in the list if the empty
    // title were looked up.
    BusCompanionWindows(bus, test::writeLanguageFile(root() / "untitled", "").string()).CloseCompanionWindows(0);
    loop.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("display 16"));
}

// Notes when the companions are closed; the loop has ended by the time they would read their messages.
class TimedCompanions : public CompanionWindows {
public:
    // Keeps references only, so the loop and the wrapped companions must outlive this object.
    TimedCompanions(Loop& loop, CompanionWindows& real) : m_loop(loop), m_real(real) {}
    void CloseCompanionWindows(WindowHandle announced) override {
        closedAt.push_back(m_loop.now());
        m_real.CloseCompanionWindows(announced);
    }
    std::vector<std::uint64_t> closedAt;

private:
    Loop& m_loop;
    CompanionWindows& m_real;
};

// Copies the recorder's services by position, with the icon in third place and the companions in
// eighth. A change in the order of LookoutServices has to be followed here.
LookoutServices withIconAndCompanions(test::RecordingServices& recorder, TrayIcon& icon, CompanionWindows& companions) {
    const LookoutServices all = recorder.services();
    return {all.device, all.keys,    icon,        all.hotKey,   all.switching, all.macros, all.dispatcher,
            companions, all.session, all.starter, all.settings, all.switcher,  all.state};
}

// Lookout's main window with the tray icon and `companions`; every other part only writes down its calls.
struct LookoutWithTrayIcon {
    // The members are built in the order of their declaration: recorder, stop, icon, window. The
    // icon needs stop, and the window takes both recorder and icon. The icon's function refers to
    // the window before it is built, which works because it is not to be called until the window
    // exists.
    LookoutWithTrayIcon(Tray& tray, Bus& bus, Loop& loop, const std::string& languageFile, const InstallLayout& layout,
                        CompanionWindows& companions)
        : stop(loop), icon(
                          tray, bus, languageFile,
                          [this] {
                              return MainWindowRef{&window, window.handle()};
                          },
                          stop),
          window(bus, loop, withIconAndCompanions(recorder, icon, companions), LookoutSettings{layout, false}) {
        // Set in the constructor's body, which is soon enough because the tests call
        // window.Create() themselves afterwards.
        recorder.openSucceeds = true;
    }

    test::RecordingServices recorder;
    StopRequest stop;
    LookoutTrayIcon icon;
    CCorvidMon window;
};

// The exit entry through Lookout's main window: the icon goes and the companions close a second later.
TEST_F(TrayIconTest, TheExitEntryRemovesTheIconAndClosesTheCompanionsAboutOneSecondLater) {
    BusCompanionWindows busCompanions(bus, languageFile);
    TimedCompanions companions(loop, busCompanions);
    LookoutWithTrayIcon lookout(tray, bus, loop, languageFile, layoutUnder(root()), companions);
    ASSERT_TRUE(lookout.window.Create());
    ASSERT_TRUE(tray.iconShown());

    ASSERT_TRUE(tray.click(TRAY_MOUSE_RIGHT_DOWN));
    loop.runUntilIdle();
    // Virtual time, taken just before the choice, so the closing time can be compared exactly and
    // not within a tolerance.
    const std::uint64_t clicked = loop.now();
    ASSERT_TRUE(tray.choose(ID_TRAY_EXIT));
    // Runs well past the exit delay, so a second closing of the companions would also be seen as
    // an extra entry in closedAt.
    loop.runFor(5000);

    EXPECT_TRUE(loop.quitRequested());
    EXPECT_FALSE(tray.iconShown());
    EXPECT_EQ(bus.findWindow("CCorvidMon", "VexaLookout"), 0u);
    EXPECT_THAT(companions.closedAt, ElementsAre(clicked + EXIT_DELAY_MS));
    EXPECT_TRUE(lookout.stop.Requested()) << "a key function that played then would have been abandoned";
}

// Lookout goes on while its menu is open: an exit that comes from elsewhere ends it and takes the menu
// with the icon.
TEST_F(TrayIconTest, AnExitFromElsewhereWhileTheMenuIsOpenEndsLookoutAndClosesTheMenu) {
    BusCompanionWindows companions(bus, languageFile);
    LookoutWithTrayIcon lookout(tray, bus, loop, languageFile, layoutUnder(root()), companions);
    ASSERT_TRUE(lookout.window.Create());
    ASSERT_TRUE(tray.click(TRAY_MOUSE_RIGHT_DOWN));
    loop.runUntilIdle();
    ASSERT_TRUE(tray.menuOpen());

    // Sends the same command as the exit entry but straight to the window, so the tray is never
    // told of a choice and the menu is still open when the exit begins.
    bus.postMessage(lookout.window.handle(), WM_COMMAND, ID_TRAY_EXIT, 0);
    loop.runFor(5000);
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_FALSE(tray.menuOpen());
    EXPECT_FALSE(tray.iconShown());
}

} // namespace
} // namespace vexa
