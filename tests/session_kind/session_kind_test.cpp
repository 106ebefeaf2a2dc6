#include "platform/session_kind/session_kind.h"

#include <gtest/gtest.h>

namespace vexa::platform {
namespace {

TEST(SessionProbe, KindAndCompositorFollowTheSessionsVariables) {
    const struct {
        const char* name;
        SessionEnvironment environment;
        DesktopSession expected;
    } cases[] = {
        {"nothing set", {}, {}},
        {"X11 alone", {.display = ":0"}, {SessionKind::X11, Compositor::Unknown, ":0", ""}},
        {"X11 GNOME",
         {.display = ":0", .sessionType = "x11", .currentDesktop = "GNOME"},
         {SessionKind::X11, Compositor::Gnome, ":0", ""}},
        {"X11 Plasma names only its session",
         {.display = ":1", .sessionDesktop = "plasma"},
         {SessionKind::X11, Compositor::Kde, ":1", ""}},
        {"X11 type without a display reaches nothing", {.sessionType = "x11", .currentDesktop = "GNOME"}, {}},
        {"X11 ignores a compositor socket left in the environment",
         {.display = ":0", .currentDesktop = "KDE", .swaySocket = "/run/user/1000/sway-ipc.sock"},
         {SessionKind::X11, Compositor::Kde, ":0", ""}},
        {"Wayland GNOME with XWayland",
         {.display = ":0", .waylandDisplay = "wayland-0", .sessionType = "wayland", .currentDesktop = "ubuntu:GNOME"},
         {SessionKind::Wayland, Compositor::Gnome, ":0", "wayland-0"}},
        {"Wayland by its socket alone",
         {.waylandDisplay = "wayland-1"},
         {SessionKind::Wayland, Compositor::Unknown, "", "wayland-1"}},
        {"Wayland by the session type alone",
         {.sessionType = "Wayland", .currentDesktop = "KDE"},
         {SessionKind::Wayland, Compositor::Kde, "", ""}},
        {"Plasma 6 session name",
         {.waylandDisplay = "wayland-0", .sessionDesktop = "KDE"},
         {SessionKind::Wayland, Compositor::Kde, "", "wayland-0"}},
        {"GNOME Classic",
         {.waylandDisplay = "wayland-0", .currentDesktop = "GNOME-Classic:GNOME"},
         {SessionKind::Wayland, Compositor::Gnome, "", "wayland-0"}},
        {"sway by its socket, with no desktop name",
         {.waylandDisplay = "wayland-1", .swaySocket = "/run/user/1000/sway-ipc.1000.42.sock"},
         {SessionKind::Wayland, Compositor::Sway, "", "wayland-1"}},
        {"sway nested in GNOME: the socket wins over the inherited name",
         {.waylandDisplay = "wayland-1", .currentDesktop = "GNOME", .swaySocket = "/run/user/1000/sway.sock"},
         {SessionKind::Wayland, Compositor::Sway, "", "wayland-1"}},
        {"Hyprland by its instance",
         {.waylandDisplay = "wayland-1", .hyprlandInstance = "abc_123"},
         {SessionKind::Wayland, Compositor::Hyprland, "", "wayland-1"}},
        {"Hyprland by name",
         {.waylandDisplay = "wayland-1", .currentDesktop = "Hyprland"},
         {SessionKind::Wayland, Compositor::Hyprland, "", "wayland-1"}},
        {"labwc names wlroots",
         {.waylandDisplay = "wayland-0", .currentDesktop = "labwc:wlroots"},
         {SessionKind::Wayland, Compositor::Wlroots, "", "wayland-0"}},
        {"river",
         {.waylandDisplay = "wayland-0", .currentDesktop = "river"},
         {SessionKind::Wayland, Compositor::Wlroots, "", "wayland-0"}},
        {"Wayfire",
         {.waylandDisplay = "wayland-0", .sessionDesktop = "wayfire"},
         {SessionKind::Wayland, Compositor::Wlroots, "", "wayland-0"}},
        {"a desktop of no known family",
         {.waylandDisplay = "wayland-0", .currentDesktop = "XFCE"},
         {SessionKind::Wayland, Compositor::Unknown, "", "wayland-0"}},
        {"a known name later in the list",
         {.display = ":0", .currentDesktop = "Budgie:GNOME"},
         {SessionKind::X11, Compositor::Gnome, ":0", ""}},
        {"an empty name in the list is skipped",
         {.display = ":0", .currentDesktop = ":KDE"},
         {SessionKind::X11, Compositor::Kde, ":0", ""}},
        {"a tty session with a forwarded X display",
         {.display = "localhost:10.0", .sessionType = "tty"},
         {SessionKind::X11, Compositor::Unknown, "localhost:10.0", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopSession session = probeSession(c.environment);
        EXPECT_EQ(session.kind, c.expected.kind);
        EXPECT_EQ(session.compositor, c.expected.compositor);
        EXPECT_EQ(session.xDisplay, c.expected.xDisplay);
        EXPECT_EQ(session.waylandDisplay, c.expected.waylandDisplay);
    }
}

TEST(SessionProbe, DescriptionNamesKindCompositorAndDisplays) {
    EXPECT_EQ(describeSession({}), "no display");
    EXPECT_EQ(describeSession({SessionKind::X11, Compositor::Kde, ":0", ""}), "X11 session (KDE Plasma) on display :0");
    EXPECT_EQ(describeSession({SessionKind::Wayland, Compositor::Gnome, ":0", "wayland-0"}),
              "Wayland session (GNOME) on wayland-0, XWayland on :0");
    EXPECT_EQ(describeSession({SessionKind::Wayland, Compositor::Sway, "", ""}),
              "Wayland session (sway), no compositor socket, without XWayland");
}

TEST(SessionProbe, ADisplayIsThereWhenEitherServerCanBeReached) {
    EXPECT_FALSE(hasDisplay({}));
    EXPECT_FALSE(hasDisplay({SessionKind::Wayland, Compositor::Kde, "", ""}));
    EXPECT_TRUE(hasDisplay({SessionKind::Wayland, Compositor::Kde, "", "wayland-0"}));
    EXPECT_TRUE(hasDisplay({SessionKind::X11, Compositor::Unknown, ":0", ""}));
}

} // namespace
} // namespace vexa::platform
