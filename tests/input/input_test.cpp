/*
 * Tests the path from a key or mouse request to the events that carry it out: reading the input
 * setting, choosing an adapter for the session, and turning flags, wheel amounts and virtual keys
 * into uinput events. Nothing is pressed on the desktop. A recorder takes the place of a real
 * adapter and writes each call as a line of text, using a clock and a sink that belong to the
 * test. Mouse requests pass through mouseActions() first, and its result goes to
 * uinputMouseEvents() together with the number of whole wheel notches.
 */
#include "platform/input/input.h"
#include "platform/input/mouse_actions.h"
#include "platform/input/uinput_events.h"
#include "platform/keys/virtual_keys.h"
#include "tests/support/line_recording.h"
#include "tests/support/temp_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <fstream>
#include <string>
#include <vector>

namespace vexa::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Recording = test::LineRecording;

// A key line holds the time, the virtual key, the scan code and the flags: "50 key 0x10 0x2A 2" is
// Shift (0x10) released (flag 2) at 50. A mouse line holds the time, the flags in hexadecimal and
// the data as a signed decimal.
TEST(InputRecorder, WritesOneLinePerEventWithTheVirtualTime) {
    Recording recording;
    auto recorder = createInputRecorder(recording.clock(), recording.sink());
    EXPECT_TRUE(recorder->keyEvent(VK_SHIFT, 0x2A, 0, 0));
    recording.now = 50;
    EXPECT_TRUE(recorder->keyEvent(VK_SHIFT, 0x2A, KEYEVENTF_KEYUP, 0));
    recording.now = 1050;
    // The two flags add up to 1 + 2 = 3 in the line. The last argument, 7, does not appear in it.
    EXPECT_TRUE(recorder->keyEvent(VK_VOLUME_UP, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 7));
    EXPECT_TRUE(recorder->mouseEvent(MOUSEEVENTF_WHEEL, -WHEEL_DELTA, 0));
    recording.now = 1100;
    EXPECT_TRUE(recorder->mouseEvent(MOUSEEVENTF_XDOWN, XBUTTON2, 0));
    // The recorder keeps what was asked for, even a code no platform has a key for.
    EXPECT_TRUE(recorder->keyEvent(0xFF, 0, 0, 0));
    EXPECT_THAT(recording.lines, ElementsAre("0 key 0x10 0x2A 0", "50 key 0x10 0x2A 2", "1050 key 0xAF 0x00 3",
                                             "1050 mouse 0x0800 -120", "1100 mouse 0x0080 2", "1100 key 0xFF 0x00 0"));
}

// The words must match exactly, so capitals or a trailing space make a setting invalid. After
// "record:" the rest is taken as the path as it stands, spaces included, but it may not be empty.
TEST(InputSetting, ParsesEveryForm) {
    const struct {
        const char* setting;
        InputBackend backend;
        const char* path;
    } cases[] = {
        {"", InputBackend::Automatic, ""},
        {"xtest", InputBackend::XTest, ""},
        {"uinput", InputBackend::Uinput, ""},
        {"record:/tmp/events.log", InputBackend::Record, "/tmp/events.log"},
        {"record:relative name with spaces", InputBackend::Record, "relative name with spaces"},
        {"record:", InputBackend::Invalid, ""},
        {"XTEST", InputBackend::Invalid, ""},
        {"xtest ", InputBackend::Invalid, ""},
        {"record", InputBackend::Invalid, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const InputRequest request = parseInputSetting(c.setting);
        EXPECT_EQ(request.backend, c.backend);
        // The path is compared for the invalid forms as well: it stays empty there.
        EXPECT_EQ(request.recordPath, c.path);
    }
}

class InputChoiceTest : public test::TempEnvironment {
protected:
    // The display is empty and the uinput path names a file that does not exist, so neither real
    // adapter can be made, whatever the machine running the test offers.
    InputEnvironment environment(const std::string& setting) const {
        return {setting, "", (root() / "no-uinput").string()};
    }
    // Serves as the clock of each recorder and as the log that receives events when no backend is
    // available.
    Recording m_log;
};

TEST_F(InputChoiceTest, RecordFormAppendsLinesToTheFile) {
    const auto path = root() / "events.log";
    // Two recorders are made one after the other on the same file. The second must add to what the
    // first wrote, and its times come straight from the clock (200 and 250), not counted from its
    // own start.
    for (std::int64_t start : {0, 200}) {
        m_log.now = start;
        const InputChoice choice = createInput(environment("record:" + path.string()), m_log.clock(), m_log.sink());
        EXPECT_EQ(choice.statement, "input: recording to " + path.string());
        choice.input->keyEvent(VK_A, 0x1E, 0, 0);
        m_log.now += 50;
        choice.input->mouseEvent(MOUSEEVENTF_LEFTDOWN, 0, 0);
    }
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    EXPECT_THAT(lines,
                ElementsAre("0 key 0x41 0x1E 0", "50 mouse 0x0002 0", "200 key 0x41 0x1E 0", "250 mouse 0x0002 0"));
    // Events recorded to a file are not written to the log as well.
    EXPECT_TRUE(m_log.lines.empty());
}

// Whatever goes wrong, createInput() still returns a usable input that logs each event, and the
// reason is in the statement. A bad setting does not lead to another backend being tried.
TEST_F(InputChoiceTest, WithoutABackendEventsAreLoggedAndTheReasonIsStated) {
    const struct {
        const char* name;
        std::string setting;
        const char* reason;
    } cases[] = {
        {"nothing available", "", "none available"},
        {"forced XTest without a display", "xtest", "VEXA_INPUT asks for xtest"},
        {"forced uinput without the device", "uinput", "VEXA_INPUT asks for uinput"},
        {"unknown setting", "keyboard", "VEXA_INPUT \"keyboard\" is not xtest, uinput or record:FILE"},
        {"record file in a missing folder", "record:" + (root() / "missing" / "x.log").string(), "cannot append to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, so it is emptied to leave only the line of the current
        // one.
        m_log.lines.clear();
        const InputChoice choice = createInput(environment(c.setting), m_log.clock(), m_log.sink());
        ASSERT_NE(choice.input, nullptr);
        EXPECT_THAT(choice.statement, HasSubstr(c.reason));
        EXPECT_THAT(choice.statement, HasSubstr("key functions are logged, not injected"));
        // The statement has to stay on one line whatever reason it carries.
        EXPECT_EQ(choice.statement.find('\n'), std::string::npos);
        // The line expected from this call is Return (0x0D), scan code 0x1C and flag 2 for the
        // release.
        choice.input->keyEvent(VK_RETURN, 0x1C, KEYEVENTF_KEYUP, 0);
        EXPECT_THAT(m_log.lines, ElementsAre("0 key 0x0D 0x1C 2"));
    }
}

// Without a setting, X11 takes XTest first, while Wayland takes uinput first, because XTest
// through XWayland reaches X programs only. A setting that names a backend has no second choice:
// X11 forced to uinput without access ends in logging, although XTest on :0 would work.
TEST_F(InputChoiceTest, SessionKindSettingAndUinputAccessChooseTheAdapter) {
    // The file really is absent, which is where the "there is no" reason comes from. Whether
    // uinput works is decided by the case's adapter alone, so the same path also appears in the
    // statements of success.
    const std::string missing = (root() / "no-uinput").string();
    const std::string modprobe = "there is no " + missing + ": load its module (sudo modprobe uinput)";
    const std::string uinput = "input: virtual keyboard and mouse through " + missing;
    const std::string logged = "; key functions are logged, not injected";
    // A display that is named but cannot be opened, as XWayland's that has gone.
    const std::string UNREACHABLE = ":9";
    const struct {
        const char* name;
        SessionKind session;
        std::string display;
        std::string setting;
        bool uinputAccess;
        std::string statement;
    } cases[] = {
        {"X11 prefers XTest", SessionKind::X11, ":0", "", true, "input: XTest on X display :0"},
        {"X11 without uinput", SessionKind::X11, ":0", "", false, "input: XTest on X display :0"},
        {"X11 forced to uinput", SessionKind::X11, ":0", "uinput", true, uinput},
        {"X11 forced to uinput without it", SessionKind::X11, ":0", "uinput", false,
         "input: VEXA_INPUT asks for uinput, but " + modprobe + logged},
        {"no display: uinput", SessionKind::None, "", "", true, uinput},
        {"no display, no uinput", SessionKind::None, "", "", false,
         "input: none available (no X display with XTest; " + modprobe + ")" + logged},
        {"Wayland with XWayland still takes uinput", SessionKind::Wayland, ":0", "", true, uinput},
        {"Wayland without uinput falls back to XWayland and says what to do", SessionKind::Wayland, ":0", "", false,
         "input: XTest through XWayland on :0, which reaches X programs only; for Wayland programs too, " + modprobe},
        {"Wayland forced to XTest", SessionKind::Wayland, ":0", "xtest", true,
         "input: XTest through XWayland on :0, which reaches X programs only"},
        {"Wayland forced to uinput without it", SessionKind::Wayland, ":0", "uinput", false,
         "input: VEXA_INPUT asks for uinput, but " + modprobe + logged},
        {"Wayland without XWayland", SessionKind::Wayland, "", "", true, uinput},
        {"Wayland whose XWayland cannot be reached, without uinput", SessionKind::Wayland, UNREACHABLE, "", false,
         "input: none available (no XTest on XWayland's :9; " + modprobe + ")" + logged},
        {"Wayland without XWayland or uinput", SessionKind::Wayland, "", "", false,
         "input: none available (no XWayland; " + modprobe + ")" + logged},
        {"Wayland without XWayland forced to XTest", SessionKind::Wayland, "", "xtest", true,
         "input: VEXA_INPUT asks for xtest, but no X display with XTest is reachable" + logged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists the adapters that were actually made, in order, for the check at the end of the
        // loop.
        std::vector<std::string> made;
        // Stands in for opening the display: it fails for no name and for the unreachable one, and
        // succeeds for :0. A null result is how an adapter says that it cannot be used.
        const InputAdapters adapters{[&](const std::string& display) -> std::unique_ptr<Input> {
                                         if (display.empty() || display == UNREACHABLE) {
                                             return nullptr;
                                         }
                                         made.push_back("xtest");
                                         return createInputRecorder(m_log.clock(), m_log.sink());
                                     },
                                     [&](const std::string&) -> std::unique_ptr<Input> {
                                         // The path is ignored; the case says whether the device
                                         // can be opened.
                                         if (!c.uinputAccess) {
                                             return nullptr;
                                         }
                                         made.push_back("uinput");
                                         return createInputRecorder(m_log.clock(), m_log.sink());
                                     }};
        const InputChoice choice =
            createInput({c.setting, c.display, missing, c.session}, m_log.clock(), m_log.sink(), adapters);
        // The whole text is compared, so a change of wording in createInput() has to be made here
        // too.
        EXPECT_EQ(choice.statement, c.statement);
        ASSERT_NE(choice.input, nullptr);
        // Zero is allowed, for the cases that end in logging. Two would mean that a second adapter
        // was opened and then dropped.
        EXPECT_LE(made.size(), 1u) << "an adapter is made only when it is the one kept";
    }
}

// One call may carry several flags, and the changes come in the order of the flag bits, not as the
// caller wrote them: right down (0x8) with left down (0x2) gives left first. That order also makes
// middle down and up in one call a click.
TEST(MouseActions, FlagsBecomeButtonChangesInFlagOrder) {
    using B = MouseButton;
    const struct {
        const char* name;
        std::uint32_t flags;
        // Its meaning depends on the flags: the turn of the wheel, the number of an extra button,
        // or nothing. With left up, a value of 120 is therefore ignored and the wheel stays at 0.
        std::int32_t data;
        std::vector<MouseButtonAction> buttons;
        std::int32_t wheel;
        // False when a requested action could not be carried out, as for an extra button whose
        // data is neither of the two button numbers. Flag bits that are not handled are passed
        // over and leave it true.
        bool complete;
    } cases[] = {
        {"left down", MOUSEEVENTF_LEFTDOWN, 0, {{B::Left, true}}, 0, true},
        {"right up", MOUSEEVENTF_RIGHTUP, 0, {{B::Right, false}}, 0, true},
        {"middle click in one call",
         MOUSEEVENTF_MIDDLEDOWN | MOUSEEVENTF_MIDDLEUP,
         0,
         {{B::Middle, true}, {B::Middle, false}},
         0,
         true},
        {"back button", MOUSEEVENTF_XDOWN, XBUTTON1, {{B::Extra1, true}}, 0, true},
        {"forward button up", MOUSEEVENTF_XUP, XBUTTON2, {{B::Extra2, false}}, 0, true},
        {"extra button without a button number", MOUSEEVENTF_XDOWN, 3, {}, 0, false},
        {"wheel away", MOUSEEVENTF_WHEEL, WHEEL_DELTA, {}, WHEEL_DELTA, true},
        {"wheel towards", MOUSEEVENTF_WHEEL, -WHEEL_DELTA, {}, -WHEEL_DELTA, true},
        {"data without the wheel flag moves no wheel", MOUSEEVENTF_LEFTUP, WHEEL_DELTA, {{B::Left, false}}, 0, true},
        {"left and right together",
         MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_LEFTDOWN,
         0,
         {{B::Left, true}, {B::Right, true}},
         0,
         true},
        {"no flags", 0, 5, {}, 0, true},
        {"unknown flag bits", 0x8000'0001, 0, {}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MouseActions actions = mouseActions(c.flags, c.data);
        EXPECT_EQ(actions.buttons, c.buttons);
        EXPECT_EQ(actions.wheelDelta, c.wheel);
        EXPECT_EQ(actions.complete, c.complete);
    }
}

// The object keeps what is left below a full notch of 120 and adds it to the next step, so the
// calls depend on their order: 40, 40 and 40 give 0, 0 and 1, and then nothing is left.
TEST(WheelNotches, FineStepsAddUpToWholeNotches) {
    WheelNotches wheel;
    EXPECT_EQ(wheel.take(WHEEL_DELTA), 1);
    EXPECT_EQ(wheel.take(-2 * WHEEL_DELTA), -2);
    EXPECT_EQ(wheel.take(40), 0);
    EXPECT_EQ(wheel.take(40), 0);
    EXPECT_EQ(wheel.take(40), 1);
    // The division goes towards zero in both directions: -60 is not yet a notch, and the second
    // -60 completes -120.
    EXPECT_EQ(wheel.take(-60), 0);
    EXPECT_EQ(wheel.take(-60), -1);
    EXPECT_EQ(wheel.take(0), 0);
    // The largest turn towards the user must not overflow. Nothing is left over from before, so
    // the result is the plain quotient, -17895697.
    EXPECT_EQ(wheel.take(INT32_MIN), INT32_MIN / WHEEL_DELTA);
}

// A key request becomes the key event, 1 for down and 0 for up, followed by a report that closes
// the group for the reader. The extended flag does not change the key, and plain Shift is sent as
// left Shift.
TEST(UinputEvents, KeysBecomeOneKeyReport) {
    const UinputEvent report{EV_SYN, SYN_REPORT, 0};
    EXPECT_THAT(*uinputKeyEvents(VK_A, 0), ElementsAre(UinputEvent{EV_KEY, KEY_A, 1}, report));
    EXPECT_THAT(*uinputKeyEvents(VK_A, KEYEVENTF_KEYUP), ElementsAre(UinputEvent{EV_KEY, KEY_A, 0}, report));
    EXPECT_THAT(*uinputKeyEvents(VK_SHIFT, 0), ElementsAre(UinputEvent{EV_KEY, KEY_LEFTSHIFT, 1}, report));
    EXPECT_THAT(*uinputKeyEvents(VK_RMENU, KEYEVENTF_EXTENDEDKEY),
                ElementsAre(UinputEvent{EV_KEY, KEY_RIGHTALT, 1}, report));
    EXPECT_THAT(*uinputKeyEvents(VK_MEDIA_PLAY_PAUSE, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP),
                ElementsAre(UinputEvent{EV_KEY, KEY_PLAYPAUSE, 0}, report));
    // No value means that there is no key to send. A mouse button has a virtual-key code too, but
    // it is not sent as a key.
    EXPECT_FALSE(uinputKeyEvents(VK_SEPARATOR, 0).has_value());
    EXPECT_FALSE(uinputKeyEvents(VK_LBUTTON, 0).has_value());
}

TEST(UinputEvents, ButtonsReportEachChangeAndTheWheelInBothResolutions) {
    const UinputEvent report{EV_SYN, SYN_REPORT, 0};
    // Press and release each get a report of their own, so a reader sees two separate states and
    // the click is not lost.
    EXPECT_THAT(uinputMouseEvents(mouseActions(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0), 0),
                ElementsAre(UinputEvent{EV_KEY, BTN_LEFT, 1}, report, UinputEvent{EV_KEY, BTN_LEFT, 0}, report));
    EXPECT_THAT(uinputMouseEvents(mouseActions(MOUSEEVENTF_XDOWN, XBUTTON1), 0),
                ElementsAre(UinputEvent{EV_KEY, BTN_SIDE, 1}, report));
    // The second argument is the number of whole notches, the figure WheelNotches::take() gives
    // for this turn. The fine value (-120) and the notch (-1) describe the same movement and share
    // one report.
    EXPECT_THAT(uinputMouseEvents(mouseActions(MOUSEEVENTF_WHEEL, -WHEEL_DELTA), -1),
                ElementsAre(UinputEvent{EV_REL, REL_WHEEL_HI_RES, -120}, UinputEvent{EV_REL, REL_WHEEL, -1}, report));
    // A quarter of a notch: 30 goes out as a fine step, and with 0 whole notches there is no
    // REL_WHEEL event.
    EXPECT_THAT(uinputMouseEvents(mouseActions(MOUSEEVENTF_WHEEL, 30), 0),
                ElementsAre(UinputEvent{EV_REL, REL_WHEEL_HI_RES, 30}, report));
}

// The kernel drops events whose code the device did not declare when it was made, so a key missing
// from this list would be sent without effect.
TEST(UinputEvents, TheDeviceDeclaresEveryKeyItCanPress) {
    const std::vector<std::uint16_t> keys = uinputDeviceKeys();
    for (int vk = 0; vk < 256; ++vk) {
        // Virtual keys without a Linux key are passed over. For the others the key event is in
        // front, before the closing report.
        if (const auto events = uinputKeyEvents(static_cast<std::uint8_t>(vk), 0)) {
            EXPECT_THAT(keys, ::testing::Contains(events->front().code)) << vk;
        }
    }
    // The same device also acts as the mouse, so its buttons have to be declared along with the
    // keys.
    for (std::uint16_t button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA}) {
        EXPECT_THAT(keys, ::testing::Contains(button));
    }
}

} // namespace
} // namespace vexa::platform
