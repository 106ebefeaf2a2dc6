#pragma once

// Tells, without asking the file system about the file itself, whether a file may have changed: the
// kernel queues a note for every change in the folder that holds it, and an empty queue costs one
// read of a descriptor, about half of what a stat of a path costs.

#include <filesystem>
#include <string>

namespace vexa::platform {

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching the folder that holds `file`, unless it is watched already. A file reached through
    // a symbolic link is not watched: a change of the link's target happens in another folder. Call it
    // before the file is read, so that a change made while it is read is noted.
    void watch(const std::string& file);

    // True when nothing was noted in the watched folder since the last call (or since a new folder was
    // watched); false when something was, when the folder went away, or when nothing is watched.
    bool quiet();

private:
    void stop();
    // Reads every queued note; false when one of them means the watch itself has ended.
    bool drain();

    int m_fd = -1;
    int m_watch = -1;
    std::filesystem::path m_folder; // of m_watch
};

} // namespace vexa::platform
