/*
 * Presses the media keys and checks where each function goes: to a player's window on the bus, to
 * a desktop player, to injected media keys, or nowhere. MediaOption selects the player, with 0 to
 * 3 for the four window players and 4 for desktop players. The four transport functions try their
 * targets in a fixed order, while OPEN has its own rules, reading the registry or the desktop
 * entries for the program to start. Window messages collect in PlayerWindow::received; everything
 * else comes back as lines from the fixture.
 */
#include "tests/dispatch/dispatch_fixture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Slots 0 to 4 (codes 21, 24, 32, 35, 37 in the default table) carry PLAYPAUSE, STOP, PREVIOUS, NEXT
// and OPEN.
constexpr std::uint32_t PLAYPAUSE_KEY = 21;
constexpr std::uint32_t STOP_KEY = 24;
constexpr std::uint32_t PREVIOUS_KEY = 32;
constexpr std::uint32_t NEXT_KEY = 35;
constexpr std::uint32_t OPEN_KEY = 37;

class MediaTest : public DispatchFixture {
protected:
    // Sets only the function codes and leaves MediaOption as the new settings block has it. Tests
    // that don't set the option rely on that selecting Windows Media Player.
    void SetUp() override {
        const FunctionCode codes[] = {FunctionCode::PLAYPAUSE, FunctionCode::STOP, FunctionCode::PREVIOUS,
                                      FunctionCode::NEXT, FunctionCode::OPEN};
        for (int index = 0; index < 5; ++index) {
            slot(index).FunctionCode = static_cast<std::uint8_t>(codes[index]);
        }
    }

    // Posts all the presses at one moment, without releases, since these functions act on the
    // press. They run in the order given, and the lines count from the call, so a function that
    // doesn't wait is written at 0.
    std::vector<std::string> pressEach(std::initializer_list<std::uint32_t> words) {
        std::vector<DriverEvent> events;
        for (std::uint32_t word : words) {
            events.push_back({0, word});
        }
        return playFromNow(events, 1000);
    }
};

TEST_F(MediaTest, CommandMessagesOfEachPlayerGoToItsWindow) {
    const struct {
        std::uint32_t option;
        const char* className;
        // 0x111 is WM_COMMAND, with the player's own command number in wParam.
        std::vector<std::string> received; // PLAYPAUSE, STOP, PREVIOUS, NEXT
    } cases[] = {
        {0, "WMPlayerApp", {"0x111 0x8028 0x0", "0x111 0x8029 0x0", "0x111 0x802A 0x0", "0x111 0x802B 0x0"}},
        {0, "WMP Skin Host", {"0x111 0x8028 0x0", "0x111 0x8029 0x0", "0x111 0x802A 0x0", "0x111 0x802B 0x0"}},
        {2, "GeminiWindowClass", {"0x111 0x100C8 0x0", "0x111 0x100C9 0x0", "0x111 0x100CC 0x0", "0x111 0x100CB 0x0"}},
        {3, "Winamp v1.x", {"0x111 0x9C6D 0x0", "0x111 0x9C6F 0x0", "0x111 0x9C6C 0x0", "0x111 0x9C70 0x0"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.className);
        settings->MediaOption = testCase.option;
        // The window lives for one turn of the loop. If the WMPlayerApp window stayed, it would
        // take the commands meant for the skin window in the next case.
        PlayerWindow player(bus, testCase.className, "Player");
        EXPECT_THAT(pressEach({PLAYPAUSE_KEY, STOP_KEY, PREVIOUS_KEY, NEXT_KEY}), IsEmpty()) << "nothing injected";
        EXPECT_THAT(player.received, ElementsAreArray(testCase.received));
    }
}

TEST_F(MediaTest, WindowsMediaPlayerPrefersItsFullWindowToItsSkinWindow) {
    // The skin window is created first, so the preference can't come from the order in which the
    // windows appeared.
    PlayerWindow skin(bus, "WMP Skin Host", "");
    PlayerWindow full(bus, "WMPlayerApp", "Windows Media Player");
    pressEach({NEXT_KEY});
    EXPECT_THAT(full.received, ElementsAre("0x111 0x802B 0x0"));
    EXPECT_THAT(skin.received, IsEmpty());
}

TEST_F(MediaTest, WinampAlternatesPlayAndPause) {
    settings->MediaOption = 3;
    PlayerWindow winamp(bus, "Winamp v1.x", "Winamp");
    // Winamp has separate commands for play (0x9C6D) and pause (0x9C6E), so the dispatcher must
    // remember between presses which one is next. The last PLAYPAUSE, after pause and STOP, is
    // play again.
    pressEach({PLAYPAUSE_KEY, PLAYPAUSE_KEY, STOP_KEY, PLAYPAUSE_KEY});
    EXPECT_THAT(winamp.received,
                ElementsAre("0x111 0x9C6D 0x0", "0x111 0x9C6E 0x0", "0x111 0x9C6F 0x0", "0x111 0x9C6D 0x0"));
}

TEST_F(MediaTest, ITunesGetsPostedKeyMessagesAndItsWindowNeedsItsTitleToo) {
    settings->MediaOption = 1;
    // The class matches but the title doesn't, so this window must not be taken for the player's
    // main window.
    PlayerWindow untitled(bus, "iTunes", "MiniPlayer");
    pressEach({PLAYPAUSE_KEY});
    EXPECT_THAT(untitled.received, IsEmpty());

    PlayerWindow itunes(bus, "iTunes", "iTunes");
    // The keys of one function are 100 ms apart, so later key events wait behind them.
    assignSingleKey(29, 'B');
    // B starts at 100, right after the key-up of PLAYPAUSE, which shows that the function blocks
    // the window between its two messages.
    EXPECT_THAT(playFromNow({{0, PLAYPAUSE_KEY}, {0, 84}}), ElementsAre("100 key 0x42 0x30 0", "150 key 0x42 0x30 2"));
    pressEach({STOP_KEY, PREVIOUS_KEY, NEXT_KEY});
    // PLAYPAUSE and STOP both send the space bar; PREVIOUS and NEXT send Ctrl with the left or
    // right arrow, Ctrl going down first and up last. The last value is the lParam of a Windows
    // key message: 0xC14B0001 is repeat count 1, scan code 0x4B, the extended-key bit 0x01000000,
    // and the two top bits that mark a key-up.
    EXPECT_THAT(itunes.received,
                ElementsAreArray({"0x100 0x20 0x390001", "0x101 0x20 0xC0390001", "0x100 0x20 0x390001",
                                  "0x101 0x20 0xC0390001", "0x100 0x11 0x1D0001", "0x100 0x25 0x14B0001",
                                  "0x101 0x25 0xC14B0001", "0x101 0x11 0xC01D0001", "0x100 0x11 0x1D0001",
                                  "0x100 0x27 0x14D0001", "0x101 0x27 0xC14D0001", "0x101 0x11 0xC01D0001"}));
}

TEST_F(MediaTest, APlayerOfTheFourWithoutItsWindowLeavesTheKeysToTheDesktopsCurrentPlayerElseTheMediaKeys) {
    // Flags 1 mark an extended key and 3 adds the release. A tap has no wait between the two, so
    // both lines carry the same time.
    const std::vector<std::string> taps = {"0 key 0xB3 0x00 1", "0 key 0xB3 0x00 3", "0 key 0xB2 0x00 1",
                                           "0 key 0xB2 0x00 3", "0 key 0xB1 0x00 1", "0 key 0xB1 0x00 3",
                                           "0 key 0xB0 0x00 1", "0 key 0xB0 0x00 3"};
    const std::vector<std::string> toVlc = {"0 command PlayPause vlc", "0 command Stop vlc", "0 command Previous vlc",
                                            "0 command Next vlc"};
    for (std::uint32_t option : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(option);
        settings->MediaOption = option;
        // The names of the previous turn must go first, or the presses would reach vlc instead of
        // the media keys. With two players running, only the first, the current one, is commanded.
        desktopPlayers.names.clear();
        EXPECT_THAT(pressEach({PLAYPAUSE_KEY, STOP_KEY, PREVIOUS_KEY, NEXT_KEY}), ElementsAreArray(taps));
        desktopPlayers.names = {"vlc", "spotify"};
        EXPECT_THAT(pressEach({PLAYPAUSE_KEY, STOP_KEY, PREVIOUS_KEY, NEXT_KEY}), ElementsAreArray(toVlc));
    }
    // MediaOption is still 3 and vlc is still listed from the last turn of the loop, so Winamp's
    // window has to win over a desktop player that could take the command.
    PlayerWindow winamp(bus, "Winamp v1.x", "Winamp");
    EXPECT_THAT(pressEach({NEXT_KEY}), IsEmpty()) << "the window player comes first";
    EXPECT_THAT(winamp.received, ElementsAre("0x111 0x9C70 0x0"));
}

TEST_F(MediaTest, ADesktopPlayerNamedInThePreferencesIsTheOnlyOneCommanded) {
    // With option 4 a window player is never a target, although Winamp's window exists throughout.
    settings->MediaOption = 4;
    PlayerWindow winamp(bus, "Winamp v1.x", "Winamp");
    const struct {
        std::vector<std::string> running;
        const char* chosen;
        std::vector<std::string> expected;
    } cases[] = {
        {{"vlc", "spotify"}, "spotify", {"0 command PlayPause spotify", "0 command Next spotify"}},
        {{"vlc", "spotify"}, "", {"0 command PlayPause vlc", "0 command Next vlc"}},
        {{"vlc"}, "spotify", {}},
        {{}, "", {"0 key 0xB3 0x00 1", "0 key 0xB3 0x00 3", "0 key 0xB0 0x00 1", "0 key 0xB0 0x00 3"}},
    };
    // A chosen player that isn't running gets nothing, and the command goes neither to another
    // player nor to the media keys. Only when no player is chosen does the current one get it, and
    // the media keys are tapped when none runs at all.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.chosen);
        desktopPlayers.names = testCase.running;
        chosenPlayer = testCase.chosen;
        EXPECT_THAT(pressEach({PLAYPAUSE_KEY, NEXT_KEY}), ElementsAreArray(testCase.expected));
    }
    EXPECT_THAT(winamp.received, IsEmpty());
}

TEST_F(MediaTest, AnyOtherChoiceTapsTheMediaKeysEvenWithPlayersAround) {
    PlayerWindow winamp(bus, "Winamp v1.x", "Winamp");
    desktopPlayers.names = {"vlc"};
    settings->MediaOption = 5;
    EXPECT_THAT(pressEach({PLAYPAUSE_KEY, NEXT_KEY}),
                ElementsAre("0 key 0xB3 0x00 1", "0 key 0xB3 0x00 3", "0 key 0xB0 0x00 1", "0 key 0xB0 0x00 3"));
    EXPECT_THAT(winamp.received, IsEmpty());
}

TEST_F(MediaTest, OpenRaisesTheChosenDesktopPlayerOrStartsItFromItsDesktopEntry) {
    const std::filesystem::path data = std::filesystem::path(::testing::TempDir()) / "media-open-data";
    // Clears what an interrupted earlier run may have left, since a stray entry could change which
    // program is found.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data / "applications");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a key is pressed. The %U field code must not appear in the command that is started.
    const auto entry = [&data](const std::string& file, const std::string& exec) {
        std::ofstream(data / "applications" / file)
            << "[Desktop Entry]\nType=Application\nName=" << file << "\nExec=" << exec << " %U\n";
    };
    entry("org.example.Tuner.desktop", "/opt/tuner/bin/tuner");
    entry("vlc.desktop", "/usr/bin/vlc");
    entry("other-player.desktop", "/opt/other/player");
    environment["XDG_DATA_HOME"] = data.string();
    // Points at a directory that doesn't exist. Left unset, the variable stands for the system's
    // own data directories by the XDG rules, and a player installed there could be found.
    environment["XDG_DATA_DIRS"] = (data / "none").string();
    settings->MediaOption = 4;
    const struct {
        const char* chosen;
        std::vector<std::string> running;
        std::map<std::string, std::string> remembered;
        std::vector<std::string> expected;
    } cases[] = {
        {"vlc", {"vlc"}, {}, {"0 raise vlc"}},
        {"vlc", {}, {}, {"0 start /usr/bin/vlc"}},
        {"tuner", {}, {}, {"0 start /opt/tuner/bin/tuner"}},
        {"vlc", {}, {{"vlc", "other-player"}}, {"0 start /opt/other/player"}},
        {"vlc", {}, {{"vlc", "../../bin/evil"}}, {"0 start /usr/bin/vlc"}},
        {"mpv", {}, {}, {}},
        {"", {"spotify"}, {}, {"0 raise spotify"}},
        {"", {}, {}, {}},
    };
    // A running player is raised and no entry is looked up. Otherwise the entry remembered for the
    // player comes before one found by its name: other-player wins over vlc.desktop, but the
    // remembered ../../bin/evil is passed over and vlc.desktop is used. The name tuner also finds
    // org.example.Tuner.desktop, by its last part and regardless of case. A player without an
    // entry, like mpv, starts nothing.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.chosen);
        chosenPlayer = testCase.chosen;
        desktopPlayers.names = testCase.running;
        desktopPlayers.desktopEntries = testCase.remembered;
        EXPECT_THAT(pressEach({OPEN_KEY}), ElementsAreArray(testCase.expected));
    }
    std::filesystem::remove_all(data);
}

TEST_F(MediaTest, OpenBringsARunningWindowsMediaPlayerToTheFrontOrStartsItsExpandedPath) {
    settings->MediaOption = 0;
    ::setenv("VEXA_TEST_PROGRAMS", "/opt/programs", 1);
    // The path is the unnamed default value of the key, and its %NAME% part is expanded from the
    // process environment before the program is opened.
    registerValue("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "",
                  "%VEXA_TEST_PROGRAMS%/wmplayer");
    EXPECT_THAT(pressEach({OPEN_KEY}), ElementsAre("0 open /opt/programs/wmplayer"));

    PlayerWindow running(bus, "WMPlayerApp", "Windows Media Player");
    // PlayerWindow keeps its handle private, so the test asks the bus for it, by class alone.
    const platform::WindowHandle handle = bus.findWindow("WMPlayerApp", std::nullopt);
    EXPECT_THAT(pressEach({OPEN_KEY}), ElementsAre("0 BringToFront " + std::to_string(handle)));
}

TEST_F(MediaTest, OpenStartsTheRegisteredITunesEvenWhenItRuns) {
    settings->MediaOption = 1;
    const std::string key = "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4";
    EXPECT_THAT(pressEach({OPEN_KEY}), IsEmpty()) << "not registered";
    // Each press reads the registry afresh, so the values written between the presses take effect
    // on the same dispatcher. A path that doesn't name iTunes is refused.
    registerValue(key, "path", "/opt/player/bin/player");
    EXPECT_THAT(pressEach({OPEN_KEY}), IsEmpty()) << "a path that is not iTunes";
    registerValue(key, "path", "/opt/ITUNES/itunes");
    // Unlike Windows Media Player, a running iTunes isn't brought to the front; its program is
    // opened again.
    PlayerWindow running(bus, "iTunes", "iTunes");
    EXPECT_THAT(pressEach({OPEN_KEY}), ElementsAre("0 open /opt/ITUNES/itunes"));
}

TEST_F(MediaTest, OpenTakesTheProgramOfTheRegisteredOpenCommand) {
    const struct {
        std::uint32_t option;
        const char* command;
        std::vector<std::string> expected;
    } cases[] = {
        {2, "\"/opt/real/realplay\" \"%1\"", {"0 open /opt/real/realplay"}},
        {2, "/opt/real/RealPlay", {"0 open /opt/real/RealPlay"}},
        {2, "\"/opt/real/realplay -x", {"0 open /opt/real/realplay -x"}},
        {2, "/opt/real/realplay \"%1\"", {"0 open /opt/real/realplay"}},
        {2, "\"/opt/other/player\" /opt/real/realplay", {}},
        {2, "", {}},
        {3, "\"/opt/Winamp/winamp\" \"%1\"", {"0 open /opt/Winamp/winamp"}},
        {3, "/opt/winamp/winamp %1", {"0 open /opt/winamp/winamp %1"}},
        {3, "\"\" winamp", {}},
    };
    // A quoted program ends at the closing quote, or at the end of the text if there is none,
    // which keeps the -x. An unquoted one ends before the first quote, less the blank in front of
    // it, so a bare %1 stays in the path. The player's name is looked for only in the part taken:
    // realplay after a quoted /opt/other/player doesn't count, nor does winamp after empty quotes.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.command);
        settings->MediaOption = testCase.option;
        registerValue(testCase.option == 2 ? "SOFTWARE\\Clients\\Media\\RealOne Player\\shell\\open\\command"
                                           : "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command",
                      "", testCase.command);
        EXPECT_THAT(pressEach({OPEN_KEY}), ElementsAreArray(testCase.expected));
    }
}

TEST_F(MediaTest, OpenWithAnotherChoiceDoesNothing) {
    // OPEN has no fallback for an unknown option, whereas PLAYPAUSE and NEXT tap the media keys
    // when the option is 5.
    settings->MediaOption = 9;
    EXPECT_THAT(pressEach({OPEN_KEY}), IsEmpty());
}

} // namespace
} // namespace vexa::test
