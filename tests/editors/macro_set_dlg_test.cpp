/*
 * Operates CMacroSetDlg through its named child widgets, as a user would, and reads back the list,
 * the button states and the edited record. Keystrokes come from a fake hook box and time from a
 * virtual loop, so recorded pauses are exact and no real waiting takes place. Requests to the
 * owner arrive as UM_MACRO_NOTIFY at a recording parent; some are posted, so notifications() runs
 * the event loop before it collects them.
 */
#include "platform/bus/messages.h"
#include "platform/keys/virtual_keys.h"
#include "platform/loop/loop_virtual.h"
#include "tests/controls/test_pictures.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/controls/rgn_button.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/editors/key_hook_fake.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/panel_messages.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vexa {
namespace {

using platform::VK_LSHIFT;

// Takes the place of the text lookup: a caption shows the section and key it was asked for, which
// lets a test expect "MACRO/AUTO" without any language file.
QString sectionAndKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

ButtonRecord recordOf(const std::vector<MacroEvent>& events, std::uint32_t recordDelays = 0) {
    ButtonRecord record{};
    record.RecordDelays = recordDelays;
    record.EventCount = static_cast<std::uint16_t>(events.size());
    std::copy(events.begin(), events.end(), record.Events);
    return record;
}

// Shows a new dialog for each test. The helpers find children by object name and act with real
// mouse clicks, so disabled buttons and hit regions count as they do for a user.
class MacroSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::parkPointer();
        m_dialog.show();
    }

    QWidget* child(const char* name) const { return m_dialog.findChild<QWidget*>(QString::fromLatin1(name)); }
    CBitmapBtn2* button(const char* name) const { return m_dialog.findChild<CBitmapBtn2*>(QString::fromLatin1(name)); }

    void click(const char* name) {
        QWidget* widget = child(name);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(widget, nullptr) << name;
        QPoint at = widget->rect().center();
        if (auto* region = dynamic_cast<CRgnButton*>(widget)) {
            // The centre of an irregular button can lie outside the area that reacts. The centre
            // of the region's first rectangle is inside it, provided the region is not empty.
            at = region->hitRegion().begin()->center();
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }

    void select(const std::vector<int>& lines) {
        // Clearing first makes the selection exactly `lines`, whatever an earlier edit left
        // selected. Each line must exist in the list.
        m_dialog.eventList()->clearSelection();
        for (int line : lines) {
            m_dialog.eventList()->item(line)->setSelected(true);
        }
    }

    // The rows come in ascending order, so the result can be compared directly with an ascending
    // list.
    std::vector<int> selected() const {
        std::vector<int> lines;
        for (int line = 0; line < m_dialog.eventList()->count(); ++line) {
            if (m_dialog.eventList()->item(line)->isSelected()) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    QStringList lines() const {
        QStringList texts;
        for (int line = 0; line < m_dialog.eventList()->count(); ++line) {
            texts << m_dialog.eventList()->item(line)->text();
        }
        return texts;
    }

    // Picks the item at `position` of the open menu, as the user clicks it.
    void pick(int position) {
        ASSERT_NE(m_dialog.openMenu(), nullptr);
        CBitmapBtn* item = m_dialog.openMenu()->itemButton(position);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        // Lets whatever the choice has posted run before the caller looks at the dialog.
        QCoreApplication::processEvents();
    }

    // Returns the codes received since the test began, not just the new ones, so later
    // expectations repeat the earlier codes.
    std::vector<quintptr> notifications() {
        QCoreApplication::processEvents();
        std::vector<quintptr> received;
        for (const test::Received& r : m_parent.of(UM_MACRO_NOTIFY)) {
            received.push_back(r.message.wParam);
        }
        return received;
    }

    // The order matters: the box refers to the loop, and the dialog uses the loop, the box and the
    // parent. Members are destroyed in reverse, so the dialog goes first, while the things it was
    // given still exist.
    platform::VirtualLoop m_loop;
    FakeHookBox m_box{m_loop};
    test::MessageRecorder m_parent;
    CMacroSetDlg m_dialog{&m_parent, m_box.factory(), sectionAndKey, [this] { return m_loop.now(); }};
};

TEST_F(MacroSetDlgTest, RecordsKeysWithTheirPausesAndIgnoresRepeats) {
    m_dialog.Load(recordOf({{'Z', 0}}, 1));
    m_box.tap('Q');
    m_loop.runUntilIdle();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Z Press")}) << "nothing is recorded before RECORD";

    click("record");
    EXPECT_TRUE(button("record")->latched());
    EXPECT_FALSE(button("delete")->isEnabled());
    // The key is down for 130 ms, which is recorded as 2 whole units, 100ms. The next 300 ms give
    // 6 units.
    m_box.press('A');
    m_loop.runFor(130);
    m_box.release('A');
    m_loop.runFor(300);
    m_box.hold(VK_LSHIFT, 1000);
    // Runs past the release at 1000 ms. The remaining 100 ms leave no line, because a pause is
    // stored only together with the key that follows it. The repeats of the held key add nothing,
    // so the list ends with 7 lines.
    m_loop.runFor(1100);
    click("stop");

    EXPECT_EQ(lines(),
              (QStringList{"A Press", "100ms", "A Release", "300ms", "LShift Press", "1000ms", "LShift Release"}));
    EXPECT_EQ(m_dialog.record().Events[4].Key, VK_LSHIFT);
    EXPECT_EQ(m_box.calls().back(), (FakeHookBox::Call{"SetHookStatus", 0}));
    m_box.tap('B');
    m_loop.runUntilIdle();
    EXPECT_EQ(m_dialog.editing().count(), 7) << "nothing after STOP";
    EXPECT_TRUE(button("delete")->isEnabled());
}

TEST_F(MacroSetDlgTest, MousePicturesRecordWhileRecordingOnly) {
    EXPECT_FALSE(child("macro mouse left")->isEnabled());
    click("record");
    click("macro mouse left");
    EXPECT_TRUE(static_cast<CRgnButton*>(child("macro mouse left"))->m_latched);
    // The middle button is clicked once and so never released. STOP adds no release for it to the
    // list, yet its picture must not stay latched.
    click("macro mouse middle");
    click("macro mouse left");
    EXPECT_FALSE(static_cast<CRgnButton*>(child("macro mouse left"))->m_latched);
    click("stop");
    EXPECT_EQ(lines(), (QStringList{"Left Button Press", "Middle Button Press", "Left Button Release"}));
    EXPECT_FALSE(static_cast<CRgnButton*>(child("macro mouse middle"))->m_latched) << "shown unlatched after STOP";
}

TEST_F(MacroSetDlgTest, EditingButtonsActOnTheSelectedLines) {
    m_dialog.Load(recordOf({{'A', 0}, {DELAY_KEY, 2}, {'A', 1}, {'B', 0}}));
    select({1});
    click("delete");
    EXPECT_EQ(lines(), (QStringList{"A Press", "0ms", "A Release", "B Press"}));
    EXPECT_EQ(selected(), std::vector<int>{1});
    select({0, 2});
    click("copy");
    EXPECT_EQ(lines().mid(4), (QStringList{"A Press", "A Release"}));
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 4, 5}));
    select({3});
    click("down");
    EXPECT_EQ(lines()[4], QStringLiteral("B Press"));
    EXPECT_EQ(selected(), std::vector<int>{4});
    click("selDelay");
    EXPECT_EQ(selected(), (std::vector<int>{1, 4}));
    click("select");
    EXPECT_EQ(selected().size(), 6u);
}

TEST_F(MacroSetDlgTest, WarningsAreAskedOfTheParent) {
    m_dialog.Load(recordOf(std::vector<MacroEvent>(255, MacroEvent{'A', 0})));
    // Two selected lines are too many for a pause. They are also too many for the copy, because
    // 255 + 2 exceeds the capacity, and the refusal leaves list and selection as they were for the
    // second try.
    select({0, 1});
    click("addDelay");
    click("copy");
    click("copy");
    EXPECT_EQ(notifications(), (std::vector<quintptr>{NOTIFY_SELECT_ONE, NOTIFY_MACRO_FULL}))
        << "the full warning once per loading";
    EXPECT_EQ(m_dialog.editing().count(), 255);
}

TEST_F(MacroSetDlgTest, MenusSetTheRepeatAndPauseSettings) {
    click("pauseRecording");
    EXPECT_EQ(m_dialog.openMenuKind(), CMacroSetDlg::MENU_PAUSE_RECORDING);
    pick(1);
    EXPECT_EQ(m_dialog.openMenu(), nullptr);
    EXPECT_EQ(m_dialog.record().RecordDelays, 1u);
    EXPECT_EQ(button("pauseRecording")->text(), QStringLiteral("MACRO/AUTO"));
    click("pauseRecording");
    pick(0);
    EXPECT_EQ(m_dialog.record().RecordDelays, 0u);
    EXPECT_EQ(button("pauseRecording")->text(), QStringLiteral("MACRO/IGNORE"));
    EXPECT_FALSE(button("addDelay")->isEnabled());

    click("repeatCount");
    // The record stores the position counted from zero, so position 4 shows as 5 repeats.
    pick(4);
    EXPECT_EQ(m_dialog.record().RepeatCount, 4u);
    EXPECT_EQ(button("repeatCount")->text(), QStringLiteral("5"));
    click("pauseStep");
    // Position 3 stands for a step of 4 units, 4 * 50 = 200ms.
    pick(3);
    EXPECT_EQ(button("pauseStep")->text(), QStringLiteral("200ms"));
    EXPECT_EQ(m_dialog.editing().pauseStep(), 4);

    // The three modes exclude each other, and with mode 2 the repeat count cannot be chosen.
    click("repeatMode2");
    EXPECT_EQ(m_dialog.record().RepeatMode, 2u);
    EXPECT_FALSE(button("repeatMode0")->latched());
    EXPECT_TRUE(button("repeatMode2")->latched());
    EXPECT_FALSE(button("repeatCount")->isEnabled());

    // The length of the pause between plays can be chosen only once that pause is switched on.
    EXPECT_FALSE(button("pauseLength")->isEnabled());
    click("pauseAfterPlay");
    EXPECT_EQ(m_dialog.record().RepeatDelayOn, 1u);
    click("pauseLength");
    pick(3);
    EXPECT_EQ(m_dialog.record().RepeatDelayIndex, 3u);
    EXPECT_EQ(button("pauseLength")->text(), QStringLiteral("2400ms"));

    click("pauseLength");
    QTest::mouseClick(&m_dialog, Qt::LeftButton, {}, QPoint(590, 10));
    EXPECT_EQ(m_dialog.openMenu(), nullptr) << "a click on the panel closes the menu";
}

TEST_F(MacroSetDlgTest, OkHandsTheWorkingCopyBackAndCancelDiscardsIt) {
    m_dialog.Load(recordOf({{'A', 0}, {'A', 1}}));
    select({0});
    click("addDelay");
    click("ok");
    // Asks the recorder directly, without running the event loop as notifications() does. That
    // shows APPLY is delivered within the click, while CLOSE is still queued.
    ASSERT_EQ(m_parent.of(UM_MACRO_NOTIFY).size(), 1u) << "APPLY is sent at once";
    EXPECT_EQ(m_dialog.record().Events[1].Key, DELAY_KEY);
    EXPECT_EQ(notifications(), (std::vector<quintptr>{NOTIFY_APPLY, NOTIFY_CLOSE}));
    EXPECT_EQ(m_dialog.result(), SkinnedDialog::RESULT_OK);
    // Closing must also release the hook: it no longer delivers keys and has no window left.
    EXPECT_FALSE(m_box.delivering());
    EXPECT_EQ(m_box.window(), 0);

    m_dialog.show();
    click("cancel");
    // Cancel adds a single CLOSE and no second APPLY.
    EXPECT_EQ(notifications(), (std::vector<quintptr>{NOTIFY_APPLY, NOTIFY_CLOSE, NOTIFY_CLOSE}));
    EXPECT_EQ(m_dialog.result(), SkinnedDialog::RESULT_CANCEL);
}

TEST_F(MacroSetDlgTest, ABadRecordOpensWithWhatCanBeShown) {
    // The array is filled with 256 events and the count raised later, so that recordOf() copies no
    // more than the record holds.
    ButtonRecord record = recordOf(std::vector<MacroEvent>(256, MacroEvent{DELAY_KEY, 0}));
    record.EventCount = 300;
    record.Events[1] = {0xE8, 0};
    record.RepeatMode = 7;
    record.RepeatCount = 200;
    record.RepeatDelayIndex = 9;
    record.RepeatDelayOn = 1;
    m_dialog.Load(record);
    EXPECT_EQ(m_dialog.eventList()->count(), 256);
    EXPECT_EQ(lines()[0], QStringLiteral("0ms"));
    // The stored count starts at zero, so 200 shows as 201. A pause index of 9 has no text, and
    // mode 7 latches none of the three buttons.
    EXPECT_EQ(button("repeatCount")->text(), QStringLiteral("201"));
    EXPECT_TRUE(button("pauseLength")->text().isEmpty());
    for (const char* mode : {"repeatMode0", "repeatMode1", "repeatMode2"}) {
        EXPECT_FALSE(button(mode)->latched()) << mode;
    }
    select({0});
    click("copy");
    click("addDelay");
    EXPECT_EQ(m_dialog.editing().count(), 256);
}

} // namespace
} // namespace vexa
