#pragma once

// Folders that only this user may enter: the runtime folder with its sockets, the settings store's
// folder with its recorded macros. A program run by root on another user's folders (a session's
// environment kept by sudo) must not leave folders or files of root's among them, after which that
// user's own programs fail; so a folder that lies in another user's folder is refused too.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

// A private folder, or why there is none, in one line.
struct PrivateFolder {
    std::optional<std::filesystem::path> path;
    std::string problem;
};

enum class FolderLink {
    Refused,  // the folder must be a real folder, not a symbolic link to one
    Followed, // a symbolic link is taken for the folder it leads to
};

// Makes `folder` (not the folders above it) with mode 0700 when it is missing, and private when others
// may enter it. The problem in one line, naming the folder as `what` ("the runtime folder"), when it
// cannot be used: it is not a folder, belongs to another user, or lies in a folder of another user
// (a shared folder such as /tmp, writable by all and sticky, excepted). Empty when it can be used.
std::string ensurePrivateFolder(const std::filesystem::path& folder, std::string_view what, FolderLink link);

// For a program's start: when `folder` cannot be had, says so on standard error in one line that begins
// with `program` and returns false, and the program ends.
bool requireFolder(const PrivateFolder& folder, std::string_view program);

} // namespace vexa::platform
