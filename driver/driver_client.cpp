/*
 * Talks to a serving driver over its Unix socket and can start such a driver as a child process.
 * sendCommand makes a new connection for each command, sends one line and reads until the other
 * side closes. DriverProcess spawns the program and uses sendCommand itself to learn when the
 * child answers; the pid it keeps decides whether there is still a child to end.
 */
#include "driver/driver_client.h"

#include "driver/driver_commands.h"
#include "platform/device/owned_fd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace vexa::driver {

std::optional<CommandReply> sendCommand(const std::string& line) {
    const std::optional<std::filesystem::path> path = controlSocketPath();
    if (!path) {
        return std::nullopt;
    }
    platform::OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `address` starts zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
    if (!fd.valid() || connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        return std::nullopt;
    }
    const std::string request = line + "\n";
    // MSG_NOSIGNAL turns a connection closed by the driver into an error return; otherwise SIGPIPE
    // could end this process. A partial send counts as failure.
    if (send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return std::nullopt;
    }
    std::string reply;
    char chunk[4096];
    ssize_t received;
    // The reply carries no length: its end is the driver closing the connection.
    while ((received = recv(fd.get(), chunk, sizeof(chunk), 0)) > 0) {
        reply.append(chunk, static_cast<std::size_t>(received));
    }
    const std::size_t end = reply.find('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    // "ok\nkey 30 ..." gives `ok` true and the text from "key" on; any other first line gives
    // false.
    return CommandReply{reply.substr(0, end) == "ok", reply.substr(end + 1)};
}

DriverProcess::DriverProcess(const std::filesystem::path& program, bool quiet) {
    start(program, {"--keyboard", "simulated"}, quiet ? "/dev/null" : "");
}

DriverProcess::DriverProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& log) {
    start(program, arguments, log);
}

// An empty `log` leaves the child with this process's standard error.
void DriverProcess::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& log) {
    const std::string programText = program.string();
    // The pointers lead into `programText` and `arguments`, which must stay alive and unchanged
    // until posix_spawn returns.
    std::vector<char*> argv = {const_cast<char*>(programText.c_str()), const_cast<char*>("serve")};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    const int spawned = posix_spawn(&m_pid, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The pid is not specified after a failed spawn, so it is set back to -1 to keep stop() from
    // signalling some other process.
    if (spawned != 0) {
        m_pid = -1;
        return;
    }
    // The socket appears some time after the spawn, so status is asked again every 10 ms. After
    // ten seconds `m_serving` stays false, but the child is still held and ended by stop().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto reply = sendCommand("status");
        if (reply && reply->ok) {
            m_serving = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DriverProcess::~DriverProcess() {
    stop();
}

// May be called repeatedly: the pid is reset after the wait, so the destructor does nothing after
// an explicit stop. waitpid blocks until the child is gone and leaves no zombie.
void DriverProcess::stop(bool abruptly) {
    if (m_pid > 0) {
        kill(m_pid, abruptly ? SIGKILL : SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_serving = false;
    }
}

} // namespace vexa::driver
