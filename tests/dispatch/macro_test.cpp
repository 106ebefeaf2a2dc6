/*
 * Plays macros through the dispatcher on virtual time and compares the injected lines, so the
 * expected times are exact and need no tolerance. A test stores a macro in a slot, posts the word
 * of that slot's key (21 for slot 0, 24 for slot 1, 84 for slot 29) and reads back what was
 * written. A play blocks the window while it waits, so a word arriving meanwhile is handled only
 * when the play ends, and many expected times follow from that. Hold and toggle macros continue on
 * timer ticks, with state the dispatcher keeps from one word to the next.
 */
#include "tests/dispatch/dispatch_fixture.h"

#include <gmock/gmock.h>

namespace vexa::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The second value is the key's state: 0 presses and is written with flags 0, 1 releases and is
// written with flags 2.
constexpr MacroEvent A_DOWN{'A', 0};
constexpr MacroEvent A_UP{'A', 1};

// Lines of one play of A down, A up starting at `at`.
std::vector<std::string> playOfA(std::uint64_t at) {
    // The play lasts another 50 ms after the release, so plays that follow each other without a
    // gap start 100 ms apart.
    return {std::to_string(at) + " key 0x41 0x1E 0", std::to_string(at + 50) + " key 0x41 0x1E 2"};
}

std::vector<std::string> playsOfA(std::initializer_list<std::uint64_t> starts) {
    std::vector<std::string> lines;
    for (std::uint64_t at : starts) {
        const std::vector<std::string> play = playOfA(at);
        lines.insert(lines.end(), play.begin(), play.end());
    }
    return lines;
}

using MacroTest = DispatchFixture;

TEST_F(MacroTest, RepeatCountPlaysOneMoreTimeThanItSaysAndIsBoundedToTenPlays) {
    ButtonRecord& record = assignMacro(0, REPEAT_COUNT, {A_DOWN, A_UP});
    // The count is of repeats after the first play: 2 gives plays at 0, 100 and 200.
    record.RepeatCount = 2;
    EXPECT_THAT(playFromNow({{0, 21}}, 1000), ElementsAreArray(playsOfA({0, 100, 200})));

    // 10 would mean eleven plays, so it is the first value the bound cuts. 0xFFFFFFFF would wrap
    // to zero if one were simply added to it in 32 bits.
    for (std::uint32_t huge : {10u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(huge);
        record.RepeatCount = huge;
        EXPECT_THAT(playFromNow({{0, 21}}, 5000),
                    ElementsAreArray(playsOfA({0, 100, 200, 300, 400, 500, 600, 700, 800, 900})));
    }
}

TEST_F(MacroTest, EveryEntryIsFollowedBy50MsAndAPauseEntryWaitsItsUnitsFirst) {
    // One pause unit is 50 ms, and the pause entry has the usual 50 ms after it too: 20 * 50 + 50
    // puts A down at 1050. Then 50 ms, 255 * 50 and 50 more put A up at 13900, and the play ends
    // at 13950.
    assignMacro(0, REPEAT_COUNT, {{DELAY_KEY, 20}, A_DOWN, {DELAY_KEY, 255}, A_UP});
    assignSingleKey(29, 'B');
    // The key B pressed during the play waits for its end.
    EXPECT_THAT(playFromNow({{0, 21}, {1, 84}}), ElementsAreArray({"1050 key 0x41 0x1E 0", "13900 key 0x41 0x1E 2",
                                                                   "13950 key 0x42 0x30 0", "14000 key 0x42 0x30 2"}));
}

// A counted macro of long pauses plays for most of an hour; Lookout told to end abandons it at its wait,
// releases the key, the modifier and the button it holds, and carries out no key after that.
TEST_F(MacroTest, AStopRequestAbandonsThePlayAtItsWaitAndReleasesWhatItPressed) {
    std::vector<MacroEvent> events{{0xA0, 0}, A_DOWN, {1, 0}};
    // Fills the rest of the list with the longest pauses, 12800 ms each, so the play is still in
    // its first pause, begun at 150, when the stop comes at 5000.
    events.resize(MACRO_MAX_EVENTS, {DELAY_KEY, 255});
    assignMacro(0, REPEAT_COUNT, events).RepeatCount = 9;
    assignSingleKey(29, 'B');
    // These times are absolute, so the test calls play and not playFromNow. The timer message is
    // posted after the request to show that the loop gets back to its messages at 5000: its line
    // comes last, behind the three releases, which follow the order of the presses.
    loop.arriveAt(5000, [this] {
        stop.Request();
        bus.postMessage(mainWindow, platform::WM_TIMER, TIMER_AUTOSWITCH, 0);
    });
    EXPECT_THAT(
        play({{0, 21}, {6000, 84}}, 1000),
        ElementsAreArray({"0 key 0x10 0x2A 0", "50 key 0x41 0x1E 0", "100 mouse 0x0002 0", "5000 key 0x10 0x2A 2",
                          "5000 key 0x41 0x1E 2", "5000 mouse 0x0004 0", "5000 timer 500"}));
}

// A macro may leave its key down by design; once Lookout is told to end, the next function that runs
// lets it go instead of typing.
TEST_F(MacroTest, AfterAStopRequestTheNextFunctionReleasesWhatAnEarlierPlayLeftPressed) {
    assignMacro(0, REPEAT_COUNT, {A_DOWN});
    assignSingleKey(29, 'B');
    // The request falls between two functions, when no play is waiting that could release A. The
    // release therefore comes only with the press at 2000, and B is never typed.
    loop.arriveAt(1000, [this] { stop.Request(); });
    EXPECT_THAT(play({{0, 21}, {2000, 84}}, 1000), ElementsAreArray({"0 key 0x41 0x1E 0", "2000 key 0x41 0x1E 2"}));
}

TEST_F(MacroTest, MouseButtonsAndLeftOrRightModifiersAreSentAsThePlatformKnowsThem) {
    // Any state but 0 should release, hence the 7 for the right button. The right-hand modifiers
    // 0xA1, 0xA3 and 0xA5 are sent as the general codes 0x10, 0x11 and 0x12.
    assignMacro(0, REPEAT_COUNT,
                {{1, 0}, {1, 1}, {2, 0}, {2, 7}, {4, 0}, {4, 1}, {0xA1, 0}, {0xA3, 0}, {0xA5, 0}, {0xA5, 1}});
    EXPECT_THAT(playFromNow({{0, 21}}),
                ElementsAreArray({"0 mouse 0x0002 0", "50 mouse 0x0004 0", "100 mouse 0x0008 0", "150 mouse 0x0010 0",
                                  "200 mouse 0x0020 0", "250 mouse 0x0040 0", "300 key 0x10 0x2A 0",
                                  "350 key 0x11 0x1D 0", "400 key 0x12 0x38 0", "450 key 0x12 0x38 2"}));
}

TEST_F(MacroTest, EventListsAreReadNoFurtherThanEventCountOr256) {
    ButtonRecord& record = assignMacro(0, REPEAT_COUNT, {});
    // The array is filled behind the macro's back so that EventCount alone decides how far it is
    // read. With 0xFFFF the reading ends at the array's own 256 entries, the last of them at 255 *
    // 50 = 12750.
    std::fill(std::begin(record.Events), std::end(record.Events), A_DOWN);
    record.EventCount = 3;
    EXPECT_THAT(playFromNow({{0, 21}}, 1000), SizeIs(3));
    record.EventCount = 0xFFFF;
    const std::vector<std::string> lines = playFromNow({{0, 21}}, 20000);
    ASSERT_THAT(lines, SizeIs(MACRO_MAX_EVENTS));
    EXPECT_EQ(lines.back(), "12750 key 0x41 0x1E 0");
}

TEST_F(MacroTest, ThePauseAfterAPlayFollowsRepeatDelayIndex) {
    const struct {
        std::uint32_t index;
        // An index beyond the four known ones means no pause. For index 1 the two plays take 2 *
        // 800 ms, so B is pressed at 1600 and released at 1650.
        std::uint64_t pause;
    } cases[] = {{0, 200}, {1, 800}, {2, 1600}, {3, 2400}, {4, 0}, {0xFFFFFFFF, 0}};
    assignSingleKey(29, 'B');
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.index);
        // An empty macro: each of its two plays is only the pause, which B waits for.
        ButtonRecord& record = assignMacro(0, REPEAT_COUNT, {});
        record.RepeatCount = 1;
        record.RepeatDelayOn = 1;
        record.RepeatDelayIndex = testCase.index;
        const std::string at = std::to_string(2 * testCase.pause);
        EXPECT_THAT(
            playFromNow({{0, 21}, {0, 84}}),
            ElementsAreArray({at + " key 0x42 0x30 0", std::to_string(2 * testCase.pause + 50) + " key 0x42 0x30 2"}));
    }
}

TEST_F(MacroTest, AnEmptyMacroWithoutPauseDoesNothingInAnyMode) {
    assignSingleKey(29, 'B');
    // An empty play takes no time, so the repeating modes must also get through the 1000 ms
    // without writing a line or holding up the loop.
    for (std::uint32_t mode : {REPEAT_COUNT, REPEAT_WHILE_HELD, REPEAT_TOGGLE}) {
        SCOPED_TRACE(mode);
        assignMacro(0, mode, {});
        EXPECT_THAT(playFromNow({{0, 21}, {300, released(21)}}, 1000), IsEmpty());
    }
}

TEST_F(MacroTest, UnknownRepeatModesDoNothing) {
    for (std::uint32_t mode : {3u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(mode);
        assignMacro(0, mode, {A_DOWN, A_UP});
        EXPECT_THAT(playFromNow({{0, 21}, {300, released(21)}}, 1000), IsEmpty());
    }
}

TEST_F(MacroTest, AHeldKeyPlaysAtOnceAndAgainAfterEachPlayUntilItsRelease) {
    // The first play runs within the press itself, from 0 to 100. The timer's first tick follows
    // 10 ms later, at 110; from then on a tick is already due when a play ends, so there is no
    // further gap.
    assignMacro(0, REPEAT_WHILE_HELD, {A_DOWN, A_UP});
    // The release at 450 is handled once the play that began at 410 ends.
    EXPECT_THAT(playFromNow({{0, 21}, {450, released(21)}}, 1000), ElementsAreArray(playsOfA({0, 110, 210, 310, 410})));
    EXPECT_FALSE(dispatcher().macros().holdRunning());
}

TEST_F(MacroTest, AShortTapOfAHoldKeyPlaysOnce) {
    assignMacro(0, REPEAT_WHILE_HELD, {A_DOWN, A_UP});
    // The release at 20 is handled at 100, before the first tick at 110 could start a second play.
    EXPECT_THAT(playFromNow({{0, 21}, {20, released(21)}}, 1000), ElementsAreArray(playsOfA({0})));
}

TEST_F(MacroTest, AHoldMacroIgnoresTheReleaseOfOtherKeysAndKeepsPlayingWhileOtherKeysRun) {
    // B's function lasts from 210 to 310, its release included, and the hold timer goes on right
    // after it. The releases of 84 at 20 and 160 change nothing, since only the key that started
    // the macro ends it.
    assignMacro(0, REPEAT_WHILE_HELD, {A_DOWN, A_UP});
    assignSingleKey(29, 'B');
    // B waits for the play that began at 110; the hold key's release at 400 waits for the play at 310.
    EXPECT_THAT(
        playFromNow({{0, 21}, {20, released(84)}, {150, 84}, {160, released(84)}, {400, released(21)}}, 1000),
        ElementsAreArray({"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2", "110 key 0x41 0x1E 0", "160 key 0x41 0x1E 2",
                          "210 key 0x42 0x30 0", "260 key 0x42 0x30 2", "310 key 0x41 0x1E 0", "360 key 0x41 0x1E 2"}));
}

TEST_F(MacroTest, AToggleMacroStartsAtTheFirstTickAndItsOwnKeyStopsItAfterThePlay) {
    assignMacro(0, REPEAT_TOGGLE, {A_DOWN, A_UP});
    // Unlike a hold macro, the press only starts the timer, so the first play begins at 10. The
    // press at 250 is handled at 310, when the third play ends.
    EXPECT_THAT(playFromNow({{0, 21}, {250, 21}}, 1000), ElementsAreArray(playsOfA({10, 110, 210})));
    EXPECT_EQ(dispatcher().macros().toggleKey(), -1);
}

TEST_F(MacroTest, AnyOtherReportedKeyStopsAToggleMacroAndRunsItsOwnFunction) {
    assignMacro(0, REPEAT_TOGGLE, {A_DOWN, A_UP});
    assignSingleKey(29, 'B');
    // A disabled key writes nothing itself but still stops the macro: the press of 24 at 150 is
    // handled at 210, and no third play follows.
    slot(1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::DISABLE);
    EXPECT_THAT(playFromNow({{0, 21}, {150, 84}}, 1000),
                ElementsAreArray({"10 key 0x41 0x1E 0", "60 key 0x41 0x1E 2", "110 key 0x41 0x1E 0",
                                  "160 key 0x41 0x1E 2", "210 key 0x42 0x30 0", "260 key 0x42 0x30 2"}));
    EXPECT_THAT(playFromNow({{0, 21}, {150, 24}}, 1000), ElementsAreArray(playsOfA({10, 110})));
}

TEST_F(MacroTest, TheStopWordStopsTheTimerButLeavesTheKeySoThatItsNextPressStartsAgain) {
    assignMacro(0, REPEAT_TOGGLE, {A_DOWN, A_UP});
    // The stop word is handled at 210. If the press at 400 were then taken as the one that stops
    // the macro, nothing would play at 410; as it starts the macro anew, the press at 450 is the
    // one that stops it, at 510.
    EXPECT_THAT(playFromNow({{0, 21}, {150, 0xFF97}, {400, 21}, {450, 21}}, 1000),
                ElementsAreArray(playsOfA({10, 110, 410})));
}

TEST_F(MacroTest, ANewStartReplacesTheStoredMacroForBothTimers) {
    assignMacro(0, REPEAT_WHILE_HELD, {A_DOWN, A_UP});
    assignMacro(29, REPEAT_TOGGLE, {{'B', 0}, {'B', 1}});
    // The toggle start ends nothing of the hold macro, whose timer then replays B as well.
    const std::vector<std::string> lines = playFromNow({{0, 21}, {50, 84}, {400, released(21)}, {420, 84}}, 1000);
    // The press of 84 is handled at 100 and replaces A by B while the hold timer still runs. The
    // release of 21 is handled at 410 and ends only the hold timer, so the play at 410 comes from
    // the toggle timer, which the press at 420 stops at 510. Plays of the two timers never
    // overlap, because each blocks the window.
    EXPECT_THAT(lines, ElementsAreArray({"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2", "110 key 0x42 0x30 0",
                                         "160 key 0x42 0x30 2", "210 key 0x42 0x30 0", "260 key 0x42 0x30 2",
                                         "310 key 0x42 0x30 0", "360 key 0x42 0x30 2", "410 key 0x42 0x30 0",
                                         "460 key 0x42 0x30 2"}));
}

} // namespace
} // namespace vexa::test
