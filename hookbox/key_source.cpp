#include "hookbox/key_source.h"

#include "hookbox/raw_key_source.h"
#include "hookbox/window_key_source.h"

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

} // namespace

// On Wayland an X display may be there too (Xwayland), but its raw events show only the keys typed
// into X programs, so the window's own keys are all there is.
std::unique_ptr<KeySource> openKeySource(KeySink sink, CapturingWindow window) {
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        return windowSource(std::move(sink), std::move(window),
                            "the program runs on Wayland, which shows no program the keys typed into others");
    }
    std::string problem;
    if (auto raw = RawKeySource::open(sink, problem)) {
        sayOnce("capturing every key of X display " + raw->displayName() + " from its raw key events");
        return raw;
    }
    return windowSource(std::move(sink), std::move(window), problem);
}

} // namespace vexa::hookbox
