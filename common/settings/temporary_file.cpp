/*
 * Makes a hidden, uniquely named file in the target's folder, lets the caller fill it through
 * fd(), and renames it over the target. The object owns both descriptor and name: -1 and an empty
 * path mean nothing is left to close or remove. Contents are not synced here, so a caller that
 * needs them on disk syncs fd() before replace().
 */
#include "common/settings/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace vexa {
namespace {

// Room for ".", the added part and ".tmp" within the 255 bytes a name may have.
constexpr std::size_t NAME_KEPT = 200;

std::filesystem::path candidateBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string name = target.filename().string().substr(0, NAME_KEPT);
    // In process 4321 the first name for conf/a.xml is conf/.a.xml.4321-0.tmp. It shares the
    // target's folder because rename cannot cross file systems.
    return target.parent_path() /
           ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp");
}

} // namespace

std::optional<TemporaryFile> TemporaryFile::createBeside(const std::filesystem::path& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = candidateBeside(target);
        // O_EXCL and O_NOFOLLOW: the name is new, never something another program put there.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
                return TemporaryFile(fd, std::move(path));
            }
            ::close(fd);
            ::unlink(path.c_str());
            // Set last, since close and unlink may change errno.
            errno = EINVAL;
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
    other.m_path.clear();
}

TemporaryFile::~TemporaryFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

int TemporaryFile::replace(const std::filesystem::path& target) {
    const int fd = m_fd;
    // Cleared first: Linux releases the descriptor even when close fails, and closing it again
    // could hit a reused number.
    m_fd = -1;
    // A close that fails may mean the system could not finish a write.
    if (::close(fd) != 0 || ::rename(m_path.c_str(), target.c_str()) != 0) {
        // m_path stays set, so the destructor removes the file.
        return errno;
    }
    m_path.clear();
    // A bare a.xml has an empty parent, which open would refuse.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

} // namespace vexa
