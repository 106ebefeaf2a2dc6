// The macro editor with the real HookBox.so on a private Xvfb: keys typed anywhere on the display, the
// ones a window would not see among them, are recorded with the pauses between them, and OK hands the
// recording to the parent to store as the key's macro.

#include "platform/keys/virtual_keys.h"
#include "tests/controls/test_pictures.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_variable.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/editors/editor_notify.h"
#include "workbench/editors/editor_records.h"
#include "workbench/editors/macro_set_dlg.h"
#include "workbench/panel_messages.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
// Xlib defines None, Bool and Status as macros, so it comes after Qt and the test framework.
#include "tests/input/xtest_typing.h"

#include <X11/Xlib.h>

#include <optional>

namespace vexa {
namespace {

using namespace platform;

constexpr std::uint8_t VK_F5 = 0x74;
// The main window's part: APPLY stores the panel's working copy as the key's macro.
class StoringParent : public test::MessageRecorder {
public:
    CMacroSetDlg* panel = nullptr;
    ButtonRecord stored{};

    void windowMessage(QWidget* sender, const WindowMessage& message) override {
        if (message.message == UM_MACRO_NOTIFY && message.wParam == NOTIFY_APPLY) {
            storeMacro(stored, panel->record());
        }
        MessageRecorder::windowMessage(sender, message);
    }
};

class MacroCaptureX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_EQ(m_xvfb.start(), "");
        m_display.emplace("DISPLAY", m_xvfb.displayName());
        m_typist = XOpenDisplay(m_xvfb.displayName().c_str());
        ASSERT_NE(m_typist, nullptr);
        XAutoRepeatOff(m_typist);
        XSync(m_typist, False);
        m_panel.emplace(&m_parent);
        m_parent.panel = &*m_panel;
    }

    // The panel lets go of the library, and so of the display, before the server ends.
    void TearDown() override {
        m_panel.reset();
        if (m_typist != nullptr) {
            XCloseDisplay(m_typist);
        }
    }

    // Types the key and waits until its line is shown.
    void typeAndSee(std::uint8_t vk, bool down) {
        const int before = m_panel->eventList()->count();
        ASSERT_TRUE(test::typeVirtualKey(m_typist, vk, down)) << "no key for 0x" << std::hex << int{vk};
        ASSERT_TRUE(test::eventually([&] {
            QCoreApplication::processEvents();
            return m_panel->eventList()->count() > before;
        })) << "0x"
            << std::hex << int{vk};
    }

    test::XvfbServer m_xvfb;
    std::optional<test::ScopedVariable> m_display;
    Display* m_typist = nullptr;
    StoringParent m_parent;
    std::optional<CMacroSetDlg> m_panel;
};

TEST_F(MacroCaptureX11, RecordsTypedKeysWithTheirPausesAndOkStoresThem) {
    ButtonRecord record{};
    record.RecordDelays = 1;
    m_panel->Load(record);
    m_panel->show();
    QTest::mouseClick(m_panel->findChild<QWidget*>(QStringLiteral("record")), Qt::LeftButton);

    typeAndSee(VK_LWIN, true);
    typeAndSee('A', true);
    QTest::qWait(300);
    typeAndSee('A', false);
    typeAndSee(VK_LWIN, false);
    typeAndSee(VK_F5, true);
    typeAndSee(VK_F5, false);
    QTest::mouseClick(m_panel->findChild<QWidget*>(QStringLiteral("ok")), Qt::LeftButton);

    const ButtonRecord& stored = m_parent.stored;
    EXPECT_EQ(stored.FunctionCode, 2);
    ASSERT_EQ(stored.EventCount, 11);
    const std::uint8_t keys[] = {VK_LWIN, 'A', 'A', VK_LWIN, VK_F5, VK_F5};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored.Events[2 * i].Key, keys[i]);
        EXPECT_EQ(stored.Events[2 * i].Value, i == 2 || i == 3 || i == 5 ? 1 : 0);
        if (i > 0) {
            EXPECT_EQ(stored.Events[2 * i - 1].Key, DELAY_KEY);
            EXPECT_GE(stored.Events[2 * i - 1].Value, 1);
        }
    }
    // The line of the pause held between A's press and release waited for at least 300 ms.
    EXPECT_GE(stored.Events[3].Value, 6);
    EXPECT_EQ(m_panel->eventList()->item(2)->text(), QStringLiteral("A Press"));
}

} // namespace
} // namespace vexa
