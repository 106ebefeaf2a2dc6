#include "platform/runtime/runtime_dir.h"

#include "platform/log/debug_log.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// Accepts an existing folder only when it is a real folder of ours; tightens its mode when others may
// enter it, because every socket inside trusts the folder to keep strangers out.
bool ensurePrivateFolder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        warningLog("cannot create " + folder.string());
        return false;
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        warningLog(folder.string() + " is not a folder of this user; not used");
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        warningLog(folder.string() + " is open to other users and cannot be made private; not used");
        return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> runtimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base;
    if (runtime != nullptr && *runtime != '\0') {
        base = runtime;
    } else {
        // Without a session runtime folder, a private folder of our own in the temporary folder.
        base = std::filesystem::temp_directory_path() / ("vexa-" + std::to_string(geteuid()));
        if (!ensurePrivateFolder(base)) {
            return std::nullopt;
        }
    }
    const std::filesystem::path folder = base / "vexa";
    if (!ensurePrivateFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

} // namespace vexa::platform
