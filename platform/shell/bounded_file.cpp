/*
 * The constructor keeps a descriptor only for a regular file and records its size once; reads are
 * then checked against that size.
 */
#include "platform/shell/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexa::platform {

BoundedFile::BoundedFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat can
    // reject it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        m_fd = fd;
        m_size = static_cast<std::uint64_t>(status.st_size);
    } else if (fd >= 0) {
        ::close(fd);
    }
}

BoundedFile::~BoundedFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool BoundedFile::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // Subtracting cannot wrap once the offset is checked: with size 100 and offset 90, 10 bytes
    // pass and 11 fail.
    if (m_fd < 0 || offset > m_size || out.size() > m_size - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace vexa::platform
