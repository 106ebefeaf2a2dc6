/*
 * Drives the single key, macro and mouse dialogs by clicks and by keys from a fake hook box, and
 * checks what they show and what they tell their parent. Two queues matter: keys from the box
 * arrive only when m_loop runs, and posted notifications only when Qt's events are processed,
 * which notifications() does. A test therefore runs the loop after pressing keys and before
 * looking at a dialog.
 */
#include "platform/bus/messages.h"
#include "platform/keys/virtual_keys.h"
#include "platform/loop/loop_virtual.h"
#include "tests/controls/test_pictures.h"
#include "tests/dialogs/dialog_test_support.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/editors/key_hook_fake.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/editors/mouse_dlg.h"
#include "workbench/editors/singlekey_dlg.h"
#include "workbench/panel_messages.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

using platform::VK_LSHIFT;

// The first parameters of the notifications `parent` has received so far, after letting posted ones arrive.
std::vector<quintptr> notifications(const test::MessageRecorder& parent, quint32 message) {
    QCoreApplication::processEvents();
    std::vector<quintptr> received;
    for (const test::Received& r : parent.of(message)) {
        received.push_back(r.message.wParam);
    }
    return received;
}

class KeyEditorTest : public ::testing::Test {
protected:
    void SetUp() override { test::parkPointer(); }

    // The box works on this loop, so the loop must be declared first and is destroyed last.
    platform::VirtualLoop m_loop;
    FakeHookBox m_box{m_loop};
    test::MessageRecorder m_parent;
};

TEST_F(KeyEditorTest, SingleKeyCapturesOneKeyAndAsksOnceBeforeReplacingIt) {
    CSinglekeyDlg dialog(&m_parent, m_box.factory(), test::keyName);
    dialog.show();
    const auto window = static_cast<std::intptr_t>(vexa::windowHandle(&dialog));
    EXPECT_EQ(m_box.window(), window);
    EXPECT_TRUE(m_box.delivering());

    m_box.press(VK_LSHIFT);
    m_box.release(VK_LSHIFT);
    m_loop.runUntilIdle();
    EXPECT_EQ(dialog.keyFieldText(), QStringLiteral("LShift"));
    // LShift is already captured, so B does not replace it; the parent gets NOTIFY_CONFIRM with B
    // as lParam.
    m_box.tap('B');
    m_loop.runUntilIdle();
    EXPECT_EQ(dialog.capturedKey(), VK_LSHIFT) << "the second key, pressed and released, is only asked about";
    ASSERT_EQ(notifications(m_parent, UM_SINGLEKEY_NOTIFY), std::vector<quintptr>{NOTIFY_CONFIRM})
        << "asked once for the press, not again for the release";
    EXPECT_EQ(m_parent.of(UM_SINGLEKEY_NOTIFY)[0].message.lParam, 'B');
    // The question has been asked once, so F5 replaces LShift directly. The list after OK still
    // holds a single NOTIFY_CONFIRM.
    m_box.tap(0x74);
    m_loop.runUntilIdle();
    EXPECT_EQ(dialog.keyFieldText(), QStringLiteral("F5"));

    test::click(dialog, "ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(notifications(m_parent, UM_SINGLEKEY_NOTIFY),
              (std::vector<quintptr>{NOTIFY_CONFIRM, NOTIFY_APPLY, NOTIFY_CLOSE}));
    EXPECT_EQ(dialog.capturedKey(), 0x74);
    EXPECT_FALSE(m_box.delivering());
    EXPECT_EQ(m_box.window(), 0);

    dialog.show();
    EXPECT_EQ(dialog.capturedKey(), 0) << "showing again forgets the key";
    EXPECT_TRUE(dialog.keyFieldText().isEmpty());
    EXPECT_EQ(m_box.window(), window) << "and installs the hook again";
    m_box.tap('A');
    // C stays down, so the parent's answer comes between its press and its release. Until
    // ConfirmReplacement the field keeps A, and the late release must not disturb the C set by it.
    m_box.press('C');
    m_loop.runUntilIdle();
    EXPECT_EQ(dialog.keyFieldText(), QStringLiteral("A"));
    dialog.ConfirmReplacement('C');
    m_box.release('C');
    m_loop.runUntilIdle();
    EXPECT_EQ(dialog.keyFieldText(), QStringLiteral("C"));
}

TEST_F(KeyEditorTest, WithoutTheHookLibraryTheKeyDialogsOpenAndCloseCapturingNothing) {
    // The factory yields a real HookLibrary on a path that cannot be loaded, so the dialogs go
    // through its skipped calls.
    const KeyHookFactory missing = [] { return std::make_unique<HookLibrary>("/nonexistent/HookBox.so"); };
    CSinglekeyDlg single(&m_parent, missing, test::keyName);
    single.show();
    test::click(single, "ok");
    CMacroSetDlg macro(&m_parent, missing, test::keyName);
    macro.show();
    test::click(macro, "record");
    test::click(macro, "macro mouse left");
    test::click(macro, "cancel");
    // OK with nothing captured still sends NOTIFY_APPLY, so a parent must be ready for a captured
    // key of 0.
    EXPECT_EQ(notifications(m_parent, UM_SINGLEKEY_NOTIFY), (std::vector<quintptr>{NOTIFY_APPLY, NOTIFY_CLOSE}));
    EXPECT_EQ(single.capturedKey(), 0);
    // The one event comes from the click on the left button picture, which does not pass through
    // the hook. It can still be read after cancel.
    EXPECT_EQ(macro.editing().count(), 1) << "the mouse pictures still record";
}

TEST_F(KeyEditorTest, MousePicturesActAsOneGroupOfRadioButtons) {
    CMouseDlg dialog(&m_parent, test::keyName);
    dialog.show();
    EXPECT_EQ(dialog.m_nFunction, FunctionCode::LEFT_BUTTON) << "OK without a click stores the left button";
    test::click(dialog, "mouse up");
    test::click(dialog, "mouse down");
    // A second click on the same picture must leave it latched; a plain toggle would switch it off
    // and leave the group with no choice.
    test::click(dialog, "mouse down");
    EXPECT_EQ(dialog.m_nFunction, FunctionCode::SCROLL_DOWN);
    for (FunctionCode function : {FunctionCode::LEFT_BUTTON, FunctionCode::RIGHT_BUTTON, FunctionCode::SCROLL_UP,
                                  FunctionCode::MIDDLE_BUTTON, FunctionCode::SCROLL_DOWN}) {
        EXPECT_EQ(dialog.picture(function)->m_latched, function == FunctionCode::SCROLL_DOWN)
            << static_cast<int>(function);
    }
    test::click(dialog, "ok");
    // This must come before notifications(), which processes events and would let the posted
    // NOTIFY_CLOSE in, making the size 2.
    ASSERT_EQ(m_parent.of(UM_MOUSE_NOTIFY).size(), 1u) << "APPLY is sent at once, CLOSE posted";
    EXPECT_EQ(dialog.result(), SkinnedDialog::RESULT_OK);
    EXPECT_EQ(notifications(m_parent, UM_MOUSE_NOTIFY), (std::vector<quintptr>{NOTIFY_APPLY, NOTIFY_CLOSE}));
}

} // namespace
} // namespace vexa
