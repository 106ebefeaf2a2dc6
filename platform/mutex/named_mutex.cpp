/*
 * Holds a session-wide mutex as a non-blocking exclusive lock on a ".lock" file, kept for as long
 * as the object keeps the descriptor open. The file itself stays behind on release; only the lock
 * says whether the mutex is taken.
 */
#include "platform/mutex/named_mutex.h"

#include "platform/log/debug_log.h"
#include "platform/runtime/runtime_dir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// The name becomes a file name, so it may not lead out of the runtime folder.
bool isValidName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
           });
}

} // namespace

NamedMutex::NamedMutex(std::string_view name) {
    const std::optional<std::filesystem::path> folder = runtimeDirectory();
    if (!isValidName(name) || !folder) {
        warningLog("mutex: cannot create \"" + std::string(name) + "\"");
        return;
    }
    const std::filesystem::path path = *folder / (std::string(name) + ".lock");
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the lock
    // after this one ends.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        warningLog("mutex: cannot open " + path.string());
        return;
    }
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Only EWOULDBLOCK means another holder; after other failures held() and alreadyExisted()
        // are both false. errno is read before close() can change it.
        m_alreadyExisted = errno == EWOULDBLOCK;
        close(fd);
        return;
    }
    m_fd = fd;
}

NamedMutex::~NamedMutex() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

} // namespace vexa::platform
