/*
 * Passes session events from a fake desktop through DesktopSessionNotifications to a recording
 * window on an in-process bus. The virtual loop delivers only when the test runs it, which
 * separates posting an event from handling it.
 */
#include "lookout/desktop_session_notifications.h"
#include "platform/bus/bus_local.h"
#include "platform/desktop/desktop_fake.h"
#include "platform/loop/loop_virtual.h"
#include "tests/loop/recording_target.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;

// Session events arrive on the desktop's own delivery; the window must get them queued behind what it is
// handling, as WM_WTSSESSION_CHANGE with the event as wParam.
TEST(DesktopSessionNotificationsTest, EventsArePostedToTheRegisteredWindowUntilUnregistered) {
    VirtualLoop loop;
    LocalBus bus{loop};
    FakeDesktop desktop;
    test::RecordingTarget window(loop);
    const WindowHandle handle = bus.createWindow(window, "CCorvidMon", "VexaLookout");
    DesktopSessionNotifications notifications(bus, desktop);

    notifications.RegisterSessionNotification(handle);
    // sendSessionEvent returns true while the registration stands and false once it is gone, so
    // its result shows whether anyone is listening.
    for (const int event : {WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, WTS_CONSOLE_DISCONNECT}) {
        EXPECT_TRUE(desktop.sendSessionEvent(event));
    }
    EXPECT_TRUE(window.entries.empty()) << "delivered by the loop, not from inside the desktop's callback";
    loop.runUntilIdle();
    ASSERT_EQ(window.entries.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(window.entries[index].message, WM_WTSSESSION_CHANGE);
    }
    // With the count fixed at three, checking the first and last events is enough to catch a
    // reversed order.
    EXPECT_EQ(window.entries[0].wParam, static_cast<WParam>(WTS_SESSION_LOCK));
    EXPECT_EQ(window.entries[2].wParam, static_cast<WParam>(WTS_CONSOLE_DISCONNECT));

    // Unregistering comes before the window is destroyed, so no event can be posted to a handle
    // that is gone.
    notifications.UnregisterSessionNotification();
    EXPECT_FALSE(desktop.sendSessionEvent(WTS_SESSION_LOCK));
    EXPECT_FALSE(desktop.sessionWatched());
    bus.destroyWindow(handle);
}

} // namespace
} // namespace vexa
