#include "platform/files/folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace vexa::platform {
namespace {

// Everything that can replace, rewrite or remove a file of the folder, or the folder itself.
constexpr std::uint32_t CHANGES = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY |
                                  IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO;

// Notes after which the folder is no longer watched, or no longer the folder the path names.
constexpr std::uint32_t ENDS = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW | IN_UNMOUNT;

// False when one of the notes read means that the watch has ended.
bool endsNothing(const char* notes, ssize_t size) {
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
        inotify_event note{};
        std::memcpy(&note, notes + at, sizeof note);
        if ((note.mask & ENDS) != 0) {
            return false;
        }
        at += static_cast<ssize_t>(sizeof note + note.len);
    }
    return true;
}

bool isSymbolicLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

FolderWatch::~FolderWatch() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void FolderWatch::watch(const std::string& file) {
    if (isSymbolicLink(file)) {
        stop();
        return;
    }
    if (m_fd < 0) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
    }
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    // A folder watched already stays watched: notes queued before this call only cost the next
    // lookup an identity check. Removing a watch waits for the kernel to retire it, which takes
    // hundreds of microseconds.
    if (m_watch >= 0 && folder == m_folder) {
        return;
    }
    const int watch = ::inotify_add_watch(m_fd, folder.c_str(), CHANGES | IN_ONLYDIR);
    if (watch != m_watch) {
        stop();
    }
    m_watch = watch;
    m_folder = folder;
    if (m_watch >= 0 && !drain()) {
        stop();
    }
}

bool FolderWatch::quiet() {
    if (m_watch < 0) {
        return false;
    }
    alignas(inotify_event) char probe[sizeof(inotify_event) + NAME_MAX + 1];
    const ssize_t got = ::read(m_fd, probe, sizeof probe);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return errno == EAGAIN;
    }
    // Something was noted: read the rest so that the next call starts from an empty queue.
    if (got < 0 || !drain() || !endsNothing(probe, got)) {
        stop();
    }
    return false;
}

void FolderWatch::stop() {
    if (m_watch >= 0) {
        ::inotify_rm_watch(m_fd, m_watch);
        m_watch = -1;
    }
    if (m_fd >= 0) {
        drain();
    }
}

bool FolderWatch::drain() {
    alignas(inotify_event) char notes[4096];
    bool watching = true;
    while (true) {
        const ssize_t got = ::read(m_fd, notes, sizeof notes);
        if (got < 0) {
            return watching && (errno == EAGAIN || errno == EINTR);
        }
        watching = watching && endsNothing(notes, got);
    }
}

} // namespace vexa::platform
