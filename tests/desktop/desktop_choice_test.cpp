#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_choice.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vexa::platform {
namespace {

using ::testing::HasSubstr;

const DesktopSession X11_SESSION{SessionKind::X11, Compositor::Gnome, ":0", ""};
const DesktopSession XWAYLAND_SESSION{SessionKind::Wayland, Compositor::Kde, ":1", "wayland-0"};
const DesktopSession WAYLAND_ONLY{SessionKind::Wayland, Compositor::Sway, "", "wayland-1"};
const DesktopSession NO_DISPLAY{};

TEST(DesktopChoice, EachWindowPortFollowsSessionSettingAndBuild) {
    const struct {
        const char* name;
        DesktopSession session;
        std::string setting;
        bool x11Built;
        DesktopBackend backend;
        const char* statement;
    } cases[] = {
        {"X11 session", X11_SESSION, "", true, DesktopBackend::X11, "X11 on display :0"},
        {"XWayland serves the X programs of a Wayland session", XWAYLAND_SESSION, "", true, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only"},
        {"Wayland without XWayland has no adapter", WAYLAND_ONLY, "", true, DesktopBackend::None,
         "none (no adapter for sway on Wayland yet, and no XWayland)"},
        {"no display keeps X11, which names what is missing", NO_DISPLAY, "", true, DesktopBackend::X11,
         "X11, but there is no display"},
        {"a build without X11", X11_SESSION, "", false, DesktopBackend::None, "none (built without X11)"},
        {"forced none", X11_SESSION, "none", true, DesktopBackend::None, "none (VEXA_DESKTOP is none)"},
        {"forced x11 in a Wayland session", WAYLAND_ONLY, "x11", true, DesktopBackend::X11,
         "X11, but there is no display"},
        {"forced x11 in a build without it", X11_SESSION, "x11", false, DesktopBackend::None,
         "none (VEXA_DESKTOP asks for x11, built without it)"},
        {"an unknown setting chooses as if empty and says so", X11_SESSION, "gnome", true, DesktopBackend::X11,
         "X11 on display :0; VEXA_DESKTOP \"gnome\" is not x11, kde or none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (WindowPort port : {WindowPort::Foreground, WindowPort::HotKeys, WindowPort::WindowCommands}) {
            const PortChoice choice = chooseWindowPort(port, c.session, c.setting, c.x11Built);
            EXPECT_EQ(choice.backend, c.backend);
            EXPECT_EQ(choice.statement, portName(port) + ": " + c.statement);
            EXPECT_EQ(choice.reason.empty(), c.backend == DesktopBackend::X11);
            EXPECT_EQ(choice.statement.find('\n'), std::string::npos);
        }
    }
}

TEST(DesktopChoice, KWinsScriptServesPlasmaWhenItRunsAndItsAbsenceIsExplained) {
    const DesktopSession plasmaX11{SessionKind::X11, Compositor::Kde, ":0", ""};
    const DesktopSession plasmaWaylandOnly{SessionKind::Wayland, Compositor::Kde, "", "wayland-0"};
    const AdapterProbe running{true};
    const AdapterProbe absent{false, "KWin is not on the session bus"};
    const char* const script = "KWin, through Lookout's script on the session bus";
    const struct {
        const char* name;
        DesktopSession session;
        std::string setting;
        AdapterProbe kwin;
        WindowPort port;
        DesktopBackend backend;
        std::string statement;
    } cases[] = {
        {"Plasma on Wayland", XWAYLAND_SESSION, "", running, WindowPort::Foreground, DesktopBackend::KWin, script},
        {"Plasma on X11", plasmaX11, "", running, WindowPort::WindowCommands, DesktopBackend::KWin, script},
        {"the script has no hot keys", XWAYLAND_SESSION, "", running, WindowPort::HotKeys, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only"},
        {"XWayland, and why not the script", XWAYLAND_SESSION, "", absent, WindowPort::Foreground, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only; KWin's script does not run: KWin is not on the session bus"},
        {"nothing without XWayland, and why", plasmaWaylandOnly, "", absent, WindowPort::WindowCommands,
         DesktopBackend::None, "none (KWin's script does not run: KWin is not on the session bus)"},
        {"forced kde elsewhere", WAYLAND_ONLY, "kde", running, WindowPort::Foreground, DesktopBackend::KWin, script},
        {"forced kde without the script", X11_SESSION, "kde", absent, WindowPort::Foreground, DesktopBackend::None,
         "none (VEXA_DESKTOP asks for kde: KWin is not on the session bus)"},
        {"forced x11 on Plasma", XWAYLAND_SESSION, "x11", running, WindowPort::Foreground, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortChoice choice = chooseWindowPort(c.port, c.session, c.setting, true, c.kwin);
        EXPECT_EQ(choice.backend, c.backend);
        EXPECT_EQ(choice.statement, portName(c.port) + ": " + c.statement);
        EXPECT_EQ(choice.reason.empty(), c.backend != DesktopBackend::None);
    }
    EXPECT_TRUE(wantsKWin(XWAYLAND_SESSION, ""));
    EXPECT_TRUE(wantsKWin(X11_SESSION, "kde"));
    EXPECT_FALSE(wantsKWin(X11_SESSION, ""));
    EXPECT_FALSE(wantsKWin(XWAYLAND_SESSION, "x11"));
    EXPECT_FALSE(wantsKWin(XWAYLAND_SESSION, "none"));
}

// The answer of every claim comes from the event loop, after RegisterHotKey has returned.
std::optional<HotKeyAnswer> claimAndAwaitAnswer(Desktop& desktop, bool& answeredInsideTheCall) {
    std::optional<HotKeyAnswer> answer;
    desktop.setHotKeyAnswerHandler([&answer](const HotKeyAnswer& given) { answer = given; });
    desktop.RegisterHotKey(1, 0x9009, MOD_SHIFT, 0x1B);
    answeredInsideTheCall = answer.has_value();
    test::eventually([&answer] {
        QCoreApplication::processEvents();
        return answer.has_value();
    });
    return answer;
}

TEST(DesktopChoice, WaylandWithoutAnAdapterSaysWhyAndRefusesEveryHotKey) {
    const DesktopChoice choice = createDesktop(WAYLAND_ONLY, "");
    EXPECT_THAT(choice.statements,
                ::testing::ElementsAre(HasSubstr("foreground window: none"), HasSubstr("hot keys: none"),
                                       HasSubstr("window commands: none"), HasSubstr("session: "), "processes: /proc"));
    Desktop& desktop = *choice.desktop;
    EXPECT_FALSE(desktop.foregroundWindow());
    EXPECT_EQ(desktop.unavailableReason(), "no adapter for sway on Wayland yet, and no XWayland");
    EXPECT_FALSE(desktop.GetForegroundWindow());
    EXPECT_FALSE(desktop.processSnapshot().empty()) << "processes do not need a display";

    bool answeredInsideTheCall = true;
    EXPECT_EQ(claimAndAwaitAnswer(desktop, answeredInsideTheCall),
              (HotKeyAnswer{1, 0x9009, false, "no adapter for sway on Wayland yet, and no XWayland"}));
    EXPECT_FALSE(answeredInsideTheCall);
}

TEST(DesktopChoice, X11WithoutADisplayAnswersItsRefusalAsAnEvent) {
    const DesktopChoice choice = createDesktop(NO_DISPLAY, "");
    bool answeredInsideTheCall = true;
    EXPECT_EQ(claimAndAwaitAnswer(*choice.desktop, answeredInsideTheCall),
              (HotKeyAnswer{1, 0x9009, false, "no X display (DISPLAY is not set)"}));
    EXPECT_FALSE(answeredInsideTheCall);
}

TEST(DesktopChoice, AnswersStillQueuedWhenTheDesktopGoesAreDropped) {
    int answers = 0;
    {
        const DesktopChoice choice = createDesktop(WAYLAND_ONLY, "");
        choice.desktop->setHotKeyAnswerHandler([&answers](const HotKeyAnswer&) { ++answers; });
        choice.desktop->RegisterHotKey(1, 0x9009, MOD_SHIFT, 0x1B);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace vexa::platform
