/*
 * Resolves a program name to an executable regular file, testing the name itself when it has a
 * slash and otherwise trying the search path's folders from left to right until one matches.
 */
#include "platform/shell/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vexa::platform {

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    // Folders can carry the execute bit too, so access alone would accept them.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findExecutable(const std::string& name, std::string_view searchPath) {
    if (name.find('/') != std::string::npos) {
        return isExecutableFile(name) ? std::optional(name) : std::nullopt;
    }
    while (true) {
        const std::size_t separator = searchPath.find(':');
        // With no colon left, substr takes the whole rest, so an empty search path still tries the
        // current folder once.
        const std::string_view folder = searchPath.substr(0, separator);
        const std::string candidate =
            (std::filesystem::path(folder.empty() ? std::string_view(".") : folder) / name).string();
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        if (separator == std::string_view::npos) {
            return std::nullopt;
        }
        searchPath.remove_prefix(separator + 1);
    }
}

} // namespace vexa::platform
