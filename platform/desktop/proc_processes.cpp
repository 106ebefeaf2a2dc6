#include "platform/desktop/proc_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vexa::platform {

namespace {

// A command line is read up to this size; the argument cut off at the end is not looked at, so a cut-off
// "game.exe-log" never reads as "game.exe".
constexpr std::size_t COMMAND_LINE_LIMIT = 4096;

constexpr std::string_view EXE_SUFFIX = ".exe";
constexpr std::string_view DELETED_SUFFIX = " (deleted)";

bool endsWithExe(std::string_view text) {
    if (text.size() < EXE_SUFFIX.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - EXE_SUFFIX.size());
    return std::equal(tail.begin(), tail.end(), EXE_SUFFIX.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string_view fileNameOf(std::string_view path, std::string_view separators) {
    const std::size_t slash = path.find_last_of(separators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The program name of one blank-separated argument, or empty.
std::string programNameOfArgument(const std::string& argument) {
    if (!endsWithExe(argument)) {
        return {};
    }
    const std::string_view name = fileNameOf(argument, "/\\");
    return name.size() > EXE_SUFFIX.size() ? std::string(name) : std::string();
}

// The program name among the blank-separated, possibly quoted arguments of one NUL-separated piece.
std::string programNameOfPiece(std::string_view piece) {
    std::string argument;
    bool quoted = false;
    for (const char c : piece) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (std::string name = programNameOfArgument(argument); !name.empty()) {
                return name;
            }
            argument.clear();
        } else {
            argument.push_back(c);
        }
    }
    return programNameOfArgument(argument);
}

// Reads a small proc file; none when it cannot be opened (the process is gone or not ours to look at).
std::optional<std::string> readProcFile(const char* path, std::size_t limit) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string content(limit, '\0');
    const ssize_t count = ::read(fd, content.data(), content.size());
    ::close(fd);
    if (count < 0) {
        return std::nullopt;
    }
    content.resize(static_cast<std::size_t>(count));
    return content;
}

std::string commandLineProgramName(const std::string& processDir) {
    const auto commandLine = readProcFile((processDir + "/cmdline").c_str(), COMMAND_LINE_LIMIT);
    if (!commandLine) {
        return {};
    }
    std::string_view complete = *commandLine;
    if (complete.size() == COMMAND_LINE_LIMIT) {
        const std::size_t lastEnd = complete.find_last_of('\0');
        complete = lastEnd == std::string_view::npos ? std::string_view() : complete.substr(0, lastEnd);
    }
    return windowsProgramName(complete);
}

std::string executableFileName(const std::string& processDir) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink((processDir + "/exe").c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
        return {};
    }
    std::string_view path(target.data(), static_cast<std::size_t>(length));
    // A program replaced on disk while it runs still runs; its link says so after the path.
    if (path.ends_with(DELETED_SUFFIX)) {
        path.remove_suffix(DELETED_SUFFIX.size());
    }
    return std::string(fileNameOf(path, "/"));
}

// The kernel's short name of the process: kernel threads and processes of other users, whose executable
// link cannot be read, are known by it.
std::string shortName(const std::string& processDir) {
    auto name = readProcFile((processDir + "/comm").c_str(), 64);
    if (!name) {
        return {};
    }
    if (!name->empty() && name->back() == '\n') {
        name->pop_back();
    }
    return *name;
}

std::optional<ProcessId> processIdOf(std::string_view name) {
    ProcessId processId = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), processId);
    if (error != std::errc() || end != name.data() + name.size() || processId == 0) {
        return std::nullopt;
    }
    return processId;
}

} // namespace

std::string windowsProgramName(std::string_view commandLine) {
    std::size_t start = 0;
    while (start < commandLine.size()) {
        const std::size_t end = std::min(commandLine.find('\0', start), commandLine.size());
        if (std::string name = programNameOfPiece(commandLine.substr(start, end - start)); !name.empty()) {
            return name;
        }
        start = end + 1;
    }
    return {};
}

ProcProcesses::ProcProcesses(std::string root) : m_root(std::move(root)) {}

std::optional<std::string> ProcProcesses::executableName(ProcessId processId) const {
    if (processId == 0) {
        return std::nullopt;
    }
    const std::string processDir = m_root + "/" + std::to_string(processId);
    for (const auto& source : {commandLineProgramName, executableFileName, shortName}) {
        if (std::string name = source(processDir); !name.empty()) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<ProcessEntry> ProcProcesses::snapshot() const {
    std::vector<ProcessEntry> entries;
    DIR* dir = ::opendir(m_root.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto processId = processIdOf(entry->d_name);
        if (!processId) {
            continue;
        }
        if (auto name = executableName(*processId)) {
            entries.push_back({*processId, std::move(*name)});
        }
    }
    ::closedir(dir);
    return entries;
}

} // namespace vexa::platform
