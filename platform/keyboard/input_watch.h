#pragma once

// Notices input nodes coming and going in /dev/input (inotify), and the access rights of one more node
// beside it (/dev/uinput) changing, and answers a burst of changes once, a moment after the last one: a
// keyboard plugged in brings its nodes, their links and then their access rights one after the other,
// and only the settled result is worth looking at.

#include "platform/device/owned_fd.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vexa::platform {

class InputWatch {
public:
    // How long the folder must stay unchanged before a change is answered.
    static constexpr int SETTLE_MS = 250;

    // A folder that does not exist yet is watched for from its parent. `node`, when given, is watched
    // through its own folder (a node without access cannot be watched itself): its coming and its
    // attributes (mode, owner, access list) changing count as changes too.
    explicit InputWatch(std::filesystem::path directory, std::filesystem::path node = {});

    std::vector<int> descriptors() const;
    // Called when a descriptor is readable; true once the changes have settled.
    bool changed(int descriptor);

private:
    // A watch, and the one entry of its folder it is about (empty: every entry).
    struct Watch {
        int descriptor;
        std::string entry;
    };

    void watchFolders();
    void watch(const std::filesystem::path& folder, std::uint32_t events, std::string entry);
    bool concernsUs(const char* buffer, ssize_t length) const;

    std::filesystem::path m_directory;
    std::filesystem::path m_node;
    OwnedFd m_inotify;
    OwnedFd m_settle; // a timer, set again by every change
    std::vector<Watch> m_watches;
};

} // namespace vexa::platform
