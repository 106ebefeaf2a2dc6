#include "platform/desktop/desktop.h"
#include "platform/desktop/virtual_keysyms.h"
#include "platform/desktop/x11_desktop.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vexa::platform {
namespace {

TEST(VirtualKeysyms, MapsTheKeysAHotKeyCanUse) {
    struct Case {
        unsigned virtualKey;
        std::uint32_t keysym;
    };
    const Case cases[] = {
        {0x1B, XK_Escape},
        {0x41, XK_a},
        {0x51, XK_q},
        {0x5A, XK_z},
        {0x30, XK_0},
        {0x39, XK_9},
        {0x70, XK_F1},
        {0x74, XK_F5},
        {0x87, XK_F24},
        {0x60, XK_KP_0},
        {0x69, XK_KP_9},
        {0x25, XK_Left},
        {0x28, XK_Down},
        {0x21, XK_Prior},
        {0x22, XK_Next},
        {0x2D, XK_Insert},
        {0x2E, XK_Delete},
        {0x13, XK_Pause},
        {0x20, XK_space},
        {0x09, XK_Tab},
        {0xBA, XK_semicolon},
        {0xE2, XK_less},
        {0xB3, XF86XK_AudioPlay},
        {0x00, 0},
        {0x10, 0},
        {0x88, 0},
        {0xFF, 0},
        {0x1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysymForVirtualKey(c.virtualKey), c.keysym) << "virtual key 0x" << std::hex << c.virtualKey;
    }
}

// Takes DISPLAY away for one test and puts it back afterwards.
class WithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) {
            m_saved = display;
        }
        unsetenv("DISPLAY");
    }
    void TearDown() override {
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
    X11Desktop desktop(":4711");
    EXPECT_FALSE(desktop.foregroundWindow());
    EXPECT_FALSE(desktop.registerHotKey({1, 0x9009, MOD_SHIFT, 0x1B}));
    EXPECT_EQ(desktop.unavailableReason(), "cannot open the X display \":4711\"");
}

} // namespace
} // namespace vexa::platform
