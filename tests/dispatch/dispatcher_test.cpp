/*
 * Checks the way from a driver word to the effect of its function: finding the slot, keeping the
 * order of words, and the conditions some functions put on their surroundings. Each test fills
 * slots of the active layer, plays words through the fixture and compares the timed lines. With
 * the default table, word 21 runs slot 0, 24 runs slot 1 and 84 runs slot 29. The dispatcher is
 * built by the first play and then kept for the whole test, while the settings may change between
 * plays.
 */
#include "tests/dispatch/dispatch_fixture.h"

#include <gmock/gmock.h>

namespace vexa::test {
namespace {

using platform::ForegroundInfo;
using platform::WS_MAXIMIZEBOX;
using platform::WS_MINIMIZEBOX;

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using DispatcherTest = DispatchFixture;

// Slot 0 types A and slot 29 types B. The default table gives slot 0 the code 21 and slot 29 the code
// 84; the tables of the other variants give slot 0 the code 84.
TEST_F(DispatcherTest, EventWordsFindTheSlotThroughTheTableOfTheKeyboardVariant) {
    assignSingleKey(0, 'A');
    assignSingleKey(29, 'B');
    assignSingleKey(108, 'C'); // the default table has no key for this slot: its entry is 0
    // A single key is pressed with flags 0 and released 50 ms later with flags 2; the third number
    // is the scan code.
    const std::vector<std::string> typesA{"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2"};
    const std::vector<std::string> typesB{"0 key 0x42 0x30 0", "50 key 0x42 0x30 2"};
    const struct {
        const char* name;
        std::uint32_t language;
        std::uint32_t word;
        std::vector<std::string> expected;
    } cases[] = {
        {"variant 1: 84 is slot 0", 1, 84, typesA},
        {"variant 2: 84 is slot 0", 2, 84, typesA},
        {"default variant: 84 is slot 29", 0, 84, typesB},
        {"unknown variant uses the default table", 9, 84, typesB},
        {"default variant: 21 is slot 0", 0, 21, typesA},
        {"word 0 runs no slot, not even one whose entry is 0", 0, 0, {}},
        {"a release without a held macro", 0, released(21), {}},
        {"a code no slot has", 0, 159, {}},
        {"all bits set", 0, 0xFFFFFFFF, {}},
        {"the toggle stop word without a toggle macro", 0, 0xFF97, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The dispatcher from the first case is still in use, so this also shows that the table is
        // chosen for each word and not once at construction.
        settings->Language = testCase.language;
        // The 500 ms tail gives late output time to appear, so that an empty expectation means
        // that nothing was sent.
        EXPECT_THAT(playFromNow({{0, testCase.word}}, 500), ElementsAreArray(testCase.expected));
    }
}

TEST_F(DispatcherTest, SingleKeyShiftIsSentAsThePlainShiftKey50MsApart) {
    // 0xA0 is the virtual key of the left Shift; the lines below show the general Shift code 0x10
    // in its place.
    assignSingleKey(0, 0xA0);
    EXPECT_THAT(play({{0, 21}}), ElementsAreArray({"0 key 0x10 0x2A 0", "50 key 0x10 0x2A 2"}));
}

TEST_F(DispatcherTest, EventsThatArriveDuringAFunctionAreHandledAfterItInOrder) {
    assignSingleKey(0, 'A');
    assignSingleKey(29, 'B');
    // A single key occupies the dispatcher for 100 ms, as it waits 50 ms after the press and again
    // after the release. The words from 10 and 20 therefore start at 100 and 200.
    EXPECT_THAT(play({{0, 21}, {10, 84}, {20, 21}}),
                ElementsAreArray({"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2", "100 key 0x42 0x30 0",
                                  "150 key 0x42 0x30 2", "200 key 0x41 0x1E 0", "250 key 0x41 0x1E 2"}));
}

TEST_F(DispatcherTest, DriverWordsAddAndDropTheTrayIconAndStartAndStopTheAutomaticSwitch) {
    // The switch timer ticks every 2000 ms. The word at 4500 stops it, and the 5000 ms tail would
    // show a tick at 6000 if it were still running.
    EXPECT_THAT(play({{0, 0xBD}, {4500, 0xBE}}, 5000),
                ElementsAreArray({"0 AddTrayIcon", "2000 timer 500", "4000 timer 500", "4500 DeleteTrayIcon"}));
    // play() takes absolute times, and the first call ended at 9500, so 10000 still lies ahead.
    // The restarted timer counts from there and ticks at 12000.
    EXPECT_THAT(play({{10000, 0xBD}}, 2000), ElementsAreArray({"10000 AddTrayIcon", "12000 timer 500"}));
}

TEST_F(DispatcherTest, WindowCommandsNeedTheWindowToAllowThemAndNeverTouchTheDesktop) {
    slot(0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MAX_WIN);
    slot(1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MIN_WIN);
    const std::uint32_t both = WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
    // The desktop case has both style bits set, so only its last field can hold the commands back.
    const struct {
        const char* name;
        std::optional<ForegroundInfo> window;
        std::vector<std::string> expected; // after MAX_WIN, then MIN_WIN
    } cases[] = {
        {"a window that allows both",
         ForegroundInfo{7, both, false},
         {"0 SendSysCommand 7 0xF030", "0 SendSysCommand 7 0xF020"}},
        {"a dialog without a maximise action", ForegroundInfo{7, WS_MINIMIZEBOX, false}, {"0 SendSysCommand 7 0xF020"}},
        {"a window that can only be maximised",
         ForegroundInfo{7, WS_MAXIMIZEBOX, false},
         {"0 SendSysCommand 7 0xF030"}},
        {"the desktop", ForegroundInfo{1, both, true}, {}},
        {"no foreground window", std::nullopt, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        foreground = testCase.window;
        // Both words have the same time and are handled in the order they were posted, which fixes
        // the order of the expected lines.
        EXPECT_THAT(playFromNow({{0, 21}, {0, 24}}), ElementsAreArray(testCase.expected));
    }
}

TEST_F(DispatcherTest, SearchDependsOnThePlatformVersion) {
    slot(0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::SEARCH);
    // This has to come before the first play, which builds the dispatcher. With class 7 the
    // function sends the Windows key with F, where class 6 sends the single key 0xAA.
    osVersionClass = 7;
    EXPECT_THAT(play({{0, 21}}),
                ElementsAreArray({"0 key 0x5B 0x00 1", "0 key 0x46 0x00 1", "0 key 0x46 0x00 3", "0 key 0x5B 0x00 3"}));
}

TEST_F(DispatcherTest, ProgramPathIsCutAtItsFieldWhenItHasNoTerminatingZero) {
    ButtonRecord& record = slot(0);
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::APP);
    std::fill(std::begin(record.ProgramPath), std::end(record.ProgramPath), u'x');
    // The title gets another letter, so that any text taken from it would show up in the opened
    // path.
    std::fill(std::begin(record.ProgramTitle), std::end(record.ProgramTitle), u'y');
    EXPECT_THAT(play({{0, 21}}), ElementsAreArray({"0 open " + std::string(TEXT_FIELD_UNITS, 'x')}));
}

TEST_F(DispatcherTest, AnEmptyProgramPathIsStillHandedToTheShellWhichRefusesIt) {
    slot(0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::APP);
    // The line ends after the space: the dispatcher passes the empty path on and does not filter
    // it out.
    EXPECT_THAT(play({{0, 21}}), ElementsAreArray({"0 open "}));
}

TEST_F(DispatcherTest, OfficeFunctionsDoNothingWhenTheProgramIsNotRegistered) {
    for (FunctionCode code :
         {FunctionCode::WORD, FunctionCode::EXCEL, FunctionCode::OUTLOOK, FunctionCode::POWERPOINT}) {
        // The in-memory registry holds no entries in this test, so the lookup of each program
        // finds nothing and no "open" line is written.
        slot(0).FunctionCode = static_cast<std::uint8_t>(code);
        EXPECT_THAT(playFromNow({{0, 21}}), IsEmpty());
    }
}

} // namespace
} // namespace vexa::test
