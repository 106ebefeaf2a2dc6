/*
 * Chooses the shell from a setting: an empty one gives the desktop shell, a record path that can
 * be appended to gives a recorder writing there, and the rest gives a recorder writing to the
 * caller's log.
 */
#include "platform/shell/shell.h"

#include <cstdlib>

namespace vexa::platform {

ShellChoice createShell(const std::string& setting, RecordClock clock, LineSink log) {
    if (setting.empty()) {
        return {createDesktopShell(), "shell: programs start detached, documents open with xdg-open"};
    }
    if (const auto path = recordPathOf(setting)) {
        // An empty sink means the file cannot be appended to; log is still unmoved then and takes
        // over.
        if (LineSink file = appendingFile(*path)) {
            return {createShellRecorder(std::move(clock), std::move(file)), "shell: recording to " + *path};
        }
        return {createShellRecorder(std::move(clock), std::move(log)),
                "shell: cannot append to " + *path + "; programs and documents are logged, not opened"};
    }
    return {createShellRecorder(std::move(clock), std::move(log)),
            "shell: VEXA_SHELL \"" + setting + "\" is not record:FILE; programs and documents are logged, not opened"};
}

ShellChoice createShellFromEnvironment(RecordClock clock, LineSink log) {
    const char* setting = std::getenv("VEXA_SHELL");
    // An unset variable and an empty one both select the desktop shell.
    return createShell(setting != nullptr ? setting : "", std::move(clock), std::move(log));
}

} // namespace vexa::platform
