// The macro editor with the real HookBox.so in a Wayland session, the driver serving the fake keyboard in
// a thread of this process: Super and Alt+Tab typed on the keyboard the driver holds are recorded, keys
// that a Wayland desktop keeps from every program.

#include "platform/keys/virtual_keys.h"
#include "tests/controls/test_pictures.h"
#include "tests/keyboard/thread_driver.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_environment.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/editors/macro_set_dlg.h"

#include <QCoreApplication>
#include <QTest>

#include <optional>

namespace vexa {
namespace {

using namespace platform;
using test::keyEvent;
using test::report;

class MacroCaptureDriver : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        m_driver.emplace();
        ASSERT_TRUE(m_driver->ready());
        m_panel.emplace(&m_parent);
    }

    // The panel lets go of the library, and so of its connection, before the driver ends.
    void TearDown() override {
        m_panel.reset();
        m_driver.reset();
        TempEnvironment::TearDown();
    }

    test::ScopedVariable m_wayland{"WAYLAND_DISPLAY", "wayland-vexa-test"};
    test::ScopedVariable m_noDisplay{"DISPLAY", std::nullopt};
    std::optional<test::ThreadDriver> m_driver;
    test::MessageRecorder m_parent;
    std::optional<CMacroSetDlg> m_panel;
};

TEST_F(MacroCaptureDriver, RecordsSuperAndAltTabTypedOnTheDriversKeyboard) {
    m_panel->Load(ButtonRecord{});
    m_panel->show();
    QTest::mouseClick(m_panel->findChild<QWidget*>(QStringLiteral("record")), Qt::LeftButton);

    m_driver->type({keyEvent(KEY_LEFTMETA, 1), report(), keyEvent(KEY_LEFTMETA, 0), report(), keyEvent(KEY_LEFTALT, 1),
                    report(), keyEvent(KEY_TAB, 1), report(), keyEvent(KEY_TAB, 0), report(), keyEvent(KEY_LEFTALT, 0),
                    report()});
    ASSERT_TRUE(test::eventually([&] {
        QCoreApplication::processEvents();
        return m_panel->eventList()->count() >= 6;
    }));

    const ButtonRecord recorded = m_panel->record();
    ASSERT_EQ(recorded.EventCount, 6);
    const std::uint8_t keys[] = {VK_LWIN, VK_LWIN, VK_LMENU, VK_TAB, VK_TAB, VK_LMENU};
    const std::uint32_t released[] = {0, 1, 0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded.Events[i].Key, keys[i]);
        EXPECT_EQ(recorded.Events[i].Value, released[i]);
    }
}

} // namespace
} // namespace vexa
