/*
 * Checks how SingleKeyCapture settles on one key when several are offered, and how the store
 * functions turn a ButtonRecord over to another editor. Each capture case offers codes in turn,
 * compares every outcome and finally the code held. The outcomes depend on what came before, such
 * as a question already asked, so the order of the offers is part of each case.
 */
#include "workbench/editors/editor_records.h"
#include "workbench/editors/single_key_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa {
namespace {

using Outcome = SingleKeyCapture::Outcome;

// Names for the `released` argument, so that the rows below read as key movements.
constexpr bool PRESS = false;
constexpr bool RELEASE = true;

struct Offer {
    std::uint32_t code;
    bool released;
    Outcome outcome;
    // The user confirms the question this offer raises.
    bool confirm = false;
};

TEST(SingleKeyCapture, CaptureRules) {
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        std::uint8_t captured;
    };
    // The question is asked once: after 'A', pressing 'B' asks and 'A' stays captured. From then
    // on another key replaces it without asking, whether or not 'B' was confirmed. While 'B'
    // waits, its repeats and its release are ignored, but a new press after the release is taken.
    // Code 0x141 keeps its low byte 0x41 and so matches 'A'.
    const std::vector<Case> cases = {
        {"the same key pressed and released again and again",
         {{'A', PRESS, Outcome::TAKEN}, {'A', RELEASE, Outcome::TAKEN}, {'A', PRESS, Outcome::TAKEN}},
         'A'},
        {"a second key asks, a third is taken unconfirmed",
         {{'A', PRESS, Outcome::TAKEN},
          {'B', PRESS, Outcome::ASK_TO_REPLACE},
          {'C', PRESS, Outcome::TAKEN_WITHOUT_ASKING}},
         'C'},
        {"a confirmed second key, then a third taken without asking",
         {{'A', PRESS, Outcome::TAKEN},
          {'B', PRESS, Outcome::ASK_TO_REPLACE, true},
          {'B', RELEASE, Outcome::IGNORED},
          {'C', RELEASE, Outcome::TAKEN_WITHOUT_ASKING}},
         'C'},
        {"the repeats and release of the key asked about wait for the answer",
         {{'A', PRESS, Outcome::TAKEN},
          {'B', PRESS, Outcome::ASK_TO_REPLACE},
          {'B', PRESS, Outcome::IGNORED},
          {'B', RELEASE, Outcome::IGNORED}},
         'A'},
        {"pressed again after the question, the second key is taken",
         {{'A', PRESS, Outcome::TAKEN},
          {'B', PRESS, Outcome::ASK_TO_REPLACE},
          {'B', RELEASE, Outcome::IGNORED},
          {'B', PRESS, Outcome::TAKEN_WITHOUT_ASKING}},
         'B'},
        {"a lone modifier by its side", {{0xA0, PRESS, Outcome::TAKEN}, {0xA0, RELEASE, Outcome::TAKEN}}, 0xA0},
        {"only the low 8 bits count", {{0x141, PRESS, Outcome::TAKEN}, {'A', RELEASE, Outcome::TAKEN}}, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleKeyCapture capture;
        for (const Offer& offer : c.offers) {
            EXPECT_EQ(capture.offer(offer.code, offer.released), offer.outcome) << "code 0x" << std::hex << offer.code;
            if (offer.confirm) {
                // The answer is given between two offers, since the outcome of the next one may
                // depend on it.
                capture.confirm(offer.code);
            }
        }
        EXPECT_EQ(capture.captured(), c.captured);
    }
}

TEST(SingleKeyCapture, ShowingAgainForgetsKeyAndQuestion) {
    SingleKeyCapture capture;
    capture.offer('A', PRESS);
    capture.offer('B', PRESS);
    capture.confirm('B');
    capture.reset();
    EXPECT_EQ(capture.captured(), 0);
    EXPECT_FALSE(capture.warned());
    EXPECT_FALSE(capture.confirmed());
    // Without the reset, this release of the confirmed key would be ignored. Now it is the first
    // key offered, and a release alone is enough to capture it.
    EXPECT_EQ(capture.offer('B', RELEASE), Outcome::TAKEN) << "nothing is waiting for an answer any more";
    EXPECT_EQ(capture.offer('D', PRESS), Outcome::ASK_TO_REPLACE);
}

TEST(EditorRecords, EachEditorReplacesTheWholeRecord) {
    ButtonRecord record{};
    record.EventCount = 3;
    record.ProgramPath[0] = u'x';
    storeSingleKey(record, 0xA5);
    EXPECT_EQ(record.FunctionCode, 1);
    EXPECT_EQ(record.Events[0].Key, 0xA5);
    // The single key sits in the first event entry but is not counted as a macro event, so the
    // count goes from 3 to 0.
    EXPECT_EQ(record.EventCount, 0);
    EXPECT_EQ(record.ProgramPath[0], 0);

    storeMouseFunction(record, FunctionCode::SCROLL_DOWN);
    EXPECT_EQ(record.FunctionCode, 25);
    // The key stored above must not survive the change to a mouse function.
    EXPECT_EQ(record.Events[0].Key, 0);

    ButtonRecord macro{};
    macro.EventCount = 2;
    macro.Events[1] = {'A', 1};
    macro.Events[2] = {'B', 0}; // left over beyond the count
    macro.RepeatMode = 2;
    macro.ProgramPath[0] = u'x'; // taken over from a program-launch function
    // Only the counted entries 0 and 1 are taken over; entry 2 and the program path end up empty
    // even though the source has both.
    storeMacro(record, macro);
    EXPECT_EQ(record.FunctionCode, 2);
    EXPECT_EQ(record.EventCount, 2);
    EXPECT_EQ(record.RepeatMode, 2u);
    EXPECT_EQ(record.Events[1].Value, 1);
    EXPECT_EQ(record.Events[2].Key, 0);
    EXPECT_EQ(record.ProgramPath[0], 0);
}

} // namespace
} // namespace vexa
