/*
 * Drives MacroEditing without any window: a ButtonRecord is loaded, edits or keystrokes are
 * applied, and the resulting events, selection and warning are compared. Event lists are written
 * as text, which parse() turns into events, recordOf() packs into a record and show() writes back
 * from the editor, so a table row reads as before and after. Recording tests pass their own
 * millisecond times, which makes the pauses exact. Tables use a new editor for each row, because
 * the full warning and the keys held down are remembered between calls.
 */
#include "workbench/editors/macro_editing.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vexa {
namespace {

// Events written as "A+" (press of key 'A'), "A-" (its release), "#1+" (press of code 1, the left mouse
// button) and "150ms" (a pause of 3 units).
std::vector<MacroEvent> parse(const std::string& text) {
    std::vector<MacroEvent> events;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word.ends_with("ms")) {
            // stoi reads the leading digits and stops at "ms". Pauses are stored in units of 50
            // ms, so "150ms" becomes 150 / 50 = 3. The unit count has to fit a byte, so 12750ms
            // (255 units) is the longest pause that can be written, and a remainder below 50 is
            // dropped.
            events.push_back({DELAY_KEY, static_cast<std::uint8_t>(std::stoi(word) / 50)});
        } else {
            // For "#4-" the number is read from "4-", where stoi stops at the sign. Otherwise the
            // first character itself is the key code, so letters must be upper case to match 'A'
            // and the like.
            const std::uint8_t key = word[0] == '#' ? static_cast<std::uint8_t>(std::stoi(word.substr(1)))
                                                    : static_cast<std::uint8_t>(word[0]);
            // Only a closing '-' makes a release; a word with any other ending counts as a press.
            events.push_back({key, static_cast<std::uint8_t>(word.back() == '-' ? 1 : 0)});
        }
    }
    return events;
}

// Writes the editor's list in the notation parse() reads, so that a failed comparison shows both
// lists in the same form. An empty list gives an empty string.
std::string show(const MacroEditing& editing) {
    std::string text;
    for (int index = 0; index < editing.count(); ++index) {
        const MacroEvent& event = editing.event(index);
        text += text.empty() ? "" : " ";
        if (event.Key == DELAY_KEY) {
            // The product is computed as int, so the longest pause, 255 * 50 = 12750, does not
            // wrap in the byte.
            text += std::to_string(event.Value * 50) + "ms";
        } else {
            // Codes below 8 have no printable character and are written as numbers, such as "#1"
            // for the left button.
            text += event.Key < 8 ? "#" + std::to_string(event.Key) : std::string(1, static_cast<char>(event.Key));
            text += event.Value != 0 ? "-" : "+";
        }
    }
    return text;
}

// The record starts zeroed, so pauses are not recorded and entries beyond the count are empty
// unless a test sets them. The events must fit the record's array, since the copy has no bound of
// its own.
ButtonRecord recordOf(const std::vector<MacroEvent>& events) {
    ButtonRecord record{};
    record.EventCount = static_cast<std::uint16_t>(events.size());
    std::copy(events.begin(), events.end(), record.Events);
    return record;
}

// `count` presses of 'A'.
ButtonRecord filled(int count) {
    return recordOf(std::vector<MacroEvent>(static_cast<std::size_t>(count), MacroEvent{'A', 0}));
}

using Command = std::function<MacroEditResult(MacroEditing&, const std::vector<int>&)>;

// These wrappers give the five edits one signature, so a table row can name its edit and the loop
// can run it on the editor it has just made.
const Command UP = [](MacroEditing& e, const std::vector<int>& s) { return e.up(s); };
const Command DOWN = [](MacroEditing& e, const std::vector<int>& s) { return e.down(s); };
const Command COPY = [](MacroEditing& e, const std::vector<int>& s) { return e.copy(s); };
const Command ADDDELAY = [](MacroEditing& e, const std::vector<int>& s) { return e.addDelay(s); };
const Command DELETE = [](MacroEditing& e, const std::vector<int>& s) { return e.remove(s); };

// One row of the table. The last two members have defaults, so a row names them only when it
// expects a warning or needs another pause step. Both selections may be listed in any order,
// because the loop sorts them.
struct EditCase {
    const char* name;
    std::string before;
    std::vector<int> selection;
    Command command;
    std::string after;
    std::vector<int> selectionAfter;
    MacroWarning warning = MacroWarning::NONE;
    std::uint8_t pauseStep = 1;
};

TEST(MacroEditing, EditingCommands) {
    // A selected line at the edge blocks the whole UP or DOWN; otherwise {1, 3} in A B C D swaps
    // two pairs and gives B A D C. ADDDELAY caps at 127 units: 6300ms is 126 units, and a step of
    // 4 ends at 127, not 130, while 10000ms (200 units) stays as recorded. DELETE of a pause
    // behind a key only zeroes it. After deleting one line, the same position stays selected if a
    // line is left there; after several, nothing is.
    const std::vector<EditCase> cases = {
        {"UP with the first line selected changes nothing", "A+ B+ C+", {0, 2}, UP, "A+ B+ C+", {0, 2}},
        {"UP moves each selected line", "A+ B+ C+ D+", {1, 3}, UP, "B+ A+ D+ C+", {0, 2}},
        {"UP moves a block", "A+ B+ C+", {1, 2}, UP, "B+ C+ A+", {0, 1}},
        {"UP with nothing selected", "A+ B+", {}, UP, "A+ B+", {}},
        {"DOWN with the last line selected changes nothing", "A+ B+ C+", {0, 2}, DOWN, "A+ B+ C+", {0, 2}},
        {"DOWN moves a block", "A+ B+ C+", {0, 1}, DOWN, "C+ A+ B+", {1, 2}},
        {"COPY appends the selected events in order", "A+ B+ C+", {2, 0}, COPY, "A+ B+ C+ A+ C+", {0, 2, 3, 4}},
        {"ADDDELAY on a key followed by a pause lengthens that pause",
         "A+ 100ms A-",
         {0},
         ADDDELAY,
         "A+ 150ms A-",
         {0}},
        {"ADDDELAY on a pause lengthens it", "A+ 100ms", {1}, ADDDELAY, "A+ 150ms", {1}},
        {"ADDDELAY on a key inserts the pause step after it",
         "A+ A-",
         {0},
         ADDDELAY,
         "A+ 200ms A-",
         {0},
         MacroWarning::NONE,
         4},
        {"ADDDELAY stops at 127 units", "A+ 6300ms", {1}, ADDDELAY, "A+ 6350ms", {1}, MacroWarning::NONE, 4},
        {"ADDDELAY never shortens a longer recorded pause", "A+ 10000ms", {1}, ADDDELAY, "A+ 10000ms", {1}},
        {"ADDDELAY with two lines asks for one", "A+ A-", {0, 1}, ADDDELAY, "A+ A-", {0, 1}, MacroWarning::SELECT_ONE},
        {"ADDDELAY without selection lengthens a last pause", "A+ 50ms", {}, ADDDELAY, "A+ 100ms", {}},
        {"ADDDELAY without selection appends a pause", "A+", {}, ADDDELAY, "A+ 50ms", {}},
        {"ADDDELAY on an empty list adds the first event", "", {}, ADDDELAY, "50ms", {}},
        {"DELETE of a pause after a key leaves 0ms", "A+ 100ms A-", {1}, DELETE, "A+ 0ms A-", {1}},
        {"DELETE of a pause after a pause removes it", "A+ 100ms 50ms", {2}, DELETE, "A+ 100ms", {}},
        {"DELETE of a leading pause removes it", "100ms A+", {0}, DELETE, "A+", {0}},
        {"DELETE of a key removes the pause after it", "A+ 100ms A-", {0}, DELETE, "A-", {0}},
        {"DELETE of several lines", "A+ 100ms B+ 50ms B-", {0, 2}, DELETE, "B-", {}},
        {"DELETE of a key and its pause together", "A+ 100ms B+", {0, 1}, DELETE, "B+", {}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroEditing editing;
        editing.load(recordOf(parse(c.before)));
        editing.setPauseStep(c.pauseStep);
        std::vector<int> selection = c.selection;
        // The edit is handed ascending line numbers whatever the row says, so COPY with {2, 0}
        // receives {0, 2} and appends A before C.
        std::sort(selection.begin(), selection.end());
        const MacroEditResult result = c.command(editing, selection);
        EXPECT_EQ(show(editing), c.after);
        std::vector<int> expected = c.selectionAfter;
        std::sort(expected.begin(), expected.end());
        std::vector<int> actual = result.selection;
        // Only the set of selected lines matters here, not the order in which the edit returns
        // them.
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(result.warning, c.warning);
    }
}

// A copy may fill the list up to 255 events: 253 + 2 passes, 255 + 1 is refused as a whole. The
// 256th entry can still be taken by a pause. The warning is given at the first refusal after a
// load and then stays silent.
TEST(MacroEditing, TheFullWarningComesOncePerLoadingAndNothingGoesBeyond256) {
    MacroEditing editing;
    editing.load(filled(253));
    EXPECT_EQ(editing.copy({0, 1}).warning, MacroWarning::NONE) << "255 events leave one free";
    EXPECT_EQ(editing.count(), 255);
    EXPECT_EQ(editing.copy({0}).warning, MacroWarning::MACRO_FULL);
    EXPECT_EQ(editing.count(), 255);
    EXPECT_EQ(editing.addDelay({0}).warning, MacroWarning::NONE) << "the last entry takes a pause";
    EXPECT_EQ(editing.count(), 256);
    EXPECT_EQ(editing.addDelay({2}).warning, MacroWarning::NONE) << "warned already";
    EXPECT_EQ(editing.addDelay({}).warning, MacroWarning::NONE) << "the last event is no pause";
    EXPECT_EQ(editing.count(), 256);

    // Loading makes the warning available again, so the first refusal on this full list reports
    // it.
    editing.load(filled(256));
    EXPECT_EQ(editing.addDelay({}).warning, MacroWarning::MACRO_FULL);
    EXPECT_EQ(editing.count(), 256);
}

// selectAll() takes no selection and alternates between every line and none. The call on the empty
// list must not use up a turn, or the first call after loading would return nothing.
TEST(MacroEditing, SelectTogglesAllLinesAndSelDelayThePauses) {
    MacroEditing editing;
    EXPECT_TRUE(editing.selectAll().selection.empty()) << "an empty list";
    editing.load(recordOf(parse("A+ 100ms A- 50ms")));
    EXPECT_EQ(editing.selectAll().selection, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(editing.selectAll().selection.empty());
    EXPECT_EQ(editing.selectPauses({0}).selection, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(editing.selectPauses({0, 1, 2, 3}).selection, (std::vector<int>{0, 2})) << "other lines keep theirs";
}

// A key as the hook reports it. The times are absolute, and only their differences matter to the
// recorder. Bit 0x80 in the flags marks a release.
struct Keystroke {
    std::uint64_t ms;
    std::uint32_t code;
    std::uint32_t flags;
};

// Records `keys` with pauses recorded or not, and returns the recorder's answers.
std::vector<int> recordKeys(MacroEditing& editing, bool withPauses, const std::vector<Keystroke>& keys) {
    ButtonRecord record{};
    record.RecordDelays = withPauses ? 1 : 0;
    // The load must come before the start, because it brings the RecordDelays setting the recorder
    // follows. The answers hold 1 for a keystroke that was taken and 0 for one ignored; a pause
    // stored in front of a key does not raise the number.
    editing.load(record);
    editing.startRecording();
    std::vector<int> answers;
    for (const Keystroke& key : keys) {
        answers.push_back(editing.record(key.code, key.flags, key.ms).result);
    }
    return answers;
}

TEST(MacroEditing, Recorder) {
    struct Case {
        const char* name;
        bool withPauses;
        std::vector<Keystroke> keys;
        std::string events;
        std::vector<int> answers;
    };
    // Pauses are whole units, at least one: 10 ms becomes 50ms, and 120 ms becomes 2 units, or
    // 100ms. A gap of 20000 ms would be 400 units and is held at 255, or 12750ms. Of code 0x141
    // the low byte 0x41 remains, which is 'A'. An ignored keystroke leaves no pause behind either.
    const std::vector<Case> cases = {
        {"without pauses only keys", false, {{0, 'A', 0}, {900, 'A', 0x80}, {5000, 'B', 0}}, "A+ A- B+", {1, 1, 1}},
        {"a held key's repeats are ignored",
         false,
         {{0, 'A', 0}, {660, 'A', 0}, {700, 'A', 0}, {720, 'A', 0x80}},
         "A+ A-",
         {1, 0, 0, 1}},
        {"pauses of at least one unit between events",
         true,
         {{1000, 'A', 0}, {1010, 'A', 0x80}, {1130, 'B', 0}, {1180, 'B', 0x80}},
         "A+ 50ms A- 100ms B+ 50ms B-",
         {1, 1, 1, 1}},
        {"a pause beyond 255 units is stored as 255", true, {{0, 'A', 0}, {20000, 'A', 0x80}}, "A+ 12750ms A-", {1, 1}},
        {"any flags with 0x80 are a release", false, {{0, 'A', 0x01}, {10, 'A', 0x81}}, "A+ A-", {1, 1}},
        {"the high bits of a code are dropped", false, {{0, 0x141, 0}}, "A+", {1}},
        {"code 0xFF would read as a pause and is ignored", true, {{0, 'A', 0}, {100, 0xFF, 0}}, "A+", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroEditing editing;
        EXPECT_EQ(recordKeys(editing, c.withPauses, c.keys), c.answers);
        EXPECT_EQ(show(editing), c.events);
    }
}

// Starting drops the loaded events, while stopping keeps what was recorded. Keys that come before
// the start or after the stop answer 0 and leave the list alone.
TEST(MacroEditing, RecorderIgnoresKeysWhileStoppedAndStartsEmpty) {
    MacroEditing editing;
    editing.load(recordOf(parse("A+ A-")));
    EXPECT_EQ(editing.record('B', 0, 0).result, 0);
    editing.startRecording();
    EXPECT_EQ(show(editing), "");
    editing.record('B', 0, 0);
    editing.stopRecording();
    EXPECT_EQ(editing.record('C', 0, 10).result, 0);
    EXPECT_EQ(show(editing), "B+");
}

TEST(MacroEditing, ThePauseThatTakesTheLastEntryLeavesNoRoomForTheKey) {
    // The 255 loaded presses vanish when recording starts; what this record contributes is the
    // RecordDelays setting.
    ButtonRecord record = filled(255);
    record.RecordDelays = 1;
    MacroEditing editing;
    editing.load(record);
    editing.startRecording();
    for (int i = 0; i < 128; ++i) {
        // Press and release alternate, since a second press without a release would be ignored as
        // a repeat. The 128 keys with a pause before each but the first make 128 + 127 = 255
        // events.
        editing.record('A', i % 2 == 0 ? 0 : 0x80, 0);
    }
    ASSERT_EQ(editing.count(), 255) << "no time passed, so each pause is one unit";
    // One entry is free and the key needs two, a pause and itself. The pause goes into index 255,
    // the key is lost, and the call reports one appended event with the warning.
    const MacroRecordResult last = editing.record('B', 0, 400);
    EXPECT_EQ(last.appended, 1);
    EXPECT_EQ(last.warning, MacroWarning::MACRO_FULL);
    EXPECT_EQ(editing.count(), 256);
    EXPECT_EQ(editing.event(255).Key, DELAY_KEY);
    EXPECT_EQ(editing.record('C', 0, 500).warning, MacroWarning::NONE) << "warned once";
}

TEST(MacroEditing, MousePicturesPressThenRelease) {
    ButtonRecord record{};
    MacroEditing editing;
    editing.load(record);
    editing.startRecording();
    // The argument is the button's index, not its code: 0 records code 1 and 2 records code 4.
    // Each button's clicks alternate between press and release, independently of the others. The
    // times leave no trace, as this record does not ask for pauses.
    editing.clickMouseButton(0, 0);
    EXPECT_TRUE(editing.mouseButtonHeld(0));
    editing.clickMouseButton(2, 10);
    editing.clickMouseButton(0, 20);
    EXPECT_FALSE(editing.mouseButtonHeld(0));
    EXPECT_TRUE(editing.mouseButtonHeld(2));
    EXPECT_EQ(show(editing), "#1+ #4+ #1-");
}

TEST(MacroEditing, BadRecordsOpenWithinTheCapacity) {
    ButtonRecord record = filled(256);
    // The count is raised afterwards, because filled(300) would copy past the record's array. The
    // editor must hold to 256 whatever count it is given.
    record.EventCount = 300;
    record.Events[0] = {DELAY_KEY, 0};
    record.Events[1] = {0xE8, 7};
    MacroEditing editing;
    editing.load(record);
    EXPECT_EQ(editing.count(), 256);
    EXPECT_EQ(macroEventLine(editing.event(0)), u"0ms");
    // Any value other than 0 reads as a release, here 7. The name shown for the key is left open.
    EXPECT_TRUE(macroEventLine(editing.event(1)).ends_with(u" Release"));
    editing.copy({0});
    // The last event is a press, so a pause would need a new entry, and the full list must stay at
    // 256.
    editing.addDelay({});
    EXPECT_EQ(editing.count(), 256);
}

// For keys the value selects Press or Release; for a pause it is the length, 127 * 50 = 6350.
TEST(MacroEditing, Lines) {
    EXPECT_EQ(macroEventLine({'A', 0}), u"A Press");
    EXPECT_EQ(macroEventLine({0x01, 1}), u"Left Button Release");
    EXPECT_EQ(macroEventLine({DELAY_KEY, 127}), u"6350ms");
}

} // namespace
} // namespace vexa
