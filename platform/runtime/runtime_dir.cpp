#include "platform/runtime/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexa::platform {

namespace {

std::string describeNonFolder(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISREG(mode)) {
        return "a file";
    }
    return "not a folder";
}

// Accepts an existing folder only when it is a real folder of ours; tightens its mode when others may
// enter it, because every socket inside trusts the folder to keep strangers out. The problem, in words,
// when it cannot be used.
std::string ensurePrivateFolder(const std::filesystem::path& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return "the runtime folder " + folder.string() + " cannot be created: " + std::strerror(errno);
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        return "the runtime folder " + folder.string() + " cannot be examined: " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return "the runtime folder " + folder.string() + " is " + describeNonFolder(info.st_mode) +
               ", not a folder of this user";
    }
    if (info.st_uid != geteuid()) {
        return "the runtime folder " + folder.string() + " belongs to another user";
    }
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        return "the runtime folder " + folder.string() + " is open to other users and cannot be made private";
    }
    return {};
}

} // namespace

PrivateFolder runtimeFolder(std::string_view subfolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Each folder of the chain is checked before anything is made inside it.
    std::vector<std::filesystem::path> chain;
    // The session's folder must be an absolute path; a relative one is ignored like a missing one.
    if (runtime != nullptr && *runtime == '/') {
        chain.push_back(std::filesystem::path(runtime) / "vexa");
    } else {
        // Without a session runtime folder, a private folder of our own in the temporary folder.
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) {
            return {std::nullopt, "there is no temporary folder for the runtime folder: " + error.message()};
        }
        chain.push_back(temporary / ("vexa-" + std::to_string(geteuid())));
        chain.push_back(chain.back() / "vexa");
    }
    if (!subfolder.empty()) {
        chain.push_back(chain.back() / subfolder);
    }
    for (const std::filesystem::path& folder : chain) {
        if (std::string problem = ensurePrivateFolder(folder); !problem.empty()) {
            return {std::nullopt, std::move(problem)};
        }
    }
    return {chain.back(), {}};
}

std::optional<std::filesystem::path> runtimeDirectory() {
    return runtimeFolder().path;
}

bool requireFolder(const PrivateFolder& folder, std::string_view program) {
    if (folder.path) {
        return true;
    }
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), folder.problem.c_str());
    return false;
}

} // namespace vexa::platform
