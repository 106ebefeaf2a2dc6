#pragma once

// Notices input nodes coming and going in /dev/input (inotify), and answers a burst of changes once, a
// moment after the last one: a keyboard plugged in brings its nodes, their links and then their access
// rights one after the other, and only the settled result is worth looking at.

#include "platform/device/owned_fd.h"

#include <filesystem>
#include <vector>

namespace vexa::platform {

class InputWatch {
public:
    // How long the folder must stay unchanged before a change is answered.
    static constexpr int SETTLE_MS = 250;

    // A folder that does not exist yet is watched for from its parent.
    explicit InputWatch(std::filesystem::path directory);

    std::vector<int> descriptors() const;
    // Called when a descriptor is readable; true once the changes have settled.
    bool changed(int descriptor);

private:
    void watchDirectory();

    std::filesystem::path m_directory;
    OwnedFd m_inotify;
    OwnedFd m_settle; // a timer, set again by every change
    bool m_watching = false;
};

} // namespace vexa::platform
