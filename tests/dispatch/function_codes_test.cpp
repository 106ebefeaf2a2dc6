/*
 * Runs the functions of the catalogue one after another from the same key and compares each with a
 * row of a table, then tries the byte values the catalogue does not know and expects silence. One
 * record is filled in advance with the data that the different functions read, so between plays
 * only its function code changes. The loop is driven by the catalogue and not by the table, so a
 * newly catalogued function without a row makes the test fail.
 */
#include "common/settings/function_catalogue.h"
#include "tests/dispatch/dispatch_fixture.h"

#include <gmock/gmock.h>

#include <map>

namespace vexa::test {
namespace {

using platform::ForegroundInfo;
using platform::WS_MAXIMIZEBOX;
using platform::WS_MINIMIZEBOX;

using ::testing::ElementsAreArray;

// Press and release come at the same millisecond, unlike those of a single key. Flag 1 marks an
// extended key and 3 adds the release; the scan code is 0.
std::vector<std::string> tap(const std::string& vk) {
    return {"0 key " + vk + " 0x00 1", "0 key " + vk + " 0x00 3"};
}

// The modifier goes down first and comes up last, so the key is pressed and released while it is
// held: chord("0x11", "0x43") is Ctrl+C.
std::vector<std::string> chord(const std::string& modifier, const std::string& vk) {
    return {"0 key " + modifier + " 0x00 1", "0 key " + vk + " 0x00 1", "0 key " + vk + " 0x00 3",
            "0 key " + modifier + " 0x00 3"};
}

// Both halves carry the same data, which for the two extra buttons tells them apart: 1 is back and
// 2 is forward.
std::vector<std::string> click(const std::string& down, const std::string& up, const std::string& data) {
    return {"0 mouse " + down + " " + data, "0 mouse " + up + " " + data};
}

// What each function of the catalogue injects or asks for when its key (slot 0, code 21) is pressed,
// with the preferred media player 4 (none: media keys), Office registered, a foreground window that
// allows every window command, and the platform's version class 6.
const std::map<FunctionCode, std::vector<std::string>>& expectedActions() {
    using enum FunctionCode;
    // The map is static because callers compare an iterator from one call with end() from another,
    // which is valid only within the same object. SINGLEKEY and MACRO expect equal lines: the
    // first adds the release itself, the second plays the two entries of the record.
    static const std::map<FunctionCode, std::vector<std::string>> actions{
        {NONE, {}},
        {SINGLEKEY, {"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2"}},
        {MACRO, {"0 key 0x41 0x1E 0", "50 key 0x41 0x1E 2"}},
        {PROFILE, {"0 SwitchProfile 4 -1 1"}},
        {APP, {"0 open /opt/tools/editor file.txt"}},
        {DISABLE, {}},
        {LEFT_BUTTON, click("0x0002", "0x0004", "0")},
        {RIGHT_BUTTON, click("0x0008", "0x0010", "0")},
        {MIDDLE_BUTTON, click("0x0020", "0x0040", "0")},
        {MIDDLE_BUTTON2, click("0x0020", "0x0040", "0")},
        {FORWARD_BUTTON, click("0x0080", "0x0100", "2")},
        {BACK_BUTTON, click("0x0080", "0x0100", "1")},
        {SCROLL_UP, {"0 mouse 0x0800 120"}},
        {SCROLL_DOWN, {"0 mouse 0x0800 -120"}},
        {PLAYPAUSE, tap("0xB3")},
        {STOP, tap("0xB2")},
        {PREVIOUS, tap("0xB1")},
        {NEXT, tap("0xB0")},
        {OPEN, {}},
        {VOLUMEUP, tap("0xAF")},
        {VOLUMEDOWN, tap("0xAE")},
        {MUTE, tap("0xAD")},
        {HOME, tap("0xAC")},
        {BACK, tap("0xA6")},
        {LEFT, tap("0xA7")},
        {WSTOP, tap("0xA9")},
        {MAIL, tap("0xB4")},
        {REFRESH, tap("0xA8")},
        {FAVORITE, tap("0xAB")},
        {SEARCH, tap("0xAA")},
        {CUT, chord("0x11", "0x58")},
        {COPY, chord("0x11", "0x43")},
        {PASTE, chord("0x11", "0x56")},
        {UNDO, chord("0x11", "0x5A")},
        {ALL, chord("0x11", "0x41")},
        {FIND, chord("0x11", "0x46")},
        {NEW, chord("0x11", "0x4E")},
        {PRINT, chord("0x11", "0x50")},
        {SAVE, chord("0x11", "0x53")},
        {WORD, {"0 open /opt/office/winword"}},
        {EXCEL, {"0 open /opt/office/excel"}},
        {OUTLOOK, {"0 open /opt/office/outlook"}},
        {POWERPOINT, {"0 open /opt/office/powerpnt"}},
        {SWAP_WINDOWS, {"0 key 0xA4 0x00 1", "10 key 0x09 0x00 1", "60 key 0x09 0x00 3", "70 key 0xA4 0x00 3"}},
        {CLOSE_WINDOWS, chord("0xA4", "0x73")},
        {LOCK_PC, {"0 SendButtonSetting 1"}},
        {OPEN_WINDOWS, chord("0x5B", "0x45")},
        {RUN, chord("0x5B", "0x52")},
        {SHOW_DESKTOP, chord("0x5B", "0x44")},
        {ZOOM_IN, tap("0x6B")},
        {ZOOM_OUT, tap("0x6D")},
        {MAX_WIN, {"0 SendSysCommand 7 0xF030"}},
        {MIN_WIN, {"0 SendSysCommand 7 0xF020"}},
    };
    return actions;
}

class FunctionCodesTest : public DispatchFixture {
protected:
    void SetUp() override {
        settings->MediaOption = 4;
        // Window 7 is the handle that appears in the SendSysCommand rows, and both style bits are
        // needed for MAX_WIN and MIN_WIN to act.
        foreground = ForegroundInfo{7, WS_MAXIMIZEBOX | WS_MINIMIZEBOX, false};
        const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
        // These entries go into the machine's store only; the user's store stays empty, so the
        // four Office rows rest on the machine's entries.
        registerValue(appPaths + "Winword.exe", "", "/opt/office/winword");
        registerValue(appPaths + "Excel.exe", "", "/opt/office/excel");
        registerValue(appPaths + "Outlook.exe", "", "/opt/office/outlook");
        registerValue(appPaths + "Powerpnt.exe", "", "/opt/office/powerpnt");

        // The events serve SINGLEKEY and MACRO, the target fields give "SwitchProfile 4 -1 1" for
        // PROFILE, and the path is what APP opens.
        ButtonRecord& record = slot(0);
        record.Events[0] = {'A', 0};
        record.Events[1] = {'A', 1};
        record.EventCount = 2;
        record.TargetProfile = 4;
        record.TargetLayer = -1;
        record.ShowNotice = 1;
        const std::u16string path = u"/opt/tools/editor file.txt";
        // No closing zero is copied; the text ends at the zeros already in the rest of the field.
        std::copy(path.begin(), path.end(), record.ProgramPath);
    }
};

TEST_F(FunctionCodesTest, EveryFunctionOfTheCatalogueDoesWhatItsRowSays) {
    for (const FunctionInfo& function : functionCatalogue()) {
        SCOPED_TRACE(std::string(function.name));
        const auto expected = expectedActions().find(function.code);
        // This must be a fatal check, as the iterator is dereferenced below. It ends the whole
        // test at the first function without a row.
        ASSERT_NE(expected, expectedActions().end()) << "no expected action for this catalogued function";
        slot(0).FunctionCode = static_cast<std::uint8_t>(function.code);
        // Virtual time keeps advancing from one function to the next, so the times are counted
        // from each press. The 100 ms tail also catches output that comes late.
        EXPECT_THAT(playFromNow({{0, 21}}, 100), ElementsAreArray(expected->second));
    }
}

TEST_F(FunctionCodesTest, CodesOutsideTheCatalogueDoNothing) {
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int code = 0; code <= 0xFF; ++code) {
        if (findFunction(static_cast<std::uint8_t>(code)) == nullptr) {
            SCOPED_TRACE(code);
            slot(0).FunctionCode = static_cast<std::uint8_t>(code);
            EXPECT_THAT(playFromNow({{0, 21}}, 100), ElementsAreArray(std::vector<std::string>{}));
        }
    }
}

} // namespace
} // namespace vexa::test
