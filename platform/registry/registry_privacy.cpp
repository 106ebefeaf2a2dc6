#include "platform/registry/registry_privacy.h"

#include "platform/runtime/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vexa::platform {

namespace {

// Never blocks, whatever the path names; only a regular file of this user is changed.
void protectFile(const std::filesystem::path& file, int createFlag) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | createFlag, 0600);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) != 0) {
        ::fchmod(fd, info.st_mode & 0700);
    }
    ::close(fd);
}

} // namespace

std::string ensureStoreFolder(const std::filesystem::path& folder) {
    // The folders are made from the top down, each checked against the one it is made in.
    std::vector<std::filesystem::path> chain{folder};
    std::error_code ignored;
    for (std::filesystem::path above = folder.parent_path();
         !above.empty() && above != above.parent_path() && !std::filesystem::exists(above, ignored);
         above = above.parent_path()) {
        chain.push_back(above);
    }
    for (auto made = chain.rbegin(); made != chain.rend(); ++made) {
        if (made->empty()) {
            continue;
        }
        if (std::string problem = ensurePrivateFolder(*made, "the configuration folder", FolderLink::Followed);
            !problem.empty()) {
            return problem;
        }
    }
    return {};
}

void protectStoreFiles(const std::filesystem::path& file) {
    protectFile(file, O_CREAT);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        protectFile(file.string() + suffix, 0);
    }
}

} // namespace vexa::platform
