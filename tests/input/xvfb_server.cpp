/*
 * Runs an Xvfb child process for a test and learns from it which display it took. The start hands
 * the server the write end of a pipe, reads the display number back from the other end and keeps
 * it as an X display name. The destructor ends the child and reaps it.
 */
#include "tests/input/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace vexa::test {

namespace {

constexpr char XVFB[] = "Xvfb";
constexpr int START_TIMEOUT_MS = 15000;

} // namespace

bool XvfbServer::installed() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "/usr/bin" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (access((std::filesystem::path(folder) / XVFB).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string XvfbServer::start(const std::string& screen) {
    std::array<int, 2> pipe{};
    // No close-on-exec flag here, because the write end must stay open in the server under the
    // number passed as -displayfd.
    if (pipe2(pipe.data(), 0) != 0) {
        return "cannot create a pipe";
    }
    // The server writes its display number to the descriptor it is given once it accepts clients.
    const std::string displayFd = std::to_string(pipe[1]);
    const char* argv[] = {XVFB,      "-displayfd", displayFd.c_str(), "-nolisten", "tcp",
                          "-screen", "0",          screen.c_str(),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, XVFB, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early ends the read at once instead of
    // letting the poll run out.
    close(pipe[1]);
    if (spawned != 0) {
        close(pipe[0]);
        m_pid = -1;
        return "cannot start Xvfb";
    }
    std::string number;
    pollfd wait{pipe[0], POLLIN, 0};
    // The timeout counts per byte; "99" and a newline give ":99".
    while (poll(&wait, 1, START_TIMEOUT_MS) == 1) {
        char c = 0;
        if (read(pipe[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(pipe[0]);
    // m_pid stays set here, so the destructor still stops the child.
    if (number.empty()) {
        return "Xvfb did not report a display";
    }
    m_displayName = ":" + number;
    return {};
}

XvfbServer::~XvfbServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace vexa::test
