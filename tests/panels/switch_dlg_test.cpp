/*
 * Runs the quick-switch dialog modally, with a function in each test acting as the user while it
 * is open, and then reads the result from the header. Key presses come from a fake hook and travel
 * through a virtual loop, so no real keyboard hook or waiting for keys is involved. The stored
 * code is three bytes: first modifier, second modifier and key, where 1 is Ctrl, 2 is Shift, 3 is
 * Alt and 0 is none.
 */
#include "platform/keys/key_layout.h"
#include "platform/loop/loop_virtual.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/panels/panel_test_support.h"
#include "workbench/controls/modal_run.h"
#include "workbench/editors/key_hook_fake.h"
#include "workbench/panels/switch_dlg.h"

#include <memory>
#include <vector>

namespace vexa {
namespace {

using test::button;
using test::click;
using Call = FakeHookBox::Call;

constexpr std::uint8_t VK_F5 = 0x74;

// Keeps the header across several runs, so a test that runs the dialog repeatedly must set the
// starting state each time.
class SwitchDlgTest : public ::testing::Test {
protected:
    void TearDown() override { clearModalAnswers(); }

    void setSwitch(std::uint32_t custom, SwitchCodeBytes code) {
        m_header->bCustomSwitch = custom;
        std::copy(code.begin(), code.end(), m_header->SwitchCode);
    }
    SwitchCodeBytes storedCode() const {
        return {m_header->SwitchCode[0], m_header->SwitchCode[1], m_header->SwitchCode[2]};
    }

    // Runs the dialog modally with `answer` acting in it as the user; its result.
    int run(const std::function<void(CSwitchDlg&)>& answer, KeyHookFactory hooks = {}) {
        // An empty factory selects the fake hook. The dialog lives only inside this call, so its
        // hook calls are complete when the caller examines them.
        CSwitchDlg dialog(nullptr, *m_header, hooks ? hooks : m_box.factory(), test::keyName);
        dialog.setKeyNameLayout(*m_us);
        // Set before runModal, which blocks until the answer has closed the dialog. The cast to a
        // reference throws if another kind of dialog should appear.
        setNextModalAnswer([&](QDialog& shown) { answer(dynamic_cast<CSwitchDlg&>(shown)); });
        return runModal(dialog);
    }

    void tap(std::uint8_t vk) {
        m_box.tap(vk);
        // Runs what the tap left in the loop, so that the dialog has dealt with the key before the
        // next check.
        m_loop.runUntilIdle();
    }

    std::unique_ptr<SettingsBlock> m_header = std::make_unique<SettingsBlock>();
    platform::VirtualLoop m_loop;
    // Declared after the loop because it is built on it: members are constructed in this order and
    // destroyed in reverse.
    FakeHookBox m_box{m_loop};
    std::unique_ptr<platform::KeyLayout> m_us = platform::createUsKeyLayout();
};

TEST_F(SwitchDlgTest, CustomChosenOverTheDefaultAndOkStoresThreeZeroBytes) {
    setSwitch(0, {0, 0, 0});
    std::intptr_t window = 0;
    const int result = run([&](CSwitchDlg& dialog) {
        // Noted while the dialog is open, since the handle is needed after it has gone, to check
        // which window the hook was installed for.
        window = windowHandle(&dialog);
        EXPECT_TRUE(button(dialog, "default")->latched());
        EXPECT_FALSE(button(dialog, "first")->isEnabled());
        click(dialog, "custom");
        EXPECT_TRUE(button(dialog, "custom")->latched());
        EXPECT_FALSE(button(dialog, "default")->latched());
        EXPECT_TRUE(button(dialog, "key")->isEnabled());
        EXPECT_EQ(button(dialog, "first")->text(), QString());
        click(dialog, "ok");
    });
    EXPECT_EQ(result, SkinnedDialog::RESULT_OK);
    EXPECT_EQ(m_header->bCustomSwitch, 1u);
    EXPECT_EQ(storedCode(), (SwitchCodeBytes{0, 0, 0}));
    // The hook is installed once and removed once. In between its status goes 0, 1, 0: the dialog
    // opens on the default, custom is chosen, and the dialog ends.
    EXPECT_EQ(m_box.calls(), (std::vector<Call>{{"installhook", window},
                                                {"SetHookStatus", 0},
                                                {"SetHookStatus", 1},
                                                {"SetHookStatus", 0},
                                                {"removehook", 0}}));
}

TEST_F(SwitchDlgTest, KeysAreCapturedExceptModifiersWindowsKeysAndF12) {
    setSwitch(1, {1, 2, 'K'});
    run([&](CSwitchDlg& dialog) {
        EXPECT_EQ(button(dialog, "first")->text(), QStringLiteral("Ctrl"));
        EXPECT_EQ(button(dialog, "second")->text(), QStringLiteral("Shift"));
        EXPECT_EQ(button(dialog, "key")->text(), QStringLiteral("K"));
        // In order: F12, the left and right Windows keys, left Shift, right Ctrl and Alt. K must
        // stay after each one.
        for (const std::uint8_t ignored : {0x7B, 0x5B, 0x5C, 0xA0, 0xA3, 0x12}) {
            tap(ignored);
            EXPECT_EQ(button(dialog, "key")->text(), QStringLiteral("K")) << int{ignored};
        }
        // An ordinary key after the ignored ones shows that capture was working all along.
        tap(VK_F5);
        EXPECT_EQ(button(dialog, "key")->text(), QStringLiteral("F5"));
        click(dialog, "ok");
    });
    EXPECT_EQ(m_header->bCustomSwitch, 1u);
    EXPECT_EQ(storedCode(), (SwitchCodeBytes{1, 2, VK_F5}));
}

TEST_F(SwitchDlgTest, TheModifierMenusFollowTheFirstModifier) {
    setSwitch(1, {0, 1, 'K'});
    run([&](CSwitchDlg& dialog) {
        click(dialog, "second");
        ASSERT_NE(dialog.modifierMenu(), nullptr);
        EXPECT_EQ(dialog.modifierMenu()->buttonCount(), 4) << "None, Ctrl, Shift, Alt without a first modifier";
        // The menu opens three pixels below the lower left corner of its button, in screen
        // coordinates.
        EXPECT_EQ(dialog.modifierMenu()->pos(),
                  dialog.mapToGlobal(button(dialog, "second")->geometry().bottomLeft() + QPoint(0, 3)));
        // None takes position 0 in this menu, so Ctrl is at 1. The first modifier's menu has no
        // None, and there Ctrl is at 0.
        ASSERT_TRUE(test::pickMenuItem(dialog.modifierMenu(), 1));
        EXPECT_EQ(button(dialog, "second")->text(), QStringLiteral("Ctrl"));

        click(dialog, "first");
        ASSERT_NE(dialog.modifierMenu(), nullptr);
        EXPECT_EQ(dialog.modifierMenu()->buttonCount(), 3);
        ASSERT_TRUE(test::pickMenuItem(dialog.modifierMenu(), 0)); // Ctrl, as the second is
        EXPECT_EQ(button(dialog, "first")->text(), QStringLiteral("Ctrl"));
        EXPECT_EQ(button(dialog, "second")->text(), QString()) << "the same modifier twice clears the second";

        click(dialog, "second");
        // One entry fewer than before: Ctrl is now the first modifier and is no longer offered as
        // the second.
        EXPECT_EQ(dialog.modifierMenu()->buttonCount(), 3) << "None, Shift, Alt";
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 150));
        EXPECT_EQ(dialog.modifierMenu(), nullptr) << "a click beside the buttons closes the menu";
        click(dialog, "ok");
    });
    // Ctrl came from the first menu, the second was cleared by the duplicate, and K was never
    // touched.
    EXPECT_EQ(storedCode(), (SwitchCodeBytes{1, 0, 'K'}));
}

TEST_F(SwitchDlgTest, CancelAndDefaultStoreWhatTheyShould) {
    const struct {
        const char* end;
        const char* mode;
        std::uint32_t custom;
        SwitchCodeBytes code;
    } cases[] = {
        {"cancel", "default", 1, {3, 1, 'Q'}},
        {"cancel", "custom", 1, {3, 1, 'Q'}},
        {"ok", "default", 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Restored for each case, since a run that ends with OK changes the header.
        setSwitch(1, {3, 1, 'Q'});
        const int result = run([&](CSwitchDlg& dialog) {
            click(dialog, c.mode);
            // Z must not be stored in any of the cases: Cancel drops the edits, and OK on the
            // default stores three zeros.
            tap('Z');
            click(dialog, c.end);
        });
        // Made a std::string so that the texts are compared and not the pointers.
        EXPECT_EQ(result, std::string(c.end) == "ok" ? SkinnedDialog::RESULT_OK : SkinnedDialog::RESULT_CANCEL);
        EXPECT_EQ(m_header->bCustomSwitch, c.custom) << c.end << " " << c.mode;
        EXPECT_EQ(storedCode(), c.code) << c.end << " " << c.mode;
    }
}

TEST_F(SwitchDlgTest, WithoutTheHookLibraryTheDialogWorksWithoutCapture) {
    setSwitch(1, {2, 0, 'A'});
    run(
        [&](CSwitchDlg& dialog) {
            // No hook was installed from the box, so this key reaches no one and the stored key
            // stays A.
            tap('B');
            click(dialog, "first");
            // Position 2 is Alt, whose code is 3, because the menu starts with Ctrl at position 0.
            // The first byte therefore goes from 2 to 3.
            ASSERT_TRUE(test::pickMenuItem(dialog.modifierMenu(), 2));
            click(dialog, "ok");
        },
        [] { return std::unique_ptr<KeyHook>(); });
    EXPECT_EQ(storedCode(), (SwitchCodeBytes{3, 0, 'A'}));
}

} // namespace
} // namespace vexa
