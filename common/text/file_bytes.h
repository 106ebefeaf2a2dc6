#pragma once

// Reading a whole file for the language-file reader, and what tells one version of a file from another.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexa {

// What changes when a file is replaced or written: a new inode for a file renamed into place, a new
// size, a new modification time, and a new status-change time even when the writer set the
// modification time back. Times are nanoseconds since the epoch.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileIdentity&) const = default;
};

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    FileIdentity identity; // of the file as it was opened, before its bytes were read
};

// The identity of the file a path names now; nothing when it cannot be found.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Reads a whole regular file of at most `maxSize` bytes; on failure returns false with errno set.
// Anything but a regular file is refused, so a FIFO or a device cannot block or feed the reader forever.
bool readFile(const std::string& path, std::size_t maxSize, FileBytes& bytes);

} // namespace vexa
