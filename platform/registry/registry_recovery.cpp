#include "platform/registry/registry_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace vexa::platform {

namespace {

// UTC in whole seconds, 16 characters long, so two calls within one second give the same text;
// keepAside numbers its names for that case.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

std::string describeNonRegular(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a device";
}

// An empty file becomes a fresh store; anything else must start with SQLite's header.
StoreFile::Kind contentKind(int fd) {
    static constexpr char HEADER[] = "SQLite format 3"; // with its terminating zero: 16 bytes
    char start[sizeof HEADER] = {};
    std::size_t count = 0;
    // A read may return fewer bytes than asked for, so it is repeated until all 16 are there or
    // the file ends. A file of 1 to 15 bytes ends as NoDatabase.
    while (count < sizeof start) {
        const ssize_t got = ::read(fd, start + count, sizeof start - count);
        if (got <= 0) {
            break;
        }
        count += static_cast<std::size_t>(got);
    }
    if (count == 0) {
        return StoreFile::Kind::Empty;
    }
    return count == sizeof start && std::memcmp(start, HEADER, sizeof HEADER) == 0 ? StoreFile::Kind::Database
                                                                                   : StoreFile::Kind::NoDatabase;
}

// The name beside `file` under which another process kept the file seen as `seen`.
std::filesystem::path keptByAnother(const std::filesystem::path& file, const StoreFile& seen) {
    const std::string prefix = file.filename().string() + ".damaged-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (entry.path().filename().string().starts_with(prefix) &&
            identify(entry.path()) == FileIdentity{seen.device, seen.inode}) {
            return entry.path();
        }
    }
    return {};
}

} // namespace

std::optional<FileIdentity> identify(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

StoreFile inspectStoreFile(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    StoreFile seen{StoreFile::Kind::NotRegular, describeNonRegular(status.st_mode), status.st_dev, status.st_ino};
    if (!S_ISREG(status.st_mode)) {
        return seen;
    }
    // Without O_NONBLOCK, opening a FIFO put there since the look above would wait for a writer forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A file that cannot be opened counts as a database, so it is not set aside for its
        // content and SQLite's own attempt reports the error.
        return {StoreFile::Kind::Database, {}, status.st_dev, status.st_ino};
    }
    // The path may have changed hands since the first stat, so kind and identity are taken again
    // from the descriptor whose bytes are read.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        seen = {contentKind(fd), {}, status.st_dev, status.st_ino};
    } else {
        seen = {StoreFile::Kind::NotRegular, describeNonRegular(status.st_mode), status.st_dev, status.st_ino};
    }
    ::close(fd);
    return seen;
}

std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file, const StoreFile& seen,
                                               const std::string& problem) {
    if (identify(file) != FileIdentity{seen.device, seen.inode}) {
        return keptByAnother(file, seen);
    }
    std::filesystem::path target = file.string() + ".damaged-" + timeStamp();
    for (int attempt = 1; std::filesystem::exists(std::filesystem::symlink_status(target)); ++attempt) {
        target = file.string() + ".damaged-" + timeStamp() + "-" + std::to_string(attempt);
    }
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (error) {
        std::fprintf(stderr, "vexa: the registry store %s %s and could not be moved aside: %s\n", file.c_str(),
                     problem.c_str(), error.message().c_str());
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::rename(file.string() + suffix, target.string() + suffix, ignored);
    }
    std::fprintf(stderr, "vexa: the registry store %s %s; it was kept as %s and a fresh store was started\n",
                 file.c_str(), problem.c_str(), target.c_str());
    return target;
}

} // namespace vexa::platform
