/*
 * Saves a profile record to a file as raw bytes and loads it back. Writing sends the record's
 * memory straight to the file. Reading goes through a temporary buffer and then takeProfileBytes,
 * which repairs whatever the bytes could have broken. Failures come back as a result holding the
 * system's error text.
 */
#include "common/settings/profile_file.h"

#include "common/text/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vexa {
namespace {

ProfileFileResult failed(const std::string& what, int error) {
    return {false, what + ": " + std::strerror(error)};
}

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

ProfileFileResult writeProfileFile(const std::filesystem::path& file, const ProfileRecord& profile) {
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return failed("cannot create " + file.string(), errno);
    }
    if (!writeAll(fd.get(), reinterpret_cast<const std::uint8_t*>(&profile), PROFILE_FILE_SIZE)) {
        return failed("cannot write " + file.string(), errno);
    }
    // Some file systems report a failed write only at close, so success is not claimed before it.
    if (!fd.close()) {
        return failed("cannot write " + file.string(), errno);
    }
    return {};
}

ProfileFileResult readProfileFile(const std::filesystem::path& file, ProfileRecord& profile) {
    // Without blocking, so that a FIFO chosen by mistake is refused instead of waiting for a writer.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return failed("cannot open " + file.string(), errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return failed("cannot open " + file.string(), errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return {false, "cannot open " + file.string() + ": not a regular file"};
    }
    // The separate buffer keeps `profile` untouched if reading fails halfway.
    std::vector<std::uint8_t> bytes(PROFILE_FILE_SIZE);
    const ssize_t got = readUpTo(fd.get(), bytes);
    if (got < 0) {
        return failed("cannot read " + file.string(), errno);
    }
    // Cut to the bytes really read; otherwise the buffer's zeros would overwrite the rest of the
    // profile. A file of 100 bytes replaces just the first 100.
    bytes.resize(static_cast<std::size_t>(got));
    takeProfileBytes(profile, bytes);
    return {};
}

} // namespace vexa
