/*
 * Runs a server as a child process and learns from a pipe where it can be reached. The child
 * inherits the writing end, whose number is put into its arguments, and the first line it writes
 * there is returned to the caller. One object keeps one process id, so stop has to come before a
 * second start; the destructor calls it as well.
 */
#include "tests/desktop/spawned_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace vexa::test {

namespace {

constexpr int READY_TIMEOUT_MS = 10000;

// Takes one byte at a time. A timeout, a closed pipe or an overlong line ends the reading too, and
// what has arrived so far is returned.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 4096) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, READY_TIMEOUT_MS) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') {
            break;
        }
        line.push_back(c);
    }
    return line;
}

} // namespace

SpawnedServer::~SpawnedServer() {
    stop();
}

bool SpawnedServer::installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string SpawnedServer::start(const std::string& program, std::vector<std::string> arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps the reading end out of the child.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    // The writing end must survive the exec: it is handed on under a number of its own.
    const int writeEnd = ::fcntl(pipeEnds[1], F_DUPFD, 10);
    ::close(pipeEnds[1]);
    for (std::string& argument : arguments) {
        if (const auto at = argument.find("{fd}"); at != std::string::npos) {
            argument.replace(at, 4, std::to_string(writeEnd));
        }
    }
    // These pointers lead into name and arguments, so neither may change until the child has been
    // spawned.
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    std::string line;
    if (result == 0) {
        m_processId = child;
        // This process has closed its own writing end by now, so a server that exits early ends
        // the reading at once instead of using up the timeout.
        line = readLine(pipeEnds[0]);
    }
    ::close(pipeEnds[0]);
    return line;
}

void SpawnedServer::stop() {
    if (m_processId > 0) {
        ::kill(m_processId, SIGTERM);
        ::waitpid(m_processId, nullptr, 0);
        // Zero means no child, so stopping again does nothing and cannot signal a process that was
        // later given the same id.
        m_processId = 0;
    }
}

} // namespace vexa::test
