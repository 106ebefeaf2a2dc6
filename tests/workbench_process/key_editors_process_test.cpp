// The key editors in the real Workbench under a private Xvfb, opened through the key-function menu and
// used like a user does: keys typed on the display reach them through HookBox, and what they store is
// what Lookout carries out on the simulated keyboard.

#include "common/settings/function_catalogue.h"
#include "platform/keys/virtual_keys.h"
#include "tests/support/eventually.h"
#include "tests/workbench_process/workbench_desktop.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/colour_key_region.h"
#include "workbench/controls/skin_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include "tests/input/xtest_typing.h"

namespace vexa {
namespace {

using namespace platform;
namespace M = layout::macro_editor;

constexpr int PAUSE_UNIT_MS = 50;
// Lookout waits this long after every event of a macro, a pause included.
constexpr int EVENT_WAIT_MS = 50;

class KeyEditorsProcessTest : public test::WorkbenchDesktopTest {
protected:
    bool clickIn(const QRect& window, const QRect& control) {
        return clickWhenLit(window.topLeft() + control.center(), control.translated(window.topLeft()));
    }

    // Types the key and waits until the macro editor has recorded it as `line`.
    bool typeAndWaitUntilRecorded(std::uint8_t vk, bool down, const QString& line) {
        return test::typeVirtualKey(m_typist, vk, down) && sawLine(QStringLiteral("macro recorded: ") + line);
    }

    // Clicks the colour-keyed picture `name` of the skin set, placed at `topLeft` on the screen, in the
    // middle of its widest part.
    bool clickPicture(const QString& name, QPoint topLeft) {
        const auto shape =
            ReadColourKeyRegion(QString::fromStdString((test::dataDir() / "Skins").string()) + QLatin1Char('/') + name);
        if (!shape || shape->region.isEmpty()) {
            return false;
        }
        const QRect widest = *std::ranges::max_element(shape->region, [](const QRect& a, const QRect& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        return clickWhenLit(topLeft + widest.center(), QRect(topLeft, shape->size));
    }
};

// The user records A held for 300 ms, a pause of 150 ms and B tapped, with the pauses; Lookout plays the
// stored macro with each recorded pause, to the 50 ms unit.
TEST_F(KeyEditorsProcessTest, AMacroRecordedWithPausesIsPlayedBackWithThem) {
    constexpr int SLOT = 1;
    ASSERT_NO_FATAL_FAILURE(openWorkbench());
    const std::optional<QRect> editor = openEditor(SLOT, MenuGroup::MACRO);
    ASSERT_TRUE(editor.has_value()) << "the macro editor opens below the main window";

    ASSERT_TRUE(clickIn(*editor, M::PAUSE_RECORDING_MENU));
    const std::optional<QRect> menu = waitForWindowBeside({m_main, *editor});
    ASSERT_TRUE(menu.has_value());
    constexpr int MENU_STYLE = 3;
    constexpr int RECORD_PAUSES = 1;
    m_pointer->clickAt(menu->topLeft() + bmpMenuItemRect(MENU_STYLE, RECORD_PAUSES, menu->size()).center());
    ASSERT_TRUE(waitUntilOnlyShown({m_main, *editor})) << "the choice closes the menu";

    ASSERT_TRUE(clickIn(*editor, M::TOOLS[0]));
    ASSERT_TRUE(sawLine(QStringLiteral("macro recording started")));
    // The pauses are what the user makes and the editor records, so they are fixed times.
    ASSERT_TRUE(typeAndWaitUntilRecorded('A', true, QStringLiteral("A Press")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(typeAndWaitUntilRecorded('A', false, QStringLiteral("A Release")));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(typeAndWaitUntilRecorded('B', true, QStringLiteral("B Press")));
    ASSERT_TRUE(typeAndWaitUntilRecorded('B', false, QStringLiteral("B Release")));
    ASSERT_TRUE(clickIn(*editor, M::TOOLS[1]));
    ASSERT_TRUE(clickIn(*editor, M::OK));
    ASSERT_TRUE(waitUntilOnlyShown({m_main})) << "OK closes the editor";

    ASSERT_TRUE(waitForStoredRecord(
        SLOT, [](const ButtonRecord& record) { return record.FunctionCode == static_cast<int>(FunctionCode::MACRO); }));
    ASSERT_NO_FATAL_FAILURE(applyAndWaitForLookout(SLOT));
    const ButtonRecord macro = activeRecord(*stored(), SLOT);
    ASSERT_EQ(macro.EventCount, 7);
    const std::uint8_t keys[] = {'A', 'A', 'B', 'B'};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(macro.Events[2 * i].Key, keys[i]) << i;
        EXPECT_EQ(macro.Events[2 * i].Value, i % 2) << i;
    }
    for (const int pause : {1, 3, 5}) {
        EXPECT_EQ(macro.Events[pause].Key, DELAY_KEY) << pause;
    }
    EXPECT_GE(macro.Events[1].Value, 300 / PAUSE_UNIT_MS) << "A was held 300 ms";
    EXPECT_GE(macro.Events[3].Value, 150 / PAUSE_UNIT_MS) << "150 ms passed before B";
    EXPECT_GE(macro.Events[5].Value, 1);

    const std::vector<test::InjectedLine> played = tapAndWaitForInjected(SLOT, 4);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].text, "key 0x41 0x1E 0");
    EXPECT_EQ(played[1].text, "key 0x41 0x1E 2");
    EXPECT_EQ(played[2].text, "key 0x42 0x30 0");
    EXPECT_EQ(played[3].text, "key 0x42 0x30 2");
    for (int i = 0; i < 3; ++i) {
        const long recorded = long{macro.Events[2 * i + 1].Value} * PAUSE_UNIT_MS + 2 * EVENT_WAIT_MS;
        const long gap = played[i + 1].atMs - played[i].atMs;
        EXPECT_GE(gap, recorded) << "after event " << i;
        EXPECT_LT(gap, recorded + PAUSE_UNIT_MS) << "after event " << i;
    }
}

// The user gives one key Right Alt, typed alone into the single-key editor, and another key the wheel's
// step up in the mouse editor; the store holds both and Lookout carries both out.
TEST_F(KeyEditorsProcessTest, AKeyGetsALoneModifierAndAnotherAMouseFunction) {
    constexpr int MODIFIER_SLOT = 2;
    constexpr int MOUSE_SLOT = 4;
    ASSERT_NO_FATAL_FAILURE(openWorkbench());

    const std::optional<QRect> singleKey = openEditor(MODIFIER_SLOT, MenuGroup::SINGLEKEY);
    ASSERT_TRUE(singleKey.has_value()) << "the single-key editor opens below the main window";
    ASSERT_TRUE(test::typeVirtualKey(m_typist, VK_RMENU, true));
    ASSERT_TRUE(test::typeVirtualKey(m_typist, VK_RMENU, false));
    ASSERT_TRUE(sawLine(QStringLiteral("single key captured: RAlt")));
    ASSERT_TRUE(clickIn(*singleKey, layout::single_key::OK));
    ASSERT_TRUE(waitUntilOnlyShown({m_main})) << "OK closes the editor";
    EXPECT_TRUE(waitForStoredRecord(MODIFIER_SLOT, [](const ButtonRecord& record) {
        return record.FunctionCode == static_cast<int>(FunctionCode::SINGLEKEY) && record.Events[0].Key == VK_RMENU;
    }));

    const std::optional<QRect> mouse = openEditor(MOUSE_SLOT, MenuGroup::MOUSE);
    ASSERT_TRUE(mouse.has_value()) << "the mouse editor opens below the main window";
    ASSERT_TRUE(clickPicture(QStringLiteral("mouse up_n.bmp"), mouse->topLeft() + layout::mouse_function::WHEEL_UP));
    ASSERT_TRUE(clickIn(*mouse, layout::mouse_function::OK));
    ASSERT_TRUE(waitUntilOnlyShown({m_main})) << "OK closes the editor";
    EXPECT_TRUE(waitForStoredRecord(MOUSE_SLOT, [](const ButtonRecord& record) {
        return record.FunctionCode == static_cast<int>(FunctionCode::SCROLL_UP);
    }));

    ASSERT_NO_FATAL_FAILURE(applyAndWaitForLookout(MOUSE_SLOT));
    const std::vector<test::InjectedLine> modifier = tapAndWaitForInjected(MODIFIER_SLOT, 2);
    ASSERT_EQ(modifier.size(), 2u);
    // The side of a modifier is kept in the store; playback sends the plain Alt key.
    EXPECT_EQ(modifier[0].text, "key 0x12 0x38 0");
    EXPECT_EQ(modifier[1].text, "key 0x12 0x38 2");
    const std::vector<test::InjectedLine> wheel = tapAndWaitForInjected(MOUSE_SLOT, 1);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].text, "mouse 0x0800 120") << "one wheel step up";
}

} // namespace
} // namespace vexa
