/*
 * Checks what the real desktop reports when no X display can be reached: queries give nothing,
 * registrations fail and the reason can be read as text. The fixture removes DISPLAY, so the
 * result does not depend on where the tests run.
 */
#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vexa::platform {
namespace {

// Takes DISPLAY away for one test and puts it back afterwards.
class WithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) {
            // Copied at once, because the pointer from getenv may not outlive a change of the
            // environment.
            m_saved = display;
        }
        unsetenv("DISPLAY");
    }
    void TearDown() override {
        // A variable that was not set before stays unset.
        if (m_saved) {
            setenv("DISPLAY", m_saved->c_str(), 1);
        }
    }

    std::optional<std::string> m_saved;
};

TEST_F(WithoutDisplay, NoForegroundWindowAndEveryRegistrationFails) {
    auto desktop = createSystemDesktop();
    EXPECT_FALSE(desktop->foregroundWindow());
    EXPECT_FALSE(desktop->RegisterHotKey(1, 0x9009, MOD_SHIFT, 0x1B));
    EXPECT_FALSE(desktop->UnregisterHotKey(1, 0x9009));
    EXPECT_EQ(desktop->unavailableReason(), "no X display (DISPLAY is not set)");
    EXPECT_FALSE(desktop->processSnapshot().empty()) << "processes do not need a display";
}

TEST_F(WithoutDisplay, DisplayThatCannotBeOpenedSaysWhich) {
    // The name is given directly, so the reason has to quote it and not speak of DISPLAY.
    X11Desktop desktop(":4711");
    EXPECT_FALSE(desktop.foregroundWindow());
    EXPECT_FALSE(desktop.registerHotKey({1, 0x9009, MOD_SHIFT, 0x1B}));
    EXPECT_EQ(desktop.unavailableReason(), "cannot open the X display \":4711\"");
}

} // namespace
} // namespace vexa::platform
