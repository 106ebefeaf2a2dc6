#include "tests/keyboard/keyboard_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vexa::test {
namespace {

using driver::RELEASE_BIT;

// Holds the Linux key code; run() turns it into the device code and adds RELEASE_BIT for a
// release.
struct Word {
    std::uint16_t key;
    bool released;
};

// `sent` lists key events only, as keysOf drops the reports between them.
struct Case {
    const char* name;
    std::vector<std::function<void(HeldKeyboardTest&)>> steps;
    std::vector<KeyValue> sent;
    std::vector<Word> words;
};

class KeyRelayTest : public HeldKeyboardTest {
protected:
    // The rows share one fixture, so the mask and the keys held carry over from one row to the
    // next. Each row after the first therefore sets the mask it needs before it types, and leaves
    // no key down.
    void run(const Case& row) {
        for (const auto& step : row.steps) {
            step(*this);
        }
        std::vector<std::uint32_t> expected;
        for (const Word& word : row.words) {
            expected.push_back(deviceCode(word.key) | (word.released ? RELEASE_BIT : 0));
        }
        EXPECT_EQ(keysOf(sent()), row.sent) << row.name;
        EXPECT_EQ(m_words, expected) << row.name;
        // Only the words need clearing, as sent() has already taken its events off the socket.
        m_words.clear();
    }
};

// The steps of a case: what the person does on the keyboard, and what Lookout does with the device.
namespace step {

// The value of a key event is 1 for a press, 0 for a release and 2 for a repeat; a report follows
// each, as from a real keyboard.
auto press(std::uint16_t key) {
    return [key](HeldKeyboardTest& test) { test.type({keyEvent(key, 1), report()}); };
}
auto release(std::uint16_t key) {
    return [key](HeldKeyboardTest& test) { test.type({keyEvent(key, 0), report()}); };
}
auto repeat(std::uint16_t key) {
    return [key](HeldKeyboardTest& test) { test.type({keyEvent(key, 2), report()}); };
}
// The keys are captured by value, since the step runs long after this call has returned.
auto mark(std::vector<std::uint16_t> keys) {
    return [keys](HeldKeyboardTest& test) { test.mark(keys); };
}
auto markEverything() {
    return [](HeldKeyboardTest& test) { test.markEverything(); };
}
auto lock() {
    return [](HeldKeyboardTest& test) { test.lock(); };
}
auto unlock() {
    return [](HeldKeyboardTest& test) { test.unlock(); };
}

} // namespace step

TEST_F(KeyRelayTest, KeysGoToTheReaderOrTheVirtualKeyboardAndTheirReleasesFollowThem) {
    plugAndTake();
    // The locked row shows the rule that a release follows its press. The first press of A becomes
    // a word, so its release after the lock goes nowhere. The next press and repeat are sent as 1
    // and 2, and although the device is open again by then, the release is sent as 0. The last
    // stroke gives two words, so the mask outlives the lock. Repeats of a marked key add no word.
    const Case cases[] = {
        {"unmarked keys pass, in order",
         {step::press(KEY_A), step::press(KEY_S), step::release(KEY_A), step::release(KEY_S)},
         {{KEY_A, 1}, {KEY_S, 1}, {KEY_A, 0}, {KEY_S, 0}},
         {}},
        {"marked keys become words, in order, beside the keys that pass",
         {step::mark({KEY_A, KEY_D}), step::press(KEY_A), step::press(KEY_S), step::press(KEY_D), step::release(KEY_A),
          step::release(KEY_S), step::release(KEY_D)},
         {{KEY_S, 1}, {KEY_S, 0}},
         {{KEY_A, false}, {KEY_D, false}, {KEY_A, true}, {KEY_D, true}}},
        {"repeats go where the press went",
         {step::mark({KEY_A}), step::press(KEY_A), step::repeat(KEY_A), step::press(KEY_S), step::repeat(KEY_S),
          step::repeat(KEY_S), step::release(KEY_S), step::repeat(KEY_A), step::release(KEY_A)},
         {{KEY_S, 1}, {KEY_S, 2}, {KEY_S, 2}, {KEY_S, 0}},
         {{KEY_A, false}, {KEY_A, true}}},
        {"a key held while the mask marks it is repeated and released on the virtual keyboard",
         {step::mark({}), step::press(KEY_A), step::mark({KEY_A}), step::repeat(KEY_A), step::release(KEY_A)},
         {{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 0}},
         {}},
        {"a key held while the mask lets it go is released to the reader",
         {step::mark({KEY_A}), step::press(KEY_A), step::mark({}), step::repeat(KEY_A), step::release(KEY_A)},
         {},
         {{KEY_A, false}, {KEY_A, true}}},
        {"locked, marked keys type by themselves; a key reported before is let go silently",
         {step::mark({KEY_A}), step::press(KEY_A), step::lock(), step::release(KEY_A), step::press(KEY_A),
          step::repeat(KEY_A), step::unlock(), step::release(KEY_A), step::press(KEY_A), step::release(KEY_A)},
         {{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 0}},
         {{KEY_A, false}, {KEY_A, false}, {KEY_A, true}}},
        {"keys the picture does not have pass even when everything is marked",
         {step::markEverything(), step::press(KEY_MUTE), step::press(KEY_F13), step::release(KEY_F13),
          step::release(KEY_MUTE), step::press(KEY_Q), step::release(KEY_Q)},
         {{KEY_MUTE, 1}, {KEY_F13, 1}, {KEY_F13, 0}, {KEY_MUTE, 0}},
         {{KEY_Q, false}, {KEY_Q, true}}},
        {"a release whose press came before the keyboard was taken goes nowhere",
         {step::mark({}), step::release(KEY_W), step::release(KEY_HOME)},
         {},
         {}},
    };
    for (const Case& row : cases) {
        run(row);
    }
}

// The hot key Lookout asked for is reported as its own word at each press and repeat, and its key goes
// nowhere else; its modifiers, and the key with other modifiers, are ordinary keys.
TEST_F(KeyRelayTest, TheReadersHotKeyIsReportedAndItsKeySwallowed) {
    plugAndTake();
    const auto hotKey = [](std::uint8_t modifiers, std::uint16_t key) {
        return [=](HeldKeyboardTest& test) { ASSERT_TRUE(test.setHotKey(modifiers, key)); };
    };
    const std::uint32_t key = 0;
    const struct {
        const char* name;
        std::vector<std::function<void(HeldKeyboardTest&)>> steps;
        std::vector<KeyValue> sent;
        std::vector<std::uint32_t> words; // `key` stands for the device code of KEY_A, pressed
    } cases[] = {
        {"Shift+Esc: the modifier passes, the key becomes the hot key",
         {hotKey(HOT_KEY_MOD_SHIFT, KEY_ESC), step::press(KEY_LEFTSHIFT), step::press(KEY_ESC), step::repeat(KEY_ESC),
          step::release(KEY_ESC), step::release(KEY_LEFTSHIFT)},
         {{KEY_LEFTSHIFT, 1}, {KEY_LEFTSHIFT, 0}},
         {EVENT_HOT_KEY, EVENT_HOT_KEY}},
        {"either side's modifier counts; the key alone or with more modifiers is a key",
         {hotKey(HOT_KEY_MOD_CONTROL | HOT_KEY_MOD_ALT, KEY_Q), step::press(KEY_Q), step::release(KEY_Q),
          step::press(KEY_RIGHTCTRL), step::press(KEY_LEFTALT), step::press(KEY_Q), step::release(KEY_Q),
          step::press(KEY_LEFTSHIFT), step::press(KEY_Q), step::release(KEY_Q), step::release(KEY_LEFTSHIFT),
          step::release(KEY_LEFTALT), step::release(KEY_RIGHTCTRL)},
         {{KEY_Q, 1},
          {KEY_Q, 0},
          {KEY_RIGHTCTRL, 1},
          {KEY_LEFTALT, 1},
          {KEY_LEFTSHIFT, 1},
          {KEY_Q, 1},
          {KEY_Q, 0},
          {KEY_LEFTSHIFT, 0},
          {KEY_LEFTALT, 0},
          {KEY_RIGHTCTRL, 0}},
         {EVENT_HOT_KEY}},
        {"a key the hot key takes over while it is down is released where it went",
         {hotKey(0, KEY_F13), step::press(KEY_F12), hotKey(0, KEY_F12), step::release(KEY_F12)},
         {{KEY_F12, 1}, {KEY_F12, 0}},
         {}},
        {"the hot key comes before a marked key's word",
         {step::mark({KEY_A}), hotKey(0, KEY_A), step::press(KEY_A), step::release(KEY_A), hotKey(0, 0),
          step::press(KEY_A)},
         {},
         {EVENT_HOT_KEY, key}},
        {"released with the device, the hot key is a key again",
         {hotKey(0, KEY_F12), step::lock(), step::unlock(), step::press(KEY_F12), step::release(KEY_F12)},
         {{KEY_F12, 1}, {KEY_F12, 0}},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        for (const auto& step : row.steps) {
            step(*this);
        }
        std::vector<std::uint32_t> expected = row.words;
        std::replace(expected.begin(), expected.end(), key, deviceCode(KEY_A));
        EXPECT_EQ(keysOf(sent()), row.sent);
        EXPECT_EQ(m_words, expected);
        m_words.clear();
        mark({});
        ASSERT_TRUE(setHotKey(0, 0));
    }
}

TEST_F(KeyRelayTest, ARequestForAHotKeyOutsideTheCodesIsRefused) {
    EXPECT_FALSE(setHotKey(0x10, KEY_F12)) << "not a modifier";
    EXPECT_FALSE(setHotKey(0, KEY_CNT)) << "not a key";
    EXPECT_FALSE(setHotKey(0, KEY_F12, 1)) << "the spare byte is 0";
    EXPECT_TRUE(setHotKey(HOT_KEY_MOD_WIN, KEY_F12));
    EXPECT_EQ(m_core.hotKey(), (driver::DriverHotKey{HOT_KEY_MOD_WIN, KEY_F12}));
}

TEST_F(KeyRelayTest, OtherEventsPassUnchangedAroundAKeyHeldBack) {
    plugAndTake();
    mark({KEY_A});
    // The scan code belongs to the key held back but still passes, so three of the four events
    // come out.
    const input_event scan{{1, 10}, EV_MSC, MSC_SCAN, 0x70004};
    const input_event down{{1, 10}, EV_KEY, KEY_A, 1};
    const input_event synced{{1, 10}, EV_SYN, SYN_REPORT, 0};
    const input_event light{{1, 20}, EV_LED, LED_NUML, 1};
    type({scan, down, synced, light});
    const std::vector<input_event> out = sent();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::memcmp(&out[0], &scan, sizeof(scan)), 0);
    EXPECT_EQ(std::memcmp(&out[1], &synced, sizeof(synced)), 0);
    EXPECT_EQ(std::memcmp(&out[2], &light, sizeof(light)), 0);
    EXPECT_EQ(m_words, (std::vector<std::uint32_t>{deviceCode(KEY_A)}));
}

TEST_F(KeyRelayTest, BurstOfTenThousandEventsLosesAndReordersNothing) {
    plugAndTake();
    mark({KEY_A});
    constexpr int BURST = 10000;
    const std::uint16_t keys[] = {KEY_A, KEY_S, KEY_MUTE, KEY_A, KEY_D};
    std::vector<input_event> events;
    std::vector<input_event> passed;
    std::vector<std::uint32_t> words;
    // A key adds four events: press, report, release, report. 10000 events are thus 2500 strokes,
    // 1000 of them A, which makes 2000 words and 8000 events passed on.
    for (int i = 0; static_cast<int>(events.size()) < BURST; ++i) {
        const std::uint16_t key = keys[i % 5];
        for (std::int32_t value : {1, 0}) {
            input_event event = keyEvent(key, value);
            // The running count serves as timestamp, so two strokes of the same key differ and a
            // swap would show in the memcmp.
            event.time.tv_usec = static_cast<suseconds_t>(events.size());
            const input_event synced{event.time, EV_SYN, SYN_REPORT, 0};
            events.insert(events.end(), {event, synced});
            if (key == KEY_A) {
                words.push_back(deviceCode(KEY_A) | (value == 0 ? RELEASE_BIT : 0));
            } else {
                passed.push_back(event);
            }
            passed.push_back(synced);
        }
    }
    std::vector<input_event> out;
    constexpr std::size_t CHUNK = 500;
    // Sent events are drained after each chunk, so they never pile up in the socket over the whole
    // burst. 500 is a multiple of four, so no stroke is split.
    for (std::size_t start = 0; start < events.size(); start += CHUNK) {
        const std::size_t end = std::min(events.size(), start + CHUNK);
        type(std::vector<input_event>(events.begin() + static_cast<std::ptrdiff_t>(start),
                                      events.begin() + static_cast<std::ptrdiff_t>(end)));
        const std::vector<input_event> batch = sent();
        out.insert(out.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(out.size(), passed.size());
    EXPECT_EQ(std::memcmp(out.data(), passed.data(), passed.size() * sizeof(input_event)), 0);
    EXPECT_EQ(m_words, words);
}

} // namespace
} // namespace vexa::test
