#include "platform/input/input.h"

#include <cstdlib>

namespace vexa::platform {

namespace {

InputChoice loggedOnly(const std::string& reason, RecordClock clock, LineSink log) {
    return {createInputRecorder(std::move(clock), std::move(log)),
            "input: " + reason + "; key functions are logged, not injected"};
}

InputChoice xtestChoice(const InputEnvironment& environment, const InputAdapters& adapters) {
    auto input = adapters.xtest(environment.displayName);
    if (!input) {
        return {};
    }
    if (environment.session == SessionKind::Wayland) {
        return {std::move(input),
                "input: XTest through XWayland on " + environment.displayName + ", which reaches X programs only"};
    }
    return {std::move(input), "input: XTest on X display " + environment.displayName};
}

InputChoice uinputChoice(const InputEnvironment& environment, const InputAdapters& adapters) {
    auto input = adapters.uinput(environment.uinputPath);
    if (!input) {
        return {};
    }
    return {std::move(input), "input: virtual keyboard and mouse through " + environment.uinputPath};
}

// XTest first where the session is X11, uinput first in a Wayland session.
InputChoice automaticChoice(const InputEnvironment& environment, const InputAdapters& adapters) {
    const bool wayland = environment.session == SessionKind::Wayland;
    const bool display = !environment.displayName.empty();
    if (!wayland && display) {
        if (auto choice = xtestChoice(environment, adapters); choice.input) {
            return choice;
        }
    }
    if (auto choice = uinputChoice(environment, adapters); choice.input) {
        return choice;
    }
    if (wayland && display) {
        if (auto choice = xtestChoice(environment, adapters); choice.input) {
            choice.statement += "; for Wayland programs too, " + uinputProblem(environment.uinputPath);
            return choice;
        }
    }
    return {};
}

} // namespace

InputRequest parseInputSetting(const std::string& setting) {
    // An unset VEXA_INPUT arrives here as an empty string, so unset and empty both mean the
    // automatic choice.
    if (setting.empty()) {
        return {InputBackend::Automatic, {}};
    }
    if (setting == "xtest") {
        return {InputBackend::XTest, {}};
    }
    if (setting == "uinput") {
        return {InputBackend::Uinput, {}};
    }
    if (auto path = recordPathOf(setting)) {
        return {InputBackend::Record, std::move(*path)};
    }
    return {InputBackend::Invalid, {}};
}

InputEnvironment inputEnvironmentFromProcess() {
    InputEnvironment environment;
    if (const char* setting = std::getenv("VEXA_INPUT")) {
        environment.setting = setting;
    }
    const DesktopSession session = probeSession();
    environment.displayName = session.xDisplay;
    environment.session = session.kind;
    return environment;
}

InputChoice createInput(const InputEnvironment& environment, RecordClock clock, LineSink log,
                        const InputAdapters& adapters) {
    const InputRequest request = parseInputSetting(environment.setting);
    switch (request.backend) {
    case InputBackend::XTest:
        if (auto choice = xtestChoice(environment, adapters); choice.input) {
            return choice;
        }
        return loggedOnly("VEXA_INPUT asks for xtest, but no X display with XTest is reachable", clock, log);
    case InputBackend::Uinput:
        if (auto choice = uinputChoice(environment, adapters); choice.input) {
            return choice;
        }
        return loggedOnly("VEXA_INPUT asks for uinput, but " + uinputProblem(environment.uinputPath), clock, log);
    case InputBackend::Record:
        if (LineSink file = appendingFile(request.recordPath)) {
            return {createInputRecorder(std::move(clock), std::move(file)),
                    "input: recording to " + request.recordPath};
        }
        return loggedOnly("cannot append to " + request.recordPath, clock, log);
    case InputBackend::Invalid:
        return loggedOnly("VEXA_INPUT \"" + environment.setting + "\" is not xtest, uinput or record:FILE", clock, log);
    case InputBackend::Automatic:
        break;
    }
    if (auto choice = automaticChoice(environment, adapters); choice.input) {
        return choice;
    }
    std::string xtest = "no X display with XTest";
    if (environment.session == SessionKind::Wayland) {
        xtest = environment.displayName.empty() ? "no XWayland" : "no XTest on XWayland's " + environment.displayName;
    }
    return loggedOnly("none available (" + xtest + "; " + uinputProblem(environment.uinputPath) + ")", clock, log);
}

} // namespace vexa::platform
