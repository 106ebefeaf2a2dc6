#pragma once

// A new file beside another one that takes that file's place only when it is whole: written, synced and
// renamed over it. Until then it is removed when it goes, so a failed write leaves the other file, and
// the folder, as they were.

#include <filesystem>
#include <optional>

namespace vexa {

class TemporaryFile {
public:
    // A new regular file in the folder of `target`, with the permissions a newly created file gets; nothing,
    // with errno set, when it cannot be made.
    static std::optional<TemporaryFile> createBeside(const std::filesystem::path& target);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile();

    int fd() const { return m_fd; }
    // Closes the file and renames it over `target`, then syncs the folder so that the rename lasts. 0, or
    // the errno of the step that failed, after which the file is gone again.
    int replace(const std::filesystem::path& target);

private:
    TemporaryFile(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd;
    std::filesystem::path m_path; // empty once it replaced its target
};

} // namespace vexa
