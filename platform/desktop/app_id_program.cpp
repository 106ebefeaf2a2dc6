/*
 * Turns an app id into an executable name by searching the desktop entries in their given order
 * and checking each match against the running processes.
 */
#include "platform/desktop/app_id_program.h"

#include <algorithm>
#include <cctype>

namespace vexa::platform {

namespace {

std::string_view fileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool equalIgnoringCase(std::string_view left, std::string_view right) {
    // Both ends are passed, so texts of different length are unequal. The unsigned char parameters
    // keep tolower defined for bytes above 127.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool hasAppId(const AppEntry& entry, std::string_view appId) {
    return entry.id == appId || (!entry.startupWmClass.empty() && equalIgnoringCase(entry.startupWmClass, appId)) ||
           fileName(entry.program) == appId;
}

bool isRunning(std::string_view executable, const std::vector<ProcessEntry>& processes) {
    return std::any_of(processes.begin(), processes.end(),
                       [&](const ProcessEntry& process) { return process.exeFile == executable; });
}

} // namespace

std::string executableOfAppId(std::string_view appId, const std::vector<AppEntry>& entries,
                              const std::vector<ProcessEntry>& processes) {
    if (appId.empty()) {
        return {};
    }
    for (const AppEntry& entry : entries) {
        const std::string_view executable = fileName(entry.program);
        // An entry "org.example.Paint" with program "/usr/bin/paint" gives "paint" while that
        // runs; otherwise the search goes on, and may end with the app id. A program ending in a
        // slash has no file name and is skipped.
        if (!executable.empty() && hasAppId(entry, appId) && isRunning(executable, processes)) {
            return std::string(executable);
        }
    }
    return std::string(appId);
}

} // namespace vexa::platform
