/*
 * Drives a held keyboard through a provider and stream ends that the test controls, so plugging,
 * typing and unplugging happen on demand. Keys that are not marked show up in sent(), while marked
 * ones arrive as device codes in m_words. Changes made through the provider take effect when
 * pump() runs. The tests follow the grab through its whole life: when it is taken, when it must
 * wait, and that no key stays down once it ends.
 */
#include "tests/keyboard/keyboard_fixture.h"

#include <algorithm>

namespace vexa::test {
namespace {

using driver::RELEASE_BIT;

class RealKeyboardTest : public HeldKeyboardTest {
protected:
    // Exactly one line must contain the text, so a message that is repeated fails just as a
    // missing one does.
    bool logged(const std::string& part) const {
        return std::ranges::count_if(
                   m_log, [&](const std::string& line) { return line.find(part) != std::string::npos; }) == 1;
    }
};

TEST_F(RealKeyboardTest, UnpluggedKeyboardLeavesNoKeyDownAndIsTakenAgainWhenItComesBack) {
    plugAndTake();
    mark({KEY_B});
    type({keyEvent(KEY_A, 1), keyEvent(KEY_B, 1), report()});
    // Each call of sent() gives only what came since the last one, which is why the check after
    // unplugging expects the release alone.
    EXPECT_EQ(keysOf(sent()), (std::vector<KeyValue>{{KEY_A, 1}}));

    m_provider.unplug(KEYBOARD.path);
    // Giving up the test's end of the key stream goes with the unplugging; the releases are looked
    // for only after the pump that follows.
    m_ends.keys.reset();
    pump();
    EXPECT_EQ(keysOf(sent()), (std::vector<KeyValue>{{KEY_A, 0}}));
    // The words were not cleared, so the press of B is still there before its release, which is
    // the same code with RELEASE_BIT added.
    EXPECT_EQ(m_words, (std::vector<std::uint32_t>{deviceCode(KEY_B), deviceCode(KEY_B) | RELEASE_BIT}));
    EXPECT_EQ(m_keyboard->holding(), nullptr);
    EXPECT_TRUE(logged("was unplugged"));

    plugAndTake();
    ASSERT_NE(m_keyboard->holding(), nullptr);
    EXPECT_TRUE(m_ends.state->grabbed);
    type({keyEvent(KEY_S, 1), keyEvent(KEY_S, 0), report()});
    EXPECT_EQ(keysOf(sent()), (std::vector<KeyValue>{{KEY_S, 1}, {KEY_S, 0}}));
}

// Backspace, Escape and Enter held together are the chord, and another held key such as A does not
// spoil it. All four keys are released when it strikes, in ascending key code: 1, 14, 28, 30. With
// everything marked nothing is sent on, and the same 4 presses and 4 releases make 8 words.
TEST_F(RealKeyboardTest, PanicChordGivesTheKeyboardBackAndEndsWhateverTheMask) {
    struct Row {
        const char* name;
        bool everythingMarked;
        std::vector<KeyValue> sent;
        std::size_t words;
    };
    const Row rows[] = {
        {"nothing marked",
         false,
         {{KEY_A, 1},
          {KEY_BACKSPACE, 1},
          {KEY_ESC, 1},
          {KEY_ENTER, 1},
          {KEY_ESC, 0},
          {KEY_BACKSPACE, 0},
          {KEY_ENTER, 0},
          {KEY_A, 0}},
         0},
        {"everything marked", true, {}, 8},
    };
    for (const Row& row : rows) {
        newKeyboard();
        plugAndTake();
        if (row.everythingMarked) {
            markEverything();
        }
        type({keyEvent(KEY_A, 1), keyEvent(KEY_BACKSPACE, 1), keyEvent(KEY_ESC, 1), report()});
        // Two keys of the chord are not enough to end the driver.
        EXPECT_FALSE(m_keyboard->endRequested()) << row.name;
        type({keyEvent(KEY_ENTER, 1), report()});
        EXPECT_TRUE(m_keyboard->endRequested()) << row.name;
        EXPECT_FALSE(m_ends.state->grabbed) << row.name;
        EXPECT_EQ(m_keyboard->holding(), nullptr) << row.name;
        EXPECT_EQ(keysOf(sent()), row.sent) << row.name;
        EXPECT_EQ(m_words.size(), row.words) << row.name;
        EXPECT_TRUE(logged("the driver ends")) << row.name;
        m_words.clear();
        // Without this the second row would find the ending message twice, and logged() wants it
        // once.
        m_log.clear();
        m_provider.unplug(KEYBOARD.path);
    }
}

TEST_F(RealKeyboardTest, TheEndOfTheDriverReleasesHeldKeysAndGivesTheKeyboardBack) {
    plugAndTake();
    type({keyEvent(KEY_LEFTSHIFT, 1), keyEvent(KEY_A, 1), keyEvent(KEY_A, 0), report()});
    // Takes the presses away, so that only what the destruction sends is compared below. A is
    // already up and must not be released again.
    sent();
    m_keyboard.reset();
    EXPECT_EQ(keysOf(sent()), (std::vector<KeyValue>{{KEY_LEFTSHIFT, 0}}));
    EXPECT_FALSE(m_ends.state->grabbed);
}

TEST_F(RealKeyboardTest, LightsTheSystemSetsGoBackToTheKeyboard) {
    plugAndTake();
    // The report closes the batch but is no light itself, so just the two LED changes arrive.
    const std::vector<input_event> lights = {{{}, EV_LED, LED_CAPSL, 1}, {{}, EV_LED, LED_NUML, 0}, report()};
    ASSERT_TRUE(platform::writeRecords(m_ends.lights.get(), lights));
    pump();
    EXPECT_EQ(m_ends.state->lights,
              (std::vector<std::pair<std::uint16_t, std::int32_t>>{{LED_CAPSL, 1}, {LED_NUML, 0}}));
}

TEST_F(RealKeyboardTest, KeysHeldWhenTheKeyboardIsFoundAreLetGoBeforeItIsGrabbed) {
    // The Enter that started the driver: the system saw it go down, so it must see it come up.
    plugAndTake({KEY_ENTER});
    EXPECT_FALSE(m_ends.state->grabbed);
    // Value 2 is the auto-repeat of a held key and must not pass for its release.
    type({keyEvent(KEY_ENTER, 2), report()});
    EXPECT_FALSE(m_ends.state->grabbed);
    type({keyEvent(KEY_ENTER, 0), report()});
    EXPECT_TRUE(m_ends.state->grabbed);
    type({keyEvent(KEY_A, 1), keyEvent(KEY_A, 0), report()});
    // This is the first look at what was sent, so it also shows that neither the repeat nor the
    // release of Enter was typed a second time.
    EXPECT_EQ(keysOf(sent()), (std::vector<KeyValue>{{KEY_A, 1}, {KEY_A, 0}}));
}

TEST_F(RealKeyboardTest, AKeyboardThatCannotBeTakenIsNamedOnceAndTakenWhenItCan) {
    const std::string problem = "no access to /dev/input/event7 (Vexa Keyboard): join the input group";
    m_provider.refuse(KEYBOARD.path, problem);
    EXPECT_FALSE(m_keyboard->take());
    EXPECT_TRUE(logged("no keyboard \"Vexa\" (a USB keyboard) is plugged in"));
    m_provider.plug(KEYBOARD);
    pump();
    // A further attempt fails for the same reason, yet the problem may stand in the log only once.
    EXPECT_FALSE(m_keyboard->take());
    EXPECT_EQ(m_keyboard->holding(), nullptr);
    EXPECT_TRUE(logged(problem));

    // An empty problem lifts the refusal, and the next pump takes the keyboard without another
    // call of take().
    m_provider.refuse(KEYBOARD.path, "");
    pump();
    ASSERT_NE(m_keyboard->holding(), nullptr);
    EXPECT_TRUE(logged("took the keyboard \"Vexa Keyboard\" (/dev/input/event7)"));
}

TEST_F(RealKeyboardTest, AKeyboardAnotherProgramHoldsIsLeftToIt) {
    m_provider.plug(KEYBOARD, {}, true);
    pump();
    EXPECT_EQ(m_keyboard->holding(), nullptr);
    EXPECT_TRUE(logged("another program holds the keyboard \"Vexa Keyboard\""));
}

} // namespace
} // namespace vexa::test
