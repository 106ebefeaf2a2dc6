/*
 * Checks which backend serves the foreground window, the hot keys and the window commands, and the
 * sentence that explains each choice. Most tests are tables of made-up sessions, settings and
 * probe results handed to the choosing functions, so they need no display. The later tests build a
 * real desktop with createDesktop and run the event loop, because hot key answers arrive as
 * events. Their expected texts depend on an environment without a session bus or a running
 * compositor.
 */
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

// The fields are session kind, compositor, X display and Wayland display. This one is a GNOME
// session, which the GNOME and KWin tests rely on.
const DesktopSession X11_SESSION{SessionKind::X11, Compositor::Gnome, ":0", ""};
// A Wayland session with an X display as well, which is how XWayland shows itself. Its compositor
// is KDE, so it also serves as the other desktop in the GNOME tests.
const DesktopSession XWAYLAND_SESSION{SessionKind::Wayland, Compositor::Kde, ":1", "wayland-0"};
// The empty X display means that there is no XWayland to fall back on.
const DesktopSession WAYLAND_ONLY{SessionKind::Wayland, Compositor::Sway, "", "wayland-1"};
const DesktopSession UNKNOWN_WAYLAND{SessionKind::Wayland, Compositor::Unknown, "", "wayland-1"};
// Both an adapter and XWayland are possible here, so this session shows which of them comes first.
const DesktopSession SWAY_WITH_XWAYLAND{SessionKind::Wayland, Compositor::Sway, ":1", "wayland-1"};
// Default values throughout; the tests expect it to be handled as X11 with the display missing.
const DesktopSession NO_DISPLAY{};

TEST(DesktopChoice, EachWindowPortFollowsSessionSettingAndBuild) {
    // The statements leave out the port's name, which the loop puts in front. One text per row is
    // enough, because without an extension, adapter or script the three ports choose alike.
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
        {"an unknown setting chooses as if empty and says so", X11_SESSION, "mir", true, DesktopBackend::X11,
         "X11 on display :0; VEXA_DESKTOP \"mir\" is not x11, gnome, kde, wlroots, sway, hyprland or none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (WindowPort port : {WindowPort::Foreground, WindowPort::HotKeys, WindowPort::WindowCommands}) {
            // The second flag says whether the GNOME Shell extension answers; here it does not.
            const PortChoice choice = chooseWindowPort(port, c.session, c.setting, {c.x11Built, false});
            EXPECT_EQ(choice.backend, c.backend);
            EXPECT_EQ(choice.statement, portName(port) + ": " + c.statement);
            // The reason tells why a port is not served, so it is empty whenever X11 is chosen.
            // That includes the session without a display, where the shortage appears only in the
            // statement.
            EXPECT_EQ(choice.reason.empty(), c.backend == DesktopBackend::X11);
            // The statement has to stay on a single line.
            EXPECT_EQ(choice.statement.find('\n'), std::string::npos);
        }
    }
}

// The extension serves the foreground window and the window commands wherever it answers; the hot keys
// stay with what the session has without it.
TEST(DesktopChoice, GnomeShellServesFocusAndCommandsWhereItsExtensionAnswers) {
    // This session and the next differ only in the X display, that is, in whether XWayland is
    // there. GNOME on X11 is covered by X11_SESSION.
    const DesktopSession gnomeWayland{SessionKind::Wayland, Compositor::Gnome, ":1", "wayland-0"};
    const DesktopSession gnomeWithoutXWayland{SessionKind::Wayland, Compositor::Gnome, "", "wayland-0"};
    const std::string gnomeShell = "GNOME Shell extension on the session bus";
    // Hot keys have a statement of their own because the extension does not take them. With
    // "gnome" forced and no answer from the extension, focus and commands get no backend even
    // though XWayland is there, while the hot keys still go to X11.
    const struct {
        const char* name;
        DesktopSession session;
        std::string setting;
        // First whether X11 is built in, then whether the extension answers.
        AvailableBackends available;
        DesktopBackend focusAndCommands;
        std::string focusStatement;
        std::string hotKeysStatement;
    } cases[] = {
        {"GNOME on Wayland",
         gnomeWayland,
         "",
         {true, true},
         DesktopBackend::GnomeShell,
         gnomeShell,
         "X11 through XWayland on :1, X programs only"},
        {"GNOME on X11", X11_SESSION, "", {true, true}, DesktopBackend::GnomeShell, gnomeShell, "X11 on display :0"},
        {"GNOME without XWayland, in a build without X11",
         gnomeWithoutXWayland,
         "",
         {false, true},
         DesktopBackend::GnomeShell,
         gnomeShell,
         "none (built without X11)"},
        {"without the extension, XWayland as before",
         gnomeWayland,
         "",
         {true, false},
         DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only",
         "X11 through XWayland on :1, X programs only"},
        {"another desktop does not take GNOME's extension",
         XWAYLAND_SESSION,
         "",
         {true, true},
         DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only",
         "X11 through XWayland on :1, X programs only"},
        {"forced gnome on another desktop",
         XWAYLAND_SESSION,
         "gnome",
         {true, true},
         DesktopBackend::GnomeShell,
         gnomeShell,
         "X11 through XWayland on :1, X programs only"},
        {"forced gnome without the extension",
         XWAYLAND_SESSION,
         "gnome",
         {true, false},
         DesktopBackend::None,
         "none (VEXA_DESKTOP asks for gnome, its Shell extension does not answer)",
         "X11 through XWayland on :1, X programs only"},
        {"forced x11 on GNOME",
         gnomeWayland,
         "x11",
         {true, true},
         DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only",
         "X11 through XWayland on :1, X programs only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (WindowPort port : {WindowPort::Foreground, WindowPort::WindowCommands}) {
            const PortChoice choice = chooseWindowPort(port, c.session, c.setting, c.available);
            EXPECT_EQ(choice.backend, c.focusAndCommands);
            EXPECT_EQ(choice.statement, portName(port) + ": " + c.focusStatement);
        }
        EXPECT_EQ(chooseWindowPort(WindowPort::HotKeys, c.session, c.setting, c.available).statement,
                  "hot keys: " + c.hotKeysStatement);
    }
}

TEST(DesktopChoice, AWlrootsAdapterServesFocusAndCommandsWhereItAnswered) {
    const std::string sway = "sway IPC";
    // The third field is the description of the adapter that answered, and it becomes the
    // statement word for word. Left empty, as in the next line, it means that none answered.
    const AvailableBackends served{true, false, sway};
    const AvailableBackends refused{true, false, {}};
    // The settings "sway" and "wlroots" both ask for the adapter. An adapter that does not answer
    // gives way to XWayland when nothing is forced, but leaves the port without a backend when it
    // was asked for by name.
    const struct {
        const char* name;
        DesktopSession session;
        std::string setting;
        AvailableBackends available;
        DesktopBackend focusAndCommands;
        std::string focusStatement;
    } cases[] = {
        {"the adapter answered", WAYLAND_ONLY, "", served, DesktopBackend::Wlroots, sway},
        {"the adapter answered beside XWayland", SWAY_WITH_XWAYLAND, "", served, DesktopBackend::Wlroots, sway},
        {"forced and answered", WAYLAND_ONLY, "sway", served, DesktopBackend::Wlroots, sway},
        {"XWayland serves when the adapter did not answer", SWAY_WITH_XWAYLAND, "", refused, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only"},
        {"forced, and it did not answer", SWAY_WITH_XWAYLAND, "wlroots", refused, DesktopBackend::None,
         "none (VEXA_DESKTOP asks for wlroots, its adapter does not answer)"},
        {"forced x11 leaves the adapter out", SWAY_WITH_XWAYLAND, "x11", served, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only"},
        {"forced none", SWAY_WITH_XWAYLAND, "none", served, DesktopBackend::None, "none (VEXA_DESKTOP is none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (WindowPort port : {WindowPort::Foreground, WindowPort::WindowCommands}) {
            const PortChoice choice = chooseWindowPort(port, c.session, c.setting, c.available);
            EXPECT_EQ(choice.backend, c.focusAndCommands);
            EXPECT_EQ(choice.statement, portName(port) + ": " + c.focusStatement);
        }
        // Only the backend is compared, since what serves the hot keys instead differs from row to
        // row.
        EXPECT_NE(chooseWindowPort(WindowPort::HotKeys, c.session, c.setting, c.available).backend,
                  DesktopBackend::Wlroots)
            << "the adapters grab no hot keys";
    }
}

TEST(DesktopChoice, ASwaySessionWhoseAdaptersDoNotAnswerSaysWhy) {
    // Goes through the real probes, so the texts below hold only where SWAYSOCK is unset and no
    // compositor listens on wayland-1.
    const DesktopChoice choice = createDesktop(WAYLAND_ONLY, "");
    // front() and back() need at least one statement, so an empty list ends the test here.
    ASSERT_FALSE(choice.statements.empty());
    EXPECT_THAT(choice.statements.front(), HasSubstr("foreground window: none"));
    EXPECT_THAT(choice.statements.back(), HasSubstr("no wlroots adapter answers: SWAYSOCK is not set"));
    EXPECT_THAT(choice.statements.back(), HasSubstr("cannot connect to the Wayland display wayland-1"));
    EXPECT_FALSE(choice.desktop->foregroundWindow());
    EXPECT_FALSE(choice.desktop->GetForegroundWindow());
}

TEST(DesktopChoice, KWinsScriptServesPlasmaWhenItRunsAndItsAbsenceIsExplained) {
    // Needed beside X11_SESSION, whose compositor is GNOME.
    const DesktopSession plasmaX11{SessionKind::X11, Compositor::Kde, ":0", ""};
    const DesktopSession plasmaWaylandOnly{SessionKind::Wayland, Compositor::Kde, "", "wayland-0"};
    const AdapterProbe running{true};
    // The text beside a failed probe is repeated in the statement, after the part that says what
    // serves the port instead or that nothing does.
    const AdapterProbe absent{false, "KWin is not on the session bus"};
    const char* const script = "KWin, through Lookout's script on the session bus";
    // Each row names its port, because the script serves the foreground window and the window
    // commands but not the hot keys.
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
        const PortChoice choice =
            chooseWindowPort(c.port, c.session, c.setting, AvailableBackends{true, false, {}, c.kwin});
        EXPECT_EQ(choice.backend, c.backend);
        EXPECT_EQ(choice.statement, portName(c.port) + ": " + c.statement);
        // When XWayland steps in for the script, the script's absence is told in the statement
        // only; the reason stays empty because the port is served.
        EXPECT_EQ(choice.reason.empty(), c.backend != DesktopBackend::None);
    }
    // Whether KWin is to be probed follows from session and setting alone: on KDE unless "x11" or
    // "none" is forced, and elsewhere when "kde" is asked for. The third line is false because
    // that session is GNOME.
    EXPECT_TRUE(wantsKWin(XWAYLAND_SESSION, ""));
    EXPECT_TRUE(wantsKWin(X11_SESSION, "kde"));
    EXPECT_FALSE(wantsKWin(X11_SESSION, ""));
    EXPECT_FALSE(wantsKWin(XWAYLAND_SESSION, "x11"));
    EXPECT_FALSE(wantsKWin(XWAYLAND_SESSION, "none"));
}

TEST(DesktopChoice, TheExtensionIsLookedForOnGnomeOrWhenAskedFor) {
    const DesktopSession gnomeWayland{SessionKind::Wayland, Compositor::Gnome, ":1", "wayland-0"};
    EXPECT_TRUE(wantsGnomeShell(gnomeWayland, ""));
    // True without any setting because X11_SESSION is a GNOME session: the extension is looked for
    // on X11 as well as on Wayland.
    EXPECT_TRUE(wantsGnomeShell(X11_SESSION, ""));
    EXPECT_TRUE(wantsGnomeShell(XWAYLAND_SESSION, "gnome"));
    EXPECT_FALSE(wantsGnomeShell(XWAYLAND_SESSION, ""));
    EXPECT_FALSE(wantsGnomeShell(gnomeWayland, "x11"));
    EXPECT_FALSE(wantsGnomeShell(gnomeWayland, "none"));
}

TEST(DesktopChoice, HotKeysOfAWaylandSessionPreferThePortalThenXWayland) {
    // The text has two uses: it is the whole description when the portal serves the hot keys, and
    // the explanation in brackets when the portal is missing.
    const PortalState offered{true, "the desktop portal's GlobalShortcuts, version 1"};
    const PortalState missing{false, "the desktop portal offers no GlobalShortcuts"};
    // A forced "x11" or "none" is obeyed before the portal is considered, and an X11 session keeps
    // X11 even though the portal is offered. The closing words about the driver belong to Wayland
    // sessions that end up without the portal, whether it was missing or ruled out by the setting.
    const struct {
        const char* name;
        DesktopSession session;
        std::string setting;
        bool x11Built;
        PortalState portal;
        DesktopBackend backend;
        const char* statement;
    } cases[] = {
        {"the portal where it offers GlobalShortcuts", XWAYLAND_SESSION, "", true, offered, DesktopBackend::Portal,
         "the desktop portal's GlobalShortcuts, version 1"},
        {"the portal without XWayland", WAYLAND_ONLY, "", false, offered, DesktopBackend::Portal,
         "the desktop portal's GlobalShortcuts, version 1"},
        {"else XWayland, X programs only", XWAYLAND_SESSION, "", true, missing, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only; no GlobalShortcuts portal (the desktop portal offers no "
         "GlobalShortcuts); the driver reports it from a real keyboard it holds"},
        {"else none", WAYLAND_ONLY, "", true, missing, DesktopBackend::None,
         "none (no GlobalShortcuts portal (the desktop portal offers no GlobalShortcuts), and no XWayland); the "
         "driver reports it from a real keyboard it holds"},
        {"none in a build without X11", XWAYLAND_SESSION, "", false, missing, DesktopBackend::None,
         "none (no GlobalShortcuts portal (the desktop portal offers no GlobalShortcuts), and built without X11); "
         "the driver reports it from a real keyboard it holds"},
        {"an unknown setting still asks the portal", WAYLAND_ONLY, "plasma", true, offered, DesktopBackend::Portal,
         "the desktop portal's GlobalShortcuts, version 1; VEXA_DESKTOP \"plasma\" is not x11, gnome, kde, wlroots, "
         "sway, "
         "hyprland or none"},
        {"X11 sessions keep X11", X11_SESSION, "", true, offered, DesktopBackend::X11, "X11 on display :0"},
        {"forced x11", XWAYLAND_SESSION, "x11", true, offered, DesktopBackend::X11,
         "X11 through XWayland on :1, X programs only; the driver reports it from a real keyboard it holds"},
        {"forced none", XWAYLAND_SESSION, "none", true, offered, DesktopBackend::None,
         "none (VEXA_DESKTOP is none); the driver reports it from a real keyboard it holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortChoice choice =
            chooseHotKeyPort(c.session, c.setting, AvailableBackends{c.x11Built, false}, c.portal);
        EXPECT_EQ(choice.backend, c.backend);
        EXPECT_EQ(choice.statement, std::string("hot keys: ") + c.statement);
        EXPECT_EQ(choice.reason.empty(), c.backend != DesktopBackend::None);
        // Checked against the rule itself instead of a column of the table. The unknown setting
        // "plasma" counts as no setting, so the portal is still asked.
        EXPECT_EQ(asksPortal(c.session, c.setting),
                  c.session.kind == SessionKind::Wayland && c.setting != "x11" && c.setting != "none");
    }
}

// The answer of every claim comes from the event loop, after RegisterHotKey has returned.
std::optional<HotKeyAnswer> claimAndAwaitAnswer(Desktop& desktop, bool& answeredInsideTheCall) {
    std::optional<HotKeyAnswer> answer;
    desktop.setHotKeyAnswerHandler([&answer](const HotKeyAnswer& given) { answer = given; });
    // The first two values come back in the answer, which is how a claim and its answer are
    // matched: the callers expect {1, 0x9009, false, ...}.
    desktop.RegisterHotKey(1, 0x9009, MOD_SHIFT, 0x1B);
    // Read before any event is processed, so a true value here means that the handler ran during
    // RegisterHotKey.
    answeredInsideTheCall = answer.has_value();
    // The queued answer is delivered only while events are processed, so each attempt runs the
    // loop once. If none comes, the empty optional returned makes the caller's comparison fail.
    test::eventually([&answer] {
        QCoreApplication::processEvents();
        return answer.has_value();
    });
    return answer;
}

TEST(DesktopChoice, WaylandWithoutAnAdapterSaysWhyAndRefusesEveryHotKey) {
    const DesktopChoice choice = createDesktop(UNKNOWN_WAYLAND, "");
    // ElementsAre fixes the number and the order of the statements as well as their content: one
    // for each port, then the session, then the processes.
    EXPECT_THAT(choice.statements,
                ::testing::ElementsAre(HasSubstr("foreground window: none"), HasSubstr("hot keys: none"),
                                       HasSubstr("window commands: none"), HasSubstr("session: "), "processes: /proc"));
    Desktop& desktop = *choice.desktop;
    EXPECT_FALSE(desktop.foregroundWindow());
    // Concerns the windows only. The hot key refusal below has a different text, because the
    // portal is tried for hot keys before XWayland.
    EXPECT_EQ(desktop.unavailableReason(), "no adapter for unknown desktop on Wayland yet, and no XWayland");
    EXPECT_FALSE(desktop.GetForegroundWindow());
    EXPECT_FALSE(desktop.processSnapshot().empty()) << "processes do not need a display";

    // Starts as true, so the final check passes only if the helper has written false.
    bool answeredInsideTheCall = true;
    // The tests' environment has no session bus, so no portal either.
    EXPECT_EQ(claimAndAwaitAnswer(desktop, answeredInsideTheCall),
              (HotKeyAnswer{1, 0x9009, false, "no GlobalShortcuts portal (no session bus), and no XWayland"}));
    EXPECT_FALSE(answeredInsideTheCall);
}

TEST(DesktopChoice, X11WithoutADisplayAnswersItsRefusalAsAnEvent) {
    // X11 is still the chosen backend here, so the refusal comes from the claim and names the
    // missing display, where the session above was refused for want of any backend.
    const DesktopChoice choice = createDesktop(NO_DISPLAY, "");
    bool answeredInsideTheCall = true;
    EXPECT_EQ(claimAndAwaitAnswer(*choice.desktop, answeredInsideTheCall),
              (HotKeyAnswer{1, 0x9009, false, "no X display (DISPLAY is not set)"}));
    EXPECT_FALSE(answeredInsideTheCall);
}

TEST(DesktopChoice, AnswersStillQueuedWhenTheDesktopGoesAreDropped) {
    // Declared outside the block so that it outlives the desktop and can be read after the events
    // have run.
    int answers = 0;
    {
        const DesktopChoice choice = createDesktop(WAYLAND_ONLY, "");
        choice.desktop->setHotKeyAnswerHandler([&answers](const HotKeyAnswer&) { ++answers; });
        // Claimed but not awaited: the refusal is still queued when the block ends and the desktop
        // is destroyed.
        choice.desktop->RegisterHotKey(1, 0x9009, MOD_SHIFT, 0x1B);
    }
    // Gives a leftover answer its chance to arrive; without this the count would be 0 whether or
    // not the answer had been dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace vexa::platform
