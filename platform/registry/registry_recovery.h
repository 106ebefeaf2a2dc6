#pragma once

// What lies at a store's path before SQLite opens it, and keeping a file that cannot be a store aside
// so that a fresh store can start. Internal to the registry.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vexa::platform {

struct StoreFile {
    enum class Kind {
        Missing,
        Empty,      // becomes a fresh store
        Database,   // begins with SQLite's header
        NoDatabase, // a file that plainly holds something else
        NotRegular, // a FIFO, folder, socket or device: SQLite would block on it or fail
    };
    Kind kind = Kind::Missing;
    std::string description; // of a NotRegular file: "a FIFO", "a folder", ...
    dev_t device = 0;
    ino_t inode = 0;
};

// Which file a path names: another file put in its place has another device or inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What is at the path now, in one stat; nothing when nothing is.
std::optional<FileIdentity> identify(const std::filesystem::path& file);

// Looks at the file without ever blocking, whatever it is.
StoreFile inspectStoreFile(const std::filesystem::path& file);

// Moves the file seen as `seen` (and the journal files that belong to it) to an unused name beside it,
// unless another process already did and started a fresh store there. Says in one line on standard
// error that the store `problem` ("was not a usable database") and where it was kept. Returns where it
// is kept (when another process moved it: the name beside it that holds it, or an empty path when none
// does), or nothing when it could not be moved.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file, const StoreFile& seen,
                                               const std::string& problem);

} // namespace vexa::platform
