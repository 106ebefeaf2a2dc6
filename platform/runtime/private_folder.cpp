#include "platform/runtime/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// A folder everybody may write in, where the sticky bit keeps each user's entries that user's.
bool sharedFolder(const struct stat& info) {
    return (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

std::string foreignParent(const std::filesystem::path& folder, std::string_view what) {
    const std::filesystem::path parent = folder.parent_path();
    struct stat info {};
    if (parent.empty() || ::stat(parent.c_str(), &info) != 0) {
        return {};
    }
    if (info.st_uid != geteuid() && !sharedFolder(info)) {
        return std::string(what) + " " + folder.string() + " lies in " + parent.string() +
               ", which belongs to another user";
    }
    return {};
}

} // namespace

std::string ensurePrivateFolder(const std::filesystem::path& folder, std::string_view what, FolderLink link) {
    const std::string name = std::string(what) + " " + folder.string();
    if (std::string problem = foreignParent(folder, what); !problem.empty()) {
        return problem;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return name + " cannot be created: " + std::strerror(errno);
    }
    struct stat info {};
    const int examined = link == FolderLink::Followed ? ::stat(folder.c_str(), &info) : ::lstat(folder.c_str(), &info);
    if (examined != 0) {
        return name + " cannot be examined: " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return name + " is " + describeNonFolder(info.st_mode) + ", not a folder of this user";
    }
    if (info.st_uid != geteuid()) {
        return name + " belongs to another user";
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return name + " is open to other users and cannot be made private";
    }
    return {};
}

bool requireFolder(const PrivateFolder& folder, std::string_view program) {
    if (folder.path) {
        return true;
    }
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), folder.problem.c_str());
    return false;
}

} // namespace vexa::platform
