/*
 * Takes a file's identity from its status and reads regular files into memory. Reading opens the
 * file first and asks the open descriptor for type, size and identity, so these describe the very
 * file whose bytes follow, even if the path is renamed meanwhile.
 */
#include "common/text/file_bytes.h"

#include "common/text/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexa {
namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

bool readFile(const std::string& path, std::size_t maxSize, FileBytes& bytes) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before its type could
    // be checked.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    if (length > maxSize) {
        errno = EFBIG;
        return false;
    }
    bytes.identity = identityOf(status);
    // Not zero-filled: only the bytes read are used.
    bytes.data = std::make_unique_for_overwrite<char[]>(length);
    bytes.size = 0;
    // One read may return less than asked for, so reading goes on from where the last one ended.
    while (bytes.size < length) {
        const ssize_t got = ::read(file.get(), bytes.data.get() + bytes.size, length - bytes.size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        // The file became shorter after fstat. This still succeeds, with `size` telling how many
        // bytes are valid.
        if (got == 0) {
            break;
        }
        bytes.size += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace vexa
