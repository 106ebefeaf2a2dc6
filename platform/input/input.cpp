/*
 * Picks how key and mouse events leave the program and words the one-line statement of that
 * choice. The settings are read from the process environment and parsed into a request, and
 * createInput then tries the adapters that the request allows. A null `input` in an InputChoice
 * marks an attempt that failed. When no attempt works, loggedOnly supplies a recorder on the log
 * sink, so the events still go somewhere visible.
 */
#include "platform/input/input.h"

#include <cstdlib>

namespace vexa::platform {

namespace {

InputChoice loggedOnly(const std::string& reason, RecordClock clock, LineSink log) {
    return {createInputRecorder(std::move(clock), std::move(log)),
            "input: " + reason + "; key functions are logged, not injected"};
}

InputChoice xtestChoice(const InputEnvironment& environment) {
    auto input = createXTestInput(environment.displayName);
    if (!input) {
        return {};
    }
    return {std::move(input), "input: XTest on X display " + environment.displayName};
}

InputChoice uinputChoice(const InputEnvironment& environment) {
    auto input = createUinputInput(environment.uinputPath);
    if (!input) {
        return {};
    }
    return {std::move(input), "input: virtual keyboard and mouse through " + environment.uinputPath};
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
    if (const char* display = std::getenv("DISPLAY")) {
        environment.displayName = display;
    }
    return environment;
}

// A named backend that fails goes straight to the log and not to the other backend: with "xtest"
// and no display, uinput is not tried. Only the automatic choice tries both.
InputChoice createInput(const InputEnvironment& environment, RecordClock clock, LineSink log) {
    const InputRequest request = parseInputSetting(environment.setting);
    switch (request.backend) {
    case InputBackend::XTest:
        if (auto choice = xtestChoice(environment); choice.input) {
            return choice;
        }
        return loggedOnly("VEXA_INPUT asks for xtest, but no X display with XTest is reachable", clock, log);
    case InputBackend::Uinput:
        if (auto choice = uinputChoice(environment); choice.input) {
            return choice;
        }
        return loggedOnly("VEXA_INPUT asks for uinput, but " + environment.uinputPath + " cannot be opened", clock,
                          log);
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
    // Without a display name XTest is skipped here, whereas an explicit "xtest" still tries it
    // with the empty name. With DISPLAY ":0" the order is XTest, uinput, log.
    if (!environment.displayName.empty()) {
        if (auto choice = xtestChoice(environment); choice.input) {
            return choice;
        }
    }
    if (auto choice = uinputChoice(environment); choice.input) {
        return choice;
    }
    return loggedOnly("none available (no X display with XTest, " + environment.uinputPath + " not writable)", clock,
                      log);
}

} // namespace vexa::platform
