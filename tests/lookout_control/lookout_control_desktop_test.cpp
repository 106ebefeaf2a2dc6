// Lookout's control interface on a private Xvfb: the automatic switch by foreground program and the
// quick-switch hot key typed on the desktop are announced like every other change.

#include "common/settings/settings_block.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/input/x11_desktop.h"
#include "tests/input/xvfb_server.h"
#include "tests/lookout_control/control_bus_session.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vexa {
namespace {

using namespace platform;
using test::changes;
using test::shown;

// Counted from 0, as on the bus, and different from the profile active at the start, so that
// switching to it is a change to announce.
constexpr int BOUND_PROFILE = 3;

class LookoutControlDesktopTest : public test::TempEnvironment {
protected:
    // The order matters: bus address and DISPLAY must be in the environment, and the settings in
    // the store, before Lookout starts, because it takes all three over at its start.
    void SetUp() override {
        TempEnvironment::SetUp();
        // A skip here keeps the test body from running, but TearDown still runs, which is why it
        // checks whether Lookout was started.
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        if (const std::string failure = m_session.start(); !failure.empty()) {
            GTEST_SKIP() << failure;
        }
        ASSERT_EQ(m_xvfb.start(), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        m_desktop = std::make_unique<test::X11Desktop>(m_xvfb.displayName());
        ASSERT_TRUE(m_desktop->connected());

        auto settings = std::make_unique<SettingsBlock>();
        // Upper case on purpose: the process is called "sleep", so the binding has to match
        // without regard to case.
        const std::u16string exe = u"SLEEP";
        test::bindProgram(*settings, BOUND_PROFILE, exe);
        test::saveImage(*settings, *Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser,
                                                   Access::ReadWrite));
        m_lookout = std::make_unique<test::PeerProcess>(
            QString::fromStdString((test::binaryDir() / "Lookout").string()), QStringList{}, true);
        ASSERT_TRUE(m_session.waitForLookout()) << m_lookout->lines().join("\n").toStdString();
    }

    void TearDown() override {
        if (m_lookout) {
            m_session.call("Quit");
            EXPECT_TRUE(m_lookout->waitForExit(15000));
        }
        m_lookout.reset();
        // The desktop's connection is closed while the X server still runs; the server itself ends
        // later, with the fixture's members.
        m_desktop.reset();
        unsetenv("DISPLAY");
        TempEnvironment::TearDown();
    }

    test::ControlBusSession m_session;
    test::XvfbServer m_xvfb;
    std::unique_ptr<test::X11Desktop> m_desktop;
    std::unique_ptr<test::PeerProcess> m_lookout;
};

TEST_F(LookoutControlDesktopTest, TheAutomaticSwitchAnnouncesTheProfileAndTheForegroundProgram) {
    // Counted before the action, so the announcement cannot slip in between and be taken for an
    // old one.
    const qsizetype seen = m_session.announcementCount();
    // sleep opens no window of its own; the test needs it only as a live process with a known name
    // and pid.
    test::PeerProcess bound("sleep", {"60"});
    m_desktop->activateWindowOf(bound.pid());
    // Both properties have to come in one announcement, since only the first one after `seen` is
    // compared.
    EXPECT_EQ(shown(m_session.nextAnnouncement(seen)),
              shown(changes({{"ActiveProfile", BOUND_PROFILE}, {"ForegroundProgram", QStringLiteral("sleep")}})));
    bound.kill();
}

TEST_F(LookoutControlDesktopTest, TheHotKeyTypedOnTheDesktopAnnouncesTheKeyFunctionsOffAndOn) {
    qsizetype seen = m_session.announcementCount();
    // The stored settings name no hot key, so this chord is the one that a fresh SettingsBlock
    // carries. The same chord switches the functions off and then on again.
    m_desktop->chord({XK_Shift_L, XK_Escape});
    EXPECT_EQ(shown(m_session.nextAnnouncement(seen)), shown(changes({{"FunctionsEnabled", false}})));
    seen = m_session.announcementCount();
    m_desktop->chord({XK_Shift_L, XK_Escape});
    EXPECT_EQ(shown(m_session.nextAnnouncement(seen)), shown(changes({{"FunctionsEnabled", true}})));
}

} // namespace
} // namespace vexa
