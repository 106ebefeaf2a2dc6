#include "hookbox/key_source.h"

#include "hookbox/driver_key_source.h"
#include "hookbox/raw_key_source.h"
#include "hookbox/window_key_source.h"
#include "platform/session_kind/session_kind.h"

#include <QGuiApplication>

#include <cstdio>
#include <set>

namespace vexa::hookbox {

namespace {

// Each way of capturing is told once per process, however often dialogs install the hook.
void sayOnce(const std::string& statement) {
    static std::set<std::string> said;
    if (said.insert(statement).second) {
        std::fprintf(stderr, "HookBox: %s\n", statement.c_str());
    }
}

std::unique_ptr<KeySource> windowSource(KeySink sink, CapturingWindow window, const std::string& reason) {
    sayOnce("capturing only the keys sent to the capturing window: " + reason);
    return std::make_unique<WindowKeySource>(std::move(sink), std::move(window));
}

// What the display server shows of the keys. On Wayland an X display may be there too (XWayland), but
// its raw events show only the keys typed into X programs; in a Wayland program the window's own keys
// are all there is. `note` says why the driver's keys are not taken, where they were looked for.
std::unique_ptr<KeySource> desktopSource(KeySink sink, CapturingWindow window, const std::string& note) {
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        return windowSource(std::move(sink), std::move(window),
                            "the program runs on Wayland, which shows no program the keys typed into others" + note);
    }
    std::string problem;
    if (auto raw = RawKeySource::open(sink, problem)) {
        sayOnce("capturing every key of X display " + raw->displayName() + " from its raw key events" + note);
        return raw;
    }
    return windowSource(std::move(sink), std::move(window), problem + note);
}

} // namespace

// A Wayland session shows no program every key, XWayland's raw events included; the driver sees every key
// of the keyboard it has taken, so it is asked first there. An X11 session's raw events show every
// keyboard's keys, the driver's too.
std::unique_ptr<KeySource> openKeySource(KeySink sink, CapturingWindow window) {
    if (platform::probeSession().kind != platform::SessionKind::Wayland) {
        return desktopSource(std::move(sink), std::move(window), "");
    }
    std::string problem;
    auto fallback = [sink, window] { return desktopSource(sink, window, " (the driver's keys are gone)"); };
    if (auto driver = DriverKeySource::open(sink, fallback, problem)) {
        sayOnce("capturing every key of the keyboard the driver has taken, from the driver's key stream");
        return driver;
    }
    return desktopSource(std::move(sink), std::move(window), " (not from the driver: " + problem + ")");
}

} // namespace vexa::hookbox
