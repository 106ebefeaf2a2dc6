#include "common/settings/profile_file.h"

#include "common/settings/temporary_file.h"
#include "common/text/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace vexa {
namespace {

namespace fs = std::filesystem;

// The reason first and then the file by its name, so that a narrow box still shows why.
ProfileFileResult failedBecause(const std::string& reason, const std::string& action, const fs::path& file) {
    return {false, reason + ": cannot " + action + " " + file.filename().string()};
}

ProfileFileResult failed(const std::string& action, const fs::path& file, int error) {
    return failedBecause(std::strerror(error), action, file);
}

constexpr char NOT_A_FILE[] = "Not a regular file";

// One write may take only part of the data, so the loop advances by what was accepted. On false,
// errno still holds the cause for the caller's message.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal interrupted the call before anything was written; the same bytes are tried
            // again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads until `buffer` is full or the file ends; the number of bytes read, or -1 on an error.
ssize_t readUpTo(int fd, std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

} // namespace

void takeProfileBytes(ProfileRecord& profile, std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), PROFILE_FILE_SIZE);
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (taken > 0) {
        std::memcpy(&profile, bytes.data(), taken);
    }
    // Both texts are read up to their zero by code that trusts it to be within the field.
    profile.Name[TEXT_FIELD_UNITS - 1] = u'\0';
    profile.Exe[TEXT_FIELD_UNITS - 1] = u'\0';
    // Runs after the copy, since the copied bytes can hold any index value.
    clampIndexes(profile);
}

ProfileFileResult writeProfileFile(const fs::path& file, const ProfileRecord& profile) {
    // A link is followed, so that the link stays and the file it names gets the profile.
    std::error_code ignored;
    const fs::path target = fs::is_symlink(file, ignored) ? fs::weakly_canonical(file, ignored) : file;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Opening a FIFO for writing would wait for a reader, and the window with it.
    if (exists && !S_ISREG(existing.st_mode)) {
        return failedBecause(NOT_A_FILE, "write", file);
    }
    std::optional<TemporaryFile> temporary = TemporaryFile::createBeside(target);
    if (!temporary) {
        return failed("create", file, errno);
    }
    if (exists) {
        ::fchmod(temporary->fd(), existing.st_mode & 07777);
    }
    if (!writeAll(temporary->fd(), reinterpret_cast<const std::uint8_t*>(&profile), PROFILE_FILE_SIZE) ||
        ::fsync(temporary->fd()) != 0) {
        return failed("write", file, errno);
    }
    // Only a whole, synced file takes the target's place: a failure before leaves the target as it was.
    if (const int error = temporary->replace(target); error != 0) {
        return failed("write", file, error);
    }
    return {};
}

ProfileFileResult readProfileFile(const std::filesystem::path& file, ProfileRecord& profile) {
    // Without blocking, so that a FIFO chosen by mistake is refused instead of waiting for a writer.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return failed("open", file, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return failed("open", file, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return failedBecause(NOT_A_FILE, "open", file);
    }
    std::vector<std::uint8_t> bytes(PROFILE_FILE_SIZE);
    const ssize_t got = readUpTo(fd.get(), bytes);
    if (got < 0) {
        return failed("read", file, errno);
    }
    bytes.resize(static_cast<std::size_t>(got));
    takeProfileBytes(profile, bytes);
    return {};
}

} // namespace vexa
